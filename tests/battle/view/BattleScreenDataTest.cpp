// The demo data the battle screen draws from: the battle gadget bank's panel
// pictures and the HUD places that go with them, the image archive's marker
// strips, the strings the panels' tables can pick, and the demo tables'
// picture numbers against the bank's frame counts.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "battle/view/HudLayout.h"
#include "core/ResourceLibrary.h"
#include "data/DataTables.h"
#include "data/Nations.h"
#include "platform/msgbox.h"
#include "ui/GadgetBank.h"

namespace {
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8 | uint32_t(b.at(at + 2)) << 16 | uint32_t(b.at(at + 3)) << 24;
}

struct Bank {
    std::vector<uint8_t> bytes = ReadFile(std::string(VARNOK_GAME_DIR) + "/Graphics/GameGadg.gdg");
    GadgetBankView view;
    bool open = OpenGadgetBankView(bytes.data(), bytes.size(), &view) && IsGadgetBankWhole(view);

    uint32_t Frames(int set) const {
        uint32_t n = 0;
        return GadgetBankSetFrames(view, uint32_t(set), &n) ? n : 0;
    }
    GadgetFrameInfo Frame(int set, int frame = 0) const {
        GadgetFrameInfo f;
        GadgetBankFrame(view, uint32_t(set), uint32_t(frame), &f);
        return f;
    }
    uint32_t Pixel(int set, int frame, uint32_t x, uint32_t y) const {
        const GadgetFrameInfo f = Frame(set, frame);
        const uint8_t* p = f.pixels + (size_t(y) * f.width + x) * 4;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
};

// A picture of the image archive: its size and its 16-bit pixels.
struct ArchivePicture {
    uint32_t width = 0, height = 0;
    std::vector<uint16_t> pixels;
    uint16_t At(uint32_t x, uint32_t y) const { return pixels.at(size_t(y) * width + x); }
};

ArchivePicture ReadArchivePicture(const std::vector<uint8_t>& archive, uint32_t id) {
    ArchivePicture p;
    const size_t entry = 12 + 48 * size_t(id);
    p.width = Le32(archive, entry + 32);
    p.height = Le32(archive, entry + 36);
    const uint32_t size = Le32(archive, entry + 40), offset = Le32(archive, entry + 44);
    if (size != p.width * p.height * 2) return p;  // not a 16-bit picture: no pixels
    for (uint32_t i = 0; i < p.width * p.height; ++i)
        p.pixels.push_back(uint16_t(archive.at(offset + 2 * i) | archive.at(offset + 2 * i + 1) << 8));
    return p;
}
}  // namespace

TEST(BattleScreenData, PanelSetsHaveTheirSizesAndFrames) {
    const Bank bank;
    ASSERT_TRUE(bank.open);
    const struct {
        int set;
        uint32_t frames, width, height;
    } sets[] = {
        {1, 4, 48, 36},     {2, 4, 48, 36},     {3, 4, 48, 36},    {4, 4, 48, 36},    {5, 6, 204, 28},
        {6, 8, 48, 36},     {9, 1, 430, 186},   {11, 1, 176, 176}, {12, 1, 394, 24},  {13, 1, 150, 26},
        {14, 1, 164, 24},   {15, 1, 91, 12},    {16, 1, 91, 12},   {17, 1, 91, 12},   {18, 1, 91, 12},
        {19, 1, 164, 24},   {20, 1, 164, 24},   {21, 3, 40, 22},   {22, 1, 16, 12},   {23, 1, 16, 12},
        {24, 1, 14, 14},    {25, 1, 14, 14},    {27, 4, 16, 16},   {28, 4, 16, 16},   {38, 40, 36, 22},
        {39, 32, 38, 10},   {42, 1, 9, 9},      {43, 1, 9, 9},     {44, 1, 9, 9},     {45, 1, 14, 14},
        {46, 1, 14, 14},    {47, 1, 14, 14},    {48, 8, 32, 28},   {55, 8, 32, 28},   {80, 1, 8, 14},
        {83, 1, 8, 14},     {85, 1, 8, 14},     {86, 3, 140, 40},  {87, 1, 9, 9},
        // The kit's shapes moved out of the way: the 120 x 20 row and the 64 x 64 picture.
        {314, 1, 120, 20},  {317, 1, 64, 64},
    };
    for (const auto& s : sets) {
        ASSERT_EQ(bank.Frames(s.set), s.frames) << "set " << s.set;
        for (uint32_t f = 0; f < s.frames; ++f) {
            const GadgetFrameInfo info = bank.Frame(s.set, int(f));
            ASSERT_NE(info.pixels, nullptr) << "set " << s.set << " frame " << f;
            EXPECT_EQ(info.width, s.width) << "set " << s.set;
            EXPECT_EQ(info.height, s.height) << "set " << s.set;
        }
    }
    // Sample pixels: the close box, the morale bands, the damage frames, the
    // bridge panel's ready button, a killed figure, the preset-target cross.
    const struct {
        int set, frame;
        uint32_t x, y, argb;
    } probes[] = {
        {9, 0, 420, 100, 0xFF605A3Eu}, {15, 0, 40, 6, 0xFF1E5A28u}, {18, 0, 40, 6, 0xFFF09682u},
        {21, 0, 20, 12, 0xFF469646u},  {21, 2, 20, 12, 0xFFBE3228u}, {86, 2, 80, 10, 0xFFB43228u},
        {86, 2, 30, 16, 0xFF141410u},  {83, 0, 4, 11, 0xFF8C1E1Eu},  {83, 0, 4, 2, 0u},
        {87, 0, 4, 0, 0xFFE62828u},    {87, 0, 0, 0, 0u},
    };
    for (const auto& p : probes)
        EXPECT_EQ(bank.Pixel(p.set, p.frame, p.x, p.y), p.argb) << "set " << p.set << " frame " << p.frame;
}

