/*
 * Answers what a soldier carries, how well it is protected and how well it can shoot, and carries
 * out weapon drops, pick-ups, surrender and departure. Stock, smoke, firepower and load questions
 * go through SlotWeapon and TypeOf, which turn bad slots and weapons into null. Protection is
 * computed per direction and stored in the soldier; shot accuracy reads those stored values, so
 * they must be refreshed beforehand when position or posture changes. Surrender notes the captor
 * in the last-target field, which the departure code reads later. Battle records come from the
 * shared current battle units, while handed-over roster soldiers sit in a table private to this
 * code.
 */
#include "battle/units/SoldierRules.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "battle/map/BattleMap.h"
#include "battle/map/ControlCells.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/TileQueries.h"
#include "battle/units/BattleNotices.h"
#include "battle/units/CommandTeams.h"
#include "battle/units/TeamAggregates.h"
#include "battle/units/TeamMembership.h"
#include "battle/units/TeamRoles.h"
#include "battle/units/TeamRules.h"
#include "battle/units/UnitHooks.h"
#include "battle/units/VehicleRules.h"
#include "state/BattleGroups.h"
#include "data/DataTables.h"
#include "data/WeaponQueries.h"
#include "rules/RulesArithmetic.h"

namespace {
// Clamps instead of wrapping: 40000 becomes 32767, where a plain cast would give a negative
// number.
int16_t Sat16(long v) { return static_cast<int16_t>(std::clamp<long>(v, INT16_MIN, INT16_MAX)); }

struct SideSoldierEntry {
    RosterSoldierData data{};
    uint8_t flag = 0;
};
// Lives as long as the program. StoreSideSoldierRecord overwrites entries one by one and
// SideSoldierRecord hands out pointers into it.
SideSoldierEntry gSideSoldiers[kSides][kSideSoldierEntries];

// A non-null result also proves that the weapon pointer is non-null, which is why callers
// dereference the weapon after testing only the type.
const WeaponTypeRecord* TypeOf(const WeaponInstance* w) {
    if (w == nullptr || w->weaponType < 0 || w->weaponType >= WeaponTypeCount()) return nullptr;
    return &WeaponTypeAt(w->weaponType);
}

// Stops at 255: raising 254 by 2 gives 255, where an unchecked byte would wrap to 0.
void RaiseCounter(uint8_t* counter, int by) { *counter = static_cast<uint8_t>(std::min(255, *counter + by)); }
}  // namespace

// Both arguments are clamped to 16 bits first, so large products passed as modifiers keep their
// sign.
int ModifyTrait(int value, int modifier) { return COM_ModifyTrait(Sat16(value), Sat16(modifier)); }

void InitRosterSoldierData(RosterSoldierData* data) { *data = MakeBlankSoldierData(); }

void StoreSideSoldierRecord(int side, int index, const RosterSoldierData& data, uint8_t flag) {
    if ((side != 0 && side != 1) || index < 0 || index >= kSideSoldierEntries) return;
    gSideSoldiers[side][index].data = data;
    gSideSoldiers[side][index].flag = flag;
}

// The pointer leads into the table itself, so a later store to the same entry changes what the
// caller sees. For a bad side or index the result is null and flag is left unwritten.
const RosterSoldierData* SideSoldierRecord(int side, int index, uint8_t* flag) {
    if ((side != 0 && side != 1) || index < 0 || index >= kSideSoldierEntries) return nullptr;
    if (flag != nullptr) *flag = gSideSoldiers[side][index].flag;
    return &gSideSoldiers[side][index].data;
}

// Resets a record to an empty place: killed, without team and off the map. The index must already
// be valid for the side, since the record is fetched unchecked here.
void InitBattleSoldier(int index, int side) {
    BattleSoldier& s = SoldierAt(side, index);
    s = BattleSoldier{};
    // Must follow the whole-record assignment, which would otherwise overwrite the blank roster
    // data.
    InitRosterSoldierData(&s.data);
    s.id = static_cast<int16_t>(index);
    s.side = static_cast<int8_t>(side);
    s.kind = kKindNone;
    s.team = -1;
    s.health = kHealthKilled;
    s.tile = -1;
    s.element = 255;
    s.stepTargetTile = -1;
    s.stepTargetElement = 255;
    s.lastTile = s.beforeTile = -1;
    s.lastElement = s.beforeElement = 255;
    s.spotted = 0;
    s.nearestEnemy = 200;
    for (ActionSlot& slot : s.slots) slot = ActionSlot{};
    ResetWeaponState(&s.weaponState, side);
    s.failedSteps = 0;
    s.stepDistance = s.relocationLength = 9999;
    s.homeTeam = -1;
    s.moveState = 5;
    s.statusCode = 14;
    s.alternative = 0;
}

