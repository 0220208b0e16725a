// The game setup screen: the balance and time-limit values, scrolling by the
// wheel and the buttons, the refill's selection, the side layout, the Delete
// key, starting games and a failed load.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "FrontEndFixture.h"
#include "../state/CampaignTestSupport.h"
#include "state/StratMapSections.h"
#include "ui/CompoundGadgets.h"
#include "ui/Gadget.h"
#include "ui/GadgetSet.h"

namespace {
namespace fs = std::filesystem;

// Drives the game setup screen and checks what comes out. The plain tests feed tables of values to
// small functions. The SetupScreen tests put files into the user's folders, open the screen with
// Enter(), act by click, key, wheel or a direct OnCommand() call, and read the result from
// gadgets, the shared GetGameSetup() record, the settings, the screen mode or the pixels of a
// drawn frame. Order matters: files and settings are mostly prepared before Enter(), answers to
// boxes and name prompts are queued before the action that asks, and Frame() runs before pixels
// are read.
TEST(SetupValues, BalanceLevel) {
    // Without the flag the level is 10 + s0 - s1 and the odds play no part: 4 and 0 give 14, and
    // odds of 7 with 2 and 2 still give 10. With the flag it is 23 - odds - s0 - s1: odds 10 with
    // 4 and 4 give 5. Both are clamped to 1..19, so 4 and -9 without the flag make 23 and end as
    // 19.
    struct Case {
        bool flag;
        int odds, s0, s1;
        int level;
    } cases[] = {
        {false, 0, 4, 0, 14}, {true, 0, 4, 4, 15}, {true, 10, 4, 4, 5}, {false, 0, 0, 4, 6},
        {false, 7, 2, 2, 10}, {true, 0, 0, 0, 19},  // 23 clamped
        {true, 19, 4, 4, 1},                         // -4 clamped
        {false, 0, 4, -9, 19}, {true, 0, 2, 2, 19}, {true, 18, 2, 2, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SetupBalanceLevelWithFlag(c.flag, c.odds, c.s0, c.s1), c.level)
            << c.flag << " " << c.odds << " " << c.s0 << " " << c.s1;
}

// The cases fit rows that end at 9000, 12000, 18000, 27000 and 36000. A value one above a limit
// moves to the next row, as 9001 goes to row 1, while values past the last limit stay on row 4.
TEST(SetupValues, TimeLimitRowIsTheFirstThatReachesTheValue) {
    struct Case {
        int32_t timer;
        int row;
    } cases[] = {{0, 0}, {9000, 0}, {9001, 1}, {12000, 1}, {18000, 2}, {18001, 3}, {27000, 3},
                 {36000, 4}, {36001, 4}, {8640000, 4}};
    for (const Case& c : cases) EXPECT_EQ(TimeLimitRow(c.timer), c.row) << c.timer;
}

TEST(SetupValues, TileLayoutFromTheKeptLines) {
    std::vector<LayoutEntry> out;
    int bad = -1;
    // An entry's id is its line's position, and a blank after a comma is accepted, as in "-1,2,
    // 3,4". Negative coordinates are kept.
    ASSERT_TRUE(BuildStratMapTileLayout({"10,20,30,40", "-1,2, 3,4"}, &out, &bad));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].id, 1);
    EXPECT_EQ(out[1].imageSet, 47);
    EXPECT_EQ(out[1].type, 0);
    EXPECT_EQ(out[0].x, 10);
    EXPECT_EQ(out[0].height, 40);
    EXPECT_EQ(out[1].x, -1);
    // A line with three numbers makes the whole build fail: the position of the bad line is
    // reported, and the output is emptied, including the entries of the earlier successful call.
    EXPECT_FALSE(BuildStratMapTileLayout({"1,2,3,4", "1,2,3"}, &out, &bad));
    EXPECT_EQ(bad, 1);
    EXPECT_TRUE(out.empty());
}

