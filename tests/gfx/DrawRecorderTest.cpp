// The draw-call recorder: one line per drawing call, in call order, with the
// texture's label and the call's arguments; calls made inside another call
// are not recorded twice; nothing is recorded while no recorder is installed.
#include "gfx/DrawRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DrawingFixture.h"
#include "gfx/Drawing.h"
#include "gfx/RotatedSprite.h"
#include "gfx/SpriteSet.h"
#include "gfx/Surfaces.h"
#include "gfx/TexturePicture.h"
#include "gfx/TextureSet.h"
#include "platform/font.h"

namespace {
// Makes one fixed sequence of drawing calls with a recorder installed and compares everything it
// wrote with a list of expected lines. The textures, set, sprite and atlas are built and labelled
// first, because those labels are what the lines must show. A scoped recorder then receives the
// calls, and is read back as lines, as records and as joined text. After the scope ends, more
// calls are made to show that a recorder no longer installed stays empty. A separate table checks
// how numbers are written.
D3DTexture* Solid(int w, int h, uint32_t argb) {
    // Widening w before the multiplication keeps the pixel count from overflowing int.
    std::vector<uint32_t> px(static_cast<size_t>(w) * h, argb);
    return CreateTextureFromPixels(w, h, kFmtA8R8G8B8, px.data(), false, 0);
}

// Installs a recorder for the scope of a test.
struct RecorderScope {
    DrawRecorder recorder;
    RecorderScope() { InstallDrawRecorder(&recorder); }
    // This body runs before the recorder member is destroyed, so the installed pointer never
    // outlives it, even when a failed ASSERT returns early.
    ~RecorderScope() { InstallDrawRecorder(nullptr); }
};
}  // namespace

// Values are rounded before trailing zeros are dropped: 2.9996 becomes 3.000 and then "3". A
// negative value that rounds to zero loses its sign, so -0.0004 gives "0".
TEST(DrawRecordNumber, WholeNumbersPlainOthersToThreeDecimals) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},         {-0.0, "0"},       {12, "12"},      {-7, "-7"},      {1.5, "1.5"},
        {-1.25, "-1.25"}, {1.0 / 3, "0.333"}, {0.0004, "0"},  {-0.0004, "0"},  {2.9996, "3"},
        {1024.125, "1024.125"},
    };
    for (const Case& c : cases) EXPECT_EQ(DrawRecordNumber(c.value), c.text) << c.value;
}

