#include "battle/sim/VehicleHits.h"

#include <algorithm>

#include "battle/map/BattleMap.h"
#include "battle/map/MapGeometry.h"
#include "battle/sim/ContactGrid.h"
#include "battle/sim/Explosions.h"
#include "battle/sim/Impacts.h"
#include "battle/sim/Notifications.h"
#include "battle/units/BattleNotices.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/TeamAggregates.h"
#include "battle/units/TeamEngagement.h"
#include "battle/units/TeamRules.h"
#include "battle/units/VehicleDamage.h"
#include "battle/units/VehicleGround.h"
#include "battle/units/VehicleRules.h"
#include "data/DataTables.h"
#include "data/WeaponQueries.h"
#include "rules/GameRandom.h"
#include "rules/RulesArithmetic.h"

namespace {

int16_t Narrow(long v) { return static_cast<int16_t>(std::clamp<long>(v, INT16_MIN, INT16_MAX)); }

constexpr uint32_t kDamageStateBits = 3u << kTeamDamageStateShift;

int DamageState(const BattleTeam& team) { return static_cast<int>((team.flags & kDamageStateBits) >> kTeamDamageStateShift); }
void SetDamageState(BattleTeam& team, int state) {
    team.flags = (team.flags & ~kDamageStateBits) | (static_cast<uint32_t>(state & 3) << kTeamDamageStateShift);
}

// What a damage effect may change: the damage bits and the state of the
// mount's guns.
struct VehicleSnapshot {
    uint8_t damage = 0;
    uint32_t guns[kGunPlaces] = {};
    explicit VehicleSnapshot(const BattleVehicle& v, int mount) : damage(v.damage) {
        for (int g = 0; g < kGunPlaces; ++g) {
            const WeaponInstance* w = mount >= 0 && mount < kMounts ? FindWeaponInstance(v.mount[mount].weapons[g]) : nullptr;
            guns[g] = w != nullptr ? w->state : 0;
        }
    }
    bool operator==(const VehicleSnapshot& o) const {
        return damage == o.damage && std::equal(guns, guns + kGunPlaces, o.guns);
    }
};

// Applies damage bits to the mount and logs them; true when anything
// changed. *knockedOut (when given) takes the damage's own answer: whether
// this call knocked the vehicle out.
bool ApplyBits(BattleVehicle& v, int mount, int bits, bool* knockedOut = nullptr) {
    const VehicleSnapshot before(v, mount);
    LogVehicleDamageIfWorse(v, bits);
    const bool answer = ApplyVehicleDamage(v, mount, bits, false);
    if (knockedOut != nullptr) *knockedOut = *knockedOut || answer;
    return !(VehicleSnapshot(v, mount) == before);
}

void RaiseCounter(uint8_t* counter, int by) { *counter = static_cast<uint8_t>(std::clamp(*counter + by, 0, 255)); }

}  // namespace

int SettleVehicleHitGrade(int grade, const BattleSoldier* shooter, int weaponType, int kind) {
    if (grade != 4) return grade;
    const WeaponTypeRecord* weapon =
        weaponType >= 0 && weaponType < WeaponTypeCount() ? &WeaponTypeAt(weaponType) : nullptr;
    const bool kept = GameRandom() % 5 == 0 ||  // draw: the grade-4 hit kept (drawn first)
                      (shooter != nullptr && weapon != nullptr &&
                       shooter->weaponState.targetDistance <= WeaponCloseAimRange(*weapon, kind));
    return kept ? 4 : 3;
}

bool EffectReachesArmour(int effect, int armour) {
    // Armour 0 (stripped by the grade, or none on the type) counts as reached.
    return armour == 0 || static_cast<long>(effect) * 100 / armour >= 90;
}

