/*
 * Connects the command layer's orders with the battle teams that carry them out. New chain heads
 * are handed out and bound to a team, and the query functions translate a bound order into the
 * team's order kind, pace, posture and goal. When the team's own order ends, the reason becomes a
 * result code, FinishCommandOrder takes it, and the order it returns is bound next. boundOrder
 * does not own its order, so after finishing one the pointer has to be replaced by that result or
 * cleared. The rest reports team values up to the command team and writes planned routes into the
 * waypoints.
 */
#include "battle/ai/orders/OrderBinding.h"

#include <algorithm>

#include "battle/ai/orders/BattleAIRecords.h"
#include "battle/ai/orders/OrderNodes.h"
#include "battle/ai/routing/PlanRoute.h"
#include "battle/ai/routing/RoutePool.h"
#include "battle/map/BattleMap.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/Boarding.h"
#include "battle/units/TeamAggregates.h"
#include "battle/units/TeamEngagement.h"
#include "battle/units/TeamPlacement.h"
#include "battle/units/TeamRules.h"
#include "battle/units/UnitHooks.h"
#include "data/DataTables.h"
#include "data/UnitClassRules.h"

namespace {
TeamRoutePlanner gRoutePlanner = nullptr;

CommandOrderRecord* BoundOf(const BattleTeam& team) { return AsRecord(team.boundOrder); }

// These are the three kinds that type 1 orders and TeamMovePaceKind produce.
bool IsMovingKind(int kind) { return kind == 10 || kind == 13 || kind == 15; }

// The team stops: at its own tile when it was moving, else at its destination.
void StopTeam(BattleTeam& team) {
    team.waypointCount = 0;
    if (IsMovingKind(team.currentOrder.kind)) IssueTeamOrder(team, 0, team.tile, team.element, nullptr, false, false);
    else IssueTeamOrder(team, 0, team.destTile, team.destElement, nullptr, false, false);
}
}  // namespace

// Returns one order per call and clears its new bit, so each is handed out once and a caller can
// repeat until null. Only chain heads are looked at; an order further back waits until it has
// moved up.
CommandOrder* NextNewCommandOrder() {
    for (CommandTeam* t : CommandTeamsOf().real) {
        CommandOrderRecord* head = AsRecord(t->queuedOrder.get());
        if (head != nullptr && (head->orderFlags & kOrderNew)) {
            head->orderFlags &= ~static_cast<uint32_t>(kOrderNew);
            return head;
        }
    }
    return nullptr;
}

BattleTeam* BindCommandOrderToTeam(CommandOrder* order) {
    CommandTeam* owner = GetCommandOrderOwner(order);
    if (owner == nullptr || owner->battleTeam == nullptr) return nullptr;
    BattleTeam* team = owner->battleTeam;
    team->boundOrder = order;
    // Types 9 and 10 are complete as soon as they are bound and finish with code 0. The team is
    // still returned, so a caller should not rely on the order itself afterwards.
    if (order->type == 9 || order->type == 10) {
        team->boundOrder = nullptr;
        FinishCommandOrder(order, 0);
    }
    return team;
}

// Element 255 means none given and yields the default, 16 to 254 become 5, and 0 to 15 pass
// unchanged. For a null order the result is -1 and *element is not written.
int CommandOrderGoalTile(const CommandOrder* order, int* element, int defaultElement) {
    if (order == nullptr) return -1;
    const int e = static_cast<uint8_t>(order->goal.element);
    if (element != nullptr) *element = e == 255 ? defaultElement : (e > 15 ? 5 : e);
    return order->goal.tileIndex;
}

int TeamOrderKindOfCommandOrder(const CommandOrder* order) {
    if (order == nullptr) return 0;
    const CommandTeam* owner = GetCommandOrderOwner(order);
    // A current order of type 3 or 4 overrides the type of the order passed in, so even a route
    // step on the way gives 19 or 20.
    const int cur = owner != nullptr && owner->currentOrder ? owner->currentOrder->type : -1;
    if (cur == 3) return 19;
    if (cur == 4) return 20;
    switch (order->type) {
    case 1: {
        const int b = GetOrderModeB(order);
        return b == 0 ? 15 : b == 2 ? 10 : 13;
    }
    case 5:
    case 9:
    case 10:
    case 11: return 11;
    case 6:
    case 7: return GetOrderVariant(order) == 1 ? 7 : 14;
    case 12: return 16;
    case 13: return 4;
    default: return 11;  // an unknown goal type stands
    }
}

