// Benchmarks of the battle controls on the software renderer under the dummy
// video driver, a 1024 x 768 back buffer: the demo single battle "Woodland
// Skirmish" on the 120 x 120 map (Large) with its demo forces, both sides
// seen, seed 1944, started through the game's own main loop and the
// scripted-input driver of the tests (tests/support/DemoBattleStart.h), the
// deployment ended and five passes run:
//   VARNOK_GAME_DIR=<build>/game <build>/bench/controls_bench
// Figures (the two frames with /1: the renderer made to finish what the
// frame queued, so the drawing is counted; /0 without):
//   BM_FireTargetFrame    one frame of mode 13 for a Fire order pointing at
//                         an enemy team (sight-line split, firepower sums,
//                         texts, marker)
//   BM_MoveTargetFrame    one frame of mode 13 for a Move order with ten
//                         waypoints, the pointer resting on a cached preview
//   BM_BandUpdateCollect  BandSelection::UpdateAt (its Update and Collect)
//                         over the view with the local side's teams in it
//   BM_CrowdedMapClick    FindOrderMarkerAt with 40 orders shown, then the
//                         unit under the point (PickSpriteAt, TeamOfSprite)
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

// The scripted-input driver and the game start of the tests, built in here.
#include "../tests/support/ScriptedInput.cpp"
#include "../tests/support/DemoBattleStart.h"

#include "battle/ai/orders/OrderNodes.h"
#include "battle/units/BattleRecords.h"
#include "battle/view/BattleScreen.h"
#include "battle/view/BattleViewSteps.h"
#include "battle/view/Picking.h"
#include "battle/view/ScenePools.h"
#include "battle/view/Selection.h"
#include "battle/view/ViewState.h"
#include "battle/view/controls/OrderEntry.h"
#include "battle/view/controls/TargetModes.h"
#include "platform/render.h"
#include "rules/BattleFrameClock.h"
#include "ui/PointerMode.h"

