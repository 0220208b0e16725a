#pragma once
// Route records: what a path search is for (start and goal, or a waypoint
// list), which mover (side, class, mobility class) and how it weighs distance
// against exposure (route kind and the two weights).
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/map/CellAnalysis.h"
#include "battle/map/MapPosition.h"
#include "battle/units/UnitHooks.h"

class CommandTeam;

// A command team keeps its current record as its team plan.
struct RouteRecord : TeamPlanRecord {
    std::unique_ptr<CellBitset> cellMask;  // the cells a plan may use; none for planned and group routes
    uint8_t side = 0;
    uint8_t commandClass = 0;  // 0..20
    int8_t mobilityClass = 0;  // 0..5
    uint8_t flag = 0;
    MapPosition start;
    MapPosition goal;  // with waypoints: the last waypoint
    // The waypoints in order; nextWaypoint is the index the search heads for
    // (-1: none left), previousWaypoint the one reached last (-1: none yet).
    std::vector<MapPosition> waypoints;
    int nextWaypoint = -1;
    int previousWaypoint = -1;
    int16_t routeNode = -1;  // route-node chain (RoutePool), -1 none
    int32_t word = 1;
    int16_t routeKind = 0;
    int16_t distanceWeight = 1;
    int16_t exposureWeight = 2;

    bool HasWaypoints() const { return !waypoints.empty(); }
};

// Weights A (distance) and B (exposure) by command class and route kind.
struct RouteWeights {
    int16_t distance;
    int16_t exposure;
};
RouteWeights RouteWeightsFor(int commandClass, int routeKind);

// A record for a move. With waypoints the goal is the last waypoint and the
// search heads for the first; the record takes the cell mask.
std::unique_ptr<RouteRecord> MakeRouteRecord(const MapPosition& start, int routeKind,
                                             std::unique_ptr<CellBitset> cellMask, int side, int mobilityClass,
                                             int commandClass, const MapPosition& goal,
                                             std::vector<MapPosition> waypoints, bool flag);
// Gives back the route-node chain; the record itself goes with its owner.
void FreeRouteRecord(RouteRecord& record);
// The team's plan as a route record (null when it has none or another kind).
RouteRecord* TeamRouteRecord(const CommandTeam* team);
// Frees the team's plan (its cell mask, waypoints and route nodes) and leaves it none.
void ClearTeamPlan(CommandTeam* team);
