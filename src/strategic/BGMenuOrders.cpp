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

void DropNavalSupportOffNavalMap(StrategicMap& map, int side, int bg, int onMap) {
    if (side < 0 || side > 1 || onMap < 0) return;
    if (!IsNavalMap(static_cast<int8_t>(side), static_cast<int8_t>(onMap)) && map.HasNavalSupport(bg))
        map.RemoveNavalSupport(bg);
}

void CancelBGMove(StrategicMap& map, int bg) {
    int side = -1;
    StrategicNode* n = NodeAndSide(map, bg, &side);
    if (n == nullptr) return;
    if (n->moveTarget[side * 2 + n->SlotOfBG(bg)] == 255) return;
    map.ResetBGTurnState(bg);
    DropNavalSupportOffNavalMap(map, side, bg, n->mapIndex);
}

bool DropBGMove(StrategicMap& map, int bg, int targetMap, bool alt) {
    int side = -1;
    if (NodeAndSide(map, bg, &side) == nullptr) return false;
    CancelBGMove(map, bg);
    const bool ordered = alt ? map.OrderMoveAlt(bg, targetMap) : map.OrderMove(bg, targetMap);
    if (ordered) DropNavalSupportOffNavalMap(map, side, bg, targetMap);
    return ordered;
}

void HoldBG(StrategicMap& map, int bg) {
    CancelBGMove(map, bg);
    map.MarkBGState3(bg);
}

bool MergeBGs(StrategicMap& map, int bg) {
    int side = -1;
    StrategicNode* n = NodeAndSide(map, bg, &side);
    if (n == nullptr) return false;
    const int first = n->bg[side * 2], second = n->bg[side * 2 + 1];
    if (first == -1 || second == -1) return false;
    for (int b : {first, second}) {
        CancelBGMove(map, b);
        map.MarkBGState4(b);
    }
    return true;
}

void WithdrawBG(StrategicMap& map, int bg) {
    CancelBGMove(map, bg);
    map.RemoveAllSupport(bg);
    map.OrderWithdraw(bg);
}

bool GiveBGSupport(StrategicMap& map, int bg, int kind) {
    switch (kind) {
        case 6: return map.AssignAirSupport(bg);
        case 7: return map.AssignMortarSupport(bg);
        case 8: {
            const StrategicNode* n = map.FindNodeOfBG(bg);
            return n != nullptr && map.AssignNavalSupport(bg, n->mapIndex);
        }
        default: return false;
    }
}