// Keeps the editor's side layout line across each test. It lives in the global gStratMapLayout, so
// a value set by one test would otherwise reach the next.
class SetupScreen : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        savedLayout_ = gStratMapLayout.editorAlliedLayout;
    }
    void TearDown() override {
        gStratMapLayout.editorAlliedLayout = savedLayout_;
        FrontEndTest::TearDown();
    }
    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros can only return from a function
    // without a result. A caller therefore still gets a pointer after a failed mode change.
    CommandScreen* Enter() {
        SetScreenMode(kScreenModeGameSetup);
        EXPECT_EQ(GetScreenMode(), kScreenModeGameSetup);
        return static_cast<CommandScreen*>(GetScreenObject(kScreenModeGameSetup));
    }
    // Writes n user scenarios, s00.scn onwards. The two-digit numbers make name order equal to
    // creation order, so entry i is file i for up to 100 files.
    void Scenarios(int n) {
        for (int i = 0; i < n; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "s%02d.scn", i);
            WriteScenario(UserScenarios() + name, name);
        }
    }
    std::string savedLayout_;
};

TEST_F(SetupScreen, WheelRestAndScrollButtonsAndEveryRefillSelectsTheFirstEntry) {
    Scenarios(20);
    CommandScreen* s = Enter();
    ASSERT_NE(s, nullptr);
    // List kinds used here: 0 single battles, 1 operations, 2 campaigns, 3 user scenarios, 4 saved
    // games, 5 the boot camp. They are not the same numbers as gameKind.
    s->SelectListKind(3);
    EXPECT_EQ(SetupShownList()->Count(), 20);
    EXPECT_FALSE(Gadget::IsEnabled(s->Get(kCmdScrollUp)));
    EXPECT_TRUE(Gadget::IsEnabled(s->Get(kCmdScrollDown)));
    Wheel(120);
    EXPECT_EQ(SetupFirstRow(), 0) << "one step of 120 does not scroll";
    // The steps add up: 120 + 120 = 240 passes the threshold of 120, scrolls one row and leaves a
    // rest of 120.
    Wheel(120);
    EXPECT_EQ(SetupFirstRow(), 1);
    // The rest of 120 counts here: 120 - 240 = -120, which does not pass the threshold in the
    // other direction either. The next -1 makes it -121 and scrolls back.
    Wheel(-240);
    EXPECT_EQ(SetupFirstRow(), 1) << "a rest of exactly -120 stays";
    Wheel(-1);
    EXPECT_EQ(SetupFirstRow(), 0);
    // Ten steps ask for more rows than there are. With 20 entries and 17 visible rows the first
    // row can be at most 20 - 17 = 3.
    for (int i = 0; i < 10; ++i) Wheel(121);
    EXPECT_EQ(SetupFirstRow(), 3) << "within 0..rowCount - 17";
    EXPECT_EQ(SetupSelectedEntry(), 0) << "the refill selects the first entry, out of view";
    // The description follows the selected entry and the player's side, not the rows in view:
    // entry 0 is scrolled out but its briefing is still shown.
    EXPECT_STREQ(s->Get(kCmdDescription)->label, SetupShownList()->GetBriefing(0, GetGameSetup()->side));
    EXPECT_TRUE(Gadget::IsEnabled(s->Get(kCmdScrollUp)));
    EXPECT_FALSE(Gadget::IsEnabled(s->Get(kCmdScrollDown)));
    // The scroll buttons scroll one row each.
    s->OnCommand(kCmdScrollUp, 0);
    EXPECT_EQ(SetupFirstRow(), 2);
    EXPECT_TRUE(Gadget::IsEnabled(s->Get(kCmdScrollDown)));
}

