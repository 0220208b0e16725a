/*
 * Turns a game-room record into its fixed wire form and back, field by field through the layout
 * constants. Texts pass through CopyGameRoomText in both directions, so they end inside their
 * fields whether they come from the local set-up or the peer. Writer and reader must use the same
 * fields and indexes, or a value is lost on the way.
 */
#include "net/GameRoomRecord.h"

#include <algorithm>
#include <cstring>

#include "net/NetTransfer.h"

// Stops at size - 1 characters to keep a byte for the terminator: a 32-byte field takes at most
// 31. A null text gives an empty field. The tail is zeroed because the record's defaulted
// comparison looks at whole arrays, so leftovers would make equal texts differ.
void CopyGameRoomText(char* out, size_t size, const char* text) {
    if (out == nullptr || size == 0) return;
    size_t n = 0;
    while (text != nullptr && n + 1 < size && text[n] != '\0') {
        out[n] = text[n];
        ++n;
    }
    std::memset(out + n, 0, size - n);
}

void WriteGameRoomRecord(const GameRoomRecord& r, uint8_t out[kGameRoomRecordSize]) {
    using namespace game_room;
    WireWriter w(out, kGameRoomRecordSize);
    // The texts are written cut to their fields, always terminated.
    char text[kGameRoomFileBytes];
    CopyGameRoomText(text, sizeof text, r.fileName);
    w.PutText(fileName, text);
    CopyGameRoomText(text, sizeof text, r.path);
    w.PutText(path, text);
    w.Put(hostSide, r.hostSide);
    w.Put(otherSide, r.otherSide);
    for (size_t i = 0; i < 2; ++i) {
        w.Put(strength, r.strength[i], i);
        w.Put(handicap, r.handicap[i], i);
        w.Put(ready, r.ready[i], i);
    }
    // The scratch buffer holds 260 bytes, so the shorter name limit has to be passed explicitly.
    CopyGameRoomText(text, kGameRoomNameBytes, r.playerName[0]);
    w.PutText(name0, text);
    CopyGameRoomText(text, kGameRoomNameBytes, r.playerName[1]);
    w.PutText(name1, text);
    w.Put(gameKind, r.gameKind);
    w.Put(endKind, r.endKind);
    w.Put(timerValue, r.timerValue);
    w.Put(balance, r.balance);
    w.Put(endOnMorale, r.endOnMorale);
}

GameRoomRecord ReadGameRoomRecord(const uint8_t* data, size_t size) {
    using namespace game_room;
    GameRoomRecord r;
    // Null data counts as zero bytes whatever size says.
    if (data == nullptr) size = 0;
    const WireReader in(data, std::min(size, kGameRoomRecordSize));
    CopyGameRoomText(r.fileName, sizeof r.fileName, in.Text(fileName).c_str());
    CopyGameRoomText(r.path, sizeof r.path, PlainBaseName(in.Text(path)).c_str());
    r.hostSide = static_cast<uint8_t>(in.Get(hostSide));
    r.otherSide = static_cast<uint8_t>(in.Get(otherSide));
    for (size_t i = 0; i < 2; ++i) {
        r.strength[i] = static_cast<int32_t>(in.Get(strength, i));
        r.handicap[i] = static_cast<int32_t>(in.Get(handicap, i));
        r.ready[i] = static_cast<int32_t>(in.Get(ready, i));
    }
    CopyGameRoomText(r.playerName[0], kGameRoomNameBytes, in.Text(name0).c_str());
    CopyGameRoomText(r.playerName[1], kGameRoomNameBytes, in.Text(name1).c_str());
    r.gameKind = static_cast<int32_t>(in.Get(gameKind));
    r.endKind = static_cast<int32_t>(in.Get(endKind));
    r.timerValue = static_cast<int32_t>(in.Get(timerValue));
    r.balance = static_cast<int32_t>(in.Get(balance));
    r.endOnMorale = static_cast<uint8_t>(in.Get(endOnMorale));
    return r;
}

// For example, 25 gives 20 and -3 gives 0.
int ClampGameRoomBalance(int level) { return std::clamp(level, 0, kGameRoomBalanceSteps); }
