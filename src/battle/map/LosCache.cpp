#include "battle/map/LosCache.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "battle/map/BattleMap.h"
#include "battle/map/MapPosition.h"

namespace fs = std::filesystem;

namespace {

std::shared_ptr<const CellVisibilityDecider> gDecider;

int SetIndex(int observerKind, int targetKind) { return (observerKind != 0 ? 2 : 0) + (targetKind != 0 ? 1 : 0); }

// The set of the same pair seen from the other end: (a, b) becomes (b, a).
int SwappedSet(int set) { return ((set & 1) << 1) | (set >> 1); }

void Yield() {
    BattleMap& m = CurrentBattleMap();
    if (m.hooks.timedYield) m.hooks.timedYield();
}

void DropAllSets() {
    for (CellAnalysis& a : CurrentBattleMap().cells) {
        for (auto& set : a.visibility) set.reset();
    }
}

bool TestBit(const uint8_t* bits, int index) { return (bits[index / 8] >> (index % 8)) & 1; }
void SetBit(uint8_t* bits, int index) { bits[index / 8] = static_cast<uint8_t>(bits[index / 8] | (1u << (index % 8))); }

// What every walk reads and nothing writes during the build.
struct BuildShared {
    int columns = 0, rows = 0, cellCount = 0;
    size_t setBytes = 0;
    std::vector<uint8_t> hasBuildings;  // per cell: CellBuildingLevel is not -1
};

// Every cell's four sets as the build goes, one row of four sets per cell.
// While a row of observer cells walks, the row of sets of observer cell o is
// written only by the worker that took o; between two rows of observer cells
// the bits found are copied the other way.
struct WalkRows {
    std::vector<uint8_t> bytes;
    uint8_t* Set(const BuildShared& s, int cell, int set) {
        return bytes.data() + (static_cast<size_t>(cell) * 4 + static_cast<size_t>(set)) * s.setBytes;
    }
};

// One worker: its probe and its walk state.
class Walker final : public CellVisibilityWalk {
public:
    Walker(const BuildShared& shared, WalkRows& rows, std::unique_ptr<CellPairProbe> probe)
        : shared_(shared), rows_(rows), probe_(std::move(probe)), hidden_(static_cast<size_t>(shared.cellCount)) {}

    bool Sees(int observerKind, int targetKind, const MapPosition& cell) const override {
        const int i = cell.CellIndex();
        if (i < 0 || i >= shared_.cellCount) return false;
        return TestBit(rows_.Set(shared_, observer_, SetIndex(observerKind, targetKind)), i);
    }

    bool IsHidden(const MapPosition& cell) const override {
        const int i = cell.CellIndex();
        return i >= 0 && i < shared_.cellCount && hidden_[static_cast<size_t>(i)] != 0;
    }

