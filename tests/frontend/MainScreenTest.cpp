// The main menu, the intro movies and the splash page, and the placeholder
// of the screens still to come.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "strategic/screens/EditorScreen.h"
#include "FrontEndFixture.h"
#include "ui/Gadget.h"
#include "ui/GadgetSet.h"

namespace {
using frontend_test::gMusic;
using frontend_test::gNow;
using frontend_test::gSounds;

using MainMenu = FrontEndTest;

MainScreen* EnterMenu() {
    SetScreenMode(kScreenModeMainMenu);
    return static_cast<MainScreen*>(GetScreenObject(kScreenModeMainMenu));
}

TEST_F(MainMenu, FiveLabelledButtonsAndTheMusic) {
    MainScreen* m = EnterMenu();
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->Gadgets(), nullptr);
    const char* labels[] = {"Play", "Multiplayer", "Scenario Editor", "Options", "Quit"};
    for (int i = 0; i < kMainMenuButtons; ++i) EXPECT_STREQ(GetGadget(m->Gadgets(), i)->label, labels[i]) << i;
    EXPECT_EQ(gMusic, std::vector<std::string>{"+0"});
    // Button 0 stops the music before the setup screen, which starts it again.
    ClickGadget(GetGadget(m->Gadgets(), 0));
    EXPECT_EQ(GetScreenMode(), kScreenModeGameSetup);
    EXPECT_EQ(gMusic, (std::vector<std::string>{"+0", "-0", "+0"}));
    // Back stops it and returns.
    ClickGadget(GetGadget(GetCurrentScreen()->Gadgets(), kCmdBack));
    EXPECT_EQ(GetScreenMode(), kScreenModeMainMenu);
    // Buttons 1 and 2 leave the music to the next screen.
    for (int button : {1, 2}) {
        MainScreen* menu = EnterMenu();
        gMusic.clear();
        ClickGadget(GetGadget(menu->Gadgets(), button));
        EXPECT_EQ(GetScreenMode(), button == 1 ? kScreenModeLobby : 7);
        EXPECT_TRUE(gMusic.empty()) << button;
        Frame();
        // The lobby is left with its button, the scenario editor with its Exit button (answered OK).
        if (button == 1) ClickGadget(GetGadget(GetCurrentScreen()->Gadgets(), kLobbyLeave));
        else ClickGadget(GetGadget(GetCurrentScreen()->Gadgets(), kEdExit));
        EXPECT_EQ(GetScreenMode(), kScreenModeMainMenu) << button;
    }
}

TEST_F(MainMenu, AClickOutsideTheButtonsDoesNothing) {
    EnterMenu();
    gSounds.clear();
    Click(20, 20);
    Click(1000, 600);
    EXPECT_EQ(GetScreenMode(), kScreenModeMainMenu);
    EXPECT_TRUE(gSounds.empty());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MainMenu, VersionLineAtTheDesignRectanglesCorner) {
    EnterMenu();
    int x = 0, y = 0;
    MainMenuVersionPoint(&x, &y);
    EXPECT_EQ(x, 1024 - 160);
    EXPECT_EQ(y, 768 - 16);
    SetScreenPortRect(0, 0, 1280, 1024);
    MainMenuVersionPoint(&x, &y);
    EXPECT_EQ(x, 128 + 1024 - 160);
    EXPECT_EQ(y, 128 + 768 - 16);
    SetScreenPortRect(0, 0, kDesignWidth, kDesignHeight);
}

TEST_F(MainMenu, QuitAsksAndTheIdleStepLeavesOnceConfirmed) {
    MainScreen* m = EnterMenu();
    answers = {kIdNo};
    ClickGadget(GetGadget(m->Gadgets(), 4));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], GetStringRef(30389));
    ScreenIdle();
    EXPECT_TRUE(m->IsEntered());
    answers = {kIdYes};
    ClickGadget(GetGadget(m->Gadgets(), 4));
    ScreenIdle();
    EXPECT_FALSE(m->IsEntered()) << "left before the shutdown";
    EXPECT_EQ(m->Gadgets(), nullptr);
}

TEST_F(MainMenu, OptionsOpensTheOptionsDialog) {
    MainScreen* m = EnterMenu();
    SetDialogDriver([this](int templateId, ModalDialog& d) {
        prompts.push_back(templateId);
        d.Click(kDlgCancel);
    });
    ClickGadget(GetGadget(m->Gadgets(), 3));
    EXPECT_EQ(prompts, std::vector<int>{116});
    EXPECT_EQ(GetScreenMode(), kScreenModeMainMenu);
}

