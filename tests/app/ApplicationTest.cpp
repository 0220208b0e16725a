// The application shell: the command line, the key table, the menu commands,
// the main loop's order and the shutdown's order and idempotence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/FilesTestSupport.h"
#include "app/Application.h"
#include "battle/map/BattleMap.h"
#include "battle/map/MapDamage.h"
#include "battle/map/MapServiceHooks.h"
#include "battle/units/BattleRecords.h"
#include "app/LayerHooks.h"
#include "core/Errors.h"
#include "core/ResourceLibrary.h"
#include "core/Settings.h"
#include "frontend/GameSetup.h"
#include "net/GameTransport.h"
#include "net/NetworkGame.h"
#include "net/NetworkSession.h"
#include "ui/Popups.h"
#include "ui/ScreenManager.h"
#include "ui/StatusBanner.h"
#include "battle/sim/BattleState.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/window.h"

namespace {
// Runs f and returns the code it tried to end the process with, which arrives here as a thrown
// ProcessExitRequest. A result of -1 means that f returned normally, so comparing with a real code
// also proves that the exit was asked for. Other exceptions pass through to the test.
int ExitCodeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const ProcessExitRequest& e) {
        return e.code;
    }
    return -1;
}

// A writable argument vector in the form main receives. The strings live in args and ptrs points
// into their buffers, so args must not change after construction, and a copy of the struct would
// still point at the strings of its source.
struct Argv {
    explicit Argv(std::vector<std::string> a) : args(std::move(a)) {
        for (std::string& s : args) ptrs.push_back(s.data());
        // The closing null is not counted by argc(), so argv()[argc()] is null, as the C and C++
        // standards promise for main.
        ptrs.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(args.size()); }
    char** argv() { return ptrs.data(); }
    std::vector<std::string> args;
    std::vector<char*> ptrs;
};

// Base fixture: application state is reset before and after each test, and message boxes are
// answered with OK while their texts are collected in boxes.
class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetApplicationStateForTests();
        // The provider holds a pointer to this fixture, so TearDown has to remove it before the
        // fixture is destroyed.
        SetMessageBoxAnswerProvider([this](const MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return kIdOk;
        });
    }
    void TearDown() override {
        ResetApplicationStateForTests();
        SetMessageBoxAnswerProvider(nullptr);
        ResetErrorStateForTests();
        // A shutdown posts the quit message: no later test's loop may take it.
        PlatformResetInputState();
    }
    std::vector<std::string> boxes;
};

// Each row gives a whole command line and the folder name expected from it. The name is the
// argument after the switch, never the rest of the switch itself: "/Dignored" followed by "Joined"
// gives "Joined".
TEST_F(ApplicationTest, CommandLineReadsOnlyTheFirstSwitch) {
    // The two lengths sit on either side of the limit: 259 characters are accepted, 260 end the
    // process.
    const std::string longName(260, 'x');
    const std::string maxName(259, 'y');
    struct Case {
        std::vector<std::string> args;
        std::string expected;
    } cases[] = {
        {{"varnok", "/D", "MyMod"}, "MyMod"},
        {{"varnok", "/d", "mods/Other"}, "mods/Other"},
        {{"varnok", "/Dignored", "Joined"}, "Joined"},  // only the first letter counts
        {{"varnok", "/D", "/abs/path/mod"}, "/abs/path/mod"},
        {{"varnok", "/X", "/D", "MyMod"}, ""},  // only the first switch is read
        {{"varnok", "MyMod"}, ""},              // no switch at all
        {{"varnok", "/D"}, ""},                 // nothing follows
        {{"varnok", "/D", ""}, ""},             // an empty name is refused
        {{"varnok", "-D", "MyMod"}, ""},
        {{"varnok", "/D", maxName}, maxName},
    };
    for (Case& c : cases) {
        // Cleared for each row, since otherwise a row that expects "" could see the name left by
        // the row before it.
        SetOverrideFolderName("");
        Argv a(c.args);
        ParseCommandLine(a.argc(), a.argv());
        EXPECT_EQ(GetOverrideFolderName(), c.expected) << c.args.size() << " args, last " << c.args.back();
    }
    SetOverrideFolderName("");
    // The name that is too long exits with code 1, leaves the folder name empty and shows one
    // message box. As boxes was never cleared, the count of one also shows that no row of the
    // table above raised a box.
    Argv tooLong({"varnok", "/D", longName});
    EXPECT_EQ(ExitCodeOf([&] { ParseCommandLine(tooLong.argc(), tooLong.argv()); }), 1);
    EXPECT_EQ(GetOverrideFolderName(), "");
    ASSERT_EQ(boxes.size(), 1u);
}

