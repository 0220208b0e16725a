#pragma once
// Folder slots, folder references, the game's folder layout, file records and
// checked stream helpers.
//
// Paths use '/'; names written the design's way with '\' are accepted and
// converted. A name is looked up exactly first, then case-insensitively
// component by component.
//
// Names joined to a folder by this layer must stay inside it: no leading
// separator, no ".." component, no control characters (else the call fails).
// Names that come from data files, saved games, typed text or the network
// must in addition be plain file names: callers check IsPlainFileName first.
#include <cstdint>
#include <cstdio>
#include <string>

// Result codes of the file layer.
enum FileResult : int {
    kFileOk = 0,
    kFileFolderMissing = 2,
    kFileError = 4,          // bad input, system failure, short read, over-long path
    kFileNotOpen = 6,        // also: the copy failed
    kFileNoSuchFile = 7,     // also: the delete failed
    kFileEndOfFile = 9,
};

inline constexpr int kDirectorySlotCount = 32;
inline constexpr int kInvalidDirectorySlot = 32;

// Longest path the layer builds (the system's limit); longer ones give code 4.
inline constexpr size_t kMaxPathLength = 4095;

// A folder reference: a slot and an override slot searched first (-1 none).
// Heap-allocated by OpenDirectoryRef/CreateDirectoryRef, freed by FreeDirectorySlot.
struct DirectoryRef {
    int16_t slot = kInvalidDirectorySlot;
    int16_t subSlot = -1;
};

enum FileRecordState : int { kFileRecordClosed = 1, kFileRecordOpen = 2 };

// One file, opened for reading (mode 1 is the only mode the game uses).
struct FileRecord {
    int fd = -1;
    std::string path;
    int mode = 1;
    int state = kFileRecordClosed;
};

// True for a plain file name: not empty, not "." or "..", no '/' or '\', no
// NUL or control character.
bool IsPlainFileName(const char* name);

// True for a relative name that stays inside its folder (subfolders allowed).
bool IsSafeRelativeName(const char* name);

// --- Folder slots -----------------------------------------------------------

// Seeds slot 0 with the current folder (the home folder); slots 1 and 2 (the
// design's Windows and System folders) hold "/" and "/usr/lib". Fatal (30452)
// when the current folder cannot be read.
void InitDirectorySlots();
void FreeDirectoryPaths();

// Exact, case-sensitive match among used slots; -1 when none.
int FindDirectorySlot(const std::string& path);
int FindFreeDirectorySlot();
// The slot's path, or nullptr for an unused slot or an index outside 0..31.
const char* GetSlotPath(int slot);

// The current folder without a trailing '/'. Fatal (30452) when it cannot be read.
bool GetCurrentDirectoryPath(std::string* out);

// True when the path names an existing folder (stat; the current folder is never changed).
bool DirectoryExists(const std::string& path);

// True when the path names an existing file that can be opened for reading.
bool FileExists(const std::string& path);

// See the codes above. `base` may be null (then `name` is the folder itself,
// or the current folder when `name` is null too).
int OpenDirectoryRef(const DirectoryRef* base, const char* name, DirectoryRef** out);
// OpenDirectoryRef, creating the folder when it is missing.
int CreateDirectoryRef(const DirectoryRef* base, const char* name, DirectoryRef** out);
// Releases the ref's slot (unless seeded) and frees the ref. Null is allowed.
void FreeDirectorySlot(DirectoryRef* ref);

// The ref's folder: its override's when set, else its own.
bool GetDirectoryRefPath(std::string* out, const DirectoryRef* ref);

// The full path of an existing file `name` in the sub-slot's folder (tried
// first; -1 = the slot itself) or else in the slot's folder.
bool ResolveFileInSlots(std::string* out, int slot, int subSlot, const char* name);
bool ResolveFilePath(std::string* out, const DirectoryRef* ref, const char* name);

// --- Game folders -----------------------------------------------------------

