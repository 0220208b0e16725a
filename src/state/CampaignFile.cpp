// Campaign.txt: the calendar, weather, scores, support allowances, penalties,
// battle plans, bridges, conditional links and high ground.
#include <string>
#include <vector>

#include "core/CheckedFormat.h"
#include "core/Errors.h"
#include "core/FatalDataError.h"
#include "core/FileLayer.h"
#include "core/ResourceLibrary.h"
#include "core/TextFile.h"
#include "state/CampaignCalendar.h"
#include "state/CampaignFiles.h"
#include "state/DataLineFields.h"

namespace {
constexpr int kLineLength = 4096;
// Upper bound of a support value; it is also the last argument of the range messages, where it
// fills the "0-%d" part.
constexpr int kMaxSupport = 10;

// Returns false after raising the error, so a reader can report and leave with one return
// statement.
bool Fail(const std::string& text) {
    FatalDataError(text);
    return false;
}

// Steps through the data lines of a file it does not own or close. Each Next() overwrites the one
// line buffer, and Ints() and First() parse whatever line was read last, so they belong after a
// Next() that returned true.
class LineSource {
public:
    explicit LineSource(FILE* f) : file_(f) {}
    // The next data line, false at end of file.
    bool Next() { return ReadDataLine(line_, sizeof line_, file_) > 0; }
    // Points into the buffer, so the text changes with the next call of Next().
    const char* text() const { return line_; }
    std::vector<int> Ints() const { return SplitCommaInts(line_); }
    int First() const { return ParseIntSaturated(line_); }

private:
    FILE* file_;
    char line_[kLineLength] = {};
};

// A per-day list of support values 0..10. `range` takes (side, day, 10) or
// (side, difficulty, day, 10); `missing` takes (days).
bool ReadSupportList(LineSource& in, int days, int side, int difficulty, const char* range, const char* missing,
                     int32_t out[kCampaignMaxDays]) {
    // Stays empty at end of file, which the loop then reports as missing entries at day 0.
    std::vector<int> v;
    if (in.Next()) v = in.Ints();
    // Entries are checked one at a time, so the first problem in day order decides the message:
    // with 3 days, the line "2,11" fails as out of range on day 1 before the missing day 2 is
    // reached. Entries past the last day are ignored.
    for (int d = 0; d < days; ++d) {
        if (d >= static_cast<int>(v.size())) return Fail(FormatText(missing, {days}));
        if (v[d] < 0 || v[d] > kMaxSupport) {
            // A negative difficulty marks the plain per-side lists, whose message takes three
            // values. The argument list has to match the placeholders of the format the caller
            // passed.
            if (difficulty < 0) return Fail(FormatText(range, {side, d, kMaxSupport}));
            return Fail(FormatText(range, {side, difficulty, d, kMaxSupport}));
        }
        out[d] = v[d];
    }
    return true;
}

// Unlike ReadSupportList this checks the length before storing anything and puts no range on the
// values. A short list leaves out unchanged, and surplus entries are ignored.
bool ReadDayList(LineSource& in, int days, const std::string& missing, int32_t out[kCampaignMaxDays]) {
    std::vector<int> v;
    if (in.Next()) v = in.Ints();
    if (static_cast<int>(v.size()) < days) return Fail(missing);
    for (int d = 0; d < days; ++d) out[d] = v[d];
    return true;
}

// The line is optional: at end of file the result is still true and *out keeps the value set by
// ResetCampaignRules.
bool ReadPenalty(LineSource& in, const char* message, int32_t* out) {
    if (!in.Next()) return true;
    int v = in.First();
    if (v < 0 || v > 512) return Fail(FormatText(message, {512}));
    *out = v;
    return true;
}
}  // namespace

