// Blasts and the delayed explosions, on a 30 x 30 map in memory with the
// demo tables (read from the source tree's data/game/Data/Base, or
// $VARNOK_GAME_DIR/Data/Base):
//  - BlastChain: a 6 x 6-tile block whose elements are all ammunition dumps
//    (explosive), foot and vehicle teams of both sides around it, and one
//    high-explosive round at its centre; then one tick per clock unit until
//    the delayed table is empty. Reports the worst single tick (ms), the
//    explosions fired and the ticks taken (counters), the time for the chain.
//  - BlastTick150: a tick that fires 150 queued explosions at once (due at
//    150 different times, all past), around the same teams on open ground.
//   <build>/bench/sim_bench --benchmark_filter=Blast
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../tools/battle_tool/SyntheticForces.h"
#include "battle/map/BattleMap.h"
#include "battle/map/ControlCells.h"
#include "battle/map/Fires.h"
#include "battle/map/MapDamage.h"
#include "battle/map/MapElements.h"
#include "battle/map/TileTerrain.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/Explosions.h"
#include "data/DataTables.h"
#include "data/Nations.h"
#include "rules/GameRandom.h"

namespace {
constexpr int kSide = 30;
constexpr int kBlock = 6;
constexpr int kBlockFirst = 12;  // tiles 12..17 in both directions
constexpr int kAmmunitionDump = 362;

std::string TablesDir() {
    if (const char* game = std::getenv("VARNOK_GAME_DIR")) return std::string(game) + "/Data/Base/";
    std::string here = __FILE__;
    return here.substr(0, here.rfind('/')) + "/../../data/game/Data/Base/";
}

struct BlastDemo {
    bool ok = false;
    BattleMap map;
    BattleUnits units;
    BattleState state;
    int mortar = -1;  // a weapon instance that fires kind 1
};

// The teams: per side six foot teams of six and two vehicle teams, in a ring
// around the block.
void BuildForces(BlastDemo& d) {
    std::vector<synthetic::TeamShape> sides[2];
    for (int side = 0; side < 2; ++side) {
        const int foot = synthetic::FindTeamType(side, 0, 12, false);
        const int vehicle = synthetic::FindTeamType(side, 22, 38, true);
        for (int i = 0; i < 6; ++i) sides[side].push_back(synthetic::TeamShape{foot, 6, -1});
        for (int i = 0; i < 2 && vehicle >= 0; ++i)
            sides[side].push_back(synthetic::TeamShape{vehicle, 3, TeamTypeAt(side, vehicle).variant[0]});
    }
    synthetic::ResetWeapons(sides);
    for (int side = 0; side < 2; ++side) synthetic::BuildSide(side, sides[side]);
    int n = 0;
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < TeamsInUse(side); ++i, ++n) {
            BattleTeam& t = TeamAt(side, i);
            // Around the block: tiles 10..19 on its edge ring.
            const int along = 10 + (n * 3) % 10;
            const int x = n % 4 == 0 ? 10 : n % 4 == 1 ? 19 : along;
            const int y = n % 4 == 2 ? 10 : n % 4 == 3 ? 19 : along;
            t.tile = static_cast<int16_t>(y * kSide + x);
            t.element = 5;
            int k = 0;
            for (int slot = 0; slot < kMemberSlots; ++slot)
                if (BattleSoldier* s = MemberAt(t, slot)) {
                    s->tile = t.tile;
                    s->element = static_cast<uint8_t>((k++ * 3) % 16);
                    s->posture = 1;
                }
            if (BattleVehicle* v = TeamVehicle(t)) {
                v->tile = t.tile;
                v->element = t.element;
            }
        }
    for (int i = 0; i < WeaponInstanceCount() && d.mortar < 0; ++i) {
        const WeaponInstance& w = WeaponInstanceAt(i);
        if (i >= kFixedWeaponInstances && w.weaponType >= 0 && WeaponTypeAt(w.weaponType).blastValue[1] >= 0) d.mortar = i;
    }
    if (d.mortar < 0) d.mortar = kGrenadeInstance;
}

