// Map control after a battle: zone shares of a battle decided on strength,
// cell settlement and the map's new grid.
#include <gtest/gtest.h>

#include <vector>

#include "MapServicesTestSupport.h"
#include "battle/map/ControlAfterBattle.h"
#include "battle/map/MapGeometry.h"

using namespace maptest;

namespace {
using Rows = std::vector<std::string>;

// 7 x 7 cells. Side 0 holds A (1, 1) and B (1, 5); side 1 C (5, 1), D (5, 5)
// and E (3, 6); F (3, 3) is neutral. Centre-tile distances (GetElementDistance,
// 8 per tile along an axis plus half the shorter axis): B-E 60, A-F 72,
// B-F 72, A-C 96, B-D 96, C-F 72, D-F 72, E-F 72, the rest 144.
struct SharesMap : ServicesMap {
    enum { A, B, C, D, E, F };
    SharesMap() : ServicesMap(21, 21) {
        Zone(A, 100, 1, 1, 0);
        Zone(B, 100, 1, 5, 0);
        Zone(C, 100, 5, 1, 1);
        Zone(D, 100, 5, 5, 1);
        Zone(E, 50, 3, 6, 1);
        Zone(F, 200, 3, 3, 2);
        gs->battle.startStrength[0] = gs->battle.startStrength[1] = 100;
        gs->battleStatus = 9;
    }
    std::string Holders() {
        std::string s;
        for (int z = 0; z < 6; ++z) s += static_cast<char>('0' + (*gs->campaign.zoneOwner[0])[static_cast<size_t>(z)]);
        return s;
    }
};
}  // namespace

TEST(ControlAfterBattle, ZoneShares) {
    struct {
        const char* what;
        int16_t start0, current0, current1;
        uint8_t status;
        int loss0, loss1, newStatus;
        const char* holders;
    } cases[] = {
        // 90 against 30: 60 points, three zones, nearest pairs first: E, F, then C.
        {"60 points", 100, 90, 30, 9, 0, 3, 9, "000100"},
        {"30 points: two", 100, 80, 50, 10, 0, 2, 10, "001100"},
        {"equal: side 1 wins one", 100, 50, 50, 9, 1, 0, 9, "011112"},
        {"strength 1 counts as nothing", 100, 1, 80, 9, 3, 0, 12, "001112"},
        {"strength 0 is not 1", 100, 0, 0, 9, 1, 0, 9, "011112"},  // both keep p = 1: equal
        {"no start strength", 0, 5, 50, 9, 0, 2, 9, "001100"},       // counts as 100: 50 points
        {"no start strength, 1 left", 0, 1, 50, 9, 3, 0, 12, "001112"},
        {"another status", 100, 90, 30, 3, 0, 0, 3, "001112"},
    };
    for (const auto& c : cases) {
        SharesMap m;
        m.gs->battle.startStrength[0] = c.start0;
        m.gs->battleStatus = c.status;
        m.gs->battle.zoneLosses[0] = m.gs->battle.zoneLosses[1] = 9;
        const int16_t current[2] = {c.current0, c.current1};
        ComputeZoneShares(m.gs, current);
        EXPECT_EQ(m.gs->battle.zoneLosses[0], c.loss0) << c.what;
        EXPECT_EQ(m.gs->battle.zoneLosses[1], c.loss1) << c.what;
        EXPECT_EQ(m.gs->battleStatus, c.newStatus) << c.what;
        EXPECT_EQ(m.Holders(), c.holders) << c.what;
    }
}

TEST(ControlAfterBattle, FewZonesLeftGiveTheWholeMap) {
    SharesMap m;
    m.Zone(SharesMap::B, 0, 1, 5, 0);
    m.Zone(SharesMap::D, 0, 5, 5, 1);
    m.Zone(SharesMap::E, 0, 3, 6, 1);
    const int16_t current[2] = {90, 30};
    ComputeZoneShares(m.gs, current);
    // C and F are all the loser and the neutral hold: no zone moves, status 13.
    EXPECT_EQ(m.gs->battle.zoneLosses[1], 2);
    EXPECT_EQ(m.gs->battleStatus, 13);
    EXPECT_EQ(m.Holders().substr(0, 1) + m.Holders().substr(2, 1) + m.Holders().substr(5, 1), "012");
    UpdateControlAfterBattle(m.gs);
    for (int c = 0; c < 7; ++c)
        for (int r = 0; r < 7; ++r) EXPECT_EQ(ControlGridByte(m.gs->campaign.controlGrid[0], c, r), 0);
    EXPECT_EQ(ControlGridByte(m.gs->campaign.controlGrid[0], 7, 0), kGridNeutral);  // off the map
}

TEST(ControlAfterBattle, TakeCostsAndTransferredCells) {
    SharesMap m;
    SetCellFlagsFromGrid(m.grid);  // every cell flagged for both sides
    MapServiceHooks h;
    h.strategic.zoneTakeCost = [](int zone, int) { return zone == SharesMap::E ? -1 : zone == SharesMap::F ? 100 : 0; };
    InstallMapServiceHooks(h);
    const int16_t current[2] = {90, 30};
    ComputeZoneShares(m.gs, current);
    // E cannot be taken and F costs 100: C (96), D (96), F (172).
    EXPECT_EQ(m.Holders(), "000010");
    EXPECT_EQ(m.gs->battle.zoneLosses[1], 3);
    EXPECT_EQ(ServicesMap::FlagRows(7, 7),
              (Rows{"bbbb000", "bbbb000", "bb00000", "bb000bb", "bb00000", "bbbb000", "bbbb000"}));
}