// The boundary of scrolling: 17 entries fill the visible rows exactly and disable both buttons,
// while an eighteenth allows one step, to first row 18 - 17 = 1.
TEST_F(SetupScreen, ScrollButtonsAtSeventeenAndEighteenEntries) {
    Scenarios(17);
    CommandScreen* s = Enter();
    s->SelectListKind(3);
    EXPECT_FALSE(Gadget::IsEnabled(s->Get(kCmdScrollUp)));
    EXPECT_FALSE(Gadget::IsEnabled(s->Get(kCmdScrollDown)));
    WriteScenario(UserScenarios() + "s17.scn", "x");
    // The new file was written while the screen was already up, so the lists are rebuilt before
    // the count is checked.
    RefreshSetupListsOnActivate();
    EXPECT_EQ(SetupShownList()->Count(), 18);
    EXPECT_FALSE(Gadget::IsEnabled(s->Get(kCmdScrollUp)));
    EXPECT_TRUE(Gadget::IsEnabled(s->Get(kCmdScrollDown)));
    s->OnCommand(kCmdScrollDown, 0);
    EXPECT_EQ(SetupFirstRow(), 1);
    EXPECT_TRUE(Gadget::IsEnabled(s->Get(kCmdScrollUp)));
    EXPECT_FALSE(Gadget::IsEnabled(s->Get(kCmdScrollDown)));
    // Rows: the entry's row picture, empty rows only past the list.
    Frame();
    const Gadget* list = s->Get(kCmdList);
    EXPECT_TRUE(Near(Pixel(list->rect.left + 4, list->rect.top + 15), BankPixel(kRowImageSet, 0, 4, 15)));
}

TEST_F(SetupScreen, EmptyListsShowEmptyRowsAndCannotStart) {
    CommandScreen* s = Enter();
    s->SelectListKind(4);  // no saved games on a first run
    EXPECT_EQ(SetupSelectedEntry(), -1);
    EXPECT_FALSE(Gadget::IsEnabled(s->Get(kCmdStart)));
    // An empty list still holds a full page of items, each drawn with the empty row picture, so
    // the item count says nothing about how many files there are.
    EXPECT_EQ(GetListItemCount(s->Get(kCmdList)), kSetupVisibleRows);
    Frame();
    const Gadget* list = s->Get(kCmdList);
    // The first and last visible rows. Rows are 30 pixels high, so row 16 is sampled at 30 * 16 +
    // 15 = 495 pixels below the list's top.
    for (int row : {0, 16})
        EXPECT_TRUE(Near(Pixel(list->rect.left + 20, list->rect.top + 30 * row + 15),
                         BankPixel(kEmptyRowImageSet, 0, 20, 15)))
            << row;
    s->SelectListKind(3);
    EXPECT_EQ(SetupShownList()->Count(), 0) << "no user scenarios on a first run";
    EXPECT_FALSE(Gadget::IsEnabled(s->Get(kCmdStart)));
}

TEST_F(SetupScreen, SideLayoutFlagSwapsTheColumns) {
    GameSetup* setup = GetGameSetup();
    CommandScreen* s = Enter();
    s->SelectListKind(0);
    // The sliders run against the stored strength: 4 shows as 4 - 4 = 0 and 1 shows as 4 - 1 = 3.
    // Different values for the two sides make a swap of the columns visible.
    setup->options.strength[0] = 4;
    setup->options.strength[1] = 1;
    setup->options.seeEnemy[1] = 1;
    setup->options.seeEnemy[0] = 0;
    // The first number of the line is the flag. With 0 the left column belongs to side 0, with 1
    // to side 1. The gadgets take up a change when RefreshOptionGadgets() runs.
    gStratMapLayout.editorAlliedLayout = "0,5";
    s->RefreshOptionGadgets();
    EXPECT_EQ(GetSliderValue(s->Get(kCmdLeftSlider)), 0);
    EXPECT_EQ(GetSliderValue(s->Get(kCmdRightSlider)), 3);
    // Gadget 33 shows seeEnemy for the left column's side and 35 for the right one's, so 33 turns
    // on once the left column is side 1.
    EXPECT_FALSE(s->Get(33)->state & kGadgetOn);
    EXPECT_TRUE(s->Get(35)->state & kGadgetOn);
    gStratMapLayout.editorAlliedLayout = "1,5";
    s->RefreshOptionGadgets();
    EXPECT_EQ(GetSliderValue(s->Get(kCmdLeftSlider)), 3) << "the left column is side 1";
    EXPECT_EQ(GetSliderValue(s->Get(kCmdRightSlider)), 0);
    EXPECT_TRUE(s->Get(33)->state & kGadgetOn);
    // A slider move stores 4 - v for its column's side and writes its setting.
    ClickGadget(s->Get(kCmdPanelSwitch));
    ASSERT_FALSE(Gadget::IsHidden(s->Get(kCmdLeftSlider)));
    // Setting the value is followed by the command a move would send. The left column is still
    // side 1 here, so 4 - 1 = 3 goes to strength[1], which held 1 before.
    SetSliderValue(s->Get(kCmdLeftSlider), 1);
    s->OnCommand(kCmdLeftSlider, 0);
    EXPECT_EQ(setup->options.strength[1], 3);
    EXPECT_EQ(GetSetting(kSetStrengthP), 3);
}

