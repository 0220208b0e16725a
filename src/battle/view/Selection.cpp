/*
 * Keeps the sets of teams the player has picked and spreads one team's order or deployment move
 * over the rest of a set. SelectionGroups owns the sets as TeamGroup objects; clicks, digit keys
 * and a dragged band replace or edit them. A band gathers teams into its own list, which
 * EndBandSelect passes to SetSelection before SelectOne settles which single team is the selected
 * one. Orders run the other way: CopyOrderToSelection takes a snapshot of set and order, then
 * CopyOrder adapts a copy for each other usable team and submits it. The dragged band is owned by
 * gBand and borrowed by the pointer state, so the two have to change together.
 */
#include "battle/view/Selection.h"

// Before the units' hooks, whose ViewHooks() would hide the view's type of that name.
#include "battle/view/ViewHooks.h"

#include <algorithm>
#include <utility>

#include "battle/ai/orders/OrderNodes.h"
#include "battle/map/BattleMap.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/MapServiceHooks.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/Boarding.h"
#include "battle/units/TeamEngagement.h"
#include "battle/units/TeamRules.h"
#include "battle/units/VehicleRules.h"
#include "battle/view/BattleScreen.h"
#include "battle/view/OverviewPanel.h"
#include "battle/view/SoldierSprites.h"
#include "battle/view/VehicleSprites.h"
#include "battle/view/controls/OrderEntry.h"
#include "battle/view/controls/PointerModes.h"
#include "battle/view/controls/TargetModes.h"
#include "core/InputState.h"
#include "data/DataTables.h"
#include "ui/LineDrawing.h"
#include "ui/PointerMode.h"

namespace {

constexpr int kBandColour = 255;
constexpr int kVehicleBoxColour = 189;
constexpr int kExitStrip = 65;
// Map pixels that PlaceWithLeader leaves between a moved team's point and the map's border.
constexpr int kPlaceMargin = 5;


bool IsLocalTeam(const BattleTeam* team) {
    return team != nullptr && team->side == CurrentBattleUnits().battle.localSide;
}

// Clamps the stored count so that loops over teams[] stay inside the array even when the field is
// out of range.
int ListCount(const SelectionList& list) { return std::clamp(list.count, 0, kSelectionListSize); }

// Keeps a list free of nulls and duplicates. A full list drops the team without telling the
// caller, so a caller that needs to know tests the count first, as ClickTeam does.
void AddToList(SelectionList* list, BattleTeam* team) {
    if (team == nullptr || SelectionListContains(list, team, nullptr)) return;
    const int n = ListCount(*list);
    if (n >= kSelectionListSize) return;
    list->teams[n] = team;
    list->count = n + 1;
}

// The map rectangle {0, 0, W, H} in map pixels: the view's, else the map's tiles.
Rect MapRectangle() {
    const ViewState& v = GetViewState();
    if (v.mapWidth > 0 && v.mapHeight > 0) return Rect{0, 0, v.mapWidth, v.mapHeight};
    const BattleMap& m = CurrentBattleMap();
    // Right and bottom are one past the last pixel, which is why LimitCopiedPoint takes 1 off
    // them.
    return Rect{0, 0, m.width * kTilePixels, m.height * kTilePixels};
}

// The team's tile-and-element point in map pixels.
ViewPoint TeamPoint(const BattleTeam& team) {
    ViewPoint p;
    TileElementToPoint(team.tile, team.element, &p.x, &p.y);
    return p;
}

// A team without a vehicle counts as able to move. A vehicle has to pass both tests: not
// immobilised, and a known type with mobility above zero; a missing type record means it cannot
// move.
bool CanTeamMoveForMenu(const BattleTeam& team) {
    const BattleVehicle* vehicle = TeamVehicle(team);
    if (vehicle == nullptr) return true;
    if ((vehicle->damage & kDamageImmobilised) != 0) return false;
    const VehicleTypeRecord* type = VehicleTypeOf(*vehicle);
    return type != nullptr && VehicleMobility(*type) > 0;
}

}  // namespace

// --- TeamGroup ----------------------------------------------------------------------------

