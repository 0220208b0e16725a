// Roster operations: adding, removing and moving records with renumbering,
// team building from pools, refits, losses, the purge and the team sort.
#include <algorithm>
#include <cstring>
#include <new>

#include "core/ResourceLibrary.h"
#include "rules/GameRandom.h"
#include "data/WeaponQueries.h"
#include "state/RosterServices.h"
#include "state/Roster.h"
#include "state/TypeTableQueries.h"

namespace {
uint8_t SideOr(uint8_t given, uint8_t own) { return given == 255 ? own : given; }

// A soldier role of -1 fits any slot, and roles 0 and 2 stand in for each other. Other roles need
// an exact match: role 1 fits slot role 1 alone.
bool RoleFits(int16_t soldierRole, int16_t slotRole) {
    return soldierRole == -1 || soldierRole == slotRole || (soldierRole == 0 && slotRole == 2) ||
           (soldierRole == 2 && slotRole == 0);
}
}  // namespace

// --- adding --------------------------------------------------------------------

int Roster::AddSoldier(uint8_t recordSide, const RosterSoldierData& data) {
    if (SoldierCount() >= 65535) return -1;
    auto s = std::unique_ptr<RosterSoldier>(new (std::nothrow) RosterSoldier);
    if (!s) return -1;
    s->index = static_cast<uint16_t>(SoldierCount());
    s->side = SideOr(recordSide, side);
    s->data = data;
    s->data.name[sizeof s->data.name - 1] = '\0';
    soldiers.push_back(std::move(s));
    return SoldierCount() - 1;
}

int Roster::AddVehicle(uint8_t recordSide, const RosterVehicleData& data) {
    // A 129th vehicle could not be named by a team (references are signed bytes).
    if (VehicleCount() >= kMaxRosterVehicles) return -1;
    auto v = std::unique_ptr<RosterVehicle>(new (std::nothrow) RosterVehicle);
    if (!v) return -1;
    v->index = static_cast<uint8_t>(VehicleCount());
    v->side = SideOr(recordSide, side);
    v->data = data;
    vehicles.push_back(std::move(v));
    return VehicleCount() - 1;
}

int Roster::AddTeam(uint8_t recordSide, const RosterTeamData& data) {
    if (TeamCount() >= 65535) return -1;
    auto t = std::unique_ptr<RosterTeam>(new (std::nothrow) RosterTeam);
    if (!t) return -1;
    t->index = static_cast<uint16_t>(TeamCount());
    t->side = SideOr(recordSide, side);
    t->data = data;
    t->data.name[sizeof t->data.name - 1] = '\0';
    // The number is chosen before the push, so the new record takes no part in the search. With
    // teams numbered 1 to 3 in the roster, 0x0200 becomes 0x0204. A non-zero low byte is kept as
    // given, even if another team has it.
    if ((t->data.formationId & 0xFF) == 0) t->data.formationId |= FreeTeamId();
    teams.push_back(std::move(t));
    return TeamCount() - 1;
}

// --- removing ------------------------------------------------------------------

bool Roster::RemoveSoldier(int i) {
    // Later soldiers first move down one position and get new indices, then the references in the
    // teams follow. Callers that hold soldier indices must expect those above i to drop by one.
    if (i < 0 || i >= SoldierCount()) return false;
    soldiers.erase(soldiers.begin() + i);
    for (int k = i; k < SoldierCount(); ++k) soldiers[k]->index = static_cast<uint16_t>(k);
    bool closed = false;
    for (auto& t : teams) {
        if (!t) continue;
        int16_t* m = t->data.members;
        // Runs from the last slot so that entries pulled down into the gap are already renumbered.
        // Removing soldier 2 from 5, 2, 7: 7 becomes 6, the gap closes to 5, 6, then 5 becomes 4,
        // giving 4, 6. Going forward, the 7 would slide into a slot already passed and keep its
        // old number.
        for (int k = kRosterActiveSlots - 1; k >= 0; --k) {
            if (m[k] > i) {
                --m[k];
            } else if (m[k] == i && !closed) {
                for (int j = k; j < kRosterActiveSlots - 1; ++j) m[j] = m[j + 1];
                m[kRosterActiveSlots - 1] = -1;
                closed = true;
            }
        }
        // The carried slots 10..15 are renumbered too, so that no reference
        // outlives the soldier it named.
        for (int k = kRosterActiveSlots; k < kRosterMemberSlots; ++k) {
            if (m[k] > i) --m[k];
            else if (m[k] == i) m[k] = -1;
        }
    }
    return true;
}

