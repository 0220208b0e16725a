/*
 * Looks up team, soldier and vehicle types in the tables that GameTypeTables() returns.
 * GetTeamTypeInfo flattens one team row into a plain struct, while the other queries return a
 * single value. Text comes back as a pointer, not a copy.
 */
#include "state/TypeTableQueries.h"

bool GetTeamTypeInfo(int side, int teamType, TeamTypeInfo* out) {
    // A refused row leaves *out untouched, and the slot and variant arrays of TeamTypeInfo have no
    // initial values, so callers must test the result before reading them.
    if (side < 0 || side > 1 || teamType < 0 || teamType >= TeamTypeCount(side)) return false;
    const TeamTypeRecord& r = GameTypeTables().teams[side][teamType];
    out->memberCount = r.memberCount;
    for (int k = 0; k < kTeamTypeSlots; ++k) {
        out->slotSoldierType[k] = r.memberSoldierType[k];
        out->slotRole[k] = r.memberRole[k];
    }
    for (int i = 0; i < 4; ++i) {
        out->variant[i] = r.variant[i];
        out->weight[i] = r.variantWeight[i];
    }
    out->teamClass = r.teamClass;
    out->category = r.category;
    out->nation = r.nation;
    out->experienceLevel = r.experienceLevel;
    out->moraleLevel = r.moraleLevel;
    out->derivedValue = r.value;
    out->soldierTypeFigure = r.mainSoldierType;
    out->firstName = r.shortName;
    return true;
}

int SoldierTypeWeapon(int soldierType, int slot) {
    if (soldierType < 0 || soldierType >= SoldierTypeCount() || slot < 0 || slot >= kSoldierWeaponSlots) return -1;
    return GameTypeTables().soldiers[soldierType].weapon[slot];
}

const char* VehicleTypeName(int vehicleType) {
    if (vehicleType < 0 || vehicleType >= VehicleTypeCount()) return "";
    return GameTypeTables().vehicles[vehicleType].name;
}

int VehicleTypeClass(int vehicleType) {
    if (vehicleType < 0 || vehicleType >= VehicleTypeCount()) return -1;
    return GameTypeTables().vehicles[vehicleType].vehicleClass;
}
