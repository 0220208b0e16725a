// Movement: the soldier's and the vehicle's finished steps, pushing soldiers
// aside, the towed gun, crushing, bogging, breakdowns and hazard ground.
#include <gtest/gtest.h>

#include <functional>

#include "../BattleFixture.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/TileQueries.h"
#include "battle/sim/Movement.h"
#include "battle/sim/StepCosts.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/TeamRules.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "rules/GameRandom.h"

using namespace battletest;

namespace {

// Element ids of the fixture table given the roles of this file.
enum : int {
    kMud = 15,          // bog value 40 (the bogged-down cue is 31 on element type 15)
    kMarsh = 33,        // bog value 40
    kWorn = 34,         // breakdown value 200: every step breaks down
    kHedge = 35,        // crushable, crushed form kBroken
    kBroken = 36,
    kMine = 37,         // hazard, cleared form kCleared
    kCleared = 38,
    kDitch = 39,        // sunken ground
};

int TileOf(int x, int y) { return (y / 4) * 12 + x / 4; }
int ElementOf(int x, int y) { return (y % 4) * 4 + x % 4; }

void Table(maptest::MapTestSupport& m) {
    auto& e = m.map.elements;
    e[kMud].valueD = 40;
    e[kMarsh].valueD = 40;
    e[kWorn].valueC = 200;
    e[kHedge].flags = kElemFlagCrushable;
    e[kHedge].crushElement = kBroken;
    e[kMine].flags = kElemFlagHazard;
    e[kMine].crushElement = kCleared;
    e[kDitch].flags = kElemFlagSunken;
}

// The next n draws of a seed (the generator is put back).
std::vector<int> Draws(int32_t seed, int n) {
    const int32_t kept = GetRandomSeed();
    SetRandomSeed(seed);
    std::vector<int> d;
    for (int i = 0; i < n; ++i) d.push_back(GameRandom());
    SetRandomSeed(kept);
    return d;
}

// Seeds the generator with the first seed whose next n draws satisfy `want`.
void SeedFor(int n, const std::function<bool(const std::vector<int>&)>& want) {
    for (int32_t seed = 1; seed < 200000; ++seed) {
        if (want(Draws(seed, n))) {
            SetRandomSeed(seed);
            return;
        }
    }
    FAIL() << "no seed found";
}

GameState& ChangeLogOn() {
    GameState* gs = GameStateHolder::Current();
    gs->battle.mapIndex = 0;
    gs->campaign.changeCount[0] = -1;
    gs->campaign.changeLog[0].clear();
    return *gs;
}

// A tank of side 0 at (20, 20), hull east, driving east one element a step.
struct Drive {
    BattleFixture f;
    BattleVehicle* v = nullptr;
    BattleTeam* team = nullptr;
    BattleSoldier* driver = nullptr;
    int x = 20, y = 20;

    explicit Drive(int teamType = kTTank, bool withGun = false) {
        Table(f.map);
        f.map.Derive();
        VehicleTypeRecord& type = GameTypeTables().vehicles[kVTank];
        type.speed = 30;     // mobility
        type.valueL = 1000;  // top speed
        type.valueR = 2;     // ground pressure
        f.AddTeam(0, teamType);
        f.AddTeam(1, kTRifleSquad);
        if (withGun) f.AddTeam(0, kTGun);
        f.Build();
        f.units.battle.battlePhase = true;
        f.units.battle.setupPhase = false;
        team = &f.Team(0, 0);
        EXPECT_EQ(f.Place(0, 0, TileOf(x, y), ElementOf(x, y)), 1);
        EXPECT_EQ(f.Place(1, 0, TileOf(4, 40), 5), 1);
        v = &f.VehicleOf(0, 0);
        x = v->tile % 12 * 4 + v->element % 4;
        y = v->tile / 12 * 4 + v->element / 4;
        v->mount[0].facing = v->mount[0].desiredFacing = 32;
        v->movementState = 3;
        driver = &f.Member(0, 0, 1);
        Target(1);
    }
    // The step target `ahead` elements east of the vehicle.
    void Target(int ahead) {
        v->nextTile = static_cast<int16_t>(TileOf(x + ahead, y));
        v->nextElement = static_cast<uint8_t>(ElementOf(x + ahead, y));
    }
    // Lays an element under the vehicle's next position and both its sides.
    void Ground(int id, int ahead = 1) {
        for (int dy = -1; dy <= 1; ++dy) f.map.SetAt(x + ahead, y + dy, id);
        f.map.Derive();
    }
    // Steps once (the target one element east of where the vehicle stands).
    void Step() {
        x = v->tile % 12 * 4 + v->element % 4;
        y = v->tile / 12 * 4 + v->element / 4;
        Target(1);
        VehicleMoveStep(*driver, *v);
    }
};

}  // namespace

