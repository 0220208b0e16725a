// The battle screen's scene in its layer order, through the draw-call
// recorder: background tiles, roofs, decorations, the overlay's passes and
// the effects; with the overview open no tile, roof or item is drawn, yet a
// finished effect still expires.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../../../tools/writers/BattleViewFormats.h"
#include "../../../tools/writers/DrawingFormats.h"
#include "../../gfx/DrawingFixture.h"
#include "battle/map/BattleMap.h"
#include "battle/units/BattleRecords.h"
#include "battle/view/BattleScreen.h"
#include "battle/view/BattleView.h"
#include "battle/view/Decorations.h"
#include "battle/view/EffectManager.h"
#include "battle/view/FrontEndServices.h"
#include "battle/view/MapPictures.h"
#include "battle/view/MessageLog.h"
#include "battle/view/OverlayCompositor.h"
#include "battle/view/Roofs.h"
#include "battle/view/ScenePools.h"
#include "battle/view/ViewHooks.h"
#include "battle/view/ViewState.h"
#include "core/Archive.h"
#include "core/FileLayer.h"
#include "core/Settings.h"
#include "data/EffectData.h"
#include "gfx/DrawRecorder.h"
#include "gfx/GraphicsPort.h"
#include "gfx/SpriteSet.h"
#include "ui/GadgetBank.h"
#include "ui/ScreenManager.h"