// Folder kinds of FindGameFile: 0 Data/Base, 1 Maps, 2 Data/Camp_Ops, 3..5 the
// same inside the override folder (empty without one).
enum FolderKind : int {
    kFolderKindBase = 0,
    kFolderKindMaps = 1,
    kFolderKindCampOps = 2,
    kFolderKindOverrideBase = 3,
    kFolderKindOverrideMaps = 4,
    kFolderKindOverrideCampOps = 5,
};

// The refs of the layout. Each main ref's sub-slot is its override folder
// when /D names one that has it.
enum GameFolder : int {
    kGameFolderHome,
    kGameFolderUser,
    kGameFolderVideos,
    kGameFolderTemp,
    kGameFolderLocalFX,
    kGameFolderSavedGames,
    kGameFolderUserScenarios,
    kGameFolderGraphics,
    kGameFolderData,
    kGameFolderHelp,
    kGameFolderBattles,
    kGameFolderOps,
    kGameFolderCampaign,
    kGameFolderBootcamp,
    kGameFolderMaps,
    kGameFolderCount
};

// Builds the layout once (a second call is fatal, 31008). The home folder is
// the current folder; the user folder is DocumentsFolder() + "/Varnok Drummoor".
void InitGameFolders();
void SetupGameFolders();
void FreeGameFolders();
void FreeFolderTable();
bool AreGameFoldersReady();

// The ref of a layout folder (null before InitGameFolders).
const DirectoryRef* GetGameFolderRef(GameFolder folder);

// Path of folder kind 0..5 (empty for an unset override kind); nullptr above 5.
const char* GetFolderKindPath(int kind);

// Finds an existing data file by folder kind, the override twin first.
bool FindGameFile(std::string* out, int kind, const char* name);

// Fatal error with string 31125 formatted with the folder name.
void ReportMissingFolder(const char* name);

// The cannot-open-file message used by every file reader: in mode 1, string
// 30934 formatted with the text (a file name or path), captioned with string
// 30935; other modes show nothing. The caller ends the program where the file
// is required.
void ReportFileOpenError(const char* text, int mode);
// Ends the program over a file it cannot do without, with exit code 1: the
// cannot-open message when the file cannot be opened for reading, the
// damaged-file message (string 28467) when it opens but does not read.
[[noreturn]] void EndOnUnreadableFile(const std::string& path);

// --- File records -----------------------------------------------------------

// The record's path is the existing file (override first) or, when none
// exists, the file in the override folder when the ref has one, else in its
// own folder: new files go to the override.
int NewFileRecord(const DirectoryRef* ref, const char* name, int mode, FileRecord** out);
void FreeFileRecord(FileRecord* record);
int OpenFileRecord(FileRecord* record);
int CloseFileRecord(FileRecord* record);
// 0 all read, 9 nothing read (end of file), 4 fewer read or failure.
int ReadFileRecord(FileRecord* record, void* buffer, size_t count);
int SeekFileRecord(FileRecord* record, int64_t offset);
int GetFileRecordSize(FileRecord* record, int64_t* out);
int DeleteFileRecordFile(FileRecord* record);
// Copies over the destination (made writable first), atomically.
int CopyFileRecord(FileRecord* source, FileRecord* destination);
int CheckFileRecordExists(FileRecord* record, bool* exists);

// --- Standard streams -------------------------------------------------------

// fopen with the path resolved case-insensitively. When it fails and
// `required` is set: the cannot-open-file message and the shutdown.
FILE* FOpenChecked(const char* path, const char* mode, bool required);
// fclose; a non-zero result means buffered data was not written.
int FClose(FILE* stream);
char* FGets(char* buffer, int length, FILE* stream);
int FSeek(FILE* stream, long offset, int origin);
int FGetc(FILE* stream);
size_t FRead(void* data, size_t size, size_t count, FILE* stream);

// Writes all count items. A failed or short write shows the warning (28804)
// and writes the rest again; the third failure ends the program (non-zero
// exit). Returns count.
size_t FWriteRetry(const void* data, size_t size, size_t count, FILE* stream);
