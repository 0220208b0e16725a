// The battle's map panels and markers: the overview panel's transforms both
// ways and its click element, the markers of the first 21 teams, the fading
// of last-seen markers, the inset map's scale and tile under a click, the
// bridge demolition panel's frame, text and click, and the facing marker's
// rectangle clipped to the view.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "battle/map/BattleMap.h"
#include "battle/sim/BattleEnd.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/StrategicMapHooks.h"
#include "battle/units/BattleRecords.h"
#include "battle/view/BattleScreen.h"
#include "battle/view/BridgePanel.h"
#include "battle/view/FacingMarkers.h"
#include "battle/view/InsetMap.h"
#include "battle/view/OverviewPanel.h"
#include "battle/view/ViewHooks.h"
#include "battle/view/ViewState.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "core/InputState.h"
#include "ui/GadgetBank.h"

#include "../../../tools/writers/DrawingFormats.h"
#include "battle/ai/orders/OrderNodes.h"
#include "battle/view/OverlayCompositor.h"
#include "battle/view/Picking.h"
#include "gfx/SpriteSet.h"

namespace {

std::string Text(const Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// A map of 32 x 16 tiles in a 1024 x 768 view area: scale 0.5, the panel
// {0, 128, 1024, 640}.
constexpr Rect kArea{0, 0, 1024, 768};

class PanelMap : public ::testing::Test {
protected:
    void SetUp() override {
        map_.width = 32;
        map_.height = 16;
        map_.tileCount = 32 * 16;
        map_.tiles.resize(static_cast<size_t>(map_.tileCount));
        previousMap_ = SetCurrentBattleMap(&map_);
        previousUnits_ = SetCurrentBattleUnits(&units_);
        ResetViewHooks();
        ResetViewState();
    }
    void TearDown() override {
        SetViewClocks(ViewClocks{});
        ResetViewHooks();
        ResetViewState();
        SetCurrentBattleUnits(previousUnits_);
        SetCurrentBattleMap(previousMap_);
    }
    // `count` teams of the side in play at tiles first, first + 1, ...
    void MakeTeams(int side, int count, int firstTile) {
        SideUnits& s = units_.sides[side];
        s.teams.resize(static_cast<size_t>(count));
        s.teamsInUse = static_cast<int16_t>(count);
        for (int t = 0; t < count; ++t) {
            BattleTeam& team = s.teams[static_cast<size_t>(t)];
            team.id = static_cast<int16_t>(t);
            team.side = static_cast<int8_t>(side);
            team.status = kTeamInPlay;
            team.teamClass = 0;
            team.tile = static_cast<int16_t>(firstTile + t);
            team.element = 5;
            for (int16_t& m : team.data.members) m = -1;
        }
    }
    static void LoadBank() {
        if (!IsGadgetBankLoaded())
            ASSERT_TRUE(LoadGadgetBankFile((std::string(VARNOK_GAME_DIR) + "/Graphics/GameGadg.gdg").c_str(), 1));
    }

    BattleMap map_;
    BattleMap* previousMap_ = nullptr;
    BattleUnits units_;
    BattleUnits* previousUnits_ = nullptr;
};

}  // namespace

TEST(OverviewGeometry, LayoutCentresTheScaledMapInTheArea) {
    const struct {
        Rect area;
        int columns, rows;
        double scale;
        Rect panel;
    } cases[] = {
        {kArea, 32, 16, 0.5, {0, 128, 1024, 640}},
        {{0, 0, 800, 600}, 40, 30, 0.3125, {0, 0, 800, 600}},
        {{100, 50, 612, 306}, 16, 16, 0.25, {228, 50, 484, 306}},
        {kArea, 0, 16, 0.0, {0, 0, 0, 0}},
        {{0, 0, 0, 768}, 32, 16, 0.0, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        OverviewPanel panel;
        panel.Layout(c.area, c.columns, c.rows);
        EXPECT_EQ(panel.Scale(), c.scale) << c.columns << "x" << c.rows;
        EXPECT_EQ(Text(panel.PanelRect()), Text(c.panel)) << c.columns << "x" << c.rows;
    }
}

TEST(OverviewGeometry, TransformsBothWays) {
    OverviewPanel panel;
    panel.Layout(kArea, 32, 16);
    const struct {
        int32_t mapX, mapY, panelX, panelY;
    } toPanel[] = {{0, 0, 0, 128}, {100, 200, 50, 228}, {3, 5, 1, 130}, {2047, 1023, 1023, 639}};
    for (const auto& c : toPanel) {
        int32_t x = -1, y = -1;
        panel.MapToPanel(c.mapX, c.mapY, &x, &y);
        EXPECT_EQ(x, c.panelX) << c.mapX;
        EXPECT_EQ(y, c.panelY) << c.mapY;
    }
    const struct {
        int32_t panelX, panelY, mapX, mapY;
    } toMap[] = {{0, 128, 0, 0}, {50, 228, 100, 200}, {1, 129, 2, 2}, {1023, 639, 2046, 1022}};
    for (const auto& c : toMap) {
        int32_t x = -1, y = -1;
        panel.PanelToMap(c.panelX, c.panelY, &x, &y);
        EXPECT_EQ(x, c.mapX) << c.panelX;
        EXPECT_EQ(y, c.mapY) << c.panelY;
    }
    Rect r{10, 20, 100, 200};
    panel.MapRectToPanel(&r);
    EXPECT_EQ(Text(r), "5,138,50,228");
}

// The element of a click lies on the tile's diagonal and follows x alone:
// a panel tile is 32 pixels wide, an element column 8.
TEST_F(PanelMap, OverviewClickPicksTheDiagonalElementByX) {
    OverviewPanel panel;
    panel.Layout(kArea, 32, 16);
    const struct {
        int32_t x, y;
        int tile, element;
    } cases[] = {
        {0, 128, 0, 0},      {7, 159, 0, 0},     {8, 128, 0, 5},     {15, 150, 0, 5},   {16, 135, 0, 10},
        {24, 128, 0, 15},    {31, 159, 0, 15},   {31, 160, 32, 15},  {32, 128, 1, 0},   {41, 200, 65, 5},
        {-20, 100, 0, 0},    {2000, 700, 511, 15},
    };
    for (const auto& c : cases) {
        int tile = -1, element = -1;
        ASSERT_TRUE(panel.PanelToTileElement(c.x, c.y, &tile, &element)) << c.x << "," << c.y;
        EXPECT_EQ(tile, c.tile) << c.x << "," << c.y;
        EXPECT_EQ(element, c.element) << c.x << "," << c.y;
    }
    OverviewPanel empty;
    empty.Layout(kArea, 0, 0);
    int tile = 7, element = 7;
    EXPECT_FALSE(empty.PanelToTileElement(10, 140, &tile, &element));
    EXPECT_EQ(tile, 7);
    EXPECT_FALSE(empty.OnClick(10, 140, 0));
}

TEST(LastSeen, AlphaFadesOverThreeHundredTenths) {
    const struct {
        int32_t now, seen;
        int alpha;
    } cases[] = {{1000, 1000, 128}, {1150, 1000, 64}, {1225, 1000, 32}, {1299, 1000, 1},
                 {1300, 1000, 0},   {1301, 1000, -1}, {1400, 1000, -1}, {1000, 1010, 128}};
    for (const auto& c : cases) EXPECT_EQ(LastSeenAlpha(c.now, c.seen), c.alpha) << c.now - c.seen;
}

// Teams of either side beyond their first 21 get no marker.
TEST_F(PanelMap, TheTwentySecondTeamHasNoMarker) {
    LoadBank();
    MakeTeams(0, 25, 0);
    units_.battle.localSide = 0;
    units_.battle.battlePhase = true;
    OverviewPanel panel;
    panel.Layout(kArea, 32, 16);
    panel.UpdateMarkers();
    // Team t stands at tile t, element 5: map (64 t + 24, 24), panel (32 t + 12, 140).
    EXPECT_TRUE(panel.Marker(0, 20).shown);
    EXPECT_EQ(panel.Marker(0, 20).point, (ViewPoint{652, 140}));
    EXPECT_EQ(panel.Marker(0, 20).alpha, 255);
    EXPECT_EQ(panel.FindTeamMarkerAt(652, 140), &units_.sides[0].teams[20]);
    EXPECT_EQ(panel.FindTeamMarkerAt(684, 140), nullptr);
    EXPECT_EQ(panel.FindTeamMarkerAt(12, 140), &units_.sides[0].teams[0]);
    EXPECT_EQ(panel.FindTeamMarkerAt(12, 160), nullptr);
}

// An enemy team the player does not see keeps a marker at its last-seen
// place (tile 40: panel (268, 172)) fading with the time since: half the
// starting alpha after 150 tenths, 0 at 300, gone after.
TEST_F(PanelMap, AnUnseenEnemyFadesAtItsLastSeenPlace) {
    MakeTeams(1, 1, 0);
    BattleTeam& enemy = units_.sides[1].teams[0];
    enemy.spotted = 0;
    enemy.lastSeenTime = 1000;
    enemy.lastSeenTile = 40;
    enemy.lastSeenElement = 5;
    units_.battle.localSide = 0;
    units_.battle.battlePhase = true;
    OverviewPanel panel;
    panel.Layout(kArea, 32, 16);
    const struct {
        int32_t clock;
        bool shown;
        int alpha;
    } cases[] = {{1000, true, 128}, {1150, true, 64}, {1300, true, 0}, {1301, false, 0}};
    for (const auto& c : cases) {
        units_.battle.clock = c.clock;
        panel.UpdateMarkers();
        const OverviewTeamMarker& m = panel.Marker(1, 0);
        EXPECT_EQ(m.shown, c.shown) << c.clock;
        EXPECT_EQ(m.alpha, c.alpha) << c.clock;
        if (c.shown) EXPECT_EQ(m.point, (ViewPoint{268, 172})) << c.clock;
    }
    // Seen again: at its own place, opaque.
    enemy.spotted = 3;
    panel.UpdateMarkers();
    EXPECT_EQ(panel.Marker(1, 0).point, (ViewPoint{12, 140}));
    EXPECT_EQ(panel.Marker(1, 0).alpha, 255);
}

TEST(InsetGeometry, ScaleIsARealNumber) {
    const struct {
        int w, h, columns, rows;
        double scale;
    } cases[] = {{172, 172, 32, 16, 0.083984375}, {200, 100, 32, 16, 0.09765625}, {172, 172, 16, 16, 0.16796875},
                 {0, 100, 32, 16, 0.0},           {100, 100, 0, 16, 0.0},         {100, 100, 16, -1, 0.0}};
    for (const auto& c : cases) EXPECT_EQ(InsetMapScale(c.w, c.h, c.columns, c.rows), c.scale) << c.w << "x" << c.h;
}

// A tile on the inset is scale x 64 = 6.25 pixels here.
TEST(InsetGeometry, TileUnderAnOffsetIsClampedToTheMap) {
    const struct {
        int offset;
        double scale;
        int count, index;
    } cases[] = {{0, 0.09765625, 32, 0},   {6, 0.09765625, 32, 0},   {7, 0.09765625, 32, 1},
                 {-3, 0.09765625, 32, 0},  {199, 0.09765625, 32, 31}, {250, 0.09765625, 32, 31},
                 {10, 0.0, 32, -1},        {10, 0.09765625, 0, -1}};
    for (const auto& c : cases) EXPECT_EQ(InsetTileIndex(c.offset, c.scale, c.count), c.index) << c.offset;
}

TEST(BridgePanelDisplay, FrameTextAndColour) {
    BridgePanelState counting;
    counting.exists = 1;
    counting.side = 0;
    counting.active = 1;
    counting.nextAttempt = 600;
    BridgePanelState ready = counting;
    ready.ready = 1;
    BridgePanelState spent = counting;
    spent.active = 0;
    const struct {
        const BridgePanelState* state;
        int32_t clock;
        bool requested;
        int frame;
    } frames[] = {{&counting, 100, false, 0}, {&counting, 599, false, 0}, {&counting, 600, false, 2},
                  {&ready, 100, false, 2},    {&spent, 700, false, 1},    {&counting, 700, true, 1}};
    for (const auto& c : frames)
        EXPECT_EQ(BridgePanelFrame(*c.state, c.clock, c.requested), c.frame) << c.clock;

    const struct {
        int frame;
        int32_t next, clock;
        const char* text;
    } texts[] = {{0, 600, 100, "00:50"}, {0, 10000, 0, "16:40"}, {0, 40000, 0, "06:40"},
                 {0, 100, 200, "00:00"}, {2, 600, 700, "00:00"}, {1, 0, 0, "00:00"}};
    for (const auto& c : texts) EXPECT_EQ(BridgePanelText(c.frame, c.next, c.clock), c.text) << c.next - c.clock;

    const struct {
        int frame;
        int32_t clock;
        int colour;
    } colours[] = {{0, 15, 249}, {2, 15, 24}, {2, 20, 249}, {1, 35, 24}, {1, 49, 249}};
    for (const auto& c : colours) EXPECT_EQ(BridgePanelTextColour(c.frame, c.clock), c.colour) << c.clock;
}

namespace {

// The strategic map of an operation: every demolition attempt fails and
// allows the next one 50 tenths later.
class FakeBridgeMap : public BattleStrategicHooks {
public:
    bool DemolishBridge(int) override {
        ++attempts;
        return false;
    }
    int GetBridgeTimer(int) override { return 50; }
    int attempts = 0;
};

class BridgeClick : public PanelMap {
protected:
    void SetUp() override {
        PanelMap::SetUp();
        LoadBank();
        previousState_ = SetCurrentBattleState(&state_);
        state_.gameKind = 2;
        MakeBridgePanel(0, 100);
        InstallStrategicMapHooks(&strategic_);
        GameStateHolder::CreateNew();
        units_.battle.localSide = 0;
        units_.battle.battlePhase = true;
        units_.battle.clock = 150;
    }
    void TearDown() override {
        GameStateHolder::Free();
        InstallStrategicMapHooks(nullptr);
        SetCurrentBattleState(previousState_);
        PanelMap::TearDown();
    }

    BattleState state_;
    BattleState* previousState_ = nullptr;
    FakeBridgeMap strategic_;
};

}  // namespace

// The panel (140 x 40) lies 852 pixels right of the screen's left, 4 below
// the HUD bar's top: {852, 586, 992, 626}. Its left 66 pixels take no click,
// nor does a right-button press, nor any click before the time.
TEST_F(BridgeClick, LeftSixtySixPixelsAndTheRightButtonTakeNothing) {
    BridgePanel panel;
    panel.Make(kArea, kArea, Rect{594, 582, 1024, 768}, 0, true);
    ASSERT_EQ(Text(panel.PanelRect()), "852,586,992,626");
    EXPECT_FALSE(panel.IsAtBottom());
    EXPECT_FALSE(panel.OnClick(852 + 65, 600, 0));
    EXPECT_FALSE(panel.OnClick(900, 600, kModRightButton));
    EXPECT_FALSE(panel.OnClick(900, 626, 0));
    EXPECT_EQ(strategic_.attempts, 0);
    EXPECT_TRUE(panel.OnClick(852 + 66, 600, 0));
    EXPECT_EQ(strategic_.attempts, 1);
    // The failed attempt put the next one 50 tenths ahead: counting down again.
    EXPECT_EQ(state_.bridgePanel.nextAttempt, 200);
    EXPECT_FALSE(panel.OnClick(900, 600, 0));
    EXPECT_EQ(strategic_.attempts, 1);
    units_.battle.clock = 200;
    EXPECT_TRUE(panel.OnClick(991, 625, 0));
    EXPECT_EQ(strategic_.attempts, 2);
}

// On a wider screen the HUD bar lies in the bottom-right corner and the
// panel keeps its place in the bar (172 pixels left of the bar's right end),
// clear of the info panel at the bar's left.
TEST_F(BridgeClick, OnAWiderScreenItKeepsItsPlaceInTheHudBar) {
    const struct Case {
        Rect screen, bar;
        const char* rect;
    } cases[] = {
        {Rect{0, 0, 1024, 768}, Rect{594, 582, 1024, 768}, "852,586,992,626"},
        {Rect{0, 0, 1280, 1024}, Rect{850, 838, 1280, 1024}, "1108,842,1248,882"},
        {Rect{0, 0, 1600, 1200}, Rect{1170, 1014, 1600, 1200}, "1428,1018,1568,1058"},
    };
    for (const Case& c : cases) {
        BridgePanel panel;
        panel.Make(c.screen, c.screen, c.bar, 0, true);
        EXPECT_EQ(Text(panel.PanelRect()), c.rect);
        EXPECT_FALSE(panel.IsAtBottom());
    }
}

TEST_F(BridgeClick, OnANarrowScreenItSitsCentredAtTheViewsBottom) {
    BridgePanel panel;
    panel.Make(Rect{0, 0, 800, 600}, Rect{0, 0, 800, 600}, Rect{370, 414, 800, 600}, 0, true);
    EXPECT_EQ(Text(panel.PanelRect()), "330,560,470,600");
    EXPECT_TRUE(panel.IsAtBottom());
    BridgePanel other;
    other.Make(kArea, kArea, Rect{594, 582, 1024, 768}, 0, false);
    EXPECT_FALSE(other.OnClick(900, 600, 0));
    EXPECT_EQ(strategic_.attempts, 0);
}

// A 60 x 59 marker centred on the point's screen position, clipped to the
// view; the source cell (facing x 60) shrinks by what was clipped.
TEST(FacingMarkerRect, ClippedToTheViewWithItsSourceCell) {
    ResetViewHooks();
    ResetViewState();
    SetViewMapSize(2048, 2048);
    PlaceView(Rect{0, 0, 256, 128}, 100, 200);
    FacingMarker marker;
    const struct {
        int32_t x, y;
        int facing;
        Rect screen, source;
    } cases[] = {
        {228, 264, 0, {98, 35, 158, 94}, {0, 0, 60, 59}},
        {110, 210, 2, {0, 0, 40, 40}, {140, 19, 180, 59}},
        {340, 320, 7, {210, 91, 256, 128}, {420, 0, 466, 37}},
    };
    for (const auto& c : cases) {
        Rect screen{}, source{};
        ASSERT_TRUE(marker.GetRect(c.x, c.y, c.facing, &screen, &source)) << c.x;
        EXPECT_EQ(Text(screen), Text(c.screen)) << c.x;
        EXPECT_EQ(Text(source), Text(c.source)) << c.x;
    }
    Rect screen{};
    EXPECT_FALSE(marker.GetRect(228, 264, 8, &screen, nullptr));
    EXPECT_FALSE(marker.GetRect(228, 264, -1, &screen, nullptr));
    EXPECT_FALSE(marker.GetRect(1000, 1000, 0, &screen, nullptr));
    ResetViewState();
}

// --- drawing ----------------------------------------------------------------------------

#include "../../gfx/DrawingFixture.h"
#include "gfx/DrawRecorder.h"
#include "gfx/GraphicsPort.h"
#include "gfx/ResourceArchive.h"

namespace {

std::string OverviewTitleForTest(int) { return "Test Map"; }

// The device on a 256 x 128 window, the kit's bank and image archive, a map
// of 8 x 4 tiles shown whole on the overview at scale 0.5.
class PanelDrawing : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        ASSERT_TRUE(LoadGadgetBankFile((std::string(VARNOK_GAME_DIR) + "/Graphics/GameGadg.gdg").c_str(), 1));
        ASSERT_TRUE(OpenImageArchiveFile((std::string(VARNOK_GAME_DIR) + "/Graphics/QVImages.pix").c_str()));
        map_.width = 8;
        map_.height = 4;
        map_.tileCount = 32;
        map_.tiles.resize(32);
        previousMap_ = SetCurrentBattleMap(&map_);
        previousUnits_ = SetCurrentBattleUnits(&units_);
        ResetViewHooks();
        ResetViewState();
        SetViewMapSize(512, 256);
        PlaceView(Rect{0, 0, kWidth, kHeight}, 0, 0);
        GetViewState().screen = Rect{0, 0, kWidth, kHeight};
        InstallOverviewTitleHook(OverviewTitleForTest);
        units_.battle.localSide = 0;
        units_.battle.battlePhase = true;
    }
    void TearDown() override {
        InstallDrawRecorder(nullptr);
        FreeOverviewPanel();
        FreeInsetMap();
        InstallOverviewTitleHook(nullptr);
        ResetViewHooks();
        ResetViewState();
        CloseImageArchive();
        SetCurrentBattleUnits(previousUnits_);
        SetCurrentBattleMap(previousMap_);
        DrawingTest::TearDown();
    }
    BattleTeam& AddTeam(int side, int tile, const char* name) {
        SideUnits& s = units_.sides[side];
        s.teams.emplace_back();
        s.teamsInUse = static_cast<int16_t>(s.teams.size());
        BattleTeam& team = s.teams.back();
        team.id = static_cast<int16_t>(s.teams.size() - 1);
        team.side = static_cast<int8_t>(side);
        team.status = kTeamInPlay;
        team.teamClass = 0;
        team.data.teamType = 0;
        team.tile = static_cast<int16_t>(tile);
        team.element = 5;
        for (int16_t& m : team.data.members) m = -1;
        std::snprintf(team.displayName, sizeof team.displayName, "%s", name);
        return team;
    }
    std::vector<std::string> Record(const std::function<void()>& draw) {
        recorder_.Clear();
        InstallDrawRecorder(&recorder_);
        draw();
        InstallDrawRecorder(nullptr);
        return recorder_.Lines();
    }

    BattleMap map_;
    BattleMap* previousMap_ = nullptr;
    BattleUnits units_;
    BattleUnits* previousUnits_ = nullptr;
    DrawRecorder recorder_;
};

}  // namespace

