// Building roofs: the roof file in both formats and its dropped records, the
// pictures read on first use (24-bit and 16-bit), the roof states, the roofs
// listed over a unit and whether a unit is hidden under a roof.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../../tools/writers/BattleViewFormats.h"
#include "../../gfx/DrawingFixture.h"
#include "battle/map/BattleMap.h"
#include "battle/units/BattleRecords.h"
#include "battle/view/MapPictures.h"
#include "battle/view/Roofs.h"
#include "battle/view/ScenePools.h"
#include "battle/view/ViewHooks.h"
#include "battle/view/ViewState.h"
#include "core/FileLayer.h"
#include "gfx/DrawRecorder.h"
#include "gfx/Surfaces.h"
#include "platform/msgbox.h"
#include "platform/process.h"

namespace {

using battle_view_formats::Bytes;
using battle_view_formats::RoofSource;
using battle_view_formats::Set32;
using battle_view_formats::WriteRoofFile;

std::string TempFile(const std::string& name, const Bytes& bytes) {
    const auto path = std::filesystem::temp_directory_path() / ("varnok-roofs-" + std::to_string(getpid()) + "-" + name);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

FileRecord* OpenRecord(const std::string& path) {
    auto* file = new FileRecord;
    file->path = path;
    EXPECT_EQ(OpenFileRecord(file), kFileOk);
    return file;
}

// Collects the map's diagnostic lines while it lives.
struct Diagnostics {
    std::vector<std::string> lines;
    std::function<void(const std::string&)> saved = CurrentBattleMap().hooks.diagnosticLine;
    Diagnostics() {
        CurrentBattleMap().hooks.diagnosticLine = [this](const std::string& t) { lines.push_back(t); };
    }
    ~Diagnostics() { CurrentBattleMap().hooks.diagnosticLine = saved; }
};

RoofFileResult ReadBytes(const std::string& name, const Bytes& bytes, RoofTable* table, int mapW = 1920,
                         int mapH = 1920) {
    return ReadRoofFile(OpenRecord(TempFile(name, bytes)), name, mapW, mapH, table);
}

RoofSource Solid(int left, int top, int right, int bottom, uint32_t roof, uint32_t inside) {
    RoofSource r;
    r.left = left, r.top = top, r.right = right, r.bottom = bottom;
    r.roof.assign(static_cast<size_t>(right - left) * (bottom - top), roof);
    r.inside.assign(r.roof.size(), inside);
    return r;
}

// --- the roof file ---------------------------------------------------------------------

// An old-format file laid out by hand (tag 0x12345678, not one of the current
// two): two roofs, 16-bit X1R5G5B5 pictures at offsets counted from the end
// of the records (16 + 2 x 16 = 48).
const Bytes kOldFormatFixture = {
    0x78, 0x56, 0x34, 0x12, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // roof 0: left 64, right 68, top 32, bottom 34; pictures at 0 and 16
    64, 0, 68, 0, 32, 0, 34, 0, 0, 0, 0, 0, 16, 0, 0, 0,
    // roof 1: left 100, right 102, top 40, bottom 41; pictures at 32 and 36
    100, 0, 102, 0, 40, 0, 41, 0, 32, 0, 0, 0, 36, 0, 0, 0,
    // roof 0, picture 1: white, red, green, blue / grey 16, white, black, grey 20
    0xFF, 0x7F, 0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0x10, 0x42, 0xFF, 0x7F, 0x00, 0x00, 0x94, 0x52,
    // roof 0, picture 2: grey 4 throughout
    0x84, 0x10, 0x84, 0x10, 0x84, 0x10, 0x84, 0x10, 0x84, 0x10, 0x84, 0x10, 0x84, 0x10, 0x84, 0x10,
    // roof 1, picture 1: magenta, white; picture 2: cyan, blue 1
    0x1F, 0x7C, 0xFF, 0x7F, 0xFF, 0x03, 0x01, 0x00,
};

TEST(RoofFile, TheOldFormatFixture) {
    RoofTable table;
    ASSERT_EQ(ReadBytes("old.rfm", kOldFormatFixture, &table), RoofFileResult::kRead);
    ASSERT_EQ(table.entries.size(), 2u);
    EXPECT_TRUE(table.oldFormat);
    const RoofEntry& a = table.entries[0];
    EXPECT_EQ(a.rect.left, 64);
    EXPECT_EQ(a.rect.top, 32);
    EXPECT_EQ(a.rect.right, 68);
    EXPECT_EQ(a.rect.bottom, 34);
    EXPECT_EQ(a.outer.left, 44);
    EXPECT_EQ(a.outer.top, 12);
    EXPECT_EQ(a.outer.right, 88);
    EXPECT_EQ(a.outer.bottom, 54);
    EXPECT_EQ(a.shown, 1);
    EXPECT_EQ(a.rowLength, 8);
    EXPECT_EQ(a.bytesPerPixel, 2);
    EXPECT_EQ(a.pictureOffset[0], 48);
    EXPECT_EQ(a.pictureOffset[1], 64);
    EXPECT_EQ(table.entries[1].pictureOffset[0], 80);
    EXPECT_EQ(table.entries[1].pictureOffset[1], 84);
    FreeRoofTable(&table);
}

TEST(RoofFile, BothCurrentTagsReadAlike) {
    const std::vector<RoofSource> roofs = {Solid(10, 20, 14, 23, 0x102030, 0x405060)};
    for (uint32_t tag : {kRoofFileTag, kRoofFileTagAlt}) {
        Bytes bytes = WriteRoofFile(roofs, 3, 0, tag);
        RoofTable table;
        ASSERT_EQ(ReadBytes("tag.rfm", bytes, &table), RoofFileResult::kRead) << std::hex << tag;
        ASSERT_EQ(table.entries.size(), 1u);
        EXPECT_FALSE(table.oldFormat);
        EXPECT_EQ(table.entries[0].rect.right, 14);
        EXPECT_EQ(table.entries[0].bytesPerPixel, 3);
        EXPECT_EQ(table.entries[0].pictureOffset[0], 16 + 132);
        EXPECT_EQ(table.entries[0].pictureOffset[1], 16 + 132 + 36);
        FreeRoofTable(&table);
    }
    // "RFMS" is stored as the multi-character value, little-endian.
    const Bytes bytes = WriteRoofFile(roofs);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "SMFR");
}

TEST(RoofFile, UnreadableFiles) {
    const Bytes good = WriteRoofFile({Solid(0, 0, 2, 2, 0, 0), Solid(4, 4, 6, 6, 0, 0)});
    struct Case {
        const char* what;
        Bytes bytes;
    };
    Bytes negative = good;
    Set32(negative, 4, 0xFFFFFFFFu);
    Bytes huge = good;
    Set32(huge, 4, 0x7FFFFFFFu);
    Bytes pastEnd = good;
    pastEnd.resize(16 + 132 + 100);  // the second record runs past the end
    Bytes oldPastEnd(16 + 16, 0);
    Set32(oldPastEnd, 4, 2);
    const Case cases[] = {
        {"empty file", {}},
        {"short header", Bytes(good.begin(), good.begin() + 15)},
        {"negative count", negative},
        {"huge count", huge},
        {"records past the end", pastEnd},
        {"old records past the end", oldPastEnd},
    };
    for (const Case& c : cases) {
        RoofTable table;
        EXPECT_EQ(ReadBytes("bad.rfm", c.bytes, &table), RoofFileResult::kUnreadable) << c.what;
        EXPECT_TRUE(table.entries.empty()) << c.what;
        EXPECT_EQ(table.file, nullptr) << c.what;
    }
    // No roofs at all is a good file.
    RoofTable table;
    EXPECT_EQ(ReadBytes("none.rfm", WriteRoofFile({}), &table), RoofFileResult::kRead);
    EXPECT_TRUE(table.entries.empty());
    FreeRoofTable(&table);
}

TEST(RoofFile, RecordsThatCannotBeDrawnAreDroppedOneWarningEach) {
    // Roof j at x = 100 j; records 1..6 are damaged below, 0 and 7 stay.
    std::vector<RoofSource> roofs;
    for (int j = 0; j < 8; ++j) roofs.push_back(Solid(100 * j, 0, 100 * j + 4, 2, 0x112233, 0x445566));
    Bytes bytes = WriteRoofFile(roofs);
    auto at = [](int j, int field) { return static_cast<size_t>(16 + 132 * j + field); };
    Set32(bytes, at(1, kRoofRecordRightAt), 100);                    // empty: right = left
    Set32(bytes, at(2, kRoofRecordBottomAt), 0xFFFFFFFFu);           // inverted: bottom -1 above top 0
    Set32(bytes, at(3, kRoofRecordRightAt), 1921);                   // past the map's right edge
    Set32(bytes, at(4, kRoofRecordLeftAt), 0xFFFFFFFEu);             // left of the map
    Set32(bytes, at(5, kRoofRecordRowLengthAt), 11);                 // 24-bit (11 > 8) but below 4 x 3
    Set32(bytes, at(6, kRoofRecordPicture2At), static_cast<uint32_t>(bytes.size()) - 23);  // 24 bytes, 1 short
    Diagnostics diag;
    RoofTable table;
    ASSERT_EQ(ReadBytes("damaged.rfm", bytes, &table), RoofFileResult::kRead);
    ASSERT_EQ(table.entries.size(), 2u);
    EXPECT_EQ(table.entries[0].rect.left, 0);
    EXPECT_EQ(table.entries[1].rect.left, 700);
    const std::vector<std::string> want = {
        "Roof file damaged.rfm: record 1 dropped (empty or inverted rectangle)",
        "Roof file damaged.rfm: record 2 dropped (empty or inverted rectangle)",
        "Roof file damaged.rfm: record 3 dropped (rectangle off the map)",
        "Roof file damaged.rfm: record 4 dropped (rectangle off the map)",
        "Roof file damaged.rfm: record 5 dropped (row length below the picture's width)",
        "Roof file damaged.rfm: record 6 dropped (picture outside the file)",
    };
    EXPECT_EQ(diag.lines, want);
    FreeRoofTable(&table);
}

TEST(RoofFile, NoMoreRoofsThanTheIdsCanName) {
    // 10002 one-pixel roofs, record 5 empty: 10001 good ones, of which the
    // last (record 10001) would be roof 10000, whose inside id 20000 is roof
    // 0's near id.
    std::vector<RoofSource> roofs;
    for (int j = 0; j < 10002; ++j) roofs.push_back(Solid(j % 1920, j / 1920, j % 1920 + 1, j / 1920 + 1, 0, 0));
    Bytes bytes = WriteRoofFile(roofs);
    Set32(bytes, 16 + 132 * 5 + kRoofRecordRightAt, 5);
    Diagnostics diag;
    RoofTable table;
    ASSERT_EQ(ReadBytes("many.rfm", bytes, &table), RoofFileResult::kRead);
    ASSERT_EQ(table.entries.size(), 10000u);
    // Roof 9999 is record 10000: x 10000 - 5 x 1920 = 400, y 5.
    EXPECT_EQ(table.entries[9999].rect.left, 400);
    EXPECT_EQ(table.entries[9999].rect.top, 5);
    const std::vector<std::string> want = {
        "Roof file many.rfm: record 5 dropped (empty or inverted rectangle)",
        "Roof file many.rfm: record 10001 dropped (more roofs than the roof ids can name)",
    };
    EXPECT_EQ(diag.lines, want);
    FreeRoofTable(&table);
}

TEST(RoofFile, FreeingTwiceAndWithNothingLoaded) {
    FreeRoofs();
    FreeRoofs();
    EXPECT_TRUE(CurrentRoofs().entries.empty());
    EXPECT_EQ(CurrentRoofs().file, nullptr);
}

TEST(RoofFileDeathTest, MissingTempCopyAndUnreadableFiles) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // A game folder of its own: the kit's folders linked, a Maps/
            // folder holding only a damaged roof file.
            namespace fs = std::filesystem;
            const auto home = fs::temp_directory_path() / ("varnok-roofs-game-" + std::to_string(getpid()));
            fs::remove_all(home);
            fs::create_directories(home / "Maps");
            for (const auto& entry : fs::directory_iterator(VARNOK_GAME_DIR))
                if (entry.path().filename() != "Maps") fs::create_symlink(entry.path(), home / entry.path().filename());
            Bytes bytes = WriteRoofFile({Solid(0, 0, 2, 2, 0, 0)});
            Set32(bytes, 4, 0xFFFFFFFFu);
            std::ofstream(home / "Maps" / "Broken.rfm", std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            if (::chdir(home.c_str()) != 0) std::exit(3);
            std::string error;
            if (!IsResourceLibraryLoaded() &&
                !LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error))
                std::exit(2);
            InitGameFolders();
            LoadRoofs("Nowhere");
            if (!CurrentRoofs().entries.empty() || CurrentRoofs().file != nullptr) std::exit(4);
            LoadRoofs("../Maps/Broken");  // fails the map-name check: no roofs
            if (CurrentRoofs().file != nullptr) std::exit(5);
            // Switched to the battle's copies: Temp.rfm in the Temp folder.
            std::string temp;
            if (!GetDirectoryRefPath(&temp, GetGameFolderRef(kGameFolderTemp))) std::exit(10);
            const Bytes good = WriteRoofFile({Solid(0, 0, 2, 2, 0, 0), Solid(4, 0, 6, 2, 0, 0)});
            std::ofstream(fs::path(temp) / "Temp.rfm", std::ios::binary)
                .write(reinterpret_cast<const char*>(good.data()), static_cast<std::streamsize>(good.size()));
            CurrentBattleMap().width = CurrentBattleMap().height = 2;
            SetMapFolderIsTemp(true);
            LoadRoofs("Broken");
            if (CurrentRoofs().entries.size() != 2 || CurrentRoofs().file == nullptr) std::exit(11);
            SetMapFolderIsTemp(false);
            std::string shown;
            SetMessageBoxAnswerProvider([&shown](const MessageBoxRequest& r) {
                shown = r.text;
                return kIdOk;
            });
            try {
                LoadRoofs("Broken");
            } catch (const ProcessExitRequest& e) {
                // The cannot-open-file message names the file.
                std::exit(e.code == 1 && shown.find("Broken.rfm") != std::string::npos ? 0 : 7);
            }
            std::exit(6);
        },
        ::testing::ExitedWithCode(0), "");
}

