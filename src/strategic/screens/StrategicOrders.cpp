/*
 * Carries out the orders a player gives on the strategic map and keeps the view's icons and arrows
 * in step with them. A drop or a menu choice goes to the model first, and its answer decides
 * whether a marker is added or hidden or the map's last error is shown. Markers are found again by
 * the BG or map number they carry together with their image. Steps that may end a move note its
 * arrow before the model call and put the arrow right afterwards. A menu's rows must be filled
 * before a choice, because the choice tests the row states stored then.
 */
#include "strategic/screens/StrategicOrders.h"

#include <algorithm>

#include "state/CampaignRules.h"
#include "strategic/BGMenuOrders.h"
#include "strategic/StrategicMap.h"
#include "strategic/StrategicNode.h"
#include "core/ResourceLibrary.h"

namespace {
constexpr int kErrorStringBase = 32356;
constexpr int kTextWithdrawLoss = 2129;
constexpr int kTextWithdraw = 2130;
constexpr int kTextMerge = 2131;

// Marker images by what they stand for.
bool IsAirSupportMarker(int image) { return image == 233 || image == 237; }
bool IsMortarMarker(int image) { return image == 234 || image == 238; }
// ClickMarker uses this number as a case label; air support and mortar each have two images and go
// through the tests above instead.
constexpr int kNavalMarker = 235;
}  // namespace

// Codes 8 and 9 and anything above 22 or below 0 have no text and give 0, which ShowError takes as
// nothing to show. Code 12, for example, gives 32356 + 12 = 32368.
int OrderErrorString(int code) {
    if ((code >= 0 && code <= 7) || (code >= 10 && code <= 22)) return kErrorStringBase + code;
    return 0;
}

// The mask keeps side_ at 0 or 1, so an index side_ * 2 + slot into a node's arrays stays within 0
// to 3: side 1, slot 0 is entry 2.
StrategicOrders::StrategicOrders(StrategicMap* map, StrategicMapView* view, int localSide)
    : map_(map), view_(view), side_(localSide & 1) {}

void StrategicOrders::ShowError() {
    if (map_ == nullptr) return;
    const int id = OrderErrorString(map_->LastError());
    if (id != 0 && showError) showError(id);
}

// Called after a model step that may have dropped a support order. It does nothing when no marker
// is shown or when the order is still listed.
void StrategicOrders::HideMarkerWithoutOrder(int bg, int kind) {
    const int marker = FindBGMarker(bg, BGMarkerImage(kind, side_));
    if (marker < 0) return;
    // The lists read as they stand: the map's last error stays for the popup.
    const SideOrders& o = map_->Orders(side_);
    const int32_t* list = kind == kOrderAirSupport ? o.airSupportBGs
                          : kind == kOrderMortar   ? o.mortarSupportBGs
                                                   : o.navalSupportBGs;
    // The order is already gone from the list, so keepOrder is true and only the icon changes.
    if (!ListHolds(list, bg)) CancelBGSupportIcon(marker, kind, true);
}

// --- markers ----------------------------------------------------------------------------

int StrategicOrders::FindBGMarker(int bg, int image) const {
    if (view_ == nullptr) return -1;
    for (size_t i = 0; i < view_->icons.size(); ++i) {
        const MapViewItem& icon = view_->icons[i];
        // Cancelled markers stay in the list with shown false, so they must be skipped here. The
        // value alone is not enough, since a BG's icon and each of its markers carry the same BG
        // number.
        if (icon.shown && icon.value == bg && icon.imageSet == image) return static_cast<int>(i);
    }
    return -1;
}

// Map markers carry their map number as value, so the same search serves; the image keeps a map
// apart from a BG with the same number.
int StrategicOrders::FindMapMarker(int map, int image) const { return FindBGMarker(map, image); }

