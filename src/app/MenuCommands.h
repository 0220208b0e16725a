#pragma once
// The menu commands the window's accelerators and menu send (WM_COMMAND):
// the battle clock's pause, the abort, the display and sound switches, the
// options dialog and the lesson's instructions.

// 1 for a command handled (or one that does nothing), 0 for an unknown one
// or while the status banner shows.
int DispatchMenuCommand(int commandId);
// The options dialog may open on the current screen mode.
bool IsOptionsDialogAllowed();
