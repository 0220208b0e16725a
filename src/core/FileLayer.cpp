/*
 * Maps the game's folder and file names to real paths and does the file work on them. Folders live
 * in the shared table gSlots; a DirectoryRef holds a slot number and may name a second slot, the
 * override, which lookups try first. InitDirectorySlots must run before InitGameFolders, since it
 * wipes the table that the refs in gFolders point into. A FileRecord then carries one resolved
 * path through opening, reading and closing. Ordinary failures come back as kFile codes, while a
 * missing required folder or a failed close ends the program.
 */
#include "core/FileLayer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/AppServices.h"
#include "core/Errors.h"
#include "core/ResourceLibrary.h"
#include "platform/msgbox.h"
#include "platform/paths.h"

namespace {
struct DirectorySlot {
    bool inUse = false;
    // Set for the seeded slots, which FreeDirectorySlot leaves in place when a ref to them is
    // freed.
    bool fixed = false;
    std::string path;
};

// Refs store an index into this table and not a path, so clearing or refilling an entry changes
// what a ref with that number means.
DirectorySlot gSlots[kDirectorySlotCount];

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The range test comes first, so the -1 of a ref without an override can be passed in directly.
bool ValidSlot(int slot) { return slot >= 0 && slot < kDirectorySlotCount && gSlots[slot].inUse && !gSlots[slot].path.empty(); }

// The folder without trailing separators ("/" stays "/").
std::string TrimTrailingSeparators(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// folder + "/" + name, the name converted to '/' and a leading separator of
// the name counting as the joining one; the result is resolved
// case-insensitively. False when the result would exceed the path limit.
bool JoinPath(const std::string& folder, const char* name, std::string* out) {
    // For the folder "/games/v" and the name "\Data\HELP\" the tail becomes "/Data/HELP/", its
    // leading separator is dropped in favour of the joining one, and the result before resolving
    // is "/games/v/Data/HELP". An empty name gives the folder itself.
    std::string tail = NativePath(name);
    std::string joined = folder;
    if (!tail.empty()) {
        if (joined.empty() || joined.back() != '/') joined += '/';
        joined += (tail[0] == '/') ? tail.substr(1) : tail;
    }
    joined = TrimTrailingSeparators(NativePath(joined));
    if (joined.size() > kMaxPathLength) return false;
    *out = ResolvePathCaseInsensitive(joined);
    // `out` has already been written when this test fails, so a caller must go by the return value
    // and not by the text.
    return out->size() <= kMaxPathLength;
}

// Takes a path that is already resolved. Whatever stat finds counts as a file unless it is a
// directory; symbolic links are followed.
bool IsRegularFileAt(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

[[noreturn]] void FatalString(int id) {
    FatalError(GetStringRef(id));
    // FatalError returns only while another fatal error is ending the program.
    SetExitCode(1);
    ShutdownApplication();
}

// --- Game folder state ----------------------------------------------------------
struct GameFolders {
    bool initialised = false;
    // Indexed by GameFolder. The refs are owned by this table and freed in FreeFolderTable.
    DirectoryRef* refs[kGameFolderCount] = {};
    // Override refs whose slots the main refs' sub-slots name.
    DirectoryRef* overrideRefs[kGameFolderCount] = {};
    // The home ref's sub-slot repeats this ref's slot number without owning it.
    DirectoryRef* overrideRoot = nullptr;
    DirectoryRef* userOverride = nullptr;
    // Resolved paths indexed by folder kind. An empty entry means there is no such folder to
    // search, and FindGameFile skips it.
    std::string kindPath[6];
};

GameFolders gFolders;

struct FolderLayoutEntry {
    GameFolder folder;
    const char* name;  // as the design writes it
};

// Required folders under the home folder, in the order they are checked.
constexpr FolderLayoutEntry kRequiredEarly[] = {{kGameFolderVideos, "Videos"}};
// The names mix leading and trailing separators; JoinPath evens them out when a folder is opened
// and DisplayName when it is shown.
constexpr FolderLayoutEntry kRequiredMiddle[] = {
    {kGameFolderGraphics, "Graphics\\"}, {kGameFolderData, "Data"}, {kGameFolderHelp, "\\Data\\HELP\\"}};
constexpr FolderLayoutEntry kRequiredLate[] = {{kGameFolderBattles, "\\Data\\Battles\\"},
                                         {kGameFolderOps, "\\Data\\Ops\\"},
                                         {kGameFolderCampaign, "\\Data\\Campaign\\"},
                                         {kGameFolderBootcamp, "\\Data\\Bootcamp\\"}};
// Folders the override may hold, in the order they are looked for.
constexpr FolderLayoutEntry kOverrideOptional[] = {
    {kGameFolderVideos, "Videos"},     {kGameFolderLocalFX, "LocalFX\\"},
    {kGameFolderGraphics, "Graphics\\"}, {kGameFolderData, "Data"},
    {kGameFolderHelp, "\\Data\\HELP\\"}, {kGameFolderBattles, "\\Data\\Battles\\"},
    {kGameFolderOps, "\\Data\\Ops\\"},   {kGameFolderCampaign, "\\Data\\Campaign\\"},
    {kGameFolderBootcamp, "\\Data\\Bootcamp\\"}, {kGameFolderMaps, "Maps\\"}};

// The folder's name for the missing-folder message: no separators around it.
std::string DisplayName(const char* name) {
    // "\Data\HELP\" is shown as "Data/HELP".
    std::string s = NativePath(name);
    while (!s.empty() && s.front() == '/') s.erase(s.begin());
    while (!s.empty() && s.back() == '/') s.pop_back();
    return s;
}

// Code after this call uses the ref without testing it, so each failure code has to end the
// program, including the one for a full slot table.
void OpenRequired(const DirectoryRef* base, const FolderLayoutEntry& entry) {
    if (OpenDirectoryRef(base, entry.name, &gFolders.refs[entry.folder]) != kFileOk) {
        ReportMissingFolder(DisplayName(entry.name).c_str());
    }
}

// Defined further down in another unnamed namespace block; within one source file these blocks are
// the same namespace, so this declares that function.
int BuildRefPath(const DirectoryRef* base, const char* name, std::string* path);

// A folder of the player's that cannot be made (a read-only or full home):
// the message names the folder and the system's reason; exit code 1.
[[noreturn]] void ReportFolderNotMade(const std::string& path) {
    // CreateDirectoryRef hands back only a code, so the creation is tried once more to obtain the
    // system's reason. The fixed text stands in when this attempt reports no error.
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    const std::string why = ec ? ec.message() : std::string("a file of that name is in the way");
    FatalError(FormatStringRef(31126, {path, why}));
    // FatalError returns only while another fatal error is ending the program.
    SetExitCode(1);
    ShutdownApplication();
}

void CreateRequired(const DirectoryRef* base, GameFolder folder, const char* name) {
    if (CreateDirectoryRef(base, name, &gFolders.refs[folder]) != kFileOk) {
        std::string path;
        // BuildRefPath fails for a bad base or an over-long path; there is then no full path to
        // show, and the message falls back to the folder's name.
        if (BuildRefPath(base, name, &path) == kFileOk) ReportFolderNotMade(path);
        ReportMissingFolder(DisplayName(name).c_str());
    }
}

// The player's own folder `name` under the user folder, made on his first
// start. A folder made now gets copies of the demo files the game ships in
// its home folder's `demo` folder (never over a file of the same name), so
// that a new player's lists of saved games and user scenarios are not empty;
// a folder that exists already is left as the player keeps it.
void CreatePlayerFolder(const DirectoryRef* user, const DirectoryRef* home, GameFolder folder, const char* name,
                        const char* demo) {
    std::string path;
    // Has to be found out before CreateRequired, which makes the folder and would leave it looking
    // like an old one.
    const bool isNew = BuildRefPath(user, name, &path) == kFileOk && !DirectoryExists(path);
    CreateRequired(user, folder, name);
    if (!isNew || home == nullptr || !ValidSlot(home->slot)) return;
    std::string from;
    if (!JoinPath(gSlots[home->slot].path, demo, &from) || !DirectoryExists(from)) return;
    const std::string to = gSlots[gFolders.refs[folder]->slot].path;
    std::error_code ec;
    // Copying the demo files is optional: a demo folder that cannot be listed gives no entries,
    // and a file that fails to copy is passed over. Subfolders are not copied.
    for (const auto& entry : std::filesystem::directory_iterator(ResolvePathCaseInsensitive(from), ec)) {
        if (!entry.is_regular_file(ec)) continue;
        std::filesystem::copy_file(entry.path(), std::filesystem::path(to) / entry.path().filename(),
                                   std::filesystem::copy_options::skip_existing, ec);
    }
}

// Links an override folder to its main ref: lookups try it first.
void LinkOverride(GameFolder folder, DirectoryRef* overrideRef) {
    // The main ref receives only the slot number; the override ref itself stays in overrideRefs to
    // be freed there. The main ref must be opened before the link is made, or no lookup will see
    // the override.
    gFolders.overrideRefs[folder] = overrideRef;
    if (gFolders.refs[folder] != nullptr) gFolders.refs[folder]->subSlot = overrideRef->slot;
}

// Does not test whether the folder exists; an empty result means only that the path came out too
// long.
std::string KindPath(const std::string& root, const char* name) {
    std::string out;
    if (!JoinPath(root, name, &out)) return std::string();
    return out;
}
}  // namespace

// Accepts a single path component. "unit.txt" passes, while "a/b", "..", and names holding control
// characters do not.
bool IsPlainFileName(const char* name) {
    if (name == nullptr || *name == '\0') return false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    for (const char* p = name; *p != '\0'; ++p) {
        // Without the cast, a byte such as 0xE9 is -23 where char is signed, compares below 0x20
        // and would make an accented name fail.
        unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == 0x7F || IsSeparator(*p)) return false;
    }
    return true;
}

bool IsSafeRelativeName(const char* name) {
    if (name == nullptr || *name == '\0' || IsSeparator(name[0])) return false;
    const char* component = name;
    for (const char* p = name;; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        // The terminator is handled like a separator, so the last component is tested before true
        // is returned. "a/../b" fails at its second component, while "a..b" is one component of
        // four characters and passes.
        if (c == '\0' || IsSeparator(*p)) {
            size_t n = static_cast<size_t>(p - component);
            if (n == 2 && component[0] == '.' && component[1] == '.') return false;
            if (c == '\0') return true;
            component = p + 1;
        } else if (c < 0x20 || c == 0x7F) {
            return false;
        }
    }
}

// --- Folder slots -------------------------------------------------------------------

bool GetCurrentDirectoryPath(std::string* out) {
    // The buffer doubles from 256 bytes for as long as getcwd answers ERANGE. A size of 1 MiB is
    // not yet above the bound, so 2 MiB is the last one tried. Other errors end the program at
    // once, which is why the function has no false result.
    std::string buffer(256, '\0');
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr) break;
        if (errno != ERANGE || buffer.size() > (1u << 20)) {
            FatalString(30452);
        }
        buffer.resize(buffer.size() * 2);
    }
    // getcwd ends the path with a null inside a larger buffer; the string is cut there so that
    // comparisons and joins do not carry the padding.
    buffer.resize(std::strlen(buffer.c_str()));
    *out = TrimTrailingSeparators(buffer);
    return true;
}