int ChooseHitMount(const BattleVehicle& v, int direction, int grade) {
    const int mounts = VehicleMountCount(v);
    if (IsElementAheadFlagged(v, direction, 0) && mounts > 1 && grade > 2) return 1;
    const VehicleTypeRecord* type = VehicleTypeOf(v);
    int r = COM_Roll128();  // draw: the mount struck
    const int chance0 = type != nullptr ? type->hitShare[0] : 0, chance1 = type != nullptr ? type->hitShare[1] : 0;
    int mount = 0;
    if (r > chance0) {
        r -= chance0;
        mount = r <= chance1 ? 1 : 0;
    }
    // A type with one mount has no turret to strike.
    return mount < mounts ? mount : 0;
}

int CrewSeatStruck(const BattleVehicle& v, int mount, int facet, int heightClass) {
    const VehicleTypeRecord* type = VehicleTypeOf(v);
    if (type == nullptr) return -1;
    const bool twoMounts = type->mountCount > 1;
    for (int seat = 0; seat < kSeats; ++seat) {
        const BattleSoldier* crew = FindSoldier(v.side, v.seats[seat]);
        if (crew == nullptr || !IsSoldierAble(*crew)) continue;
        const bool turretSeat = seat == kSeatCommander || seat == kSeatGunner || seat == kSeatLoader;
        if (turretSeat && (mount == 1 ? !twoMounts : twoMounts)) continue;
        if (v.exposed[seat] == 1) return seat;
        if (facet == 5 && heightClass == 2 && VehicleMountRoof(*type, mount) == 0) return seat;
    }
    return -1;
}

