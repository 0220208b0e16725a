// The battle units' roster-team services used by the campaign: new teams and
// soldiers, names, vehicle draws, member order and team averages.
#include "state/RosterServices.h"

#include <algorithm>
#include <cstring>

#include "rules/RulesArithmetic.h"
#include "data/DataTables.h"
#include "data/WeaponQueries.h"
#include "state/DataLineFields.h"
#include "state/Recruits.h"
#include "state/Roster.h"
#include "state/TypeTableQueries.h"

void InitRosterTeamData(RosterTeamData* d) {
    // Kept aside because the assignment below clears the whole record, this field included.
    const int16_t pointValue = d->pointValue;
    *d = RosterTeamData{};
    std::strcpy(d->name, "Unknown");
    d->teamType = -1;
    // Soldier index 0 is a real one, so the zeroes of the cleared record would all point at the
    // first soldier.
    for (auto& m : d->members) m = -1;
    d->vehicle = kNoVehicle;
    d->pointValue = pointValue;
    d->formationId = -1;
    d->slot = -1;
}

int PickTeamVehicleVariant(int side, int row) {
    TeamTypeInfo info;
    if (!GetTeamTypeInfo(side, row, &info) || !info.HasVehicle()) return -1;
    // The roll is compared with a running sum of the weights, and the walk stops at the first
    // variant whose sum reaches it. With weights 40, 60, 28 and a roll of 70, the sum 40 is too
    // small, the next sum of 100 is enough, and variant 1 is taken.
    const int r = COM_Roll128();
    int sum = info.weight[0];
    int i = 0;
    // The walk stops before a fifth variant: there are four.
    while (i < 4 && info.variant[i] != -1 && sum < r) {
        ++i;
        if (i < 4) sum += info.weight[i];
    }
    // A roll above the sum of the weights runs off the end of the variants; the first one is used
    // then.
    if (i >= 4 || info.variant[i] == -1) return info.variant[0];
    return info.variant[i];
}

void SetRosterTeamName(int side, RosterTeamData* d, int vehicleType) {
    TeamTypeInfo info;
    if (!GetTeamTypeInfo(side, d->teamType, &info)) return;
    const char* name = info.firstName;
    const bool meaningless = std::strcmp(d->name, info.firstName) == 0 || std::strcmp(d->name, "Unknown") == 0;
    if (d->vehicle != kNoVehicle && vehicleType != -1 && info.weight[0] >= 1 && meaningless) {
        const char* vehicleName = VehicleTypeName(vehicleType);
        // A vehicle type with an empty name leaves the team type's first name in place.
        if (vehicleName[0] != '\0') name = vehicleName;
    }
    CopyBounded(d->name, sizeof d->name, name);
}

int AddRosterVehicle(int16_t vehicleType, Roster* roster) {
    if (!roster) return -1;
    return roster->AddVehicle(roster->side, MakeVehicleData(vehicleType));
}

int CreateRosterSoldier(int teamClass, Roster* roster, int soldierType, int role, int nation, int experienceLevel,
                        int moraleLevel, bool randomise) {
    if (!roster) return -1;
    // Starting from blank data means that a field InitNewSoldier leaves alone still has a defined
    // value. The rank is looked up beforehand because InitNewSoldier takes it as an argument.
    RosterSoldierData d = MakeBlankSoldierData();
    const int rank = GetNationUnitTypeValue(static_cast<int8_t>(nation), teamClass, static_cast<int16_t>(role), randomise);
    InitNewSoldier(&d, static_cast<int8_t>(nation), static_cast<int16_t>(role), static_cast<int16_t>(soldierType),
                   static_cast<uint8_t>(rank), experienceLevel, moraleLevel, randomise);
    return roster->AddSoldier(roster->side, d);
}

int CreateRosterTeam(int teamType, int side, Roster* roster, int32_t slot, int32_t formationId) {
    TeamTypeInfo info;
    // The type is looked up before anything is added, so an unknown team type leaves the roster
    // untouched.
    if (!roster || !GetTeamTypeInfo(side, teamType, &info)) return -1;
    RosterTeamData d;
    InitRosterTeamData(&d);
    d.teamType = static_cast<int16_t>(teamType);
    d.pointValue = info.derivedValue;
    d.formationId = formationId;
    d.slot = slot;
    // One new soldier per member slot of the type, in slot order.
    const int slots = info.memberCount < kTeamTypeSlots ? info.memberCount : kTeamTypeSlots;
    for (int k = 0; k < slots; ++k) {
        // A slot without a soldier type stays -1 in members, so gaps are possible until the sort
        // at the end.
        if (info.slotSoldierType[k] == -1) continue;
        int s = CreateRosterSoldier(info.teamClass, roster, info.slotSoldierType[k], info.slotRole[k], info.nation,
                                    info.experienceLevel, info.moraleLevel, true);
        if (s >= 0) d.members[k] = static_cast<int16_t>(s);
    }
    const int vehicleType = PickTeamVehicleVariant(side, teamType);
    if (vehicleType != -1) {
        int v = AddRosterVehicle(static_cast<int16_t>(vehicleType), roster);
        if (v >= 0) d.vehicle = static_cast<uint8_t>(v);
    }
    // When the vehicle could not be added, -1 is passed and the team gets its type's name instead
    // of that of a vehicle it does not have.
    SetRosterTeamName(side, &d, d.vehicle != kNoVehicle ? vehicleType : -1);
    const int t = roster->AddTeam(static_cast<uint8_t>(side), d);
    if (t < 0) {
        // The soldiers and vehicle made for the team go again.
        if (d.vehicle != kNoVehicle) roster->RemoveVehicle(d.vehicle);
        // Undone in the reverse of the order of making: vehicle first, then the soldiers from the
        // highest slot down.
        for (int k = kRosterActiveSlots - 1; k >= 0; --k)
            if (d.members[k] != -1) roster->RemoveSoldier(d.members[k]);
        return -1;
    }
    // Sorting needs the team to be in the roster already, since it finds the team by index; it
    // also fills in teamSlot, role and the averages.
    SortRosterTeamMembers(side, roster, t);
    return t;
}

