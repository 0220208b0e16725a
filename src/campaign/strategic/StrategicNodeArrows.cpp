/*
 * Turns the move target of a side's slot into a position index and an arrow kind; -1 and 0 mean
 * none.
 */
#include "campaign/strategic/StrategicNode.h"

#include "campaign/state/CampaignRules.h"

int StrategicNode::EntryPointPosition(int side, int slot) const {
    if (side < 0 || side > 1 || slot < 0 || slot > 1) return -1;
    const int target = moveTarget[side * 2 + slot];
    if (target >= kMaxMaps || mapIndex >= kMaxMaps) return -1;
    const int connection = gMaps.connectionOf[mapIndex][target];
    if (connection < 0) return -1;
    // Slot 1 follows all of slot 0: with 40 connections, connection 5 gives 5 or 45.
    return slot * gMaps.connectionCount + connection;
}

int StrategicNode::EntryArrowKind(int side, int slot) const {
    if (side < 0 || side > 1 || slot < 0 || slot > 1) return 0;
    const int s = side * 2 + slot;
    const int target = moveTarget[s];
    if (target == kNoMap) return 0;
    const StrategicNode* there = NeighbourNode(target);
    if (there == nullptr) return 0;
    // Side 0 ends at 1 to 3 and side 1 at 4 to 6; a nonzero link state adds 6.
    int kind = side == 1 ? 0 : -3;
    if (there->bg[s] != -1 && there->moveTarget[s] == mapIndex) kind += 6;
    else kind += mapIndex < target ? 4 : 5;
    if (linkState[s] != 0) kind += 6;
    return kind;
}
