/*
 * Works one soldier's weapon action slot: decides what it does next and starts it.
 * ChooseWeaponAction is the way in; it keeps an action under way, carries a finished aim on to the
 * shot, and otherwise tries serving the gunner, then choosing a target when MayFire allows it, and
 * falls back on ServiceWeapons. A chosen target goes through AimAtTarget to FireCycleStep, which
 * moves the weapon on by one stage per call: set up, load or reload, lay the mount, aim, fire. The
 * stages share the soldier's weaponState, the weapon's state bits and the slot itself, so a choice
 * has to be stored in weaponState before FireCycleStep reads it.
 */
#include "battle/ai/soldier/FiringCycle.h"

#include <algorithm>

#include "battle/ai/soldier/CrewAI.h"
#include "battle/ai/orders/OrderBinding.h"
#include "battle/ai/soldier/SoldierAI.h"
#include "battle/ai/soldier/SoldierSteps.h"
#include "battle/ai/soldier/TacticalQueries.h"
#include "battle/ai/soldier/WeaponChoice.h"
#include "battle/map/BattleMap.h"
#include "battle/map/MapGeometry.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/Notifications.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/TeamAggregates.h"
#include "battle/units/TeamEngagement.h"
#include "battle/units/TeamRoles.h"
#include "battle/units/TeamRules.h"
#include "battle/units/UnitHooks.h"
#include "battle/units/VehicleGround.h"
#include "battle/units/VehicleRules.h"
#include "data/DataTables.h"
#include "data/WeaponQueries.h"
#include "rules/GameRandom.h"
#include "rules/RulesArithmetic.h"

namespace {

// As the current order, kind 14 lifts two holds in MayFire: the one on class 4 teams and the one
// for a well-covered enemy. As the ordered command with a tile, it allows fire without any enemy
// team.
constexpr int kIssuedFireOrder = 14;
constexpr int kSmokeOrder = 7;
// Raised ground: the element's first flag byte 0x04 (element flag 2).
constexpr uint32_t kElemFlagRaisedGround = 1u << 2;

int Clock() { return CurrentBattleUnits().battle.clock; }

// A selectedKind of 255 means no kind is chosen, so this test has to come before a kind indexes
// bandLimit, minRange or blastRadius.
bool ValidKind(int kind) { return kind >= 0 && kind < kKinds; }

// Gives null for slot 255, the value written when a soldier lets go of his weapons, so the result
// must be tested before use.
WeaponInstance* SelectedWeapon(const BattleSoldier& s) {
    const int slot = s.weaponState.selectedSlot;
    return slot < kWeaponSlots ? SlotWeapon(s, slot) : nullptr;
}

// A starter's common part: the weapon slot takes the code and duration (a
// negative duration becomes 0; the unit slice makes it 1).
void BeginWeaponAction(BattleSoldier& s, int code, int duration, int status) {
    ActionSlot& a = s.slots[kWeaponActionSlot];
    a.code = code;
    a.duration = std::max(0, duration);
    a.elapsed = 0;
    // Goes up at each start, even when the same code begins again, so a restart shows here though
    // the code is unchanged.
    ++a.changeCount;
    s.statusCode = status;
}

// Rest through the units' AI services (the soldier AI's rest once it is installed).
void RestWeaponSlot(BattleSoldier& s) { ::StartRestAction(s, kWeaponActionSlot); }

bool BodyResting(const BattleSoldier& s) { return s.slots[kBodySlot].code == SOL_ACT_REST; }

// The team's loader is busy serving (LOADER).
bool LoaderServing(const BattleTeam& team) {
    const BattleSoldier* loader = team.loader != -1 ? FindSoldier(team.side, team.loader) : nullptr;
    return loader != nullptr && IsSoldierAble(*loader) && loader->slots[kWeaponActionSlot].code == SOL_ACT_LOADER;
}

// Asks only whether the loader is fit, not whether he is serving at the moment as LoaderServing
// does. StartReloadAction uses it for vehicle-only teams.
bool HasAbleLoader(const BattleTeam& team) {
    const BattleSoldier* loader = team.loader != -1 ? FindSoldier(team.side, team.loader) : nullptr;
    return loader != nullptr && IsSoldierAble(*loader);
}

// The enemy team the ordered command names, in play; null otherwise.
BattleTeam* OrderedEnemy(const BattleTeam& team) {
    const TeamOrder& oc = team.orderedCommand;
    // Teams are looked up by side and id together, so an order that names the own side must be
    // dropped here; otherwise callers would take a friendly team for the enemy.
    if (oc.targetTeam == -1 || oc.targetSide != OpposingSide(team.side)) return nullptr;
    BattleTeam* t = FindTeam(oc.targetSide, oc.targetTeam);
    return t != nullptr && IsTeamActive(*t) ? t : nullptr;
}

int ContactDistance(const BattleTeam& team, const BattleTeam* enemy) {
    // An unknown distance becomes 9999, beyond the longest reach in MayFire (800), so a missing
    // contact reads as out of range rather than as close.
    if (enemy == nullptr) return 9999;
    const ContactGridEntry* e = GetContactEntry(team.side, team.id, enemy->id);
    return e != nullptr ? e->distance : 9999;
}

// An unusable direction such as 255 maps to entry 9, so the protection arrays indexed with the
// result need at least ten entries.
int DirectionIndex(int d) { return d >= 0 && d < kDirections ? d : 9; }

// The shorter way round between two facings 0..127.
int FacingGap(int a, int b) {
    // Adding 128 before the second remainder keeps the difference from going negative. Facings 2
    // and 126 give -124, then 4, and the gap is 4; the other way round gives 124, and the smaller
    // of 124 and 4 is again 4.
    const int d = ((a - b) % 128 + 128) % 128;
    return std::min(d, 128 - d);
}

// The facing from the vehicle to the weapon state's target.
int FacingToTarget(const BattleVehicle& v, const WeaponState& st) {
    return GetFacingBetween(v.tile, v.element, v.subX, v.subY, st.targetTile, ElementOrCentre(st.targetElement), 8, 8);
}

bool OnRaisedGround(int tile, int element) {
    if (!IsTileOnMap(tile)) return false;
    return HasFlag(TileElementType(tile, ElementOrCentre(element)), kElemFlagRaisedGround);
}

}  // namespace

// --- starters ------------------------------------------------------------------------

int AimDuration(BattleSoldier& s) {
    const int r = GameRandom() % 2;  // draw: the aim's length
    // A higher attributeA shortens the aim: 256 gives 4 + 20 plus the draw, so 24 or 25. Each call
    // takes a draw, which is why RangeMortar's second call for one action uses up another.
    return r + (512 - s.data.attributeA) / 64 + 20;
}

