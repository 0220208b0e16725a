/*
 * Hands the screen manager a maker for each campaign screen mode and connects what those screens
 * and the battle overlay ask of other layers. The makers run later, so no screen is built here.
 */
#include "app/CampaignScreens.h"

#include "battle/view/OverlayCompositor.h"
#include "state/StratMapSections.h"
#include "strategic/screens/BattleGroupScreen.h"
#include "strategic/screens/DebriefScreen.h"
#include "strategic/screens/EditorScreen.h"
#include "strategic/screens/MapScreen.h"
#include "strategic/screens/SoldierScreen.h"
#include "frontend/CommandScreen.h"
#include "ui/ScreenManager.h"

void RegisterCampaignScreens(uint32_t doubleClickMs) {
    RegisterScreenMaker(kBattleGroupMode, [] { return static_cast<QVScreen*>(new BattleGroupScreen()); });
    RegisterScreenMaker(kMapScreenMode, [] { return static_cast<QVScreen*>(new MapScreen()); });
    RegisterScreenMaker(kSoldierScreenMode, [] { return static_cast<QVScreen*>(new SoldierScreen()); });
    RegisterScreenMaker(kEditorMode, [] { return static_cast<QVScreen*>(new EditorScreen()); });
    // One debriefing object serves both its modes.
    RegisterScreenMaker(kDebriefAfterBattleMode, [] { return static_cast<QVScreen*>(new DebriefScreen()); });
    // The battle's force bars follow the side-placement flag the debriefing and the set-up use.
    OverlayHooks overlay;
    // The function itself is stored, not its present answer, so a later change of the flag shows
    // without installing again.
    overlay.sidesSwapped = StratMapSideLayoutFlag;
    InstallOverlayHooks(overlay);
    // Read, changed in one member and put back, so that the strategic screen's member of the same
    // record survives.
    MapScreenHooks hooks = GetMapScreenHooks();
    hooks.setupSelectedMap = SetupOverviewMap;
    InstallMapScreenHooks(hooks);
    SetBattleGroupDoubleClickTime(doubleClickMs);
}
