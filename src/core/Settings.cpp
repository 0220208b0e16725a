/*
 * Keeps the game's settings in a fixed table with an array of current values beside it, and stores
 * them in a JSON file through functions shaped like registry calls. CheckRegistryKey reads the
 * file into gKey, LoadSettings checks each entry and copies it into gValues, and the setters
 * change gValues and write through gKey to disk. Passes over the table run as a batch, so they
 * cost one file write at most. CheckRegistryKey must come before InitSettingsWith and the setters,
 * because a write without a key path is fatal.
 */
#include "core/Settings.h"
#include "core/SettingDefaults.h"

#include <json/json.h>
#include <sys/stat.h>

#include <cassert>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/AppServices.h"
#include "core/Errors.h"
#include "core/JsonText.h"
#include "core/ResourceLibrary.h"
#include "core/TextFile.h"
#include "platform/paths.h"
#include "platform/protect.h"
#include "platform/text.h"

namespace {
// These two bounds together let every 32-bit value through.
constexpr int32_t kAnyMin = INT32_MIN;
constexpr int32_t kAnyMax = INT32_MAX;

// Key order; the ranges are what the readers of each value can take.
const SettingEntry kTable[] = {
    {kSetShowDSAlert, "ShowDSAlert", kSettingBool, 1, nullptr, 0, 1},
    {kSetShowQHelp, "ShowQHelp", kSettingBool, 1, nullptr, 0, 1},
    {kSetPlaySounds, "PlaySounds", kSettingBool, 1, nullptr, 0, 1},
    {kSetPlayMusic, "PlayMusic", kSettingBool, 1, nullptr, 0, 1},
    {kSetPlayVideos, "PlayVideos", kSettingBool, 1, nullptr, 0, 1},
    {kSetGameSpeed, "GameSpeed", kSettingInt, 0, nullptr, 0, 2},
    {kSetScroll, "Scroll", kSettingInt, 2, nullptr, 0, 2},
    {kSetOutlineType, "OutlineType", kSettingInt, 9, nullptr, 0, 9},
    {kSetBarType, "BarType", kSettingInt, 7, nullptr, 0, 9},
    {kSetScreenX, "ScreenX", kSettingText, 0, "1024", 0, kScreenSizeTextMaxLength},
    {kSetScreenY, "ScreenY", kSettingText, 0, "768", 0, kScreenSizeTextMaxLength},
    {kSetSave, "Save", kSettingBool, 0, nullptr, 0, 1},
    {kSetShowTrees, "ShowTrees", kSettingBool, 1, nullptr, 0, 1},
    {kSetDrawKIA, "DrawKIA", kSettingBool, 1, nullptr, 0, 1},
    {kSetExpanded, "Expanded", kSettingBool, 1, nullptr, 0, 1},
    {kSetStaticFPS, "StaticFPS", kSettingInt, 10, nullptr, kAnyMin, kAnyMax},
    {kSetVoiceLang, "VoiceLang", kSettingBool, 1, nullptr, 0, 1},
    {kSetInsetMap, "InsetMap", kSettingBool, 1, nullptr, 0, 1},
    {kSetInsetX, "InsetX", kSettingInt, 2000, nullptr, kAnyMin, kAnyMax},
    {kSetInsetY, "InsetY", kSettingInt, 2000, nullptr, kAnyMin, kAnyMax},
    {kSetIType, "IType", kSettingInt, 2, nullptr, kAnyMin, kAnyMax},
    {kSetPlayerName, "PlayerName", kSettingText, 0, "Commander", 0, kPlayerNameMaxLength},
    {kSetPlayerSide, "PlayerSide", kSettingInt, 0, nullptr, -1, 1},
    {kSetEndDeath, "EndDeath", kSettingBool, 0, nullptr, 0, 1},
    {kSetEndTimer, "EndTimer", kSettingBool, 0, nullptr, 0, 1},
    {kSetTimerVal, "TimerVal", kSettingInt, 18000, nullptr, 0, 8640000},
    {kSetEndSDeath, "EndSDeath", kSettingBool, 1, nullptr, 0, 1},
    {kSetEndSDWarn, "EndSDWarn", kSettingBool, 1, nullptr, 0, 1},
    {kSetDiffLevel, "DiffLevel", kSettingInt, 1, nullptr, 0, 3},
    {kSetStrengthP, "StrengthP", kSettingInt, 3, nullptr, 0, 4},
    {kSetStrengthO, "StrengthO", kSettingInt, 3, nullptr, 0, 4},
    {kSetObeyP, "ObeyP", kSettingBool, 0, nullptr, 0, 1},
    {kSetObeyO, "ObeyO", kSettingBool, 0, nullptr, 0, 1},
    {kSetFearP, "FearP", kSettingBool, 0, nullptr, 0, 1},
    {kSetFearO, "FearO", kSettingBool, 0, nullptr, 0, 1},
    {kSetSeeEnemyP, "SeeEnemyP", kSettingBool, 0, nullptr, 0, 1},
    {kSetSeeEnemyO, "SeeEnemyO", kSettingBool, 0, nullptr, 0, 1},
    {kSetFullInfoP, "FullInfoP", kSettingBool, 0, nullptr, 0, 1},
    {kSetFullInfoO, "FullInfoO", kSettingBool, 0, nullptr, 0, 1},
    {kSetInitiativeP, "InitiativeP", kSettingBool, 0, nullptr, 0, 1},
    {kSetInitiativeO, "InitiativeO", kSettingBool, 0, nullptr, 0, 1},
    {kSetSoldierMon, "SoldierMon", kSettingBool, 0, nullptr, 0, 1},
    {kSetEndBatMor, "EndBatMor", kSettingBool, 0, nullptr, 0, 1},
    {kSetEndCampMor, "EndCampMor", kSettingBool, 1, nullptr, 0, 1},
    {kSetNetLobbyConnectType, "NetLobbyConnectType", kSettingInt, 6, nullptr, kAnyMin, kAnyMax},
    {kSetSoundVolume, "SoundVolume", kSettingInt, 0, nullptr, -10000, 0},
    {kSetWindowed, "Windowed", kSettingBool, 0, nullptr, 0, 1},
    {kSetSUser, "suser", kSettingText, 0, "", 0, kLobbyUserMaxLength},
    {kSetSPass, "spass", kSettingText, 0, "", 0, kLobbyPasswordMaxLength},
    {kSetShowTimer, "ShowTimer", kSettingBool, 1, nullptr, 0, 1},
    {kSetHideFog, "HideFog", kSettingBool, 0, nullptr, 0, 1},
    {kSetLobbyHelp, "LobbyHelp", kSettingBool, 1, nullptr, 0, 1},
    {kSetLobbyConnectionWarn, "LobbyConnectionWarn", kSettingBool, 1, nullptr, 0, 1},
    {kSetConnectPort, "ConnectPort", kSettingInt, 1944, nullptr, 1, 65535},
    {kSetConnectTimeout, "ConnectTimeout", kSettingInt, 5000, nullptr, 1, 600000},
    {kSetLobbyHelpTip, "LobbyHelpTip", kSettingInt, 0, nullptr, 0, 3},
};
// This count bounds both kTable and gValues.
constexpr int kTableSize = static_cast<int>(sizeof kTable / sizeof kTable[0]);

// The entry's type decides which fields count: number for a bool or int setting, text and hasText
// for a text setting.
struct SettingValue {
    int32_t number = 0;
    std::string text;
    bool hasText = false;  // a text setting whose read failed holds none until defaults apply
    // Set by a good read or by a write. SaveSettings skips the entries without it.
    bool stored = false;
};

// gValues[i] belongs to kTable[i]; the two are tied by index alone.
SettingValue gValues[kTableSize];

// Until the settings are read, every entry holds its default.
struct DefaultsAtStart {
    // This object must stay below gValues: globals of one source file are constructed in the order
    // of their definition, and this constructor fills that array.
    DefaultsAtStart() { ResetSettingsForTests(); }
} gDefaultsAtStart;

// --- The key: the settings file -----------------------------------------------

constexpr const char* kSettingsFileName = "settings.json";
constexpr const char* kKeyFileName = "settings.key";
// 1 << 20 is 1,048,576 bytes; a larger settings file is treated as damaged.
constexpr size_t kMaxSettingsFileBytes = 1 << 20;

// The state of the open key. An empty path means that no key is open, and assigning a fresh
// SettingsKey closes it and drops everything it held, unsaved changes included.
struct SettingsKey {
    std::string folder;
    std::string path;   // empty: no key path
    Json::Value values{Json::objectValue};
    // Counts nested batches; while it is above 0, Commit leaves the file alone.
    int batchDepth = 0;
    // True while values holds a change that has not reached the file.
    bool dirty = false;
    bool flushFailed = false;
    int error = kRegOk;
};

SettingsKey gKey;

// Writes the whole object, not just the changed value. The dirty mark is cleared after a
// successful write only, so a later Commit or CloseRegistryKey tries again after a failure. Mode
// 0600 keeps the file readable and writable by its owner alone.
bool Flush() {
    Json::StreamWriterBuilder w;
    w["indentation"] = "  ";
    std::string text = Json::writeString(w, gKey.values) + "\n";
    if (!WriteFileAtomically(gKey.path, text, 0600)) return false;
    gKey.dirty = false;
    return true;
}

// Writes a changed value through at once, or at the end of the batch.
bool Commit() {
    gKey.dirty = true;
    // Inside a batch success means only that the change is noted; a disk failure shows up in
    // EndBatch.
    if (gKey.batchDepth > 0) return true;
    if (!Flush()) {
        gKey.error = kRegWriteFailed;
        return false;
    }
    return true;
}

void BeginBatch() { ++gKey.batchDepth; }

// Needs a matching BeginBatch. Only the outermost end writes: going from depth 2 to 1 returns true
// at once, and so does ending a batch that changed nothing.
bool EndBatch() {
    assert(gKey.batchDepth > 0);
    if (--gKey.batchDepth > 0 || !gKey.dirty) return true;
    if (!Flush()) {
        gKey.error = kRegWriteFailed;
        return false;
    }
    return true;
}

// Parses a settings file; false, with the reason, for anything that is not a
// JSON object of a sane size.
bool ParseSettingsFile(const std::string& path, Json::Value* out, std::string* why) {
    JsonReadOptions options;
    // An object that names a setting twice is refused, so there is no question of which value
    // counts.
    options.rejectDupKeys = true;
    Json::Value root;
    if (!ReadJsonFile(path, &root, why, options, kMaxSettingsFileBytes)) return false;
    if (!root.isObject()) {
        *why = path + ": not a JSON object";
        return false;
    }
    *out = std::move(root);
    return true;
}

std::string KeyFilePath() { return gKey.folder + "/" + kKeyFileName; }

// Does not return, and callers rely on that: IndexOrFatal would otherwise hand on -1 as an index.
// The text comes from the string table, so the resource library has to be loaded by then.
[[noreturn]] void FatalSettings(int id) {
    FatalError(GetStringRef(id));
    SetExitCode(1);
    ShutdownApplication();
}

int IndexOfKey(int key) {
    for (int i = 0; i < kTableSize; ++i) {
        if (kTable[i].key == key) return i;
    }
    return -1;
}

int IndexOrFatal(int key) {
    int i = IndexOfKey(key);
    if (i < 0) FatalSettings(30239);
    return i;
}

// A text value is usable when it fits its length and holds no control
// character; screen sizes must be decimal numbers.
bool ValidText(const SettingEntry& e, const std::string& text) {
    // For a text entry maxValue is the greatest length in bytes, not a numeric bound.
    if (text.size() > static_cast<size_t>(e.maxValue)) return false;
    // The bytes are read as unsigned because accented letters lie above 0x7F: 0xE9 as a signed
    // char would be -23 and pass for a control character.
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) return false;
    }
    if (e.key == kSetScreenX || e.key == kSetScreenY) {
        if (text.empty()) return false;
        for (char c : text) {
            if (c < '0' || c > '9') return false;
        }
    }
    return true;
}