// --- stock ------------------------------------------------------------------------

WeaponInstance* SlotWeapon(const BattleSoldier& s, int slot) {
    if (slot < 0 || slot >= kWeaponSlots) return nullptr;
    return FindWeaponInstance(s.weapons[slot]);
}

// Gives -1 when no slot is selected, when the slot is empty and when the weapon type is out of
// range.
int GetSoldierWeaponClass(const BattleSoldier& s) {
    if (s.weaponState.selectedSlot >= kWeaponSlots) return -1;
    const WeaponTypeRecord* type = TypeOf(SlotWeapon(s, s.weaponState.selectedSlot));
    return type != nullptr ? type->weaponClass : -1;
}

int SlotStock(const BattleSoldier& s, int slot, int kind) {
    if (slot < 0 || slot >= kWeaponSlots || kind < 0 || kind >= kKinds) return 0;
    const WeaponInstance* w = SlotWeapon(s, slot);
    // A mounted weapon draws on the rounds of its vehicle's mount, so soldiers who refer to the
    // same gun see the same stock. The soldier's own stock for that slot is ignored.
    if (w != nullptr && IsMounted(*w)) {
        const BattleVehicle* v = FindVehicle(w->vehicleSide, w->vehicle);
        if (v == nullptr || w->mount >= kMounts || w->gun >= kGunPlaces) return 0;
        return v->mount[w->mount].rounds[w->gun][kind];
    }
    return s.stock[slot][kind];
}

// The loaded kind alone is not enough, because an empty weapon can still name one; a round must be
// chambered or left.
bool WeaponHoldsKind(const WeaponInstance& w, int kind) {
    return w.loadedKind == kind && ((w.state & kWeaponChambered) || w.roundsLeft > 0);
}

bool SlotHoldsKind(const BattleSoldier& s, int slot, int kind) {
    const WeaponInstance* w = SlotWeapon(s, slot);
    // A destroyed weapon makes the slot hold nothing, even if rounds for it are still in stock.
    if (w == nullptr || (w->state & kWeaponDestroyed)) return false;
    return SlotStock(s, slot, kind) > 0 || WeaponHoldsKind(*w, kind);
}

// --- load and protection -----------------------------------------------------------

void UpdateSoldierLoad(BattleSoldier& s) {
    long load = s.baseLoad;
    for (int slot = 0; slot < kCarriedWeaponSlots; ++slot) {
        const WeaponInstance* w = SlotWeapon(s, slot);
        const WeaponTypeRecord* type = TypeOf(w);
        // A mounted weapon and its ammunition are carried by the vehicle, so neither weighs on the
        // soldier.
        if (type == nullptr || IsMounted(*w)) continue;
        for (int k = 0; k < kKinds; ++k) load += static_cast<long>(s.stock[slot][k]) * type->weightPerRound;
        // Rounds weigh on whoever has them in stock, but the weapon itself only on its registered
        // holder. Holder and stock must therefore be up to date before the load is recomputed.
        if (w->holder == s.id && w->holderSide == s.side) load += type->weaponWeight;
    }
    s.load[0] = s.load[1] = Sat16(load);
}