bool StrategicOrders::AddBGSupportIcon(int bg, int kind, bool alreadyOrdered) {
    if (map_ == nullptr || view_ == nullptr || kind < kOrderAirSupport || kind > kOrderNaval) return false;
    // Where the BG's icon is: a mobile BG's slot, or the empty first slot
    // that shows a garrison standing in none.
    const ShownBG at = FindShownBG(*map_, bg);
    // The place is looked up before the order is given, so a BG that cannot be shown never gets an
    // order without a marker. This refusal shows no popup.
    if (at.node == nullptr) return false;
    // With alreadyOrdered the model is not called at all; SwapSlot uses this to put markers back
    // without giving the orders again.
    if (!alreadyOrdered && !GiveBGSupport(*map_, bg, kind)) {
        ShowError();
        return false;
    }
    // The marker stands at the BG's icon.
    view_->AddIcon(BGMarkerEntry(kind, side_), BGMarkerImage(kind, side_), 0, at.node->mapIndex, at.slot, true, bg);
    return true;
}

// Works like AddBGSupportIcon, but the marker carries the map number as its value, which
// CancelMapStrikeIcon later hands back to the model. A kind outside the three map orders is
// refused without a popup.
bool StrategicOrders::AddMapStrikeIcon(int map, int kind, bool alreadyOrdered) {
    if (map_ == nullptr || view_ == nullptr || kind < kOrderAirStrike || kind > kOrderAirResupply) return false;
    if (!alreadyOrdered) {
        bool ok = false;
        if (kind == kOrderAirStrike) ok = map_->OrderAirStrike(side_, map);
        else if (kind == kOrderBombard) ok = map_->OrderBombardment(side_, map);
        else ok = map_->OrderAirResupply(side_, map);
        if (!ok) {
            ShowError();
            return false;
        }
    }
    view_->AddIcon(MapMarkerEntry(kind, side_), MapMarkerImage(kind), 0, map, 0, true, map);
    return true;
}

// With keepOrder the marker goes but the order stays. The icon is hidden in place, not erased, so
// the indices of the other icons do not shift.
void StrategicOrders::CancelBGSupportIcon(int icon, int kind, bool keepOrder) {
    if (map_ == nullptr || view_ == nullptr || icon < 0 || icon >= static_cast<int>(view_->icons.size())) return;
    MapViewItem& item = view_->icons[static_cast<size_t>(icon)];
    if (!keepOrder) RemoveBGSupport(*map_, item.value, kind);
    // Both flags are cleared: shown ends the searches in FindBGMarker, and either one makes
    // ClickMarker ignore the icon.
    item.enabled = false;
    item.shown = false;
}

void StrategicOrders::CancelMapStrikeIcon(int icon, int kind, bool keepOrder) {
    if (map_ == nullptr || view_ == nullptr || icon < 0 || icon >= static_cast<int>(view_->icons.size())) return;
    MapViewItem& item = view_->icons[static_cast<size_t>(icon)];
    if (!keepOrder) {
        if (kind == kOrderAirStrike) map_->CancelAirStrike(side_, item.value);
        else if (kind == kOrderBombard) map_->CancelBombardment(side_, item.value);
        else if (kind == kOrderAirResupply) map_->CancelAirResupply(side_, item.value);
    }
    item.enabled = false;
    item.shown = false;
}

// The order's kind is worked out from the marker's image. An image that belongs to no order
// marker, such as a garrison's 897, falls through to false and nothing is cancelled.
bool StrategicOrders::ClickMarker(int icon) {
    if (view_ == nullptr || icon < 0 || icon >= static_cast<int>(view_->icons.size())) return false;
    const MapViewItem& item = view_->icons[static_cast<size_t>(icon)];
    if (!item.shown || !item.enabled) return false;
    switch (item.imageSet) {
        case 214: CancelMapStrikeIcon(icon, kOrderAirResupply, false); return true;
        case 215: CancelMapStrikeIcon(icon, kOrderAirStrike, false); return true;
        case 217: CancelMapStrikeIcon(icon, kOrderBombard, false); return true;
        case kNavalMarker: CancelBGSupportIcon(icon, kOrderNaval, false); return true;
        default: break;
    }
    if (IsAirSupportMarker(item.imageSet)) {
        CancelBGSupportIcon(icon, kOrderAirSupport, false);
        return true;
    }
    if (IsMortarMarker(item.imageSet)) {
        CancelBGSupportIcon(icon, kOrderMortar, false);
        return true;
    }
    return false;
}

