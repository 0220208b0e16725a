/*
 * Loads the JSON resource file into one ResourceData record and answers the lookups from it.
 * ParseResource fills and checks a fresh record, and LoadResourceFile puts it in place once
 * everything has passed, so a failed load leaves the earlier resources as they were.
 * LoadResourceLibrary tries the override folder, then the current one, and ends the process when
 * neither gives a usable file. The start-up texts live outside the record, so GetStringRef can
 * still show a message after the record is gone.
 */
#include "core/ResourceLibrary.h"

#include <json/json.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "core/AppServices.h"
#include "core/DialogTemplates.h"
#include "core/Errors.h"
#include "core/JsonText.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/text.h"

namespace {
// A loaded text keeps its address for the whole run: the map's nodes never move.
struct ResourceData {
    std::unordered_map<int, std::string> strings;
    std::map<int, std::vector<AcceleratorEntry>> accelerators;
    std::map<int, DialogTemplate> dialogs;
    // The whole parsed file is kept, because GetResourceSection writes sections out of it on
    // request.
    Json::Value root;
};

// A null pointer means that nothing is loaded; each lookup tests for it first.
std::unique_ptr<ResourceData>& Loaded() {
    static std::unique_ptr<ResourceData> data;
    return data;
}

constexpr size_t kMaxStringLength = 511;
constexpr const char* kErrorCaption = "Varnok Error";

// The start-up strings 30026 (caption) and 30027 (text) of the message shown
// when the string table is gone; kept past UnloadResourceLibrary, at most 63
// characters each as the design reads them.
struct StartupTexts {
    std::string caption = kErrorCaption;
    std::string text = "The game's text table is not available.";
};

StartupTexts& Startup() {
    static StartupTexts texts;
    return texts;
}

// A table id of the resource file: a decimal number in the int range.
bool ParseResourceId(const std::string& key, long* id) {
    // strtol reports overflow through errno alone, so errno is cleared first. The end pointer
    // catches the rest: "12a" stops at 'a' and "" does not move at all, and both are refused. The
    // upper bound matters where long has 64 bits, since callers cast the id to int.
    char* end = nullptr;
    errno = 0;
    *id = std::strtol(key.c_str(), &end, 10);
    return errno == 0 && end != key.c_str() && *end == '\0' && *id >= 0 && *id <= 0x7FFFFFFF;
}

// The error pointer must not be null, as the failure branches write through it unchecked. On
// failure the record may be half filled and has to be thrown away.
bool ParseResource(const std::string& path, ResourceData* data, std::string* error) {
    if (!ReadJsonFile(path, &data->root, error)) return false;
    if (!data->root.isObject()) {
        *error = path + ": not a JSON object";
        return false;
    }
    const Json::Value& strings = data->root["strings"];
    if (!strings.isObject()) {
        *error = path + ": no \"strings\" table";
        return false;
    }
    for (const std::string& key : strings.getMemberNames()) {
        long id = 0;
        // Id 0 is refused for strings, while an accelerator table may have it.
        if (!ParseResourceId(key, &id) || id == 0) {
            *error = path + ": bad string id \"" + key + "\"";
            return false;
        }
        const Json::Value& v = strings[key];
        if (!v.isString()) {
            *error = path + ": string " + key + " is not a text";
            return false;
        }
        std::string text = Utf8ToCp1252(v.asString());
        // A string of no characters is one the table does not hold: asking
        // for it is the "not found" error, and a start-up string missing.
        if (text.empty()) continue;
        // The cut comes after the conversion, when each character is one byte, so it cannot split
        // a UTF-8 sequence.
        if (text.size() > kMaxStringLength) text.resize(kMaxStringLength);
        data->strings[static_cast<int>(id)] = std::move(text);
    }
    const Json::Value& accels = data->root["accelerators"];
    if (accels.isObject()) {
        for (const std::string& key : accels.getMemberNames()) {
            long table = 0;
            if (!ParseResourceId(key, &table)) {
                *error = path + ": bad accelerator table id \"" + key + "\"";
                return false;
            }
            const Json::Value& list = accels[key];
            if (!list.isArray()) continue;
            // The table is created even for an empty list, so GetAcceleratorTable then returns an
            // empty table and not null.
            std::vector<AcceleratorEntry>& out = data->accelerators[static_cast<int>(table)];
            for (const Json::Value& e : list) {
                if (!e.isObject() || !e["key"].isString() || !e["command"].isInt()) {
                    *error = path + ": bad accelerator in table " + key;
                    return false;
                }
                AcceleratorEntry a;
                a.key = e["key"].asString();
                // The mask keeps the Ctrl (0x1000), Shift (0x200) and Alt (0x100) bits: 0x1900
                // becomes 0x1100. A missing, negative or non-integer "mods" counts as no
                // modifiers.
                a.modifiers = e["mods"].isUInt() ? e["mods"].asUInt() & 0x1300u : 0u;
                a.command = e["command"].asInt();
                out.push_back(a);
            }
        }
    }
    // The dialog templates: a file that brings them must bring every one the
    // program runs, each with the controls it addresses.
    if (data->root.isMember("dialogs")) {
        std::string why;
        if (!ParseDialogTemplates(data->root["dialogs"], true, &data->dialogs, &why)) {
            *error = path + ": " + why;
            return false;
        }
    }
    // LoadResourceLibrary recognises this failure by the message's first words, "String Error", so
    // the two must change together.
    for (int id : kStartupStringIds) {
        if (data->strings.find(id) == data->strings.end()) {
            *error = "String Error \nPlease reinstall.";
            return false;
        }
    }
    // Texts used as formats are checked here, at load, so that a bad one stops the start and not a
    // later call.
    for (const auto& [id, signature] : RegisteredFormatSignatures()) {
        auto it = data->strings.find(id);
        if (it == data->strings.end()) continue;  // reported when used
        if (!FormatMatches(it->second, signature)) {
            *error = path + ": string " + std::to_string(id) + " does not fit its arguments (" + signature + ")";
            return false;
        }
    }
    return true;
}
}  // namespace

