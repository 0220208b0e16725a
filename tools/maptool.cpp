// Loads a battle map, derives its terrain, builds or reads its line-of-sight
// cache and prints a summary.
//   maptool <game folder> <map name> [--rebuild] [--quiet]
// The map services (control, damage) are subcommands of their own, see
// maptool/MapServicesCommands.h:
//   maptool control --data <game folder> --save <saved game> --map <name> --seed N ...
//   maptool damage --data <game folder> --map <name> --seed N
// The map is <game folder>/Maps/<map name>.txt; the cache is written beside it
// (<map name>.los) when it is missing, stale, or --rebuild is given. A second
// run reads the cache and prints the same summary. The cache is measured with
// a small battle of the game's own teams: per side one team of unit kind 0
// and one of kind 1, two soldiers each (BuildSightProbeBattle).
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "data/DataTables.h"
#include "battle/ai/orders/CellVisibility.h"
#include "battle/map/BattleMap.h"
#include "battle/map/CellAnalysis.h"
#include "battle/map/LosCache.h"
#include "battle/map/MapElements.h"
#include "battle/map/MapFile.h"
#include "battle/map/MapPosition.h"
#include "battle/map/StepCosts.h"
#include "battle/units/SightProbe.h"
#include "core/ResourceLibrary.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "maptool/MapServicesCommands.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "control") == 0) return mapservices::RunControl(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "damage") == 0) return mapservices::RunDamage(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: maptool <game folder> <map name> [--rebuild] [--quiet]\n");
        return 2;
    }
    const std::string game = argv[1], name = argv[2];
    bool rebuild = false, quiet = false;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rebuild") == 0) rebuild = true;
        if (std::strcmp(argv[i], "--quiet") == 0) quiet = true;
    }
    if (!IsValidMapName(name)) {
        std::fprintf(stderr, "maptool: not a map name: %s\n", name.c_str());
        return 2;
    }
    // A data error prints its text and ends the tool with a failure.
    SetProcessExitHook([](int code) { std::exit(code == 0 ? 1 : code); });
    SetMessageBoxAnswerProvider([](const MessageBoxRequest& r) {
        std::fprintf(stderr, "maptool: %s\n", r.text.c_str());
        return kIdOk;
    });
    // The readers' messages are texts of the game's resource file.
    std::string error;
    if (!LoadResourceFile(game + "/" + kResourceFileName, &error)) {
        std::fprintf(stderr, "maptool: %s\n", error.c_str());
        return 1;
    }
    const std::string tables = game + "/Data/Base/";
    if (LoadElementTableFrom(tables + "elements.txt") != 1 || LoadWeaponTableFrom(tables + "weapons.txt") != 1 ||
        LoadVehicleTableFrom(tables + "vehicles.txt") != 1 || LoadSoldierTypeTableFrom(tables + "soldiers.txt") != 1 ||
        LoadTeamTypeTableFrom(0, tables + "alsteams.txt") != 1 || LoadTeamTypeTableFrom(1, tables + "axsteams.txt") != 1) {
        std::fprintf(stderr, "maptool: the type tables could not be loaded\n");
        return 1;
    }
    BattleMap& map = CurrentBattleMap();
    map.hooks.fatalDataError = [](const std::string& text) {
        std::fprintf(stderr, "maptool: %s\n", text.c_str());
        std::exit(1);
    };
    LoadMapElementTypes(map);
    InstallCellVisibilityDecider();
    if (!BuildSightProbeBattle()) {
        std::fprintf(stderr, "maptool: the team tables lack a team of unit kind 0 or 1 on a side\n");
        return 1;
    }
    const std::string base = game + "/Maps/" + name;
    if (ReadMapFile(base + ".txt") != 1) return 1;

    AllocateCellAnalysis();  // sizes the grid, so that the cache file's size can be checked
    const bool hadCache = IsLosCacheCurrent(base + ".los", base + ".txt");
    if (rebuild) map.losRebuildMode = 1;
    const auto start = std::chrono::steady_clock::now();  // profiling only
    const bool ok = InitCellAnalysis(base);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!ok) {
        std::fprintf(stderr, "maptool: no line-of-sight cache for %s\n", name.c_str());
        return 1;
    }
    map.losRebuildMode = 0;

    int building = 0, bridge = 0, impassable = 0, hinder = 0, open = 0;
    for (int t = 0; t < map.tileCount; ++t) {
        const MapTile& tile = MapTileAt(t);
        if (tile.buildingCode != 0) {
            ++building;
        } else if (IsBridgeTile(t)) {
            ++bridge;
        } else if (tile.footMoveValue == 0 || tile.footBlockedSides == 255) {
            ++impassable;
        } else if (tile.hinderFlag) {
            ++hinder;
        } else {
            ++open;
        }
    }
    size_t seen = 0;
    for (const CellAnalysis& a : map.cells) {
        for (const auto& set : a.visibility) {
            if (!set) continue;
            for (uint8_t b : *set) seen += static_cast<size_t>(__builtin_popcount(b));
        }
    }
    std::printf("map %s \"%s\" %dx%d tiles %d\n", name.c_str(), map.mapName.c_str(), map.width, map.height,
                map.tileCount);
    std::printf("terrain open %d hinder %d building %d bridge %d impassable %d\n", open, hinder, building, bridge,
                impassable);
    std::printf("cells %dx%d = %d\n", map.cellColumns, map.cellRows, map.cellColumns * map.cellRows);
    std::printf("cache %zu bytes, visible pairs %zu\n", LosCacheFileSize(), seen);
    if (!quiet) {
        std::fprintf(stderr, "cache %s in %.2f s\n", (hadCache && !rebuild) ? "read" : "built", seconds);
    }
    return 0;
}
