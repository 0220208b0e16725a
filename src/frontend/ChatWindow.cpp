/*
 * Runs the chat window, its typed input line and the button that opens it. Messages enter through
 * AddChatMessage, which sends them to the battle's text log or to the line buffer here, and
 * DrawChatWindow paints that buffer from the newest line upward. Window and button live in two
 * separate file-wide states, gChat and gButton, each with its own gadget set. InitChatWindow has
 * to run before lines or keys are accepted. Rectangles are kept in design coordinates and shifted
 * by the current design origin when used.
 */
#include "frontend/ChatWindow.h"

#include <algorithm>
#include <cstring>

#include "battle/sim/BattleState.h"
#include "battle/view/FrontEndServices.h"
#include "core/InputState.h"
#include "core/ResourceLibrary.h"
#include "core/SystemInfo.h"
#include "frontend/GameSetup.h"
#include "gfx/ColourTable.h"
#include "gfx/GraphicsPort.h"
#include "gfx/Surfaces.h"
#include "net/NetworkSession.h"
#include "net/lobby/LobbyRouting.h"
#include "sound/SoundThread.h"
#include "ui/CompoundGadgets.h"
#include "ui/Gadget.h"
#include "ui/GadgetBank.h"
#include "ui/GadgetSet.h"
#include "ui/LineDrawing.h"
#include "ui/PointerMode.h"
#include "ui/ScreenLayout.h"
#include "ui/ScreenManager.h"
#include "ui/TextStyles.h"

