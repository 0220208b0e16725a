/*
 * Carries orders for battle teams from their submission to their end. A node is checked by
 * SubmitOrderNode and waits in the submitted list. ExecuteSubmittedOrderNodes empties that list,
 * either passing nodes to the host or turning them into command orders whose nodes move to the
 * active list. ApplyOrderNodeEvent then advances or ends the active node and reports the outcome
 * as text, sound or network message. The lists and the installed services are shared by all of
 * this, so CreateOrderLists must run before a node can be queued. The rest covers team placement,
 * controller setup, and icons and names for display.
 */
#include "battle/ai/orders/OrderNodes.h"

#include <algorithm>

#include "battle/map/BattleMap.h"
#include "battle/sim/BattleSession.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/Boarding.h"
#include "battle/units/TeamEngagement.h"
#include "battle/units/TeamRules.h"
#include "battle/units/UnitHooks.h"
#include "data/DataTables.h"

namespace {
// The submitted list, the active list and two spare lists that nothing fills.
std::unique_ptr<OrderNodeList[]> gLists;
// The base objects stand in whenever nothing is installed, so gServices is never null and callers
// use it without a check.
OrderNodeServices gDefaultServices;
OrderNodeServices* gServices = &gDefaultServices;

// Gives null until the lists exist, and the list functions accept that null. The index itself is
// not checked; callers pass 0 to 3.
OrderNodeList* ListAt(int i) { return gLists ? &gLists[i] : nullptr; }

// A team of the current battle by side and id; null for an unknown one.
BattleTeam* TeamOf(int side, int id) {
    // Stops the default side of 255, which a node without a team carries, before it reaches
    // FindTeam.
    if (side != 0 && side != 1) return nullptr;
    return FindTeam(side, id);
}
// Looks the team up afresh by side and id instead of following the node's stored pointer, so a
// node whose team no longer exists yields null and not a dangling pointer.
BattleTeam* NodeTeam(const OrderNode& n) { return n.teamId < 0 ? nullptr : TeamOf(n.side, n.teamId); }
BattleTeam* NodeTargetTeam(const OrderNode& n) {
    return n.targetTeamId < 0 ? nullptr : TeamOf(n.targetSide, n.targetTeamId);
}
// Status 0 or 1 counts as in play here. OrderNodeToCommandOrder is stricter and takes only status
// 0, so a node can be queued for a team with status 1 and still produce no order.
bool InPlay(const BattleTeam* t) { return t != nullptr && (t->status == 0 || t->status == 1) && t->data.teamType != -1; }

bool IsSideKind(int kind) { return kind == 12 || kind == 13; }

// Drops the first waypoint and clears the freed last slot. The count is left alone, so the caller
// has to lower it.
void ShiftWaypointsDown(OrderNode& n) {
    for (int i = 0; i + 1 < kMaxOrderWaypoints; ++i) n.waypoints[i] = n.waypoints[i + 1];
    n.waypoints[kMaxOrderWaypoints - 1] = PixelPoint{};
}

// The sub-position of a tile by its place in its 3 x 3 block.
int SubOfPlace(int column, int row) {
    // Eight places run clockwise from 0 at the top middle, and 255 marks the centre tile. Tile
    // column 4, row 5 gives place column 1, row 2, which is sub-position 4.
    static const int kSub[3][3] = {{7, 0, 1}, {6, 255, 2}, {5, 4, 3}};
    return kSub[row % 3][column % 3];
}

void TeamPoint(const BattleTeam& t, int* x, int* y) { TileElementToPoint(t.tile, t.element, x, y); }

int TeamNation(const BattleTeam& t) {
    // A type outside the side's table gives nation 0, so TeamTypeAt is never asked for an entry
    // that isn't there.
    if (t.data.teamType < 0 || t.data.teamType >= TeamTypeCount(t.side)) return 0;
    return TeamTypeAt(t.side, t.data.teamType).nation;
}

// Removes nodes of a list that no longer stand for a team in play; lowers the budget.
void PruneOrderNodeList(OrderNodeList* list, int* budget) {
    if (list == nullptr) return;
    OrderNode* n = list->first;
    while (n != nullptr && *budget > 0) {
        // Read before the removal below, because the node is freed when its unique_ptr leaves the
        // block.
        OrderNode* next = n->next;
        if (!IsSideKind(n->kind)) {
            const BattleTeam* t = NodeTeam(*n);
            const BattleTeam* target = NodeTargetTeam(*n);
            // A carried team or one with a status other than 0 loses its node. A missing target
            // does not count as gone, since many nodes have none; only a target found with status
            // 4 does.
            const bool teamGone = t == nullptr || t->status != 0 || t->carried != 0;
            const bool targetGone = target != nullptr && target->status == 4;
            if (teamGone || targetGone) {
                // Sent while the node still exists. Event 0 is the same notice ApplyOrderNodeEvent
                // sends when an order ends.
                gServices->NetSendOrderNodeEvent(*n, 0);
                std::unique_ptr<OrderNode> gone = UnlinkOrderNode(list, n);
                // Only removals use up the budget; nodes that stay are passed over at no cost.
                --*budget;
            }
        }
        n = next;
    }
}

bool InMapPixels(int x, int y) {
    const BattleMap& m = CurrentBattleMap();
    // The upper bounds are exclusive. A map 40 tiles wide accepts x from 0 to 2559.
    return x >= 0 && y >= 0 && x < m.width * 64 && y < m.height * 64;
}
}  // namespace