BattleTeam* TargetTeamOfCommandOrder(const CommandOrder* order) {
    return order != nullptr && order->targetTeam != nullptr ? order->targetTeam->battleTeam : nullptr;
}

// The bound order's target comes first; the current order is asked only when that gives no battle
// team, and only if it is of type 3.
BattleTeam* RideCarrierOfTeam(const BattleTeam& team) {
    if (BattleTeam* target = TargetTeamOfCommandOrder(team.boundOrder)) return target;
    const CommandTeam* ct = team.commandTeam;
    const CommandOrder* cur = ct != nullptr ? ct->currentOrder.get() : nullptr;
    return cur != nullptr && cur->type == 3 ? TargetTeamOfCommandOrder(cur) : nullptr;
}

int TeamMovePaceKind(const BattleTeam& team) {
    const CommandOrderRecord* o = BoundOf(team);
    if (o == nullptr) return 13;
    return o->modeB == 0 ? 15 : o->modeB == 2 ? 10 : 13;
}

int GetOrderPosture(const BattleTeam& team) {
    const CommandOrderRecord* o = BoundOf(team);
    if (o == nullptr) return 2;
    return o->modeA == 1 ? 1 : o->modeA == 2 ? 0 : 2;
}

bool SetTeamFacingFromOrder(BattleTeam& team) {
    const CommandOrder* o = team.boundOrder;
    // Valid directions are 0 to 7; 255, no direction given, leaves the team's facing alone.
    if (o == nullptr || o->facing > 7) return false;
    team.facing = o->facing;
    return true;
}

bool IsTeamRouteDone(const BattleTeam& team) {
    if (UnitsAreJoiner()) return true;
    // Having reached the last waypoint is enough: with a count of 3, index 2 passes and index 1
    // does not. A count of 0 passes as well.
    if (team.waypointIndex < team.waypointCount - 1) return false;
    const CommandTeam* ct = team.commandTeam;
    const CommandOrder* cur = ct != nullptr ? ct->currentOrder.get() : nullptr;
    // Under a type 2 or 8 order the destination must also lie in the goal's cell, so the end of an
    // intermediate leg does not count as the end of the move.
    if (cur != nullptr && (cur->type == 2 || cur->type == 8)) {
        MapPosition dest;
        dest.SetTile(team.destTile, 5, nullptr);
        if (!dest.IsValid() || cur->goal.cellColumn != dest.cellColumn || cur->goal.cellRow != dest.cellRow) return false;
    }
    return true;
}

// Reason 8 is settled before the table is read, so its -1 entry is never returned. Reasons outside
// 0 to 17 give 2; reason 11 gives 21 and reason 17 gives 29.
int EndReasonCode(int reason, const BattleTeam& team) {
    static const int kCodes[18] = {0, 2, 4, 1, 13, 15, 14, 16, -1, 18, 19, 21, 23, 26, 10, 27, 28, 29};
    if (reason == 8) return (team.flags & kTeamReplan) ? 6 : 3;
    if (reason < 0 || reason > 17) return 2;
    return kCodes[reason];
}

