// Map control at battle start: the flood fill and its ring order, the zone
// draws (pinned against the generator's sequence), the influence decisions,
// the set-up record as outside input, and the map owners.
#include <gtest/gtest.h>

#include <vector>

#include "MapServicesTestSupport.h"
#include "battle/map/MapControl.h"
#include "rules/GameRandom.h"

using namespace maptest;

namespace {
using Rows = std::vector<std::string>;

CampaignBattleSetup Choices(int8_t c00, int8_t c01, int8_t c10, int8_t c11) {
    CampaignBattleSetup s;
    s.choices[0][0] = c00;
    s.choices[0][1] = c01;
    s.choices[1][0] = c10;
    s.choices[1][1] = c11;
    s.choiceCount[0] = s.choiceCount[1] = 2;
    return s;
}
}  // namespace

TEST(MapControl, IsCellCrossableReadsTheClassColumns) {
    ServicesMap m(15, 15);  // 5 x 5 cells
    EXPECT_TRUE(IsCellCrossable(2, 2, 0));
    EXPECT_FALSE(IsCellCrossable(0, 0, 0));  // toward the edge: closed in every column
    EXPECT_FALSE(IsCellCrossable(5, 0, 2));  // off the grid
    CellAnalysis* a = CellAnalysisAt(2, 2);
    for (int i = 0; i < kCellClassColumns; ++i) a->closed[2][i] = 1;
    EXPECT_FALSE(IsCellCrossable(2, 2, 2));
    a->closed[2][5] = 0;  // one class column open is enough
    EXPECT_TRUE(IsCellCrossable(2, 2, 2));
    for (int i = 0; i < kCellClassColumns; ++i) a->meanOwnCost[i] = 18000;
    EXPECT_FALSE(IsCellCrossable(2, 2, -1));
    a->meanOwnCost[3] = 17999;
    EXPECT_TRUE(IsCellCrossable(2, 2, -1));
    EXPECT_FALSE(IsCellCrossable(2, 2, 8));
}

TEST(MapControl, CellDistanceIsTruncatedEuclidean) {
    struct {
        int dc, dr, d;
    } cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 1, 2}, {2, 2, 2}, {3, 0, 3}, {3, 3, 4}, {5, 5, 7}};
    for (const auto& c : cases) EXPECT_EQ(CellCentreDistance(3, 3, 3 + c.dc, 3 - c.dr), c.d) << c.dc << "," << c.dr;
}

// The fill claims the centre's crossable neighbours in direction order, then
// walks square rings: the top row left to right, each middle row's left cell
// before its right cell, the bottom row. The budget stops it mid-ring.
TEST(MapControl, FloodFillFollowsTheRingOrderUpToTheBudget) {
    ServicesMap m(21, 21);  // 7 x 7 cells
    struct {
        int budget, claimed;
        Rows rows;
    } cases[] = {
        {9, 9, {"2222222", "2222222", "2200022", "2200022", "2200022", "2222222", "2222222"}},
        // (2, 2), the first ring cell, claims (2, 1), (3, 1) and (1, 3) in direction order.
        {12, 12, {"2222222", "2200222", "2200022", "2000022", "2200022", "2222222", "2222222"}},
        // The top row's cells claim 9 more; the middle row's left cell (2, 3)
        // then takes (1, 4) before the right cell (4, 3) could take (5, 4).
        {19, 19, {"2222222", "2000002", "2000002", "2000002", "2000022", "2222222", "2222222"}},
    };
    for (const auto& c : cases) {
        std::memset(m.grid, kGridNeutral, sizeof m.grid);
        EXPECT_EQ(FloodFillControl(m.grid, m.gs->battle, 3, 3, 7, 7, 0, -1, c.budget, 2), c.claimed) << c.budget;
        EXPECT_EQ(ServicesMap::Rows(m.grid, 7, 7), c.rows) << c.budget;
    }
}

