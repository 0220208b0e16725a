#pragma once
// The current selection, the numbered groups and the band selection.
//
// SelectionGroups (one per battle) holds twelve entries, each empty or an
// owned TeamGroup: entry 0 is never filled, entries 1..10 are the groups of
// the digits 0..9 (entry = digit + 1) and entry 11 is the current selection.
// A team belongs to at most one group of the digits 1..9; group 0 is outside
// that rule (every SetSelection also copies into it). Lists hold at most 21
// teams; adding to a full list is ignored. Team pointers stay valid for the
// battle (the side tables are sized at battle load and not reallocated until
// teardown, where the groups are freed); a list's entry that is not a team
// slot of the current battle counts as not usable and is dropped.
//
// Apart from the selection there is one selected team (BattleScreen.h): the
// team whose panels are shown; the operations here keep the two consistent.
//
// BandSelection is pointer mode 16: a band dragged from the press point over
// the view or the open overview; on release its teams become the selection.
// Main thread only.
#include <cstdint>
#include <memory>

#include "battle/view/ViewState.h"

struct BattleTeam;
struct OrderNode;

inline constexpr int kSelectionEntries = 12;
inline constexpr int kCurrentSelectionEntry = 11;
inline constexpr int kOrderMenuRowCount = 8;

// The owner of one heap selection list (copying a group copies its list).
class TeamGroup {
public:
    explicit TeamGroup(const SelectionList& list);
    TeamGroup(const TeamGroup& other);
    TeamGroup& operator=(const TeamGroup& other);
    ~TeamGroup();

    const SelectionList& List() const { return *list_; }
    SelectionList& List() { return *list_; }

    // When the selected team is in the group and usable it stays selected;
    // otherwise the last usable team of the group becomes the selected team
    // (none when there is none).
    void SelectOne() const;
    bool Contains(const BattleTeam* team) const;
    // Appends (ignored when present already or when 21 are held).
    void Add(BattleTeam* team);
    // Removes the team, keeping the order of the rest.
    void Remove(const BattleTeam* team);
    // The order-menu rows 0..7 for the group: Defend and Hide on; Move, Move
    // fast and Sneak when any team can move; Fire when any can fire; Smoke
    // when any can fire smoke at some target; Halt when any team's vehicle
    // carries riders.
    void GetMenuRows(uint8_t rows[kOrderMenuRowCount]) const;

    // Copies the order given to `team` to every other team of the group, by
    // the order's node kind; each copy is submitted on its own.
    void CopyOrder(const BattleTeam* team, const OrderNode& order, bool exitFlag) const;
    // The per-kind copies for one other team; each returns whether a copy
    // was submitted.
    bool CopyFireOrder(BattleTeam* other, const OrderNode& order) const;
    bool CopyMoveOrder(BattleTeam* other, const BattleTeam* team, const OrderNode& order, bool exitFlag) const;
    bool CopyFacingOrder(BattleTeam* other, const OrderNode& order) const;
    bool CopyPlainOrder(BattleTeam* other, const OrderNode& order) const;

private:
    std::unique_ptr<SelectionList> list_;
};

// The node copy all four rules start from: a full copy of the order with
// its list links and submission state cleared and `other` attached.
std::unique_ptr<OrderNode> CopyOrderNodeFor(const OrderNode& order, BattleTeam* other);
// A moved order's target or waypoint limited to the map: the map rectangle,
// without the exit flag less a strip of 65 pixels (side 1: along the left
// edge, side 0: along the right edge) and one pixel off the bottom limit.
void LimitCopiedPoint(int side, bool exitFlag, int32_t* x, int32_t* y);

class SelectionGroups {
public:
    SelectionGroups();
    ~SelectionGroups();
    SelectionGroups(const SelectionGroups&) = delete;
    SelectionGroups& operator=(const SelectionGroups&) = delete;

