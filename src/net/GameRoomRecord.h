#pragma once
// The lobby's game-room record: the game two linked players are about to
// play, as the lobby screen shows it. The host fills it from its game set-up
// and sends it whole (636 bytes, little-endian) inside HM_GAME_SETUP; the
// joiner reads it back. It comes from the other machine, so reading bounds
// every field: texts end within their fields, the kept path becomes a plain
// base name, the balance value is kept as sent and clamped where it sizes
// anything (GameRoomBalanceLevel).
#include <cstddef>
#include <cstdint>
#include <string>

#include "net/WireLayout.h"

inline constexpr size_t kGameRoomRecordSize = 636;
inline constexpr size_t kGameRoomFileBytes = 260;
inline constexpr size_t kGameRoomNameBytes = 32;

namespace game_room {
inline constexpr WireField fileName = WireText("file name", 0, 260, "the set-up's game file name, NUL-terminated");
inline constexpr WireField path = WireText("path", 260, 260, "the set-up's path; the joiner keeps its base name");
inline constexpr WireField hostSide = WireU("host side", 520, 1, "the host's side");
inline constexpr WireField otherSide = WireU("other side", 521, 1, "the other side");
inline constexpr WireField strength = WireS("strength", 524, 4, "the set-up's two strength values, in its order", 2);
inline constexpr WireField handicap = WireS("handicap", 536, 4, "handicap score per side", 2);
inline constexpr WireField ready = WireS("ready", 544, 4, "ready flag per side", 2);
inline constexpr WireField name0 = WireText("name 0", 552, 32, "side 0's player name");
inline constexpr WireField name1 = WireText("name 1", 584, 32, "side 1's player name");
inline constexpr WireField gameKind = WireS("game kind", 616, 4, "game kind code (-1 none)");
inline constexpr WireField endKind = WireS("end kind", 620, 4, "1 sudden death, 2 with warning, 3 timer, 0 none");
inline constexpr WireField timerValue = WireS("timer", 624, 4, "timer value in tenths of a second, else 0");
inline constexpr WireField balance = WireS("balance", 628, 4, "balance value of the chosen game");
inline constexpr WireField endOnMorale = WireU("end on morale", 632, 1, "end-on-morale option");
inline constexpr WireField fields[] = {fileName, path,     hostSide, otherSide,  strength, handicap,   ready,
                                       name0,    name1,    gameKind, endKind,    timerValue, balance, endOnMorale};
}  // namespace game_room

inline constexpr WireLayout kGameRoomLayout{"game-room record", kGameRoomRecordSize, game_room::fields};

struct GameRoomRecord {
    char fileName[kGameRoomFileBytes] = {};
    char path[kGameRoomFileBytes] = {};
    uint8_t hostSide = 0;
    uint8_t otherSide = 1;
    int32_t strength[2] = {};
    int32_t handicap[2] = {};
    int32_t ready[2] = {};
    char playerName[2][kGameRoomNameBytes] = {};
    int32_t gameKind = -1;
    int32_t endKind = 0;
    int32_t timerValue = 0;
    int32_t balance = 0;
    uint8_t endOnMorale = 0;

    bool operator==(const GameRoomRecord&) const = default;
};

// Writes the record's 636 bytes (bytes no field covers are 0).
void WriteGameRoomRecord(const GameRoomRecord& record, uint8_t out[kGameRoomRecordSize]);
// Reads a record received from the host: fewer than 636 bytes read as
// zeros; texts end within their fields; the path becomes its plain base name
// (empty when it is none).
GameRoomRecord ReadGameRoomRecord(const uint8_t* data, size_t size);
// Copies a text into a field of `size` bytes, cut and terminated.
void CopyGameRoomText(char* out, size_t size, const char* text);

// The balance bar's level, 0..20, for the levels a balance value gives.
inline constexpr int kGameRoomBalanceSteps = 20;
int ClampGameRoomBalance(int level);
