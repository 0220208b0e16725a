/*
 * Plays the demo kit's videos and checks picture, sound and end event against a clock the test
 * supplies itself, so nothing waits for real time. Each update passes a time in milliseconds; the
 * shown picture is then read back and decoded to the frame number painted in it, which proves the
 * pixels and not just the player's own count. Sound is pulled by calling AudioMix and judged by
 * its pitch. Further cases cover pausing, drawing through the renderer, damaged input and the
 * audio stream's ring. Player cases need the fixture's window, renderer and audio opened first.
 */
#include "platform/video.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/render.h"

namespace {
struct Demo {
    const char* name;
    int width, height, frames, toneHz;
};
// The demo kit's videos (tools/writers/DemoVideos.h), written out here so that
// a change of the kit shows up as a failing test.
constexpr Demo kDemos[] = {
    {"quellmarkintro.wmv", 640, 480, 75, 440},
    {"K7Qintro.wmv", 480, 352, 50, 660},
    {"intro.wmv", 320, 240, 100, 880},
    {"MainScreen.wmv", 512, 384, 75, 330},
};

std::string DemoPath(const char* name) { return std::string(VARNOK_GAME_DIR) + "/Videos/" + name; }

// A file that can't be opened gives an empty vector and no error, so the caller checks the size
// before using the bytes.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The frame number a picture shows: seven bands, bright for a set bit.
int ProbeFrameNumber(const uint32_t* pixels, int width, int height) {
    // Each band is sampled at its centre on the middle row, away from edges that compression
    // blurs. At width 320 a band is 45 pixels and the samples lie at x = 22, 67, 112 and so on.
    // Band 0 is the lowest bit, so frame 10 has bands 1 and 3 bright.
    const int band = width / 7;
    int n = 0;
    for (int k = 0; k < 7; ++k) {
        const uint32_t p = pixels[(height / 2) * width + k * band + band / 2];
        // Weighted brightness: intro's bright colour 220, 90, 70 gives (660 + 540 + 70) / 10 = 127
        // and a dark 24, 24, 24 gives 24, so 80 separates them with room for coding loss.
        const int luma = (((p >> 16) & 0xFF) * 3 + ((p >> 8) & 0xFF) * 6 + (p & 0xFF)) / 10;
        if (luma > 80) n |= 1 << k;
    }
    return n;
}

// Sign changes per second of the left channel: twice the tone's pitch.
double Pitch(const std::vector<int16_t>& mix, size_t firstFrame, size_t frames) {
    int crossings = 0;
    for (size_t f = firstFrame + 1; f < firstFrame + frames; ++f) {
        // Samples are interleaved left and right, so 2 * f is the left one. Zero counts as
        // positive, which keeps a sample exactly on the axis from adding a crossing of its own.
        if ((mix[2 * (f - 1)] < 0) != (mix[2 * f] < 0)) ++crossings;
    }
    // A cycle changes sign twice, hence the half. A quarter second of 440 Hz has about 220
    // changes, or 110 cycles, which scales to 440 a second.
    return crossings / 2.0 * kAudioOutputRate / static_cast<double>(frames);
}

class VideoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument 0 keeps a video driver already set in the environment, while the 1 on
        // the next line forces the software renderer. Both must be set before SDL reads them.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("video test", 0, 0, 640, 480, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr);
        ASSERT_TRUE(RenderInit(window_, 640, 480));
        ASSERT_TRUE(AudioOpen(AudioBackend::kNull));
    }
    // Runs even when an ASSERT in SetUp failed, so the window may still be null. The renderer goes
    // before the window it draws to.
    void TearDown() override {
        AudioClose();
        RenderShutdown();
        if (window_ != nullptr) SDL_DestroyWindow(window_);
    }
    SDL_Window* window_ = nullptr;
};
}  // namespace

