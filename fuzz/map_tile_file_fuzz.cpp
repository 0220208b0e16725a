// libFuzzer target: the map tile file reader, then the terrain derivation of
// whatever it accepts.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "battle/map/BattleMap.h"
#include "battle/map/MapFile.h"
#include "battle/map/TileTerrain.h"

// Parses the input through an in-memory stream into one map kept between calls, and derives the
// terrain of its tiles only when the parse reports no error.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static BattleMap map;
    static bool ready = false;
    if (!ready) {
        map.elements.assign(400, MapElementType{});
        // The remainders vary the values from type to type: type 9 gets height class 1, floor
        // level 0, foot cost 16 and tree type 1.
        for (size_t i = 0; i < map.elements.size(); ++i) {
            MapElementType& t = map.elements[i];
            t.heightClass = static_cast<uint8_t>(i % 4);
            t.floorLevel = static_cast<uint8_t>(i % 3);
            t.flags = static_cast<uint32_t>(i * 2654435761u) & 0x3FFFF;
            t.footCost[1] = static_cast<int>(i % 5) * 4;
            for (int k = 0; k < 5; ++k) t.classCost[k] = static_cast<int>((i + k) % 6) * 3;
            t.valueC = static_cast<int>(i % 20);
            t.valueD = static_cast<int>(i % 7);
            t.valueE = static_cast<int>(i % 50);
            t.treeType = (i % 9 == 0) ? 1 : -1;
        }
        map.hooks.onTileTerrainChanged = nullptr;
        SetCurrentBattleMap(&map);
        ready = true;
    }
    if (size == 0) return 0;
    // fmemopen takes a non-const buffer, so the stream works on a copy of the input.
    std::vector<uint8_t> copy(data, data + size);
    FILE* f = fmemopen(copy.data(), copy.size(), "rb");
    if (f == nullptr) return 0;
    const MapParseResult r = ParseMapTileFile(f, map);
    std::fclose(f);
    // The cap of 400 tiles bounds the derivation work for one input.
    if (r.errorId == 0 && map.tileCount <= 400) DeriveAllTiles();
    return 0;
}