void StartSetUpAction(BattleSoldier& s, const WeaponTypeRecord& type) {
    const int r = GameRandom() % 2;  // draw: the set-up's length
    // Experience takes a little off the type's set-up time: 256 adds 2 to it, 0 adds 4, each plus
    // the draw.
    int duration = type.setUpTime + r + (512 - s.data.experience) / 128;
    // A machine gun or mortar that was moved only a short way is capped at 50 per unit of
    // relocationLength: a length of 2 allows at most 100, and 0 or less makes the duration 0.
    // Above 5 the full time stands.
    if ((type.weaponClass == WEAP_TYPE_MG || type.weaponClass == WEAP_TYPE_MORTAR) && s.relocationLength <= 5)
        duration = std::min(duration, 50 * std::max<int>(0, s.relocationLength));
    BeginWeaponAction(s, SOL_ACT_SETTING_UP, duration, kStatusSettingUp);
}

// A slot out of range leaves the soldier untouched and takes no draw. The slot being repaired
// becomes the selected one, replacing the earlier selection.
void StartRepairAction(BattleSoldier& s, int slot) {
    if (slot < 0 || slot >= kWeaponSlots) return;
    const int r = GameRandom() % 10;  // draw: the repair's length
    s.weaponState.selectedSlot = static_cast<uint8_t>(slot);
    // With experience 256 the repair takes 8 + 50 plus 0 to 9, so 58 to 67.
    BeginWeaponAction(s, SOL_ACT_REPAIR, r + (512 - s.data.experience) / 32 + 50, kStatusRepairing);
}

// Brings up a round from the load already in the weapon; StartReloadAction is the one for a new
// load. With no weapon or no rounds left the slot rests instead, and no length is drawn.
void StartLoadAction(BattleSoldier& s, const WeaponTypeRecord& type) {
    const WeaponInstance* w = SelectedWeapon(s);
    if (w == nullptr || w->roundsLeft <= 0) {
        RestWeaponSlot(s);
        return;
    }
    // Smoke is charged the full reloadTime for each round, where the other kinds take burstTime.
    const int base = s.weaponState.selectedKind == kSmokeKind ? type.reloadTime : type.burstTime;
    const int r = GameRandom() % 2;  // draw: the load's length
    BeginWeaponAction(s, SOL_ACT_LOAD, base + r + (512 - s.data.experience) / 128, kStatusLoading);
}

// Works out a base time from the type, a draw and the soldier's experience, then scales it by who
// is there to help. A soldier without a team keeps the base time.
void StartReloadAction(BattleSoldier& s, const WeaponTypeRecord& type) {
    const int r = GameRandom() % 5;  // draw: the reload's length
    int reload = type.reloadTime + r + (512 - s.data.experience) / 64;
    int duration = reload;
    if (const BattleTeam* team = SoldierTeam(s)) {
        if (team->teamClass == 5) {
            // In a class 5 team a serving loader cuts an anti-tank weapon to two thirds, while
            // other weapons take double without him. A base of 30 becomes 20 or 30 for the first
            // and 30 or 60 for the second.
            const bool served = LoaderServing(*team);
            if (type.weaponClass == WEAP_TYPE_ANTI_TANK) duration = served ? reload * 2 / 3 : reload;
            else duration = served ? reload : 2 * reload;
        } else if (IsVehicleOnlyTeam(*team)) {
            // For a vehicle-only team the loader need only be fit, not serving. A base of 20 gives
            // the gunner 30 with a loader and 60 without; any other crewman takes 40.
            if (team->gunner == s.id) duration = HasAbleLoader(*team) ? static_cast<int>(reload * 1.5) : 3 * reload;
            else duration = 2 * reload;
        } else if (TeamHasVehicle(*team)) {
            // The team type's member count is its full strength; the loader
            // refuses below 1, guarded here all the same. A team above full
            // strength reloads as a full one.
            int full = 1;
            if (team->data.teamType >= 0 && team->data.teamType < TeamTypeCount(team->side))
                full = std::max<int>(1, TeamTypeAt(team->side, team->data.teamType).memberCount);
            // Missing men slow the reload in proportion. A team of 4 with 2 left and a base of 20
            // takes 20 + 2 * 20 * 3 / 4 = 50. The clamp to 0 keeps a team above strength from
            // reloading faster than a full one.
            const int missing = std::max(0, full - team->memberCount);
            duration = reload + missing * reload * 3 / full;
        }
    }
    const WeaponInstance* w = SelectedWeapon(s);
    // During the first 30 of the battle clock, changing to another kind takes 2 whatever the
    // scaling above gave, so a first choice of ammunition costs almost nothing.
    if (Clock() < 30 && w != nullptr && s.weaponState.selectedKind != w->loadedKind) duration = 2;
    BeginWeaponAction(s, SOL_ACT_RELOAD, duration, kStatusLoading);
}

// May rest the slot instead of aiming when the type or kind is unusable or the range does not
// suit. A caller that goes on to change the slot has to look at its code first, as RangeMortar
// does.
void StartAimAction(BattleSoldier& s) {
    const WeaponState& st = s.weaponState;
    const WeaponTypeRecord* type = WeaponTypeOfInstance(SelectedWeapon(s));
    const int mode = st.fireMode == 1 ? 1 : 0;
    if (type == nullptr || !ValidKind(st.selectedKind) ||
        (st.selectedSlot != kHandToHandSlot && !CanWeaponFireAtRange(*type, mode, st.selectedKind, st.targetDistance))) {
        RestWeaponSlot(s);
        return;
    }
    BeginWeaponAction(s, SOL_ACT_AIM, AimDuration(s), kStatusAiming);
}

// Starts the shot from the target already stored in weaponState. The slot rests instead when the
// range does not suit, or when an aimed shot at an observed place has lost its line of fire.
void StartFireAction(BattleSoldier& s, const WeaponTypeRecord& type) {
    WeaponState& st = s.weaponState;
    const int mode = st.fireMode == 1 ? 1 : 0;
    // Must be read before a rest or a new action overwrites the slot's code. It limits the
    // line-of-fire test below to shots that follow an aim.
    const bool fromAim = s.slots[kWeaponActionSlot].code == SOL_ACT_AIM;
    if (st.selectedSlot != kHandToHandSlot &&
        (!ValidKind(st.selectedKind) || !CanWeaponFireAtRange(type, mode, st.selectedKind, st.targetDistance))) {
        RestWeaponSlot(s);
        return;
    }
    BattleTeam* team = SoldierTeam(s);
    if (fromAim && st.targetTeam == -1 && st.unobserved == 0 && team != nullptr &&
        !CheckLineOfFire(*team, s, st, st.targetTile, st.targetElement, 2, true)) {
        RestWeaponSlot(s);
        return;
    }
    const int status = st.targetTeam != -1 ? kStatusFiringAtTeam
                                           : (st.unobserved != 0 ? kStatusFiringUnobserved : kStatusFiringObserved);
    BeginWeaponAction(s, SOL_ACT_FIRE, type.aimTime, status);
    // A team whose ordered command names no target adopts the one this soldier fires at, so
    // OrderedEnemy finds it from then on, for his comrades as well. A target already named is left
    // alone.
    if (team != nullptr && team->orderedCommand.targetTeam == -1 && st.targetTeam != -1) {
        team->orderedCommand.targetTeam = st.targetTeam;
        team->orderedCommand.targetSide = st.targetSide;
    }
}

