// The commander's battle start (BattleAI::Init) on a 12 x 12-tile battle
// whose western cells side 0 holds and eastern cells side 1: the sides from
// the computer flags (the first set flag wins), the grid with its reference
// positions and directions, the evaluation for the computer's side (side 0
// without one) and the support bytes.
#include <gtest/gtest.h>

#include "../../BattleFixture.h"
#include "battle/ai/orders/BattleAIRecords.h"
#include "battle/ai/orders/CommandOrders.h"
#include "battle/ai/command/SectorEvaluation.h"
#include "battle/ai/command/SectorGrid.h"
#include "battle/map/CellAnalysis.h"
#include "battle/map/ControlCells.h"
#include "battle/units/CommandTeams.h"

namespace {

struct StartWorld {
    battletest::BattleFixture f;

    StartWorld() {
        AllocateCellAnalysis();
        for (CellAnalysis& cell : CurrentBattleMap().cells)
            for (auto& bits : cell.visibility) bits = std::make_unique<CellBitset>(AllocCellBitset());
        CommandLayer() = CommandLayerState();
        CommandLayer().commandPeriod = 7;
        for (int r = 0; r < CellRows(); ++r)
            for (int c = 0; c < CellColumns(); ++c) {
                ControlCell* cell = ControlCellAtCell(c, r);
                cell->sideFlag[0] = c < 2 ? 1 : 0;
                cell->sideFlag[1] = c >= 2 ? 1 : 0;
            }
    }
    ~StartWorld() {
        FreeAllCommandTeams();
        ResetBattleAIRecords();
        CommandLayer() = CommandLayerState();
    }
};

TEST(BattleAIStartTest, SidesFromTheComputerFlags) {
    struct Case {
        bool first, second;
        int aiSide, playerSide;
    };
    const Case cases[] = {{false, false, 255, 2}, {true, false, 0, 1}, {false, true, 1, 0}, {true, true, 0, 1}};
    for (const Case& c : cases) {
        StartWorld w;
        w.f.units.battle.computerSide[0] = c.first;
        w.f.units.battle.computerSide[1] = c.second;
        BattleAI& ai = CurrentBattleAI();
        ai.Init();
        EXPECT_EQ(static_cast<uint8_t>(ai.aiSide), c.aiSide);
        EXPECT_EQ(ai.playerSide, c.playerSide);
        EXPECT_EQ(static_cast<uint8_t>(ai.leadingSide), 255);
        // Without a computer side the interval stays 1000; with one it is at least 1.
        if (c.aiSide == 255) EXPECT_EQ(ai.replanInterval, 1000);
        else EXPECT_GE(ai.replanInterval, 1);
        EXPECT_EQ(ai.endState, 0);
        EXPECT_EQ(ai.previousEndState, 0);
        EXPECT_EQ(ai.airAvailable + ai.airReady + ai.mortarAvailable + ai.mortarReady, 0);
        EXPECT_EQ(ai.artilleryAvailable, 1);
        EXPECT_EQ(ai.artilleryReady, 1);
        EXPECT_EQ(ai.airStamp, 7);
        EXPECT_EQ(ai.mortarStamp, 7);
        EXPECT_EQ(ai.artilleryStamp, 7);
        EXPECT_EQ(ai.demolitionReady, 0);
        // The grid: side 0 west facing east, side 1 east facing west.
        ASSERT_TRUE(SectorCellGridOf().Built());
        EXPECT_EQ(ai.sides[0].mainDirection, 2);
        EXPECT_EQ(ai.sides[1].mainDirection, 6);
        EXPECT_EQ(ai.sides[0].enemyDirection, 2);
        EXPECT_EQ(ai.sides[1].enemyDirection, 6);
        // The evaluation is built (for the computer's side, side 0 without one).
        const SectorEvaluation& e = SectorEvaluationOf();
        EXPECT_EQ(e.built, 1);
        EXPECT_EQ(e.zoneCells[0], 8);
        EXPECT_EQ(e.zoneCells[1], 8);
        // The statistics start stamped at the period.
        for (int s = 0; s < 2; ++s) {
            EXPECT_EQ(ai.sides[s].commander.statsAtStart.side, s);
            EXPECT_EQ(ai.sides[s].commander.statsNow.stamp, 7);
        }
    }
}

TEST(BattleAIStartTest, AFreshRecordHoldsTheResetValues) {
    StartWorld w;
    BattleAI& ai = CurrentBattleAI();
    EXPECT_EQ(static_cast<uint8_t>(ai.aiSide), 255);
    EXPECT_EQ(ai.battleConditions, 1);
    EXPECT_EQ(ai.mapIndex, 255);
    EXPECT_EQ(ai.replanInterval, 1000);
    EXPECT_EQ(ai.airStamp, -10);
    EXPECT_EQ(static_cast<uint8_t>(ai.endState), 255);
    for (int s = 0; s < 2; ++s) {
        EXPECT_EQ(ai.sides[s].mainDirection, 255);
        EXPECT_EQ(ai.sides[s].commander.personality.boldness(), 0);
        EXPECT_FALSE(ai.sides[s].sidePosition.IsCellInGrid());
    }
    EXPECT_FALSE(SectorCellGridOf().Built());
    EXPECT_EQ(SectorEvaluationOf().built, 0);
    // A battle's records are its own: another battle state starts fresh.
    ai.aiSide = 1;
    {
        BattleState other;
        BattleState* previous = SetCurrentBattleState(&other);
        EXPECT_EQ(static_cast<uint8_t>(CurrentBattleAI().aiSide), 255);
        SetCurrentBattleState(previous);
    }
    EXPECT_EQ(CurrentBattleAI().aiSide, 1);
    ResetBattleAIRecords();
    EXPECT_EQ(static_cast<uint8_t>(CurrentBattleAI().aiSide), 255);
}

}  // namespace