TEST(BattleScreenData, HudPlacesFitTheBarAndTheirPictures) {
    const Bank bank;
    ASSERT_TRUE(bank.open);
    const int buttonSets[5] = {kHudAirButtonSet, kHudMortarButtonSet, kHudArtilleryButtonSet, kHudOverviewButtonSet,
                               kHudEndButtonSet};
    const GadgetFrameInfo bar = bank.Frame(kHudBarSet);
    const int closeBoxLeft = int(bar.width) - kHudCloseBoxWidth;
    for (int i = 0; i < 5; ++i) {
        const Rect& r = kHudButtonRects[i];
        const GadgetFrameInfo face = bank.Frame(buttonSets[i]);
        EXPECT_EQ(RectWidth(r), int(face.width)) << "button " << i;
        EXPECT_EQ(RectHeight(r), int(face.height)) << "button " << i;
        EXPECT_LE(r.right, closeBoxLeft) << "button " << i;
        EXPECT_LE(r.bottom, kHudMessagePanelY) << "button " << i;
        for (int j = 0; j < i; ++j) {
            const Rect& o = kHudButtonRects[j];
            EXPECT_TRUE(r.right <= o.left || o.right <= r.left || r.bottom <= o.top || o.bottom <= r.top)
                << "buttons " << j << " and " << i << " overlap";
        }
    }
    EXPECT_EQ(bank.Frame(kHudNightAirButtonSet).width, bank.Frame(kHudAirButtonSet).width);
    // On a 1024-pixel screen the bridge demolition panel (set 86) lies 852
    // pixels from the screen's left, 4 below the bar's top: 258, 4 .. 398, 44
    // of the bar at the bottom-right corner. No button and not the clock.
    const GadgetFrameInfo bridgePanel = bank.Frame(86);
    const Rect bridge{852 - (1024 - int(bar.width)), 4, 852 - (1024 - int(bar.width)) + int(bridgePanel.width),
                      4 + int(bridgePanel.height)};
    EXPECT_EQ(bridge.left, kHudBridgePanelPlace.left);
    EXPECT_EQ(bridge.bottom, kHudBridgePanelPlace.bottom);
    auto apart = [](const Rect& a, const Rect& b) {
        return a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
    };
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(apart(kHudButtonRects[i], bridge)) << "button " << i;
    EXPECT_TRUE(apart(kHudClockRect, bridge));
    // Three message rows from 111 down, the scroll buttons right of them, all
    // inside the bar and left of its close box.
    const GadgetFrameInfo row = bank.Frame(kMessageRowSet);
    EXPECT_LE(kHudMessagePanelY + 3 * int(row.height), int(bar.height));
    EXPECT_LE(kHudMessagePanelX + int(row.width) + kLogScrollButtonSize, closeBoxLeft);
    EXPECT_EQ(int(bank.Frame(kLogScrollUpSet).width), kLogScrollButtonSize);
    // The vehicle header is measured by one frame and drawn by the other.
    EXPECT_EQ(bank.Frame(kMonitorVehicleMeasureSet).height, bank.Frame(kMonitorVehicleRowSet).height);
    // On a 768-pixel screen the roster (21 rows and 41 pixels, from y 2) ends
    // above the inset map in the bottom-left corner.
    EXPECT_LE(2 + 21 * int(bank.Frame(kRosterRowSet).height) + 41, 768 - int(bank.Frame(11).height));
}

