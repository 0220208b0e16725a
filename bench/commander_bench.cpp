// Benchmarks of the battle commander and the command layer's planning
// knowledge, on the demo maps of the game folder (Release, fixed seeds, the
// routing clock that does not move). Each helper of the commander adds its
// benchmarks in a section of its own below.
//   VARNOK_GAME_DIR=<build>/game <build>/bench/commander_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../tools/battle_tool/SessionRun.h"
#include "../tools/common/ToolSetup.h"
#include "battle/ai/tick/AIHooks.h"
#include "battle/ai/orders/BattleAIRecords.h"
#include "battle/ai/team/CellFireMarks.h"
#include "battle/ai/tick/CommandLayerHooks.h"
#include "battle/ai/orders/FireAllocation.h"
#include "battle/ai/command/SectorGrid.h"
#include "battle/ai/command/StartDeployment.h"
#include "battle/ai/team/TeamPlans.h"
#include "battle/ai/routing/PathPlanner.h"
#include "battle/map/BattleMap.h"
#include "battle/map/CellAnalysis.h"
#include "battle/map/ControlCells.h"
#include "battle/map/MapElements.h"
#include "battle/map/MapFile.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/CommandTeams.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "state/Roster.h"
#include "state/SaveGame.h"
#include "data/DataTables.h"
#include "rules/GameRandom.h"

namespace {

std::string GameDir() {
    const char* dir = std::getenv("VARNOK_GAME_DIR");
    return dir != nullptr ? dir : "game";
}

// ---------------------------------------------------------------------------
// Fire allocation and fire marks (B5, B7).
//
// The Large demo map (120 x 120 tiles: 40 x 40 = 1600 macro cells) with its
// cell analysis and line-of-sight cache, and 30 command teams a side standing
// on cells spread by a fixed generator: a mix of foot, anti-tank, gun and
// armour classes, all placed. They have no battle teams, so their fire
// effects are the map's exposure estimates between their places, and they
// are made immovable, so every pair of the allocation reaches the fire-effect
// estimate (no sight test prunes it): the worst case of a run.
struct FireBattle {
    bool ok = false;
    BattleUnits units;
    std::vector<CommandTeam*> teams[2];
};

FireBattle* BuildFireBattle() {
    auto* b = new FireBattle;
    const std::string base = GameDir() + "/Data/Base/";
    if (LoadElementTableFrom(base + "elements.txt") != 1 || LoadWeaponTableFrom(base + "weapons.txt") != 1 ||
        LoadVehicleTableFrom(base + "vehicles.txt") != 1 || LoadSoldierTypeTableFrom(base + "soldiers.txt") != 1 ||
        LoadTeamTypeTableFrom(0, base + "alsteams.txt") != 1 || LoadTeamTypeTableFrom(1, base + "axsteams.txt") != 1)
        return b;
    SetCurrentBattleUnits(&b->units);
    BattleMap& m = CurrentBattleMap();
    LoadMapElementTypes(m);
    const std::string map = GameDir() + "/Maps/Large";
    if (!std::filesystem::exists(map + ".txt") || ReadMapFile(map + ".txt") != 1) return b;
    if (!InitCellAnalysis(map)) return b;
    UnitHookSet hooks;
    hooks.orders = &TheCommandLayerOrderServices();
    InstallUnitHooks(hooks);
    SetRandomSeed(1944);
    const int classes[] = {1, 1, 3, 4, 8, 11, 1, 15, 3, 12};
    uint32_t seed = 77;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
    };
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < 30; ++i) {
            // Side 0 in the western half, side 1 in the eastern.
            MapPosition p;
            p.Set(side * 20 + next(20), next(CellRows()), next(8), 5, nullptr);
            CommandTeam* t = CreateCommandTeam("bench", side, &p, nullptr, 1, classes[i % 10], 0);
            if (t == nullptr) return b;
            t->flagsA |= kCmdPlaced;
            t->flagsA &= ~static_cast<uint32_t>(kCmdMovable);
            b->teams[side].push_back(t);
        }
    }
    b->ok = CellColumns() * CellRows() == 1600;
    return b;
}

FireBattle& Fire() {
    static FireBattle* b = BuildFireBattle();
    return *b;
}

bool FireReady(benchmark::State& state) {
    if (Fire().ok) return true;
    state.SkipWithError("Large demo map not found: set VARNOK_GAME_DIR to the game folder");
    return false;
}

