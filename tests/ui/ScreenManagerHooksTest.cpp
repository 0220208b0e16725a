// The screen manager tells the front end of every switch into a screen mode,
// at its end (the front end passes it on to the network peer). The chat
// window's place among the painted layers is pinned in UiScriptedRunTest.
// The battle screen (mode 10) is painted by the battle's frame, and not
// while the game is suspended.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/QVScreen.h"
#include "ui/ScreenManager.h"
#include "ui/UiHooks.h"

namespace {
std::vector<std::string> gCalls;
std::vector<int> gEntered;

class FilledScreen : public QVScreen {
public:
    FilledScreen() : QVScreen(1) {}
    void Enter() override {
        SetCurrentScreen(this);
        gCalls.push_back("enter " + std::to_string(GetScreenMode()));
    }
    void Draw() override {
        gCalls.push_back("screen");
    }
    void OnKey(InputEvent*) override {}
    void OnMouseDown(InputEvent*) override {}
    void Idle() override {}
};

// A screen whose entry goes on at once to mode 8.
class SwitchingScreen : public FilledScreen {
public:
    void Enter() override {
        FilledScreen::Enter();
        SetScreenMode(8);
    }
};

class ScreenManagerHooks : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = UiFrontEnd();
        UiFrontEndHooks h;
        h.drawChatWindow = [] { gCalls.push_back("chat"); };
        h.screenModeEntered = [](int mode) {
            gEntered.push_back(mode);
            gCalls.push_back("entered " + std::to_string(mode));
        };
        InstallUiFrontEndHooks(h);
        gCalls.clear();
        gEntered.clear();
        ResetScreenManagerForTests();
        for (int mode : {kScreenModeMainMenu, 7, 8})
            RegisterScreenMaker(mode, [] { return static_cast<QVScreen*>(new FilledScreen()); });
        InitScreenManager();
    }
    void TearDown() override {
        ResetScreenManagerForTests();
        InstallUiFrontEndHooks(saved_);  // every member set: the hooks in force before
        InstallUiBattleHooks(savedBattle_);
    }
    UiFrontEndHooks saved_;
    UiBattleHooks savedBattle_ = UiBattle();
};

TEST_F(ScreenManagerHooks, EachSwitchEndsWithTheModeEntered) {
    SetScreenMode(kScreenModeMainMenu);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"enter 5", "entered 5"})) << "after the screen's own Enter";
    SetScreenMode(7);
    SetScreenMode(7);  // entered again without leaving: told again
    SetScreenMode(kScreenModeNone);  // no screen is entered
    SetScreenMode(8);
    EXPECT_EQ(gEntered, (std::vector<int>{5, 7, 7, 8}));
    EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "chat"), 0) << "a switch draws nothing";
}

// An entry that switches on: the inner switch tells the front end of the
// mode it entered, and the outer one tells nothing more (the peer heard of
// mode 8 twice and of mode 7, which was already left, never).
TEST_F(ScreenManagerHooks, AnEntryThatSwitchesOnIsToldOnce) {
    RegisterScreenMaker(7, [] { return static_cast<QVScreen*>(new SwitchingScreen()); });
    SetScreenMode(kScreenModeMainMenu);
    gCalls.clear();
    gEntered.clear();
    SetScreenMode(7);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"enter 7", "enter 8", "entered 8"}));
    EXPECT_EQ(gEntered, std::vector<int>{8});
    EXPECT_EQ(GetScreenMode(), 8);
    EXPECT_EQ(GetScreenModeHistory(0), 8);
    EXPECT_EQ(GetScreenModeHistory(1), 7);
    EXPECT_FALSE(IsScreenSwitching());
}

bool gSuspended = false;

TEST_F(ScreenManagerHooks, TheBattleScreenIsPaintedByTheBattleFrameUnlessSuspended) {
    UiBattleHooks battle;
    battle.isGameSuspended = [] { return gSuspended; };
    battle.drawBattleScreen = [] { gCalls.push_back("battle frame"); };
    InstallUiBattleHooks(battle);
    SetScreenMode(kScreenModeBattle);
    gCalls.clear();
    gSuspended = false;
    PaintScreenMode();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"battle frame", "chat"}));
    gCalls.clear();
    gSuspended = true;
    PaintScreenMode();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"chat"}));
    gSuspended = false;
    // Another mode draws its screen, never the battle's frame.
    SetScreenMode(kScreenModeMainMenu);
    gCalls.clear();
    PaintScreenMode();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"screen", "chat"}));
}

}  // namespace
