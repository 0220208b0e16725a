/*
 * Turns the battle tables into one byte block and back. Building writes the counts, then the
 * records of each side, then the morale values; loading walks the same order with the same record
 * sizes, so a change to one side of the pair needs the same change in the other. The loader checks
 * the counts and the total size before it resizes the tables and replays the records through their
 * handlers. The file functions only wrap these two with disk access.
 */
#include "net/BattleSnapshot.h"

#include <cstdio>
#include <filesystem>

#include "battle/units/BattleRecords.h"

namespace {
// These sizes set the stride in both directions, as the stream carries no length or tag per
// record.
constexpr size_t kSoldierSize = 140;
constexpr size_t kTeamSize = 204;
constexpr size_t kVehicleSize = 140;
constexpr size_t kWeaponSize = 20;
// The largest snapshot a battle of this program can make (a guard on reading a file).
constexpr size_t kMaxSnapshotBytes = 64u << 20;

void Put16(std::vector<uint8_t>& out, int32_t value) {
    uint8_t b[2];
    // Only the low 16 bits are kept; Get16 restores the sign, so values from -32768 to 32767
    // survive the round trip.
    WireStore(b, 2, WireOrder::Little, static_cast<uint16_t>(value));
    out.insert(out.end(), b, b + 2);
}
int16_t Get16(const uint8_t* at) { return static_cast<int16_t>(WireLoad(at, 2, WireOrder::Little)); }
}  // namespace

std::vector<uint8_t> BuildBattleSnapshot(NetRecords& records) {
    const BattleTableSizes s = CurrentBattleTableSizes();
    std::vector<uint8_t> out;
    for (int side = 0; side < 2; ++side) Put16(out, s.soldiers[side]);
    for (int side = 0; side < 2; ++side) Put16(out, s.teamsInUse[side]);
    for (int side = 0; side < 2; ++side) Put16(out, s.teamSlots[side]);
    // One unsigned byte per side, so a count above 255 would wrap.
    for (int side = 0; side < 2; ++side) out.push_back(static_cast<uint8_t>(s.vehicles[side]));
    Put16(out, s.weapons);
    // One buffer serves all four kinds: it has the size of the largest record, and each insert
    // copies only the bytes of its own kind.
    uint8_t record[kTeamSize];
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < s.soldiers[side]; ++i) {
            records.BuildSoldierRecord(side, i, 255, record);
            out.insert(out.end(), record, record + kSoldierSize);
        }
        for (int i = 0; i < s.teamsInUse[side]; ++i) {
            records.BuildTeamRecord(side, i, record);
            out.insert(out.end(), record, record + kTeamSize);
        }
        for (int i = 0; i < s.vehicles[side]; ++i) {
            records.BuildVehicleRecord(side, i, record);
            out.insert(out.end(), record, record + kVehicleSize);
        }
        for (int i = 0; i < s.weapons; ++i) {
            records.BuildWeaponRecord(i, record);
            out.insert(out.end(), record, record + kWeaponSize);
        }
    }
    const std::array<int16_t, 2> start = records.Effects().StartMorale();
    const std::array<int16_t, 2> baselines = records.Effects().MoraleBaselines();
    Put16(out, start[0]);
    Put16(out, start[1]);
    Put16(out, baselines[0]);
    Put16(out, baselines[1]);
    return out;
}

bool WriteBattleSnapshot(NetRecords& records, const std::string& path) {
    const std::vector<uint8_t> bytes = BuildBattleSnapshot(records);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        std::fprintf(stderr, "net: cannot write the battle snapshot %s\n", path.c_str());
        return false;
    }
    // Both results count, because buffered bytes may reach the disk only in fclose, which can then
    // fail although fwrite reported success.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        std::fprintf(stderr, "net: the battle snapshot %s was not written whole\n", path.c_str());
        std::error_code ec;
        // The error_code form does not throw on a failed removal, so the caller still gets false.
        std::filesystem::remove(path, ec);
        return false;
    }
    return true;
}

bool LoadBattleSnapshot(NetRecords& records, const uint8_t* data, size_t size) {
    if (data == nullptr || size < kSnapshotHeaderSize) return false;
    BattleTableSizes s;
    for (int side = 0; side < 2; ++side) {
        s.soldiers[side] = Get16(data + 2 * side);
        s.teamsInUse[side] = Get16(data + 4 + 2 * side);
        s.teamSlots[side] = Get16(data + 8 + 2 * side);
        s.vehicles[side] = data[12 + side];
    }
    s.weapons = Get16(data + 14);
    // This must precede the size sum: a negative count cast to size_t would become a huge number.
    if (!BattleTableSizesAllowed(s)) return false;
    size_t need = kSnapshotHeaderSize + kSnapshotTrailerSize;
    for (int side = 0; side < 2; ++side) {
        // With 1 soldier, 1 team and 1 vehicle per side and 2 weapons, a side takes 140 + 204 +
        // 140 + 40 = 524 bytes, so need is 24 + 2 x 524 = 1072.
        need += static_cast<size_t>(s.soldiers[side]) * kSoldierSize + static_cast<size_t>(s.teamsInUse[side]) * kTeamSize +
                static_cast<size_t>(s.vehicles[side]) * kVehicleSize + static_cast<size_t>(s.weapons) * kWeaponSize;
    }
    // Extra bytes after the trailer are accepted and ignored.
    if (size < need) return false;

    // The first change to the records comes after the last check, so a refused snapshot leaves
    // them as they were. The tables get their new sizes before any record is replayed into them.
    records.ResizeTables(s);
    size_t at = kSnapshotHeaderSize;
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < s.soldiers[side]; ++i, at += kSoldierSize) records.OnSoldier(data + at, kSoldierSize);
        for (int i = 0; i < s.teamsInUse[side]; ++i, at += kTeamSize) records.OnTeam(data + at, kTeamSize);
        for (int i = 0; i < s.vehicles[side]; ++i, at += kVehicleSize) records.OnVehicle(data + at, kVehicleSize);
        for (int i = 0; i < s.weapons; ++i, at += kWeaponSize) records.OnWeapon(data + at, kWeaponSize);
    }
    // After the loops, at has passed the last weapon and stands on the trailer: start morale at +0
    // and +2, baselines at +4 and +6.
    records.Effects().SetStartMorale(Get16(data + at), Get16(data + at + 2));
    records.Effects().SetMoraleBaselines(Get16(data + at + 4), Get16(data + at + 6));
    records.Effects().AfterTablesResized();
    return true;
}

bool LoadBattleSnapshotFile(NetRecords& records, const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        std::fprintf(stderr, "net: cannot open the battle snapshot %s\n", path.c_str());
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        // Tested before the append, so the buffer never holds more than the limit; a file of
        // exactly that size still passes.
        if (bytes.size() + got > kMaxSnapshotBytes) {
            std::fclose(f);
            return false;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    std::fclose(f);
    // A read error ends the loop just as the end of the file does; if bytes are lacking, the size
    // checks in the loader refuse the block, an empty one included.
    return LoadBattleSnapshot(records, bytes.data(), bytes.size());
}
