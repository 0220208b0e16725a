/*
 * Scores map places for a soldier or a vehicle and picks where to go: a destination near a centre,
 * or a tile to withdraw to. ChooseBestPosition walks the centre tile and its eight neighbours,
 * filters the elements, and has EvaluatePosition turn protection in eight directions into one
 * value, which it then adjusts for crowding, spacing and a random share. Zero means refused, so
 * the multiplying steps cannot revive a refused place. The set-up phase switches off movement
 * costs, the current-spot rules and the random draw. The fall-back search is separate:
 * FindFallBackTile chooses a start tile and FindSaferTile compares height, cover from sight and
 * distance around it.
 */
#include "battle/ai/soldier/PositionEvaluation.h"

#include <algorithm>
#include <bit>

#include "battle/ai/soldier/TacticalQueries.h"
#include "battle/map/BattleMap.h"
#include "battle/map/ControlCells.h"
#include "battle/map/LineOfSight.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/StepCosts.h"
#include "battle/map/TileQueries.h"
#include "battle/sim/BattleState.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/TeamEngagement.h"
#include "battle/units/TeamRules.h"
#include "battle/units/VehicleGround.h"
#include "battle/units/VehicleRules.h"
#include "data/DataTables.h"
#include "rules/GameRandom.h"
#include "rules/RulesArithmetic.h"

