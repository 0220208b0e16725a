#pragma once
// The consistency checks of a whole game state, run by the headless campaign
// run after every turn and by the tests.
#include <string>

class GameState;

// True when: every roster of every battle group and formation node (and
// reserve) passes CheckRosterInvariants; a battle group holds at most 21
// teams, each in its own battle-group slot 0..20; mobile groups refer to a
// force of the list, static groups to none and stand after the mobile ones;
// every team of a formation's roster carries that formation's identifier;
// formation identifiers are unique across all forces and below the next id to
// be handed out; every formation a force lists (root, available, detached)
// belongs to its trees. On a failure *why names the first broken rule.
bool CheckGameStateInvariants(const GameState& gs, std::string* why);
