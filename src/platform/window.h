#pragma once
// The game's one window on SDL, and the translation of SDL's events into the
// Windows-style messages (message id, wParam, lParam) that the game's window
// procedure expects: key-downs with virtual-key codes, characters, button
// presses and releases, the wheel, focus, activation, the pointer entering or
// leaving the window (WM_SETCURSOR, wParam 1 entering, 0 leaving) and the
// Close command.
//
// Characters: printable ones come from SDL's text input (converted to the
// game's single-byte text); the control characters that text input never
// delivers are made here from the key-down, as the system's message
// translation would: Enter 13, Esc 27, Backspace 8, Tab 9, Ctrl+letter 1..26.
// Alt+key (the left Alt without Ctrl) is a system key and types no character.
// Pointer positions are in the renderer's logical space for buttons, motion
// and the wheel alike.
// Keypad keys give VK_NUMPAD0..9 and VK_DECIMAL with Num Lock on, the
// navigation keys (Home, Up, ...) with Num Lock off.
//
// Test hook: when VARNOK_TEST_CLOSE_AFTER_PUMPS=N is set, the N-th call of
// PlatformPumpEvents puts a quit event into SDL's queue, so a headless run
// receives the Close command exactly as if the user had closed the window.
#include <cstdint>
#include <string>
#include <vector>

union SDL_Event;
struct SDL_Window;

// Message ids.
enum : uint32_t {
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_WININICHANGE = 0x001A,
    WM_ACTIVATEAPP = 0x001C,
    WM_SETCURSOR = 0x0020,
    WM_DISPLAYCHANGE = 0x007E,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_UNICHAR = 0x0109,
    WM_COMMAND = 0x0111,
    WM_SYSCOMMAND = 0x0112,
    WM_TIMER = 0x0113,
    WM_INITMENU = 0x0116,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_MOUSEWHEEL = 0x020A,
    WM_XBUTTONDBLCLK = 0x020D,
};

// WM_SYSCOMMAND commands (wParam & 0xFFF0).
enum : uint32_t {
    SC_MINIMIZE = 0xF020,
    SC_CLOSE = 0xF060,
    SC_MOUSEMENU = 0xF090,
    SC_KEYMENU = 0xF100,
    SC_RESTORE = 0xF120,
    SC_SCREENSAVE = 0xF140,
    SC_MONITORPOWER = 0xF170,
};

// Virtual-key codes. Letters and digits are their upper-case ASCII codes.
enum : uint32_t {
    VK_LBUTTON = 0x01,
    VK_RBUTTON = 0x02,
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_CLEAR = 0x0C,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_PAUSE = 0x13,
    VK_CAPITAL = 0x14,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_SNAPSHOT = 0x2C,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_NUMPAD0 = 0x60,
    VK_NUMPAD9 = 0x69,
    VK_MULTIPLY = 0x6A,
    VK_ADD = 0x6B,
    VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F,
    VK_F1 = 0x70,
    VK_F4 = 0x73,  // with Alt: the window's Close
    VK_F12 = 0x7B,
    VK_NUMLOCK = 0x90,
    VK_SCROLL = 0x91,
    VK_OEM_1 = 0xBA,
    VK_OEM_PLUS = 0xBB,
    VK_OEM_COMMA = 0xBC,
    VK_OEM_MINUS = 0xBD,
    VK_OEM_PERIOD = 0xBE,
    VK_OEM_2 = 0xBF,
    VK_OEM_3 = 0xC0,
    VK_OEM_4 = 0xDB,
    VK_OEM_5 = 0xDC,
    VK_OEM_6 = 0xDD,
    VK_OEM_7 = 0xDE,
};

// Mouse-key flags in the wParam of button and wheel messages.
enum : uint32_t { MK_LBUTTON = 0x1, MK_RBUTTON = 0x2, MK_SHIFT = 0x4, MK_CONTROL = 0x8 };

struct PlatformMessage {
    uint32_t message = 0;
    uint32_t wParam = 0;
    uint32_t lParam = 0;
};

inline uint32_t MakeLParam(int lo, int hi) {
    return (static_cast<uint32_t>(hi) & 0xFFFFu) << 16 | (static_cast<uint32_t>(lo) & 0xFFFFu);
}

