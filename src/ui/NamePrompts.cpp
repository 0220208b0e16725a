/*
 * Asks the player for names in modal dialogs and decides whether the typed text can serve as a
 * file name. On OK a dialog procedure passes the text to ValidateName, which loads the rules from
 * the string resources, lets CheckName judge it and shows a message box for a refusal; the dialog
 * stays open until a name is accepted or the player cancels. Results collect in locals and reach
 * the caller's variables only after acceptance. Saving a scenario adds a folder check and an
 * overwrite question.
 */
#include "ui/NamePrompts.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/AppServices.h"
#include "core/CheckedFormat.h"
#include "core/Errors.h"
#include "core/FileLayer.h"
#include "core/ResourceLibrary.h"
#include "core/SystemInfo.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "sound/SoundThread.h"
#include "ui/MessageBoxes.h"
#include "ui/ModalDialog.h"

namespace {
constexpr int kEditFullSound = 76;

bool IsBlank(char c) { return c == ' '; }

// Two empty texts count as different.
bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size() || a.empty()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The casts matter for accented letters: where char is signed their values are negative,
        // and tolower is undefined for those.
        const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (std::tolower(x) != std::tolower(y)) return false;
    }
    return true;
}

// For characters that would not show in a message: a tab (9) becomes 0x09.
std::string CodeOf(unsigned char c) { return FormatText("0x%02X", {static_cast<int>(c)}); }

// Copies a text into a fixed field, cut to fit with its terminator.
template <size_t N>
void CopyField(char (&field)[N], const std::string& text) {
    // A field of 20 bytes takes at most 19 characters; the last byte is kept for the terminator.
    const size_t n = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

// The name prompts' procedure: OK closes only on an accepted name; a full
// edit plays its sound.
DialogProc NamePromptProc(int editId, int limit, const std::string& initial, std::string* out) {
    // Captures by value, so the procedure owns its copy of initial; out is copied only as a
    // pointer, and its target has to outlive the dialog.
    return [=](ModalDialog& d, const DialogMessage& m) {
        switch (m.kind) {
            case DialogMessageKind::kInit:
                PositionDialog(d);
                d.SetEditLimit(editId, limit);
                d.SetText(editId, initial);
                d.SetFocus(editId);
                break;
            case DialogMessageKind::kCommand:
                if (m.id == editId && m.code == kNotifyEditFull) PlaySoundEffect(kEditFullSound);
                if (m.code != kNotifyClicked) break;
                if (m.id == kDlgOk) {
                    std::string name = d.GetText(editId);
                    // ValidateName trims the local copy, so out receives the trimmed name. After a
                    // refusal End is not called and the edit keeps what was typed.
                    if (ValidateName(&name)) {
                        *out = name;
                        d.End(kDlgOk);
                    }
                } else if (m.id == kDlgCancel) {
                    d.End(kDlgCancel);
                }
                break;
            default:
                break;
        }
    };
}
}  // namespace

NameRules NameRulesFromStrings() {
    NameRules r;
    r.forbidden = GetStringRef(30592);
    // The reserved names are three consecutive strings, 30597 to 30599.
    for (int i = 0; i < 3; ++i) r.reserved[i] = GetStringRef(30597 + i);
    return r;
}

