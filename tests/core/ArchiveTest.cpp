// Archives (.azp), the image archive directory and the texture picture
// members: each writer's output read back, and damaged input refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../../tools/writers/DrawingFormats.h"
#include "core/Archive.h"
#include "core/Errors.h"
#include "gfx/ResourceArchive.h"
#include "gfx/TexturePicture.h"
#include "platform/process.h"

using namespace drawing_formats;

namespace {
// The process id in the name keeps test programs running side by side from overwriting each
// other's files. The stream is a temporary that ends with its statement, so the file is complete
// and closed before a caller opens the returned path.
std::string WriteTemp(const std::string& name, const Bytes& bytes) {
    const auto path = std::filesystem::temp_directory_path() / ("varnok-" + std::to_string(getpid()) + "-" + name);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path.string();
}

// Fills argb and leaves x1rgb empty, which the writers below store as 32-bit format 21; a picture
// that fills x1rgb instead comes out as 16-bit format 24.
Picture Solid(uint32_t w, uint32_t h, uint32_t argb) {
    Picture p;
    p.width = w;
    p.height = h;
    p.argb.assign(w * h, argb);
    return p;
}

TEST(ZFile, MembersByNameWithoutCase) {
    const Bytes a = {1, 2, 3}, b = {4, 5}, c = {9};
    ZFile z(WriteTemp("a.azp", WriteArchive({{"Hull.TEX", a}, {"turret.tex", b}, {"hull.tex", c}})));
    ASSERT_TRUE(z.IsOpen());
    std::vector<uint8_t> got;
    EXPECT_TRUE(z.ReadMember("hull.tex", &got));
    EXPECT_EQ(got, a);  // two entries of one name: the first in directory order
    EXPECT_TRUE(z.ReadMember("TURRET.TEX", &got));
    EXPECT_EQ(got, b);
    uint32_t size = 0;
    FileRecord* rec = z.OpenMember("Turret.tex", &size);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(size, 2u);
    EXPECT_FALSE(z.Contains("missing"));
    // An unknown member is a fatal data error.
    EXPECT_THROW(z.OpenMember("missing", nullptr), ProcessExitRequest);
    ResetErrorStateForTests();
}

TEST(ZFile, EmptyAndDamagedArchives) {
    ZFile empty(WriteTemp("e.azp", WriteArchive({})));
    EXPECT_TRUE(empty.IsOpen());
    EXPECT_TRUE(empty.Directory().empty());
    Bytes good = WriteArchive({{"x", {1, 2, 3, 4}}});
    std::vector<ArchiveEntry> dir;
    EXPECT_TRUE(ParseArchiveDirectory(good.data(), good.size(), good.size(), &dir));
    Bytes huge = good;
    huge[3] = 0x7F;  // a count the file cannot hold
    EXPECT_FALSE(ParseArchiveDirectory(huge.data(), huge.size(), huge.size(), &dir));
    EXPECT_FALSE(ZFile(WriteTemp("h.azp", huge)).IsOpen());
    Bytes past = good;
    // The count takes 4 bytes, the entry's name 256 and another field 4, so the member size starts
    // at byte 264.
    past[4 + 260] = 0xFF;  // member size past the end
    EXPECT_FALSE(ParseArchiveDirectory(past.data(), past.size(), past.size(), &dir));
    Bytes noNul = good;
    // With no zero left in the 256-byte name field the directory still parses, so the comparison
    // itself has to stop at the field's end: "a" is no match, 256 capital letters are one.
    std::fill(noNul.begin() + 4, noNul.begin() + 4 + 256, 'a');
    ASSERT_TRUE(ParseArchiveDirectory(noNul.data(), noNul.size(), noNul.size(), &dir));
    EXPECT_FALSE(ArchiveNameEquals(dir[0], "a"));
    EXPECT_TRUE(ArchiveNameEquals(dir[0], std::string(256, 'A').c_str()));
}

TEST(ImageArchive, DirectoryAndPixelFormats) {
    Picture p16;
    p16.width = 10;
    p16.height = 10;
    p16.x1rgb.assign(100, 0x7FFF);
    const Bytes file = WriteImageArchive({Solid(10, 10, 0xFF112233), p16});
    uint32_t count = 0;
    ASSERT_TRUE(ParseImageArchiveHeader(file.data(), file.size(), &count));
    ASSERT_EQ(count, 2u);
    std::vector<ImageArchiveEntry> dir;
    // This call gets no buffer length, so the header check above must pass first: it is what
    // proves that count entries fit behind the 12-byte header.
    ParseImageArchiveDirectory(file.data() + 12, count, &dir);
    int format = 0;
    EXPECT_TRUE(CheckImageArchiveEntry(dir[0], file.size(), &format));
    EXPECT_EQ(format, 21);
    EXPECT_EQ(dir[0].size, 400u);
    EXPECT_TRUE(CheckImageArchiveEntry(dir[1], file.size(), &format));
    EXPECT_EQ(format, 24);
    EXPECT_EQ(dir[1].size, 200u);

    // The fields run width, height, size, offset. In the wrapping case 0xFFFFFFF0 + 400 would be
    // 384 in 32 bits, which lies inside the file, so the end has to be worked out without
    // overflow. The 16-bit case is one byte short of 10 * 10 * 2 = 200.
    struct Bad {
        const char* what;
        ImageArchiveEntry e;
    } bad[] = {
        {"zero width", {0, 10, 400, 12}},
        {"too wide", {8193, 1, 8193 * 4, 12}},
        {"past the end", {10, 10, 400, static_cast<uint32_t>(file.size())}},
        {"offset wraps", {10, 10, 400, 0xFFFFFFF0u}},
        {"short 16-bit", {10, 10, 199, 12}},
    };
    for (const Bad& b : bad) EXPECT_FALSE(CheckImageArchiveEntry(b.e, file.size(), &format)) << b.what;
    Bytes lying = file;
    // The count is stored low byte first at bytes 8 to 11, so 2 becomes 0x10000002.
    lying[11] = 0x10;  // a count whose directory would not fit
    EXPECT_FALSE(ParseImageArchiveHeader(lying.data(), lying.size(), &count));
}

TEST(TexturePictures, MembersReadBack) {
    Picture p = Solid(6, 4, 0xFF00FF00);
    const Bytes tex = WriteTexMember(p, 3, 2);
    TexPictureInfo info;
    ASSERT_TRUE(ParseTexMember(tex.data(), tex.size(), &info));
    EXPECT_EQ(info.width, 6);
    EXPECT_EQ(info.height, 4);
    EXPECT_EQ(info.hotspotX, 3);
    EXPECT_EQ(info.format, 21);
    EXPECT_EQ(info.pixelOffset, 484u);
    Picture q;
    q.width = 6;
    q.height = 4;
    q.x1rgb.assign(24, 0x1234);
    const Bytes tex16 = WriteTexMember(q, 0, 0);
    ASSERT_TRUE(ParseTexMember(tex16.data(), tex16.size(), &info));
    EXPECT_EQ(info.format, 24);
    const Bytes txtf = WriteTxtfMember(p, 1, 1);
    ASSERT_TRUE(ParseTxtfMember(txtf.data(), txtf.size(), &info));
    EXPECT_EQ(info.format, 21);
    EXPECT_EQ(info.pixelOffset, 24u);

    Bytes wrongVersion = txtf;
    wrongVersion[6] = 3;
    EXPECT_FALSE(ParseTxtfMember(wrongVersion.data(), wrongVersion.size(), &info));
    // The cuts leave nothing, part of the header, one byte less than the 484 in front of the
    // pixels, and all but the last byte.
    for (size_t cut : {size_t{0}, size_t{100}, size_t{483}, tex.size() - 1})
        EXPECT_FALSE(ParseTexMember(tex.data(), cut, &info)) << cut;
    Bytes backwards = tex;
    backwards[420] = 0;  // offset 1 below offset 0
    backwards[421] = 0;
    EXPECT_FALSE(ParseTexMember(backwards.data(), backwards.size(), &info));
    // 905, 712, 500 and 499 come back as their remainder by 100, while 399 is unchanged; the rule
    // therefore changes somewhere above 399 and no later than 499.
    EXPECT_EQ(ReducePictureId(905), 5);
    EXPECT_EQ(ReducePictureId(712), 12);
    EXPECT_EQ(ReducePictureId(500), 0);
    EXPECT_EQ(ReducePictureId(499), 99);
    EXPECT_EQ(ReducePictureId(399), 399);
    EXPECT_EQ(GetTexturePicture(5, 1), nullptr);  // no table between battles
}
}  // namespace
