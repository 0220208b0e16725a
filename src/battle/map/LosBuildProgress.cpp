/*
 * Shows build progress on the shared status banner and afterwards restores what was there, keeping
 * the earlier state in gBanner between calls.
 */
#include "battle/map/LosBuildProgress.h"

#include <string>

#include "core/ResourceLibrary.h"
#include "ui/StatusBanner.h"

namespace {

constexpr int kProgressText = 28706;

// Runs on the main thread only (the build reports from its calling thread).
struct BannerState {
    bool active = false;
    bool wasVisible = false;
    std::string earlierText;
    // -1 matches no percentage, so the first one is shown.
    int lastPercent = -1;
} gBanner;

}  // namespace

void ShowLosBuildProgress(int done, int total) {
    if (!StatusBannerExists() || !IsResourceLibraryLoaded() || !HasStringRef(kProgressText)) return;
    if (done <= 0 || !gBanner.active) {
        gBanner.active = true;
        gBanner.wasVisible = IsStatusBannerVisible();
        gBanner.earlierText = StatusBannerText();
        gBanner.lastPercent = -1;
    }
    // Handled before the division, so a total of 0 just restores the banner.
    if (total <= 0 || done >= total) {
        if (gBanner.wasVisible) {
            ShowStatusBanner(gBanner.earlierText);
        } else {
            HideStatusBanner();
        }
        gBanner.active = false;
        return;
    }
    // Widened so that done * 100 cannot overflow; 37 of 256 gives 14.
    const int percent = static_cast<int>(static_cast<long long>(done) * 100 / total);
    if (percent == gBanner.lastPercent) return;
    gBanner.lastPercent = percent;
    ShowStatusBanner(FormatStringRef(kProgressText, {percent}));
}
