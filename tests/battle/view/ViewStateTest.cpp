// The battle view's window: conversions (with the overview's and the
// strategic screen's hooks), scrolling and its refusals, the clip and fit
// rectangles, the projection onto a line, the lines drawn (through the
// draw-call recorder), the selection list, the team predicate, the view's
// generator and clocks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/map/BattleMap.h"
#include "battle/sim/BattleState.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/TeamRules.h"
#include "battle/view/ViewHooks.h"
#include "battle/view/ViewState.h"
#include "gfx/ColourTable.h"
#include "gfx/DrawRecorder.h"
#include "rules/BattleFrameClock.h"
#include "ui/GadgetBank.h"
#include "ui/ScreenManager.h"

namespace {

// The view's state, hooks and clocks, the current map and the draw recorder are reached through
// free functions, so they outlive a test. SetUp and TearDown bracket each test so that nothing set
// in one reaches the next.
class ViewStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The call hands back the map that was current before. It is kept so that TearDown can put
        // it back before map_ is destroyed along with the fixture.
        previousMap_ = SetCurrentBattleMap(&map_);
        InitEmptyMap(map_, 30, 30);  // 1920 x 1920 map pixels
        ResetViewState();
        ResetViewHooks();
        // Matches the 30 x 30 map at 64 pixels a tile. The scrolling tests take their far limits
        // from this size.
        SetViewMapSize(1920, 1920);
    }
    void TearDown() override {
        // Recorders are locals of the test bodies, so the installed pointer must be dropped here
        // before a later test draws.
        InstallDrawRecorder(nullptr);
        ResetViewHooks();
        ResetViewState();
        SetViewClocks(ViewClocks{});
        // The scroll test puts a frame clock into the shared session. Left there, its pass flag
        // could refuse scrolls in other tests.
        CurrentBattleState().session.frameClock.reset();
        SetCurrentBattleMap(previousMap_);
    }
    // A grey palette (entry i is i, i, i) under the program's fixed entries.
    static void LoadGreyPalette() {
        // 256 entries of three bytes. With this palette a colour index can be read straight from
        // the recorded colour: index 100 shows as 646464. Fixed entries are the exception and keep
        // their own colour.
        uint8_t grey[768];
        for (int i = 0; i < 256; ++i) grey[3 * i] = grey[3 * i + 1] = grey[3 * i + 2] = static_cast<uint8_t>(i);
        LoadPaletteFromBytes(grey);
    }
    BattleMap map_;
    BattleMap* previousMap_ = nullptr;
};

TEST_F(ViewStateTest, MapAndScreenConversionsFollowTheViewOrigin) {
    PlaceView(Rect{0, 0, 640, 480}, 300, 200);
    EXPECT_EQ(GetViewState().viewMap.right, 940);
    EXPECT_EQ(GetViewState().viewMap.bottom, 680);
    ViewPoint p;
    MapToScreen(310, 215, &p);
    EXPECT_EQ(p, (ViewPoint{10, 15}));
    ScreenToMap(10, 15, &p);
    EXPECT_EQ(p, (ViewPoint{310, 215}));
    int tile = -1, element = -1;
    // A tile is 64 pixels wide and holds 4 x 4 elements of 16 pixels, both numbered row by row.
    // Here 310 = 4 * 64 + 54 and 54 / 16 = 3, while 220 = 3 * 64 + 28 and 28 / 16 = 1, giving tile
    // 94 and element 7.
    ScreenToTileElement(10, 20, &tile, &element);  // map (310, 220): column 4, row 3
    EXPECT_EQ(tile, 4 + 30 * 3);
    EXPECT_EQ(element, 3 + 4 * 1);
}

TEST_F(ViewStateTest, MapRectMovesByTheStrategicOriginOutsideTheBattleScreen) {
    PlaceView(Rect{0, 0, 640, 480}, 300, 200);
    Rect r{300, 200, 364, 264};
    MapRectToScreen(&r);  // mode 0, least origin (0, 0)
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 64);
    EXPECT_EQ(r.bottom, 64);

    struct ViewHooks h;
    // The hook's origin is added after the view's own origin is taken off: left is 300 - 300 - 50
    // = -50 and bottom is 264 - 200 + 20 = 84.
    h.strategicViewOrigin = [](int32_t* x, int32_t* y) {
        *x = -50;
        *y = 20;
    };
    InstallViewHooks(h);
    r = Rect{300, 200, 364, 264};
    MapRectToScreen(&r);
    EXPECT_EQ(r.left, -50);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 14);
    EXPECT_EQ(r.bottom, 84);

    // In battle mode the strategic origin is left out although its hook is still installed, so the
    // rectangle lands at (0, 0) again.
    SetScreenMode(kScreenModeBattle);
    r = Rect{300, 200, 364, 264};
    MapRectToScreen(&r);
    // The screen mode is not part of the fixture's TearDown, so it has to be put back here.
    ResetScreenManagerForTests();
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
}

