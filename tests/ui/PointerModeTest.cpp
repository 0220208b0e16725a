// The pointer machine: the gadget holds, the pending press's timing, grab
// scrolling, the two timing tests, the re-entry guard and the routing of
// presses, keys, releases and the forced end to the modes.
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "core/InputState.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "sound/SoundThread.h"
#include "ui/Gadget.h"
#include "ui/PointerMode.h"
#include "ui/UiButtons.h"

namespace {
// Milliseconds returned by the clock override. Time moves only when a test assigns a new value, so
// limits can be checked to the millisecond.
uint32_t gFakeNow = 1000;
std::vector<int> gSounds;
std::vector<int> gCalls;  // what the handlers and hooks saw, in order

// Feeds a button event to the platform layer, which changes the button state that TrackPointerMode
// looks at. Tests that want a press or release handed to the active mode call OnPointerModeClick
// or OnPointerModeRelease themselves.
void Button(bool left, bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = left ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT;
    e.button.x = x;
    e.button.y = y;
    PlatformTranslateEvent(e);
}
void MoveTo(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    PlatformTranslateEvent(e);
}

// The handlers, hooks, input state and pointer state are global, so they are reset both before and
// after each test. Counters outside SetUp, such as gRepeats, gFrames and gScrolls, are not covered
// and must be reset by the test that uses them.
class PointerMachineTest : public ::testing::Test {
protected:
    void SetUp() override {
        gFakeNow = 1000;
        gSounds.clear();
        gCalls.clear();
        SetPlatformClockOverride([] { return gFakeNow; });
        SetSoundEffectObserverForTests([](int32_t id) { gSounds.push_back(id); });
        PlatformResetInputState();
        ResetInputStateForTests();
        SetWindowFocus(true);
        ResetPointerModeHandlers();
        ResetPointerHooks();
        ReleasePointerCapture();
        // Assigning a fresh PointerState also drops what ReleasePointerCapture need not touch,
        // such as a pending press or flags left by an earlier test.
        GetPointerState() = PointerState{};
    }
    void TearDown() override {
        ResetPointerModeHandlers();
        ResetPointerHooks();
        ReleasePointerCapture();
        GetPointerState() = PointerState{};
        SetSoundEffectObserverForTests(nullptr);
        SetPlatformClockOverride({});
        PlatformResetInputState();
        ResetInputStateForTests();
    }
};

// --- gadget holds ----------------------------------------------------------------------------

int gRepeats = 0;
// The inside argument of the last release callback: 1 or 0, with -1 meaning that no callback has
// run since the test reset it.
int gReleased = -1;
// The gadget's state bits as the release callback saw them. Reading the gadget after the call
// could not tell whether a toggle came before or after the callback.
uint32_t gStateAtRelease = 0;

// Builds a gadget covering x 0 to 39 and y 0 to 19, whose link callback records the release. The
// unary plus turns the lambda into a plain function pointer, which the cast to void* needs; for
// that reason the lambda cannot capture and writes to globals.
Gadget MakeGadget(uint32_t type) {
    Gadget g;
    g.type = type;
    g.rect = g.originalRect = Rect{0, 0, 40, 20};
    g.link = reinterpret_cast<void*>(+[](Gadget* gadget, int inside) {
        gReleased = inside;
        gStateAtRelease = gadget->state;
    });
    return g;
}

TEST_F(PointerMachineTest, PushButtonHoldKeepsPressedOutsideAndRepeatsOnlyInside) {
    Gadget g = MakeGadget(kGadgetPush);
    g.typeData = reinterpret_cast<void*>(+[](Gadget*) { ++gRepeats; });
    gRepeats = 0;
    // The button must really be down in the input state, because TrackPointerMode ends a hold on
    // the first frame with no button held.
    Button(true, true, 10, 10);
    BeginGadgetHold(&g, 10, 10);
    ASSERT_EQ(GetPointerMode(), 1);
    // Pressed at 1000: the callback runs every frame once more than 200 ms passed,
    // and only while the pointer is inside.
    const struct {
        uint32_t now;
        int x, y;
        int repeats;
        bool pressed;
    } frames[] = {
        {1100, 10, 10, 0, true}, {1200, 10, 10, 0, true}, {1201, 10, 10, 1, true},
        {1202, 90, 90, 1, true},  // outside: no call, the pressed bit stays
        {1203, 39, 19, 2, true}, {1204, 40, 10, 2, true},
    };
    // The repeats column is a running total. 1200 is exactly 200 ms after the press and still
    // gives nothing, 1201 gives the first call. Point (39, 19) is the last one inside, while x =
    // 40 is already outside, so the last row stays at 2.
    for (const auto& f : frames) {
        gFakeNow = f.now;
        MoveTo(f.x, f.y);
        EXPECT_TRUE(TrackPointerMode());
        EXPECT_EQ(gRepeats, f.repeats) << f.now;
        EXPECT_EQ((g.state & kGadgetPressed) != 0, f.pressed) << f.now;
    }
}

// The release point decides the result: inside flips the on bit, outside leaves it as it was. The
// callback runs in both cases and already sees the final on bit with the pressed bit cleared.
TEST_F(PointerMachineTest, CheckButtonTogglesOnSuccessBeforeItsCallback) {
    const struct {
        int releaseX, releaseY;
        uint32_t before;
        int inside;
        uint32_t after;
    } cases[] = {
        {5, 5, 0, 1, kGadgetOn},
        {5, 5, kGadgetOn, 1, 0},
        {60, 5, 0, 0, 0},
        {60, 5, kGadgetOn, 0, kGadgetOn},
    };
    for (const auto& c : cases) {
        Gadget g = MakeGadget(kGadgetCheck);
        g.state = c.before;
        gReleased = -1;
        gSounds.clear();
        BeginGadgetHold2(&g, 5, 5);
        ASSERT_EQ(GetPointerMode(), 2);
        EXPECT_TRUE(EndGadgetHold(c.releaseX, c.releaseY));
        EXPECT_EQ(gReleased, c.inside);
        EXPECT_EQ(gStateAtRelease & (kGadgetOn | kGadgetPressed), c.after);
        EXPECT_EQ(GetPointerMode(), 0);
        // Exactly one sound is heard per hold, whether or not the release was inside. The list is
        // cleared before the hold begins, so a sound from either end of it would count.
        EXPECT_EQ(gSounds, std::vector<int>{'K'});
    }
    // Mode 2's step clears the pressed bit outside.
    Gadget g = MakeGadget(kGadgetOption);
    Button(true, true, 5, 5);
    BeginGadgetHold2(&g, 5, 5);
    // Mode 1 keeps the pressed bit while the pointer is outside, but mode 2 follows the pointer:
    // cleared at (60, 5), set again at (6, 5). The step returns true both times, so leaving the
    // gadget does not end the hold.
    EXPECT_TRUE(GadgetHoldStep(60, 5, 1010));
    EXPECT_EQ(g.state & kGadgetPressed, 0u);
    EXPECT_TRUE(GadgetHoldStep(6, 5, 1020));
    EXPECT_EQ(g.state & kGadgetPressed, uint32_t(kGadgetPressed));
}

TEST_F(PointerMachineTest, HoldEndsOnTheFrameNoButtonIsHeldAtTheLastPoint) {
    Gadget g = MakeGadget(kGadgetPush);
    gReleased = -1;
    Button(true, true, 5, 5);
    BeginGadgetHold(&g, 5, 5);
    MoveTo(60, 5);
    TrackPointerMode();  // the last point is outside
    // The release event itself is at (10, 10), inside the gadget, yet the callback gets 0: the
    // hold is judged by the point of the last tracked frame, (60, 5).
    Button(true, false, 10, 10);
    TrackPointerMode();
    EXPECT_EQ(GetPointerMode(), 0);
    EXPECT_EQ(gReleased, 0);
    EXPECT_EQ(g.state & kGadgetPressed, 0u);
    // The forced end: success only with the pointer inside.
    Button(true, true, 5, 5);
    BeginGadgetHold(&g, 5, 5);
    MoveTo(7, 7);
    EndPointerMode();
    // gReleased was 0 from the first half, so 1 shows that the callback ran again.
    EXPECT_EQ(gReleased, 1);
    EXPECT_EQ(GetPointerMode(), 0);
}

// --- the pending press -----------------------------------------------------------------------

int gModeInHook = -1;
// What the right-press hook answers. True means that it took the press and has set the next mode
// itself; false leaves the press pending in mode 4.
bool gRightAnswer = true;

// The recorded numbers are 1 for a held left press without a team, 2 for one with a team and 3 for
// a held right press.
void InstallRecordingHooks() {
    PointerHooks hooks;
    hooks.pressHeld = [](const PendingPress& p) {
        gModeInHook = GetPointerMode();
        gCalls.push_back(p.team != nullptr ? 2 : 1);
    };
    hooks.rightPressHeld = [](const PendingPress&) {
        gCalls.push_back(3);
        if (gRightAnswer) SetPointerMode(kPointerTerrainReadout);
        return gRightAnswer;
    };
    InstallPointerHooks(hooks);
}

TEST_F(PointerMachineTest, LeftPressBecomesAHoldAt250Ms) {
    InstallRecordingHooks();
    const struct {
        uint32_t held;
        int modeAfter;
        std::vector<int> calls;
    } cases[] = {{0, 4, {}}, {249, 4, {}}, {250, 0, {1}}, {900, 0, {1}},
                 {uint32_t(-10), 4, {}}};  // a clock behind the stamp: no time yet
    for (const auto& c : cases) {
        gCalls.clear();
        gModeInHook = -1;
        // A pending press can only begin from mode 0, so the mode left by the previous case is
        // cleared first.
        ClearPointerMode();
        BeginPendingPress(100, 100, 0, 5000, nullptr, nullptr);
        // The sum wraps at 32 bits: with uint32_t(-10) it gives 4990, which is 10 ms before the
        // stamp of 5000. A plain unsigned difference would be huge and pass the 250 ms limit, so
        // the case checks that such a press still waits.
        ResolvePendingPress(5000 + c.held);
        EXPECT_EQ(GetPointerMode(), c.modeAfter) << c.held;
        EXPECT_EQ(gCalls, c.calls) << c.held;
        if (!c.calls.empty()) EXPECT_EQ(gModeInHook, 0) << "mode 0 before the hook";
    }
    // Released at 249 ms: a plain click, nothing else happens.
    gCalls.clear();
    ClearPointerMode();
    BeginPendingPress(100, 100, 0, 5000, nullptr, nullptr);
    ResolvePendingPress(5249);
    OnPointerModeRelease(100, 100, kModRelease);
    EXPECT_EQ(GetPointerMode(), 0);
    // 400 ms is past the limit, but the release has already ended the pending press, so nothing is
    // left to turn into a hold.
    ResolvePendingPress(5400);
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(PointerMachineTest, RightPressNeeds150MsAndMayStayPending) {
    InstallRecordingHooks();
    const struct {
        uint32_t held;
        bool answer;
        int modeAfter;
        std::vector<int> calls;
    } cases[] = {{149, true, 4, {}}, {150, true, 3, {3}}, {150, false, 4, {3}}};
    // At 150 ms the hook is called whatever it will answer. With true the mode becomes 3, set by
    // the hook; with false the call is recorded but the mode remains 4.
    for (const auto& c : cases) {
        gCalls.clear();
        gRightAnswer = c.answer;
        ClearPointerMode();
        BeginPendingPress(100, 100, kModRightButton, 5000, nullptr, nullptr);
        ResolvePendingPress(5000 + c.held);
        EXPECT_EQ(GetPointerMode(), c.modeAfter) << c.held;
        EXPECT_EQ(gCalls, c.calls) << c.held;
    }
    // This global outlives the test and SetUp does not reset it.
    gRightAnswer = true;
    // With the full overview open the right press simply ends.
    PointerHooks hooks;
    hooks.rightPressEndsAtOnce = [] { return true; };
    hooks.rightPressHeld = [](const PendingPress&) {
        gCalls.push_back(3);
        return true;
    };
    InstallPointerHooks(hooks);
    gCalls.clear();
    ClearPointerMode();
    BeginPendingPress(100, 100, kModRightButton, 5000, nullptr, nullptr);
    // Zero milliseconds have passed, so the end comes from rightPressEndsAtOnce and not from the
    // 150 ms limit. The empty call list shows that rightPressHeld was not asked.
    ResolvePendingPress(5000);
    EXPECT_EQ(GetPointerMode(), 0);
    EXPECT_TRUE(gCalls.empty());
    // Only from mode 0.
    SetPointerMode(kPointerBand);
    BeginPendingPress(1, 1, 0, 0, nullptr, nullptr);
    EXPECT_EQ(GetPointerMode(), kPointerBand);
}

// --- timing tests ----------------------------------------------------------------------------

TEST_F(PointerMachineTest, PointerRestsAfterMoreThan300MsOnOnePoint) {
    const struct {
        uint32_t now;
        int x, y;
        bool resting;
    } steps[] = {
        {1000, 10, 10, false}, {1300, 10, 10, false}, {1301, 10, 10, true},
        {1302, 11, 10, false}, {1602, 11, 10, false}, {1603, 11, 10, true}, {1604, 10, 10, false},
    };
    // Each new point restarts the count, and exactly 300 ms is not enough. The move at 1302 gives
    // rest at 1603, 301 ms later; returning to the first point at 1604 starts again from nothing.
    for (const auto& s : steps) {
        gFakeNow = s.now;
        EXPECT_EQ(IsPointerResting(s.x, s.y), s.resting) << s.now;
    }
}

TEST_F(PointerMachineTest, PressHeldStillCountsFromTheFirstCallOnThePressPoint) {
    // Only the press point (50, 60) matters here. The time counts from the first call made on that
    // point with the button down, not from the press stamp.
    BeginPendingPress(50, 60, 0, 1000, nullptr, nullptr);
    Button(true, true, 50, 60);
    const struct {
        uint32_t now;
        int x, y;
        bool down;
        bool still;
    } steps[] = {
        {1000, 50, 60, true, false},  // the start is remembered
        {1600, 50, 60, true, false},  {1601, 50, 60, true, true},
        {1602, 51, 60, true, false},  // moved away
        {1700, 50, 60, true, false},  {2300, 50, 60, true, false}, {2301, 50, 60, true, true},
        {2302, 50, 60, false, false},  // button up: the start is forgotten
        {2303, 50, 60, true, false},  {2904, 50, 60, true, true},
    };
    bool down = true;
    // The limit of 600 ms must be exceeded. Moving one pixel away at 1602 drops the start, the
    // call at 1700 sets a new one and 2301 is the first to pass. After the button goes up, 2303
    // starts again and 2904 passes with 601 ms.
    for (const auto& s : steps) {
        gFakeNow = s.now;
        // Sends an event only when the button changes, as a real mouse would; the initial true
        // matches the press made above.
        if (s.down != down) Button(true, s.down, s.x, s.y);
        down = s.down;
        EXPECT_EQ(IsPressHeldStill(s.x, s.y, 600), s.still) << s.now;
    }
}

// --- grab scrolling --------------------------------------------------------------------------

std::vector<std::pair<int, int>> gScrolls;

TEST_F(PointerMachineTest, GrabScrollMovesByLastPointMinusCursorUntilThePressingButtonIsReleased) {
    PointerHooks hooks;
    hooks.grabScroll = [](int dx, int dy) { gScrolls.emplace_back(dx, dy); };
    InstallPointerHooks(hooks);
    gScrolls.clear();
    Button(true, true, 200, 200);
    BeginGrabScroll(200, 200, kModShift, 1000);
    EXPECT_EQ(GetPointerMode(), kPointerGrabScroll);
    // The scroll is the last point minus the new one: 200 - 190 = 10 and 200 - 205 = -5. The next
    // step measures from (190, 205), giving 10 and -10.
    MoveTo(190, 205);
    TrackPointerMode();
    TrackPointerMode();  // no movement: no scroll
    MoveTo(180, 215);
    TrackPointerMode();
    EXPECT_EQ(gScrolls, (std::vector<std::pair<int, int>>{{10, -5}, {10, -10}}));
    OnPointerModeRelease(180, 215, kModRightButton | kModRelease);
    EXPECT_EQ(GetPointerMode(), kPointerGrabScroll) << "the other button";
    OnPointerModeRelease(180, 215, kModRelease);
    EXPECT_EQ(GetPointerMode(), 0);
    // From a pending press; and it ends when the primary button is up.
    BeginPendingPress(30, 40, 0, 900, nullptr, nullptr);
    // The grab starts from the point stored in the pending press, (30, 40). The left button still
    // counts as down, because the releases above went to the mode and not to the input state.
    BeginGrabScrollFromPress();
    EXPECT_EQ(GetPointerMode(), kPointerGrabScroll);
    EXPECT_EQ(GetPointerState().grabLastX, 30);
    Button(true, false, 30, 40);
    TrackPointerMode();
    EXPECT_EQ(GetPointerMode(), 0);
    // Not over another mode.
    SetPointerMode(kPointerBand);
    BeginGrabScroll(1, 1, 0, 0);
    EXPECT_EQ(GetPointerMode(), kPointerBand);
}

// --- the per-frame step and the dispatch -------------------------------------------------------

int gFrames = 0;

TEST_F(PointerMachineTest, AFrameThatPaintsAFrameDoesNotReenterTheStep) {
    PointerModeHandlers h;
    // Stands for a frame handler that paints and so reaches TrackPointerMode again. The inner call
    // must return false without calling this handler, or it would recurse.
    h.frame = [] {
        ++gFrames;
        EXPECT_TRUE(IsPointerModeStepInProgress());
        EXPECT_FALSE(TrackPointerMode());
        // True tells the machine that the mode is finished, and the end handler then runs in the
        // same step. The first frame answers false, so 99 is recorded only after the second.
        return gFrames >= 2;
    };
    h.end = [] {
        gCalls.push_back(99);
        ClearPointerMode();
    };
    InstallPointerModeHandlers(kPointerOrderMenu, h);
    gFrames = 0;
    SetPointerMode(kPointerOrderMenu);
    EXPECT_TRUE(TrackPointerMode());
    EXPECT_TRUE(gCalls.empty());
    EXPECT_TRUE(TrackPointerMode());
    EXPECT_EQ(gFrames, 2);
    EXPECT_EQ(gCalls, std::vector<int>{99});
    EXPECT_FALSE(IsPointerModeStepInProgress());
    EXPECT_FALSE(TrackPointerMode()) << "mode 0";
    // The re-entry flag held from outside (a facing drag ending) skips the step.
    SetPointerMode(kPointerOrderMenu);
    // HoldPointerReentry returns the previous value, which is put back below; while it is held,
    // gFrames must stay at 2 although a mode is active.
    const uint8_t old = HoldPointerReentry(1);
    EXPECT_FALSE(TrackPointerMode());
    EXPECT_EQ(gFrames, 2);
    HoldPointerReentry(old);
}

// Handlers that record: click 10 + mode, key 20 + mode, release 30 + mode, forced end 40 + mode.
void InstallRecordingModes() {
    // Mode 21 gets no handlers, so cases using it show what the machine does alone. The recorded
    // numbers add the mode to 100 for a click, 200 for a key, 300 for a release and 400 for a
    // forced end, so a click in mode 9 gives 109. The mode must still be set when a handler runs.
    for (int mode = 3; mode <= 20; ++mode) {
        PointerModeHandlers h;
        h.click = [](int, int, uint16_t) {
            gCalls.push_back(100 + GetPointerMode());
            return true;
        };
        h.key = [](uint32_t) { gCalls.push_back(200 + GetPointerMode()); };
        h.release = [](int, int, uint16_t) {
            gCalls.push_back(300 + GetPointerMode());
            ClearPointerMode();
            return true;
        };
        h.forcedEnd = [] {
            gCalls.push_back(400 + GetPointerMode());
            // Both flags have to be set before the handler is called, so that it can tell a forced
            // end from a normal one.
            EXPECT_TRUE(GetPointerState().cancelled && GetPointerState().finished);
        };
        InstallPointerModeHandlers(mode, h);
    }
}

TEST_F(PointerMachineTest, PressesWhileAModeIsActive) {
    InstallRecordingModes();
    constexpr uint16_t R = kModRightButton;
    const struct {
        int mode;
        uint16_t modifiers;
        bool taken;
        int modeAfter;
        std::vector<int> calls;
    } cases[] = {
        {0, 0, false, 0, {}},
        {1, 0, true, 1, {}}, {4, 0, true, 4, {}}, {4, R, true, 4, {}},
        {5, 0, true, 0, {}}, {8, R, true, 0, {}},
        {9, 0, true, 9, {109}}, {9, R, true, 9, {}},
        {12, R, true, 12, {}},  // the right press in mode 12 is taken with no effect
        {11, 0, true, 11, {111}}, {11, R, true, 0, {411}},  // a right press ends the menu as forced
        {13, 0, true, 13, {113}}, {13, R, true, 0, {413}},
        {14, R, true, 0, {414}}, {15, 0, true, 15, {115}}, {15, R, true, 0, {415}},
        {16, 0, true, 16, {116}}, {16, R, true, 0, {416}},
        {18, R, true, 18, {118}}, {21, 0, true, 21, {}},
    };
    // Mode 0 alone leaves the press untaken. Modes 5 and 8 end without a handler call, while a
    // right press in the menu, 13 to 16 group is a forced end: in mode 11 it records 411 and
    // leaves mode 0.
    for (const auto& c : cases) {
        gCalls.clear();
        SetPointerMode(c.mode);
        EXPECT_EQ(OnPointerModeClick(5, 5, c.modifiers), c.taken) << c.mode;
        EXPECT_EQ(GetPointerMode(), c.modeAfter) << c.mode << " " << c.modifiers;
        EXPECT_EQ(gCalls, c.calls) << c.mode << " " << c.modifiers;
    }
}

TEST_F(PointerMachineTest, EscapeAndBackspaceWhileAModeIsActive) {
    InstallRecordingModes();
    const struct {
        int mode;
        // Set to 1 for a menu opened with the right button, which Escape cancels.
        uint8_t rightMenu;
        uint32_t key;
        int modeAfter;
        bool flags;  // cancelled and finished
        std::vector<int> calls;
    } cases[] = {
        {5, 0, 27, 0, false, {}}, {8, 0, 8, 0, false, {}},
        {11, 0, 27, 11, false, {}},  // a left-button menu ignores the key
        {11, 1, 27, 11, true, {211}},
        {9, 0, 8, 9, true, {209}}, {12, 0, 27, 12, true, {212}},
        {13, 0, 27, 13, true, {213}}, {14, 0, 8, 14, true, {214}},
        {15, 0, 27, 15, false, {215}}, {16, 0, 27, 16, false, {216}},
        {18, 0, 27, 18, false, {}}, {21, 0, 27, 21, false, {}},
        {13, 0, 'a', 13, false, {}},
    };
    for (const auto& c : cases) {
        gCalls.clear();
        // The flags persist between cases, so they are cleared before each key. Where a case
        // expects them, the mode itself stays set: the key only marks it as cancelled and
        // finished. Modes 15 and 16 get the key without the flags.
        GetPointerState().cancelled = GetPointerState().finished = 0;
        GetPointerState().menuRightButton = c.rightMenu;
        SetPointerMode(c.mode);
        OnPointerModeKey(c.key);
        EXPECT_EQ(GetPointerMode(), c.modeAfter) << c.mode;
        EXPECT_EQ(GetPointerState().cancelled && GetPointerState().finished, c.flags) << c.mode;
        EXPECT_EQ(gCalls, c.calls) << c.mode;
    }
}

TEST_F(PointerMachineTest, ReleasesActOnlyForTheButtonThatMadeThePress) {
    InstallRecordingModes();
    constexpr uint16_t R = kModRightButton | kModRelease, L = kModRelease;
    const struct {
        int mode;
        uint16_t pressModifiers;
        uint16_t releaseModifiers;
        int modeAfter;
        std::vector<int> calls;
    } cases[] = {
        {16, 0, R, 16, {}},  // releasing the right button leaves a left band
        {16, 0, L, 0, {316}},
        {3, kModRightButton, R, 0, {}}, {3, kModRightButton, L, 3, {}},
        {6, kModRightButton, R, 0, {}}, {4, 0, L, 0, {}},
        {9, 0, L, 9, {}}, {13, 0, L, 13, {}},  // these end on their frame
        {18, 0, R, 0, {318}}, {19, kModRightButton, L, 0, {319}},  // the support modes take theirs first
    };
    for (const auto& c : cases) {
        gCalls.clear();
        ClearPointerMode();
        // Used only to store which button made the press. It enters mode 4, and the next line then
        // replaces that with the mode under test.
        BeginPendingPress(5, 5, c.pressModifiers, 0, nullptr, nullptr);
        SetPointerMode(c.mode);
        // A release without kModRightButton belongs to the left button. In mode 3, begun with the
        // right button, such a release changes nothing; in mode 18 the handler runs before the
        // buttons are compared, so 318 is recorded even for the other button.
        OnPointerModeRelease(5, 5, c.releaseModifiers);
        EXPECT_EQ(GetPointerMode(), c.modeAfter) << c.mode;
        EXPECT_EQ(gCalls, c.calls) << c.mode;
    }
}

TEST_F(PointerMachineTest, TheForcedEndRunsTheModesEndAndLeavesMode0) {
    InstallRecordingModes();
    const struct {
        int mode;
        std::vector<int> calls;
    } cases[] = {{9, {409}}, {11, {411}}, {12, {412}}, {13, {413}}, {15, {415}},
                 {16, {416}}, {18, {418}}, {20, {420}}, {21, {}}};
    for (const auto& c : cases) {
        gCalls.clear();
        SetPointerMode(c.mode);
        // The recording handler does not clear the mode, so reaching mode 0 is the work of
        // EndPointerMode, and it happens for mode 21 without any handler.
        EndPointerMode();
        EXPECT_EQ(GetPointerMode(), 0) << c.mode;
        EXPECT_EQ(gCalls, c.calls) << c.mode;
    }
    // The facing drag ends with the step guard held.
    PointerModeHandlers h;
    h.forcedEnd = [] { gCalls.push_back(IsPointerModeStepInProgress() ? 1 : 0); };
    InstallPointerModeHandlers(kPointerFacingDrag, h);
    gCalls.clear();
    SetPointerMode(kPointerFacingDrag);
    EndPointerMode();
    EXPECT_EQ(gCalls, std::vector<int>{1});
    EXPECT_FALSE(IsPointerModeStepInProgress());
}

TEST_F(PointerMachineTest, ModeValuesAndCaptureRelease) {
    const struct {
        int set;
        int got;
    } cases[] = {{0, 0}, {21, 21}, {22, 0}, {-1, 0}, {9, 9}};
    // Valid modes run from 0 to 21. Since 22 follows 21, the 0 read back shows that a value out of
    // range resets the mode and is not merely ignored.
    for (const auto& c : cases) {
        SetPointerMode(c.set);
        EXPECT_EQ(GetPointerMode(), c.got) << c.set;
    }
    // Any non-null address will do. These point at an int, so ReleasePointerCapture must drop both
    // pointers without following or freeing them.
    GetPointerState().facing = reinterpret_cast<FacingDrag*>(&gFrames);
    GetPointerState().band = reinterpret_cast<BandSelection*>(&gFrames);
    SetPointerMode(kPointerBand);
    ReleasePointerCapture();
    EXPECT_EQ(GetPointerMode(), 0);
    EXPECT_EQ(GetPointerState().facing, nullptr);
    EXPECT_EQ(GetPointerState().band, nullptr);
}
}  // namespace
