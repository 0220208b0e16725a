// The battle screen's frame: edge and key scrolling with a fake clock, the
// two break-point warnings, hiding and showing the panels, the colour
// helpers, the centring of the view, the marker tiles, the selection's least
// form and the range circles (through the draw-call recorder).
#include "battle/view/BattleScreen.h"

// Before the units' hooks, whose ViewHooks() accessor hides the struct name.
#include "battle/view/ViewHooks.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "../../gfx/DrawingFixture.h"
#include "battle/ai/orders/OrderNodes.h"
#include "battle/map/BattleMap.h"
#include "battle/map/MapServiceHooks.h"
#include "battle/sim/BattleState.h"
#include "battle/units/BattleRecords.h"
#include "battle/view/BattleView.h"
#include "battle/view/MessageLog.h"
#include "battle/view/ViewState.h"
#include "core/InputState.h"
#include "core/ResourceLibrary.h"
#include "core/Settings.h"
#include "data/DataTables.h"
#include "gfx/DrawRecorder.h"
#include "gfx/GraphicsPort.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "ui/GadgetBank.h"
#include "ui/Gadget.h"
#include "ui/GadgetSet.h"
#include "ui/PointerMode.h"
#include "ui/UiButtons.h"
#include "ui/Popups.h"
#include "ui/StatusBanner.h"
#include "ui/ScreenManager.h"

namespace {

// The view's system clock in these tests. It moves only when a test assigns it, so time steps are
// exact.
uint32_t gFakeNow = 0;

// Feeds a motion event through the platform layer instead of writing the pointer state, so the
// code under test reads the position as ordinary input.
void MovePointer(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    PlatformTranslateEvent(e);
}

// The space bar counts as held from the down event until the up event or PlatformResetInputState.
// The event carries both the key symbol and the scan code.
void SpaceKey(bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = SDLK_SPACE;
    e.key.keysym.scancode = SDL_SCANCODE_SPACE;
    PlatformTranslateEvent(e);
}

// Side 0 (local) with three teams and side 1 with one, on a 30 x 30 tile map
// (1920 x 1920 map pixels) under a 640 x 480 view.
class BattleScreenTest : public ::testing::Test {
protected:
    // Builds two sides on an empty map. The resource file is loaded only if an earlier test in the
    // process has not done so already.
    void SetUp() override {
        std::string error;
        if (!IsResourceLibraryLoaded()) {
            ASSERT_TRUE(LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error)) << error;
        }
        // Settings the tests change are written to a scratch folder of this
    // process (ctest runs the tests in parallel processes).
        const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("varnok-screen-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        // Must come before the first SetSetting, so that the changed values go to the scratch
        // folder.
        CheckRegistryKeyIn(folder.string());
        previousMap_ = SetCurrentBattleMap(&map_);
        InitEmptyMap(map_, 30, 30);
        previousUnits_ = SetCurrentBattleUnits(&units_);
        for (int side = 0; side < 2; ++side) {
            SideUnits& s = units_.sides[side];
            const int teams = side == 0 ? 3 : 1;
            // Sized once before the teams are filled; the tests take addresses of elements, which
            // a later resize could make invalid.
            s.teams.resize(static_cast<size_t>(teams));
            s.teamsInUse = static_cast<int16_t>(teams);
            for (int t = 0; t < teams; ++t) {
                BattleTeam& team = s.teams[static_cast<size_t>(t)];
                team.id = static_cast<int16_t>(t);
                team.side = static_cast<int8_t>(side);
                team.teamClass = 0;
                team.status = 0;
                team.data.teamType = 1;
                // Tile numbers run row by row: row x 30 + column. Row 5 with columns 5, 7 and 9
                // gives 155, 157 and 159. The one team of side 1 shares tile 155 with the first of
                // side 0.
                team.tile = static_cast<int16_t>(5 * 30 + 5 + 2 * t);
                team.element = 5;
            }
        }
        units_.battle.localSide = 0;
        ResetViewState();
        SetViewMapSize(1920, 1920);
        GetViewState().screen = Rect{0, 0, 640, 480};
        PlaceView(Rect{0, 0, 640, 480}, 0, 0);
        gFakeNow = 0;
        ViewClocks clocks;
        clocks.systemMs = [] { return gFakeNow; };
        SetViewClocks(clocks);
        // Setting 2 is the fastest row of the speed table. The pixel counts in the scrolling tests
        // rest on it: 1, 2, 4, 8, 16, 16, then 32 a call.
        SetSetting(kSetScroll, 2);
        // Drops the pointer position and held keys an earlier test may have left.
        PlatformResetInputState();
    }
    // The panels are freed first, while the test's units and view are still in place. The previous
    // units and map come back last.
    void TearDown() override {
        FreeBattlePanels();
        FreeMessageLog();
        PlatformResetInputState();
        SetViewClocks(ViewClocks{});
        ResetViewState();
        ResetScreenManagerForTests();
        SetCurrentBattleUnits(previousUnits_);
        SetCurrentBattleMap(previousMap_);
    }
    BattleMap map_;
    BattleMap* previousMap_ = nullptr;
    BattleUnits units_;
    BattleUnits* previousUnits_ = nullptr;
};

}  // namespace

