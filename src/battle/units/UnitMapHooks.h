#pragma once
// The battle units' answers to the battle map: whether a vehicle could stand
// at a place (the wreck test), the element a fortification shows, and the
// units on a destroyed tile. Installed at start-up.
struct BattleMap;

// The vehicle number the map's vehicle hooks carry: side x 1000 + index.
inline constexpr int kVehicleHookSideStride = 1000;
inline int VehicleHookId(int side, int index) { return side * kVehicleHookSideStride + index; }

// Installs the units' map hooks into the map (and the map services' units
// hooks, which are process-wide).
void InstallUnitMapHooks(BattleMap& map);
