// The air-strike aircraft: where a pass starts (beyond the map widened by 96
// pixels, the same steps the simulation's timer counts), the wait of 30
// tenths, the flight on the frame clock and the pacing factor, standing
// still while paused, the engine sound once near the shown area, a second
// order, the strike's report and the end beyond the map widened by 100.
#include "battle/view/Aircraft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../../../tools/writers/DrawingFormats.h"
#include "../BattleFixture.h"
#include "ShadowSetFixture.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/OffMapSupport.h"
#include "battle/view/BattleView.h"
#include "battle/view/OverlayCompositor.h"
#include "battle/view/ViewState.h"
#include "gfx/RotatedSprite.h"
#include "gfx/SpriteSet.h"
#include "gfx/TexturePicture.h"

using namespace battletest;

namespace {

struct Sound {
    int id, x, y;
};
std::vector<Sound> gSounds;
void RecordSound(int id, int x, int y) { gSounds.push_back({id, x, y}); }

constexpr int kShadowSlot = 40;

// The reversed 64-direction shadow set in a bank slot.
void LoadShadowSet(int slot) {
    ASSERT_TRUE(ParseSpriteSet(&GetSpriteBank().slots[slot], viewtest::ReversedShadowSet64(), 2));
}

class AircraftTest : public ::testing::Test {
protected:
    // 20 x 20 tiles: the map is 1280 x 1280 pixels.
    BattleFixture fixture{20, 20};
    uint32_t frame_ = 0;
    int32_t clock_ = 0;
    float pacing_ = 1.0f;
    TexturePicture plane_;

    void SetUp() override {
        ViewClocks clocks;
        clocks.frameMs = [this] { return frame_; };
        clocks.battleClock = [this] { return clock_; };
        clocks.pacing = [this] { return pacing_; };
        SetViewClocks(clocks);
        ResetViewState();
        SetViewMapSize(1280, 1280);
        PlaceView(Rect{0, 0, 400, 300}, 200, 0);
        BeginViewFrame();
        SetBattleClockRunning(true);
        gSounds.clear();
        SetAircraftSoundOutput(RecordSound);
        plane_.width = 32;
        plane_.height = 32;
        plane_.hotspotX = 16;
        plane_.hotspotY = 16;
    }
    void TearDown() override {
        FreeAircraft();
        FreeOverlayPool();
        GetSpriteBank().slots[kShadowSlot] = SpriteSetSlot{};
        SetAircraftSoundOutput(nullptr);
        ResumeSuspendedGame();
        SetViewClocks(ViewClocks{});
        ResetViewState();
    }

    // Side 0's aircraft object, with a 32 x 32 picture and the test's shadow set.
    void MakeAircraft(int side = 0) {
        BattleVehicle v{};
        v.data.vehicleType = side == 0 ? kVAircraft0 : kVAircraft1;
        CreateAircraft(v, side);
        AircraftObject* a = GetAircraftPass(side).aircraft;
        ASSERT_NE(a, nullptr);
        RotatedSprite::SetPictureEntry(a->picture, &plane_);
        LoadShadowSet(kShadowSlot);
        a->shadowSet = kShadowSlot;
    }
    // One frame at frame time `ms` and battle clock `clock`.
    void StepAt(uint32_t ms, int32_t clock) {
        frame_ = ms;
        clock_ = clock;
        BeginViewFrame();
        StepAircraftPasses();
    }
    // Frames every `dt` ms from the current frame time for `count` frames,
    // the battle clock following at one tenth per 100 ms from `clock0` at `ms0`.
    void Fly(uint32_t ms0, int32_t clock0, uint32_t dt, int count) {
        for (int i = 1; i <= count; ++i) {
            const uint32_t ms = frame_ + dt;
            StepAt(ms, clock0 + static_cast<int32_t>((ms - ms0) / 100));
        }
    }
};

}  // namespace

// Heading 0 (north) on (640, 640): the run starts at (640, 1088); 72-pixel
// steps south leave the map widened by 96 (y 1376) after 4 steps; the
// aircraft starts one step beyond, at (640, 1448), 360 pixels from the run's
// start. Heading 32 (east) on (640, 200): the run starts at (192, 200); 5
// steps west reach -168, so the start is (-240, 200), 432 pixels out.
TEST_F(AircraftTest, WorkedStartPoints) {
    MakeAircraft();
    StartAircraftPass(640, 640, 0, 0);
    const AircraftPass& p = GetAircraftPass(0);
    EXPECT_TRUE(p.active);
    EXPECT_FALSE(p.struck);
    EXPECT_FLOAT_EQ(p.x, 640.0f);
    EXPECT_FLOAT_EQ(p.y, 1448.0f);
    EXPECT_FLOAT_EQ(p.remainingX, 0.0f);
    EXPECT_FLOAT_EQ(p.remainingY, 360.0f);
    EXPECT_FLOAT_EQ(p.vx, 0.0f);
    EXPECT_FLOAT_EQ(p.vy, -72.0f);
    FreeAircraft();
    MakeAircraft();
    StartAircraftPass(640, 200, 0, 32);
    EXPECT_FLOAT_EQ(p.x, -240.0f);
    EXPECT_FLOAT_EQ(p.y, 200.0f);
    EXPECT_FLOAT_EQ(p.remainingX, 432.0f);
    EXPECT_FLOAT_EQ(p.vx, 72.0f);
    EXPECT_NEAR(p.vy, 0.0f, 1e-5);
}

