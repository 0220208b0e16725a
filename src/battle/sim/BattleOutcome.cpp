#include "battle/sim/BattleOutcome.h"

int ScoreVictoryLocations(GameState*, int, bool, int* points0, int* points1) {
    if (points0 != nullptr) *points0 = 0;
    if (points1 != nullptr) *points1 = 0;
    return 0;
}

bool SideHasLost(const GameState*, int, bool) { return false; }
