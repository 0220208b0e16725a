// Battle set-up: the support roll, entry zones, the control grid's split,
// random map damage, the change log's replay and the first pass's breakdowns.
#include <gtest/gtest.h>

#include <cstring>

#include "../BattleFixture.h"
#include "../map/MapTestSupport.h"
#include "battle/map/BattleMap.h"
#include "battle/map/MapDamage.h"
#include "battle/sim/BattleSetup.h"
#include "battle/units/CommandTeams.h"
#include "battle/sim/BattleState.h"
#include "campaign/state/BattleStats.h"
#include "campaign/state/CampaignRules.h"
#include "campaign/state/GameState.h"
#include "campaign/state/GameStateHolder.h"
#include "rules/GameRandom.h"

using namespace battletest;

namespace {

// The game generator's first draws from seed 7 (written out by hand from its
// recurrence): 19779, 29226, 10206, 1309, 4694, 3188, 19495, 27122.
constexpr int32_t kSeed = 7;

struct SupportCase {
    int flags;
    int weather;
    bool lesson;
    int32_t mortarTime[2], mortarRounds[2], artilleryTime[2], artilleryRounds[2], airTime[2];
    uint64_t draws;
};

TEST(BattleSetupSupport, RollTableWithExactValuesAndDrawOrder) {
    const SupportCase cases[] = {
        // Every flag by day: mortar 0 (679, 36), artillery 0 (26), artillery 1 (29), mortar 1 (1194, 38), air.
        {63, 0, false, {679, 1194}, {36, 38}, {1, 1}, {26, 29}, {5695, 5522}, 8},
        // Night: the air slots become supply drops at r mod 600 + 300 for both sides.
        {63, 6, false, {679, 1194}, {36, 38}, {1, 1}, {26, 29}, {595, 422}, 8},
        // Night without air flags: both sides still get the slot.
        {0, 7, false, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {879, 726}, 2},
        // Haze: no air, whatever the flags; no draw for it.
        {63, 4, false, {679, 1194}, {36, 38}, {1, 1}, {26, 29}, {0, 0}, 6},
        // A lesson: side 0's mortar and air fixed (no draw), nothing for side 1, no artillery.
        {63, 0, true, {36000, 0}, {4, 0}, {0, 0}, {0, 0}, {36000, 0}, 0},
        // A lesson at night: the two supply-drop slots still drawn.
        {63, 7, true, {36000, 0}, {4, 0}, {0, 0}, {0, 0}, {879, 726}, 2},
        // Side 1 alone: mortar (679, 36) from the first two draws, then its air (10206 mod 2400 + 4800).
        {kSupportMortar1 | kSupportAir1, 0, false, {0, 679}, {0, 36}, {0, 0}, {0, 0}, {0, 5406}, 3},
    };
    for (const SupportCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " weather " << c.weather << " lesson " << c.lesson);
        BattleSupportState s;
        SetRandomSeed(kSeed);
        const uint64_t before = GameRandomDrawCount();
        RollBattleSupport(s, c.flags, c.weather, c.lesson);
        EXPECT_EQ(GameRandomDrawCount() - before, c.draws);
        for (int side = 0; side < 2; ++side) {
            EXPECT_EQ(s.g[side], c.mortarTime[side]);
            EXPECT_EQ(s.n[side], c.mortarRounds[side]);
            EXPECT_EQ(s.k[side], c.artilleryTime[side]);
            EXPECT_EQ(s.o[side], c.artilleryRounds[side]);
            EXPECT_EQ(s.b[side], c.airTime[side]);
            EXPECT_EQ(s.a[side], 0);
            EXPECT_EQ(s.e[side], 255);
        }
    }
}

TEST(BattleSetupSupport, FlagsFromSidesAndTheSavedBlockIsReset) {
    EXPECT_EQ(SupportFlagsOfSides(0, 1, 2), kSupportMortar0 | kSupportAir1 | kSupportArtillery0 | kSupportArtillery1);
    EXPECT_EQ(SupportFlagsOfSides(3, -1, 255), 0);

    // Whatever a saved game's support block held, the set-up starts from none.
    BattleDescription battle;
    BattleSupportState& s = battle.support;
    for (int side = 0; side < 2; ++side) {
        s.a[side] = s.f[side] = s.j[side] = 1;
        s.b[side] = s.g[side] = s.k[side] = 5;
        s.c[side] = s.h[side] = s.l[side] = s.d[side] = 77;
        s.i[side] = s.m[side] = s.n[side] = s.o[side] = 99;
        s.e[side] = 3;
    }
    battle.tickValue = 1234;
    ResetBattleSupport(battle);
    SetRandomSeed(kSeed);
    RollBattleSupport(s, 0, 0, false);
    for (int side = 0; side < 2; ++side) {
        EXPECT_EQ(s.a[side] | s.f[side] | s.j[side], 0);
        EXPECT_EQ(s.b[side] | s.g[side] | s.k[side] | s.i[side] | s.m[side] | s.n[side] | s.o[side], 0);
        EXPECT_EQ(s.c[side], -1);
        EXPECT_EQ(s.h[side], -1);
        EXPECT_EQ(s.l[side], -1);
        EXPECT_EQ(s.e[side], 255);
    }
    EXPECT_EQ(battle.tickValue, 0);
}

