// libFuzzer target: the line-of-sight cache reader and the queries over what it read.
#include <cstdint>

#include "battle/ai/orders/CellVisibility.h"
#include "battle/map/BattleMap.h"
#include "battle/map/CellAnalysis.h"
#include "battle/map/LosCache.h"
#include "battle/map/MapPosition.h"

// Loads the input into a map kept between calls, then asks both visibility queries about mirrored
// cell pairs, whatever the reader made of the bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static BattleMap map;
    static bool ready = false;
    if (!ready) {
        map.elements.assign(1, MapElementType{});
        SetCurrentBattleMap(&map);
        InitEmptyMap(map, 31, 20);  // 10 x 6 cells, a partial column
        AllocateCellAnalysis();
        ready = true;
    }
    ReadLosCache(data, size);
    // Both ranges run one cell past each edge of the 10 x 6 grid, and b mirrors a: (-1, -1) is
    // paired with (10, 6), so both ends lie outside.
    for (int r = -1; r <= 6; ++r) {
        for (int c = -1; c <= 10; ++c) {
            MapPosition a, b;
            a.SetCell(c, r);
            b.SetCell(9 - c, 5 - r);
            for (int k = 0; k < 4; ++k) {
                (void)GetCellVisibleBit(a, b, k / 2, k % 2);
                (void)CellsVisible(a, b, k / 2, k % 2);
            }
        }
    }
    return 0;
}
