/*
 * Picks the weapon slot, the target and the ammunition kind for one soldier and records in his
 * status code why nothing was picked. ChooseWeaponAndTarget tries hand to hand first, then runs
 * ChooseTarget on a copy of the weapon state for the carried slots and keeps the winning copy.
 * Within a copy the target comes first, then the line of fire, then ComputeTargetGeometry, whose
 * distance the shot odds, the ammunition kind and the target value need. Several steps draw from
 * the game's generator, so adding, dropping or reordering one shifts the draws after it.
 */
#include "battle/ai/soldier/WeaponChoice.h"

#include <algorithm>

#include "battle/ai/orders/OrderBinding.h"
#include "battle/ai/soldier/TacticalQueries.h"
#include "battle/map/BattleMap.h"
#include "battle/map/LineOfSight.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/TileQueries.h"
#include "battle/sim/BattleState.h"
#include "battle/units/BattleNotices.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/TeamEngagement.h"
#include "battle/units/TeamRoles.h"
#include "battle/units/TeamRules.h"
#include "battle/units/TeamSight.h"
#include "battle/units/VehicleRules.h"
#include "data/DataTables.h"
#include "data/WeaponQueries.h"
#include "rules/GameRandom.h"
#include "rules/RulesArithmetic.h"

namespace {

constexpr int kIssuedFireOrder = 14;
constexpr int kSmokeOrder = 7;
constexpr int kAreaFireOrder = 16;
// A grenade at a tile this near its thrower's own team is refused.
constexpr int kGrenadeFriendlyReach = 10;
// Indirect fire from a building is refused beyond this distance.
constexpr int kIndoorsIndirectReach = 40;

int Clock() { return CurrentBattleUnits().battle.clock; }

int ArmourPressure(int side) {
    if (side != 0 && side != 1) return 0;
    return CurrentBattleState().contact.sides[side].armourPressure;
}

bool ValidKind(int kind) { return kind >= 0 && kind < kKinds; }

BattleTeam* StateTargetTeam(const WeaponState& state) { return FindTeam(state.targetSide, state.targetTeam); }

BattleVehicle* StateTargetVehicle(const WeaponState& state) {
    return state.targetVehicle == -1 ? nullptr : FindVehicle(state.targetSide, state.targetVehicle);
}

// The side, distance, direction and selected kind stay as they were; ChooseWeaponAndTarget reads
// the distance and kind after a failed choice to tell whether the target was too near.
void ClearTarget(WeaponState& state) {
    state.targetSoldier = -1;
    state.targetVehicle = -1;
    state.targetTeam = -1;
    state.targetTile = -1;
    state.targetElement = 255;
}

// The ordered command is an area fire order: fire (14) or smoke (7) at a
// tile without a target team, or area fire (16).
bool IsAreaOrder(const TeamOrder& o) {
    return ((o.kind == kIssuedFireOrder || o.kind == kSmokeOrder) && o.targetTeam == -1) || o.kind == kAreaFireOrder;
}

bool SeatExposed(const BattleSoldier& s, const BattleVehicle& v) {
    const int seat = FindCrewSeat(s, v);
    return seat >= 0 && seat < kSeats && v.exposed[seat] != 0;
}

// The gun of a mounted weapon is worked from outside (gun flag 1).
bool GunWorkedFromOutside(const WeaponInstance& w) {
    const BattleVehicle* v = FindVehicle(w.vehicleSide, w.vehicle);
    const VehicleTypeRecord* vt = v != nullptr ? VehicleTypeOf(*v) : nullptr;
    if (vt == nullptr || w.mount >= kMounts || w.gun >= kGunPlaces) return false;
    return vt->mount[w.mount].gunFlag[w.gun] == 1;
}

// The team's issued order is a fire order naming the team.
bool IssuedFireOrderOn(const BattleTeam& team, const BattleTeam& target) {
    return team.currentOrder.kind == kIssuedFireOrder && team.currentOrder.targetTeam == target.id &&
           team.currentOrder.targetSide == target.side;
}

bool SideSeesTeam(const BattleTeam& team, const BattleTeam& target) {
    const ContactGridEntry* e = GetContactEntry(team.side, team.id, target.id);
    if (e != nullptr && e->inSight != 0) return true;
    return IsTeamVisibleToSide(&target, team.side);
}

// Forgets the team, vehicle and soldier but keeps the tile and element, so ChooseTarget can still
// trace to the place and fire at it. The team's order ends only when its current order is a fire
// order at this very team.
void DropTargetTeam(BattleTeam& team, WeaponState& state, BattleTeam* target) {
    state.targetTeam = -1;
    state.targetVehicle = -1;
    state.targetSoldier = -1;
    if (target != nullptr && IssuedFireOrderOn(team, *target)) {
        team.flags |= kTeamReplan;
        EndTeamFireOrder(team);
    }
}

int SlotOf(const WeaponState& state) { return state.selectedSlot < kWeaponSlots ? state.selectedSlot : -1; }

}  // namespace

const WeaponTypeRecord* WeaponTypeOfInstance(const WeaponInstance* weapon) {
    if (weapon == nullptr || weapon->weaponType < 0 || weapon->weaponType >= WeaponTypeCount()) return nullptr;
    return &WeaponTypeAt(weapon->weaponType);
}

bool TileHoldsSideSoldiers(int tile, int side) {
    if (!IsTileOnMap(tile) || (side != 0 && side != 1)) return false;
    const MapTile& t = MapTileAt(tile);
    // A bit set in either count word marks an occupied place. Example: occupied 0110 with side
    // bits 0100 matches 0100 for side 1 and 0010 for side 0. Empty places cannot count for side 0,
    // although their inverted side bit may be set, because the AND removes them.
    const uint16_t occupied = static_cast<uint16_t>(t.soldierCountLow | t.soldierCountHigh);
    // The side bit is clear for side 0 and set for side 1.
    const uint16_t sideBits = side == 1 ? t.sideMask : static_cast<uint16_t>(~t.sideMask);
    return (occupied & sideBits) != 0;
}

