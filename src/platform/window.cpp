/*
 * Turns SDL's events into window messages and serves the window, cursors and other desktop
 * facilities around them. A pump drains SDL's queue through PlatformTranslateEvent, whose helpers
 * first update the shared key and pointer state and then queue messages stamped with the modifiers
 * held at that moment. PlatformPeekMessage hands those messages out one at a time, posted ones
 * ahead of translated input, and does not pump, so the caller has to pump first. Cursors live in a
 * table of their own, keyed by the handle given to the caller.
 */
#include "platform/window.h"
#include "platform/wait.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "platform/message_modifiers.h"
#include "platform/render.h"
#include "platform/text.h"

namespace {
SDL_Window* gWindow = nullptr;
// True between a successful PlatformInitVideo and PlatformShutdownVideo, so that one subsystem
// start is matched by one quit. SDL counts these starts, and an extra quit would take the
// subsystem from another user.
bool gVideoUp = false;

// Messages wait here between translation and the pump. The window belongs to
// the main thread; the lock only guards a post from another thread.
std::mutex gQueueLock;
// Each message keeps the modifier keys held when it was made.
struct QueuedMessage {
    PlatformMessage m;
    uint16_t modifiers = 0;
};
// Posted messages and translated input are kept apart so that a post overtakes input that is
// already waiting. Both queues and gPeekedModifiers are touched under gQueueLock.
std::deque<QueuedMessage> gPosted;
std::deque<QueuedMessage> gPending;
uint16_t gPeekedModifiers = 0;

// Indexed by virtual key, with the left and right mouse buttons included. Left and right Shift,
// Ctrl and Alt share one entry each.
bool gKeyDown[256] = {};
// VK_MENU merges both Alt keys, so the left one is tracked separately for TranslateText, which has
// to tell it from AltGr.
bool gLeftAltDown = false;
int gPointerX = 0;
int gPointerY = 0;
long gPumpCount = 0;
// Number of the pump that injects a quit; -1 leaves the hook off.
long gCloseAfterPumps = -1;

// Declared ahead because Push needs it; the body stands further down, in the same unnamed
// namespace.
uint16_t ModifierBitsNow();

// Takes the modifiers from gKeyDown, so a translator must update the key state before it calls
// this. The caller must not hold gQueueLock: the mutex is not recursive and would deadlock.
void Push(uint32_t message, uint32_t wParam, uint32_t lParam) {
    const uint16_t modifiers = ModifierBitsNow();
    std::lock_guard<std::mutex> lock(gQueueLock);
    gPending.push_back({{message, wParam, lParam}, modifiers});
}

// Num Lock chooses between the two meanings of a digit key: keypad 7 gives VK_NUMPAD0 + 7 with it
// and VK_HOME without. A result of 0 means the key is not on the keypad, and KeyToVk goes on with
// the keycode.
uint32_t KeypadVk(SDL_Scancode sc, bool numLock) {
    struct Pad {
        SDL_Scancode sc;
        uint32_t withNum;
        uint32_t without;
    };
    static const Pad kPad[] = {
        {SDL_SCANCODE_KP_0, VK_NUMPAD0 + 0, VK_INSERT}, {SDL_SCANCODE_KP_1, VK_NUMPAD0 + 1, VK_END},
        {SDL_SCANCODE_KP_2, VK_NUMPAD0 + 2, VK_DOWN},   {SDL_SCANCODE_KP_3, VK_NUMPAD0 + 3, VK_NEXT},
        {SDL_SCANCODE_KP_4, VK_NUMPAD0 + 4, VK_LEFT},   {SDL_SCANCODE_KP_5, VK_NUMPAD0 + 5, VK_CLEAR},
        {SDL_SCANCODE_KP_6, VK_NUMPAD0 + 6, VK_RIGHT},  {SDL_SCANCODE_KP_7, VK_NUMPAD0 + 7, VK_HOME},
        {SDL_SCANCODE_KP_8, VK_NUMPAD0 + 8, VK_UP},     {SDL_SCANCODE_KP_9, VK_NUMPAD0 + 9, VK_PRIOR},
        {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, VK_DELETE},
    };
    for (const Pad& p : kPad) {
        if (p.sc == sc) return numLock ? p.withNum : p.without;
    }
    switch (sc) {
        case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
        case SDL_SCANCODE_KP_PLUS: return VK_ADD;
        case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
        case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
        case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
        default: return 0;
    }
}

// Keypad keys are settled first, by scancode, since their meaning depends on Num Lock. The rest
// goes by keycode, which follows the keyboard layout: the key that types A reports 'A' wherever it
// sits. Returns 0 for a key without a mapping, which TranslateKey drops.
uint32_t KeyToVk(const SDL_Keysym& k) {
    if (uint32_t pad = KeypadVk(k.scancode, (k.mod & KMOD_NUM) != 0)) return pad;
    SDL_Keycode s = k.sym;
    // SDL's letter keycodes are the lower-case characters whatever Shift does, while virtual keys
    // use the capitals: SDLK_c is 2 past SDLK_a and becomes 'C'.
    if (s >= SDLK_a && s <= SDLK_z) return 'A' + static_cast<uint32_t>(s - SDLK_a);
    if (s >= SDLK_0 && s <= SDLK_9) return '0' + static_cast<uint32_t>(s - SDLK_0);
    if (s >= SDLK_F1 && s <= SDLK_F12) return VK_F1 + static_cast<uint32_t>(s - SDLK_F1);
    switch (s) {
        case SDLK_BACKSPACE: return VK_BACK;
        case SDLK_TAB: return VK_TAB;
        case SDLK_RETURN: return VK_RETURN;
        case SDLK_ESCAPE: return VK_ESCAPE;
        case SDLK_SPACE: return VK_SPACE;
        case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
        case SDLK_LCTRL: case SDLK_RCTRL: return VK_CONTROL;
        case SDLK_LALT: case SDLK_RALT: return VK_MENU;
        case SDLK_PAUSE: return VK_PAUSE;
        case SDLK_CAPSLOCK: return VK_CAPITAL;
        case SDLK_PAGEUP: return VK_PRIOR;
        case SDLK_PAGEDOWN: return VK_NEXT;
        case SDLK_END: return VK_END;
        case SDLK_HOME: return VK_HOME;
        case SDLK_LEFT: return VK_LEFT;
        case SDLK_UP: return VK_UP;
        case SDLK_RIGHT: return VK_RIGHT;
        case SDLK_DOWN: return VK_DOWN;
        case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
        case SDLK_INSERT: return VK_INSERT;
        case SDLK_DELETE: return VK_DELETE;
        case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
        case SDLK_SCROLLLOCK: return VK_SCROLL;
        case SDLK_SEMICOLON: return VK_OEM_1;
        case SDLK_EQUALS: return VK_OEM_PLUS;
        case SDLK_COMMA: return VK_OEM_COMMA;
        case SDLK_MINUS: return VK_OEM_MINUS;
        case SDLK_PERIOD: return VK_OEM_PERIOD;
        case SDLK_SLASH: return VK_OEM_2;
        case SDLK_BACKQUOTE: return VK_OEM_3;
        case SDLK_LEFTBRACKET: return VK_OEM_4;
        case SDLK_BACKSLASH: return VK_OEM_5;
        case SDLK_RIGHTBRACKET: return VK_OEM_6;
        case SDLK_QUOTE: return VK_OEM_7;
        default: return 0;
    }
}

// Reads the tracked state, so a button's own change has to be recorded before the call for the
// flags to include it.
uint32_t MouseKeyFlags() {
    uint32_t mk = 0;
    if (gKeyDown[VK_LBUTTON]) mk |= MK_LBUTTON;
    if (gKeyDown[VK_RBUTTON]) mk |= MK_RBUTTON;
    if (gKeyDown[VK_SHIFT]) mk |= MK_SHIFT;
    if (gKeyDown[VK_CONTROL]) mk |= MK_CONTROL;
    return mk;
}

// The control character the system's translation makes for a key-down, or 0.
uint32_t ControlCharFor(uint32_t vk, bool ctrl, bool alt) {
    // Alt combinations make no character here, and that covers AltGr, which arrives as Ctrl with
    // Alt: its character comes through TranslateText instead.
    if (alt) return 0;
    switch (vk) {
        case VK_RETURN: return ctrl ? 10 : 13;
        case VK_ESCAPE: return 27;
        case VK_BACK: return ctrl ? 127 : 8;
        case VK_TAB: return ctrl ? 0 : 9;
        default: break;
    }
    // Ctrl+A gives 1, Ctrl+C gives 3 and Ctrl+Z gives 26. Letters without Ctrl return 0 because
    // SDL reports them as text input; a character from here as well would type them twice.
    if (ctrl && vk >= 'A' && vk <= 'Z') return vk - 'A' + 1;
    return 0;
}

// Key state follows the messages as they are produced, so a translation
// reading it sees the state of its own message stream.
void TrackKey(uint32_t vk, bool down) {
    if (vk < 256) gKeyDown[vk] = down;
}

// Queues the key message and, for a key-down that has a control character, a WM_CHAR right behind
// it. Auto-repeats pass through as further key-downs, so a held Backspace keeps producing
// characters.
void TranslateKey(const SDL_KeyboardEvent& e, bool down) {
    uint32_t vk = KeyToVk(e.keysym);
    if (vk == 0) return;
    // SDL's modifier mask decides whether this is a system key; the press of Alt itself counts as
    // one too.
    bool alt = (e.keysym.mod & KMOD_ALT) != 0 || (vk == VK_MENU && down);
    // Low word: repeat count 1. Bits 16 to 23: the low byte of SDL's scancode, which is not the PC
    // hardware code. Bit 30 says the key was down before, bit 31 that it is being released. For
    // the A key, SDL scancode 4, a press gives 0x00040001, a repeat 0x40040001 and a release
    // 0xC0040001.
    uint32_t lParam = 1u | (static_cast<uint32_t>(e.keysym.scancode) & 0xFFu) << 16;
    if (!down) lParam |= 0xC0000000u;
    else if (e.repeat) lParam |= 0x40000000u;
    // Has to come before Push, so that the message of a modifier's own press already carries its
    // bit and that of its release no longer does.
    TrackKey(vk, down);
    if (down) {
        // The modifier state of the event is the truth (a modifier may have
        // been pressed while another window had the focus).
        gKeyDown[VK_SHIFT] = (e.keysym.mod & KMOD_SHIFT) != 0 || vk == VK_SHIFT;
        gKeyDown[VK_CONTROL] = (e.keysym.mod & KMOD_CTRL) != 0 || vk == VK_CONTROL;
        gKeyDown[VK_MENU] = alt;
        gLeftAltDown = (e.keysym.mod & KMOD_LALT) != 0 || e.keysym.sym == SDLK_LALT;
    } else if (e.keysym.sym == SDLK_LALT) {
        gLeftAltDown = false;
    }
    Push(alt ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP), vk, lParam);
    if (!down) return;
    bool ctrl = (e.keysym.mod & KMOD_CTRL) != 0;
    if (uint32_t c = ControlCharFor(vk, ctrl, alt)) Push(WM_CHAR, c, lParam);
}

