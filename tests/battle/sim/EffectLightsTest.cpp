// What the simulation decides about the effects it causes: the lights an
// effect kind adds (with its chains), the impact variants, the hand-over of
// due map damage, and the fire's offset draws. None of it may depend on
// whether a view is there.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "../../tools/ToolGameScope.h"
#include "../BattleFixture.h"
#include "battle/map/BattleMap.h"
#include "battle/map/Fires.h"
#include "battle/map/LightSourceList.h"
#include "battle/map/MapDamage.h"
#include "battle/map/MapServiceHooks.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/BattleStateHash.h"
#include "battle/sim/EffectLights.h"
#include "battle/sim/Notifications.h"
#include "data/EffectData.h"
#include "rules/GameRandom.h"

using namespace battletest;

namespace {

// A table whose chains matter here: 7 starts 9, 9 starts 4; 1 (a large
// open fire) starts 36; 6 and 38 start each other.
std::unique_ptr<EffectData> ChainTable() {
    auto data = std::make_unique<EffectData>();
    data->kinds[7].chained[0] = 9;
    data->kinds[9].chained[0] = 4;
    data->kinds[1].chained[0] = 36;
    data->kinds[6].chained[0] = 38;
    data->kinds[38].chained[0] = 6;
    return data;
}

// The table in force for one test.
struct TableScope {
    explicit TableScope(const EffectData* data) { SetEffectTable(data); }
    ~TableScope() { SetEffectTable(nullptr); }
};

using Light = std::tuple<int, int, int, int, int>;  // x, y, radius, remaining, type
std::vector<Light> Lights() {
    std::vector<Light> out;
    const LightSourceList& list = CurrentLightSources();
    for (int i = 0; i < list.count; ++i) {
        const LightSource& l = *list.items[static_cast<size_t>(i)];
        out.emplace_back(l.x, l.y, l.radius, l.remaining, l.type);
    }
    return out;
}

MapDamageSlot Slot(int tile, int element, int type, int markKind, int due) {
    MapDamageSlot s;
    s.tile = static_cast<int16_t>(tile);
    s.element = static_cast<uint8_t>(element);
    s.fire = type;
    s.effect = static_cast<uint8_t>(markKind);
    s.value = due;
    return s;
}

}  // namespace

TEST(EffectLights, LightOfEachKind) {
    struct {
        int kind, size, duration, style;
    } lit[] = {
        {2, 24, 77, 1},  {4, 16, 10, 3},  {36, 16, 10, 3}, {47, 16, 10, 3}, {49, 16, 10, 3}, {5, 24, 10, 3},
        {37, 24, 10, 3}, {50, 24, 10, 3}, {52, 24, 10, 3}, {6, 32, 10, 3},  {7, 32, 10, 3},  {38, 32, 10, 3},
        {53, 32, 10, 3}, {55, 32, 10, 3}, {43, 64, 15, 3}, {56, 64, 15, 3}, {60, 64, 15, 3},
    };
    for (const auto& c : lit) {
        EffectLight l;
        ASSERT_TRUE(EffectKindLight(c.kind, 77, &l)) << c.kind;
        EXPECT_EQ(l.size, c.size) << c.kind;
        EXPECT_EQ(l.duration, c.duration) << c.kind;
        EXPECT_EQ(l.style, c.style) << c.kind;
    }
    // Group 0 of the impacts, fires, flashes and kinds outside the table light nothing.
    for (int kind : {3, 44, 45, 46, 0, 1, 8, 11, 35, 39, 40, 42, 61, 95, -1, 96}) {
        EffectLight l;
        EXPECT_FALSE(EffectKindLight(kind, 77, &l)) << kind;
    }
    // Kind 2 without a duration of its own would shine for ever: no light.
    EffectLight l;
    EXPECT_FALSE(EffectKindLight(2, -1, &l));
    EXPECT_FALSE(EffectKindLight(2, 0, &l));
}

TEST(EffectLights, ChainsAddTheirLightsAtNightOnly) {
    BattleFixture f;
    auto table = ChainTable();
    f.map.map.weatherCode = 6;
    // Kind 7 starts 9, which starts 4: the flashes of 7 and 4.
    EXPECT_EQ(AddEffectLights(table.get(), 7, 300, 200, 40, -1), 2);
    // 6 and 38 start each other: each once.
    EXPECT_EQ(AddEffectLights(table.get(), 6, 100, 100, 41, -1), 2);
    // Kind 0 with a variant above 1 plays kind 1, whose chain lights.
    EXPECT_EQ(AddEffectLights(table.get(), 0, 50, 60, 42, 600, 1), 0);
    EXPECT_EQ(AddEffectLights(table.get(), 0, 50, 60, 42, 600, 2), 1);
    EXPECT_EQ(Lights(), (std::vector<Light>{{300, 200, 32, 10, 3},
                                            {300, 200, 16, 10, 3},
                                            {100, 100, 32, 10, 3},
                                            {100, 100, 32, 10, 3},
                                            {50, 60, 16, 10, 3}}));
    EXPECT_EQ(CurrentLightSources().items[0]->startTime, 40);
    // Without a table nothing lights, not even the kind itself.
    EXPECT_EQ(AddEffectLights(nullptr, 43, 10, 10, 43, -1), 0);
    {
        TableScope none(nullptr);
        EXPECT_EQ(AddEffectLights(43, 10, 10, 43, -1), 0);
    }
    // By day the list keeps no light.
    f.map.map.weatherCode = 0;
    CurrentLightSources().Clear();
    EXPECT_EQ(AddEffectLights(table.get(), 43, 10, 10, 44, -1), 0);
    EXPECT_EQ(CurrentLightSources().count, 0);
}