TeamGroup::TeamGroup(const SelectionList& list) : list_(std::make_unique<SelectionList>(list)) {
    list_->count = ListCount(*list_);
}
TeamGroup::TeamGroup(const TeamGroup& other) : list_(std::make_unique<SelectionList>(*other.list_)) {}
TeamGroup& TeamGroup::operator=(const TeamGroup& other) {
    // The contents are copied into the list already allocated, so a reference obtained earlier
    // from List() stays valid and shows the new teams.
    if (this != &other) *list_ = *other.list_;
    return *this;
}
TeamGroup::~TeamGroup() = default;

void TeamGroup::SelectOne() const {
    BattleTeam* selected = GetSelectedTeam();
    if (selected != nullptr && Contains(selected) && IsTeamUsable(selected)) return;
    // Walks from the end, so with teams A, B, C where C is unusable, B is picked. An empty group
    // falls through to the deselection below.
    for (int i = ListCount(*list_) - 1; i >= 0; --i) {
        if (IsTeamUsable(list_->teams[i])) {
            SelectTeam(list_->teams[i]);
            return;
        }
    }
    DeselectTeam();
}

bool TeamGroup::Contains(const BattleTeam* team) const { return SelectionListContains(list_.get(), team, nullptr); }

void TeamGroup::Add(BattleTeam* team) { AddToList(list_.get(), team); }

void TeamGroup::Remove(const BattleTeam* team) {
    int index = -1;
    if (!SelectionListContains(list_.get(), team, &index)) return;
    const int n = ListCount(*list_);
    // Closes the gap by shifting the later teams down. Removing B from A, B, C, D gives A, C, D,
    // D, then the last slot is nulled and the count becomes 3.
    for (int i = index; i + 1 < n; ++i) list_->teams[i] = list_->teams[i + 1];
    list_->teams[n - 1] = nullptr;
    list_->count = n - 1;
}

// A row set to 1 means that at least one usable team can carry out the order, not that all can.
// Defend and Hide stay on even for a group without a usable team.
void TeamGroup::GetMenuRows(uint8_t rows[kOrderMenuRowCount]) const {
    for (int r = 0; r < kOrderMenuRowCount; ++r) rows[r] = 0;
    rows[kOrderDefend] = rows[kOrderHide] = 1;
    for (int i = 0; i < ListCount(*list_); ++i) {
        const BattleTeam* team = list_->teams[i];
        if (!IsTeamUsable(team)) continue;
        if (CanTeamMoveForMenu(*team)) rows[kOrderMove] = rows[kOrderMoveFast] = rows[kOrderSneak] = 1;
        if (CanTeamFire(*team)) rows[kOrderFire] = 1;
        if (CanTeamFireSmoke(*team, -1)) rows[kOrderSmoke] = 1;
        if (CanVehicleCarryRiders(*team)) rows[kOrderHalt] = 1;
    }
}

// Hands the order to the copier for its kind. The ordering team is skipped because it has the
// order already, and the copiers' results are ignored, so one copy that is not submitted does not
// stop the others.
void TeamGroup::CopyOrder(const BattleTeam* team, const OrderNode& order, bool exitFlag) const {
    // The copies are submitted one by one; a list copy keeps the walk
    // independent of anything a submission does to the group.
    const SelectionList teams = *list_;
    for (int i = 0; i < ListCount(teams); ++i) {
        BattleTeam* other = teams.teams[i];
        if (other == nullptr || other == team || !IsTeamUsable(other)) continue;
        switch (order.kind) {
        case kOrderFire: CopyFireOrder(other, order); break;
        case kOrderMove:
        case kOrderMoveFast:
        case kOrderSneak:
            // The displacement is measured from the ordering team, so a move cannot be copied when
            // that team is null.
            if (team != nullptr) CopyMoveOrder(other, team, order, exitFlag);
            break;
        case kOrderDefend:
        case kOrderHide: CopyFacingOrder(other, order); break;
        case kOrderSmoke:
        case kOrderRideKind: CopyPlainOrder(other, order); break;
        default: break;
        }
    }
}