TEST_F(PanelDrawing, OverviewDrawsTitleMarkersAndNames) {
    AddTeam(0, 0, "Alpha");
    AddTeam(0, 9, "Bravo");
    AddTeam(1, 20, "Hidden");
    MakeOverviewPanel();
    OverviewPanel* panel = TheOverviewPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Text(panel->PanelRect()), "0,0,256,128");
    EXPECT_FALSE(IsFullOverviewOpen());
    EXPECT_TRUE(Record([&] { panel->Draw(true); }).empty());
    SetFullOverviewOpen(true);
    EXPECT_TRUE(IsFullOverviewOpen());
    // The work port's picture first, opaque, at the panel's corner. Alpha
    // stands at map (24, 24), panel (12, 12); Bravo at (88, 88), (44, 44);
    // the other side's team is not seen. Icon 1 (class 0), 16 x 16 cells. A
    // name goes 8 above its marker when 12 pixels stay below the panel's top,
    // else 22 below (Alpha's, then moved into the panel). The title stands
    // below the time bars, which would cover it at the top.
    char name[16];
    std::snprintf(name, sizeof name, "%08x", GetPaletteColor(249, 255));
    const std::string colour = name;
    EXPECT_EQ(Record([&] { panel->Draw(true); }),
              (std::vector<std::string>{
                  "texture \"overview picture\" at=0,0 colour=ffffffff blend=0",
                  "text \"\" rect=1,53,257,71 colour=40000000 size=12 bold=1 format=00000001 text=\"Test Map\"",
                  "text \"\" rect=0,52,256,70 colour=ffc9bf84 size=12 bold=1 format=00000001 text=\"Test Map\"",
                  "frame \"set 88:1\" at=4,4 colour=ffffffff blend=1",
                  "frame \"set 88:1\" at=36,36 colour=ffffffff blend=1",
                  "text \"\" rect=1,23,38,40 colour=40000000 size=10 bold=1 format=00000001 text=\"Alpha\"",
                  "text \"\" rect=0,22,37,39 colour=" + colour + " size=10 bold=1 format=00000001 text=\"Alpha\"",
                  "text \"\" rect=27,25,63,42 colour=40000000 size=10 bold=1 format=00000001 text=\"Bravo\"",
                  "text \"\" rect=26,24,62,41 colour=" + colour + " size=10 bold=1 format=00000001 text=\"Bravo\"",
              }));
    // The overview's transform is the view's while it is open.
    ViewPoint p;
    MapToScreen(88, 88, &p);
    EXPECT_EQ(p, (ViewPoint{44, 44}));
    SetFullOverviewOpen(false);
    MapToScreen(88, 88, &p);
    EXPECT_EQ(p, (ViewPoint{88, 88}));
}