// Turns the stock into rounds and adds what is in the weapon when it holds this kind. Example: 3
// loads of 5 rounds, 2 rounds left and one chambered give 15 + 2 + 1 = 18; asked for another kind,
// the weapon's own 3 do not count. The hand-to-hand slot and the class tested beside it report 1
// whatever the stock, so they do not run out.
int CountRounds(const WeaponInstance* weapon, const BattleSoldier& s, const WeaponState& state, int kind) {
    const WeaponTypeRecord* type = WeaponTypeOfInstance(weapon);
    if (type == nullptr) return 0;
    const int slot = SlotOf(state);
    if (slot == kHandToHandSlot || type->weaponClass == WEAP_TYPE_QV) return 1;
    if (!ValidKind(kind) || slot < 0) return 0;
    int rounds = std::max(0, SlotStock(s, slot, kind)) * type->roundsPerLoad;
    if (slot != kGrenadeSlot && weapon->loadedKind == kind)
        rounds += std::max<int>(0, weapon->roundsLeft) + ((weapon->state & kWeaponChambered) ? 1 : 0);
    return rounds;
}

// Takes the load out so that another kind can go in, and returns one unit of stock to the
// vehicle's gun or to the slot holding this weapon, however many rounds were left. A weapon that
// is not chambered is left as it is; a load of no valid kind is cleared and returns nothing. The
// loaded kind itself is not reset.
void UnloadWeapon(BattleSoldier& s, WeaponInstance& w) {
    if ((w.state & kWeaponChambered) == 0) return;
    w.state &= ~static_cast<uint32_t>(kWeaponChambered);
    w.roundsLeft = 0;
    const int kind = w.loadedKind;
    if (!ValidKind(kind)) return;
    if (IsMounted(w)) {
        BattleVehicle* v = FindVehicle(w.vehicleSide, w.vehicle);
        if (v != nullptr && w.mount < kMounts && w.gun < kGunPlaces) ++v->mount[w.mount].rounds[w.gun][kind];
        return;
    }
    for (int slot = 0; slot < kWeaponSlots; ++slot) {
        if (s.weapons[slot] == w.id) {
            ++s.stock[slot][kind];
            return;
        }
    }
}

// Fills distance, direction and protection for the target now in the state, so it must run again
// after the target changes. With either end off the map the distance becomes -1, which makes
// ComputeShotOdds leave the state alone; the other fields keep their old values.
void ComputeTargetGeometry(BattleSoldier& s, WeaponState& state) {
    const int tile = state.targetTile;
    const int element = ElementOrCentre(state.targetElement);
    if (!IsTileOnMap(tile) || !IsTileOnMap(s.tile)) {
        state.targetDistance = -1;
        return;
    }
    const int se = ElementOrCentre(s.element);
    state.targetDistance = static_cast<int16_t>(GetElementDistance(s.tile, se, tile, element, true));
    int half = 0;
    // The direction runs from the target to the shooter, because protection is looked up for the
    // side of the target that faces the shot. A result that is no direction uses entry 9.
    const int d = GetDirectionBetween(tile, element, s.tile, se, &half);
    state.targetDirection = static_cast<uint8_t>(d);
    state.halfStepState = half;
    const int dir = d >= 0 && d < kDirections ? d : 9;
    if (const BattleSoldier* target = state.targetSoldier != -1 ? FindSoldier(state.targetSide, state.targetSoldier) : nullptr) {
        state.targetProtection[0] = target->protectionA[dir];
        state.targetProtection[1] = target->protectionB[dir];
    } else if (const BattleVehicle* v = StateTargetVehicle(state)) {
        state.targetProtection[0] = v->protectionA[dir];
        state.targetProtection[1] = static_cast<int16_t>(
            std::clamp(GetVehicleArmour(*v, dir, 1) + v->protectionB[dir], -32768, 32767));
    } else {
        int a = 0, b = 0;
        GetElementProtection(tile, element, 2, dir, OpposingSide(s.side), &a, &b);
        state.targetProtection[0] = static_cast<int16_t>(a / 4);
        state.targetProtection[1] = static_cast<int16_t>(b / 4);
    }
}

// Sets the fire mode, hit chance and value at range for the selected kind; direct fire (mode 0) is
// preferred over mode 1. Out of range in both modes gives 0 for both figures, which
// ComputeTargetValue turns into no value. An invalid kind or a negative distance leaves the old
// figures in place.
void ComputeShotOdds(BattleSoldier& s, const WeaponTypeRecord& type, WeaponState& state) {
    const int kind = state.selectedKind;
    if (!ValidKind(kind) || state.targetDistance < 0) return;
    const int d = state.targetDistance;
    if (CanWeaponFireAtRange(type, 0, kind, d)) state.fireMode = 0;
    else if (CanWeaponFireAtRange(type, 1, kind, d)) state.fireMode = 1;
    else {
        state.hitChance = 0;
        state.valueAtRange = 0;
        return;
    }
    state.hitChance = static_cast<int16_t>(ComputeShotAccuracy(s, state));
    state.valueAtRange = GetWeaponValueAtRange(type, kind, d);
}

// Rates the shot from 0 to 512 by the odds that ComputeShotOdds left in the state, so the two must
// be called in that order. Smoke takes the full 512 whatever its odds.
int ComputeTargetValue(BattleTeam& team, BattleSoldier& s, const WeaponTypeRecord& type, WeaponState& state) {
    const int kind = state.selectedKind;
    if (kind == kSmokeKind) return 512;
    if (state.hitChance <= 0 || state.valueAtRange <= 0) return 0;
    // The tests come before the draw, so the generator moves only for a poor shot (below 114) at a
    // soldier or vehicle, without an issued fire order and with a kind other than 1. The higher
    // the experience, the more rolls fall below it and the more often the shot is spared.
    if (state.hitChance < 114 && (state.targetSoldier != -1 || state.targetVehicle != -1) &&
        team.currentOrder.kind != kIssuedFireOrder && kind != 1) {
        // draw: an experienced soldier spares a poor shot
        if (COM_RollDice() < s.data.experience) return 0;
    }
    const BattleTeam* target = StateTargetTeam(state);
    int value = 0;
    if (target != nullptr && IsVehicleTeam(*target) && !TeamHasVehicle(*target)) {
        value = GetTeamAttackValue(team, &s, *target, state.targetDistance, false, SlotOf(state), false, nullptr, kind);
    } else {
        int targetKind = kTargetSoft;
        if (target == nullptr) targetKind = IsAreaOrder(team.orderedCommand) || type.fireMode != 1 ? kTargetNone : kTargetArmour;
        value = GetWeaponEffectAgainst(type, state.targetDistance, targetKind, kind);
    }
    if (kind == 2 && state.targetVehicle == -1) value /= 2;
    return std::clamp(value, 0, 512);
}

