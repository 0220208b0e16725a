#include "battle/map/LosCache.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "battle/ai/CellVisibility.h"
#include "battle/map/BattleMap.h"
#include "battle/map/MapPosition.h"
#include "battle/units/TeamLineOfSight.h"

namespace fs = std::filesystem;

namespace {

int SetIndex(int observerKind, int targetKind) { return (observerKind != 0 ? 2 : 0) + (targetKind != 0 ? 1 : 0); }

void Yield() {
    BattleMap& m = CurrentBattleMap();
    if (m.hooks.timedYield) m.hooks.timedYield();
}

void AllocateAllSets() {
    for (CellAnalysis& a : CurrentBattleMap().cells) {
        for (auto& set : a.visibility) set = std::make_unique<CellBitset>(AllocCellBitset());
    }
}

void DropAllSets() {
    for (CellAnalysis& a : CurrentBattleMap().cells) {
        for (auto& set : a.visibility) set.reset();
    }
}

}  // namespace

size_t LosSetBytes() {
    const BattleMap& m = CurrentBattleMap();
    return static_cast<size_t>((m.cellColumns * m.cellRows + 7) / 8);
}

size_t LosCacheFileSize() {
    const BattleMap& m = CurrentBattleMap();
    return static_cast<size_t>(m.cellColumns) * m.cellRows * 4 * LosSetBytes();
}

CellBitset* GetCellVisibilitySet(const MapPosition& position, int observerKind, int targetKind) {
    CellAnalysis* a = CellAnalysisOf(position);
    if (a == nullptr) return nullptr;
    return a->visibility[SetIndex(observerKind, targetKind)].get();
}

bool GetCellVisibleBit(const MapPosition& observer, const MapPosition& target, int observerKind, int targetKind) {
    const CellBitset* set = GetCellVisibilitySet(observer, observerKind, targetKind);
    const int i = target.CellIndex();
    if (set == nullptr || i < 0 || static_cast<size_t>(i / 8) >= set->size()) return false;
    return ((*set)[static_cast<size_t>(i / 8)] >> (i % 8)) & 1;
}

void SetCellVisibleBit(const MapPosition& observer, const MapPosition& target, bool visible, int observerKind,
                       int targetKind) {
    CellBitset* set = GetCellVisibilitySet(observer, observerKind, targetKind);
    const int i = target.CellIndex();
    if (set == nullptr || i < 0 || static_cast<size_t>(i / 8) >= set->size()) return;
    const uint8_t bit = static_cast<uint8_t>(1u << (i % 8));
    if (visible) {
        (*set)[static_cast<size_t>(i / 8)] |= bit;
    } else {
        (*set)[static_cast<size_t>(i / 8)] &= static_cast<uint8_t>(~bit);
    }
}

void SetCellVisibleBoth(const MapPosition& a, const MapPosition& b, bool visible, int kindA, int kindB) {
    SetCellVisibleBit(a, b, visible, kindA, kindB);
    SetCellVisibleBit(b, a, visible, kindB, kindA);
}

int ReadLosCache(const uint8_t* data, size_t size) {
    BattleMap& m = CurrentBattleMap();
    const size_t setBytes = LosSetBytes();
    size_t at = 0;
    int read = 0;
    for (CellAnalysis& a : m.cells) {
        for (auto& set : a.visibility) set.reset();
    }
    for (CellAnalysis& a : m.cells) {
        for (auto& set : a.visibility) {
            if (size - at < setBytes) return read;
            set = std::make_unique<CellBitset>(data + at, data + at + setBytes);
            at += setBytes;
            ++read;
        }
    }
    return read;
}

bool WriteLosCache(const std::string& path) {
    const BattleMap& m = CurrentBattleMap();
    const size_t setBytes = LosSetBytes();
    std::vector<uint8_t> bytes;
    bytes.reserve(LosCacheFileSize());
    for (const CellAnalysis& a : m.cells) {
        for (const auto& set : a.visibility) {
            if (!set || set->size() != setBytes) return false;
            bytes.insert(bytes.end(), set->begin(), set->end());
        }
    }
    const std::string temp = path + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fflush(f) == 0 && ok;
    ok = ::fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(temp.c_str());
    return ok;
}

