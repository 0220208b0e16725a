// Nations.txt, StratMap.txt and the per-map battle data (.btd).
#include <cstring>
#include <string>

#include "core/CheckedFormat.h"
#include "core/Errors.h"
#include "core/FatalDataError.h"
#include "core/FileLayer.h"
#include "core/ResourceLibrary.h"
#include "core/TextFile.h"
#include "state/CampaignFiles.h"
#include "state/DataLineFields.h"
#include "state/StratMapSections.h"

namespace {
constexpr int kLineLength = 4096;

// Gives the message and returns false, so a bool reader can report and leave in one statement.
bool Fail(const std::string& text) {
    FatalDataError(text);
    return false;
}

// Whether the line begins with a number (spaces, a sign, a digit), as the
// count lines are read.
bool StartsWithNumber(const char* line) {
    while (*line == ' ' || *line == '\t') ++line;
    // A sign alone is not enough; a digit must follow. "-3" passes here and is left to the
    // caller's range check.
    if (*line == '+' || *line == '-') ++line;
    return *line >= '0' && *line <= '9';
}

// Cuts trailing line feeds and carriage returns in any mix, so lines ending in either style come
// out alike.
void StripLineEnd(char* line) {
    size_t n = std::strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
}
}  // namespace

// --- Nations.txt ----------------------------------------------------------------

bool ReadNationsFrom(FILE* file, const std::string& path, NationTable* out) {
    // Everything is gathered in a local table and copied to *out at the end, so a failed read
    // leaves the caller's nations as they were. The file holds a line for each nation first, then
    // a second block of numbering lines in the same order.
    char line[kLineLength];
    NationTable table;
    // A missing line counts as 0 and so falls into the same error as a bad count.
    const int count = ReadDataLine(line, sizeof line, file) > 0 ? ParseIntSaturated(line) : 0;
    if (count < 1 || count > kMaxNations) return Fail(FormatText("Invalid number of nationalities in file %s.", {path}));
    table.count = count;
    for (int n = 0; n < count; ++n) {
        NationRecord& rec = table.nations[n];
        int side = -1, r[6] = {};
        char code[4] = {};
        // Stays 0 when no line could be read, so a short file and a malformed line end in the same
        // message.
        int fields = 0;
        if (ReadDataLine(line, sizeof line, file) > 0)
            fields = std::sscanf(line, "%d\t%3s\t%d\t%d\t%d\t%d\t%d\t%d", &side, code, &r[0], &r[1], &r[2], &r[3], &r[4],
                                 &r[5]);
        // The code becomes part of file names (the names file, voice banks).
        if (fields < 8 || !IsPlainFileStem(code, 3))
            return Fail(FormatText("Error reading nation %d in file %s.", {n, path}));
        if (side != 0 && side != 1)
            return Fail(FormatText("Invalid side value %d for nation %d in file %s.", {side, n, path}));
        rec.side = static_cast<uint8_t>(side);
        std::memcpy(rec.code, code, sizeof rec.code);
        // Rank values are cut to 8 bits without a range check: 300 would be stored as 44.
        for (int k = 0; k < 6; ++k) rec.rankTable[k] = static_cast<uint8_t>(r[k]);
    }
    for (int n = 0; n < count; ++n) {
        NationRecord& rec = table.nations[n];
        if (ReadDataLine(line, sizeof line, file) == 0)
            return Fail(FormatText("Error reading unit numbering for nation %d in file %s.", {n, path}));
        // The last word must not keep the line end.
        StripLineEnd(line);
        std::vector<std::string> fields = SplitTabFields(line);
        // The unit names start at the third column; the first two must be present but are not
        // used. Extra columns at the end are ignored.
        if (fields.size() < 2 + kNationUnitNames)
            return Fail(FormatText("Error reading unit numbering for nation %d in file %s.", {n, path}));
        for (int k = 0; k < kNationUnitNames; ++k)
            CopyBounded(rec.unitNames[k], sizeof rec.unitNames[k], fields[2 + k].c_str());
    }
    *out = table;
    return true;
}

int ReadNationsFile() {
    const std::string path = CampaignDataFilePath(kFolderKindBase, "Nations.txt");
    DataFileScope scope(path);
    FILE* f = FOpenChecked(path.c_str(), "r", true);
    // Fail returns false, so this always gives -1 after the message.
    if (!f) return Fail(FormatStringRef(28465, {path})) ? 1 : -1;
    bool ok = ReadNationsFrom(f, path, &gNations);
    FClose(f);
    return ok ? 1 : -1;
}

// --- StratMap.txt ---------------------------------------------------------------------