void TranslateText(const char* utf8) {
    // Ctrl+key characters were made from the key-down; Ctrl with Alt is AltGr
    // on many layouts and does type text.
    if (gKeyDown[VK_CONTROL] && !gKeyDown[VK_MENU]) return;
    // Alt+key is a system key and types nothing. Only the left Alt counts:
    // the right one is AltGr on many layouts, and there it types text.
    if (gLeftAltDown && !gKeyDown[VK_CONTROL]) return;
    // The game's text is one byte per character, so each converted byte becomes its own WM_CHAR.
    std::string text = Utf8ToCp1252(utf8);
    for (unsigned char c : text) {
        // Control characters come from ControlCharFor on the key-down; letting them through here
        // as well would deliver them twice.
        if (c < 0x20 || c == 0x7F) continue;
        Push(WM_CHAR, c, 1);
    }
}

// Only the left and right buttons make messages; the others return before they touch the pointer
// or key state.
void TranslateButton(const SDL_MouseButtonEvent& e, bool down) {
    uint32_t message;
    uint32_t vk;
    if (e.button == SDL_BUTTON_LEFT) {
        message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        vk = VK_LBUTTON;
    } else if (e.button == SDL_BUTTON_RIGHT) {
        message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        vk = VK_RBUTTON;
    } else {
        return;
    }
    gPointerX = e.x;
    gPointerY = e.y;
    // Recorded before the flags are built: a left press carries MK_LBUTTON in its own message, and
    // the release no longer has it.
    TrackKey(vk, down);
    Push(message, MouseKeyFlags(), MakeLParam(e.x, e.y));
}

