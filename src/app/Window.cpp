/*
 * Turns the platform's messages into commands, window changes and game input, and runs the
 * battle's frame. PumpMessages offers each message to the accelerator table and otherwise hands it
 * to WindowProc, which acts at once or puts keys and mouse input in a locked queue.
 * DrainInputQueue later translates the queued messages into input events and sends them through
 * the replaceable routes in gRoutes. Losing activation suspends the game and gaining it resumes
 * the game, while RunBattleFrame pumps messages before it steps the battle. The window's title and
 * icon are read by RegisterMainWindowClass, and the accelerators by InitInputAndKeys, so both
 * belong before the steps that use them.
 */
#include "app/Window.h"

#include "strategic/screens/StrategicMapView.h"

#include <cstdio>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "app/MenuCommands.h"
#include "app/ShellState.h"
#include "core/AppServices.h"
#include "gfx/Direct3D.h"
#include "core/Errors.h"
#include "gfx/Cursors.h"
#include "gfx/GraphicsPort.h"
#include "core/MessageModifiers.h"
#include "core/ResourceLibrary.h"
#include "core/Settings.h"
#include "core/SystemInfo.h"
#include "sound/SoundThread.h"
#include "frontend/ChatWindow.h"
#include "frontend/CommandScreen.h"
#include "frontend/GameSetup.h"
#include "ui/PointerMode.h"
#include "ui/MessageBoxes.h"
#include "ui/ModalDialog.h"
#include "ui/Movies.h"
#include "ui/ScreenManager.h"
#include "rules/BattleFrameClock.h"
#include "battle/sim/BattleState.h"
#include "battle/view/BattleView.h"
#include "battle/view/controls/InputEntry.h"
#include "net/NetworkSession.h"
#include "platform/clock.h"
#include "platform/message_modifiers.h"