// --- pictures read on first use -----------------------------------------------------------

class RoofPictureTest : public DrawingTest {};

uint32_t Texel(D3DTexture* t, int x, int y) {
    uint32_t p = 0xDEADBEEF;
    EXPECT_TRUE(ReadTexturePixel(t, x, y, &p));
    return p;
}

TEST_F(RoofPictureTest, OldFormatPicturesAre16BitWithWhiteKeyed) {
    RoofTable table;
    ASSERT_EQ(ReadBytes("old.rfm", kOldFormatFixture, &table), RoofFileResult::kRead);
    D3DTexture* roof = GetRoofTexture(table, 0, 1);
    ASSERT_NE(roof, nullptr);
    int w = 0, h = 0;
    GetTextureSize(roof, &w, &h);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 2);
    const uint32_t want[2][4] = {{0x00000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF},
                                 {0xFF848484, 0x00000000, 0xFF000000, 0xFFA5A5A5}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(Texel(roof, x, y), want[y][x]) << x << "," << y;
    EXPECT_EQ(Texel(GetRoofTexture(table, 0, 2), 3, 1), 0xFF212121u);
    D3DTexture* small = GetRoofTexture(table, 1, 1);
    EXPECT_EQ(Texel(small, 0, 0), 0xFFFF00FFu);
    EXPECT_EQ(Texel(small, 1, 0), 0x00000000u);
    D3DTexture* inside = GetRoofTexture(table, 1, 2);
    EXPECT_EQ(Texel(inside, 0, 0), 0xFF00FFFFu);
    EXPECT_EQ(Texel(inside, 1, 0), 0xFF000008u);
    // Kept: the second ask gives the same texture.
    EXPECT_EQ(GetRoofTexture(table, 0, 1), roof);
    EXPECT_EQ(TextureLabel(roof), "roof 0:1");
    EXPECT_EQ(GetRoofTexture(table, 2, 1), nullptr);
    EXPECT_EQ(GetRoofTexture(table, 0, 3), nullptr);
    FreeRoofTable(&table);
}

