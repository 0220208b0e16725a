/*
 * Carries out numbered menu commands: most flip a stored setting and then apply it to the screen
 * or sound. The result tells the caller whether the number was taken, not whether anything
 * changed, since a known command whose conditions fail still gives 1. The battle pause also
 * reports to the network session.
 */
#include "app/MenuCommands.h"

#include "battle/sim/BattleState.h"
#include "battle/units/BattleRecords.h"
#include "battle/view/BattleScreen.h"
#include "battle/view/BattleView.h"
#include "battle/view/lesson/LessonRunner.h"
#include "core/Settings.h"
#include "frontend/OptionsDialog.h"
#include "net/NetworkSession.h"
#include "ui/Popups.h"
#include "ui/ScreenManager.h"
#include "ui/StatusBanner.h"

namespace {

// Returns the value after the flip, so callers can act on the new state: a setting that was off is
// stored as 1 and gives true.
bool Toggle(int key) {
    bool value = !GetSettingBool(key);
    SetSetting(key, value ? 1 : 0);
    return value;
}
}  // namespace

// --- Menu commands ----------------------------------------------------------------

bool IsOptionsDialogAllowed() {
    // Modes 5 to 23 pass except 9, 13 and 21; so 12 passes, while 4, 13 and 24 do not.
    int mode = GetScreenMode();
    return mode >= 5 && mode <= 23 && mode != 9 && mode != 13 && mode != 21;
}

int DispatchMenuCommand(int commandId) {
    if (IsStatusBannerVisible()) return 0;
    switch (commandId) {
        case 1050:
        case 40012:
            // A popup of another kind blocks the command, because the resume branch closes
            // whichever popup is open.
            if (GetScreenMode() == kScreenModeBattle && CurrentBattleUnits().battle.battlePhase &&
                (!IsPopupOpen() || GetOpenPopupKind() == kPausePopupKind)) {
                if (IsBattleClockRunning()) {
                    ShowBattleClockPopup();
                    NetSetPauseCode(1, 0);
                } else {
                    StartBattleClock();
                    ClosePopup();
                    NetSetPauseCode(0xFE, 0);
                }
            }
            return 1;
        case 1060:
            if (IsInBattle()) ConfirmAbortBattle();
            return 1;
        case 1132:
            // The setting flips inside the call's argument, so outside a battle or under the full
            // overview it keeps its value.
            if (IsInBattle() && !IsFullOverviewOpen()) SetRosterExpanded(Toggle(kSetExpanded));
            return 1;
        case 1133:
            Toggle(kSetShowTrees);
            return 1;
        case 1134:
            Toggle(kSetDrawKIA);
            return 1;
        case 1210:
            return 1;
        case 40013:
            Toggle(kSetInsetMap);
            ApplyInsetMapSetting();
            return 1;
        case 40014:
            if (Toggle(kSetSoldierMon)) LayoutSoldierMonitor();
            else ClearSoldierMonitorArea();
            return 1;
        case 40020:
            Toggle(kSetShowTimer);
            return 1;
        case 40022:
            ToggleHudPanels();
            return 1;
        case 40045:
            if (IsOptionsDialogAllowed()) PauseForOptionsDialog(0);
            return 1;
        case 40046:
            Toggle(kSetPlaySounds);
            ApplyPlaySoundsSetting();
            return 1;
        case 40047:
            Toggle(kSetPlayMusic);
            ApplyPlayMusicSetting();
            return 1;
        case 40048:
            Toggle(kSetPlayVideos);
            return 1;
        case 40049:
        case 40050:
        case 40052:
        case 40053:
            return 1;
        case 40055:
            // Here the result does depend on the outcome: 0 when the replay reports false.
            return lesson::ReplayLessonInstructions() ? 1 : 0;
        default:
            return 0;
    }
}