TEST_F(BattleScreenTest, ScrollSpeedsBySettingAndStep) {
    // One row for each scroll setting, one column for each acceleration step; the values are map
    // pixels per call.
    const int rows[3][10] = {
        {1, 1, 2, 2, 4, 4, 8, 8, 8, 8},
        {1, 2, 4, 4, 8, 8, 16, 16, 16, 16},
        {1, 2, 4, 8, 16, 16, 32, 32, 32, 32},
    };
    for (int row = 0; row < 3; ++row)
        for (int step = 0; step < 10; ++step) EXPECT_EQ(ScrollSpeed(row, step), rows[row][step]) << row << " " << step;
    // A setting outside 0..2 reads as 2; a step past 9 as 9.
    EXPECT_EQ(ScrollSpeed(7, 3), 8);
    // Step 12 is read as step 9, which is 8 pixels in the slowest row.
    EXPECT_EQ(ScrollSpeed(0, 12), 8);
}

TEST_F(BattleScreenTest, EdgeScrollingAcceleratesInTwentyMillisecondStepsAndStartsAgain) {
    // Far enough from both side edges of the map that no move in this test is cut short.
    PlaceView(Rect{0, 0, 640, 480}, 1000, 640);
    MovePointer(0, 240);  // at the left edge
    EXPECT_EQ(GetEdgeScrollDirection(), 'd');
    // Each call first settles the step, then moves the view by that step's speed: at 1060 ms step
    // 3 gives 8 pixels, from 989 to 981. The step rises only when 20 ms have passed since its last
    // rise, so the call at 1050 does not start the wait again and 1060, 20 ms after 1040, counts.
    const struct {
        uint32_t now;
        int step;
        int left;
    } calls[] = {
        {1000, 0, 999},  // a new direction: step 0
        {1020, 1, 997},  {1040, 2, 993},
        {1050, 2, 989},  // 10 ms after the last increase: the step holds
        {1060, 3, 981},  {1080, 4, 965}, {1100, 5, 949}, {1120, 6, 917},
        {1140, 7, 885},  {1160, 8, 853}, {1180, 9, 821},
        {1200, 9, 789},  // 9 is the last step: 32 pixels a call
        {1700, 0, 788},  // 500 ms after the last call: step 0 again
        {1720, 1, 786},
    };
    for (const auto& c : calls) {
        gFakeNow = c.now;
        ScrollViewAtScreenEdge();
        EXPECT_EQ(GetScrollState().step, c.step) << c.now;
        EXPECT_EQ(GetViewState().viewMap.left, c.left) << c.now;
    }
    // Another edge starts at step 0.
    MovePointer(639, 240);
    EXPECT_EQ(GetEdgeScrollDirection(), 'f');
    // Only 10 ms after the last call, so it is the change of direction and not a pause that brings
    // back step 0. The view moves one pixel right, from 786 to 787.
    gFakeNow = 1730;
    ScrollViewAtScreenEdge();
    EXPECT_EQ(GetScrollState().step, 0);
    EXPECT_EQ(GetViewState().viewMap.left, 787);
    // Nothing while a popup is open.
    OpenPopup(1);
    // 20 ms after the last call. Without the popup this call would reach step 1 and move the view
    // two pixels, to 789.
    gFakeNow = 1750;
    ScrollViewAtScreenEdge();
    ClosePopup();
    EXPECT_EQ(GetViewState().viewMap.left, 787);
}

// The letters a to i stand where the digits 1 to 9 are on a keypad: g, h, i along the top, d and f
// at the sides, a, b, c along the bottom. The result is 0 away from the edges.
TEST_F(BattleScreenTest, EdgeDirectionsAreKeypadLetters) {
    // The margin is 8 pixels and includes its limit. On the left 8 counts and 9 does not; on the
    // right 640 - 8 = 632 counts and 631 does not; at the bottom it starts at 480 - 8 = 472.
    const struct {
        int x, y, code;
    } cases[] = {
        {8, 300, 'd'},   {9, 300, 0},     {632, 300, 'f'}, {631, 300, 0},   {300, 8, 'h'},
        {300, 472, 'b'}, {0, 479, 'a'},   {639, 479, 'c'}, {0, 0, 'g'},     {639, 0, 'i'},
    };
    for (const auto& c : cases) {
        MovePointer(c.x, c.y);
        EXPECT_EQ(GetEdgeScrollDirection(), c.code) << c.x << "," << c.y;
    }
}