bool Roster::RemoveVehicle(int i) {
    if (i < 0 || i >= VehicleCount()) return false;
    vehicles.erase(vehicles.begin() + i);
    for (int k = i; k < VehicleCount(); ++k) vehicles[k]->index = static_cast<uint8_t>(k);
    for (auto& t : teams) {
        // The unassigned mark must be passed over, since 255 is greater than any vehicle index and
        // would be counted down to 254.
        if (!t || t->data.vehicle == kNoVehicle) continue;
        if (t->data.vehicle > i) --t->data.vehicle;
        else if (t->data.vehicle == i) t->data.vehicle = kNoVehicle;
    }
    return true;
}

bool Roster::RemoveTeam(int i, bool withMembers) {
    if (i < 0 || i >= TeamCount()) return false;
    if (withMembers && teams[i]) {
        // Runs from the last slot, because RemoveSoldier closes the gap it leaves, and reads each
        // member afresh, because it also renumbers. With members 5 and 3, removing 3 turns the 5
        // into 4, and 4 is what the next step removes.
        for (int k = kRosterActiveSlots - 1; k >= 0; --k) {
            int m = teams[i]->data.members[k];
            if (m != -1) RemoveSoldier(m);
        }
        if (teams[i]->data.vehicle != kNoVehicle) RemoveVehicle(teams[i]->data.vehicle);
    }
    teams.erase(teams.begin() + i);
    for (int k = i; k < TeamCount(); ++k) teams[k]->index = static_cast<uint16_t>(k);
    return true;
}

// --- moving between rosters ----------------------------------------------------

int Roster::TransferSoldier(Roster& source, int i, int slotValue) {
    const RosterSoldierData* d = source.SoldierEntry(i);
    if (!d || &source == this) return -1;
    // The copy is added before the original is removed, so a refusal leaves the source as it was.
    // No team here names the new soldier yet; the caller has to store the returned index.
    int n = AddSoldier(source.soldiers[i]->side, *d);
    if (n < 0) return -1;
    source.RemoveSoldier(i);
    soldiers[n]->data.teamSlot = slotValue == -1 ? 255 : static_cast<uint8_t>(slotValue);
    return n;
}

int Roster::TransferVehicle(Roster& source, int i) {
    const RosterVehicleData* d = source.VehicleEntry(i);
    if (!d || &source == this) return -1;
    int n = AddVehicle(source.vehicles[i]->side, *d);
    if (n < 0) return -1;
    source.RemoveVehicle(i);
    return n;
}

int Roster::TransferTeam(Roster& source, int row, int32_t slot) {
    const RosterTeamData* d = source.TeamEntry(row);
    if (!d || &source == this) return -1;
    RosterTeamData copy = *d;
    const uint8_t teamSide = source.teams[row]->side;
    if (copy.vehicle != kNoVehicle) {
        // Refused up front: a team must not arrive with its vehicle left behind.
        if (VehicleCount() >= kMaxRosterVehicles) return -1;
        int v = TransferVehicle(source, copy.vehicle);
        copy.vehicle = v < 0 ? kNoVehicle : static_cast<uint8_t>(v);
        source.teams[row]->data.vehicle = kNoVehicle;
    }
    // Last slot first, because each transfer closes the gap in the source row. The indices come
    // from that row and not from the copy, whose old numbers go stale after the first move. Source
    // members 4 and 6 moving into a roster of ten soldiers become 11 and 10.
    for (int k = kRosterActiveSlots - 1; k >= 0; --k) {
        int m = source.teams[row]->data.members[k];
        if (m == -1) continue;
        int n = TransferSoldier(source, m, k);
        copy.members[k] = static_cast<int16_t>(n);
    }
    // The carried values are indices into the source and mean nothing in this roster.
    for (int k = kRosterActiveSlots; k < kRosterMemberSlots; ++k) copy.members[k] = -1;
    int t = AddTeam(teamSide, copy);
    source.RemoveTeam(row, false);
    if (t >= 0) teams[t]->data.slot = slot;
    return t;
}

