#pragma once
// Waiting for the window system between two rounds of the main loop or of a
// modal dialog's loop.
#include <cstdint>

// Blocks until SDL has an event waiting (left in its queue for the next pump)
// or `timeoutMs` has passed; true when an event is waiting. Without video it
// only sleeps. Posted messages do not end the wait: post only from the main
// thread, which pumps before it waits.
bool PlatformWaitForEvent(uint32_t timeoutMs);
