// The screens read the game set-up record only through the hooks the front
// end installs: the briefing side, and in a network game the status banner
// keeping presses from the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/InputState.h"
#include "ui/Popups.h"
#include "ui/QVScreen.h"
#include "ui/ScreenManager.h"
#include "ui/StatusBanner.h"
#include "frontend/FrontEndHooks.h"
#include "frontend/GameSetup.h"

namespace {
// One entry for each press that got through to the screen. It is emptied only in SetUp, so counts
// within a test run on.
std::vector<std::string> gPresses;

class PressScreen : public QVScreen {
public:
    PressScreen() : QVScreen(1) {}
    // The screen has to make itself current here, since presses are routed to the current screen.
    void Enter() override { SetCurrentScreen(this); }
    void Draw() override {}
    void OnKey(InputEvent*) override {}
    void OnMouseDown(InputEvent*) override { gPresses.push_back("down"); }
    void Idle() override {}
};

class FrontEndHooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallFrontEndUiHooks();
        // Each test starts without a set-up record, whatever ran before.
        FreeGameSetup();
        gPresses.clear();
    }
    void TearDown() override {
        ClosePopup();
        FreeStatusBanner();
        ResetScreenManagerForTests();
        FreeGameSetup();
    }
};

// Only side 1 picks the second text. A missing record and an unexpected value such as 2 both fall
// back to the first.
TEST_F(FrontEndHooksTest, BriefingShowsTheLocalSidesText) {
    SetSideBriefing(0, "first side");
    SetSideBriefing(1, "second side");
    struct Case {
        const char* what;
        bool record;
        uint8_t side;
        const char* shown;
    } cases[] = {
        {"no set-up record", false, 1, "first side"},
        {"side 0", true, 0, "first side"},
        {"side 1", true, 1, "second side"},
        {"another side value", true, 2, "first side"},
    };
    for (const Case& c : cases) {
        // Dropping the record each time gives the first case none at all and the others a fresh
        // one.
        FreeGameSetup();
        if (c.record) CreateGameSetup()->side = c.side;
        OpenBriefingPopup();
        EXPECT_EQ(std::string(GetPopupText()), c.shown) << c.what;
        ClosePopup();
    }
}

TEST_F(FrontEndHooksTest, BannerKeepsPressesFromTheScreenOnlyInNetworkGames) {
    ResetScreenManagerForTests();
    RegisterScreenMaker(kScreenModeMainMenu, [] { return static_cast<QVScreen*>(new PressScreen()); });
    InitScreenManager();
    ScreenPort();
    SetScreenMode(kScreenModeMainMenu);
    CreateStatusBanner();
    InputEvent press{kInputButtonDown, 0, 5, 5, 0};
    GameSetup* setup = CreateGameSetup();
    struct Case {
        int32_t network;
        bool banner;
        size_t presses;
    } cases[] = {{0, true, 1}, {1, false, 2}, {1, true, 2}, {2, true, 2}};
    // The expected counts are running totals. In a game without a network the press passes despite
    // the banner (1), and in a network game without a banner it passes too (2). With network 1 or
    // 2 and the banner shown, the total stays at 2.
    for (const Case& c : cases) {
        setup->networkGame = c.network;
        if (c.banner) ShowStatusBanner("waiting");
        else HideStatusBanner();
        RouteMouseEvent(&press);
        EXPECT_EQ(gPresses.size(), c.presses) << "network " << c.network << " banner " << c.banner;
    }
}
}  // namespace
