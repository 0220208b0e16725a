// SDL events become the Windows-style messages the window procedure expects.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/render.h"
#include "platform/window.h"

namespace {
// Feeds SDL events to the platform layer and reads back the messages it queues. Held keys and
// queued messages live in state shared by the whole process, so it is reset before and after each
// test.
class WindowEventTest : public ::testing::Test {
protected:
    void SetUp() override { PlatformResetInputState(); }
    void TearDown() override { PlatformResetInputState(); }

    // The modifiers travel in the event itself, so a case can state that Ctrl or Alt is down
    // without sending that key first.
    static SDL_Event Key(bool down, SDL_Keycode sym, SDL_Scancode sc, Uint16 mod = 0) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = sc;
        e.key.keysym.mod = mod;
        return e;
    }
    static SDL_Event Text(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::snprintf(e.text.text, sizeof(e.text.text), "%s", utf8);
        return e;
    }
    // Empties the queue into strings of message and wParam, both in hex: a key-down of A reads
    // "0100 41". Positions are left out, so tests that need lParam read the messages themselves.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        PlatformMessage m;
        while (PlatformPeekMessage(&m)) {
            char text[64];
            std::snprintf(text, sizeof(text), "%04x %x", m.message, m.wParam);
            out.push_back(text);
        }
        return out;
    }
};

// In the expected strings 0100 is WM_KEYDOWN, 0101 WM_KEYUP, 0102 WM_CHAR and 0104 WM_SYSKEYDOWN.
// SDL reports a key and its text as two events, so a printable character comes from the text
// event, while Enter, Esc, Backspace, Tab and Ctrl+letter get theirs from the key event. Text that
// follows Ctrl+C or left Alt+letter must be dropped, but with AltGr it must pass. One text event
// may carry several characters: the two in the non-ASCII case become two messages.
TEST_F(WindowEventTest, KeysBecomeKeyDownsAndCharacters) {
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        std::vector<std::string> expected;
    } cases[] = {
        {"letter with its text", {Key(true, SDLK_a, SDL_SCANCODE_A), Text("a")}, {"0100 41", "0102 61"}},
        {"Enter, Esc, Backspace and Tab make their control characters",
         {Key(true, SDLK_RETURN, SDL_SCANCODE_RETURN), Key(true, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE),
          Key(true, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE), Key(true, SDLK_TAB, SDL_SCANCODE_TAB)},
         {"0100 d", "0102 d", "0100 1b", "0102 1b", "0100 8", "0102 8", "0100 9", "0102 9"}},
        {"Ctrl+C makes character 3 and no text",
         {Key(true, SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL), Key(true, SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL),
          Text("c")},
         {"0100 11", "0100 43", "0102 3"}},
        {"keypad 7 with Num Lock", {Key(true, SDLK_KP_7, SDL_SCANCODE_KP_7, KMOD_NUM), Text("7")},
         {"0100 67", "0102 37"}},
        {"keypad 7 without Num Lock is Home", {Key(true, SDLK_KP_7, SDL_SCANCODE_KP_7)}, {"0100 24"}},
        {"keypad period without Num Lock is Delete", {Key(true, SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD)},
         {"0100 2e"}},
        {"keypad Enter is Enter", {Key(true, SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_NUM)}, {"0100 d", "0102 d"}},
        {"Alt+key is a system key without a character",
         {Key(true, SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT)}, {"0104 73"}},
        {"Alt+letter types no character", {Key(true, SDLK_a, SDL_SCANCODE_A, KMOD_LALT), Text("a")}, {"0104 41"}},
        {"after Alt is released letters type again",
         {Key(true, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT), Key(false, SDLK_LALT, SDL_SCANCODE_LALT),
          Key(true, SDLK_a, SDL_SCANCODE_A), Text("a")},
         {"0104 12", "0101 12", "0100 41", "0102 61"}},
        {"the right Alt is AltGr on many layouts and types",
         {Key(true, SDLK_q, SDL_SCANCODE_Q, KMOD_RALT), Text("@")}, {"0104 51", "0102 40"}},
        {"Ctrl+Alt is AltGr and types", {Key(true, SDLK_q, SDL_SCANCODE_Q, KMOD_LCTRL | KMOD_LALT), Text("@")},
         {"0104 51", "0102 40"}},
        {"text outside ASCII arrives in the game's encoding", {Text("\xC3\xA9\xE2\x82\xAC")}, {"0102 e9", "0102 80"}},
        {"key-up", {Key(false, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT)}, {"0101 10"}},
    };
    for (const Case& c : cases) {
        // Some cases end with Ctrl or Alt still down, which would change how the next case's text
        // is treated.
        PlatformResetInputState();
        for (const SDL_Event& e : c.events) PlatformTranslateEvent(e);
        EXPECT_EQ(Take(), c.expected) << c.name;
    }
}

