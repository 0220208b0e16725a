#include "battle/sim/Shots.h"

void ResolveFireAction(BattleSoldier&, int, int) {}
