/*
 * Turns a battle group's roster into the soldier, vehicle and team tables of one side, and hands
 * out entries of the weapon table that both sides share. The roster is checked first, so a refused
 * one changes no battle table. Soldiers and vehicles are then built under their roster indexes,
 * drawing ammunition and taking weapons as they go, and teams come last because they link to both
 * by index. The weapon table must be sized and given its fixed entries before a side is built,
 * since running out of free entries ends the program.
 */
#include "battle/units/BuildForces.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "battle/map/BattleMap.h"
#include "battle/units/BattleData.h"
#include "battle/units/CommandTeams.h"
#include "battle/units/RosterValues.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/TeamAggregates.h"
#include "battle/units/TeamMembership.h"
#include "battle/units/TeamRoles.h"
#include "battle/units/TeamRules.h"
#include "battle/units/UnitHooks.h"
#include "battle/units/VehicleRules.h"
#include "state/Roster.h"
#include "state/RosterInvariants.h"
#include "core/FatalDataError.h"
#include "core/ResourceLibrary.h"
#include "data/DataTables.h"
#include "data/Nations.h"
#include "rules/GameRandom.h"

namespace {
constexpr int kTableFullString = 28705;
constexpr int kBadWeaponTypeString = 28750;
constexpr int kBadSoldierEntryString = 31490;
constexpr int kBadVehicleEntryString = 31491;
// Also serves refusals that concern the side or the roster as a whole; those pass -1 as the entry.
constexpr int kBadTeamEntryString = 31492;

[[noreturn]] void Fatal(int stringId, const char* what) {
    FatalDataError(FormatStringRef(stringId, {what}));
    // Keeps the noreturn promise even if the error call comes back, so callers may rely on a valid
    // index after their checks.
    std::abort();
}

// Draws the rounds of one stock: one draw per round carried; a round is kept
// when the draw is at most the threshold, and the first one always.
int16_t DrawRounds(int carried, int threshold) {
    // With 10 rounds carried and a threshold of 63, the first round is kept and each of the other
    // nine stays on a draw of 63 or less. Nothing carried gives 0, and a threshold of 127 or more
    // keeps everything.
    int kept = 0;
    for (int r = 0; r < carried; ++r) {
        // The draw is made for the first round too, although its result is ignored, so the number
        // of random draws depends on the rounds carried and not on the threshold.
        const int draw = GameRandom() % 128;
        if (r == 0 || draw <= threshold) ++kept;
    }
    return static_cast<int16_t>(kept);
}

bool HasClassSixTypeOfSide(int side) {
    for (int row = 0; row < VehicleTypeCount(); ++row) {
        const VehicleTypeRecord& t = VehicleTypeAt(row);
        if (t.vehicleClass == kAirSupportVehicleClass && SideOfNation(t.nation) == side) return true;
    }
    return false;
}

// Must not return an empty text, because the callers read empty as a roster that passed. The
// fallback line covers a hook that supplies no text.
std::string Refusal(int stringId, const std::string& group, int entry) {
    std::string text = SoundHooks().Text(stringId, {group, entry});
    if (text.empty()) text = "battle group " + group + ": roster entry " + std::to_string(entry);
    return text;
}
}  // namespace

// Three per soldier is enough because the grenade and melee slots point at fixed entries. For 60
// soldiers, 10 vehicles and 2 air-support vehicles this gives 5 + 180 + 72 = 257.
int BattleWeaponTableSize(int soldiers, int vehicles, int airSupportVehicles) {
    return kFixedWeaponInstances + 3 * soldiers + 6 * (vehicles + airSupportVehicles);
}

// Drops every weapon of both sides, so indexes held by soldiers and vehicles from before the call
// no longer mean anything. A size below the fixed count is raised to it.
int ResetWeaponInstances(int n) {
    BattleUnits& u = CurrentBattleUnits();
    for (LooseWeaponSlot& l : u.loose) l = LooseWeaponSlot{};
    if (n < kFixedWeaponInstances) n = kFixedWeaponInstances;
    u.weapons.assign(static_cast<size_t>(n), WeaponInstance{});
    for (int i = 0; i < n; ++i) u.weapons[static_cast<size_t>(i)].id = static_cast<int16_t>(i);
    // The table is all free here and allocation takes the first free entry, so weapon row 0 lands
    // at index 0, row 1 at index 1 and so on. The fixed instance constants depend on this.
    for (int row = 0; row < kFixedWeaponInstances; ++row) AllocateWeaponInstance(row, -1, -1, -1, -1, -1, -1, -1);
    return 1;
}