void ComputeFootProtection(const BattleSoldier& s, int bodyAction, int tile, int element, int posture, int direction,
                           int mode, int* outA, int* outB) {
    *outA = *outB = 0;
    (void)mode;
    // Off the map or with a posture outside 0..2 both results stay 0.
    if (!IsTileOnMap(tile) || posture < 0 || posture > 2) return;
    element = ElementOrCentre(element);
    const MapElementType& type = TileElementType(tile, element);
    // A foot cost of 0 for this posture ends the calculation with no protection.
    if (type.footCost[posture] == 0) return;
    int a = 0, b = 0;
    const int h = GetElementProtection(tile, element, posture, direction, s.side, &a, &b) ? 1 : 0;
    if (HasFlag(type, kElemFlagBuilding)) {
        const BattleTeam* team = SoldierTeam(s);
        const TeamTypeRecord* tt = team != nullptr && team->data.teamType >= 0 &&
                                           team->data.teamType < TeamTypeCount(team->side)
                                       ? &TeamTypeAt(team->side, team->data.teamType)
                                       : nullptr;
        // In a building, a team type with the building flag gains 25 per experience level, so
        // level 4 gives a modifier of 100. Others, and soldiers without a valid team type, get
        // -50.
        if (tt != nullptr && tt->buildingFlag) a = ModifyTrait(a, tt->experienceLevel * 25);
        else a = ModifyTrait(a, -50);
    }
    // Directions 8 and 9 take only the terrain and building part; the soldier's own state, applied
    // below, counts for 0..7.
    if (direction == 8 || direction == 9) {
        *outA = a;
        *outB = b;
        return;
    }
    a = ModifyTrait(a, s.suppression * 30);
    if (s.statusCode == 15) a = ModifyTrait(a, 150);
    // Covers the facing and one step to either side. Adding 7 modulo 8 steps back without going
    // negative: facing 0 matches 7, 0 and 1.
    if (posture == 0 && bodyAction == SOL_ACT_REST &&
        (direction == s.facing || direction == (s.facing + 1) % 8 || direction == (s.facing + 7) % 8))
        a = ModifyTrait(a, 100);
    // Experience 256 gives a modifier of 0, and 400 gives 72.
    a = ModifyTrait(a, s.data.experience / 2 - 128);
    if (s.moraleState > 4) a = ModifyTrait(a, (s.moraleState - 4) * 102);
    // Counts only when the element gave protection (h is 1): posture 0 yields a modifier of 600,
    // posture 2 one of 200. The same h adds 50 to the second result.
    a = ModifyTrait(a, (3 - posture) * h * 200);
    *outA = a;
    *outB = b + h * 50;
}

// A soldier without a team vehicle of known type gets 511 and 0. With one, the second result
// starts from the armour and the first stays at 511 unless the seat is exposed.
void ComputeCrewProtection(const BattleSoldier& s, int direction, int* outA, int* outB) {
    *outA = 511;
    *outB = 0;
    const BattleTeam* team = SoldierTeam(s);
    const BattleVehicle* v = team != nullptr ? TeamVehicle(*team) : nullptr;
    const VehicleTypeRecord* type = v != nullptr ? VehicleTypeOf(*v) : nullptr;
    if (type == nullptr) return;
    const int seat = FindCrewSeat(s, *v);
    const bool open = seat < kSeats && v->exposed[seat] != 0;
    // Commander, gunner and loader sit in mount 1 if the type has at least two mounts; other
    // seats, and all seats of a one-mount vehicle, use mount 0.
    const int mount = (type->mountCount >= 2 && (seat == kSeatCommander || seat == kSeatGunner || seat == kSeatLoader)) ? 1 : 0;
    const VehicleMount& m = type->mount[mount];
    int a = 511, b = 0;
    if (direction >= 0 && direction <= 7) {
        // Armour is stored relative to the mount, so the map direction is first turned into steps
        // from where the mount points.
        const int steps = GetMountTurnSteps(*v, mount, direction);
        b = m.armour[steps][0];
        a = open ? m.crewProtection[steps] : 511;
    } else if (direction == 8) {
        b = m.topArmour[0];
        if (open) {
            a = m.crewProtection[0];
            // From direction 8 an exposed crewman gets the lowest of the mount's crew values, as
            // no side of the mount applies.
            for (int16_t p : m.crewProtection) a = std::min<int>(a, p);
        }
    }
    // The vehicle's own modifiers come last and also apply to closed seats and to directions above
    // 7.
    if (direction >= 0 && direction < kDirections) {
        b = ModifyTrait(b, v->protectionB[direction]);
        a = ModifyTrait(a, v->protectionA[direction]);
    }
    *outA = a;
    *outB = b;
}