namespace {

using namespace drawing_formats;

// Five by three tiles of 64 pixels, a little larger than the 256 x 128 view, so the view can start
// at (32, 16) and still lie inside the map.
constexpr int kMapW = 320, kMapH = 192;
// The hook and clock lambdas read these two without a capture. They outlive a single test, so
// SetUp puts both back before each one.
bool gOverviewOpen = false;
int32_t gClock = 0;

class BattleScreenScene : public DrawingTest {
protected:
    // Puts the test's own map, units, clocks and hooks in place of the process-wide ones. The
    // frame and system clocks stand still at 1000 ms; only the battle clock moves, through gClock.
    void SetUp() override {
        DrawingTest::SetUp();
        UnloadGadgetBank();  // the fog shade without the bank's picture 94
        // The process id keeps test processes that run side by side out of each other's folder.
        dir_ = std::filesystem::temp_directory_path() / ("varnok-screen-scene-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        previousMap_ = SetCurrentBattleMap(&map_);
        InitEmptyMap(map_, kMapW / kTilePixels, kMapH / kTilePixels);
        previousUnits_ = SetCurrentBattleUnits(&units_);
        units_.battle.battlePhase = true;
        gOverviewOpen = false;
        gClock = 0;
        ViewClocks clocks;
        clocks.frameMs = [] { return 1000u; };
        clocks.systemMs = [] { return 1000u; };
        clocks.battleClock = [] { return gClock; };
        SetViewClocks(clocks);
        BeginViewFrame();
        ResetViewState();
        SetViewMapSize(kMapW, kMapH);
        GetViewState().screen = Rect{0, 0, kWidth, kHeight};
        // The view covers map x 32 to 288 and y 16 to 144, which takes in both the roof and the
        // effect of the layer test.
        PlaceView(Rect{0, 0, kWidth, kHeight}, 32, 16);
        ScreenPort();
        SetScreenPortRect(0, 0, kWidth, kHeight);  // a port left by an earlier test may be larger
        InitScenePools();
        InitOverlayPool();
        ResetDecorations();
        // The word struct is needed where a function of the same name hides the type's plain name.
        struct ViewHooks hooks;
        hooks.isOverviewOpen = [] { return gOverviewOpen; };
        InstallViewHooks(hooks);
    }
    // Undoes SetUp. The view lets go of the effect manager before it is destroyed, and the manager
    // goes before the archive whose plain pointer it was given.
    void TearDown() override {
        InstallDrawRecorder(nullptr);
        ResetViewHooks();
        SetBattleEffects(nullptr);
        fx_.reset();
        archive_.reset();
        FreeRoofs();
        map_pictures::FreeBattleMapTiles();
        ResetDecorations();
        FreeOverlayPool();
        ReleaseScenePools();
        FreeScenePools();
        ResetViewState();
        SetViewClocks(ViewClocks{});
        ResetScreenManagerForTests();
        SetCurrentBattleUnits(previousUnits_);
        SetCurrentBattleMap(previousMap_);
        std::filesystem::remove_all(dir_);
        DrawingTest::TearDown();
    }
    // The stream is a temporary that closes at the end of its statement, so the bytes are in the
    // file before a caller opens the returned path.
    std::string Write(const std::string& name, const battle_view_formats::Bytes& bytes) {
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // Each recorded line of one DrawScene as its kind and label.
    std::vector<std::string> Drawn() {
        DrawRecorder recorder;
        InstallDrawRecorder(&recorder);
        DrawScene();
        InstallDrawRecorder(nullptr);
        std::vector<std::string> out;
        // A line without " at=" is kept whole, because find then returns npos and substr takes
        // everything.
        for (const std::string& line : recorder.Lines()) out.push_back(line.substr(0, line.find(" at=")));
        // The uncut lines stay behind for tests that also compare rectangles and alpha values.
        last_ = recorder.Lines();
        return out;
    }

    std::vector<std::string> last_;
    std::filesystem::path dir_;
    BattleMap map_;
    BattleMap* previousMap_ = nullptr;
    BattleUnits units_;
    BattleUnits* previousUnits_ = nullptr;
    std::unique_ptr<ZFile> archive_;
    // Declared after the archive, so it is destroyed first even without the resets in TearDown.
    std::unique_ptr<EffectManager> fx_;
};

}  // namespace

TEST_F(BattleScreenScene, LayerOrderWithTheOverviewClosedAndOpen) {
    MapImageHeader header;
    header.tag = MapPictureTagOfKind(kMapFileBackground);
    header.width = kMapW;
    header.height = kMapH;
    // Three bytes a pixel: 320 x 192 x 3 = 184320. The callback below fills whatever buffer it is
    // handed with one grey, so no picture file is needed.
    header.dataSize = kMapW * kMapH * 3;
    ASSERT_TRUE(BuildBattleMapTiles(header, 3, [](void* b, size_t n) {
        std::memset(b, 0x40, n);
        return true;
    }));
    battle_view_formats::RoofSource roof;
    roof.left = 96, roof.top = 48, roof.right = 160, roof.bottom = 96;
    // One colour for each pixel of the rectangle: (160 - 96) x (96 - 48) = 3072. The inside
    // picture has to be the same size.
    roof.roof.assign(64 * 48, 0xA04030);
    roof.inside.assign(roof.roof.size(), 0x605040);
    auto* file = new FileRecord;
    file->path = Write("scene.rfm", battle_view_formats::WriteRoofFile({roof}));
    ASSERT_EQ(OpenFileRecord(file), kFileOk);
    ASSERT_EQ(ReadRoofFile(file, "scene.rfm", kMapW, kMapH, &CurrentRoofs()), RoofFileResult::kRead);

    EffectData table;
    // Kind 0 plays sequence 0: a single 12 x 12 frame with its hot spot in the middle. The name
    // must match the archive member written below.
    EffectSequenceDef& def = table.sequences[0];
    def.name = "fx_scene";
    def.framesPerSecond = 10;
    def.frameCount = 1;
    def.size[0] = EffectPoint{12, 12};
    def.hotSpot[0] = EffectPoint{6, 6};
    table.kinds[0].listClass = 0;
    table.kinds[0].sequenceCount = 1;
    table.kinds[0].sequences[0] = 0;
    // 12 x 12 = 144 pixels, each half transparent with alpha 0x80.
    const std::vector<std::vector<uint32_t>> frames = {std::vector<uint32_t>(144, 0x80FFFF00u)};
    archive_ = std::make_unique<ZFile>(Write(
        "Effects.azp",
        WriteArchive({{"fx_scene", battle_view_formats::WriteEffectSequenceMember(kEffectFormatArgb, frames)}})));
    ASSERT_TRUE(archive_->IsOpen());
    fx_ = std::make_unique<EffectManager>(table, archive_.get());
    fx_->PreloadSequences();
    // The point (130, 70) lies within the roof's rectangle, so the draw order of the two matters
    // here.
    fx_->Spawn(0, 130, 70, 0, 20);  // ends at battle clock 20
    SetBattleEffects(fx_.get());

    // Tiles, the shown roof, then the effect over it.
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"frame \"background 0:0\"", "frame \"background 0:1\"",
                                                 "texture \"roof 0:1\"", "texture \"effect 0:0\""}));
    EXPECT_EQ(fx_->LiveCount(), 1u);
    // With the overview open nothing is drawn, and the effect that ended at
    // battle clock 20 is gone at 30.
    gOverviewOpen = true;
    // Nothing here steps the manager directly, so the expiry is left to the DrawScene call that
    // draws nothing.
    gClock = 30;
    EXPECT_TRUE(Drawn().empty());
    EXPECT_EQ(fx_->LiveCount(), 0u);
}