// --- support drags ----------------------------------------------------------------------

int StrategicOrders::Allowance(int type) const {
    // Types 1 and 4 read one allowance, and so do types 3 and 5, so using it up for a BG order
    // also stops the matching map drag.
    if (map_ == nullptr) return -1;
    const SideOrders& o = map_->Orders(side_);
    switch (type) {
        case 0: return o.airResupplyAllowance;
        case 1: case 4: return o.airSupportAllowance;
        case 2: return o.mortarAllowance;
        case 3: case 5: return o.navalAllowance;
        default: return -1;
    }
}

// An allowance of 0 and the answer -1 both stop the drag from starting.
bool StrategicOrders::CanStartSupportDrag(int type) const { return Allowance(type) >= 1; }

// The numbers returned are BGs for types 1 to 3 and map indices for 0, 4 and 5; DropSupport
// expects the same reading of its target.
std::vector<int> StrategicOrders::SupportDropTargets(int type) const {
    std::vector<int> out;
    if (map_ == nullptr || view_ == nullptr) return out;
    if (type >= 1 && type <= 3) {
        // The local side's enabled BG icons: its mobile BGs and its garrisons.
        const int garrison = side_ == 1 ? 898 : 897;
        for (const MapViewItem& icon : view_->icons) {
            // The upper bound keeps values that are not BG numbers away from the per-BG checks
            // below.
            if (!icon.enabled || !icon.shown || icon.value < 0 || icon.value >= kPerBGEntries) continue;
            // Icons that cannot be moved count only when they show the local side's garrison
            // image.
            if (!icon.movable && icon.imageSet != garrison) continue;
            const bool ok = type == 1   ? map_->CanGiveAirSupport(icon.value)
                            : type == 2 ? map_->CanGiveMortarSupport(icon.value)
                                        : map_->CanGiveNavalSupport(icon.value);
            if (ok) out.push_back(icon.value);
        }
        return out;
    }
    if (type != 0 && type != 4 && type != 5) return out;
    for (size_t m = 0; m < view_->tiles.size(); ++m) {
        if (!view_->tiles[m].enabled) continue;
        // Only bombardment asks the map here. For types 0 and 4 every enabled tile is offered, and
        // a refusal comes at the drop with its popup.
        if (type == 5 && !map_->CanBombardMap(side_, static_cast<int>(m))) continue;
        out.push_back(static_cast<int>(m));
    }
    return out;
}

bool StrategicOrders::DropSupport(int type, int target) {
    // A release off every target ends quietly, without a popup.
    if (target < 0) return false;
    switch (type) {
        case 0: return AddMapStrikeIcon(target, kOrderAirResupply, false);
        case 1: return AddBGSupportIcon(target, kOrderAirSupport, false);
        case 2: return AddBGSupportIcon(target, kOrderMortar, false);
        case 3: return AddBGSupportIcon(target, kOrderNaval, false);
        case 4: return AddMapStrikeIcon(target, kOrderAirStrike, false);
        case 5: return AddMapStrikeIcon(target, kOrderBombard, false);
        default: return false;
    }
}

// --- moves ------------------------------------------------------------------------------

std::vector<int> StrategicOrders::MoveTargets(int bg) const {
    return map_ != nullptr ? MoveTargetsOfBG(*map_, bg) : std::vector<int>{};
}

// The node and slot passed in are not used, because the whole set of arrows is worked out again.
void StrategicOrders::RefreshSlotArrow(const StrategicNode&, int) {
    // Every move arrow from the nodes: an arrow two moves share keeps the
    // one that stays when the other goes.
    if (view_ != nullptr) view_->RefreshMoveArrows(map_, side_);
}

// The leading :: picks the model's function of the same name; without it the name would mean this
// method, whose parameters differ. The marker is checked after the model has decided about the
// order.
void StrategicOrders::DropNavalSupportOffNavalMap(int side, int bg, StrategicNode* node) {
    if (map_ == nullptr || node == nullptr) return;
    ::DropNavalSupportOffNavalMap(*map_, side, bg, node);
    HideMarkerWithoutOrder(bg, kOrderNaval);
}