// Recovery on ground without bog value: one state per step and no bogging
// draw (the breakdown draw is the step's only one).
TEST(MovementTest, BogFreeGroundLetsABoggedVehicleRecoverOneStateAStep) {
    Drive d;
    d.v->groundState = 2;
    uint64_t draws = GameRandomDrawCount();
    d.Step();
    EXPECT_EQ(d.v->groundState, 1);
    EXPECT_EQ(GameRandomDrawCount() - draws, 1u);
    d.Step();
    EXPECT_EQ(d.v->groundState, 0);
}

// G = (40 + 80 + 40) / 4 = 40; ground pressure 2: recovery on a first draw
// (mod 128) of 4 or less, else worse when a second one is below 40 / 4 = 10.
TEST(MovementTest, BoggingDrawsAndStates) {
    struct Case {
        const char* name;
        int ground, state;
        bool recover, worsen;
        int expected;
        unsigned draws;  // bogging and breakdown
        const char* radio;
    };
    const Case cases[] = {
        {"recovers from bogging", kMarsh, 1, true, false, 0, 2, nullptr},
        {"recovers from bogged down", kMarsh, 2, true, false, 1, 2, nullptr},
        {"starts to bog", kMarsh, 0, false, true, 1, 3, nullptr},
        {"bogs down, marsh", kMarsh, 1, false, true, 2, 3, "radio 0/0 channel 3 cue 30 #28795"},
        {"bogs down, mud", kMud, 1, false, true, 2, 3, "radio 0/0 channel 3 cue 31 #28795"},
        {"stays bogged down", kMarsh, 2, false, true, 2, 3, nullptr},
        {"holds", kMarsh, 1, false, false, 1, 3, nullptr},
        // The worsening draw takes any state other than 1 or 2 to 1; recovery
        // only ever takes 2 to 1 and 1 to 0.
        {"an immobilised vehicle starts to bog", kMarsh, 3, false, true, 1, 3, nullptr},
        {"state 4 starts to bog", kMarsh, 4, false, true, 1, 3, nullptr},
        {"an immobilised vehicle does not recover", kMarsh, 3, true, false, 3, 2, nullptr},
    };
    for (const Case& c : cases) {
        Drive d;
        d.Ground(c.ground);
        d.v->groundState = c.state;
        SeedFor(2, [&](const std::vector<int>& r) {
            if (c.recover) return r[0] % 128 <= 4;
            return r[0] % 128 > 4 && (r[1] % 128 < 10) == c.worsen;
        });
        const uint64_t draws = GameRandomDrawCount();
        d.f.hooks.log.clear();
        d.Step();
        EXPECT_EQ(d.v->groundState, c.expected) << c.name;
        EXPECT_EQ(GameRandomDrawCount() - draws, c.draws) << c.name;
        if (c.radio == nullptr) {
            EXPECT_EQ(d.f.hooks.Count("radio"), 0) << c.name;
        } else {
            EXPECT_EQ(d.f.hooks.Count("radio"), 1) << c.name;
            EXPECT_EQ(d.f.hooks.Count(c.radio), 1) << c.name;
        }
    }
}

TEST(MovementTest, BreakdownImmobilisesWithOneDraw) {
    for (int mobilityClass : {3, 4}) {
        Drive d;
        GameTypeTables().vehicles[kVTank].mobilityColumn = static_cast<uint8_t>(mobilityClass);
        d.Ground(kWorn);  // K = 200: every draw is below it
        d.v->speed = 400;
        d.v->movementState = 5;
        const uint64_t draws = GameRandomDrawCount();
        d.Step();
        EXPECT_EQ(GameRandomDrawCount() - draws, 1u);
        EXPECT_EQ(d.v->damage & kDamageImmobilised, kDamageImmobilised);
        EXPECT_EQ(d.v->groundState, 3);
        EXPECT_EQ(d.v->movementState, 2);
        EXPECT_EQ(d.v->speed, 0);  // -1, then the stopped state runs it down to 0
        EXPECT_EQ(d.f.hooks.Count("order.move-rate 0/0 0"), 1);
        const std::string radio =
            mobilityClass == 4 ? "radio 0/0 channel 2 cue 33 #28796" : "radio 0/0 channel 2 cue 34 #28836";
        EXPECT_EQ(d.f.hooks.Count("radio"), 1);
        EXPECT_EQ(d.f.hooks.Count(radio), 1);
    }
}

