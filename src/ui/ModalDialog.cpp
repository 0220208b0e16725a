/*
 * Runs the game's modal dialogs: RunModalDialog builds a ModalDialog from its template, puts it on
 * a stack shared through gLayer and loops until it ends. Each round pumps window messages into the
 * topmost dialog, lets an installed driver act, sends the procedure kIdle and redraws the whole
 * stack when something changed. Input turns into Click, Choose, Type or MoveSlider, which change
 * the controls and tell the procedure. End records the first result given. Dialogs opened from a
 * procedure nest, so the stack unwinds in reverse order of opening.
 */
#include "ui/ModalDialog.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "core/CheckedFormat.h"
#include "core/Errors.h"
#include "gfx/Direct3D.h"
#include "gfx/FramePace.h"
#include "platform/clock.h"
#include "platform/message_modifiers.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/render.h"
#include "platform/text.h"
#include "platform/wait.h"
#include "platform/window.h"
#include "sound/SoundThread.h"
#include "ui/ScreenManager.h"

namespace {
// A headless run whose driver never ends its dialog stops after this many rounds.
constexpr int kHeadlessRoundLimit = 200000;
// At most one frame in kFrameSpacingMs, as the main loop draws; a dialog
// nobody touches still has a round every kRestingRoundMs (the sound thread's
// hand-overs run then).
constexpr int kSliderThumbWidth = 10;
// The longest list an open combo shows at once; ComboRowAt picks which part of a longer list that
// is.
constexpr int kComboMaxRows = 12;

// State shared by all open dialogs. The stack runs from the oldest dialog to the topmost and
// points at locals of the nested RunModalDialog calls, so it owns none of them and each call has
// to take its own entry off before it returns. The backdrop is held from the first dialog opened
// until the last is gone.
struct DialogLayerState {
    std::vector<ModalDialog*> stack;
    // Set by ForegroundDialog and not owned; RunModalDialog resets it when that dialog goes away,
    // so it does not outlive the object.
    ModalDialog* remembered = nullptr;
    bool noOwner = false;
    DialogDriver driver;
    DialogMessageForwarder forwarder;
    RenderTexture* backdrop = nullptr;
    // The time of the last frame drawn by any dialog, so nested dialogs share one frame pace.
    uint32_t lastFrame = 0;
    // The window was uncovered or activated: the stack is drawn again.
    bool repaint = false;
};
DialogLayerState gLayer;

// The kinds that answer a click, or Space, with a kNotifyClicked command.
bool IsClickable(DialogControlKind k) {
    return k == DialogControlKind::kButton || k == DialogControlKind::kCheck || k == DialogControlKind::kRadio;
}

// The right and bottom edges lie outside, so the empty rectangle ControlRect gives for an unknown
// id contains no point.
bool Contains(const Rect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// The back buffer's size (the design size before a device exists).
void ScreenSize(int* w, int* h) {
    RenderTexture* bb = RenderBackBuffer();
    *w = bb != nullptr ? bb->width : kDesignWidth;
    *h = bb != nullptr ? bb->height : kDesignHeight;
}

// Keeps the last presented game frame as the backdrop of the dialogs.
void SaveBackdrop() {
    // Nested dialogs keep the first backdrop: by then the back buffer already has a dialog drawn
    // on it, which would stay visible after it closed.
    if (gLayer.backdrop != nullptr || !RenderIsOpen()) return;
    RenderTexture* bb = RenderBackBuffer();
    if (bb == nullptr) return;
    gLayer.backdrop = RenderCreateTexture(bb->width, bb->height, false);
    if (gLayer.backdrop == nullptr) return;
    int pitch = 0;
    uint32_t* pixels = RenderLockTexture(gLayer.backdrop, &pitch);
    if (pixels != nullptr) {
        RenderReadPixels(nullptr, 0, 0, bb->width, bb->height, pixels, pitch);
        RenderUnlockTexture(gLayer.backdrop);
    }
}

void FreeBackdrop() {
    // With the renderer closed the texture is not handed back to it; the pointer is dropped either
    // way, so the next first dialog can save a new backdrop.
    if (gLayer.backdrop != nullptr && RenderIsOpen()) RenderDestroyTexture(gLayer.backdrop);
    gLayer.backdrop = nullptr;
}

// Input that PumpDialogMessages must not forward to the window's procedure, or the game behind the
// dialog would react to it as well.
bool IsDialogInput(uint32_t m) {
    return m == WM_KEYDOWN || m == WM_KEYUP || m == WM_CHAR || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP ||
           m == WM_UNICHAR || m == WM_LBUTTONDOWN || m == WM_LBUTTONUP || m == WM_RBUTTONDOWN ||
           m == WM_RBUTTONUP || m == WM_MOUSEWHEEL || m == WM_MOUSEMOVE;
}

// Ends the dialog as a close from outside does: its procedure is told, the
// result is 0. The window's Close (the close button, or Alt+F4) closes the
// topmost dialog so, as the active window, and the game's own close question
// does not follow.
void CloseFromOutside(ModalDialog& dialog) {
    // The procedure hears of the close before End, while password edits still have their text. If
    // it calls End itself here, its result stands, because the End(0) that follows does nothing on
    // an ended dialog.
    dialog.Send(DialogMessage{DialogMessageKind::kClose, 0, 0, PlatformTicksMs()});
    dialog.End(0);
}

// Takes the window's messages: input goes to the topmost dialog, the rest to
// the window's procedure. A quit request ends the dialog and stays queued.
void PumpDialogMessages(ModalDialog& top, bool* quit) {
    PlatformPumpEvents();
    // The main loop does not turn while a dialog is open, so the work the sound thread leaves to
    // the main thread is done here on every round.
    RunSoundThreadMainThreadTasks();
    PlatformMessage m;
    while (PlatformPeekMessage(&m)) {
        // Each half of lParam is a signed 16-bit coordinate: 0xFFFF means -1, a point left of or
        // above the window, and not 65535.
        const int x = static_cast<int16_t>(m.lParam & 0xFFFFu), y = static_cast<int16_t>(m.lParam >> 16);
        switch (m.message) {
            case WM_QUIT:
                *quit = true;
                // The request has been taken off the queue here; RunModalDialog posts it again
                // once the dialog is closed, so that an outer dialog and then the main loop
                // receive it too.
                return;
            case WM_SYSKEYDOWN:
                if (m.wParam == VK_F4) {
                    CloseFromOutside(top);
                    break;
                }
                // Other keys pressed with Alt are handled as plain keys.
                [[fallthrough]];
            case WM_KEYDOWN:
                top.Key(m.wParam, (PlatformPeekedMessageModifiers() & 0x200) != 0,
                        (PlatformPeekedMessageModifiers() & 0x1000) != 0);
                break;
            case WM_CHAR: top.Char(m.wParam); break;
            case WM_LBUTTONDOWN: top.MouseDown(x, y); break;
            case WM_LBUTTONUP: top.MouseUp(x, y); break;
            case WM_SYSCOMMAND:
                // The system uses the low four bits of wParam itself, so they are masked off
                // before the comparison: 0xF063 still counts as SC_CLOSE (0xF060).
                if ((m.wParam & 0xFFF0u) == SC_CLOSE) {
                    CloseFromOutside(top);
                    break;
                }
                gLayer.repaint = true;
                if (gLayer.forwarder) gLayer.forwarder(m.message, m.wParam, m.lParam);
                break;
            default:
                // Input without a case above, such as key releases, the wheel and mouse moves, is
                // dropped. A drag is still followed, because RunModalDialog reads the cursor
                // position each round while a control is pressed.
                if (IsDialogInput(m.message)) break;
                // The window's own messages (uncovered, activated, focus
                // gained or lost): what it shows is drawn again.
                gLayer.repaint = true;
                if (gLayer.forwarder) gLayer.forwarder(m.message, m.wParam, m.lParam);
                break;
        }
        // Checked after every message: what is still queued belongs to the dialog below or to the
        // main loop, not to one that has ended.
        if (top.HasEnded()) return;
    }
}
}  // namespace

// --- the dialog ------------------------------------------------------------------

ModalDialog::ModalDialog(const DialogTemplate& dialog, DialogProc proc)
    : templateId_(dialog.id), frame_{0, 0, dialog.width, dialog.height}, title_(dialog.title), proc_(std::move(proc)) {
    controls_.reserve(dialog.controls.size());
    for (const DialogControlTemplate& t : dialog.controls) {
        DialogControl c;
        c.id = t.id;
        c.kind = t.kind;
        c.rect = t.rect;
        c.text = t.text;
        c.style = t.style;
        c.limit = t.limit;
        // A password is typed into room kept from the start, so that no copy
        // of it is left behind in memory the string gave up.
        if (c.kind == DialogControlKind::kEdit && (c.style & kDlgStylePassword) != 0 && c.limit > 0) {
            c.text.reserve(static_cast<size_t>(c.limit));
        }
        controls_.push_back(std::move(c));
    }
    // The first control in template order that can take the focus gets it. If that is an edit, its
    // text is selected, so the first key typed replaces it.
    for (size_t i = 0; i < controls_.size(); ++i) {
        if (Focusable(controls_[i])) {
            FocusIndex(static_cast<int>(i), true);
            break;
        }
    }
}

// Moves the focus, or clears it for -1. The edit that loses the focus also loses its selection, so
// at most the focused edit is shown selected.
void ModalDialog::FocusIndex(int i, bool selectText) {
    if (focus_ >= 0 && focus_ != i) Change(controls_[static_cast<size_t>(focus_)].selectedAll, false);
    Change(focus_, i);
    if (i < 0) return;
    DialogControl& c = controls_[static_cast<size_t>(i)];
    Change(c.selectedAll, selectText && c.kind == DialogControlKind::kEdit);
}

void ModalDialog::MoveTo(int left, int top) {
    if (left == frame_.left && top == frame_.top) return;
    frame_ = Rect{left, top, left + RectWidth(frame_), top + RectHeight(frame_)};
    needsPaint_ = true;
}

// Gives the first control with the id, or null. Unnamed controls share kDlgUnnamedId and cannot be
// looked up, which lets openCombo_ and pressed_ use that id for "none".
DialogControl* ModalDialog::Find(int id) {
    if (id == kDlgUnnamedId) return nullptr;
    for (DialogControl& c : controls_) {
        if (c.id == id) return &c;
    }
    return nullptr;
}

const DialogControl* ModalDialog::Find(int id) const { return const_cast<ModalDialog*>(this)->Find(id); }

bool ModalDialog::Has(int id) const { return Find(id) != nullptr; }
const DialogControl* ModalDialog::Control(int id) const { return Find(id); }

// Control rectangles are stored relative to the dialog; this gives screen coordinates, as the
// mouse handlers need. A control at left 10 in a dialog at left 250 starts at 260.
Rect ModalDialog::ControlRect(int id) const {
    const DialogControl* c = Find(id);
    if (c == nullptr) return Rect{};
    return Rect{frame_.left + c->rect.left, frame_.top + c->rect.top, frame_.left + c->rect.right,
                frame_.top + c->rect.bottom};
}

std::string ModalDialog::GetText(int id) const {
    const DialogControl* c = Find(id);
    if (c == nullptr) return {};
    // A combo answers with the chosen item's text, which is empty while its selection is -1.
    if (c->kind == DialogControlKind::kCombo) return ComboItem(id, c->selection);
    return c->text;
}

// Sets the text without telling the procedure, so a procedure may call it while handling an edit
// change and not be called again.
void ModalDialog::SetText(int id, std::string_view text) {
    DialogControl* c = Find(id);
    if (c == nullptr) return;
    // An edit never holds more than its limit.
    if (c->kind == DialogControlKind::kEdit && c->limit > 0 && text.size() > static_cast<size_t>(c->limit)) {
        text = text.substr(0, static_cast<size_t>(c->limit));
    }
    if (c->text == text) return;
    c->text.assign(text);
    needsPaint_ = true;
}

int ModalDialog::GetState(int id) const {
    const DialogControl* c = Find(id);
    return c != nullptr ? c->state : 0;
}

void ModalDialog::SetState(int id, int state) {
    if (DialogControl* c = Find(id)) Change(c->state, state != 0 ? 1 : 0);
}

void ModalDialog::SetComboItems(int id, std::vector<std::string> items) {
    DialogControl* c = Find(id);
    if (c == nullptr) return;
    if (c->items != items) {
        c->items = std::move(items);
        needsPaint_ = true;
    }
    // The selection is dropped even when the items are the same, so SetSelection has to come after
    // this call.
    Change(c->selection, -1);
}

int ModalDialog::ComboCount(int id) const {
    const DialogControl* c = Find(id);
    return c != nullptr ? static_cast<int>(c->items.size()) : 0;
}

std::string ModalDialog::ComboItem(int id, int index) const {
    const DialogControl* c = Find(id);
    if (c == nullptr || index < 0 || index >= static_cast<int>(c->items.size())) return {};
    return c->items[static_cast<size_t>(index)];
}

int ModalDialog::GetSelection(int id) const {
    const DialogControl* c = Find(id);
    return c != nullptr ? c->selection : -1;
}

void ModalDialog::SetSelection(int id, int index) {
    DialogControl* c = Find(id);
    if (c == nullptr) return;
    // An index outside the list clears the selection. Unlike Choose, this sends no
    // kNotifySelChange.
    Change(c->selection, (index >= 0 && index < static_cast<int>(c->items.size())) ? index : -1);
}

void ModalDialog::SetSliderRange(int id, int minimum, int maximum, int tick) {
    DialogControl* c = Find(id);
    if (c == nullptr) return;
    // The ends may come in either order, and the position is pulled into the new range: for ends
    // 10 and 0 the range is 0 to 10, and a position of 50 becomes 10. Set the range before the
    // position, as SetSliderPos clamps to the range in force.
    Change(c->sliderMin, std::min(minimum, maximum));
    Change(c->sliderMax, std::max(minimum, maximum));
    c->sliderTick = tick;  // ticks are not drawn
    Change(c->sliderPos, std::clamp(c->sliderPos, c->sliderMin, c->sliderMax));
}

int ModalDialog::GetSliderPos(int id) const {
    const DialogControl* c = Find(id);
    return c != nullptr ? c->sliderPos : 0;
}

void ModalDialog::SetSliderPos(int id, int position) {
    if (DialogControl* c = Find(id)) Change(c->sliderPos, std::clamp(position, c->sliderMin, c->sliderMax));
}

bool ModalDialog::IsEnabled(int id) const {
    const DialogControl* c = Find(id);
    return c != nullptr && c->enabled;
}

void ModalDialog::Enable(int id, bool enabled) {
    DialogControl* c = Find(id);
    if (c == nullptr) return;
    Change(c->enabled, enabled);
    // A disabled control cannot keep the focus, or keys would still go to it. It is disabled
    // first, so MoveFocus passes over it.
    if (!enabled && focus_ >= 0 && &controls_[static_cast<size_t>(focus_)] == c) MoveFocus(1);
}

bool ModalDialog::IsShown(int id) const {
    const DialogControl* c = Find(id);
    return c != nullptr && c->shown;
}

void ModalDialog::Show(int id, bool shown) {
    DialogControl* c = Find(id);
    if (c == nullptr) return;
    Change(c->shown, shown);
    // A hidden combo takes its open list with it; otherwise the next click would still be tested
    // against the list's rows.
    if (!shown && openCombo_ == id) Change(openCombo_, kDlgUnnamedId);
    if (!shown && focus_ >= 0 && &controls_[static_cast<size_t>(focus_)] == c) MoveFocus(1);
}

int ModalDialog::EditLimit(int id) const {
    const DialogControl* c = Find(id);
    return c != nullptr ? c->limit : 0;
}

void ModalDialog::SetEditLimit(int id, int limit) {
    DialogControl* c = Find(id);
    if (c == nullptr || c->kind != DialogControlKind::kEdit) return;
    // At least 1, because TypeChar and SetText take a limit of 0 as no limit.
    c->limit = std::clamp(limit, 1, kDlgMaxEditLimit);
    if (c->text.size() > static_cast<size_t>(c->limit)) {
        c->text.resize(static_cast<size_t>(c->limit));
        needsPaint_ = true;
    }
    if ((c->style & kDlgStylePassword) != 0 && c->text.capacity() < static_cast<size_t>(c->limit)) {
        // Moving the text to its new room leaves no copy behind.
        std::string room;
        // Room for the whole limit is taken now, so typing up to it does not make the string move
        // and leave old copies of the password in freed memory. The old text is wiped before the
        // swap, since its storage is freed with the local string.
        room.reserve(static_cast<size_t>(c->limit));
        room.assign(c->text);
        WipeDialogText(&c->text);
        c->text.swap(room);
    }
}

void ModalDialog::SetPicture(int id, RenderTexture* picture, int top) {
    DialogControl* c = Find(id);
    if (c == nullptr) return;
    Change(c->picture, picture);
    Change(c->pictureTop, top);
}

int ModalDialog::FocusId() const {
    return focus_ >= 0 ? controls_[static_cast<size_t>(focus_)].id : kDlgUnnamedId;
}

void ModalDialog::SetFocus(int id) {
    for (size_t i = 0; i < controls_.size(); ++i) {
        // A control that already has the focus is left alone, with its selection. Focus given here
        // does not select an edit's text, unlike MoveFocus.
        if (controls_[i].id == id && Focusable(controls_[i]) && focus_ != static_cast<int>(i))
            FocusIndex(static_cast<int>(i), false);
    }
}

void ModalDialog::SetTitle(std::string_view title) {
    if (title_ == title) return;
    title_.assign(title);
    needsPaint_ = true;
}

void ModalDialog::SetTimer(uint32_t periodMs) {
    timerMs_ = periodMs;
    timerDue_ = PlatformTicksMs() + periodMs;
}

// Milliseconds until the timer is due, or UINT32_MAX without a timer, so it loses in RoundWaitMs's
// minimum. The signed difference keeps this right when the tick count wraps: with now 0xFFFFFFFE
// and due 5 it is -7, so 7 ms remain. A timer already due starts a new period; the procedure gets
// no timer message, but the shorter wait brings its next kIdle sooner.
uint32_t ModalDialog::MsToTimer(uint32_t now) {
    if (timerMs_ == 0) return UINT32_MAX;
    if (static_cast<int32_t>(now - timerDue_) >= 0) timerDue_ = now + timerMs_;
    return timerDue_ - now;
}

// The first call decides the result and later ones are ignored. Password edits are wiped here, so
// a procedure must read a password before it calls End.
void ModalDialog::End(int result) {
    if (ended_) return;
    ended_ = true;
    result_ = result;
    Change(openCombo_, kDlgUnnamedId);
    // Whatever ends the dialog, its password edits keep nothing.
    for (DialogControl& c : controls_) {
        if (c.kind == DialogControlKind::kEdit && (c.style & kDlgStylePassword) != 0) WipeDialogText(&c.text);
    }
}

bool ModalDialog::Focusable(const DialogControl& c) const {
    if (!c.shown || !c.enabled) return false;
    switch (c.kind) {
        case DialogControlKind::kButton:
        case DialogControlKind::kCheck:
        case DialogControlKind::kRadio:
        case DialogControlKind::kEdit:
        case DialogControlKind::kCombo:
        case DialogControlKind::kSlider:
            return true;
        default:
            return false;
    }
}

// Steps through the controls in template order and wraps around: with three controls, -1 from
// index 0 gives (0 - 1 + 3) % 3 = 2. Without a focus the start is chosen so that forward finds
// index 0 first and backward the last. The n tries end on the starting control itself, so a lone
// focusable one keeps the focus; if none qualifies the focus is cleared.
void ModalDialog::MoveFocus(int step) {
    const int n = static_cast<int>(controls_.size());
    if (n == 0) return;
    int i = focus_ < 0 ? (step > 0 ? -1 : 0) : focus_;
    for (int tries = 0; tries < n; ++tries) {
        i = (i + step + n) % n;
        if (Focusable(controls_[static_cast<size_t>(i)])) {
            FocusIndex(i, true);
            return;
        }
    }
    FocusIndex(-1, false);
}

void ModalDialog::Send(const DialogMessage& message) {
    if (proc_) proc_(*this, message);
}

// Gives the control the focus, then tells the procedure. The state of a check or radio is not
// changed here; the procedure does that, for instance with ToggleDlgItemState or
// SelectRadioInGroup.
void ModalDialog::Activate(DialogControl& c) {
    const int id = c.id;
    SetFocus(id);
    Send(DialogMessage{DialogMessageKind::kCommand, id, kNotifyClicked, 0});
}

// The common path for mouse, keyboard and drivers. Hidden or disabled controls and ended dialogs
// ignore it. A combo opens or closes its list; any other control first closes whichever list is
// open.
void ModalDialog::Click(int id) {
    DialogControl* c = Find(id);
    if (c == nullptr || !c->shown || !c->enabled || ended_) return;
    if (c->kind == DialogControlKind::kCombo) {
        SetFocus(id);
        Change(openCombo_, openCombo_ == id ? kDlgUnnamedId : id);
        return;
    }
    Change(openCombo_, kDlgUnnamedId);
    if (IsClickable(c->kind)) {
        Activate(*c);
        return;
    }
    SetFocus(id);
}

void ModalDialog::TypeChar(DialogControl& c, char ch) {
    // A selected text is replaced by the character. This comes before the limit test, so a full
    // edit whose text is selected still accepts typing.
    if (c.selectedAll) {
        c.selectedAll = false;
        c.text.clear();
        needsPaint_ = true;
    }
    // At the limit the character is dropped and the procedure gets kNotifyEditFull in place of
    // kNotifyEditChange.
    if (c.limit > 0 && c.text.size() >= static_cast<size_t>(c.limit)) {
        Send(DialogMessage{DialogMessageKind::kCommand, c.id, kNotifyEditFull, 0});
        return;
    }
    c.text.push_back(ch);
    needsPaint_ = true;
    Send(DialogMessage{DialogMessageKind::kCommand, c.id, kNotifyEditChange, 0});
}

// Replaces the edit's text as if typed, with one notification for each character. With a limit of
// 4, "abcdef" sends four kNotifyEditChange, then two kNotifyEditFull, and leaves "abcd". An empty
// text clears the edit and sends nothing.
void ModalDialog::Type(int id, std::string_view text) {
    DialogControl* c = Find(id);
    if (c == nullptr || c->kind != DialogControlKind::kEdit || !c->shown || !c->enabled || ended_) return;
    SetFocus(id);
    if (!c->text.empty() || c->selectedAll) needsPaint_ = true;
    c->text.clear();
    c->selectedAll = false;
    for (char ch : text) {
        c = Find(id);  // the procedure may not remove controls, but stay safe
        if (c == nullptr) return;
        TypeChar(*c, ch);
    }
}

void ModalDialog::Choose(int id, int index) {
    DialogControl* c = Find(id);
    if (c == nullptr || c->kind != DialogControlKind::kCombo || !c->shown || !c->enabled || ended_) return;
    Change(openCombo_, kDlgUnnamedId);
    SetFocus(id);
    // The list is closed and the focus set by now; an index outside the items or equal to the
    // present choice changes nothing and is not reported.
    if (index < 0 || index >= static_cast<int>(c->items.size()) || index == c->selection) return;
    Change(c->selection, index);
    Send(DialogMessage{DialogMessageKind::kCommand, id, kNotifySelChange, 0});
}

// Clamps and then reports the position even if it did not change, so a key press at the end of the
// range still reaches the procedure. MouseMove filters out unchanged positions itself.
void ModalDialog::MoveSlider(int id, int position) {
    DialogControl* c = Find(id);
    if (c == nullptr || c->kind != DialogControlKind::kSlider || !c->shown || !c->enabled || ended_) return;
    SetFocus(id);
    Change(c->sliderPos, std::clamp(position, c->sliderMin, c->sliderMax));
    Send(DialogMessage{DialogMessageKind::kSlider, id, c->sliderPos, 0});
}

void ModalDialog::Key(uint32_t vk, bool shift, bool ctrl) {
    if (ended_) return;
    DialogControl* focused = focus_ >= 0 ? &controls_[static_cast<size_t>(focus_)] : nullptr;
    if (focused != nullptr && focused->kind == DialogControlKind::kEdit) {
        // Ctrl+A selects the edit's whole text; a caret key ends the selection.
        if (ctrl && (vk == 'A' || vk == 'a')) {
            Change(focused->selectedAll, true);
            return;
        }
        // These keys stop here for an edit; Tab, Enter and Esc go on to the dialog's own handling
        // below.
        if (vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN || vk == VK_HOME || vk == VK_END) {
            Change(focused->selectedAll, false);
            return;
        }
    }
    switch (vk) {
        case VK_RETURN:
            // With a list open, Enter and Esc just close it and leave the choice as it was; a
            // second press reaches the buttons.
            if (openCombo_ != kDlgUnnamedId) {
                Change(openCombo_, kDlgUnnamedId);
                return;
            }
            for (DialogControl& c : controls_) {
                if (c.kind == DialogControlKind::kButton && (c.style & kDlgStyleDefault) && c.shown && c.enabled) {
                    Click(c.id);
                    return;
                }
            }
            return;
        case VK_ESCAPE:
            if (openCombo_ != kDlgUnnamedId) {
                Change(openCombo_, kDlgUnnamedId);
                return;
            }
            // Esc presses Cancel if it can be pressed, else No, provided the dialog also has a
            // Yes. With neither, Esc does nothing and the dialog stays open.
            if (IsEnabled(kDlgCancel) && IsShown(kDlgCancel)) Click(kDlgCancel);
            else if (Has(kDlgYes) && IsEnabled(kDlgNo) && IsShown(kDlgNo)) Click(kDlgNo);
            return;
        case VK_TAB:
            Change(openCombo_, kDlgUnnamedId);
            MoveFocus(shift ? -1 : 1);
            return;
        case VK_SPACE:
            // A space for an edit is not handled here; it arrives as WM_CHAR and is typed by Char.
            if (focused != nullptr && IsClickable(focused->kind)) Click(focused->id);
            return;
        case VK_UP:
        case VK_DOWN:
        case VK_LEFT:
        case VK_RIGHT: {
            if (focused == nullptr) return;
            const int step = (vk == VK_UP || vk == VK_LEFT) ? -1 : 1;
            if (focused->kind == DialogControlKind::kCombo) {
                const int n = static_cast<int>(focused->items.size());
                // From no selection (-1) both directions choose item 0. At either end the clamp
                // gives the present item again, which Choose does not report.
                if (n > 0) Choose(focused->id, std::clamp(focused->selection + step, 0, n - 1));
            } else if (focused->kind == DialogControlKind::kSlider) {
                // One press moves a twentieth of the range, and at least 1: a range of 0 to 100
                // moves by 5, one of 0 to 10 by 1. MoveSlider clamps the result.
                const int range = std::max(1, (focused->sliderMax - focused->sliderMin) / 20);
                MoveSlider(focused->id, focused->sliderPos + step * range);
            }
            return;
        }
        default:
            return;
    }
}

void ModalDialog::Char(uint32_t ch) {
    if (ended_ || focus_ < 0) return;
    DialogControl& c = controls_[static_cast<size_t>(focus_)];
    if (c.kind != DialogControlKind::kEdit) return;
    // Backspace removes the whole text if selected, else the last byte, which is one character
    // since each typed character is stored as one byte. The change is reported even if the edit
    // was empty.
    if (ch == 8) {
        if (!c.text.empty() || c.selectedAll) needsPaint_ = true;
        if (c.selectedAll) c.text.clear();
        else if (!c.text.empty()) c.text.pop_back();
        c.selectedAll = false;
        Send(DialogMessage{DialogMessageKind::kCommand, c.id, kNotifyEditChange, 0});
        return;
    }
    // Control characters (Enter, Esc, Tab arrive as keys) are never typed.
    if (ch < 0x20 || ch == 0x7F || ch > 0xFF) return;
    TypeChar(c, static_cast<char>(ch));
}

int ModalDialog::HitTest(int x, int y) const {
    // Searched from the last control back, so of overlapping controls the later one wins. Statics,
    // groups and pictures let the click through. A disabled control is still found and so covers
    // what lies under it; MouseDown then ignores the click.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        const DialogControl& c = *it;
        if (!c.shown || c.id == kDlgUnnamedId) continue;
        if (c.kind == DialogControlKind::kStatic || c.kind == DialogControlKind::kGroup ||
            c.kind == DialogControlKind::kPicture)
            continue;
        if (Contains(ControlRect(c.id), x, y)) return c.id;
    }
    return kDlgUnnamedId;
}