// Kind 0 means no arrow. An index outside the list, such as -1, is ignored, so callers can pass on
// a position without testing it.
void StrategicOrders::SetArrow(int at, int kind) {
    if (view_ == nullptr || at < 0 || at >= static_cast<int>(view_->arrows.size())) return;
    MapViewItem& a = view_->arrows[static_cast<size_t>(at)];
    a.frame = kind;
    a.shown = kind != 0;
}

// The arrow's position and its remaining kind are read while the move is still on the node; the
// model call then removes it. An empty slot or a BG without a move changes nothing.
void StrategicOrders::CancelBGMove(StrategicNode* node, int slot) {
    if (map_ == nullptr || node == nullptr || slot < 0 || slot > 1) return;
    const int bg = node->bg[side_ * 2 + slot];
    if (bg == -1 || node->moveTarget[side_ * 2 + slot] == 255) return;
    // The arrow of the move that goes keeps a neighbour's move back along it.
    const int at = node->EntryPointPosition(side_, slot);
    const int kind = node->EntryArrowKindFrom(side_, slot, -1);
    ::CancelBGMove(*map_, bg);
    SetArrow(at, kind);
    HideMarkerWithoutOrder(bg, kOrderNaval);
}

// Can be called at any time: without a previewed arrow it only resets the fields, so a second call
// does no harm.
void StrategicOrders::EndMovePreview() {
    if (previewArrow_ >= 0) SetArrow(previewArrow_, previewFrame_);
    previewTarget_ = previewArrow_ = -1;
    previewFrame_ = 0;
}

int StrategicOrders::MoveTargetOf(int bg) const {
    // A BG of the other side gets -1 as well, so its move target is not given away as one of the
    // local side's.
    const StrategicNode* node = map_ != nullptr ? map_->FindNodeOfBG(bg) : nullptr;
    if (node == nullptr || node->SideOfBG(bg) != side_) return -1;
    const int target = node->moveTarget[side_ * 2 + node->SlotOfBG(bg)];
    return target != kNoMap ? target : -1;
}

void StrategicOrders::PreviewMove(int bg, int target) {
    if (map_ == nullptr || view_ == nullptr) return;
    const StrategicNode* node = map_->FindNodeOfBG(bg);
    if (node == nullptr || node->SideOfBG(bg) != side_) return;
    const int slot = node->SlotOfBG(bg);
    // Off every target, the BG's move target counts as hovered.
    if (target < 0) target = MoveTargetOf(bg);
    // Only the target is compared, not the BG, so the preview of one drag must be ended before
    // another BG's drag begins.
    if (target == previewTarget_) return;
    // The old preview ends before the new arrow's frame is saved. If both targets used one arrow,
    // the preview's own frame would otherwise be saved as the real one.
    EndMovePreview();
    if (target < 0) return;
    // The target is remembered even when no arrow leads to it; previewArrow_ then stays -1 and
    // EndMovePreview has nothing to restore.
    previewTarget_ = target;
    const int at = node->ArrowPositionToward(slot, target);
    if (at < 0 || at >= static_cast<int>(view_->arrows.size())) return;
    previewArrow_ = at;
    previewFrame_ = view_->arrows[static_cast<size_t>(at)].frame;
    SetArrow(at, node->EntryArrowKindToward(side_, target, slot));
}