bool ReadStratMapFrom(FILE* file, const std::string& path) {
    char line[kLineLength];
    // Both globals are emptied first and then filled in place, so a read that fails midway leaves
    // the part read so far, unlike ReadNationsFrom.
    ResetMapTable(&gMaps);
    gStratMapLayout = StratMapLayout{};
    // A file without a data line is an empty or cut copy; a count line that is
    // no number a damaged one: each is said as it is, never as a count of 0.
    if (ReadDataLine(line, sizeof line, file) <= 0)
        return Fail(FormatText("The file %s is empty: it has no line with the number of maps.", {path}));
    if (!StartsWithNumber(line))
        return Fail(FormatText("The file %s is damaged: its first line should give the number of maps (1 to %d).",
                               {path, kMaxMaps}));
    const int count = ParseIntSaturated(line);
    // The upper bound protects the fixed name and connection tables indexed below.
    if (count < 1 || count > kMaxMaps) return Fail(FormatText("Invalid number of %d maps in %s.", {count, path}));
    for (int m = 0; m < count; ++m) {
        // Eight characters and the terminator. The zero fill gives the copy of all nine bytes
        // defined contents for shorter names.
        char name[9] = {};
        // Map names become file names ("<name>.btd", "<name>.txt").
        if (ReadDataLine(line, sizeof line, file) == 0 || std::sscanf(line, "%8s", name) != 1 ||
            !IsPlainFileStem(name, 8))
            return Fail(FormatText("Error reading map names in file %s.", {path}));
        std::memcpy(gMaps.names[m], name, sizeof name);
    }
    // Set after the last name is accepted and before the section readers run, since they take
    // their number of lines per map from it.
    gMaps.count = count;
    // The readers share the file position, so their order must be the file's order. The chain
    // stops at the first failure, whose reader has already given the message.
    if (!ReadStrategicScreenTexts(file) || !ReadStrategicTintColors(file) || !ReadStrategicCenterCoords(file))
        return false;

    if (ReadDataLine(line, sizeof line, file) == 0)
        return Fail(FormatText("Error reading start map connections in file %s.", {path}));
    const int connections = ParseIntSaturated(line);
    if (connections < 1 || connections > kMaxConnections)
        return Fail(FormatText("Invalid number of %d connections in %s.", {connections, path}));
    // -1 marks two maps without a connection; 0 could not serve, being the first connection's
    // number.
    for (auto& row : gMaps.connectionOf)
        for (auto& c : row) c = -1;
    for (int i = 0; i < connections; ++i) {
        int a = -1, b = -1;
        // Map numbers count from 0, and both are checked before they index connectionOf.
        if (ReadDataLine(line, sizeof line, file) == 0 || std::sscanf(line, "%d, %d", &a, &b) != 2 || a < 0 ||
            a >= count || b < 0 || b >= count)
            return Fail(FormatText("Error reading map connection %d in file %s.", {i, path}));
        gMaps.connections[i][0] = static_cast<uint8_t>(a);
        gMaps.connections[i][1] = static_cast<uint8_t>(b);
        // Entered both ways round, so a lookup need not know the order in the file: connection 4
        // between maps 2 and 7 sets [2][7] and [7][2] to 4. If a pair is listed twice, the later
        // number stays.
        gMaps.connectionOf[a][b] = gMaps.connectionOf[b][a] = static_cast<int16_t>(i);
    }
    // The arrow section has its lines per connection, so this count must be set before the readers
    // below are called.
    gMaps.connectionCount = connections;
    return ReadStrategicArrowCoords(file) && ReadStrategicOffsetCoords(file) && ReadEditorBGLayout(file) &&
           ReadStratMapTileLayout(file) && ReadMapScreenCoords(file);
}

bool ReadStratMapFile() {
    const std::string path = CampaignDataFilePath(kFolderKindMaps, "StratMap.txt");
    DataFileScope scope(path);
    FILE* f = FOpenChecked(path.c_str(), "r", false);
    if (!f) return Fail(FormatStringRef(28465, {path}));
    // The result is kept so that the file is closed on success and failure alike.
    bool ok = ReadStratMapFrom(f, path);
    FClose(f);
    return ok;
}

// --- map battle data (.btd) --------------------------------------------------------------

int ReadMapBattleDataFrom(FILE* file, MapBattleData* out) { return ReadMapBattleDataFrom(file, out, true); }

