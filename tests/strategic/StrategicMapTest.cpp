// The strategic map's set-up, support orders, allowances, weather and random source.
#include <gtest/gtest.h>

#include "StrategicFixture.h"
#include "state/StratMapSections.h"
#include "strategic/StrategicAI.h"
#include "core/StateHasher.h"

namespace {

// Two nodes (0 side 0's home, 1 side 1's) joined; one BG a side.
struct TwoNodes : StrategicFixture {
    int a = -1, b = -1;
    TwoNodes() {
        Node(0, 0, 0).Node(1, 1, 1).Connect(0, 1);
        a = BG(0, 0);
        b = BG(1, 0);
        EXPECT_TRUE(Build());
        Place(a, 0);
        Place(b, 1);
    }
};

TEST(StrategicAllowances, ScaleByArrivalCount) {
    struct Case {
        int records;
        int expected[4];  // for allowances 0, 1, 2, 3
    };
    const Case cases[] = {
        {1, {0, 1, 1, 1}},
        {3, {0, 1, 1, 2}},
        {5, {0, 1, 2, 2}},
        {13, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        StrategicFixture f;
        f.Node(0, 0, 0);
        ASSERT_TRUE(f.Build());
        f.gs->scenario.arrivals[0].resize(static_cast<size_t>(c.records));
        f.gs->scenario.arrivals[1].resize(static_cast<size_t>(c.records));
        for (int a = 0; a < 4; ++a) {
            SideOrders& o = f.map->Orders(0);
            o.airResupplyAllowance = o.airSupportAllowance = o.mortarAllowance = o.navalAllowance = a;
            f.map->ScaleAllowances();
            EXPECT_EQ(o.airResupplyAllowance, c.expected[a]) << c.records << " records, allowance " << a;
            EXPECT_EQ(o.airSupportAllowance, c.expected[a]);
            EXPECT_EQ(o.mortarAllowance, c.expected[a]);
            EXPECT_EQ(o.navalAllowance, c.expected[a]);
        }
    }
}

// The day's tables through weather mode 0 (copied at the side's difficulty),
// then the night, weather 4 and the support-flag mask.
TEST(StrategicAllowances, DailyAllowancesMaskNightAndGroundedWeather) {
    StrategicFixture f;
    f.Node(0, 0, 0);
    gCampaignRules.days = 3;
    for (int s = 0; s < 2; ++s)
        for (int d = 0; d < kDifficultyLevels; ++d)
            for (int day = 0; day < 3; ++day) {
                gCampaignRules.airResupplyByDifficulty[s][d][day] = 4;
                gCampaignRules.airByDifficulty[s][d][day] = 5;
                gCampaignRules.mortarByDifficulty[s][d][day] = 6;
                gCampaignRules.navalByDifficulty[s][d][day] = 7;
            }
    gCampaignRules.dayWeather[2] = 4;
    gCampaignRules.nightTurn[1] = 1;
    gCampaignRules.assaultCrossing[1] = 1;
    f.gs->scenario.arrivals[0].resize(13);
    f.gs->scenario.arrivals[1].resize(13);
    f.gs->scenario.supportFlags[0] = 7;
    f.gs->scenario.supportFlags[1] = 2;  // mortar only: air support and naval/artillery masked
    ASSERT_TRUE(f.Build());
    const SideOrders* o = &f.map->Orders(0);
    EXPECT_EQ(o->airResupplyAllowance, 4);
    EXPECT_EQ(o->airSupportAllowance, 5);
    EXPECT_EQ(o->mortarAllowance, 6);
    EXPECT_EQ(o->navalAllowance, 7);
    o = &f.map->Orders(1);
    EXPECT_EQ(o->airResupplyAllowance, 4);  // re-supply is never masked
    EXPECT_EQ(o->airSupportAllowance, 0);
    EXPECT_EQ(o->mortarAllowance, 6);
    EXPECT_EQ(o->navalAllowance, 0);
    EXPECT_EQ(f.map->LinkPermission(0), 0);
    EXPECT_EQ(f.map->LinkPermission(1), 1);

    // Day 1 opens with its night turn: only the two air allowances drop to 0.
    f.gs->campaign.params.daysElapsed = 1;
    f.map->Orders(0).mortarAllowance = 2;
    ASSERT_TRUE(f.map->NewCampaign(f.gs.get()));
    EXPECT_TRUE(f.map->IsNightTurn());
    EXPECT_EQ(f.map->WeatherForDay(-1), 6);
    f.map->Orders(0).mortarAllowance = 2;
    f.map->SetDailyAllowances();
    EXPECT_EQ(f.map->Orders(0).airResupplyAllowance, 0);
    EXPECT_EQ(f.map->Orders(0).airSupportAllowance, 0);
    EXPECT_EQ(f.map->Orders(0).mortarAllowance, 2);

    // Day 2's weather 4 grounds both air allowances; clearing it reloads them.
    f.gs->campaign.params.daysElapsed = 2;
    ASSERT_TRUE(f.map->NewCampaign(f.gs.get()));
    EXPECT_EQ(f.map->Orders(0).airResupplyAllowance, 0);
    EXPECT_EQ(f.map->Orders(0).airSupportAllowance, 0);
    EXPECT_EQ(f.map->Orders(0).mortarAllowance, 6);
    f.map->ClearGroundedWeather();
    EXPECT_EQ(f.map->WeatherForDay(2), 0);
    EXPECT_EQ(f.map->Orders(0).airResupplyAllowance, 4);
    EXPECT_EQ(f.map->Orders(0).airSupportAllowance, 5);
}

// A grounded day clearing with three arrival records a side (allowances
// halved, plus 0.5, truncated): the air allowances come back scaled; the
// mortar and naval/artillery allowances keep what is left of the day's; a
// side whose scenario gives it no air support still has none.
TEST(StrategicAllowances, ClearedWeatherReloadsOnlyTheAirAllowances) {
    StrategicFixture f;
    f.Node(0, 0, 0);
    gCampaignRules.days = 1;
    for (int s = 0; s < 2; ++s)
        for (int d = 0; d < kDifficultyLevels; ++d) {
            gCampaignRules.airResupplyByDifficulty[s][d][0] = 4;
            gCampaignRules.airByDifficulty[s][d][0] = 5;
            gCampaignRules.mortarByDifficulty[s][d][0] = 6;
            gCampaignRules.navalByDifficulty[s][d][0] = 7;
        }
    gCampaignRules.dayWeather[0] = 4;
    f.gs->scenario.arrivals[0].resize(3);
    f.gs->scenario.arrivals[1].resize(3);
    f.gs->scenario.supportFlags[0] = 7;
    f.gs->scenario.supportFlags[1] = 2;  // mortar only
    ASSERT_TRUE(f.Build());
    struct Expected {
        int side, airResupply, air, mortar, naval;
    };
    auto check = [&](const char* when, const Expected (&table)[2]) {
        for (const Expected& e : table) {
            const SideOrders& o = f.map->Orders(e.side);
            EXPECT_EQ(o.airResupplyAllowance, e.airResupply) << when << ", side " << e.side;
            EXPECT_EQ(o.airSupportAllowance, e.air) << when << ", side " << e.side;
            EXPECT_EQ(o.mortarAllowance, e.mortar) << when << ", side " << e.side;
            EXPECT_EQ(o.navalAllowance, e.naval) << when << ", side " << e.side;
        }
    };
    // At the day's start: air grounded, 6 -> 3, 7 -> 4.
    check("grounded", {{0, 0, 0, 3, 4}, {1, 0, 0, 3, 0}});
    f.map->Orders(0).mortarAllowance = 2;  // one mortar use spent in the first turn
    f.map->ClearGroundedWeather();
    EXPECT_EQ(f.map->WeatherForDay(0), 0);
    // Cleared: 4 -> 2, 5 -> 3; side 1's air support stays masked.
    check("cleared", {{0, 2, 3, 2, 4}, {1, 2, 0, 3, 0}});
}

TEST(StrategicAllowances, DayZeroNightClearsOrdersOnly) {
    StrategicFixture f;
    f.Node(0, 0, 0);
    gCampaignRules.nightTurn[0] = 1;
    for (int d = 0; d < kDifficultyLevels; ++d) gCampaignRules.mortarByDifficulty[0][d][0] = 3;
    ASSERT_TRUE(f.Build());
    EXPECT_TRUE(f.map->IsNightTurn());
    EXPECT_EQ(f.map->Orders(0).mortarAllowance, -1);  // cleared to 0xFF, nothing loaded
    EXPECT_EQ(f.map->Orders(0).airStrikeMaps[0], 255);
}

// Weather mode 1 on a scripted shared table (a network game's Random): the
// expected codes follow the draws by hand, with two streaks of code 3 whose
// draws go unused.
TEST(StrategicWeather, RandomModeFollowsTheDraws) {
    StrategicFixture f;
    f.Node(0, 0, 0);
    ASSERT_TRUE(f.Build());
    f.context->network = true;
    const int16_t table[kSharedRandomNumbers] = {3,  7,  11, 13, 17, 19, 23,  29,  31,  37,  41,  43,  47,  53,  59,  61,
                                                 67, 71, 73, 79, 83, 89, 97, 101, 103, 107, 109, 113, 127, 131, 137, 139};
    f.map->SetSharedRandomTable(table);
    f.map->GenerateWeather(1);
    const int expected[kCampaignMaxDays] = {1, 4, 2, 1, 1, 2, 4, 0, 3, 3, 3, 3, 0, 2, 0, 0, 3, 3, 3, 3, 0, 2, 0, 1, 1};
    for (int d = 0; d < kCampaignMaxDays; ++d) EXPECT_EQ(f.map->DayWeatherTable(d), expected[d]) << "day " << d;
    EXPECT_EQ(f.map->SharedRandomIndex(), 25);  // one draw a day
}

TEST(StrategicRandom, NetworkPairsAndSinglePlay) {
    StrategicFixture f;
    f.Node(0, 0, 0);
    ASSERT_TRUE(f.Build());
    f.context->network = true;
    int16_t table[kSharedRandomNumbers];
    for (int i = 0; i < kSharedRandomNumbers; ++i) table[i] = static_cast<int16_t>(i + 1);
    f.map->SetSharedRandomTable(table);
    // (t0, t1), (t1, t2) ... (t31, t0), then (t0, t1) again.
    const int expected100[] = {2, 6, 12, 20};
    for (int v : expected100) EXPECT_EQ(f.map->Random(100), v);
    for (int i = 4; i < 31; ++i) f.map->Random(100);
    EXPECT_EQ(f.map->Random(100), (32 * 1) % 100);
    EXPECT_EQ(f.map->Random(100), 2);
    EXPECT_EQ(f.map->Random(0), 2);  // the table value itself
    EXPECT_EQ(f.map->Random(-3), 3);

    // Single play: GameRandom mod n; Random(0) a dice roll of two draws.
    f.context->network = false;
    SetRandomSeed(11);
    const int first = GameRandom() % 7;
    SetRandomSeed(11);
    EXPECT_EQ(f.map->Random(7), first);
    const uint64_t before = GameRandomDrawCount();
    const int roll = f.map->Random(0);
    EXPECT_EQ(GameRandomDrawCount() - before, 2u);
    EXPECT_GE(roll, 1);
    EXPECT_LE(roll, 511);
}

// Each of the six support kinds ordered, refused when listed, cancelled and
// ordered again; air strikes share air support's allowance, bombardments
// naval/artillery's.
TEST(StrategicSupport, OrderCancelReorderWithSharedAllowances) {
    TwoNodes f;
    SideOrders& o = f.map->Orders(0);
    o.airResupplyAllowance = 1;
    o.airSupportAllowance = 2;
    o.mortarAllowance = 1;
    o.navalAllowance = 1;

    EXPECT_TRUE(f.map->OrderAirResupply(0, 1));
    EXPECT_EQ(o.airResupplyAllowance, 0);
    EXPECT_FALSE(f.map->OrderAirResupply(0, 1));
    EXPECT_EQ(f.map->LastError(), 12);  // allowance first
    f.map->CancelAirResupply(0, 1);
    EXPECT_EQ(o.airResupplyAllowance, 1);
    EXPECT_EQ(o.airResupplyMaps[0], 255);
    EXPECT_TRUE(f.map->OrderAirResupply(0, 1));

    EXPECT_TRUE(f.map->OrderAirStrike(0, 1));
    EXPECT_FALSE(f.map->OrderAirStrike(0, 1));
    EXPECT_EQ(f.map->LastError(), 3);
    EXPECT_TRUE(f.map->HasAirStrike(0, 1));
    EXPECT_TRUE(f.map->AssignAirSupport(f.a));  // the second use of the shared allowance
    EXPECT_EQ(o.airSupportAllowance, 0);
    EXPECT_FALSE(f.map->AssignAirSupport(f.a));
    EXPECT_EQ(f.map->LastError(), 12);
    EXPECT_TRUE(f.map->HasAirSupport(f.a));
    f.map->RemoveAirSupport(f.a);
    EXPECT_FALSE(f.map->HasAirSupport(f.a));
    f.map->CancelAirStrike(0, 1);
    EXPECT_EQ(o.airSupportAllowance, 2);
    EXPECT_TRUE(f.map->AssignAirSupport(f.a));
    EXPECT_TRUE(f.map->OrderAirStrike(0, 1));

    EXPECT_TRUE(f.map->AssignMortarSupport(f.a));
    EXPECT_TRUE(f.map->HasMortarSupport(f.a));
    f.map->RemoveMortarSupport(f.a);
    EXPECT_EQ(o.mortarAllowance, 1);
    EXPECT_TRUE(f.map->AssignMortarSupport(f.a));

    EXPECT_TRUE(f.map->OrderBombardment(0, 1));
    EXPECT_TRUE(f.map->HasBombardment(0, 1));
    EXPECT_FALSE(f.map->OrderBombardment(0, 0));
    EXPECT_EQ(f.map->LastError(), 12);
    f.map->CancelBombardment(0, 1);
    EXPECT_EQ(o.navalAllowance, 1);
    EXPECT_TRUE(f.map->OrderBombardment(0, 0));
    EXPECT_EQ(o.bombardmentMaps[0], 0);
    EXPECT_EQ(o.navalAllowance, 0);

    // The other side's lists are untouched.
    EXPECT_EQ(f.map->Orders(1).airStrikeMaps[0], 255);
    EXPECT_EQ(f.map->Orders(1).airSupportBGs[0], -1);
}

// Naval/artillery support: no naval map for the side (11), and the
// allowance's 12 replaced by 11; nothing listed, the allowance kept.
TEST(StrategicSupport, NavalSupportErrors) {
    TwoNodes f;
    SideOrders& o = f.map->Orders(0);
    o.navalAllowance = 0;
    EXPECT_FALSE(f.map->AssignNavalSupport(f.a, 1));
    EXPECT_EQ(f.map->LastError(), 11);
    EXPECT_EQ(o.navalAllowance, 0);
    EXPECT_EQ(o.navalSupportBGs[0], -1);
    f.NodeOf(0).RemoveBG(f.a);
    o.navalAllowance = 2;
    EXPECT_FALSE(f.map->AssignNavalSupport(f.a, 1));
    EXPECT_EQ(f.map->LastError(), 11);  // on no node
    EXPECT_EQ(o.navalAllowance, 2);
}

// On a naval map: listed once (the allowance drops), refused a second time
// (10), cancelled and listed again; listed, the allowance exhausted: error 12
// stands, not the already-listed 10.
TEST(StrategicSupport, NavalSupportOnANavalMap) {
    TwoNodes f;
    const std::vector<std::string> saved = gStratMapLayout.navalMaps[0];
    gStratMapLayout.navalMaps[0] = {"1"};
    SideOrders& o = f.map->Orders(0);
    o.navalAllowance = 2;
    EXPECT_TRUE(f.map->AssignNavalSupport(f.a, 1));
    EXPECT_EQ(f.map->LastError(), -1);
    EXPECT_EQ(o.navalSupportBGs[0], f.a);
    EXPECT_EQ(o.navalAllowance, 1);
    EXPECT_FALSE(f.map->AssignNavalSupport(f.a, 1));
    EXPECT_EQ(f.map->LastError(), 10);
    // Cancelled: the entry and its allowance back; ordered again.
    f.map->RemoveNavalSupport(f.a);
    EXPECT_EQ(o.navalSupportBGs[0], -1);
    EXPECT_EQ(o.navalAllowance, 2);
    EXPECT_FALSE(f.map->HasNavalSupport(f.a));
    EXPECT_TRUE(f.map->AssignNavalSupport(f.a, 1));
    EXPECT_TRUE(f.map->HasNavalSupport(f.a));
    EXPECT_EQ(o.navalAllowance, 1);
    o.navalAllowance = 0;
    EXPECT_FALSE(f.map->AssignNavalSupport(f.a, 1));
    EXPECT_EQ(f.map->LastError(), 12);
    EXPECT_EQ(o.navalAllowance, 0);
    gStratMapLayout.navalMaps[0] = saved;
}

// An allowance above 10 (a save may carry one): the eleventh entry is
// refused with error 12 and the allowance stays.
TEST(StrategicSupport, TenEntriesTakenRefused) {
    TwoNodes f;
    SideOrders& o = f.map->Orders(0);
    o.airSupportAllowance = 12;
    for (int m = 0; m < kSupportEntries; ++m) ASSERT_TRUE(f.map->OrderAirStrike(0, 10 + m));
    EXPECT_EQ(o.airSupportAllowance, 2);
    EXPECT_FALSE(f.map->OrderAirStrike(0, 30));
    EXPECT_EQ(f.map->LastError(), 12);
    EXPECT_EQ(o.airSupportAllowance, 2);
    for (uint8_t m : o.airStrikeMaps) EXPECT_NE(m, 30);
    EXPECT_FALSE(f.map->HasAirStrike(0, 30));
}

TEST(StrategicSupport, ReturnUnusedAndDropSupport) {
    TwoNodes f;
    for (int d = 0; d < kDifficultyLevels; ++d) {
        gCampaignRules.airByDifficulty[0][d][0] = 1;
        gCampaignRules.mortarByDifficulty[0][d][0] = 2;
        gCampaignRules.airResupplyByDifficulty[0][d][0] = 1;
    }
    f.gs->scenario.arrivals[0].resize(13);
    f.gs->scenario.supportFlags[0] = 7;
    f.map->NewCampaign(f.gs.get());
    f.Place(f.a, 0);
    const int c = f.BG(0, 0);
    f.Place(c, 0);
    SideOrders& o = f.map->Orders(0);
    o.airSupportAllowance = 3;
    o.mortarAllowance = 3;
    o.airResupplyAllowance = 2;
    o.navalAllowance = 2;
    ASSERT_TRUE(f.map->AssignAirSupport(f.a));
    ASSERT_TRUE(f.map->AssignAirSupport(c));
    ASSERT_TRUE(f.map->AssignMortarSupport(f.a));
    ASSERT_TRUE(f.map->OrderAirResupply(0, 1));
    ASSERT_TRUE(f.map->OrderAirStrike(0, 1));
    ASSERT_TRUE(f.map->OrderBombardment(0, 1));
    f.map->ReturnUnusedSupport();
    // The first k entries (the day's table value) come back with their allowance.
    EXPECT_EQ(o.airSupportBGs[0], -1);
    EXPECT_EQ(o.airSupportBGs[1], c);
    EXPECT_EQ(o.airSupportAllowance, 1);  // 3, two BGs and the strike used, one BG returned
    EXPECT_EQ(o.mortarSupportBGs[0], -1);
    EXPECT_EQ(o.mortarAllowance, 3);
    EXPECT_EQ(o.airResupplyMaps[0], 255);
    EXPECT_EQ(o.airResupplyAllowance, 2);
    // Strikes and bombardments are emptied, nothing given back.
    EXPECT_EQ(o.airStrikeMaps[0], 255);
    EXPECT_EQ(o.bombardmentMaps[0], 255);
    EXPECT_EQ(o.navalAllowance, 1);

    // DropBGSupport: silent kinds lose the entry without the allowance.
    o.airSupportAllowance = 1;
    o.mortarAllowance = 1;
    ASSERT_TRUE(f.map->AssignMortarSupport(c));
    f.map->DropBGSupport(c, true, false, false);
    EXPECT_EQ(o.airSupportBGs[1], -1);
    EXPECT_EQ(o.airSupportAllowance, 1);
    EXPECT_EQ(o.mortarSupportBGs[0], -1);
    EXPECT_EQ(o.mortarAllowance, 1);
    f.map->RemoveAllSupport(c);  // nothing left: nothing changes
    EXPECT_EQ(o.airSupportAllowance, 1);
}

TEST(StrategicMapSetUp, ValidateNodes) {
    {
        StrategicFixture f;  // one node needs no home
        f.Node(0, 0);
        ASSERT_TRUE(f.Build());
        EXPECT_TRUE(f.map->ValidateNodes());
        EXPECT_EQ(f.map->LastError(), -1);
    }
    {
        StrategicFixture f;  // a limited home counts; side 1 has none
        f.Node(0, 0, 3).Node(1, 1).Connect(0, 1);
        ASSERT_TRUE(f.Build());
        EXPECT_FALSE(f.map->ValidateNodes());
        EXPECT_EQ(f.map->LastError(), 7);
    }
    {
        StrategicFixture f;  // map 2 cut off
        f.Node(0, 0, 0).Node(1, 1, 4).Node(2, 1).Connect(0, 1);
        ASSERT_TRUE(f.Build());
        EXPECT_FALSE(f.map->ValidateNodes());
        EXPECT_EQ(f.map->LastError(), 6);
    }
    {
        StrategicFixture f;
        f.Node(0, 0, 0).Node(1, 1, 1).Node(2, 1).Connect(0, 1).Connect(1, 2);
        ASSERT_TRUE(f.Build());
        EXPECT_TRUE(f.map->ValidateNodes());
    }
}

TEST(StrategicMapSetUp, NodesFollowTheMapOwnersAndAMissingZoneFileFails) {
    StrategicFixture f;
    f.Node(0, 0, 0).Node(2, 1, 1).Connect(0, 2);
    f.gs->scenario.mapOwner[1] = 255;
    gMaps.count = 4;
    f.gs->scenario.mapOwner[3] = 1;  // takes part, but has no battle data
    EXPECT_FALSE(f.Build());
    f.gs->scenario.mapOwner[3] = 255;
    ASSERT_TRUE(f.map->NewCampaign(f.gs.get()));
    ASSERT_EQ(f.map->Nodes().size(), 2u);
    EXPECT_EQ(f.map->Nodes()[0]->mapIndex, 0);
    EXPECT_EQ(f.map->Nodes()[1]->mapIndex, 2);
    EXPECT_EQ(f.NodeOf(0).neighbours[0], &f.NodeOf(2));
    EXPECT_EQ(f.NodeOf(2).home, 1);
}

TEST(StrategicHash, EqualMapsHashEqualAndAFieldShows) {
    TwoNodes f1;
    const uint64_t h1 = StrategicStateHash(*f1.map);
    const std::vector<StrategicHashGroup> g1 = StrategicStateHashGroups(*f1.map);
    f1.map->Orders(0).mortarAllowance += 1;
    EXPECT_NE(StrategicStateHash(*f1.map), h1);
    const std::vector<StrategicHashGroup> g2 = StrategicStateHashGroups(*f1.map);
    ASSERT_EQ(g1.size(), g2.size());
    for (size_t i = 0; i < g1.size(); ++i) EXPECT_EQ(g1[i].hash == g2[i].hash, std::string(g1[i].name) != "orders");
    f1.map->Orders(0).mortarAllowance -= 1;
    EXPECT_EQ(StrategicStateHash(*f1.map), h1);
    f1.Group(f1.a).strength = 100;  // the game state is part of it
    EXPECT_NE(StrategicStateHash(*f1.map), h1);
}


// The opponent group walks each opponent once: the built-in one, then a
// second one while attached (side and memory each).
TEST(StrategicHash, EachOpponentOnce) {
    TwoNodes f;
    ASSERT_NE(f.map->Opponent(), nullptr);
    f.map->Opponent()->memory[1] = EnemyMemory{2, 5, 3};
    StrategicAI second(0);
    second.memory[0] = EnemyMemory{1, 4, 2};
    f.map->SetSecondOpponent(&second);
    auto walk = [](StateHasher& h, const StrategicAI& ai) {
        h.I32(ai.Side());
        for (const EnemyMemory& e : ai.memory) {
            h.I32(e.turnOfDay);
            h.I32(e.day);
            h.I32(e.kind);
        }
    };
    StateHasher once;
    once.Bool(true);
    walk(once, *f.map->Opponent());
    walk(once, second);
    uint64_t group = 0;
    for (const StrategicHashGroup& g : StrategicStateHashGroups(*f.map))
        if (std::string(g.name) == "opponent") group = g.hash;
    EXPECT_EQ(group, once.Value());
    f.map->SetSecondOpponent(nullptr);
}

// Clear empties the nodes, deletes the opponent and lets go of the event log
// and a second opponent; a new campaign keeps both attachments and makes
// the opponent again.
TEST(StrategicMapSetUp, ClearDeletesTheOpponentAndDetaches) {
    TwoNodes f;
    StrategicAI second(0);
    f.map->SetSecondOpponent(&second);
    ASSERT_TRUE(f.map->NewCampaign(f.gs.get()));
    EXPECT_EQ(f.map->Observer(), &f.observer);
    EXPECT_EQ(f.map->SecondOpponent(), &second);
    ASSERT_NE(f.map->Opponent(), nullptr);
    f.map->Opponent()->TakeTurn(*f.map);
    EXPECT_EQ(f.map->Nodes().size(), 2u);

    f.map->Clear();
    EXPECT_EQ(f.map->Nodes().size(), 0u);
    EXPECT_EQ(f.map->Opponent(), nullptr);
    EXPECT_EQ(f.map->SecondOpponent(), nullptr);
    EXPECT_EQ(f.map->Observer(), nullptr);
    EXPECT_EQ(f.map->GetAIStance(), 2u);

    f.map->SetObserver(&f.observer);
    ASSERT_TRUE(f.map->NewCampaign(f.gs.get()));
    EXPECT_EQ(f.map->Nodes().size(), 2u);
    EXPECT_NE(f.map->Opponent(), nullptr);
}

}  // namespace