// Shortens where ValidText would refuse, so a text that is too long can still be set. A null text
// becomes an empty one.
std::string CutText(const SettingEntry& e, const char* text) {
    std::string s = text != nullptr ? text : "";
    if (s.size() > static_cast<size_t>(e.maxValue)) s.resize(static_cast<size_t>(e.maxValue));
    return s;
}

// The password is never written in the clear: a protected blob under its name.
bool WriteProtectedText(const char* name, const std::string& text) {
    std::string blob;
    // The entry's name goes into the sealing, and ReadEntry passes the same name when it opens the
    // blob.
    if (!ProtectData(KeyFilePath(), name, text, &blob)) {
        gKey.error = kRegWriteFailed;
        return false;
    }
    return WriteRegistryBinary(name, blob);
}

// Reads a value into the table entry. For the password, a plain text left by
// an older file is taken once and written back protected.
bool ReadEntry(int index) {
    const SettingEntry& e = kTable[index];
    SettingValue& v = gValues[index];
    if (e.type == kSettingText) {
        std::string text;
        bool ok;
        if (e.key == kSetSPass) {
            std::string blob;
            // If either the lookup or the unsealing fails, the plain-text path below gets its
            // turn.
            ok = ReadRegistryBinary(e.name, &blob) && UnprotectData(KeyFilePath(), e.name, blob, &text);
            // The text must pass ValidText before it is sealed, and ok then takes the result of
            // the sealing, so an old plain password counts as read only once it has been written
            // back protected.
            if (!ok && ReadRegistryString(e.name, &text) && ValidText(e, text)) {
                ok = WriteProtectedText(e.name, text);
            }
        } else {
            ok = ReadRegistryString(e.name, &text);
        }
        // The entry is changed after this check and not before, so a refused text leaves the old
        // one standing.
        if (!ok || !ValidText(e, text)) return false;
        v.text = std::move(text);
        v.hasText = true;
        return true;
    }
    int32_t n = 0;
    if (!ReadRegistryInt(e.name, &n)) return false;
    // A number out of range is refused here, not clamped as in SetSetting. A GameSpeed of 5,
    // outside 0..2, makes the read fail, and LoadSettingsWithDefaults then puts in 0.
    if (n < e.minValue || n > e.maxValue) {
        gKey.error = kRegWrongType;
        return false;
    }
    v.number = n;
    return true;
}