// Starts SDL's video (idempotent). False when no video driver works.
bool PlatformInitVideo();
void PlatformShutdownVideo();
// Ends every SDL subsystem (audio devices close and their threads end), so
// that nothing runs while the process tears down its statics.
void PlatformShutdownAll();

enum : unsigned {
    kPlatformWindowFullscreen = 0x1,  // covers the display in its current mode
    kPlatformWindowBorderless = 0x2,  // no caption (a popup the size of the work area)
};

// Creates the window (title in the game's single-byte text) with the given
// client size at (x, y). Replaces an earlier window.
bool PlatformCreateWindow(const std::string& title, int x, int y, int width, int height, unsigned flags);
void PlatformDestroyWindow();
// Gives the window its icon: width x height pixels (0xAARRGGBB, row by row).
// False without a window or a picture.
bool PlatformSetWindowIcon(const uint32_t* argb, int width, int height);
SDL_Window* PlatformWindowHandle();
void PlatformShowWindow();
void PlatformRaiseWindow();
void PlatformMinimizeWindow();
void PlatformRestoreWindow();
bool PlatformIsWindowMinimized();

// The usable area of the display (without panels); false when unknown.
bool PlatformWorkArea(int* x, int* y, int* width, int* height);

// Moves SDL's pending events into the message queue (and runs the test hook).
void PlatformPumpEvents();
// Takes the oldest message; false when none waits. Posted messages come first.
bool PlatformPeekMessage(PlatformMessage* out);
// Puts a message at the end of the posted queue (WM_QUIT, WM_COMMAND ...).
void PlatformPostMessage(uint32_t message, uint32_t wParam, uint32_t lParam);
// Removes waiting messages whose id lies in first..last (both included).
void PlatformRemoveMessages(uint32_t first, uint32_t last);

// Translates one SDL event into zero or more messages, appended to the
// internal queue; updates the key and pointer state. Public for tests.
void PlatformTranslateEvent(const SDL_Event& event);
// Forgets every waiting message and the key state (tests).
void PlatformResetInputState();

// The virtual-key code of a key named as SDL names keys ("P", "F1",
// "Pause", "Keypad 7"); 0 for an unknown name.
uint32_t PlatformVkFromKeyName(const std::string& name);

// Key state as of the messages taken so far (VK codes, VK_LBUTTON/VK_RBUTTON).
bool PlatformIsKeyDown(uint32_t vk);
// Whether a Ctrl key is held right now, also before any window had the
// focus: SDL's keyboard state, and on X11 the server's. False before video
// is up, and on systems that tell no window-less program (Wayland).
bool PlatformIsCtrlHeld();
// 0x200 Shift, 0x100 Alt, 0x1000 Ctrl, from the same state.
uint16_t PlatformModifierBits();
// The last pointer position in client coordinates.
void PlatformCursorPos(int* x, int* y);

// Cursors made from pictures: width x height pixels (0xAARRGGBB, row by row)
// and the hot spot inside them. Null before video is up, or for a hot spot
// outside the picture. Where the video driver makes no cursors (the headless
// one) the cursor is made all the same and stands in without a picture on
// screen. Each keeps its picture until it is freed, so that what a cursor
// shows can be read back (PlatformGetCursorPicture).
void* PlatformCreateColorCursor(const uint32_t* argb, int width, int height, int hotX, int hotY);
// Makes a cursor made here the window's; null shows the system's own cursor.
// Any other pointer does nothing.
void PlatformSetCursor(void* cursor);
// The window's cursor as last set here; null for the system's own.
void* PlatformCurrentCursor();
// Frees a cursor made here (the system's own shows when it was the window's).
void PlatformFreeCursor(void* cursor);
struct PlatformCursorPicture {
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<uint32_t> pixels;
};
// The picture of a cursor PlatformCreateColorCursor made and that is not yet
// freed; false for any other.
bool PlatformGetCursorPicture(const void* cursor, PlatformCursorPicture* out);
// How many cursors PlatformCreateColorCursor made that are not yet freed.
int PlatformLiveCursorCount();
void PlatformShowCursor(bool show);

bool PlatformIsScreenSaverEnabled();
void PlatformSetScreenSaverEnabled(bool enabled);

// The double-click interval (SDL does not expose the desktop's; 500 ms as the system default).
uint32_t PlatformDoubleClickTimeMs();

void PlatformSetClipboardText(const std::string& text);