// Copies the target point unchanged but decides icon and attached team anew, because this team may
// fire indirectly where the ordering team fires directly, or the reverse.
bool TeamGroup::CopyFireOrder(BattleTeam* other, const OrderNode& order) const {
    std::unique_ptr<OrderNode> copy = CopyOrderNodeFor(order, other);
    if (!copy) return false;
    const bool indirect = HasIndirectFire(*other);
    SetOrderNodeIcon(copy.get(), indirect ? kMarkerFireIndirect : kMarkerFireDirect);
    // The target team is decided for the copy's own team: never one for
    // indirect fire.
    AttachOrderNodeTargetTeam(copy.get(), nullptr);
    // The enemy is looked up at the moment of copying, not taken from the order. Only a
    // direct-fire team of the opposing side gets it attached, and the icon chosen above is then
    // replaced.
    BattleTeam* enemy = GetPointedEnemyTeam();
    if (enemy != nullptr && enemy->side != other->side && !indirect) {
        AttachOrderNodeTargetTeam(copy.get(), enemy);
        SetOrderNodeIcon(copy.get(), kMarkerFireAttached);
    }
    return SubmitOrderNode(std::move(copy));
}

// Keeps the formation by adding the offset between the two teams to the target and to the
// waypoints. With the ordering team at (100, 200), the other at (148, 200) and a target of (500,
// 300), the copy goes to (548, 300).
bool TeamGroup::CopyMoveOrder(BattleTeam* other, const BattleTeam* team, const OrderNode& order,
                              bool exitFlag) const {
    std::unique_ptr<OrderNode> copy = CopyOrderNodeFor(order, other);
    if (!copy) return false;
    const ViewPoint from = TeamPoint(*team);
    const ViewPoint to = TeamPoint(*other);
    const int32_t dx = to.x - from.x;
    const int32_t dy = to.y - from.y;
    int32_t x = order.targetX + dx;
    int32_t y = order.targetY + dy;
    // Points are limited one by one, so near the map's edge the formation is squeezed instead of
    // the order being dropped.
    LimitCopiedPoint(other->side, exitFlag, &x, &y);
    SetOrderNodeTarget(copy.get(), x, y);
    const int waypoints = std::clamp(copy->waypointCount, 0, kMaxOrderWaypoints);
    for (int i = 0; i < waypoints; ++i) {
        // The node copy already holds the original waypoints, so they are shifted in place.
        int32_t wx = copy->waypoints[i].x + dx;
        int32_t wy = copy->waypoints[i].y + dy;
        LimitCopiedPoint(other->side, exitFlag, &wx, &wy);
        copy->waypoints[i].x = wx;
        copy->waypoints[i].y = wy;
    }
    return SubmitOrderNode(std::move(copy));
}

bool TeamGroup::CopyFacingOrder(BattleTeam* other, const OrderNode& order) const {
    std::unique_ptr<OrderNode> copy = CopyOrderNodeFor(order, other);
    if (!copy) return false;
    // Directions of 8 and above skip the immediate turn, which also keeps the DirectionSteps index
    // below 8. In the battle phase the order is just submitted.
    if (!CurrentBattleUnits().battle.battlePhase && order.direction < 8) {
        // During deployment the team turns at once, as the facing drag's
        // apply step turns the ordering team: toward a point one tile away
        // in the order's direction from the team's point on the screen.
        FacingDrag drag;
        drag.order = copy.get();
        drag.team = other;
        const ViewPoint centre = TeamPoint(*other);
        drag.mapX = centre.x;
        drag.mapY = centre.y;
        ViewPoint screen;
        MapToScreen(centre.x, centre.y, &screen);
        drag.screenX = screen.x;
        drag.screenY = screen.y;
        // The point is offset in screen pixels: a step of (1, 0) puts it kTilePixels to the right
        // of the team's screen point.
        const ViewPoint toward{screen.x + DirectionSteps[order.direction].dx * kTilePixels,
                               screen.y + DirectionSteps[order.direction].dy * kTilePixels};
        // Has to come before the submission, since the drag only borrows the node that std::move
        // gives away below.
        drag.Apply(&toward);
    }
    return SubmitOrderNode(std::move(copy));
}

// For kinds that need no adjustment per team: apart from what CopyOrderNodeFor resets and
// attaches, the copy equals the original, target included.
bool TeamGroup::CopyPlainOrder(BattleTeam* other, const OrderNode& order) const {
    std::unique_ptr<OrderNode> copy = CopyOrderNodeFor(order, other);
    if (!copy) return false;
    return SubmitOrderNode(std::move(copy));
}