TEST(MapControl, AnotherZonesCellStaysNeutral) {
    ServicesMap m(21, 21);
    m.Zone(0, 100, 3, 3);
    m.Zone(1, 50, 4, 3);
    std::memset(m.grid, 1, sizeof m.grid);
    EXPECT_EQ(FloodFillControl(m.grid, m.gs->battle, 3, 3, 7, 7, 0, -1, 9, 1), 8);
    EXPECT_EQ(ServicesMap::Rows(m.grid, 7, 7),
              (Rows{"1111111", "1111111", "1100011", "1100211", "1100011", "1111111", "1111111"}));
    // Off the grid nothing is filled.
    EXPECT_EQ(FloodFillControl(m.grid, m.gs->battle, 7, 3, 7, 7, 0, -1, 9, 1), 0);
}

TEST(MapControl, FillControlGridFillsTheZonesOfTheSidesOnly) {
    ServicesMap m(21, 21);
    m.Zone(0, 100, 1, 1, 0);
    m.Zone(1, 50, 5, 5, 1);
    m.Zone(2, 200, 3, 3, 2);    // neutral
    m.Zone(3, 100, 5, 1, 255);  // an unset holder byte: neutral, nothing written
    m.Zone(4, 0, 1, 5, 0);      // no value
    FillControlGrid(m.grid, m.gs->battle, m.Holders());
    EXPECT_EQ(ServicesMap::Rows(m.grid, 7, 7),
              (Rows{"0002222", "0002222", "0002222", "2222222", "2222111", "2222111", "2222111"}));
}

// Seed 16 gives 28577, 16844, 9098, 22385, 9288, 3997, 9377, 29651, 31043,
// 12715, 4691, 30163, 1057, 12427, 15400, 30854, then 25969. With 12 zones:
// side 0 choice 0: 28577 % 12 = 5, extras 16844 and 9098 even;
// side 1 choice 0: 22385 % 12 = 5, held by side 0, so the scan takes 6;
//   extras 9288 even, 3997 odd (one);
// side 0 choice 1: 9377 % 12 = 5, its own; 29651 and 31043 odd (two);
// side 1 choice 1: 12715 % 12 = 7; 4691 odd, 30163 odd (capped at two);
// side 0's extras: 1057 % 12 = 1 free, 12427 % 12 = 7 side 1's (none);
// side 1's extras: 15400 % 12 = 4, 30854 % 12 = 2.
TEST(MapControl, ZoneDrawsFollowTheGeneratorsOrder) {
    ServicesMap m(21, 21);
    for (int z = 0; z < 12; ++z) m.Zone(z, 100, z % 6, (z / 6) * 4, 2);
    CampaignBattleSetup setup = Choices(kZoneDraw, kZoneDraw, kZoneDraw, kZoneDraw);
    SetRandomSeed(16);
    AllocateVictoryLocations(m.grid, m.gs->battle, m.Holders(), setup);
    EXPECT_EQ(setup.choices[0][0], 5);
    EXPECT_EQ(setup.choices[0][1], 5);
    EXPECT_EQ(setup.choices[1][0], 6);
    EXPECT_EQ(setup.choices[1][1], 7);
    EXPECT_EQ(setup.extras[0][0], 1);
    EXPECT_EQ(setup.extras[0][1], -1);
    EXPECT_EQ(setup.extras[1][0], 4);
    EXPECT_EQ(setup.extras[1][1], 2);
    EXPECT_EQ(m.gs->battle.objectiveZone[0], 5);
    EXPECT_EQ(m.gs->battle.objectiveZone[1], 6);
    EXPECT_EQ(GameRandom(), 25969);  // exactly sixteen draws
}

