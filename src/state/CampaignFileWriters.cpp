// Writers of the campaign data text files. Each builds the whole text first,
// refusing the record at the first value its reader could not read back, and
// only then writes it, so a refused record leaves the stream untouched.
#include "state/CampaignFileWriters.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/CheckedFormat.h"
#include "core/TextFile.h"
#include "state/DataLineFields.h"

namespace {
// The text of a file under construction, and the first reason to refuse it.
class TextOut {
public:
    // Adds a line that starts with '#', which the data-line reader skips. Headings that need
    // numbers filled in are passed to Line() with the '#' already in the text.
    void Comment(const char* text) {
        text_ += "# ";
        text_ += text;
        text_ += '\n';
    }
    // Adds the text as it stands. Whether it can be read back is the caller's check, since a line
    // end inside it would split it in two.
    void Line(const std::string& line) {
        text_ += line;
        text_ += '\n';
    }
    void Int(long long value) { Line(std::to_string(value)); }

    // Refuses the record with the first reason given; always false.
    bool Refuse(const std::string& why) {
        // A later reason does not replace the first one. Building may go on after a refusal,
        // because WriteTo then discards the text.
        if (error_.empty()) error_ = why;
        return false;
    }
    bool refused() const { return !error_.empty(); }

    // Writes the text unless the record was refused.
    bool WriteTo(FILE* file, std::string* error) {
        // A null file counts as a failed write. The flush is part of the test because fwrite may
        // only have filled the stream's buffer, and a full disk would show up later.
        if (!refused() && (!file || std::fwrite(text_.data(), 1, text_.size(), file) != text_.size() ||
                           std::fflush(file) != 0))
            error_ = "the file could not be written";
        // On success the caller's string is set to empty, so an old message does not survive.
        if (error) *error = error_;
        return error_.empty();
    }

private:
    std::string text_;
    std::string error_;
};

// Values joined by sep, each as a decimal integer.
template <typename T>
std::string Join(const T* values, int count, const char* sep = ",") {
    // Called with a count of 1 to print a single field. The cast brings the integer types of the
    // fields to one to_string overload, and byte fields come out as numbers.
    std::string out;
    for (int i = 0; i < count; ++i) {
        if (i) out += sep;
        out += std::to_string(static_cast<long long>(values[i]));
    }
    return out;
}

bool HasLineEnd(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

// A whole line of text that the data-line reader gives back unchanged.
bool IsDataLine(const std::string& text) { return !HasLineEnd(text) && (text.empty() || text[0] != '#'); }

// A tab-separated text field that the readers split back out unchanged: not
// empty (the splitter skips empty fields), no tab, no line end, and no '#'
// at the start of a line.
bool IsTextField(const std::string& text, bool startsLine) {
    return !text.empty() && text.find('\t') == std::string::npos && !HasLineEnd(text) &&
           !(startsLine && text[0] == '#');
}

// The shortest text that reads back (strtod, then to float) as exactly v,
// with ".0" on whole numbers so that fractions look like fractions; 17
// significant digits always read back, since a float is exact as a double.
std::string FloatText(float v) {
    char buffer[64];
    // Without a format argument to_chars gives the shortest digits that identify this float, for
    // example 0.1 and not 0.10000000149.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    std::string text(buffer, result.ptr);
    // 2 becomes "2.0", while a text with an exponent, such as 1e+20, is left as it is.
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    // The text is tested with the parser the readers use. Parsing to double and then rounding to
    // float could in principle miss v, and then the 17-digit form below is used.
    if (result.ec == std::errc() && ParseFloatSaturated(text.c_str()) == v) return text;
    std::snprintf(buffer, sizeof buffer, "%.17g", static_cast<double>(v));
    return buffer;
}

// Float lists are separated by tabs, unlike the comma default of Join.
template <typename T>
std::string JoinFloats(const T* values, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        if (i) out += '\t';
        out += FloatText(values[i]);
    }
    return out;
}

std::string Text(const char* format, std::initializer_list<FormatArg> args) { return FormatText(format, args); }
}  // namespace

// --- Campaign.txt -------------------------------------------------------------------

