#pragma once
// The options dialog.

// Pauses a running battle, runs the options dialog and resumes.
void PauseForOptionsDialog(int flag);
