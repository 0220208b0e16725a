#pragma once
// battle_tool path: one path search on a game map, printed.
//
//   battle_tool path --data <game folder> --save <saved game> --map <name>
//                    --from X,Y[,E] --to X,Y[,E] --class C [--kind K]
//       Loads the tables, the save and the map (as `units` does), then
//       searches a path for a team of command class C (0..20) with route kind
//       K (0..4, default 1) from tile (X, Y) element E (default 5) to the
//       other place, with the routing clock that does not move (one Step
//       call). Prints the map's bridge tiles, the search's figures and the
//       path's entries as x,y.element with a '*' on leg ends.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "DemoBattle.h"
#include "battle/ai/routing/PathPlanner.h"
#include "battle/ai/routing/RouteRecord.h"
#include "battle/map/BattleMap.h"
#include "data/UnitClasses.h"

namespace pathrun {

inline int Usage() {
    std::fprintf(stderr,
                 "usage: battle_tool path --data <game folder> --save <saved game> --map <name> --from X,Y[,E] "
                 "--to X,Y[,E] --class C [--kind K]\n");
    return 2;
}

inline bool ParsePlace(const char* text, int out[3]) {
    std::vector<int> v;
    const std::string s(text);
    if (mapservices::ParseList(s, 3, 0, 119, &v)) {
        if (v[2] > 15) return false;
    } else if (mapservices::ParseList(s, 2, 0, 119, &v)) {
        v.push_back(5);
    } else {
        return false;
    }
    for (int i = 0; i < 3; ++i) out[i] = v[static_cast<size_t>(i)];
    return true;
}

inline int Run(int argc, char** argv) {
    std::string data, save, map;
    int from[3] = {-1, -1, 5}, to[3] = {-1, -1, 5};
    int cls = -1, kind = 1;
    bool haveFrom = false, haveTo = false;
    for (int i = 2; i < argc; ++i) {
        const char* a = argv[i];
        if (i + 1 >= argc) return Usage();
        const char* v = argv[++i];
        if (std::strcmp(a, "--data") == 0) data = v;
        else if (std::strcmp(a, "--save") == 0) save = v;
        else if (std::strcmp(a, "--map") == 0) map = v;
        else if (std::strcmp(a, "--from") == 0) haveFrom = ParsePlace(v, from);
        else if (std::strcmp(a, "--to") == 0) haveTo = ParsePlace(v, to);
        else if (std::strcmp(a, "--class") == 0) {
            if (!mapservices::ParseInt(v, 0, 20, &cls)) return Usage();
        } else if (std::strcmp(a, "--kind") == 0) {
            if (!mapservices::ParseInt(v, 0, 4, &kind)) return Usage();
        } else {
            return Usage();
        }
    }
    if (data.empty() || save.empty() || map.empty() || !haveFrom || !haveTo || cls < 0) return Usage();
    if (!SetUpToolGame(data, "battle_tool")) return 1;
    CurrentBattleMap().hooks.fatalDataError = [](const std::string& text) {
        std::fprintf(stderr, "battle_tool: %s\n", text.c_str());
        std::exit(1);
    };
    if (demobattle::LoadBattle(save, map, 1, "battle_tool") < 0) return 1;
    const BattleMap& m = CurrentBattleMap();
    if (from[0] >= m.width || from[1] >= m.height || to[0] >= m.width || to[1] >= m.height) {
        std::fprintf(stderr, "battle_tool: a place lies outside the %dx%d map\n", m.width, m.height);
        return 1;
    }
    std::printf("map %s %dx%d; bridge tiles:", map.c_str(), m.width, m.height);
    for (int t = 0; t < m.tileCount; ++t) {
        if (m.tiles[static_cast<size_t>(t)].flags & kTileBridge) std::printf(" %d,%d", t % m.width, t / m.width);
    }
    std::printf("\n");
    MapPosition s, g;
    s.SetTileXY(from[0], from[1], from[2], nullptr);
    g.SetTileXY(to[0], to[1], to[2], nullptr);
    const int mobility = GetMobilityClass(cls);
    auto record = MakeRouteRecord(s, kind, nullptr, 0, mobility, cls, g, {}, false);
    std::printf("class %d mobility %d cost column %d kind %d weights %d,%d\n", cls, mobility,
                PathCostColumn(mobility), kind, record->distanceWeight, record->exposureWeight);
    PathPlanner planner;
    if (!planner.Start(record.get(), false)) {
        std::printf("refused\n");
        return 1;
    }
    int steps = 1;
    while (!planner.Step(record.get())) ++steps;
    std::printf("steps %d nodes %lld goal cost %lld straight %lld entries %d\n", steps,
                static_cast<long long>(planner.NodesExpanded()), static_cast<long long>(planner.LastGoalCost()),
                static_cast<long long>(planner.StraightCost()), planner.PathLength());
    if (!planner.HasResult()) {
        std::printf("no path\n");
        return 3;
    }
    for (const PathStepEntry& e : planner.Path()) {
        std::printf("%d,%d.%d%s\n", e.tile % m.width, e.tile / m.width, e.element, e.waypoint ? " *" : "");
    }
    return 0;
}

}  // namespace pathrun
