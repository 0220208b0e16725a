#pragma once
// A team's own reactions to the enemy, before it carries out the order it was
// issued: an exhausted team halts, a team fired upon fires back, falls back
// to a safer tile or halts and faces the danger, a moving team under threat
// stops. A reaction replaces the team's AI order, ends its current command
// order with a reason (so the command layer learns of it) and is reported by
// team radio.
//
// Team values read and written by their record names: the issued order is
// currentOrder; the threat mask threatenedDirections and the second mask
// spottedDirections; the alerted flag alert (raised to at least 1, since the
// status pass keeps its alert state 0..4 in the same byte); the under-fire
// state contactState (0 none, 1 just fired upon, 2 noted); the vehicle's
// under-fire flag threatened and its noted copy alertKept; the reaction state
// the four-bit level of TeamSuppressionLevel; the command value
// commandInForce. The contact row's nearest engaged enemy is its
// nearest-spotted field, and an entry's sighted, clear-sight and engaged
// bytes its lineOfSight, inSight and spotted bytes.
//
// Random draws: HoldsNerve draws one COM_RollDice unless the side's morale
// is fixed; ReactToEnemies calls it only in the branches that ask, in the
// written order of its conditions.
#include <cstdint>

#include "battle/units/BattleRecords.h"

class GameState;

// The scenario's per-side flags the reactions read: the side's morale fixed
// (its teams always hold their nerve) and its teams keeping up fire at
// targets they lost sight of (see-all). No scenario record carries them yet,
// so they stay false in play; tests set them here.
struct ScenarioSideFlags {
    bool moraleFixed[2] = {false, false};
    bool seeAll[2] = {false, false};
};
ScenarioSideFlags& BattleScenarioSideFlags();


// The AI order becomes kind at (tile, element): serial + 1, target none, AI
// flag 0; unless the kind is 14 or 7 the destination becomes the tile and
// element; for kinds other than 10, 13 and 15 the route is emptied unless
// keepRoute.
void SetTeamAIOrder(BattleTeam& team, int kind, int tile, int element, bool keepRoute);

// 0..5 for distances up to 20, 40, 80, 160, 320 and beyond.
int DistanceBand(int distance);

// Whether some waypoint from the current index on lies in a direction that
// is in the team's second mask and is not its side's home direction.
bool RouteCrossesThreat(const BattleTeam& team);

// True for a side whose morale the scenario fixes (no draw). Otherwise one
// COM_RollDice R and D = (command value x 60 / 2 + team morale + average
// experience - 2 x cell threat) / 3: false when D < R, else true only when
// the cell threat is above 20.
bool HoldsNerve(const GameState* gs, const BattleTeam& team);

// The team's reaction to the enemy before its order is carried out; whether
// it reacted (its AI order was replaced or changed).
bool ReactToEnemies(const GameState* gs, BattleTeam& team);
