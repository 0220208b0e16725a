#pragma once
// The main menu screen (mode 5), in its least form until the front-end
// screens are built: its background picture and the version line.
#include "ui/QVScreen.h"

class MainScreen : public QVScreen {
public:
    MainScreen();
    void Enter() override;
    void Leave() override;
    void Draw() override;
    void OnKey(InputEvent*) override {}
    void OnMouseDown(InputEvent*) override {}
    void Idle() override {}

private:
    char** background = nullptr;
};

// Makes mode 5 build a MainScreen on its first entry.
void RegisterMainScreen();
