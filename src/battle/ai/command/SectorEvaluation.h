#pragma once
// The sector evaluation: the battle map condensed into a few numbers for the
// commander's plan scoring. Every macro cell belongs to a zone (the side that
// holds it in the sector cell grid, or neutral). Seen from the evaluating
// side the map is cut into three lateral bands (the codes of
// MapPosition::SideOfAxis) and, for held cells, three depth bands
// (MapPosition::AheadOrBehind) around each zone's reference position. Per
// sector: the cells, the mean exposure and step cost per unit class, the mean
// building tiles, and the victory locations' count and value.
//
// Built once at battle start for the AI side (side 0 without one), after the
// sector cell grid; never rebuilt during the battle. It belongs to the
// battle (SectorEvaluationOf, in the battle's BattleAI records).
#include <cstdint>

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