// Eight strings, 30723 to 30730, fill eight pairs of keys. "A;bc;DE;extra" gives b and D: one
// character of the second and third parts, with the fourth ignored. "Only;x" lacks a third part
// and gives 0, 0, so the x is not kept on its own. Line breaks separate parts as semicolons do,
// and the \r\n in "Fire\r\nt\nT" counts as one break, giving t and T.
TEST_F(ApplicationTest, KeyTableTakesTheFirstCharactersOfTheSecondAndThirdParts) {
    ScopedTempDir dir;
    std::string path = dir / "r.json";
    WriteTextFile(path, R"({"strings":{"30025":"a","30026":"b","30027":"c",
        "30723":"Move;m;M","30724":"Fire\r\nt\nT","30725":"Only;x","30726":"Nothing",
        "30727":";;;q;Q","30728":"A;bc;DE;extra","30729":"Z;z;Z","30730":"Y;y;Y"}})");
    std::string error;
    ASSERT_TRUE(LoadResourceFile(path, &error)) << error;
    LoadKeyTable();
    const char(*keys)[2] = GetKeyTable();
    const char expected[8][2] = {{'m', 'M'}, {'t', 'T'}, {0, 0}, {0, 0}, {0, 0}, {'b', 'D'}, {'z', 'Z'}, {'y', 'Y'}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(keys[i][0], expected[i][0]) << "string " << 30723 + i;
        EXPECT_EQ(keys[i][1], expected[i][1]) << "string " << 30723 + i;
    }
    UnloadResourceLibrary();
}

// Of the modes tried, 5, 8, 10, 22 and 23 allow the dialog. Their neighbours 4, 9, 21 and 24 are
// in the table so that a check by range instead of by single mode would fail.
TEST_F(ApplicationTest, OptionsDialogOnlyFromRealScreens) {
    struct Case {
        int mode;
        bool allowed;
    } cases[] = {{0, false}, {4, false}, {5, true}, {8, true}, {9, false}, {10, true},
                 {13, false}, {21, false}, {22, true}, {23, true}, {24, false}};
    for (const Case& c : cases) {
        // Every row starts from a fresh screen manager, so the answer cannot depend on the mode
        // entered by the previous row.
        ResetScreenManagerForTests();
        ScreenPort();
        SetScreenMode(c.mode);
        EXPECT_EQ(IsOptionsDialogAllowed(), c.allowed) << "mode " << c.mode;
    }
    ResetScreenManagerForTests();
}

// Adds what the menu commands touch: the game's strings, settings, screens, battle state, layer
// hooks and a game set-up record. The strings and settings are loaded before the rest, and
// TearDown releases them after the screens and the battle.
class MenuCommandTest : public ApplicationTest {
protected:
    void SetUp() override {
        ApplicationTest::SetUp();
        std::string error;
        ASSERT_TRUE(LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error)) << error;
        ResetSettingsForTests();
        // The settings are kept under the test's temporary folder, which must be chosen before
        // they are loaded. The toggles below write through, and this keeps them out of any other
        // settings.
        CheckRegistryKeyIn(dir / "settings");
        LoadSettingsWithDefaults();
        ResetScreenManagerForTests();
        ResetBattleStateForTests();
        InstallLayerHooks();  // as the game initialisation does
        ClosePopup();
        CreateGameSetup();
    }
    void TearDown() override {
        FreeGameSetup();
        FreeStatusBanner();
        ClosePopup();
        ResetBattleStateForTests();
        ResetScreenManagerForTests();
        CloseRegistryKey();
        ResetSettingsForTests();
        UnloadResourceLibrary();
        ApplicationTest::TearDown();
    }
    // As a member it outlives TearDown, so the folder is still there when the settings key is
    // closed.
    ScopedTempDir dir;
};