TEST_F(RoofPictureTest, CurrentFormat24And16BitWithPaddedRows) {
    // 5 x 2 pixels: row length 15 + 1 at 24-bit (above 2 x 5, so 24-bit); 10
    // at 16-bit (a longer row would read as 24-bit).
    RoofSource r = Solid(64, 64, 69, 66, 0xFFFFFF, 0xFFFFFF);
    r.roof = {0xFFFFFF, 0x123456, 0xFF0000, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFFFFFE, 0x808080, 0x000000, 0xF8F8F8};
    r.inside[4] = 0x8040C0;
    struct Case {
        int bytesPerPixel, padding;
        uint32_t want[10];
        uint32_t inside4;
    } cases[] = {
        {3, 1,
         {0, 0xFF123456, 0xFFFF0000, 0, 0xFF0000FF, 0xFF00FF00, 0xFFFFFFFE, 0xFF808080, 0xFF000000, 0xFFF8F8F8},
         0xFF8040C0},
        // 16-bit: 0x123456 -> 2, 6, 10 (5-bit) -> 0x10, 0x31, 0x52; 0xFFFFFE -> white, keyed; 0xF8F8F8 too.
        {2, 0, {0, 0xFF103152, 0xFFFF0000, 0, 0xFF0000FF, 0xFF00FF00, 0, 0xFF848484, 0xFF000000, 0}, 0xFF8442C6},
    };
    for (const Case& c : cases) {
        RoofTable table;
        ASSERT_EQ(ReadBytes("pictures.rfm", WriteRoofFile({r}, c.bytesPerPixel, c.padding), &table),
                  RoofFileResult::kRead);
        ASSERT_EQ(table.entries.size(), 1u);
        EXPECT_EQ(table.entries[0].bytesPerPixel, c.bytesPerPixel);
        D3DTexture* roof = GetRoofTexture(table, 0, 1);
        ASSERT_NE(roof, nullptr);
        for (int i = 0; i < 10; ++i) EXPECT_EQ(Texel(roof, i % 5, i / 5), c.want[i]) << c.bytesPerPixel << " " << i;
        D3DTexture* inside = GetRoofTexture(table, 0, 2);
        EXPECT_EQ(Texel(inside, 4, 0), c.inside4);
        EXPECT_EQ(Texel(inside, 0, 0), 0u);
        FreeRoofTable(&table);
    }
}