// For targets in the middle, on edges and in corners, and headings 0, 32,
// 64, 96 and an oblique 21: the start lies outside the map widened by 96,
// the point one step back towards the run's start does too (it is the
// first point found outside), and the distance to the run's start is the
// steps the simulation's timer counts (its delay less 30), 72 pixels each.
TEST_F(AircraftTest, TheStartLiesBeyondTheWidenedMapByTheTimersSteps) {
    MakeAircraft();
    const int targets[][2] = {{640, 640}, {0, 640}, {1279, 640}, {640, 0}, {640, 1279}, {0, 0}, {1279, 1279}, {0, 1279}};
    auto outside = [](double x, double y) { return x < -96 || y < -96 || x >= 1376 || y >= 1376; };
    for (const auto& t : targets)
        for (int h : {0, 32, 64, 96, 21}) {
            FreeAircraft();
            StartAircraftPass(t[0], t[1], 0, h);
            const AircraftPass& p = GetAircraftPass(0);
            const double backX = p.x - 72.0 * HeadingSin(h), backY = p.y + 72.0 * HeadingCos(h);
            EXPECT_TRUE(outside(p.x, p.y)) << t[0] << "," << t[1] << " h" << h;
            EXPECT_TRUE(outside(backX, backY)) << t[0] << "," << t[1] << " h" << h;
            const int steps = AirStrikeDelay(t[0], t[1], h) - 30;
            EXPECT_NEAR(std::hypot(p.remainingX, p.remainingY), 72.0 * steps, 1e-3) << t[0] << "," << t[1] << " h" << h;
        }
}

// Ordered at clock 2000 (frame 0); the timer fires at 2000 + 35. Frames of
// 50 ms: at the strike the aircraft is within one step of the run's start.
TEST_F(AircraftTest, AtTheSimulationsStrikeTheAircraftIsAtTheRunsStart) {
    MakeAircraft();
    for (int h : {0, 21, 77}) {
        FreeAircraft();
        MakeAircraft();
        frame_ = 0;
        clock_ = 2000;
        BeginViewFrame();
        StartAircraftPass(640, 640, 0, h);
        const int delay = AirStrikeDelay(640, 640, h);
        Fly(0, 2000, 50, delay * 2);
        ASSERT_EQ(clock_, 2000 + delay);
        const double runX = 640 + 448.0 * HeadingSin((h + 64) & 127);
        const double runY = 640 - 448.0 * HeadingCos((h + 64) & 127);
        const AircraftPass& p = GetAircraftPass(0);
        EXPECT_LE(std::hypot(p.x - runX, p.y - runY), 72.0 + 1e-3) << h;
        MarkAircraftPassStruck(0);
        EXPECT_TRUE(p.struck);
    }
}

TEST_F(AircraftTest, TheFirst30TenthsShowNothingAndMoveNothing) {
    MakeAircraft();
    InitOverlayPool();
    frame_ = 1000;
    clock_ = 500;
    BeginViewFrame();
    StartAircraftPass(640, 100, 0, 32);  // starts at (-240, 100)
    const AircraftPass& p = GetAircraftPass(0);
    for (int32_t c = 500; c < 530; ++c) {
        StepAt(1000 + (c - 500) * 100, c);
        AddAircraftPassItems();
        EXPECT_EQ(OverlayItemCount(), 0) << c;
        EXPECT_FLOAT_EQ(p.x, -240.0f) << c;
        EXPECT_EQ(p.lastUpdate, frame_);
    }
    // Clock 530: one frame of 100 ms flown; drawn once the picture meets the view.
    StepAt(4000, 530);
    EXPECT_FLOAT_EQ(p.x, -168.0f);
    EXPECT_TRUE(IsAircraftSoundPending());
    Fly(4000, 530, 100, 6);  // x 264
    EXPECT_FLOAT_EQ(p.x, 264.0f);
    ResetOverlayList();
    AddAircraftPassItems();
    ASSERT_EQ(OverlayItemCount(), 2);
    // The shadow: heading 32 / 2 = entry 16, frame 47 of the reversed group, at depth 2.
    EXPECT_EQ(OverlayItemAt(0)->kind, kOverlaySpriteFrame);
    EXPECT_EQ(OverlayItemAt(0)->spriteSet, kShadowSlot);
    EXPECT_EQ(OverlayItemAt(0)->frame, 47);
    EXPECT_EQ(OverlayItemAt(0)->depth, 2);
    EXPECT_EQ(OverlayItemAt(0)->x, 264);
    EXPECT_EQ(OverlayItemAt(0)->y, 100);
    EXPECT_EQ(OverlayItemAt(1)->kind, kOverlayRotatedPicture);
    EXPECT_EQ(OverlayItemAt(1)->depth, 200);
    EXPECT_EQ(OverlayItemAt(1)->x, 264);
    EXPECT_FLOAT_EQ(OverlayItemAt(1)->picture->angle, static_cast<float>(32 * 2 * M_PI / 128));
}

