#pragma once
// The shell's small state, below the window and the main loop that read it:
// the quit flag that ends the main loop, the quit request the window's close
// and the shutdown raise, and the table of order hot keys.

void RaiseQuitFlag();
bool IsQuitFlagRaised();
// Lowers the flag (the main loop's start).
void ClearQuitFlag();
void SetQuitRequested(bool requested);
bool IsQuitRequested();

void LoadKeyTable();
// The order hot keys: 8 pairs of characters.
const char (*GetKeyTable())[2];

// Everything back to its start (the application's reset for tests).
void ResetShellState();