// Unlike the edges, a key starts at step 1, and the step grows with each repeat of the same key.
// The fake clock stands still here, so time plays no part.
TEST_F(BattleScreenTest, KeysScrollOnTheAxesThatCanStillMove) {
    SetScreenMode(kScreenModeBattle);
    PlaceView(Rect{0, 0, 640, 480}, 640, 0);  // touching the map's top edge
    // The step and the position after each key, carried on from the row before. The speeds for
    // steps 1 to 4 are 2, 4, 8 and 16 pixels, so the four moving Down presses bring the top to 2,
    // 6, 14 and 30. Up at the top edge moves nothing, but it still becomes the current key with
    // step 1.
    const struct {
        uint32_t key;
        int step, left, top;
    } keys[] = {
        {33, 1, 642, 0},  // Page Up (up-right) moves right only
        {33, 2, 646, 0},  // the same key again: one step faster
        {38, 1, 646, 0},  // straight up at the top edge: nothing
        {40, 1, 646, 2},  // another key: step 1
        {40, 2, 646, 6}, {40, 3, 646, 14}, {40, 4, 646, 30},
        {40, 4, 646, 46},  // keys stop at step 4
        {41, 4, 646, 46},  // not a scroll key
    };
    for (const auto& k : keys) {
        ScrollViewByKey(k.key);
        EXPECT_EQ(GetScrollState().step, k.step) << k.key;
        EXPECT_EQ(GetViewState().viewMap.left, k.left) << k.key;
        EXPECT_EQ(GetViewState().viewMap.top, k.top) << k.key;
    }
}

// Half the view is taken from the point, the result is cut down to whole tiles and then held
// inside the map. For point (664, 664): (664 - 320) / 64 gives 5, so left is 320, and (664 - 240)
// / 64 gives 6, so top is 384.
TEST_F(BattleScreenTest, CentringSnapsToWholeTilesInsideTheMap) {
    // In the second case the point is (1912, 1912), which would put the left edge at tile 24, or
    // 1536. The map's end allows no more than 1920 - 640 = 1280. In the last case the view shrinks
    // to the whole 512 x 384 map.
    const struct {
        int columns, rows;  // map size in tiles
        int tile, element;
        Rect view;
    } cases[] = {
        {30, 30, 10 * 30 + 10, 5, Rect{320, 384, 960, 864}},      // point (664, 664)
        {30, 30, 29 * 30 + 29, 15, Rect{1280, 1440, 1920, 1920}},  // ends at the map's corner
        {30, 30, 0, 0, Rect{0, 0, 640, 480}},                     // (8 - 320) / 64 truncates to -4
        {8, 6, 7 * 8 + 7, 15, Rect{0, 0, 512, 384}},               // a map smaller than the view
    };
    for (const auto& c : cases) {
        InitEmptyMap(map_, c.columns, c.rows);
        SetViewMapSize(64 * c.columns, 64 * c.rows);
        // Starts away from the origin in each case, so a result at (0, 0) has to come from the
        // call.
        GetViewState().viewMap = Rect{64, 64, 704, 544};
        CentreViewOnPoint(c.tile, c.element);
        const Rect& v = GetViewState().viewMap;
        EXPECT_EQ(v.left, c.view.left) << c.tile;
        EXPECT_EQ(v.top, c.view.top) << c.tile;
        EXPECT_EQ(v.right, c.view.right) << c.tile;
        EXPECT_EQ(v.bottom, c.view.bottom) << c.tile;
    }
}

TEST_F(BattleScreenTest, TheColourHelpers) {
    // Both ends of each band are listed: 0 to 1, 2 to 3, 4 to 6 and 7 to 10. The levels just
    // outside, -1 and 11, share the colour 6.
    const struct {
        int level, colour;
    } levels[] = {{-1, 6}, {0, 255}, {1, 255}, {2, 24}, {3, 24}, {4, 56},
                  {6, 56}, {7, 88},  {10, 88}, {11, 6}};
    for (const auto& c : levels) {
        // Starts at a value that is no colour here, so the check below shows that the index is
        // also written through the pointer.
        int out = -1;
        EXPECT_EQ(StatusLevelColourIndex(c.level, &out), c.colour) << c.level;
        EXPECT_EQ(out, c.colour) << c.level;
    }
    // Ranks 0 to 3 have colours of their own by twos and ones; 4, 8 and even -1 give 88.
    const int ranks[][2] = {{0, 255}, {1, 255}, {2, 24}, {3, 56}, {4, 88}, {8, 88}, {-1, 88}};
    for (const auto& r : ranks) EXPECT_EQ(RangeCircleColour(r[0]), r[1]) << r[0];
    const int32_t row[] = {5, 7, -2, 100};
    // 5 + 7 - 2 = 10. The fourth number lies past the count and must not be added. A count of zero
    // or less gives 0.
    EXPECT_EQ(RowChecksum(row, 3), 10);
    EXPECT_EQ(RowChecksum(row, 0), 0);
    EXPECT_EQ(RowChecksum(row, -1), 0);
}