// Paused (clock stopped) or suspended: no movement, the aircraft still drawn
// where it stands, and on resuming it flies on from there (the paused time
// is not made up in one jump).
TEST_F(AircraftTest, PausedMeansNoMovement) {
    MakeAircraft();
    InitOverlayPool();
    StartAircraftPass(640, 100, 0, 32);
    Fly(0, 0, 100, 36);  // clock 36: seven frames flown, x -240 + 7 x 72
    const AircraftPass& p = GetAircraftPass(0);
    EXPECT_FLOAT_EQ(p.x, 264.0f);
    SetBattleClockRunning(false);
    for (int i = 1; i <= 20; ++i) StepAt(3600 + 100 * i, 36);
    EXPECT_FLOAT_EQ(p.x, 264.0f);
    ResetOverlayList();
    AddAircraftPassItems();
    EXPECT_EQ(OverlayItemCount(), 2);
    SetBattleClockRunning(true);
    SuspendGame();
    StepAt(6000, 36);
    EXPECT_FLOAT_EQ(p.x, 264.0f);
    ResumeSuspendedGame();
    StepAt(6100, 37);
    EXPECT_FLOAT_EQ(p.x, 336.0f);
}

// 72 pixels per 100 ms of frame time divided by the pacing factor; a factor
// of 0 or less counts as 1.
TEST_F(AircraftTest, PacingScalesTheFlight) {
    MakeAircraft();
    StartAircraftPass(640, 100, 0, 32);
    StepAt(3000, 30);
    const AircraftPass& p = GetAircraftPass(0);
    const struct {
        float pacing;
        float moved;
    } cases[] = {{2.0f, 36.0f}, {0.5f, 144.0f}, {0.0f, 72.0f}, {-3.0f, 72.0f}};
    for (const auto& c : cases) {
        pacing_ = c.pacing;
        const float before = p.x;
        StepAt(frame_ + 100, 30);
        EXPECT_FLOAT_EQ(p.x - before, c.moved) << c.pacing;
    }
}

// The view shows map x 200..600, y 0..300. Heading 32 on (640, 200): the
// aircraft starts at x -240 and flies 36 pixels per 50 ms frame; the engine
// sound plays at the first frame at x 156 (within 49 pixels of x 200), once,
// from the target point.
TEST_F(AircraftTest, TheEngineSoundPlaysOnceNearTheShownArea) {
    // The sound is 102 + (the view generator's draw is odd).
    for (int parity = 0; parity < 2; ++parity) {
        uint32_t seed = 1;
        while ((ViewRandom(seed).Next() & 1) != parity) ++seed;
        TheViewRandom().Seed(seed);
        FreeAircraft();
        gSounds.clear();
        MakeAircraft();
        EXPECT_EQ(GetAircraftPass(0).sound, 102 + parity);
        frame_ = 0;
        clock_ = 0;
        StartAircraftPass(640, 200, 0, 32);
        StepAt(2950, 29);
        StepAt(3000, 30);  // x -204
        const AircraftPass& p = GetAircraftPass(0);
        std::vector<int> xs;
        for (int i = 0; i < 20; ++i) {
            const bool before = gSounds.empty();
            StepAt(frame_ + 50, 30 + static_cast<int32_t>((frame_ + 50 - 3000) / 100));
            if (before && !gSounds.empty()) xs.push_back(p.aircraft->x);
        }
        ASSERT_EQ(gSounds.size(), 1u);
        EXPECT_EQ(xs, std::vector<int>{156});
        EXPECT_EQ(gSounds[0].id, 102 + parity);
        EXPECT_EQ(gSounds[0].x, 640);
        EXPECT_EQ(gSounds[0].y, 200);
        EXPECT_FALSE(IsAircraftSoundPending());
    }
}