bool WriteEntry(int index) {
    const SettingEntry& e = kTable[index];
    const SettingValue& v = gValues[index];
    if (e.type != kSettingText) return WriteRegistryInt(e.name, v.number);
    // A text entry whose read failed holds no text, so its default is written in its place.
    const std::string text = v.hasText ? v.text : std::string(e.defaultText);
    if (e.key == kSetSPass) {
        // Where no sealing key can be made (or kept), the password lives for
        // this run only: the value stays in memory and nothing is written.
        if (!WriteProtectedText(e.name, text)) gKey.error = kRegOk;
        return true;
    }
    return WriteRegistryString(e.name, text.c_str());
}

// Leaves the stored mark alone; the caller decides whether the value counts as stored.
void ApplyDefault(int index) {
    const SettingEntry& e = kTable[index];
    SettingValue& v = gValues[index];
    if (e.type == kSettingText) {
        v.text = e.defaultText;
        v.hasText = true;
    } else {
        v.number = e.defaultNumber;
    }
}

// The value must already be in gValues. A failed write ends the program.
void WriteThrough(int index) {
    gValues[index].stored = true;
    if (!WriteEntry(index)) FatalSettings(30239);
}

// The network-game query the application installs (SetNetworkGameQuery).
bool (*gIsNetworkGame)() = nullptr;

