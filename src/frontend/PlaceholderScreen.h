#pragma once
// One screen that stands in for the screens later subsystems bring: the
// scenario editor (7), the debriefing (11 and 12, one screen object) and the
// soldier cards (15). It clears the screen and shows one centred line naming
// the screen and, for 11 and 12, the scenario and game kind that was started.
// Escape or a mouse press returns to the main menu (from 15 to the screen that
// opened it). Each real screen's registration replaces it for its mode.
#include <functional>
#include <string>

#include "ui/QVScreen.h"

struct Gadget;

class PlaceholderScreen : public QVScreen {
public:
    explicit PlaceholderScreen(int mode);
    ~PlaceholderScreen() override;
    void Enter() override;
    void Leave() override;
    void Draw() override;
    void OnKey(InputEvent* event) override;
    void OnMouseDown(InputEvent* event) override;
    void Idle() override {}

    // The mode the screen was last entered for (11 or 12 share one object).
    int Mode() const { return mode_; }
    // Run when the screen is left after being entered for `mode`.
    void SetLeaveStep(int mode, std::function<void()> step);

    // Escape or a press: back to the opening screen (15) or the main menu.
    void Dismiss();

private:
    int mode_;
    bool entered_ = false;
    int leaveMode_ = 0;
    std::function<void()> leaveStep_;
};

// The line the placeholder of a mode shows ("" for a mode it does not stand for).
std::string PlaceholderLine(int mode);

// No mode is left for a placeholder: each screen has its own (PlaceholderLine
// still names the modes it stood for).
void RegisterPlaceholderScreens();
