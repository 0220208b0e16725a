/*
 * Builds the record that tells a path search where to go and how to weigh distance against
 * exposure, gives back what it holds, and runs a complete search with it. PlanRoute makes a
 * temporary record, steps a planner until it finishes or the time budget runs out, then copies the
 * path out. A team owns its record through teamPlan, which ClearTeamPlan empties.
 */
#include "battle/ai/routing/RouteRecord.h"

#include "battle/ai/routing/PathPlanner.h"
#include "battle/ai/routing/PlanRoute.h"
#include "battle/ai/routing/RoutePool.h"
#include "battle/units/CommandTeams.h"
#include "data/UnitClasses.h"
#include "rules/BattleFrameClock.h"

namespace {
bool IsVehicleCommandClass(int c) { return (c >= 8 && c <= 13) || (c >= 18 && c <= 20); }
}  // namespace

// Classes 14 to 17 lie between the two vehicle ranges and use the second table. A route kind not
// tested by number gets the last pair of its table, so kind 3 gives 1 to 1 for class 8 but 1 to 2
// for class 0.
RouteWeights RouteWeightsFor(int commandClass, int routeKind) {
    if (IsVehicleCommandClass(commandClass)) {
        if (routeKind == 0) return {5, 1};
        if (routeKind == 1) return {2, 1};
        return {1, 1};
    }
    if (routeKind == 0) return {10, 0};
    if (routeKind == 1) return {2, 1};
    if (routeKind == 4) return {1, 3};
    return {1, 2};
}

std::unique_ptr<RouteRecord> MakeRouteRecord(const MapPosition& start, int routeKind,
                                             std::unique_ptr<CellBitset> cellMask, int side, int mobilityClass,
                                             int commandClass, const MapPosition& goal,
                                             std::vector<MapPosition> waypoints, bool flag) {
    auto r = std::make_unique<RouteRecord>();
    r->cellMask = std::move(cellMask);
    r->side = static_cast<uint8_t>(side);
    r->commandClass = static_cast<uint8_t>(commandClass);
    r->mobilityClass = static_cast<int8_t>(mobilityClass);
    // Class 3 with kind 3 gets 1 even when the caller passes false; with kind 2 the caller's value
    // decides.
    r->flag = (flag || ((commandClass < 8 || commandClass == 17) && routeKind > 2)) ? 1 : 0;
    r->start = start;
    if (!waypoints.empty()) {
        // The last waypoint must be read before the vector is moved from; the goal argument is
        // ignored in this branch.
        r->goal = waypoints.back();
        r->waypoints = std::move(waypoints);
        r->nextWaypoint = 0;
    } else {
        r->goal = goal;
    }
    r->previousWaypoint = -1;
    r->routeNode = -1;
    r->word = 1;
    r->routeKind = static_cast<int16_t>(routeKind);
    const RouteWeights w = RouteWeightsFor(commandClass, routeKind);
    r->distanceWeight = w.distance;
    r->exposureWeight = w.exposure;
    return r;
}

void FreeRouteRecord(RouteRecord& record) {
    FreeRouteNodes(record.routeNode);
    // With the index at -1, a second call can't give the same chain back twice.
    record.routeNode = -1;
    record.waypoints.clear();
    record.nextWaypoint = -1;
    record.previousWaypoint = -1;
}

RouteRecord* TeamRouteRecord(const CommandTeam* team) {
    return team != nullptr ? dynamic_cast<RouteRecord*>(team->teamPlan.get()) : nullptr;
}

void ClearTeamPlan(CommandTeam* team) {
    if (team == nullptr || !team->teamPlan) return;
    if (RouteRecord* r = TeamRouteRecord(team)) {
        r->cellMask.reset();
        FreeRouteRecord(*r);
    }
    team->teamPlan.reset();
}

std::vector<MapPosition> PlanRoute(const MapPosition& start, const MapPosition& goal, int side, int commandClass,
                                   int routeKind, PathPlanner* planner) {
    std::vector<MapPosition> route;
    const int mobility = GetMobilityClass(commandClass);
    std::unique_ptr<RouteRecord> record =
        MakeRouteRecord(start, routeKind, nullptr, side, mobility, commandClass, goal, {}, false);
    PathPlanner local;
    PathPlanner& p = planner != nullptr ? *planner : local;
    if (!p.Start(record.get(), false)) return route;
    const int64_t t0 = p.NowMs();
    for (;;) {
        const bool finished = p.Step(record.get());
        TimedYield();
        if (finished) break;
        // The budget is tested only between slices, so a slice begun at 490 ms still runs to its
        // end before the search is cut short.
        if (p.NowMs() - t0 >= kPlanRouteBudgetMs) {
            if (!p.FinishEarly()) {
                FreeRouteRecord(*record);
                return route;
            }
            break;
        }
    }
    MapPosition step;
    for (int n = 1; p.GetStep(n, &step, nullptr); ++n) route.push_back(step);
    p.Reset();
    FreeRouteRecord(*record);
    return route;
}

// A position without cell analysis counts as having no bridge.
bool CellHoldsBridge(const MapPosition& position) {
    const CellAnalysis* a = CellAnalysisOf(position);
    return a != nullptr && a->bridge != 0;
}
