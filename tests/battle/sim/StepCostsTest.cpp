// Step costs: the element cost by mobility class, the soldier's and the
// vehicle's step times and the bridge crossing.
#include <gtest/gtest.h>

#include "../BattleFixture.h"
#include "battle/map/TileQueries.h"
#include "battle/map/TileTerrain.h"
#include "battle/sim/StepCosts.h"
#include "battle/units/TeamRules.h"
#include "rules/GameRandom.h"

using namespace battletest;

namespace {

// Spare element ids of the map fixture's table (plain cost-10 rows).
enum : int {
    kCost1 = 20,
    kCost2 = 21,
    kClosed = 22,
    kClosedDeck = 23,
    kNoClimb = 24,
    kCost29 = 25,
    kCost1250 = 26,
    kHazard = 27,
    kBuilding = 28,
    kCost13 = 29,
    kUpperFloor13 = 30,  // cost 13, floor level 1
};

void Costs(maptest::MapTestSupport& m, int id, int foot, int vehicle, uint32_t flags = 0) {
    MapElementType& t = m.map.elements[static_cast<size_t>(id)];
    for (int& c : t.footCost) c = foot;
    for (int& c : t.classCost) c = vehicle;
    t.flags = flags;
}

void Table(maptest::MapTestSupport& m) {
    Costs(m, kCost1, 1, 1);
    Costs(m, kCost2, 2, 2);
    Costs(m, kClosed, 0, 0);
    Costs(m, kClosedDeck, 0, 0, kElemFlagBridge);
    Costs(m, kNoClimb, 10, 10, kElemFlagNoClimbCost);
    Costs(m, kCost29, 29, 29);
    Costs(m, kCost1250, 1250, 1250);
    Costs(m, kHazard, 10, 10, kElemFlagHazard);
    Costs(m, kBuilding, 10, 0, kElemFlagBuilding);
    Costs(m, kCost13, 13, 13);
    Costs(m, kUpperFloor13, 13, 13);
    m.map.elements[kUpperFloor13].floorLevel = 1;
    m.map.elements[309].classCost[3] = 7;
}

// The tile element at element coordinates (x, y) of a map 12 tiles wide.
int TileOf(int x, int y) { return (y / 4) * 12 + x / 4; }
int ElementOf(int x, int y) { return (y % 4) * 4 + x % 4; }

}  // namespace

// ElementStepCost over a hand-made patch: from (20, 20) eastward (direction
// 2) the target is (21, 20), the flanks (21, 19) and (21, 21), the element
// beyond (22, 20).
TEST(StepCostsTest, ElementCostAveragesFlanksRoundsAndClimbs) {
    struct Case {
        const char* name;
        int target, upper, lower, targetHeight, sourceHeight, cls, direction;
        bool roundUp;
        int expected;
    };
    const Case cases[] = {
        {"plain", 0, 0, 0, 0, 0, 3, 2, false, 10},              // (10 + 20 + 10) / 4 + 0.5
        {"flanks 1 and 2 around 1", kCost1, kCost1, kCost2, 0, 0, 3, 2, false, 1},  // 1.25 + 0.5 = 1.75
        {"flanks 1 and 2 rounded up", kCost1, kCost1, kCost2, 0, 0, 3, 2, true, 2},  // 1.25 + 0.99 = 2.24
        {"closed target", kClosed, 0, 0, 0, 0, 3, 2, false, 0},
        {"closed flank", 0, kClosed, 0, 0, 0, 3, 2, false, 0},
        // A closed bridge flank: the target takes element 309's cost (7): (0 + 14 + 10) / 4 + 0.5 = 6.5.
        {"bridge flank", 0, kClosedDeck, 0, 0, 0, 3, 2, false, 6},
        {"climb 15", 0, 0, 0, 20, 5, 3, 2, false, 25},
        {"going down costs nothing", 0, 0, 0, 5, 20, 3, 2, false, 10},
        {"no climbing cost", kNoClimb, 0, 0, 20, 5, 3, 2, false, 10},
        {"class 5", 0, 0, 0, 0, 0, 5, 2, false, 0},
        {"direction 8", 0, 0, 0, 0, 0, 3, 8, false, 0},
        {"direction -1", 0, 0, 0, 0, 0, 3, -1, false, 0},
    };
    for (const Case& c : cases) {
        maptest::MapTestSupport m(12, 12);
        Table(m);
        m.SetAt(21, 20, c.target, c.targetHeight);
        m.SetAt(21, 19, c.upper);
        m.SetAt(21, 21, c.lower);
        m.SetAt(20, 20, 0, c.sourceHeight);
        EXPECT_EQ(ElementStepCost(c.cls, TileOf(20, 20), ElementOf(20, 20), TileOf(21, 20), ElementOf(21, 20),
                                  c.direction, c.roundUp),
                  c.expected)
            << c.name;
    }
}

