/*
 * Checks the audio mixer from the outside: buffers are filled with known samples, played, and the
 * mixed 16-bit stereo output is compared with values worked out by hand. Most tests run on the
 * null backend, where nothing sounds until the test pulls frames through AudioMix, so positions
 * and lengths can be predicted. Backend, playing buffers and positions are shared state: each pull
 * moves playback on, and the order of play, mix and stop matters. The last test instead lets the
 * SDL dummy device pull the sound and reads it back through the capture.
 */
#include "platform/audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {
// A buffer of one constant sample value (16-bit) or byte (8-bit).
AudioBufferPtr ConstantBuffer(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t frames, int value) {
    AudioFormat f{channels, rate, bits};
    const uint32_t bytes = frames * channels * (bits / 8u);
    AudioBufferPtr b = AudioCreateBuffer(f, bytes);
    // A refused format comes back as null without a write, leaving the caller to assert on it.
    if (b == nullptr) return b;
    std::vector<uint8_t> data(bytes);
    for (uint32_t i = 0; i < bytes; i += bits / 8u) {
        if (bits == 8) {
            data[i] = static_cast<uint8_t>(value);
        } else {
            // Low byte first: 10000 (0x2710) becomes 0x10, 0x27, and -8000 becomes 0xC0, 0xE0.
            data[i] = static_cast<uint8_t>(value & 0xFF);
            data[i + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
        }
    }
    EXPECT_TRUE(AudioWriteBuffer(b.get(), data.data(), bytes));
    return b;
}

// Samples are interleaved, left at 2n and right at 2n + 1. Successive calls continue where the
// last one ended.
std::vector<int16_t> Mix(size_t frames) {
    std::vector<int16_t> out(frames * 2);
    AudioMix(out.data(), frames);
    return out;
}

// Frames of the mix until the first silent frame.
size_t SoundingFrames(const std::vector<int16_t>& mix) {
    // Both channels must be 0 for a frame to count as silent, so the buffers measured here need a
    // value other than 0.
    size_t n = 0;
    while (n * 2 < mix.size() && (mix[2 * n] != 0 || mix[2 * n + 1] != 0)) ++n;
    return n;
}

class AudioMixerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(AudioOpen(AudioBackend::kNull)); }
    void TearDown() override { AudioClose(); }
};
}  // namespace