// SDL's renderer converts the positions of button and motion events to its
// logical size itself, but (in SDL 2.26) leaves the wheel's in window
// coordinates; they are converted here the same way, so a scaled window
// reports one pointer position for every kind of event.
void WindowToLogical(uint32_t windowId, int* x, int* y) {
    RenderWindowToLogical(SDL_GetWindowFromID(windowId), x, y);
}

void TranslateWheel(const SDL_MouseWheelEvent& e) {
    int steps = e.y;
    // A flipped wheel ("natural" scrolling) reports the opposite sign; negating it makes positive
    // mean away from the user again.
    if (e.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
    if (steps == 0) return;
    // One notch is 120 units. The value must fit the signed 16-bit high word of wParam, hence the
    // clamp: 274 notches would be 32,880 and become 32,767. One notch back is -120, stored as
    // 0xFF88.
    int delta = steps * 120;
    if (delta > 32767) delta = 32767;
    if (delta < -32768) delta = -32768;
    int x = e.mouseX, y = e.mouseY;
    WindowToLogical(e.windowID, &x, &y);
    gPointerX = x;
    gPointerY = y;
    uint32_t wParam = (static_cast<uint32_t>(delta) & 0xFFFFu) << 16 | MouseKeyFlags();
    Push(WM_MOUSEWHEEL, wParam, MakeLParam(x, y));
}

void TranslateWindowEvent(const SDL_WindowEvent& e) {
    switch (e.event) {
        case SDL_WINDOWEVENT_CLOSE: Push(WM_SYSCOMMAND, SC_CLOSE, 0); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            Push(WM_ACTIVATEAPP, 1, 0);
            Push(WM_SETFOCUS, 0, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Keys held when the focus leaves are never seen released.
            for (bool& k : gKeyDown) k = false;
            // Cleared together with the key table before the two pushes, so the focus-loss
            // messages carry no modifiers.
            gLeftAltDown = false;
            Push(WM_KILLFOCUS, 0, 0);
            Push(WM_ACTIVATEAPP, 0, 0);
            break;
        case SDL_WINDOWEVENT_EXPOSED: Push(WM_PAINT, 0, 0); break;
        // SDL keeps the cursor set on its window; the window procedure is
        // asked for its cursor when the pointer enters or leaves the window.
        case SDL_WINDOWEVENT_ENTER: Push(WM_SETCURSOR, 1, 0); break;
        case SDL_WINDOWEVENT_LEAVE: Push(WM_SETCURSOR, 0, 0); break;
        default: break;
    }
}

// Reads the variable once per process. Only a whole decimal number from 1 to 999,999 arms the
// hook; "12x", an empty value or 0 leaves it off.
void ReadTestHook() {
    static bool read = false;
    if (read) return;
    read = true;
    const char* v = std::getenv("VARNOK_TEST_CLOSE_AFTER_PUMPS");
    if (v == nullptr || *v == '\0') return;
    char* end = nullptr;
    long n = std::strtol(v, &end, 10);
    if (end != v && *end == '\0' && n > 0 && n < 1000000) gCloseAfterPumps = n;
}
}  // namespace

bool PlatformInitVideo() {
    if (gVideoUp) return true;
    // The game ends on the Close command and its own confirmation, never
    // because the last window went away or a signal arrived.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The hints come before SDL_InitSubSystem because SDL decides on its signal handlers while it
    // starts up.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Lets the click that brings the window to the front arrive as a button event too, rather than
    // being used up by the focus change.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // On failure gVideoUp stays false, so a later call tries again.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
    gVideoUp = true;
    return true;
}

void PlatformShutdownVideo() {
    // The window goes first, while the video subsystem that owns its resources is still running.
    PlatformDestroyWindow();
    if (!gVideoUp) return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    gVideoUp = false;
}

void PlatformShutdownAll() {
    PlatformShutdownVideo();
    // Ends whatever SDL subsystems are still running, regardless of their start counts, so it
    // belongs at the end of the program.
    SDL_Quit();
}

// Starts video if needed and replaces the current window. The old one is destroyed first, so a
// failure leaves no window at all. The new one stays hidden until PlatformShowWindow. Fullscreen
// keeps the desktop's display mode instead of switching to width x height.
bool PlatformCreateWindow(const std::string& title, int x, int y, int width, int height, unsigned flags) {
    if (!PlatformInitVideo()) return false;
    PlatformDestroyWindow();
    Uint32 sdlFlags = SDL_WINDOW_HIDDEN;
    if (flags & kPlatformWindowFullscreen) sdlFlags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (flags & kPlatformWindowBorderless) sdlFlags |= SDL_WINDOW_BORDERLESS;
    gWindow = SDL_CreateWindow(Cp1252ToUtf8(title).c_str(), x, y, width, height, sdlFlags);
    return gWindow != nullptr;
}

void PlatformDestroyWindow() {
    if (gWindow != nullptr) SDL_DestroyWindow(gWindow);
    gWindow = nullptr;
}

SDL_Window* PlatformWindowHandle() { return gWindow; }

bool PlatformSetWindowIcon(const uint32_t* argb, int width, int height) {
    if (gWindow == nullptr || argb == nullptr || width <= 0 || height <= 0) return false;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (s == nullptr) return false;
    // The source rows are tightly packed, but SDL may pad the surface's rows, so the picture is
    // copied row by row using the surface's pitch.
    const size_t rowBytes = static_cast<size_t>(width) * sizeof(uint32_t);
    for (int y = 0; y < height; ++y)
        std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, argb + static_cast<size_t>(y) * width, rowBytes);
    // The window keeps what it needs of the picture: the surface goes now.
    SDL_SetWindowIcon(gWindow, s);
    SDL_FreeSurface(s);
    return true;
}

