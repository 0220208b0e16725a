#include "ui/PointerMode.h"

#include "sound/SoundThread.h"
#include "ui/Gadget.h"
#include "core/InputState.h"
#include "platform/clock.h"

namespace {
PointerState gPointer;
PointerModeHandlers gHandlers[kPointerModeCount];
PointerHooks gHooks;

bool Inside(const Rect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

void Begin(Gadget* g, int x, int y, int mode) {
    if (g == nullptr || GetPointerMode() != 0) return;
    gPointer.gadget = g;
    gPointer.gadgetRect = g->rect;
    gPointer.pressTime = PlatformTicksMs();
    gPointer.curX = x;
    gPointer.curY = y;
    gPointer.release = reinterpret_cast<GadgetReleaseCallback>(g->link);
    g->state |= kGadgetPressed;
    SetPointerMode(mode);
}
}  // namespace

PointerState& GetPointerState() { return gPointer; }

void InstallPointerModeHandlers(int mode, const PointerModeHandlers& handlers) {
    if (mode >= 0 && mode < kPointerModeCount) gHandlers[mode] = handlers;
}
void ResetPointerModeHandlers() {
    for (PointerModeHandlers& h : gHandlers) h = PointerModeHandlers{};
}
void InstallPointerHooks(const PointerHooks& hooks) { gHooks = hooks; }
void ResetPointerHooks() { gHooks = PointerHooks{}; }

void ClearPointerMode() { gPointer.mode = 0; }
int GetPointerMode() { return gPointer.mode; }
void SetPointerMode(int mode) { gPointer.mode = (mode >= 0 && mode <= 21) ? mode : 0; }
void ReleasePointerCapture() {
    gPointer.mode = 0;
    gPointer.facing = nullptr;
    gPointer.band = nullptr;
    ForgetGadgetHold();
}
bool IsViewPointerMode() { return gPointer.mode > 8; }
BattleTeam* GetPointerTeam() { return gPointer.team; }
OrderNode* GetTargetedOrder() { return gPointer.order; }
int GetOrderMenuChoice() { return gPointer.lastMenuRow; }
bool IsDragTarget() { return gPointer.dragTarget != 0; }
int32_t GetOrderTargetX() { return gPointer.targetX; }
int32_t GetOrderTargetY() { return gPointer.targetY; }
BattleTeam* GetPointedEnemyTeam() { return gPointer.pointedEnemy; }
bool IsPointerModeStepInProgress() { return gPointer.reentry != 0; }
uint8_t HoldPointerReentry(uint8_t value) {
    const uint8_t old = gPointer.reentry;
    gPointer.reentry = value;
    return old;
}

void BeginGadgetHold(Gadget* gadget, int x, int y) { Begin(gadget, x, y, 1); }
void BeginGadgetHold2(Gadget* gadget, int x, int y) { Begin(gadget, x, y, 2); }

Gadget* GetCapturedGadget() {
    const int mode = GetPointerMode();
    return (mode == 1 || mode == 2) ? gPointer.gadget : nullptr;
}

bool GadgetHoldStep(int x, int y, uint32_t now) {
    Gadget* g = GetCapturedGadget();
    if (g == nullptr) return false;
    if (Inside(gPointer.gadgetRect, x, y)) g->state |= kGadgetPressed;
    else g->state &= ~kGadgetPressed;
    // Only push buttons carry repeat data (their typeData).
    if ((g->type == 11 || g->type == 12) && g->typeData != nullptr && now - gPointer.pressTime > kGadgetHoldRepeatDelayMs)
        reinterpret_cast<GadgetRepeatCallback>(g->typeData)(g);
    return true;
}

bool EndGadgetHold(int x, int y) {
    Gadget* g = GetCapturedGadget();
    if (g == nullptr) return false;
    g->state &= ~kGadgetPressed;
    PlaySoundEffect('K');
    const GadgetReleaseCallback release = gPointer.release;
    ForgetGadgetHold();
    ClearPointerMode();
    if (release != nullptr) release(g, Inside(g->rect, x, y) ? 1 : 0);
    return true;
}

void ForgetGadgetHold() {
    gPointer.gadget = nullptr;
    gPointer.gadgetRect = Rect{};
    gPointer.release = nullptr;
}

// The rest of the machine (pending press, grab scrolling, timing tests, the
// per-mode dispatch) is being built; these keep the landed behaviour.
void BeginPendingPress(int, int, uint16_t, uint32_t, SpriteObject*, BattleTeam*) {}
void ResolvePendingPress(uint32_t) {}
void BeginGrabScroll(int, int, uint16_t, uint32_t) {}
void BeginGrabScrollFromPress() {}
bool TrackGrabScroll() { return false; }
void EndGrabScroll() {}
bool IsPointerResting(int, int) { return false; }
bool IsPressHeldStill(int, int, uint32_t) { return false; }
bool TrackPointerMode() {
    const int mode = GetPointerMode();
    if (mode != 1 && mode != 2) return mode != 0;
    int x = 0, y = 0;
    GetCursorClientPos(&x, &y);
    GadgetHoldStep(x, y, PlatformTicksMs());
    return true;
}
bool OnPointerModeClick(int, int, uint16_t) { return false; }
void OnPointerModeKey(uint32_t) {}
void OnPointerModeRelease(int x, int y, uint16_t) { EndGadgetHold(x, y); }
void EndPointerMode() { ClearPointerMode(); }
