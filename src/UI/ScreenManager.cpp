/*
 * Switches between screen modes and routes input by the current one. Changes go through
 * SetScreenMode: AdvanceScreenMode passes it the follow-on mode, and ApplyDeferredScreenMode
 * retries a movie mode put off while the game was suspended. They share gScreens, whose switching
 * flag holds back input and reduces painting to a cleared screen.
 */
#include "UI/ScreenManager.h"

#include "TOOLS/ResourceLibrary.h"
#include "TOOLS/Settings.h"
#include "TOOLS/Window.h"
#include "UI/ChatWindow.h"
#include "UI/Popups.h"
#include "UI/StatusBanner.h"
#include "battle/sim/BattleState.h"
#include "battle/view/BattleView.h"

namespace {
constexpr int kHistoryLength = 10;

struct ScreenManagerState {
    int mode = kScreenModeNone;
    int deferred = -1;
    // Set from process start until the first switch: no input before it.
    bool switching = true;
    int history[kHistoryLength] = {};
    bool port = false;
};
ScreenManagerState gScreens;

bool IsMovieMode(int mode) { return mode == 1 || mode == 2 || mode == 4; }

void PushHistory(int mode) {
    // Runs from the oldest slot down so that no entry is overwritten before it is copied. Entering
    // 5 after 3 gives 5, 3, ...; the mode in the last slot drops out.
    for (int i = kHistoryLength - 1; i > 0; --i) gScreens.history[i] = gScreens.history[i - 1];
    gScreens.history[0] = mode;
}

void LeaveScreen(int) {}

void EnterScreen(int mode) {
    if (IsChatWindowOpen()) ShowChatWindow(false);
    if (mode != kScreenModeBattle) ClearScreen();
    PushHistory(mode);
    // Input typed during the switch is not meant for the new screen.
    FlushInputMessages();
    SelectCursor(0);
}
}  // namespace

int GetScreenMode() { return gScreens.mode; }

bool IsScreenSwitching() { return gScreens.switching; }
void SetScreenSwitching(bool switching) { gScreens.switching = switching; }

int GetScreenModeHistory(int back) {
    return (back >= 0 && back < kHistoryLength) ? gScreens.history[back] : 0;
}

void SetScreenMode(int mode) {
    HideStatusBanner();
    SetScreenShade(false);
    // Mode none enters no screen: a deferred movie is dropped, while the history and the switching
    // flag stay as they were.
    if (mode == kScreenModeNone) {
        gScreens.mode = kScreenModeNone;
        gScreens.deferred = -1;
        return;
    }
    gScreens.switching = true;
    // Retrying a deferred mode skips this, as the call that deferred it has already dealt with the
    // old screen.
    if (mode != gScreens.deferred && mode != gScreens.mode) LeaveScreen(gScreens.mode);
    if (IsGameSuspended() && IsMovieMode(mode)) {
        // The old mode stays current and switching stays true, so the routing functions drop
        // events while the movie waits.
        gScreens.deferred = mode;
        return;
    }
    gScreens.mode = mode;
    gScreens.deferred = -1;
    EnterScreen(mode);
    gScreens.switching = false;
}

void ApplyDeferredScreenMode() {
    // If the game is still suspended, SetScreenMode just defers the same mode again.
    if (gScreens.deferred != -1) SetScreenMode(gScreens.deferred);
}

int GetFollowOnScreenMode() {
    // With videos on, mode 2 leads to 1, 4, 3, 5 and 8 in turn; with them off, 2 goes straight to
    // 3. Mode 8 has no successor, so advancing stops there.
    switch (gScreens.mode) {
        case 1: return ShouldPlayVideos() ? 4 : 3;
        case 2: return ShouldPlayVideos() ? 1 : 3;
        case 3: case 9: return kScreenModeMainMenu;
        case 4: return 3;
        case 5: return 8;
        default: return 0;
    }
}

void AdvanceScreenMode() {
    int next = GetFollowOnScreenMode();
    if (next != 0) SetScreenMode(next);
}

// Leaves the switching flag alone, so input stays blocked from process start until a first switch
// completes.
void InitScreenManager() {
    gScreens.deferred = -1;
    for (int& h : gScreens.history) h = 0;
}

void DestroyAllScreens() {}

void ScreenPort() { gScreens.port = true; }
bool HasScreenPort() { return gScreens.port; }
void InvalidateWholeScreen() {}

void RouteMouseEvent(InputEvent* event) {
    if (gScreens.switching || event == nullptr) return;
    if (gScreens.mode == kScreenModeBattle) {
        if (event->kind == kInputButtonUp) OnBattleMouseUp(event);
        else if (event->kind == kInputWheel) OnBattleWheel(event);
        else if (event->kind == kInputButtonDown) OnBattleMouseDown(event);
    }
}

void RouteKeyEvent(InputEvent* event) {
    // Keys, unlike mouse events, also need the screen port. The chat handler gets each key before
    // the battle does.
    if (gScreens.switching || !gScreens.port || event == nullptr) return;
    HandleChatKey(event);
    if (gScreens.mode == kScreenModeBattle) OnBattleKey(event);
}

void ScreenIdle() {}

void ClearScreen() {}

void DrawStartupPage() {
    // Runs on every painted frame of the start-up page, so the text is set only while the banner
    // is hidden.
    if (!IsStatusBannerVisible()) ShowStatusBanner(GetStringRef(31226));
}

void PaintScreenMode() {
    if (gScreens.switching) {
        ClearScreen();
        return;
    }
    if (gScreens.mode == kScreenModeStartup) DrawStartupPage();
}

void ResetScreenManagerForTests() { gScreens = ScreenManagerState{}; }