std::unique_ptr<OrderNode> CopyOrderNodeFor(const OrderNode& order, BattleTeam* other) {
    if (other == nullptr) return nullptr;
    std::unique_ptr<OrderNode> copy = NewOrderNode();
    *copy = order;
    // The assignment also copied the original's list links. They are cleared so that the new node
    // does not point at the neighbours of the original.
    copy->next = nullptr;
    copy->prev = nullptr;
    copy->relayFlag = 0;
    // Has to follow the assignment, which would otherwise overwrite the attached team with the
    // ordering one.
    AttachOrderNodeTeam(copy.get(), other);
    return copy;
}

// On a 1000 x 600 map without the exit flag, side 1 gets x from 65 to 999, the other side 0 to
// 934, and y runs from 0 to 598. With the flag the ranges are 0 to 999 and 0 to 599. The std::max
// calls raise the upper limit on a map narrower than the strip, because std::clamp requires low
// not to exceed high.
void LimitCopiedPoint(int side, bool exitFlag, int32_t* x, int32_t* y) {
    if (x == nullptr || y == nullptr) return;
    const Rect map = MapRectangle();
    // The last pixel row and column of the map are the limits.
    int32_t left = map.left, right = map.right - 1, top = map.top, bottom = map.bottom - 1;
    if (!exitFlag) {
        if (side == 1) left += kExitStrip;
        else right -= kExitStrip;
        bottom -= 1;
    }
    *x = std::clamp(*x, left, std::max(left, right));
    *y = std::clamp(*y, top, std::max(top, bottom));
}

void DrawSelectedVehicleBoxes(const SelectionList* band) {
    const int side = CurrentBattleUnits().battle.localSide;
    if (side != 0 && side != 1) return;
    const SelectionGroups& groups = GetSelectionGroups();
    for (int i = 0; i < VehicleSpriteMadeCount(side); ++i) {
        const SpriteObject* sprite = GetVehicleSprite(i, side);
        // The loop index serves as both sprite index and vehicle index, so the two numberings of a
        // side have to agree.
        const BattleVehicle* vehicle = FindVehicle(side, i);
        if (sprite == nullptr || vehicle == nullptr) continue;
        const BattleTeam* team = VehicleOwner(*vehicle);
        if (team == nullptr || team->status != kTeamInPlay || GetCarryingTeam(*team) != nullptr) continue;
        // During a drag the boxes cover the present selection as well as the banded teams,
        // although applying a band that holds teams replaces that selection.
        if (!groups.IsSelected(team) && !SelectionListContains(band, team, nullptr)) continue;
        Rect box{sprite->x - 4, sprite->y - 4, sprite->x + 4, sprite->y + 4};
        MapRectToScreen(&box);
        Rect clipped;
        if (!ClipRectToView(box, &clipped)) continue;
        DrawRectOutline(clipped, kVehicleBoxColour, nullptr);
    }
}

// --- SelectionGroups ----------------------------------------------------------------------

SelectionGroups::SelectionGroups() = default;
SelectionGroups::~SelectionGroups() = default;

// Shift on an own team adds or removes it; any other click, including Shift on a team of the other
// side, goes to the plain branch. There a team already selected leaves the whole selection
// standing, while an unselected one replaces it, or merely clears it when the team is not own and
// usable. A false result means refused, removed or no room.
bool SelectionGroups::ClickTeam(BattleTeam* team, uint16_t modifiers, bool select) {
    if (team == nullptr) return false;
    const bool own = IsLocalTeam(team);
    const bool usable = IsTeamUsable(team);
    bool result = true;
    if ((modifiers & kModShift) != 0 && own) {
        // A Shift-click refuses an own team that is not usable; a plain click
        // takes it (no selection is made of it, but it may become the
        // selected team).
        if (!usable || IsFullOverviewOpen()) return false;
        std::unique_ptr<TeamGroup>& current = entries_[kCurrentSelectionEntry];
        if (!current) {
            SelectionList one;
            AddToList(&one, team);
            SetSelection(one);
        } else if (current->Contains(team)) {
            // This may leave an entry with an empty list; Refresh deletes it later.
            current->Remove(team);
            result = false;
        } else {
            // Ignored when 21 are selected.
            result = ListCount(current->List()) < kSelectionListSize;
            // Add reports nothing, so the result was worked out beforehand: with 20 teams held it
            // is true and the team goes in, with 21 it is false and Add does nothing.
            current->Add(team);
        }
    } else if (!IsSelected(team)) {
        ClearSelection();
        if (own && usable) {
            SelectionList one;
            AddToList(&one, team);
            SetSelection(one);
        }
    }
    if (select && own) SelectTeam(team);
    return result;
}

