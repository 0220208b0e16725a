/*
 * Switches the program between numbered screen modes and sends input, idle time and painting to
 * whatever owns the current mode: the movie handlers, the battle or a screen object. SetScreenMode
 * leaves the old mode, records the new one and enters it, holding input off through the switching
 * flag meanwhile. Screen objects are made on first use by the registered makers and kept until
 * DestroyAllScreens, so makers must be registered before their modes are entered. ScreenPort must
 * have run before keys are passed on.
 */
#include "ui/ScreenManager.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "gfx/ColourTable.h"
#include "gfx/Direct3D.h"
#include "gfx/Drawing.h"
#include "gfx/Cursors.h"
#include "gfx/GraphicsPort.h"
#include "gfx/ResourceArchive.h"
#include "core/ResourceLibrary.h"
#include "core/Settings.h"
#include "core/InputState.h"
#include "sound/SoundThread.h"
#include "ui/GadgetSet.h"
#include "ui/Movies.h"
#include "ui/LineDrawing.h"
#include "ui/PointerMode.h"
#include "ui/Popups.h"
#include "ui/QVScreen.h"
#include "ui/StatusBanner.h"
#include "ui/TextStyles.h"
#include "ui/UiHooks.h"
#include "platform/clock.h"
#include "platform/render.h"
#include "platform/window.h"

namespace {
constexpr int kHistoryLength = 10;
// Matches the slots 0 to 8 that ScreenClassOfMode hands out; a new slot needs this raised too.
constexpr int kScreenClassCount = 9;

struct TransferBox {
    int32_t total = 0;
    int32_t done = 0;
    // Only the pointer is kept, so the caption must stay alive while the progress box can still be
    // drawn.
    const char* caption = nullptr;
    bool dirty = false;
};

struct ScreenManagerState {
    int mode = kScreenModeNone;
    // A movie mode asked for while the game was suspended, or -1 for none.
    int deferred = -1;
    // Set from process start until the first switch: no input before it.
    bool switching = true;
    int history[kHistoryLength] = {};
    bool port = false;
    Rect design{0, 0, kDesignWidth, kDesignHeight};
    // Borrowed: nothing here releases this picture, unlike the frame picture below.
    char** background = nullptr;
    Rect backgroundRect;
    // Picture 0 around the design rectangle, on screens larger than it.
    char** frame = nullptr;
    Rect frameRect;
    TransferBox transfer;
    bool localWaiting = false;
    bool peerReady = false;
    int listDoubleClick = -1;
};
ScreenManagerState gScreens;
// Owns the screens, one per class slot, until DestroyAllScreens deletes them.
std::array<QVScreen*, kScreenClassCount> gScreenObjects{};
std::array<ScreenMaker, kScreenClassCount> gMakers{};
SpecialModeHandlers gSpecial;
// Flags of screens above the kit that ResetBeginFlags clears too.
std::vector<void (*)()> gBeginFlagClearers;
bool gShade = false;

// These modes wait when the game is suspended. Modes 3 and 24 also go to the movie handlers but
// are not held back.
bool IsMovieMode(int mode) { return mode == 1 || mode == 2 || mode == 4; }

// The class slot of a screen mode (the order of DestroyAllScreens), -1 none.
int ScreenClassOfMode(int mode) {
    switch (mode) {
        case 18: return 0;
        case 7: return 1;
        case 8: return 2;
        // Two modes share one slot here, as 22 and 23 do below, so a switch between them leaves
        // and enters the same object.
        case 11: case 12: return 3;
        case 5: return 4;
        case 22: case 23: return 5;
        case 6: return 6;
        case 15: return 7;
        case 17: return 8;
        default: return -1;
    }
}

void PushHistory(int mode) {
    // Shifts from the far end so that no entry is overwritten before it is copied. Entry 0 is the
    // current mode, entry 1 the one before it, and the oldest drops out.
    for (int i = kHistoryLength - 1; i > 0; --i) gScreens.history[i] = gScreens.history[i - 1];
    gScreens.history[0] = mode;
}

Rect ScreenPortRect() {
    GraphicsPort* port = GetScreenPort();
    return port != nullptr ? port->portRect : Rect{0, 0, kDesignWidth, kDesignHeight};
}

// A 400 by 30 box in a 1024 by 768 port at the origin gives (312, 369, 712, 399).
Rect CentreIn(const Rect& outer, int w, int h) {
    const int left = outer.left + (RectWidth(outer) - w) / 2;
    const int top = outer.top + (RectHeight(outer) - h) / 2;
    return Rect{left, top, left + w, top + h};
}

// The three bevel rings and the filled middle of the banner and the transfer box.
void DrawBevelBox(const Rect& r) {
    struct Ring {
        int inset, topLeft, bottomRight;
    } rings[] = {{0, 241, 244}, {1, 242, 245}, {2, 244, 243}};
    for (const Ring& ring : rings) {
        const int l = r.left + ring.inset, t = r.top + ring.inset, rr = r.right - ring.inset, b = r.bottom - ring.inset;
        DrawLineColour(l, t, rr, t, ring.topLeft, 2, 255);
        DrawLineColour(l, t, l, b, ring.topLeft, 2, 255);
        // Drawn after the top and left lines, so the corners they share take the lower colour.
        DrawLineColour(l, b, rr, b, ring.bottomRight, 2, 255);
        DrawLineColour(rr, t, rr, b, ring.bottomRight, 2, 255);
    }
    FillSurfaceRectPaletteColor(Rect{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3}, 247, GetScreenPort());
}
}  // namespace

