#pragma once
// Point values and ratings built bottom-up from the type tables: a rating per
// weapon type and ammunition kind, a value per vehicle type, a cost per
// soldier type, and a team type's value, category, reference firepower and
// main soldier type. The
// table loaders store these in the rows at start-up. They tolerate rows that
// refer to rows that do not exist (the reference counts as absent), so that
// the cross-table validation, which runs after the loaders, reports them.
#include <cstdint>

#include "data/DataTables.h"

float KindEffectAtRange(const WeaponTypeRecord& w, int kind, int range, int mode);
float RateWeaponKind(const WeaponTypeRecord& w, int kind, bool againstSoldiers);
int16_t RateWeaponType(int type, int kind);
// The effect of a weapon type with a stock of rounds of one kind, from its stored rating.
int16_t GetWeaponBandEffect(int type, int kind, int rounds);
// A vehicle gun's value: 0 for a gun without rounds, else at least 10.
int16_t RateGunAgainstArmour(int vehicleType, int mount, int gun);
int16_t ComputeVehicleValue(int vehicleType);
// Derived value of soldier type row: its cost, at least 10.
int16_t ComputeSoldierTypeCost(int row);
int16_t GetRoleValueBonus(int16_t value, int16_t role);
int16_t ComputeSoldierValue(int side, int teamType, int soldierType, int16_t role, int16_t levelValueA,
                            int16_t levelValueB);
int16_t ComputeTeamValue(int side, int teamType, int32_t soldierSum, int32_t vehicleValue);
int16_t GetTeamTypeValue(int side, int teamType);
// 0 infantry, 1 other team without a vehicle, 2 vehicle team outside classes
// 13..21, 3 vehicle team of class 13..21; -1 for a bad side or row.
int32_t GetTeamTypeCategory(int side, int teamType);
// 1..15000.
int16_t ComputeTeamTypeReferenceFirepower(int side, int teamType);
int16_t GetTeamTypeMainSoldierType(int side, int teamType);
