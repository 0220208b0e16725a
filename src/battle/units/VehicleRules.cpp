/*
 * Rules over a battle vehicle's record: resetting it, turning its mounts, and answering what
 * armour it shows, how long it needs to turn and how well its guns hit at a range. The queries go
 * through VehicleTypeOf, whose null result stands for a vehicle without a type and gives each of
 * them a fixed fallback. Mount facings of 0..127 are reduced to octants before armour or turn
 * steps are worked out. SetVehicleMountFacing is where facings change, and it carries the second
 * mount along with the hull. The last part draws a random type row for a side.
 */
#include "battle/units/VehicleRules.h"

#include <algorithm>
#include <cstdlib>

#include "battle/map/BattleMap.h"
#include "battle/map/MapGeometry.h"
#include "battle/units/BattleNotices.h"
#include "battle/units/TeamRules.h"
#include "battle/units/UnitHooks.h"
#include "data/DataTables.h"
#include "data/Nations.h"
#include "data/WeaponQueries.h"
#include "rules/GameRandom.h"

// The whole slot is reset first and its index and side are stamped afterwards, since the reset
// would wipe them. The vehicle is left with type -1, so VehicleTypeOf gives null until a type is
// assigned.
void InitBattleVehicle(int index, int side) {
    BattleVehicle& v = VehicleAt(side, index);
    v = BattleVehicle{};
    v.index = static_cast<int16_t>(index);
    v.side = static_cast<int8_t>(side);
    v.data = MakeVehicleData(-1);
}

void InitRosterVehicleData(RosterVehicleData* data) { *data = MakeVehicleData(-1); }

const VehicleTypeRecord* VehicleTypeOf(const BattleVehicle& v) {
    if (v.data.vehicleType < 0 || v.data.vehicleType >= VehicleTypeCount()) return nullptr;
    return &VehicleTypeAt(v.data.vehicleType);
}

int VehicleMountCount(const BattleVehicle& v) {
    const VehicleTypeRecord* t = VehicleTypeOf(v);
    // The cap at kMounts keeps loops over v.mount inside the array even if the type row names a
    // larger count.
    return t == nullptr ? 0 : std::min<int>(t->mountCount, kMounts);
}

bool HasRotatingTurret(const BattleVehicle& v) {
    const VehicleTypeRecord* t = VehicleTypeOf(v);
    return t != nullptr && VehicleMountKind(*t, 0) == 2 && VehicleMountKind(*t, 1) == 2;
}

bool IsCrewedGunTeam(const BattleVehicle& v) {
    const BattleTeam* owner = VehicleOwner(v);
    return owner != nullptr && TeamHasVehicle(*owner);
}

int VehicleSize(const BattleVehicle& v) {
    const VehicleTypeRecord* t = VehicleTypeOf(v);
    return t == nullptr ? 1 : t->size;
}

// The steps are the shorter way round the circle of eight: from octant 0 to octant 7 the plain
// difference is 7, and min(7, 8 - 7) gives 1.
int GetMountTurnSteps(const BattleVehicle& v, int mount, int octant) {
    if (octant == 8) return 5;
    if (octant < 0 || octant > 7 || mount < 0 || mount >= kMounts) return 6;
    const int own = FacingToDirection(v.mount[mount].facing & 127);
    const int diff = std::abs(octant - own);
    return std::min(diff, 8 - diff);
}

// The result is 0 both when no turn is needed and when a tile is off the map or no direction
// exists, so a caller cannot tell these cases apart by the value.
int GetVehicleTurnTime(const BattleVehicle& v, int tile, int element) {
    if (!IsTileOnMap(v.tile) || !IsTileOnMap(tile)) return 0;
    int state = 0;  // asks for the half-step
    const int d = GetDirectionBetween(v.tile, ElementOrCentre(v.element), tile, ElementOrCentre(element), &state);
    if (d < 0 || d > 7) return 0;
    const int hull = FacingToDirection(v.mount[0].facing & 127);
    int nd, ns;
    // The hull may bring either its front or its rear to bear, so the smaller of the two turns
    // counts. For direction 6 the rear case turns toward (6 + 4) % 8 = 2.
    const int toFront = StepDirectionToward(hull, -1, d, state, &nd, &ns);
    const int toRear = StepDirectionToward(hull, -1, (d + 4) % 8, state, &nd, &ns);
    const int f = std::min(toFront, toRear);
    // Being laid on an octant other than the hull's makes the turn dearer: two steps give 16
    // normally, 32 with such an aim, and 64 when aimState is 1 as well.
    if (v.aimFacing >= 0 && FacingToDirection(v.aimFacing & 127) != hull) return v.aimState == 1 ? f * 32 : f * 16;
    return f * 8;
}

