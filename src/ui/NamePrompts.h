#pragma once
// Names the player types: the name prompts, the saved-game name entry and the
// save-scenario dialog, and the check every such name passes before it
// becomes a file name.
#include <cstddef>
#include <string>

// What a name may not be: the characters of string 30592 and the three
// reserved names of strings 30597..30599.
struct NameRules {
    std::string forbidden;
    std::string reserved[3];
};
NameRules NameRulesFromStrings();

// The longest file name the file system takes, in UTF-8 bytes.
inline constexpr size_t kMaxFileNameBytes = 255;

// Checks and trims a name in place (blanks at both ends removed). Returns 0
// when it is accepted, else the id of the string that refuses it: 30595 empty,
// blanks only, or dots and blanks only; 30593 a forbidden character, a control
// character, "..", or a byte the game's text does not use (`shown` receives
// what 30593 names: the character, or its code as "0x07"); 30600 a reserved
// name (ignoring case); 30596 longer than kMaxFileNameBytes less `reserveBytes`
// once converted to UTF-8.
int CheckName(std::string* name, const NameRules& rules, size_t reserveBytes, std::string* shown);
// CheckName with the game's rules; a refusal is shown in an OK box.
bool ValidateName(std::string* name, size_t reserveBytes = 0);
// `folder` + '/' + `name`, when the name is a plain name that stays inside
// the folder; false otherwise.
bool JoinNameInFolder(const std::string& folder, const std::string& name, std::string* out);

// The name prompt (template 105): starts as one blank, takes at most
// 254 - reserve characters (at least 1, short enough to stay a file name).
// True when confirmed with an accepted name, which is copied out.
bool AskForName(std::string* name, int reserve);
// The second name prompt (template 10038): prefilled, at most 27 characters.
bool AskForName2(std::string* name);
// The saved-game name entry (template 251): the result of the dialog (1 when
// confirmed, 0 cancelled); when confirmed `nameOut` takes the name and
// `extraOut` an empty text. The title is string 30227 with `withTitle`.
int ShowNameEntryDialog(std::string* nameOut, std::string* extraOut, const std::string& initialText, bool withTitle);
bool ShowTextEntryDialog(std::string* nameOut, std::string* extraOut, const std::string& initialText, bool withTitle);

// The save-scenario dialog (template 10026): file name at most 19
// characters, description at most 49. True when confirmed.
bool RunSaveScenarioDialog(std::string* name, std::string* description);
struct SaveScenarioRecord {
    char fileName[260] = {};
    char description[50] = {};
};
// Asks for the name and description until the file does not exist in the
// user scenarios folder or the player agrees to replace it; false when
// cancelled (or for a null record).
bool ShowSaveScenarioDialog(SaveScenarioRecord* record);
