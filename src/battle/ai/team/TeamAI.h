#pragma once
// The team half of the unit slice: the team reacts to the enemy
// (TeamReactions.h) or takes its issued order as its AI order, and the AI
// order becomes the ordered command that the soldiers' and the crews' AI
// carry out. Order blocks: currentOrder is the issued order, aiOrder the AI
// order, orderedCommand the ordered command and orderedCommandCopy the copy
// taken when the team AI starts.
//
// Team order kinds: 1 hold at the destination, 2 flee, 3 withdraw, 4 and 11
// stand, 5 move, 6 engage targets, 7 smoke, 10 sneak, 13 move, 14 fire, 15
// move fast, 16 engage at close quarters, 17 led off as prisoners, 19 ride,
// 20 leave the vehicle; 8, 9, 12 and 18 have no handler, and kinds outside
// 1..20 do nothing.
//
// Nothing here draws from the game's generator except through the
// reactions (HoldsNerve).
#include "battle/units/BattleRecords.h"

class GameState;

// The team AI of one team; whether the ordered command changed.
bool RunTeamAI(const GameState* gs, BattleTeam& team);

// Sets the ordered command: when kind, target, tile and element all equal
// it, only its serial takes the AI order's (false). Otherwise kind and
// target (index and side, or -1 and -1) are set; for kinds other than 6, 7
// and 14 the destination becomes the tile and element and the flag byte is
// the AI order's; the tile, element and serial are set (true).
bool SetOrderedCommand(BattleTeam& team, int kind, const BattleTeam* target, int tile, int element);

// The handlers of the AI order's kinds; each answers whether the ordered
// command changed. mode: -1 engage (6), 3 smoke (7), 0 fire (14).
bool HoldAtDestination(BattleTeam& team);
bool HaltOrClose(BattleTeam& team);
bool ExecuteMoveOrder(BattleTeam& team, int kind);
bool RunFireOrder(const GameState* gs, BattleTeam& team, int mode, bool reacted);
bool SetupFireOrder(const GameState* gs, BattleTeam& team, BattleTeam* target, int tile, int element, int mode);
bool RunEngageOrder(BattleTeam& team);
bool EngageTeam(BattleTeam& team, const BattleTeam* target, int tile);
bool RunRideOrder(BattleTeam& team);

// A building tile one step from `tile` in the direction that continues
// toward the mask's direction and is higher than the best so far (or than
// 200) becomes the best.
void ConsiderBuildingTile(int direction, int mask, int tile, int* bestHeight, int* bestTile);