    // A click on a team (Shift toggles); whether the click was accepted.
    bool ClickTeam(BattleTeam* team, uint16_t modifiers, bool select);
    // The current selection becomes a copy of the list, and group 0 a copy of that.
    void SetSelection(const SelectionList& list);
    // A group key: Ctrl+digit stores, a digit recalls; whether it was taken.
    bool OnKey(uint32_t key, uint16_t modifiers);
    // Digit 0..9.
    void Recall(int digit);
    void Store(int digit);
    // The digit 1..9 of the group holding the team, or -1 (group 0 is not searched).
    int FindGroupOf(const BattleTeam* team) const;
    // TeamGroup::SelectOne on the current selection.
    void SelectOne();
    // The current selection holds the team.
    bool IsSelected(const BattleTeam* team) const;
    // The team is in the current selection or in a numbered group.
    bool IsSelectedOrGrouped(const BattleTeam* team) const;
    // The current selection is deleted (the groups stay).
    void ClearSelection();
    // Per frame: lists compacted, emptied entries deleted, a selected team
    // picked again when it is none or no longer usable.
    void Refresh();
    // When a selection exists: the boxes of the selected vehicles.
    void DrawMarks();
    // After a deployment drop of `team` (from the old tile and element): the
    // rest of the selection moved by the same displacement.
    void PlaceWithLeader(BattleTeam* team, int oldTile, int oldElement);
    // The copy of an order to the rest of the selection (only when the
    // ordering team is in it).
    void CopyOrderToSelection(BattleTeam* team, const OrderNode* order, bool exitFlag);
    // Every group and list freed, and the band (battle teardown, shutdown).
    void Free();

    // The current selection (null: none).
    const TeamGroup* Current() const { return entries_[kCurrentSelectionEntry].get(); }
    // The group of a digit 0..9 (null: empty or a bad digit).
    const TeamGroup* Group(int digit) const;

private:
    std::unique_ptr<TeamGroup> entries_[kSelectionEntries];
};

// The battle's one selection.
SelectionGroups& GetSelectionGroups();

// For each vehicle sprite of the local side whose team has status 0, is not
// carried and is in the current selection (or in `band`): an 8 x 8 box
// around its point, on the screen, clipped to the view, outlined in colour 189.
void DrawSelectedVehicleBoxes(const SelectionList* band);

// --- band selection (pointer mode 16) -------------------------------------------------------

class BandSelection {
public:
    // Start corner: the press point (client pixels) in map pixels; an empty list.
    BandSelection(int x, int y);

    // The end corner from the cursor (limited to the overview panel while it
    // is open, else to the view), the rectangle ordered, the degenerate flag,
    // the list refilled by Collect unless degenerate.
    void Update();
    // Update from a given cursor point (client pixels); Update reads the cursor.
    void UpdateAt(int x, int y);
    // The local side's usable teams with a point inside the rectangle, in
    // slot order, up to 21.
    void Collect();
    // A degenerate band as a line, else the shaded and outlined rectangle;
    // then the boxes of the selected or banded vehicles.
    void Draw() const;

    const SelectionList& List() const { return list_; }
    bool Degenerate() const { return degenerate_ != 0; }
    // Map pixels: left, top, right, bottom.
    int32_t Left() const { return left_; }
    int32_t Top() const { return top_; }
    int32_t Right() const { return right_; }
    int32_t Bottom() const { return bottom_; }

private:
    int32_t startX_ = 0;
    int32_t startY_ = 0;
    int32_t endX_ = 0;
    int32_t endY_ = 0;
    int32_t left_ = 0;
    int32_t top_ = 0;
    int32_t right_ = 0;
    int32_t bottom_ = 0;
    SelectionList list_{};
    uint8_t degenerate_ = 1;
};

inline constexpr uint32_t kBandGrabHoldMs = 600;

// Mode 16 from the press point (client pixels); nothing while another mode is active.
void BeginBandSelect(int x, int y);
// Ends mode 16: with apply, a band that holds teams becomes the selection.
// The band is freed and the mode cleared.
void EndBandSelect(bool apply);
// The band of mode 16 (null when none).
const BandSelection* CurrentBandSelection();
// The band freed without effect (teardown; the selection's Free does it too).
void FreeBandSelection();
// The band's handlers in the pointer machine's table: per frame (held still
// 600 ms: grab scrolling from the press; else Update and Draw), the release
// applies, a click, a key or the forced end discards.
void InstallBandSelectMode();