// Classes 12, 38 and 39 have marker tiles, while their neighbours 11 and 40 do not. The index must
// be 0 to 2, and a stored -1 means there is no marker at that index.
TEST_F(BattleScreenTest, MarkerTilesOfTheThreeClasses) {
    BattleTeam team;
    team.markerTiles[0] = 77;
    team.markerTiles[1] = -1;
    team.markerTiles[2] = 12;
    const struct {
        int teamClass, index, result, tile;
    } cases[] = {
        {12, 0, 87, 77}, {38, 2, 87, 12}, {39, 0, 87, 77}, {12, 1, -1, -5},
        {12, 3, -1, -5}, {12, -1, -1, -5}, {11, 0, -1, -5}, {40, 0, -1, -5},
    };
    for (const auto& c : cases) {
        team.teamClass = c.teamClass;
        // On a miss both outputs must keep the value they had, so they start at -5, which differs
        // from the -1 that is returned. On success the result is 87 and the element is 5.
        int tile = -5, element = -5;
        EXPECT_EQ(GetTeamMarkerTile(&team, &tile, &element, c.index), c.result) << c.teamClass << " " << c.index;
        EXPECT_EQ(tile, c.tile);
        EXPECT_EQ(element, c.result == 87 ? 5 : -5);
    }
    // The null team has to be caught before the outputs are touched, as those are null too.
    EXPECT_EQ(GetTeamMarkerTile(nullptr, nullptr, nullptr, 0), -1);
}

// The first toggle hides the panels whatever the settings say. The second brings back the HUD in
// each case, but the roster and the monitor only where their setting is on.
TEST_F(BattleScreenTest, HidingAndShowingThePanelsFollowsTheSettings) {
    InitBattlePanels();
    EXPECT_EQ(GetBattlePanelCount(), 5);
    // A round ends with the panels shown again, so the next one starts from the same state.
    const struct {
        int expanded, monitor;
        bool roster, shownMonitor;
    } cases[] = {{1, 0, true, false}, {0, 1, false, true}, {0, 0, false, false}};
    for (const auto& c : cases) {
        SetSetting(kSetExpanded, c.expanded);
        SetSetting(kSetSoldierMon, c.monitor);
        ToggleHudPanels();
        EXPECT_TRUE(AreBattlePanelsHidden());
        EXPECT_FALSE(IsBattlePanelShown(kPanelHud));
        EXPECT_FALSE(IsBattlePanelShown(kPanelRoster));
        EXPECT_FALSE(IsBattlePanelShown(kPanelMonitor));
        ToggleHudPanels();
        EXPECT_FALSE(AreBattlePanelsHidden());
        EXPECT_TRUE(IsBattlePanelShown(kPanelHud));
        EXPECT_EQ(IsBattlePanelShown(kPanelRoster), c.roster);
        EXPECT_EQ(IsBattlePanelShown(kPanelMonitor), c.shownMonitor);
        // The view and the message panel are never touched.
        EXPECT_TRUE(IsBattlePanelShown(kPanelView));
        EXPECT_TRUE(IsBattlePanelShown(kPanelMessages));
    }
    // The fixture does not restore these two settings, so the test leaves them both on.
    SetSetting(kSetExpanded, 1);
    SetSetting(kSetSoldierMon, 1);
}

