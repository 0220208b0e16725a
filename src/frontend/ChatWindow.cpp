#include "frontend/ChatWindow.h"

namespace {
bool gMade = false;
bool gOpen = false;
}  // namespace

void InitChatWindow() {
    gMade = true;
    gOpen = false;
}

void FreeChatWindow() {
    gMade = false;
    gOpen = false;
}

bool IsChatWindowOpen() { return gMade && gOpen; }

void ShowChatWindow(bool show) { gOpen = gMade && show; }

void HandleChatKey(const InputEvent*) {}

void ChatWindowMouse(InputEvent*) {}
void ClickChatButton(InputEvent*) {}
void FreeChatButton() {}
