/*
 * Keeps and draws three kinds of on-screen text: the battle's message panel, a short-lived text
 * log over the view, and the chat input line. Battle events come in through AddLogMessage, which
 * numbers them and hands them to the one panel log; the panel draws its newest row at the bottom,
 * and a click on a row selects the team it names. The panel, the text log and the chat line each
 * keep file-level state, so CreateBattleMessageLog and InitTextLog must run before messages are
 * kept for display. The text helpers at the end take size and boldness from the current port, so
 * the port's text style has to be set before they are called.
 */
#include "battle/view/MessageLog.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "battle/map/MapServiceHooks.h"
#include "battle/sim/BattleState.h"
#include "battle/units/BattleRecords.h"
#include "battle/view/BattleScreen.h"
#include "battle/view/BattleView.h"
#include "battle/view/FrontEndServices.h"
#include "battle/view/Selection.h"
#include "battle/view/ViewHooks.h"
#include "battle/view/ViewState.h"
#include "core/InputState.h"
#include "core/ResourceLibrary.h"
#include "gfx/ColourTable.h"
#include "gfx/Drawing.h"
#include "gfx/GraphicsPort.h"
#include "platform/font.h"
#include "sound/SoundThread.h"
#include "ui/Gadget.h"
#include "ui/GadgetBank.h"
#include "ui/GadgetSet.h"
#include "ui/PointerMode.h"
#include "ui/ScreenManager.h"
#include "ui/TextStyles.h"

namespace {

// Serves both for palette indexes outside 0..255 and for message styles outside StyleColour's
// table.
constexpr int kUnknownColour = 93;
constexpr int kTextFont = 1000;
constexpr int kTextLogSize = 10;
constexpr int kChatSize = 10;
constexpr int kChatTextColour = 88;
constexpr int kChatBoxColour = 255;
constexpr int kChatCaretColour = 249;
constexpr int kChatBoxWidth = 600;
constexpr int kChatBoxHeight = 14;
constexpr int kSequenceBoxWidth = 14;
constexpr int kSequenceBoxHeight = 10;

// Copies at most max bytes. strnlen stops at the bound, so a text with no terminator within max
// bytes is not read past it; null gives an empty string.
std::string Cut(const char* text, size_t max) {
    if (text == nullptr) return std::string();
    return std::string(text, strnlen(text, max));
}

// strlen on c_str ends the text at its first zero byte, so the result never carries an embedded
// zero even when the source string does.
std::string CutString(const std::string& text, size_t max) {
    return text.substr(0, std::min(max, std::strlen(text.c_str())));
}

// A palette index as a colour; an index outside the palette takes colour 93.
uint32_t Colour(int index, uint8_t alpha = 255) {
    if (index < 0 || index > 255) index = kUnknownColour;
    return GetPaletteColor(static_cast<uint8_t>(index), alpha);
}

Rect ScreenRect() {
    GraphicsPort* screen = GetScreenPort();
    return screen != nullptr ? screen->portRect : Rect{0, 0, 1024, 768};
}

// The current port comes first and the screen port is the fallback. The result can still be null,
// so PortTextSize then answers 10 and PortTextBold answers false.
GraphicsPort* TextPort() {
    GraphicsPort* port = CurrentPort();
    return port != nullptr ? port : GetScreenPort();
}
int PortTextSize() {
    const GraphicsPort* port = TextPort();
    return port != nullptr ? port->textSize : 10;
}
bool PortTextBold() {
    const GraphicsPort* port = TextPort();
    return port != nullptr && (port->textFace & kFaceBold) != 0;
}


// --- the battle log's state --------------------------------------------------------------

struct BattleLogState {
    // Owned here and null outside a battle's log, a state that the functions below test for before
    // they use it.
    std::unique_ptr<MessageLog> log;
    // The number of the last message. It goes on counting while no log exists, and creating or
    // freeing the log does not reset it; ResetLogSequence does.
    int sequence = 0;
    // A copy of the log's message count, refreshed on each add; the scroll limit is worked out
    // from it.
    int shownCount = 0;
    // Rows scrolled back from the newest message: 0 puts the newest in the bottom row.
    int16_t scroll = 0;
    // Raised when the panel needs a redraw and lowered by TakeMessageLogChanged.
    bool changed = false;
};
BattleLogState gLog;

// Style picks the colour of a message's second text: style 3, used for notices, gives palette
// index 88, and a style outside 0..4 gives 93.
int StyleColour(int style) {
    static constexpr std::array<int, 5> kColours = {24, 40, 56, 88, 249};
    return style >= 0 && style < static_cast<int>(kColours.size()) ? kColours[static_cast<size_t>(style)]
                                                                     : kUnknownColour;
}

// A release outside the button does nothing. The Ctrl bit read here is the one
// OnMessageLogPanelClick left on the gadget at the press.
void ScrollUpReleased(Gadget* g, int inside) {
    if (inside != 0) ScrollLogUp((GetGadgetModifiers(g) & kLogCtrlBit) != 0);
}
void ScrollDownReleased(Gadget* g, int inside) {
    if (inside != 0) ScrollLogDown((GetGadgetModifiers(g) & kLogCtrlBit) != 0);
}

// --- the text log and the chat line ------------------------------------------------------

struct TextLogState {
    // A ring of fixed screen lines: new text overwrites the oldest slot instead of moving the
    // others.
    std::unique_ptr<std::array<TextLogLine, kTextLogSlots>> slots;
    // The slot written last; -1 makes the first line go to slot 0.
    int last = -1;
    // Must equal the number of slots whose shown flag is set; adding and expiring lines both keep
    // it in step.
    int shown = 0;
};
TextLogState gTextLog;

struct ChatLineState {
    std::string text;
    bool open = false;
    // A counter of drawn frames for the blinking, not a position in the text.
    int caret = 0;
};
ChatLineState gChat;

// Single-byte characters that show: the Windows-1252 codes from 32 up, less
// Delete and the five codes the code page leaves undefined.
bool IsPrintableKey(uint32_t key) {
    if (key < 32 || key > 255 || key == 127) return false;
    return key != 0x81 && key != 0x8D && key != 0x8F && key != 0x90 && key != 0x9D;
}

}  // namespace

