/*
 * Runs four modal dialogs that edit records, texts or a choice owned by the caller. Each hands
 * RunModalDialog a handler that fills the controls on the init message and acts on clicks; the
 * caller's data is written only after OK, so Cancel leaves it as it was. Map locations and battle
 * groups come through hooks kept in one shared variable, which have to be set before the dialogs
 * that ask for them open. The settings dialog can open the texts dialog from within its own
 * handler and holds the outcome in local copies until its own OK.
 */
#include "ui/EditorDialogs.h"

#include <algorithm>
#include <cstring>

#include "core/ResourceLibrary.h"
#include "ui/ModalDialog.h"

namespace {
EditorDialogHooks gHooks;

// Without the hook this fails like a failed load, and the victory locations dialog then closes as
// soon as it is initialised.
bool LoadLocations(int map, std::vector<std::string>* names) {
    return gHooks.loadMapLocations != nullptr && gHooks.loadMapLocations(map, names);
}
// A count of 0, also the answer without a hook, greys the matching check box in the settings
// dialog.
int BattleGroups() { return gHooks.battleGroupCount != nullptr ? gHooks.battleGroupCount() : 0; }
int StaticBattleGroups() { return gHooks.staticBattleGroupCount != nullptr ? gHooks.staticBattleGroupCount() : 0; }
std::string BattleGroupName(int entry) {
    return gHooks.battleGroupName != nullptr ? gHooks.battleGroupName(entry) : std::string();
}

// Turns side and row into 0 to 3, the offset added to three runs of control ids: labels from 1128,
// combos from 1132, values from 1136. Side 1, row 0 gives 2, so its controls are 1130, 1134 and
// 1138.
int Row(int s, int r) { return 2 * s + r; }

// A positive decimal number of at most five digits, else 0.
int32_t PositiveNumber(const std::string& text) {
    // Five digits keep the result at 99999 or less, so the sum cannot overflow. "007" gives 7,
    // while "-5", "12a" and an empty text give 0.
    if (text.empty() || text.size() > 5) return 0;
    int32_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        v = v * 10 + (c - '0');
    }
    return v;
}

// Cuts the text to N - 1 bytes and always terminates it. N is deduced from the array, so a plain
// pointer is not accepted. Bytes after the terminator keep their old contents.
template <size_t N>
void CopyField(char (&field)[N], const std::string& text) {
    const size_t n = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}
}  // namespace

// Replaces the whole set at once: a hook left null in the new set is gone, even if an earlier call
// had supplied it.
void SetEditorDialogHooks(const EditorDialogHooks& hooks) { gHooks = hooks; }
const EditorDialogHooks& GetEditorDialogHooks() { return gHooks; }

