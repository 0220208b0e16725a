/*
 * Prices roster teams and lists their weapons by joining roster records, which hold what a team
 * has now, with the type tables, which hold what it was designed with. Type rows are range-checked
 * before the tables are indexed, so a missing entry or bad row yields 0, -1 or an empty summary.
 * Valuing a team can also write to it, because unusable member slots are emptied on the way; the
 * weapon queries only read. Weapon summaries are built by feeding one weapon at a time into a
 * six-place tally, so the feeding order decides what is kept when it fills up.
 */
#include "battle/units/RosterValues.h"

#include <algorithm>

#include "state/Roster.h"
#include "data/DataTables.h"
#include "data/PointValues.h"
#include "data/WeaponQueries.h"

namespace {
// The side is tested first, so TeamTypeCount is not asked about a side other than 0 or 1.
bool IsTeamTypeRow(int side, int row) { return (side == 0 || side == 1) && row >= 0 && row < TeamTypeCount(side); }
bool IsVehicleRow(int row) { return row >= 0 && row < VehicleTypeCount(); }
bool IsSoldierRow(int row) { return row >= 0 && row < SoldierTypeCount(); }
bool IsWeaponRow(int row) { return row >= 0 && row < WeaponTypeCount(); }
// The sum is formed as int and then clamped, so 32767 + 1 stays 32767 instead of wrapping to a
// negative count.
int16_t Add16(int16_t a, int b) { return static_cast<int16_t>(std::clamp(a + b, -32768, 32767)); }
}  // namespace

// Soldiers and vehicle are summed separately in 32 bits and joined by ComputeTeamValue at the end.
// damaged is cleared before the early return, so a caller reads false even for a null team or bad
// type row.
int16_t ComputeRosterTeamValue(int side, const Roster& roster, RosterTeamData* team, bool* damaged) {
    if (damaged != nullptr) *damaged = false;
    if (team == nullptr || !IsTeamTypeRow(side, team->teamType)) return 0;
    const TeamTypeRecord& tt = TeamTypeAt(side, team->teamType);
    int32_t soldiers = 0;
    for (int k = 0; k < kRosterActiveSlots; ++k) {
        const int16_t slotType = tt.memberSoldierType[k];
        if (team->members[k] == -1) {
            if (slotType != -1 && damaged != nullptr) *damaged = true;
            continue;
        }
        const RosterSoldierData* s = roster.SoldierEntry(team->members[k]);
        if (s == nullptr || s->soldierType == -1 || slotType == -1) {
            team->members[k] = -1;
            continue;
        }
        soldiers += ComputeSoldierValue(side, team->teamType, slotType, tt.memberRole[k], s->morale, s->experience);
    }
    int32_t vehicle = 0;
    if (team->vehicle != kNoVehicle) {
        const RosterVehicleData* v = roster.VehicleEntry(team->vehicle);
        if (v != nullptr && IsVehicleRow(v->vehicleType)) {
            const VehicleTypeRecord& vt = VehicleTypeAt(v->vehicleType);
            const int32_t v0 = vt.pointValue;
            vehicle = v0;
            bool hurt = false;
            // Gun damage is a flat array of three guns per mount: mount 1, gun 2 is entry 5. A
            // flag on a place where the type has no gun costs nothing and does not mark the
            // vehicle as damaged.
            for (int m = 0; m < 2; ++m)
                for (int g = 0; g < 3; ++g)
                    if (v->gunDamage[m * 3 + g] == 1 && vt.mount[m].gun[g] != -1) {
                        vehicle -= RateGunAgainstArmour(v->vehicleType, m, g);
                        hurt = true;
                    }
            // Hull damage hides state damage, so just one of them is deducted. A vehicle worth 45
            // loses 4 for the hull or 2 for the state; the minimum of 1 keeps cheap vehicles, such
            // as one worth 8, from losing nothing.
            if (v->hullDamage == 1) {
                vehicle -= std::max<int32_t>(1, v0 / 10);
                hurt = true;
            } else if (v->stateDamage == 1) {
                vehicle -= std::max<int32_t>(1, v0 / 20);
                hurt = true;
            }
            if (hurt && damaged != nullptr) *damaged = true;
        }
    }
    return ComputeTeamValue(side, team->teamType, soldiers, vehicle);
}

// The roster is not const here because the team record found in it may have member slots cleared.
// An index without a team ends in the null check of the other overload.
int16_t ComputeRosterTeamValue(int side, Roster& roster, int teamIndex, bool* damaged) {
    return ComputeRosterTeamValue(side, roster, roster.TeamEntry(teamIndex), damaged);
}