// Frees the nodes still linked, reading each next pointer before the delete. This is what makes
// FreeOrderLists release the nodes along with the lists.
OrderNodeList::~OrderNodeList() {
    for (OrderNode* n = first; n != nullptr;) {
        OrderNode* next = n->next;
        delete n;
        n = next;
    }
}

void OrderNodeServices::AddTeamLogMessage(int side, int teamId, int stringId, const std::string* orderName,
                                          int style) {
    const BattleTeam* team = FindTeam(side, teamId);
    // An unknown team drops the message silently, since the log event needs a team to refer to.
    if (team == nullptr) return;
    BattleText text;
    text.id = stringId;
    // The text takes its own copy of the name, so the caller's string need only last for this
    // call.
    if (orderName != nullptr) text.args.emplace_back(*orderName);
    Events().BattleLogMessage(*team, text, style);
}

void InstallOrderNodeServices(OrderNodeServices* services) {
    gServices = services != nullptr ? services : &gDefaultServices;
}
OrderNodeServices& NodeServices() { return *gServices; }

namespace {
LessonOrderServices gNoLesson;
LessonOrderServices* gLessonServices = &gNoLesson;
}  // namespace

void InstallLessonOrderServices(LessonOrderServices* services) {
    gLessonServices = services != nullptr ? services : &gNoLesson;
}
LessonOrderServices& LessonServices() { return *gLessonServices; }

// --- lists ---------------------------------------------------------------------------------

void CreateOrderLists() {
    // A second call keeps the existing lists and their nodes.
    if (!gLists) gLists = std::make_unique<OrderNodeList[]>(4);
}
void FreeOrderLists() { gLists.reset(); }
bool OrderListsExist() { return gLists != nullptr; }
void ClearOrderLists() {
    for (int i = 0; i < 4; ++i) EmptyOrderNodeList(ListAt(i));
}
OrderNodeList* SubmittedOrderList() { return ListAt(0); }
OrderNodeList* GetActiveOrderList() { return ListAt(1); }

std::unique_ptr<OrderNode> NewOrderNode() { return std::make_unique<OrderNode>(); }

void AppendOrderNode(OrderNodeList* list, std::unique_ptr<OrderNode> node) {
    if (list == nullptr || !node) return;
    // From here the list owns the node through its raw links. When the list is null, the early
    // return above lets the unique_ptr free the node instead.
    OrderNode* n = node.release();
    n->next = nullptr;
    n->prev = list->last;
    if (list->last != nullptr) list->last->next = n;
    else list->first = n;
    list->last = n;
    ++list->count;
}

std::unique_ptr<OrderNode> UnlinkOrderNode(OrderNodeList* list, OrderNode* node) {
    if (list == nullptr || node == nullptr) return nullptr;
    // Walks the list to prove the node is in it before touching its links. A pointer that isn't
    // found is only compared, never followed, and the result is null.
    OrderNode* n = list->first;
    while (n != nullptr && n != node) n = n->next;
    if (n == nullptr) return nullptr;
    if (n->prev != nullptr) n->prev->next = n->next;
    else list->first = n->next;
    if (n->next != nullptr) n->next->prev = n->prev;
    else list->last = n->prev;
    // Clears the links so the node leaves with no pointers into the list and can be appended
    // elsewhere. A caller that ignores the returned unique_ptr frees the node at once.
    n->next = n->prev = nullptr;
    --list->count;
    return std::unique_ptr<OrderNode>(n);
}

