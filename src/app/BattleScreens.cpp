#include "app/BattleScreens.h"

#include "app/Window.h"
#include "battle/sim/BattleSession.h"
#include "battle/units/BattleData.h"
#include "battle/view/BattleScreen.h"
#include "battle/view/BattleViewSteps.h"
#include "campaign/state/GameStateHolder.h"
#include "frontend/PlaceholderScreen.h"
#include "ui/ScreenManager.h"
#include "ui/UiHooks.h"

namespace {
void BeginChosenBattle() {
    GameState* gs = GameStateHolder::Current();
    if (gs == nullptr) {
        SetScreenMode(kScreenModeMainMenu);
        return;
    }
    BeginBattle(gs);
}
}  // namespace

void InstallBattleScreens() {
    SpecialModeHandlers special = GetSpecialModeHandlers();
    special.beginBattle = BeginChosenBattle;
    SetSpecialModeHandlers(special);
    RegisterScreenMaker(11, [] {
        auto* screen = new PlaceholderScreen(11);
        screen->SetLeaveStep(11, ClearBattleData);
        return static_cast<QVScreen*>(screen);
    });
    UiBattleHooks ui;
    ui.drawBattleScreen = DrawBattleScreen;
    InstallUiBattleHooks(ui);
    BattleFrameSteps frames;
    frames.runBattleFrame = RunBattleFrame;
    frames.runUnitFrameIfDue = RunUnitFrameIfDue;
    SetBattleFrameSteps(frames);
}
