#pragma once
// The common start of the battle fuzz targets: the demo tables, the
// recording unit hooks, a battle map made current with its element types and
// unit hooks, and the demo team types each side builds its forces from. A
// fatal data error in the map aborts, so the fuzzer reports it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../../tools/battle_tool/SyntheticForces.h"
#include "DemoTables.h"
#include "battle/map/BattleMap.h"
#include "battle/map/MapElements.h"
#include "battle/units/RecordingUnitHooks.h"
#include "battle/units/UnitMapHooks.h"

namespace fuzzsupport {

// Makes `map` current with the element types and the unit hooks on it.
inline void PrepareBattleMap(BattleMap& map) {
    map.hooks.fatalDataError = [](const std::string&) { std::abort(); };
    SetCurrentBattleMap(&map);
    LoadMapElementTypes(map);
    InstallUnitMapHooks(map);
}

// Each side's foot, vehicle and gun team types by class (-1: the side has none).
struct DemoTeamTypes {
    // Ends the target, side 0 first, when a side has no foot team type (or,
    // with `needVehicle`, no vehicle team type): `message` follows the
    // target's name, with the side for a %d in it.
    void RequireOrAbort(const char* target, const char* message, bool needVehicle = false) const {
        for (int side = 0; side < 2; ++side) {
            if (foot[side] >= 0 && (!needVehicle || vehicle[side] >= 0)) continue;
            std::fprintf(stderr, "%s: ", target);
            std::fprintf(stderr, message, side);
            std::fputc('\n', stderr);
            std::abort();
        }
    }
    int foot[2] = {-1, -1}, vehicle[2] = {-1, -1}, gun[2] = {-1, -1};
};

// The team types of the loaded tables.
inline DemoTeamTypes FindDemoTeamTypes() {
    DemoTeamTypes t;
    for (int side = 0; side < 2; ++side) {
        t.foot[side] = synthetic::FindTeamType(side, 0, 12, false);
        t.vehicle[side] = synthetic::FindTeamType(side, 22, 38, true);
        t.gun[side] = synthetic::FindTeamType(side, 13, 21, true);
    }
    return t;
}

// The demo tables, the hooks and one battle map, made current.
struct BattleSetup {
    explicit BattleSetup(const char* target) {
        LoadDemoTablesOrAbort(target);
        hooks.Install();
        PrepareBattleMap(map);
        types = FindDemoTeamTypes();
    }
    RecordingUnitHooks hooks;
    BattleMap map;
    DemoTeamTypes types;
};

}  // namespace fuzzsupport