void PlatformShowWindow() {
    if (gWindow != nullptr) SDL_ShowWindow(gWindow);
}
void PlatformRaiseWindow() {
    if (gWindow != nullptr) SDL_RaiseWindow(gWindow);
}
void PlatformMinimizeWindow() {
    if (gWindow != nullptr) SDL_MinimizeWindow(gWindow);
}
void PlatformRestoreWindow() {
    if (gWindow != nullptr) SDL_RestoreWindow(gWindow);
}
bool PlatformIsWindowMinimized() {
    return gWindow != nullptr && (SDL_GetWindowFlags(gWindow) & SDL_WINDOW_MINIMIZED) != 0;
}

// The first display's area without the parts the desktop reserves, such as a task bar. The outputs
// are left untouched when it returns false.
bool PlatformWorkArea(int* x, int* y, int* width, int* height) {
    if (!PlatformInitVideo()) return false;
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(0, &r) != 0) return false;
    *x = r.x;
    *y = r.y;
    *width = r.w;
    *height = r.h;
    return true;
}

void PlatformPumpEvents() {
    ReadTestHook();
    ++gPumpCount;
    // Compared for equality, so the quit is injected once. Pumps made before video is up count
    // too; if the chosen one falls in that time, nothing is injected. The event goes through SDL's
    // queue and is translated by the loop below in the same pump, like a real quit.
    if (gVideoUp && gCloseAfterPumps > 0 && gPumpCount == gCloseAfterPumps) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
    if (!gVideoUp) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) PlatformTranslateEvent(e);
}