void UpdateSoldierProtection(BattleSoldier& s) {
    const BattleTeam* team = SoldierTeam(s);
    const bool crew = team != nullptr && IsVehicleTeam(*team);
    for (int d = 0; d < kDirections; ++d) {
        int a = 0, b = 0;
        if (crew) ComputeCrewProtection(s, d, &a, &b);
        else ComputeFootProtection(s, s.slots[kBodySlot].code, s.tile, s.element, s.posture, d, 0, &a, &b);
        s.protectionA[d] = Sat16(a);
        s.protectionB[d] = Sat16(b);
    }
    for (int16_t* arr : {s.protectionA, s.protectionB}) {
        // Smooths odd directions up to 80 percent of the better neighbour: with neighbours 100 and
        // 200, a value of 120 rises to 160. Neighbours are even directions, which this loop never
        // changes, so the order of the steps does not matter.
        for (int d = 1; d < 8; d += 2) {
            const int neighbour = std::max(arr[d - 1], arr[(d + 1) % 8]);
            arr[d] = std::max<int16_t>(arr[d], static_cast<int16_t>(neighbour * 8 / 10));
        }
    }
}

int GetSoldierFacingProtection(const BattleSoldier& s) {
    const BattleTeam* team = SoldierTeam(s);
    const int mask = team != nullptr ? team->threatenedDirections : 0;
    const int facing = team != nullptr ? team->facing : -1;
    long sumA = 0, sumB = 0;
    for (int d = 0; d < kDirections; ++d) {
        // A direction counts in full if its bit is set in the threat mask, or if it is the team's
        // facing or next to it. A mask of 5 marks 0 and 2. The rest, including directions from 8
        // up, count a quarter; without a team everything does.
        const bool full = (d < 8 && ((mask >> d) & 1)) ||
                          (facing >= 0 && facing <= 7 && d < 8 &&
                           (d == facing || d == RotateDirection(facing, nullptr, true) ||
                            d == RotateDirection(facing, nullptr, false)));
        sumA += full ? s.protectionA[d] : s.protectionA[d] / 4;
        sumB += full ? s.protectionB[d] : s.protectionB[d] / 4;
    }
    return CombineRatings512(static_cast<int>(sumB), static_cast<int>(sumA));
}

// --- fire -------------------------------------------------------------------------------

