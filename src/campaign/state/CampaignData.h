#pragma once
// The game data start-up: the supply shares, the data tables (with the
// campaign files they include) and StratMap.txt.
#include <cstdint>

// The share of ammunition (of 128) a battle soldier draws for battle-group
// supply levels 0..3.
extern int32_t SupplyAmmoLevels[4];

// Runs once (a second call returns 1 at once): 1, or -1 when a step failed.
int LoadGameData();

// Empties the tables the load filled (shutdown); LoadGameData may run again after it.
void FreeBattleTables();
