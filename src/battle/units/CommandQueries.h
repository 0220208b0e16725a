#pragma once
// The command layer's small list queries over command teams: who stands in a
// cell, who threatens a position or a team, who is seen, and the cell-to-cell
// visibility of the line-of-sight cache sets that they read.
#include "battle/units/CommandTeams.h"

class MapPosition;

// Whether either of two cells sees the other in the sets chosen by the kinds.
bool CellsVisible(const MapPosition& a, const MapPosition& b, int observerKind, int targetKind);

// A team counts in these queries when it is a marker team or a placed real team.
bool CommandTeamCounts(const CommandTeam& team);

CommandTeam* FindCommandTeamAtCell(int side, const MapPosition& position);
bool SideHasPendingTeam(int side);
CommandTeam* FindTeamThreateningPosition(int side, const MapPosition& position);
int CountThreatenedPositions(const CommandTeam* team);
CommandTeam* FindEnemyThreateningTeam(const CommandTeam* team);
bool IsTeamOrderTarget(const CommandTeam* team);
bool IsQueuedOrderGoalNear(const CommandTeam* team, const CommandTeam* other, const MapPosition* position);
bool IsCommandTeamSeenByEnemy(const CommandTeam* team, int* outFlag);
// Whether an enemy keeps a moving team from turning toward a near goal: for
// a placed team of the enemy side's real list, the two cells see each other
// when this team is a marker, or with both real the contact grid's
// line-of-sight byte is set and the enemy is spotted.
bool EnemyHidesGoalFacing(const CommandTeam& team);
