#pragma once
// A soldier's body slot following its team's ordered command: the route,
// bounding, its own spot near the destination, following the gunner.
#include "battle/units/BattleRecords.h"

// Starts the body slot's next move, turn or posture action for the team's
// ordered command; true when one started. Until the movement AI lands:
// nothing (false), so the body slot rests.
bool ChooseMoveAction(BattleSoldier& soldier);

// Picks the soldier's own spot near its step target and starts a step toward
// it at the move code; the two preferences go to the position choice, the
// enemy team and tile (null, -1 none) to its threat. True when an action
// started. Until the movement AI lands: nothing (false).
bool MoveToOwnSpot(BattleSoldier& soldier, int moveCode, bool firePosition, bool cover, BattleTeam* enemyTeam,
                   int enemyTile);
