/*
 * Carries out a soldier's action in its body or weapon slot and books what it costs. PerformAction
 * switches on the slot's code, changes the soldier, the weapon or the team's vehicle, settles aim
 * and exertion, and ends in UpdateAfterAction, which tracks the team's order step, may bring a
 * detached team's member back and adds exposure. A fire action books its ammunition through
 * TakeFireRounds before ResolveFireAction gets the number of rounds. Loaded rounds are kept as a
 * chambered flag plus roundsLeft, the rest of the load; FIRE, LOAD and RELOAD must agree on that
 * split.
 */
#include "battle/sim/Actions.h"

#include <algorithm>

#include "battle/map/MapDamage.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/TileQueries.h"
#include "battle/sim/Movement.h"
#include "battle/sim/Shots.h"
#include "battle/sim/SimHooks.h"
#include "battle/sim/TeamOps.h"
#include "battle/units/ActionKeywords.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/TeamMembership.h"
#include "battle/units/TeamRoles.h"
#include "battle/units/TeamRules.h"
#include "battle/units/UnitHooks.h"
#include "battle/units/VehicleGround.h"
#include "battle/units/VehicleRules.h"
#include "data/DataTables.h"
#include "rules/RulesArithmetic.h"

namespace {

// Indexed by action code, with 23 entries for codes 0 to 22. Adding or moving a code means editing
// this table and kExposure alike, since a missing last initialiser silently reads as 0.
constexpr int16_t kExertion[kActionCodeCount] = {0, 0, 0, 0, 0, 0, 2, 1, 1, 2, 2, 1,
                                                          1, 0, 1, 2, 2, 2, 2, 8, 4, 16, 4};
// Base values: ExposureOfAction divides them by protection and then adjusts for weapon, building,
// team and experience.
constexpr int16_t kExposure[kActionCodeCount] = {0,  0, 5,   0, 5,  10, 20, 10, 0,   20, 10, 5,
                                                          200, 0, 20, 30, 40, 100, 20, 10, 30, 100, 0};

constexpr int kFlagAimsFirst = 0x04;      // type flag: heavy, aims first; never fires at the action's start
constexpr uint32_t kTeamNoRejoin = 0x80;  // team flag: a detached soldier does not rejoin
constexpr int kRejoinDistance = 24;       // half-elements
constexpr int kMountTurnStep = 8;         // facing units per turning step
constexpr int kCrushingTurn = 20;         // a hull turn beyond this crushes the ground

int Clock() { return CurrentBattleUnits().battle.clock; }

// The range check lets callers use one null test for both a missing weapon and a type index
// without a row.
const WeaponTypeRecord* TypeOf(const WeaponInstance* w) {
    if (w == nullptr || w->weaponType < 0 || w->weaponType >= WeaponTypeCount()) return nullptr;
    return &WeaponTypeAt(w->weaponType);
}

// The class of the team's type (the team's own class may have changed since,
// e.g. a crew that left its vehicle); -1 without a type row.
int TeamTypeClass(const BattleTeam& team) {
    if (team.data.teamType < 0 || team.data.teamType >= TeamTypeCount(team.side)) return -1;
    return TeamTypeAt(team.side, team.data.teamType).teamClass;
}

bool IsGunnerOf(const BattleSoldier& s, const BattleTeam* team) { return team != nullptr && team->gunner == s.id; }

// The gunner rule of LOAD and RELOAD: the exertion step follows when the
// soldier is its team's gunner and the team's loader is able.
bool GunnerKeepsAim(const BattleSoldier& s, const BattleTeam* team) {
    if (!IsGunnerOf(s, team)) return false;
    const BattleSoldier* loader = FindSoldier(team->side, team->loader);
    return loader != nullptr && IsSoldierAble(*loader);
}

void ResetAim(BattleSoldier& s) {
    s.aimValue = 0;
    s.shotCounter = 0;
    s.lastTargetSoldier = -1;
}

// A carried weapon's stock of the selected slot and kind, null when either is
// outside its range.
int16_t* SelectedStock(BattleSoldier& s) {
    const int slot = s.weaponState.selectedSlot, kind = s.weaponState.selectedKind;
    // Tested before the array is indexed; callers treat null like an empty stock.
    if (slot >= kWeaponSlots || kind >= kKinds) return nullptr;
    return &s.stock[slot][kind];
}

// The vehicle's stock for a fitted weapon's mount, gun place and the kind;
// null when any of them is outside its range.
int16_t* VehicleStock(const WeaponInstance& w, int kind) {
    BattleVehicle* v = FindVehicle(w.vehicleSide, w.vehicle);
    // Mount and gun place together pick the rounds, so two guns on one mount draw on separate
    // stocks.
    if (v == nullptr || w.mount >= kMounts || w.gun >= kGunPlaces || kind < 0 || kind >= kKinds) return nullptr;
    return &v->mount[w.mount].rounds[w.gun][kind];
}

// FIRE: the rounds fired, with the weapon's ammunition bookkeeping.
int FireRounds(BattleSoldier& s, WeaponInstance& w, const WeaponTypeRecord& type, const ActionSlot& a,
               bool singleRound) {
    if (w.weaponType == kWeaponGrenade) {
        // The fixed grenade row throws one, taking it from the stock when there is one.
        if (int16_t* stock = SelectedStock(s); stock != nullptr && *stock > 0) *stock = static_cast<int16_t>(*stock - 1);
        return 1;
    }
    if (w.weaponType == kWeaponMelee) return 1;
    w.state &= ~static_cast<uint32_t>(kWeaponChambered);
    s.facing = a.facing;
    // The + 1 is the chambered round, which roundsLeft leaves out. A burst of 5 with roundsLeft 20
    // fires 5 and leaves 20 - 5 + 1 = 16 with the chamber empty; with roundsLeft 2 it fires 3 and
    // leaves 0.
    const int fired = std::min<int>(type.roundsPerBurst, w.roundsLeft + 1);
    w.roundsLeft = singleRound ? int16_t{0} : static_cast<int16_t>(w.roundsLeft - fired + 1);
    w.wear = COM_ModifyTrait(w.wear, WeaponWearPerShot(type));
    // loadKind keeps the kind just fired, so it is copied before loadedKind may become 255, the
    // mark of a weapon without a load.
    w.loadKind = w.loadedKind;
    if (w.roundsLeft < 1) w.loadedKind = 255;
    return fired;
}

// RELOAD: a new load from the soldier's or the vehicle's stock; false when
// there was none (the note is left in the rules message buffer).
void Reload(BattleSoldier& s, WeaponInstance& w, const WeaponTypeRecord& type) {
    const int kind = s.weaponState.selectedKind;
    if (w.vehicle < 0) {
        int16_t* stock = SelectedStock(s);
        if (stock == nullptr || *stock < 1) {
            FormatRulesMessage("%s reloaded weapon %d with no ammo of type %d.", {s.data.name, static_cast<int>(w.id), kind});
            return;
        }
        // A load of kind 1 or 2 of a single-round launcher holds its one round.
        const bool singleRound = WeaponHasSingleRoundLoads(type) && (kind == 1 || kind == 2);
        // The new load goes in with its first round chambered, hence the roundsPerLoad - 1 below:
        // a load of 8 leaves roundsLeft at 7. A single-round load leaves 0, its one round being in
        // the chamber.
        w.state |= kWeaponChambered;
        w.loadKind = w.loadedKind;
        w.loadedKind = static_cast<uint8_t>(kind);
        w.roundsLeft = singleRound ? int16_t{0} : static_cast<int16_t>(type.roundsPerLoad - 1);
        *stock = static_cast<int16_t>(*stock - 1);
        // The load leaves what the soldier carries, so his load figures drop by its weight. The
        // vehicle branch below has no such step.
        for (int16_t& load : s.load) load = static_cast<int16_t>(load - WeaponWeightPerLoad(type));
        return;
    }
    int16_t* stock = VehicleStock(w, kind);
    if (stock == nullptr || *stock < 1) {
        FormatRulesMessage("%s reload vehicluar weapon %d with no ammo of type %d.", {s.data.name, static_cast<int>(w.id), kind});
        return;
    }
    w.state |= kWeaponChambered;
    w.loadedKind = static_cast<uint8_t>(kind);
    w.roundsLeft = static_cast<int16_t>(type.roundsPerLoad - 1);
    *stock = static_cast<int16_t>(*stock - 1);
}

// AIM: how much the aim value rises.
int AimRaise(const BattleSoldier& s, const BattleTeam* team, const WeaponTypeRecord* type) {
    // The cases are tested in order: a soldier outside a vehicle team with his target inside the
    // close range of the selected kind gains 102, a vehicle crewman with no shot counted and no
    // close engagement gains 32, the rest gain 64. A missing type row fails the close range test
    // and ends at 64.
    const bool vehicleTeam = team != nullptr && IsVehicleTeam(*team);
    const int kind = s.weaponState.selectedKind;
    if (!vehicleTeam && kind < kKinds && type != nullptr && s.weaponState.targetDistance < WeaponCloseAimRange(*type, kind))
        return 102;
    if (vehicleTeam && s.closeEngagement == 0 && s.shotCounter < 1) return 32;
    return 64;
}

// Members done with the team's current order step (step 1 of the bookkeeping);
// false when nothing further is done for this action.
bool UpdateStepProgress(BattleSoldier& s, BattleTeam& team) {
    // stepCounter is the number of members done, so setting it to memberCount declares the step
    // finished. A forced order blocks this shortcut for kinds 4, 7, 11 and 14, but not for kind 20
    // or the waypoint rules.
    const int clock = Clock();
    const int32_t sinceStep = clock - team.stepClock;
    const bool forced = team.forcedOrder != 0;
    const ActionSlot& weapon = s.slots[kWeaponActionSlot];
    switch (team.aiOrder.kind) {
    case 4:
    case 11:
        if (sinceStep > 100 && !forced) team.stepCounter = team.memberCount;
        return true;
    case 7:
        if (weapon.code == SOL_ACT_FIRE && s.weaponState.selectedKind == kSmokeKind && !forced)
            team.stepCounter = team.memberCount;
        return true;
    case 14:
        if (sinceStep > 300 && weapon.code == SOL_ACT_FIRE && !forced && TeamTypeClass(team) != 7 &&
            TeamTypeClass(team) != 20)
            team.stepCounter = team.memberCount;
        return true;
    case 20:
        team.stepCounter = team.memberCount;
        // False makes UpdateAfterAction return at once, so with this kind no exposure is added and
        // no arrival is noted.
        return false;
    default:
        break;
    }
    const int command = team.orderedCommand.kind;
    if (CanTeamExitAt(team, team.destTile) && OrderServices().IsTeamRouteDone(team) &&
        (command == 2 || command == 10 || command == 13 || command == 15)) {
        team.stepCounter = 0;
        return true;
    }
    // With 3 waypoints, index 2 is the last one. A team at index 0 without waypoints also counts
    // as being on its last, since 0 >= -1.
    const bool lastWaypoint = team.waypointIndex >= team.waypointCount - 1;
    // A vehicle team is judged by its vehicle and not by its crew: the step is either wholly done
    // or at 0.
    if (IsVehicleTeam(team)) {
        BattleVehicle* v = TeamVehicle(team);
        team.stepCounter = 0;
        if (v != nullptr && IsVehicleWaypointDone(*v, team.waypointIndex + 1)) {
            team.stepCounter = team.memberCount;
            if (lastWaypoint) {
                // Destination and position are made to agree once the last waypoint is done, even
                // if the vehicle stopped on another element.
                team.destTile = team.tile;
                team.destElement = team.element;
            }
        }
        return true;
    }
    // For the first 10 clock units after a step began, the old count stands.
    if (sinceStep <= 10) return true;
    int16_t done = 0;
    for (int slot = 0; slot < kMemberSlots; ++slot) {
        const BattleSoldier* m = MemberAt(team, slot);
        if (m == nullptr || !IsSoldierAble(*m)) continue;
        // Before the last waypoint a member must have passed the next one: with the team at index
        // 1 he must be at 3 or beyond. On the last he must be in place, except the loader, who
        // counts wherever he is.
        if (!lastWaypoint) {
            if (m->waypointIndex > team.waypointIndex + 1) ++done;
        } else if (SimOrders().IsMemberInPlace(team, *m) || m->id == team.loader) {
            ++done;
        }
    }
    team.stepCounter = done;
    return true;
}

// Step 4 of the bookkeeping: the attention the action draws.
int ExposureOfAction(const BattleSoldier& s, int slot, const BattleTeam* team) {
    const int code = s.slots[slot].code;
    // Protection thins the exposure in steps of 128: an average of 300 gives the divisor 300 / 128
    // + 1 = 3, so a base of 200 falls to 66. The max keeps a negative average from giving a
    // divisor below 1.
    const int c = AverageProtection(s.threatMask[0], s.protectionA, s.protectionB, false);
    const int divisor = std::max(1, c / 128 + 1);
    int e = ActionExposure(code) / divisor;
    if (code == SOL_ACT_FIRE) {
        const int selected = s.weaponState.selectedSlot;
        if (const WeaponTypeRecord* type = TypeOf(SlotWeapon(s, selected))) {
            // The 200 is added before the tripling, so a burst weapon has it tripled too: 66
            // becomes 266 and then 798.
            if ((type->flagByte & kFlagAimsFirst) != 0 || type->weaponClass == WEAP_TYPE_FLAME_THROWER) e += 200;
            if (type->roundsPerBurst > 1) e *= 3;
        }
    }
    // Codes 0 and 512 are treated as being outside a building.
    const int building = GetTileBuildingCode(s.tile, s.element);
    if (building != 0 && building != 512) e = code == SOL_ACT_FIRE ? e / 2 : e / 4;
    if (team != nullptr) {
        if (IsVehicleOnlyTeam(*team)) e = COM_ModifyTrait(static_cast<int16_t>(e), static_cast<int16_t>(e));
        else if (team->teamClass == 4) e /= 2;
    }
    // From 64 up experience no longer matters. Below it the stat passed is 512 less the
    // experience, so quiet actions depend on how seasoned the soldier is.
    if (e < 64) e = COM_ScaleByStat(static_cast<int16_t>(e), static_cast<int16_t>(512 - s.data.experience), 64);
    return e;
}

}  // namespace