namespace {
// The limit is the reader's kMaxSupport. A bad value adds no line, and the callers can ignore the
// result because the refusal is remembered in out.
bool SupportList(TextOut& out, const int32_t* values, int days, const char* what) {
    for (int d = 0; d < days; ++d)
        if (values[d] < 0 || values[d] > 10) return out.Refuse(Text("%s of day %d is outside 0..10.", {what, d}));
    out.Line(Join(values, days));
    return true;
}

bool WriteBridge(TextOut& out, const StrategicBridge& b, int slot) {
    // The reader files a bridge under its map number, so a bridge held in another slot would come
    // back in a different place.
    if (b.map != slot) return out.Refuse(Text("Bridge slot %d holds the bridge of map %d.", {slot, int{b.map}}));
    // Checked before the loop below, which uses the count to index the pictures array.
    if (b.pictureCount < 0 || b.pictureCount > kBridgePictureSlots)
        return out.Refuse(Text("Bridge %d has %d pictures.", {slot, int{b.pictureCount}}));
    // The line has the order of the heading in WriteCampaignRules: six single values, three zones,
    // the picture count, then the tiles and the dividing line. With 16 of each that makes 42
    // values.
    std::string line = Join(&b.map, 1) + "," + Join(&b.kind, 1) + "," + Join(&b.flags, 1) + "," + Join(&b.holder, 1) +
                       "," + Join(&b.timer, 1) + "," + Join(&b.repairTime, 1) + "," + Join(b.zones, 3) + "," +
                       Join(&b.pictureCount, 1) + "," + Join(b.tiles, kBridgeTiles) + "," +
                       Join(b.dividingLine, kBridgeTiles);
    out.Line(line);
    for (int k = 0; k < b.pictureCount; ++k) {
        const BridgePicture& p = b.pictures[k];
        // The placements are four rows of four numbers, walked here as one run of 16. With the
        // picture number in front the line has 17 values.
        out.Line(Join(&p.picture, 1) + "," + Join(&p.placement[0][0], 16));
    }
    return true;
}

// Compares with a default entry, which is also what the reader stores in the slots it clears. An
// entry equal to the default can therefore be left off the end of the list.
bool IsUnusedHighGround(const HighGroundEntry& h) {
    const HighGroundEntry unused;
    return h.map == unused.map && std::memcmp(h.values, unused.values, sizeof h.values) == 0 &&
           h.offsetX == unused.offsetX && h.offsetY == unused.offsetY;
}
}  // namespace

