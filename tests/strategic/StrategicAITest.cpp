// The strategic computer opponent: its stance, map values, targets,
// crowding, move and support orders, its memory of the enemy, and the
// second opponent of the local side.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "state/RosterRecords.h"
#include "state/StratMapSections.h"
#include "strategic/StrategicNode.h"
#include "StrategicFixture.h"

// The tests' way into the opponent's inner tables.
struct StrategicAITestAccess {
    static void SetOwn(StrategicAI& ai, std::initializer_list<int> bgs) {
        ai.ownCount_ = 0;
        for (int b : bgs) ai.own_[ai.ownCount_++] = b;
    }
    static void SetValue(StrategicAI& ai, int bg, int32_t value) { ai.bgValues_[bg] = value; }
    // The BG's candidate list from the front: first steps only (scores 0).
    static void SetFirstSteps(StrategicAI& ai, int bg, std::initializer_list<int> steps) {
        int k = 0;
        for (AICandidate& c : ai.candidates_[bg]) c = AICandidate{};
        for (int s : steps) {
            ai.candidates_[bg][k].map = static_cast<uint8_t>(s);
            ai.candidates_[bg][k++].firstStep = static_cast<uint8_t>(s);
        }
    }
    static void SetTarget(StrategicAI& ai, int bg, int target) { ai.targets_[bg] = static_cast<uint8_t>(target); }
    static void ResolveCrowding(StrategicAI& ai, const StrategicMap& map) { ai.ResolveCrowding(map); }
    static int FindConflict(StrategicAI& ai, const StrategicMap& map) { return ai.FindConflict(map); }
    static bool Paired(const StrategicAI& ai, int a, int b) { return ai.crowding_[a][b] != 0; }
    static void YieldToStronger(StrategicAI& ai, const StrategicMap& map) { ai.YieldToStronger(map); }
};

