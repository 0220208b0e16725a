// Writers of the campaign data files against their readers: every demo file
// read, written and read back gives the same record (and writing that again
// the same text); records at the formats' limits survive writer then reader;
// records a reader could not get back are refused without a byte written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "state/BattleGroupTables.h"
#include "state/CampaignFileWriters.h"
#include "state/CampaignFiles.h"
#include "state/DataLineFields.h"
#include "state/ForcePoolTable.h"
#include "state/Recruits.h"
#include "state/UnitStructure.h"
#include "CampaignTestSupport.h"

namespace {
using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;

// --- record comparison, field by field (records hold padding) ---------------------

#define SAME(field)                                                     \
    if (std::memcmp(&(a.field), &(b.field), sizeof(a.field)) != 0)     \
        return AssertionFailure() << #field " differs";
// Compares up to the terminator, so bytes left behind it do not count. The field must be a char
// array, since sizeof gives the bound.
#define SAME_TEXT(field)                                                \
    if (std::strncmp(a.field, b.field, sizeof(a.field)) != 0)           \
        return AssertionFailure() << #field " differs: \"" << a.field << "\" / \"" << b.field << "\"";
// For vectors, strings and sizes, where comparing raw bytes would compare pointers or need the
// address of a temporary.
#define SAME_VALUE(field) \
    if (!(a.field == b.field)) return AssertionFailure() << #field " differs";
#define CHECK_PART(call)                           \
    if (AssertionResult r = (call); !r) return r;

// The Same overloads stop at the first difference and name it. The macros return from the function
// they stand in and expect the two records to be called a and b there.
AssertionResult Same(const StrategicBridge& a, const StrategicBridge& b) {
    SAME(map) SAME(kind) SAME(flags) SAME(holder) SAME(timer) SAME(attempts) SAME(repairTime) SAME(progress)
    SAME(centre) SAME(zones) SAME(tiles) SAME(dividingLine) SAME(zoneSides) SAME(sidesComputed) SAME(pictureCount)
    for (int k = 0; k < kBridgePictureSlots; ++k) {
        SAME(pictures[k].picture) SAME(pictures[k].placement)
    }
    return AssertionSuccess();
}

AssertionResult Same(const CampaignRules& a, const CampaignRules& b) {
    SAME(days) SAME(turnsPerDay) SAME(strategicTurnsPerDay) SAME(homeDirection) SAME(entryDirection)
    SAME(dayWeather) SAME(campaignScore) SAME(mortarSupport) SAME(navalSupport) SAME(airSupport) SAME(airResupply)
    SAME(mortarByDifficulty) SAME(navalByDifficulty) SAME(airByDifficulty) SAME(airResupplyByDifficulty)
    SAME(airStrikeMax) SAME(airStrikeMin) SAME(airResupplyMax) SAME(airResupplyMin) SAME(withdrawalLosses)
    SAME(screenFlag) SAME(conclusionFlag) SAME(supplyValue) SAME(sideShort) SAME(redirect) SAME(sideValueA)
    SAME(sideValueB) SAME(parachute) SAME(battlePlan) SAME(perTurnForceFlag) SAME(perDayForceFlag) SAME(spareFlag)
    SAME(movementCohesionPenalty) SAME(combatCohesionPenalty) SAME(movementFatiguePenalty)
    SAME(combatFatiguePenalty) SAME(nightTurn) SAME(endFlag) SAME(endValue) SAME(assaultCrossing)
    SAME(conditionalLinkCount) SAME(battleOutcomeFlag)
    for (int i = 0; i < kMaxBridges; ++i) {
        // Adds the slot to the inner message, which names just the field inside the bridge.
        if (AssertionResult r = Same(a.bridges[i], b.bridges[i]); !r) return r << " in bridge slot " << i;
    }
    // Runs over all slots, not just the conditionalLinkCount in use, so unused links must come
    // back with the values they had before writing.
    for (int i = 0; i < kMaxConditionalLinks; ++i) {
        SAME(conditionalLinks[i].entryIndex) SAME(conditionalLinks[i].type) SAME(conditionalLinks[i].state)
        SAME(conditionalLinks[i].mapA) SAME(conditionalLinks[i].mapB)
    }
    for (int i = 0; i < kHighGroundEntries; ++i) {
        SAME(highGround[i].map) SAME(highGround[i].values) SAME(highGround[i].offsetX) SAME(highGround[i].offsetY)
    }
    return AssertionSuccess();
}

// Compares the nations in use; what lies in the table beyond count is ignored. The count is
// compared first, so the loop's bound holds for both tables.
AssertionResult Same(const NationTable& a, const NationTable& b) {
    SAME(count)
    for (int n = 0; n < a.count; ++n) {
        SAME(nations[n].side) SAME_TEXT(nations[n].code) SAME(nations[n].rankTable)
        for (int k = 0; k < kNationUnitNames; ++k) SAME_TEXT(nations[n].unitNames[k])
    }
    return AssertionSuccess();
}

// StratMap.txt's record: the map table and the screen-layout sections.
struct StratMapRecord {
    // Two parts because the reader fills two tables from one file, while the writer takes both.
    MapTable maps;
    StratMapLayout layout;
};

// Names and connections are compared up to their counts, but connectionOf as a whole, so a stray
// or missing lookup between two maps shows up too.
AssertionResult Same(const StratMapRecord& a, const StratMapRecord& b) {
    SAME(maps.count) SAME(maps.connectionCount) SAME(maps.connectionOf)
    for (int m = 0; m < a.maps.count; ++m) SAME_TEXT(maps.names[m])
    for (int c = 0; c < a.maps.connectionCount; ++c) SAME(maps.connections[c])
    SAME_VALUE(layout.displayNames) SAME_VALUE(layout.tintColours) SAME_VALUE(layout.centreCoords)
    SAME_VALUE(layout.tileCoords) SAME_VALUE(layout.arrowCoords) SAME_VALUE(layout.holderCoords)
    SAME_VALUE(layout.offsetCoords) SAME_VALUE(layout.editorAlliedLayout) SAME_VALUE(layout.editorTileCoords)
    SAME_VALUE(layout.navalMaps[0]) SAME_VALUE(layout.navalMaps[1]) SAME_VALUE(layout.shipCoords[0])
    SAME_VALUE(layout.shipCoords[1]) SAME_VALUE(layout.setupTileCoords) SAME_VALUE(layout.overviewCoords)
    return AssertionSuccess();
}

AssertionResult Same(const MapBattleData& a, const MapBattleData& b) {
    // Zones are compared in all kMapZones places, named or not, so a gap between used zones must
    // stay where it was.
    SAME(btdValue) SAME(mapIndex) SAME_TEXT(mapCode) SAME_VALUE(text1) SAME_VALUE(text2)
    for (int z = 0; z < kMapZones; ++z) {
        SAME_TEXT(zones[z].name) SAME(zones[z].value) SAME(zones[z].column) SAME(zones[z].row)
        SAME(zones[z].lastValue)
    }
    return AssertionSuccess();
}

AssertionResult Same(const UnitStructureTable& ta, const UnitStructureTable& tb) {
    if (ta.Count() != tb.Count()) return AssertionFailure() << "template counts differ";
    for (int i = 0; i < ta.Count(); ++i) {
        // The tables hold pointers to their templates; binding the two templates to a and b is
        // what lets the macros work here.
        const UnitStructure &a = *ta.templates[i], &b = *tb.templates[i];
        SAME_TEXT(name) SAME(id) SAME(side) SAME(nation) SAME(kind) SAME(classId) SAME(level)
        SAME_VALUE(children) SAME(headTeamType) SAME_VALUE(teamTypes)
    }
    return AssertionSuccess();
}

AssertionResult Same(const ForcePoolTable& a, const ForcePoolTable& b) {
    // The rates and factors are compared bit by bit, without a tolerance: the written decimals
    // must give back the very same floats.
    SAME(difficultyModifiers) SAME(repairRate) SAME(replacementRate)
    if (a.Count() != b.Count()) return AssertionFailure() << "pool counts differ";
    // Both tables are indexed with the same i, so the pool counts must have been found equal
    // first. The same goes for the unit lines and changes of each pool further down.
    for (int i = 0; i < a.Count(); ++i) {
        SAME_TEXT(entries[i].name) SAME(entries[i].id) SAME(entries[i].side) SAME(entries[i].factorA)
        SAME(entries[i].factorB)
        SAME_VALUE(entries[i].unitLines.size()) SAME_VALUE(entries[i].changes.size())
        for (size_t k = 0; k < a.entries[i].unitLines.size(); ++k) {
            SAME_TEXT(entries[i].unitLines[k].name) SAME(entries[i].unitLines[k].templateNumber)
        }
        for (size_t k = 0; k < a.entries[i].changes.size(); ++k) {
            SAME(entries[i].changes[k].done) SAME(entries[i].changes[k].turn) SAME(entries[i].changes[k].threshold)
            SAME(entries[i].changes[k].optional) SAME(entries[i].changes[k].add)
            SAME_TEXT(entries[i].changes[k].name) SAME(entries[i].changes[k].templateNumber)
        }
    }
    return AssertionSuccess();
}

AssertionResult Same(const BGTable& a, const BGTable& b) {
    // Checked before the loop, which would otherwise read past the end of a shorter second table.
    if (a.Count() != b.Count()) return AssertionFailure() << "entry counts differ";
    for (int i = 0; i < a.Count(); ++i) {
        SAME_TEXT(entries[i].name) SAME(entries[i].numberA) SAME(entries[i].side) SAME(entries[i].numberB)
        SAME(entries[i].forcePool) SAME(entries[i].kind) SAME(entries[i].numberC) SAME_TEXT(entries[i].secondName)
        SAME(entries[i].values)
    }
    return AssertionSuccess();
}

AssertionResult Same(const StaticBGTable& a, const StaticBGTable& b) {
    if (a.Count() != b.Count()) return AssertionFailure() << "entry counts differ";
    for (int i = 0; i < a.Count(); ++i) {
        SAME(entries[i].id) SAME_TEXT(entries[i].name) SAME(entries[i].side) SAME(entries[i].garrisonMap)
        SAME(entries[i].teamTypes) SAME(entries[i].values)
    }
    return AssertionSuccess();
}

AssertionResult Same(const SoldierNameList& a, const SoldierNameList& b) {
    // The count is a field of its own and may differ from the number of names held, so both are
    // compared.
    SAME(count) SAME_VALUE(names)
    return AssertionSuccess();
}

// --- the readers and writers of each record ----------------------------------------

template <typename Record>
struct Codec {
    // Brings the readers' different results (bool, 1 for success, or none) to one form, so that
    // RoundTrips can treat the formats alike.
    std::function<bool(FILE*, Record*)> read;  // true when read
    // Returns false when the record is refused and puts the reason in the string.
    std::function<bool(FILE*, const Record&, std::string*)> write;
};

const Codec<CampaignRules> kCampaign{
    [](FILE* f, CampaignRules* r) { return ReadCampaignRulesFrom(f, "Campaign.txt", r); },
    [](FILE* f, const CampaignRules& r, std::string* e) { return WriteCampaignRules(f, r, e); }};
const Codec<NationTable> kNations{
    [](FILE* f, NationTable* t) { return ReadNationsFrom(f, "Nations.txt", t); },
    [](FILE* f, const NationTable& t, std::string* e) { return WriteNations(f, t, e); }};
const Codec<StratMapRecord> kStratMap{
    [](FILE* f, StratMapRecord* r) {
        // The reader fills the process's tables: they are put back after.
        auto maps = std::make_unique<MapTable>(gMaps);
        // The layout is saved before the read and moved back afterwards; maps does the same for
        // the map table.
        StratMapLayout layout = gStratMapLayout;
        bool ok = ReadStratMapFrom(f, "StratMap.txt");
        // The results must be copied out before the saved tables go back, or the record would get
        // the old contents.
        r->maps = gMaps;
        r->layout = gStratMapLayout;
        gMaps = *maps;
        gStratMapLayout = std::move(layout);
        return ok;
    },
    [](FILE* f, const StratMapRecord& r, std::string* e) { return WriteStratMap(f, r.maps, r.layout, e); }};
// Success is exactly 1; other results count as a refusal.
const Codec<MapBattleData> kBattleData{
    [](FILE* f, MapBattleData* d) { return ReadMapBattleDataFrom(f, d) == 1; },
    [](FILE* f, const MapBattleData& d, std::string* e) { return WriteMapBattleData(f, d, e); }};
const Codec<UnitStructureTable> kUnits{
    [](FILE* f, UnitStructureTable* t) { return t->Read(f); },
    [](FILE* f, const UnitStructureTable& t, std::string* e) { return WriteUnitStructures(f, t, e); }};
// The force pools' factor lines follow the day count of gCampaignRules.
const Codec<ForcePoolTable> kPools{
    [](FILE* f, ForcePoolTable* t) { return t->Read(f) == 1; },
    [](FILE* f, const ForcePoolTable& t, std::string* e) { return WriteForcePools(f, t, gCampaignRules.days, e); }};
const Codec<BGTable> kGroups{[](FILE* f, BGTable* t) { return t->Read(f) == 1; },
                             [](FILE* f, const BGTable& t, std::string* e) { return WriteBGTable(f, t, e); }};
const Codec<StaticBGTable> kStatics{
    [](FILE* f, StaticBGTable* t) { return t->Read(f) == 1; },
    [](FILE* f, const StaticBGTable& t, std::string* e) { return WriteStaticBGTable(f, t, e); }};
const Codec<SoldierNameList> kNames{[](FILE* f, SoldierNameList* l) {
                                        // This reader reports no result, so a bad read can show up
                                        // only in the comparison that follows.
                                        ReadSoldierNamesFrom(f, l);
                                        return true;
                                    },
                                    [](FILE* f, const SoldierNameList& l, std::string* e) {
                                        return WriteSoldierNames(f, l, e);
                                    }};

// Returns the whole text of the stream and leaves it at the start, so a reader can take the same
// stream next. The first rewind is also what allows reading after writing on one FILE.
std::string StreamText(FILE* f) {
    std::string text;
    std::rewind(f);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::rewind(f);
    return text;
}

// Writes the record, reads the text back and compares; writing the record
// read back must give the same text again.
template <typename Record>
AssertionResult RoundTrips(const Record& original, const Codec<Record>& codec) {
    // Write, read and second write go through temporary files, which exercises the same stdio
    // calls as real data files.
    ScopedStream first(std::tmpfile());
    std::string error;
    if (!codec.write(first.get(), original, &error)) return AssertionFailure() << "refused: " << error;
    const std::string text = StreamText(first.get());
    auto copy = std::make_unique<Record>();
    // Starts as false, so a reader that ends in a fatal error before returning counts as a
    // refusal, with the fatal text in the message.
    bool read = false;
    std::string fatal = FatalTextOf([&] { read = codec.read(first.get(), copy.get()); });
    if (!read) return AssertionFailure() << "the reader refused the text (" << fatal << "):\n" << text;
    // The text goes into the message, since a difference between two records says little without
    // the lines that caused it.
    if (AssertionResult r = Same(original, *copy); !r) return r << " after writing:\n" << text;
    ScopedStream second(std::tmpfile());
    if (!codec.write(second.get(), *copy, &error)) return AssertionFailure() << "refused the copy: " << error;
    // Catches what Same cannot see, such as a field that is left out of the comparison but changes
    // the written text.
    if (StreamText(second.get()) != text) return AssertionFailure() << "a second write differs from the first";
    return AssertionSuccess();
}

// Reads a file of the demo data set with the codec, then round-trips the record.
template <typename Record>
AssertionResult DemoFileRoundTrips(const std::string& file, const Codec<Record>& codec) {
    // The path starts at the source tree, so the test does not depend on the working directory.
    const std::string path = std::string(VARNOK_SOURCE_DIR) + "/data/game/" + file;
    ScopedStream f(std::fopen(path.c_str(), "r"));
    if (!f) return AssertionFailure() << "cannot open " << path;
    auto record = std::make_unique<Record>();
    bool read = false;
    std::string fatal = FatalTextOf([&] { read = codec.read(f.get(), record.get()); });
    if (!read) return AssertionFailure() << "cannot read " << path << ": " << fatal;
    // The written text is not compared with the demo file, whose comments and layout may differ;
    // the record is what has to survive.
    return RoundTrips(*record, codec);
}

// The size counts the terminator: the tests fill a 64-byte name with 63 characters and a 9-byte
// one with 8.
void SetText(char* out, size_t size, const std::string& text) { CopyBounded(out, size, text.c_str()); }

// The tests set the process's campaign rules (the force pools' writer reads
// their day count) and the readers fill its map table: each test gets the
// tables back as it found them, for the tests after it in the process (a
// battle on the demo game reads both).
class CampaignTablesKept : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test, so the copies are taken before the test
    // body changes anything.
    CampaignTablesKept()
        : rules_(std::make_unique<CampaignRules>(gCampaignRules)),
          maps_(std::make_unique<MapTable>(gMaps)),
          layout_(gStratMapLayout) {}
    // The destructor also runs after a failed ASSERT, which leaves the body early; a reset at the
    // end of the body would be skipped then.
    ~CampaignTablesKept() override {
        gCampaignRules = *rules_;
        gMaps = *maps_;
        gStratMapLayout = layout_;
    }

private:
    std::unique_ptr<CampaignRules> rules_;
    std::unique_ptr<MapTable> maps_;
    StratMapLayout layout_;
};
class CampaignFileWriters : public CampaignTablesKept {};
class CampaignFileReaders : public CampaignTablesKept {};
}  // namespace

