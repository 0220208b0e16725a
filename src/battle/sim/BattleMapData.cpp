/*
 * Empties the caller's list, when one is given, and reports failure.
 */
#include "battle/sim/BattleMapData.h"

bool LoadBattleMapAndTimers(MapLocationList* out, int, int, int) {
    if (out != nullptr) out->names.clear();
    return false;
}
