#pragma once
// Notices with a "do not show again" box: the sound-off notice, the lobby's
// connection warning and its help tips.

// Turns PlaySounds, PlayMusic and PlayVideos off and, while ShowDSAlert is on,
// says so (template 274, plain look); the box's tick turns ShowDSAlert off.
// `noOwner`: the game is brought forward first.
void ShowSoundOffNotice(bool noOwner);
// Template 10044: the ConnectPort setting, and LobbyConnectionWarn off when ticked.
void ShowConnectionWarning();
// Template 10043: tip t = LobbyHelpTip (above 2 counts as 0) is shown and
// LobbyHelpTip becomes t + 1; LobbyHelp off when ticked.
void ShowLobbyHelpTip();
