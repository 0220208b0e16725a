// The battle's input entry: the wheel accumulator, the order hot-key pairs,
// the order in which a key is handed on (banner, popup, chat line, lesson,
// network chat and abandon question, pointer mode), the presses on empty
// ground and outside the view, the lesson hooks' no-lesson forms and the
// cursor's show count.
#include "battle/view/controls/InputEntry.h"

// Before the units' hooks, whose ViewHooks() accessor hides the struct name.
#include "battle/view/ViewHooks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "battle/map/BattleMap.h"
#include "battle/sim/BattleState.h"
#include "battle/units/BattleRecords.h"
#include "battle/view/BattleScreen.h"
#include "battle/view/BattleView.h"
#include "battle/view/LessonHooks.h"
#include "battle/view/MessageLog.h"
#include "battle/view/ViewState.h"
#include "core/InputState.h"
#include "core/ResourceLibrary.h"
#include "core/Settings.h"
#include "core/SystemInfo.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "ui/ModalDialog.h"
#include "ui/PointerMode.h"
#include "ui/Popups.h"
#include "ui/StatusBanner.h"

namespace {

TEST(InputEntryWheel, NotchesFromRestAndReversing) {
    ResetWheelAccumulator();
    // +120 three times from rest gives 0, 1, 1 steps back; reversing takes
    // three notches before the first step forwards (a negative count).
    const struct {
        int delta;
        int steps;
        int after;
    } cases[] = {
        {120, 0, 120}, {120, 1, 120}, {120, 1, 120},
        {-120, 0, 0},  {-120, 0, -120}, {-120, -1, -120},
        {-600, -5, -120},  // one event of five notches
        {360, 1, 120},     // -120 + 360 = 240: one step, 120 kept
        {1, 1, 1},         // 121 is past 120
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AccumulateWheelSteps(c.delta), c.steps) << c.delta;
        EXPECT_EQ(WheelAccumulator(), c.after) << c.delta;
    }
    ResetWheelAccumulator();
}

TEST(InputEntryHotKeys, PairsInOrderFirstMatchWinsEmptyPairNeverMatches) {
    const char pairs[kOrderHotKeyPairs][2] = {
        {'m', 'M'}, {'f', 'f'}, {'s', 'q'}, {'q', 'x'}, {'\0', '\0'}, {'d', 'D'}, {'h', '\0'}, {'t', 'T'},
    };
    SetOrderHotKeys(pairs);
    const struct {
        uint32_t key;
        int pair;
    } cases[] = {
        {'m', 0}, {'M', 0},
        {'f', 1},            // a pair of two equal characters is one key
        {'q', 2},            // in pairs 2 and 3: the first wins
        {'x', 3}, {'D', 5},
        {'h', 6}, {0, -1},   // NUL never matches, so the empty pair 4 matches nothing
        {'z', -1}, {'T', 7},
        {0x100 + 'm', -1},   // not a character
    };
    for (const auto& c : cases) EXPECT_EQ(FindOrderHotKey(c.key), c.pair) << c.key;
    SetOrderHotKeys(nullptr);
    EXPECT_EQ(FindOrderHotKey('m'), -1);
}

TEST(InputEntryCursors, ShowCountHidesBelowZeroAndTheResetShowsAgain) {
    ResetCursorShowCount();
    const struct {
        bool show;
        int count;
        bool shown;
    } steps[] = {
        {false, -1, false}, {false, -2, false}, {true, -1, false}, {true, 0, true}, {true, 1, true}, {false, 0, true},
        {false, -1, false},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(ShowGameCursor(s.show), s.count);
        EXPECT_EQ(IsCursorShown(), s.shown) << s.count;
    }
    ResetCursorShowCount();
    EXPECT_EQ(CursorShowCount(), 0);
    EXPECT_TRUE(IsCursorShown());
}