// --- one message -------------------------------------------------------------------------

namespace {
// A row's text with the gadget text drawer's shadow (one pixel right and down),
// left-aligned and centred in its half of the row by its ink: a half row is
// only a little higher than the letters it holds.
void DrawRowText(const std::string& text, const Rect& r, uint32_t colour, int size, bool bold) {
    constexpr unsigned kFormat = kDtLeft | kDtVCenter | kDtSingleLine | kDtNoPrefix | kDtInkBox;
    const Rect shadow{r.left + 1, r.top + 1, r.right + 1, r.bottom + 1};
    DrawFontText(shadow, kTextColourShadow, text.c_str(), -1, size, bold, nullptr, false, kFormat);
    DrawFontText(r, colour, text.c_str(), -1, size, bold, nullptr, false, kFormat);
}
}  // namespace

// The first text takes the upper half of the row and the second the lower half, each over the row
// picture, so the picture has to be drawn first.
void LogMessage::Draw(int x, int y) const {
    if (rowPicture >= 0) DrawGadgetImage(GetScreenPort(), rowPicture, x, y, 0, true);
    const int height = RectHeight(rowRect);
    const int width = RectWidth(rowRect);
    // The upper half takes the odd pixel. With a height of 21, the first text gets y to y + 11 and
    // the second y + 10 to y + 21, so both boxes are 11 high and overlap by one pixel.
    const int upper = height - height / 2;
    if (!firstText.empty()) {
        const Rect r{x + 2, y, x + 2 + width, y + upper};
        DrawRowText(firstText, r, Colour(firstColour), kLogFirstTextSize, true);
    }
    if (!secondText.empty()) {
        const Rect r{x + 2, y + height / 2, x + 2 + width, y + height / 2 + upper};
        DrawRowText(secondText, r, Colour(secondColour), kLogSecondTextSize, false);
    }
    // The number goes in the top right corner, in the last 14 pixels of the row's width; a
    // sequence of zero or less draws none.
    if (sequence > 0) {
        const std::string number = "(" + std::to_string(sequence) + ")";
        const Rect r{x + width - kSequenceBoxWidth, y, x + width, y + kSequenceBoxHeight};
        DrawTextInRect(number.c_str(), &r, Colour(kLogSequenceColour), kLogSequenceSize, 0, false, 2, nullptr);
    }
}

