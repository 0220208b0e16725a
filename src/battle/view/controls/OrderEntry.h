#pragma once
// Order entry: the eight orders a player gives a team (by the order menu, a
// hot key, a hold on the team or a press on its order marker) made into
// order nodes, their targets or facings asked through the pointer modes,
// submitted and copied to the other teams of the current selection. Also the
// team click and team action of the battle screen, the order menu list, the
// showing of a team's current order path, the deployment-time re-placing of
// a team (the units' UpdateTeamAfterMove hook) and the view's order-node
// services.
//
// Ownership: a node the controls make is held here (one at a time) from its
// creation until a target callback submits or frees it; the pointer record's
// targeted order is the held node's address. The facing drag's end takes it
// with TakeHeldOrderNode. A starter makes no node while another pointer mode
// is active. Main thread only.
#include <cstdint>
#include <memory>

#include "core/Rect.h"

struct BattleTeam;
struct Gadget;
struct OrderNode;
struct SpriteObject;
class MapPosition;

// --- the order table ------------------------------------------------------------------------

inline constexpr int kOrderMove = 0;
inline constexpr int kOrderMoveFast = 1;
inline constexpr int kOrderSneak = 2;
inline constexpr int kOrderFire = 3;
inline constexpr int kOrderSmoke = 4;
inline constexpr int kOrderDefend = 5;
inline constexpr int kOrderHide = 6;
inline constexpr int kOrderHalt = 7;
inline constexpr int kOrderRows = 8;
// A Move-type order turned into a ride on another team.
inline constexpr int kOrderRideKind = 7;
inline constexpr int kOrderRideCommand = 3;

// One row: the node kind, the command, the two movement values (3 and 3
// when the row leaves the defaults), the marker picture (for Fire the one
// without indirect fire) and the order menu's label string.
struct OrderTableRow {
    int kind;
    int command;
    int modeA;
    int modeB;
    int marker;
    int labelString;
};
// Rows 0..7; another row answers row 0.
const OrderTableRow& OrderTableEntry(int row);

inline constexpr int kMarkerFireIndirect = 87;
inline constexpr int kMarkerFireDirect = 88;
inline constexpr int kMarkerFireAttached = 86;

// --- queries ------------------------------------------------------------------------------

// A mortar high-explosive range and a support-weapon soldier.
bool HasIndirectFire(const BattleTeam& team);
// Fire's target kind (TargetModes.h): 1 with indirect fire, else 5.
int FireTargetKind(const BattleTeam& team);
// Smoke's target kind: 1 with a mortar smoke range, else 5.
int SmokeTargetKind(const BattleTeam& team);
// When the team may leave the battle at the tile of map point (x, y): its
// log line 19074 (style 3) and true.
bool ReportTeamCanExit(BattleTeam& team, int x, int y);

// --- starters -----------------------------------------------------------------------------

// Each does nothing (and makes no node) for a missing team or while a pointer
// mode is active. The target is chosen on the overview map (mode 14) with the
// overview flag, else on the view (mode 13).
void StartMoveOrder(BattleTeam* team, uint8_t dragTarget, uint8_t overview);
void StartMoveFastOrder(BattleTeam* team, uint8_t dragTarget, uint8_t overview);
void StartSneakOrder(BattleTeam* team, uint8_t dragTarget, uint8_t overview);
void StartFireOrder(BattleTeam* team, uint8_t dragTarget, uint8_t overview);
void StartSmokeOrder(BattleTeam* team, uint8_t dragTarget, uint8_t overview);
// The facing drag with its marker shown; immediate: the present facing at once.
void StartDefendOrder(BattleTeam* team, uint8_t immediate);
void StartHideOrder(BattleTeam* team, uint8_t immediate);
// During deployment the team leaves its vehicle (a joining machine asks the
// host); in battle a Halt node submitted at once, not copied.
void StartHaltOrder(BattleTeam* team);
// Nothing for a team whose status is above 1 or whose id is -1. Rows 0..4
// their starters, 5 and 6 at once in the present facing, 7 Halt. The
// auto-switch flag is cleared.
void StartOrderFromMenu(BattleTeam* team, int row, uint8_t dragTarget, uint8_t overview);
// The target choice of a node (held here) for Fire: nothing without a team.
void BeginFireTarget(OrderNode* node, uint8_t dragTarget, uint8_t overview, void (*callback)(uint8_t success));