TEST_F(CampaignFileWriters, DemoFilesReadWriteAndReadBackAlike) {
    ResetCampaignRules(&gCampaignRules);
    // Must be set before the force pools are handled: their reader and writer both depend on it,
    // and a wrong count would make them look for more or fewer factors than fpools.txt has.
    gCampaignRules.days = 3;  // the demo campaign's days, for the force pools' factor lines
    const struct {
        const char* file;
        // The codecs have different record types; wrapping each call in a function from file name
        // to result lets one table hold them all.
        std::function<AssertionResult(const std::string&)> roundTrip;
    } cases[] = {
        {"Data/Base/Campaign.txt", [](const std::string& f) { return DemoFileRoundTrips(f, kCampaign); }},
        {"Data/Base/Nations.txt", [](const std::string& f) { return DemoFileRoundTrips(f, kNations); }},
        {"Maps/StratMap.txt", [](const std::string& f) { return DemoFileRoundTrips(f, kStratMap); }},
        {"Maps/Village.btd", [](const std::string& f) { return DemoFileRoundTrips(f, kBattleData); }},
        {"Maps/Mixed.btd", [](const std::string& f) { return DemoFileRoundTrips(f, kBattleData); }},
        {"Maps/Large.btd", [](const std::string& f) { return DemoFileRoundTrips(f, kBattleData); }},
        {"Data/Base/unitstructure.txt", [](const std::string& f) { return DemoFileRoundTrips(f, kUnits); }},
        {"Data/Base/fpools.txt", [](const std::string& f) { return DemoFileRoundTrips(f, kPools); }},
        {"Data/Base/bgroups.txt", [](const std::string& f) { return DemoFileRoundTrips(f, kGroups); }},
        {"Data/Base/staticbgs.txt", [](const std::string& f) { return DemoFileRoundTrips(f, kStatics); }},
        {"Data/Base/USANames.txt", [](const std::string& f) { return DemoFileRoundTrips(f, kNames); }},
        {"Data/Base/GERNames.txt", [](const std::string& f) { return DemoFileRoundTrips(f, kNames); }},
    };
    // EXPECT, not ASSERT, so one bad file does not hide the results of the others.
    for (const auto& c : cases) EXPECT_TRUE(c.roundTrip(c.file)) << c.file;
    ResetCampaignRules(&gCampaignRules);
}

