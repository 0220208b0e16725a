// The map state hash follows the changing state and nothing else.
#include <gtest/gtest.h>

#include "MapServicesTestSupport.h"
#include "battle/map/Fires.h"
#include "battle/map/MapDamage.h"
#include "battle/map/MapStateHash.h"
#include "battle/map/VictoryLocations.h"

using namespace maptest;

TEST(MapStateHash, FollowsTheMapsChangingState) {
    uint64_t first = 0;
    for (int run = 0; run < 2; ++run) {
        ServicesMap m(9, 9);
        const uint64_t start = BattleMapStateHash(m.gs);
        StartFire(10, 8, 0, 2, 0, 0);
        const uint64_t fire = BattleMapStateHash(m.gs);
        EXPECT_NE(fire, start);
        AddVictoryLocation(0, 1, 1, 100);
        const uint64_t location = BattleMapStateHash(m.gs);
        EXPECT_NE(location, fire);
        SetVictoryLocationHolder(1, 1, 1);
        EXPECT_NE(BattleMapStateHash(m.gs), location);
        const uint64_t beforeLog = BattleMapStateHash(m.gs);
        AppendMapChange(0, 5, 5, 0, 1, 0, 0, -1, -1, -1, m.gs);
        EXPECT_NE(BattleMapStateHash(m.gs), beforeLog);
        const uint64_t beforeCell = BattleMapStateHash(m.gs);
        ControlCellAtCell(2, 2)->casualties[1] = 1;
        EXPECT_NE(BattleMapStateHash(m.gs), beforeCell);
        // Derived values that are not state (terrain ratings) do not count.
        const uint64_t beforeDerived = BattleMapStateHash(m.gs);
        MapTileAt(3).terrainCover[0] = 99;
        EXPECT_EQ(BattleMapStateHash(m.gs), beforeDerived);
        if (run == 0) first = BattleMapStateHash(m.gs);
        else EXPECT_EQ(BattleMapStateHash(m.gs), first);  // the same steps give the same hash
    }
}