int ActionExertion(int code) { return code >= 0 && code < kActionCodeCount ? kExertion[code] : 0; }

int ActionExposure(int code) { return code >= 0 && code < kActionCodeCount ? kExposure[code] : 0; }

int TakeFireRounds(BattleSoldier& soldier, int slot) {
    if (slot < 0 || slot > 1) return 0;
    WeaponInstance* w = ActingWeapon(soldier);
    const WeaponTypeRecord* type = TypeOf(w);
    if (type == nullptr) return 0;
    // Single-round loads: the acting weapon is the selected slot's, with a load of kind 1 or 2.
    const bool singleRound = w == SlotWeapon(soldier, soldier.weaponState.selectedSlot) &&
                             WeaponHasSingleRoundLoads(*type) && (w->loadedKind == 1 || w->loadedKind == 2);
    return FireRounds(soldier, *w, *type, soldier.slots[slot], singleRound);
}

WeaponInstance* ActingWeapon(BattleSoldier& soldier) {
    if (WeaponInstance* w = SlotWeapon(soldier, soldier.weaponState.selectedSlot)) return w;
    return SlotWeapon(soldier, 0);
}

bool PerformsAtActionStart(const BattleSoldier& soldier, int slot) {
    if (slot < 0 || slot > 1 || soldier.slots[slot].code != SOL_ACT_FIRE) return false;
    // Looks at the selected slot alone, without ActingWeapon's fallback to slot 0, so an empty
    // selected slot answers false even when slot 0 holds a weapon.
    const WeaponTypeRecord* type = TypeOf(SlotWeapon(soldier, soldier.weaponState.selectedSlot));
    return type != nullptr && WeaponFiresAtActionStart(*type);
}