int Roster::TransferTeamAs(Roster& source, int row, int32_t formationId, int32_t slot) {
    int t = TransferTeam(source, row, slot);
    if (t < 0) return -1;
    // The upper 24 bits come from formationId and the low byte from FreeTeamId, which also sees
    // the number the team arrived with as used. With 4 as the free number, 0x0500 becomes 0x0504.
    teams[t]->data.formationId = static_cast<int32_t>((static_cast<uint32_t>(formationId) & ~0xFFu) |
                                                      static_cast<uint32_t>(FreeTeamId()));
    return t;
}

bool Roster::MoveAll(Roster& target) {
    if (&target == this) return true;
    // Moving from the end spares the remaining entries a renumbering and reverses their order in
    // the target. Team links are dropped: soldiers arrive with slot 255 and the teams are cleared.
    // Entries the target refused, such as vehicles beyond its 128, go with the clearing.
    for (int i = SoldierCount() - 1; i >= 0; --i) target.TransferSoldier(*this, i, -1);
    for (int i = VehicleCount() - 1; i >= 0; --i) target.TransferVehicle(*this, i);
    ClearSoldiers();
    ClearVehicles();
    ClearTeams();
    return true;
}

bool Roster::DisbandTeam(Roster& target, int row) {
    RosterTeamData* d = TeamEntry(row);
    if (!d || &target == this) return false;
    if (d->vehicle != kNoVehicle) {
        target.TransferVehicle(*this, d->vehicle);
        d = TeamEntry(row);
        d->vehicle = kNoVehicle;
    }
    // A reassigned member leaves -1 in his slot, while a transferred one makes RemoveSoldier close
    // the row. Working from the last slot down, both leave the slots still to be visited in place.
    for (int k = kRosterActiveSlots - 1; k >= 0; --k) {
        int m = teams[row]->data.members[k];
        if (m == -1) continue;
        if (ReassignMember(row, k)) continue;
        target.TransferSoldier(*this, teams[row]->data.members[k], -1);
    }
    RemoveTeam(row, false);
    return true;
}

// --- within one roster -----------------------------------------------------------

bool Roster::MoveMember(int fromTeam, int fromSlot, int toTeam) {
    if (fromTeam < 0 || fromTeam >= TeamCount() || fromSlot < 0 || fromSlot > 9) return false;
    RosterTeamData* from = TeamEntry(fromTeam);
    RosterTeamData* to = TeamEntry(toTeam);
    if (!from || !to || from == to || from->members[fromSlot] == -1) return false;
    TeamTypeInfo info;
    if (!GetTeamTypeInfo(teams[toTeam]->side, to->teamType, &info)) return false;
    int count = TeamMemberCount(toTeam);
    // The count serves as the next free slot, which needs a row without gaps. Members 3, -1, 8
    // give a count of 2, slot 2 is taken, and the move is refused.
    if (count >= info.memberCount || count >= kRosterActiveSlots || to->members[count] != -1) return false;
    int s = from->members[fromSlot];
    to->members[count] = static_cast<int16_t>(s);
    from->members[fromSlot] = -1;
    RosterSoldierData& sd = soldiers[s]->data;
    sd.teamSlot = static_cast<uint8_t>(count);
    sd.soldierType = info.slotSoldierType[count];
    sd.role = info.slotRole[count];
    return true;
}

