// The names of the men a player meets in the demo battles: each battle
// started as the set-up screen starts it or loaded from its demo save
// (battle_tool's runner in-process). The men were named from their nation's
// name file (USANames.txt, GERNames.txt) as the kit wrote the scenarios. A
// draw that hits a name already given is drawn once more and then kept, so a
// short file repeats names within a squad (24 names gave one squad three
// men named "Lawson"); the demo files hold 500 names a nation, and no team
// of either side repeats a name.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../../tools/battle_tool/SessionRun.h"
#include "../battle/ai/support/GoldenRuns.h"
#include "ToolGameScope.h"
#include "battle/units/BattleRecords.h"

namespace {

// Per side, per team in play: its men's names in member-slot order.
using Rosters = std::vector<std::vector<std::vector<std::string>>>;

Rosters BattleRosters(const std::string& scenario, const std::string& save) {
    Rosters rosters(2);
    sessionrun::RunOptions o;
    o.scenario = scenario;
    o.save = save;
    o.seed = 1;
    o.ticks = 1;
    o.afterStart = [&] {
        for (int side = 0; side < 2; ++side) {
            for (int t = 0; t < TeamSlotCount(side); ++t) {
                const BattleTeam& team = TeamAt(side, t);
                std::vector<std::string> names;
                for (int m = 0; m < kMemberSlots; ++m)
                    if (const BattleSoldier* s = MemberAt(team, m)) names.emplace_back(s->data.name);
                if (!names.empty()) rosters[static_cast<size_t>(side)].push_back(names);
            }
        }
    };
    goldenruns::RunInProcess(o);
    return rosters;
}

TEST(DemoSoldierNamesTest, NoTeamRepeatsAName) {
    const struct {
        const char* scenario;
        const char* save;
    } kBattles[] = {
        {"Data/Battles/Village Skirmish", ""},
        {"Data/Battles/Weir Skirmish", ""},
        {"Data/Battles/Woodland Skirmish", ""},
        {"", "DemoSaves/River Crossing Battle"},
        {"", "DemoSaves/Hollow Crossing Battle"},
    };
    for (const auto& b : kBattles) {
        ToolGameScope game;
        ASSERT_TRUE(game.Open("demo_soldier_names"));
        const Rosters rosters = BattleRosters(b.scenario, b.save);
        const std::string battle = std::string(b.scenario) + b.save;
        for (int side = 0; side < 2; ++side) {
            ASSERT_FALSE(rosters[static_cast<size_t>(side)].empty()) << battle;
            for (const auto& team : rosters[static_cast<size_t>(side)]) {
                std::map<std::string, int> count;
                for (const std::string& name : team) {
                    EXPECT_NE(name, "Unknown") << battle;
                    EXPECT_EQ(++count[name], 1) << battle << " side " << side << ": " << name;
                }
            }
        }
    }
}

TEST(DemoSoldierNamesTest, TheVillageRifleSquads) {
    ToolGameScope game;
    ASSERT_TRUE(game.Open("demo_soldier_names"));
    const Rosters rosters = BattleRosters("Data/Battles/Village Skirmish", "");
    // Team 1 of each side: the US rifle squad (ten men), the German Gruppe (nine).
    const std::vector<std::string> us = {"Colestead", "Hartford", "Quinn",    "Coleford", "Stockman",
                                         "Millwick",  "Craneworth", "Barwell", "Colewick", "Haystead"};
    const std::vector<std::string> german = {"Sternfeld", "Brandberger", "Engel",    "Eckmann",  "Brandwald",
                                             "Kleinwald", "Oberling",    "Oberlein", "Dornhuber"};
    EXPECT_EQ(rosters[0][1], us);
    EXPECT_EQ(rosters[1][1], german);
}

}  // namespace
