#pragma once
// What the interface kit needs of the layers above it: the battle (its clock,
// the suspension flag, the view and the battle screen's input), the front end
// (the chat window and the game set-up record) and the network session. Each
// hook starts as the least behaviour (noted on each, with the subsystem that
// replaces it); the owning layer installs its own at start-up. Main thread
// only.
#include <cstdint>
#include <string>

#include "core/Rect.h"

struct InputEvent;

// --- the battle (battle/sim, battle/view) ------------------------------------------

// The battle clock's running and single-step flags, as the first popup of a
// row saves them.
struct SavedBattleClock {
    uint8_t running = 0;
    uint8_t singleStep = 0;
};

struct UiBattleHooks {
    // The game is suspended (the window was deactivated): movie modes wait,
    // the screen port is not cleared, banner and transfer box are not drawn.
    // Least: never.
    bool (*isGameSuspended)() = nullptr;
    // The battle clock, stopped while most popups are open. Least: there is
    // no clock (saved as stopped; stop and restore do nothing).
    SavedBattleClock (*saveClock)() = nullptr;
    void (*stopClock)() = nullptr;
    void (*restoreClock)(const SavedBattleClock& saved) = nullptr;
    // Input of the battle screen (mode 10). Least: ignored.
    void (*battleKey)(InputEvent* event) = nullptr;
    void (*battleMouseDown)(InputEvent* event) = nullptr;
    void (*battleMouseUp)(InputEvent* event) = nullptr;
    void (*battleWheel)(InputEvent* event) = nullptr;
    // Where the battle view lies on the screen. Least: the screen port's
    // rectangle (1024 x 768 without a port).
    Rect (*viewRect)() = nullptr;
    // The battle's overview panel: whether it is shown and where. Least: never shown.
    bool (*isOverviewPanelShown)() = nullptr;
    Rect (*overviewPanelRect)() = nullptr;
    // A popup opened or closed: the next battle frame is drawn whole. Least: nothing.
    void (*redrawViewWhole)() = nullptr;
    // The painted frame of screen mode 10 while the game is not suspended,
    // with the popup and the status banner over the view. Least: nothing.
    void (*drawBattleScreen)() = nullptr;
};

// Installs the members that are set; the others stay as they are.
void InstallUiBattleHooks(const UiBattleHooks& hooks);
// Every member back to its least form.
void ResetUiBattleHooks();
// The hooks in force, every member set.
const UiBattleHooks& UiBattle();
const UiBattleHooks& LeastUiBattleHooks();

// --- the front end (frontend) ----------------------------------------------------------

// What the screens read of the game set-up record.
struct UiGameSetupValues {
    bool networkGame = false;
    int32_t gameKind = 0;  // 4: a boot-camp lesson
    uint8_t side = 0;
    std::string fileName;  // the game file's name in the saved-games folder
    std::string fullPath;  // and its full path
};

struct UiFrontEndHooks {
    // The chat window that lies over every screen. Least: there is none, so it
    // is never open, and showing, keys, mouse and the chat button do nothing.
    bool (*isChatWindowOpen)() = nullptr;
    void (*showChatWindow)(bool show) = nullptr;
    // Sees every key event first.
    void (*chatWindowKey)(const InputEvent* event) = nullptr;
    // Takes every mouse event while the window is open.
    void (*chatWindowMouse)(InputEvent* event) = nullptr;
    // The screens' chat button: sees a press first in network games.
    void (*clickChatButton)(InputEvent* event) = nullptr;
    void (*freeChatButton)() = nullptr;
    // The game set-up record: fills `out` and returns true while a record
    // exists. Least: there is none (false).
    bool (*readGameSetup)(UiGameSetupValues* out) = nullptr;
    // The chat window's picture, drawn in every painted frame over the screen
    // and under the popup and the status banner. Least: nothing.
    void (*drawChatWindow)() = nullptr;
    // The screens' chat button at (x, y), its blinking, and the chat window's
    // place. Least: nothing.
    void (*createChatButton)(int x, int y) = nullptr;
    void (*setChatButtonBlink)(bool on) = nullptr;
    void (*blinkChatButton)() = nullptr;
    void (*setChatWindowRect)(const Rect* rect) = nullptr;
    // Called once at the end of every switch into a screen mode (entering the
    // same mode again included), with the mode entered; the front end tells
    // the network peer. Least: nothing.
    void (*screenModeEntered)(int mode) = nullptr;
};

void InstallUiFrontEndHooks(const UiFrontEndHooks& hooks);
void ResetUiFrontEndHooks();
const UiFrontEndHooks& UiFrontEnd();
const UiFrontEndHooks& LeastUiFrontEndHooks();

// --- the network session (net) ------------------------------------------------------------

struct UiNetworkHooks {
    // A dismissed battle message: whether the peer is not yet ready, and the
    // banner that then says so. Least: the peer is always ready.
    bool (*peerNotReady)() = nullptr;
    void (*showPeerWaitBanner)() = nullptr;
    // Pause reasons of a network game in play (see NetSetPauseCode). Least: nothing.
    void (*setPauseCode)(int code, int leaving) = nullptr;
};

void InstallUiNetworkHooks(const UiNetworkHooks& hooks);
const UiNetworkHooks& UiNetwork();
const UiNetworkHooks& LeastUiNetworkHooks();
void ResetUiNetworkHooks();
