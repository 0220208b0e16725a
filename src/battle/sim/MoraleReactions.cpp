#include "battle/sim/MoraleReactions.h"

void UpdateCellPresence(BattleTeam&) {}
