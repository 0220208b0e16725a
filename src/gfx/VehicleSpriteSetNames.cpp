/*
 * Keeps a table of sprite set names and gives each name a bank slot. A query composes the name
 * from the type's picture name and a suffix, then searches the table from the start; the find call
 * alone appends. A name's position fixes its slot until the table is cleared or reset, and types
 * with the same composed name share one.
 */
#include "gfx/VehicleSpriteSetNames.h"

#include <cstring>

#include "data/DataTables.h"

namespace {

struct NameTable {
    char names[kVehicleSpriteSetSlots][kVehicleSpriteSetNameBytes] = {};
    int count = 0;
};
NameTable gNames;

// The set's name for the type; false for a type outside the table or a name
// longer than a slot holds.
bool SetName(int vehicleType, bool turret, bool limber, char out[kVehicleSpriteSetNameBytes]) {
    if (vehicleType < 0 || vehicleType >= VehicleTypeCount()) return false;
    const VehicleTypeRecord& v = VehicleTypeAt(vehicleType);
    const char* base = turret ? v.picture[1] : v.picture[0];
    const size_t baseLength = strnlen(base, sizeof v.picture[0]);
    // The turret flag wins when both flags are set.
    const char* suffix = turret ? "_turr" : limber ? "_limb" : "";
    const size_t suffixLength = std::strlen(suffix);
    // The test leaves a byte for the terminator: 15 + 5 = 20 characters fit in 21 bytes, while 16
    // + 5 = 21 are refused.
    if (baseLength + suffixLength >= static_cast<size_t>(kVehicleSpriteSetNameBytes)) return false;
    std::memcpy(out, base, baseLength);
    std::memcpy(out + baseLength, suffix, suffixLength);
    out[baseLength + suffixLength] = '\0';
    return true;
}

int FindName(const char* name) {
    for (int i = 0; i < gNames.count; ++i)
        if (std::strcmp(gNames.names[i], name) == 0) return i;
    return -1;
}

}  // namespace

bool FindVehicleSpriteSet(int vehicleType, int* outSlot, bool turret, bool limber) {
    int slot = -1;
    bool known = false;
    char name[kVehicleSpriteSetNameBytes];
    if (SetName(vehicleType, turret, limber, name)) {
        const int i = FindName(name);
        if (i >= 0) {
            slot = kFirstVehicleSpriteSet + i;
            known = true;
        } else if (gNames.count < kVehicleSpriteSetSlots) {
            std::memcpy(gNames.names[gNames.count], name, sizeof name);
            slot = kFirstVehicleSpriteSet + gNames.count;
            ++gNames.count;
        }
    }
    if (outSlot != nullptr) *outSlot = slot;
    // False covers both a fresh name and a refusal; the slot, -1 on refusal, tells them apart.
    return known;
}

int LookupVehicleSpriteSet(int vehicleType, bool turret, bool limber) {
    char name[kVehicleSpriteSetNameBytes];
    // 10 is also the slot of the first name added, so this result alone does not prove a match.
    if (!SetName(vehicleType, turret, limber, name)) return kFirstVehicleSpriteSet;
    const int i = FindName(name);
    return i >= 0 ? kFirstVehicleSpriteSet + i : kFirstVehicleSpriteSet;
}

bool IsVehicleSpriteSetNamed(int vehicleType, bool turret, bool limber) {
    char name[kVehicleSpriteSetNameBytes];
    return SetName(vehicleType, turret, limber, name) && FindName(name) >= 0;
}

void ClearVehicleSpriteSetNames() {
    std::memset(gNames.names, 0, sizeof gNames.names);
    gNames.count = 0;
}

void ResetVehicleSpriteSetNames() {
    // Emptying the first byte is enough, since the slots are read as strings, and it keeps slots
    // past the count reading as "".
    for (int i = 0; i < gNames.count; ++i) gNames.names[i][0] = '\0';
    gNames.count = 0;
}

int VehicleSpriteSetNameCount() { return gNames.count; }

const char* VehicleSpriteSetName(int slot) {
    return slot >= 0 && slot < kVehicleSpriteSetSlots ? gNames.names[slot] : "";
}
