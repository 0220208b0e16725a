#include "state/BattleGroupTables.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "core/CheckedFormat.h"
#include "core/Errors.h"
#include "core/FatalDataError.h"
#include "core/TextFile.h"
#include "state/DataLineFields.h"
#include "state/ForcePoolTable.h"
#include "state/TypeTableQueries.h"

BGTable gBGTable;
StaticBGTable gStaticBGTable;

namespace {
constexpr int kLineLength = 4096;

bool Fatal(const std::string& text) {
    FatalDataError(text);
    return false;
}

// The count line as it stands: a '#' comment there reads as 0 (an empty
// table); any other line must begin with the number, so that a damaged file
// is not taken for an empty table.
bool ParseCountLine(const char* line, int* count) {
    if (line[0] == '#') {
        *count = 0;
        return true;
    }
    if (!LeadsWithInteger(line)) return false;
    *count = ParseIntSaturated(line);
    return true;
}

bool ReadBGEntry(FILE* file, BGTableEntry* e) {
    char line[kLineLength];
    if (ReadDataLine(line, sizeof line, file) == 0) return false;
    std::vector<std::string> f = SplitTabFields(line);
    if (f.empty()) return false;
    CopyBounded(e->name, sizeof e->name, f[0].c_str());
    const int numberA = FieldInt(f, 1), side = FieldInt(f, 2), numberB = FieldInt(f, 3), pool = FieldInt(f, 4),
              kind = FieldInt(f, 5), numberC = FieldInt(f, 6);
    if (f.size() < 8) return false;  // no second name
    CopyBounded(e->secondName, sizeof e->secondName, f[7].c_str());
    // The numbers are kept at 16 bits: a larger one would turn negative (or
    // wrap onto another row) after this check.
    auto fits = [](int v) { return v >= 0 && v <= INT16_MAX; };
    if (!fits(numberA) || !fits(pool) || !fits(kind) || !fits(numberC) || numberB < INT16_MIN ||
        numberB > INT16_MAX || (side != 0 && side != 1))
        return false;
    e->numberA = static_cast<int16_t>(numberA);
    e->side = static_cast<uint8_t>(side);
    e->numberB = static_cast<int16_t>(numberB);
    e->forcePool = static_cast<int16_t>(pool);
    e->kind = static_cast<int16_t>(kind);
    e->numberC = static_cast<int16_t>(numberC);
    // The AI profile: four signed bytes, each within -100..100 (a larger
    // value would wrap in the byte, and the commander's sums assume the range).
    for (int k = 0; k < 4; ++k) {
        const int v = FieldInt(f, 8 + k);
        if (v < -100 || v > 100) return false;
        e->values[k] = static_cast<int8_t>(v);
    }
    return true;
}
}  // namespace

int BGTable::Read(FILE* file) {
    char line[kLineLength];
    // The count line is read as it stands: a comment there reads as 0.
    if (ReadTextLine(line, sizeof line, file) == 0) return Fatal("Error reading number of BG entries.") ? 1 : -1;
    int count = 0;
    if (!ParseCountLine(line, &count) || count < 0 || count > kMaxBGEntries)
        return Fatal("Invalid number of BG entries.") ? 1 : -1;
    entries.assign(count, BGTableEntry{});
    for (int i = 0; i < count; ++i)
        if (!ReadBGEntry(file, &entries[i])) return -1;
    return 1;
}

const BGTableEntry* BGTable::Entry(int i) const {
    return i >= 0 && i < Count() ? &entries[i] : nullptr;
}

StaticBGEntry::StaticBGEntry() {
    for (int s = 0; s < kStrengthSettings; ++s)
        for (int k = 0; k < kStaticCells; ++k) teamTypes[s][k] = values[s][k] = -1;
}

int StaticBGEntry::FormationType(int32_t strengthSetting) const {
    if (strengthSetting < 0 || strengthSetting >= kStrengthSettings) return 0;
    int filled = 0;
    for (int k = 0; k < kStaticCells; ++k)
        if (teamTypes[strengthSetting][k] != -1) ++filled;
    return filled > 12 ? 3 : filled >= 10 ? 2 : filled >= 7 ? 1 : 0;
}

int StaticBGTable::Read(FILE* file) {
    char line[kLineLength];
    if (ReadTextLine(line, sizeof line, file) == 0) return Fatal("Error reading number of static BG entries.") ? 1 : -1;
    int count = 0;
    if (!ParseCountLine(line, &count) || count < 0 || count > kMaxBGEntries)
        return Fatal("Invalid number of static BG entries.") ? 1 : -1;
    entries.assign(count, StaticBGEntry{});
    for (int i = 0; i < count; ++i) {
        StaticBGEntry& e = entries[i];
        int side = 255, map = -1;
        char name[51] = {};
        // Scanned into 16-bit temporaries: the side is a byte.
        short side16 = 255, map16 = -1;
        if (ReadTextLine(line, sizeof line, file) == 0 ||
            std::sscanf(line, "%d\t%50[^\t]%hd\t%hd", &e.id, name, &side16, &map16) < 1)
            return Fatal(FormatText("Error reading static BG header for entry %d.", {i})) ? 1 : -1;
        side = side16;
        map = map16;
        // A header without side and map leaves the line end in the scanned name.
        name[std::strcspn(name, "\r\n")] = '\0';
        std::memcpy(e.name, name, sizeof e.name);
        e.side = static_cast<uint8_t>(side);
        e.garrisonMap = static_cast<int16_t>(map);
        for (int s = 0; s < kStrengthSettings; ++s) {
            if (ReadTextLine(line, sizeof line, file) == 0)
                return Fatal(FormatText("Error reading static BG strength for BG %d, strength %d", {e.id, s})) ? 1 : -1;
            // Thirty tab-separated 16-bit fields; a short line leaves the rest -1.
            const char* p = line;
            for (int field = 0; field < 2 * kStaticCellsRead; ++field) {
                short v;
                int used = 0;
                if (std::sscanf(p, "%hd%n", &v, &used) != 1) break;
                if (field % 2 == 0) e.teamTypes[s][field / 2] = v;
                else e.values[s][field / 2] = v;
                p += used;
                if (*p == '\t') ++p;
            }
        }
    }
    return 1;
}

const StaticBGEntry* StaticBGTable::Entry(int i) const {
    return i >= 0 && i < Count() ? &entries[i] : nullptr;
}

int StaticBGTable::FindBySideAndMap(uint8_t side, int16_t map) const {
    for (int i = 0; i < Count(); ++i)
        if (entries[i].side == side && entries[i].garrisonMap == map) return i;
    return -1;
}

bool ValidateBattleGroupTables() {
    for (int i = 0; i < gBGTable.Count(); ++i)
        if (gBGTable.entries[i].forcePool < 0 || gBGTable.entries[i].forcePool >= gForcePoolTable.Count())
            return Fatal(FormatText("BG entry %d names force pool %d, which does not exist.",
                                    {i, static_cast<int>(gBGTable.entries[i].forcePool)}));
    for (int i = 0; i < gStaticBGTable.Count(); ++i) {
        const StaticBGEntry& e = gStaticBGTable.entries[i];
        if (e.side > 1) return Fatal(FormatText("Static BG %d has an invalid side.", {e.id}));
        for (int s = 0; s < kStrengthSettings; ++s)
            for (int k = 0; k < kStaticCells; ++k) {
                int t = e.teamTypes[s][k];
                if (t != -1 && (t < 0 || t >= TeamTypeCount(e.side)))
                    return Fatal(FormatText("Static BG %d, strength %d names team type %d, which does not exist.",
                                            {e.id, s, t}));
            }
    }
    return true;
}
