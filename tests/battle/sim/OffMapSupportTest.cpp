// Off-map support: the refusals of every request, the barrage timelines and
// their draws, the air strike's heading on small maps and its timer (also
// for a request made directly and in a network game), the supply drop, the
// lessons' timers at clock 0, the host's support flags, the strafing burst
// (soldiers hit and suppressed in draw order, the vehicle outcome table,
// the round on an empty tile), the guns set in turn and the bombs, and the
// literal heading table.
#include <gtest/gtest.h>

#include <string>

#include "../BattleFixture.h"
#include "DrawSeeds.h"
#include "battle/map/BattleMap.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/BattleViewHooks.h"
#include "battle/sim/OffMapSupport.h"
#include "battle/units/TeamRules.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "data/DataTables.h"
#include "rules/GameRandom.h"

using namespace battletest;

namespace {

BattleSupportState& Support() { return GameStateHolder::Current()->battle.support; }
void SetClock(int32_t clock) { CurrentBattleUnits().battle.clock = clock; }

// Runs the tick's support step for `side` on every clock from `from` to
// `to` and records the clocks at which the rounds left changed.
std::vector<std::pair<int32_t, int32_t>> Salvos(int side, bool artillery, int32_t from, int32_t to) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (int32_t c = from; c <= to; ++c) {
        SetClock(c);
        const int32_t before = artillery ? Support().o[side] : Support().n[side];
        RunSideSupportStep(side);
        const int32_t after = artillery ? Support().o[side] : Support().n[side];
        if (after != before) out.emplace_back(c, before - after);
    }
    return out;
}

bool SameSupport(const BattleSupportState& p, const BattleSupportState& q) {
    for (int i = 0; i < 2; ++i) {
        if (p.a[i] != q.a[i] || p.b[i] != q.b[i] || p.c[i] != q.c[i] || p.d[i] != q.d[i] || p.e[i] != q.e[i] ||
            p.f[i] != q.f[i] || p.g[i] != q.g[i] || p.h[i] != q.h[i] || p.i[i] != q.i[i] || p.j[i] != q.j[i] ||
            p.k[i] != q.k[i] || p.l[i] != q.l[i] || p.m[i] != q.m[i] || p.n[i] != q.n[i] || p.o[i] != q.o[i])
            return false;
    }
    return true;
}

}  // namespace

TEST(OffMapSupportTest, HeadingTableIsTheSineOfTheHeadings) {
    EXPECT_EQ(HeadingSin(0), 0.0);
    EXPECT_EQ(HeadingSin(32), 1.0);
    EXPECT_EQ(HeadingSin(96), -1.0);
    EXPECT_EQ(HeadingCos(0), 1.0);
    EXPECT_EQ(HeadingCos(64), -1.0);
    EXPECT_DOUBLE_EQ(HeadingSin(16), 0.70710678118654757);
    EXPECT_DOUBLE_EQ(HeadingSin(1), 0.049067674327418015);
}

TEST(OffMapSupportTest, RequestsRefusedChangeNothingAndDrawNothing) {
    BattleFixture f;  // 12 x 12 tiles: 768 x 768 pixels
    BattleSupportState& s = Support();
    s.a[0] = s.f[0] = s.j[0] = 1;  // every kind arrived, no target
    struct Case {
        int side, x, y;
    };
    const Case bad[] = {{-1, 100, 100}, {2, 100, 100}, {0, -1, 100}, {0, 100, -1},
                        {0, 768, 100},  {0, 100, 768}, {0, 1 << 30, 5}, {255, 0, 0}};
    for (const Case& c : bad) {
        EXPECT_EQ(DrawsOf([&] {
                      EXPECT_EQ(RequestMortarBarrage(c.side, c.x, c.y), 0);
                      EXPECT_EQ(RequestArtilleryBarrage(c.side, c.x, c.y), 0);
                      EXPECT_EQ(RequestAirStrike(c.side, c.x, c.y), -1);
                      EXPECT_EQ(RequestSupplyDrop(c.side, c.x, c.y), -1);
                      EXPECT_EQ(LaunchAirStrike(c.x, c.y, c.side), -1);
                  }),
                  0u)
            << c.side << " " << c.x << " " << c.y;
    }
    EXPECT_EQ(s.h[0], -1);
    EXPECT_EQ(s.l[0], -1);
    EXPECT_EQ(s.c[0], -1);
    EXPECT_EQ(s.b[0], 0);
    // Not arrived: refused; side 1 has nothing.
    EXPECT_EQ(RequestMortarBarrage(1, 100, 100), 0);
    EXPECT_EQ(RequestArtilleryBarrage(1, 100, 100), 0);
    EXPECT_EQ(RequestAirStrike(1, 100, 100), -1);
    // A target set: the second request is refused.
    SetClock(1000);
    EXPECT_EQ(RequestMortarBarrage(0, 130, 70), 1150);
    EXPECT_EQ(s.h[0], 1 * 12 + 2);
    EXPECT_EQ(RequestMortarBarrage(0, 300, 300), 0);
    EXPECT_EQ(s.h[0], 14);
    EXPECT_EQ(RequestArtilleryBarrage(0, 767, 767), 1200);
    EXPECT_EQ(s.l[0], 11 * 12 + 11);
    EXPECT_EQ(RequestArtilleryBarrage(0, 0, 0), 0);
}