// Writes the lines in the order in which ReadCampaignRulesFrom takes them, including those the
// reader treats as optional, so a new field needs the same position in both functions. Values with
// no line of their own, such as strategicTurnsPerDay and entryDirection, are set by the reader
// from a neighbouring one.
bool WriteCampaignRules(FILE* file, const CampaignRules& r, std::string* error) {
    TextOut out;
    const int days = r.days, turns = r.turnsPerDay;
    if (days < 1 || days > kCampaignMaxDays) out.Refuse(Text("%d days are outside 1..25.", {days}));
    if (turns < 1 || turns > kCampaignMaxTurnsPerDay) out.Refuse(Text("%d turns a day are outside 1..6.", {turns}));
    if (r.homeDirection[0] > 7 || r.homeDirection[1] > 7) out.Refuse("A home direction is outside 0..7.");
    // The day and turn counts serve as array lengths from here on, so the function leaves before
    // using them: 30 days would read past the 25 entries of each list. Later refusals let the
    // building continue.
    if (out.refused()) return out.WriteTo(file, error);

    out.Comment("Campaign.txt: the campaign's rules. Lists are comma-separated, one entry per day where");
    out.Comment("a line is \"per day\".");
    out.Comment("days (1..25)");
    out.Int(days);
    out.Comment("turns per day (1..6)");
    out.Int(turns);
    out.Comment("home direction of side 0, then side 1 (0..7, clockwise from north)");
    out.Int(r.homeDirection[0]);
    out.Int(r.homeDirection[1]);
    out.Comment("weather code per day");
    out.Line(Join(r.dayWeather, days));
    out.Comment("campaign score: one line per day, one entry per turn");
    // One line per day, cut to the turns in use, which is the shape the reader checks for.
    for (int d = 0; d < days; ++d) out.Line(Join(r.campaignScore[d], turns));
    for (int side = 0; side < 2; ++side) {
        out.Line(Text("# side %d: mortar, naval/artillery, air support, air re-supply per day (0..10)", {side}));
        SupportList(out, r.mortarSupport[side], days, "Mortar support");
        SupportList(out, r.navalSupport[side], days, "Naval/artillery support");
        SupportList(out, r.airSupport[side], days, "Air support");
        SupportList(out, r.airResupply[side], days, "Air re-supply");
        out.Comment("air strike maximum, then minimum, per weather code 0..4");
        // The maximum comes before the minimum, matching strikeTables in the reader. Neither list
        // has a range there, so none is tested here.
        out.Line(Join(r.airStrikeMax[side], kWeatherCodes));
        out.Line(Join(r.airStrikeMin[side], kWeatherCodes));
        out.Comment("air re-supply maximum, then minimum");
        out.Int(r.airResupplyMax[side]);
        out.Int(r.airResupplyMin[side]);
    }
    out.Comment("withdrawal losses, screen flag, conclusion flag (1 sets)");
    // The reader sets these flags on exactly 1, so the comparison writes 0 for any other stored
    // number.
    out.Int(r.withdrawalLosses == 1);
    out.Int(r.screenFlag == 1);
    out.Int(r.conclusionFlag == 1);
    out.Comment("supply value of side 0, side 1; then the side-short values (-1: none)");
    out.Int(r.supplyValue[0]);
    out.Int(r.supplyValue[1]);
    // The reader ignores a negative number and keeps its default, so the negative values are all
    // written as -1.
    out.Int(r.sideShort[0] < 0 ? -1 : r.sideShort[0]);
    out.Int(r.sideShort[1] < 0 ? -1 : r.sideShort[1]);
    out.Comment("redirect per day, side 0 then side 1");
    out.Line(Join(r.redirect[0], days));
    out.Line(Join(r.redirect[1], days));
    out.Comment("side values A (side 0, side 1), then B");
    // Both sides of A come before both sides of B, as the reader takes them.
    out.Int(r.sideValueA[0]);
    out.Int(r.sideValueA[1]);
    out.Int(r.sideValueB[0]);
    out.Int(r.sideValueB[1]);
    out.Comment("parachute per day, side 0 then side 1");
    out.Line(Join(r.parachute[0], days));
    out.Line(Join(r.parachute[1], days));
    out.Comment("battle plans (stances 0..4): per side six lines (own BG kind 0..5) of six entries (enemy BG kind 0..5)");
    for (int side = 0; side < 2; ++side)
        for (int own = 0; own < kBGKinds; ++own) {
            // The whole row is tested first. A bad stance is recorded and the row still added,
            // which does no harm since a refused text is not written.
            for (int enemy = 0; enemy < kBGKinds; ++enemy)
                if (r.battlePlan[side][own][enemy] > 4)
                    out.Refuse(Text("Battle plan of side %d, BG type %d, enemy type %d is outside 0..4.",
                                    {side, own, enemy}));
            out.Line(Join(r.battlePlan[side][own], kBGKinds));
        }
    out.Comment("per-turn force flag, spare flag");
    out.Int(r.perTurnForceFlag == 1);
    out.Int(r.spareFlag == 1);
    out.Comment("penalties (0..512): movement cohesion, combat cohesion, movement fatigue, combat fatigue");
    // The order of this list is the order of the reader's four ReadPenalty calls, where each line
    // goes to its penalty by position alone.
    for (int32_t p : {r.movementCohesionPenalty, r.combatCohesionPenalty, r.movementFatiguePenalty,
                      r.combatFatiguePenalty}) {
        if (p < 0 || p > 512) out.Refuse(Text("Penalty %d is outside 0..512.", {p}));
        out.Int(p);
    }
    out.Comment("night turn per day (1: the day has one)");
    {
        // Join needs an array, so the flags are first turned into plain 0 and 1 here. The reader
        // treats 1 as a night turn and other numbers as none.
        int32_t night[kCampaignMaxDays];
        for (int d = 0; d < days; ++d) night[d] = r.nightTurn[d] == 1;
        out.Line(Join(night, days));
    }
    // These lines are written for each side and level even when they equal the general lists
    // above. Bridges and links follow by position, so a skipped line would make the reader take a
    // later one in its place.
    for (int side = 0; side < 2; ++side)
        for (int lvl = 0; lvl < kDifficultyLevels; ++lvl) {
            out.Line(Text("# side %d, difficulty %d: mortar, naval/artillery, air support, air re-supply per day",
                          {side, lvl}));
            SupportList(out, r.mortarByDifficulty[side][lvl], days, "Mortar support");
            SupportList(out, r.navalByDifficulty[side][lvl], days, "Naval/artillery support");
            SupportList(out, r.airByDifficulty[side][lvl], days, "Air support");
            SupportList(out, r.airResupplyByDifficulty[side][lvl], days, "Air re-supply");
        }
    out.Comment("per-day force flag, end flag, end value");
    out.Int(r.perDayForceFlag == 1);
    out.Int(r.endFlag == 1);
    out.Int(r.endValue);
    out.Comment("assault crossing of side 0, side 1 (1: yes)");
    // The two sides share one line here, because the reader wants at least two entries in it.
    out.Line(Text("%d,%d", {r.assaultCrossing[0] == 1 ? 1 : 0, r.assaultCrossing[1] == 1 ? 1 : 0}));

    out.Comment("bridges: count, then per bridge a line of map, kind, flags, holder, timer, repair time,");
    out.Comment("three zones, picture count, 16 tiles and 16 dividing-line points, and a line of 17");
    out.Comment("values per picture (picture, then x, y, width, height of four placements)");
    // The reader needs the count before the first bridge, so the used slots are counted in a pass
    // of their own. The loop below uses the same test against 255, which keeps the count and the
    // lines in step.
    int bridges = 0;
    for (const StrategicBridge& b : r.bridges)
        if (b.map != 255) ++bridges;
    out.Int(bridges);
    for (int slot = 0; slot < kMaxBridges; ++slot)
        if (r.bridges[slot].map != 255) WriteBridge(out, r.bridges[slot], slot);

    out.Comment("conditional map connections: count, then type (1 or 2), map A, map B");
    const int links = r.conditionalLinkCount;
    if (links < 0 || links > kMaxConditionalLinks) out.Refuse(Text("%d conditional links are outside 0..8.", {links}));
    out.Int(links);
    // The second limit is needed because a refused count does not end the function: with a count
    // of 20 the loop still stops at the end of the array.
    for (int i = 0; i < links && i < kMaxConditionalLinks; ++i) {
        const ConditionalMapLink& l = r.conditionalLinks[i];
        // A link of type 0 is unused to the reader, and the list has no gaps on paper, so each
        // link inside the count must have type 1 or 2 and two map numbers up to 63.
        if ((l.type != 1 && l.type != 2) || l.mapA > 63 || l.mapB > 63)
            out.Refuse(Text("Conditional link %d has type %d between maps %d and %d.",
                            {i, int{l.type}, int{l.mapA}, int{l.mapB}}));
        out.Line(Text("%d,%d,%d", {int{l.type}, int{l.mapA}, int{l.mapB}}));
    }
    out.Comment("battle outcome flag (0 clears it)");
    // The reader clears the flag on 0 and otherwise leaves its default, so any other stored number
    // is written as 1.
    out.Int(r.battleOutcomeFlag == 0 ? 0 : 1);
    out.Comment("strategic high ground: count, then map, three values, X offset, Y offset");
    // The count reaches to the last used entry, and unused ones before it are written too, so that
    // entries keep their index. With entries 0 and 3 in use the count is 4.
    int highGround = 0;
    for (int i = 0; i < kHighGroundEntries; ++i)
        if (!IsUnusedHighGround(r.highGround[i])) highGround = i + 1;
    out.Int(highGround);
    for (int i = 0; i < highGround; ++i) {
        const HighGroundEntry& h = r.highGround[i];
        out.Line(Join(&h.map, 1) + "," + Join(h.values, 3) + "," + Join(&h.offsetX, 1) + "," + Join(&h.offsetY, 1));
    }
    return out.WriteTo(file, error);
}