// The inset at the top-left: frame 176 x 176, inner {2, 2, 174, 174}, scale
// min(172 / 4, 172 / 8) / 64 = 0.3359375; no minimap picture in the kit for
// this map, so none is copied.
TEST_F(PanelDrawing, InsetDrawsFrameTeamsAndTheViewRectangle) {
    AddTeam(0, 0, "Alpha");
    AddTeam(0, 9, "Bravo");
    AddTeam(1, 20, "Hidden");
    SetSetting(kSetInsetMap, 1);
    MakeInsetMap(kInsetTopLeft);
    InsetMapPanel* inset = TheInsetMap();
    ASSERT_NE(inset, nullptr);
    EXPECT_EQ(Text(inset->PanelRect()), "0,0,176,176");
    EXPECT_EQ(Text(inset->InnerRect()), "2,2,174,174");
    EXPECT_EQ(inset->Scale(), 0.3359375);
    EXPECT_TRUE(Record([&] { inset->Draw(false); }).empty());
    // Alpha at map (24, 24) is inset (10, 10), Bravo at (88, 88) (31, 31): a
    // square of four 2-pixel lines each in colour 152; the other side's team
    // is not seen. The view {0, 0, 256, 128} is {2, 2, 88, 45}, colour 189.
    auto line = [](int x1, int y1, int x2, int y2, int colour) {
        char text[120];
        std::snprintf(text, sizeof text, "line \"\" from=%d,%d to=%d,%d colour=%08x width=2 pattern=ffffffff", x1, y1,
                      x2, y2, GetPaletteColor(static_cast<uint8_t>(colour), 255));
        return std::string(text);
    };
    EXPECT_EQ(Record([&] { inset->Draw(true); }),
              (std::vector<std::string>{
                  "frame \"set 11:0\" at=0,0 colour=ffffffff blend=1",
                  line(8, 8, 12, 8, 152), line(8, 9, 12, 9, 152), line(8, 10, 12, 10, 152), line(8, 11, 12, 11, 152),
                  line(29, 29, 33, 29, 152), line(29, 30, 33, 30, 152), line(29, 31, 33, 31, 152),
                  line(29, 32, 33, 32, 152),
                  line(2, 2, 88, 2, 189), line(88, 2, 88, 45, 189), line(2, 45, 88, 45, 189), line(2, 2, 2, 45, 189),
              }));
    // Hidden by the setting, or while the overview is open: nothing.
    SetSetting(kSetInsetMap, 0);
    ApplyInsetMapSetting();
    EXPECT_FALSE(inset->IsVisible());
    EXPECT_TRUE(Record([&] { inset->Draw(true); }).empty());
    EXPECT_FALSE(inset->OnClick(40, 40, 0));
}

