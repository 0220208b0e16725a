#include "battle/sim/Impacts.h"

#include <algorithm>

#include "battle/map/BattleMap.h"
#include "battle/map/MapGeometry.h"
#include "battle/sim/ContactGrid.h"
#include "battle/sim/Explosions.h"
#include "battle/sim/ShotScope.h"
#include "battle/sim/StatusPass.h"
#include "battle/sim/VehicleHits.h"
#include "battle/units/BattleNotices.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/TeamMembership.h"
#include "battle/units/TeamRules.h"
#include "battle/units/VehicleRules.h"
#include "data/DataTables.h"
#include "data/WeaponQueries.h"
#include "rules/GameRandom.h"
#include "rules/RulesArithmetic.h"

namespace {

int16_t Narrow(long v) { return static_cast<int16_t>(std::clamp<long>(v, INT16_MIN, INT16_MAX)); }

const WeaponTypeRecord* WeaponTypeOfInstance(int weapon) {
    const WeaponInstance* w = FindWeaponInstance(weapon);
    if (w == nullptr || w->weaponType < 0 || w->weaponType >= WeaponTypeCount()) return nullptr;
    return &WeaponTypeAt(w->weaponType);
}

int ShotKind(const BattleSoldier* shooter) {
    const int kind = shooter != nullptr ? shooter->weaponState.selectedKind : 1;
    return kind < kKinds ? kind : 0;
}

// The direction a round comes from at its landing point: 8 from above for an
// indirect attack, else the direction from the target toward the shooter.
int RoundDirection(const BattleSoldier* shooter) {
    if (shooter == nullptr) return kDirBelow;
    if (shooter->weaponState.fireMode == 1) return kDirSame;
    const int d = shooter->weaponState.targetDirection;
    return d <= 9 ? d : kDirBelow;
}

bool IsLeaderKind(int kind) { return kind == 1 || kind == 3 || kind == 4 || kind == 5; }

void RaiseCounter(uint8_t* counter, int by) { *counter = static_cast<uint8_t>(std::clamp(*counter + by, 0, 255)); }

// Shock instead of a wound: the soldier's shock rises by the effect and its
// suppression is checked without taking the team's stress.
void ApplyShock(BattleSoldier& soldier, int16_t effect) {
    soldier.shock = COM_ModifyTrait(soldier.shock, effect);
    SoldierSuppressionCheck(soldier, false);
}

}  // namespace

bool CanRoundStrikeSoldier(const BattleSoldier& s) {
    if (!(IsSoldierAble(s) || (s.kind == kKindSurrendered && s.health < kHealthIncapacitated))) return false;
    const BattleTeam* team = SoldierTeam(s);
    return team != nullptr && !IsVehicleTeam(*team);
}

// --- grades and wounds -------------------------------------------------------------------

void ApplyHitGrade(int grade, int16_t* effect, int16_t* armour) {
    switch (grade) {
        case 0:
        case 1:
            *effect = *armour < *effect ? Narrow(*effect - *armour / 2) : int16_t{0};
            break;
        case 2:
            break;
        case 3:
            *armour = 0;
            break;
        case 4:
            *effect = Narrow(static_cast<long>(*effect * 1.5));
            *armour = 0;
            break;
        default:
            break;
    }
}

int WoundRoll(int16_t effect, int16_t armour, int16_t toughness, bool vehicleMode, int grade) {
    int e = effect, a = armour, w = toughness;
    if (e <= 0) return 0;
    const int p = StrengthRatioModifier(effect, armour);
    if (p <= 0) return 0;
    if (GameRandom() % 128 >= p) return 0;  // draw: the gate of the strength ratio
    if (!vehicleMode) {
        const int x = std::max(e - a, 1);
        const int s = x > w ? 1 : x < 2 ? -1 : 0;
        const int r = GameRandom() % 4 + s;  // draw: the wound's severity
        return r > 2 ? kHealthKilled : r > 0 ? kHealthIncapacitated : kHealthWounded;
    }
    if (grade == 4 && 1.5 * a <= static_cast<double>(e)) w /= 2;
    if (e < a) e = 2 * e - a;
    // A sum of 0 or less leaves nothing to roll: no damage.
    if (e + w <= 0) return 0;
    const int r = GameRandom() % (e + w);  // draw: the vehicle damage's severity
    if (e < w) return r >= 3 * w / 2 ? 3 : r < w ? 1 : 2;
    return r >= 2 * w ? 4 : r >= w / 2 ? 3 : 2;
}

