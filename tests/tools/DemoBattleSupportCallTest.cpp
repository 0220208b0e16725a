// The computer commander calls its side's support in a demo battle started
// as the set-up screen starts it (battle_tool's runner in-process: the
// scenario, the set-up's block and deployment, the command layer and the
// battle AI installed as the game installs them; the player's side gives no
// order). At the weir, seed 19, side 1's mortar support arrives at clock 207;
// once the commander has placed the player's teams (the woods hide them a
// while) it calls a barrage (clock 701) on the best cluster, the simulation
// takes the request and the rounds fall from 150 clock units later, spending
// the battle's mortar rounds: the set-up draws them (30 + a draw mod 20, 30
// on this seed) and none is spent before the call. Each decision on a cluster
// is a draw (its score out of 150), so which seed calls within the first
// minutes follows the battle's course: of seeds 1..24, 5, 19 and 23 did
// before the tanks went on the armour classes (seed 5 served until then),
// 7 and 19 do now. A call the simulation refuses (the commander starts
// believing its artillery ready, whatever support the battle gave it) is not
// counted as a call.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../tools/battle_tool/SessionRun.h"
#include "ToolGameScope.h"
#include "battle/ai/orders/BattleAIRecords.h"
#include "battle/units/BattleRecords.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"

namespace {

struct SupportSeen {
    int32_t arrived = -1;      // the clock at which side 1's mortar became available
    int32_t called = -1;       // the clock of the pass in which the commander's call was counted
    int target = -1;           // the tile the barrage was asked on
    int32_t roundsAtCall = -1;
    int32_t roundsAtEnd = -1;
    int calls = -1;
};

SupportSeen RunWeir(int seed, int passes) {
    SupportSeen seen;
    sessionrun::RunOptions o;
    o.scenario = "Data/Battles/Weir Skirmish";
    o.seed = seed;
    o.ticks = passes;
    o.afterPass = [&seen](int32_t) {
        const BattleSupportState& s = GameStateHolder::Current()->battle.support;
        const int32_t clock = CurrentBattleUnits().battle.clock;
        if (seen.arrived < 0 && s.f[1] != 0) seen.arrived = clock;
        const int calls = CurrentBattleAI().sides[1].commander.supportCalls;
        if (seen.called < 0 && calls > 0) {
            seen.called = clock;
            seen.target = s.h[1];
            seen.roundsAtCall = s.n[1];
        }
        seen.calls = calls;
        seen.roundsAtEnd = s.n[1];
    };
    auto units = std::make_unique<BattleUnits>();
    BattleUnits* previous = SetCurrentBattleUnits(units.get());
    std::string error;
    const int code = sessionrun::RunBattle(o, {}, [](const std::string&) {}, [&](const std::string& e) { error = e; });
    SetCurrentBattleUnits(previous);
    EXPECT_EQ(code, 0) << error;
    return seen;
}

TEST(DemoBattleSupportCallTest, TheWeirsCommanderCallsItsMortar) {
    ToolGameScope game;
    ASSERT_TRUE(game.Open("demo_battle_support_call"));
    const SupportSeen seen = RunWeir(19, 1400);
    EXPECT_EQ(seen.arrived, 207);
    EXPECT_EQ(seen.called, 701);
    EXPECT_EQ(seen.target, 3301);  // tile (1, 55): side 0's ground by the map's west edge
    EXPECT_EQ(seen.roundsAtCall, 30);
    EXPECT_EQ(seen.roundsAtEnd, 0);  // all thirty rounds fallen by clock 1400
    EXPECT_EQ(seen.calls, 1);
}

}  // namespace
