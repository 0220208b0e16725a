/*
 * Runs the intro movies and the splash page through handlers for entering, painting, leaving and
 * input. Movie modes use the shared movie player, while the splash mode keeps its picture, place
 * and end time in gSplash from EnterSplash to LeaveSplash. A key, a press or the splash timer only
 * asks for another mode; freeing the movie or picture is the work of the leave handlers.
 * InstallIntroPages connects all this to the screen switch.
 */
#include "frontend/IntroPages.h"

#include "core/InputState.h"
#include "core/ResourceLibrary.h"
#include "core/SystemInfo.h"
#include "gfx/GraphicsPort.h"
#include "gfx/ResourceArchive.h"
#include "ui/MessageBoxes.h"
#include "ui/Movies.h"
#include "ui/ScreenManager.h"
#include "ui/UiHooks.h"

namespace {
struct SplashState {
    bool running = false;
    uint32_t due = 0;
    char** picture = nullptr;
    Rect rect;
};
SplashState gSplash;
int gMode24Movie = 3;

int MovieOfMode(int mode) {
    switch (mode) {
        case 2: return 0;
        case 1: return 1;
        case 4: return 2;
        default: return gMode24Movie;
    }
}

// Escape and the space bar move on. They arrive both as a key-down and as a
// character; only the character counts, so that one press moves one step.
bool IsAdvanceKey(const InputEvent* event) {
    return event != nullptr && event->kind == kInputChar && (event->key == 27 || event->key == 32);
}
}  // namespace

void EnterMovie(int mode) {
    if (mode == kScreenModeSplash) {
        EnterSplash();
        return;
    }
    ClearScreen();
    PlayMovie(MovieOfMode(mode), true, 0, 0, true, nullptr);
}

void LeaveMovie(int mode) {
    if (mode == kScreenModeSplash) {
        LeaveSplash();
        return;
    }
    StopMovie();
    ReleaseMovie();
    ClearScreen();
}

void PaintMovie(int mode) {
    if (mode == kScreenModeSplash) {
        PaintSplash();
        return;
    }
    if (UiBattle().isGameSuspended()) return;
    if (!IsMovieActive()) return;
    // A movie that is active but not running is started by its paint.
    if (!IsMovieRunning()) RunMovie();
    RepaintMovie();
}

void IntroKey(InputEvent* event) {
    if (IsAdvanceKey(event)) AdvanceScreenMode();
}

void IntroPress(InputEvent*) { SetScreenMode(kScreenModeMainMenu); }

void MovieKey(InputEvent* event) {
    if (IsAdvanceKey(event)) AdvanceScreenMode();
}

void MoviePress(InputEvent*) { AdvanceScreenMode(); }

void EnterSplash() {
    if (!UiBattle().isGameSuspended()) ClearScreen();
    gSplash.picture = LoadPicture(kSplashPicture);
    if (gSplash.picture == nullptr) FatalErrorExit(GetStringRef(12));
    Rect r = PictureOf(gSplash.picture)->bounds;
    SetScreenBackground(gSplash.picture, r);
    GetScreenDesignRect(&r);
    // The page is drawn in the design rect, centred when there is a port, and not in the picture's
    // own bounds; gSplash.rect keeps that place for PaintSplash.
    if (GraphicsPort* port = GetScreenPort()) CenterRectIn(&r, port->portRect);
    gSplash.rect = r;
    SetScreenBackground(gSplash.picture, r);
    gSplash.due = GetTimeMs() + kSplashMs;
    gSplash.running = true;
}

void LeaveSplash() {
    if (gSplash.picture != nullptr) {
        // The background must let go of the picture before it is disposed, or it would refer to
        // freed memory.
        SetScreenBackground(nullptr, Rect{});
        DisposeResourceHandle(gSplash.picture);
        gSplash.picture = nullptr;
    }
    ClearScreen();
    gSplash.running = false;
}

// The page is its picture; the overlays are drawn over it by the switch.
void PaintSplash() {
    if (gSplash.picture != nullptr) DrawPicture(gSplash.picture, gSplash.rect);
}

void SplashTimerStep() {
    if (!gSplash.running) return;
    // The signed difference survives the clock's wrap: due 4294967000 and now 704 give 1000, which
    // is past. At exactly the due time it still waits.
    if (static_cast<int32_t>(GetTimeMs() - gSplash.due) <= 0) return;
    gSplash.running = false;
    if (GetScreenMode() == kScreenModeSplash) AdvanceScreenMode();
}

bool IsSplashTimerRunning() { return gSplash.running; }

void InstallIntroPages() {
    SpecialModeHandlers h;
    h.enterMovie = EnterMovie;
    h.leaveMovie = LeaveMovie;
    h.paintMovie = PaintMovie;
    h.movieKey = [](InputEvent* e) {
        if (GetScreenMode() == 24) MovieKey(e);
        else IntroKey(e);
    };
    h.moviePress = [](InputEvent* e) {
        // The handler is given no mode, so it asks for the current one: a press advances in mode
        // 24 and goes to the main menu in the others.
        if (GetScreenMode() == 24) MoviePress(e);
        else IntroPress(e);
    };
    h.splashStep = SplashTimerStep;
    h.isMovieRunning = IsMovieRunning;
    SetSpecialModeHandlers(h);
}