namespace {
constexpr Rect kOpenRect{12, 1, 998, 761};
constexpr Rect kDefaultStrip{12, 746, 998, 761};
constexpr int kScrollColumn = 16;
constexpr int kPage = kChatVisibleRows - 1;  // 49
constexpr int kTextSize = 10;
constexpr int kTextBold = 0;  // face bit 1 (italic) draws at normal weight
// The chat's scroll bar in the screens bank: track, arrows and thumb.
constexpr int kTrackSet = 135, kUpArrowSet = 136, kDownArrowSet = 137, kThumbSet = 138;

struct ChatState {
    bool made = false;
    // The newest line is in the last slot and older ones lie before it, so the used slots are the
    // last count entries.
    char lines[kChatLineCount][kChatLineBytes] = {};
    int colours[kChatLineCount] = {};
    int count = 0;
    char input[kChatLineBytes] = {};
    char sendBuffer[kChatLineBytes] = {};
    Rect closedStrip = kDefaultStrip;
    bool shown = false;
    // Set when a message arrives while the window is closed, and cleared when it opens.
    bool newMessage = false;
    GadgetSet* set = nullptr;
    int originX = 0, originY = 0;  // where the gadget set was placed
};
ChatState gChat;

// blinking says that the button should flash; highlighted is the current phase of the flash, and
// lastToggle the time it last changed.
struct ChatButton {
    GadgetSet* set = nullptr;
    int x = 0, y = 0;
    bool blinking = false;
    uint32_t lastToggle = 0;
    bool highlighted = false;
};
ChatButton gButton;

// Copies at most size - 1 characters and treats a null text as empty. The terminator is always
// written, so size must be at least 1.
void CopyCut(char* out, size_t size, const char* text) {
    size_t n = 0;
    while (text != nullptr && n + 1 < size && text[n] != '\0') {
        out[n] = text[n];
        ++n;
    }
    out[n] = '\0';
}

Rect Moved(const Rect& r) {
    int ox = 0, oy = 0;
    GetDesignOrigin(&ox, &oy);
    return Rect{r.left + ox, r.top + oy, r.right + ox, r.bottom + oy};
}

Gadget* ScrollBar() { return gChat.set != nullptr ? GetGadget(gChat.set, 0) : nullptr; }

// A scroll position is the index of the bottom line shown. With a page step of 49 and 60 lines,
// the lowest position is 11 before the last index, which puts the oldest line at the top. The bar
// is set up again at the last index, so the view returns to the newest line.
void UpdateScrollBar() {
    Gadget* bar = ScrollBar();
    if (bar == nullptr || bar->scrollParts == nullptr) return;
    const int g = bar->scrollParts->pageStep;
    if (gChat.count <= g) {
        SetGadgetEnabled(bar, false);
        return;
    }
    SetGadgetEnabled(bar, true);
    InitScrollBar(bar, g - gChat.count + (kChatLineCount - 1), kChatLineCount - 1, kChatLineCount - 1, nullptr,
                  nullptr, 100, 1, g);
}

void MakeScrollBar() {
    LayoutEntry entry;
    entry.id = 0;
    entry.imageSet = kTrackSet;
    entry.type = kGadgetScrollBar;
    entry.x = kOpenRect.right - 4 - kScrollColumn;
    entry.y = kOpenRect.top + 4;
    entry.width = kScrollColumn;
    entry.height = RectHeight(kOpenRect) - 8;
    ScreenLayout layout;
    layout.count = 1;
    layout.entries = &entry;
    Gadget* bar = NewScrollBarGadget(&layout, nullptr, 0, kUpArrowSet, kThumbSet, kDownArrowSet, true);
    GadgetSet::Put(bar, gChat.set, 0);
    InitScrollBar(bar, 0, kPage, kPage, nullptr, nullptr, 100, 1, kPage);
    SetGadgetEnabled(bar, false);
    // The bar was placed without any offset; ShowChatWindow moves the set by the difference from
    // this recorded origin.
    gChat.originX = gChat.originY = 0;
}

// Status 3 does not count as up here, although the button's own tests accept every status above 1.
bool LinkUp() {
    const int status = GetNetworkLinkStatus();
    return status == 2 || status == 4;
}

void ToggleChatFromButton(int id, uint16_t) {
    if (id != 0) return;
    ShowChatWindow(!gChat.shown);
    if (Gadget* g = gButton.set != nullptr ? GetGadget(gButton.set, 0) : nullptr) SetGadgetOn(g, false);
    // Using the button ends the flashing, whether the window was opened or closed by it.
    gButton.blinking = false;
    gButton.highlighted = false;
}

void ChatButtonReleased(Gadget* g, int released) {
    if (released && g != nullptr) ToggleChatFromButton(g->id, GetGadgetModifiers(g));
}

void DrawLine(const char* text, const Rect& r, int colour) {
    if (text[0] == '\0') return;
    SetPortTextStyle(0, kTextSize, kTextBold);
    DrawTextShadowed(text, &r, GetPaletteColor(static_cast<uint8_t>(colour), 255), kTextSize, kTextBold, false, 1,
                     nullptr);
}

// The text column: 10 pixels in from the window's left edge, up to 4 pixels
// before the scroll bar's column.
constexpr int kTextIndent = 10;
constexpr int kTextGap = 4;

// Measures with the same size and face that DrawLine draws with. If the two differed, wrapped rows
// would overrun the column or break too early.
std::vector<ChatRow> RowsOf(const char* text, int width) {
    return WrapChatText(text, width, [text](int start, int count) {
        return static_cast<int>(TextWidth(text, start, count, kTextSize, kTextBold != 0));
    });
}

void DrawRow(const char* text, const ChatRow& row, const Rect& r, int colour) {
    char part[kChatLineBytes];
    // The extra 1 is room for the terminator: a row of 5 characters needs a size of 6.
    CopyCut(part, std::min<size_t>(sizeof part, static_cast<size_t>(row.length) + 1), text + row.start);
    DrawLine(part, r, colour);
}
}  // namespace

void InitChatWindow() {
    // Deletes the gadget set of an earlier call, which would otherwise leak when gChat.set is
    // overwritten below.
    FreeChatWindow();
    gChat.made = true;
    ClearChatWindow();
    gChat.input[0] = gChat.sendBuffer[0] = '\0';
    gChat.closedStrip = kDefaultStrip;
    gChat.shown = gChat.newMessage = false;
    gChat.set = NewGadgetSet(GetScreenPort(), 1);
    MakeScrollBar();
}