void EmptyOrderNodeList(OrderNodeList* list) {
    if (list == nullptr) return;
    while (list->first != nullptr) UnlinkOrderNode(list, list->first);
}

OrderNode* FirstActiveOrderNode() {
    OrderNodeList* l = GetActiveOrderList();
    return l != nullptr ? l->first : nullptr;
}
OrderNode* FirstSubmittedOrderNode() {
    OrderNodeList* l = SubmittedOrderList();
    return l != nullptr ? l->first : nullptr;
}

OrderNode* FindOrderNode(OrderNodeList* list, int side, int teamId) {
    if (list == nullptr) return nullptr;
    // Returns the earliest match. A team can have several nodes queued during the battle phase,
    // and the later ones are not reported.
    for (OrderNode* n = list->first; n != nullptr; n = n->next)
        if (n->side == side && n->teamId == teamId) return n;
    return nullptr;
}

void DeleteOrderNodeOfTeam(OrderNodeList* list, int side, int teamId) {
    // Removes at most one node, the first of the team. When there is none, the null result makes
    // UnlinkOrderNode do nothing.
    UnlinkOrderNode(list, FindOrderNode(list, side, teamId));
}

int SubmittedOrderKindOfTeam(const BattleTeam* team) {
    if (team == nullptr) return -1;
    const OrderNode* n = FindOrderNode(SubmittedOrderList(), team->side, team->id);
    return n != nullptr ? n->kind : -1;
}

void DropSubmittedOrderNode(const BattleTeam* team) {
    if (team == nullptr) return;
    OrderNode* n = FindOrderNode(SubmittedOrderList(), team->side, team->id);
    // Only kinds 0 to 4 are withdrawn; a first node of another kind stays queued.
    if (n != nullptr && n->kind >= 0 && n->kind <= 4) UnlinkOrderNode(SubmittedOrderList(), n);
}

// A node keeps no link to its command order, so the match goes through its team: the order must
// still be that team's current or queued one. Once the team has let go of the order, its node
// can't be found this way.
OrderNode* FindOrderNodeOfCommandOrder(OrderNodeList* list, const CommandOrder* order) {
    if (list == nullptr || order == nullptr) return nullptr;
    for (OrderNode* n = list->first; n != nullptr; n = n->next) {
        const CommandTeam* ct = GetCommandTeam(NodeTeam(*n));
        if (ct != nullptr && (ct->currentOrder.get() == order || ct->queuedOrder.get() == order)) return n;
    }
    return nullptr;
}

CommandTeam* GetCommandTeam(const BattleTeam* team) { return team != nullptr ? team->commandTeam : nullptr; }

// --- setters -------------------------------------------------------------------------------

OrderNode* SetOrderNodeCommand(OrderNode* n, int type) {
    if (n != nullptr) n->commandType = type;
    return n;
}
OrderNode* AttachOrderNodeTeam(OrderNode* n, BattleTeam* t) {
    if (n == nullptr) return n;
    n->team = t;
    // A null team clears only the pointer. The id and side stay, and they are what the lookups
    // here use.
    if (t == nullptr) return n;
    n->teamId = t->id;
    n->side = static_cast<uint8_t>(t->side);
    n->waypointTeam = t;
    n->teamClass = t->teamClass;
    return n;
}
OrderNode* AttachOrderNodeTargetTeam(OrderNode* n, BattleTeam* t) {
    if (n == nullptr) return n;
    n->targetTeam = t;
    // Unlike AttachOrderNodeTeam, a null team resets the id and side too, so the node then truly
    // has no target.
    n->targetTeamId = t != nullptr ? t->id : -1;
    n->targetSide = t != nullptr ? static_cast<uint8_t>(t->side) : 255;
    return n;
}
OrderNode* SetOrderNodeIcon(OrderNode* n, int picture) {
    if (n != nullptr) n->markerPicture = static_cast<uint16_t>(picture);
    return n;
}
OrderNode* SetOrderNodeModeA(OrderNode* n, int v) {
    if (n != nullptr) n->modeA = v;
    return n;
}
OrderNode* SetOrderNodeModeB(OrderNode* n, int v) {
    if (n != nullptr) n->modeB = v;
    return n;
}