// A second order during a pass only moves the sound's point: the aircraft
// keeps its place, heading, start time and distances.
TEST_F(AircraftTest, ASecondOrderChangesOnlyTheSoundPoint) {
    MakeAircraft();
    StartAircraftPass(640, 200, 0, 32);
    Fly(0, 0, 100, 33);
    const AircraftPass before = GetAircraftPass(0);
    clock_ = 40;
    StartAircraftPass(100, 1100, 0, 64);
    const AircraftPass& p = GetAircraftPass(0);
    EXPECT_EQ(p.targetX, 100);
    EXPECT_EQ(p.targetY, 1100);
    EXPECT_EQ(p.heading, 32);
    EXPECT_EQ(p.startTime, before.startTime);
    EXPECT_FLOAT_EQ(p.x, before.x);
    EXPECT_FLOAT_EQ(p.y, before.y);
    EXPECT_FLOAT_EQ(p.remainingX, before.remainingX);
    EXPECT_EQ(p.lastUpdate, before.lastUpdate);
    // The engine is heard from the new point.
    Fly(frame_, 33, 100, 10);
    ASSERT_EQ(gSounds.size(), 1u);
    EXPECT_EQ(gSounds[0].x, 100);
    EXPECT_EQ(gSounds[0].y, 1100);
}

// Unstruck, the pass flies on past the map; struck, it ends once past the
// map widened by 100 pixels. Refused values change nothing.
TEST_F(AircraftTest, APassEndsAfterItsStrikeBeyondTheWidenedMap) {
    MakeAircraft();
    StartAircraftPass(640, 200, 0, 32);
    const AircraftPass& p = GetAircraftPass(0);
    Fly(0, 0, 100, 60);  // x -240 + 31 x 72 = 1992
    EXPECT_TRUE(p.active);
    EXPECT_FLOAT_EQ(p.x, 1992.0f);
    MarkAircraftPassStruck(0);
    StepAt(frame_ + 100, 61);
    EXPECT_FALSE(p.active);
    // A strike reported for a side without a pass, bad sides and headings.
    MarkAircraftPassStruck(1);
    EXPECT_FALSE(GetAircraftPass(1).struck);
    StartAircraftPass(640, 200, 2, 32);
    StartAircraftPass(640, 200, 1, 128);
    StartAircraftPass(640, 200, 1, -1);
    EXPECT_FALSE(GetAircraftPass(1).active);
}

// Without an aircraft object a pass waits and draws nothing; FreeAircraft
// clears both sides.
TEST_F(AircraftTest, NoAircraftObjectNoFlight) {
    InitOverlayPool();
    StartAircraftPass(640, 200, 1, 32);
    Fly(0, 0, 100, 40);
    const AircraftPass& p = GetAircraftPass(1);
    EXPECT_TRUE(p.active);
    EXPECT_FLOAT_EQ(p.x, -240.0f);
    AddAircraftPassItems();
    EXPECT_EQ(OverlayItemCount(), 0);
    FreeAircraft();
    EXPECT_FALSE(p.active);
    EXPECT_FALSE(IsAircraftSoundPending());
}

// One pending flag for both sides. Side 0 flies east on (640, 200) from
// x -240 and side 1 west on (640, 200) from x 1448, both ordered at clock
// 0. Side 0 comes within 49 pixels of the shown x 200..600 first (x 192,
// after six frames of 72, the first at clock 30) and plays its engine from
// the target point; side 1 comes as near later (x 584 after twelve) and,
// the one flag spent, plays nothing. A new order re-arms it.
TEST_F(AircraftTest, OnePendingSoundFlagServesBothSides) {
    MakeAircraft(0);
    MakeAircraft(1);
    StartAircraftPass(640, 200, 0, 32);
    StartAircraftPass(640, 200, 1, 96);
    EXPECT_FLOAT_EQ(GetAircraftPass(1).x, 1448.0f);
    Fly(0, 0, 100, 30);  // clock 30: the wait is over, the first 72 flown
    EXPECT_TRUE(gSounds.empty());
    Fly(0, 0, 100, 5);
    EXPECT_FLOAT_EQ(GetAircraftPass(0).x, 192.0f);
    ASSERT_EQ(gSounds.size(), 1u);
    EXPECT_EQ(gSounds[0].id, GetAircraftPass(0).sound);
    EXPECT_FALSE(IsAircraftSoundPending());
    Fly(0, 0, 100, 6);
    EXPECT_FLOAT_EQ(GetAircraftPass(1).x, 584.0f);
    EXPECT_EQ(GetAircraftPass(1).aircraft->y, 200);
    EXPECT_EQ(gSounds.size(), 1u);
    MarkAircraftPassStruck(1);
    Fly(0, 0, 100, 30);
    ASSERT_FALSE(GetAircraftPass(1).active);
    StartAircraftPass(640, 200, 1, 96);
    EXPECT_TRUE(IsAircraftSoundPending());
}