// The table has 20 records, 0 to 19. An index past the end gives null, while a free record inside
// the table is returned with inUse at 0.
TEST_F(BattleScreenTest, PanelRecordsAndTheirRectangles) {
    InitBattlePanels();
    ASSERT_NE(GetBattlePanelRecord(19), nullptr);
    EXPECT_EQ(GetBattlePanelRecord(20), nullptr);
    EXPECT_EQ(GetBattlePanelRecord(5)->inUse, 0);
    // A style-1 panel with a picture and a close box.
    const Rect picture{0, 0, 40, 30};
    BattlePanel* p = CreateBattlePanel(kPanelOwnPort, Rect{100, 50, 300, 150}, 1, &picture, true, 2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(GetBattlePanelCount(), 6);
    // The inner rectangle is inset by 2 pixels, and on the right the close box takes 16: 300 - 16
    // = 284. The 40 x 30 picture loses 2 pixels on each side and becomes 36 x 26 in the inner
    // corner. The last entry is the inner size moved to the origin: 284 - 102 = 182 by 148 - 52 =
    // 96.
    const Rect want[] = {Rect{102, 52, 284, 148}, Rect{284, 52, 299, 149}, Rect{102, 52, 138, 78},
                         Rect{0, 0, 182, 96}};
    const Rect got[] = {p->inner, p->closeBox, p->picture, p->innerAtOrigin[2]};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(got[i].left, want[i].left) << i;
        EXPECT_EQ(got[i].top, want[i].top) << i;
        EXPECT_EQ(got[i].right, want[i].right) << i;
        EXPECT_EQ(got[i].bottom, want[i].bottom) << i;
    }
    // Six records are in use, so fourteen more fill the table and the next request gets null.
    for (int i = 6; i < 20; ++i) EXPECT_NE(CreateBattlePanel(kPanelOwnPort, Rect{}, 0, nullptr, false, 0), nullptr);
    EXPECT_EQ(CreateBattlePanel(kPanelOwnPort, Rect{}, 0, nullptr, false, 0), nullptr);
    // Freeing drops the table itself: record 0 is now null, not merely marked as unused.
    FreeBattlePanels();
    EXPECT_EQ(GetBattlePanelCount(), 0);
    EXPECT_EQ(GetBattlePanel(kPanelHud), nullptr);
    EXPECT_EQ(GetBattlePanelRecord(0), nullptr);
}

TEST_F(BattleScreenTest, OnlyTheTeardownEmptiesTheOrderLists) {
    // Other tests in the process may already have made the lists. The test creates and frees them
    // only when they were not there.
    const bool made = OrderListsExist();
    if (!made) CreateOrderLists();
    // Empties lists that may hold nodes from before, so a count of 1 can only mean the node
    // appended next.
    ClearOrderLists();
    AppendOrderNode(GetActiveOrderList(), NewOrderNode());
    InitBattlePanels();
    InitBattlePanels();  // a second load: the old table goes, the orders stay
    EXPECT_EQ(GetActiveOrderList()->count, 1);
    FreeBattlePanels();
    EXPECT_EQ(GetActiveOrderList()->count, 0);
    if (!made) FreeOrderLists();
}

TEST_F(BattleScreenTest, FreeingThePanelsForgetsTheSelectionAndMovesTheViewHome) {
    InitBattlePanels();
    // A 640 x 480 view away from the corner. Freeing the panels keeps its size and moves it to (0,
    // 0).
    GetViewState().viewMap = Rect{320, 64, 960, 544};
    SelectTeam(&units_.sides[0].teams[2]);
    // The address only has to be non-null. There is no soldier behind it, so nothing up to the
    // FreeBattlePanels call may read through this pointer.
    SetPointedSoldier(reinterpret_cast<BattleSoldier*>(&units_));
    FreeBattlePanels();
    EXPECT_EQ(GetSelectedTeam(), nullptr);
    EXPECT_EQ(GetPointedSoldier(), nullptr);
    const Rect& v = GetViewState().viewMap;
    EXPECT_EQ(v.left, 0);
    EXPECT_EQ(v.top, 0);
    EXPECT_EQ(v.right, 640);
    EXPECT_EQ(v.bottom, 480);
}

// The warnings need the texts of the resource file and a battle log.
class BattleScreenWarnings : public BattleScreenTest {
protected:
    void SetUp() override {
        BattleScreenTest::SetUp();
        InitBattlePanels();
        // Drops a log the panels may have made, so that the warnings land in the one created next.
        FreeMessageLog();
        CreateBattleMessageLog(Rect{0, 0, 300, 72});
        units_.battle.battlePhase = true;
        BattleState& state = CurrentBattleState();
        // The battle state is shared by the process. The three values changed here are kept and
        // put back in TearDown.
        savedSession_ = state.session.moraleAtLoad;
        savedHalf_ = state.tick.moraleHalf[0];
        savedThird_ = state.tick.moraleThird[0];
        // Limits: the second below 33 + 10, the first below 50 + 10.
        state.session.moraleAtLoad = 100;
        state.tick.moraleHalf[0] = 50;
        state.tick.moraleThird[0] = 33;
    }
    void TearDown() override {
        BattleState& state = CurrentBattleState();
        state.session.moraleAtLoad = savedSession_;
        state.tick.moraleHalf[0] = savedHalf_;
        state.tick.moraleThird[0] = savedThird_;
        BattleScreenTest::TearDown();
    }
    // Gives the texts oldest first. The log has its newest line at index 0, so the loop runs from
    // the last index down.
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        const MessageLog* log = BattleMessageLog();
        for (int i = log->Count() - 1; i >= 0; --i) out.push_back(log->At(i)->secondText);
        return out;
    }
    int16_t savedSession_ = 0, savedHalf_ = 0, savedThird_ = 0;
};

