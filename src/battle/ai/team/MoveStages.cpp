#include "battle/ai/team/MoveStages.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "battle/ai/orders/BattleAIRecords.h"
#include "battle/ai/team/ContactReactions.h"
#include "battle/ai/team/CellFireMarks.h"
#include "battle/ai/team/Spotting.h"
#include "battle/ai/orders/OrderConstructors.h"
#include "battle/ai/orders/OrderSupervision.h"
#include "battle/ai/team/TeamPlans.h"
#include "battle/ai/routing/PathPlanner.h"
#include "battle/ai/routing/RouteRecord.h"
#include "battle/map/BattleMap.h"
#include "battle/sim/Notifications.h"
#include "battle/units/CommandQueries.h"
#include "battle/units/CommandTeams.h"
#include "data/UnitClasses.h"

namespace {

int TeamMobilityClass(const CommandTeam* team) {
    if (team->mobilityClass >= 0 && team->mobilityClass <= 5) return team->mobilityClass;
    return GetMobilityClass(team->commandClass);
}

// A battle-log line of a reporting team (AnnounceTeamMessage keeps it to
// the local side's teams that are not static).
void Announce(const CommandTeam* team, int text, int style) {
    if (team->reporting == 0) return;
    BattleText t;
    t.id = text;
    AnnounceTeamMessage(t, team, style);
}

// The move failed: cancelled with code 10, the team marked handled, and a
// pause of one period so that the tick tries again later.
std::unique_ptr<CommandOrderRecord> FailMove(CommandTeam* team) {
    CancelCommandTeamOrder(team, 10);
    SetCommandTeamHandledFlag(team, 1);
    return MakePauseOrder(team, 1);
}

PathPlanner* PlannerOf(const CommandTeam* team) {
    return team != nullptr ? dynamic_cast<PathPlanner*>(team->pathPlanner.get()) : nullptr;
}

// The team's current order while it is still the order with this serial.
CommandOrderRecord* CurrentIf(const CommandTeam* team, uint32_t serial) {
    CommandOrderRecord* o = AsRecord(team->currentOrder.get());
    return o != nullptr && o->serial == serial ? o : nullptr;
}

MapPosition PathPoint(const PathPlanner& planner, int n, int* flag) {
    MapPosition p;
    planner.GetStep(n, &p, flag);
    return p;
}

}  // namespace

PathPlanner* TeamPathPlanner(CommandTeam* team) {
    if (team == nullptr) return nullptr;
    if (PathPlanner* p = PlannerOf(team)) return p;
    auto planner = std::make_unique<PathPlanner>();
    PathPlanner* raw = planner.get();
    team->pathPlanner = std::move(planner);
    return raw;
}

CellBitset FullCellMaskForTeam(CommandTeam* team, const MapPosition& goal) {
    RebuildCellCrowding(team);
    CellBitset mask = AllocCellBitset();
    const BattleMap& m = CurrentBattleMap();
    const int cells = m.cellColumns * m.cellRows;
    auto set = [&](int c) {
        if (c >= 0 && c < cells) mask[static_cast<size_t>(c / 8)] |= static_cast<uint8_t>(1u << (c % 8));
    };
    for (int c = 0; c < cells; ++c) set(c);
    set(goal.CellIndex());
    if (team != nullptr) set(team->position.CellIndex());
    return mask;
}

void PlanRouteOverCells(CommandTeam* team, const MapPosition& goal, std::vector<MapPosition> waypoints) {
    if (team == nullptr) return;
    const CommandOrderRecord* current = AsRecord(team->currentOrder.get());
    const int routeKind = current != nullptr ? current->routeKind : 2;
    auto mask = std::make_unique<CellBitset>(FullCellMaskForTeam(team, goal));
    team->teamPlan = MakeRouteRecord(team->position, routeKind, std::move(mask), team->side, TeamMobilityClass(team),
                                     team->commandClass, goal, std::move(waypoints), IsFixedGunArmour(team));
}

std::unique_ptr<CommandOrderRecord> ProcessMoveOrder(CommandTeam* team) {
    if (team == nullptr) return nullptr;
    CommandOrderRecord* order = AsRecord(team->currentOrder.get());
    if (order == nullptr) return nullptr;
    // 1. A team that can not move.
    if (team->moveRate == 0) {
        DismountIfCarrying(team);
        CancelCommandTeamOrder(team, 10);
        Announce(team, kTextTeamCannotMove, 1);
        return nullptr;
    }
    const uint32_t serial = order->serial;
    if (order->planStage == kMoveStageRoute) {
        // 2. The route over macro cells, and the search begun along it.
        if (order->type == 3) {
            const CommandTeam* target = order->targetTeam;
            if (target == nullptr || !target->position.IsValid()) return FailMove(team);
            order->goal = target->position;
        }
        ClearTeamPlan(team);
        // The record gets a copy of the waypoints: a move sent back to this
        // stage plans along them again.
        PlanRouteOverCells(team, order->goal, order->waypointChain);
        PathPlanner* planner = TeamPathPlanner(team);
        // A record the planner refuses leaves no path of an earlier search.
        if (!planner->Start(TeamRouteRecord(team), order->type == 3)) planner->Reset();
        order->planStage = kMoveStagePath;
        return nullptr;
    }
    if (order->planStage == kMoveStagePath) {
        // 3. One slice of the search.
        PathPlanner* planner = PlannerOf(team);
        if (planner == nullptr) return FailMove(team);
        if (!planner->Step(TeamRouteRecord(team))) return nullptr;
        if (!planner->GetStep(0, nullptr, nullptr)) return FailMove(team);
        order->planStage = kMoveStageChain;
        return nullptr;
    }
    // 4. The chain, when the team still stands where the route begins.
    const RouteRecord* record = TeamRouteRecord(team);
    if (record == nullptr || team->position.TileDistance(record->start) > 1) {
        order->planStage = kMoveStageRoute;
        return nullptr;
    }
    const int autoFlag = order->autoFlag();
    std::unique_ptr<CommandOrderRecord> chain = BuildRouteChain(team);
    // Building the chain may have finished this team's orders: look again.
    order = CurrentIf(team, serial);
    if (!chain) return order != nullptr ? FailMove(team) : nullptr;
    if (autoFlag == 0) {
        for (CommandOrderRecord* s = chain.get(); s != nullptr; s = s->nextRecord()) s->setAutoFlag(0);
    }
    // 5. Made past the search stage: the next move starts from the route
    // again, and the order's tile list goes.
    if (order != nullptr) {
        order->planStage = kMoveStageRoute;
        order->tileList = nullptr;
        order->tileCursor = nullptr;
    }
    return chain;
}

