#pragma once
// The small questions the team AI, the soldier AI, placement and the plans
// ask about a battle team and the ground: which macro cells a side holds,
// whether a team may be placed in a cell, which directions threaten a team,
// which enemy team a team (or one of its soldiers) should engage, which team
// it engages now, how far its members may spread around a point, whether a
// point counts as arrived, and the marking of a team that comes under fire.
// Nothing here changes a record except MarkTeamUnderFire, and nothing draws
// from the game's generator.
//
// Distances are half-element units (GetElementDistance); directions are
// octants 0..7 (8 the same place, 255 none). A direction outside 0..7 has no
// bit in a direction mask.
#include <cstdint>

#include "battle/units/BattleRecords.h"

// The octant mask of a facing state (1 for state 1, 131 = the front and its
// two neighbours for state 2, 0 otherwise), before rotation to the facing.
int FacingStateMask(int facingState);

// True when the macro cell's control flag for the side is 1 and the other
// side's is 0. A cell off the cell grid (a partial last column or row of the
// map included) and a side other than 0 and 1 are held by neither.
bool IsCellHeldBySide(int column, int row, int side);

// Whether the team may be placed in the macro cell: false without a team;
// with checkHeld false unless the team's side holds the cell; then the
// strategic map's deployment mask for the side's battle group and the team
// type decides when a game state exists; else true.
bool IsPositionAllowedForTeam(int column, int row, const BattleTeam* team, bool checkHeld);

// The directions (bit d for octant d) from which the team counts itself
// threatened: its spotted mask (useSpotted) or a mask built from its facing
// or the enemy's direction, plus its threatened mask and, when its cell's
// threat for its side is above 20, the cell's threat directions.
uint8_t TeamThreatMask(const BattleTeam& team, const BattleTeam* enemy, bool useSpotted);

// The enemy team the team (or the soldier) should engage; a threat search
// looks for the enemy that threatens the team most. Null when none.
BattleTeam* FindEnemyTeamInReach(const BattleTeam& team, const BattleSoldier* soldier, bool threatSearch);

// The team the team engages now: its ordered command's enemy target team in
// play, the target of an area fire or assault order, else the enemy in reach.
BattleTeam* GetTeamTarget(const BattleTeam& team);

// How far (half-element units) the team's members may spread around the
// tile element, looking toward (otherTile, otherElement). 0 off the map.
int ChooseMovementMode(const BattleTeam& team, int tile, int element, int otherTile, int otherElement, bool close);

// Whether the tile element counts as the team's (or the soldier's) arrival.
bool IsNearTeamDestination(const BattleTeam& team, const BattleSoldier* soldier, int tile, int element);

// A shot at a soldier or vehicle of the team from the direction (0..7, 8
// from above) with the weapon instance: the re-plan bit, the threatened
// directions and the threat stamp. Nothing when the shot's direction mask
// equals the threatened mask already.
void MarkTeamUnderFire(BattleTeam& team, int weapon, int direction, int mode);

// The spread table of a foot team by member count (before the facing rule):
// 0 and 1 give 3, 2 gives 5, 3 gives 9, 4 and 5 give 13, 6..8 give 21,
// 9 and more give 32. A gunner in a team below 4 members gives 5.
int FootTeamBaseSpread(int members, bool hasGunner);