TEST_F(CampaignFileWriters, CampaignAtItsLimitsAndWithDefaultTail) {
    auto rules = std::make_unique<CampaignRules>();
    CampaignRules& r = *rules;
    ResetCampaignRules(&r);
    // The battle plans' default (255) is no stance: the reader refuses it.
    std::memset(r.battlePlan, 2, sizeof r.battlePlan);
    // A first pass with nearly everything at its default, before the limits are set on the same
    // record.
    EXPECT_TRUE(RoundTrips(r, kCampaign)) << "defaults";

    r.days = kCampaignMaxDays;
    r.turnsPerDay = r.strategicTurnsPerDay = kCampaignMaxTurnsPerDay;
    r.homeDirection[0] = r.entryDirection[0] = 7;
    r.homeDirection[1] = r.entryDirection[1] = 0;
    for (int d = 0; d < kCampaignMaxDays; ++d) {
        r.dayWeather[d] = d % 5;
        // Day 2, turn 1 gets 199 while day 1, turn 2 gets 98, so swapped indices would show. Day 0
        // gives negative scores from turn 1 on.
        for (int t = 0; t < kCampaignMaxTurnsPerDay; ++t) r.campaignScore[d][t] = d * 100 - t;
        r.nightTurn[d] = d % 2;
        for (int side = 0; side < 2; ++side) {
            // The remainder keeps the value within 0..10 and the side shifts it by one, so the two
            // sides' rows differ. A support value of 11 is refused, as the air support check in
            // the refusal test shows.
            r.mortarSupport[side][d] = (d + side) % 11;
            r.navalSupport[side][d] = 10;
            r.redirect[side][d] = -d;
            // Side 0 gets zeros and side 1 the day numbers, so exchanged sides would be noticed.
            r.parachute[side][d] = d * side;
            for (int lvl = 0; lvl < kDifficultyLevels; ++lvl) {
                // Shifted by the level, so the rows of two difficulty levels cannot be exchanged
                // unnoticed.
                r.mortarByDifficulty[side][lvl][d] = (d + lvl) % 11;
                r.airResupplyByDifficulty[side][lvl][d] = lvl;
            }
        }
    }
    r.sideShort[1] = 7;
    r.movementCohesionPenalty = 512;
    r.endValue = 123456;
    r.battleOutcomeFlag = 0;
    r.assaultCrossing[1] = 1;
    // Fills every slot, each with values made from its own number: tile 3 of slot 2 holds 2 * 16 +
    // 3 = 35.
    for (int slot = 0; slot < kMaxBridges; ++slot) {
        StrategicBridge& b = r.bridges[slot];
        b.map = static_cast<uint8_t>(slot);
        b.timer = -slot;
        b.pictureCount = kBridgePictureSlots;
        for (int k = 0; k < kBridgeTiles; ++k) b.tiles[k] = static_cast<int16_t>(slot * 16 + k);
        for (auto& p : b.pictures) p.picture = static_cast<int16_t>(slot);
        // The largest 16-bit number, set in one cell of one picture, where a shift by a row or a
        // column would show.
        b.pictures[2].placement[3][3] = 32767;
    }
    // Eight links, each map named by one link only (63 with 0, 62 with 1, ...).
    r.conditionalLinkCount = kMaxConditionalLinks;
    for (int i = 0; i < kMaxConditionalLinks; ++i) {
        ConditionalMapLink& l = r.conditionalLinks[i];
        l.type = 2;
        l.mapA = static_cast<uint8_t>(63 - i);
        l.mapB = static_cast<uint8_t>(i);
    }
    // An unused entry before the last used one is written as it stands.
    r.highGround[3].map = 9;
    r.highGround[3].offsetY = -40;
    EXPECT_TRUE(RoundTrips(r, kCampaign)) << "limits";
}

