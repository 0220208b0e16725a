#pragma once
// The main menu screen (mode 5): its background picture, five text buttons
// (Play, Multiplayer, Scenario Editor, Options, Quit), the version line and
// the menu music.
#include <cstdint>

#include "ui/QVScreen.h"
#include "ui/ScreenLayout.h"

inline constexpr int kMainMenuButtons = 5;
inline constexpr int kMainMenuPicture = 8;

class MainScreen : public QVScreen {
public:
    MainScreen();
    ~MainScreen() override;
    void Enter() override;
    void Leave() override;
    void Draw() override;
    void OnCommand(int32_t id, uint32_t modifiers) override;
    void OnKey(InputEvent*) override {}
    void OnMouseDown(InputEvent* event) override;
    void OnMouseUp(InputEvent* event) override;
    void Idle() override;

    const ScreenLayout& Layout() const { return layout_; }
    bool IsEntered() const { return entered_; }

private:
    LayoutEntry entries_[kMainMenuButtons];
    ScreenLayout layout_;
    char** background_ = nullptr;
    bool entered_ = false;
};

// Where the version line is drawn: 160 pixels left of and 16 above the design
// rectangle's bottom-right corner.
void MainMenuVersionPoint(int* x, int* y);

// Makes mode 5 build a MainScreen on its first entry.
void RegisterMainScreen();
