// Benchmarks of the strategic map on the big campaign that
// `campaign_tool bigdata` writes (64 maps in an 8 x 8 grid, 32 battle groups
// a side), with a fixed seed:
//   - EndTurn with every group ordered one map toward the enemy and the
//     day's air strikes and bombardments on the enemy's maps;
//   - BeginTurn plus AdvanceTurn (arrivals, supply, reconnaissance, upkeep and
//     the game state's calendar);
//   - the strategic part written to memory and read back, and a whole save
//     and reload with the game-state part;
//   - the route-distance tables a new campaign builds;
//   - the computer opponent's turn (TakeTurn) for side 1's 32 groups on the
//     64 maps, on the first day turn (the day's allowances to spend).
// EndTurn includes the computer opponent's turn.
//   campaign_tool bigdata <build>/game /tmp/big
//   VARNOK_BIG_DIR=/tmp/big <build>/bench/strategic_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../tools/common/ToolSetup.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "state/SaveGame.h"
#include "strategic/StrategicMap.h"
#include "rules/GameRandom.h"

namespace {
constexpr int kGridSide = 8;

std::string BigDir() {
    const char* dir = std::getenv("VARNOK_BIG_DIR");
    return dir != nullptr ? dir : "big";
}

bool SetUp() {
    static int ready = -1;
    if (ready < 0) ready = SetUpToolGame(std::filesystem::absolute(BigDir()).string(), "strategic_bench") ? 1 : 0;
    return ready == 1;
}

// A fresh start of the big campaign at its first order phase (the night
// turn), or with dayTurn at the next one (the first day turn, with the day's
// support allowances).
StrategicMap* StartBigCampaign(bool dayTurn = false) {
    SetRandomSeed(7);
    GameParams params;
    if (StartNewGameIntoHolder("Data/Campaign/Big Campaign", 3, &params) != 1) return nullptr;
    StrategicMap* map = GetStrategicMap();
    if (!map || !map->NewCampaign(GameStateHolder::Current())) return nullptr;
    map->BeginTurn();
    if (dayTurn) {
        map->EndTurn();
        map->AdvanceTurn(GameStateHolder::Current());
        map->BeginTurn();
    }
    return map;
}

// Every group on the map ordered one map toward the enemy (side 0 south,
// side 1 north), straight on where it can, else to a diagonal; the number of
// orders given.
int OrderEveryGroupToMove(StrategicMap* map) {
    int orders = 0;
    for (const auto& n : map->Nodes()) {
        const int row = n->mapIndex / kGridSide, column = n->mapIndex % kGridSide;
        for (int side = 0; side < 2; ++side) {
            const int r = side == 0 ? row + 1 : row - 1;
            if (r < 0 || r >= kGridSide) continue;
            for (int k = 0; k < 2; ++k) {
                const int bg = n->bg[side * 2 + k];
                if (bg == -1) continue;
                for (int dc : {0, k == 0 ? -1 : 1, k == 0 ? 1 : -1}) {
                    const int c = column + dc;
                    if (c < 0 || c >= kGridSide) continue;
                    if (map->OrderMove(bg, r * kGridSide + c)) {
                        ++orders;
                        break;
                    }
                }
            }
        }
    }
    return orders;
}

// Air strikes and bombardments on the enemy's maps, as far as the day's
// allowances go; the number ordered.
int OrderStrikes(StrategicMap* map) {
    int orders = 0;
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < 2 * kGridSide; ++i) {
            const int m = side == 0 ? kGridSide * kGridSide - 1 - i : i;
            orders += map->OrderAirStrike(side, m) ? 1 : 0;
            orders += map->OrderBombardment(side, m) ? 1 : 0;
        }
    return orders;
}

void BM_EndTurnEveryGroupMoving(benchmark::State& state) {
    if (!SetUp()) {
        state.SkipWithError("no big campaign: run campaign_tool bigdata and set VARNOK_BIG_DIR");
        return;
    }
    int orders = 0, strikes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        StrategicMap* map = StartBigCampaign(true);
        if (!map) {
            state.SkipWithError("the big campaign does not start");
            return;
        }
        orders = OrderEveryGroupToMove(map);
        strikes = OrderStrikes(map);
        state.ResumeTiming();
        map->EndTurn();
    }
    state.counters["orders"] = orders;
    state.counters["strikes"] = strikes;
}
BENCHMARK(BM_EndTurnEveryGroupMoving)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_AdvanceAndBeginTurn(benchmark::State& state) {
    if (!SetUp()) {
        state.SkipWithError("no big campaign: run campaign_tool bigdata and set VARNOK_BIG_DIR");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        StrategicMap* map = StartBigCampaign();
        if (!map) {
            state.SkipWithError("the big campaign does not start");
            return;
        }
        OrderEveryGroupToMove(map);
        map->EndTurn();
        state.ResumeTiming();
        map->AdvanceTurn(GameStateHolder::Current());
        map->BeginTurn();
    }
}
BENCHMARK(BM_AdvanceAndBeginTurn)->Unit(benchmark::kMillisecond)->Iterations(30);