TEST_F(ViewStateTest, OpenOverviewTakesOverTheConversions) {
    PlaceView(Rect{0, 0, 640, 480}, 300, 200);
    // Static, so that a lambda without captures can read it and the test can close the overview
    // without installing the hooks again.
    static bool open = true;
    struct ViewHooks h;
    h.isOverviewOpen = [] { return open; };
    // This mapping and the one below are inverses, with a scale and offset unlike the plain
    // view's, so a result shows which path was taken: (400, 800) gives (800, 210) here but (100,
    // 600) through the view origin.
    h.overviewMapToScreen = [](int32_t x, int32_t y, int32_t* ox, int32_t* oy) {
        *ox = x / 4 + 700;
        *oy = y / 4 + 10;
    };
    h.overviewScreenToMap = [](int32_t x, int32_t y, int32_t* ox, int32_t* oy) {
        *ox = (x - 700) * 4;
        *oy = (y - 10) * 4;
    };
    // Returns fixed numbers whatever comes in, which proves that the rectangle went through the
    // hook.
    h.overviewMapRectToScreen = [](Rect* r) { *r = Rect{1, 2, 3, 4}; };
    InstallViewHooks(h);
    ViewPoint p;
    MapToScreen(400, 800, &p);
    EXPECT_EQ(p, (ViewPoint{800, 210}));
    ScreenToMap(710, 20, &p);
    EXPECT_EQ(p, (ViewPoint{40, 40}));
    int tile = -1, element = -1;
    ScreenToTileElement(720, 30, &tile, &element);  // map (80, 80)
    EXPECT_EQ(tile, 1 + 30 * 1);
    EXPECT_EQ(element, 1 + 4 * 1);
    Rect r{0, 0, 10, 10};
    MapRectToScreen(&r);
    EXPECT_EQ(r.right, 3);
    open = false;
    MapToScreen(400, 800, &p);
    EXPECT_EQ(p, (ViewPoint{100, 600}));
    // The static keeps its value between runs in one process, so a repeated run needs it open
    // again.
    open = true;
}

TEST_F(ViewStateTest, TilesAndElementsOfPoints) {
    InitEmptyMap(map_, 10, 8);  // 640 x 512
    int x = 0, y = 0;
    // The point is the centre of the element: element 15 is column 3, row 3, so 3 * 16 + 8 = 56 on
    // both axes.
    TileElementToPoint(0, 15, &x, &y);
    EXPECT_EQ(x, 56);
    EXPECT_EQ(y, 56);
    TileElementToPoint(9, 0, &x, &y);
    EXPECT_EQ(x, 9 * 64 + 8);
    EXPECT_EQ(y, 8);

    struct Case {
        int x, y, tile, element;
    };
    // Tile numbers are column + 10 * row. Past the far edges the tile is held to the last column
    // or row, but the element still comes from the raw coordinate. For (700, 100), 700 % 64 = 60
    // gives element column 3 and 100 % 64 = 36 gives element row 2, so 3 + 4 * 2 = 11.
    const Case cases[] = {
        {700, 100, 19, 11},  // beyond the right edge: last column (9), row 1
        {100, 600, 71, 6},   // beyond the bottom: last row (7)
        {5000, 5000, 79, 0},  // both: the last tile; 5000 % 64 = 8
        {-5, -20, 0, 0},     // negatives count as 0
        {63, 63, 0, 15},
        {64, 0, 1, 0},
    };
    for (const Case& c : cases) {
        int tile = -1, element = -1;
        PointToTileElement(c.x, c.y, &tile, &element);
        EXPECT_EQ(tile, c.tile) << c.x << "," << c.y;
        EXPECT_EQ(element, c.element) << c.x << "," << c.y;
    }
}