bool Roster::ReassignMember(int fromTeam, int fromSlot) {
    const RosterTeamData* from = TeamEntry(fromTeam);
    if (!from || fromSlot < 0 || fromSlot > 9) return false;
    const RosterSoldierData* s = SoldierEntry(from->members[fromSlot]);
    if (!s) return false;
    // Offers the soldier to the other teams in order. A team qualifies with at least one member
    // and a free place.
    for (int t = 0; t < TeamCount(); ++t) {
        if (t == fromTeam || !teams[t]) continue;
        int count = TeamMemberCount(t);
        TeamTypeInfo info;
        if (count < 1 || !GetTeamTypeInfo(teams[t]->side, teams[t]->data.teamType, &info)) continue;
        if (count >= info.memberCount) continue;
        // The comparison covers the last filled slot and those after it: with 2 of 5 places
        // filled, slots 1 to 4. A match decides that the team takes him; MoveMember then seats him
        // in slot 2.
        for (int j = count - 1; j <= info.memberCount - 1 && j < kRosterActiveSlots; ++j) {
            if (j < 0) continue;
            if (s->soldierType == info.slotSoldierType[j] && s->role == info.slotRole[j] &&
                MoveMember(fromTeam, fromSlot, t))
                return true;
        }
    }
    return false;
}

// --- team building -----------------------------------------------------------------

int Roster::MinimumMembers(int side, int teamType) {
    // The requirement grows with the nominal strength and stops at 3. Without a vehicle, 2 gives
    // 1, 4 gives 2 and 5 gives 3; with one, 2 already gives 2 and 4 gives 3. Unknown types give 0,
    // so no headcount falls short of it.
    if (side == -1 || teamType == -1) return 0;
    TeamTypeInfo info;
    if (!GetTeamTypeInfo(side, teamType, &info)) return 0;
    int n = info.memberCount;
    if (!info.HasVehicle()) return n <= 2 ? 1 : n <= 4 ? 2 : 3;
    return n <= 1 ? 1 : n <= 3 ? 2 : 3;
}

int Roster::FindVehicleForTeamType(int teamType, int start) const {
    TeamTypeInfo info;
    if (!GetTeamTypeInfo(side, teamType, &info) || !info.HasVehicle()) return -1;
    for (int i = start < 0 ? 0 : start; i < VehicleCount(); ++i) {
        int16_t vt = VehicleType(i);
        // A variant of -1 is passed over because VehicleType also gives -1 for a missing entry,
        // and the two would match.
        for (int16_t variant : info.variant)
            if (variant != -1 && variant == vt) return i;
    }
    return -1;
}

int Roster::FirstPoolVehicleFor(int teamType) const {
    for (int i = FindVehicleForTeamType(teamType, 0); i >= 0; i = FindVehicleForTeamType(teamType, i + 1))
        if (!VehicleDamaged(i)) return i;
    return -1;
}

int Roster::CreateTeamFromType(int32_t formationId, int teamType) {
    TeamTypeInfo info;
    if (!GetTeamTypeInfo(side, teamType, &info)) return -1;
    RosterTeamData d;
    InitRosterTeamData(&d);
    d.teamType = static_cast<int16_t>(teamType);
    d.pointValue = info.derivedValue;
    d.formationId = static_cast<int32_t>((static_cast<uint32_t>(formationId) & ~0xFFu) |
                                         static_cast<uint32_t>(FreeTeamId()));
    SetRosterTeamName(side, &d, -1);
    return AddTeam(side, d);
}

