/*
 * Adds the map's cells and victory locations into sector tables, turns the cell sums into means,
 * and answers queries on the result. Build takes the holders from the sector cell grid and the
 * reference positions and directions from the battle's BattleAI, so both have to be filled before
 * it runs. The queries only read the tables and share one convention: a band or class that is used
 * and out of range gives -1, while a zone other than 0 or 1 selects the neutral tables or, in the
 * lateral queries, the whole band.
 */
#include "battle/ai/command/SectorEvaluation.h"

#include "battle/ai/orders/BattleAIRecords.h"
#include "battle/ai/command/SectorGrid.h"
#include "battle/map/CellAnalysis.h"
#include "battle/map/MapPosition.h"
#include "battle/map/VictoryLocations.h"

namespace {
bool Band(int v) { return v >= 0 && v <= 2; }
bool Held(int z) { return z == 0 || z == 1; }
int ZoneOfHolder(int holder) { return holder == 0 || holder == 1 ? holder : 2; }
}  // namespace

// A side other than 0 or 1 leaves the tables cleared and returns before built is set.
void SectorEvaluation::Build(int side) {
    Clear();
    if (side != 0 && side != 1) return;
    const BattleAI& ai = CurrentBattleAI();
    const int evalDirection = ai.sides[side].enemyDirection;
    const int columns = CellColumns(), rows = CellRows();
    // 2. The cell pass.
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            MapPosition cell;
            cell.SetCell(column, row);
            const int z = ZoneOfHolder(SectorCellHolder(column + row * columns));
            const MapPosition r = ai.ReferencePosition(z);
            // The lateral band follows the evaluating side's direction in each zone, so one code
            // means the same flank throughout. The depth band further down uses the zone's own
            // enemy direction instead. A cell outside bands 0 to 2 is left out of the tables.
            const int a = r.SideOfAxis(cell, evalDirection);
            if (!Band(a)) continue;
            const CellAnalysis* rec = CellAnalysisAt(column, row);
            const int buildings = cell.CountCellBuildingTiles(nullptr);
            int32_t* exposure;
            int32_t* cost;
            if (z == 2) {
                ++neutralCells[a];
                neutralBuildings[a] += buildings;
                exposure = neutralExposure[a];
                cost = neutralCost[a];
            } else {
                const int b = r.AheadOrBehind(cell, ai.sides[z].enemyDirection);
                if (!Band(b)) continue;
                ++zoneCells[z];
                ++sectorCells[a][b][z];
                sectorBuildings[a][b][z] += buildings;
                exposure = sectorExposure[a][b][z];
                cost = sectorCost[a][b][z];
            }
            // The cell has already been counted here, so one without an analysis record adds
            // nothing to the sums but still enlarges the divisor: exposure 40 in one cell and no
            // record in a second gives a mean of 20.
            if (rec == nullptr) continue;
            for (int k = 0; k < 6; ++k) {
                exposure[k] += rec->meanExposure[k];
                cost[k] += rec->meanOwnCost[k];
            }
        }
    // 3. and 4. Means, then the class means.
    auto means = [](int32_t count, int32_t* exposure, int32_t* cost, int32_t* buildings) {
        // An empty sector gets zeros, which also avoids a division by zero. The quotients are
        // truncated and overwrite the sums in place, so this must run exactly once per sector.
        if (count > 0) {
            for (int k = 0; k < 6; ++k) {
                exposure[k] /= count;
                cost[k] /= count;
            }
            *buildings /= count;
        } else {
            for (int k = 0; k < 6; ++k) exposure[k] = cost[k] = 0;
            *buildings = 0;
        }
        int32_t e = 0, c = 0;
        for (int k = 0; k < 6; ++k) {
            e += exposure[k];
            c += cost[k];
        }
        // Slot 6 holds the mean over the six classes, taken from means that are already truncated:
        // 10, 20, 30, 40, 50 and 61 add up to 211 and give 35.
        exposure[6] = e / 6;
        cost[6] = c / 6;
    };
    for (int l = 0; l < 3; ++l) {
        for (int d = 0; d < 3; ++d)
            for (int z = 0; z < 2; ++z)
                means(sectorCells[l][d][z], sectorExposure[l][d][z], sectorCost[l][d][z], &sectorBuildings[l][d][z]);
        means(neutralCells[l], neutralExposure[l], neutralCost[l], &neutralBuildings[l]);
    }
    // 5. The victory locations.
    for (const VictoryLocation* v = NextVictoryLocation(nullptr); v != nullptr; v = NextVictoryLocation(v)) {
        const MapPosition& p = v->position;
        // A location off the grid gets index -1, for which SectorCellHolder answers 255, so it
        // falls into the neutral zone.
        const int index = p.IsCellInGrid() ? p.cellColumn + p.cellRow * columns : -1;
        // The zone comes from the holder of the cell under the location, not from the location's
        // own holder field.
        const int z = ZoneOfHolder(SectorCellHolder(index));
        const MapPosition r = ai.ReferencePosition(z);
        const int a = r.SideOfAxis(p, evalDirection);
        if (!Band(a)) continue;
        if (z == 2) {
            ++neutralVLCount[a];
            neutralVLValue[a] += v->value;
        } else {
            const int b = r.AheadOrBehind(p, ai.sides[z].enemyDirection);
            if (!Band(b)) continue;
            ++sectorVLCount[a][b][z];
            sectorVLValue[a][b][z] += v->value;
        }
    }
    built = 1;
}

