// The deployment corridor on bridge maps, with the demo team tables loaded
// and the strategic map's answers given by recording hooks.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../../state/CampaignTestSupport.h"
#include "MapServicesTestSupport.h"
#include "battle/map/MapControl.h"

using BridgeCorridor = DemoGameData;

namespace {
// 7 x 7 cells; side 0 holds the bridge; side 1 may deploy in columns 4..6.
// Side 0's zone 0 lies at (1, 3), side 1's zones 1 (value 200) and 2 at
// (5, 3) and (6, 3). The grid gives columns 0..3 to side 0, 4..6 to side 1.
struct Corridor : maptest::ServicesMap {
    std::vector<int> asked;
    Corridor() : ServicesMap(21, 21) {
        Zone(0, 100, 1, 3, 0);
        Zone(1, 200, 5, 3, 1);
        Zone(2, 100, 6, 3, 1);
        gs->campaign.battleGroups.groups.push_back(std::make_unique<BGROUP_data_class>());
        gs->campaign.battleGroups.battleGroup[1] = 0;
        for (int c = 0; c < 7; ++c)
            for (int r = 0; r < 7; ++r) ControlGridByte(grid, c, r) = c < 4 ? 0 : 1;
        MapServiceHooks h;
        h.strategic.mapHasBridge = [](int) { return true; };
        h.strategic.getMapBridge = [](int) {
            MapBridgeInfo b;
            b.side = 0;
            return b;
        };
        h.strategic.isDeployCellAllowed = [this](int c, int, int group, int) {
            asked.push_back(group);
            return c >= 4;
        };
        InstallMapServiceHooks(h);
    }
};
}  // namespace

TEST_F(BridgeCorridor, TheWalkStopsAtTheFirstCellItCannotLeave) {
    ASSERT_EQ(loadResult, 1);
    {
        // Open all the way: the walk reaches side 1's zone and changes nothing.
        Corridor m;
        OpenBridgeCorridor(m.grid, m.gs->battle, m.Holders(), *m.gs);
        EXPECT_EQ(m.asked.size(), 36u);  // columns and rows 1..6 only
        EXPECT_EQ(maptest::ServicesMap::Row(m.grid, 3, 7), "0000111");
    }
    {
        // (3, 3) is closed toward the east: it becomes side 1's.
        Corridor m;
        for (int i = 0; i < kCellClassColumns; ++i) CellAnalysisAt(3, 3)->closed[2][i] = 1;
        OpenBridgeCorridor(m.grid, m.gs->battle, m.Holders(), *m.gs);
        EXPECT_EQ(maptest::ServicesMap::Row(m.grid, 3, 7), "0001111");
        EXPECT_EQ(maptest::ServicesMap::Row(m.grid, 2, 7), "0000111");
    }
    {
        // A zone in an allowed cell held by another side ends it.
        Corridor m;
        for (int i = 0; i < kCellClassColumns; ++i) CellAnalysisAt(3, 3)->closed[2][i] = 1;
        m.Zone(2, 100, 6, 3, 2);
        OpenBridgeCorridor(m.grid, m.gs->battle, m.Holders(), *m.gs);
        EXPECT_EQ(maptest::ServicesMap::Row(m.grid, 3, 7), "0000111");
    }
    {
        // A cell that is not allowed but held by side 1 ends it too.
        Corridor m;
        for (int i = 0; i < kCellClassColumns; ++i) CellAnalysisAt(3, 3)->closed[2][i] = 1;
        ControlGridByte(m.grid, 2, 5) = 1;
        OpenBridgeCorridor(m.grid, m.gs->battle, m.Holders(), *m.gs);
        EXPECT_EQ(maptest::ServicesMap::Row(m.grid, 3, 7), "0000111");
    }
    {
        // Without side 1's battle group nothing is asked.
        Corridor m;
        m.gs->campaign.battleGroups.battleGroup[1] = -1;
        OpenBridgeCorridor(m.grid, m.gs->battle, m.Holders(), *m.gs);
        EXPECT_TRUE(m.asked.empty());
    }
}