// Without an installed query the game counts as not networked.
bool IsNetworkGame() { return gIsNetworkGame != nullptr && gIsNetworkGame(); }
}  // namespace

// --- Registry layer ----------------------------------------------------------------

int CheckRegistryKey() { return CheckRegistryKeyIn(SettingsFolder()); }

int CheckRegistryKeyIn(const std::string& folder) {
    // Starts from an empty key: values, batch depth and error of an earlier folder are gone, and
    // changes not yet written are lost.
    gKey = SettingsKey{};
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // create_directories reports no error for a folder that already exists, so stat makes sure
    // that the path can be reached and is a directory.
    struct stat st;
    if (ec || ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        gKey.error = kRegOpenFailed;
        FatalSettings(30239);
    }
    ::chmod(folder.c_str(), 0700);
    gKey.folder = folder;
    gKey.path = folder + "/" + kSettingsFileName;
    // A missing file is no error. The values stay an empty object, each ReadEntry fails, and the
    // defaults take over.
    if (::stat(gKey.path.c_str(), &st) == 0) {
        Json::Value values;
        std::string why;
        if (ParseSettingsFile(gKey.path, &values, &why)) {
            gKey.values = std::move(values);
        } else {
            // Kept for the player to look at; the settings start over from their defaults.
            std::string aside = gKey.path + ".damaged";
            // Moving the file away also frees its name for the next write.
            std::rename(gKey.path.c_str(), aside.c_str());
            std::fprintf(stderr, "The settings file %s is damaged (%s); it was moved to %s and the defaults are used.\n",
                         gKey.path.c_str(), why.c_str(), aside.c_str());
        }
    }
    gKey.error = kRegOk;
    // The result is 1 on every return, as a folder that cannot be used ends the program above.
    return 1;
}

