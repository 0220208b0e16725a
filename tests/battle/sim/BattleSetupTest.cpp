// Battle set-up: the support roll, entry zones, the control grid's split,
// random map damage, the change log's replay and the first pass's breakdowns.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../BattleFixture.h"
#include "../map/MapTestSupport.h"
#include "battle/map/BattleMap.h"
#include "battle/map/MapDamage.h"
#include "battle/map/MapElements.h"
#include "battle/map/MapPosition.h"
#include "battle/sim/BattleTick.h"
#include "battle/sim/SimHooks.h"
#include "battle/units/Fortifications.h"
#include "battle/units/TeamRules.h"
#include "data/DataTables.h"
#include "battle/sim/BattleSetup.h"
#include "battle/units/CommandTeams.h"
#include "battle/sim/BattleState.h"
#include "state/BattleStats.h"
#include "state/CampaignRules.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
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
    // Pinned for the seed: a change to the set-up generator or its draw order shows here.
    EXPECT_EQ(w1, 4);
    EXPECT_EQ(d1, 37);
    EXPECT_EQ(after1, 55164529);  // the wrecks' vehicle types drew from the game generator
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

    // A side without a slot in the scenario chooses nothing and draws nothing.
    gs.scenario.mapOwner[0] = 2;
    gs.scenario.arrivals[1].clear();
    SetRandomSeed(kSeed);
    const uint64_t before = GameRandomDrawCount();
    ChooseEntryZones(&gs, &record);
    EXPECT_EQ(record.choiceCount[1], 0);
    EXPECT_EQ(record.choices[1][0], -1);
    EXPECT_EQ(GameRandomDrawCount(), before);  // side 0's slots are a zone given and a reserved one
    GameStateHolder::Free();
}

}  // namespace

// --- beginning the battle ------------------------------------------------------------------

namespace {

// A command layer whose start gives positions and whose cell choice the test scripts.
struct DeployHooks : SimOrderHooks {
    std::vector<int> startPositions[2];  // per side and team: the command team's tile, -1 none
    std::vector<std::string> asked;      // "side/team class plan spread"
    int answerAt = -1;                   // the call (1-based) that names a cell
    int answerTile = -1;
    void StartCommandLayer(GameState*) override {
        for (int side = 0; side < 2; ++side)
            for (size_t i = 0; i < startPositions[side].size(); ++i)
                if (CommandTeam* c = TeamAt(side, static_cast<int>(i)).commandTeam)
                    if (startPositions[side][i] >= 0) c->position.SetTile(startPositions[side][i], 5, nullptr);
    }
    bool FindBestCellForTeam(const CommandTeam* c, int cls, int side, bool plan, int spread, MapPosition* out) override {
        const BattleTeam* t = c != nullptr ? c->battleTeam : nullptr;
        asked.push_back(std::to_string(side) + "/" + std::to_string(t != nullptr ? t->id : -1) + " " +
                        std::to_string(cls) + " " + std::to_string(plan) + " " + std::to_string(spread));
        if (static_cast<int>(asked.size()) != answerAt) return false;
        out->SetTile(answerTile, 5, nullptr);
        return true;
    }
};

}  // namespace

