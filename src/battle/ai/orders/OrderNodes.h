#pragma once
// Order nodes: what a player, a lesson script or the network peer orders for
// one battle team (or, kinds 12 and 13, for a whole side). Nodes wait in the
// submitted list until the next battle pass, then become command orders and
// stay in the active list while the order is under way.
//
// Ownership: a node is in at most one list; the list owns it. Whoever
// unlinks a node owns it (UnlinkOrderNode hands back a std::unique_ptr), and
// every entry that takes a node takes it as a std::unique_ptr, freeing it
// when it is refused.
#include <cstdint>
#include <memory>
#include <string>

#include "battle/ai/orders/OrderConstructors.h"

struct BattleTeam;
class CommandTeam;

struct OrderNode {
    int32_t kind = -1;
    int32_t teamClass = 0;
    int32_t editedWaypoint = 0;
    uint8_t editingWaypoint = 0;
    PixelPoint waypoints[kMaxOrderWaypoints];
    int32_t waypointCount = 0;
    BattleTeam* waypointTeam = nullptr;
    int32_t targetX = 0;
    int32_t targetY = 0;
    uint16_t markerPicture = 0;
    uint16_t facingArc = 0;
    BattleTeam* team = nullptr;
    int16_t teamId = -1;
    uint8_t side = 255;
    BattleTeam* targetTeam = nullptr;
    int16_t targetTeamId = -1;
    uint8_t targetSide = 255;
    int16_t reservedA = 0;       // carried unchanged by the network relay
    uint8_t reservedB = 0;
    uint8_t element = 5;
    uint8_t direction = 255;     // above 7: the command layer chooses
    int32_t commandType = 0;
    int32_t cellColumn = 0;
    int32_t cellRow = 0;
    uint8_t cellSub = 255;
    int16_t relayA = 0;
    int16_t relayB = 0;
    int16_t routeKind = 2;
    int32_t modeA = 3;
    int32_t modeB = 3;
    int16_t duration = 0;
    uint8_t relayFlag = 0;
    OrderNode* next = nullptr;
    OrderNode* prev = nullptr;
};

class OrderNodeList {
public:
    OrderNodeList() = default;
    ~OrderNodeList();
    OrderNodeList(const OrderNodeList&) = delete;
    OrderNodeList& operator=(const OrderNodeList&) = delete;

    int16_t count = 0;
    OrderNode* first = nullptr;
    OrderNode* last = nullptr;
};

// The services of the view, the lessons and the network that order nodes
// use. The base is the least behaviour: a single-player battle outside the
// lessons, nothing under the pointer, relays that send nothing.
class OrderNodeServices {
public:
    virtual ~OrderNodeServices() = default;
    // View and controls.
    virtual BattleTeam* GetPointedTeam() { return nullptr; }
    virtual OrderNode* GetTargetedOrder() { return nullptr; }
    virtual void PlaySoundEffect(char /*sound*/) {}
    // A team's message line (string id, the order name or none, style).
    virtual void AddTeamLogMessage(int side, int teamId, int stringId, const std::string* orderName, int style);
    // Network relays.
    virtual void NetRelayOrderNode(const OrderNode&) {}
    virtual void NetRelayOrderNodeToHost(const OrderNode&) {}
    virtual void NetSendOrderNodeEvent(const OrderNode&, int /*event*/) {}
    virtual void NetSendOrderOutcome(int /*teamId*/, int /*side*/, int /*type*/, int /*code*/, int /*autoFlag*/) {}
    virtual void NetSendTeamChange(const BattleTeam&) {}
    virtual void NetSendVehicleState(const BattleTeam&) {}
    virtual void NetRequestBoardOrDismount(int /*teamId*/, int /*otherTeamId*/) {}
    virtual void NetPreviewTeamPlacement(const BattleTeam&, int /*x*/, int /*y*/) {}
    virtual void NetSendTeamPlacement(const BattleTeam&, int /*x*/, int /*y*/) {}
};
// Installs the services (the caller keeps them alive); null puts the least form back.
void InstallOrderNodeServices(OrderNodeServices* services);
OrderNodeServices& NodeServices();

// What the order layer asks of a boot-camp lesson (game kind 4), which the
// lesson runner above installs. The base is the least form: no lesson, every
// order accepted, no team held.
class LessonOrderServices {
public:
    virtual ~LessonOrderServices() = default;
    virtual bool InBootCampLesson() { return false; }
    // Before a node is queued; false refuses it.
    virtual bool LessonCheckOrder(const OrderNode&) { return true; }
    // A node ended with an event other than 2 (and not 25, 27, 28, 31, 32).
    virtual void CompleteLessonStepForTeam(const OrderNode&) {}
    // The order supervision in a lesson: whether the lesson holds the team
    // (its order is then cancelled).
    virtual bool LessonHoldsCommandTeam(const CommandTeam&) { return false; }
};
// The caller keeps them alive; null puts the least form back.
void InstallLessonOrderServices(LessonOrderServices* services);
LessonOrderServices& LessonServices();

