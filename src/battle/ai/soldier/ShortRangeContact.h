#pragma once
// The short-range contact test a soldier runs before every step: the nearest
// enemy soldier of the team's nearest engaged enemy team, or an enemy
// vehicle the team cannot otherwise harm, met at close quarters (the team's
// AI order then takes kind 16 at it), or a shaken soldier's surrender. With
// the step target and the engaged enemy team that the soldier's movement
// shares with it.
//
// Draws from the game's generator: one COM_RollDice for a soldier below
// morale state 5 that could assault a vehicle it cannot otherwise harm.
#include "battle/units/BattleRecords.h"

struct ContactGridEntry;

// Short-range contact: the engaged enemy team counts within this contact
// distance; an enemy soldier within kCloseContact is met at close quarters,
// within kCloseAssault attacked at once.
inline constexpr int kShortRangeTeamDistance = 30;
inline constexpr int kCloseContact = 8;
inline constexpr int kCloseAssault = 5;

// Refreshes the soldier's distance to the nearest enemy soldier (200 none)
// and its close-quarters marks from the team's nearest engaged enemy team:
// true when the soldier goes for an enemy soldier or vehicle at close
// quarters (the team's AI order then takes kind 16 at it). A shaken soldier
// (morale state 3 or lower) surrenders instead. Run before every step.
bool UpdateShortRangeContact(BattleSoldier& soldier);

// Sets the soldier's step target; a changed one restarts the soldier's best
// distance to it.
void SetStepTarget(BattleSoldier& soldier, int tile, int element);
// The distance between two elements (an element below 0 is its tile's
// centre), or 32767 when either tile lies off the map.
int SoldierElementDistance(int tileA, int elementA, int tileB, int elementB);

// The nearest enemy team the team is engaged with (its contact row's nearest
// spotted one) and the contact entry; null without one.
BattleTeam* NearestEngagedEnemy(const BattleTeam& team, const ContactGridEntry** entry);
