#pragma once
// A soldier's body slot following its team's ordered command: the route,
// bounding forward by halves (overwatch), its own spot near the destination,
// the loader following the gunner, the split-off soldier rejoining its team,
// and the short-range contact test that runs before every step.
//
// Move states: 1 halted, 2 following the route, 3 taking cover, 4 moving to
// its own spot, 5 in position. Team route: waypoint 0 is the team's start,
// waypoints 1..count the route's points; a waypoint's third byte is its flag
// (set on a step that ends at one of the player's waypoints).
//
// The team's bounding count (BattleTeam::bounding) counts the members whose
// bounding flag is set; TeamMembership lowers it when a bounding soldier
// leaves the team (falls or splits off).
//
// Draws from the game's generator, in this order and only where named:
// ChooseMoveAction's start delay draws one COM_RollDice for a soldier that
// has just left its position (outside ordered command 15); FollowTeamRoute
// draws one COM_RollDice for each soldier following the route that may start
// to bound (not the gunner, not battle kind 2, not bounding already, while
// fewer than half the members bound); UpdateShortRangeContact draws one
// COM_RollDice for a soldier below morale state 5 that could assault a
// vehicle it cannot otherwise harm; the position choice and the step search
// draw their own.
#include "battle/ai/soldier/ShortRangeContact.h"
#include "battle/units/BattleRecords.h"

// The soldier's no-progress counter at which its steps count as stuck.
inline constexpr int kStuckSteps = 5;
// Bounding: the team has passed a bounder by more than this; a bounder this
// near the destination stops; a soldier starts bounding only this far ahead.
inline constexpr int kBoundPassedDistance = 12;
inline constexpr int kBoundNearDestination = 13;
inline constexpr int kBoundAheadDistance = 4;
// A split-off soldier stays put behind protection above this.
inline constexpr int kRejoinCoverProtection = 282;

// Starts the body slot's next move, turn or posture action for the team's
// ordered command; true when one started (false: the caller rests the slot).
bool ChooseMoveAction(BattleSoldier& soldier);

// Walks the soldier along its team's route at the move code, bounding,
// moving to its own spot at the route's end or following the gunner. The
// preferences, the enemy team (null none) and tile (-1 none) go to the
// position choice. True when an action started.
bool FollowTeamRoute(BattleSoldier& soldier, int moveCode, bool firePosition, bool cover, BattleTeam* enemyTeam,
                     int enemyTile);

// Picks the soldier's own spot near its step target and starts a step toward
// it at the move code; the two preferences go to the position choice, the
// enemy team and tile (null, -1 none) to its threat. True when an action
// started.
bool MoveToOwnSpot(BattleSoldier& soldier, int moveCode, bool firePosition, bool cover, BattleTeam* enemyTeam,
                   int enemyTile);

// The loader keeps to the gunner: the gunner's step target while the gunner
// walks the route, else a spot next to the gunner; then a step. True when an
// action started.
bool FollowGunner(BattleTeam& team, BattleSoldier& gunner, BattleSoldier& loader);

// Moves the soldier's waypoint index on past reached (or skippable)
// waypoints and sets its step target from it (the team's destination for
// index 0 or beyond the route, the index then the team's index + 1).
void AdvanceSoldierWaypoint(BattleTeam& team, BattleSoldier& soldier);

// The team's ordered command is a move (10, 13 or 15).
bool IsMovingOrderKind(const BattleTeam& team);

// The soldier's no-progress counter has reached 5 (it is then held at 5).
bool CheckStepStuck(BattleSoldier& soldier);
