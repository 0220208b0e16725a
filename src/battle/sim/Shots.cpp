#include "battle/sim/Shots.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "battle/map/BattleMap.h"
#include "battle/map/LineOfSight.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/TileQueries.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/Impacts.h"
#include "battle/sim/Notifications.h"
#include "battle/sim/SimHooks.h"
#include "battle/sim/VehicleHits.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/TeamEngagement.h"
#include "battle/units/TeamRules.h"
#include "battle/units/UnitHooks.h"
#include "battle/units/VehicleGround.h"
#include "battle/units/VehicleRules.h"
#include "core/CheckedFormat.h"
#include "data/DataTables.h"
#include "data/WeaponQueries.h"
#include "rules/GameRandom.h"
#include "rules/RulesArithmetic.h"

namespace {

std::function<void(const std::string&)>& DiagnosticSink() {
    static std::function<void(const std::string&)> sink;
    return sink;
}

int16_t Narrow(long v) { return static_cast<int16_t>(std::clamp<long>(v, INT16_MIN, INT16_MAX)); }
int16_t Modify(int v, long m) { return COM_ModifyTrait(Narrow(v), Narrow(m)); }

// Element flag 9 (second flag byte, bit 2): rounds are resolved inside the element.
constexpr uint32_t kRoundsEnterFlag = 1u << 9;

const WeaponTypeRecord* TypeOfInstance(int weapon) {
    const WeaponInstance* w = FindWeaponInstance(weapon);
    if (w == nullptr || w->weaponType < 0 || w->weaponType >= WeaponTypeCount()) return nullptr;
    return &WeaponTypeAt(w->weaponType);
}

int SelectedKind(const BattleSoldier& s) { return s.weaponState.selectedKind < kKinds ? s.weaponState.selectedKind : 0; }

// The direction the shot comes from at the target (0..7, 8 from above, 9 none).
int ShotDirection(const BattleSoldier& s) {
    const int d = s.weaponState.targetDirection;
    return d <= 9 ? d : kDirBelow;
}

// The octant from the shooter toward a point (the direction of fire), -1
// when there is none (the same element, or off the map).
int FireDirection(const BattleSoldier& s, int tile, int element) {
    if (!IsTileOnMap(s.tile) || !IsTileOnMap(tile)) return -1;
    int state = -1;
    const int d = GetDirectionBetween(s.tile, ElementOrCentre(s.element), tile, ElementOrCentre(element), &state);
    return d >= 0 && d <= 7 ? d : -1;
}

// One step of a landing point in a direction (mode 1 elements, 0 tiles).
// False, with the point unchanged, when the direction is none or the step
// would leave the map.
bool StepPoint(int direction, int* tile, int* element, int mode) {
    if (direction < 0 || direction > 7) return false;
    int t = *tile, e = *element;
    if (StepInDirection(direction, &t, &e, mode) != 1 || !IsTileOnMap(t)) return false;
    *tile = t;
    *element = e;
    return true;
}

// The point n half-elements from (tile, element) toward (toTile,
// toElement), never past the far end (so it stays on the map).
void PointToward(int tile, int element, int toTile, int toElement, int n, int* outTile, int* outElement) {
    const int w = CurrentBattleMap().width;
    const int e1 = ElementOrCentre(element), e2 = ElementOrCentre(toElement);
    const int dx = (toTile % w - tile % w) * 4 + e2 % 4 - e1 % 4;
    const int dy = (toTile / w - tile / w) * 4 + e2 / 4 - e1 / 4;
    const int length = static_cast<int>(2.0 * std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
    n = std::clamp(n, 0, length);
    if (n == 0) {
        *outTile = tile;
        *outElement = e1;
        return;
    }
    GetPointAlongLine(tile, e1, toTile, e2, n, outTile, outElement);
}

// The direction back toward the shooter; -1 when there is no direction of fire.
int OppositeOrNone(int direction) { return direction >= 0 && direction <= 7 ? OppositeDirection(direction) : -1; }

bool IsRoundsEnterBuildingElement(int tile, int element) {
    if (!IsTileOnMap(tile)) return false;
    const MapElementType& t = TileElementType(tile, ElementOrCentre(element));
    return HasFlag(t, kElemFlagBuilding) && HasFlag(t, kRoundsEnterFlag);
}

bool IsOtherBuildingCode(int code) { return code != 0 && code != 256 && code != 512; }

// One scatter of an indirect round: draws mod 32 for every full 32 of the
// maximum, one mod the remainder (none for a remainder of 0), then the sign.
int ScatterDelta(int maxDelta) {
    maxDelta = std::max(maxDelta, 0);
    int sum = 0;
    for (int k = 0; k < maxDelta / 32; ++k) sum += GameRandom() % 32;  // draw: a full 32 of the scatter
    const int rest = maxDelta % 32;
    if (rest > 0) sum += GameRandom() % rest;  // draw: the remainder of the scatter
    if (GameRandom() % 2 == 0) sum = -sum;     // draw: the scatter's sign
    return sum;
}

// The best grade over the rounds: every round is graded, with no early stop.
int BestGrade(int rounds, int accuracy, int cover) {
    int best = 0;
    for (int i = 0; i < std::max(rounds, 1); ++i) best = std::max(best, HitGrade(accuracy, cover));
    return best;
}

BattleTeam* TargetTeam(const BattleSoldier& s) {
    return FindTeam(s.weaponState.targetSide, s.weaponState.targetTeam);
}

}  // namespace

void SetFireDiagnosticSink(std::function<void(const std::string&)> sink) { DiagnosticSink() = std::move(sink); }

// --- grades and offsets --------------------------------------------------------------------

int HitGrade(int accuracy, int cover) {
    const int roll1 = COM_RollDice();  // draw: the accuracy roll (two draws)
    const int roll2 = COM_RollDice();  // draw: the cover roll (two draws)
    return GradeFromRolls(roll1, roll2, accuracy, cover);
}

int GradeFromRolls(int roll1, int roll2, int accuracy, int cover) {
    const double x = roll1 / (std::max(accuracy, 0) + 1.0);
    const double y = roll2 / static_cast<double>(std::max(cover + 1, 128));
    if (x >= 1.0) return 0;
    if (x <= y / 32.0) return 4;
    if (x < y / 4.0) return 3;
    if (x < y) return 2;
    return 1;
}

int AdjustSoldierHitGrade(int grade, int distance, int direction, int targetStatus, int buildingCode, bool handToHand) {
    if (distance < 9 && grade >= 1 && grade <= 3) ++grade;
    if (direction == kDirSame) {
        if (grade > 0) grade = 1;
        return grade;
    }
    if ((targetStatus == 12 || targetStatus == 13 || targetStatus == 15) && (grade == 2 || grade == 3))
        grade += handToHand ? 1 : -1;
    if (IsOtherBuildingCode(buildingCode) && grade >= 2 && !handToHand) --grade;
    return grade;
}

int OffsetTile(int dx, int dy, int tile) {
    if (!IsTileOnMap(tile)) return -1;
    int clampedX = 0, clampedY = 0;
    const int x = ClampTileX(TileX(tile), dx / 8, &clampedX);
    const int y = ClampTileY(TileY(tile), dy / 8, &clampedY);
    if (clampedX || clampedY) return -1;
    return y * CurrentBattleMap().width + x;
}

// --- landing ---------------------------------------------------------------------------------

void PlaceRoundLanding(BattleSoldier& soldier, int grade, int* tile, int* element, int weapon, int accuracy, int* hits) {
    WeaponState& ws = soldier.weaponState;
    const WeaponTypeRecord* type = TypeOfInstance(weapon);
    if (type == nullptr || !IsTileOnMap(*tile) || !IsTileOnMap(soldier.tile)) {
        *tile = -1;
        *hits = 0;
        return;
    }
    *element = ElementOrCentre(*element);
    const int kind = SelectedKind(soldier);
    const int range = std::max<int>(ws.targetDistance, 0);
    const int accMod = 256 - accuracy / 2;
    const int fireDir = FireDirection(soldier, *tile, *element);
    const int targetTile = *tile, targetElement = *element;
    auto lose = [&] {
        *tile = -1;
        *hits = 0;
    };

    // 1. Lobbed and indirect attacks scatter by accuracy.
    if (ws.fireMode == 1) {
        int maxDelta = accMod / 8;
        if (soldier.shotCounter == 0) maxDelta += range / 4;
        maxDelta = std::min(maxDelta, range / 2);
        const int dx = ScatterDelta(maxDelta);
        const int dy = ScatterDelta(maxDelta);
        if (DiagnosticSink())
            DiagnosticSink()(FormatText("IM: attack %d, acc_mod %d, range %d, maxDelta %d, dx %d, dy %d\r\n",
                                        {1, accMod, range, maxDelta, dx, dy}));
        const int landed = OffsetTile(dx, dy, *tile);
        *element = GameRandom() % 16;  // draw: the landing element
        if (landed == -1) return lose();
        *tile = landed;
        // Smoke of a weapon other than a grenade is pushed out of buildings in
        // the direction of fire (never past the map edge, never without a direction).
        if (kind == kSmokeKind && type->weaponClass != WEAP_TYPE_GRENADE) {
            for (int n = 0; n < kMaxMapSide && TileHasBuildingElement(*tile); ++n)
                if (!StepPoint(fireDir, tile, element, 0)) break;
        }
        return;
    }

    // 2. A machine gun sweeps its lane first.
    if (type->weaponClass == WEAP_TYPE_MG || type->weaponClass == WEAP_TYPE_LT_MG) {
        for (int i = 0; i < kLaneTiles && *hits > 0; ++i) {
            const int laneTile = ws.laneTiles[i];
            if (laneTile == -1) break;
            if (!IsTileOnMap(laneTile)) continue;
            if (GetElementDistance(laneTile, 5, targetTile, 5, false) >= range / 2) continue;
            bool struck = false;
            ResolveImpact(weapon, 1, &soldier, laneTile, 5, true, &struck);
            if (struck) --*hits;
        }
    }
    if (*hits <= 0) return;

    // 3. A hit, or a flame thrower, lands on the aiming point.
    if (grade > 0 || type->weaponClass == WEAP_TYPE_FLAME_THROWER) return;

    const bool blasts = kind >= 0 && kind < kKinds && type->blastValue[kind] != -1;
    if (!blasts) {
        // 4. A miss of a kind without blast: on the tile, beyond it or short of it.
        *element = GameRandom() % 16;  // draw: the element of the miss
        const int m = std::max(2, range / 40);
        if (GameRandom() % m == 0) return;  // draw: the round stays on the target tile
        const int d = std::max<int>(TileElementType(targetTile, targetElement).heightClass, 3);
        // Without a direction of fire (shooter on the target element) the
        // round stays where it is; a step off the map loses it.
        const int step = GameRandom() % d == 0 ? fireDir : OppositeOrNone(fireDir);  // draw: beyond the target rather than short
        if (step >= 0 && !StepPoint(step, tile, element, 0)) return lose();
        return;
    }

    // 5. A miss of an explosive kind.
    if (IsRoundsEnterBuildingElement(targetTile, targetElement) && COM_RollDice() < accuracy) {  // draw: the round enters (two draws)
        // It lands on the target, moves one element at random, and at short
        // range goes on into the building in the direction of fire.
        const int randomDir = GameRandom() % 8;  // draw: the direction it glances off
        StepPoint(randomDir, tile, element, 1);
        if (range < 20) {
            for (int n = 0; n < 4 * kMaxMapSide && IsRoundsEnterBuildingElement(*tile, *element); ++n)
                if (!StepPoint(fireDir, tile, element, 1)) break;
        }
        return;
    }
    bool traced = false;
    if (GameRandom() % 3 == 0) {  // draw: the round falls short along the line of fire
        // Two draws: n is compared with a first draw and, when not below it,
        // replaced by a second draw plus 5.
        int n = range / 8;
        const int spread = accMod / 10 + 1;
        const int first = spread > 0 ? GameRandom() % spread : 0;  // draw: the short fall's test
        if (n >= first) n = (spread > 0 ? GameRandom() % spread : 0) + 5;  // draw: the short fall's length
        PointToward(targetTile, targetElement, soldier.tile, soldier.element, n, tile, element);
        return;
    }
    *element = GameRandom() % 16;  // draw: the element of the miss
    const bool building = IsRoundsEnterBuildingElement(targetTile, targetElement);
    if (building || GameRandom() % 3 == 0) {  // draw: the round drifts
        const int driftDir = GameRandom() % 8;  // draw: the drift's direction
        for (int count = 0; COM_RollDice() > accuracy && count <= range / 80; ++count)  // draw: the drift goes on
            if (!StepPoint(driftDir, tile, element, 1)) return lose();
        traced = true;
    } else {
        const int back = OppositeOrNone(fireDir);
        if (back >= 0 && !StepPoint(back, tile, element, 0)) return lose();
        for (int count = 0; COM_RollDice() > accuracy && range > 20 && count <= range / 60; ++count)  // draw: one more tile short
            if (back >= 0 && !StepPoint(back, tile, element, 0)) return lose();
        if (range < 11) {
            *element = GameRandom() % 16;  // draw: the element at close range
        } else {
            const int n = GameRandom() % 5 + 2;  // draw: the half-elements further back
            PointToward(*tile, *element, soldier.tile, soldier.element, n, tile, element);
        }
        traced = true;
    }
    if (traced && IsTileOnMap(*tile)) {
        // A line of sight that stops well short of the landing point catches the round.
        int obstruction = 0, blockTile = -1, blockElement = -1, endTile = -1, endElement = -1;
        TraceLineOfSight(soldier.tile, soldier.element, soldier.posture, 0, 0, *tile, *element, 0, 0, 0, &obstruction,
                         &blockTile, &blockElement, &endTile, &endElement, nullptr);
        if (IsTileOnMap(endTile) && endElement >= 0 && endElement < 16 && (endTile != *tile || endElement != *element) &&
            GetElementDistance(soldier.tile, soldier.element, endTile, endElement, false) > range / 2) {
            *tile = endTile;
            *element = endElement;
        }
    }
    // 6. Off the map the round is lost.
    if (!IsTileOnMap(*tile)) lose();
}

// --- the shots ---------------------------------------------------------------------------------

int ShootAtPoint(BattleSoldier& soldier, int weapon, int rounds, int accuracy, int tile, int element) {
    WeaponState& ws = soldier.weaponState;
    // 1. The grade.
    int grade;
    if (ws.fireMode == 1) {
        grade = soldier.shotCounter > 2 ? 1 : 0;
    } else if (ws.areaFire) {
        grade = 0;
    } else {
        accuracy = Modify(accuracy, soldier.shotCounter * 50);
        ws.shotAccuracy = Narrow(accuracy);
        ws.shotCover = ws.lineObstruction;
        ws.shotArmour = IsTileOnMap(tile) ? MapTileAt(tile).terrainCover[0] : 0;
        grade = BestGrade(rounds, accuracy, ws.lineObstruction);
    }
    // 2. Each round to its landing point.
    BattleTeam* team = SoldierTeam(soldier);
    BattleTeam* target = TargetTeam(soldier);
    for (int i = 0; i < rounds; ++i) {
        if (i > 0 && grade > 1) grade = 1;
        int landTile = tile, landElement = element, hits = 1;
        PlaceRoundLanding(soldier, grade, &landTile, &landElement, weapon, accuracy, &hits);
        if (hits > 0 && IsTileOnMap(landTile)) ResolveImpact(weapon, hits, &soldier, landTile, landElement, false);
        if (landTile == tile && grade == 0) grade = 1;
        if (team != nullptr)
            AIServices().ReportTeamContact(*team, target, tile, team->gunner == -1 || team->gunner == soldier.id);
    }
    // 3.
    AnnounceIncomingFire(soldier, ws.targetTeam, grade);
    return tile;
}

int ShootAtSoldier(BattleSoldier& soldier, int weapon, int rounds, int accuracy, int shooterHeight) {
    WeaponState& ws = soldier.weaponState;
    BattleSoldier* target = FindSoldier(ws.targetSide, ws.targetSoldier);
    if (target == nullptr || !IsTileOnMap(target->tile)) return -1;
    BattleTeam* targetTeam = SoldierTeam(*target);
    const BattleTeam* team = SoldierTeam(soldier);
    // The distance comes from the weapon AI (or a peer's order): never below 0.
    const int distance = std::max<int>(ws.targetDistance, 0);
    const int direction = ShotDirection(soldier);
    const bool handToHand = ws.selectedSlot == 4;
    // 1.
    if (targetTeam != nullptr) SimOrders().MarkTeamUnderFire(*targetTeam, weapon, direction, 0);
    // 2.
    const int slope = GetSlopeModifier(shooterHeight, target->tile, target->posture, target->element, distance, nullptr);
    // 3. Cover, and accuracy over distance.
    int cover = target->protectionA[direction];
    if (distance < 32) cover = distance * cover / 32;
    else if (team == nullptr || team->teamClass != 4) accuracy = Modify(accuracy, distance * -20 / 32);
    cover = Modify(cover, slope);
    if (slope < 0 && target->posture == 0) cover = Modify(cover, slope);
    // 4. A moving target.
    const int bodyAction = target->slots[kBodySlot].code;
    if (bodyAction == SOL_ACT_MOVE_FAST)
        accuracy = Modify(accuracy, soldier.aimValue == 0 ? distance * -250 / 128 : distance * -250 / 256);
    else if (bodyAction == SOL_ACT_MOVE_AVG)
        accuracy = Modify(accuracy, distance * -50 / 256);
    // 5. Hand to hand by the teams' numbers; other weapons through the obstruction.
    if (handToHand) {
        const int s = std::max<int>(team != nullptr ? team->memberCount : 1, 1);
        const int t = targetTeam != nullptr ? targetTeam->memberCount : 0;
        if (s < t) accuracy = Modify(accuracy, t * -50 / s);
        else if (t > 0) accuracy = Modify(accuracy, s * 50 / t);
        cover = 1;
    } else {
        accuracy = Modify(accuracy, -ws.lineObstruction);
    }
    // 6.
    ws.shotCover = Narrow(cover);
    ws.shotAccuracy = Narrow(accuracy);
    ws.shotArmour = target->protectionB[direction];
    int grade = BestGrade(rounds, accuracy, cover);
    // 7.
    grade = AdjustSoldierHitGrade(grade, distance, direction, target->statusCode,
                                  GetTileBuildingCode(target->tile, target->element), handToHand);
    // 8.
    AnnounceIncomingFire(soldier, ws.targetTeam, grade);
    const int targetTile = target->tile, targetElement = target->element;
    int rest = rounds;
    if (grade > 0) {
        HitSoldier(weapon, grade, soldier);
        --rest;
    }
    if (rest > 0) ShootAtPoint(soldier, weapon, rest, 0, targetTile, targetElement);
    return targetTile;
}

int ShootAtVehicle(BattleSoldier& soldier, int weapon, int rounds, int accuracy, int shooterHeight) {
    WeaponState& ws = soldier.weaponState;
    BattleVehicle* v = FindVehicle(ws.targetSide, ws.targetVehicle);
    BattleTeam* owner = v != nullptr ? VehicleOwner(*v) : nullptr;
    if (owner == nullptr || !IsTileOnMap(v->tile)) return -1;
    const int distance = std::max<int>(ws.targetDistance, 0);
    const int direction = ShotDirection(soldier);
    // 1.
    SimOrders().MarkTeamUnderFire(*owner, weapon, direction, 0);
    int rise = 0;
    const int slope = GetSlopeModifier(shooterHeight, v->tile, 2, v->element, distance, &rise);
    // 2. The vehicle's cover toward the shot.
    const int t = v->protectionA[direction];
    int cover;
    if (t < -slope) {
        accuracy = Modify(accuracy, -slope - t);
        cover = 1;
    } else {
        cover = Modify(t, slope);
    }
    // 3. Its size as a target: the type's target-size rating (centred on
    // 10), not its footprint.
    const VehicleTypeRecord* vt = VehicleTypeOf(*v);
    const int z = vt != nullptr ? VehicleTargetSize(*vt) : 10;
    accuracy = Modify(accuracy, z * 10 - 100);
    cover = Modify(cover, 50 - z * 5);
    // 4. Speed, obstruction and closeness.
    if (!(distance <= 100 && direction == HullOctant(*v))) accuracy = Modify(accuracy, -v->speed);
    accuracy = Modify(accuracy, -ws.lineObstruction);
    if (distance < 128) {
        accuracy = Modify(accuracy, 128 - distance);
        cover = distance * cover / 128;
    }
    // 5.
    ws.shotAccuracy = Narrow(accuracy);
    ws.shotCover = Narrow(cover);
    const int facetArmour = vt != nullptr ? VehicleFacetArmour(*vt, 0, GetMountTurnSteps(*v, 0, direction), 0) : 0;
    ws.shotArmour = Narrow(facetArmour + v->protectionB[direction]);
    int grade = BestGrade(rounds, accuracy, cover);
    if (direction == kDirSame && grade > 0) grade = 1;
    // 6.
    AnnounceIncomingFire(soldier, ws.targetTeam, grade);
    const int vehicleTile = v->tile, vehicleElement = v->element;
    int rest = rounds;
    if (grade > 0) {
        HitVehicle(weapon, grade, 1, rise, soldier);
        --rest;
    }
    if (rest > 0) ShootAtPoint(soldier, weapon, rest, 0, vehicleTile, vehicleElement);
    return vehicleTile;
}

// --- a performed FIRE --------------------------------------------------------------------------

void ResolveFireAction(BattleSoldier& soldier, int slot, int rounds) {
    BattleUnits& units = CurrentBattleUnits();
    // 1. The last-fire clock, and the shooter's height code (without the
    // 8-bit wrap of the map's ground height).
    CurrentBattleState().lastFireClock = units.battle.clock;
    WeaponState& ws = soldier.weaponState;
    const int weapon = ws.selectedSlot < kWeaponSlots ? soldier.weapons[ws.selectedSlot] : -1;
    if (!IsTileOnMap(soldier.tile) || rounds <= 0 || TypeOfInstance(weapon) == nullptr) return;
    const int element = ElementOrCentre(soldier.element);
    const int height = (TileElementType(soldier.tile, element).floorLevel * 6 + soldier.posture) * 2 +
                       MapTileAt(soldier.tile).elementHeight[element];
    // 2. Without a target team the target tile must lie on the map.
    if (ws.targetTeam == -1 && !IsTileOnMap(ws.targetTile)) return;
    // 3.
    if (soldier.aimValue > 0 && !PassesNerveTest(soldier)) soldier.aimValue = 0;
    const int accuracy = ComputeShotAccuracy(soldier, ws);
    // 4. The shot.
    int aimed = -1;
    BattleTeam* team = SoldierTeam(soldier);
    if (ws.targetSoldier != -1) {
        BattleSoldier* target = FindSoldier(ws.targetSide, ws.targetSoldier);
        if (target == nullptr) return;
        if (target->team != ws.targetTeam) {
            if (!IsSoldierAble(*target)) return;
            ws.targetTeam = target->team;
        }
        aimed = ShootAtSoldier(soldier, weapon, rounds, accuracy, height);
        BattleTeam* targetTeam = TargetTeam(soldier);
        if (team != nullptr && targetTeam != nullptr) SetTeamUnderFireFlags(*team, &soldier, *targetTeam, ShotDirection(soldier));
    } else if (ws.targetVehicle != -1) {
        BattleVehicle* v = FindVehicle(ws.targetSide, ws.targetVehicle);
        if (v == nullptr) return;
        ws.targetTeam = v->ownerTeam;
        aimed = ShootAtVehicle(soldier, weapon, rounds, accuracy, height);
        BattleTeam* targetTeam = TargetTeam(soldier);
        if (team != nullptr && targetTeam != nullptr) SetTeamUnderFireFlags(*team, &soldier, *targetTeam, ShotDirection(soldier));
    } else {
        if (!IsTileOnMap(ws.targetTile)) return;
        aimed = ShootAtPoint(soldier, weapon, rounds, accuracy, ws.targetTile, ws.targetElement);
    }
    if (slot == kBodySlot || slot == kWeaponActionSlot) soldier.slots[slot].targetTile = static_cast<int16_t>(aimed);
    // 5. The shot counter.
    bool sameTarget = false;
    if (team != nullptr && team->gunner == soldier.id) {
        const BattleTeam* assigned = SimOrders().GetTeamTarget(*team);
        sameTarget = assigned != nullptr && assigned->id == ws.targetTeam && assigned->side == ws.targetSide;
    }
    const bool steady = team != nullptr && (IsVehicleTeam(*team) ? (TeamVehicle(*team) != nullptr &&
                                                                   TeamVehicle(*team)->movementState == 2)
                                                                : soldier.slots[kBodySlot].code == SOL_ACT_REST);
    if (sameTarget && (!ws.areaFire || ws.fireMode == 1) && steady) {
        soldier.shotCounter = static_cast<int8_t>(std::min(soldier.shotCounter + 1, 4));
    } else {
        soldier.shotCounter = 1;
        soldier.lastTargetSoldier = ws.targetSoldier;
    }
}
