// The strategic map view as data: tile frames and colours, arrow frames and
// colours, the tiles, arrows and icons built from a small strategic map,
// centring, scrolling bounds, the map point of a screen point and the edge
// scrolling's zones and timing on a fake clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../StrategicFixture.h"
#include "../../core/FilesTestSupport.h"
#include "strategic/screens/StrategicLayout.h"
#include "strategic/screens/StrategicMapView.h"
#include "core/Settings.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "ui/GadgetBank.h"
#include "ui/ScreenManager.h"
#include "ui/PointerMode.h"

namespace {

constexpr uint32_t kHighlight = 0x60FFFF00;
const StrategicTints kTints{0x80404040, 0x600000FF, 0x60FF0000, kHighlight};

TEST(StrategicMapView, TileFramesAndColours) {
    const int owners[][2] = {{0, 3}, {1, 2}, {2, 1}, {255, 0}, {3, 4}, {254, 4}, {-1, 4}};
    for (const auto& o : owners) EXPECT_EQ(TileFrameOfOwner(o[0]), o[1]) << o[0];

    StrategicTints clear = kTints;
    clear.disabled = clear.highlight = kTintNone;
    const struct Case {
        int frame;
        bool highlighted;
        int sideByte;
        const StrategicTints* tints;
        bool drawn;
        uint32_t colour;
    } cases[] = {
        {4, false, 1, &kTints, true, 0x80404040},
        {4, true, 1, &kTints, true, 0x80404040},
        {4, false, 0, &clear, true, 0x20000000},  // no colour of its own: the faint shade
        {4, false, 1, &clear, true, 0x00FFFFFF},
        {2, false, 0, &kTints, true, 0x20000000},
        {0, false, 3, &kTints, true, 0x00FFFFFF},
        {3, true, 0, &kTints, true, kHighlight},
        {1, true, 0, &clear, true, 0x20000000},
        {5, false, 0, &kTints, false, 0},
        {-1, false, 0, &kTints, false, 0},
    };
    for (const Case& c : cases) {
        uint32_t colour = 0;
        EXPECT_EQ(TileColour(c.frame, c.highlighted, c.sideByte, *c.tints, &colour), c.drawn) << c.frame;
        if (c.drawn) {
            EXPECT_EQ(colour, c.colour) << c.frame << " " << c.highlighted << " " << c.sideByte;
        }
    }
}

TEST(StrategicMapView, ArrowFramesAndColours) {
    // frames: bit 0 picture frame 0, bit 1 picture frame 1.
    const struct Case {
        int c, copy;
        bool highlighted;
        ArrowDraw draw;
    } cases[] = {
        {0, 0, false, {0, 0}},
        {1, 0, false, {1, 0x600000FF}},
        {2, 0, false, {2, 0x600000FF}},
        {3, 1, false, {3, 0x600000FF}},
        {4, 0, false, {1, 0x60FF0000}},
        {5, 0, false, {2, 0x60FF0000}},
        {6, 0, false, {3, 0x60FF0000}},
        {7, 0, false, {1, 0x408080FF}},
        {8, 1, false, {2, 0xC08080C0}},
        {12, 0, false, {3, 0x408080FF}},
        {13, 0, false, {0, 0}},
        {-1, 0, false, {0, 0}},
        {4, 1, true, {1, kHighlight}},
        {9, 1, true, {3, kHighlight}},
    };
    for (const Case& c : cases) {
        const ArrowDraw d = ArrowDrawOf(c.c, c.copy, c.highlighted, kTints);
        EXPECT_EQ(d.frames, c.draw.frames) << c.c;
        if (d.frames != 0) {
            EXPECT_EQ(d.colour, c.draw.colour) << c.c;
        }
    }
}

// Three maps in a triangle (owners 0, 1, 2; homes 0, 1, 4): side 0's BG on
// map 0 moving to map 1, side 1's BG on map 1, side 1's garrison on map 2.
class MapViewFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Settings of their own, in a folder of the test's, with the Scroll
        // setting at 0 (steps x 1; its default 2 would make them x 4).
        CheckRegistryKeyIn(settings_ / "config");
        ResetSettingsForTests();
        SetSetting(kSetScroll, 0);
        f.Node(0, 0, 0).Node(1, 1, 1).Node(2, 2, 4);
        f.Connect(0, 1).Connect(1, 2).Connect(0, 2);
        own = f.BG(0, 1);
        other = f.BG(1, 1);
        garrison = f.Garrison(1, 2);
        ASSERT_TRUE(f.Build());
        f.Place(own, 0);
        f.Place(other, 1);
        if (f.NodeOf(2).bg[2] != garrison) f.Place(garrison, 2);
        f.NodeOf(0).moveTarget[0] = 1;

