/*
 * Rates each macro cell by the fire either side's teams would meet there, and keeps threat
 * directions and marker teams current. UpdateCellFireMarks gathers the adding teams once, walks
 * the grid, combines their fire into four values per cell and packs them into aiFlagsA, where
 * CellPairMark and CellFireMark read them. The contact reactions raise the refresh flag and the
 * rebuild lowers it. UpdateCellMarksPeriodic is a separate path: it lowers direction codes,
 * refreshes the spotted teams and then frees the markers that MarkerDropped rejects.
 */
#include "battle/ai/team/CellFireMarks.h"

#include <vector>

#include "battle/ai/orders/OrderConstructors.h"
#include "battle/ai/orders/OrderSupervision.h"
#include "battle/ai/team/Spotting.h"
#include "battle/map/BattleMap.h"
#include "battle/map/CellAnalysis.h"
#include "battle/map/LosCache.h"
#include "battle/map/MapPosition.h"
#include "battle/units/CommandQueries.h"
#include "battle/units/CommandTeams.h"

namespace {

constexpr uint32_t kFireMarksKept = 0xF0000000u;  // AI flags A: the top four bits
constexpr uint32_t kCellBurning = 1u << 4;        // AI flags C
constexpr int kMarkerWatchLimit = 7;              // cells (CellStepDistance) for the watch test

// The bit of a cell in a set (as CellsVisible tests it).
bool TestCellBit(const CellBitset* set, int index) {
    // Index 19 is byte 2, bit 3. A null set, a negative index or one past the set's end reads as
    // not visible.
    return set != nullptr && index >= 0 && static_cast<size_t>(index / 8) < set->size() &&
           (((*set)[static_cast<size_t>(index / 8)] >> (index % 8)) & 1) != 0;
}

bool& RefreshFlag() {
    static bool flag = false;
    return flag;
}

// Must agree with the packing in UpdateCellFireMarks: side 1 with a kind other than 0 gives 14 + 7
// = 21, where vehicle[1] is stored.
int MarkShift(int side, int kind) { return (kind == 0 ? 0 : 14) + 7 * side; }

// A combined mark in its seven bits. Two heavy fires combine to 128 (120 and
// 120 give 128 - 8 x 8 / 128), which seven bits would keep as 0, the mark of a
// cell nobody fires on: the heaviest fire is kept at 127 instead.
uint32_t MarkBits(int value) { return static_cast<uint32_t>(value > 127 ? 127 : value & 0x7F); }

bool IsMarker(const CommandTeam* t) { return t->real == 0; }
bool IsPlacedReal(const CommandTeam* t) { return t->real != 0 && (t->flagsA & kCmdPlaced) != 0; }

bool SameCellOnGrid(const MapPosition& a, const MapPosition& b) {
    return a.IsCellInGrid() && a.cellColumn == b.cellColumn && a.cellRow == b.cellRow;
}

int FireEffectAt(const CommandTeam* t, int targetClass, const MapPosition& at) {
    return ::TeamFireEffect(t, t->commandClass, t->position, nullptr, targetClass, at);
}

// Raises the watch count (flags C bits 20..22, wrapping) and gives the new value.
int RaiseWatchCount(CommandTeam* t) {
    const uint32_t count = ((((t->flagsC & kCmdWatchCount) >> 20) + 1) & 7u);
    t->flagsC = (t->flagsC & ~static_cast<uint32_t>(kCmdWatchCount)) | (count << 20);
    return static_cast<int>(count);
}

// Whether the marker stands for nothing any more (step 4 of the update).
bool MarkerDropped(const CommandTeam* m) {
    const CommandTeamLists& lists = CommandTeamsOf();
    const int side = m->side & 1;
    for (const CommandTeam* f : lists.sideReal[side])
        if (IsPlacedReal(f) && SameCellOnGrid(f->position, m->position)) return true;
    // The count belongs to the watching team, not to the marker, and is not reset here, so it runs
    // on across markers and periods. From 0, the sixth marker that passes the sight and distance
    // tests is dropped, the seventh too, and the eighth wraps the count to 0. The walk stops at
    // the first team to reach 6, leaving later ones unraised.
    for (CommandTeam* e : lists.sideReal[1 - side]) {
        if (!CellsVisible(e->position, m->position, static_cast<int>(e->sightKind), static_cast<int>(m->sightKind)))
            continue;
        if (CellStepDistance(e->position, m->position) >= kMarkerWatchLimit) continue;
        if (RaiseWatchCount(e) >= 6) return true;
    }
    return false;
}

}  // namespace

bool CellThreatRefreshFlag() { return RefreshFlag(); }
void SetCellThreatRefreshFlag(bool value) { RefreshFlag() = value; }

int CellFireMark(const CellAnalysis& cell, int side, int kind) {
    return static_cast<int>((cell.aiFlagsA >> MarkShift(side & 1, kind)) & 0x7Fu);
}

int CellPairMark(int side, const MapPosition& position, int kind) {
    // Needed because CellFireMark masks the side with 1: a side of 2 would otherwise read side 0's
    // mark.
    if (side != 0 && side != 1) return 0;
    const CellAnalysis* a = CellAnalysisOf(position);
    return a != nullptr ? CellFireMark(*a, side, kind) : 0;
}