bool PlatformWaitForEvent(uint32_t timeoutMs) {
    if (!gVideoUp) {
        SDL_Delay(timeoutMs);
        return false;
    }
    return SDL_WaitEventTimeout(nullptr, static_cast<int>(timeoutMs)) == 1;
}

void PlatformTranslateEvent(const SDL_Event& e) {
    switch (e.type) {
        // The same command as the window's close button, so both ways out meet the game's own
        // handling of SC_CLOSE.
        case SDL_QUIT: Push(WM_SYSCOMMAND, SC_CLOSE, 0); break;
        case SDL_KEYDOWN: TranslateKey(e.key, true); break;
        case SDL_KEYUP: TranslateKey(e.key, false); break;
        case SDL_TEXTINPUT: TranslateText(e.text.text); break;
        // Movement queues no message; it only updates what PlatformCursorPos reports.
        case SDL_MOUSEMOTION:
            gPointerX = e.motion.x;
            gPointerY = e.motion.y;
            break;
        case SDL_MOUSEBUTTONDOWN: TranslateButton(e.button, true); break;
        case SDL_MOUSEBUTTONUP: TranslateButton(e.button, false); break;
        case SDL_MOUSEWHEEL: TranslateWheel(e.wheel); break;
        case SDL_WINDOWEVENT: TranslateWindowEvent(e.window); break;
        default: break;
    }
}