namespace {
constexpr const char* kDefaultClassName = "RFX3AppWindow";
constexpr int kAcceleratorTableId = 247;

// One key combination and the menu command it stands for. The modifiers are compared as a whole,
// so an entry for Ctrl does not answer to Ctrl+Shift.
struct Accelerator {
    uint32_t vk = 0;
    uint16_t modifiers = 0;
    int command = 0;
};

struct WindowState {
    std::string className;
    std::string title;
    bool classRegistered = false;
    // The class's icon (resource 336); none when it could not be read.
    CursorImage icon;
    bool hasIcon = false;
    // Set when the loss of activation suspends the game and cleared when it resumes, so neither
    // set of steps runs twice in a row.
    bool suspended = false;
    // Set by a keypad digit's key-down, so that the digit's character message is dropped and the
    // key acts once.
    bool keypadDigitPending = false;
    // True when DisableScreenSaver itself turned the saver off; a saver that was already off is
    // not turned on later.
    bool screenSaverOff = false;
    bool swallowNextChar = false;
    std::vector<Accelerator> accelerators;
    // Battle frame.
    bool battleFrameBusy = false;
    // Tick count at the start of the current battle frame; RunUnitFrame measures the frame's cost
    // from it.
    uint32_t battleFrameStart = 0;
    uint32_t lastUnitFrame = 0;
    uint32_t lastLogExpiry = 0;
};
WindowState gWin;

// The queue's lock is re-entrant: a routed event may run a nested pump that
// queues new input on the same thread while the drain holds the lock.
std::recursive_mutex gQueueLock;
// A singly linked list that owns its nodes. Head and tail are both null when it is empty, and all
// three variables are used under gQueueLock.
InputQueueNode* gQueueHead = nullptr;
InputQueueNode* gQueueTail = nullptr;
int gQueueLength = 0;

InputRoutes DefaultRoutes() {
    InputRoutes r;
    r.routeKey = RouteKeyEvent;
    r.routeMouse = RouteMouseEvent;
    // The battle's keys act in mode 10, the strategic map's in mode 17.
    r.scrollViewByKey = [](uint32_t key) {
        if (GetScreenMode() == kScreenModeStrategic) ScrollStrategicViewByKey(key);
        else ScrollViewByKey(key);
    };
    r.isChatLineOpen = IsChatInputOpen;
    r.chatLineKey = ChatLineKey;
    r.isChatWindowOpen = IsChatWindowOpen;
    r.chatWindowKey = HandleChatKey;
    return r;
}
InputRoutes gRoutes = DefaultRoutes();

// The caller holds gQueueLock. The tail must be cleared with the head, because QueueInputMessage
// tests the tail to decide whether a node starts a new list and would otherwise link to a deleted
// node.
void FreeQueueLocked() {
    if (gQueueHead != nullptr) {
        DeleteNextNodes(gQueueHead);
        delete gQueueHead;
    }
    gQueueHead = gQueueTail = nullptr;
    gQueueLength = 0;
}

// These keys scroll the view even while a chat is open, unlike the letters W, A, S and D.
bool IsNavigationKey(uint32_t k) {
    return k == VK_PRIOR || k == VK_NEXT || k == VK_END || k == VK_HOME || k == VK_LEFT || k == VK_UP ||
           k == VK_RIGHT || k == VK_DOWN;
}

bool IsChatOpen() { return gRoutes.isChatLineOpen() || gRoutes.isChatWindowOpen(); }

// What the system does with a message the procedure leaves alone. Alt+F4 is
// the one default the game relies on: it is the Close command.
intptr_t DefaultProcessing(uint32_t message, uint32_t wParam, uint32_t) {
    // The close is posted, not run here, so it comes back through the pump and reaches ConfirmQuit
    // like any other close command.
    if (message == WM_SYSKEYDOWN && wParam == VK_F4) PlatformPostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    return 0;
}

void OnActivateApp(bool active, uint32_t wParam, uint32_t lParam) {
    bool windowed = IsWindowed();
    if (active) {
        // A window that kept running in the background has nothing to resume; the steps below are
        // for a game that was really suspended or is full screen.
        if (windowed && !gWin.suspended) {
            DefaultProcessing(WM_ACTIVATEAPP, wParam, lParam);
            return;
        }
        gWin.suspended = false;
        ResumeSound();
        ClearPointerMode();
        SetupSystemMenu();
        RefreshSetupListsOnActivate();
        SelectCursor(0);
        ResumeSuspendedGame();
        if (IsMovieActive()) RunMovie();
        PlatformRestoreWindow();
        return;
    }
    // A second loss of activation must not stop the sound, the movie and the game again.
    if (gWin.suspended) return;
    // A windowed game keeps running in the background.
    if (windowed && !PlatformIsWindowMinimized()) return;
    SetupSystemMenu();
    gWin.suspended = true;
    if (IsMovieActive()) StopMovie();
    SuspendSound();
    SuspendGame();
    // Drawing contexts still open on the ports are ended before the window is minimized.
    EndAllPortDCs();
    if (IsModalDialogOpen() || IsMessageBoxShowing()) RestoreScreenSaver();
    PlatformMinimizeWindow();
}

void MakeEvent(InputEvent* e, int16_t kind, int32_t key, int32_t x, int32_t y, uint16_t modifiers) {
    e->kind = kind;
    e->key = key;
    e->x = x;
    e->y = y;
    e->modifiers = modifiers;
}

// Offers a key-down to the accelerator table; true when it became a command.
bool TranslateAccelerator(const PlatformMessage& m) {
    if (m.message != WM_KEYDOWN && m.message != WM_SYSKEYDOWN) return false;
    uint16_t mods = GetModifierBits();
    for (const Accelerator& a : gWin.accelerators) {
        if (a.vk == m.wParam && a.modifiers == mods) {
            // The command goes straight to WindowProc instead of being posted, so it runs while
            // the modifiers of its own key press are still set.
            WindowProc(WM_COMMAND, static_cast<uint32_t>(a.command) & 0xFFFFu, 0);
            return true;
        }
    }
    return false;
}

}  // namespace

