/*
 * Runs the main menu: it builds five text hotspots over a background picture and turns a click on
 * one into a change of screen, the options dialog or the quit question. The constructor loads the
 * layout once; Enter makes picture, gadgets and music, and Leave gives picture and gadgets back. A
 * press goes through the gadget set, and a release comes back through the static callback, which
 * finds the screen through gMain. entered_ guards both ends, so commands after Leave do nothing.
 */
#include "frontend/MainScreen.h"

#include <algorithm>
#include <string>

#include "core/CheckedFormat.h"
#include "core/InputState.h"
#include "core/ResourceLibrary.h"
#include "frontend/ChatWindow.h"
#include "frontend/FrontEndHooks.h"
#include "frontend/OptionsDialog.h"
#include "gfx/GraphicsPort.h"
#include "gfx/ResourceArchive.h"
#include "sound/SoundThread.h"
#include "ui/Gadget.h"
#include "ui/GadgetSet.h"
#include "ui/LineDrawing.h"
#include "ui/Movies.h"
#include "ui/PointerMode.h"
#include "ui/ScreenManager.h"

namespace {
const LayoutEntry kBuiltIn[kMainMenuButtons] = {
    {0, 2, kGadgetTextHotspot, 64, 644, 221, 62, {}},
    {1, 2, kGadgetTextHotspot, 270, 644, 221, 62, {}},
    {2, 2, kGadgetTextHotspot, 479, 644, 221, 62, {}},
    {3, 2, kGadgetTextHotspot, 638, 644, 221, 62, {}},
    {4, 2, kGadgetTextHotspot, 788, 644, 221, 62, {}},
};

MainScreen* gMain = nullptr;

// The pending release callback of the buttons: the gadget that held the pointer.
void MainMenuGadgetReleased(Gadget* g, int released) {
    if (released && g != nullptr && gMain != nullptr && gMain->IsEntered()) gMain->OnCommand(g->id, GetGadgetModifiers(g));
}
}  // namespace

MainScreen::MainScreen() : QVScreen(0) {
    FreeGadgets();
    // The built-in rows are copied because LoadLayout gets a writable layout; layout_.entries
    // points into this very object, so a copied MainScreen would refer to the first one's rows.
    std::copy(std::begin(kBuiltIn), std::end(kBuiltIn), entries_);
    layout_.count = kMainMenuButtons;
    layout_.entries = entries_;
    LoadLayout("Main", &layout_, nullptr);
    gMain = this;
}

MainScreen::~MainScreen() {
    Leave();
    if (gMain == this) gMain = nullptr;
}

void MainScreen::Enter() {
    QVScreen::Enter();
    SetCurrentScreen(this);
    entered_ = true;
    CreateChatButton(20, 740);
    // The screen manager enters the current mode again without leaving it.
    if (background_ != nullptr) ReleaseResource(background_);
    background_ = LoadPicture(kMainMenuPicture);
    if (background_ != nullptr) {
        // The design rectangle is the background's size centred on the screen.
        SetScreenBackground(background_, PictureOf(background_)->bounds);
        Rect design{};
        GetScreenDesignRect(&design);
        SetScreenBackground(background_, design);
    }
    FreeGadgets();
    gadgets = NewGadgetSet(GetScreenPort(), kMainMenuButtons);
    GadgetParams params;
    params.set = gadgets;
    // The callback travels as a plain pointer in data2 and must keep the signature of
    // MainMenuGadgetReleased, since the cast hides a mismatch from the compiler.
    params.data2 = reinterpret_cast<void*>(&MainMenuGadgetReleased);
    for (int i = 0; i < layout_.count; ++i) {
        params.SetEntryIndex(i);
        CreateGadgetFromLayout(&params, &layout_, i, true);
    }
    PlayMusicEntry0();
    SetRenderContext(GetScreenPort());
}

void MainScreen::Leave() {
    // Leave can run twice, from Idle while quitting and again from the destructor; the flag makes
    // the second call do nothing.
    if (!entered_) return;
    entered_ = false;
    if (IsMovieActive()) ReleaseMovie();
    SetScreenBackground(nullptr, Rect{});
    if (background_ != nullptr) ReleaseResource(background_);
    // Cleared so that the next Enter does not release the picture a second time.
    background_ = nullptr;
    FreeGadgets();
    FreeChatButton();
    ReleasePointerCapture();
}

void MainMenuVersionPoint(int* x, int* y) {
    Rect design{};
    GetScreenDesignRect(&design);
    *x = design.right - 160;
    *y = design.bottom - 16;
}

void MainScreen::Draw() {
    if (IsMovieRunning()) RepaintMovie();
    DrawGadgetSet(gadgets);
    const std::string line = FormatText("%s %s", {GetStringRef(19594), GetStringRef(19595)});
    SetPortTextStyle(1001, 8, 2);
    int x = 0, y = 0;
    MainMenuVersionPoint(&x, &y);
    const Rect where{x, y, x + 160, y + 16};
    DrawColouredTextInRect(line.c_str(), static_cast<int>(line.size()), 249, where);
}

void MainScreen::OnMouseDown(InputEvent* event) {
    const int id = GadgetSetHandleMouse(gadgets, event->x, event->y, event->modifiers);
    if (id >= 0) OnCommand(id, event->modifiers);
}

// The result is dropped, as the command for a release arrives through MainMenuGadgetReleased
// instead.
void MainScreen::OnMouseUp(InputEvent* event) { GadgetSetHandleMouse(gadgets, event->x, event->y, kMouseRelease); }

void MainScreen::OnCommand(int32_t id, uint32_t) {
    if (!entered_) return;
    switch (id) {
        case 0:
            StopMusicEntry0();
            SetScreenMode(kScreenModeGameSetup);
            return;
        case 1: SetScreenMode(kScreenModeLobby); return;
        case 2: SetScreenMode(7); return;
        case 3: PauseForOptionsDialog(0); return;
        case 4: FrontEndApp().confirmQuit(); return;
        default: return;
    }
}

void MainScreen::Idle() {
    // Leave frees the gadget set, so the step must end here before the hover update uses it.
    if (FrontEndApp().isQuitting()) {
        Leave();
        return;
    }
    if (!IsLocalWaitingToBegin() && !IsChatWindowOpen()) UpdateGadgetHover(gadgets);
    BlinkChatButton();
}

void RegisterMainScreen() {
    RegisterScreenMaker(kScreenModeMainMenu, [] { return static_cast<QVScreen*>(new MainScreen()); });
}