namespace {

// The BG's team value (one roster team worth `value`).
void SetTeamValue(StrategicFixture& f, int bg, int32_t value) {
    auto team = std::make_unique<RosterTeam>();
    team->data.pointValue = value;
    f.Group(bg).roster.teams.clear();
    f.Group(bg).roster.teams.push_back(std::move(team));
}

// The BG in its side's arrival list.
void Arrive(StrategicFixture& f, int bg) {
    BGArrival a;
    a.bgIndex = f.Group(bg).tableIndex;
    f.gs->scenario.arrivals[f.Group(bg).side].push_back(a);
}

// A line 0 - 1 - 2: map 0 of `owner0`, map 1 of side 1, map 2 of side 0.
// BG x (side 1, kind 1, wear `wear`) on map 0, BG e (side 0, kind 1) on
// map 2, 500 each; each side counter 1. The built-in opponent plays side 1.
struct LineFixture : StrategicFixture {
    int x = -1, e = -1;
    explicit LineFixture(int owner0 = 1, int wear = 0, int localSide = 0) {
        gCampaignRules.days = 3;
        gCampaignRules.turnsPerDay = 3;
        gs->scenario.lastTurn = 8;
        gs->campaign.params.localSide = static_cast<uint8_t>(localSide);
        context->localSide = localSide;
        // Played by side 0 the line is mirrored: the opponent's BG starts on map 0.
        const int ai = 1 - localSide;
        Node(0, owner0 == 2 ? 2 : (owner0 == 1 ? ai : 1 - ai)).Node(1, ai).Node(2, 1 - ai).Connect(0, 1).Connect(1, 2);
        x = BG(ai, 1, 512, 2, 2, wear);
        e = BG(1 - ai, 1);
        EXPECT_TRUE(Build());
        Place(x, 0);
        Place(e, 2);
        for (int b : {x, e}) {
            SetTeamValue(*this, b, 500);
            Arrive(*this, b);
        }
        map->AddSideCounter(0, 1);
        map->AddSideCounter(1, 1);
    }
};

// UpdateStance: the strength ratio r = own x 100 / enemy, then the side's
// last battle score for r 51..149 (mirrored for side 1).
TEST(StrategicAI, StanceTable) {
    struct Case {
        int side, own, enemy, score, stance;
    };
    const Case cases[] = {
        {1, 100, 0, 0, 4},   {1, 300, 100, 0, 4}, {1, 299, 100, 0, 3}, {1, 200, 100, 0, 3}, {1, 199, 100, 0, 2},
        {1, 150, 100, 0, 2}, {1, 50, 100, 3, 1},  {1, 0, 100, 0, 1},   {1, 149, 100, 0, 2}, {0, 51, 100, 1, 3},
        {0, 100, 100, 2, 3}, {0, 100, 100, 3, 4}, {0, 100, 100, 4, 4}, {0, 100, 100, -1, 1}, {0, 100, 100, -2, 1},
        {0, 100, 100, -3, 0}, {0, 100, 100, -4, 0}, {0, 100, 100, 5, 2}, {1, 100, 100, -1, 3}, {1, 100, 100, -2, 3},
        {1, 100, 100, -3, 4}, {1, 100, 100, -4, 4}, {1, 100, 100, 1, 1}, {1, 100, 100, 2, 1}, {1, 100, 100, 3, 0},
        {1, 100, 100, 4, 0}, {1, 100, 100, -5, 2},
    };
    for (const Case& c : cases) {
        StrategicFixture f;
        f.Node(0, 0).Node(1, 1).Connect(0, 1);
        const int own = f.BG(c.side, 1), enemy = f.BG(1 - c.side, 1);
        ASSERT_TRUE(f.Build());
        f.Place(own, c.side);
        f.Place(enemy, 1 - c.side);
        SetTeamValue(f, own, c.own);
        SetTeamValue(f, enemy, c.enemy);
        Arrive(f, own);
        Arrive(f, enemy);
        f.gs->campaign.statsA[c.side].scoreCode = c.score;
        StrategicAI ai(c.side);
        ai.Collect(*f.map);
        ai.UpdateStance(*f.map);
        EXPECT_EQ(ai.Stance(), c.stance) << "side " << c.side << " own " << c.own << " enemy " << c.enemy << " score "
                                         << c.score;
    }
}

// A BG named twice in its arrival list counts once; a BG off the map not at
// all. The enemy's list the same: a BG named twice there adds its strength
// once to the enemy total (the stance would otherwise see a stronger enemy).
TEST(StrategicAI, CollectTakesEachArrivalOnce) {
    LineFixture f;
    Arrive(f, f.x);
    Arrive(f, f.e);
    const int away = f.BG(1, 2);
    SetTeamValue(f, away, 900);
    Arrive(f, away);
    StrategicAI ai(1);
    ai.Collect(*f.map);
    EXPECT_EQ(ai.OwnCount(), 1);
    EXPECT_EQ(ai.OwnBG(0), f.x);
    EXPECT_EQ(ai.SideTotal(0), 500);
    EXPECT_EQ(ai.SideTotal(1), 500);
}

// Two maps joined: 0 of side 0 (value 9 before bridge and home: 7, +1 for
// the neighbour, +1 as it is the opponent's), 1 of side 1, the opponent's
// (-6 x 1 with an enemy on the map, +1, +5 for the other owner's neighbour).
struct ValueFixture : StrategicFixture {
    int enemy = -1;
    ValueFixture() {
        gCampaignRules.turnsPerDay = 3;
        Node(0, 0).Node(1, 1).Connect(0, 1);
        enemy = BG(0, 1);
        EXPECT_TRUE(Build());
        map->AddSideCounter(0, 1);
    }
};

TEST(StrategicAI, MapValuesWithBridges) {
    struct Case {
        int holder, flags, kind;
        float value;  // of map 0
    };
    const Case cases[] = {
        {1, 3, 0, 29.0f},  // the opponent holds it with the charge laid: 20
        {1, 2, 0, 29.0f},  {0, 2, 0, 14.0f},  // someone else's charge: not standing, not repaired: 5
        {0, 1, 0, 24.0f},  {1, 1, 0, 24.0f},  // standing: 15
        {1, 4, 0, 19.0f},  {0, 4, 0, 19.0f},  // under repair: 10
        {1, 0, 0, 8.0f},   {0, 0, 0, 14.0f},  {255, 0, 0, 14.0f},  // down: -1 for its holder, else 5
        {1, 3, 2, 49.0f},  {1, 0, 2, 7.0f},   {0, 1, 2, 39.0f},    // kind 2 doubles
    };
    for (const Case& c : cases) {
        ValueFixture f;
        auto bridge = std::make_unique<StrategicBridge>();
        bridge->holder = static_cast<uint8_t>(c.holder);
        bridge->flags = static_cast<int16_t>(c.flags);
        bridge->kind = static_cast<int16_t>(c.kind);
        f.NodeOf(0).bridge = std::move(bridge);
        StrategicAI ai(1);
        ai.ComputeMapValues(*f.map);
        EXPECT_EQ(ai.MapValue(0), c.value) << c.holder << " " << c.flags << " " << c.kind;
        EXPECT_EQ(ai.MapValue(1), 0.0f);
    }
    ValueFixture f;
    StrategicAI ai(1);
    ai.ComputeMapValues(*f.map);
    EXPECT_EQ(ai.MapValue(0), 9.0f);  // no bridge
    f.map->AddSideCounter(0, -1);     // no enemy BG left: own maps -6 x 50
    ai.ComputeMapValues(*f.map);
    EXPECT_EQ(ai.MapValue(1), -294.0f);
}

TEST(StrategicAI, MapValuesWithHomes) {
    struct Case {
        const char* what;
        int map, home, turnsPerDay;
        bool enemyInFirstSlot;
        float value;
    };
    const Case cases[] = {
        {"no home", 1, 255, 3, false, 0.0f},
        {"the enemy's home, enemy-held", 0, 0, 3, false, 11.0f},
        {"the enemy's home, held", 1, 0, 3, false, 3.0f},
        {"own limited home, held", 1, 4, 3, false, 3.0f},
        {"the enemy's limited home, enemy-held", 0, 3, 3, false, 11.0f},
        {"own home, enemy-held", 0, 1, 3, false, 10.0f},
        {"own home, last turn of the day", 1, 1, 1, true, -5.0f},
        {"own home, the enemy in its first slot", 1, 1, 3, true, 15.0f},
        {"own home, quiet", 1, 1, 3, false, -1.0f},
    };
    for (const Case& c : cases) {
        ValueFixture f;
        f.NodeOf(c.map).home = static_cast<uint8_t>(c.home);
        if (c.enemyInFirstSlot) f.Place(f.enemy, 1);
        gCampaignRules.turnsPerDay = c.turnsPerDay;
        StrategicAI ai(1);
        ai.ComputeMapValues(*f.map);
        EXPECT_EQ(ai.MapValue(c.map), c.value) << c.what;
    }
}

// Stance 2 (500 against 500, no score). Map values: 0 -5, 1 2, 2 9; less
// the distance from map 0: -5, 1, 7; kind 1 (weight 2 < 4) takes 10 on the
// opponent's maps 0 and 1: 5, 11, 7. The best is map 1, on the way to the
// enemy's map 2: x moves there, as the strongest of its group in the
// alternative form (turn state 0).
TEST(StrategicAI, MovesTowardTheEnemy) {
    LineFixture f;
    StrategicAI& ai = *f.map->Opponent();
    ai.TakeTurn(*f.map);
    EXPECT_EQ(ai.Stance(), 2);
    const AICandidate* c = ai.Candidates(f.x);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c[0], (AICandidate{11.0f, 1, 1}));
    EXPECT_EQ(c[1], (AICandidate{7.0f, 2, 1}));
    EXPECT_EQ(c[2], (AICandidate{5.0f, 0, 0}));
    EXPECT_EQ(ai.Target(f.x), 1);
    EXPECT_EQ(ai.TargetOfBG(f.x), 1);
    EXPECT_EQ(f.NodeOf(0).moveTarget[2], 1);
    EXPECT_EQ(f.map->TurnState(f.x), 0);
    EXPECT_EQ(ai.ConflictRounds(), 0);
    EXPECT_TRUE(f.context->diagnostics.empty());
}