// --- entry zones -------------------------------------------------------------------------

struct ZoneSpec {
    int column, row, value, mark;
};
struct EntryCase {
    const char* name;
    int side, home;
    ZoneSpec zones[4];
    int expected;
    uint64_t draws;
};

TEST(BattleSetupEntry, EntryZoneTable) {
    maptest::MapTestSupport map(30, 30);  // 10 x 10 cells
    const EntryCase cases[] = {
        {"reserved for the side first", 0, 6, {{8, 8, 50, 0}, {1, 1, 50, 253}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 1, 0},
        {"reserved for either", 1, 2, {{8, 8, 50, 253}, {1, 1, 50, 254}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 1, 0},
        {"the other side's mark is no reservation", 1, 2, {{1, 1, 50, 253}, {9, 5, 50, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 1, 1},
        // West (column < 3): two candidates, the first draw (19779) mod 2 picks the second.
        {"one of several candidates", 0, 6, {{1, 5, 50, 0}, {8, 5, 50, 0}, {2, 2, 50, 0}, {0, 0, 100, 0}}, 2, 1},
        // North (row < 3): none; the smallest row, the first of a tie kept.
        {"furthest north, first of a tie", 0, 0, {{5, 6, 50, 0}, {2, 4, 50, 0}, {7, 4, 50, 0}, {0, 0, 100, 0}}, 1, 0},
        // North-east (row < 5, column > 5): none; later zones win ties on the diagonal.
        {"furthest north-east, later wins", 0, 1, {{5, 6, 50, 0}, {4, 5, 50, 0}, {5, 6, 50, 0}, {0, 0, 0, 0}}, 2, 0},
        {"south, row above R - 4", 1, 4, {{5, 7, 50, 0}, {5, 6, 50, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 0, 1},
        {"no value-50 zone", 0, 6, {{1, 1, 100, 253}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, -1, 0},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameStateHolder::CreateNew();
        GameState& gs = *GameStateHolder::Current();
        for (int z = 0; z < 4; ++z) {
            gs.battle.zones[z].column = static_cast<uint8_t>(c.zones[z].column);
            gs.battle.zones[z].row = static_cast<uint8_t>(c.zones[z].row);
            gs.battle.zones[z].value = c.zones[z].value;
            gs.battle.zones[z].lastValue = static_cast<uint8_t>(c.zones[z].mark);
        }
        gCampaignRules.homeDirection[c.side] = static_cast<uint8_t>(c.home);
        SetRandomSeed(kSeed);
        const uint64_t before = GameRandomDrawCount();
        EXPECT_EQ(ChooseEntryZone(gs, c.side), c.expected);
        EXPECT_EQ(GameRandomDrawCount() - before, c.draws);
        GameStateHolder::Free();
    }
    gCampaignRules = CampaignRules{};
}

TEST(BattleSetupControl, OneSidedGridSplitInThirdsWestToEast) {
    uint8_t grid[kControlGridBytes];
    std::memset(grid, 1, sizeof grid);
    EXPECT_FALSE(GridHasBothSides(grid, 10, 7));
    grid[9 * 40 + 6] = 0;  // the last cell of the area
    EXPECT_TRUE(GridHasBothSides(grid, 10, 7));
    EXPECT_FALSE(GridHasBothSides(grid, 9, 7));  // outside the area
    grid[9 * 40 + 6] = 7;                        // another byte counts as neither side
    EXPECT_FALSE(GridHasBothSides(grid, 10, 7));

    SplitControlGrid(grid, 10, 7);  // thirds 3 and 6 (truncated)
    const int expected[10] = {0, 0, 0, 2, 2, 2, 1, 1, 1, 1};
    for (int c = 0; c < 10; ++c)
        for (int r = 0; r < 7; ++r) EXPECT_EQ(grid[c * 40 + r], expected[c]) << c << "," << r;
    EXPECT_EQ(grid[0 * 40 + 7], 1);   // rows past the area untouched
    EXPECT_EQ(grid[10 * 40 + 0], 1);  // columns past it as well
    EXPECT_TRUE(GridHasBothSides(grid, 10, 7));
}

TEST(BattleSetupMisc, FortificationPictures) {
    EXPECT_EQ(FortificationPictureIndex(2, 1, 3), 230);
    EXPECT_EQ(FortificationPictureIndex(2, 0, 3), 222);
    EXPECT_EQ(FortificationPictureIndex(0, 5, 2), 69);
    EXPECT_EQ(FortificationPictureIndex(1, 4, 9), 239);
    EXPECT_EQ(FortificationPictureIndex(3, 1, 1), 0);
}

TEST(BattleSetupMisc, BattleStatsByteLayout) {
    BattleStatsRecord r;
    for (int i = 0; i < kStatsCounters; ++i) r.counters[i] = static_cast<int16_t>(i + 1);
    r.counters[12] = -2;
    r.victoryValuePoints = 0x01020304;
    r.scoreCode = -4;
    r.startPoints = 25;
    r.currentPoints = 300;
    uint8_t b[kBattleStatsBytes];
    std::memset(b, 0xAA, sizeof b);
    EncodeBattleStats(r, b);
    const uint8_t expected[kBattleStatsBytes] = {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0, 9, 0, 10, 0, 11, 0,
                                                 12, 0, 0xFE, 0xFF, 0, 0, 4, 3, 2, 1, 0xFC, 0xFF, 0xFF, 0xFF,
                                                 25, 0, 0, 0, 44, 1, 0, 0};
    for (int i = 0; i < kBattleStatsBytes; ++i) EXPECT_EQ(b[i], expected[i]) << "byte " << i;
    b[26] = b[27] = 0x55;  // padding is not read
    const BattleStatsRecord back = DecodeBattleStats(b);
    EXPECT_EQ(back.counters[12], -2);
    EXPECT_EQ(back.counters[0], 1);
    EXPECT_EQ(back.victoryValuePoints, 0x01020304);
    EXPECT_EQ(back.scoreCode, -4);
    EXPECT_EQ(back.startPoints, 25);
    EXPECT_EQ(back.currentPoints, 300);
}

// --- map damage and the change log ------------------------------------------------------

TEST(BattleSetupDamage, DegenerateAreaIsLeftAlone) {
    BattleFixture f(1, 1);
    GameState& gs = *GameStateHolder::Current();
    gs.campaign.params.gameKind = 1;
    SetRandomSeed(kSeed);
    const uint64_t before = GameRandomDrawCount();
    RandomMapDamage(&gs);  // c = 0 * 1 + 1 - 1 = 0
    EXPECT_EQ(GameRandomDrawCount(), before);
    EXPECT_EQ(GetRandomSeed(), kSeed);
    EXPECT_EQ(MapDamageCount(), 0);
    EXPECT_EQ(CurrentBattleState().setup.wreckCount, 0);
}

TEST(BattleSetupDamage, RandomDamageUsesItsOwnGeneratorAndRepeats) {
    auto run = [](int32_t seed, int* wrecks, int* damaged) {
        BattleFixture f(20, 20);
        GameState& gs = *GameStateHolder::Current();
        gs.campaign.params.gameKind = 1;
        SetRandomSeed(seed);
        RandomMapDamage(&gs);
        *wrecks = CurrentBattleState().setup.wreckCount;
        *damaged = CurrentBattleState().setup.damagedElements;
        return GetRandomSeed();
    };
    int w1 = 0, d1 = 0, w2 = 0, d2 = 0;
    const int32_t after1 = run(kSeed, &w1, &d1);
    const int32_t after2 = run(kSeed, &w2, &d2);
    EXPECT_EQ(after1, after2);
    EXPECT_EQ(w1, w2);
    EXPECT_EQ(d1, d2);
    EXPECT_LE(w1, 6);
    // Only the wrecks' vehicle types come from the game generator: one draw a try at most.
    BattleFixture f(20, 20);
    GameState& gs = *GameStateHolder::Current();
    gs.campaign.params.gameKind = 4;  // a lesson has no random damage
    SetRandomSeed(kSeed);
    RandomMapDamage(&gs);
    EXPECT_EQ(GetRandomSeed(), kSeed);
    EXPECT_EQ(MapDamageCount(), 0);
}

TEST(BattleSetupDamage, ChangeLogReplaySkipsBadEntriesAndLaysAtMost16Wrecks) {
    BattleFixture f(12, 12);
    GameState& gs = *GameStateHolder::Current();
    gs.battle.mapIndex = 0;
    auto& log = gs.campaign.changeLog[0];
    log.clear();
    auto wreck = [](int tile, int element, int type) {
        MapChangeEntry e;
        e.Set(static_cast<int16_t>(tile), static_cast<uint8_t>(element), 0, false, false, false,
              static_cast<int16_t>(type), 0, -1);
        return e;
    };
    // Twenty good wrecks on tiles 2, 8, 14 ... (every sixth tile), the newest last.
    for (int i = 0; i < 20; ++i) log.push_back(wreck(2 + 6 * i, 5, kVTruck));
    // Bad entries, newest of all: off the map, element 16, unknown type, fortification kind 5, bad direction.
    log.push_back(wreck(144, 5, kVTruck));
    log.push_back(wreck(3, 16, kVTruck));
    log.push_back(wreck(3, 5, 250));
    MapChangeEntry fort;
    fort.Set(3, 5, 0, false, false, false, -1, 0, 5);
    log.push_back(fort);
    log.push_back(wreck(3, 5, -7));
    gs.campaign.changeCount[0] = static_cast<int16_t>(log.size());

    const int replayed = ApplyCampaignMapChanges(&gs);
    const BattleSetupState& s = CurrentBattleState().setup;
    EXPECT_EQ(replayed, 16);
    ASSERT_EQ(s.wreckCount, 16);
    // Newest first: the wrecks of entries 19 down to 4.
    for (int k = 0; k < 16; ++k) EXPECT_EQ(s.wrecks[k].tile, 2 + 6 * (19 - k)) << k;
    EXPECT_EQ(log.size(), 25u);  // the log itself is not changed
}

TEST(BattleSetupDamage, ChangeLogCountPastTheEntriesIsBounded) {
    BattleFixture f(12, 12);
    GameState& gs = *GameStateHolder::Current();
    gs.battle.mapIndex = 0;
    gs.campaign.changeLog[0].clear();
    gs.campaign.changeCount[0] = 1999;  // a save's count past its entries
    EXPECT_EQ(ApplyCampaignMapChanges(&gs), 0);
    gs.battle.mapIndex = 255;
    EXPECT_EQ(ApplyCampaignMapChanges(&gs), 0);
}

// --- breakdowns ------------------------------------------------------------------------------

TEST(BattleSetupEvents, BreakdownRatesBySupplyLevel) {
    constexpr int kSeeds = 400, kTanks = 8;
    int broken[3] = {0, 0, 0};
    uint64_t draws[3] = {0, 0, 0};
    for (int level = 0; level < 3; ++level) {
        BattleFixture f(12, 12);
        for (int i = 0; i < kTanks; ++i) f.AddTeam(0, kTTank);
        f.AddTeam(1, kTRifleSquad);
        f.Build();
        GameState& gs = *GameStateHolder::Current();
        for (int side = 0; side < 2; ++side) {
            auto g = std::make_unique<BGROUP_data_class>();
            g->side = static_cast<uint8_t>(side);
            g->supplyB = level;
            gs.campaign.battleGroups.groups.push_back(std::move(g));
            gs.battle.battleValues[side] = side;
        }
        gs.battle.firstSide = 255;
        CurrentBattleUnits().battle.battlePhase = true;  // deployment over: radio messages go out
        for (int seed = 1; seed <= kSeeds; ++seed) {
            for (int t = 0; t < TeamsInUse(0); ++t)
                if (BattleVehicle* v = TeamVehicle(TeamAt(0, t))) v->damage = 0;
            CurrentBattleState().setup = BattleSetupState{};
            f.hooks.log.clear();
            SetRandomSeed(seed);
            const uint64_t before = GameRandomDrawCount();
            StartOfBattleEvents(&gs);
            draws[level] += GameRandomDrawCount() - before;
            const int n = CurrentBattleState().setup.breakdowns[0];
            broken[level] += n;
            int immobile = 0;
            for (int t = 0; t < TeamsInUse(0); ++t)
                if (TeamVehicle(TeamAt(0, t)) && (TeamVehicle(TeamAt(0, t))->damage & kDamageImmobilised)) ++immobile;
            ASSERT_EQ(immobile, n);
            EXPECT_EQ(CurrentBattleState().setup.breakdowns[1], 0);  // no vehicles
            // One radio message per breakdown; the voice cue only on the first.
            int radio = 0, cued = 0;
            for (const std::string& line : f.hooks.log)
                if (line.find("28781") != std::string::npos) {
                    ++radio;
                    cued += line.find("cue 46") != std::string::npos ? 1 : 0;
                }
            EXPECT_EQ(radio, n);
            EXPECT_EQ(cued, n > 0 ? 1 : 0);
        }
    }
    const double trials = kSeeds * kTanks;
    EXPECT_EQ(draws[0], static_cast<uint64_t>(trials));  // one draw per vehicle team
    EXPECT_EQ(draws[1], static_cast<uint64_t>(trials));
    EXPECT_EQ(draws[2], 0u);  // higher levels draw nothing
    EXPECT_NEAR(broken[0] / trials, 0.6, 0.04);
    EXPECT_NEAR(broken[1] / trials, 0.3, 0.04);
    EXPECT_EQ(broken[2], 0);
}

}  // namespace

namespace {

// --- deployment and the entry record -------------------------------------------------------

TEST(BattleSetupDeploy, AIBothSetsControllersAndFlagsAndTeamsArePlaced) {
    for (const bool aiBoth : {false, true}) {
        SCOPED_TRACE(aiBoth ? "--ai-both" : "plain");
        BattleFixture f(12, 12);
        f.AddTeam(0, kTRifleSquad);
        f.AddTeam(0, kTTank);
        f.AddTeam(1, kTRifleSquad);
        f.AddTeam(1, kTMGTeam);
        f.Build();
        f.SetDeployRectangle(0, 0, 2, 0, 11);
        f.SetDeployRectangle(1, 9, 11, 0, 11);
        GameState& gs = *GameStateHolder::Current();
        gs.battle.mapIndex = 255;
        SetSetupAIBoth(aiBoth);
        CreateCommandTeamsAndDeploy(&gs);
        SetSetupAIBoth(false);
        EXPECT_EQ(CurrentBattleUnits().battle.computerSide[0], aiBoth);
        EXPECT_EQ(CurrentBattleUnits().battle.computerSide[1], aiBoth);
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < TeamsInUse(side); ++i) {
                const BattleTeam& t = TeamAt(side, i);
                ASSERT_NE(t.commandTeam, nullptr);
                if (aiBoth) {
                    EXPECT_EQ(t.commandTeam->controller, 0);
                    EXPECT_EQ(t.commandTeam->reporting, 0u);
                }
                // Least deployment: a tile of the side's entry rectangle.
                ASSERT_TRUE(IsTileOnMap(t.tile));
                const int column = t.tile % 12;
                EXPECT_TRUE(side == 0 ? column <= 2 : column >= 9) << side << "/" << i << " at " << t.tile;
            }
        FreeAllCommandTeams();
    }
}

TEST(BattleSetupEntry, SingleBattleEntryBytes) {
    maptest::MapTestSupport map(30, 30);
    GameStateHolder::CreateNew();
    GameState& gs = *GameStateHolder::Current();
    gs.campaign.params.gameKind = 1;
    gs.battle.mapIndex = 0;
    gs.scenario.mapOwner[0] = 2;  // neither side holds the map: both choose
    gs.battle.zones[0] = MapZone{"", 50, 0, 4, 253};
    gs.battle.zones[1] = MapZone{"", 50, 9, 6, 252};
    gs.battle.zones[2] = MapZone{"", 100, 5, 5, 0};
    BGArrival a;
    // Side 0: a zone given (2), then a byte past the zones (200, "choose").
    a.entry = 2;
    gs.scenario.arrivals[0] = {a, a};
    gs.scenario.arrivals[0][1].entry = 200;
    // Side 1: a negative byte (255) chooses.
    a.entry = 255;
    gs.scenario.arrivals[1] = {a};
    CampaignBattleSetup record;
    ChooseEntryZones(&gs, &record);
    EXPECT_EQ(record.choiceCount[0], 2);
    EXPECT_EQ(record.choiceCount[1], 1);
    EXPECT_EQ(record.choices[0][0], 2);
    EXPECT_EQ(record.choices[0][1], 0);  // reserved for side 0
    EXPECT_EQ(record.choices[1][0], 1);  // reserved for side 1
    EXPECT_EQ(record.choices[1][1], -1);
    EXPECT_EQ(record.heldZones[0][0], 2);
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < 2; ++k) EXPECT_EQ(record.extras[s][k], -1);

    // The holder's side keeps its ground: no choice for side 0 on its own map.
    gs.scenario.mapOwner[0] = 0;
    ChooseEntryZones(&gs, &record);
    EXPECT_EQ(record.choices[0][0], -1);
    EXPECT_EQ(record.choices[1][0], 1);
    GameStateHolder::Free();
}

}  // namespace