// The format is positional, so the order of the reads below is the file format itself. The rules
// are reset first, which gives the optional lines their defaults. The first bad line ends the
// reading with false, and r then holds a mix of defaults and the values read so far. The caller
// keeps ownership of the file.
bool ReadCampaignRulesFrom(FILE* file, const std::string& path, CampaignRules* r) {
    ResetCampaignRules(r);
    // The cached count was derived from the previous calendar, so it is dropped before the new
    // days, turns and night turns arrive.
    ResetCampaignTurnCount();
    LineSource in(file);

    // 1, 2: the calendar. A file without a data line is an empty or cut copy,
    // never a campaign: it is reported as a day count of 0.
    r->days = in.Next() ? in.First() : 0;
    // This bound protects the loops below: days is the length used for the per-day arrays, which
    // hold kCampaignMaxDays entries.
    if (r->days < 1 || r->days > kCampaignMaxDays) return Fail(FormatText("Invalid number of %d days in %s.", {r->days, path}));
    const int days = r->days;
    int turns = in.Next() ? in.First() : 0;
    if (turns < 1 || turns > kCampaignMaxTurnsPerDay)
        return Fail(FormatText("Invalid number of %d turns per day in %s.", {turns, path}));
    r->turnsPerDay = r->strategicTurnsPerDay = turns;

    // 3, 4: home directions.
    for (int side = 0; side < 2; ++side) {
        // A missing line becomes -1 and fails the range test, so both directions are required.
        int dir = in.Next() ? in.First() : -1;
        if (dir < 0 || dir > 7) return Fail(FormatText("Invalid home direction %d side %d.", {dir, side}));
        r->homeDirection[side] = r->entryDirection[side] = static_cast<uint8_t>(dir);
    }

    // 5, 6: weather and scores.
    if (!ReadDayList(in, days, FormatText("Not enough entries for %d days of weather.", {days}), r->dayWeather))
        return false;
    // One line per day with one score per turn of that day. Night turns get no entry of their own
    // here.
    for (int d = 0; d < days; ++d) {
        std::vector<int> v;
        if (in.Next()) v = in.Ints();
        if (static_cast<int>(v.size()) < turns)
            return Fail(FormatText("Not enough entries in for campaign score on day %d.", {d}));
        for (int t = 0; t < turns; ++t) r->campaignScore[d][t] = v[t];
    }

    // 7: per side the support allowances and air limits.
    for (int side = 0; side < 2; ++side) {
        // The || chain reads four lines in file order and stops at the first failure, so
        // reordering the calls would assign lines to the wrong tables.
        if (!ReadSupportList(in, days, side, -1, "Mortar support for side %d, day %d day out of range (0-%d).",
                             "Not enough entries for %d days of artillery support.", r->mortarSupport[side]) ||
            !ReadSupportList(in, days, side, -1, "Naval/Artillery support for side %d, day %d day out of range (0-%d).",
                             "Not enough entries for %d days of naval support.", r->navalSupport[side]) ||
            !ReadSupportList(in, days, side, -1, "Air support for side %d, day %d day out of range (0-%d).",
                             "Not enough entries for %d days of air support.", r->airSupport[side]) ||
            !ReadSupportList(in, days, side, -1, "Air re-supply for side %d, day %d day out of range (0-%d).",
                             "Not enough entries for %d days of air re-supply.", r->airResupply[side]))
            return false;
        // Each difficulty level starts with the side's general allowances. Section 31 overwrites
        // them where the file has its lines, so a file without that section plays the same at each
        // level.
        for (int lvl = 0; lvl < kDifficultyLevels; ++lvl)
            for (int d = 0; d < kCampaignMaxDays; ++d) {
                r->mortarByDifficulty[side][lvl][d] = r->mortarSupport[side][d];
                r->navalByDifficulty[side][lvl][d] = r->navalSupport[side][d];
                r->airByDifficulty[side][lvl][d] = r->airSupport[side][d];
                r->airResupplyByDifficulty[side][lvl][d] = r->airResupply[side][d];
            }
        const char* strikeMessages[2] = {"Not enough air strike max entries for %d weather types.",
                                         "Not enough air strike min entries for %d weather types."};
        // Same order as strikeMessages: the maximum line comes first, then the minimum line.
        int32_t* strikeTables[2] = {r->airStrikeMax[side], r->airStrikeMin[side]};
        for (int k = 0; k < 2; ++k) {
            std::vector<int> v;
            if (in.Next()) v = in.Ints();
            if (static_cast<int>(v.size()) < kWeatherCodes) return Fail(FormatText(strikeMessages[k], {kWeatherCodes}));
            for (int w = 0; w < kWeatherCodes; ++w) strikeTables[k][w] = v[w];
        }
        r->airResupplyMax[side] = in.Next() ? in.First() : 0;
        r->airResupplyMin[side] = in.Next() ? in.First() : 0;
    }

    // 8-14: flags and side values.
    r->withdrawalLosses = in.Next() && in.First() == 1;
    // The flag is set by a 1 and cleared by another number or by a missing line. The && keeps
    // First() from parsing the previous line again at end of file.
    r->screenFlag = in.Next() && in.First() == 1;
    r->conclusionFlag = in.Next() && in.First() == 1;
    for (int side = 0; side < 2; ++side) r->supplyValue[side] = in.Next() ? in.First() : 0;
    for (int side = 0; side < 2; ++side) {
        // A negative number and a missing line both leave the value from the reset in place.
        int v = in.Next() ? in.First() : -1;
        if (v >= 0) r->sideShort[side] = static_cast<int16_t>(v);
    }

    // 15-22.
    for (int side = 0; side < 2; ++side)
        if (!ReadDayList(in, days, FormatText("Not enough redirect entries for %d days.", {days}), r->redirect[side]))
            return false;
    // Value A is read for both sides before value B, so the four lines are A0, A1, B0, B1.
    for (int side = 0; side < 2; ++side) r->sideValueA[side] = in.Next() ? in.First() : 0;
    for (int side = 0; side < 2; ++side) r->sideValueB[side] = in.Next() ? in.First() : 0;
    for (int side = 0; side < 2; ++side)
        if (!ReadDayList(in, days, FormatText("Not enough parachute entries (side %d) for %d days.", {side, days}),
                         r->parachute[side]))
            return false;

    // 23: battle plans.
    for (int side = 0; side < 2; ++side)
        for (int own = 0; own < kBGKinds; ++own) {
            std::vector<int> v;
            if (in.Next()) v = in.Ints();
            // The message gives the size of the short line as the enemy type, which is the index
            // of the first missing entry: four entries cover types 0 to 3, so type 4 is named.
            if (static_cast<int>(v.size()) < kBGKinds)
                return Fail(FormatText("Not enough battle plan entries for side %d, BG type %d, enemy type %d.",
                                       {side, own, static_cast<int>(v.size())}));
            for (int enemy = 0; enemy < kBGKinds; ++enemy) {
                // A stance 0..4: any other would hold the side at no stance all battle.
                if (v[enemy] < 0 || v[enemy] > 4)
                    return Fail(FormatText("Invalid battle plan entry for side %d, BG type %d, enemy type %d.",
                                           {side, own, enemy}));
                r->battlePlan[side][own][enemy] = static_cast<uint8_t>(v[enemy]);
            }
        }

    // 24, 25: the file may end here.
    if (!in.Next()) return true;
    // From here on a file may stop early and still be accepted, with the remaining rules at their
    // defaults. Next() has already fetched the line that First() parses.
    r->perTurnForceFlag = in.First() == 1;
    if (!in.Next()) return true;
    r->spareFlag = in.First() == 1;

    // 26-29: penalties.
    if (!ReadPenalty(in, "Movement cohesion penalty out of range (0-%d).", &r->movementCohesionPenalty) ||
        !ReadPenalty(in, "Combat cohesion penalty out of range (0-%d).", &r->combatCohesionPenalty) ||
        !ReadPenalty(in, "Movement fatigue penalty out of range (0-%d).", &r->movementFatiguePenalty) ||
        !ReadPenalty(in, "Combat fatigue penalty out of range (0-%d).", &r->combatFatiguePenalty))
        return false;

    // 30: night turns.
    if (in.Next()) {
        std::vector<int> v = in.Ints();
        if (static_cast<int>(v.size()) < days)
            return Fail(FormatText("Not enough entries in for night turns. Need %d.", {days}));
        for (int d = 0; d < days; ++d) r->nightTurn[d] = v[d] == 1;
    }

    // 31: the allowances per difficulty level (each line optional at end of file).
    for (int side = 0; side < 2; ++side)
        for (int lvl = 0; lvl < kDifficultyLevels; ++lvl) {
            // Ties each of the four lines to its two messages and its destination, so that one
            // loop can read them in file order.
            struct Block {
                const char* range;
                const char* missing;
                int32_t* table;
            } blocks[4] = {
                {"Mortar support for side %d, difficulty %d, day %d day out of range (0-%d).",
                 "Not enough entries for %d days of difficulty-based mortar support.", r->mortarByDifficulty[side][lvl]},
                {"Naval/artilery support for side %d, difficulty %d, day %d day out of range (0-%d).",
                 "Not enough entries for %d days of difficulty-based naval/artillery support.",
                 r->navalByDifficulty[side][lvl]},
                {"Air support for side %d, difficulty %d, day %d day out of range (0-%d).",
                 "Not enough entries for %d days of difficulty-based air support.", r->airByDifficulty[side][lvl]},
                {"Air re-supply for side %d, difficulty %d, day %d day out of range (0-%d).",
                 "Not enough entries for %d days of difficulty-based air re-supply.",
                 r->airResupplyByDifficulty[side][lvl]},
            };
            for (const Block& b : blocks) {
                // An absent line leaves the general allowances copied in section 7.
                if (!in.Next()) continue;
                std::vector<int> v = in.Ints();
                for (int d = 0; d < days; ++d) {
                    if (d >= static_cast<int>(v.size())) return Fail(FormatText(b.missing, {days}));
                    if (v[d] < 0 || v[d] > kMaxSupport)
                        return Fail(FormatText(b.range, {side, lvl, d, kMaxSupport}));
                    b.table[d] = v[d];
                }
            }
        }

    // 32-35.
    if (in.Next()) r->perDayForceFlag = in.First() == 1;
    if (in.Next()) r->endFlag = in.First() == 1;
    if (in.Next()) r->endValue = in.First();
    if (in.Next()) {
        std::vector<int> v = in.Ints();
        if (v.size() < 2) return Fail("Not enough entries for assault crossing ability.");
        r->assaultCrossing[0] = v[0] == 1;
        r->assaultCrossing[1] = v[1] == 1;
    }

    // 36: bridges; the file may end before them.
    if (!in.Next()) return true;
    const int bridges = in.First();
    if (bridges < 0 || bridges > kMaxBridges) return Fail(FormatText("Invalid number of bridges: %d.", {bridges}));
    // Map 255 marks a free slot. Clearing all slots first means a count of 0 leaves the campaign
    // without bridges, while a file that ends before the count keeps what the reset put there.
    for (auto& b : r->bridges) b.map = 255;
    for (int i = 0; i < bridges; ++i) {
        // Each bridge is read into a temporary and then copied to the slot numbered by its map, so
        // the order in the file does not matter: a first entry for map 12 lands in slot 12. The
        // bridge reader takes its lines from the same FILE, and the next in.Next() continues
        // behind them.
        StrategicBridge entry;
        if (!StrategicBridgeRead(&entry, i, file)) return Fail(FormatText("Invalid bridge data for entry %d.", {i}));
        if (entry.map < kMaxBridges) StrategicBridgeCopyFrom(&r->bridges[entry.map], entry);
        StrategicBridgeReleaseGraphics(&entry);
    }

    // 37: conditional map connections.
    if (in.Next()) {
        const int links = in.First();
        if (links < 0 || links > kMaxConditionalLinks)
            return Fail(FormatText("Invalid number of conditional map connections: %d.", {links}));
        r->conditionalLinkCount = links;
        for (int i = 0; i < links; ++i)
            if (!ConditionalMapLinkRead(&r->conditionalLinks[i], i, file))
                return Fail(FormatText("Invalid conditional map connection data for entry %d.", {i}));
        // A map has at most one conditional connection.
        for (int i = 0; i < links; ++i) {
            // Each entry is compared with the earlier ones only, which covers each pair once.
            // Entries of type 0 take no part. If entry 0 joins maps 3 and 7 and entry 2 joins 7
            // and 9, the message names entry 2, map 7 and entry 0.
            const ConditionalMapLink& a = r->conditionalLinks[i];
            if (a.type == 0) continue;
            for (int j = 0; j < i; ++j) {
                const ConditionalMapLink& b = r->conditionalLinks[j];
                if (b.type == 0) continue;
                for (const int m : {a.mapA, a.mapB})
                    if (m == b.mapA || m == b.mapB)
                        return Fail(FormatText("Conditional map connection %d names map %d, which entry %d names already.",
                                               {i, m, j}));
            }
        }
    }

    // 38: battle outcome.
    if (in.Next()) {
        std::string t = in.text();
        while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
        // The line end is cut first so that a blank line counts as empty and leaves the flag
        // alone. A line has to hold text whose number is 0 to clear it.
        if (!t.empty() && in.First() == 0) r->battleOutcomeFlag = 0;
    }

    // 39, 40: high ground.
    if (in.Next()) {
        const int count = in.First();
        if (count < 0 || count > kHighGroundEntries)
            return Fail(FormatText("Invalid number of strategic high ground entries: %d.", {count}));
        // Entries past the new count must not keep earlier values, so the whole table returns to
        // its defaults first.
        for (auto& h : r->highGround) h = HighGroundEntry{};
        for (int i = 0; i < count; ++i) {
            std::vector<int> v;
            if (in.Next()) v = in.Ints();
            // The rising limits let the message name the first missing part: a line of five values
            // passes the first two tests and is reported for its Y offset.
            if (v.size() < 4) return Fail(FormatText("Not enough entries for strategic high ground %d.", {i}));
            if (v.size() < 5) return Fail("Not enough entries for high ground X offset.");
            if (v.size() < 6) return Fail("Not enough entries for high ground Y offset.");
            HighGroundEntry& h = r->highGround[i];
            h.map = static_cast<uint8_t>(v[0]);
            for (int k = 0; k < 3; ++k) h.values[k] = static_cast<uint8_t>(v[1 + k]);
            h.offsetX = v[4];
            h.offsetY = v[5];
        }
    }
    return true;
}

namespace {
// The path of a data file: where it was found, else where it should have been.
std::string DataFilePath(int kind, const char* name) {
    // When the file is not found the path is still built from the folder, so that the open fails
    // with a message that shows where it was expected. Without a folder the bare name is returned.
    std::string path;
    if (FindGameFile(&path, kind, name)) return path;
    const char* folder = GetFolderKindPath(kind);
    path = folder ? folder : "";
    if (!path.empty() && path.back() != '/') path += '/';
    return path + name;
}
}  // namespace

std::string CampaignDataFilePath(int kind, const char* name) { return DataFilePath(kind, name); }

bool ReadCampaignFile() {
    const std::string path = DataFilePath(kFolderKindBase, "Campaign.txt");
    DataFileScope scope(path);
    FILE* f = FOpenChecked(path.c_str(), "r", false);
    if (!f) return Fail(FormatStringRef(28465, {path}));
    // The result is kept until the file is closed, so a refused file is closed as well as an
    // accepted one.
    bool ok = ReadCampaignRulesFrom(f, path, &gCampaignRules);
    FClose(f);
    return ok;
}
