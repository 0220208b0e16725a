#pragma once
// Soldiers moving between teams: joining, splitting off as a team of their
// own, merging back, casualties leaving, eliminated and surrendering teams.
// Member slots, roles, counts and aggregates stay consistent through all of
// these.
#include <cstdint>

#include "battle/units/BattleRecords.h"

// Puts the soldier into its own member slot when that is free, else into the
// first free slot (a taken slot is never overwritten); false when the team
// has no free slot.
bool AddSoldierToTeam(BattleTeam& team, BattleSoldier& soldier);
void TransferFirstMember(BattleTeam& to, BattleTeam& from);
// The new team, or null when the side has no free team record (then nothing
// changes: the soldier stays in its slot).
BattleTeam* DetachSoldierAsTeam(BattleTeam& team, BattleSoldier& soldier);
void RemoveSoldierFromTeam(BattleTeam& team, BattleSoldier& soldier);
bool SetSoldierCasualtyState(BattleTeam& team, BattleSoldier& soldier, int newHealth, int notice);
void DissolveTeam(BattleTeam& team);
void SurrenderTeam(BattleTeam& team, BattleTeam* captor);
bool CheckTeamSurrender(BattleTeam& team, int tile, int pressure);

// The first team record of the side whose team type is -1; -1 when none.
int FindFreeTeamRecord(int side);
// Raises the side's teams in use to cover a record.
void CoverTeamRecord(int side, int slot);