OrderNode* SetOrderNodeTarget(OrderNode* n, int x, int y) {
    if (n == nullptr) return n;
    n->targetX = x;
    n->targetY = y;
    const BattleMap& m = CurrentBattleMap();
    const int px = std::max(0, x), py = std::max(0, y);
    // A cell is 3 x 3 tiles of 64 pixels, hence 192. The inner max keeps the upper bound at 0 or
    // more, because std::clamp needs a range that isn't reversed, even on a map with no size.
    n->cellColumn = std::clamp(px / 192, 0, std::max(0, m.width / 3 - 1));
    n->cellRow = std::clamp(py / 192, 0, std::max(0, m.height / 3 - 1));
    const int tx = std::clamp(px / 64, 0, std::max(0, m.width - 1));
    const int ty = std::clamp(py / 64, 0, std::max(0, m.height - 1));
    n->cellSub = static_cast<uint8_t>(SubOfPlace(tx, ty));
    // Each tile is split into 4 x 4 elements of 16 pixels, numbered by row. The point (200, 100)
    // gives cell (1, 0), tile (3, 1), sub-position 6 and element 2 * 4 + 0 = 8.
    n->element = static_cast<uint8_t>(((py % 64) / 16) * 4 + (px % 64) / 16);
    return n;
}

// --- submitting ----------------------------------------------------------------------------

namespace {
void (*gSubmitObserver)(const OrderNode& node) = nullptr;
}

void SetSubmitOrderNodeObserver(void (*observer)(const OrderNode& node)) { gSubmitObserver = observer; }

bool SubmitOrderNode(std::unique_ptr<OrderNode> node) {
    if (node && gSubmitObserver != nullptr) gSubmitObserver(*node);
    if (!node || !OrderListsExist()) return false;
    // Asked before the team check, so a lesson can also refuse the orders for a whole side.
    if (gLessonServices->InBootCampLesson() && !gLessonServices->LessonCheckOrder(*node)) return false;
    if (!IsSideKind(node->kind) && !InPlay(NodeTeam(*node))) return false;
    const UnitsBattleState& b = CurrentBattleUnits().battle;
    // Outside the battle phase a new order replaces the team's waiting one. During it nodes pile
    // up and are carried out in the order submitted. The deletion comes after the checks, so a
    // refused node leaves the earlier order in place.
    if (!b.battlePhase && !IsSideKind(node->kind)) DeleteOrderNodeOfTeam(SubmittedOrderList(), node->side, node->teamId);
    // Must come before the append, which takes the node away.
    if (UnitsAreHost()) gServices->NetRelayOrderNode(*node);
    AppendOrderNode(SubmittedOrderList(), std::move(node));
    return true;
}

// SubmitPeerOrderNode compares against this table, so a changed pairing here also changes which
// peer nodes are accepted.
int CommandTypeOfKind(int kind) {
    switch (kind) {
    case 0:
    case 1:
    case 2: return 2;
    case 3: return 14;
    case 4: return 15;
    case 5: return 11;
    case 6: return 13;
    case 7: return 4;  // or 3 to board the team under the pointer
    default: return -1;
    }
}

