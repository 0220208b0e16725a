#pragma once
// Putting teams on the battle map and taking them off, and issuing a team
// its current order. During the line-of-sight cache build (InCacheRebuild)
// placement marks nothing, re-marks no old positions, recomputes no
// aggregates and issues no orders.
#include "battle/units/BattleRecords.h"

int PlaceSoldierNear(BattleTeam& team, BattleSoldier& soldier, int tile, int element);
void RemoveTeamSoldiersFromMap(BattleTeam& team);
void RemoveTeamVehicleFromMap(BattleTeam& team);
void RemoveTeamFromMap(BattleTeam& team);
int PlaceTeamVehicle(BattleTeam& team, int tile, int element);
int PlaceTeamSoldiers(BattleTeam& team, int tile, int element);
// -1 without a team or for a tile off the map; else the placement result.
int PlaceTeamAt(BattleTeam* team, int tile, int element, bool forced);
// tile -1 with no target team: only the dismount step applies.
void IssueTeamOrder(BattleTeam& team, int kind, int tile, int element, const BattleTeam* target, bool forced,
                    bool faceFlag);
