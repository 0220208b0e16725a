#include "battle/ai/CommandLayerStandIns.h"

namespace {
bool& RefreshFlag() {
    static bool flag = false;
    return flag;
}
}  // namespace

bool CellThreatRefreshFlag() { return RefreshFlag(); }
void SetCellThreatRefreshFlag(bool value) { RefreshFlag() = value; }

void ChooseMovePace(CommandTeam* /*team*/, int /*arrivalKind*/, int* /*modeA*/, int* /*modeB*/) {}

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
