#include "ui/PointerMode.h"

#include "sound/SoundThread.h"
#include "ui/Gadget.h"
#include "platform/clock.h"

namespace {
int gPointerMode = 0;

struct GadgetHold {
    Gadget* gadget = nullptr;
    Rect rect;
    uint32_t start = 0;
    int x = 0;
    int y = 0;
    GadgetReleaseCallback release = nullptr;
};
GadgetHold gHold;

bool Inside(const Rect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

void Begin(Gadget* g, int x, int y, int mode) {
    if (g == nullptr || GetPointerMode() != 0) return;
    gHold.gadget = g;
    gHold.rect = g->rect;
    gHold.start = PlatformTicksMs();
    gHold.x = x;
    gHold.y = y;
    gHold.release = reinterpret_cast<GadgetReleaseCallback>(g->link);
    g->state |= kGadgetPressed;
    SetPointerMode(mode);
}
}  // namespace

void ClearPointerMode() { gPointerMode = 0; }
int GetPointerMode() { return gPointerMode; }
void SetPointerMode(int mode) { gPointerMode = (mode >= 0 && mode <= 21) ? mode : 0; }
void ReleasePointerCapture() {
    gPointerMode = 0;
    ForgetGadgetHold();
}

void BeginGadgetHold(Gadget* gadget, int x, int y) { Begin(gadget, x, y, 1); }
void BeginGadgetHold2(Gadget* gadget, int x, int y) { Begin(gadget, x, y, 2); }

Gadget* GetCapturedGadget() {
    const int mode = GetPointerMode();
    return (mode == 1 || mode == 2) ? gHold.gadget : nullptr;
}

void GadgetHoldStep(int x, int y, uint32_t now) {
    Gadget* g = GetCapturedGadget();
    if (g == nullptr) return;
    if (Inside(gHold.rect, x, y)) g->state |= kGadgetPressed;
    else g->state &= ~kGadgetPressed;
    // Only push buttons carry repeat data (their typeData).
    if ((g->type == 11 || g->type == 12) && g->typeData != nullptr && now - gHold.start > kGadgetHoldRepeatDelayMs)
        reinterpret_cast<GadgetRepeatCallback>(g->typeData)(g);
}

bool EndGadgetHold(int x, int y) {
    Gadget* g = GetCapturedGadget();
    if (g == nullptr) return false;
    g->state &= ~kGadgetPressed;
    PlaySoundEffect('K');
    const GadgetReleaseCallback release = gHold.release;
    gHold = GadgetHold{};
    ClearPointerMode();
    if (release != nullptr) release(g, Inside(g->rect, x, y) ? 1 : 0);
    return true;
}

void ForgetGadgetHold() { gHold = GadgetHold{}; }