// Reason 0 is a normal end, other reasons break the order off. The order is finished first and the
// team's own movement settled after that, so the follow-up is already bound when the team is told
// to stand.
void EndTeamCurrentOrder(BattleTeam& team, int reason) {
    // 1. Boarding ends by boarding, or by the target being out of reach.
    if (team.currentOrder.kind == 19 && reason == 0) {
        const CommandTeam* ct = team.commandTeam;
        BattleTeam* target = ct != nullptr ? TargetTeamOfCommandOrder(ct->currentOrder.get()) : nullptr;
        if (target == nullptr || !IsTeamInViewRange(team, *target)) {
            // A failed boarding replaces reason 0, so the command order ends with its own code: 17
            // gives 29, 16 (target active and its vehicle at rest) gives 28, and 15 gives 27.
            // After a successful boarding the reason stays 0.
            reason = 17;
        } else if (BoardTeamOnto(team, *target)) {
            IssueTeamOrder(team, 0, team.tile, team.element, nullptr, false, false);
        } else {
            const BattleVehicle* v = TeamVehicle(*target);
            const bool still = v != nullptr && v->speed == 0;
            reason = ::IsTeamActive(*target) && still ? 16 : 15;
        }
    }
    const int code = EndReasonCode(reason, team);
    if (team.boundOrder != nullptr) {
        CommandOrder* next = FinishCommandOrder(team.boundOrder, code);
        team.boundOrder = next;
        if (reason == 11) return;
    } else if (reason == 11) {
        // With no order bound, reason 11 goes to the head of the chain; with an empty chain the
        // command team itself is given up, and ct must not be used after that.
        CommandTeam* ct = team.commandTeam;
        if (ct == nullptr) return;
        if (ct->queuedOrder) team.boundOrder = FinishCommandOrder(ct->queuedOrder.get(), code);
        else FreeCommandTeamGone(ct);
        return;
    }
    // Kinds 11 and 4 are left running, as no movement has to be stopped.
    if (team.currentOrder.kind == 11 || team.currentOrder.kind == 4) return;
    // With waypoints left, a normal end lets the team go on along its route; any other reason
    // stops it.
    if (team.waypointIndex < team.waypointCount) {
        if (reason == 0) return;
        StopTeam(team);
        return;
    }
    if (reason == 0) {
        team.waypointCount = 0;
        IssueTeamOrder(team, 0, team.destTile, team.destElement, nullptr, false, false);
        return;
    }
    StopTeam(team);
}

// Kinds 14 and 7 come from order types 6 and 7. While the owner's current order is of type 3 or 4
// the kind reads 19 or 20, so nothing is ended then. Reason 8 gives code 6 when the team is
// flagged for a re-plan, else 3.
void EndTeamFireOrder(BattleTeam& team) {
    const int kind = TeamOrderKindOfCommandOrder(team.boundOrder);
    if (team.boundOrder != nullptr && (kind == 14 || kind == 7)) EndTeamCurrentOrder(team, 8);
}

void FinishCommandOrderIfDone(BattleTeam& team) {
    if (team.boundOrder != nullptr && IsCommandOrderValid(team.boundOrder)) EndTeamCurrentOrder(team, 0);
    // The team change is sent whether or not an order was ended.
    NodeServices().NetSendTeamChange(team);
}

void ReleaseTeamCommand(BattleTeam& team) {
    if ((team.status > 1 || team.data.teamType == -1) && team.commandTeam != nullptr) {
        // The order is finished while the command team, which owns it, still exists. Freeing the
        // command team first would destroy the order and leave nothing to finish.
        if (team.boundOrder != nullptr) team.boundOrder = FinishCommandOrder(team.boundOrder, 2);
        const int kind = team.currentOrder.kind;
        if (kind != 4 && kind != 11) {
            if (IsMovingKind(kind)) IssueTeamOrder(team, 0, team.tile, team.element, nullptr, false, false);
            else IssueTeamOrder(team, 0, team.destTile, team.destElement, nullptr, false, false);
        }
        if (team.commandTeam != nullptr) FreeCommandTeamLost(team.commandTeam);
        team.commandTeam = nullptr;
    }
    Events().NetSyncTeam(team);
}

void RefreshCommandTeamFromTeam(BattleTeam& team) {
    CommandTeam* ct = team.commandTeam;
    // A carried team is not reported, so its command team keeps the last values it was given.
    if (team.carried || ct == nullptr) return;
    SetCommandTeamStrength(ct, GetTeamStrength(team, true), GetTeamStrength(team, false));
    SetCommandTeamMorale(ct, team.teamMorale);
    SetCommandTeamFirepower(ct, team.firepower);
    SetCommandTeamMemberCount(ct, team.memberCount);
}