// Mobility 30, top speed 1000: speed 0 jumps to 6 x 30, then +4 x 30 while
// below 500, never above the target; stopping takes a quarter of the top
// speed a step.
TEST(MovementTest, SpeedRisesByMobilityAndRunsDownWhenStopped) {
    Drive d;
    d.v->movementState = 4;  // target 500
    std::vector<int> speeds;
    for (int i = 0; i < 5; ++i) {
        d.Step();
        speeds.push_back(d.v->speed);
    }
    EXPECT_EQ(speeds, (std::vector<int>{180, 300, 420, 500, 500}));
    d.v->movementState = 5;  // top, halved on ground whose class cost is above 3 (10 here)
    d.Step();
    EXPECT_EQ(d.v->speed, 500);
    d.v->movementState = 3;  // a quarter, at most 50
    d.Step();
    EXPECT_EQ(d.v->speed, 50);
    d.v->speed = 500;
    d.v->movementState = 2;
    d.Step();
    EXPECT_EQ(d.v->speed, 250);
    d.Step();
    EXPECT_EQ(d.v->speed, 0);
}

TEST(MovementTest, AVehicleThatCannotStandThereStops) {
    Drive d;
    // Deep water around the target: the stand test's footprint fails.
    for (int dx = 1; dx <= 3; ++dx)
        for (int dy = -2; dy <= 2; ++dy) d.f.map.SetAt(d.x + dx, d.y + dy, maptest::kWater);
    d.f.map.Derive();
    d.v->speed = 120;
    const int tile = d.v->tile, element = d.v->element;
    d.Step();
    EXPECT_EQ(d.v->speed, 0);
    EXPECT_EQ(d.v->tile, tile);
    EXPECT_EQ(d.v->element, element);
}

// The centre crush is logged with the hull's direction as its second value;
// the side crushes follow it and are not logged.
TEST(MovementTest, CrushingWritesTheCentreToTheChangeLog) {
    Drive d;
    GameState& gs = ChangeLogOn();
    d.Ground(kHedge);
    const int cx = d.x + 1, cy = d.y;
    d.Step();
    const auto& m = d.f.map.map;
    EXPECT_EQ(m.tiles[static_cast<size_t>(TileOf(cx, cy))].elementId[ElementOf(cx, cy)], kBroken);
    EXPECT_EQ(m.tiles[static_cast<size_t>(TileOf(cx, cy - 1))].elementId[ElementOf(cx, cy - 1)], kBroken);
    EXPECT_EQ(m.tiles[static_cast<size_t>(TileOf(cx, cy + 1))].elementId[ElementOf(cx, cy + 1)], kBroken);
    ASSERT_EQ(gs.campaign.changeCount[0], 1);
    const MapChangeEntry& e = gs.campaign.changeLog[0][0];
    EXPECT_EQ(e.Tile(), TileOf(cx, cy));
    EXPECT_EQ(e.Element(), ElementOf(cx, cy));
    EXPECT_TRUE(e.Crush());
    EXPECT_EQ(e.Value2(), 2);
}

TEST(MovementTest, SideElementsAreCrushedOnlyAfterACentreCrush) {
    Drive d;
    GameState& gs = ChangeLogOn();
    d.f.map.SetAt(d.x + 1, d.y - 1, kHedge);
    d.f.map.SetAt(d.x + 1, d.y + 1, kHedge);
    d.f.map.Derive();
    d.Step();
    const auto& m = d.f.map.map;
    EXPECT_EQ(m.tiles[static_cast<size_t>(TileOf(d.x + 1, d.y - 1))].elementId[ElementOf(d.x + 1, d.y - 1)], kHedge);
    EXPECT_EQ(m.tiles[static_cast<size_t>(TileOf(d.x + 1, d.y + 1))].elementId[ElementOf(d.x + 1, d.y + 1)], kHedge);
    EXPECT_EQ(gs.campaign.changeCount[0], -1);
}

