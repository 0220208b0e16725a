// The main loop's pace between rounds: a battle whose clock runs keeps the
// frame pace; a paused battle and a deployment (clock stopped) compare their
// frames once a second has passed since the last event and, while the picture
// stands still, wait a resting round for the next event, as the front-end
// screens do.
#include <gtest/gtest.h>

#include "../gfx/DrawingFixture.h"
#include "app/Application.h"
#include "gfx/Drawing.h"
#include "gfx/FramePace.h"
#include "gfx/Surfaces.h"
#include "platform/clock.h"
#include "platform/render.h"
#include "ui/ScreenManager.h"

namespace {

constexpr uint32_t kFramePaceMs = 6;  // RenderFrame draws at most one frame every 6 ms

class MainLoopPaceTest : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        SetPlatformClockOverride([this] { return now; });
        SetFramePainter([] { DrawLine(10, 10, 40, 30, 0xFF204060, 2, 0xFFFFFFFF); });
        MainLoopSteps s;
        s.isInBattle = [this] { return inBattle; };
        s.getScreenMode = [this] { return mode; };
        s.isBattleClockRunning = [this] { return clockRunning; };
        SetMainLoopSteps(s);
    }
    void TearDown() override {
        SetMainLoopSteps(MainLoopSteps{});
        SetFrameComparison(false);
        SetFramePainter(nullptr);
        SetPlatformClockOverride(nullptr);
        DrawingTest::TearDown();
    }
    // The waits of `rounds` rounds 20 ms apart after an event, each round
    // drawing its frame first as the loop does.
    std::vector<uint32_t> Waits(int rounds) {
        NoteMainLoopEvent();
        std::vector<uint32_t> waits;
        for (int i = 0; i < rounds; ++i) {
            now += 20;
            RenderFrame();
            waits.push_back(MainLoopRoundWaitMs());
        }
        return waits;
    }
    uint32_t now = 10000;
    bool inBattle = true;
    bool clockRunning = false;
    int mode = kScreenModeBattle;
};

TEST_F(MainLoopPaceTest, AStillBattleRestsOnlyWhileItsClockIsStopped) {
    struct Case {
        const char* what;
        bool inBattle;
        int mode;
        bool clockRunning;
        uint32_t lastWait;
    };
    const Case cases[] = {
        {"paused or deploying battle", true, kScreenModeBattle, false, kStillBattleRoundMs},
        {"running battle", true, kScreenModeBattle, true, kFramePaceMs},
        {"front-end screen", false, 5, false, kRestingRoundMs},
    };
    for (const Case& c : cases) {
        inBattle = c.inBattle;
        mode = c.mode;
        clockRunning = c.clockRunning;
        EXPECT_EQ(MainLoopKeepsFramePace(), c.clockRunning) << c.what;
        // 50 rounds of 20 ms keep the frame pace for the second after the
        // event (each round's frame was just drawn: the next is due in
        // 6 ms); the rounds after it compare the same picture.
        const std::vector<uint32_t> waits = Waits(60);
        for (size_t i = 0; i < 49; ++i) EXPECT_EQ(waits[i], kFramePaceMs) << c.what << ", round " << i;
        EXPECT_EQ(waits.back(), c.lastWait) << c.what;
    }
}

// A picture another presenter put on the window (a dialog opened by the
// network over the still screen, answered since) is not the loop's: the rest
// ends until the loop's next frame, drawn as the one before, is back on the
// window; then the loop rests again.
TEST_F(MainLoopPaceTest, AnotherPictureOnTheWindowEndsTheRestUntilTheFrameIsBack) {
    inBattle = false;
    mode = 5;
    ASSERT_EQ(Waits(60).back(), kRestingRoundMs);
    ASSERT_TRUE(Near(PresentedPixel(window_, 200, 100), 0x000000, 0));
    Clear(0xFF40C0E0);
    RenderPresent();
    ASSERT_TRUE(Near(PresentedPixel(window_, 200, 100), 0x40C0E0, 0));
    now += 20;
    EXPECT_EQ(MainLoopRoundWaitMs(), 0u);
    RenderFrame();
    EXPECT_EQ(LastFrameComparison(), FrameComparison::kSame);
    EXPECT_TRUE(Near(PresentedPixel(window_, 200, 100), 0x000000, 0));
    now += 20;
    EXPECT_EQ(MainLoopRoundWaitMs(), kRestingRoundMs);
}

// What the network brings to a still screen (a user in the lobby's list, a
// chat line, the room's texts) and the chat button blinking for a line
// unread come with no event of the window system: the loop's next round, one
// resting round later at most, draws the change and puts it on the window;
// the frame after it, at the frame pace, finds the picture still and the loop
// rests on. A picture that changes in two frames in a row, or again at the
// next rest (an animation that started by itself), keeps the frame pace for
// a second; a blink once a second does not.
TEST_F(MainLoopPaceTest, AChangeAfterARestIsShownAndTheRestGoesOn) {
    static uint32_t colour;
    colour = 0xFF204060;
    SetFramePainter([] {
        Rect r{100, 50, 300, 150};
        FillSurfaceRect(GetBackBufferWrapper(), &r, colour);
    });
    inBattle = false;
    mode = 6;
    ASSERT_EQ(Waits(60).back(), kRestingRoundMs);
    ASSERT_TRUE(Near(PresentedPixel(window_, 200, 100), 0x204060, 0));
    // Each round waits `after` ms (what the round before asked for, or less
    // when it woke early), then paints the colour if its frame is due.
    struct Round {
        const char* what;
        uint32_t after;
        uint32_t colour;
        FrameComparison seen;
        uint32_t wait;
    };
    const Round rounds[] = {
        {"a line from the network", kRestingRoundMs, 0xFFC08020, FrameComparison::kChanged, kFramePaceMs},
        {"woken 3 ms early: no frame painted", 3, 0xFFC08020, FrameComparison::kChanged, kFramePaceMs - 3},
        {"still again", 3, 0xFFC08020, FrameComparison::kSame, kRestingRoundMs},
        {"still, a second on", 1000, 0xFFC08020, FrameComparison::kSame, kRestingRoundMs},
        {"the blink's other half", kRestingRoundMs, 0xFF204060, FrameComparison::kChanged, kFramePaceMs},
        {"still again", kFramePaceMs, 0xFF204060, FrameComparison::kSame, kRestingRoundMs},
        {"a second on", 1000, 0xFF204060, FrameComparison::kSame, kRestingRoundMs},
        {"an animation's first step", kRestingRoundMs, 0xFF406080, FrameComparison::kChanged, kFramePaceMs},
        {"still between its steps", kFramePaceMs, 0xFF406080, FrameComparison::kSame, kRestingRoundMs},
        {"its second step, at the next rest", kRestingRoundMs, 0xFF6080A0, FrameComparison::kChanged, kFramePaceMs},
        {"still between its steps", kFramePaceMs, 0xFF6080A0, FrameComparison::kSame, kFramePaceMs},
    };
    for (const Round& r : rounds) {
        colour = r.colour;
        now += r.after;
        RenderFrame();
        EXPECT_EQ(LastFrameComparison(), r.seen) << r.what;
        EXPECT_TRUE(Near(PresentedPixel(window_, 200, 100), r.colour & 0xFFFFFFu, 0)) << r.what;
        EXPECT_EQ(MainLoopRoundWaitMs(), r.wait) << r.what;
    }
    // Within the second after the animation's two steps, a still frame does
    // not end the frame pace.
    now += 500;
    RenderFrame();
    EXPECT_EQ(MainLoopRoundWaitMs(), kFramePaceMs);
}

}  // namespace
