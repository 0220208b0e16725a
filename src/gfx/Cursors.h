#pragma once
// The game's cursors: the pictures of the resource file's "cursors" section,
// the game cursor (the one the game shows over its window) and the system
// cursor it replaced, and the cursor table of the window, 36 cursors indexed
// 0..35 (resource ids 128 + index) that the screens and the controls select.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window.h"

// --- Cursor resources and the game cursor ------------------------------------------------

// Cursor ids 128..163 come from the resource file's "cursors" section; ids
// 139..157 give none. Null also without video.
void* LoadCursorResource(int id);
// A cursor's picture: width x height pixels (1..64 each), 0xAARRGGBB row by
// row, and its hot spot inside it (the platform's own form of it).
using CursorImage = PlatformCursorPicture;
// Cursor `id` from the text of a "cursors" section ({"128": {"hotX": n,
// "hotY": n, "rows": ["..##oo", ...]}, ...}): false when the text does not
// parse or holds no such cursor of that form.
bool ReadCursorText(const std::string& text, int id, CursorImage* out);
// Makes `cursor` the game cursor and shows it; the first time the game sets a
// cursor, the one it replaced is saved as the system cursor. Returns the
// replaced cursor.
void* SetGameCursor(void* cursor);
// Shows the game cursor again (nothing without one).
void ShowGameCursor();
// Shows the saved system cursor (nothing before one was saved).
void RestoreSystemCursor();

// --- The window icon ---------------------------------------------------------------------

// The program's icon, the picture the window shows in the desktop's task list
// and title bar.
inline constexpr int kWindowIconId = 336;
// Icon `id` from the text of an "icons" section: the cursors' form without
// the hot spot ({"336": {"rows": [...]}}), where an optional "colours" object
// gives further letters (or the cursors' own) an opaque colour:
// {"colours": {"g": "5A6B2E", ...}, "rows": ["..ggg#", ...]}. The picture
// lands in `out` (hot spot 0, 0). False, `out` untouched and `*error` (when
// given) one line saying what is wrong, when the text is empty or does not
// parse, holds no such icon, or the icon is not of that form.
bool ReadIconText(const std::string& text, int id, CursorImage* out, std::string* error);
// ReadIconText over the loaded resource file's "icons" section.
bool LoadIconResource(int id, CursorImage* out, std::string* error);

// --- The cursor table ---------------------------------------------------------------------

inline constexpr int kCursorCount = 36;
// Loads the 36 cursors (resource ids 128 + index, read as LoadCursorResource
// reads each, the section parsed once; the ids that give none leave their
// index empty), makes cursor 0 current and marks the table
// loaded. Needs video and the resource file.
void LoadCursors();
// Makes cursor `index` the game cursor and records the index; null (and
// nothing changes) for an index outside 0..35, the current index, or an
// empty one.
void* SelectCursor(int index);
// When the table is loaded: makes cursor 9 current (if it is not and it
// exists), frees every cursor of the table and forgets the game cursor. The
// shutdown's step.
void FreeCursors();
// The index last made current; -1 before LoadCursors.
int GetCurrentCursorIndex();

// Frees the table and forgets the game cursor and the saved system cursor
// (tests).
void ResetCursorsForTests();