TEST_F(ViewStateTest, ScrollStopsExactlyAtTheEdgeThenRefuses) {
    PlaceView(Rect{0, 0, 1024, 768}, 800, 0);
    // The request is cut short, not refused: the furthest left edge is 1920 - 1024 = 896, so the
    // view moves by 96 and the call still returns true. False means that nothing moved.
    EXPECT_TRUE(ScrollView(200, 0));
    EXPECT_EQ(GetViewState().viewMap.left, 896);
    EXPECT_EQ(GetViewState().viewMap.right, 1920);
    EXPECT_FALSE(ScrollView(1, 0));
    EXPECT_EQ(GetViewState().viewMap.left, 896);
    EXPECT_FALSE(ScrollView(0, -5));  // already at the top

    // Both axes are limited separately, and the view keeps its size of 1024 x 768 at the corner.
    EXPECT_TRUE(ScrollView(-5000, 2000));
    const Rect& v = GetViewState().viewMap;
    EXPECT_EQ(v.left, 0);
    EXPECT_EQ(v.right, 1024);
    EXPECT_EQ(v.top, 1920 - 768);
    EXPECT_EQ(v.bottom, 1920);
}

TEST_F(ViewStateTest, ScrollRefusedDuringAPassAndWhenTheLessonTakesIt) {
    PlaceView(Rect{0, 0, 1024, 768}, 100, 100);
    CurrentBattleState().session.frameClock = std::make_unique<BattleFrameClock>(0, 10);
    // While the frame clock marks a pass as running, a scroll is turned down and the view stays
    // put. The same request succeeds once the flag is cleared.
    GetBattleFrameClock()->inPass = 1;
    EXPECT_FALSE(ScrollView(-10, 0));
    EXPECT_EQ(GetViewState().viewMap.left, 100);
    GetBattleFrameClock()->inPass = 0;
    EXPECT_TRUE(ScrollView(-10, 0));
    EXPECT_EQ(GetViewState().viewMap.left, 90);

    static int told = 0;
    static bool completes = true;
    struct ViewHooks h;
    h.isLessonRunning = [] { return true; };
    // The return value decides the scroll: true means the lesson has used up the request and the
    // view must not move, false lets it go ahead.
    h.lessonScrollTrigger = [](int32_t, int32_t) {
        ++told;
        return completes;
    };
    InstallViewHooks(h);
    EXPECT_FALSE(ScrollView(-10, 0));
    EXPECT_EQ(GetViewState().viewMap.left, 90);
    completes = false;
    EXPECT_TRUE(ScrollView(-10, 0));
    EXPECT_EQ(GetViewState().viewMap.left, 80);
    // The trigger is asked once per request, whether or not the view then moves.
    EXPECT_EQ(told, 2);
}

TEST_F(ViewStateTest, ClipToTheViewLimitedToTheMap) {
    GetViewState().viewScreen = Rect{100, 50, 900, 700};
    // The map is smaller than the view's right and bottom edges, so the effective clip rectangle
    // is 100, 50, 800, 600.
    SetViewMapSize(800, 600);
    struct Case {
        Rect in;
        bool overlaps;
        Rect out;
    };
    // Rectangles that merely touch an edge do not overlap: a left of 800 against a right of 800
    // already fails. For those cases the output is not checked.
    const Case cases[] = {
        {{50, 40, 150, 60}, true, {100, 50, 150, 60}},
        {{790, 590, 850, 650}, true, {790, 590, 800, 600}},
        {{800, 100, 850, 200}, false, {}},  // starts at the limited right
        {{0, 0, 100, 50}, false, {}},       // bottom not below R's top
        {{0, 0, 2000, 2000}, true, {100, 50, 800, 600}},
    };
    for (const Case& c : cases) {
        Rect out{-1, -1, -1, -1};
        EXPECT_EQ(ClipRectToView(c.in, &out), c.overlaps) << c.in.left << "," << c.in.top;
        if (c.overlaps) {
            EXPECT_EQ(out.left, c.out.left);
            EXPECT_EQ(out.top, c.out.top);
            EXPECT_EQ(out.right, c.out.right);
            EXPECT_EQ(out.bottom, c.out.bottom);
        }
    }
}