TEST(StepCostsTest, ElementCostNeedsTheElementBeyondAndBothFlanks) {
    maptest::MapTestSupport m(12, 12);
    Table(m);
    // Toward the east edge: the target is the last column, nothing beyond it.
    EXPECT_EQ(ElementStepCost(3, TileOf(46, 20), ElementOf(46, 20), TileOf(47, 20), ElementOf(47, 20), 2, false), 0);
    // Along the north edge eastward: the north-east flank does not exist.
    EXPECT_EQ(ElementStepCost(3, TileOf(20, 0), ElementOf(20, 0), TileOf(21, 0), ElementOf(21, 0), 2, false), 0);
    // One row in, the same step exists.
    EXPECT_EQ(ElementStepCost(3, TileOf(20, 1), ElementOf(20, 1), TileOf(21, 1), ElementOf(21, 1), 2, false), 10);
    // Bad places never index anything.
    EXPECT_EQ(ElementStepCost(3, -1, 0, TileOf(21, 1), ElementOf(21, 1), 2, false), 0);
    EXPECT_EQ(ElementStepCost(3, TileOf(20, 1), 16, TileOf(21, 1), ElementOf(21, 1), 2, false), 0);
    EXPECT_EQ(ElementStepCost(3, TileOf(20, 1), 0, 144, 0, 2, false), 0);
}

namespace {

// A rifle squad of side 0 whose first member stands alone at (20, 20),
// with no load, condition 512, the team's position and destination on it.
struct SoldierStep {
    BattleFixture f;
    BattleSoldier* s = nullptr;
    BattleTeam* team = nullptr;

    SoldierStep() {
        Table(f.map);
        f.AddTeam(0, kTRifleSquad);
        f.Build();
        team = &f.Team(0, 0);
        EXPECT_EQ(f.Place(0, 0, TileOf(8, 8), 5), 1);
        for (int k = 0; k < kMemberSlots; ++k)
            if (BattleSoldier* m = MemberAt(*team, k)) RemoveElementOccupant(m->tile, m->element, 1);
        s = &f.Member(0, 0, 0);
        Put(20, 20);
        s->posture = 2;
        s->load[1] = 0;
        s->data.attributeA = 512;
        s->health = kHealthFit;
        s->stepTargetTile = -1;
    }
    void Put(int x, int y) {
        s->tile = static_cast<int16_t>(TileOf(x, y));
        s->element = static_cast<uint8_t>(ElementOf(x, y));
        AddElementOccupant(s->tile, s->element, 1, 0);
        team->tile = team->destTile = s->tile;
        team->element = team->destElement = s->element;
    }
    // The coin SoldierStepCost will toss (the next draw mod 2), without drawing.
    static int NextCoin() {
        const int32_t seed = GetRandomSeed();
        const int coin = GameRandom() % 2;
        SetRandomSeed(seed);
        return coin;
    }
    int Cost(int x, int y, int code = SOL_ACT_MOVE_SLOW, int* hint = nullptr) {
        int h = 0, st = 0, se = 0;
        return SoldierStepCost(*s, code, TileOf(x, y), ElementOf(x, y), hint != nullptr ? hint : &h, &st, &se);
    }
};

}  // namespace

