#pragma once
// The battle's state hash: the one walk over everything a battle changes,
// for golden runs, the determinism checks and the network's check of the
// peer. In this order: the clock, the status and the end requests, the
// tick's and the session's values (the over and abandoned flags too), the
// game state's battle values (both battle statistics records, the start
// baselines, the lesson repeat time, the score code, the start bytes, the
// defending side) and the set-up's record (wrecks, breakdowns, entry
// zones); the game generator's seed; the support and the bridge panel; the
// status pass's values, the timed queues, the contact rows and the delayed
// explosions; then the map's
// changing state (HashBattleMapState, with the change log of the game
// state's battle map), the battle units (HashBattleUnits) and the orders
// (installed by the command layer). Each field at
// its own width, by index, never raw struct bytes or pointers.
//
// The walk is a fixed list of groups; the grouped form hashes each group on
// its own, so a divergence between two runs points at its group.
#include <cstdint>
#include <string>
#include <vector>

class GameState;
class StateHasher;

void HashBattleState(StateHasher& hasher, const GameState* gs);
uint64_t HashBattleState(const GameState* gs);
// The name the session and the runner use.
inline uint64_t BattleStateHash(const GameState* gs) { return HashBattleState(gs); }

struct BattleHashGroup {
    const char* name;
    uint64_t hash;
};
// One hash per group of the walk, in the walk's order.
std::vector<BattleHashGroup> BattleStateHashGroups(const GameState* gs);

// The orders' group (the command layer's teams' orders, node lists and tick
// values), walked last. The command layer installs its walk at start-up;
// without one the group adds nothing.
using OrdersHashWalk = void (*)(StateHasher& hasher);
void InstallOrdersHashWalk(OrdersHashWalk walk);