bool StrategicOrders::DropBGMove(int bg, int targetMap) {
    // The preview must end first. Ended later, it would write the saved frame over the arrow of
    // the new move.
    EndMovePreview();
    if (map_ == nullptr || targetMap < 0) return false;
    StrategicNode* node = map_->FindNodeOfBG(bg);
    if (node == nullptr || node->SideOfBG(bg) != side_) return false;
    const int slot = node->SlotOfBG(bg);
    // The arrow of a pending move, which the drop cancels first.
    const int oldAt = node->EntryPointPosition(side_, slot);
    const int oldKind = node->EntryArrowKindFrom(side_, slot, -1);
    const bool hadMove = node->HasEntryPoint(bg);
    const BGMoveDrop drop = ::DropBGMove(*map_, bg, targetMap, moveAltFlag);
    // A drop on the BG's own map changes no arrow and shows no popup.
    if (drop == BGMoveDrop::OwnMap) return false;
    if (drop == BGMoveDrop::Refused) {
        // Without an earlier move there is no old arrow to put right, so it is left alone.
        if (hadMove) SetArrow(oldAt, oldKind);
        ShowError();
        HideMarkerWithoutOrder(bg, kOrderNaval);
        // The arrow toward the refused map keeps only a move back along it.
        SetArrow(node->ArrowPositionToward(slot, targetMap), node->EntryArrowKindFrom(side_, slot, targetMap));
        return false;
    }
    HideMarkerWithoutOrder(bg, kOrderNaval);
    // A new order may change two arrows, the old move's and the new one's, so all are refreshed.
    RefreshSlotArrow(*node, slot);
    return true;
}

// --- menus ------------------------------------------------------------------------------

void StrategicOrders::BGMenuRows(int bg, MenuRowState rows[kBGMenuRows]) {
    // Starts from the states of the last filling, so support rows that get no clear answer below
    // keep them. The result is stored again at the end for ChooseBGMenuRow.
    for (int i = 0; i < kBGMenuRows; ++i) rows[i] = bgRows_[i];
    if (map_ == nullptr) return;
    const StrategicNode* node = map_->FindNodeOfBG(bg);
    const int state = map_->TurnState(bg);
    const bool move = node != nullptr && node->HasEntryPoint(bg);
    // Swapping and merging need two BGs of the side on the node, so rows 2 and 4 are enabled only
    // when both slots are taken.
    const bool full = node != nullptr && node->SideSlotsFull(side_);
    rows[0] = {move && state == 0, true};
    rows[1] = {move && state == 1, true};
    rows[2] = {false, full};
    rows[3] = {state == 3, true};
    rows[4] = {state == 4, full};
    rows[5] = {state == 5, true};
    // The support rows: marked when listed, disabled when nothing is left;
    // another error keeps the row as it was last opened.
    for (int r = 6; r <= 8; ++r) {
        const bool ok = r == 6 ? map_->CanGiveAirSupport(bg)
                        : r == 7 ? map_->CanGiveMortarSupport(bg) : map_->CanGiveNavalSupport(bg);
        // Read straight after its own check, since the next row's check may replace the error. For
        // a BG already listed for mortar support the check fails with 4, so row 7 becomes marked
        // and stays enabled, and choosing it cancels the order.
        const int e = map_->LastError();
        const int listed = r == 6 ? 3 : r == 7 ? 4 : 10;
        if (ok) rows[r] = {false, true};
        else if (e == listed) rows[r] = {true, true};
        else if (e == 12 || (r == 8 && e == 11)) rows[r] = {false, false};
    }
    for (int i = 0; i < kBGMenuRows; ++i) bgRows_[i] = rows[i];
}

bool StrategicOrders::ChooseBGMenuRow(int bg, int row) {
    // The enabled state comes from the last BGMenuRows call, so that call must have been made for
    // this same BG.
    if (map_ == nullptr || row < 0 || row >= kBGMenuRows || !bgRows_[row].enabled) return false;
    StrategicNode* node = map_->FindNodeOfBG(bg);
    if (node == nullptr) return false;
    switch (row) {
        case 0:
        case 1: {
            const int state = map_->TurnState(bg);
            // Choosing the kind of move the BG already has cancels it. With a state 1 move
            // pending, row 1 cancels, while row 0 falls through and starts a drag for the other
            // kind.
            if (node->HasEntryPoint(bg) && state == (row == 0 ? 0 : 1)) {
                CancelBGMove(node, node->SlotOfBG(bg));
                DropNavalSupportOffNavalMap(side_, bg, node);
                return false;
            }
            moveAltFlag = row == 0;
            return true;
        }
        case 2: SwapSlot(bg); return false;
        case 3: ToggleHold(bg); return false;
        case 4: ToggleMerge(bg); return false;
        case 5: Withdraw(bg); return false;
        default: break;
    }
    const int kind = row == 6 ? kOrderAirSupport : row == 7 ? kOrderMortar : kOrderNaval;
    const bool ok = row == 6 ? map_->CanGiveAirSupport(bg)
                    : row == 7 ? map_->CanGiveMortarSupport(bg) : map_->CanGiveNavalSupport(bg);
    // The support rows work as switches: an order that can be given is given, otherwise a marker
    // still shown is cancelled with its order. When neither applies nothing happens, and no popup
    // appears.
    if (ok) {
        AddBGSupportIcon(bg, kind, false);
    } else {
        const int marker = FindBGMarker(bg, BGMarkerImage(kind, side_));
        if (marker >= 0) CancelBGSupportIcon(marker, kind, false);
    }
    return false;
}

