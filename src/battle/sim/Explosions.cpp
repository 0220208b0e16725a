#include "battle/sim/Explosions.h"

bool FireRoundAtTile(int, int, int, int, int, int, int, BattleSoldier*, int*, int32_t, int) { return false; }