// Wipes the whole table, so refs opened earlier no longer name their folders.
void InitDirectorySlots() {
    std::string current;
    GetCurrentDirectoryPath(&current);
    for (DirectorySlot& s : gSlots) s = DirectorySlot{};
    // Slots 1 and 2 stood for the system's own folders; nothing is looked up there.
    const std::string seeded[3] = {current, "/", "/usr/lib"};
    // The current folder sits in slot 0, where OpenDirectoryRef finds it by its path when the home
    // folder is opened.
    for (int i = 0; i < 3; ++i) gSlots[i] = DirectorySlot{true, true, seeded[i]};
}

// Clears just the three seeded slots, which FreeDirectorySlot refuses to touch; the others are
// released through their refs.
void FreeDirectoryPaths() {
    for (int i = 0; i < 3; ++i) gSlots[i] = DirectorySlot{};
}

// Compares the text exactly, so two spellings of one folder count as different folders.
int FindDirectorySlot(const std::string& path) {
    for (int i = 0; i < kDirectorySlotCount; ++i) {
        if (gSlots[i].inUse && gSlots[i].path == path) return i;
    }
    return -1;
}

int FindFreeDirectorySlot() {
    for (int i = 0; i < kDirectorySlotCount; ++i) {
        if (!gSlots[i].inUse) return i;
    }
    return -1;
}

