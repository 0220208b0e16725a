// A scripted headless run of the front end on the demo game data, driven by
// mouse and key events through the screen routing: the main menu, the setup
// screen's six lists, a single battle and an operation started, a saved game
// loaded by a second click, a save deleted, the menu's other buttons, and the
// quit question. It checks the mode after each step, probe pixels of rows,
// buttons and tabs against the screens bank, the set-up record, the settings
// written and the files on disk. The player's documents folder holds copies
// of the demo saves and user scenario, one broken file and two names that
// differ only in case order.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "strategic/screens/EditorScreen.h"
#include "FrontEndFixture.h"
#include "ui/Gadget.h"
#include "ui/GadgetSet.h"

namespace {
namespace fs = std::filesystem;
using FrontEndScriptedRun = FrontEndTest;

Gadget* MenuButton(int id) { return GetGadget(GetCurrentScreen()->Gadgets(), id); }
CommandScreen* SetupScreenObject() { return static_cast<CommandScreen*>(GetScreenObject(kScreenModeGameSetup)); }

TEST_F(FrontEndScriptedRun, MenuSetupListsStartsLoadsDeletesAndQuits) {
    for (const char* name : {"River Crossing", "Hollow Crossing", "Village Skirmish"})
        CopyIn(Demo(std::string("DemoSaves/") + name), SavedGames() + name);
    CopyIn(Demo("DemoUserScenarios/Hill Patrol"), UserScenarios() + "Hill Patrol");
    WriteTextFile(UserScenarios() + "Broken.scn", "this is not a scenario");
    WriteScenario(UserScenarios() + "beta.scn", "lower-case b");
    WriteScenario(UserScenarios() + "Alpha.scn", "upper-case A");

    // Start-up page, then the main menu as its follow-on.
    SetScreenMode(kScreenModeStartup);
    Frame();
    AdvanceScreenMode();
    ASSERT_EQ(GetScreenMode(), kScreenModeMainMenu);
    Frame();
    EXPECT_FALSE(Near(Pixel(5, 5), Palette(255))) << "the menu's background picture";
    EXPECT_STREQ(MenuButton(0)->label, "Play");

    // Play: the setup screen and its six lists.
    ClickGadget(MenuButton(0));
    ASSERT_EQ(GetScreenMode(), kScreenModeGameSetup);
    CommandScreen* s = SetupScreenObject();
    // The strategic map's Back goes to the set-up, whose Back goes to the menu.
    auto LeaveStrategicMap = [](CommandScreen* setup) {
        ClickGadget(GetGadget(GetCurrentScreen()->Gadgets(), 0));
        ASSERT_EQ(GetScreenMode(), kScreenModeGameSetup);
        ClickGadget(setup->Get(kCmdBack));
        ASSERT_EQ(GetScreenMode(), kScreenModeMainMenu);
    };
    const Rect listRect = s->Get(kCmdList)->rect;  // the same at every entry
    const int rowX = listRect.left + 4, rowY = listRect.top + 15;
    struct Kind {
        int kind;
        std::vector<std::string> names;
    } kinds[] = {
        {0, {"Village Skirmish", "Weir Skirmish", "Woodland Skirmish"}},
        {1, {"River Crossing"}},
        {2, {"Hollow Crossing"}},
        {3, {"Alpha.scn", "beta.scn", "Hill Patrol"}},
        {4, {"Hollow Crossing", "River Crossing"}},
        {5, {"Lesson 1", "Lesson 2", "Lesson 3", "Lesson 4", "Lesson 5"}},
    };
    for (const Kind& k : kinds) {
        ClickGadget(s->Get(kCmdFirstTab + k.kind));
        ASSERT_EQ(SetupListKind(), k.kind);
        std::vector<std::string> names;
        for (int i = 0; i < SetupShownList()->Count(); ++i) names.push_back(SetupShownList()->GetFileName(i));
        EXPECT_EQ(names, k.names) << "kind " << k.kind;
        Frame();
        const Gadget* tab = s->Get(kCmdFirstTab + k.kind);
        const Gadget* other = s->Get(kCmdFirstTab + (k.kind + 1) % 6);
        EXPECT_TRUE(Near(Pixel(tab->originalRect.left + 4, tab->originalRect.top + 4), BankPixel(1, 3, 4, 4)))
            << "the shown kind's tab, kind " << k.kind;
        EXPECT_TRUE(Near(Pixel(other->originalRect.left + 4, other->originalRect.top + 4), BankPixel(1, 0, 4, 4)));
        if (k.names.empty()) {
            EXPECT_TRUE(Near(Pixel(rowX, rowY), BankPixel(kEmptyRowImageSet, 0, 4, 15)));
            const Gadget* start = s->Get(kCmdStart);
            EXPECT_TRUE(Near(Pixel(start->originalRect.left + 6, start->originalRect.top + 6), BankPixel(0, 2, 6, 6)))
                << "Start disabled";
        } else {
            EXPECT_TRUE(Near(Pixel(rowX, rowY), BankPixel(kRowImageSet, 3, 4, 15))) << "the first entry selected";
            if (k.names.size() > 1) EXPECT_TRUE(Near(Pixel(rowX, rowY + 30), BankPixel(kRowImageSet, 0, 4, 15)));
        }
    }
    EXPECT_FALSE(fs::exists(SavedGames() + "Village Skirmish")) << "the scan deletes single-battle saves";
    EXPECT_TRUE(fs::exists(UserScenarios() + "Broken.scn"));

    // Back, and the setup screen again.
    ClickGadget(s->Get(kCmdBack));
    ASSERT_EQ(GetScreenMode(), kScreenModeMainMenu);
    ClickGadget(MenuButton(0));
    ASSERT_EQ(GetScreenMode(), kScreenModeGameSetup);
    EXPECT_EQ(SetupListKind(), 0);

    // A single battle: the battle-group screen shows both sides' groups; back
    // to the set-up and on to the main menu.
    ClickGadget(s->Get(kCmdStart));
    ASSERT_EQ(GetScreenMode(), 18);
    EXPECT_EQ(GetGameSetup()->gameKind, 1);
    auto* groups = static_cast<BattleGroupScreen*>(GetScreenObject(18));
    ASSERT_NE(groups, nullptr);
    EXPECT_NE(groups->Model().bg[0], nullptr);
    EXPECT_NE(groups->Model().bg[1], nullptr);
    Frame();
    ClickGadget(groups->Get(kBGBack));
    ASSERT_EQ(GetScreenMode(), kScreenModeGameSetup);
    ClickGadget(s->Get(kCmdBack));
    ASSERT_EQ(GetScreenMode(), kScreenModeMainMenu);

    // An operation: the name entry, the save under that name, the strategic map.
    ClickGadget(MenuButton(0));
    ClickGadget(s->Get(kCmdFirstTab + 1));
    AnswerNames({"Scripted Op"});
    ClickGadget(s->Get(kCmdStart));
    ASSERT_EQ(GetScreenMode(), kScreenModeStrategic);
    EXPECT_EQ(prompts, std::vector<int>{251});
    EXPECT_TRUE(fs::exists(SavedGames() + "Scripted Op"));
    const GameSetup* record = GetGameSetup();
    EXPECT_EQ(record->gameKind, 2);
    EXPECT_STREQ(record->fileName, "Scripted Op");
    EXPECT_EQ(std::string(record->fullPath), SavedGames() + "Scripted Op");
    EXPECT_EQ(GetSetting(kSetStrengthO), record->options.strength[0]) << "the options were written";
    EXPECT_EQ(GetSetting(kSetStrengthP), record->options.strength[1]);
    EXPECT_EQ(GetSetting(kSetTimerVal), record->options.timerValue);
    EXPECT_TRUE(IsSettingStored(kSetEndCampMor));
    LeaveStrategicMap(s);

    // The new save is listed; a second click on it loads it.
    ClickGadget(MenuButton(0));
    ClickGadget(s->Get(kCmdFirstTab + 4));
    ASSERT_EQ(SetupShownList()->Count(), 3);
    EXPECT_STREQ(SetupShownList()->GetFileName(2), "Scripted Op");
    GameStateHolder::Free();
    frontend_test::gNow += 5000;
    Click(listRect.left + 50, listRect.top + 75);
    EXPECT_EQ(SetupSelectedEntry(), 2);
    EXPECT_EQ(GetScreenMode(), kScreenModeGameSetup);
    frontend_test::gNow += 5000;
    Click(listRect.left + 50, listRect.top + 75);
    ASSERT_EQ(GetScreenMode(), kScreenModeStrategic);
    ASSERT_NE(GameStateHolder::Current(), nullptr);
    EXPECT_STREQ(GameStateHolder::Current()->scenario.header.name, "River Crossing");
    LeaveStrategicMap(s);

    // Delete a save: No keeps it, Yes deletes it.
    ClickGadget(MenuButton(0));
    ClickGadget(s->Get(kCmdFirstTab + 4));
    boxes.clear();
    answers = {kIdNo};
    ClickGadget(s->Get(kCmdDelete));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], GetStringRef(19453));
    EXPECT_TRUE(fs::exists(SavedGames() + "Hollow Crossing"));
    answers = {kIdYes};
    ClickGadget(s->Get(kCmdDelete));
    EXPECT_FALSE(fs::exists(SavedGames() + "Hollow Crossing"));
    EXPECT_EQ(SetupShownList()->Count(), 2);
    EXPECT_STREQ(SetupShownList()->GetFileName(0), "River Crossing");
    ClickGadget(s->Get(kCmdBack));
    ASSERT_EQ(GetScreenMode(), kScreenModeMainMenu);

    // Multiplayer and Scenario Editor, and back.
    for (int button : {1, 2}) {
        ClickGadget(MenuButton(button));
        EXPECT_EQ(GetScreenMode(), button == 1 ? kScreenModeLobby : 7);
        Frame();
        // The lobby is left with its button, the editor with its Exit button (the question answered OK).
        if (button == 1) ClickGadget(GetGadget(GetCurrentScreen()->Gadgets(), kLobbyLeave));
        else ClickGadget(GetGadget(GetCurrentScreen()->Gadgets(), kEdExit));
        ASSERT_EQ(GetScreenMode(), kScreenModeMainMenu);
    }

    // Quit: No, then Yes; the idle step leaves the menu.
    boxes.clear();
    answers = {kIdNo};
    ClickGadget(MenuButton(4));
    ScreenIdle();
    EXPECT_EQ(boxes, std::vector<std::string>{GetStringRef(30389)});
    auto* menu = static_cast<MainScreen*>(GetScreenObject(kScreenModeMainMenu));
    EXPECT_TRUE(menu->IsEntered());
    answers = {kIdYes};
    ClickGadget(MenuButton(4));
    ScreenIdle();
    EXPECT_FALSE(menu->IsEntered());
}

}  // namespace
