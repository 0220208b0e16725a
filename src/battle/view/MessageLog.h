#pragma once
// The battle screen's three text channels and the small text helpers the
// panels share.
//
// - The message log: a panel of numbered two-line messages about units,
//   newest at the bottom, fed by the simulation, the order layer, the network
//   and the controls. `MessageLog` is the panel type (the strategic screen
//   makes its own); the battle's one log lives on the message panel with row
//   picture 12 and at most 9 messages, with two scroll buttons (gadget image
//   sets 28 up and 27 down).
// - The text log: 13 short-lived lines over the view at fixed places, filled
//   in rotation (chat lines of the chat window); a line goes 10,000 ms after
//   it was written (frame clock).
// - The chat line: a one-line input of at most 90 characters for network
//   games, sent through the view's network hook.
//
// Texts are single-byte (Windows-1252). Every length limit below is in
// bytes. Main thread only.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "battle/view/HudLayout.h"
#include "core/Rect.h"

struct BattleTeam;
struct GadgetSet;
struct Gadget;
struct InputEvent;

// --- one message -------------------------------------------------------------------------

inline constexpr int kLogTextMax = 79;           // each of a message's texts is cut to this
inline constexpr unsigned kBattleLogLimit = 9;   // messages the battle log keeps
inline constexpr int kLogSequenceColour = 248;   // "(n)" at the row's right end
inline constexpr int kLogSequenceSize = 6;
inline constexpr int kLogFirstTextSize = 9;      // bold
inline constexpr int kLogSecondTextSize = 8;

struct LogMessage {
    Rect rowRect;              // the log's row picture rectangle: left and top 0
    int rowPicture = -1;       // -1 none
    int side = -1;             // of the unit the message is about; -1 none
    int teamId = -1;           // -1 none
    int sequence = 0;          // 0: no number shown
    int firstColour = 248;
    int secondColour = 249;
    std::string firstText;     // at most kLogTextMax bytes
    std::string secondText;

    // The row with its top-left corner at (x, y): the row picture, the first
    // text (size 9, bold) in the upper half and the second (size 8) in the
    // lower half of the row rectangle moved to (x + 2, y), both with the
    // gadget text shadow, left-aligned; a sequence number above 0 as "(n)"
    // right-aligned in the 14 x 10 box at the row's right end, colour 248,
    // size 6.
    void Draw(int x, int y) const;
    // A click on the message: only a message of the local side with a team
    // id acts. It plays 'I'; on the battle screen (mode 10) a team id below
    // the side's teams in use is clicked into the selection as a plain click
    // and, when accepted, becomes the selected team with the view centred on
    // it; on other screens the strategic screen's unit hook is asked.
    void Select() const;
};

// What a battle message is made from (not kept).
struct LogEntry {
    int value = -1;
    int style = 0;
    const BattleTeam* team = nullptr;
    std::string firstText;     // at most kLogTextMax bytes are used
    std::string secondText;
    int firstColour = 249;
    int secondColour = 0;
    int sequence = 0;
};

// --- the panel ---------------------------------------------------------------------------

class MessageLog {
public:
    // The panel at (left, top) of the size; the row rectangle is the row
    // picture's gadget frame 0 (all zero without a row picture); `limit` 0
    // keeps every message. Shown and empty.
    MessageLog(int left, int top, int width, int height, int rowPicture, unsigned limit);

    // A message with colours 248 and 249 and no sequence number.
    void AddMessage(int side, int teamId, const char* firstText, const char* secondText);
    // A message from the entry: its sequence number, the team's side and id
    // (-1, -1 without a team), its colours and texts.
    void AppendEntry(const LogEntry& entry);
    // The new message goes to the front; with a limit reached the oldest
    // (back) goes first. The message takes the log's row picture and row
    // rectangle, and its texts are cut to kLogTextMax.
    void Append(LogMessage message);

    // While shown: rows laid from the bottom up, row k at
    // y = bottom - (k + 1) x row height while y is not above the top, row k
    // showing message offset + k or the row picture alone. A row height of 0
    // or less draws no rows.
    void Draw(int offset) const;
    // The message under the point selected (see LogMessage::Select). Nothing
    // while a push button holds the pointer (pointer mode 1), for a point
    // outside the panel, or with a row height of 0 or less. True when a
    // message was selected.
    bool ClickRow(int x, int y, int offset) const;

