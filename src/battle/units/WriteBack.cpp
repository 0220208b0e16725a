/*
 * Turns the state of a finished battle back into roster data for one side. RestoreTeamsAfterBattle
 * first puts riders back into their own teams, so that the team writer finds them in the right
 * member slots. The vehicle and team writers each clear their part of the roster and fill it again
 * from the battle records. The team writer checks vehicle numbers against the roster's vehicle
 * list as it stands at the call, so that list has to be rebuilt first if the checks are to see
 * this battle's losses. Both writers return -1 without a roster and 1 otherwise.
 */
#include "battle/units/WriteBack.h"

#include <algorithm>
#include <vector>

#include "battle/map/BattleMap.h"
#include "battle/map/MapDamage.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/TileTerrain.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/Boarding.h"
#include "battle/units/TeamRules.h"
#include "battle/units/UnitMapHooks.h"
#include "battle/units/VehicleGround.h"
#include "battle/units/VehicleRules.h"
#include "state/Roster.h"
#include "state/RosterServices.h"
#include "data/DataTables.h"

void RestoreTeamsAfterBattle(int side) {
    if (side != 0 && side != 1) return;
    const int n = TeamsInUse(side);
    // Carriers drop their riders in a loop of their own, before any rider goes home. The second
    // loop resets homeTeam to -1, and a carrier handled after that could no longer tell a rider
    // from its own crew, leaving the soldier in two teams.
    for (int i = 0; i < n; ++i) {
        BattleTeam& t = TeamAt(side, i);
        if (!CanVehicleCarryRiders(t)) continue;
        for (int k = 0; k < kMemberSlots; ++k) {
            const BattleSoldier* s = MemberAt(t, k);
            if (s != nullptr && s->homeTeam != -1) t.data.members[k] = -1;
        }
    }
    for (int i = 0; i < n; ++i) {
        BattleTeam& t = TeamAt(side, i);
        // The order of these two tests matters: an eliminated team that was split off from another
        // becomes in play first and then detached, and so is not written back as a team of its
        // own.
        if (t.status == kTeamEliminated) t.status = kTeamInPlay;
        if (t.originTeam != -1 && t.status == kTeamInPlay) t.status = kTeamDetached;
        const TeamTypeRecord* tt =
            t.data.teamType >= 0 && t.data.teamType < TeamTypeCount(side) ? &TeamTypeAt(side, t.data.teamType) : nullptr;
        for (int k = 0; k < kRosterFilledSlots; ++k) {
            // The rider returns to the slot it left, because ridersAway is indexed by member slot.
            // Both sides of the link, the member entry and the soldier's team and slot, are set
            // together.
            if (BattleSoldier* rider = FindSoldier(side, t.ridersAway[k])) {
                t.data.members[k] = rider->id;
                t.ridersAway[k] = -1;
                rider->team = t.id;
                rider->teamSlot = static_cast<int8_t>(k);
                rider->homeTeam = -1;
            }
            // The member is looked up after the rider's return, so a soldier who has just come
            // home also gets his role back if he was marked gone. Without a valid team type there
            // is no role to give and the kind stays.
            BattleSoldier* s = MemberAt(t, k);
            if (s != nullptr && s->kind == kKindGone && tt != nullptr) s->kind = tt->memberRole[k];
        }
    }
}

// Changes the battle records as well as the roster: soldiers who leave get type -1, survivors take
// the type and role of their slot, and a team without survivors loses its team type.
int WriteBackBattleTeams(int side, Roster* roster) {
    if (roster == nullptr) return -1;
    if (side != 0 && side != 1) return 1;
    roster->ClearTeams();
    std::vector<int> written;
    const int n = std::min(TeamsInUse(side), kRosterTeamsInBattle);
    for (int i = 0; i < n; ++i) {
        BattleTeam& t = TeamAt(side, i);
        // Split-off teams are left out here.
        if (t.data.teamType < 0 || t.data.teamType >= TeamTypeCount(side) || t.originTeam != -1) continue;
        if (t.status != kTeamInPlay && t.status != kTeamSurrendered && t.status != kTeamEliminated) continue;
        const TeamTypeRecord& tt = TeamTypeAt(side, t.data.teamType);
        RosterTeamData data = t.data;
        bool anyone = false;
        for (int k = 0; k < kMemberSlots; ++k) {
            BattleSoldier* s = MemberAt(t, k);
            if (k >= kRosterFilledSlots) {
                data.members[k] = -1;
                continue;
            }
            if (s == nullptr) {
                data.members[k] = -1;
                continue;
            }
            // A slot survives only if the soldier has a type, is below the incapacitated health
            // value and was not captured. The test is per soldier, so a surrendered team can still
            // be written with the members who were not.
            const bool stays = s->data.soldierType != -1 && s->health < kHealthIncapacitated &&
                               s->kind != kKindSurrendered && s->kind != kKindPrisoner;
            if (stays) {
                s->data.soldierType = tt.memberSoldierType[k];
                s->data.role = tt.memberRole[k];
                s->data.teamSlot = static_cast<uint8_t>(k);
                anyone = true;
            } else {
                data.members[k] = -1;
                s->data.soldierType = -1;
            }
        }
        if (!anyone) {
            t.data.teamType = -1;
            continue;
        }
        // The vehicle the team lost during the battle takes precedence over the one in its data,
        // but only while it is below knocked out and its index lies within the roster's list.
        if (t.lostVehicle != -1) {
            const BattleVehicle* v = FindVehicle(side, t.lostVehicle);
            const bool usable = t.lostVehicle < roster->VehicleCount() && v != nullptr && v->damage < kDamageKnockedOut;
            data.vehicle = usable ? static_cast<uint8_t>(t.lostVehicle) : kNoVehicle;
        } else if (data.vehicle != kNoVehicle && data.vehicle >= roster->VehicleCount()) {
            data.vehicle = kNoVehicle;
        }
        // A vehicle the roster keeps only as a place holder (type -1: knocked
        // out or lost without a record of its own) is no vehicle: a team
        // naming it would be dropped whole when the next battle is built.
        if (data.vehicle != kNoVehicle) {
            const RosterVehicleData* own = roster->VehicleEntry(data.vehicle);
            if (own == nullptr || own->vehicleType == -1) data.vehicle = kNoVehicle;
        }
        // A vehicle already named by a written team stays with that team.
        if (data.vehicle != kNoVehicle)
            for (int r = 0; r < roster->TeamCount(); ++r)
                if (const RosterTeamData* other = roster->TeamEntry(r); other != nullptr && other->vehicle == data.vehicle)
                    data.vehicle = kNoVehicle;
        // A team the roster refuses is skipped, yet its soldiers' blocks are still copied back
        // below.
        if (!roster->CanTakeTeam(static_cast<uint8_t>(side), data)) continue;
        const int added = roster->AddTeam(static_cast<uint8_t>(side), data);
        if (added >= 0) written.push_back(added);
    }
    // Every soldier's block, with its battle health, goes back into the roster.
    for (const BattleSoldier& s : CurrentBattleUnits().sides[side].soldiers) {
        RosterSoldierData* d = roster->SoldierEntry(s.id);
        if (d == nullptr) continue;
        *d = s.data;
        d->health = s.health;
    }
    // Sorting waits until the soldier entries hold this battle's values.
    for (int added : written) SortRosterTeamMembers(side, roster, added);
    return 1;
}

