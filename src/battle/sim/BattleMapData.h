#pragma once
// The battle data of a campaign map as the scenario editor reads it. Least
// form until the battle session exists: no map's data can be read.
#include <string>
#include <vector>

// The map's victory locations (count and names, at most 16).
struct MapLocationList {
    std::vector<std::string> names;
};

// Reads the battle data of campaign map `map` and fills `out` with its
// locations. False when the map's data cannot be read.
bool LoadBattleMapAndTimers(MapLocationList* out, int map, int first, int last);
