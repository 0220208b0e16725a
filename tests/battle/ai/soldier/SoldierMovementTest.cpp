// Soldiers following their team's orders: bounding forward by halves (at most
// 3 of 6, a bounder waiting until the team has passed it by more than 12, a
// fallen or split-off bounder lowering the count), the split-off soldier that
// does or does not rejoin, the loader keeping to its gunner, the waypoint
// index (index 0 heading for the destination), the start delay by the
// team's index, the stuck counter, and the short-range contact (attack,
// surrender, nothing beyond 8).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "../../BattleFixture.h"
#include "../../sim/DrawSeeds.h"
#include "battle/ai/orders/OrderBinding.h"
#include "battle/ai/soldier/SoldierMovement.h"
#include "battle/ai/soldier/SoldierSteps.h"
#include "battle/map/BattleMap.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/TileQueries.h"
#include "battle/sim/ContactGrid.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/TeamMembership.h"
#include "battle/units/TeamPlacement.h"
#include "battle/units/TeamRules.h"
#include "data/DataTables.h"
#include "rules/GameRandom.h"
#include "rules/RulesArithmetic.h"

namespace {

using battletest::BattleFixture;
using battletest::DrawsOf;
using battletest::SeedWhere;

constexpr int W = 12;
int Tile(int x, int y) { return y * W + x; }
// Tile and element of an element position (x, y): 48 x 48 elements.
int TileOf(int x, int y) { return battletest::TileAt(x, y, W); }
int ElementOf(int x, int y) { return battletest::ElementAt(x, y); }

// The open 12 x 12 map. Side 0: a six-man rifle squad (team 0, the fixture's
// squad with a sixth rifleman) and a machine-gun team (team 1); side 1: a
// rifle squad (team 0). Deployment over, the contact grid sized.
struct MoveWorld {
    BattleFixture f{W, W};
    MoveWorld() {
        for (int side = 0; side < 2; ++side) {
            TeamTypeRecord& squad = GameTypeTables().teams[side][battletest::kTRifleSquad];
            squad.memberSoldierType[5] = battletest::kSRifleman;
            squad.memberRole[5] = 0;
            squad.memberCount = 6;
        }
        f.AddTeam(0, battletest::kTRifleSquad);
        f.AddTeam(0, battletest::kTMGTeam);
        f.AddTeam(1, battletest::kTRifleSquad);
        f.Build();
        f.Place(0, 0, Tile(3, 8));
        f.Place(0, 1, Tile(8, 8));
        f.Place(1, 0, Tile(9, 1));
        f.units.battle.setupPhase = false;
        f.units.battle.battlePhase = true;
        ResetContactGrid();
    }
    BattleTeam& Squad() { return f.Team(0, 0); }
    BattleTeam& Enemy() { return f.Team(1, 0); }
    BattleSoldier& Member(int slot) { return f.Member(0, 0, slot); }