bool SubmitPeerOrderNode(std::unique_ptr<OrderNode> node, int peerSide) {
    if (!node || (peerSide != 0 && peerSide != 1)) return false;
    OrderNode& n = *node;
    if (!((n.kind >= 0 && n.kind <= 7) || IsSideKind(n.kind))) return false;
    // A peer may give orders only for its own side, and that covers the side kinds as well.
    if (n.side != peerSide) return false;
    // Records of this machine are found by id, never taken from the peer.
    n.team = n.waypointTeam = n.targetTeam = nullptr;
    // The links belong to this machine's lists, so values that came with the node are dropped.
    n.next = n.prev = nullptr;
    if (!IsSideKind(n.kind)) {
        BattleTeam* t = NodeTeam(n);
        if (t == nullptr || t->side != peerSide) return false;
        n.team = n.waypointTeam = t;
        // Kind 7 is the one kind with two valid command types, 4 from the table and 3 for
        // boarding.
        const bool typeOk = n.commandType == CommandTypeOfKind(n.kind) || (n.kind == 7 && n.commandType == 3);
        if (!typeOk) return false;
    }
    // Only -1 means no target. Other negative ids find no team and refuse the node.
    if (n.targetTeamId != -1) {
        BattleTeam* target = NodeTargetTeam(n);
        if (target == nullptr) return false;
        n.targetTeam = target;
    }
    // The count is checked before the loop, which would otherwise read past the waypoint array.
    if (n.waypointCount < 0 || n.waypointCount > kMaxOrderWaypoints) return false;
    for (int i = 0; i < n.waypointCount; ++i)
        if (!InMapPixels(n.waypoints[i].x, n.waypoints[i].y)) return false;
    if (!IsSideKind(n.kind) && !InMapPixels(n.targetX, n.targetY)) return false;
    if (n.element > 15 || (n.cellSub > 7 && n.cellSub != 255)) return false;
    if (n.modeA < 0 || n.modeA > 3 || n.modeB < 0 || n.modeB > 3) return false;
    if (!((n.routeKind >= 0 && n.routeKind <= 4) || n.routeKind == -2)) return false;
    // The max with 1 leaves cell (0, 0) acceptable even when the grid reports no columns or rows.
    if (n.cellColumn < 0 || n.cellColumn >= std::max(1, CellColumns()) || n.cellRow < 0 ||
        n.cellRow >= std::max(1, CellRows()))
        return false;
    return SubmitOrderNode(std::move(node));
}

namespace {
bool SubmitSideNode(int kind) {
    auto n = NewOrderNode();
    n->kind = kind;
    // The team id keeps its default of -1. That passes because SubmitOrderNode skips the team
    // check, and the replacing of older nodes, for side kinds.
    n->side = CurrentBattleUnits().battle.localSide;
    return SubmitOrderNode(std::move(n));
}
}  // namespace

bool SubmitEndBattleOrder() { return SubmitSideNode(12); }
bool SubmitFleeOrder() { return SubmitSideNode(13); }

void ExecuteSubmittedOrderNodes() {
    OrderNodeList* list = SubmittedOrderList();
    if (list == nullptr) return;
    while (list->first != nullptr) {
        // The node is taken off the list before it is acted on, so each turn shortens the list and
        // whatever isn't handed on is freed at the end of the turn.
        std::unique_ptr<OrderNode> n = UnlinkOrderNode(list, list->first);
        if (UnitsAreJoiner()) {
            // A joiner carries out nothing itself: it sends the node to the host and drops its own
            // copy.
            gServices->NetRelayOrderNodeToHost(*n);
            continue;
        }
        if (n->kind == 12) {
            RequestEndBattle(n->side);
            continue;
        }
        if (n->kind == 13) {
            SurrenderSide(n->side);
            continue;
        }
        // Checked again because the team may have left play since the node was queued.
        if (InPlay(NodeTeam(*n))) OrderNodeToCommandOrder(std::move(n));
    }
}

void OrderNodeToCommandOrder(std::unique_ptr<OrderNode> node) {
    if (!node) return;
    OrderNode& n = *node;
    BattleTeam* t = NodeTeam(n);
    if (t == nullptr || t->status != 0 || t->data.teamType == -1 || t->commandTeam == nullptr) return;
    CommandTeam* ct = t->commandTeam;
    // Keeps the count within the waypoint array. Zero selects the order to a single destination
    // cell in the cases below.
    const int count = std::clamp(n.waypointCount, 0, kMaxOrderWaypoints);
    std::unique_ptr<CommandOrderRecord> order;
    switch (n.commandType) {
    case 2:
        order = count > 0 ? MoveAlongWaypointsOrder(ct, n.routeKind, n.modeA, n.modeB, n.waypoints, count)
                          : MoveOrder(ct, n.cellColumn, n.cellRow, n.routeKind, n.cellSub, n.modeA, n.modeB, n.element);
        break;
    case 3: {
        CommandTeam* other = GetCommandTeam(NodeTargetTeam(n));
        order = count > 0 ? MoveWithTeamAlongWaypointsOrder(ct, n.routeKind, n.modeA, n.modeB, n.waypoints, count, other)
                          : MoveWithTeamOrder(ct, n.cellColumn, n.cellRow, n.routeKind, n.cellSub, n.modeA, n.modeB,
                                              n.element, other);
        break;
    }
    case 4: order = HaltOrder(ct, n.direction, 0, 1); break;
    case 11: order = DefendOrder(ct, n.direction, 1, 1); break;
    case 13: order = MakeWaitOrder(ct, n.duration, n.direction); break;
    case 14: {
        // A fire order has no route, so leftover waypoints are dropped before the node enters the
        // active list.
        n.waypointCount = 0;
        BattleTeam* target = NodeTargetTeam(n);
        CommandTeam* other = nullptr;
        // A target that isn't active, or has status 1, is left out; the order then has only the
        // position to go by.
        if (target != nullptr && ::IsTeamActive(*target) && target->status != 1) other = target->commandTeam;
        order = FireAtPositionOrder(ct, n.cellColumn, n.cellRow, n.cellSub, other, n.element);
        break;
    }
    case 15: order = SmokeOrder(ct, n.cellColumn, n.cellRow, n.cellSub, n.element); break;
    default: break;
    }
    // An unknown command type, or a constructor that gave nothing, ends here with the team's
    // controller and current order untouched and the node freed.
    if (!order) return;
    SetCommandTeamController(ct, 1);
    SetCommandTeamCurrentOrder(ct, std::move(order));
    const UnitsBattleState& b = CurrentBattleUnits().battle;
    // Silent for the other side's orders in a network game, so players hear only their own
    // confirmations.
    if (!(b.networkGame && n.side != b.localSide)) gServices->PlaySoundEffect('M');
    // Appended only after the team holds the new order, since events find their node through the
    // team's orders.
    AppendOrderNode(GetActiveOrderList(), std::move(node));
}

