// The window procedure, the input queue and the translation of window
// messages into input events.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <utility>
#include <vector>

#include "app/Application.h"
#include "core/Errors.h"
#include "core/ResourceLibrary.h"
#include "app/Window.h"
#include "frontend/GameSetup.h"
#include "gfx/Cursors.h"
#include "battle/sim/BattleState.h"
#include "ui/ScreenManager.h"
#include "battle/view/BattleView.h"
#include "platform/msgbox.h"
#include "../gfx/DrawingFixture.h"

namespace {
// What reached the routes, as text: "key k=.. m=..", "mouse ...", "scroll k", "chatline k", "chatwin k".
class InputTranslationTest : public ::testing::Test {
protected:
    // Every route only writes a line to the log, so a test sees which route an event took and in
    // what order. The two chat routes read their flags when they are asked, so a test may set
    // chatLine or chatWindow after this has run. SetUp leaves the log and both flags as they are;
    // a test that calls it again must clear them itself.
    void SetUp() override {
        ResetWindowStateForTests();
        InputRoutes r;
        r.routeKey = [this](InputEvent* e) { Record("key", *e); };
        r.routeMouse = [this](InputEvent* e) { Record("mouse", *e); };
        r.scrollViewByKey = [this](uint32_t k) { log.push_back("scroll " + std::to_string(k)); };
        r.isChatLineOpen = [this] { return chatLine; };
        r.chatLineKey = [this](const InputEvent* e) { Record("chatline", *e); };
        r.isChatWindowOpen = [this] { return chatWindow; };
        r.chatWindowKey = [this](const InputEvent* e) { Record("chatwin", *e); };
        SetInputRoutes(r);
    }
    void TearDown() override { ResetWindowStateForTests(); }

    // The line is the route, the event kind, the key, the position and the modifiers as four hex
    // digits: a left press at 10,20 with Shift gives "mouse 1 k=0 10,20 m=0200". The key of a
    // wheel event is its signed turn. Changing the format changes every expected string below.
    void Record(const char* route, const InputEvent& e) {
        char text[96];
        std::snprintf(text, sizeof(text), "%s %d k=%d %d,%d m=%04x", route, e.kind, e.key, e.x, e.y, e.modifiers);
        log.push_back(text);
    }
    // Sets the modifier keys as the message stream has them.
    void HoldKeys(bool shift, bool ctrl) {
        // Each event's mod must name the full modifier state at that moment, so with both keys
        // held the two events each carry both bits.
        SDL_Event ev{};
        ev.type = SDL_KEYDOWN;
        if (shift) {
            ev.key.keysym.sym = SDLK_LSHIFT;
            ev.key.keysym.mod = KMOD_LSHIFT | (ctrl ? KMOD_LCTRL : 0);
            PlatformTranslateEvent(ev);
        }
        if (ctrl) {
            ev.key.keysym.sym = SDLK_LCTRL;
            ev.key.keysym.mod = KMOD_LCTRL | (shift ? KMOD_LSHIFT : 0);
            PlatformTranslateEvent(ev);
        }
        // The key presses leave messages of their own waiting. They are taken out and dropped
        // here, so that only the modifier state stays behind for the messages a test sends next.
        PlatformMessage m;
        while (PlatformPeekMessage(&m)) {
        }
    }
    // Goes straight to the window procedure, past the platform's message queue. Input that the
    // procedure queues reaches the routes only when the test calls DrainInputQueue.
    void Send(uint32_t message, uint32_t wParam, uint32_t lParam = 0) {
        WindowProc(message, wParam, lParam);
    }