// A click on the inset takes the tile under it (6, 3: tile 30) as the view's
// centre at element 5, map (408, 216): the view snaps to {256, 128, 512, 256}.
// A right-button press is taken without moving the view; a click outside is
// not taken.
TEST_F(PanelDrawing, InsetClickCentresTheViewOnTheTileUnderIt) {
    AddTeam(0, 0, "Alpha");
    SetSetting(kSetInsetMap, 1);
    MakeInsetMap(kInsetTopLeft);
    InsetMapPanel* inset = TheInsetMap();
    ASSERT_NE(inset, nullptr);
    EXPECT_FALSE(inset->OnClick(200, 40, 0));
    EXPECT_TRUE(inset->OnClick(136, 70, kModRightButton));
    EXPECT_EQ(Text(GetViewState().viewMap), "0,0,256,128");
    EXPECT_TRUE(inset->OnClick(136, 70, 0));
    EXPECT_EQ(Text(GetViewState().viewMap), "256,128,512,256");
}

// The tile markers stand in the overview's work port: the left cell of
// picture 12 on a tile with the hinder flag at load, the right cell over it
// once the flag is cleared. Tile 9's element 5 is panel (44, 44).
TEST_F(PanelDrawing, TileMarkersFollowTheHinderFlag) {
    map_.tiles[9].hinderFlag = 1;
    EXPECT_EQ(Record([] { MakeOverviewPanel(); }),
              (std::vector<std::string>{
                  "texture \"panel 12\" at=39,39 src=0,0,10,10 colour=ffffffff blend=1 target=surface"}));
    map_.tiles[9].hinderFlag = 0;
    EXPECT_EQ(Record([] { RedrawOverviewTileMarker(9); }),
              (std::vector<std::string>{
                  "texture \"panel 12\" at=39,39 src=10,0,20,10 colour=ffffffff blend=1 target=surface"}));
    FreeOverviewPanel();
    EXPECT_TRUE(Record([] { RedrawOverviewTileMarker(9); }).empty());
}

