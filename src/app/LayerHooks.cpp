#include "app/LayerHooks.h"

#include <cstdio>

#include "app/ShellState.h"
#include "app/NetworkHooks.h"
#include "app/Window.h"

#include "battle/ai/orders/CellVisibility.h"
#include "battle/ai/orders/OrderBinding.h"
#include "battle/ai/tick/AIHooks.h"
#include "battle/ai/tick/CommandLayerHooks.h"
#include "battle/ai/routing/PathPlanner.h"

#include "battle/map/BattleMap.h"
#include "battle/map/MapControl.h"
#include "battle/map/MapServiceHooks.h"
#include "battle/sim/BattleSetup.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/Notifications.h"
#include "battle/sim/SimUnitServices.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/UnitMapHooks.h"
#include "battle/view/BattleView.h"
#include "battle/view/BattleViewSteps.h"
#include "battle/view/Selection.h"
#include "battle/view/Visibility.h"
#include "battle/view/controls/TargetModes.h"
#include "battle/view/controls/OrderEntry.h"
#include "battle/view/controls/PointerModes.h"
#include "battle/view/lesson/LessonRunner.h"
#include "state/CampaignHooks.h"
#include "frontend/FrontEndHooks.h"
#include "frontend/GameSetup.h"
#include "frontend/LessonStart.h"
#include "net/NetworkGame.h"
#include "net/NetworkSession.h"
#include "platform/clock.h"

namespace {
bool ReadGameSetupValues(GameSetupValues* out) {
    const GameSetup* setup = GetGameSetup();
    if (setup == nullptr) return false;
    out->strength[0] = setup->options.strength[0];
    out->strength[1] = setup->options.strength[1];
    out->networkGame = setup->networkGame != 0;
    out->localSide = setup->side;
    out->computerSide[0] = setup->computerSide[0];
    out->computerSide[1] = setup->computerSide[1];
    out->opponentAcceptsEnd = setup->opponentAcceptsEnd;
    out->localMoraleAtLoad = setup->localMoraleAtLoad;
    out->battleOptions[0] = setup->battleOptions[0];
    out->battleOptions[1] = setup->battleOptions[1];
    for (int side = 0; side < 2; ++side) {
        out->seeEnemy[side] = setup->options.seeEnemy[side];
        out->fullInfo[side] = setup->options.fullInfo[side];
    }
    // The game file by its full path in the saved-games folder (the bare name
    // was written beside the program, while the debriefing's Continue reloads
    // the full path). A single battle's path is its scenario file, which no
    // conclusion may write: none.
    std::snprintf(out->saveFileName, sizeof out->saveFileName, "%s", setup->gameKind == 1 ? "" : setup->fullPath);
    return true;
}
}  // namespace

void InstallLayerHooks() {
    CampaignHooks campaign;
    campaign.readGameSetup = ReadGameSetupValues;
    campaign.isNetworkJoiner = IsNetworkJoiner;
    campaign.setMapOwner = SetMapOwner;
    campaign.storeSideSoldierRecord = StoreSideSoldierRecord;
    campaign.resetBattleStats = ResetBattleStats;
    InstallCampaignHooks(campaign);

    // The map services reach the network session; the strategic layer, the
    // battle AI, simulation and units install theirs when they land.
    MapServiceHooks map;
    map.net.isNetworkHost = IsNetworkHost;
    map.net.isNetworkJoiner = IsNetworkJoiner;
    // A damage the host's map took goes to the joiner (its map runs no damage
    // rules of its own).
    map.net.sendMapDamage = [](int slot) {
        if (NetworkGame* game = CurrentNetworkGame(); game != nullptr && game->IsHost())
            game->Replication().SendMapDamage(slot);
    };
    // A campaign battle's set-up record: the host sends it, the joiner waits for it.
    map.net.sendBattleSetup = [](const CampaignBattleSetupBytes& bytes) {
        if (NetworkGame* game = CurrentNetworkGame()) game->SendCampaignBattleSetup(bytes.data(), bytes.size());
    };
    map.net.takeReceivedBattleSetup = [](CampaignBattleSetupBytes* out) {
        NetworkGame* game = CurrentNetworkGame();
        return game != nullptr && out != nullptr && game->TakeReceivedBattleSetup(out->data(), out->size());
    };
    map.net.waitStep = [] {
        NetworkGame* game = CurrentNetworkGame();
        return game != nullptr && game->BattleSetupWaitStep();
    };
    InstallMapServiceHooks(map);
    // The battle units answer the map's vehicle, fortification and tile hooks.
    InstallUnitMapHooks(CurrentBattleMap());
    // A new fire's effect, a tile's terrain change and the map's frame yields
    // go through the simulation's notices (the fire's light and the view's
    // flames and smoke).
    ConnectMapNotices(CurrentBattleMap());

    BattleSimHooks sim;
    sim.sendPauseCode = NetSetPauseCode;
    InstallBattleSimHooks(sim);
    // The unit rules read the simulation's contact grid and cell threat.
    UnitHookSet units;
    units.sim = &TheSimUnitServices();
    InstallUnitHooks(units);

    // The command layer: the simulation's order hooks, the units' order
    // services and the orders' group of the state hash. The path searches
    // are cut into slices on the platform's monotonic clock (the headless
    // runner and the tests keep the clock that never moves).
    InstallCommandLayer();
    SetRoutingClock([] { return static_cast<int64_t>(PlatformUptimeMs()); });
    // A team sent to a tile outside its orders (fleeing, led away, straggling)
    // walks a planned route.
    InstallTeamRoutePlanner(PlanTeamRoute);
    // The battle AI on top of the command layer: the soldiers' choice of
    // their next actions, the cancelling on a new order, rest and flight.
    InstallBattleAI();
    // The cell-pair decision of the sight cache's build (a missing or stale
    // cache is built again at battle set-up), for the game and the headless
    // tools alike.
    InstallCellVisibilityDecider();

    InstallBattleUiHooks();
    // The drawing layer's rotated sprites read the battle view's origin.
    InstallBattleViewServices();
    // The view's rules of what the player may see and its picking answer the
    // view's hooks: the team under the pointer, the roof-cover pass and the
    // visibility of the vehicle marks.
    InstallVisibilityAndPickingHooks();
    // The band selection (pointer mode 16).
    InstallBandSelectMode();
    // The battle view's loading and teardown steps over the battle session,
    // the units' events it shows (released map damage, fires, soldiers'
    // actions and casualties, vehicle hits and damage messages) and the
    // unit rules' picture refreshes.
    InstallBattleViewSteps();
    // The order entry: the order layer's services of the view (the team and
    // the order under the pointer, sounds).
    InstallOrderEntry();
    // The boot-camp lesson runner: the controls', order layer's and battle
    // session's lesson hooks.
    InstallLessonRunner(nullptr);
    InstallLessonStart();
    // The battle's pointer modes (terrain readout, panel and deployment drags,
    // the order menu) and what a held press on the battle screen becomes.
    InstallBattlePointerModes();
    // The target modes (order targets, facings, support targets) and the
    // HUD's support buttons' starter.
    InstallTargetModes();
    InstallFrontEndUiHooks();
    FrontEndAppHooks frontEnd;
    frontEnd.confirmQuit = ConfirmQuit;
    frontEnd.isQuitting = IsQuitFlagRaised;
    InstallFrontEndAppHooks(frontEnd);
    InstallNetworkUiHooks();
    // The network game's calls up: the set-up record, the window, the screens.
    InstallNetworkGameHooks();
    // The lobby: its client's calls up, the session's lobby and the lobby
    // screen's calls into the session.
    InstallLobbyHooks();
}