// The rows of an open combo's list lie below it; -1 outside them.
int ModalDialog::ComboRowAt(const DialogControl& c, int x, int y) const {
    const Rect r = ControlRect(c.id);
    const int n = static_cast<int>(c.items.size());
    const int rows = std::min(n, kComboMaxRows);
    // The list is scrolled to put the choice near its middle, held within the ends. With 30 items
    // and choice 20 it shows 12 rows from 20 - 6 = 14; with choice 29 the start is held at 30 - 12
    // = 18.
    const int first = std::clamp(c.selection - rows / 2, 0, std::max(0, n - rows));
    if (x < r.left || x >= r.right || y < r.bottom || y >= r.bottom + rows * kComboRowHeight) return -1;
    return first + (y - r.bottom) / kComboRowHeight;
}

void ModalDialog::MouseDown(int x, int y) {
    if (ended_) return;
    if (openCombo_ != kDlgUnnamedId) {
        const int id = openCombo_;
        const DialogControl* c = Find(id);
        const int row = c != nullptr ? ComboRowAt(*c, x, y) : -1;
        // The list closes wherever the click lands. A click on a row chooses it, one on the field
        // does no more, and one elsewhere goes on as an ordinary click on what lies there.
        Change(openCombo_, kDlgUnnamedId);
        if (row >= 0) {
            Choose(id, row);
            return;
        }
        if (Contains(ControlRect(id), x, y)) return;  // a click on the field closes the list
    }
    const int id = HitTest(x, y);
    DialogControl* c = Find(id);
    if (c == nullptr || !c->enabled) return;
    switch (c->kind) {
        case DialogControlKind::kEdit:
            // A click places the caret: the text is no longer selected.
            SetFocus(id);
            Change(c->selectedAll, false);
            return;
        case DialogControlKind::kCombo: Click(id); return;
        case DialogControlKind::kSlider: {
            // The press is recorded first, because MouseMove acts on pressed_; the slider then
            // jumps to the cursor at once and follows it until the button is released.
            Change(pressed_, id);
            MouseMove(x, y);
            return;
        }
        // Buttons, checks and radios act on release: MouseUp clicks them if the cursor is still
        // inside, so moving away first cancels the press.
        default: Change(pressed_, id); return;
    }
}