// No tiles, roofs or effects are loaded, so the shade is the only line a scene can record and the
// whole list can be compared.
TEST_F(BattleScreenScene, FogShadesTheViewUnlessHideFogAndNightDarkensIt) {
    // Settings outlive the fixture. The checks in the loop are EXPECTs, which do not leave the
    // function, so the last line puts the value back even after a failed case.
    const int32_t savedHideFog = GetSetting(kSetHideFog);
    map_.hasGameState = true;
    const struct {
        int weather, hideFog;
        int32_t clock;
        const char* shade;  // the one line drawn over the view; null for none
    } cases[] = {
        {4, 0, 10, "scaled \"shared grey\" rect=0,0,256,128 alpha=128"},  // fog, level 0 while the clock runs
        {4, 0, 0, "scaled \"shared grey\" rect=0,0,256,128 alpha=224"},   // level 2 at clock 0
        {4, 1, 10, nullptr},                                               // "HideFog"
        {6, 0, 10, "scaled \"shared black\" rect=0,0,256,128 alpha=96"},  // night: the darkness
        {1, 0, 10, nullptr},
    };
    for (const auto& c : cases) {
        map_.weatherCode = c.weather;
        StoreSetting(kSetHideFog, c.hideFog);
        gClock = c.clock;
        Drawn();
        std::vector<std::string> want;
        // With a null shade the wanted list stays empty, and then a single recorded line fails the
        // case.
        if (c.shade != nullptr) want.push_back(c.shade);
        EXPECT_EQ(last_, want) << c.weather << " " << c.hideFog << " " << c.clock;
    }
    StoreSetting(kSetHideFog, savedHideFog);
}

TEST_F(BattleScreenScene, TheUiStepAndThePaintedFrameReadTheFrameClock) {
    static uint32_t frame = 0;
    // Set apart from the declaration, since a static's initialiser runs only once and a repeated
    // run would begin with the last value.
    frame = 2000;
    ViewClocks clocks;
    clocks.frameMs = [] { return frame; };
    clocks.battleClock = [] { return gClock; };
    SetViewClocks(clocks);
    UpdateBattleScene();
    EXPECT_EQ(ViewFrameTimeMs(), 2000u);
    // A text log line written at 2000 ms is gone once a frame at 12001 ms is painted.
    InitTextLog();
    AddTextLogLine("hold the bridge", 249);
    ASSERT_EQ(TextLogShownCount(), 1);
    // Exactly 10000 ms after the line was written it is still shown; one millisecond more and it
    // goes. DrawBattleScreen comes before the expiry each time so that the frame time is already
    // the new one.
    frame = 12000;
    DrawBattleScreen();
    EXPECT_EQ(ViewFrameTimeMs(), 12000u);
    ExpireTextLogLines();
    EXPECT_EQ(TextLogShownCount(), 1);
    frame = 12001;
    DrawBattleScreen();
    ExpireTextLogLines();
    EXPECT_EQ(TextLogShownCount(), 0);
    // The fixture's TearDown does not free the text log, so the test does.
    FreeTextLog();
}