int AllocateWeaponInstance(int type, int holder, int slot, int side, int crewLink, int vehicle, int mount, int gun) {
    BattleUnits& u = CurrentBattleUnits();
    int index = -1;
    // A weapon type of -1 marks a free entry.
    for (size_t i = 0; i < u.weapons.size(); ++i)
        if (u.weapons[i].weaponType == -1) {
            index = static_cast<int>(i);
            break;
        }
    if (index == -1) Fatal(kTableFullString, "player weapons");
    if (type < 0 || type >= WeaponTypeCount()) Fatal(kBadWeaponTypeString, "Campaign");
    WeaponInstance& w = u.weapons[static_cast<size_t>(index)];
    w.weaponType = static_cast<int16_t>(type);
    w.crewLink = static_cast<int16_t>(crewLink);
    // A mount or gun of -1 is stored as 255 in these unsigned bytes, so test for 255 and not for
    // -1.
    w.mount = static_cast<uint8_t>(mount);
    w.gun = static_cast<uint8_t>(gun);
    w.holder = static_cast<int16_t>(holder);
    w.holderSide = static_cast<int8_t>(holder != -1 ? side : -1);
    w.vehicle = static_cast<int16_t>(vehicle);
    w.vehicleSide = static_cast<int8_t>(vehicle != -1 ? side : -1);
    w.state = (w.state & ~static_cast<uint32_t>(kWeaponChambered)) | kWeaponSetUp;
    w.loadedKind = w.loadKind = 255;
    // Points into the owner's own ammunition, so the owner's rounds must be drawn before its
    // weapon is allocated. A vehicle takes precedence over a holder, and a weapon with neither,
    // such as a fixed entry, has no stock and starts unloaded.
    int16_t* stock = nullptr;
    if (vehicle != -1) {
        BattleVehicle* v = FindVehicle(side, vehicle);
        if (v != nullptr && mount >= 0 && mount < kMounts && gun >= 0 && gun < kGunPlaces) stock = v->mount[mount].rounds[gun];
    } else if (holder != -1) {
        BattleSoldier* s = FindSoldier(side, holder);
        if (s != nullptr && slot >= 0 && slot < kWeaponSlots) stock = s->stock[slot];
    }
    bool loaded = false;
    // The lowest kind with stock is loaded and costs one unit of stock. With kind 0 empty, 4 of
    // kind 1 and 30 rounds per load, the stock of kind 1 drops to 3, one round is chambered and 29
    // are left.
    if (stock != nullptr)
        for (int k = 0; k < kKinds; ++k)
            if (stock[k] > 0) {
                --stock[k];
                w.loadedKind = static_cast<uint8_t>(k);
                loaded = true;
                break;
            }
    const int perLoad = WeaponTypeAt(type).roundsPerLoad;
    if (loaded) {
        w.state |= kWeaponChambered;
        w.loadKind = w.loadedKind;
        w.roundsLeft = static_cast<int16_t>(perLoad - 1);
    } else {
        // The count is full here although nothing is chambered and both kinds stay 255, so the
        // rounds left alone do not tell whether the weapon is loaded.
        w.roundsLeft = static_cast<int16_t>(perLoad);
    }
    return index;
}