void ModalDialog::MouseMove(int x, int /*y*/) {
    DialogControl* c = Find(pressed_);
    if (c == nullptr || c->kind != DialogControlKind::kSlider) return;
    const Rect r = ControlRect(pressed_);
    // The thumb's middle follows the cursor, so the usable way is the width less one thumb. In a
    // slider 110 wide, 55 from its left edge gives 55 - 5 = 50 of 100, which is position 5 in a
    // range of 0 to 10. The product is taken in 64 bits, as it could overflow an int with a wide
    // range.
    const int span = std::max(1, RectWidth(r) - kSliderThumbWidth);
    const int along = std::clamp(x - r.left - kSliderThumbWidth / 2, 0, span);
    const int pos = c->sliderMin + static_cast<int>(static_cast<int64_t>(along) * (c->sliderMax - c->sliderMin) / span);
    if (pos != c->sliderPos) MoveSlider(pressed_, pos);
}

void ModalDialog::MouseUp(int x, int y) {
    const int id = pressed_;
    // Cleared before Click calls the procedure, which may open another dialog and not return for
    // some time.
    Change(pressed_, kDlgUnnamedId);
    const DialogControl* c = Find(id);
    if (c == nullptr || ended_) return;
    // A slider has already reported its positions while it was dragged.
    if (c->kind == DialogControlKind::kSlider) return;
    if (Contains(ControlRect(id), x, y)) Click(id);
}