TEST(MovementTest, OnlyCrewInsideVehicleTeamsCrush) {
    Drive d(kTGun);  // class 15: a gun whose crew stands beside it
    ChangeLogOn();
    GameTypeTables().vehicles[kVGun].speed = 30;
    d.Ground(kHedge);
    d.Step();
    const auto& m = d.f.map.map;
    EXPECT_EQ(m.tiles[static_cast<size_t>(d.v->tile)].elementId[d.v->element], kHedge);
}

namespace {

// A soldier of side 1 standing at the tank's step target.
BattleSoldier& EnemyAhead(Drive& d, int ahead = 1) {
    BattleSoldier& s = d.f.Member(1, 0, 1);
    RemoveElementOccupant(s.tile, s.element, 1);
    s.tile = static_cast<int16_t>(TileOf(d.x + ahead, d.y));
    s.element = static_cast<uint8_t>(ElementOf(d.x + ahead, d.y));
    AddElementOccupant(s.tile, s.element, 1, 1);
    s.data.experience = -1;  // never sees it coming (a roll is at least 1)
    return s;
}

}  // namespace

TEST(MovementTest, PushAside) {
    {  // Run over: a casualty, the driver's tally +2, voice cue 45 plays nothing.
        Drive d;
        BattleSoldier& s = EnemyAhead(d);
        d.v->speed = 100;
        const int tally = d.driver->battleCounters[kInfantryTally];
        d.Step();
        EXPECT_EQ(s.health, kHealthKilled);
        EXPECT_EQ(d.driver->battleCounters[kInfantryTally], tally + 2);
        EXPECT_EQ(d.f.hooks.Count("voice"), 0);
    }
    {  // Sunken ground shelters the soldier: no draw for it at all.
        Drive d;
        BattleSoldier& s = EnemyAhead(d);
        d.f.map.SetAt(d.x + 1, d.y, kDitch);
        d.v->speed = 100;
        const uint64_t draws = GameRandomDrawCount();
        EXPECT_EQ(PushSoldierAside(*d.v, s.tile, s.element), 0);
        EXPECT_EQ(GameRandomDrawCount(), draws);
        EXPECT_EQ(s.health, kHealthFit);
    }
    {  // A surrendered soldier always tries: MOVE_FAST one element on, away from the vehicle.
        Drive d;
        BattleSoldier& s = EnemyAhead(d);
        s.kind = kKindSurrendered;
        d.v->speed = 100;
        const int change = s.slots[kBodySlot].changeCount;
        const uint64_t draws = GameRandomDrawCount();
        EXPECT_EQ(PushSoldierAside(*d.v, s.tile, s.element), 0);
        EXPECT_EQ(GameRandomDrawCount() - draws, 1u);  // the step cost's coin only
        const ActionSlot& body = s.slots[kBodySlot];
        EXPECT_EQ(body.code, SOL_ACT_MOVE_FAST);
        EXPECT_EQ(body.duration, 1);
        EXPECT_EQ(body.elapsed, 0);
        EXPECT_EQ(body.facing, 2);
        EXPECT_EQ(body.targetTile, TileOf(d.x + 2, d.y));
        EXPECT_EQ(body.targetElement, ElementOf(d.x + 2, d.y));
        EXPECT_EQ(body.changeCount, change + 1);
        EXPECT_EQ(s.health, kHealthFit);
    }
    {  // A slow vehicle (speed below 30): the soldier dodges without a roll.
        Drive d;
        BattleSoldier& s = EnemyAhead(d);
        d.v->speed = 29;
        const uint64_t draws = GameRandomDrawCount();
        EXPECT_EQ(PushSoldierAside(*d.v, s.tile, s.element), 0);
        EXPECT_EQ(GameRandomDrawCount() - draws, 1u);
    }
    {  // A fast vehicle: the roll (two draws) fails; run over.
        Drive d;
        BattleSoldier& s = EnemyAhead(d);
        d.v->speed = 100;
        const uint64_t draws = GameRandomDrawCount();
        EXPECT_EQ(PushSoldierAside(*d.v, s.tile, s.element), 1);
        EXPECT_EQ(GameRandomDrawCount() - draws, 2u);
    }
}

