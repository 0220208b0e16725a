/*
 * Turns the move orders held in a node's slots into arrow indices and kind codes, changing no
 * state. The index comes from the global connection table; the kind compares this node's slot with
 * the same slot of the neighbour's node, since opposite moves share one arrow. Ordered, previewed
 * and remaining arrows all get their code from one helper.
 */
#include "strategic/StrategicNode.h"

#include "state/CampaignRules.h"
#include "strategic/StrategicLinks.h"

int StrategicNode::ArrowPositionToward(int slot, int map) const {
    if (slot < 0 || slot > 1 || map < 0 || map >= kMaxMaps || mapIndex >= kMaxMaps) return -1;
    const int connection = gMaps.connectionOf[mapIndex][map];
    if (connection < 0) return -1;
    // Each slot has its own block of indices: with 10 connections, connection 3 is 3 for slot 0
    // and 13 for slot 1.
    return slot * gMaps.connectionCount + connection;
}

int StrategicNode::EntryPointPosition(int side, int slot) const {
    if (side < 0 || side > 1 || slot < 0 || slot > 1) return -1;
    return ArrowPositionToward(slot, moveTarget[side * 2 + slot]);
}

// A move from map `from` to map `to` of the side: (side 1: 0, side 0: -3)
// + 6 when the other end's BG of the same slot moves back (the arrow is
// shared), else + 4 when `from` is below `to` and + 5 when above; + 6 more
// for a crossing of the link or bridge.
static int MoveArrowCode(int side, int from, int to, bool shared, bool crossing) {
    // The offset keeps the sides' codes apart: side 0 gets 1 to 3, or 7 to 9 when crossing; side 1
    // gets 4 to 6, or 10 to 12.
    int kind = side == 1 ? 0 : -3;
    kind += shared ? 6 : from < to ? 4 : 5;
    return crossing ? kind + 6 : kind;
}

bool StrategicNode::SlotMovesToward(int s, int map) const { return bg[s] != -1 && moveTarget[s] == map; }

int StrategicNode::EntryArrowKind(int side, int slot) const {
    if (side < 0 || side > 1 || slot < 0 || slot > 1) return 0;
    const int s = side * 2 + slot;
    const int target = moveTarget[s];
    if (target == kNoMap) return 0;
    const StrategicNode* there = NeighbourNode(target);
    if (there == nullptr) return 0;
    return MoveArrowCode(side, mapIndex, target, there->SlotMovesToward(s, mapIndex), linkState[s] != 0);
}

int StrategicNode::EntryArrowKindToward(int side, int map, int slot) const {
    if (side < 0 || side > 1 || slot < 0 || slot > 1 || map < 0 || map == kNoMap) return 0;
    const StrategicNode* there = NeighbourNode(map);
    if (there == nullptr) return 0;
    const ConditionalMapLink* link = Link();
    // A refused bridge crossing is -1, so only a positive result counts.
    const bool crossing = (link != nullptr && LinkOtherMap(*link, mapIndex) == map) ||
                          BridgeCrossing(side, slot, HeldZoneToward(side, map)) > 0;
    const int s = side * 2 + slot;
    return MoveArrowCode(side, mapIndex, map, there->SlotMovesToward(s, mapIndex), crossing);
}

int StrategicNode::EntryArrowKindFrom(int side, int slot, int map) const {
    if (side < 0 || side > 1 || slot < 0 || slot > 1) return 0;
    const int s = side * 2 + slot;
    if (map < 0) map = moveTarget[s];
    if (map == kNoMap) return 0;
    const StrategicNode* there = NeighbourNode(map);
    if (there == nullptr || !there->SlotMovesToward(s, mapIndex)) return 0;
    // The ends are swapped because this is the neighbour's move.
    return MoveArrowCode(side, map, mapIndex, false, there->linkState[s] != 0);
}