// The strings read as right button down, button up, wheel, and twice WM_SYSCOMMAND with SC_CLOSE,
// because quitting and closing the window both ask for a close. The button's wParam is the mask of
// buttons held after the event: 2 for the right one, then 0. A wheel step of -1 is -120 in the
// high word, ff88. The middle button adds nothing.
TEST_F(WindowEventTest, ButtonsWheelAndWindowEvents) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.x = 5;
    e.button.y = 6;
    PlatformTranslateEvent(e);
    // Only the type changes; the button and position set above stay in the event.
    e.type = SDL_MOUSEBUTTONUP;
    PlatformTranslateEvent(e);
    e.button.button = SDL_BUTTON_MIDDLE;  // the game has no use for it
    PlatformTranslateEvent(e);
    SDL_Event w{};
    w.type = SDL_MOUSEWHEEL;
    w.wheel.y = -1;
    w.wheel.mouseX = 7;
    w.wheel.mouseY = 8;
    PlatformTranslateEvent(w);
    SDL_Event q{};
    q.type = SDL_QUIT;
    PlatformTranslateEvent(q);
    SDL_Event c{};
    c.type = SDL_WINDOWEVENT;
    c.window.event = SDL_WINDOWEVENT_CLOSE;
    PlatformTranslateEvent(c);
    const std::vector<std::string> expected = {"0204 2", "0205 0", "020a ff880000", "0112 f060", "0112 f060"};
    EXPECT_EQ(Take(), expected);
    // No window, no renderer: the position stays as given.
    int x = 0, y = 0;
    // The wheel was the last event with a position, so its 7, 8 has replaced the button's 5, 6.
    PlatformCursorPos(&x, &y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
}

