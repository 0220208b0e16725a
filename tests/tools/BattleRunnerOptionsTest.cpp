// battle_tool run's option block: a scenario starts with the block the set-up
// screen gives a new player, a save with its own, and the command line's
// choices go over it before the battle is chosen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../tools/battle_tool/Losses.h"
#include "../../tools/battle_tool/OptionChoices.h"
#include "../../tools/battle_tool/SessionRun.h"
#include "ToolGameScope.h"
#include "battle/units/BattleRecords.h"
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
// side 0 without orders), seed 15, with the morale end on breaks side 1 (the
// Axis withdraw) at 4:26; with the set-up's own block (no morale end) the
// same battle still runs then.
TEST(BattleRunnerOptionsTest, TheMoraleEndDecidesTheFirefight) {
    auto run = [](bool moraleEnd) {
        ToolGameScope game;
        EXPECT_TRUE(game.Open("battle_runner_options_test"));
        sessionrun::RunOptions o;
        o.scenario = "Data/Camp_Ops/ai-firefight";
        o.seed = 15;
        o.timeLimit = 18000;
        if (moraleEnd) {
            bool bad = false;
            EXPECT_TRUE(optionchoices::TakeOptionChoice("--morale-end", "1", &o, &bad));
            o.untilResult = true;
        } else {
            o.ticks = 2660;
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
    EXPECT_EQ(run(true), (std::vector<std::string>{"result 10 reason 28790", "end clock 2660 passes 2660",
                                                    "first contact 1191"}));
    EXPECT_EQ(run(false), (std::vector<std::string>{"result 1 reason 0", "end clock 2660 passes 2660",
                                                     "first contact 1191"}));
}

// The short demo battle shipped decided: the firefight's demo save carries
// its own options (the set-up's block with the end on morale and a 15-minute
// limit ticked); run as a single-player game runs it (the computer
// commanding side 1, side 0 without orders), seed 9 ends with side 1's
// morale broken at clock 3010 (5:01), inside the limit (seeds 3, 4 and 9 of
// 1-10 are decided inside it). (The save carries
// its strategic part, so its battle differs from the scenario's with the
// same options: other wrecks, other draws.)
TEST(BattleRunnerOptionsTest, TheFirefightsDemoSaveIsDecidedWithinItsOwnLimit) {
    ToolGameScope game;
    ASSERT_TRUE(game.Open("battle_runner_options_test"));
    sessionrun::RunOptions o;
    o.save = "DemoSaves/ai-firefight";
    o.seed = 9;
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
    EXPECT_EQ(picked, (std::vector<std::string>{"result 10 reason 28790", "end clock 3010 passes 3010", "first contact 1740"}));
}

// The demo single battles as they ship: who holds the map (2: neither, both
// sides enter), each side's briefing and the option block of the save (end
// on morale and on the time limit ticked, the limit in tenths of a second).
// All three start contested, each side on the ground round its entry zone:
// held by one side, the weir and the forest stood the holder's guns and
// tanks in sight of the other side's entry from the first seconds.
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
        {"DemoSaves/Weir Skirmish", 1, 2, "Drive the enemy off.", "Drive the enemy off.",
         "3,3 0,0 0,0 0,0 0,0 0,0 0 1 1 1 1 54000"},
        {"DemoSaves/Woodland Skirmish", 2, 2, "Drive the enemy off.", "Drive the enemy off.",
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

// Each demo single battle as a newcomer first plays it: started as the set-up
// screen starts it (the scenario, the set-up's option block and deployment),
// Start pressed at once and no order given, the computer commanding side 1.
// The player's side loses no man and no vehicle in the first minute. With
// the sides' old ground each of these seeds lost something: at the village
// (side 1 entering at East Road, due east) seed 4 lost the Sherman and its
// crew at 0:02 to the enemy's anti-tank gun, through the gap in the woods
// along the road; at the weir (side 0 holding the whole map) seed 1 lost the
// mortar team and a vehicle from 0:07; in the forest (side 1 holding it)
// seed 1 lost the Sherman and seven men from 0:20. The operation's battle on
// the river crossing (its saved game with the battle due, side 0's airborne
// squads entering at Village Road on the west bank): with side 1 at rest on
// its home, free to deploy anywhere on the map it holds, its assault gun and
// a squad stood on the west bank in the airborne squads' sight, and seed 5
// lost two riflemen at 0:03, seed 10 two at 0:03; side 1 now enters at
// Bridge East, and the standing bridge keeps its deployment on the east bank.
// The 20-seed tables are battle_tool run --losses 60 and campaign_tool play
// --losses 60 (docs/tests-and-tools.md).
TEST(BattleRunnerOptionsTest, TheDemoBattlesLeaveThePlayerHisTeamsForTheFirstMinute) {
    ToolGameScope game;
    ASSERT_TRUE(game.Open("battle_runner_options_test"));
    const struct {
        const char* scenario;  // a scenario started as the set-up starts it ...
        const char* save;      // ... or a saved game with its battle due
        int seed;
    } kRuns[] = {
        {"Data/Battles/Village Skirmish", nullptr, 4},
        {"Data/Battles/Weir Skirmish", nullptr, 1},
        {"Data/Battles/Woodland Skirmish", nullptr, 1},
        {nullptr, "DemoSaves/River Crossing Battle", 5},
        {nullptr, "DemoSaves/River Crossing Battle", 10},
    };
    for (const auto& r : kRuns) {
        SCOPED_TRACE(std::string(r.scenario ? r.scenario : r.save) + " seed " + std::to_string(r.seed));
        sessionrun::RunOptions o;
        if (r.scenario) o.scenario = r.scenario;
        if (r.save) o.save = r.save;
        o.seed = r.seed;
        o.ticks = 600;
        std::unique_ptr<losses::LossWatch> watch;
        int localSide = -1;
        o.afterPass = [&](int32_t) {
            if (!watch) {
                localSide = CurrentBattleUnits().battle.localSide;
                watch = std::make_unique<losses::LossWatch>(localSide, 600);
            }
            watch->Observe();
        };
        auto units = std::make_unique<BattleUnits>();
        BattleUnits* previous = SetCurrentBattleUnits(units.get());
        std::string error;
        const int code = sessionrun::RunBattle(o, {}, [](const std::string&) {}, [&](const std::string& e) { error = e; });
        SetCurrentBattleUnits(previous);
        ASSERT_EQ(code, 0) << error;
        ASSERT_NE(watch, nullptr);
        EXPECT_EQ(localSide, 0);
        EXPECT_EQ(watch->Line(), "losses side 0 by 600: men 0 vehicles 0 first -");
    }
}

}  // namespace
