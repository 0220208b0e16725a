// Fires (slots, levels, burning down and out) and night lights (coverage,
// packing, the lit marks).
#include <gtest/gtest.h>

#include <vector>

#include "MapServicesTestSupport.h"
#include "battle/map/Fires.h"
#include "battle/map/LightSourceList.h"
#include "rules/GameRandom.h"

using namespace maptest;

namespace {
int Level(int tile) { return MapTileAt(tile).flags & kTileFireMask; }
bool Burns(int tile) { return (MapTileAt(tile).flags & kTileBuildingBurns) != 0; }
bool Lit(int tile) { return (MapTileAt(tile).flags & kTileLit) != 0; }
}  // namespace

// Tile 14 is (2, 2) of a 6 x 6 map; tile 8 lies north of it.
TEST(Fires, StartFireSlotsLevelsAndDurations) {
    struct {
        int kind, size, intensity, fuel, building, buildingCode;
        int slot, slotIntensity, ownLevel, northLevel, duration;
    } cases[] = {
        {8, 0, 1, 0, 1, 0, -1, 0, 0, 0, 0},       // building fire, no building: 1 halves to 0, nothing starts
        {8, 0, 5, 0, 1, 0, 0, 2, 5, 0, 3100},     // halved to 2: 2 x 3 x 500 + 100; the level takes the 5 given
        {8, 0, 3, 0, 1, 256, 0, 3, 3, 0, 4600},   // on a building: 3 x 3 x 500 + 100
        {8, 2, 4, 0, 0, 0, 0, 4, 4, 4, 1200},     // open, size 2: the tile to the north burns too; 2 x 600
        {9, 3, 2, 1, 0, 0, 0, 2, 2, 2, 900},      // the fuel flag: 900 from size 3
        {10, 2, 2, 1, 0, 0, 0, 2, 2, 2, 600},
        {12, 0, 2, 0, 0, 0, 0, 2, 2, 0, 600},     // size 0: 600
        {13, 1, 7, 0, 0, 0, 0, 7, 7, 0, 600},
        {14, 1, 8, 0, 0, 0, -1, 0, 0, 0, 0},      // intensity above 7
        {8, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        ServicesMap m(6, 6);
        MapTileAt(14).obstacleValue = 3;
        MapTileAt(14).buildingCode = static_cast<uint16_t>(c.buildingCode);
        int notified = -2;
        MapServiceHooks h;
        h.sim.notifyFireEffect = [&notified](int slot) { notified = slot; };
        InstallMapServiceHooks(h);
        const int slot = StartFire(14, c.kind, c.size, c.intensity, c.fuel, c.building);
        const std::string what = std::to_string(c.intensity) + "/" + std::to_string(c.building);
        EXPECT_EQ(slot, c.slot) << what;
        EXPECT_EQ(Level(14), c.ownLevel) << what;
        EXPECT_EQ(Level(8), c.northLevel) << what;
        EXPECT_EQ(Burns(14), c.slot >= 0 && c.building == 1) << what;
        EXPECT_EQ(FireCount(), c.slot + 1) << what;
        EXPECT_EQ(notified, c.slot >= 0 ? c.slot : -2) << what;
        if (c.slot < 0) continue;
        const FireSlot* f = GetFireSlot(c.slot);
        EXPECT_EQ(f->intensity, c.slotIntensity) << what;
        EXPECT_EQ(f->startIntensity, c.slotIntensity) << what;
        EXPECT_EQ(f->kind, c.kind) << what;
        EXPECT_EQ(f->duration, c.duration) << what;
        EXPECT_EQ(f->remaining, c.duration) << what;
    }
}

// Seed 16 draws 28577 (odd: 12) and 16844 (% 3 = 2): flame kind 14.
TEST(Fires, OpenFireOfAnotherKindDrawsItsFlames) {
    ServicesMap m(6, 6);
    SetRandomSeed(16);
    const int slot = StartFire(14, 11, 1, 3, 0, 0);
    EXPECT_EQ(GetFireSlot(slot)->kind, 14);
    EXPECT_EQ(GameRandom(), 9098);
    // A building fire keeps the starter's kind and draws nothing.
    StartFire(15, 5, 1, 3, 0, 1);
    EXPECT_EQ(GetFireSlot(1)->kind, 5);
    EXPECT_EQ(GameRandom(), 22385);
}

TEST(Fires, FiveHundredSlotsAndNoLevelWithoutOne) {
    ServicesMap m(30, 30);
    for (int t = 0; t < kFireSlots; ++t) ASSERT_EQ(StartFire(t, 8, 0, 1, 0, 0), t);
    EXPECT_EQ(FireCount(), 500);
    EXPECT_EQ(StartFire(600, 8, 0, 3, 0, 0), -1);
    EXPECT_EQ(Level(600), 0);
    PutOutFire(7);
    EXPECT_EQ(Level(7), 0);
    EXPECT_EQ(StartFire(600, 8, 0, 3, 0, 0), 7);  // the first free slot
    EXPECT_EQ(Level(600), 3);
}

TEST(Fires, BurningDownFollowsTheFire) {
    ServicesMap m(6, 6);
    MapTileAt(14).buildingCode = 256;
    const int slot = StartFire(14, 8, 0, 3, 0, 1);
    ASSERT_EQ(slot, 0);
    const int levels[] = {2, 1, 0};
    for (int level : levels) {
        StepFireDown(slot);
        EXPECT_EQ(Level(14), level);
    }
    EXPECT_FALSE(Burns(14));  // the mark goes with the last level
    EXPECT_EQ(GetFireSlot(slot)->tile, -1);
    EXPECT_EQ(GetFireSlot(slot)->intensity, 0);

    // Two fires on one tile add up (to 7 at most); each takes off only what it put on.
    const int a = StartFire(20, 8, 0, 5, 0, 0);
    const int b = StartFire(20, 8, 0, 4, 0, 0);
    EXPECT_EQ(Level(20), 7);
    EXPECT_EQ(GetFireSlot(b)->ownLevel, 2);
    StepFireDown(a);
    EXPECT_EQ(Level(20), 6);
    PutOutFire(b);
    EXPECT_EQ(Level(20), 4);
    PutOutFire(a);
    EXPECT_EQ(Level(20), 0);
    // An open fire of size 2 takes its northern level with it.
    const int c = StartFire(20, 8, 2, 3, 0, 0);
    EXPECT_EQ(Level(14), 3);
    StepFireDown(c);
    EXPECT_EQ(Level(14), 2);
    PutOutFire(c);
    EXPECT_EQ(Level(14), 0);
    PutOutFire(c);  // a free slot: nothing
    ClearFireSlot(kFireSlots);  // past the table: nothing
    EXPECT_EQ(Level(20), 0);
}

TEST(Fires, BurnTimeAndTrimmingTheCount) {
    ServicesMap m(6, 6);
    const int a = StartFire(20, 8, 1, 3, 0, 0);
    const int b = StartFire(21, 8, 1, 3, 0, 0);
    const int c = StartFire(22, 8, 1, 3, 0, 0);
    ASSERT_EQ(FireCount(), 3);
    BurnFireTime(a, 100);
    EXPECT_EQ(GetFireSlot(a)->remaining, 500);
    EXPECT_EQ(GetFireSlot(b)->remaining, 600);
    BurnFireTime(kFireSlots, 100);  // past the table: nothing
    PutOutFire(c);
    PutOutFire(b);
    TrimFireCount();
    EXPECT_EQ(FireCount(), 1);  // the trailing free slots go, the fire in slot 0 stays
    BurnFireTime(b, 100);  // a free slot: nothing
    EXPECT_EQ(GetFireSlot(b)->remaining, 0);
    PutOutFire(a);
    TrimFireCount();
    EXPECT_EQ(FireCount(), 0);
}

TEST(Fires, BurningCellMarkNeedsThreeBuildings) {
    ServicesMap m(6, 6);
    std::vector<std::string> calls;
    MapServiceHooks h;
    h.ai.setCellBurningFlag = [&calls](int c, int r, bool burning) {
        calls.push_back(std::to_string(c) + "," + std::to_string(r) + (burning ? " on" : " off"));
    };
    InstallMapServiceHooks(h);
    for (int t : {0, 1, 6}) {
        MapTileAt(t).buildingCode = 256;
        StartFire(t, 8, 0, 2, 0, 1);
    }
    PutOutFire(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"0,0 off", "0,0 off", "0,0 on", "0,0 off"}));
}

