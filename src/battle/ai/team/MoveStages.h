#pragma once
// The stages of a move order (types 2 and 3), run one per call by the
// command tick: a route record over macro cells, a path search over tile
// elements, and from the path a chain of route steps (type 1) with their
// facings, step marks and cumulative durations.
#include <functional>
#include <memory>
#include <vector>

#include "battle/ai/orders/CommandOrders.h"
#include "battle/map/CellAnalysis.h"
#include "battle/map/MapPosition.h"

class CommandTeam;
class PathPlanner;

// The move's stage (the order's planStage): 0 plan the route, 1 search the
// path, 2 build the chain.
inline constexpr int kMoveStageRoute = 0;
inline constexpr int kMoveStagePath = 1;
inline constexpr int kMoveStageChain = 2;
// Command periods a route step takes per cell (doubled when sneaking).
inline constexpr int kRouteStepPeriodsPerCell = 8;
// The pause taken once before a long move, in command periods.
inline constexpr int kLongMovePausePeriods = 4;
// Texts: a team that can not move, and the pause before a long move.
inline constexpr int kTextTeamCannotMove = 32007;
inline constexpr int kTextLongMovePause = 32008;

// One stage of the team's current move. The route chain when it is ready, a
// pause order when the move failed (the move cancelled with code 10, the
// team marked handled), none while it is being prepared or without a
// current order.
std::unique_ptr<CommandOrderRecord> ProcessMoveOrder(CommandTeam* team);

// The chain of route steps along the team's finished path (first step at the
// head), a pause before a long move, a smoke order before moving out, or none.
std::unique_ptr<CommandOrderRecord> BuildRouteChain(CommandTeam* team);

// Makes the team's route record (its team plan) toward the goal, or along
// the waypoints, over the cells of FullCellMaskForTeam.
void PlanRouteOverCells(CommandTeam* team, const MapPosition& goal, std::vector<MapPosition> waypoints);
// Every macro cell, after the crowding counts are rebuilt, with the goal's
// and the team's cells set.
CellBitset FullCellMaskForTeam(CommandTeam* team, const MapPosition& goal);

// The team's path planner; made when the team has none yet.
PathPlanner* TeamPathPlanner(CommandTeam* team);

