#pragma once
// The modal dialog layer: the game's own boxes and questions.

// Turns the settings PlaySounds, PlayMusic and PlayVideos off and, when the
// ShowDSAlert setting is on, tells the player that sound is off (owned by the
// main window unless noOwner). Main thread only.
void ShowSoundOffNotice(bool noOwner);

// The quit question (string 30389, caption 30014, Yes/No); true for Yes.
bool AskQuit();
// True while a dialog of the layer is open (input to the main window waits).
bool IsModalDialogOpen();