bool UpdateCellFireMarks() {
    BattleMap& m = CurrentBattleMap();
    const CommandTeamLists& lists = CommandTeamsOf();
    // The teams that add: placed real teams and marker teams, in global
    // order, each with its cell's set (its sight kind against kind 1) and
    // its cell's index, so that CellsVisible(team, cell) is two bit tests.
    struct Adder {
        const CommandTeam* team;
        const CellBitset* set;
        int cell;
        int kind;
    };
    std::vector<Adder> adders;
    adders.reserve(lists.global.size());
    for (const auto& t : lists.global) {
        // The side test also protects the arrays below, which are indexed with 1 - side and have
        // two elements.
        if ((t->side != 0 && t->side != 1) || !(IsMarker(t.get()) || IsPlacedReal(t.get()))) continue;
        const int kind = t->sightKind != 0 ? 1 : 0;
        // The team and set pointers are held through the whole grid walk, so nothing in it may
        // free either.
        adders.push_back({t.get(), GetCellVisibilitySet(t->position, kind, 1), t->position.CellIndex(), kind});
    }
    MapPosition centre;
    for (int row = 0; row < m.cellRows; ++row) {
        for (int column = 0; column < m.cellColumns; ++column) {
            CellAnalysis* a = CellAnalysisAt(column, row);
            if (a == nullptr) continue;
            centre.Set(column, row, -1, 5, nullptr);
            const int index = centre.CellIndex();
            const CellBitset* own[2] = {GetCellVisibilitySet(centre, 0, 1), GetCellVisibilitySet(centre, 1, 1)};
            int foot[2], vehicle[2];
            foot[0] = foot[1] = static_cast<int>(a->meanExposure[0] & 0x7F);
            vehicle[0] = vehicle[1] = static_cast<int>(a->meanExposure[1] & 0x7F);
            bool markerAdded = false;
            for (const Adder& d : adders) {
                const CommandTeam* t = d.team;
                const bool marker = IsMarker(t);
                // At most one marker adds to a cell, both sides taken together: the first in
                // global order that sees it with a foot effect of at least 2. An effect of 1
                // halves to 0 and leaves the turn to the next marker.
                if (marker && markerAdded) continue;
                if (!TestCellBit(d.set, index) && !TestCellBit(own[d.kind], d.cell)) continue;
                const int threatened = 1 - t->side;
                int v = ((t->flagsA & kCmdStartDeployed) && t->commandClass == 4) ? 0 : FireEffectAt(t, 1, centre);
                if (marker) {
                    v /= 2;
                    if (v == 0) continue;
                    markerAdded = true;
                }
                // A marker in a building is halved twice: 40 becomes 20, then 10. The vehicle
                // figure is added without either halving.
                if (t->position.GetBuildingLevel() >= 0) v /= 2;
                // Chances combine rather than add: 64 and 64 give 128 - 64 x 64 / 128 = 96.
                foot[threatened] = CombineChances128(foot[threatened], v);
                vehicle[threatened] = CombineChances128(vehicle[threatened], FireEffectAt(t, 12, centre));
            }
            a->aiFlagsA = (a->aiFlagsA & kFireMarksKept) | MarkBits(foot[0]) | (MarkBits(foot[1]) << 7) |
                          (MarkBits(vehicle[0]) << 14) | (MarkBits(vehicle[1]) << 21);
            // A burning cell ends with no marks whatever was computed, in line with
            // SetCellBurningFlag.
            if (a->aiFlagsC & kCellBurning) a->aiFlagsA &= kFireMarksKept;
        }
    }
    SetCellThreatRefreshFlag(false);
    return true;
}

void UpdateCellThreatDirections(const MapPosition& cell, int side) {
    if (side != 0 && side != 1) return;
    CellAnalysis* a = CellAnalysisOf(cell);
    if (a == nullptr) return;
    const bool setB = side != 0;
    const bool open = cell.CellBuildingLevel() < 0;
    // In a building each enemy marks its direction and the two beside it: d = 0 marks 7, 0 and 1.
    // Collecting them first means a direction is lowered once per call however many enemies look
    // from there, whereas in the open each enemy that sees the cell lowers the codes again.
    bool lower[8] = {};
    for (const CommandTeam* e : CommandTeamsOf().sideReal[1 - side]) {
        if (!CellsVisible(e->position, cell, static_cast<int>(e->sightKind), 1)) continue;
        if (open) {
            DecrementCellDirectionCode(setB, cell, -1);
            continue;
        }
        const int d = cell.DirectionTo(e->position);
        if (d < 0 || d > 7) continue;
        lower[d] = lower[(d + 1) % 8] = lower[(d + 7) % 8] = true;
    }
    if (open) return;
    for (int d = 0; d < 8; ++d)
        if (lower[d]) DecrementCellDirectionCode(setB, cell, d);
}

void UpdateCellMarksPeriodic() {
    // 2. (1. is the commander's tick, UpdateCommandLayerPeriodic.)
    BattleMap& m = CurrentBattleMap();
    MapPosition cell;
    for (int row = 0; row < m.cellRows; ++row) {
        for (int column = 0; column < m.cellColumns; ++column) {
            const CellAnalysis* a = CellAnalysisAt(column, row);
            if (a == nullptr || a->directionCodes == 0) continue;
            cell.SetCell(column, row);
            UpdateCellThreatDirections(cell, 0);
            UpdateCellThreatDirections(cell, 1);
        }
    }
    // 3.
    UpdateSpottedTeams();
    // Step 4 only sets marks, so they are cleared first; one left over from earlier use would get
    // its team freed in step 5.
    MarkAllCommandTeams(false);
    // 4.
    for (const auto& t : CommandTeamsOf().global)
        if (IsMarker(t.get()) && (t->side == 0 || t->side == 1) && MarkerDropped(t.get())) t->flagsC |= kCmdMark;
    // 5. After the walk.
    FreeMarkedCommandTeams();
}
