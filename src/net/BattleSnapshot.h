#pragma once
// The battle snapshot: every soldier, team in use, vehicle and weapon
// instance of the host's battle in the record messages' layouts, written at
// the end of the host's load and sent to the joiner as a transfer (kind 4);
// the joiner replays each record through its record handlers.
//
// Layout (little-endian): a 16-byte header (soldiers per side, teams in use
// per side, team slots per side: signed 16-bit each, side 0 first; vehicles
// per side: unsigned 8-bit each; weapon instances: signed 16-bit); then for
// side 0 and side 1 in turn the side's soldiers (140 bytes each), its teams in
// use (204), its vehicles (140) and the whole weapon list (20 each, so the
// list stands twice); then a trailer of the sides' start morale values and
// morale baselines (signed 16-bit, side 0 first).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/NetRecords.h"

inline constexpr size_t kSnapshotHeaderSize = 16;
inline constexpr size_t kSnapshotTrailerSize = 8;

// The snapshot of the current battle (the host's records, with the display
// values computed as for HM_SOLDIER and HM_TEAM).
std::vector<uint8_t> BuildBattleSnapshot(NetRecords& records);
// Writes it to `path`; false (and nothing left behind) when the file cannot
// be written whole.
bool WriteBattleSnapshot(NetRecords& records, const std::string& path);

// Replays a snapshot on the joiner: the header's counts are checked (no
// negative count, no count a battle of this program cannot have, teams in use
// within the slots) and the file must hold every record and the trailer;
// otherwise nothing changes and the answer is false.
bool LoadBattleSnapshot(NetRecords& records, const uint8_t* data, size_t size);
bool LoadBattleSnapshotFile(NetRecords& records, const std::string& path);