// --- Window -------------------------------------------------------------------

void RegisterMainWindowClass() {
    gWin.className = GetStringRef(30550);
    gWin.title = GetStringRef(30551);
    // The window shows no icon rather than the game not starting.
    std::string error;
    gWin.hasIcon = LoadIconResource(kWindowIconId, &gWin.icon, &error);
    if (!gWin.hasIcon)
        std::fprintf(stderr, "The window icon could not be read (%s); the window shows none.\n", error.c_str());
    // From here on the class name and title read above are used in place of the fallbacks.
    gWin.classRegistered = true;
}

const char* GetWindowClassName() {
    return gWin.classRegistered ? gWin.className.c_str() : kDefaultClassName;
}

// Gives the position and size of a window for a wanted size and the desktop's work area. Full
// screen keeps the wanted size and leaves the position alone. A window of 1024 by 768 in a work
// area of 1920 by 1040 is centred at x 448 and y 136.
WindowPlacement ComputeWindowPlacement(int width, int height, bool windowed, int workWidth, int workHeight) {
    WindowPlacement p;
    if (!windowed) {
        p.width = width;
        p.height = height;
        p.fullscreen = true;
        return p;
    }
    if (workWidth < 0) workWidth = -workWidth;
    if (workHeight < 0) workHeight = -workHeight;
    // Only a size that fills the work area both ways becomes borderless. If just one side is too
    // large, that side is cut to the work area and the other is centred: 2000 by 768 in 1920 by
    // 1040 gives x 0, width 1920 and y 136.
    if (width >= workWidth && height >= workHeight) {
        p.width = workWidth;
        p.height = workHeight;
        p.borderless = true;
        return p;
    }
    if (width < workWidth) {
        p.x = (workWidth - width) / 2;
    } else {
        p.x = 0;
        width = workWidth;
    }
    if (height <= workHeight) {
        p.y = (workHeight - height) / 2;
    } else {
        p.y = 0;
        height = workHeight;
    }
    p.width = width;
    p.height = height;
    return p;
}

bool CreateMainWindow() {
    int width = GetSettingInt(kSetScreenX);
    int height = GetSettingInt(kSetScreenY);
    // The settings file is outside input: a size that cannot be a window
    // falls back to the design size.
    if (width < 320 || width > 16384 || height < 200 || height > 16384) {
        // Both sides are replaced even if one was acceptable, so 1920 by 100 becomes 1024 by 768
        // and not a mixture.
        width = 1024;
        height = 768;
    }
    bool windowed = GetSettingBool(kSetWindowed);
    int wx = 0, wy = 0, ww = width, wh = height;
    // The work area is asked for only in windowed mode. If it cannot be had, the wanted size
    // stands in for it, and the placement then comes out borderless at that size.
    if (windowed && !PlatformWorkArea(&wx, &wy, &ww, &wh)) {
        ww = width;
        wh = height;
    }
    WindowPlacement p = ComputeWindowPlacement(width, height, windowed, ww, wh);
    unsigned flags = 0;
    if (p.fullscreen) flags |= kPlatformWindowFullscreen;
    if (p.borderless) flags |= kPlatformWindowBorderless;
    // The title is read directly from the resources if the class was not registered first.
    std::string title = gWin.classRegistered ? gWin.title : std::string(GetStringRef(30551));
    if (!PlatformCreateWindow(title, p.x, p.y, p.width, p.height, flags)) return false;
    // The icon is set after creation because it needs an existing window.
    if (gWin.hasIcon) PlatformSetWindowIcon(gWin.icon.pixels.data(), gWin.icon.width, gWin.icon.height);
    return true;
}

bool ShowMainWindow() {
    if (PlatformWindowHandle() == nullptr) return false;
    PlatformShowWindow();
    PlatformRaiseWindow();
    return true;
}

SDL_Window* GetMainWindow() { return PlatformWindowHandle(); }