// Acts only on rows that name a team of the local side, so notices (side and team -1) and the
// other side's teams are ignored. In battle mode the team is looked up afresh by its id, and
// nothing is selected or centred when it is not found or the selection groups refuse the click. In
// other screen modes the id goes to the strategic screen.
void LogMessage::Select() const {
    const UnitsBattleState& battle = CurrentBattleUnits().battle;
    if (side < 0 || side != battle.localSide || teamId < 0) return;
    PlaySoundEffect('I');
    if (GetScreenMode() == kScreenModeBattle) {
        if (teamId >= TeamsInUse(side)) return;
        BattleTeam* team = FindTeam(side, teamId);
        if (team == nullptr || !GetSelectionGroups().ClickTeam(team, 0, false)) return;
        SelectTeam(team);
        CentreViewOnTeam(team);
        return;
    }
    ViewStrategicSelectUnit(teamId);
}

// --- the panel ---------------------------------------------------------------------------

MessageLog::MessageLog(int left, int top, int width, int height, int rowPictureId, unsigned messageLimit)
    : rect{left, top, left + width, top + height}, rowPicture(rowPictureId), limit(messageLimit) {
    // The frame of the row picture sets the size of each row, so a negative picture id leaves
    // rowRect at its default.
    if (rowPicture >= 0) GetGadgetFrameRect(rowPicture, &rowRect, 0);
}

// For messages that do not come from the battle's event stream: the colours are fixed and the
// caller gives side and team id directly.
void MessageLog::AddMessage(int side, int teamId, const char* firstText, const char* secondText) {
    LogMessage m;
    m.side = side;
    m.teamId = teamId;
    m.firstColour = 248;
    m.secondColour = 249;
    m.firstText = Cut(firstText, kLogTextMax);
    m.secondText = Cut(secondText, kLogTextMax);
    Append(std::move(m));
}

// Stores the team's side and id instead of its pointer, so a row does not depend on the team
// record staying alive. Without a team both become -1, which Select refuses.
void MessageLog::AppendEntry(const LogEntry& entry) {
    LogMessage m;
    m.sequence = entry.sequence;
    m.side = entry.team != nullptr ? entry.team->side : -1;
    m.teamId = entry.team != nullptr ? entry.team->id : -1;
    m.firstColour = entry.firstColour;
    m.secondColour = entry.secondColour;
    m.firstText = CutString(entry.firstText, kLogTextMax);
    m.secondText = CutString(entry.secondText, kLogTextMax);
    Append(std::move(m));
}

// The panel's own row picture and size replace whatever the message carried, so that all rows line
// up.
void MessageLog::Append(LogMessage message) {
    message.rowPicture = rowPicture;
    message.rowRect = rowRect;
    message.firstText = CutString(message.firstText, kLogTextMax);
    message.secondText = CutString(message.secondText, kLogTextMax);
    // The oldest messages leave from the back before the new one enters at the front: with a limit
    // of 3 and 3 messages kept, one is dropped and the count is 3 again. A limit of 0 keeps
    // everything.
    if (limit > 0)
        while (messages_.size() >= limit) messages_.pop_back();
    messages_.push_front(std::move(message));
}

// Draws nothing while hidden or without a row height; a zero height would also keep the loop below
// from ever reaching the top.
void MessageLog::Draw(int offset) const {
    const int height = RowHeight();
    if (!shown || height <= 0) return;
    if (offset < 0) offset = 0;
    // Rows are laid from the bottom up while they fit whole. With top 0, bottom 100 and height 30
    // they start at y 70, 40 and 10, and the next at -20 ends the loop. Places beyond the oldest
    // message get the bare row picture.
    for (int k = 0;; ++k) {
        const int y = rect.bottom - (k + 1) * height;
        if (y < rect.top) break;
        if (const LogMessage* m = At(offset + k)) m->Draw(rect.left, y);
        else if (rowPicture >= 0) DrawGadgetImage(GetScreenPort(), rowPicture, rect.left, y, 0, true);
    }
}

// Must use the same offset as Draw, or the click lands on another message than the one seen. True
// means a message was hit, even if Select then had nothing to do.
bool MessageLog::ClickRow(int x, int y, int offset) const {
    if (GetPointerMode() == 1) return false;
    if (!RectContains(rect, x, y)) return false;
    const int height = RowHeight();
    if (height <= 0) return false;
    // Row 0 covers bottom - height .. bottom - 1.
    const int row = (rect.bottom - 1 - y) / height;
    const LogMessage* m = At(std::max(offset, 0) + row);
    if (m == nullptr) return false;
    m->Select();
    return true;
}

void MessageLog::Clear() { messages_.clear(); }