TEST(Lights, NoneByDayAndCoverageByRadius) {
    ServicesMap m(30, 30);
    LightSourceList& lights = CurrentLightSources();
    m.fx.map.weatherCode = 0;
    EXPECT_EQ(lights.Add(640, 640, 0, 100, 10, 2), 0);
    m.fx.map.weatherCode = 6;
    EXPECT_EQ(lights.Add(640, 640, 0, 100, 10, 2), 1);
    EXPECT_EQ(lights.Add(100, 100, 0, 4, 10, 1), 1);
    ASSERT_EQ(lights.count, 2);
    const std::vector<int16_t>& big = lights.items[0]->tiles;
    ASSERT_EQ(big.size(), 625u);  // h = 12, centre tile (10, 10)
    EXPECT_EQ(big[0], -1);        // column -2, row -2
    EXPECT_EQ(big[2 * 25 + 2], 0);   // column 0, row 0
    EXPECT_EQ(big[2 * 25 + 3], 30);  // the row offset runs inside
    EXPECT_EQ(big[3 * 25 + 2], 1);
    EXPECT_EQ(big[624], 22 * 30 + 22);
    EXPECT_EQ(lights.items[1]->tiles, (std::vector<int16_t>{31}));  // radius 4: the centre tile only
}

TEST(Lights, UpdateLightsPacksAndKeepsOverlaps) {
    ServicesMap m(30, 30);
    m.fx.map.weatherCode = 7;
    LightSourceList& lights = CurrentLightSources();
    lights.Add(64 * 5, 64 * 5, 0, 8, 1, 1);   // tiles (4..6, 4..6), one update
    lights.Add(64 * 20, 64 * 20, 0, 8, 1, 1); // far away, one update
    lights.Add(64 * 6, 64 * 5, 0, 8, 3, 1);   // overlaps the first on column 5 and 6
    const int shared = 5 * 30 + 6, onlyFirst = 5 * 30 + 4, far = 20 * 30 + 20;
    lights.Update(1);
    EXPECT_TRUE(Lit(shared));
    EXPECT_TRUE(Lit(onlyFirst));
    EXPECT_TRUE(Lit(far));
    lights.Update(1);  // not a new time: nothing
    EXPECT_EQ(lights.items[2]->remaining, 2);
    lights.Update(2);  // two expire in one update
    EXPECT_EQ(lights.count, 1);
    ASSERT_NE(lights.items[0], nullptr);
    EXPECT_EQ(lights.items[0]->x, 64 * 6);
    EXPECT_EQ(lights.items[1], nullptr);
    EXPECT_EQ(lights.items[2], nullptr);
    EXPECT_TRUE(Lit(shared));  // cleared by the dying light, set again by the one still burning
    EXPECT_FALSE(Lit(onlyFirst));
    EXPECT_FALSE(Lit(far));
    m.fx.map.weatherCode = 0;
    lights.Update(3);  // by day nothing is updated
    EXPECT_EQ(lights.items[0]->remaining, 1);
    lights.Clear();
    EXPECT_EQ(lights.count, 0);
    EXPECT_EQ(lights.lastUpdate, 0);
    EXPECT_FALSE(Lit(shared));
    // The next battle's clock starts again: its first update lights at once.
    m.fx.map.weatherCode = 7;
    lights.Add(64 * 5, 64 * 5, 0, 8, 2, 1);
    lights.Update(1);
    EXPECT_TRUE(Lit(onlyFirst));
    EXPECT_EQ(lights.items[0]->remaining, 1);
}