void SortRosterTeamMembers(int side, Roster* roster, int teamIndex) {
    if (!roster) return;
    RosterTeamData* t = roster->TeamEntry(teamIndex);
    if (!t) return;
    // The sort key of a member slot. A slot without a typed soldier gets rank -1 and experience 0
    // and so sinks behind the ranked members. The rank is read as signed, which makes 255 (none)
    // count as -1 too.
    auto key = [roster](int16_t s, int* rank, int* experience) {
        const RosterSoldierData* d = roster->SoldierEntry(s);
        if (!d || d->soldierType == -1) {
            *rank = -1;
            *experience = 0;
            return false;
        }
        *rank = static_cast<int8_t>(d->rank);
        *experience = d->experience;
        return true;
    };
    // An exchange sort over the ten active slots, highest rank first and more experience first
    // among equals. The comparison is strict, so two members with equal keys are not exchanged
    // with each other.
    for (int p = 0; p < kRosterActiveSlots - 1; ++p) {
        for (int k = p + 1; k < kRosterActiveSlots; ++k) {
            int rp, ep, rk, ek;
            const bool hasP = key(t->members[p], &rp, &ep);
            const bool hasK = key(t->members[k], &rk, &ek);
            if (!hasP && !hasK && t->members[p] == -1 && t->members[k] == -1) continue;
            if (rk > rp || (rk == rp && ek > ep)) std::swap(t->members[p], t->members[k]);
        }
    }
    TeamTypeInfo info;
    const bool typed = GetTeamTypeInfo(side, t->teamType, &info);
    for (int k = 0; k < kRosterActiveSlots; ++k) {
        RosterSoldierData* d = roster->SoldierEntry(t->members[k]);
        if (!d) continue;
        if (typed) {
            // Type and role belong to the place, not to the person: a soldier who moved from slot
            // 3 to slot 0 takes over the type and role of slot 0.
            d->soldierType = info.slotSoldierType[k];
            d->role = info.slotRole[k];
        }
        // Has to be set before the averages are updated, because that step finds a member's role
        // through teamSlot.
        d->teamSlot = static_cast<uint8_t>(k);
    }
    // At condition 512 StrengthAdjustedValue returns the morale unchanged, so both morale averages
    // come out equal here.
    UpdateRosterTeamAverages(teamIndex, roster, 512);
}

int StrengthAdjustedValue(int value, int condition) {
    if (condition >= 340) return value;
    // The modifier is the full shortfall from 340 below 170, and half of it from 170 up. Condition
    // 200 gives -(140) / 2 = -70, condition 100 gives 100 - 340 = -240.
    const int m = condition < 170 ? condition - 340 : -(340 - condition) / 2;
    return COM_ModifyTrait(static_cast<int16_t>(value), static_cast<int16_t>(m));
}

namespace {
// The seat code of a member of a vehicle team.
void SetCrewJobBySlot(RosterSoldierData* d, int slot, bool closed) {
    switch (slot) {
        // A code of 1 to 3 that the first member already has is kept; any other becomes 1. Slots
        // from 7 up fall to the default and keep their code.
        case 0: if (d->roleCode < 1 || d->roleCode > 3) d->roleCode = 1; break;
        case 1: d->roleCode = closed ? 8 : 10; break;
        case 2: d->roleCode = 4; break;
        case 3: d->roleCode = 6; break;
        case 4: d->roleCode = closed ? 9 : 11; break;
        case 5: d->roleCode = 5; break;
        case 6: d->roleCode = 7; break;
        default: break;
    }
}
}  // namespace

