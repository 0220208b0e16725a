#pragma once
// The pointer mode: what the mouse pointer is doing, 0 (nothing) to 21. The
// interface kit owns modes 1 and 2: a push, check or option button that was
// pressed holds the pointer until the button is released. The battle controls
// add their further modes (3..21) beside these.
#include <cstdint>

#include "core/Rect.h"

struct Gadget;

// Pointer modes 0..21; another value sets 0.
void ClearPointerMode();
int GetPointerMode();
void SetPointerMode(int mode);
// Mode 0 and no held gadget.
void ReleasePointerCapture();

// What a held gadget is called with on the release: 1 when the pointer was
// inside it, else 0.
using GadgetReleaseCallback = void (*)(Gadget* gadget, int inside);
// Called every frame from 200 ms after the press while the button is held.
using GadgetRepeatCallback = void (*)(Gadget* gadget);

inline constexpr uint32_t kGadgetHoldRepeatDelayMs = 200;

// Nothing when a pointer mode is already active; otherwise records the gadget
// and enters mode 1 (push buttons, drawn by DrawPushButton) or 2 (check and
// option buttons, drawn by DrawToggleButton).
void BeginGadgetHold(Gadget* gadget, int x, int y);
void BeginGadgetHold2(Gadget* gadget, int x, int y);
// The gadget holding the pointer in mode 1 or 2; null otherwise.
Gadget* GetCapturedGadget();
// One frame of the hold with the pointer at (x, y).
void GadgetHoldStep(int x, int y, uint32_t now);
// The button release ends the hold. True when a hold was ended.
bool EndGadgetHold(int x, int y);
// Forgets the held gadget (the pointer capture is released).
void ForgetGadgetHold();