void StrategicOrders::MapMenuRows(int map, MenuRowState rows[kMapMenuRows]) {
    // Filled like the support rows of the BG menu: an error other than the row's own listed code
    // or 12 leaves the earlier state.
    for (int i = 0; i < kMapMenuRows; ++i) rows[i] = mapRows_[i];
    if (map_ == nullptr) return;
    for (int r = 0; r < kMapMenuRows; ++r) {
        const bool ok = r == 0 ? map_->CanAirStrikeMap(side_, map)
                        : r == 1 ? map_->CanBombardMap(side_, map) : map_->CanAirResupplyMap(side_, map);
        const int e = map_->LastError();
        // The code that means this order already stands on the map differs by row: 3, 10 and 5.
        const int listed = r == 0 ? 3 : r == 1 ? 10 : 5;
        if (ok) rows[r] = {false, true};
        else if (e == listed) rows[r] = {true, true};
        else if (e == 12) rows[r] = {false, false};
    }
    for (int i = 0; i < kMapMenuRows; ++i) mapRows_[i] = rows[i];
}

void StrategicOrders::ChooseMapMenuRow(int map, int row) {
    // As with the BG menu, MapMenuRows must have run for this map first, because the stored row
    // state decides whether the choice counts.
    if (map_ == nullptr || row < 0 || row >= kMapMenuRows || !mapRows_[row].enabled) return;
    const int kind = row == 0 ? kOrderAirStrike : row == 1 ? kOrderBombard : kOrderAirResupply;
    const bool ok = row == 0 ? map_->CanAirStrikeMap(side_, map)
                    : row == 1 ? map_->CanBombardMap(side_, map) : map_->CanAirResupplyMap(side_, map);
    if (ok) {
        AddMapStrikeIcon(map, kind, false);
        return;
    }
    const int marker = FindMapMarker(map, MapMarkerImage(kind));
    if (marker >= 0) CancelMapStrikeIcon(marker, kind, false);
}

// Callers must have checked map_. Both slots are noted, so a model step on one BG that also ends
// its neighbour's move is caught. For a BG that is not the local side's the node stays null and
// ShowMovesGone does nothing.
StrategicOrders::SlotMoves StrategicOrders::NoteSlotMoves(int bg) const {
    SlotMoves m;
    m.node = map_->FindNodeOfBG(bg);
    if (m.node == nullptr || m.node->SideOfBG(bg) != side_) m.node = nullptr;
    for (int slot = 0; m.node != nullptr && slot < 2; ++slot) {
        m.bg[slot] = m.node->bg[side_ * 2 + slot];
        if (m.bg[slot] == -1 || m.node->moveTarget[side_ * 2 + slot] == kNoMap) continue;
        m.moved[slot] = true;
        m.at[slot] = m.node->EntryPointPosition(side_, slot);
        m.kind[slot] = m.node->EntryArrowKindFrom(side_, slot, -1);
    }
    return m;
}

void StrategicOrders::ShowMovesGone(const SlotMoves& m) {
    for (int slot = 0; m.node != nullptr && slot < 2; ++slot) {
        // Only a move that was there before and is gone now is touched; one that survived keeps
        // its arrow.
        if (!m.moved[slot] || m.node->moveTarget[side_ * 2 + slot] != kNoMap) continue;
        SetArrow(m.at[slot], m.kind[slot]);
        // Uses the BG number noted before the step, not whatever the slot holds now.
        HideMarkerWithoutOrder(m.bg[slot], kOrderNaval);
    }
}