// Answers -1 without rounds, 0 when the soldier holds his fire to save ammunition and 1 when he
// may shoot. Two full bursts, or a step stamp of the team at most 50 old, settle it before any
// draw. Example: 5 rounds at a rate of 3 make one burst, so the saving rules below can apply.
int ReadyToFire(BattleSoldier& s, WeaponInstance& w, const WeaponTypeRecord& type, WeaponState& state, int* statusOut) {
    BattleTeam* team = SoldierTeam(s);
    const int kind = state.selectedKind;
    const int n = CountRounds(&w, s, state, kind);
    const int bursts = n / GetWeaponFireRate(type);  // the rate is never below 1
    if (n == 0) {
        if (statusOut != nullptr) *statusOut = kStatusOutOfAmmo;
        // A mortar that runs out of kind 1 during an unobserved fire order ends that order. The
        // ammoOut flag keeps later calls for the same weapon from ending an order again.
        if (team != nullptr && type.weaponClass == WEAP_TYPE_MORTAR && kind == 1 && state.unobserved != 0 &&
            team->currentOrder.kind == kIssuedFireOrder && w.ammoOut == 0) {
            w.ammoOut = 1;  // once per weapon
            EndTeamCurrentOrder(*team, 9);
        }
        return -1;
    }
    if (bursts >= 2 || (team != nullptr && Clock() - team->stepClock <= 50)) return 1;
    if (type.weaponClass == WEAP_TYPE_MORTAR) return 1;
    if (ValidKind(kind)) {
        // Fewer than two bursts are left here. With less than one full burst entry 1 is the limit,
        // with exactly one entry 2; beyond it a soldier may hold his fire, unless a fire order
        // names a target team.
        const int limit = type.bandLimit[bursts == 0 ? 1 : 2][kind];
        const bool named = team != nullptr && team->currentOrder.kind == kIssuedFireOrder && team->currentOrder.targetTeam != -1;
        if (state.targetDistance > limit && !named) {
            // draw: saving the last bursts for nearer targets
            if (COM_RollDice() < s.data.experience) {
                if (statusOut != nullptr) *statusOut = kStatusSavingAmmo;
                return 0;
            }
        }
    }
    if ((type.flagByte & 0x04) != 0 && state.targetVehicle == -1) {
        // draw: a weapon of flag 4 fires at soldiers one time in five
        if (GameRandom() % 5 != 0) {
            if (statusOut != nullptr) *statusOut = kStatusSavingAmmo;
            return 0;
        }
    }
    // With n = 1 the draws 2, 3 and 4 out of 0..4 hold the throw back, three times in five; with 4
    // or more rounds none does.
    if (SlotOf(state) == kGrenadeSlot) {
        // draw: the last grenades are kept
        if (GameRandom() % 5 > n) {
            if (statusOut != nullptr) *statusOut = kStatusSavingAmmo;
            return 0;
        }
    }
    return 1;
}

// Tries the weapon's kinds on copies of the state, keeps the best value and writes the kind, the
// mode and the odds back. Returns 0 for a useful kind, else the reason, with the target cleared.
// Even then a kind may be left selected, because choice falls back on the first kind in reach or
// with rounds.
int ChooseAmmoKind(BattleTeam& team, BattleSoldier& s, WeaponState& state, int* statusOut) {
    int code = kStatusNoTarget;
    int best = 0;
    int choice = 255;
    int choiceMode = -1;
    const int slot = SlotOf(state);
    WeaponInstance* w = slot >= 0 ? SlotWeapon(s, slot) : nullptr;
    const WeaponTypeRecord* type = WeaponTypeOfInstance(w);
    if (type != nullptr) {
        for (int k = 0; k < kKinds; ++k) {
            // Smoke is left out unless ordered, because ComputeTargetValue rates it 512 and it
            // would beat anything lower.
            if (k == kSmokeKind && team.orderedCommand.kind != kSmokeOrder) continue;
            if (!WeaponHasKind(*type, k)) continue;
            const int d = state.targetDistance;
            const bool direct = CanWeaponFireAtRange(*type, 0, k, d) != 0;
            const bool indirect = CanWeaponFireAtRange(*type, 1, k, d) != 0;
            if (!direct && !indirect) {
                // A kind that cannot reach the target turns an earlier "out of
                // ammunition" into "no suitable ammunition" while nothing
                // better was found; "no target" stays as it is.
                if (best == 0 && code == kStatusOutOfAmmo) code = kStatusNoSuitableAmmo;
                if (choice == 255 && CountRounds(w, s, state, k) > 0) {
                    choice = k;
                    choiceMode = -1;
                }
                continue;
            }
            WeaponState trial = state;
            trial.selectedKind = static_cast<uint8_t>(k);
            trial.fireMode = direct ? 0 : 1;
            ComputeShotOdds(s, *type, trial);
            int status = 0;
            const int ready = ReadyToFire(s, *w, *type, trial, &status);
            if (choice == 255) {
                choice = k;
                choiceMode = trial.fireMode;
            }
            if (ready == -1) {
                if (best == 0) code = kStatusOutOfAmmo;
                continue;
            }
            int value = ComputeTargetValue(team, s, *type, trial);
            // Holding fire halves the value and does not rule the kind out, so it can still win
            // when the others are worth less.
            if (ready == 0) value /= 2;
            // With no vehicle as the target, such ammunition is valued 0 at a soldier or under a
            // fire order, unless the target tile holds a building element, where it keeps its
            // value.
            const bool armourPiercing = (k == 0 && type->weaponClass == WEAP_TYPE_GUN) ||
                                        (k == 2 && type->weaponClass != WEAP_TYPE_QV);
            if (armourPiercing && state.targetVehicle == -1 &&
                ((state.targetTile != -1 && state.targetSoldier != -1) || team.orderedCommand.kind == kIssuedFireOrder) &&
                !TileHasBuildingElement(state.targetTile)) {
                value = 0;
                if (best == 0) code = kStatusArmourPiercingWasted;
            }
            // Strictly greater: of two equal kinds the lower number wins, and a value of 0 is
            // never taken.
            if (value > best) {
                best = value;
                choice = k;
                choiceMode = trial.fireMode;
                code = 0;
            }
        }
    }
    if (best == 0 && code == 0) code = kStatusNoSuitableAmmo;
    // No kind tried was in reach or had rounds. Smoke left out by the loop may still be carried,
    // and then the soldier has nothing to do instead of being out of ammunition.
    if (choice == 255) {
        code = CountRounds(w, s, state, kSmokeKind) > 0 ? kStatusNothingToDo : kStatusOutOfAmmo;
    } else {
        state.selectedKind = static_cast<uint8_t>(choice);
        if (choiceMode != -1) state.fireMode = choiceMode;
        if (type != nullptr) ComputeShotOdds(s, *type, state);
    }
    if (code != 0) ClearTarget(state);
    if (statusOut != nullptr) *statusOut = code;
    return code;
}