void DropSoldierAim(BattleSoldier& soldier, BattleTeam* team) {
    ResetAim(soldier);
    // A gunner of -1 means the team has none; a soldier who is the gunner himself was reset above.
    if (team == nullptr || team->gunner == -1 || team->gunner == soldier.id) return;
    if (BattleSoldier* gunner = FindSoldier(team->side, team->gunner)) ResetAim(*gunner);
}

void PerformAction(BattleSoldier& s, int slot) {
    if (slot < 0 || slot > 1) return;
    ActionSlot& a = s.slots[slot];
    // Kept apart from a.code because the aim preparation below rewrites the slot to SOL_ACT_AIM.
    // Exertion then goes by the action performed, while UpdateAfterAction reads the rewritten slot
    // for exposure.
    const int code = a.code;

    // 1. The team and the acting weapon.
    BattleTeam* team = SoldierTeam(s);
    WeaponInstance* w = ActingWeapon(s);
    const WeaponTypeRecord* type = TypeOf(w);

    // 2. The action itself; `clearAim` says whether step 3 runs.
    bool clearAim = true;
    switch (code) {
    case SOL_ACT_REST:
        // A body at rest leaves the aim alone, so a soldier can lie still and go on aiming; a rest
        // in the weapon slot lets step 3 clear it.
        clearAim = slot != kBodySlot;
        break;
    case SOL_ACT_COWER:
    case SOL_ACT_LOADER:
    case SOL_ACT_SPOTTER:
    case SOL_ACT_AMMO:
    case SOL_ACT_SURRENDER:
        break;
    case SOL_ACT_TURN:
        s.facing = a.facing;
        break;
    case SOL_ACT_PRONE:
    case SOL_ACT_CROUCH:
    case SOL_ACT_STAND:
        // PRONE gives 0 and the other two their distance from it, so the codes must stay in
        // posture order. The protection is worked out after the posture is set.
        s.posture = static_cast<uint8_t>(code - SOL_ACT_PRONE);
        UpdateSoldierProtection(s);
        break;
    case SOL_ACT_SETTING_UP:
        if (w != nullptr) w->state |= kWeaponSetUp;
        break;
    case SOL_ACT_AIM:
        s.aimValue = COM_ModifyTrait(s.aimValue, static_cast<int16_t>(AimRaise(s, team, type)));
        clearAim = false;
        break;
    case SOL_ACT_FIRE:
        if (w != nullptr && type != nullptr) {
            // The order matters: the ammunition is booked, the weapon's new state goes to the net
            // sync, and then the shots are resolved with the count.
            const int rounds = TakeFireRounds(s, slot);
            Events().NetSyncWeapon(*w);
            ResolveFireAction(s, slot, rounds);
            clearAim = false;
        }
        break;
    case SOL_ACT_LOAD:
        if (w != nullptr) {
            if (w->roundsLeft < 1) {
                FormatRulesMessage("%s loaded weapon %d with no rounds", {s.data.name, static_cast<int>(w->id)});
            } else {
                // Chambering takes a round out of roundsLeft, so 16 becomes 15; FIRE counts it
                // back in through its + 1.
                w->state |= kWeaponChambered;
                w->roundsLeft = static_cast<int16_t>(w->roundsLeft - 1);
            }
            clearAim = !GunnerKeepsAim(s, team);
        }
        break;
    case SOL_ACT_RELOAD:
        if (w != nullptr && type != nullptr) {
            Reload(s, *w, *type);
            clearAim = !GunnerKeepsAim(s, team);
        }
        break;
    case SOL_ACT_REPAIR:
        if (w != nullptr) RepairMalfunction(s, s.weaponState.selectedSlot);
        break;
    case SOL_ACT_DRIVE:
        // Without a vehicle nothing moves, but the aim is still dropped, the gunner's included.
        if (BattleVehicle* v = team != nullptr ? TeamVehicle(*team) : nullptr) VehicleMoveStep(s, *v);
        DropSoldierAim(s, team);
        clearAim = false;
        break;
    case kActVehicleTurn:
        if (BattleVehicle* v = team != nullptr ? TeamVehicle(*team) : nullptr) RotateVehicleMountStep(*v, s);
        if (team != nullptr) {
            for (int m = 0; m < kMemberSlots; ++m) {
                BattleSoldier* member = MemberAt(*team, m);
                if (member != nullptr && IsSoldierAble(*member)) member->teamAIMark = 1;
            }
        }
        DropSoldierAim(s, team);
        clearAim = false;
        break;
    case SOL_ACT_MOVE_SLOW:
    case SOL_ACT_MOVE_AVG:
    case SOL_ACT_MOVE_FAST:
        SoldierMoveStep(s);
        // Moving undoes the set-up of a weapon that needs one. For the gunner DropSoldierAim also
        // forgets the last target, which step 3 would keep, so step 3 is not needed.
        if (w != nullptr && type != nullptr && WeaponNeedsSetUp(*type)) {
            w->state &= ~static_cast<uint32_t>(kWeaponSetUp);
            if (IsGunnerOf(s, team)) {
                DropSoldierAim(s, team);
                clearAim = false;
            }
        }
        break;
    case kActAimPrepare:
        // Shot counters 0 and 1 set the aim value outright, to 1 and 2, whatever it was; from 2 on
        // it is raised by 64.
        if (s.shotCounter < 2) s.aimValue = static_cast<int16_t>(s.shotCounter + 1);
        else s.aimValue = COM_ModifyTrait(s.aimValue, 64);
        a.code = SOL_ACT_AIM;
        clearAim = false;
        break;
    default:
        FormatRulesMessage("Unknown action %d performed.", {code});
        break;
    }

    // 3. The aim is kept only by a vehicle team's crewman who does not assault.
    if (clearAim && !(team != nullptr && IsVehicleTeam(*team) && s.closeEngagement != 1)) {
        // lastTargetSoldier is kept here, unlike in ResetAim.
        s.aimValue = 0;
        s.shotCounter = 0;
    }

    // 4. Exertion.
    if (code == SOL_ACT_REST) {
        s.exertion = 0;
    } else {
        // The comparison uses the plain table values, without the 8 added below for moving fast
        // under threat.
        if (ActionExertion(code) > ActionExertion(s.mostStrenuous)) s.mostStrenuous = code;
        int e = ActionExertion(code);
        if (code == SOL_ACT_MOVE_FAST && team != nullptr && team->threatenedDirections != 0) e += 8;
        const int scaled = COM_ScaleByStat(static_cast<int16_t>(e), s.data.attributeA, 64);
        // duration x s / 10 in 64 bits, then narrowed to the 16 bits the rule keeps.
        const int64_t x = static_cast<int64_t>(a.duration) * scaled / 10;
        const int16_t t = ScaleActionDuration(s, static_cast<int16_t>(static_cast<int32_t>(x)));
        s.exertion = COM_ModifyTrait(s.exertion, t);
    }

    // 5. A soldier in position measures its progress afresh.
    if (s.moveState == 5) {
        // UpdateAfterAction below can set state 5 on arrival; this reset then comes with the next
        // action performed.
        s.stepDistance = 9999;
        s.noProgress = 0;
    }

    // 6.
    UpdateAfterAction(s, slot);
}

