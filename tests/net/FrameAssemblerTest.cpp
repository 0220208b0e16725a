#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "net/NetFrames.h"

namespace {
std::vector<uint8_t> MakeFrame(uint8_t type, uint32_t parameter, const std::vector<uint8_t>& payload) {
    std::array<uint8_t, kFrameBufferSize> buffer;
    const size_t size = BuildFrame(buffer, type, parameter, payload.data(), payload.size());
    return {buffer.begin(), buffer.begin() + static_cast<long>(size)};
}

struct Fed {
    std::vector<std::vector<uint8_t>> frames;
    FrameError error = FrameError::None;
};

// Feeds `stream` in pieces cut at `cuts` (ascending offsets).
Fed FeedInPieces(const std::vector<uint8_t>& stream, const std::vector<size_t>& cuts) {
    Fed fed;
    FrameAssembly partial;
    size_t from = 0;
    std::vector<size_t> ends = cuts;
    ends.push_back(stream.size());
    for (size_t to : ends) {
        fed.error = AssembleFrames(partial, stream.data() + from, to - from,
                                   [&](const uint8_t* f, size_t n) { fed.frames.emplace_back(f, f + n); });
        if (fed.error != FrameError::None) break;
        from = to;
    }
    return fed;
}
}  // namespace

// The header as written: magic, type at 6, payload length at 8, parameter at
// 12, little-endian, reserved bytes zero.
TEST(NetFrames, HeaderBytes) {
    const std::vector<uint8_t> frame = MakeFrame(FRAME_PRESENCE, 0x01020304, {0xAA, 0xBB, 0xCC});
    const std::vector<uint8_t> expected = {0x53, 0x52, 0x37, 0x31, 0, 0, 17, 0, 3, 0, 0, 0, 0x04, 0x03, 0x02, 0x01,
                                           0xAA, 0xBB, 0xCC};
    EXPECT_EQ(frame, expected);
    std::array<uint8_t, kFrameBufferSize> buffer;
    EXPECT_EQ(BuildFrame(buffer, FRAME_TO_USER, 0, nullptr, 2032), 2048u);
    EXPECT_EQ(BuildFrame(buffer, FRAME_TO_USER, 0, nullptr, 2033), 0u) << "a payload over 2032 bytes is refused";
}

// Two frames in one stream, cut at every point (and at every pair of points):
// always the same two frames, in order, the second starting at the first's end.
TEST(NetFrames, EverySplitPointOfTwoFrames) {
    const std::vector<uint8_t> first = MakeFrame(FRAME_TO_USER, 7, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    const std::vector<uint8_t> second = MakeFrame(FRAME_FROM_USER, 9, {});
    std::vector<uint8_t> stream = first;
    stream.insert(stream.end(), second.begin(), second.end());
    for (size_t a = 0; a <= stream.size(); ++a) {
        for (size_t b = a; b <= stream.size(); ++b) {
            const Fed fed = FeedInPieces(stream, {a, b});
            ASSERT_EQ(fed.error, FrameError::None);
            ASSERT_EQ(fed.frames.size(), 2u) << "cut at " << a << ", " << b;
            EXPECT_EQ(fed.frames[0], first);
            EXPECT_EQ(fed.frames[1], second);
        }
    }
    // The first 10 bytes in one piece, the rest later: one whole frame.
    const Fed fed = FeedInPieces(first, {10});
    ASSERT_EQ(fed.frames.size(), 1u);
    EXPECT_EQ(fed.frames[0].size(), 16u + 12u);
}

// A header announcing more than 2032 payload bytes, or without the magic,
// stops the stream (the caller closes); frames before it are delivered.
TEST(NetFrames, GarbledHeaderStopsTheStream) {
    const std::vector<uint8_t> good = MakeFrame(FRAME_TO_USER, 0, {5});
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
        FrameError error;
    };
    const Case cases[] = {
        {"length 2033", 8, 0xF1, FrameError::Oversize},  // 0x07F1 = 2033
        {"wrong magic", 0, 'X', FrameError::BadMagic},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = MakeFrame(FRAME_TO_USER, 0, {});
        bad[c.at] = c.value;
        if (c.error == FrameError::Oversize) bad[9] = 0x07;
        std::vector<uint8_t> stream = good;
        stream.insert(stream.end(), bad.begin(), bad.end());
        const Fed fed = FeedInPieces(stream, {});
        EXPECT_EQ(fed.error, c.error) << c.what;
        ASSERT_EQ(fed.frames.size(), 1u) << c.what;
        EXPECT_EQ(fed.frames[0], good);
    }
    // The largest frame passes.
    const Fed fed = FeedInPieces(MakeFrame(FRAME_TO_USER, 0, std::vector<uint8_t>(2032, 3)), {1, 2047});
    ASSERT_EQ(fed.frames.size(), 1u);
    EXPECT_EQ(fed.frames[0].size(), 2048u);
}
