#include "app/BattleScreens.h"

#include "app/ShellState.h"
#include "app/Window.h"
#include "battle/sim/BattleSession.h"
#include "battle/sim/BattleState.h"
#include "battle/view/BattleScreen.h"
#include "battle/view/BattleViewSteps.h"
#include "state/GameStateHolder.h"
#include "frontend/ChatWindow.h"
#include "platform/process.h"
#include "ui/ScreenManager.h"
#include "ui/UiHooks.h"

namespace {
void BeginChosenBattle() {
    GameState* gs = GameStateHolder::Current();
    if (gs == nullptr) {
        SetScreenMode(kScreenModeMainMenu);
        return;
    }
    // The front end's chat window goes while the battle is loaded.
    FreeChatWindow();
    BeginBattle(gs);
}
}  // namespace

void EndBattleToFrontEnd() {
    EndBattle();
    // The battle view's pools, pictures and caches are gone (and, for an
    // abandoned battle or a lesson, its data): the heap's free pages go back
    // to the system, or the freed battle would keep its size for good.
    ReturnFreeHeapToSystem();
    if (IsQuitFlagRaised() || IsQuitRequested()) return;
    const int mode = GetScreenMode();
    if (mode == 11 || mode == kScreenModeLobby) InitChatWindow();
}

void InstallBattleScreens() {
    SpecialModeHandlers special = GetSpecialModeHandlers();
    special.beginBattle = BeginChosenBattle;
    SetSpecialModeHandlers(special);
    UiBattleHooks ui;
    ui.drawBattleScreen = DrawBattleScreen;
    InstallUiBattleHooks(ui);
    BattleFrameSteps frames;
    frames.runBattleFrame = RunBattleFrame;
    frames.runUnitFrameIfDue = RunUnitFrameIfDue;
    SetBattleFrameSteps(frames);
}