void PruneOrderNodes() {
    if (UnitsAreJoiner()) return;
    // One budget serves both lists, with the active list first. If it removes 100 nodes, the
    // submitted list waits for a later call.
    int budget = kMaxPrunedPerCall;
    PruneOrderNodeList(GetActiveOrderList(), &budget);
    PruneOrderNodeList(SubmittedOrderList(), &budget);
}

// --- events and outcomes ------------------------------------------------------------------

void ApplyOrderNodeEvent(const CommandOrder& order, int code) {
    OrderNodeList* list = GetActiveOrderList();
    OrderNode* n = FindOrderNodeOfCommandOrder(list, &order);
    if (n == nullptr) return;
    // Codes 25 and 31 leave the node active: 25 uses up a waypoint and sends event 1, 31 just
    // sends event 2. Other codes end the order.
    if (code == 25) {
        PopOrderNodeWaypoint(n);
        gServices->NetSendOrderNodeEvent(*n, 1);
        return;
    }
    if (code == 31) {
        gServices->NetSendOrderNodeEvent(*n, 2);
        return;
    }
    ReportOrderOutcome(n, order, code);
    gServices->NetSendOrderNodeEvent(*n, 0);
    if (code != 27 && code != 28 && code != 32 && code != 2 && gLessonServices->InBootCampLesson())
        gLessonServices->CompleteLessonStepForTeam(*n);
    // Last, because this frees the node that the calls above still read.
    UnlinkOrderNode(list, n);
}

void ReportOrderOutcome(OrderNode* /*node*/, const CommandOrder& order, int code) {
    const CommandTeam* owner = GetCommandOrderOwner(&order);
    const BattleTeam* t = owner != nullptr ? owner->battleTeam : nullptr;
    if (t == nullptr) return;
    const int autoFlag = GetOrderAutoFlag(&order);
    // Code 2 is reported only for an order whose auto flag is set.
    if (code == 2 && autoFlag == 0) return;
    const UnitsBattleState& b = CurrentBattleUnits().battle;
    // The other side's outcome is never shown here. The host sends it on with the team's state,
    // and a machine that isn't the host does nothing.
    if (t->side != b.localSide) {
        if (UnitsAreHost()) {
            gServices->NetSendOrderOutcome(t->id, t->side, order.type, code, autoFlag);
            gServices->NetSendTeamChange(*t);
            if (TeamVehicleIndex(*t) >= 0) gServices->NetSendVehicleState(*t);
        }
        return;
    }
    // The auto flag is passed as the muted argument, so such an order shows its text without a
    // sound.
    ShowOrderOutcomeMessage(t->id, t->side, order.type, code, autoFlag);
}

