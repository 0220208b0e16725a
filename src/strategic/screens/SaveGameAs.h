#pragma once
// Saving the running operation or campaign under another name, from the
// strategic screen and the debriefing: the name prompt, the overwrite
// question, then a copy of the game file (right after a battle, whose
// conclusion saved it) or a fresh save, and the notice that it is done.
// Main thread only.

// True unless the player cancelled the prompt. The game file is the set-up
// record's (read through the front end's hook); without a saved-games folder
// the program ends with string 31408.
bool SaveGameAs();
