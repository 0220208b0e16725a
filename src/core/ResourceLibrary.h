#pragma once
// The resource library: the JSON resource file "QVResourceDLL.json" in the
// program folder (or the override folder), holding the string table, the
// accelerator tables, and the other resources the game addresses by number.
//
// Texts are kept in the game's single-byte encoding (converted from UTF-8 at load).
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "core/CheckedFormat.h"

// File name of the resource file inside its folder.
inline constexpr const char* kResourceFileName = "QVResourceDLL.json";

// One accelerator: a key (SDL keycode name as written in the file, e.g. "P",
// "F1", "Pause") with its modifier bits (0x100 Alt, 0x200 Shift, 0x1000 Ctrl)
// and the command id it produces.
struct AcceleratorEntry {
    std::string key;
    unsigned modifiers = 0;
    int command = 0;
};

// Loads the resource file, from the override folder first (when the command
// line gave one), else from the current (program) folder. Ends the process
// with a message when no usable file is found, when a start-up string is
// missing, or when a text used as a format does not fit its callers.
void LoadResourceLibrary();

// Loads from an explicit path; returns false with `error` set instead of
// ending the process (tests and the resource checker use it).
bool LoadResourceFile(const std::string& path, std::string* error);

// Frees every text; later GetStringRef calls end the process.
void UnloadResourceLibrary();

bool IsResourceLibraryLoaded();

// The text of a string id. The pointer stays valid until UnloadResourceLibrary.
// An unknown id, or one whose text is empty, is fatal ("String ref %d not found.").
const char* GetStringRef(int stringId);

// True when the loaded resource file holds the id (no fatal error).
bool HasStringRef(int stringId);

// The text of a format string id, formatted with checked arguments. The
// format's signature was checked against its callers' at load; a call whose
// arguments do not match the registered signature is a programming error.
std::string FormatStringRef(int stringId, std::initializer_list<FormatArg> args);

// An accelerator table by resource id (empty when missing).
const std::vector<AcceleratorEntry>* GetAcceleratorTable(int tableId);

// A named JSON section of the resource file ("dialogs", "cursors", "clut",
// ...), as raw JSON text, or empty when absent. Subsystems parse their own.
std::string GetResourceSection(const std::string& name);

// The registered signatures of every string id the code uses as a format:
// id -> one letter per argument ('d', 's', 'f'). See StringFormats.cpp.
const std::map<int, std::string>& RegisteredFormatSignatures();

// The ids that must exist for the library to be usable at all.
inline constexpr int kStartupStringIds[3] = {30025, 30026, 30027};
