#pragma once
// Hands the dialog layer to the layers below it once the window and the
// renderer exist: the boxes of errors and warnings, the assertion dialog, the
// sound-off notice, and the window's messages while a dialog runs; and hands
// the dialogs what they read of the layers above them (the network pause
// reasons, the battle data and the battle-group tables).
void InstallDialogLayerHooks();
