// Wrecks: a wreck's point, angle, shadow frame and picture (700 + type, kind
// 14, the type's picture name 3 in Wrecks.azp); two wrecks of one type share
// one shadow set, loaded once; the refusals; the set-up's wrecks in order;
// and the ground decorations DrawWrecks makes (shadow at depth -10, picture
// at depth 3, newest wreck first).
#include "battle/view/Wrecks.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../../tools/writers/DrawingFormats.h"
#include "../../../tools/writers/ProceduralArt.h"
#include "../../gfx/DrawingFixture.h"
#include "../BattleFixture.h"
#include "ShadowSetFixture.h"
#include "battle/sim/BattleSetup.h"
#include "battle/view/Decorations.h"
#include "core/Archive.h"
#include "gfx/RotatedSprite.h"
#include "gfx/SpriteSet.h"
#include "gfx/TexturePicture.h"
#include "gfx/VehicleSpriteSetNames.h"

using namespace battletest;

namespace {

using namespace drawing_formats;

Bytes ShadowSet64() { return viewtest::ReversedShadowSet64(); }

Bytes Picture(int w, int h) {
    procedural_art::Canvas c(w, h, procedural_art::Rgb(40, 36, 30));
    return WriteTexMember(procedural_art::As32(c), w / 2, h / 2);
}

void SetPictureName(int type, int which, const char* name) {
    std::snprintf(GameTypeTables().vehicles[static_cast<size_t>(type)].picture[which], 16, "%s", name);
}

class WrecksTest : public DrawingTest {
protected:
    BattleFixture fixture;  // 12 x 12 tiles
    std::filesystem::path dir_;

