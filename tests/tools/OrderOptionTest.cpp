// battle_tool's --order option: the forms its value takes and refuses, and a
// run on the demo game in which the node reaches the team at the first pass.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../../tools/battle_tool/OrderOption.h"
#include "../../tools/battle_tool/SessionRun.h"
#include "ToolGameScope.h"
#include "battle/ai/orders/CommandOrders.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/CommandTeams.h"
#include "state/CampaignRules.h"

namespace {

using orderoption::OrderRequest;

TEST(OrderOptionTest, ParserAcceptsAndRefusesItsForms) {
    struct Case {
        const char* text;
        bool ok;
        int side, team, kind;
        std::vector<std::pair<int, int>> points;
    };
    const std::string twenty = "0,1,2,0,0;1,1;2,2;3,3;4,4;5,5;6,6;7,7;8,8;9,9;10,10;11,11;12,12;13,13;14,14;15,15;"
                               "16,16;17,17;18,18;19,19";
    const std::string twentyOne = twenty + ";20,20";
    const std::vector<std::pair<int, int>> twentyPoints = {{0, 0},   {1, 1},   {2, 2},   {3, 3},   {4, 4},
                                                           {5, 5},   {6, 6},   {7, 7},   {8, 8},   {9, 9},
                                                           {10, 10}, {11, 11}, {12, 12}, {13, 13}, {14, 14},
                                                           {15, 15}, {16, 16}, {17, 17}, {18, 18}, {19, 19}};
    const Case cases[] = {
        {"0,3,0,10,12", true, 0, 3, 0, {{10, 12}}},
        {"1,0,1,5,6;7,8;9,10", true, 1, 0, 1, {{5, 6}, {7, 8}, {9, 10}}},
        {"0,2,2,0,0", true, 0, 2, 2, {{0, 0}}},
        {"1,4,3,30,31", true, 1, 4, 3, {{30, 31}}},
        {"0,0,5,1,59", true, 0, 0, 5, {{1, 59}}},
        {"0,1,7,4,31", true, 0, 1, 7, {{4, 31}}},
        {twenty.c_str(), true, 0, 1, 2, twentyPoints},
        {twentyOne.c_str(), false, 0, 0, 0, {}},  // 21 points
        {"2,0,0,1,1", false, 0, 0, 0, {}},                    // side
        {"-1,0,0,1,1", false, 0, 0, 0, {}},
        {"0,2,4,12,40", true, 0, 2, 4, {{12, 40}}},           // smoke
        {"0,0,4,1,1;2,2", false, 0, 0, 0, {}},                // takes one point
        {"0,0,6,1,1", false, 0, 0, 0, {}},
        {"0,0,-1,1,1", false, 0, 0, 0, {}},
        {"0,0,3,1,1;2,2", false, 0, 0, 0, {}},                // fire takes one point
        {"0,0,5,1,1;2,2", false, 0, 0, 0, {}},                // so does defend
        {"0,0,7,1,1;2,2", false, 0, 0, 0, {}},                // and ride
        {"0,0,8,1,1", false, 0, 0, 0, {}},
        {"0,-1,0,1,1", false, 0, 0, 0, {}},                   // team
        {"0,x,0,1,1", false, 0, 0, 0, {}},
        {"0,0,0,1", false, 0, 0, 0, {}},                      // too few values
        {"0,0,0,1,1,1", false, 0, 0, 0, {}},
        {"0,0,0,1,-1", false, 0, 0, 0, {}},                   // a point below the map
        {"0,0,0,1,1;2", false, 0, 0, 0, {}},
        {"0,0,0,1,1;", false, 0, 0, 0, {}},
        {"0,0,0,1,1;2,3,4", false, 0, 0, 0, {}},
        {"0,0,0,1 ,1", false, 0, 0, 0, {}},
        {"0,0,0,99999999999,1", false, 0, 0, 0, {}},
        {"", false, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        OrderRequest r;
        std::string why;
        ASSERT_EQ(orderoption::ParseOrderOption(c.text, &r, &why), c.ok) << why;
        if (!c.ok) {
            EXPECT_EQ(why.rfind("--order ", 0), 0u) << why;
            continue;
        }
        EXPECT_EQ(r.side, c.side);
        EXPECT_EQ(r.team, c.team);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.points, c.points);
    }
}

class OrderOptionRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(game_.Open("order_option_test"));
        ResetCampaignRules(&gCampaignRules);
        previous_ = SetCurrentBattleUnits(nullptr);
        units_ = std::make_unique<BattleUnits>();
        SetCurrentBattleUnits(units_.get());
    }
    void TearDown() override { SetCurrentBattleUnits(previous_); }

    // One pass of Village Skirmish at seed 11.
    static sessionrun::RunOptions OnePass() {
        sessionrun::RunOptions o;
        o.scenario = "Data/Battles/Village Skirmish";
        o.seed = 11;
        o.ticks = 1;
        return o;
    }
    // The run ends well and its checks after the pass ran.
    static void ExpectCheckedRun(const sessionrun::RunOptions& o, const bool& checked) {
        std::string error;
        const int code =
            sessionrun::RunBattle(o, {}, [](const std::string&) {}, [&](const std::string& t) { error = t; });
        EXPECT_EQ(code, 0) << error;
        EXPECT_TRUE(checked);
    }

    std::unique_ptr<BattleUnits> units_;
    BattleUnits* previous_ = nullptr;
    ToolGameScope game_;
};

