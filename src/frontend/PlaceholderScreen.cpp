/*
 * Draws a one-line screen for a mode and leaves it on Escape or a mouse press. PlaceholderLine
 * builds the text from resource strings and, for some modes, from the current game state; Draw
 * asks for it afresh each time. Enter and Leave form a pair tracked by entered_, and Leave can run
 * one stored step for a chosen mode.
 */
#include "frontend/PlaceholderScreen.h"

#include "campaign/state/GameState.h"
#include "campaign/state/GameStateHolder.h"

#include <cstring>
#include "core/InputState.h"
#include "core/ResourceLibrary.h"
#include "frontend/GameSetup.h"
#include "gfx/ColourTable.h"
#include "gfx/GraphicsPort.h"
#include "ui/Gadget.h"
#include "ui/GadgetSet.h"
#include "ui/ScreenManager.h"
#include "ui/TextStyles.h"

namespace {
// Returns 0 for a mode without a name, which PlaceholderLine turns into an empty line.
int ModeNameString(int mode) {
    switch (mode) {
        case 7: return 19563;
        case 11: case 12: return 19572;
        case 15: return 19556;
        case 17: return 19560;
        default: return 0;
    }
}

}  // namespace

std::string PlaceholderLine(int mode) {
    const int id = ModeNameString(mode);
    if (id == 0) return {};
    std::string line = GetStringRef(id);
    if (mode == 11 || mode == 12 || mode == 17) {
        if (const GameState* gs = GameStateHolder::Current()) {
            const char* name = gs->scenario.header.name;
            line += ": ";
            // The name is a fixed-size field that may be full without a closing zero, so the
            // length is bounded by the field.
            line.append(name, strnlen(name, sizeof gs->scenario.header.name));
            const int kind = gs->campaign.params.gameKind;
            // Kinds 1 to 3 map to strings 19458 to 19460; another kind adds no bracket.
            if (kind >= 1 && kind <= 3) {
                line += " (";
                line += GetStringRef(19457 + kind);
                line += ")";
            }
        }
    }
    return line;
}

PlaceholderScreen::PlaceholderScreen(int mode) : QVScreen(0), mode_(mode) {}

PlaceholderScreen::~PlaceholderScreen() { FreeGadgets(); }

void PlaceholderScreen::Enter() {
    QVScreen::Enter();
    SetCurrentScreen(this);
    // The debriefing's two modes share one screen object.
    const int entered = GetScreenMode();
    // An object made for 11 but entered in mode 12 takes 12 here, so that the leave step compares
    // against the mode really entered. Other modes keep the value from the constructor.
    if ((mode_ == 11 || mode_ == 12) && (entered == 11 || entered == 12)) mode_ = entered;
    entered_ = true;
    FreeGadgets();
}

void PlaceholderScreen::Leave() {
    QVScreen::Leave();
    FreeGadgets();
    if (!entered_) return;
    // Cleared before the step runs, so a second Leave, even one caused by the step itself, does
    // not run it again.
    entered_ = false;
    if (leaveStep_ && mode_ == leaveMode_) leaveStep_();
}

// Holds a single step: a later call replaces the earlier one, and an empty function removes it.
void PlaceholderScreen::SetLeaveStep(int mode, std::function<void()> step) {
    leaveMode_ = mode;
    leaveStep_ = std::move(step);
}

void PlaceholderScreen::Draw() {
    ClearScreen();
    GraphicsPort* port = GetScreenPort();
    if (port == nullptr) return;
    const std::string line = PlaceholderLine(mode_);
    DrawTextShadowed(line.c_str(), &port->portRect, GetPaletteColor(249, 255), 14, 1, false, 0, nullptr);
}

void PlaceholderScreen::OnKey(InputEvent* event) {
    if (event == nullptr || (event->kind != kInputChar && event->kind != kInputKeyDown)) return;
    if (event->key == 27) Dismiss();
}

void PlaceholderScreen::OnMouseDown(InputEvent* event) {
    if (event == nullptr) return;
    Dismiss();
}

void PlaceholderScreen::Dismiss() {
    // The soldier cards return to the screen that opened them.
    if (mode_ == 15) ReturnToPreviousScreen();
    else SetScreenMode(kScreenModeMainMenu);
}

void RegisterPlaceholderScreens() {
}