TEST_F(SetupScreen, TheTimeLimitListSetsTheTimer) {
    // Both settings are written before Enter(), so that the screen opens with the timer on and a
    // value just past 30 minutes, at 600 units a minute.
    SetSetting(kSetEndTimer, 1);
    SetSetting(kSetTimerVal, 18001);
    CommandScreen* s = Enter();
    s->SelectListKind(0);
    ClickGadget(s->Get(kCmdPanelSwitch));
    EXPECT_EQ(GetTextListSelection(s->Get(kCmdTimeList)), 3) << "a value a little above 30 minutes shows 45";
    ClickGadget(s->Get(kCmdTimeButton));
    const Gadget* list = s->Get(kCmdTimeList);
    ASSERT_TRUE(static_cast<const ListData*>(list->typeData)->open);
    // The open list's rows start 13 pixels down and are 13 pixels high, so this hits the middle of
    // row 4: 13 + 4 * 13 + 6 = 71 pixels below the top. Row 4 is 60 minutes, or 60 * 600 = 36000.
    Click(list->rect.left + 20, list->rect.top + 13 + 4 * 13 + 6);
    EXPECT_FALSE(static_cast<const ListData*>(list->typeData)->open);
    EXPECT_EQ(GetGameSetup()->options.timerValue, 60 * 600);
    EXPECT_EQ(GetSetting(kSetTimerVal), 36000);
    // Without the timer the list and its button are disabled.
    ClickGadget(s->Get(kCmdEndTimer));
    EXPECT_EQ(GetSetting(kSetEndTimer), 0);
    EXPECT_FALSE(Gadget::IsEnabled(s->Get(kCmdTimeList)));
    EXPECT_FALSE(Gadget::IsEnabled(s->Get(kCmdTimeButton)));
}

// For a joiner only the part after the last slash or backslash of the received name is used, and
// the folder comes from the game kind. Names that leave nothing usable, ".." and "dir/", give an
// empty fullPath with the same result 0 as a good saved game, so the result alone does not tell
// them apart.
TEST_F(SetupScreen, ThePeersFileNameIsReducedToAPlainName) {
    GameSetup* setup = GetGameSetup();
    setup->networkGame = 1;
    NetworkSeam().joiner = true;
    struct Case {
        const char* fileName;
        int kind;
        std::string fullPath;
        int result;
    } cases[] = {
        {"Op.sav", 2, SavedGames() + "Op.sav", 0},
        {"../../etc/passwd", 2, SavedGames() + "passwd", 0},
        {"a\\b\\c.sav", 3, SavedGames() + "c.sav", 0},
        {"..", 2, "", 0},
        {"dir/", 2, "", 0},
        {"../Village Skirmish", 1, FolderOf(kGameFolderBattles) + "Village Skirmish", 1},
    };
    // All cases share one setup record. The empty path expected for ".." follows a case that
    // filled fullPath, so it also shows that the old path is cleared.
    for (const Case& c : cases) {
        std::snprintf(setup->fileName, sizeof setup->fileName, "%s", c.fileName);
        setup->gameKind = c.kind;
        EXPECT_EQ(setup->ResolveGameFilePath(), c.result) << c.fileName;
        EXPECT_EQ(std::string(setup->fullPath), c.fullPath) << c.fileName;
    }
    // With userScenario set, kind 1 is looked up among the user scenarios instead of the battles.
    setup->userScenario = 1;
    std::snprintf(setup->fileName, sizeof setup->fileName, "%s", "Hill Patrol");
    setup->gameKind = 1;
    setup->ResolveGameFilePath();
    EXPECT_EQ(std::string(setup->fullPath), UserScenarios() + "Hill Patrol");
}

