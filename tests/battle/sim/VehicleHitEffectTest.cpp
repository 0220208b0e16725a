// The simulation's side of a vehicle hit: the effect kind by the hit's new
// damage bits (none up to 15, the first knock-out or fire kind 7, later ones
// the next impact of group 2 from the battle's counters), the vehicles that
// show nothing, the lights at the vehicle's exact point, and the kind handed
// to the sink through the unit rules' hit.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include "../BattleFixture.h"
#include "battle/map/BattleMap.h"
#include "battle/map/LightSourceList.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/EffectLights.h"
#include "battle/sim/Notifications.h"
#include "battle/sim/SimUnitServices.h"
#include "battle/units/VehicleDamage.h"
#include "data/EffectData.h"

using namespace battletest;

namespace {

// The sink's view of the hits: (effect bits, kind).
struct HitSink : BattleEvents {
    std::vector<std::pair<int, int>> hits;
    void NotifyVehicleState(const BattleVehicle&, int, int effect, int hitKind) override {
        hits.emplace_back(effect, hitKind);
    }
};

struct PlacedTank {
    BattleFixture f;
    int tank = -1;
    PlacedTank() {
        f.AddTeam(0, kTRifleSquad);
        tank = f.AddTeam(1, kTTank);
        f.Build();
        f.units.battle.battlePhase = true;
        EXPECT_EQ(f.Place(1, tank, 14, 6), 1);
    }
    BattleVehicle& Tank() { return f.VehicleOf(1, tank); }
};

}  // namespace

TEST(VehicleHitEffect, KindByTheHitsBits) {
    PlacedTank q;
    const BattleVehicle& v = q.Tank();
    struct Case {
        int before, bits, kind;
    } cases[] = {
        {0, 1, -1},      {0, 2, -1},     {0, 4, -1},  {0, 15, -1},  // gun damage or immobilised: nothing
        {0, 16, 7},      {0, 32, 7},     {0, 48, 7},  {4, 16, 7},   {15, 0x80, 7},  // the first knock-out or fire
        {0, 0x104, -1},  {0, 0x110, 7},                              // the bits as a byte
        {16, 4, -1},     {16, 16, 5},    {20, 32, 37}, {48, 16, 50}, {16, 0x40, 51}, {32, 32, 52},
        {16, 32, 5},                                                 // group 2 cycles: 5, 37, 50, 51, 52
    };
    ImpactVariantCounters counters;
    for (const Case& c : cases)
        EXPECT_EQ(PickVehicleHitKind(counters, v, c.before, c.bits), c.kind) << c.before << " " << c.bits;
    EXPECT_EQ(counters.next[2], 1);
    for (int g : {0, 1, 3, 4, 5}) EXPECT_EQ(counters.next[g], 0) << g;
}

TEST(VehicleHitEffect, NoTypeAnAircraftOrOffTheMapShowsNothingAndDrawsNoVariant) {
    PlacedTank q;
    BattleVehicle v = q.Tank();
    ImpactVariantCounters counters;
    BattleVehicle noType = v;
    noType.data.vehicleType = -1;
    BattleVehicle beyond = v;
    beyond.data.vehicleType = static_cast<int16_t>(VehicleTypeCount());
    BattleVehicle aircraft = v;
    aircraft.data.vehicleType = kVAircraft1;
    BattleVehicle offMap = v;
    offMap.tile = -1;
    BattleVehicle badElement = v;
    badElement.element = 16;
    BattleVehicle pastTheMap = v;
    pastTheMap.tile = static_cast<int16_t>(CurrentBattleMap().tileCount);
    for (const BattleVehicle* w : {&noType, &beyond, &aircraft, &offMap, &badElement, &pastTheMap}) {
        EXPECT_EQ(PickVehicleHitKind(counters, *w, 16, 32), -1);
        EXPECT_EQ(PickVehicleHitKind(counters, *w, 0, 16), -1);
    }
    EXPECT_EQ(counters.next[2], 0);
    EXPECT_EQ(PickVehicleHitKind(counters, v, 16, 32), 5);
}

