/*
 * Joins the battle to the layers around it: the interface kit, the drawing layer and the sound
 * thread. At start-up two install functions fill tables of callbacks and hand them over, so those
 * layers reach the battle through the tables. The callbacks read the view state, the screen port
 * and the redraw counters when they run, not when they are installed. Sound settings go the other
 * way, as messages posted to the sound thread, and the teardown frees the pools and resets the
 * view.
 */
#include "battle/view/BattleView.h"

#include "battle/view/OverlayCompositor.h"
#include "battle/view/ScenePools.h"
#include "battle/view/VehicleImages.h"
#include "battle/view/ViewState.h"
#include "battle/view/controls/InputEntry.h"
#include "core/Settings.h"
#include "gfx/BattleViewServices.h"
#include "gfx/GraphicsPort.h"
#include "rules/BattleFrameClock.h"
#include "sound/SoundThread.h"
#include "ui/UiHooks.h"
#include "battle/sim/BattleState.h"

namespace {
BattleViewRedrawState gRedraw;
}  // namespace

void InstallBattleUiHooks() {
    // The two clock callbacks copy field by field between the simulation's clock state and the
    // kit's SavedBattleClock, so a field added to either has to be carried in both directions.
    UiBattleHooks h;
    h.isGameSuspended = IsGameSuspended;
    h.saveClock = [] {
        const BattleClockState clock = SaveBattleClockState();
        return SavedBattleClock{clock.running, clock.singleStep};
    };
    h.stopClock = StopBattleClock;
    h.restoreClock = [](const SavedBattleClock& saved) {
        RestoreBattleClockState(BattleClockState{saved.running, saved.singleStep});
    };
    h.battleKey = OnBattleKey;
    h.battleMouseDown = OnBattleMouseDown;
    h.battleMouseUp = OnBattleMouseUp;
    h.battleWheel = OnBattleWheel;
    h.viewRect = BattleViewRect;
    h.isOverviewPanelShown = IsOverviewPanelShown;
    h.overviewPanelRect = OverviewPanelRect;
    h.redrawViewWhole = [] {
        gRedraw.partial = 0;
        gRedraw.dirtyCount = 0;
    };
    InstallUiBattleHooks(h);
}


void ResetFrameProfile() { ResetYieldProfile(); }

void InstallBattleViewServices() {
    BattleViewServices services;
    services.getOrigin = [](int32_t* x, int32_t* y) {
        const Rect& v = GetViewState().viewMap;
        // Either pointer may be null when the caller wants one coordinate.
        if (x != nullptr) *x = v.left;
        if (y != nullptr) *y = v.top;
    };
    AddVehiclePartImageServices(&services);
    SetBattleViewServices(services);
}

Rect BattleViewRect() {
    GraphicsPort* screen = GetScreenPort();
    // Without a screen port a 1024 x 768 rectangle at the origin stands in.
    return screen != nullptr ? screen->portRect : Rect{0, 0, 1024, 768};
}
BattleViewRedrawState& GetBattleViewRedrawState() { return gRedraw; }
// The overview panel's and the inset map's entries are in OverviewPanel.cpp
// and InsetMap.cpp.

namespace {
// Through the main thread's post, which keeps what the thread reads with the
// message (the screen mode for music on, the nations and voice language for a
// reload).
void TellSoundThread(uint32_t message, intptr_t value) { PostSoundThreadMessage(message, value); }
}  // namespace

void ApplyPlaySoundsSetting() { TellSoundThread(kSoundMsgSoundsOnOff, GetSetting(kSetPlaySounds)); }
void ApplyPlayMusicSetting() { TellSoundThread(kSoundMsgMusicOnOff, GetSetting(kSetPlayMusic)); }
void ApplySoundVolumeSetting() { TellSoundThread(kSoundMsgVolume, GetSetting(kSetSoundVolume)); }
void ApplyVoiceLanguageSetting() {
    if (IsInBattle()) TellSoundThread(kSoundMsgReloadVoices, 0);
}

bool IsUnitGraphicsReloadPending() { return false; }
void ReloadUnitGraphics() {}

void ShutdownBattleView() {
    ReleaseScenePools();
    FreeScenePools();
    FreeOverlayPool();
    ViewState& view = GetViewState();
    // The size is kept and only the position is dropped: a view from (320, 480) to (1344, 1248)
    // becomes (0, 0) to (1024, 768).
    view.viewMap = Rect{0, 0, RectWidth(view.viewMap), RectHeight(view.viewMap)};
}
void FreeBattleOverlayObjects() {}
