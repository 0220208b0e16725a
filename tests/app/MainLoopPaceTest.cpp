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

}  // namespace
