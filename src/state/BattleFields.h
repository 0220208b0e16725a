#pragma once
// The battle meanings of the game state's generically named battle fields.
// The saved layout keeps the generic names; the battle code reads and writes
// these fields through the names below. One line per field in docs/formats.md.
#include <cstdint>

#include "state/GameState.h"

namespace battlefields {

// The battle status byte (BattleResult: 0 while set up, 1 running, 2..15 results).
inline uint8_t& BattleStatus(GameState& gs) { return gs.battleStatus; }
// The score code k (32-bit, 0 none; set from a strategic defeat). Not the status.
inline int32_t& ScoreCode(GameState& gs) { return gs.battleResult; }
// Per side: nonzero once the side asked to end the battle.
inline uint8_t& EndRequest(GameState& gs, int side) { return gs.endRequest[side & 1]; }
// Per side: the start byte (1 from the battle's choice on).
inline uint8_t& StartFlag(GameState& gs, int side) { return gs.battleFlagA[side & 1]; }
// The further byte and 32-bit value cleared when a battle is chosen.
inline uint8_t& ChosenByte(GameState& gs) { return gs.battleFlagB; }
inline int32_t& ChosenValue(GameState& gs) { return gs.battleValue; }
// Per side: the battle group fighting (index into the battle-group list).
inline int32_t& BattleGroupIndex(GameState& gs, int side) { return gs.battle.battleValues[side & 1]; }
// Per side: the starting morale baseline (its half and 0.33 fraction are
// derived and kept for the battle only).
inline int16_t& StartMoraleBaseline(GameState& gs, int side) { return gs.battle.startStrength[side & 1]; }
// The defending side (0, 1, 255 none).
inline uint8_t& DefendingSide(GameState& gs) { return gs.battle.firstSide; }
// The lesson's repeat time.
inline int32_t& LessonRepeatTime(GameState& gs) { return gs.battle.tickValue; }
// Per side the deployment rectangle: first and last tile column, first and
// last tile row (bounds included).
inline int16_t& EntryFirstColumn(GameState& gs, int side) { return gs.battle.entryRanges[side & 1][0]; }
inline int16_t& EntryLastColumn(GameState& gs, int side) { return gs.battle.entryRanges[side & 1][1]; }
inline int16_t& EntryFirstRow(GameState& gs, int side) { return gs.battle.entryRanges[2 + (side & 1)][0]; }
inline int16_t& EntryLastRow(GameState& gs, int side) { return gs.battle.entryRanges[2 + (side & 1)][1]; }
// The statistics: statsA the battle's pair, statsB the campaign's.
inline BattleStatsRecord& BattleStats(GameState& gs, int side) { return gs.campaign.statsA[side & 1]; }
inline BattleStatsRecord& CampaignStats(GameState& gs, int side) { return gs.campaign.statsB[side & 1]; }

// The support fields a..o, per side.
// Air: a arrived, b time, c target tile, d heading, e aircraft index (255 none).
inline uint8_t& AirArrived(BattleSupportState& s, int side) { return s.a[side & 1]; }
inline int32_t& AirTime(BattleSupportState& s, int side) { return s.b[side & 1]; }
inline int16_t& AirTarget(BattleSupportState& s, int side) { return s.c[side & 1]; }
inline int16_t& AirHeading(BattleSupportState& s, int side) { return s.d[side & 1]; }
inline uint8_t& AirAircraft(BattleSupportState& s, int side) { return s.e[side & 1]; }
// Mortar: f arrived, g time, h target tile, i last salvo; n rounds.
inline uint8_t& MortarArrived(BattleSupportState& s, int side) { return s.f[side & 1]; }
inline int32_t& MortarTime(BattleSupportState& s, int side) { return s.g[side & 1]; }
inline int16_t& MortarTarget(BattleSupportState& s, int side) { return s.h[side & 1]; }
inline int32_t& MortarLastSalvo(BattleSupportState& s, int side) { return s.i[side & 1]; }
inline int32_t& MortarRounds(BattleSupportState& s, int side) { return s.n[side & 1]; }
// Artillery: j arrived, k time, l target tile, m last salvo; o rounds.
inline uint8_t& ArtilleryArrived(BattleSupportState& s, int side) { return s.j[side & 1]; }
inline int32_t& ArtilleryTime(BattleSupportState& s, int side) { return s.k[side & 1]; }
inline int16_t& ArtilleryTarget(BattleSupportState& s, int side) { return s.l[side & 1]; }
inline int32_t& ArtilleryLastSalvo(BattleSupportState& s, int side) { return s.m[side & 1]; }
inline int32_t& ArtilleryRounds(BattleSupportState& s, int side) { return s.o[side & 1]; }

}  // namespace battlefields