TEST(InputEntryLesson, NoLessonLetsEverythingThroughAndTheRunnerReplacesIt) {
    ResetLessonHooks();
    EXPECT_FALSE(LessonOnClick(10, 20));
    EXPECT_FALSE(LessonOnKey(' '));
    EXPECT_FALSE(LessonCheckSelectOrScroll(kLessonEventSelectTeam, nullptr));
    EXPECT_FALSE(LessonCheckSelectOrScroll(kLessonEventScroll, nullptr));
    EXPECT_TRUE(LessonCheckSupportTarget(640, 640));
    EXPECT_EQ(LessonFilterOrderMenu(nullptr, 0xA5), 0xA5);
    EXPECT_FALSE(IsLessonMarkerStep());

    LessonHooks hooks;
    hooks.onKey = [](uint32_t key) { return key == ' '; };
    hooks.checkSupportTarget = [](int32_t x, int32_t y) { return x + y < 31; };
    hooks.filterOrderMenu = [](const BattleTeam*, uint8_t) -> uint8_t { return 1u << 1; };
    hooks.isMarkerStep = [] { return true; };
    InstallLessonHooks(hooks);
    EXPECT_TRUE(LessonOnKey(' '));
    EXPECT_FALSE(LessonOnKey('m'));
    EXPECT_TRUE(LessonCheckSupportTarget(10, 20));
    EXPECT_FALSE(LessonCheckSupportTarget(11, 20));
    EXPECT_EQ(LessonFilterOrderMenu(nullptr, 0xFF), 0x02);
    EXPECT_TRUE(IsLessonMarkerStep());
    // Members left unset keep their form.
    EXPECT_FALSE(LessonOnClick(10, 20));
    ResetLessonHooks();
    EXPECT_FALSE(LessonOnKey(' '));
}

// Side 0 (local) with three teams and side 1 with one, on a 30 x 30 tile map
// under a 640 x 480 view at the screen's top left.
std::vector<uint32_t> gLessonKeys;
int gPauseReasons = 0;
int gQuestions = 0;
std::vector<uint32_t> gModeKeys;

struct PauseHooks : ViewNetHooks {
    int PauseReasons() override { return gPauseReasons; }
};

class InputEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        if (!IsResourceLibraryLoaded()) {
            ASSERT_TRUE(LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error)) << error;
        }
        // Settings go to a folder of this process (tests run in parallel processes).
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("varnok-input-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        CheckRegistryKeyIn(folder.string());
        previousMap_ = SetCurrentBattleMap(&map_);
        InitEmptyMap(map_, 30, 30);
        previousUnits_ = SetCurrentBattleUnits(&units_);
        for (int side = 0; side < 2; ++side) {
            SideUnits& s = units_.sides[side];
            const int teams = side == 0 ? 3 : 1;
            s.teams.resize(static_cast<size_t>(teams));
            s.teamsInUse = static_cast<int16_t>(teams);
            for (int t = 0; t < teams; ++t) {
                BattleTeam& team = s.teams[static_cast<size_t>(t)];
                team.id = static_cast<int16_t>(t);
                team.side = static_cast<int8_t>(side);
                team.status = 0;
                team.data.teamType = 1;
                team.tile = static_cast<int16_t>(5 * 30 + 5 + 2 * t);
                team.element = 5;
            }
        }
        units_.battle.localSide = 0;
        ResetViewState();
        SetViewMapSize(1920, 1920);
        GetViewState().screen = Rect{0, 0, 800, 600};
        PlaceView(Rect{0, 0, 640, 480}, 0, 0);
        PlatformResetInputState();
        ResetBattleStateForTests();
        ReleasePointerCapture();
        gLessonKeys.clear();
        gModeKeys.clear();
        gQuestions = 0;
        gPauseReasons = 0;
        LessonHooks lesson;
        lesson.onKey = [](uint32_t key) {
            gLessonKeys.push_back(key);
            return false;
        };
        InstallLessonHooks(lesson);
        PointerModeHandlers target;
        target.key = [](uint32_t key) { gModeKeys.push_back(key); };
        InstallPointerModeHandlers(kPointerOrderTarget, target);
        InstallViewNetHooks(&net_);
        SetMessageBoxAnswerProvider([](const MessageBoxRequest&) {
            ++gQuestions;
            return int{kDlgYes};
        });
    }
    void TearDown() override {
        SetMessageBoxAnswerProvider({});
        InstallViewNetHooks(nullptr);
        ResetPointerModeHandlers();
        ResetLessonHooks();
        ReleasePointerCapture();
        OpenChatLine(false);
        HideStatusBanner();
        ClosePopup();
        ResetBattleStateForTests();
        FreeBattlePanels();
        PlatformResetInputState();
        ResetViewState();
        SetCurrentBattleUnits(previousUnits_);
        SetCurrentBattleMap(previousMap_);
    }

    static void Key(uint32_t key, uint16_t modifiers = 0) {
        InputEvent e;
        e.kind = kInputChar;
        e.key = static_cast<int32_t>(key);
        e.modifiers = modifiers;
        OnBattleKey(&e);
    }
    static bool Press(int x, int y, uint16_t modifiers = 0) {
        InputEvent e;
        e.kind = kInputButtonDown;
        e.x = x;
        e.y = y;
        e.modifiers = modifiers;
        return RouteBattleMouseDown(e);
    }

    PauseHooks net_;
    BattleMap map_;
    BattleMap* previousMap_ = nullptr;
    BattleUnits units_;
    BattleUnits* previousUnits_ = nullptr;
};

}  // namespace