// Map 0 contested: values 9, 6, 9; x worn (need 9 on its own map, -9
// elsewhere): 9 + 9 = 18, 5 + 10 - 9 = 6, 7 - 9 = -2. Its best is its own
// map, which no move reaches: with a need of 9 it holds (turn state 3). (It
// came from nowhere onto a contested map: no entry option leads out, so the
// other candidates have no first step.)
TEST(StrategicAI, HoldsOnItsOwnMapWhenWorn) {
    LineFixture f(2, 400);
    StrategicAI& ai = *f.map->Opponent();
    ai.TakeTurn(*f.map);
    EXPECT_EQ(ai.Candidates(f.x)[0], (AICandidate{18.0f, 0, 0}));
    EXPECT_EQ(ai.Candidates(f.x)[1], (AICandidate{6.0f, 1, 255}));
    EXPECT_EQ(ai.Candidates(f.x)[2], (AICandidate{-2.0f, 2, 255}));
    EXPECT_EQ(ai.Target(f.x), 0);
    EXPECT_EQ(f.map->TurnState(f.x), 3);
    EXPECT_EQ(f.NodeOf(0).moveTarget[2], 255);
    // Less worn (need 2): no hold.
    LineFixture g(2, 200);
    g.map->Opponent()->TakeTurn(*g.map);
    EXPECT_EQ(g.map->TurnState(g.x), -1);
}

// Every map the opponent's own: the search for a better target runs into the
// end of the list; the line goes to the map's diagnostic hook.
TEST(StrategicAI, ExhaustedListGoesToTheDiagnosticHook) {
    StrategicFixture f;
    f.Node(0, 1).Node(1, 1).Connect(0, 1);
    const int x = f.BG(1, 1);
    ASSERT_TRUE(f.Build());
    f.Place(x, 0);
    Arrive(f, x);
    f.map->Opponent()->TakeTurn(*f.map);
    ASSERT_EQ(f.context->diagnostics.size(), 1u);
    EXPECT_EQ(f.context->diagnostics[0], "Exhausted list trying to find better region\n");
}

// Maps: 0 the opponent's, 1 and 3 the enemy's holding an opponent's BG each
// (p, q), 2 the enemy's without one. X and Y share map 1 and X keeps it
// (fewer enemy-held alternatives are a tie at 1, X's lower value decides);
// Y moves to map 2; W and V share map 3, V keeps it (no enemy-held
// alternative) and W moves to map 1, beside X again. Now Y, paired with X
// since the first round, has the fewest alternatives (none) and keeps its
// own way, map 2, which neither X nor W holds: the conflict on map 1 stays
// and the loop ends after 200 resolutions.
TEST(StrategicAI, ConflictLoopStopsAfter200Resolutions) {
    StrategicFixture f;
    f.Node(0, 1).Node(1, 0).Node(2, 0).Node(3, 0).Connect(0, 1).Connect(0, 2).Connect(0, 3);
    const int X = f.BG(1, 1), Y = f.BG(1, 1), W = f.BG(1, 1), V = f.BG(1, 1), p = f.BG(1, 1), q = f.BG(1, 1);
    ASSERT_TRUE(f.Build());
    f.Place(p, 1);
    f.Place(q, 3);
    StrategicAI ai(1);
    StrategicAITestAccess::SetOwn(ai, {X, Y, W, V});
    StrategicAITestAccess::SetValue(ai, X, 100);
    StrategicAITestAccess::SetValue(ai, Y, 200);
    StrategicAITestAccess::SetValue(ai, W, 300);
    StrategicAITestAccess::SetValue(ai, V, 300);
    StrategicAITestAccess::SetFirstSteps(ai, X, {1, 3, 0});
    StrategicAITestAccess::SetFirstSteps(ai, Y, {1, 2, 0});
    StrategicAITestAccess::SetFirstSteps(ai, W, {3, 1, 2, 0});
    StrategicAITestAccess::SetFirstSteps(ai, V, {3, 0});
    SetRandomSeed(5);
    StrategicAITestAccess::ResolveCrowding(ai, *f.map);
    EXPECT_EQ(ai.ConflictRounds(), kAIConflictRounds);
    EXPECT_EQ(ai.Candidates(X)[0].firstStep, 1);
    EXPECT_EQ(ai.Candidates(Y)[0].firstStep, 2);
    EXPECT_EQ(ai.Candidates(W)[0].firstStep, 1);
    EXPECT_EQ(ai.Candidates(W)[1].firstStep, 0);  // map 2 dropped, the list closed up
    EXPECT_EQ(ai.Candidates(W)[2], AICandidate{});
    EXPECT_EQ(ai.Candidates(V)[0].firstStep, 3);
    EXPECT_EQ(GetRandomSeed(), 5);  // no tie reached the coin
}

