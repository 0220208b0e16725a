/*
 * Finds a map's text file by name, checks it strictly and fills the current battle map from it.
 * LoadBattleMap runs the steps in a fixed order: path, element types, vehicle size hook, weather,
 * tiles, then the cells' side flags. ParseMapTileFile reports the first problem as a message id
 * with a line number, and ReadMapFile turns that into a fatal data error after freeing the tiles.
 * ReadMapHeader reads just the leading lines and leaves the current map alone.
 */
#include "battle/map/MapFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/FileLayer.h"
#include "core/ResourceLibrary.h"
#include "core/TextFile.h"
#include "battle/map/BattleMap.h"
#include "battle/map/ControlCells.h"
#include "state/GameState.h"
#include "battle/map/MapElements.h"
#include "battle/map/TileTerrain.h"

namespace {

constexpr int kLineLength = 1024;

struct LineReader {
    explicit LineReader(FILE* s) : stream(s) {}
    FILE* stream;
    int lineNumber = 0;
    char buffer[kLineLength] = {};
    bool overLong = false;

    // The next non-comment line without its line end (CR and LF stripped);
    // false at the end of the file.
    bool Next() {
        overLong = false;
        if (ReadDataLine(buffer, kLineLength, stream, &overLong) <= 0) return false;
        // Counts the lines handed out, so comment lines passed over by ReadDataLine are not in the
        // number.
        ++lineNumber;
        size_t n = std::strlen(buffer);
        while (n > 0 && (buffer[n - 1] == '\n' || buffer[n - 1] == '\r')) buffer[--n] = '\0';
        return true;
    }
};

// A decimal number read wide: the value and whether a number was there at all.
bool ParseWide(const char* text, long long* out, const char** end) {
    // strtoll reports overflow through errno alone, so it has to be cleared first. On failure out
    // and end keep their old values.
    errno = 0;
    char* e = nullptr;
    const long long v = std::strtoll(text, &e, 10);
    if (e == text || errno == ERANGE) return false;
    *out = v;
    if (end != nullptr) *end = e;
    return true;
}

// Text after the number is ignored: "16 x" reads as 16.
bool ParseLineNumber(const char* line, long long* out) { return ParseWide(line, out, nullptr); }

bool IsBlank(const char* s) {
    for (; *s; ++s) {
        if (*s != ' ' && *s != '\t' && *s != '\r' && *s != '\n') return false;
    }
    return true;
}

}  // namespace

// Keeps a map name inside the maps folder: separators, "..", control characters and names over 49
// bytes are refused before a path is built.
bool IsValidMapName(const std::string& name) {
    if (name.empty() || name.size() > 49) return false;
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return false;
    if (name.find("..") != std::string::npos) return false;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F) return false;
    }
    return IsPlainFileName(name.c_str());
}

bool GetMapFilePath(const std::string& mapName, std::string* outPath) {
    outPath->clear();
    if (!IsValidMapName(mapName)) return false;
    const std::string file = mapName + ".txt";
    if (!FindGameFile(outPath, kFolderKindMaps, file.c_str())) {
        outPath->clear();
        return false;
    }
    return true;
}

int ReadMapHeader(const std::string& path, MapHeader* header) {
    FILE* f = FOpenChecked(path.c_str(), "rb", true);
    if (f == nullptr) return -1;
    LineReader r(f);
    long long version = 0;
    if (!r.Next() || !ParseLineNumber(r.buffer, &version) || (version != 10 && version != 16)) {
        FClose(f);
        return -1;
    }
    *header = MapHeader{};
    if (r.Next()) std::memcpy(header->mapName, r.buffer, strnlen(r.buffer, 49));
    long long values[4] = {};
    // A missing or unreadable line counts as 0. For width and height that fails the range check
    // below; for the ground type and the header byte 0 is accepted.
    for (long long& v : values) {
        if (!r.Next() || !ParseLineNumber(r.buffer, &v)) v = 0;
    }
    FClose(f);
    if (values[0] < 1 || values[0] > kMaxMapSide || values[1] < 1 || values[1] > kMaxMapSide) return -1;
    if (values[2] < INT32_MIN || values[2] > INT32_MAX) return -1;
    header->width = static_cast<int16_t>(values[0]);
    header->height = static_cast<int16_t>(values[1]);
    header->groundType = static_cast<int32_t>(values[2]);
    header->headerByte = static_cast<uint8_t>(values[3]);
    return 1;
}

