#include "ui/UiButtons.h"

#include "app/Window.h"

namespace {
bool (*gProbe)() = nullptr;
}

bool IsGadgetPrimaryButtonHeld() { return gProbe != nullptr ? gProbe() : IsPrimaryButtonDown(); }
void SetGadgetButtonProbe(bool (*probe)()) { gProbe = probe; }