// B5: one GetFireTarget request, 30 against 30 teams (aim below 0.5 ms).
// Checksum: the serials of the 30 side-0 teams' targets, one request each.
void BM_GetFireTarget30v30(benchmark::State& state) {
    if (!FireReady(state)) return;
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(GetFireTarget(Fire().teams[0][i++ % 30]));
    int64_t checksum = 0;
    for (CommandTeam* shooter : Fire().teams[0]) {
        const CommandTeam* target = GetFireTarget(shooter);
        checksum = checksum * 31 + (target != nullptr ? target->serial + 1 : 0);
    }
    state.counters["checksum"] = static_cast<double>(checksum % 1000003);
}
BENCHMARK(BM_GetFireTarget30v30)->Unit(benchmark::kMicrosecond);

// B5: SideFireReference and 12 EvaluateFireAt (one RankCandidateCells call)
// for a side-0 team at 12 cells around it (aim below 5 ms). Checksum: the
// outputs for the first side-0 team.
int64_t ReferenceAndTwelve(CommandTeam* team) {
    int64_t sum = 0;
    int32_t otherStrength = 0, ownStrength = 0;
    int ownCount = 0, otherCount = 0;
    SideFireReference(0, &otherStrength, &ownStrength, &ownCount, &otherCount);
    sum += otherStrength + ownStrength + ownCount + otherCount;
    for (int k = 0; k < 12; ++k) {
        MapPosition p;
        p.Set(team->position.cellColumn + (k % 4) - 1, team->position.cellRow + (k / 4) - 1, -1, 5, nullptr);
        if (!p.IsValid()) p = team->position;
        const CommandTeam* e = EvaluateFireAt(team, p, &otherStrength, &ownStrength, &ownCount, &otherCount);
        sum = sum * 7 + (e != nullptr ? e->serial : -1) + otherStrength + ownStrength + ownCount + otherCount;
    }
    return sum;
}

void BM_SideFireReferencePlus12Evaluations(benchmark::State& state) {
    if (!FireReady(state)) return;
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(ReferenceAndTwelve(Fire().teams[0][i++ % 30]));
    state.counters["checksum"] = static_cast<double>(ReferenceAndTwelve(Fire().teams[0][0]) % 1000003);
}
BENCHMARK(BM_SideFireReferencePlus12Evaluations)->Unit(benchmark::kMillisecond);

// B7: UpdateCellFireMarks over 1600 cells with 60 teams (aim below 10 ms).
void BM_UpdateCellFireMarks1600Cells60Teams(benchmark::State& state) {
    if (!FireReady(state)) return;
    for (auto _ : state) UpdateCellFireMarks();
    // Checksum: the sum of every cell's four marks.
    int64_t checksum = 0;
    for (const CellAnalysis& a : CurrentBattleMap().cells)
        for (int shift : {0, 7, 14, 21}) checksum += (a.aiFlagsA >> shift) & 0x7Fu;
    state.counters["checksum"] = static_cast<double>(checksum);
}
BENCHMARK(BM_UpdateCellFireMarks1600Cells60Teams)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// Sector cell grid and start deployment (B10).
//
// The Large demo map (40 x 40 macro cells) with its cell analysis and
// line-of-sight cache, the control flags in thirds (side 0 west, neutral,
// side 1 east), the computer on side 0 (stances 1 and 3). The deployment has
// no real teams here: it draws the scores twice, rolls the allowances and
// places the 15 markers of each side (30 cell choices over the grid).
struct SectorBattle {
    bool ok = false;
    BattleUnits units;
};

SectorBattle* BuildSectorBattle() {
    auto* b = new SectorBattle;
    const std::string base = GameDir() + "/Data/Base/";
    if (LoadElementTableFrom(base + "elements.txt") != 1 || LoadWeaponTableFrom(base + "weapons.txt") != 1 ||
        LoadVehicleTableFrom(base + "vehicles.txt") != 1 || LoadSoldierTypeTableFrom(base + "soldiers.txt") != 1 ||
        LoadTeamTypeTableFrom(0, base + "alsteams.txt") != 1 || LoadTeamTypeTableFrom(1, base + "axsteams.txt") != 1)
        return b;
    BattleUnits* previous = SetCurrentBattleUnits(&b->units);
    BattleMap& m = CurrentBattleMap();
    LoadMapElementTypes(m);
    const std::string map = GameDir() + "/Maps/Large";
    const bool loaded =
        std::filesystem::exists(map + ".txt") && ReadMapFile(map + ".txt") == 1 && InitCellAnalysis(map);
    SetCurrentBattleUnits(previous);
    if (!loaded) return b;
    SizeControlCells(m);
    const int columns = CellColumns(), third = columns / 3;
    for (int r = 0; r < CellRows(); ++r)
        for (int c = 0; c < columns; ++c) {
            ControlCell* cell = ControlCellAtCell(c, r);
            if (cell == nullptr) continue;
            cell->sideFlag[0] = c < third ? 1 : 0;
            cell->sideFlag[1] = c >= columns - third ? 1 : 0;
        }
    b->ok = columns == 40 && CellRows() == 40;
    return b;
}

