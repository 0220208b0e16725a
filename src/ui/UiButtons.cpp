/*
 * Reports whether a mouse button is held, asking the installed probe or, without one, the input
 * state.
 */
#include "ui/UiButtons.h"

#include "core/InputState.h"

namespace {
bool (*gProbe)() = nullptr;
}

bool IsGadgetPrimaryButtonHeld() { return gProbe != nullptr ? gProbe() : IsPrimaryButtonDown(); }
void SetGadgetButtonProbe(bool (*probe)()) { gProbe = probe; }
bool IsGadgetMouseButtonHeld() { return gProbe != nullptr ? gProbe() : IsMouseButtonDown(); }