TEST(ControlAfterBattle, WholeMapByStatus) {
    struct {
        uint8_t status;
        int gameKind, outcomeFlag;
        char expected;  // '0', '1' or '-' (cell by cell)
    } cases[] = {
        {2, 2, 1, '1'}, {4, 2, 1, '1'}, {12, 2, 1, '1'}, {3, 2, 1, '0'}, {5, 2, 1, '0'}, {13, 2, 1, '0'},
        {14, 2, 1, '1'}, {15, 3, 1, '0'}, {14, 1, 1, '-'}, {15, 2, 0, '-'}, {7, 2, 1, '-'},
    };
    const uint8_t savedFlag = gCampaignRules.battleOutcomeFlag;
    for (const auto& c : cases) {
        ServicesMap m(9, 9);
        gCampaignRules.battleOutcomeFlag = static_cast<uint8_t>(c.outcomeFlag);
        m.gs->campaign.params.gameKind = c.gameKind;
        m.gs->battleStatus = c.status;
        // Nobody holds anything: cell by cell nothing changes.
        SeedCellControlFlags(m.grid, 3, 3);
        UpdateControlAfterBattle(m.gs);
        const std::string want(3, c.expected == '-' ? '2' : c.expected);
        EXPECT_EQ(ServicesMap::Row(m.gs->campaign.controlGrid[0], 0, 3), want) << int(c.status) << " " << c.gameKind;
    }
    gCampaignRules.battleOutcomeFlag = savedFlag;
}

TEST(ControlAfterBattle, CellSettlement) {
    {
        // A held cell with a victory location keeps its holder whatever its neighbours are.
        ServicesMap m(15, 15);
        m.Zone(0, 100, 2, 2, 0);
        std::memset(m.grid, 1, sizeof m.grid);
        ControlGridByte(m.grid, 2, 2) = 0;
        SeedCellControlFlags(m.grid, 5, 5);
        UpdateControlAfterBattle(m.gs);
        EXPECT_EQ(ControlGridByte(m.gs->campaign.controlGrid[0], 2, 2), 0);
    }
    {
        // Without one, a cell whose neighbours are all the enemy's goes over.
        ServicesMap m(15, 15);
        std::memset(m.grid, 1, sizeof m.grid);
        ControlGridByte(m.grid, 2, 2) = 0;
        SeedCellControlFlags(m.grid, 5, 5);
        UpdateControlAfterBattle(m.gs);
        EXPECT_EQ(ServicesMap::Rows(m.gs->campaign.controlGrid[0], 5, 5),
                  (Rows{"11111", "11111", "11111", "11111", "11111"}));
    }
    {
        // A cell flagged for both sides loses both flags and is settled as
        // one without a holder: four victory locations of side 0 around it
        // (strong neighbours) and no side-1 neighbour give it to side 0.
        ServicesMap m(15, 15);
        for (int z = 0; z < 4; ++z) m.Zone(z, 100, 1 + 2 * (z % 2), 1 + 2 * (z / 2), 0);
        for (int z = 0; z < 4; ++z) ControlGridByte(m.grid, 1 + 2 * (z % 2), 1 + 2 * (z / 2)) = 0;
        SeedCellControlFlags(m.grid, 5, 5);
        ControlCellAtCell(2, 2)->sideFlag[0] = ControlCellAtCell(2, 2)->sideFlag[1] = 1;
        UpdateControlAfterBattle(m.gs);
        EXPECT_EQ(ControlGridByte(m.gs->campaign.controlGrid[0], 2, 2), 0);
        EXPECT_EQ(ControlGridByte(m.gs->campaign.controlGrid[0], 1, 1), 0);
    }
    {
        // A held cell with two enemy neighbours and no victory location near
        // loses its flag and becomes neutral.
        ServicesMap m(15, 15);
        ControlGridByte(m.grid, 2, 2) = 0;
        ControlGridByte(m.grid, 2, 1) = 1;
        ControlGridByte(m.grid, 2, 3) = 1;
        SeedCellControlFlags(m.grid, 5, 5);
        UpdateControlAfterBattle(m.gs);
        EXPECT_EQ(ControlGridByte(m.gs->campaign.controlGrid[0], 2, 2), kGridNeutral);
    }
}

TEST(ControlAfterBattle, GoodCoverOverTheRingTiles) {
    struct {
        int covers[8];
        int centre;
        bool good;
    } cases[] = {
        {{120, 120, 120, 0, 0, 0, 0, 0}, 0, true},
        {{120, 120, 0, 0, 0, 0, 0, 0}, 0, false},
        {{239, 239, 0, 0, 0, 0, 0, 0}, 0, false},  // each quotient truncated: 1 + 1
        {{360, 0, 0, 0, 0, 0, 0, 0}, 0, true},
        {{0, 0, 0, 0, 0, 0, 0, 0}, 1000, false},   // the centre tile does not count
    };
    for (const auto& c : cases) {
        ServicesMap m(9, 9);
        for (int sub = 0; sub < 8; ++sub) MapTileAt(CellSubTileIndex(1, 1, sub)).terrainCover[0] = static_cast<int16_t>(c.covers[sub]);
        MapTileAt(CellSubTileIndex(1, 1, -1)).terrainCover[0] = static_cast<int16_t>(c.centre);
        EXPECT_EQ(CellHasGoodCover(1, 1), c.good) << c.covers[0] << " " << c.centre;
    }
    // A cell past the map's edge (on a map of its own, not the one an
    // earlier test left current).
    ServicesMap m(9, 9);
    EXPECT_FALSE(CellHasGoodCover(3, 0));
}