TEST(VehicleHitEffect, AKnockOutTellsTheSinkItsKindAndLightsTheVehiclesExactPointAtNight) {
    auto table = std::make_unique<EffectData>();
    SetEffectTable(table.get());
    PlacedTank q;
    HitSink sink;
    InstallUnitHooks(UnitHookSet{.events = &sink, .sim = &TheSimUnitServices()});
    q.f.map.map.weatherCode = 6;
    q.f.units.battle.clock = 120;
    BattleVehicle& v = q.Tank();
    v.subX = 3;
    v.subY = 11;
    // Tile 14 on the 12-tile-wide map is column 2, row 1; element 6 is column 2, row 1.
    const int x = 2 * 64 + 2 * 16 + 3, y = 1 * 64 + 1 * 16 + 11;
    ApplyVehicleDamage(v, 0, kDamageImmobilised, false);
    ApplyVehicleDamage(v, 0, kDamageKnockedOut, false);
    ApplyVehicleDamage(v, 1, kDamageBurning, false);
    EXPECT_EQ(sink.hits, (std::vector<std::pair<int, int>>{{4, -1}, {16, 7}, {32, 5}}));
    EXPECT_EQ(CurrentBattleState().impacts.next[2], 1);
    // Kind 7 flashes with radius 32 and kind 5 with 24, both for 10 updates at the vehicle.
    const LightSourceList& lights = CurrentLightSources();
    ASSERT_EQ(lights.count, 2);
    EXPECT_EQ(std::make_tuple(lights.items[0]->x, lights.items[0]->y, lights.items[0]->radius, lights.items[0]->startTime),
              std::make_tuple(x, y, 32, 120));
    EXPECT_EQ(std::make_tuple(lights.items[1]->x, lights.items[1]->y, lights.items[1]->radius),
              std::make_tuple(x, y, 24));
    ResetUnitHooks();
    SetEffectTable(nullptr);
}

TEST(VehicleHitEffect, WithoutTheSimulationTheSinkIsToldNoKind) {
    PlacedTank q;
    HitSink sink;
    InstallUnitHooks(UnitHookSet{.events = &sink});
    UnitSimServices least;
    InstallUnitHooks(UnitHookSet{.sim = &least});
    ApplyVehicleDamage(q.Tank(), 0, kDamageKnockedOut, false);
    EXPECT_EQ(sink.hits, (std::vector<std::pair<int, int>>{{16, -1}}));
    EXPECT_EQ(CurrentBattleState().impacts.next[2], 0);
    ResetUnitHooks();
}

TEST(VehicleHitEffect, APeersValuesAreCheckedBeforeUse) {
    PlacedTank q;
    HitSink sink;
    InstallUnitHooks(UnitHookSet{.events = &sink});
    const int index = q.Tank().index;
    for (auto [side, i] : {std::pair{2, index}, std::pair{-1, index}, std::pair{1, -1}, std::pair{1, 300},
                           std::pair{1, VehicleCount(1)}})
        EXPECT_FALSE(NotifyVehicleStateFromPeer(side, i, 0, 16, 32)) << side << " " << i;
    EXPECT_TRUE(sink.hits.empty());
    EXPECT_EQ(CurrentBattleState().impacts.next[2], 0);
    // The damage before and the bits count as bytes: 0x100 before is none, 0x120 is 32.
    EXPECT_TRUE(NotifyVehicleStateFromPeer(1, index, 1, 0x100, 0x120));
    EXPECT_TRUE(NotifyVehicleStateFromPeer(1, index, 1, 0x10, 0x20));
    EXPECT_TRUE(NotifyVehicleStateFromPeer(1, index, 7, -1, 4));
    EXPECT_EQ(sink.hits, (std::vector<std::pair<int, int>>{{0x120, 7}, {0x20, 5}, {4, -1}}));
    ResetUnitHooks();
}
