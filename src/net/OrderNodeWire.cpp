/*
 * Turns an order node into a flat message and back. Writer and reader use the same field
 * descriptions, so both ends agree on offsets and widths, and the length follows from the waypoint
 * count. The reader checks count and length before it touches the node. The deploying word travels
 * in the message but has no place in the node, so a receiver fetches it with its own call.
 */
#include "net/OrderNodeWire.h"

#include "battle/ai/orders/OrderNodes.h"
#include "battle/units/BattleRecords.h"
#include "net/GameMessages.h"

namespace {
// `part` is the x or y field with its offset counted from the start of one waypoint; the result is
// that field's place in waypoint i. For i = 3 it lies 24 bytes behind the same field of waypoint
// 0.
WireField WaypointField(const WireField& part, int i) {
    WireField f = part;
    f.offset = static_cast<uint16_t>(order_node::kWaypointsOffset + 8 * i + part.offset);
    return f;
}
}  // namespace

size_t WriteOrderNodeMessage(uint32_t type, const OrderNode& n, bool deployingFlag, uint8_t* buffer, size_t capacity) {
    // A negative count becomes 0 and one above 20 becomes 20. The clamped value sizes the message,
    // bounds the waypoint loop and fills the count field, so the three agree: 3 waypoints give 124
    // bytes.
    const int count = n.waypointCount < 0 ? 0 : (n.waypointCount > 20 ? 20 : n.waypointCount);
    const size_t length = 100 + 8 * static_cast<size_t>(count);
    if (buffer == nullptr || capacity < length) return 0;
    using namespace order_node;
    WireWriter w(buffer, length);
    w.Put(kMessageTypeField, type);
    w.Put(kind, n.kind);
    w.Put(teamClass, n.teamClass);
    w.Put(value12, n.editedWaypoint);
    w.Put(byte16, n.editingWaypoint);
    // An owner is named only when there is a waypoint to own and a team record to take the id
    // from. Otherwise the message says -1 and 255, and the null pointer is not followed.
    const bool owner = count > 0 && n.waypointTeam != nullptr;
    w.Put(waypointOwner, owner ? n.waypointTeam->id : -1);
    w.Put(waypointOwnerSide, owner ? static_cast<uint8_t>(n.waypointTeam->side) : 255);
    w.Put(targetX, n.targetX);
    w.Put(targetY, n.targetY);
    w.Put(marker, n.markerPicture);
    w.Put(word34, n.facingArc);
    w.Put(team, n.teamId);
    w.Put(teamSide, n.side);
    w.Put(targetTeam, n.targetTeamId);
    w.Put(targetTeamSide, n.targetSide);
    w.Put(kept44, n.reservedA);
    w.Put(kept46, n.reservedB);
    w.Put(targetElement, n.element);
    w.Put(kept48, n.direction);
    w.Put(commandType, n.commandType);
    w.Put(targetTileX, n.cellColumn);
    w.Put(targetTileY, n.cellRow);
    w.Put(targetFacing, n.cellSub);
    w.Put(kept66, n.relayA, 0);
    w.Put(kept66, n.relayB, 1);
    w.Put(kept66, n.routeKind, 2);
    w.Put(move1, n.modeA);
    w.Put(move2, n.modeB);
    w.Put(kept80, n.duration);
    w.Put(kept82, n.relayFlag);
    w.Put(order_node::deploying, deployingFlag ? 1 : 0);
    w.Put(waypointCount, count);
    for (int i = 0; i < count; ++i) {
        w.Put(WaypointField(waypointX, i), n.waypoints[i].x);
        w.Put(WaypointField(waypointY, i), n.waypoints[i].y);
    }
    return length;
}

bool ReadOrderNodeMessage(const uint8_t* message, size_t length, OrderNode& n) {
    using namespace order_node;
    const WireReader r(message, length);
    // The count field must lie inside the message before it is read, and the count must be within
    // 0..20 before it takes part in the length: 2 waypoints need 116 bytes. A longer message
    // passes. On false the node has not been changed.
    if (!r.Covers(waypointCount)) return false;
    const int64_t count = r.Get(waypointCount);
    if (count < 0 || count > 20 || length < 100 + 8 * static_cast<size_t>(count)) return false;
    n.kind = static_cast<int32_t>(r.Get(kind));
    n.teamClass = static_cast<int32_t>(r.Get(teamClass));
    n.editedWaypoint = static_cast<int32_t>(r.Get(value12));
    n.editingWaypoint = static_cast<uint8_t>(r.Get(byte16));
    n.targetX = static_cast<int32_t>(r.Get(targetX));
    n.targetY = static_cast<int32_t>(r.Get(targetY));
    n.markerPicture = static_cast<uint16_t>(r.Get(marker));
    n.facingArc = static_cast<uint16_t>(r.Get(word34));
    n.teamId = static_cast<int16_t>(r.Get(team));
    n.side = static_cast<uint8_t>(r.Get(teamSide));
    n.targetTeamId = static_cast<int16_t>(r.Get(targetTeam));
    n.targetSide = static_cast<uint8_t>(r.Get(targetTeamSide));
    n.reservedA = static_cast<int16_t>(r.Get(kept44));
    n.reservedB = static_cast<uint8_t>(r.Get(kept46));
    n.element = static_cast<uint8_t>(r.Get(targetElement));
    n.direction = static_cast<uint8_t>(r.Get(kept48));
    n.commandType = static_cast<int32_t>(r.Get(commandType));
    n.cellColumn = static_cast<int32_t>(r.Get(targetTileX));
    n.cellRow = static_cast<int32_t>(r.Get(targetTileY));
    n.cellSub = static_cast<uint8_t>(r.Get(targetFacing));
    n.relayA = static_cast<int16_t>(r.Get(kept66, 0));
    n.relayB = static_cast<int16_t>(r.Get(kept66, 1));
    n.routeKind = static_cast<int16_t>(r.Get(kept66, 2));
    n.modeA = static_cast<int32_t>(r.Get(move1));
    n.modeB = static_cast<int32_t>(r.Get(move2));
    n.duration = static_cast<int16_t>(r.Get(kept80));
    n.relayFlag = static_cast<uint8_t>(r.Get(kept82));
    n.waypointCount = static_cast<int32_t>(count);
    for (int i = 0; i < count; ++i) {
        n.waypoints[i].x = static_cast<int32_t>(r.Get(WaypointField(waypointX, i)));
        n.waypoints[i].y = static_cast<int32_t>(r.Get(WaypointField(waypointY, i)));
    }
    n.team = n.waypointTeam = n.targetTeam = nullptr;
    n.next = n.prev = nullptr;
    return true;
}

int32_t OrderNodeMessageDeploying(const uint8_t* message, size_t length) {
    return static_cast<int32_t>(WireReader(message, length).Get(order_node::deploying));
}
