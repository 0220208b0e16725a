#pragma once
// The team record's operations that every unit rule leans on: clearing a
// record, walking its able members, the status and class predicates, the
// team's position, facing and destination, its readiness code, icon, manning
// value and the map-exit test.
#include <cstdint>

#include "battle/units/BattleRecords.h"

// --- class groups and predicates ---------------------------------------------------

// Status 0 or 1 and a team type set.
bool IsTeamActive(const BattleTeam& team);
// Status 0 (in play, not detached) and a team type set: a team that left
// the map has status 4.
bool IsTeamInPlay(const BattleTeam& team);
// Class 1, 2 or 13..38 with a vehicle.
bool IsVehicleTeam(const BattleTeam& team);
// Class 1, 2 or 22..38 with a vehicle: the crew rides inside.
bool IsVehicleOnlyTeam(const BattleTeam& team);
// Class 13..21 with a vehicle: a gun whose crew stands beside it.
bool TeamHasVehicle(const BattleTeam& team);
inline bool IsGunTeam(const BattleTeam& team) { return TeamHasVehicle(team); }
// A soldier type set, health below 3 and a kind other than 6, 7 and 8.
bool IsSoldierAble(const BattleSoldier& soldier);
// The name the simulation and the view use for the same test.
inline bool IsSoldierActive(const BattleSoldier& soldier) { return IsSoldierAble(soldier); }
// Health below 3 and a kind other than 7 and 8 (surrendered members count).
bool IsSoldierInTeamWalk(const BattleSoldier& soldier);
// The team's suppression level (four bits of its flags).
inline int TeamSuppressionLevel(const BattleTeam& t) { return static_cast<int>((t.flags >> kTeamSuppressionShift) & 0xF); }
void SetTeamSuppressionLevel(BattleTeam* t, int level);

// --- the record ----------------------------------------------------------------------

// Clears the record at a slot of the side's team vector.
void InitBattleTeam(int slot, int side);

// The next member from the cursor (slot order) with a soldier, health below 3
// and a kind other than 7 and 8; the cursor moves past it. Null (cursor 16 or
// more) when none is left.
BattleSoldier* NextActiveTeamMember(const BattleTeam& team, uint8_t* cursor);

bool IsTeamDisabled(const BattleTeam& team);
bool IsTeamRetreating(const BattleTeam& team);
bool IsTeamCombatReady(const BattleTeam& team);
bool IsTeamVehicleMoving(const BattleTeam* team);
int GetTeamIconIndex(const BattleTeam* team, bool plain);
int GetTeamReadinessCode(const BattleTeam& team);
int GetTeamManningValue(const BattleTeam& team);

// --- position, facing, destination --------------------------------------------------

void UpdateTeamPosition(BattleTeam& team, bool notify);
// Writes an octant and returns its bit.
int GetTeamDefaultFacing(const BattleTeam& team, int* out);
void UpdateTeamFacing(BattleTeam& team);
void RetargetTeamDestination(BattleTeam& team);
bool CanTeamExitAt(const BattleTeam& team, int tile);
bool RefreshTeamViews(int side, int teamA, int teamB);

// The deployment rectangle of a side (bounds included); false without a game state.
bool GetDeployRectangle(int side, int* firstColumn, int* lastColumn, int* firstRow, int* lastRow);
// The entry direction 0..7 of a side as set at battle start.
int SideEntryDirection(int side);

// The octant from one tile element to another: 0..7, 8 for the same
// element, 255 for a tile off the map.
int DirectionBetween(int tile, int element, int otherTile, int otherElement);

// Whether placement runs for the line-of-sight cache build: the map's rebuild
// switch is set, or this thread placed probe teams under a CacheRebuildScope.
// Placement then marks nothing on the map, re-marks no old positions,
// recomputes no aggregates and issues no orders.
bool InCacheRebuild();
class CacheRebuildScope {
public:
    CacheRebuildScope();
    ~CacheRebuildScope();
    CacheRebuildScope(const CacheRebuildScope&) = delete;
    CacheRebuildScope& operator=(const CacheRebuildScope&) = delete;

private:
    bool outer_;
};
