/*
 * Keeps one banner object for the whole program and paints its text in a bevelled box. Showing and
 * hiding only change the stored state, so nothing appears until the draw function runs. The object
 * must be created first: without it a show request is dropped and the queries report a hidden,
 * empty banner.
 */
#include "ui/StatusBanner.h"

#include <memory>

#include "gfx/ColourTable.h"
#include "gfx/GraphicsPort.h"
#include "ui/TextStyles.h"
#include "ui/UiHooks.h"

void DrawUiBevelBox(const Rect& r);

namespace {
struct StatusBanner {
    bool visible = false;
    std::string text = " ";
};
std::unique_ptr<StatusBanner> gBanner;
}  // namespace

void CreateStatusBanner() {
    if (!gBanner) gBanner = std::make_unique<StatusBanner>();
}

void FreeStatusBanner() { gBanner.reset(); }

bool StatusBannerExists() { return gBanner != nullptr; }

void ShowStatusBanner(const std::string& text) {
    if (!gBanner) return;
    gBanner->text = text.substr(0, kStatusBannerTextSize - 1);
    gBanner->visible = true;
}

void HideStatusBanner() {
    if (gBanner) gBanner->visible = false;
}

bool IsStatusBannerVisible() { return gBanner && gBanner->visible; }

// The reference points into the banner object, so it must not be kept past FreeStatusBanner.
const std::string& StatusBannerText() {
    static const std::string kNone;
    return gBanner ? gBanner->text : kNone;
}

// An outer area of 1024 x 768 at the origin gives (312, 369) to (712, 399).
Rect StatusBannerRect(GraphicsPort* port, const Rect* rect) {
    Rect outer = rect != nullptr ? *rect : (port != nullptr ? port->portRect : Rect{0, 0, 1024, 768});
    const int left = outer.left + (RectWidth(outer) - 400) / 2;
    const int top = outer.top + (RectHeight(outer) - 30) / 2;
    return Rect{left, top, left + 400, top + 30};
}

void DrawStatusBanner(GraphicsPort* port, const Rect* rect) {
    if (!IsStatusBannerVisible() || UiBattle().isGameSuspended()) return;
    const Rect r = StatusBannerRect(port, rect);
    DrawUiBevelBox(r);
    const Rect inner{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3};
    DrawTextShadowed(gBanner->text.c_str(), &inner, GetPaletteColor(240, 255), 12, 0, false, 0, nullptr);
}
