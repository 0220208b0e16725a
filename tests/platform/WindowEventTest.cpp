// SDL events become the Windows-style messages the window procedure expects.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/window.h"

namespace {
class WindowEventTest : public ::testing::Test {
protected:
    void SetUp() override { PlatformResetInputState(); }
    void TearDown() override { PlatformResetInputState(); }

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
        {"text outside ASCII arrives in the game's encoding", {Text("\xC3\xA9\xE2\x82\xAC")}, {"0102 e9", "0102 80"}},
        {"key-up", {Key(false, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT)}, {"0101 10"}},
    };
    for (const Case& c : cases) {
        PlatformResetInputState();
        for (const SDL_Event& e : c.events) PlatformTranslateEvent(e);
        EXPECT_EQ(Take(), c.expected) << c.name;
    }
}

TEST_F(WindowEventTest, ButtonsWheelAndWindowEvents) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.x = 5;
    e.button.y = 6;
    PlatformTranslateEvent(e);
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
    int x = 0, y = 0;
    PlatformCursorPos(&x, &y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
}

TEST_F(WindowEventTest, AcceleratorKeyNames) {
    EXPECT_EQ(PlatformVkFromKeyName("P"), static_cast<uint32_t>('P'));
    EXPECT_EQ(PlatformVkFromKeyName("F10"), static_cast<uint32_t>(VK_F1 + 9));
    EXPECT_EQ(PlatformVkFromKeyName("Pause"), static_cast<uint32_t>(VK_PAUSE));
    EXPECT_EQ(PlatformVkFromKeyName("Keypad 7"), static_cast<uint32_t>(VK_NUMPAD0 + 7));
    EXPECT_EQ(PlatformVkFromKeyName("NoSuchKey"), 0u);
}
}  // namespace