// t = (c + coin + 5) / 2 with condition 512, a fit soldier and no load; MOVE_SLOW.
TEST(StepCostsTest, SoldierStepTimesFromTheElementCost) {
    struct Case {
        const char* name;
        int id, x, y, height, sourceHeight, posture;
        int c;  // the cost after diagonals, occupancy, hazard and climbing
    };
    const Case cases[] = {
        {"straight 13", kCost13, 21, 20, 0, 0, 2, 13},
        {"diagonal 10", 0, 21, 21, 0, 0, 2, 14},              // 14.12
        {"diagonal 29", kCost29, 19, 19, 0, 0, 2, 40},        // 40.948, not 41
        {"diagonal 1250", kCost1250, 21, 19, 0, 0, 2, 1765},  // 1765 in double (1764 in float)
        {"up 4", kCost13, 21, 20, 4, 0, 2, 39},               // 13 + 13 x 4 / 2
        {"down 9", kCost13, 21, 20, 0, 9, 2, 27},             // 13 + 13 x 9 / 8
        {"prone onto hazard", kHazard, 20, 21, 0, 0, 0, 40},
        {"standing onto hazard", kHazard, 20, 21, 0, 0, 2, 10},
        {"building: no climbing", kBuilding, 21, 20, 8, 0, 2, 10},
    };
    for (const Case& c : cases) {
        SoldierStep t;
        t.f.map.SetAt(c.x, c.y, c.id, c.height);
        t.f.map.SetAt(20, 20, 0, c.sourceHeight);
        t.s->posture = static_cast<uint8_t>(c.posture);
        // A seed whose coin is 0, so that the halving keeps every unit of c
        // (1765 gives 885, a single-precision 1764 would give 884).
        for (int32_t seed = 1; SoldierStep::NextCoin() != 0; ++seed) SetRandomSeed(seed);
        const uint64_t draws = GameRandomDrawCount();
        // The team's heading and the soldier's way to the team are both
        // "here" (8): no team pace minimum.
        EXPECT_EQ(t.Cost(c.x, c.y), (c.c + 5) / 2) << c.name;
        EXPECT_EQ(GameRandomDrawCount() - draws, 1u) << c.name;
    }
}

TEST(StepCostsTest, ASoldiersClimbCountsFloorsWithoutAnEightBitWrap) {
    // The climbing height is the height byte + 12 x the floor level, in full:
    // height 250 on floor 1 is 262, twelve above height 250 on floor 0.
    struct Case {
        const char* name;
        int sourceId, sourceHeight, targetId, targetHeight;
        int c;
    } cases[] = {
        {"250 to 250 a floor up", kCost13, 250, kUpperFloor13, 250, 91},  // 13 + 13 x 12 / 2
        {"250 a floor up to 250", kUpperFloor13, 250, kCost13, 250, 32},  // 13 + 13 x 12 / 8
        {"10 a floor up to 20", kUpperFloor13, 10, kCost13, 20, 16},      // 22 to 20: 13 + 13 x 2 / 8
        {"20 to 10 a floor up", kCost13, 20, kUpperFloor13, 10, 26},      // 20 to 22: 13 + 13 x 2 / 2
    };
    for (const Case& c : cases) {
        SoldierStep t;
        t.f.map.SetAt(21, 20, c.targetId, c.targetHeight);
        t.f.map.SetAt(20, 20, c.sourceId, c.sourceHeight);
        for (int32_t seed = 1; SoldierStep::NextCoin() != 0; ++seed) SetRandomSeed(seed);
        EXPECT_EQ(t.Cost(21, 20), (c.c + 5) / 2) << c.name;
    }
}

TEST(StepCostsTest, SoldierTimeConditionHealthRunningAndTheTeamPace) {
    SoldierStep t;
    // Condition 200: (512 - 200) / 64 = 4 more; wounded: x 3 / 2.
    t.s->data.attributeA = 200;
    t.s->health = kHealthWounded;
    int coin = SoldierStep::NextCoin();
    EXPECT_EQ(t.Cost(21, 20), ((4 + 10 + coin + 5) * 3 / 2) / 2);
    // A load of 128 against condition 200: ScaleActionDuration gives
    // t + 128 t / 41; the step takes half the lengthening plus half of t.
    t.s->health = kHealthFit;
    t.s->load[1] = 128;
    coin = SoldierStep::NextCoin();
    {
        const int base = 4 + 10 + coin + 5;
        const int scaled = base + 128 * base / 41;
        EXPECT_EQ(t.Cost(21, 20), (scaled - base) / 2 + base / 2);
    }
    t.s->load[1] = 0;
    t.s->data.attributeA = 512;
    // Running: t / 3, or t / 4 under threat or when fleeing; at least 3.
    coin = SoldierStep::NextCoin();
    EXPECT_EQ(t.Cost(21, 20, SOL_ACT_MOVE_FAST), std::max(3, ((15 + coin) / 2) / 3));
    t.f.map.SetAt(21, 20, kCost1250);
    coin = SoldierStep::NextCoin();
    EXPECT_EQ(t.Cost(21, 20, SOL_ACT_MOVE_FAST), ((1255 + coin) / 2) / 3);
    t.team->threatenedDirections = 0x10;
    coin = SoldierStep::NextCoin();
    EXPECT_EQ(t.Cost(21, 20, SOL_ACT_MOVE_FAST), ((1255 + coin) / 2) / 4);
    t.team->threatenedDirections = 0;
    t.s->moraleState = 1;
    coin = SoldierStep::NextCoin();
    EXPECT_EQ(t.Cost(21, 20, SOL_ACT_MOVE_FAST), ((1255 + coin) / 2) / 4);
    t.s->moraleState = 4;
    // The team pace: below 10, with two members or more and the team's
    // heading (east) unlike the soldier's way to the team (here: none), 10.
    t.f.map.SetAt(21, 20, kCost1);
    t.team->destTile = static_cast<int16_t>(TileOf(30, 20));
    coin = SoldierStep::NextCoin();
    EXPECT_EQ(t.Cost(21, 20), 10);
    // ... but never for MOVE_FAST.
    coin = SoldierStep::NextCoin();
    EXPECT_EQ(t.Cost(21, 20, SOL_ACT_MOVE_FAST), 3);
}