    // Compared as a whole, so a missing, extra or reordered event fails the test.
    std::vector<std::string> log;
    bool chatLine = false;
    bool chatWindow = false;
};

// Each case sends its messages in one go and compares all that reached the routes. The scroll
// numbers are virtual key codes: keypad 7 is 96 + 7 = 103, and W, A, S, D turn into the arrow
// codes 38, 37, 40, 39. A keypad key that scrolled also swallows the digit that follows it; in the
// last case the 'x' (120) in between gets through and the later '1' is still swallowed.
TEST_F(InputTranslationTest, KeyDownsAndCharacters) {
    struct Case {
        const char* name;
        bool ctrl;
        bool chatOpen;
        std::vector<std::pair<uint32_t, uint32_t>> messages;  // (message, wParam)
        std::vector<std::string> expected;
    } cases[] = {
        {"keypad 7 with Num Lock: one key action, no digit", false, false,
         {{WM_KEYDOWN, VK_NUMPAD0 + 7}, {WM_CHAR, '7'}}, {"scroll 103"}},
        {"main-keyboard 7: only the character", false, false,
         {{WM_KEYDOWN, '7'}, {WM_CHAR, '7'}}, {"key 0 k=55 0,0 m=0000"}},
        {"Ctrl+7: a key-down with the Ctrl bit", true, false,
         {{WM_KEYDOWN, '7'}}, {"key 3 k=55 0,0 m=1000"}},
        {"keypad 5 is not a scroll key and its digit arrives", false, false,
         {{WM_KEYDOWN, VK_NUMPAD0 + 5}, {WM_CHAR, '5'}}, {"key 0 k=53 0,0 m=0000"}},
        {"keypad digit goes to the open chat line", false, true,
         {{WM_KEYDOWN, VK_NUMPAD0 + 3}, {WM_CHAR, '3'}}, {"chatline 0 k=51 0,0 m=0000"}},
        {"Delete is a key-down event", false, false, {{WM_KEYDOWN, VK_DELETE}}, {"key 3 k=46 0,0 m=0000"}},
        {"navigation keys scroll", false, false,
         {{WM_KEYDOWN, VK_PRIOR}, {WM_KEYDOWN, VK_HOME}, {WM_KEYDOWN, VK_DOWN}}, {"scroll 33", "scroll 36", "scroll 40"}},
        {"W A S D scroll like the arrows", false, false,
         {{WM_KEYDOWN, 'W'}, {WM_KEYDOWN, 'A'}, {WM_KEYDOWN, 'S'}, {WM_KEYDOWN, 'D'}},
         {"scroll 38", "scroll 37", "scroll 40", "scroll 39"}},
        {"W with the chat open arrives as a character only", false, true,
         {{WM_KEYDOWN, 'W'}, {WM_CHAR, 'w'}}, {"key 0 k=119 0,0 m=0000"}},
        {"other keys are dropped; their characters arrive", false, false,
         {{WM_KEYDOWN, VK_RETURN}, {WM_CHAR, 13}, {WM_KEYDOWN, VK_F1}}, {"key 0 k=13 0,0 m=0000"}},
        {"the keypad mark waits for a digit", false, false,
         {{WM_KEYDOWN, VK_NUMPAD0 + 1}, {WM_CHAR, 'x'}, {WM_CHAR, '1'}},
         {"scroll 97", "key 0 k=120 0,0 m=0000"}},
    };
    for (const Case& c : cases) {
        // Run again by hand because gtest calls it once per test, not per case: a keypad mark or a
        // held Ctrl from one case would otherwise leak into the next.
        SetUp();
        chatLine = c.chatOpen;
        HoldKeys(false, c.ctrl);
        for (const auto& [message, wParam] : c.messages) Send(message, wParam);
        DrainInputQueue();
        EXPECT_EQ(log, c.expected) << c.name;
        // SetUp does not empty the log, so without this the next case would also see these lines.
        log.clear();
    }
}

// The modifier bits add up: Shift is 0x200 and the right button 0x800, so a right press with Shift
// is 0x0a00. A release is 0x4000, with 0x800 for the right button, and leaves Shift out although
// it is still held; the wheel carries no bits at all.
TEST_F(InputTranslationTest, ButtonsAndWheel) {
    HoldKeys(true, false);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(10, 20));
    Send(WM_LBUTTONUP, 0, MakeLParam(10, 21));
    // Positions are signed 16-bit halves of lParam. A drag past the left edge gives -5, packed as
    // 0xFFFB, and must come out as -5 and not as 65531.
    Send(WM_RBUTTONDOWN, MK_RBUTTON, MakeLParam(-5, 7));
    Send(WM_RBUTTONUP, 0, MakeLParam(-5, 7));
    // The turn sits in the upper half of wParam as a signed 16-bit number: -240 becomes 0xFF10, so
    // wParam is 0xFF100000 and the event's key must read -240 again.
    Send(WM_MOUSEWHEEL, static_cast<uint32_t>(static_cast<uint16_t>(-240)) << 16, MakeLParam(300, 400));
    DrainInputQueue();
    const std::vector<std::string> expected = {
        "mouse 1 k=0 10,20 m=0200",    // a left press with Shift carries 0x200
        "mouse 2 k=0 10,21 m=4000",    // releases carry no keyboard modifiers
        "mouse 1 k=0 -5,7 m=0a00",     // right press: 0x800 added
        "mouse 2 k=0 -5,7 m=4800",     // right release: exactly 0x4800, even with Shift
        "mouse 5 k=-240 300,400 m=0000",
    };
    EXPECT_EQ(log, expected);
}