int ComputeShotAccuracy(BattleSoldier& s, const WeaponState& state) {
    // Besides computing, this remembers the target in the soldier. A second call for the same
    // target is therefore no longer a new shot and can give a different result, so it should not
    // be called just to look.
    if (state.selectedKind >= kKinds || state.selectedSlot >= kWeaponSlots) return 0;
    const WeaponInstance* w = SlotWeapon(s, state.selectedSlot);
    const WeaponTypeRecord* type = TypeOf(w);
    if (type == nullptr) return 0;
    const int kind = state.selectedKind;
    int d = state.targetDistance;
    // A grenade thrown in posture 0 is rated at twice the distance: 15 counts as 30.
    if (type->weaponClass == WEAP_TYPE_GRENADE && s.posture == 0) d *= 2;
    bool newShot;
    if (state.targetTeam != -1) {
        // Compared before the field is overwritten below; the other order would never find a new
        // target.
        newShot = state.targetTeam != s.lastTargetTeam;
        const BattleTeam* target = FindTeam(state.targetSide, state.targetTeam);
        s.lastTargetTeam = state.targetTeam;
        s.lastTargetTile = target != nullptr ? target->tile : state.targetTile;
    } else {
        // Aiming at a tile is new if the last shot went at a team or at another tile. Setting the
        // last team to -1 lets the next call tell the two cases apart.
        newShot = s.lastTargetTeam != -1 || s.lastTargetTile != state.targetTile;
        s.lastTargetTeam = -1;
        s.lastTargetTile = state.targetTile;
    }
    int acc = GetWeaponAccuracyAtRange(*type, kind, d);
    // Kept unmodified as the ceiling for repeated shots, so good modifiers cannot lift them above
    // the weapon's own accuracy.
    const int raw = acc;
    if (state.rangingCounter <= 0) {
        // Without ranging, a shot beyond the first range band gets the token value 1, except for
        // one weapon class; within the band the accuracy is halved.
        if (type->weaponClass != WEAP_TYPE_QV && d > type->bandLimit[0][kind]) return 1;
        acc /= 2;
    }
    if (state.unobserved == 1) acc /= 2;
    // The three modifiers are 0 at health 1, suppression 1 and morale state 4. Suppression 3, for
    // example, gives -200.
    acc = ModifyTrait(acc, 100 - s.health * 100);
    acc = ModifyTrait(acc, 100 - s.suppression * 100);
    acc = ModifyTrait(acc, (s.moraleState - 4) * 100);
    const int back = OppositeDirection(state.targetDirection);
    // Threat at the soldier's cell counts against the shot only while protection on the side
    // opposite the target direction is below 461.
    if (back >= 0 && back < kDirections && s.protectionA[back] < 461) {
        if (const ControlCell* cell = ControlCellOfTile(s.tile)) acc = ModifyTrait(acc, -cell->threat[s.side & 1]);
    }
    const BattleTeam* team = SoldierTeam(s);
    if (team != nullptr && IsVehicleOnlyTeam(*team)) {
        const BattleVehicle* v = TeamVehicle(*team);
        const VehicleTypeRecord* vt = v != nullptr ? VehicleTypeOf(*v) : nullptr;
        // Both apply: above speed 20 a vehicle without a stabiliser keeps a third.
        if (v != nullptr && v->speed > 20) acc /= 2;
        if (v != nullptr && v->speed > 5 && vt != nullptr && vt->stabiliser == 0) acc = acc * 2 / 3;
    }
    int skill = s.data.experience;
    // The team's gunner shoots with the experience of the third-role soldier if that is higher and
    // that soldier is spotting at the moment.
    if (team != nullptr && team->gunner == s.id) {
        const BattleSoldier* spotter = FindSoldier(s.side, team->thirdRole);
        if (spotter != nullptr && spotter->data.experience > skill && spotter->slots[kWeaponActionSlot].code == SOL_ACT_SPOTTER)
            skill = spotter->data.experience;
    }
    acc = ModifyTrait(acc, skill - 512);
    // A new target loses earlier ranging and is capped by skill instead of by the weapon's
    // accuracy.
    if (newShot) {
        s.weaponState.rangingStep = 0;
        return std::min(acc, skill);
    }
    // With skill 400 and ranging step 2 the modifier is 200 * 2 = 400.
    if (state.rangingStep > 0) acc = ModifyTrait(acc, (skill / 2) * state.rangingStep);
    return std::min(acc, raw);
}

int GetSoldierBestFirepower(const BattleSoldier& s, int range, int targetKind) {
    long best = 0;
    for (int slot = 0; slot < kCarriedWeaponSlots; ++slot) {
        const WeaponTypeRecord* type = TypeOf(SlotWeapon(s, slot));
        if (type == nullptr) continue;
        for (int k = 0; k < kKinds; ++k) {
            if (k == kSmokeKind || !SlotHoldsKind(s, slot, k) || !CanWeaponFireAtRange(*type, -1, k, range)) continue;
            // Experience 510 and an effect of 40 give 510 * 40 / 340 = 60; suppression 2 then
            // halves this to 30.
            best = std::max<long>(best, static_cast<long>(s.data.experience) * GetWeaponEffectAgainst(*type, range, targetKind, k) / 340);
        }
    }
    // Shaken soldiers have no firepower, and the zero test also guards the division below.
    if (s.moraleState < 4 || s.suppression == 0) return 0;
    return Sat16(best / s.suppression);
}

bool SoldierHasUsableWeapon(const BattleSoldier& s, int slot) {
    // A negative slot means every carried slot; otherwise both ends of the range are that one
    // slot.
    const int first = slot < 0 ? 0 : slot, last = slot < 0 ? kCarriedWeaponSlots - 1 : slot;
    for (int sl = first; sl <= last; ++sl)
        for (int k = 0; k < kKinds; ++k)
            if (k != kSmokeKind && SlotHoldsKind(s, sl, k)) return true;
    return false;
}

