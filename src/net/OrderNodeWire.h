#pragma once
// An order node on the wire (HM_ORDER_NODE and JM_ORDER_NODE share the
// layout of GameMessages.h's order_node): written from an OrderNode field by
// field and read back into one. Team records are never taken from the wire:
// the reader keeps the ids and sides and leaves every record pointer null, so
// the receiver resolves them with its own checked lookups.
#include <cstddef>
#include <cstdint>

struct OrderNode;

// The largest order-node message: 100 bytes and 20 waypoints.
inline constexpr size_t kMaxOrderNodeMessage = 100 + 8 * 20;

// Writes the node as message `type` with the deploying word at offset 84;
// waypoints beyond 20 are not written. Returns the message's length, 0 when
// the buffer is too small.
size_t WriteOrderNodeMessage(uint32_t type, const OrderNode& node, bool deploying, uint8_t* buffer, size_t capacity);
// Reads a length-checked message into `node` (a fresh node); false when the
// waypoint count is outside 0..20 or the bytes do not hold them.
bool ReadOrderNodeMessage(const uint8_t* message, size_t length, OrderNode& node);
// The deploying word of a message (0 when too short).
int32_t OrderNodeMessageDeploying(const uint8_t* message, size_t length);
