/*
 * Answers polled questions about keys, mouse buttons, modifiers and the cursor by combining live
 * platform state with a few stored settings. Button queries report false while the focus flag is
 * off, and cursor reads add the stored offset. Modifier bits come from the platform unless a
 * message value has been set over them.
 */
#include "core/InputState.h"
#include "core/MessageModifiers.h"

#include "platform/window.h"

namespace {
struct InputState {
    bool focus = true;  // on from the start, so that headless runs receive input
    uint32_t buttonPair[2] = {VK_LBUTTON, VK_RBUTTON};
    int cursorOffsetX = 0;
    int cursorOffsetY = 0;
};
InputState gInput;

}  // namespace

// --- Input events -------------------------------------------------------------

namespace {
// Negative means no override; 0 is a real override meaning no modifier bits.
int gMessageModifiers = -1;
}  // namespace

uint16_t GetModifierBits() {
    return gMessageModifiers >= 0 ? static_cast<uint16_t>(gMessageModifiers) : PlatformModifierBits();
}

// Returns the previous value so that nested callers can put it back, including -1.
int SetMessageModifierBits(int bits) {
    const int old = gMessageModifiers;
    gMessageModifiers = bits;
    return old;
}

void FlushInputMessages() {
    // The two ranges also span key-up, character and wheel messages.
    PlatformRemoveMessages(WM_KEYDOWN, WM_UNICHAR);
    PlatformRemoveMessages(WM_MOUSEMOVE, WM_XBUTTONDBLCLK);
}

// --- Key and pointer state ------------------------------------------------------

void SetWindowFocus(bool focus) { gInput.focus = focus; }
bool HasWindowFocus() { return gInput.focus; }

void SetMouseButtonPair(uint32_t primary, uint32_t secondary) {
    gInput.buttonPair[0] = primary;
    gInput.buttonPair[1] = secondary;
}

bool IsPrimaryButtonDown() { return gInput.focus && PlatformIsKeyDown(gInput.buttonPair[0]); }
bool IsMouseButtonDown() {
    return gInput.focus && (PlatformIsKeyDown(gInput.buttonPair[0]) || PlatformIsKeyDown(gInput.buttonPair[1]));
}
bool IsSpaceDown() { return PlatformIsKeyDown(VK_SPACE); }
bool IsDeleteDown() { return PlatformIsKeyDown(VK_DELETE); }
bool IsEscapeDown() { return PlatformIsKeyDown(VK_ESCAPE); }

void GetCursorClientPos(int* x, int* y) {
    PlatformCursorPos(x, y);
    *x += gInput.cursorOffsetX;
    *y += gInput.cursorOffsetY;
}

void ClearCursorOffset() { gInput.cursorOffsetX = gInput.cursorOffsetY = 0; }

void SetCursorOffset(int dx, int dy) {
    // Keeps the low 16 bits as signed: 65535 becomes -1.
    gInput.cursorOffsetX = static_cast<int16_t>(dx);
    gInput.cursorOffsetY = static_cast<int16_t>(dy);
}

void ResetInputStateForTests() {
    gInput = InputState{};
}