// The pointer refers to the slot's own string and is good only until the slot is cleared or
// refilled; copy it to keep it.
const char* GetSlotPath(int slot) {
    if (slot < 0 || slot >= kDirectorySlotCount || !gSlots[slot].inUse) return nullptr;
    return gSlots[slot].path.c_str();
}

bool DirectoryExists(const std::string& path) {
    if (path.empty()) return false;
    struct stat st;
    return ::stat(ResolvePathCaseInsensitive(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileExists(const std::string& path) {
    return !path.empty() && IsRegularFileAt(ResolvePathCaseInsensitive(path));
}

namespace {
// The folder a ref request names: under the base, or the name itself, or the
// current folder. False (code 4) for a bad base or an over-long path.
int BuildRefPath(const DirectoryRef* base, const char* name, std::string* path) {
    if (base != nullptr && name != nullptr && *name != '\0') {
        // A base folder that has vanished gives kFileError and not kFileFolderMissing, so
        // CreateDirectoryRef does not rebuild it.
        if (!ValidSlot(base->slot) || !DirectoryExists(gSlots[base->slot].path)) return kFileError;
        if (!JoinPath(gSlots[base->slot].path, name, path)) return kFileError;
        return kFileOk;
    }
    if (name != nullptr && *name != '\0') {
        std::string native = TrimTrailingSeparators(NativePath(name));
        if (native.size() > kMaxPathLength) return kFileError;
        *path = ResolvePathCaseInsensitive(native);
        return kFileOk;
    }
    // Reached when there is no name; a base passed without a name is ignored.
    std::string current;
    GetCurrentDirectoryPath(&current);
    *path = current;
    return kFileOk;
}
}  // namespace

// On success the caller owns the new ref and releases it with FreeDirectorySlot; on failure `out`
// is null.
int OpenDirectoryRef(const DirectoryRef* base, const char* name, DirectoryRef** out) {
    assert(out != nullptr);
    *out = nullptr;
    std::string path;
    int code = BuildRefPath(base, name, &path);
    if (code != kFileOk) return code;
    // A folder named under a base takes a new slot even if another slot holds the same path. The
    // branch below looks for an existing slot first.
    if (base != nullptr && name != nullptr && *name != '\0') {
        // Looked for before the folder itself, so a full table gives kFileError and
        // CreateDirectoryRef makes no folder that it could not refer to.
        int slot = FindFreeDirectorySlot();
        if (slot < 0) return kFileError;
        if (!DirectoryExists(path)) return kFileFolderMissing;
        gSlots[slot] = DirectorySlot{true, false, path};
        *out = new DirectoryRef{static_cast<int16_t>(slot), -1};
        return kFileOk;
    }
    if (!DirectoryExists(path)) return kFileFolderMissing;
    int slot = FindDirectorySlot(path);
    if (slot < 0) {
        slot = FindFreeDirectorySlot();
        if (slot < 0) return kFileError;
        gSlots[slot] = DirectorySlot{true, false, path};
    }
    *out = new DirectoryRef{static_cast<int16_t>(slot), -1};
    return kFileOk;
}

int CreateDirectoryRef(const DirectoryRef* base, const char* name, DirectoryRef** out) {
    int code = OpenDirectoryRef(base, name, out);
    // Only a missing folder leads to creation; success and the other errors go straight back to
    // the caller.
    if (code != kFileFolderMissing) return code;
    std::string path;
    if (BuildRefPath(base, name, &path) != kFileOk) return kFileError;
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) return kFileFolderMissing;
    // Opening again takes the slot and also confirms that a folder now stands at the path.
    return OpenDirectoryRef(base, name, out);
}

// Deletes the ref as well as clearing its slot, so the caller must drop its pointer. Null is
// accepted.
void FreeDirectorySlot(DirectoryRef* ref) {
    if (ref == nullptr) return;
    if (ref->slot >= 0 && ref->slot < kDirectorySlotCount && !gSlots[ref->slot].fixed) {
        gSlots[ref->slot] = DirectorySlot{};
    }
    ref->slot = kInvalidDirectorySlot;
    delete ref;
}

bool GetDirectoryRefPath(std::string* out, const DirectoryRef* ref) {
    if (out == nullptr || ref == nullptr) return false;
    // With an override linked, its folder is the one returned, so a caller building paths from
    // this works in the override and not in the main folder.
    int slot = ValidSlot(ref->subSlot) ? ref->subSlot : ref->slot;
    if (!ValidSlot(slot)) return false;
    *out = gSlots[slot].path;
    return true;
}

bool ResolveFileInSlots(std::string* out, int slot, int subSlot, const char* name) {
    if (out == nullptr || !IsSafeRelativeName(name)) return false;
    // A sub-slot of -1 means no override. Making it equal to the slot turns the first lookup into
    // the ordinary one, and the test further down then skips a second identical search.
    if (subSlot == -1) subSlot = slot;
    std::string path;
    if (ValidSlot(subSlot) && JoinPath(gSlots[subSlot].path, name, &path) && IsRegularFileAt(path)) {
        *out = path;
        return true;
    }
    if (subSlot == slot) return false;
    if (ValidSlot(slot) && JoinPath(gSlots[slot].path, name, &path) && IsRegularFileAt(path)) {
        *out = path;
        return true;
    }
    return false;
}

// Finds existing files only; NewFileRecord is the call that can also name a file yet to be made.
bool ResolveFilePath(std::string* out, const DirectoryRef* ref, const char* name) {
    if (ref == nullptr) return false;
    return ResolveFileInSlots(out, ref->slot, ref->subSlot, name);
}

// --- Game folders ---------------------------------------------------------------------

void ReportMissingFolder(const char* name) {
    FatalError(FormatStringRef(31125, {name != nullptr ? name : ""}));
    SetExitCode(1);
    ShutdownApplication();
}

void ReportFileOpenError(const char* text, int mode) {
    // Modes other than 1 stay silent. The function only reports, so a caller that cannot go on has
    // to end the program itself, as FOpenChecked does.
    if (mode != 1) return;
    // Before the string table is loaded (or when it is the file that failed)
    // the built-in texts stand in, so the message still names the file.
    const std::string name = text != nullptr ? text : "";
    const std::string message = HasStringRef(30934) ? FormatStringRef(30934, {name})
                                                    : FormatText("The file %s could not be opened.", {name});
    const std::string caption = HasStringRef(30935) ? GetStringRef(30935) : "File error";
    if (!message.empty()) PlatformMessageBox(message, caption, kMbIconExclamation);
}

void EndOnUnreadableFile(const std::string& path) {
    // A file that opens is there: what is wrong is its content.
    if (FILE* f = std::fopen(ResolvePathCaseInsensitive(path).c_str(), "rb")) {
        std::fclose(f);
        FatalError(FormatStringRef(28467, {path}));
    } else {
        ReportFileOpenError(path.c_str(), 1);
    }
    // FatalError returns only while another fatal error is ending the program.
    SetExitCode(1);
    ShutdownApplication();
}

void InitGameFolders() {
    // A second call without FreeGameFolders in between ends the program, as it would overwrite
    // refs that are still owned.
    if (gFolders.initialised) {
        FatalString(31008);
    }
    gFolders.initialised = true;
    SetupGameFolders();
}

// The flag is set before the first folder is opened, so the home ref is tested along with it.
bool AreGameFoldersReady() { return gFolders.initialised && gFolders.refs[kGameFolderHome] != nullptr; }

void SetupGameFolders() {
    GameFolders& f = gFolders;
    // With neither base nor name this opens the current folder, so the game must be started with
    // its home folder as the current one.
    if (OpenDirectoryRef(nullptr, nullptr, &f.refs[kGameFolderHome]) != kFileOk) FatalString(30544);
    DirectoryRef* home = f.refs[kGameFolderHome];

    std::string documents = DocumentsFolder();
    if (documents.empty()) FatalString(30544);
    std::string userPath = TrimTrailingSeparators(documents) + "/Varnok Drummoor";
    if (CreateDirectoryRef(nullptr, userPath.c_str(), &f.refs[kGameFolderUser]) != kFileOk) {
        ReportFolderNotMade(userPath);
    }
    DirectoryRef* user = f.refs[kGameFolderUser];

    for (const FolderLayoutEntry& e : kRequiredEarly) OpenRequired(home, e);
    // The user folder must be open by now, since the player's folders are made below it and not in
    // the game's home.
    CreateRequired(user, kGameFolderTemp, "Temp\\");
    OpenRequired(home, {kGameFolderLocalFX, "LocalFX\\"});
    CreatePlayerFolder(user, home, kGameFolderSavedGames, "Saved Games\\", "DemoSavedGames");
    CreatePlayerFolder(user, home, kGameFolderUserScenarios, "User Scenarios\\", "DemoUserScenarios");
    for (const FolderLayoutEntry& e : kRequiredMiddle) OpenRequired(home, e);

    const std::string homePath = GetSlotPath(home->slot);
    f.kindPath[kFolderKindBase] = KindPath(homePath, "Data\\Base\\");
    f.kindPath[kFolderKindCampOps] = KindPath(homePath, "\\Data\\Camp_Ops\\");
    for (const FolderLayoutEntry& e : kRequiredLate) OpenRequired(home, e);

    int mapsCode = OpenDirectoryRef(home, "Maps\\", &f.refs[kGameFolderMaps]);
    f.kindPath[kFolderKindMaps] = KindPath(homePath, "Maps\\");
    if (mapsCode != kFileOk) ReportMissingFolder("Maps");

    // Nulling frees nothing; refs from an earlier setup must have gone through FreeFolderTable
    // before this point.
    for (DirectoryRef*& r : f.overrideRefs) r = nullptr;
    for (int k = kFolderKindOverrideBase; k <= kFolderKindOverrideCampOps; ++k) f.kindPath[k].clear();
    const std::string& overrideName = GetOverrideFolderName();
    // Without an override the sub-slots stay at -1 and the override paths stay empty, so lookups
    // search the main folders alone.
    if (overrideName.empty()) return;

    if (OpenDirectoryRef(home, overrideName.c_str(), &f.overrideRoot) != kFileOk) {
        ReportMissingFolder(overrideName.c_str());
    }
    // Lookups through the home ref now try the override first. Opening folders below home is
    // unaffected, because BuildRefPath uses the base's main slot only.
    home->subSlot = f.overrideRoot->slot;
    if (CreateDirectoryRef(user, overrideName.c_str(), &f.userOverride) != kFileOk) {
        ReportMissingFolder(overrideName.c_str());
    }

    const std::pair<GameFolder, const char*> userFolders[] = {{kGameFolderSavedGames, "Saved Games\\"},
                                                              {kGameFolderUserScenarios, "User Scenarios\\"}};
    for (const auto& [folder, name] : userFolders) {
        DirectoryRef* r = nullptr;
        // If the folder cannot be made, no link is set and the player's ordinary folder goes on
        // serving.
        if (CreateDirectoryRef(f.userOverride, name, &r) == kFileOk) LinkOverride(folder, r);
    }

    const std::string overridePath = GetSlotPath(f.overrideRoot->slot);
    for (const FolderLayoutEntry& e : kOverrideOptional) {
        // These two paths are set before the Battles folder is tried, so they do not depend on the
        // override having one.
        if (e.folder == kGameFolderBattles) {
            f.kindPath[kFolderKindOverrideBase] = KindPath(overridePath, "Data\\Base\\");
            f.kindPath[kFolderKindOverrideCampOps] = KindPath(overridePath, "\\Data\\Camp_Ops\\");
        }
        DirectoryRef* r = nullptr;
        // An override need not hold each folder; for an absent one the main ref keeps its sub-slot
        // of -1.
        if (OpenDirectoryRef(f.overrideRoot, e.name, &r) == kFileOk) LinkOverride(e.folder, r);
    }
    f.kindPath[kFolderKindOverrideMaps] = KindPath(overridePath, "Maps\\");
}

void FreeFolderTable() {
    GameFolders& f = gFolders;
    // Override refs go first, and the main refs that carry their slot numbers follow, so no lookup
    // may run in between. The fixed slot of the home folder outlives its ref.
    for (DirectoryRef*& r : f.overrideRefs) {
        FreeDirectorySlot(r);
        r = nullptr;
    }
    FreeDirectorySlot(f.userOverride);
    FreeDirectorySlot(f.overrideRoot);
    f.userOverride = nullptr;
    f.overrideRoot = nullptr;
    // Free in reverse so the refs made last (sub-folders) go first.
    for (int i = kGameFolderCount - 1; i >= 0; --i) {
        FreeDirectorySlot(f.refs[i]);
        f.refs[i] = nullptr;
    }
    for (std::string& p : f.kindPath) p.clear();
    // Allows InitGameFolders to run again.
    f.initialised = false;
}

void FreeGameFolders() { FreeFolderTable(); }

const DirectoryRef* GetGameFolderRef(GameFolder folder) {
    assert(folder >= 0 && folder < kGameFolderCount);
    // The table keeps ownership, so the caller must not free the ref. It is null for a folder that
    // has not been opened.
    return gFolders.refs[folder];
}

// Null means a kind out of range, while an empty text means a kind whose folder is not set.
const char* GetFolderKindPath(int kind) {
    if (kind < 0 || kind > 5) return nullptr;
    return gFolders.kindPath[kind].c_str();
}

bool FindGameFile(std::string* out, int kind, const char* name) {
    if (out == nullptr || kind < 0 || kind > 5 || !IsSafeRelativeName(name)) return false;
    auto tryKind = [&](int k) {
        const std::string& folder = gFolders.kindPath[k];
        std::string path;
        if (folder.empty() || !JoinPath(folder, name, &path) || !IsRegularFileAt(path)) return false;
        *out = path;
        return true;
    };
    // The override of a kind stands three entries further on: kind 0 searches entry 3 and then
    // entry 0. Kinds above kFolderKindCampOps are searched in their own folder only.
    if (kind <= kFolderKindCampOps && tryKind(kind + 3)) return true;
    return tryKind(kind);
}

// --- File records ------------------------------------------------------------------------

int NewFileRecord(const DirectoryRef* ref, const char* name, int mode, FileRecord** out) {
    assert(out != nullptr);
    *out = nullptr;
    if (ref == nullptr || !ValidSlot(ref->slot) || !IsSafeRelativeName(name)) return kFileError;
    std::string path;
    // An existing file is taken from wherever it is found, the override first. If there is none,
    // the record gets the path a new file would have, in the override folder when one is linked.
    // Nothing is opened or created here.
    if (!ResolveFileInSlots(&path, ref->slot, ref->subSlot, name)) {
        int folder = ValidSlot(ref->subSlot) ? ref->subSlot : ref->slot;
        if (!JoinPath(gSlots[folder].path, name, &path)) return kFileError;
    }
    FileRecord* record = new FileRecord;
    record->path = std::move(path);
    record->mode = mode;
    *out = record;
    return kFileOk;
}

void FreeFileRecord(FileRecord* record) {
    if (record == nullptr) return;
    if (record->state == kFileRecordOpen && record->fd >= 0) {
        if (::close(record->fd) != 0) {
            // The record is deleted before the error is raised, because FatalString does not
            // return.
            record->fd = -1;
            delete record;
            FatalString(30454);
        }
    }
    delete record;
}

int OpenFileRecord(FileRecord* record) {
    if (record == nullptr || record->state == kFileRecordOpen) return kFileError;
    int fd = ::open(record->path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return kFileError;
    struct stat st;
    // Opening a directory for reading succeeds on POSIX systems, so directories have to be refused
    // here.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return kFileError;
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    record->fd = fd;
    record->state = kFileRecordOpen;
    return kFileOk;
}

int CloseFileRecord(FileRecord* record) {
    if (record == nullptr || record->state != kFileRecordOpen || record->fd < 0) return kFileNotOpen;
    int fd = record->fd;
    // The record is marked closed before close is called, so a later call cannot close the same
    // descriptor number again.
    record->fd = -1;
    record->state = kFileRecordClosed;
    if (::close(fd) != 0) FatalString(30454);
    return kFileOk;
}

namespace {
// Reading, seeking and asking for the size share this test: the record must be open and have been
// made with mode 1.
bool ReadableRecord(const FileRecord* record) {
    return record != nullptr && record->mode == 1 && record->state == kFileRecordOpen && record->fd >= 0;
}
}  // namespace

int ReadFileRecord(FileRecord* record, void* buffer, size_t count) {
    if (!ReadableRecord(record) || (buffer == nullptr && count > 0)) return kFileError;
    size_t done = 0;
    auto* p = static_cast<char*>(buffer);
    // read may return fewer bytes than asked for, so the loop goes on until the count is reached,
    // the file ends or an error other than an interruption occurs.
    while (done < count) {
        ssize_t n = ::read(record->fd, p + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return kFileError;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    if (done == count) return kFileOk;
    // Asking for 100 bytes gives kFileEndOfFile when none are left, but kFileError when only 60
    // are. A count of 0 succeeds without reading.
    return done == 0 ? kFileEndOfFile : kFileError;
}

int SeekFileRecord(FileRecord* record, int64_t offset) {
    if (!ReadableRecord(record) || offset < 0) return kFileError;
    // lseek accepts an offset beyond the end of a file; the next read then reports the end of the
    // file.
    return ::lseek(record->fd, static_cast<off_t>(offset), SEEK_SET) < 0 ? kFileError : kFileOk;
}

int GetFileRecordSize(FileRecord* record, int64_t* out) {
    if (!ReadableRecord(record) || out == nullptr) return kFileError;
    struct stat st;
    if (::fstat(record->fd, &st) != 0) return kFileError;
    *out = static_cast<int64_t>(st.st_size);
    return kFileOk;
}

int DeleteFileRecordFile(FileRecord* record) {
    if (record == nullptr) return kFileError;
    if (record->state == kFileRecordOpen) {
        int code = CloseFileRecord(record);
        if (code != kFileOk) return code;
    }
    // Any failure to remove the file gives kFileNoSuchFile, whatever the cause. The record itself
    // remains for the caller to free.
    return ::unlink(record->path.c_str()) != 0 ? kFileNoSuchFile : kFileOk;
}

int CopyFileRecord(FileRecord* source, FileRecord* destination) {
    if (source == nullptr || destination == nullptr) return kFileError;
    int fd = ::open(source->path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return kFileNoSuchFile;
    // The whole source is read into memory before the destination is touched, so a read error
    // leaves the old file as it was. Only the two paths are used; neither record needs to be open.
    std::string data;
    char chunk[65536];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return kFileNotOpen;
        }
        if (n == 0) break;
        data.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    // The old destination may be read-only; it is replaced, never written into,
    // so a failed copy leaves it whole.
    struct stat st;
    if (::stat(destination->path.c_str(), &st) == 0) ::chmod(destination->path.c_str(), st.st_mode | S_IWUSR);
    return WriteFileAtomically(destination->path, data, 0644) ? kFileOk : kFileNotOpen;
}

int CheckFileRecordExists(FileRecord* record, bool* exists) {
    if (record == nullptr || exists == nullptr) return kFileError;
    // Existence is tested by opening for reading, so a file that is there but may not be read
    // counts as absent.
    int fd = ::open(record->path.c_str(), O_RDONLY | O_CLOEXEC);
    *exists = fd >= 0;
    if (fd >= 0) ::close(fd);
    return *exists ? kFileOk : kFileError;
}

// --- Standard streams ----------------------------------------------------------------------

FILE* FOpenChecked(const char* path, const char* mode, bool required) {
    FILE* stream = nullptr;
    if (path != nullptr && mode != nullptr) {
        stream = std::fopen(ResolvePathCaseInsensitive(path).c_str(), mode);
    }
    // Null reaches the caller only when the file is not `required`; a null path or mode counts as
    // a failed open.
    if (stream == nullptr && required) {
        ReportFileOpenError(path != nullptr ? path : "", 1);
        SetExitCode(1);
        ShutdownApplication();
    }
    return stream;
}

// std::fclose must not be given a null stream, so null is answered with EOF.
int FClose(FILE* stream) { return stream == nullptr ? EOF : std::fclose(stream); }
char* FGets(char* buffer, int length, FILE* stream) { return std::fgets(buffer, length, stream); }
int FSeek(FILE* stream, long offset, int origin) { return std::fseek(stream, offset, origin); }
int FGetc(FILE* stream) { return std::fgetc(stream); }
size_t FRead(void* data, size_t size, size_t count, FILE* stream) { return std::fread(data, size, count, stream); }

size_t FWriteRetry(const void* data, size_t size, size_t count, FILE* stream) {
    assert(stream != nullptr);
    if (size == 0 || count == 0) return 0;
    // Dividing checks that size * count fits in size_t without doing the multiplication that could
    // wrap.
    assert(data != nullptr && count <= SIZE_MAX / size);
    const size_t total = size * count;
    const auto* p = static_cast<const char*>(data);
    size_t done = 0;
    int failures = 0;
    // A short write is a failure: the rest is written again after the warning,
    // so a file is never left cut short while reported as written.
    while (done < total) {
        // Written as single bytes so that fwrite reports progress exactly. If 600 of 1000 bytes go
        // out, the next pass starts at byte 600 and writes the other 400.
        done += std::fwrite(p + done, 1, total - done, stream);
        if (done == total) break;
        // The stream's error flag stays set until it is cleared, and would otherwise still show
        // the old failure after a successful retry.
        std::clearerr(stream);
        // Failures are counted over the whole call and progress does not reset them: the first two
        // show the warning and try again, the third ends the program.
        if (++failures >= 3) {
            SetExitCode(1);
            ShutdownApplication();
        }
        WarningMessage(GetStringRef(28804));
    }
    return count;
}
