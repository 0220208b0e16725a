// AI groups: members and their invariants, roles, the centre, the route
// planning's failure cases and the waypoint's jump along the route.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../GroupWorld.h"
#include "battle/ai/command/AIGroups.h"
#include "battle/ai/command/Commander.h"
#include "battle/ai/orders/CommanderHooks.h"
#include "battle/ai/tick/OrdersHash.h"
#include "battle/ai/routing/PathPlanner.h"
#include "battle/units/CommandTeams.h"
#include "rules/GameRandom.h"

using namespace ordertest;

namespace {

// A marker team of the side at tile (x, y) of the 12 x 12 fixture map.
CommandTeam* Marker(int side, int x, int y, int commandClass = 0) {
    MapPosition p;
    p.SetTileXY(x, y, 5, nullptr);
    CommandTeam* t = CreateCommandTeam("m", side, &p, nullptr, 0, commandClass, 0);
    return t;
}

MapPosition TileXY(int x, int y) {
    MapPosition p;
    p.SetTileXY(x, y, 5, nullptr);
    return p;
}

// Group invariants: at most 10 members, a team in at most one group (its
// slot naming that group), roles 255 past the member count.
void ExpectInvariants(const BattleAI& ai) {
    std::set<const CommandTeam*> seen;
    for (int s = 0; s < 2; ++s) {
        for (int g = 0; g < kAIGroupsPerSide; ++g) {
            const AIGroup& grp = ai.sides[s].groups[g];
            ASSERT_GE(grp.memberCount, 0);
            ASSERT_LE(grp.memberCount, kAIGroupMembers);
            for (int i = 0; i < kAIGroupMembers; ++i) {
                if (i >= grp.memberCount) {
                    EXPECT_EQ(grp.roles[i], -1) << s << "/" << g << "/" << i;
                    EXPECT_EQ(grp.members[i], nullptr);
                    continue;
                }
                const CommandTeam* t = grp.members[i];
                ASSERT_NE(t, nullptr);
                EXPECT_TRUE(seen.insert(t).second) << "team in two groups";
                EXPECT_EQ(t->aiGroup, g);
            }
        }
    }
}

}  // namespace

TEST(AIGroupsTest, MembersStayWithinTheInvariants) {
    GroupWorld w;
    BattleAI& ai = CurrentBattleAI();
    AIGroup& g = ai.sides[0].groups[2];
    g.index = 2;
    std::vector<CommandTeam*> teams;
    for (int i = 0; i < 12; ++i) teams.push_back(Marker(0, i, 0));
    for (CommandTeam* t : teams) g.AddTeam(t);
    // Full at 10: the last two are refused and keep no slot.
    EXPECT_EQ(g.memberCount, 10);
    EXPECT_EQ(teams[10]->aiGroup, 255);
    EXPECT_EQ(teams[11]->aiGroup, 255);
    ExpectInvariants(ai);

    g.mission = 0;
    SetRandomSeed(5);
    g.AssignRoles();
    // Removing member 3 moves the later members and their roles down one place.
    const int8_t roleOf4 = g.roles[4];
    EXPECT_TRUE(g.RemoveTeam(teams[3]));
    EXPECT_EQ(teams[3]->aiGroup, 255);
    EXPECT_EQ(g.memberCount, 9);
    EXPECT_EQ(g.members[3], teams[4]);
    EXPECT_EQ(g.roles[3], roleOf4);
    EXPECT_EQ(g.roles[9], -1);
    EXPECT_EQ(g.FindMember(teams[4]), 3);
    EXPECT_EQ(g.FindMember(teams[3]), 255);
    EXPECT_FALSE(g.RemoveTeam(teams[3]));
    EXPECT_FALSE(g.RemoveTeam(nullptr));
    ExpectInvariants(ai);

    // Down to none: every role 255.
    for (CommandTeam* t : teams) g.RemoveTeam(t);
    EXPECT_EQ(g.memberCount, 0);
    for (int i = 0; i < kAIGroupMembers; ++i) EXPECT_EQ(g.roles[i], -1);
    ExpectInvariants(ai);
    ai.Reset();
}

