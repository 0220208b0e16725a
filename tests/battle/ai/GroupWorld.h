#pragma once
// The order tests' small battle with the map's cell analysis built, for the
// AI groups' routes, target searches and anchors.
#include "OrderWorld.h"
#include "battle/map/CellAnalysis.h"

namespace ordertest {

struct GroupWorld : OrderWorld {
    GroupWorld() {
        AllocateCellAnalysis();
        BuildCellAnalysis();
    }
    ~GroupWorld() { FreeCellAnalysis(); }
    // After a change of the map's tiles: derived again and the cells rebuilt.
    void Rebuild() {
        f.map.Derive();
        BuildCellAnalysis();
    }
};

}  // namespace ordertest