// A move along two waypoints for the first foot team of side 0: after the
// first pass its command team holds the player's move (type 2, auto flag
// clear, controller 1) with both waypoints, the last one on its tile's
// centre element, and the node waits in the active list.
TEST_F(OrderOptionRunTest, MoveNodeReachesTheTeamAtTheFirstPass) {
    sessionrun::RunOptions o = OnePass();
    BattleTeam* team = nullptr;
    int goalTile = -1, firstTile = -1;
    std::unique_ptr<OrderNode> node;
    o.checkFirstPass = [&](std::string* why) {
        for (int i = 0; i < TeamsInUse(0) && team == nullptr; ++i) {
            BattleTeam& t = TeamAt(0, i);
            if (t.data.teamType != -1 && t.status == 0 && TeamVehicleIndex(t) == -1 && IsTileOnMap(t.tile)) team = &t;
        }
        if (team == nullptr) {
            *why = "no foot team";
            return false;
        }
        const int x = TileX(team->tile), y = TileY(team->tile);
        const int x1 = x + (x < 30 ? 3 : -3), x2 = x + (x < 30 ? 6 : -6);
        firstTile = y * CurrentBattleMap().width + x1;
        goalTile = y * CurrentBattleMap().width + x2;
        OrderRequest r;
        std::string text = "0," + std::to_string(team->id) + ",0," + std::to_string(x1) + "," + std::to_string(y) +
                           ";" + std::to_string(x2) + "," + std::to_string(y);
        if (!orderoption::ParseOrderOption(text, &r, why)) return false;
        node = orderoption::BuildOrderNode(r, why);
        return node != nullptr;
    };
    o.atFirstPass = [&] { EXPECT_TRUE(orderoption::SubmitNode(std::move(node))); };
    bool checked = false;
    o.afterPass = [&](int32_t) {
        checked = true;
        ASSERT_NE(team, nullptr);
        ASSERT_NE(team->commandTeam, nullptr);
        const CommandOrderRecord* move = AsRecord(team->commandTeam->currentOrder.get());
        ASSERT_NE(move, nullptr);
        EXPECT_EQ(move->type, 2);
        EXPECT_EQ(move->autoFlag(), 0);
        EXPECT_EQ(team->commandTeam->controller, 1);
        ASSERT_EQ(move->waypointChain.size(), 2u);
        EXPECT_EQ(move->waypointChain[0].tileIndex, firstTile);
        EXPECT_EQ(move->waypointChain[1].tileIndex, goalTile);
        EXPECT_EQ(move->waypointChain[1].element, 5);
        EXPECT_EQ(move->goal.tileIndex, goalTile);
        ASSERT_NE(FirstActiveOrderNode(), nullptr);
        EXPECT_EQ(FirstActiveOrderNode()->team, team);
        EXPECT_EQ(FirstActiveOrderNode()->markerPicture, 83);
        EXPECT_EQ(FirstActiveOrderNode()->modeB, 1);
    };
    ExpectCheckedRun(o, checked);
}