void MessageLog::MoveTo(const Rect& r) { rect = r; }

// Index 0 is the newest message. Null for an index out of range lets Draw and ClickRow run past
// the oldest one.
const LogMessage* MessageLog::At(int i) const {
    if (i < 0 || i >= Count()) return nullptr;
    return &messages_[static_cast<size_t>(i)];
}

// --- the battle's log --------------------------------------------------------------------

void AddLogMessage(const BattleTeam* team, const char* firstText, const char* secondText, int value, int style) {
    // The number is taken before the test for a log, so messages sent without one still use up
    // numbers. With a log, the scroll returns to 0 so that the new message is in sight, and the
    // sound plays only in a running battle.
    LogEntry entry;
    entry.value = value;
    entry.style = style;
    entry.team = team;
    entry.firstText = Cut(firstText, kLogTextMax);
    entry.secondText = Cut(secondText, kLogTextMax);
    entry.firstColour = 249;
    entry.secondColour = StyleColour(style);
    entry.sequence = ++gLog.sequence;
    if (gLog.log == nullptr) return;
    gLog.log->AppendEntry(entry);
    gLog.shownCount = gLog.log->Count();
    gLog.scroll = 0;
    gLog.changed = true;
    if (IsInBattle() && !IsGameSuspended()) PlaySoundEffect('O');
}

// Has no team, so a click on its row selects nothing.
void AddNoticeLogMessage(const char* firstText, const char* secondText) {
    AddLogMessage(nullptr, firstText, secondText, 1, 3);
}

void AddTeamLogMessage(const BattleTeam& team, const char* secondText, int style) {
    // Bounded by the array's size, since a name that fills displayName has no terminator.
    const std::string name(team.displayName, strnlen(team.displayName, sizeof team.displayName));
    AddLogMessage(&team, name.c_str(), secondText, 0, style);
}

// The local side's teams are reported in any state, the other side's only once they have
// surrendered, and then with the prefix string in front when it exists.
void LogTeamRadioMessage(const BattleTeam& team, const char* text, int kind) {
    const bool surrendered = team.status == kTeamSurrendered;
    const bool local = team.side == CurrentBattleUnits().battle.localSide;
    if (!local && !surrendered) return;
    std::string message = text != nullptr ? text : "";
    if (!local && HasStringRef(kSurrenderedPrefixString)) message = GetStringRef(kSurrenderedPrefixString) + message;
    AddTeamLogMessage(team, message.c_str(), kind);
}

// The next message becomes number 1; messages already in the log keep their old numbers.
void ResetLogSequence() {
    gLog.sequence = 0;
    gLog.scroll = 0;
}

int GetLogScroll() { return gLog.scroll; }
int GetLogMessageCount() { return gLog.shownCount; }

// Reading clears the flag, so a change is reported once and a second reader would miss it.
bool TakeMessageLogChanged() {
    const bool changed = gLog.changed;
    gLog.changed = false;
    return changed;
}

// The file state keeps ownership; the pointer dies when the log is freed or created again.
MessageLog* BattleMessageLog() { return gLog.log.get(); }

// Replaces and frees any earlier log. The numbering carries on from where it was.
void CreateBattleMessageLog(const Rect& panelRect) {
    gLog.log = std::make_unique<MessageLog>(panelRect.left, panelRect.top, RectWidth(panelRect),
                                            RectHeight(panelRect), kMessageRowSet, kBattleLogLimit);
    gLog.shownCount = 0;
    gLog.changed = true;
}

void CreateMessageLogButtons(GadgetSet* set, const Rect& panelRect) {
    if (set == nullptr) return;
    struct Button {
        int imageSet;
        bool top;
        GadgetReleaseCallback released;
    };
    const Button buttons[] = {{kLogScrollUpSet, true, &ScrollUpReleased},
                              {kLogScrollDownSet, false, &ScrollDownReleased}};
    int id = 0;
    for (const Button& b : buttons) {
        Rect f{};
        GetGadgetFrameRect(b.imageSet, &f, 0);
        const int w = RectWidth(f), h = RectHeight(f);
        // The up button hangs from the panel's top and the down button stands on its bottom, both
        // just outside the right edge.
        const int top = b.top ? panelRect.top : panelRect.bottom - h;
        const Rect r{panelRect.right, top, panelRect.right + w, top + h};
        Gadget* g = NewGadget(kGadgetPlainPush, r, b.imageSet, nullptr);
        g->originalRect = r;
        g->id = id++;
        g->renderContext = set->renderContext;
        // The link slot holds an untyped pointer, so the function put here must have the
        // GadgetReleaseCallback signature.
        SetGadgetLink(g, reinterpret_cast<void*>(b.released));
        SetGadgetEnabled(g, true);
        GadgetSet::Put(g, set, -1);
    }
}

