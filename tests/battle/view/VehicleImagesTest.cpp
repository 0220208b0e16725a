// Vehicle part images: the tilt frame of a height patch, the walk through
// the tilt grid and its hold, the 17-frame member reader and its format
// decision, the image cache with its fallback member, the turret offset, the
// bounds and the drawn placement of a turret on its hull.
#include "battle/view/VehicleImages.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../../../tools/writers/BattleSpriteArt.h"
#include "../../../tools/writers/BattleViewFormats.h"
#include "../../../tools/writers/DrawingFormats.h"
#include "../../gfx/DrawingFixture.h"
#include "battle/view/ViewState.h"
#include "core/Archive.h"
#include "data/DataTables.h"
#include "gfx/BattleViewServices.h"
#include "gfx/DrawRecorder.h"
#include "gfx/RotatedSprite.h"
#include "gfx/Surfaces.h"

namespace {

using battle_view_formats::VehiclePartFrame;
using battle_view_formats::WriteVehiclePartMember;

constexpr float kQuarterTurn = 1.57079632679f;

std::array<int32_t, 4> Sides(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// --- the tilt frame --------------------------------------------------------------------

TEST(VehicleTilt, FrameOfPatch) {
    struct Row {
        const char* what;
        uint8_t h[9];
        int frame;
    };
    const Row rows[] = {
        {"equal corners, whatever the midpoints", {5, 90, 5, 0, 200, 7, 5, 30, 5}, 0},
        {"level", {40, 40, 40, 40, 40, 40, 40, 40, 40}, 0},
        {"down to the right, 3 a column", {30, 27, 24, 30, 27, 24, 30, 27, 24}, 2},
        {"down to the right, column sums 1 apart", {10, 10, 9, 10, 9, 10, 10, 10, 9}, 1},
        {"up to the right, 3 a column", {24, 27, 30, 24, 27, 30, 24, 27, 30}, 10},
        {"up to the right, column sums 1 apart", {9, 10, 10, 10, 9, 10, 9, 10, 10}, 9},
        {"down toward the bottom, 3 a row", {30, 30, 30, 27, 27, 27, 24, 24, 24}, 6},
        {"up toward the bottom, 3 a row", {24, 24, 24, 27, 27, 27, 30, 30, 30}, 14},
        // L 81 M 72 R 63; h8 18 is filled to 21, so B = 66: X 9, Y 6, A 7.
        {"down right and down", {30, 27, 24, 27, 24, 21, 24, 21, 18}, 4},
        // Left column taken from the middle: Y = combine(15, 8) after h8 is filled (5 without).
        {"a ridge across", {20, 30, 20, 15, 25, 15, 10, 20, 10}, 6},
        {"a furrow across", {20, 10, 20, 15, 5, 15, 10, 0, 10}, 6},
        // c1 2, c2 20: the right column becomes the middle one and no slope is left (2 without).
        {"right column far lower", {11, 10, 3, 11, 10, 4, 10, 10, 3}, 0},
    };
    for (const Row& r : rows) EXPECT_EQ(TiltFrameOfPatch(r.h), r.frame) << r.what;
}

TEST(VehicleTilt, RightColumnTwelveLowerShowsNoSlopeAcross) {
    // Left and middle columns level, right 12 lower in every row: the right
    // column is replaced, and the rows slope down toward the bottom.
    const uint8_t patch[9] = {30, 30, 18, 25, 25, 13, 20, 20, 8};
    EXPECT_EQ(TiltFrameOfPatch(patch), 6);
    const uint8_t flat[9] = {20, 20, 8, 20, 20, 8, 20, 20, 8};
    EXPECT_EQ(TiltFrameOfPatch(flat), 0);
}

TEST(VehicleTilt, DirectionsAndCells) {
    EXPECT_EQ(TiltDirection({2, 2}, {2, 0}), 0);
    EXPECT_EQ(TiltDirection({2, 2}, {4, 0}), 1);
    EXPECT_EQ(TiltDirection({2, 2}, {3, 2}), 2);
    EXPECT_EQ(TiltDirection({2, 2}, {4, 4}), 3);
    EXPECT_EQ(TiltDirection({2, 2}, {2, 3}), 4);
    EXPECT_EQ(TiltDirection({2, 2}, {2, 2}), 4);
    EXPECT_EQ(TiltDirection({2, 2}, {0, 4}), 5);
    EXPECT_EQ(TiltDirection({2, 2}, {1, 2}), 6);
    EXPECT_EQ(TiltDirection({2, 2}, {0, 0}), 7);
    for (int f = 0; f < kVehiclePartFrames; ++f) EXPECT_EQ(TiltFrameOfCell(TiltCellOfFrame(f)), f);
    EXPECT_EQ(TiltFrameOfCell({0, 1}), -1);
}

TEST(VehicleTilt, StepTableRows) {
    // From the level cell, one step toward each of the eight outer directions.
    EXPECT_EQ(NextTiltFrame(0, 2), 1);    // (2,1)
    EXPECT_EQ(NextTiltFrame(0, 16), 15);  // (3,1)
    EXPECT_EQ(NextTiltFrame(0, 14), 13);  // (3,2)
    EXPECT_EQ(NextTiltFrame(0, 12), 11);  // (3,3)
    EXPECT_EQ(NextTiltFrame(0, 10), 9);   // (2,3)
    EXPECT_EQ(NextTiltFrame(0, 8), 7);    // (1,3)
    EXPECT_EQ(NextTiltFrame(0, 6), 5);    // (1,2)
    EXPECT_EQ(NextTiltFrame(0, 4), 3);    // (1,1)
    // Outer cells lead inward whatever the target.
    EXPECT_EQ(NextTiltFrame(4, 16), 3);
    EXPECT_EQ(NextTiltFrame(16, 4), 15);
    EXPECT_EQ(NextTiltFrame(2, 10), 1);
    EXPECT_EQ(NextTiltFrame(14, 6), 13);
    // (1,1) toward (2,2) and toward (0,0).
    EXPECT_EQ(NextTiltFrame(3, 0), 0);
    EXPECT_EQ(NextTiltFrame(3, 4), 4);
    // (3,1) toward the upper left goes to (2,1), not to itself.
    EXPECT_EQ(NextTiltFrame(15, 2), 1);
    EXPECT_EQ(NextTiltFrame(15, 4), 1);
    EXPECT_EQ(NextTiltFrame(7, 7), 7);
}

TEST(VehicleTilt, EveryCellReachesEveryTarget) {
    for (int from = 0; from < kVehiclePartFrames; ++from)
        for (int to = 0; to < kVehiclePartFrames; ++to) {
            int at = from, steps = 0;
            while (at != to && steps < 10) {
                const int next = NextTiltFrame(at, to);
                const TiltCell a = TiltCellOfFrame(at), b = TiltCellOfFrame(next);
                EXPECT_LE(std::abs(a.column - b.column), 2) << from << "->" << to;
                at = next;
                ++steps;
            }
            EXPECT_EQ(at, to) << "from " << from << " to " << to;
            EXPECT_LE(steps, 6) << "from " << from << " to " << to;  // (2,0) to (4,4) takes 6
        }
}

TEST(VehicleTilt, OneCellPerHoldOfEightUpdates) {
    VehiclePart part;
    const uint8_t slope[9] = {30, 27, 24, 30, 27, 24, 30, 27, 24};  // frame 2
    part.SetAngle(0.5f, slope);
    EXPECT_EQ(part.frame, 0);
    EXPECT_TRUE(part.hold.active);
    EXPECT_EQ(part.hold.nextFrame, 1);
    EXPECT_EQ(part.hold.updatesLeft, 8);
    for (int i = 0; i < 7; ++i) {
        part.SetAngle(0.25f * i, slope);
        EXPECT_EQ(part.frame, 0) << i;
        EXPECT_FLOAT_EQ(part.angle, 0.25f * i);
    }
    part.SetAngle(1.0f, slope);  // the eighth update ends the hold: one cell on
    EXPECT_EQ(part.frame, 1);
    EXPECT_EQ(part.hold.nextFrame, 2);
    for (int i = 0; i < 8; ++i) part.SetAngle(1.0f, slope);
    EXPECT_EQ(part.frame, 2);
    EXPECT_FALSE(part.hold.active);
    part.SetAngle(1.0f, slope);  // reached: nothing held
    EXPECT_FALSE(part.hold.active);
    // Back to level: the step is taken when its hold runs out.
    const uint8_t level[9] = {9, 9, 9, 9, 9, 9, 9, 9, 9};
    part.SetAngle(0, level);
    EXPECT_EQ(part.hold.nextFrame, 1);
    for (int i = 0; i < 8; ++i) part.SetAngle(0, level);
    EXPECT_EQ(part.frame, 1);
    // A null patch turns the part and leaves its tilt.
    for (int i = 0; i < 8; ++i) part.SetAngle(2.0f, nullptr);
    EXPECT_EQ(part.frame, 0);
    part.SetAngle(3.0f, nullptr);
    EXPECT_EQ(part.frame, 0);
    EXPECT_FALSE(part.hold.active);
    EXPECT_FLOAT_EQ(part.angle, 3.0f);
}

// --- the member reader ------------------------------------------------------------------

VehiclePartFrame Frame32(int w, int h, int hotX, int hotY, int mountX, int mountY, uint32_t colour = 0xFF336699) {
    VehiclePartFrame f;
    f.width = w;
    f.height = h;
    f.hotX = hotX;
    f.hotY = hotY;
    f.mountX = mountX;
    f.mountY = mountY;
    f.argb.assign(static_cast<size_t>(w) * h, colour);
    return f;
}

VehiclePartFrame Frame16(int w, int h) {
    VehiclePartFrame f;
    f.width = w;
    f.height = h;
    f.x1rgb.assign(static_cast<size_t>(w) * h, 0x1234);
    return f;
}

void Put32At(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

TEST(VehiclePartMember, SeventeenFramesReadBack) {
    std::vector<VehiclePartFrame> frames;
    for (int f = 0; f < 17; ++f) frames.push_back(Frame32(4 + f % 3, 2 + f % 2, f, -f, 2 * f, 3, 0xFF000000u + f));
    const auto bytes = WriteVehiclePartMember(frames);
    TexMemberHeader h;
    int format = 0;
    ASSERT_TRUE(ParseTexFrames(bytes.data(), bytes.size(), &h, &format));
    EXPECT_EQ(format, kFmtA8R8G8B8);
    EXPECT_EQ(h.dataSize, bytes.size());
    EXPECT_EQ(h.hotSpots[5].x, 5);
    EXPECT_EQ(h.hotSpots[5].y, -5);
    EXPECT_EQ(h.mountPoints[16].x, 32);
    EXPECT_EQ(h.mountPoints[16].y, 3);
    EXPECT_EQ(h.sizes[16].x, 5);
    EXPECT_EQ(h.sizes[16].y, 2);
    EXPECT_EQ(h.offsets[0], 484u);
    EXPECT_EQ(h.offsets[1], 484u + 4 * 2 * 4);
    size_t at = 0, n = 0;
    ASSERT_TRUE(TexFramePixels(h, bytes.size(), format, 3, &at, &n));
    EXPECT_EQ(n, 4u * 3 * 4);  // frame 3: 4 x 3
    EXPECT_EQ(bytes[at], 3);   // its first pixel's blue byte
    // The single-picture reader reads frame 0 of the same header.
    TexPictureInfo info;
    ASSERT_TRUE(ParseTexMember(bytes.data(), bytes.size(), &info));
    EXPECT_EQ(info.width, 4);
    EXPECT_EQ(info.height, 2);
    EXPECT_EQ(info.pixelOffset, 484u);
}

TEST(VehiclePartMember, FormatDecidedByFrameZerosByteCount) {
    // By offsets: frame 0 is 4 x 2; 32 bytes to frame 1 is 32-bit, 16 is 16-bit.
    TexMemberHeader h;
    h.sizes[0] = {4, 2};
    h.dataSize = 484 + 1000;
    int format = 0;
    h.offsets[1] = 32;
    ASSERT_TRUE(DecideTexFormat(h, &format));
    EXPECT_EQ(format, kFmtA8R8G8B8);
    h.offsets[1] = 16;
    ASSERT_TRUE(DecideTexFormat(h, &format));
    EXPECT_EQ(format, kFmtX1R5G5B5);
    h.offsets[1] = 33;  // anything but exactly w x h x 4 is 16-bit
    ASSERT_TRUE(DecideTexFormat(h, &format));
    EXPECT_EQ(format, kFmtX1R5G5B5);
    // Equal offsets: the data size minus 484.
    h.offsets[1] = 0;
    h.dataSize = 484 + 32;
    ASSERT_TRUE(DecideTexFormat(h, &format));
    EXPECT_EQ(format, kFmtA8R8G8B8);
    h.dataSize = 484 + 16;
    ASSERT_TRUE(DecideTexFormat(h, &format));
    EXPECT_EQ(format, kFmtX1R5G5B5);
    h.dataSize = 483;
    EXPECT_FALSE(DecideTexFormat(h, &format));
    h.offsets[0] = 8;  // offset 1 below offset 0
    h.dataSize = 600;
    EXPECT_FALSE(DecideTexFormat(h, &format));

    // A whole member of 16-bit frames.
    const auto bytes = WriteVehiclePartMember({Frame16(4, 2)});
    TexMemberHeader read;
    ASSERT_TRUE(ParseTexFrames(bytes.data(), bytes.size(), &read, &format));
    EXPECT_EQ(format, kFmtX1R5G5B5);
}

TEST(VehiclePartMember, DamagedHeadersAreRefused) {
    std::vector<VehiclePartFrame> frames;
    for (int f = 0; f < 17; ++f) frames.push_back(Frame32(4, 2, 2, 1, 2, 1));
    const auto good = WriteVehiclePartMember(frames);
    TexMemberHeader h;
    int format = 0;
    ASSERT_TRUE(ParseTexFrames(good.data(), good.size(), &h, &format));
    struct Bad {
        const char* what;
        size_t at;
        uint32_t value;
    };
    const Bad bad[] = {
        {"frame 0 zero wide", 280, 0},
        {"frame 7 negative high", 280 + 8 * 7 + 4, 0xFFFFFFFFu},
        {"frame 16 wider than 8192", 280 + 8 * 16, 8193},
        {"frame 9 wide enough to pass the data", 280 + 8 * 9, 40},
        {"frame 16 offset at the data's end", 416 + 4 * 16, 484 + 17 * 32 - 16},
        {"frame 12 offset wraps", 416 + 4 * 12, 0xFFFFFFF0u},
        {"data size past the member", 4, static_cast<uint32_t>(good.size() + 1)},
        {"data size inside the header", 4, 100},
        {"offset 1 below offset 0", 416, 484 + 64},
        {"frame 3 hot spot far left", 8 + 8 * 3, static_cast<uint32_t>(-16385)},
        {"frame 16 mount point far below", 144 + 8 * 16 + 4, 16385},
    };
    for (const Bad& b : bad) {
        auto bytes = good;
        Put32At(bytes, b.at, b.value);
        EXPECT_FALSE(ParseTexFrames(bytes.data(), bytes.size(), &h, &format)) << b.what;
    }
    for (const uint32_t edge : {static_cast<uint32_t>(-16384), 16384u}) {  // the limits themselves pass
        auto bytes = good;
        Put32At(bytes, 8 + 8 * 3, edge);
        Put32At(bytes, 144 + 8 * 16 + 4, edge);
        EXPECT_TRUE(ParseTexFrames(bytes.data(), bytes.size(), &h, &format)) << static_cast<int32_t>(edge);
    }
    for (size_t cut : {size_t{0}, size_t{483}, good.size() - 1})
        EXPECT_FALSE(ParseTexFrames(good.data(), cut, &h, &format)) << cut;
    EXPECT_FALSE(ParseTexFrames(nullptr, 1000, &h, &format));
}

// A member laid out by hand: 17 frames of 2 x 1 32-bit pixels, every byte of
// frame i holding i, frame i at byte 484 + 8 i of the member.
std::vector<uint8_t> HandLaidMember() {
    std::vector<uint8_t> b(484 + 17 * 8, 0);
    Put32At(b, 4, static_cast<uint32_t>(b.size()));
    for (int f = 0; f < 17; ++f) {
        Put32At(b, 280 + 8 * f, 2);
        Put32At(b, 284 + 8 * f, 1);
        Put32At(b, 416 + 4 * f, 484 + 8 * f);
        for (int i = 0; i < 8; ++i) b[484 + 8 * f + i] = static_cast<uint8_t>(f);
    }
    return b;
}

TEST(VehiclePartMember, FrameOffsetsCountFromTheMembersStart) {
    const auto bytes = HandLaidMember();
    TexMemberHeader h;
    int format = 0;
    ASSERT_TRUE(ParseTexFrames(bytes.data(), bytes.size(), &h, &format));
    EXPECT_EQ(format, kFmtA8R8G8B8);  // 492 - 484 = 2 x 1 x 4
    const struct {
        int frame;
        size_t at;
    } frames[] = {{0, 484}, {1, 492}, {3, 508}, {16, 612}};
    for (const auto& r : frames) {
        size_t at = 0, n = 0;
        ASSERT_TRUE(TexFramePixels(h, bytes.size(), format, r.frame, &at, &n)) << r.frame;
        EXPECT_EQ(at, r.at) << r.frame;
        EXPECT_EQ(n, 8u);
        EXPECT_EQ(bytes[at], r.frame);
    }
    // The single-picture reader takes frame 0 right after the header.
    TexPictureInfo info;
    ASSERT_TRUE(ParseTexMember(bytes.data(), bytes.size(), &info));
    EXPECT_EQ(info.pixelOffset, 484u);
    EXPECT_EQ(info.pixelBytes, 8u);
    // Offsets into the header or past the data are refused.
    const struct {
        const char* what;
        int frame;
        uint32_t offset;
    } bad[] = {{"frame 5 in the header", 5, 100}, {"frame 0 at 0", 0, 0}, {"frame 16 one past", 16, 613}};
    for (const auto& b : bad) {
        auto damaged = bytes;
        Put32At(damaged, 416 + 4 * b.frame, b.offset);
        EXPECT_FALSE(ParseTexFrames(damaged.data(), damaged.size(), &h, &format)) << b.what;
    }

    // One frame of 3 x 2 with both offsets 484 and a total of 484 + 24 bytes is 32-bit;
    // of 484 + 12 bytes, 16-bit.
    std::vector<uint8_t> one(484 + 24, 0);
    Put32At(one, 4, 484 + 24);
    Put32At(one, 280, 3);
    Put32At(one, 284, 2);
    Put32At(one, 416, 484);
    Put32At(one, 420, 484);
    ASSERT_TRUE(ParseTexMember(one.data(), one.size(), &info));
    EXPECT_EQ(info.format, kFmtA8R8G8B8);
    EXPECT_EQ(info.pixelOffset, 484u);
    EXPECT_EQ(info.pixelBytes, 24u);
    Put32At(one, 4, 484 + 12);
    ASSERT_TRUE(ParseTexMember(one.data(), one.size(), &info));
    EXPECT_EQ(info.format, kFmtX1R5G5B5);
    EXPECT_EQ(info.pixelBytes, 12u);

    // Both writers count the same way.
    drawing_formats::Picture p;
    p.width = 3;
    p.height = 2;
    p.argb.assign(6, 0xFF102030);
    const auto written = drawing_formats::WriteTexMember(p, 1, 1);
    ASSERT_TRUE(ReadTexHeader(written.data(), written.size(), &h));
    EXPECT_EQ(h.offsets[0], 484u);
    EXPECT_EQ(h.offsets[1], 484u);
    EXPECT_EQ(h.dataSize, 484u + 24);
    const auto parts = WriteVehiclePartMember({Frame32(2, 1, 0, 0, 0, 0), Frame16(3, 1)});
    ASSERT_TRUE(ReadTexHeader(parts.data(), parts.size(), &h));
    EXPECT_EQ(h.offsets[0], 484u);
    EXPECT_EQ(h.offsets[1], 492u);
    EXPECT_EQ(h.offsets[2], 498u);
    EXPECT_EQ(h.offsets[16], 492u + 15 * 6);
}

// --- parts without a drawing device ---------------------------------------------------

VehiclePartImage FixtureImage(int w, int h, int hotX, int hotY, int mountX, int mountY) {
    VehiclePartImage image;
    for (int f = 0; f < kVehiclePartFrames; ++f) {
        image.sizes[f] = {w, h};
        image.hotSpots[f] = {hotX, hotY};
        image.mountPoints[f] = {mountX, mountY};
    }
    return image;
}

TEST(VehiclePartGeometry, TurretOffsetTurnsAndRoundsAsWritten) {
    VehiclePartImage seatForward = FixtureImage(20, 40, 10, 20, 16, 20);  // 6 right of the hot spot
    VehiclePart part;
    part.image = &seatForward;
    int32_t x = 9, y = 9;
    part.GetTurretOffset(&x, &y);
    EXPECT_EQ(x, 6);
    EXPECT_EQ(y, 0);
    part.angle = kQuarterTurn;  // (6, 0) turns to (0, 6); cos is a hair below 0 in float
    part.GetTurretOffset(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 6);
    part.angle = 2 * kQuarterTurn;  // (-6, 0): -6 + 0.5 truncates to -5
    part.GetTurretOffset(&x, &y);
    EXPECT_EQ(x, -5);
    EXPECT_EQ(y, 0);
    VehiclePartImage behind = FixtureImage(20, 40, 10, 20, 10, 27);  // 7 below
    part.image = &behind;
    part.angle = 0;
    part.GetTurretOffset(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 7);
    part.angle = kQuarterTurn;  // (0, 7) turns to (-7, 0): -6.5 truncates to -6
    part.GetTurretOffset(&x, &y);
    EXPECT_EQ(x, -6);
    EXPECT_EQ(y, 0);
    VehiclePartImage centred = FixtureImage(20, 40, 10, 20, 10, 20);
    part.image = &centred;
    part.angle = 1.0f;
    part.GetTurretOffset(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    part.image = nullptr;
    part.GetTurretOffset(&x, &y);
    EXPECT_EQ(x, 0);
}

TEST(VehiclePartGeometry, BoundsSquareAroundTheHotSpot) {
    struct Row {
        int w, h, hotX, hotY;
        Rect bounds;
    };
    const Row rows[] = {
        {20, 40, 10, 20, Rect{-19, -20, 20, 19}},  // s 39, left -10 - 19 / 2
        {40, 20, 20, 10, Rect{-20, -10, 19, 29}},  // s 39, (39 - 40) / 2 is 0
        {30, 30, 0, 0, Rect{0, 0, 29, 29}},
        {1, 1, 0, 0, Rect{0, 0, 0, 0}},
        {3, 8, 1, 7, Rect{-3, -7, 4, 0}},  // s 7, left -1 - 4 / 2
    };
    for (const Row& r : rows) {
        VehiclePartImage image = FixtureImage(r.w, r.h, r.hotX, r.hotY, 0, 0);
        VehiclePart part;
        part.image = &image;
        part.frame = 4;
        const Rect b = part.ComputeBounds();
        EXPECT_EQ(Sides(b), Sides(r.bounds)) << r.w << "x" << r.h;
        EXPECT_EQ(Sides(part.bounds), Sides(r.bounds));
    }
    VehiclePartImage empty;
    VehiclePart part;
    part.image = &empty;
    EXPECT_EQ(Sides(part.ComputeBounds()), Sides(Rect{}));
}

// --- the cache and drawing -------------------------------------------------------------

class VehicleImagesTest : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        ClearTypeTables();
        for (const char* name : {"hullA", "hullB"}) {
            VehicleTypeRecord v{};
            std::strncpy(v.picture[0], name, sizeof v.picture[0]);
            std::strncpy(v.picture[1], (std::string(name) + "_t").c_str(), sizeof v.picture[1]);
            GameTypeTables().vehicles.push_back(v);
        }
        InitVehiclePartImageList();
        BattleViewServices services;
        AddVehiclePartImageServices(&services);
        SetBattleViewServices(services);
        ResetViewState();
        dir_ = std::filesystem::temp_directory_path() / ("varnok-vehicle-images-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        InstallDrawRecorder(nullptr);
        FreeVehiclePartImageList();
        SetBattleViewServices(BattleViewServices{});
        gArchiveTanks = nullptr;
        archive_.reset();
        ClearTypeTables();
        std::filesystem::remove_all(dir_);
        DrawingTest::TearDown();
    }
    void OpenTanks(const std::vector<drawing_formats::Member>& members) {
        const std::string path = (dir_ / "Tanks.azp").string();
        const auto bytes = drawing_formats::WriteArchive(members);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        archive_ = std::make_unique<ZFile>(path);
        ASSERT_TRUE(archive_->IsOpen());
        gArchiveTanks = archive_.get();
    }
    static std::vector<uint8_t> Member(int w, int h, int hot, int mountX, int mountY) {
        std::vector<VehiclePartFrame> frames;
        for (int f = 0; f < 17; ++f) frames.push_back(Frame32(w, h, hot, hot, mountX, mountY));
        return WriteVehiclePartMember(frames);
    }

    std::filesystem::path dir_;
    std::unique_ptr<ZFile> archive_;
};

TEST_F(VehicleImagesTest, CachedPerTypeAndKindWithTheFallback) {
    OpenTanks({{"hullA_norm_hull_but.tex", Member(6, 4, 3, 3, 3)},
               {"hullA_t_norm_turr_but.tex", Member(5, 5, 2, 2, 2)},
               {"MissingTexPic.tex", Member(3, 7, 1, 1, 1)}});
    VehiclePartImage* hull = GetVehiclePartImage(0, kVehiclePartHull);
    ASSERT_NE(hull, nullptr);
    EXPECT_TRUE(hull->HasTextures());
    EXPECT_EQ(hull->sizes[16].x, 6);
    EXPECT_EQ(GetVehiclePartImage(0, kVehiclePartHull), hull);
    VehiclePartImage* winter = GetVehiclePartImage(0, kVehiclePartWinterHull);
    EXPECT_NE(winter, hull);  // the same member, cached apart
    EXPECT_EQ(winter->sizes[0].x, 6);
    EXPECT_EQ(GetVehiclePartImage(0, kVehiclePartTurret)->sizes[0].x, 5);
    // Type 1's members are missing: both parts draw the fallback picture.
    VehiclePartImage* missing = GetVehiclePartImage(1, kVehiclePartHull);
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->HasTextures());
    EXPECT_EQ(missing->sizes[0].x, 3);
    EXPECT_EQ(missing->sizes[0].y, 7);
    EXPECT_EQ(GetVehiclePartImage(1, kVehiclePartWinterTurret)->sizes[0].y, 7);
    EXPECT_EQ(VehiclePartImageCount(), 5);
    // No image for other kinds or rows.
    EXPECT_EQ(GetVehiclePartImage(0, 2), nullptr);
    EXPECT_EQ(GetVehiclePartImage(2, kVehiclePartHull), nullptr);
    EXPECT_EQ(GetVehiclePartImage(-1, kVehiclePartHull), nullptr);
    FreeVehiclePartImages();  // through the drawing layer's seam
    EXPECT_EQ(VehiclePartImageCount(), 0);
}

TEST_F(VehicleImagesTest, WhiteSixteenBitPixelsLoadTransparent) {
    // White on a 5-5-5 display (0x7FFF) and on another (0xFFFF) is the key;
    // 0x1234 is R 4, G 17, B 20, each widened by repeating its high bits.
    VehiclePartFrame f;
    f.width = 3;
    f.height = 1;
    f.x1rgb = {0x7FFF, 0xFFFF, 0x1234};
    const auto bytes = WriteVehiclePartMember({f});
    VehiclePartImage image;
    ASSERT_TRUE(LoadVehiclePartImage(bytes.data(), bytes.size(), "white.tex", &image));
    EXPECT_EQ(image.format, kFmtX1R5G5B5);
    const uint32_t want[3] = {0x00000000u, 0x00000000u, 0xFF218CA5u};
    for (int x = 0; x < 3; ++x) {
        uint32_t texel = 1;
        ASSERT_TRUE(ReadTexturePixel(image.textures[16], x, 0, &texel));
        EXPECT_EQ(texel, want[x]) << x;
    }
    ReleaseVehiclePartImage(&image);
}

TEST_F(VehicleImagesTest, DamagedOrAbsentMembersGiveImagesThatDrawNothing) {
    auto damaged = Member(6, 4, 3, 3, 3);
    Put32At(damaged, 280 + 8 * 5, 9000);  // frame 5 wider than the limit
    OpenTanks({{"hullA_norm_hull_but.tex", damaged}});
    testing::internal::CaptureStderr();
    VehiclePartImage* image = GetVehiclePartImage(0, kVehiclePartHull);
    VehiclePartImage* absent = GetVehiclePartImage(1, kVehiclePartHull);  // neither it nor the fallback
    const std::string warned = testing::internal::GetCapturedStderr();
    EXPECT_NE(warned.find("hullA_norm_hull_but.tex"), std::string::npos);
    EXPECT_NE(warned.find("hullB_norm_hull_but.tex"), std::string::npos);
    ASSERT_NE(image, nullptr);
    ASSERT_NE(absent, nullptr);
    EXPECT_FALSE(image->HasTextures());
    EXPECT_FALSE(absent->HasTextures());
    EXPECT_EQ(GetVehiclePartImage(0, kVehiclePartHull), image);  // kept, not read again
    EXPECT_EQ(VehiclePartImageCount(), 2);
    RotatedSprite* sprite = NewVehiclePartSprite(0, kVehiclePartHull);
    ASSERT_NE(sprite, nullptr);
    DrawRecorder recorder;
    InstallDrawRecorder(&recorder);
    RotatedSprite::Draw(sprite, 100, 100, 0, 1, 255);
    EXPECT_TRUE(recorder.Lines().empty());
    Rect bounds;
    RotatedSprite::GetBounds(&bounds, sprite);
    EXPECT_EQ(Sides(bounds), Sides(Rect{}));
    EXPECT_EQ(FreeRotatedSprite(sprite), 1);
}

TEST_F(VehicleImagesTest, TurretSitsOnTheHullsSeatCountedTwice) {
    // The hull's seat lies 6 pixels forward (up) of its hot spot; the
    // turret's pivot is both its hot spot and its mount point.
    OpenTanks({{"hullA_norm_hull_but.tex", Member(20, 40, 10, 10, 4)},
               {"hullA_t_norm_turr_but.tex", Member(16, 16, 8, 8, 8)}});
    RotatedSprite* hullSprite = NewVehiclePartSprite(0, kVehiclePartHull);
    RotatedSprite* turretSprite = NewVehiclePartSprite(0, kVehiclePartTurret);
    ASSERT_NE(hullSprite, nullptr);
    ASSERT_NE(turretSprite, nullptr);
    VehiclePart* hull = VehiclePartOf(hullSprite);
    VehiclePart* turret = VehiclePartOf(turretSprite);
    EXPECT_FALSE(hull->turret);
    EXPECT_TRUE(turret->turret);
    EXPECT_EQ(hull->shadowTexture, nullptr);
    ASSERT_NE(turret->shadowTexture, nullptr);
    int32_t ox = 0, oy = 0;
    hull->GetTurretOffset(&ox, &oy);
    EXPECT_EQ(ox, 0);
    EXPECT_EQ(oy, -5);  // -6 + 0.5 truncated
    turret->turretOffsetX = ox;
    turret->turretOffsetY = oy;
    PlaceView(Rect{0, 0, 256, 128}, 40, 20);  // map origin (40, 20)

    DrawRecorder recorder;
    InstallDrawRecorder(&recorder);
    RotatedSprite::Draw(hullSprite, 140, 80, 0, 0, 255);
    RotatedSprite::Draw(turretSprite, 140, 80, 0, 0, 255);
    RotatedSprite::Draw(turretSprite, 140, 80, 1, 1, 255);
    InstallDrawRecorder(nullptr);
    // Map (140, 80) is screen (100, 60). The hull's hot spot (10, 10) on it:
    // (90, 50). The turret's point moves up 5 to (100, 55), and its mount
    // point (8, 8) falls 5 further up on (100, 50): drawn at (92, 42), its
    // shadow 5 right and down. On the screen (kind 1) the same from (140, 80).
    const std::vector<std::string> want = {
        R"(texture "vehicle 0:1:0" at=90,50 colour=ffffffff blend=1)",
        R"(texture "vehicle shadow 0:3" at=97,47 colour=c0ffffff blend=1)",
        R"(texture "vehicle 0:3:0" at=92,42 colour=ffffffff blend=1)",
        R"(texture "vehicle shadow 0:3" at=137,67 colour=c0ffffff blend=1)",
        R"(texture "vehicle 0:3:0" at=132,62 colour=80ffffff blend=1)",
    };
    EXPECT_EQ(recorder.Lines(), want);
    // The corners of the last draw: the turret's frame about its hot spot, at
    // screen (140, 75) once the offset is added.
    EXPECT_EQ(turret->corners[0].screenX, 140 - 8);
    EXPECT_EQ(turret->corners[2].screenY, 80 - 5 + 7);

    // Turned a quarter: the seat lies 6 to the right; both turn about their points.
    hull->SetAngle(kQuarterTurn, nullptr);
    hull->GetTurretOffset(&ox, &oy);
    EXPECT_EQ(ox, 6);
    EXPECT_EQ(oy, 0);
    EXPECT_EQ(FreeRotatedSprite(hullSprite), 1);
    EXPECT_EQ(FreeRotatedSprite(turretSprite), 1);
}

TEST_F(VehicleImagesTest, PartsTurnAboutTheirPointsInTheBackBuffer) {
    // A 20 x 40 hull with its hot spot at (10, 10) and a 16 x 16 turret whose
    // pivot is its centre, both solid, on a grey back buffer.
    OpenTanks({{"hullA_norm_hull_but.tex", Member(20, 40, 10, 10, 20)},
               {"hullA_t_norm_turr_but.tex", Member(16, 16, 8, 8, 8)}});
    RotatedSprite* hullSprite = NewVehiclePartSprite(0, kVehiclePartHull);
    RotatedSprite* turretSprite = NewVehiclePartSprite(0, kVehiclePartTurret);
    ASSERT_NE(hullSprite, nullptr);
    ASSERT_NE(turretSprite, nullptr);
    Clear(0xFF808080);
    // Level hull at screen (60, 64): columns 50..69, rows 54..93 (hot spot (10, 10)).
    RotatedSprite::Draw(hullSprite, 60, 64, 0, 1, 255);
    EXPECT_TRUE(Near(Pixel(60, 64), 0xFF336699));
    EXPECT_TRUE(Near(Pixel(52, 90), 0xFF336699));
    EXPECT_TRUE(Near(Pixel(47, 64), 0xFF808080));
    EXPECT_TRUE(Near(Pixel(60, 50), 0xFF808080));
    // Turned a quarter clockwise about its hot spot: the 40 pixels now run
    // to the left, rows 54..73, columns 31..70.
    VehiclePartOf(hullSprite)->SetAngle(kQuarterTurn, nullptr);
    Clear(0xFF808080);
    RotatedSprite::Draw(hullSprite, 60, 64, 0, 1, 255);
    EXPECT_TRUE(Near(Pixel(60, 64), 0xFF336699));
    EXPECT_TRUE(Near(Pixel(36, 70), 0xFF336699));
    EXPECT_TRUE(Near(Pixel(60, 80), 0xFF808080));
    EXPECT_TRUE(Near(Pixel(75, 64), 0xFF808080));
    // The turret at screen (180, 64): its picture over 172..187 x 56..71, its
    // silhouette (half-black at alpha 192) 5 right and down, out to 192 x 76.
    Clear(0xFF808080);
    RotatedSprite::Draw(turretSprite, 180, 64, 0, 1, 255);
    EXPECT_TRUE(Near(Pixel(180, 64), 0xFF336699));
    EXPECT_TRUE(Near(Pixel(190, 74), 0xFF505050, 4));  // 0x80 x (1 - 0.5 x 0.75)
    EXPECT_TRUE(Near(Pixel(194, 74), 0xFF808080));
    // Half transparent (mode 1) over the grey.
    Clear(0xFF808080);
    RotatedSprite::Draw(hullSprite, 60, 64, 1, 1, 255);
    EXPECT_TRUE(Near(Pixel(60, 64), 0xFF5A738C, 4));
    EXPECT_EQ(FreeRotatedSprite(hullSprite), 1);
    EXPECT_EQ(FreeRotatedSprite(turretSprite), 1);
}

TEST_F(VehicleImagesTest, DemoMembersAreSeventeenFramesWithCentredHotSpots) {
    ZFile demo(std::string(VARNOK_GAME_DIR) + "/Graphics/Tanks.azp");
    ASSERT_TRUE(demo.IsOpen());
    std::vector<battle_sprite_art::VehicleRow> table;
    std::string error;
    ASSERT_TRUE(battle_sprite_art::ReadVehicleRows(std::string(VARNOK_GAME_DIR) + "/Data/Base/vehicles.txt", &table,
                                                   &error))
        << error;
    std::set<std::string> aircraft;
    for (const auto& row : table)
        if (row.cls == 6) aircraft.insert(row.p1 + "_norm_hull_but.tex");
    int hulls = 0, turrets = 0;
    for (const ArchiveEntry& e : demo.Directory()) {
        const std::string name(e.name, strnlen(e.name, sizeof e.name));
        const bool hull = name.find("_norm_hull_but.tex") != std::string::npos;
        const bool turret = name.find("_norm_turr_but.tex") != std::string::npos;
        if (!hull && !turret && name != kMissingVehiclePartMember) continue;
        if (aircraft.count(name) != 0) continue;  // handed in by the aircraft pictures' writer
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(demo.ReadMember(name.c_str(), &bytes)) << name;
        TexMemberHeader h;
        int format = 0;
        ASSERT_TRUE(ParseTexFrames(bytes.data(), bytes.size(), &h, &format)) << name;
        EXPECT_EQ(format, kFmtA8R8G8B8) << name;
        for (int f = 0; f < kTexFrameCount; ++f) {
            EXPECT_EQ(h.hotSpots[f].x, h.sizes[f].x / 2) << name;
            EXPECT_EQ(h.hotSpots[f].y, h.sizes[f].y / 2) << name;
            EXPECT_EQ(h.mountPoints[f].x, h.hotSpots[f].x) << name;
            EXPECT_EQ(h.mountPoints[f].y, h.hotSpots[f].y) << name;
        }
        hulls += hull;
        turrets += turret;
    }
    EXPECT_TRUE(demo.Contains(kMissingVehiclePartMember));
    EXPECT_TRUE(demo.Contains("MissingTexPic_norm_hull_but.tex"));
    // Every ground vehicle type has both (aircraft pictures are handed in apart).
    int ground = 0;
    for (const auto& row : table) {
        if (row.cls == 6) continue;
        ++ground;
        EXPECT_TRUE(demo.Contains((row.p1 + "_norm_hull_but.tex").c_str())) << row.p1;
        EXPECT_TRUE(demo.Contains((row.p2 + "_norm_turr_but.tex").c_str())) << row.p2;
    }
    EXPECT_GE(hulls, ground);
    EXPECT_GE(turrets, ground);
}

}  // namespace