TEST_F(ViewStateTest, FitMovesWithoutResizing) {
    const Rect bounds{0, 0, 1024, 768};
    struct Case {
        Rect in;
        bool result;
        Rect out;
    };
    // The offset is the overhang on the side that sticks out: in the third case 10 to the right
    // and 800 - 768 = 32 up. In the last, the left edge is brought to 0 and the right one stays
    // outside at 2010, so the output is written even though the result is false.
    const Case cases[] = {
        {{1000, 10, 1060, 24}, true, {964, 10, 1024, 24}},   // label out on the right: moved left by 36
        {{10, -5, 50, 5}, true, {10, 0, 50, 10}},            // out at the top
        {{-10, 700, 30, 800}, true, {0, 668, 40, 768}},      // out left and below
        {{-10, 0, 2000, 10}, false, {0, 0, 2010, 10}},       // wider than the bounds: moved, does not fit
    };
    for (const Case& c : cases) {
        Rect out{};
        EXPECT_EQ(FitRectInside(bounds, c.in, &out), c.result) << c.in.left;
        EXPECT_EQ(out.left, c.out.left);
        EXPECT_EQ(out.top, c.out.top);
        EXPECT_EQ(out.right, c.out.right);
        EXPECT_EQ(out.bottom, c.out.bottom);
    }
    // A rectangle wholly outside the bounds also gives false, but here the output is left alone. A
    // caller cannot tell from false by itself whether the output was written.
    Rect untouched{7, 7, 7, 7};
    EXPECT_FALSE(FitRectInside(bounds, Rect{1100, 0, 1200, 10}, &untouched));
    EXPECT_EQ(untouched.left, 7);
}

TEST_F(ViewStateTest, ProjectOntoLine) {
    struct Case {
        ViewPoint a, b, p, want;
    };
    // This is not a perpendicular projection. The point keeps its coordinate along the line's
    // longer axis and the other is computed from the line: for the fourth case x stays 50 and y =
    // 200 - 150 * 100 / 200 = 125.
    const Case cases[] = {
        {{100, 100}, {100, 300}, {107, 180}, {100, 180}},  // vertical: the line's x
        {{100, 100}, {400, 100}, {250, 93}, {250, 100}},   // horizontal: the line's y
        {{0, 0}, {300, 100}, {100, 50}, {100, 33}},        // shallow: y = 100 / 3 rounded
        {{200, 200}, {0, 100}, {50, 0}, {50, 125}},        // shallow towards up-left
        {{0, 0}, {100, 300}, {10, 200}, {67, 200}},        // steep: x = 200 / 3 rounded
        {{100, 100}, {0, 400}, {0, 250}, {50, 250}},       // steep towards down-left
    };
    for (const Case& c : cases) {
        ViewPoint p = c.p;
        ProjectOntoLine(c.a, c.b, &p);
        EXPECT_EQ(p, c.want) << c.p.x << "," << c.p.y;
    }
    // A null point must be accepted; there is nothing to check beyond the call returning.
    ProjectOntoLine(ViewPoint{0, 0}, ViewPoint{1, 1}, nullptr);
}

TEST_F(ViewStateTest, SightLineSegments) {
    LoadGreyPalette();
    DrawRecorder recorder;
    InstallDrawRecorder(&recorder);
    const ViewPoint a{0, 0}, p1{300, 100};
    // Clears the recorder first, so the returned lines belong to this one call. The line from a to
    // p1 has slope 1/3, which makes the projected break points easy to check.
    auto draw = [&](ViewPoint p2, ViewPoint p3, int kind) {
        recorder.Clear();
        DrawSightLine(a, p1, p2, p3, kind);
        return recorder.Lines();
    };
    // The recorded colour is alpha followed by red, green and blue: a05a5a5a is alpha a0 over grey
    // entry 90.
    auto line = [](const char* from, const char* to, const char* colour) {
        return std::string("line \"\" from=") + from + " to=" + to + " colour=" + colour + " width=4 pattern=ffffffff";
    };
    // Line-of-sight probe (kind 5); colours 90, 92 and 28 are grey here.
    EXPECT_EQ(draw(p1, p1, 5), (std::vector<std::string>{line("0,0", "300,100", "a05a5a5a")}));
    // A break point equal to p1 adds no break. (150, 58) is first projected to (150, 50), and the
    // far stretch is recorded before the near one.
    EXPECT_EQ(draw(ViewPoint{150, 58}, p1, 5),
              (std::vector<std::string>{line("150,50", "300,100", "805c5c5c"), line("0,0", "150,50", "a05a5a5a")}));
    // Two breaks give three stretches with alpha falling from a0 through 80 to 60 away from a. The
    // points project to y = 90 / 3 = 30 and y = 210 / 3 = 70.
    EXPECT_EQ(draw(ViewPoint{90, 40}, ViewPoint{210, 60}, 5),
              (std::vector<std::string>{line("210,70", "300,100", "601c1c1c"), line("90,30", "210,70", "805c5c5c"),
                                        line("0,0", "90,30", "a05a5a5a")}));
    // With p2 at the end the middle stretch disappears, and the near colour runs right up to p3.
    EXPECT_EQ(draw(p1, ViewPoint{240, 10}, 5),
              (std::vector<std::string>{line("240,80", "300,100", "601c1c1c"), line("0,0", "240,80", "a05a5a5a")}));
    // Any other kind: colour 40 (a fixed entry, c56818) and 44.
    EXPECT_EQ(draw(p1, p1, 1), (std::vector<std::string>{line("0,0", "300,100", "a0c56818")}));
    // For this kind p3 alone also splits the line, but what lies beyond it takes colour 44 at
    // alpha 80, not the third colour of kind 5.
    EXPECT_EQ(draw(p1, ViewPoint{60, 0}, 1),
              (std::vector<std::string>{line("60,20", "300,100", "802c2c2c"), line("0,0", "60,20", "a0c56818")}));
    // With both points given there is still a single break, at p2; p3 at 210 leaves no mark.
    EXPECT_EQ(draw(ViewPoint{90, 40}, ViewPoint{210, 60}, 1),
              (std::vector<std::string>{line("90,30", "300,100", "802c2c2c"), line("0,0", "90,30", "a0c56818")}));
}

