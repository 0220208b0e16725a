#pragma once
// The per-side battle statistics records that the campaign state keeps (two
// pairs) and the battle fills.
#include <cstdint>

// One side's record; 44 bytes, stored whole in saved games.
struct BattleStatsRecord {
    uint8_t bytes[44] = {};
};

// Clears both sides' records and recomputes their force totals and victory
// points from the current game state (a new game).
void ResetBattleStats(BattleStatsRecord* side0, BattleStatsRecord* side1);