// Returns null for a mode without a class slot or a registered maker. Making a screen does not
// enter it or make it current.
QVScreen* MakeScreen(int mode) {
    const int c = ScreenClassOfMode(mode);
    if (c < 0) return nullptr;
    if (gScreenObjects[c] == nullptr && gMakers[c]) gScreenObjects[c] = gMakers[c]();
    return gScreenObjects[c];
}

void DrawUiBevelBox(const Rect& r) { DrawBevelBox(r); }

int GetScreenMode() { return gScreens.mode; }

bool IsScreenSwitching() { return gScreens.switching; }
void SetScreenSwitching(bool switching) { gScreens.switching = switching; }

// Gives 0 both for a step out of range and for a place no mode has filled yet.
int GetScreenModeHistory(int back) {
    return (back >= 0 && back < kHistoryLength) ? gScreens.history[back] : 0;
}

// Modes that share a slot share the maker too, and the later registration wins. A screen already
// made is not replaced.
void RegisterScreenMaker(int mode, ScreenMaker maker) {
    const int c = ScreenClassOfMode(mode);
    if (c >= 0) gMakers[c] = std::move(maker);
}

// Unlike MakeScreen this never creates the screen, so null may just mean that it has not been used
// yet.
QVScreen* GetScreenObject(int mode) {
    const int c = ScreenClassOfMode(mode);
    return c >= 0 ? gScreenObjects[c] : nullptr;
}

void SetSpecialModeHandlers(const SpecialModeHandlers& handlers) { gSpecial = handlers; }
const SpecialModeHandlers& GetSpecialModeHandlers() { return gSpecial; }

void SetScreenShade(bool on) {
    gShade = on;
    InvalidateWholeScreen();
}
bool IsScreenShaded() { return gShade; }
void DrawScreenShade() {
    Rect r = ScreenPortRect();
    // The shared dark texture stretched over the screen at half alpha.
    DrawTextureScaled256(nullptr, &r, nullptr, 128);
}

// Movie modes end through their handler, and mode 3 does so without clearing the screen. Modes
// that have no screen object return untouched. For the others the current screen is told to leave,
// but its object stays in its slot for the next entry.
void LeaveScreen(int mode) {
    switch (mode) {
        case 1: case 2: case 4: case 24:
            if (gSpecial.leaveMovie) gSpecial.leaveMovie(mode);
            ClearScreen();
            return;
        case 3:
            if (gSpecial.leaveMovie) gSpecial.leaveMovie(mode);
            return;
        case 9: case 10: case 13: case 16: case 19: return;
        default: break;
    }
    if (mode < 1 || mode > 24) return;
    if (QVScreen* screen = GetCurrentScreen()) {
        screen->Leave();
        // Input and painting that come before the next entry then find no screen instead of the
        // one just left.
        SetCurrentScreen(nullptr);
    }
}

