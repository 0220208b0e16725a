// The golden run: the scripted battle on the village map (by day, seed 7,
// 600 passes, time limit 600) run through battle_tool's runner twice
// in-process and by the tool in a process of its own, each compared line by
// line with the checked-in lines.
// Regenerate on purpose only, with:
//   battle_tool run --data <game> --scenario "Village Skirmish" --seed 7
//     --script tests/battle/sim/golden/village.script --time-limit 600
//     --until-result --hash-every 1 > tests/battle/sim/golden/village.hashes
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "../../../tools/battle_tool/SessionRun.h"
#include "../../../tools/common/ToolSetup.h"
#include "../../tools/ToolGameScope.h"
#include "battle/sim/BattleSetup.h"
#include "battle/sim/BattleTick.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/CommandTeams.h"
#include "battle/units/TeamRules.h"
#include "state/CampaignRules.h"
#include "state/GameState.h"
#include "core/FileLayer.h"
#include "../../support/CommandLines.h"

namespace {

std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The golden battle's casualties (see the check below).
constexpr int16_t kGoldenKilled0 = 2, kGoldenIncapacitated0 = 2, kGoldenLeadersKilled0 = 1, kGoldenLeadersIncapacitated0 = 1;
constexpr int16_t kGoldenKilled1 = 2, kGoldenIncapacitated1 = 4, kGoldenLeadersKilled1 = 0, kGoldenLeadersIncapacitated1 = 1;

TEST(GoldenRunTest, TheVillageBattleKeepsItsHashLines) {
    const std::string golden = std::string(VARNOK_SOURCE_DIR) + "/tests/battle/sim/golden/";
    const std::vector<std::string> expected = ReadLines(golden + "village.hashes");
    ASSERT_EQ(expected.size(), 607u);
    std::ifstream scriptFile(golden + "village.script");
    std::vector<sessionrun::ScriptEntry> entries;
    std::string why;
    ASSERT_TRUE(sessionrun::ParseScript(scriptFile, &entries, &why)) << why;

    char* cwd = ::getcwd(nullptr, 0);
    const std::string savedCwd = cwd;
    std::free(cwd);
    // The demo game set up afresh as a tool starts it, and put away after.
    ToolGameScope game;
    ASSERT_TRUE(game.Open("golden"));
    // As a fresh process starts: the campaign rules at their defaults (other
    // tests leave theirs behind).
    ResetCampaignRules(&gCampaignRules);
    sessionrun::RunOptions o;
    o.scenario = "Data/Battles/Village Skirmish";
    o.seed = 7;
    o.script = "village.script";
    o.timeLimit = 600;
    o.untilResult = true;
    o.hashEvery = 1;
    std::vector<std::string> runs[2];
    std::string error;
    for (int run = 0; run < 2; ++run) {
        // Each run on battle records of its own, as a fresh process has them.
        BattleUnits units;
        BattleUnits* previous = SetCurrentBattleUnits(&units);
        const int code = sessionrun::RunBattle(
            o, entries, [&](const std::string& line) { runs[run].push_back(line); },
            [&](const std::string& text) { error = text; });
        EXPECT_EQ(code, 0) << error;
        // The script's effect, as the conclusion counted it: side 0 kills
        // three and incapacitates three (two of them leaders); side 1's fire
        // and its air strike at clock 120 kill five and incapacitate two
        // (side 1 entering at Mill Road, and the map's open fires drawing
        // from clock 1 on, so the course differs from the East Road's);
        // the battle ends at its time limit,
        // on clock 600. Each record counts what its side
        // inflicted (counters 0 killed, 1 incapacitated, 10 and 11 the same
        // among leaders and crews).
        const GameState* gs = GameStateHolder::Current();
        EXPECT_EQ(gs->battleStatus, kResultTimeLimit) << "run " << run + 1;
        EXPECT_EQ(units.battle.clock, 600) << "run " << run + 1;
        const int16_t kCounters[2][13] = {
            {kGoldenKilled0, kGoldenIncapacitated0, 0, 0, 0, 0, 0, 0, 0, 0, kGoldenLeadersKilled0, kGoldenLeadersIncapacitated0, 0},
            {kGoldenKilled1, kGoldenIncapacitated1, 0, 0, 0, 0, 0, 0, 0, 0, kGoldenLeadersKilled1, kGoldenLeadersIncapacitated1, 0},
        };
        for (int side = 0; side < 2; ++side)
            for (int c = 0; c < 13; ++c)
                EXPECT_EQ(gs->campaign.statsA[side].counters[c], kCounters[side][c])
                    << "run " << run + 1 << ", side " << side << ", counter " << c;
        SetCurrentBattleUnits(previous);
    }
    ASSERT_EQ(::chdir(savedCwd.c_str()), 0);
    // In-process, after other tests and after a battle before it: each run
    // gives the checked-in lines exactly.
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(runs[run].size(), expected.size()) << "run " << run + 1;
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(runs[run][i], expected[i]) << "run " << run + 1 << ", line " << i + 1;
    }