// Removes the message it returns. With a key message waiting and a post made after it, the post
// comes out first; within one queue the order is kept. When both are empty, `out` and the
// remembered modifiers stay as they were.
bool PlatformPeekMessage(PlatformMessage* out) {
    std::lock_guard<std::mutex> lock(gQueueLock);
    for (auto* q : {&gPosted, &gPending}) {
        if (q->empty()) continue;
        *out = q->front().m;
        gPeekedModifiers = q->front().modifiers;
        q->pop_front();
        return true;
    }
    return false;
}

// The modifiers from when the last taken message was made, not those held now: a Ctrl+click
// handled late still counts as Ctrl+click after the key is released.
uint16_t PlatformPeekedMessageModifiers() {
    std::lock_guard<std::mutex> lock(gQueueLock);
    return gPeekedModifiers;
}

void PlatformPostMessage(uint32_t message, uint32_t wParam, uint32_t lParam) {
    const uint16_t modifiers = ModifierBitsNow();
    std::lock_guard<std::mutex> lock(gQueueLock);
    gPosted.push_back({{message, wParam, lParam}, modifiers});
}

void PlatformRemoveMessages(uint32_t first, uint32_t last) {
    // SDL's queue is translated first, so that input not pumped yet is filtered as well and the
    // key state still follows the removed messages. This must happen before the lock is taken,
    // because Push locks the same mutex.
    if (gVideoUp) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) PlatformTranslateEvent(e);
    }
    std::lock_guard<std::mutex> lock(gQueueLock);
    for (auto* q : {&gPosted, &gPending}) {
        std::deque<QueuedMessage> kept;
        for (const QueuedMessage& q2 : *q) {
            // Both ends of the range are removed; what remains keeps its order.
            if (q2.m.message < first || q2.m.message > last) kept.push_back(q2);
        }
        q->swap(kept);
    }
}

// Forgets messages and held keys without draining SDL's queue: events still waiting there are
// translated at the next pump.
void PlatformResetInputState() {
    std::lock_guard<std::mutex> lock(gQueueLock);
    gPosted.clear();
    gPending.clear();
    gPeekedModifiers = 0;
    for (bool& k : gKeyDown) k = false;
    gLeftAltDown = false;
    gPointerX = gPointerY = 0;
}

// Looks the name up both as a scancode and as a keycode, since KeyToVk needs the first for the
// keypad and the second for the rest. "Keypad 7" gives VK_NUMPAD0 + 7 and "A" gives 'A'; an
// unknown name gives 0.
uint32_t PlatformVkFromKeyName(const std::string& name) {
    SDL_Keysym k{};
    k.scancode = SDL_GetScancodeFromName(name.c_str());
    k.sym = SDL_GetKeyFromName(name.c_str());
    if (k.sym == SDLK_UNKNOWN && k.scancode == SDL_SCANCODE_UNKNOWN) return 0;
    if (k.sym == SDLK_UNKNOWN) k.sym = SDL_SCANCODE_TO_KEYCODE(k.scancode);
    // Keypad names mean the digit keys (Num Lock on).
    k.mod = KMOD_NUM;
    return KeyToVk(k);
}

