#include "frontend/FrontEndHooks.h"

#include "ui/UiHooks.h"
#include "frontend/ChatWindow.h"
#include "frontend/GameSetup.h"

namespace {
bool ReadGameSetup(UiGameSetupValues* out) {
    const GameSetup* setup = GetGameSetup();
    if (setup == nullptr) return false;
    out->networkGame = setup->networkGame != 0;
    out->gameKind = setup->gameKind;
    out->side = setup->side;
    return true;
}
}  // namespace

void InstallFrontEndUiHooks() {
    UiFrontEndHooks h;
    h.isChatWindowOpen = IsChatWindowOpen;
    h.showChatWindow = ShowChatWindow;
    h.chatWindowKey = HandleChatKey;
    h.chatWindowMouse = ChatWindowMouse;
    h.clickChatButton = ClickChatButton;
    h.freeChatButton = FreeChatButton;
    h.readGameSetup = ReadGameSetup;
    InstallUiFrontEndHooks(h);
}