SectorBattle& TheSectorBattle() {
    static SectorBattle* battle = BuildSectorBattle();
    return *battle;
}

// A fresh commander of side 0, as Init leaves it before the grid's build.
void PrepareSectorStart() {
    FreeAllCommandTeams();
    ResetBattleAIRecords();
    BattleAI& ai = CurrentBattleAI();
    ai.aiSide = 0;
    ai.playerSide = 1;
    ai.battleConditions = 1;
    ai.sides[0].baseStance = 1;
    ai.sides[1].baseStance = 3;
    SetRandomSeed(1944);
}

int64_t SectorScoreChecksum() {
    int64_t sum = 0;
    for (const SectorCell& c : SectorCellGridOf().cells) {
        sum = sum * 31 + c.holder;
        sum = sum * 31 + c.enemyDistance;
        sum = sum * 31 + c.enemyCellsSeen + 7 * c.neutralCellsSeen + 13 * c.ownCellsSeen;
        for (int16_t v : c.scores) sum = sum * 31 + v;
    }
    return sum;
}

template <typename Body>
void RunSectorBench(benchmark::State& state, bool buildInside, Body body) {
    SectorBattle& b = TheSectorBattle();
    if (!b.ok) {
        state.SkipWithError("Large not found: set VARNOK_GAME_DIR to the game folder");
        return;
    }
    BattleUnits* previous = SetCurrentBattleUnits(&b.units);
    int64_t checksum = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PrepareSectorStart();
        if (!buildInside) BuildSectorCellGrid();
        state.ResumeTiming();
        body();
        state.PauseTiming();
        checksum = SectorScoreChecksum();
        state.ResumeTiming();
    }
    FreeAllCommandTeams();
    ResetBattleAIRecords();
    SetCurrentBattleUnits(previous);
    state.counters["checksum"] = static_cast<double>(checksum % 1000000007);
}

void BM_BuildSectorCellGrid40x40(benchmark::State& state) {
    RunSectorBench(state, true, [] { BuildSectorCellGrid(); });
}
BENCHMARK(BM_BuildSectorCellGrid40x40)->Unit(benchmark::kMillisecond);

void BM_DrawSectorScores40x40(benchmark::State& state) {
    RunSectorBench(state, false, [] { DrawSectorScores(); });
}
BENCHMARK(BM_DrawSectorScores40x40)->Unit(benchmark::kMillisecond);

// The deployment draws the scores twice itself.
void BM_StartDeploymentMarkers40x40(benchmark::State& state) {
    RunSectorBench(state, false, [] { StartDeployment(); });
}
BENCHMARK(BM_StartDeploymentMarkers40x40)->Unit(benchmark::kMillisecond);

// The three together, as the battle start runs them.
void BM_SectorGridAndDeployment40x40(benchmark::State& state) {
    RunSectorBench(state, true, [] {
        BuildSectorCellGrid();
        DrawSectorScores();
        StartDeployment();
    });
}
BENCHMARK(BM_SectorGridAndDeployment40x40)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// Team plans (B6).
//
// On the fire allocation's battle above (the Large map, 40 x 40 cells, 30
// teams a side): a side-0 rifle team whose group is on mission 7 (the
// computer plays side 0 with plan 1), so its candidates are every cell of the
// map. Each pass is one call of the plan's step on a fresh candidate list.
CommandTeam* PlanningTeam() {
    CommandTeam* t = Fire().teams[0][0];
    BattleAI& ai = CurrentBattleAI();
    ai.aiSide = 0;
    ai.sides[0].plan = 1;
    ai.sides[0].groups[0].mission = 7;
    t->aiGroup = 0;
    if (t->currentOrder == nullptr || t->currentOrder->type != 8) {
        SetRandomSeed(1944);
        SetCommandTeamCurrentOrder(t, MakeTeamPlanOrder(t));
        RebuildPlanRecord(t);
    }
    return t;
}

CommandOrderRecord* PlanOfTeam(CommandTeam* t) { return AsRecord(t->currentOrder.get()); }