bool Roster::CreateTeamFromPool(int32_t formationId, Roster& pool, int teamType) {
    // The checks and the choice of vehicle and soldiers come before the first change, so a refusal
    // leaves both rosters as they were. A teamType of -1 asks for nothing and counts as success.
    if (teamType == -1) return true;
    TeamTypeInfo info;
    if (!GetTeamTypeInfo(side, teamType, &info) || &pool == this) return false;
    int vehicle = -1;
    if (info.HasVehicle()) {
        vehicle = pool.FirstPoolVehicleFor(teamType);
        if (vehicle < 0) return false;
    }
    const int minimum = MinimumMembers(side, teamType);
    if (pool.SoldierCount() < minimum) return false;
    std::vector<int> matched;
    bool taken[kTeamTypeSlots] = {};
    const int slots = std::min(info.memberCount, kTeamTypeSlots);
    // Each pool soldier, in pool order, takes the first untaken slot that fits his type and role,
    // until the slots are full. The recorded pool indices are therefore ascending, which the
    // transfer loop below relies on.
    for (int s = 0; s < pool.SoldierCount() && static_cast<int>(matched.size()) < slots; ++s) {
        const RosterSoldierData& d = pool.soldiers[s]->data;
        for (int i = 0; i < slots; ++i) {
            if (taken[i] || info.slotSoldierType[i] != d.soldierType || !RoleFits(d.role, info.slotRole[i])) continue;
            taken[i] = true;
            matched.push_back(s);
            break;
        }
    }
    if (static_cast<int>(matched.size()) < minimum) return false;
    // Tested before the team is created, because a later refusal by AddVehicle would leave a
    // vehicle team without its vehicle.
    if (info.HasVehicle() && VehicleCount() >= kMaxRosterVehicles) return false;
    int t = CreateTeamFromType(formationId, teamType);
    if (t < 0) return false;
    if (vehicle >= 0) {
        int v = TransferVehicle(pool, vehicle);
        if (v >= 0) {
            teams[t]->data.vehicle = static_cast<uint8_t>(v);
            SetRosterTeamName(side, &teams[t]->data, VehicleType(v));
        }
    }
    // Moving a soldier out renumbers the later pool soldiers; the last
    // recorded is moved first so the earlier recorded indices stay valid.
    int slot = 0;
    // Slots are dealt out in this reversed order: recorded indices 2, 5 and 9 put soldier 9 in
    // slot 0, 5 in slot 1 and 2 in slot 2. Each then gets the type and role of the slot he sits
    // in.
    for (auto it = matched.rbegin(); it != matched.rend(); ++it, ++slot) {
        int n = TransferSoldier(pool, *it, slot);
        if (n < 0) continue;
        teams[t]->data.members[slot] = static_cast<int16_t>(n);
        soldiers[n]->data.soldierType = info.slotSoldierType[slot];
        soldiers[n]->data.role = info.slotRole[slot];
    }
    SortRosterTeamMembers(side, this, t);
    return true;
}

bool Roster::FillTeamsFromList(int32_t formationId, Roster& pool, const std::vector<int16_t>& teamTypes) {
    if (teamTypes.empty() || pool.SoldierCount() == 0) return false;
    // A type lands here when enough teams of it exist or a build fails, and later entries of it
    // are passed over. The final true means that the list was worked through, not that a team was
    // built.
    std::vector<int16_t> handled;
    for (size_t p = 0; p < teamTypes.size(); ++p) {
        int16_t d = teamTypes[p];
        if (std::find(handled.begin(), handled.end(), d) != handled.end()) continue;
        int have = 0;
        for (int t = 0; t < TeamCount(); ++t)
            if (TeamTypeId(t) == d) ++have;
        int wanted = static_cast<int>(std::count(teamTypes.begin() + static_cast<long>(p), teamTypes.end(), d));
        if (have >= wanted) {
            handled.push_back(d);
        } else if (!CreateTeamFromPool(formationId, pool, d)) {
            handled.push_back(d);
        }
    }
    return true;
}