// A smoke order for the first vehicle team of side 0, aimed six tiles off:
// after the first pass its command team holds the player's smoke order (a
// fire order, type 14, of the smoke variant 1) on that tile, and the node
// carries the smoke row's marker and movement values.
TEST_F(OrderOptionRunTest, SmokeNodeReachesTheVehicleTeamAtTheFirstPass) {
    sessionrun::RunOptions o = OnePass();
    BattleTeam* team = nullptr;
    int goalTile = -1;
    std::unique_ptr<OrderNode> node;
    o.checkFirstPass = [&](std::string* why) {
        for (int i = 0; i < TeamsInUse(0) && team == nullptr; ++i) {
            BattleTeam& t = TeamAt(0, i);
            if (t.data.teamType != -1 && t.status == 0 && TeamVehicleIndex(t) != -1 && IsTileOnMap(t.tile)) team = &t;
        }
        if (team == nullptr) {
            *why = "no vehicle team";
            return false;
        }
        const int x = TileX(team->tile), y = TileY(team->tile);
        const int gx = x + (x < 30 ? 6 : -6);
        goalTile = y * CurrentBattleMap().width + gx;
        OrderRequest r;
        const std::string text = "0," + std::to_string(team->id) + ",4," + std::to_string(gx) + "," + std::to_string(y);
        if (!orderoption::ParseOrderOption(text, &r, why)) return false;
        node = orderoption::BuildOrderNode(r, why);
        return node != nullptr;
    };
    o.atFirstPass = [&] { EXPECT_TRUE(orderoption::SubmitNode(std::move(node))); };
    bool checked = false;
    o.afterPass = [&](int32_t) {
        checked = true;
        ASSERT_NE(team, nullptr);
        ASSERT_NE(team->commandTeam, nullptr);
        const CommandOrderRecord* smoke = AsRecord(team->commandTeam->currentOrder.get());
        ASSERT_NE(smoke, nullptr);
        EXPECT_EQ(smoke->type, 14);
        EXPECT_EQ(smoke->variant, 1);
        EXPECT_EQ(smoke->autoFlag(), 0);
        EXPECT_EQ(team->commandTeam->controller, 1);
        EXPECT_EQ(smoke->goal.tileIndex, goalTile);
        ASSERT_NE(FirstActiveOrderNode(), nullptr);
        EXPECT_EQ(FirstActiveOrderNode()->team, team);
        EXPECT_EQ(FirstActiveOrderNode()->markerPicture, 90);
        EXPECT_EQ(FirstActiveOrderNode()->modeA, 3);
        EXPECT_EQ(FirstActiveOrderNode()->modeB, 3);
    };
    ExpectCheckedRun(o, checked);
}

// A team that is not in play ends the run before its first pass, with exit 1
// and a message naming the option.
TEST_F(OrderOptionRunTest, TeamNotInPlayEndsTheRun) {
    sessionrun::RunOptions o = OnePass();
    OrderRequest r;
    std::string why;
    ASSERT_TRUE(orderoption::ParseOrderOption("1,999,5,2,2", &r, &why));
    std::unique_ptr<OrderNode> node;
    o.checkFirstPass = [&](std::string* w) { return (node = orderoption::BuildOrderNode(r, w)) != nullptr; };
    o.atFirstPass = [&] { orderoption::SubmitNode(std::move(node)); };
    int passes = 0;
    o.afterPass = [&](int32_t) { ++passes; };
    std::string error;
    EXPECT_EQ(sessionrun::RunBattle(o, {}, [](const std::string&) {}, [&](const std::string& t) { error = t; }), 1);
    EXPECT_EQ(passes, 0);
    EXPECT_EQ(error, "--order: team 999 of side 1 is not in play");
}

// The medium tank of Village Skirmish (side 0, team 7, starting on tile 13,7)
// sent into the wood south-west of it drives there: its team searches paths
// on the column its vehicle drives on, where woods are passable.
TEST_F(OrderOptionRunTest, MediumTankDrivesIntoTheWood) {
    const struct {
        const char* goal;
        int tile;
    } goals[] = {{"9,24", 24 * 60 + 9}, {"7,23", 23 * 60 + 7}};
    for (const auto& g : goals) {
        sessionrun::RunOptions o = OnePass();
        o.scenario.clear();
        o.save = "DemoSaves/Village Skirmish";
        o.seed = 3;
        o.ticks = 2100;
        std::unique_ptr<OrderNode> node;
        o.checkFirstPass = [&](std::string* why) {
            OrderRequest r;
            if (!orderoption::ParseOrderOption(std::string("0,7,0,") + g.goal, &r, why)) return false;
            node = orderoption::BuildOrderNode(r, why);
            return node != nullptr;
        };
        o.atFirstPass = [&] { EXPECT_TRUE(orderoption::SubmitNode(std::move(node))); };
        int passes = 0, startTile = -1, endTile = -1;
        o.afterPass = [&](int32_t) {
            ++passes;
            const BattleTeam* team = FindTeam(0, 7);
            ASSERT_NE(team, nullptr);
            ASSERT_NE(TeamVehicleIndex(*team), -1);
            const int tile = VehicleAt(0, TeamVehicleIndex(*team)).tile;
            if (passes == 1) startTile = tile;
            endTile = tile;
        };
        bool checked = true;
        ExpectCheckedRun(o, checked);
        EXPECT_EQ(passes, 2100);
        EXPECT_EQ(startTile, 7 * 60 + 13) << g.goal;
        EXPECT_EQ(endTile, g.tile) << g.goal;
    }
}

}  // namespace