TEST_F(InputEntryTest, KeysUnderTheBannerAPopupAndTheChatLine) {
    const bool madeBanner = StatusBannerExists();
    CreateStatusBanner();
    // What reaches the lesson's keys, in the order of the handing on.
    ShowStatusBanner("wait");
    SetPointerMode(kPointerOrderTarget);
    Key('m');
    Key(8);
    Key(27);  // Escape passes the banner, to the lesson and the pointer mode
    ReleasePointerCapture();
    HideStatusBanner();
    OpenPopup(1);
    Key(27);  // a popup drops every key
    ClosePopup();
    OpenChatLine(true);
    Key('a');  // the chat line takes the key before the lesson
    Key(27);
    EXPECT_EQ(ChatLineText(), "a");
    OpenChatLine(false);
    Key('b');
    EXPECT_EQ(gLessonKeys, (std::vector<uint32_t>{27, 'b'}));
    EXPECT_EQ(gModeKeys, (std::vector<uint32_t>{27}));
    if (!madeBanner) FreeStatusBanner();
}

TEST_F(InputEntryTest, NetworkChatKeysAndTheAbandonQuestionByPauseReasons) {
    Key('~');
    EXPECT_FALSE(IsChatInputOpen());  // not a network game
    units_.battle.networkGame = true;
    for (const uint32_t key : {uint32_t{'~'}, uint32_t{13}}) {
        Key(key);
        EXPECT_TRUE(IsChatInputOpen()) << key;
        OpenChatLine(false);
    }
    const struct {
        int reasons;
        bool asked;
    } cases[] = {
        {0, false}, {1, false}, {2, true}, {3, false}, {4, true}, {6, false}, {8, true}, {9, false}, {15, false},
        {255, true},
    };
    for (const auto& c : cases) {
        gPauseReasons = c.reasons;
        gQuestions = 0;
        ResetBattleStateForTests();
        Key(27);
        EXPECT_EQ(gQuestions, c.asked ? 1 : 0) << c.reasons;
        EXPECT_EQ(IsBattleOver(), c.asked) << c.reasons;
        EXPECT_EQ(IsBattleAbandoned(), c.asked) << c.reasons;
    }
}

TEST_F(InputEntryTest, EscapeAndBackspaceGoToTheActivePointerMode) {
    Key(27);  // no mode: nothing
    SetPointerMode(kPointerOrderTarget);
    Key(27);
    Key(8);
    Key('m');
    EXPECT_EQ(gModeKeys, (std::vector<uint32_t>{27, 8}));
}

TEST_F(InputEntryTest, PressesOnEmptyGroundAndOutsideTheView) {
    // A plain press on empty ground waits to become a click or a hold; a
    // Shift+left press grabs the view unless it is a release or the right
    // button.
    const struct {
        uint16_t modifiers;
        int mode;
    } cases[] = {
        {0, kPointerPendingPress},
        {kModShift, kPointerGrabScroll},
        {kModShift | kModRightButton, kPointerPendingPress},
        {kModShift | kModRelease, kPointerPendingPress},
        {kModRightButton, kPointerPendingPress},
    };
    for (const auto& c : cases) {
        ReleasePointerCapture();
        EXPECT_TRUE(Press(300, 200, c.modifiers)) << c.modifiers;
        EXPECT_EQ(GetPointerMode(), c.mode) << c.modifiers;
    }
    ReleasePointerCapture();
    // A press outside the view cancels a target choice as Escape does, then
    // goes on to the panels (none here, so it is not taken).
    SetPointerMode(kPointerOrderTarget);
    EXPECT_FALSE(Press(700, 100));
    EXPECT_EQ(gModeKeys, (std::vector<uint32_t>{27}));
}