TEST(OffMapSupportTest, ArtilleryFallsAt301ThenEvery101) {
    BattleFixture f;
    BattleSupportState& s = Support();
    s.j[1] = 1;
    s.o[1] = 10;
    SetClock(1000);
    ASSERT_EQ(RequestArtilleryBarrage(1, 384, 384), 1200);
    const auto salvos = Salvos(1, true, 1001, 1700);
    const std::vector<std::pair<int32_t, int32_t>> expected = {{1301, 4}, {1402, 4}, {1503, 2}};
    EXPECT_EQ(salvos, expected);
    EXPECT_EQ(s.l[1], -1);
    EXPECT_EQ(s.j[1], 0);  // one request uses every round
    EXPECT_EQ(s.o[1], 0);
}

TEST(OffMapSupportTest, ThirtyMortarRoundsMakeEightSalvosFrom1211) {
    BattleFixture f;
    BattleSupportState& s = Support();
    s.f[0] = 1;
    s.n[0] = 30;
    SetClock(1000);
    ASSERT_EQ(RequestMortarBarrage(0, 384, 384), 1150);
    const auto salvos = Salvos(0, false, 1001, 2000);
    std::vector<std::pair<int32_t, int32_t>> expected;
    for (int i = 0; i < 7; ++i) expected.emplace_back(1211 + 61 * i, 4);
    expected.emplace_back(1211 + 61 * 7, 2);
    EXPECT_EQ(salvos, expected);
    EXPECT_EQ(s.h[0], -1);
    EXPECT_EQ(s.f[0], 0);
}

TEST(OffMapSupportTest, ALostRoundDrawsThreeTimesAFiredOneFour) {
    BattleFixture f;
    BattleSupportState& s = Support();
    s.h[0] = 0;  // the corner tile: rounds west or north of it are lost
    s.n[0] = 4;
    for (int32_t seed = 1; seed <= 40; ++seed) {
        SetRandomSeed(seed);
        uint64_t expected = 0;
        for (int r = 0; r < 4; ++r) {
            const int col = GameRandom() % 7 - 3;
            const int row = GameRandom() % 7 - 3;
            GameRandom();
            expected += 3;
            if (col >= 0 && row >= 0) {
                GameRandom();
                ++expected;
            }
        }
        s.h[0] = 0;
        s.n[0] = 4;
        SetRandomSeed(seed);
        // No forces are built, so the rounds that land find no weapon
        // instance to fire: the draws are the salvo's own.
        EXPECT_EQ(DrawsOf([&] { MortarBarrageSalvo(s, 0); }), expected) << seed;
        EXPECT_EQ(s.n[0], 0);
        EXPECT_EQ(s.h[0], -1);
    }
}

TEST(OffMapSupportTest, AStrikeOnATinyMapIsRefusedWithoutDrawing) {
    BattleFixture f(6, 6);  // 384 pixels: no run start 448 pixels away fits
    BattleSupportState& s = Support();
    s.a[0] = 1;
    for (int x : {0, 100, 192, 383})
        EXPECT_EQ(DrawsOf([&] { EXPECT_EQ(LaunchAirStrike(x, 192, 0), -1); }), 0u) << x;
    EXPECT_EQ(s.a[0], 1);
    EXPECT_EQ(s.c[0], -1);
    EXPECT_EQ(CurrentBattleState().support.strikeDue[0], 0);
}

TEST(OffMapSupportTest, AStrikeNearAnEdgeRedrawsItsHeadingUntilTheStartFits) {
    BattleFixture f(20, 20);  // 1280 pixels
    BattleSupportState& s = Support();
    // Target near the east edge: starts east of it are off the map.
    for (int32_t seed = 1; seed <= 30; ++seed) {
        s.a[0] = 1;
        s.c[0] = -1;
        SetRandomSeed(seed);
        int draws = 1;
        int h = GameRandom() % 128;
        while (!AirRunStartOnMap(1250, 640, h)) {
            h = GameRandom() % 128;
            ++draws;
        }
        SetRandomSeed(seed);
        int got = -2;
        EXPECT_EQ(DrawsOf([&] { got = RequestAirStrike(0, 1250, 640); }), static_cast<uint64_t>(draws));
        EXPECT_EQ(got, h);
        EXPECT_EQ(s.d[0], h);
        EXPECT_EQ(s.c[0], 10 * 20 + 19);
        EXPECT_EQ(s.a[0], 0);
    }
}