// True only for the game's own window; null or another window counts as not minimized.
bool IsMainWindowMinimized(SDL_Window* window) {
    return window != nullptr && window == PlatformWindowHandle() && PlatformIsWindowMinimized();
}

bool IsGameMinimized() { return IsMainWindowMinimized(GetMainWindow()); }

// The game draws every frame from the main loop; there is nothing to invalidate.
void RepaintMainWindow() {}
// The window has no system menu of its own on this platform.
void SetupSystemMenu() {}
void ValidateMainWindow() {}

// Handles one message and returns 0, or 1 where the cursor has been set. PumpMessages and
// TranslateAccelerator call it directly, so a handler may run a nested pump before it returns.
intptr_t WindowProc(uint32_t message, uint32_t wParam, uint32_t lParam) {
    switch (message) {
        case WM_CREATE:
        case WM_WININICHANGE:
        case WM_DISPLAYCHANGE:
            return 0;
        case WM_DESTROY:
            ShutdownApplication();
            return 0;
        case WM_SETFOCUS:
            // The focus state is set first, since the key, button and cursor cases below depend on
            // it.
            SetWindowFocus(true);
            ShowGameCursor();
            PlatformShowCursor(IsCursorShown());
            return DefaultProcessing(message, wParam, lParam);
        case WM_KILLFOCUS:
            SetWindowFocus(false);
            return DefaultProcessing(message, wParam, lParam);
        case WM_PAINT:
            // The game's drawing happens in the main loop, never here.
            if (!gWin.suspended && !IsFatalErrorInProgress() && !IsMessageBoxShowing() && !IsDeviceLost()) {
                ValidateMainWindow();
            }
            return 0;
        case WM_ACTIVATEAPP:
            OnActivateApp(wParam != 0, wParam, lParam);
            return 0;
        case WM_SETCURSOR:
            // wParam: whether the pointer is over the game's window.
            if (wParam != 0) {
                ShowGameCursor();
                return 1;
            }
            // With the pointer outside and the focus elsewhere, the system's cursor comes back; a
            // suspended game leaves the cursor alone.
            if (!gWin.suspended && !HasWindowFocus()) {
                RestoreSystemCursor();
                return 1;
            }
            return DefaultProcessing(message, wParam, lParam);
        case WM_KEYDOWN:
        case WM_CHAR:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
            // Without the focus, or under a modal dialog, keys and clicks are not queued, so they
            // cannot act on the game behind the dialog.
            if (HasWindowFocus() && !IsModalDialogOpen()) {
                QueueInputMessage(message, wParam, lParam);
                return 0;
            }
            return DefaultProcessing(message, wParam, lParam);
        case WM_MOUSEWHEEL:
            // The wheel is queued without the focus and dialog test that keys and buttons pass.
            QueueInputMessage(message, wParam, lParam);
            return 0;
        case WM_KEYUP:
            // Releasing Shift ends the waypoint entry at once and does not wait for the queue to
            // be drained.
            if (HasWindowFocus() && wParam == VK_SHIFT) EndWaypointEntry(wParam);
            return DefaultProcessing(message, wParam, lParam);
        case WM_COMMAND:
            DispatchMenuCommand(static_cast<int>(wParam & 0xFFFFu));
            return 0;
        case WM_SYSCOMMAND:
            // The system uses the low four bits of a system command for itself, so they are masked
            // off: 0xF061 is still SC_CLOSE, 0xF060.
            switch (wParam & 0xFFF0u) {
                case SC_CLOSE:
                    ConfirmQuit();
                    return 0;
                case SC_RESTORE:
                    PlatformRaiseWindow();
                    return 0;
                case SC_MOUSEMENU:
                case SC_KEYMENU:
                case SC_SCREENSAVE:
                case SC_MONITORPOWER:
                    if (!gWin.suspended) return 0;
                    return DefaultProcessing(message, wParam, lParam);
                default:
                    return DefaultProcessing(message, wParam, lParam);
            }
        case WM_TIMER:
            return 0;
        case WM_INITMENU:
            SetupSystemMenu();
            return 0;
        default:
            return DefaultProcessing(message, wParam, lParam);
    }
}

