// campaign_tool play: the demo operation and the demo campaign played to
// their end with stub battles (the checks of every turn and battle hold, the
// calendar moves exactly one turn from one order phase to the next, battle
// and reload included, and a second run gives the same lines), and the
// orders file's format with its refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../tools/campaign_tool/CampaignPlay.h"
#include "ToolGameScope.h"

namespace {

std::vector<std::string> PlayLines(const campaignplay::PlayOptions& o, campaignplay::PlayReport* report) {
    std::vector<std::string> lines;
    std::string errors;
    *report = campaignplay::Play(o, [&](const std::string& l) { lines.push_back(l); },
                                 [&](const std::string& l) { errors += l + "\n"; });
    EXPECT_EQ(errors, "");
    return lines;
}

TEST(CampaignPlayTest, DemoOperationAndCampaignPlayToTheirEnd) {
    // Side 0 attacks with orders (some are refused on the way; the run goes
    // on) against the computer, or the computer gives both sides' orders;
    // where it ends is the opponent's to decide.
    const struct {
        const char* scenario;
        const char* orders;
    } games[] = {
        {"Data/Ops/River Crossing", "turn 1\nmove 0 1\nturn 2\nmove 0 1\nturn 4\nmove 0 1\n"},
        {"Data/Campaign/Hollow Crossing",
         "turn 1\nmove 0 2\nmove 1 2\nturn 2\nmove 0 2\nmove 1 2\nturn 3\nmove 0 1\nmove 1 1\n"
         "turn 5\nmove 0 1\nmove 1 1\nmove 2 1\n"},
        {"Data/Ops/River Crossing", nullptr},
        {"Data/Campaign/Hollow Crossing", nullptr},
    };
    for (const auto& g : games) {
        SCOPED_TRACE(std::string(g.scenario) + (g.orders != nullptr ? " with orders" : " computer against computer"));
        ToolGameScope game;
        ASSERT_TRUE(game.Open("campaign_play"));
        const std::string orders = (std::filesystem::temp_directory_path() /
                                    ("campaign_play_orders_" + std::to_string(::getpid()))).string();
        campaignplay::PlayOptions o;
        if (g.orders != nullptr) {
            std::ofstream(orders, std::ios::trunc) << g.orders;
            o.orders = orders;
        } else {
            o.aiBoth = true;
        }
        o.data = VARNOK_GAME_DIR;
        o.scenario = g.scenario;
        o.seed = 7;
        o.hashEveryTurn = true;
        campaignplay::PlayReport first;
        const std::vector<std::string> lines = PlayLines(o, &first);
        ASSERT_EQ(first.exitCode, 0);
        EXPECT_GE(first.battles, 1);
        // A reload after each battle but one that ended the campaign.
        EXPECT_GE(first.reloads, first.battles - 1);
        EXPECT_LE(first.reloads, first.battles);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().rfind("end: ", 0), 0u) << lines.back();
        EXPECT_TRUE(first.reason == "the last turn passed" || first.reason == "side 0 holds every node" ||
                    first.reason == "side 1 holds every node")
            << first.reason;
        // One turn of the calendar from each order phase to the next.
        int elapsed = -1;
        for (const std::string& line : lines) {
            int turn = 0, e = 0;
            if (std::sscanf(line.c_str(), "turn %d elapsed %d", &turn, &e) != 2) continue;
            if (elapsed >= 0) EXPECT_EQ(e, elapsed + 1) << line;
            elapsed = e;
        }
        // The same lines again in the same process.
        campaignplay::PlayReport second;
        EXPECT_EQ(PlayLines(o, &second), lines);
        std::remove(orders.c_str());
    }
}

TEST(CampaignPlayTest, OrdersFileRefusalsNameTheLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"move 1 2\n", "line 1: an order before the first \"turn\" line"},
        {"turn 1\nfly 1 2\n", "line 2: unknown order \"fly\""},
        {"turn 1\n\n# a note\nmove 1\n", "line 4: \"move\" takes 2 argument(s)"},
        {"turn 2\nhold 64\n", "line 2: bad BG \"64\" (0..63)"},
        {"turn 2\nstrike x\n", "line 2: bad map \"x\" (0..63)"},
        {"turn 3\nturn 2\n", "line 2: turn 2 comes after turn 3"},
        {"turn 0\n", "line 1: \"turn\" takes one turn number 1..1000000"},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        std::vector<campaignplay::OrderLine> orders;
        std::string error;
        EXPECT_FALSE(campaignplay::ParseOrders(in, &orders, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    std::istringstream in("turn 1\nmove 0 1 # east\nhold 3\nturn 4\nnaval 2 5\nresupply 7\nswap 0\n");
    std::vector<campaignplay::OrderLine> orders;
    std::string error;
    ASSERT_TRUE(campaignplay::ParseOrders(in, &orders, &error)) << error;
    ASSERT_EQ(orders.size(), 5u);
    EXPECT_EQ(orders[0].verb, "move");
    EXPECT_EQ(orders[0].turn, 1);
    EXPECT_EQ(orders[0].args, (std::vector<int>{0, 1}));
    EXPECT_EQ(orders[2].line, 5);
    EXPECT_EQ(orders[2].turn, 4);
    EXPECT_EQ(orders[2].args, (std::vector<int>{2, 5}));
}

}  // namespace