// Settles the kind for the chosen target, starting from what is already in the weapon.
// ChooseTarget takes both 0 and the firing status of the hand-to-hand branch as success, and other
// codes as the reason for not firing.
int AdjustAmmoForTarget(BattleTeam& team, BattleSoldier& s, WeaponState& state) {
    const int slot = SlotOf(state);
    if (slot == kHandToHandSlot) {
        const WeaponTypeRecord* second = WeaponTypeOfInstance(SlotWeapon(s, 1));
        state.selectedKind = second != nullptr && (second->flagByte & 0x02) != 0 ? 4 : 0;
        state.fireMode = 0;
        if (const WeaponTypeRecord* melee = WeaponTypeOfInstance(SlotWeapon(s, kHandToHandSlot))) ComputeShotOdds(s, *melee, state);
        return kStatusFiringAtTeam;
    }
    WeaponInstance* w = slot >= 0 ? SlotWeapon(s, slot) : nullptr;
    const WeaponTypeRecord* type = WeaponTypeOfInstance(w);
    if (type == nullptr) return kStatusNoSuitableAmmo;
    const TeamOrder& oc = team.orderedCommand;
    const bool smokeOrder = oc.kind == kSmokeOrder;
    int code = 0;
    // A chambered load is kept when it is worth anything against the target. Loaded smoke without
    // a smoke order is taken out when another kind is selected, and a smoke order that the soldier
    // can carry out makes him unload other ammunition. The grenade slot skips all this and goes by
    // its stock.
    if ((w->state & kWeaponChambered) != 0 && slot != kGrenadeSlot) {
        state.selectedKind = w->loadedKind;
        if (w->loadedKind == kSmokeKind && !smokeOrder) {
            code = ChooseAmmoKind(team, s, state, nullptr);
            if (state.selectedKind != kSmokeKind) UnloadWeapon(s, *w);
        } else if (smokeOrder && CanSoldierFireSmoke(s, slot, oc.tile)) {
            if (w->loadedKind != kSmokeKind) UnloadWeapon(s, *w);
            state.selectedKind = kSmokeKind;
        } else {
            ComputeShotOdds(s, *type, state);
            if (ComputeTargetValue(team, s, *type, state) == 0) code = ChooseAmmoKind(team, s, state, nullptr);
        }
    } else if (smokeOrder && CanSoldierFireSmoke(s, slot, oc.tile)) {
        state.selectedKind = kSmokeKind;
    } else {
        code = ChooseAmmoKind(team, s, state, nullptr);
    }
    // The smoke branches set the kind without any odds, so they are computed here for the kind
    // finally chosen.
    if (code == 0) ComputeShotOdds(s, *type, state);
    return code;
}

// Traces from the shooter to the exact tile and element and stores the obstruction in the state.
// With tileTrace the target soldier and vehicle are ignored and only the place matters. There is a
// side effect: a blocked trace to a team that neither this team nor its side sees drops that team
// from the state, so callers must read the target team again afterwards.
bool CheckLineOfFire(BattleTeam& team, BattleSoldier& s, WeaponState& state, int tile, int element, int posture,
                     bool tileTrace) {
    if (!IsTileOnMap(tile)) return false;
    const int e = ElementOrCentre(element);
    BattleTeam* targetTeam = StateTargetTeam(state);
    const BattleVehicle* targetVehicle = tileTrace ? nullptr : StateTargetVehicle(state);
    bool reached = false;
    int obstruction = 511;
    if (IsVehicleTeam(team)) {
        TeamSightResult r;
        const BattleSoldier* ts = !tileTrace && state.targetSoldier != -1 ? FindSoldier(state.targetSide, state.targetSoldier) : nullptr;
        reached = TeamLineOfSight(team, tileTrace ? nullptr : targetTeam, ts, false, true, tile, e, &r);
        reached = reached && r.endTile == tile && r.endElement == e;
        obstruction = r.blocking;
    } else if (IsTileOnMap(s.tile)) {
        int targetStance = posture;
        int targetIsVehicle = 0;
        if (targetVehicle != nullptr) {
            const VehicleTypeRecord* vt = VehicleTypeOf(*targetVehicle);
            targetStance = vt != nullptr ? std::clamp<int>(vt->size, 0, 2) : 2;
            targetIsVehicle = 1;
        } else if (tileTrace || state.targetSoldier == -1) {
            targetStance = 2;
        }
        int blockTile = -1, blockElement = -1, endTile = -1, endElement = -1;
        TraceLineOfSight(s.tile, ElementOrCentre(s.element), s.posture, 0, 0, tile, e, targetStance, 0, targetIsVehicle,
                         &obstruction, &blockTile, &blockElement, &endTile, &endElement, nullptr);
        reached = endTile == tile && endElement == e;
    }
    state.lineObstruction = static_cast<int16_t>(std::clamp(obstruction, 0, 512));
    // An obstruction equal to the limit still lets the shot through, but ChooseTarget then marks
    // it unobserved, since it asks for less than the limit.
    const bool clear = reached && obstruction <= kSightBlocked;
    if (!clear && targetTeam != nullptr && !SideSeesTeam(team, *targetTeam)) DropTargetTeam(team, state, targetTeam);
    return clear;
}

