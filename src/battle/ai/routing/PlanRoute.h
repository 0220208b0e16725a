#pragma once
// A complete search on the spot: the path from start to goal for a mover of
// the command class and route kind, without its first entry (the start), in
// at most about 500 ms of the routing clock; past that the path to the node
// taken last. Empty when there is no route (a route to the start itself
// included).
#include <vector>

#include "battle/map/MapPosition.h"

class PathPlanner;

inline constexpr int kPlanRouteBudgetMs = 500;

// planner: a planner to search with (its slices then read its own clock);
// null makes one for the call.
std::vector<MapPosition> PlanRoute(const MapPosition& start, const MapPosition& goal, int side, int commandClass,
                                   int routeKind, PathPlanner* planner = nullptr);

// The bridge flag of the position's macro cell.
bool CellHoldsBridge(const MapPosition& position);
