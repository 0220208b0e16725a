/*
 * Shows the modal options dialog, moves values between its controls and the settings store, and
 * plays the credits on the third page. PauseForOptionsDialog pauses what runs around
 * ShowOptionsDialog, which runs OptionsDialogProc for each dialog message. Opening fills the
 * controls from the settings, and OK reads them back. The volume is the exception: it is stored
 * and applied while the slider moves, so Cancel has to put the old value back. The credits are
 * rendered into a picture once and scrolled by idle messages. Dialog and credits state live in
 * gOptions and the mode list in gModes, so only one options dialog can run at a time.
 */
#include "frontend/OptionsDialog.h"

#include <string>
#include <vector>

#include "battle/sim/BattleState.h"
#include "battle/view/BattleView.h"
#include "core/FileLayer.h"
#include "core/ResourceLibrary.h"
#include "core/Settings.h"
#include "frontend/Credits.h"
#include "gfx/Direct3D.h"
#include "net/NetworkSession.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "rules/BattleFrameClock.h"
#include "ui/MessageBoxes.h"
#include "ui/ModalDialog.h"
#include "ui/Movies.h"
#include "ui/ScreenManager.h"

namespace {
constexpr int kTemplate = 116;
constexpr int kVolumeSlider = 1109;
constexpr int kCreditsArea = 1089;
constexpr int kSliderMin = -5000;
constexpr int kSliderMax = 0;

// The controls of each page besides the page buttons, OK and Cancel.
const std::vector<int> kPageControls[3] = {
    {1078, 1079, 1040, 1042, 1080, 1081, 1082, 1085, 1153, 1156, 1041, 1039, 1157},
    {1025, 1036, 1056, 1120, 1109, 1077, 1075, 1076, 1072, 1073, 1165, 1160, 1023, 1008, 1034, 1159, 1158, 1163,
     1164},
    {1161, 1162, 1089},
};

// State shared by the dialog's handlers. It outlives the dialog, which is why ShowOptionsDialog
// resets the credits part after the dialog has returned.
struct OptionsState {
    bool open = false;
    int flag = 0;
    // Slider moves overwrite the stored volume at once, so this is the only copy of the old value
    // that Cancel can restore.
    int32_t volumeAtOpen = 0;
    // Position in gModes selected when the dialog was filled, -1 when the adapter listed no mode.
    // ReadOptionsDialog compares the final selection with it.
    int modeIndex = -1;
    bool modeChanged = false;
    // Credits.
    int list = 0;
    // Owned here and released through FreeCreditsPicture. The dialog's credits area draws from its
    // texture while it scrolls and after the end.
    CreditsPicture picture;
    bool scrolling = false;
    // The row the next step draws from; after a step it is one past the row on show.
    int offset = 0;
    int areaHeight = 0;
    // The time up to which scroll steps have been counted, not the time of the last idle message.
    uint32_t lastStep = 0;
};
OptionsState gOptions;

struct ModeEntry {
    int width, height;
};
// Runs parallel to the items of combo 1056: item i describes gModes[i], so both must be filled in
// the same order.
std::vector<ModeEntry> gModes;

// Skips the write when the value is already stored, so SetSetting runs only for a real change.
void Store(int key, int32_t value) {
    if (GetSetting(key) != value) SetSetting(key, value);
}

// The selection is a position in the list, so the order of the strings decides what each stored
// number means. Reordering them would change the meaning of settings already saved.
void FillCombo(ModalDialog& d, int id, std::initializer_list<int> strings, int selection) {
    std::vector<std::string> items;
    for (int s : strings) items.emplace_back(GetStringRef(s));
    d.SetComboItems(id, items);
    d.SetSelection(id, selection);
}

void FillOptionsDialog(ModalDialog& d) {
    // The settings say "show" while the check boxes work the other way round: a setting of 1
    // leaves box 1078 clear. ReadOptionsDialog turns the value round again, and box 1079 follows
    // the same rule.
    d.SetState(1078, GetSettingBool(kSetShowTrees) ? 0 : 1);
    d.SetState(1079, GetSettingBool(kSetDrawKIA) ? 0 : 1);
    FillCombo(d, 1040, {30273, 30274, 30275, 30276, 30277, 30278, 30279, 30280, 30281, 30282},
              GetSetting(kSetBarType));
    FillCombo(d, 1042, {30263, 30264, 30265, 30266, 30267, 30268, 30269, 30270, 30271, 30272},
              GetSetting(kSetOutlineType));
    d.SetState(1080, GetSettingBool(kSetExpanded));
    d.SetState(1081, GetSettingBool(kSetInsetMap));
    d.SetState(1082, GetSettingBool(kSetSoldierMon));
    d.SetState(1085, GetSettingBool(kSetShowTimer));
    FillCombo(d, 1025, {30260, 30261, 30262}, GetSetting(kSetGameSpeed));
    // The same three strings as for the game speed but in reverse: value 0 selects string 30262
    // here and 30260 there.
    FillCombo(d, 1036, {30262, 30261, 30260}, GetSetting(kSetScroll));
    // The adapter's modes in list order; the one of ScreenX x ScreenY is
    // selected (the first when none is).
    gModes.clear();
    std::vector<std::string> modes;
    const int wantW = GetSettingInt(kSetScreenX), wantH = GetSettingInt(kSetScreenY);
    gOptions.modeIndex = -1;
    for (const DisplayMode* m = GetDisplayModeList(); m != nullptr; m = m->next) {
        const int w = static_cast<int>(m->width), h = static_cast<int>(m->height);
        // The list may hold one size at several colour depths; the test for a negative index keeps
        // the first match.
        if (gOptions.modeIndex < 0 && w == wantW && h == wantH) gOptions.modeIndex = static_cast<int>(gModes.size());
        gModes.push_back({w, h});
        modes.push_back(FormatStringRef(30258, {w, h, static_cast<int>(m->bits), 60}));
    }
    d.SetComboItems(1056, modes);
    // The fallback is recorded as the opening selection too. With 1000 x 700 stored but not
    // listed, item 0 is selected, and OK without touching the combo leaves 1000 x 700 stored.
    if (gOptions.modeIndex < 0 && !gModes.empty()) gOptions.modeIndex = 0;
    d.SetSelection(1056, gOptions.modeIndex);
    gOptions.modeChanged = false;
    d.SetState(1120, GetSettingBool(kSetWindowed));
    d.SetSliderRange(kVolumeSlider, kSliderMin, kSliderMax, -2500);
    d.SetSliderPos(kVolumeSlider, GetSetting(kSetSoundVolume));
    d.SetState(1077, GetSettingBool(kSetPlaySounds));
    d.SetState(1075, GetSettingBool(kSetPlayMusic));
    d.SetState(1076, GetSettingBool(kSetPlayVideos));
    SelectRadioInGroup(d, GetSettingBool(kSetVoiceLang) ? 1072 : 1073, 1072, 1073);
    d.SetState(1165, GetSettingBool(kSetHideFog));
}

// Writes the settings back; true when a restart is needed. Each is written
// only when it changed, except BarType and OutlineType.
bool ReadOptionsDialog(ModalDialog& d) {
    const bool battle = GetScreenMode() == kScreenModeBattle;
    bool restart = false;
    Store(kSetShowTrees, d.GetState(1078) ? 0 : 1);
    Store(kSetDrawKIA, d.GetState(1079) ? 0 : 1);
    // A combo without a selection gives a negative number, which is stored as 0.
    SetSetting(kSetBarType, std::max(0, d.GetSelection(1040)));
    SetSetting(kSetOutlineType, std::max(0, d.GetSelection(1042)));
    // Inside a battle the roster on screen has to follow, so the state goes to the roster's own
    // routine instead of a plain store.
    if (battle) SetRosterExpanded(d.GetState(1080) != 0);
    else Store(kSetExpanded, d.GetState(1080));
    Store(kSetInsetMap, d.GetState(1081));
    // Takes no value, so the setting must be stored before this call. The sound, music and voice
    // calls below rely on the same order.
    if (battle) ApplyInsetMapSetting();
    Store(kSetSoldierMon, d.GetState(1082));
    if (battle) {
        if (d.GetState(1082)) LayoutSoldierMonitor();
        else ClearSoldierMonitorArea();
    }
    Store(kSetShowTimer, d.GetState(1085));
    Store(kSetHideFog, d.GetState(1165));
    if (d.GetSelection(1025) >= 0) {
        Store(kSetGameSpeed, d.GetSelection(1025));
        // There may be no frame clock, as outside a battle; the stored speed is then all that
        // changes.
        if (BattleFrameClock* clock = GetBattleFrameClock()) clock->UpdateInterval();
    }
    if (d.GetSelection(1036) >= 0) Store(kSetScroll, d.GetSelection(1036));
    const int mode = d.GetSelection(1056);
    // Only a real change of selection counts. Opened at item 3 and closed at item 5, the size of
    // gModes[5] is stored and a restart asked for; closed at item 3, nothing is written.
    if (mode >= 0 && mode != gOptions.modeIndex && mode < static_cast<int>(gModes.size())) {
        SetSettingInt(kSetScreenX, gModes[static_cast<size_t>(mode)].width);
        SetSettingInt(kSetScreenY, gModes[static_cast<size_t>(mode)].height);
        gOptions.modeChanged = true;
        restart = true;
    }
    if (GetSetting(kSetWindowed) != d.GetState(1120)) {
        SetSetting(kSetWindowed, d.GetState(1120));
        restart = true;
    }
    // Slider messages have normally stored this position already, so this acts only when the final
    // position differs from the last one reported.
    if (GetSetting(kSetSoundVolume) != d.GetSliderPos(kVolumeSlider)) {
        SetSetting(kSetSoundVolume, d.GetSliderPos(kVolumeSlider));
        ApplySoundVolumeSetting();
    }
    if (GetSetting(kSetPlaySounds) != d.GetState(1077)) {
        SetSetting(kSetPlaySounds, d.GetState(1077));
        ApplyPlaySoundsSetting();
    }
    if (GetSetting(kSetPlayMusic) != d.GetState(1075)) {
        SetSetting(kSetPlayMusic, d.GetState(1075));
        ApplyPlayMusicSetting();
    }
    Store(kSetPlayVideos, d.GetState(1076));
    // Reading button 1072 is enough, since 1072 and 1073 are a radio pair.
    if (GetSetting(kSetVoiceLang) != d.GetState(1072)) {
        SetSetting(kSetVoiceLang, d.GetState(1072));
        ApplyVoiceLanguageSetting();
    }
    return restart;
}

// --- credits -------------------------------------------------------------------------

void EndCreditsPage(ModalDialog& d) {
    // Called on OK, Cancel, close and each change of page or list, so it also runs when no credits
    // were started.
    gOptions.scrolling = false;
    d.SetTimer(0);
    FreeCreditsPicture(&gOptions.picture);
    d.SetPicture(kCreditsArea, nullptr, 0);
    d.SetState(1161, 0);
    d.SetState(1162, 0);
    gOptions.list = 0;
}

// Expects gOptions.list to be set and EndCreditsPage to have run. Each early return leaves
// scrolling false and the timer off, so a missing, unreadable or oversized credits file just
// leaves the area empty.
void StartCredits(ModalDialog& d, uint32_t now) {
    const Rect area = d.ControlRect(kCreditsArea);
    gOptions.areaHeight = RectHeight(area);
    gOptions.offset = 0;
    std::string path;
    const DirectoryRef* graphics = GetGameFolderRef(kGameFolderGraphics);
    const char* name = CreditsFileName(gOptions.list);
    if (graphics == nullptr || *name == '\0' || !ResolveFilePath(&path, graphics, name)) return;
    if (!RenderCreditsFile(path, RectWidth(area), &gOptions.picture)) return;
    if (gOptions.picture.width > kCreditsMaxWidth || gOptions.picture.height > kCreditsPictureHeight) {
        FreeCreditsPicture(&gOptions.picture);
        return;
    }
    gOptions.scrolling = true;
    gOptions.lastStep = now;
    // The dialog's rounds come at the scroll's pace while nobody touches it.
    d.SetTimer(kCreditsStepMs);
}

// One row every 30 ms: the picture is shown from row `offset`, until the
// offset passes the rendered height less the area's height + 2. At the end
// the last rows stay shown and the list buttons are cleared.
void ScrollCredits(ModalDialog& d, uint32_t now) {
    // Catches up after a late message by running several steps. With lastStep 1000 and now 1095,
    // three steps of 30 ms run and lastStep becomes 1090, so the remaining 5 ms count towards the
    // next step. Setting it to now would slow the scroll. The unsigned difference also holds when
    // the tick counter wraps.
    while (gOptions.scrolling && now - gOptions.lastStep >= kCreditsStepMs) {
        gOptions.lastStep += kCreditsStepMs;
        // With a picture 500 rows high and an area of 100, rows 0 to 402 are drawn and the step
        // after that ends the scroll. The picture is kept, because its last rows are still on
        // show.
        if (gOptions.offset <= gOptions.picture.height - gOptions.areaHeight + 2) {
            d.SetPicture(kCreditsArea, gOptions.picture.texture, gOptions.offset);
            ++gOptions.offset;
        } else {
            gOptions.scrolling = false;
            d.SetTimer(0);
            d.SetState(1161, 0);
            d.SetState(1162, 0);
        }
    }
}

void ShowOptionsPage(ModalDialog& d, int page) {
    SelectRadioInGroup(d, page == 0 ? 1152 : page == 1 ? 1154 : 1155, 1152, 1155);
    // Goes through the controls of all three pages, so the result does not depend on which page
    // was shown before.
    for (int p = 0; p < 3; ++p) {
        for (int id : kPageControls[p]) d.Show(id, p == page);
    }
}

void OptionsDialogProc(ModalDialog& d, const DialogMessage& m) {
    switch (m.kind) {
        case DialogMessageKind::kInit:
            ForegroundDialog(d);
            PositionDialog(d);
            FillOptionsDialog(d);
            ShowOptionsPage(d, 0);
            d.SetFocus(kDlgOk);
            gOptions.volumeAtOpen = GetSetting(kSetSoundVolume);
            break;
        case DialogMessageKind::kSlider:
            if (m.id == kVolumeSlider) {
                // The message carries the new position in its code. Storing and applying it here
                // lets the player hear the volume while dragging.
                SetSetting(kSetSoundVolume, m.code);
                ApplySoundVolumeSetting();
            }
            break;
        case DialogMessageKind::kIdle:
            ScrollCredits(d, m.now);
            break;
        case DialogMessageKind::kClose:
            EndCreditsPage(d);
            break;
        case DialogMessageKind::kCommand: {
            // Other notifications, such as a combo's, are ignored; combo selections are read only
            // on OK.
            if (m.code != kNotifyClicked) break;
            const int id = m.id;
            if (id == kDlgOk) {
                EndCreditsPage(d);
                // The result 1 means that a restart is needed, not merely that OK was pressed.
                d.End(ReadOptionsDialog(d) ? 1 : 0);
            } else if (id == kDlgCancel) {
                // Only the volume needs undoing, because the other settings are not written before
                // OK.
                if (d.GetSliderPos(kVolumeSlider) != gOptions.volumeAtOpen) {
                    SetSetting(kSetSoundVolume, gOptions.volumeAtOpen);
                    ApplySoundVolumeSetting();
                }
                EndCreditsPage(d);
                d.End(0);
            } else if (id == 1072 || id == 1073) {
                SelectRadioInGroup(d, id, 1072, 1073);
            } else if ((id >= 1075 && id <= 1082) || id == 1085 || id == 1120 || id == 1165) {
                // The check boxes do not switch by themselves. The click changes only the control;
                // the setting waits for OK.
                ToggleDlgItemState(d, id);
            } else if (id == 1152 || id == 1154) {
                ShowOptionsPage(d, id == 1152 ? 0 : 1);
                EndCreditsPage(d);
            } else if (id == 1155) {
                // Clears both list buttons and the area, so the credits page opens with neither
                // list chosen.
                EndCreditsPage(d);
                ShowOptionsPage(d, 2);
            } else if (id == 1161 || id == 1162) {
                // Must come before the two lines below, since it clears both buttons and sets the
                // list to 0.
                EndCreditsPage(d);
                SelectRadioInGroup(d, id, 1161, 1162);
                gOptions.list = id == 1161 ? 1 : 2;
                // A message without a time takes the platform clock, so that lastStep does not
                // start at 0 and make the next idle message run a huge number of steps.
                StartCredits(d, m.now != 0 ? m.now : PlatformTicksMs());
            }
            break;
        }
        default:
            break;
    }
}
}  // namespace