void SelectionGroups::SetSelection(const SelectionList& list) {
    entries_[kCurrentSelectionEntry] = std::make_unique<TeamGroup>(list);
    // Copies from the new entry and not from the argument, since the argument could be the list of
    // the group that the line above has just freed. Adding to or removing from an existing
    // selection by Shift-click does not pass here, so group 0 keeps the set as it was last made
    // whole or stored.
    entries_[1] = std::make_unique<TeamGroup>(*entries_[kCurrentSelectionEntry]);
}

// Returns false for a digit whose group is empty, or for Ctrl without a selection, so the caller
// can tell that the key had no use here.
bool SelectionGroups::OnKey(uint32_t key, uint16_t modifiers) {
    if (key < '0' || key > '9') return false;
    const int digit = static_cast<int>(key - '0');
    if ((modifiers & kModCtrl) != 0) {
        if (!entries_[kCurrentSelectionEntry]) return false;
        Store(digit);
        return true;
    }
    if (!entries_[digit + 1]) return false;
    // Read before Recall, which may change the selected team through SelectOne.
    const BattleTeam* before = GetSelectedTeam();
    Recall(digit);
    const BattleTeam* after = GetSelectedTeam();
    // Recalling a group that leaves the same team selected, as a second press of its digit does,
    // moves the view to that team.
    if (after != nullptr && after == before) CentreViewOnTeam(after);
    return true;
}

void SelectionGroups::Recall(int digit) {
    if (digit < 0 || digit > 9) return;
    std::unique_ptr<TeamGroup>& group = entries_[digit + 1];
    if (!group) return;
    group->List().Compact();
    // A group with nobody usable is deleted and the current selection stays as it was.
    if (!group->List().HasUsableTeam()) {
        group.reset();
        return;
    }
    // The selection gets its own copy, so later Shift-clicks do not alter the stored group.
    entries_[kCurrentSelectionEntry] = std::make_unique<TeamGroup>(*group);
    entries_[kCurrentSelectionEntry]->SelectOne();
}

void SelectionGroups::Store(int digit) {
    if (digit < 0 || digit > 9) return;
    std::unique_ptr<TeamGroup>& current = entries_[kCurrentSelectionEntry];
    if (!current) return;
    current->List().Compact();
    // With nobody usable the selection itself is deleted, and the digit keeps its former group.
    if (!current->List().HasUsableTeam()) {
        current.reset();
        return;
    }
    // Emptied first, so that FindGroupOf below does not find teams in the group about to be
    // replaced.
    entries_[digit + 1].reset();
    if (digit != 0) {
        const SelectionList& selected = current->List();
        // Takes the teams out of their former groups. If group 2 holds A, B and the selection B, C
        // is stored under 5, group 2 shrinks to A; had it held only B, it would be deleted. One
        // lookup per team is enough because a team is in at most one group of 1 to 9.
        for (int i = 0; i < ListCount(selected); ++i) {
            const int holder = FindGroupOf(selected.teams[i]);
            if (holder < 1) continue;
            std::unique_ptr<TeamGroup>& group = entries_[holder + 1];
            group->Remove(selected.teams[i]);
            if (ListCount(group->List()) == 0) group.reset();
        }
    }
    entries_[digit + 1] = std::make_unique<TeamGroup>(*current);
}

int SelectionGroups::FindGroupOf(const BattleTeam* team) const {
    if (team == nullptr) return -1;
    for (int digit = 1; digit <= 9; ++digit) {
        const TeamGroup* group = entries_[digit + 1].get();
        if (group != nullptr && group->Contains(team)) return digit;
    }
    return -1;
}

void SelectionGroups::SelectOne() {
    if (const TeamGroup* current = entries_[kCurrentSelectionEntry].get()) current->SelectOne();
}