void FreeChatWindow() {
    gChat.shown = false;
    DeleteGadgetSet(gChat.set);
    gChat.set = nullptr;
    // From here on AddChatLine, ShowChatWindow and HandleChatKey do nothing until the next
    // InitChatWindow. The old texts stay in their slots until then.
    gChat.made = false;
    gChat.count = 0;
}

void ClearChatWindow() {
    gChat.count = 0;
    for (int i = 0; i < kChatLineCount; ++i) {
        // The texts must be emptied as well as the count, because the closed strip draws the last
        // slot without looking at count.
        gChat.lines[i][0] = '\0';
        gChat.colours[i] = kChatDefaultColour;
    }
}

bool IsChatWindowOpen() { return gChat.made && gChat.shown; }

void ShowChatWindow(bool show) {
    if (!gChat.made) return;
    gChat.shown = show;
    if (!show) return;
    int ox = 0, oy = 0;
    GetDesignOrigin(&ox, &oy);
    // The design origin may have changed since the set was last placed. Moving by the difference
    // and recording the new origin keeps repeated openings from adding the offset twice.
    if (gChat.set != nullptr && (ox != gChat.originX || oy != gChat.originY)) {
        MoveGadgetSet(gChat.set, ox - gChat.originX, oy - gChat.originY);
        gChat.originX = ox;
        gChat.originY = oy;
    }
    UpdateScrollBar();
    gChat.newMessage = false;
}

void SetChatWindowRect(const Rect* rect) { gChat.closedStrip = rect != nullptr ? *rect : kDefaultStrip; }

void AddChatLine(const char* text, int colour) {
    if (!gChat.made) return;
    // Shifts every line and its colour one slot toward the front, which drops the oldest. Text and
    // colour must move together, as they share an index.
    for (int i = 0; i + 1 < kChatLineCount; ++i) {
        std::memcpy(gChat.lines[i], gChat.lines[i + 1], kChatLineBytes);
        gChat.colours[i] = gChat.colours[i + 1];
    }
    CopyCut(gChat.lines[kChatLineCount - 1], kChatLineBytes, text);
    gChat.colours[kChatLineCount - 1] = colour;
    if (gChat.count < kChatLineCount) ++gChat.count;
    // A closed window needs no update here, since ShowChatWindow refreshes the bar on opening. In
    // an open one this scrolls back to the newest line.
    if (gChat.shown) UpdateScrollBar();
}

void AddChatMessage(const char* player, const char* text, int colour) {
    char message[kChatMessageBytes];
    // With a player the template takes name and text; a null player selects the one that takes the
    // text alone.
    const std::string formatted = player != nullptr ? FormatStringRef(19467, {player, text})
                                                    : FormatStringRef(19466, {text});
    CopyCut(message, sizeof message, formatted.c_str());
    const int mode = GetScreenMode();
    if (mode == kScreenModeBattle || IsInBattle()) {
        AddTextLogLine(message, colour);
        return;
    }
    // In this mode the message is dropped: it reaches neither the text log nor the window.
    if (mode == kScreenModeBeginBattle) return;
    if (!gChat.shown) {
        gChat.newMessage = true;
        PlaySoundEffect('O');
    }
    AddChatLine(message, colour);
}