// A conflict pairs the BG found with itself as well as with the BGs sharing
// its first step, so the keeper is always chosen among the paired BGs
// (there is no case of no keeper); BGs on other first steps stay unpaired.
TEST(StrategicAI, ConflictPairsTheBGWithItself) {
    StrategicFixture f;
    f.Node(0, 1).Node(1, 0).Node(2, 0).Connect(0, 1).Connect(0, 2);
    const int X = f.BG(1, 1), Y = f.BG(1, 1), Z = f.BG(1, 1), p = f.BG(1, 1);
    ASSERT_TRUE(f.Build());
    f.Place(p, 1);
    StrategicAI ai(1);
    StrategicAITestAccess::SetOwn(ai, {X, Y, Z});
    StrategicAITestAccess::SetFirstSteps(ai, X, {1, 0});
    StrategicAITestAccess::SetFirstSteps(ai, Y, {1, 0});
    StrategicAITestAccess::SetFirstSteps(ai, Z, {2, 0});
    ASSERT_EQ(StrategicAITestAccess::FindConflict(ai, *f.map), X);
    EXPECT_TRUE(StrategicAITestAccess::Paired(ai, X, X));
    EXPECT_TRUE(StrategicAITestAccess::Paired(ai, X, Y));
    EXPECT_FALSE(StrategicAITestAccess::Paired(ai, X, Z));
}

// Two BGs of equal value and equal alternatives crowd onto one map: the
// coin decides, drawn once; the same seed gives the same keeper.
TEST(StrategicAI, CrowdingTieDrawsOnce) {
    int keepers[2] = {-1, -1};
    for (int run = 0; run < 2; ++run) {
        StrategicFixture f;
        f.Node(0, 1).Node(1, 0).Connect(0, 1);
        const int X = f.BG(1, 1), Y = f.BG(1, 1), p = f.BG(1, 1);
        ASSERT_TRUE(f.Build());
        f.Place(p, 1);
        StrategicAI ai(1);
        StrategicAITestAccess::SetOwn(ai, {X, Y});
        StrategicAITestAccess::SetFirstSteps(ai, X, {1, 0});
        StrategicAITestAccess::SetFirstSteps(ai, Y, {1, 0});
        SetRandomSeed(11);
        GameRandom();
        const int32_t afterOne = GetRandomSeed();
        SetRandomSeed(11);
        StrategicAITestAccess::ResolveCrowding(ai, *f.map);
        EXPECT_EQ(GetRandomSeed(), afterOne);
        EXPECT_EQ(ai.ConflictRounds(), 1);
        const bool xKept = ai.Candidates(X)[0].firstStep == 1;
        EXPECT_EQ(ai.Candidates(xKept ? Y : X)[0].firstStep, 255);  // nothing else off its own maps
        keepers[run] = xKept ? X : Y;
    }
    EXPECT_EQ(keepers[0], keepers[1]);
}

// Both of the opponent's slots on map 1 are taken (a 100, c `weak`); b, on
// map 0 with value 126, targets map 1. The weaker stays when 126 > weak x 5 / 4.
TEST(StrategicAI, WeakerYieldsAtFiveQuarters) {
    struct Case {
        int weak;
        bool stays;
    };
    for (const Case& c : {Case{100, true}, Case{101, false}, Case{90, true}}) {
        StrategicFixture f;
        f.Node(0, 1).Node(1, 1).Node(2, 0).Connect(0, 1).Connect(1, 2);
        const int b = f.BG(1, 1), a = f.BG(1, 1), w = f.BG(1, 1);
        ASSERT_TRUE(f.Build());
        f.Place(b, 0);
        f.Place(a, 1);
        f.Place(w, 1);
        StrategicAI ai(1);
        StrategicAITestAccess::SetOwn(ai, {b, a, w});
        StrategicAITestAccess::SetValue(ai, b, 126);
        StrategicAITestAccess::SetValue(ai, a, 150);
        StrategicAITestAccess::SetValue(ai, w, c.weak);
        for (int g : {b, a, w}) StrategicAITestAccess::SetTarget(ai, g, 2);
        StrategicAITestAccess::SetTarget(ai, b, 1);
        StrategicAITestAccess::YieldToStronger(ai, *f.map);
        EXPECT_EQ(ai.Target(w), c.stays ? 1 : 2) << c.weak;
        EXPECT_EQ(ai.Target(a), 2);
        EXPECT_EQ(ai.Target(b), 1);
    }
}

