// Battle groups on the demo tables: the supply level they take from the
// scenario, and the arrival record an off-map group of side 1 reads.
#include <gtest/gtest.h>

#include <cstdio>

#include "CampaignTestSupport.h"
#include "state/BattleGroupTables.h"
#include "state/BattleGroups.h"
#include "state/GameState.h"
#include "state/Recruits.h"
#include "rules/GameRandom.h"

namespace {
class BattleGroups : public DemoGameData {
protected:
    void SetUp() override {
        DemoGameData::SetUp();
        ASSERT_EQ(loadResult, 1);
        SetRandomSeed(7);
        ClearUsedNames();
    }
    // The first bgroups.txt row of the side, with a force pool when asked.
    static int RowOfSide(uint8_t side, bool withPool) {
        for (int i = 0; i < gBGTable.Count(); ++i) {
            const BGTableEntry* e = gBGTable.Entry(i);
            if (e->side == side && (!withPool || e->forcePool >= 0)) return i;
        }
        return -1;
    }
    static int StaticOfSide(uint8_t side) {
        for (int i = 0; i < gStaticBGTable.Count(); ++i)
            if (gStaticBGTable.Entry(i)->side == side) return i;
        return -1;
    }
};
}  // namespace

// The scenario's supply level is 32-bit and reaches the group unchanged: 258
// stays 258 (a byte would make it 2) and -1 stays -1 (no supply, not 255).
TEST_F(BattleGroups, SupplyLevelKeepsItsThirtyTwoBits) {
    const int row = RowOfSide(0, false), garrison = StaticOfSide(0);
    ASSERT_GE(row, 0);
    ASSERT_GE(garrison, 0);
    for (int32_t level : {2, 258, -1, 256}) {
        SCOPED_TRACE(level);
        GameState gs;
        gs.scenario.supplyLevel[0] = level;
        BattleGroupList& list = gs.campaign.battleGroups;
        ASSERT_TRUE(list.AddBG(row, -1, 0, 0, false));
        ASSERT_TRUE(list.AddStaticBG(garrison, 0, 1));
        const BGROUP_data_class* mobile = list.At(0);
        EXPECT_EQ(mobile->supplyLevel, level);
        EXPECT_EQ(mobile->supplyA, level);
        EXPECT_EQ(mobile->supplyB, level);
        const BGROUP_data_class* fixed = list.At(1);
        EXPECT_EQ(fixed->supplyLevel, 0);
        EXPECT_EQ(fixed->supplyA, level);
        EXPECT_EQ(fixed->supplyB, level);

        // A read takes the supply level from the scenario again.
        FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(list.Write(f));
        std::rewind(f);
        gs.scenario.supplyLevel[0] = level + 1;
        ASSERT_TRUE(list.Read(f, SAVE_VERSION_STAMP));
        std::fclose(f);
        EXPECT_EQ(list.At(0)->supplyLevel, level + 1);
        EXPECT_EQ(list.At(0)->supplyA, level);  // saved
    }
}

// A withdrawn group of side 1 reads its own arrival record (its rank among
// its side's mobile groups), not the record at its list position, which
// counts the side-0 groups made before it.
TEST_F(BattleGroups, OffMapGroupReadsItsOwnSidesArrivalRecord) {
    const int row0 = RowOfSide(0, false), row1 = RowOfSide(1, true);
    ASSERT_GE(row0, 0);
    ASSERT_GE(row1, 0);
    struct Case {
        const char* what;
        int32_t arrivalTurn, returnTurn;
        bool dayChanged;
        bool teamsReturned;
    } cases[] = {
        {"arrived before the return turn", 0, 10, true, true},
        {"arrival turn equal to the return turn", 10, 10, true, false},
        {"no new day", 0, 10, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameState gs;
        BGArrival early;
        early.bgIndex = row0;
        gs.scenario.arrivals[0] = {early, early};
        BGArrival mine;
        mine.bgIndex = row1;
        mine.turn = c.arrivalTurn;
        gs.scenario.arrivals[1] = {mine};
        CampaignState& cs = gs.campaign;
        const int16_t pool = gBGTable.Entry(row1)->forcePool;
        ASSERT_TRUE(cs.forces.AddFromPool(pool, 2, 0));
        const int force = cs.forces.IndexOfPool(pool);
        ASSERT_GE(force, 0);
        ASSERT_TRUE(cs.battleGroups.AddBG(row0, -1, 0, 0, false));
        ASSERT_TRUE(cs.battleGroups.AddBG(row0, -1, 0, 0, false));
        ASSERT_TRUE(cs.battleGroups.AddBG(row1, force, 0, 0, false));
        BGROUP_data_class* g = cs.battleGroups.At(2);
        ASSERT_EQ(g->position, 2);  // past side 1's one arrival record
        ASSERT_GT(g->RebuildRoster(&gs), 0);
        g->offMap = 1;
        g->returnTurn = c.returnTurn;
        const int teams = g->roster.TeamCount();
        EXPECT_TRUE(g->TurnUpdate(&gs, c.dayChanged));
        EXPECT_EQ(g->roster.TeamCount(), c.teamsReturned ? 0 : teams);
    }
}
