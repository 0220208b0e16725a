// A team sent to a tile outside its orders walks the route planner's search
// once the game's installers have run: a team fleeing home with a house in
// the straight line walks round the house, not into its walls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../battle/BattleFixture.h"
#include "app/HookAudit.h"
#include "app/LayerHooks.h"
#include "battle/ai/orders/OrderBinding.h"
#include "battle/ai/routing/PathPlanner.h"
#include "battle/ai/soldier/SoldierMorale.h"
#include "battle/ai/tick/AIHooks.h"
#include "battle/ai/tick/CommandLayerHooks.h"
#include "battle/map/BattleMap.h"
#include "battle/map/CellAnalysis.h"
#include "battle/units/BattleRecords.h"

namespace {

using battletest::BattleFixture;

constexpr int W = 12;
int Tile(int x, int y) { return y * W + x; }

// Side 0's rifle squad at tile (9, 5), element 5 (element (37, 21)); its
// deployment rectangle columns 1..3, rows 4..6 (centre (2, 5), element
// (9, 21)); a house of solid walls over elements x 20..27, y 16..23 (tiles
// (5, 4) to (6, 5)) in the straight line between; side 1's squad far off at
// (10, 11).
struct HouseWorld {
    BattleFixture f;
    HouseWorld() {
        f.AddTeam(0, battletest::kTRifleSquad);
        f.AddTeam(1, battletest::kTRifleSquad);
        f.Build();
        for (int y = 16; y <= 23; ++y)
            for (int x = 20; x <= 27; ++x) f.map.SetAt(x, y, maptest::kWall);
        f.map.Derive();
        // The macro cells as a battle's set-up builds them (the sight cache aside).
        AllocateCellAnalysis();
        BuildCellAnalysis();
        f.Place(0, 0, Tile(9, 5));
        f.Place(1, 0, Tile(10, 11));
        f.units.battle.setupPhase = false;
        f.SetDeployRectangle(0, 1, 3, 4, 6);
        f.SetDeployRectangle(1, 8, 10, 9, 11);
        // The game's installers, from nothing installed; the units' hooks
        // back to the fixture's recording ones (the route planner is a hook
        // of its own).
        ResetHookMembersToLeast();
        InstallLayerHooks();
        SetRoutingClock({});
        f.hooks.Install();
    }
    ~HouseWorld() {
        UninstallBattleAI();
        UninstallCommandLayer();
        ResetHookMembersToLeast();
        SetRoutingClock({});
    }
};

struct Point {
    int x, y;
};
Point ElementPoint(int tile, int element) {
    return {(tile % W) * 4 + element % 4, (tile / W) * 4 + element / 4};
}
bool InHouse(Point p) { return p.x >= 20 && p.x <= 27 && p.y >= 16 && p.y <= 23; }

// "tile.element" of each waypoint from 0 to the count.
std::vector<std::string> Waypoints(const BattleTeam& team) {
    std::vector<std::string> out;
    for (int i = 0; i <= team.waypointCount; ++i)
        out.push_back(std::to_string(team.waypoints[i].tile) + "." + std::to_string(team.waypoints[i].element));
    return out;
}

}  // namespace

TEST(FleeingTeamRoute, ATeamFleeingHomeWalksRoundTheHouse) {
    HouseWorld w;
    EXPECT_NE(InstalledTeamRoutePlanner(), nullptr) << "the game's start-up installs no route planner";
    BattleTeam& team = w.f.Team(0, 0);
    ASSERT_EQ(team.tile, Tile(9, 5));
    team.orderedCommand.kind = kCommandFlee;  // the team flees as a whole
    BattleSoldier& s = w.f.Member(0, 0, 1);
    s.moraleState = 1;
    RetreatToOwnEdge(s);
    EXPECT_EQ(team.destTile, Tile(2, 5));
    // Without a search the route is one leg straight through the house
    // ({"69.1", "62.1"}). The search's: from the team's place (37, 20) past
    // the house's south-east corner to (27, 24), along its south wall to
    // (21, 24), then to the first element reached on the goal tile, (11, 23).
    const std::vector<std::string> route = Waypoints(team);
    const std::vector<std::string> expected = {"69.1", "78.3", "77.1", "62.15"};
    EXPECT_EQ(route, expected);
    // No leg of the route enters the house's walls.
    ASSERT_GE(team.waypointCount, 2);
    for (int i = 0; i < team.waypointCount; ++i) {
        const Point a = ElementPoint(team.waypoints[i].tile, team.waypoints[i].element);
        const Point b = ElementPoint(team.waypoints[i + 1].tile, team.waypoints[i + 1].element);
        const int n = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
        for (int k = 0; k <= n; ++k) {
            const Point p = {n == 0 ? a.x : a.x + (b.x - a.x) * k / n, n == 0 ? a.y : a.y + (b.y - a.y) * k / n};
            EXPECT_FALSE(InHouse(p)) << "leg " << i << " enters the house at (" << p.x << ", " << p.y << ")";
        }
    }
    EXPECT_EQ(team.waypoints[team.waypointCount].tile, Tile(2, 5));
}