    // The hash lines, line by line, from the tool in a process of its own.
    const std::string command = std::string("cd ") + VARNOK_GAME_DIR + " && \"" + VARNOK_TOOLS_DIR +
                                "/battle_tool\" run --data . --scenario \"Village Skirmish\" --seed 7 --script \"" +
                                golden + "village.script\" --time-limit 600 --until-result --hash-every 1";
    std::vector<std::string> tool;
    int status = -1;
    ASSERT_TRUE(CommandLines(command, &tool, &status));
    EXPECT_EQ(status, 0);
    ASSERT_EQ(tool.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(tool[i], expected[i]) << "line " << i + 1;
}

TEST(GoldenRunTest, AScriptErrorNamesItsLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"0 place 0 1 365\nx end 0\n", "line 2: bad clock \"x\""},
        {"5 place 0 1 365\n", "line 1: place runs before the first pass (clock 0)"},
        {"# c\n\n3 step mortar 0 1 1\n", "line 3: only end, flee and accept may be raised inside a step"},
        {"1 end 2\n", "line 1: side must be 0 or 1"},
        {"1 launch 0\n", "line 1: unknown command \"launch\""},
        {"1 fire 0 1\n", "line 1: wrong argument count for fire"},
        {"1 end 99999999999\n", "line 1: bad number \"99999999999\""},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        std::vector<sessionrun::ScriptEntry> entries;
        std::string why;
        EXPECT_FALSE(sessionrun::ParseScript(in, &entries, &why));
        EXPECT_EQ(why, c.error);
    }
}

// --- set-up on the demo game, after the golden run ----------------------------------------
// Beginning a battle: the tick's first call and its status pass run inside
// BeginBattleSimulation, the starting morale baselines and their marks are
// set, the first-call flag is cleared, every team in play stands on the map
// and no able soldier is left without a team. A new game's statistics: every
// campaign map taking part is scored with its own zones (its battle data
// file) and the campaign records get their victory points. They run after
// the golden run in this file: a battle begun and a campaign started leave
// process values behind that a later battle would read.

// The demo game folder current for each test, set up afresh as a tool's
// process has it and put away after (the per-game and zone values too).
struct SetupOnDemoGameTest : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(game_.Open("setup"));
        ResetCampaignRules(&gCampaignRules);
    }
    ToolGameScope game_;
};

TEST_F(SetupOnDemoGameTest, TheFirstTickRunsAndTheMoraleMarksAreSet) {
    BattleUnits units;
    BattleUnits* previousUnits = SetCurrentBattleUnits(&units);
    BattleState state;
    BattleState* previousState = SetCurrentBattleState(&state);
    sessionrun::RunOptions o;
    o.scenario = "Data/Battles/Village Skirmish";
    ASSERT_TRUE(sessionrun::StartGame(o, [](const std::string& e) { ADD_FAILURE() << e; }));
    GameState* gs = GameStateHolder::Current();
    gs->campaign.params.options.endTimer = 1;
    gs->campaign.params.options.timerValue = 600;
    SetRandomSeed(7);
    ASSERT_EQ(ChooseNextBattle(gs), 1);
    EXPECT_EQ(state.tick.firstCall, 1);
    gs->battleStatus = 0;
    ASSERT_EQ(BeginBattleSimulation(gs), 1);
    // The first call initialised the tick (the end time from the time limit)
    // and wrote the result; the flag is cleared at the end.
    EXPECT_EQ(state.tick.firstCall, 0);
    EXPECT_EQ(state.tick.endTime, 600);
    EXPECT_EQ(state.tick.statusResult, kResultRunning);
    EXPECT_EQ(gs->battleStatus, kResultRunning);
    EXPECT_EQ(units.battle.clock, 0);
    // Both sides have air support (bit 1 of their support words): each
    // side's aircraft, after its three roster vehicles, is kept by index.
    EXPECT_EQ(gs->battle.support.e[0], 3);
    EXPECT_EQ(gs->battle.support.e[1], 3);
    for (int side = 0; side < 2; ++side) {
        const int start = gs->battle.startStrength[side];
        EXPECT_GE(start, 2) << side;  // the average of the side's teams (at least 2)
        EXPECT_EQ(state.tick.moraleHalf[side], start / 2) << side;
        EXPECT_EQ(state.tick.moraleThird[side], start * 33 / 100) << side;
        int inPlay = 0;
        for (int i = 0; i < TeamsInUse(side); ++i) {
            const BattleTeam& t = TeamAt(side, i);
            if (t.data.teamType == -1 || (t.status != 0 && t.status != 1)) continue;
            ++inPlay;
            EXPECT_TRUE(IsTileOnMap(t.tile)) << side << "/" << i;
            EXPECT_NE(t.commandTeam, nullptr) << side << "/" << i;
        }
        EXPECT_GT(inPlay, 0);
        for (int i = 0; i < SoldierCount(side); ++i) {
            const BattleSoldier& s = SoldierAt(side, i);
            if (IsSoldierAble(s)) {
                EXPECT_NE(SoldierTeam(s), nullptr) << side << "/" << i;
            }
        }
    }
    FreeAllCommandTeams();
    SetCurrentBattleState(previousState);
    SetCurrentBattleUnits(previousUnits);
}

