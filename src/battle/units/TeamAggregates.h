#pragma once
// The values a team carries that summarise its members and its vehicle:
// protection per direction, averages, posture class, member count, command
// values, firepower, morale, the command layer's strength and the firepower
// bands by range; and each side's morale baseline.
#include <cstdint>

#include "battle/units/BattleRecords.h"

// The six sample distances of the firepower bands.
extern const int kFirepowerSampleRanges[6];

int UpdateTeamAggregates(BattleTeam& team);
void UpdateTeamMorale(BattleTeam& team);
// Firepower 0..512. Sums in 32 bits, capped at 15000 before the scaling.
int ComputeTeamFirepower(BattleTeam& team);
int GetTeamStrength(const BattleTeam& team, bool degraded);
int GetLeaderRankClass(int teamClass, int rank);
void UpdateTeamOwnCommandValue(BattleTeam& team);
void UpdateTeamCommandLink(BattleTeam& team);
int UpdateSideAverageMorale(int side);
bool ApplySideMoraleLoss(int side, int resistance, int loss);
void ShockTeamMorale(BattleTeam& team, int amount, int severity);
int GetTeamFacingProtection(const BattleTeam& team);
int SumTeamFirepowerAt(const BattleTeam& team, int range, int targetKind);
void ComputeTeamFirepowerByRange(BattleTeam& team, int targetKind, int16_t bands[6]);
