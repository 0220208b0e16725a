// The battles of a turn: the pending list and the next battle, the set-up
// record and the holding side, support, the deployment mask and its checks,
// the zone weights beyond a bridge, and the results of a battle.
#include <gtest/gtest.h>

#include <algorithm>

#include "battle/map/BattleMap.h"
#include "battle/map/ControlCells.h"
#include "battle/map/MapServiceHooks.h"
#include "battle/sim/StrategicMapHooks.h"
#include "strategic/StrategicLinks.h"
#include "StrategicFixture.h"

namespace {

// A battle map of the given size made current for the test's lifetime.
class ScopedBattleMap {
public:
    ScopedBattleMap(int width, int height) {
        InitEmptyMap(map_, width, height);
        previous_ = SetCurrentBattleMap(&map_);
    }
    ~ScopedBattleMap() { SetCurrentBattleMap(previous_); }

private:
    BattleMap map_;
    BattleMap* previous_ = nullptr;
};

// Map 0 (side 0's home) between map 1 (side 1's) and map 2 (side 0's); a BG
// of each side on map 0: a stood there, b came in from map 1.
struct BattleFixture : StrategicFixture {
    int a = -1, b = -1;
    BattleFixture() {
        Node(0, 0, 0).Node(1, 1, 1).Node(2, 0, 0);
        Zone(0, MakeZone(kEdgeZoneKind, 1, 1, 1));  // zone 0 toward map 1, cell (1, 1)
        Zone(0, MakeZone(kEdgeZoneKind, 8, 8, 2));  // zone 1 toward map 2, cell (8, 8)
        Zone(0, MakeZone(1, 5, 5, 0));              // zone 2, a plain zone at (5, 5)
        Zone(1, MakeZone(kEdgeZoneKind, 0, 0, 0));
        Zone(2, MakeZone(kEdgeZoneKind, 0, 0, 0));
        a = BG(0, 0);
        b = BG(1, 0);
        EXPECT_TRUE(Build());
        Place(a, 0);
        Place(b, 0);
        StrategicNode& n = NodeOf(0);
        n.SetZoneChoice(1, 0, 0);
        n.entryDirection[2] = 1;
        n.SetZoneChoice(0, 1, 0);
        gs->battle.mapIndex = 0;
    }
};

uint64_t Hash(const StrategicMap& m) { return StrategicStateHash(m); }

// A battle fought this turn is not offered again while one is still due there;
// the next battle skips it, and after the last none is left.
TEST(StrategicBattles, FoughtMapsAreNotOfferedAgain) {
    StrategicFixture f;
    f.Node(0, 0, 0).Node(1, 1, 1).Connect(0, 1);
    const int a0 = f.BG(0, 0), b0 = f.BG(1, 0), a1 = f.BG(0, 0), b1 = f.BG(1, 0);
    ASSERT_TRUE(f.Build());
    f.Place(a0, 0);
    f.Place(b0, 0);
    f.Place(a1, 1);
    f.Place(b1, 1);
    f.map->ListPendingBattles();
    ASSERT_EQ(f.map->PendingCount(), 2);

    int map = -1, own = -1, other = -1;
    ASSERT_TRUE(f.map->NextPendingBattle(&map, &own, &other, 0));
    EXPECT_EQ(map, 0);
    EXPECT_EQ(own, a0);
    EXPECT_EQ(other, b0);
    EXPECT_EQ(f.map->CurrentBattleMap(), 0);
    EXPECT_EQ(f.map->CurrentBattleBG(), a0);
    f.gs->battle.mapIndex = 0;
    f.map->AfterBattle(f.gs.get());
    EXPECT_EQ(f.map->PendingCount(), 1);
    EXPECT_EQ(f.map->PendingMaps()[0], 1);
    EXPECT_EQ(f.map->FoughtMaps()[0], 0);
    EXPECT_EQ(f.NodeOf(0).fought[0], 1);
    EXPECT_EQ(f.NodeOf(0).fought[2], 1);
    EXPECT_TRUE(f.NodeOf(0).HasBattle());  // still due, but fought

    ASSERT_TRUE(f.map->NextPendingBattle(&map, &own, &other, 1));
    EXPECT_EQ(map, 1);
    EXPECT_EQ(own, -1);  // slot 1 asked: no garrison stands in for it
    f.gs->battle.mapIndex = 1;
    f.map->AfterBattle(f.gs.get());
    EXPECT_FALSE(f.map->NextPendingBattle(&map, &own, &other, 0));
    EXPECT_EQ(f.map->CurrentBattleMap(), 255);
    EXPECT_EQ(f.map->CurrentBattleBG(), -1);
    f.map->ListPendingBattles();
    EXPECT_EQ(f.map->PendingCount(), 0);
}

// A side represented only by the map's garrison counts 1 and holds the map
// against a BG that came in from a neighbour.
TEST(StrategicBattles, GarrisonOnlySideHoldsTheMap) {
    StrategicFixture f;
    f.Node(0, 1).Node(1, 0, 0).Connect(0, 1);
    const int a = f.BG(0, 0);
    const int g = f.Garrison(1, 0);
    ASSERT_TRUE(f.Build());
    f.Place(a, 0);
    f.NodeOf(0).entryDirection[0] = 1;
    ASSERT_TRUE(f.NodeOf(0).HasBattle());
    int map = -1, own = -1, other = -1;
    ASSERT_TRUE(f.map->NextPendingBattle(&map, &own, &other, 0));
    EXPECT_EQ(own, a);
    EXPECT_EQ(other, g);
    const CampaignBattleSetup& r = f.map->BattleSetup();
    EXPECT_EQ(r.choiceCount[0], 1);
    EXPECT_EQ(r.choiceCount[1], 1);
    EXPECT_EQ(r.choices[0][0], 0);   // the zone leading back to map 1
    EXPECT_EQ(r.choices[1][0], -1);  // the garrison stands on the map
    EXPECT_EQ(f.map->HoldingSide(), 1);
}

// The set-up record's entries: from a neighbour the zone leading there (both
// parallel zones for a lone BG holding both), an arrival from outside its zone
// choice, a parachute drop 251 without a zone choice.
TEST(StrategicBattles, SetUpRecordEntries) {
    StrategicFixture f;
    f.Node(0, 2).Node(1, 0, 0).Node(2, 1, 1);
    f.Zone(0, MakeZone(kEdgeZoneKind, 0, 0, 1));
    f.Zone(0, MakeZone(kEdgeZoneKind, 0, 5, 1));  // parallel zone toward map 1
    f.Zone(0, MakeZone(kEdgeZoneKind, 9, 9, 2));
    f.Zone(1, MakeZone(kEdgeZoneKind, 0, 0, 0));
    f.Zone(2, MakeZone(kEdgeZoneKind, 0, 0, 0));
    const int a = f.BG(0, 0), b = f.BG(1, 0), c = f.BG(1, 4);
    ASSERT_TRUE(f.Build());
    StrategicNode& n = f.NodeOf(0);
    ASSERT_EQ(n.parallelZones, 1);
    f.Place(a, 0);
    f.Place(b, 0);
    f.Place(c, 0);
    n.entryDirection[0] = 1;
    n.entryKind[0] = 3;
    n.entryDirection[2] = kArrivedFromOutside;
    n.zoneChoice[2] = 2;
    n.entryDirection[3] = kParachuteDrop;
    n.zoneChoice[3] = 7;
    n.slotFlags[3] = kSlotAbsorbedGarrison;
    int map = -1;
    ASSERT_TRUE(f.map->NextPendingBattle(&map, nullptr, nullptr, 0));
    const CampaignBattleSetup& r = f.map->BattleSetup();
    struct Row {
        int side, slot, entry, choice;
    };
    const Row rows[] = {
        {0, 0, 0, -1},   // the first zone toward map 1
        {0, 1, 1, -1},   // the second parallel zone, for the lone BG's second group of teams
        {1, 0, 2, 2},    // arrived from outside: its zone choice
        {1, 1, -5, -1},  // parachute: 251, no zone choice
    };
    for (const Row& row : rows) {
        EXPECT_EQ(r.choices[row.side][row.slot], row.entry) << row.side << " " << row.slot;
        EXPECT_EQ(r.heldZones[row.side][row.slot], row.choice) << row.side << " " << row.slot;
    }
    EXPECT_EQ(r.choiceCount[0], 1);
    EXPECT_EQ(r.choiceCount[1], 2);
    EXPECT_EQ(r.openFlag[0], 0);
    EXPECT_EQ(r.openFlag[1], 1);
    // Side 1 absorbed the garrison: it holds; side 0 entered from map 1.
    EXPECT_EQ(f.map->HoldingSide(), 1);
}

// The holding side by counts, absorbed flags and entries (255 stood there).
TEST(StrategicBattles, HoldingSideTable) {
    struct Case {
        int count0, absorbed0, entry00, entry01;
        int count1, absorbed1, entry10, entry11;
        int expected;
    };
    const Case cases[] = {
        {1, 0, 255, 255, 1, 0, 3, 255, 0},    // side 1 enters, side 0 stood there
        {1, 0, 3, 255, 1, 0, 255, 255, 1},
        {1, 0, 3, 255, 1, 0, 4, 255, 255},    // both enter
        {1, 0, 255, 255, 1, 0, 255, 255, 255},  // neither
        {0, 0, 255, 255, 1, 0, 255, 255, 1},  // no side 0 at all counts as arriving
        {2, 0, 3, 255, 1, 0, 255, 255, 255},  // side 0's second slot stood there
        {2, 0, 3, 251, 1, 0, 255, 255, 1},    // a parachute drop enters
        {1, 1, 3, 255, 1, 0, 255, 255, 255},  // side 0 absorbed the garrison
    };
    for (const Case& c : cases) {
        CampaignBattleSetup r;
        r.choiceCount[0] = static_cast<int16_t>(c.count0);
        r.choiceCount[1] = static_cast<int16_t>(c.count1);
        r.openFlag[0] = static_cast<uint8_t>(c.absorbed0);
        r.openFlag[1] = static_cast<uint8_t>(c.absorbed1);
        r.choices[0][0] = static_cast<int8_t>(c.entry00);
        r.choices[0][1] = static_cast<int8_t>(c.entry01);
        r.choices[1][0] = static_cast<int8_t>(c.entry10);
        r.choices[1][1] = static_cast<int8_t>(c.entry11);
        StrategicFixture f;
        f.map->StoreBattleSetup(r);
        EXPECT_EQ(f.map->HoldingSide(), c.expected) << c.count0 << " " << c.entry00 << " " << c.count1 << " " << c.entry10;
    }
}

// Support by byte sums: both sides 2, one side its number, none 255; an entry
// beyond the day's allowance table value does not count.
TEST(StrategicBattles, BattleSupportSides) {
    BattleFixture f;
    for (int s = 0; s < 2; ++s)
        for (int d = 0; d < kDifficultyLevels; ++d) {
            gCampaignRules.airByDifficulty[s][d][0] = 1;
            gCampaignRules.mortarByDifficulty[s][d][0] = 2;
            gCampaignRules.navalByDifficulty[s][d][0] = 1;
        }
    ASSERT_TRUE(f.map->NewCampaign(f.gs.get()));  // the day tables again, with the rules above
    f.Place(f.a, 0);
    f.Place(f.b, 0);
    ASSERT_TRUE(f.map->NextPendingBattle(nullptr, nullptr, nullptr, 0));
    SideOrders& o0 = f.map->Orders(0);
    SideOrders& o1 = f.map->Orders(1);
    o0.airSupportBGs[0] = f.a;
    o1.airSupportBGs[0] = f.b;
    o1.mortarSupportBGs[1] = f.b;   // within the day's 2
    o0.navalSupportBGs[1] = f.a;    // beyond the day's 1
    uint8_t air = 0, mortar = 0, naval = 0;
    CampaignBattleSetup setup;
    f.map->GetBattleSupport(&setup, &air, &mortar, &naval);
    EXPECT_EQ(air, 2);
    EXPECT_EQ(mortar, 1);
    EXPECT_EQ(naval, 255);
    o1.airSupportBGs[0] = -1;
    f.map->GetBattleSupport(nullptr, &air, nullptr, nullptr);
    EXPECT_EQ(air, 0);

    // The battle session's view of the same.
    InstallStrategicBattleHooks(f.map.get());
    const BattleSupportSides sides = StrategicHooks().GetBattleSupport(f.gs.get(), 0);
    UninstallStrategicBattleHooks();
    EXPECT_EQ(sides.air, 0);
    EXPECT_EQ(sides.mortar, 1);
    EXPECT_EQ(sides.artillery, -1);
}

// A side with no BG in the battle's first slot fights with its garrison of
// the map, which stands in no slot: the garrison's support orders count for
// the battle as a first-slot BG's do.
TEST(StrategicBattles, AGarrisonInNoSlotBringsItsSupportToTheBattle) {
    StrategicFixture f;
    for (int s = 0; s < 2; ++s)
        for (int d = 0; d < kDifficultyLevels; ++d) {
            gCampaignRules.airByDifficulty[s][d][0] = 1;
            gCampaignRules.mortarByDifficulty[s][d][0] = 1;
        }
    f.Node(0, 0, 0).Node(1, 1, 1).Connect(0, 1);
    const int enemy = f.BG(1, 0);
    const int garrison = f.Garrison(0, 0);
    ASSERT_TRUE(f.Build());
    ASSERT_EQ(f.Place(enemy, 0), 0);
    int map = -1, own = -1, other = -1;
    ASSERT_TRUE(f.map->NextPendingBattle(&map, &own, &other, 0));
    ASSERT_EQ((std::vector<int>{map, own, other}), (std::vector<int>{0, garrison, enemy}));
    f.map->Orders(0).airSupportBGs[0] = garrison;
    f.map->Orders(0).mortarSupportBGs[0] = garrison;
    f.map->Orders(1).mortarSupportBGs[0] = enemy;
    uint8_t air = 0, mortar = 0, naval = 0;
    f.map->GetBattleSupport(nullptr, &air, &mortar, &naval);
    EXPECT_EQ((std::vector<int>{air, mortar, naval}), (std::vector<int>{0, 2, 255}));
}

// The mask: side 0's bit spreads from its zone's cell over the 8 neighbours
// of each reached cell that side 0 holds (diagonals included, an island of its
// cells left out); a slot free to deploy anywhere gets every cell.
TEST(StrategicBattles, DeploymentMaskSpread) {
    BattleFixture f;
    ScopedBattleMap battleMap(30, 30);  // 10 x 10 cells
    uint8_t* grid = f.gs->campaign.params.battleGrid;
    std::fill(grid, grid + kControlGridBytes, kGridNeutral);
    // Side 0 holds columns 8 and 9 (its zone's cell 8, 8 among them), a
    // diagonal chain (7, 2), (6, 1), and an island at (4, 4).
    for (int c = 8; c < 10; ++c)
        for (int r = 0; r < 10; ++r) ControlGridByte(grid, c, r) = 0;
    ControlGridByte(grid, 7, 2) = 0;
    ControlGridByte(grid, 6, 1) = 0;
    ControlGridByte(grid, 4, 4) = 0;  // not reached
    ASSERT_TRUE(f.map->NextPendingBattle(nullptr, nullptr, nullptr, 0));
    f.NodeOf(0).slotFlags[2] |= kSlotDeployAnywhere;
    f.map->PrepareBattleNode(f.gs.get());
    const StrategicNode& n = f.NodeOf(0);
    ASSERT_EQ(n.maskColumns, 10);
    ASSERT_EQ(n.maskRows, 10);
    ASSERT_EQ(n.deploymentMask.size(), 100u);
    int side0 = 0, side1 = 0;
    for (uint8_t cell : n.deploymentMask) {
        side0 += (cell & 1) != 0;
        side1 += (cell & 16) != 0;
    }
    EXPECT_EQ(side0, 22);
    EXPECT_EQ(side1, 100);
    auto at = [&](int c, int r) { return n.deploymentMask[static_cast<size_t>(r * 10 + c)]; };
    EXPECT_EQ(at(6, 1), 17);
    EXPECT_EQ(at(8, 0), 17);
    EXPECT_EQ(at(4, 4), 16);
    EXPECT_EQ(at(7, 0), 16);

    // Without a zone choice outside "deploy anywhere" no mask is made.
    f.NodeOf(0).slotFlags[0] |= kSlotDeployAnywhere;
    f.map->PrepareBattleNode(f.gs.get());
    EXPECT_TRUE(f.NodeOf(0).deploymentMask.empty());
}

// The cell checks: column 40 of a 120-tile map lies outside its 40 mask
// columns (the mask is not read past its end); without a mask column 40 is
// allowed and 41 refused with 22.
TEST(StrategicBattles, DeployCellBounds) {
    BattleFixture f;
    ScopedBattleMap battleMap(120, 120);
    uint8_t* grid = f.gs->campaign.params.battleGrid;
    std::fill(grid, grid + kControlGridBytes, uint8_t{0});
    ASSERT_TRUE(f.map->NextPendingBattle(nullptr, nullptr, nullptr, 0));
    f.map->PrepareBattleNode(f.gs.get());
    ASSERT_EQ(f.NodeOf(0).maskColumns, 40);
    struct Case {
        bool mask;
        int x, y, bg;
        bool allowed;
        int error;
    };
    const int a = f.a, b = f.b;
    const Case cases[] = {
        {true, 39, 39, a, true, -1},  {true, 40, 0, a, false, 22},  {true, 0, 40, a, false, 22},
        {true, -1, 0, a, false, 22},  {true, 5, 5, b, false, 22},   // side 1's BG stays in side 1's cells
        {false, 40, 0, a, true, -1},  {false, 41, 0, a, false, 22}, {false, 0, 41, a, false, 22},
        {false, 3, 3, -1, false, -1}, {false, 3, 3, 40, true, -1},  // no BG; a BG on no node
    };
    for (const Case& c : cases) {
        if (!c.mask) f.NodeOf(0).deploymentMask.clear();
        EXPECT_EQ(f.map->IsDeployCellAllowed(c.x, c.y, c.bg, 0), c.allowed) << c.mask << " " << c.x << " " << c.y;
        EXPECT_EQ(f.map->LastError(), c.error) << c.mask << " " << c.x << " " << c.y;
    }
}

// Beyond a bridge: deployment and zone weights by the bridge's state and the
// slot's entry zone; zones outside 0..15 weigh -1.
TEST(StrategicBattles, BridgeDeploymentAndZoneWeights) {
    BattleFixture f;
    ScopedBattleMap battleMap(30, 30);
    uint8_t* grid = f.gs->campaign.params.battleGrid;
    std::fill(grid, grid + kControlGridBytes, uint8_t{0});
    StrategicNode& n = f.NodeOf(0);
    EXPECT_EQ(f.map->ZoneBridgeWeight(16, f.a), -1);
    EXPECT_EQ(f.map->ZoneBridgeWeight(-1, f.a), -1);
    EXPECT_EQ(f.map->ZoneBridgeWeight(15, -1), -1);
    EXPECT_EQ(f.map->ZoneBridgeWeight(15, f.a), 0);  // no bridge

    // A river down column 15 (tiles), the bridge's zone is zone 2 (cell 5, 5).
    n.bridge = std::make_unique<StrategicBridge>();
    StrategicBridgeInit(n.bridge.get());
    n.bridge->map = 0;
    n.bridge->flags = 0;  // down
    n.bridge->zones[0] = 2;
    n.bridge->dividingLine[0] = 15;
    n.bridge->dividingLine[1] = 15 + 29 * 30;
    // a (side 0, zone 1 at cell 8, 8, east bank) stood there; b (side 1, zone
    // 0 at cell 1, 1, west bank) entered from map 1.
    ASSERT_TRUE(f.map->NextPendingBattle(nullptr, nullptr, nullptr, 0));
    ASSERT_EQ(f.map->BattleSetup().choices[1][0], 0);
    struct Case {
        int zone, bg, weight;
    };
    const Case down[] = {{1, f.a, 0}, {0, f.a, 20000}, {2, f.a, 0}, {0, f.b, 0}, {1, f.b, -1}, {2, f.b, 10000}};
    for (const Case& c : down) EXPECT_EQ(f.map->ZoneBridgeWeight(c.zone, c.bg), c.weight) << c.zone << " " << c.bg;
    // Deploying across: b has an entry zone (refused, 21); a none (a team
    // type without vehicles may).
    EXPECT_FALSE(f.map->IsDeployCellAllowed(8, 8, f.b, 0));
    EXPECT_EQ(f.map->LastError(), 21);
    EXPECT_TRUE(f.map->IsDeployCellAllowed(1, 1, f.b, 0));
    EXPECT_TRUE(f.map->IsDeployCellAllowed(1, 1, f.a, -1));

    // Standing and held by side 1 (its zone): side 1 passes freely, side 0 only to the bridge.
    n.bridge->flags = kBridgeStanding;
    f.HoldZone(0, 2, 1);
    const Case standing[] = {{0, f.a, 10000}, {2, f.a, 0}, {1, f.b, 0}, {2, f.b, 0}};
    for (const Case& c : standing)
        EXPECT_EQ(f.map->ZoneBridgeWeight(c.zone, c.bg), c.weight) << c.zone << " " << c.bg;
    EXPECT_TRUE(f.map->IsDeployCellAllowed(8, 8, f.b, 0));
}

// A host sends the battle's record when it sets the battle up and the empty
// record once when no battle is left.
TEST(StrategicBattles, EmptyRecordSentOnceAfterTheLastBattle) {
    BattleFixture f;
    f.context->network = f.context->host = true;
    std::vector<CampaignBattleSetupBytes> sent;
    MapServiceHooks h;
    h.net.sendBattleSetup = [&](const CampaignBattleSetupBytes& bytes) { sent.push_back(bytes); };
    InstallMapServiceHooks(h);
    ASSERT_TRUE(f.map->NextPendingBattle(nullptr, nullptr, nullptr, 0));
    ASSERT_TRUE(f.map->NextPendingBattle(nullptr, nullptr, nullptr, 0));  // the same battle: set up once
    EXPECT_EQ(sent.size(), 1u);
    f.map->AfterBattle(f.gs.get());
    EXPECT_FALSE(f.map->NextPendingBattle(nullptr, nullptr, nullptr, 0));
    EXPECT_FALSE(f.map->NextPendingBattle(nullptr, nullptr, nullptr, 0));
    ResetMapServiceHooks();
    ASSERT_EQ(sent.size(), 2u);
    const CampaignBattleSetupBytes empty = {0, 0, 0, 0, 0, 0, 255, 255, 255, 255,
                                            255, 255, 255, 255, 255, 255, 255, 255, 0, 0};
    EXPECT_EQ(sent[1], empty);
    EXPECT_EQ(sent[0][0], 1);   // side 0's count
    EXPECT_EQ(sent[0][12], 0);  // side 1's entry zone
}

// A display peek gives the next battle's answer and changes nothing.
TEST(StrategicBattles, PeekChangesNothing) {
    BattleFixture f;
    const uint64_t before = Hash(*f.map);
    int map = -1, own = -1, other = -1;
    ASSERT_TRUE(f.map->PeekPendingBattle(&map, &own, &other, 0));
    EXPECT_EQ(map, 0);
    EXPECT_EQ(own, f.a);
    EXPECT_EQ(other, f.b);
    InstallStrategicBattleHooks(f.map.get());
    PendingBattle pending;
    EXPECT_TRUE(StrategicHooks().PeekPendingBattle(f.gs.get(), &pending));
    UninstallStrategicBattleHooks();
    EXPECT_EQ(pending.map, 0);
    EXPECT_EQ(pending.group[0], f.a);
    EXPECT_EQ(pending.group[1], f.b);
    EXPECT_EQ(Hash(*f.map), before);
    EXPECT_EQ(f.map->CurrentBattleMap(), 255);
    ASSERT_TRUE(f.map->NextPendingBattle(&map, &own, &other, 0));
    EXPECT_NE(Hash(*f.map), before);
}

// The outcome codes withdraw the defeated side's BGs by slot (3, 6 and 11 the
// first, 8 and 10 the second, 12 both); a BG on no node: 1 for a garrison.
TEST(StrategicBattles, OutcomeCodesWithdrawBySlot) {
    struct Case {
        int code;
        bool first, second;
    };
    const Case cases[] = {{3, true, false},  {6, true, false},  {11, true, false}, {8, false, true},
                          {10, false, true}, {12, true, true},  {5, false, false}, {1, false, false}};
    for (const Case& c : cases) {
        BattleFixture f;
        const int a2 = f.BG(0, 0);
        f.Place(a2, 0);
        f.map->ApplyBattleOutcome(f.gs.get(), 0, c.code);
        const StrategicNode& n = f.NodeOf(0);
        const bool aGone = n.SlotOfBG(f.a) < 0, a2Gone = n.SlotOfBG(a2) < 0;
        EXPECT_EQ(aGone, c.first) << c.code;
        EXPECT_EQ(a2Gone, c.second) << c.code;
        EXPECT_EQ(n.bg[2], f.b) << c.code;
    }
    BattleFixture f;
    const int g = f.Garrison(0, 2);
    EXPECT_EQ(f.map->ApplyDefeat(g, f.gs.get()), 1);
    const int loose = f.BG(0, 0);
    EXPECT_EQ(f.map->ApplyDefeat(loose, f.gs.get()), 0);
    f.gs->scenario.header.kind = 1;
    EXPECT_EQ(f.map->ApplyDefeat(f.a, f.gs.get()), 0);
}

// A side that must leave: its garrison and both BGs go, each BG lowering the
// side counter; the node is then the other side's.
TEST(StrategicBattles, RetreatEmptiesTheSide) {
    BattleFixture f;
    const int a2 = f.BG(0, 0);
    const int g = f.Garrison(0, 0);
    f.Place(a2, 0);
    f.map->AddSideCounter(0, 2);
    f.map->RetreatSideFromBattleNode(f.gs.get(), 0);
    const StrategicNode& n = f.NodeOf(0);
    EXPECT_EQ(n.bg[0], -1);
    EXPECT_EQ(n.bg[1], -1);
    EXPECT_EQ(f.map->SideCounter(0), 0);
    EXPECT_NE(f.Group(g).offMap, 0);
    f.map->UpdateBattleNodeControl(f.gs.get());
    EXPECT_EQ(f.NodeOf(0).owner, 1);
}

// The friendly zone: the slot's own choice when it leads to a friendly
// neighbour with room; else a drawn one of those; else the held rear zone;
// never the avoided zone.
TEST(StrategicBattles, FriendlyZoneOnMap) {
    StrategicFixture f;
    f.Node(0, 2).Node(1, 0, 0).Node(2, 0, 0).Node(3, 1, 1);
    f.Zone(0, MakeZone(kEdgeZoneKind, 0, 0, 1));
    f.Zone(0, MakeZone(kEdgeZoneKind, 1, 0, 2));
    f.Zone(0, MakeZone(kEdgeZoneKind, 2, 0, 3));
    f.Zone(0, MakeZone(1, 3, 0, kRearZoneSide0));
    for (int m = 1; m <= 3; ++m) f.Zone(m, MakeZone(kEdgeZoneKind, 0, 0, 0));
    const int a = f.BG(0, 0);
    ASSERT_TRUE(f.Build());
    f.HoldZone(0, 3, 0);
    f.Place(a, 0);
    f.NodeOf(0).zoneChoice[0] = 1;
    EXPECT_EQ(f.map->FriendlyZoneOnMap(0, 0, -1), 1);
    EXPECT_EQ(f.map->FriendlyZoneOnMap(0, 0, 1), 0);  // one candidate left: drawn from one
    EXPECT_EQ(f.map->FriendlyZoneOnMap(1, 0, -1), 2);
    EXPECT_EQ(f.map->FriendlyZoneOnMap(0, 7, -1), 255);  // no node
    for (int m = 1; m <= 2; ++m) f.NodeOf(m).owner = 1;
    EXPECT_EQ(f.map->FriendlyZoneOnMap(0, 0, -1), 3);    // the held rear zone
    EXPECT_EQ(f.map->FriendlyZoneOnMap(0, 0, 3), 255);
}

// The objective zone leads toward the target over the BG's entry options:
// the neighbour with the shortest route wins.
TEST(StrategicBattles, ObjectiveZoneTowardATarget) {
    StrategicFixture f;
    f.Node(0, 0, 0).Node(1, 0).Node(2, 0).Node(3, 0);
    f.Connect(0, 1).Connect(0, 2).Connect(2, 3);
    const int a = f.BG(0, 0);
    ASSERT_TRUE(f.Build());
    f.Place(a, 0);
    EXPECT_EQ(f.map->ObjectiveZoneToward(a, 3), 1);  // zone 1 of map 0 leads to map 2
    EXPECT_EQ(f.map->ObjectiveZoneToward(a, 1), 0);
    EXPECT_EQ(f.map->ObjectiveZoneToward(a, 0), -1);  // already there
    EXPECT_EQ(f.map->ObjectiveZoneToward(a, -1), -1);
    EXPECT_EQ(f.map->AIObjectiveZone(a), -1);  // no computer opponent yet
}

}  // namespace