bool Roster::RefitTeams(Roster& pool) {
    if (&pool == this) return false;
    // Runs backward, since DisbandTeam removes row t and moves the later rows up. What a disbanded
    // team hands to the pool can still be drawn by the teams yet to come.
    for (int t = TeamCount() - 1; t >= 0; --t) {
        TeamTypeInfo info;
        const int teamSide = teams[t]->side;
        if (!GetTeamTypeInfo(teamSide, teams[t]->data.teamType, &info)) continue;
        if (info.HasVehicle()) {
            bool setAside = false;
            RosterVehicleData damaged{};
            uint8_t& vehicle = teams[t]->data.vehicle;
            if (vehicle != kNoVehicle && VehicleDamaged(vehicle)) {
                damaged = vehicles[vehicle]->data;
                setAside = true;
                vehicle = kNoVehicle;
            }
            if (vehicle == kNoVehicle) {
                int v = pool.FirstPoolVehicleFor(teams[t]->data.teamType);
                if (v >= 0) {
                    int n = TransferVehicle(pool, v);
                    if (n >= 0) teams[t]->data.vehicle = static_cast<uint8_t>(n);
                }
            }
            if (setAside) pool.AddVehicle(side, damaged);
            if (teams[t]->data.vehicle == kNoVehicle) {
                DisbandTeam(pool, t);
                continue;
            }
        }
        const int slots = std::min(info.memberCount, kTeamTypeSlots);
        for (int i = TeamMemberCount(t); i < slots && pool.SoldierCount() > 0; ++i) {
            if (teams[t]->data.members[i] != -1) continue;
            for (int s = 0; s < pool.SoldierCount(); ++s) {
                const RosterSoldierData& d = pool.soldiers[s]->data;
                int16_t role = info.slotRole[i];
                if (d.soldierType != info.slotSoldierType[i]) continue;
                // Stricter than RoleFits: a soldier of role -1 does not fit every slot here.
                if (!(d.role == role || (d.role == 2 && role == 0) || (d.role == 0 && role == 2))) continue;
                int n = TransferSoldier(pool, s, i);
                if (n >= 0) teams[t]->data.members[i] = static_cast<int16_t>(n);
                // After a transfer d refers to a record that is gone, and the later pool indices
                // have shifted, so the scan must end.
                break;
            }
        }
        if (TeamMemberCount(t) < MinimumMembers(teamSide, teams[t]->data.teamType)) {
            DisbandTeam(pool, t);
            continue;
        }
        SortRosterTeamMembers(teamSide, this, t);
        const char* name = teams[t]->data.name;
        if (std::strcmp(name, GetStringRef(28760)) == 0 || std::strcmp(name, GetStringRef(28759)) == 0) {
            std::strncpy(teams[t]->data.name, info.firstName, sizeof teams[t]->data.name - 1);
            teams[t]->data.name[sizeof teams[t]->data.name - 1] = '\0';
        }
    }
    return TeamCount() > 0;
}

void Roster::CollectNeeds(RosterNeedsSink& pool, std::vector<int16_t>& teamTypes) const {
    for (int t = 0; t < TeamCount(); ++t) {
        TeamTypeInfo info;
        const int16_t type = teams[t]->data.teamType;
        if (type == -1 || !GetTeamTypeInfo(teams[t]->side, type, &info)) continue;
        auto it = std::find(teamTypes.begin(), teamTypes.end(), type);
        // Each present team of a known type crosses one entry of that type off the caller's list:
        // one team of type 7 turns 7, 7, 9 into -1, 7, 9. The entries left over are whole teams to
        // ask for in the second loop.
        if (it != teamTypes.end()) *it = -1;
        if (info.HasVehicle() && teams[t]->data.vehicle == kNoVehicle) {
            pool.AddVehicleNeed(static_cast<int16_t>(PickTeamVehicleVariant(teams[t]->side, type)));
            continue;
        }
        int lacking = info.memberCount - TeamMemberCount(t);
        int16_t needType = info.soldierTypeFigure, needRole = -1;
        const int cls = info.teamClass;
        // For these classes, a first member whose role differs from that of slot 0 redirects all
        // the team's soldier needs to the type and role of slot 0. An empty first slot leaves the
        // general figure in force.
        if (cls == 0 || cls == 1 || cls == 2 || cls == 40) {
            const RosterSoldierData* first = SoldierEntry(teams[t]->data.members[0]);
            if (first && first->role != info.slotRole[0]) {
                needType = info.slotSoldierType[0];
                needRole = info.slotRole[0];
            }
        }
        for (int k = 0; k < lacking; ++k) pool.AddSoldierNeed(needType, needRole, info.teamClass, info.nation);
    }
    for (int16_t type : teamTypes) {
        TeamTypeInfo info;
        if (type == -1 || !GetTeamTypeInfo(side, type, &info)) continue;
        if (info.HasVehicle()) {
            pool.AddVehicleNeed(static_cast<int16_t>(PickTeamVehicleVariant(side, type)));
            continue;
        }
        for (int k = 0; k < std::min(info.memberCount, kTeamTypeSlots); ++k)
            pool.AddSoldierNeed(info.slotSoldierType[k], info.slotRole[k], info.teamClass, info.nation);
    }
}

// --- clean-up ------------------------------------------------------------------------

