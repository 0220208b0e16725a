// The support targets on the demo single battle, through the scripted driver
// and the HUD's buttons: the night's air button aims a supply drop with the
// pointer shown (its cursor 32); a barrage target hides the pointer and a
// forced end shows it again (cursor 9).
#include "../../support/ScriptedBattle.h"

#include "battle/map/BattleMap.h"
#include "battle/sim/OffMapSupport.h"
#include "battle/units/BattleRecords.h"
#include "battle/view/Hud.h"
#include "battle/view/ViewState.h"
#include "battle/view/controls/TargetModes.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "ui/PointerMode.h"

namespace {

class TargetModesDemoTest : public ScriptedDemoBattle {
protected:
    BattleSupportState& Support() { return GameStateHolder::Current()->battle.support; }
    // A press and release near the button's top left corner (inside its shape).
    void ClickHudButton(int index) {
        Gadget* g = GetHudButton(index);
        ASSERT_NE(g, nullptr);
        const std::string at = std::to_string(g->rect.left + 5) + " " + std::to_string(g->rect.top + 5);
        input->Play("at 0 move " + at + "\nat 0 down L\nat 30 up L\n");
        input->RunFor(10);
    }
};

TEST_F(TargetModesDemoTest, TheNightAirButtonAimsASupplyDropWithThePointerShown) {
    StartDemoBattle();
    if (HasFatalFailure()) return;
    EndDeployment();
    if (HasFatalFailure()) return;
    CurrentBattleMap().weatherCode = 6;
    const int side = CurrentBattleUnits().battle.localSide;
    Support().a[side] = 1;
    Support().c[side] = -1;
    input->RunFor(50);  // the HUD enables the arrived support's button
    ClickHudButton(kHudAirButton);
    ASSERT_EQ(scripted::PointerModeNow(), kPointerAirTarget);
    EXPECT_TRUE(scripted::CursorShown());
    EXPECT_EQ(scripted::CursorIndex(), 32);
    // Wait for more than 10 clock units, then a left press and release on the map.
    const int32_t start = GetPointerState().supportStart;
    while (ViewBattleClock() - start <= 10) input->RunFor(100);
    ClickAt(400, 300);
    EXPECT_EQ(scripted::PointerModeNow(), kPointerNone);
    EXPECT_EQ(Support().a[side], 0);
    ViewPoint m;
    ScreenToMap(400, 300, &m);
    EXPECT_EQ(Support().c[side], (m.y / 64) * CurrentBattleMap().width + m.x / 64);
    EXPECT_EQ(Support().d[side], 0);
}

TEST_F(TargetModesDemoTest, ABarrageTargetHidesThePointerAndAForcedEndShowsIt) {
    StartDemoBattle();
    if (HasFatalFailure()) return;
    EndDeployment();
    if (HasFatalFailure()) return;
    const int side = CurrentBattleUnits().battle.localSide;
    Support().f[side] = 1;
    input->RunFor(50);
    ClickHudButton(kHudMortarButton);
    ASSERT_EQ(scripted::PointerModeNow(), kPointerMortarTarget);
    EXPECT_FALSE(scripted::CursorShown());
    EndPointerMode();
    EXPECT_EQ(scripted::PointerModeNow(), kPointerNone);
    EXPECT_TRUE(scripted::CursorShown());
    EXPECT_EQ(scripted::CursorIndex(), 9);
    EXPECT_EQ(Support().f[side], 1);
}

}  // namespace

namespace {

// A press and release at the middle of each support button starts its mode.
TEST_F(TargetModesDemoTest, APressAtASupportButtonsMiddleStartsItsMode) {
    StartDemoBattle();
    if (HasFatalFailure()) return;
    EndDeployment();
    if (HasFatalFailure()) return;
    const int side = CurrentBattleUnits().battle.localSide;
    Support().a[side] = 1;
    Support().c[side] = -1;
    Support().f[side] = 1;
    Support().j[side] = 1;
    input->RunFor(50);
    const struct {
        int button, mode;
    } cases[] = {{kHudAirButton, kPointerAirTarget},
                 {kHudMortarButton, kPointerMortarTarget},
                 {kHudArtilleryButton, kPointerArtilleryTarget}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        ClickOn(GetHudButton(c.button));
        EXPECT_EQ(scripted::PointerModeNow(), c.mode);
        EndPointerMode();
        input->RunFor(10);
    }
}

}  // namespace