TEST_F(DrawingTest, RecorderWritesOneLinePerCallInOrder) {
    D3DTexture* tile = Solid(8, 8, 0xFF102030);
    SetTextureLabel(tile, "tile 3");
    // Left without a label on purpose: its line falls back to the texture's size, "5x7".
    D3DTexture* plain = Solid(5, 7, 0xFF000000);

    TextureSet roofs;
    roofs.label = "roof";
    // Two frames in group 0, which the expected lines name "roof 0:0" and "roof 0:1".
    roofs.InitSingleGroup(2, kFmtA8R8G8B8, 8, 8);

    TexturePicture flame;
    flame.texture = Solid(6, 10, 0xFFFF8000);
    SetTextureLabel(flame.texture, "picture 0:400");
    flame.width = 6;
    flame.height = 10;
    RotatedSprite sprite;
    // The test owns this array and deletes it at the end.
    sprite.vertices = new SpriteVertex[4];
    RotatedSprite::SetPictureEntry(&sprite, &flame);
    sprite.scaleY = 0.5f;
    sprite.angle = 1.25f;

    TextureAtlas atlas;
    atlas.Init(1, 64, 256);
    atlas.SetCellLabel(5, "sprite 0:17 side 1");

    const Rect src{0, 0, 8, 8};
    {
        RecorderScope scope;
        DrawTextureTransformed(nullptr, tile, 10, 20, &src, nullptr, 1, 1, 0, 0xFFFFFFFF, true);
        // A scale other than 1 adds the scale, angle and corner points to the line: 8 texels times
        // 2 from (10, 20) reach (26, 36). The null source leaves out src.
        DrawTextureTransformed(nullptr, tile, 10, 20, nullptr, nullptr, 2, 2, 0, 0x80FFFFFF, true);
        DrawTextureTransformed(nullptr, plain, 0, 0, nullptr, nullptr, 1, 1, 0, 0xFFFFFFFF, false);
        // Must give a single "frame" line. The next call draws the same frame's texture directly
        // and so gives a "texture" line with the same label.
        roofs.DrawFrame(0, 1, 5, 6, nullptr, nullptr, 1, 1, 0, 0xFFFFFFFF, true, nullptr);
        DrawTextureTransformed(nullptr, roofs.GetFrameTexture(0, 1), 0, 0, nullptr, nullptr, 1, 1, 0, 0xC0FFFFFF,
                               true);
        roofs.DrawMergedFrames(0, 0, 1, 2, nullptr, nullptr, 1, 1, 0, 0xFFFFFFFF, 0, 1, 3, 4, 0x80FFFFFF,
                               0xFF000000);
        DrawLine(1.5f, 2, 30, 2, 0xFF00FF00, 2, 0x0F0F0F0F);
        DrawFontText(Rect{0, 0, 100, 20}, 0xFFFFFFFF, "Say \"hi\"", -1, 10, true, nullptr, false, kDtLeft);
        // A count of 3 cuts the recorded text to "Say", while -1 above records all of it with its
        // quotes escaped.
        DrawFontText(Rect{0, 0, 100, 20}, 0xFFFFFFFF, "Say \"hi\"", 3, 10, false, nullptr, false, kDtCenter);
        // The last argument, 64, is 0x40 and shows up as the alpha in colour=40ffffff.
        RotatedSprite::Draw(&sprite, 100, 50, 3, 1, 64);
        atlas.DrawCell(5, 40, 60, 20, 30, 10, 25, 1, 1, 0, 0xFFFFFFFF);
        // Cell 6 has no label, so its line carries only the cell number.
        atlas.DrawCell(6, 40, 60, 20, 30, 10, 25, 1, 1, 0, 0xFFFFFFFF);
        Rect fill{1, 2, 3, 4};
        FillSurfaceRect(GetBackBufferWrapper(), &fill, 0xFF112233);
        const Rect shade{0, 0, 64, 32};
        DrawTextureScaled256(nullptr, &shade, nullptr, 0x80);
        BlitRleFrameClipped(4, 3, -1, 2, nullptr, 0, nullptr, 0, 64, 64, kNoFill, nullptr, 0);
        // A null texture is still recorded, under the name "none".
        DrawTextureTransformed(nullptr, nullptr, 1, 1, nullptr, nullptr, 1, 1, 0, 0xFFFFFFFF, true);

        const std::vector<std::string> want = {
            "texture \"tile 3\" at=10,20 src=0,0,8,8 colour=ffffffff blend=1",
            "texture \"tile 3\" at=10,20 scale=2,2 angle=0 quad=10,20,26,20,26,36,10,36 colour=80ffffff blend=1",
            "texture \"5x7\" at=0,0 colour=ffffffff blend=0",
            "frame \"roof 0:1\" at=5,6 colour=ffffffff blend=1",
            "texture \"roof 0:1\" at=0,0 colour=c0ffffff blend=1",
            "merged-frames \"roof 0:0 + roof 0:1\" at=1,2 colour=ffffffff at2=3,4 colour2=80ffffff key=ff000000",
            "line \"\" from=1.5,2 to=30,2 colour=ff00ff00 width=2 pattern=0f0f0f0f",
            "text \"\" rect=0,0,100,20 colour=ffffffff size=10 bold=1 format=00000000 text=\"Say \\\"hi\\\"\"",
            "text \"\" rect=0,0,100,20 colour=ffffffff size=10 bold=0 format=00000001 text=\"Say\"",
            "rotated \"picture 0:400\" at=100,50 mode=3 space=1 scale=1,0.5 angle=1.25 colour=40ffffff",
            "cell \"atlas 5 sprite 0:17 side 1\" at=40,60 size=20,30 centre=10,25 colour=ffffffff",
            "cell \"atlas 6\" at=40,60 size=20,30 centre=10,25 colour=ffffffff",
            "fill \"\" rect=1,2,3,4 colour=ff112233 target=back",
            "scaled \"shared black\" rect=0,0,64,32 alpha=128",
            "rle \"\" at=-1,2 size=4,3 clip=64,64 fill=00008000 remap=0",
            "texture \"none\" at=1,1 colour=ffffffff blend=1",
        };
        EXPECT_EQ(scope.recorder.Lines(), want);
        // Stops here on a wrong count, since indexing record 3 below would otherwise run past the
        // end.
        ASSERT_EQ(scope.recorder.Records().size(), want.size());
        EXPECT_EQ(scope.recorder.Records()[3].kind, "frame");
        EXPECT_EQ(scope.recorder.Records()[3].label, "roof 0:1");
        std::string joined;
        // Text() ends every line with a newline, the last one included.
        for (const std::string& line : want) joined += line + "\n";
        EXPECT_EQ(scope.recorder.Text(), joined);
    }

    // Removed, the recorder gets nothing more; a new one starts empty.
    DrawRecorder idle;
    // Installed and removed before any drawing, so a single record in it would mean the removal
    // had not taken effect.
    InstallDrawRecorder(&idle);
    InstallDrawRecorder(nullptr);
    DrawTextureTransformed(nullptr, tile, 10, 20, &src, nullptr, 1, 1, 0, 0xFFFFFFFF, true);
    DrawLine(0, 0, 5, 5, 0xFFFFFFFF, 1, 0xFFFFFFFF);
    roofs.DrawFrame(0, 0, 5, 6, nullptr, nullptr, 1, 1, 0, 0xFFFFFFFF, true, nullptr);
    EXPECT_TRUE(idle.Records().empty());
    EXPECT_EQ(InstalledDrawRecorder(), nullptr);

    atlas.Free();
    roofs.FreeFrames();
    delete[] sprite.vertices;
    ReleaseTexture(flame.texture);
    ReleaseTexture(plain);
    ReleaseTexture(tile);
}
