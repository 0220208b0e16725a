/*
 * Reads the strategic map sections of a text file into the shared gStratMapLayout and answers
 * lookups from it. ReadStrategicScreenTexts has to run first, because it resets the whole layout;
 * the other readers then fill their own fields from the stream's current position, so calls must
 * follow the order of the sections in the file. gMaps must already hold its counts, since they set
 * how many lines are read. Lines are stored as text, and numbers are parsed from them when an
 * entry is checked or looked up.
 */
#include "state/StratMapSections.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/CheckedFormat.h"
#include "core/Errors.h"
#include "core/FatalDataError.h"
#include "core/TextFile.h"
#include "state/CampaignRules.h"
#include "state/GameState.h"

namespace {
constexpr int kLineLength = 4096;

// Returns false so that a reader can report the error and fail in one return statement.
bool Missing(const std::string& text) {
    FatalDataError(text);
    return false;
}

// Strips trailing \n and \r together, so "12,5\r\n" and "12,5\n" both become "12,5"; trailing
// spaces stay.
std::string WithoutLineEnd(const char* line) {
    std::string t = line;
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
    return t;
}

// Reads `count` data lines into *kept; a missing line i reports message(i).
template <typename Message>
bool KeepLines(FILE* file, int count, std::vector<std::string>* kept, Message message) {
    char line[kLineLength];
    kept->clear();
    // A count of zero or less reads nothing and succeeds with an empty list. On a failure the
    // lines read so far stay in *kept.
    for (int i = 0; i < count; ++i) {
        if (ReadDataLine(line, sizeof line, file) == 0) return Missing(message(i));
        kept->push_back(WithoutLineEnd(line));
    }
    return true;
}
}  // namespace

StratMapLayout gStratMapLayout;

bool ReadStrategicScreenTexts(FILE* file) {
    // A new read starts here: forget the sections of the file read before.
    gStratMapLayout = StratMapLayout{};
    // Sized before reading, so each map has an entry even when the names run out early.
    gStratMapLayout.displayNames.assign(gMaps.count, std::string());
    char line[kLineLength];
    for (int i = 0; i < gMaps.count; ++i) {
        // Running out of lines is no error here: the remaining names stay empty and the reader
        // still returns true.
        if (ReadDataLine(line, sizeof line, file) == 0) break;
        gStratMapLayout.displayNames[i] = WithoutLineEnd(line);
    }
    return true;
}

bool ReadStrategicTintColors(FILE* file) {
    // Indexed by the line number KeepLines passes, so kStratMapTintColours must not exceed 4.
    static const char* const kMessages[4] = {
        "Error reading strat map disabled map tint color info.", "Error reading strat map Allied tint color info.",
        "Error reading strat map Axis tint color info.", "Error reading strat map highlight tint color info."};
    return KeepLines(file, kStratMapTintColours, &gStratMapLayout.tintColours,
                     [](int i) { return std::string(kMessages[i]); });
}

bool ReadStrategicCenterCoords(FILE* file) {
    // Two blocks in turn: the centre lines of all maps, then their tile lines. The second is not
    // read if the first fails.
    return KeepLines(file, gMaps.count, &gStratMapLayout.centreCoords,
                     [](int i) { return FormatText("Error reading strat map center coord %d.", {i}); }) &&
           KeepLines(file, gMaps.count, &gStratMapLayout.tileCoords,
                     [](int i) { return FormatText("Error reading strat map tile coords %d", {i}); });
}

bool ReadStrategicArrowCoords(FILE* file) {
    auto message = [](int i) { return FormatText("Error reading strat map arrow coord %d.", {i}); };
    return KeepLines(file, gMaps.connectionCount, &gStratMapLayout.arrowCoords, message) &&
           KeepLines(file, gMaps.connectionCount, &gStratMapLayout.holderCoords, message);
}

bool ReadStrategicOffsetCoords(FILE* file) {
    return KeepLines(file, kStratMapOffsetLines, &gStratMapLayout.offsetCoords,
                     [](int i) { return FormatText("Error reading strat map offset coord %d.", {i}); });
}

