// battle_tool run's option block: a scenario starts with the block the set-up
// screen gives a new player, a save with its own, and the command line's
// choices go over it before the battle is chosen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../tools/battle_tool/OptionChoices.h"
#include "../../tools/battle_tool/SessionRun.h"
#include "ToolGameScope.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/TeamRules.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "state/SaveGame.h"
#include "frontend/GameSetup.h"

namespace {

// The block's bytes as one line, in save order (strengths, the five pairs of
// side options, the five end flags, the time limit).
std::string BlockText(const GameOptionBlock& b) {
    std::string s = std::to_string(b.strength[0]) + "," + std::to_string(b.strength[1]);
    for (const uint8_t* pair : {b.seeEnemy, b.fullInfo, b.obey, b.fear, b.initiative})
        s += " " + std::to_string(pair[0]) + "," + std::to_string(pair[1]);
    for (uint8_t flag : {b.endDeath, b.endTimer, b.endSuddenDeath, b.endSuddenDeathWarn, b.endMorale})
        s += " " + std::to_string(flag);
    return s + " " + std::to_string(b.timerValue);
}

TEST(BattleRunnerOptionsTest, ANewPlayersSetUpBlockComesFromTheSettingsDefaults) {
    // Strengths 3 and 3; no side option; no end on death, no time limit (30
    // minutes when it is ticked), sudden death with its warning; the morale
    // end off in a single battle and on in an operation or a campaign.
    EXPECT_EQ(BlockText(DefaultSetupOptions(1)), "3,3 0,0 0,0 0,0 0,0 0,0 0 0 1 1 0 18000");
    EXPECT_EQ(BlockText(DefaultSetupOptions(2)), "3,3 0,0 0,0 0,0 0,0 0,0 0 0 1 1 1 18000");
    // The whole parameter block the tools start scenarios with: side 0
    // played locally, difficulty level 1, no network, the kind given.
    for (int kind : {1, 2, 3}) {
        const GameParams p = DefaultSetupParams(kind);
        EXPECT_EQ(p.localSide, 0) << kind;
        EXPECT_EQ(p.difficulty, 1) << kind;
        EXPECT_EQ(p.network, 0) << kind;
        EXPECT_EQ(p.gameKind, kind);
        EXPECT_EQ(BlockText(p.options), BlockText(DefaultSetupOptions(kind)));
    }
}

TEST(BattleRunnerOptionsTest, EachOptionOfTheBlockSetsItsOwnField) {
    const struct {
        const char* name;
        const char* value;
        const char* block;  // BlockText of a zero block with the choice put over it
    } kCases[] = {
        {"--end-death", "1", "0,0 0,0 0,0 0,0 0,0 0,0 1 0 0 0 0 0"},
        {"--morale-end", "1", "0,0 0,0 0,0 0,0 0,0 0,0 0 0 0 0 1 0"},
        {"--sudden-death", "1", "0,0 0,0 0,0 0,0 0,0 0,0 0 0 1 0 0 0"},
        {"--sudden-death-warn", "1", "0,0 0,0 0,0 0,0 0,0 0,0 0 0 0 1 0 0"},
        {"--strength", "4,0", "4,0 0,0 0,0 0,0 0,0 0,0 0 0 0 0 0 0"},
        {"--see-enemy", "0,1", "0,0 0,1 0,0 0,0 0,0 0,0 0 0 0 0 0 0"},
        {"--full-info", "1,0", "0,0 0,0 1,0 0,0 0,0 0,0 0 0 0 0 0 0"},
        {"--obey", "1,1", "0,0 0,0 0,0 1,1 0,0 0,0 0 0 0 0 0 0"},
        {"--fear", "0,1", "0,0 0,0 0,0 0,0 0,1 0,0 0 0 0 0 0 0"},
        {"--initiative", "1,0", "0,0 0,0 0,0 0,0 0,0 1,0 0 0 0 0 0 0"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        sessionrun::RunOptions o;
        bool bad = true;
        ASSERT_TRUE(optionchoices::TakeOptionChoice(c.name, c.value, &o, &bad));
        EXPECT_FALSE(bad);
        ASSERT_EQ(o.optionChoices.size(), 1u);
        GameOptionBlock block{};
        block.strength[0] = block.strength[1] = 0;
        block.endDeath = 0;
        o.optionChoices[0](block);
        EXPECT_EQ(BlockText(block), c.block);
    }
    // Malformed values are refused; other options are not the block's.
    const struct {
        const char* name;
        const char* value;
    } kBad[] = {{"--morale-end", "2"}, {"--morale-end", ""},  {"--sudden-death", "yes"}, {"--strength", "5,1"},
                {"--strength", "3"},   {"--obey", "1,2"},     {"--fear", "-1,0"},        {"--see-enemy", "1,"}};
    for (const auto& c : kBad) {
        SCOPED_TRACE(std::string(c.name) + " " + c.value);
        sessionrun::RunOptions o;
        bool bad = false;
        EXPECT_TRUE(optionchoices::TakeOptionChoice(c.name, c.value, &o, &bad));
        EXPECT_TRUE(bad);
    }
    sessionrun::RunOptions o;
    bool bad = false;
    EXPECT_FALSE(optionchoices::TakeOptionChoice("--seed", "1", &o, &bad));
}

// The block the battle reads, as a run of the demo single battle leaves it
// once the battle is set up.
std::string BattleBlock(const std::vector<std::pair<std::string, std::string>>& options, int timeLimit) {
    ToolGameScope game;
    EXPECT_TRUE(game.Open("battle_runner_options_test"));
    sessionrun::RunOptions o;
    o.scenario = "Data/Battles/Village Skirmish";
    o.seed = 1;
    o.ticks = 0;
    o.timeLimit = timeLimit;
    for (const auto& [name, value] : options) {
        bool bad = false;
        EXPECT_TRUE(optionchoices::TakeOptionChoice(name, value, &o, &bad));
        EXPECT_FALSE(bad);
    }
    std::string text;
    o.afterStart = [&] { text = BlockText(GameStateHolder::Current()->campaign.params.options); };
    auto units = std::make_unique<BattleUnits>();
    BattleUnits* previous = SetCurrentBattleUnits(units.get());
    std::string error;
    const int code = sessionrun::RunBattle(
        o, {}, [](const std::string&) {}, [&](const std::string& e) { error = e; });
    SetCurrentBattleUnits(previous);
    EXPECT_EQ(code, 0) << error;
    return text;
}

TEST(BattleRunnerOptionsTest, AScenarioRunsWithTheSetUpBlockUnderTheCommandLinesChoices) {
    EXPECT_EQ(BattleBlock({}, -1), "3,3 0,0 0,0 0,0 0,0 0,0 0 0 1 1 0 18000");
    EXPECT_EQ(BattleBlock({{"--morale-end", "1"}, {"--sudden-death", "0"}, {"--strength", "2,4"}}, 9000),
              "2,4 0,0 0,0 0,0 0,0 0,0 0 1 0 1 1 9000");
    // --time-limit 0: no time limit.
    EXPECT_EQ(BattleBlock({{"--end-death", "1"}}, 0), "3,3 0,0 0,0 0,0 0,0 0,0 1 0 1 1 0 18000");
}

// A short demo battle decided by its end options: the firefight (a rifle
// squad and an MG team a side in the open, the computer commanding side 1,
// side 0 without orders), seed 2, with the morale end on breaks side 1 at 6:52; with
// the set-up's own block (no morale end) the same battle still runs then.
TEST(BattleRunnerOptionsTest, TheMoraleEndDecidesTheFirefight) {
    auto run = [](bool moraleEnd) {
        ToolGameScope game;
        EXPECT_TRUE(game.Open("battle_runner_options_test"));
        sessionrun::RunOptions o;
        o.scenario = "Data/Camp_Ops/ai-firefight";
        o.seed = 2;
        o.timeLimit = 18000;
        if (moraleEnd) {
            bool bad = false;
            EXPECT_TRUE(optionchoices::TakeOptionChoice("--morale-end", "1", &o, &bad));
            o.untilResult = true;
        } else {
            o.ticks = 4120;
        }
        std::vector<std::string> lines;
        auto units = std::make_unique<BattleUnits>();
        BattleUnits* previous = SetCurrentBattleUnits(units.get());
        std::string error;
        const int code = sessionrun::RunBattle(
            o, {}, [&](const std::string& line) { lines.push_back(line); }, [&](const std::string& e) { error = e; });
        SetCurrentBattleUnits(previous);
        EXPECT_EQ(code, 0) << error;
        std::vector<std::string> picked;
        for (const std::string& line : lines)
            if (line.rfind("result ", 0) == 0 || line.rfind("end clock ", 0) == 0 || line.rfind("first contact", 0) == 0)
                picked.push_back(line);
        return picked;
    };
    EXPECT_EQ(run(true), (std::vector<std::string>{"result 10 reason 28790", "end clock 4120 passes 4120",
                                                    "first contact 3060"}));
    EXPECT_EQ(run(false), (std::vector<std::string>{"result 1 reason 0", "end clock 4120 passes 4120",
                                                     "first contact 3060"}));
}

// The short demo battle shipped decided: the firefight's demo save carries
// its own options (the set-up's block with the end on morale and a 15-minute
// limit ticked); run as a single-player game runs it (the computer
// commanding side 1, side 0 without orders), seed 7 ends with side 0's
// morale broken at clock 5630 (9:23), inside the limit. (The save carries
// its strategic part, so its battle differs from the scenario's with the
// same options: other wrecks, other draws.)
TEST(BattleRunnerOptionsTest, TheFirefightsDemoSaveIsDecidedWithinItsOwnLimit) {
    ToolGameScope game;
    ASSERT_TRUE(game.Open("battle_runner_options_test"));
    sessionrun::RunOptions o;
    o.save = "DemoSaves/ai-firefight";
    o.seed = 7;
    o.untilResult = true;
    std::string block;
    o.afterStart = [&block] { block = BlockText(GameStateHolder::Current()->campaign.params.options); };
    std::vector<std::string> picked;
    auto units = std::make_unique<BattleUnits>();
    BattleUnits* previous = SetCurrentBattleUnits(units.get());
    std::string error;
    const int code = sessionrun::RunBattle(
        o, {},
        [&](const std::string& line) {
            if (line.rfind("result ", 0) == 0 || line.rfind("end clock ", 0) == 0 || line.rfind("first contact", 0) == 0)
                picked.push_back(line);
        },
        [&](const std::string& e) { error = e; });
    SetCurrentBattleUnits(previous);
    ASSERT_EQ(code, 0) << error;
    EXPECT_EQ(block, "3,3 0,0 0,0 0,0 0,0 0,0 0 1 1 1 1 9000");
    EXPECT_EQ(picked, (std::vector<std::string>{"result 9 reason 28789", "end clock 5630 passes 5630", "first contact 3492"}));
}

// The demo single battles as they ship: who holds the map (2: neither, both
// sides enter), each side's briefing and the option block of the save (end
// on morale and on the time limit ticked, the limit in tenths of a second).
// Measured over seeds 1-6 with the computer commanding side 1 and side 0
// without orders, these are the data under which every battle is decided
// within its limit.
TEST(BattleRunnerOptionsTest, TheDemoSingleBattlesShipWithTheirHolderBriefingsAndLimit) {
    ToolGameScope game;
    ASSERT_TRUE(game.Open("battle_runner_options_test"));
    const struct {
        const char* save;
        int map;
        int holder;
        const char* briefing0;
        const char* briefing1;
        const char* block;
    } kBattles[] = {
        {"DemoSaves/Village Skirmish", 0, 2, "Clear the village of the enemy.", "Hold the village.",
         "3,3 0,0 0,0 0,0 0,0 0,0 0 1 1 1 1 36000"},
        {"DemoSaves/Weir Skirmish", 1, 0, "Hold your ground.", "Drive the enemy off.",
         "3,3 0,0 0,0 0,0 0,0 0,0 0 1 1 1 1 54000"},
        {"DemoSaves/Woodland Skirmish", 2, 1, "Drive the enemy off.", "Hold your ground.",
         "3,3 0,0 0,0 0,0 0,0 0,0 0 1 1 1 1 54000"},
    };
    for (const auto& b : kBattles) {
        SCOPED_TRACE(b.save);
        GameState gs;
        ASSERT_EQ(LoadGame(&gs, b.save, true), 1);
        EXPECT_EQ(gs.scenario.mapOwner[b.map], b.holder);
        EXPECT_STREQ(gs.scenario.briefing[0], b.briefing0);
        EXPECT_STREQ(gs.scenario.briefing[1], b.briefing1);
        EXPECT_EQ(BlockText(gs.campaign.params.options), b.block);
    }
}

// The Village Skirmish as a newcomer first plays it: side 0 given no orders,
// the computer commanding side 1. When the village map was only the village
// (30 x 30 tiles) the two deployments stood in each other's sight and fire
// from the first seconds: with seed 3 eight men were out of action by 0:33
// and nine by 1:00, with seed 4 nine by 1:00 (the mortar team, the bazooka
// team and the AT gun's crew among them). The map's country east and south
// of the village keeps the sides apart at the start. Each row: side 0's men
// out of action and its teams without an able man at 0:33 and 1:00 (clock
// 330 and 600). With seed 3 the computer's anti-tank gun still knocks out
// the Sherman (its five men) with its first shots across the fields.
TEST(BattleRunnerOptionsTest, TheVillageSkirmishLeavesThePlayerHisTeamsForTheFirstMinute) {
    ToolGameScope game;
    ASSERT_TRUE(game.Open("battle_runner_options_test"));
    const struct {
        int seed;
        const char* counts;
    } kSeeds[] = {
        {3, "0:33 out 5 wiped 1; 1:00 out 5 wiped 1"},
        {4, "0:33 out 0 wiped 0; 1:00 out 0 wiped 0"},
    };
    for (const auto& c : kSeeds) {
        SCOPED_TRACE(c.seed);
        sessionrun::RunOptions o;
        o.save = "DemoSaves/Village Skirmish";
        o.seed = c.seed;
        o.ticks = 600;
        std::string counts;
        o.afterPass = [&counts](int32_t) {
            const int32_t clock = CurrentBattleUnits().battle.clock;
            if (clock != 330 && clock != 600) return;
            const SideUnits& side = CurrentBattleUnits().sides[0];
            int out = 0;
            std::vector<int> able(side.teams.size(), 0), members(side.teams.size(), 0);
            for (const BattleSoldier& s : side.soldiers) {
                if (s.id < 0 || s.kind == kKindNone) continue;
                if (!IsSoldierAble(s)) ++out;
                if (s.team >= 0 && s.team < static_cast<int>(side.teams.size())) {
                    ++members[static_cast<size_t>(s.team)];
                    if (IsSoldierAble(s)) ++able[static_cast<size_t>(s.team)];
                }
            }
            int wiped = 0;
            for (size_t t = 0; t < members.size(); ++t)
                if (members[t] > 0 && able[t] == 0) ++wiped;
            if (!counts.empty()) counts += "; ";
            counts += std::string(clock == 330 ? "0:33" : "1:00") + " out " + std::to_string(out) + " wiped " +
                      std::to_string(wiped);
        };
        auto units = std::make_unique<BattleUnits>();
        BattleUnits* previous = SetCurrentBattleUnits(units.get());
        std::string error;
        const int code = sessionrun::RunBattle(o, {}, [](const std::string&) {}, [&](const std::string& e) { error = e; });
        SetCurrentBattleUnits(previous);
        ASSERT_EQ(code, 0) << error;
        EXPECT_EQ(counts, c.counts);
    }
}

}  // namespace