        StratMapLayout lines;
        lines.centreCoords = {"310,430", "720,310", "1130,520"};
        lines.tileCoords = {"160,300,300,260", "560,160,320,300", "980,380,300,280"};
        lines.arrowCoords = {"440,330,140,60", "860,380,140,80", "470,440,500,70"};
        lines.holderCoords = {"498,320,24,24", "918,380,24,24", "708,500,24,24"};
        lines.tintColours = {"0x80404040", "0x600000FF", "0x60FF0000", "0x60FFFF00"};
        lines.offsetCoords = {"8,-40,32,32", "44,-40,16,16", "44,-22,16,16", "44,-4,16,16", "8,-6,20,10",
                              "-12,30,24,24", "-16,-84,32,32", "-48,30,24,24", "-40,-40,32,32"};
        BuildStrategicLayout(lines, gMaps, gCampaignRules, nullptr, &layout);
    }
    void TearDown() override { ResetSettingsForTests(); }
    void BuildView(const StrategicViewTurn& turn, int width = 1400, int height = 840) {
        view.BuildWithPictureSize(layout, f.map.get(), turn, 0, 0, width, height);
    }

    ScopedTempDir settings_;
    StrategicFixture f;
    int own = -1, other = -1, garrison = -1;
    StrategicScreenLayout layout;
    StrategicMapView view;
};

struct IconRow {
    int image, frame;
    Rect rect;
    bool enabled, movable;
    int value;
};

void ExpectIcons(const std::vector<MapViewItem>& icons, const std::vector<IconRow>& rows) {
    ASSERT_EQ(icons.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const MapViewItem& a = icons[i];
        const IconRow& r = rows[i];
        const std::string where = "icon " + std::to_string(i);
        EXPECT_EQ(a.imageSet, r.image) << where;
        EXPECT_EQ(a.frame, r.frame) << where;
        EXPECT_EQ(a.rect.left, r.rect.left) << where;
        EXPECT_EQ(a.rect.top, r.rect.top) << where;
        EXPECT_EQ(a.rect.right, r.rect.right) << where;
        EXPECT_EQ(a.rect.bottom, r.rect.bottom) << where;
        EXPECT_EQ(a.enabled, r.enabled) << where;
        EXPECT_TRUE(a.shown) << where;
        EXPECT_EQ(a.movable, r.movable) << where;
        EXPECT_EQ(a.value, r.value) << where;
    }
}

TEST_F(MapViewFixture, TilesArrowsAndIconsOfTheOrderPhase) {
    // Side 1's BG on map 1 is known to side 0; its garrison on map 2 always shows.
    f.NodeOf(1).known[2] = 1;
    BuildView(StrategicViewTurn{0, true, 0});
    ASSERT_EQ(view.tiles.size(), 3u);
    const int frames[3] = {3, 2, 1};
    for (int m = 0; m < 3; ++m) {
        EXPECT_EQ(view.tiles[static_cast<size_t>(m)].frame, frames[m]) << m;
        EXPECT_TRUE(view.tiles[static_cast<size_t>(m)].enabled) << m;
        EXPECT_EQ(view.tiles[static_cast<size_t>(m)].imageSet, 769 + m);
    }
    EXPECT_EQ(view.tiles[1].rect.left, 560);
    EXPECT_EQ(view.tiles[1].rect.bottom, 460);

    // Two copies of three arrows; the second one slot step of side 0's BG
    // icon away (entry 8: x not positive, so 8 to the left, and 8 down).
    ASSERT_EQ(view.arrows.size(), 6u);
    EXPECT_EQ(view.arrows[3].rect.left, 432);
    EXPECT_EQ(view.arrows[3].rect.top, 338);
    EXPECT_EQ(view.arrows[5].imageSet, 259);
    // Side 0's move from map 0 to map 1: connection 0, kind -3 + 4.
    EXPECT_EQ(view.arrows[0].frame, 1);
    EXPECT_TRUE(view.arrows[0].shown);
    for (size_t i = 1; i < 6; ++i) {
        EXPECT_EQ(view.arrows[i].frame, 0) << i;
        EXPECT_FALSE(view.arrows[i].shown) << i;
    }
    ASSERT_EQ(view.holders.size(), 3u);
    EXPECT_EQ(view.holders[2].imageSet, 515);

    ExpectIcons(view.icons, {
                                {833, 0, {270, 390, 302, 422}, true, true, own},
                                // the firepower badges, each with its BG (entry 12 is empty here, entry 4 given)
                                {240, 0, {310, 430, 310, 430}, false, false, own},
                                {241, 0, {298, 460, 322, 484}, false, false, -1},
                                {245, 0, {262, 460, 286, 484}, false, false, -1},
                                {834, 0, {728, 270, 760, 302}, true, false, other},
                                {242, 0, {728, 304, 748, 314}, false, false, other},
                                {243, 0, {708, 340, 732, 364}, false, false, -1},
                                {245, 1, {672, 340, 696, 364}, false, false, -1},
                                {898, 0, {1138, 480, 1170, 512}, true, false, garrison},
                                {242, 0, {1138, 514, 1158, 524}, false, false, garrison},
                                {244, 0, {1118, 550, 1142, 574}, false, false, -1},
                                {245, 2, {1082, 550, 1106, 574}, false, false, -1},
                            });
}