namespace {

// Keeps values within the signed 16-bit range, which the casts for COM_ModifyTrait rely on.
constexpr int kValueCap = 32767;

// A direction outside 0..7, such as the facing 255, gives an empty mask instead of an invalid
// shift.
int DirectionBit(int d) { return (d >= 0 && d <= 7) ? (1 << d) : 0; }

bool IsSettingUp() { return CurrentBattleUnits().battle.setupPhase; }

// Null when the type index lies outside the side's table, so callers must test before reading the
// class.
const TeamTypeRecord* TeamTypeOf(const BattleTeam& t) {
    if (t.data.teamType < 0 || t.data.teamType >= TeamTypeCount(t.side)) return nullptr;
    return &TeamTypeAt(t.side, t.data.teamType);
}

// Null when no usable weapon is selected; EvaluatePosition then charges no set-up time for moving.
const WeaponTypeRecord* SelectedWeaponType(const BattleSoldier& s) {
    const int slot = s.weaponState.selectedSlot;
    if (slot >= kWeaponSlots) return nullptr;
    const WeaponInstance* w = FindWeaponInstance(s.weapons[slot]);
    if (w == nullptr || w->weaponType < 0 || w->weaponType >= WeaponTypeCount()) return nullptr;
    return &WeaponTypeAt(w->weaponType);
}

// The result indexes the per-class cost arrays, hence the clamp to 0..4; a vehicle without a type
// record uses column 0.
int MobilityColumnOf(const BattleVehicle& v) {
    const VehicleTypeRecord* type = VehicleTypeOf(v);
    return type != nullptr ? std::clamp<int>(type->mobilityColumn, 0, 4) : 0;
}

// Accepts null so that the sight trace can pass size 0 for a target that has no vehicle.
int VehicleSize(const BattleVehicle* v) {
    const VehicleTypeRecord* type = v != nullptr ? VehicleTypeOf(*v) : nullptr;
    return type != nullptr ? type->size : 0;
}

// The element's cover value: its obstacle value E.
int ElementCoverValue(const MapElementType& type) { return static_cast<int16_t>(type.valueE & 0xFFFF); }

int Saturate(long v) { return static_cast<int>(std::clamp<long>(v, -kValueCap, kValueCap)); }

// The value V of a place from its protection sums, move distance and move
// cost, its building and whether it is the current spot (steps 1..4 of the
// value), before the preferences.
int PlaceValue(const BattleTeam* team, int side, long x, long y, int moveDistance, int moveCost, int tile,
               int element, bool forcedBuilding, bool currentSpot, bool keepFlag, bool sight) {
    // 32-bit products, saturated: a spot threatened from several sides must
    // not wrap into a refused value.
    long v = y > 0 ? x * y / 512 + 1 : x / 128 + 1;
    // With x 1024 and y 512 the value is 1025; with y 0 the same x gives just 9. The added 1 keeps
    // a weak but permitted place above zero, apart from the refused ones.
    v = Saturate(v);
    const bool setup = IsSettingUp();
    if (!setup) {
        const ControlCell* cell = ControlCellOfTile(tile);
        const long threat = (cell != nullptr && (side == 0 || side == 1)) ? cell->threat[side] : 0;
        // The cell's threat takes a share of v that grows with the distance to cover. Threat 8,
        // distance 16 and v 256 lose 4 * 4 * 256 / 128 = 128. Integer division makes moves shorter
        // than 4 free of this charge, while a long move through high threat can turn v negative.
        v -= (threat / 2) * (moveDistance / 4) * v / 128;
        if (moveDistance > 0)
            v = COM_ModifyTrait(static_cast<int16_t>(Saturate(v)), static_cast<int16_t>(Saturate(-10L * moveCost)));
    }
    // The code is either one of the special values 256 and 512 or a mask of directions. 256
    // doubles the value under a forced building order and otherwise halves it, as 512 does; the
    // mask cases compare the building's directions with the team's facing.
    const int b = GetTileBuildingCode(tile, element);
    if (forcedBuilding && b == 256) {
        v *= 2;
    } else if (b == 256 || b == 512) {
        v /= 2;
    } else if (b != 0) {
        // Without a team the facing becomes 255, which fails the f <= 7 tests before a shift can
        // use it and leads to the 1.1 factor.
        const int f = team != nullptr ? team->facing : 255;
        double w;
        if (f <= 7 && (b & (1 << f)) != 0) {
            w = 1.5 * static_cast<double>(v);
        } else if (f <= 7 && (b & ((1 << ((f + 1) % 8)) | (1 << ((f + 7) % 8)))) != 0) {
            // A direction next to the facing counts too, in full for an even facing and less for
            // an odd one: facing 0 with bit 1 gives 1.5, facing 1 with bit 2 gives 1.25. The + 7
            // is one step back, modulo 8.
            w = (f % 2 == 0 ? 1.5 : 1.25) * static_cast<double>(v);
        } else {
            w = 1.1 * static_cast<double>(v);
        }
        // Each floor level adds a fifth on top of the direction factor, so level 2 multiplies by
        // 1.4.
        w *= 0.2 * TileElementType(tile, element).floorLevel + 1.0;
        v = static_cast<long>(w);
    }
    // Staying put earns half as much again, so a slightly better neighbour does not cause a move.
    // With keepFlag that bonus is gone, and a current spot that has sight is halved instead.
    if (currentSpot && !setup) {
        if (!keepFlag) v = static_cast<long>(1.5 * static_cast<double>(v));
        else if (sight) v /= 2;
    }
    return Saturate(v);
}

// The preference step: 2V with cover preference and sight, V without fire
// preference or with sight, else 2V.
int WithPreferences(int v, bool coverPref, bool firePref, bool sight) {
    // Doubling leaves zero at zero, so a place refused earlier stays refused whatever the
    // preferences.
    if (coverPref && sight) return Saturate(2L * v);
    if (!firePref || sight) return v;
    return Saturate(2L * v);
}

// The flag-0x40 division and the direction weights of one direction's pair.
void WeighDirection(int k, int threatMask, int sideMask, bool roofDivide, bool onBuilding, bool threatened, int* a,
                    int* b) {
    // The divisor runs from 2 (threatened, no building) to 32 (not threatened, on a building). It
    // is applied before the doubling below, so a small protection can already have become 0 and
    // then stays 0.
    if (roofDivide) {
        const int div = (onBuilding ? 8 : 2) * (threatened ? 1 : 4);
        *a /= div;
        *b /= div;
    }
    const int bit = 1 << k;
    // The threat mask wins over the side mask: a threatened direction counts double, one found
    // just in the side mask counts once, and the rest count a quarter.
    if (threatMask & bit) {
        *a *= 2;
        *b *= 2;
    } else if (!(sideMask & bit)) {
        *a /= 4;
        *b /= 4;
    }
}

// The vehicle-only team's ground cost around the element; 0 when a step
// leaves the map.
long VehicleGroundCost(const BattleVehicle& v, int tile, int element) {
    // Starts from the element's own cost plus its bog and breakdown values, then adds a quarter of
    // the cost of the ground the hull would cover. The result serves as a divisor in
    // EvaluatePosition, so dearer ground weakens the protection.
    const int column = MobilityColumnOf(v);
    const MapElementType& type = TileElementType(tile, element);
    long g = static_cast<long>(type.classCost[column]) + ElementBogValue(type) + 5L * ElementBreakdownValue(type);
    const int hull = HullOctant(v);
    const int size = VehicleSize(&v);
    for (int d = 0; d < 8; ++d) {
        // The direction relative to the hull: 0, 1 and 7 lie ahead, 3, 4 and 5 behind, 2 and 6 to
        // the sides. A size 3 vehicle is checked three steps ahead and behind but one step
        // sideways.
        const int rel = ((d - hull) % 8 + 8) % 8;
        const bool alongHull = rel == 0 || rel == 1 || rel == 7 || rel == 3 || rel == 4 || rel == 5;
        const int steps = 1 + (alongHull && size > 1 ? 1 : 0) + (alongHull && size > 2 ? 1 : 0);
        int t = tile, e = element;
        for (int n = 0; n < steps; ++n) {
            // StepInDirection advances t and e in place, so successive steps continue outward. The
            // caller must treat the 0 returned here as a special case before dividing.
            if (StepInDirection(d, &t, &e, 1) < 0 || !IsTileOnMap(t)) return 0;
            g += TileElementType(t, e).classCost[column] / 4;
        }
    }
    return g;
}

// The sight flag toward the enemy: 1 on the enemy's tile or with a clear
// trace to it.
bool SightToEnemy(const PositionRequest& q, int tile, int element) {
    const BattleTeam* enemy = q.enemy;
    // An enemy team that is off the map is dropped, and the request's enemy tile is used with a
    // centre element, stance 2 and no vehicle size.
    if (enemy != nullptr && !IsTileOnMap(enemy->tile)) enemy = nullptr;
    const int targetTile = enemy != nullptr ? enemy->tile : q.enemyTile;
    if (!IsTileOnMap(targetTile)) return false;
    if (tile == targetTile || (enemy != nullptr && tile == enemy->tile)) return true;
    const BattleVehicle* enemyVehicle = enemy != nullptr && IsVehicleTeam(*enemy) ? TeamVehicle(*enemy) : nullptr;
    const int targetElement = enemy != nullptr ? ElementOrCentre(enemy->element) : 5;
    const int targetStance = enemy != nullptr ? std::min<int>(enemy->postureClass, 2) : 2;
    const bool viewerVehicle = q.vehicle != nullptr;
    const int viewerStance = q.soldier != nullptr ? std::min<int>(q.soldier->posture, 2) : 2;
    int obstruction = 0, blockTile = -1, blockElement = -1, endTile = -1, endElement = -1;
    TraceLineOfSight(tile, element, viewerStance, viewerVehicle ? VehicleSize(q.vehicle) : 0, viewerVehicle ? 1 : 0,
                     targetTile, targetElement, targetStance, VehicleSize(enemyVehicle), enemyVehicle != nullptr ? 1 : 0,
                     &obstruction, &blockTile, &blockElement, &endTile, &endElement, nullptr);
    // Both tests are needed: the obstruction must stay within the limit and the trace must
    // actually have ended on the target's tile.
    return obstruction <= kSightBlocked && endTile == targetTile;
}

bool CellHeldBySideAlone(int tile, int side) {
    return IsCellHeldBySide(TileX(tile) / kCellTiles, TileY(tile) / kCellTiles, side);
}

}  // namespace

