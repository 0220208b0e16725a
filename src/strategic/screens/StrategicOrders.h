#pragma once
// The orders a player gives on the strategic screen, without drawing: BG
// moves dropped on a neighbouring map, the support orders dropped on BGs and
// maps within the day's allowances, the BG and map menus, the markers that
// show the orders and their cancelling. Every rule and allowance lives in the
// StrategicMap, and the BG orders' model steps in BGMenuOrders.h; these steps
// call them and keep the view's icon list and arrows in step with their
// answers. The screen calls them from its events; tests drive them directly.
// Main thread only.
#include <functional>
#include <vector>

#include "strategic/screens/StrategicMapView.h"

class StrategicMap;
class StrategicNode;

// The support drags by type: 0 air re-supply (map), 1 air support (BG),
// 2 mortar (BG), 3 naval/artillery support (BG), 4 air strike (map),
// 5 bombardment (map). Buttons 8 + type, drag items 15 + type.
inline constexpr int kSupportDragTypes = 6;
inline constexpr int kSupportButtonFirst = 8;
inline constexpr int kSupportDragItemFirst = 15;

// The BG menu's nine rows and the map menu's three.
inline constexpr int kBGMenuRows = 9;
inline constexpr int kMapMenuRows = 3;
struct MenuRowState {
    bool marked = false;
    bool enabled = true;
    bool operator==(const MenuRowState&) const = default;
};

// The popup text of a refused order: string 32356 + code, for the codes that
// have one (0 to 7 and 10 to 22); 0 for none.
int OrderErrorString(int code);

class StrategicOrders {
public:
    StrategicOrders(StrategicMap* map, StrategicMapView* view, int localSide);

    // What the steps show and ask. Default: nothing shown, every question answered OK.
    std::function<void(int stringId)> showError;
    std::function<bool(int textId)> confirm;

    // The move order a drag gives: true OrderMoveAlt (state 0), false OrderMove (state 1).
    bool moveAltFlag = false;

    // --- markers (indices into the view's icons; -1 none)
    int FindBGMarker(int bg, int image) const;
    int FindMapMarker(int map, int image) const;
    // Kind 6 air support, 7 mortar, 8 naval/artillery: the order (unless
    // already given) and the marker; false with the error shown when refused.
    bool AddBGSupportIcon(int bg, int kind, bool alreadyOrdered);
    // Kind 0 air strike, 1 bombardment, 2 air re-supply, for the local side.
    bool AddMapStrikeIcon(int map, int kind, bool alreadyOrdered);
    // The order removed (unless kept) and the marker hidden.
    void CancelBGSupportIcon(int icon, int kind, bool keepOrder);
    void CancelMapStrikeIcon(int icon, int kind, bool keepOrder);
    // A left click on a marker icon cancels its order; true when it was one.
    bool ClickMarker(int icon);

    // --- support drags
    // The allowance a type spends (-1: the kind does not exist this turn).
    int Allowance(int type) const;
    // A drag may start when its allowance is at least 1.
    bool CanStartSupportDrag(int type) const;
    // The drop targets of a type: BGs (types 1 to 3) or maps (0, 4, 5).
    std::vector<int> SupportDropTargets(int type) const;
    // The release on a target (a BG or a map; -1 none): the order and its
    // marker, or the error popup. True when an order was given.
    bool DropSupport(int type, int target);

    // --- moves
    // The maps a BG may be dragged to (its slot's entry options).
    std::vector<int> MoveTargets(int bg) const;
    // The map a local-side BG has been ordered to move to, -1 none.
    int MoveTargetOf(int bg) const;
    // The drop of a local-side BG on a map: the model's DropBGMove (with
    // moveAltFlag the alternative order); the slot's arrow shows the move and
    // a naval/artillery marker whose order went is hidden. A refusal shows
    // the error and leaves no move. True when ordered.
    bool DropBGMove(int bg, int targetMap);
    // The local side's BG in the node's slot loses its move (the model's
    // CancelBGMove; its arrow keeps only a neighbour's move back along it,
    // the naval/artillery marker goes with its order).
    void CancelBGMove(StrategicNode* node, int slot);
    // The arrow preview while a BG is dragged: the arrow toward the hovered
    // map (`target`; with -1 the BG's move target) shows the move the drop
    // would give; the arrow of the previous preview gets its frame back.
    void PreviewMove(int bg, int target);
    // The previewed arrow gets its frame back (at a drop or an abandoned drag).
    void EndMovePreview();
    int PreviewTarget() const { return previewTarget_; }
    // The model's DropNavalSupportOffNavalMap and the marker of an order it removed.
    void DropNavalSupportOffNavalMap(int side, int bg, StrategicNode* node);

    // --- the BG menu and the map menu
    void BGMenuRows(int bg, MenuRowState rows[kBGMenuRows]);
    // A choice; rows 0 and 1 without their move start a move drag: the
    // answer is then true with moveAltFlag set for the drag.
    bool ChooseBGMenuRow(int bg, int row);
    void MapMenuRows(int map, MenuRowState rows[kMapMenuRows]);
    void ChooseMapMenuRow(int map, int row);
    void ToggleHold(int bg);
    void ToggleMerge(int bg);
    void Withdraw(int bg);
    void SwapSlot(int bg);

    // The view's move arrows brought up to date (every node, both slots).
    void RefreshSlotArrow(const StrategicNode& node, int slot);

private:
    void ShowError();
    // The BG's marker of the kind hidden when the map no longer lists its order.
    void HideMarkerWithoutOrder(int bg, int kind);
    // The local side's moves on a BG's node before a model step (the arrow
    // and its kind once the move goes); afterwards each move that went shows
    // on its arrow as CancelBGMove shows it.
    struct SlotMoves {
        StrategicNode* node = nullptr;
        int bg[2] = {-1, -1};
        bool moved[2] = {false, false};
        int at[2] = {-1, -1};
        int kind[2] = {0, 0};
    };
    SlotMoves NoteSlotMoves(int bg) const;
    void ShowMovesGone(const SlotMoves& moves);
    int MarkerSlotFor();
    // An arrow given a kind: shown when non-zero.
    void SetArrow(int at, int kind);
    StrategicMap* map_;
    StrategicMapView* view_;
    int side_;
    // The row states of the last opening (a row whose check gives another error keeps them).
    MenuRowState bgRows_[kBGMenuRows];
    MenuRowState mapRows_[kMapMenuRows];
    // The previewed map (-1 none), its arrow and the arrow's frame before.
    int previewTarget_ = -1;
    int previewArrow_ = -1;
    int previewFrame_ = 0;
};
