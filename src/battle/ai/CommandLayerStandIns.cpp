#include "battle/ai/CommandLayerStandIns.h"

#include "battle/units/CommandTeams.h"

void RebuildCellCrowding(CommandTeam* /*team*/) {}
void StartBattleAICommander() {}