// Opens nothing: it checks that CheckRegistryKey has set a path and clears the last error. The
// registry calls below go through it first, so GetRegistryError tells of the latest call and not
// of an older one.
bool OpenSettingsKey() {
    if (gKey.path.empty()) {
        gKey.error = kRegNoKeyPath;
        return false;
    }
    gKey.error = kRegOk;
    return true;
}

// There is nothing to close, since no file stays open between calls.
void CloseSettingsKeyIfOpen() {}

void CloseRegistryKey() {
    // Catches changes left over from a failed write or an unfinished batch. The result is ignored,
    // and afterwards the key has no path, so reads and writes fail with kRegNoKeyPath.
    if (!gKey.path.empty() && gKey.dirty) Flush();
    gKey = SettingsKey{};
}

int GetRegistryError() { return gKey.error; }

// Null means that there is no error. Any other text belongs to the string table and must not be
// freed.
const char* RegistryErrorText() {
    switch (gKey.error) {
        case kRegOk: return nullptr;
        case kRegReadFailed: return GetStringRef(30650);
        case kRegWriteFailed: return GetStringRef(30651);
        case kRegOpenFailed: return GetStringRef(30652);
        case 4: return GetStringRef(30653);
        case kRegNoKeyPath: return GetStringRef(30654);
        case kRegBadArgument: return GetStringRef(30655);
        case kRegWrongType: return GetStringRef(30656);
        case kRegNoMemory: return GetStringRef(30657);
        default: return GetStringRef(30658);
    }
}

namespace {
// The value under a name, or null with the read error set.
const Json::Value* FindValue(const char* name, bool hasOut) {
    // This must come first, as it clears the error that the checks below may set.
    if (!OpenSettingsKey()) return nullptr;
    if (name == nullptr || *name == '\0' || !hasOut) {
        gKey.error = kRegBadArgument;
        return nullptr;
    }
    // find does not add a missing name, as operator[] on a non-const value would. The pointer
    // leads into gKey.values, so it is for use before the next write.
    const Json::Value* v = gKey.values.find(name, name + std::strlen(name));
    if (v == nullptr) gKey.error = kRegReadFailed;
    return v;
}

bool CanWrite(const char* name) {
    if (!OpenSettingsKey()) return false;
    if (name == nullptr || *name == '\0') {
        gKey.error = kRegBadArgument;
        return false;
    }
    return true;
}
}  // namespace

bool ReadRegistryInt(const char* name, int32_t* out) {
    const Json::Value* v = FindValue(name, out != nullptr);
    if (v == nullptr) return false;
    // isInt looks at the value and its range, so a number too large for 32 bits is a wrong type
    // here, not a cut value.
    if (!v->isInt()) {
        gKey.error = kRegWrongType;
        return false;
    }
    *out = v->asInt();
    return true;
}

bool WriteRegistryInt(const char* name, int32_t value) {
    if (!CanWrite(name)) return false;
    gKey.values[name] = Json::Value(static_cast<Json::Int>(value));
    return Commit();
}

// Texts are Windows-1252 in memory and UTF-8 in the file; this call and WriteRegistryString
// convert between them.
bool ReadRegistryString(const char* name, std::string* out) {
    const Json::Value* v = FindValue(name, out != nullptr);
    if (v == nullptr) return false;
    if (!v->isString()) {
        gKey.error = kRegWrongType;
        return false;
    }
    *out = Utf8ToCp1252(v->asString());
    return true;
}

bool WriteRegistryString(const char* name, const char* text) {
    if (!CanWrite(name)) return false;
    if (text == nullptr) {
        gKey.error = kRegBadArgument;
        return false;
    }
    gKey.values[name] = Json::Value(Cp1252ToUtf8(text));
    return Commit();
}

