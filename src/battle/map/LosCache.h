#pragma once
// The line-of-sight cache: per macro cell four visibility bitsets (observer
// kind x 2 + target kind) saying which cells are seen from it, computed once
// per map and kept in <map>.los beside the tile file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "battle/map/CellAnalysis.h"

class MapPosition;
struct SightTeam;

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

// Reads the sets of every cell from the bytes of a cache file, in file order;
// stops at the first set that is not whole (later cells keep no set).
// Returns the number of whole sets read.
int ReadLosCache(const uint8_t* data, size_t size);

// Writes every cell's four sets to path through path + ".tmp" and a rename;
// false (and no file at path changed) on any failure or a cell without sets.
bool WriteLosCache(const std::string& path);

// Computes all sets (needs the representative teams) and writes the file.
bool BuildLosCache(const std::string& path);
void ComputeCellVisibility(const SightTeam& viewer, const SightTeam& target, const MapPosition& observerCell,
                           int set, int observerKind, int targetKind, const SightTeam& buildingTarget);

// Whether the cache at path fits the current grid and is not older than the
// map's tile file.
bool IsLosCacheCurrent(const std::string& losPath, const std::string& mapFilePath);

// The last steps of InitCellAnalysis: in rebuild mode, or when the cache is
// missing or stale and automatic rebuilding is on, the cache is rebuilt and
// written; otherwise it is read. False when no sets could be had.
bool LoadOrRebuildLosCache(const std::string& mapPath);
