#include "core/InputState.h"
#include "core/MessageModifiers.h"

#include "platform/window.h"

namespace {
struct InputState {
    bool focus = true;  // on from the start, so that headless runs receive input
    uint32_t buttonPair[2] = {VK_LBUTTON, VK_RBUTTON};
    int cursorOffsetX = 0;
    int cursorOffsetY = 0;
    void* cursors[kCursorCount] = {};
    int currentCursor = -1;
    bool cursorsLoaded = false;
};
InputState gInput;

}  // namespace

int CursorShapeFor(int index) {
    // The battle controls' cursors each have a shape of their own: 0 the
    // plain pointer, 1 Move, 2 Move fast, 3 Sneak, 4 Fire at a pointed
    // enemy, 5 Fire without one, 6 indirect fire, 7 Smoke, 9 busy, 32 the
    // supply drop, 35 grab scrolling.
    switch (index) {
        case 1: return kCursorCross;
        case 2: return kCursorSizeWE;
        case 3: return kCursorSizeNS;
        case 4: return kCursorSizeNWSE;
        case 5: return kCursorSizeNESW;
        case 6: return kCursorNo;
        case 7: return kCursorIBeam;
        case 9: return kCursorWaitArrow;
        case 32: return kCursorHand;
        case 35: return kCursorSizeAll;
        default: return kCursorArrow;
    }
}

// --- Input events -------------------------------------------------------------

namespace {
int gMessageModifiers = -1;
}  // namespace

uint16_t GetModifierBits() {
    return gMessageModifiers >= 0 ? static_cast<uint16_t>(gMessageModifiers) : PlatformModifierBits();
}

int SetMessageModifierBits(int bits) {
    const int old = gMessageModifiers;
    gMessageModifiers = bits;
    return old;
}

void FlushInputMessages() {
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
    gInput.cursorOffsetX = static_cast<int16_t>(dx);
    gInput.cursorOffsetY = static_cast<int16_t>(dy);
}

// --- Cursors ------------------------------------------------------------------

void LoadCursors() {
    for (int i = 0; i < kCursorCount; ++i) {
        if (gInput.cursors[i] == nullptr) gInput.cursors[i] = PlatformCreateCursor(static_cast<PlatformCursorShape>(CursorShapeFor(i)));
    }
    gInput.currentCursor = 0;
    PlatformSetCursor(gInput.cursors[0]);
    gInput.cursorsLoaded = true;
}

void* SelectCursor(int index) {
    if (index < 0 || index >= kCursorCount || index == gInput.currentCursor) return nullptr;
    void* cursor = gInput.cursors[index];
    if (cursor == nullptr) return nullptr;
    PlatformSetCursor(cursor);
    gInput.currentCursor = index;
    return cursor;
}

int GetCurrentCursorIndex() { return gInput.currentCursor; }

void FreeCursors() {
    if (!gInput.cursorsLoaded) return;
    if (gInput.currentCursor != 9 && gInput.cursors[9] != nullptr) {
        PlatformSetCursor(gInput.cursors[9]);
        gInput.currentCursor = 9;
    }
    for (void*& c : gInput.cursors) {
        PlatformFreeCursor(c);
        c = nullptr;
    }
    gInput.cursorsLoaded = false;
}

void ResetInputStateForTests() {
    for (void*& c : gInput.cursors) {
        PlatformFreeCursor(c);
        c = nullptr;
    }
    gInput = InputState{};
}