// --- credit ------------------------------------------------------------------------------

void CreditSecondMember(BattleSoldier& shooter, int result, int tally) {
    BattleTeam* team = SoldierTeam(shooter);
    if (team == nullptr) return;
    int n = 3;
    const bool gunnerAtMain = team->gunner == shooter.id && shooter.weaponState.selectedSlot == 0;
    // The "third role" of the credit is the ammunition bearer (fourth role of
    // the record); the spotter is the record's third role.
    if (gunnerAtMain && team->loader != -1) {
        n = 6;
        if (team->fourthRole != -1) {
            n = 8;
            if (team->thirdRole != -1 || team->leader != -1) n = 10;
        }
    }
    const int r = GameRandom() % n;  // draw: the crew mate credited
    int chosen;
    if (r <= 2) chosen = shooter.id;
    else if (r <= 5) chosen = team->loader;
    else if (r <= 7) chosen = team->fourthRole;
    else chosen = team->thirdRole != -1 ? team->thirdRole : team->leader;
    if (BattleSoldier* s = FindSoldier(shooter.side, chosen)) RaiseCounter(&s->battleCounters[tally], result);
}

// --- damage to a soldier -----------------------------------------------------------------

int DamageSoldier(BattleSoldier& soldier, BattleSoldier* shooter, int16_t* effect, int16_t* armour, int direction,
                  int grade, int cause) {
    // 1. Never the shooter itself.
    if (shooter == &soldier) return 0;
    BattleTeam* team = SoldierTeam(soldier);
    if (direction < 0 || direction > 9) direction = kDirBelow;
    // 2. The soldier's own armour toward the direction; none against hand to hand.
    *armour = soldier.protectionB[direction];
    if (shooter != nullptr && shooter->weaponState.selectedSlot == 4) *armour = 0;
    // 3. The grade.
    if (direction < 8) ApplyHitGrade(grade, effect, armour);
    // 4. Protective items.
    int r = GameRandom() % 128;  // draw: the protective item that takes the hit
    bool item = false;
    int16_t itemArmour = 0;
    if (r < soldier.typeChanceA) {
        item = true;
        itemArmour = soldier.typeValueA;
    } else {
        r -= soldier.typeChanceA;
        if (r < soldier.typeChanceB) {
            item = true;
            itemArmour = soldier.typeValueB;
        }
    }
    if (item) *armour = COM_ModifyTrait(*armour, itemArmour);
    // 5. Shock only.
    const int experience = team != nullptr ? team->averageExperience : 0;
    bool shockOnly = COM_RollDice() < experience / 2;  // draw: the shock roll (two draws)
    if (!shockOnly && grade == 1) shockOnly = GameRandom() % 6 <= soldier.posture;  // draw: the posture's luck
    if (shockOnly) {
        ApplyShock(soldier, *effect);
        return 0;
    }
    // 6. The wound.
    const int w = WoundRoll(*effect, *armour, static_cast<int16_t>(soldier.data.attributeA / 32 + 1), false, grade);
    int result = 0;
    if (w >= kHealthWounded && team != nullptr) {
        const int before = soldier.health;
        SetSoldierCasualtyState(*team, soldier, w, cause);
        if (soldier.health != before) result = w;
    }
    if (result == 0) {
        ApplyShock(soldier, *effect);
        return 0;
    }
    // 7. Credit to the shooter of the other side.
    if (shooter != nullptr && shooter->side != soldier.side) {
        const int tally = IsLeaderKind(soldier.kind) ? kLeaderTally : kInfantryTally;
        RaiseCounter(&shooter->battleCounters[tally], result);
        if (BattleTeam* own = SoldierTeam(*shooter)) {
            const uint32_t counter = (own->detachFlags >> kCasualtiesCausedShift) & 3u;
            if (counter < 3)
                own->detachFlags = (own->detachFlags & ~kCasualtiesCausedBits) | ((counter + 1) << kCasualtiesCausedShift);
            if (team != nullptr && !IsTeamActive(*team) && own->currentOrder.kind != 14)
                PlayVoiceCue(IsVehicleTeam(*own) ? 21 : 20, *own);
            CreditSecondMember(*shooter, result, tally);
        }
    }
    // 8. A sniper's hit is announced to the victim's team (whichever side fired).
    if (const BattleTeam* own = shooter != nullptr ? SoldierTeam(*shooter) : nullptr)
        if (own->teamClass == 4 && team != nullptr && team->memberCount > 0)
            TeamRadioMessage(*team, BattleText{28002, {}}, 2, 18);
    return result;
}