int DamageVehicle(BattleVehicle& v, BattleSoldier* shooter, int kind, int16_t effect, int16_t armour, int direction,
                  int grade, int mount, int facet, int heightClass, int weaponType) {
    BattleTeam* team = VehicleOwner(v);
    const VehicleTypeRecord* type = VehicleTypeOf(v);
    if (team == nullptr || type == nullptr) return 0;
    if (direction < 0 || direction > 9) direction = kDirBelow;
    if (mount < 0 || mount >= kMounts) mount = 0;
    if (facet < 0 || facet > 6) facet = 6;
    heightClass = std::clamp(heightClass, 0, 2);
    const WeaponTypeRecord* weapon =
        weaponType >= 0 && weaponType < WeaponTypeCount() ? &WeaponTypeAt(weaponType) : nullptr;
    // 1. Never a shooter of the vehicle's own team.
    if (shooter != nullptr && shooter->side == v.side && shooter->team == v.ownerTeam) return 0;
    // 2. The vehicle's own armour toward the direction (from above for an indirect attack).
    armour = (shooter != nullptr && shooter->weaponState.fireMode == 1) ? v.protectionB[kDirSame]
                                                                       : v.protectionB[direction];
    // 3.
    grade = SettleVehicleHitGrade(grade, shooter, weaponType, kind);
    // 4. The grade.
    if (direction < 8) ApplyHitGrade(grade, &effect, &armour);
    // 5. The type's armour of the facet.
    int h = VehicleFacetArmour(*type, mount, facet, heightClass);
    if (direction < 8) {
        const BattleSoldier* gunner = FindSoldier(v.side, team->gunner);
        if (gunner != nullptr && gunner->statusCode == 28) h /= 2;
    }
    armour = Narrow(armour + h);
    // 6. A turret hit on the front facets of some teams gains armour one time in four.
    const int teamClass = team->teamClass;
    if (mount == 1 && facet <= 1 && (teamClass == 11 || teamClass == 12 || teamClass == 13 || teamClass == 19) &&
        GameRandom() % 4 == 0)  // draw: the mantlet's extra armour
        armour = Narrow(armour + 10);
    // 7. The second armour-piercing kind may lose half its effect on a side facet.
    if (kind == 2 && VehicleHalvesKind2Hits(*type) &&
        ((mount == 1 && (facet == 2 || facet == 3)) || (mount == 0 && facet == 2)) &&
        GameRandom() % 2 == 0)  // draw: the glancing side hit
        effect = static_cast<int16_t>(effect / 2);
    // 8. A moving vehicle's driver may halve the effect of a distant hit.
    if (!(v.damage & kDamageImmobilised) && (shooter == nullptr || shooter->weaponState.targetDistance > 80)) {
        if (const BattleSoldier* driver = FindSoldier(v.side, v.seats[kSeatDriver])) {
            if (COM_RollDice() < driver->data.experience / 2)  // draw: the driver's evasion (two draws)
                effect = static_cast<int16_t>(effect / 2);
        }
    }
    // 9. High explosive from above on an unarmoured top.
    if (!TeamHasVehicle(*team) && armour == 0 && kind == 1 && (facet == 5 || facet == 6))
        effect = Narrow(static_cast<long>(effect) * 4);
    // 10. The damage roll and its bits.
    const int u = WoundRoll(effect, armour, VehicleToughness(*type), true, grade);
    // The result: 1 when a damage of this hit knocked the vehicle out.
    bool knockedOut = false;
    const bool immobilisable = VehicleCanBeImmobilised(*type);
    switch (u) {
        case 1:
            if (GameRandom() % 5 == 0) ApplyBits(v, mount, kDamageGunDestroyed, &knockedOut);  // draw: a gun hit
            break;
        case 2:
            if (!ApplyBits(v, mount, kDamageGunDestroyed, &knockedOut) && mount == 0 && !(v.damage & kDamageImmobilised) && IsVehicleTeam(*team) && immobilisable &&
                GameRandom() % 2 == 1)  // draw: the odd draw that immobilises
                ApplyBits(v, mount, kDamageImmobilised, &knockedOut);
            SetDamageState(*team, 3);
            break;
        case 3:
            ApplyBits(v, mount, kDamageKnockedOut, &knockedOut);
            break;
        case 4:
            ApplyBits(v, mount, TeamHasVehicle(*team) ? kDamageKnockedOut : kDamageBurning, &knockedOut);
            break;
        default:
            break;
    }
    if (u == 0 && effect > 0) {
        const int e = effect;
        // draw: the first draw of the hit's own damage (mod e), then the kind.
        if (GameRandom() % e > 17 || ((kind == 1 || kind == 2) && e > 3)) {
            if (mount == 0 && IsVehicleTeam(*team) && immobilisable && !(v.damage & kDamageImmobilised)) {
                int chance = facet == 2 || facet == 3 ? 13 : 7;
                if (shooter != nullptr && shooter->weaponState.targetDistance <= 10) {
                    const BattleTeam* own = SoldierTeam(*shooter);
                    if (own != nullptr && IsTeamAssaultingTarget(*own, shooter, team, shooter->weaponState.targetDistance))
                        chance = 64;
                }
                if (GameRandom() % 128 < chance) {  // draw: the running gear hit
                    bool takes;
                    if (kind == 1 || kind == 2)
                        takes = type->vehicleClass != 1 || GameRandom() % e > 1;  // draw: the armoured hull resists
                    else
                        takes = GameRandom() % e > 10;  // draw: the small round's luck
                    if (takes) {
                        ApplyBits(v, mount, kDamageImmobilised, &knockedOut);
                        SetDamageState(*team, 3);
                    }
                }
            } else {
                const bool rare = GameRandom() % 20 == 0;            // draw: the one-in-twenty hit
                const bool second = rare && GameRandom() % e >= 13;  // draw: its second draw
                if (rare && second) {
                    // A damaged gun counts as no result, whatever the damage answers.
                    if (ApplyBits(v, mount, kDamageGunDamaged) && DamageState(*team) < 2) SetDamageState(*team, 2);
                } else {
                    if (EffectReachesArmour(e, armour) && GameRandom() % 10 == 0) {  // draw: the gun struck
                        ApplyBits(v, mount, kDamageGunDestroyed, &knockedOut);
                        SetDamageState(*team, 3);
                    }
                }
            }
        }
        // A light round that meets mostly the type's own armour bounces.
        const bool fromGun = weapon != nullptr && weapon->weaponClass == WEAP_TYPE_GUN;
        if (e > 30 && (kind == 0 || (kind == 4 && fromGun)) && armour - h < h / 3) {
            PlaySoundAtTileElement(v.tile, v.element);
            if (DamageState(*team) == 0) SetDamageState(*team, 1);
        }
    }
    const int result = knockedOut ? 1 : 0;
    // 11. Credit to the shooter of the other side.
    if (shooter != nullptr && shooter->side != v.side && result > 0) {
        const int tally = type->vehicleClass == 4 ? kGunTally : type->vehicleClass == 1 ? kArmourTally : kOtherVehicleTally;
        RaiseCounter(&shooter->battleCounters[tally], result);
        if (BattleTeam* own = SoldierTeam(*shooter)) {
            own->detachFlags |= kVehicleCasualtiesCausedBits;
            if (own->currentOrder.kind != 14) PlayVoiceCue(IsVehicleTeam(*own) ? 21 : 20, *own);
            CreditSecondMember(*shooter, result, tally);
        }
    }
    // 12. The crewman the hit reaches.
    const int seat = CrewSeatStruck(v, mount, facet, heightClass);
    if (BattleSoldier* crew = seat >= 0 ? FindSoldier(v.side, v.seats[seat]) : nullptr) {
        const bool exposed = v.exposed[seat] == 1;
        int16_t q = static_cast<int16_t>(VehicleCrewArmour(*type, mount, facet));
        if (!exposed) q = COM_ModifyTrait(q, 256);
        if (grade == 1) q = COM_ModifyTrait(q, 384);
        else if (grade == 2) q = COM_ModifyTrait(q, 340);
        else if (grade == 4) q = COM_ModifyTrait(q, -256);
        const int crewGrade = q < COM_RollDice() ? 3 : 2;  // draw: the crewman's cover roll (two draws)
        int16_t crewEffect = effect, crewArmour = 0;
        DamageSoldier(*crew, shooter, &crewEffect, &crewArmour, direction, crewGrade, kCauseOtherRound);
    }
    // 13. The owner team's aggregates.
    UpdateTeamAggregates(*team);
    return result;
}