// The length is checked before the drain, which shows that the key, character and button were
// refused on arrival and not dropped later. Once the focus is back, 'b' (98) is queued behind the
// wheel event that was already waiting.
TEST_F(InputTranslationTest, WithoutFocusOnlyTheWheelIsQueued) {
    Send(WM_KILLFOCUS, 0);
    EXPECT_FALSE(HasWindowFocus());
    Send(WM_KEYDOWN, VK_DELETE);
    Send(WM_CHAR, 'a');
    Send(WM_LBUTTONDOWN, 0, 0);
    Send(WM_MOUSEWHEEL, 120u << 16, 0);
    EXPECT_EQ(InputQueueLength(), 1);
    Send(WM_SETFOCUS, 0);
    Send(WM_CHAR, 'b');
    DrainInputQueue();
    const std::vector<std::string> expected = {"mouse 5 k=120 0,0 m=0000", "key 0 k=98 0,0 m=0000"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(InputQueueLength(), 0);
}

// The route for 'a' queues a 'z' while the queue is being emptied. 'b' was queued before the drain
// and must still arrive.
TEST_F(InputTranslationTest, InputQueuedDuringTheDrainIsDiscarded) {
    InputRoutes r;
    r.routeKey = [this](InputEvent* e) {
        Record("key", *e);
        // An event handler that runs a nested message pump: its input is dropped.
        if (e->key == 'a') QueueInputMessage(WM_CHAR, 'z', 0);
    };
    SetInputRoutes(r);
    Send(WM_CHAR, 'a');
    Send(WM_CHAR, 'b');
    DrainInputQueue();
    // The second drain tells discarded from postponed: a 'z' that was merely kept for later would
    // show up in the log here.
    DrainInputQueue();
    const std::vector<std::string> expected = {"key 0 k=97 0,0 m=0000", "key 0 k=98 0,0 m=0000"};
    EXPECT_EQ(log, expected);
}

// Has no destructor that follows next, so deleting one node frees that node alone and the rest of
// the chain is left to DeleteNextNodes.
struct Node {
    int value;
    Node* next = nullptr;
};

// The chain is long enough that freeing it with one nested call per node could exhaust the stack.
TEST(DeleteNextNodes, FreesTheWholeChainBehindTheNode) {
    Node* head = new Node{1};
    Node* tail = head;
    // The new node is hung on the old tail first, and only then does tail move on to it.
    for (int i = 2; i <= 100000; ++i) tail = tail->next = new Node{i};
    DeleteNextNodes(head);
    EXPECT_EQ(head->next, nullptr);
    // DeleteNextNodes frees what is behind the node and clears its next pointer; the node itself
    // still belongs to the caller.
    delete head;
    // The cast names the node type, which a bare nullptr could not do. A null node must be
    // accepted and do nothing.
    DeleteNextNodes(static_cast<Node*>(nullptr));
}

// Full screen sits at 0,0 in its own size and ignores the work area. A window is centred: 1024 x
// 768 in 1920 x 1040 goes to (1920 - 1024) / 2 = 448 and (1040 - 768) / 2 = 136. A side that is
// too long is cut to the work area and starts at 0. Only a window that fills both sides is
// borderless, and an equal width counts as filling. In the last case the one spare pixel halves to
// 0.
TEST(WindowPlacement, FollowsTheSizingRules) {
    struct Case {
        int w, h;
        bool windowed;
        int workW, workH;
        WindowPlacement expected;
    } cases[] = {
        {1024, 768, false, 1920, 1040, {0, 0, 1024, 768, true, false}},
        {1024, 768, true, 1920, 1040, {448, 136, 1024, 768, false, false}},
        {1920, 1080, true, 1920, 1040, {0, 0, 1920, 1040, false, true}},  // both too big: the work area
        {1280, 1024, true, 1920, 1000, {320, 0, 1280, 1000, false, false}},
        {1920, 700, true, 1600, 900, {0, 100, 1600, 700, false, false}},
        {1023, 767, true, 1024, 768, {0, 0, 1023, 767, false, false}},
    };
    for (const Case& c : cases) {
        WindowPlacement p = ComputeWindowPlacement(c.w, c.h, c.windowed, c.workW, c.workH);
        EXPECT_EQ(p.x, c.expected.x) << c.w << "x" << c.h;
        EXPECT_EQ(p.y, c.expected.y) << c.w << "x" << c.h;
        EXPECT_EQ(p.width, c.expected.width) << c.w << "x" << c.h;
        EXPECT_EQ(p.height, c.expected.height) << c.w << "x" << c.h;
        EXPECT_EQ(p.fullscreen, c.expected.fullscreen) << c.w << "x" << c.h;
        EXPECT_EQ(p.borderless, c.expected.borderless) << c.w << "x" << c.h;
    }
}

// SelectCursor returns null both for an index out of range and for the cursor already shown, so
// null does not by itself mean a bad index.
TEST(Cursors, InvalidOrCurrentSelectionsChangeNothing) {
    ResetWindowStateForTests();
    LoadCursors();
    int current = GetCurrentCursorIndex();
    EXPECT_EQ(SelectCursor(36), nullptr);
    EXPECT_EQ(SelectCursor(-1), nullptr);
    EXPECT_EQ(SelectCursor(current), nullptr);
    EXPECT_EQ(GetCurrentCursorIndex(), current);
    FreeCursors();
    ResetWindowStateForTests();
}

// The window procedure's cursor rows over the demo kit's cursors, on the
// headless video driver (the platform's current cursor, null for the system's).
class WindowCursorTest : public DrawingTest {
protected:
    // The cursors are loaded after the window state is reset, and game_ is taken before a test can
    // select another one. The picture check makes sure that there is a real cursor to compare
    // with: were game_ null, it would equal the system's cursor and the tests would prove nothing.
    void SetUp() override {
        DrawingTest::SetUp();
        ResetWindowStateForTests();
        LoadCursors();
        game_ = PlatformCurrentCursor();
        PlatformCursorPicture picture;
        ASSERT_TRUE(PlatformGetCursorPicture(game_, &picture));  // cursor 0, the plain pointer
        ASSERT_EQ(picture.width, 32);
    }
    void TearDown() override {
        ResetWindowStateForTests();
        DrawingTest::TearDown();
    }
    void* game_ = nullptr;
};

// WindowProc answers 1 when it has set the cursor itself and 0 when it leaves the matter to the
// system. Without the focus, leaving the window gives the system's cursor back, and coming in
// shows the game's again even before the focus returns.
TEST_F(WindowCursorTest, ThePointerOverTheWindowAndTheFocusShowTheGameCursor) {
    // SDL's window events become the cursor question: 1 the pointer came in, 0 it left.
    for (const auto& [event, wParam] : {std::pair{SDL_WINDOWEVENT_ENTER, 1u}, std::pair{SDL_WINDOWEVENT_LEAVE, 0u}}) {
        SDL_Event ev{};
        ev.type = SDL_WINDOWEVENT;
        ev.window.event = static_cast<Uint8>(event);
        PlatformTranslateEvent(ev);
        PlatformMessage m;
        ASSERT_TRUE(PlatformPeekMessage(&m));
        EXPECT_EQ(m.message, WM_SETCURSOR);
        EXPECT_EQ(m.wParam, wParam);
    }
    // Focused, the pointer leaving is left to the system.
    EXPECT_EQ(WindowProc(WM_SETCURSOR, 0, 0), 0);
    EXPECT_EQ(PlatformCurrentCursor(), game_);
    WindowProc(WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(WindowProc(WM_SETCURSOR, 0, 0), 1);
    EXPECT_EQ(PlatformCurrentCursor(), nullptr);  // the system's
    EXPECT_EQ(WindowProc(WM_SETCURSOR, 1, 0), 1);
    EXPECT_EQ(PlatformCurrentCursor(), game_);
    // Puts the system's cursor up first, so that the check after WM_SETFOCUS shows that gaining
    // the focus alone brings the game's cursor back.
    RestoreSystemCursor();
    WindowProc(WM_SETFOCUS, 0, 0);
    EXPECT_EQ(PlatformCurrentCursor(), game_);
}

// Losing activation leaves the selected cursor in place; it is the return that goes to cursor 0,
// and not to cursor 4 which was selected before.
TEST_F(WindowCursorTest, ActivatingTheSuspendedGameShowsCursor0) {
    // A full-screen game is suspended when it loses the focus.
    SetSetting(kSetWindowed, 0);
    // The device is shut down and made again after the setting changed, and the IsWindowed check
    // confirms that full screen took hold before the test relies on it.
    ShutdownDirect3D();
    ASSERT_TRUE(InitDirect3D(window_));
    ASSERT_FALSE(IsWindowed());
    void* fire = SelectCursor(4);
    ASSERT_NE(fire, nullptr);
    WindowProc(WM_ACTIVATEAPP, 0, 0);
    EXPECT_EQ(PlatformCurrentCursor(), fire);
    WindowProc(WM_ACTIVATEAPP, 1, 0);
    EXPECT_EQ(GetCurrentCursorIndex(), 0);
    EXPECT_EQ(PlatformCurrentCursor(), game_);
}

class QuitTest : public ::testing::Test {
protected:
    // The resource file is needed for the question's strings and for the accelerator table.
    void SetUp() override {
        ResetApplicationStateForTests();
        ResetBattleStateForTests();
        ResetWindowStateForTests();
        std::string error;
        ASSERT_TRUE(LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error)) << error;
        // Answers every message box at once and keeps the request, so no dialog waits for a user.
        // The answer is read when the question comes, so a test can change it between two
        // questions. The function holds this fixture's address, so TearDown must remove it.
        SetMessageBoxAnswerProvider([this](const MessageBoxRequest& r) {
            asked.push_back(r);
            return answer;
        });
    }
    void TearDown() override {
        SetMessageBoxAnswerProvider(nullptr);
        SetScreenShade(false);
        ResetWindowStateForTests();
        ResetBattleStateForTests();
        ResetApplicationStateForTests();
        UnloadResourceLibrary();
    }
    std::vector<MessageBoxRequest> asked;
    // No by default: a question a test did not expect cannot request the quit.
    int answer = kIdNo;
};

TEST_F(QuitTest, TheCloseCommandAsksAndOnlyYesRequestsTheQuit) {
    WindowProc(WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, GetStringRef(30389));
    EXPECT_EQ(asked[0].caption, GetStringRef(30014));
    // The low four bits of the style name the set of buttons; the mask keeps other style bits,
    // such as an icon, out of the comparison.
    EXPECT_EQ(asked[0].style & 0xF, static_cast<unsigned>(kMbYesNo));
    EXPECT_FALSE(IsQuitRequested());
    EXPECT_FALSE(IsScreenShaded());

    answer = kIdYes;
    WindowProc(WM_SYSCOMMAND, SC_CLOSE | 0x2, 0);  // the low bits are the system's own
    EXPECT_TRUE(IsQuitRequested());
    EXPECT_FALSE(IsBattleOver());  // not in a battle
    WindowProc(WM_SYSCOMMAND, SC_CLOSE, 0);  // already requested: no second question
    EXPECT_EQ(asked.size(), 2u);
}

// Plain Q needs two events, as SDL sends them: the key-down, which yields no key here, and the
// text input, which brings the character. One "q" in the list therefore proves that neither F2 nor
// the key-down added anything.
TEST_F(QuitTest, AcceleratorKeysBecomeCommandsAndTypeNothing) {
    InitInputAndKeys();  // accelerator table 247 of the resource file
    std::vector<std::string> keys;
    InputRoutes r;
    r.routeKey = [&](InputEvent* e) { keys.push_back(std::string(1, static_cast<char>(e->key))); };
    SetInputRoutes(r);
    // F2 (HUD panels) is an accelerator: it becomes a command and queues nothing.
    SDL_Event ev{};
    ev.type = SDL_KEYDOWN;
    ev.key.keysym.sym = SDLK_F2;
    ev.key.keysym.scancode = SDL_SCANCODE_F2;
    PlatformTranslateEvent(ev);
    SDL_Event q{};
    q.type = SDL_KEYDOWN;
    q.key.keysym.sym = SDLK_q;
    q.key.keysym.scancode = SDL_SCANCODE_Q;
    PlatformTranslateEvent(q);
    q.type = SDL_TEXTINPUT;
    std::snprintf(q.text.text, sizeof(q.text.text), "q");
    PlatformTranslateEvent(q);
    // The pump has to come first: it passes the waiting messages to the window procedure, which
    // fills the input queue that the drain then empties.
    PumpMessages();
    DrainInputQueue();
    EXPECT_EQ(keys, std::vector<std::string>{"q"});  // the F2 key itself types nothing and did not queue

    // Ctrl+Q (abandon the battle) swallows the Ctrl+Q character.
    keys.clear();
    // No text input follows this key-down, so anything in the list would have been made from the
    // key-down itself.
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.keysym.sym = SDLK_q;
    down.key.keysym.scancode = SDL_SCANCODE_Q;
    down.key.keysym.mod = KMOD_LCTRL;
    PlatformTranslateEvent(down);
    PumpMessages();
    DrainInputQueue();
    EXPECT_TRUE(keys.empty());
}

// A quick Ctrl+key: Ctrl goes up before the next frame pumps the messages.
// The key still counts as pressed with Ctrl: Ctrl+5 reaches the screens as
// the key-down of a numbered group with Ctrl, Ctrl+E is the accelerator
// (roster size) and types nothing; after the frame Ctrl reads as released.
TEST_F(QuitTest, ACtrlReleasedWithinTheFrameStillHoldsForItsKey) {
    InitInputAndKeys();
    std::vector<std::string> keys;
    InputRoutes r;
    r.routeKey = [&](InputEvent* e) {
        // The modifiers are written in decimal here: the Ctrl bit 0x1000 shows as 4096.
        keys.push_back(std::to_string(e->kind) + " " + std::to_string(e->key) + " " + std::to_string(e->modifiers));
    };
    r.scrollViewByKey = [](uint32_t) {};
    r.isChatLineOpen = [] { return false; };
    r.isChatWindowOpen = [] { return false; };
    SetInputRoutes(r);
    auto key = [](SDL_Keycode sym, SDL_Scancode code, bool down, Uint16 mod) {
        SDL_Event ev{};
        ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        ev.key.keysym.sym = sym;
        ev.key.keysym.scancode = code;
        ev.key.keysym.mod = mod;
        PlatformTranslateEvent(ev);
    };
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode code;
        std::vector<std::string> routed;
    } cases[] = {
        {SDLK_5, SDL_SCANCODE_5, {"3 53 4096"}},  // kind 3 (key-down), '5', Ctrl
        {SDLK_e, SDL_SCANCODE_E, {}},             // the accelerator took it
    };
    // All four events go in before the single pump, so Ctrl is already up when the key's message
    // is handled. The key can keep its Ctrl only if the modifier state goes along with the
    // messages in their order.
    for (const Case& c : cases) {
        keys.clear();
        key(SDLK_LCTRL, SDL_SCANCODE_LCTRL, true, KMOD_LCTRL);
        key(c.sym, c.code, true, KMOD_LCTRL);
        key(c.sym, c.code, false, KMOD_LCTRL);
        key(SDLK_LCTRL, SDL_SCANCODE_LCTRL, false, KMOD_NONE);
        PumpMessages();
        DrainInputQueue();
        EXPECT_EQ(keys, c.routed) << c.sym;
        // Also keeps the cases apart: the state is not reset between them, so a Ctrl left standing
        // would spoil the next one.
        EXPECT_EQ(GetModifierBits(), 0) << c.sym;
    }
}
}  // namespace