// Each command is sent twice. The first must flip the setting and the second must bring it back,
// so the test works from whatever default the setting has and leaves it unchanged.
TEST_F(MenuCommandTest, SettingTogglesWriteThrough) {
    struct Case {
        int command;
        int key;
    } cases[] = {{1133, kSetShowTrees}, {1134, kSetDrawKIA},   {40013, kSetInsetMap}, {40014, kSetSoldierMon},
                 {40020, kSetShowTimer}, {40046, kSetPlaySounds}, {40047, kSetPlayMusic}, {40048, kSetPlayVideos}};
    for (const Case& c : cases) {
        bool before = GetSettingBool(c.key);
        EXPECT_EQ(DispatchMenuCommand(c.command), 1) << c.command;
        EXPECT_EQ(GetSettingBool(c.key), !before) << c.command;
        EXPECT_EQ(DispatchMenuCommand(c.command), 1) << c.command;
        EXPECT_EQ(GetSettingBool(c.key), before) << c.command;
    }
    // The roster toggle needs a battle.
    bool expanded = GetSettingBool(kSetExpanded);
    // The result is 1 although nothing changes: it tells that the command was recognised, not that
    // it had an effect.
    EXPECT_EQ(DispatchMenuCommand(1132), 1);
    EXPECT_EQ(GetSettingBool(kSetExpanded), expanded);
}

// No battle is running here, so commands such as 1050 and 40012 have nothing to pause and still
// return 1. A result of 0 is expected for 40051 and 40055 as well as for the numbers 0 and 99999.
TEST_F(MenuCommandTest, ResultsOfTheOtherCommands) {
    struct Case {
        int command;
        int result;
    } cases[] = {{1050, 1},  {40012, 1}, {1060, 1},  {1210, 1},  {40022, 1}, {40045, 1}, {40049, 1},
                 {40050, 1}, {40052, 1}, {40053, 1}, {40055, 0}, {40051, 0}, {0, 0},     {99999, 0}};
    for (const Case& c : cases) EXPECT_EQ(DispatchMenuCommand(c.command), c.result) << c.command;
}

// Both commands used here return 1 in the tests above, so the 0 can only come from the banner.
// Sending 1133 again after the banner is hidden shows that the block ends with it.
TEST_F(MenuCommandTest, EveryCommandIsIgnoredWhileTheStatusBannerShows) {
    CreateStatusBanner();
    ShowStatusBanner("waiting");
    bool trees = GetSettingBool(kSetShowTrees);
    EXPECT_EQ(DispatchMenuCommand(1133), 0);
    EXPECT_EQ(DispatchMenuCommand(1210), 0);
    EXPECT_EQ(GetSettingBool(kSetShowTrees), trees);
    HideStatusBanner();
    EXPECT_EQ(DispatchMenuCommand(1133), 1);
}

