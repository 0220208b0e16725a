/*
 * Keeps one shared record of what the pointer is doing and moves it from mode to mode. Presses,
 * keys and releases arrive as events, while TrackPointerMode advances the active mode once a
 * frame; both sides look up the mode's handlers in a table indexed by mode number. A pending press
 * is the exception: it advances only through ResolvePendingPress, which hands the outcome to the
 * hooks. Modes are begun from mode 0, except that grab scrolling may also take over a pending
 * press. Leaving a mode mostly changes just the number, so data such as the pending press outlives
 * it and is still read afterwards.
 */
#include "ui/PointerMode.h"

#include "core/InputState.h"
#include "core/SystemInfo.h"
#include "gfx/Cursors.h"
#include "gfx/GraphicsPort.h"
#include "platform/clock.h"
#include "sound/SoundThread.h"
#include "ui/Gadget.h"
#include "ui/GrabScrollHook.h"
#include "ui/UiButtons.h"

namespace {
PointerState gPointer;
PointerModeHandlers gHandlers[kPointerModeCount];
PointerHooks gHooks;

// Reaching the limit is enough: a left press resolves at exactly 250 ms, a right one at 150.
constexpr uint32_t kLeftHoldMs = 250;
constexpr uint32_t kRightHoldMs = 150;

// Right and bottom edges are outside: with left 10 and right 20, x from 10 to 19 counts, so
// touching rectangles share no pixel.
bool Inside(const Rect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Shared start of both gadget holds. A null gadget or an active mode is ignored, so a running hold
// cannot be replaced.
void Begin(Gadget* g, int x, int y, int mode) {
    if (g == nullptr || GetPointerMode() != 0) return;
    gPointer.gadget = g;
    // A copy, so the inside tests use the gadget's place at the press even if its rect changes
    // during the hold.
    gPointer.gadgetRect = g->rect;
    gPointer.pressTime = PlatformTicksMs();
    gPointer.curX = x;
    gPointer.curY = y;
    gPointer.dragOffsetX = 0;
    gPointer.dragOffsetY = 0;
    gPointer.cancelled = 0;
    gPointer.finished = 0;
    // The gadget's link is read as its release callback here, at the press; changing link during
    // the hold does not affect this release.
    gPointer.release = reinterpret_cast<GadgetReleaseCallback>(g->link);
    g->state |= kGadgetPressed;
    SetPointerMode(mode);
}

// The end step of a hold with the current point.
void EndHold() {
    Gadget* g = GetCapturedGadget();
    if (g == nullptr) return;
    const bool toggle = GetPointerMode() == 2;
    g->state &= ~kGadgetPressed;
    PlaySoundEffect('K');
    // Worked out before ForgetGadgetHold empties the rectangle. It uses the stored point, so
    // callers must set curX and curY first.
    const int inside = Inside(gPointer.gadgetRect, gPointer.curX, gPointer.curY) ? 1 : 0;
    if (toggle) {
        // Released outside, a mode 2 gadget keeps its on state and is only redrawn unpressed.
        if (inside) g->state ^= kGadgetOn;
        DrawGadget(g);
    }
    // Saved because ForgetGadgetHold clears it. The hold and the mode are gone before the call, so
    // the callback finds mode 0 and can begin a new mode.
    const GadgetReleaseCallback release = gPointer.release;
    ForgetGadgetHold();
    ClearPointerMode();
    if (release != nullptr) release(g, inside);
}

// Whether the released button is the one that made the last pending press. The pending record
// stays filled after mode 4 ends, so this also works for the modes that grew out of that press.
bool ReleasedPendingButton(uint16_t modifiers) {
    const bool left = (modifiers & kModRightButton) == 0;
    return left == (gPointer.pending.left != 0);
}

// Runs a facing drag's end or drop with the step guard held.
void WithReentryHeld(void (*fn)()) {
    if (fn == nullptr) return;
    // The old value is put back rather than 0, so a call made from within TrackPointerMode does
    // not lift that function's own guard.
    const uint8_t old = HoldPointerReentry(1);
    fn();
    HoldPointerReentry(old);
}
}  // namespace

PointerState& GetPointerState() { return gPointer; }

void InstallPointerModeHandlers(int mode, const PointerModeHandlers& handlers) {
    // Replaces the whole entry: a null member removes an earlier handler. Modes outside the table
    // are ignored.
    if (mode >= 0 && mode < kPointerModeCount) gHandlers[mode] = handlers;
}
const PointerModeHandlers& PointerModeHandlersOf(int mode) {
    // One shared empty entry, so callers may read members for any mode number without a range
    // test.
    static const PointerModeHandlers none;
    return mode >= 0 && mode < kPointerModeCount ? gHandlers[mode] : none;
}
void ResetPointerModeHandlers() {
    for (PointerModeHandlers& h : gHandlers) h = PointerModeHandlers{};
}
void InstallPointerHooks(const PointerHooks& hooks) { gHooks = hooks; }
void ResetPointerHooks() { gHooks = PointerHooks{}; }
const PointerHooks& PointerHooksInForce() { return gHooks; }

// Saves the whole hook set but changes only grabScroll. The destructor restores the whole set, so
// other hooks installed in the meantime are undone too.
ScopedGrabScrollHook::ScopedGrabScrollHook(void (*scroll)(int dx, int dy)) : saved_(gHooks) {
    gHooks.grabScroll = scroll;
}
ScopedGrabScrollHook::~ScopedGrabScrollHook() { gHooks = saved_; }

// Changes the number alone; the gadget, pending press, team and order stay in the record.
void ClearPointerMode() { gPointer.mode = 0; }
int GetPointerMode() { return gPointer.mode; }
// Values such as -1 or 22 become 0, which keeps the mode usable as an index into gHandlers.
void SetPointerMode(int mode) { gPointer.mode = (mode >= 0 && mode <= 21) ? mode : 0; }
// Drops everything silently: no handler or release callback runs, and a held gadget keeps its
// pressed bit.
void ReleasePointerCapture() {
    gPointer.mode = 0;
    // The order of a target choice is its owner's; it is not read after the mode.
    gPointer.order = nullptr;
    gPointer.facing = nullptr;
    gPointer.band = nullptr;
    ForgetGadgetHold();
}
// Covers modes 9 to 21, so grab scrolling counts as well.
bool IsViewPointerMode() { return gPointer.mode > 8; }
BattleTeam* GetPointerTeam() { return gPointer.team; }
OrderNode* GetTargetedOrder() { return gPointer.order; }
int GetOrderMenuChoice() { return gPointer.lastMenuRow; }
bool IsDragTarget() { return gPointer.dragTarget != 0; }
int32_t GetOrderTargetX() { return gPointer.targetX; }
int32_t GetOrderTargetY() { return gPointer.targetY; }
BattleTeam* GetPointedEnemyTeam() { return gPointer.pointedEnemy; }
bool IsPointerModeStepInProgress() { return gPointer.reentry != 0; }
// Returns the previous value, which the caller must hand back in a second call; that makes nested
// holds work.
uint8_t HoldPointerReentry(uint8_t value) {
    const uint8_t old = gPointer.reentry;
    gPointer.reentry = value;
    return old;
}

void BeginGadgetHold(Gadget* gadget, int x, int y) { Begin(gadget, x, y, 1); }
void BeginGadgetHold2(Gadget* gadget, int x, int y) { Begin(gadget, x, y, 2); }

Gadget* GetCapturedGadget() {
    const int mode = GetPointerMode();
    // The stored pointer counts only in modes 1 and 2, whatever it still holds in another mode.
    return (mode == 1 || mode == 2) ? gPointer.gadget : nullptr;
}


bool GadgetHoldStep(int x, int y, uint32_t now) {
    Gadget* g = GetCapturedGadget();
    if (g == nullptr) return false;
    // Checked before the new point is stored, so a hold that ends here is judged by the point of
    // the previous step, not by x and y.
    if (!IsGadgetMouseButtonHeld()) {
        EndHold();
        return false;
    }
    GraphicsPort* previous = nullptr;
    // The gadget may draw in a port of its own. Drawing and the hold callback both run with that
    // port current, and the previous one is restored below.
    const bool switchPort = g->renderContext != nullptr;
    if (switchPort) {
        GetCurrentPort(&previous);
        SetCurrentPort(g->renderContext);
    }
    gPointer.curX = x;
    gPointer.curY = y;
    // Also gates the hold callback: after a press at 1000 ms, a frame at 1200 is too early and one
    // at 1201 calls it.
    const bool inside = Inside(gPointer.gadgetRect, x, y);
    if (GetPointerMode() == 1) {
        // A push button stays pressed once the pointer left it.
        if (inside) g->state |= kGadgetPressed;
    } else {
        if (inside) g->state |= kGadgetPressed;
        else g->state &= ~kGadgetPressed;
        DrawToggleButton(g);
    }
    // The hold callback: every frame once more than 200 ms have passed, only
    // while the pointer is inside.
    if (inside && g->typeData != nullptr && now - gPointer.pressTime > kGadgetHoldRepeatDelayMs &&
        g->type >= kGadgetPlainPush && g->type <= kGadgetOption)
        reinterpret_cast<GadgetRepeatCallback>(g->typeData)(g);
    if (switchPort) SetCurrentPort(previous);
    return true;
}

bool EndGadgetHold(int x, int y) {
    if (GetCapturedGadget() == nullptr) return false;
    // Stored first because EndHold tests the record's current point.
    gPointer.curX = x;
    gPointer.curY = y;
    EndHold();
    return true;
}

// Leaves the mode and the gadget's pressed bit alone; callers deal with those themselves.
void ForgetGadgetHold() {
    gPointer.gadget = nullptr;
    gPointer.gadgetRect = Rect{};
    gPointer.release = nullptr;
}

// --- the pending press -------------------------------------------------------------------

void BeginPendingPress(int x, int y, uint16_t modifiers, uint32_t time, SpriteObject* sprite, BattleTeam* team) {
    if (GetPointerMode() != 0) return;
    PendingPress& p = gPointer.pending;
    p.x = x;
    p.y = y;
    p.modifiers = modifiers;
    p.time = time;
    p.sprite = sprite;
    p.team = team;
    p.left = (modifiers & kModRightButton) == 0 ? 1 : 0;
    gPointer.pressX = x;
    gPointer.pressY = y;
    gPointer.curX = x;
    gPointer.curY = y;
    gPointer.cancelled = 0;
    gPointer.finished = 0;
    // Makes IsPressHeldStill start a new measurement, so a start time left by an earlier press
    // cannot count for this one.
    gPointer.stillSet = 0;
    SetPointerMode(kPointerPendingPress);
}

void ResolvePendingPress(uint32_t now) {
    if (GetPointerMode() != kPointerPendingPress) return;
    // A copy, since the hooks get it by reference and may begin something that rewrites the
    // pending record.
    const PendingPress press = gPointer.pending;
    // A clock behind the press's stamp (two frame clocks) counts as no time yet.
    const int32_t elapsed = static_cast<int32_t>(now - press.time);
    // A press stamped 1000 seen at 990 gives -10 and counts as 0; taken as unsigned it would be a
    // huge time and resolve at once.
    const uint32_t held = elapsed < 0 ? 0u : static_cast<uint32_t>(elapsed);
    if (press.left) {
        if (held < kLeftHoldMs) return;
        // Cleared before the hook runs, because the Begin functions refuse to start while most
        // modes are active.
        ClearPointerMode();
        if (gHooks.pressHeld != nullptr) gHooks.pressHeld(press);
        return;
    }
    // Asked before the time test, so such a press ends on the first call without waiting 150 ms.
    if (gHooks.rightPressEndsAtOnce != nullptr && gHooks.rightPressEndsAtOnce()) {
        ClearPointerMode();
        return;
    }
    if (held < kRightHoldMs) return;
    // With no hook to choose a mode, the press is dropped rather than left pending.
    if (gHooks.rightPressHeld == nullptr) {
        ClearPointerMode();
        return;
    }
    // The hook sets the mode; false keeps the press pending for the next frame.
    gHooks.rightPressHeld(press);
}

// --- grab scrolling ------------------------------------------------------------------------

void BeginGrabScroll(int x, int y, uint16_t modifiers, uint32_t time) {
    const int mode = GetPointerMode();
    if (mode != 0 && mode != kPointerPendingPress) return;
    SelectCursor(35);
    // The pending record is rewritten for this press, so the later release is matched against the
    // right button. Sprite and team are emptied because a grab acts on neither.
    PendingPress& p = gPointer.pending;
    p.x = x;
    p.y = y;
    p.modifiers = modifiers;
    p.time = time;
    p.sprite = nullptr;
    p.team = nullptr;
    p.left = (modifiers & kModRightButton) == 0 ? 1 : 0;
    gPointer.team = nullptr;
    gPointer.order = nullptr;
    // The last point starts at the press, so the first step scrolls only by what the pointer has
    // moved since.
    gPointer.pressX = gPointer.curX = gPointer.grabLastX = x;
    gPointer.pressY = gPointer.curY = gPointer.grabLastY = y;
    gPointer.cancelled = 0;
    gPointer.finished = 0;
    SetPointerMode(kPointerGrabScroll);
}

void BeginGrabScrollFromPress() {
    const PendingPress& p = gPointer.pending;
    // The values are passed as copies, so BeginGrabScroll can safely overwrite the record p refers
    // to. The time is the present clock, not that of the original press.
    BeginGrabScroll(p.x, p.y, p.modifiers, PlatformTicksMs());
}

bool TrackGrabScroll() {
    if (GetPointerMode() != kPointerGrabScroll) return false;
    // The button is polled each frame, so the grab ends even if no release event arrives.
    if (!IsPrimaryButtonDown()) {
        EndGrabScroll();
        return false;
    }
    int x = 0, y = 0;
    GetCursorClientPos(&x, &y);
    // The map follows the hand: the view moves by the last point minus the cursor.
    const int dx = gPointer.grabLastX - x;
    // Dragging from y 100 to y 90 gives dy = 10.
    const int dy = gPointer.grabLastY - y;
    if ((dx != 0 || dy != 0) && gHooks.grabScroll != nullptr) gHooks.grabScroll(dx, dy);
    gPointer.grabLastX = gPointer.curX = x;
    gPointer.grabLastY = gPointer.curY = y;
    return true;
}

void EndGrabScroll() {
    // The mode test keeps a stray call from resetting the cursor or ending another mode.
    if (GetPointerMode() != kPointerGrabScroll) return;
    SelectCursor(0);
    ClearPointerMode();
}

// --- timing tests --------------------------------------------------------------------------

bool IsPointerResting(int x, int y) {
    const uint32_t now = PlatformTicksMs();
    // restSet tells a remembered point (0, 0) from none at all. The time is not renewed on a
    // match, so the answer stays true until the point changes.
    if (gPointer.restSet && x == gPointer.restX && y == gPointer.restY) return now - gPointer.restTime > kPointerRestMs;
    gPointer.restX = x;
    gPointer.restY = y;
    gPointer.restTime = now;
    gPointer.restSet = 1;
    return false;
}

bool IsPressHeldStill(int x, int y, uint32_t ms) {
    if (x != gPointer.pending.x || y != gPointer.pending.y) {
        // Held still means held there since coming back.
        gPointer.stillSet = 0;
        return false;
    }
    if (!IsPrimaryButtonDown()) {
        gPointer.stillSet = 0;
        return false;
    }
    const uint32_t now = PlatformTicksMs();
    // The first call only starts the clock: with ms = 500 and a first call at 1000, the answer is
    // false at 1500 and true at 1501.
    if (!gPointer.stillSet) {
        gPointer.stillStart = now;
        gPointer.stillSet = 1;
        return false;
    }
    return now - gPointer.stillStart > ms;
}

// --- per frame and events ------------------------------------------------------------------

bool TrackPointerMode() {
    // Stops a handler or gadget callback that leads back here from running the step twice. The
    // answer is then false although a mode is active.
    if (gPointer.reentry) return false;
    const int mode = GetPointerMode();
    if (mode == 0) return false;
    gPointer.reentry = 1;
    switch (mode) {
        case kPointerGadgetHold:
        case kPointerGadgetHold2: {
            int x = 0, y = 0;
            GetCursorClientPos(&x, &y);
            GadgetHoldStep(x, y, PlatformTicksMs());
            break;
        }
        case kPointerPendingPress: break;  // ResolvePendingPress runs it
        case kPointerGrabScroll: TrackGrabScroll(); break;
        default: {
            const PointerModeHandlers& h = gHandlers[mode];
            if (h.frame != nullptr && h.frame()) {
                // An installed end handler must leave the mode itself; the mode is cleared here
                // only when there is none.
                if (h.end != nullptr) h.end();
                else ClearPointerMode();
            }
            break;
        }
    }
    // Plain 0 is right here, as the step only starts with the flag at 0.
    gPointer.reentry = 0;
    return true;
}

bool OnPointerModeClick(int x, int y, uint16_t modifiers) {
    const int mode = GetPointerMode();
    if (mode == 0) return false;
    const bool right = (modifiers & kModRightButton) != 0;
    // Must come before the next test: mode 12 lies within 10 to 17 and would otherwise be ended by
    // a right press.
    if (right && (mode == kPointerDeploymentDrag || mode == kPointerOverviewDeployment)) return true;
    if (right && mode >= 10 && mode <= 17) {
        EndPointerMode();
        return true;
    }
    // Gadget holds, the terrain readout and a pending press swallow further presses without
    // changing.
    if (mode <= kPointerPendingPress) return true;
    // Any press during modes 5 to 8 drops the drag and is used up by that.
    if (mode <= kPointerHudDrag) {
        ClearPointerMode();
        return true;
    }
    const PointerModeHandlers& h = gHandlers[mode];
    if (h.click == nullptr) return true;
    if (mode == kPointerFacingDrag) {
        // While the click handler runs, a nested TrackPointerMode returns at once.
        const uint8_t old = HoldPointerReentry(1);
        const bool taken = h.click(x, y, modifiers);
        HoldPointerReentry(old);
        return taken;
    }
    return h.click(x, y, modifiers);
}

void OnPointerModeKey(uint32_t key) {
    if (key != 27 && key != 8) return;
    const int mode = GetPointerMode();
    const PointerModeHandlers& h = gHandlers[mode];
    switch (mode) {
        case kPointerInsetDrag:
        case kPointerMonitorDrag:
        case kPointerRosterDrag:
        case kPointerHudDrag: ClearPointerMode(); return;
        case kPointerOrderMenu:
            if (!gPointer.menuRightButton) return;  // a left-button menu ends on its release
            [[fallthrough]];
        case kPointerDeploymentDrag:
        case kPointerOverviewDeployment:
        case kPointerOrderTarget:
        case kPointerOverviewTarget:
            // The next frame ends the mode: the targets fail, the drags still drop.
            gPointer.cancelled = 1;
            gPointer.finished = 1;
            // Called after both flags are set, so the handler can already see the cancellation.
            if (h.key != nullptr) h.key(key);
            return;
        case kPointerFacingDrag: {
            const uint8_t old = HoldPointerReentry(1);
            if (h.key != nullptr) h.key(key);
            else ClearPointerMode();
            HoldPointerReentry(old);
            return;
        }
        case kPointerBand:
            if (h.key != nullptr) h.key(key);
            else ClearPointerMode();
            return;
        // Gadget holds, the pending press, the support targets 18 to 20 and grab scrolling ignore
        // both keys.
        default: return;
    }
}

void OnPointerModeRelease(int x, int y, uint16_t modifiers) {
    int mode = GetPointerMode();
    // Ends on the release of either button, since the modifiers are not looked at.
    if (mode == kPointerGadgetHold || mode == kPointerGadgetHold2) {
        EndGadgetHold(x, y);
        return;
    }
    if (mode >= kPointerAirTarget && mode <= kPointerArtilleryTarget) {
        const PointerModeHandlers& h = gHandlers[mode];
        if (h.release != nullptr && h.release(x, y, modifiers)) return;
        // Read again because a handler that did not take the release may still have changed the
        // mode.
        mode = GetPointerMode();
    }
    // After a left pending press, for example, a right release stops here and the mode goes on.
    if (!ReleasedPendingButton(modifiers)) return;
    // The range includes mode 4: a press released before its hold time just returns to mode 0, and
    // no hook is called.
    if (mode >= kPointerTerrainReadout && mode <= kPointerHudDrag) {
        ClearPointerMode();
    } else if (mode == kPointerBand) {
        const PointerModeHandlers& h = gHandlers[mode];
        if (h.release != nullptr) h.release(x, y, modifiers);
        else ClearPointerMode();
    } else if (mode == kPointerGrabScroll) {
        EndGrabScroll();
    }
}

void EndPointerMode() {
    const int mode = GetPointerMode();
    // Set before the handlers run, so a forced end can be told from a normal one.
    gPointer.cancelled = 1;
    gPointer.finished = 1;
    switch (mode) {
        case kPointerGadgetHold:
        case kPointerGadgetHold2: {
            int x = 0, y = 0;
            GetCursorClientPos(&x, &y);
            // The gadget's release callback still runs, and it gets 1 if the cursor is inside at
            // this moment.
            EndGadgetHold(x, y);
            break;
        }
        case kPointerGrabScroll: EndGrabScroll(); break;
        case kPointerFacingDrag: WithReentryHeld(gHandlers[mode].forcedEnd); break;
        default:
            if (mode > 0 && mode < kPointerModeCount && gHandlers[mode].forcedEnd != nullptr) gHandlers[mode].forcedEnd();
            break;
    }
    // Unconditional, so a mode begun by a handler or callback during the end does not survive it.
    ClearPointerMode();
}
