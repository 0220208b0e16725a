#pragma once
// Battle plans, the personality and the group formation of the computer
// commander. A side's personality comes from its battle group's AI profile
// (bgroups.txt: stance bias, aggression, unused, boldness in file order;
// AIPersonality::Load reorders them into profile bytes 2, 1, 0, 3) and 18
// plan flags. Plans 0..7 serve the defensive stances 3 and 4, plans 8..17 the
// offensive stances 0..2; 0 and 8 are the defaults of each range. The members
// of BattleAI declared in BattleAIRecords.h are defined in BattlePlans.cpp.
//
// Plan scores are 8-bit and wrap: each is summed in int and narrowed to
// int8_t. Groups are formed before the battle's personality is loaded, so
// the formation reads the boldness of the last reset (0) and always spreads
// the teams by mobility at battle start.
#include <cstdint>

class CommandTeam;

// Class 0..3 of a plan id 0..17 (its flag's chance 16, 12, 8, 4); -1 out of range.
int PlanFlagClass(int plan);
// The stance table's value of a plan in a stance (-1 where none is listed).
int PlanStanceValue(int plan, int stance);
// PickPlan: the first index with the highest score above -1; ties are drawn
// (one draw, mod their count); 0 when none.
int PickPlan(const int8_t scores[18]);

// Group targets for groups 1..g into targets[1..3] (targets[0] unused).
void SplitTeamsAmongGroups(int side, int remaining, int groups, int targets[4]);
// The spreads of the remaining teams over groups 1..g; the number placed.
int DistributeByMobility(int side, int remaining, int groups);
int DistributeMixed(int side, int remaining, int groups);

// The layout code of a plan's group missions for v = aggression + draw:
// 0 D, 1..7 P1..P7, 8 the lesson.
int GroupLayoutFor(bool aiSide, int v, int gameKind);