TEST(OffMapSupportTest, TheStrikeRunsAtRequestPlus30PlusTheApproachSteps) {
    BattleFixture f(20, 20);
    f.AddTeam(0, kTRifleSquad);
    f.Build(128, true, false);
    BattleSupportState& s = Support();
    s.a[0] = 1;
    s.e[0] = static_cast<uint8_t>(CurrentBattleUnits().sides[0].airSupportVehicle);
    // Heading 0 (north): the run starts 448 pixels south, at (640, 1088);
    // 72-pixel steps south leave the map widened by 96 (1376) after k = 4.
    EXPECT_EQ(AirStrikeDelay(640, 640, 0), 35);
    SetRandomSeed(SeedWhere([] { return GameRandom() % 128 == 0; }));
    SetClock(2000);
    ASSERT_EQ(LaunchAirStrike(640, 640, 0), 0);
    EXPECT_EQ(CurrentBattleState().support.strikeDue[0], 2035);
    SetClock(2034);
    RunSideSupportStep(0);
    EXPECT_EQ(CurrentBattleState().support.strikeDue[0], 2035);
    EXPECT_EQ(s.c[0], 10 * 20 + 10);  // the tile of (640, 640)
    SetClock(2035);
    RunSideSupportStep(0);
    EXPECT_EQ(CurrentBattleState().support.strikeDue[0], 0);
    EXPECT_EQ(s.c[0], -1);  // spent
}

TEST(OffMapSupportTest, ASecondSupplyDropIsAnnouncedButNotRecorded) {
    BattleFixture f;
    f.hooks.log.clear();
    BattleSupportState& s = Support();
    s.a[1] = 1;
    SetClock(500);
    SetRandomSeed(77);
    EXPECT_EQ(RequestSupplyDrop(1, 130, 70), 500);
    EXPECT_EQ(s.c[1], 14);
    EXPECT_EQ(s.d[1], 0);
    EXPECT_EQ(s.a[1], 0);
    // Seed 77 draws 30725, 7592, 13300, 8611: the flare first (337 +
    // 30725 mod 7), then the next aircraft (500 + 4800 + 7592 mod 2400).
    EXPECT_EQ(s.b[1], 5692);
    SetClock(600);
    EXPECT_EQ(RequestSupplyDrop(1, 700, 700), 600);
    EXPECT_EQ(s.c[1], 14);
    EXPECT_EQ(s.b[1], 6811);  // flare 337 + 13300 mod 7, then 600 + 4800 + 8611 mod 2400
    EXPECT_EQ(f.hooks.Count("sound.element 101"), 2);
}

TEST(OffMapSupportTest, ADirectRequestStartsTheStrikesTimer) {
    BattleFixture f(20, 20);
    BattleSupportState& s = Support();
    s.a[0] = 1;
    SetRandomSeed(SeedWhere([] { return GameRandom() % 128 == 0; }));
    SetClock(2000);
    ASSERT_EQ(RequestAirStrike(0, 640, 640), 0);
    const SupportWorkingState& w = CurrentBattleState().support;
    EXPECT_EQ(w.strikeDue[0], 2035);
    EXPECT_EQ(w.strikeX[0], 640);
    EXPECT_EQ(w.strikeY[0], 640);
}

TEST(OffMapSupportTest, ANetworkGameLaunchesThePeersStrikeOnItsStoredHeading) {
    BattleFixture f(20, 20);
    f.units.battle.networkGame = true;
    BattleSupportState& s = Support();
    SetClock(2000);
    // By day: the heading the message stored, no draw, no arrival needed.
    s.d[1] = 0;
    EXPECT_EQ(DrawsOf([&] { EXPECT_EQ(LaunchAirStrike(640, 640, 1), 0); }), 0u);
    EXPECT_EQ(CurrentBattleState().support.strikeDue[1], 2035);
    s.d[1] = -1;
    EXPECT_EQ(LaunchAirStrike(640, 640, 1), -1);
    EXPECT_EQ(LaunchAirStrike(1280, 640, 1), -1);  // off the map
    // At night: announced only (the flare's draw); nothing recorded.
    f.map.map.weatherCode = 6;
    s.a[1] = 1;
    EXPECT_EQ(DrawsOf([&] { EXPECT_EQ(LaunchAirStrike(640, 640, 1), 2000); }), 1u);
    EXPECT_EQ(f.hooks.Count("sound.element 101"), 1);
    EXPECT_EQ(s.a[1], 1);
    EXPECT_EQ(s.c[1], -1);
    EXPECT_EQ(s.b[1], 0);
    // A single game at night records the drop.
    f.units.battle.networkGame = false;
    EXPECT_EQ(DrawsOf([&] { EXPECT_EQ(LaunchAirStrike(640, 640, 1), 2000); }), 2u);
    EXPECT_EQ(s.c[1], 10 * 20 + 10);
    EXPECT_EQ(s.a[1], 0);
}