void EnterScreen(int mode) {
    if (UiFrontEnd().isChatWindowOpen()) UiFrontEnd().showChatWindow(false);
    if (mode != kScreenModeBattle) ClearScreen();
    // Recorded before the entry runs. If that entry switches on to another mode, the nested call
    // adds its own record and the final mode ends up at place 0.
    PushHistory(mode);
    switch (mode) {
        case 1: case 2: case 3: case 4: case 24:
            if (gSpecial.enterMovie) gSpecial.enterMovie(mode);
            break;
        case 10: PlaySoundEffect('N'); break;
        case 13:
            if (gSpecial.beginBattle) gSpecial.beginBattle();
            break;
        default:
            // The game setup screen has to exist before the lobby is entered; it is made here but
            // not entered.
            if (mode == kScreenModeLobby) MakeScreen(kScreenModeGameSetup);
            if (QVScreen* screen = MakeScreen(mode)) screen->Enter();
            // A screen whose entry switched on to another mode: that entry
            // flushed the input, chose the cursor and told the front end.
            if (gScreens.mode != mode) return;
            break;
    }
    // Input typed during the switch is not meant for the new screen.
    FlushInputMessages();
    SelectCursor(0);
    UiFrontEnd().screenModeEntered(mode);
}

// Runs a whole switch in one call. The banner and the shade go first, whatever the new mode is.
// Asking for the mode already current enters it again without leaving it, while kScreenModeNone
// just forgets the state without a leave or an entry.
void SetScreenMode(int mode) {
    HideStatusBanner();
    SetScreenShade(false);
    if (mode == kScreenModeNone) {
        gScreens.mode = kScreenModeNone;
        gScreens.deferred = -1;
        return;
    }
    gScreens.switching = true;
    // A deferred mode had its predecessor left when it was put off, so applying it must not leave
    // that one again. From mode 7 to mode 1 while suspended, mode 7 is left now and mode 1 is
    // entered later.
    if (mode != gScreens.deferred && mode != gScreens.mode) LeaveScreen(gScreens.mode);
    if (UiBattle().isGameSuspended() && IsMovieMode(mode)) {
        gScreens.deferred = mode;
        // The switching flag stays set on purpose of the wait: input is dropped until the deferred
        // mode is entered.
        return;
    }
    // Set before the entry, because EnterScreen compares against it to notice a nested switch.
    gScreens.mode = mode;
    gScreens.deferred = -1;
    EnterScreen(mode);
    gScreens.switching = false;
}

void ApplyDeferredScreenMode() {
    if (gScreens.deferred != -1) SetScreenMode(gScreens.deferred);
}

