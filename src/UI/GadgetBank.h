#pragma once
// Gadget image banks (".gdg"). Least form until the gadgets exist: banks are
// remembered by number, nothing is read.

void ResetGadgetBankPointers();
// Loads bank n (0: "ScrnGadg.gdg"); true when it is loaded.
bool LoadGadgetBank(int bank);
// Unloads every bank (shutdown).
void UnloadGadgetBank();