bool CanSoldierFireSmoke(const BattleSoldier& s, int slot, int targetTile) {
    const bool anySlot = slot < 0;
    const BattleTeam* team = SoldierTeam(s);
    const bool inVehicle = team != nullptr && IsVehicleOnlyTeam(*team);
    const int first = anySlot ? 0 : slot, last = anySlot ? kCarriedWeaponSlots - 1 : slot;
    for (int sl = first; sl <= last; ++sl) {
        const WeaponInstance* w = SlotWeapon(s, sl);
        const WeaponTypeRecord* type = TypeOf(w);
        if (type == nullptr) continue;
        bool holds;
        // Searching all slots skips destroyed weapons and, for a vehicle crew, weapons that are
        // not mounted. A slot named by the caller gets neither of these tests.
        if (anySlot) {
            if (w->state & kWeaponDestroyed) continue;
            if (inVehicle && !IsMounted(*w)) continue;
            holds = SlotHoldsKind(s, sl, kSmokeKind);
        } else if (IsMounted(*w)) {
            // For a named mounted gun, loaded smoke counts only when it is chambered.
            holds = SlotStock(s, sl, kSmokeKind) > 0 || ((w->state & kWeaponChambered) && w->loadedKind == kSmokeKind);
        } else {
            holds = s.stock[sl][kSmokeKind] > 0 || WeaponHoldsKind(*w, kSmokeKind);
        }
        if (!holds) continue;
        int range;
        if (targetTile >= 0 && IsTileOnMap(targetTile) && IsTileOnMap(s.tile))
            range = GetElementDistance(s.tile, ElementOrCentre(s.element), targetTile, 5, false);
        else
            range = type->minRange[kSmokeKind];
        if (CanWeaponFireAtRange(*type, -1, kSmokeKind, range)) return true;
    }
    return false;
}

// Clear failures are settled first and dice are rolled only when there is a threat, so not every
// call uses up a random number.
bool PassesNerveTest(const BattleSoldier& s) {
    if (s.moraleState < 4 || s.suppression > 3) return false;
    const BattleTeam* team = SoldierTeam(s);
    if (team != nullptr && IsVehicleOnlyTeam(*team)) {
        const BattleVehicle* v = TeamVehicle(*team);
        const int seat = v != nullptr ? FindCrewSeat(s, *v) : kNoSeat;
        // A crewman in a closed seat passes whatever the threat, and without having to be at rest.
        if (seat < kSeats && v->exposed[seat] == 0) return true;
    }
    if (s.slots[kBodySlot].code != SOL_ACT_REST) return false;
    int threat = 0;
    if (team != nullptr)
        if (const ControlCell* cell = ControlCellOfTile(team->tile)) threat = cell->threat[team->side & 1];
    if (threat == 0) return true;
    const int command = team != nullptr ? team->commandInForce : 0;
    // With command 4, morale 256, experience 256 and threat 100: (120 + 512 - 200) / 3 = 144,
    // which passes if the roll is below 144.
    const int x = (30 * command + s.morale + s.data.experience - 2 * threat) / 3;
    return x > COM_RollDice();
}

int GetHealthStateValue(const BattleSoldier& s) {
    switch (s.health) {
        case kHealthFit: return 512;
        case kHealthWounded: return 283;
        case kHealthIncapacitated: return 114;
        default: return 0;
    }
}

// The first matching condition wins, so serious states hide milder ones. Morale state 2 shows 9
// unless suppression is 5, which shows 7; suppression 3 with morale state 4 shows 5. Fatigue above
// 340 ranks before a wound, fatigue above 170 after it.
int GetSoldierDisplayState(const BattleSoldier& s) {
    if (s.health == kHealthKilled) return 3;
    if (s.health == kHealthIncapacitated) return 2;
    if (s.moraleState != 4 && s.suppression != 5) return 7 + s.moraleState;
    if (s.suppression != 1) return 2 + s.suppression;
    if (s.fatigue > 340) return 15;
    if (s.health == kHealthWounded) return 1;
    if (s.fatigue > 170) return 16;
    return 0;
}