// --- Nations.txt ---------------------------------------------------------------------

bool WriteNations(FILE* file, const NationTable& t, std::string* error) {
    TextOut out;
    // Leaves at once because the count is the limit of both loops over the nations array.
    if (t.count < 1 || t.count > kMaxNations) {
        out.Refuse(Text("%d nations are outside 1..8.", {t.count}));
        return out.WriteTo(file, error);
    }
    out.Comment("Nations.txt: the number of nations; then per nation its side, code (1..3 letters,");
    out.Comment("digits or '_') and six rank values r0..r5; then per nation a unit-numbering line:");
    out.Comment("two unused numbers and twenty words of up to 8 characters");
    out.Int(t.count);
    for (int n = 0; n < t.count; ++n) {
        const NationRecord& rec = t.nations[n];
        // One byte longer than the field and filled with zeros, so a code that uses the whole
        // field without a terminator still ends properly.
        char code[sizeof rec.code + 1] = {};
        std::memcpy(code, rec.code, sizeof rec.code);
        if (rec.side > 1 || !IsPlainFileStem(code, 3))
            out.Refuse(Text("Nation %d has side %d and code \"%s\".", {n, int{rec.side}, code}));
        // The text ends with a tab, after which Join adds the six rank values separated by tabs as
        // well.
        out.Line(Text("%d\t%s\t", {int{rec.side}, code}) + Join(rec.rankTable, 6, "\t"));
    }
    // A second pass over the nations, because the numbering lines follow after the side and code
    // lines of all nations and are not mixed with them.
    for (int n = 0; n < t.count; ++n) {
        // Stands for the two unused numbers that open the line.
        std::string line = "0\t0";
        for (const auto& word : t.nations[n].unitNames) {
            // strnlen stops at the end of the field when a word fills it without a terminator. An
            // empty word is refused below, as the splitter would skip it and shift the words after
            // it.
            std::string w(word, strnlen(word, sizeof word));
            if (!IsTextField(w, false) || w.size() > 8)
                out.Refuse(Text("Unit-numbering word \"%s\" of nation %d cannot be written.", {w, n}));
            line += "\t" + w;
        }
        out.Line(line);
    }
    return out.WriteTo(file, error);
}

// --- StratMap.txt --------------------------------------------------------------------

namespace {
// Adds the stored lines of one section unchanged. Their number must match, because no count is
// written with a section: one line too many would push each following section out of place. A bad
// line ends the section early, and the recorded refusal keeps the partial text from being written.
bool Section(TextOut& out, const std::vector<std::string>& lines, size_t count, const char* what) {
    if (lines.size() != count)
        return out.Refuse(Text("The %s section has %d lines, not %d.",
                               {what, static_cast<int>(lines.size()), static_cast<int>(count)}));
    for (const std::string& l : lines) {
        if (!IsDataLine(l)) return out.Refuse(Text("A line of the %s section cannot be written: \"%s\".", {what, l}));
        out.Line(l);
    }
    return true;
}
}  // namespace

