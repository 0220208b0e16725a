#include "core/Errors.h"

#include <SDL.h>

#include "core/AppServices.h"
#include "core/ResourceLibrary.h"
#include "platform/msgbox.h"
#include "platform/window.h"

#include <vector>

namespace {
bool gFatal = false;
bool gMessageBox = false;
AssertionReport gReport;
int gClipboardCopies = 0;
AssertionDialogRunner gAssertionDialog = nullptr;

// The copy button: the report goes to the clipboard; the dialog stays.
void CopyAssertionReport() {
    PlatformSetClipboardText(gReport.clipboard);
    ++gClipboardCopies;
}

// Captions come from the string table; while it is missing (or is the cause of
// the failure) a built-in caption stands in, so a fatal error can never recurse.
std::string Caption(int id) {
    if (HasStringRef(id)) return GetStringRef(id);
    return "Varnok Error";
}

void SplitSourcePath(const std::string& path, std::string* name, std::string* ext) {
    size_t slash = path.find_last_of("/\\");
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = base.rfind('.');
    if (dot == std::string::npos) {
        *name = base;
        ext->clear();
    } else {
        *name = base.substr(0, dot);
        *ext = base.substr(dot);
    }
}

std::string FormatOrFallback(int id, std::initializer_list<FormatArg> args, const char* fallback) {
    std::string out;
    const char* format = HasStringRef(id) ? GetStringRef(id) : fallback;
    if (!FormatChecked(&out, format, args)) FormatChecked(&out, fallback, args);
    return out;
}
}  // namespace

bool IsFatalErrorInProgress() { return gFatal; }
bool IsMessageBoxShowing() { return gMessageBox; }

void ResetErrorStateForTests() {
    gFatal = false;
    gMessageBox = false;
}

void FatalError(const std::string& text) {
    if (gFatal) return;
    // Set first: a failure while reporting (a missing caption) must not recurse.
    gFatal = true;
    gMessageBox = true;
    OnBeforeModalBox(true);
    PlatformMessageBox(text, Caption(30628), kMbIconStop);
    SetExitCode(1);
    ShutdownApplication();
}

void WarningMessage(const std::string& text) {
    if (gFatal) return;
    gMessageBox = true;
    OnBeforeModalBox(false);
    PlatformMessageBox(text, Caption(30628), kMbIconExclamation);
    gMessageBox = false;
    OnAfterModalBox();
}

std::string DupStringRef(int stringId) { return GetStringRef(stringId); }

std::string GetGameVersionString() {
    return FormatText("%d.%d.%d.%d", {VARNOK_VERSION_MAJOR, VARNOK_VERSION_MINOR, VARNOK_VERSION_BUILD,
                                      VARNOK_VERSION_REVISION});
}

const AssertionReport& LastAssertionReport() { return gReport; }
int AssertionReportCopies() { return gClipboardCopies; }
void SetAssertionDialogHook(AssertionDialogRunner runner) { gAssertionDialog = runner; }

int ShowAssertion(const std::string& message, const std::string& sourcePath, int line, int /*flag*/) {
    if (gFatal || gMessageBox) return 2;
    gMessageBox = true;
    OnBeforeModalBox(true);
    std::string name, ext;
    SplitSourcePath(sourcePath, &name, &ext);
    gReport.location = FormatOrFallback(30625, {name, ext, line}, "%s%s line %d") + " VER: " + GetGameVersionString();
    gReport.message = message;
    gReport.clipboard = FormatOrFallback(30626, {gReport.message, gReport.location}, "%s\r\n%s");

    if (gAssertionDialog != nullptr && !HasMessageBoxAnswerProvider()) {
        const int result = gAssertionDialog(gReport.message, gReport.location, CopyAssertionReport);
        if (result == 1) {
            gFatal = true;
            SetExitCode(1);
            ShutdownApplication();
        }
        OnAfterModalBox();
        gMessageBox = false;
        return result;
    }
    // The dialog: OK (Ignore) and Retry continue (2 and 3), Cancel (End program)
    // closes the program (1), Copy puts the report on the clipboard and keeps
    // the dialog up.
    constexpr int kRetry = 4;
    constexpr int kCopy = 10003;
    const std::vector<MessageBoxButton> buttons = {
        {kIdOk, "Ignore"}, {kRetry, "Retry"}, {kCopy, "Copy report"}, {kIdCancel, "End program"}};
    std::string text = gReport.message + "\n\n" + gReport.location;
    int answer = 0;
    for (;;) {
        answer = PlatformMessageBoxWithButtons(text, Caption(30628), kMbIconStop, buttons);
        if (answer != kCopy) break;
        CopyAssertionReport();
    }
    int result = answer == kIdCancel ? 1 : answer == kRetry ? 3 : answer == kIdOk ? 2 : 0;
    if (result == 1) {
        gFatal = true;
        SetExitCode(1);
        ShutdownApplication();
    }
    OnAfterModalBox();
    gMessageBox = false;
    return result;
}