// Map 0 the opponent's with x (100), map 1 the enemy's with e (400): map 1
// is the strike map (400 >= 210), x the front BG. Strikes take the first
// n / 2 steps; each other step gives x air support, once.
TEST(StrategicAI, AirSupportAndStrikes) {
    struct Case {
        int allowance;
        int strike;   // the first strike map, 255 none
        int support;  // the first air support BG (-1 none; x as 0)
        int left;
    };
    for (const Case& c : {Case{1, 255, 0, 0}, Case{2, 1, 0, 0}, Case{3, 1, 0, 1}}) {
        StrategicFixture f;
        f.Node(0, 1).Node(1, 0).Connect(0, 1);
        const int x = f.BG(1, 1), e = f.BG(0, 1);
        ASSERT_TRUE(f.Build());
        f.Place(x, 0);
        f.Place(e, 1);
        SetTeamValue(f, x, 100);
        SetTeamValue(f, e, 400);
        Arrive(f, x);
        Arrive(f, e);
        SideOrders& o = f.map->Orders(1);
        o.airSupportAllowance = c.allowance;
        o.airResupplyAllowance = o.mortarAllowance = o.navalAllowance = 0;
        StrategicAI ai(1);
        ai.Collect(*f.map);
        ai.IssueSupportOrders(*f.map);
        EXPECT_EQ(o.airStrikeMaps[0], c.strike) << c.allowance;
        EXPECT_EQ(o.airStrikeMaps[1], 255);
        EXPECT_EQ(o.airSupportBGs[0], c.support == 0 ? x : -1) << c.allowance;
        EXPECT_EQ(o.airSupportBGs[1], -1);
        EXPECT_EQ(o.airSupportAllowance, c.left);
    }
}

// Mortar support goes to the strongest front BG, each once.
TEST(StrategicAI, MortarSupportToTheStrongest) {
    StrategicFixture f;
    f.Node(0, 1).Node(1, 0).Connect(0, 1);
    const int x = f.BG(1, 1), y = f.BG(1, 1), e = f.BG(0, 1);
    ASSERT_TRUE(f.Build());
    f.Place(x, 0);
    f.Place(y, 0);
    f.Place(e, 1);
    SetTeamValue(f, x, 100);
    SetTeamValue(f, y, 300);
    for (int b : {x, y, e}) Arrive(f, b);
    SideOrders& o = f.map->Orders(1);
    o.airSupportAllowance = o.airResupplyAllowance = o.navalAllowance = 0;
    o.mortarAllowance = 3;
    StrategicAI ai(1);
    ai.Collect(*f.map);
    ai.IssueSupportOrders(*f.map);
    // No BG has turn state 0: pass 1 takes x in slot 0; the next step finds
    // none (y stands in slot 1), which ends the loop.
    EXPECT_EQ(o.mortarSupportBGs[0], x);
    EXPECT_EQ(o.mortarSupportBGs[1], -1);
    EXPECT_EQ(o.mortarAllowance, 2);
}

// Air re-supply: each step the side's BG with the lowest supply sum below 6
// on a map where its side has no supply (0), each BG once; its map is
// ordered. x on map 0 and y on map 2 (both side 1's), e (side 0) on map 1.
TEST(StrategicAI, AirResupplyToTheNeediest) {
    struct Case {
        const char* what;
        int allowance;
        int sumX[2], sumY[2];  // supply A, B
        int supplyAtY;         // side 1's supply on map 2
        int first, second;     // the ordered maps (255 none)
        int left;
    } cases[] = {
        {"lowest first", 2, {2, 1}, {1, 0}, 0, 2, 0, 0},
        {"one use", 1, {2, 1}, {1, 0}, 0, 2, 255, 0},
        {"a sum of 6 is not needy", 2, {3, 2}, {3, 3}, 0, 0, 255, 1},
        {"supplied map skipped", 2, {2, 1}, {1, 0}, 1, 0, 255, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StrategicFixture f;
        f.Node(0, 1).Node(1, 0).Node(2, 1).Connect(0, 1).Connect(1, 2);
        const int x = f.BG(1, 1, 512, c.sumX[0], c.sumX[1]);
        const int y = f.BG(1, 1, 512, c.sumY[0], c.sumY[1]);
        const int e = f.BG(0, 1);
        ASSERT_TRUE(f.Build());
        f.Place(x, 0);
        f.Place(e, 1);
        f.Place(y, 2);
        for (int b : {x, y, e}) Arrive(f, b);
        f.NodeOf(0).supply[1] = 0;
        f.NodeOf(2).supply[1] = static_cast<uint8_t>(c.supplyAtY);
        SideOrders& o = f.map->Orders(1);
        o.airSupportAllowance = o.mortarAllowance = o.navalAllowance = 0;
        o.airResupplyAllowance = c.allowance;
        StrategicAI ai(1);
        ai.Collect(*f.map);
        ai.IssueSupportOrders(*f.map);
        EXPECT_EQ(o.airResupplyMaps[0], c.first);
        EXPECT_EQ(o.airResupplyMaps[1], c.second);
        EXPECT_EQ(o.airResupplyAllowance, c.left);
    }
}

// Naval/artillery: the first n / 2 steps bombard the strike map only when it
// is a naval map of the side; then two passes give support to a BG whose
// map (its own map in slot 0 without a move, in the second pass) is one.
// Map 0 the opponent's with x (100), map 1 the enemy's with e (400).
TEST(StrategicAI, NavalBombardmentAndSupport) {
    struct Case {
        const char* what;
        const char* naval;  // side 1's naval map
        int allowance;
        int bombarded;      // 255 none
        bool support;       // x supported
        int left;
    } cases[] = {
        {"strike map is naval", "1", 2, 1, false, 1},
        {"one use: no bombardment step", "1", 1, 255, false, 1},
        {"own map is naval", "0", 2, 255, true, 1},
        {"no naval map", "-1", 2, 255, false, 2},
    };
    const std::vector<std::string> saved = gStratMapLayout.navalMaps[1];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gStratMapLayout.navalMaps[1] = {c.naval};
        StrategicFixture f;
        f.Node(0, 1).Node(1, 0).Connect(0, 1);
        const int x = f.BG(1, 1), e = f.BG(0, 1);
        ASSERT_TRUE(f.Build());
        f.Place(x, 0);
        f.Place(e, 1);
        SetTeamValue(f, x, 100);
        SetTeamValue(f, e, 400);
        Arrive(f, x);
        Arrive(f, e);
        f.NodeOf(0).supply[1] = 3;
        SideOrders& o = f.map->Orders(1);
        o.airSupportAllowance = o.mortarAllowance = o.airResupplyAllowance = 0;
        o.navalAllowance = c.allowance;
        StrategicAI ai(1);
        ai.Collect(*f.map);
        ai.IssueSupportOrders(*f.map);
        EXPECT_EQ(o.bombardmentMaps[0], c.bombarded);
        EXPECT_EQ(o.navalSupportBGs[0], c.support ? x : -1);
        EXPECT_EQ(o.navalAllowance, c.left);
    }
    gStratMapLayout.navalMaps[1] = saved;
}