// --- the four lists -----------------------------------------------------------------------

void CreateOrderLists();
void FreeOrderLists();
bool OrderListsExist();
// Frees every node of the four lists and keeps the lists.
void ClearOrderLists();
// Null before CreateOrderLists.
OrderNodeList* SubmittedOrderList();
OrderNodeList* GetActiveOrderList();

std::unique_ptr<OrderNode> NewOrderNode();
void AppendOrderNode(OrderNodeList* list, std::unique_ptr<OrderNode> node);
std::unique_ptr<OrderNode> UnlinkOrderNode(OrderNodeList* list, OrderNode* node);
void EmptyOrderNodeList(OrderNodeList* list);

OrderNode* FirstActiveOrderNode();
OrderNode* FirstSubmittedOrderNode();
OrderNode* FindOrderNode(OrderNodeList* list, int side, int teamId);
void DeleteOrderNodeOfTeam(OrderNodeList* list, int side, int teamId);
int SubmittedOrderKindOfTeam(const BattleTeam* team);
void DropSubmittedOrderNode(const BattleTeam* team);
OrderNode* FindOrderNodeOfCommandOrder(OrderNodeList* list, const CommandOrder* order);
CommandTeam* GetCommandTeam(const BattleTeam* team);

// --- setters (each ignores a null node and returns it) -----------------------------------

OrderNode* SetOrderNodeCommand(OrderNode* node, int type);
OrderNode* AttachOrderNodeTeam(OrderNode* node, BattleTeam* team);
OrderNode* AttachOrderNodeTargetTeam(OrderNode* node, BattleTeam* team);
OrderNode* SetOrderNodeIcon(OrderNode* node, int picture);
OrderNode* SetOrderNodeModeA(OrderNode* node, int value);
OrderNode* SetOrderNodeModeB(OrderNode* node, int value);
// Destination from map pixels: negative coordinates count as 0, the cell is
// kept on the grid and the tile on the map.
OrderNode* SetOrderNodeTarget(OrderNode* node, int x, int y);

// --- submitting and carrying out ----------------------------------------------------------

// Whether the node was queued; a node that is not queued is freed.
bool SubmitOrderNode(std::unique_ptr<OrderNode> node);
// Tests: sees every node handed to SubmitOrderNode before its checks (null: none).
void SetSubmitOrderNodeObserver(void (*observer)(const OrderNode& node));
// A node from the network peer: every field is checked before SubmitOrderNode
// sees it; a node that fails a check is freed and has no effect.
bool SubmitPeerOrderNode(std::unique_ptr<OrderNode> node, int peerSide);
bool SubmitEndBattleOrder();
bool SubmitFleeOrder();
void ExecuteSubmittedOrderNodes();
// Makes the command order of a node whose team is in play; the node goes to
// the active list, or is freed when no order was made.
void OrderNodeToCommandOrder(std::unique_ptr<OrderNode> node);
void PruneOrderNodes();
// The most nodes one PruneOrderNodes call removes.
inline constexpr int kMaxPrunedPerCall = 100;

// --- events and outcomes ------------------------------------------------------------------

void ApplyOrderNodeEvent(const CommandOrder& order, int code);
// The command layer's order event notice: handed to the order's node.
inline void NotifyOrderEventToNode(const CommandOrder& order, int code) { ApplyOrderNodeEvent(order, code); }
void ReportOrderOutcome(OrderNode* node, const CommandOrder& order, int code);
void ShowOrderOutcomeMessage(int teamId, int side, int orderType, int code, int muted);
// The outcome's string id for a team (code 19 asks the team), -1 when the
// code has no text; the style and whether the order's name is the argument.
int OrderOutcomeText(int code, const BattleTeam* team, int* style, bool* withName);
// The sound of an outcome, -1 none.
int OrderOutcomeSound(int orderType, int code, const BattleTeam* team);
void PlayOrderOutcomeSound(int orderType, int code, int side, const BattleTeam* team);
void PopOrderNodeWaypoint(OrderNode* node);
void DismountOrderNodeTeam(OrderNode* node);

// --- deployment and load -----------------------------------------------------------------

int DropTeamAt(BattleTeam* team, int x, int y);
// The move of a drop without the boarding: the team goes to the tile element
// and keeps its facing (a network peer's placement, which asks to board
// with a request of its own).
int MoveDroppedTeam(BattleTeam& team, int tile, int element);
int RequestTeamPlacement(BattleTeam* team, int x, int y);
void AssignTeamControllers();

// --- display ------------------------------------------------------------------------------

int CommandOrderIconCode(const CommandOrder* order);
// The display name's string id of an order type.
int OrderNameStringId(int type);
std::string GetOrderName(int type);

// The command type the controls give an order kind (kinds 12 and 13: none, -1).
int CommandTypeOfKind(int kind);