// Draws one member of the target team by weight and puts his number and place in the state.
// Example for a foot soldier with a clear line: protection 200 gives 312; at distance 9 nearness
// adds 500 / 10 = 50, making 362, and a match with the state's target soldier multiplies that to
// 1448. False, without a draw, when no member has any weight.
bool ChooseTargetSoldier(BattleSoldier& s, WeaponState& state) {
    BattleTeam* target = StateTargetTeam(state);
    BattleTeam* team = SoldierTeam(s);
    if (target == nullptr || team == nullptr) return false;
    const bool crewInside = IsVehicleOnlyTeam(*target);
    const BattleVehicle* v = crewInside ? TeamVehicle(*target) : nullptr;
    int weights[kMemberSlots] = {};
    int total = 0;
    for (int m = 0; m < kMemberSlots; ++m) {
        BattleSoldier* member = MemberAt(*target, m);
        if (member == nullptr || !IsSoldierAble(*member)) continue;
        if (!IsSoldierVisibleToSide(member, s.side)) continue;
        int w = 0;
        if (crewInside) {
            w = v != nullptr && !SeatExposed(*member, *v) ? 512 : 0;
        } else {
            const int d = IsTileOnMap(member->tile) && IsTileOnMap(s.tile)
                              ? DirectionBetween(member->tile, member->element, s.tile, s.element)
                              : 9;
            const int dir = d >= 0 && d < kDirections ? d : 9;
            w = std::max(1, 512 - member->protectionA[dir]);
        }
        // The terms apply one after another to every member: a member without
        // a line of fire weighs 0 before the nearness term, so one nearer than
        // 100 still weighs 500 / (distance + 1) (x 4, + rank x 30) and may be
        // fired at; the line is traced for every member, crews behind
        // armour included.
        if (!CheckLineOfFire(*team, s, state, member->tile, member->element, member->posture, false)) w = 0;
        if (StateTargetTeam(state) == nullptr) return false;  // the trace dropped a team that cannot be seen
        const int distance = GetElementDistance(s.tile, ElementOrCentre(s.element), member->tile,
                                                ElementOrCentre(member->element), true);
        if (distance < 100) w += 500 / (distance + 1);
        if (member->id == state.targetSoldier) w *= 4;
        if (team->teamClass == 4) w += member->data.rank * 30;
        weights[m] = w;
        total += w;
    }
    if (total <= 0) return false;
    // The roll falls on the running sum: with weights 100, 0 and 300 the rolls 0..99 take the
    // first member and 100..399 the third.
    const int roll = GameRandom() % total;  // draw: the member fired at
    int sum = 0;
    for (int m = 0; m < kMemberSlots; ++m) {
        sum += weights[m];
        if (weights[m] > 0 && sum > roll) {
            // A rider from another team in the slots weighs like the others;
            // a roll landing on him picks no one.
            const BattleSoldier* member = MemberAt(*target, m);
            if (member->team != target->id) return false;
            state.targetSoldier = member->id;
            state.targetTile = member->tile;
            state.targetElement = member->element;
            return true;
        }
    }
    return false;
}