// --- placing -------------------------------------------------------------------------

void PositionDialog(ModalDialog& dialog) {
    int w = 0, h = 0;
    ScreenSize(&w, &h);
    const Rect& f = dialog.Frame();
    dialog.MoveTo((w - RectWidth(f)) / 2, (h - RectHeight(f)) / 2);
}

// The design-size area centred on the screen: a screen 200 wider than kDesignWidth leaves 100 on
// each side. A smaller screen is used whole.
Rect DialogParentFrame(int screenWidth, int screenHeight) {
    const int w = std::min(screenWidth, kDesignWidth), h = std::min(screenHeight, kDesignHeight);
    const int left = (screenWidth - w) / 2, top = (screenHeight - h) / 2;
    return Rect{left, top, left + w, top + h};
}

// Puts the dialog 32 pixels in from the lower right corner of the design-size area, so on a larger
// screen it stays by the game's picture and not at the screen's edge.
void PlaceDialogNearCorner(ModalDialog& dialog) {
    int w = 0, h = 0;
    ScreenSize(&w, &h);
    const Rect parent = DialogParentFrame(w, h);
    const Rect& f = dialog.Frame();
    // A dialog larger than the frame keeps its top-left corner inside it.
    dialog.MoveTo(std::max(parent.left, parent.right - 32 - RectWidth(f)),
                  std::max(parent.top, parent.bottom - 32 - RectHeight(f)));
}

