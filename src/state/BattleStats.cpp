/*
 * Converts one side's statistics record to and from its saved form. Both directions go through
 * small byte helpers and repeat the same hand-written offsets, so a field moved in the encoder
 * must move in the decoder too.
 */
#include "state/BattleStats.h"

namespace {
void Put16(uint8_t* p, int16_t v) {
    const uint16_t u = static_cast<uint16_t>(v);
    p[0] = static_cast<uint8_t>(u);
    p[1] = static_cast<uint8_t>(u >> 8);
}
void Put32(uint8_t* p, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}
// The value is built unsigned and cast last, which keeps the sign: bytes FE FF give 0xFFFE, which
// becomes -2.
int16_t Get16(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))); }
int32_t Get32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}
}  // namespace

void EncodeBattleStats(const BattleStatsRecord& r, uint8_t out[kBattleStatsBytes]) {
    for (int i = 0; i < kStatsCounters; ++i) Put16(out + 2 * i, r.counters[i]);
    // The counters end at byte 25; without this the gap would keep whatever the caller's buffer
    // held.
    out[26] = out[27] = 0;
    Put32(out + 28, r.victoryValuePoints);
    Put32(out + 32, r.scoreCode);
    Put32(out + 36, r.startPoints);
    Put32(out + 40, r.currentPoints);
}

BattleStatsRecord DecodeBattleStats(const uint8_t in[kBattleStatsBytes]) {
    BattleStatsRecord r;
    for (int i = 0; i < kStatsCounters; ++i) r.counters[i] = Get16(in + 2 * i);
    r.victoryValuePoints = Get32(in + 28);
    r.scoreCode = Get32(in + 32);
    r.startPoints = Get32(in + 36);
    r.currentPoints = Get32(in + 40);
    return r;
}
