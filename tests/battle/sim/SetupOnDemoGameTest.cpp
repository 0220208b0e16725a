// Set-up on the demo game. Beginning a battle: the tick's first call and
// its status pass run inside BeginBattleSimulation, the starting morale
// baselines and their marks are set, the first-call flag is cleared, every
// team in play stands on the map and no able soldier is left without a team.
// A new game's statistics: every campaign map taking part is scored with its
// own zones (its battle data file) and the campaign records get their victory
// points. (A file sorted after the golden run: a battle begun and a campaign
// started here leave process values behind that a later battle would read.)
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "../../../tools/battle_tool/SessionRun.h"
#include "../../../tools/common/ToolSetup.h"
#include "battle/sim/BattleSetup.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/CommandTeams.h"
#include "battle/units/TeamRules.h"
#include "campaign/state/CampaignRules.h"
#include "campaign/state/GameState.h"
#include "core/FileLayer.h"

namespace {

// The demo game folder current for the suite, as a tool's process has it
// (the game folders are set up once in a process).
struct SetupOnDemoGameTest : ::testing::Test {
    static std::string& SavedCwd() {
        static std::string cwd;
        return cwd;
    }
    static void SetUpTestSuite() {
        char* cwd = ::getcwd(nullptr, 0);
        SavedCwd() = cwd;
        std::free(cwd);
        // The demo game is set up once a process (its tables do not load
        // twice): when an earlier test of the demo game did it, the folder is
        // entered; folders another test left set up are freed first.
        if (std::string(ToolName()) != "tool" && AreGameFoldersReady()) {
            ASSERT_EQ(::chdir(VARNOK_GAME_DIR), 0);
        } else {
            if (AreGameFoldersReady()) FreeGameFolders();
            ASSERT_TRUE(SetUpToolGame(VARNOK_GAME_DIR, "setup"));
        }
    }
    static void TearDownTestSuite() { ASSERT_EQ(::chdir(SavedCwd().c_str()), 0); }
    void SetUp() override {
        ASSERT_EQ(::chdir(VARNOK_GAME_DIR), 0);
        ResetCampaignRules(&gCampaignRules);
    }
};

TEST_F(SetupOnDemoGameTest, TheFirstTickRunsAndTheMoraleMarksAreSet) {
    BattleUnits units;
    BattleUnits* previousUnits = SetCurrentBattleUnits(&units);
    BattleState state;
    BattleState* previousState = SetCurrentBattleState(&state);
    sessionrun::RunOptions o;
    o.scenario = "Data/Battles/Village Skirmish.scn";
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
    o.scenario = "Data/Campaign/Hollow Crossing.scn";
    ASSERT_TRUE(sessionrun::StartGame(o, [](const std::string& e) { ADD_FAILURE() << e; }));
    GameState* gs = GameStateHolder::Current();
    gs->battle.mapIndex = 255;  // no battle: a new game
    // Village (0) held by side 0, Mixed (1) by side 1, Large (2) by side 0;
    // no other map takes part. Each demo map has six valued zones on the grid.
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
    // 10 a held location: side 0 Village 60 + Large 60, side 1 Mixed 60.
    EXPECT_EQ(gs->campaign.statsB[0].startPoints, 120);
    EXPECT_EQ(gs->campaign.statsB[0].currentPoints, 120);
    EXPECT_EQ(gs->campaign.statsB[1].startPoints, 60);
    EXPECT_EQ(gs->campaign.statsB[1].currentPoints, 60);
    for (int m = 0; m < 3; ++m)
        for (int z = 0; z < 6; ++z) EXPECT_EQ((*gs->campaign.zoneOwner[m])[z], holder[m]) << m << "/" << z;
    // The campaign victory points by value (200: 3, 100: 2, 50: 1): Village
    // 50 50 200 100 100 50 = 10 and Large 50 50 200 100 100 100 = 11 for
    // side 0, Mixed 10 for side 1; shares 67 and 32 give code 2.
    EXPECT_EQ(gs->campaign.statsB[0].victoryValuePoints, 21);
    EXPECT_EQ(gs->campaign.statsB[1].victoryValuePoints, 10);
    EXPECT_EQ(gs->campaign.statsB[0].scoreCode, 2);
    // The battle records' current points are the battle's, not the new game's.
    EXPECT_EQ(gs->campaign.statsA[0].currentPoints, 7);
}

}  // namespace