// Fills the state with a target for its selected slot and returns a status. Only the two firing
// codes mean that a target was kept; with other codes it is cleared. The order matters: the enemy
// team, then a soldier in it, then the line of fire, then geometry and ammunition for whatever
// target came out.
int ChooseTarget(BattleTeam& team, BattleSoldier& s, WeaponState& state) {
    const TeamOrder& oc = team.orderedCommand;
    const int slot = SlotOf(state);
    WeaponInstance* weapon = slot >= 0 ? SlotWeapon(s, slot) : nullptr;
    const WeaponTypeRecord* type = WeaponTypeOfInstance(weapon);
    if (type == nullptr) {
        ClearTarget(state);
        return kStatusNoSuitableAmmo;
    }
    // 1. The enemy team.
    // An ordered target out of play flags the team for re-planning; the
    // soldier then looks for an enemy in reach as without one.
    BattleTeam* target = nullptr;
    if (oc.targetTeam != -1 && oc.targetSide == OpposingSide(team.side)) {
        target = FindTeam(oc.targetSide, oc.targetTeam);
        if (target != nullptr && !IsTeamActive(*target)) target = nullptr;
        if (target == nullptr) team.flags |= kTeamReplan;
    }
    // An area order suppresses this search, except a smoke order that the soldier cannot carry
    // out, which leaves him free to fight.
    if (target == nullptr && (!IsAreaOrder(oc) || (oc.kind == kSmokeOrder && !CanSoldierFireSmoke(s, -1, oc.tile))))
        target = FindEnemyTeamInReach(team, &s, false);
    // 2. The nearest enemy the team can engage.
    int nearestDistance = 0;
    BattleTeam* nearest = FindNearestEngageableEnemy(team, &s, &nearestDistance);
    // The nearest enemy replaces even the ordered target or an area order once the team can hurt
    // it, but a foot team does not displace a vehicle team.
    if (nearest != nullptr &&
        GetTeamAttackValue(team, &s, *nearest, nearestDistance, false, 255, false, nullptr, -1) > 0 &&
        (target == nullptr || !IsVehicleTeam(*target) || IsVehicleTeam(*nearest)))
        target = nearest;
    // 3. Area fire.
    bool tileOnly = false;
    bool haveTeam = false;
    const BattleVehicle* ownVehicle = TeamVehicle(team);
    // Without an issued fire order, a crewman on the main gun passes over a foot team of one,
    // unless it is of class 5, and goes on to area fire or no target.
    const bool spareMainGun = target != nullptr && IsVehicleTeam(team) && team.currentOrder.kind != kIssuedFireOrder &&
                              ownVehicle != nullptr && IsUsingVehicleMainGun(*ownVehicle, s) &&
                              !IsVehicleTeam(*target) && target->memberCount <= 1 && target->teamClass != 5;
    if (target == nullptr || spareMainGun) {
        ClearTarget(state);
        if (!IsAreaOrder(oc)) return kStatusNoTarget;
        const bool smoke = oc.kind == kSmokeOrder;
        const bool canSmoke = CanSoldierFireSmoke(s, -1, oc.tile);
        if (smoke && !canSmoke) return kStatusNoTarget;
        const int teamDistance = IsTileOnMap(team.tile) && IsTileOnMap(oc.tile)
                                     ? GetElementDistance(team.tile, ElementOrCentre(team.element), oc.tile,
                                                          ElementOrCentre(oc.element), false)
                                     : 0;
        // Fire other than smoke must land at least as far away as the team may spread round the
        // tile: with a spread of 13, distance 12 is refused and 13 accepted.
        if (!smoke && teamDistance < ChooseMovementMode(team, oc.tile, oc.element, team.tile, team.element, false))
            return kStatusTooClose;
        state.targetTile = oc.tile;
        state.targetElement = oc.element;
    } else {
        // 4. The team target.
        state.targetTeam = target->id;
        state.targetSide = target->side;
        state.targetTile = target->tile;
        state.targetElement = target->element;
        const BattleVehicle* tv = TeamVehicle(*target);
        state.targetVehicle = tv != nullptr ? tv->index : -1;
        haveTeam = true;
        // A mortar, or a weapon of mode bit 2 against a vehicle team, aims at the team as a whole;
        // other weapons need one member to aim at.
        const bool wholeTeam = (IsVehicleTeam(*target) && (type->modeBits & 0x02) != 0) || type->weaponClass == WEAP_TYPE_MORTAR;
        if (!wholeTeam) {
            state.targetSoldier = -1;
            ComputeTargetGeometry(s, state);
            if (ChooseTargetSoldier(s, state)) {
                state.targetVehicle = -1;
            } else {
                const bool hadVehicle = tv != nullptr;
                // Read before the fields are cleared, since the test below needs the team; the
                // traces may already have dropped it, and then this is null.
                BattleTeam* kept = StateTargetTeam(state);
                state.targetTeam = -1;
                state.targetSoldier = -1;
                state.targetVehicle = -1;
                haveTeam = false;
                if (kept != nullptr && !SideSeesTeam(team, *kept) && IssuedFireOrderOn(team, *kept)) {
                    team.flags |= kTeamReplan;
                    EndTeamFireOrder(team);
                }
                // Without a member to fire at, a target with a vehicle is given up, while a team
                // without one is still fired at through its tile.
                if (hadVehicle) {
                    ClearTarget(state);
                    return kStatusNoTarget;
                }
                state.targetTile = target->tile;
                state.targetElement = target->element;
                tileOnly = true;
            }
        }
    }
    // 5. The line of fire.
    int code = 0;
    bool clear = false;  // the last trace to the target was clear
    if (!tileOnly) {
        int posture = 2;
        if (const BattleSoldier* ts = state.targetSoldier != -1 ? FindSoldier(state.targetSide, state.targetSoldier) : nullptr)
            posture = ts->posture;
        clear = CheckLineOfFire(team, s, state, state.targetTile, state.targetElement, posture, false);
        haveTeam = haveTeam && state.targetTeam != -1;
        if (clear) code = haveTeam ? kStatusFiringAtTeam : kStatusFiringObserved;
    }
    if (code == 0) {
        // Reached when no member could be picked or the first trace failed: the place alone is
        // tried. A weapon whose first kind has ammunition class 1 may fire without a clear trace;
        // for the others the code is no line of fire and RetargetTeamDestination is called for the
        // team.
        const bool tileClear = CheckLineOfFire(team, s, state, state.targetTile, state.targetElement, 2, true);
        clear = tileClear;
        const int first = GetFirstAmmoKind(weapon->weaponType);
        state.selectedKind = static_cast<uint8_t>(ValidKind(first) ? first : 255);
        if (tileClear || (ValidKind(first) && type->ammoClass[first] == 1)) {
            code = kStatusFiringObserved;
        } else {
            code = kStatusNoLineOfFire;
            RetargetTeamDestination(team);
        }
    }
    // 6. Observed or not: by the last trace to the target (the tile trace when
    // the first one failed), clear with an obstruction below 300.
    state.unobserved = clear && state.lineObstruction < kSightBlocked ? 0 : 1;
    // 7. Friends on the tile, the kind, the minimum range and the gun's depression.
    if (code == kStatusFiringObserved && slot != kHandToHandSlot && TileHoldsSideSoldiers(state.targetTile, s.side)) {
        code = kStatusTooClose;
    } else if (code == kStatusFiringAtTeam || code == kStatusFiringObserved) {
        // The target may have changed since the earlier geometry, and the ammunition choice below
        // depends on the distance.
        ComputeTargetGeometry(s, state);
        const int adjusted = AdjustAmmoForTarget(team, s, state);
        if (adjusted != 0 && adjusted != kStatusFiringAtTeam) code = adjusted;
        const int kind = state.selectedKind;
        if ((code == kStatusFiringAtTeam || code == kStatusFiringObserved) && ValidKind(kind)) {
            const WeaponTypeRecord* used = slot == kHandToHandSlot ? WeaponTypeOfInstance(SlotWeapon(s, kHandToHandSlot)) : type;
            if (used != nullptr && state.targetDistance < used->minRange[kind]) code = kStatusInsideMinimumRange;
        }
        if ((code == kStatusFiringAtTeam || code == kStatusFiringObserved) && slot == 0 && IsVehicleTeam(team) &&
            IsTileOnMap(s.tile) && IsTileOnMap(state.targetTile)) {
            // The first weapon of a vehicle team cannot point steeply down. Example: standing 6
            // higher than the target, it needs a distance of at least 30; a drop of 3 or less sets
            // no limit.
            const int drop = ElementGroundHeight(s.tile, ElementOrCentre(s.element)) -
                             ElementGroundHeight(state.targetTile, ElementOrCentre(state.targetElement));
            if (drop > 3 && state.targetDistance < 5 * drop) code = kStatusTilted;
        }
    }
    if (code != kStatusFiringAtTeam && code != kStatusFiringObserved) ClearTarget(state);
    return code;
}

