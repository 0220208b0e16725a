#include "battle/ai/CommandLayerStandIns.h"

#include "battle/units/CommandTeams.h"

void StartBattleAICommander() {}
