/*
 * Keeps the pointer to the current battle's records and gives bounds-checked access to them. The
 * counts and lookups go through gCurrent, so SetCurrentBattleUnits decides which battle a thread
 * works on. The Find functions answer null for a bad side or index, while the At functions build
 * on them and end the program instead. Results refer to the stored elements themselves, so a
 * change made through them changes the battle. The last helpers follow the links between teams,
 * soldiers and vehicles with the same null answers.
 */
#include "battle/units/BattleRecords.h"

#include <cstdlib>

#include "battle/units/CommandTeams.h"
#include "core/FatalDataError.h"
#include "core/ResourceLibrary.h"
#include "data/DataTables.h"

namespace {

// There is one such record for the whole process, so threads that set no battle share it and must
// not write to it at the same time.
BattleUnits gDefaultUnits;
// Current per thread: the line-of-sight build's workers each make their own
// probe battle current. A thread that sets none has the process's own
// (empty) record, never the battle of another thread.
thread_local BattleUnits* gCurrent = &gDefaultUnits;

constexpr int kRowOutsideTableString = 31460;

// Never returns, which lets the At functions dereference their pointer right after the null check.
[[noreturn]] void BadIndex(const char* table, int index) {
    FatalDataError(FormatStringRef(kRowOutsideTableString, {index, table}));
    // FatalDataError ends the program; a test hook that returns lands here.
    std::abort();
}

// A side other than 0 or 1 takes the plain name, so SoldierAt(2, 5) reports "battle soldier" with
// index 5.
const char* SideTable(int side, const char* side0, const char* side1, const char* other) {
    return side == 0 ? side0 : side == 1 ? side1 : other;
}

}  // namespace

BattleUnits::BattleUnits() : commandTeams(std::make_unique<CommandTeamLists>()) {}
BattleUnits::~BattleUnits() = default;

BattleUnits& CurrentBattleUnits() { return *gCurrent; }

// Null selects the default record, so gCurrent is never null and its users need no check. The
// caller keeps ownership and should hand the returned pointer back here before its own units are
// destroyed.
BattleUnits* SetCurrentBattleUnits(BattleUnits* units) {
    BattleUnits* previous = gCurrent;
    gCurrent = units != nullptr ? units : &gDefaultUnits;
    return previous;
}

void ResetWeaponState(WeaponState* state, int side) {
    *state = WeaponState{};
    // Must follow the reset, which would otherwise overwrite the target side.
    state->targetSide = static_cast<int8_t>(OpposingSide(side));
}

int SoldierCount(int side) {
    // A bad side counts as empty, so a loop up to this count does not run.
    return side == 0 || side == 1 ? static_cast<int>(gCurrent->sides[side].soldiers.size()) : 0;
}
int VehicleCount(int side) {
    return side == 0 || side == 1 ? static_cast<int>(gCurrent->sides[side].vehicles.size()) : 0;
}
int TeamSlotCount(int side) {
    return side == 0 || side == 1 ? static_cast<int>(gCurrent->sides[side].teams.size()) : 0;
}
// This is a stored number, not the size of the team list, and FindTeam does not look at it.
int TeamsInUse(int side) { return side == 0 || side == 1 ? gCurrent->sides[side].teamsInUse : 0; }
int WeaponInstanceCount() { return static_cast<int>(gCurrent->weapons.size()); }

BattleSoldier* FindSoldier(int side, int index) {
    if ((side != 0 && side != 1) || index < 0 || index >= SoldierCount(side)) return nullptr;
    return &gCurrent->sides[side].soldiers[static_cast<size_t>(index)];
}
BattleVehicle* FindVehicle(int side, int index) {
    if ((side != 0 && side != 1) || index < 0 || index >= VehicleCount(side)) return nullptr;
    return &gCurrent->sides[side].vehicles[static_cast<size_t>(index)];
}
BattleTeam* FindTeam(int side, int index) {
    if ((side != 0 && side != 1) || index < 0 || index >= TeamSlotCount(side)) return nullptr;
    return &gCurrent->sides[side].teams[static_cast<size_t>(index)];
}
WeaponInstance* FindWeaponInstance(int index) {
    if (index < 0 || index >= WeaponInstanceCount()) return nullptr;
    return &gCurrent->weapons[static_cast<size_t>(index)];
}

BattleSoldier& SoldierAt(int side, int index) {
    BattleSoldier* s = FindSoldier(side, index);
    if (s == nullptr) BadIndex(SideTable(side, "side 0 battle soldier", "side 1 battle soldier", "battle soldier"), index);
    return *s;
}
BattleVehicle& VehicleAt(int side, int index) {
    BattleVehicle* v = FindVehicle(side, index);
    if (v == nullptr) BadIndex(SideTable(side, "side 0 battle vehicle", "side 1 battle vehicle", "battle vehicle"), index);
    return *v;
}
BattleTeam& TeamAt(int side, int index) {
    BattleTeam* t = FindTeam(side, index);
    if (t == nullptr) BadIndex(SideTable(side, "side 0 battle team", "side 1 battle team", "battle team"), index);
    return *t;
}
WeaponInstance& WeaponInstanceAt(int index) {
    WeaponInstance* w = FindWeaponInstance(index);
    if (w == nullptr) BadIndex("weapon instance", index);
    return *w;
}

BattleTeam* FindTeamInPlayForRequest(int side, int index) {
    // With 5 teams in use and 9 slots, index 6 gives null here although FindTeam would return the
    // slot. A negative index passes this line and is caught by FindTeam.
    if (index >= TeamsInUse(side)) return nullptr;
    BattleTeam* t = FindTeam(side, index);
    if (t == nullptr) return nullptr;
    if ((t->status != kTeamInPlay && t->status != kTeamDetached) || t->data.teamType == -1) return nullptr;
    return t;
}

BattleVehicle* TeamVehicle(const BattleTeam& t) { return FindVehicle(t.side, TeamVehicleIndex(t)); }

BattleSoldier* MemberAt(const BattleTeam& t, int slot) {
    // Guards the read of the members array. The soldier index found there is checked by
    // FindSoldier, so a slot holding -1 gives null.
    if (slot < 0 || slot >= kMemberSlots) return nullptr;
    return FindSoldier(t.side, t.data.members[slot]);
}

// The stored team index has meaning only together with the soldier's own side.
BattleTeam* SoldierTeam(const BattleSoldier& s) { return FindTeam(s.side, s.team); }

BattleTeam* VehicleOwner(const BattleVehicle& v) { return FindTeam(v.side, v.ownerTeam); }
