// libFuzzer target: step costs and finished steps over arbitrary ground and
// units. The bytes choose a small map (6..24 tiles a side, partial macro-cell
// columns and rows included) of demo elements (open ground, roads, water,
// walls, hedges, brush, mud, marsh, woods, craters, houses, a bridge,
// minefields) with their heights, the weather, and per side up to 8 foot
// teams and 3 vehicle teams at chosen places (foot soldiers at most two an
// element, vehicles never within three elements of each other). Then a list
// of operations: the four step-cost functions with any place, direction,
// posture and move code (off the map and out of range included), finished
// soldier steps toward any element, finished drive steps with any movement
// state, speed, ground state and drive target, and PushSoldierAside at any
// element. After every operation the occupancy marks must match the units'
// positions: each element's soldier count is that of the able foot soldiers
// on it, and its vehicle bit that of the vehicles within one element.
// Nothing may end in a fatal lookup (the exit hook aborts) or undefined
// behaviour.
//   The demo tables are read from $VARNOK_GAME_DIR/Data/Base, else from the
//   source tree's data/game/Data/Base.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "../tools/battle_tool/SyntheticForces.h"
#include "support/BattleSetup.h"
#include "support/FuzzBytes.h"
#include "battle/map/BattleMap.h"
#include "battle/map/ControlCells.h"
#include "battle/map/Fires.h"
#include "battle/map/MapDamage.h"
#include "battle/map/MapElements.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/TileQueries.h"
#include "battle/map/TileTerrain.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/Movement.h"
#include "battle/sim/StepCosts.h"
#include "battle/units/RecordingUnitHooks.h"
#include "battle/units/UnitMapHooks.h"
#include "data/DataTables.h"
#include "data/Nations.h"
#include "platform/process.h"
#include "rules/GameRandom.h"

namespace {
constexpr int kMaxFootTeams = 8;
constexpr int kMaxVehicleTeams = 3;
constexpr int kMaxOperations = 64;

// Demo element ids (data/game/Data/Base/elements.txt).
constexpr int kGround[] = {0, 0, 0, 1, 2, 3, 4, 5, 7, 9, 10, 11, 12, 13, 14, 15, 18, 19, 33, 44, 224, 309, 364, 365};

struct Setup : fuzzsupport::BattleSetup {
    Setup() : BattleSetup("fuzz_sim_movement") {
        ResizeFireTable(kFireSlots);
        ResizeMapDamageTable(kMapDamageSlots);
        types.RequireOrAbort("fuzz_sim_movement", "side %d lacks a foot or a vehicle team type", true);
    }
};

using fuzzsupport::Bytes;

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz_sim_movement: %s\n", what);
    std::abort();
}

bool Placed(int tile, int element) { return IsTileOnMap(tile) && element >= 0 && element < 16; }

// Whether a soldier stands marked on the map: able (health below 3, not gone
// or led off) and not riding inside a vehicle.
bool Marked(const BattleSoldier& s) {
    if (!Placed(s.tile, s.element) || s.health >= kHealthIncapacitated || s.kind == kKindGone || s.kind == kKindPrisoner)
        return false;
    const BattleTeam* t = SoldierTeam(s);
    return t == nullptr || !IsVehicleOnlyTeam(*t);
}

// The marks the units' positions call for against the map's.
void CheckMarks() {
    const BattleMap& m = CurrentBattleMap();
    std::vector<int> soldiers(static_cast<size_t>(m.tileCount) * 16, 0);
    std::vector<uint8_t> vehicles(static_cast<size_t>(m.tileCount) * 16, 0);
    for (int side = 0; side < 2; ++side) {
        for (const BattleSoldier& s : CurrentBattleUnits().sides[side].soldiers)
            if (Marked(s)) ++soldiers[static_cast<size_t>(s.tile) * 16 + s.element];
        for (const BattleVehicle& v : CurrentBattleUnits().sides[side].vehicles) {
            if (!Placed(v.tile, v.element)) continue;
            vehicles[static_cast<size_t>(v.tile) * 16 + v.element] = 1;
            for (int d = 0; d < 8; ++d) {
                int t = v.tile, e = v.element;
                if (StepInDirection(d, &t, &e, 1) == 1) vehicles[static_cast<size_t>(t) * 16 + e] = 1;
            }
        }
    }
    for (int tile = 0; tile < m.tileCount; ++tile)
        for (int e = 0; e < 16; ++e) {
            const size_t i = static_cast<size_t>(tile) * 16 + e;
            Check(soldiers[i] <= 2, "three soldiers on one element");
            const MapTile& t = m.tiles[static_cast<size_t>(tile)];
            const int marks = ((t.soldierCountLow >> e) & 1) + ((t.soldierCountHigh >> e) & 1);
            Check(marks == soldiers[i], "the soldier marks differ from the soldiers' positions");
            Check(((t.vehicleMask >> e) & 1) == vehicles[i], "the vehicle marks differ from the vehicles' positions");
        }
}