bool SelectionGroups::IsSelected(const BattleTeam* team) const {
    const TeamGroup* current = entries_[kCurrentSelectionEntry].get();
    return team != nullptr && current != nullptr && current->Contains(team);
}

// The loop covers group 0 too, so a team from the last whole selection still counts after that
// selection has been cleared.
bool SelectionGroups::IsSelectedOrGrouped(const BattleTeam* team) const {
    if (team == nullptr) return false;
    for (int i = 1; i < kSelectionEntries; ++i) {
        if (entries_[i] && entries_[i]->Contains(team)) return true;
    }
    return false;
}

void SelectionGroups::ClearSelection() { entries_[kCurrentSelectionEntry].reset(); }

// Deletes emptied entries before looking at the selected team, so SelectOne works on a compacted
// list. Without a current selection the selected team is left alone, usable or not.
void SelectionGroups::Refresh() {
    for (int i = 1; i < kSelectionEntries; ++i) {
        if (!entries_[i]) continue;
        entries_[i]->List().Compact();
        if (!entries_[i]->List().HasUsableTeam()) entries_[i].reset();
    }
    if (const TeamGroup* current = entries_[kCurrentSelectionEntry].get()) {
        const BattleTeam* selected = GetSelectedTeam();
        if (selected == nullptr || !IsTeamUsable(selected)) current->SelectOne();
    }
}

void SelectionGroups::DrawMarks() {
    if (entries_[kCurrentSelectionEntry]) DrawSelectedVehicleBoxes(nullptr);
}

// Shifts the other teams by the distance the leader has moved. A leader going from (100, 100) to
// (160, 80) gives (60, -20), so a team at (30, 40) is tried at (90, 20). Call it after the
// leader's drop, with the cell it had before.
void SelectionGroups::PlaceWithLeader(BattleTeam* team, int oldTile, int oldElement) {
    const TeamGroup* current = entries_[kCurrentSelectionEntry].get();
    if (team == nullptr || current == nullptr) return;
    int tile = team->tile, element = team->element;
    if (ViewIsNetworkJoiner()) {
        int t = 0, e = 0;
        // On a network joiner the cell reported here takes precedence over the one in the team
        // record, which is used only when none is reported.
        if (ViewNet().PlacedCell(team->side, team->id, &t, &e)) {
            tile = t;
            element = e;
        }
    }
    ViewPoint now, before;
    TileElementToPoint(tile, element, &now.x, &now.y);
    TileElementToPoint(oldTile, oldElement, &before.x, &before.y);
    const int32_t dx = now.x - before.x;
    const int32_t dy = now.y - before.y;
    const Rect map = MapRectangle();
    const Rect inner{map.left + kPlaceMargin, map.top + kPlaceMargin, map.right - kPlaceMargin,
                     map.bottom - kPlaceMargin};
    // A copy: a placement may change the selection's owner state.
    const SelectionList others = current->List();
    for (int i = 0; i < ListCount(others); ++i) {
        BattleTeam* other = others.teams[i];
        if (other == nullptr || other == team || !IsTeamUsable(other)) continue;
        const ViewPoint p = TeamPoint(*other);
        ViewPoint moved{p.x + dx, p.y + dy};
        ClampPointToRect(&moved, inner);
        // The outcome is not checked, so a team that cannot be placed does not hold back the rest.
        TryPlaceTeam(other, moved.x, moved.y);
    }
}

void SelectionGroups::CopyOrderToSelection(BattleTeam* team, const OrderNode* order, bool exitFlag) {
    const TeamGroup* current = entries_[kCurrentSelectionEntry].get();
    if (team == nullptr || order == nullptr || current == nullptr || !current->Contains(team)) return;
    // The order may be freed by a later pass; the copies read it now, from a
    // copy of the group.
    const TeamGroup group(*current);
    const OrderNode source = *order;
    group.CopyOrder(team, source, exitFlag);
}

// The entries hold bare team pointers and the object outlives a battle, so this has to run before
// the teams' tables go.
void SelectionGroups::Free() {
    for (auto& entry : entries_) entry.reset();
    FreeBandSelection();
}

const TeamGroup* SelectionGroups::Group(int digit) const {
    if (digit < 0 || digit > 9) return nullptr;
    return entries_[digit + 1].get();
}