int OrderOutcomeText(int code, const BattleTeam* team, int* style, bool* withName) {
    *style = 3;
    *withName = false;
    if (code >= 0 && code <= 6) {
        *withName = true;
        // These codes map straight onto consecutive strings; code 3 gives 259.
        return 256 + code;
    }
    switch (code) {
    case 7: *withName = true; return 30995;
    case 8: return 264;
    case 9: return 265;
    case 10: return 266;
    case 11: return 267;
    case 12: *style = 0; return 30996;
    case 18: *style = 1; return 30998;
    case 19: {
        *style = 1;
        if (team == nullptr) return -1;
        // Code 19 picks its text from the team: 31001 when it can't fire smoke, otherwise 30999 or
        // 31000 depending on whether a weapon range is found. Without a team there is no text.
        if (!CanTeamFireSmoke(*team, -1)) return 31001;
        int range = 0;
        return GetTeamWeaponRange(*team, 2, &range, 1) ? 30999 : 31000;
    }
    case 20: *style = 2; return 30997;
    case 21: return 19404;
    case 27:
    case 29: *style = 1; return 31002;
    case 28: *style = 1; return 31003;
    case 30: *style = 1; return 31004;
    default: return -1;
    }
}

void ShowOrderOutcomeMessage(int teamId, int side, int orderType, int code, int muted) {
    const BattleTeam* t = TeamOf(side, teamId);
    if (t == nullptr || orderType < 0 || orderType > 15) return;
    int style = 0;
    bool withName = false;
    const int id = OrderOutcomeText(code, t, &style, &withName);
    // A code without text ends here, so it makes no sound through this path either.
    if (id < 0) return;
    if (!muted) PlayOrderOutcomeSound(orderType, code, side, t);
    const std::string name = withName ? GetOrderName(orderType) : std::string();
    gServices->AddTeamLogMessage(side, teamId, id, withName ? &name : nullptr, style);
}

// Depends on both order type and code: code 20 sounds for types 6, 7, 14 and 15, but gives -1 for
// a move of type 2. The fired sound is 46 for a vehicle-only team and 43 otherwise, including when
// there is no team.
int OrderOutcomeSound(int type, int code, const BattleTeam* team) {
    const int fired = team != nullptr && ::IsVehicleOnlyTeam(*team) ? 46 : 43;
    if (type == 1 || type == 2) {
        if (code == 0) return 37;
        if (code == 10) return 53;
        if (code == 21) return 70;
    } else if (type == 3 || type == 4) {
        if (code == 0) return 37;
    } else if (type == 6) {
        if (code == 0 || code == 20) return fired;
        if (code == 24) return 59;
    } else if (type == 7 || type == 14 || type == 15) {
        if (code == 20) return fired;
    }
    return -1;
}

void PlayOrderOutcomeSound(int type, int code, int side, const BattleTeam* team) {
    if (team == nullptr) return;
    const int sound = OrderOutcomeSound(type, code, team);
    if (sound < 0) return;
    int x = 0, y = 0;
    // The sound is placed at the team's own tile element, not at the order's target.
    TeamPoint(*team, &x, &y);
    SoundHooks().PlayUnitSoundAt(sound, side, TeamNation(*team), x, y);
}

void PopOrderNodeWaypoint(OrderNode* n) {
    if (n == nullptr) return;
    if (n->waypointCount > 0) --n->waypointCount;
    if (n->editingWaypoint) {
        if (n->editedWaypoint != 0) --n->editedWaypoint;
        OrderNode* other = gServices->GetTargetedOrder();
        // While the node is being edited, the targeted order may be a separate node for the same
        // team. It loses its first waypoint too, so both routes begin at the same point.
        if (other != nullptr && other != n && other->side == n->side && other->teamId == n->teamId) {
            if (other->waypointCount > 0) --other->waypointCount;
            if (--other->editedWaypoint < 0) other->editedWaypoint = 1;
            ShiftWaypointsDown(*other);
        }
    }
    ShiftWaypointsDown(*n);
}

void DismountOrderNodeTeam(OrderNode* n) {
    if (n == nullptr) return;
    if (BattleTeam* t = NodeTeam(*n)) DismountTeam(*t);
}

// --- deployment and load -----------------------------------------------------------------