#include "../../support/ScriptedBattle.h"
#include "battle/units/VehicleRules.h"
#include "battle/view/OverviewPanel.h"
#include "battle/view/Picking.h"
#include "battle/view/ScenePools.h"
#include "battle/view/Selection.h"
#include "battle/view/controls/OrderEntry.h"
#include "data/DataTables.h"
#include "platform/audio.h"
#include "sound/SoundBank.h"
#include "sound/SoundThread.h"
#include "sound/SoundVoices.h"
#include "../../sound/SoundTestSupport.h"

namespace {

// The demo single battle of the driver. Side 0 (local): team 1 and 2
// infantry, 6 the half-track and 7 the Sherman (both crew inside), 8 the
// 57 mm gun (crew beside it). Side 1 the same kinds; its Panzer IV is team 7.
class InputEntryDemoTest : public ScriptedDemoBattle {
protected:
    void SetUp() override {
        ScriptedDemoBattle::SetUp();
        const char pairs[kOrderHotKeyPairs][2] = {
            {'m', 'M'}, {'f', 'F'}, {'s', 'S'}, {'g', 'G'}, {'k', 'K'}, {'d', 'D'}, {'h', 'H'}, {'t', 'T'},
        };
        SetOrderHotKeys(pairs);
        ResetWheelAccumulator();
    }
    void TearDown() override {
        SetOrderHotKeys(nullptr);
        ScriptedDemoBattle::TearDown();
    }
    static BattleTeam* Own(int index) { return scripted::TeamOf({0, index}); }
    void Key(const std::string& name) {
        ASSERT_TRUE(input->Play("at 0 key " + name));
        input->RunFor(20);
    }
    // The target choice of the last hot key ended with Escape.
    void Cancel() {
        Key("esc");
        input->RunFor(20);
        ASSERT_EQ(scripted::PointerModeNow(), 0);
    }
};

TEST_F(InputEntryDemoTest, HotKeysStartTheirOrdersAndRefuseWhatCannotBeDone) {
    StartDemoBattle();
    if (HasFatalFailure()) return;
    EndDeployment();
    if (HasFatalFailure()) return;
    BattleVehicle* sherman = TeamVehicle(*Own(7));
    BattleVehicle* gun = TeamVehicle(*Own(8));
    ASSERT_NE(sherman, nullptr);
    ASSERT_NE(gun, nullptr);
    auto* gunType = const_cast<VehicleTypeRecord*>(VehicleTypeOf(*gun));
    ASSERT_NE(gunType, nullptr);
    const int16_t gunTop = gunType->valueL;
    const struct {
        int team;
        bool immobile;     // the Sherman's immobilised bit
        bool gunStands;    // the gun type's first speed value 0
        const char* key;
        int mode;          // the pointer mode after the key
        int kind;          // the targeted order's node kind (-1 none)
    } cases[] = {
        {2, false, false, "m", 13, 0},
        {2, false, false, "F", 13, 1},  // either character of the pair
        {2, false, false, "s", 13, 2},
        {7, false, false, "m", 13, 0},
        {7, true, false, "m", 0, -1},   // a crew-inside vehicle that is immobilised
        {7, true, false, "f", 0, -1},
        {7, true, false, "s", 0, -1},
        {8, true, false, "m", 13, 0},   // the bit counts only for crew-inside vehicles
        {8, false, true, "m", 0, -1},   // a type that does not move
        {8, false, true, "S", 0, -1},
        {2, false, false, "x", 0, -1},  // no pair
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.team) + " " + c.key);
        sherman->damage = static_cast<uint8_t>(c.immobile ? sherman->damage | kDamageImmobilised
                                                          : sherman->damage & ~kDamageImmobilised);
        gunType->valueL = c.gunStands ? 0 : gunTop;
        SelectTeam(Own(c.team));
        Key(c.key);
        EXPECT_EQ(scripted::PointerModeNow(), c.mode);
        // The targeted order is read only while a target is being chosen.
        const OrderNode* order = c.mode != 0 ? GetTargetedOrder() : nullptr;
        EXPECT_EQ(order != nullptr ? order->kind : -1, c.kind);
        if (c.mode != 0) Cancel();
    }
    sherman->damage = static_cast<uint8_t>(sherman->damage & ~kDamageImmobilised);
    gunType->valueL = gunTop;

    // The same order again is refused (the node being targeted stays); another
    // order ends the choice and starts its own.
    SelectTeam(Own(2));
    Key("m");
    const OrderNode* first = GetTargetedOrder();
    ASSERT_NE(first, nullptr);
    Key("M");
    EXPECT_EQ(GetTargetedOrder(), first);
    Key("f");
    ASSERT_NE(GetTargetedOrder(), nullptr);
    EXPECT_EQ(GetTargetedOrder()->kind, 1);
    Cancel();
}