TEST_F(CampaignFileWriters, OtherFilesAtTheirLimits) {
    {
        NationTable t;
        t.count = kMaxNations;
        for (int n = 0; n < kMaxNations; ++n) {
            t.nations[n].side = n % 2;
            // Covers a code of one letter as well as codes with an underscore and digits.
            SetText(t.nations[n].code, sizeof t.nations[n].code, n == 0 ? "A" : "N_" + std::to_string(n));
            // Counts down from 255, the top of a byte, to 250; a reader going through a signed
            // byte would turn these negative.
            for (int k = 0; k < 6; ++k) t.nations[n].rankTable[k] = static_cast<uint8_t>(255 - k);
            // Odd names use all eight characters of the 9-byte field, even ones have a blank
            // inside that must not split them.
            for (int k = 0; k < kNationUnitNames; ++k)
                SetText(t.nations[n].unitNames[k], 9, k % 2 ? "12345678" : "a b");
        }
        EXPECT_TRUE(RoundTrips(t, kNations));
    }
    {
        auto r = std::make_unique<StratMapRecord>();
        ResetMapTable(&r->maps);
        r->maps.count = kMaxMaps;
        for (int m = 0; m < kMaxMaps; ++m) {
            SetText(r->maps.names[m], 9, "Map" + std::to_string(m) + "_x");
            // Every second map has no display name. Its empty line must stay, or the names behind
            // it would move up by one map.
            r->layout.displayNames.push_back(m % 2 ? "" : "Display " + std::to_string(m));
            // These five sections get one line per map; the map number at the start of the line
            // shows which map it belongs to.
            for (auto* v : {&r->layout.centreCoords, &r->layout.tileCoords, &r->layout.editorTileCoords,
                            &r->layout.setupTileCoords, &r->layout.overviewCoords})
                v->push_back(std::to_string(m) + ",1,2,3");
        }
        r->maps.connectionCount = kMaxConnections;
        for (int c = 0; c < kMaxConnections; ++c) {
            // Spreads the connections over the maps: number 1 joins maps 1 and 8, number 2 joins 2
            // and 15.
            const int a = c % kMaxMaps, b = (c * 7 + 1) % kMaxMaps;
            r->maps.connections[c][0] = static_cast<uint8_t>(a);
            r->maps.connections[c][1] = static_cast<uint8_t>(b);
            // Set in both directions, because the comparison covers the whole lookup and expects
            // the reader to have rebuilt it the same way.
            r->maps.connectionOf[a][b] = r->maps.connectionOf[b][a] = static_cast<int16_t>(c);
            r->layout.arrowCoords.push_back("1,2,3," + std::to_string(c));
            // The blanks are part of the value: coordinates are kept as text here, so they have to
            // come back unchanged.
            r->layout.holderCoords.push_back(" 4, 5");
        }
        r->layout.tintColours = {"0x00FFFFFF", "0x600000FF", "0x60FF0000", "0x60FFFF00"};
        r->layout.offsetCoords.assign(kStratMapOffsetLines, "10,700,40,40");
        r->layout.editorAlliedLayout = "1";
        // Filled for index 1 only, here and for the ships below; index 0 stays empty, so lines
        // read into the wrong one would show.
        r->layout.navalMaps[1] = {"5", "6"};
        r->layout.shipCoords[1] = {"1,2,3,4", "5,6,7,8"};
        EXPECT_TRUE(RoundTrips(*r, kStratMap));
    }
    {
        MapBattleData d;
        d.btdValue = -7;
        d.mapIndex = 63;
        for (int z = 0; z < kMapZones; ++z) {
            if (z == 4) continue;  // an unused zone between used ones
            // Each zone gets its own letter, from A for zone 0 to P for zone 15, in a name that
            // fills the 64 bytes with its terminator.
            SetText(d.zones[z].name, 64, std::string(63, static_cast<char>('A' + z)));
            // Zone 0 gets -1, the others 999, 1999 and so on, so a sign is tested too.
            d.zones[z].value = z * 1000 - 1;
            d.zones[z].column = d.zones[z].row = d.zones[z].lastValue = 255;
        }
        SetText(d.mapCode, 9, "#CODE_01");  // a code may start like a comment
        // Blanks at the start and the line end at the close both belong to the text. The second
        // text stays empty, so the file ends after the first.
        d.text1 = "  indented text, then nothing\n";
        EXPECT_TRUE(RoundTrips(d, kBattleData)) << "sixteen zones, one text";
        MapBattleData bare;
        // Without a name the value alone marks the zone as used, and it must still be written.
        bare.zones[0].value = 5;  // a nameless zone
        EXPECT_TRUE(RoundTrips(bare, kBattleData)) << "no code, no texts";
    }
    {
        UnitStructureTable t;
        for (int i = 0; i < 3; ++i) {
            auto u = std::make_unique<UnitStructure>();
            SetText(u->name, 64, i == 0 ? std::string(63, 'n') : "T " + std::to_string(i));
            u->id = static_cast<int16_t>(i);
            // Only the first template is filled up; the other two keep their defaults apart from
            // name and id, which tests the short form in the same file.
            if (i == 0) {
                u->side = u->nation = 1;
                u->kind = 8;
                u->classId = 6;
                u->level = 0;
                // The child list and the team types below are filled to their greatest length.
                u->children.assign(kTemplateChildren, 2);
                u->headTeamType = 0;
                for (int k = 0; k < kTemplateTeamTypes; ++k) u->teamTypes.push_back(static_cast<int16_t>(k * 100));
            }
            t.templates.push_back(std::move(u));
        }
        EXPECT_TRUE(RoundTrips(t, kUnits));
    }
    {
        ResetCampaignRules(&gCampaignRules);
        // Has to come before the round trip: the codec hands this count to the writer, and the
        // loop below fills factors for that many days.
        gCampaignRules.days = kCampaignMaxDays;
        ForcePoolTable t;
        // 0.1 has no exact binary form, so the text needs enough digits, up to nine, to give the
        // same float again.
        t.difficultyModifiers[0] = 0.1f;
        // The largest finite float; one more step while rounding the decimals would overflow.
        t.difficultyModifiers[4] = 3.4028235e38f;
        t.repairRate[1] = -1.0f;
        // With six fixed decimals this would be written as 0.000000 and lost.
        t.replacementRate[0] = 1e-7f;
        ForcePoolEntry e;
        SetText(e.name, 64, std::string(63, 'p'));
        e.id = -1;
        for (int d = 0; d < kCampaignMaxDays; ++d) {
            // Thirds, fifths, sixths and the like: day 0 gets 1/3, day 2 gets 1/5, and most have
            // no short decimal form.
            e.factorA[d] = 1.0f / static_cast<float>(d + 3);
            e.factorB[d] = d == 0 ? 7.25f : 0.3f;
        }
        // 32767 is the highest number a 16-bit field keeps; the reader tests further down show
        // larger ones being refused.
        e.unitLines.push_back({"Line", 32767});
        ForcePoolChange c;
        c.turn = c.threshold = 32767;
        c.optional = 1;
        SetText(c.name, sizeof c.name, std::string(64, 'c'));
        c.templateNumber = 0;
        e.changes.push_back(c);
        t.entries.push_back(e);
        EXPECT_TRUE(RoundTrips(t, kPools));
        ResetCampaignRules(&gCampaignRules);
    }
    {
        BGTable t;
        // A full table, so the writer and the reader must both accept the highest entry count.
        t.entries.resize(kMaxBGEntries);
        for (int i = 0; i < kMaxBGEntries; ++i) {
            BGTableEntry& e = t.entries[i];
            SetText(e.name, 64, std::string(63, 'g'));
            SetText(e.secondName, 64, "#" + std::to_string(i));  // not at a line's start
            e.numberA = e.numberC = 32767;
            e.side = 1;
            // The lowest 16-bit number, next to the highest in numberA and numberC.
            e.numberB = -32768;
            e.forcePool = e.kind = 0;
            e.values[3] = 255;
        }
        EXPECT_TRUE(RoundTrips(t, kGroups));
    }
    {
        StaticBGTable t;
        t.entries.resize(kMaxBGEntries);
        for (int i = 0; i < kMaxBGEntries; ++i) {
            StaticBGEntry& e = t.entries[i];
            // Starts at -1, so a negative id is covered, then goes up by one per entry.
            e.id = i - 1;
            SetText(e.name, 51, std::string(50, 's'));
            e.side = static_cast<uint8_t>(i % 2);
            e.garrisonMap = 63;
            // Fills the cells the file carries, and no more: a team type in a cell beyond them
            // makes the writer refuse the table.
            for (int k = 0; k < kStaticCellsRead; ++k) {
                // Cell 0 gets team type 0, which must not be taken for an empty cell.
                e.teamTypes[1][k] = static_cast<int16_t>(k);
                e.values[1][k] = -32768;
            }
            e.values[2][3] = 9;  // a cell with a value and no team type; strengths 0, 3, 4 empty
        }
        EXPECT_TRUE(RoundTrips(t, kStatics));
    }
    {
        SoldierNameList names;
        names.count = 5;  // more than the file holds
        // The empty name in the middle has to keep its line, or Smith would move up to its place.
        names.names = {std::string(31, 'x'), "", "Smith"};
        EXPECT_TRUE(RoundTrips(names, kNames));
    }
}