void HandleChatKey(const InputEvent* event) {
    if (event == nullptr || !gChat.made) return;
    if (GetScreenMode() == kScreenModeBattle || IsInBattle()) return;
    if (!LinkUp()) return;
    // Enter, Escape, Backspace and the typed characters arrive as characters;
    // key-downs (the Delete key, arrows, function keys) never enter the line.
    if (event->kind != kInputChar) return;
    const uint32_t key = static_cast<uint32_t>(event->key) & 0xFF;
    const size_t length = std::strlen(gChat.input);
    // Enter opens a closed window even if typed text is left over, and closes an open one only
    // when the line is empty. Enter on a filled line falls through to the sending step below.
    if (key == 13 && (!gChat.shown || length == 0)) {
        ShowChatWindow(!gChat.shown);
        return;
    }
    if (!gChat.shown) return;
    if (key == 27) {
        ShowChatWindow(false);
        SetChatButtonBlink(false);
        return;
    }
    if (key == 13) {
        // Keeps a copy so that the input can be emptied before the line is sent. A network game
        // setup takes precedence over the lobby.
        CopyCut(gChat.sendBuffer, sizeof gChat.sendBuffer, gChat.input);
        gChat.input[0] = '\0';
        if (IsNetworkGameSetup()) SendChatLine(gChat.sendBuffer, IsNetworkJoiner() ? 40 : 56);
        else if (IsLobbyActive()) SendLobbyChatLine(gChat.sendBuffer);
        return;
    }
    if (key == 8) {
        if (length > 0) gChat.input[length - 1] = '\0';
        return;
    }
    const uint32_t c = ReturnKeyUnchanged(key);
    if (c < 32 || c == 127) return;
    // Must stay below kChatLineBytes, because the terminator is written one place after the new
    // character.
    if (static_cast<int>(length) >= kChatInputMaxChars) return;
    // The width is tested before the character is added, so the last one accepted may carry the
    // line slightly past the limit.
    if (TextWidth(gChat.input, 0, static_cast<int>(length), kTextSize, kTextBold != 0) >= kChatInputMaxWidth) return;
    gChat.input[length] = static_cast<char>(c);
    gChat.input[length + 1] = '\0';
}

void ChatWindowMouse(InputEvent* event) {
    if (event == nullptr || event->kind == kInputWheel || gChat.set == nullptr) return;
    // The chat button lies over the open window: a press on it closes the
    // window again.
    if (event->kind == kInputButtonDown && gButton.set != nullptr && GetNetworkLinkStatus() > 1) {
        // Toggles at the press itself instead of passing it to the button's gadget, so no hold and
        // release follow. The id 0 is the one ToggleChatFromButton accepts.
        if (Gadget* g = GetGadget(gButton.set, 0); g != nullptr && GadgetHit(g, event->x, event->y)) {
            ToggleChatFromButton(0, 0);
            return;
        }
    }
    // The gadget code is told of a release through the modifiers argument, so a button-up event
    // has its own modifiers replaced.
    const uint16_t modifiers = event->kind == kInputButtonUp ? kMouseRelease : event->modifiers;
    GadgetSetHandleMouse(gChat.set, event->x, event->y, modifiers);
}

void ChatWindowHover() {
    if (!gChat.shown || gChat.set == nullptr) return;
    int x = 0, y = 0;
    GetCursorClientPos(&x, &y);
    GadgetSetHover(gChat.set, x, y);
}