TEST(BattleSetupDeploy, CommandLayerPositionsThenSixCellsOfTheClassAndSixOfClassOne) {
    BattleFixture f(12, 12);
    f.AddTeam(0, kTRifleSquad);
    f.AddTeam(1, kTRifleSquad);
    f.AddTeam(1, kTMGTeam);
    f.Build();
    GameState& gs = *GameStateHolder::Current();
    gs.battle.mapIndex = 255;
    DeployHooks hooks;
    hooks.startPositions[0] = {2 * 12 + 2};
    hooks.startPositions[1] = {-1, -1};  // the commander gave side 1 no positions
    hooks.answerAt = 8;                   // the second cell asked for class 1
    hooks.answerTile = 9 * 12 + 9;
    InstallSimOrderHooks(&hooks);
    CreateCommandTeamsAndDeploy(&gs);
    InstallSimOrderHooks(nullptr);
    const int cls0 = TeamAt(1, 0).commandTeam->commandClass;
    ASSERT_EQ(hooks.asked.size(), 20u);  // 8 for side 1's squad, 12 for its MG team
    for (int k = 0; k < 6; ++k) EXPECT_EQ(hooks.asked[static_cast<size_t>(k)], "1/0 " + std::to_string(cls0) + " 0 2") << k;
    EXPECT_EQ(hooks.asked[6], "1/0 1 0 2");
    EXPECT_EQ(hooks.asked[7], "1/0 1 0 2");
    for (int k = 8; k < 14; ++k) EXPECT_EQ(hooks.asked[static_cast<size_t>(k)].substr(0, 3), "1/1") << k;
    for (int k = 8; k < 14; ++k) EXPECT_EQ(hooks.asked[static_cast<size_t>(k)], hooks.asked[8]) << k;
    for (int k = 14; k < 20; ++k) EXPECT_EQ(hooks.asked[static_cast<size_t>(k)], "1/1 1 0 2") << k;
    // Side 0 stands where its command team was put, side 1's squad in the cell named.
    EXPECT_EQ(TeamAt(0, 0).tile, 2 * 12 + 2);
    ASSERT_TRUE(IsTileOnMap(TeamAt(1, 0).tile));
    EXPECT_LE(std::abs(TeamAt(1, 0).tile % 12 - 9), 1);
    EXPECT_LE(std::abs(TeamAt(1, 0).tile / 12 - 9), 1);
    // The MG team found no place: dissolved, its soldiers out of the battle.
    int able = 0;
    for (int k = 0; k < kMemberSlots; ++k)
        if (BattleSoldier* s = MemberAt(TeamAt(1, 1), k)) able += IsSoldierAble(*s) ? 1 : 0;
    EXPECT_EQ(able, 0);
    FreeAllCommandTeams();
}

TEST(BattleSetupUnits, SoldiersAndVehiclesWithoutTheirTeamAreReset) {
    BattleFixture f(12, 12);
    f.AddTeam(0, kTRifleSquad);
    f.AddTeam(0, kTTank);
    f.AddTeam(1, kTRifleSquad);
    f.Build(128, true);  // side 0 has its aircraft
    BattleSoldier& loose = f.Member(0, 0, 1);
    const int16_t looseId = loose.id;
    loose.team = -1;                          // able, without a team
    BattleVehicle& tank = f.VehicleOf(0, 1);
    const int16_t tankIndex = tank.index;
    tank.ownerTeam = -1;                      // its team does not hold it
    const int air = CurrentBattleUnits().sides[0].airSupportVehicle;
    ASSERT_GE(air, 0);
    EXPECT_EQ(ResetUnitsWithoutTeam(), 2);
    EXPECT_EQ(loose.id, looseId);
    EXPECT_EQ(loose.side, 0);
    EXPECT_EQ(loose.health, kHealthKilled);   // not in play
    EXPECT_EQ(loose.data.soldierType, -1);
    EXPECT_FALSE(IsSoldierAble(loose));
    EXPECT_EQ(tank.index, tankIndex);
    EXPECT_EQ(tank.data.vehicleType, -1);     // empty
    // The aircraft belongs to no team and stays; the others are untouched.
    EXPECT_EQ(CurrentBattleUnits().sides[0].vehicles[static_cast<size_t>(air)].data.vehicleType, kVAircraft0);
    EXPECT_TRUE(IsSoldierAble(f.Member(0, 0, 0)));
    EXPECT_TRUE(IsSoldierAble(f.Member(1, 0, 0)));
    EXPECT_EQ(ResetUnitsWithoutTeam(), 0);
}

