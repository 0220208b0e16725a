// The battle map's pictures: the header checks and the tile cutting, the
// background read back in 24-bit and 16-bit and drawn under the view, short
// and damaged files, the overview and the minimap (fitted), the display mode
// fitted to the map about to be fought, the Temp copies and the reading of
// them, and the shading of the 3 x 3-tile sectors.
#include "battle/view/MapPictures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <utility>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../../tools/writers/BattleViewFormats.h"
#include "../../gfx/DrawingFixture.h"
#include "battle/map/BattleMap.h"
#include "battle/map/LightSourceList.h"
#include "battle/map/MapFile.h"
#include "battle/sim/StrategicMapHooks.h"
#include "battle/units/BattleRecords.h"
#include "battle/view/FrontEndServices.h"
#include "battle/view/ViewState.h"
#include "state/CampaignRules.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "core/FileLayer.h"
#include "core/Settings.h"
#include "gfx/DrawRecorder.h"
#include "gfx/GraphicsPort.h"
#include "gfx/Surfaces.h"

namespace fs = std::filesystem;
namespace bvf = battle_view_formats;

namespace {

// Test picture pixels (0x00RRGGBB): every point different.
uint32_t Pattern(int x, int y) {
    return static_cast<uint32_t>(x & 0xFF) << 16 | static_cast<uint32_t>(y & 0xFF) << 8 |
           static_cast<uint32_t>((x * 7 + y * 3) & 0xFF);
}
// The same through 5 bits a channel, as a 16-bit picture holds it.
uint32_t Through555(uint32_t rgb) {
    auto rep = [](uint32_t v8) {
        const uint32_t v = v8 >> 3;
        return v << 3 | v >> 2;
    };
    return rep(rgb >> 16 & 0xFF) << 16 | rep(rgb >> 8 & 0xFF) << 8 | rep(rgb & 0xFF);
}

bvf::Bytes PatternPicture(uint32_t tag, int w, int h, int bpp) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[static_cast<size_t>(y) * w + x] = Pattern(x, y);
    return bvf::WriteMapPicture(tag, w, h, bpp, px);
}