// The battle clock serves as the witness: it is started once, and each refused command must leave
// it running. The refusals are tried in turn for deployment, another open popup and a screen other
// than the battle, with one real pause and resume in between.
TEST_F(MenuCommandTest, PauseOnlyInTheBattleAfterDeploymentAndWithoutOtherPopups) {
    ScreenPort();
    SetScreenMode(kScreenModeBattle);
    CurrentBattleUnits().battle.battlePhase = false;  // deployment still going on
    StartBattleClock();
    DispatchMenuCommand(1050);
    EXPECT_TRUE(IsBattleClockRunning());

    CurrentBattleUnits().battle.battlePhase = true;
    OpenPopup(5);  // another popup is open (kind 5 leaves the clock alone)
    DispatchMenuCommand(1050);
    EXPECT_TRUE(IsBattleClockRunning());
    ClosePopup();

    // Battle mode, battle phase and no open popup now hold together, which is the one combination
    // in this test where 1050 stops the clock.
    DispatchMenuCommand(1050);  // pauses: the clock popup opens
    EXPECT_FALSE(IsBattleClockRunning());
    EXPECT_EQ(GetOpenPopupKind(), kPausePopupKind);
    DispatchMenuCommand(40012);  // from the pause popup: runs again and closes it
    EXPECT_TRUE(IsBattleClockRunning());
    EXPECT_FALSE(IsPopupOpen());

    SetScreenMode(kScreenModeMainMenu);
    DispatchMenuCommand(1050);
    EXPECT_TRUE(IsBattleClockRunning());
    // The battle units are reached through a global, so the phase is put back for whatever test
    // runs next.
    CurrentBattleUnits().battle.battlePhase = false;
}

// The main loop with every step replaced by a recorder.
class MainLoopTest : public ApplicationTest {
protected:
    // Replaces the loop's steps with lambdas that log a name or report a field. They read the
    // fields when called, so a test may change mode, battleOver or the others after Install. The
    // queries for suspension, battle state and screen mode log nothing, so log holds just the
    // steps that act.
    void Install() {
        MainLoopSteps s;
        s.renderFrame = [this] { log.push_back("render"); return 1; };
        s.pumpMessages = [this] {
            log.push_back("pump");
            // The count is raised before the comparison, so the first pump is number 1 and a
            // quitAt of 0 never asks to quit.
            if (++iteration == quitAt) SetQuitRequested(true);
            if (quitFlagInPump) RaiseQuitFlag();
            return 1;
        };
        s.drainInputQueue = [this] { log.push_back("drain"); };
        s.isGameSuspended = [this] { return suspended; };
        s.isBattleOver = [this] { return battleOver; };
        s.setBattleOver = [this](bool over) {
            // The field is really changed, so that isBattleOver gives the new answer once the loop
            // has cleared the flag.
            battleOver = over;
            log.push_back(over ? "setOver" : "clearOver");
        };
        s.applyDeferredScreenMode = [this] { log.push_back("deferred"); };
        s.battleScreenTick = [this] { log.push_back("tick"); };
        s.isInBattle = [this] { return inBattle; };
        s.endBattle = [this] { log.push_back("endBattle"); };
        s.getScreenMode = [this] { return mode; };
        s.screenIdle = [this] { log.push_back("idle"); };
        SetMainLoopSteps(s);
    }
    std::vector<std::string> log;
    int iteration = 0;
    int quitAt = 2;
    bool quitFlagInPump = false;
    bool suspended = false;
    bool battleOver = false;
    bool inBattle = false;
    int mode = 5;
};

// With quitAt at 2 the request arrives in the second pump, yet that iteration still runs through
// to "idle". The loop then turns the request into the quit flag and clears it, which the last two
// checks confirm. Mode 5 is not the battle, so the idle step runs.
TEST_F(MainLoopTest, StepsRunInOrderUntilTheQuitIsConfirmed) {
    Install();
    MainLoop();
    const std::vector<std::string> expected = {"render", "pump", "drain", "deferred", "tick", "idle",
                                               "render", "pump", "drain", "deferred", "tick", "idle"};
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(IsQuitFlagRaised());
    EXPECT_FALSE(IsQuitRequested());
}

// In battle mode the list ends at "tick": the idle step belongs to the other screens.
TEST_F(MainLoopTest, OneIterationRunsEachStepOnceWhateverTheQuitFlag) {
    quitAt = 0;
    mode = kScreenModeBattle;
    Install();
    RunMainLoopIteration();
    const std::vector<std::string> once = {"render", "pump", "drain", "deferred", "tick"};
    EXPECT_EQ(log, once);
    EXPECT_FALSE(IsQuitFlagRaised());
    // The flag ends the loop, not the iteration: a caller that steps the
    // loop itself gets the whole iteration.
    log.clear();
    RaiseQuitFlag();
    RunMainLoopIteration();
    EXPECT_EQ(log, once);
}