bool IsSoldierInExitZone(const BattleSoldier& s, int tile) {
    const bool surrendered = s.kind == kKindSurrendered;
    // Only soldiers out of the fight may leave: incapacitated or worse, in morale state 1, or
    // surrendered.
    if (!(s.health >= kHealthIncapacitated || s.moraleState == 1 || surrendered)) return false;
    if (!IsTileOnMap(tile)) return false;
    // Prisoners leave through the enemy's deployment area, the others through their own.
    const int side = surrendered ? OpposingSide(s.side) : s.side;
    int c0, c1, r0, r1;
    if (!GetDeployRectangle(side, &c0, &c1, &r0, &r1)) return false;
    const int x = TileX(tile), y = TileY(tile);
    return x >= c0 && x <= c1 && y >= r0 && y <= r1;
}

// Health is not tested, so a fallen soldier can be the one found. Side 0 is searched first, and
// unused records are skipped.
BattleSoldier* FindSoldierAt(int tile, int element) {
    for (int side = 0; side < kSides; ++side)
        for (BattleSoldier& s : CurrentBattleUnits().sides[side].soldiers)
            if (s.data.soldierType != -1 && s.tile == tile && s.element == element) return &s;
    return nullptr;
}

// --- weapons on the map -----------------------------------------------------------------

void DropSoldierWeapon(BattleSoldier& s, int weapon, int slot, int keepRounds) {
    if (slot < 0 || slot >= kWeaponSlots) return;
    WeaponInstance* w = FindWeaponInstance(weapon);
    // The slot is emptied even when the weapon instance no longer exists; the null checks below
    // allow for that.
    s.weapons[slot] = -1;
    if (w != nullptr && !IsMounted(*w)) {
        // Rounds go into a loose slot only on request or for slot 0. In other cases they vanish
        // when the stock is cleared below, as they do when no loose slot is free.
        if (keepRounds == 1 || slot == 0) {
            BattleUnits& u = CurrentBattleUnits();
            int free = kLooseStoreFull;
            for (int i = 0; i < kLooseWeaponSlots; ++i) {
                if (u.loose[i].inUse) continue;
                free = i;
                u.loose[i].inUse = 1;
                for (int k = 0; k < kKinds; ++k) u.loose[i].rounds[k] = s.stock[slot][k];
                break;
            }
            w->looseSlot = static_cast<uint8_t>(free);
        }
        w->tile = s.tile;
    }
    for (int k = 0; k < kKinds; ++k) s.stock[slot][k] = 0;
    if (w != nullptr) {
        w->holder = -1;
        w->holderSide = -1;
        w->crewLink = -1;
    }
    // Comes after stock and holder are cleared, because the load is computed from both.
    UpdateSoldierLoad(s);
    if (UnitsAreHost()) {
        Events().NetSyncSoldier(s);
        if (w != nullptr) Events().NetSyncWeapon(*w);
    }
}

void PickUpWeapon(BattleSoldier& s, int weapon, int slot) {
    WeaponInstance* w = FindWeaponInstance(weapon);
    if (w == nullptr || slot < 0 || slot >= kWeaponSlots) return;
    s.weapons[slot] = static_cast<int16_t>(weapon);
    if (!IsMounted(*w) && w->looseSlot < kLooseWeaponSlots) {
        LooseWeaponSlot& l = CurrentBattleUnits().loose[w->looseSlot];
        // Rounds are moved, not copied: clearing the loose slot and releasing it keeps the same
        // ammunition from being picked up twice.
        for (int k = 0; k < kKinds; ++k) {
            s.stock[slot][k] = l.rounds[k];
            l.rounds[k] = 0;
        }
        l.inUse = 0;
    }
    // Only a weapon taken into slot 0 is linked to the soldier's team.
    w->crewLink = slot == 0 ? s.team : -1;
    w->holder = s.id;
    w->holderSide = s.side;
    w->looseSlot = kNoLooseSlot;
    w->tile = -1;
    // The holder must be set by now, or the weapon's own weight would be missing from the load.
    UpdateSoldierLoad(s);
    if (UnitsAreHost()) {
        Events().NetSyncSoldier(s);
        Events().NetSyncWeapon(*w);
    }
}

// --- surrender and leaving -----------------------------------------------------------------