void RepairMalfunction(BattleSoldier& s, int weaponSlot) {
    WeaponInstance* w = SlotWeapon(s, weaponSlot);
    const WeaponTypeRecord* type = TypeOf(w);
    if (type == nullptr) return;
    const bool badly = (w->state & kWeaponBadlyJammed) != 0;
    if (!badly && (w->state & kWeaponJammed) == 0) return;

    // Skill starts from the soldier's own experience. On a weapon with a crew link the team's
    // loader adds a quarter of his: 200 brings 50.
    int16_t skill = COM_ModifyTrait(s.data.experience, 100);
    const BattleTeam* team = SoldierTeam(s);
    if (w->crewLink != -1 && team != nullptr) {
        if (const BattleSoldier* loader = FindSoldier(team->side, team->loader))
            skill = COM_ModifyTrait(skill, static_cast<int16_t>(loader->data.experience / 4));
    }
    // Morale states below 4 add 3 for each step: state 1 gives (4 - 1) * 3 = 9, so a bad jam
    // raises the difficulty by 209 and a plain one by 59.
    const int d = s.moraleState < 4 ? (4 - s.moraleState) * 3 : 0;
    const int16_t base = static_cast<int16_t>(512 - WeaponReliability(*type));
    const int16_t difficulty = COM_ModifyTrait(base, static_cast<int16_t>(d + (badly ? 200 : 50)));
    const int r = COM_CheckTrait(skill, difficulty);  // draw: four, the clearing roll (two dice)
    // Rolls of 0 and 1 improve the weapon, 6 makes it worse and the others change nothing. A plain
    // jam that turns bad keeps its jammed bit, so clearing the bad jam later still leaves a jammed
    // weapon for another repair.
    if (badly) {
        if (r == 0 || r == 1) w->state &= ~static_cast<uint32_t>(kWeaponBadlyJammed);
        else if (r == 6) w->state |= kWeaponDestroyed;
    } else {
        if (r == 0 || r == 1) w->state &= ~static_cast<uint32_t>(kWeaponJammed);
        else if (r == 6) w->state |= kWeaponBadlyJammed;
    }
}