// The input queue is drained too, but the deferred mode change, the battle tick and the idle step
// are held back. The finished battle is not torn down either, so battleOver must still be true
// afterwards. The quit requested in the first pump ends the loop even while the game is suspended.
TEST_F(MainLoopTest, SuspendedGameOnlyRendersAndPumps) {
    quitAt = 1;
    suspended = true;
    battleOver = true;
    inBattle = true;
    Install();
    MainLoop();
    const std::vector<std::string> expected = {"render", "pump", "drain"};
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(battleOver);
}

// A finished battle takes the place of the normal steps: after "drain" come the teardown and the
// clearing of the flag, without "deferred" or "tick" in that iteration.
TEST_F(MainLoopTest, AFinishedBattleIsTornDownButNotWhenThePlayerQuits) {
    quitAt = 0;
    quitFlagInPump = true;  // a WM_QUIT ends the loop after this iteration
    battleOver = true;
    inBattle = true;
    mode = kScreenModeBattle;
    Install();
    MainLoop();
    const std::vector<std::string> ended = {"render", "pump", "drain", "endBattle", "clearOver"};
    EXPECT_EQ(log, ended);

    // The player confirmed quitting in the battle: no teardown here (the
    // shutdown frees the battle), and the loop ends in the same iteration.
    log.clear();
    quitFlagInPump = false;
    battleOver = true;
    // The recorder for endBattle leaves inBattle true, so "endBattle" is missing from the second
    // log because of the quit request, not because the battle had already gone. The flag for the
    // finished battle is cleared all the same.
    SetQuitRequested(true);
    MainLoop();
    const std::vector<std::string> quitting = {"render", "pump", "drain", "clearOver"};
    EXPECT_EQ(log, quitting);
}

// MarkApplicationStarted was not called, so no step is reported and the shutdown does not count as
// done. The exit code set beforehand still reaches the process exit.
TEST_F(ApplicationTest, BeforeTheStartShutdownOnlyEndsTheProcess) {
    std::vector<std::string> steps;
    SetShutdownObserver([&](const char* s) { steps.push_back(s); });
    SetExitCode(3);
    EXPECT_EQ(ExitCodeOf([] { ShutdownApplication(); }), 3);
    EXPECT_TRUE(steps.empty());
    EXPECT_FALSE(IsShutdownDone());
}

// The observer calls the shutdown again from inside the seventh of twenty steps. The nested call
// runs the remaining thirteen and asks for the exit. Here that exit is an exception which
// ExitCodeOf catches, so the outer call resumes, finds nothing left to do and exits with the same
// code 1.
TEST_F(ApplicationTest, ShutdownRunsEachStepOnceEvenWhenCalledAgainFromAStep) {
    MarkApplicationStarted();
    std::vector<std::string> steps;
    int nestedExit = -1;
    SetShutdownObserver([&](const char* s) {
        steps.push_back(s);
        // A fatal error inside a release step calls the shutdown again: it
        // goes on with the later steps and ends the process from there.
        if (std::string(s) == "FreeCursors") {
            SetExitCode(1);
            nestedExit = ExitCodeOf([] { ShutdownApplication(); });
        }
    });
    int code = ExitCodeOf([] { ShutdownApplication(); });
    EXPECT_EQ(nestedExit, 1);
    EXPECT_EQ(code, 1);
    // The order is part of the check. "FreeCursors" must appear once even though the nested call
    // starts inside it, so a step has to be marked as taken before the observer hears of it.
    const std::vector<std::string> expected = {
        "begin",           "ShutdownNetwork",   "FreeChatWindow",    "ClearBattleData",     "FreeStrategicMap",
        "ShutdownMovies",  "FreeCursors",       "DestroySoundThread", "PostQuitMessage",    "FreeBattleGraphics",
        "DestroyAllScreens", "FreeBattleObjects", "FreeFrontEndObjects", "ShutdownDrawing", "SaveSettings",
        "FreePaths",       "FreePalette",       "FreeGameData",      "DeleteInputQueueLock", "ShutdownPlatform"};
    EXPECT_EQ(steps, expected);
    EXPECT_TRUE(IsShutdownDone());
    EXPECT_TRUE(IsQuitFlagRaised());

    // A third call releases nothing more.
    steps.clear();
    SetExitCode(0);
    EXPECT_EQ(ExitCodeOf([] { ShutdownApplication(); }), 0);
    EXPECT_TRUE(steps.empty());
}
}  // namespace