// A group toward one map: x (map 0) and y (map 2) both move onto map 1; the
// strongest of the two (the first on a tie) is ordered again in the
// alternative form (state 0), the other keeps its move (state 1).
TEST(StrategicAI, GroupsStrongestMovesInTheAlternativeForm) {
    struct Case {
        int valueX, valueY;
        int stateX, stateY;
    } cases[] = {
        {300, 100, 0, 1},
        {100, 300, 1, 0},
        {200, 200, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.valueX << " " << c.valueY);
        StrategicFixture f;
        f.Node(0, 1).Node(1, 1).Node(2, 1).Node(3, 0).Connect(0, 1).Connect(1, 2).Connect(1, 3);
        const int x = f.BG(1, 1), y = f.BG(1, 1), e = f.BG(0, 1);
        ASSERT_TRUE(f.Build());
        f.Place(x, 0);
        f.Place(y, 2);
        f.Place(e, 3);
        StrategicAI ai(1);
        StrategicAITestAccess::SetOwn(ai, {x, y});
        StrategicAITestAccess::SetValue(ai, x, c.valueX);
        StrategicAITestAccess::SetValue(ai, y, c.valueY);
        StrategicAITestAccess::SetTarget(ai, x, 1);
        StrategicAITestAccess::SetTarget(ai, y, 1);
        ai.IssueMoveOrders(*f.map);
        EXPECT_EQ(f.map->TurnState(x), c.stateX);
        EXPECT_EQ(f.map->TurnState(y), c.stateY);
        EXPECT_EQ(f.NodeOf(0).moveTarget[2 + f.NodeOf(0).SlotOfBG(x)], 1);
        EXPECT_EQ(f.NodeOf(2).moveTarget[2 + f.NodeOf(2).SlotOfBG(y)], 1);
    }
}

// The memory: a stronger kind replaces a weaker one, a weaker never; an
// invalid kind is not stored; ForgetStale drops what is no longer seen.
TEST(StrategicAI, MemoryOfTheEnemy) {
    StrategicFixture f;
    f.Node(0, 1).Node(1, 0).Node(2, 0).Connect(0, 1).Connect(1, 2);
    f.gs->scenario.startDay = 2;
    f.gs->campaign.params.turnOfDay = 1;
    gCampaignRules.days = 5;
    gCampaignRules.turnsPerDay = 3;
    const int k1 = f.BG(0, 1), k7 = f.BG(0, 7), k2 = f.BG(0, 2), k9 = f.BG(0, 9);
    ASSERT_TRUE(f.Build());
    f.gs->campaign.params.options.seeEnemy[1] = 1;
    StrategicAI ai(1);
    f.Place(k1, 1);
    ai.NoteEnemies(*f.map);
    EXPECT_EQ(ai.memory[1], (EnemyMemory{1, 2, 1}));
    f.Place(k7, 1);
    ai.NoteEnemies(*f.map);
    EXPECT_EQ(ai.memory[1], (EnemyMemory{1, 2, 7}));
    f.NodeOf(1).RemoveBG(k1);
    f.NodeOf(1).RemoveBG(k7);
    f.Place(k2, 1);
    ai.NoteEnemies(*f.map);
    EXPECT_EQ(ai.memory[1], (EnemyMemory{1, 2, 7}));  // 6 is below 15
    f.Place(k9, 2);
    ai.NoteEnemies(*f.map);
    EXPECT_EQ(ai.memory[2], EnemyMemory{});  // kind 9: nothing stored

    f.Place(k7, 1);
    ai.ForgetStale(*f.map);
    EXPECT_EQ(ai.memory[1], (EnemyMemory{1, 2, 7}));  // still seen
    f.NodeOf(1).RemoveBG(k7);
    ai.ForgetStale(*f.map);
    EXPECT_EQ(ai.memory[1], EnemyMemory{});
    // Unseen enemies are not noted.
    f.gs->campaign.params.options.seeEnemy[1] = 0;
    f.NodeOf(1).known[0] = f.NodeOf(1).known[1] = 0;
    ai.NoteEnemies(*f.map);
    EXPECT_EQ(ai.memory[1], EnemyMemory{});
}