std::unique_ptr<CommandOrderRecord> BuildRouteChain(CommandTeam* team) {
    // 1.
    const PathPlanner* planner = PlannerOf(team);
    if (planner == nullptr) return nullptr;
    if (team->moveRate == 0) {
        DismountIfCarrying(team);
        CancelCommandTeamOrder(team, 1);
        return nullptr;
    }
    CommandOrderRecord* current = AsRecord(team->currentOrder.get());
    // 2. The pause before a long move, taken once.
    if (team->moving != 0 && current != nullptr && current->modeB == 3 && (team->flagsC & kCmdLongMovePause) == 0 &&
        FindEnemyThreateningTeam(team) == nullptr && team->position.CellDistance(current->goal) > 2) {
        team->flagsC |= kCmdLongMovePause;
        Announce(team, kTextLongMovePause, 3);
        return MakePauseOrder(team, kLongMovePausePeriods);
    }
    // 3. The pace.
    int modeA = current != nullptr ? current->modeA : 3;
    int modeB = current != nullptr ? current->modeB : 3;
    ChooseMovePace(team, current != nullptr ? current->arrivalKind : 0, &modeA, &modeB);
    // 4. The steps, one per point after the start.
    const int points = planner->PathLength();
    if (points < 2) return nullptr;
    const uint32_t serial = current != nullptr ? current->serial : 0;
    const MapPosition first = PathPoint(*planner, 1, nullptr);
    if (first.tileIndex == team->position.tileIndex) {
        // A first step inside the team's own tile: a smoke screen before
        // moving out, else the engagements beyond it on that bearing end.
        const MapPosition reference = current != nullptr ? current->goal : first;
        if (auto smoke = PlanSmokeScreen(team, first, reference)) return smoke;
        ClearEngagementsBeyond(first, team->side);
        if (current != nullptr) current = CurrentIf(team, serial);
    }
    const bool finalLeg = current != nullptr && (current->orderFlags & kOrderFinalLeg) != 0;
    const int goalTile = current != nullptr ? current->goal.tileIndex : -1;
    std::unique_ptr<CommandOrderRecord> head;
    CommandOrderRecord* tail = nullptr;
    for (int n = 1; n < points; ++n) {
        int mark = 0;
        const MapPosition p = PathPoint(*planner, n, &mark);
        const int approach = n + 1 < points ? p.DirectionTo(PathPoint(*planner, n + 1, nullptr)) : p.subPosition;
        auto step = RouteStepOrder(team, p, approach, modeA, modeB, mark);
        if (!step) return nullptr;  // the chain made so far is freed with `head`
        // The goal is met by tile: the search ends on the first element of
        // the goal tile it takes.
        if (finalLeg && p.tileIndex == goalTile) step->orderFlags |= kOrderFinalLeg;
        CommandOrderRecord* raw = step.get();
        if (!head) {
            step->orderFlags |= kOrderNew;
            head = std::move(step);
        } else {
            step->orderFlags &= ~kOrderNew;
            tail->next = std::move(step);
        }
        tail = raw;
    }
    // 5. Cumulative durations, and each step's direction from the place before.
    MapPosition q = team->position;
    int32_t total = 0;
    const CommandOrderRecord* anchor = head.get();  // the last step to end at a player's waypoint
    for (CommandOrderRecord* s = head.get(); s != nullptr; s = s->nextRecord()) {
        int d = kRouteStepPeriodsPerCell * std::max(1, CellStepDistance(q, s->goal));
        if (modeB == 2) d *= 2;
        total = std::min<int32_t>(total + d, INT16_MAX);  // a long chain saturates
        s->duration = static_cast<int16_t>(total);
        s->facing = static_cast<uint8_t>(q.DirectionTo(s->goal));
        q = s->goal;
        if (s->stepMark == 1 && s != tail) anchor = s;
    }
    if (anchor != tail && (anchor->goal.tileIndex != tail->goal.tileIndex || anchor->goal.element != tail->goal.element)) {
        const int d = anchor->goal.DirectionTo(tail->goal);
        tail->facing = static_cast<uint8_t>(d);
        if (current != nullptr) current->facing = static_cast<uint8_t>(d);
    }
    return head;
}

