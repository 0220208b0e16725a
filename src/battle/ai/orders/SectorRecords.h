#pragma once
// The records of the commander's picture of the map that the battle's
// BattleAI records hold: the sector evaluation (SectorEvaluation.h builds and
// reads it) and the sector cell grid (SectorGrid.h builds, scores and reads
// it). Only the records and their inline members are here.
#include <cstdint>
#include <vector>

#include "battle/map/MapPosition.h"

struct SectorEvaluation {
    uint8_t built = 0;
    int32_t zoneCells[2] = {};
    int32_t sectorCells[3][3][2] = {};
    int32_t neutralCells[3] = {};
    int32_t sectorExposure[3][3][2][7] = {};
    int32_t neutralExposure[3][7] = {};
    int32_t sectorCost[3][3][2][7] = {};
    int32_t neutralCost[3][7] = {};
    int32_t sectorBuildings[3][3][2] = {};
    int32_t neutralBuildings[3] = {};
    int32_t sectorVLCount[3][3][2] = {};
    int32_t neutralVLCount[3] = {};
    int32_t sectorVLValue[3][3][2] = {};
    int32_t neutralVLValue[3] = {};

    void Clear() { *this = SectorEvaluation(); }
    // A side other than 0 or 1 only clears.
    void Build(int side);

    // l lateral band 0..2, d depth band 0..2, z zone (0 or 1; any other value
    // the all-or-neutral form), k class 0..6. -1 for an l, d or k out of
    // range where the form uses it (d only for z 0 or 1).
    int CellCount(int l, int d, int z) const;
    int CellCountLateral(int l, int z) const;
    int CellCountDepth(int d, int z) const;
    int Exposure(int l, int d, int z, int k) const;
    int ExposureLateral(int l, int z, int k) const;
    int ExposureDepth(int d, int z, int k) const;
    int Cost(int l, int d, int z, int k) const;
    int CostLateral(int l, int z, int k) const;
    int CostDepth(int d, int z, int k) const;
    int VLCount(int l, int d, int z) const;
    int VLCountLateral(int l, int z) const;
    int VLValue(int l, int d, int z) const;
    int VLValueLateral(int l, int z) const;
    int VLValueDepth(int d, int z) const;
};

// The battle's evaluation (in its BattleAI records).
SectorEvaluation& SectorEvaluationOf();

// Score slots in field order: s0 (classes 0, 1, 3, 4 and any class not named
// elsewhere), s6, s5, s7 (7, 20), s11 (11..13), s8 (8..10), s14 (14..16), s2,
// s17, s18, s19.
enum SectorScore : int {
    kS0 = 0, kS6, kS5, kS7, kS11, kS8, kS14, kS2, kS17, kS18, kS19,
    kSectorScores
};

inline constexpr int kSectorNoEnemy = 1000;
inline constexpr uint16_t kSectorStaticDeployed = 0x1;  // flags bit 0
inline constexpr uint16_t kSectorBuildingBonusMask = 0xE;  // flags bits 1..3

struct SectorCell {
    int8_t holder = -1;                // 0, 1, or 255 (-1) neither
    int16_t enemyDistance = 0;
    uint16_t enemyCellsSeen = 0;
    uint16_t neutralCellsSeen = 0;
    uint16_t ownCellsSeen = 0;
    uint16_t flags = 0;
    int16_t scores[kSectorScores] = {};

    int BuildingBonus() const { return (flags & kSectorBuildingBonusMask) >> 1; }
};

struct SectorCellGrid {
    std::vector<SectorCell> cells;     // columns x rows, index column + row x columns; empty until built
    int columns = 0;
    int rows = 0;
    int16_t spread = 1;                // 1..4, drawn per battle
    int16_t deploymentLevel[2] = {0, 0};  // G per side, 0..5, drawn per battle

    bool Built() const { return !cells.empty(); }
    // The record of a cell; null without a grid or off it.
    SectorCell* At(int column, int row);
    const SectorCell* At(int column, int row) const;
    SectorCell* At(const MapPosition& cell) { return At(cell.cellColumn, cell.cellRow); }
    void Free() { *this = SectorCellGrid(); }
};

// The battle's grid (in its BattleAI records).
SectorCellGrid& SectorCellGridOf();