TEST(MapControl, UnresolvableDrawsSettleAsNone) {
    {
        // No candidate: no draw at all (seed 7 starts 19779, 29226, 10206).
        ServicesMap m(21, 21);
        CampaignBattleSetup setup = Choices(kZoneDraw, -1, -1, -1);
        SetRandomSeed(7);
        AllocateVictoryLocations(m.grid, m.gs->battle, m.Holders(), setup);
        EXPECT_EQ(setup.choices[0][0], -1);
        EXPECT_EQ(m.gs->battle.objectiveZone[0], -1);
        EXPECT_EQ(GameRandom(), 19779);
    }
    {
        // One candidate: side 0 takes it; side 1's scan of all 16 slots finds
        // nothing free and stops.
        ServicesMap m(21, 21);
        m.Zone(0, 100, 3, 3, 2);
        CampaignBattleSetup setup = Choices(kZoneDraw, -1, kZoneDraw, -1);
        SetRandomSeed(7);
        AllocateVictoryLocations(m.grid, m.gs->battle, m.Holders(), setup);
        EXPECT_EQ(setup.choices[0][0], 0);
        EXPECT_EQ(setup.choices[1][0], -1);
        EXPECT_EQ(GameRandom(), 10206);
    }
}

// Influence: the grid gives +2 / -2, each held zone 2 - d to its cell and
// neighbours, then each side's choice spreads 7 - d (its own cell set to
// +-7). Zone 0 at (2, 3) is side 0's choice, held by 0; zone 1 at (3, 3)
// side 1's, held by 1. Final values along row 3:
//   (0, 3): 0 + 5 - 4 = 1 -> neutral     (1, 3): 1 + 6 - 5 = 2 -> side 0
//   (2, 3): 7 - 6 = 1, but holds side 0's choice -> stays 0
//   (4, 3): -1 + 5 - 6 = -2 -> side 1    (5, 3): 0 + 4 - 5 = -1 -> neutral
TEST(MapControl, InfluenceDecidesAtPlusMinusTwo) {
    ServicesMap m(21, 21);
    m.Zone(0, 100, 2, 3, 0);
    m.Zone(1, 100, 3, 3, 1);
    ControlGridByte(m.grid, 2, 3) = 0;
    ControlGridByte(m.grid, 3, 3) = 1;
    CampaignBattleSetup setup = Choices(0, -1, 1, -1);
    BuildControlFromInfluence(m.grid, m.gs->battle, setup);
    EXPECT_EQ(ServicesMap::Row(m.grid, 3, 7).substr(0, 6), "200112");
    // Without the choice rule (2, 3) would be neutral: it is not kept for a
    // side that does not hold the cell.
    ServicesMap n(21, 21);
    n.Zone(0, 100, 2, 3, 0);
    n.Zone(1, 100, 3, 3, 1);
    ControlGridByte(n.grid, 2, 3) = 1;  // held by the other side now
    ControlGridByte(n.grid, 3, 3) = 1;
    BuildControlFromInfluence(n.grid, n.gs->battle, setup);
    EXPECT_EQ(ControlGridByte(n.grid, 2, 3), kGridNeutral);
}

TEST(MapControl, SetupRecordFromThePeerIsChecked) {
    uint8_t bytes[kCampaignBattleSetupBytes] = {
        7, 0,  0xFF, 0xFF,  // counts 7 and -1
        1, 0,                // open flags
        3, 0xFB,             // side 0 held zones: 3 and -5
        16, 0xFF,            // side 1 held zones: 16 and -1
        0xFB, 15,            // side 0 choices: -5 and 15
        0x80, 2,             // side 1 choices: -128 and 2
        0xFF, 0xFE,          // side 0 extras: -1 and -2
        4, 5,                // side 1 extras
        9, 9};               // the tail, not taken over
    const CampaignBattleSetup peer = CampaignBattleSetup::FromBytes(bytes, true);
    EXPECT_EQ(peer.choiceCount[0], 2);
    EXPECT_EQ(peer.choiceCount[1], 0);
    EXPECT_EQ(peer.openFlag[0], 1);
    EXPECT_EQ(peer.heldZones[0][0], 3);
    EXPECT_EQ(peer.heldZones[0][1], -1);
    EXPECT_EQ(peer.heldZones[1][0], -1);
    EXPECT_EQ(peer.choices[0][0], -1);  // a draw is the host's own
    EXPECT_EQ(peer.choices[0][1], 15);
    EXPECT_EQ(peer.choices[1][0], -1);
    EXPECT_EQ(peer.choices[1][1], 2);
    EXPECT_EQ(peer.extras[0][1], -1);
    EXPECT_EQ(peer.extras[1][1], 5);
    EXPECT_EQ(peer.tail[0], 0);
    const CampaignBattleSetup local = CampaignBattleSetup::FromBytes(bytes, false);
    EXPECT_EQ(local.choices[0][0], kZoneDraw);
    EXPECT_EQ(local.tail[0], 9);
    EXPECT_EQ(CampaignBattleSetup::FromBytes(local.ToBytes().data(), false).ToBytes(), local.ToBytes());
}

