#pragma once
// The battle view and battle controls as the shell, the window and the front
// end call them. The battle screen's frame, panels, presses and scrolling are
// in BattleScreen.h (included here); the keys and the wheel in
// controls/InputEntry.h.
#include <cstdint>

#include "battle/view/BattleScreen.h"
#include "core/Rect.h"
#include "ui/PointerMode.h"

struct InputEvent;

// Hands the interface kit what it reads of the battle (ui/UiHooks.h): the
// suspension flag and the clock of the simulation, the view's rectangles and
// redraw state, and the battle screen's input handlers (start-up).
void InstallBattleUiHooks();

// Input handlers of the battle (screen mode 10): the keys and the wheel are
// in controls/InputEntry.h; the presses, the scroll keys, the panel commands
// and the frame's own steps are in BattleScreen.h.
// The battle's chat input line.
bool IsChatInputOpen();
void ChatLineKey(const InputEvent* event);
// Shift released while the window has the focus: completes a waypoint order
// (the target modes, controls/TargetModes.h).
void EndWaypointEntry(uint32_t key);

// The re-entry guard of the battle frame while a team is re-placed
// (controls/OrderEntry.h; the pointer modes' own is the interface kit's,
// ui/PointerMode.h).
bool IsTeamMoveUpdateInProgress();

// Zeroes the battle frame's timing counters (start-up).
void ResetFrameProfile();
// Hands the drawing layer the view's services (gfx/BattleViewServices.h):
// the view's origin for the rotated sprites (start-up).
void InstallBattleViewServices();

// Where the battle view lies on the screen.
Rect BattleViewRect();
// The partial-redraw state: cleared so that the next battle frame is drawn whole.
struct BattleViewRedrawState {
    int partial = 0;
    int dirtyCount = 0;
};
BattleViewRedrawState& GetBattleViewRedrawState();
// The battle's overview panel: whether it is shown and where.
bool IsOverviewPanelShown();
Rect OverviewPanelRect();

// Commands of the battle.
bool IsFullOverviewOpen();
void ApplyInsetMapSetting();
void LayoutSoldierMonitor();
void ClearSoldierMonitorArea();
// The sound settings that take effect at once, told to the sound thread when
// it exists: PlaySounds (0x40A), PlayMusic (0x40B), SoundVolume (0x416), and
// the voice language (0x414, only while a battle is loaded).
void ApplyPlaySoundsSetting();
void ApplyPlayMusicSetting();
void ApplySoundVolumeSetting();
void ApplyVoiceLanguageSetting();

// Steps of the battle frame.
void ExpireTextLogLines();
bool IsUnitGraphicsReloadPending();
void ReloadUnitGraphics();

// Shutdown releases; each tolerates what was never made.
void FreeRoofs();
void FreeAircraft();
// At battle teardown and program shutdown: the scene and overlay pools reset
// and freed, the view back at the map origin. Tolerates nothing made.
void ShutdownBattleView();
void FreeMessageLog();
// The battle's overlay objects, each cleared and freed when it exists, in
// order: wreck list, selection groups, inset map panel, overview panel, the
// two order facing markers, the two panel bitmaps, the effect manager.
void FreeBattleOverlayObjects();