    void Clear();
    void MoveTo(const Rect& rect);

    int Count() const { return static_cast<int>(messages_.size()); }
    // Message i, 0 the newest; null outside.
    const LogMessage* At(int i) const;
    int RowHeight() const { return RectHeight(rowRect); }

    Rect rect;
    Rect rowRect;
    int rowPicture = -1;
    unsigned limit = 0;
    bool shown = true;

private:
    std::deque<LogMessage> messages_;  // newest first
};

// --- the battle's log --------------------------------------------------------------------

// A battle message (the team may be null): the entry's texts cut to 79
// bytes, first colour 249, second colour by style (0 24, 1 40, 2 56, 3 88,
// 4 249; another style 93), the next sequence number; appended to the
// battle log, the scroll offset returns to 0 and the log is marked changed;
// while a battle is in progress and the game not suspended, sound 'O' plays.
// Without a battle log only the sequence number moves.
void AddLogMessage(const BattleTeam* team, const char* firstText, const char* secondText, int value, int style);
// Without a team: value 1, style 3.
void AddNoticeLogMessage(const char* firstText, const char* secondText);
// The first text is the team's name; value 0.
void AddTeamLogMessage(const BattleTeam& team, const char* secondText, int style);
// A team's radio message (its formatted text) as the battle log shows it: a
// team of the local side logs the text under its name in the kind's style; a surrendered team
// (status 2) of the other side logs it with string 28456 in front; other
// teams log nothing. The voice and the relay to the peer are not the log's.
inline constexpr int kSurrenderedPrefixString = 28456;
void LogTeamRadioMessage(const BattleTeam& team, const char* text, int kind);
// Sequence counter and scroll offset back to 0 (battle load).
void ResetLogSequence();
int GetLogScroll();
// Messages in the battle log after the last append (0 without one).
int GetLogMessageCount();
// Whether the log changed since the last call (the call clears it).
bool TakeMessageLogChanged();
// The battle's log; null when none is made.
MessageLog* BattleMessageLog();

inline constexpr int kLogRowsKept = 4;         // the offset stops at count - 4
inline constexpr uint16_t kLogCtrlBit = 0x1000;

// The battle log over the message panel's rectangle (replacing one made
// before).
void CreateBattleMessageLog(const Rect& panelRect);
// The two push buttons of the panel's gadget set, enabled, right of the
// panel: up (image set 28) from its top-right corner, down (set 27) ending
// at its bottom-right corner.
void CreateMessageLogButtons(GadgetSet* set, const Rect& panelRect);
// The scroll steps (by 3 with Ctrl): up stops at count - 4 (0 with 4 or
// fewer messages), down at 0. Both mark the log changed.
void ScrollLogUp(bool ctrl);
void ScrollLogDown(bool ctrl);
// The log moved to the panel's current rectangle and drawn from the offset
// (the caller draws only a shown panel, and its gadget set after it).
void DrawBattleMessageLog(const Rect& panelRect);
// A press on the message panel: a press on one of the panel's gadgets (the
// scroll buttons lie right of the rectangle) goes to that gadget and is
// taken; otherwise a press outside the rectangle is not taken, and one
// inside is, clicking the row under it when there is a log and the press
// has no modifier bits.
bool OnMessageLogPanelClick(GadgetSet* set, const Rect& panelRect, int x, int y, uint16_t modifiers);
// FreeMessageLog (battle/view/BattleView.h) destroys the battle log.

// --- the text log ------------------------------------------------------------------------

inline constexpr int kTextLogSlots = 13;
inline constexpr int kTextLogTextBytes = 128;    // a text of 128 bytes or more is dropped
inline constexpr uint32_t kTextLogLifeMs = 10000;
inline constexpr int kTextLogDx = 200;           // from the view's left edge
inline constexpr int kTextLogDy = 200;           // above the view's bottom edge
inline constexpr int kTextLogLineStep = 14;
inline constexpr int kTextLogFirstColour = 249;