bool ReadRegistryBinary(const char* name, std::string* out) {
    const Json::Value* v = FindValue(name, out != nullptr);
    if (v == nullptr) return false;
    // A binary value is an object with one member, "binary", holding hex digits, two for each
    // byte. The object test has to come first, because looking up a member by name in a number or
    // string is an error in jsoncpp.
    if (!v->isObject() || !(*v)["binary"].isString() || !HexDecode((*v)["binary"].asString(), out)) {
        gKey.error = kRegWrongType;
        return false;
    }
    return true;
}

bool WriteRegistryBinary(const char* name, const std::string& data) {
    if (!CanWrite(name)) return false;
    Json::Value v(Json::objectValue);
    v["binary"] = HexEncode(data);
    gKey.values[name] = v;
    return Commit();
}

// --- The table ---------------------------------------------------------------------

int SettingCount() { return kTableSize; }

const SettingEntry& SettingAt(int index) {
    assert(index >= 0 && index < kTableSize);
    return kTable[index];
}

// True only when every entry was read. A number whose read fails keeps its current value, and no
// defaults are applied here.
bool LoadSettings() {
    bool all = true;
    // A batch is needed although this is a load: ReadEntry may write the password back in
    // protected form.
    BeginBatch();
    for (int i = 0; i < kTableSize; ++i) {
        // Cleared first, so that a text whose read fails reads as empty and does not show an
        // earlier value.
        if (kTable[i].type == kSettingText) gValues[i].hasText = false;
        gValues[i].stored = ReadEntry(i);
        all = all && gValues[i].stored;
    }
    if (!EndBatch()) FatalSettings(30239);
    return all;
}

// Reads the table again from the key's values, so whatever the setters have written through
// survives and only missing or refused entries fall back. Marking each entry as stored makes
// SaveSettings write the complete table.
void LoadSettingsWithDefaults() {
    for (int i = 0; i < kTableSize; ++i) {
        if (!ReadEntry(i)) ApplyDefault(i);
        gValues[i].stored = true;
    }
    SaveSettings();
}

void SaveSettings() {
    BeginBatch();
    bool ok = true;
    for (int i = 0; i < kTableSize; ++i) {
        // WriteEntry stands on the left of && so that the remaining entries are still written
        // after one has failed.
        if (gValues[i].stored) ok = WriteEntry(i) && ok;
    }
    // EndBatch stands on the left for the same reason: skipped, it would leave the batch depth
    // raised and hold back later writes.
    ok = EndBatch() && ok;
    if (!ok) FatalSettings(30239);
}

// Puts the text settings back to their defaults in memory without touching the file or the stored
// marks. A SaveSettings after this would write those defaults over the player's texts.
void FreeSettingStrings() {
    for (int i = 0; i < kTableSize; ++i) {
        if (kTable[i].type != kSettingText) continue;
        gValues[i].text = kTable[i].defaultText;
        gValues[i].hasText = true;
    }
}

// Also clears the stored marks, so a SaveSettings straight after it writes nothing.
void ResetSettingsForTests() {
    for (int i = 0; i < kTableSize; ++i) {
        gValues[i] = SettingValue{};
        ApplyDefault(i);
    }
}

// A text setting gives 0 here; GetSettingInt is the call that reads a number out of its text.
int32_t GetSetting(int key) {
    int i = IndexOrFatal(key);
    return kTable[i].type == kSettingText ? 0 : gValues[i].number;
}

int32_t FindSettingValue(int key) { return GetSetting(key); }

int32_t DefaultSetting(int key) {
    const SettingEntry& e = kTable[IndexOrFatal(key)];
    return e.type == kSettingText ? 0 : e.defaultNumber;
}

const char* DefaultSettingText(int key) {
    const SettingEntry& e = kTable[IndexOrFatal(key)];
    return e.type == kSettingText && e.defaultText != nullptr ? e.defaultText : "";
}

bool GetSettingBool(int key) { return GetSetting(key) != 0; }

// Works for both kinds: ScreenX held as "1024" gives 1024, and a text entry that holds no text
// gives 0.
int GetSettingInt(int key) {
    int i = IndexOrFatal(key);
    if (kTable[i].type != kSettingText) return gValues[i].number;
    return gValues[i].hasText ? ParseIntSaturated(gValues[i].text.c_str()) : 0;
}