// --- pointing and smoke ---------------------------------------------------------------

bool IsMountPointedAt(const BattleVehicle& v, const WeaponInstance& w, int facing) {
    // Tells whether the weapon can fire along the facing without its mount turning. An unknown
    // type, mount or gun place counts as not pointed.
    const VehicleTypeRecord* vt = VehicleTypeOf(v);
    // Only mounts below the type's count and gun places 0..2 are read.
    if (vt == nullptr || w.mount >= std::min<int>(kMounts, vt->mountCount) || w.gun >= kGunPlaces) return false;
    const int mountFacing = v.mount[w.mount].facing;
    if (mountFacing < 0) return false;  // a mount without a facing is not pointed
    const uint8_t mask = vt->mount[w.mount].arcMask[w.gun];
    // A mask of 0 means the gun has no arc and must be laid to within 3 of 128 steps. A mount at
    // 126 is pointed at 1 (gap 3) but not at 2 (gap 4).
    if (mask == 0) return FacingGap(mountFacing & 127, facing & 127) <= 3;
    // The mask holds octants relative to the mount, so it is turned by the mount's own octant
    // before the target's bit is tested. Mask 1 on a mount facing octant 2 covers targets in
    // octant 2.
    const uint8_t turned = RotateDirectionMask(mask, FacingToDirection(mountFacing & 127) % 8);
    return (turned >> FacingToDirection(facing & 127)) & 1;
}

// Walks outward one element at a time and gives the first tile farther than minimumDistance,
// measured between the two tiles' elements 5. Returns -1 when the walk leaves the map or 256 steps
// are not enough.
int ScreeningSmokeTile(const BattleVehicle& v, int direction, int minimumDistance) {
    if (!IsTileOnMap(v.tile) || direction < 0 || direction > 7) return -1;
    int tile = v.tile, element = 5;
    for (int steps = 0; steps < 256; ++steps) {
        if (StepInDirection(direction, &tile, &element, 0) < 0 || !IsTileOnMap(tile)) return -1;
        if (GetElementDistance(v.tile, 5, tile, 5, false) > minimumDistance) return tile;
    }
    return -1;
}

// --- the cycle -----------------------------------------------------------------------

bool MayFire(BattleTeam& team, BattleSoldier& s, int moving) {
    // Every refusal leaves its reason in statusCode, while a permission leaves the code as it was.
    // The check also has effects of its own: it may end a smoke order and may take a draw.
    auto refuse = [&](int code) {
        s.statusCode = code;
        return false;
    };
    const TeamOrder& oc = team.orderedCommand;
    // 1. Vehicles out of action or tilted.
    if (IsVehicleTeam(team)) {
        const BattleVehicle* v = TeamVehicle(team);
        // Damage is tested for any team counted as a vehicle team; the tilt below matters only to
        // vehicle-only teams.
        if (v != nullptr && v->damage > 7) return refuse(kStatusOutOfAction);
        if (v != nullptr && IsVehicleOnlyTeam(team)) {
            const int hull = FacingToDirection(v->mount[0].facing & 127);
            const int turret = FacingToDirection(v->mount[1].facing & 127);
            // A vehicle with one mount counts as aimed along its hull, and so does a turret facing
            // straight ahead or straight back: hull octant 6 goes with turret octant 6 or 2. With
            // the turret in another octant the tilt is not held against it.
            const bool alongHull = VehicleMountCount(*v) < 2 || turret == hull || turret == (hull + 4) % 8;
            // heights is read as three rows of three, and these sums take the first and last
            // columns. The limit of 15 is a mean difference of 5 per row: sums of 30 and 15 still
            // pass, 31 and 15 do not.
            const int left = v->heights[0] + v->heights[3] + v->heights[6];
            const int right = v->heights[2] + v->heights[5] + v->heights[8];
            if (alongHull && std::abs(left - right) > 5 * 3) return refuse(kStatusTilted);
        }
    }
    // 2. Snipers and anti-tank teams stay hidden.
    if (team.teamClass == 4 && team.currentOrder.kind != kIssuedFireOrder) {
        const ContactRowHead* row = GetContactRow(team.side, team.id);
        const BattleTeam* inSight = row != nullptr && row->nearestInSight != -1
                                        ? FindTeam(OpposingSide(team.side), row->nearestInSight)
                                        : nullptr;
        const bool near = inSight != nullptr && ContactDistance(team, inSight) <= 30;
        // A class 4 team fires when the nearest enemy in sight is within 30, or while the team is
        // unspotted and this soldier is in move state 5 with readiness of 50 or less.
        const bool unseen = team.spotted == 0 && s.readiness <= 50 && s.moveState == 5;
        if (!near && !unseen) return refuse(kStatusHoldingFire);
    }
    // 3. The enemy.
    BattleTeam* enemy = OrderedEnemy(team);
    // An enemy named by the order is accepted as it is. The team's own target counts only when
    // this soldier has an attack value above 0 against it.
    if (enemy == nullptr) {
        BattleTeam* t = GetTeamTarget(team);
        if (t != nullptr && t->side != team.side &&
            GetTeamAttackValue(team, &s, *t, TeamElementDistance(team, *t), false, 255, false, nullptr, -1) > 0)
            enemy = t;
    }
    // With an area order and no enemy this stays 9999. That does no harm, because the cases for
    // kinds 7 and 14 below do not test the distance.
    const int d = ContactDistance(team, enemy);
    // An area order fires at a tile: a fire or smoke order without one is none.
    const bool areaOrder = (oc.kind == kIssuedFireOrder || oc.kind == kSmokeOrder) && oc.tile >= 0;
    if (enemy == nullptr && !areaOrder) return refuse(kStatusNoTarget);
    // 4. Crawling, fleeing; a short-range fight fires at once.
    if (moving != 0 && s.posture == 0) return refuse(kStatusCrawling);
    if (oc.kind == 2 || oc.kind == 3) return refuse(kStatusFleeing);
    // Skips the order's limits, the enemy's cover and the suppression draw, but comes after the
    // refusals for damage, tilt, hiding, no target, crawling and fleeing.
    if (s.closeEngagement != 0) return true;
    // 5. By the ordered command.
    switch (oc.kind) {
    case 4:
    case 10: {
        // Beyond 50 a team on foot holds its fire. A vehicle team does so only when its current
        // order is of kind 4 or 10 as well.
        if (d > 50 && (!IsVehicleTeam(team) || team.currentOrder.kind == 4 || team.currentOrder.kind == 10))
            return refuse(kStatusHoldingFire);
        // A class 5 team with no threatened direction saves its fire for vehicle-only enemies.
        if (team.teamClass == 5 && team.threatenedDirections == 0 && enemy != nullptr && !IsVehicleOnlyTeam(*enemy))
            return refuse(kStatusHoldingFire);
        // From 36 up to the limit above, an unspotted team fires only at an enemy poorly covered
        // toward it, with protectionA of at most 340 in the direction of the team.
        bool allowed = d < 36 || enemy == nullptr || team.spotted != 0;
        if (!allowed) {
            const int dir = DirectionIndex(DirectionBetween(enemy->tile, enemy->element, team.tile, team.element));
            allowed = enemy->protectionA[dir] <= 340;
        }
        if (!allowed) return refuse(kStatusHoldingFire);
        break;
    }
    case 5:
        // An unspotted team waits until the enemy is within 30; once spotted it fires out to 80.
        if (!(d <= 30 || (team.spotted != 0 && d <= 80))) return refuse(kStatusHoldingFire);
        break;
    case 6:
    case 11: {
        if (enemy == nullptr) return refuse(kStatusNoTarget);
        // Vehicle teams are exempt from the reach table, so a defender may fire at them at any
        // distance.
        if (IsVehicleTeam(*enemy)) break;
        int reach = 300;
        switch (team.teamClass) {
        case 0:
        case 6:
        case 40: reach = 200; break;
        case 3:
        case 5: reach = 50; break;
        case 4: reach = 800; break;
        case 11: reach = 600; break;
        default: break;
        }
        // Staying unseen shortens the reach by a third: 300 becomes 200, and 50 becomes 33.
        if (team.spotted == 0) reach = reach * 2 / 3;
        if (d > reach) return refuse(kStatusHoldingFire);
        break;
    }
    case kSmokeOrder:
        // Ending the order is not a refusal in itself; the soldier still goes through the cover
        // and suppression checks below.
        if (!CanTeamFireSmoke(team, oc.tile)) EndTeamCurrentOrder(team, 10);
        break;
    default:
        break;
    }
    // 6. A busy, well-covered enemy is not provoked.
    if (team.currentOrder.kind != kIssuedFireOrder && !IsVehicleTeam(team) && enemy != nullptr &&
        enemy->orderedCommand.targetTeam != -1 && enemy->orderedCommand.kind != kIssuedFireOrder) {
        const int dir = DirectionIndex(DirectionBetween(enemy->tile, enemy->element, team.tile, team.element));
        const int a = enemy->protectionA[dir], b = enemy->protectionB[dir];
        // Distance and cover multiply. With a = 256 and b = 0, p is 2: at distance 640 the product
        // is 20 * 3 = 60 and fire is allowed, at 672 it is 63 and refused. Below 32 the distance
        // factor is 0, so cover never stops close fire.
        const int p = b < 1 ? a / 128 : a * b / 512;
        if ((d / 32) * (p + 1) > 60) return refuse(kStatusNoSuitableAmmo);
    }
    // 7. Suppression.
    if (s.suppression <= 1 || s.nearestEnemy > 10) return true;
    // With an enemy within 10, suppression 2 lets one try in three through and suppression 4 one
    // in five.
    if (GameRandom() % (s.suppression + 1) == 0) return true;  // draw: a suppressed soldier fires now and then
    return refuse(kStatusSuppressed);
}