// Stops while kLogRowsKept messages are still left from the offset on. With two messages more than
// that and the scroll at 0, a Ctrl step of 3 is held to 2.
void ScrollLogUp(bool ctrl) {
    const int step = ctrl ? 3 : 1;
    const int count = gLog.shownCount;
    const int limit = count <= kLogRowsKept ? 0 : count - kLogRowsKept;
    gLog.scroll = static_cast<int16_t>(std::min(gLog.scroll + step, limit));
    gLog.changed = true;
}

// A Ctrl step from 2 would reach -1 and is held at 0, the newest message.
void ScrollLogDown(bool ctrl) {
    const int step = ctrl ? 3 : 1;
    gLog.scroll = static_cast<int16_t>(std::max(gLog.scroll - step, 0));
    gLog.changed = true;
}

void DrawBattleMessageLog(const Rect& panelRect) {
    if (gLog.log == nullptr) return;
    // Moving the log on each draw keeps the rectangle that ClickRow tests equal to the one on the
    // screen.
    gLog.log->MoveTo(panelRect);
    gLog.log->Draw(gLog.scroll);
}

bool OnMessageLogPanelClick(GadgetSet* set, const Rect& panelRect, int x, int y, uint16_t modifiers) {
    // The buttons are tried before the panel, because they stand to its right and the panel test
    // would turn them away.
    const int hit = GadgetSet::FindAt(set, x, y);
    if (hit >= 0) {
        // The buttons start their hold on a plain press; the press's Ctrl bit
        // stays on the gadget for the release to read.
        Gadget* g = GetGadget(set, hit);
        GadgetSetHandleMouse(set, x, y, static_cast<uint16_t>(modifiers & ~kLogCtrlBit));
        if (g != nullptr) g->modifiers = modifiers;
        return true;
    }
    if (!RectContains(panelRect, x, y)) return false;
    // A click with any modifier held is swallowed by the panel but selects nothing.
    if (gLog.log != nullptr && modifiers == 0) gLog.log->ClickRow(x, y, gLog.scroll);
    return true;
}

void FreeMessageLog() {
    gLog.log.reset();
    gLog.shownCount = 0;
    gLog.scroll = 0;
    gLog.changed = false;
}

// --- the text log ------------------------------------------------------------------------

void InitTextLog() {
    gTextLog.slots = std::make_unique<std::array<TextLogLine, kTextLogSlots>>();
    gTextLog.last = -1;
    gTextLog.shown = 0;
    gChat.open = false;
    const Rect& view = GetViewState().viewScreen;
    for (int i = 0; i < kTextLogSlots; ++i) {
        TextLogLine& line = (*gTextLog.slots)[static_cast<size_t>(i)];
        line.x = view.left + kTextLogDx;
        line.y = view.bottom - kTextLogDy + kTextLogLineStep * i;
    }
}

// Assigning fresh states frees the slots and also drops any half-typed chat text.
void FreeTextLog() {
    gTextLog = TextLogState{};
    gChat = ChatLineState{};
}

void AddTextLogLine(const char* text, int paletteColour) {
    if (gTextLog.slots == nullptr || text == nullptr) return;
    // A text that does not fit with its terminator is refused whole, not cut.
    if (strnlen(text, kTextLogTextBytes) >= static_cast<size_t>(kTextLogTextBytes)) return;
    gTextLog.last = (gTextLog.last + 1) % kTextLogSlots;
    TextLogLine& line = (*gTextLog.slots)[static_cast<size_t>(gTextLog.last)];
    // A slot that is still showing is merely replaced, so only a hidden one raises the count.
    if (!line.shown) ++gTextLog.shown;
    line.text = text;
    line.colour = paletteColour;
    line.time = ViewFrameTimeMs();
    line.shown = true;
}

// A line goes once it is older than kTextLogLifeMs; at exactly that age it still shows.
void ExpireTextLog(uint32_t now) {
    if (gTextLog.slots == nullptr) return;
    for (TextLogLine& line : *gTextLog.slots) {
        if (!line.shown || now - line.time <= kTextLogLifeMs) continue;
        line.shown = false;
        line.text.clear();
        --gTextLog.shown;
    }
}