void UpdateAfterAction(BattleSoldier& s, int slot) {
    if (slot < 0 || slot > 1) return;
    BattleTeam* team = SoldierTeam(s);
    if (team != nullptr) {
        // 1. Progress of the team's order step.
        if (!UpdateStepProgress(s, *team)) return;

        // 2. A target team out of play makes the team plan anew.
        if (team->orderedCommand.targetTeam != -1) {
            const BattleTeam* target = FindTeam(team->orderedCommand.targetSide, team->orderedCommand.targetTeam);
            // A target that can't be found counts as out of play too.
            if (target == nullptr || !IsTeamActive(*target)) team->flags |= kTeamReplan;
        }

        // 3. A detached soldier near its origin team rejoins it.
        if (team->status == kTeamDetached && team->originTeam != -1 && (team->flags & kTeamNoRejoin) == 0) {
            BattleTeam* origin = FindTeam(team->side, team->originTeam);
            if (origin != nullptr && IsTeamActive(*origin)) {
                // Called before the distance test, so it also applies while the soldier is still
                // too far away to rejoin.
                SimOrders().SetTeamMovingFlag(*origin, false);
                if (GetElementDistance(s.tile, s.element, origin->tile, origin->element, true) < kRejoinDistance) {
                    TransferFirstMember(*origin, *team);
                    // The soldier may belong to the origin team now; without a new lookup the
                    // exposure below would go to the old team.
                    team = SoldierTeam(s);
                }
            }
        }
    }

    // 4. Exposure.
    const int16_t e = static_cast<int16_t>(ExposureOfAction(s, slot, team));
    if (team != nullptr) team->exposure = COM_ModifyTrait(team->exposure, e);
    s.readiness = COM_ModifyTrait(s.readiness, e);

    // 5. Arrived at its own spot.
    if (s.moveState == 4 && s.tile == s.stepTargetTile && s.element == s.stepTargetElement) s.moveState = 5;
}