// The map's damage reaches the joiner: the game's hooks hand a damage slot the
// host's map filled to the running network game, which sends it as
// HM_MAP_DAMAGE (24 bytes; tile 33 is on no map here, so the element id is
// -1). Without a network game, or on the joiner, nothing goes out.
TEST_F(ApplicationTest, TheHostsMapDamageGoesToTheJoiner) {
    InstallLayerHooks();
    // The table belongs to the current battle map, which outlives this test, so slot 5 is saved
    // here and put back at the end.
    std::vector<MapDamageSlot>& table = CurrentBattleMap().records.damage;
    ASSERT_EQ(table.size(), 512u);
    const MapDamageSlot before = table[5];
    // Cleared first, so that the message depends on the five fields set below and not on what the
    // slot held before.
    table[5] = MapDamageSlot{};
    table[5].tile = 33;
    table[5].element = 6;
    table[5].fire = 2;
    table[5].effect = 1;
    table[5].value = 500;
    MapServiceHooksInForce().net.sendMapDamage(5);  // no network game: nothing

    // The numbers are little-endian. After the leading 0x0a come tile 33 (0x21) and element 6 in
    // two bytes each, then fire 2, effect 1 and value 500 in four bytes each: 500 is 0x01f4, hence
    // f4 01 00 00. The element id -1 follows as ff ff, and two zero bytes make up the 24.
    const std::vector<uint8_t> expected = {0x0a, 0, 0, 0, 0x21, 0x00, 0x06, 0x00, 0x02, 0, 0, 0,
                                           0x01, 0, 0, 0, 0xf4, 0x01, 0, 0, 0xff, 0xff, 0, 0};
    struct InGame : NetworkGameHooks {
        bool IsNetworkGame() override { return true; }
    } inGame;
    // The hook object is a local, so the pointer to it has to be withdrawn before the test
    // returns.
    SetNetworkGameHooks(&inGame);
    for (bool host : {true, false}) {
        auto owned = std::make_unique<InMemoryTransport>();
        owned->SetOpponentId(host ? 2 : 1);
        // Ownership moves into the game on the next line, so this plain pointer is kept to read
        // what was sent and is used only until EndNetworkGame.
        InMemoryTransport* transport = owned.get();
        NetworkGame* game = StartNetworkGame(std::move(owned), host);
        ASSERT_NE(game, nullptr);
        game->Session().SetWorldResetSent(true);
        // Drops whatever starting the game has already sent, so that the list below holds the
        // damage message alone.
        transport->TakeSent();
        MapServiceHooksInForce().net.sendMapDamage(5);
        std::vector<std::vector<uint8_t>> sent;
        for (auto& b : transport->TakeSent()) sent.push_back(std::move(b.bytes));
        if (host) {
            EXPECT_EQ(sent, (std::vector<std::vector<uint8_t>>{expected}));
        } else {
            // The joiner runs the same call on the same slot, so the role alone accounts for the
            // silence.
            EXPECT_TRUE(sent.empty());
        }
        EndNetworkGame();
    }
    SetNetworkGameHooks(nullptr);
    table[5] = before;
}
