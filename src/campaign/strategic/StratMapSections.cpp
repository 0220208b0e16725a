/*
 * Steps through sections of the strategic map's text file, each reader consuming the data lines of
 * one section from the shared file position. The calls must therefore follow the order of the
 * sections, and gMaps must already hold its counts, since they set how many lines most readers
 * take. Only the map display names are kept; the other lines are read to check that they exist and
 * to move the file on. A line missing from those sections is reported through FatalDataError and
 * makes the reader return false.
 */
#include "campaign/strategic/StratMapSections.h"

#include <string>
#include <vector>

#include "TOOLS/CheckedFormat.h"
#include "TOOLS/Errors.h"
#include "battle/sim/FatalDataError.h"
#include "TOOLS/TextFile.h"
#include "campaign/state/CampaignRules.h"

namespace {
constexpr int kLineLength = 4096;
// Indexed by map number; a map without a line in the file keeps an empty name.
std::vector<std::string> gDisplayNames;

// Returns false so that a caller can report and fail in one statement.
bool Missing(const std::string& text) {
    FatalDataError(text);
    return false;
}

// Reads `count` data lines; a missing line i reports message(i).
template <typename Message>
bool SkipLines(FILE* file, int count, Message message) {
    char line[kLineLength];
    // A count of 0 reads nothing and succeeds. The message is built only for the line that is
    // missing.
    for (int i = 0; i < count; ++i)
        if (ReadDataLine(line, sizeof line, file) == 0) return Missing(message(i));
    return true;
}
}  // namespace

bool ReadStrategicScreenTexts(FILE* file) {
    gDisplayNames.assign(gMaps.count, std::string());
    char line[kLineLength];
    for (int i = 0; i < gMaps.count; ++i) {
        // Running out of lines is no error here: the remaining maps stay unnamed and the reader
        // still returns true.
        if (ReadDataLine(line, sizeof line, file) == 0) break;
        std::string t = line;
        while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
        gDisplayNames[i] = t;
    }
    return true;
}

bool ReadStrategicTintColors(FILE* file) {
    static const char* const kMessages[4] = {
        "Error reading strat map disabled map tint color info.", "Error reading strat map Allied tint color info.",
        "Error reading strat map Axis tint color info.", "Error reading strat map highlight tint color info."};
    return SkipLines(file, 4, [](int i) { return std::string(kMessages[i]); });
}

bool ReadStrategicCenterCoords(FILE* file) {
    // Two blocks of one line per map, so 40 maps take 80 lines. The second block is not touched
    // when the first one fails.
    return SkipLines(file, gMaps.count,
                     [](int i) { return FormatText("Error reading strat map center coord %d.", {i}); }) &&
           SkipLines(file, gMaps.count, [](int i) { return FormatText("Error reading strat map tile coords %d", {i}); });
}

bool ReadStrategicArrowCoords(FILE* file) {
    auto message = [](int i) { return FormatText("Error reading strat map arrow coord %d.", {i}); };
    // Both blocks share one message, so the reported index does not tell which of them was short.
    return SkipLines(file, gMaps.connectionCount, message) && SkipLines(file, gMaps.connectionCount, message);
}

bool ReadStrategicOffsetCoords(FILE* file) {
    return SkipLines(file, 19, [](int i) { return FormatText("Error reading strat map offset coord %d.", {i}); });
}

bool ReadEditorBGLayout(FILE* file) {
    char line[kLineLength];
    if (ReadDataLine(line, sizeof line, file) == 0) return Missing("Error reading scenario editor Allied BG layout.");
    if (!SkipLines(file, gMaps.count,
                   [](int i) { return FormatText("Error reading scenario editor tile coords %d", {i}); }))
        return false;
    // Kept until the end because the ship gadget blocks come after both naval lists and repeat
    // their lengths. Counts of 2 and 3 take 3 + 4 lines here and 2 + 3 below.
    int navalCount[2] = {0, 0};
    for (int side = 0; side < 2; ++side) {
        if (ReadDataLine(line, sizeof line, file) == 0)
            return Missing(FormatText("Error reading number of naval maps for side %d", {side}));
        int n = ParseIntSaturated(line);
        // Held within 0..kMaxMaps: -3 becomes 0, and that side then has no lines in either block.
        navalCount[side] = n < 0 ? 0 : (n > kMaxMaps ? kMaxMaps : n);
        if (!SkipLines(file, navalCount[side], [side](int i) {
                return FormatText("Error reading naval map for side %d, index %d", {side, i});
            }))
            return false;
    }
    for (int side = 0; side < 2; ++side)
        if (!SkipLines(file, navalCount[side],
                       [](int i) { return FormatText("Error reading ship gadget coords %d", {i}); }))
            return false;
    return true;
}

bool ReadStratMapTileLayout(FILE* file) {
    return SkipLines(file, gMaps.count, [](int i) { return FormatText("Error reading strat map tile coords %d", {i}); });
}

bool ReadMapScreenCoords(FILE* file) {
    return SkipLines(file, gMaps.count,
                     [](int i) { return FormatText("Error reading map screen overview coords entry %d", {i}); });
}

const char* StrategicMapDisplayName(int map) {
    // Before the names are read the list is empty, so every map number gets "".
    if (map < 0 || map >= static_cast<int>(gDisplayNames.size())) return "";
    // The pointer belongs to gDisplayNames and holds only until ReadStrategicScreenTexts runs
    // again.
    return gDisplayNames[map].c_str();
}