// A remembered stronger enemy seen yesterday makes the map score 1 plus the
// weight difference; a memory from a saved game with kind -1 counts as none.
TEST(StrategicAI, MemoryEntersTheScores) {
    struct Case {
        int kind, day;
        float bonus;
    };
    // Day 0 now. Kind 1 (weight 2) against kind 7 (15): 1 + 2 - 15 = -12 the
    // day before or later; three days back only the kind (-13), for a kind 1 BG.
    for (const Case& c : {Case{7, -1, -12.0f}, Case{7, 0, -12.0f}, Case{7, -3, -13.0f}, Case{7, -4, 0.0f},
                          Case{-1, 0, 0.0f}, Case{0, 0, 1.0f + 2.0f - 3.0f}}) {
        LineFixture f;
        StrategicAI& ai = *f.map->Opponent();
        ai.memory[2] = EnemyMemory{0, c.day, c.kind};
        ai.TakeTurn(*f.map);
        // Without memory map 2 scores 7.
        float score = 0.0f;
        for (int k = 0; k < 3; ++k)
            if (ai.Candidates(f.x)[k].map == 2) score = ai.Candidates(f.x)[k].score;
        EXPECT_EQ(score, 7.0f + c.bonus) << c.kind << " day " << c.day;
    }
}

// The terrain weights: class 0 gives 2, class 2 gives 1, others 0; a kind 1
// BG scores +2 and +1 on them.
TEST(StrategicAI, TerrainWeights) {
    LineFixture f;
    f.Terrain(0, 1).Terrain(1, 0).Terrain(2, 2);
    StrategicAI& ai = *f.map->Opponent();
    ai.FillTerrainWeights(*f.map);
    EXPECT_EQ(ai.TerrainWeight(0), 0.0f);
    EXPECT_EQ(ai.TerrainWeight(1), 2.0f);
    EXPECT_EQ(ai.TerrainWeight(2), 1.0f);
    EXPECT_EQ(ai.TerrainWeight(3), 0.0f);
    ai.TakeTurn(*f.map);
    EXPECT_EQ(ai.Candidates(f.x)[0], (AICandidate{13.0f, 1, 1}));
    EXPECT_EQ(ai.Candidates(f.x)[1], (AICandidate{8.0f, 2, 1}));
    EXPECT_EQ(ai.Candidates(f.x)[2], (AICandidate{5.0f, 0, 0}));
}

// Played by side 0 (the local player on side 1) the mirrored line gives the
// same move; the map's EndTurn runs it and the BG goes.
TEST(StrategicAI, PlaysSideZeroInEndTurn) {
    LineFixture f(1, 0, 1);
    ASSERT_NE(f.map->Opponent(), nullptr);
    EXPECT_EQ(f.map->Opponent()->Side(), 0);
    EXPECT_EQ(f.map->GetAIStance(), 2u);
    f.map->BeginTurn();
    f.map->EndTurn();
    EXPECT_EQ(f.map->Opponent()->Target(f.x), 1);
    ASSERT_NE(f.map->FindNodeOfBG(f.x), nullptr);
    EXPECT_EQ(f.map->FindNodeOfBG(f.x)->mapIndex, 1);
}

// Equal states and seeds give equal orders.
TEST(StrategicAI, TakeTurnIsRepeatable) {
    uint64_t hashes[2] = {};
    int32_t seeds[2] = {};
    for (int run = 0; run < 2; ++run) {
        LineFixture f;
        const int y = f.BG(1, 2);
        f.Place(y, 0);
        SetTeamValue(f, y, 500);
        Arrive(f, y);
        f.map->Orders(1).airSupportAllowance = 3;
        f.map->Orders(1).mortarAllowance = 2;
        SetRandomSeed(77);
        f.map->Opponent()->TakeTurn(*f.map);
        hashes[run] = StrategicStateHash(*f.map);
        seeds[run] = GetRandomSeed();
    }
    EXPECT_EQ(hashes[0], hashes[1]);
    EXPECT_EQ(seeds[0], seeds[1]);
}