// State as of the last translated event, which may be ahead of the messages the caller has taken
// so far.
bool PlatformIsKeyDown(uint32_t vk) { return vk < 256 && gKeyDown[vk]; }

namespace {
// Asks the X server whether a Ctrl key is down. SDL learns the keyboard's
// state only from a window with the focus; at start-up there is none yet.
// libX11 is the one SDL itself loads for its X11 driver.
bool X11CtrlKeyDown() {
    // Loaded at run time, so the program also starts where the library is absent; a missing
    // library, function or display counts as "not down".
    void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (lib == nullptr) return false;
    using OpenDisplayFn = void* (*)(const char*);
    using CloseDisplayFn = int (*)(void*);
    using QueryKeymapFn = int (*)(void*, char*);
    using KeysymToKeycodeFn = unsigned char (*)(void*, unsigned long);
    auto openDisplay = reinterpret_cast<OpenDisplayFn>(dlsym(lib, "XOpenDisplay"));
    auto closeDisplay = reinterpret_cast<CloseDisplayFn>(dlsym(lib, "XCloseDisplay"));
    auto queryKeymap = reinterpret_cast<QueryKeymapFn>(dlsym(lib, "XQueryKeymap"));
    auto keysymToKeycode = reinterpret_cast<KeysymToKeycodeFn>(dlsym(lib, "XKeysymToKeycode"));
    bool down = false;
    if (openDisplay != nullptr && closeDisplay != nullptr && queryKeymap != nullptr && keysymToKeycode != nullptr) {
        if (void* display = openDisplay(nullptr)) {
            char keys[32] = {};
            queryKeymap(display, keys);
            for (unsigned long keysym : {0xFFE3ul, 0xFFE4ul}) {  // Control_L, Control_R
                // The key map holds one bit for each of 256 keycodes: keycode 37 is bit 5 of byte
                // 4. Keycode 0 means the layout has no such key.
                const unsigned code = keysymToKeycode(display, keysym);
                if (code != 0 && (static_cast<unsigned char>(keys[code / 8]) & (1u << (code % 8))) != 0) down = true;
            }
            closeDisplay(display);
        }
    }
    // Drops only this function's reference; a copy SDL has loaded stays in place.
    dlclose(lib);
    return down;
}
}  // namespace

// Asks for the key's present state instead of reading gKeyDown, which knows only translated
// events. SDL_PumpEvents refreshes SDL's state and leaves the events queued for the next pump. The
// X server is asked only when SDL runs on its x11 driver.
bool PlatformIsCtrlHeld() {
    if (!gVideoUp) return false;
    SDL_PumpEvents();
    if ((SDL_GetModState() & KMOD_CTRL) != 0) return true;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "x11") == 0 && X11CtrlKeyDown();
}

namespace {
// Shift and Ctrl together give 0x1200. Takes no lock, so Push and PlatformPostMessage can call it
// before they lock the queues.
uint16_t ModifierBitsNow() {
    uint16_t bits = 0;
    if (gKeyDown[VK_SHIFT]) bits |= 0x200;
    if (gKeyDown[VK_MENU]) bits |= 0x100;
    if (gKeyDown[VK_CONTROL]) bits |= 0x1000;
    return bits;
}
}  // namespace

uint16_t PlatformModifierBits() { return ModifierBitsNow(); }

void PlatformCursorPos(int* x, int* y) {
    *x = gPointerX;
    *y = gPointerY;
}

namespace {
// A cursor made here: its picture, and SDL's cursor of it (none where the
// video driver makes no cursors, as the headless one: the cursor then stands
// in for the game's without a picture on screen).
struct PlatformCursor {
    SDL_Cursor* sdl = nullptr;
    PlatformCursorPicture picture;
};
// Owns the cursors; each key is the address of the object it maps to, and that address is the
// caller's handle.
std::map<const void*, std::unique_ptr<PlatformCursor>> gCursors;
// The window's cursor; null for the system's own.
void* gCurrentCursor = nullptr;

// Searches by address without dereferencing it, so a null or already freed handle gives null.
PlatformCursor* FindCursor(const void* cursor) {
    const auto it = gCursors.find(cursor);
    return it != gCursors.end() ? it->second.get() : nullptr;
}
}  // namespace