// A warning is given when the force value is below its limit, 60 for the first and 43 for the
// second, and its flag keeps it from coming again. If the very first UI step is already below a
// limit, the flag is set without a text.
TEST_F(BattleScreenWarnings, EachWarningOnceAndTheFirstStepSilent) {
    const std::string first = GetStringRef(19588), second = GetStringRef(19587);
    // The second run warns at 59 and at 42 and stays quiet at 55 and 10. In the third the drop
    // from 70 to 42 passes both limits at once: both flags are set, but only the second text is
    // shown. In the fourth 60 and 43 sit exactly on the limits and do not count as below.
    const struct {
        const char* name;
        std::vector<int> values;  // the force value at each UI step
        std::vector<std::string> texts;
        uint8_t firstFlag, secondFlag;
    } runs[] = {
        {"first step below both", {40, 40, 30}, {}, 1, 1},
        {"one limit after the other", {70, 59, 55, 42, 10}, {first, second}, 1, 1},
        {"both at once", {70, 42, 42}, {second}, 1, 1},
        {"first only", {70, 60, 59, 43}, {first}, 1, 0},
        {"before the battle begins", {}, {}, 0, 0},
    };
    for (const auto& run : runs) {
        // A new load clears both flags and makes the next UI step the first one again, so the runs
        // do not affect each other.
        InitBattlePanels();
        BattleMessageLog()->Clear();
        for (int v : run.values) {
            units_.sides[0].moraleBaseline = static_cast<int16_t>(v);
            BattleUiFrameStep();
        }
        EXPECT_EQ(Texts(), run.texts) << run.name;
        EXPECT_EQ(GetBattleWarnings().first, run.firstFlag) << run.name;
        EXPECT_EQ(GetBattleWarnings().second, run.secondFlag) << run.name;
    }
    // During deployment nothing is checked.
    InitBattlePanels();
    units_.battle.battlePhase = false;
    // Below both limits. Two steps are made so that the silence cannot be put down to the first
    // step alone; that step is still marked as done.
    units_.sides[0].moraleBaseline = 10;
    BattleUiFrameStep();
    BattleUiFrameStep();
    EXPECT_EQ(GetBattleWarnings().second, 0);
    EXPECT_TRUE(IsFirstUiFrameDone());
}

// The range circles through the draw-call recorder, on a device.
class BattleScreenCircles : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        previousMap_ = SetCurrentBattleMap(&map_);
        InitEmptyMap(map_, 30, 30);
        previousUnits_ = SetCurrentBattleUnits(&units_);
        SideUnits& s = units_.sides[0];
        // Four teams with the ranks 0, 2, 3 and 8 in columns 2 to 5. The last one is then moved to
        // the far corner of the map.
        s.teams.resize(4);
        s.teamsInUse = 4;
        const uint8_t ranks[] = {0, 2, 3, 8};
        for (int t = 0; t < 4; ++t) {
            BattleTeam& team = s.teams[static_cast<size_t>(t)];
            team.side = 0;
            team.status = 0;
            team.data.teamType = 1;
            team.commandingRank = ranks[t];
            team.tile = static_cast<int16_t>(2 * 30 + 2 + t);  // row 2
            team.element = 5;                                   // (64 x column + 24, 152)
        }
        s.teams[3].tile = 29 * 30 + 29;  // far outside the view
        units_.battle.localSide = 0;
        FillTeamTuningTables();
        ResetViewState();
        SetViewMapSize(1920, 1920);
        // Screen positions are map positions less 64 on both axes, so the team of rank 2 at (216,
        // 152) appears at (152, 88).
        PlaceView(Rect{0, 0, kWidth, kHeight}, 64, 64);
        ScreenPort();
        PlatformResetInputState();
    }
    void TearDown() override {
        InstallDrawRecorder(nullptr);
        PlatformResetInputState();
        ResetViewState();
        ResetScreenManagerForTests();
        SetCurrentBattleUnits(previousUnits_);
        SetCurrentBattleMap(previousMap_);
        DrawingTest::TearDown();
    }
    // Keeps the circle lines and passes over anything else the call records. Searching backwards
    // from position 0 is a test for the start of the line.
    std::vector<std::string> Circles() {
        DrawRecorder recorder;
        InstallDrawRecorder(&recorder);
        DrawTeamRangeCircles();
        InstallDrawRecorder(nullptr);
        std::vector<std::string> out;
        for (const std::string& line : recorder.Lines())
            if (line.rfind("circle", 0) == 0) out.push_back(line);
        return out;
    }
    BattleMap map_;
    BattleMap* previousMap_ = nullptr;
    BattleUnits units_;
    BattleUnits* previousUnits_ = nullptr;
};

