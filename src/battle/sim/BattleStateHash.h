#pragma once
// The battle's state hash: the one walk over everything a battle changes,
// for golden runs, the determinism checks and the network's check of the
// peer. The battle units, the map's changing state (with the change log of
// the game state's battle map, as the session passes it), then the
// simulation's own state (its set-up values, the timed queues, the contact
// grid), each field at its own width in a fixed order.
#include <cstdint>

class GameState;
class StateHasher;

void HashBattleState(StateHasher& hasher, const GameState* gs);
uint64_t HashBattleState(const GameState* gs);