TEST_F(ViewStateTest, StyledClippedAndSquareLines) {
    LoadGreyPalette();
    DrawRecorder recorder;
    InstallDrawRecorder(&recorder);
    // Indexed by style. Style 1 differs in width, styles 2 to 4 in the dash pattern.
    const char* want[] = {
        "line \"\" from=0,0 to=10,0 colour=ff646464 width=2 pattern=ffffffff",
        "line \"\" from=0,0 to=10,0 colour=ff646464 width=1 pattern=ffffffff",
        "line \"\" from=0,0 to=10,0 colour=ff646464 width=2 pattern=0000ffff",
        "line \"\" from=0,0 to=10,0 colour=ff646464 width=2 pattern=00ff00ff",
        "line \"\" from=0,0 to=10,0 colour=ff646464 width=2 pattern=0ff0ffff",
    };
    for (int style = 0; style <= 4; ++style) {
        recorder.Clear();
        DrawLineStyled(0, 0, 10, 0, 100, style, 255);
        // An assertion that ends the test, because the next line indexes the first element.
        ASSERT_EQ(recorder.Lines().size(), 1u);
        EXPECT_EQ(recorder.Lines()[0], want[style]) << style;
    }

    GetViewState().viewScreen = Rect{100, 50, 900, 700};
    recorder.Clear();
    // The ends are limited coordinate by coordinate: (50, 60) becomes (100, 60) and (950, 800)
    // becomes (900, 700). The slope may therefore change, unlike with a cut along the original
    // line.
    DrawClippedLine(50, 60, 950, 800, 100);
    EXPECT_EQ(recorder.Lines(),
              (std::vector<std::string>{"line \"\" from=100,60 to=900,700 colour=ff646464 width=2 pattern=ffffffff"}));

    recorder.Clear();
    // The square is centred on the point: 10 - 3 / 2 = 9 is its left and top, and it is drawn as
    // three horizontal lines, one for each row from 9 to 11.
    DrawFilledSquare(10, 10, 3, 100, 128);
    EXPECT_EQ(recorder.Lines(),
              (std::vector<std::string>{"line \"\" from=9,9 to=12,9 colour=80646464 width=2 pattern=ffffffff",
                                        "line \"\" from=9,10 to=12,10 colour=80646464 width=2 pattern=ffffffff",
                                        "line \"\" from=9,11 to=12,11 colour=80646464 width=2 pattern=ffffffff"}));
}

