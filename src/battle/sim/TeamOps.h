#pragma once
// Small team operations of the battle rules that read the battle records:
// the closest distance between two teams, a team's morale grade, whether its
// ordered command fires at an area, the last-position mark, the team state
// the command layer reads, and an action's duration for one soldier.
#include <cstdint>

#include "battle/units/BattleRecords.h"

class CommandTeam;

// The distance (half-element units, with height) between two teams: the
// distance of their positions when it is 40 or more or both are vehicle
// teams with their vehicles; otherwise the smallest of that and the
// distances between every able member of one and every able member of the
// other.
int TeamDistance(const BattleTeam& a, const BattleTeam& b);

// The team's morale grade on the scale of COM_CheckTrait results: from
// g = side morale baseline / 2 + team morale, 0 above 512, 3 above 384, 4
// above 340, 6 at 256 or below, else 5.
int TeamMoraleGrade(const BattleTeam& team);

// The ordered command fires at an area: kind 7 or 14 without a target team,
// or kind 16.
bool IsAreaFireOrder(const BattleTeam& team);

// Stores the battle clock, the team's tile and its element as its
// last-position mark; returns the team (null: nothing).
BattleTeam* StampTeamPosition(BattleTeam* team);

// The team's state for the command layer: 255 when the command team has no
// battle team; 4 while the see-enemy option of the side opposing the team's
// is set; otherwise the team's alert state code.
int TeamStateForCommand(const UnitsBattleState& options, const CommandTeam& commandTeam);

// An action's duration t for the soldier, lengthened by its carried load
// against its condition (ScaleActionDuration of the rules core).
int16_t ScaleActionDuration(const BattleSoldier& soldier, int16_t t);