// Penalty for occupied elements around this one, later subtracted from the base of 256. The two
// occupancy words are merged, so an element set in both counts once. On the current tile one
// neighbour is taken off the count. Weight 64 with three neighbours gives 64 * 3 * 16 / 512 = 6.
int ElementCrowding(int tile, int element, int weight, int currentTile) {
    if (!IsTileOnMap(tile) || element < 0 || element > 15) return 0;
    const MapTile& t = MapTileAt(tile);
    const unsigned occupied = static_cast<unsigned>(t.soldierCountLow | t.soldierCountHigh) & 0xFFFFu;
    int n = std::popcount(static_cast<unsigned>(ElementNeighbourMasks[element]) & occupied);
    if (tile == currentTile && n > 0) --n;
    return weight * n * 16 / 512;
}

// Values one place for exactly one mover, a soldier or a vehicle; passing both or neither returns
// 0, as does a place the mover cannot occupy. It sums the two protection figures over eight
// directions, combines them with cover in PlaceValue and applies the preferences last.
int EvaluatePosition(const BattleSoldier* soldier, BattleVehicle* vehicle, int currentTile, int currentElement,
                     int tile, int element, int threatMask, int sideMask, int moveDistance, bool coverPref,
                     bool firePref, bool sightFlag, bool keepFlag, int posture, bool forcedBuilding) {
    if (!IsTileOnMap(tile) || element < 0 || element > 15) return 0;
    if ((soldier == nullptr) == (vehicle == nullptr)) return 0;
    const BattleTeam* team = soldier != nullptr ? SoldierTeam(*soldier) : VehicleOwner(*vehicle);
    const MapElementType& type = TileElementType(tile, element);
    const bool threatened = team != nullptr && team->threatenedDirections != 0;
    const bool onBuilding = GetTileBuildingCode(tile, element) != 0;
    // The roof reduction needs a team for which GetTeamWeaponRange reports a nonzero result, and a
    // forced building order cancels it.
    const bool roofDivide = team != nullptr && !forcedBuilding && HasFlag(type, kElemFlagRoof) &&
                            GetTeamWeaponRange(*team, 2, nullptr, -1);
    const bool currentSpot = tile == currentTile && element == currentElement;
    const int side = soldier != nullptr ? soldier->side : vehicle->side;
    const int cover = ElementCoverValue(type);
    long sa = 0, sb = 0;
    int moveCost = 0;
    long p1 = 100, p2 = 100;

    if (soldier != nullptr) {
        if (posture < 0 || posture > 2) return 0;
        // The soldier's own place is left out of the occupancy test; otherwise he would refuse the
        // spot he already holds.
        if (GetOccupancyExceptSelf(tile, element, soldier->tile, soldier->element, false) != 0) return 0;
        if (type.footCost[posture] == 0) return 0;
        const WeaponTypeRecord* weapon = SelectedWeaponType(*soldier);
        // Leaving the soldier's actual place costs the selected weapon's set-up time. This
        // compares with his own tile, not with currentTile, which is -1 during set-up.
        if (weapon != nullptr && !(tile == soldier->tile && element == soldier->element))
            moveCost = weapon->setUpTime;
        // A threatened team under order kind 11 or 4 ignores that cost. `threatened` already
        // implies a team, which the dereference depends on.
        if (threatened && (team->currentOrder.kind == 11 || team->currentOrder.kind == 4)) moveCost = 0;
        for (int k = 0; k < 8; ++k) {
            int a = 0, b = 0;
            ComputeFootProtection(*soldier, soldier->slots[kBodySlot].code, tile, element, posture, k, 0, &a, &b);
            WeighDirection(k, threatMask, sideMask, roofDivide, onBuilding, threatened, &a, &b);
            sa += a;
            sb += b;
        }
    } else {
        int score1 = 100, score2 = 100;
        // The vehicle must fit both as its hull points now and as the team faces; without a valid
        // team facing both checks use the hull. The two scores act as percentages in turn, so 80
        // and 50 reduce a sum of 1000 to 400.
        const int teamOctant = team != nullptr && team->facing <= 7 ? team->facing : HullOctant(*vehicle);
        if (!CanVehicleStandAt(*vehicle, tile, element, HullOctant(*vehicle), nullptr, &score1)) return 0;
        if (!CanVehicleStandAt(*vehicle, tile, element, teamOctant, nullptr, &score2)) return 0;
        p1 = score1;
        p2 = score2;
        const bool vehicleOnly = team != nullptr && IsVehicleOnlyTeam(*team);
        const long g = vehicleOnly ? VehicleGroundCost(*vehicle, tile, element) : 1;
        for (int k = 0; k < 8; ++k) {
            int a = 0, b = 0;
            ComputeVehicleProtection(*vehicle, tile, element, k, &a, &b);
            if (vehicleOnly) {
                // Ground running off the map removes the protection but does not refuse the place,
                // which can still score through its cover value.
                if (g == 0) {
                    a = b = 0;
                } else {
                    // Protection is divided by ground cost with a floor of 1: a 300 and b 60 at
                    // cost 40 become 10 and 2. The raw value is saved first because a direction
                    // without protection must end at 1, not at its share of the added 100.
                    const int raw = a;
                    a = static_cast<int>(std::max<long>(1, (a + 100L) / g));
                    b = static_cast<int>(std::max<long>(1, (b + 20L) / g));
                    if (raw == 0) a = 1;
                }
            } else if (a != 0) {
                // The bonus goes to directions that already have some protection; an open
                // direction stays at 0.
                a += 50;
            }
            WeighDirection(k, threatMask, sideMask, roofDivide, onBuilding, threatened, &a, &b);
            sa += a;
            sb += b;
        }
    }

    // Cover enters x once and y three times, so good cover raises the product even where
    // directional protection is poor.
    const long x = (sa + cover) * p1 / 100 * p2 / 100;
    const long y = (sb + 3L * cover) * p1 / 100 * p2 / 100;
    int v = PlaceValue(team, side, x, y, moveDistance, moveCost, tile, element, forcedBuilding, currentSpot, keepFlag,
                       sightFlag);
    // Under ordered command 14 an unthreatened mover that already has sight gets a doubled current
    // spot, which favours holding it.
    if (currentSpot && !threatened && team != nullptr && team->orderedCommand.kind == 14 && sightFlag)
        v = Saturate(2L * v);
    return WithPreferences(v, coverPref, firePref, sightFlag);
}

