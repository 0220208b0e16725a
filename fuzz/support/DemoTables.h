#pragma once
// The demo type tables and the two nations (0 on side 0, 1 on side 1) for the
// battle fuzz targets. The tables come from $VARNOK_GAME_DIR/Data/Base/ or,
// without it, from the source tree's data kit. A missing table ends the
// target with its name; a fatal data error inside the program aborts, so the
// fuzzer reports it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/DataTables.h"
#include "data/Nations.h"
#include "platform/process.h"

namespace fuzzsupport {

inline std::string DemoTablesDir() {
    if (const char* game = std::getenv("VARNOK_GAME_DIR")) return std::string(game) + "/Data/Base/";
    std::string here = __FILE__;
    return here.substr(0, here.rfind('/')) + "/../../data/game/Data/Base/";
}

inline void LoadDemoTablesOrAbort(const char* target) {
    SetProcessExitHook([](int) { std::abort(); });
    const std::string base = DemoTablesDir();
    if (LoadElementTableFrom(base + "elements.txt") != 1 || LoadWeaponTableFrom(base + "weapons.txt") != 1 ||
        LoadVehicleTableFrom(base + "vehicles.txt") != 1 || LoadSoldierTypeTableFrom(base + "soldiers.txt") != 1 ||
        LoadTeamTypeTableFrom(0, base + "alsteams.txt") != 1 || LoadTeamTypeTableFrom(1, base + "axsteams.txt") != 1) {
        std::fprintf(stderr, "%s: the demo tables are not in %s\n", target, base.c_str());
        std::abort();
    }
    gNations = NationTable{};
    gNations.count = 2;
    gNations.nations[0].side = 0;
    gNations.nations[1].side = 1;
}

}  // namespace fuzzsupport