    void SetUp() override {
        DrawingTest::SetUp();
        dir_ = std::filesystem::temp_directory_path() / ("wrecks-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        SetPictureName(kVTank, 0, "tank1");
        SetPictureName(kVTank, 2, "tank1_w");
        SetPictureName(kVHalftrack, 0, "ht1");
        SetPictureName(kVHalftrack, 2, "ht1_w");
        Write("Shadows.azp", WriteArchive({{"tank1_norm_sh.spr", ShadowSet64()}, {"ht1_norm_sh.spr", ShadowSet64()}}));
        Write("Wrecks.azp", WriteArchive({{"tank1_w", Picture(40, 20)}, {"ht1_w", Picture(36, 18)}}));
        gArchiveShadows = new ZFile((dir_ / "Shadows.azp").string());
        gArchiveWrecks = new ZFile((dir_ / "Wrecks.azp").string());
        ASSERT_TRUE(gArchiveShadows->IsOpen());
        ASSERT_TRUE(gArchiveWrecks->IsOpen());
        ClearVehicleSpriteSetNames();
        InitUnitTextureCache();
        ResetDecorations();
    }
    void TearDown() override {
        TheWreckList().Clear();
        ResetDecorations();
        FreeTexturePictures();
        for (int s = kFirstVehicleSpriteSet; s < kSpriteBankSlots; ++s) GetSpriteBank().slots[s] = SpriteSetSlot{};
        ClearVehicleSpriteSetNames();
        delete gArchiveShadows;
        delete gArchiveWrecks;
        gArchiveShadows = gArchiveWrecks = nullptr;
        std::filesystem::remove_all(dir_);
        DrawingTest::TearDown();
    }
    void Write(const char* name, const Bytes& bytes) {
        std::ofstream out(dir_ / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

}  // namespace

// Tile 13 (column 1, row 1), element 6 (column 2, row 1): the point (104, 88).
// Direction 2 (east) takes shadow entry 16 (frame 47) and the angle pi / 2;
// direction 7 entry 56 (frame 7) and 7 pi / 4.
TEST_F(WrecksTest, AWrecksPointAngleShadowAndPicture) {
    WreckList& list = TheWreckList();
    ASSERT_TRUE(list.Add(kVTank, 13, 6, 2));
    const WreckNode& w = list.At(0);
    EXPECT_EQ(w.x, 104);
    EXPECT_EQ(w.y, 88);
    EXPECT_EQ(w.vehicleType, kVTank);
    EXPECT_EQ(w.shadowSet, kFirstVehicleSpriteSet);  // the first name of an empty table
    EXPECT_EQ(w.shadowFrame, 47);
    EXPECT_FLOAT_EQ(w.angle, static_cast<float>(M_PI / 2));
    ASSERT_NE(w.picture, nullptr);
    EXPECT_FLOAT_EQ(w.picture->angle, w.angle);
    // Picture 700 + type of kind 14: the type's third picture name in Wrecks.azp.
    ASSERT_EQ(w.picture->picture, GetTexturePicture(kWreckPictureBase + kVTank, kWreckPictureKind));
    EXPECT_EQ(w.picture->picture->width, 40);
    EXPECT_EQ(w.picture->picture->height, 20);
    ASSERT_TRUE(list.Add(kVTank, 0, 0, 7));
    EXPECT_EQ(list.At(0).shadowFrame, 7);
    EXPECT_FLOAT_EQ(list.At(0).angle, static_cast<float>(7 * M_PI / 4));
    EXPECT_EQ(list.At(0).x, 8);
    EXPECT_EQ(list.At(0).y, 8);
    EXPECT_EQ(list.At(1).x, 104);  // newest first
}

// The second wreck of a type finds its name: the same set, not loaded again
// (the slot emptied after the first load stays empty). Another type gets a
// set of its own.
TEST_F(WrecksTest, TwoWrecksOfOneTypeShareOneShadowSetLoadedOnce) {
    WreckList& list = TheWreckList();
    ASSERT_TRUE(list.Add(kVTank, 13, 6, 2));
    const int set = list.At(0).shadowSet;
    ASSERT_TRUE(GetSpriteBank().slots[set].Loaded());
    EXPECT_EQ(list.LastShadowSet(), set);
    GetSpriteBank().slots[set] = SpriteSetSlot{};
    ASSERT_TRUE(list.Add(kVTank, 20, 0, 4));
    EXPECT_EQ(list.At(0).shadowSet, set);
    EXPECT_FALSE(GetSpriteBank().slots[set].Loaded());
    EXPECT_EQ(list.At(0).shadowFrame, -1);  // nothing to draw from an empty set
    ASSERT_TRUE(list.Add(kVHalftrack, 30, 0, 0));
    const int other = list.At(0).shadowSet;
    EXPECT_NE(other, set);
    EXPECT_TRUE(GetSpriteBank().slots[other].Loaded());
    EXPECT_EQ(list.At(0).shadowFrame, 63);
    EXPECT_EQ(VehicleSpriteSetNameCount(), 2);
}

TEST_F(WrecksTest, RefusedWrecksAddNothing) {
    WreckList& list = TheWreckList();
    const struct {
        int type, tile, element, direction;
    } bad[] = {
        {-1, 13, 0, 0}, {VehicleTypeCount(), 13, 0, 0}, {kVTank, -1, 0, 0}, {kVTank, 144, 0, 0},
        {kVTank, 13, -1, 0}, {kVTank, 13, 16, 0}, {kVTank, 13, 0, -1}, {kVTank, 13, 0, 8},
    };
    for (const auto& b : bad) EXPECT_FALSE(list.Add(b.type, b.tile, b.element, b.direction)) << b.type << " " << b.tile;
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(VehicleSpriteSetNameCount(), 0);
}

// The set-up's wrecks in their order (a count beyond the record's room reads
// no further), then their decorations, newest first: shadow at -10, picture
// at 3, both at the wreck's point.
TEST_F(WrecksTest, SetupWrecksBecomeDecorations) {
    BattleSetupState setup;
    setup.wrecks[0] = BattleWreck{13, 6, static_cast<int16_t>(kVTank), 2};
    setup.wrecks[1] = BattleWreck{0, 0, static_cast<int16_t>(kVHalftrack), 7};
    setup.wrecks[2] = BattleWreck{-1, 0, static_cast<int16_t>(kVTank), 0};  // refused
    setup.wreckCount = 1000;
    AddSetupWrecks(setup);
    WreckList& list = TheWreckList();
    ASSERT_EQ(list.Count(), 2);
    DrawWrecks();
    ASSERT_EQ(DrawEntryCount(), 4);
    const DrawEntry* e[4];
    for (int i = 0; i < 4; ++i) e[i] = DrawEntryAt(i);
    EXPECT_EQ(e[0]->spriteSet, list.At(0).shadowSet);
    EXPECT_EQ(e[0]->frame, 7);
    EXPECT_EQ(e[0]->depth, kWreckShadowDepth);
    EXPECT_EQ(e[0]->x, 8);
    EXPECT_EQ(e[0]->y, 8);
    EXPECT_EQ(e[1]->frameCode, kDrawFrameRotated);
    EXPECT_EQ(e[1]->picture, list.At(0).picture);
    EXPECT_EQ(e[1]->depth, kWreckPictureDepth);
    EXPECT_EQ(e[1]->x, 8);
    EXPECT_EQ(e[2]->frame, 47);
    EXPECT_EQ(e[2]->x, 104);
    EXPECT_EQ(e[2]->y, 88);
    EXPECT_EQ(e[3]->picture, list.At(1).picture);
    EXPECT_EQ(e[3]->y, 88);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.LastShadowSet(), -1);
}
