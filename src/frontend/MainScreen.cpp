#include "frontend/MainScreen.h"

#include <cstring>

#include "core/CheckedFormat.h"
#include "gfx/GraphicsPort.h"
#include "gfx/ResourceArchive.h"
#include "core/ResourceLibrary.h"
#include "ui/LineDrawing.h"
#include "ui/ScreenManager.h"

namespace {
constexpr int kMainScreenMode = 5;
constexpr int kBackgroundPicture = 8;
}  // namespace

MainScreen::MainScreen() : QVScreen(8) {}

void MainScreen::Enter() {
    QVScreen::Enter();
    SetCurrentScreen(this);
    background = LoadPicture(kBackgroundPicture);
    if (background == nullptr) return;
    // The design rectangle is the background's size centred on the screen.
    SetScreenBackground(background, PictureOf(background)->bounds);
    Rect design{};
    GetScreenDesignRect(&design);
    SetScreenBackground(background, design);
}

void MainScreen::Leave() {
    SetScreenBackground(nullptr, Rect{});
    if (background != nullptr) ReleaseResource(background);
    background = nullptr;
    QVScreen::Leave();
}

void MainScreen::Draw() {
    GraphicsPort* port = CurrentPort();
    if (port == nullptr) return;
    Rect design{};
    GetScreenDesignRect(&design);
    const std::string line = FormatText("%s %s", {GetStringRef(19594), GetStringRef(19595)});
    SetPortTextStyle(1001, 8, 2);
    const Rect where{design.right - 160, design.bottom - 16, design.right, design.bottom};
    DrawColouredTextInRect(line.c_str(), static_cast<int>(line.size()), 249, where);
}

void RegisterMainScreen() {
    RegisterScreenMaker(kMainScreenMode, [] { return static_cast<QVScreen*>(new MainScreen()); });
}