bool WriteStratMap(FILE* file, const MapTable& m, const StratMapLayout& layout, std::string* error) {
    TextOut out;
    if (m.count < 1 || m.count > kMaxMaps) out.Refuse(Text("%d maps are outside 1..64.", {m.count}));
    if (m.connectionCount < 1 || m.connectionCount > kMaxConnections)
        out.Refuse(Text("%d connections are outside 1..255.", {m.connectionCount}));
    // Both counts have to be valid before they become unsigned below and limit the loops. A
    // negative count would turn into a huge section length.
    if (out.refused()) return out.WriteTo(file, error);
    const size_t maps = static_cast<size_t>(m.count), connections = static_cast<size_t>(m.connectionCount);

    out.Comment("StratMap.txt: the maps of the strategic map, their connections and the screen-layout");
    out.Comment("sections. Map names become file names (<name>.txt, <name>.btd).");
    out.Comment("number of maps, then one name per map");
    out.Int(m.count);
    // Each name is copied into a buffer one byte longer than its field, so that it is terminated,
    // and must be usable as a file name of up to 8 characters.
    for (int i = 0; i < m.count; ++i) {
        char name[sizeof m.names[i] + 1] = {};
        std::memcpy(name, m.names[i], sizeof m.names[i]);
        if (!IsPlainFileStem(name, 8)) out.Refuse(Text("Map %d has the name \"%s\".", {i, name}));
        out.Line(name);
    }
    out.Comment("strategic screen: display name per map");
    Section(out, layout.displayNames, maps, "display name");
    out.Comment("strategic screen: tints of a disabled map, Allied, Axis, highlight");
    Section(out, layout.tintColours, kStratMapTintColours, "tint colour");
    out.Comment("strategic screen: centre (x,y) per map, then tile (x,y,width,height) per map");
    Section(out, layout.centreCoords, maps, "centre");
    Section(out, layout.tileCoords, maps, "tile");
    out.Comment("number of connections, then the two maps of each");
    out.Int(m.connectionCount);
    for (int i = 0; i < m.connectionCount; ++i) {
        const int a = m.connections[i][0], b = m.connections[i][1];
        // Both ends have to be maps of this table: with 20 maps the highest valid number is 19.
        if (a >= m.count || b >= m.count) out.Refuse(Text("Connection %d joins maps %d and %d.", {i, a, b}));
        out.Line(Text("%d, %d", {a, b}));
    }
    out.Comment("strategic screen: arrow per connection, then holder mark per connection");
    // The arrow and holder sections have one line per connection, where the screen sections above
    // have one per map.
    Section(out, layout.arrowCoords, connections, "arrow");
    Section(out, layout.holderCoords, connections, "holder mark");
    out.Comment("strategic screen: the 19 offset lines of its fixed gadgets");
    Section(out, layout.offsetCoords, kStratMapOffsetLines, "offset");
    out.Comment("scenario editor: Allied layout, tile per map, naval maps of side 0 and side 1 (count");
    out.Comment("and lines), ship gadget per naval map of side 0, then of side 1");
    if (!IsDataLine(layout.editorAlliedLayout))
        out.Refuse("The scenario editor's Allied layout line cannot be written.");
    out.Line(layout.editorAlliedLayout);
    Section(out, layout.editorTileCoords, maps, "scenario editor tile");
    for (int side = 0; side < 2; ++side) {
        // The count is taken from the list itself, so the length test in Section passes here and
        // only the content of the lines is checked. A side without naval maps gets a 0 and no
        // lines.
        const size_t naval = layout.navalMaps[side].size();
        if (naval > static_cast<size_t>(kMaxMaps)) out.Refuse(Text("Side %d has more than 64 naval maps.", {side}));
        out.Int(static_cast<long long>(naval));
        Section(out, layout.navalMaps[side], naval, "naval map");
    }
    // No count is written for the ship gadgets. Their number is the side's naval map count from
    // above, so a list of another length is refused.
    for (int side = 0; side < 2; ++side)
        Section(out, layout.shipCoords[side], layout.navalMaps[side].size(), "ship gadget");
    out.Comment("game setup screen: tile per map");
    Section(out, layout.setupTileCoords, maps, "game setup tile");
    out.Comment("map screen: overview point per map");
    Section(out, layout.overviewCoords, maps, "overview");
    return out.WriteTo(file, error);
}

// --- <map>.btd ---------------------------------------------------------------------

namespace {
// A zone with an empty name and all numbers 0 carries nothing and can be dropped from the end of
// the list.
bool IsUnusedZone(const MapZone& z) {
    return z.name[0] == '\0' && z.value == 0 && z.column == 0 && z.row == 0 && z.lastValue == 0;
}

// A text as the reader keeps it (with or without its line end) as one line.
bool WriteOneTextLine(TextOut& out, std::string text, const char* what) {
    // Takes off one line end at most, as Line() adds its own: "abc\r\n" becomes "abc". A line end
    // further inside stays and is refused by IsDataLine.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (!IsDataLine(text)) return out.Refuse(Text("The %s cannot be written as one line.", {what}));
    out.Line(text);
    return true;
}
}  // namespace

