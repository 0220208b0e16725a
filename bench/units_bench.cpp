// Benchmarks of the battle units on the 60 x 60 demo map (Mixed) with the
// River Crossing save's two battle groups built and placed in their entry
// rectangles: team sight, attack values, vehicle stand checks, the team
// aggregates, the build and the state hash.
//   VARNOK_GAME_DIR=<build>/game <build>/bench/units_bench
// The threaded line-of-sight cache build of the demo maps is map_bench's
// BM_LosCacheRebuild.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/PlacedDemoBattle.h"
#include "battle/map/LineOfSight.h"
#include "battle/units/TeamAggregates.h"
#include "battle/units/TeamEngagement.h"
#include "battle/units/TeamSight.h"
#include "battle/units/UnitsHash.h"
#include "battle/units/VehicleGround.h"

namespace {

// The battle is built on the first call and kept for the life of the process, because the library
// may call a benchmark function several times while it settles on an iteration count. The object
// also holds the units that were made current during the build, so whatever one benchmark changes
// in them is seen by the ones that run after it.
benchdemo::PlacedDemoBattle& TheDemo() {
    static benchdemo::PlacedDemoBattle* demo = benchdemo::BuildPlacedDemoBattle("units_bench", false);
    return *demo;
}

bool Ready(benchmark::State& state) { return benchdemo::Ready(TheDemo(), state); }

// A linear congruential step modulo 2^32. The low 8 bits are dropped because they repeat quickly
// (the lowest one merely alternates), and callers take `& 1` and small remainders. The result lies
// in 0 to 16777215: a seed of 7 becomes 3429651764 and returns 13397077.
uint32_t Next(uint32_t* seed) {
    *seed = *seed * 1103515245u + 12345u;
    return *seed >> 8;
}

// The map's own trace, counted.
std::atomic<int> gTraces{0};
// Passes the request on unchanged, so a counted query gets the same verdict as a direct call to
// TraceLineOfSight.
void CountedTrace(const SightTraceRequest& q, SightTraceResult* r) {
    ++gTraces;
    TraceLineOfSight(q.viewerTile, q.viewerElement, q.viewerStance, q.viewerSize, q.viewerIsVehicle, q.targetTile,
                     q.targetElement, q.targetStance, q.targetSize, q.targetIsVehicle, &r->blocking, &r->blockTile,
                     &r->blockElement, &r->endTile, &r->endElement, nullptr);
}

// Runs one team sight query with the counting hook in place. The return value is the number of
// traces it needed and `seen` its verdict; callers need both to tell a query that stopped early
// from one that tried everything.
int TracesFor(const BattleTeam& a, const BattleTeam& b, bool* seen) {
    gTraces = 0;
    SetSightTrace(&CountedTrace);
    TeamSightResult r;
    *seen = TeamLineOfSight(a, &b, nullptr, true, true, -1, -1, &r);
    // The hook comes off before any timed loop runs, so the measurements do not carry the atomic
    // increment.
    SetSightTrace(nullptr);
    return gTraces;
}

void BM_TeamSightSweep(benchmark::State& state) {
    if (!Ready(state)) return;
    auto& d = TheDemo();
    int seen = 0, pairs = 0;
    for (auto _ : state) {
        // Restarted in each iteration so that the counters report one sweep, not the sum of all.
        // Both directions are asked: 10 teams against 12 give 240 pairs.
        seen = pairs = 0;
        for (int side = 0; side < 2; ++side)
            for (BattleTeam* a : d.placed[side])
                for (BattleTeam* b : d.placed[1 - side]) {
                    TeamSightResult r;
                    seen += TeamLineOfSight(*a, b, nullptr, true, true, -1, -1, &r) ? 1 : 0;
                    ++pairs;
                }
        benchmark::DoNotOptimize(seen);
    }
    state.counters["teams_side0"] = static_cast<double>(d.placed[0].size());
    state.counters["teams_side1"] = static_cast<double>(d.placed[1].size());
    state.counters["pairs"] = pairs;
    state.counters["seen"] = seen;
}
BENCHMARK(BM_TeamSightSweep)->Unit(benchmark::kMillisecond);

void BM_TeamSightFirstTraceClear(benchmark::State& state) {
    if (!Ready(state)) return;
    auto& d = TheDemo();
    // The forces stand at opposite edges, out of each other's sight: the pair
    // is two teams of one side, the first whose first trace is clear.
    const BattleTeam *a = nullptr, *b = nullptr;
    for (int side = 0; side < 2 && a == nullptr; ++side)
        for (BattleTeam* x : d.placed[side])
            for (int other = 0; other < 2; ++other)
                for (BattleTeam* y : d.placed[other]) {
                    bool seen = false;
                    // The query comes last in the chain because it is the costly test. One trace
                    // together with a positive verdict means the very first trace settled it. The
                    // inner loops do not break, so the null check on `a` keeps the first match
                    // from being overwritten.
                    if (a == nullptr && x != y && !IsVehicleTeam(*x) && TracesFor(*x, *y, &seen) == 1 && seen) {
                        a = x;
                        b = y;
                    }
                }
    if (a == nullptr) {
        state.SkipWithError("no pair whose first trace is clear");
        return;
    }
    for (auto _ : state) {
        TeamSightResult r;
        benchmark::DoNotOptimize(TeamLineOfSight(*a, b, nullptr, true, true, -1, -1, &r));
    }
}
BENCHMARK(BM_TeamSightFirstTraceClear)->Unit(benchmark::kMicrosecond);

void BM_AttackValues(benchmark::State& state) {
    if (!Ready(state)) return;
    auto& d = TheDemo();
    struct Call {
        const BattleTeam* attacker;
        const BattleTeam* target;
        const BattleSoldier* soldier;
        int distance;
    };
    // The calls are drawn before the timed loop so that the generator is not measured, and the
    // fixed seed gives both variants the same list.
    std::vector<Call> calls;
    uint32_t seed = 1944;
    while (calls.size() < 100000) {
        const int side = static_cast<int>(Next(&seed) & 1);
        // The remainder needs a non-empty list on each side, which Ready has established: the demo
        // counts as built only when both sides have placed teams.
        const BattleTeam* a = d.placed[side][Next(&seed) % d.placed[side].size()];
        const BattleTeam* t = d.placed[1 - side][Next(&seed) % d.placed[1 - side].size()];
        const BattleSoldier* s = MemberAt(*a, static_cast<int>(Next(&seed) % kRosterFilledSlots));
        // An empty slot falls back to the first member. If that is missing too, the draw is
        // discarded and the loop goes on until the list is full.
        if (s == nullptr) s = MemberAt(*a, 0);
        if (s == nullptr) continue;
        calls.push_back({a, t, s, static_cast<int>(Next(&seed) % 400)});
    }
    // Argument 0 measures the team function, argument 1 the soldier function.
    const bool team = state.range(0) == 0;
    for (auto _ : state) {
        int sum = 0;
        for (const Call& c : calls) {
            if (team) {
                sum += GetTeamAttackValue(*c.attacker, nullptr, *c.target, c.distance, true, 255, true, nullptr, -1);
            } else {
                // The target kind is worked out inside the timed loop, so its cost is part of the
                // soldier figure.
                int lofted = 0;
                sum += GetSoldierAttackValue(*c.soldier, c.distance, c.target, GetTargetKind(*c.attacker, c.target),
                                             255, -1, &lofted);
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetLabel(team ? "100000 GetTeamAttackValue" : "100000 GetSoldierAttackValue");
}
BENCHMARK(BM_AttackValues)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CanVehicleStandAt(benchmark::State& state) {
    if (!Ready(state)) return;
    auto& d = TheDemo();
    BattleVehicle* v = nullptr;
    for (int side = 0; side < 2 && v == nullptr; ++side)
        for (BattleTeam* t : d.placed[side])
            if (v == nullptr && IsVehicleTeam(*t)) v = TeamVehicle(*t);
    if (v == nullptr) {
        state.SkipWithError("no placed vehicle");
        return;
    }
    const int tiles = CurrentBattleMap().tileCount;
    std::vector<uint32_t> places(100000);
    uint32_t seed = 7;
    // One draw encodes a whole place, unpacked in the timed loop: the remainder gives the tile,
    // bits 14 to 17 a value of 0 to 15 and bits 18 to 20 a value of 0 to 7. With 3600 tiles the
    // first draw, 13397077, gives tile 1477, then 1 and 3.
    for (uint32_t& p : places) p = Next(&seed);
    int yes = 0;
    for (auto _ : state) {
        yes = 0;
        for (uint32_t p : places)
            yes += CanVehicleStandAt(*v, static_cast<int>(p % static_cast<uint32_t>(tiles)), static_cast<int>((p >> 14) & 15),
                                     static_cast<int>((p >> 18) & 7), nullptr, nullptr)
                       ? 1
                       : 0;
        benchmark::DoNotOptimize(yes);
    }
    state.counters["stands"] = yes;
}
BENCHMARK(BM_CanVehicleStandAt)->Unit(benchmark::kMillisecond);

void BM_Aggregates(benchmark::State& state) {
    if (!Ready(state)) return;
    int teams = 0;
    for (auto _ : state) {
        teams = 0;
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < TeamsInUse(side); ++i) {
                BattleTeam& t = TeamAt(side, i);
                // The walk covers the team slots in use, not the placed lists, so slots without a
                // team type have to be passed over.
                if (t.data.teamType == -1) continue;
                UpdateTeamAggregates(t);
                UpdateTeamMorale(t);
                int16_t bands[6];
                ComputeTeamFirepowerByRange(t, 0, bands);
                benchmark::DoNotOptimize(bands);
                ++teams;
            }
    }
    state.counters["teams"] = teams;
}
BENCHMARK(BM_Aggregates)->Unit(benchmark::kMicrosecond);

void BM_BuildBothSides(benchmark::State& state) {
    if (!Ready(state)) return;
    auto& d = TheDemo();
    for (auto _ : state) {
        BattleUnits units;
        // The build works on the current units, so a fresh set is swapped in to leave the demo's
        // teams alone. Constructing and destroying that set is part of the measured time.
        BattleUnits* previous = SetCurrentBattleUnits(&units);
        demobattle::ResetWeaponsFor(d.rosters, 2);
        for (int side = 0; side < 2; ++side) {
            std::string why;
            benchmark::DoNotOptimize(BuildSideBattleForces(side, d.rosters[side], 128, true, 0, "bench", &why));
        }
        // Must happen before `units` goes out of scope, or the current pointer would be left on a
        // destroyed object and later benchmarks would use it.
        SetCurrentBattleUnits(previous);
    }
    state.counters["soldiers"] = d.rosters[0].SoldierCount() + d.rosters[1].SoldierCount();
}
BENCHMARK(BM_BuildBothSides)->Unit(benchmark::kMicrosecond);

void BM_HashBattleUnits(benchmark::State& state) {
    if (!Ready(state)) return;
    // No battle is passed in, so this relies on the demo's units being the current ones.
    for (auto _ : state) benchmark::DoNotOptimize(HashBattleUnits());
}
BENCHMARK(BM_HashBattleUnits)->Unit(benchmark::kMicrosecond);

// Last: it moves a team. Two ten-man teams that cannot see each other, so
// that every one of the 100 member pairs is traced.
void BM_TeamSightHidden10x10(benchmark::State& state) {
    if (!Ready(state)) return;
    auto& d = TheDemo();
    std::vector<BattleTeam*> tens;
    for (int side = 0; side < 2; ++side)
        for (BattleTeam* t : d.placed[side])
            if (t->memberCount == 10 && !IsVehicleTeam(*t)) tens.push_back(t);
    const BattleTeam *a = nullptr, *b = nullptr;
    for (size_t i = 0; i < tens.size() && a == nullptr; ++i)
        for (size_t j = 0; j < tens.size() && a == nullptr; ++j) {
            bool seen = true;
            // 100 traces with a negative verdict is the full 10 by 10 search with no early exit,
            // the worst case wanted here.
            if (i != j && TracesFor(*tens[i], *tens[j], &seen) == 100 && !seen) {
                a = tens[i];
                b = tens[j];
            }
        }
    // None hidden where they stand: move the second team about the map until it is.
    const int tiles = CurrentBattleMap().tileCount;
    if (a == nullptr && tens.size() >= 2) {
        uint32_t seed = 11;
        for (int tries = 0; tries < 2000 && a == nullptr; ++tries) {
            bool seen = true;
            // A result of 0 counts as not placed and skips the query. The team stays where the
            // last successful try put it, so a repeat call of this function can find the pair in
            // the first search.
            if (PlaceTeamAt(tens[1], static_cast<int>(Next(&seed) % static_cast<uint32_t>(tiles)), 5, false) != 0 &&
                TracesFor(*tens[0], *tens[1], &seen) == 100 && !seen) {
                a = tens[0];
                b = tens[1];
            }
        }
    }
    if (a == nullptr) {
        state.SkipWithError("no hidden pair of ten-man teams");
        return;
    }
    for (auto _ : state) {
        TeamSightResult r;
        benchmark::DoNotOptimize(TeamLineOfSight(*a, b, nullptr, true, true, -1, -1, &r));
    }
    // A constant is enough, since a pair is accepted only after exactly 100 traces were counted
    // for it.
    state.counters["traces"] = 100;
}
// Benchmarks run in registration order by default, so this registration has to stay below the
// others for them to measure the unmoved teams.
BENCHMARK(BM_TeamSightHidden10x10)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