// Finds something to use against a vehicle: slot 2 before the grenade slot, and in each the first
// stocked kind of 2, 4 and 1. Without commit it only reports whether there is any and leaves the
// state alone; with commit the soldier's assault vehicle must exist as well.
bool PrepareGrenadeAtVehicle(BattleSoldier& s, WeaponState& state, bool commit) {
    static constexpr int kKindsInOrder[3] = {2, 4, 1};
    int slot = -1, kind = -1;
    if (const WeaponTypeRecord* t = WeaponTypeOfInstance(SlotWeapon(s, 2));
        t != nullptr && (t->weaponClass == WEAP_TYPE_GRENADE || t->weaponClass == WEAP_TYPE_DEMO_CHARGE)) {
        for (int k : kKindsInOrder) {
            if (s.stock[2][k] > 0) {
                slot = 2;
                kind = k;
                break;
            }
        }
    }
    if (slot == -1 && WeaponTypeOfInstance(SlotWeapon(s, kGrenadeSlot)) != nullptr) {
        for (int k : kKindsInOrder) {
            if (s.stock[kGrenadeSlot][k] > 0) {
                slot = kGrenadeSlot;
                kind = k;
                break;
            }
        }
    }
    if (slot == -1) return false;
    if (!commit) return true;
    BattleVehicle* v = FindVehicle(OpposingSide(s.side), s.assaultVehicle);
    if (v == nullptr) return false;
    const WeaponTypeRecord* type = WeaponTypeOfInstance(SlotWeapon(s, slot));
    state.selectedSlot = static_cast<uint8_t>(slot);
    state.selectedKind = static_cast<uint8_t>(kind);
    state.targetVehicle = v->index;
    state.targetTile = v->tile;
    state.targetElement = v->element;
    state.targetTeam = v->ownerTeam;
    state.targetSide = v->side;
    state.fireMode = 1;
    state.targetSoldier = -1;
    state.lineObstruction = 0;
    ComputeTargetGeometry(s, state);
    // The geometry has just stored the measured distance; the kind's minimum range replaces it, so
    // the odds are those of a throw at that range however close the vehicle is. This must
    // therefore stay after ComputeTargetGeometry and before ComputeShotOdds.
    state.targetDistance = type->minRange[kind];
    ComputeShotOdds(s, *type, state);
    state.rangingCounter = 256;
    return true;
}

// Needs a soldier who is not prone, has suppression below 3 and is in close engagement. An enemy
// soldier within 5 decides the matter alone: either a blow is set up or the answer is false, and
// the vehicle is not considered.
bool ChooseHandToHand(BattleTeam& team, BattleSoldier& s, WeaponState& state) {
    if (IsVehicleOnlyTeam(team)) return false;
    if (s.posture == 0 || s.suppression >= 3 || s.closeEngagement == 0) return false;
    const int enemySide = OpposingSide(s.side);
    // 1. The nearest enemy soldier within 5.
    if (BattleSoldier* enemy = FindSoldier(enemySide, s.assaultSoldier);
        enemy != nullptr && IsSoldierAble(*enemy) && IsTileOnMap(enemy->tile) && IsTileOnMap(s.tile)) {
        const int d = GetElementDistance(s.tile, ElementOrCentre(s.element), enemy->tile, ElementOrCentre(enemy->element), true);
        if (d <= 5) {
            const WeaponInstance* second = SlotWeapon(s, 1);
            const WeaponTypeRecord* secondType = WeaponTypeOfInstance(second);
            // A chambered weapon in slot 1 that reaches this far is preferred to a blow; the false
            // below then sends the soldier to the ordinary slot search.
            const bool pistolReady = secondType != nullptr && (second->state & kWeaponChambered) != 0 &&
                                     CanWeaponFireAtRange(*secondType, 0, 0, d) != 0;
            const WeaponTypeRecord* melee = WeaponTypeOfInstance(SlotWeapon(s, kHandToHandSlot));
            if (!pistolReady && melee != nullptr) {
                state.selectedSlot = kHandToHandSlot;
                state.selectedKind = static_cast<uint8_t>(GameRandom() % 2);  // draw: the blow
                state.fireMode = 0;
                state.targetSoldier = enemy->id;
                state.targetTeam = enemy->team;
                state.targetSide = enemy->side;
                state.targetVehicle = -1;
                state.targetTile = enemy->tile;
                state.targetElement = enemy->element;
                ComputeTargetGeometry(s, state);
                state.targetDistance = 2;
                ComputeShotOdds(s, *melee, state);
                return true;
            }
            return false;
        }
    }
    // 2. An enemy vehicle marked for assault within 8.
    if (team.teamClass == 5) return false;
    const BattleVehicle* v = FindVehicle(enemySide, s.assaultVehicle);
    if (v == nullptr || !IsTileOnMap(v->tile) || !IsTileOnMap(s.tile)) return false;
    if (GetElementDistance(s.tile, ElementOrCentre(s.element), v->tile, ElementOrCentre(v->element), true) > 8) return false;
    return PrepareGrenadeAtVehicle(s, state, true);
}