// n cells in scan order from the team's own cell (offset 0) or after it, as
// a candidate list.
TileList CandidateCells(const CommandTeam* t, int n, int offset) {
    TileList head;
    const int cells = CellColumns() * CellRows();
    for (int k = n - 1; k >= 0; --k) {
        const int c = (t->position.CellIndex() + offset + k) % cells;
        MapPosition p;
        p.Set(c % CellColumns(), c / CellColumns(), -1, 5, nullptr);
        head = NewTileListNode(std::move(head), p);
    }
    return head;
}

int64_t ListChecksum(const TileListNode* n) {
    int64_t sum = 0;
    for (; n != nullptr; n = n->next.get())
        sum = (sum * 31 + n->position.CellIndex() * 7 + n->score * 3 + n->routeCost) % 1000003;
    return sum;
}

// B6: ChoosePlanGoalCells over the whole grid (aim below 5 ms). Checksum:
// the kept candidates with their scores.
void BM_ChoosePlanGoalCells40x40(benchmark::State& state) {
    if (!FireReady(state)) return;
    CommandTeam* t = PlanningTeam();
    for (auto _ : state) benchmark::DoNotOptimize(ChoosePlanGoalCells(t));
    state.counters["kept"] = CountTileList(PlanOfTeam(t)->tileList.get());
    state.counters["checksum"] = static_cast<double>(ListChecksum(PlanOfTeam(t)->tileList.get()));
}
BENCHMARK(BM_ChoosePlanGoalCells40x40)->Unit(benchmark::kMillisecond);

// B6: ScoreCandidateRoutes of 102 candidates (aim below 5 ms). The list is
// made afresh outside the timing; the scratch nodes go back with the record.
void BM_ScoreCandidateRoutes102(benchmark::State& state) {
    if (!FireReady(state)) return;
    CommandTeam* t = PlanningTeam();
    for (auto _ : state) {
        state.PauseTiming();
        RebuildPlanRecord(t);
        PlanOfTeam(t)->tileList = CandidateCells(t, kRouteCandidatesPerCall, 0);
        PlanOfTeam(t)->tileCursor = nullptr;
        state.ResumeTiming();
        benchmark::DoNotOptimize(ScoreCandidateRoutes(t));
    }
    state.counters["checksum"] = static_cast<double>(ListChecksum(PlanOfTeam(t)->tileList.get()));
}
BENCHMARK(BM_ScoreCandidateRoutes102)->Unit(benchmark::kMillisecond);

// B6: RankCandidateCells of 12 (one call: SideFireReference and 12
// EvaluateFireAt, then the trim; aim below 5 ms). The candidates leave out
// the team's own cell, so the trim keeps them for the checksum.
void BM_RankCandidateCells12(benchmark::State& state) {
    if (!FireReady(state)) return;
    CommandTeam* t = PlanningTeam();
    for (auto _ : state) {
        state.PauseTiming();
        PlanOfTeam(t)->tileList = CandidateCells(t, kRankCandidatesPerCall, 1);
        PlanOfTeam(t)->tileCursor = nullptr;
        PlanOfTeam(t)->planStage = 2;
        state.ResumeTiming();
        benchmark::DoNotOptimize(RankCandidateCells(t));
    }
    state.counters["checksum"] = static_cast<double>(ListChecksum(PlanOfTeam(t)->tileList.get()));
}
BENCHMARK(BM_RankCandidateCells12)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// The command tick per pass (B9).
//
// A whole computer-against-computer battle (both sides' teams controller 0,
// the commander on side 0) on the 60 x 60 map: the Weir Skirmish with each
// side's battle group doubled (every team of its roster again, under a new
// formation id), so that 20 teams a side take the field, seed 1, 3000 passes
// (30 command periods) on the runner's clock that does not move. The battle
// runs as battle_tool runs it; each pass's command tick is timed with the
// steady clock, less the time spent inside PathPlanner::Step (the search
// slices, timed through the path slice observer). Figures: the mean and p99
// of those per-pass times in microseconds (aim: a mean well under 100 us),
// the largest, the share of passes whose tick ran a slice, the slices' own
// mean per pass, and the battle's final hash as the checksum. The set-up and
// the rest of each pass are outside the figures. It runs last: the session
// replaces the map and records that the benchmarks above built.
namespace b9 {

using Clock = std::chrono::steady_clock;

struct Timing {
    Clock::time_point sliceStart;
    int64_t sliceNs = 0;  // inside PathPlanner::Step, summed
};
Timing gTiming;

void ObserveSlice(bool entering) {
    const Clock::time_point now = Clock::now();
    if (entering) gTiming.sliceStart = now;
    else gTiming.sliceNs += std::chrono::duration_cast<std::chrono::nanoseconds>(now - gTiming.sliceStart).count();
}

// The battle AI's simulation hooks with the command tick timed.
class TimedTickHooks : public BattleAISimHooks {
public:
    std::vector<double> tickUs;   // per pass, without the slices
    std::vector<double> sliceUs;  // per pass, the slices alone
    void CommandTick() override {
        const int64_t slices0 = gTiming.sliceNs;
        const Clock::time_point t0 = Clock::now();
        BattleAISimHooks::CommandTick();
        const int64_t total = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count();
        const int64_t slices = gTiming.sliceNs - slices0;
        tickUs.push_back(static_cast<double>(total - slices) / 1000.0);
        sliceUs.push_back(static_cast<double>(slices) / 1000.0);
    }
};

constexpr const char* kScenario = "Data/Battles/Weir Skirmish";

std::string SavePath() { return (std::filesystem::temp_directory_path() / "commander_bench_b9.sav").string(); }

// The Weir Skirmish started as a new game with every battle group's roster
// doubled and saved (in the temporary folder) for the runner to load; the
// largest group's team count, or 0.
int MakeDoubledSave() {
    const char* dir = std::getenv("VARNOK_GAME_DIR");
    if (!SetUpToolGame(dir != nullptr ? dir : "game", "commander_bench")) return 0;
    SetRandomSeed(0);
    ScenarioHeader header;
    GameParams params;
    if (ReadScenarioHeader(kScenario, &header) != 1 || StartNewGameIntoHolder(kScenario, header.kind, &params) != 1)
        return 0;
    GameState* gs = GameStateHolder::Current();
    const int teams = sessionrun::DoubleBattleGroupRosters(gs);
    if (teams == 0) return 0;
    return SaveGame(gs, SavePath().c_str()) == 1 ? teams : 0;
}

double Percentile(std::vector<double> v, int percent) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * static_cast<size_t>(percent) / 100)];
}

}  // namespace b9

