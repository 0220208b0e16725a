#pragma once
// The game's message boxes and questions (templates 10029 OK, 10030 OK and
// Cancel, 10031 Yes and No). Results are the ids of the buttons: 1 OK,
// 2 Cancel, 6 Yes, 7 No.
//
// A box goes through the platform's answer provider when one is installed
// (tests, headless runs keep answering), else it is shown in the game's look
// when dialogs can be shown, else it takes the platform's box.
#include <string>

struct MessageBoxRequest;

// Style & 0xF: 0 OK (10029), 1 OK and Cancel (10030), 4 Yes and No (10031).
int GameMessageBox(const std::string& text, const std::string& caption, unsigned style);
int MessageBox10030(const std::string& caption, const std::string& text);
int YesNoBox(const std::string& caption, const std::string& text);
// An OK box captioned with string 30014.
void WarningBox(const std::string& text);
// Yes and No, captioned with string 30014; true for Yes.
bool AskYesNo(const std::string& text);
// The quit question (string 30389, caption 30014).
bool AskQuit();
// The end-battle question (30000, caption 30001) and a peer's request (30919
// with n, caption 30014): the network pause reason 8 is set while asking and
// cleared with the answer after.
bool ConfirmEndBattle();
bool ConfirmPeerRequest(int n);
// Leaving a screen with changes (30004, caption 30005).
bool ConfirmEscapeAction();
// Deleting (flag) or overwriting a file (30009 or 30010, caption 30008).
bool ConfirmFileAction(bool flag);
// The warning "<operation> failed. <reason>" with strings 3160 + operation and
// 3100 + reason; nothing for a reason outside 0..48.
void ReportOperationFailed(int reason, int operation);
// The fatal error, then the shutdown.
[[noreturn]] void FatalErrorExit(const std::string& text);

// Shows a box of the request in the game's look; false when none can be shown
// now (the platform's presenter hook).
bool ShowMessageBoxDialog(const MessageBoxRequest& request, int* answer);

// The network pause reasons the questions set (NetSetPauseCode(code, leaving)).
// The network layer installs it; the least behaviour does nothing.
void SetDialogPauseHook(void (*hook)(int code, int leaving));

// The assertion dialog (template 10000): the message and the location text;
// 10001 ends with 1 (the program ends), 10002 with 2 and 10008 with 3 (the
// game goes on); 10003 calls `copy` and the dialog stays. 0 when closed.
int RunAssertionDialog(const std::string& message, const std::string& location, void (*copy)());
