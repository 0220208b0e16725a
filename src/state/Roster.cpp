// Rosters: construction, accessors, lookups and the saved block.
#include "state/Roster.h"

#include <cassert>

#include "state/BinaryFields.h"
#include "state/RosterInvariants.h"
#include "state/TypeTableQueries.h"

namespace {
// Upper bounds of a roster block. Soldier and team indices are 16-bit; vehicle
// references are compared as signed bytes, so only 128 vehicles can be named.
constexpr int32_t kMaxSavedSoldiers = 65535;
// Equals the count at which AddTeam starts to refuse, so a block within this bound cannot lose a
// team to that limit.
constexpr int32_t kMaxSavedTeams = 65535;
}  // namespace

Roster::Roster() = default;
Roster::Roster(uint8_t s) : side(s) {}
Roster::~Roster() { side = 255; }

void Roster::Reset(uint8_t newSide) {
    ClearSoldiers();
    ClearVehicles();
    ClearTeams();
    side = newSide;
}

void Roster::ClearSoldiers() { soldiers.clear(); }
void Roster::ClearVehicles() { vehicles.clear(); }
void Roster::ClearTeams() { teams.clear(); }

// The self check comes first because clearing would empty the source. The side is set before the
// adds, which resolve a record side of 255 against it. A team whose formationId has a zero low
// byte gets a fresh number on its way through AddTeam.
void Roster::Assign(const Roster& other) {
    if (&other == this) return;
    ClearSoldiers();
    ClearVehicles();
    ClearTeams();
    side = other.side;
    for (const auto& s : other.soldiers)
        if (s) AddSoldier(s->side, s->data);
    for (const auto& v : other.vehicles)
        if (v) AddVehicle(v->side, v->data);
    for (const auto& t : other.teams)
        if (t) AddTeam(t->side, t->data);
}

// The pointer leads to the heap record owned by the vector's unique_ptr, so it survives adds and
// renumbering and ends when that record is removed.
RosterSoldierData* Roster::SoldierEntry(int i) const {
    if (i < 0 || i >= SoldierCount() || !soldiers[i]) return nullptr;
    return &soldiers[i]->data;
}
RosterVehicleData* Roster::VehicleEntry(int i) const {
    if (i < 0 || i >= VehicleCount() || !vehicles[i]) return nullptr;
    return &vehicles[i]->data;
}
RosterTeamData* Roster::TeamEntry(int i) const {
    if (i < 0 || i >= TeamCount() || !teams[i]) return nullptr;
    return &teams[i]->data;
}
int16_t Roster::TeamTypeId(int i) const {
    const RosterTeamData* t = TeamEntry(i);
    return t ? t->teamType : -1;
}
int32_t Roster::TeamFormationId(int i) const {
    const RosterTeamData* t = TeamEntry(i);
    return t ? t->formationId : -1;
}
int32_t Roster::TeamSlot(int i) const {
    const RosterTeamData* t = TeamEntry(i);
    return t ? t->slot : -1;
}
bool Roster::TeamAssigned(int i) const { return TeamSlot(i) != -1; }
bool Roster::TeamHasVehicle(int i) const {
    const RosterTeamData* t = TeamEntry(i);
    return t && t->vehicle != kNoVehicle;
}
int16_t Roster::VehicleType(int i) const {
    const RosterVehicleData* v = VehicleEntry(i);
    return v ? v->vehicleType : -1;
}
int16_t Roster::TeamVehicleType(int i) const {
    const RosterTeamData* t = TeamEntry(i);
    if (!t || t->vehicle == kNoVehicle) return -1;
    // The cast keeps indices 0 to 127 as they are and turns higher bytes negative: 200 becomes
    // -56, which VehicleEntry rejects, so the result is -1.
    return VehicleType(static_cast<int8_t>(t->vehicle));
}
// Counts filled active slots wherever they lie. MoveMember and RefitTeams take the count as the
// next free slot, which holds when the filled slots come first.
int Roster::TeamMemberCount(int i) const {
    const RosterTeamData* t = TeamEntry(i);
    if (!t) return 0;
    int n = 0;
    for (int k = 0; k < kRosterActiveSlots; ++k)
        if (t->members[k] != -1) ++n;
    return n;
}
bool Roster::VehicleDamaged(int i) const {
    const RosterVehicleData* v = VehicleEntry(i);
    if (!v) return false;
    for (uint8_t g : v->gunDamage)
        if (g) return true;
    return v->hullDamage || v->stateDamage;
}
bool Roster::RepairVehicle(int i) {
    RosterVehicleData* v = VehicleEntry(i);
    if (!v) return false;
    for (uint8_t& g : v->gunDamage) g = 0;
    v->hullDamage = 0;
    v->stateDamage = 0;
    return true;
}