TEST(MovementTest, AWayOutOffTheMapIsNoWayOut) {
    Drive d;
    // A soldier on the east edge, the vehicle west of it: the way out leaves the map.
    BattleSoldier& s = d.f.Member(1, 0, 1);
    RemoveElementOccupant(s.tile, s.element, 1);
    s.tile = static_cast<int16_t>(TileOf(47, d.y));
    s.element = static_cast<uint8_t>(ElementOf(47, d.y));
    AddElementOccupant(s.tile, s.element, 1, 1);
    s.kind = kKindSurrendered;
    RemoveElementOccupant(d.v->tile, d.v->element, 3);
    d.v->tile = static_cast<int16_t>(TileOf(46, d.y));
    d.v->element = static_cast<uint8_t>(ElementOf(46, d.y));
    const uint64_t draws = GameRandomDrawCount();
    EXPECT_EQ(PushSoldierAside(*d.v, s.tile, s.element), 1);
    EXPECT_EQ(GameRandomDrawCount(), draws);  // no step cost asked on the unchanged position
}

namespace {

// A rifle squad of side 0 on open ground; member 1 steps.
struct Walk {
    BattleFixture f;
    BattleTeam* team = nullptr;
    BattleSoldier* s = nullptr;
    Walk() {
        Table(f.map);
        f.map.Derive();
        f.AddTeam(0, kTRifleSquad);
        f.Build();
        f.units.battle.battlePhase = true;
        f.units.battle.setupPhase = false;
        team = &f.Team(0, 0);
        EXPECT_EQ(f.Place(0, 0, TileOf(20, 20), 5), 1);
        s = &f.Member(0, 0, 1);
        s->posture = 2;
    }
    // Steps the soldier to (x, y) (the body slot's target).
    void StepTo(int x, int y, int facing = 2) {
        ActionSlot& body = s->slots[kBodySlot];
        body.code = SOL_ACT_MOVE_SLOW;
        body.targetTile = static_cast<int16_t>(TileOf(x, y));
        body.targetElement = static_cast<uint8_t>(ElementOf(x, y));
        body.facing = static_cast<uint8_t>(facing);
        SoldierMoveStep(*s);
    }
    void Mines(int tile) {
        for (int e = 0; e < 16; ++e) f.map.SetElement(tile, e, kMine);
        f.map.Derive();
    }
};

}  // namespace

TEST(MovementTest, SoldierStepMovesTheMarkAndKeepsProgress) {
    Walk w;
    const int fromTile = w.s->tile, fromElement = w.s->element;
    const int x = fromTile % 12 * 4 + fromElement % 4, y = fromTile / 12 * 4 + fromElement / 4;
    w.s->stepTargetTile = static_cast<int16_t>(TileOf(x + 4, y));
    w.s->stepTargetElement = static_cast<uint8_t>(ElementOf(x + 4, y));
    w.s->moveState = 2;
    const int before = CountElementOccupants(TileOf(x + 1, y), ElementOf(x + 1, y), false);
    ASSERT_LT(before, 2);
    w.StepTo(x + 1, y);
    EXPECT_EQ(w.s->tile, TileOf(x + 1, y));
    EXPECT_EQ(w.s->element, ElementOf(x + 1, y));
    EXPECT_EQ(w.s->facing, 2);
    EXPECT_EQ(w.s->keptStepTile, -1);
    EXPECT_EQ(w.s->keptStepDirection, 255);
    EXPECT_EQ(CountElementOccupants(TileOf(x + 1, y), ElementOf(x + 1, y), false), before + 1);
    EXPECT_EQ(w.s->stepDistance, 6);  // three elements: six half-elements
    EXPECT_EQ(w.s->noProgress, 0);
    // A step that brings it no nearer counts.
    w.StepTo(x + 1, y + 1);
    EXPECT_EQ(w.s->noProgress, 1);
    // Two soldiers on the target: the soldier stays.
    AddElementOccupant(TileOf(x + 2, y + 1), ElementOf(x + 2, y + 1), 1, 1);
    AddElementOccupant(TileOf(x + 2, y + 1), ElementOf(x + 2, y + 1), 1, 1);
    w.StepTo(x + 2, y + 1);
    EXPECT_EQ(w.s->tile, TileOf(x + 1, y + 1));
    EXPECT_EQ(w.s->element, ElementOf(x + 1, y + 1));
}

