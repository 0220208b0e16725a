#pragma once
// Lends the pointer machine's grab scrolling (mode 21) another view for a
// while: the scope installs `scroll` as the grabScroll hook and puts the
// hooks installed before it back when it ends. The strategic screen tracks
// its grab scrolling with the machine's TrackGrabScroll this way, leaving the
// battle's hooks in place. Main thread only.
#include "ui/PointerMode.h"

class ScopedGrabScrollHook {
public:
    explicit ScopedGrabScrollHook(void (*scroll)(int dx, int dy));
    ~ScopedGrabScrollHook();
    ScopedGrabScrollHook(const ScopedGrabScrollHook&) = delete;
    ScopedGrabScrollHook& operator=(const ScopedGrabScrollHook&) = delete;

private:
    PointerHooks saved_;
};
