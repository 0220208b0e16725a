#pragma once
// The game set-up record and the game state's parameter block, one into the other.
#include "campaign/state/GameState.h"
#include "frontend/GameSetup.h"

// The set-up record's values as a parameter block (the calendar counters 0).
void ExportGameParams(const GameSetup& setup, GameParams* out);
// Back into the set-up record (its network flag is kept).
void ImportGameParams(const GameParams& in, GameSetup* setup);
