/*
 * Links the front end to the interface kit below it and to the application above it.
 * InstallFrontEndUiHooks fills one table with the chat window functions and a reader of the set-up
 * record, then hands it down in a single call. The upward hooks live in gApp, which starts with
 * two do-nothing functions and is later changed in place, so screens can use it before the
 * application has installed its own.
 */
#include "frontend/FrontEndHooks.h"

#include "frontend/ChatWindow.h"
#include "frontend/GameSetup.h"
#include "ui/UiHooks.h"

namespace {
// Without a record, out stays untouched and only the false result tells the caller.
bool ReadGameSetup(UiGameSetupValues* out) {
    const GameSetup* setup = GetGameSetup();
    if (setup == nullptr) return false;
    out->networkGame = setup->networkGame != 0;
    out->gameKind = setup->gameKind;
    out->side = setup->side;
    out->fileName = setup->fileName;
    out->fullPath = setup->fullPath;
    return true;
}

void NoQuestion() {}
bool NeverQuitting() { return false; }

FrontEndAppHooks gApp{NoQuestion, NeverQuitting};

void ClickChatButtonHook(InputEvent* event) { ClickChatButton(event); }
// The mode just entered is the current one, which the notice reads.
void ScreenModeEntered(int) { NotifyPeerOfScreenMode(); }
}  // namespace

void InstallFrontEndUiHooks() {
    UiFrontEndHooks h;
    h.isChatWindowOpen = IsChatWindowOpen;
    h.showChatWindow = ShowChatWindow;
    h.chatWindowKey = HandleChatKey;
    h.chatWindowMouse = ChatWindowMouse;
    h.clickChatButton = ClickChatButtonHook;
    h.freeChatButton = FreeChatButton;
    h.readGameSetup = ReadGameSetup;
    h.drawChatWindow = DrawChatWindow;
    h.screenModeEntered = ScreenModeEntered;
    h.createChatButton = CreateChatButton;
    h.setChatButtonBlink = SetChatButtonBlink;
    h.blinkChatButton = BlinkChatButton;
    h.setChatWindowRect = SetChatWindowRect;
    InstallUiFrontEndHooks(h);
}

const FrontEndAppHooks& FrontEndAppHooksInForce() { return gApp; }
const FrontEndAppHooks& LeastFrontEndAppHooks() {
    static const FrontEndAppHooks least{NoQuestion, NeverQuitting};
    return least;
}
void ResetFrontEndAppHooks() { gApp = LeastFrontEndAppHooks(); }

void InstallFrontEndAppHooks(const FrontEndAppHooks& hooks) {
    // A null member is skipped, so an install cannot put a null into gApp and its users can call
    // through it unchecked.
    if (hooks.confirmQuit) gApp.confirmQuit = hooks.confirmQuit;
    if (hooks.isQuitting) gApp.isQuitting = hooks.isQuitting;
}

const FrontEndAppHooks& FrontEndApp() { return gApp; }