namespace {

struct Scene {
    bool ok = false;
    std::string error;
    scripted::ScriptedInput* input = nullptr;
    BattleTeam* shooter = nullptr;  // the first usable team of the local side
    BattleTeam* enemy = nullptr;    // the first shown team of the other side
};

void Finish() {
    uint32_t probe = 0;
    RenderReadPixels(nullptr, 0, 0, 1, 1, &probe, 4);
    benchmark::DoNotOptimize(probe);
}

Scene& TheScene() {
    static Scene* scene = [] {
        auto* s = new Scene;
        s->input = new scripted::ScriptedInput(1000);
        if (!demostart::StartGame(*s->input, &s->error)) return s;
        if (!demostart::EnterBattle(*s->input, 2, 1944, &s->error)) return s;
        if (!demostart::EndDeployment(*s->input)) {
            s->error = "the deployment did not end";
            return s;
        }
        for (int i = 0; i < 5; ++i) {
            const BattleFrameClock* fc = GetBattleFrameClock();
            s->input->RunFor(fc != nullptr ? static_cast<uint32_t>(fc->passInterval) : 100u);
        }
        BattleUnits& u = CurrentBattleUnits();
        const int local = u.battle.localSide;
        for (BattleTeam& t : u.sides[local].teams)
            if (s->shooter == nullptr && IsTeamUsable(&t)) s->shooter = &t;
        ViewPoint centre;
        for (BattleTeam& t : u.sides[1 - local].teams)
            if (s->enemy == nullptr && IsTeamUsable(&t) && GetTeamCentre(&t, &centre)) s->enemy = &t;
        if (s->shooter == nullptr || s->enemy == nullptr) {
            s->error = "no usable team on a side";
            return s;
        }
        s->ok = true;
        return s;
    }();
    return *scene;
}

bool Ready(benchmark::State& state) {
    Scene& s = TheScene();
    if (!s.ok) state.SkipWithError(("demo battle not started: " + s.error).c_str());
    return s.ok;
}

// The view centred on the team and the pointer on one of its sprites (the
// first pixel near the team's sprite point where the picking finds the
// team; the centre when none), its screen point in *x, *y; one iteration so
// that the frame's picking points at it.
bool PointAtTeam(Scene& s, const BattleTeam* team, int* x, int* y) {
    ViewPoint centre;
    if (!GetTeamCentre(team, &centre)) return false;
    CentreViewOn(centre.x, centre.y);
    ViewPoint screen;
    MapToScreen(centre.x, centre.y, &screen);
    if (const SpriteObject* sprite = GetTeamSprite(team)) {
        ViewPoint at;
        MapToScreen(sprite->x, sprite->y, &at);
        bool found = false;
        for (int dy = -24; dy <= 8 && !found; ++dy)
            for (int dx = -12; dx <= 12 && !found; ++dx) {
                SpriteObject* hit = nullptr;
                if (PickSpriteAt(at.x + dx, at.y + dy, &hit) && TeamOfSprite(hit) == team) {
                    screen = {at.x + dx, at.y + dy};
                    found = true;
                }
            }
    }
    *x = screen.x;
    *y = screen.y;
    s.input->Move(*x, *y);
    s.input->Iterate();
    return true;
}

void BM_FireTargetFrame(benchmark::State& state) {
    if (!Ready(state)) return;
    Scene& s = TheScene();
    EndPointerMode();
    int x = 0, y = 0;
    if (!PointAtTeam(s, s.enemy, &x, &y)) return state.SkipWithError("the enemy team is not shown");
    StartFireOrder(s.shooter, 0, 0);
    if (GetPointerMode() != kPointerOrderTarget) return state.SkipWithError("Fire did not start mode 13");
    s.input->Iterate();
    const bool flush = state.range(0) != 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(TrackOrderTarget());
        if (flush) Finish();
    }
    state.counters["enemyPointed"] = GetPointedEnemyTeam() != nullptr ? 1 : 0;
    EndPointerMode();
}
BENCHMARK(BM_FireTargetFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_MoveTargetFrame(benchmark::State& state) {
    if (!Ready(state)) return;
    Scene& s = TheScene();
    EndPointerMode();
    int x = 0, y = 0;
    if (!PointAtTeam(s, s.shooter, &x, &y)) return state.SkipWithError("the team is not shown");
    StartMoveOrder(s.shooter, 0, 0);
    if (GetPointerMode() != kPointerOrderTarget) return state.SkipWithError("Move did not start mode 13");
    // Ten waypoints in a ring round the team, then the pointer rests 150
    // pixels to its right until the preview is made.
    for (int i = 0; i < 10; ++i) AddOrderWaypoint(x - 200 + 40 * i, y + ((i % 2) != 0 ? 60 : -60));
    s.input->Move(x + 150, y);
    s.input->RunFor(400);
    const bool flush = state.range(0) != 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(TrackOrderTarget());
        if (flush) Finish();
    }
    const OrderNode* order = GetTargetedOrder();
    state.counters["waypoints"] = order != nullptr ? order->waypointCount : -1;
    EndPointerMode();
}
BENCHMARK(BM_MoveTargetFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_BandUpdateCollect(benchmark::State& state) {
    if (!Ready(state)) return;
    Scene& s = TheScene();
    EndPointerMode();
    int x = 0, y = 0;
    if (!PointAtTeam(s, s.shooter, &x, &y)) return state.SkipWithError("the team is not shown");
    const Rect view = GetViewState().viewScreen;
    BandSelection band(view.left + 1, view.top + 1);
    for (auto _ : state) {
        band.UpdateAt(view.right - 2, view.bottom - 2);
        benchmark::DoNotOptimize(band.List().count);
    }
    state.counters["teams"] = band.List().count;
}
BENCHMARK(BM_BandUpdateCollect)->Unit(benchmark::kMicrosecond);

void BM_CrowdedMapClick(benchmark::State& state) {
    if (!Ready(state)) return;
    Scene& s = TheScene();
    EndPointerMode();
    int x = 0, y = 0;
    if (!PointAtTeam(s, s.shooter, &x, &y)) return state.SkipWithError("the team is not shown");
    // 40 move orders of the local side's teams, their targets spread over
    // the view away from the pressed point.
    BattleUnits& u = CurrentBattleUnits();
    std::vector<BattleTeam*> teams;
    for (BattleTeam& t : u.sides[u.battle.localSide].teams)
        if (IsTeamUsable(&t)) teams.push_back(&t);
    const Rect view = GetViewState().viewMap;
    for (int i = 0; i < 40; ++i) {
        std::unique_ptr<OrderNode> node = NewOrderNode();
        node->kind = 0;
        AttachOrderNodeTeam(node.get(), teams[static_cast<size_t>(i) % teams.size()]);
        SetOrderNodeCommand(node.get(), 2);
        SetOrderNodeIcon(node.get(), 83);
        SetOrderNodeTarget(node.get(), view.left + 40 + (i % 8) * 60, view.top + 40 + (i / 8) * 50);
        AppendOrderNode(SubmittedOrderList(), std::move(node));
    }
    int hits = 0;
    for (auto _ : state) {
        OrderNode* marker = FindOrderMarkerAt(x, y);
        SpriteObject* sprite = nullptr;
        BattleTeam* team = nullptr;
        if (marker == nullptr && PickSpriteAt(x, y, &sprite)) team = TeamOfSprite(sprite);
        hits += team != nullptr ? 1 : 0;
        benchmark::DoNotOptimize(marker);
    }
    state.counters["teamHit"] = hits > 0 ? 1 : 0;
    EmptyOrderNodeList(SubmittedOrderList());
}
BENCHMARK(BM_CrowdedMapClick)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