void DrawChatWindow() {
    if (gChat.set == nullptr) return;
    GraphicsPort* port = GetScreenPort();
    const Rect open = Moved(kOpenRect);
    const Rect strip = Moved(kDefaultStrip);
    if (gChat.shown) {
        DrawPortShaded(nullptr, Rect{open.left, open.top, open.right - kScrollColumn, open.bottom}, 0);
        FillSurfaceRectPaletteColor(Rect{open.right - 4 - kScrollColumn, open.top + 4, open.right - 4, open.bottom - 4},
                                    222, port);
        const int colours[3] = {219, 221, 222};
        // Three rules two pixels apart above the input strip: with the strip's top at 746 they lie
        // at 744, 742 and 740 in design coordinates.
        for (int i = 0; i < 3; ++i) {
            const int y = strip.top - 2 - 2 * i;
            DrawLineColour(open.left, y, open.right - kScrollColumn, y, colours[i], 2, 255);
        }
        DrawGadgetSet(gChat.set);
        Gadget* bar = ScrollBar();
        // A disabled bar means the lines fit on one page, so its position is ignored and drawing
        // starts from the newest line.
        const int last = (bar != nullptr && Gadget::IsEnabled(bar)) ? GetScrollPosition(bar) : kChatLineCount - 1;
        // Newest at the bottom, upward; a long line wraps onto rows of its
        // own, and only whole lines that fit below the window's top are drawn.
        const Rect area = ChatTextArea();
        int bottom = area.bottom;
        for (int i = std::min(last, kChatLineCount - 1); i >= 0 && i >= last - kChatVisibleRows; --i) {
            const std::vector<ChatRow> rows = RowsOf(gChat.lines[i], RectWidth(area));
            const int height = static_cast<int>(rows.size()) * kChatLineHeight;
            // Stops instead of skipping to a shorter, older line, which would leave a gap in the
            // conversation.
            if (bottom - height < area.top) break;
            // Lines are stacked upward, but the rows inside one line run downward, so drawing
            // starts at the top of the line's block.
            int top = bottom - height;
            for (const ChatRow& row : rows) {
                DrawRow(gChat.lines[i], row, Rect{area.left, top, area.right, top + kChatLineHeight}, gChat.colours[i]);
                top += kChatLineHeight;
            }
            bottom -= height;
        }
    } else {
        // Closed: the newest line's first row in the strip.
        const Rect closed = Moved(gChat.closedStrip);
        const Rect r{closed.left + kTextIndent, closed.top, closed.right - kTextGap, closed.bottom};
        const char* text = gChat.lines[kChatLineCount - 1];
        const std::vector<ChatRow> rows = RowsOf(text, RectWidth(r));
        if (!rows.empty()) DrawRow(text, rows.front(), r, gChat.colours[kChatLineCount - 1]);
    }
    if (gChat.input[0] != '\0') DrawLine(gChat.input, Rect{strip.left + 10, strip.top, strip.right, strip.bottom}, 88);
    // The chat button can be clicked only with a lobby or game link; only then is it shown.
    if (gButton.set != nullptr && GetNetworkLinkStatus() > 1) {
        if (Gadget* g = GetGadget(gButton.set, 0)) {
            // BlinkChatButton only flips a flag; the gadget's state takes it over here, just
            // before the set is drawn.
            if (gButton.highlighted) g->state |= kGadgetHighlighted;
        }
        DrawGadgetSet(gButton.set);
    }
}

// --- chat button ---

void CreateChatButton(int x, int y) {
    // Also puts the closed strip back to its default, so a caller with its own strip has to set it
    // after creating the button.
    FreeChatButton();
    gButton = ChatButton{};
    gButton.x = x;
    gButton.y = y;
    gButton.set = NewGadgetSet(GetScreenPort(), 1);
    Rect f{};
    GetGadgetFrameRect(kChatButtonImageSet, &f, 0);
    const int h = RectHeight(f);
    // (x, y) is in design coordinates, like the window's rectangles.
    const Rect r = Moved(Rect{x + f.left, y - 4 - h, x + f.right, y - 4});
    Gadget* g = NewGadget(kGadgetOption, r, kChatButtonImageSet, nullptr);
    g->originalRect = r;
    GadgetSet::Put(g, gButton.set, 0);
    // The callback is passed as an untyped pointer, so the compiler cannot check that its
    // signature matches what the gadget code calls.
    SetGadgetLink(g, reinterpret_cast<void*>(&ChatButtonReleased));
    SetGadgetOn(g, false);
}

void FreeChatButton() {
    SetChatWindowRect(nullptr);
    if (gButton.set != nullptr) {
        // Must come before the set is deleted: if the button is being held, the capture would
        // otherwise keep pointing at a deleted gadget.
        if (Gadget* held = GetCapturedGadget(); held != nullptr && held == GetGadget(gButton.set, 0)) ForgetGadgetHold();
        DeleteGadgetSet(gButton.set);
    }
    gButton = ChatButton{};
}

// Returns true when the press hit the button and was handled, so that the caller can tell it from
// a click elsewhere.
bool ClickChatButton(InputEvent* event) {
    if (event == nullptr || gButton.set == nullptr || GetNetworkLinkStatus() <= 1) return false;
    Gadget* g = GetGadget(gButton.set, 0);
    if (g == nullptr || !GadgetHit(g, event->x, event->y)) return false;
    // The press holds the button; its release inside toggles the window.
    GadgetSetHandleMouse(gButton.set, event->x, event->y, event->modifiers);
    return true;
}