// Tells whether the soldier should serve the gunner rather than fight himself. It takes a gunner
// other than him who has his slot 0 weapon selected, and the soldier must have no slot 0 weapon of
// his own.
bool HasCrewRoleDuty(const BattleTeam& team, const BattleSoldier& s, int moving) {
    const BattleSoldier* gunner = team.gunner != -1 ? FindSoldier(team.side, team.gunner) : nullptr;
    if (gunner == nullptr || gunner->id == s.id || SlotWeapon(*gunner, 0) == nullptr ||
        gunner->weaponState.selectedSlot != 0 || SlotWeapon(s, 0) != nullptr)
        return false;
    const bool crewInside = IsVehicleOnlyTeam(team);
    if (crewInside) {
        const BattleVehicle* v = TeamVehicle(team);
        // The driver of a vehicle-only team is kept out, since serving would take the weapon slot
        // his driving uses.
        if (v != nullptr && v->seats[kSeatDriver] == s.id) return false;
    }
    const int cls = team.teamClass;
    const bool kindServes = s.kind == kKindCrewman ||
                            (s.kind == 3 && (TeamHasVehicle(team) || cls == 11 || cls == 12 || cls == 39));
    if (!kindServes) return false;
    // On foot a man cannot serve while he moves; a crew inside its vehicle can.
    if (moving != 0 && !crewInside) return false;
    const BattleTeam* target = OrderedEnemy(team);
    if (target == nullptr) {
        // The nearest enemy team the team is engaged with: the row's nearest spotted one.
        const ContactRowHead* row = GetContactRow(team.side, team.id);
        if (row != nullptr && row->nearestSpotted != -1) target = FindTeam(OpposingSide(team.side), row->nearestSpotted);
        if (target != nullptr && !IsTeamActive(*target)) target = nullptr;
    }
    // Serving is the default and is given up only when the soldier could do harm himself. Beyond
    // 30 his own attack value is not even worked out, except for a crew inside its vehicle or for
    // classes 11, 12 and 39 facing a vehicle-only enemy.
    bool duty = true;
    if (target != nullptr) {
        const int d = ContactDistance(team, target);
        if (d <= 30 || (IsVehicleOnlyTeam(*target) && (cls == 11 || cls == 12 || cls == 39)) || crewInside)
            duty = GetSoldierAttackValue(s, d, target, GetTargetKind(team, target), 255, -1, nullptr) <= 0;
    } else {
        duty = !(crewInside && team.orderedCommand.kind == kIssuedFireOrder);
    }
    if (!duty) return false;
    // In a team without a vehicle only these four posts serve. In a team with one, anyone who got
    // this far does.
    const bool role = s.id == team.loader || s.id == team.thirdRole || s.id == team.fourthRole || s.id == team.leader;
    return role || TeamHasVehicle(team);
}