// Each battle is fought in the game's weather as it stands when the battle
// is set up (a campaign turn or a loaded save may have changed it since the
// game began): the map's sight and seasonal ground and the support roll read
// it, and a night battle leaves nothing behind for the next one.
TEST_F(SetupOnDemoGameTest, EachBattleIsFoughtInTheGamesWeather) {
    BattleUnits units;
    BattleUnits* previousUnits = SetCurrentBattleUnits(&units);
    BattleState state;
    BattleState* previousState = SetCurrentBattleState(&state);
    sessionrun::RunOptions o;
    o.scenario = "Data/Battles/Village Skirmish";
    ASSERT_TRUE(sessionrun::StartGame(o, [](const std::string& e) { ADD_FAILURE() << e; }));
    GameState* gs = GameStateHolder::Current();
    const struct {
        int weather;
        bool night;
    } cases[] = {{6, true}, {0, false}, {7, true}, {4, false}, {1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.weather);
        gs->campaign.weather = c.weather;
        SetRandomSeed(7);
        ASSERT_EQ(ChooseNextBattle(gs), 1);
        EXPECT_EQ(CurrentBattleMap().weatherCode, c.weather);
        EXPECT_EQ(CurrentBattleWeather(), c.weather);
        EXPECT_EQ(IsNightWeather(), c.night);
        FreeAllCommandTeams();
    }
    SetCurrentBattleState(previousState);
    SetCurrentBattleUnits(previousUnits);
}

TEST_F(SetupOnDemoGameTest, ANewGameScoresEveryCampaignMapWithItsOwnZones) {
    // The campaign's per-game values go back as they were (a battle run
    // later in the process starts from them).
    const PerGameGlobals globals = CapturePerGameGlobals();
    int32_t zoneValues[kMapSlots][kMapZones];
    std::memcpy(zoneValues, MapZoneValueTable, sizeof zoneValues);
    struct Restore {
        const PerGameGlobals& g;
        int32_t (&values)[kMapSlots][kMapZones];
        ~Restore() {
            RestorePerGameGlobals(g);
            std::memcpy(MapZoneValueTable, values, sizeof values);
        }
    } restore{globals, zoneValues};
    sessionrun::RunOptions o;
    o.scenario = "Data/Campaign/Hollow Crossing";
    ASSERT_TRUE(sessionrun::StartGame(o, [](const std::string& e) { ADD_FAILURE() << e; }));
    GameState* gs = GameStateHolder::Current();
    gs->battle.mapIndex = 255;  // no battle: a new game
    // Village (0) held by side 0, Mixed (1) by side 1, Large (2) by side 0;
    // no other map takes part. The demo maps have eight (Village, Mixed) and
    // nine (Large) valued zones on the grid: six and their edge zones toward
    // the neighbouring maps.
    const uint8_t holder[3] = {0, 1, 0};
    for (int m = 0; m < kMapSlots; ++m) gs->scenario.mapOwner[m] = 255;
    for (int m = 0; m < 3; ++m) {
        gs->scenario.mapOwner[m] = holder[m];
        std::memset(gs->campaign.controlGrid[m], holder[m], kControlGridBytes);
        gs->campaign.zoneOwner[m].emplace();
        gs->campaign.zoneOwner[m]->fill(9);
    }
    gs->campaign.statsA[0].currentPoints = 7;
    ResetBattleStats(gs, &gs->campaign.statsB[0], &gs->campaign.statsB[1]);
    // 10 a held location: side 0 Village 80 + Large 90, side 1 Mixed 80.
    EXPECT_EQ(gs->campaign.statsB[0].startPoints, 170);
    EXPECT_EQ(gs->campaign.statsB[0].currentPoints, 170);
    EXPECT_EQ(gs->campaign.statsB[1].startPoints, 80);
    EXPECT_EQ(gs->campaign.statsB[1].currentPoints, 80);
    for (int m = 0; m < 3; ++m)
        for (int z = 0; z < 6; ++z) EXPECT_EQ((*gs->campaign.zoneOwner[m])[z], holder[m]) << m << "/" << z;
    // The campaign victory points by value (200: 3, 100: 2, 50: 1): Village
    // 50 50 200 100 100 50 50 50 = 12 and Large 50 50 200 100 100 100 50 50 50
    // = 14 for side 0, Mixed 12 for side 1; shares 68 and 31 give code 2.
    EXPECT_EQ(gs->campaign.statsB[0].victoryValuePoints, 26);
    EXPECT_EQ(gs->campaign.statsB[1].victoryValuePoints, 12);
    EXPECT_EQ(gs->campaign.statsB[0].scoreCode, 2);
    // The battle records' current points are the battle's, not the new game's.
    EXPECT_EQ(gs->campaign.statsA[0].currentPoints, 7);
}

}  // namespace
