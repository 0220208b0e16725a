// The strategic nodes: slots, zones, battles due, control, supply, move
// orders and route distances.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "StrategicFixture.h"
#include "state/CampaignCalendar.h"
#include "strategic/StrategicLinks.h"

namespace {

TEST(StrategicNode, HasBattleTable) {
    // Slot-0 BGs of side 0 and 1 (with their turn states, -2 none) and a
    // garrison of side g (-1 none).
    struct Case {
        int state0, state1, garrison;
        bool battle;
    };
    const Case cases[] = {
        {3, 3, -1, false}, {3, 1, -1, true}, {-1, 3, -1, true}, {-1, -1, -1, true},
        {1, -2, 1, true},  {1, -2, -1, false}, {3, -2, 1, false}, {1, -2, 0, false},
        {-2, 0, 0, true},  {-2, -2, 0, false},
    };
    for (const Case& c : cases) {
        StrategicFixture f;
        f.Node(0, 2);
        const int a = f.BG(0, 0), b = f.BG(1, 0);
        if (c.garrison >= 0) f.Garrison(c.garrison, 0);
        ASSERT_TRUE(f.Build());
        if (c.state0 != -2) {
            f.Place(a, 0);
            f.map->SetTurnState(a, c.state0);
        }
        if (c.state1 != -2) {
            f.Place(b, 0);
            f.map->SetTurnState(b, c.state1);
        }
        EXPECT_EQ(f.NodeOf(0).HasBattle(), c.battle) << c.state0 << " " << c.state1 << " garrison " << c.garrison;
    }
}

TEST(StrategicNode, SlotRemovalAndSwapMoveEveryField) {
    StrategicFixture f;
    f.Node(0, 0, 0);
    const int a = f.BG(0, 0), b = f.BG(0, 1), c = f.BG(1, 0);
    ASSERT_TRUE(f.Build());
    StrategicNode& n = f.NodeOf(0);
    EXPECT_EQ(f.Place(a, 0), 0);
    EXPECT_EQ(f.Place(b, 0), 1);
    EXPECT_EQ(f.Place(c, 0), 0);
    EXPECT_TRUE(n.SideSlotsFull(0));
    EXPECT_EQ(n.CountSideBGs(1), 1);
    n.known[1] = 5;
    n.moveTarget[1] = 7;
    n.entryDirection[1] = 8;
    n.entryKind[1] = 2;
    n.fought[1] = 1;
    n.slotFlags[1] = 4;
    n.zoneChoice[1] = 3;
    n.linkState[1] = 2;
    n.SwapBGSlots(0, 0, 1);
    EXPECT_EQ(n.bg[0], b);
    EXPECT_EQ(n.moveTarget[0], 7);
    EXPECT_EQ(n.bg[1], a);
    EXPECT_EQ(n.moveTarget[1], 255);
    n.SwapBGSlots(0, 1, 0);
    n.RemoveBG(a);
    EXPECT_EQ(n.bg[0], b);
    EXPECT_EQ(n.known[0], 5);
    EXPECT_EQ(n.moveTarget[0], 7);
    EXPECT_EQ(n.entryDirection[0], 8);
    EXPECT_EQ(n.entryKind[0], 2);
    EXPECT_EQ(n.fought[0], 1);
    EXPECT_EQ(n.slotFlags[0], 4);
    EXPECT_EQ(n.zoneChoice[0], 3);
    EXPECT_EQ(n.linkState[0], 2);
    EXPECT_EQ(n.bg[1], -1);
    // The slot-0 BG gone, its partner moved down is the one the withdrawal
    // hands over to.
    EXPECT_EQ(n.FindFriendlyBG(0, 0, true), b);
    EXPECT_EQ(n.FindFriendlyBG(0, 1, true), b);
    EXPECT_EQ(n.known[1], -1);
    EXPECT_EQ(n.moveTarget[1], 255);
    EXPECT_EQ(n.entryDirection[1], 255);
    EXPECT_EQ(n.entryKind[1], 0);
    EXPECT_EQ(n.fought[1], 0);
    EXPECT_EQ(n.slotFlags[1], 0);
    EXPECT_EQ(n.zoneChoice[1], 255);
    EXPECT_EQ(n.linkState[1], 0);
    EXPECT_EQ(n.SlotOfBG(a), -1);
    EXPECT_EQ(n.SlotOfBG(c), 0);
    EXPECT_EQ(n.bg[2], c);  // the other side is untouched
}

TEST(StrategicNode, ParallelZonesAndEntryKind) {
    StrategicFixture f;
    f.Node(0, 0, 0).Node(1, 1, 1);
    f.Zone(0, MakeZone(kEdgeZoneKind, 0, 0, 1));
    f.Zone(0, MakeZone(10, 5, 5, 0));
    f.Zone(0, MakeZone(kEdgeZoneKind, 0, 9, 1));
    f.Zone(0, MakeZone(kEdgeZoneKind, 0, 0, 0));  // toward its own map: no neighbour
    f.Zone(0, MakeZone(kEdgeZoneKind, 0, 0, 40));  // beyond the map count: none
    f.Zone(1, MakeZone(kEdgeZoneKind, 0, 0, 0));
    ASSERT_TRUE(f.Build());
    StrategicNode& n = f.NodeOf(0);
    EXPECT_EQ(n.parallelZones, 1);
    EXPECT_EQ(n.neighbourCount, 2);
    EXPECT_EQ(n.ZoneLeadingTo(1, 0), 0);
    EXPECT_EQ(n.ZoneLeadingTo(1, 1), 0);
    EXPECT_EQ(n.ZoneLeadingTo(1, 2), 2);
    EXPECT_EQ(n.ZoneLeadingTo(5, 0), 255);
    EXPECT_EQ(f.NodeOf(1).parallelZones, 0);
    EXPECT_EQ(f.NodeOf(1).ZoneLeadingTo(0, 2), 0);
    const struct {
        int holder0, holder2, side, kind;
    } cases[] = {{0, 0, 0, 3}, {0, 1, 0, 1}, {1, 0, 0, 2}, {1, 1, 0, 0}, {1, 1, 1, 3}};
    for (const auto& c : cases) {
        f.HoldZone(0, 0, c.holder0);
        f.HoldZone(0, 2, c.holder2);
        EXPECT_EQ(n.EntryKind(c.side, 1), c.kind) << c.holder0 << c.holder2 << " side " << c.side;
    }
    EXPECT_EQ(f.NodeOf(1).EntryKind(1, 0), 0);  // without parallel zones
}

TEST(StrategicNode, ControlAndKnownEnemies) {
    StrategicFixture f;
    f.Node(0, 1).Node(1, 1, 1).Connect(0, 1);
    const int a = f.BG(0, 0), b = f.BG(1, 0);
    ASSERT_TRUE(f.Build());
    StrategicNode& n = f.NodeOf(0);
    f.Place(a, 0);
    EXPECT_EQ(n.UpdateControl(f.gs.get()), 0);
    EXPECT_EQ((*f.gs->campaign.zoneOwner[0])[0], 0);  // the map given to side 0
    f.Place(b, 0);
    EXPECT_EQ(n.UpdateControl(f.gs.get()), 2);
    EXPECT_EQ(n.known[2], 2);
    EXPECT_EQ(n.sight[0], 1);
    n.RemoveBG(a);
    n.RemoveBG(b);
    // Nobody there: the map's holders decide (still side 0's from above).
    EXPECT_EQ(n.UpdateControl(f.gs.get()), 0);
}

// Four nodes in a row: 0 (side 0's full home) - 1 - 2 - 3 (side 0's limited home).
TEST(StrategicNode, SupplyStatesAlongARoute) {
    StrategicFixture f;
    f.Node(0, 0, 0).Node(1, 0).Node(2, 1).Node(3, 0, 3).Connect(0, 1).Connect(1, 2).Connect(2, 3);
    ASSERT_TRUE(f.Build());
    EXPECT_EQ(f.NodeOf(0).supply[0], 2);
    EXPECT_EQ(f.NodeOf(1).supply[0], 2);
    EXPECT_EQ(f.NodeOf(2).supply[0], 0);  // the enemy's map: no zone of it lets side 0 out
    EXPECT_EQ(f.NodeOf(3).supply[0], 1);  // cut off by map 2, a limited home
    for (int m = 0; m < 4; ++m) EXPECT_EQ(f.NodeOf(m).supply[1], 0) << m;  // side 1 has no home
    // Map 2 turns side 0's: the limited home now reaches the full one.
    for (int z = 0; z < 2; ++z) f.HoldZone(2, z, 0);
    f.NodeOf(2).owner = 0;
    f.map->UpdateSupply(f.gs.get(), kSupplyOneNode);
    EXPECT_EQ(f.NodeOf(3).supply[0], 2);
}

// Supply levels by mode on a BG: start of turn (limited and full), after a
// battle and at the end of a turn.
TEST(StrategicNode, SupplyLevelsByMode) {
    struct Case {
        int mode;
        int map;        // 0 full supply, 3 limited
        int A, B;       // levels before
        int entry;      // entry direction (255 none)
        uint8_t fought;
        uint8_t flags;
        int A2, B2, wear, strength;
    };
    const Case cases[] = {
        {kSupplyStartOfTurn, 3, 0, 2, 255, 0, 0, 1, 2, 0, 400},
        {kSupplyStartOfTurn, 3, 2, 3, 255, 0, 0, 2, 3, 0, 400},
        {kSupplyStartOfTurn, 0, 0, 2, 255, 0, 0, 2, 3, 0, 400},
        {kSupplyStartOfTurn, 0, 1, 1, 255, 0, 1, 2, 2, 0, 400},
        {kSupplyAfterBattle, 0, 2, 2, 255, 1, 0, 1, 1, 50, 400},
        {kSupplyAfterBattle, 0, 2, 2, 1, 1, 0, 1, 2, 50, 400},
        {kSupplyAfterBattle, 0, 2, 2, 255, 0, 0, 2, 2, 0, 400},
        {kSupplyEndOfTurn, 0, 2, 2, 1, 0, 0, 2, 1, 30, 385},
        {kSupplyEndOfTurn, 0, 2, 2, 255, 0, 0, 2, 2, 0, 404},
    };
    for (const Case& c : cases) {
        StrategicFixture f;
        gCampaignRules.turnsPerDay = 2;
        gCampaignRules.combatFatiguePenalty = 100;
        gCampaignRules.movementFatiguePenalty = 60;
        gCampaignRules.movementCohesionPenalty = 40;
        f.Node(0, 0, 0).Node(1, 0).Node(3, 0, 3).Connect(0, 1);
        const int b = f.BG(0, 0, 400, c.A, c.B, 0);
        ASSERT_TRUE(f.Build());
        f.Place(b, c.map);
        StrategicNode& n = f.NodeOf(c.map);
        n.entryDirection[0] = static_cast<uint8_t>(c.entry);
        n.fought[0] = c.fought;
        n.slotFlags[0] = c.flags;
        n.ApplySupply(f.gs.get(), c.mode);
        const BGROUP_data_class& g = f.Group(b);
        EXPECT_EQ(g.supplyA, c.A2) << "mode " << c.mode << " map " << c.map;
        EXPECT_EQ(g.supplyB, c.B2) << "mode " << c.mode << " map " << c.map;
        EXPECT_EQ(g.fatigue, c.wear) << "mode " << c.mode;
        EXPECT_EQ(g.strength, c.strength) << "mode " << c.mode;
        EXPECT_EQ(g.supplyLevel, c.map == 0 ? 2 : 1);
    }
}

TEST(StrategicNode, OrderMoveErrors) {
    StrategicFixture f;
    f.Node(0, 0, 0).Node(1, 0).Node(2, 1, 1).Connect(0, 1).Connect(1, 2);
    gMaps.count = 4;
    f.Node(3, 0);  // a map with no zones toward anything
    const int a = f.BG(0, 0), tank = f.BG(0, 1, 512, 2, 0);
    ASSERT_TRUE(f.Build());
    f.Place(a, 1);
    f.Place(tank, 1);
    StrategicMap& m = *f.map;

    EXPECT_FALSE(m.OrderMove(a, 1));
    EXPECT_EQ(m.LastError(), -1);  // its own map
    EXPECT_FALSE(m.OrderMove(a, 3));
    EXPECT_EQ(m.LastError(), 0);  // not a neighbour
    EXPECT_FALSE(m.OrderMove(tank, 0));
    EXPECT_EQ(m.LastError(), 13);  // armour without supply
    f.HoldZone(1, 1, 1);  // the zone toward map 2 is the enemy's
    EXPECT_FALSE(m.OrderMove(a, 2));
    EXPECT_EQ(m.LastError(), 1);
    EXPECT_FALSE(m.OrderMove(a, 1));
    EXPECT_EQ(m.LastError(), -1);  // its own map again: no error left from the last refusal
    f.NodeOf(1).slotFlags[0] |= kSlotMoveBarred;
    EXPECT_FALSE(m.OrderMove(a, 0));
    EXPECT_EQ(m.LastError(), 14);
    f.NodeOf(1).slotFlags[0] = 0;

    gCampaignRules.sideShort[0] = CampaignTurnIndex(0, 0, 0);
    EXPECT_FALSE(m.OrderMove(a, 0));
    EXPECT_EQ(m.LastError(), 2);  // frozen in the game's first turn
    gCampaignRules.sideShort[0] = -1;

    EXPECT_TRUE(m.OrderMove(a, 0));
    EXPECT_EQ(m.LastError(), -1);
    EXPECT_EQ(m.TurnState(a), 1);
    EXPECT_EQ(m.RestFlag(a), 0);
    EXPECT_EQ(f.NodeOf(1).moveTarget[0], 0);
    m.MarkBGState3(a);  // the move order goes with the reset
    EXPECT_EQ(m.TurnState(a), 3);
    EXPECT_EQ(f.NodeOf(1).moveTarget[0], 255);
    EXPECT_EQ(m.RestFlag(a), 1);
    EXPECT_TRUE(m.OrderMoveAlt(a, 0));
    EXPECT_EQ(m.TurnState(a), 0);
    EXPECT_TRUE(f.NodeOf(0).MarkIncomingBGs(-1));
    EXPECT_EQ(m.TurnState(a), 1);
}

// A type-1 link between two maps that the side owns: a free crossing; a
// second order across it in the same turn is refused (error 16); a type-2
// crossing spends the side's permission once.
TEST(StrategicNode, LinkVerdicts) {
    StrategicFixture f;
    f.Node(0, 0, 0).Node(1, 0).Connect(0, 1);
    gCampaignRules.conditionalLinkCount = 1;
    gCampaignRules.conditionalLinks[0].type = 1;
    gCampaignRules.conditionalLinks[0].mapA = 0;
    gCampaignRules.conditionalLinks[0].mapB = 1;
    const int a = f.BG(0, 0), b = f.BG(0, 0), armour = f.BG(0, 1);
    ASSERT_TRUE(f.Build());
    f.Place(a, 0);
    f.Place(armour, 0);
    f.Place(b, 1);
    ASSERT_EQ(f.NodeOf(0).Link(), f.NodeOf(1).Link());
    ConditionalMapLink& link = *f.NodeOf(0).Link();
    EXPECT_EQ(LinkVerdict(*f.map, link, a), 1);
    EXPECT_TRUE(f.map->OrderMove(a, 1));
    EXPECT_EQ(f.NodeOf(0).linkState[0], 1);
    EXPECT_EQ(LinkVerdict(*f.map, link, armour), kLinkAlreadyCrossed);
    EXPECT_FALSE(f.map->OrderMove(armour, 1));
    EXPECT_EQ(f.map->LastError(), 16);
    f.map->ResetBGTurnState(a);  // the crossing mark goes with the order
    EXPECT_EQ(link.state, 0);

    link.type = 2;
    f.map->LinkPermission(0) = 1;
    EXPECT_EQ(LinkVerdict(*f.map, link, armour), kLinkWrongKind);
    EXPECT_TRUE(f.map->OrderMove(a, 1));
    EXPECT_EQ(f.map->LinkPermission(0), 0);
    EXPECT_EQ(f.NodeOf(0).linkState[0], 2);
    f.map->ResetBGTurnState(a);  // permission given back
    EXPECT_EQ(f.map->LinkPermission(0), 1);
    // Map 1 reaches the home only across the link: limited supply there.
    EXPECT_EQ(f.NodeOf(1).supply[0], 1);
    EXPECT_EQ(LinkVerdict(*f.map, link, b), kLinkSupplyTooLow);
}

// The arrow kinds of the screen, by hand: maps 0 - 1 - 2 with a link between
// 0 and 1; the node of map 1 looks toward map 0 (index below, across the
// link) and map 2 (index above), for side 0 slot 0 and side 1 slot 1, with
// the neighbour's BG of that slot moving toward map 1 or not.
TEST(StrategicNode, EntryArrowKindsTowardAndFrom) {
    StrategicFixture f;
    f.Node(0, 0, 0).Node(1, 0).Node(2, 1, 1).Connect(0, 1).Connect(1, 2);
    gCampaignRules.conditionalLinkCount = 1;
    gCampaignRules.conditionalLinks[0].type = 1;
    gCampaignRules.conditionalLinks[0].mapA = 0;
    gCampaignRules.conditionalLinks[0].mapB = 1;
    int bgs[3][4];  // per map: side 0 slots 0 and 1, side 1 slots 0 and 1
    for (auto& m : bgs)
        for (int k = 0; k < 4; ++k) m[k] = f.BG(k / 2, 0);
    ASSERT_TRUE(f.Build());
    for (int m = 0; m < 3; ++m)
        for (int k = 0; k < 4; ++k) ASSERT_EQ(f.Place(bgs[m][k], m), k % 2);
    StrategicNode& here = f.NodeOf(1);
    const auto order = [&](int m, int s, int target, int link) {
        f.NodeOf(m).moveTarget[s] = static_cast<uint8_t>(target);
        f.NodeOf(m).linkState[s] = static_cast<int16_t>(link);
    };

    struct Case {
        int side, slot, map;
        int neighbourTarget, neighbourLink;  // the neighbour's same slot (255: no move)
        int toward, from;
    };
    const Case cases[] = {
        // side 0 slot 0: toward map 0 (above it: 5, the link: + 6), toward map 2 (below: 4)
        {0, 0, 0, 255, 0, -3 + 5 + 6, 0},
        {0, 0, 0, 1, 0, -3 + 6 + 6, 1},
        {0, 0, 0, 1, 2, -3 + 6 + 6, 7},
        {0, 0, 0, 2, 0, -3 + 5 + 6, 0},  // the neighbour moves elsewhere
        {0, 0, 2, 255, 0, -3 + 4, 0},
        {0, 0, 2, 1, 0, -3 + 6, 2},
        {0, 0, 2, 1, 1, -3 + 6, 8},
        // side 1 slot 1
        {1, 1, 0, 255, 0, 5 + 6, 0},
        {1, 1, 0, 1, 0, 6 + 6, 4},
        {1, 1, 0, 1, 1, 6 + 6, 10},
        {1, 1, 2, 255, 0, 4, 0},
        {1, 1, 2, 1, 0, 6, 5},
        {1, 1, 2, 1, 2, 6, 11},
    };
    for (const Case& c : cases) {
        const int s = c.side * 2 + c.slot;
        order(c.map, s, c.neighbourTarget, c.neighbourLink);
        EXPECT_EQ(here.EntryArrowKindToward(c.side, c.map, c.slot), c.toward) << c.side << c.slot << c.map;
        EXPECT_EQ(here.EntryArrowKindFrom(c.side, c.slot, c.map), c.from) << c.side << c.slot << c.map;
        // Without a neighbour: the slot's move target.
        order(1, s, c.map, 0);
        EXPECT_EQ(here.EntryArrowKindFrom(c.side, c.slot, -1), c.from);
        order(1, s, 255, 0);
        order(c.map, s, 255, 0);
    }
    // No neighbour there: its own map, a map without a node, no move target.
    EXPECT_EQ(here.EntryArrowKindToward(0, 1, 0), 0);
    EXPECT_EQ(here.EntryArrowKindToward(0, 7, 0), 0);
    EXPECT_EQ(here.EntryArrowKindFrom(0, 0, -1), 0);
    // A BG on map 0 moving toward map 1 across the link keeps its + 6 in the
    // kind of its own arrow (link state 1), as the preview showed it.
    ASSERT_TRUE(f.map->OrderMove(bgs[0][0], 1));
    EXPECT_EQ(f.NodeOf(0).EntryArrowKind(0, 0), -3 + 4 + 6);
    EXPECT_EQ(f.NodeOf(0).EntryArrowKindToward(0, 1, 0), -3 + 4 + 6);
    EXPECT_EQ(here.EntryArrowKindFrom(0, 0, 0), 1 + 6);
}

// Route distances against a search over every simple path, on random
// connected graphs with random homes and a few one-way connections, for each
// home filter.
TEST(StrategicRoutes, DistancesEqualSimplePathSearch) {
    std::mt19937 rng(20);  // the graphs only; the map itself draws nothing here
    for (int round = 0; round < 12; ++round) {
        const int n = round < 6 ? 2 + round * 3 : 64 - (round - 6) * 5;
        StrategicFixture f;
        std::vector<std::vector<int>> adj(static_cast<size_t>(n));
        std::vector<int> home(static_cast<size_t>(n));
        auto connected = [&](int a, int b) { return std::find(adj[a].begin(), adj[a].end(), b) != adj[a].end(); };
        auto join = [&](int a, int b) {
            if (a == b || connected(a, b) || adj[a].size() >= 8 || adj[b].size() >= 8) return;
            adj[a].push_back(b);
            adj[b].push_back(a);
        };
        for (int m = 0; m < n; ++m) {
            const int h = static_cast<int>(rng() % 4);
            home[m] = h == 2 ? 255 : h == 3 ? 0 : h;
            f.Node(m, 0, home[m]);
            if (m > 0) join(m, static_cast<int>(rng() % m));
        }
        for (int e = 0; e < n / 3; ++e) join(static_cast<int>(rng() % n), static_cast<int>(rng() % n));
        // Some connections only one map's battle data names: they lead one way
        // (on the smaller graphs, where the search over simple paths stays quick).
        for (int e = 0; n <= 20 && e < n / 4; ++e) {
            const int a = static_cast<int>(rng() % n), b = static_cast<int>(rng() % n);
            if (a != b && !connected(a, b) && adj[a].size() < 8) adj[a].push_back(b);
        }
        for (int m = 0; m < n; ++m)
            for (int q : adj[m]) f.Zone(m, MakeZone(kEdgeZoneKind, 0, 0, q));
        ASSERT_TRUE(f.Build());
        for (int homeSide = -1; homeSide <= 1; ++homeSide) {
            auto passes = [&](int m) { return homeSide == -1 || home[m] == homeSide; };
            for (int to = 0; to < n; to += 3) {
                // The shortest simple path from every map, bounded by the best so far.
                std::vector<int> best(static_cast<size_t>(n), kUnreachable);
                for (int from = 0; from < n; ++from) {
                    std::vector<char> on(static_cast<size_t>(n), 0);
                    int shortest = kUnreachable;
                    std::function<void(int, int)> walk = [&](int m, int hops) {
                        if (hops >= shortest) return;
                        if (m == to) {
                            if (passes(to)) shortest = hops;
                            return;
                        }
                        if (hops > 0 && !passes(m)) return;
                        on[m] = 1;
                        for (int q : adj[m])
                            if (!on[q]) walk(q, hops + 1);
                        on[m] = 0;
                    };
                    walk(from, 0);
                    best[from] = shortest;
                }
                for (int from = 0; from < n; ++from)
                    ASSERT_EQ(f.map->RouteDistance(from, to, homeSide), best[from])
                        << "n " << n << " from " << from << " to " << to << " home " << homeSide;
            }
        }
    }
}

// The arrival zone of a side with no rear zone and no neighbour of its own:
// the entry zone toward the side's home direction over the map's own zones
// and size (30 x 30 cells): zone 0 on the north edge, 1 on the east, 2 on the
// west, all toward the contested map 1. A rear zone still comes first.
TEST(StrategicNode, ArrivalZoneByTheHomeDirection) {
    struct Case {
        int side;
        int direction;
        bool rear;  // a rear zone of the side as zone 3
        int expected;
    } cases[] = {
        {0, 6, false, 2},  // west: column below 3
        {1, 2, false, 1},  // east: column above 26
        {0, 0, false, 0},  // north: row below 3
        {1, 4, false, 1},  // south: none below; the furthest south, the first of the two on row 15
        {0, 6, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << " direction " << c.direction);
        StrategicFixture f;
        f.Node(0, 2).Node(1, 2);
        f.Zone(0, MakeZone(kEdgeZoneKind, 15, 0, 1));
        f.Zone(0, MakeZone(kEdgeZoneKind, 29, 15, 1));
        f.Zone(0, MakeZone(kEdgeZoneKind, 1, 15, 1));
        if (c.rear) f.Zone(0, MakeZone(10, 5, 5, c.side == 0 ? kRearZoneSide0 : kRearZoneSide1));
        f.Zone(1, MakeZone(kEdgeZoneKind, 0, 0, 0));
        gCampaignRules.homeDirection[c.side] = static_cast<uint8_t>(c.direction);
        f.map->SetMapSizeReader([](int, int* width, int* height) {
            *width = *height = 90;
            return true;
        });
        ASSERT_TRUE(f.Build());
        EXPECT_EQ(f.NodeOf(0).ChooseArrivalZone(c.side, 0, 0), c.expected);
    }
}

}  // namespace