void StrategicOrders::ToggleHold(int bg) {
    if (map_ == nullptr) return;
    const SlotMoves before = NoteSlotMoves(bg);
    ToggleHoldBG(*map_, bg);
    ShowMovesGone(before);
}

void StrategicOrders::ToggleMerge(int bg) {
    if (map_ == nullptr) return;
    if (map_->FindNodeOfBG(bg) == nullptr) return;
    // The question comes only when merging is switched on; state 4 means it already is, and
    // switching it off asks nothing. An unset confirm counts as yes.
    if (map_->TurnState(bg) != 4 && confirm && !confirm(kTextMerge)) return;
    const SlotMoves before = NoteSlotMoves(bg);
    ToggleMergeBGs(*map_, bg);
    ShowMovesGone(before);
}

void StrategicOrders::Withdraw(int bg) {
    if (map_ == nullptr) return;
    // State 5 is a withdrawal already ordered, so taking it back asks nothing. The question's text
    // depends on whether the rules make withdrawing cost losses.
    if (map_->TurnState(bg) != 5 && confirm &&
        !confirm(gCampaignRules.withdrawalLosses != 0 ? kTextWithdrawLoss : kTextWithdraw))
        return;
    const SlotMoves before = NoteSlotMoves(bg);
    ToggleWithdrawBG(*map_, bg);
    ShowMovesGone(before);
    // All three support kinds are checked, whether or not the BG had a move to lose.
    for (int kind = kOrderAirSupport; kind <= kOrderNaval; ++kind) HideMarkerWithoutOrder(bg, kind);
}

// A marker's place is fixed by the slot when it is added. The markers are therefore hidden before
// the swap and added again after it, and the arrows are cleared at their old positions while the
// slots still give them.
void StrategicOrders::SwapSlot(int bg) {
    if (map_ == nullptr || view_ == nullptr) return;
    StrategicNode* node = map_->FindNodeOfBG(bg);
    if (node == nullptr || !node->SideSlotsFull(side_)) return;
    const int a = node->bg[side_ * 2], b = node->bg[side_ * 2 + 1];
    // The markers of both go without touching the orders; the arrows are reset.
    for (int who : {a, b})
        for (int kind = kOrderAirSupport; kind <= kOrderNaval; ++kind) {
            const int marker = FindBGMarker(who, BGMarkerImage(kind, side_));
            if (marker >= 0) CancelBGSupportIcon(marker, kind, true);
        }
    for (int slot = 0; slot < 2; ++slot) {
        const int at = node->EntryPointPosition(side_, slot);
        if (at >= 0 && at < static_cast<int>(view_->arrows.size())) {
            // Cleared directly here; the refresh at the end shows the arrows that the moves need
            // after the swap.
            view_->arrows[static_cast<size_t>(at)].frame = 0;
            view_->arrows[static_cast<size_t>(at)].shown = false;
        }
    }
    node->SwapBGSlots(side_, 0, 1);
    // The BG icons follow their BGs to the other slot.
    for (MapViewItem& icon : view_->icons) {
        if (!icon.movable || (icon.value != a && icon.value != b)) continue;
        // Asked after the swap, so this is already the BG's new slot.
        const int slot = node->SlotOfBG(icon.value);
        icon.rect = view_->IconRect(side_ == 1 ? kOffsetBGSide1 : kOffsetBGSide0, node->mapIndex, slot);
    }
    for (int who : {a, b}) {
        // The orders never left the model, so alreadyOrdered is true and the model is not asked to
        // give them again.
        if (map_->HasAirSupport(who)) AddBGSupportIcon(who, kOrderAirSupport, true);
        if (map_->HasMortarSupport(who)) AddBGSupportIcon(who, kOrderMortar, true);
        if (map_->HasNavalSupport(who)) AddBGSupportIcon(who, kOrderNaval, true);
    }
    for (int slot = 0; slot < 2; ++slot) RefreshSlotArrow(*node, slot);
}
