#pragma once
// The modal dialog layer: the game's own dialogs, built from the templates of
// the resource file (core/DialogTemplates.h), drawn in the game's look over
// the last game frame, and run by a nested loop on the main thread.
//
// A dialog procedure sees its dialog through one small control API (texts,
// checked states, combo items and selection, slider position, enabled and
// shown states, the end with a result). Keys, characters and the mouse reach
// the dialog as a player's actions (Click, Type, Choose, MoveSlider, Key); a
// test's dialog driver takes the same actions.
//
// The loop pumps the window's messages and routes input to the topmost
// dialog; the window procedure queues nothing meanwhile (IsModalDialogOpen).
// When something a dialog shows has changed (each control operation and
// action that changes what is drawn marks its dialog), and when the window is
// uncovered or activated, it draws the saved game frame (with the frame shade
// when it is on) and every open dialog from the bottom up, and presents, at
// most one frame in 6 ms. Otherwise it waits for the window system's next
// event, the topmost dialog's timer or a quarter of a second, whichever comes
// first. It runs no game step. Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/DialogTemplates.h"
#include "core/Rect.h"

struct RenderTexture;

// Results and button ids of the message boxes.
enum : int { kDlgOk = 1, kDlgCancel = 2, kDlgYes = 6, kDlgNo = 7 };

// Heights of the title and bottom strips, in design pixels.
inline constexpr int kDialogTitleHeight = 22;
inline constexpr int kDialogBottomHeight = 16;

// The look's colours (0xAARRGGBB).
inline constexpr uint32_t kDlgBackColour = 0xFF1F1F1Au;      // 31, 31, 26
inline constexpr uint32_t kDlgTitleColour = 0xFFBFD5BDu;     // 191, 213, 189: titles and button texts
inline constexpr uint32_t kDlgFocusColour = 0xFFFFEF99u;     // 255, 239, 153
inline constexpr uint32_t kDlgStaticColour = 0xFFB7A35Cu;    // 183, 163, 92
inline constexpr uint32_t kDlgDisabledColour = 0xFF808080u;  // 128, 128, 128
inline constexpr int kDlgTextPoints = 10;

// Notifications of a command message.
enum DialogNotify : int {
    kNotifyClicked = 0,       // a button, check box or radio button was pressed
    kNotifySelChange = 1,     // a combo's selection changed
    kNotifyEditChange = 0x300,
    kNotifyEditFull = 0x501,  // a character did not fit the edit's limit
};

enum class DialogMessageKind { kInit, kCommand, kSlider, kIdle, kClose };

struct DialogMessage {
    DialogMessageKind kind = DialogMessageKind::kInit;
    int id = 0;        // the control (command, slider)
    int code = 0;      // the notification (command) or the position (slider)
    uint32_t now = 0;  // the clock (idle)
};

class ModalDialog;
// The procedure: kInit once before the first frame, kCommand and kSlider on
// the player's actions, kIdle once per loop round (a round comes with each
// event of the window system, at the dialog's timer, and at least every
// quarter of a second), kClose when the dialog is closed from outside (the
// default ends it with 0).
using DialogProc = std::function<void(ModalDialog& dialog, const DialogMessage& message)>;

struct DialogControl {
    int id = kDlgUnnamedId;
    DialogControlKind kind = DialogControlKind::kStatic;
    Rect rect;  // relative to the dialog
    std::string text;
    unsigned style = 0;
    int limit = 0;
    bool enabled = true;
    bool shown = true;
    int state = 0;  // check boxes and radio buttons: 0 or 1
    // Edits: the whole text is selected (focus from Tab, the dialog's first
    // focus or Ctrl+A); a typed character replaces it, Backspace clears it.
    bool selectedAll = false;
    std::vector<std::string> items;  // combos
    int selection = -1;
    int sliderMin = 0, sliderMax = 100, sliderPos = 0, sliderTick = 0;
    // Picture areas: a texture shown from row pictureTop down, none: the background.
    RenderTexture* picture = nullptr;
    int pictureTop = 0;
};

