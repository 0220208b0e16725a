#pragma once
// Whether the primary mouse button is held, as thumb, pad and item drags ask
// it; tests replace the probe (null restores the window's state).
bool IsGadgetPrimaryButtonHeld();
void SetGadgetButtonProbe(bool (*probe)());
// Whether either mouse button is held, as the gadget holds ask it; the same
// probe answers for it in tests.
bool IsGadgetMouseButtonHeld();