TEST_F(BattleScreenCircles, ByRankOnlyWhileTheSpaceBarIsHeld) {
    EXPECT_TRUE(Circles().empty());
    // The key stays down through the popup check, so there the missing circles are due to the
    // popup.
    SpaceKey(true);
    // Rank 0 has no range; rank 2 reaches 8 x 20 pixels, rank 3 8 x 25; rank 8's
    // circle lies wholly outside the view.
    EXPECT_EQ(Circles(), (std::vector<std::string>{
                             "circle \"\" at=152,88 radius=160 clip=0,0,256,128 colour=24",
                             "circle \"\" at=216,88 radius=200 clip=0,0,256,128 colour=56",
                         }));
    OpenPopup(1);
    EXPECT_TRUE(Circles().empty());
    ClosePopup();
    SpaceKey(false);
    EXPECT_TRUE(Circles().empty());
}

// Uses this fixture for its drawing device; the circles play no part.
TEST_F(BattleScreenCircles, PanelsPlacedFromTheBankOnA1024By768Screen) {
    ASSERT_TRUE(LoadGadgetBankFile((std::string(VARNOK_GAME_DIR) + "/Graphics/GameGadg.gdg").c_str(), 1));
    // Set before the panels are made, since they take their places from the screen size. SetUp
    // left the view at (64, 64), and the load also brings it back to the origin.
    GetViewState().screen = Rect{0, 0, 1024, 768};
    InitBattlePanels();
    // The roster's height is 21 x 26 + 41 = 587, from 2 to 589, and the message panel's is 3 x 24
    // = 72, from 693 to 765. The HUD's inner part ends at 1010, 14 pixels short of the outer edge,
    // to leave room for the close box.
    const struct {
        int kind;
        Rect outer, inner;
    } panels[] = {
        {kPanelView, Rect{0, 0, 1024, 768}, Rect{0, 0, 1024, 768}},
        {kPanelRoster, Rect{0, 2, 150, 589}, Rect{0, 2, 150, 589}},  // 21 rows of 26 + 41
        {kPanelHud, Rect{594, 582, 1024, 768}, Rect{594, 582, 1010, 768}},
        {kPanelMessages, Rect{595, 693, 989, 765}, Rect{595, 693, 989, 765}},  // 3 rows of 24
    };
    for (const auto& p : panels) {
        const BattlePanel* panel = GetBattlePanel(p.kind);
        ASSERT_NE(panel, nullptr) << p.kind;
        const Rect got[] = {panel->outer, panel->inner};
        const Rect want[] = {p.outer, p.inner};
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(got[i].left, want[i].left) << p.kind << " " << i;
            EXPECT_EQ(got[i].top, want[i].top) << p.kind << " " << i;
            EXPECT_EQ(got[i].right, want[i].right) << p.kind << " " << i;
            EXPECT_EQ(got[i].bottom, want[i].bottom) << p.kind << " " << i;
        }
    }
    // The box begins where the inner part ends and reaches one pixel past the panel's right and
    // bottom edges, 1024 and 768.
    const Rect box = GetBattlePanel(kPanelHud)->closeBox;
    EXPECT_EQ(box.left, 1010);
    EXPECT_EQ(box.top, 582);
    EXPECT_EQ(box.right, 1025);
    EXPECT_EQ(box.bottom, 769);
    // The view's map rectangle at the origin: 1024 x 768 of the 1920-pixel map.
    EXPECT_EQ(GetViewState().viewMap.right, 1024);
    EXPECT_EQ(GetViewState().viewMap.bottom, 768);
    // The message panel made the battle log with its two scroll buttons.
    ASSERT_NE(BattleMessageLog(), nullptr);
    EXPECT_EQ(GetBattlePanel(kPanelMessages)->gadgets->slots.size(), 2u);
    // This fixture's TearDown frees neither the panels, the log nor the bank. The bank goes last,
    // after the panels with their gadgets.
    FreeBattlePanels();
    FreeMessageLog();
    UnloadGadgetBank();
}

