#pragma once
// The front end's chat window (lobby and network games). Until the network
// screens exist the window is made and freed but never opens.
struct InputEvent;

void InitChatWindow();
void FreeChatWindow();
bool IsChatWindowOpen();
void ShowChatWindow(bool show);
// Sees every key event first; acts only when the chat window is open.
void HandleChatKey(const InputEvent* event);
// The chat window's mouse handler (takes every mouse event while it is open).
void ChatWindowMouse(InputEvent* event);
// The chat button of the screens: sees a press first in network games.
void ClickChatButton(InputEvent* event);
void FreeChatButton();