class ModalDialog {
public:
    ModalDialog(const DialogTemplate& dialog, DialogProc proc);

    int TemplateId() const { return templateId_; }
    // The dialog's place on the screen (back-buffer pixels).
    const Rect& Frame() const { return frame_; }
    void MoveTo(int left, int top);
    bool Has(int id) const;
    const DialogControl* Control(int id) const;
    // The control's rectangle on the screen.
    Rect ControlRect(int id) const;

    // --- the control API ---
    std::string GetText(int id) const;
    void SetText(int id, std::string_view text);
    int GetState(int id) const;
    void SetState(int id, int state);
    void SetComboItems(int id, std::vector<std::string> items);
    int ComboCount(int id) const;
    std::string ComboItem(int id, int index) const;
    int GetSelection(int id) const;
    void SetSelection(int id, int index);  // -1: none
    void SetSliderRange(int id, int minimum, int maximum, int tick);
    int GetSliderPos(int id) const;
    void SetSliderPos(int id, int position);
    bool IsEnabled(int id) const;
    void Enable(int id, bool enabled);
    bool IsShown(int id) const;
    void Show(int id, bool shown);
    int EditLimit(int id) const;
    void SetEditLimit(int id, int limit);
    void SetPicture(int id, RenderTexture* picture, int top);
    int FocusId() const;
    void SetFocus(int id);
    const std::string& Title() const { return title_; }
    void SetTitle(std::string_view title);
    // Ends the dialog (the first call counts); the texts of its password
    // edits are overwritten and emptied.
    void End(int result);
    bool HasEnded() const { return ended_; }
    int Result() const { return result_; }

    // --- a player's actions (input, and the tests' drivers) ---
    // A left click on the control: a button, check box or radio button sends
    // its command; an edit, combo or slider takes the focus.
    void Click(int id);
    // Replaces an edit's text as typed: characters beyond its limit are
    // refused (one kNotifyEditFull for each refused one).
    void Type(int id, std::string_view text);
    // Picks a combo's item (kNotifySelChange when it changed).
    void Choose(int id, int index);
    // Drags a slider's thumb to a position (kSlider).
    void MoveSlider(int id, int position);
    // A key (virtual-key code) and a character as the window translates them.
    void Key(uint32_t vk, bool shift = false, bool ctrl = false);
    void Char(uint32_t ch);
    void MouseDown(int x, int y);
    void MouseUp(int x, int y);
    // The pointer moved while the button is held (drags a slider's thumb).
    void MouseMove(int x, int y);
    // Sends a message to the procedure.
    void Send(const DialogMessage& message);

    // --- drawing when something changed ---
    // True from a change to what the dialog draws until the loop has drawn it:
    // every operation and action above that changes a control (its text,
    // state, items, selection, slider, enabled or shown state, picture), the
    // focus, the selection of an edit's text, the pressed button, the open
    // list, the place or the title marks the dialog; one that changes nothing
    // does not. A new dialog starts marked.
    bool NeedsPaint() const { return needsPaint_; }
    // Marks the dialog to be drawn again.
    void Invalidate() { needsPaint_ = true; }
    // The loop has drawn it.
    void MarkPainted() { needsPaint_ = false; }

    // --- the timer ---
    // A dialog that moves on the clock (the scrolling credits) sets a period:
    // while it is set the loop's rounds, and their kIdle, come at least that
    // often even when nothing happens. 0 stops it.
    void SetTimer(uint32_t periodMs);
    uint32_t TimerPeriod() const { return timerMs_; }
    // Milliseconds from `now` to the timer's next tick (the tick moves one
    // period on once it has passed); UINT32_MAX without a timer.
    uint32_t MsToTimer(uint32_t now);

