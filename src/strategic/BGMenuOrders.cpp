// The player's BG orders without drawing (see BGMenuOrders.h).
#include "strategic/BGMenuOrders.h"

#include "state/GameState.h"
#include "strategic/StrategicMap.h"
#include "strategic/StrategicNode.h"

namespace {
// The BG's side and node, or null when it is on no node.
StrategicNode* NodeAndSide(StrategicMap& map, int bg, int* side) {
    // SideOfBG is asked only when a node was found, so *side is -1 for a BG on no node. A null
    // return and a negative side go together, and callers test the pointer before they index a
    // node's arrays with side * 2 + slot.
    StrategicNode* n = map.FindNodeOfBG(bg);
    *side = n != nullptr ? n->SideOfBG(bg) : -1;
    return *side < 0 ? nullptr : n;
}

// A pending move of the BG cleared (its turn state back), the naval/artillery
// order left for the caller to weigh. False when it had no move.
bool ClearBGMove(StrategicMap& map, int bg, int* side, StrategicNode** node) {
    *node = NodeAndSide(map, bg, side);
    // moveTarget holds one byte per side and slot at side * 2 + slot, so side 1 in slot 0 reads
    // index 2; 255 means no move is pending. The node and side are filled in even when the answer
    // is false, if the BG stands on a node.
    if (*node == nullptr || (*node)->moveTarget[*side * 2 + (*node)->SlotOfBG(bg)] == 255) return false;
    map.ResetBGTurnState(bg);
    return true;
}
}  // namespace

void ListNodeBGsOfCurrentTurn(const StrategicNode& node, int localSide, int slot, int out[2]) {
    // Both sides start as none, so a slot outside 0 and 1 still leaves the caller a readable
    // answer.
    out[0] = out[1] = -1;
    if (slot < 0 || slot > 1) return;
    const int local = localSide & 1;
    out[local] = node.bg[local * 2 + slot];
    out[1 - local] = node.GetOpponentBGIfKnown(local, slot);
    // A garrison fills a side that is still -1, so a BG already listed in the first slot takes
    // precedence over it.
    if (slot == 0)
        for (int side = 0; side < 2; ++side)
            if (out[side] == -1) out[side] = node.GarrisonOfSide(side);
}

ShownBGKind ShownBGKindOf(const StrategicNode& node, int slot, int side, int bg) {
    if (bg < 0 || slot < 0 || slot > 1 || side < 0 || side > 1) return ShownBGKind::None;
    // Tested before the mobile checks: a static garrison would otherwise be turned away by
    // IsStatic below and answer None.
    if (slot == 0 && bg == node.GarrisonOfSide(side)) return ShownBGKind::Garrison;
    // A mobile BG shows the icon of its bgroups.txt row (one of 64 pictures).
    const GameState* gs = node.Map().State();
    const BGROUP_data_class* group = gs != nullptr ? gs->campaign.battleGroups.At(bg) : nullptr;
    if (group == nullptr || group->IsStatic() || group->tableIndex < 0 || group->tableIndex >= kPerBGEntries)
        return ShownBGKind::None;
    return ShownBGKind::Mobile;
}

BGMenuRefusal BGMenuRefusalAt(const StrategicNode& node, int slot, int side, int bg, int localSide) {
    // What is shown is weighed before whose it is, so the opponent's garrison answers Garrison and
    // not OtherSide.
    switch (ShownBGKindOf(node, slot, side, bg)) {
        case ShownBGKind::None: return BGMenuRefusal::NotShown;
        case ShownBGKind::Garrison: return BGMenuRefusal::Garrison;
        case ShownBGKind::Mobile: break;
    }
    return side == localSide ? BGMenuRefusal::None : BGMenuRefusal::OtherSide;
}

ShownBG FindShownBG(const StrategicMap& map, int bg) {
    ShownBG at;
    // A side without a BG in a slot is listed as -1, so a negative index is answered here and not
    // compared with those empty marks.
    if (bg < 0) return at;
    const int local = map.LocalSide() & 1;
    for (const auto& n : map.Nodes())
        for (int slot = 0; slot < 2; ++slot) {
            int shown[2];
            ListNodeBGsOfCurrentTurn(*n, local, slot, shown);
            if (shown[local] != bg) continue;
            // Listed without an icon (a static BG in a slot that is not its
            // garrison's): it may still show as the garrison of its own map.
            const ShownBGKind kind = ShownBGKindOf(*n, slot, local, bg);
            if (kind == ShownBGKind::None) continue;
            at.node = n.get();
            at.slot = slot;
            at.kind = kind;
            return at;
        }
    return at;
}

BGMenuRefusal PlayerBGMenuRefusal(const StrategicMap& map, int bg) {
    const int local = map.LocalSide() & 1;
    const ShownBG at = FindShownBG(map, bg);
    // FindShownBG skips the None kind and the side passed is the local one, so this answers
    // Garrison for a garrison and None for a mobile BG.
    if (at.node != nullptr) return BGMenuRefusalAt(*at.node, at.slot, local, bg, local);
    const StrategicNode* n = map.FindNodeOfBG(bg);
    // A garrison may stand in no slot, so the lookup by slot is followed by one by guarded map
    // before the BG counts as off the map.
    if (n == nullptr) n = map.FindNodeOfGarrison(bg);
    if (n == nullptr) return BGMenuRefusal::NotOnMap;
    const GameState* gs = map.State();
    const BGROUP_data_class* group = gs != nullptr ? gs->campaign.battleGroups.At(bg) : nullptr;
    return group != nullptr && group->side == local ? BGMenuRefusal::NotShown : BGMenuRefusal::OtherSide;
}

