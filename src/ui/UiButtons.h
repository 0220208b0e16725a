#pragma once
// Whether the primary mouse button is held, as thumb, pad and item drags ask
// it; tests replace the probe (null restores the window's state).
bool IsGadgetPrimaryButtonHeld();
void SetGadgetButtonProbe(bool (*probe)());
