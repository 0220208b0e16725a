#pragma once
// The input records the screens receive and the key and pointer state of the
// game's window. The window itself (its procedure, the message pump and the
// input queue) lives in app/Window; it keeps this state current. The window's
// cursor table is the drawing layer's (gfx/Cursors).
#include <cstdint>

// --- Input events -------------------------------------------------------------

enum InputEventKind : int16_t {
    kInputChar = 0,
    kInputButtonDown = 1,
    kInputButtonUp = 2,
    kInputKeyDown = 3,
    kInputWheel = 5,
};

enum : uint16_t {
    kModAlt = 0x100,
    kModShift = 0x200,
    kModRightButton = 0x800,
    kModCtrl = 0x1000,
    kModHold = 0x2000,
    kModRelease = 0x4000,
};

struct InputEvent {
    int16_t kind = 0;
    int32_t key = 0;  // character, virtual-key code, or wheel delta (kind 5)
    int32_t x = 0;
    int32_t y = 0;
    uint16_t modifiers = 0;
};

uint16_t GetModifierBits();
// Drops waiting keyboard messages, then waiting mouse messages.
void FlushInputMessages();

// --- Key and pointer state ------------------------------------------------------

// The window procedure reports focus changes here; on from the start, so that
// headless runs receive input.
void SetWindowFocus(bool focus);
bool HasWindowFocus();
// The virtual keys of the primary and secondary mouse buttons.
void SetMouseButtonPair(uint32_t primary, uint32_t secondary);
bool IsPrimaryButtonDown();
bool IsMouseButtonDown();
bool IsSpaceDown();
bool IsDeleteDown();
bool IsEscapeDown();
void GetCursorClientPos(int* x, int* y);
void ClearCursorOffset();
void SetCursorOffset(int dx, int dy);

// Forgets the focus, the button pair and the cursor offset (tests).
void ResetInputStateForTests();
