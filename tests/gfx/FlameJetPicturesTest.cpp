// The demo LocalFX/FT.azp (tools/mkbattlegfx): the flame jet's pictures 400 to
// 419 are the members fl_0 to fl_19, "txtf" pictures 100 pixels along the jet
// with the hot spot at the nozzle (bottom centre), read by the game's reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Archive.h"
#include "gfx/TexturePicture.h"

TEST(FlameJetPictures, DemoArchiveHoldsTwentyFrames) {
    ZFile archive(std::string(VARNOK_GAME_DIR) + "/LocalFX/FT.azp");
    ASSERT_TRUE(archive.IsOpen());
    EXPECT_EQ(archive.Directory().size(), 20u);
    for (int f = 0; f < 20; ++f) {
        std::string name;
        int which = -1;
        ASSERT_TRUE(TexturePictureMember(400 + f, 0, &name, &which));
        EXPECT_EQ(name, "fl_" + std::to_string(f));
        EXPECT_EQ(which, 0);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(archive.ReadMember(name.c_str(), &bytes)) << name;
        TexPictureInfo info;
        ASSERT_TRUE(ParseTxtfMember(bytes.data(), bytes.size(), &info)) << name;
        EXPECT_EQ(info.width, 24) << name;
        EXPECT_EQ(info.height, 100) << name;
        EXPECT_EQ(info.hotspotX, 12) << name;
        EXPECT_EQ(info.hotspotY, 99) << name;
        EXPECT_EQ(info.format, kFmtA8R8G8B8) << name;
        // The nozzle is lit in every frame.
        const size_t nozzle = info.pixelOffset + 4 * (99 * 24 + 12);
        EXPECT_GT(bytes[nozzle + 3], 0) << name;
    }
}