void DropNavalSupportOffNavalMap(StrategicMap& map, int side, int bg, const StrategicNode* node) {
    if (node == nullptr || side < 0 || side > 1) return;
    const int slot = node->SlotOfBG(bg);
    // For side 1 in slot 1 this is 3. A BG in no slot gives -1, and the target below then falls
    // back to the node's own map.
    const int at = slot >= 0 ? side * 2 + slot : -1;
    const int target = at >= 0 && at < kNodeSlots && node->moveTarget[at] != 255 ? node->moveTarget[at]
                                                                                 : node->mapIndex;
    // Gives a use back only when the BG is listed; the map's last error stays.
    if (!IsNavalMap(static_cast<int8_t>(side), static_cast<int8_t>(target))) map.RemoveNavalSupport(bg);
}

std::vector<int> MoveTargetsOfBG(const StrategicMap& map, int bg) {
    std::vector<int> out;
    int maps[kMaxNeighbours];
    const int n = map.ListEntryOptionsOfBG(bg, maps);
    // The loop stays within the array even if the returned count is larger, and negative entries
    // are left out of the result.
    for (int i = 0; i < n && i < kMaxNeighbours; ++i)
        if (maps[i] >= 0) out.push_back(maps[i]);
    return out;
}

bool MapTakesMapOrders(const StrategicMap& map, int m) {
    const StrategicNode* node = m >= 0 ? map.FindNodeOfMap(m) : nullptr;
    if (node == nullptr) return false;
    // An owner value such as 3 takes no map orders.
    return node->owner <= 2 || node->owner == 255;
}

bool CancelBGMove(StrategicMap& map, int bg) {
    int side = -1;
    StrategicNode* n = nullptr;
    if (!ClearBGMove(map, bg, &side, &n)) return false;
    DropNavalSupportOffNavalMap(map, side, bg, n);
    return true;
}

BGMoveDrop DropBGMove(StrategicMap& map, int bg, int targetMap, bool alt) {
    int side = -1;
    StrategicNode* n = NodeAndSide(map, bg, &side);
    // This return comes before ClearBGMove, which is why a drop on the BG's own map keeps the
    // earlier move.
    if (n == nullptr || targetMap < 0 || targetMap == n->mapIndex) return BGMoveDrop::OwnMap;
    // The old move goes without weighing the naval/artillery order against
    // the BG's own map: a BG on a map that is not naval, ordered again toward
    // a naval map, keeps it.
    ClearBGMove(map, bg, &side, &n);
    const bool ordered = alt ? map.OrderMoveAlt(bg, targetMap) : map.OrderMove(bg, targetMap);
    if (ordered && alt)
        if (StrategicNode* target = map.FindNodeOfMap(targetMap)) target->MarkIncomingBGs(bg);
    // Runs after success and refusal alike. It reads the node's move target as it stands now, so
    // it has to follow both the clearing and the new order.
    DropNavalSupportOffNavalMap(map, side, bg, n);
    return ordered ? BGMoveDrop::Ordered : BGMoveDrop::Refused;
}

void ToggleHoldBG(StrategicMap& map, int bg) {
    if (map.TurnState(bg) == 3) {
        map.ResetBGTurnState(bg);
        return;
    }
    // The move is cancelled first because that puts the turn state back; done after the mark, it
    // would undo state 3.
    CancelBGMove(map, bg);
    map.MarkBGState3(bg);
}

bool ToggleMergeBGs(StrategicMap& map, int bg) {
    int side = -1;
    StrategicNode* n = NodeAndSide(map, bg, &side);
    if (n == nullptr) return false;
    // Either BG of the pair can undo the merge: both filled slots are reset, for side 1 bg[2] and
    // bg[3].
    if (map.TurnState(bg) == 4) {
        for (int k = 0; k < 2; ++k)
            if (n->bg[side * 2 + k] != -1) map.ResetBGTurnState(n->bg[side * 2 + k]);
        return true;
    }
    // Tested before anything changes, so a refused merge leaves a pending move in place; it also
    // means both indices used below are real BGs.
    if (!n->SideSlotsFull(side)) return false;
    for (int k = 0; k < 2; ++k) {
        CancelBGMove(map, n->bg[side * 2 + k]);
        map.MarkBGState4(n->bg[side * 2 + k]);
    }
    return true;
}

void ToggleWithdrawBG(StrategicMap& map, int bg) {
    if (map.TurnState(bg) == 5) {
        map.ResetBGTurnState(bg);
        return;
    }
    CancelBGMove(map, bg);
    // Hold and merge weigh just the naval order through CancelBGMove; a withdrawal drops the other
    // support too, before state 5 is ordered.
    map.RemoveAllSupport(bg);
    map.OrderWithdraw(bg);
}

bool GiveBGSupport(StrategicMap& map, int bg, int kind) {
    switch (kind) {
        case kOrderAirSupport: return map.AssignAirSupport(bg);
        case kOrderMortar: return map.AssignMortarSupport(bg);
        case kOrderNaval: {
            const StrategicNode* n = map.FindNodeOfBG(bg);
            if (n == nullptr) n = map.FindNodeOfGarrison(bg);
            // The node's own map is passed even when the BG has a move pending. A BG with neither
            // a slot nor a guarded map gets false.
            return n != nullptr && map.AssignNavalSupport(bg, n->mapIndex);
        }
        default: return false;
    }
}

void RemoveBGSupport(StrategicMap& map, int bg, int kind) {
    switch (kind) {
        case kOrderAirSupport: map.RemoveAirSupport(bg); break;
        case kOrderMortar: map.RemoveMortarSupport(bg); break;
        case kOrderNaval: map.RemoveNavalSupport(bg); break;
        default: break;
    }
}