TEST_F(CampaignFileWriters, RefuseWhatTheirReaderCannotReadBackAndWriteNothing) {
    // Checks three things for each broken record: the writer returns false, its message contains
    // the given words, and the stream is still empty. The last one means the writer must check the
    // whole record before its first output.
    auto check = [](const std::function<bool(FILE*, std::string*)>& write, const char* why) {
        ScopedStream f(std::tmpfile());
        std::string error;
        EXPECT_FALSE(write(f.get(), &error)) << why;
        EXPECT_NE(error.find(why), std::string::npos) << error;
        EXPECT_EQ(StreamText(f.get()), "") << why;
    };
    auto rules = std::make_unique<CampaignRules>();
    ResetCampaignRules(rules.get());
    rules->days = 26;
    check([&](FILE* f, std::string* e) { return WriteCampaignRules(f, *rules, e); }, "26 days");
    // Back to a good day count, or the first complaint would hide the second. With two days, day 1
    // is the last one in use.
    rules->days = 2;
    rules->airSupport[1][1] = 11;
    check([&](FILE* f, std::string* e) { return WriteCampaignRules(f, *rules, e); }, "Air support of day 1");

    NationTable nations;
    nations.count = 1;
    // Path characters are not accepted in a nation code.
    std::strcpy(nations.nations[0].code, "../");
    check([&](FILE* f, std::string* e) { return WriteNations(f, nations, e); }, "code \"../\"");

    MapBattleData data;
    // A tab inside a name is refused, and the message gives the index of the zone.
    std::strcpy(data.zones[0].name, "Tab\there");
    check([&](FILE* f, std::string* e) { return WriteMapBattleData(f, data, e); }, "Zone 0's name");

    UnitStructureTable units;
    check([&](FILE* f, std::string* e) { return WriteUnitStructures(f, units, e); }, "0 templates");
    // The same table, now past the check for an empty one, so that the name is what stops it.
    units.templates.push_back(std::make_unique<UnitStructure>());
    // The name begins its line, where a leading # would make the reader skip it as a comment;
    // contrast the second names of the battle groups above, which stand further along the row.
    std::strcpy(units.templates[0]->name, "# looks like a comment");
    check([&](FILE* f, std::string* e) { return WriteUnitStructures(f, units, e); }, "Template 0's name");

    ForcePoolTable pools;
    pools.entries.emplace_back();
    std::strcpy(pools.entries[0].name, "Pool");
    // Passes the day count directly, so this case does not depend on gCampaignRules. The pool has
    // a name but no unit lines, which is enough for a refusal.
    check([&](FILE* f, std::string* e) { return WriteForcePools(f, pools, 3, e); }, "0 unit lines");

    StaticBGTable statics;
    statics.entries.emplace_back();
    std::strcpy(statics.entries[0].name, "Garrison");
    statics.entries[0].teamTypes[0][15] = 1;  // a cell the file does not carry
    check([&](FILE* f, std::string* e) { return WriteStaticBGTable(f, statics, e); }, "fills cell 15");
}