// --- a graded round on a soldier ---------------------------------------------------------

int HitSoldier(int weapon, int grade, BattleSoldier& shooter) {
    WeaponState& ws = shooter.weaponState;
    BattleSoldier* target = FindSoldier(ws.targetSide, ws.targetSoldier);
    // 1.
    if (target == nullptr || target->team == -1 || SoldierTeam(*target) == nullptr) return 0;
    const WeaponTypeRecord* type = WeaponTypeOfInstance(weapon);
    if (type == nullptr) return 0;
    const int kind = ShotKind(&shooter);
    const int distance = ws.targetDistance;
    const int direction = RoundDirection(&shooter);
    // 2. The effect at the distance; hand to hand by the second weapon.
    long effect = GetWeaponValueAtRange(*type, kind, distance);
    if (type->weaponClass == WEAP_TYPE_QV) {
        const WeaponInstance* second = SlotWeapon(shooter, 1);
        if (second == nullptr) effect /= 2;
        else if (second->weaponType >= 0 && second->weaponType < WeaponTypeCount() &&
                 (WeaponTypeAt(second->weaponType).flagByte & 0x02))
            effect *= 2;
    }
    int16_t effect16 = Narrow(effect);
    // 3. A prone target.
    if (target->posture == 0) {
        if (ws.selectedSlot == 4) grade = 4;
        else if (distance > 80 && grade == 2) grade = 1;
    }
    // 4. The cause.
    int cause;
    if (type->weaponClass == WEAP_TYPE_FLAME_THROWER) cause = kCauseFlame;
    else if (kind != 0 && ws.selectedSlot != 4) cause = kCauseOtherRound;
    else cause = target->posture == 0 ? kCauseSmallArmsProne : kCauseSmallArms;
    // 5. A flame thrower's tank struck.
    WeaponInstance* tank = SlotWeapon(*target, 0);
    const bool tankStruck = tank != nullptr && tank->weaponType >= 0 && tank->weaponType < WeaponTypeCount() &&
                            WeaponTypeAt(tank->weaponType).weaponClass == WEAP_TYPE_FLAME_THROWER &&
                            (tank->state & kWeaponChambered);
    if (tankStruck) {
        tank->state |= kWeaponDestroyed;
        tank->state &= ~static_cast<uint32_t>(kWeaponChambered);
        tank->holder = -1;
        tank->holderSide = -1;
        tank->roundsLeft = 0;
        target->ammoLevel = 0;
        cause = kCauseFlame;
    }
    // 6. The damage.
    int16_t armour = ws.shotArmour;
    const int result = DamageSoldier(*target, &shooter, &effect16, &armour, direction, grade, cause);
    const int32_t clock = CurrentBattleUnits().battle.clock;
    // 7. The tank of a wounded target bursts one time in three.
    if (tankStruck && result > 0 && GameRandom() % 3 == 0)  // draw: the struck tank bursts
        FireRoundAtTile(tank->id, distance, 4, kDirSame, target->tile, target->element, 0, &shooter, nullptr, clock, 0);
    // 8. The round lands on the target.
    FireRoundAtTile(weapon, distance, kind, direction, target->tile, target->element, 0, &shooter, nullptr, clock, 0);
    // 9. Fire threat at the target's cell.
    AddFireThreatToCell(target->tile, 2 * GetAmmoRating(*type, kind), 1, direction, 0, shooter.side);
    return result;
}

// --- rounds at a landing point -----------------------------------------------------------

