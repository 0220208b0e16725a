#pragma once
// The options dialog (template 116): display, battle-view, game-speed and
// sound settings on three pages, the third showing the two credits lists.
// Settings that can take effect at once are applied at once (also inside a
// battle); a new display mode or window mode is announced on closing.
#include <cstdint>

// Pauses what runs (a video, a network battle), shows the dialog, and resumes.
// Nothing while another game dialog is shown.
void PauseForOptionsDialog(int flag);
// Runs the dialog; shows string 30257 when a restart is needed. True when the
// dialog returned non-zero (a restart is needed).
bool ShowOptionsDialog();

// The credits state, for the tests: the list shown (0 none, 1, 2), whether it
// scrolls, the picture's height and the top row shown.
struct CreditsState {
    int list = 0;
    bool scrolling = false;
    int height = 0;
    int offset = 0;
};
CreditsState GetCreditsState();
