#pragma once
// The per-side battle statistics records that the campaign state keeps (two
// pairs: statsA for the battle, statsB for the campaign) and the battle fills.
// A new game has them reset through the resetBattleStats hook (CampaignHooks.h).
#include <cstdint>

// The thirteen counters; each counts what the record's side inflicted on the
// other side.
enum BattleStatsCounter : int {
    kStatsSoldiersKilled = 0,
    kStatsSoldiersIncapacitated = 1,
    kStatsSoldiersCaptured = 2,      // members whose team-type role is not 1, 3, 4 or 5
    kStatsArmourDestroyed = 3,       // vehicle type class 1
    kStatsArmourImmobilised = 4,
    kStatsArmourCaptured = 5,
    kStatsVehiclesDestroyed = 6,     // other vehicles
    kStatsVehiclesCaptured = 7,
    kStatsGunsDestroyed = 8,
    kStatsGunsCaptured = 9,
    kStatsLeadersKilled = 10,        // members of roles 1, 3, 4 and 5
    kStatsLeadersIncapacitated = 11,
    kStatsLeadersCaptured = 12,
    kStatsCounters = 13,
};

// One side's record. Saved as 44 bytes, field by field, little-endian:
//   0..25  the thirteen counters (16-bit signed)
//   26..27 two zero bytes
//   28     victory value points (32-bit): 3 per held location of value 200, 2 of 100, 1 of 50
//   32     score code (32-bit, -4..4; the same in both sides' records, positive favours side 0)
//   36     victory-location points at battle start (32-bit)
//   40     current victory-location points (32-bit)
struct BattleStatsRecord {
    int16_t counters[kStatsCounters] = {};
    int32_t victoryValuePoints = 0;
    int32_t scoreCode = 0;
    int32_t startPoints = 0;
    int32_t currentPoints = 0;
};

inline constexpr int kBattleStatsBytes = 44;

// The saved form.
void EncodeBattleStats(const BattleStatsRecord& record, uint8_t out[kBattleStatsBytes]);
// The two padding bytes are not read.
BattleStatsRecord DecodeBattleStats(const uint8_t in[kBattleStatsBytes]);
