// Loading a battle map sizes its control cells and flags them from the
// battle's grid (neutral: both sides may deploy).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "../../state/CampaignTestSupport.h"
#include "MapServicesTestSupport.h"
#include "battle/map/MapFile.h"

using MapLoadControl = DemoGameData;

TEST_F(MapLoadControl, LoadBattleMapFlagsTheCellsFromTheBattleGrid) {
    ASSERT_EQ(loadResult, 1);
    BattleMap map;
    BattleMap* previous = SetCurrentBattleMap(&map);
    GameStateHolder::Adopt(std::make_unique<GameState>());
    uint8_t* grid = GameStateHolder::Current()->campaign.params.battleGrid;
    std::memset(grid, kGridNeutral, kControlGridBytes);
    for (int r = 0; r < 20; ++r) {
        ControlGridByte(grid, 0, r) = 0;
        ControlGridByte(grid, 1, r) = 1;
        ControlGridByte(grid, 2, r) = 255;  // no side: neutral
    }
    ASSERT_EQ(LoadBattleMap("Village"), 1);
    EXPECT_EQ(ControlCellCount(), 400);
    for (const std::string& row : maptest::ServicesMap::FlagRows(20, 20)) EXPECT_EQ(row, "01bbbbbbbbbbbbbbbbbb");
    GameStateHolder::Free();
    SetCurrentBattleMap(previous);
}
