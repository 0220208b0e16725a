#pragma once
// The teams with which the line-of-sight cache build measures team sight
// between macro cells: the representative teams of a battle (per side the
// first team of unit kind 0 and the first of kind 1), the worker copies of a
// battle they are placed in, and the small battle the data kit builds for a
// map when no battle is loaded.
#include <memory>

#include "battle/units/BattleRecords.h"

// Unit kind of a team class: 1 for classes 33..35, else 0.
int TeamSightKind(int teamClass);

// For each side the first team of kind 0 and of kind 1 in the current
// battle's team records, scanned up to the first record without a class.
// out[side][kind] holds the team indices (-1 none); true only when all four exist.
bool PickRepresentativeTeams(int out[2][2]);

// A copy of the battle's soldiers, vehicles, teams and weapons for one worker
// of the cache build (no command teams: the copy's teams have no links).
std::unique_ptr<BattleUnits> CloneUnitsForProbe(const BattleUnits& units);

// Builds, into the current battle units, per side one team of kind 0 and one
// of kind 1 from the loaded type tables (the first team type of each kind),
// each with its first two member slots filled, standing. False when a side's
// table lacks a kind.
bool BuildSightProbeBattle();
