#include "battle/view/BattleView.h"

#include "battle/view/PointerMode.h"

namespace {
int gPointerMode = 0;
bool gShade = false;
}  // namespace

void OnBattleKey(InputEvent*) {}
void OnBattleMouseDown(InputEvent*) {}
void OnBattleMouseUp(InputEvent*) {}
void OnBattleWheel(InputEvent*) {}
void ScrollViewByKey(uint32_t) {}
bool IsChatInputOpen() { return false; }
void ChatLineKey(const InputEvent*) {}
void EndWaypointEntry(uint32_t) {}

void ClearPointerMode() { gPointerMode = 0; }
int GetPointerMode() { return gPointerMode; }
void SetPointerMode(int mode) { gPointerMode = (mode >= 0 && mode <= 21) ? mode : 0; }
void ReleasePointerCapture() {
    gPointerMode = 0;
    ForgetGadgetHold();
}
bool IsPointerModeStepInProgress() { return false; }
bool IsTeamMoveUpdateInProgress() { return false; }

void ResetFrameProfile() {}

void SetScreenShade(bool on) { gShade = on; }
bool IsScreenShaded() { return gShade; }

void ToggleHudPanels() {}
void SetRosterExpanded(bool) {}
bool IsFullOverviewOpen() { return false; }
void ApplyInsetMapSetting() {}
void LayoutSoldierMonitor() {}
void ClearSoldierMonitorArea() {}
void ApplyPlaySoundsSetting() {}
void ApplyPlayMusicSetting() {}
bool LessonContinue() { return false; }

void ResolvePendingPress(uint32_t) {}
void ScrollViewByHeldKey() {}
void UpdateAndDrawScene(int, int) {}
void BattleUiFrameStep() {}
void ForgetFallenPointedSoldier() {}
void ExpireTextLogLines() {}
bool IsUnitGraphicsReloadPending() { return false; }
void ReloadUnitGraphics() {}

void FreeRoofs() {}
void FreeAircraft() {}
void ShutdownBattleView() {}
void FreeMessageLog() {}
void FreeBattleOverlayObjects() {}
