/*
 * Keeps the banner behind a pointer that is null before CreateStatusBanner and after
 * FreeStatusBanner; in those times showing and hiding do nothing.
 */
#include "UI/StatusBanner.h"

#include <memory>

namespace {
struct StatusBanner {
    bool visible = false;
    std::string text;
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
    gBanner->text = text;
    gBanner->visible = true;
}

// Clears only the flag; StatusBannerText still returns the last text.
void HideStatusBanner() {
    if (gBanner) gBanner->visible = false;
}

bool IsStatusBannerVisible() { return gBanner && gBanner->visible; }

const std::string& StatusBannerText() {
    // Static, so the returned reference stays valid when there is no banner.
    static const std::string kNone;
    return gBanner ? gBanner->text : kNone;
}