// While the panel is open a click on an own team's marker selects it, and a
// click on empty ground forgets the selected team; outside the panel, or
// with the panel closed, nothing is taken.
TEST_F(PanelMap, OverviewClickSelectsOwnTeams) {
    LoadBank();
    MakeTeams(0, 2, 0);
    units_.battle.localSide = 0;
    units_.battle.battlePhase = true;
    OverviewPanel panel;
    panel.Layout(kArea, 32, 16);
    EXPECT_FALSE(panel.OnClick(44, 140, 0));
    panel.SetOpen(true);
    EXPECT_TRUE(panel.OnClick(44, 140, 0));
    EXPECT_EQ(GetSelectedTeam(), &units_.sides[0].teams[1]);
    EXPECT_FALSE(panel.OnClick(500, 700, 0));
    EXPECT_EQ(GetSelectedTeam(), &units_.sides[0].teams[1]);
    EXPECT_TRUE(panel.OnClick(500, 300, 0));
    EXPECT_EQ(GetSelectedTeam(), nullptr);
}

// On a screen narrower than 852 + 140 the panel sits centred at the view's
// bottom, {58, 88, 198, 128}, its time's box inside it: frame 0 while counting down with the time left
// (60 tenths: "00:06") in colour 249, frame 2 with "00:00" once the time has
// come, in colour 24 in an odd second of the clock.
TEST_F(PanelDrawing, BridgePanelDrawsItsFrameAndTime) {
    BattleState state;
    BattleState* previous = SetCurrentBattleState(&state);
    MakeBridgePanel(0, 100);
    units_.battle.clock = 40;
    MakeBridgePanelView(true, 0, true);
    BridgePanel* panel = TheBridgePanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Text(panel->PanelRect()), "58,88,198,128");
    auto text = [](const char* time, int colour) {
        char line[160];
        std::snprintf(line, sizeof line,
                      "text \"\" rect=68,106,148,132 colour=%08x size=14 bold=1 format=00000024 text=\"%s\"",
                      GetPaletteColor(static_cast<uint8_t>(colour), 255), time);
        return std::string(line);
    };
    EXPECT_EQ(Record([&] { panel->Draw(nullptr); }),
              (std::vector<std::string>{"frame \"set 86:0\" at=58,88 colour=ffffffff blend=1", text("00:06", 249)}));
    units_.battle.clock = 110;
    EXPECT_EQ(Record([&] { panel->Draw(nullptr); }),
              (std::vector<std::string>{"frame \"set 86:2\" at=58,88 colour=ffffffff blend=1", text("00:00", 24)}));
    FreeBridgePanelView();
    EXPECT_EQ(TheBridgePanel(), nullptr);
    SetCurrentBattleState(previous);
}