int DropTeamAt(BattleTeam* team, int x, int y) {
    if (team == nullptr || !InMapPixels(x, y)) return 0;
    BattleTeam* pointed = gServices->GetPointedTeam();
    if (pointed != nullptr && pointed != team && pointed->side == team->side && CanTeamRideWith(*team, *pointed)) {
        // If boarding fails, the drop carries on as an ordinary move to the point.
        if (BoardTeamOnto(*team, *pointed)) return 1;
    }
    // Tiles are numbered by row. With a map width of 40, the point (150, 100) gives tile 1 * 40 +
    // 2 = 42 and element 2 * 4 + 1 = 9.
    const int tile = (y / 64) * CurrentBattleMap().width + x / 64;
    const int element = ((y % 64) / 16) * 4 + (x % 64) / 16;
    return MoveDroppedTeam(*team, tile, element);
}

int MoveDroppedTeam(BattleTeam& team, int tile, int element) {
    // Saved around the hook call so that whatever the move does to the facing is undone. The
    // result is the hook's own.
    const uint8_t facing = team.facing;
    const int result = ViewHooks().UpdateTeamAfterMove(team, tile, element);
    team.facing = facing;
    return result;
}

int RequestTeamPlacement(BattleTeam* team, int x, int y) {
    if (team == nullptr) return 0;
    int result = 0;
    if (!UnitsAreJoiner()) {
        result = DropTeamAt(team, x, y);
        // The host or a single player places the team directly; without a network game there is
        // nobody to tell.
        if (!CurrentBattleUnits().battle.networkGame) return result;
    } else {
        BattleTeam* pointed = gServices->GetPointedTeam();
        if (pointed != nullptr && pointed != team && pointed->side == team->side && CanTeamRideWith(*team, *pointed)) {
            // A joiner asks for the boarding and sends no placement, so the team isn't also moved
            // to the point.
            gServices->NetRequestBoardOrDismount(team->id, pointed->id);
            return 0;
        }
        // Shows the drop locally while the placement is sent off; the result stays 0 because this
        // machine hasn't carried it out.
        gServices->NetPreviewTeamPlacement(*team, x, y);
    }
    gServices->NetSendTeamPlacement(*team, x, y);
    return result;
}

void AssignTeamControllers() {
    UnitsBattleState& b = CurrentBattleUnits().battle;
    for (CommandTeam* t : CommandTeamsOf().real) {
        // In a network game the teams of both sides count as player teams; otherwise only the
        // local side's do.
        const bool player = b.networkGame || t->side == b.localSide;
        SetCommandTeamController(t, player ? 2 : 0);
        SetCommandTeamReporting(t, player ? 1 : 0);
    }
    if (b.networkGame) {
        b.computerSide[0] = b.computerSide[1] = false;
    } else {
        // The computer takes the side the player doesn't: local side 1 sets entry 0 and clears
        // entry 1.
        b.computerSide[0] = b.localSide != 0;
        b.computerSide[1] = b.localSide == 0;
    }
}

// --- display ------------------------------------------------------------------------------

int CommandOrderIconCode(const CommandOrder* order) {
    if (order == nullptr) return -1;
    switch (order->type) {
    case 2: {
        const int b = GetOrderModeB(order);
        // Mode 0 gives icon 1, mode 2 gives icon 2, and other modes give icon 0.
        return b == 0 ? 1 : b == 2 ? 2 : 0;
    }
    case 3:
    case 4: return 7;
    case 6:
    case 14: return 3;
    case 7: return GetOrderVariant(order) ? 4 : 3;
    case 11: return 5;
    case 13: return 6;
    case 8: {
        const CommandTeam* owner = GetCommandOrderOwner(order);
        const CommandOrder* queued = owner != nullptr ? owner->queuedOrder.get() : nullptr;
        // Type 8 shows the icon of the order queued behind it. Refusing a queued type 8 keeps the
        // call from recursing more than once.
        if (queued == nullptr || queued->type == 8) return -1;
        return CommandOrderIconCode(queued);
    }
    default: return -1;
    }
}

int OrderNameStringId(int type) {
    switch (type) {
    case 1: return 131;
    case 2: return 30841;
    case 3: return 30847;
    case 4: return 30848;
    case 5: return 133;
    case 6: return 134;
    case 7: return 135;
    case 8: return 30842;
    case 11: return 30843;
    case 12: return 139;
    case 13: return 30844;
    case 14: return 140;
    case 15: return 30845;
    // Types without a name of their own, such as 0, 9 and 10, share this string, so GetOrderName
    // always has an id to look up.
    default: return 30846;
    }
}

std::string GetOrderName(int type) { return SoundHooks().Text(OrderNameStringId(type), {}); }
