#pragma once
// System information read at start-up, the requirements check, and small
// utilities shared by many parts: rectangle centring, the millisecond clock,
// the cursor count.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Rect.h"

struct SystemInfo {
    uint64_t totalPhysicalBytes = 0;
    uint64_t availablePhysicalBytes = 0;
    unsigned processorCount = 0;
    std::string systemName;     // uname: sysname
    std::string systemRelease;  // uname: release
    int releaseMajor = 0;
    int releaseMinor = 0;
    // The platform family is one the game runs on (the design refused NT 4
    // and earlier; every Linux kernel that runs this program is accepted).
    bool platformAccepted = true;
};

// Reads memory, processors and the system version; false (nothing kept)
// when a query fails.
bool CollectSystemInfo();
void FreeSystemInfo();
// Null before CollectSystemInfo.
const SystemInfo* GetSystemInfo();

// The least physical memory the game runs with: 15 MiB.
inline constexpr uint64_t kMinimumPhysicalMemory = 15728640;

// 0 when the system is accepted, else the string id of the refusal
// (30003 unsupported system, 30002 too little memory).
int SystemRequirementsFailure(const SystemInfo& info);
// Refreshes the information and checks it; on a refusal shows the message
// (caption 30628) and returns false. Then records the language.
bool CheckSystemRequirements();

// Always true here: the version checks of the design have no counterpart.
bool IsWindowsNT5OrLater();
// Nothing to set on this platform; 1.
int SetGdiBatchLimit();

// Records the primary language (Windows numbering, from the locale's
// language code: 4 Chinese, 9 English, 17 Japanese, 18 Korean ...).
int DetectDbcsLanguage();
// The primary language for a locale name such as "ja_JP.UTF-8"; 0 unknown.
int PrimaryLanguageOfLocale(const std::string& locale);
// 128 (the Shift-JIS character set) for Japanese, else 0.
int GetJapaneseCharset();

// Moves rect, keeping its size, so that it is centred in inside (widths and
// heights as signed 16-bit values, halves rounded toward zero).
void CenterRectIn(Rect* rect, const Rect& inside);

// The millisecond clock (wraps at 2^32).
uint32_t GetTimeMs();

// The cursor's show count, as the system keeps it: the cursor is shown while
// the count is 0 or more. ShowGameCursor adds 1 (show) or takes 1 (hide) and
// returns the new count; ResetCursorShowCount makes it exactly 0 (shown).
int ShowGameCursor(bool show);
int CursorShowCount();
bool IsCursorShown();
void ResetCursorShowCount();

// The edit limit of the name-entry dialog for a Saved Games folder path of
// the given length: 254 minus the length, kept within 1 .. 251 so that a long
// folder path never turns the limit off and the name stays a file name.
int NameEntryEditLimit(size_t savedGamesPathLength);