void ForegroundDialog(ModalDialog& dialog) {
    if (gLayer.noOwner) {
        PlatformRestoreWindow();
        PlatformRaiseWindow();
        return;
    }
    gLayer.remembered = &dialog;
}

void ForgetOpenDialog() { gLayer.remembered = nullptr; }

// --- running -------------------------------------------------------------------------

bool IsModalDialogOpen() { return !gLayer.stack.empty(); }
int GetOpenDialogTemplate() { return gLayer.stack.empty() ? 0 : gLayer.stack.back()->TemplateId(); }

// A driver is enough by itself, even without a display, since it can answer the dialog.
bool CanShowDialogs() { return gLayer.driver != nullptr || (!IsHeadlessRun() && RenderIsOpen()); }

void SetDialogDriver(DialogDriver driver) { gLayer.driver = std::move(driver); }
void SetDialogMessageForwarder(DialogMessageForwarder forwarder) { gLayer.forwarder = std::move(forwarder); }

// Composes the whole screen anew: the saved game frame, the shade if there is one, then the
// dialogs from the oldest to the topmost. Redrawing everything is what makes a moved or closed
// dialog vanish from its old place.
void DrawDialogStack() {
    if (!RenderIsOpen()) return;
    RenderSetTarget(nullptr);
    RenderClearClip();
    RenderTexture* bb = RenderBackBuffer();
    if (gLayer.backdrop != nullptr && bb != nullptr) {
        const float w = static_cast<float>(gLayer.backdrop->width), h = static_cast<float>(gLayer.backdrop->height);
        // The same corners serve as screen position and texture coordinates, so the backdrop is
        // drawn pixel for pixel.
        const float xy[8] = {0, 0, w, 0, w, h, 0, h};
        RenderDrawQuad(gLayer.backdrop, xy, xy, 0xFFFFFFFFu, false);
    }
    if (IsScreenShaded()) DrawScreenShade();
    for (const ModalDialog* d : gLayer.stack) DrawModalDialog(*d);
    RenderPresent();
    for (ModalDialog* d : gLayer.stack) d->MarkPainted();
    gLayer.repaint = false;
}