// Gives the soldier a helper's action beside the gunner. False means no post fits him, and
// ChooseWeaponAction goes on to MayFire.
bool StartCrewRoleAction(BattleSoldier& s) {
    const BattleTeam* team = SoldierTeam(s);
    if (team == nullptr) return false;
    const BattleSoldier* g = team->gunner != -1 ? FindSoldier(team->side, team->gunner) : nullptr;
    if (g == nullptr || g->id == s.id || !IsTileOnMap(g->tile) || !IsTileOnMap(s.tile)) return false;
    const int d = GetElementDistance(s.tile, ElementOrCentre(s.element), g->tile, ElementOrCentre(g->element), true);
    const bool usable = SlotWeapon(*g, 0) != nullptr && SoldierHasUsableWeapon(*g, 0);
    const bool gunnerRests = g->slots[kWeaponActionSlot].code == SOL_ACT_REST;
    // A gunner who rests without a usable slot 0 weapon has nothing to be served with, so his
    // helpers are released.
    const bool serving = !gunnerRests || usable;
    int code = 0;
    // The tests run from the closest post outward, and a man too far for his own falls through to
    // the next. A loader on foot at distance 10 is past 5 and becomes an ammunition carrier, who
    // may stand up to 12 away.
    if (s.id == team->loader && (d <= 5 || IsVehicleTeam(*team)) && serving) code = gunnerRests ? SOL_ACT_REST : SOL_ACT_LOADER;
    else if (s.id == team->thirdRole && d <= 8 && serving) code = SOL_ACT_SPOTTER;
    else if (d <= 12 && serving) code = gunnerRests ? SOL_ACT_REST : SOL_ACT_AMMO;
    if (code == 0) return false;
    ActionSlot& a = s.slots[kWeaponActionSlot];
    const ActionSlot& ga = g->slots[kWeaponActionSlot];
    a.code = code;
    // Copying both duration and progress keeps the helper in step with the gunner, so the two
    // actions end together.
    a.duration = ga.duration;
    a.elapsed = ga.elapsed;
    ++a.changeCount;
    // The helper lets go of his own weapon; 255 selects no slot.
    s.weaponState.selectedSlot = 255;
    s.statusCode = kStatusServing;
    return true;
}

bool ServiceWeapons(BattleTeam& team, BattleSoldier& s, WeaponState& state, int moving) {
    // Weapons are serviced only at a halt. The state passed in may be a trial copy or the
    // soldier's own weaponState; changes to a copy reach the soldier only where step 4 stores it.
    if (moving != 0) return false;
    const bool crewInside = IsVehicleOnlyTeam(team);
    BattleVehicle* v = TeamVehicle(team);
    for (int slot = 0; slot < kWeaponSlots; ++slot) {
        WeaponInstance* w = SlotWeapon(s, slot);
        const WeaponTypeRecord* type = WeaponTypeOfInstance(w);
        // A destroyed weapon is past servicing.
        if (type == nullptr || (w->state & kWeaponDestroyed) != 0) continue;
        // 1. A crew inside its vehicle works the vehicle's weapons; a turret
        // gun loaded with high explosive takes armour-piercing when it has some.
        if (crewInside && !IsMounted(*w)) continue;
        if (crewInside && v != nullptr && w->mount == 1 && w->gun == 0 && (w->state & kWeaponChambered) != 0 &&
            w->loadedKind == 1 && v->mount[1].rounds[0][0] > 0) {
            UnloadWeapon(s, *w);
            // If the slot goes on to load, the ammunition choice in step 4 then works without a
            // target team.
            state.targetTeam = -1;
        }
        // 2. Repair.
        if ((w->state & (kWeaponJammed | kWeaponBadlyJammed)) != 0) {
            // The first slot that needs work takes the soldier's action, so lower slots come first
            // and later ones wait for another call.
            StartRepairAction(s, slot);
            return true;
        }
        // 3. Set-up.
        if ((w->state & kWeaponSetUp) == 0) {
            s.weaponState.selectedSlot = static_cast<uint8_t>(slot);
            StartSetUpAction(s, *type);
            return true;
        }
        // 4. Loading.
        if (slot <= 2 && (w->state & kWeaponChambered) == 0) {
            // The ammunition choice may end with nothing to load. The earlier status is then put
            // back, so an empty spare weapon does not make the soldier report that he is out of
            // ammunition.
            const int before = s.statusCode;
            state.selectedSlot = static_cast<uint8_t>(slot);
            state.selectedKind = 255;
            int code = 0;
            ChooseAmmoKind(team, s, state, &code);
            if (ValidKind(state.selectedKind) && code != kStatusOutOfAmmo) {
                // FireCycleStep works from the soldier's weaponState, not from the trial, so the
                // choice has to be stored before the call.
                s.weaponState = state;
                if (FireCycleStep(s)) return true;
            } else {
                s.statusCode = before;
            }
            continue;
        }
        // 5. A vehicle's screening smoke, once.
        if (crewInside && v != nullptr && slot <= 2 && (w->state & kWeaponChambered) != 0 &&
            w->loadedKind == kSmokeKind && team.orderedCommand.kind != 4 && v->smokeFired == 0 && v->threatFacing >= 0) {
            const int threatFacing = v->threatFacing & 127;
            const int direction = FacingToDirection(threatFacing);
            // Either targets noted on the threat or the team's threat mask in that octant is
            // enough. Smoke is held back when a mount has already been asked to face the threat.
            const bool threatens = v->threatTargets != 0 || ((team.threatenedDirections >> direction) & 1) != 0;
            const bool hullTurning = threatFacing == v->mount[0].aimTarget;
            const bool turretTurning = VehicleMountCount(*v) > 1 && threatFacing == v->mount[1].aimTarget;
            const VehicleTypeRecord* vt = VehicleTypeOf(*v);
            const bool fixedThere = vt != nullptr && w->mount < kMounts && w->gun < kGunPlaces &&
                                    vt->mount[w->mount].arcMask[w->gun] == 1 && IsMountPointedAt(*v, *w, threatFacing);
            if (threatens && !hullTurning && !turretTurning && !fixedThere && ValidKind(kSmokeKind)) {
                // A smoke tile beyond the map's edge: nothing is fired and the flag stays clear.
                const int tile = ScreeningSmokeTile(*v, direction, type->minRange[kSmokeKind]);
                if (tile != -1) {
                    // Set only once a tile on the map was found, so a vehicle facing the map's
                    // edge keeps its one screening shot.
                    v->smokeFired = 1;
                    WeaponState& st = s.weaponState;
                    st.selectedSlot = static_cast<uint8_t>(slot);
                    st.selectedKind = kSmokeKind;
                    st.targetTeam = -1;
                    st.targetSoldier = -1;
                    st.targetVehicle = -1;
                    st.targetTile = static_cast<int16_t>(tile);
                    st.targetElement = 5;
                    // StartFireAction tests the range from the weapon state, so the geometry must
                    // be worked out for the new tile first.
                    ComputeTargetGeometry(s, st);
                    StartFireAction(s, *type);
                    return true;
                }
            }
        }
    }
    return false;
}

