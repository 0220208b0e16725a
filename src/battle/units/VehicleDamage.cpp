/*
 * Carries one hit through a vehicle in a fixed chain: the effect picks a crew-hit base, then
 * wreck, guns, map element, crew, speed, notice and damage bits follow. The effect can change on
 * the way, and later steps act on its new value. Whether this hit is the knock-out is read from
 * the old damage bits, so the effect is merged into them near the end.
 */
#include "battle/units/VehicleDamage.h"

#include "battle/map/BattleMap.h"
#include "battle/map/Fires.h"
#include "battle/map/MapDamage.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/TileTerrain.h"
#include "battle/units/Boarding.h"
#include "battle/units/TeamMembership.h"
#include "battle/units/TeamRoles.h"
#include "battle/units/TeamRules.h"
#include "battle/units/UnitMapHooks.h"
#include "battle/units/UnitHooks.h"
#include "battle/units/VehicleRules.h"
#include "data/DataTables.h"
#include "rules/GameRandom.h"

namespace {
// The divisor of the first crew roll: 16 gives a chance of 1 in 2, and 32 gives 1, where the
// remainder is always 0 and the roll succeeds. 0 switches crew hits off.
int CrewHitBase(int effect) {
    switch (effect) {
        case 1: return 0;
        case 2: return 3;
        case 4: return 4;
        case 16: return 2;
        default: return 1;  // 32 and any other effect
    }
}

bool OnMap(const BattleVehicle& v) { return IsTileOnMap(v.tile) && v.element < 16; }
}  // namespace

bool ApplyVehicleDamage(BattleVehicle& v, int mount, int effect, bool quiet) {
    BattleTeam* team = VehicleOwner(v);
    if (team == nullptr) return false;
    const VehicleTypeRecord* type = VehicleTypeOf(v);
    const bool two = type != nullptr && type->mountCount >= 2;
    // 1. A vehicle that cannot move takes an immobilising hit on its gun.
    if (effect == 4 && type != nullptr && type->speed == 0) effect = 2;
    // 2. A towed gun is unhitched.
    if (team->carried)
        if (BattleTeam* carrier = GetCarryingTeam(*team)) DismountTeam(*carrier);
    // 3. The crew-hit base.
    int base = CrewHitBase(effect);
    if (effect == 4) {
        if (v.groundState == 1 || v.groundState == 2) v.groundState = 0;
        // The base keeps the 4 chosen above while the effect drops to 2, so the hit goes on as a
        // gun hit but the crew rolls start at 1 in 4, not 1 in 3.
        if (TeamHasVehicle(*team)) effect = 2;
    }
    // 4. A knock-out.
    const bool knockedOut = v.damage < kDamageKnockedOut && effect >= kDamageKnockedOut;
    if (knockedOut && effect == kDamageBurning && OnMap(v)) StartFire(v.tile, 255, 1, 1, 1, 0);
    // 5. Wreck elements under the footprint.
    if (v.damage <= 4 && effect > 4 && OnMap(v) && type != nullptr)
        PlaceWreckFootprint(v.tile, v.element, v.data.vehicleType, FacingToDirection(v.mount[0].facing & 127), 1,
                            VehicleHookId(v.side, v.index));
    // 6. A gun of the hit mount.
    if (effect == 1 || effect == 2) {
        // Drawn before the mount is checked, so a hit with an invalid mount or an empty gun place
        // uses up the same random number.
        const int place = GameRandom() % 3;
        WeaponInstance* w = mount >= 0 && mount < kMounts ? FindWeaponInstance(v.mount[mount].weapons[place]) : nullptr;
        if (w != nullptr) {
            w->state |= kWeaponDestroyed;
            Events().NetSyncWeapon(*w);
        }
        // Effect 1 stops here, before the crew rolls, the notice and the damage bits; the result
        // tells whether a gun was found.
        if (effect == 1) return w != nullptr;
    }
    // 7. Knocked out: the element under it and every gun.
    if (effect >= kDamageKnockedOut) {
        if (OnMap(v))
            DamageMapElement(v.tile, v.element, kKnockOutFireValue, kKnockOutDamageKind, CurrentBattleUnits().battle.clock,
                             0, 0, 0, 0, effect == kDamageBurning ? 1 : 0, 1, 0);
        for (int m = 0; m < kMounts; ++m)
            for (int g = 0; g < kGunPlaces; ++g)
                if (WeaponInstance* w = FindWeaponInstance(v.mount[m].weapons[g])) {
                    w->state |= kWeaponDestroyed;
                    Events().NetSyncWeapon(*w);
                }
        v.damage |= kDamageImmobilised;
    }
    // 8. Crew hits.
    bool struck = false;
    if (base > 0) {
        int i = base;
        for (int k = 0; k < kMemberSlots; ++k) {
            BattleSoldier* s = MemberAt(*team, k);
            if (s == nullptr) continue;
            // The divisor grows with every crewman struck: from base 2 the chance falls from 1 in
            // 2 to 1 in 3. The roll comes before the seat test, so a member in the part that was
            // not hit uses up a random number too.
            if (GameRandom() % i != 0) continue;
            const int seat = FindCrewSeat(*s, v);
            const bool turretSeat = seat == kSeatCommander || seat == kSeatGunner || seat == kSeatLoader;
            bool hit = false;
            // Turret seats are kept apart only with two or more mounts. On a single-mount vehicle
            // a hit on mount 0 can reach them and a hit on mount 1 strikes nobody here.
            if (mount == 1) hit = two && turretSeat;
            else if (mount == 0) hit = !(two && turretSeat);
            if (!hit) continue;
            // A crewman struck through mount 0 turns a gun hit into an immobilising one, so step
            // 11 also sets the team's move rate to 0.
            if (mount == 0 && effect < 4) effect = 4;
            const int state = 2 + GameRandom() % 3;
            SetSoldierCasualtyState(*team, *s, state, 1);
            struck = true;
            ++i;
        }
    }
    // 9. Stopped.
    if ((v.damage & kDamageImmobilised) || effect >= kDamageKnockedOut) {
        v.speed = 0;
        v.movementState = 2;
    }
    // 10. A fallback casualty and the notice.
    if (!quiet) {
        // When the rolls struck nobody, the first listed seat that holds a soldier yields one
        // wounded man, and the search ends there.
        if (!struck && base > 0) {
            static const int kHullOrder[] = {kSeatHullGunner, kSeatDriver};
            static const int kTurretOrder[] = {kSeatLoader, kSeatCommander, kSeatGunner};
            const int* order = mount == 0 ? kHullOrder : mount == 1 ? kTurretOrder : nullptr;
            const int count = mount == 0 ? 2 : mount == 1 ? 3 : 0;
            for (int n = 0; n < count; ++n) {
                BattleSoldier* s = FindSoldier(v.side, v.seats[order[n]]);
                if (s == nullptr) continue;
                SetSoldierCasualtyState(*team, *s, kHealthWounded, 1);
                break;
            }
        }
        SimServices().NotifyVehicleHit(v, mount, effect);
    }
    // 11. The damage bits (flags: OR, never added).
    v.damage = static_cast<uint8_t>(v.damage | effect);
    if (effect >= 4) OrderServices().SetTeamMoveRate(*team, 0);
    if (effect >= kDamageKnockedOut) DetachLostVehicle(v);
    return knockedOut;
}