// Returns 0 for an accepted name, otherwise the id of the string that explains the refusal. The
// name is trimmed in place even when a later test refuses it, and shown is set only along with
// 30593. With ':' among the forbidden characters, " a:b " becomes "a:b", shown ":" and the result
// 30593.
int CheckName(std::string* name, const NameRules& rules, size_t reserveBytes, std::string* shown) {
    std::string& s = *name;
    if (s.empty()) return 30595;
    size_t first = 0;
    while (first < s.size() && IsBlank(s[first])) ++first;
    if (first == s.size()) {
        s.clear();
        return 30595;
    }
    size_t last = s.size();
    while (last > first && IsBlank(s[last - 1])) --last;
    // Only spaces are trimmed; a tab at either end stays and is refused as a control character
    // below.
    s = s.substr(first, last - first);
    for (unsigned char c : s) {
        if (c == 0 || c < 0x20 || c == 0x7F) {
            *shown = CodeOf(c);
            return 30593;
        }
        if (rules.forbidden.find(static_cast<char>(c)) != std::string::npos) {
            *shown = std::string(1, static_cast<char>(c));
            return 30593;
        }
    }
    // Comes before the double-dot test, so ".." alone is reported with 30595, while "a..b" goes on
    // to 30593.
    if (std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '.'; })) return 30595;
    if (s.find("..") != std::string::npos) {
        *shown = "..";
        return 30593;
    }
    for (unsigned char c : s) {
        if (c == 0x80 || c == 0x81 || c == 0x8D || c == 0x8E || c == 0x8F || c == 0x90 || c == 0x9D || c == 0x9E) {
            *shown = CodeOf(c);
            return 30593;
        }
    }
    // Compares the whole name: a reserved word inside a longer name passes.
    for (const std::string& reserved : rules.reserved) {
        if (EqualsIgnoringCase(s, reserved)) return 30600;
    }
    // The limit counts UTF-8 bytes, not characters: ten "é" are 10 bytes here but 20 once
    // converted. reserveBytes is room the caller needs besides the name.
    if (Cp1252ToUtf8(s).size() + reserveBytes > kMaxFileNameBytes) return 30596;
    return 0;
}

bool ValidateName(std::string* name, size_t reserveBytes) {
    std::string shown;
    const int refused = CheckName(name, NameRulesFromStrings(), reserveBytes, &shown);
    if (refused == 0) return true;
    // Only this message has a place for the offending character, so it alone is formatted with
    // shown.
    if (refused == 30593) {
        GameMessageBox(FormatStringRef(30593, {shown}), GetStringRef(30594), kMbOk);
    } else {
        GameMessageBox(GetStringRef(refused), GetStringRef(30628), kMbOk);
    }
    return false;
}

bool JoinNameInFolder(const std::string& folder, const std::string& name, std::string* out) {
    // The name has to be a single path component, so that the result stays directly inside the
    // folder. On false, out is left untouched.
    if (folder.empty() || name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\\') != std::string::npos || name.find('\0') != std::string::npos) {
        return false;
    }
    *out = folder.back() == '/' ? folder + name : folder + "/" + name;
    return true;
}

bool AskForName(std::string* name, int reserve) {
    if (name == nullptr) return false;
    // A negative reserve counts as 0; cast unclamped, it would turn into a huge size.
    const int limit = NameEntryEditLimit(static_cast<size_t>(std::max(reserve, 0)));
    std::string result;
    // The edit starts with one space, which trims to nothing, so OK without typing is refused with
    // 30595.
    if (RunModalDialog(105, NamePromptProc(1030, limit, " ", &result)) != kDlgOk || result.empty()) return false;
    *name = result;
    return true;
}

bool AskForName2(std::string* name) {
    if (name == nullptr) return false;
    std::string result;
    // The old name is cut to the same 27 characters the edit allows. After a cancel the caller's
    // name is unchanged.
    if (RunModalDialog(10038, NamePromptProc(1091, 27, name->substr(0, 27), &result)) != kDlgOk || result.empty()) {
        return false;
    }
    *name = result;
    return true;
}