// --- scale 0, the overview's orders, the facing markers' pictures, a missing picture ---

#include "battle/ai/orders/OrderNodes.h"
#include "battle/view/PanelBitmap.h"
#include "core/AppServices.h"
#include "core/Errors.h"
#include "core/ResourceLibrary.h"
#include "platform/msgbox.h"
#include "platform/process.h"

// A map without tiles gives the inset scale 0: the panel draws nothing, not
// even its frame, and takes no click.
TEST_F(PanelDrawing, InsetOfAnEmptyMapDrawsNothing) {
    map_.width = 0;
    map_.height = 0;
    map_.tileCount = 0;
    map_.tiles.clear();
    SetSetting(kSetInsetMap, 1);
    MakeInsetMap(kInsetTopLeft);
    InsetMapPanel* inset = TheInsetMap();
    ASSERT_NE(inset, nullptr);
    EXPECT_EQ(inset->Scale(), 0.0);
    EXPECT_TRUE(Record([&] { inset->Draw(true); }).empty());
    EXPECT_FALSE(inset->OnClick(40, 40, 0));
}

// The selected team (Alpha, panel (12, 12)) shows its orders of the active
// list once the battle has begun: a move through map (200, 100) and
// (300, 200), panel (100, 50) and (150, 100), in colour 152 with waypoint
// cells 0 and 1 of picture 19 (12 x 12); a fast move to (500, 240), panel
// (250, 120), in colour 168; an order without waypoints as cell 85 - 83 = 2
// of picture 17 (14 x 14) at its point (400, 40), panel (200, 20). Another
// team's order and the submitted list show nothing.
TEST_F(PanelDrawing, OverviewDrawsTheSelectedTeamsOrders) {
    AddTeam(0, 0, "Alpha");
    AddTeam(0, 9, "Bravo");
    BattleTeam* alpha = &units_.sides[0].teams[0];
    BattleTeam* bravo = &units_.sides[0].teams[1];
    CreateOrderLists();
    MakeOrderMarkerBitmaps();
    auto add = [](OrderNodeList* list, BattleTeam* team, int kind) {
        std::unique_ptr<OrderNode> node = NewOrderNode();
        OrderNode* raw = node.get();
        raw->kind = kind;
        raw->team = team;
        raw->teamId = team->id;
        raw->side = static_cast<uint8_t>(team->side);
        AppendOrderNode(list, std::move(node));
        return raw;
    };
    OrderNode* move = add(GetActiveOrderList(), alpha, 0);
    move->waypointCount = 2;
    move->waypoints[0] = PixelPoint{200, 100};
    move->waypoints[1] = PixelPoint{300, 200};
    OrderNode* fast = add(GetActiveOrderList(), alpha, 1);
    fast->waypointCount = 1;
    fast->waypoints[0] = PixelPoint{500, 240};
    OrderNode* fire = add(GetActiveOrderList(), alpha, 7);
    fire->targetX = 400;
    fire->targetY = 40;
    fire->markerPicture = 85;
    OrderNode* others = add(GetActiveOrderList(), bravo, 7);
    others->targetX = 100;
    others->targetY = 100;
    others->markerPicture = 84;
    OrderNode* submitted = add(SubmittedOrderList(), alpha, 7);
    submitted->targetX = 60;
    submitted->targetY = 60;
    submitted->markerPicture = 84;
    SelectTeam(alpha);
    MakeOverviewPanel();
    SetFullOverviewOpen(true);
    auto line = [](int x1, int y1, int x2, int y2, int colour) {
        char text[120];
        std::snprintf(text, sizeof text, "line \"\" from=%d,%d to=%d,%d colour=%08x width=2 pattern=ffffffff", x1, y1,
                      x2, y2, GetPaletteColor(static_cast<uint8_t>(colour), 255));
        return std::string(text);
    };
    std::vector<std::string> drawn;
    for (const std::string& l : Record([] { TheOverviewPanel()->Draw(true); }))
        if (l.rfind("line ", 0) == 0 || l.find("\"panel 1") != std::string::npos) drawn.push_back(l);
    EXPECT_EQ(drawn, (std::vector<std::string>{
                         line(12, 12, 100, 50, 152),
                         line(100, 50, 150, 100, 152),
                         "texture \"panel 19\" at=94,44 src=0,0,12,12 colour=ffffffff blend=1",
                         "texture \"panel 19\" at=144,94 src=12,0,24,12 colour=ffffffff blend=1",
                         line(12, 12, 250, 120, 168),
                         "texture \"panel 19\" at=244,114 src=0,0,12,12 colour=ffffffff blend=1",
                         "texture \"panel 17\" at=193,13 src=28,0,42,14 colour=ffffffff blend=1",
                     }));
    DeselectTeam();
    FreeOrderMarkerBitmaps();
    FreeOrderLists();
}

