#pragma once
// The command layer's answers for the parts of the battle AI that are not
// built yet. None is left: the crowding counts are TeamPlans.h, the fire
// marks CellFireMarks.h, the spotting, markers and smoke screens Spotting.h,
// the commander's start BattleAI::Init (BattleAIStart.cpp) and the start
// deployment StartDeployment.h.
#include <memory>

#include "battle/ai/orders/CommandOrders.h"
#include "battle/ai/team/ContactReactions.h"
#include "battle/map/MapPosition.h"

class CommandTeam;
