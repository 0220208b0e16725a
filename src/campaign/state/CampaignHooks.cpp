#include "campaign/state/CampaignHooks.h"

#include <cstring>

#include "campaign/state/BattleStats.h"
#include "campaign/state/GameState.h"

namespace {
// No set-up record: the game state's own parameters count.
bool NoGameSetup(GameSetupValues*) { return false; }
// No network game.
bool NotNetworkJoiner() { return false; }
// pending: battle/map map control (SetMapOwner): the whole operation, small enough to stand here
void SetMapOwnerOnGameState(GameState* gs, int map, int side) {
    if (!gs || map < 0 || map >= kMapSlots) return;
    std::memset(gs->campaign.controlGrid[map], side, kControlGridBytes);
    auto& block = gs->campaign.zoneOwner[map];
    if (!block) return;
    for (int z = 0; z < kZoneOwnerBytes; ++z)
        if (MapZoneValueTable[map][z] > 0) (*block)[z] = static_cast<uint8_t>(side);
}
// pending: battle/sim (battle statistics): the records are cleared; no totals yet
void ClearBattleStats(BattleStatsRecord* side0, BattleStatsRecord* side1) {
    if (side0) *side0 = BattleStatsRecord{};
    if (side1) *side1 = BattleStatsRecord{};
}
// pending: battle/units (the per-side soldier table of a battle): nothing is kept yet
void KeepNoSideSoldier(int, int, const RosterSoldierData&, uint8_t) {}

CampaignHooks LeastHooks() {
    CampaignHooks h;
    h.readGameSetup = NoGameSetup;
    h.isNetworkJoiner = NotNetworkJoiner;
    h.setMapOwner = SetMapOwnerOnGameState;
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