namespace {
bool StackNeedsPaint() {
    if (gLayer.repaint) return true;
    for (const ModalDialog* d : gLayer.stack) {
        if (d->NeedsPaint()) return true;
    }
    return false;
}

// How long the round waits for the window system: until a frame held back by
// the pace is due, else until the topmost dialog's timer or the rest.
uint32_t RoundWaitMs(ModalDialog& top, uint32_t now) {
    uint32_t wait = kRestingRoundMs;
    if (StackNeedsPaint()) {
        // Unsigned subtraction stays right when the tick count wraps. If the last frame was 3 ms
        // ago, the wait is kFrameSpacingMs - 3, unless the dialog's timer is due sooner.
        const uint32_t since = now - gLayer.lastFrame;
        wait = since >= kFrameSpacingMs ? 0 : kFrameSpacingMs - since;
    }
    return std::min(wait, top.MsToTimer(now));
}
}  // namespace

// Blocks until the dialog ends and returns its result. If nothing can show or answer it, the
// result is kDlgCancel and the procedure is not called at all, not even with kInit, so callers
// must not rely on what it would have set up.
int RunModalDialog(int templateId, DialogProc proc) {
    const DialogTemplate* t = FindDialogTemplate(templateId);
    if (t == nullptr) {
        FatalError(FormatText("Dialog %d not found.", {templateId}));
        return 0;
    }
    if (!CanShowDialogs()) {
        // Nobody can answer: the dialog is cancelled, and says so.
        std::fprintf(stderr, "[dialog %d] %s: cancelled (no display)\n", templateId, Cp1252ToUtf8(t->title).c_str());
        return kDlgCancel;
    }
    ModalDialog dialog(*t, std::move(proc));
    PositionDialog(dialog);

    // No owner while the window is minimised: restore it so the dialog shows.
    const bool wasNoOwner = gLayer.noOwner;
    if (PlatformWindowHandle() != nullptr && PlatformIsWindowMinimized()) {
        gLayer.noOwner = true;
        PlatformRestoreWindow();
        PlatformRaiseWindow();
    }
    const bool saverWasOn = PlatformIsScreenSaverEnabled();
    // A nested dialog finds the screen saver already off and leaves it so; the call that turned it
    // off turns it on again.
    if (saverWasOn) PlatformSetScreenSaverEnabled(false);
    // Taken before this dialog is pushed and drawn, while the back buffer still has the game's
    // picture.
    if (gLayer.stack.empty()) SaveBackdrop();
    gLayer.stack.push_back(&dialog);

    // Sent once the dialog is on the stack, so the procedure may already open another dialog or
    // call End; in the latter case the loop below is not entered.
    dialog.Send(DialogMessage{DialogMessageKind::kInit, 0, 0, PlatformTicksMs()});
    bool quit = false;
    bool drawn = false;  // each dialog's first frame is drawn at once
    for (int round = 0; !dialog.HasEnded(); ++round) {
        PumpDialogMessages(dialog, &quit);
        if (quit) break;
        if (dialog.HasEnded()) break;
        if (dialog.PressedId() != kDlgUnnamedId) {
            int x = 0, y = 0;
            PlatformCursorPos(&x, &y);
            dialog.MouseMove(x, y);
        }
        if (gLayer.driver) {
            // A driver of one dialog sees the one on top.
            gLayer.driver(templateId, dialog);
            if (dialog.HasEnded()) break;
        }
        const uint32_t now = PlatformTicksMs();
        // Sent each round before drawing, so what the procedure changes here can appear in this
        // round's frame.
        dialog.Send(DialogMessage{DialogMessageKind::kIdle, 0, 0, now});
        if (dialog.HasEnded()) break;
        // A change that comes too soon after the last frame stays marked, and RoundWaitMs shortens
        // the wait so it is drawn as soon as the pace allows.
        if (StackNeedsPaint() && (!drawn || now - gLayer.lastFrame >= kFrameSpacingMs)) {
            drawn = true;
            gLayer.lastFrame = now;
            DrawDialogStack();
        }
        if (IsHeadlessRun()) {
            // The tests' drivers act once a round: no wait for the window system.
            if (round >= kHeadlessRoundLimit) {
                std::fprintf(stderr, "[dialog %d] no answer after %d rounds: cancelled\n", templateId, round);
                dialog.End(kDlgCancel);
                break;
            }
            PlatformSleepMs(1);
            continue;
        }
        PlatformWaitForEvent(RoundWaitMs(dialog, now));
    }
    // Reached without an end after a quit request; the procedure still gets its kClose and
    // password edits are wiped.
    if (!dialog.HasEnded()) CloseFromOutside(dialog);

    // Nested calls have removed their own entries by now, so the last one is this dialog.
    gLayer.stack.pop_back();
    if (gLayer.remembered == &dialog) gLayer.remembered = nullptr;
    // The dialogs below are drawn again without it.
    if (gLayer.stack.empty()) FreeBackdrop();
    else gLayer.repaint = true;
    if (saverWasOn) PlatformSetScreenSaverEnabled(true);
    gLayer.noOwner = wasNoOwner;
    // The quit request goes on to the main loop.
    if (quit) PlatformPostMessage(WM_QUIT, 0, 0);
    return dialog.Result();
}

