#include "battle/ai/CellVisibility.h"

#include "battle/map/LosCache.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/MapPosition.h"
#include "battle/units/TeamLineOfSight.h"

namespace {

bool TestBit(const CellBitset* set, int index) {
    return set != nullptr && index >= 0 && static_cast<size_t>(index / 8) < set->size() &&
           ((*set)[static_cast<size_t>(index / 8)] >> (index % 8)) & 1;
}

bool Hidden(const MapPosition& cell) {
    const CellAnalysis* a = CellAnalysisOf(cell);
    return a != nullptr && (a->aiFlagsB & 1u);
}

}  // namespace

bool DecideCellPairVisible(CellBitset* set, const MapPosition& o, const MapPosition& t, int observerKind,
                           int targetKind, const SightTeam& viewer, const SightTeam& target) {
    const int ti = t.CellIndex();
    if (TestBit(set, ti)) return true;
    bool visible = false;
    if (o.CellDistance(t) <= 1) {
        visible = true;
    } else if ((observerKind != 0) != (targetKind != 0)) {
        visible = TestBit(GetCellVisibilitySet(o, 0, 0), ti);
    } else if (observerKind != 0 && targetKind != 0) {
        visible = TestBit(GetCellVisibilitySet(o, 0, 0), ti) || TestBit(GetCellVisibilitySet(o, 0, 1), ti) ||
                  TestBit(GetCellVisibilitySet(o, 1, 0), ti);
    }
    if (!visible) {
        // The two cells beside t on o's side: when both are hidden from o,
        // so is t.
        const int d = t.DirectionTo(o);
        bool bothHidden = false;
        if (d >= 0 && d <= 7) {
            MapPosition left(t), right(t);
            const bool l = left.StepCell((d + 7) % 8), r = right.StepCell((d + 1) % 8);
            bothHidden = l && r && Hidden(left) && Hidden(right);
        }
        visible = !bothHidden && TeamLineOfSight(viewer, o, target, t);
    }
    if (!visible) {
        if (CellAnalysis* a = CellAnalysisOf(t)) a->aiFlagsB |= 1u;
        return false;
    }
    SetCellVisibleBoth(o, t, true, observerKind, targetKind);
    return true;
}

bool CellsVisible(const MapPosition& a, const MapPosition& b, int observerKind, int targetKind) {
    return TestBit(GetCellVisibilitySet(a, observerKind, targetKind), b.CellIndex()) ||
           TestBit(GetCellVisibilitySet(b, observerKind, targetKind), a.CellIndex());
}