struct TextLogLine {
    bool shown = false;
    std::string text;
    int x = 0;
    int y = 0;
    int colour = kTextLogFirstColour;
    uint32_t time = 0;  // frame clock, ms
};

// The 13 slots laid out over the view's screen rectangle (slot i at
// (left + 200, bottom - 200 + 14 i)), hidden, empty, colour 249, time 0; the
// chat line closed.
void InitTextLog();
void FreeTextLog();
// AddTextLogLine (battle/view/FrontEndServices.h) takes the next slot.
// Hides and empties every shown line written more than 10,000 ms before
// `now`.
void ExpireTextLog(uint32_t now);
// Font 1000, size 10, bold, each shown line outlined in its colour.
void DrawTextLog();
// The slots (null before InitTextLog) and the number shown.
const TextLogLine* TextLogSlot(int i);
int TextLogShownCount();

// --- the chat line -----------------------------------------------------------------------

inline constexpr int kChatLineMax = 90;
inline constexpr int kChatCaretFrames = 15;
inline constexpr int kChatSendColourJoiner = 40;
inline constexpr int kChatSendColourHost = 56;

// IsChatInputOpen and ChatLineKey are declared in battle/view/BattleView.h.
// Opens (true) or closes the line; the text stays.
void OpenChatLine(bool open);
// One key: Enter (13) sends a non-empty text through the view's network hook
// (colour 40 on a joiner, 56 otherwise), empties it and closes the line; '~'
// closes it keeping the text; Backspace (8) removes the last byte; any other
// printable character is appended while the text is shorter than 90. Keys
// above 255 and control characters are dropped.
void ChatLineKeyCode(uint32_t key);
const std::string& ChatLineText();
// While open: the box (view left + 200, view bottom - 14) to (view left + 800,
// view bottom) in colour 255, the text 2 pixels in (font 1000, size 10,
// colour 88) and, on frames whose counter (0..14) is not 0, the caret: 6
// pixels wide, from 1 to 14 below the box's top, 3 pixels right of the text,
// colour 249. The counter steps once per call.
void DrawChatLine();

// --- text helpers ------------------------------------------------------------------------
// Colours are palette indices; the text size and bold flag are the screen
// port's current ones unless given. DrawColouredTextInRect is the interface
// kit's (ui/LineDrawing.h), CentredTextX the view's (battle/view/ViewState.h).

// The text in the rectangle from (x, y) to the screen's bottom-right corner.
void DrawTextColour(const char* text, int x, int y, int colour);
// The text in colour 255 at (x, y), then in the colour at (x - 1, y - 1).
void DrawTextWithShadow(const char* text, int x, int y, int colour);
void DrawTextWithShadow249(const char* text, int x, int y);
// The text in colour 255 at (x - 1, y - 1) and (x + 1, y + 1), then in the colour at (x, y).
void DrawTextOutlined(const char* text, int x, int y, int colour);
// The text wrapped at word breaks in a column `width` wide from (x, y);
// returns the bottom of the measured box.
int DrawTextWrapped(const char* text, int width, int x, int y, int colour);
// The position after the next blank, carriage return or line feed at or
// after `position`, or `end`.
int NextWordBreak(const char* text, int position, int end);
// Widths in pixels; 0 for no text.
int MeasureTextWidth(const char* text, int size, bool bold);
int MeasureTextSpan(const char* text, int start, int length, int size, bool bold);

inline constexpr int kEllipsisString = 31360;
inline constexpr int kFitTextMax = 255;      // texts are cut to this first
inline constexpr int kFitEllipsisMax = 19;
// Width in pixels of a text.
using TextMeasure = std::function<int(const std::string& text)>;
// A text that fits is left alone; otherwise bytes are removed from its end
// one at a time, each candidate with the ellipsis appended when asked, until
// a candidate fits or nothing is left; the candidate replaces the text (the
// ellipsis alone when nothing fits).
void FitTextToWidthWith(std::string* text, int width, bool ellipsis, const std::string& ellipsisText,
                        const TextMeasure& measure);
// The same with the font's measure and string 31360.
void FitTextToWidth(std::string* text, int size, bool bold, int width, bool ellipsis);
// The decimal number with shadow centred on x.
void DrawNumberCentred(int number, int x, int y, int colour);