TEST(ViewHelpers, ShadeViewAlphaByLevelWithoutTheBankPicture) {
    ASSERT_FALSE(IsGadgetBankLoaded());
    DrawRecorder recorder;
    InstallDrawRecorder(&recorder);
    for (int level = 0; level <= 3; ++level) ShadeView(nullptr, Rect{10, 20, 110, 220}, level);
    // Removed before the checks, since a failing ASSERT leaves the function at once and the
    // recorder is a local. This test has no fixture to clean up after it.
    InstallDrawRecorder(nullptr);
    const char* alphas[] = {"128", "192", "224", "255"};
    const std::vector<std::string> lines = recorder.Lines();
    ASSERT_EQ(lines.size(), 4u);
    for (int level = 0; level <= 3; ++level) {
        const std::string& line = lines[static_cast<size_t>(level)];
        const std::string want = std::string(" rect=10,20,110,220 alpha=") + alphas[level];
        // Only the start and the end of the recorded line are compared, so the text between them
        // may vary.
        EXPECT_EQ(line.rfind("scaled ", 0), 0u) << line;
        // Guards the subtraction below, which would wrap round on a line shorter than the wanted
        // ending.
        ASSERT_GE(line.size(), want.size());
        EXPECT_EQ(line.substr(line.size() - want.size()), want) << line;
    }
}

TEST(ViewHelpers, ValueColourIndexBands) {
    // The values sit on both sides of each band limit: 113 is the last of the first band, 197 of
    // the second and 282 of the third.
    const int values[] = {0, 113, 114, 197, 198, 282, 283, 512};
    const int want[] = {255, 255, 24, 24, 56, 56, 88, 88};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(ValueColourIndex(values[i]), want[i]) << values[i];
    EXPECT_EQ(CentredTextX(nullptr, 10, false, 37), 37);
    EXPECT_EQ(CentredTextX("", 10, false, 37), 37);
}

TEST(ViewHelpers, SelectionListAndTeamInPlay) {
    BattleTeam teams[3];
    SelectionList list;
    list.count = 2;
    list.teams[0] = &teams[0];
    list.teams[1] = &teams[2];
    int index = 99;
    // Teams are matched by address; the index is the slot in the list, not in the array, hence 1
    // for teams[2].
    EXPECT_TRUE(SelectionListContains(&list, &teams[2], &index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(SelectionListContains(&list, &teams[1], &index));
    // A miss overwrites the index with -1, so the earlier result does not survive.
    EXPECT_EQ(index, -1);
    ClearSelectionList(&list);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.teams[0], nullptr);
    EXPECT_FALSE(SelectionListContains(&list, &teams[0], &index));

    BattleTeam t;
    t.data.teamType = 3;
    const int statuses[] = {kTeamInPlay, kTeamDetached, kTeamSurrendered, kTeamEliminated, kTeamDestroyed};
    const bool want[] = {true, false, false, false, false};
    for (int i = 0; i < 5; ++i) {
        t.status = statuses[i];
        EXPECT_EQ(IsTeamInPlay(t), want[i]) << statuses[i];
    }
    // Both conditions must hold: a team type of -1 rules the team out even with the in-play
    // status.
    t.status = kTeamInPlay;
    t.data.teamType = -1;
    EXPECT_FALSE(IsTeamInPlay(t));
}

TEST(ViewHelpers, ViewRandomAndClocks) {
    ViewRandom r(1);
    // These are the values that the Microsoft C runtime's rand gives for seed 1, so the generator
    // must keep that exact sequence.
    EXPECT_EQ(r.Next(), 41);
    EXPECT_EQ(r.Next(), 18467);
    EXPECT_EQ(r.Next(), 6334);
    r.Seed(1);
    // Below takes the remainder, 41 % 4 = 1. Between includes both ends, so -3 to 1 is five values
    // and -3 + 18467 % 5 = -1. A limit of 0 yields 0.
    EXPECT_EQ(r.Below(4), 1);
    EXPECT_EQ(r.Between(-3, 1), -1);
    EXPECT_EQ(r.Below(0), 0);

    uint32_t frame = 1000;
    ViewClocks clocks;
    // Advances by 16 on every read, so a second read within one frame would show up as 1032
    // instead of 1016.
    clocks.frameMs = [&frame] { return frame += 16; };
    clocks.pacing = [] { return 0.0f; };
    clocks.battleClock = [] { return 37; };
    SetViewClocks(clocks);
    BeginViewFrame();
    EXPECT_EQ(ViewFrameTimeMs(), 1016u);
    EXPECT_EQ(ViewFrameTimeMs(), 1016u);  // read once per frame
    BeginViewFrame();
    EXPECT_EQ(ViewFrameTimeMs(), 1032u);
    // The clock supplies 0, and the view reports 1 in its place.
    EXPECT_EQ(ViewPacing(), 1.0f);
    EXPECT_EQ(ViewBattleClock(), 37);
    // The frame clock's lambda refers to the local variable frame, so it must be taken out before
    // the test returns.
    SetViewClocks(ViewClocks{});
}

}  // namespace