// With videos on, mode 2 leads through 1, 4 and 3 to the main menu; with them off it goes from 2
// to 3 and then the menu. 0 means that the mode has no follow-on.
int GetFollowOnScreenMode() {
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

void ReturnToPreviousScreen() {
    // Going back is itself recorded, so two calls in a row swap between two screens. After 7 and
    // then 8, the first call returns to 7 and the second to 8 again.
    const int current = gScreens.mode, previous = gScreens.history[1];
    if (current == previous) return;
    UiFrontEnd().freeChatButton();
    // These modes cannot be left this way, but the chat button has already been freed by then.
    if (current == 9 || current == 13 || current == 17 || current == 19 || current < 6 || current > 23) return;
    SetScreenMode(previous);
}

void InitScreenManager() {
    gScreens.deferred = -1;
    for (int& h : gScreens.history) h = 0;
    gScreens.background = nullptr;
    gScreens.backgroundRect = Rect{};
    gScreens.transfer = TransferBox{};
    gScreens.localWaiting = gScreens.peerReady = false;
    gScreens.listDoubleClick = -1;
    gScreens.design = Rect{0, 0, kDesignWidth, kDesignHeight};
    CenterRectOnScreen(&gScreens.design, GetScreenPort());
    // A second initialisation would otherwise lose the picture loaded by the first.
    if (gScreens.frame != nullptr) ReleaseResource(gScreens.frame);
    gScreens.frame = nullptr;
    gScreens.frameRect = Rect{};
    if (gScreens.design.left != 0 || gScreens.design.top != 0) {
        // The design rectangle's corner lies at (308, 128) in the picture.
        gScreens.frame = LoadPicture(0);
        if (gScreens.frame != nullptr) {
            const Rect b = PictureOf(gScreens.frame)->bounds;
            // Shifts the picture so that its point (308, 128) meets the design corner. With the
            // design at (448, 156) the shift is 140 across and 28 down.
            const int dx = gScreens.design.left - 308, dy = gScreens.design.top - 128;
            gScreens.frameRect = Rect{b.left + dx, b.top + dy, b.right + dx, b.bottom + dy};
        }
    }
}

void DestroyAllScreens() {
    for (QVScreen*& screen : gScreenObjects) {
        if (screen == nullptr) continue;
        // Cleared before the delete, so the current pointer does not name a dying screen.
        if (GetCurrentScreen() == screen) SetCurrentScreen(nullptr);
        delete screen;
        screen = nullptr;
    }
}

// Makes the screen port if there is none yet, sized to the back buffer or to the design size when
// that has no width. An existing port is kept and just made current.
void ScreenPort() {
    GraphicsPort* port = GetScreenPort();
    if (port == nullptr) {
        Rect r{0, 0, kDesignWidth, kDesignHeight};
        if (GlueSurface* bb = GetBackBufferWrapper(); bb != nullptr && bb->width > 0) r = Rect{0, 0, bb->width, bb->height};
        port = CreateScreenPort(r);
    }
    if (port != nullptr) {
        SetCurrentPort(port);
        if (!UiBattle().isGameSuspended()) ClearScreen();
    }
    gScreens.port = true;
}
void InvalidateWholeScreen() {
    // One paint message stands for every invalidation since the last paint.
    if (PlatformWindowHandle() == nullptr) return;
    PlatformRemoveMessages(WM_PAINT, WM_PAINT);
    PlatformPostMessage(WM_PAINT, 0, 0);
}

void GetDesignOrigin(int* x, int* y) {
    *x = gScreens.design.left;
    *y = gScreens.design.top;
}

// Also stores the result as the design rectangle, so it changes what GetDesignOrigin returns. An
// 800 by 600 background in a 1024 by 768 port at the origin gives (112, 84, 912, 684); without a
// background the rectangle is empty and lies at the port's centre.
Rect GetScreenDesignRect(Rect* out) {
    const Rect port = ScreenPortRect();
    Rect r = gScreens.background != nullptr ? CentreIn(port, RectWidth(gScreens.backgroundRect),
                                                       RectHeight(gScreens.backgroundRect))
                                            : CentreIn(port, 0, 0);
    gScreens.design = r;
    if (out != nullptr) *out = r;
    return r;
}

// The picture must outlive its use here, until another one or null is set.
void SetScreenBackground(char** picture, const Rect& rect) {
    gScreens.background = picture;
    gScreens.backgroundRect = rect;
}

void RouteMouseUp(InputEvent* event) {
    if (gScreens.mode == kScreenModeBattle) {
        UiBattle().battleMouseUp(event);
        return;
    }
    // A held gadget is released before the screen hears of the button, whichever screen is
    // current.
    EndGadgetHold(event->x, event->y);
    if (QVScreen* screen = GetCurrentScreen()) {
        event->modifiers = 0x4000;
        screen->OnMouseUp(event);
    }
}

// The order of the tests decides who gets the event. An open chat window takes all of it, then
// releases and wheel turns go out without regard to the banner, and only presses pass the network
// checks. Popups are not looked at here.
void RouteMouseEvent(InputEvent* event) {
    if (gScreens.switching || event == nullptr) return;
    if (UiFrontEnd().isChatWindowOpen()) {
        UiFrontEnd().chatWindowMouse(event);
        return;
    }
    if (event->kind == kInputButtonUp) {
        RouteMouseUp(event);
        return;
    }
    if (event->kind == kInputWheel) {
        if (gScreens.mode == kScreenModeBattle) UiBattle().battleWheel(event);
        else if (QVScreen* screen = GetCurrentScreen()) screen->OnWheel(event);
        return;
    }
    if (event->kind != kInputButtonDown) return;
    UiGameSetupValues setup;
    if (UiFrontEnd().readGameSetup(&setup) && setup.networkGame) {
        if (IsStatusBannerVisible()) {
            QVScreen* screen = GetCurrentScreen();
            // Under the banner a press gets through only in modes 11 and 16 or when the screen
            // itself asks for it.
            if (gScreens.mode != 11 && gScreens.mode != 16 && (screen == nullptr || !screen->TakesPressesUnderBanner()))
                return;
        } else {
            // The chat button sees the press first, but the press still goes on to the current
            // mode.
            UiFrontEnd().clickChatButton(event);
        }
    }
    switch (gScreens.mode) {
        case 1: case 2: case 3: case 4: case 24:
            if (gSpecial.moviePress) gSpecial.moviePress(event);
            return;
        case 9: case 13: case 16: case 19: return;
        case 10: UiBattle().battleMouseDown(event); return;
        default:
            if (QVScreen* screen = GetCurrentScreen()) screen->OnMouseDown(event);
            return;
    }
}

void RouteKeyEvent(InputEvent* event) {
    if (gScreens.switching || !gScreens.port || event == nullptr) return;
    // The chat window is offered the key without ending its route, so the mode below receives it
    // as well.
    UiFrontEnd().chatWindowKey(event);
    switch (gScreens.mode) {
        case 1: case 2: case 3: case 4: case 24:
            if (gSpecial.movieKey) gSpecial.movieKey(event);
            return;
        // Mode 21 drops keys here, although RouteMouseEvent still passes presses to its screen.
        case 9: case 13: case 16: case 19: case 21: return;
        case 10: UiBattle().battleKey(event); return;
        default:
            if (QVScreen* screen = GetCurrentScreen()) screen->OnKey(event);
            return;
    }
}

void UpdateGadgetHover(GadgetSet* set) {
    if (UiFrontEnd().isChatWindowOpen()) return;
    int x = 0, y = 0;
    GetCursorClientPos(&x, &y);
    GadgetSetHover(set, x, y);
}

void ScreenIdle() {
    if (gSpecial.splashStep) gSpecial.splashStep();
    // Read after the splash step, so a mode change made there counts in this same pass.
    const int m = gScreens.mode;
    if (GetCapturedGadget() != nullptr) {
        int x = 0, y = 0;
        GetCursorClientPos(&x, &y);
        GadgetHoldStep(x, y, PlatformTicksMs());
    }
    // The popup test is for any kind, so a screen stands still even under kinds 3 and 4, which do
    // not block input.
    if (m >= 5 && m <= 23 && m != 9 && m != 10 && m != 13 && m != 16 && m != 19 && !IsPopupOpen())
        if (QVScreen* screen = GetCurrentScreen()) screen->Idle();
    if (IsMovieActive()) PollMovieEvents();
}

void ClearScreen() {
    if (GraphicsPort* port = GetScreenPort()) FillSurfaceRectPaletteColor(port->portRect, 255, port);
}

void DrawStartupPage() {
    if (!IsStatusBannerVisible()) ShowStatusBanner(GetStringRef(31226));
}

// Paints from back to front: the frame around the design area, the background, then the screen's
// own drawing.
void DrawCurrentScreen(int) {
    if (gScreens.frame != nullptr) DrawPicture(gScreens.frame, gScreens.frameRect);
    if (gScreens.background != nullptr) DrawPicture(gScreens.background, gScreens.backgroundRect);
    if (QVScreen* screen = GetCurrentScreen()) screen->Draw();
}

// The banner is drawn second so that it lies over an open popup.
void DrawScreenOverlays() {
    DrawPopup();
    DrawStatusBanner(GetScreenPort(), nullptr);
}

void PaintScreenMode() {
    const bool movie = gSpecial.isMovieRunning && gSpecial.isMovieRunning();
    // Between modes there is no screen to paint, so just a cleared page with the overlays is
    // shown. A running movie is let through, since its mode may be entered while the flag is still
    // set.
    if (gScreens.switching && !movie) {
        ClearScreen();
        DrawScreenOverlays();
        DrawTransferProgress();
        return;
    }
    switch (gScreens.mode) {
        case 1: case 2: case 4: case 24:
            if (!UiBattle().isGameSuspended() && gSpecial.paintMovie) gSpecial.paintMovie(gScreens.mode);
            break;
        case 3:
            if (gSpecial.paintMovie) gSpecial.paintMovie(3);
            break;
        case 9: DrawStartupPage(); break;
        case 10:
            if (!UiBattle().isGameSuspended()) UiBattle().drawBattleScreen();
            break;
        default: DrawCurrentScreen(gScreens.mode); break;
    }
    // The loaded video lies over the screen, under the overlays.
    if (IsMovieActive() && gScreens.mode != kScreenModeBattle) RepaintMovie();
    UiFrontEnd().drawChatWindow();
    // The battle screen's frame draws the popup and the banner over its view.
    if (gScreens.mode != kScreenModeBattle) DrawScreenOverlays();
    if (IsScreenShaded()) DrawScreenShade();
    // Comes last so that the progress box is neither covered nor darkened by the shade.
    DrawTransferProgress();
}

// The 64-bit arguments matter: 30,000,000 * 100 is 3,000,000,000, more than 32 signed bits hold.
// The result is cut, not rounded, so 2 of 3 gives 66, and it is not limited to 100.
int TransferPercent(int64_t done, int64_t total) {
    if (total <= 0) return 0;
    return static_cast<int>(done * 100 / total);
}

void BeginTransferProgress(const char* caption, int32_t total) {
    gScreens.transfer.total = total;
    gScreens.transfer.done = 0;
    gScreens.transfer.caption = caption;
    gScreens.transfer.dirty = true;
}

void SetTransferProgress(int32_t done) {
    gScreens.transfer.done = done;
    gScreens.transfer.dirty = true;
}

void DrawTransferProgress() {
    TransferBox& t = gScreens.transfer;
    // Drawn once per change. While the game is suspended the mark stays set, so the change is
    // drawn afterwards.
    if (UiBattle().isGameSuspended() || !t.dirty) return;
    t.dirty = false;
    const Rect r = CentreIn(ScreenPortRect(), 400, 30);
    DrawBevelBox(r);
    if (t.total > 0) {
        char text[320];
        // With 512 of 2048 done the text begins "25% : " and the caption follows, cut at 256 bytes
        // so that it fits the buffer beside the number.
        std::snprintf(text, sizeof text, "%d%%%s%.256s", TransferPercent(t.done, t.total),
                      t.caption != nullptr ? " : " : "", t.caption != nullptr ? t.caption : "");
        const Rect inner{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3};
        DrawTextShadowed(text, &inner, GetPaletteColor(240, 255), 12, 0, false, 0, nullptr);
    }
}

void ResetBeginFlags() {
    gScreens.localWaiting = gScreens.peerReady = false;
    for (void (*clear)() : gBeginFlagClearers) clear();
}

// Null and repeats are ignored, so a caller may register again and its function still runs once
// per reset.
void AddBeginFlagsClearer(void (*clear)()) {
    if (clear == nullptr) return;
    for (void (*known)() : gBeginFlagClearers)
        if (known == clear) return;
    gBeginFlagClearers.push_back(clear);
}
bool IsLocalWaitingToBegin() { return gScreens.localWaiting; }
void SetLocalWaitingToBegin(bool flag) { gScreens.localWaiting = flag; }
bool IsPeerReadyToBegin() { return gScreens.peerReady; }
void SetPeerReadyToBegin(bool flag) { gScreens.peerReady = flag; }
// Only -1 means none; 0 is a valid value, so GetListDoubleClick must not be tested for zero
// instead.
bool HasListDoubleClick() { return gScreens.listDoubleClick != -1; }
int GetListDoubleClick() { return gScreens.listDoubleClick; }
void SetListDoubleClick(int value) { gScreens.listDoubleClick = value; }

void ResetScreenManagerForTests() {
    DestroyAllScreens();
    if (gScreens.frame != nullptr) ReleaseResource(gScreens.frame);
    // The screens and the frame are released above because this assignment forgets their state. It
    // also sets the switching flag and clears the port flag, so input is dropped again as at
    // process start.
    gScreens = ScreenManagerState{};
    gBeginFlagClearers.clear();
    for (ScreenMaker& m : gMakers) m = nullptr;
    gSpecial = SpecialModeHandlers{};
}
