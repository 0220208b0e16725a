// Benchmarks of the battle session on the demo game folder:
//   BM_WeirBattle: the whole battle of the 60 x 60 benchmark scenario (Weir
//     Skirmish, about 55 soldiers a side) for 1200 passes under the scripted
//     firefight bench/weir_battle.script, by day (0) and at night (1), with
//     simulated battle-seconds per wall-second of the passes as a counter
//     ("battle_s_per_s"; the set-up and conclusion are outside the timing);
//   BM_BattleSetUp: choosing and beginning the battle (set-up) on each demo
//     map's single battle.
//   VARNOK_GAME_DIR=<build>/game <build>/bench/battle_bench
// Wall time is read here only (the steady clock); the battle runs on the
// runner's fake platform clock, so its results do not depend on the timing.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "../tools/battle_tool/SessionRun.h"
#include "../tools/common/ToolSetup.h"
#include "battle/sim/BattleSession.h"
#include "battle/sim/BattleSetup.h"

namespace {

const char* const kScenarios[] = {"Data/Battles/Village Skirmish", "Data/Battles/Weir Skirmish",
                                  "Data/Battles/Woodland Skirmish"};

bool GameReady() {
    static const bool ready = [] {
        const char* dir = std::getenv("VARNOK_GAME_DIR");
        return SetUpToolGame(dir != nullptr ? dir : "game", "battle_bench");
    }();
    return ready;
}

// The benchmark script, read once (its path as the source tree has it).
const std::vector<sessionrun::ScriptEntry>* WeirScript() {
    static std::vector<sessionrun::ScriptEntry> entries;
    static const bool ok = [] {
        const char* path = std::getenv("VARNOK_BENCH_SCRIPT");
        std::ifstream in(path != nullptr ? path : VARNOK_SOURCE_DIR "/bench/weir_battle.script");
        std::string why;
        if (!in || !sessionrun::ParseScript(in, &entries, &why)) {
            std::fprintf(stderr, "battle_bench: the benchmark script: %s\n", in ? why.c_str() : "cannot read");
            return false;
        }
        return true;
    }();
    return ok ? &entries : nullptr;
}

void BM_WeirBattle(benchmark::State& state) {
    const std::vector<sessionrun::ScriptEntry>* script = GameReady() ? WeirScript() : nullptr;
    if (script == nullptr) {
        state.SkipWithError("demo game or script not found: set VARNOK_GAME_DIR (and VARNOK_BENCH_SCRIPT)");
        return;
    }
    sessionrun::RunOptions o;
    o.scenario = kScenarios[1];
    o.seed = 7;
    o.ticks = 1200;
    o.script = "weir_battle.script";
    o.weather = state.range(0) != 0 ? 6 : -1;
    std::chrono::steady_clock::time_point start;
    double passSeconds = 0;
    o.beforePass = [&](int32_t) { start = std::chrono::steady_clock::now(); };
    o.afterPass = [&](int32_t) {
        passSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    double battleSeconds = 0;
    for (auto _ : state) {
        BattleUnits units;
        BattleUnits* previous = SetCurrentBattleUnits(&units);
        std::string error;
        const int code = sessionrun::RunBattle(o, *script, [](const std::string&) {},
                                               [&](const std::string& text) { error = text; });
        SetCurrentBattleUnits(previous);
        if (code == 1) {
            state.SkipWithError(error.c_str());
            return;
        }
        battleSeconds += o.ticks / 10.0;
    }
    state.counters["battle_s_per_s"] = passSeconds > 0 ? battleSeconds / passSeconds : 0.0;
    state.counters["mean_pass_ms"] = battleSeconds > 0 ? passSeconds * 1000.0 / (battleSeconds * 10.0) : 0.0;
}
BENCHMARK(BM_WeirBattle)->Arg(0)->Arg(1)->ArgName("night")->Unit(benchmark::kMillisecond)->Iterations(3);

// Set-up: the game started from the scenario (outside the timing), then the
// battle chosen and begun; the battle ended again outside the timing.
void BM_BattleSetUp(benchmark::State& state) {
    if (!GameReady()) {
        state.SkipWithError("demo game not found: set VARNOK_GAME_DIR");
        return;
    }
    const char* scenario = kScenarios[state.range(0)];
    state.SetLabel(scenario);
    sessionrun::RunOptions o;
    o.scenario = scenario;
    auto fail = [](const std::string&) {};
    for (auto _ : state) {
        state.PauseTiming();
        BattleUnits units;
        BattleUnits* previous = SetCurrentBattleUnits(&units);
        if (!sessionrun::StartGame(o, fail)) {
            SetCurrentBattleUnits(previous);
            state.SkipWithError("the scenario does not start");
            return;
        }
        GameState* gs = GameStateHolder::Current();
        uint32_t now = 1000;
        SetPlatformClockOverride([&now] { return now; });
        SetRandomSeed(7);
        state.ResumeTiming();
        const bool chosen = ChooseNextBattle(gs) == 1;
        if (chosen) BeginBattle(gs);
        state.PauseTiming();
        if (chosen) {
            AbortBattle();
            EndBattleSimulation(gs, nullptr);
        }
        SetPlatformClockOverride({});
        SetCurrentBattleUnits(previous);
        state.ResumeTiming();
        if (!chosen) {
            state.SkipWithError("no battle can be set up");
            return;
        }
    }
}
BENCHMARK(BM_BattleSetUp)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