void SurrenderSoldier(BattleSoldier& s, BattleTeam* captor, bool quiet) {
    if (!IsSoldierAble(s)) return;
    // Weapons are dropped without a request to keep rounds, so only the ammunition of slot 0 can
    // remain on the map.
    for (int slot = 0; slot < kCarriedWeaponSlots; ++slot)
        if (s.weapons[slot] != -1) DropSoldierWeapon(s, s.weapons[slot], slot, 0);
    s.kind = kKindSurrendered;
    s.posture = 2;
    AIServices().StartRestAction(s, kWeaponActionSlot);
    AIServices().StartRestAction(s, kBodySlot);
    RaiseCounter(&s.battleCounters[kSurrenderCounter], 2);
    s.weaponState.selectedSlot = 255;
    // Set after the rest actions were started, so that the surrender code is the one left in the
    // slot.
    s.slots[kWeaponActionSlot].code = SOL_ACT_SURRENDER;
    // From here on this field names the captor's team; SoldierLeavesBattle turns -1 into gone and
    // any other value into prisoner.
    s.lastTargetTeam = captor != nullptr ? captor->id : -1;
    if (captor != nullptr)
        if (BattleSoldier* leader = FindSoldier(captor->side, captor->leader))
            RaiseCounter(&leader->battleCounters[kPrisonersCounter], 1);
    if (!quiet) {
        BattleTeam* team = SoldierTeam(s);
        if (team != nullptr) {
            // A lone soldier surrenders the whole team; otherwise he is split off so that his
            // comrades can fight on.
            if (team->memberCount == 1) team->status = kTeamSurrendered;
            else DetachSoldierAsTeam(*team, s);
            if (TeamSuppressionLevel(*team) < 4) SetTeamSuppressionLevel(team, 4);
            team->flags |= kTeamSurrenderBits;
            PlayVoiceCue(10, *team);
        }
    }
    Events().NotifySoldierActionChanged(s, CurrentBattleUnits().battle.clock, kWeaponActionSlot);
}

// Returns 0 when this departure finishes the team, and 1 when an able member remains or the
// soldier has no team.
int SoldierLeavesBattle(BattleSoldier& s) {
    // Incapacitated and killed soldiers keep their kind and their place in the map element; only
    // the team count below changes for them.
    const bool typed = s.data.soldierType != -1 && s.health < kHealthIncapacitated;
    if (typed && s.kind != kKindSurrendered && s.kind != kKindGone && s.kind != kKindPrisoner) {
        s.kind = kKindGone;
        if (IsTileOnMap(s.tile) && s.element < 16) RemoveElementOccupant(s.tile, s.element, 1);
    } else if (typed && s.kind == kKindSurrendered) {
        s.kind = s.lastTargetTeam != -1 ? kKindPrisoner : kKindGone;
        if (IsTileOnMap(s.tile) && s.element < 16) RemoveElementOccupant(s.tile, s.element, 1);
    }
    BattleTeam* team = SoldierTeam(s);
    if (team == nullptr) return 1;
    team->memberCount = static_cast<int16_t>(team->memberCount - 1);
    // An emptied team may still have members riding with another team. The first able rider's
    // present team then hands over its first member, and this team is refreshed and routed to its
    // old destination. The search ends with that rider.
    if (team->memberCount == 0) {
        for (int k = 0; k < kMemberSlots; ++k) {
            BattleSoldier* rider = FindSoldier(team->side, team->ridersAway[k]);
            if (rider == nullptr || !IsSoldierAble(*rider)) continue;
            if (BattleTeam* carrier = SoldierTeam(*rider)) {
                TransferFirstMember(*team, *carrier);
                UpdateTeamAggregates(*team);
                UpdateTeamPosition(*team, false);
                OrderServices().RouteTeamToTile(*team, team->destTile);
            }
            break;
        }
    }
    for (int k = 0; k < kMemberSlots; ++k) {
        const BattleSoldier* m = MemberAt(*team, k);
        if (m != nullptr && IsSoldierAble(*m)) return 1;
    }
    team->status = kTeamEliminated;
    OrderServices().EndTeamCurrentOrder(*team, 11);
    if (team->commandTeam != nullptr) {
        // Both ends of the link are cut, the far one first because it is reached through this
        // pointer.
        team->commandTeam->battleTeam = nullptr;
        team->commandTeam = nullptr;
    }
    if (UnitsAreHost()) Events().NetQueueTeamChange(*team);
    return 0;
}