// Expects version, name, width, height, ground type and header byte on lines of their own, then a
// line starting with '&', then one row per tile. The map's element types must be loaded
// beforehand, because ids are checked against their number.
MapParseResult ParseMapTileFile(FILE* stream, BattleMap& map) {
    MapParseResult result;
    LineReader r(stream);
    auto fail = [&](int id) {
        result.errorId = id;
        result.line = r.lineNumber;
        return result;
    };
    long long version = 0;
    // No line at all: an empty file; a first line that is no number: a damaged one.
    if (!r.Next()) return fail(28707);
    if (!ParseLineNumber(r.buffer, &version)) return fail(28705);
    if (version != 10 && version != 16) return fail(28573);
    if (!r.Next()) return fail(28705);  // the name line
    map.mapName.assign(r.buffer, strnlen(r.buffer, 49));
    long long width = 0, height = 0;
    if (!r.Next() || !ParseLineNumber(r.buffer, &width) || width < 1 || width > kMaxMapSide) return fail(28705);
    if (!r.Next() || !ParseLineNumber(r.buffer, &height) || height < 1 || height > kMaxMapSide) return fail(28705);
    const long long tileCount = width * height;
    if (tileCount < 1 || tileCount > kMaxTileCount) return fail(28705);
    long long groundType = 0, headerByte = 0;
    // Unlike the sizes, a bad ground type or header byte does not fail the load but becomes 0.
    if (r.Next() && !ParseLineNumber(r.buffer, &groundType)) groundType = 0;
    if (r.Next() && !ParseLineNumber(r.buffer, &headerByte)) headerByte = 0;

    // Creates the tiles that the rows below write into by index, so it has to follow the size
    // checks.
    InitEmptyMap(map, static_cast<int>(width), static_cast<int>(height));
    map.groundType = (groundType >= INT32_MIN && groundType <= INT32_MAX) ? static_cast<int32_t>(groundType) : 0;
    map.headerByte = static_cast<uint8_t>(headerByte);

    bool ampersand = false;
    // Lines between the header and the '&' are skipped unread.
    while (r.Next()) {
        if (r.buffer[0] == '&') {
            ampersand = true;
            break;
        }
    }
    if (!ampersand) return fail(28681);

    const long long elementCount = static_cast<long long>(map.elements.size());
    long long n = 0;
    while (r.Next()) {
        // A row cut at the buffer's end could finish in the middle of a number and still parse, so
        // it is refused.
        if (r.overLong) return fail(28705);
        if (IsBlank(r.buffer)) continue;
        // Reached by a non-blank line after the last tile; trailing blank lines are tolerated.
        if (n == tileCount) return fail(28680);
        long long values[33];
        const char* at = r.buffer;
        // A row holds 33 numbers: the tile's index, 16 element ids and 16 heights. Each call moves
        // the read position past the number it took.
        for (long long& v : values) {
            if (!ParseWide(at, &v, &at)) return fail(28705);
        }
        if (!IsBlank(at)) return fail(28705);
        // Rows must run 0, 1, 2 and so on without gaps or repeats.
        if (values[0] != n) return fail(28705);
        MapTile& tile = map.tiles[static_cast<size_t>(n)];
        for (int e = 0; e < 16; ++e) {
            const long long id = values[1 + e];
            if (id < 0 || id >= elementCount) return fail(28705);
            tile.elementId[e] = static_cast<int16_t>(id);
        }
        for (int e = 0; e < 16; ++e) {
            const long long h = values[17 + e];
            // 255 fits the byte but is refused as a height.
            if (h < 0 || h > 254) return fail(28705);
            tile.elementHeight[e] = static_cast<uint8_t>(h);
        }
        ++n;
        if (map.hooks.yieldBattleFrame) map.hooks.yieldBattleFrame();
    }
    if (n != tileCount) return fail(28681);
    return result;
}

int ReadMapFile(const std::string& path) {
    BattleMap& m = CurrentBattleMap();
    FILE* f = FOpenChecked(path.c_str(), "rb", true);
    if (f == nullptr) return 0;
    const MapParseResult r = ParseMapTileFile(f, m);
    FClose(f);
    if (r.errorId != 0) {
        std::string text = path;
        switch (r.errorId) {
            case 28573: text = FormatStringRef(28573, {path}); break;
            case 28707: text = FormatStringRef(28707, {path}); break;
            case 28680: text = FormatStringRef(28680, {path}); break;
            case 28681: text = FormatStringRef(28681, {path}); break;
            default: text = FormatStringRef(28705, {path}); break;
        }
        // The tiles may be partly filled at this point, so they are dropped before the error hook
        // runs.
        FreeBattleMapTiles();
        m.hooks.fatalDataError(text);
        return 0;
    }
    DeriveAllTiles();
    return 1;
}

int LoadBattleMap(const std::string& mapName) {
    BattleMap& m = CurrentBattleMap();
    std::string path;
    if (!GetMapFilePath(mapName, &path)) {
        // The file layer's cannot-open message names the map that was asked for.
        const char* folder = GetFolderKindPath(kFolderKindMaps);
        const std::string wanted = std::string(folder != nullptr ? folder : ".") + "/" +
                                   (IsValidMapName(mapName) ? mapName : std::string("?")) + ".txt";
        FILE* f = FOpenChecked(wanted.c_str(), "rb", true);
        if (f != nullptr) FClose(f);
        return 0;
    }
    // Must come before ReadMapFile: with an empty element list the first tile row would already
    // fail.
    LoadMapElementTypes(m);
    // A hook that is already set is kept.
    if (!m.hooks.vehicleTypeSize) m.hooks.vehicleTypeSize = VehicleTypeSizeOf;
    // The battle is fought in the game's current weather (night, haze, the
    // seasonal ground the tiles are derived with); without a game 0.
    const GameState* game = GameStateHolder::Current();
    m.weatherCode = game != nullptr ? game->campaign.weather : 0;
    if (ReadMapFile(path) != 1) return 0;
    // The cells' side flags from the battle's grid (neutral: both sides may be there).
    if (game != nullptr) SetCellFlagsFromGrid(game->campaign.params.battleGrid);
    return 1;
}