void UpdateRosterTeamAverages(int teamIndex, Roster* roster, int condition) {
    if (!roster) return;
    RosterTeamData* t = roster->TeamEntry(teamIndex);
    if (!t) return;
    TeamTypeInfo info;
    const bool typed = GetTeamTypeInfo(roster->teams[teamIndex]->side, t->teamType, &info);
    const bool closed = !(info.teamClass == 1 || info.teamClass == 2 || info.teamClass > 21);
    long adjusted = 0, morale = 0, experience = 0;
    int count = 0, unarmed = 0;
    // Runs over all sixteen stored slots, so a soldier beyond the ten active ones would count in
    // the averages as well.
    for (int k = 0; k < kRosterMemberSlots; ++k) {
        RosterSoldierData* d = roster->SoldierEntry(t->members[k]);
        if (!d) continue;
        ++count;
        adjusted += StrengthAdjustedValue(d->morale, condition);
        morale += d->morale;
        experience += d->experience;
        // A member without a slot (255) or in a team of unknown type has been counted above, but
        // has no slot role to derive a code from.
        if (!typed || d->teamSlot > 9) continue;
        const int role = info.slotRole[d->teamSlot];
        if (role == 1 || role == 5) d->roleCode = 2;
        else if (role == 3) d->roleCode = 1;
        else if (role == 4) d->roleCode = 3;
        else if (role == 2) {
            if (t->vehicle != kNoVehicle) {
                // In a vehicle team the seat follows from the slot, while on foot it depends on
                // whether the soldier type has a weapon in its first column.
                SetCrewJobBySlot(d, d->teamSlot, closed);
            } else if (SoldierTypeWeapon(d->soldierType, 0) != -1) {
                d->roleCode = 4;
            } else {
                // Members without a first weapon get their code by the order in which they are
                // met: the first 6, the second 8, any further one 9.
                d->roleCode = unarmed == 0 ? 6 : unarmed == 1 ? 8 : 9;
                ++unarmed;
            }
        }
    }
    // Without members the old averages stay, which also avoids a division by zero.
    if (count > 0) {
        t->averageAdjustedMorale = static_cast<int16_t>(adjusted / count);
        t->averageExperience = static_cast<int16_t>(experience / count);
        t->averageMorale = static_cast<int16_t>(morale / count);
    }
}

// --- firepower ----------------------------------------------------------------------

namespace {
bool IsWeaponTypeRow(int type) { return type >= 0 && type < WeaponTypeCount(); }

// The best effect of one weapon over the kinds with rounds above 0 that reach the range.
int BestWeaponEffect(int type, const int16_t* rounds, int range, int targetKind) {
    // Also covers empty weapon places: -1 is no row and counts as effect 0.
    if (!IsWeaponTypeRow(type)) return 0;
    const WeaponTypeRecord& w = WeaponTypeAt(type);
    int best = 0;
    for (int k = 0; k < kAmmoKinds; ++k) {
        if (rounds[k] <= 0 || !CanWeaponFireAtRange(w, -1, k, range)) continue;
        best = std::max<int>(best, GetWeaponEffectAgainst(w, range, targetKind, k));
    }
    return best;
}
}  // namespace

int16_t GetRosterSoldierFirepower(const RosterSoldierData* data, int range, int targetKind) {
    if (!data || data->soldierType < 0 || data->soldierType >= SoldierTypeCount()) return 0;
    const SoldierTypeRecord& t = SoldierTypeAt(data->soldierType);
    int best = 0;
    for (int slot = 0; slot < 4; ++slot) best = std::max(best, BestWeaponEffect(t.weapon[slot], t.ammo[slot], range, targetKind));
    // The product is formed in 64 bits so that it cannot overflow before the division, which drops
    // the fraction. An effect of 100 with experience 170 gives 17000 / 340 = 50.
    return SaturateToInt16(static_cast<double>(static_cast<int64_t>(best) * data->experience / 340));
}

int16_t GetRosterVehicleFirepower(const RosterVehicleData* data, int range, int targetKind) {
    if (!data || data->vehicleType < 0 || data->vehicleType >= VehicleTypeCount()) return 0;
    const VehicleTypeRecord& v = VehicleTypeAt(data->vehicleType);
    int best = 0;
    for (int m = 0; m < 2; ++m)
        for (int g = 0; g < 3; ++g) {
            // Damage flags are numbered through both mounts, three to a mount: gun 2 of mount 1 is
            // flag 1 * 3 + 2 = 5.
            if (v.mount[m].gun[g] == -1 || data->gunDamage[m * 3 + g] != 0) continue;
            best = std::max(best, BestWeaponEffect(v.mount[m].gun[g], v.mount[m].ammo[g], range, targetKind));
        }
    return SaturateToInt16(best);
}

int16_t Roster::FirepowerBand() const {
    // The sum takes in twelve passes over the roster, six ranges by two target kinds. Entries
    // without data or type add 0.
    static const int kRanges[6] = {20, 30, 60, 120, 240, 480};
    int16_t total = 0;  // a 16-bit sum: it wraps as it always has
    for (int range : kRanges)
        for (int target = 0; target < 2; ++target) {
            for (int i = 0; i < SoldierCount(); ++i)
                total = static_cast<int16_t>(total + GetRosterSoldierFirepower(SoldierEntry(i), range, target));
            for (int i = 0; i < VehicleCount(); ++i)
                total = static_cast<int16_t>(total + GetRosterVehicleFirepower(VehicleEntry(i), range, target));
        }
    return ValueBand0To10(static_cast<int16_t>(total / 252));
}