TEST(MovementTest, HazardsAndTheMessageFlag) {
    Walk w;
    // Mines on the team's own tile: its position stands on hazard ground.
    const int tile = w.team->tile;
    w.Mines(tile);
    std::vector<int> free;
    for (int e = 0; e < 16; ++e)
        if (CountElementOccupants(tile, e, false) == 0) free.push_back(e);
    ASSERT_GE(free.size(), 3u);
    const auto stepTo = [&](int e) { w.StepTo(tile % 12 * 4 + e % 4, tile / 12 * 4 + e / 4); };
    // A prone soldier never sets a hazard off: no draw.
    w.s->posture = 0;
    uint64_t draws = GameRandomDrawCount();
    stepTo(free[0]);
    EXPECT_EQ(GameRandomDrawCount(), draws);
    // Standing: one draw in three (mod 3 = 0) sets it off; the team hears it once.
    w.s->posture = 2;
    SeedFor(1, [](const std::vector<int>& r) { return r[0] % 3 == 0; });
    draws = GameRandomDrawCount();
    stepTo(free[1]);
    EXPECT_EQ(GameRandomDrawCount() - draws, 1u);
    EXPECT_EQ(w.f.hooks.Count("radio"), 1);
    EXPECT_EQ(w.f.hooks.Count("radio 0/0 channel 1 cue 42 #28797"), 1);
    EXPECT_EQ(w.team->hazardMessage, 1);
    SeedFor(1, [](const std::vector<int>& r) { return r[0] % 3 == 0; });
    stepTo(free[2]);
    EXPECT_EQ(w.f.hooks.Count("radio"), 1);
    // The flag clears once the team's position stands on a tile without the hazard flag.
    for (int k = 0; k < kMemberSlots; ++k) {
        BattleSoldier* m = MemberAt(*w.team, k);
        if (m == nullptr) continue;
        m->posture = 0;
        m->slots[kBodySlot].targetTile = static_cast<int16_t>(TileOf(4, 4));
        m->slots[kBodySlot].targetElement = static_cast<uint8_t>(k);
        SoldierMoveStep(*m);
    }
    EXPECT_EQ(w.team->hazardMessage, 0);
}

TEST(MovementTest, AClearingTeamClearsHazardsProne) {
    Walk w;
    GameState& gs = ChangeLogOn();
    for (int side = 0; side < 2; ++side) GameTypeTables().teams[side][kTRifleSquad].clearingFlag = 1;
    w.Mines(TileOf(28, 20));
    w.s->posture = 0;
    const uint64_t draws = GameRandomDrawCount();
    w.StepTo(28, 20);
    EXPECT_EQ(GameRandomDrawCount(), draws);
    EXPECT_EQ(w.f.map.map.tiles[static_cast<size_t>(TileOf(28, 20))].elementId[ElementOf(28, 20)], kCleared);
    EXPECT_EQ(gs.campaign.changeCount[0], 1);
}