void WriteBytes(const fs::path& path, const bvf::Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bvf::Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return bvf::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct RecorderScope {
    DrawRecorder recorder;
    RecorderScope() { InstallDrawRecorder(&recorder); }
    ~RecorderScope() { InstallDrawRecorder(nullptr); }
};

// The game folders of a home folder (and a documents folder of the test's
// own for the user's Temp) on the drawing fixture's device.
class MapPicturesTest : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        if (HasFatalFailure()) return;
        root_ = fs::temp_directory_path() / ("varnok-map-pictures-" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "documents");
        home_ = Home();
        char* cwd = ::getcwd(nullptr, 0);
        savedCwd_ = cwd;
        std::free(cwd);
        ASSERT_EQ(::chdir(home_.c_str()), 0);
        ::setenv("VARNOK_DOCUMENTS_DIR", (root_ / "documents").c_str(), 1);
        InitDirectorySlots();
        InitGameFolders();
        previousMap_ = SetCurrentBattleMap(&map_);
    }
    void TearDown() override {
        SetCurrentBattleMap(previousMap_);
        map_pictures::FreeBattleMapTiles();
        ResetViewState();
        SetMapFolderIsTemp(false);
        SetMapCopyFailureHookForTests(nullptr);
        FreeGameFolders();
        FreeDirectoryPaths();
        ::unsetenv("VARNOK_DOCUMENTS_DIR");
        if (!savedCwd_.empty() && ::chdir(savedCwd_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << savedCwd_;
        std::error_code ignored;
        fs::remove_all(root_, ignored);
        DrawingTest::TearDown();
    }
    // A home folder of its own with the folders the layout requires.
    virtual fs::path Home() {
        for (const char* d : {"home/Videos", "home/LocalFX", "home/Graphics", "home/Data/HELP", "home/Data/Battles",
                              "home/Data/Ops", "home/Data/Campaign", "home/Data/Bootcamp", "home/Maps"})
            fs::create_directories(root_ / d);
        return root_ / "home";
    }

    fs::path Maps() const { return home_ / "Maps"; }
    fs::path Temp() const { return root_ / "documents/Varnok Drummoor/Temp"; }

    // The drawn background's pixel at map point (x, y): the view placed so
    // that the point lands at screen (10, 10).
    uint32_t DrawnMapPixel(int x, int y) {
        Clear(0xFF000000);
        DrawMapTiles(Rect{x - 10, y - 10, x + 246, y + 118}, Rect{0, 0, kWidth, kHeight});
        return Pixel(10, 10) & 0xFFFFFF;
    }

    fs::path root_, home_;
    std::string savedCwd_;
    BattleMap map_;
    BattleMap* previousMap_ = nullptr;
};

// The data kit's game folder.
class KitMapPicturesTest : public MapPicturesTest {
protected:
    fs::path Home() override { return VARNOK_GAME_DIR; }
};

TEST(MapPictureGeometry, TilesOfA1000By600Picture) {
    EXPECT_EQ(MapTileColumns(1000), 4);
    EXPECT_EQ(MapTileRows(600), 3);
    struct Case {
        int column, row;
        Rect want;
    } cases[] = {
        {0, 0, {0, 0, 256, 256}},
        {3, 0, {768, 0, 1000, 256}},   // the last column: 232 wide
        {1, 2, {256, 512, 512, 600}},  // the last row: 88 high
        {3, 2, {768, 512, 1000, 600}},
    };
    for (const Case& c : cases) {
        const Rect r = MapTileRect(c.column, c.row, 1000, 600);
        EXPECT_EQ(r.left, c.want.left) << c.column << "," << c.row;
        EXPECT_EQ(r.top, c.want.top) << c.column << "," << c.row;
        EXPECT_EQ(r.right, c.want.right) << c.column << "," << c.row;
        EXPECT_EQ(r.bottom, c.want.bottom) << c.column << "," << c.row;
    }
    EXPECT_EQ(RectWidth(MapTileRect(3, 0, 1000, 600)), 232);
    EXPECT_EQ(RectHeight(MapTileRect(0, 2, 1000, 600)), 88);
    EXPECT_EQ(MapTileColumns(256), 1);
    EXPECT_EQ(MapTileColumns(257), 2);
}

TEST(MapPictureGeometry, HeaderTagsAndSizeChecks) {
    // The tag as one 32-bit value: "MAPS" is stored as the bytes S, P, A, M.
    const uint8_t bytes[16] = {'S', 'P', 'A', 'M', 1, 0, 0, 0, 0xE8, 3, 0, 0, 0x58, 2, 0, 0};
    const MapImageHeader h = ParseMapImageHeader(bytes);
    EXPECT_EQ(h.tag, kBackgroundPictureTag);
    EXPECT_EQ(h.dataSize, 1);
    EXPECT_EQ(h.width, 1000);
    EXPECT_EQ(h.height, 600);

    struct TagCase {
        int kind;
        uint32_t tag;
        int bytesPerPixel;
    } tags[] = {
        {kMapFileBackground, kBackgroundPictureTag, 3}, {kMapFileBackground, kOverviewPictureTag, 2},
        {kMapFileOverview, kOverviewPictureTag, 3},     {kMapFileOverview, kBackgroundPictureTag, 2},
        {kMapFileMinimap, kMinimapPictureTag, 3},       {kMapFileMinimapOfName, kMinimapPictureTag, 3},
        {kMapFileMinimap, 0x4D4D3136, 2},               {kMapFileMinimap, 0, 2},
    };
    for (const TagCase& c : tags) EXPECT_EQ(MapPictureBytesPerPixel(c.kind, c.tag), c.bytesPerPixel) << c.kind;

    struct SizeCase {
        int width, height, bytesPerPixel;
        int64_t fileSize;
        bool readable;
    } sizes[] = {
        {1000, 600, 3, 16 + 1800000, true},
        {1000, 600, 3, 16 + 1800000 - 1, false},  // one byte short
        {1000, 600, 2, 16 + 1200000, true},
        {0, 600, 3, 1 << 30, false},
        {-4, 600, 3, 1 << 30, false},
        {600, -1, 2, 1 << 30, false},
        {16384, 1, 2, 16 + 32768, true},
        {16385, 1, 2, 1 << 30, false},
        {1, 16385, 2, 1 << 30, false},
        {16384, 16384, 3, 16 + int64_t{16384} * 16384 * 3 - 1, false},
        {16384, 16384, 3, 16 + int64_t{16384} * 16384 * 3, true},
        {16384, 16384, 3, int64_t{5} << 30, true},  // a file size above 32 bits
    };
    for (const SizeCase& c : sizes) {
        MapImageHeader s;
        s.width = c.width;
        s.height = c.height;
        EXPECT_EQ(IsMapPictureReadable(s, c.bytesPerPixel, c.fileSize), c.readable)
            << c.width << " x " << c.height << " x " << c.bytesPerPixel << " in " << c.fileSize;
    }
}

TEST(MapPictureGeometry, FileNames) {
    struct Case {
        const char* map;
        int kind;
        bool temp;
        const char* want;  // null: refused
    } cases[] = {
        {"Village", 0, false, "Village.bgm"}, {"Village", 1, false, "Village.ovm"},
        {"Village", 2, false, "Village.mmm"}, {"Village", 3, false, "Village.rfm"},
        {"Village", 0, true, "Temp.bgm"},     {"Village", 3, true, "Temp.rfm"},
        {"Village", 4, false, nullptr},       {"Village", -1, false, nullptr},
        {"../Village", 0, false, nullptr},    {"a/b", 1, false, nullptr},
        {"", 2, false, nullptr},
    };
    for (const Case& c : cases) {
        std::string out = "unchanged";
        EXPECT_EQ(BuildMapFileName(c.map, &out, c.kind, c.temp), c.want != nullptr) << c.map << " " << c.kind;
        EXPECT_EQ(out, c.want != nullptr ? c.want : "unchanged") << c.map << " " << c.kind;
    }
}

TEST_F(MapPicturesTest, BackgroundRoundTripsIn24And16Bit) {
    // 300 x 260: 2 x 2 tiles, the last column 44 wide and the last row 4 high.
    WriteBytes(Maps() / "Deep.bgm", PatternPicture(kBackgroundPictureTag, 300, 260, 3));
    WriteBytes(Maps() / "Flat.bgm", PatternPicture(bvf::kMapPicture16BitBackgroundTag, 300, 260, 2));
    const int points[][2] = {{0, 0}, {255, 0}, {256, 0}, {299, 3}, {100, 257}, {299, 259}, {17, 130}};
    for (const char* map : {"Deep", "Flat"}) {
        const bool deep = std::string(map) == "Deep";
        ASSERT_TRUE(LoadBattleMapImage(map)) << map;
        EXPECT_TRUE(HasBattleMapTiles());
        EXPECT_EQ(BattleMapTileColumns(), 2);
        EXPECT_EQ(BattleMapTileRows(), 2);
        EXPECT_EQ(BattleMapPictureWidth(), 300);
        EXPECT_EQ(BattleMapPictureHeight(), 260);
        EXPECT_EQ(GetViewState().mapRect.right, 300);
        EXPECT_EQ(GetViewState().mapRect.bottom, 260);
        EXPECT_EQ(CurrentLightSources().mapImage[0], 300);
        EXPECT_EQ(CurrentLightSources().mapImage[1], 260);
        for (const auto& p : points) {
            const uint32_t want = deep ? Pattern(p[0], p[1]) : Through555(Pattern(p[0], p[1]));
            EXPECT_EQ(DrawnMapPixel(p[0], p[1]), want) << std::hex << map << " at " << std::dec << p[0] << "," << p[1];
        }
    }
}

TEST_F(MapPicturesTest, ShortOrDamagedBackgroundLeavesNoTiles) {
    const bvf::Bytes good = PatternPicture(kBackgroundPictureTag, 300, 260, 3);
    WriteBytes(Maps() / "Good.bgm", good);
    WriteBytes(Maps() / "Cut.bgm", bvf::Bytes(good.begin(), good.end() - 1));
    WriteBytes(Maps() / "Stub.bgm", bvf::Bytes(good.begin(), good.begin() + 10));
    bvf::Bytes wide = good;
    wide[10] = 0x40;  // width 0x400012C: far over 16384
    WriteBytes(Maps() / "Wide.bgm", wide);
    bvf::Bytes empty = good;
    for (int i = 8; i < 12; ++i) empty[i] = 0;
    WriteBytes(Maps() / "Empty.bgm", empty);
    for (const char* map : {"Cut", "Stub", "Wide", "Empty", "Missing", "../Good"}) {
        ASSERT_TRUE(LoadBattleMapImage("Good"));
        EXPECT_FALSE(LoadBattleMapImage(map)) << map;
        EXPECT_FALSE(HasBattleMapTiles()) << map << ": the previous tile set is freed";
        EXPECT_EQ(BattleMapTileColumns(), 0) << map;
    }
    // The data size field is not trusted for a background: the file's size is.
    bvf::Bytes lying = good;
    lying[4] = lying[5] = lying[6] = lying[7] = 0;
    WriteBytes(Maps() / "Lying.bgm", lying);
    MapImageHeader h;
    FileRecord* file = nullptr;
    ASSERT_TRUE(OpenMapImageHeader(kMapFileBackground, "Lying", &h, &file));
    FreeMapImageFile(file);
    EXPECT_EQ(h.dataSize, 300 * 260 * 3);
    EXPECT_TRUE(LoadBattleMapImage("Lying"));
}

TEST_F(MapPicturesTest, TilesDrawnUnderTheView) {
    WriteBytes(Maps() / "Wide.bgm", PatternPicture(kBackgroundPictureTag, 1000, 600, 3));
    ASSERT_TRUE(LoadBattleMapImage("Wide"));
    RecorderScope scope;
    // V from (300, 200), R 256 x 128 at the screen's corner: tiles (1, 0),
    // (2, 0), (1, 1) and (2, 1) meet it, each opaque at scale 1.
    DrawMapTiles(Rect{300, 200, 556, 328}, Rect{0, 0, 256, 128});
    EXPECT_EQ(scope.recorder.Lines(), (std::vector<std::string>{
                                          "frame \"background 0:1\" at=-44,-200 colour=ffffffff blend=0",
                                          "frame \"background 0:2\" at=212,-200 colour=ffffffff blend=0",
                                          "frame \"background 0:5\" at=-44,56 colour=ffffffff blend=0",
                                          "frame \"background 0:6\" at=212,56 colour=ffffffff blend=0",
                                      }));
    // The view in force: V and R of the view state.
    scope.recorder.Clear();
    SetViewMapSize(1000, 600);
    PlaceView(Rect{0, 0, 256, 128}, 300, 200);
    DrawMapTiles();
    EXPECT_EQ(scope.recorder.Records().size(), 4u);
    ResetViewState();
    // At the map's far corner: the last column's tiles of rows 1 and 2.
    scope.recorder.Clear();
    DrawMapTiles(Rect{800, 500, 1056, 628}, Rect{0, 0, 256, 128});
    EXPECT_EQ(scope.recorder.Lines(), (std::vector<std::string>{
                                          "frame \"background 0:7\" at=-32,-244 colour=ffffffff blend=0",
                                          "frame \"background 0:11\" at=-32,12 colour=ffffffff blend=0",
                                      }));
    // Nothing without a tile set.
    map_pictures::FreeBattleMapTiles();
    scope.recorder.Clear();
    DrawMapTiles(Rect{0, 0, 256, 128}, Rect{0, 0, 256, 128});
    EXPECT_TRUE(scope.recorder.Records().empty());
}

TEST_F(MapPicturesTest, OverviewAndMinimapPictures) {
    WriteBytes(Maps() / "Pic.ovm", PatternPicture(kOverviewPictureTag, 60, 40, 3));
    WriteBytes(Maps() / "Pic.mmm", PatternPicture(bvf::kMapPicture16BitMinimapTag, 160, 80, 2));
    WriteBytes(Maps() / "Cut.mmm", PatternPicture(kMinimapPictureTag, 160, 80, 3));
    fs::resize_file(Maps() / "Cut.mmm", 16 + 160 * 80 * 3 - 3);

    GraphicsPort* overview = LoadOverviewPicture("Pic");
    ASSERT_NE(overview, nullptr);
    EXPECT_EQ(overview->portRect.right, 60);
    EXPECT_EQ(overview->portRect.bottom, 40);
    uint32_t p = 0;
    ASSERT_TRUE(ReadSurfacePixel(overview->surface.surface, 59, 39, &p));
    EXPECT_EQ(p & 0xFFFFFF, Pattern(59, 39));
    DisposePort(overview);
    EXPECT_EQ(LoadOverviewPicture("Missing"), nullptr);
    // Copied stretched over a port twice its size: (2x, 2y) shows (x, y).
    GraphicsPort* big = NewPortOfDepth(Rect{0, 0, 120, 80}, 32);
    ASSERT_NE(big, nullptr);
    ASSERT_TRUE(LoadOverviewIntoPort(big, "Pic"));
    ASSERT_TRUE(ReadSurfacePixel(big->surface.surface, 60, 40, &p));
    EXPECT_TRUE(Near(p, Pattern(30, 20), 4)) << std::hex << p;
    EXPECT_FALSE(LoadOverviewIntoPort(big, "Missing"));
    DisposePort(big);

    // A ".mmm" with a tag other than "MMMS" is read as 16-bit.
    GraphicsPort* inset = NewPortOfDepth(Rect{0, 0, 8, 8}, 32);
    ASSERT_NE(inset, nullptr);
    Rect r{10, 20, 110, 220};
    float sx = 0, sy = 0;
    ASSERT_TRUE(LoadMinimapFitted(inset, "Pic", &r, &sx, &sy));
    EXPECT_EQ(inset->portRect.right, 160);
    EXPECT_EQ(inset->portRect.bottom, 80);
    ASSERT_TRUE(ReadTexturePixel(inset->surface.texture, 33, 71, &p));
    EXPECT_EQ(p & 0xFFFFFF, Through555(Pattern(33, 71)));
    // One scale, min(100 / 160, 200 / 80) = 0.625: 100 x 50 centred in the rectangle.
    EXPECT_FLOAT_EQ(sx, 0.625f);
    EXPECT_FLOAT_EQ(sy, 0.625f);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 95);
    EXPECT_EQ(r.right, 110);
    EXPECT_EQ(r.bottom, 145);
    // A short file and no rectangle: false, the port as it was.
    D3DTexture* before = inset->surface.texture;
    Rect r2{0, 0, 50, 50};
    EXPECT_FALSE(LoadMinimapFitted(inset, "Cut", &r2, &sx, &sy));
    EXPECT_FALSE(LoadMinimapFitted(inset, "Pic", nullptr, &sx, &sy));
    EXPECT_EQ(inset->surface.texture, before);
    EXPECT_EQ(r2.right, 50);

    // The front end's form names the map by its campaign index.
    ResetMapTable(&gMaps);
    gMaps.count = 2;
    std::snprintf(gMaps.names[1], sizeof gMaps.names[1], "%s", "Pic");
    Rect area{0, 0, 80, 80};
    int x = -1, y = -1;
    float scale = 0;
    ASSERT_TRUE(LoadMinimapFitted(inset, 1, &area, &x, &y, &scale));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 20);
    EXPECT_FLOAT_EQ(scale, 0.5f);
    EXPECT_FALSE(LoadMinimapFitted(inset, 2, &area, &x, &y, &scale));
    ResetMapTable(&gMaps);
    DisposePort(inset);
}