void ExpireTextLogLines() { ExpireTextLog(ViewFrameTimeMs()); }

void DrawTextLog() {
    if (gTextLog.slots == nullptr || gTextLog.shown <= 0) return;
    // DrawTextOutlined reads size and boldness from the port, so the style has to be set before
    // the loop.
    SetPortTextStyle(kTextFont, kTextLogSize, kFaceBold);
    for (const TextLogLine& line : *gTextLog.slots)
        if (line.shown) DrawTextOutlined(line.text.c_str(), line.x, line.y, line.colour);
}

// Gives hidden slots too; null only before the log is set up or for an index out of range.
const TextLogLine* TextLogSlot(int i) {
    if (gTextLog.slots == nullptr || i < 0 || i >= kTextLogSlots) return nullptr;
    return &(*gTextLog.slots)[static_cast<size_t>(i)];
}

int TextLogShownCount() { return gTextLog.shown; }

// --- the chat line -----------------------------------------------------------------------

bool IsChatInputOpen() { return gChat.open; }

// Leaves the text alone, so a line closed without sending shows it again when reopened.
void OpenChatLine(bool open) { gChat.open = open; }

// Passes on character events only, so other kinds of input cannot type into the line.
void ChatLineKey(const InputEvent* event) {
    if (event == nullptr || !gChat.open || event->kind != kInputChar) return;
    ChatLineKeyCode(static_cast<uint32_t>(event->key));
}

void ChatLineKeyCode(uint32_t key) {
    if (!gChat.open) return;
    switch (key) {
        // Enter sends a non-empty text, then clears and closes; on an empty line it just closes.
        case 13:
            if (!gChat.text.empty())
                ViewNet().SendChatLine(gChat.text.c_str(), ViewIsNetworkJoiner() ? kChatSendColourJoiner : kChatSendColourHost);
            gChat.text.clear();
            gChat.open = false;
            return;
        // Closes without sending and keeps the text, which means this character can never be typed
        // into a message.
        case '~': gChat.open = false; return;
        case 8:
            if (!gChat.text.empty()) gChat.text.pop_back();
            return;
        default:
            // At kChatLineMax bytes further characters are dropped, while Enter and Backspace
            // still work.
            if (IsPrintableKey(key) && gChat.text.size() < static_cast<size_t>(kChatLineMax))
                gChat.text.push_back(static_cast<char>(key));
            return;
    }
}

const std::string& ChatLineText() { return gChat.text; }

void DrawChatLine() {
    if (!gChat.open) return;
    const Rect& view = GetViewState().viewScreen;
    const Rect box{view.left + kTextLogDx, view.bottom - kChatBoxHeight, view.left + kTextLogDx + kChatBoxWidth,
                   view.bottom};
    FillRectPaletteColor(box, kChatBoxColour);
    SetPortTextStyle(kTextFont, kChatSize, 0);
    DrawTextColour(gChat.text.c_str(), box.left + 2, box.top, kChatTextColour);
    // The caret is hidden on the one draw in kChatCaretFrames where the counter is 0. The counter
    // advances per draw, so the blinking follows the frame rate.
    if (gChat.caret != 0) {
        // Measured with the size and plain face set above, so the caret keeps 3 pixels behind the
        // text: with box.left 10 and a text 50 wide it starts at 65.
        const int x = box.left + 2 + MeasureTextWidth(gChat.text.c_str(), kChatSize, false) + 3;
        FillRectPaletteColor(Rect{x, box.top + 1, x + 6, box.top + 14}, kChatCaretColour);
    }
    gChat.caret = (gChat.caret + 1) % kChatCaretFrames;
}

// --- text helpers ------------------------------------------------------------------------

void DrawTextColour(const char* text, int x, int y, int colour) {
    if (text == nullptr || text[0] == '\0') return;
    const Rect screen = ScreenRect();
    DrawFontText(Rect{x, y, screen.right, screen.bottom}, Colour(colour), text, -1, PortTextSize(), PortTextBold(),
                 nullptr, false, 0);
}

// The shadow stands at the given point and the text one pixel up and left of it, drawn second to
// lie on top.
void DrawTextWithShadow(const char* text, int x, int y, int colour) {
    DrawTextColour(text, x, y, 255);
    DrawTextColour(text, x - 1, y - 1, colour);
}

