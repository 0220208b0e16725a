#pragma once
// The game's window: its creation, the window procedure, the message pump,
// the input queue and the translation of queued messages into input events,
// focus and suspension, the screen-saver switch, and the battle frame that
// waiting loops run outside the main loop.
//
// Input never reaches the screens from inside the window procedure: the
// procedure queues the raw message under a lock and the main loop drains the
// queue once per iteration. The input records and the key and pointer state
// the layers below read are in core/InputState.h; the cursor table and the
// game cursor are in gfx/Cursors.h.
#include <cstdint>
#include <functional>

#include "core/InputState.h"
#include "platform/window.h"

struct SDL_Window;

// One queued window message.
struct InputQueueNode {
    uint32_t message = 0;
    uint32_t wParam = 0;
    uint32_t lParam = 0;
    uint16_t modifiers = 0;  // the modifier keys when the message was made
    InputQueueNode* next = nullptr;
};

// The chain destructor shared by singly linked node types whose link is the
// field `next`: frees every successor of `node` and clears its link. The node
// itself stays (its owner frees it).
template <typename Node>
void DeleteNextNodes(Node* node) {
    if (node == nullptr) return;
    Node* next = node->next;
    node->next = nullptr;
    // Iterative, so that a long chain cannot exhaust the stack.
    while (next != nullptr) {
        Node* after = next->next;
        next->next = nullptr;
        delete next;
        next = after;
    }
}

// --- Window -------------------------------------------------------------------

// Records the class name (string 30550) and the title (string 30551), and
// reads the class's icon (resource 336 of the "icons" section): when it is
// missing or damaged a line on stderr says why and the window gets none.
void RegisterMainWindowClass();
// Creates the window from the ScreenX, ScreenY and Windowed settings and
// gives it the class's icon.
bool CreateMainWindow();
bool ShowMainWindow();
SDL_Window* GetMainWindow();
// The registered class name, or "RFX3AppWindow" before registration.
const char* GetWindowClassName();
bool IsGameMinimized();
bool IsMainWindowMinimized(SDL_Window* window);
void RepaintMainWindow();
void SetupSystemMenu();
void ValidateMainWindow();

// Where the window goes for a requested client size: full screen covers the
// display; windowed uses the work area (see the sizing rules in Window.cpp).
struct WindowPlacement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool fullscreen = false;
    bool borderless = false;
};
WindowPlacement ComputeWindowPlacement(int width, int height, bool windowed, int workWidth, int workHeight);

// The window procedure. Returns 0 for a handled message.
intptr_t WindowProc(uint32_t message, uint32_t wParam, uint32_t lParam);

// --- Input --------------------------------------------------------------------

// Mouse-button pair, accelerator table 247, then the key table.
void InitInputAndKeys();
// Takes every waiting message: accelerators become WM_COMMAND, the rest go to
// the window procedure. WM_QUIT stops the pump and raises the quit flag (0).
int PumpMessages();
void QueueInputMessage(uint32_t message, uint32_t wParam, uint32_t lParam);
void DrainInputQueue();
void TranslateInputMessage(uint32_t message, uint32_t wParam, uint32_t lParam);
// The input-queue lock's life (entry point and the end of the shutdown).
void InitInputQueueLock();
void DeleteInputQueueLock();
// Number of messages waiting in the input queue (tests).
int InputQueueLength();

// Where translated input goes. The defaults are the front end's routing and
// the battle controls; tests install recorders.
struct InputRoutes {
    std::function<void(InputEvent*)> routeKey;
    std::function<void(InputEvent*)> routeMouse;
    std::function<void(uint32_t)> scrollViewByKey;
    std::function<bool()> isChatLineOpen;
    std::function<void(const InputEvent*)> chatLineKey;
    std::function<bool()> isChatWindowOpen;
    std::function<void(const InputEvent*)> chatWindowKey;
};
// Fields left empty keep their defaults; an empty record restores all.
void SetInputRoutes(const InputRoutes& routes);

// --- Screen saver and IME ------------------------------------------------------

void DisableScreenSaver();
void RestoreScreenSaver();
// IME control stays off: the game's text is single-byte.
bool LoadIMEControl();
void EnableIME();
void DisableIME();
void UnloadIMEControl();

// --- Waiting, quitting and the battle frame -------------------------------------

// WaitWhileSuspended's routine (core/AppServices.h): pumps messages until the
// game is no longer suspended or a quit is asked for.
void PumpWhileSuspended();
// Asks whether to quit (string 30389, caption 30014); Yes requests the quit.
void ConfirmQuit();
void RunBattleFrame();
void RunUnitFrameIfDue(uint32_t now);
void RunUnitFrame(uint32_t now);
void UpdateBattleViewIfDue(uint32_t now);

// Forgets the window state, the input state, the cursors, the queue and the
// routes (tests).
void ResetWindowStateForTests();