void ComputeCellVisibility(const SightTeam& viewer, const SightTeam& target, const MapPosition& o, int set,
                           int observerKind, int targetKind, const SightTeam& buildingTarget) {
    BattleMap& m = CurrentBattleMap();
    (void)set;
    for (CellAnalysis& a : m.cells) a.aiFlagsB &= ~1u;
    SetCellVisibleBit(o, o, true, observerKind, targetKind);
    CellBitset* bits = GetCellVisibilitySet(o, observerKind, targetKind);
    const int cols = m.cellColumns, rows = m.cellRows;
    const int c = o.cellColumn, r = o.cellRow;
    const int R = std::max(std::max(c, r), std::max(cols - 1 - c, rows - 1 - r));
    auto visit = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= cols || y >= rows) return;
        MapPosition t;
        t.SetCell(x, y);
        const SightTeam& team = t.CellBuildingLevel() != -1 ? buildingTarget : target;
        DecideCellPairVisible(bits, o, t, observerKind, targetKind, viewer, team);
    };
    for (int ring = 1; ring <= R; ++ring) {
        for (int x = c - ring; x <= c + ring; ++x) {
            visit(x, r - ring);
            visit(x, r + ring);
        }
        for (int y = r - ring + 1; y <= r + ring - 1; ++y) {
            visit(c - ring, y);
            visit(c + ring, y);
        }
    }
    Yield();
}

bool BuildLosCache(const std::string& path) {
    BattleMap& m = CurrentBattleMap();
    SightTeam s0k0, s0k1, s1k0, s1k1;
    if (!PickRepresentativeTeams(&s0k0, &s0k1, &s1k0, &s1k1)) return false;
    if (m.cells.empty()) return false;
    // The file is made through a temporary beside it; check that it can be created first.
    {
        const std::string temp = path + ".tmp";
        FILE* probe = std::fopen(temp.c_str(), "wb");
        if (probe == nullptr) return false;
        std::fclose(probe);
        std::remove(temp.c_str());
    }
    AllocateAllSets();
    const int16_t savedMode = m.losRebuildMode;
    m.losRebuildMode = 1;
    for (int row = 0; row < m.cellRows; ++row) {
        Yield();
        for (int column = 0; column < m.cellColumns; ++column) {
            MapPosition o;
            o.SetCell(column, row);
            ComputeCellVisibility(s0k0, s1k0, o, 0, 0, 0, s1k0);
            ComputeCellVisibility(s0k0, s1k1, o, 1, 0, 1, s1k0);
            const SightTeam& v = o.CellBuildingLevel() != -1 ? s0k0 : s0k1;
            ComputeCellVisibility(v, s1k0, o, 2, 1, 0, s1k0);
            ComputeCellVisibility(v, s1k1, o, 3, 1, 1, s1k0);
        }
    }
    m.losRebuildMode = savedMode;
    Yield();
    const bool written = WriteLosCache(path);
    Yield();
    return written;
}

bool IsLosCacheCurrent(const std::string& losPath, const std::string& mapFilePath) {
    std::error_code ec;
    const auto size = fs::file_size(losPath, ec);
    if (ec || size != LosCacheFileSize()) return false;
    if (mapFilePath.empty()) return true;
    const auto losTime = fs::last_write_time(losPath, ec);
    if (ec) return false;
    const auto mapTime = fs::last_write_time(mapFilePath, ec);
    if (ec) return true;
    return losTime >= mapTime;
}

bool LoadOrRebuildLosCache(const std::string& mapPath) {
    BattleMap& m = CurrentBattleMap();
    const std::string path = mapPath + ".los";
    if (m.losRebuildMode != 0) {
        std::error_code ec;
        fs::rename(path, path + ".old", ec);
        if (!BuildLosCache(path)) DropAllSets();
        return true;
    }
    if (!IsLosCacheCurrent(path, mapPath + ".txt")) {
        if (m.losAutoRebuild && BuildLosCache(path)) return true;
        DropAllSets();
        return false;
    }
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    std::vector<uint8_t> bytes(LosCacheFileSize());
    const size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    ReadLosCache(bytes.data(), got);
    return true;
}