// The facing markers' hit test reads the first picture of the kit: pixel
// (29, 10) of picture 4 is magenta (the body), (29, 48) white (transparent),
// (168, 29) magenta in cell 2; (39, 19) is white in picture 4 and magenta in
// picture 6. A marker at map (100, 60) lies at {70, 31, 130, 90}; one at
// map (20, 60) is clipped to {0, 31, 50, 90} with its source from x 10.
TEST_F(PanelDrawing, FacingMarkersHitTheirPicturesBody) {
    MakeFacingMarkers();
    const FacingMarker* defend = FacingMarkerForOrderKind(5);
    const FacingMarker* hide = FacingMarkerForOrderKind(6);
    ASSERT_NE(defend, nullptr);
    ASSERT_NE(hide, nullptr);
    const struct {
        const FacingMarker* marker;
        int32_t x, y;
        int facing, pointerX, pointerY;
        bool hit;
    } cases[] = {
        {defend, 100, 60, 0, 99, 41, true},  {defend, 100, 60, 0, 99, 79, false}, {defend, 100, 60, 0, 109, 50, false},
        {hide, 100, 60, 0, 109, 50, true},   {defend, 100, 60, 2, 118, 60, true},  {defend, 100, 60, 0, 130, 41, false},
        {defend, 20, 60, 0, 19, 41, true},   {defend, 20, 60, 0, 19, 79, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.marker->HitTest(c.x, c.y, c.facing, c.pointerX, c.pointerY), c.hit)
            << c.x << " facing " << c.facing << " at " << c.pointerX << "," << c.pointerY;
    FreeFacingMarkers();
    EXPECT_EQ(FacingMarkerForOrderKind(5), nullptr);
}

// The view draws the defend and hide orders' facing markers with the scene,
// as overlay items over the map (depth 10), not straight onto the screen
// under it: Alpha's Defend (command 11) facing 2 at its point (88, 88) as
// frame 33 + 2 of set 3; Bravo's Hide facing 5 at map (8, 8), whose marker
// {-22, -21, 38, 38} the view's edge clips to {0, 0, 38, 38}, as frame 8 + 5
// moved by what was clipped, (30, 29). The overview map draws them itself:
// nothing while it is open.
TEST_F(PanelDrawing, TheViewDrawsFacingMarkersOverTheMap) {
    ASSERT_TRUE(ParseSpriteSet(&GetSpriteBank().slots[3], drawing_formats::WritePlainTerrainSet(0x7FFF), 2));
    InitOverlayPool();
    MakeFacingMarkers();
    AddTeam(0, 9, "Alpha");
    AddTeam(0, 0, "Bravo");
    BattleTeam& alpha = units_.sides[0].teams[0];
    BattleTeam& bravo = units_.sides[0].teams[1];
    bravo.element = 0;
    CreateOrderLists();
    auto add = [](BattleTeam& team, int kind, int command, int facing) {
        std::unique_ptr<OrderNode> node = NewOrderNode();
        node->kind = kind;
        node->commandType = command;
        node->direction = static_cast<uint8_t>(facing);
        node->team = &team;
        node->teamId = team.id;
        node->side = static_cast<uint8_t>(team.side);
        AppendOrderNode(GetActiveOrderList(), std::move(node));
    };
    add(alpha, 5, 11, 2);
    add(bravo, 6, 13, 5);
    auto items = [] {
        std::vector<std::vector<int>> rows;
        for (int i = 0; i < OverlayItemCount(); ++i) {
            const OverlayItem& it = *OverlayItemAt(i);
            rows.push_back({it.kind, it.spriteSet, it.frame, it.depth, it.x, it.y});
        }
        return rows;
    };
    ResetOverlayList();
    EXPECT_TRUE(Record([] { DrawOrderMarkers(); }).empty());
    EXPECT_EQ(items(), (std::vector<std::vector<int>>{{kOverlaySpriteFrame, 3, 35, 10, 88, 88},
                                                      {kOverlaySpriteFrame, 3, 13, 10, 30, 29}}));
    MakeOverviewPanel();
    SetFullOverviewOpen(true);
    ResetOverlayList();
    DrawOrderMarkers();
    EXPECT_EQ(OverlayItemCount(), 0);
    SetFullOverviewOpen(false);
    FreeOrderLists();
    FreeFacingMarkers();
    FreeOverlayPool();
    GetSpriteBank().slots[3] = SpriteSetSlot{};
}

// A panel picture the image archive cannot give ends the game through the
// fatal path with string 2051 and a failure code.
TEST_F(PanelDrawing, AMissingPanelPictureIsFatalWith2051) {
    std::string error;
    ASSERT_TRUE(LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error)) << error;
    CloseImageArchive();
    std::vector<std::string> boxes;
    ResetErrorStateForTests();
    SetMessageBoxAnswerProvider([&](const MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return kIdOk;
    });
    PanelBitmap picture;
    int code = 0;
    try {
        picture.InitMarker(kOrderMarkerPicture, kOrderMarkerCell);
    } catch (const ProcessExitRequest& e) {
        code = e.code;
    }
    SetMessageBoxAnswerProvider({});
    ResetErrorStateForTests();
    SetExitCode(0);
    UnloadResourceLibrary();
    EXPECT_EQ(code, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "A drawing surface for the battle panels could not be made. Please restart the game.");
    EXPECT_FALSE(picture.IsLoaded());
}