// B9: the command tick per pass with 2 x 20 teams, the search slices left out.
void BM_CommandTickPerPass2x20(benchmark::State& state) {
    const int teams = b9::MakeDoubledSave();
    if (teams <= 0) {
        state.SkipWithError("Weir Skirmish not set up: set VARNOK_GAME_DIR to the game folder");
        return;
    }
    b9::TimedTickHooks hooks;
    uint64_t hash = 0;
    int fielded[2] = {0, 0};
    for (auto _ : state) {
        hooks.tickUs.clear();
        hooks.sliceUs.clear();
        sessionrun::RunOptions o;
        o.save = b9::SavePath();
        o.seed = 1;
        o.ticks = 3000;
        o.aiBoth = true;
        o.afterStart = [&] {
            InstallSimOrderHooks(&hooks);
            for (int side = 0; side < 2; ++side) fielded[side] = static_cast<int>(CommandTeamsOf().sideReal[side].size());
        };
        BattleUnits units;
        BattleUnits* previous = SetCurrentBattleUnits(&units);
        const PathSliceObserver before = SetPathSliceObserver(b9::ObserveSlice);
        std::string error;
        const int code = sessionrun::RunBattle(
            o, {},
            [&](const std::string& line) {
                if (line.rfind("final hash ", 0) == 0) hash = std::stoull(line.substr(11), nullptr, 16);
            },
            [&](const std::string& t) { error = t; });
        SetPathSliceObserver(before);
        SetCurrentBattleUnits(previous);
        std::filesystem::remove(b9::SavePath());
        if (code != 0) {
            state.SkipWithError(("the battle did not run: " + error).c_str());
            return;
        }
    }
    double sum = 0, slices = 0;
    int withSlice = 0;
    for (size_t i = 0; i < hooks.tickUs.size(); ++i) {
        sum += hooks.tickUs[i];
        slices += hooks.sliceUs[i];
        if (hooks.sliceUs[i] > 0) ++withSlice;
    }
    const double n = static_cast<double>(std::max<size_t>(hooks.tickUs.size(), 1));
    state.counters["roster_teams"] = teams;
    state.counters["teams_side0"] = fielded[0];
    state.counters["teams_side1"] = fielded[1];
    state.counters["passes"] = static_cast<double>(hooks.tickUs.size());
    state.counters["tick_mean_us"] = sum / n;
    state.counters["tick_p99_us"] = b9::Percentile(hooks.tickUs, 99);
    state.counters["tick_max_us"] = b9::Percentile(hooks.tickUs, 100);
    state.counters["passes_with_slices"] = withSlice;
    state.counters["slices_mean_us"] = slices / n;
    state.counters["checksum"] = static_cast<double>(hash & 0xFFFFFFFFu);
}
BENCHMARK(BM_CommandTickPerPass2x20)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
