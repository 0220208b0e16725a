#pragma once
// The front end's chat window: chat between the two players of a network
// game and in the online lobby, over every screen outside battles. It keeps
// the last 100 lines, shows the newest in a strip while closed, and when open
// covers the design area with a shaded panel, a scroll bar and an input line.
// Screens that offer chat show a chat button that toggles it and blinks while
// unread chat waits. Texts from the peer and the lobby may be of any length:
// they are cut to the line buffers, never overflowed.
#include <cstdint>
#include <string>

#include "core/Rect.h"

struct InputEvent;

inline constexpr int kChatLineCount = 100;
inline constexpr int kChatLineBytes = 134;
inline constexpr int kChatMessageBytes = 136;
inline constexpr int kChatInputMaxChars = 99;
inline constexpr int kChatInputMaxWidth = 640;
inline constexpr int kChatLineHeight = 15;
inline constexpr int kChatVisibleRows = 760 / kChatLineHeight;
inline constexpr int kChatDefaultColour = 249;
inline constexpr int kChatButtonImageSet = 124;
inline constexpr uint32_t kChatBlinkMs = 1000;

void InitChatWindow();
void FreeChatWindow();
void ClearChatWindow();
bool IsChatWindowOpen();
void ShowChatWindow(bool show);
// A screen's closed strip (design coordinates); null restores the default.
void SetChatWindowRect(const Rect* rect);

// Formats "player: text" (19467) or the text alone (19466) into 136 bytes and
// routes it: the battle's log in a battle, dropped in mode 13, else a line
// (with sound 'O' and the new-message mark while the window is closed).
void AddChatMessage(const char* player, const char* text, int colour);
void AddChatLine(const char* text, int colour);

// Sees every key event first; acts only with a lobby or game link.
void HandleChatKey(const InputEvent* event);
// The chat window's mouse handler (takes every mouse event while it is open).
void ChatWindowMouse(InputEvent* event);
void DrawChatWindow();
void ChatWindowHover();

// The chat button of the screens.
void CreateChatButton(int x, int y);
void FreeChatButton();
// A press while the lobby link is up; true when it hit the button.
bool ClickChatButton(InputEvent* event);
void BlinkChatButton();
void SetChatButtonBlink(bool on);

// A line telling which screen the opponent entered (nothing for a mode
// outside the table).
void ChatNoteOpponentScreen(int mode);
// After each screen switch: tells the peer the mode while the game link is up.
void NotifyPeerOfScreenMode();

// What tests read of the window.
struct ChatWindowView {
    int count = 0;
    bool made = false;
    bool shown = false;
    bool newMessage = false;
    std::string input;
    bool buttonExists = false;
    bool buttonHighlighted = false;
    bool blinking = false;
    int scrollMin = 0, scrollMax = 0, scrollPosition = 0;
    bool scrollEnabled = false;
};
ChatWindowView GetChatWindowView();
// Line i (0 oldest .. 99 newest) and its colour.
const char* ChatLineText(int i);
int ChatLineColour(int i);