int ElementX(int tile, int element) { return tile % CurrentBattleMap().width * 4 + element % 4; }
int ElementY(int tile, int element) { return tile / CurrentBattleMap().width * 4 + element / 4; }

// A place from two bytes: mostly on the map, sometimes off it or bad.
void PlaceFrom(Bytes& in, int* tile, int* element) {
    const int tiles = CurrentBattleMap().tileCount;
    const int t = in.Next16();
    *tile = t % 32 == 31 ? (t % 3 == 0 ? -1 : tiles + t % 7) : t % tiles;
    const int e = in.Next();
    *element = e % 64 == 63 ? 16 + e % 5 : e % 16;
}

// A neighbour of a unit's place in a direction, or the place itself.
void NeighbourOf(int tile, int element, int direction, int* outTile, int* outElement) {
    *outTile = tile;
    *outElement = element;
    if (direction >= 0 && direction < 8 && Placed(tile, element)) StepInDirection(direction, outTile, outElement, 1);
}

bool FarFromVehicles(int tile, int element) {
    for (int side = 0; side < 2; ++side)
        for (const BattleVehicle& v : CurrentBattleUnits().sides[side].vehicles) {
            if (!Placed(v.tile, v.element)) continue;
            const int dx = std::abs(ElementX(v.tile, v.element) - ElementX(tile, element));
            const int dy = std::abs(ElementY(v.tile, v.element) - ElementY(tile, element));
            if (std::max(dx, dy) < 3) return false;
        }
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    Bytes in(data, size);
    BattleMap& map = setup.map;
    const int width = 6 + in.Next() % 19, height = 6 + in.Next() % 19;
    InitEmptyMap(map, width, height);
    for (int tile = 0; tile < map.tileCount; ++tile) {
        const int ground = kGround[static_cast<size_t>(in.Next()) % std::size(kGround)];
        const int height8 = in.Next() % 4 == 0 ? in.Next() % 48 : 0;
        for (int e = 0; e < 16; ++e) {
            MapTile& t = map.tiles[static_cast<size_t>(tile)];
            const int variant = in.Next();
            t.elementId[e] = static_cast<int16_t>(variant % 4 == 0 ? kGround[static_cast<size_t>(variant / 4) % std::size(kGround)]
                                                                  : ground);
            t.elementHeight[e] = static_cast<uint8_t>(height8 + (variant % 8 == 1 ? 12 : 0));
        }
    }
    DeriveAllTiles();
    SizeControlCells(map);
    ResetMapDamageTable();
    map.weatherCode = in.Next() % 8;
    SetRandomSeed(in.Next16());

    BattleUnits units;
    BattleUnits* previousUnits = SetCurrentBattleUnits(&units);
    BattleState state;
    BattleState* previousState = SetCurrentBattleState(&state);
    units.battle.setupPhase = false;
    units.battle.battlePhase = true;
    setup.hooks.log.clear();

    std::vector<synthetic::TeamShape> sides[2];
    for (int side = 0; side < 2; ++side) {
        const int foot = in.Next() % (kMaxFootTeams + 1), vehicles = in.Next() % (kMaxVehicleTeams + 1);
        for (int i = 0; i < foot; ++i) sides[side].push_back(synthetic::TeamShape{setup.types.foot[side], 1 + in.Next() % 6, -1});
        for (int i = 0; i < vehicles; ++i) {
            const TeamTypeRecord& tt = TeamTypeAt(side, setup.types.vehicle[side]);
            sides[side].push_back(synthetic::TeamShape{setup.types.vehicle[side], 2 + in.Next() % 3, tt.variant[0]});
        }
    }
    synthetic::ResetWeapons(sides);
    for (int side = 0; side < 2; ++side) synthetic::BuildSide(side, sides[side]);

    // Places: vehicles first (apart), then the foot soldiers (two an element at most).
    for (int side = 0; side < 2; ++side)
        for (BattleVehicle& v : units.sides[side].vehicles) {
            for (int attempt = 0; attempt < 8; ++attempt) {
                const int tile = in.Next16() % map.tileCount, element = in.Next() % 16;
                if (!FarFromVehicles(tile, element)) continue;
                v.tile = static_cast<int16_t>(tile);
                v.element = static_cast<uint8_t>(element);
                v.mount[0].facing = v.mount[0].desiredFacing = static_cast<int16_t>(in.Next() % 128);
                AddElementOccupant(tile, element, 3, side);
                break;
            }
        }
    for (int side = 0; side < 2; ++side)
        for (BattleSoldier& s : units.sides[side].soldiers) {
            const BattleTeam* team = SoldierTeam(s);
            if (team != nullptr && IsVehicleOnlyTeam(*team)) {
                if (const BattleVehicle* v = TeamVehicle(*team)) {
                    s.tile = v->tile;
                    s.element = v->element;
                }
                continue;
            }
            const int tile = in.Next16() % map.tileCount, element = in.Next() % 16;
            int there = 0;
            for (const SideUnits& other : units.sides)
                for (const BattleSoldier& o : other.soldiers) there += Marked(o) && o.tile == tile && o.element == element;
            if (there >= 2) continue;  // full: the soldier stays off the map
            s.tile = static_cast<int16_t>(tile);
            s.element = static_cast<uint8_t>(element);
            s.posture = static_cast<uint8_t>(in.Next() % 3);
            AddElementOccupant(tile, element, 1, side);
        }
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < TeamsInUse(side); ++i) UpdateTeamPosition(TeamAt(side, i), false);
    CheckMarks();

    for (int n = 0; n < kMaxOperations && !in.Done(); ++n) {
        const int side = in.Next() % 2;
        SideUnits& u = units.sides[side];
        const int op = in.Next() % 6;
        if (op <= 1 && !u.soldiers.empty()) {
            BattleSoldier& s = u.soldiers[static_cast<size_t>(in.Next()) % u.soldiers.size()];
            s.posture = static_cast<uint8_t>(in.Next() % 4);  // 3: no posture
            s.data.attributeA = static_cast<int16_t>(in.Next16() % 700 - 50);
            s.load[1] = static_cast<int16_t>(in.Next() % 200);
            s.health = static_cast<uint8_t>(s.health < kHealthIncapacitated ? 1 + in.Next() % 2 : s.health);
            int tile, element;
            const int direction = in.Next() % 10 - 1;
            if (in.Next() % 4 == 0) PlaceFrom(in, &tile, &element);
            else NeighbourOf(s.tile, s.element, direction, &tile, &element);
            if (in.Next() % 2 == 0) {
                s.stepTargetTile = static_cast<int16_t>(tile);
                s.stepTargetElement = static_cast<uint8_t>(element);
            }
            const int code = SOL_ACT_MOVE_SLOW + in.Next() % 4;  // 22: not a move code
            int hint = 0, st = 0, se = 0;
            const int32_t c = SoldierStepCost(s, code, tile, element, &hint, &st, &se);
            Check(c >= 0, "a negative soldier step time");
            Check(hint == 255 || (hint >= 0 && hint <= 2), "a posture hint outside 0..2");
            if (op == 1 && Marked(s) && Placed(tile, element)) {
                ActionSlot& body = s.slots[kBodySlot];
                body.code = code;
                body.targetTile = static_cast<int16_t>(tile);
                body.targetElement = static_cast<uint8_t>(element);
                body.facing = static_cast<uint8_t>(direction & 7);
                SoldierMoveStep(s);
            }
        } else if (op == 2) {
            int fromTile, fromElement, toTile, toElement;
            PlaceFrom(in, &fromTile, &fromElement);
            const int direction = in.Next() % 10 - 1;
            NeighbourOf(fromTile, fromElement, direction, &toTile, &toElement);
            const int32_t c = ElementStepCost(in.Next() % 7 - 1, fromTile, fromElement, toTile, toElement, direction,
                                              in.Next() % 2 == 0);
            (void)c;
            int bt = -1, be = -1;
            if (!u.soldiers.empty())
                BridgeStepCost(&u.soldiers[static_cast<size_t>(in.Next()) % u.soldiers.size()], nullptr, direction, &bt, &be);
        } else if (!u.vehicles.empty()) {
            BattleVehicle& v = u.vehicles[static_cast<size_t>(in.Next()) % u.vehicles.size()];
            if (!Placed(v.tile, v.element)) continue;
            v.speed = static_cast<int16_t>(in.Next16() % 1200 - 100);
            v.groundState = in.Next() % 5;
            v.movementState = 1 + in.Next() % 6;
            int tile, element;
            const int direction = in.Next() % 10 - 1;
            if (in.Next() % 4 == 0) PlaceFrom(in, &tile, &element);
            else NeighbourOf(v.tile, v.element, direction, &tile, &element);
            v.driveTile = static_cast<int16_t>(tile);
            v.driveElement = static_cast<uint8_t>(element);
            if (op == 3) {
                bool close = false;
                int st = 0, se = 0;
                const int32_t c = VehicleStepCost(v, tile, element, in.Next() % 10 - 1, &close, &st, &se);
                Check(c == 0 || c >= 4, "a vehicle step time between 1 and 3");
            } else if (op == 4) {
                v.nextTile = static_cast<int16_t>(tile);
                v.nextElement = static_cast<uint8_t>(element);
                BattleTeam* owner = VehicleOwner(v);
                BattleSoldier* driver = owner != nullptr ? FindSoldier(v.side, v.seats[kSeatDriver]) : nullptr;
                if (driver == nullptr && owner != nullptr) driver = MemberAt(*owner, 0);
                if (driver != nullptr) VehicleMoveStep(*driver, v);
            } else {
                const int pushed = PushSoldierAside(v, tile, element);
                Check(pushed == 0 || pushed == 1, "PushSoldierAside answers 0 or 1");
            }
        }
        CheckMarks();
    }

    SetCurrentBattleState(previousState);
    SetCurrentBattleUnits(previousUnits);
    return 0;
}