int HitVehicle(int weapon, int grade, int rounds, int rise, BattleSoldier& shooter) {
    WeaponState& ws = shooter.weaponState;
    BattleVehicle* v = FindVehicle(ws.targetSide, ws.targetVehicle);
    // 1.
    if (v == nullptr || VehicleOwner(*v) == nullptr) return 0;
    const WeaponInstance* wi = FindWeaponInstance(weapon);
    if (wi == nullptr || wi->weaponType < 0 || wi->weaponType >= WeaponTypeCount()) return 0;
    const WeaponTypeRecord& type = WeaponTypeAt(wi->weaponType);
    const int kind = ws.selectedKind < kKinds ? ws.selectedKind : 0;
    const int distance = ws.targetDistance;
    const int direction = ws.fireMode == 1 ? kDirSame : (ws.targetDirection <= 9 ? ws.targetDirection : kDirBelow);
    ws.shotEffect = GetWeaponValueAtRange(type, kind, distance);
    // 2. The height class, and the facet for a hit from above.
    int facet = -1, heightClass;
    if (rise > 4 || ws.fireMode == 1) {
        facet = 5;
        heightClass = 2;
    } else {
        heightClass = rise > 1 ? 2 : rise > 0 ? 1 : 0;
    }
    // 3.
    const int mount = ChooseHitMount(*v, direction, grade);
    // 4. The facet.
    if (facet < 0) facet = GetMountTurnSteps(*v, mount, direction);
    // 5. The damage.
    const int result = DamageVehicle(*v, &shooter, kind, ws.shotEffect, ws.shotArmour, direction, grade, mount, facet,
                                     heightClass, wi->weaponType);
    // 6. Fire threat at the vehicle's cell, and every round lands on it.
    AddFireThreatToCell(v->tile, GetAmmoRating(type, kind), rounds, direction, 0, shooter.side);
    const int mode = type.weaponClass == WEAP_TYPE_MORTAR ? 0 : 1;
    const int32_t clock = CurrentBattleUnits().battle.clock;
    for (int i = 0; i < rounds; ++i)
        FireRoundAtTile(weapon, distance, kind, direction, v->tile, v->element, mode, &shooter, nullptr, clock + 2 * i, 0);
    return result;
}