TEST_F(VideoTest, EachDemoVideoShowsTheFrameOfTheClockAndPlaysItsTone) {
    for (const Demo& demo : kDemos) {
        SCOPED_TRACE(demo.name);
        std::string error;
        VideoPlayerPtr p = VideoPlayerOpen(DemoPath(demo.name), &error);
        ASSERT_TRUE(p) << error;
        const VideoInfo& info = VideoPlayerInfo(p.get());
        EXPECT_EQ(info.width, demo.width);
        EXPECT_EQ(info.height, demo.height);
        EXPECT_DOUBLE_EQ(info.framesPerSecond, 25.0);
        EXPECT_TRUE(info.hasAudio);

        // Before the clock runs the first picture is shown.
        VideoPlayerUpdate(p.get(), 5000);
        EXPECT_EQ(VideoPlayerShownFrame(p.get()), 0);
        // The clock starts here, so a time of 5000 + t below means t milliseconds into the video.
        VideoPlayerRun(p.get(), 5000);
        AudioSetCapture(true);
        // At 25 frames a second, time t shows frame floor(t / 40).
        for (uint32_t t : {0u, 39u, 40u, 1000u, 1059u, 1500u}) {
            // Skips times past a clip's end. The shortest clip has 50 frames and 1500 ms is frame
            // 37, so only a shorter entry in the table would be skipped.
            if (static_cast<int>(t / 40) >= demo.frames) continue;
            VideoPlayerUpdate(p.get(), 5000 + t);
            EXPECT_EQ(VideoPlayerShownFrame(p.get()), t / 40) << t;
            EXPECT_EQ(ProbeFrameNumber(VideoPlayerPixels(p.get()), demo.width, demo.height), static_cast<int>(t / 40))
                << t;
        }
        std::vector<int16_t> mix(2 * 11025);
        AudioMix(mix.data(), 11025);
        // The measurement uses the captured copy, which must hold the same 11025 stereo frames
        // that were just mixed. Frames 4096 to 9608 of it are measured below.
        mix = AudioTakeCapture();
        AudioSetCapture(false);
        ASSERT_EQ(mix.size(), 2u * 11025);
        // Skip the codec's start-up, measure a quarter second.
        EXPECT_NEAR(Pitch(mix, 4096, 5512), demo.toneHz, demo.toneHz * 0.03);

        // The end: completion is posted once, after the last frame's time.
        int event = 0;
        EXPECT_FALSE(VideoPlayerTakeEvent(p.get(), &event));
        // With 75 frames the last one, 74, starts at 2960 ms and stays up for its full 40 ms, so
        // completion is due at 3000 ms and not at 2960.
        const uint32_t lastFrameTime = static_cast<uint32_t>(demo.frames - 1) * 40;
        VideoPlayerUpdate(p.get(), 5000 + lastFrameTime);
        EXPECT_EQ(VideoPlayerShownFrame(p.get()), demo.frames - 1);
        EXPECT_FALSE(VideoPlayerTakeEvent(p.get(), &event));
        VideoPlayerUpdate(p.get(), 5000 + lastFrameTime + 40);
        ASSERT_TRUE(VideoPlayerTakeEvent(p.get(), &event));
        EXPECT_EQ(event, kVideoEventComplete);
        // Taking the event removed it, and updating well past the end must not post another.
        VideoPlayerUpdate(p.get(), 5000 + lastFrameTime + 400);
        EXPECT_FALSE(VideoPlayerTakeEvent(p.get(), &event));

        // Rewinding starts again from the first frame.
        ASSERT_TRUE(VideoPlayerRewind(p.get()));
        // Counted from the old start of 5000 this would be 4000 ms, the end of even the 100-frame
        // clip, so frame 0 shows that rewinding dropped the old position.
        VideoPlayerUpdate(p.get(), 9000);
        EXPECT_EQ(VideoPlayerShownFrame(p.get()), 0);
        EXPECT_EQ(ProbeFrameNumber(VideoPlayerPixels(p.get()), demo.width, demo.height), 0);
    }
}

TEST_F(VideoTest, PausingStopsTheVideosClockAndTheFrameIsDrawnThroughTheRenderer) {
    VideoPlayerPtr p = VideoPlayerOpen(DemoPath("intro.wmv"), nullptr);
    ASSERT_TRUE(p);
    VideoPlayerRun(p.get(), 100);
    VideoPlayerUpdate(p.get(), 500);  // 400 ms: frame 10
    VideoPlayerPause(p.get(), 500);
    VideoPlayerUpdate(p.get(), 3000);
    EXPECT_EQ(VideoPlayerShownFrame(p.get()), 10);
    EXPECT_EQ(VideoPlayerPositionMs(p.get(), 3000), 400);
    // Running again resumes from the held 400 ms. The 2500 ms spent paused don't count, so 200 ms
    // later the position is 600 ms.
    VideoPlayerRun(p.get(), 3000);
    VideoPlayerUpdate(p.get(), 3200);  // 600 ms: frame 15
    EXPECT_EQ(VideoPlayerShownFrame(p.get()), 15);

    // Drawn 1:1 at (100, 50): the back buffer holds frame 15's bands
    // (15 = bits 0..3 bright, 4..6 dark; bright is intro's 220, 90, 70).
    RenderSetTarget(nullptr);
    RenderClear(0xFF000000u);
    ASSERT_TRUE(VideoPlayerDraw(p.get(), 100, 50, 420, 290));
    std::vector<uint32_t> row(320);
    // Row 170 is the picture's middle, 50 + 240 / 2, the same row ProbeFrameNumber samples.
    ASSERT_TRUE(RenderReadPixels(nullptr, 100, 170, 320, 1, row.data(), 320 * 4));
    for (int k = 0; k < 7; ++k) {
        const uint32_t px = row[k * 45 + 22];
        const bool bright = k < 4;
        const int r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
        // The margin of 12 allows for lossy coding and colour conversion.
        EXPECT_NEAR(r, bright ? 220 : 24, 12) << k;
        EXPECT_NEAR(g, bright ? 90 : 24, 12) << k;
        EXPECT_NEAR(b, bright ? 70 : 24, 12) << k;
        EXPECT_EQ(px >> 24, 0xFFu);
    }
    // The pixel just left of the picture must keep the clear colour, so drawing stays inside its
    // rectangle.
    uint32_t outside = 0;
    RenderReadPixels(nullptr, 99, 170, 1, 1, &outside, 4);
    EXPECT_EQ(outside, 0xFF000000u);
}