bool WriteMapBattleData(FILE* file, const MapBattleData& d, std::string* error) {
    TextOut out;
    out.Comment("Battle data of a map: value, map index, zone count, per zone its name, value,");
    out.Comment("column, row and last value (tab-separated), the map code and two texts.");
    out.Int(d.btdValue);
    out.Int(d.mapIndex);
    // Counts up to the last used zone. Unused zones before it are written as well, so that the
    // zone numbers do not move.
    int zones = 0;
    for (int z = 0; z < kMapZones; ++z)
        if (!IsUnusedZone(d.zones[z])) zones = z + 1;
    out.Int(zones);
    for (int z = 0; z < zones; ++z) {
        const MapZone& zone = d.zones[z];
        // The length is limited by the field, which may be full without a terminator.
        std::string name(zone.name, strnlen(zone.name, sizeof zone.name));
        // An empty name is allowed here, since a zone can have numbers but no name. IsTextField
        // would refuse it.
        if (name.find('\t') != std::string::npos || !IsDataLine(name) || name.size() > 63)
            out.Refuse(Text("Zone %d's name \"%s\" cannot be written.", {z, name}));
        out.Line(name + "\t" + std::to_string(zone.value) + "\t" + std::to_string(zone.column) + "\t" +
                 std::to_string(zone.row) + "\t" + std::to_string(zone.lastValue));
    }
    std::string code(d.mapCode, strnlen(d.mapCode, sizeof d.mapCode));
    // The code is scanned as one word, so a blank inside it would cut it short. An empty code
    // passes and gives an empty line.
    if (code.size() > 8 || code.find_first_of(" \t\r\n\v\f") != std::string::npos)
        out.Refuse(Text("The map code \"%s\" cannot be written.", {code}));
    // The code is scanned past leading blanks: a blank keeps a '#' from making a comment.
    out.Line(!code.empty() && code[0] == '#' ? " " + code : code);
    // If only the second text is set, the first is still written as an empty line, since otherwise
    // the second would be read in its place. With both empty, neither line is written.
    if (!d.text1.empty() || !d.text2.empty()) WriteOneTextLine(out, d.text1, "first text");
    if (!d.text2.empty()) WriteOneTextLine(out, d.text2, "second text");
    return out.WriteTo(file, error);
}

// --- unitstructure.txt -------------------------------------------------------------

bool WriteUnitStructures(FILE* file, const UnitStructureTable& t, std::string* error) {
    TextOut out;
    // The upper limit is the largest 16-bit signed number, and template numbers are stored in that
    // size. An empty table is refused too.
    if (t.Count() < 1 || t.Count() > 32767) {
        out.Refuse(Text("%d templates are outside 1..32767.", {t.Count()}));
        return out.WriteTo(file, error);
    }
    out.Comment("unitstructure.txt: formation templates; a template's number is its position (from 0).");
    out.Comment("name id side nation kind class level children[10] headTeamType teamTypes[16]");
    out.Int(t.Count());
    for (int i = 0; i < t.Count(); ++i) {
        const UnitStructure& u = *t.templates[i];
        std::string name(u.name, strnlen(u.name, sizeof u.name));
        if (!IsTextField(name, true) || name.size() > 63)
            out.Refuse(Text("Template %d's name \"%s\" cannot be written.", {i, name}));
        // Extra entries could not be written in the fixed columns. The loops below run over the
        // column count, so they do not touch them.
        if (u.children.size() > static_cast<size_t>(kTemplateChildren) ||
            u.teamTypes.size() > static_cast<size_t>(kTemplateTeamTypes))
            out.Refuse(Text("Template %d has more than 10 children or 16 team types.", {i}));
        // Each line has a fixed number of columns, so short lists are filled up with -1: children
        // 4 and 9 become 4, 9 and eight times -1.
        int16_t children[kTemplateChildren], teams[kTemplateTeamTypes];
        for (int k = 0; k < kTemplateChildren; ++k) {
            children[k] = k < static_cast<int>(u.children.size()) ? u.children[k] : -1;
            // A negative number inside the list would look like the filler, so the list would not
            // come back as it was.
            if (k < static_cast<int>(u.children.size()) && children[k] < 0)
                out.Refuse(Text("Template %d has a negative child.", {i}));
        }
        for (int k = 0; k < kTemplateTeamTypes; ++k) {
            teams[k] = k < static_cast<int>(u.teamTypes.size()) ? u.teamTypes[k] : -1;
            if (k < static_cast<int>(u.teamTypes.size()) && teams[k] < 0)
                out.Refuse(Text("Template %d has a negative team type.", {i}));
        }
        // The column order is the one in the heading: seven fields up to the level, ten children,
        // the head team type and sixteen team types, 34 in all.
        out.Line(name + "\t" + Join(&u.id, 1) + "\t" + Join(&u.side, 1) + "\t" + Join(&u.nation, 1) + "\t" +
                 Join(&u.kind, 1) + "\t" + Join(&u.classId, 1) + "\t" + Join(&u.level, 1) + "\t" +
                 Join(children, kTemplateChildren, "\t") + "\t" + Join(&u.headTeamType, 1) + "\t" +
                 Join(teams, kTemplateTeamTypes, "\t"));
    }
    return out.WriteTo(file, error);
}

// --- fpools.txt -----------------------------------------------------------------------

namespace {
constexpr int kMaxPoolLines = 1000;  // the reader's bound on unit lines and changes

// Stops at the first infinity or NaN. The result can be ignored, as the refusal is kept in out.
bool Finite(TextOut& out, const float* values, int count, const char* what) {
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(values[i])) return out.Refuse(Text("A %s is not a finite number.", {what}));
    return true;
}

