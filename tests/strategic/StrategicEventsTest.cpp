// The end-of-turn events: clashes, movement through full nodes, strikes,
// redirections and the retreat after a lost battle.
#include <gtest/gtest.h>

#include "StrategicFixture.h"

namespace {

using EventList = std::vector<StrategicEvent>;

// Equal force levels across one connection: side 1's BG goes on, side 0's is
// forced back.
TEST(StrategicEvents, HeadOnClash) {
    StrategicFixture f;
    f.Node(0, 0, 0).Node(1, 1, 1).Connect(0, 1);
    const int a = f.BG(0, 0), b = f.BG(1, 0);
    ASSERT_TRUE(f.Build());
    f.Place(a, 0);
    f.Place(b, 1);
    ASSERT_TRUE(f.map->OrderMove(a, 1));
    ASSERT_TRUE(f.map->OrderMove(b, 0));
    f.map->EndTurn();
    EXPECT_EQ(f.map->TurnValue(a), 2);
    EXPECT_EQ(f.map->TurnValue(b), -1);
    EXPECT_EQ(f.NodeOf(0).bg[0], a);
    EXPECT_EQ(f.NodeOf(0).moveTarget[0], 255);
    EXPECT_EQ(f.NodeOf(0).bg[2], b);
    EXPECT_EQ(f.NodeOf(0).entryDirection[2], 1);
    EXPECT_EQ(f.NodeOf(1).bg[2], -1);
    // b is unknown to side 0: its move is not shown, the clash is.
    EXPECT_EQ(f.observer.events, (EventList{{12, 0, a, 0, -1, 0, -1}}));
    EXPECT_EQ(f.map->PendingCount(), 1);
}

// Three full nodes whose leading BGs move round a cycle all reach their
// targets, the last one through the pending arrival.
TEST(StrategicEvents, CycleOfFullNodes) {
    StrategicFixture f;
    f.Node(0, 0, 0).Node(1, 0).Node(2, 0).Connect(0, 1).Connect(1, 2).Connect(2, 0);
    int x[3], y[3];
    for (int m = 0; m < 3; ++m) {
        x[m] = f.BG(0, 0);
        y[m] = f.BG(0, 0);
    }
    ASSERT_TRUE(f.Build());
    for (int m = 0; m < 3; ++m) {
        f.Place(x[m], m);
        f.Place(y[m], m);
    }
    for (int m = 0; m < 3; ++m) ASSERT_TRUE(f.map->OrderMove(x[m], (m + 1) % 3));
    f.map->EndTurn();
    for (int m = 0; m < 3; ++m) {
        const StrategicNode& n = f.NodeOf(m);
        EXPECT_EQ(n.bg[0], y[m]) << m;
        EXPECT_EQ(n.bg[1], x[(m + 2) % 3]) << m;
        EXPECT_EQ(n.entryDirection[1], (m + 2) % 3) << m;
        EXPECT_EQ(n.pendingArrival[0].bg, -1);
        EXPECT_EQ(f.map->TurnValue(x[m]), -1);
    }
    EXPECT_EQ(f.observer.events.size(), 3u);  // three moves of the local side
}

// A move into a full node that does not move on is blocked (turn value 0, event 11).
TEST(StrategicEvents, BlockedMove) {
    // Into a full map later in the list, and into one earlier in the list
    // (handled before the mover's own map): the move is cancelled either way
    // and the BG keeps its place.
    const struct {
        int from, to;
    } cases[] = {{0, 1}, {1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        StrategicFixture f;
        f.Node(0, 0, 0).Node(1, 0).Connect(0, 1);
        const int a = f.BG(0, 0), b = f.BG(0, 0), d = f.BG(0, 0);
        ASSERT_TRUE(f.Build());
        f.Place(a, c.from);
        f.Place(b, c.to);
        f.Place(d, c.to);
        ASSERT_TRUE(f.map->OrderMove(a, c.to));
        f.map->EndTurn();
        EXPECT_EQ(f.NodeOf(c.from).bg[0], a);
        EXPECT_EQ(f.NodeOf(c.to).pendingArrival[0].bg, -1);
        EXPECT_EQ(f.map->TurnValue(a), 0);
        EXPECT_EQ(f.observer.events, (EventList{{11, 0, a, c.from, -1, 0, -1}}));
    }
}

// A local air strike on a map where both sides stand, every draw scripted
// through the shared table: the own moving BG loses 162, the enemy's moving
// BG 228 with its move cancelled; the enemy is unidentified.
TEST(StrategicEvents, AirStrikeOnAMixedMap) {
    StrategicFixture f;
    f.Node(0, 2).Node(1, 1, 1).Node(2, 0, 0).Connect(0, 1).Connect(0, 2);
    const int a = f.BG(0, 0), b = f.BG(1, 0);
    ASSERT_TRUE(f.Build());
    f.Place(a, 0);
    f.Place(b, 0);
    f.HoldZone(0, 1, 0);
    f.HoldZone(0, 0, 1);
    ASSERT_TRUE(f.map->OrderMove(a, 2));
    ASSERT_TRUE(f.map->OrderMove(b, 1));
    f.map->Orders(0).airSupportAllowance = 1;
    ASSERT_TRUE(f.map->OrderAirStrike(0, 0));
    f.context->network = true;
    int16_t table[kSharedRandomNumbers];
    for (int16_t& v : table) v = 1;
    table[1] = 100;  // a's d = 1 x 100 mod 162; then b's roll 100 < 350 cancels
    table[2] = 5;    // b's d = 5 x 1 mod 228
    f.map->SetSharedRandomTable(table);
    f.NodeOf(0).ApplyStrikes();
    EXPECT_EQ(f.Group(a).strength, 350);
    EXPECT_EQ(f.Group(b).strength, 284);
    EXPECT_EQ(f.map->TurnValue(a), -1);
    EXPECT_EQ(f.map->TurnValue(b), 4);
    EXPECT_EQ(f.NodeOf(0).moveTarget[2], 255);
    EXPECT_EQ(f.NodeOf(0).moveTarget[0], 2);
    EXPECT_EQ(f.observer.events, (EventList{{20, 0, a, 0, -1, 0, -1}, {18, 1, -1, 0, -1, -1, -1}}));
    EXPECT_EQ(f.map->SharedRandomIndex(), 3);
}

// Posting by striker and knowledge: the same strike seen from each side,
// with the enemy BG known or not.
TEST(StrategicEvents, StrikePostingByStrikerAndKnowledge) {
    struct Case {
        int local;
        int known;
        EventList expected;
    };
    // Side 0 strikes map 0 where a (side 0, still) and b (side 1, still) stand;
    // every d is 1 (table of ones): a posts 20, b (not moving) posts nothing more.
    for (const Case& c : {Case{0, -1, {{20, 0, 0, 0, -1, 0, -1}}}, Case{1, -1, {}}, Case{1, 1, {{22, 0, 0, 0, -1, 0, -1}}}}) {
        StrategicFixture f;
        f.Node(0, 2);
        const int a = f.BG(0, 0), b = f.BG(1, 0);
        ASSERT_TRUE(f.Build());
        f.Place(a, 0);
        f.Place(b, 0);
        f.context->localSide = c.local;
        f.NodeOf(0).known[0] = c.known;
        f.map->Orders(0).airSupportAllowance = 1;
        ASSERT_TRUE(f.map->OrderAirStrike(0, 0));
        f.context->network = true;
        int16_t table[kSharedRandomNumbers];
        for (int16_t& v : table) v = 1;
        f.map->SetSharedRandomTable(table);
        f.NodeOf(0).ApplyStrikes();
        EXPECT_EQ(f.observer.events, c.expected) << "local " << c.local << " known " << c.known;
        EXPECT_EQ(f.Group(a).strength, 431);  // 512 - 81
        EXPECT_EQ(f.Group(b).strength, 398);  // 512 - 114
    }
}

TEST(StrategicEvents, BombardmentWithoutMovers) {
    StrategicFixture f;
    f.Node(0, 0, 0).Node(1, 1, 1).Connect(0, 1);
    const int b = f.BG(1, 0);
    ASSERT_TRUE(f.Build());
    f.Place(b, 1);
    f.map->Orders(0).navalAllowance = 1;
    ASSERT_TRUE(f.map->OrderBombardment(0, 1));
    const uint64_t draws = GameRandomDrawCount();
    f.NodeOf(1).ApplyStrikes();
    EXPECT_EQ(GameRandomDrawCount(), draws);
    EXPECT_EQ(f.Group(b).strength, 512);
    EXPECT_EQ(f.observer.events, (EventList{{29, 0, -1, 1, -1, -1, -1}}));
    f.observer.events.clear();
    f.context->localSide = 1;  // the enemy's bombardment of nothing is not shown
    f.NodeOf(1).ApplyStrikes();
    EXPECT_TRUE(f.observer.events.empty());
}

// The local side's bombardment of a map where enemy BGs move off: an enemy
// counts as known when the local side sees it there as the screen shows it:
// both enemy slots filled (the demo campaign's first turn on River Crossing),
// its see-enemy option, or reconnaissance. Each hit posts 19 with its BG;
// only an enemy it cannot see posts 29 without one.
TEST(StrategicEvents, BombardmentNamesTheEnemiesTheLocalSideSees) {
    struct Case {
        int enemies;
        bool seeEnemy;
        int known;
        std::vector<int> codes;
    } cases[] = {
        {2, false, -1, {19, 19}},
        {1, false, -1, {29}},
        {1, true, -1, {19}},
        {1, false, 1, {19}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enemies << " enemies, see " << c.seeEnemy << ", known " << c.known);
        StrategicFixture f;
        f.Node(0, 0, 0).Node(1, 1, 1).Connect(0, 1);
        std::vector<int> enemies;
        for (int i = 0; i < c.enemies; ++i) enemies.push_back(f.BG(1, 0));
        ASSERT_TRUE(f.Build());
        for (int b : enemies) {
            f.Place(b, 1);
            ASSERT_TRUE(f.map->OrderMove(b, 0));
        }
        f.gs->campaign.params.options.seeEnemy[0] = c.seeEnemy ? 1 : 0;
        f.NodeOf(1).known[2] = c.known;
        f.map->Orders(0).navalAllowance = 1;
        ASSERT_TRUE(f.map->OrderBombardment(0, 1));
        f.context->network = true;
        int16_t table[kSharedRandomNumbers];
        for (int16_t& v : table) v = 1;
        f.map->SetSharedRandomTable(table);
        f.NodeOf(1).ApplyStrikes();
        EventList expected;
        for (size_t i = 0; i < c.codes.size(); ++i) {
            const bool named = c.codes[i] == 19;
            expected.push_back({c.codes[i], 1, named ? enemies[i] : -1, 1, -1, named ? static_cast<int>(i) : -1, -1});
        }
        EXPECT_EQ(f.observer.events, expected);
    }
}

// Two edge zones toward the only neighbour: every option is the old target,
// so no redirection happens (one draw, no event).
TEST(StrategicEvents, RedirectionWithoutAnotherOption) {
    StrategicFixture f;
    f.Node(0, 0, 0).Node(1, 0);
    f.Zone(0, MakeZone(kEdgeZoneKind, 0, 0, 1)).Zone(0, MakeZone(kEdgeZoneKind, 0, 5, 1));
    f.Zone(1, MakeZone(kEdgeZoneKind, 0, 0, 0));
    const int a = f.BG(0, 0);
    ASSERT_TRUE(f.Build());
    f.Place(a, 0);
    gCampaignRules.redirect[0][0] = 100;
    ASSERT_TRUE(f.map->OrderMove(a, 1));
    const uint64_t draws = GameRandomDrawCount();
    f.map->RedirectMoves();
    EXPECT_EQ(GameRandomDrawCount() - draws, 1u);
    EXPECT_EQ(f.NodeOf(0).moveTarget[0], 1);
    EXPECT_EQ(f.map->TurnValue(a), -1);
    EXPECT_TRUE(f.observer.events.empty());
}

TEST(StrategicEvents, RedirectionTakesAnotherNeighbour) {
    StrategicFixture f;
    f.Node(0, 0, 0).Node(1, 0).Node(2, 0).Connect(0, 1).Connect(0, 2);
    const int a = f.BG(0, 0);
    ASSERT_TRUE(f.Build());
    f.Place(a, 0);
    gCampaignRules.redirect[0][0] = 100;
    ASSERT_TRUE(f.map->OrderMove(a, 1));
    f.map->RedirectMoves();
    EXPECT_EQ(f.NodeOf(0).moveTarget[0], 2);
    EXPECT_EQ(f.map->TurnValue(a), 1);
    EXPECT_EQ(f.observer.events, (EventList{{10, 0, a, 0, 2, 0, -1}}));
}

// The retreat codes: by which slots retreat to a friendly neighbour (R) or
// go off the map through a held rear zone (G).
TEST(StrategicEvents, ApplyDefeatCodes) {
    struct Case {
        int strength0, strength1;  // 0: slot empty
        bool friendlyNeighbour, rearZone;
        int code;
    };
    const Case cases[] = {
        {512, 0, true, false, 2},   {512, 0, false, true, 1},  {100, 0, true, false, 1},
        {512, 512, true, false, 9}, {100, 512, true, false, 7}, {512, 100, true, false, 5},
        {100, 100, true, false, 4}, {512, 512, false, true, 4}, {512, 512, false, false, 4},
    };
    for (const Case& c : cases) {
        StrategicFixture f;
        f.Node(0, 2).Node(1, c.friendlyNeighbour ? 0 : 1, 0).Connect(0, 1);
        if (c.rearZone) f.Zone(0, MakeZone(10, 3, 3, kRearZoneSide0));
        const int a = f.BG(0, 0, c.strength0);
        const int b = c.strength1 ? f.BG(0, 0, c.strength1) : -1;
        ASSERT_TRUE(f.Build());
        f.HoldZone(0, 0, 0);  // side 0 can leave toward map 1
        if (c.rearZone) f.HoldZone(0, 1, 0);
        f.Place(a, 0);
        if (b != -1) f.Place(b, 0);
        f.gs->scenario.supplyLevel[0] = 2;
        f.Group(a).supplyLevel = 0;
        const int code = f.NodeOf(0).ApplyDefeat(a, f.gs.get());
        EXPECT_EQ(code, c.code) << c.strength0 << "/" << c.strength1 << " " << c.friendlyNeighbour << c.rearZone;
        if (c.code == 2) {
            EXPECT_EQ(f.NodeOf(1).bg[0], a);
            EXPECT_EQ(f.NodeOf(1).slotFlags[0] & kSlotMoveBarred, kSlotMoveBarred);
            EXPECT_EQ(f.NodeOf(1).known[0], 2);
            EXPECT_EQ(f.NodeOf(1).entryDirection[0], 0);
            EXPECT_EQ(f.Group(a).strength, 342);
        }
        if (c.rearZone && c.strength1 == 0) {
            // Off the map through the rear zone: it resupplies at the side's
            // scenario level, as after a load.
            EXPECT_EQ(f.NodeOf(0).bg[0], -1);
            EXPECT_EQ(f.Group(a).supplyLevel, 2);
        }
    }
    StrategicFixture f;
    f.Node(0, 0, 0);
    ASSERT_TRUE(f.Build());
    EXPECT_EQ(f.NodeOf(0).ApplyDefeat(-1, f.gs.get()), 0);
}

}  // namespace
