// The battle set-up data of a map: the odds class and the entry points.
#include <gtest/gtest.h>

#include "MapServicesTestSupport.h"
#include "battle/map/BattleSetupData.h"

using namespace maptest;

TEST(BattleSetupData, ForceRatioClassOfSums) {
    struct {
        int32_t side0, side1;
        int cls;
    } cases[] = {
        {0, 0, 0},      // both 0: the last class subtracted from 9
        {10, 0, 19},    // side 1 has nothing
        {0, 10, 0},     // side 0 has nothing
        {10, 10, 7},    // 1.0 is below 1.2: 9 - 2
        {15, 10, 13},   // 1.5: 10 + 3
        {10, 15, 6},
        {2, 1, 15},     // 2.0 is not below 2.0
        {1, 2, 4},
        {5, 2, 16},     // 2.5
        {10, 3, 18},    // 3.33
        {100, 25, 19},  // 4.0
        {31, 10, 17},   // 3.1
    };
    for (const auto& c : cases) EXPECT_EQ(ForceRatioClassOfSums(c.side0, c.side1), c.cls) << c.side0 << "/" << c.side1;
    GameState gs;
    EXPECT_EQ(GetForceRatioClass(&gs), 0);  // no battle-group table loaded
}

namespace {
// A 60 x 60 map: 20 x 20 cells.
struct EntryMap : ServicesMap {
    uint8_t savedHome[2];
    EntryMap() : ServicesMap(60, 60) {
        savedHome[0] = gCampaignRules.homeDirection[0];
        savedHome[1] = gCampaignRules.homeDirection[1];
    }
    ~EntryMap() {
        gCampaignRules.homeDirection[0] = savedHome[0];
        gCampaignRules.homeDirection[1] = savedHome[1];
        gCampaignRules.entryDirection[0] = savedHome[0];
        gCampaignRules.entryDirection[1] = savedHome[1];
    }
    std::string Ranges() const {
        std::string s;
        for (const auto& r : gs->battle.entryRanges) s += std::to_string(r[0]) + ".." + std::to_string(r[1]) + " ";
        return s;
    }
};
}  // namespace

TEST(BattleSetupData, EntryPoints) {
    struct {
        const char* what;
        uint8_t home0, home1;
        int zone0, zone1;
        int dir0, dir1;
        const char* ranges;  // columns side 0, columns side 1, rows side 0, rows side 1
    } cases[] = {
        {"the middle of each side's edge", 6, 2, -1, -1, 6, 2, "0..0 59..59 27..35 27..35 "},
        {"one approach: turned apart", 6, 6, -1, -1, 5, 7, "0..4 0..4 55..59 0..4 "},
        // Side 1 enters from the north-west corner cell (0, 0) and turns to the north.
        {"neighbouring approaches", 6, 7, -1, -1, 5, 0, "0..4 0..5 55..59 0..0 "},
        // Side 0 one octant clockwise of side 1: side 0 turns clockwise, side 1 back.
        {"side 0 just clockwise of side 1", 0, 7, -1, -1, 1, 6, "55..59 0..0 0..4 0..5 "},
        {"a zone given in the north-west corner", 6, 2, 3, -1, 7, 2, "0..4 59..59 0..4 27..35 "},
        {"a given zone of another value counts as none", 6, 2, 1, -1, 6, 2, "0..0 59..59 27..35 27..35 "},
    };
    for (const auto& c : cases) {
        EntryMap m;
        gCampaignRules.homeDirection[0] = c.home0;
        gCampaignRules.homeDirection[1] = c.home1;
        m.Zone(3, 50, 1, 1, 2);
        m.Zone(1, 100, 10, 10, 0);
        ChooseEntryPoints(m.gs, c.zone0, c.zone1);
        EXPECT_EQ(gCampaignRules.entryDirection[0], c.dir0) << c.what;
        EXPECT_EQ(gCampaignRules.entryDirection[1], c.dir1) << c.what;
        EXPECT_EQ(m.Ranges(), c.ranges) << c.what;
    }
}

TEST(BattleSetupData, EntryZonesOfTheSidesAndClamping) {
    EntryMap m;
    m.Zone(2, 50, 18, 5, 1);   // side 1's, toward the east
    m.Zone(4, 50, 0, 0, 0);    // side 0's, in the west column, first row
    m.Zone(5, 50, 0, 12, 1);   // side 1's, but not toward its approach
    ChooseEntryPoints(m.gs, -1, -1);
    EXPECT_EQ(gCampaignRules.entryDirection[0], 6);
    EXPECT_EQ(gCampaignRules.entryDirection[1], 2);
    // Side 0: rows 3 x 0 - 3 .. 3 x 0 + 5 clamped to 0..5.
    EXPECT_EQ(m.Ranges(), "0..0 59..59 0..5 12..20 ");
}

TEST(BattleSetupData, StrategicEntryZoneAndOffGridZones) {
    EntryMap m;
    m.Zone(4, 50, 10, 19, 2);
    m.Zone(6, 50, 30, 2, 1);  // off the 20 x 20 grid: no entry cell
    std::vector<int> asked;
    MapServiceHooks h;
    h.strategic.chooseEntryZone = [&asked](int side, int map, int other) {
        asked.push_back(side * 100 + map * 10 + other);
        return side == 0 ? 4 : 6;
    };
    InstallMapServiceHooks(h);
    ChooseEntryPoints(m.gs, -1, -1);
    EXPECT_EQ(asked, (std::vector<int>{-1, 104}));  // side 0 asked with side 1's -1, then side 1 with 4
    EXPECT_EQ(gCampaignRules.entryDirection[0], 4);  // the south edge
    EXPECT_EQ(gCampaignRules.entryDirection[1], 2);  // the off-grid zone falls back to the edge
    EXPECT_EQ(m.Ranges(), "27..35 59..59 59..59 27..35 ");
}