TEST(Lights, GlowSizes) {
    ServicesMap m(30, 30);
    m.fx.map.weatherCode = 6;
    LightSourceList& lights = CurrentLightSources();
    lights.SeedFlicker(1);  // the flicker source gives 16838, 5758, 10113
    lights.Add(640, 640, 0, 100, 10, 2);
    lights.Add(640, 640, 0, 5, 10, 1);    // radius below 10: one flicker band
    lights.Add(640, 640, 10, 80, 20, 3);  // a flash
    lights.Update(40);
    EXPECT_EQ(lights.items[0]->size, 16838 % 10 + 95);
    EXPECT_EQ(lights.items[1]->size, 5);   // 5758 % 1 + 5 - 0
    EXPECT_EQ(lights.items[2]->size, 48);  // f = 18 < 30: 18 x 100 / 30 x 80 / 100
    lights.Update(41);                     // remaining 9, odd: a new size from 10113
    EXPECT_EQ(lights.items[0]->size, 10113 % 10 + 95);
    lights.Add(640, 640, 100, 100, 10, 2);
    lights.Update(42);  // before its start time it neither sizes nor lights
    EXPECT_EQ(lights.items[3]->size, 0);
    EXPECT_EQ(lights.items[3]->remaining, 10);
}

TEST(Lights, ClearStartsTheFlickerAgain) {
    // The list outlives a battle: the next one flickers as in a fresh process.
    ServicesMap m(30, 30);
    m.fx.map.weatherCode = 6;
    LightSourceList& lights = CurrentLightSources();
    lights.Clear();
    lights.Add(640, 640, 0, 100, 10, 2);
    lights.Update(40);
    EXPECT_EQ(lights.items[0]->size, 16838 % 10 + 95);
    lights.Clear();
    lights.Add(640, 640, 0, 100, 10, 2);
    lights.Update(40);
    EXPECT_EQ(lights.items[0]->size, 16838 % 10 + 95);
}

TEST(Lights, JoinerLightsNothingAndTeardownOrderIsSafe) {
    ServicesMap m(30, 30);
    m.fx.map.weatherCode = 6;
    MapServiceHooks h;
    h.net.isNetworkJoiner = [] { return true; };
    InstallMapServiceHooks(h);
    LightSourceList& lights = CurrentLightSources();
    lights.Add(640, 640, 0, 100, 10, 2);
    EXPECT_TRUE(lights.items[0]->tiles.empty());
    lights.Update(1);
    EXPECT_FALSE(Lit(10 * 30 + 10));
    ResetMapServiceHooks();
    lights.Add(640, 640, 0, 100, 10, 2);
    lights.Update(2);
    EXPECT_TRUE(Lit(10 * 30 + 10));
    FreeBattleMapTiles();  // the tiles go first at teardown; the lights follow
    FreeLightSourceList();
    EXPECT_EQ(lights.count, 0);
}