// Built on the first call and kept until the program ends; between battles Free empties it, not
// the destructor.
SelectionGroups& GetSelectionGroups() {
    static SelectionGroups groups;
    return groups;
}

// --- band selection -----------------------------------------------------------------------

namespace {
// The only owner of the band; null while no band is being dragged.
std::unique_ptr<BandSelection> gBand;
}  // namespace

// The start corner is stored in map pixels, so it stays on the same ground if the view scrolls
// during the drag.
BandSelection::BandSelection(int x, int y) {
    ViewPoint p;
    ScreenToMap(x, y, &p);
    startX_ = endX_ = left_ = right_ = p.x;
    startY_ = endY_ = top_ = bottom_ = p.y;
}

void BandSelection::Update() {
    int x = 0, y = 0;
    GetCursorClientPos(&x, &y);
    UpdateAt(x, y);
}

void BandSelection::UpdateAt(int x, int y) {
    ViewPoint cursor{x, y};
    // A cursor dragged past the border counts as being on it, so the band does not reach beyond
    // what is shown.
    ClampPointToRect(&cursor, IsFullOverviewOpen() ? OverviewPanelRect() : GetViewState().viewScreen);
    ViewPoint end;
    ScreenToMap(cursor.x, cursor.y, &end);
    endX_ = end.x;
    endY_ = end.y;
    // Orders the corners for drags in any direction: start (300, 200) and end (120, 260) give left
    // 120, right 300, top 200, bottom 260.
    left_ = std::min(startX_, endX_);
    right_ = std::max(startX_, endX_);
    top_ = std::min(startY_, endY_);
    bottom_ = std::max(startY_, endY_);
    degenerate_ = (startX_ == endX_ || startY_ == endY_) ? 1 : 0;
    // The list is rebuilt on each update, so teams the band no longer covers drop out.
    ClearSelectionList(&list_);
    if (!degenerate_) Collect();
}

// Appends to the list without clearing it; UpdateAt does that first. The rectangle's four edges
// count as inside.
void BandSelection::Collect() {
    const int side = CurrentBattleUnits().battle.localSide;
    if (side != 0 && side != 1) return;
    const OverviewPanel* overview = IsFullOverviewOpen() ? TheOverviewPanel() : nullptr;
    const auto inside = [this](int32_t x, int32_t y) {
        return x >= left_ && x <= right_ && y >= top_ && y <= bottom_;
    };
    const int teams = std::min(TeamsInUse(side), TeamSlotCount(side));
    for (int i = 0; i < teams && ListCount(list_) < kSelectionListSize; ++i) {
        BattleTeam& team = TeamAt(side, i);
        if (!IsTeamUsable(&team)) continue;
        bool hit = false;
        if (overview != nullptr) {
            // The team's point on the panel is converted back to map pixels, so the same rectangle
            // test serves both displays.
            const ViewPoint panel = overview->TeamPanelPoint(team);
            int32_t x = 0, y = 0;
            overview->PanelToMap(panel.x, panel.y, &x, &y);
            hit = inside(x, y);
        } else if (const SpriteObject* vehicle = IsVehicleOnlyTeam(team)
                                                    ? GetVehicleSprite(TeamVehicleIndex(team), side)
                                                    : nullptr) {
            hit = inside(vehicle->x, vehicle->y);
        } else {
            // One soldier inside is enough to take the whole team. A vehicle-only team without a
            // sprite also ends up here.
            for (int slot = 0; slot < kMemberSlots && !hit; ++slot) {
                const BattleSoldier* s = MemberAt(team, slot);
                if (s == nullptr) continue;
                if (const SpriteObject* sprite = GetSoldierSprite(s->id, side)) hit = inside(sprite->x, sprite->y);
            }
        }
        if (hit) AddToList(&list_, &team);
    }
}