int Roster::FindTeamBySlot(int32_t slot) const {
    for (int i = 0; i < TeamCount(); ++i)
        if (teams[i] && teams[i]->data.slot == slot) return i;
    return -1;
}
int Roster::FindTeamByFormationId(int32_t id) const {
    for (int i = 0; i < TeamCount(); ++i)
        if (teams[i] && teams[i]->data.formationId == id) return i;
    return -1;
}
// Looks at the active slots and not at the carried ones. The soldier must be a real index, since
// -1 marks a free slot and would match one.
int Roster::FindTeamOfSoldier(int soldier) const {
    for (int i = 0; i < TeamCount(); ++i) {
        if (!teams[i]) continue;
        for (int k = 0; k < kRosterActiveSlots; ++k)
            if (teams[i]->data.members[k] == soldier) return i;
    }
    return -1;
}
int Roster::FindTeamOfType(int16_t type, int start) const {
    for (int i = start < 0 ? 0 : start; i < TeamCount(); ++i)
        if (teams[i] && teams[i]->data.teamType == type) return i;
    return -1;
}

// Gives a low byte for formationId from 1 to 255; 0 is left out because it stands for no number.
// The search starts at the team count and wraps from 255 to 1. With three teams numbered 1, 3 and
// 4 it tries 3, then 4, and returns 5.
int Roster::FreeTeamId() const {
    // More than 255 teams cannot all carry distinct ids; the search then gives
    // up and returns one that is in use.
    assert(TeamCount() <= 255 && "more teams than team identifiers");
    int candidate = TeamCount() >= 2 ? TeamCount() : 1;
    if (candidate > 255) candidate = 1;
    for (int tries = 0; tries < 255; ++tries) {
        bool used = false;
        for (const auto& t : teams)
            if (t && (t->data.formationId & 0xFF) == candidate) {
                used = true;
                break;
            }
        if (!used) return candidate;
        candidate = candidate == 255 ? 1 : candidate + 1;
    }
    return candidate;
}

bool Roster::CanTakeTeam(uint8_t teamSide, const RosterTeamData& data) const {
    if (teamSide != side) return false;
    for (int k = 0; k < kRosterActiveSlots; ++k) {
        if (data.members[k] == -1) continue;
        for (const auto& t : teams) {
            if (!t) continue;
            for (int j = 0; j < kRosterActiveSlots; ++j)
                if (t->data.members[j] == data.members[k]) return false;
        }
    }
    return true;
}

// Rank and rating are both the bar to beat and the result, so a caller can carry them from roster
// to roster to find the best of several. Ranks compare as signed bytes: 255 counts as -1 and lies
// below rank 0. Starting at rank 2 and rating 50, a soldier with 2 and 60 wins, and a later one
// with 3 and 10 replaces him. When nobody is better, all three outputs keep their values.
bool Roster::FindBestSoldier(uint8_t* rank, int16_t* rating, int* index) const {
    int8_t bestRank = static_cast<int8_t>(*rank);
    int16_t bestRating = *rating;
    int best = -1;
    for (int i = 0; i < SoldierCount(); ++i) {
        if (!soldiers[i]) continue;
        const RosterSoldierData& d = soldiers[i]->data;
        int8_t r = static_cast<int8_t>(d.rank);
        if (r > bestRank || (r == bestRank && d.combinedRating > bestRating)) {
            bestRank = r;
            bestRating = d.combinedRating;
            best = i;
        }
    }
    if (best < 0) return false;
    *rank = static_cast<uint8_t>(bestRank);
    *rating = bestRating;
    *index = best;
    return true;
}

void SortRosterTeams(Roster* roster) {
    if (roster) roster->SortTeams();
}