// On entry *tile and *element hold the current spot; they are overwritten just when a place scores
// above 0. A return of 0 means nothing was found and leaves them as they were.
int ChooseBestPosition(const PositionRequest& q, int* tile, int* element) {
    if (q.team == nullptr || tile == nullptr || element == nullptr) return 0;
    if ((q.soldier == nullptr) == (q.vehicle == nullptr)) return 0;
    if (!IsTileOnMap(q.centreTile)) return 0;
    BattleTeam& team = *q.team;
    const bool setup = IsSettingUp();
    const int centreElement = ElementOrCentre(q.centreElement);

    // 1. The current spot, the masks and the forced building.
    int curTile = -1, curElement = -1;
    // During set-up the current spot stays at -1, so no place counts as current and the move
    // distance is 0.
    if (!setup && IsTileOnMap(*tile)) {
        curTile = *tile;
        curElement = ElementOrCentre(*element);
    }
    // Without known threats the spotted directions and the team's facing stand in, and an empty
    // side mask falls back to the default facing. Otherwise WeighDirection would quarter the
    // directions alike and lose the sense of a front.
    int threatMask = team.threatenedDirections;
    if (threatMask == 0) threatMask = team.spottedDirections | DirectionBit(team.facing);
    int sideMask = q.soldier != nullptr ? q.soldier->threatMask[1] : q.vehicle->threatMask[1];
    if (sideMask == 0) {
        int facing = 0;
        sideMask = GetTeamDefaultFacing(team, &facing);
    }
    const bool forcedBuilding = GetTileBuildingCode(q.centreTile, centreElement) == 256 && team.forcedOrder == 1;
    const bool centreBuilding = GetTileBuildingCode(q.centreTile, centreElement) != 0;

    const bool vehicleOnly = IsVehicleOnlyTeam(team);
    const bool gunTeam = IsGunTeam(team);
    const bool vehicleTeam = IsVehicleTeam(team);
    const TeamTypeRecord* teamType = TeamTypeOf(team);
    const int teamTypeClass = teamType != nullptr ? teamType->teamClass : -1;
    const int teamTypeCommandClass = teamType != nullptr ? teamType->commandClass : -1;
    // The mover of a crew-inside team is its vehicle, even when a soldier asks.
    BattleVehicle* mover = q.vehicle != nullptr ? q.vehicle : (vehicleOnly ? TeamVehicle(team) : nullptr);
    const int column = mover != nullptr ? MobilityColumnOf(*mover) : 0;
    const bool lesson = CurrentBattleState().gameKind == 4;
    const bool destBridge = IsTileOnMap(team.destTile) &&
                            HasFlag(TileElementType(team.destTile, ElementOrCentre(team.destElement)), kElemFlagBridge);
    const bool isGunner = q.soldier != nullptr && team.gunner != -1 && q.soldier->id == team.gunner;
    const bool isLoader = q.soldier != nullptr && team.loader != -1 && q.soldier->id == team.loader;
    const BattleMap& map = CurrentBattleMap();
    const int cx = TileX(q.centreTile), cy = TileY(q.centreTile);

    int best = 0, bestTile = -1, bestElement = -1;
    // 2. Ring 0, then ring 1 in ring order.
    for (int r = 0; r <= 1; ++r) {
        const SquareRing& ring = SquareRings[r];
        for (int i = 0; i < ring.count; ++i) {
            const int x = cx + ring.steps[i].dx, y = cy + ring.steps[i].dy;
            if (x < 0 || y < 0 || x >= map.width || y >= map.height) continue;
            const int t = y * map.width + x;
            const MapTile& mt = MapTileAt(t);
            // Gun teams are kept off tiles containing a building element unless their type's class
            // is 14.
            if (gunTeam && teamTypeClass != 14 && TileHasBuildingElement(t)) continue;
            // 255 has all eight side bits set, meaning the tile is closed from every direction for
            // this kind of mover.
            const uint8_t pass = vehicleOnly ? mt.blockedSides[column] : mt.footBlockedSides;
            if (pass == 255 || (mt.flags & kTileBuildingBurns) != 0) continue;
            // Deployment limits places to cells held by the side alone and allowed for the team;
            // game kind 4 skips this. Vehicle-only teams are also kept off the top and bottom map
            // rows.
            if (q.deployCheck && !lesson) {
                if (!CellHeldBySideAlone(t, team.side) ||
                    !IsPositionAllowedForTeam(x / kCellTiles, y / kCellTiles, &team, false))
                    continue;
                if (vehicleOnly && (y == 0 || y == map.height - 1)) continue;
            }

            // 3. The elements of the tile.
            for (int j = 0; j < kElementsPerTile; ++j) {
                const MapElementType& type = TileElementType(t, j);
                // On foot one passable posture is enough here; EvaluatePosition later tests the
                // posture actually used.
                if (vehicleOnly) {
                    if (type.classCost[column] == 0) continue;
                } else if (type.footCost[0] == 0 && type.footCost[1] == 0 && type.footCost[2] == 0) {
                    continue;
                }
                // Two distances with different uses: m from the current spot feeds the movement
                // penalty, dC from the centre limits the spread and breaks near ties.
                const int m = setup || curTile < 0 ? 0 : GetElementDistance(curTile, curElement, t, j, true);
                const int dC = GetElementDistance(q.centreTile, centreElement, t, j, true);
                if (HasFlag(type, kElemFlagBridge) && !destBridge) continue;
                // Outside set-up, a close request, or a gunner whose status code is not 8, stays
                // within 3 of the centre; others get the limit from ChooseMovementMode.
                const int spread = (!setup && (q.close || (isGunner && q.soldier->statusCode != 8)))
                                       ? 3
                                       : ChooseMovementMode(team, q.centreTile, centreElement, t, j, false);
                if (dC > spread) continue;
                // The step-cost lookup takes the command class (0..20), not the battle class.
                if (setup && GetStepCost(teamTypeCommandClass, t, q.centreTile, j, centreElement) == 0) continue;

                // The trace runs just when a preference is set. With neither, sight is false, so
                // the halving of a kept spot and the doubling for command 14 do not apply either.
                const bool sight = (q.coverPref || q.firePref) && SightToEnemy(q, t, j);
                int base;
                // The base rewards a place that needs little turning, for vehicles, or has few
                // neighbours, for foot soldiers. Crewmen and gun teams take the full 256.
                if (vehicleOnly && mover != nullptr) base = 256 - GetVehicleTurnTime(*mover, t, j);
                else if (q.soldier == nullptr || q.soldier->kind == kKindCrewman || gunTeam) base = 256;
                else base = 256 - ElementCrowding(t, j, q.crowdWeight, curTile);

                long v = EvaluatePosition(q.soldier, q.vehicle, curTile, curElement, t, j, threatMask, sideMask, m,
                                          q.coverPref, q.firePref, sight, q.keepFlag, centreBuilding ? 1 : 0,
                                          forcedBuilding);

                // Crowding by the team's own members and by the side's vehicles.
                if (!vehicleTeam && q.soldier != nullptr) {
                    // A team-mate already heading for this element cuts the value to a quarter, so
                    // 400 with two such mates falls to 100 and then 25. If the mate is the gunner,
                    // the element is given up to him entirely.
                    for (int k = 0; k < kMemberSlots && v != 0; ++k) {
                        const BattleSoldier* o = MemberAt(team, k);
                        if (o == nullptr || o == q.soldier) continue;
                        if (o->stepTargetTile != t || o->stepTargetElement != j) continue;
                        v = (team.gunner != -1 && o->id == team.gunner) ? 0 : v / 4;
                    }
                } else if (vehicleOnly && !q.deployCheck && v > 1) {
                    // Another of the side's vehicles within 10 lowers the value to 1 rather than
                    // 0, so a crowded place remains a last resort. The mover itself, vehicles
                    // without an owner, those with damage 8 or more and those in movement state 4
                    // are ignored.
                    const int count = VehicleCount(team.side);
                    for (int k = 0; k < count; ++k) {
                        const BattleVehicle& o = VehicleAt(team.side, k);
                        if (&o == mover || o.ownerTeam < 0 || o.damage >= 8 || o.movementState == 4) continue;
                        if (!IsTileOnMap(o.tile)) continue;
                        if (GetElementDistance(o.tile, o.element, t, j, false) <= 10) {
                            v = 1;
                            break;
                        }
                    }
                }

                // Spacing along the team's facing.
                if (q.soldier != nullptr && !isGunner && !isLoader && team.facing <= 7 && dC > 0 && dC < spread) {
                    const int d = DirectionBetween(q.centreTile, centreElement, t, j);
                    if (d >= 0 && d <= 7) {
                        const int rel = ((team.facing - d) % 8 + 8) % 8;
                        if (rel == 2 || rel == 4) v += dC;
                    }
                }

                // A value of 640 gains at most 20. The draw happens once per surviving element, so
                // adding or reordering filters above changes the random sequence for whatever
                // follows.
                if (!setup && v > 0) v += GameRandom() % (v / 32 + 1);  // draw: the element's random share
                // Refused places get no base, except the centre itself outside set-up: it receives
                // one even at value 0, so it can still be chosen when its surroundings fail.
                if (v > 0 || (!setup && dC == 0)) v += base - dC;
                // Strictly greater, so a tie below the cap keeps the earlier place, and the centre
                // tile is visited first.
                if (v > best) {
                    best = Saturate(v);
                    bestTile = t;
                    bestElement = j;
                }
            }
        }
    }
    if (best > 0) {
        *tile = bestTile;
        *element = bestElement;
    }
    return best;
}