void RotateVehicleMountStep(BattleVehicle& v, BattleSoldier& s) {
    const int duty = GetCrewDuty(&s, &v);
    // Duties 0, 2 and 3 turn mount 1 when there is a second mount; otherwise mount 0, the hull, is
    // turned.
    const int mount = (duty == 0 || duty == 2 || duty == 3) && VehicleMountCount(v) > 1 ? 1 : 0;
    const int from = v.mount[mount].facing & 127;
    const int to = v.mount[mount].desiredFacing & 127;
    int next = from;
    const int left = StepFacingToward(from, to, &next);
    // With 5 units left the step is 5, so the mount does not overshoot; with 30 left it is 8.
    const int step = std::min(left, kMountTurnStep);
    const int turned = IsClockwiseTurn(from, to) ? from + step : from - step;
    // Facings run in a circle from 0 to 127. Adding 128 before the mask keeps the value positive:
    // 3 - 8 = -5 becomes 123, while 126 + 8 = 134 wraps to 6.
    SetVehicleMountFacing(v, mount, (turned + 128) & 127, false);

    ActionSlot& weapon = s.slots[kWeaponActionSlot];
    // Within 1 unit the turn counts as finished, so the action's time is run out at once.
    if (left <= 1 && weapon.code == kActVehicleTurn) weapon.elapsed = weapon.duration;

    BattleTeam* owner = VehicleOwner(v);
    // Turret turns, and hull turns with 20 units or less left, do not touch the ground.
    if (mount == 0 && left > kCrushingTurn && owner != nullptr && IsVehicleOnlyTeam(*owner)) {
        // The element under the hull takes its crushed form, logged like a drive's crushing.
        DamageMapElement(v.tile, v.element, -1, 0, Clock(), 0, 0, 1, 0, 0, 1, 0);
        v.speed = 0;
    }
    // The placement follows the new facing and is settled before a hitched gun is moved after the
    // vehicle.
    UpdateVehiclePlacement(v);
    if (owner != nullptr) MoveHitchedGun(*owner, v);
}