// Moves the selected weapon on by one stage. True means the slot has been dealt with, which
// includes being put to rest while the body is busy or ammunition is lacking; false means nothing
// was started and the caller may try something else.
bool FireCycleStep(BattleSoldier& s) {
    WeaponState& st = s.weaponState;
    const int slot = st.selectedSlot;
    WeaponInstance* w = SelectedWeapon(s);
    const WeaponTypeRecord* type = WeaponTypeOfInstance(w);
    BattleTeam* team = SoldierTeam(s);
    if (type == nullptr || team == nullptr) return false;
    // 1. Hand to hand and grenades fire at once.
    if (slot == kGrenadeSlot || slot == kHandToHandSlot) {
        StartFireAction(s, *type);
        return true;
    }
    const bool mounted = IsMounted(*w);
    const int kind = st.selectedKind;
    // 2. Set-up.
    if ((w->state & kWeaponSetUp) == 0) {
        // Setting up needs move state 5. Until then the slot rests, and true is still returned so
        // that no later stage runs on a weapon that is not set up.
        if (s.moveState == 5) StartSetUpAction(s, *type);
        else RestWeaponSlot(s);
        return true;
    }
    if ((w->state & kWeaponChambered) == 0) {
        // 3. A round from the current load.
        if (w->roundsLeft > 0) {
            // Types with flag 0x01, rifles excepted, can chamber a round while the body is busy;
            // the others wait for it to rest.
            if (BodyResting(s) || ((type->flagByte & 0x01) != 0 && type->weaponClass != WEAP_TYPE_RIFLE)) {
                if (ValidKind(kind)) w->loadedKind = static_cast<uint8_t>(kind);
                StartLoadAction(s, *type);
            } else {
                s.statusCode = kStatusNotReady;
                RestWeaponSlot(s);
            }
            return true;
        }
        // 4. A new load, only with the body resting (a mounted weapon's too).
        if (!BodyResting(s)) {
            s.statusCode = kStatusNotReady;
            RestWeaponSlot(s);
            return true;
        }
        if (!mounted) {
            if (!ValidKind(kind) || SlotStock(s, slot, kind) <= 0) {
                s.statusCode = kStatusOutOfAmmo;
            } else if (st.targetTile != -1 && st.targetDistance < 8) {
                // With a target nearer than 8 a soldier does not begin a whole new load.
                s.statusCode = kStatusNotReady;
            } else {
                StartReloadAction(s, *type);
                return true;
            }
            RestWeaponSlot(s);
            return true;
        }
        if (ValidKind(kind) && SlotStock(s, slot, kind) > 0) {
            StartReloadAction(s, *type);
            return true;
        }
        // An empty mounted weapon gives false where an unmounted one gave true, so ServiceWeapons
        // can move on to the crew's next slot.
        return false;
    }
    // 5. Loaded: is it ready?
    bool ready = false;
    bool started = false;
    if (type->weaponClass == WEAP_TYPE_FLAME_THROWER && st.targetTeam == -1 && IsTileOnMap(st.targetTile) &&
        (MapTileAt(st.targetTile).flags & kTileBuildingBurns) != 0 && Clock() - team->stepClock > 20) {
        // A flame thrower with no target team stops firing at a burning building once more than 20
        // has passed since the team's stepClock.
        RestWeaponSlot(s);
        s.statusCode = kStatusSavingAmmo;
        return true;
    }
    if (!mounted) {
        // Types without flag 0x01 can fire while the body is busy. The others need it at rest,
        // unless the target lies within the first band limit for the kind.
        ready = BodyResting(s) || (type->flagByte & 0x01) == 0 ||
                (ValidKind(kind) && st.targetDistance <= type->bandLimit[0][kind]);
        if (!ready) s.statusCode = kStatusNotReady;
    } else if (BattleVehicle* v = FindVehicle(w->vehicleSide, w->vehicle); v != nullptr && IsTileOnMap(st.targetTile)) {
        const VehicleTypeRecord* vt = VehicleTypeOf(*v);
        const int mountCount = VehicleMountCount(*v);
        const int targetFacing = FacingToTarget(*v, st);
        const bool pointed = IsMountPointedAt(*v, *w, targetFacing);
        const bool validMount = w->mount < mountCount && w->gun < kGunPlaces && vt != nullptr;
        const uint8_t mask = validMount ? vt->mount[w->mount].arcMask[w->gun] : 0;
        const int duty = GetCrewDuty(&s, v);
        if (validMount && (duty == 1 || duty == 2)) {
            if (pointed) {
                ready = true;
                const bool onRaised = OnRaisedGround(v->tile, v->element) ||
                                      (v->nextTile != -1 && OnRaisedGround(v->nextTile, v->nextElement));
                // A gun without an arc is held back, even when pointed, unless movementState is 2
                // and neither the vehicle's element nor its next one is raised ground. Guns with
                // an arc are spared this test.
                if (mask == 0 && (v->movementState != 2 || onRaised)) {
                    ready = false;
                    s.statusCode = kStatusLayingGun;
                }
            } else {
                // The target's facing is the mount's requested facing too: the
                // crew's lay (LayGun) takes that first, and would otherwise
                // turn the mount to the threat or the drive instead.
                v->mount[w->mount].desiredFacing = static_cast<int16_t>(targetFacing);
                v->mount[w->mount].aimTarget = static_cast<int16_t>(targetFacing);
                // Unless the turret's traverse mode is 2, the hull is asked to turn toward the
                // target along with it.
                if (w->mount == 1 && vt->mount[1].traverseMode != 2) v->mount[0].desiredFacing = static_cast<int16_t>(targetFacing);
                // started becomes true when the crew action begins, which keeps step 7 from
                // putting an aim or a shot over the turn. Duty 1 on a one-mount vehicle starts
                // nothing here and only leaves its wish in the mount's facings.
                if (duty == 2 || (duty == 1 && mountCount > 1)) started = ChooseCrewAction(s);
                s.statusCode = kStatusLayingGun;
            }
        } else if (validMount) {
            if (pointed) {
                ready = true;
            } else {
                // No turn asked yet: the mount is wanted toward the target.
                if (v->mount[w->mount].desiredFacing == v->mount[w->mount].facing)
                    v->mount[w->mount].desiredFacing = static_cast<int16_t>(targetFacing);
                started = ChooseCrewAction(s);
                s.statusCode = kStatusLayingGun;
            }
        }
        // Withholds the shot without starting anything when the element ahead toward the target
        // carries the flag. Guns with a wider arc and duties 0, 2 and 3 are not held to this.
        if (validMount && mountCount > 1 && duty != 0 && duty != 2 && duty != 3 && (mask == 0 || mask == 1) &&
            IsElementAheadFlagged(*v, FacingToDirection(targetFacing), 2)) {
            ready = false;
            s.statusCode = kStatusLayingGun;
        }
    }
    // 6. A cowering soldier fires only at a team within 20.
    if (s.suppression == 4 && !(st.targetTeam != -1 && st.targetDistance <= 20)) ready = false;
    // 7. Aim or fire.
    if (!started && ready) {
        // The draw below is what suppression costs: 0 and 1 always pass, since any number leaves 0
        // when divided by 1, while 3 passes one time in three.
        const bool loaded = (w->state & kWeaponChambered) != 0 || slot == kGrenadeSlot;
        // A suppression state of 0 counts as 1.
        if (!loaded || GameRandom() % std::max<int>(1, s.suppression) != 0) return false;  // draw: suppressed fire
        // Posture 0 does not suit a type with flag 0x04. The soldier aims and, if his body is
        // free, rises to a crouch meanwhile, so the shot comes in a later call.
        if (s.posture == 0 && (type->flagByte & 0x04) != 0) {
            StartAimAction(s);
            if (BodyResting(s)) StartPostureChange(s, kPostureCrouch);
            started = true;
        } else if (type->weaponClass == WEAP_TYPE_MORTAR && st.fireMode == 1 && RangeMortar(*team, s)) {
            started = true;
        } else if (s.moraleState == 2 || s.moraleState == 7) {
            // In morale states 2 and 7 the soldier fires without aiming and without asking
            // ReadyToFire.
            StartFireAction(s, *type);
            started = true;
        } else if (BodyResting(s) && s.slots[kWeaponActionSlot].code != SOL_ACT_AIM &&
                   ((st.fireMode == 1 && slot != kGrenadeSlot && st.rangingStep < 3) ||
                    (s.suppression == 1 && st.unobserved == 0 &&
                     (st.hitChance < 256 || st.hitChance < st.targetProtection[0]) &&
                     s.data.experience >= COM_RollDice()))) {  // draw: a steady soldier's aim
            // Reached only when the slot is not already aiming; otherwise a finished aim would
            // lead to another aim and never to the shot. Either ranging is still under way, or an
            // unshaken soldier with an observed target and a doubtful hit passes an experience
            // roll.
            StartAimAction(s);
            started = true;
        } else {
            int status = s.statusCode;
            // A result of 1 fires and 0 holds with a reason; any other result leaves the status
            // untouched. Under a fire order the weapon's own reason is shown, otherwise it reads
            // as saving ammunition.
            const int r = ReadyToFire(s, *w, *type, st, &status);
            if (r == 1) {
                StartFireAction(s, *type);
                started = true;
            } else if (r == 0) {
                s.statusCode = team->currentOrder.kind == kIssuedFireOrder ? status : kStatusSavingAmmo;
            }
        }
    }
    // 8. A serving loader shortens a crew weapon's action by a quarter.
    if (started && w->crewLink != -1 && LoaderServing(*team)) {
        ActionSlot& a = s.slots[kWeaponActionSlot];
        // Whole-number division takes off at most a quarter: 40 becomes 30, and 7 becomes 6.
        // Set-up, loading and reloading returned earlier and do not get this cut.
        a.duration -= a.duration / 4;
    }
    return started;
}