// --- Input --------------------------------------------------------------------

void InitInputAndKeys() {
    // The mouse buttons are never swapped on this platform's event source:
    // SDL reports the logical buttons.
    SetMouseButtonPair(VK_LBUTTON, VK_RBUTTON);
    // Cleared first, so that a second call rebuilds the table instead of doubling its entries.
    gWin.accelerators.clear();
    if (const std::vector<AcceleratorEntry>* table = GetAcceleratorTable(kAcceleratorTableId)) {
        for (const AcceleratorEntry& e : *table) {
            uint32_t vk = PlatformVkFromKeyName(e.key);
            // A key name with no key code on this platform is left out, and its command then has
            // no shortcut.
            if (vk == 0) continue;
            gWin.accelerators.push_back({vk, static_cast<uint16_t>(e.modifiers), e.command});
        }
    }
    LoadKeyTable();
    // Must follow LoadKeyTable, which fills the pairs handed over here.
    SetOrderHotKeys(GetKeyTable());
}

// Handles every waiting message and returns 1, or raises the quit flag and returns 0 at WM_QUIT,
// leaving later messages unread.
int PumpMessages() {
    PlatformPumpEvents();
    // What the sound thread hands to the main thread (boxes, setting writes)
    // arrives like a posted message.
    RunSoundThreadMainThreadTasks();
    PlatformMessage m;
    // Each message is offered and handed on with the modifier keys held when
    // it was made (a Ctrl released within the same frame still counts).
    struct MessageModifiers {
        // The previous modifiers are put back on every way out, the quit return included, so a
        // nested pump does not disturb the message its caller is still handling.
        int old = SetMessageModifierBits(-1);
        ~MessageModifiers() { SetMessageModifierBits(old); }
    } scope;
    while (PlatformPeekMessage(&m)) {
        SetMessageModifierBits(PlatformPeekedMessageModifiers());
        if (m.message == WM_QUIT) {
            RaiseQuitFlag();
            return 0;
        }
        // A key that became a command types no character.
        if (m.message == WM_CHAR && gWin.swallowNextChar) {
            gWin.swallowNextChar = false;
            continue;
        }
        // Any other message ends the wait, so only a character that comes directly after the
        // command's key is dropped and later typing is kept.
        gWin.swallowNextChar = false;
        if (TranslateAccelerator(m)) {
            gWin.swallowNextChar = true;
            continue;
        }
        WindowProc(m.message, m.wParam, m.lParam);
    }
    return 1;
}

// The mutex is a static object and needs no set-up. DeleteInputQueueLock likewise only empties the
// queue, and the lock stays usable.
void InitInputQueueLock() {}

void DeleteInputQueueLock() {
    std::lock_guard<std::recursive_mutex> lock(gQueueLock);
    FreeQueueLocked();
}

void QueueInputMessage(uint32_t message, uint32_t wParam, uint32_t lParam) {
    std::lock_guard<std::recursive_mutex> lock(gQueueLock);
    InputQueueNode* node = new (std::nothrow) InputQueueNode;
    if (node == nullptr) {
        // When memory runs out, the whole waiting queue is dropped along with the new message.
        FreeQueueLocked();
        return;
    }
    node->message = message;
    node->wParam = wParam;
    node->lParam = lParam;
    // The modifiers are stored with the message because the drain comes later, when the keys may
    // have been released.
    node->modifiers = GetModifierBits();
    if (gQueueTail == nullptr) gQueueHead = node;
    else gQueueTail->next = node;
    gQueueTail = node;
    ++gQueueLength;
}

