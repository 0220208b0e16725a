#pragma once
// The names of the vehicle shadow sprite sets loaded for a battle: 245 name
// slots, slot i naming sprite bank slot 10 + i (slots 10..254). A name is a
// vehicle type's hull picture name, the same followed by "_limb" (the limber
// set of a gun) or its turret picture name followed by "_turr". The table
// reads nothing of the battle: the shadow loader (LoadVehicleShadowSprites)
// fills it, the battle view looks sets up in it.
#include <cstdint>

inline constexpr int kVehicleSpriteSetSlots = 245;
inline constexpr int kFirstVehicleSpriteSet = 10;
// At most 20 characters and the terminator: a 15-character picture name
// with "_limb" or "_turr" fits.
inline constexpr int kVehicleSpriteSetNameBytes = 21;

// Finds or adds the sprite-set name of a vehicle type's hull (or turret, or
// limber) set: true with its bank slot when already known; false with the new
// slot when just added (the caller loads it); false without a slot (-1) for a
// type outside the table, a name that does not fit, or a full name table (the
// 246th name is refused: that vehicle draws no shadow).
bool FindVehicleSpriteSet(int vehicleType, int* outSlot, bool turret, bool limber);
// The same without adding: the bank slot of a known name, else 10.
int LookupVehicleSpriteSet(int vehicleType, bool turret, bool limber);
// Whether the name is in the table (a name refused by a full table is not:
// its vehicle draws no shadow, where the lookup's 10 would show another's).
bool IsVehicleSpriteSetNamed(int vehicleType, bool turret, bool limber);
// Start-up: every slot emptied, no name.
void ClearVehicleSpriteSetNames();
// Battle load, before the shadow sets are loaded: the used slots emptied.
void ResetVehicleSpriteSetNames();

// Inspection (tests, tools): the names in use and name slot i ("" when free).
int VehicleSpriteSetNameCount();
const char* VehicleSpriteSetName(int slot);