void Factors(TextOut& out, const float* f, int days, int pool) {
    // Written as a negated comparison so that a NaN, for which each comparison is false, is
    // refused too. Day 0 may be above 1, unlike the later days.
    if (!(f[0] >= 0.0f)) out.Refuse(Text("Force pool %d's first factor of day 0 is negative.", {pool}));
    // The reader takes later days outside (0, 1] as 1.0.
    for (int d = 1; d < days; ++d)
        if (!(f[d] > 0.0f && f[d] <= 1.0f)) out.Refuse(Text("Force pool %d's factor of day %d is outside (0, 1].", {pool, d}));
    // Still needed after the tests above, because an infinite factor on day 0 passes them.
    Finite(out, f, days, "factor");
    out.Line(JoinFloats(f, days));
}
}  // namespace

bool WriteForcePools(FILE* file, const ForcePoolTable& t, int days, std::string* error) {
    TextOut out;
    // The table does not hold its number of days, so the caller passes it. It sets the length of
    // the factor lists and must agree with the days of the campaign that will read the file.
    if (days < 1 || days > kCampaignMaxDays) out.Refuse(Text("%d days are outside 1..25.", {days}));
    if (t.Count() > 32767) out.Refuse(Text("%d force pools are too many.", {t.Count()}));
    // The first test refuses zero, negative numbers and NaN, and the second refuses infinity.
    for (float m : t.difficultyModifiers)
        if (!(m > 0.0f) || !std::isfinite(m)) out.Refuse("A difficulty modifier is not a positive number.");
    Finite(out, t.repairRate, 2, "repair rate");
    Finite(out, t.replacementRate, 2, "replacement rate");
    if (out.refused()) return out.WriteTo(file, error);

    out.Comment("fpools.txt: force pools. Fields are separated by tabs.");
    out.Comment("difficulty modifiers 0..4");
    out.Line(JoinFloats(t.difficultyModifiers, 5));
    out.Comment("repair rate side 0, replacement rate side 0, repair rate side 1, replacement rate side 1");
    // The file groups the four rates by side, while the table keeps one array per rate, so they
    // are interleaved here.
    const float rates[4] = {t.repairRate[0], t.replacementRate[0], t.repairRate[1], t.replacementRate[1]};
    out.Line(JoinFloats(rates, 4));
    out.Comment("number of force pools");
    out.Int(t.Count());
    for (int i = 0; i < t.Count(); ++i) {
        const ForcePoolEntry& e = t.entries[i];
        out.Line(Text("# --- pool %d: name, id, side; factor A per day; factor B per day; unit lines; changes", {i}));
        std::string name(e.name, strnlen(e.name, sizeof e.name));
        if (!IsTextField(name, true) || name.size() > 63)
            out.Refuse(Text("Force pool %d's name \"%s\" cannot be written.", {i, name}));
        out.Line(name + "\t" + Join(&e.id, 1) + "\t" + Join(&e.side, 1));
        Factors(out, e.factorA, days, i);
        Factors(out, e.factorB, days, i);
        const int units = static_cast<int>(e.unitLines.size()), changes = static_cast<int>(e.changes.size());
        // A pool needs at least one unit line, but its list of changes may be empty.
        if (units < 1 || units > kMaxPoolLines) out.Refuse(Text("Force pool %d has %d unit lines.", {i, units}));
        if (changes > kMaxPoolLines) out.Refuse(Text("Force pool %d has %d changes.", {i, changes}));
        out.Comment("unit lines: name, template");
        out.Int(units);
        for (const ForcePoolUnitLine& u : e.unitLines) {
            std::string line(u.name, strnlen(u.name, sizeof u.name));
            // The name opens its line, so a leading '#' would turn the entry into a comment and is
            // refused.
            if (!IsTextField(line, true) || line.size() > 63 || u.templateNumber == -1)
                out.Refuse(Text("A unit line of force pool %d (\"%s\") cannot be written.", {i, line}));
            out.Line(line + "\t" + Join(&u.templateNumber, 1));
        }
        out.Comment("changes: turn, threshold, optional, add, name, template");
        out.Int(changes);
        for (const ForcePoolChange& c : e.changes) {
            std::string change(c.name, strnlen(c.name, sizeof c.name));
            // The name stands after four numbers here, so it may begin with '#'. It may also be
            // one character longer than the name of a unit line.
            if (!IsTextField(change, false) || change.size() > 64 || c.turn < 0 || c.threshold < 0 ||
                c.templateNumber < 0)
                out.Refuse(Text("A change of force pool %d (\"%s\") cannot be written.", {i, change}));
            // The two flags are reduced to 0 and 1. The name is appended after formatting,
            // followed by the template number as the last column.
            out.Line(Text("%d\t%d\t%d\t%d\t", {int{c.turn}, int{c.threshold}, c.optional ? 1 : 0, c.add ? 1 : 0}) +
                     change + "\t" + Join(&c.templateNumber, 1));
        }
    }
    return out.WriteTo(file, error);
}

// --- bgroups.txt, staticbgs.txt ------------------------------------------------------

