#pragma once
// Readers of the campaign world's text files: Campaign.txt and Nations.txt
// (Data/Base), StratMap.txt and the per-map battle data "<map>.btd" (Maps).
// Every format error is a fatal data error with the file's own message.
#include <cstdint>
#include <cstdio>
#include <string>

#include "state/CampaignRules.h"

// Finds Campaign.txt and reads it into gCampaignRules. True when read (also
// for an empty file), false after a reported error.
bool ReadCampaignFile();
int ReadNationsFile();   // 1 or -1
bool ReadStratMapFile();

// The same readers over an open stream; `path` names the file in messages.
bool ReadCampaignRulesFrom(FILE* file, const std::string& path, CampaignRules* rules);
bool ReadNationsFrom(FILE* file, const std::string& path, NationTable* nations);
// StratMap.txt fills gMaps, whose counts the screen-layout sections read.
bool ReadStratMapFrom(FILE* file, const std::string& path);

// The path of a data file of folder kind 0..2: where it was found (override
// first), else where it should have been (for messages).
std::string CampaignDataFilePath(int kind, const char* name);

// One zone of a map's battle data.
struct MapZone {
    char name[64];      // at most 63 characters
    int32_t value;
    uint8_t column;
    uint8_t row;
    uint8_t lastValue;
};
inline constexpr int kMapZones = 16;

// What a .btd file holds. Zones the file does not give stay zero.
struct MapBattleData {
    int32_t btdValue = 0;
    uint8_t mapIndex = 0;
    MapZone zones[kMapZones] = {};
    char mapCode[9] = {};
    std::string text1;
    std::string text2;
};

// Reads "<name of map>.btd" from the maps folder; every output may be null.
// 1 when read; 0 when map is not a campaign map or the file has no first line;
// a file cut short or overwritten past its first line is a fatal data error.
// (The battle description's btdValue is passed as its own field.)
int ReadMapBattleData(int32_t map, int32_t* btdValue, uint8_t* mapIndex, MapZone zones[kMapZones], char* mapCode,
                      std::string* text1, std::string* text2);
bool HasMapBattleData(MapZone zones[kMapZones], int8_t map);
// The zones of campaign map `map` for a display (the scenario editor's
// victory-location dialog): false, and nothing else, when the map or its
// file is missing, cut short or damaged; no fatal error, no other state read.
bool ReadMapZonesQuietly(int32_t map, MapZone zones[kMapZones]);

// The .btd reader over an open stream: 1, or 0 for a file without a first
// line; -1 after the fatal data error "Invalid map battle data." when the
// numbers, the zone lines or the code line are missing or are no numbers.
int ReadMapBattleDataFrom(FILE* file, MapBattleData* out);
// The same; without `fatal` a damaged file gives -1 and no error.
int ReadMapBattleDataFrom(FILE* file, MapBattleData* out, bool fatal);