// Returns 1 for a complete file, 0 for one without a data line and -1 for a damaged one. *out
// receives the defaults on 0 and the data on 1; on -1 it is not written, because values gather in
// d first.
int ReadMapBattleDataFrom(FILE* file, MapBattleData* out, bool fatal) {
    char line[kLineLength];
    MapBattleData d;
    if (ReadDataLine(line, sizeof line, file) == 0) {
        *out = d;
        return 0;
    }
    // Past the first line the file must hold its numbers, its zone lines and
    // its code: a file cut short or overwritten is damaged, not a map without
    // zones.
    auto damaged = [fatal] {
        // The flag decides just whether a message is given; the result is -1 either way.
        if (fatal) FatalDataError("Invalid map battle data.");
        return -1;
    };
    if (!LeadsWithInteger(line)) return damaged();
    d.btdValue = ParseIntSaturated(line);
    if (ReadDataLine(line, sizeof line, file) == 0 || !LeadsWithInteger(line)) return damaged();
    d.mapIndex = static_cast<uint8_t>(ParseIntSaturated(line));
    if (ReadDataLine(line, sizeof line, file) == 0 || !LeadsWithInteger(line)) return damaged();
    const int zones = ParseIntSaturated(line);
    // A count of 0 is accepted, and the map code line then follows directly.
    if (zones < 0) return damaged();
    // Lines past the table's end must still be consumed, because the code and texts are found by
    // position: with 20 zones, skipping the last four unread would make the seventeenth zone line
    // the map code.
    for (int z = 0; z < zones; ++z) {
        if (ReadDataLine(line, sizeof line, file) == 0) return damaged();
        // Zone lines beyond the sixteenth are read and ignored.
        if (z >= kMapZones) continue;
        MapZone& zone = d.zones[z];
        // The name runs to the first tab and may contain spaces. Without a tab the whole line is
        // the name, less its line end, and the numbers stay 0.
        const char* tab = std::strchr(line, '\t');
        std::string name = tab ? std::string(line, tab - line) : std::string(line);
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
        CopyBounded(zone.name, sizeof zone.name, name.c_str());
        // The zeros stand for numbers the line lacks: sscanf stops at the first field it cannot
        // read and leaves the rest as set here.
        int value = 0, column = 0, row = 0, last = 0;
        if (tab) std::sscanf(tab, "%d\t%d\t%d\t%d", &value, &column, &row, &last);
        zone.value = value;
        zone.column = static_cast<uint8_t>(column);
        zone.row = static_cast<uint8_t>(row);
        zone.lastValue = static_cast<uint8_t>(last);
    }
    // The code line is required, while the two text lines after it may be missing and then keep
    // their defaults.
    if (ReadDataLine(line, sizeof line, file) == 0) return damaged();
    // Takes the first word, at most eight characters of it.
    std::sscanf(line, "%8s", d.mapCode);
    if (ReadDataLine(line, sizeof line, file) > 0) d.text1 = line;
    if (ReadDataLine(line, sizeof line, file) > 0) d.text2 = line;
    *out = d;
    return 1;
}

int ReadMapBattleData(int32_t map, int32_t* btdValue, uint8_t* mapIndex, MapZone zones[kMapZones], char* mapCode,
                      std::string* text1, std::string* text2) {
    // Zones are cleared before anything can fail, so they read as zeros after 0 or -1; the other
    // outputs are then left untouched. The size is computed because zones is a pointer here and
    // sizeof would give the pointer's size.
    if (zones) std::memset(zones, 0, sizeof(MapZone) * kMapZones);
    const char* name = CampaignMapName(map);
    if (!name) return 0;
    const std::string file = std::string(name) + ".btd";
    const std::string path = CampaignDataFilePath(kFolderKindMaps, file.c_str());
    DataFileScope scope(path);
    FILE* f = FOpenChecked(path.c_str(), "r", true);
    if (!f) return 0;
    MapBattleData d;
    // The two-argument form reports damage as a fatal data error; ReadMapZonesQuietly passes false
    // to avoid that.
    int result = ReadMapBattleDataFrom(f, &d);
    FClose(f);
    if (result != 1) return result;
    // Any output may be null when the caller has no use for it.
    if (btdValue) *btdValue = d.btdValue;
    if (mapIndex) *mapIndex = d.mapIndex;
    if (zones) std::memcpy(zones, d.zones, sizeof d.zones);
    if (mapCode) std::memcpy(mapCode, d.mapCode, sizeof d.mapCode);
    if (text1) *text1 = d.text1;
    if (text2) *text2 = d.text2;
    return 1;
}

// Fills the zones without the fatal message for damaged data, and folds a missing, empty or
// damaged file into false with zeroed zones. Unlike in ReadMapBattleData, zones must not be null.
bool ReadMapZonesQuietly(int32_t map, MapZone zones[kMapZones]) {
    std::memset(zones, 0, sizeof(MapZone) * kMapZones);
    const char* name = CampaignMapName(map);
    if (!name) return false;
    const std::string path = CampaignDataFilePath(kFolderKindMaps, (std::string(name) + ".btd").c_str());
    FILE* f = FOpenChecked(path.c_str(), "r", false);
    if (!f) return false;
    MapBattleData d;
    const int result = ReadMapBattleDataFrom(f, &d, false);
    FClose(f);
    if (result != 1) return false;
    std::memcpy(zones, d.zones, sizeof d.zones);
    return true;
}

// Reads the whole file rather than just testing for it, so zones are filled as well and damaged
// data still brings the fatal message. An empty file (0) and a damaged one (-1) both answer false.
bool HasMapBattleData(MapZone zones[kMapZones], int8_t map) {
    return ReadMapBattleData(map, nullptr, nullptr, zones, nullptr, nullptr, nullptr) == 1;
}