    // Drawing state.
    int PressedId() const { return pressed_; }
    int OpenComboId() const { return openCombo_; }
    const std::vector<DialogControl>& Controls() const { return controls_; }

private:
    DialogControl* Find(int id);
    const DialogControl* Find(int id) const;
    bool Focusable(const DialogControl& c) const;
    void MoveFocus(int step);
    // Gives control i the focus; an edit focused from the keyboard or as the
    // dialog's first focus has its whole text selected.
    void FocusIndex(int i, bool selectText);
    void Activate(DialogControl& c);
    void TypeChar(DialogControl& c, char ch);
    int HitTest(int x, int y) const;
    int ComboRowAt(const DialogControl& c, int x, int y) const;
    // Stores a value the dialog draws; a different one marks the dialog.
    template <typename T, typename U>
    void Change(T& field, const U& value) {
        if (field == value) return;
        field = value;
        needsPaint_ = true;
    }

    int templateId_ = 0;
    Rect frame_;
    std::string title_;
    std::vector<DialogControl> controls_;
    DialogProc proc_;
    int focus_ = -1;  // index into controls_
    int pressed_ = kDlgUnnamedId;
    int openCombo_ = kDlgUnnamedId;
    bool ended_ = false;
    int result_ = 0;
    bool needsPaint_ = true;
    uint32_t timerMs_ = 0;
    uint32_t timerDue_ = 0;
};

// Rows of an open combo's list, in design pixels.
inline constexpr int kComboRowHeight = 18;

// --- placing ---
// Centres the dialog on the back buffer.
void PositionDialog(ModalDialog& dialog);
// The dialogs' parent on a screen of that size: the game's 1024 x 768 frame
// centred on it (the whole screen when smaller), where the screens draw.
Rect DialogParentFrame(int screenWidth, int screenHeight);
// Puts the dialog's bottom-right corner 32 pixels inside the game frame's.
void PlaceDialogNearCorner(ModalDialog& dialog);
// Brings the game forward for a dialog shown without an owner; otherwise
// remembers the dialog as the one shown.
void ForegroundDialog(ModalDialog& dialog);

// --- running ---
// Runs template `templateId` with the procedure and returns its result.
// A template missing from the resource file is fatal. In a headless run
// without a driver nothing is shown: the dialog ends with Cancel (2).
int RunModalDialog(int templateId, DialogProc proc);
bool IsModalDialogOpen();
// The template of the topmost open dialog (0 when none).
int GetOpenDialogTemplate();
// Forgets the dialog remembered as shown (it is also forgotten when a dialog ends).
void ForgetOpenDialog();
// True when a dialog can be shown now: a driver is installed, or the run has
// a person in front of it and the renderer is open.
bool CanShowDialogs();

// The tests' driver: called once per loop round with the topmost dialog.
using DialogDriver = std::function<void(int templateId, ModalDialog& dialog)>;
void SetDialogDriver(DialogDriver driver);

// Hands every message that is not the dialog's input (activation, paint,
// timers) to the window's procedure while a dialog runs. The application
// installs it; without it they are dropped.
using DialogMessageForwarder = std::function<void(uint32_t message, uint32_t wParam, uint32_t lParam)>;
void SetDialogMessageForwarder(DialogMessageForwarder forwarder);

// --- the look ---
// Draws the dialog at its place in the current render target.
void DrawModalDialog(const ModalDialog& dialog);
// Draws the saved game frame, the shade and every open dialog, then presents;
// every open dialog is then marked as drawn.
void DrawDialogStack();
// True while the plain look (no gadget bank, or a template of the system look) draws.
bool UsesPlainLook(int templateId);

// --- the control operations of the look, by their names ---
int GetDlgItemState(ModalDialog& dialog, int id);
void SetDlgItemState(ModalDialog& dialog, int id, int value);
void ToggleDlgItemState(ModalDialog& dialog, int id);
// Sets id to 1 and every other check box or radio button of first..last to 0.
void SelectRadioInGroup(ModalDialog& dialog, int id, int first, int last);
// Overwrites a text's bytes and empties it (a password that is let go).
void WipeDialogText(std::string* text);