TEST(MapControl, JoinerWaitsForTheHostsRecordAndEndsWithoutOne) {
    ServicesMap m(21, 21);
    for (int z = 0; z < 3; ++z) m.Zone(z, 100, z * 2, 1, 2);
    int steps = 0;
    MapServiceHooks hooks;
    hooks.net.isNetworkJoiner = [] { return true; };
    hooks.net.waitStep = [&steps] { return ++steps < 3; };  // the player cancels at the third step
    hooks.net.takeReceivedBattleSetup = [&steps](CampaignBattleSetupBytes* out) {
        if (steps < 2) return false;
        CampaignBattleSetup host = Choices(2, -1, 1, -1);
        *out = host.ToBytes();
        return true;
    };
    InstallMapServiceHooks(hooks);
    CampaignBattleSetup setup = Choices(kZoneDraw, -1, kZoneDraw, -1);
    SetRandomSeed(7);
    AllocateVictoryLocations(m.grid, m.gs->battle, m.Holders(), setup);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(setup.choices[0][0], 2);
    EXPECT_EQ(setup.choices[1][0], 1);
    EXPECT_EQ(GameRandom(), 19779);  // a joiner draws nothing

    // Cancelled before anything arrived: the draws count as none.
    steps = -10;
    MapServiceHooks never;
    never.net.takeReceivedBattleSetup = [](CampaignBattleSetupBytes*) { return false; };
    never.net.waitStep = [] { return false; };
    InstallMapServiceHooks(never);
    setup = Choices(kZoneDraw, -1, kZoneDraw, -1);
    AllocateVictoryLocations(m.grid, m.gs->battle, m.Holders(), setup);
    EXPECT_EQ(setup.choices[0][0], -1);
    EXPECT_EQ(setup.choices[1][0], -1);
}

TEST(MapControl, MapOwnerFromTheZoneHolders) {
    ServicesMap m(21, 21);
    int32_t saved[kMapZones];
    std::memcpy(saved, MapZoneValueTable[0], sizeof saved);
    const int32_t values[kMapZones] = {100, 50, 0, 200};
    std::memcpy(MapZoneValueTable[0], values, sizeof values);
    struct {
        uint8_t h0, h1, h2, h3;
        int owner;
    } cases[] = {
        {0, 0, 1, 0, 0},        // zone 2 has no value and does not count
        {1, 1, 0, 1, 1},
        {0, 1, 0, 0, 2},        // holders differ
        {0, 0, 0, 2, 2},        // a neutral zone
        {0, 255, 0, 0, 2},      // an unset byte counts as neutral
    };
    for (const auto& c : cases) {
        auto& block = *m.gs->campaign.zoneOwner[0];
        block[0] = c.h0;
        block[1] = c.h1;
        block[2] = c.h2;
        block[3] = c.h3;
        EXPECT_EQ(GetMapOwner(m.gs, 0), c.owner) << int(c.h0) << int(c.h1) << int(c.h3);
    }
    EXPECT_EQ(GetMapOwner(m.gs, 1), 255);  // no zone-owner block
    const int32_t none[kMapZones] = {};
    std::memcpy(MapZoneValueTable[0], none, sizeof none);
    EXPECT_EQ(GetMapOwner(m.gs, 0), 255);  // no zone with a value

    std::memcpy(MapZoneValueTable[0], values, sizeof values);
    m.gs->campaign.zoneOwner[0]->fill(255);
    SetMapOwner(m.gs, 0, 1);
    EXPECT_EQ(m.gs->campaign.controlGrid[0][0], 1);
    EXPECT_EQ(m.gs->campaign.controlGrid[0][kControlGridBytes - 1], 1);
    EXPECT_EQ((*m.gs->campaign.zoneOwner[0])[0], 1);
    EXPECT_EQ((*m.gs->campaign.zoneOwner[0])[2], 255);  // no value: no holder
    EXPECT_EQ(GetMapOwner(m.gs, 0), 1);
    SetMapOwner(m.gs, 0, 7);  // not a side: nothing
    EXPECT_EQ(m.gs->campaign.controlGrid[0][5], 1);
    std::memcpy(MapZoneValueTable[0], saved, sizeof saved);
}