int ResolveImpact(int weapon, int rounds, BattleSoldier* shooter, int tile, int element, bool sweep, bool* struck) {
    if (struck != nullptr) *struck = false;
    const WeaponTypeRecord* type = WeaponTypeOfInstance(weapon);
    if (type == nullptr || !IsTileOnMap(tile) || rounds <= 0) return 0;
    element = ElementOrCentre(element);
    const int kind = ShotKind(shooter);
    const int distance = shooter != nullptr ? shooter->weaponState.targetDistance : 0;
    // 1. The shot's effect and the round's direction.
    if (shooter != nullptr) {
        int effect = GetWeaponValueAtRange(*type, kind, distance);
        if (type->weaponClass == WEAP_TYPE_GUN && kind == 0) effect /= 2;
        shooter->weaponState.shotEffect = Narrow(effect);
    }
    const int direction = RoundDirection(shooter);
    const int32_t clock = CurrentBattleUnits().battle.clock;
    int result = 0;
    bool handled = false;
    // 2. Each round that blasts or places smoke is done with there. Every
    // round is sent (each at its own time); any handled one skips the strikes.
    if (!sweep) {
        for (int i = 0; i < rounds; ++i)
            if (FireRoundAtTile(weapon, distance, kind, direction, tile, element, 0, shooter, &result, clock + 2 * i, 0))
                handled = true;
    }
    // 3. Nothing further on a tile that holds no soldier and no vehicle.
    const MapTile& t = MapTileAt(tile);
    if (!handled && (t.soldierCountLow | t.soldierCountHigh | t.vehicleMask) == 0) return result;
    // 4. Rounds that strike a vehicle or a soldier on the tile (a shooter's
    // target block is what a hit is aimed through).
    if (!handled && shooter != nullptr) {
        BattleUnits& units = CurrentBattleUnits();
        for (int round = 0; round < rounds; ++round) {
            // A vehicle first: the first one examined ends the search.
            bool vehicleExamined = false, vehicleHit = false;
            for (int side = 0; side < kSides && !vehicleExamined; ++side) {
                for (BattleVehicle& v : units.sides[side].vehicles) {
                    if (v.tile != tile) continue;
                    const BattleTeam* owner = VehicleOwner(v);
                    if (owner == nullptr || !IsVehicleOnlyTeam(*owner) || TeamVehicle(*owner) != &v) continue;
                    vehicleExamined = true;
                    int grade = 0;
                    if (!sweep && v.element == element) {
                        grade = 1;
                    } else {
                        const int size = VehicleSize(v);
                        const int chance = size == 2 ? 71 : size == 3 ? 128 : 13;
                        const int r = GameRandom() % 128;  // draw: the round strikes the vehicle
                        if (r < chance) grade = 5 * r < chance ? 3 : 1;
                    }
                    if (grade > 0) {
                        vehicleHit = true;
                        if (struck != nullptr) *struck = true;
                        ShotTargetScope scope(*shooter);
                        scope.PointAtVehicle(v);
                        result = HitVehicle(weapon, grade, 1, 0, *shooter);
                    }
                    break;
                }
            }
            if (vehicleHit) continue;
            // Then the soldiers on the tile, of both sides.
            bool done = false;
            for (int side = 0; side < kSides && !done; ++side) {
                for (BattleSoldier& s : units.sides[side].soldiers) {
                    if (s.tile != tile || !CanRoundStrikeSoldier(s)) continue;
                    if (!sweep && s.element != element) continue;
                    int chance = s.posture == 0 ? 7 : s.posture == 1 ? 13 : 26;
                    if (sweep) chance /= 16;
                    const int r = GameRandom() % 128;  // draw: the round strikes the soldier
                    const bool hit = r < chance;
                    if (hit) {
                        const int grade = 5 * r < chance ? 3 : 1;
                        if (struck != nullptr) *struck = true;
                        ShotTargetScope scope(*shooter);
                        scope.PointAtSoldier(s);
                        result = HitSoldier(weapon, grade, *shooter);
                    }
                    if (!sweep || hit) {
                        done = true;
                        break;
                    }
                }
            }
        }
    }
    // 5. The cell's fire threat, for the side that did not fire.
    if (shooter != nullptr)
        AddFireThreatToCell(tile, GetAmmoRating(*type, kind), rounds, direction, sweep ? 1 : 0, shooter->side);
    return result;
}
