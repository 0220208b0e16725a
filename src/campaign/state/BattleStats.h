#pragma once
// The per-side battle statistics records that the campaign state keeps (two
// pairs) and the battle fills. A new game has them reset through the
// resetBattleStats hook (CampaignHooks.h).
#include <cstdint>

// One side's record; 44 bytes, stored whole in saved games.
struct BattleStatsRecord {
    uint8_t bytes[44] = {};
};