TEST(BattleSetupMorale, StartingBaselinesGiveTheMoraleEnds) {
    struct Case {
        int16_t baseline;
        int16_t half, third;
    };
    // x 0.5 and x 0.33, truncated.
    const Case cases[] = {{301, 150, 99}, {100, 50, 33}, {512, 256, 168}, {1, 0, 0}, {3, 1, 0}};
    for (const Case& c : cases) {
        BattleFixture f(12, 12);
        f.AddTeam(0, kTRifleSquad);
        f.AddTeam(1, kTRifleSquad);
        f.Build();
        GameState& gs = *GameStateHolder::Current();
        f.units.sides[0].moraleBaseline = c.baseline;
        f.units.sides[1].moraleBaseline = 200;
        SetStartingMoraleBaselines(&gs);
        EXPECT_EQ(gs.battle.startStrength[0], c.baseline);
        EXPECT_EQ(f.state.tick.moraleHalf[0], c.half) << c.baseline;
        EXPECT_EQ(f.state.tick.moraleThird[0], c.third) << c.baseline;
        EXPECT_EQ(gs.battle.startStrength[1], 200);
        EXPECT_EQ(f.state.tick.moraleHalf[1], 100);
        EXPECT_EQ(f.state.tick.moraleThird[1], 66);
    }

    // Results 9, 10 and 11 from the marks set at the start (side 0 301, side 1 100).
    BattleFixture f(12, 12);
    f.AddTeam(0, kTRifleSquad);
    f.AddTeam(1, kTRifleSquad);
    f.Build();
    f.Place(0, 0, 2 * 12 + 2);
    f.Place(1, 0, 9 * 12 + 9);
    GameState& gs = *GameStateHolder::Current();
    gs.campaign.statsA[0].currentPoints = gs.campaign.statsA[1].currentPoints = 10;
    gs.campaign.params.options.endMorale = 1;
    SetFirstCallFlag(true);
    BattleTick(&gs, 0);
    SetFirstCallFlag(false);
    SetPreBattleFlag(false);
    f.units.sides[0].moraleBaseline = 301;
    f.units.sides[1].moraleBaseline = 100;
    SetStartingMoraleBaselines(&gs);
    struct Result {
        int16_t side0, side1;
        int status;
    };
    const Result results[] = {
        {150, 50, kResultRunning},      // at the half: not below it
        {149, 49, kResultBothBroken},   // 11: both below their half
        {98, 60, kResultSide0Broken},   // 9: side 0 below its 99
        {200, 32, kResultSide1Broken},  // 10: side 1 below its 33
        {150, 33, kResultRunning},      // side 1 at its fraction, side 0 at its half
    };
    for (const Result& r : results) {
        f.units.sides[0].moraleBaseline = r.side0;
        f.units.sides[1].moraleBaseline = r.side1;
        BattleTick(&gs, FullPassBudget());  // clocks 1..5: no status pass recomputes the baselines
        EXPECT_EQ(gs.battleStatus, r.status) << r.side0 << " " << r.side1;
    }
    // Without the morale end option nothing ends.
    gs.campaign.params.options.endMorale = 0;
    f.units.sides[0].moraleBaseline = 1;
    BattleTick(&gs, FullPassBudget());
    EXPECT_EQ(gs.battleStatus, kResultRunning);
}

TEST(BattleSetupMisc, MapFortificationsOfTheChangeLogAreDugAgain) {
    const std::string elements = std::string(VARNOK_SOURCE_DIR) + "/data/game/Data/Base/elements.txt";
    auto snapshot = [] {
        std::vector<int16_t> ids;
        for (const MapTile& t : CurrentBattleMap().tiles) ids.insert(ids.end(), std::begin(t.elementId), std::end(t.elementId));
        return ids;
    };
    std::vector<int16_t> pristine, placed, reference;
    {
        BattleFixture f(24, 24);
        ASSERT_EQ(LoadElementTableFrom(elements), 1);
        LoadMapElementTypes(f.map.map);
        f.map.Derive();
        pristine = snapshot();
        GameState& gs = *GameStateHolder::Current();
        gs.battle.mapIndex = 0;
        auto& log = gs.campaign.changeLog[0];
        log.clear();
        MapChangeEntry e;
        e.Set(5 * 24 + 5, 5, 7, false, false, false, -1, 0, kFoxhole);
        log.push_back(e);
        e.Set(12 * 24 + 12, 5, 1, false, false, false, -1, 6, kGunPit);
        log.push_back(e);
        e.Set(3 * 24 + 3, 5, 0, false, false, false, -1, 0, 5);  // no such kind
        log.push_back(e);
        e.Set(24 * 24, 5, 0, false, false, false, -1, 0, kFoxhole);  // off the map
        log.push_back(e);
        e.Set(7 * 24 + 7, 5, 0, false, false, false, kVTruck, 0, -1);  // a wreck: not a fortification
        log.push_back(e);
        gs.campaign.changeCount[0] = static_cast<int16_t>(log.size());
        EXPECT_EQ(PlaceMapFortifications(&gs), 2);
        placed = snapshot();
        gs.battle.mapIndex = 255;
        EXPECT_EQ(PlaceMapFortifications(&gs), 0);  // no battle map
    }
    {
        BattleFixture f(24, 24);
        ASSERT_EQ(LoadElementTableFrom(elements), 1);
        LoadMapElementTypes(f.map.map);
        f.map.Derive();
        RecreateKnownFortification(kFoxhole, 5 * 24 + 5, 5, 0, 7);
        RecreateKnownFortification(kGunPit, 12 * 24 + 12, 5, 6, 1);
        reference = snapshot();
    }
    EXPECT_NE(placed, pristine);
    EXPECT_EQ(placed, reference);
}
