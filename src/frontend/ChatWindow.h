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
#include <vector>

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

// One drawn row of a line: `length` characters from `start`.
struct ChatRow {
    int start = 0;
    int length = 0;
    bool operator==(const ChatRow&) const = default;
};
// Splits a line into rows no wider than `width` pixels (`measure` gives the
// width of `count` characters from `start`): at the last blank that lets a
// row fit, or within a word longer than a row; the blanks at a break are
// dropped. An empty text has no row.
template <typename Measure>
std::vector<ChatRow> WrapChatText(const char* text, int width, Measure measure);
// The rectangle the open window's lines are drawn in (screen coordinates):
// from 4 pixels below the window's top to the rows above the input line, and
// up to the scroll bar's column.
Rect ChatTextArea();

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

// --- template body ---
template <typename Measure>
std::vector<ChatRow> WrapChatText(const char* text, int width, Measure measure) {
    std::vector<ChatRow> rows;
    if (text == nullptr) return rows;
    int length = 0;
    while (text[length] != '\0') ++length;
    int at = 0;
    while (at < length) {
        while (at < length && text[at] == ' ') ++at;
        if (at >= length) break;
        // The longest prefix that fits, at least one character (widths grow
        // with the count: a search, not a walk).
        int n = length - at;
        if (measure(at, n) > width) {
            int lo = 1, hi = n - 1;
            while (lo < hi) {
                const int mid = lo + (hi - lo + 1) / 2;
                if (measure(at, mid) <= width) lo = mid;
                else hi = mid - 1;
            }
            n = lo;
        }
        if (at + n < length) {
            // Back to the last blank in the row, unless the row holds one word.
            int blank = n;
            while (blank > 0 && text[at + blank] != ' ') --blank;
            if (blank > 0) n = blank;
        }
        int shown = n;
        while (shown > 0 && text[at + shown - 1] == ' ') --shown;
        rows.push_back(ChatRow{at, shown});
        at += n;
    }
    return rows;
}
