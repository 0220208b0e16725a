// Fuzzes the path planner on maps built from the input: size, element kinds,
// heights, exposure and the query. Every search must end, never touch memory
// outside the map, and agree with the reference planner exactly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <random>

#include "../tests/battle/ai/support/ReferencePathPlanner.h"
#include "../tests/battle/ai/support/RoutingMaps.h"
#include "battle/ai/routing/PathPlanner.h"
#include "battle/ai/routing/RouteRecord.h"

namespace {

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t Byte() { return at < size ? data[at++] : 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        InitAngleTables();
        InitGeometryTables();
        ready = true;
    }
    if (size < 12) return 0;
    Reader in{data, size};
    static BattleMap map;
    SetCurrentBattleMap(&map);
    const int w = 4 + in.Byte() % 21, h = 4 + in.Byte() % 21;
    InitEmptyMap(map, w, h);
    map.elements = routingtest::RoutingElements();
    static const int kKinds[8] = {routingtest::kOpen,   routingtest::kRough, routingtest::kWoods,
                                  routingtest::kWater,  routingtest::kHazard, routingtest::kStony,
                                  routingtest::kDeck,   routingtest::kApproach};
    for (MapTile& t : map.tiles) {
        const uint8_t b = in.Byte();
        for (int e = 0; e < 16; ++e) {
            t.elementId[e] = static_cast<int16_t>(kKinds[((b >> (e % 3)) + e * (b & 1)) % 8]);
            t.elementHeight[e] = static_cast<uint8_t>((b >> 5) & 3);
        }
    }
    std::mt19937 rng(in.Byte());
    routingtest::FinishRoutingMap(map, rng, in.Byte() % 2 ? 300 : 0);
    const int tiles = map.tileCount;
    const int mobility = in.Byte() % 6;
    const int kind = in.Byte() % 5;
    MapPosition s, g;
    s.SetTile((in.Byte() * 256 + in.Byte()) % tiles, in.Byte() % 16, nullptr);
    g.SetTile((in.Byte() * 256 + in.Byte()) % tiles, in.Byte() % 16, nullptr);
    std::vector<MapPosition> wps;
    for (int k = 0, n = in.Byte() % 3; k < n; ++k) {
        MapPosition p;
        p.SetTile((in.Byte() * 7) % tiles, 5, nullptr);
        wps.push_back(p);
    }
    if (!wps.empty()) wps.push_back(g);
    auto r1 = MakeRouteRecord(s, kind, nullptr, 0, mobility, mobility == 0 ? 1 : 10, g, wps, false);
    auto r2 = MakeRouteRecord(s, kind, nullptr, 0, mobility, mobility == 0 ? 1 : 10, g, wps, false);
    PathPlanner fast;
    ReferencePathPlanner ref;
    fast.Start(r1.get(), false);
    ref.Start(r2.get());
    for (int i = 0; i < 16 && !fast.Step(r1.get()); ++i) {}
    for (int i = 0; i < 16 && !ref.Step(r2.get()); ++i) {}
    if (fast.State() != ref.state || fast.NodesExpanded() != ref.nodesTaken || fast.Path().size() != ref.path.size() ||
        fast.LastGoalCost() != ref.lastGoalCost || fast.GoalElement() != ref.goalElement)
        std::abort();
    // Every point the search reached by an ordinary step (the leg starts are
    // the record's own places) lies on an element the mover can enter. The
    // far end of a bridge crossing is where the crossing's length ends, the
    // first point past the bridge tiles, and is exempt.
    const int column = PathCostColumn(mobility);
    auto pastBridge = [&](int tile) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int x = tile % w + dx, y = tile / w + dy;
                if (x >= 0 && y >= 0 && x < w && y < h && (map.tiles[static_cast<size_t>(y * w + x)].flags & kTileBridge))
                    return true;
            }
        return false;
    };
    for (const PathStepEntry& e : fast.Path()) {
        if (e.waypoint != 0 || pastBridge(e.tile)) continue;
        if (!CanColumnEnterElement(e.tile, e.element, column, true)) std::abort();
    }
    for (size_t i = 0; i < ref.path.size(); ++i) {
        if (fast.Path()[i].tile != ref.path[i].tile || fast.Path()[i].element != ref.path[i].element ||
            fast.Path()[i].waypoint != ref.path[i].waypoint)
            std::abort();
    }
    SetCurrentBattleMap(nullptr);
    return 0;
}
