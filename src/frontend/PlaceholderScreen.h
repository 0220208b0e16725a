#pragma once
// One screen that stands in for the screens later subsystems bring: the
// scenario editor (7), the debriefing (11 and 12, one screen
// object), the strategic map (17) and the battle-group screen (18). It clears
// the screen and shows one centred line naming the screen and, for 11, 12, 17
// and 18, the scenario and game kind that was started. Escape or a mouse press
// returns to the main menu. Each real screen's registration replaces it for
// its mode.
//
// The battle groups' stand-in has the battle-group screen's begin step
// outside network games: one push button, "Begin" (gadget 5). A press on it,
// or Enter, has the battle chosen (ChooseNextBattle) and switches to mode 13
// (begin battle); a press anywhere else still returns to the main menu.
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
    // The begin button while the battle groups' stand-in shows it, else null.
    Gadget* BeginButton() const;
    // Run when the screen is left after being entered for `mode`.
    void SetLeaveStep(int mode, std::function<void()> step);

    // The battle-group screen's begin step: the battle chosen, then mode 13.
    // Nothing happens when no battle can be chosen.
    void Begin();

private:
    int mode_;
    bool entered_ = false;
    int leaveMode_ = 0;
    std::function<void()> leaveStep_;
};

// The line the placeholder of a mode shows ("" for a mode it does not stand for).
std::string PlaceholderLine(int mode);

// The begin button's place in the 1024 x 768 design frame, its image set in
// the screens bank and its caption.
inline constexpr int kBeginButtonId = 5;
inline constexpr int kBeginButtonX = 857;
inline constexpr int kBeginButtonY = 691;
inline constexpr int kBeginButtonWidth = 151;
inline constexpr int kBeginButtonHeight = 46;
inline constexpr int kBeginButtonImageSet = 0;
inline constexpr const char* kBeginButtonCaption = "Begin";

// Registers the placeholder for modes 7, 12, 17 and 18.
void RegisterPlaceholderScreens();
