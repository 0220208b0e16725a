#pragma once
// The settings table: every user preference and remembered choice, read once
// at start-up and written through at each change to the settings file, which
// stands in for the design's registry key: JSON in SettingsFolder(), written
// atomically with mode 0600, numbers as 4-byte integers and texts as texts.
#include <cstdint>
#include <string>

// Keys of the settings (47 is unused).
enum SettingKey : int {
    kSetShowDSAlert = 0,
    kSetShowQHelp = 1,
    kSetPlaySounds = 2,
    kSetPlayMusic = 3,
    kSetPlayVideos = 4,
    kSetGameSpeed = 5,
    kSetScroll = 6,
    kSetOutlineType = 7,
    kSetBarType = 8,
    kSetScreenX = 9,          // text
    kSetScreenY = 10,         // text
    kSetSave = 11,
    kSetShowTrees = 12,
    kSetDrawKIA = 13,
    kSetExpanded = 14,
    kSetStaticFPS = 15,
    kSetVoiceLang = 16,
    kSetInsetMap = 17,
    kSetInsetX = 18,
    kSetInsetY = 19,
    kSetIType = 20,
    kSetPlayerName = 21,      // text
    kSetPlayerSide = 22,
    kSetEndDeath = 23,
    kSetEndTimer = 24,
    kSetTimerVal = 25,
    kSetEndSDeath = 26,
    kSetEndSDWarn = 27,
    kSetDiffLevel = 28,
    kSetStrengthP = 29,
    kSetStrengthO = 30,
    kSetObeyP = 31,
    kSetObeyO = 32,
    kSetFearP = 33,
    kSetFearO = 34,
    kSetSeeEnemyP = 35,
    kSetSeeEnemyO = 36,
    kSetFullInfoP = 37,
    kSetFullInfoO = 38,
    kSetInitiativeP = 39,
    kSetInitiativeO = 40,
    kSetSoldierMon = 41,
    kSetEndBatMor = 42,
    kSetEndCampMor = 43,
    kSetNetLobbyConnectType = 44,
    kSetSoundVolume = 45,
    kSetWindowed = 46,
    kSetSUser = 48,           // text
    kSetSPass = 49,           // text, kept only in protected form
    kSetShowTimer = 50,
    kSetHideFog = 51,
    kSetLobbyHelp = 52,
    kSetLobbyConnectionWarn = 53,
    kSetConnectPort = 54,
    kSetConnectTimeout = 55,
    kSetLobbyHelpTip = 56,
};

enum SettingType : int { kSettingBool = 0, kSettingInt = 1, kSettingText = 2 };

// Longest text a text setting may hold (bytes, without the terminator).
inline constexpr int kPlayerNameMaxLength = 31;
inline constexpr int kLobbyUserMaxLength = 63;
inline constexpr int kLobbyPasswordMaxLength = 63;
inline constexpr int kScreenSizeTextMaxLength = 5;

// One entry of the table (read-only view; change values with SetSetting*).
struct SettingEntry {
    int key;
    const char* name;
    int type;
    int32_t defaultNumber;
    const char* defaultText;
    int32_t minValue;   // range of a number setting; a stored value outside it counts as missing
    int32_t maxValue;   // for a text setting: maxValue is its longest length
};

int SettingCount();
const SettingEntry& SettingAt(int index);

// --- Start-up and shutdown --------------------------------------------------

// What the settings start-up needs from the display, the keyboard, the game
// set-up record and the sound layer. Tests pass fakes; the application's
// InitSettings() (app/ServiceHooks.h) the real ones.
struct SettingsStartupHooks {
    bool (*findDisplayMode)(int width, int height);
    bool (*pickBestDisplayMode)(int* width, int* height);
    bool (*isCtrlHeld)();
    void (*initGameSetup)();    // GameSetup::InitFromSettings
    void (*soundStartTest)();   // InitSound(1)
};

// The start-up sequence: load (defaults for what is missing), the display-mode
// check and reset, the game set-up record, the sound start test, save.
// Requires CheckRegistryKey first.
void InitSettingsWith(const SettingsStartupHooks& hooks);

// Reads every setting; true when all were present and valid.
bool LoadSettings();
// Reads every setting, the default for each missing one, marks all stored and saves.
void LoadSettingsWithDefaults();
// Writes every stored setting (one file write). A failure is fatal (30239).
void SaveSettings();
// Resets every text to its default (shutdown).
void FreeSettingStrings();

// --- Access by key ------------------------------------------------------------
// An unknown key is a programming error and fatal (30239; IsSettingStored 2055).

// The number of a bool or int setting (0 for a text setting).
int32_t GetSetting(int key);
int32_t FindSettingValue(int key);
bool GetSettingBool(int key);
// A number setting's value; a text setting converted by strtol rules,
// saturated (non-numeric text gives 0). Used for ScreenX and ScreenY.
int GetSettingInt(int key);
// The text of a text setting ("" for a number setting). Valid until the next change.
const char* GetSettingText(int key);
// The number of the entry at a table index (0 for a text setting).
int32_t GetSettingAt(int index);
bool IsSettingStored(int key);

// Sets a number setting (bools store 0 or 1) and writes it through.
void SetSetting(int key, int32_t value);
void StoreSetting(int key, int32_t value);
// Sets a text setting (cut to its longest length) and writes it through.
void SetSettingText(int key, const char* text);
// A text setting: the number as "%d"; a number setting: the number.
void SetSettingInt(int key, int number);

int GetGameSpeedSetting();
// PlayVideos, but never in a network game.
bool ShouldPlayVideos();
// Whether the game being set up is a network game: the application installs
// the set-up record's answer at start; until then (or with null) no game is.
void SetNetworkGameQuery(bool (*isNetworkGame)());
using NetworkGameQuery = bool (*)();
NetworkGameQuery InstalledNetworkGameQuery();

// --- The registry layer (over the settings file) ------------------------------

// Error codes of the layer (texts: strings 30650..30658).
enum RegistryError : int {
    kRegOk = 0,
    kRegReadFailed = 1,
    kRegWriteFailed = 2,
    kRegOpenFailed = 3,
    kRegNoKeyPath = 5,
    kRegBadArgument = 6,
    kRegWrongType = 7,
    kRegNoMemory = 8,
};

// Stores the settings file's path, creates its folder (0700) and reads the
// file once. Always 1; a folder that cannot be made is fatal (30239). A file
// that is not valid JSON is kept aside as "<name>.damaged" and the settings
// start from their defaults.
int CheckRegistryKey();
// Tests: the same with an explicit folder instead of SettingsFolder().
int CheckRegistryKeyIn(const std::string& folder);
bool OpenSettingsKey();
void CloseSettingsKeyIfOpen();
// Writes what is pending and forgets the key (shutdown).
void CloseRegistryKey();

bool ReadRegistryInt(const char* name, int32_t* out);
bool WriteRegistryInt(const char* name, int32_t value);
// out := the text (Windows-1252) on success.
bool ReadRegistryString(const char* name, std::string* out);
bool WriteRegistryString(const char* name, const char* text);
// Binary values (the protected password).
bool ReadRegistryBinary(const char* name, std::string* out);
bool WriteRegistryBinary(const char* name, const std::string& data);
int GetRegistryError();
// The text of the last error code, or nullptr for 0.
const char* RegistryErrorText();

// Tests: forget every value (all back to default, nothing stored).
void ResetSettingsForTests();