// The pointer leads into the entry's own string, so copy the text if it must outlive the next
// change of that setting.
const char* GetSettingText(int key) {
    int i = IndexOrFatal(key);
    if (kTable[i].type != kSettingText || !gValues[i].hasText) return "";
    return gValues[i].text.c_str();
}

int32_t GetSettingAt(int index) {
    assert(index >= 0 && index < kTableSize);
    return kTable[index].type == kSettingText ? 0 : gValues[index].number;
}

bool IsSettingStored(int key) {
    int i = IndexOfKey(key);
    // Looks up the key itself because an unknown one is reported with another message than
    // IndexOrFatal uses.
    if (i < 0) FatalSettings(2055);
    return gValues[i].stored;
}

// Brings the value into the entry's range, then stores and writes it: a SoundVolume of 50 becomes
// 0 and one of -20000 becomes -10000. For a bool, anything but 0 becomes 1.
void SetSetting(int key, int32_t value) {
    int i = IndexOrFatal(key);
    const SettingEntry& e = kTable[i];
    if (e.type == kSettingText) {
        // SetSettingInt sends number settings back here, but the two cannot loop, as each forwards
        // only the type that the other handles itself.
        SetSettingInt(key, value);
        return;
    }
    if (e.type == kSettingBool) value = value != 0 ? 1 : 0;
    if (value < e.minValue) value = e.minValue;
    if (value > e.maxValue) value = e.maxValue;
    gValues[i].number = value;
    WriteThrough(i);
}

void StoreSetting(int key, int32_t value) { SetSetting(key, value); }

void SetSettingText(int key, const char* text) {
    int i = IndexOrFatal(key);
    const SettingEntry& e = kTable[i];
    assert(e.type == kSettingText);
    // Where asserts are compiled out, a number setting is left as it is.
    if (e.type != kSettingText) return;
    gValues[i].text = CutText(e, text);
    gValues[i].hasText = true;
    WriteThrough(i);
}

// A text setting gets the number as decimal digits, so 1024 is stored as "1024".
void SetSettingInt(int key, int number) {
    int i = IndexOrFatal(key);
    if (kTable[i].type != kSettingText) {
        SetSetting(key, number);
        return;
    }
    SetSettingText(key, std::to_string(number).c_str());
}

int GetGameSpeedSetting() { return GetSetting(kSetGameSpeed); }

bool ShouldPlayVideos() { return GetSettingBool(kSetPlayVideos) && !IsNetworkGame(); }

// Passing null removes the query.
void SetNetworkGameQuery(bool (*isNetworkGame)()) { gIsNetworkGame = isNetworkGame; }
NetworkGameQuery InstalledNetworkGameQuery() { return gIsNetworkGame; }

// --- Start-up --------------------------------------------------------------------------

void InitSettingsWith(const SettingsStartupHooks& hooks) {
    // One missing or refused entry is enough for the second pass, which keeps the good entries,
    // fills in the others and saves the table.
    if (!LoadSettings()) LoadSettingsWithDefaults();
    bool reset = true;
    // 10 is the table's default for StaticFPS, so a new settings file takes this branch and keeps
    // reset true. Otherwise the stored screen size is kept when the display offers it and Ctrl is
    // not held.
    if (GetSetting(kSetStaticFPS) == 10) {
        // 11 marks that the first start's display reset has been done.
        StoreSetting(kSetStaticFPS, 11);
    } else if (IsSettingStored(kSetScreenX) && IsSettingStored(kSetScreenY) &&
               hooks.findDisplayMode(GetSettingInt(kSetScreenX), GetSettingInt(kSetScreenY)) && !hooks.isCtrlHeld()) {
        reset = false;
    }
    if (!reset) {
        hooks.initGameSetup();
        return;
    }
    int width = 0, height = 0;
    // The width and height are used only when a mode was found; with none to pick, the start ends
    // here.
    if (!hooks.pickBestDisplayMode(&width, &height)) FatalSettings(2054);
    SetSettingInt(kSetScreenX, width);
    SetSettingInt(kSetScreenY, height);
    StoreSetting(kSetWindowed, 1);
    StoreSetting(kSetGameSpeed, 0);
    // The size, window and speed values set above are already in the key, so this pass reads them
    // back and does not undo them.
    LoadSettingsWithDefaults();
    hooks.initGameSetup();
    hooks.soundStartTest();
    SaveSettings();
}
