#pragma once
// The modifier keys a window message was made with.
#include <cstdint>

// The modifier keys (Shift 0x200, Alt 0x100, Ctrl 0x1000, as
// PlatformModifierBits) held when the message last taken by
// PlatformPeekMessage was made: a key pressed with Ctrl keeps its Ctrl even
// when Ctrl was released before the message was taken.
uint16_t PlatformPeekedMessageModifiers();
