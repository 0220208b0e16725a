#pragma once
// The hash of the battle map's changing state, for golden runs and network
// checks (the battle folds it into its per-tick hash).
#include <cstdint>

class GameState;
class StateHasher;

// Feeds, field by field in a fixed order: every tile's flag byte, element ids,
// occupancy masks and side bits; the fire table and its count; the damage
// table and its count; the lights and their count; the control cells; the
// victory locations; the change-log count and entries of the battle's map
// (none without a game state). No pointers, no padding.
void HashBattleMapState(StateHasher& hasher, const GameState* gs);
// The same into a fresh hasher.
uint64_t BattleMapStateHash(const GameState* gs);
