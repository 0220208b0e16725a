/*
 * Both functions are inert: no action starts, the soldier stays unchanged.
 */
#include "battle/ai/CrewAI.h"

bool ChooseCrewAction(BattleSoldier& /*soldier*/) { return false; }

void UpdateCrewExposure(BattleSoldier& /*soldier*/) {}