TEST_F(MapViewFixture, OutsideTheOrderPhaseIconsStayStillAndArrowsHidden) {
    BuildView(StrategicViewTurn{1, true, 0});
    for (const MapViewItem& a : view.arrows) EXPECT_FALSE(a.shown);
    ASSERT_FALSE(view.icons.empty());
    EXPECT_EQ(view.icons[0].imageSet, 833);
    EXPECT_FALSE(view.icons[0].movable);

    // Another turn shown: no BG icons of the current turn, the rest stays.
    view.RebuildIcons(f.map.get(), StrategicViewTurn{0, false, 0});
    for (const MapViewItem& i : view.icons) EXPECT_TRUE(i.imageSet == 241 || i.imageSet == 243 ||
                                                        i.imageSet == 244 || i.imageSet == 245) << i.imageSet;
    for (const MapViewItem& a : view.arrows) EXPECT_FALSE(a.shown);

    // A node whose owner lies outside the table: a disabled tile without icons.
    f.NodeOf(1).owner = 7;
    view.RebuildIcons(f.map.get(), StrategicViewTurn{0, true, 0});
    EXPECT_EQ(view.tiles[1].frame, 4);
    EXPECT_FALSE(view.tiles[1].enabled);
    for (const MapViewItem& i : view.icons) EXPECT_NE(i.value, other);
}

TEST_F(MapViewFixture, CentringKeepsTheViewInsideThePicture) {
    const struct Case {
        int width, height, map, left, top;
    } cases[] = {
        {1400, 840, 0, 0, 124},    // near the left edge
        {1400, 840, 1, 220, 4},
        {1400, 840, 2, 400, 214},  // near the right edge
        {1400, 840, -1, 0, 0},     // no such map: centre (0, 0)
        {1400, 840, 64, 0, 0},
        {1000, 612, 2, 0, 0},      // no larger than the view: (0, 0)
        {640, 480, 2, 0, 0},
    };
    for (const Case& c : cases) {
        BuildView(StrategicViewTurn{0, true, 0}, c.width, c.height);
        view.CentreOnMap(c.map);
        int32_t x = -1, y = -1;
        view.GetViewOrigin(&x, &y);
        EXPECT_EQ(x, c.left) << c.width << " map " << c.map;
        EXPECT_EQ(y, c.top) << c.width << " map " << c.map;
        EXPECT_EQ(RectWidth(view.ViewRect()), 1000);
        EXPECT_EQ(RectHeight(view.ViewRect()), 612);
    }
    BuildView(StrategicViewTurn{0, true, 0});
    view.CentreOnBG(f.map.get(), other);
    EXPECT_EQ(view.ViewRect().left, 220);
}