TEST(StepCostsTest, SoldierStepRefusalsDrawNothing) {
    SoldierStep t;
    int hint = 0;
    const uint64_t draws = GameRandomDrawCount();
    // An element the standing soldier cannot enter; the hint names a posture that can.
    MapElementType& low = t.f.map.map.elements[kClosed];
    low.footCost[0] = 7;  // only prone
    t.f.map.SetAt(21, 20, kClosed);
    EXPECT_EQ(t.Cost(21, 20, SOL_ACT_MOVE_SLOW, &hint), 0);
    EXPECT_EQ(hint, 0);
    low.footCost[1] = 9;  // crouching too: crouching is preferred
    EXPECT_EQ(t.Cost(21, 20, SOL_ACT_MOVE_SLOW, &hint), 0);
    EXPECT_EQ(hint, 1);
    low.footCost[0] = low.footCost[1] = 0;
    EXPECT_EQ(t.Cost(21, 20, SOL_ACT_MOVE_SLOW, &hint), 0);
    EXPECT_EQ(hint, 255);
    // Two soldiers on the element: never.
    AddElementOccupant(TileOf(20, 21), ElementOf(20, 21), 1, 1);
    AddElementOccupant(TileOf(20, 21), ElementOf(20, 21), 1, 1);
    EXPECT_EQ(t.Cost(20, 21), 0);
    // Into a burning building from outside one.
    t.f.map.map.tiles[static_cast<size_t>(TileOf(24, 20))].flags |= kTileBuildingBurns;
    EXPECT_EQ(t.Cost(24, 20), 0);
    // Off the map and bad elements.
    EXPECT_EQ(SoldierStepCost(*t.s, SOL_ACT_MOVE_SLOW, -1, 0, &hint, nullptr, nullptr), 0);
    EXPECT_EQ(SoldierStepCost(*t.s, SOL_ACT_MOVE_SLOW, 144, 0, &hint, nullptr, nullptr), 0);
    EXPECT_EQ(SoldierStepCost(*t.s, SOL_ACT_MOVE_SLOW, 0, 16, &hint, nullptr, nullptr), 0);
    EXPECT_EQ(GameRandomDrawCount(), draws);
}

TEST(StepCostsTest, SoldierMayPassAnOccupiedElementButNotStopThere) {
    SoldierStep t;
    const int tile = TileOf(21, 20), element = ElementOf(21, 20);
    AddElementOccupant(tile, element, 1, 1);
    int coin = SoldierStep::NextCoin();
    EXPECT_EQ(t.Cost(21, 20), (10 + coin + 5) / 2);  // passing through
    t.s->stepTargetTile = static_cast<int16_t>(tile);
    t.s->stepTargetElement = static_cast<uint8_t>(element);
    const uint64_t draws = GameRandomDrawCount();
    EXPECT_EQ(t.Cost(21, 20), 0);  // stopping on it
    EXPECT_EQ(GameRandomDrawCount(), draws);
    // A vehicle on the element: passing costs three times as much.
    RemoveElementOccupant(tile, element, 1);
    t.s->stepTargetTile = -1;
    AddElementOccupant(TileOf(22, 22), ElementOf(22, 22), 3, 1);  // marks (21..23, 21..23)
    coin = SoldierStep::NextCoin();
    EXPECT_EQ(t.Cost(21, 21), (42 + coin + 5) / 2);  // diagonal 14, x 3
}