TEST_F(SetupScreen, TheDeleteKeyActsOnlyAsAKeyDownWhileDeleteIsEnabled) {
    WriteScenario(UserScenarios() + "a.scn", "a");
    CommandScreen* s = Enter();
    s->SelectListKind(0);
    ASSERT_TRUE(Gadget::IsHidden(s->Get(kCmdDelete)));
    // 46 is the virtual key code of Delete and also the character code of '.', so the input's type
    // has to tell the two apart.
    Key(kInputKeyDown, 46);
    EXPECT_TRUE(boxes.empty()) << "hidden";
    s->SelectListKind(3);
    Key(kInputChar, 46);
    EXPECT_TRUE(boxes.empty()) << "the '.' character";
    answers = {kIdNo};
    Key(kInputKeyDown, 46);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], GetStringRef(19453));
    EXPECT_TRUE(fs::exists(UserScenarios() + "a.scn"));
    answers = {kIdYes};
    Key(kInputKeyDown, 46);
    EXPECT_FALSE(fs::exists(UserScenarios() + "a.scn"));
    EXPECT_EQ(SetupShownList()->Count(), 0);
    EXPECT_FALSE(Gadget::IsEnabled(s->Get(kCmdDelete)));
    // Drops the two questions already recorded, so that the check below sees only what the last
    // key press brings up.
    boxes.clear();
    Key(kInputKeyDown, 46);
    EXPECT_TRUE(boxes.empty()) << "disabled";
}

TEST_F(SetupScreen, AnOperationAsksForANameAndIsSavedBeforeTheStrategicMap) {
    // The existing save differs from the first answer only in case, yet counts as the same name.
    // Answering No leads to a second prompt, which takes "Second".
    CopyIn(Demo("DemoSaves/River Crossing"), SavedGames() + "my op");
    CommandScreen* s = Enter();
    ClickGadget(s->Get(kCmdFirstTab + 1));
    EXPECT_EQ(SetupListKind(), 1);
    AnswerNames({"My Op", "Second"});
    answers = {kIdNo};  // "my op" exists: do not replace
    ClickGadget(s->Get(kCmdStart));
    EXPECT_EQ(prompts, (std::vector<int>{251, 251}));
    EXPECT_EQ(GetScreenMode(), kScreenModeStrategic);
    EXPECT_FALSE(IsStatusBannerVisible());
    EXPECT_TRUE(fs::exists(SavedGames() + "Second"));
    GameParams params;
    ScenarioData sd;
    // Reading the file back shows that the new game was written under the second name. The entry
    // came from list kind 1, but its gameKind is 2.
    ASSERT_EQ(ReadSaveGameHeader((SavedGames() + "Second").c_str(), &params, &sd), 1);
    EXPECT_STREQ(sd.header.name, "River Crossing");
    EXPECT_EQ(params.gameKind, 2);
    EXPECT_EQ(GetGameSetup()->gameKind, 2);
    EXPECT_EQ(std::count(frontend_test::gMusic.begin(), frontend_test::gMusic.end(), "-0"), 1) << "the start stops the music";
}

TEST_F(SetupScreen, ACancelledNameCancelsTheStart) {
    CommandScreen* s = Enter();
    s->SelectListKind(2);
    // No names are queued, so the prompt counts as cancelled: the screen stays and no game is
    // created.
    AnswerNames({});
    ClickGadget(s->Get(kCmdStart));
    EXPECT_EQ(GetScreenMode(), kScreenModeGameSetup);
    EXPECT_EQ(GameStateHolder::Current(), nullptr);
}

TEST_F(SetupScreen, SingleBattlesStartOnADoubleClickAndGoToTheBattleGroups) {
    CommandScreen* s = Enter();
    s->SelectListKind(0);
    const Gadget* list = s->Get(kCmdList);
    const int x = list->rect.left + 50, y = list->rect.top + 15;
    frontend_test::gNow = 10000;
    Click(x, y);
    // The clicks fall at 10000, 10501 and 11001. The second comes too late for the first but
    // begins a new pair, and the third, exactly 500 ms after it, still counts as a double click.
    frontend_test::gNow += 501;
    Click(x, y);
    EXPECT_EQ(GetScreenMode(), kScreenModeGameSetup) << "501 ms apart: two clicks";
    frontend_test::gNow += 500;
    Click(x, y);
    EXPECT_EQ(GetScreenMode(), 18) << "within the double-click time";
    EXPECT_STREQ(GameStateHolder::Current()->scenario.header.name, "Village Skirmish");
}

