#pragma once
// The command layer's part of the battle's state hash: each command team's
// current order (type, stage, goal, duration, flags) and its chain (types
// and goals), by the teams' global-list order and serial ids, the order-node
// list counts, the command period, the turn side and the tick's two latches.
// Serial ids only, never pointers.
#include <cstdint>

class StateHasher;

void HashCommandOrders(StateHasher& hasher);
uint64_t HashCommandOrders();