// Returns whether the soldier has something to fire or strike with. After hand to hand, the
// caller's state is replaced only by a slot that wins, or touched for the pending slot when none
// did; the status code then carries the reason. A moving value of 2 bars weapons that cannot fire
// on the move, and anything but 0 demands that the soldier already faces the target.
bool ChooseWeaponAndTarget(BattleTeam& team, BattleSoldier& s, int moving, WeaponState& state) {
    // 1. Hand to hand first.
    s.statusCode = 0;
    if (ChooseHandToHand(team, s, state)) return true;
    // 2. Every carried slot.
    const bool vehicleOnly = IsVehicleOnlyTeam(team);
    int best = 0;
    int reason = 0;
    int pending = 255;
    bool chosen = false;
    for (int slot = 0; slot < kCarriedWeaponSlots; ++slot) {
        WeaponInstance* w = SlotWeapon(s, slot);
        const WeaponTypeRecord* type = WeaponTypeOfInstance(w);
        if (type == nullptr) continue;
        // a. Damaged or destroyed.
        if (slot <= 2 && (w->state & (kWeaponBadlyJammed | kWeaponDestroyed)) != 0) {
            reason = kStatusOutOfAction;
            pending = slot;
            continue;
        }
        // b. A crew inside its vehicle fires the vehicle's weapons only.
        if (vehicleOnly && !IsMounted(*w)) continue;
        // c. Moving fast with a weapon that cannot fire on the move.
        if (moving == 2 && (type->flagByte & 0x01) == 0) {
            if (reason == 0) reason = kStatusNotReady;
            continue;
        }
        // d. A gun worked from outside only from an exposed seat.
        if (IsMounted(*w) && GunWorkedFromOutside(*w)) {
            const BattleVehicle* v = FindVehicle(w->vehicleSide, w->vehicle);
            if (v == nullptr || !SeatExposed(s, *v)) continue;
        }
        // The copy starts from the state as it now stands, an earlier winner's included, and a
        // losing slot leaves that state untouched.
        WeaponState trial = state;
        trial.selectedSlot = static_cast<uint8_t>(slot);
        trial.rangingCounter = 64;
        const int code = ChooseTarget(team, s, trial);
        // e. Nothing to fire at.
        if (trial.targetTeam == -1 && trial.targetTile == -1) {
            // Among failures the smaller code wins, except that out of ammunition never replaces
            // another reason and gives way to any; a pending slot keeps its own reason.
            if ((reason == 0 || (code < reason && code != kStatusOutOfAmmo) || reason == kStatusOutOfAmmo) && pending == 255)
                reason = code;
            if (code == kStatusNoSuitableAmmo && s.posture != 0 && ValidKind(trial.selectedKind) &&
                trial.targetDistance < type->minRange[trial.selectedKind])
                reason = kStatusInsideMinimumRange;
            continue;
        }
        // f. A grenade at a tile near the own team.
        if (type->weaponClass == WEAP_TYPE_GRENADE && trial.selectedKind != kSmokeKind && type->fireMode != 1 &&
            IsTileOnMap(team.tile) && IsTileOnMap(trial.targetTile) &&
            GetElementDistance(team.tile, ElementOrCentre(team.element), trial.targetTile,
                               ElementOrCentre(trial.targetElement), false) <= kGrenadeFriendlyReach) {
            if (reason == 0 || reason >= 10) reason = kStatusTooClose;
            continue;
        }
        // g. Anti-tank only weapons.
        if (type->weaponClass == WEAP_TYPE_DEMO_CHARGE || type->modeBits == 2) {
            // These weapons are kept for vehicles, except when the side's armour pressure is -50
            // or the pressure of both sides is 0.
            const bool usable = trial.targetVehicle != -1 || ArmourPressure(s.side) == -50 ||
                                (ArmourPressure(0) == 0 && ArmourPressure(1) == 0);
            if (!usable) {
                if (reason == 0 && pending == 255) reason = kStatusNoSuitableAmmo;
                continue;
            }
        }
        // h. Turning to the target ends the search while moving.
        if (moving != 0 && IsTileOnMap(s.tile) && IsTileOnMap(trial.targetTile) &&
            DirectionBetween(s.tile, s.element, trial.targetTile, trial.targetElement) != s.facing) {
            if (reason == 0 || reason > kStatusNotReady) {
                pending = slot;
                reason = kStatusNotReady;
            }
            // Later slots are not looked at, but a slot already chosen stands; otherwise the
            // pending slot tells which weapon waits for the turn.
            break;
        }
        // i. The slot's value.
        if (!ValidKind(trial.selectedKind)) {
            // k. Without a kind.
            if (reason == 0 && pending == 255) reason = kStatusNoSuitableAmmo;
            continue;
        }
        if (trial.fireMode == 1 && trial.targetDistance > kIndoorsIndirectReach && IsTileOnMap(s.tile)) {
            const int building = GetTileBuildingCode(s.tile, s.element);
            if (building != 0 && building != 512) {
                if (reason == 0 || reason >= 19) reason = kStatusIndoorsIndirect;
                continue;
            }
        }
        int value = ComputeTargetValue(team, s, *type, trial);
        if (CountRounds(w, s, trial, trial.selectedKind) == 0) {
            value = 0;
        } else {
            // Example with a value of 200: held fire leaves 50. A weapon of mode bit 2 without a
            // vehicle target, while the side's pressure is not -50, gets 100 under an issued fire
            // order and 50 otherwise, without asking ReadyToFire. The floor of 1 keeps such a slot
            // eligible, since a value of 0 cannot win.
            const int quarter = value / 4;
            if ((type->modeBits & 0x02) == 0 || trial.targetVehicle != -1 || ArmourPressure(s.side) == -50) {
                if (ReadyToFire(s, *w, *type, trial, nullptr) == 0) value = std::max(quarter, 1);
            } else {
                value = std::max(team.currentOrder.kind == kIssuedFireOrder ? value / 2 : quarter, 1);
            }
        }
        // j. The best slot; the later of two equal slots wins unless its margin draw is 0.
        bool skip = code == kStatusOutOfAmmo;
        if (!skip && best >= value) {
            // A slot worth less than the best can still win by its margin. Example: with best 100,
            // a value of 90 draws a margin of 0..22, and 11 or more wins; at 80 the margin reaches
            // only 20, and the sum of 100 is not enough.
            const int margin = GameRandom() % (value / 4 + 1);  // draw: the slot's margin
            skip = best >= value + margin;
        }
        if (skip) {
            if (s.statusCode == 0) s.statusCode = code;
            continue;
        }
        state = trial;
        best = value;
        s.statusCode = code;
        reason = 0;
        chosen = true;
    }
    // 3. The reason when nothing set a status.
    if (s.statusCode == 0) s.statusCode = reason == 0 ? kStatusNothingToDo : reason;
    // 4. The pending slot.
    if (!chosen && pending != 255) {
        // Nothing was chosen, so the state shows the slot that waits or is out of action, with a
        // kind selected for it; for a crew inside its vehicle an unmounted weapon becomes 255, no
        // slot.
        const WeaponInstance* w = SlotWeapon(s, pending);
        state.selectedSlot = static_cast<uint8_t>(w == nullptr || (vehicleOnly && !IsMounted(*w)) ? 255 : pending);
        if (state.selectedSlot != 255) ChooseAmmoKind(team, s, state, nullptr);
    }
    // 5. Out of ammunition while stock of the kind is still carried.
    if (s.statusCode == kStatusOutOfAmmo) {
        // Stock of the kind, or an unchambered load of it, means the soldier is not truly out, so
        // the status becomes no suitable ammunition.
        const int slot = SlotOf(state);
        const int kind = state.selectedKind;
        const WeaponInstance* w = slot >= 0 ? SlotWeapon(s, slot) : nullptr;
        if (slot >= 0 && ValidKind(kind) &&
            (SlotStock(s, slot, kind) > 0 || (w != nullptr && (w->state & kWeaponChambered) == 0 && w->loadedKind == kind)))
            s.statusCode = kStatusNoSuitableAmmo;
    }
    return chosen;
}