TEST_F(MapViewFixture, ScrollingStaysInsideThePicture) {
    const struct Case {
        int width, height, fromX, fromY, dx, dy, scrollSetting, pointerMode, left, top;
    } cases[] = {
        {1400, 840, 0, 0, -50, -50, 0, 0, 0, 0},
        {1400, 840, 0, 0, 1000, 1000, 0, 0, 400, 228},
        {1400, 840, 100, 100, -30, 20, 0, 0, 70, 120},
        {1400, 840, 100, 100, 10, -10, 1, 0, 120, 80},   // Scroll setting 1: x 2
        {1400, 840, 100, 100, 10, -10, 2, 0, 140, 60},   // setting 2: x 4
        {1400, 840, 100, 100, 10, -10, 2, kPointerGrabScroll, 110, 90},  // grab scrolling: raw
        {1000, 612, 0, 0, 30, 30, 0, 0, 0, 0},
        {800, 500, 0, 0, 30, 30, 0, 0, 0, 0},
        {800, 500, 0, 0, -30, -30, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        BuildView(StrategicViewTurn{0, true, 0}, c.width, c.height);
        view.MoveOrigin(c.fromX, c.fromY);
        SetSetting(kSetScroll, c.scrollSetting);
        SetPointerMode(c.pointerMode);
        view.Scroll(c.dx, c.dy);
        SetPointerMode(0);
        EXPECT_EQ(view.ViewRect().left, c.left) << c.dx << "," << c.dy << " setting " << c.scrollSetting;
        EXPECT_EQ(view.ViewRect().top, c.top) << c.dx << "," << c.dy << " setting " << c.scrollSetting;
    }
}

TEST_F(MapViewFixture, ScreenPointsBecomeMapPoints) {
    view.BuildWithPictureSize(layout, f.map.get(), StrategicViewTurn{}, 100, 50, 1400, 840);
    view.MoveOrigin(400, 214);
    const int points[][4] = {{112, 120, 400, 214}, {1111, 731, 1399, 825}, {0, 0, 288, 94}};
    for (const auto& p : points) {
        int32_t x = 0, y = 0;
        view.MapPointOfScreenPoint(p[0], p[1], &x, &y);
        EXPECT_EQ(x, p[2]);
        EXPECT_EQ(y, p[3]);
    }
    EXPECT_EQ(view.ScreenMapRect().left, 112);
    EXPECT_EQ(view.ScreenMapRect().bottom, 732);
}

TEST_F(MapViewFixture, KeysScrollTheActiveViewInModeSeventeenOnly) {
    BuildView(StrategicViewTurn{0, true, 0});
    view.LayoutEdgeScroll({});  // steps 3 and 2
    view.MoveOrigin(100, 100);
    int32_t x = -1, y = -1;
    ScrollStrategicViewByKey(VK_LEFT);  // no active view
    EXPECT_EQ(view.ViewRect().left, 100);
    SetActiveStrategicView(&view);
    ScrollStrategicViewByKey(VK_LEFT);  // not the strategic screen's mode
    EXPECT_EQ(view.ViewRect().left, 100);
    GetMapViewOrigin(&x, &y);
    int dx = 0, dy = 0;
    GetDesignOrigin(&dx, &dy);
    EXPECT_EQ(x, dx);
    EXPECT_EQ(y, dy);

    SetScreenMode(kScreenModeStrategic);
    ASSERT_EQ(GetScreenMode(), kScreenModeStrategic);
    const struct Case {
        uint32_t key;
        int left, top;
    } cases[] = {{VK_LEFT, 97, 100}, {VK_UP, 97, 98}, {VK_RIGHT, 100, 98}, {VK_DOWN, 100, 100}, {'A', 100, 100}};
    for (const Case& c : cases) {
        ScrollStrategicViewByKey(c.key);
        EXPECT_EQ(view.ViewRect().left, c.left) << c.key;
        EXPECT_EQ(view.ViewRect().top, c.top) << c.key;
    }
    // The map view's origin is the strategic screen's: with none made, the
    // design origin even in mode 17.
    GetMapViewOrigin(&x, &y);
    EXPECT_EQ(x, dx);
    EXPECT_EQ(y, dy);
    SetActiveStrategicView(nullptr);
    ResetScreenManagerForTests();
}

TEST(StrategicMapViewBank, TileSetsAreWhitenedInTheBanksOwnCopy) {
    const std::string path = std::string(VARNOK_GAME_DIR) + "/Graphics/ScrnGadg.gdg";
    ASSERT_TRUE(LoadGadgetBankFile(path.c_str(), 0));
    auto pixel = [](int set, int frame, uint32_t x, uint32_t y) {
        GadgetFrameInfo f;
        if (!GetGadgetFrame(set, frame, &f) || f.pixels == nullptr || !f.is32) return 0xDEADBEEFu;
        uint32_t v = 0;
        std::memcpy(&v, f.pixels + (static_cast<size_t>(y) * f.width + x) * 4, 4);
        return v;
    };
    // Map 1's tile (320 x 300): its middle in the map's shape, its corner clear.
    const uint32_t middle = pixel(770, 2, 160, 150), arrow = pixel(257, 0, 70, 30);
    ASSERT_NE(middle, 0u);
    ASSERT_NE(middle, 0xFFFFFFFFu);
    ASSERT_TRUE(WhitenGadgetSet(770));
    for (int frame = 0; frame < 5; ++frame) {
        EXPECT_EQ(pixel(770, frame, 160, 150), 0xFFFFFFFFu) << frame;
        EXPECT_EQ(pixel(770, frame, 0, 0), 0u) << frame;
    }
    EXPECT_TRUE(WhitenGadgetSet(770));  // once: nothing more to do
    EXPECT_EQ(pixel(257, 0, 70, 30), arrow) << "other sets keep their pixels";
    EXPECT_FALSE(WhitenGadgetSet(100000));
    // The file is untouched: loaded again, the tile has its colours.
    ASSERT_TRUE(LoadGadgetBankFile(path.c_str(), 0));
    EXPECT_EQ(pixel(770, 2, 160, 150), middle);
    UnloadGadgetBank();
    EXPECT_FALSE(WhitenGadgetSet(770));
}

// The six support buttons (sets 207 to 212: air re-supply, air support,
// mortar, naval/artillery, air strike, bombardment) carry faces a player
// tells apart: the glyphs (the pixels that differ from the button's own
// face colour) of any two share less than half of their pixels.
TEST(StrategicMapViewBank, TheSupportButtonsHaveFacesOfTheirOwn) {
    const std::string path = std::string(VARNOK_GAME_DIR) + "/Graphics/ScrnGadg.gdg";
    ASSERT_TRUE(LoadGadgetBankFile(path.c_str(), 0));
    std::vector<std::vector<bool>> glyphs;
    for (int set = 207; set <= 212; ++set) {
        GadgetFrameInfo f;
        ASSERT_TRUE(GetGadgetFrame(set, 0, &f) && f.pixels != nullptr && f.is32) << set;
        const auto at = [&](uint32_t x, uint32_t y) {
            uint32_t v = 0;
            std::memcpy(&v, f.pixels + (static_cast<size_t>(y) * f.width + x) * 4, 4);
            return v;
        };
        // The face colour: the commonest pixel inside the bevel.
        std::map<uint32_t, int> counts;
        for (uint32_t y = 3; y + 3 < f.height; ++y)
            for (uint32_t x = 3; x + 3 < f.width; ++x) ++counts[at(x, y)];
        uint32_t face = 0;
        int most = 0;
        for (const auto& [colour, n] : counts)
            if (n > most) face = colour, most = n;
        std::vector<bool> glyph(static_cast<size_t>(f.width) * f.height, false);
        for (uint32_t y = 3; y + 3 < f.height; ++y)
            for (uint32_t x = 3; x + 3 < f.width; ++x) glyph[static_cast<size_t>(y) * f.width + x] = at(x, y) != face;
        glyphs.push_back(glyph);
    }
    UnloadGadgetBank();
    for (size_t a = 0; a < glyphs.size(); ++a)
        for (size_t b = a + 1; b < glyphs.size(); ++b) {
            ASSERT_EQ(glyphs[a].size(), glyphs[b].size());
            int both = 0, either = 0;
            for (size_t i = 0; i < glyphs[a].size(); ++i) {
                both += glyphs[a][i] && glyphs[b][i];
                either += glyphs[a][i] || glyphs[b][i];
            }
            ASSERT_GT(either, 0);
            EXPECT_LT(2 * both, either) << "sets " << 207 + a << " and " << 207 + b << " look alike";
        }
}

// The weather's word is written over the top 16 rows of its picture (set
// 220): every frame keeps a dark band of one colour there.
TEST(StrategicMapViewBank, TheWeatherWordHasADarkBand) {
    const std::string path = std::string(VARNOK_GAME_DIR) + "/Graphics/ScrnGadg.gdg";
    ASSERT_TRUE(LoadGadgetBankFile(path.c_str(), 0));
    for (int frame = 0; frame < 8; ++frame) {
        GadgetFrameInfo f;
        ASSERT_TRUE(GetGadgetFrame(220, frame, &f) && f.pixels != nullptr && f.is32) << frame;
        const auto at = [&](uint32_t x, uint32_t y) {
            uint32_t v = 0;
            std::memcpy(&v, f.pixels + (static_cast<size_t>(y) * f.width + x) * 4, 4);
            return v;
        };
        const uint32_t band = at(2, 2);
        int others = 0;
        for (uint32_t y = 2; y < 16; ++y)
            for (uint32_t x = 2; x + 2 < f.width; ++x) others += at(x, y) != band;
        EXPECT_EQ(others, 0) << "frame " << frame;
        const int light = static_cast<int>((band & 0xFF) + ((band >> 8) & 0xFF) + ((band >> 16) & 0xFF));
        EXPECT_LT(light, 3 * 60) << "frame " << frame;
    }
    UnloadGadgetBank();
}

// --- edge scrolling on a fake clock ------------------------------------------------------------

class EdgeScrollTest : public MapViewFixture {
protected:
    void SetUp() override {
        MapViewFixture::SetUp();
        SetPlatformClockOverride([this] { return now; });
        BuildView(StrategicViewTurn{0, true, 0});
    }
    void TearDown() override {
        SetPlatformClockOverride({});
        MapViewFixture::TearDown();
    }
    uint32_t now = 1000;
};

bool SameRect(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(EdgeScrollTest, ZonesBesideTheColumnAndAnOpenDrawer) {
    // The support-button column (gadgets 8 to 11 grown by 1) and the open bottom drawer 55.
    view.LayoutEdgeScroll({Rect{1, 505, 49, 760}, Rect{73, 598, 954, 713}});
    EdgeScrollZones& z = view.Zones();
    EXPECT_EQ(z.StepX(), 3);  // (1400 - 1000) / 200 + 1
    EXPECT_EQ(z.StepY(), 2);  // (840 - 612) / 200 + 1
    const struct Case {
        int edge;
        std::vector<Rect> zones;
    } cases[] = {
        {EdgeScrollZones::kLeft, {{12, 70, 44, 682}, {49, 505, 81, 682}}},
        {EdgeScrollZones::kTop, {{12, 70, 1012, 102}}},
        {EdgeScrollZones::kRight, {{980, 70, 1012, 682}}},
        {EdgeScrollZones::kBottom, {{12, 650, 1012, 682}, {12, 473, 49, 505}, {73, 566, 954, 598}}},
    };
    for (const Case& c : cases) {
        const std::vector<Rect>& got = z.Zones(c.edge);
        ASSERT_EQ(got.size(), c.zones.size()) << c.edge;
        for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(SameRect(got[i], c.zones[i])) << c.edge << " " << i;
    }
}

TEST_F(EdgeScrollTest, ARestingPointerScrollsAfterTheDelayThenEveryInterval) {
    view.LayoutEdgeScroll({Rect{73, 598, 954, 713}});
    view.MoveOrigin(200, 100);
    // (time from the start, pointer x, y; the view's left and top after the call)
    const struct Step {
        uint32_t t;
        int x, y, left, top;
    } steps[] = {
        {0, 20, 300, 200, 100},    // a new point: remembered only
        {0, 20, 300, 200, 100},    // at rest: the timer starts
        {249, 20, 300, 200, 100},  // nothing before 250 ms
        {250, 20, 300, 197, 100},  // a step of 3 to the left
        {260, 20, 300, 197, 100},
        {275, 20, 300, 194, 100},  // every 25 ms
        {300, 22, 300, 194, 100},  // moved within the zone: held
        {310, 22, 300, 191, 100},  // at rest again
        {320, 500, 300, 191, 100},  // outside every zone: reset
        {330, 500, 580, 191, 100},  // above the open drawer: a new point
        {330, 500, 580, 191, 100},
        {579, 500, 580, 191, 100},
        {580, 500, 580, 191, 102},  // down by 2
        {600, 30, 660, 191, 102},   // the bottom-left corner: new point
        {610, 30, 660, 188, 104},   // the timer runs on: a step left and down is due at once
    };
    for (const Step& s : steps) {
        now = 1000 + s.t;
        view.EdgeScroll(s.x, s.y);
        EXPECT_EQ(view.ViewRect().left, s.left) << "t " << s.t;
        EXPECT_EQ(view.ViewRect().top, s.top) << "t " << s.t;
    }
}

TEST_F(EdgeScrollTest, APictureNoLargerThanTheViewNeverScrolls) {
    BuildView(StrategicViewTurn{0, true, 0}, 1000, 612);
    view.LayoutEdgeScroll({});
    EXPECT_EQ(view.Zones().StepX(), 1);
    for (uint32_t t = 0; t <= 400; t += 25) {
        now = 1000 + t;
        view.EdgeScroll(1000, 600);
    }
    EXPECT_EQ(view.ViewRect().left, 0);
    EXPECT_EQ(view.ViewRect().top, 0);
}

}  // namespace
