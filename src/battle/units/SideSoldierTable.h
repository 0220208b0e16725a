#pragma once
// The battle units' per-side table of soldiers handed over by the battle
// groups when a battle is set up (kSideSoldierEntries entries per side).
#include <cstdint>

#include "campaign/state/RosterRecords.h"

inline constexpr int kSideSoldierEntries = 210;

// Copies the soldier data into entry (side, index) and sets its flag byte.
// Precondition: side 0 or 1, index 0..209.
void StoreSideSoldierRecord(int side, int index, const RosterSoldierData& data, uint8_t flag);
