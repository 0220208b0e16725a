#pragma once
// The line-of-sight cache: per macro cell four visibility bitsets (observer
// kind x 2 + target kind) saying which cells are seen from it, computed once
// per map and kept in <map>.los beside the tile file.
//
// The build walks every observer cell's rings of cells and asks a cell-pair
// decision for each target cell. The decision belongs to the orders and battle
// AI, which place the representative teams and trace their sight; it is handed
// in through CellVisibilityDecider. What an observer finds visible is visible
// the other way too (the target's set for the swapped kinds), and a later
// walk takes such a bit as decided. The observer cells walk a row of cells at
// a time, spread over worker threads: a walk reads only its own cell's sets,
// which hold what the rows before found, and writes only them and its
// worker's probe state; the row's bits are copied the other way once the
// whole row is done. So the bytes do not depend on the number of workers or
// on the order in which they finish.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "battle/map/CellAnalysis.h"

class MapPosition;

// Bytes of one set and of the whole file for the current grid.
size_t LosSetBytes();
size_t LosCacheFileSize();

// The set of the position's cell, null when the cell has none (missing cache)
// or lies off the grid. Kinds are 0 or 1 (any non-zero value counts as 1).
CellBitset* GetCellVisibilitySet(const MapPosition& position, int observerKind, int targetKind);
bool GetCellVisibleBit(const MapPosition& observer, const MapPosition& target, int observerKind, int targetKind);
void SetCellVisibleBit(const MapPosition& observer, const MapPosition& target, bool visible, int observerKind,
                       int targetKind);
void SetCellVisibleBoth(const MapPosition& a, const MapPosition& b, bool visible, int kindA, int kindB);

// ---------------------------------------------------------------------------
// The cell-pair decision, handed in by the layer above.

// The walk of one observer cell for one set, as the decision sees it: the
// sets found so far for the observer cell by this walk and the earlier walks
// of the same cell, and the cells found hidden earlier in this walk.
class CellVisibilityWalk {
public:
    virtual ~CellVisibilityWalk() = default;
    // Whether the observer cell's set (observerKind, targetKind) holds `cell`.
    virtual bool Sees(int observerKind, int targetKind, const MapPosition& cell) const = 0;
    // Whether `cell` was found hidden from the observer earlier in this walk.
    virtual bool IsHidden(const MapPosition& cell) const = 0;
};

// One cell pair. The teams are the representative teams the build places:
// viewerTeamKind names side 0's team of that kind standing in the observer
// cell, targetTeamKind side 1's team of that kind standing in the target cell
// (the build picks them by the cells' buildings).
struct CellPairQuery {
    const MapPosition& observer;
    const MapPosition& target;
    int observerKind;  // the set being built
    int targetKind;
    int viewerTeamKind;
    int targetTeamKind;
};

// The decision of one worker. It keeps whatever probe state it needs (teams
// placed on the map, traces) for itself; it may read the map but must write
// nothing another worker reads. Called from one thread at a time.
class CellPairProbe {
public:
    virtual ~CellPairProbe() = default;
    // Whether the target cell is seen from the observer cell.
    virtual bool IsCellPairVisible(const CellPairQuery& query, const CellVisibilityWalk& walk) = 0;
};

class CellVisibilityDecider {
public:
    virtual ~CellVisibilityDecider() = default;
    // Whether the four representative teams exist; the build is refused otherwise.
    virtual bool HasRepresentativeTeams() const = 0;
    // A fresh probe for one worker (called on the building thread).
    virtual std::unique_ptr<CellPairProbe> MakeProbe() const = 0;
};

// Installs the decision (the orders and AI do this at start). Without one, or
// with null, the build has no representative teams and is refused.
void SetCellVisibilityDecider(std::shared_ptr<const CellVisibilityDecider> decider);
std::shared_ptr<const CellVisibilityDecider> GetCellVisibilityDecider();

// ---------------------------------------------------------------------------
// Reading, computing and writing the cache.

// Reads the sets of every cell from the bytes of a cache file, in file order;
// stops at the first set that is not whole (later cells keep no set).
// Returns the number of whole sets read.
int ReadLosCache(const uint8_t* data, size_t size);

// Writes every cell's four sets to path through path + ".tmp" and a rename;
// false (and no file at path changed) on any failure or a cell without sets.
bool WriteLosCache(const std::string& path);

struct LosBuildOptions {
    // Worker threads; 0 uses the machine's hardware threads. 1 runs the whole
    // build on the calling thread.
    int workers = 0;
    // Told on the calling thread how many of the observer cells are done
    // (0 first, total last). Empty: the map's losBuildProgress hook.
    std::function<void(int done, int total)> progress;
};

// Computes every cell's four sets with the installed decision. False (and no
// cell has sets) when the representative teams are missing or there is no
// cell grid. The bytes do not depend on the number of workers.
bool ComputeLosCache(const LosBuildOptions& options = {});

// ComputeLosCache, then WriteLosCache(path). The sets are kept when only the
// write failed. True when the sets were computed and written.
bool BuildLosCache(const std::string& path, const LosBuildOptions& options = {});

// Whether the cache at path fits the current grid and is not older than the
// map's tile file.
bool IsLosCacheCurrent(const std::string& losPath, const std::string& mapFilePath);

// The last steps of InitCellAnalysis: in rebuild mode, or when the cache is
// missing or stale and automatic rebuilding is on, the sets are computed and
// written (a failed write is reported on the map's diagnostic line and the
// computed sets are kept; the next load builds again); otherwise they are
// read. False when no sets could be had.
bool LoadOrRebuildLosCache(const std::string& mapPath);