TEST_F(SetupScreen, ASecondClickOnTheSelectedSaveLoadsIt) {
    CopyIn(Demo("DemoSaves/River Crossing"), SavedGames() + "River Crossing");
    CopyIn(Demo("DemoSaves/Hollow Crossing"), SavedGames() + "Hollow Crossing");
    CommandScreen* s = Enter();
    s->SelectListKind(4);
    const Gadget* list = s->Get(kCmdList);
    frontend_test::gNow = 10000;
    // 45 pixels down is the middle of row 1 (30 + 15). By name order "River Crossing" comes after
    // "Hollow Crossing", so this click changes the selection from entry 0 and does not load.
    Click(list->rect.left + 50, list->rect.top + 45);
    EXPECT_EQ(SetupSelectedEntry(), 1);
    EXPECT_EQ(GetScreenMode(), kScreenModeGameSetup);
    // Five seconds is far beyond the double-click time: for saved games it is enough that the
    // clicked entry is already selected.
    frontend_test::gNow += 5000;
    Click(list->rect.left + 50, list->rect.top + 45);
    EXPECT_EQ(GetScreenMode(), kScreenModeStrategic);
    ASSERT_NE(GameStateHolder::Current(), nullptr);
    EXPECT_STREQ(GameStateHolder::Current()->scenario.header.name, "River Crossing");
}

TEST_F(SetupScreen, AFailedLoadKeepsTheScreenAndTheGameAndHidesTheBanner) {
    const std::string damaged = SavedGames() + "Damaged.sav";
    CopyIn(Demo("DemoSaves/River Crossing"), damaged);
    // Cutting 64 bytes off the end leaves the head readable, so the save gets into the list and
    // fails only when it is loaded.
    fs::resize_file(damaged, fs::file_size(damaged) - 64);
    GameParams params;
    // A running game is put in place first, so that comparing the pointer afterwards shows the
    // failed load did not replace it.
    ASSERT_EQ(StartNewGameIntoHolder(Demo("Data/Campaign/Hollow Crossing").c_str(), 3, &params), 1);
    GameState* before = GameStateHolder::Current();
    CommandScreen* s = Enter();
    s->SelectListKind(4);
    ASSERT_EQ(SetupShownList()->Count(), 1) << "its head still reads";
    ClickGadget(s->Get(kCmdStart));
    EXPECT_EQ(GetScreenMode(), kScreenModeGameSetup);
    EXPECT_FALSE(IsStatusBannerVisible());
    EXPECT_EQ(GameStateHolder::Current(), before);
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find("Damaged.sav"), std::string::npos) << boxes.back();
}

TEST_F(SetupScreen, TheHostsStartGoesToTheLobbyAndTheSelectionIsRestored) {
    NetworkSeam().host = true;
    NetworkSeam().linkStatus = 4;
    NetworkSeam().peerScreenMode = kScreenModeLobby;
    GetGameSetup()->networkGame = 1;
    CommandScreen* s = Enter();
    EXPECT_TRUE(Gadget::IsHidden(s->Get(kCmdBootCampTab)));
    s->SelectListKind(5);
    EXPECT_EQ(SetupListKind(), 0) << "a host cannot choose the boot camp";
    ClickGadget(s->Get(kCmdStart));
    EXPECT_EQ(GetScreenMode(), kScreenModeLobby);
    ASSERT_NE(GetNetScreen(), nullptr);
    EXPECT_EQ(GetCurrentScreen(), GetNetScreen());
    EXPECT_EQ(GameStateHolder::Current(), nullptr) << "the host does not build the game here";
    // After the restore the setup still names the first battle, and the start and the restore
    // together have sent the setup only once.
    RestoreSetupListSelection();
    EXPECT_EQ(NetworkSeam().gameSetupsSent, 1);
    EXPECT_EQ(GetGameSetup()->gameKind, 1);
    EXPECT_NE(std::string(GetGameSetup()->fullPath).find("Village Skirmish"), std::string::npos);
}