TEST(EffectLights, ImpactGroupsCycleAndOtherGroupsGiveNone) {
    ImpactVariantCounters c;
    const std::vector<int> expected[kImpactGroups] = {
        {3, 44, 45, 46, 3, 44},     {4, 36, 47, 48, 49, 4},     {5, 37, 50, 51, 52, 5},
        {6, 38, 53, 54, 55, 6},     {56, 57, 58, 59, 60, 56},   {43, 43, 43, 43, 43, 43},
    };
    for (int g = 0; g < kImpactGroups; ++g) {
        std::vector<int> got;
        for (int i = 0; i < 6; ++i) got.push_back(NextImpactVariant(c, g));
        EXPECT_EQ(got, expected[g]) << "group " << g;
    }
    const ImpactVariantCounters before = c;
    EXPECT_EQ(NextImpactVariant(c, 6), -1);
    EXPECT_EQ(NextImpactVariant(c, -1), -1);
    for (int g = 0; g < kImpactGroups; ++g) EXPECT_EQ(c.next[g], before.next[g]);
}

TEST(EffectLights, TheImpactKindOfReleasedDamage) {
    struct {
        int type, markKind, kind;
    } cases[] = {
        {-1, 1, -1},  // no impact type
        {6, 1, -1},   // outside 0..5
        {0, 2, -1},   // no mark, type 0: nothing
        {3, 2, 8},    // no mark: effect 8, no variant
        {2, 1, 5},    // the group's first variant
        {2, 5, 37},   // its next, whatever the mark
        {0, 7, 3},    // an unknown mark kind still plays its impact
        {5, 1, 43},
    };
    ImpactVariantCounters c;
    for (const auto& k : cases)
        EXPECT_EQ(PickImpactKind(c, Slot(0, 0, k.type, k.markKind, 0)), k.kind) << k.type << "/" << k.markKind;
    EXPECT_EQ(c.next[2], 2);
    EXPECT_EQ(c.next[3], 0);  // kind 8 took no variant
}

TEST(EffectLights, DueDamageGoesToTheViewWithTheSameLightsWithOrWithoutOne) {
    auto table = ChainTable();
    TableScope scope(table.get());
    auto run = [](bool withView, std::vector<std::string>* shown, ImpactVariantCounters* counters) {
        BattleFixture f;
        BattleEvents least;
        if (!withView) InstallUnitHooks(UnitHookSet{.events = &least});
        f.map.map.weatherCode = 7;
        std::vector<MapDamageSlot>& d = CurrentBattleMap().records.damage;
        d[0] = Slot(26, 5, 2, 1, 10);
        d[1] = Slot(27, 0, 3, 2, 10);
        d[2] = Slot(28, 3, -1, 3, 10);
        d[2].destroy = 1;
        d[3] = Slot(29, 15, 0, 1, 99);
        d[4] = Slot(30, 10, 4, 6, 9);
        CurrentBattleMap().records.damageCount = 5;
        ReleaseDueMapDamageStep(10);
        EXPECT_EQ(MapDamageCount(), 4);
        EXPECT_EQ(GetMapDamageSlot(3)->tile, 29);
        *shown = f.hooks.Lines("map-damage");
        *counters = CurrentBattleState().impacts;
        std::vector<Light> lights = Lights();
        if (!withView) ResetUnitHooks();
        return lights;
    };
    std::vector<std::string> shown, hidden;
    ImpactVariantCounters a, b;
    const std::vector<Light> withView = run(true, &shown, &a);
    const std::vector<Light> without = run(false, &hidden, &b);
    // Impact kinds 5 (group 2) and 56 (group 4) light at their elements' centres;
    // kind 8 and the terrain change light nothing.
    const std::vector<Light> expected = {{128 + 16 + 8, 128 + 16 + 8, 24, 10, 3}, {6 * 64 + 32 + 8, 2 * 64 + 32 + 8, 64, 15, 3}};
    EXPECT_EQ(withView, expected);
    EXPECT_EQ(without, expected);
    EXPECT_EQ(shown, (std::vector<std::string>{"map-damage 26.5 type 2 mark 1 due 10 impact 5",
                                               "map-damage 27.0 type 3 mark 2 due 10 impact 8",
                                               "map-damage 28.3 type -1 mark 3 due 10 impact -1",
                                               "map-damage 30.10 type 4 mark 6 due 9 impact 56"}));
    EXPECT_TRUE(hidden.empty());
    for (int g = 0; g < kImpactGroups; ++g) EXPECT_EQ(a.next[g], b.next[g]) << g;
    EXPECT_EQ(a.next[2], 1);
    EXPECT_EQ(a.next[4], 1);
}