void BandSelection::Draw() const {
    ViewPoint a, b;
    MapToScreen(startX_, startY_, &a);
    MapToScreen(endX_, endY_, &b);
    if (degenerate_) {
        DrawClippedLine(a.x, a.y, b.x, b.y, kBandColour);
    } else {
        Rect band{left_, top_, right_, bottom_};
        MapRectToScreen(&band);
        const Rect& view = GetViewState().viewScreen;
        if (IsFullOverviewOpen()) {
            ShadeView(nullptr, band, 0);
            DrawRectOutline(band, kBandColour, nullptr);
        } else {
            Rect shaded;
            if (ClipRectToView(band, &shaded)) ShadeView(nullptr, shaded, 0);
            // Only the edges that lie inside the view.
            const auto within = [](int32_t v, int32_t lo, int32_t hi) { return v >= lo && v < hi; };
            // Tests the unclipped edges, so that the view's border is not drawn as if it were a
            // side of the band. In a view from 0 to 800, a band from -50 to 300 shows its right
            // side but not its left.
            if (within(band.left, view.left, view.right))
                DrawClippedLine(band.left, band.top, band.left, band.bottom, kBandColour);
            if (within(band.right, view.left, view.right))
                DrawClippedLine(band.right, band.top, band.right, band.bottom, kBandColour);
            if (within(band.top, view.top, view.bottom))
                DrawClippedLine(band.left, band.top, band.right, band.top, kBandColour);
            if (within(band.bottom, view.top, view.bottom))
                DrawClippedLine(band.left, band.bottom, band.right, band.bottom, kBandColour);
        }
    }
    DrawSelectedVehicleBoxes(&list_);
}

const BandSelection* CurrentBandSelection() { return gBand.get(); }

void BeginBandSelect(int x, int y) {
    const int mode = GetPointerMode();
    // Band mode is let through as well, so a new press replaces a band still in progress.
    if (mode != kPointerNone && mode != kPointerBand) return;
    gBand = std::make_unique<BandSelection>(x, y);
    // Has to follow the assignment above, which frees any former band the pointer state may still
    // refer to.
    GetPointerState().band = gBand.get();
    SetPointerMode(kPointerBand);
}

void EndBandSelect(bool apply) {
    // From here CurrentBandSelection returns null, while the local owner keeps the list alive
    // until it has been copied and frees the band on each return.
    std::unique_ptr<BandSelection> band = std::move(gBand);
    PointerState& p = GetPointerState();
    if (p.band == band.get()) p.band = nullptr;
    if (GetPointerMode() == kPointerBand) SetPointerMode(kPointerNone);
    // A band without teams leaves the previous selection in place, even when applied.
    if (!apply || !band || ListCount(band->List()) == 0) return;
    SelectionGroups& groups = GetSelectionGroups();
    groups.SetSelection(band->List());
    // Follows SetSelection because it chooses from the new selection; a selected team that is in
    // the band and usable stays.
    groups.SelectOne();
}

// Unlike EndBandSelect, leaves the pointer mode as it is. The borrowed pointer is cleared while
// the band still exists, since afterwards the comparison would no longer match.
void FreeBandSelection() {
    PointerState& p = GetPointerState();
    if (p.band == gBand.get()) p.band = nullptr;
    gBand.reset();
}

namespace {

bool BandFrame() {
    int x = 0, y = 0;
    GetCursorClientPos(&x, &y);
    // A press held without moving turns into grab scrolling; the band is discarded first, and the
    // selection remains as it was.
    if (IsPressHeldStill(x, y, kBandGrabHoldMs)) {
        EndBandSelect(false);
        BeginGrabScrollFromPress();
        return false;
    }
    if (gBand) {
        // Runs each frame even when the cursor rests, because units and the view can move beneath
        // the band.
        gBand->UpdateAt(x, y);
        gBand->Draw();
    }
    return false;
}

bool BandRelease(int, int, uint16_t) {
    EndBandSelect(true);
    return true;
}

bool BandClick(int, int, uint16_t) {
    EndBandSelect(false);
    return true;
}

void BandKey(uint32_t) { EndBandSelect(false); }

void BandForcedEnd() { EndBandSelect(false); }

}  // namespace

// Has to run before a band is begun, since the handlers registered here are what update, draw and
// end it.
void InstallBandSelectMode() {
    PointerModeHandlers handlers;
    handlers.frame = BandFrame;
    handlers.click = BandClick;
    handlers.key = BandKey;
    handlers.release = BandRelease;
    handlers.forcedEnd = BandForcedEnd;
    InstallPointerModeHandlers(kPointerBand, handlers);
}