TEST_F(RoofPictureTest, AFailedReadLeavesTheRoofUndrawn) {
    const std::string path = TempFile("shrinks.rfm", WriteRoofFile({Solid(0, 0, 4, 4, 0x102030, 0x405060),
                                                                    Solid(8, 0, 12, 4, 0x102030, 0x405060)}));
    RoofTable table;
    ASSERT_EQ(ReadRoofFile(OpenRecord(path), "shrinks.rfm", 64, 64, &table), RoofFileResult::kRead);
    // The file loses the second roof's pictures after loading.
    std::filesystem::resize_file(path, 16 + 2 * 132 + 2 * 48);
    EXPECT_NE(GetRoofTexture(table, 0, 1), nullptr);
    EXPECT_EQ(GetRoofTexture(table, 1, 1), nullptr);
    DrawRecorder recorder;
    InstallDrawRecorder(&recorder);
    table.entries[0].shown = table.entries[1].shown = 1;
    DrawRoofPictures(table, true, Rect{0, 0, 64, 64}, 0, 0);
    InstallDrawRecorder(nullptr);
    const std::vector<std::string> want = {"texture \"roof 0:1\" at=0,0 colour=ffffffff blend=1"};
    EXPECT_EQ(recorder.Lines(), want);
    FreeRoofTable(&table);
}

