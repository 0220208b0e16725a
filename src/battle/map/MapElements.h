#pragma once
// The element types as the map code reads them, taken from the element table.
#include "battle/map/BattleMap.h"

// Copies the fields the map code reads from the loaded element table into
// map.elements (done when a map is loaded; the table itself stays the source).
void LoadMapElementTypes(BattleMap& map);

// The size of a vehicle type (its footprint class); -1 for a row outside the table.
int VehicleTypeSizeOf(int vehicleType);