TEST(OffMapSupportTest, ALessonsTimerAtClockZeroStillArrives) {
    BattleFixture f;
    BattleSupportState& s = Support();
    SetClock(0);
    SetArrivalTimer(0);
    StampSideSupportTime(1);
    EXPECT_EQ(s.b[0], 1);
    EXPECT_EQ(s.g[1], 1);
    SetClock(1);
    UpdateSupportAvailability(0);
    UpdateSupportAvailability(1);
    EXPECT_EQ(s.a[0], 1);
    EXPECT_EQ(s.f[1], 1);
    SetClock(40);
    SetArrivalTimer(1);
    EXPECT_EQ(s.b[1], 40);
}

// The arrival messages of the local side are logged in the notice colour
// (kind 3, colour 88): "Mortar support is ready" was drawn in the alarm red
// of kind 0.
TEST(OffMapSupportTest, ArrivalsAreLoggedAsNotices) {
    BattleFixture f;
    f.AddTeam(0, kTRifleSquad);
    f.Build();
    f.units.battle.localSide = 0;
    f.units.battle.setupPhase = false;
    f.units.battle.battlePhase = true;
    BattleSupportState& s = Support();
    s.b[0] = s.g[0] = s.k[0] = 100;
    SetClock(100);
    UpdateSupportAvailability(0);
    std::vector<std::string> radio;
    for (const std::string& line : f.hooks.log)
        if (line.rfind("radio ", 0) == 0) {
            // The channel, the cue and the string id (the text follows when
            // the strings are loaded).
            const size_t from = line.find(" channel ");
            radio.push_back(line.substr(from, line.find('#', from) + 6 - from));
        }
    EXPECT_EQ(radio, (std::vector<std::string>{" channel 3 cue 49 #28779", " channel 3 cue 47 #28780",
                                               " channel 3 cue 48 #28834"}));
}

namespace {
struct FlagsHost : BattleNetHooks {
    std::vector<int> sent;
    bool IsNetworkHost() override { return true; }
    void SendSupportFlags(int side) override { sent.push_back(side); }
};
}  // namespace

TEST(OffMapSupportTest, AHostSendsTheJoinersSideItsFlags) {
    BattleFixture f;
    FlagsHost host;
    InstallBattleNetHooks(&host);
    f.units.battle.networkGame = true;
    f.units.battle.localSide = 0;
    BattleSupportState& s = Support();
    for (int side = 0; side < 2; ++side) s.b[side] = s.g[side] = s.k[side] = 100;
    SetClock(100);
    UpdateSupportAvailability(0);  // the host's own side: nothing sent
    EXPECT_TRUE(host.sent.empty());
    UpdateSupportAvailability(1);  // air, mortar and artillery arrive
    EXPECT_EQ(host.sent, (std::vector<int>{1, 1, 1}));
    UpdateSupportAvailability(1);  // nothing new
    EXPECT_EQ(host.sent.size(), 3u);
    InstallBattleNetHooks(nullptr);
}

namespace {

// A strafing weapon of effect `value` at range 1000 for kind 0 (the mortar
// support's row, whose fixed instance is 3): one band to 2000.
constexpr int kStrafeInstance = 3;
void SetStrafeEffect(int value) {
    WeaponTypeRecord& w = GameTypeTables().weapons[kWMortarSupport];
    w.ammoClass[0] = 0;
    w.minRange[0] = 0;
    for (int b = 0; b < 4; ++b) {
        w.bandLimit[b][0] = static_cast<int16_t>(2000 + b);
        w.bandValue[b][0] = static_cast<int16_t>(value);
    }
    w.blastValue[0] = -1;
}

}  // namespace