namespace {
// Tries the vehicle's own tile first and then its neighbours, sixteen elements each, and logs the
// first place where the footprint fits. At most one wreck results, and false means that none was
// placed.
bool RecordWreck(const BattleVehicle& v, int map, GameState* log) {
    if (!IsTileOnMap(v.tile) || v.data.vehicleType < 0) return false;
    const int direction = HullOctant(v);
    // One entry for the own tile and up to eight for the neighbours that exist.
    int tiles[9];
    int count = 0;
    tiles[count++] = v.tile;
    for (int d = 0; d < 8; ++d) {
        // Set afresh for each direction, since the step overwrites them.
        int t = v.tile, e = 5;
        if (StepInDirection(d, &t, &e, 0) == 1) tiles[count++] = t;
    }
    for (int i = 0; i < count; ++i)
        for (int e = 0; e < 16; ++e)
            if (PlaceWreckFootprint(tiles[i], e, v.data.vehicleType, direction, 0, VehicleHookId(v.side, v.index))) {
                AppendMapChange(map, tiles[i], e, 255, 0, 0, 0, v.data.vehicleType, direction, -1, log);
                return true;
            }
    return false;
}
}  // namespace

int WriteBackBattleVehicles(int side, Roster* roster, int map, GameState* log) {
    if (roster == nullptr) return -1;
    if (side != 0 && side != 1) return 1;
    roster->ClearVehicles();
    const SideUnits& units = CurrentBattleUnits().sides[side];
    for (const BattleVehicle& v : units.vehicles) {
        const VehicleTypeRecord* type = VehicleTypeOf(v);
        // The air-support vehicle is the battle's own; roster vehicles keep their indices.
        if (v.index == units.airSupportVehicle) continue;
        // An entry with its type is kept only for a vehicle below knocked out whose ground state
        // is not 4.
        const bool kept = type != nullptr && v.damage < kDamageKnockedOut && v.groundState != 4;
        if (kept) {
            RosterVehicleData d = MakeVehicleData(v.data.vehicleType);
            const int mounts = std::min<int>(type->mountCount, kMounts);
            for (int m = 0; m < mounts; ++m)
                for (int g = 0; g < kGunPlaces; ++g) {
                    const WeaponInstance* w = FindWeaponInstance(v.mount[m].weapons[g]);
                    // Gun damage lies flat, three places to a mount: mount 1, place 2 is entry 5.
                    // An empty place counts as undamaged.
                    d.gunDamage[m * 3 + g] = w != nullptr && (w->state & (kWeaponBadlyJammed | kWeaponDestroyed)) ? 1 : 0;
                }
            d.stateDamage = v.groundState == 3 ? 1 : 0;
            d.hullDamage = (v.damage & (kDamageImmobilised | kDamageAbandoned)) ? 1 : 0;
            roster->AddVehicle(static_cast<uint8_t>(side), d);
            continue;
        }
        if (type != nullptr && v.damage >= kDamageKnockedOut && v.groundState != 4 && type->vehicleClass != 4) {
            const BattleTeam* owner = VehicleOwner(v);
            // Only a vehicle owned by a vehicle-only team leaves a wreck. The result is not
            // needed, as the vehicle is lost to the roster either way.
            if (owner != nullptr && IsVehicleOnlyTeam(*owner)) RecordWreck(v, map, log);
        }
        // The place holder keeps later vehicles at their positions: if vehicle 1 of 0..2 is lost,
        // vehicle 2 is still entry 2, and teams naming it stay right.
        roster->AddVehicle(static_cast<uint8_t>(side), MakeVehicleData(-1));
    }
    return 1;
}
