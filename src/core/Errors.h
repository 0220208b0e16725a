#pragma once
// Fatal errors, warnings and the assertion dialog: the ways failures reach the player.
#include <string>

// Shows the text in a stop box captioned with string 30628 and ends the
// program through ShutdownApplication with a non-zero exit code. Returns only
// when a fatal error is already in progress (then it does nothing).
void FatalError(const std::string& text);

// Shows the text in an exclamation box and returns. Nothing after a fatal error.
void WarningMessage(const std::string& text);

// The assertion dialog: message (cut to 95 characters), source file and line,
// the program's version. Returns 2 when suppressed (a fatal error happened, or
// another box is up); otherwise 1 ends the program (inside the call),
// 2 or 3 continue, 0 closed.
int ShowAssertion(const std::string& message, const std::string& sourcePath, int line, int flag = 0);

// The game's own assertion dialog (template 10000), installed by the
// application once dialogs can be shown: it shows the message and location,
// calls `copy` for its copy button and returns its result (1 end, 2 or 3
// continue, 0 closed). Without it, or while an answer provider is installed,
// the platform's box stands in.
using AssertionDialogRunner = int (*)(const std::string& message, const std::string& location, void (*copy)());
void SetAssertionDialogHook(AssertionDialogRunner runner);

// The two flags the window procedure reads.
bool IsFatalErrorInProgress();
bool IsMessageBoxShowing();

// A new copy of a string-table text.
std::string DupStringRef(int stringId);

// The program's version as "major.minor.build.revision".
std::string GetGameVersionString();

// The texts shown by the assertion dialog, kept for the copy button and for tests.
struct AssertionReport {
    std::string message;   // at most 95 characters
    std::string location;  // string 30625 formatted, then " VER: " and the version
    std::string clipboard; // string 30626 formatted with (message, location)
};
const AssertionReport& LastAssertionReport();
// How many times the report was copied to the clipboard in this run.
int AssertionReportCopies();

// Resets both flags (tests only: a real fatal error ends the process).
void ResetErrorStateForTests();