TEST_F(RoofPictureTest, RemovedThenShownRoofsInTheView) {
    std::vector<RoofSource> roofs;
    for (int j = 0; j < 4; ++j) roofs.push_back(Solid(100 * j, 50, 100 * j + 20, 60, 0x803020, 0x705030));
    RoofTable table;
    ASSERT_EQ(ReadBytes("view.rfm", WriteRoofFile(roofs), &table), RoofFileResult::kRead);
    table.entries[1].shown = 0;
    table.entries[3].shown = 0;
    // The view shows map x 110..330: roof 0 (0..20) is out, roof 3 (300..320) in.
    const Rect view{110, 0, 330, 200};
    DrawRecorder recorder;
    InstallDrawRecorder(&recorder);
    DrawRoofPictures(table, false, view, 8, 4);
    DrawRoofPictures(table, true, view, 8, 4);
    InstallDrawRecorder(nullptr);
    // Roof j lands at (100 j - 110 + 8, 50 - 0 + 4), opaque with the key.
    const std::vector<std::string> want = {
        "texture \"roof 1:2\" at=-2,54 colour=ffffffff blend=1",
        "texture \"roof 3:2\" at=198,54 colour=ffffffff blend=1",
        "texture \"roof 2:1\" at=98,54 colour=ffffffff blend=1",
    };
    EXPECT_EQ(recorder.Lines(), want);
    FreeRoofTable(&table);
}

bool OverviewOpen() { return true; }

TEST_F(RoofPictureTest, TheSceneStepsDrawThroughTheView) {
    std::vector<RoofSource> roofs = {Solid(120, 40, 140, 50, 0x803020, 0x705030),
                                     Solid(300, 40, 320, 50, 0x803020, 0x705030)};
    ASSERT_EQ(ReadRoofFile(OpenRecord(TempFile("scene.rfm", WriteRoofFile(roofs))), "scene.rfm", 640, 640,
                           &CurrentRoofs()),
              RoofFileResult::kRead);
    CurrentRoofs().entries[1].shown = 0;
    ResetViewState();
    SetViewMapSize(640, 640);
    PlaceView(Rect{0, 0, 256, 128}, 100, 10);  // map x 100..356, y 10..138
    DrawRecorder recorder;
    InstallDrawRecorder(&recorder);
    DrawRemovedRoofs();
    DrawShownRoofs();
    struct ViewHooks hooks;
    hooks.isOverviewOpen = OverviewOpen;
    InstallViewHooks(hooks);
    DrawRemovedRoofs();  // the full overview map is open: nothing
    DrawShownRoofs();
    ResetViewHooks();
    InstallDrawRecorder(nullptr);
    const std::vector<std::string> want = {
        "texture \"roof 1:2\" at=200,30 colour=ffffffff blend=1",
        "texture \"roof 0:1\" at=20,30 colour=ffffffff blend=1",
    };
    EXPECT_EQ(recorder.Lines(), want);
    ResetViewState();
    FreeRoofs();
}

// --- roof states, marking and hiding --------------------------------------------------------

