#pragma once
// The campaign tables read with the type tables at start-up (unitstructure.txt,
// fpools.txt, bgroups.txt and staticbgs.txt of Data/Base) and the supply
// shares. The load-all sequence that runs them is app/LoadGameData.
#include <cstdint>

// The share of ammunition (of 128) a battle soldier draws for battle-group
// supply levels 0..3 (set by the load-all sequence).
extern int32_t SupplyAmmoLevels[4];

// The readers of the files (1 when read, -1 after the fatal data error ran).
int LoadUnitStructureFile();
int LoadForcePoolFile();
// bgroups.txt, then staticbgs.txt.
int LoadBattleGroupFiles();