// The map about to be fought, found through a strategic map of the test's own:
// the display only peeks, it never takes the next battle.
class PendingMapHooks : public BattleStrategicHooks {
public:
    bool NextPendingBattle(GameState*, PendingBattle*) override {
        ADD_FAILURE() << "the display took the next battle";
        return false;
    }
    bool PeekPendingBattle(GameState*, PendingBattle* out) override {
        ++calls;
        if (map < 0) return false;
        out->map = map;
        return true;
    }
    int map = -1;
    int calls = 0;
};

TEST_F(MapPicturesTest, DisplayModeFittedToTheMapAboutToBeFought) {
    const uint32_t modes[][2] = {{800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};
    SetAdapterModesForTests(modes, 4, 1600, 1200);
    // Headers only: the fitting reads no pixels.
    WriteBytes(Maps() / "Big.bgm", bvf::MapPictureHeader(kBackgroundPictureTag, 1600, 1200, 3));
    WriteBytes(Maps() / "Small.bgm", bvf::MapPictureHeader(kBackgroundPictureTag, 700, 500, 3));
    WriteBytes(Maps() / "Stub.bgm", bvf::Bytes{'S', 'P', 'A', 'M'});
    ResetMapTable(&gMaps);
    gMaps.count = 4;
    const char* names[] = {"Big", "Small", "Stub", "Gone"};
    for (int m = 0; m < 4; ++m) std::snprintf(gMaps.names[m], sizeof gMaps.names[m], "%s", names[m]);
    GameState* gs = GameStateHolder::CreateNew();
    PendingMapHooks strategic;
    InstallStrategicMapHooks(&strategic);
    struct Case {
        const char* what;
        int gameKind;
        int currentMap, pendingMap;
        int screenX, screenY;
        bool fits;
        int wantX, wantY;
    } cases[] = {
        {"a 1600 x 1200 map on a 1600 x 1200 screen", 1, 0, -1, 1600, 1200, true, 1280, 1024},
        {"a 700 x 500 map steps down to 800 x 600", 1, 1, -1, 1600, 1200, false, 800, 600},
        {"a lesson reads the current map too", 4, 0, 1, 1024, 768, true, 1024, 768},
        {"a campaign asks the strategic map", 3, 1, 0, 1600, 1200, true, 1280, 1024},
        {"an operation likewise", 2, 0, 1, 1280, 1024, false, 800, 600},
        {"a header cut short", 1, 2, -1, 1280, 1024, false, 1280, 1024},
        {"a map without pictures", 1, 3, -1, 1280, 1024, false, 1280, 1024},
        {"no pending battle", 3, 0, -1, 1280, 1024, false, 1280, 1024},
        {"a current map outside the table", 1, 200, -1, 1280, 1024, false, 1280, 1024},
    };
    for (const Case& c : cases) {
        gs->campaign.params.gameKind = c.gameKind;
        gs->battle.mapIndex = static_cast<uint8_t>(c.currentMap);
        strategic.map = c.pendingMap;
        strategic.calls = 0;
        SetSettingInt(kSetScreenX, c.screenX);
        SetSettingInt(kSetScreenY, c.screenY);
        EXPECT_EQ(FitDisplayModeToMap(c.screenY, c.screenX), c.fits) << c.what;
        EXPECT_EQ(GetSettingInt(kSetScreenX), c.wantX) << c.what;
        EXPECT_EQ(GetSettingInt(kSetScreenY), c.wantY) << c.what;
        EXPECT_EQ(strategic.calls, c.gameKind == 1 || c.gameKind == 4 ? 0 : 1) << c.what;
    }
    InstallStrategicMapHooks(nullptr);
    GameStateHolder::Free();
    ResetMapTable(&gMaps);
    SetAdapterModesForTests(nullptr, 0, 0, 0);
}

TEST_F(MapPicturesTest, TempCopiesAndReadingThem) {
    const bvf::Bytes bgm = PatternPicture(kBackgroundPictureTag, 40, 30, 3);
    const bvf::Bytes ovm = PatternPicture(kOverviewPictureTag, 20, 15, 3);
    const bvf::Bytes mmm = PatternPicture(kMinimapPictureTag, 10, 8, 3);
    WriteBytes(Maps() / "Hill.bgm", bgm);
    WriteBytes(Maps() / "Hill.ovm", ovm);
    WriteBytes(Maps() / "Hill.mmm", mmm);
    // A stale roof file of an earlier battle: this map has none.
    WriteBytes(Temp() / "Temp.rfm", bvf::Bytes{1, 2, 3});
    WriteBytes(Temp() / "Temp.bgm", bvf::Bytes{9});
    std::vector<int> failures;
    SetMapCopyFailureHookForTests([&](int id) { failures.push_back(id); });

    EXPECT_TRUE(CopyMapFilesToTemp("Hill"));
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(ReadBytes(Temp() / "Temp.bgm"), bgm);
    EXPECT_EQ(ReadBytes(Temp() / "Temp.ovm"), ovm);
    EXPECT_EQ(ReadBytes(Temp() / "Temp.mmm"), mmm);
    EXPECT_FALSE(fs::exists(Temp() / "Temp.rfm")) << "a missing roof file counts as copied";

    // In Temp mode the readers take the copies ("Temp"), but kind -1 the map's own minimap.
    WriteBytes(Maps() / "Hill.bgm", PatternPicture(kBackgroundPictureTag, 80, 30, 3));
    WriteBytes(Temp() / "Temp.mmm", PatternPicture(kMinimapPictureTag, 12, 8, 3));
    SetMapFolderIsTemp(true);
    ASSERT_TRUE(LoadBattleMapImage("Hill"));
    EXPECT_EQ(BattleMapPictureWidth(), 40);
    GraphicsPort* inset = NewPortOfDepth(Rect{0, 0, 8, 8}, 32);
    ASSERT_NE(inset, nullptr);
    ASSERT_TRUE(LoadMinimapPicture(inset, "Hill"));
    EXPECT_EQ(inset->portRect.right, 10);
    DisposePort(inset);
    GraphicsPort* overview = LoadOverviewPicture("Other");
    ASSERT_NE(overview, nullptr) << "the copy is read whatever the map's name";
    EXPECT_EQ(overview->portRect.right, 20);
    DisposePort(overview);
    EXPECT_FALSE(LoadBattleMapImage("../Hill")) << "names are checked in Temp mode too";
    SetMapFolderIsTemp(false);
    ASSERT_TRUE(LoadBattleMapImage("Hill"));
    EXPECT_EQ(BattleMapPictureWidth(), 80);

    // A copy that fails (here: no overview to copy) ends through 30913.
    fs::remove(Maps() / "Hill.ovm");
    EXPECT_FALSE(CopyMapFilesToTemp("Hill"));
    EXPECT_EQ(failures, std::vector<int>{30913});
    failures.clear();
    EXPECT_FALSE(CopyMapFilesToTemp("../Hill"));
    EXPECT_EQ(failures, std::vector<int>{30913});
}

TEST_F(MapPicturesTest, SectorShadingByHolder) {
    GameState* gs = GameStateHolder::CreateNew();
    gs->campaign.params.gameKind = 1;
    CurrentBattleUnits().battle.localSide = 0;
    uint8_t* grid = gs->campaign.params.battleGrid;
    // A port holding a picture of its own (as the inset map's holds the
    // minimap): the sectors are darkened with the platform's dark texture,
    // never covered with the port's picture.
    GraphicsPort* shade = NewPortOfDepth(Rect{0, 0, 4, 4}, 32);
    ASSERT_NE(shade, nullptr);
    std::vector<uint32_t> black(16, 0xFF000000);
    shade->surface.texture = CreateTextureFromPixels(4, 4, kFmtA8R8G8B8, black.data(), false, 0);
    SetTextureLabel(shade->surface.texture, "minimap");
    // 10 x 7 tiles: 3 columns and 2 rows over a 100 x 70 rectangle, each
    // sector 33 x 35, the last column 34 wide. Entry column x 40 + row.
    InitEmptyMap(map_, 10, 7);
    std::memset(grid, 0, kControlGridBytes);
    grid[0 * 40 + 1] = 2;  // column 0, row 1: neutral
    grid[2 * 40 + 0] = 1;  // column 2, row 0: the other side
    grid[1 * 40 + 1] = 1;  // column 1, row 1: the other side
    grid[1 * 40 + 0] = 0;  // the local side: not shaded
    const Rect m{0, 0, 100, 70};
    RecorderScope scope;
    DrawSectorShading(shade, m, nullptr);
    // Column by column, rows inner.
    EXPECT_EQ(scope.recorder.Lines(), (std::vector<std::string>{
                                          "scaled \"shared black\" rect=0,35,33,70 alpha=128",
                                          "scaled \"shared black\" rect=33,35,66,70 alpha=192",
                                          "scaled \"shared black\" rect=66,0,100,35 alpha=192",
                                      }));
    // With a clip: only sectors meeting it, moved by its corner.
    scope.recorder.Clear();
    const Rect clip{40, 30, 140, 130};
    DrawSectorShading(shade, m, &clip);
    EXPECT_EQ(scope.recorder.Lines(), (std::vector<std::string>{
                                          "scaled \"shared black\" rect=-7,5,26,40 alpha=192",
                                          "scaled \"shared black\" rect=26,-30,60,5 alpha=192",
                                      }));
    // Local side 1: side 0's sectors shaded, its own not.
    scope.recorder.Clear();
    CurrentBattleUnits().battle.localSide = 1;
    DrawSectorShading(shade, m, nullptr);
    EXPECT_EQ(scope.recorder.Lines(), (std::vector<std::string>{
                                          "scaled \"shared black\" rect=0,0,33,35 alpha=192",
                                          "scaled \"shared black\" rect=0,35,33,70 alpha=128",
                                          "scaled \"shared black\" rect=33,0,66,35 alpha=192",
                                          "scaled \"shared black\" rect=66,35,100,70 alpha=192",
                                      }));
    CurrentBattleUnits().battle.localSide = 0;
    scope.recorder.Clear();

    // Under 3 tiles wide or high: no sectors, nothing drawn; a lesson: nothing.
    for (const auto& size : {std::pair{2, 9}, std::pair{9, 2}}) {
        InitEmptyMap(map_, size.first, size.second);
        DrawSectorShading(shade, m, nullptr);
        EXPECT_TRUE(scope.recorder.Records().empty()) << size.first << " x " << size.second;
    }
    InitEmptyMap(map_, 10, 7);
    gs->campaign.params.gameKind = 4;
    DrawSectorShading(shade, m, nullptr);
    EXPECT_TRUE(scope.recorder.Records().empty());
    DisposePort(shade);
    GameStateHolder::Free();
}

// Every demo map's pictures as the data kit wrote them, through the game's
// readers: sizes and pixel sizes (the Large background by its header only),
// and the Village background and pictures sampled where the tile file names
// an element of each class.
TEST_F(KitMapPicturesTest, DemoPicturesReadBack) {
    struct Header {
        const char* map;
        int kind, width, height, bytesPerPixel;
    } headers[] = {
        {"Village", kMapFileBackground, 3840, 3840, 3}, {"Mixed", kMapFileBackground, 3840, 3840, 3},
        {"Large", kMapFileBackground, 7680, 7680, 2},   {"Village", kMapFileOverview, 480, 480, 3},
        {"Mixed", kMapFileOverview, 480, 480, 2},       {"Large", kMapFileOverview, 480, 480, 3},
        {"Village", kMapFileMinimapOfName, 160, 160, 2}, {"Mixed", kMapFileMinimapOfName, 160, 160, 3},
        {"Large", kMapFileMinimapOfName, 160, 160, 3},
    };
    for (const Header& c : headers) {
        MapImageHeader h;
        FileRecord* file = nullptr;
        int64_t size = 0;
        ASSERT_TRUE(OpenMapImageHeader(c.kind, c.map, &h, &file, &size)) << c.map << " " << c.kind;
        FreeMapImageFile(file);
        EXPECT_EQ(h.width, c.width) << c.map << " " << c.kind;
        EXPECT_EQ(h.height, c.height) << c.map << " " << c.kind;
        EXPECT_EQ(MapPictureBytesPerPixel(c.kind, h.tag), c.bytesPerPixel) << c.map << " " << c.kind;
        EXPECT_EQ(size, 16 + int64_t{c.width} * c.height * c.bytesPerPixel) << c.map << " " << c.kind;
    }

    // Where the Village tile file names these elements, the pictures show their class's colour.
    BattleMap village;
    village.elements.resize(400);
    {
        FILE* f = std::fopen((Maps() / "Village.txt").c_str(), "rb");
        ASSERT_NE(f, nullptr);
        const MapParseResult parsed = ParseMapTileFile(f, village);
        std::fclose(f);
        ASSERT_EQ(parsed.errorId, 0);
    }
    struct Sample {
        int element;
        bvf::MapPaintClass paint;
    } samples[] = {
        {1, bvf::kPaintGrass},        {6, bvf::kPaintFields},   {2, bvf::kPaintRoad},
        {18, bvf::kPaintWoodsFloor},  {4, bvf::kPaintWater},    {44, bvf::kPaintBuilding},
        {224, bvf::kPaintBridge},
    };
    ASSERT_TRUE(LoadBattleMapImage("Village"));
    EXPECT_EQ(BattleMapTileColumns(), 15);
    EXPECT_EQ(BattleMapTileRows(), 15);
    GraphicsPort* overview = LoadOverviewPicture("Village");
    ASSERT_NE(overview, nullptr);
    GraphicsPort* inset = NewPortOfDepth(Rect{0, 0, 8, 8}, 32);
    ASSERT_NE(inset, nullptr);
    ASSERT_TRUE(LoadMinimapPicture(inset, "Village"));
    for (const Sample& s : samples) {
        // The first element of the kind (in tile order), and the centre of its 16 x 16 pixels.
        int x = -1, y = -1;
        for (int t = 0; t < village.width * village.height && x < 0; ++t)
            for (int e = 0; e < 16 && x < 0; ++e)
                if (village.tiles[t].elementId[e] == s.element) {
                    x = (t % village.width) * 64 + (e % 4) * 16 + 8;
                    y = (t / village.width) * 64 + (e / 4) * 16 + 8;
                }
        ASSERT_GE(x, 0) << "the Village map has element " << s.element;
        const uint32_t want = bvf::MapPaintColour(s.paint, x, y);
        EXPECT_EQ(DrawnMapPixel(x, y), want) << "element " << s.element << " at " << x << "," << y;
        // The overview and the minimap pixel whose corner is nearest the
        // element's corner (the 3840-pixel map: 8 and 24 pixels a pixel).
        const int ex = x - 8, ey = y - 8;
        uint32_t p = 0;
        ASSERT_TRUE(ReadSurfacePixel(overview->surface.surface, ex / 8, ey / 8, &p));
        EXPECT_EQ(p & 0xFFFFFF, bvf::MapPaintColour(s.paint, ex, ey)) << "overview, element " << s.element;
        ASSERT_TRUE(ReadTexturePixel(inset->surface.texture, ex / 24 + 1, ey / 24 + 1, &p));
        const int mx = (ex / 24 + 1) * 24, my = (ey / 24 + 1) * 24;
        // (a point inside the same element: the minimap is 16-bit)
        EXPECT_EQ(p & 0xFFFFFF, Through555(bvf::MapPaintColour(s.paint, mx, my))) << "minimap, element " << s.element;
    }
    DisposePort(overview);
    DisposePort(inset);
}

}  // namespace