void DrawTextWithShadow249(const char* text, int x, int y) { DrawTextWithShadow(text, x, y, 249); }

// Two copies in index 255, up-left and down-right, make the edge; the text itself comes last so
// that neither covers it.
void DrawTextOutlined(const char* text, int x, int y, int colour) {
    DrawTextColour(text, x - 1, y - 1, 255);
    DrawTextColour(text, x + 1, y + 1, 255);
    DrawTextColour(text, x, y, colour);
}

// Returns the bottom of the drawn block, so a caller can put the next one there; y comes back
// unchanged when nothing is drawn.
int DrawTextWrapped(const char* text, int width, int x, int y, int colour) {
    if (text == nullptr || text[0] == '\0') return y;
    Rect r{x, y, x + width, y};
    const int size = PortTextSize();
    const bool bold = PortTextBold();
    // The rectangle starts with no height, and measuring grows it to the wrapped lines; drawing
    // before this would have no box to fill.
    if (!MeasureFontText(&r, text, -1, size, bold, kDtWordBreak)) return y;
    DrawFontText(r, Colour(colour), text, -1, size, bold, nullptr, false, kDtWordBreak);
    return r.bottom;
}

// Gives the index just after the next space or line end: in "ab cd" with end 5, position 0 gives 3
// and position 3 gives 5. A terminator met early also gives end, not its own index.
int NextWordBreak(const char* text, int position, int end) {
    if (text == nullptr) return end;
    for (int i = std::max(position, 0); i < end; ++i) {
        const char c = text[i];
        if (c == '\0') return end;
        if (c == ' ' || c == '\r' || c == '\n') return i + 1;
    }
    return end;
}

int MeasureTextWidth(const char* text, int size, bool bold) { return MeasureTextSpan(text, 0, -1, size, bold); }

int MeasureTextSpan(const char* text, int start, int length, int size, bool bold) {
    if (text == nullptr || start < 0) return 0;
    const size_t total = std::strlen(text);
    if (static_cast<size_t>(start) >= total || length == 0) return 0;
    const size_t rest = total - static_cast<size_t>(start);
    // A negative length, or one beyond the text, means the rest: "hello" from 2 with length 10
    // measures 3 characters.
    const int count = length < 0 || static_cast<size_t>(length) > rest ? static_cast<int>(rest) : length;
    Rect r{0, 0, 0, 0};
    if (!MeasureFontText(&r, text + start, count, size, bold, 0)) return 0;
    return RectWidth(r);
}

// A text that already fits is left without the ellipsis. Otherwise characters go from the end
// until the rest and the tail fit together: at 10 pixels a character, width 45 and tail "..",
// "Alpha" is tried as "Alph.." (60) and "Alp.." (50) and ends as "Al.." (40).
void FitTextToWidthWith(std::string* text, int width, bool ellipsis, const std::string& ellipsisText,
                        const TextMeasure& measure) {
    if (text == nullptr || !measure) return;
    if (text->size() > static_cast<size_t>(kFitTextMax)) text->resize(static_cast<size_t>(kFitTextMax));
    if (measure(*text) <= width) return;
    const std::string tail = ellipsis ? ellipsisText.substr(0, static_cast<size_t>(kFitEllipsisMax)) : std::string();
    std::string kept = *text;
    std::string candidate = tail;
    // The loop below removes a character before it tests, so an empty text must leave here.
    if (kept.empty()) {
        *text = candidate;
        return;
    }
    do {
        kept.pop_back();
        candidate = kept + tail;
    } while (!kept.empty() && measure(candidate) > width);
    *text = candidate;
}

void FitTextToWidth(std::string* text, int size, bool bold, int width, bool ellipsis) {
    // Without the string in the library the text is cut with no ellipsis.
    const std::string tail =
        ellipsis && HasStringRef(kEllipsisString) ? std::string(GetStringRef(kEllipsisString)) : std::string();
    FitTextToWidthWith(text, width, ellipsis, tail,
                       [size, bold](const std::string& t) { return MeasureTextWidth(t.c_str(), size, bold); });
}

void DrawNumberCentred(int number, int x, int y, int colour) {
    const std::string text = std::to_string(number);
    // Centred with the port's own size and boldness, the same ones the drawing uses; other values
    // would put the number off centre.
    DrawTextWithShadow(text.c_str(), CentredTextX(text.c_str(), PortTextSize(), PortTextBold(), x), y, colour);
}