// Fixes where the slot points, runs one stage of the cycle, then turns the body toward the target.
// It expects the chosen weapon and target to be in weaponState already.
bool AimAtTarget(BattleSoldier& s) {
    WeaponState& st = s.weaponState;
    if (!ValidKind(st.selectedKind)) return false;
    ActionSlot& a = s.slots[kWeaponActionSlot];
    int tile = st.targetTile, element = st.targetElement;
    if (const BattleSoldier* t = st.targetSoldier != -1 ? FindSoldier(st.targetSide, st.targetSoldier) : nullptr) {
        // A soldier or vehicle may have moved since it was chosen, so the slot takes its present
        // position rather than the stored tile.
        tile = t->tile;
        element = t->element;
    } else if (const BattleVehicle* v = st.targetVehicle != -1 ? FindVehicle(st.targetSide, st.targetVehicle) : nullptr) {
        tile = v->tile;
        element = v->element;
    } else if (tile == s.tile && st.selectedKind != kSmokeKind) {
        // A bare tile target on the soldier's own tile is refused, except for smoke.
        s.statusCode = kStatusTooClose;
        return false;
    }
    // Written before FireCycleStep, because the action starters set the slot's code and timing but
    // not its target.
    a.targetTile = static_cast<int16_t>(tile);
    a.targetElement = static_cast<uint8_t>(element);
    const int facing = IsTileOnMap(tile) && IsTileOnMap(s.tile) ? DirectionBetween(s.tile, s.element, tile, element) : 255;
    a.facing = static_cast<uint8_t>(facing);
    const bool started = FireCycleStep(s);
    // A charge that reaches hand to hand is over: the team's count of
    // charging soldiers (the low three bits of its second flag word) clears.
    if (st.targetSoldier != -1 && s.moraleState == 7 && st.selectedSlot == kHandToHandSlot) {
        s.moraleState = 6;
        if (BattleTeam* team = SoldierTeam(s)) team->detachFlags &= ~0x7u;
    }
    if (started) {
        // A facing of 255, from a tile off the map, must not reach the turn, so the present facing
        // stands in for it.
        if (a.facing > 7) a.facing = s.facing;
        const BattleTeam* team = SoldierTeam(s);
        // The turn waits for a resting body, and men of vehicle teams do not turn this way because
        // their mounts do the pointing.
        if (a.facing != s.facing && BodyResting(s) && team != nullptr && !IsVehicleTeam(*team)) StartTurn(s, a.facing);
    }
    return started;
}

// Runs a mortar's ranging before fire for effect. True means it has dealt with the slot; false
// lets FireCycleStep go on to its other choices.
bool RangeMortar(BattleTeam& team, BattleSoldier& s) {
    WeaponState& st = s.weaponState;
    // 1. A new tile starts ranging afresh.
    if (st.rangingStep > 0 && st.targetTile != st.rangedTile) {
        // Both values go back together, because the first shot below is recognised by step 0 with
        // counter 0.
        st.rangingStep = 0;
        st.rangingCounter = 0;
    }
    if (st.rangingStep >= 3) return false;
    // 2. Ranged: the tile joins the team's three most recent.
    if (st.rangingStep == 2) {
        bool known = false;
        for (int16_t t : team.rangedTiles) known = known || t == st.targetTile;
        if (!known) {
            int free = -1;
            for (int i = 0; i < 3 && free == -1; ++i)
                if (team.rangedTiles[i] == -1) free = i;
            if (free == -1) {
                // A full list drops its oldest tile: 10, 11, 12 with a new 13 becomes 11, 12, 13.
                team.rangedTiles[0] = team.rangedTiles[1];
                team.rangedTiles[1] = team.rangedTiles[2];
                free = 2;
            }
            team.rangedTiles[free] = st.targetTile;
        }
        return false;
    }
    const bool observed = st.unobserved == 0;
    int b = 0;
    if (st.rangingStep == 1 && st.rangingCounter == 1) {
        // 3. The second ranging shot.
        st.rangingCounter = 16;
        // Average experience 128 gives 16 + 100 = 116, or 29 when the target is observed.
        b = (256 - team.averageExperience) / 8 + 100;
        if (observed) b /= 4;
    } else if (st.rangingStep == 0 && st.rangingCounter == 0) {
        // 4. The first: a tile ranged before needs no ranging.
        st.rangingCounter = 1;
        for (int16_t t : team.rangedTiles) {
            if (t != -1 && t == st.targetTile) {
                // Recording the tile keeps the check at the top from resetting the step on the
                // next call, and step 4 then counts as ranged. The remembered tile still costs an
                // aim longer by 30.
                st.rangedTile = st.targetTile;
                st.rangingStep = 4;
                StartAimAction(s);
                s.slots[kWeaponActionSlot].duration += 30;
                return true;
            }
        }
        // Average experience 128 gives 32 + 200 = 232. Without a third role man it rises by 14 to
        // 246, and observation halves that to 123.
        b = (256 - team.averageExperience) / 4 + 200;
        if (team.thirdRole == -1) b += b / 16;
        if (observed) b /= 2;
    } else {
        // Any other pairing of step and counter means a ranging shot is already in progress, so
        // nothing new begins.
        return false;
    }
    if (b <= 0) return false;
    StartAimAction(s);
    ActionSlot& a = s.slots[kWeaponActionSlot];
    if (a.code != SOL_ACT_AIM) return true;  // the aim could not start: the slot rests
    // StartAimAction is used first for its range test; the slot is then turned into the longer
    // preparation. The duration must be final before the remaining time is stored.
    a.code = kActAimPrepare;
    a.duration = b + AimDuration(s);
    StoreRemainingActionTime(team, s);
    return true;
}