// Once a target choice or a facing drag has ended, its node (freed on a
// cancel, handed to the order layer on success) is no longer the targeted
// order: the order layer reads it while it moves waypoints.
TEST_F(InputEntryDemoTest, NoOrderIsTargetedOnceItsChoiceHasEnded) {
    StartDemoBattle();
    if (HasFatalFailure()) return;
    EndDeployment();
    if (HasFatalFailure()) return;
    SelectTeam(Own(2));
    const struct {
        const char* how;
        int mode;  // the mode the order starts in
    } cases[] = {
        {"m esc", kPointerOrderTarget},   // cancelled: the node is freed
        {"g forced", kPointerOrderTarget}, // a forced end
        {"m release", kPointerOrderTarget},  // the capture released (battle teardown)
        {"defend esc", kPointerFacingDrag},  // a facing drag dropped: freed
        {"d", kPointerNone},                 // given at once: submitted
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const std::string how = c.how;
        if (how == "defend esc") {
            StartDefendOrder(Own(2), 0);
        } else {
            Key(how.substr(0, 1));
        }
        ASSERT_EQ(scripted::PointerModeNow(), c.mode);
        if (c.mode != kPointerNone) {
            ASSERT_NE(GetTargetedOrder(), nullptr);
            if (how.find("esc") != std::string::npos) Key("esc");
            else if (how.find("forced") != std::string::npos) EndPointerMode();
            else ReleasePointerCapture();
            FreeHeldOrderNode();
            input->RunFor(20);
            ASSERT_EQ(scripted::PointerModeNow(), 0);
        }
        EXPECT_EQ(GetTargetedOrder(), nullptr);
    }
}

// The voice banks are reloaded (message 0x414: every voice and the music
// stop) whenever a battle is loaded, deployment included; outside a battle,
// or without a sound thread, nothing is posted.
TEST_F(InputEntryDemoTest, TheVoiceLanguageReloadsTheVoicesWheneverABattleIsLoaded) {
    ASSERT_EQ(GetSoundThread(), nullptr);
    ScopedTempDir banks;
    WriteBankFile(banks / "Sound.sfx", LevelBank(100, 1000));
    WriteBankFile(banks / "Music.sfx", LevelBank(10, 5000));
    WriteBankFile(banks / "DefaultVox.sfx", LevelBank(1, 12000));
    SetSoundBankFolderForTests(banks.path());
    SetSoundOutputBackend(AudioBackend::kNull);
    SetSetting(kSetPlaySounds, 1);
    SetSetting(kSetPlayMusic, 1);
    auto sync = [] {
        SyncSoundThreadForTests();
        SyncSoundThreadForTests();
    };
    // Music playing, then the applier: is it still playing?
    auto playsOnAfterApplying = [&] {
        PlayMainMusic();
        sync();
        EXPECT_TRUE(GetSoundThread()->MusicPlaying());
        ApplyVoiceLanguageSetting();
        sync();
        return GetSoundThread()->MusicPlaying();
    };
    ApplyVoiceLanguageSetting();  // no thread: nothing
    ASSERT_FALSE(IsInBattle());
    CreateSoundThread();
    sync();
    ASSERT_EQ(GetSoundThreadState(), kSoundRunning);
    EXPECT_TRUE(playsOnAfterApplying()) << "no battle: not reloaded";
    DestroySoundThread();

    StartDemoBattle();
    if (HasFatalFailure()) return;
    ASSERT_FALSE(CurrentBattleUnits().battle.battlePhase);
    CreateSoundThread();
    sync();
    ASSERT_EQ(GetSoundThreadState(), kSoundRunning);
    EXPECT_FALSE(playsOnAfterApplying()) << "deployment: reloaded";
    DestroySoundThread();
    ResetSoundLayerForTests();
    ResetSoundBanksForTests();
    SetSoundBankFolderForTests("");
}