bool ShowVictoryLocationsDialog(VictoryLocationsRecord* record) {
    if (record == nullptr) return false;
    VictoryLocationsRecord& rec = *record;
    // Any side other than 0 counts as side 1, which keeps the comparisons with the loop index
    // valid.
    const int ownSide = rec.side != 0 ? 1 : 0;
    const int result = RunModalDialog(10039, [&](ModalDialog& d, const DialogMessage& m) {
        switch (m.kind) {
            case DialogMessageKind::kInit: {
                PlaceDialogNearCorner(d);
                std::vector<std::string> names;
                if (!LoadLocations(rec.map, &names)) {
                    d.End(0);
                    return;
                }
                // With the first item in front, 16 names take combo rows 1 to 16, the same limit
                // the OK branch accepts.
                if (names.size() > 16) names.resize(16);
                for (int s = 0; s < 2; ++s) {
                    for (int r = 0; r < 2; ++r) {
                        const int i = Row(s, r);
                        const VictoryLocationRow& row = rec.rows[s][r];
                        std::vector<std::string> items;
                        // The own side has one fixed item. The other side has a general item at
                        // row 0 followed by the names, so location n stands at row n + 1.
                        if (s == ownSide) {
                            items.push_back(GetStringRef(31421));
                        } else {
                            items.push_back(GetStringRef(31422));
                            items.insert(items.end(), names.begin(), names.end());
                        }
                        d.SetComboItems(1132 + i, items);
                        if (row.entry < 0) {
                            d.SetText(1128 + i, "None");
                            d.Enable(1132 + i, false);
                            d.Enable(1136 + i, false);
                            d.SetSelection(1132 + i, 0);
                        } else {
                            d.SetText(1128 + i, BattleGroupName(row.entry));
                            // 254 and 255 both show as row 0, and location 3 shows as row 4. A
                            // location beyond the loaded names also falls back: 9 with five names
                            // gives row 10 of 6, so row 0. The items must already be set, because
                            // ComboCount is read here.
                            const int sel = row.location >= 254 ? 0 : row.location + 1;
                            d.SetSelection(1132 + i, sel < d.ComboCount(1132 + i) ? sel : 0);
                            if (row.value > 0) d.SetText(1136 + i, std::to_string(row.value));
                        }
                        // Comes after the branches above because they may have enabled or selected
                        // something else. Only the combo is locked; the value of an occupied row
                        // can still be edited.
                        if (s == ownSide) {
                            d.SetSelection(1132 + i, 0);
                            d.Enable(1132 + i, false);
                        }
                    }
                }
                break;
            }
            case DialogMessageKind::kCommand: {
                if (m.code == kNotifySelChange && m.id >= 1132 && m.id <= 1135) {
                    // One location is not chosen twice: any other combo
                    // showing it goes back to its first item.
                    const int chosen = d.GetSelection(m.id);
                    // Row 0 is no particular location and may be shown by several combos at once,
                    // so it displaces nothing.
                    if (chosen <= 0) break;
                    for (int other = 1132; other <= 1135; ++other) {
                        if (other != m.id && d.GetSelection(other) == chosen) d.SetSelection(other, 0);
                    }
                    break;
                }
                if (m.code != kNotifyClicked) break;
                if (m.id == kDlgOk) {
                    for (int s = 0; s < 2; ++s) {
                        for (int r = 0; r < 2; ++r) {
                            const int i = Row(s, r);
                            VictoryLocationRow& row = rec.rows[s][r];
                            row.location = 255;
                            const int sel = d.GetSelection(1132 + i);
                            // Reverses the mapping used at init: row 0 is stored as 255 for the
                            // own side and 254 for the other, and row 4 as location 3.
                            if (sel <= 0) row.location = s == ownSide ? 255 : 254;
                            else if (sel <= 16) row.location = static_cast<uint8_t>(sel - 1);
                            // An empty or malformed number is stored as 0, which the next init
                            // leaves blank.
                            row.value = PositiveNumber(d.GetText(1136 + i));
                        }
                    }
                    d.End(1);
                } else if (m.id == kDlgCancel) {
                    d.End(0);
                }
                break;
            }
            default:
                break;
        }
    });
    return result == 1;
}

bool RunEditorTextsDialog(std::string* text1, std::string* text2) {
    if (text1 == nullptr || text2 == nullptr) return false;
    const int result = RunModalDialog(104, [&](ModalDialog& d, const DialogMessage& m) {
        switch (m.kind) {
            case DialogMessageKind::kInit:
                PlaceDialogNearCorner(d);
                d.SetText(1026, *text1);
                d.SetText(1027, *text2);
                break;
            case DialogMessageKind::kCommand:
                if (m.code != kNotifyClicked) break;
                // The caller's strings change only here, each cut to at most kEditorTextLength
                // bytes.
                if (m.id == kDlgOk) {
                    *text1 = d.GetText(1026).substr(0, kEditorTextLength);
                    *text2 = d.GetText(1027).substr(0, kEditorTextLength);
                    d.End(1);
                } else if (m.id == kDlgCancel) {
                    d.End(0);
                }
                break;
            default:
                break;
        }
    });
    return result == 1;
}