namespace {

// A bridge two elements wide: deck elements on rows 20 and 21 from x = 22 to
// 27 with bridge ends (309) at 21 and 28, the soldier on the west end, its
// step target at 29.
void Bridge(SoldierStep& t) {
    auto& m = t.f.map;
    m.map.elements[309].footCost[2] = 6;
    for (int y = 20; y <= 21; ++y) {
        for (int x = 22; x <= 27; ++x) m.SetAt(x, y, maptest::kDeck);
        m.SetAt(21, y, 309);
        m.SetAt(28, y, 309);
    }
    m.Derive();
    RemoveElementOccupant(t.s->tile, t.s->element, 1);
    t.Put(21, 20);
    t.s->stepTargetTile = static_cast<int16_t>(TileOf(29, 20));
    t.s->stepTargetElement = static_cast<uint8_t>(ElementOf(29, 20));
}

}  // namespace

TEST(StepCostsTest, BridgeCrossingEndsAtTheFarEnd) {
    SoldierStep t;
    Bridge(t);
    const MapTile& west = t.f.map.map.tiles[static_cast<size_t>(TileOf(21, 20))];
    ASSERT_NE(west.bridgeDirections & (1u << 2), 0) << "the fixture's bridge runs east";
    int tile = -1, element = -1;
    const int b = BridgeStepCost(t.s, nullptr, 2, &tile, &element);
    ASSERT_GT(b, 0);
    EXPECT_EQ(b, 6);  // element 309's standing cost
    // The span reaches the first element past the east end (the map's span scan).
    EXPECT_EQ(tile, TileOf(29, 20));
    EXPECT_EQ(element, ElementOf(29, 20));
    // Not toward a direction the bridge does not run, nor with neither unit.
    EXPECT_EQ(BridgeStepCost(t.s, nullptr, 0, &tile, &element), 0);
    EXPECT_EQ(BridgeStepCost(nullptr, nullptr, 2, &tile, &element), 0);
    // The soldier's step over the bridge lands at its far end, straight (no diagonal factor).
    int hint = 0, st = -1, se = -1;
    // c = 10 (open ground at the far end) + 6 (the crossing), no diagonal
    // factor: (16 + coin + 5) / 2 / 3 is 3.
    const int32_t c = SoldierStepCost(*t.s, SOL_ACT_MOVE_FAST, TileOf(22, 20), ElementOf(22, 20), &hint, &st, &se);
    EXPECT_EQ(c, 3);
    EXPECT_EQ(st, tile);
    EXPECT_EQ(se, element);
}

TEST(StepCostsTest, ABridgeSpanOfOneIsNoCrossingForASoldier) {
    SoldierStep t;
    auto& m = t.f.map;
    m.map.elements[309].footCost[2] = 6;
    m.SetAt(21, 20, 309);
    m.SetAt(22, 20, 309);
    m.Derive();
    RemoveElementOccupant(t.s->tile, t.s->element, 1);
    t.Put(21, 20);
    t.s->stepTargetTile = static_cast<int16_t>(TileOf(29, 20));
    t.s->stepTargetElement = static_cast<uint8_t>(ElementOf(29, 20));
    int tile = -1, element = -1;
    EXPECT_EQ(BridgeStepCost(t.s, nullptr, 2, &tile, &element), 0);
}

namespace {

struct VehicleStep {
    BattleFixture f;
    BattleVehicle* v = nullptr;
    VehicleStep() {
        Table(f.map);
        f.AddTeam(0, kTTank);
        f.Build();
        EXPECT_EQ(f.Place(0, 0, TileOf(20, 20), ElementOf(20, 20)), 1);
        v = &f.VehicleOf(0, 0);
        GameTypeTables().vehicles[kVTank].speed = 30;  // mobility: the pace is at least 90
    }
    int Cost(int x, int y, int octant) {
        bool close = false;
        int st = 0, se = 0;
        return VehicleStepCost(*v, TileOf(x, y), ElementOf(x, y), octant, &close, &st, &se);
    }
};

}  // namespace