    // Puts the soldier on the element position (x, y), facing north, crouched
    // and at rest, with no threat.
    static void Put(BattleSoldier& s, int x, int y) {
        if (IsTileOnMap(s.tile) && s.element <= 15) RemoveElementOccupant(s.tile, s.element, 1);
        s.tile = static_cast<int16_t>(TileOf(x, y));
        s.element = static_cast<uint8_t>(ElementOf(x, y));
        AddElementOccupant(s.tile, s.element, 1, s.side);
        s.facing = 0;
        s.posture = kPostureCrouch;
        s.slots[kBodySlot].code = SOL_ACT_REST;
        s.slots[kWeaponActionSlot].code = SOL_ACT_REST;
        s.threatMask[0] = s.threatMask[1] = 0;
        s.suppression = 1;
        s.moraleState = 4;
        s.noProgress = 0;
        s.keptStepTile = -1;
    }
    static void PutTeam(BattleTeam& t, int x, int y) {
        t.tile = static_cast<int16_t>(TileOf(x, y));
        t.element = static_cast<uint8_t>(ElementOf(x, y));
    }
    // A route of the team from its position over the element positions, the
    // last one its destination; the members at waypoint 1.
    static void Route(BattleTeam& t, std::initializer_list<std::pair<int, int>> points) {
        t.waypoints[0].tile = t.tile;
        t.waypoints[0].element = t.element;
        int n = 0;
        for (const auto& p : points) {
            ++n;
            t.waypoints[n].tile = static_cast<int16_t>(TileOf(p.first, p.second));
            t.waypoints[n].element = static_cast<uint8_t>(ElementOf(p.first, p.second));
            t.waypoints[n].facing = 0;
        }
        t.waypointCount = static_cast<int16_t>(n);
        t.waypointIndex = 0;
        t.destTile = t.waypoints[n].tile;
        t.destElement = t.waypoints[n].element;
        for (int k = 0; k < kMemberSlots; ++k)
            if (BattleSoldier* s = MemberAt(t, k)) s->waypointIndex = 1;
    }
    // The team's contact row names the enemy team as its nearest spotted one
    // (the team it is engaged with), at the contact distance.
    void Contact(const BattleTeam& team, const BattleTeam& enemy, int distance) {
        SideContacts& c = f.state.contact.sides[team.side];
        c.rows[static_cast<size_t>(team.id)].nearest = enemy.id;
        c.rows[static_cast<size_t>(team.id)].nearestSpotted = enemy.id;
        c.entries[static_cast<size_t>(team.id) * static_cast<size_t>(c.columns) + static_cast<size_t>(enemy.id)]
            .distance = static_cast<int16_t>(distance);
    }
};

int BoundingMembers(const BattleTeam& t) {
    int n = 0;
    for (int k = 0; k < kMemberSlots; ++k)
        if (const BattleSoldier* s = MemberAt(t, k); s != nullptr && s->bounding != 0) ++n;
    return n;
}

TEST(SoldierMovementTest, TheSquadHasSixMembers) {
    MoveWorld w;
    EXPECT_EQ(w.Squad().memberCount, 6);
    EXPECT_EQ(w.Squad().gunner, -1);
}

// Under ordered command 13 a six-man squad never has more than 3 members
// bounding: with the count at 3 (6 / 2) a bounder stops and nobody starts.
TEST(SoldierMovementTest, AtMostThreeOfSixBound) {
    MoveWorld w;
    BattleTeam& t = w.Squad();
    // The team at (14, 40) moving north to (14, 2); the members in a line
    // 4 to 9 elements ahead of it, following the route; experience 512, so
    // every roll (1..511) falls below it.
    MoveWorld::PutTeam(t, 14, 40);
    MoveWorld::Route(t, {{14, 30}, {14, 20}, {14, 2}});
    t.orderedCommand.kind = 13;
    t.bounding = 0;
    for (int k = 0; k < 6; ++k) {
        BattleSoldier& s = w.Member(k);
        MoveWorld::Put(s, 12 + (k % 2) * 4, 36 - k);
        s.moveState = 2;
        s.bounding = 0;
        s.data.experience = 512;
    }
    SetRandomSeed(7);
    int most = 0;
    for (int round = 0; round < 4; ++round) {
        for (int k = 0; k < 6; ++k) {
            BattleSoldier& s = w.Member(k);
            FollowTeamRoute(s, SOL_ACT_MOVE_AVG, false, false, nullptr, -1);
            EXPECT_EQ(t.bounding, BoundingMembers(t)) << "round " << round << " member " << k;
            most = std::max<int>(most, t.bounding);
            // A member that stopped walks on; keep it ahead for the next round.
            if (s.bounding == 0) s.moveState = 2;
        }
    }
    EXPECT_EQ(most, 3);
}

TEST(SoldierMovementTest, StartingToBound) {
    MoveWorld w;
    BattleTeam& t = w.Squad();
    MoveWorld::PutTeam(t, 14, 40);
    MoveWorld::Route(t, {{14, 30}, {14, 20}, {14, 2}});
    BattleSoldier& s = w.Member(2);
    struct Case {
        const char* what;
        int x, y, kind, moveState, bounding, roll;
        bool bounds;
    };
    // Distances from the team at (14, 40): (14, 36) is 8 ahead (north, the
    // destination's way); (14, 38) is 4 ahead (not more than 4); (20, 40) is
    // 12 east (two octants off).
    const Case cases[] = {
        {"ahead, roll below", 14, 36, 13, 2, 0, 255, true},
        {"roll not below", 14, 36, 13, 2, 0, 256, false},
        {"only 4 ahead", 14, 38, 13, 2, 0, 1, false},
        {"beside the team", 20, 40, 13, 2, 0, 1, false},
        {"fast move (15)", 14, 36, 15, 2, 0, 1, false},
        {"not on the route", 14, 36, 13, 3, 0, 1, false},
        {"half bound already", 14, 36, 13, 2, 3, 1, false},
    };
    for (const Case& c : cases) {
        MoveWorld::Put(s, c.x, c.y);
        s.data.experience = 256;
        s.moveState = c.moveState;
        s.bounding = 0;
        s.waypointIndex = 1;
        t.orderedCommand.kind = c.kind;
        t.bounding = static_cast<int16_t>(c.bounding);
        // The roll is the slice's first draw.
        SeedWhere([&] { return COM_RollDice() == c.roll; });
        FollowTeamRoute(s, SOL_ACT_MOVE_AVG, false, false, nullptr, -1);
        EXPECT_EQ(s.bounding, c.bounds ? 1 : 0) << c.what;
        EXPECT_EQ(t.bounding, c.bounding + (c.bounds ? 1 : 0)) << c.what;
        if (c.bounds) {
            // Moving to its spot, or on it already (the spot chosen was its own).
            const bool there = s.tile == s.stepTargetTile && s.element == s.stepTargetElement;
            EXPECT_EQ(s.moveState, there ? 5 : 4) << c.what;
        }
    }
}

// A soldier on the route rolls whether it bounds ahead even while it is still
// flagged as bounding: after its order changed from 13 to 10, or once it has
// just stopped (within 13 of the destination). The flag only keeps it from
// being counted twice: a bounder that starts again keeps the count.
TEST(SoldierMovementTest, AFlaggedBounderStillRollsButIsCountedOnce) {
    struct Case {
        const char* what;
        int x, y, teamY, kind;
        int keepsFlag;  // a flagged bounder's flag and the count afterwards
    } cases[] = {
        {"order changed to 10", 14, 36, 40, 10, 1},
        {"stopped near the destination", 14, 8, 10, 13, 0},
    };
    for (const Case& c : cases) {
        uint64_t draws[2] = {};
        for (int flagged = 0; flagged < 2; ++flagged) {
            MoveWorld w;
            BattleTeam& t = w.Squad();
            MoveWorld::PutTeam(t, 14, c.teamY);
            MoveWorld::Route(t, {{14, 30}, {14, 20}, {14, 2}});
            t.orderedCommand.kind = c.kind;
            BattleSoldier& s = w.Member(2);
            MoveWorld::Put(s, c.x, c.y);
            s.data.experience = 0;  // the roll never falls below it
            s.moveState = 2;
            s.waypointIndex = c.y < 20 ? 3 : 1;
            s.bounding = static_cast<uint8_t>(flagged);
            t.bounding = static_cast<int16_t>(flagged);
            SetRandomSeed(5);
            draws[flagged] = DrawsOf([&] { FollowTeamRoute(s, SOL_ACT_MOVE_AVG, false, false, nullptr, -1); });
            EXPECT_EQ(s.bounding, flagged * c.keepsFlag) << c.what << " flagged " << flagged;
            EXPECT_EQ(t.bounding, flagged * c.keepsFlag) << c.what << " flagged " << flagged;
        }
        EXPECT_EQ(draws[1], draws[0]) << c.what;
    }
    // Under order 13 a bounder still on the route (move state 2), not done,
    // ahead by 8 with a roll below its experience goes to its spot again.
    MoveWorld w;
    BattleTeam& t = w.Squad();
    MoveWorld::PutTeam(t, 14, 40);
    MoveWorld::Route(t, {{14, 30}, {14, 20}, {14, 2}});
    t.orderedCommand.kind = 13;
    BattleSoldier& s = w.Member(2);
    MoveWorld::Put(s, 14, 36);
    s.data.experience = 256;
    s.moveState = 2;
    s.waypointIndex = 1;
    s.bounding = 1;
    t.bounding = 1;
    SeedWhere([] { return COM_RollDice() == 255; });
    FollowTeamRoute(s, SOL_ACT_MOVE_AVG, false, false, nullptr, -1);
    EXPECT_EQ(s.bounding, 1);
    EXPECT_EQ(t.bounding, 1);
    EXPECT_EQ(s.moveState, s.tile == s.stepTargetTile && s.element == s.stepTargetElement ? 5 : 4);
}

// A bounder waits at its spot until the team has passed it by more than 12
// toward the destination, then walks the route again.
TEST(SoldierMovementTest, ABounderWaitsUntilPassed) {
    MoveWorld w;
    BattleTeam& t = w.Squad();
    MoveWorld::PutTeam(t, 14, 40);
    MoveWorld::Route(t, {{14, 30}, {14, 20}, {14, 2}});
    t.orderedCommand.kind = 13;
    BattleSoldier& s = w.Member(3);
    MoveWorld::Put(s, 14, 30);
    s.posture = kPostureProne;
    s.facing = t.facing;
    s.stepTargetTile = s.tile;
    s.stepTargetElement = s.element;
    s.moveState = 5;
    s.bounding = 1;
    t.bounding = 1;
    SetRandomSeed(11);
    struct Case {
        int teamY;
        bool stops;
    };
    // Team 6 elements north: 12 (not more); 7 north: 14.
    const Case cases[] = {{36, false}, {32, false}, {24, false}, {23, true}};
    for (const Case& c : cases) {
        MoveWorld::PutTeam(t, 14, c.teamY);
        FollowTeamRoute(s, SOL_ACT_MOVE_AVG, false, false, nullptr, -1);
        EXPECT_EQ(s.bounding, c.stops ? 0 : 1) << c.teamY;
        EXPECT_EQ(t.bounding, c.stops ? 0 : 1) << c.teamY;
        EXPECT_EQ(s.moveState, c.stops ? 2 : 5) << c.teamY;
        EXPECT_EQ(s.tile, TileOf(14, 30));
        if (!c.stops) {
            EXPECT_EQ(s.stepTargetTile, TileOf(14, 30));
            EXPECT_EQ(s.stepTargetElement, ElementOf(14, 30));
        }
    }
    // Near the destination (within 13) a bounder stops too.
    MoveWorld::Put(s, 14, 8);
    s.stepTargetTile = s.tile;
    s.stepTargetElement = s.element;
    s.moveState = 5;
    s.bounding = 1;
    t.bounding = 1;
    MoveWorld::PutTeam(t, 14, 10);  // behind it, not past
    FollowTeamRoute(s, SOL_ACT_MOVE_AVG, false, false, nullptr, -1);
    EXPECT_EQ(s.bounding, 0);
    EXPECT_EQ(t.bounding, 0);
}

// A bounder that falls or splits off lowers the team's count; the count
// never goes below 0.
TEST(SoldierMovementTest, ALostBounderLowersTheCount) {
    MoveWorld w;
    BattleTeam& t = w.Squad();
    BattleSoldier& a = w.Member(1);
    BattleSoldier& b = w.Member(2);
    BattleSoldier& c = w.Member(3);
    a.bounding = b.bounding = 1;
    t.bounding = 2;
    ASSERT_TRUE(SetSoldierCasualtyState(t, a, kHealthKilled, 0));
    EXPECT_EQ(a.bounding, 0);
    EXPECT_EQ(t.bounding, 1);
    BattleTeam* split = DetachSoldierAsTeam(t, b);
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(b.bounding, 0);
    EXPECT_EQ(t.bounding, 0);
    EXPECT_EQ(split->bounding, 0);
    // A soldier not bounding leaves the count as it is; a count already 0
    // stays 0.
    c.bounding = 1;
    ASSERT_TRUE(SetSoldierCasualtyState(t, c, kHealthKilled, 0));
    EXPECT_EQ(t.bounding, 0);
    EXPECT_EQ(c.bounding, 0);
}

// A split-off soldier whose origin team moves to the same destination and is
// farther from it keeps to its own route; when the origin team is nearer the
// split-off team is routed to it and ordered to move there fast.
TEST(SoldierMovementTest, ASplitOffSoldierRejoins) {
    for (const bool originNearer : {false, true}) {
        MoveWorld w;
        BattleTeam& origin = w.Squad();
        BattleSoldier& s = w.Member(4);
        MoveWorld::Put(s, 14, 20);
        BattleTeam* split = DetachSoldierAsTeam(origin, s);
        ASSERT_NE(split, nullptr);
        // Both toward (14, 2): the split-off team 18 elements away (36),
        // the origin at 38 (farther) or 30 (nearer).
        MoveWorld::PutTeam(*split, 14, 20);
        MoveWorld::PutTeam(origin, 14, originNearer ? 17 : 21);
        MoveWorld::Route(*split, {{14, 10}, {14, 2}});
        origin.destTile = split->destTile;
        origin.destElement = split->destElement;
        origin.orderedCommand.kind = 13;
        origin.orderedCommand.tile = split->destTile;
        origin.orderedCommand.element = split->destElement;
        origin.currentOrder.kind = 13;
        split->orderedCommand.kind = 13;
        split->currentOrder.kind = 13;
        split->threatenedDirections = 0;
        s.moveState = 2;
        s.waypointIndex = 1;
        SetRandomSeed(5);
        ChooseMoveAction(s);
        if (originNearer) {
            // Routed to the origin team's tile (no planner: one waypoint) and
            // ordered to move there at 15 (the origin's issued order is 13).
            EXPECT_EQ(split->waypointCount, 1);
            EXPECT_EQ(split->waypoints[1].tile, origin.tile);
            EXPECT_EQ(split->currentOrder.kind, 15);
            EXPECT_EQ(split->currentOrder.tile, origin.tile);
        } else {
            EXPECT_EQ(split->waypointCount, 2);
            EXPECT_EQ(split->waypoints[1].tile, TileOf(14, 10));
            EXPECT_EQ(split->currentOrder.kind, 13);
            EXPECT_EQ(s.moveState, 2);
            EXPECT_EQ(s.stepTargetTile, TileOf(14, 10));
        }
    }
}

// A route northward one tile at a time in the start's column, each step on the
// team's own element (255), the goal's tile last.
bool NorthwardPlanner(const BattleTeam&, int startTile, int, int goalTile, int, int, int,
                      std::vector<RouteStep>* route) {
    route->clear();
    for (int t = startTile - W; t >= goalTile; t -= W) route->push_back({t, 255});
    return !route->empty();
}

// A split-off soldier walks back to his standing origin team along his route:
// set down on each step target in turn, he is sent on to the next tile north
// at every decision (his team ordered to its tile again each time) and never takes
// the spot he stands on for his target. Soldier and team at element (22, 40)
// (tile 5,10, element 2), the origin team at (22, 4) (tile 5,1): the route
// runs over tiles 5,9 .. 5,1, element 2 each, so its waypoints lie 4 elements
// apart; the first lies beyond the reach of 3, so it is the step target.
TEST(SoldierMovementTest, ASplitOffSoldierWalksOnAlongHisWayBack) {
    MoveWorld w;
    const TeamRoutePlanner previous = InstalledTeamRoutePlanner();
    InstallTeamRoutePlanner(NorthwardPlanner);
    BattleTeam& origin = w.Squad();
    BattleSoldier& s = w.Member(4);
    MoveWorld::Put(s, 22, 40);
    BattleTeam* split = DetachSoldierAsTeam(origin, s);
    ASSERT_NE(split, nullptr);
    MoveWorld::PutTeam(*split, 22, 40);
    MoveWorld::PutTeam(origin, 22, 4);
    origin.destTile = origin.tile;
    origin.destElement = origin.element;
    origin.orderedCommand.kind = 11;
    origin.currentOrder.kind = 11;
    // His team's ordered command is the walk back already (kind 15 to the
    // origin team's tile, which is its destination), as the team AI makes it
    // from the first order issued; he has no route yet.
    split->orderedCommand.kind = 15;
    split->orderedCommand.tile = origin.tile;
    split->orderedCommand.element = origin.element;
    split->destTile = origin.tile;
    split->destElement = origin.element;
    split->waypointCount = 0;
    s.moveState = 2;
    SetRandomSeed(5);
    // Where he stands at each decision, and his step target after it.
    const struct {
        int x, y, targetX, targetY;
    } walk[] = {{22, 40, 22, 36}, {22, 36, 22, 32}, {22, 32, 22, 28}, {22, 28, 22, 24}, {22, 24, 22, 20}};
    for (const auto& c : walk) {
        SCOPED_TRACE(c.y);
        MoveWorld::Put(s, c.x, c.y);
        MoveWorld::PutTeam(*split, c.x, c.y);
        EXPECT_TRUE(ChooseMoveAction(s));
        EXPECT_EQ(split->currentOrder.kind, 15);
        EXPECT_EQ(split->currentOrder.tile, origin.tile);
        EXPECT_EQ(s.moveState, 2);
        EXPECT_EQ(s.stepTargetTile, TileOf(c.targetX, c.targetY));
        EXPECT_EQ(s.stepTargetElement, ElementOf(c.targetX, c.targetY));
    }
    InstallTeamRoutePlanner(previous);
}

// The loader keeps within 3 of its gunner while the gunner holds its
// position, and takes the gunner's step target while the gunner walks.
TEST(SoldierMovementTest, TheLoaderKeepsToTheGunner) {
    MoveWorld w;
    BattleTeam& t = w.f.Team(0, 1);
    ASSERT_NE(t.gunner, -1);
    ASSERT_NE(t.loader, -1);
    BattleSoldier& gunner = *FindSoldier(0, t.gunner);
    BattleSoldier& loader = *FindSoldier(0, t.loader);
    MoveWorld::Put(gunner, 33, 33);
    MoveWorld::Put(loader, 39, 33);
    gunner.moveState = 5;
    gunner.stepTargetTile = gunner.tile;
    gunner.stepTargetElement = gunner.element;
    loader.moveState = 2;
    SetRandomSeed(3);
    FollowGunner(t, gunner, loader);
    EXPECT_EQ(loader.moveState, 4);
    EXPECT_LE(GetElementDistance(loader.stepTargetTile, loader.stepTargetElement, gunner.tile, gunner.element, false),
              3);
    // In position within 3: it keeps its spot.
    MoveWorld::Put(loader, 34, 33);
    loader.moveState = 5;
    loader.stepTargetTile = loader.tile;
    loader.stepTargetElement = loader.element;
    FollowGunner(t, gunner, loader);
    EXPECT_EQ(loader.stepTargetTile, TileOf(34, 33));
    EXPECT_EQ(loader.stepTargetElement, ElementOf(34, 33));
    EXPECT_EQ(loader.moveState, 5);
    // The gunner walks the route: the same step target, move state 2.
    gunner.moveState = 2;
    gunner.stepTargetTile = static_cast<int16_t>(TileOf(33, 20));
    gunner.stepTargetElement = static_cast<uint8_t>(ElementOf(33, 20));
    FollowGunner(t, gunner, loader);
    EXPECT_EQ(loader.moveState, 2);
    EXPECT_EQ(loader.stepTargetTile, TileOf(33, 20));
    EXPECT_EQ(loader.stepTargetElement, ElementOf(33, 20));
}

// The waypoint index: reached waypoints (3, 6 for index 0), a nearer next
// waypoint skipped to unless the current one is flagged, index 0 and an
// index beyond the route heading for the destination with the team's index
// + 1.
TEST(SoldierMovementTest, WaypointIndex) {
    MoveWorld w;
    BattleTeam& t = w.Squad();
    BattleSoldier& s = w.Member(1);
    MoveWorld::PutTeam(t, 14, 46);
    // Waypoints 1 (14, 40), 2 (14, 30), 3 (14, 20) the destination.
    MoveWorld::Route(t, {{14, 40}, {14, 30}, {14, 20}});
    struct Case {
        const char* what;
        int x, y, index, teamIndex;
        bool flagFirst;
        int wantIndex, wantX, wantY;
    };
    const Case cases[] = {
        // 1 element (2) from waypoint 1: reached.
        {"reached", 14, 41, 1, 0, false, 2, 14, 30},
        // 2 elements (4) south of waypoint 1, waypoint 2 farther: kept.
        {"not reached", 14, 42, 1, 0, false, 1, 14, 40},
        // 1 element north of waypoint 1 (reached) ...
        {"reached going on", 14, 39, 1, 0, false, 2, 14, 30},
        // 6 elements (12) north of waypoint 1, waypoint 2 at 8: skipped to.
        {"skip to a nearer", 14, 34, 1, 0, false, 2, 14, 30},
        {"flagged: no skip", 14, 34, 1, 0, true, 1, 14, 40},
        // Index 0, 6 from the start (14, 46): reached, on to waypoint 1.
        {"index 0 near the start", 14, 43, 0, 0, false, 1, 14, 40},
        // Index 0 far from the start and waypoint 1 farther: the destination,
        // index = team index + 1.
        {"index 0", 26, 46, 0, 1, false, 2, 14, 20},
        {"beyond the route", 14, 41, 9, 2, false, 3, 14, 20},
        {"beyond, capped at the count", 14, 41, 9, 3, false, 3, 14, 20},
    };
    for (const Case& c : cases) {
        MoveWorld::Put(s, c.x, c.y);
        s.waypointIndex = static_cast<int16_t>(c.index);
        t.waypointIndex = static_cast<int16_t>(c.teamIndex);
        t.waypoints[1].facing = c.flagFirst ? 1 : 0;
        s.stepTargetTile = -1;
        s.stepDistance = 120;
        AdvanceSoldierWaypoint(t, s);
        EXPECT_EQ(s.waypointIndex, c.wantIndex) << c.what;
        EXPECT_EQ(s.stepTargetTile, TileOf(c.wantX, c.wantY)) << c.what;
        EXPECT_EQ(s.stepTargetElement, ElementOf(c.wantX, c.wantY)) << c.what;
        EXPECT_EQ(s.stepDistance, 9999) << c.what;
    }
    // An unchanged step target keeps the best distance.
    s.stepDistance = 120;
    AdvanceSoldierWaypoint(t, s);
    EXPECT_EQ(s.stepDistance, 120);
}

// Leaving its position the soldier's step is delayed when the roll falls
// below its experience: 4 x the team's index, the leader 4 x the member
// count more.
TEST(SoldierMovementTest, StartDelayByTeamIndex) {
    struct Case {
        bool leader;
        int experience;
        int delay;
    };
    // The machine-gun team is team 1 of side 0 (3 members): 4 x 1, and the
    // leader of the squad (team 0, 6 members): 0 + 4 x 6.
    const Case cases[] = {{false, 512, 4}, {false, 0, 0}, {true, 512, 24}, {true, 0, 0}};
    int duration[2][2] = {};
    for (const Case& c : cases) {
        MoveWorld w;
        BattleTeam& t = c.leader ? w.Squad() : w.f.Team(0, 1);
        BattleSoldier& s = c.leader ? *FindSoldier(0, t.leader) : *FindSoldier(0, t.loader);
        MoveWorld::PutTeam(t, 14, 40);
        MoveWorld::Put(s, 14, 40);
        MoveWorld::Route(t, {{14, 30}, {14, 20}, {14, 2}});
        s.posture = kPostureStand;
        s.moveState = 5;
        s.data.experience = static_cast<int16_t>(c.experience);
        t.orderedCommand.kind = 13;
        t.bounding = 3;  // no bounding
        SetRandomSeed(21);
        ASSERT_TRUE(ChooseMoveAction(s));
        EXPECT_EQ(s.moveState, 2);
        duration[c.leader ? 1 : 0][c.experience != 0 ? 1 : 0] = s.slots[kBodySlot].duration;
    }
    EXPECT_EQ(duration[0][1] - duration[0][0], 4);
    EXPECT_EQ(duration[1][1] - duration[1][0], 24);
}

TEST(SoldierMovementTest, StuckAfterFiveSteps) {
    MoveWorld w;
    BattleSoldier& s = w.Member(1);
    const struct {
        int counter;
        bool stuck;
        int after;
    } cases[] = {{0, false, 0}, {4, false, 4}, {5, true, 5}, {7, true, 5}, {255, true, 5}};
    for (const auto& c : cases) {
        s.noProgress = static_cast<uint8_t>(c.counter);
        EXPECT_EQ(CheckStepStuck(s), c.stuck) << c.counter;
        EXPECT_EQ(s.noProgress, c.after) << c.counter;
    }
}

TEST(SoldierMovementTest, MovingOrderKinds) {
    MoveWorld w;
    BattleTeam& t = w.Squad();
    for (int k = 0; k <= 21; ++k) {
        t.orderedCommand.kind = k;
        EXPECT_EQ(IsMovingOrderKind(t), k == 10 || k == 13 || k == 15) << k;
    }
}

// At close quarters: a steady soldier attacks within 5, or within 8 while
// walking with a weapon of no use at close range; a shaken one (morale state
// 3) surrenders within 8 to a steady enemy team; beyond 8 nothing.
TEST(SoldierMovementTest, ShortRangeContact) {
    struct Case {
        const char* what;
        int dx;          // elements east of the soldier (2 units each)
        int morale, moveState;
        bool emptyRifle;
        bool result;
        int nearest;
        bool attacks, surrenders;
    };
    const Case cases[] = {
        {"within 5", 2, 4, 5, false, true, 4, true, false},
        {"6 in position", 3, 4, 5, false, false, 6, false, false},
        {"6 walking, loaded", 3, 4, 2, false, false, 6, false, false},
        {"6 walking, empty", 3, 4, 2, true, true, 6, true, false},
        {"8 walking, empty", 4, 4, 4, true, true, 8, true, false},
        {"10 walking, empty", 5, 4, 2, true, false, 10, false, false},
        {"shaken within 8", 4, 3, 5, false, false, 8, false, true},
        {"shaken at 10", 5, 3, 5, false, false, 10, false, false},
    };
    for (const Case& c : cases) {
        MoveWorld w;
        BattleTeam& t = w.Squad();
        BattleTeam& e = w.Enemy();
        BattleSoldier& s = w.Member(1);
        MoveWorld::Put(s, 20, 20);
        // The enemy squad's members far off, one at (20 + dx, 20).
        for (int k = 0; k < kMemberSlots; ++k)
            if (BattleSoldier* m = MemberAt(e, k)) MoveWorld::Put(*m, 40 + k, 4);
        BattleSoldier& enemy = w.f.Member(1, 0, 2);
        MoveWorld::Put(enemy, 20 + c.dx, 20);
        w.Contact(t, e, 20);
        s.moraleState = static_cast<uint8_t>(c.morale);
        s.moveState = c.moveState;
        s.weaponState.selectedSlot = 0;
        WeaponInstance* rifle = FindWeaponInstance(s.weapons[0]);
        ASSERT_NE(rifle, nullptr);
        rifle->roundsLeft = static_cast<int16_t>(c.emptyRifle ? 0 : 4);
        rifle->state = c.emptyRifle ? 0u : static_cast<uint32_t>(kWeaponChambered);
        s.assaultSoldier = 77;
        const uint32_t serial = t.aiOrder.serial;
        t.aiOrder.kind = 13;
        EXPECT_EQ(UpdateShortRangeContact(s), c.result) << c.what;
        EXPECT_EQ(s.nearestEnemy, c.nearest) << c.what;
        if (c.attacks) {
            EXPECT_EQ(s.assaultSoldier, enemy.id) << c.what;
            EXPECT_EQ(s.assaultVehicle, -1) << c.what;
            EXPECT_EQ(s.stepTargetTile, enemy.tile) << c.what;
            EXPECT_EQ(s.stepTargetElement, enemy.element) << c.what;
            EXPECT_EQ(t.aiOrder.kind, 16) << c.what;
            EXPECT_EQ(t.aiOrder.targetTeam, e.id) << c.what;
            EXPECT_EQ(t.aiOrder.targetSide, 1) << c.what;
            EXPECT_EQ(t.aiOrder.tile, enemy.tile) << c.what;
            EXPECT_EQ(t.aiOrder.serial, serial) << c.what;
        } else {
            EXPECT_EQ(t.aiOrder.kind, 13) << c.what;
        }
        if (c.surrenders) {
            EXPECT_EQ(s.kind, kKindSurrendered) << c.what;
            EXPECT_EQ(s.lastTargetTeam, e.id) << c.what;
            EXPECT_NE(s.team, t.id) << c.what;  // split off as a surrendered team
            EXPECT_EQ(TeamAt(0, s.team).status, kTeamSurrendered) << c.what;
        } else {
            EXPECT_NE(s.kind, kKindSurrendered) << c.what;
        }
        // Marks: kept by a steady soldier that does not attack within 8,
        // cleared beyond 8 and after a surrender.
        if (!c.attacks) {
            const bool kept = c.nearest <= 8 && c.morale > 3;
            EXPECT_EQ(s.assaultSoldier, kept ? 77 : -1) << c.what;
        }
    }
}

// Without an engaged enemy team within the contact distance (below 30) the
// soldier's nearest enemy is 200 and the marks are cleared.
TEST(SoldierMovementTest, NoShortRangeContactBeyondThirty) {
    MoveWorld w;
    BattleTeam& t = w.Squad();
    BattleSoldier& s = w.Member(1);
    MoveWorld::Put(s, 20, 20);
    BattleSoldier& enemy = w.f.Member(1, 0, 2);
    MoveWorld::Put(enemy, 22, 20);
    s.assaultSoldier = 3;
    s.nearestEnemy = 4;
    w.Contact(t, w.Enemy(), 30);
    EXPECT_FALSE(UpdateShortRangeContact(s));
    EXPECT_EQ(s.nearestEnemy, 200);
    EXPECT_EQ(s.assaultSoldier, -1);
    w.Contact(t, w.Enemy(), 29);
    // Known at 29 but not spotted: not engaged, so no contact.
    w.f.state.contact.sides[0].rows[static_cast<size_t>(t.id)].nearestSpotted = -1;
    EXPECT_FALSE(UpdateShortRangeContact(s));
    EXPECT_EQ(s.nearestEnemy, 200);
    w.Contact(t, w.Enemy(), 29);
    s.nearestEnemy = 4;
    EXPECT_TRUE(UpdateShortRangeContact(s));
    EXPECT_EQ(s.nearestEnemy, 4);
    // The step refreshes the contact flag first.
    s.stepTargetTile = static_cast<int16_t>(TileOf(20, 10));
    s.stepTargetElement = static_cast<uint8_t>(ElementOf(20, 10));
    s.closeEngagement = 0;
    StartMoveStep(s, SOL_ACT_MOVE_AVG);
    EXPECT_EQ(s.closeEngagement, 1);
    EXPECT_EQ(s.assaultSoldier, enemy.id);
}

// The weapon slot keeps the soldier in place while it aims; a move started
// while reloading ends the reload.
TEST(SoldierMovementTest, TheWeaponSlotHoldsOrInterrupts) {
    MoveWorld w;
    BattleTeam& t = w.Squad();
    BattleSoldier& s = w.Member(1);
    MoveWorld::PutTeam(t, 14, 40);
    MoveWorld::Put(s, 14, 40);
    MoveWorld::Route(t, {{14, 30}, {14, 20}, {14, 2}});
    t.orderedCommand.kind = 13;
    t.bounding = 3;
    s.posture = kPostureStand;
    s.moveState = 2;
    // Aiming: the holding posture, no step (a standing rifleman aiming with
    // slot 0 crouches).
    s.slots[kWeaponActionSlot].code = SOL_ACT_AIM;
    s.weaponState.selectedSlot = 0;
    SetRandomSeed(2);
    EXPECT_TRUE(ChooseMoveAction(s));
    EXPECT_EQ(s.slots[kBodySlot].code, SOL_ACT_CROUCH);
    EXPECT_EQ(s.slots[kWeaponActionSlot].code, SOL_ACT_AIM);
    // Reloading: the move goes on and the weapon slot rests.
    s.posture = kPostureStand;
    s.facing = 0;
    s.slots[kBodySlot].code = SOL_ACT_REST;
    s.slots[kWeaponActionSlot].code = SOL_ACT_RELOAD;
    EXPECT_TRUE(ChooseMoveAction(s));
    EXPECT_EQ(s.slots[kBodySlot].code, SOL_ACT_MOVE_AVG);
    EXPECT_EQ(s.slots[kWeaponActionSlot].code, SOL_ACT_REST);
}

}  // namespace
