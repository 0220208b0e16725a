#pragma once
// The orders a player gives a battle group from the strategic screen (its
// menu, a support token dropped on it, its icon dragged to a neighbouring
// map), as model operations without drawing: each takes the steps the menu
// takes before and after the map's own order, so that a BG never keeps a
// move, a support order or a naval/artillery order that the order it gets
// leaves no room for. These are the only copy: the strategic screen's
// StrategicOrders calls them and keeps its markers and arrows in step with
// what they leave; the headless runner's orders file gives them as they stand,
// after the screen's test of which BGs the player can order (below).
// Refusals leave the map's last error set (StrategicMap::LastError).
#include <vector>

class StrategicMap;
class StrategicNode;

// The kinds of the support orders on a BG.
enum StrategicSupportKind : int { kOrderAirSupport = 6, kOrderMortar = 7, kOrderNaval = 8 };

// The BGs the strategic screen shows in a node's slot while the current turn
// is shown, by side (-1 none): `localSide`'s own BG in the slot; the
// opponent's when the node lets the local side see it
// (StrategicNode::GetOpponentBGIfKnown); in the first slot a side with none
// there shows its garrison of the node (StrategicNode::GarrisonOfSide), which
// usually stands in no slot at all.
void ListNodeBGsOfCurrentTurn(const StrategicNode& node, int localSide, int slot, int out[2]);

// What the strategic screen shows of a BG in a node's slot for a side: the
// side's garrison of the node (first slot only), whose still icon takes the
// support tokens; a mobile BG, which has an icon of its own; or nothing (not
// a BG, a static BG anywhere else, a BG with no icon picture).
enum class ShownBGKind { None, Garrison, Mobile };
ShownBGKind ShownBGKindOf(const StrategicNode& node, int slot, int side, int bg);

// Where the current turn's strategic screen shows an icon of a BG of the
// map's local side: the node and slot that list it
// (ListNodeBGsOfCurrentTurn) and what it is there. A garrison in no slot is
// found in its map's empty first slot; one whose first slot holds a BG of
// its side is not shown. `node` null: no icon of the local side.
struct ShownBG {
    StrategicNode* node = nullptr;
    int slot = -1;
    ShownBGKind kind = ShownBGKind::None;
};
ShownBG FindShownBG(const StrategicMap& map, int bg);

// Why the player cannot open a BG's menu or drag its icon (the moves, hold,
// merge, withdraw, the slot swap) in the order phase: the screen's one test.
// Only a mobile BG of `localSide` gets them; the side's garrison takes the
// support tokens alone.
enum class BGMenuRefusal { None, NotOnMap, OtherSide, Garrison, NotShown };
BGMenuRefusal BGMenuRefusalAt(const StrategicNode& node, int slot, int side, int bg, int localSide);
// The same for a BG of the map, against the map's local side, where
// FindShownBG shows it: NotOnMap for a BG in no slot that garrisons no map,
// OtherSide for the opponent's, NotShown for one of the local side without
// an icon (a garrison behind a BG of its side, a static BG in a slot).
BGMenuRefusal PlayerBGMenuRefusal(const StrategicMap& map, int bg);

// The BG's naval/artillery order is removed, its use given back, when the map
// it is headed for (its move target, else the node's own map) is not a naval
// map of `side`. The map's last error stays as it was (a move that went
// through leaves none).
void DropNavalSupportOffNavalMap(StrategicMap& map, int side, int bg, const StrategicNode* node);
// A pending move of the BG is cancelled (its turn state goes back), then
// DropNavalSupportOffNavalMap. False when it had no move (nothing done).
bool CancelBGMove(StrategicMap& map, int bg);

// The maps the screen lets the player drop the BG's icon on: the neighbours
// its node offers its slot as entry options (StrategicMap::ListEntryOptionsOfBG).
// Empty for a BG in no slot.
std::vector<int> MoveTargetsOfBG(const StrategicMap& map, int bg);

// Whether the strategic screen shows map `m` as a tile that takes the map
// orders (air resupply, air strike, bombardment): a node of the campaign
// whose owner is a side, contested or nobody's.
bool MapTakesMapOrders(const StrategicMap& map, int m);

// The answer of a move drop.
enum class BGMoveDrop { Ordered, OwnMap, Refused };
// The icon dropped on a map. On the BG's own map (or no map) nothing is
// ordered and an earlier move stays. Otherwise a pending move is cancelled,
// then the move ordered (OrderMoveAlt with `alt`, else OrderMove); when it
// goes through, with `alt` the target node marks its incoming BGs. Refused:
// the BG then has no move at all. The naval/artillery order is weighed once,
// at the end, against where the drop leaves the BG headed (the new target,
// else its own map): a BG ordered again toward a naval map keeps it.
BGMoveDrop DropBGMove(StrategicMap& map, int bg, int targetMap, bool alt = false);

// Hold: a BG holding goes back to no order; otherwise a pending move is
// cancelled, then state 3.
void ToggleHoldBG(StrategicMap& map, int bg);
// Merge: a BG merging goes back to no order with its partner. Otherwise only
// when both slots of the BG's side on its node are filled: each of the two
// loses a pending move and gets state 4. False when neither was done.
bool ToggleMergeBGs(StrategicMap& map, int bg);
// Withdraw: a BG withdrawing goes back to no order. Otherwise it loses a
// pending move and its air support, mortar and naval/artillery orders (their
// uses given back), then state 5.
void ToggleWithdrawBG(StrategicMap& map, int bg);

// Battle support of kind 6 (air), 7 (mortar) or 8 (naval/artillery, always on
// the BG's own map: its slot's, or the map a garrison in no slot guards), as
// the support menu and the token drop give it.
bool GiveBGSupport(StrategicMap& map, int bg, int kind);
// The support order of the kind cancelled, its use given back.
void RemoveBGSupport(StrategicMap& map, int bg, int kind);