// Searches the rings around a tile for one that is higher, hidden or further from the enemy,
// limited to directions near the side's entry direction and outside avoidMask. Returns the start
// tile when nothing beats it or the input is unusable.
int FindSaferTile(const BattleTeam& team, int tile, int avoidMask, int range) {
    if (!IsTileOnMap(tile) || (team.side != 0 && team.side != 1)) return tile;
    const BattleTeam* enemy = FindEnemyTeamInReach(team, nullptr, true);
    // Without an enemy in reach the reference is the start tile itself, so d0 is 0 and distance
    // then measures how far the team withdraws.
    const int ref = enemy != nullptr && IsTileOnMap(enemy->tile) ? enemy->tile : tile;
    const int entry = SideEntryDirection(team.side);
    // 131 is bits 0, 1 and 7, a direction and its two neighbours, turned to the entry direction.
    // An invalid entry direction leaves the mask empty, and the start tile is returned.
    const int allowed = (entry >= 0 && entry <= 7) ? RotateDirectionMask(131, entry) : 0;

    const bool foot = !IsVehicleTeam(team);
    auto height = [&](int t) {
        if (team.teamClass == 3) return 0;
        return static_cast<int>(MapTileAt(t).highestFloor);
    };
    int best = tile;
    // The start tile counts with its height alone and no distance, so a tile at least as far from
    // the enemy wins easily.
    long bestValue = height(tile), bestDistance = 0;
    const int d0 = GetElementDistance(ref, 5, tile, 5, false);
    if (range < 2) return tile;
    range = std::min(range, 6);  // the ring table holds rings 0..5
    const BattleMap& map = CurrentBattleMap();
    const int cx = TileX(tile), cy = TileY(tile);
    // Range 6 covers rings 1 to 5; ring 0 is the start tile, already entered as the best.
    for (int r = 1; r <= range - 1; ++r) {
        const SquareRing& ring = SquareRings[r];
        for (int i = 0; i < ring.count; ++i) {
            const int x = cx + ring.steps[i].dx, y = cy + ring.steps[i].dy;
            if (x < 0 || y < 0 || x >= map.width || y >= map.height) continue;
            const int c = y * map.width + x;
            const int d = DirectionBetween(tile, 5, c, 5);
            const int bit = DirectionBit(d);
            // An unknown direction yields bit 0 and is rejected by the second test.
            if ((bit & avoidMask) != 0 || (bit & allowed) == 0) continue;
            const MapTile& mt = MapTileAt(c);
            if ((mt.flags & kTileBuildingBurns) != 0) continue;
            // Vehicle teams get one constant instead of a height, so their choice rests on sight
            // and distance.
            const int h = foot ? static_cast<int>(mt.highestFloor) : 102;
            const int dist = GetElementDistance(c, 5, ref, 5, false);
            long value, distance;
            // An exit tile outweighs ordinary ground through its fixed 2000 and fourfold distance,
            // without a sight trace.
            if (CanTeamExitAt(team, c)) {
                value = 2000;
                distance = 4L * dist;
            } else {
                int obstruction = 0, bt = -1, be = -1, et = -1, ee = -1;
                TraceLineOfSight(c, 5, 2, 0, 0, ref, 5, 2, 0, 0, &obstruction, &bt, &be, &et, &ee, nullptr);
                const bool clear = obstruction <= kSightBlocked;
                // A blocked line to the enemy doubles the height: height 4 at distance 20 scores
                // 24 in view and 28 when hidden. On height 0 hiding brings nothing.
                value = clear ? h : 2L * h;
                distance = dist;
            }
            // The sum must improve and the tile must not be nearer the enemy than the start.
            const bool better = bestValue + bestDistance < value + distance && distance >= d0;
            // With an enemy closer than 15 and AI order 2 or 3, the first tile beyond 15 is taken
            // even if its sum is lower. This applies while the start is still the best; later
            // tiles must beat the one taken.
            const bool flee = best == tile && d0 < 15 && distance > 15 && enemy != nullptr &&
                              (team.aiOrder.kind == 2 || team.aiOrder.kind == 3);
            if (better || flee) {
                best = c;
                bestValue = value;
                bestDistance = distance;
            }
        }
    }
    return best;
}

// Falls back one cell toward the side's entry direction and refines the spot with FindSaferTile.
// With no cell there the team keeps its tile.
int FindFallBackTile(const BattleTeam& team) {
    if (!IsTileOnMap(team.tile) || (team.side != 0 && team.side != 1)) return team.tile;
    const int column = TileX(team.tile) / kCellTiles, row = TileY(team.tile) / kCellTiles;
    const int entry = SideEntryDirection(team.side);
    const int cell = GetNeighbourCellIndex(entry, column, row);
    if (cell < 0) return team.tile;
    // Under ordered command 2 or 3 a team already on a tile of obstacle value 150 or more searches
    // around itself instead of moving to the next cell.
    if ((team.orderedCommand.kind == 2 || team.orderedCommand.kind == 3) && MapTileAt(team.tile).obstacleValue >= 150)
        return FindSaferTile(team, team.tile, team.spottedDirections, 6);
    const int columns = CurrentBattleMap().width / kCellTiles;
    // The cell index counts row by row, so remainder and quotient recover column and row: with 10
    // columns, cell 23 is column 3, row 2.
    const int centre = CellSubTileIndex(cell % columns, cell / columns, -1);
    return FindSaferTile(team, centre, team.spottedDirections, 6);
}