TEST_F(CampaignFileReaders, StaticHeaderWithoutSideAndMapKeepsNoLineEndInTheName) {
    StaticBGTable t;
    // The header row ends after the name; the five empty lines behind it are the group's five
    // strengths.
    ScopedStream f = TextStream("1\n4\tLone Garrison\n\n\n\n\n\n");
    ASSERT_EQ(t.Read(f.get()), 1);
    EXPECT_STREQ(t.entries[0].name, "Lone Garrison");
    // A missing side reads as 255, not as side 0.
    EXPECT_EQ(t.entries[0].side, 255);
    // The missing side must also survive a write: the text made from 255 has to read back as 255.
    EXPECT_TRUE(RoundTrips(t, kStatics));
}

// Numbers kept at 16 bits are refused when they do not fit, instead of
// turning negative (a force pool row of 40000 read as -25536) after the check.
TEST_F(CampaignFileReaders, SixteenBitNumbersThatDoNotFitAreRefused) {
    // Each row has one number too large, in a different column. Cut to 16 bits, 40000 would become
    // -25536 and 65536 would become 0, which looks like a valid value.
    for (const char* row : {"A\t40000\t0\t0\t0\t0\t0\tB\n", "A\t0\t0\t0\t40000\t0\t0\tB\n",
                            "A\t0\t0\t0\t0\t65536\t0\tB\n", "A\t0\t0\t40000\t0\t0\t0\tB\n"}) {
        BGTable t;
        ScopedStream f = TextStream(std::string("1\n") + row);
        EXPECT_EQ(t.Read(f.get()), -1) << row;
    }
    // The pool reader depends on the day count in these rules, so it is set to a known state
    // before the texts below are read.
    ResetCampaignRules(&gCampaignRules);
    // The three endings put the bad number in a unit line's template, in a change's turn and in a
    // change's template: 65535 would turn into -1 and 32768 into -32768.
    for (const char* lines : {"1\nU\t65535\n0\n", "1\nU\t0\n1\n40000\t0\t0\t0\tLate\t0\n",
                              "1\nU\t0\n1\n0\t0\t0\t0\tLate\t32768\n"}) {
        ForcePoolTable t;
        ScopedStream f = TextStream(std::string("1\t1\t1\t1\t1\n0.4\t0.1\t0.4\t0.1\n1\nPool\t0\t0\n1\n1\n") + lines);
        // Unlike BGTable::Read, which returns -1, this reader stops with a fatal error, so the
        // test compares its text.
        EXPECT_EQ(FatalTextOf([&] { t.Read(f.get()); }), "Invalid item(s) in FP index 0.") << lines;
    }
}