TEST(OffMapSupportTest, AStrafingBurstHitsOnTheElementOrOneInSixteenAndAWoundedSoldierIsNotSuppressed) {
    BattleFixture f;
    f.AddTeam(0, kTRifleSquad);
    f.Build();
    f.units.battle.setupPhase = false;
    SetStrafeEffect(100);
    const int tile = 30;
    // Four of the squad on the tile: 0 and 3 on element 5, 1 and 2 off it;
    // the fifth elsewhere. No protection, no protective item.
    const int elements[5] = {5, 6, 7, 5, 5};
    for (int i = 0; i < 5; ++i) {
        BattleSoldier& s = SoldierAt(0, i);
        s.tile = i == 4 ? 31 : tile;
        s.element = static_cast<uint8_t>(elements[i]);
        s.protectionB[8] = 0;
        s.typeChanceA = s.typeChanceB = 0;
        s.shock = 0;
        s.data.attributeA = 0;
    }
    MapTileAt(tile).soldierCountLow = 4;
    // The draws, soldier by soldier: [off the element: mod 16], the item
    // (mod 128), the dice (two), then a hit's gate (mod 128, passes: no
    // armour) and severity (mod 4 + 1: above 2 killed, else incapacitated)
    // or the suppression check's four. Wanted: soldier 0 hit and killed,
    // soldier 1 caught off the element but missed (suppressed), soldier 2
    // not caught, soldier 3 hit and incapacitated.
    const auto dice = [] { return GameRandom() % 256 + GameRandom() % 256 + 1; };
    SetRandomSeed(SeedWhere([&] {
        GameRandom();
        if (dice() < 256) return false;
        GameRandom();
        if (GameRandom() % 4 < 2) return false;  // killed
        if (GameRandom() % 16 != 0) return false;
        GameRandom();
        if (dice() >= 256) return false;
        for (int k = 0; k < 4; ++k) GameRandom();
        if (GameRandom() % 16 == 0) return false;
        GameRandom();
        if (dice() < 256) return false;
        GameRandom();
        return GameRandom() % 4 < 2;  // incapacitated
    }));
    TimedRing<DelayedHit>& hits = CurrentBattleState().queues.hits;
    EXPECT_EQ(DrawsOf([&] { StrafeTile(tile, 5, 777, kStrafeInstance, 0); }), 19u);  // 5 + 8 + 1 + 5
    ASSERT_EQ(hits.Count(), 2);
    EXPECT_EQ(hits.entries[0].kind, kDelayedHitSoldier);
    EXPECT_EQ(hits.entries[0].index, 0);
    EXPECT_EQ(hits.entries[0].side, 0);
    EXPECT_EQ(hits.entries[0].due, 777);
    EXPECT_EQ(hits.entries[0].effect, kHealthKilled);
    EXPECT_EQ(hits.entries[1].index, 3);
    EXPECT_EQ(hits.entries[1].effect, kHealthIncapacitated);
    // Only the soldier the burst missed takes its effect as shock:
    // 0 + (512 - 0) x 100 / 512.
    EXPECT_EQ(SoldierAt(0, 0).shock, 0);
    EXPECT_EQ(SoldierAt(0, 1).shock, 100);
    EXPECT_EQ(SoldierAt(0, 2).shock, 0);
    EXPECT_EQ(SoldierAt(0, 3).shock, 0);
    EXPECT_EQ(SoldierAt(0, 4).shock, 0);
    // A tile whose occupancy shows nobody is not searched: no draw.
    MapTileAt(tile).soldierCountLow = 0;
    EXPECT_EQ(DrawsOf([&] { StrafeTile(tile, 5, 777, kStrafeInstance, 0); }), 0u);
}

TEST(OffMapSupportTest, ASurrenderedSoldierStillStandingIsStrafedTheFallenAreNot) {
    BattleFixture f;
    f.AddTeam(0, kTRifleSquad);
    f.Build();
    f.units.battle.setupPhase = false;
    SetStrafeEffect(100);
    const int tile = 30;
    // On the element: 0 surrendered on its feet, 1 surrendered and
    // incapacitated, 2 killed, 3 incapacitated; 4 elsewhere.
    for (int i = 0; i < 5; ++i) {
        BattleSoldier& s = SoldierAt(0, i);
        s.tile = i == 4 ? 31 : tile;
        s.element = 5;
        s.protectionB[8] = 0;
        s.typeChanceA = s.typeChanceB = 0;
        s.data.attributeA = 0;
    }
    SoldierAt(0, 0).kind = kKindSurrendered;
    SoldierAt(0, 1).kind = kKindSurrendered;
    SoldierAt(0, 1).health = kHealthIncapacitated;
    SoldierAt(0, 2).health = kHealthKilled;
    SoldierAt(0, 3).health = kHealthIncapacitated;
    MapTileAt(tile).soldierCountLow = 1;
    // Soldier 0's draws: the item, the dice (a hit), the gate and the
    // severity (killed); nobody else draws.
    SetRandomSeed(SeedWhere([] {
        GameRandom();
        if (GameRandom() % 256 + GameRandom() % 256 + 1 < 256) return false;
        GameRandom();
        return GameRandom() % 4 >= 2;
    }));
    EXPECT_EQ(DrawsOf([&] { StrafeTile(tile, 5, 900, kStrafeInstance, 0); }), 5u);
    const TimedRing<DelayedHit>& hits = CurrentBattleState().queues.hits;
    ASSERT_EQ(hits.Count(), 1);
    EXPECT_EQ(hits.entries[0].index, 0);
    EXPECT_EQ(hits.entries[0].effect, kHealthKilled);
    EXPECT_EQ(hits.entries[0].due, 900);
}