TEST(AIGroupsTest, ClassPresenceCountsSteadyMembersUpToTheFirstGap) {
    GroupWorld w;
    AIGroup g;
    g.index = 1;
    CommandTeam* a = Marker(0, 0, 0);
    CommandTeam* b = Marker(0, 1, 0);
    a->mobilityClass = 3;
    b->mobilityClass = 1;
    b->steady = 0;
    g.AddTeam(a);
    g.AddTeam(b);
    EXPECT_EQ(std::vector<int>(g.classPresent, g.classPresent + 6), (std::vector<int>{0, 0, 0, 1, 0, 0}));
    EXPECT_EQ(g.RepresentativeClass(), 8);
    a->steady = 0;
    b->steady = 1;
    g.RecomputeClassPresence();
    EXPECT_EQ(std::vector<int>(g.classPresent, g.classPresent + 6), (std::vector<int>{0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(g.RepresentativeClass(), 12);
    b->steady = 0;
    EXPECT_EQ(g.RepresentativeClass(), 1);
}

// Roles by the members' classes: (command class, mobility class) per member;
// -9 marks a flank (2 or 3, decided by the draw).
TEST(AIGroupsTest, RolesByClass) {
    struct Case {
        int mission;
        std::vector<std::pair<int, int>> members;
        std::vector<int> roles;
        int draws;
    };
    const Case cases[] = {
        // A group of one gets role 1 whatever its class.
        {0, {{8, 3}}, {1}, 0},
        {4, {{17, 0}}, {1}, 0},
        // Missions 3, 7 and above 8 give no roles.
        {3, {{0, 0}, {1, 0}}, {-1, -1}, 0},
        {7, {{0, 0}, {1, 0}}, {-1, -1}, 0},
        {10, {{0, 0}, {1, 0}}, {-1, -1}, 0},
        // Support first (role 4); the point team skips classes 4..7 first.
        {0, {{5, 0}, {18, 3}, {4, 0}, {1, 0}}, {-9, 4, -9, 0}, 1},
        // No plain foot team: class 4 takes the point.
        {0, {{5, 0}, {4, 0}, {8, 3}}, {-9, 0, -9}, 1},
        // Then class 5 or 7 of mobility 0, then anyone; mission 1 makes the point a follower.
        {1, {{8, 3}, {7, 0}, {6, 0}}, {-9, 1, -9}, 1},
        {0, {{8, 3}, {9, 3}}, {0, -9}, 1},
        // Every member past the two flanks follows.
        {0, {{1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}}, {0, -9, -9, 1, 1}, 1},
    };
    for (const Case& c : cases) {
        GroupWorld w;
        AIGroup g;
        g.index = 1;
        for (size_t i = 0; i < c.members.size(); ++i) {
            CommandTeam* t = Marker(0, static_cast<int>(i), 0);
            t->commandClass = static_cast<uint8_t>(c.members[i].first);
            t->mobilityClass = static_cast<int8_t>(c.members[i].second);
            g.AddTeam(t);
        }
        g.mission = static_cast<uint8_t>(c.mission);
        SetRandomSeed(77);
        const uint64_t before = GameRandomDrawCount();
        g.AssignRoles();
        EXPECT_EQ(GameRandomDrawCount() - before, static_cast<uint64_t>(c.draws)) << c.mission;
        std::vector<int> flanks;
        for (size_t i = 0; i < c.members.size(); ++i) {
            if (c.roles[i] == -9) {
                flanks.push_back(g.roles[i]);
            } else {
                EXPECT_EQ(g.roles[i], c.roles[i]) << "case " << c.mission << " member " << i;
            }
        }
        if (!flanks.empty()) {
            // The first flank team's side is the draw's: 0 gives 2, 1 gives 3; the second the other.
            SetRandomSeed(77);
            const int first = RandomNumber() % 2 == 0 ? 2 : 3;
            EXPECT_EQ(flanks[0], first);
            if (flanks.size() > 1) EXPECT_EQ(flanks[1], 5 - first);
        }
        for (size_t i = c.members.size(); i < kAIGroupMembers; ++i) EXPECT_EQ(g.roles[i], -1);
    }
}

// The centre: the rounded mean of the steady moving members (else of the
// steady ones with movement rate 0), snapped to the nearest member.
TEST(AIGroupsTest, CentreSnapsToTheNearestMember) {
    struct Member {
        int x, y;
        bool steady;
        int moveRate;
    };
    struct Case {
        const char* name;
        std::vector<Member> members;
        bool valid;
        int x, y;
    };
    const Case cases[] = {
        // Mean ((1 + 12) / 3, (1 + 3) / 3) = (4, 1); nearest member (3, 0).
        {"moving", {{0, 0, true, 140}, {3, 0, true, 140}, {9, 3, true, 140}}, true, 3, 0},
        // All at rate 0: their mean (4, 1) the same way.
        {"all static", {{0, 0, true, 0}, {3, 0, true, 0}, {9, 3, true, 0}}, true, 3, 0},
        // The static member is left out while a moving one is steady: mean (2, 2), nearest (3, 3).
        {"moving first", {{0, 0, true, 140}, {3, 3, true, 140}, {11, 11, true, 0}}, true, 3, 3},
        // An unsteady member is not averaged but may be the nearest: mean (6, 6).
        {"unsteady nearest", {{2, 2, true, 140}, {10, 10, true, 140}, {7, 6, false, 140}}, true, 7, 6},
        // Rounding: (2 / 2 + 1 + 2) / 2 = 2.
        {"rounding", {{1, 5, true, 140}, {2, 6, true, 140}}, true, 2, 6},
        {"none steady", {{1, 1, false, 140}}, false, -1, -1},
    };
    for (const Case& c : cases) {
        GroupWorld w;
        AIGroup g;
        g.index = 1;
        for (const Member& m : c.members) {
            CommandTeam* t = Marker(0, m.x, m.y);
            t->steady = m.steady ? 1 : 0;
            t->moveRate = static_cast<int16_t>(m.moveRate);
            g.AddTeam(t);
        }
        const MapPosition& centre = g.ComputeCentre();
        EXPECT_EQ(centre.IsValid(), c.valid) << c.name;
        if (c.valid) {
            EXPECT_EQ(centre.tileX, c.x) << c.name;
            EXPECT_EQ(centre.tileY, c.y) << c.name;
        }
    }
}

TEST(AIGroupsTest, MissionAndStepRecords) {
    GroupWorld w;
    AIGroup g;
    EXPECT_FALSE(g.SetMission(9, TileXY(1, 1)));
    EXPECT_EQ(g.mission, 255);
    EXPECT_FALSE(g.SetMission(0, MapPosition()));
    EXPECT_FALSE(g.target.has_value());
    ASSERT_TRUE(g.SetMission(8, TileXY(5, 7)));
    EXPECT_EQ(g.mission, 8);
    EXPECT_EQ(g.target->tileX, 5);
    g.replanRequest = 1;
    g.route.push_back(TileXY(1, 1));
    g.routeCursor = 0;
    g.ClearMission();
    EXPECT_EQ(g.mission, 255);
    EXPECT_EQ(g.replanRequest, 0);
    EXPECT_FALSE(g.target.has_value());
    EXPECT_TRUE(g.route.empty());
    EXPECT_EQ(g.routeCursor, -1);

    // Anchor: a cell on the grid sets anchor and centre; off it both become invalid.
    MapPosition cell;
    cell.Set(2, 1, 3, 5, nullptr);
    EXPECT_TRUE(g.SetAnchor(cell));
    EXPECT_EQ(g.anchor.cellColumn, 2);
    EXPECT_EQ(g.centre.tileIndex, cell.tileIndex);
    EXPECT_FALSE(g.SetAnchor(MapPosition()));
    EXPECT_FALSE(g.anchor.IsValid());
    EXPECT_FALSE(g.centre.IsValid());

    // Done flags: past the members every index counts as done.
    CommandTeam* a = Marker(0, 0, 0);
    g.index = 1;
    g.AddTeam(a);
    EXPECT_FALSE(g.IsMemberDone(0));
    EXPECT_TRUE(g.IsMemberDone(1));
    EXPECT_TRUE(g.IsMemberDone(10));
    EXPECT_FALSE(g.AllSteadyMembersDone());
    g.memberDone[0] = 1;
    EXPECT_TRUE(g.AllSteadyMembersDone());
    g.ClearStep();
    EXPECT_EQ(g.phase, -1);
    EXPECT_EQ(g.waitPeriods, -1);
    EXPECT_EQ(g.memberDone[0], 0);
    EXPECT_TRUE(AIGroup().AllSteadyMembersDone());
}

// No path: next to the target the step ends with a one-period wait;
// further away the centre and the target each move one tile toward the
// other.
TEST(AIGroupsTest, RouteFailureNearAndFarFromTheTarget) {
    struct Case {
        int targetX, targetY;
        bool stepEnded;
        int centreX, centreY, newTargetX, newTargetY;
    };
    const Case cases[] = {
        {4, 4, true, 2, 2, 4, 4},        // cell (1, 1): one cell from the centre's (0, 0)
        {11, 11, false, 3, 3, 10, 10},   // cell (3, 3): three cells away
        {11, 2, false, 3, 2, 10, 2},
    };
    for (const Case& c : cases) {
        GroupWorld w;
        w.f.map.FillTile(c.targetY * 12 + c.targetX, maptest::kWater);
        w.Rebuild();
        BattleAI& ai = CurrentBattleAI();
        ai.aiSide = 0;
        AIGroup& g = ai.sides[0].groups[1];
        g.index = 1;
        g.AddTeam(w.rifle);
        g.ComputeCentre();
        ASSERT_EQ(g.centre.tileX, 2);
        ASSERT_TRUE(g.SetMission(0, TileXY(c.targetX, c.targetY)));
        g.phase = 4;
        g.waitPeriods = 6;
        // The clock never moves: the search ends within the first call.
        EXPECT_TRUE(g.PlanRoute());
        EXPECT_EQ(g.search, nullptr);
        EXPECT_TRUE(g.route.empty());
        EXPECT_FALSE(g.pathPlanner->HoldsArena());
        if (c.stepEnded) {
            EXPECT_EQ(g.phase, 0);
            EXPECT_EQ(g.waitPeriods, 1);
        } else {
            EXPECT_EQ(g.phase, 4);
            EXPECT_EQ(g.waitPeriods, 6);
        }
        EXPECT_EQ(g.centre.tileX, c.centreX);
        EXPECT_EQ(g.centre.tileY, c.centreY);
        EXPECT_EQ(g.target->tileX, c.newTargetX);
        EXPECT_EQ(g.target->tileY, c.newTargetY);
        ai.Reset();
    }
}

TEST(AIGroupsTest, RouteFoundFillsTheRouteAndAdvanceSendsTheMembersAlong) {
    GroupWorld w;
    BattleAI& ai = CurrentBattleAI();
    ai.aiSide = 0;
    AIGroup& g = ai.sides[0].groups[1];
    g.index = 1;
    g.AddTeam(w.rifle);
    g.ComputeCentre();
    ASSERT_TRUE(g.SetMission(0, TileXY(11, 2)));
    // Mission 7 plans no route; missions 3 and 7 have no waypoint.
    g.mission = 7;
    EXPECT_TRUE(g.PlanRoute());
    EXPECT_TRUE(g.route.empty());
    EXPECT_FALSE(g.AdvanceWaypoint());
    g.mission = 0;
    EXPECT_TRUE(g.AdvanceWaypoint());
    ASSERT_FALSE(g.route.empty());
    EXPECT_EQ(g.route.back().tileX, 11);
    EXPECT_EQ(g.route.back().tileY, 2);
    ASSERT_TRUE(g.waypoint.has_value());
    EXPECT_EQ(g.waitPeriods, 6);
    EXPECT_EQ(g.search, nullptr);
    EXPECT_FALSE(g.pathPlanner->HoldsArena());
    // The waypoint is the first node more than 4 tiles from the centre (2, 2), or the last.
    const int x = g.waypoint->tileX, y = g.waypoint->tileY;
    const bool far = std::max(std::abs(x - 2), std::abs(y - 2)) > 4;
    EXPECT_TRUE(far || g.routeCursor == static_cast<int>(g.route.size()) - 1);
    ai.Reset();
}

// A search still under way when the mission changes (a clock that jumps a
// whole slice on every read) is dropped with the route: the next route leads
// to the new target, not the old one.
TEST(AIGroupsTest, NewMissionDropsTheSearchUnderWay) {
    GroupWorld w;
    BattleAI& ai = CurrentBattleAI();
    ai.aiSide = 0;
    AIGroup& g = ai.sides[0].groups[1];
    g.index = 1;
    g.AddTeam(w.rifle);
    g.ComputeCentre();
    ASSERT_TRUE(g.SetMission(0, TileXY(11, 2)));
    int64_t now = 0;
    RoutingClock previous = SetRoutingClock([&now] { return now += 1000; });
    EXPECT_TRUE(g.AdvanceWaypoint());
    EXPECT_NE(g.search, nullptr);
    EXPECT_TRUE(g.route.empty());
    SetRoutingClock(previous);
    ASSERT_TRUE(g.SetMission(0, TileXY(11, 11)));
    EXPECT_EQ(g.search, nullptr);
    EXPECT_FALSE(g.pathPlanner->HoldsArena());
    EXPECT_TRUE(g.AdvanceWaypoint());
    ASSERT_FALSE(g.route.empty());
    EXPECT_EQ(g.route.back().tileX, 11);
    EXPECT_EQ(g.route.back().tileY, 11);
    // The fall-back of mission 8 drops a search under way as well.
    SetRoutingClock([&now] { return now += 1000; });
    g.ClearRoute();
    g.waypoint.reset();
    g.target.emplace(TileXY(11, 2));
    EXPECT_TRUE(g.AdvanceWaypoint());
    EXPECT_NE(g.search, nullptr);
    g.mission = 8;
    g.phase = 8;
    EXPECT_TRUE(g.Step(0));
    SetRoutingClock(previous);
    EXPECT_EQ(g.phase, 2);
    EXPECT_EQ(g.search, nullptr);
    EXPECT_TRUE(g.route.empty());
    ai.Reset();
}

// AdvanceWaypoint on a given route: nodes at (x, 2), the centre at (2, 2).
TEST(AIGroupsTest, WaypointJumpsAlongTheRoute) {
    struct Case {
        const char* name;
        std::vector<int> nodeX;
        int cursor;
        int targetX;  // the target at (targetX, 2)
        int expectCursor;
    };
    const Case cases[] = {
        // Distances 1, 2, 4, 5, 7: the first beyond 4 is index 3.
        {"beyond 4", {3, 4, 6, 7, 9}, 0, 11, 3},
        // From the cursor on only.
        {"from cursor", {7, 4, 6, 8, 9}, 1, 11, 3},
        // None beyond 4: the last node.
        {"last", {3, 4, 5, 6}, 0, 11, 3},
        // A node at the target's place stops the walk.
        {"target place", {3, 4, 5, 9, 10}, 0, 5, 2},
    };
    for (const Case& c : cases) {
        GroupWorld w;
        BattleAI& ai = CurrentBattleAI();
        ai.aiSide = 0;
        AIGroup& g = ai.sides[0].groups[1];
        g.index = 1;
        g.AddTeam(w.rifle);
        g.ComputeCentre();
        ASSERT_TRUE(g.SetMission(4, TileXY(c.targetX, 5)));
        // The target's place on row 2 (a different cell from the nodes' rows
        // when the case does not want it met).
        g.target->SetTileXY(c.targetX, 2, 5, nullptr);
        if (std::string(c.name) != "target place") g.target->SetTileXY(c.targetX, 8, 5, nullptr);
        for (int nx : c.nodeX) g.route.push_back(TileXY(nx, 2));
        g.routeCursor = c.cursor;
        EXPECT_TRUE(g.AdvanceWaypoint()) << c.name;
        EXPECT_EQ(g.routeCursor, c.expectCursor) << c.name;
        ASSERT_TRUE(g.waypoint.has_value());
        EXPECT_EQ(g.waypoint->tileX, c.nodeX[static_cast<size_t>(c.expectCursor)]) << c.name;
        EXPECT_EQ(g.waitPeriods, 6);
        ai.Reset();
    }
    // A waypoint in the target's cell is dropped.
    GroupWorld w;
    AIGroup g;
    ASSERT_TRUE(g.SetMission(4, TileXY(10, 10)));
    g.SetWaypoint(&*g.target);
    g.waypoint->SetTileXY(9, 9, 5, nullptr);
    EXPECT_TRUE(g.AdvanceWaypoint());
    EXPECT_FALSE(g.waypoint.has_value());
}

TEST(AIGroupsTest, SideQueriesAndStepsDone) {
    GroupWorld w;
    BattleAI& ai = CurrentBattleAI();
    EXPECT_EQ(ai.FindFirstGroupWithMission(2, 7), 255);
    ai.sides[0].groups[1].mission = 6;
    ai.sides[0].groups[3].mission = 6;
    EXPECT_EQ(ai.FindFirstGroupWithMission(0, 6), 1);
    EXPECT_EQ(ai.FindLastGroupWithMission(0, 6), 3);
    EXPECT_EQ(ai.FindFirstGroupWithMission(1, 6), 255);

    AIGroup& g = ai.sides[0].groups[3];
    g.index = 3;
    g.AddTeam(w.rifle);
    g.AddTeam(w.tank);
    g.roles[1] = 4;
    EXPECT_EQ(ai.GetTeamRole(w.tank), 4);
    EXPECT_EQ(ai.GetTeamRole(w.rifle), -1);
    EXPECT_EQ(ai.GetTeamRole(w.enemy), 255);
    EXPECT_EQ(ai.GetTeamRole(nullptr), 255);

    // Step kind: 2 without an AI side, else by the group's phase.
    EXPECT_EQ(ai.GetTeamGroupStepKind(w.rifle), 2);
    ai.aiSide = 0;
    const std::pair<int, int> kinds[] = {{2, 3}, {4, 0}, {5, 0}, {6, 1}, {7, 1}, {0, 2}, {3, 2}, {8, 2}, {-1, 2}};
    for (auto [phase, kind] : kinds) {
        g.phase = static_cast<int8_t>(phase);
        EXPECT_EQ(ai.GetTeamGroupStepKind(w.rifle), kind) << phase;
    }
    EXPECT_EQ(ai.GetTeamGroupStepKind(w.enemy), 2);

    // Steps done: the wait, then contact for mission 6 in phase 4, then all members done.
    CommandLayer().commandPeriod = 20;
    g.phase = 4;
    g.stepDone = 0;
    g.stepStamp = 15;
    g.waitPeriods = 6;
    ai.UpdateGroupStepsDone();
    EXPECT_EQ(g.stepDone, 0);
    g.waitPeriods = 5;
    ai.UpdateGroupStepsDone();
    EXPECT_EQ(g.stepDone, 1);
    g.stepDone = 0;
    g.waitPeriods = -1;
    w.tank->lastContactPeriod = 18;
    ai.UpdateGroupStepsDone();
    EXPECT_EQ(g.stepDone, 1);
    g.stepDone = 0;
    w.tank->lastContactPeriod = 17;  // three periods back: not recent
    ai.UpdateGroupStepsDone();
    EXPECT_EQ(g.stepDone, 0);
    g.memberDone[0] = g.memberDone[1] = 1;
    ai.UpdateGroupStepsDone();
    EXPECT_EQ(g.stepDone, 1);
    // An idle group is left alone.
    g.stepDone = 0;
    g.phase = -1;
    ai.UpdateGroupStepsDone();
    EXPECT_EQ(g.stepDone, 0);
    // The commander's hook of the order supervision runs it.
    g.phase = 4;
    InstallCommanderHooks();
    CommanderCheckGroupMissions();
    SetCommanderHooks(CommanderHooks());
    EXPECT_EQ(g.stepDone, 1);
    ExpectInvariants(ai);
    ai.Reset();
}

// The orders' hash walks the groups under a computer side only.
TEST(AIGroupsTest, HashCoversTheGroups) {
    GroupWorld w;
    BattleAI& ai = CurrentBattleAI();
    AIGroup& g = ai.sides[1].groups[3];
    const uint64_t none = HashCommandOrders();
    g.phase = 4;
    EXPECT_EQ(HashCommandOrders(), none);
    ai.aiSide = 0;
    const uint64_t base = HashCommandOrders();
    struct Change {
        const char* name;
        void (*apply)(AIGroup&, CommandTeam*);
    };
    const Change changes[] = {
        {"phase", [](AIGroup& a, CommandTeam*) { a.phase = 5; }},
        {"mission", [](AIGroup& a, CommandTeam*) { a.mission = 6; }},
        {"wait", [](AIGroup& a, CommandTeam*) { a.waitPeriods = 3; }},
        {"role", [](AIGroup& a, CommandTeam*) { a.roles[0] = 2; }},
        {"member", [](AIGroup& a, CommandTeam* t) {
             a.index = 3;
             a.AddTeam(t);
         }},
        {"target", [](AIGroup& a, CommandTeam*) { a.target.emplace(TileXY(3, 3)); }},
        {"waypoint", [](AIGroup& a, CommandTeam*) { a.waypoint.emplace(TileXY(3, 3)); }},
    };
    for (const Change& c : changes) {
        AIGroup& fresh = ai.sides[1].groups[3];
        fresh.Clear();
        fresh.phase = 4;
        ASSERT_EQ(HashCommandOrders(), base);
        c.apply(fresh, w.enemy);
        EXPECT_NE(HashCommandOrders(), base) << c.name;
        fresh.RemoveTeam(w.enemy);
    }
    ai.Reset();
}
