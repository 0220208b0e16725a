// The battle scene drawn whole, in the battle screen's order, into the
// software back buffer: background tiles, a shown roof, a tree crown, a
// crater, a victory flag (no name: text is checked through the recorder) and
// one effect frame, on a 320 x 192 fixture map seen through a 256 x 128 view.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "SceneLayers.h"
#include "../../../tools/writers/BattleViewFormats.h"
#include "../../../tools/writers/DrawingFormats.h"
#include "../../gfx/DrawingFixture.h"
#include "../../support/PixelImage.h"
#include "battle/map/BattleMap.h"
#include "battle/view/Decorations.h"
#include "battle/view/EffectManager.h"
#include "battle/view/MapPictures.h"
#include "battle/view/OverlayCompositor.h"
#include "battle/view/Roofs.h"
#include "battle/view/ViewState.h"
#include "core/Archive.h"
#include "core/FileLayer.h"
#include "core/Settings.h"
#include "data/EffectData.h"
#include "gfx/SpriteSet.h"

namespace {

using namespace drawing_formats;

constexpr int kMapW = 320, kMapH = 192;

// Terrain set 3: tree crowns (128..203) 32 x 32 green, the crater (48)
// 16 x 16 brown, side 0's flag (80) 8 x 16 red, every other picture 1 x 1
// black; hot spots at the centre.
void LoadTerrainSet() {
    std::vector<SpriteFrame> frames;
    std::vector<SpriteList> sequences;
    for (int i = 0; i < 267; ++i) {
        uint16_t w = 1, h = 1, colour = 0;
        if (i >= 128 && i <= 203) w = h = 32, colour = 0x03E0;
        if (i == 48) w = h = 16, colour = 0x2884;   // 10, 4, 4
        if (i == 80) w = 8, h = 16, colour = 0x7C00;
        SpriteFrame f;
        f.width = w;
        f.hotX = static_cast<int16_t>(w / 2);
        f.hotY = static_cast<int16_t>(h / 2);
        for (int y = 0; y < h; ++y) f.rows.push_back({Run{0xFF, std::vector<uint16_t>(w, colour), 0}});
        frames.push_back(f);
        sequences.push_back(SpriteList{{static_cast<uint16_t>(i)}, 0x10, 0});
    }
    ASSERT_TRUE(ParseSpriteSet(&GetSpriteBank().slots[3], WriteSpriteSet(2, frames, sequences, {}), 2));
}

// The background: 8 x 8-pixel squares in two greys with a blue band where
// the map's y passes 128 (24-bit rows in order).
bool ReadBackground(void* buffer, size_t count, size_t* at) {
    auto* out = static_cast<uint8_t*>(buffer);
    for (size_t i = 0; i < count; ++i, ++*at) {
        const size_t pixel = *at / 3, channel = *at % 3;  // B, G, R
        const int x = static_cast<int>(pixel % kMapW), y = static_cast<int>(pixel / kMapW);
        const bool light = ((x / 8) + (y / 8)) % 2 == 0;
        uint8_t v = light ? 0x90 : 0x60;
        if (y >= 128 && channel == 0) v = 0xC0;
        out[i] = v;
    }
    return true;
}

class BattleSceneGolden : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        dir_ = std::filesystem::temp_directory_path() / ("varnok-scene-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        InitSpriteTextureSet();
        LoadTerrainSet();
        previousMap_ = SetCurrentBattleMap(&map_);
        InitEmptyMap(map_, kMapW / kTilePixels, kMapH / kTilePixels);
        savedTrees_ = GetSetting(kSetShowTrees);
        StoreSetting(kSetShowTrees, 1);
        ViewClocks clocks;
        clocks.frameMs = [] { return 1000u; };
        clocks.systemMs = [] { return 1000u; };
        clocks.battleClock = [] { return int32_t{0}; };
        SetViewClocks(clocks);
        BeginViewFrame();
        ResetViewState();
        SetViewMapSize(kMapW, kMapH);
        GetViewState().screen = Rect{0, 0, kWidth, kHeight};
        PlaceView(Rect{0, 0, kWidth, kHeight}, 32, 16);  // map x 32..288, y 16..144
        InitOverlayPool();
        ResetDecorations();
    }
    void TearDown() override {
        SetBattleEffects(nullptr);
        fx_.reset();
        archive_.reset();
        FreeRoofs();
        map_pictures::FreeBattleMapTiles();
        ResetDecorations();
        FreeOverlayPool();
        ResetViewState();
        SetViewClocks(ViewClocks{});
        StoreSetting(kSetShowTrees, savedTrees_);
        SetCurrentBattleMap(previousMap_);
        FreeSpriteBankSlot(&GetSpriteBank(), 3);
        FreeSpriteTextureSet();
        std::filesystem::remove_all(dir_);
        DrawingTest::TearDown();
    }
    std::string Write(const std::string& name, const battle_view_formats::Bytes& bytes) {
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    std::filesystem::path dir_;
    BattleMap map_;
    BattleMap* previousMap_ = nullptr;
    int32_t savedTrees_ = 1;
    std::unique_ptr<ZFile> archive_;
    std::unique_ptr<EffectManager> fx_;
};

TEST_F(BattleSceneGolden, CompositeFrame) {
    MapImageHeader header;
    header.tag = MapPictureTagOfKind(kMapFileBackground);
    header.width = kMapW;
    header.height = kMapH;
    header.dataSize = kMapW * kMapH * 3;
    size_t at = 0;
    ASSERT_TRUE(BuildBattleMapTiles(header, 3, [&at](void* b, size_t n) { return ReadBackground(b, n, &at); }));

    // One roof over map 96..160 x 48..96, shown.
    battle_view_formats::RoofSource roof;
    roof.left = 96, roof.top = 48, roof.right = 160, roof.bottom = 96;
    roof.roof.assign(64 * 48, 0xA04030);
    roof.inside.assign(roof.roof.size(), 0x605040);
    auto* file = new FileRecord;
    file->path = Write("scene.rfm", battle_view_formats::WriteRoofFile({roof}));
    ASSERT_EQ(OpenFileRecord(file), kFileOk);
    ASSERT_EQ(ReadRoofFile(file, "scene.rfm", kMapW, kMapH, &CurrentRoofs()), RoofFileResult::kRead);

    // In the battle set-up's order: the flag, the tree, the crater.
    ASSERT_GE(AddDrawEntry(3, VictoryFlagPicture(0), -1, 240, 130), 0);
    ASSERT_GE(AddDrawEntry(3, 130, 9, 200, 60), 0);
    ASSERT_GE(AddDrawEntry(3, 48, 1, 64, 120), 0);

    // One effect: a 12 x 12 half-transparent yellow frame at map (130, 70), over the roof.
    EffectData table;
    EffectSequenceDef& def = table.sequences[0];
    def.name = "fx_scene";
    def.framesPerSecond = 10;
    def.frameCount = 1;
    def.size[0] = EffectPoint{12, 12};
    def.hotSpot[0] = EffectPoint{6, 6};
    table.kinds[0].listClass = 0;
    table.kinds[0].sequenceCount = 1;
    table.kinds[0].sequences[0] = 0;
    const std::vector<std::vector<uint32_t>> frames = {std::vector<uint32_t>(144, 0x80FFFF00u)};
    archive_ = std::make_unique<ZFile>(
        Write("Effects.azp", WriteArchive({{"fx_scene", battle_view_formats::WriteEffectSequenceMember(kEffectFormatArgb, frames)}})));
    ASSERT_TRUE(archive_->IsOpen());
    fx_ = std::make_unique<EffectManager>(table, archive_.get());
    fx_->PreloadSequences();
    fx_->Spawn(0, 130, 70, 0, -1);
    SetBattleEffects(fx_.get());

    viewtest::DrawSceneLayers();
    const PixelImage shot = CaptureBackBuffer(0, 0, kWidth, kHeight);
    // Hand-checked points (screen = map - (32, 16)): a light background
    // square, the roof, the tree crown, the crater, the flag, and the effect
    // half over the roof.
    EXPECT_EQ(shot.At(0, 0) & 0xFFFFFF, 0x909090u);
    EXPECT_EQ(shot.At(70, 36) & 0xFFFFFF, 0xA04030u);
    EXPECT_EQ(shot.At(168, 44) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(shot.At(32, 104) & 0xFFFFFF, 0x502020u);  // 5-bit levels times 8, 31 as 255
    EXPECT_EQ(shot.At(208, 114) & 0xFFFFFF, 0xFF0000u);
    EXPECT_TRUE(MatchesGoldenPng(shot, std::string(VARNOK_SOURCE_DIR) + "/tests/battle/view/golden/scene-composite.png"));
}

}  // namespace