int ShowNameEntryDialog(std::string* nameOut, std::string* extraOut, const std::string& initialText, bool withTitle) {
    std::string folder;
    const DirectoryRef* saves = GetGameFolderRef(kGameFolderSavedGames);
    if (saves != nullptr) GetDirectoryRefPath(&folder, saves);
    // A longer saved-games path is passed on as a larger reserve; without that folder the text is
    // empty and the reserve 0.
    const int limit = NameEntryEditLimit(folder.size());
    std::string text = initialText.substr(0, 259);
    // Capturing by reference works because RunModalDialog returns only after the dialog has ended,
    // while these locals still exist.
    const int result = RunModalDialog(251, [&](ModalDialog& d, const DialogMessage& m) {
        switch (m.kind) {
            case DialogMessageKind::kInit:
                ForgetOpenDialog();
                PositionDialog(d);
                if (withTitle) d.SetTitle(GetStringRef(30227));
                d.SetEditLimit(1031, limit);
                d.SetText(1031, text);
                d.SetFocus(1031);
                break;
            case DialogMessageKind::kCommand:
                // 'L' is 76, the same sound as kEditFullSound.
                if (m.id == 1031 && m.code == kNotifyEditFull) PlaySoundEffect('L');
                if (m.code != kNotifyClicked) break;
                if (m.id == kDlgOk) {
                    std::string name = d.GetText(1031).substr(0, 259);
                    if (ValidateName(&name)) {
                        text = name;
                        d.End(1);
                    }
                } else if (m.id == kDlgCancel) {
                    // Ends with 0 instead of kDlgCancel, so callers can take zero as "no name"; a
                    // dialog closed from outside also gives 0 by default.
                    d.End(0);
                }
                break;
            default:
                break;
        }
    });
    ForgetOpenDialog();
    if (result == kDlgCancel) return 0;  // cancelled without a display
    if (result != -1 && result != 0) {
        if (nameOut != nullptr) *nameOut = text;
        if (extraOut != nullptr) extraOut->clear();
    }
    return result;
}

bool ShowTextEntryDialog(std::string* nameOut, std::string* extraOut, const std::string& initialText, bool withTitle) {
    return ShowNameEntryDialog(nameOut, extraOut, initialText, withTitle) != 0;
}

bool RunSaveScenarioDialog(std::string* name, std::string* description) {
    if (name == nullptr || description == nullptr) return false;
    // Working copies, so a cancel leaves the caller's texts as they were.
    std::string chosen = name->substr(0, 19), text = description->substr(0, 49);
    const int result = RunModalDialog(10026, [&](ModalDialog& d, const DialogMessage& m) {
        switch (m.kind) {
            case DialogMessageKind::kInit:
                PositionDialog(d);
                d.SetText(1007, chosen);
                d.SetText(1004, text);
                d.SetFocus(1007);
                break;
            case DialogMessageKind::kCommand:
                if ((m.id == 1007 || m.id == 1004) && m.code == kNotifyEditFull) PlaySoundEffect(kEditFullSound);
                if (m.code != kNotifyClicked) break;
                if (m.id == kDlgOk) {
                    // A separate candidate keeps a refused text out of chosen. The description is
                    // not validated, only cut to 49 characters.
                    std::string candidate = d.GetText(1007);
                    if (!ValidateName(&candidate)) break;
                    chosen = candidate;
                    text = d.GetText(1004).substr(0, 49);
                    d.End(kDlgOk);
                } else if (m.id == kDlgCancel) {
                    d.End(kDlgCancel);
                }
                break;
            default:
                break;
        }
    });
    if (result != kDlgOk) return false;
    *name = chosen;
    *description = text;
    return true;
}

bool ShowSaveScenarioDialog(SaveScenarioRecord* record) {
    if (record == nullptr) return false;
    // Both fields have to be terminated on entry, as the conversion reads up to the first zero
    // byte.
    std::string name = record->fileName, description = record->description;
    // Any answer but Yes to the overwrite question opens the dialog again with the texts just
    // entered, because name and description live outside the loop.
    for (;;) {
        if (!RunSaveScenarioDialog(&name, &description)) return false;
        std::string folder, path;
        const DirectoryRef* scenarios = GetGameFolderRef(kGameFolderUserScenarios);
        // The order matters: folder is filled by the second test before the third and fourth use
        // it, and path is set only when all four succeed.
        if (scenarios == nullptr || !GetDirectoryRefPath(&folder, scenarios) || !DirectoryExists(folder) ||
            !JoinNameInFolder(folder, name, &path)) {
            FatalErrorExit(GetStringRef(31408));
        }
        if (!FileExists(path) || YesNoBox(GetStringRef(30008), GetStringRef(30010)) == kDlgYes) break;
    }
    // The record is written only here, after the name is settled, so cancelling at any round
    // leaves it unchanged.
    CopyField(record->fileName, name);
    CopyField(record->description, description);
    return true;
}