// Sets the current facing, or the desired one when the flag is given. Only the low seven bits of
// the facing count, so 130 becomes 2. Mount 0 is the hull, and turning it also moves mount 1 on
// types with two mounts.
void SetVehicleMountFacing(BattleVehicle& v, int mount, int facing, bool desired) {
    if (mount < 0 || mount >= kMounts) return;
    facing &= 127;
    VehicleMountState& m = v.mount[mount];
    int next;
    // The angle, its direction and the turned flag come from the old facings, so they have to be
    // worked out before the store below overwrites one of them.
    const int angle = StepFacingToward(m.facing & 127, facing, &next);
    const bool clockwise = IsClockwiseTurn(m.facing & 127, m.desiredFacing & 127);
    const bool turned = facing != m.facing;
    if (desired) m.desiredFacing = static_cast<int16_t>(facing);
    else m.facing = static_cast<int16_t>(facing);
    const VehicleTypeRecord* type = VehicleTypeOf(v);
    if (mount == 0 && turned && type != nullptr && type->mountCount >= 2) {
        VehicleMountState& turret = v.mount[1];
        // In traverse mode 1 the second mount simply takes the hull's facing. Otherwise it is
        // shifted by the hull's turn, which keeps its angle relative to the hull.
        if (type->mount[1].traverseMode == 1) {
            if (desired) turret.desiredFacing = static_cast<int16_t>(facing);
            else turret.facing = static_cast<int16_t>(facing);
        } else {
            // The double remainder brings negative sums back into 0..127: a turret at 5 turned by
            // -10 gives -5, then 123.
            const int delta = clockwise ? angle : -angle;
            turret.facing = static_cast<int16_t>(((turret.facing + delta) % 128 + 128) % 128);
            turret.desiredFacing = static_cast<int16_t>(((turret.desiredFacing + delta) % 128 + 128) % 128);
        }
    }
    SyncVehicleToCommandTeam(v);
}

// With two mounts the weaker plate of hull and turret counts, each looked up by its own facing. A
// vehicle without a type, or an armour kind outside 0..2, has armour 0.
int GetVehicleArmour(const BattleVehicle& v, int direction, int kind) {
    const VehicleTypeRecord* type = VehicleTypeOf(v);
    if (type == nullptr || kind < 0 || kind > 2) return 0;
    const bool twoMounts = type->mountCount >= 2;
    if (direction == 8) {
        int a = type->mount[0].topArmour[kind];
        if (twoMounts) a = std::min<int>(a, type->mount[1].topArmour[kind]);
        return a;
    }
    // The start value is only a ceiling for the minimum. The loop runs over octants 0..7, so the
    // turn steps used as index stay within 0..4, and a direction outside 0..8 lets all eight
    // octants take part.
    int best = 10000;
    for (int o = 0; o < 8; ++o) {
        if (direction >= 0 && direction <= 7 && o != direction) continue;
        best = std::min<int>(best, type->mount[0].armour[GetMountTurnSteps(v, 0, o)][kind]);
        if (twoMounts) best = std::min<int>(best, type->mount[1].armour[GetMountTurnSteps(v, 1, o)][kind]);
    }
    return best;
}

