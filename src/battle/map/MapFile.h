#pragma once
// The map tile file (<Maps>/<name>.txt) and map loading.
#include <cstdint>
#include <cstdio>
#include <string>

struct BattleMap;

struct MapHeader {
    char mapName[50] = {};
    int16_t width = 0;
    int16_t height = 0;
    int32_t groundType = 0;
    uint8_t headerByte = 0;
};

// The outcome of parsing a tile file: 0 when it is good, else the string id
// of the error (28707 empty, 28573 version, 28705 a first line that is no
// number, a size or bad tile line, 28680 too many tile lines, 28681 too few).
struct MapParseResult {
    int errorId = 0;
    int line = 0;  // 1-based line of the fault (0 when none)
};

// True for a map name that may be joined to the Maps folder: a plain file
// name of at most 49 characters, without separators or "..".
bool IsValidMapName(const std::string& name);

// Finds mapName + ".txt" in the Maps folder (override first). False (and
// outPath empty) when the name is not valid or no folder holds the file.
bool GetMapFilePath(const std::string& mapName, std::string* outPath);

// 1 when read, -1 when the version is neither 10 nor 16 or the file cannot be
// read. Numbers outside their fields' ranges also give -1.
int ReadMapHeader(const std::string& path, MapHeader* header);

// Parses a whole tile file from an open stream into the map (tiles sized,
// element ids checked against map.elements). Never ends the program.
MapParseResult ParseMapTileFile(FILE* stream, BattleMap& map);

// Reads the tile file into the current map and derives every tile. Every
// error is fatal (FatalDataError with the string id formatted with the path).
// Returns 1 when the map is loaded.
int ReadMapFile(const std::string& path);

// Finds and loads a map by name into the current map: the element types from
// the element table, the tile file, the derived values. Returns 1 when loaded.
int LoadBattleMap(const std::string& mapName);
