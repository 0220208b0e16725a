#pragma once
// Binding command orders to battle teams: the queries of the battle tick's
// binding step and of the team AI, the simulation's links into the command
// layer (a team's order ended, its state or position changed, it left the
// battle), the route of a battle team to a tile and the command layer's reset.
#include <vector>

#include "battle/ai/orders/CommandOrders.h"

struct BattleTeam;

// The next command team's chain head that carries the new flag, the flag
// cleared; null when there is none.
CommandOrder* NextNewCommandOrder();
// The owner's battle team, now bound to the order (null without one). An
// order of type 9 or 10 is unbound at once and finished with code 0.
BattleTeam* BindCommandOrderToTeam(CommandOrder* order);
// The goal's tile (-1 without an order) and its element: 255 gives the
// default, anything else outside 0..15 gives 5.
int CommandOrderGoalTile(const CommandOrder* order, int* element, int defaultElement);
int TeamOrderKindOfCommandOrder(const CommandOrder* order);
BattleTeam* TargetTeamOfCommandOrder(const CommandOrder* order);
// The team a riding team goes to: the target of its bound order, else, while
// the bound order is a route step of a move with a team (its command team's
// current order of type 3), that order's target; null for none.
BattleTeam* RideCarrierOfTeam(const BattleTeam& team);

// The team AI's queries of the bound order.
int TeamMovePaceKind(const BattleTeam& team);
int GetOrderPosture(const BattleTeam& team);
bool SetTeamFacingFromOrder(BattleTeam& team);
bool IsTeamRouteDone(const BattleTeam& team);

// The result code of a reason for ending a team's bound order.
int EndReasonCode(int reason, const BattleTeam& team);
void EndTeamCurrentOrder(BattleTeam& team, int reason);
void EndTeamFireOrder(BattleTeam& team);
void FinishCommandOrderIfDone(BattleTeam& team);
void ReleaseTeamCommand(BattleTeam& team);
void RefreshCommandTeamFromTeam(BattleTeam& team);
void UpdateCommandTeamPosition(BattleTeam& team);
void SetTeamMovingFlag(BattleTeam& team, bool moving);
void SetTeamMoveRate(BattleTeam& team, int rate);

// One step of a planned route (tile, element; 255 the team's element).
struct RouteStep {
    int tile = -1;
    int element = 255;
};
// The route planner's answer for a battle team (start, goal, side, class);
// false for none. The game's start-up installs PlanTeamRoute; without a
// planner there is no route and the team gets one straight waypoint.
using TeamRoutePlanner = bool (*)(const BattleTeam& team, int startTile, int startElement, int goalTile,
                                  int goalElement, int side, int commandClass, std::vector<RouteStep>* route);
void InstallTeamRoutePlanner(TeamRoutePlanner planner);
TeamRoutePlanner InstalledTeamRoutePlanner();
// A complete search on the spot (PlanRoute) for a team sent to a tile outside
// its orders (fleeing, led away captive, straggling back): the fast route
// kind of its mover (vehicle classes 0, foot 1), the path without its start.
bool PlanTeamRoute(const BattleTeam& team, int startTile, int startElement, int goalTile, int goalElement, int side,
                   int commandClass, std::vector<RouteStep>* route);
void RouteTeamToTile(BattleTeam& team, int tile);
// Steps 3 to 5 of RouteTeamToTile with a route already planned (none: found
// false): the waypoints (at most 127 route steps, the rest dropped), the
// count and the members' waypoint indices.
void FillTeamRoute(BattleTeam& team, int tile, bool found, const std::vector<RouteStep>& route);
