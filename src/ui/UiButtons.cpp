#include "UI/UiButtons.h"

#include "TOOLS/Window.h"

namespace {
bool (*gProbe)() = nullptr;
}

bool IsGadgetPrimaryButtonHeld() { return gProbe != nullptr ? gProbe() : IsPrimaryButtonDown(); }
void SetGadgetButtonProbe(bool (*probe)()) { gProbe = probe; }
