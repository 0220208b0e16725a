#pragma once
// The constructors of command orders, the default facing of a team and the
// small position and class queries the order code shares. No constructor
// makes its order current or queues it: the caller does.
#include <cstdint>
#include <memory>

#include "battle/ai/orders/CommandOrders.h"

// A point in map pixels (64 per tile).
struct PixelPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// The most waypoints of a player's move.
inline constexpr int kMaxOrderWaypoints = 20;

// Tuning values (command periods).
inline constexpr int kEngageDuration = 1;
inline constexpr int kRouteStepDuration = 8;
inline constexpr int kPauseDuration = 4;

// The route kind and arrival kind of a move by mobility class and pace
// (modeB); false for a pace outside 0..3.
bool MoveRouteKinds(int mobilityClass, int modeB, int* routeKind, int* arrivalKind);

std::unique_ptr<CommandOrderRecord> MoveOrder(CommandTeam* team, int column, int row, int routeKind, int sub,
                                              int modeA, int modeB, int element);
std::unique_ptr<CommandOrderRecord> MoveAlongWaypointsOrder(CommandTeam* team, int routeKind, int modeA, int modeB,
                                                            const PixelPoint* waypoints, int count);
std::unique_ptr<CommandOrderRecord> MoveWithTeamOrder(CommandTeam* team, int column, int row, int routeKind, int sub,
                                                      int modeA, int modeB, int element, CommandTeam* other);
std::unique_ptr<CommandOrderRecord> MoveWithTeamAlongWaypointsOrder(CommandTeam* team, int routeKind, int modeA,
                                                                    int modeB, const PixelPoint* waypoints,
                                                                    int count, CommandTeam* other);
std::unique_ptr<CommandOrderRecord> RouteStepOrder(CommandTeam* team, const MapPosition& position,
                                                   int approachDirection, int modeA, int modeB, int stepMark);
std::unique_ptr<CommandOrderRecord> HaltOrder(CommandTeam* team, int direction, int unused, int duration);
std::unique_ptr<CommandOrderRecord> DefendOrder(CommandTeam* team, int direction, int facingGiven, int duration);
std::unique_ptr<CommandOrderRecord> MakeWaitOrder(CommandTeam* team, int duration, int direction);
std::unique_ptr<CommandOrderRecord> MakePauseOrder(CommandTeam* team, int duration);
std::unique_ptr<CommandOrderRecord> EngagePositionOrder(CommandTeam* team, const MapPosition& position, int variant);
std::unique_ptr<CommandOrderRecord> FireAtPositionOrder(CommandTeam* team, int column, int row, int sub,
                                                        CommandTeam* target, int element);
std::unique_ptr<CommandOrderRecord> EngageTeamOrder(CommandTeam* team, CommandTeam* other);
std::unique_ptr<CommandOrderRecord> ApproachTeamOrder(CommandTeam* team, CommandTeam* other);

// Follow-ups of a team whose current order has run its course.
std::unique_ptr<CommandOrderRecord> EngageCurrentGoalOrder(CommandTeam* team);
std::unique_ptr<CommandOrderRecord> WaitFromCurrentOrder(CommandTeam* team);
std::unique_ptr<CommandOrderRecord> DefendAfterCurrentOrder(CommandTeam* team);
std::unique_ptr<CommandOrderRecord> ReleaseIntoDefendOrder(CommandTeam* team);
std::unique_ptr<CommandOrderRecord> PersistentEngageOrder(CommandTeam* team);
std::unique_ptr<CommandOrderRecord> EngageCurrentTargetOrder(CommandTeam* team);

// Smoke orders (type 14 at a cell position, type 7 at a position, variant 1).
std::unique_ptr<CommandOrderRecord> SmokeOrder(CommandTeam* team, int column, int row, int sub, int element);
std::unique_ptr<CommandOrderRecord> SmokePositionOrder(CommandTeam* team, const MapPosition& position);
// The team has a battle team, is not static and can fire smoke.
bool CanCommandTeamFireSmoke(const CommandTeam* team);
// CanCommandTeamFireSmoke (the name the finishing rules use).
inline bool CanCommandTeamFireSmokeNow(const CommandTeam* team) { return CanCommandTeamFireSmoke(team); }
// Every real team of the side whose chain head engages (6 or 7) a goal at a
// cell step distance at least that of the position, on the same bearing from
// the team, has its chain cleared with code 2.
void ClearEngagementsBeyond(const MapPosition& position, int side);

// A defend order (default facing, duration 3) to take cover where the team
// stands: duration 5 right after the team was made (the bit is then
// cleared); for a foot team other than classes 17..19, 1 when its place's
// cover toward any direction is at most 64, else 5.
std::unique_ptr<CommandOrderRecord> TakeCoverOrder(CommandTeam* team);
// Puts a position at the front of the team's refused positions (its tile-list
// record, freed with the team and by the units' position rules).
void AddRefusedPosition(CommandTeam* team, const MapPosition& position);
struct TileListNode;
// The first of the team's refused positions, null for none.
const TileListNode* RefusedPositionsOf(const CommandTeam* team);

// Direction 0..7, 254 (unset, a player's team) or 255.
int DefaultTeamFacing(const CommandTeam* team);
// The side's default facing of the battle AI (its main direction; 255 none).
int SideDefaultFacing(int side);

bool SameCell(const MapPosition& a, const MapPosition& b);
// max + floor(3 x min / 7) of the column and row differences.
int CellStepDistance(const MapPosition& a, const MapPosition& b);
int CombineChances128(int a, int b);
bool IsMobilityOneClass(int commandClass);