bool WriteBGTable(FILE* file, const BGTable& t, std::string* error) {
    TextOut out;
    // Zero groups are accepted, in which case the file holds the count and the heading.
    if (t.Count() > kMaxBGEntries) {
        out.Refuse(Text("%d battle groups are more than 64.", {t.Count()}));
        return out.WriteTo(file, error);
    }
    // The count line is read as it stands: no comment may come before it.
    out.Int(t.Count());
    out.Comment("bgroups.txt: the count above; then per group its name, numberA, side, numberB, force pool,");
    out.Comment("kind, numberC, second name and four values, tab-separated");
    for (int i = 0; i < t.Count(); ++i) {
        const BGTableEntry& e = t.entries[i];
        std::string name(e.name, strnlen(e.name, sizeof e.name));
        std::string second(e.secondName, strnlen(e.secondName, sizeof e.secondName));
        // The first name opens the line and may not start with '#', while the second stands in the
        // middle, where that is harmless.
        if (!IsTextField(name, true) || !IsTextField(second, false) || name.size() > 63 || second.size() > 63)
            out.Refuse(Text("Battle group %d's names cannot be written.", {i}));
        // numberB is missing from this test on purpose of the format: it is written with whatever
        // sign it has.
        if (e.numberA < 0 || e.forcePool < 0 || e.kind < 0 || e.numberC < 0 || e.side > 1)
            out.Refuse(Text("Battle group %d has a value its reader refuses.", {i}));
        // Twelve columns: seven up to numberC, the second name, and four values.
        out.Line(name + "\t" + Join(&e.numberA, 1) + "\t" + Join(&e.side, 1) + "\t" + Join(&e.numberB, 1) + "\t" +
                 Join(&e.forcePool, 1) + "\t" + Join(&e.kind, 1) + "\t" + Join(&e.numberC, 1) + "\t" + second + "\t" +
                 Join(e.values, 4, "\t"));
    }
    return out.WriteTo(file, error);
}

bool WriteStaticBGTable(FILE* file, const StaticBGTable& t, std::string* error) {
    TextOut out;
    if (t.Count() > kMaxBGEntries) {
        out.Refuse(Text("%d static battle groups are more than 64.", {t.Count()}));
        return out.WriteTo(file, error);
    }
    // Every line of this file is read as it stands: no comment lines.
    out.Int(t.Count());
    for (int i = 0; i < t.Count(); ++i) {
        const StaticBGEntry& e = t.entries[i];
        // The field may be full without a terminator, so strnlen limits the copy.
        std::string name(e.name, strnlen(e.name, sizeof e.name));
        // The header's scan skips blanks before the name and stops it at a tab.
        if (!IsTextField(name, false) || name.size() > 50 || std::isspace(static_cast<unsigned char>(name[0])))
            out.Refuse(Text("Static battle group %d's name \"%s\" cannot be written.", {i, name}));
        out.Line(Text("%d\t%s\t%d\t%d", {e.id, name, int{e.side}, int{e.garrisonMap}}));
        // One line per strength setting, even for a setting without cells, because a line belongs
        // to its setting by position.
        for (int s = 0; s < kStrengthSettings; ++s) {
            // Ends up one past the last used cell, so trailing unused cells are left off. A cell
            // is unused when both numbers are -1, and cells from kStaticCellsRead on must be
            // unused since the reader does not reach them.
            int last = 0;
            for (int k = 0; k < kStaticCells; ++k)
                if (e.teamTypes[s][k] != -1 || e.values[s][k] != -1) {
                    if (k >= kStaticCellsRead)
                        out.Refuse(Text("Static battle group %d fills cell %d of strength %d.", {i, k, s}));
                    else last = k + 1;
                }
            std::string line;
            // Unused cells before the last used one are written as a pair of -1, which keeps the
            // others in position: if only cell 2 is used, the line has three pairs, the first two
            // being -1 and -1.
            for (int k = 0; k < last; ++k) {
                if (k) line += '\t';
                line += std::to_string(e.teamTypes[s][k]) + "\t" + std::to_string(e.values[s][k]);
            }
            out.Line(line);
        }
    }
    return out.WriteTo(file, error);
}

// --- <code>Names.txt -----------------------------------------------------------------

bool WriteSoldierNames(FILE* file, const SoldierNameList& list, std::string* error) {
    TextOut out;
    // The list may hold no more names than its own count nor than kMaxSoldierNames. A negative
    // count is taken as 0 so that the conversion to an unsigned size does not make it huge.
    const size_t limit = list.count < 0 ? 0 : static_cast<size_t>(std::min(list.count, kMaxSoldierNames));
    if (list.names.size() > limit)
        out.Refuse(Text("%d names are more than the count %d.", {static_cast<int>(list.names.size()), list.count}));
    out.Comment("Soldier names of a nation. Line 1: the number of names; then one name a line.");
    // The stored count is written, not the number of names, and the two may differ: a list with a
    // count of 50 and 40 names is accepted.
    out.Int(list.count);
    for (const std::string& name : list.names) {
        // An empty name is allowed, as the name is the whole line and no field splitting takes
        // place. A tab is refused along with line ends and a leading '#'.
        if (name.find('\t') != std::string::npos || !IsDataLine(name) || name.size() > kSoldierNameLength)
            out.Refuse(Text("The name \"%s\" cannot be written.", {name}));
        out.Line(name);
    }
    return out.WriteTo(file, error);
}
