#pragma once
// A demo single battle started through the game, for the controls' scripted
// tests: the front end on its own game folder (FrontEndFixture.h), the
// layers' hooks and the battle screens installed as at start-up, the main
// menu, the set-up screen's first scenario ("Village Skirmish"), the battle
// groups' stand-in and its Begin, the battle screen with its begin popup
// closed; EndDeployment starts the battle. Every press goes through the
// scripted-input driver (the platform's translation, the main loop's drain),
// which owns the clock; the sounds and the view's network sends are recorded.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

// Before the units' hooks (see ScriptedInput.h).
#include "ui/MessageBoxes.h"
#include "net/NetworkSession.h"
#include "ScriptedInput.h"

#include "../frontend/FrontEndFixture.h"
#include "app/Application.h"
#include "app/BattleScreens.h"
#include "app/LayerHooks.h"
#include "app/Window.h"
#include "battle/ai/tick/AIHooks.h"
#include "battle/ai/tick/CommandLayerHooks.h"
#include "battle/ai/orders/OrderBinding.h"
#include "battle/ai/tick/CommandTick.h"
#include "battle/ai/orders/OrderNodes.h"
#include "battle/ai/routing/PathPlanner.h"
#include "battle/sim/BattleSession.h"
#include "battle/sim/BattleViewHooks.h"
#include "battle/units/BattleData.h"
#include "battle/units/BattleRecords.h"
#include "battle/view/BattleScreen.h"
#include "battle/view/BattleViewSteps.h"
#include "battle/view/Hud.h"
#include "state/CampaignRules.h"
#include "state/GameState.h"
#include "core/SystemInfo.h"
#include "gfx/Cursors.h"
#include "rules/BattleFrameClock.h"
#include "rules/GameRandom.h"
#include "ui/Gadget.h"
#include "ui/GadgetSet.h"
#include "ui/Popups.h"
#include "ui/UiButtons.h"

class ScriptedDemoBattle : public FrontEndTest {
protected:
    static constexpr int32_t kDemoSeed = 11;

    void SetUp() override {
        globals_ = CapturePerGameGlobals();
        FrontEndTest::SetUp();
        if (HasFatalFailure()) return;
        ResetCampaignRules(&gCampaignRules);
        InstallLayerHooks();
        // A question asked during a network game pauses both machines, as
        // the game's dialog layer sets it (the boxes themselves are the test's).
        SetDialogPauseHook(NetSetPauseCode);
        SetRoutingClock({});
        InstallBattleScreens();
        SetBattleFrameRunner(RunBattleFrame);
        SetFramePainter(PaintScreenMode);
        CreateOrderLists();
        units_ = std::make_unique<BattleUnits>();
        previousUnits_ = SetCurrentBattleUnits(units_.get());
        // The gadgets read the polled button state the driver keeps.
        SetGadgetButtonProbe(nullptr);
        ResetCursorShowCount();
        // The cursors, the accelerators and the order hot keys of the key
        // table, as at start-up.
        LoadCursors();
        InitInputAndKeys();
        input = std::make_unique<scripted::ScriptedInput>(frontend_test::gNow);
        sounds = std::make_unique<scripted::SoundRecorder>();
        net = std::make_unique<scripted::RecordingViewNetHooks>();
        submits = std::make_unique<scripted::SubmitRecorder>();
    }

    void TearDown() override {
        if (IsInBattle()) {
            AbortBattle();
            EndBattle();
        }
        submits.reset();
        net.reset();
        sounds.reset();
        input.reset();
        scripted::ResetNetworkRole();
        ClearBattleData();
        SetCurrentBattleUnits(previousUnits_);
        ResetCommandLayer();
        UninstallBattleAI();
        UninstallCommandLayer();
        SetRoutingClock({});
        InstallBattleViewHooks(nullptr);
        SetBattleFrameSteps({});
        SetBattleFrameRunner(nullptr);
        SetFramePainter(nullptr);
        FreeOrderLists();
        SetMainLoopSteps(MainLoopSteps{});
        ResetWindowStateForTests();
        ResetCursorShowCount();
        FrontEndTest::TearDown();
        RestorePerGameGlobals(globals_);
    }