bool ShowOptionsDialog() {
    const int result = RunModalDialog(kTemplate, OptionsDialogProc);
    // Whatever ended the dialog, nothing of the credits stays.
    gOptions.scrolling = false;
    FreeCreditsPicture(&gOptions.picture);
    gOptions.list = 0;
    if (result == 1) GameMessageBox(GetStringRef(30257), GetStringRef(30628), kMbOk);
    return result == 1;
}

void PauseForOptionsDialog(int flag) {
    if (IsModalDialogOpen()) return;
    // Remembered so that only a movie stopped here is started again at the end.
    const bool videoWasRunning = IsMovieRunning();
    if (videoWasRunning) PauseMovie();
    // Asked once before the dialog, so that the closing half takes the same branch as the opening
    // half.
    const bool battle = IsInBattle();
    if (battle) NetSetPauseCode(4, 0);
    else NetSendScreenMode(0);
    gOptions.open = true;
    gOptions.flag = flag;
    ShowOptionsDialog();
    gOptions.open = false;
    gOptions.flag = 0;
    if (IsNetworkJoiner()) NetSendUnitDisplaySettings();
    // Undoes the opening half: 0xFB is the 8-bit complement of the 4 sent before, and outside a
    // battle the real screen mode replaces the 0.
    if (battle) NetSetPauseCode(0xFB, 0);
    else NetSendScreenMode(GetScreenMode());
    if (videoWasRunning) RunMovie();
}

CreditsState GetCreditsState() {
    return CreditsState{gOptions.list, gOptions.scrolling, gOptions.picture.height, gOptions.offset};
}