void BlinkChatButton() {
    if (gButton.set == nullptr || !IsNetworkGameSetup() || GetNetworkLinkStatus() != 4) return;
    // Hover is updated even when the button is not flashing; the phase changes only while the
    // window is closed.
    UpdateGadgetHover(gButton.set);
    if (gChat.shown || !gButton.blinking) return;
    const uint32_t now = GetTimeMs();
    // The unsigned difference stays right when the millisecond counter wraps: from 0xFFFFFFF0 to
    // 0x10 it is 32.
    if (now - gButton.lastToggle >= kChatBlinkMs) {
        gButton.highlighted = !gButton.highlighted;
        gButton.lastToggle = now;
    }
}

void SetChatButtonBlink(bool on) {
    gButton.blinking = on;
    // Starting waits a full interval before the first change of phase. Stopping clears the
    // highlight, so the button is not left lit in mid-flash.
    if (on) gButton.lastToggle = GetTimeMs();
    else gButton.highlighted = false;
}

// --- the opponent's screen ---

void ChatNoteOpponentScreen(int mode) {
    int id = 0;
    switch (mode) {
        case 0: id = 2049; break;
        case 5: id = 19567; break;
        case 6: id = 19568; break;
        case 7: id = 19563; break;
        case 8: id = 19557; break;
        case 11: case 12: id = 19572; break;
        case 14: case 15: id = 19556; break;
        case 17: id = 19560; break;
        case 18: id = 19562; break;
        case 22: case 23: id = 19569; break;
        // Modes without a text of their own add no line.
        default: return;
    }
    const GameSetup* s = GetGameSetup();
    std::string line = s != nullptr ? s->opponentName : "";
    line += ' ';
    line += GetStringRef(19508);
    line += ' ';
    line += GetStringRef(id);
    // Goes straight to the line buffer, so unlike a message through AddChatMessage it plays no
    // sound and does not set newMessage.
    AddChatLine(line.c_str(), 6);
}

void NotifyPeerOfScreenMode() {
    if (IsNetworkGameSetup() && GetNetworkLinkStatus() == 4) NetSendScreenMode(GetScreenMode());
}

Rect ChatTextArea() {
    const Rect open = Moved(kOpenRect);
    // In design coordinates the column runs from 22 to 974, so text wraps at 952 pixels. The
    // bottom stays one line height plus 5 pixels above the window's edge, which leaves room for
    // the input line.
    return Rect{open.left + kTextIndent, open.top + 4, open.right - 4 - kScrollColumn - kTextGap,
                open.bottom - (5 + kChatLineHeight)};
}

// --- views for tests ---

ChatWindowView GetChatWindowView() {
    ChatWindowView v;
    v.count = gChat.count;
    v.made = gChat.made;
    v.shown = gChat.shown;
    v.newMessage = gChat.newMessage;
    v.input = gChat.input;
    v.buttonExists = gButton.set != nullptr;
    v.buttonHighlighted = gButton.highlighted;
    v.blinking = gButton.blinking;
    // Without a bar the scroll fields keep the defaults of ChatWindowView.
    if (Gadget* bar = ScrollBar(); bar != nullptr && bar->scrollParts != nullptr) {
        v.scrollMin = bar->scrollParts->minimum;
        v.scrollMax = bar->scrollParts->maximum;
        v.scrollPosition = bar->scrollParts->position;
        v.scrollEnabled = Gadget::IsEnabled(bar);
    }
    return v;
}

// The index is a slot, not an age: kChatLineCount - 1 is the newest line. A slot outside the
// buffer gives an empty text, and the default colour below.
const char* ChatLineText(int i) { return (i >= 0 && i < kChatLineCount) ? gChat.lines[i] : ""; }
int ChatLineColour(int i) { return (i >= 0 && i < kChatLineCount) ? gChat.colours[i] : kChatDefaultColour; }
