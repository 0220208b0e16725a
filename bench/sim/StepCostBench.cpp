// Step costs on the demo Mixed map (60 x 60): ElementStepCost,
// SoldierStepCost and VehicleStepCost over 4096 random steps between
// neighbouring elements (both on the map, drawn once with a fixed seed of the
// benchmark's own generator). The soldier and the vehicle are moved to each
// step's start (without occupancy marks) before it is asked. Reports the time
// per call and, as counters, the checksum of the answers and the heap
// allocations in the timed loop (0 expected).
//   VARNOK_GAME_DIR=<build>/game <build>/bench/sim_bench --benchmark_filter=StepCost
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "../tools/battle_tool/DemoBattle.h"
#include "../tools/battle_tool/SyntheticForces.h"
#include "battle/map/BattleMap.h"
#include "battle/map/MapGeometry.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/StepCosts.h"
#include "rules/GameRandom.h"
#include "sim/AllocationCounter.h"

namespace {

struct Step {
    int16_t fromTile, toTile;
    uint8_t fromElement, toElement, direction;
};

struct StepDemo {
    bool ok = false;
    BattleUnits units;
    BattleState state;
    std::vector<Step> steps;
    BattleSoldier* soldier = nullptr;
    BattleVehicle* vehicle = nullptr;
};

StepDemo& TheDemo() {
    static StepDemo* demo = [] {
        auto* d = new StepDemo;
        const char* dir = std::getenv("VARNOK_GAME_DIR");
        if (!SetUpToolGame(dir != nullptr ? dir : "game", "sim_bench")) return d;
        SetCurrentBattleUnits(&d->units);
        SetCurrentBattleState(&d->state);
        d->units.battle.setupPhase = false;
        d->units.battle.battlePhase = true;
        if (demobattle::LoadBattle("DemoSaves/River Crossing", "Mixed", 1944, "sim_bench") < 0) return d;
        // One foot team and one tank team of side 0.
        std::vector<synthetic::TeamShape> sides[2];
        const int foot = synthetic::FindTeamType(0, 0, 0, false);
        const int tank = synthetic::FindTeamType(0, 24, 24, true);
        if (foot < 0 || tank < 0) return d;
        sides[0].push_back(synthetic::TeamShape{foot, 6, -1});
        sides[0].push_back(synthetic::TeamShape{tank, 5, TeamTypeAt(0, tank).variant[0]});
        synthetic::ResetWeapons(sides);
        synthetic::BuildSide(0, sides[0]);
        synthetic::BuildSide(1, sides[1]);
        d->soldier = MemberAt(TeamAt(0, 0), 0);
        d->vehicle = TeamVehicle(TeamAt(0, 1));
        if (d->soldier == nullptr || d->vehicle == nullptr) return d;
        d->soldier->posture = 2;
        // The steps: a start anywhere on the map, a direction 0..7, the neighbour.
        const BattleMap& m = CurrentBattleMap();
        uint32_t x = 12345;
        const auto next = [&x](uint32_t n) {
            x = x * 1103515245u + 12345u;
            return (x >> 8) % n;
        };
        while (d->steps.size() < 4096) {
            int tile = static_cast<int>(next(static_cast<uint32_t>(m.tileCount)));
            int element = static_cast<int>(next(16));
            const int direction = static_cast<int>(next(8));
            int toTile = tile, toElement = element;
            if (StepInDirection(direction, &toTile, &toElement, 1) != 1) continue;
            d->steps.push_back(Step{static_cast<int16_t>(tile), static_cast<int16_t>(toTile),
                                    static_cast<uint8_t>(element), static_cast<uint8_t>(toElement),
                                    static_cast<uint8_t>(direction)});
        }
        d->ok = true;
        return d;
    }();
    return *demo;
}

enum Query { kElement, kSoldier, kVehicle };

void BM_StepCost(benchmark::State& state) {
    StepDemo& d = TheDemo();
    if (!d.ok) {
        state.SkipWithError("demo battle not loaded: set VARNOK_GAME_DIR to the game folder");
        return;
    }
    const Query query = static_cast<Query>(state.range(0));
    SetRandomSeed(1944);
    int64_t checksum = 0;
    size_t i = 0;
    const long long allocations = SimBenchAllocations();
    for (auto _ : state) {
        const Step& s = d.steps[i];
        i = (i + 1) & 4095;
        int32_t cost = 0;
        switch (query) {
        case kElement:
            cost = ElementStepCost(3, s.fromTile, s.fromElement, s.toTile, s.toElement, s.direction, false);
            break;
        case kSoldier: {
            d.soldier->tile = s.fromTile;
            d.soldier->element = s.fromElement;
            int hint = 0, tile = 0, element = 0;
            cost = SoldierStepCost(*d.soldier, SOL_ACT_MOVE_AVG, s.toTile, s.toElement, &hint, &tile, &element);
            break;
        }
        case kVehicle: {
            d.vehicle->tile = s.fromTile;
            d.vehicle->element = s.fromElement;
            bool close = false;
            int tile = 0, element = 0;
            cost = VehicleStepCost(*d.vehicle, s.toTile, s.toElement, s.direction, &close, &tile, &element);
            break;
        }
        }
        checksum += cost;
        benchmark::DoNotOptimize(checksum);
    }
    const long long allocated = SimBenchAllocations() - allocations;
    state.counters["checksum"] = static_cast<double>(checksum);
    state.counters["allocs"] = static_cast<double>(allocated);
    state.SetLabel(query == kElement ? "ElementStepCost" : query == kSoldier ? "SoldierStepCost" : "VehicleStepCost");
}
BENCHMARK(BM_StepCost)->Arg(kElement)->Arg(kSoldier)->Arg(kVehicle)->ArgName("query")->Unit(benchmark::kNanosecond);

}  // namespace