TEST(BattleScreenData, ArchiveHoldsTheMarkerStrips) {
    const std::vector<uint8_t> archive = ReadFile(std::string(VARNOK_GAME_DIR) + "/Graphics/QVImages.pix");
    ASSERT_GE(archive.size(), 12u);
    ASSERT_GE(Le32(archive, 8), 20u);
    const struct {
        uint32_t id, width, height;
    } sizes[] = {{4, 480, 59}, {5, 480, 59}, {6, 480, 59}, {7, 480, 59}, {12, 20, 10}, {17, 140, 14}, {19, 240, 12}};
    for (const auto& s : sizes) {
        const ArchivePicture p = ReadArchivePicture(archive, s.id);
        EXPECT_EQ(p.width, s.width) << s.id;
        EXPECT_EQ(p.height, s.height) << s.id;
        EXPECT_EQ(p.pixels.size(), size_t(s.width) * s.height) << s.id << " is 16-bit";
    }
    constexpr uint16_t kMagenta = 0x7C1F, kWhite = 0x7FFF;
    // Cell 0 faces north, cell 2 east; the hide marker (6) opens wider than
    // the defend marker (4); the second picture (5) is the rim only.
    const struct {
        uint32_t id, x, y;
        uint16_t pixel;
    } probes[] = {
        {4, 29, 10, kMagenta}, {4, 29, 48, kWhite},  {4, 168, 29, kMagenta}, {4, 39, 19, kWhite},
        {6, 39, 19, kMagenta}, {5, 29, 15, kWhite},  {5, 29, 2, kMagenta},   {12, 0, 0, 0x3C42},
        {12, 15, 5, 0x31A7},   {17, 0, 0, kWhite},   {19, 0, 0, kWhite},
    };
    for (const auto& p : probes) {
        const ArchivePicture pic = ReadArchivePicture(archive, p.id);
        ASSERT_FALSE(pic.pixels.empty()) << p.id;
        EXPECT_EQ(pic.At(p.x, p.y), p.pixel) << "picture " << p.id << " at " << p.x << "," << p.y;
    }
}

// Every id that the panels' code tables can pick is in the resource file.
TEST(BattleScreenData, EveryStringTheTablesPickExists) {
    std::string error;
    ASSERT_TRUE(LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error)) << error;
    std::vector<int> ids;
    auto range = [&](int first, int last) {
        for (int id = first; id <= last; ++id) ids.push_back(id);
    };
    range(390, 406);    // soldier display states 0..16
    range(410, 416);    // ammunition codes 0..6 (5 and 6 the flagged forms of 3 and 4)
    range(430, 443);    // vehicle mobility (430 + 6, 8, 9, 10) and main gun states 441..443
    range(450, 455);    // the info panel's range labels
    range(500, 562);    // status codes 0..62
    range(600, 612);    // ranks, 612 a side-1 soldier of rank 0
    range(2035, 2040);  // rating levels 0..5
    for (int id : {800, 801, 2051, 19421, 19587, 19588, 19603, 31360}) ids.push_back(id);
    for (int id : ids) EXPECT_TRUE(HasStringRef(id)) << id;
    EXPECT_EQ(FormatStringRef(562, {1, 5}), "Firing in 1:05");
    EXPECT_EQ(FormatStringRef(562, {0, 0}), "Firing in 0:00");
    UnloadResourceLibrary();
}

// The demo team types and weapons name pictures the bank holds.
TEST(BattleScreenData, DemoTablesPicturesLieInsideTheBank) {
    const Bank bank;
    ASSERT_TRUE(bank.open);
    std::string error;
    ASSERT_TRUE(LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error)) << error;
    SetMessageBoxAnswerProvider([](const MessageBoxRequest&) { return kIdOk; });
    const int savedNations = gNations.count;
    gNations.count = 2;
    ClearTypeTables();
    const std::string dir = std::string(VARNOK_SOURCE_DIR) + "/data/game/Data/Base/";
    ASSERT_EQ(LoadElementTableFrom(dir + "elements.txt"), 1);
    ASSERT_EQ(LoadWeaponTableFrom(dir + "weapons.txt"), 1);
    ASSERT_EQ(LoadVehicleTableFrom(dir + "vehicles.txt"), 1);
    ASSERT_EQ(LoadSoldierTypeTableFrom(dir + "soldiers.txt"), 1);
    FillTeamTuningTables();
    ASSERT_EQ(LoadTeamTypeTableFrom(0, dir + "alsteams.txt"), 1);
    ASSERT_EQ(LoadTeamTypeTableFrom(1, dir + "axsteams.txt"), 1);

    const uint32_t teamPictures = bank.Frames(kTeamTypePictureSet), weaponPictures = bank.Frames(kWeaponPictureSet);
    EXPECT_EQ(TeamTypeCount(0), 13);
    EXPECT_EQ(TeamTypeCount(1), 13);
    for (int side = 0; side < 2; ++side)
        for (int row = 0; row < TeamTypeCount(side); ++row) {
            const TeamTypeRecord& t = TeamTypeAt(side, row);
            EXPECT_GE(t.icon, 0) << side << "/" << row;
            EXPECT_LT(uint32_t(t.icon), teamPictures) << t.shortName;
            const int portrait = t.style + 4 * t.nation + kPortraitFirstSet;
            EXPECT_GE(portrait, kPortraitFirstSet) << t.shortName;
            EXPECT_LT(portrait, kSoldierFigureFirstSet) << t.shortName;
            EXPECT_EQ(bank.Frames(portrait), uint32_t(kPortraitFrames)) << t.shortName;
        }
    // One more for a side-1 soldier's weapon record 1.
    for (int row = 0; row < WeaponTypeCount(); ++row) {
        EXPECT_GE(WeaponTypeAt(row).icon, 0) << row;
        EXPECT_LT(uint32_t(WeaponTypeAt(row).icon + 1), weaponPictures) << row;
    }
    ClearTypeTables();
    gNations.count = savedNations;
    SetMessageBoxAnswerProvider({});
    UnloadResourceLibrary();
}