    // A left click (down, up 30 ms later) at the point, then one more iteration.
    void ClickAt(int x, int y) {
        input->Play("at 0 move " + std::to_string(x) + " " + std::to_string(y) + "\nat 0 down L\nat 30 up L\n");
        input->RunFor(10);
    }
    void ClickOn(const Gadget* g) {
        ASSERT_NE(g, nullptr);
        ClickAt((g->rect.left + g->rect.right) / 2, (g->rect.top + g->rect.bottom) / 2);
    }

    // From the start-up page to the battle screen of the demo single battle
    // during deployment (the begin popup closed). `options` may change the
    // set-up's options before Start; `scenarioRow` picks the set-up list's
    // single battle (0 Village, 1 Weir, 2 Woodland).
    // Called on the battle-group screen, just before Begin (when set).
    std::function<void()> beforeBegin;

    void StartDemoBattle(void (*options)(GameOptionBlock*) = nullptr, int32_t seed = kDemoSeed, int scenarioRow = 0) {
        SetScreenMode(kScreenModeStartup);
        input->RunFor(10);
        AdvanceScreenMode();
        ASSERT_EQ(GetScreenMode(), kScreenModeMainMenu);
        input->RunFor(10);
        ClickOn(GetGadget(GetCurrentScreen()->Gadgets(), 0));
        ASSERT_EQ(GetScreenMode(), kScreenModeGameSetup);
        auto* setup = static_cast<CommandScreen*>(GetScreenObject(kScreenModeGameSetup));
        ASSERT_EQ(SetupListKind(), 0);
        ASSERT_STREQ(SetupShownList()->GetFileName(0), "Village Skirmish");
        if (scenarioRow != 0) {
            const Rect list = setup->Get(kCmdList)->rect;
            ClickAt(list.left + 4, list.top + 15 + 30 * scenarioRow);
            ASSERT_EQ(SetupSelectedEntry(), scenarioRow);
        }
        if (options != nullptr) options(&GetGameSetup()->options);
        SetRandomSeed(0);
        ClickOn(setup->Get(kCmdStart));
        ASSERT_EQ(GetScreenMode(), 18);
        auto* groups = static_cast<BattleGroupScreen*>(GetScreenObject(18));
        ASSERT_NE(groups, nullptr);
        ASSERT_NE(groups->Get(kBGBegin), nullptr);
        if (beforeBegin) beforeBegin();
        SetRandomSeed(seed);
        ClickOn(groups->Get(kBGBegin));
        ASSERT_EQ(GetScreenMode(), kScreenModeBattle);
        ASSERT_TRUE(IsInBattle());
        ASSERT_EQ(GetOpenPopupKind(), 1);
        // The begin popup closes with a click in the view.
        ClickAt(400, 300);
        ASSERT_FALSE(IsPopupOpen());
    }

    // Deployment ended with the HUD's end button: the battle clock runs.
    void EndDeployment() {
        ClickOn(GetHudButton(kHudEndButton));
        ASSERT_TRUE(IsBattleClockRunning());
    }

    // Iterations a pass interval apart, `passes` times.
    void RunPasses(int passes) {
        for (int i = 0; i < passes; ++i) {
            const BattleFrameClock* fc = GetBattleFrameClock();
            input->RunFor(fc != nullptr ? static_cast<uint32_t>(fc->passInterval) : 100u);
        }
    }

    std::unique_ptr<scripted::ScriptedInput> input;
    std::unique_ptr<scripted::SoundRecorder> sounds;
    std::unique_ptr<scripted::RecordingViewNetHooks> net;
    std::unique_ptr<scripted::SubmitRecorder> submits;

private:
    PerGameGlobals globals_;
    std::unique_ptr<BattleUnits> units_;
    BattleUnits* previousUnits_ = nullptr;
};