std::string CheckRosterForBattle(int side, const Roster& roster, const std::string& group) {
    std::string why;
    // The invariants come before the entry checks, and their reason is appended in brackets to the
    // refusal.
    if (!CheckRosterInvariants(roster, &why)) return Refusal(kBadTeamEntryString, group, -1) + " (" + why + ")";
    for (int i = 0; i < roster.SoldierCount(); ++i) {
        const RosterSoldierData* s = roster.SoldierEntry(i);
        if (s == nullptr) continue;
        if (s->soldierType < -1 || s->soldierType >= SoldierTypeCount()) return Refusal(kBadSoldierEntryString, group, i);
        // An empty record (no soldier type) is the cleared block, health 0:
        // the build never reads its health.
        if (s->soldierType != -1 && (s->health < 1 || s->health > 4)) return Refusal(kBadSoldierEntryString, group, i);
    }
    for (int i = 0; i < roster.VehicleCount(); ++i) {
        const RosterVehicleData* v = roster.VehicleEntry(i);
        if (v != nullptr && (v->vehicleType < -1 || v->vehicleType >= VehicleTypeCount()))
            return Refusal(kBadVehicleEntryString, group, i);
    }
    for (int i = 0; i < roster.TeamCount(); ++i) {
        const RosterTeamData* t = roster.TeamEntry(i);
        if (t != nullptr && (t->teamType < -1 || t->teamType >= TeamTypeCount(side))) return Refusal(kBadTeamEntryString, group, i);
    }
    return std::string();
}

int BuildSideBattleForces(int side, const Roster& roster, int threshold, bool airSupport, int fatigue,
                          const std::string& group, std::string* refusal) {
    // The side is tested before anything else because it indexes the side tables and selects the
    // team type table.
    std::string why = (side == 0 || side == 1) ? CheckRosterForBattle(side, roster, group) : Refusal(kBadTeamEntryString, group, -1);
    if (!why.empty()) {
        if (refusal != nullptr) *refusal = why;
        return kBuildRefused;
    }
    CreateBattleSoldiers(side, roster, threshold, fatigue);
    const int vehicles = CreateBattleVehicles(side, roster, threshold, airSupport);
    CreateBattleTeams(side, roster);
    // Missing air support is reported only after the teams are built, so this result still means a
    // complete side.
    return vehicles == -1 ? kBuildNoAirSupport : kBuildDone;
}

int CreateBattleSoldiers(int side, const Roster& roster, int threshold, int fatigue) {
    SideUnits& u = CurrentBattleUnits().sides[side];
    // One record per roster entry, empty ones included, keeps battle index and roster index equal;
    // the teams' member lists rely on that.
    u.soldiers.assign(static_cast<size_t>(roster.SoldierCount()), BattleSoldier{});
    for (int i = 0; i < roster.SoldierCount(); ++i) {
        InitBattleSoldier(i, side);
        BattleSoldier& s = SoldierAt(side, i);
        if (const RosterSoldierData* d = roster.SoldierEntry(i)) s.data = *d;
        // The counter is judged as a signed byte: a stored 250 reads as -6 and becomes 0, while
        // 100 stays.
        if (static_cast<int8_t>(s.data.battleCounters[kSignedCareerCounter]) < 0) s.data.battleCounters[kSignedCareerCounter] = 0;
        if (s.data.soldierType == -1) continue;
        const SoldierTypeRecord& type = SoldierTypeAt(s.data.soldierType);
        s.weaponState.selectedSlot = s.weaponState.selectedKind = 255;
        for (int slot = 0; slot < kCarriedWeaponSlots; ++slot)
            for (int k = 0; k < kKinds; ++k) s.stock[slot][k] = DrawRounds(type.ammo[slot][k], threshold);
        // The first slot with any stock is selected, at its lowest stocked kind. This has to
        // precede the allocation below, which takes a load from the stock: a slot holding a single
        // unit would look empty afterwards. The break leaves only the inner loop; the outer one
        // stops on its own condition.
        for (int slot = 0; slot < 3 && s.weaponState.selectedSlot == 255; ++slot)
            for (int k = 0; k < kKinds; ++k)
                if (s.stock[slot][k] > 0) {
                    s.weaponState.selectedSlot = static_cast<uint8_t>(slot);
                    s.weaponState.selectedKind = static_cast<uint8_t>(k);
                    break;
                }
        for (int slot = 0; slot < 3; ++slot)
            s.weapons[slot] = type.weapon[slot] == -1
                                  ? int16_t{-1}
                                  : static_cast<int16_t>(AllocateWeaponInstance(type.weapon[slot], i, slot, side, -1, -1, -1, -1));
        // These two slots refer to the same fixed entries for every soldier, so a change to such
        // an entry affects all of them.
        s.weapons[3] = kGrenadeInstance;
        s.weapons[4] = kMeleeInstance;
        s.health = s.data.health;
        s.suppression = 1;
        s.moraleState = 4;
        s.fatigue = static_cast<int16_t>(fatigue);
        s.tile = 0;
        s.element = 0;
        s.keptStepTile = -1;
        s.keptStepElement = 255;
        s.morale = s.baseMorale = s.data.morale;
        s.baseLoad = type.baseLoad;
        s.typeValueA = type.baseValueA;
        s.typeValueB = type.baseValueB;
        s.typeChanceA = type.factorA;
        s.typeChanceB = type.factorB;
    }
    return 1;
}