// The entry point for a soldier's weapon slot. True means the slot is busy, whether with an action
// kept from before or one started now.
bool ChooseWeaponAction(BattleSoldier& s) {
    BattleTeam* team = SoldierTeam(s);
    if (team == nullptr) return false;
    const int statusBefore = s.statusCode;
    // 1. Moving?
    int moving = 0;
    const ActionSlot& body = s.slots[kBodySlot];
    // A soldier who has not reached his step target counts as moving even while his body slot
    // rests between steps.
    const bool offStep = s.stepTargetTile != -1 && (s.tile != s.stepTargetTile || s.element != s.stepTargetElement);
    if (body.code != SOL_ACT_REST || offStep) moving = 1;
    if (body.code == SOL_ACT_MOVE_FAST) moving = 2;
    // An action whose elapsed time is still below 1 is not kept and may be chosen afresh; an aim
    // in that state goes on to step 3 when the soldier is not moving.
    ActionSlot& a = s.slots[kWeaponActionSlot];
    // 2. An action under way is kept.
    if (a.code != SOL_ACT_REST && a.elapsed >= 1) return true;
    bool started = false;
    if (a.code == SOL_ACT_AIM && moving == 0) {
        // 3. A finished aim fires.
        started = FireCycleStep(s);
    } else if (HasCrewRoleDuty(*team, s, moving) && StartCrewRoleAction(s)) {
        // 4. Serving the gunner.
        started = true;
    } else if (MayFire(*team, s, moving)) {
        // 5. Choosing weapon and target.
        WeaponState trial = s.weaponState;
        // The search works on a copy that starts from the team's target, so a failed choice does
        // not overwrite the soldier's stored weapon and target.
        const BattleTeam* target = GetTeamTarget(*team);
        trial.targetTeam = target != nullptr ? target->id : -1;
        if (target != nullptr) trial.targetSide = target->side;
        trial.targetTile = target != nullptr ? target->tile : -1;
        trial.targetSoldier = -1;
        trial.targetVehicle = -1;
        const WeaponInstance* before = SelectedWeapon(s);
        // Taken before the choice, which may select another slot. A jam sends the soldier to
        // servicing even when a target was found.
        const bool jammedBefore = before != nullptr && (before->state & kWeaponJammed) != 0;
        if (ChooseWeaponAndTarget(*team, s, moving, trial)) {
            if (jammedBefore) {
                // The choice is the soldier's weapon state before the repair.
                s.weaponState = trial;
                started = ServiceWeapons(*team, s, trial, moving);
            } else {
                const WeaponTypeRecord* type = WeaponTypeOfInstance(SlotWeapon(s, trial.selectedSlot < kWeaponSlots ? trial.selectedSlot : 0));
                const int kind = trial.selectedKind;
                // Ammunition without a blast, fired within 40 by anything but a gun, cannot
                // endanger friends near the target and skips the distance check.
                const bool noBlast = type != nullptr && ValidKind(kind) && type->blastRadius[kind] < 0 &&
                                     type->weaponClass != WEAP_TYPE_GUN && trial.targetDistance <= 40;
                const bool assault = s.closeEngagement != 0 && trial.targetVehicle != -1 && trial.targetVehicle == s.assaultVehicle;
                const bool skipCheck = noBlast || assault || trial.targetTile == -1 || kind == kSmokeKind ||
                                       (trial.targetVehicle != -1 && kind != 1);
                bool friendsNear = false;
                if (!skipCheck && IsTileOnMap(trial.targetTile)) {
                    for (int i = 0; i < TeamsInUse(s.side) && !friendsNear; ++i) {
                        const BattleTeam& own = TeamAt(s.side, i);
                        if (!IsTeamActive(own) || !IsTileOnMap(own.tile)) continue;
                        // The loop includes the soldier's own team, so a blast within 10 of his
                        // own comrades is ruled out as well.
                        friendsNear = GetElementDistance(own.tile, ElementOrCentre(own.element), trial.targetTile,
                                                         ElementOrCentre(trial.targetElement), false) <= 10;
                    }
                }
                // The choice is the soldier's weapon state either way; friends
                // near the target tile clear the tile, soldier and vehicle of
                // it and keep the chosen target team for the next search.
                s.weaponState = trial;
                if (friendsNear) {
                    s.weaponState.targetTile = -1;
                    s.weaponState.targetElement = 255;
                    s.weaponState.targetSoldier = -1;
                    s.weaponState.targetVehicle = -1;
                    s.statusCode = kStatusTooClose;
                } else {
                    started = AimAtTarget(s);
                }
            }
        } else {
            started = ServiceWeapons(*team, s, trial, moving);
        }
    } else {
        // 6. Holding fire: the weapons are still looked after.
        started = ServiceWeapons(*team, s, s.weaponState, moving);
    }
    // 7. Afterwards.
    if (TeamHasVehicle(*team) && s.id != team->gunner && s.id != team->loader && s.statusCode != kStatusTakingCover)
        s.statusCode = kStatusServing;
    // Protection is worked out anew only when the soldier goes into or out of taking cover.
    // Comparing with the status at entry avoids doing so on every call.
    if (!IsVehicleTeam(*team) && ((statusBefore == kStatusTakingCover) != (s.statusCode == kStatusTakingCover)))
        UpdateSoldierProtection(s);
    if (s.statusCode == kStatusOutOfAmmo && team->currentOrder.kind == kIssuedFireOrder) {
        const TeamOrder& order = team->currentOrder;
        const int range = IsTileOnMap(team->tile) && IsTileOnMap(order.tile)
                              ? GetElementDistance(team->tile, ElementOrCentre(team->element), order.tile,
                                                   ElementOrCentre(order.element), false)
                              : 0;
        // One soldier out of ammunition does not end a fire order; the whole team's firepower at
        // that range must be 0. When either tile is off the map, range 0 is used.
        if (SumTeamFirepowerAt(*team, range, kTargetNone) == 0) EndTeamCurrentOrder(*team, 9);
    }
    // With nothing to do, the soldier lets go of his weapon, and SelectedWeapon gives null until a
    // slot is chosen again.
    if (s.statusCode == kStatusNothingToDo) s.weaponState.selectedSlot = 255;
    return started;
}
