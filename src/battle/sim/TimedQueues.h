#pragma once
// The battle's two timed queues.
#include <cstdint>

struct TimedQueues {};
