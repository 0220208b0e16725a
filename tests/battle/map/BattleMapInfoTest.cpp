// The map information the campaign screens read, on the built demo game folder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../../state/CampaignTestSupport.h"
#include "battle/map/BattleSetupData.h"

using BattleMapInfoDemo = DemoGameData;

TEST_F(BattleMapInfoDemo, ReadsBattleDataHeaderHoldersAndGrid) {
    ASSERT_EQ(loadResult, 1);
    BattleMapInfo info;
    // Without a game state: the local side everywhere (no set-up record: neutral).
    ASSERT_TRUE(ReadBattleMapInfo(nullptr, &info, 1));
    EXPECT_EQ(info.mapIndex, 1);
    EXPECT_STREQ(info.zones[2].name, "Hill 102");
    EXPECT_EQ(info.zones[2].value, 200);
    EXPECT_EQ(info.zones[5].lastValue, 254);
    EXPECT_STREQ(info.mapCode, "MIXED");
    EXPECT_STREQ(info.header.name, "River Crossing");
    EXPECT_EQ(info.header.width, 60);
    EXPECT_EQ(info.header.height, 60);
    EXPECT_EQ(info.holders[0], 2);
    EXPECT_EQ(info.grid[kControlGridBytes - 1], 2);

    // With one: its block and grid, unless the map takes no part (owner 255).
    GameState gs;
    gs.scenario.mapOwner[1] = 1;
    gs.campaign.zoneOwner[1].emplace();
    gs.campaign.zoneOwner[1]->fill(1);
    std::memset(gs.campaign.controlGrid[1], 0, kControlGridBytes);
    ASSERT_TRUE(ReadBattleMapInfo(&gs, &info, 1));
    EXPECT_EQ(info.holders[3], 1);
    EXPECT_EQ(info.grid[77], 0);
    gs.scenario.mapOwner[1] = 255;
    ASSERT_TRUE(ReadBattleMapInfo(&gs, &info, 1));
    EXPECT_EQ(info.holders[3], 2);
    EXPECT_EQ(info.grid[77], 0);  // the grid comes from the game state still

    EXPECT_FALSE(ReadBattleMapInfo(nullptr, &info, 7));  // no such map
}