// Sends the same press through the router with the banner, a popup or neither in the way. The
// banner is asked first, then the popup, and only then what lies underneath.
TEST_F(BattleScreenTest, PressesUnderTheBannerOrABlockingPopup) {
    InitBattlePanels();
    // Remembers whether the banner was there before, so that only one made by this test is freed
    // at the end.
    const bool madeBanner = StatusBannerExists();
    CreateStatusBanner();
    InputEvent press;
    press.kind = kInputButtonDown;
    // The point (300, 200) is in tile row 3, while the teams stand in row 5, so the press meets no
    // team.
    press.x = 300;
    press.y = 200;
    const struct {
        bool banner;
        int popup;
        bool taken, popupAfter;
    } cases[] = {
        {true, 1, false, true},    // the banner swallows the press; the popup stays
        {false, 1, true, false},   // a blocking popup: the press dismisses it and ends there
        {false, 3, true, true},    // a popup that does not block: the press goes on (to the view)
        {false, 0, true, false},   // empty ground: a pending press
    };
    for (const auto& c : cases) {
        if (c.banner) ShowStatusBanner("wait");
        else HideStatusBanner();
        if (c.popup != 0) OpenPopup(c.popup);
        EXPECT_EQ(RouteBattleMouseDown(press), c.taken) << c.banner << " " << c.popup;
        EXPECT_EQ(IsPopupOpen(), c.popupAfter) << c.banner << " " << c.popup;
        // Only a press that got through to the view leaves a pending press. One that ended at the
        // banner or at the blocking popup leaves the pointer mode at none.
        EXPECT_EQ(GetPointerMode(), c.taken && c.popup != 1 ? kPointerPendingPress : kPointerNone);
        // Capture and popup are cleared after each case, or the next press would start from the
        // mode left by this one.
        ReleasePointerCapture();
        ClosePopup();
    }
    HideStatusBanner();
    if (!madeBanner) FreeStatusBanner();
}

TEST_F(BattleScreenTest, AJoinerTellsTheHostItsSelectedTeam) {
    // Side and team go into one number, side x 100 + team. Team 2 of side 0 is 2, while a message
    // about side 1 would show up as 100 or more.
    struct Recording : ViewNetHooks {
        void SendSelectedTeam(int side, int team) override { sent.push_back(side * 100 + team); }
        std::vector<int> sent;
    } net;
    InstallViewNetHooks(&net);
    MapServiceHooks hooks;
    hooks.net.isNetworkJoiner = [] { return true; };
    InstallMapServiceHooks(hooks);
    SelectTeam(&units_.sides[0].teams[2]);
    SelectTeam(&units_.sides[1].teams[0]);  // not the local side: nothing
    // The sender stays installed while the joiner hook goes, so the next selection shows that
    // being a joiner is what decides.
    ResetMapServiceHooks();
    SelectTeam(&units_.sides[0].teams[1]);  // not a joiner: nothing sent
    // The recorder is a local object, so it must be taken out before the test returns.
    InstallViewNetHooks(nullptr);
    EXPECT_EQ(net.sent, (std::vector<int>{2}));
    // The selection itself changes whether or not a message is sent.
    EXPECT_EQ(GetSelectedTeam(), &units_.sides[0].teams[1]);
}

TEST_F(BattleScreenTest, AHeldButtonRepeatsOnTheClockItsPressWasTakenOn) {
    // The press is stamped on the platform clock; the view's own clock runs
    // far ahead of it here and must not shorten the 200 ms before the repeat.
    static int repeats = 0;
    // The callback becomes a plain function pointer and cannot capture, so the counter is static
    // and has to be reset for a repeated run.
    repeats = 0;
    uint32_t platformNow = 1000;
    // The override refers to a local variable, which is why it is removed again before the test
    // ends.
    SetPlatformClockOverride([&platformNow] { return platformNow; });
    gFakeNow = 50000;
    Gadget button;
    // The plus sign turns the lambda into a function pointer, which can then be cast to the
    // untyped pointer Init takes.
    Gadget::Init(&button, 11, Rect{10, 10, 40, 30}, -1, reinterpret_cast<void*>(+[](Gadget*) { ++repeats; }));
    // Held, with the pointer inside: the callback runs only there.
    SetGadgetButtonProbe([] { return true; });
    MovePointer(20, 20);
    BeginGadgetHold(&button, 20, 20);
    ASSERT_EQ(GetPointerMode(), 1);
    // The press was taken at 1000 ms. At 1200, exactly 200 ms later, nothing happens yet; 1201
    // gives the first repeat. The next comes by 1250, so the wait between repeats is shorter than
    // the one before the first.
    const struct {
        uint32_t platform;
        int repeats;
    } frames[] = {{1100, 0}, {1200, 0}, {1201, 1}, {1250, 2}};
    for (const auto& f : frames) {
        platformNow = f.platform;
        TrackPointerMode();
        EXPECT_EQ(repeats, f.repeats) << f.platform;
    }
    ReleasePointerCapture();
    SetGadgetButtonProbe(nullptr);
    SetPlatformClockOverride(nullptr);
}