// The selected weapon has to sit on this very vehicle, matched by index and side, in the type's
// best mount and gun place, and its class has to be WEAP_TYPE_GUN. Another weapon class in that
// place gives false.
bool IsUsingVehicleMainGun(const BattleVehicle& v, const BattleSoldier& s) {
    const int slot = s.weaponState.selectedSlot;
    if (slot >= kWeaponSlots) return false;
    const VehicleTypeRecord* type = VehicleTypeOf(v);
    const WeaponInstance* w = FindWeaponInstance(s.weapons[slot]);
    if (type == nullptr || w == nullptr || !VehicleHasMainGun(*type)) return false;
    return w->vehicle == v.index && w->vehicleSide == v.side && w->mount == type->bestMount &&
           w->gun == type->bestGun && w->weaponType >= 0 && w->weaponType < WeaponTypeCount() &&
           WeaponTypeAt(w->weaponType).weaponClass == WEAP_TYPE_GUN;
}

// Only the destroyed flag rules a gun out: a jammed gun or one without rounds still counts here.
bool HasIntactVehicleGun(const BattleVehicle& v) {
    const int mounts = VehicleMountCount(v);
    for (int m = 0; m < mounts; ++m)
        for (int g = 0; g < kGunPlaces; ++g) {
            const WeaponInstance* w = FindWeaponInstance(v.mount[m].weapons[g]);
            if (w != nullptr && !(w->state & kWeaponDestroyed)) return true;
        }
    return false;
}

bool VehicleTypeLacksMainGun(const BattleVehicle& v) {
    const VehicleTypeRecord* type = VehicleTypeOf(v);
    return type == nullptr || type->bestMount == -1 || type->bestGun == -1;
}

namespace {
// The best value at the range of a gun place over the kinds with rounds.
int GunValueAtRange(const BattleVehicle& v, int m, int g, int range, bool needUndamaged) {
    // An empty place, an unknown weapon type, a destroyed gun and a gun without rounds all give 0,
    // which the caller reads as nothing to fire.
    const WeaponInstance* w = FindWeaponInstance(v.mount[m].weapons[g]);
    if (w == nullptr || w->weaponType < 0 || w->weaponType >= WeaponTypeCount()) return 0;
    if (w->state & kWeaponDestroyed) return 0;
    if (needUndamaged && (w->state & kWeaponBadlyJammed)) return 0;
    int best = 0;
    for (int k = 0; k < kKinds; ++k)
        if (v.mount[m].rounds[g][k] > 0) best = std::max<int>(best, GetWeaponValueAtRange(w->weaponType, k, range));
    return best;
}
}  // namespace

int GetVehicleGunValueAtRange(const BattleVehicle& v, int range) {
    const VehicleTypeRecord* type = VehicleTypeOf(v);
    if (type == nullptr) return 0;
    int best = 0;
    if (VehicleHasMainGun(*type)) best = GunValueAtRange(v, type->bestMount, type->bestGun, range, true);
    // When the main gun yields 0, the best of all gun places is taken, and this time a badly
    // jammed gun is accepted.
    if (best == 0) {
        const int mounts = VehicleMountCount(v);
        for (int m = 0; m < mounts; ++m)
            for (int g = 0; g < kGunPlaces; ++g) best = std::max(best, GunValueAtRange(v, m, g, range, false));
    }
    return best;
}

namespace {
// Draws evenly by position among the qualifying rows in two passes: the first counts them, the
// second walks to the drawn one. Both use the same test, so the count matches the walk. Without a
// qualifying row the result is -1 and no random number is drawn.
int PickVehicleType(int side, bool classSix) {
    const int n = VehicleTypeCount();
    int count = 0;
    auto qualifies = [&](int row) {
        const VehicleTypeRecord& t = VehicleTypeAt(row);
        const bool classOk = classSix ? t.vehicleClass == kAirSupportVehicleClass
                                      : t.vehicleClass != 4 && t.vehicleClass != kAirSupportVehicleClass;
        return classOk && SideOfNation(t.nation) == side;
    };
    for (int row = 0; row < n; ++row)
        if (qualifies(row)) ++count;
    if (count == 0) return -1;
    int pick = GameRandom() % count;
    for (int row = 0; row < n; ++row) {
        if (!qualifies(row)) continue;
        // The counter drops only on qualifying rows: a pick of 2 passes over two of them and
        // returns the third.
        if (pick-- == 0) return row;
    }
    return -1;
}
}  // namespace

int PickRandomVehicleTypeOfSide(int side) { return PickVehicleType(side, false); }
int PickRandomClass6VehicleTypeOfSide(int side) { return PickVehicleType(side, true); }
