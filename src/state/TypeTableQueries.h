#pragma once
// What the campaign's rosters, recruits and formations read of the type tables
// (soldier, team and vehicle types). Each query checks its row against the
// table's count and answers the stated default for a row that does not exist,
// so the roster code never indexes a table with an unchecked value.
#include <cstdint>

#include "data/DataTables.h"

inline constexpr int kTeamTypeSlots = kTeamMemberSlots;

// A team type's values that roster operations use.
struct TeamTypeInfo {
    int memberCount = 0;                      // number of soldiers
    int16_t slotSoldierType[kTeamTypeSlots];  // per member slot, -1 empty
    int16_t slotRole[kTeamTypeSlots];
    int16_t variant[4];                       // vehicle types; variant 0 -1 = no vehicle
    int32_t weight[4];
    int32_t teamClass = -1;
    int32_t category = 4;                     // derived category 0..3
    int nation = -1;
    int experienceLevel = -1;                 // levels 0..5 of new recruits
    int moraleLevel = -1;
    int16_t derivedValue = 0;                 // copied by teams as their pointValue
    int16_t soldierTypeFigure = -1;
    const char* firstName = "";
    bool HasVehicle() const { return variant[0] != -1; }
};

// True with *out filled when side is 0 or 1 and teamType is a row of that side's table.
bool GetTeamTypeInfo(int side, int teamType, TeamTypeInfo* out);

// Weapon type of a soldier type's slot 0..4; -1 for an empty slot or an unknown row.
int SoldierTypeWeapon(int soldierType, int slot);

// Name of a vehicle type ("" for an unknown row) and its vehicle class (-1).
const char* VehicleTypeName(int vehicleType);
int VehicleTypeClass(int vehicleType);
