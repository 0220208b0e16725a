#pragma once
// The battle's fire table: FireSlot records made when the game data are loaded.

// Sizes the fire table to `count` zeroed slots.
void ResizeFireTable(int count);
// Frees a slot (tile -1, kind 255, size -1, the rest 0); slots past the table are ignored.
void ClearFireSlot(int slot);
