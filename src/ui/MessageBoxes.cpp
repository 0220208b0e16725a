/*
 * Shows message boxes and asks the game's yes/no questions. Most go through Box, which tries the
 * game's own template dialog and falls back to PlatformMessageBox when that cannot be shown or an
 * answer provider is set. The helpers take captions from the string table, and the questions
 * reduce the answer to a bool. Two of them also call the pause hook before and after the box. The
 * assertion dialog bypasses Box and runs its own template.
 */
#include "ui/MessageBoxes.h"

#include <cstdio>

#include "core/AppServices.h"
#include "core/CheckedFormat.h"
#include "core/Errors.h"
#include "core/ResourceLibrary.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "ui/ModalDialog.h"

namespace {
// Null until SetDialogPauseHook is called; SetPause then does nothing.
void (*gPauseHook)(int, int) = nullptr;

void SetPause(int code, int leaving) {
    if (gPauseHook != nullptr) gPauseHook(code, leaving);
}

int TemplateOfStyle(unsigned style) {
    // Only the low four bits choose the template; a button set other than OK/Cancel or Yes/No gets
    // 10029.
    switch (style & 0xF) {
        case kMbOkCancel: return 10030;
        case kMbYesNo: return 10031;
        default: return 10029;
    }
}

// Caption, text and the box's buttons; any button ends it with its id.
int RunBox(int templateId, const std::string& caption, const std::string& text) {
    return RunModalDialog(templateId, [&](ModalDialog& d, const DialogMessage& m) {
        switch (m.kind) {
            case DialogMessageKind::kInit:
                d.SetTitle(caption);
                d.SetText(1016, text);
                PositionDialog(d);
                break;
            case DialogMessageKind::kCommand:
                if (m.code == kNotifyClicked &&
                    (m.id == kDlgOk || m.id == kDlgCancel || m.id == kDlgYes || m.id == kDlgNo))
                    d.End(m.id);
                break;
            default:
                break;
        }
    });
}

// The provider answers first; then the game's box; then the platform's.
int Box(const std::string& caption, const std::string& text, unsigned style) {
    MessageBoxRequest req;
    req.text = text;
    req.caption = caption;
    req.style = style;
    int answer = 0;
    if (!HasMessageBoxAnswerProvider() && ShowMessageBoxDialog(req, &answer)) return answer;
    return PlatformMessageBox(text, caption, style);
}
}  // namespace

void SetDialogPauseHook(void (*hook)(int, int)) { gPauseHook = hook; }

bool ShowMessageBoxDialog(const MessageBoxRequest& request, int* answer) {
    // The templates have fixed buttons, so a request with its own list is refused. On false the
    // answer is left unset and the caller must show the box another way.
    if (!request.buttons.empty() || !CanShowDialogs()) return false;
    const int templateId = TemplateOfStyle(request.style);
    if (FindDialogTemplate(templateId) == nullptr) return false;
    *answer = RunBox(templateId, request.caption, request.text);
    // Closed from outside: the box's own answer for "no".
    if (*answer == 0) *answer = templateId == 10031 ? kDlgNo : templateId == 10030 ? kDlgCancel : kDlgOk;
    return true;
}

// Text comes before caption here, the reverse of Box and YesNoBox. Both are strings, so swapped
// arguments would still compile.
int GameMessageBox(const std::string& text, const std::string& caption, unsigned style) {
    return Box(caption, text, style);
}

int MessageBox10030(const std::string& caption, const std::string& text) {
    return Box(caption, text, kMbOkCancel);
}

int YesNoBox(const std::string& caption, const std::string& text) { return Box(caption, text, kMbYesNo); }

void WarningBox(const std::string& text) { GameMessageBox(text, GetStringRef(30014), kMbOk | kMbIconExclamation); }

// A game box closed from outside answers kDlgNo, so it counts as a refusal here.
bool AskYesNo(const std::string& text) { return YesNoBox(GetStringRef(30014), text) == kDlgYes; }

bool AskQuit() { return YesNoBox(GetStringRef(30014), GetStringRef(30389)) == kDlgYes; }

// The hook gets 8 before the box and 0xF7 after it, on yes and no alike; its second argument is 1
// only after a yes. Keep the two calls paired around the question.
bool ConfirmEndBattle() {
    SetPause(8, 0);
    const bool yes = YesNoBox(GetStringRef(30001), GetStringRef(30000)) == kDlgYes;
    SetPause(0xF7, yes ? 1 : 0);
    return yes;
}

// Puts n into string 30919 and uses the same pair of hook calls as ConfirmEndBattle.
bool ConfirmPeerRequest(int n) {
    SetPause(8, 0);
    const bool yes = YesNoBox(GetStringRef(30014), FormatStringRef(30919, {n})) == kDlgYes;
    SetPause(0xF7, yes ? 1 : 0);
    return yes;
}

bool ConfirmEscapeAction() { return YesNoBox(GetStringRef(30005), GetStringRef(30004)) == kDlgYes; }

// The flag only picks the question's text; the answer is read the same way for both.
bool ConfirmFileAction(bool flag) {
    return YesNoBox(GetStringRef(30008), GetStringRef(flag ? 30009 : 30010)) == kDlgYes;
}

void ReportOperationFailed(int reason, int operation) {
    // Reasons 0 to 48 map to strings 3100 to 3148 and operations to strings from 3160 up.
    // Operation 2 with reason 5 joins strings 3162 and 3105. Values outside these ranges, or an
    // operation without a string, show nothing.
    if (reason < 0 || reason > 48 || operation < 0 || !HasStringRef(3160 + operation)) return;
    WarningMessage(FormatText("%s failed. %s", {GetStringRef(3160 + operation), GetStringRef(3100 + reason)}));
}

void FatalErrorExit(const std::string& text) {
    FatalError(text);
    ShutdownApplication();
}

// Returns 1, 2 or 3 for buttons 10001, 10002 and 10008. Button 10003 runs `copy` and leaves the
// dialog open, and does nothing when `copy` is null.
int RunAssertionDialog(const std::string& message, const std::string& location, void (*copy)()) {
    // Without a display nobody sees the dialog: the report goes to the error
    // output whole before the dialog says it was cancelled.
    if (!CanShowDialogs())
        std::fprintf(stderr, "[assertion] %s\n%s\n", Cp1252ToUtf8(message).c_str(), Cp1252ToUtf8(location).c_str());
    return RunModalDialog(10000, [&](ModalDialog& d, const DialogMessage& m) {
        switch (m.kind) {
            case DialogMessageKind::kInit:
                ForegroundDialog(d);
                // Without both ending buttons the dialog starts without its texts.
                if (!d.Has(10001) || !d.Has(10002)) break;
                d.Enable(10001, true);
                d.Enable(10002, true);
                d.SetText(10005, location);
                d.SetText(10007, message);
                PositionDialog(d);
                break;
            case DialogMessageKind::kCommand:
                if (m.code != kNotifyClicked) break;
                if (m.id == 10001) d.End(1);
                else if (m.id == 10002) d.End(2);
                else if (m.id == 10008) d.End(3);
                else if (m.id == 10003 && copy != nullptr) copy();
                break;
            default:
                break;
        }
    });
}