// --- target callbacks (the pointer modes' completion) ----------------------------------------

void OnMoveTargetChosen(uint8_t success);
void OnMoveFastTargetChosen(uint8_t success);
void OnSneakTargetChosen(uint8_t success);
void OnOrderTargetChosen(uint8_t success);  // Fire
void OnPlainTargetChosen(uint8_t success);  // Smoke
// A team under the pointer the node's team can ride: the node becomes a
// ride (kind 7, command 3) on it, targeted at its tile and element.
void TryRideTarget(OrderNode* node);
// During an auto-switching target choice: Move becomes Fire and back (the
// node, the pointer record's target kind and callback).
void SwapMoveAndFireTarget();

// --- the held node ------------------------------------------------------------------------

// The node being entered (null when none).
OrderNode* HeldOrderNode();
// Hands the held node over when it is `node`; null otherwise (the facing
// drag's end takes its order with it, then SubmitEnteredOrder or frees it).
std::unique_ptr<OrderNode> TakeHeldOrderNode(OrderNode* node);
// Frees the held node (battle teardown, a cancelled choice).
void FreeHeldOrderNode();
// Submits an entered order; when it was taken, 'M' on a joining machine and
// the copies to the current selection. Whether it was taken.
bool SubmitEnteredOrder(std::unique_ptr<OrderNode> node, bool exitFlag);

// --- the order menu ---------------------------------------------------------------------

// The eight row flags for the team (with a selection: the selection's rows).
void EnableOrderMenuRows(BattleTeam* team);
// The pop-up list (battle load / teardown); null outside a battle.
void CreateOrderMenuList();
void FreeOrderMenuList();
Gadget* OrderMenuList();
// The list's row drawer: the icon 2 pixels in (rows 0..4), the label 10
// pixels further right in size 8.
void DrawOrderMenuRow(int row, const char* text, uint32_t* flags, const Rect& rect);
// The row colours (disabled, highlighted, other).
inline constexpr uint32_t kOrderRowDisabledColour = 0x60000000u;
inline constexpr uint32_t kOrderRowHighlightColour = 0xFFFFEF99u;
inline constexpr uint32_t kOrderRowColour = 0xFFBFD5BDu;
// The label colour for a row's list flags.
uint32_t OrderMenuRowColour(uint32_t flags);
// The order icon of a row; -1 for rows 5..7.
int OrderMenuRowIcon(int row);

// --- the team click and action; order markers ------------------------------------------------

// A press on an own team (the map click): selects it; a left press starts the
// pending press (Alt during deployment: the line-of-sight probe) and shows the
// current order; a right press is the team action.
void OnTeamClick(BattleTeam* team, SpriteObject* sprite, int x, int y, uint16_t modifiers);
// A right press, a left hold of 250 ms or a click on the overview map.
void OnTeamAction(BattleTeam* team, SpriteObject* sprite, int x, int y);
// The order menu's completion callback.
void OnOrderMenuChoice(uint8_t confirmed);
// Whether the last team press was made with the left button.
bool WasTeamPressLeft();
void SetTeamPressLeft(bool left);
// A press on an order marker (FindOrderMarkerAt).
void OnOrderMarkerClick(OrderNode* order, int x, int y, uint16_t modifiers);
// A moving object from the team to its current order's target (not for
// Defend and Hide).
void ShowTeamCurrentOrder(BattleTeam* team);

// --- re-placing a team ------------------------------------------------------------------------

// Lifts the team off and places it at the tile element; on success its
// pictures are refreshed and its submitted node dropped. The placement
// result. IsTeamMoveUpdateInProgress is true meanwhile (the battle frame
// skips; also declared in BattleView.h for the window).
int UpdateTeamAfterMove(BattleTeam* team, int tile, int element);
bool IsTeamMoveUpdateInProgress();

// --- start-up -----------------------------------------------------------------------------

// The view's order-node services (start-up).
void InstallOrderEntry();
// Battle teardown: the held node freed, the remembered press times cleared.
void ResetOrderEntry();
