#pragma once
// The state hash of the battle units: every field of the soldiers, teams,
// vehicles, weapon instances, the loose-weapon store and the command teams,
// walked in index order with the 64-bit field hasher. Links to command teams
// go in as their serial ids; no pointer or padding byte is ever fed.
#include <cstdint>

class StateHasher;

void HashBattleUnits(StateHasher& hasher);
uint64_t HashBattleUnits();