bool ReadEditorBGLayout(FILE* file) {
    char line[kLineLength];
    if (ReadDataLine(line, sizeof line, file) == 0) return Missing("Error reading scenario editor Allied BG layout.");
    gStratMapLayout.editorAlliedLayout = WithoutLineEnd(line);
    if (!KeepLines(file, gMaps.count, &gStratMapLayout.editorTileCoords,
                   [](int i) { return FormatText("Error reading scenario editor tile coords %d", {i}); }))
        return false;
    // Kept past the first loop because the ship lines come after the naval map lists of both
    // sides, with the same count per side.
    int navalCount[2] = {0, 0};
    for (int side = 0; side < 2; ++side) {
        if (ReadDataLine(line, sizeof line, file) == 0)
            return Missing(FormatText("Error reading number of naval maps for side %d", {side}));
        // The section's tables hold 64 naval maps a side: a larger count
        // would leave the lines after them read out of step.
        const int n = ParseIntSaturated(line);
        if (n > kMaxMaps) return Missing(FormatText("Error reading number of naval maps for side %d", {side}));
        // A negative count acts as 0, so that side has neither naval map nor ship lines.
        navalCount[side] = n < 0 ? 0 : n;
        auto message = [side](int i) { return FormatText("Error reading naval map for side %d, index %d", {side, i}); };
        if (!KeepLines(file, navalCount[side], &gStratMapLayout.navalMaps[side], message)) return false;
        // Each entry is a map of the campaign, or -1 for an empty one.
        for (int i = 0; i < navalCount[side]; ++i) {
            // With gMaps.count at 40, -1 to 39 pass and 40 is refused.
            const int map = ParseIntSaturated(gStratMapLayout.navalMaps[side][static_cast<size_t>(i)].c_str());
            if (map < -1 || map >= gMaps.count) return Missing(message(i));
        }
    }
    for (int side = 0; side < 2; ++side)
        if (!KeepLines(file, navalCount[side], &gStratMapLayout.shipCoords[side],
                       [](int i) { return FormatText("Error reading ship gadget coords %d", {i}); }))
            return false;
    return true;
}

bool ReadStratMapTileLayout(FILE* file) {
    auto message = [](int i) { return FormatText("Error reading strat map tile coords %d", {i}); };
    if (!KeepLines(file, gMaps.count, &gStratMapLayout.setupTileCoords, message)) return false;
    // The game setup screen places a tile by each line: four numbers.
    for (size_t i = 0; i < gStratMapLayout.setupTileCoords.size(); ++i) {
        // The numbers serve only this check and are dropped; the text stays in setupTileCoords.
        int32_t v[4];
        if (!ParseTileCoords(gStratMapLayout.setupTileCoords[i], v)) return Missing(message(static_cast<int>(i)));
    }
    return true;
}

bool StratMapSideLayoutFlag() {
    const std::string& line = gStratMapLayout.editorAlliedLayout;
    return !line.empty() && ParseIntSaturated(line.c_str()) != 0;
}

// Text after the fourth number is ignored: "1,2,3,4 x" passes, while "1,2,3" fails.
bool ParseTileCoords(const std::string& line, int32_t out[4]) { return ScanCommaInts(line.c_str(), 4, out) == 4; }

// Returns how many numbers were stored; entries of out beyond that are untouched. "10, 20,x" with
// count 3 stores 10 and 20 and returns 2. Blanks may precede a number but not a comma, so "10 ,20"
// returns 1.
int ScanCommaInts(const char* line, int count, int32_t* out) {
    const char* p = line;
    for (int k = 0; k < count; ++k) {
        if (k > 0) {
            if (*p != ',') return k;
            ++p;
        }
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
        char* end = nullptr;
        const long long v = std::strtoll(p, &end, 10);
        if (end == p) return k;
        // Clamped before narrowing, so 3000000000 becomes 2147483647 instead of wrapping to a
        // negative number.
        out[k] = static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v));
        p = end;
    }
    return count;
}

bool ReadMapScreenCoords(FILE* file) {
    return KeepLines(file, gMaps.count, &gStratMapLayout.overviewCoords,
                     [](int i) { return FormatText("Error reading map screen overview coords entry %d", {i}); });
}

const char* StrategicMapDisplayName(int map) {
    // Bounded by the stored names, not gMaps.count, so a call before loading gives "". The
    // returned pointer refers to the layout's own string and does not outlive the next
    // ReadStrategicScreenTexts.
    if (map < 0 || map >= static_cast<int>(gStratMapLayout.displayNames.size())) return "";
    return gStratMapLayout.displayNames[map].c_str();
}

bool IsNavalMap(int8_t side, int8_t map) {
    // Negative maps are refused up front, as -1 would otherwise match an empty entry.
    if (side < 0 || side > 1 || map < 0) return false;
    // Each line holds a map index; -1 marks an empty entry.
    for (const std::string& line : gStratMapLayout.navalMaps[side])
        if (ParseIntSaturated(line.c_str()) == map) return true;
    return false;
}

// A list holding only -1 entries counts as having no naval maps.
bool SideHasNavalMaps(int side) {
    if (side < 0 || side > 1) return false;
    for (const std::string& line : gStratMapLayout.navalMaps[side])
        if (ParseIntSaturated(line.c_str()) >= 0) return true;
    return false;
}