TEST(AudioGains, VolumeAndPanInHundredthsOfADecibel) {
    struct Case {
        int32_t volume, pan;
        float left, right;
    } cases[] = {
        {0, 0, 1.0f, 1.0f},
        {-2000, 0, 0.1f, 0.1f},          // -20 dB on both
        {-600, 0, 0.50119f, 0.50119f},
        {0, 2000, 0.1f, 1.0f},           // right pan lowers the left channel only
        {0, -2000, 1.0f, 0.1f},
        {-2000, 2000, 0.01f, 0.1f},      // the two add up in decibels
        {-10000, 0, 0.0f, 0.0f},         // the minimum is silence
        {0, 10000, 0.0f, 1.0f},          // full pans silence the far side
        {0, -10000, 1.0f, 0.0f},
        {0, 25000, 0.0f, 1.0f},          // limited to the range
        {500, 0, 1.0f, 1.0f},
        {-30000, 0, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // -1 lies outside the gain range, so an output left unwritten fails the comparison.
        float l = -1, r = -1;
        AudioChannelGains(c.volume, c.pan, &l, &r);
        EXPECT_NEAR(l, c.left, 1e-4) << c.volume << " " << c.pan;
        EXPECT_NEAR(r, c.right, 1e-4) << c.volume << " " << c.pan;
    }
}

TEST_F(AudioMixerTest, FormatsLevelsAndPanReachTheOutput) {
    struct Case {
        uint16_t channels, bits;
        int value;
        int32_t volume, pan;
        int left, right;
    } cases[] = {
        {1, 16, 10000, 0, 0, 10000, 10000},
        {1, 16, 10000, -2000, 0, 1000, 1000},
        {1, 16, 10000, 0, 2000, 1000, 10000},
        {1, 16, 10000, 0, -2000, 10000, 1000},
        {1, 8, 200, 0, 0, 18432, 18432},  // unsigned 8-bit: (200 - 128) * 256
        {1, 8, 128, 0, 0, 0, 0},
        {1, 16, -8000, 0, 10000, 0, -8000},
    };
    for (const Case& c : cases) {
        // The buffer is released at the end of each pass with 90 of its 100 frames unplayed. The
        // expected values hold only if a released buffer drops out of the mix, or it would add to
        // the next case.
        AudioBufferPtr b = ConstantBuffer(c.channels, 22050, c.bits, 100, c.value);
        ASSERT_NE(b, nullptr);
        AudioSetVolume(b.get(), c.volume);
        AudioSetPan(b.get(), c.pan);
        AudioPlay(b.get(), false);
        std::vector<int16_t> out = Mix(10);
        EXPECT_NEAR(out[0], c.left, 1) << c.value << " " << c.volume << " " << c.pan;
        EXPECT_NEAR(out[1], c.right, 1) << c.value << " " << c.volume << " " << c.pan;
    }
}

TEST_F(AudioMixerTest, StereoChannelsStaySeparateAndTheSumClips) {
    AudioFormat f{2, 22050, 16};
    // Four frames of 4 bytes each: two channels of two bytes.
    AudioBufferPtr b = AudioCreateBuffer(f, 4 * 4);
    const int16_t frames[8] = {1000, -3000, 1000, -3000, 1000, -3000, 1000, -3000};
    ASSERT_TRUE(AudioWriteBuffer(b.get(), frames, sizeof(frames)));
    AudioPlay(b.get(), true);
    std::vector<int16_t> out = Mix(4);
    EXPECT_EQ(out[0], 1000);
    EXPECT_EQ(out[1], -3000);

    AudioBufferPtr loud1 = ConstantBuffer(1, 22050, 16, 50, 30000);
    AudioBufferPtr loud2 = ConstantBuffer(1, 22050, 16, 50, 30000);
    // The loop would otherwise go on adding its 1000 to the left channel.
    AudioStop(b.get());
    AudioPlay(loud1.get(), false);
    AudioPlay(loud2.get(), false);
    out = Mix(4);
    // 30000 + 30000 is 60000, which must stop at the 16-bit maximum; wrapped round it would be
    // -5536.
    EXPECT_EQ(out[0], 32767);
}

TEST_F(AudioMixerTest, ResamplingAndFrequencySetTheLength) {
    // The expected length is 1000 * 22050 / the playing rate; a frequency of 0 keeps the buffer's
    // own rate.
    struct Case {
        uint32_t rate, frequency;
        size_t expectedFrames;
    } cases[] = {
        {22050, 0, 1000},
        {11025, 0, 2000},       // half the rate plays twice as long
        {44100, 0, 500},
        {11025, 22050, 1000},   // a frequency change overrides the native rate
        {22050, 5512, 4001},    // ends after the last frame: 1000 / 0.25, plus the partial step
    };
    for (const Case& c : cases) {
        AudioBufferPtr b = ConstantBuffer(1, c.rate, 16, 1000, 5000);
        if (c.frequency != 0) AudioSetFrequency(b.get(), c.frequency);
        AudioPlay(b.get(), false);
        // 6000 frames exceed the longest case (4001), so each sound ends inside this one mix.
        size_t n = SoundingFrames(Mix(6000));
        EXPECT_NEAR(static_cast<double>(n), static_cast<double>(c.expectedFrames), 2.0) << c.rate << " " << c.frequency;
        EXPECT_FALSE(AudioIsPlaying(b.get()));
        EXPECT_EQ(AudioGetPosition(b.get()), 0u);  // a finished one-shot rewinds
    }
}

TEST_F(AudioMixerTest, LoopingPlaysUntilStoppedAndStopKeepsThePosition) {
    AudioBufferPtr b = ConstantBuffer(1, 22050, 16, 100, 4000);
    AudioPlay(b.get(), true);
    EXPECT_EQ(SoundingFrames(Mix(1000)), 1000u);
    // The 1000 frames were ten whole loops, which leaves the position at 0; 30 more bring it to
    // 30.
    Mix(30);
    AudioStop(b.get());
    EXPECT_EQ(AudioGetPosition(b.get()), 30u);
    EXPECT_EQ(SoundingFrames(Mix(10)), 0u);
}

TEST_F(AudioMixerTest, DuplicatesShareSamplesButNotControls) {
    AudioBufferPtr a = ConstantBuffer(1, 22050, 16, 100, 1000);
    AudioSetVolume(a.get(), -2000);
    AudioBufferPtr d = AudioDuplicateBuffer(a.get());
    ASSERT_NE(d, nullptr);
    // The duplicate starts with the volume its source had when it was made.
    EXPECT_EQ(AudioGetVolume(d.get()), -2000);
    // A later write to the original is heard through the duplicate.
    std::vector<int16_t> data(100, 2000);
    ASSERT_TRUE(AudioWriteBuffer(a.get(), data.data(), 200));
    AudioSetVolume(d.get(), 0);
    AudioPlay(d.get(), false);
    std::vector<int16_t> out = Mix(2);
    // 2000 proves two things: the old samples would give 1000, and the source's volume of -2000
    // would give 200.
    EXPECT_EQ(out[0], 2000);
    EXPECT_FALSE(AudioIsPlaying(a.get()));
    // Writing more than the buffer holds is refused.
    std::vector<int16_t> big(101, 0);
    EXPECT_FALSE(AudioWriteBuffer(a.get(), big.data(), 202));
}

TEST_F(AudioMixerTest, BadBuffersAreRefusedAndClosingSilencesTheRest) {
    // 6 bytes is one whole frame of three 16-bit channels, so only the channel count can be the
    // reason for refusal.
    EXPECT_EQ(AudioCreateBuffer(AudioFormat{3, 22050, 16}, 6), nullptr);
    EXPECT_EQ(AudioCreateBuffer(AudioFormat{1, 22050, 12}, 6), nullptr);
    EXPECT_EQ(AudioCreateBuffer(AudioFormat{1, 1000, 16}, 6), nullptr);
    EXPECT_EQ(AudioCreateBuffer(AudioFormat{2, 22050, 16}, 6), nullptr);  // not whole frames
    EXPECT_EQ(AudioCreateBuffer(AudioFormat{1, 22050, 16}, 0), nullptr);
    AudioBufferPtr b = ConstantBuffer(1, 22050, 16, 100, 1000);
    AudioPlay(b.get(), true);
    // The buffer is still held and looping here. TearDown closes again, so a second close must be
    // harmless.
    AudioClose();
    EXPECT_EQ(SoundingFrames(Mix(10)), 0u);
    EXPECT_FALSE(AudioIsPlaying(b.get()));
    // The format and size are valid; the refusal comes from the closed backend.
    EXPECT_EQ(AudioCreateBuffer(AudioFormat{1, 22050, 16}, 2), nullptr);
}

TEST(AudioDevice, TheDummyDeviceMixesThroughItsCallback) {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (driver == nullptr || std::string(driver) != "dummy") GTEST_SKIP() << "needs SDL_AUDIODRIVER=dummy";
    ASSERT_TRUE(AudioOpen(AudioBackend::kDevice));
    EXPECT_EQ(AudioCurrentBackend(), AudioBackend::kDevice);
    // Capture starts before the play, so the beginning of the sound is not missed.
    AudioSetCapture(true);
    AudioBufferPtr b = ConstantBuffer(1, 22050, 16, 100, 3000);
    AudioPlay(b.get(), true);
    // A callback that ran between the capture's start and the play mixed
    // silence: the sound starts at the first sample that is not 0.
    std::vector<int16_t> captured;
    // Counts samples, not frames, from the first one that is not 0 to the end.
    auto sounding = [&captured] {
        size_t i = 0;
        while (i < captured.size() && captured[i] == 0) ++i;
        return captured.size() - i;
    };
    // Waits about five seconds at the least before giving up, and ends early once 2 *
    // kAudioDeviceFrames samples have sounded.
    for (int i = 0; i < 500 && sounding() < 2 * kAudioDeviceFrames; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::vector<int16_t> more = AudioTakeCapture();
        captured.insert(captured.end(), more.begin(), more.end());
    }
    AudioSetCapture(false);
    b.reset();
    AudioClose();
    // Index of the first sounding sample: with 100 zeros in 1100 samples, 1100 - 1000 = 100. The
    // check for two samples below keeps first + 1 in range.
    const size_t first = captured.size() - sounding();
    ASSERT_GE(sounding(), 2u);
    EXPECT_EQ(captured[first], 3000);
    EXPECT_EQ(captured[first + 1], 3000);
}