TEST(StepCostsTest, VehicleStepTimeClampsAndGroundState) {
    VehicleStep t;
    const int x = t.v->tile % 12 * 4 + t.v->element % 4, y = t.v->tile / 12 * 4 + t.v->element / 4;
    // Open ground, cost 10 x 200 / 90 = 22.
    EXPECT_EQ(t.Cost(x + 1, y, 2), 22);
    // At speed 200 the pace is the speed: 2000 / 200 = 10.
    t.v->speed = 200;
    EXPECT_EQ(t.Cost(x + 1, y, 2), 10);
    // An element cost of 0 (the vehicle may stand on a closed element: its
    // stand test is lenient at the centre) is not refused: 2, then at least 4.
    t.f.map.SetAt(x + 1, y, kClosed);
    EXPECT_EQ(t.Cost(x + 1, y, 2), 4);
    t.f.map.SetAt(x + 1, y, 0);
    // Bogging x 5, bogged down x 20.
    t.v->groundState = 1;
    EXPECT_EQ(t.Cost(x + 1, y, 2), 50);
    t.v->groundState = 2;
    EXPECT_EQ(t.Cost(x + 1, y, 2), 200);
    t.v->groundState = 0;
    // A slow element: 1250 x 200 / 200 = 1250 clamps to 900.
    t.f.map.map.elements[kCost1250].classCost[3] = 1250;
    t.f.map.SetAt(x + 1, y, kCost1250);
    t.f.map.SetAt(x + 1, y - 1, kCost1250);
    t.f.map.SetAt(x + 1, y + 1, kCost1250);
    t.f.map.SetAt(x + 2, y, kCost1250);
    t.f.map.Derive();
    EXPECT_EQ(t.Cost(x + 1, y, 2), 900);
    // A type that cannot move (mobility 0) cannot step.
    GameTypeTables().vehicles[kVTank].speed = 0;
    EXPECT_EQ(t.Cost(x + 1, y, 2), 0);
    // Off the map, bad elements and octants.
    GameTypeTables().vehicles[kVTank].speed = 30;
    EXPECT_EQ(t.Cost(x + 1, y, 8), 0);
    bool close = false;
    int st = 0, se = 0;
    EXPECT_EQ(VehicleStepCost(*t.v, -1, 0, 2, &close, &st, &se), 0);
    EXPECT_EQ(VehicleStepCost(*t.v, t.v->tile, 16, 2, &close, &st, &se), 0);
}

// Open ground costs 22 (10 x 200 / 90); a vehicle of a clearing team whose
// own tile has the hazard flag takes at least 30, any other vehicle 22.
TEST(StepCostsTest, AClearingTeamsVehicleFeelsItsWayOverHazardGround) {
    struct Case {
        const char* name;
        uint8_t clearing, hazardTile;
        int expected;
    };
    const Case cases[] = {
        {"plain", 0, 0, 22},
        {"hazard tile", 0, 1, 22},
        {"clearing team", 1, 0, 22},
        {"clearing team on a hazard tile", 1, 1, 30},
    };
    for (const Case& c : cases) {
        VehicleStep t;
        const int x = t.v->tile % 12 * 4 + t.v->element % 4, y = t.v->tile / 12 * 4 + t.v->element / 4;
        for (int side = 0; side < 2; ++side) GameTypeTables().teams[side][kTTank].clearingFlag = c.clearing;
        t.f.map.map.tiles[static_cast<size_t>(t.v->tile)].hinderFlag = c.hazardTile;
        EXPECT_EQ(t.Cost(x + 1, y, 2), c.expected) << c.name;
    }
}

// What the crew sees of the target tile: open ground 22, plus the tile's
// sight obstruction / 16: at night (weather 6 or 7) an unlit tile adds
// darkness 5 x 8 = 40 (2), a lit one 1 x 8 = 8 (0); a fire of level 2 on
// the tile adds 256 (16).
TEST(StepCostsTest, VehicleStepTimeGrowsWithTheDarknessAndFireAhead) {
    struct Case {
        const char* name;
        int weather;
        uint8_t tileFlags;
        int expected;
    };
    const Case cases[] = {
        {"day", 0, 0, 22},
        {"night", 6, 0, 24},
        {"night, second code", 7, 0, 24},
        {"night, lit", 6, kTileLit, 22},
        {"day, fire level 2", 0, 2, 38},
    };
    for (const Case& c : cases) {
        VehicleStep t;
        const int x = t.v->tile % 12 * 4 + t.v->element % 4, y = t.v->tile / 12 * 4 + t.v->element / 4;
        BattleMap& m = t.f.map.map;
        m.hasGameState = true;
        m.weatherCode = c.weather;
        m.tiles[static_cast<size_t>(TileOf(x + 1, y))].flags |= c.tileFlags;
        EXPECT_EQ(t.Cost(x + 1, y, 2), c.expected) << c.name;
    }
}