// Translates the queued messages in order of arrival. The nodes are freed only after the loop,
// since the link to the next one is read after a handler has run.
void DrainInputQueue() {
    std::lock_guard<std::recursive_mutex> lock(gQueueLock);
    // Only what was queued before the drain began is handed on; messages a
    // nested pump queues meanwhile are dropped with the rest at the end.
    InputQueueNode* last = gQueueTail;
    for (InputQueueNode* n = gQueueHead; n != nullptr; n = n->next) {
        // The translation reads the modifier keys of the message's own time.
        const int old = SetMessageModifierBits(n->modifiers);
        TranslateInputMessage(n->message, n->wParam, n->lParam);
        SetMessageModifierBits(old);
        if (n == last) break;
    }
    FreeQueueLocked();
}

int InputQueueLength() {
    std::lock_guard<std::recursive_mutex> lock(gQueueLock);
    return gQueueLength;
}

void TranslateInputMessage(uint32_t message, uint32_t wParam, uint32_t lParam) {
    InputEvent e;
    // Each half of lParam is a signed 16-bit coordinate, so points left of or above the window
    // stay negative: 0x0010FFFB gives x -5 and y 16.
    int32_t x = static_cast<int16_t>(lParam & 0xFFFFu);
    int32_t y = static_cast<int16_t>(lParam >> 16);
    switch (message) {
        case WM_KEYDOWN: {
            uint32_t k = wParam;
            if (k >= '0' && k <= '9') {
                // Without Ctrl the character message that follows carries the digit.
                uint16_t mods = GetModifierBits();
                if (mods & kModCtrl) {
                    MakeEvent(&e, kInputKeyDown, static_cast<int32_t>(k), 0, 0, mods);
                    gRoutes.routeKey(&e);
                }
                return;
            }
            // Delete is routed before the chat test below, so it also reaches the key route while
            // a chat is open.
            if (k == VK_DELETE) {
                MakeEvent(&e, kInputKeyDown, static_cast<int32_t>(k), 0, 0, GetModifierBits());
                gRoutes.routeKey(&e);
                return;
            }
            // Keypad 1 to 9 without 5 either types into an open chat or scrolls. Keypad 7 is 0x67,
            // which gives '1' plus 6, the character '7'. Keys 0 and 5 do nothing here and act
            // through their character message.
            if (k >= VK_NUMPAD0 + 1 && k <= VK_NUMPAD9 && k != VK_NUMPAD0 + 5) {
                gWin.keypadDigitPending = true;
                int32_t digit = static_cast<int32_t>('1' + (k - (VK_NUMPAD0 + 1)));
                MakeEvent(&e, kInputChar, digit, 0, 0, GetModifierBits());
                // The chat line comes before the chat window; the view scrolls only when neither
                // is open.
                if (gRoutes.isChatLineOpen()) gRoutes.chatLineKey(&e);
                else if (gRoutes.isChatWindowOpen()) gRoutes.chatWindowKey(&e);
                else gRoutes.scrollViewByKey(k);
                return;
            }
            if (IsNavigationKey(k)) {
                gRoutes.scrollViewByKey(k);
                return;
            }
            // The letters below belong to the text being typed while a chat is open, so they must
            // not move the view.
            if (IsChatOpen()) return;
            switch (k) {
                case 'A': gRoutes.scrollViewByKey(VK_LEFT); break;
                case 'D': gRoutes.scrollViewByKey(VK_RIGHT); break;
                case 'S': gRoutes.scrollViewByKey(VK_DOWN); break;
                case 'W': gRoutes.scrollViewByKey(VK_UP); break;
                default: break;
            }
            return;
        }
        case WM_CHAR:
            // Only a digit uses up the pending mark; other characters pass on to the key route and
            // leave it set.
            if (gWin.keypadDigitPending && wParam >= '0' && wParam <= '9') {
                // The keypad key already acted.
                gWin.keypadDigitPending = false;
                return;
            }
            MakeEvent(&e, kInputChar, static_cast<int32_t>(wParam), 0, 0, GetModifierBits());
            gRoutes.routeKey(&e);
            return;
        case WM_LBUTTONDOWN:
            MakeEvent(&e, kInputButtonDown, 0, x, y, GetModifierBits());
            gRoutes.routeMouse(&e);
            return;
        case WM_RBUTTONDOWN:
            // Both buttons share one event kind, and the right one is told apart by this added
            // bit. Releases carry only the release and button bits, without the keys held.
            MakeEvent(&e, kInputButtonDown, 0, x, y, static_cast<uint16_t>(GetModifierBits() + kModRightButton));
            gRoutes.routeMouse(&e);
            return;
        case WM_LBUTTONUP:
            MakeEvent(&e, kInputButtonUp, 0, x, y, kModRelease);
            gRoutes.routeMouse(&e);
            return;
        case WM_RBUTTONUP:
            MakeEvent(&e, kInputButtonUp, 0, x, y, kModRelease | kModRightButton);
            gRoutes.routeMouse(&e);
            return;
        case WM_MOUSEWHEEL:
            // The wheel's turn is the signed upper half of wParam and travels in the key field:
            // 0xFF880000 gives -120, one notch back.
            MakeEvent(&e, kInputWheel, static_cast<int16_t>(wParam >> 16), x, y, 0);
            gRoutes.routeMouse(&e);
            return;
        default:
            return;
    }
}

