// The battle state hash: every per-battle value of the game state and the
// battle state that decides how a battle goes on changes its group's hash,
// and no other group's.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../BattleFixture.h"
#include "battle/sim/BattleSetup.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/BattleStateHash.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"

using namespace battletest;

// Each case hashes all groups, makes one change, hashes again and compares group by group. Both
// directions count: a value left out of the hash fails in its own group, and one hashed into the
// wrong group fails twice, once for each group.
TEST(BattleStateHashTest, EachBattleValueChangesItsGroupAlone) {
    struct Case {
        const char* what;
        // Must match a group's name exactly; a name that fits no group would demand that no hash
        // changes at all.
        const char* group;
        std::function<void(GameState&, BattleState&)> change;
    };
    // A value set here has to differ from the one the fixture starts with, or the hash can't move
    // and the case fails: setting firstSide to 0 needs a start other than 0.
    const Case cases[] = {
        {"a battle counter", "session", [](GameState& g, BattleState&) { g.campaign.statsA[0].counters[3] = 1; }},
        {"the last counter", "session", [](GameState& g, BattleState&) { g.campaign.statsA[1].counters[12] = 2; }},
        {"victory value points", "session", [](GameState& g, BattleState&) { g.campaign.statsA[0].victoryValuePoints = 3; }},
        {"the battle's score code", "session", [](GameState& g, BattleState&) { g.campaign.statsA[1].scoreCode = -2; }},
        {"start points", "session", [](GameState& g, BattleState&) { g.campaign.statsA[0].startPoints = 20; }},
        {"current points", "session", [](GameState& g, BattleState&) { g.campaign.statsA[1].currentPoints = 30; }},
        {"a start baseline", "session", [](GameState& g, BattleState&) { g.battle.startStrength[1] = 77; }},
        {"the lesson repeat time", "session", [](GameState& g, BattleState&) { g.battle.tickValue = 500; }},
        {"the score code k", "session", [](GameState& g, BattleState&) { g.battleResult = 5; }},
        {"a start byte", "session", [](GameState& g, BattleState&) { g.battleFlagA[1] = 1; }},
        {"the defending side", "session", [](GameState& g, BattleState&) { g.battle.firstSide = 0; }},
        {"battle over", "session", [](GameState&, BattleState& b) { b.session.battleOver = 1; }},
        {"abandoned", "session", [](GameState&, BattleState& b) { b.session.abandoned = 1; }},
        {"a breakdown", "session", [](GameState&, BattleState& b) { b.setup.breakdowns[1] = 1; }},
        {"a wreck", "session",
         [](GameState&, BattleState& b) {
             // Record and count change together, so this case shows that the pair reaches the
             // hash, not which of the two does.
             b.setup.wrecks[0].tile = 14;
             b.setup.wreckCount = 1;
         }},
        {"damaged elements", "session", [](GameState&, BattleState& b) { b.setup.damagedElements = 2; }},
        {"an entry zone", "session", [](GameState&, BattleState& b) { b.setup.entry.choices[1][0] = 3; }},
        {"the air heading", "support", [](GameState& g, BattleState&) { g.battle.support.d[0] = 12; }},
    };
    for (const Case& c : cases) {
        BattleFixture f;
        GameState* gs = GameStateHolder::Current();
        // Taken anew for each case, after the fixture is built, so the only step between the two
        // hashes is this case's change.
        const std::vector<BattleHashGroup> before = BattleStateHashGroups(gs);
        c.change(*gs, CurrentBattleState());
        const std::vector<BattleHashGroup> after = BattleStateHashGroups(gs);
        // The loop indexes both lists by the first one's size, so a mismatch has to end the test
        // here.
        ASSERT_EQ(before.size(), after.size());
        for (size_t i = 0; i < before.size(); ++i) {
            const bool changed = before[i].hash != after[i].hash;
            // The std::string makes this a comparison of text, not of pointers. For "the air
            // heading", support must give true == true and session false == false.
            EXPECT_EQ(changed, std::string(before[i].name) == c.group) << c.what << ": group " << before[i].name;
        }
    }
}
