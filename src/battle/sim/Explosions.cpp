#include "battle/sim/Explosions.h"

#include <algorithm>
#include <cstdlib>

#include "battle/map/BattleMap.h"
#include "battle/map/MapDamage.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/TileQueries.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/Impacts.h"
#include "battle/sim/VehicleHits.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/TeamRules.h"
#include "battle/units/VehicleGround.h"
#include "battle/units/VehicleRules.h"
#include "core/StateHasher.h"
#include "data/DataTables.h"
#include "data/WeaponQueries.h"
#include "rules/GameRandom.h"
#include "rules/RulesArithmetic.h"

namespace {

constexpr int kNoDirection = 9;
constexpr int kFromAbove = 8;
constexpr int kBlastRings = 6;  // rings 0..5

DelayedExplosions& Table() { return CurrentBattleState().delayed; }

bool IsWeaponRow(int type) { return type >= 0 && type < WeaponTypeCount(); }

int16_t Clamp16(int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// Flame that blasts: kind 4 of a type with flag 0x40.
bool IsFlameBlast(const WeaponTypeRecord& w, int kind) { return kind == 4 && (w.flagByte & 0x40) != 0; }

bool IsCentreElement(const BlastCentre& c, int tile, int element) { return tile == c.tile && element == c.element; }

// Whether the map's damage table still has a free slot. While it has none,
// DamageMapElement changes nothing, so an explosive element would stay
// explosive for the rest of the battle and two of them side by side would set
// each other off every 5 clock units: a blast then queues nothing.
bool MapDamageTableHasFreeSlot() {
    const int slots = MapDamageSlotCount();
    if (MapDamageCount() < slots) return true;
    for (int i = 0; i < slots; ++i) {
        const MapDamageSlot* s = GetMapDamageSlot(i);
        if (s != nullptr && s->tile == -1) return true;
    }
    return false;
}

// The octant from one tile element to another (8 the same element).
int OctantBetween(int t1, int e1, int t2, int e2) {
    int state = -1;
    return GetDirectionBetween(t1, e1, t2, e2, &state);
}

// Within the fire cone: the direction of fire or one step either side of it.
bool InFireCone(int direction, int fireDirection) {
    if (direction < 0 || direction > 7 || fireDirection < 0 || fireDirection > 7) return false;
    const int d = (direction - fireDirection + 8) % 8;
    return d == 0 || d == 1 || d == 7;
}

int ChebyshevTiles(int a, int b) { return std::max(std::abs(TileX(a) - TileX(b)), std::abs(TileY(a) - TileY(b))); }

}  // namespace

// --- rounds and blasts ----------------------------------------------------------------------

bool FireRoundAtTile(int weaponInstance, int range, int kind, int direction, int tile, int element, int mode,
                     BattleSoldier* shooter, int* resultCounter, int32_t time, int extra) {
    // 1. Outside input (support requests, scattered salvos) is checked first.
    if (!IsTileOnMap(tile) || element < 0 || element > 15 || kind < 0 || kind >= kAmmoKinds) return false;
    if (direction < 0 || direction > 9) direction = kNoDirection;
    const WeaponInstance* instance = FindWeaponInstance(weaponInstance);
    if (instance == nullptr || !IsWeaponRow(instance->weaponType)) return false;
    int type = instance->weaponType;
    const WeaponTypeRecord& w = WeaponTypeAt(type);
    const bool smokeFlag = (w.flagByte & 0x08) != 0;

    // 2. A kind that does not blast: only smoke is handled, as a cloud on the
    // element (not written to the map's change log: a cloud passes).
    if (w.blastValue[kind] < 0) {
        if (kind != kSmokeKind) return false;
        DamageMapElement(tile, element, 0, kSmokeKind, time + 10, 0, 0, 0, smokeFlag ? 1 : 0, 0, 0, 0);
        return true;
    }

    // 3. Mode 1 lands one element on in the direction of fire (not a mortar).
    // A step off the map leaves the point where it was.
    if (mode == 1 && w.weaponClass != WEAP_TYPE_MORTAR && direction >= 0 && direction <= 7) {
        int t = tile, e = element;
        if (StepInDirection(direction, &t, &e, 1) == 1) {
            tile = t;
            element = e;
        }
    }

    // 4. On an explosive element the round becomes a secondary explosion
    // (smoke only when its type's smoke sets explosives off).
    if (IsExplosiveElement(TileElementType(tile, element)) && (kind != kSmokeKind || smokeFlag)) {
        type = kWeaponSecondaryExplosion;
        kind = 1;
    }

    // 5. The blast.
    const int result = Blast(type, range, kind, tile, element, direction, shooter, time, extra);
    if (resultCounter != nullptr) *resultCounter += result;
    return true;
}

int Blast(int weaponType, int range, int kind, int tile, int element, int direction, BattleSoldier* shooter,
          int32_t time, int extra) {
    if (!IsTileOnMap(tile) || element < 0 || element > 15 || kind < 0 || kind >= kAmmoKinds) return 0;
    if (!IsWeaponRow(weaponType)) return 0;
    if (direction < 0 || direction > 9) direction = kNoDirection;

    BlastCentre centre;
    centre.tile = tile;
    centre.element = element;
    centre.elementType = MapTileAt(tile).elementId[element];
    centre.buildingCode = GetTileBuildingCode(tile, element);
    const MapElementType& centreType = MapElementTypeAt(centre.elementType);
    const int weaponClass = WeaponTypeAt(weaponType).weaponClass;
    // The inside flag, taken once for the whole blast from the centre element
    // as it stands before the blast changes it.
    centre.inside = weaponClass == WEAP_TYPE_FLAME_THROWER || weaponClass == 14 ||
                    (IsExplosiveElement(centreType) && centreType.damageForm != 1);

    // The units within the rings' reach, in side and index order.
    for (int side = 0; side < kSides; ++side) {
        for (int i = 0; i < SoldierCount(side); ++i) {
            const BattleSoldier& s = SoldierAt(side, i);
            if (IsTileOnMap(s.tile) && ChebyshevTiles(s.tile, tile) < kBlastRings)
                centre.soldiers.push_back({static_cast<int8_t>(side), static_cast<int16_t>(i)});
        }
        for (int i = 0; i < TeamSlotCount(side); ++i) {
            const BattleTeam& t = TeamAt(side, i);
            const BattleVehicle* v = TeamVehicle(t);
            if (v != nullptr && IsTileOnMap(v->tile) && ChebyshevTiles(v->tile, tile) < kBlastRings)
                centre.teams.push_back({static_cast<int8_t>(side), static_cast<int16_t>(i)});
        }
    }

    // Rings 0..5 of tile offsets; only tiles on the map are visited. The ring
    // table is fixed: the radius test is made per element.
    const int cx = TileX(tile), cy = TileY(tile);
    const BattleMap& map = CurrentBattleMap();
    int sum = 0;
    for (int ring = 0; ring < kBlastRings; ++ring) {
        const SquareRing& r = SquareRings[ring];
        for (int i = 0; i < r.count; ++i) {
            const int x = cx + r.steps[i].dx, y = cy + r.steps[i].dy;
            if (x < 0 || y < 0 || x >= map.width || y >= map.height) continue;
            sum += BlastTile(y * map.width + x, centre, weaponType, range, kind, direction, shooter, time, extra);
        }
    }
    return sum;
}

int BlastTile(int tile, BlastCentre& centre, int weaponType, int range, int kind, int direction,
              BattleSoldier* shooter, int32_t time, int extra) {
    (void)extra;  // carried for the callers; no step of a blast reads it
    if (!IsTileOnMap(tile) || !IsWeaponRow(weaponType) || kind < 0 || kind >= kAmmoKinds) return 0;
    const WeaponTypeRecord& w = WeaponTypeAt(weaponType);
    const int radius = w.blastRadius[kind];
    const bool flame = IsFlameBlast(w, kind);
    const bool smokeFlag = kind == kSmokeKind && (w.flagByte & 0x08) != 0;
    const MapElementType& centreType = MapElementTypeAt(centre.elementType);
    // Kind 2 strikes occupants only behind a tall, screening centre element.
    const bool strikeOccupants = kind != 2 || (centreType.heightClass >= 2 && centreType.blastScreen >= 5);
    int sum = 0;

    for (int e = 0; e < kElementsPerTile; ++e) {
        const int distance = GetElementDistance(tile, e, centre.tile, centre.element, false);
        if (distance > radius) continue;
        const MapElementType& type = TileElementType(tile, e);

        if (flame) {
            // A flame that blasts sets fire around it, never in its own cone.
            if (!InFireCone(OctantBetween(centre.tile, centre.element, tile, e), direction)) {
                if (GameRandom() % 4 == 0)  // draw: the flame sets the element on fire (one in 4)
                    DamageMapElement(tile, e, w.blastValue[4], 4, time, 0, 0, 0, 0, 1, 1, 0);
            }
        } else if (IsCentreElement(centre, tile, e)) {
            int16_t m = GetWeaponValueAtRange(w, kind, range);
            if (m == 0) m = GetWeaponEffectAtDistance(w, kind, distance);
            const int16_t hardness = Clamp16(ElementHardness(type, direction));
            bool destroyed = false;
            if (m > 1 && (kind == 1 || kind == 2)) {
                // Left to right: the split's draw is always made here.
                destroyed = RandomOutcomeSplit(m, hardness) < 3 ||  // draw: the outcome split of value against hardness
                            IsExplosiveElement(type) || 2 * hardness < m ||
                            (type.damageForm == 1 && w.blastValue[kind] > 1);
            }
            if (type.blastProof == 1 && w.blastValue[kind] < 2) destroyed = false;
            if (HasFlag(type, kElemFlagHazard)) destroyed = true;  // a hazard element always goes
            centre.destroyed = destroyed;
            // Only a change of the element is written to the change log (a
            // blast that can change nothing leaves no entry, so the capped
            // campaign log keeps the battle's real changes); smoke is a cloud.
            const bool log = kind != kSmokeKind && (destroyed || centre.inside);
            DamageMapElement(tile, e, w.blastValue[kind], kind, time, destroyed ? 1 : 0, 0, 0, smokeFlag ? 1 : 0,
                             centre.inside ? 1 : 0, log ? 1 : 0, 0);
        } else if (IsExplosiveElement(type) && tile != centre.tile) {
            // Not while the map's damage table is full (see MapDamageTableHasFreeSlot).
            if (MapDamageTableHasFreeSlot())
                AddDelayedExplosion(kWeaponSecondaryExplosion, 0, centre.inside ? 4 : 1, tile, e, kNoDirection,
                                    time + kSecondaryExplosionDelay);
        }

        if (!strikeOccupants) continue;
        for (const BlastUnitRef& ref : centre.soldiers) {
            BattleSoldier& s = SoldierAt(ref.side, ref.index);
            if (s.tile != tile || s.element != e || !CanRoundStrikeSoldier(s)) continue;
            sum += BlastSoldier(s, direction, centre, weaponType, range, kind, shooter);
        }
    }

    // The first vehicle on the tile, of either side.
    for (const BlastUnitRef& ref : centre.teams) {
        const BattleTeam& team = TeamAt(ref.side, ref.index);
        BattleVehicle* v = TeamVehicle(team);
        if (v == nullptr || v->tile != tile || !IsVehicleTeam(team)) continue;
        sum += BlastVehicle(*v, direction, centre, weaponType, range, kind, shooter);
        break;
    }
    return sum;
}

int BlastSoldier(BattleSoldier& soldier, int direction, const BlastCentre& centre, int weaponType, int range,
                 int kind, BattleSoldier* shooter) {
    if (!IsTileOnMap(soldier.tile) || soldier.element > 15 || !IsWeaponRow(weaponType)) return 0;
    if (direction < 0 || direction > 9) direction = kNoDirection;
    const WeaponTypeRecord& w = WeaponTypeAt(weaponType);
    const MapElementType& centreType = MapElementTypeAt(centre.elementType);
    const bool centreInBuilding = centre.buildingCode != 0 && centre.buildingCode != 512;
    const bool soldierOutside = GetTileBuildingCode(soldier.tile, soldier.element) == 0;
    const bool onCentre = IsCentreElement(centre, soldier.tile, soldier.element);

    // 1. A blast from above inside a building that stood does not reach a
    // soldier outside buildings. A hazard going off (no direction) is open.
    if (direction == kFromAbove && centreInBuilding && !centre.destroyed && soldierOutside) return 0;
    const bool open = direction == kNoDirection && HasFlag(centreType, kElemFlagHazard);

    // 2. Outside buildings the blast comes from the centre's direction.
    if (soldierOutside) {
        direction = OctantBetween(soldier.tile, soldier.element, centre.tile, centre.element);
        if (direction == kFromAbove || direction > 9) direction = kNoDirection;
    }

    // 3. Protection.
    int protection;
    if (onCentre) {
        protection = 512;
    } else {
        protection = soldier.posture * 150 + (centre.destroyed ? 80 : 0) + 100;
        if (open) protection /= 4;
    }

    // 4. The effect.
    const int e = BlastEffect(soldier.tile, soldier.element, centre, range, kind, weaponType, protection, false);
    if (e < 1) return 0;

    // 5. The grade.
    int grade;
    if ((centre.destroyed && centreInBuilding) || onCentre) {
        grade = 4;
    } else {
        grade = 2;
        if (soldier.protectionB[direction] >= 1) {
            const int16_t guard = COM_ModifyTrait(soldier.protectionA[direction], 256);
            if (guard < COM_RollDice())  // draw: the dice against the soldier's cover (two draws)
                grade = 3;
        }
    }

    // 6. The damage.
    int16_t effect = Clamp16(e);
    int16_t armour = 0;
    const int cause = w.weaponClass == WEAP_TYPE_FLAME_THROWER ? kCauseFlame : kCauseOtherRound;
    const int result = DamageSoldier(soldier, shooter, &effect, &armour, direction, grade, cause);
    if (result > 0) return result;

    // 7. Without a wound the blast may stun: t is the effect as the damage
    // left it (an in/out value).
    int t = effect;
    if (GetTileBuildingCode(soldier.tile, soldier.element) == 256) t *= 2;
    const BattleTeam* team = SoldierTeam(soldier);
    if (team != nullptr && IsVehicleTeam(*team)) t /= 2;
    const int divisor = std::max(soldier.data.attributeA / 32 + 1, 1);
    if (GameRandom() % divisor < t) {  // draw: the stun against the soldier's condition
        soldier.stunned = 1;
        soldier.suppression = 5;
    }
    return 0;
}

int BlastVehicle(BattleVehicle& vehicle, int direction, const BlastCentre& centre, int weaponType, int range,
                 int kind, BattleSoldier* shooter) {
    const VehicleTypeRecord* vt = VehicleTypeOf(vehicle);
    if (vt == nullptr || !IsTileOnMap(vehicle.tile) || !IsWeaponRow(weaponType)) return 0;
    const WeaponTypeRecord& w = WeaponTypeAt(weaponType);

    // 1. Protection by size; a vehicle away from the centre is struck from
    // the centre's direction.
    const int protection = vt->size * 8 + 100;
    const int element = ElementOrCentre(vehicle.element);
    if (GetElementDistance(vehicle.tile, element, centre.tile, centre.element, true) > 2) {
        direction = OctantBetween(vehicle.tile, element, centre.tile, centre.element);
        if (direction > 9) direction = kNoDirection;
    }
    const bool hasDirection = direction >= 0 && direction <= 7;

    // 2. The mount: the turret of a two-mount type when a blast from above
    // draws even, when one draw in 4 comes (with a direction), or when the
    // element ahead toward the blast is raised (with a direction).
    int mount = 0;
    if (vt->mountCount > 1) {
        if ((direction == kFromAbove && GameRandom() % 2 == 0) ||  // draw: even for the turret from above
            (hasDirection && GameRandom() % 4 == 0) ||             // draw: one in 4 for the turret
            (hasDirection && IsElementAheadFlagged(vehicle, direction, 0)))
            mount = 1;
    }

    // 3. The effect.
    int e = BlastEffect(vehicle.tile, element, centre, range, kind, weaponType, protection, true);
    if (e <= 0) return 0;

    // 4. Grade and facet.
    int grade, facet;
    if (direction == kFromAbove || direction == kNoDirection || centre.destroyed) {
        grade = 3;
        facet = direction == kNoDirection ? 6 : 5;
    } else {
        grade = 2;
        facet = GetMountTurnSteps(vehicle, mount, direction);
        const BattleTeam* owner = VehicleOwner(vehicle);
        const bool halving = kind == 0 || (kind == 4 && w.weaponClass == WEAP_TYPE_GUN);
        if (halving && owner != nullptr && owner->protectionB[direction] != 0) e /= 2;
    }

    // 5. The damage.
    return DamageVehicle(vehicle, shooter, kind, Clamp16(e), 0, direction, grade, mount, facet, 1, weaponType);
}

int BlastEffect(int victimTile, int victimElement, const BlastCentre& centre, int range, int kind, int weaponType,
                int protection, bool vehicle) {
    if (!IsTileOnMap(victimTile) || !IsWeaponRow(weaponType) || kind < 0 || kind >= kAmmoKinds) return 0;
    victimElement = ElementOrCentre(victimElement);
    const WeaponTypeRecord& w = WeaponTypeAt(weaponType);

    // 1. The kind's value at its reference range; on the centre element
    // that value, without a roll.
    const int m = GetWeaponValueAtRange(w, kind, w.minRange[kind]);
    if (IsCentreElement(centre, victimTile, victimElement)) return m;

    // 2. Kinds 0 and 4 harm no vehicle and barely a soldier, unless the
    // flame blasts.
    if (kind == 0 || kind == 4) {
        if (vehicle) return 0;
        if (!IsFlameBlast(w, kind)) return 1;
    }

    // 3. Distance and the victim's blast resistance.
    int u = GetElementDistance(victimTile, victimElement, centre.tile, centre.element, false);
    const MapElementType& victimType = TileElementType(victimTile, victimElement);
    int v;
    if (vehicle) {
        if (u >= 2) u -= 2;
        v = 2;
    } else {
        v = victimType.blastResistance;
        if (v == 1) v = 2;
    }

    // 4. How close to the heart of the blast.
    int h;
    if (v <= 0) {
        h = 1024;
    } else {
        const int radius = w.blastRadius[kind];
        if (radius <= 0) {
            h = kind;
        } else {
            const int q = std::max(radius / 4, 1);
            const int d = std::max(1, (u / q) * 3);
            h = 1024 / d - 10 * v + 20;
        }
    }
    if (range > 40) h /= victimType.floorLevel / 2 + 1;
    if (h <= 0) return 0;

    // 5. The cover term.
    int c = 512 - std::min(protection, 480);
    const MapElementType& centreType = MapElementTypeAt(centre.elementType);
    if (centreType.blastResistance == 1 && w.ammoClass[kind] == 1 && range > 40 && c > 256) c /= 2;

    // 6. The roll.
    int d = GetWeaponEffectAtDistance(w, kind, u);
    const int r = GameRandom() % (h + c);  // draw: the blast roll against the cover term
    if (r >= h || d <= 0) return 0;
    if (r < h / 10) d *= 2;
    if (v == 0) return 512;
    if (v < 2) return d;
    return 2 * d / v;
}

int ElementHardness(const MapElementType& element, int direction) {
    if (direction == kFromAbove) return static_cast<int>(std::clamp<int64_t>(4LL * element.damageClass, 0, 32767));
    if (element.hardness > 0) return 4 * element.hardness;
    switch (element.damageForm) {
        case 2: return 0;
        case 3: return 16;
        case 4: return 32;
        case 5:
        case 6: return 36;
        default: return 12;
    }
}

// --- the delayed explosions -------------------------------------------------------------

int AddDelayedExplosion(int weaponType, int value, int kind, int tile, int element, int direction, int32_t due) {
    DelayedExplosions& table = Table();
    if (table.used < 0) return -1;
    if (!IsTileOnMap(tile) || element < 0 || element > 15) return -1;
    int free = -1;
    const int last = std::min<int>(table.used, kDelayedExplosionSlots - 1);
    for (int i = 0; i <= last; ++i) {
        const DelayedExplosion& e = table.entries[i];
        if (e.weaponType == -1) {
            if (free < 0) free = i;
            continue;
        }
        const int distance = GetElementDistance(e.tile, e.element, tile, element, false);
        // A second explosion right beside a queued one, and (oddly, but so the
        // rules thin chains) a far one due at the same time, are dropped.
        if ((e.tile == tile && distance <= 3) || (distance > 8 && e.due == due)) return -1;
    }
    if (free < 0) return -1;
    DelayedExplosion& n = table.entries[free];
    n.weaponType = static_cast<int16_t>(weaponType);
    n.value = Clamp16(value);
    n.kind = static_cast<uint8_t>(kind);
    n.tile = static_cast<int16_t>(tile);
    n.element = static_cast<uint8_t>(element);
    n.direction = static_cast<uint8_t>(direction);
    n.due = due;
    if (table.used <= free) table.used = static_cast<int16_t>(free + 1);
    return free;
}

void ClearDelayedExplosions() { Table() = DelayedExplosions{}; }

int FireDueExplosions(int32_t clock) {
    DelayedExplosions& table = Table();
    int fired = 0;
    // The blasts add entries to this table: the walk runs by index against
    // the live count, and each entry is freed only after its blast.
    for (int i = 0; i < table.used && i < kDelayedExplosionSlots; ++i) {
        const DelayedExplosion e = table.entries[i];
        if (e.weaponType == -1 || e.due > clock) continue;
        Blast(e.weaponType, e.value, e.kind, e.tile, e.element, e.direction, nullptr, e.due, 0);
        table.entries[i] = DelayedExplosion{};
        ++fired;
        if (i == table.used - 1) {
            while (table.used > 0 && table.entries[table.used - 1].weaponType == -1) --table.used;
        }
    }
    return fired;
}

int DelayedExplosionCount() { return Table().used; }

void HashDelayedExplosions(StateHasher& h, const DelayedExplosions& table) {
    h.I16(table.used);
    for (const DelayedExplosion& e : table.entries) {
        h.I16(e.weaponType);
        h.I16(e.value);
        h.U8(e.kind);
        h.I16(e.tile);
        h.U8(e.element);
        h.U8(e.direction);
        h.I32(e.due);
    }
}