// Replaces the receivers of translated input. A null member takes the default route, so a record
// with all members null restores the normal routing.
void SetInputRoutes(const InputRoutes& routes) {
    InputRoutes d = DefaultRoutes();
    gRoutes.routeKey = routes.routeKey ? routes.routeKey : d.routeKey;
    gRoutes.routeMouse = routes.routeMouse ? routes.routeMouse : d.routeMouse;
    gRoutes.scrollViewByKey = routes.scrollViewByKey ? routes.scrollViewByKey : d.scrollViewByKey;
    gRoutes.isChatLineOpen = routes.isChatLineOpen ? routes.isChatLineOpen : d.isChatLineOpen;
    gRoutes.chatLineKey = routes.chatLineKey ? routes.chatLineKey : d.chatLineKey;
    gRoutes.isChatWindowOpen = routes.isChatWindowOpen ? routes.isChatWindowOpen : d.isChatWindowOpen;
    gRoutes.chatWindowKey = routes.chatWindowKey ? routes.chatWindowKey : d.chatWindowKey;
}

// --- Screen saver and IME ------------------------------------------------------

void DisableScreenSaver() {
    gWin.screenSaverOff = false;
    if (!PlatformIsScreenSaverEnabled()) return;
    PlatformSetScreenSaverEnabled(false);
    gWin.screenSaverOff = true;
    SetSetting(kSetSave, 1);
}

void RestoreScreenSaver() {
    // The system's saver is touched only if DisableScreenSaver turned it off, which keeps a user's
    // own choice to have none.
    if (!gWin.screenSaverOff) return;
    PlatformSetScreenSaverEnabled(true);
    gWin.screenSaverOff = false;
    SetSetting(kSetSave, 0);
}

// There is no input method control here, so loading reports failure and the three calls below do
// nothing.
bool LoadIMEControl() { return false; }
void EnableIME() {}
void DisableIME() {}
void UnloadIMEControl() {}

// --- Waiting, quitting and the battle frame -------------------------------------

void PumpWhileSuspended() {
    // Pumping once before the test lets a waiting activation message change the suspended state
    // first.
    PumpMessages();
    // A quit asked for while suspended ends the wait too, so the start-up can
    // run to its end and the main loop can act on it.
    while (IsGameSuspended() && !IsQuitFlagRaised() && !IsQuitRequested()) {
        PumpMessages();
        // The short sleep keeps the wait from taking a whole processor while still answering
        // messages quickly.
        PlatformSleepMs(5);
    }
}