BlastDemo& TheDemo() {
    static BlastDemo* demo = [] {
        auto* d = new BlastDemo;
        const std::string base = TablesDir();
        if (LoadElementTableFrom(base + "elements.txt") != 1 || LoadWeaponTableFrom(base + "weapons.txt") != 1 ||
            LoadVehicleTableFrom(base + "vehicles.txt") != 1 || LoadSoldierTypeTableFrom(base + "soldiers.txt") != 1 ||
            LoadTeamTypeTableFrom(0, base + "alsteams.txt") != 1 || LoadTeamTypeTableFrom(1, base + "axsteams.txt") != 1) {
            std::fprintf(stderr, "sim_bench: the demo tables are not in %s\n", base.c_str());
            return d;
        }
        gNations = NationTable{};
        gNations.count = 2;
        gNations.nations[0].side = 0;
        gNations.nations[1].side = 1;
        SetCurrentBattleMap(&d->map);
        LoadMapElementTypes(d->map);
        SetCurrentBattleUnits(&d->units);
        SetCurrentBattleState(&d->state);
        d->units.battle.setupPhase = false;
        d->units.battle.battlePhase = true;
        InitEmptyMap(d->map, kSide, kSide);
        SizeControlCells(d->map);
        BuildForces(*d);
        d->ok = ElementTypeCount() > kAmmunitionDump && ElementIsExplosive(ElementTypeAt(kAmmunitionDump));
        return d;
    }();
    return *demo;
}

// The demo's map, units and state current (other benchmarks of the binary make their own current).
void MakeCurrent(BlastDemo& d) {
    SetCurrentBattleMap(&d.map);
    SetCurrentBattleUnits(&d.units);
    SetCurrentBattleState(&d.state);
}

// The map anew: open ground, the block of dumps when asked, the tables free.
void ResetMap(bool block) {
    BattleMap& m = CurrentBattleMap();
    for (MapTile& t : m.tiles)
        for (int16_t& id : t.elementId) id = 0;
    if (block)
        for (int y = kBlockFirst; y < kBlockFirst + kBlock; ++y)
            for (int x = kBlockFirst; x < kBlockFirst + kBlock; ++x)
                for (int16_t& id : m.tiles[static_cast<size_t>(y * kSide + x)].elementId) id = kAmmunitionDump;
    DeriveAllTiles();
    ResizeFireTable(kFireSlots);
    ResizeMapDamageTable(kMapDamageSlots);
    ClearDelayedExplosions();
    // Everyone back on their feet.
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < SoldierCount(side); ++i) {
            BattleSoldier& s = SoldierAt(side, i);
            s.health = kHealthFit;
            s.suppression = 1;
            s.stunned = 0;
        }
        for (int i = 0; i < VehicleCount(side); ++i) VehicleAt(side, i).damage = 0;
    }
    SetRandomSeed(1944);
}

void BM_BlastChain(benchmark::State& state) {
    BlastDemo& d = TheDemo();
    if (!d.ok) {
        state.SkipWithError("no demo tables");
        return;
    }
    MakeCurrent(d);
    double worst = 0.0;
    int explosions = 0, ticks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetMap(true);
        state.ResumeTiming();
        const int centre = (kBlockFirst + kBlock / 2) * kSide + kBlockFirst + kBlock / 2;
        FireRoundAtTile(d.mortar, 200, 1, 8, centre, 0, 0, nullptr, nullptr, 0, 0);
        explosions = 1;
        ticks = 0;
        for (int32_t clock = 0; DelayedExplosionCount() > 0 && clock < 100000; ++clock) {
            const auto t0 = std::chrono::steady_clock::now();
            explosions += FireDueExplosions(clock);
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            worst = std::max(worst, ms);
            ++ticks;
        }
    }
    state.counters["worst_tick_ms"] = worst;
    state.counters["explosions"] = explosions;
    state.counters["ticks"] = ticks;
}
BENCHMARK(BM_BlastChain)->Unit(benchmark::kMillisecond);

void BM_BlastTick150(benchmark::State& state) {
    BlastDemo& d = TheDemo();
    if (!d.ok) {
        state.SkipWithError("no demo tables");
        return;
    }
    MakeCurrent(d);
    int fired = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetMap(false);
        // 150 explosions of the secondary row over the middle of the map,
        // each due at its own time.
        for (int i = 0; i < kDelayedExplosionSlots; ++i) {
            const int x = 5 + i % 20, y = 5 + (i / 20) * 3;
            AddDelayedExplosion(kWeaponSecondaryExplosion, 0, 1, y * kSide + x, (i * 5) % 16, 9, i);
        }
        state.ResumeTiming();
        fired = FireDueExplosions(1000);
    }
    state.counters["fired"] = fired;
}
BENCHMARK(BM_BlastTick150)->Unit(benchmark::kMillisecond);

}  // namespace