TEST(MapControl, BattleStartFillsAndSeedsTheCells) {
    ServicesMap m(21, 21);
    m.Zone(0, 100, 1, 1, 0);
    m.Zone(1, 100, 5, 5, 1);
    CampaignBattleSetup setup;  // no choices
    std::memset(m.gs->campaign.params.battleGrid, kGridNeutral, kControlGridBytes);
    StartBattleControl(*m.gs, setup);
    EXPECT_EQ(ServicesMap::FlagRows(7, 7),
              (Rows{"000....", "000....", "000....", ".......", "....111", "....111", "....111"}));
    // The map's grid is left alone after a fill without choices.
    EXPECT_EQ(m.gs->campaign.controlGrid[0][0], kGridNeutral);
}

TEST(MapControl, LoaderFlagsAndBattleFlagsReadNeutralDifferently) {
    ServicesMap m(9, 9);  // 3 x 3 cells
    ControlGridByte(m.grid, 0, 0) = 0;
    ControlGridByte(m.grid, 1, 0) = 1;
    ControlGridByte(m.grid, 2, 0) = 255;  // not a side
    SetCellFlagsFromGrid(m.grid);
    EXPECT_EQ(ServicesMap::FlagRows(3, 1), (Rows{"01b"}));
    SeedCellControlFlags(m.grid, 3, 3);
    EXPECT_EQ(ServicesMap::FlagRows(3, 1), (Rows{"01."}));
}

TEST(MapControl, ControlCellsBySizeIndexAndTile) {
    MapTestSupport fx(31, 29);  // 10 x 9 cells; the last tile column and the last two rows are partial
    EXPECT_EQ(ControlCellCount(), 31 * 29 / 9);  // 99 records
    EXPECT_EQ(ControlCellOfTile(0), &ControlCellAtIndex(0));
    EXPECT_EQ(ControlCellOfTile(4 * 31 + 29), &ControlCellAtIndex(1 * 10 + 9));  // tile (29, 4): cell (9, 1)
    EXPECT_EQ(ControlCellOfTile(4 * 31 + 30), nullptr);  // tile (30, 4): a partial column, no cell
    EXPECT_EQ(ControlCellOfTile(27 * 31 + 3), nullptr);  // tile (3, 27): a partial row
    EXPECT_EQ(ControlCellOfTile(31 * 29), nullptr);
    EXPECT_EQ(ControlCellAtCell(9, 8), &ControlCellAtIndex(89));
    EXPECT_EQ(ControlCellAtCell(10, 0), nullptr);
    EXPECT_THROW(ControlCellAtIndex(99), std::runtime_error);  // the map's fatal path
    EXPECT_THROW(ControlCellAtIndex(-1), std::runtime_error);
    FreeBattleMapTiles();  // the teardown empties them with the tiles
    EXPECT_EQ(ControlCellCount(), 0);
}