TEST(MovementTest, VehiclesOnHazardGround) {
    {  // Any vehicle examines its left and right elements: one draw each for a hazard.
        Drive d;
        ChangeLogOn();
        d.Ground(kMine);
        SeedFor(3, [](const std::vector<int>& r) { return r[1] % 3 != 0 && r[2] % 3 != 0; });
        const uint64_t draws = GameRandomDrawCount();
        d.Step();
        // Bogging none (bog 0), breakdown 1, two hazards tested and crushed.
        EXPECT_EQ(GameRandomDrawCount() - draws, 3u);
        const auto& m = d.f.map.map;
        EXPECT_EQ(m.tiles[static_cast<size_t>(d.v->tile)].elementId[d.v->element], kMine);  // the centre is not examined
        EXPECT_EQ(m.tiles[static_cast<size_t>(TileOf(d.x + 1, d.y - 1))].elementId[ElementOf(d.x + 1, d.y - 1)], kCleared);
        EXPECT_EQ(m.tiles[static_cast<size_t>(TileOf(d.x + 1, d.y + 1))].elementId[ElementOf(d.x + 1, d.y + 1)], kCleared);
    }
    {  // Set off under the vehicle: a further draw for the kind; the team's message flag is cleared.
        Drive d;
        d.Ground(kMine);
        d.team->hazardMessage = 1;
        SeedFor(5, [](const std::vector<int>& r) { return r[1] % 3 == 0 && r[3] % 3 != 0; });
        const uint64_t draws = GameRandomDrawCount();
        d.Step();
        EXPECT_EQ(GameRandomDrawCount() - draws, 4u);  // breakdown, left (set off + kind), right
        EXPECT_EQ(d.team->hazardMessage, 0);
    }
    {  // Non-hazard ground beside the vehicle is left alone by the hazard test.
        Drive d;
        GameState& gs = ChangeLogOn();
        BattleTeam& t = *d.team;
        d.f.map.SetAt(d.x, d.y - 1, kHedge);
        d.f.map.Derive();
        const uint64_t draws = GameRandomDrawCount();
        CrushElement(t, 1, 2, TileOf(d.x, d.y - 1), ElementOf(d.x, d.y - 1));
        EXPECT_EQ(GameRandomDrawCount(), draws);
        EXPECT_EQ(d.f.map.map.tiles[static_cast<size_t>(TileOf(d.x, d.y - 1))].elementId[ElementOf(d.x, d.y - 1)],
                  kHedge);
        EXPECT_EQ(gs.campaign.changeCount[0], -1);
    }
    {  // A clearing team's vehicle looks two elements ahead of its centre, left and right.
        Drive d;
        ChangeLogOn();
        for (int side = 0; side < 2; ++side) GameTypeTables().teams[side][kTTank].clearingFlag = 1;
        d.f.map.SetAt(d.x + 3, d.y, kMine);
        d.f.map.SetAt(d.x + 1, d.y, kMine);  // under the centre after the step: not examined
        d.f.map.Derive();
        SeedFor(2, [](const std::vector<int>& r) { return r[1] % 3 != 0; });
        const uint64_t draws = GameRandomDrawCount();
        d.Step();
        EXPECT_EQ(GameRandomDrawCount() - draws, 2u);
        EXPECT_EQ(d.f.map.map.tiles[static_cast<size_t>(TileOf(d.x + 3, d.y))].elementId[ElementOf(d.x + 3, d.y)],
                  kCleared);
        EXPECT_EQ(d.f.map.map.tiles[static_cast<size_t>(TileOf(d.x + 1, d.y))].elementId[ElementOf(d.x + 1, d.y)],
                  kMine);
    }
}

TEST(MovementTest, StragglersAndRejoining) {
    Walk w;
    const int members = w.team->memberCount;
    // A step 20 elements away from the others: the soldier becomes a team of its own.
    w.StepTo(20, 40);
    BattleTeam* own = SoldierTeam(*w.s);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(own, w.team);
    EXPECT_EQ(own->status, kTeamDetached);
    EXPECT_EQ(own->originTeam, w.team->id);
    EXPECT_EQ(w.team->memberCount, members - 1);
    // Back near the team: it goes back into it.
    const int x = w.team->tile % 12 * 4 + w.team->element % 4, y = w.team->tile / 12 * 4 + w.team->element / 4;
    w.StepTo(x + 1, y + 1);
    EXPECT_EQ(SoldierTeam(*w.s), w.team);
    EXPECT_EQ(w.team->memberCount, members);
}

TEST(MovementTest, AnAlternativeStepKeepsTheSoldierInItsTeam) {
    Walk w;
    w.s->alternative = 1;
    w.StepTo(20, 40);
    EXPECT_EQ(SoldierTeam(*w.s), w.team);
}

TEST(MovementTest, TheTowedGunFollowsOneElementBehindFacingAway) {
    Drive d(kTTank, true);
    BattleTeam& gunTeam = d.f.Team(0, 1);
    ASSERT_EQ(d.f.Place(0, 1, TileOf(4, 4), 5), 1);
    BattleVehicle& gun = d.f.VehicleOf(0, 1);
    d.v->carriedTeam = gunTeam.id;
    const int fromTile = gun.tile, fromElement = gun.element;
    d.Step();  // hull east: the gun one element west of the tank, facing west
    EXPECT_EQ(gun.previousTile, fromTile);
    EXPECT_EQ(gun.previousElement, fromElement);
    EXPECT_EQ(gun.tile, TileOf(d.x, d.y));
    EXPECT_EQ(gun.element, ElementOf(d.x, d.y));
    EXPECT_EQ(gun.mount[0].facing, 96);
    EXPECT_EQ(MapTileAt(gun.tile).vehicleMask >> gun.element & 1, 1);
    EXPECT_EQ(MapTileAt(fromTile).vehicleMask >> fromElement & 1, 0);
    EXPECT_EQ(gunTeam.tile, gun.tile);
    // Without a towed team nothing moves.
    d.v->carriedTeam = -1;
    d.Step();
    EXPECT_EQ(gun.tile, TileOf(d.x - 1, d.y));
}

