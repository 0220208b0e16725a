#include "state/CampaignHooks.h"

#include "state/BattleStats.h"
#include "state/GameState.h"

namespace {
// No set-up record: the game state's own parameters count.
bool NoGameSetup(GameSetupValues*) { return false; }
// No network game.
bool NotNetworkJoiner() { return false; }
// Map control is the battle map's (SetMapOwner, installed at start-up):
// without it no grid or zone holder changes.
void NoMapOwner(GameState*, int, int) {}
// Without the battle's statistics (battle/sim) the records are only cleared.
void ClearBattleStats(GameState*, BattleStatsRecord* side0, BattleStatsRecord* side1) {
    if (side0) *side0 = BattleStatsRecord{};
    if (side1) *side1 = BattleStatsRecord{};
}
void KeepNoSideSoldier(int, int, const RosterSoldierData&, uint8_t) {}

CampaignHooks LeastHooks() {
    CampaignHooks h;
    h.readGameSetup = NoGameSetup;
    h.isNetworkJoiner = NotNetworkJoiner;
    h.setMapOwner = NoMapOwner;
    h.resetBattleStats = ClearBattleStats;
    h.storeSideSoldierRecord = KeepNoSideSoldier;
    return h;
}

CampaignHooks gHooks = LeastHooks();
StrategicLayer* gStrategicLayer = nullptr;
}  // namespace

void InstallStrategicLayer(StrategicLayer* layer) { gStrategicLayer = layer; }
StrategicLayer* InstalledStrategicLayer() { return gStrategicLayer; }

void InstallCampaignHooks(const CampaignHooks& hooks) {
    if (hooks.readGameSetup) gHooks.readGameSetup = hooks.readGameSetup;
    if (hooks.isNetworkJoiner) gHooks.isNetworkJoiner = hooks.isNetworkJoiner;
    if (hooks.setMapOwner) gHooks.setMapOwner = hooks.setMapOwner;
    if (hooks.resetBattleStats) gHooks.resetBattleStats = hooks.resetBattleStats;
    if (hooks.storeSideSoldierRecord) gHooks.storeSideSoldierRecord = hooks.storeSideSoldierRecord;
}

const CampaignHooks& CampaignStateHooks() { return gHooks; }
void ResetCampaignHooks() { gHooks = LeastHooks(); }
const CampaignHooks& LeastCampaignHooks() {
    static const CampaignHooks least = LeastHooks();
    return least;
}
