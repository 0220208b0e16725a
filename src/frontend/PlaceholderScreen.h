#pragma once
// One screen that stands in for the screens later subsystems bring: the lobby
// (mode 6), the scenario editor (7), the debriefing (12), the strategic map
// (17) and the battle-group screen (18). It clears the screen and shows one
// centred line naming the screen and, for 12, 17 and 18, the scenario and
// game kind that was started. Escape or a mouse press returns to the main
// menu. Each real screen's registration replaces it for its mode.
#include <string>

#include "ui/QVScreen.h"

class PlaceholderScreen : public QVScreen {
public:
    explicit PlaceholderScreen(int mode);
    void Enter() override;
    void Draw() override;
    void OnKey(InputEvent* event) override;
    void OnMouseDown(InputEvent* event) override;
    void Idle() override {}

    int Mode() const { return mode_; }

private:
    int mode_;
};

// The line the placeholder of a mode shows ("" for a mode it does not stand for).
std::string PlaceholderLine(int mode);

// Registers the placeholder for modes 6, 7, 12, 17 and 18.
void RegisterPlaceholderScreens();