bool ShowEditorSettingsDialog(EditorSettingsRecord* record) {
    if (record == nullptr) return false;
    EditorSettingsRecord& rec = *record;
    // The bounded length stops the read at kEditorTextLength when a field has no terminator.
    std::string text1(rec.text1, strnlen(rec.text1, kEditorTextLength));
    std::string text2(rec.text2, strnlen(rec.text2, kEditorTextLength));
    // Set only after OK in the texts dialog. Otherwise the record's text fields are not rewritten
    // at all.
    bool textsEdited = false;
    // Choice C's fourth button clears and locks two of the boxes.
    auto applyC3 = [](ModalDialog& d) {
        const bool c3 = d.GetState(1119) != 0;
        if (c3) {
            d.SetState(1123, 0);
            d.SetState(1120, 0);
        }
        d.Enable(1123, !c3);
        d.Enable(1120, !c3);
    };
    const int result = RunModalDialog(111, [&](ModalDialog& d, const DialogMessage& m) {
        switch (m.kind) {
            case DialogMessageKind::kInit: {
                PlaceDialogNearCorner(d);
                d.SetState(1120, rec.flags & 1);
                d.SetState(1121, (rec.flags >> 1) & 1);
                d.SetState(1122, (rec.flags >> 2) & 1);
                d.Enable(1122, BattleGroups() > 0);
                d.SetState(1123, rec.flags2 & 1);
                d.SetState(1124, (rec.flags2 >> 1) & 1);
                d.SetState(1125, (rec.flags2 >> 2) & 1);
                d.Enable(1125, StaticBattleGroups() > 0);
                // Values outside the range are pulled to the nearest end, so each group starts
                // with a button chosen.
                const int a = std::clamp<int>(rec.choiceA, 1, 3), b = std::clamp<int>(rec.choiceB, 1, 3),
                          c = std::clamp<int>(rec.choiceC, 0, 3);
                // The buttons of A and B run against their values: 3 is the first button and 1 the
                // last, so A = 2 selects 1111. Choice C runs in order from 0.
                SelectRadioInGroup(d, 1110 + (3 - a), 1110, 1112);
                SelectRadioInGroup(d, 1113 + (3 - b), 1113, 1115);
                SelectRadioInGroup(d, 1116 + c, 1116, 1119);
                d.Enable(1119, rec.c3Allowed != 0);
                applyC3(d);
                // The state is set even when the box is hidden, because OK stores it in either
                // case.
                d.SetState(1126, rec.checkValue != 0);
                d.Show(1126, rec.checkShown != 0);
                break;
            }
            case DialogMessageKind::kCommand:
                if (m.code != kNotifyClicked) break;
                if (m.id >= 1120 && m.id <= 1126) {
                    ToggleDlgItemState(d, m.id);
                } else if (m.id >= 1110 && m.id <= 1112) {
                    SelectRadioInGroup(d, m.id, 1110, 1112);
                } else if (m.id >= 1113 && m.id <= 1115) {
                    SelectRadioInGroup(d, m.id, 1113, 1115);
                } else if (m.id >= 1116 && m.id <= 1119) {
                    SelectRadioInGroup(d, m.id, 1116, 1119);
                    applyC3(d);
                } else if (m.id == 1127) {
                    // Works on copies, so cancelling the inner dialog drops its changes. Opening
                    // it again starts from the texts last accepted there, not from the record.
                    std::string t1 = text1, t2 = text2;
                    if (RunEditorTextsDialog(&t1, &t2)) {
                        text1 = t1;
                        text2 = t2;
                        textsEdited = true;
                    }
                } else if (m.id == kDlgOk) {
                    // Only the low three bits are replaced and the upper five are kept. Flags 0xA5
                    // with just the second box ticked become 0xA0 | 2 = 0xA2.
                    rec.flags = static_cast<uint8_t>((rec.flags & ~7) | d.GetState(1120) | d.GetState(1121) << 1 |
                                                     d.GetState(1122) << 2);
                    rec.flags2 = static_cast<uint8_t>((rec.flags2 & ~7) | d.GetState(1123) | d.GetState(1124) << 1 |
                                                      d.GetState(1125) << 2);
                    for (int i = 0; i < 3; ++i) {
                        // The inverse of the init mapping: button 1110 stores 3 and button 1112
                        // stores 1. If no button of a group is set, the old value stays.
                        if (d.GetState(1110 + i)) rec.choiceA = static_cast<int16_t>(3 - i);
                        if (d.GetState(1113 + i)) rec.choiceB = static_cast<int16_t>(3 - i);
                    }
                    for (int i = 0; i < 4; ++i) {
                        if (d.GetState(1116 + i)) rec.choiceC = static_cast<int16_t>(i);
                    }
                    rec.checkValue = static_cast<uint8_t>(d.GetState(1126));
                    if (textsEdited) {
                        CopyField(rec.text1, text1);
                        CopyField(rec.text2, text2);
                    }
                    d.End(1);
                } else if (m.id == kDlgCancel) {
                    d.End(0);
                }
                break;
            default:
                break;
        }
    });
    return result == 1;
}

bool RunScenarioFileDialog(const std::vector<std::string>& rows, int* chosen) {
    if (chosen == nullptr) return false;
    int picked = -1;
    const int result = RunModalDialog(10050, [&](ModalDialog& d, const DialogMessage& m) {
        switch (m.kind) {
            case DialogMessageKind::kInit:
                PositionDialog(d);
                d.SetComboItems(1201, rows);
                // An empty list has no selection and OK is disabled, leaving Cancel as the way
                // out.
                d.SetSelection(1201, rows.empty() ? -1 : 0);
                d.Enable(kDlgOk, !rows.empty());
                break;
            case DialogMessageKind::kCommand:
                if (m.code != kNotifyClicked) break;
                if (m.id == kDlgOk) {
                    picked = d.GetSelection(1201);
                    // The dialog stays open unless the selection is a real row, so an OK result
                    // guarantees a valid index.
                    if (picked >= 0 && picked < static_cast<int>(rows.size())) d.End(kDlgOk);
                } else if (m.id == kDlgCancel) {
                    d.End(kDlgCancel);
                }
                break;
            default:
                break;
        }
    });
    // This dialog ends with the button ids rather than 1 and 0. On any result other than OK, the
    // caller's variable is left untouched.
    if (result != kDlgOk) return false;
    *chosen = picked;
    return true;
}