// --- the control operations ------------------------------------------------------------

void WipeDialogText(std::string* text) {
    // Written through a volatile pointer, so the compiler cannot leave out the zeros as writes
    // nobody reads. The bytes are overwritten before clear(), which sets the size the loop depends
    // on to 0.
    volatile char* p = text->data();
    for (size_t i = 0; i < text->size(); ++i) p[i] = 0;
    text->clear();
}

int GetDlgItemState(ModalDialog& dialog, int id) { return dialog.GetState(id); }
void SetDlgItemState(ModalDialog& dialog, int id, int value) { dialog.SetState(id, value); }
void ToggleDlgItemState(ModalDialog& dialog, int id) { dialog.SetState(id, dialog.GetState(id) == 0 ? 1 : 0); }

// Clears each radio and check with an id from first to last, then sets the chosen one, so one of
// the group is left on. Ids in the range without a control, or with one of another kind, are
// passed over.
void SelectRadioInGroup(ModalDialog& dialog, int id, int first, int last) {
    for (int i = first; i <= last; ++i) {
        const DialogControl* c = dialog.Control(i);
        if (c != nullptr && (c->kind == DialogControlKind::kRadio || c->kind == DialogControlKind::kCheck)) {
            dialog.SetState(i, 0);
        }
    }
    dialog.SetState(id, 1);
}