bool LoadResourceFile(const std::string& path, std::string* error) {
    auto data = std::make_unique<ResourceData>();
    if (!ParseResource(path, data.get(), error)) return false;
    // ParseResource has made sure that both ids exist, so these lookups insert nothing. The copies
    // are taken before the record is moved into place.
    Startup().caption = data->strings[30026].substr(0, 63);
    Startup().text = data->strings[30027].substr(0, 63);
    // The templates are handed over, so the record's own dialog map is not to be used after this.
    SetLoadedDialogTemplates(std::move(data->dialogs));
    Loaded() = std::move(data);
    return true;
}

void LoadResourceLibrary() {
    std::string error;
    std::string overrideName = GetOverrideFolderName();
    if (!overrideName.empty()) {
        std::string dir = overrideName;
        // A folder given as "mods" gives "mods/QVResourceDLL.json".
        if (dir.back() != '/' && dir.back() != '\\') dir += '/';
        std::string path = ResolvePathCaseInsensitive(NativePath(dir + kResourceFileName));
        if (LoadResourceFile(path, &error)) return;
    }
    // A failed override is not reported: the second attempt replaces its error text, so the
    // message below speaks of the file in the current folder.
    std::string path = ResolvePathCaseInsensitive(kResourceFileName);
    if (LoadResourceFile(path, &error)) return;
    if (error.rfind("String Error", 0) == 0) {
        PlatformMessageBox(error, kErrorCaption, kMbIconStop);
        SetExitCode(1);
        ShutdownApplication();
    }
    PlatformMessageBox("Unable to access QVResourceDLL Reason: " + error, kErrorCaption, kMbIconStop);
    PlatformExitProcess(1);
}

void UnloadResourceLibrary() {
    Loaded().reset();
    SetLoadedDialogTemplates({});
}

bool IsResourceLibraryLoaded() { return Loaded() != nullptr; }

bool HasStringRef(int stringId) {
    return Loaded() && Loaded()->strings.find(stringId) != Loaded()->strings.end();
}

const char* GetStringRef(int stringId) {
    if (!Loaded()) {
        PlatformMessageBox(Startup().text, Startup().caption, kMbIconStop);
        SetExitCode(1);
        ShutdownApplication();
        PlatformExitProcess(1);
    }
    auto it = Loaded()->strings.find(stringId);
    if (it == Loaded()->strings.end()) {
        FatalError(FormatText("String ref %d not found.", {stringId}));
        // Only reached while another fatal error is already ending the process.
        static const char kEmpty[] = "";
        return kEmpty;
    }
    return it->second.c_str();
}

// The arguments must agree in number and type with the id's entry in RegisteredFormatSignatures,
// or the call ends in a fatal error.
std::string FormatStringRef(int stringId, std::initializer_list<FormatArg> args) {
    const char* format = GetStringRef(stringId);
    std::string out;
    if (!FormatChecked(&out, format, args)) {
        // The loader checked the text; a mismatch here means the caller passes
        // other arguments than the signature table says.
        FatalError(FormatText("String ref %d used with the wrong arguments.", {stringId}));
    }
    return out;
}

// Null when nothing is loaded or the table is missing. The pointer lasts until the library is
// unloaded or another file is loaded over it.
const std::vector<AcceleratorEntry>* GetAcceleratorTable(int tableId) {
    if (!Loaded()) return nullptr;
    auto it = Loaded()->accelerators.find(tableId);
    return it == Loaded()->accelerators.end() ? nullptr : &it->second;
}

std::string GetResourceSection(const std::string& name) {
    if (!Loaded() || !Loaded()->root.isMember(name)) return {};
    Json::StreamWriterBuilder w;
    // An empty indentation makes the writer put the section on one line.
    w["indentation"] = "";
    return Json::writeString(w, Loaded()->root[name]);
}