// In a window larger than the game's logical size the renderer scales the
// picture; every pointer position, the wheel's too, is in logical pixels.
TEST_F(WindowEventTest, PositionsInAScaledWindowAreLogical) {
    // The drivers must be chosen before video starts, because SDL reads these variables when it
    // initialises.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    ASSERT_TRUE(PlatformInitVideo());
    // Results are cut to whole pixels: 701 / 2 = 350.5 gives 350. In the 2000 x 1000 window the
    // height limits the scale to 1.302, the picture is 1333 wide and starts at 333, so x is (701 -
    // 333) / 1.302 = 282 and y is 803 / 1.302 = 616.
    struct Case {
        int windowWidth, windowHeight;  // the renderer's logical size is 1024 x 768
        int x, y;                       // where the pointer is in the window
        int logicalX, logicalY;
    } cases[] = {
        {2048, 1536, 701, 803, 350, 401},  // scaled by 2
        {2000, 1000, 701, 803, 282, 616},  // scaled by 1000 / 768, bars of 333 pixels left and right
        {1024, 768, 701, 703, 701, 703},   // unscaled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windowWidth);
        ASSERT_TRUE(PlatformCreateWindow("scaled", 0, 0, c.windowWidth, c.windowHeight, 0));
        ASSERT_TRUE(RenderInit(PlatformWindowHandle(), 1024, 768));
        // Takes in the events that creating the window caused; the reset then clears their
        // effects, so that exactly two messages are counted below.
        PlatformPumpEvents();
        PlatformResetInputState();
        // SDL converts positions only for events that carry the id of the renderer's own window.
        const Uint32 id = SDL_GetWindowID(PlatformWindowHandle());
        // Through SDL's queue, so that the renderer sees the events as it sees real ones.
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.windowID = id;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = c.x;
        e.button.y = c.y;
        SDL_PushEvent(&e);
        SDL_Event w{};
        w.type = SDL_MOUSEWHEEL;
        w.wheel.windowID = id;
        w.wheel.y = 1;
        w.wheel.mouseX = c.x;
        w.wheel.mouseY = c.y;
        SDL_PushEvent(&w);
        PlatformPumpEvents();
        std::vector<PlatformMessage> got;
        PlatformMessage m;
        while (PlatformPeekMessage(&m)) got.push_back(m);
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].message, static_cast<uint32_t>(WM_LBUTTONDOWN));
        // lParam packs x in the low word and y in the high word.
        EXPECT_EQ(got[0].lParam, MakeLParam(c.logicalX, c.logicalY));
        EXPECT_EQ(got[1].message, static_cast<uint32_t>(WM_MOUSEWHEEL));
        // One wheel step up is 120 in the high word of wParam.
        EXPECT_EQ(got[1].wParam >> 16, 120u);
        EXPECT_EQ(got[1].lParam, MakeLParam(c.logicalX, c.logicalY));
        int x = 0, y = 0;
        PlatformCursorPos(&x, &y);  // the wheel left the pointer where the button saw it
        EXPECT_EQ(x, c.logicalX);
        EXPECT_EQ(y, c.logicalY);
        // The renderer belongs to this window, so it is shut down first; the next case makes both
        // anew.
        RenderShutdown();
        PlatformDestroyWindow();
    }
    PlatformShutdownVideo();
}

// A Ctrl key held at start-up is seen without a window: SDL's own state here
// (the dummy driver has no server to ask).
TEST_F(WindowEventTest, CtrlHeldIsSeenWithoutAWindow) {
    // Video may still be up from an earlier test, and the first check needs it down.
    PlatformShutdownVideo();
    EXPECT_FALSE(PlatformIsCtrlHeld()) << "no video: nothing is held";
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_TRUE(PlatformInitVideo());
    SDL_SetModState(KMOD_NONE);
    EXPECT_FALSE(PlatformIsCtrlHeld());
    // Sets SDL's modifier state directly, without a key event. The right Ctrl must count as well
    // as the left.
    SDL_SetModState(KMOD_RCTRL);
    EXPECT_TRUE(PlatformIsCtrlHeld());
    // Clears the held key so that it can't leak into later tests.
    SDL_SetModState(KMOD_NONE);
    PlatformShutdownVideo();
}

// Key names become Windows key codes. Function keys and keypad digits are consecutive, so F10 is
// VK_F1 + 9 and keypad 7 is VK_NUMPAD0 + 7, the 67 hex seen in the Num Lock case above. An unknown
// name gives 0, which is no key.
TEST_F(WindowEventTest, AcceleratorKeyNames) {
    EXPECT_EQ(PlatformVkFromKeyName("P"), static_cast<uint32_t>('P'));
    EXPECT_EQ(PlatformVkFromKeyName("F10"), static_cast<uint32_t>(VK_F1 + 9));
    EXPECT_EQ(PlatformVkFromKeyName("Pause"), static_cast<uint32_t>(VK_PAUSE));
    EXPECT_EQ(PlatformVkFromKeyName("Keypad 7"), static_cast<uint32_t>(VK_NUMPAD0 + 7));
    EXPECT_EQ(PlatformVkFromKeyName("NoSuchKey"), 0u);
}
}  // namespace