// Neutral cells have no depth bands, so for a neutral zone d is neither used nor checked.
int SectorEvaluation::CellCount(int l, int d, int z) const {
    if (!Band(l)) return -1;
    if (!Held(z)) return neutralCells[l];
    return Band(d) ? sectorCells[l][d][z] : -1;
}

int SectorEvaluation::CellCountLateral(int l, int z) const {
    if (!Band(l)) return -1;
    int sum = 0;
    if (Held(z)) {
        for (int d = 0; d < 3; ++d) sum += sectorCells[l][d][z];
        return sum;
    }
    // Without a held zone the sum covers the whole band: its neutral cells plus both sides' three
    // depth sectors.
    sum = neutralCells[l];
    for (int d = 0; d < 3; ++d) sum += sectorCells[l][d][0] + sectorCells[l][d][1];
    return sum;
}

int SectorEvaluation::CellCountDepth(int d, int z) const {
    int sum = 0;
    if (!Held(z)) {
        for (int l = 0; l < 3; ++l) sum += neutralCells[l];
        return sum;
    }
    if (!Band(d)) return -1;
    for (int l = 0; l < 3; ++l) sum += sectorCells[l][d][z];
    return sum;
}

namespace {
bool Class(int k) { return k >= 0 && k <= 6; }

// Shared lookup for exposure and cost. Class 6 is valid here and reads the mean over the classes.
int Sector(const int32_t (&s)[3][3][2][7], const int32_t (&n)[3][7], int l, int d, int z, int k) {
    if (!Band(l) || !Class(k)) return -1;
    if (!Held(z)) return n[l][k];
    return Band(d) ? s[l][d][z][k] : -1;
}

int Lateral(const int32_t (&s)[3][3][2][7], const int32_t (&n)[3][7], int l, int z, int k) {
    if (!Band(l) || !Class(k)) return -1;
    int sum = 0;
    if (Held(z)) {
        for (int d = 0; d < 3; ++d) sum += s[l][d][z][k];
        // The mean is over sectors, not cells: a sector of one cell weighs as much as one of
        // forty, and an empty one counts as 0. Sector values 30, 0 and 0 give 10.
        return sum / 3;
    }
    sum = n[l][k];
    for (int d = 0; d < 3; ++d) sum += s[l][d][0][k] + s[l][d][1][k];
    // Seven sectors enter the sum: one neutral, and three depth bands for each of the two sides.
    return sum / 7;
}

int Depth(const int32_t (&s)[3][3][2][7], const int32_t (&n)[3][7], int d, int z, int k) {
    if (!Class(k)) return -1;
    int sum = 0;
    if (!Held(z)) {
        for (int l = 0; l < 3; ++l) sum += n[l][k];
        return sum / 3;
    }
    if (!Band(d)) return -1;
    for (int l = 0; l < 3; ++l) sum += s[l][d][z][k];
    return sum / 3;
}
}  // namespace

int SectorEvaluation::Exposure(int l, int d, int z, int k) const {
    return Sector(sectorExposure, neutralExposure, l, d, z, k);
}
int SectorEvaluation::ExposureLateral(int l, int z, int k) const {
    return Lateral(sectorExposure, neutralExposure, l, z, k);
}
int SectorEvaluation::ExposureDepth(int d, int z, int k) const { return Depth(sectorExposure, neutralExposure, d, z, k); }
int SectorEvaluation::Cost(int l, int d, int z, int k) const { return Sector(sectorCost, neutralCost, l, d, z, k); }
int SectorEvaluation::CostLateral(int l, int z, int k) const { return Lateral(sectorCost, neutralCost, l, z, k); }
int SectorEvaluation::CostDepth(int d, int z, int k) const { return Depth(sectorCost, neutralCost, d, z, k); }

int SectorEvaluation::VLCount(int l, int d, int z) const {
    if (!Band(l)) return -1;
    if (!Held(z)) return neutralVLCount[l];
    return Band(d) ? sectorVLCount[l][d][z] : -1;
}

int SectorEvaluation::VLCountLateral(int l, int z) const {
    if (!Band(l)) return -1;
    int sum = 0;
    if (Held(z)) {
        for (int d = 0; d < 3; ++d) sum += sectorVLCount[l][d][z];
        return sum;
    }
    sum = neutralVLCount[l];
    for (int d = 0; d < 3; ++d) sum += sectorVLCount[l][d][0] + sectorVLCount[l][d][1];
    return sum;
}

int SectorEvaluation::VLValue(int l, int d, int z) const {
    if (!Band(l)) return -1;
    if (!Held(z)) return neutralVLValue[l];
    return Band(d) ? sectorVLValue[l][d][z] : -1;
}

int SectorEvaluation::VLValueLateral(int l, int z) const {
    if (!Band(l)) return -1;
    int sum = 0;
    if (Held(z)) {
        for (int d = 0; d < 3; ++d) sum += sectorVLValue[l][d][z];
        return sum;
    }
    sum = neutralVLValue[l];
    for (int d = 0; d < 3; ++d) sum += sectorVLValue[l][d][0] + sectorVLValue[l][d][1];
    return sum;
}

// For a neutral zone this is the total of the three neutral bands, whatever d is.
int SectorEvaluation::VLValueDepth(int d, int z) const {
    int sum = 0;
    if (!Held(z)) {
        for (int l = 0; l < 3; ++l) sum += neutralVLValue[l];
        return sum;
    }
    if (!Band(d)) return -1;
    for (int l = 0; l < 3; ++l) sum += sectorVLValue[l][d][z];
    return sum;
}
