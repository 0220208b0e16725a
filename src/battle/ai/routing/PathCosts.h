#pragma once
// The cost model of the path planner: what one element step costs a mover of
// a given cost column under a route's distance and exposure weights, where a
// vehicle may stand, how a bridge is crossed in one step, what a straight
// walk between two elements costs, and the estimate that guides the search.
// Pure queries over the current battle map; nothing is allocated.
//
// Step costs are 32-bit; sums of steps (a straight walk, the search's g, h
// and f) are 64-bit, because a step onto a tile whose macro cell has no
// analysis record adds kPathBlockedCost and a few such steps overflow 32 bits.
#include <cstdint>

// The blocked value: a cost at or above it is unreachable.
inline constexpr int64_t kPathBlockedCost = 0x3fffffff;
// The cost column of a foot mover.
inline constexpr int kPathFootColumn = 255;

// The cost column of a mobility class: 1 -> 4, 2 -> 3, 3 -> 2, 4 -> 1,
// 5 -> 0, anything else (the foot class 0) -> kPathFootColumn. Not the map
// library's MobilityColumnOfClass, which maps unit classes.
int PathCostColumn(int mobilityClass);

// The cost of one element step, 0 when blocked. fromTile -1 means no from
// place: the target's own cost is returned unweighted. A step from a bridge
// approach (element type 309) onto a bridge element crosses the whole span
// when crossings are allowed; *farTile / *farElement (both optional) then
// name the far end, else they are -1.
int32_t PathStepCost(int fromTile, int fromElement, int toTile, int toElement, int direction, int column,
                     int distanceWeight, int exposureWeight, bool bridgeCrossingAllowed, int* farTile,
                     int* farElement);

// The sum of the element steps of a straight walk, 0 when the walk is
// blocked, leaves the map or from equals to. *obstacle (optional, set only,
// never cleared) marks an element with the hinder flag, or, for a vehicle, a
// bog or breakdown value above 0.
int64_t StraightWalkCost(int fromTile, int fromElement, int toTile, int toElement, int column, int distanceWeight,
                         int exposureWeight, bool* obstacle, bool bridgeCrossingAllowed);

// The search estimate between two elements (single precision, truncated).
int64_t PathEstimate(int fromTile, int fromElement, int toTile, int toElement, int column, int distanceWeight,
                     int exposureWeight);

// The exposure penalty of standing on the tile; kPathBlockedCost when the
// tile's macro cell has no analysis record (the last columns or rows of a map
// whose size is not a multiple of 3).
int32_t ExposurePenalty(int tile, int column, int exposureWeight);
// A diagonal step's cost: cost x 1.4142, truncated.
int64_t PathDiagonalCost(int64_t cost);

bool CanColumnEnterElement(int tile, int element, int column, bool approach);

// Whether an element lies on a bridge: element 255 (or any value outside
// 0..15) on a tile with the bridge flag, or an element type with the bridge flag.
bool IsPositionOnBridge(int tile, int element);
bool StartOrGoalOnBridge(int startTile, int startElement, int goalTile, int goalElement);

// The tile's passability byte for the column is 255 (the mover can not be on
// the tile). A tile off the map counts as blocked.
bool IsGoalTileBlocked(int tile, int column);

// Element types the costs read by row: open ground and the bridge approach.
inline constexpr int kOpenGroundElement = 36;