TEST(OffMapSupportTest, StrafedVehicleOutcomes) {
    struct Case {
        int outcome, effect, kind;
        bool armour;
        int result;
    };
    const Case cases[] = {
        // Above 25: kind 0 lowers 3 and 4 by one up to 50.
        {3, 26, 0, true, 2},  {4, 50, 0, false, 3}, {2, 40, 0, true, 2},  {1, 40, 0, false, 1},
        {3, 51, 0, true, 3},  {4, 90, 0, false, 4}, {4, 40, 1, false, 4}, {3, 30, 4, true, 3},
        // 25 or less: armour under kind 0 gets 0 below 3, else 2.
        {0, 25, 0, true, 0},  {2, 25, 0, true, 0},  {3, 10, 0, true, 2},  {4, 1, 0, true, 2},
        // Other vehicles under kind 0 lower 3 and 4; other kinds keep all.
        {4, 25, 0, false, 3}, {3, 20, 0, false, 2}, {2, 20, 0, false, 2}, {4, 25, 1, true, 4},
        {2, 25, 3, true, 2},  {3, 5, 4, false, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StrafeVehicleOutcome(c.outcome, c.effect, c.kind, c.armour), c.result)
            << c.outcome << " e " << c.effect << " kind " << c.kind << " armour " << c.armour;
}

TEST(OffMapSupportTest, ABurstOnAnEmptyTileStillFiresItsRoundWhenTheKindBlasts) {
    BattleFixture f;
    f.Build();
    // A fuel drum on the element: a round fired at it sets it off and leaves
    // rubble, so the round shows.
    constexpr int kDrum = 100, kRubble = 101;
    auto& e = f.map.map.elements;
    e[kDrum].blastResistance = 0;
    e[kDrum].damageForm = 1;
    e[kDrum].rubbleElement = kRubble;
    WeaponTypeRecord& sec = GameTypeTables().weapons[kWSecondary];
    sec.ammoClass[1] = 1;
    sec.blastValue[1] = 80;
    sec.blastRadius[1] = 8;
    const int16_t limits[4] = {4, 8, 12, 16}, values[4] = {80, 60, 40, 20}, area[4] = {100, 70, 40, 10};
    for (int b = 0; b < 4; ++b) {
        sec.bandLimit[b][1] = limits[b];
        sec.bandValue[b][1] = values[b];
        sec.areaEffect[b][1] = area[b];
    }
    SetStrafeEffect(40);
    const int tile = 50;
    f.map.SetElement(tile, 5, kDrum);
    f.map.SetElement(tile, 6, kDrum);
    // No blast for the kind: nothing fired.
    StrafeTile(tile, 5, 10, kStrafeInstance, 0);
    EXPECT_EQ(f.map.map.tiles[tile].elementId[5], kDrum);
    // A blast value of 0 counts: the round is fired at the element.
    GameTypeTables().weapons[kWMortarSupport].blastValue[0] = 0;
    StrafeTile(tile, 5, 10, kStrafeInstance, 0);
    EXPECT_EQ(f.map.map.tiles[tile].elementId[5], kRubble);
    EXPECT_EQ(f.map.map.tiles[tile].elementId[6], kDrum);
}

namespace {

// The side's aircraft with the given guns in mount 0 (each stocked with
// rounds of kind 0) and, when bombWeapon is not -1, `bombs` bombs of kind 1
// in mount 1's first place.
void ArmAircraft(int type, std::initializer_list<int> guns, int bombWeapon, int bombs) {
    VehicleTypeRecord& v = GameTypeTables().vehicles[static_cast<size_t>(type)];
    int g = 0;
    for (int gun : guns) {
        v.mount[0].gun[g] = static_cast<int16_t>(gun);
        v.mount[0].ammo[g][0] = gun >= 0 ? 50 : 0;
        ++g;
    }
    v.mountCount = bombWeapon >= 0 ? 2 : 1;
    v.mount[1].gun[0] = static_cast<int16_t>(bombWeapon);
    v.mount[1].ammo[0][1] = static_cast<int16_t>(bombs);
}

}  // namespace

TEST(OffMapSupportTest, TheGunsAreTheFirstMountsPlacesSetInTurn) {
    BattleFixture f(20, 20);
    f.AddTeam(0, kTRifleSquad);
    ArmAircraft(kVAircraft0, {kWMachineGun, -1, kWMachineGun}, -1, 0);
    f.Build(128, true, false);
    BattleSupportState& s = Support();
    s.e[0] = static_cast<uint8_t>(CurrentBattleUnits().sides[0].airSupportVehicle);
    s.d[0] = 0;  // flying north: steps of (0, -30), lanes 30 pixels either side
    SetClock(500);
    f.hooks.log.clear();
    // Lanes from (610 and 670, 1100) to y 500: all 21 steps of both on the
    // map; one gun (the place after the unset one is not a gun): 42 bursts,
    // each marking its cell for both sides; nobody on the tiles, no draw.
    EXPECT_EQ(DrawsOf([&] { RunAirStrike(0, 640, 1250); }), 0u);
    EXPECT_EQ(f.hooks.Count("sector-mark"), 84);
    // The gun's sound on the first lane at even steps, due clock + k / 2.
    const TimedRing<DelayedSound>& sounds = CurrentBattleState().queues.sounds;
    ASSERT_EQ(sounds.Count(), 11);
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(sounds.entries[i].due, 500 + i) << i;
        EXPECT_EQ(sounds.entries[i].tile, ((1100 - 60 * i) / 64) * 20 + 670 / 64) << i;
    }
}