void* PlatformCreateColorCursor(const uint32_t* argb, int width, int height, int hotX, int hotY) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || argb == nullptr || width <= 0 || height <= 0) return nullptr;
    // The hot spot must lie inside the picture: 0 to 31 for a width of 32.
    if (hotX < 0 || hotX >= width || hotY < 0 || hotY >= height) return nullptr;
    auto cursor = std::make_unique<PlatformCursor>();
    cursor->picture.width = width;
    cursor->picture.height = height;
    cursor->picture.hotX = hotX;
    cursor->picture.hotY = hotY;
    cursor->picture.pixels.assign(argb, argb + static_cast<size_t>(width) * height);
    // If the surface or SDL's cursor cannot be made, the handle is still returned: the copied
    // picture remains readable and only `sdl` stays null.
    if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)) {
        const size_t rowBytes = static_cast<size_t>(width) * sizeof(uint32_t);
        for (int y = 0; y < height; ++y)
            std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, argb + static_cast<size_t>(y) * width, rowBytes);
        cursor->sdl = SDL_CreateColorCursor(s, hotX, hotY);
        SDL_FreeSurface(s);
    }
    // Taken before the move below, which leaves `cursor` empty.
    void* handle = cursor.get();
    gCursors.emplace(handle, std::move(cursor));
    return handle;
}

// Null selects the system's cursor; a handle not in the table is ignored. The choice is recorded
// even when SDL has nothing to show for it, so PlatformCurrentCursor still reports it.
void PlatformSetCursor(void* cursor) {
    const PlatformCursor* made = FindCursor(cursor);
    if (cursor != nullptr && made == nullptr) return;
    gCurrentCursor = cursor;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    SDL_Cursor* shown = made != nullptr ? made->sdl : SDL_GetDefaultCursor();
    if (shown != nullptr) SDL_SetCursor(shown);
}

void* PlatformCurrentCursor() { return gCurrentCursor; }

void PlatformFreeCursor(void* cursor) {
    const auto it = gCursors.find(cursor);
    if (it == gCursors.end()) return;
    // Falls back to the system's cursor first, so that neither gCurrentCursor nor the window
    // refers to a freed one.
    if (cursor == gCurrentCursor) PlatformSetCursor(nullptr);
    // Must run before the erase, which destroys the record holding the SDL pointer.
    if (it->second->sdl != nullptr && SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_FreeCursor(it->second->sdl);
    gCursors.erase(it);
}

// Copies from the stored pixels, so it also works for a cursor that SDL could not make.
bool PlatformGetCursorPicture(const void* cursor, PlatformCursorPicture* out) {
    const PlatformCursor* made = FindCursor(cursor);
    if (made == nullptr) return false;
    *out = made->picture;
    return true;
}

int PlatformLiveCursorCount() { return static_cast<int>(gCursors.size()); }

void PlatformShowCursor(bool show) {
    if (gVideoUp) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

// Reports false without video, whatever the desktop's setting is.
bool PlatformIsScreenSaverEnabled() { return gVideoUp && SDL_IsScreenSaverEnabled() == SDL_TRUE; }

void PlatformSetScreenSaverEnabled(bool enabled) {
    if (!gVideoUp) return;
    if (enabled) SDL_EnableScreenSaver();
    else SDL_DisableScreenSaver();
}

// A fixed value in milliseconds; the desktop's own setting is not consulted.
uint32_t PlatformDoubleClickTimeMs() { return 500; }

void PlatformSetClipboardText(const std::string& text) {
    // SDL's clipboard takes UTF-8, so the game's single-byte text is converted first; without
    // video the call does nothing.
    if (gVideoUp) SDL_SetClipboardText(Cp1252ToUtf8(text).c_str());
}
