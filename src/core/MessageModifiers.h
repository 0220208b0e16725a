#pragma once
// The modifier keys of the message being handed on (see GetModifierBits).

// Set by the message pump and the input drain around each message they hand
// on: while it is set (0 or more), GetModifierBits answers the modifier keys
// held when that message was made, so that a key pressed with Ctrl and
// followed by Ctrl's release before the next frame still reads as Ctrl+key;
// -1 returns to the keys held now. Returns the value it replaces.
int SetMessageModifierBits(int bits);