// GetAIStance answers the built-in opponent's stance, 2 without one.
TEST(StrategicAI, StanceOfTheMap) {
    LineFixture f;
    SetTeamValue(f, f.e, 0);
    EXPECT_EQ(f.map->GetAIStance(), 2u);
    f.map->Opponent()->TakeTurn(*f.map);
    EXPECT_EQ(f.map->GetAIStance(), 4u);  // an enemy worth nothing
    ASSERT_EQ(f.map->Opponent()->TargetOfBG(f.x), 1);

    // The save holds the memory alone: after a load the built-in opponent
    // answers stance 2 and no targets until its next turn (a turn's later
    // battles, fought after the reload, see these), and keeps its memory.
    f.map->Opponent()->memory[2] = EnemyMemory{1, 0, 3};
    char* data = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&data, &size);
    ASSERT_TRUE(f.map->Write(out));
    std::fclose(out);
    std::string bytes(data, size);
    std::free(data);
    FILE* in = fmemopen(bytes.data(), bytes.size(), "rb");
    ASSERT_TRUE(f.map->ReadStaged(in, 20121104, f.gs.get()));
    std::fclose(in);
    f.map->AdoptStaged(f.gs.get());
    EXPECT_EQ(f.map->GetAIStance(), 2u);
    EXPECT_EQ(f.map->Opponent()->TargetOfBG(f.x), -1);
    EXPECT_EQ(f.map->AIObjectiveZone(f.x), -1);
    EXPECT_EQ(f.map->Opponent()->memory[2], (EnemyMemory{1, 0, 3}));

    StrategicFixture net;
    net.context->network = true;
    net.Node(0, 0).Node(1, 1).Connect(0, 1);
    ASSERT_TRUE(net.Build());
    EXPECT_EQ(net.map->Opponent(), nullptr);
    EXPECT_EQ(net.map->GetAIStance(), 2u);
}

// The second opponent plays the local side: the objective zones answer for
// both sides' BGs, and both memories are noted at the end of the turn and
// forgotten after a battle.
TEST(StrategicAISecond, ObjectiveZonesAndMemoryOfBothSides) {
    LineFixture f;
    f.gs->campaign.params.options.seeEnemy[0] = f.gs->campaign.params.options.seeEnemy[1] = 1;
    EXPECT_EQ(f.map->AIObjectiveZone(f.e), -1);  // no opponent for side 0 yet
    StrategicAI second(0);
    f.map->SetSecondOpponent(&second);
    EXPECT_EQ(f.map->OpponentOfSide(0), &second);
    EXPECT_EQ(f.map->OpponentOfSide(1), f.map->Opponent());
    f.map->BeginTurn();
    second.TakeTurn(*f.map);
    f.map->Opponent()->TakeTurn(*f.map);
    // Side 0's values: 8, 15, 0; less the distance from map 2: 6, 14, 0;
    // 10 on its own map 2: the best is map 1.
    EXPECT_EQ(second.TargetOfBG(f.e), 1);
    EXPECT_EQ(f.map->Opponent()->TargetOfBG(f.x), 1);
    EXPECT_EQ(f.map->AIObjectiveZone(f.x), 0);  // map 0's zone toward map 1
    EXPECT_EQ(f.map->AIObjectiveZone(f.e), 0);  // map 2's zone toward map 1
    EXPECT_EQ(second.TargetOfBG(f.x), -1);      // not its BG

    // Both sides meet on map 1 at the end of the turn; each remembers the other.
    f.map->EndTurn();
    ASSERT_EQ(f.map->FindNodeOfBG(f.x)->mapIndex, 1);
    ASSERT_EQ(f.map->FindNodeOfBG(f.e)->mapIndex, 1);
    EXPECT_EQ(f.map->Opponent()->memory[1].kind, 1);
    EXPECT_EQ(second.memory[1].kind, 1);
    // Side 1's BG gone before the battle's end: side 0's memory of map 1 is
    // dropped, side 1's (e still there) stays.
    f.NodeOf(1).RemoveBG(f.x);
    f.gs->battle.mapIndex = 1;
    f.map->AfterBattle(f.gs.get());
    EXPECT_EQ(second.memory[1], EnemyMemory{});
    EXPECT_EQ(f.map->Opponent()->memory[1].kind, 1);
}

// Nothing of the game sets or saves the second opponent: a new campaign
// keeps the attachment, the saved part is the same with it, and a load's
// adopt keeps it with its memory and without targets.
TEST(StrategicAISecond, NeverSetOrSavedByTheGame) {
    LineFixture f;
    EXPECT_EQ(f.map->SecondOpponent(), nullptr);
    auto part = [&f] {
        char* data = nullptr;
        size_t size = 0;
        FILE* out = open_memstream(&data, &size);
        EXPECT_TRUE(f.map->Write(out));
        std::fclose(out);
        std::string bytes(data, size);
        std::free(data);
        return bytes;
    };
    const std::string without = part();
    StrategicAI second(0);
    second.memory[3] = EnemyMemory{0, 0, 2};
    f.map->SetSecondOpponent(&second);
    EXPECT_EQ(part(), without);
    second.TakeTurn(*f.map);
    ASSERT_EQ(second.TargetOfBG(f.e), 1);

    std::string bytes = without;
    FILE* in = fmemopen(bytes.data(), bytes.size(), "rb");
    ASSERT_TRUE(f.map->ReadStaged(in, 20121104, f.gs.get()));
    std::fclose(in);
    f.map->AdoptStaged(f.gs.get());
    EXPECT_EQ(f.map->SecondOpponent(), &second);
    EXPECT_EQ(second.TargetOfBG(f.e), -1);
    EXPECT_EQ(second.Stance(), 2);
    EXPECT_EQ(second.memory[3], (EnemyMemory{0, 0, 2}));

    ASSERT_TRUE(f.map->NewCampaign(f.gs.get()));
    EXPECT_EQ(f.map->SecondOpponent(), &second);
    f.map->SetSecondOpponent(nullptr);
}

}  // namespace