void UpdateCommandTeamPosition(BattleTeam& team) {
    if (team.commandTeam != nullptr) SetCommandTeamPosition(team.commandTeam, team.tile, team.element);
}

void SetTeamMovingFlag(BattleTeam& team, bool moving) {
    if (team.commandTeam != nullptr) SetCommandTeamMovingFlag(team.commandTeam, moving ? 1 : 0);
}

void SetTeamMoveRate(BattleTeam& team, int rate) {
    if (team.commandTeam != nullptr) SetCommandTeamMoveRate(team.commandTeam, rate);
}

void InstallTeamRoutePlanner(TeamRoutePlanner planner) { gRoutePlanner = planner; }
TeamRoutePlanner InstalledTeamRoutePlanner() { return gRoutePlanner; }

bool PlanTeamRoute(const BattleTeam&, int startTile, int startElement, int goalTile, int goalElement, int side,
                   int commandClass, std::vector<RouteStep>* route) {
    // Off-map tiles return before the route is touched; a search without result returns false with
    // the route emptied.
    if (route == nullptr || !IsTileOnMap(startTile) || !IsTileOnMap(goalTile)) return false;
    MapPosition start, goal;
    start.SetTile(startTile, startElement, {});
    goal.SetTile(goalTile, goalElement, {});
    const std::vector<MapPosition> path =
        PlanRoute(start, goal, side, commandClass, IsVehicleClass(commandClass) ? 0 : 1);
    route->clear();
    for (const MapPosition& p : path) route->push_back(RouteStep{p.tileIndex, p.element});
    return !route->empty();
}

void RouteTeamToTile(BattleTeam& team, int tile) {
    // Class 1 is the fallback for team class 3 and for a team type outside the side's table, which
    // must not be used as an index.
    int commandClass = 1;
    if (team.teamClass != 3 && team.data.teamType >= 0 && team.data.teamType < TeamTypeCount(team.side))
        commandClass = TeamTypeAt(team.side, team.data.teamType).commandClass;
    std::vector<RouteStep> route;
    // Without an installed planner, found is false and FillTeamRoute sends the team straight to
    // the tile.
    const bool found = gRoutePlanner != nullptr &&
                       gRoutePlanner(team, team.tile, team.element, tile, 5, team.side, commandClass, &route);
    FillTeamRoute(team, tile, found, route);
}

// Slot 0 holds the team's own tile and the route starts at slot 1, so at most kWaypoints - 1 steps
// fit and the rest is cut off. A route of 4 steps fills slots 1 to 4 and sets the count to 4.
void FillTeamRoute(BattleTeam& team, int tile, bool found, const std::vector<RouteStep>& route) {
    team.waypointIndex = 0;
    team.waypoints[0].tile = team.tile;
    team.waypoints[0].element = team.element;
    int used = 0;
    if (found) {
        const int n = std::min<int>(static_cast<int>(route.size()), kWaypoints - 1);
        for (int i = 0; i < n; ++i) {
            Waypoint& w = team.waypoints[i + 1];
            w.tile = static_cast<int16_t>(route[static_cast<size_t>(i)].tile);
            const int e = route[static_cast<size_t>(i)].element;
            // A step without an element of its own (negative or 255) keeps the team's present one.
            w.element = static_cast<uint8_t>(e < 0 || e == 255 ? team.element : e);
        }
        used = n;
        for (int i = n + 1; i < kWaypoints; ++i) team.waypoints[i].tile = -1;
    } else {
        used = 1;
        team.waypoints[1].tile = static_cast<int16_t>(tile);
        team.waypoints[1].element = static_cast<uint8_t>(team.status == 2 ? 5 : team.element);
    }
    team.waypointCount = static_cast<int16_t>(used);
    for (int slot = 0; slot < kMemberSlots; ++slot) {
        BattleSoldier* s = MemberAt(team, slot);
        if (s == nullptr) continue;
        // Members begin at slot 1, since slot 0 is where the team already stands; an empty route
        // gives 0.
        s->waypointIndex = static_cast<int16_t>(used < 2 ? used : 1);
    }
}