// Asks whether to quit, with the screen shaded and a running movie paused. Yes leaves the network
// game, ends the battle and raises the quit request for others to act on; no undoes the shade and
// the pause. Once a quit is requested, further closes are ignored.
void ConfirmQuit() {
    if (IsQuitRequested()) return;
    bool moviePaused = false;
    if (IsMovieRunning()) {
        PauseMovie();
        moviePaused = true;
    }
    SetScreenShade(true);
    if (AskQuit()) {
        if (IsNetworkGameSetup()) {
            // The other side must be told before LeaveNetworkGame ends this side's part in the
            // game.
            if (IsNetworkHost()) NetSendHostControl(14);
            else if (IsNetworkJoiner()) NetSendJoinerControl(14);
            LeaveNetworkGame();
        }
        if (IsInBattle()) {
            // The battle is marked abandoned as well as over, so that a quit can be told from a
            // battle fought to its end.
            SetBattleOver(true);
            SetBattleAbandoned(true);
        }
        SetQuitRequested(true);
        return;
    }
    SetScreenShade(false);
    if (moviePaused) RunMovie();
    // The shade has changed the picture, so all of it is redrawn unless the window is minimized.
    if (!IsGameMinimized()) InvalidateWholeScreen();
}

// Runs one pass of the battle. It returns at once if a frame, a pointer mode step or a team move
// update is already under way, since nested pumps can lead back here.
void RunBattleFrame() {
    if (gWin.battleFrameBusy || IsPointerModeStepInProgress() || IsTeamMoveUpdateInProgress()) return;
    PumpMessages();
    // Tested after the pump, because the messages just handled may have ended the battle,
    // suspended the game or asked to quit.
    if (!IsInBattle() || IsGameSuspended() || IsQuitFlagRaised()) return;
    gWin.battleFrameBusy = true;
    uint32_t now = PlatformTicksMs();
    gWin.battleFrameStart = now;
    ResolvePendingPress(now);
    UpdateBattleViewIfDue(now);
    if (GetPointerMode() != 21) ScrollViewAtScreenEdge();
    UpdateBattleScene();
    BattleUiFrameStep();
    // The unit frame comes last, so the time it measures covers the work of the steps above.
    RunUnitFrameIfDue(now);
    gWin.battleFrameBusy = false;
}

// Drops the pointed soldier if fallen on every call, but expires text log lines only once per
// interval, 1500 ms when there is no battle clock.
void UpdateBattleViewIfDue(uint32_t now) {
    ForgetFallenPointedSoldier();
    BattleFrameClock* clock = GetBattleFrameClock();
    uint32_t interval = clock != nullptr ? static_cast<uint32_t>(clock->viewInterval) : 1500u;
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF9C to 100 is 200
    // ms.
    if (now - gWin.lastLogExpiry >= interval) {
        ExpireTextLogLines();
        gWin.lastLogExpiry = now;
    }
}

void RunUnitFrameIfDue(uint32_t now) {
    if (IsPointerModeStepInProgress() || IsTeamMoveUpdateInProgress()) return;
    BattleFrameClock* clock = GetBattleFrameClock();
    // Without a battle clock there is no frame period, so no unit frame runs.
    if (clock == nullptr) return;
    if (now - gWin.lastUnitFrame >= static_cast<uint32_t>(clock->framePeriod)) RunUnitFrame(now);
}

void RunUnitFrame(uint32_t now) {
    if (!IsGameSuspended() && IsUnitGraphicsReloadPending()) ReloadUnitGraphics();
    // Reads the clock again because the caller's time is the frame's own start and would give
    // zero. A frame begun at 5000 and measured at 5018 reports 18 ms to AdjustRate.
    int elapsed = static_cast<int>(PlatformTicksMs() - gWin.battleFrameStart);
    if (BattleFrameClock* clock = GetBattleFrameClock()) clock->AdjustRate(elapsed);
    // Stores the time passed in, so the next period counts from the start of this frame and not
    // from its end.
    gWin.lastUnitFrame = now;
}

void ResetWindowStateForTests() {
    ResetInputStateForTests();
    ResetCursorsForTests();
    // This also empties the accelerators and forgets the class, title and icon;
    // RegisterMainWindowClass and InitInputAndKeys must run again to restore them.
    gWin = WindowState{};
    gRoutes = DefaultRoutes();
    DeleteInputQueueLock();
    PlatformResetInputState();
}
