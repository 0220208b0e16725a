#pragma once
// Macro cells (3 x 3 tiles) and their analysis: per unit-class column the
// costs inside the cell and toward each neighbour, the exposure of each of
// the nine tiles, building, bridge and obstacle facts, the command layer's
// per-direction bytes, and the four line-of-sight sets.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MapPosition;

inline constexpr int kCellClosedCost = 18000;
inline constexpr int kCellClassColumns = 6;

// One bit per macro cell (bit = cell index, least significant bit first).
using CellBitset = std::vector<uint8_t>;

struct CellAnalysis {
    uint32_t aiFlagsA = 0;
    uint8_t directionCover[8] = {};
    uint32_t directionCodes = 0;  // set A bits 0..15, set B bits 16..31
    uint32_t aiFlagsB = 0;        // bit 0: the hidden mark (the visibility build keeps its own per walk)
    uint32_t aiFlagsC = 0;
    uint8_t closed[8][kCellClassColumns] = {};
    uint8_t partlyBlocked[8][kCellClassColumns] = {};
    int32_t directionCost[8][kCellClassColumns] = {};
    int32_t meanOwnCost[kCellClassColumns] = {};
    int32_t ownCost[9][kCellClassColumns] = {};  // by sub-position + 1
    int32_t meanExposure[kCellClassColumns] = {};
    int32_t exposure[9][kCellClassColumns] = {};
    uint8_t bridge = 0;
    int16_t routeNode = -1;
    uint8_t hinderTiles[9] = {};
    uint8_t anyHinder = 0;
    int32_t hinderCount = 0;
    uint8_t dense = 0;
    uint8_t bridgeDirections = 0;
    uint8_t victoryLocationHere = 0;
    std::unique_ptr<CellBitset> visibility[4];  // by observer kind x 2 + target kind
};

// Life cycle. mapPath is the tile file's path without ".txt".
bool InitCellAnalysis(const std::string& mapPath);
void FreeCellAnalysis();
// Sizes the grid and allocates fresh records (no build); false on failure.
bool AllocateCellAnalysis();
void BuildCellAnalysis();
void RefreshTileCellCosts(int tile, bool adjust);

// The record of a cell (column, row), or null off the grid / without analysis.
CellAnalysis* CellAnalysisAt(int column, int row);
CellAnalysis* CellAnalysisOf(const MapPosition& position);

// Access functions.
int GetCellDirectionCover(const MapPosition& position, int d);
void SetCellDirectionCover(const MapPosition& position, int d, int value);
void SetCellDirectionCode(bool setB, const MapPosition& position, int d, int code);
void DecrementCellDirectionCode(bool setB, const MapPosition& position, int d);
bool TestCellDirectionCode(bool setB, const MapPosition& position, int d);
void SetAllCellDirectionCodes(bool setB, const MapPosition& position, int code);
int GetCellDirectionCode(bool setB, const MapPosition& position, int d);

int GetCellStepCost(int cls, const MapPosition& position, int d);
int GetCellMoveCost(const MapPosition& position);
int GetAreaExposure(const MapPosition& position);
int GetSubCellExposure(int cls, const MapPosition& position, const MapPosition& other);
int EstimateRouteCost(const MapPosition& from, const MapPosition& to, int cls, int costWeight, int exposureWeight,
                      bool byTiles);

// Macro-cell bitsets.
CellBitset AllocCellBitset();
// Byte-wise AND / OR of a and b; the result is returned and, unless newSet,
// also stored into a.
CellBitset AndCellBitsets(CellBitset& a, const CellBitset& b, bool newSet);
CellBitset OrCellBitsets(CellBitset& a, const CellBitset& b, bool newSet);