TEST(RoofStates, NextShownTable) {
    struct Case {
        int16_t shown;
        bool localBeneath, anyBeneath, seesEnemy;
        int16_t want;
    } cases[] = {
        {1, false, false, false, 1}, {1, false, false, true, 1}, {1, false, true, false, 1},
        {1, false, true, true, 0},   {1, true, true, false, 0},  {1, true, true, true, 0},
        {0, false, false, false, 1}, {0, false, false, true, 1}, {0, false, true, false, 1},
        {0, false, true, true, 0},   {0, true, true, false, 0},  {0, true, true, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextRoofShown(c.shown, c.localBeneath, c.anyBeneath, c.seesEnemy), c.want)
            << c.shown << c.localBeneath << c.anyBeneath << c.seesEnemy;
}

// A roof over map pixels 64..128 x 64..128; the tile under the test points
// has every element in both masks unless a case clears them.
class RoofMarking : public ::testing::Test {
protected:
    void SetUp() override {
        table_.entries.resize(2);
        SetRect(0, Rect{64, 64, 128, 128});
        SetRect(1, Rect{160, 164, 220, 228});
        tile_.nearBuildingMask = 0xFFFF;
        tile_.roofPickMask = 0xFFFF;
    }
    void SetRect(int j, const Rect& r) {
        table_.entries[j].rect = r;
        table_.entries[j].outer = Rect{r.left - 20, r.top - 20, r.right + 20, r.bottom + 20};
    }
    int Mark(int side, int x, int y, bool down = false, int element = 5) {
        RoofSubject s;
        s.x = x, s.y = y, s.tile = 0, s.element = element, s.down = down;
        return MarkRoofsOver(table_, side, s, &tile_, ids_);
    }
    RoofTable table_;
    MapTile tile_;
    int32_t ids_[kMaxObjectRoofs] = {};
};

TEST_F(RoofMarking, InsideNearAndNotAtAll) {
    struct Case {
        int x, y;
        uint16_t nearMask, pickMask;
        int count;
        int32_t id;
    } cases[] = {
        {64, 64, 0xFFFF, 0xFFFF, 1, 10000},    // the corner is inside
        {127, 127, 0xFFFF, 0xFFFF, 1, 10000},
        {128, 100, 0xFFFF, 0xFFFF, 1, 20000},  // right edge is outside the roof, inside the outer
        {147, 100, 0xFFFF, 0xFFFF, 1, 20000},
        {148, 100, 0xFFFF, 0xFFFF, 0, -1},     // outside the outer rectangle
        {44, 44, 0xFFFF, 0xFFFF, 1, 20000},
        {43, 44, 0xFFFF, 0xFFFF, 0, -1},
        {100, 100, 0xFFFF, 0x0000, 1, 20000},  // inside, but the element is not in the pick mask
        {100, 100, 0x0000, 0xFFFF, 0, -1},     // not near a building: nothing
        {100, 100, 0x0020, 0x0020, 1, 10000},  // element 5's bit only
        {100, 100, 0xFFDF, 0xFFFF, 0, -1},     // every bit but element 5's
        {200, 200, 0xFFFF, 0xFFFF, 1, 10001},
        {145, 146, 0xFFFF, 0xFFFF, 2, 20000},  // within both outer rectangles
    };
    for (const Case& c : cases) {
        tile_.nearBuildingMask = c.nearMask;
        tile_.roofPickMask = c.pickMask;
        const int n = Mark(0, c.x, c.y);
        EXPECT_EQ(n, c.count) << c.x << "," << c.y;
        if (n > 0) {
            EXPECT_EQ(ids_[0], c.id) << c.x << "," << c.y;
        }
    }
    EXPECT_EQ(Mark(0, 145, 146), 2);
    EXPECT_EQ(ids_[1], 20001);
}

TEST_F(RoofMarking, BeneathFlagsAndTheDown) {
    Mark(1, 100, 100);
    EXPECT_EQ(table_.entries[0].beneath[0], 0);
    EXPECT_EQ(table_.entries[0].beneath[1], 1);
    EXPECT_EQ(Mark(0, 200, 200, true), 1);  // down: listed, but no flag
    EXPECT_EQ(table_.entries[1].beneath[0], 0);
    Mark(0, 140, 100);  // only within the outer rectangle still counts as beneath
    EXPECT_EQ(table_.entries[0].beneath[0], 1);
    EXPECT_EQ(Mark(0, 100, 100, false, 16), 0);  // an unknown element
    EXPECT_EQ(Mark(0, 100, 100, false, -1), 0);
}

TEST_F(RoofMarking, AtMostTenRoofs) {
    table_.entries.resize(12);
    for (int j = 0; j < 12; ++j) SetRect(j, Rect{90, 90, 110, 110});
    EXPECT_EQ(Mark(0, 100, 100), 10);
    EXPECT_EQ(ids_[9], 10009);
    EXPECT_EQ(table_.entries[10].beneath[0], 0);
}

// The sprite-object forms read the soldier's or the vehicle's tile and
// element and the soldier's health; a prisoner of the local side being led
// off and an object without a known place list nothing.
TEST(RoofObjects, SoldiersAndVehicles) {
    BattleMap map;
    map.width = map.height = 2;
    map.tileCount = 4;
    map.tiles.resize(4);
    map.tiles[3].nearBuildingMask = map.tiles[3].roofPickMask = 1u << 5;
    BattleMap* previous = SetCurrentBattleMap(&map);
    UnitsBattleState& battle = CurrentBattleUnits().battle;
    const UnitsBattleState saved = battle;
    battle.localSide = 0;
    battle.seeEnemy[0] = battle.seeEnemy[1] = false;
    FreeRoofs();
    CurrentRoofs().entries.resize(1);
    CurrentRoofs().entries[0].rect = Rect{64, 64, 128, 128};
    CurrentRoofs().entries[0].outer = Rect{44, 44, 148, 148};

    BattleSoldier soldier;
    soldier.side = 1;
    soldier.kind = 0;
    soldier.health = kHealthFit;
    soldier.tile = 3;
    soldier.element = 5;
    SpriteObject object;
    object.soldier = &soldier;
    object.x = object.y = 100;
    object.roofCount = 3;
    struct Case {
        int16_t kind, tile;
        uint8_t element, health;
        int8_t side;
        int16_t count;
        uint8_t beneath;  // the marking side's flag after the call
    } cases[] = {
        {0, 3, 5, kHealthFit, 1, 1, 1},
        {0, 3, 5, kHealthWounded, 1, 1, 1},
        {0, 3, 5, kHealthIncapacitated, 1, 1, 0},  // down: listed, no flag
        {kKindPrisoner, 3, 5, kHealthFit, 1, 1, 1},  // the enemy's prisoner still counts
        {kKindPrisoner, 3, 5, kHealthFit, 0, 0, 0},  // the local side's is led off
        {0, -1, 5, kHealthFit, 1, 0, 0},
        {0, 4, 5, kHealthFit, 1, 0, 0},              // past the map's tiles
        {0, 3, 255, kHealthFit, 1, 0, 0},
        {0, 3, 4, kHealthFit, 1, 0, 0},              // element 4 is not near a building
    };
    for (const Case& c : cases) {
        soldier.kind = c.kind;
        soldier.tile = c.tile;
        soldier.element = c.element;
        soldier.health = c.health;
        soldier.side = c.side;
        CurrentRoofs().entries[0].beneath[0] = CurrentRoofs().entries[0].beneath[1] = 0;
        MarkRoofsOverObject(c.side, &object);
        EXPECT_EQ(object.roofCount, c.count) << c.kind << " " << c.tile << " " << int(c.element);
        if (c.count > 0) {
            EXPECT_EQ(object.roofIds[0], 10000);
        }
        EXPECT_EQ(CurrentRoofs().entries[0].beneath[c.side], c.beneath) << c.kind << " " << int(c.health);
    }
    // The enemy inside, nobody of the local side beneath: hidden; the
    // local side's standing soldier never is.
    soldier = BattleSoldier{};
    soldier.side = 1, soldier.kind = 0, soldier.health = kHealthFit, soldier.tile = 3, soldier.element = 5;
    CurrentRoofs().entries[0].beneath[0] = CurrentRoofs().entries[0].beneath[1] = 0;
    MarkRoofsOverObject(1, &object);
    EXPECT_TRUE(IsHiddenUnderRoof(1, &object));
    soldier.side = 0;
    EXPECT_FALSE(IsHiddenUnderRoof(0, &object));
    soldier.health = kHealthIncapacitated;  // down and alone inside: hidden
    EXPECT_TRUE(IsHiddenUnderRoof(0, &object));

    BattleVehicle vehicle;
    vehicle.tile = 3;
    vehicle.element = 5;
    SpriteObject tank;
    tank.vehicle = &vehicle;
    tank.x = tank.y = 130;
    MarkRoofsOverObject(1, &tank);
    EXPECT_EQ(tank.roofCount, 1);
    EXPECT_EQ(tank.roofIds[0], 20000);
    SpriteObject marker;  // neither soldier nor vehicle
    marker.roofCount = 2;
    MarkRoofsOverObject(0, &marker);
    EXPECT_EQ(marker.roofCount, 0);

    FreeRoofs();
    battle = saved;
    SetCurrentBattleMap(previous);
}

TEST(RoofHiding, TruthTable) {
    RoofTable table;
    table.entries.resize(2);
    // Local side 0. Each case: the unit's side, down, see-enemy, the beneath
    // flags of roof 0 for sides 0 and 1, the listed id.
    struct Case {
        int side;
        bool down, seesEnemy;
        uint8_t beneath0, beneath1;
        int32_t id;
        bool hidden;
    } cases[] = {
        {0, false, false, 0, 0, 10000, false},  // the local side's own unit, standing
        {0, false, true, 0, 0, 10000, false},
        {0, true, false, 0, 0, 10000, true},    // down, no unit of its side inside
        {0, true, false, 1, 0, 10000, false},
        {0, true, true, 0, 1, 10000, true},     // its side counts even with see-enemy
        {1, false, false, 0, 1, 10000, true},   // enemy inside, the local side is not
        {1, false, false, 1, 1, 10000, false},  // a local unit in the same roof
        {1, false, false, 1, 0, 10000, false},
        {1, false, true, 0, 1, 10000, false},   // see-enemy: the enemy's own side counts
        {1, false, true, 1, 0, 10000, true},
        {1, false, false, 0, 1, 20000, false},  // only near the roof
        {1, true, false, 0, 0, 10000, true},
        {1, false, false, 0, 0, 10002, false},  // an id past the table
    };
    for (const Case& c : cases) {
        table.entries[0].beneath[0] = c.beneath0;
        table.entries[0].beneath[1] = c.beneath1;
        const int32_t ids[1] = {c.id};
        EXPECT_EQ(IsHiddenUnderRoofIds(table, c.side, 0, c.seesEnemy, c.down, ids, 1), c.hidden)
            << c.side << c.down << c.seesEnemy << int(c.beneath0) << int(c.beneath1) << " " << c.id;
    }
    // One listed roof without the counting side hides, wherever it stands in the list.
    table.entries[1].beneath[0] = 1;
    table.entries[0].beneath[0] = 0;
    const int32_t two[2] = {10001, 10000};
    EXPECT_TRUE(IsHiddenUnderRoofIds(table, 1, 0, false, false, two, 2));
    EXPECT_FALSE(IsHiddenUnderRoofIds(table, 1, 0, false, false, two, 1));
    EXPECT_FALSE(IsHiddenUnderRoofIds(table, 1, 0, false, false, two, 0));
    RoofTable none;
    EXPECT_FALSE(IsHiddenUnderRoofIds(none, 1, 0, false, false, two, 2));
}

// The cover pass of the scenarios below: one unit per entry.
struct PassUnit {
    int side, x, y;
    bool down;
};
std::vector<PassUnit> gPassUnits;
MapTile gPassTile;
void TestCoverPass() {
    int32_t ids[kMaxObjectRoofs];
    for (const PassUnit& u : gPassUnits) {
        RoofSubject s;
        s.x = u.x, s.y = u.y, s.tile = 0, s.element = 0, s.down = u.down;
        MarkRoofsOver(CurrentRoofs(), u.side, s, &gPassTile, ids);
    }
}

TEST(RoofStates, FramesOfTheEdgeCases) {
    RoofTable& roofs = CurrentRoofs();
    FreeRoofs();
    roofs.entries.resize(1);
    roofs.entries[0].rect = Rect{64, 64, 128, 128};
    roofs.entries[0].outer = Rect{44, 44, 148, 148};
    gPassTile.nearBuildingMask = gPassTile.roofPickMask = 1;
    UnitsBattleState& battle = CurrentBattleUnits().battle;
    const UnitsBattleState saved = battle;
    battle.localSide = 0;
    battle.battlePhase = true;
    battle.seeEnemy[0] = false;
    struct ViewHooks hooks;
    hooks.roofCoverPass = TestCoverPass;
    InstallViewHooks(hooks);
    struct Frame {
        std::vector<PassUnit> units;
        bool seeEnemy;
        int16_t shown;
    } frames[] = {
        {{}, false, 1},
        {{{0, 100, 100, false}}, false, 0},  // the player's soldier walks in
        {{{0, 140, 100, false}}, false, 0},  // still within the outer rectangle
        {{{0, 150, 100, false}}, false, 1},  // out: the roof is back at once
        {{{0, 100, 100, true}}, false, 1},   // a fallen soldier keeps no roof off
        {{{1, 100, 100, false}}, false, 1},  // an enemy inside, no see-enemy
        {{{1, 100, 100, false}}, true, 0},   // with it
        {{{1, 100, 100, false}, {0, 90, 90, false}}, false, 0},
    };
    for (size_t f = 0; f < std::size(frames); ++f) {
        gPassUnits = frames[f].units;
        battle.seeEnemy[0] = frames[f].seeEnemy;
        UpdateRoofStates();
        EXPECT_EQ(roofs.entries[0].shown, frames[f].shown) << "frame " << f;
    }
    // Battle not begun: the option does not count.
    battle.battlePhase = false;
    battle.seeEnemy[0] = true;
    gPassUnits = {{1, 100, 100, false}};
    UpdateRoofStates();
    EXPECT_EQ(roofs.entries[0].shown, 1);
    ResetViewHooks();
    battle = saved;
    FreeRoofs();
}

// --- the data kit's roofs ---------------------------------------------------------------------

TEST_F(RoofPictureTest, TheKitsRoofsReadBack) {
    // One roof per house; the ridge runs along the longer side, in its
    // light cap colour (196, 150, 120); the inside's corner is wall (92, 88, 82).
    struct Case {
        const char* map;
        int tiles;
        size_t count;
        Rect first;
        int bytesPerPixel;
        int ridgeX, ridgeY;
        uint32_t ridge, wall;
    } cases[] = {
        {"Village", 30, 4, Rect{896, 512, 1024, 640}, 3, 10, 64, 0xFFC49678, 0xFF5C5852},
        {"Mixed", 60, 9, Rect{608, 1088, 896, 1216}, 3, 10, 64, 0xFFC49678, 0xFF5C5852},
        // 16-bit: 5-bit channels 24, 18, 15 and 11, 11, 10 expanded.
        {"Large", 120, 19, Rect{800, 2368, 1200, 2496}, 2, 20, 64, 0xFFC6947B, 0xFF5A5A52},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.map) + ".rfm";
        RoofTable table;
        ASSERT_EQ(ReadRoofFile(OpenRecord(std::string(VARNOK_GAME_DIR) + "/Maps/" + name), name, c.tiles * 64,
                               c.tiles * 64, &table),
                  RoofFileResult::kRead);
        EXPECT_FALSE(table.oldFormat);
        ASSERT_EQ(table.entries.size(), c.count) << c.map;
        const RoofEntry& e = table.entries[0];
        EXPECT_EQ(e.rect.left, c.first.left) << c.map;
        EXPECT_EQ(e.rect.top, c.first.top) << c.map;
        EXPECT_EQ(e.rect.right, c.first.right) << c.map;
        EXPECT_EQ(e.rect.bottom, c.first.bottom) << c.map;
        EXPECT_EQ(e.bytesPerPixel, c.bytesPerPixel) << c.map;
        EXPECT_EQ(Texel(GetRoofTexture(table, 0, 1), c.ridgeX, c.ridgeY), c.ridge) << c.map;
        EXPECT_EQ(Texel(GetRoofTexture(table, 0, 2), 0, 0), c.wall) << c.map;
        for (size_t j = 1; j < table.entries.size(); ++j) {
            EXPECT_NE(GetRoofTexture(table, static_cast<int>(j), 1), nullptr) << c.map << " " << j;
            EXPECT_NE(GetRoofTexture(table, static_cast<int>(j), 2), nullptr) << c.map << " " << j;
        }
        FreeRoofTable(&table);
    }
}

}  // namespace