// The tool brings the demo folder's hand-written files to the written form;
// the result reads as before and is then left alone.
TEST_F(DemoGameData, RewriteToolNormalisesTheCampaignFiles) {
    ASSERT_EQ(loadResult, 1);
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/campaign_rewrite_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    const std::string tool = std::string(VARNOK_TOOLS_DIR) + "/campaign_rewrite " + root;
    const std::string copy = "cp -r " + std::string(VARNOK_SOURCE_DIR) + "/data/game/Data " +
                             std::string(VARNOK_SOURCE_DIR) + "/data/game/Maps " + root + "/";
    // The tool works on this copy, so the source tree keeps its files as they are.
    ASSERT_EQ(std::system(copy.c_str()), 0);
    // With --check the exit status tells whether files still differ from the written form:
    // non-zero before the rewrite, zero after it. Output is dropped, as only the status matters.
    EXPECT_NE(std::system((tool + " --check > /dev/null").c_str()), 0) << "the hand-written files keep their comments";
    EXPECT_EQ(std::system((tool + " > /dev/null").c_str()), 0);
    // Shows that the rewrite is stable: its own result needs no further change.
    EXPECT_EQ(std::system((tool + " --check > /dev/null").c_str()), 0);

    auto rules = std::make_unique<CampaignRules>();
    ScopedStream f(std::fopen((root + "/Data/Base/Campaign.txt").c_str(), "r"));
    ASSERT_TRUE(f);
    ASSERT_TRUE(ReadCampaignRulesFrom(f.get(), "Campaign.txt", rules.get()));
    // gCampaignRules holds what the fixture loaded, so equality means that rewriting changed the
    // text but not the rules.
    EXPECT_TRUE(Same(*rules, gCampaignRules));
    EXPECT_EQ(std::system(("rm -rf " + root).c_str()), 0);
}
