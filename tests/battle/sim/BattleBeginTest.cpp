// Beginning a battle on the demo game: the tick's first call and its status
// pass run inside BeginBattleSimulation, the starting morale baselines and
// their marks are set, the first-call flag is cleared, every team in play
// stands on the map and no able soldier is left without a team.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "../../../tools/battle_tool/SessionRun.h"
#include "../../../tools/common/ToolSetup.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/CommandTeams.h"
#include "battle/units/TeamRules.h"
#include "campaign/state/CampaignRules.h"

namespace {

TEST(BattleBeginTest, TheFirstTickRunsAndTheMoraleMarksAreSet) {
    char* cwd = ::getcwd(nullptr, 0);
    const std::string savedCwd = cwd;
    std::free(cwd);
    ASSERT_TRUE(SetUpToolGame(VARNOK_GAME_DIR, "begin"));
    ResetCampaignRules(&gCampaignRules);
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
    ASSERT_EQ(::chdir(savedCwd.c_str()), 0);
}

}  // namespace