TEST(OffMapSupportTest, BombsFallAtStepTenThreeDrawsEachAlsoWhenLost) {
    struct Case {
        int weaponClass, p;
    };
    for (const Case c : {Case{WEAP_TYPE_MORTAR, 5}, Case{WEAP_TYPE_ANTI_TANK, 3}}) {
        BattleFixture f(20, 20);
        f.AddTeam(0, kTRifleSquad);
        ArmAircraft(kVAircraft0, {-1}, kWMortar, 3);
        GameTypeTables().weapons[kWMortar].weaponClass = c.weaponClass;
        GameTypeTables().weapons[kWMortar].soundId = 77;
        f.Build(128, true, false);
        BattleSupportState& s = Support();
        s.e[0] = static_cast<uint8_t>(CurrentBattleUnits().sides[0].airSupportVehicle);
        s.d[0] = 0;
        SetClock(500);
        f.hooks.log.clear();
        // The run from (32, 1250): at step 10 the centre is 450 pixels on,
        // at (32, 800), column 0, row 12, element 10. A bomb's column is
        // 0 + draw mod P - P / 2: wanted the first west of the map (lost),
        // the second and third on it.
        const int p = c.p;
        SetRandomSeed(SeedWhere([p] {
            const int c0 = GameRandom() % p - p / 2;
            GameRandom();
            GameRandom();
            const int c1 = GameRandom() % p - p / 2;
            GameRandom();
            GameRandom();
            const int c2 = GameRandom() % p - p / 2;
            return c0 < 0 && c1 >= 0 && c2 >= 0;
        }));
        EXPECT_EQ(DrawsOf([&] { RunAirStrike(0, 32, 1250); }), 9u) << c.p;
        // Two bombs landed: each marks its cell for both sides.
        EXPECT_EQ(f.hooks.Count("sector-mark"), 4) << c.p;
        EXPECT_EQ(f.hooks.Lines("sound.element"), (std::vector<std::string>{"sound.element 77 at 240.10"})) << c.p;
    }
}

// In a lesson the strike's end lets the waiting step go on 60 clock units
// later, also when the side has no aircraft record (nothing flies then);
// outside a lesson the repeat time is left alone.
TEST(OffMapSupportTest, ALessonsStrikeSetsTheRepeatTimeAlsoWithoutItsAircraft) {
    struct Case {
        int gameKind;
        bool aircraft;
        int32_t repeat, marks;
    };
    for (const Case c : {Case{4, true, 560, 84}, Case{4, false, 560, 0}, Case{1, true, 0, 84}, Case{1, false, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.gameKind) + (c.aircraft ? " with" : " without"));
        BattleFixture f(20, 20);
        f.AddTeam(0, kTRifleSquad);
        ArmAircraft(kVAircraft0, {kWMachineGun}, -1, 0);
        f.Build(128, true, false);
        f.state.gameKind = c.gameKind;
        BattleSupportState& s = Support();
        s.e[0] = c.aircraft ? static_cast<uint8_t>(CurrentBattleUnits().sides[0].airSupportVehicle) : uint8_t{255};
        s.d[0] = 0;
        SetClock(500);
        f.hooks.log.clear();
        // With it: 21 steps of two lanes, one gun, each burst marking its
        // cell for both sides.
        RunAirStrike(0, 640, 1250);
        EXPECT_EQ(GameStateHolder::Current()->battle.tickValue, c.repeat);
        EXPECT_EQ(f.hooks.Count("sector-mark"), c.marks);
    }
}

TEST(OffMapSupportTest, ThePeersStrikeIsRefusedForABadSidePointOrStoredHeadingAndNothingChanges) {
    BattleFixture f(20, 20);  // 1280 pixels
    f.units.battle.networkGame = true;
    BattleSupportState& s = Support();
    SetClock(2000);
    struct Case {
        int side, x, y, stored;
    };
    const Case cases[] = {
        {-1, 640, 640, 0}, {2, 640, 640, 0},  {1, -1, 640, 0},  {1, 640, -1, 0},
        {1, 1280, 640, 0}, {1, 640, 1280, 0}, {1, 640, 640, 128}, {1, 640, 640, -1},
    };
    for (const Case& c : cases) {
        s.d[0] = s.d[1] = static_cast<int16_t>(c.stored);
        const BattleSupportState before = s;
        EXPECT_EQ(DrawsOf([&] { EXPECT_EQ(LaunchAirStrike(c.x, c.y, c.side), -1); }), 0u)
            << c.side << " " << c.x << " " << c.y << " " << c.stored;
        EXPECT_TRUE(SameSupport(before, s));
        EXPECT_EQ(CurrentBattleState().support.strikeDue[0], 0);
        EXPECT_EQ(CurrentBattleState().support.strikeDue[1], 0);
    }
    s.d[1] = 127;  // the last heading that is taken
    EXPECT_EQ(LaunchAirStrike(640, 640, 1), 127);
}