TEST_F(VideoTest, MissingDamagedAndForeignFilesAreRefusedOrEndWithoutACrash) {
    std::string error;
    EXPECT_FALSE(VideoOpenFile(DemoPath("nosuch.wmv"), &error));
    EXPECT_FALSE(error.empty());
    // A name that reads like another protocol stays a file name.
    EXPECT_FALSE(VideoOpenFile("concat:" + DemoPath("intro.wmv"), nullptr));
    EXPECT_FALSE(VideoOpenMemory("", 0, nullptr));

    std::vector<uint8_t> noise(65536);
    // A fixed start value makes the same noise on every run; the unsigned arithmetic wraps by
    // definition.
    uint32_t state = 12345;
    for (uint8_t& b : noise) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(state >> 24);
    }
    EXPECT_FALSE(VideoOpenMemory(noise.data(), noise.size(), nullptr));

    // A file cut short plays what it has and then ends with an event.
    const std::vector<uint8_t> whole = ReadAll(DemoPath("quellmarkintro.wmv"));
    // Also stops the test when the file could not be read, since ReadAll then returns nothing.
    ASSERT_GT(whole.size(), 10000u);
    for (size_t keep : {whole.size() / 3, whole.size() / 2 + 777}) {
        VideoDecoderPtr d = VideoOpenMemory(whole.data(), keep, &error);
        ASSERT_TRUE(d) << error;
        VideoPlayerPtr p = VideoPlayerFromDecoder(std::move(d));
        VideoPlayerRun(p.get(), 0);
        int event = 0;
        bool ended = false;
        // The whole clip lasts 75 * 40 = 3000 ms, so 4000 ms leaves time for the end event of any
        // shortened copy.
        for (uint32_t t = 0; t <= 4000 && !ended; t += 40) {
            VideoPlayerUpdate(p.get(), t);
            ended = VideoPlayerTakeEvent(p.get(), &event);
        }
        ASSERT_TRUE(ended);
        EXPECT_TRUE(event == kVideoEventComplete || event == kVideoEventErrorAbort) << event;
        // Frame 74 is the whole clip's last, which a shortened copy must not reach.
        EXPECT_LT(VideoPlayerShownFrame(p.get()), 74);
    }
}

TEST(AudioStream, RingIsBoundedAndMixedAtItsVolume) {
    ASSERT_TRUE(AudioOpen(AudioBackend::kNull));
    AudioStreamPtr s = AudioCreateStream(4);
    ASSERT_TRUE(s);
    const int16_t in[12] = {1000, -1000, 2000, -2000, 3000, -3000, 4000, -4000, 5000, -5000, 6000, -6000};
    EXPECT_EQ(AudioStreamWrite(s.get(), in, 6), 4u);  // the ring holds four frames
    EXPECT_EQ(AudioStreamQueued(s.get()), 4u);
    int16_t out[6] = {};
    AudioMix(out, 3);  // stopped: nothing drains
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(AudioStreamQueued(s.get()), 4u);
    AudioStreamPlay(s.get(), true);
    AudioStreamSetVolume(s.get(), -2000);  // -20 dB: a tenth
    AudioMix(out, 3);
    const int16_t want[6] = {100, -100, 200, -200, 300, -300};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], want[i]) << i;
    // Three of the four frames were mixed, so there is room for two. Index 8 is the fifth stereo
    // frame, the first one the full ring turned away.
    EXPECT_EQ(AudioStreamWrite(s.get(), in + 8, 2), 2u);  // wraps around the ring
    AudioMix(out, 3);
    const int16_t next[6] = {400, -400, 500, -500, 600, -600};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], next[i]) << i;
    // The buffer still holds 400 from the last mix, so a 0 proves that an empty stream is written
    // as silence and not skipped.
    AudioMix(out, 1);  // dry: silence
    EXPECT_EQ(out[0], 0);
    AudioClose();
}