int CreateBattleVehicles(int side, const Roster& roster, int threshold, bool airSupport) {
    SideUnits& u = CurrentBattleUnits().sides[side];
    const bool air = airSupport && HasClassSixTypeOfSide(side);
    // The air-support vehicle takes one extra slot after the roster's vehicles, which leaves the
    // roster indexes unchanged.
    const int count = roster.VehicleCount() + (air ? 1 : 0);
    u.vehicles.assign(static_cast<size_t>(count), BattleVehicle{});
    u.airSupportVehicle = -1;
    for (int i = 0; i < count; ++i) {
        InitBattleVehicle(i, side);
        BattleVehicle& v = VehicleAt(side, i);
        const bool airVehicle = air && i == count - 1;
        if (airVehicle) {
            v.data.vehicleType = static_cast<int16_t>(PickRandomClass6VehicleTypeOfSide(side));
            u.airSupportVehicle = static_cast<int16_t>(i);
        } else if (const RosterVehicleData* d = roster.VehicleEntry(i)) {
            v.data = *d;
        }
        if (v.data.vehicleType == -1) continue;
        const VehicleTypeRecord& type = VehicleTypeAt(v.data.vehicleType);
        // The air-support vehicle uses no random draws, and its rounds stay as InitBattleVehicle
        // left them.
        if (!airVehicle)
            for (int m = 0; m < kMounts; ++m)
                for (int g = 0; g < kGunPlaces; ++g)
                    for (int k = 0; k < kKinds; ++k) v.mount[m].rounds[g][k] = DrawRounds(type.mount[m].ammo[g][k], threshold);
        for (int m = 0; m < kMounts; ++m)
            for (int g = 0; g < kGunPlaces; ++g) {
                if (type.mount[m].gun[g] == -1) {
                    v.mount[m].weapons[g] = -1;
                    continue;
                }
                const int w = AllocateWeaponInstance(type.mount[m].gun[g], -1, -1, side, -1, i, m, g);
                v.mount[m].weapons[g] = static_cast<int16_t>(w);
                // Gun damage is a flat list with three places per mount, so gun 2 of mount 1 is
                // entry 5. A destroyed gun still gets its weapon entry, only marked.
                if (v.data.gunDamage[m * 3 + g] == 1) WeaponInstanceAt(w).state |= kWeaponDestroyed;
            }
        // Hull damage or state damage immobilises the vehicle, but only state damage also changes
        // its ground state.
        if (v.data.hullDamage == 1 || v.data.stateDamage == 1) v.damage |= kDamageImmobilised;
        if (v.data.stateDamage == 1) v.groundState = 3;
    }
    return airSupport && !air ? -1 : 1;
}

