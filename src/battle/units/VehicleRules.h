#pragma once
// The vehicle record: clearing it, turning its mounts, how long its guns take
// to bear, the armour it shows toward a direction, its best gun at a range,
// and random vehicle types of a side. Facings run 0..127 clockwise from
// north; octants 0..7.
#include <cstdint>

#include "battle/units/BattleRecords.h"

struct VehicleTypeRecord;

void InitBattleVehicle(int index, int side);
void InitRosterVehicleData(RosterVehicleData* data);

// The vehicle's type row, null for type -1 or a row outside the table.
const VehicleTypeRecord* VehicleTypeOf(const BattleVehicle& v);

// Octant steps 0..4 from the mount's current facing octant to the octant;
// 5 for direction 8 (from above), 6 for 9 (none) and anything else. Callers
// that index the five-entry armour and opening tables handle 5 and 6 first.
int GetMountTurnSteps(const BattleVehicle& v, int mount, int octant);
int GetVehicleTurnTime(const BattleVehicle& v, int tile, int element);
void SetVehicleMountFacing(BattleVehicle& v, int mount, int facing, bool desired);
// The lowest armour of the kind toward a direction: an octant 0..7, 8 from
// above (the top armour), or any other value for every octant (the weakest).
int GetVehicleArmour(const BattleVehicle& v, int direction, int armourKind);
bool IsUsingVehicleMainGun(const BattleVehicle& v, const BattleSoldier& s);
bool HasIntactVehicleGun(const BattleVehicle& v);
bool VehicleTypeLacksMainGun(const BattleVehicle& v);
int GetVehicleGunValueAtRange(const BattleVehicle& v, int range);
int PickRandomVehicleTypeOfSide(int side);
int PickRandomClass6VehicleTypeOfSide(int side);

// Both mounts of the vehicle's type are laid by the crew (traverse mode 2);
// false without a type.
bool HasRotatingTurret(const BattleVehicle& v);
// The vehicle's owner team is of class 13..21 and has a vehicle: a gun whose
// crew stands beside it.
bool IsCrewedGunTeam(const BattleVehicle& v);

// The mounts of the vehicle's type (0 without a type), at most 2.
int VehicleMountCount(const BattleVehicle& v);
// The size value of the vehicle's type (1 for a vehicle without a type).
int VehicleSize(const BattleVehicle& v);