// The strategic part of the saved game, to memory and back.
void BM_StrategicPartWrite(benchmark::State& state) {
    if (!SetUp() || !StartBigCampaign()) {
        state.SkipWithError("no big campaign: run campaign_tool bigdata and set VARNOK_BIG_DIR");
        return;
    }
    StrategicMap* map = GetStrategicMap();
    size_t size = 0;
    for (auto _ : state) {
        char* buffer = nullptr;
        FILE* f = open_memstream(&buffer, &size);
        map->Write(f);
        std::fclose(f);
        std::free(buffer);
    }
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_StrategicPartWrite)->Unit(benchmark::kMicrosecond);

void BM_StrategicPartRead(benchmark::State& state) {
    if (!SetUp() || !StartBigCampaign()) {
        state.SkipWithError("no big campaign: run campaign_tool bigdata and set VARNOK_BIG_DIR");
        return;
    }
    StrategicMap* map = GetStrategicMap();
    GameState* gs = GameStateHolder::Current();
    char* buffer = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&buffer, &size);
    map->Write(out);
    std::fclose(out);
    const std::string part(buffer, size);
    std::free(buffer);
    // The reader takes the part into a map of its own built for the state.
    StrategicMap reader;
    for (auto _ : state) {
        state.PauseTiming();
        reader.NewCampaign(gs);
        FILE* in = fmemopen(const_cast<char*>(part.data()), part.size() + 1, "r");
        state.ResumeTiming();
        benchmark::DoNotOptimize(reader.Read(in, gs->campaign.stamp, gs));
        state.PauseTiming();
        std::fclose(in);
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(part.size());
}
BENCHMARK(BM_StrategicPartRead)->Unit(benchmark::kMicrosecond)->Iterations(200);

// A whole save (built in memory, written) and its reload with the game-state part.
void BM_SaveAndReload(benchmark::State& state) {
    if (!SetUp() || !StartBigCampaign()) {
        state.SkipWithError("no big campaign: run campaign_tool bigdata and set VARNOK_BIG_DIR");
        return;
    }
    const std::string path = (std::filesystem::temp_directory_path() / "strategic_bench.sav").string();
    for (auto _ : state) {
        if (SaveGame(GameStateHolder::Current(), path.c_str()) != 1 || LoadGameIntoHolder(path.c_str(), true) != 1) {
            state.SkipWithError("save or load failed");
            return;
        }
    }
    std::error_code ec;
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path, ec));
    std::filesystem::remove(path, ec);
}
BENCHMARK(BM_SaveAndReload)->Unit(benchmark::kMillisecond)->Iterations(20);

// Every route-distance table (any home, side 0's, side 1's) toward every map,
// as the first queries after NewCampaign build them.
void BM_RouteTablesAtNewCampaign(benchmark::State& state) {
    if (!SetUp() || !StartBigCampaign()) {
        state.SkipWithError("no big campaign: run campaign_tool bigdata and set VARNOK_BIG_DIR");
        return;
    }
    StrategicMap* map = GetStrategicMap();
    GameState* gs = GameStateHolder::Current();
    int64_t sum = 0;
    for (auto _ : state) {
        state.PauseTiming();
        map->NewCampaign(gs);
        state.ResumeTiming();
        for (int home = -1; home <= 1; ++home)
            for (int to = 0; to < kGridSide * kGridSide; ++to) sum += map->RouteDistance(0, to, home);
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_RouteTablesAtNewCampaign)->Unit(benchmark::kMicrosecond)->Iterations(200);
}  // namespace

void BM_OpponentTakeTurn(benchmark::State& state) {
    if (!SetUp()) {
        state.SkipWithError("no big campaign: run campaign_tool bigdata and set VARNOK_BIG_DIR");
        return;
    }
    int groups = 0, rounds = 0, nodes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        StrategicMap* map = StartBigCampaign(true);
        if (!map || !map->Opponent()) {
            state.SkipWithError("the big campaign does not start");
            return;
        }
        StrategicAI& ai = *map->Opponent();
        state.ResumeTiming();
        ai.TakeTurn(*map);
        state.PauseTiming();
        groups = ai.OwnCount();
        rounds = ai.ConflictRounds();
        nodes = static_cast<int>(map->Nodes().size());
        state.ResumeTiming();
    }
    state.counters["groups"] = groups;
    state.counters["nodes"] = nodes;
    state.counters["conflicts"] = rounds;
}
BENCHMARK(BM_OpponentTakeTurn)->Unit(benchmark::kMicrosecond)->Iterations(50);

BENCHMARK_MAIN();
