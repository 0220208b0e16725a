// The scripted-input driver itself: a timeline reaches the input routes
// through the platform's translation and the main loop's drain at the times
// it names, one iteration per 10 ms, with the polled button state following;
// the timeline reader's refusals.
#include "ScriptedInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Application.h"
#include "app/Window.h"
#include "core/InputState.h"
#include "platform/clock.h"
#include "platform/window.h"

namespace {

struct Routed {
    int kind;
    int key;
    int x, y;
    int modifiers;
    uint32_t at;  // ms after the start of the play
    bool operator==(const Routed&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Routed& r) {
    return os << "{" << r.kind << ", " << r.key << ", " << r.x << ", " << r.y << ", 0x" << std::hex << r.modifiers
              << std::dec << ", " << r.at << "}";
}

class ScriptedInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWindowStateForTests();
        routed_.clear();
        iterations_.clear();
        InputRoutes routes;
        routes.routeKey = [this](InputEvent* e) { Record(e); };
        routes.routeMouse = [this](InputEvent* e) { Record(e); };
        routes.scrollViewByKey = [this](uint32_t vk) { scrolls_.push_back(vk); };
        SetInputRoutes(routes);
        // Only the pump and the drain are the real steps.
        MainLoopSteps steps;
        steps.renderFrame = [this] {
            iterations_.push_back({PlatformTicksMs() - start_, IsPrimaryButtonDown()});
            return 1;
        };
        steps.isGameSuspended = [] { return false; };
        steps.isBattleOver = [] { return false; };
        steps.setBattleOver = [](bool) {};
        steps.applyDeferredScreenMode = [] {};
        steps.battleScreenTick = [] {};
        steps.isInBattle = [] { return false; };
        steps.endBattle = [] {};
        steps.getScreenMode = [] { return 0; };
        steps.screenIdle = [] {};
        SetMainLoopSteps(steps);
    }
    void TearDown() override {
        SetMainLoopSteps(MainLoopSteps{});
        ResetWindowStateForTests();
    }
    void Record(const InputEvent* e) {
        routed_.push_back({e->kind, e->key, e->x, e->y, e->modifiers, PlatformTicksMs() - start_});
    }

    struct Iteration {
        uint32_t at;
        bool primaryDown;
    };
    uint32_t start_ = 0;
    std::vector<Routed> routed_;
    std::vector<Iteration> iterations_;
    std::vector<uint32_t> scrolls_;
};

TEST_F(ScriptedInputTest, ATimelineReachesTheRoutesAtItsTimes) {
    scripted::ScriptedInput input(5000);
    start_ = input.Now();
    ASSERT_TRUE(input.Play(R"(
        at 0    move 400 300
        at 0    down L
        at 270  up L
        at 300  key m
        at 320  down L shift
        at 330  up L
        at 400  keyup shift
        at 450  wheel -240     # two notches towards the player
        at 460  keydown ctrl
        at 460  key 5
        at 470  keyup ctrl
        at 480  key esc
        at 490  down R 10 20
        at 495  up R
        at 500  key right
    )"));
    const std::vector<Routed> expected = {
        {kInputButtonDown, 0, 400, 300, 0, 0},
        {kInputButtonUp, 0, 400, 300, kModRelease, 270},
        {kInputChar, 'm', 0, 0, 0, 300},
        {kInputButtonDown, 0, 400, 300, kModShift, 320},
        {kInputButtonUp, 0, 400, 300, kModRelease, 330},
        {kInputWheel, -240, 400, 300, 0, 450},
        {kInputKeyDown, '5', 0, 0, kModCtrl, 460},
        {kInputChar, 27, 0, 0, 0, 480},
        {kInputButtonDown, 0, 10, 20, kModRightButton, 490},
        {kInputButtonUp, 0, 10, 20, kModRelease | kModRightButton, 495},
    };
    EXPECT_EQ(routed_, expected);
    EXPECT_EQ(scrolls_, std::vector<uint32_t>{VK_RIGHT});
    // One iteration every 10 ms from 0 to 500, and one at 495.
    ASSERT_EQ(iterations_.size(), 52u);
    EXPECT_EQ(iterations_[49].at, 490u);
    EXPECT_EQ(iterations_[50].at, 495u);
    EXPECT_EQ(iterations_[51].at, 500u);
    EXPECT_EQ(input.Now(), 5500u);
    // The polled primary button: held in the iterations at 0..260 and 320.
    int held = 0;
    for (const Iteration& it : iterations_)
        if (it.primaryDown) {
            ++held;
            EXPECT_TRUE(it.at <= 260 || it.at == 320) << it.at;
        }
    EXPECT_EQ(held, 28);
    // RunFor: three iterations for 25 ms (at +10, +20, +25).
    iterations_.clear();
    input.RunFor(25);
    ASSERT_EQ(iterations_.size(), 3u);
    EXPECT_EQ(iterations_[2].at, 525u);
}

TEST_F(ScriptedInputTest, TheReaderRefusesWhatItCannotRead) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"move 1 2", "line 1: a line begins with \"at\""},
        {"at x move 1 2", "line 1: the time is a number of milliseconds"},
        {"at 10 wait\nat 5 wait", "line 2: the time goes backwards"},
        {"at 0 down M", "line 1: the button is L or R"},
        {"at 0 down L 5", "line 1: a point is x and y"},
        {"at 0 down L meta", "line 1: unknown modifier \"meta\""},
        {"at 0 up L shift", "line 1: a release takes no modifiers"},
        {"at 0 key banana", "line 1: unknown key \"banana\""},
        {"at 0 wheel 100", "line 1: the wheel turns by a multiple of 120"},
        {"at 0 jump", "line 1: unknown event \"jump\""},
        {"at 0 move 1 2 3", "line 1: more than the event on the line"},
    };
    for (const auto& c : cases) {
        std::vector<scripted::ScriptEvent> events;
        std::string error;
        EXPECT_FALSE(scripted::ParseTimeline(c.text, &events, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

}  // namespace

#include "ScriptedBattle.h"

namespace {

using ScriptedDemoBattleTest = ScriptedDemoBattle;

// The fixture's own flow: every press of the menu, the set-up screen, the
// battle groups' stand-in, the begin popup and the HUD's end button went
// through the driver; the battle then runs a pass per pass interval.
TEST_F(ScriptedDemoBattleTest, TheDemoBattleStartsAndRunsThroughTheDriver) {
    StartDemoBattle();
    if (HasFatalFailure()) return;
    EXPECT_EQ(scripted::PointerModeNow(), 0);
    EndDeployment();
    if (HasFatalFailure()) return;
    const int32_t clock = CurrentBattleUnits().battle.clock;
    RunPasses(3);
    EXPECT_EQ(CurrentBattleUnits().battle.clock, clock + 3);
    // A navigation key scrolls the view through the window's key route: with
    // the Scroll setting 2 the first press moves by speed 2, the repeated one
    // by 4.
    SetSetting(kSetScroll, 2);
    const Rect before = scripted::ViewRect();
    ASSERT_TRUE(input->Play("at 0 key right\nat 50 key right"));
    const Rect after = scripted::ViewRect();
    EXPECT_EQ(after.left - before.left, 6);
    EXPECT_EQ(after.top, before.top);
}

}  // namespace