    // The four walks of one observer cell, in set order.
    void WalkObserver(int cell) {
        observer_ = cell;
        const int column = cell % shared_.columns, row = cell / shared_.columns;
        MapPosition o;
        o.SetCell(column, row);
        // The kind-1 viewer is side 0's kind-0 team in a cell with buildings.
        const int kindOneViewer = shared_.hasBuildings[static_cast<size_t>(cell)] ? 0 : 1;
        Walk(o, 0, 0, 0, 0);
        Walk(o, 0, 1, 0, 1);
        Walk(o, 1, 0, kindOneViewer, 0);
        Walk(o, 1, 1, kindOneViewer, 1);
    }

private:
    // The square rings around o, nearest first: per ring the top and bottom
    // rows together (at each x the top cell first), then the left and right
    // sides (at each y the left cell first).
    void Walk(const MapPosition& o, int observerKind, int targetKind, int viewerTeamKind, int targetTeamKind) {
        std::fill(hidden_.begin(), hidden_.end(), 0);
        uint8_t* bits = rows_.Set(shared_, observer_, SetIndex(observerKind, targetKind));
        SetBit(bits, observer_);
        const int cols = shared_.columns, rows = shared_.rows;
        const int c = o.cellColumn, r = o.cellRow;
        const int R = std::max(std::max(c, r), std::max(cols - 1 - c, rows - 1 - r));
        MapPosition t;
        auto visit = [&](int x, int y) {
            if (x < 0 || y < 0 || x >= cols || y >= rows) return;
            t.SetCell(x, y);
            const int ti = y * cols + x;
            // A cell with buildings holds side 1's kind-0 team.
            const int placed = shared_.hasBuildings[static_cast<size_t>(ti)] ? 0 : targetTeamKind;
            const CellPairQuery query{o, t, observerKind, targetKind, viewerTeamKind, placed};
            if (probe_->IsCellPairVisible(query, *this)) {
                SetBit(bits, ti);
            } else {
                hidden_[static_cast<size_t>(ti)] = 1;
            }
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
    }

    const BuildShared& shared_;
    WalkRows& rows_;
    std::unique_ptr<CellPairProbe> probe_;
    std::vector<uint8_t> hidden_;
    int observer_ = 0;
};

void ReportProgress(const LosBuildOptions& options, int done, int total) {
    if (options.progress) {
        options.progress(done, total);
        return;
    }
    BattleMap& m = CurrentBattleMap();
    if (m.hooks.losBuildProgress) m.hooks.losBuildProgress(done, total);
}

// Bit t of observer o's set (a, b) also sets bit o of cell t's set (b, a).
void MergeBothWays(const BuildShared& shared, WalkRows& rows, int firstObserver, int endObserver) {
    for (int o = firstObserver; o < endObserver; ++o) {
        for (int set = 0; set < 4; ++set) {
            const uint8_t* bits = rows.Set(shared, o, set);
            const int swapped = SwappedSet(set);
            for (int t = 0; t < shared.cellCount; ++t) {
                if (TestBit(bits, t)) SetBit(rows.Set(shared, t, swapped), o);
            }
        }
    }
}

// Runs the walks of every observer cell, a row of cells at a time: the cells
// of one row walk side by side (on `workers` threads, or on the calling
// thread alone), each reading the bits the earlier rows found; then the row's
// bits are copied the other way. The calling thread reports progress and
// yields to the frame loop.
void RunWalks(const BuildShared& shared, WalkRows& rows, const CellVisibilityDecider& decider, int workers,
              const LosBuildOptions& options) {
    const int total = shared.cellCount;
    if (workers <= 1) {
        Walker walker(shared, rows, decider.MakeProbe());
        for (int row = 0; row < shared.rows; ++row) {
            const int first = row * shared.columns, end = first + shared.columns;
            for (int cell = first; cell < end; ++cell) {
                walker.WalkObserver(cell);
                ReportProgress(options, cell + 1, total);
                Yield();
            }
            MergeBothWays(shared, rows, first, end);
        }
        return;
    }
    // Each worker takes the next observer cell and waits until its row has
    // begun; so a worker never walks a cell while the bits of the rows before
    // are still being copied.
    std::vector<std::unique_ptr<Walker>> walkers;
    for (int i = 0; i < workers; ++i) walkers.push_back(std::make_unique<Walker>(shared, rows, decider.MakeProbe()));
    std::atomic<int> next{0};
    std::mutex mutex;
    std::condition_variable rowBegun, cellDone;
    int rowEnd = 0;  // cells below it may be walked
    int done = 0;
    std::vector<std::thread> threads;
    threads.reserve(static_cast<size_t>(workers));
    for (int i = 0; i < workers; ++i) {
        threads.emplace_back([&, walker = walkers[static_cast<size_t>(i)].get()] {
            for (;;) {
                const int cell = next.fetch_add(1);
                if (cell >= total) break;
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    rowBegun.wait(lock, [&] { return cell < rowEnd; });
                }
                walker->WalkObserver(cell);
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    ++done;
                }
                cellDone.notify_one();
            }
        });
    }
    int reported = 0;
    for (int row = 0; row < shared.rows; ++row) {
        const int first = row * shared.columns, end = first + shared.columns;
        {
            std::lock_guard<std::mutex> lock(mutex);
            rowEnd = end;
        }
        rowBegun.notify_all();
        while (reported < end) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                cellDone.wait(lock, [&] { return done != reported; });
                reported = done;
            }
            ReportProgress(options, reported, total);
            Yield();
        }
        MergeBothWays(shared, rows, first, end);
    }
    for (std::thread& t : threads) t.join();
}

}  // namespace

