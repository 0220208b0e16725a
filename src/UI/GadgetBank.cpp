/*
 * Remembers in eight flags which bank numbers were loaded; unloading clears them together, and
 * numbers outside 0..7 are refused.
 */
#include "UI/GadgetBank.h"

namespace {
bool gLoaded[8] = {};
}

void ResetGadgetBankPointers() {
    for (bool& b : gLoaded) b = false;
}

bool LoadGadgetBank(int bank) {
    if (bank < 0 || bank >= 8) return false;
    gLoaded[bank] = true;
    return true;
}

void UnloadGadgetBank() { ResetGadgetBankPointers(); }