bool Roster::Attrition(float soldierLoss, float vehicleLoss, float classOneVehicleLoss) {
    // The product stays a float: 1 - 0.3f is 0.69999999f, which gives 70 in
    // single precision and 69 when widened to double first.
    auto percent = [](float p) { return SaturateToInt32(p * 100.0f); };
    // Vehicles come first: a team that loses its vehicle here then faces the soldier losses below,
    // while one that keeps it is passed over there.
    for (int v = VehicleCount() - 1; v >= 0; --v) {
        int16_t type = VehicleType(v);
        if (type == -1) continue;
        const float p = VehicleTypeClass(type) == 1 ? classOneVehicleLoss : vehicleLoss;
        // A loss of 0.25 gives 25 percent: remainders 0 to 24 remove the vehicle and 25 to 99 keep
        // it.
        if (GameRandom() % 100 < percent(p)) RemoveVehicle(v);
    }
    for (int t = TeamCount() - 1; t >= 0; --t) {
        if (teams[t]->data.vehicle != kNoVehicle) continue;
        // Soldiers outside every team face no draw. Starting at the last slot, the closing of a
        // gap shifts only members already drawn for.
        for (int k = kRosterActiveSlots - 1; k >= 0; --k) {
            int m = teams[t]->data.members[k];
            if (m == -1) continue;
            if (GameRandom() % 100 < percent(soldierLoss)) RemoveSoldier(m);
        }
        SortRosterTeamMembers(teams[t]->side, this, t);
    }
    return true;
}

void Roster::PurgeUnassigned() {
    for (int i = SoldierCount() - 1; i >= 0; --i) {
        const RosterSoldierData* s = SoldierEntry(i);
        if (!s || s->soldierType == -1 || s->health >= 3) RemoveSoldier(i);
    }
    for (int v = VehicleCount() - 1; v >= 0; --v) {
        if (VehicleType(v) == -1) continue;
        bool named = false;
        for (const auto& t : teams)
            if (t && t->data.vehicle == v) named = true;
        if (!named) RemoveVehicle(v);
    }
    for (int t = TeamCount() - 1; t >= 0; --t) {
        TeamTypeInfo info;
        const RosterTeamData* d = TeamEntry(t);
        if (!d || !GetTeamTypeInfo(teams[t]->side, d->teamType, &info)) {
            RemoveTeam(t, true);
            continue;
        }
        if (info.HasVehicle() && d->vehicle == kNoVehicle) {
            RemoveTeam(t, true);
            continue;
        }
        // The first usable team from the end stops the walk, so only a run of unusable teams at
        // the tail is removed.
        break;
    }
}

// Orders by category ascending, then value descending, then teamClass descending; a team of
// unknown type counts as category 4. Keys (1, 50, 2), (0, 10, 1), (1, 80, 0) end up as (0, 10, 1),
// (1, 80, 0), (1, 50, 2).
bool Roster::SortTeams() {
    struct Key {
        int category, value, teamClass;
    };
    auto keyOf = [this](int t) {
        TeamTypeInfo info;
        if (!teams[t] || !GetTeamTypeInfo(teams[t]->side, teams[t]->data.teamType, &info)) return Key{4, 0, -1};
        return Key{info.category, info.derivedValue, info.teamClass};
    };
    for (int i = 0; i < TeamCount(); ++i) {
        for (int j = i + 1; j < TeamCount(); ++j) {
            // Both keys are taken anew in each step because a swap may have put another team at i.
            Key a = keyOf(i), b = keyOf(j);
            bool before = b.category < a.category || (b.category == a.category && b.value > a.value) ||
                          (b.category == a.category && b.value == a.value && b.teamClass > a.teamClass);
            if (before) std::swap(teams[i], teams[j]);
        }
    }
    // The swaps exchange the pointers while each record keeps its old index, so the indices are
    // rewritten to match the new positions.
    for (int i = 0; i < TeamCount(); ++i)
        if (teams[i]) teams[i]->index = static_cast<uint16_t>(i);
    for (int i = SoldierCount() - 1; i >= 0; --i)
        if (!soldiers[i] || soldiers[i]->data.soldierType == -1) RemoveSoldier(i);
    for (int v = VehicleCount() - 1; v >= 0; --v)
        if (!vehicles[v] || vehicles[v]->data.vehicleType == -1) RemoveVehicle(v);
    return true;
}
