/*
 * Judges a side's defeat from the battle status first, then from its points.
 */
#include "battle/sim/BattleOutcome.h"

#include "state/GameState.h"

bool SideHasLost(const GameState* gs, int side, bool ignorePoints) {
    if (gs == nullptr || side < 0 || side > 1) return false;
    const int status = gs->battleStatus;
    // Side 0 has lost with status 2 or 4, side 1 with 3 or 5.
    const int lost = 2 + side, fled = 4 + side, otherLost = 3 - side, otherFled = 5 - side;
    if (status == lost || status == fled) return true;
    // With 0 points side 0 has still not lost at status 3 or 5.
    return !ignorePoints && gs->campaign.statsA[side].currentPoints == 0 && status != otherLost && status != otherFled;
}
