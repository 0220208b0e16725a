#pragma once
// The battle's map-damage table: MapDamageSlot records made when the game data are loaded.

// Sizes the map-damage table to `count` zeroed slots.
void ResizeMapDamageTable(int count);