// --- saved block -------------------------------------------------------------

bool Roster::Write(FILE* f) const {
    if (!f) return false;
    // Each section is a count followed by its records, in the order Read expects. After the first
    // failed write the && skips the remaining ones. Entries are dereferenced directly, so none may
    // be null.
    bool ok = WriteI32(f, SoldierCount());
    for (const auto& s : soldiers) ok = ok && WriteSoldierRecord(f, *s);
    ok = ok && WriteI32(f, VehicleCount());
    for (const auto& v : vehicles) ok = ok && WriteVehicleRecord(f, *v);
    ok = ok && WriteI32(f, TeamCount());
    for (const auto& t : teams) ok = ok && WriteTeamRecord(f, *t);
    return ok;
}

namespace {
// Every value of a read team that later code uses as an index.
bool TeamRecordUsable(const RosterTeam& t, int soldierCount, int vehicleCount) {
    if (t.side > 1) return false;
    const RosterTeamData& d = t.data;
    if (d.teamType < -1 || d.teamType >= TeamTypeCount(t.side)) return false;
    for (int k = 0; k < kRosterMemberSlots; ++k)
        if (d.members[k] < -1 || d.members[k] >= soldierCount) return false;
    if (d.vehicle != kNoVehicle && d.vehicle >= vehicleCount) return false;
    return true;
}
}  // namespace

bool Roster::Read(FILE* f) {
    if (!f) return false;
    auto fail = [this]() {
        ClearSoldiers();
        ClearVehicles();
        ClearTeams();
        return false;
    };
    int32_t count = 0;
    // The count is checked before it drives the loop. From here on each failure empties the roster
    // through fail, while a null file has returned earlier and changed nothing.
    if (!ReadI32(f, &count) || count < 0 || count > kMaxSavedSoldiers) return fail();
    ClearSoldiers();
    for (int32_t i = 0; i < count; ++i) {
        RosterSoldier s;
        if (!ReadSoldierRecord(f, &s)) return fail();
        AddSoldier(s.side, s.data);
    }
    // Taken over before the vehicles are added, so that a record side of 255 among them resolves
    // to it. Without soldiers the roster keeps the side it had.
    if (!soldiers.empty()) side = soldiers[0]->side;

    if (!ReadI32(f, &count) || count < 0 || count > kMaxRosterVehicles) return fail();
    ClearVehicles();
    for (int32_t i = 0; i < count; ++i) {
        RosterVehicle v;
        if (!ReadVehicleRecord(f, &v)) return fail();
        AddVehicle(v.side, v.data);
    }

    if (!ReadI32(f, &count) || count < 0 || count > kMaxSavedTeams) return fail();
    ClearTeams();
    for (int32_t i = 0; i < count; ++i) {
        RosterTeam t;
        if (!ReadTeamRecord(f, &t) || !TeamRecordUsable(t, SoldierCount(), VehicleCount())) return fail();
        AddTeam(t.side, t.data);
    }
    // A soldier or vehicle named by two teams would be changed through both.
    if (!CheckRosterInvariants(*this, nullptr)) return fail();

    // The slot decides what a member is: the type and role read from the file are replaced by
    // those the type table gives for his slot. Teams of unknown type leave their members as read.
    for (const auto& t : teams) {
        TeamTypeInfo info;
        if (!GetTeamTypeInfo(t->side, t->data.teamType, &info)) continue;
        for (int k = 0; k < kRosterActiveSlots; ++k) {
            RosterSoldierData* s = SoldierEntry(t->data.members[k]);
            if (!s) continue;
            s->soldierType = info.slotSoldierType[k];
            s->role = info.slotRole[k];
        }
    }
    // Without teams the soldiers are all kept. Otherwise a soldier stays only if a team lists him
    // in an active slot, his health is below 3 and his type is not -1. The walk runs from the end
    // because RemoveSoldier renumbers the later soldiers, which have been checked already.
    if (!teams.empty()) {
        for (int i = SoldierCount() - 1; i >= 0; --i) {
            const RosterSoldierData& s = soldiers[i]->data;
            if (FindTeamOfSoldier(i) < 0 || s.health >= 3 || s.soldierType == -1) RemoveSoldier(i);
        }
    }
    return true;
}