int CreateBattleTeams(int side, const Roster& roster) {
    SideUnits& u = CurrentBattleUnits().sides[side];
    // Room for every vehicle and every soldier to have a team of its own. The counts come from the
    // battle tables, so both must be built before this runs.
    const int slots = VehicleCount(side) + SoldierCount(side);
    u.teamsInUse = 0;
    u.teams.assign(static_cast<size_t>(slots), BattleTeam{});
    for (int i = 0; i < slots; ++i) InitBattleTeam(i, side);
    for (int i = 0; i < slots && i < kRosterTeamsInBattle; ++i) {
        const RosterTeamData* entry = roster.TeamEntry(i);
        if (entry == nullptr || entry->teamType == -1) continue;
        BattleTeam& t = TeamAt(side, i);
        t.data = *entry;
        const TeamTypeRecord& tt = TeamTypeAt(side, t.data.teamType);
        // The vehicle first: a slot that cannot keep its vehicle is cleared
        // before any soldier joins it.
        if (BattleVehicle* v = TeamVehicle(t)) {
            // A team type without a first variant cannot have a vehicle. Clearing the vehicle's
            // type makes the next test clear the team slot as well.
            if (tt.variant[0] == -1) v->data.vehicleType = -1;
            // The first team to name a vehicle owns it; a later team naming the same one is
            // cleared and its soldiers are not joined to it.
            if (v->data.vehicleType == -1 || (v->ownerTeam != -1 && v->ownerTeam != i)) {
                InitBattleTeam(i, side);
                continue;
            }
            v->ownerTeam = static_cast<int16_t>(i);
        } else {
            t.data.vehicle = kNoVehicle;
        }
        t.teamClass = tt.teamClass;
        std::snprintf(t.displayName, sizeof t.displayName, "%s", t.data.name);
        t.status = kTeamInPlay;
        // The members as the roster names them: the value pass below clears
        // the slots it does not count, and a soldier named in a slot the team
        // type leaves empty must still be dropped.
        int16_t members[kMemberSlots];
        for (int k = 0; k < kMemberSlots; ++k) members[k] = k < kRosterFilledSlots ? t.data.members[k] : int16_t{-1};
        // Computed while the roster's member list is still in place, because the next line empties
        // it.
        t.data.pointValue = ComputeRosterTeamValue(side, roster, &t.data, nullptr);
        for (int16_t& m : t.data.members) m = -1;
        for (int k = 0; k < kRosterFilledSlots; ++k) {
            BattleSoldier* s = FindSoldier(side, members[k]);
            if (s == nullptr) continue;
            if (tt.memberSoldierType[k] == -1) {
                s->data.soldierType = -1;
                s->kind = kKindNone;
                continue;
            }
            if (s->data.soldierType == -1) continue;  // an empty record joins no team
            // The first claim wins, within a team too. A soldier named in slots 2 and 5 gets slot
            // 2 here, and the slot test in the next loop then adds him once.
            if (s->team != -1) continue;  // already in another team
            s->team = static_cast<int16_t>(i);
            s->teamSlot = static_cast<int8_t>(k);
            s->kind = s->data.role;
        }
        for (int k = 0; k < kRosterFilledSlots; ++k) {
            BattleSoldier* s = FindSoldier(side, members[k]);
            if (s != nullptr && s->team == i && s->teamSlot == k) AddSoldierToTeam(t, *s);
        }
        t.stepCounter = 0;
        t.preferredFacing = 255;
        // One past the highest team built, not a count: with only slots 0 and 3 filled it is 4, so
        // users must expect empty records in between.
        u.teamsInUse = static_cast<int16_t>(i + 1);
        if (IsVehicleTeam(t)) AssignVehicleCrew(t);
        ReassignTeamRoles(t, -1);
        UpdateTeamAggregates(t);
        UpdateTeamMorale(t);
    }
    return 1;
}

// The AI, command teams and contact grid are reset while the unit tables still exist. Clearing the
// tables invalidates every pointer or reference into them. The fixed weapon entries go too, so
// ResetWeaponInstances must run again before the next build.
void ClearBattleData() {
    BattleUnits& u = CurrentBattleUnits();
    OrderServices().ResetBattleAI();
    FreeAllCommandTeams();
    SimServices().ClearContactGrid();
    for (SideUnits& side : u.sides) {
        side.teams.clear();
        side.vehicles.clear();
        side.soldiers.clear();
        side.teamsInUse = 0;
        side.airSupportVehicle = -1;
        side.moraleBaseline = 1;
    }
    u.weapons.clear();
    for (LooseWeaponSlot& l : u.loose) l = LooseWeaponSlot{};
    FreeBattleMapTiles();
}
