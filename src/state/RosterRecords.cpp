/*
 * Turns soldier, vehicle and team records into stored bytes and back, one field at a time, and
 * makes the blank data new records start from. A record function handles the index and side, then
 * passes the data block to a file-local helper. Writer and reader of a pair must list the same
 * fields in the same order, or everything after the first difference is read from the wrong place.
 * The calls are chained with &&, so the first failure ends the chain and gives false. Readers fill
 * a local record and copy it out once it is complete, so a failed read leaves the caller's record
 * as it was.
 */
#include "state/RosterRecords.h"

#include <cstring>

#include "state/BinaryFields.h"

RosterSoldierData MakeBlankSoldierData() {
    RosterSoldierData d{};
    std::strcpy(d.name, "Unknown");
    // Zero would be a real type row, slot and rank, so the "none" values have to be set over the
    // cleared struct.
    d.soldierType = -1;
    d.teamSlot = 255;
    d.rank = 255;
    return d;
}

RosterVehicleData MakeVehicleData(int16_t vehicleType) {
    RosterVehicleData d{};
    d.vehicleType = vehicleType;
    return d;
}

namespace {
// The fields add up to the struct's 68 bytes: 32 of name, 2 + 1 + 1, seven 16-bit values, 5 + 1 +
// 1 + 7 single bytes and the 4 of roleCode.
bool WriteSoldierData(FILE* f, const RosterSoldierData& d) {
    bool ok = WriteBytes(f, d.name, sizeof d.name) && WriteI16(f, d.soldierType) && WriteU8(f, d.teamSlot) &&
              WriteU8(f, d.rank) && WriteI16(f, d.combinedRating) && WriteI16(f, d.attributeA) &&
              WriteI16(f, d.attributeB) && WriteI16(f, d.experience) && WriteI16(f, d.morale) &&
              WriteI16(f, d.role) && WriteI16(f, d.servicePoints) && WriteBytes(f, d.awards, 5) &&
              WriteU8(f, d.wounds) && WriteU8(f, d.health) && WriteBytes(f, d.battleCounters, 7) &&
              WriteI32(f, d.roleCode);
    return ok;
}

bool ReadSoldierData(FILE* f, RosterSoldierData* d) {
    RosterSoldierData r{};
    bool ok = ReadBytes(f, r.name, sizeof r.name) && ReadI16(f, &r.soldierType) && ReadU8(f, &r.teamSlot) &&
              ReadU8(f, &r.rank) && ReadI16(f, &r.combinedRating) && ReadI16(f, &r.attributeA) &&
              ReadI16(f, &r.attributeB) && ReadI16(f, &r.experience) && ReadI16(f, &r.morale) &&
              ReadI16(f, &r.role) && ReadI16(f, &r.servicePoints) && ReadBytes(f, r.awards, 5) &&
              ReadU8(f, &r.wounds) && ReadU8(f, &r.health) && ReadBytes(f, r.battleCounters, 7) &&
              ReadI32(f, &r.roleCode);
    if (!ok) return false;
    // The name comes from the file as 32 raw bytes, so the last one is forced to NUL in case none
    // was stored.
    r.name[sizeof r.name - 1] = '\0';
    *d = r;
    return true;
}

bool WriteVehicleData(FILE* f, const RosterVehicleData& d) {
    return WriteI16(f, d.vehicleType) && WriteBytes(f, d.gunDamage, 6) && WriteU8(f, d.hullDamage) &&
           WriteU8(f, d.stateDamage);
}

bool ReadVehicleData(FILE* f, RosterVehicleData* d) {
    RosterVehicleData r{};
    if (!(ReadI16(f, &r.vehicleType) && ReadBytes(f, r.gunDamage, 6) && ReadU8(f, &r.hullDamage) &&
          ReadU8(f, &r.stateDamage)))
        return false;
    *d = r;
    return true;
}

bool WriteTeamData(FILE* f, const RosterTeamData& d) {
    bool ok = WriteBytes(f, d.name, sizeof d.name) && WriteI16(f, d.teamType);
    // All sixteen stored slots are written, not just the ten active ones, which keeps the record
    // at a fixed size.
    for (int k = 0; ok && k < kRosterMemberSlots; ++k) ok = WriteI16(f, d.members[k]);
    return ok && WriteU8(f, d.vehicle) && WriteU8(f, 0) && WriteI16(f, d.averageAdjustedMorale) &&
           WriteI16(f, d.averageExperience) && WriteI16(f, d.pointValue) && WriteI16(f, d.averageMorale) &&
           WriteI32(f, d.formationId) && WriteI32(f, d.value) && WriteI32(f, d.slot);
}

bool ReadTeamData(FILE* f, RosterTeamData* d) {
    RosterTeamData r{};
    bool ok = ReadBytes(f, r.name, sizeof r.name) && ReadI16(f, &r.teamType);
    for (int k = 0; ok && k < kRosterMemberSlots; ++k) ok = ReadI16(f, &r.members[k]);
    ok = ok && ReadU8(f, &r.vehicle) && ReadU8(f, &r.unused) && ReadI16(f, &r.averageAdjustedMorale) &&
         ReadI16(f, &r.averageExperience) && ReadI16(f, &r.pointValue) && ReadI16(f, &r.averageMorale) &&
         ReadI32(f, &r.formationId) && ReadI32(f, &r.value) && ReadI32(f, &r.slot);
    if (!ok) return false;
    r.name[sizeof r.name - 1] = '\0';
    // The writer puts 0 here whatever the field holds, so memory is made to agree with that.
    r.unused = 0;
    *d = r;
    return true;
}
}  // namespace

bool WriteSoldierRecord(FILE* f, const RosterSoldier& s) {
    return WriteU16(f, s.index) && WriteU8(f, s.side) && WriteU8(f, 0) && WriteSoldierData(f, s.data);
}

bool ReadSoldierRecord(FILE* f, RosterSoldier* s) {
    RosterSoldier r;
    // Read to step over the filler byte after side; its value is dropped.
    uint8_t pad = 0;
    if (!(ReadU16(f, &r.index) && ReadU8(f, &r.side) && ReadU8(f, &pad) && ReadSoldierData(f, &r.data))) return false;
    *s = r;
    return true;
}

bool WriteVehicleRecord(FILE* f, const RosterVehicle& v) {
    // No filler byte here: 1 + 1 + 10 bytes already make the stored size of 12.
    return WriteU8(f, v.index) && WriteU8(f, v.side) && WriteVehicleData(f, v.data);
}

bool ReadVehicleRecord(FILE* f, RosterVehicle* v) {
    RosterVehicle r;
    if (!(ReadU8(f, &r.index) && ReadU8(f, &r.side) && ReadVehicleData(f, &r.data))) return false;
    *v = r;
    return true;
}

bool WriteTeamRecord(FILE* f, const RosterTeam& t) {
    return WriteU16(f, t.index) && WriteU8(f, t.side) && WriteU8(f, 0) && WriteTeamData(f, t.data);
}

bool ReadTeamRecord(FILE* f, RosterTeam* t) {
    RosterTeam r;
    uint8_t pad = 0;
    if (!(ReadU16(f, &r.index) && ReadU8(f, &r.side) && ReadU8(f, &pad) && ReadTeamData(f, &r.data))) return false;
    *t = r;
    return true;
}