TEST(EffectLights, TheSetUpReleasesEverySlotAsMarksOnly) {
    auto table = ChainTable();
    TableScope scope(table.get());
    BattleFixture f;
    f.map.map.weatherCode = 6;
    std::vector<MapDamageSlot>& d = CurrentBattleMap().records.damage;
    d[0] = Slot(26, 5, 4, 1, 500);
    d[2] = Slot(27, 1, 2, 1, 0);
    CurrentBattleMap().records.damageCount = 3;
    ReleaseSetUpMapDamage();
    EXPECT_EQ(f.hooks.Lines("map-damage"), (std::vector<std::string>{"map-damage 26.5 type 4 mark 1 due 500 impact -1 marks-only",
                                                                      "map-damage 27.1 type 2 mark 1 due 0 impact -1 marks-only"}));
    EXPECT_EQ(MapDamageCount(), 0);
    EXPECT_EQ(CurrentLightSources().count, 0);
    for (uint8_t n : CurrentBattleState().impacts.next) EXPECT_EQ(n, 0);
}

TEST(EffectLights, FireOffsetsAreTwoGameDrawsLeftThenDown) {
    auto table = ChainTable();
    TableScope scope(table.get());
    BattleFixture f;
    f.map.map.weatherCode = 6;
    ConnectMapNotices(f.map.map);
    f.units.battle.clock = 70;
    // An open fire of size 2 (flame kind 8: StartFire draws nothing itself) on
    // tile 26 = (2, 2), element 8: centre (136, 168). Seed 1944 draws 10893
    // and 11998: 13 left, 14 down.
    SetRandomSeed(1944);
    uint64_t draws = GameRandomDrawCount();
    const int open = StartFire(26, 8, 2, 3, 0, 0);
    ASSERT_EQ(open, 0);
    EXPECT_EQ(GameRandomDrawCount() - draws, 2u);
    // A building fire on tile 27 = (3, 2), element 5: at its centre, no draw.
    draws = GameRandomDrawCount();
    const int building = StartFire(27, 5, 1, 4, 0, 1);
    ASSERT_EQ(building, 1);
    EXPECT_EQ(GameRandomDrawCount() - draws, 0u);
    // Past the table or a free slot: nothing at all.
    draws = GameRandomDrawCount();
    NotifyFireEffect(500);
    NotifyFireEffect(7);
    NotifyFireEffect(-1);
    EXPECT_EQ(GameRandomDrawCount() - draws, 0u);
    EXPECT_EQ(f.hooks.Lines("fire-effect"), (std::vector<std::string>{"fire-effect 0 at 123,182", "fire-effect 1 at 216,152"}));
    // The large open fire plays kind 1 (its chain lights at the moved point);
    // the building fire glows for its burn time.
    const int burn = GetFireSlot(building)->duration;
    EXPECT_EQ(Lights(), (std::vector<Light>{{123, 182, 16, 10, 3}, {216, 152, 24, burn, 1}}));
    EXPECT_EQ(CurrentLightSources().items[1]->startTime, 70);
    ResetMapServiceHooks();
}

TEST(EffectLights, ANewBattleStartsTheVariantsAgain) {
    BattleFixture f;
    const auto before = BattleStateHashGroups(nullptr);
    EXPECT_EQ(NextImpactVariant(0), 3);
    EXPECT_EQ(NextImpactVariant(0), 44);
    const auto after = BattleStateHashGroups(nullptr);
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i].name == std::string("queues")) {
            EXPECT_NE(before[i].hash, after[i].hash);
        }
    }
    PrepareBattleState();
    EXPECT_EQ(NextImpactVariant(0), 3);
}

TEST(EffectLights, BattlePreparationLoadsTheGamesTable) {
    ToolGameScope game;
    ASSERT_TRUE(game.Open("effect-lights"));
    TableScope none(nullptr);
    ASSERT_TRUE(EnsureEffectTable());
    ASSERT_NE(EffectTable(), nullptr);
    // The demo's kind 7 (a vehicle knocked out) starts the smoke of kind 8.
    EXPECT_EQ(EffectTable()->kinds[7].chained[0], 8);
    const EffectData* loaded = EffectTable();
    EXPECT_TRUE(EnsureEffectTable());
    EXPECT_EQ(EffectTable(), loaded);  // loaded once
}