TEST_F(InputEntryDemoTest, TheWheelStepsTheSelectedTeamAfterTheFirstNotch) {
    StartDemoBattle();
    if (HasFatalFailure()) return;
    SelectTeam(Own(5));
    // Positive turns step back one team from the second notch on; reversing
    // takes three notches before the first step forwards.
    const struct {
        int delta;
        int team;
    } notches[] = {{120, 5}, {120, 4}, {120, 3}, {-120, 3}, {-120, 3}, {-120, 4}, {-120, 5}};
    for (const auto& n : notches) {
        ASSERT_TRUE(input->Play("at 0 wheel " + std::to_string(n.delta)));
        input->RunFor(10);
        EXPECT_EQ(scripted::SelectedTeam(), (scripted::TeamRef{0, n.team})) << n.delta;
    }
}

TEST_F(InputEntryDemoTest, AShiftPressOnGroundGrabsTheViewAndOnAnOwnTeamTogglesIt) {
    StartDemoBattle();
    if (HasFatalFailure()) return;
    // A point on one of the team's soldiers: near his sprite's point, the
    // first pixel the picking finds him at (the view scrolled to the team).
    CentreViewOnTeam(Own(2));
    input->RunFor(20);
    ViewPoint screen{};
    const SpriteObject* sprite = GetTeamSprite(Own(2));
    ASSERT_NE(sprite, nullptr);
    MapToScreen(sprite->x, sprite->y, &screen);
    bool found = false;
    for (int dy = -24; dy <= 8 && !found; ++dy) {
        for (int dx = -12; dx <= 12 && !found; ++dx) {
            SpriteObject* hit = nullptr;
            if (PickSpriteAt(screen.x + dx, screen.y + dy, &hit) && TeamOfSprite(hit) == Own(2)) {
                screen.x += dx;
                screen.y += dy;
                found = true;
            }
        }
    }
    ASSERT_TRUE(found);
    const std::string at = std::to_string(screen.x) + " " + std::to_string(screen.y);
    // A plain click selects the team; Shift with a click removes it again.
    ASSERT_TRUE(input->Play("at 0 move " + at + "\nat 0 down L\nat 30 up L\n"));
    input->RunFor(20);
    const TeamGroup* selection = GetSelectionGroups().Current();
    ASSERT_NE(selection, nullptr);
    EXPECT_TRUE(selection->Contains(Own(2)));
    ASSERT_TRUE(input->Play("at 0 down L shift\nat 30 up L\nat 40 keyup shift\n"));
    input->RunFor(20);
    selection = GetSelectionGroups().Current();
    EXPECT_TRUE(selection == nullptr || !selection->Contains(Own(2)));
    EXPECT_EQ(scripted::PointerModeNow(), 0);
    // On empty ground (no unit under the point) Shift grabs the view: mode 21
    // while the button is held.
    // (The view's middle holds the team: a point up and to the right of it.)
    const Rect view = GetViewState().viewScreen;
    const int gx = view.right - 200, gy = view.top + 200;
    SpriteObject* none = nullptr;
    ASSERT_FALSE(PickSpriteAt(gx, gy, &none));
    ASSERT_TRUE(input->Play("at 0 move " + std::to_string(gx) + " " + std::to_string(gy) + "\nat 10 down L shift\n"));
    input->RunFor(20);
    EXPECT_EQ(scripted::PointerModeNow(), kPointerGrabScroll) << gx << " " << gy;
    ASSERT_TRUE(input->Play("at 0 up L\nat 10 keyup shift\n"));
    input->RunFor(20);
    EXPECT_EQ(scripted::PointerModeNow(), 0);
}

