#pragma once
// The command layer's answers for the parts of the battle AI that are not
// built yet: the commander's start (the crowding counts are TeamPlans.h).
// (The fire marks are CellFireMarks.h, the spotting, markers and smoke
// screens Spotting.h.) Each gives its
// "nothing to do" value and is replaced here, in one place, when its part is
// built.
#include <memory>

#include "battle/ai/CommandOrders.h"
#include "battle/ai/ContactReactions.h"
#include "battle/map/MapPosition.h"

class CommandTeam;

// The commander's battle-start set-up; nothing for now.
void StartBattleAICommander();