TEST_F(SetupScreen, AReactivationThatCannotChooseTheKindAgainShowsTheRebuiltList) {
    CommandScreen* s = Enter();
    // The boot camp is chosen before the host flag is set, because a host's SelectListKind(5) is
    // refused.
    s->SelectListKind(5);
    ASSERT_EQ(SetupListKind(), 5);
    // A host may not choose the boot camp: the kind stays, on the rebuilt list.
    NetworkSeam().host = true;
    RefreshSetupListsOnActivate();
    EXPECT_EQ(SetupListKind(), 5);
    // Compares pointers: after the rebuild the screen must hold the list that GetGameFileList()
    // returns now, not the one it held before. Frame() then draws from it.
    EXPECT_EQ(SetupShownList(), GetGameFileList(5));
    Frame();
    RestoreSetupListSelection();
    EXPECT_EQ(SetupShownList(), GetGameFileList(5)) << "nothing remembered: the list rebuilt in place";
    Frame();
}

}  // namespace

namespace {
// The StratMap.txt reader checks the setup screen's tile lines as it keeps them.
// The side picture lies under the side's name, the swap button, the emblems
// and the balance bar: the riflemen drawn on it stand clear of all of them
// (the demo picture once put its first man over "Allied").
TEST_F(SetupScreen, TheSidePictureFiguresStandClearOfTheGadgetsOverIt) {
    CommandScreen* s = Enter();
    ASSERT_NE(s, nullptr);
    const Gadget* picture = s->Get(kCmdSidePicture);
    ASSERT_NE(picture, nullptr);
    GadgetFrameInfo info;
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_TRUE(GetGadgetFrame(picture->imageSet, frame, &info));
        for (int id : {kCmdSideName, kCmdSwapSide, kCmdLeftEmblem, kCmdRightEmblem, kCmdBalance}) {
            const Rect r = s->Get(id)->rect;
            int figure = 0;
            // The gadget's rectangle and a margin of 3 pixels round it; the
            // figures' ink (sum of channels 80) is darker than any sky or
            // ground there (above 130).
            for (int y = r.top - 3; y < r.bottom + 3; ++y)
                for (int x = r.left - 3; x < r.right + 3; ++x) {
                    // The gadgets' rectangles are in screen coordinates, so they are shifted by
                    // the picture's corner to address its pixels. The margin can reach past the
                    // picture's edge, and such points are skipped.
                    const int px = x - picture->rect.left, py = y - picture->rect.top;
                    if (px < 0 || py < 0 || px >= int(info.width) || py >= int(info.height)) continue;
                    const uint32_t c = BankPixel(picture->imageSet, frame, px, py);
                    // The limit of 100 lies between the ink's channel sum of 80 and the
                    // background's 130. Each darker pixel adds one, and a single one fails the
                    // check.
                    figure += ((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) < 100;
                }
            EXPECT_EQ(figure, 0) << "frame " << frame << " gadget " << id;
        }
    }
}

TEST(SetupTileLines, AMissingOrShortLineIsFatal) {
    std::string error;
    ASSERT_TRUE(LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error)) << error;
    const int saved = gMaps.count;
    // The map count sets how many lines the reader needs. With 2, a text of one line fails at
    // index 1 just as a short second line does. The count is global, so it is put back afterwards.
    gMaps.count = 2;
    struct Case {
        const char* text;
        const char* fatal;
    } cases[] = {
        {"1,2,3,4\n5, 6,7,8\n", "<no fatal error>"},
        {"1,2,3,4\n5,6,7\n", "Error reading strat map tile coords 1"},
        {"1,2,3,4\n", "Error reading strat map tile coords 1"},
        {"x,2,3,4\n1,2,3,4\n", "Error reading strat map tile coords 0"},
    };
    for (const Case& c : cases) {
        ScopedStream f = TextStream(c.text);
        EXPECT_EQ(FatalTextOf([&] { ReadStratMapTileLayout(f.get()); }), c.fatal) << c.text;
    }
    gMaps.count = saved;
    UnloadResourceLibrary();
}
}  // namespace