TEST(OffMapSupportTest, ThePlayersStrikeDrawsItsHeadingInANetworkGameAndSpendsTheAir) {
    BattleFixture f(20, 20);
    f.units.battle.networkGame = true;
    BattleSupportState& s = Support();
    SetClock(2000);
    s.d[0] = 5;  // a stored heading the player's path does not read
    // Not arrived: refused, nothing changed, no draw.
    EXPECT_EQ(DrawsOf([&] { EXPECT_EQ(OrderAirStrike(0, 640, 640), -1); }), 0u);
    EXPECT_EQ(s.d[0], 5);
    s.a[0] = 1;
    SetRandomSeed(SeedWhere([] { return GameRandom() % 128 == 0; }));
    EXPECT_EQ(DrawsOf([&] { EXPECT_EQ(OrderAirStrike(0, 640, 640), 0); }), 1u);
    EXPECT_EQ(s.a[0], 0);
    EXPECT_EQ(s.d[0], 0);
    EXPECT_EQ(s.c[0], 10 * 20 + 10);
    EXPECT_EQ(CurrentBattleState().support.strikeDue[0], 2035);
    // Off the map: refused.
    s.a[1] = 1;
    EXPECT_EQ(OrderAirStrike(1, 1280, 0), -1);
    EXPECT_EQ(s.a[1], 1);
}

TEST(OffMapSupportTest, ThePlayersNightStrikeIsASupplyDropWithHeadingZero) {
    BattleFixture f(20, 20);
    f.map.map.weatherCode = 6;
    f.units.battle.networkGame = true;  // the player's path still records the drop
    BattleSupportState& s = Support();
    SetClock(500);
    s.a[1] = 1;
    EXPECT_EQ(OrderAirStrike(1, 130, 70), 0);
    EXPECT_EQ(s.c[1], 22);  // the tile of (130, 70): row 1, column 2 of 20
    EXPECT_EQ(s.d[1], 0);
    EXPECT_EQ(s.a[1], 0);
    EXPECT_EQ(CurrentBattleState().support.strikeDue[1], 0);
}

TEST(OffMapSupportTest, ThePlayersBarrageSpendsItsAvailabilityWithTheRequest) {
    BattleFixture f;  // 768 x 768 pixels
    BattleSupportState& s = Support();
    SetClock(1000);
    s.f[0] = s.j[0] = 1;
    EXPECT_EQ(OrderMortarBarrage(0, 130, 70), 1150);
    EXPECT_EQ(s.h[0], 14);
    EXPECT_EQ(s.f[0], 0);
    EXPECT_EQ(OrderArtilleryBarrage(0, 767, 767), 1200);
    EXPECT_EQ(s.l[0], 143);
    EXPECT_EQ(s.j[0], 0);
    // A target already set: the request refuses, the flag is spent all the same.
    s.f[0] = 1;
    EXPECT_EQ(OrderMortarBarrage(0, 300, 300), 0);
    EXPECT_EQ(s.h[0], 14);
    EXPECT_EQ(s.f[0], 0);
    // A bad side or point changes nothing.
    s.f[1] = s.j[1] = 1;
    EXPECT_EQ(OrderMortarBarrage(1, 768, 0), 0);
    EXPECT_EQ(OrderArtilleryBarrage(1, 0, -1), 0);
    EXPECT_EQ(OrderMortarBarrage(2, 10, 10), 0);
    EXPECT_EQ(s.f[1], 1);
    EXPECT_EQ(s.j[1], 1);
    EXPECT_EQ(s.h[1], -1);
    EXPECT_EQ(s.l[1], -1);
}

TEST(OffMapSupportTest, AJoinersOwnAvailabilityIsSpentByKind) {
    BattleFixture f;
    BattleSupportState& s = Support();
    struct Case {
        int kind;
        uint8_t a, f, j;
    };
    const Case cases[] = {{kSupportAir, 0, 1, 1}, {kSupportMortar, 1, 0, 1}, {kSupportArtillery, 1, 1, 0}, {3, 1, 1, 1}};
    for (const Case& c : cases) {
        s.a[1] = s.f[1] = s.j[1] = 1;
        SpendSupportAvailability(1, c.kind);
        EXPECT_EQ(s.a[1], c.a) << c.kind;
        EXPECT_EQ(s.f[1], c.f) << c.kind;
        EXPECT_EQ(s.j[1], c.j) << c.kind;
    }
    SpendSupportAvailability(2, kSupportAir);  // a bad side: nothing
}