// --- the intro and the splash page ---

class IntroPages : public FrontEndTest {
protected:
    bool WithVideos() const override { return videos_; }
    bool videos_ = true;
};

class IntroWithoutVideoFiles : public IntroPages {
protected:
    IntroWithoutVideoFiles() { videos_ = false; }
};

TEST_F(IntroWithoutVideoFiles, EveryMissingVideoMovesOnInsideTheEnterStep) {
    SetSetting(kSetPlayVideos, 1);
    SetScreenMode(2);
    EXPECT_EQ(GetScreenMode(), kScreenModeSplash);
    EXPECT_FALSE(IsScreenSwitching());
    EXPECT_EQ(GetScreenModeHistory(0), 3);
    EXPECT_EQ(GetScreenModeHistory(1), 4);
    EXPECT_EQ(GetScreenModeHistory(2), 1);
    EXPECT_EQ(GetScreenModeHistory(3), 2);
    EXPECT_EQ(GetScreenModeHistory(4), 0) << "the splash page entered once";
    EXPECT_TRUE(IsSplashTimerRunning());
    // 3000 ms: due when the clock is past it.
    gNow += 3000;
    ScreenIdle();
    EXPECT_EQ(GetScreenMode(), kScreenModeSplash);
    gNow += 1;
    ScreenIdle();
    EXPECT_EQ(GetScreenMode(), kScreenModeMainMenu);
    EXPECT_FALSE(IsSplashTimerRunning());
}

TEST_F(IntroPages, VideosOffStillPlaysTheFirstMovieThenTheSplashPage) {
    SetSetting(kSetPlayVideos, 0);
    SetScreenMode(2);
    EXPECT_EQ(GetScreenMode(), 2);
    EXPECT_TRUE(IsMovieActive());
    Frame();
    EXPECT_TRUE(IsMovieRunning()) << "the paint step starts it";
    Key(kInputKeyDown, 27);
    EXPECT_EQ(GetScreenMode(), 2) << "only the character moves on";
    Key(kInputChar, 27);
    EXPECT_EQ(GetScreenMode(), kScreenModeSplash);
    EXPECT_FALSE(IsMovieActive());
    Key(kInputChar, 32);
    EXPECT_EQ(GetScreenMode(), kScreenModeMainMenu) << "space on the splash page";
    EXPECT_FALSE(IsSplashTimerRunning()) << "stopped by the leave step";
}

TEST_F(IntroPages, VideosOnPassModesOneAndFour) {
    SetSetting(kSetPlayVideos, 1);
    SetScreenMode(2);
    Key(kInputChar, 27);
    EXPECT_EQ(GetScreenMode(), 1);
    Key(kInputChar, 32);
    EXPECT_EQ(GetScreenMode(), 4);
    // The intro movie plays to its end on the clock and moves on.
    Frame();
    for (int i = 0; i < 3000 && GetScreenMode() == 4; ++i) {
        gNow += 40;
        ScreenIdle();
    }
    EXPECT_EQ(GetScreenMode(), kScreenModeSplash);
    // A press on a page of the intro goes to the main menu at once.
    SetScreenMode(1);
    Press(100, 100);
    EXPECT_EQ(GetScreenMode(), kScreenModeMainMenu);
    EXPECT_EQ(GetScreenModeHistory(1), 1) << "modes 4 and 3 skipped";
}

TEST_F(IntroPages, TheSplashTimerNeverFiresAfterTheModeChanged) {
    SetScreenMode(kScreenModeSplash);
    Press(100, 100);
    EXPECT_EQ(GetScreenMode(), kScreenModeMainMenu);
    SetScreenMode(kScreenModeGameSetup);
    gNow += 10000;
    ScreenIdle();
    EXPECT_EQ(GetScreenMode(), kScreenModeGameSetup);
    // The timer of a page still shown fires only while it is shown.
    SetScreenMode(kScreenModeSplash);
    EXPECT_TRUE(IsSplashTimerRunning());
    gNow += 3001;
    ScreenIdle();
    EXPECT_EQ(GetScreenMode(), kScreenModeMainMenu);
}

}  // namespace
