#pragma once
// The per-side battle records (soldiers, teams, vehicles, contact lists) and
// the battle's weapon-instance, control-cell and map-tile vectors.

// Empties every battle vector and resets its counters; safe when no battle
// was ever loaded (the shutdown calls it unconditionally).
void ClearBattleData();
