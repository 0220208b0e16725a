#include "app/CampaignScreens.h"

#include "campaign/strategic/screens/BattleGroupScreen.h"
#include "campaign/strategic/screens/EditorScreen.h"
#include "campaign/strategic/screens/MapScreen.h"
#include "campaign/strategic/screens/SoldierScreen.h"
#include "battle/view/OverlayCompositor.h"
#include "frontend/CommandScreen.h"
#include "ui/ScreenManager.h"

void RegisterCampaignScreens(uint32_t doubleClickMs) {
    RegisterScreenMaker(kBattleGroupMode, [] { return static_cast<QVScreen*>(new BattleGroupScreen()); });
    RegisterScreenMaker(kMapScreenMode, [] { return static_cast<QVScreen*>(new MapScreen()); });
    RegisterScreenMaker(kSoldierScreenMode, [] { return static_cast<QVScreen*>(new SoldierScreen()); });
    RegisterScreenMaker(kEditorMode, [] { return static_cast<QVScreen*>(new EditorScreen()); });
    MapScreenHooks hooks = GetMapScreenHooks();
    hooks.setupSelectedMap = SetupOverviewMap;
    InstallMapScreenHooks(hooks);
    SetBattleGroupDoubleClickTime(doubleClickMs);
    // The battle overlay places the sides as the editor's section of StratMap.txt says.
    OverlayHooks overlay;
    overlay.sidesSwapped = [] { return SetupSideLayoutFlag(); };
    InstallOverlayHooks(overlay);
}