void SetCellVisibilityDecider(std::shared_ptr<const CellVisibilityDecider> decider) { gDecider = std::move(decider); }

std::shared_ptr<const CellVisibilityDecider> GetCellVisibilityDecider() { return gDecider; }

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
    DropAllSets();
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

bool ComputeLosCache(const LosBuildOptions& options) {
    BattleMap& m = CurrentBattleMap();
    DropAllSets();
    const std::shared_ptr<const CellVisibilityDecider> decider = gDecider;
    if (!decider || !decider->HasRepresentativeTeams() || m.cells.empty()) return false;

    BuildShared shared;
    shared.columns = m.cellColumns;
    shared.rows = m.cellRows;
    shared.cellCount = shared.columns * shared.rows;
    shared.setBytes = LosSetBytes();
    shared.hasBuildings.resize(static_cast<size_t>(shared.cellCount));
    for (int i = 0; i < shared.cellCount; ++i) {
        MapPosition cell;
        cell.SetCell(i % shared.columns, i / shared.columns);
        shared.hasBuildings[static_cast<size_t>(i)] = cell.CellBuildingLevel() != -1 ? 1 : 0;
    }
    WalkRows rows;
    rows.bytes.assign(static_cast<size_t>(shared.cellCount) * 4 * shared.setBytes, 0);

    int workers = options.workers;
    if (workers <= 0) workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    workers = std::min(workers, shared.cellCount);

    const int16_t savedMode = m.losRebuildMode;
    m.losRebuildMode = 1;
    ReportProgress(options, 0, shared.cellCount);
    Yield();
    RunWalks(shared, rows, *decider, workers, options);
    m.losRebuildMode = savedMode;

    for (int i = 0; i < shared.cellCount; ++i) {
        CellAnalysis& a = m.cells[static_cast<size_t>(i)];
        for (int set = 0; set < 4; ++set) {
            const uint8_t* from = rows.Set(shared, i, set);
            a.visibility[set] = std::make_unique<CellBitset>(from, from + shared.setBytes);
        }
    }
    return true;
}

bool BuildLosCache(const std::string& path, const LosBuildOptions& options) {
    if (!ComputeLosCache(options)) return false;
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

namespace {

// Computes the sets and writes them; a failed write is reported and the sets
// are kept for this battle. False when no sets could be computed.
bool RebuildAndWrite(const std::string& path) {
    if (!ComputeLosCache()) return false;
    Yield();
    if (!WriteLosCache(path)) {
        BattleMap& m = CurrentBattleMap();
        if (m.hooks.diagnosticLine) {
            m.hooks.diagnosticLine("The line-of-sight cache " + path +
                                   " could not be written; it is used for this battle and built again next time.");
        }
    }
    Yield();
    return true;
}

}  // namespace

bool LoadOrRebuildLosCache(const std::string& mapPath) {
    BattleMap& m = CurrentBattleMap();
    const std::string path = mapPath + ".los";
    if (m.losRebuildMode != 0) {
        std::error_code ec;
        fs::rename(path, path + ".old", ec);
        RebuildAndWrite(path);
        return true;
    }
    if (!IsLosCacheCurrent(path, mapPath + ".txt")) {
        if (m.losAutoRebuild && RebuildAndWrite(path)) return true;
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
