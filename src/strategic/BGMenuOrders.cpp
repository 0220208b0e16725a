// The player's BG orders without drawing (see BGMenuOrders.h).
#include "strategic/BGMenuOrders.h"

#include "state/GameState.h"
#include "strategic/StrategicMap.h"
#include "strategic/StrategicNode.h"

namespace {
// The BG's side and node, or null when it is on no node.
StrategicNode* NodeAndSide(StrategicMap& map, int bg, int* side) {
    StrategicNode* n = map.FindNodeOfBG(bg);
    *side = n != nullptr ? n->SideOfBG(bg) : -1;
    return *side < 0 ? nullptr : n;
}
}  // namespace

void DropNavalSupportOffNavalMap(StrategicMap& map, int side, int bg, const StrategicNode* node) {
    if (node == nullptr || side < 0 || side > 1) return;
    const int slot = node->SlotOfBG(bg);
    const int at = slot >= 0 ? side * 2 + slot : -1;
    const int target = at >= 0 && at < kNodeSlots && node->moveTarget[at] != 255 ? node->moveTarget[at]
                                                                                 : node->mapIndex;
    // Gives a use back only when the BG is listed; the map's last error stays.
    if (!IsNavalMap(static_cast<int8_t>(side), static_cast<int8_t>(target))) map.RemoveNavalSupport(bg);
}

bool CancelBGMove(StrategicMap& map, int bg) {
    int side = -1;
    StrategicNode* n = NodeAndSide(map, bg, &side);
    if (n == nullptr || n->moveTarget[side * 2 + n->SlotOfBG(bg)] == 255) return false;
    map.ResetBGTurnState(bg);
    DropNavalSupportOffNavalMap(map, side, bg, n);
    return true;
}

BGMoveDrop DropBGMove(StrategicMap& map, int bg, int targetMap, bool alt) {
    int side = -1;
    StrategicNode* n = NodeAndSide(map, bg, &side);
    if (n == nullptr || targetMap < 0 || targetMap == n->mapIndex) return BGMoveDrop::OwnMap;
    CancelBGMove(map, bg);
    if (!(alt ? map.OrderMoveAlt(bg, targetMap) : map.OrderMove(bg, targetMap))) return BGMoveDrop::Refused;
    if (alt)
        if (StrategicNode* target = map.FindNodeOfMap(targetMap)) target->MarkIncomingBGs(bg);
    DropNavalSupportOffNavalMap(map, side, bg, n);
    return BGMoveDrop::Ordered;
}

void ToggleHoldBG(StrategicMap& map, int bg) {
    if (map.TurnState(bg) == 3) {
        map.ResetBGTurnState(bg);
        return;
    }
    CancelBGMove(map, bg);
    map.MarkBGState3(bg);
}

bool ToggleMergeBGs(StrategicMap& map, int bg) {
    int side = -1;
    StrategicNode* n = NodeAndSide(map, bg, &side);
    if (n == nullptr) return false;
    if (map.TurnState(bg) == 4) {
        for (int k = 0; k < 2; ++k)
            if (n->bg[side * 2 + k] != -1) map.ResetBGTurnState(n->bg[side * 2 + k]);
        return true;
    }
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
    map.RemoveAllSupport(bg);
    map.OrderWithdraw(bg);
}

bool GiveBGSupport(StrategicMap& map, int bg, int kind) {
    switch (kind) {
        case kOrderAirSupport: return map.AssignAirSupport(bg);
        case kOrderMortar: return map.AssignMortarSupport(bg);
        case kOrderNaval: {
            const StrategicNode* n = map.FindNodeOfBG(bg);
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
