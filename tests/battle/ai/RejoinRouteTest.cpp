// A soldier split off from his team walks back to it on a planned route. On
// the demo game's Woodland skirmish from its saved start (seed 1, no orders),
// side 1's men split off from their teams and are ordered back to them again
// at every decision they take on the way; each order goes with a route
// planned from where the man stands, so he walks on. With a route kept from
// an earlier decision the order took him back to its second waypoint, where
// he stood "arrived" and was ordered again at every pass: one man stood 630
// passes three rows from his team.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "../../../tools/battle_tool/SessionRun.h"
#include "../../tools/ToolGameScope.h"
#include "battle/ai/orders/OrderBinding.h"
#include "battle/units/BattleRecords.h"

namespace {

// One split-off team as last seen: its current order's serial, its man's
// spot, and for how many passes on end he has stood there while ordered anew.
struct Seen {
    int serial = -1;
    int tile = -1;
    int element = -1;
    int standing = 0;
};

TEST(RejoinRoute, ALoneSoldierOrderedBackWalksOnInsteadOfStanding) {
    constexpr int kPasses = 16000;
    ToolGameScope game;
    ASSERT_TRUE(game.Open("rejoin_route"));
    BattleUnits units;
    BattleUnits* previous = SetCurrentBattleUnits(&units);

    std::map<std::pair<int, int>, Seen> seen;
    int reordered = 0;  // passes on which a split-off team was ordered anew
    int longest = 0;    // the longest stand of one man while ordered at every pass
    sessionrun::RunOptions o;
    o.save = "DemoSaves/Woodland Skirmish";
    o.seed = 1;
    o.ticks = kPasses;
    TeamRoutePlanner installed = nullptr;
    o.afterStart = [&] { installed = InstalledTeamRoutePlanner(); };
    o.afterPass = [&](int32_t) {
        for (int side = 0; side < kSides; ++side) {
            const SideUnits& su = CurrentBattleUnits().sides[side];
            for (int t = 0; t < su.teamsInUse; ++t) {
                const BattleTeam& team = su.teams[static_cast<size_t>(t)];
                if (team.status != kTeamDetached || team.memberCount != 1 || team.originTeam == -1) continue;
                const BattleSoldier* s = MemberAt(team, 0);
                for (int k = 1; s == nullptr && k < kMemberSlots; ++k) s = MemberAt(team, k);
                if (s == nullptr) continue;
                Seen& was = seen[{side, t}];
                const bool ordered = was.serial != -1 && team.currentOrder.serial != was.serial;
                if (ordered) ++reordered;
                if (ordered && s->tile == was.tile && s->element == was.element) {
                    longest = std::max(longest, ++was.standing);
                } else {
                    was.standing = 0;
                }
                was.serial = team.currentOrder.serial;
                was.tile = s->tile;
                was.element = s->element;
            }
        }
    };
    std::string error;
    EXPECT_EQ(sessionrun::RunBattle(o, {}, [](const std::string&) {}, [&](const std::string& t) { error = t; }), 0)
        << error;
    SetCurrentBattleUnits(previous);

    EXPECT_EQ(installed, &PlanTeamRoute);  // the game's own start-up installed the planner
    EXPECT_GT(reordered, 1000);            // men did split off and were ordered back, many times
    // Ordered at a decision, he sets off: the next pass that orders him again
    // finds him elsewhere, or he turned or changed posture first (one pass).
    EXPECT_LE(longest, 1);
}

}  // namespace
