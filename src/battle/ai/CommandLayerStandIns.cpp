#include "battle/ai/CommandLayerStandIns.h"

#include "battle/units/CommandTeams.h"

namespace {
bool& RefreshFlag() {
    static bool flag = false;
    return flag;
}
}  // namespace

bool CellThreatRefreshFlag() { return RefreshFlag(); }
void SetCellThreatRefreshFlag(bool value) { RefreshFlag() = value; }

void UpdateSpottedTeams() {}

void MarkTeamSpotted(CommandTeam* team) {
    if (team == nullptr || team->controller == 0) return;
    team->flagsA |= kCmdPlaced | kCmdPlacedByPlayer;
}

std::unique_ptr<CommandOrderRecord> PlanSmokeScreen(CommandTeam* /*team*/, const MapPosition& /*intended*/,
                                                    const MapPosition& /*reference*/) {
    return nullptr;
}

bool UpdateCellFireMarks() {
    SetCellThreatRefreshFlag(false);
    return true;
}

void DropVisibleMarkers() {}
void RebuildCellCrowding(CommandTeam* /*team*/) {}
void StartBattleAICommander() {}