// Ground pressure 3: the footing holds on a first draw (mod 128) of at most
// 6 - 3 = 3; otherwise the second draw worsens the state when it is below
// G / 3 = 40 / 3 = 13 in integer division (13.33 in real arithmetic would
// also take 13).
TEST(MovementTest, BoggingComparesWithTheIntegerQuotient) {
    struct Case {
        int first, second;  // the two draws mod 128 (second -1: not drawn)
        int expected;
        unsigned draws;     // bogging and breakdown
    };
    const Case cases[] = {
        {3, -1, 0, 2},   // holds at 6 - P
        {4, 12, 1, 3},   // starts to bog
        {4, 13, 0, 3},   // 13 is not below 40 / 3
    };
    for (const Case& c : cases) {
        Drive d;
        GameTypeTables().vehicles[kVTank].valueR = 3;
        d.Ground(kMarsh);
        d.v->groundState = 0;
        SeedFor(2, [&](const std::vector<int>& r) {
            return r[0] % 128 == c.first && (c.second < 0 || r[1] % 128 == c.second);
        });
        const uint64_t draws = GameRandomDrawCount();
        d.Step();
        EXPECT_EQ(d.v->groundState, c.expected) << c.first << "/" << c.second;
        EXPECT_EQ(GameRandomDrawCount() - draws, c.draws) << c.first << "/" << c.second;
    }
}

// Mobility 30, top speed 1000, from a standstill: reversing aims at a
// quarter of the top speed (250), a crewed gun at a third (333); state 3
// caps either at 50.
TEST(MovementTest, TargetSpeedsOfReverseAndOfATowedGun) {
    struct Case {
        int teamType, movementState;
        std::vector<int> speeds;
    };
    const Case cases[] = {
        {kTTank, 1, {180, 250, 250}},
        {kTGun, 1, {180, 300, 333}},
        {kTGun, 3, {50, 50, 50}},
    };
    for (const Case& c : cases) {
        Drive d(c.teamType);
        VehicleTypeRecord& type = GameTypeTables().vehicles[c.teamType == kTGun ? kVGun : kVTank];
        type.speed = 30;
        type.valueL = 1000;
        d.v->movementState = c.movementState;
        std::vector<int> speeds;
        for (size_t i = 0; i < c.speeds.size(); ++i) {
            d.Step();
            speeds.push_back(d.v->speed);
        }
        EXPECT_EQ(speeds, c.speeds) << c.teamType << "/" << c.movementState;
    }
}

// A soldier on the vehicle's own element has no direction away from it: one
// draw (mod 8) picks the way out, then the step cost's coin.
TEST(MovementTest, ASoldierUnderTheVehicleDodgesInADrawnDirection) {
    for (int way : {4, 6}) {
        Drive d;
        // The vehicle record on the soldier's element, its crew left behind.
        BattleSoldier& s = EnemyAhead(d, 2);
        s.kind = kKindSurrendered;  // always tries: no roll
        RemoveElementOccupant(d.v->tile, d.v->element, 3);
        d.v->tile = s.tile;
        d.v->element = s.element;
        d.x += 2;
        SeedFor(1, [&](const std::vector<int>& r) { return r[0] % 8 == way; });
        const uint64_t draws = GameRandomDrawCount();
        EXPECT_EQ(PushSoldierAside(*d.v, s.tile, s.element), 0);
        EXPECT_EQ(GameRandomDrawCount() - draws, 2u) << way;
        const ActionSlot& body = s.slots[kBodySlot];
        const int tx = way == 4 ? d.x : d.x - 1, ty = way == 4 ? d.y + 1 : d.y;
        EXPECT_EQ(body.code, SOL_ACT_MOVE_FAST) << way;
        EXPECT_EQ(body.facing, way);
        EXPECT_EQ(body.targetTile, TileOf(tx, ty)) << way;
        EXPECT_EQ(body.targetElement, ElementOf(tx, ty)) << way;
    }
}