// Three passes in a fixed order: raise the count of a type already listed, else take an empty
// place, else push out a pistol. Searching for an empty place first would list the same type
// twice.
void AddWeaponTally(int type, TeamWeaponSummary* t) {
    if (type == -1 || t == nullptr) return;
    for (int i = 0; i < 6; ++i)
        if (t->weaponType[i] == type) {
            t->count[i] = Add16(t->count[i], 1);
            return;
        }
    for (int i = 0; i < 6; ++i)
        if (t->weaponType[i] == -1) {
            t->weaponType[i] = static_cast<int16_t>(type);
            t->count[i] = 1;
            return;
        }
    const bool pistol = IsWeaponRow(type) && WeaponTypeAt(type).weaponClass == WEAP_TYPE_PISTOL;
    // With all six places taken, a new pistol type is dropped. Another weapon replaces the first
    // pistol entry and starts at 1, so that pistol's count is lost; if no pistol is listed, the
    // newcomer is dropped too.
    if (pistol) return;
    for (int i = 0; i < 6; ++i)
        if (IsWeaponRow(t->weaponType[i]) && WeaponTypeAt(t->weaponType[i]).weaponClass == WEAP_TYPE_PISTOL) {
            t->weaponType[i] = static_cast<int16_t>(type);
            t->count[i] = 1;
            return;
        }
}

void SummariseTeamWeapons(int teamIndex, const Roster& roster, TeamWeaponSummary* summary) {
    if (summary == nullptr) return;
    *summary = TeamWeaponSummary{};
    const RosterTeamData* team = roster.TeamEntry(teamIndex);
    if (team == nullptr) return;
    // Vehicle guns are tallied before the soldiers' weapons and so get the first places. Guns
    // count only with a damage flag of exactly 0.
    if (team->vehicle != kNoVehicle) {
        const RosterVehicleData* v = roster.VehicleEntry(team->vehicle);
        if (v != nullptr && IsVehicleRow(v->vehicleType)) {
            const VehicleTypeRecord& vt = VehicleTypeAt(v->vehicleType);
            for (int m = 0; m < 2; ++m)
                for (int g = 0; g < 3; ++g)
                    if (vt.mount[m].gun[g] != -1 && v->gunDamage[m * 3 + g] == 0) AddWeaponTally(vt.mount[m].gun[g], summary);
        }
    }
    for (int k = 0; k < kRosterMemberSlots; ++k) {
        const RosterSoldierData* s = roster.SoldierEntry(team->members[k]);
        if (s == nullptr || !IsSoldierRow(s->soldierType)) continue;
        const SoldierTypeRecord& st = SoldierTypeAt(s->soldierType);
        for (int slot = 0; slot < 3; ++slot) {
            const int w = st.weapon[slot];
            AddWeaponTally(w, summary);
            // Rounds are added whether or not the tally had room for the weapon. The row check
            // also keeps an empty slot's -1 out of the weapon table.
            if (IsWeaponRow(w) && (WeaponTypeAt(w).flagByte & 0x10))
                summary->launcherRounds = Add16(summary->launcherRounds, st.ammo[slot][1]);
        }
        summary->grenades = Add16(summary->grenades, st.ammo[3][1]);
        summary->slot3Kind2 = Add16(summary->slot3Kind2, st.ammo[3][2]);
        summary->smokeGrenades = Add16(summary->smokeGrenades, st.ammo[3][3]);
    }
}

int GetRosterSoldierWeaponType(int side, const Roster& roster, int teamIndex, int soldierIndex) {
    const RosterTeamData* team = roster.TeamEntry(teamIndex);
    const RosterSoldierData* s = roster.SoldierEntry(soldierIndex);
    if (team == nullptr || s == nullptr || !IsSoldierRow(s->soldierType)) return -1;
    const SoldierTypeRecord& st = SoldierTypeAt(s->soldierType);
    // On foot the first filled weapon slot wins; -1 comes back when all three are empty.
    if (team->vehicle == kNoVehicle) {
        if (st.weapon[0] != -1) return st.weapon[0];
        if (st.weapon[1] != -1) return st.weapon[1];
        return st.weapon[2];
    }
    const RosterVehicleData* v = roster.VehicleEntry(team->vehicle);
    if (v == nullptr || !IsVehicleRow(v->vehicleType)) return -1;
    const VehicleTypeRecord& vt = VehicleTypeAt(v->vehicleType);
    const bool two = vt.mountCount >= 2;
    // An unknown team type counts as 0 members, which passes both crew-size limits below.
    const int members = IsTeamTypeRow(side, team->teamType) ? TeamTypeAt(side, team->teamType).memberCount : 0;
    switch (s->roleCode) {
        case 1: case 2: case 3:
            if (members > 3) return -1;
            return two ? vt.mount[1].gun[1] : vt.mount[0].gun[1];
        case 4: return two ? vt.mount[1].gun[0] : vt.mount[0].gun[0];
        case 6: return two ? vt.mount[1].gun[1] : -1;
        case 10: return two && members <= 4 ? vt.mount[0].gun[0] : -1;
        case 11: return two ? vt.mount[0].gun[0] : -1;
        default: return -1;
    }
}

int GetRosterTeamVehicle(const Roster& roster, int teamIndex) {
    const RosterTeamData* team = roster.TeamEntry(teamIndex);
    return team == nullptr ? kNoVehicle : team->vehicle;
}