TEST_F(InputEntryDemoTest, ClickingAnEnemyTeamClearsTheSelectionAndStartsNothing) {
    StartDemoBattle([](GameOptionBlock* options) { options->seeEnemy[0] = 1; });
    if (HasFatalFailure()) return;
    EndDeployment();
    if (HasFatalFailure()) return;
    RunPasses(2);
    SelectTeam(Own(2));
    GetSelectionGroups().ClickTeam(Own(2), 0, true);
    ASSERT_NE(GetSelectionGroups().Current(), nullptr);
    BattleTeam* enemy = scripted::TeamOf({1, 7});
    CentreViewOnTeam(enemy);
    input->RunFor(20);
    ViewPoint centre{}, screen{};
    ASSERT_TRUE(GetTeamCentre(enemy, &centre));
    MapToScreen(centre.x, centre.y, &screen);
    const std::string at = std::to_string(screen.x) + " " + std::to_string(screen.y);
    for (const char* button : {"L", "R"}) {
        const size_t nodes = submits->nodes.size();
        ASSERT_TRUE(input->Play(std::string("at 0 move ") + at + "\nat 0 down " + button + "\n"));
        input->RunFor(10);
        EXPECT_EQ(GetSelectionGroups().Current(), nullptr) << button;
        EXPECT_EQ(scripted::PointerModeNow(), 0) << button;  // no pending press, no menu
        ASSERT_TRUE(input->Play(std::string("at 300 up ") + button + "\n"));
        input->RunFor(20);
        EXPECT_EQ(scripted::PointerModeNow(), 0) << button;
        EXPECT_EQ(submits->nodes.size(), nodes) << button;
        EXPECT_EQ(scripted::SelectedTeam(), (scripted::TeamRef{0, 2})) << button;
    }
}

// The open overview map takes the presses in the view: a team marker of the
// local side by button and Alt, the ground, an enemy marker.
TEST_F(InputEntryDemoTest, PressesOnTheOpenOverviewMap) {
    StartDemoBattle([](GameOptionBlock* options) { options->seeEnemy[0] = 1; });
    if (HasFatalFailure()) return;
    EndDeployment();
    if (HasFatalFailure()) return;
    RunPasses(2);
    SetFullOverviewOpen(true);
    input->RunFor(20);
    const OverviewPanel* overview = TheOverviewPanel();
    ASSERT_NE(overview, nullptr);
    ASSERT_TRUE(IsFullOverviewOpen());
    const Rect panel = overview->PanelRect();
    // A point on the marker of a team, and one on bare ground.
    auto find = [&](const BattleTeam* team, int* x, int* y) {
        for (int py = panel.top; py < panel.bottom; ++py)
            for (int px = panel.left; px < panel.right; ++px)
                if (overview->FindTeamMarkerAt(px, py) == team && (team != nullptr || FindOrderMarkerAt(px, py) == nullptr)) {
                    *x = px;
                    *y = py;
                    return true;
                }
        return false;
    };
    int ox = 0, oy = 0, gx = 0, gy = 0;
    ASSERT_TRUE(find(Own(2), &ox, &oy));
    ASSERT_TRUE(find(nullptr, &gx, &gy));
    const std::string own = std::to_string(ox) + " " + std::to_string(oy);
    const std::string ground = std::to_string(gx) + " " + std::to_string(gy);
    const struct {
        std::string press;  // the press; its release 30 ms later
        int modeHeld;       // the pointer mode while the button is held
        scripted::TeamRef selected;
    } cases[] = {
        {"move " + own + "\nat 0 down R", kPointerOrderMenu, {0, 2}},      // the team's action: the order menu
        {"move " + own + "\nat 0 down L alt", kPointerOverviewTarget, {0, 2}},  // the line-of-sight probe
        {"move " + own + "\nat 0 down L", kPointerPendingPress, {0, 2}},    // a click or a hold
        {"move " + ground + "\nat 0 down L", kPointerPendingPress, {-1, -1}},  // the ground: the team forgotten
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.press);
        ReleasePointerCapture();
        DeselectTeam();
        ASSERT_TRUE(input->Play("at 0 " + c.press + "\n"));
        EXPECT_EQ(scripted::PointerModeNow(), c.modeHeld);
        EXPECT_EQ(scripted::SelectedTeam(), c.selected);
        // The release ends the pending press; a right press ends the menu
        // and the probe.
        ASSERT_TRUE(input->Play("at 30 up " + std::string(c.press.find("down R") != std::string::npos ? "R" : "L") +
                                "\nat 40 keyup alt\n"));
        if (c.modeHeld != kPointerPendingPress) ASSERT_TRUE(input->Play("at 50 down R\nat 60 up R\n"));
        input->RunFor(30);
        EXPECT_EQ(scripted::PointerModeNow(), 0);
    }
    SetFullOverviewOpen(false);
}

}  // namespace
