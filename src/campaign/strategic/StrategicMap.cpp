/*
 * Keeps the one strategic map object and answers the game state's calls with minimal behaviour.
 * Creation installs the object as the strategic layer, and freeing takes it out again.
 */
#include "campaign/strategic/StrategicMap.h"

#include "campaign/state/CampaignRules.h"
#include "campaign/state/GameState.h"

namespace {
StrategicMap* gStrategicMap = nullptr;
}

StrategicMap::StrategicMap() = default;
void StrategicMap::Clear() {}

bool StrategicMap::NewCampaign(GameState*) { return true; }

bool StrategicMap::Write(FILE* file) { return file != nullptr; }

bool StrategicMap::Read(FILE* file, int32_t stamp, GameState*) { return file != nullptr && stamp >= SAVE_VERSION_STAMP; }

void StrategicMap::AdvanceIfBattlesDone(GameState*) {}

void StrategicMap::UpdateForcesForTurn(GameState* gs) {
    if (!gs) return;
    BattleGroupList& list = gs->campaign.battleGroups;
    for (int i = 0; i < list.Count(); ++i) {
        BGROUP_data_class* g = list.At(i);
        if (!g->IsStatic() && !g->offMap) g->UpdateForce(gs, 0, gs->CurrentTurn(), 3);
    }
}

int32_t StrategicMap::WeatherForDay(int32_t day) const {
    // The fixed maximum caps the index even when the loaded rules name more days than that.
    if (day < 0 || day >= gCampaignRules.days || day >= kCampaignMaxDays) return 0;
    return gCampaignRules.dayWeather[day];
}

bool StrategicMap::WithdrawBG(int index, int, GameState* gs) {
    BGROUP_data_class* g = gs ? gs->campaign.battleGroups.At(index) : nullptr;
    return g && g->Withdraw(gs, false, 1, 0, -1);
}

StrategicMap* GetStrategicMap() { return gStrategicMap; }

void CreateStrategicMap() {
    if (gStrategicMap == nullptr) gStrategicMap = new StrategicMap();
    // Runs on a repeated call too, which installs the existing object again.
    InstallStrategicLayer(gStrategicMap);
}

void FreeStrategicMap() {
    if (gStrategicMap == nullptr) return;
    // Uninstalled before the delete, so that the layer pointer is not left on a freed object.
    InstallStrategicLayer(nullptr);
    gStrategicMap->Clear();
    delete gStrategicMap;
    gStrategicMap = nullptr;
}
