// Readers of the campaign world's text files and the calendar.
#include <gtest/gtest.h>

#include <cstring>

#include "state/BattleGroupTables.h"
#include "state/CampaignCalendar.h"
#include "state/CampaignFiles.h"
#include "state/ForcePoolTable.h"
#include "state/UnitStructure.h"
#include "CampaignTestSupport.h"

namespace {
// A complete Campaign.txt of two days and one turn a day, up to the battle
// plans (its mandatory part), with `replace` substituted for line `at` (0-based
// among the data lines) when at >= 0, and `tail` appended.
std::string Campaign(int at = -1, const std::string& replace = "", const std::string& tail = "") {
    // Replacement positions count from here: 0 is days, 1 turns per day, 2 and 3 the home
    // directions, 4 the weather of both days, 5 and 6 the campaign score, one line per day. The
    // broken-file cases below address lines by these positions, so inserting a line shifts every
    // later one.
    std::vector<std::string> lines = {"2", "1", "6", "2", "0,1", "5", "6"};
    // Eight lines a side, so side 0 holds positions 7 to 14 and side 1 holds 15 to 22. Within a
    // block come mortar, naval, air, air re-supply, then the air strike limits for five weather
    // types. Position 16 is therefore side 1's naval line: 15 + 1.
    for (int side = 0; side < 2; ++side) {
        for (const char* l : {"1,2", "1,1", "0,1", "0,0", "4,3,2,1,0", "1,1,0,0,0", "2", "0"}) lines.push_back(l);
    }
    // Positions 23 to 37. The -1 and the 3 at 28 and 29 come back as the two sideShort values, 30
    // is the redirect line and 37 the parachute line of side 1.
    for (const char* l : {"1", "0", "0", "100", "100", "-1", "3", "0,0", "0,0", "0", "0", "0", "0", "0,0", "0,0"})
        lines.push_back(l);
    // Battle plans fill positions 38 to 49, six lines a side with six enemy types on each.
    // Position 45 is 38 + 6 + 1, so it is side 1, battle group type 1.
    for (int i = 0; i < 12; ++i) lines.push_back("0,1,1,0,2,0");
    // There is no bounds check here: at must stay below the 50 lines built above. An empty
    // replacement leaves a blank line in place instead of removing it.
    if (at >= 0) lines[at] = replace;
    std::string text = "# comment lines are skipped\n";
    for (const auto& l : lines) text += l + "\n";
    return text + tail;
}

bool ReadCampaignText(const std::string& text, CampaignRules* rules) {
    ScopedStream f = TextStream(text);
    return ReadCampaignRulesFrom(f.get(), "Campaign.txt", rules);
}
}  // namespace

TEST(CampaignCalendar, WorkedExample) {
    // The rules are filled in by hand here, not through the reader, so the cached turn count has
    // to be dropped with ResetCampaignTurnCount before the first query, or a count from an earlier
    // test could be used.
    ResetCampaignRules(&gCampaignRules);
    gCampaignRules.days = 4;
    gCampaignRules.turnsPerDay = 3;
    gCampaignRules.nightTurn[1] = gCampaignRules.nightTurn[2] = 1;
    ResetCampaignTurnCount();
    // A night turn comes before the daytime turns of its day. Day 2 starts after 2 * 3 daytime
    // turns plus the night turns of days 1 and 2, which gives 8; its own night turn is one
    // earlier, 7.
    EXPECT_EQ(CampaignTurnIndex(2, 0, 0), 8);
    EXPECT_EQ(CampaignTurnIndex(2, 0, 1), 7);
    EXPECT_EQ(CampaignTurnIndex(1, 0, 1), 3);
    // Four days of three turns make 12, and the two night turns bring the count to 14, so valid
    // indices run from 0 to 13.
    EXPECT_EQ(CampaignTurnCount(), 14);
    struct Case {
        int index, day, turn, night;
    } cases[] = {{0, 0, 0, 0}, {2, 0, 2, 0}, {3, 1, 0, 1}, {4, 1, 0, 0}, {6, 1, 2, 0}, {7, 2, 0, 1}, {8, 2, 0, 0},
                 {13, 3, 2, 0}};
    for (const Case& c : cases) {
        // The starting values cannot be a real day, turn or night flag, so a call that returns
        // true without writing its outputs is noticed.
        int32_t day = -9, turn = -9;
        uint8_t night = 9;
        ASSERT_TRUE(CampaignTurnToDay(c.index, &day, &turn, &night)) << c.index;
        EXPECT_EQ(day, c.day) << c.index;
        EXPECT_EQ(turn, c.turn) << c.index;
        EXPECT_EQ(night, c.night) << c.index;
        // Converting back must give the same index, so the two functions are held to one
        // numbering, night turns included.
        EXPECT_EQ(CampaignTurnIndex(day, turn, night), c.index);
    }
    int32_t day = -9, turn = -9;
    // 14 equals the turn count and is the first index past the end. The call must fail and leave
    // day and turn as they were, and it must accept a null pointer for the night flag.
    EXPECT_FALSE(CampaignTurnToDay(14, &day, &turn, nullptr));
    EXPECT_EQ(day, -9);
    EXPECT_EQ(turn, -9);
    // Past day 24 there is no night turn to count.
    EXPECT_EQ(CampaignTurnIndex(25, 0, 0), 25 * 3 + 2);
    // The cached count follows a new Campaign.txt.
    CampaignRules rules;
    // No explicit reset of the count stands between this read and the next check, so reading the
    // rules must itself refresh the cache. Two days of one turn without nights give 2 instead of
    // the earlier 14.
    ASSERT_TRUE(ReadCampaignText(Campaign(), &gCampaignRules));
    EXPECT_EQ(CampaignTurnCount(), 2);
    // The rules and the count are shared by the whole test program, so they are put back for the
    // tests that follow.
    ResetCampaignRules(&gCampaignRules);
    ResetCampaignTurnCount();
}

TEST(CampaignFile, MandatoryPartAloneReadsWithDefaults) {
    CampaignRules r;
    ASSERT_TRUE(ReadCampaignText(Campaign(), &r));
    EXPECT_EQ(r.days, 2);
    EXPECT_EQ(r.turnsPerDay, 1);
    EXPECT_EQ(r.dayWeather[1], 1);
    EXPECT_EQ(r.campaignScore[1][0], 6);
    // Positions 28 and 29 of the text hold -1 and 3. The negative value must come through as it is
    // and not be refused or clamped.
    EXPECT_EQ(r.sideShort[0], -1);
    EXPECT_EQ(r.sideShort[1], 3);
    EXPECT_EQ(r.battlePlan[1][5][4], 2);
    // From here on the values have no line in the text and show the defaults: no penalty, no night
    // turns, outcome flag 1, and 255 as the map number of an unused high ground entry.
    EXPECT_EQ(r.movementCohesionPenalty, 0);
    EXPECT_EQ(r.nightTurn[1], 0);
    EXPECT_EQ(r.battleOutcomeFlag, 1);
    // Without a difficulty block every level takes the side's ordinary support. The mortar line is
    // "1,2", so day 1 gives 2 at each level.
    for (int lvl = 0; lvl < kDifficultyLevels; ++lvl) EXPECT_EQ(r.mortarByDifficulty[1][lvl][1], 2);
    EXPECT_EQ(r.highGround[0].map, 255);
    // A file without a data line is an empty or cut copy, reported as 0 days.
    for (const char* text : {"", "# only a comment\n"})
        EXPECT_EQ(FatalTextOf([&] { ReadCampaignText(text, &r); }), "Invalid number of 0 days in Campaign.txt.")
            << text;
}

TEST(CampaignFile, OptionalTail) {
    std::string tail = "1\n1\n10\n20\n30\n40\n0,1\n";  // flags, penalties, night turns
    // In each group of four lines the first is mortar and the second naval. Only the first gets
    // "3,4", so a reader that mixed up the kinds of support would show 3 or 4 where 1 is expected.
    for (int i = 0; i < 40; ++i) tail += (i % 4 == 0) ? "3,4\n" : "1,1\n";  // difficulty block
    tail += "1\n0\n-5\n1,0\n";                        // per-day flag, end flag, end value, assault
    tail += "1\n2,0,1,255,0,4,2,3,-1,0,7";              // one bridge on map 2, no pictures
    // A bridge line has ten leading fields and then 32 tile numbers. The 7 above is the first
    // tile, and these 31 entries of -1 fill the rest.
    for (int i = 0; i < 31; ++i) tail += ",-1";
    tail += "\n1\n2,0,1\n0\n1\n1,2,3,4,50,60\n";      // a link, outcome 0, one high ground
    CampaignRules r;
    ASSERT_TRUE(ReadCampaignText(Campaign(-1, "", tail), &r));
    EXPECT_EQ(r.perTurnForceFlag, 1);
    EXPECT_EQ(r.combatFatiguePenalty, 40);
    EXPECT_EQ(r.nightTurn[1], 1);
    EXPECT_EQ(r.mortarByDifficulty[0][0][1], 4);
    EXPECT_EQ(r.navalByDifficulty[1][4][0], 1);
    EXPECT_EQ(r.endValue, -5);
    EXPECT_EQ(r.assaultCrossing[0], 1);
    // Bridges are stored under their map number, not in file order: the only bridge in the text
    // names map 2 and lands in slot 2, while slot 0 keeps 255 for no bridge.
    EXPECT_EQ(r.bridges[2].map, 2);
    EXPECT_EQ(r.bridges[2].tiles[0], 7);
    EXPECT_EQ(r.bridges[0].map, 255);
    EXPECT_EQ(r.conditionalLinkCount, 1);
    EXPECT_EQ(r.conditionalLinks[0].mapB, 1);
    EXPECT_EQ(r.battleOutcomeFlag, 0);
    EXPECT_EQ(r.highGround[0].map, 1);
    EXPECT_EQ(r.highGround[0].offsetY, 60);
    // The text has one high ground entry, so the second slot must still hold its unused offset of
    // -1.
    EXPECT_EQ(r.highGround[1].offsetX, -1);
}

TEST(CampaignFile, BrokenFilesStopWithTheirMessage) {
    // The two flag lines that open the optional part. Cases that add to this string begin at the
    // movement cohesion penalty, the third optional line.
    const std::string penalties = "0\n1\n";
    // Each case either replaces one mandatory line (at >= 0) or appends a tail that goes wrong (at
    // = -1). The message must name the first bad entry: "0,1,2" on a battle plan line has types 0
    // to 2, so type 3 is reported.
    struct Case {
        int at;
        const char* replace;
        std::string tail;
        const char* message;
    } cases[] = {
        {0, "26", "", "Invalid number of 26 days in Campaign.txt."},
        {1, "7", "", "Invalid number of 7 turns per day in Campaign.txt."},
        {3, "8", "", "Invalid home direction 8 side 1."},
        {4, "0", "", "Not enough entries for 2 days of weather."},
        {6, "", "", "Not enough entries in for campaign score on day 1."},
        {7, "1,11", "", "Mortar support for side 0, day 1 day out of range (0-10)."},
        {16, "0,11", "", "Naval/Artillery support for side 1, day 1 day out of range (0-10)."},
        {17, "11,0", "", "Air support for side 1, day 0 day out of range (0-10)."},
        {10, "0,12", "", "Air re-supply for side 0, day 1 day out of range (0-10)."},
        {8, "1", "", "Not enough entries for 2 days of naval support."},
        {11, "1,2,3,4", "", "Not enough air strike max entries for 5 weather types."},
        {30, "0", "", "Not enough redirect entries for 2 days."},
        {37, "0", "", "Not enough parachute entries (side 1) for 2 days."},
        {45, "0,1,2", "", "Not enough battle plan entries for side 1, BG type 1, enemy type 3."},
        // A stance outside 0..4 would hold the side at no stance all battle.
        {45, "0,1,2,3,4,5", "", "Invalid battle plan entry for side 1, BG type 1, enemy type 5."},
        {45, "0,-1,2,3,4,0", "", "Invalid battle plan entry for side 1, BG type 1, enemy type 1."},
        {45, "0,255,2,3,4,0", "", "Invalid battle plan entry for side 1, BG type 1, enemy type 1."},
        {-1, "", penalties + "513\n", "Movement cohesion penalty out of range (0-512)."},
        {-1, "", penalties + "0\n0\n0\n0\n1\n", "Not enough entries in for night turns. Need 2."},
        {-1, "", penalties + "0\n0\n0\n0\n0,0\n0,5\n0,11\n",
         "Naval/artilery support for side 0, difficulty 0, day 1 day out of range (0-10)."},
        {-1, "", penalties + "0\n0\n0\n0\n0,0\n0\n",
         "Not enough entries for 2 days of difficulty-based mortar support."},
        {-1, "", penalties + "0\n0\n0\n0\n0,0\n" + std::string() + [] {
             // Forty valid difficulty lines carry the reader past that block. The lines after them
             // are two flags and the end value, then an assault line with one entry where two
             // sides need one each.
             std::string s;
             for (int i = 0; i < 40; ++i) s += "0,0\n";
             return s;
         }() + "0\n0\n0\n1\n", "Not enough entries for assault crossing ability."},
    };
    for (const Case& c : cases) {
        // Fresh rules for each case, so nothing a stopped read left behind can affect the next
        // one.
        CampaignRules r;
        std::string text = Campaign(c.at, c.replace, c.tail);
        EXPECT_EQ(FatalTextOf([&] { ReadCampaignText(text, &r); }), c.message) << c.message;
    }
    // The lines after the difficulty block: bridges, links, high ground.
    std::string before = penalties + "0\n0\n0\n0\n0,0\n";
    // With this prefix complete, the first line of a tail is the bridge count. Then come the link
    // count, the outcome flag and the high ground count, so "0\n0\n1\n5\n" means no bridges, no
    // links, outcome 1 and five high ground entries.
    for (int i = 0; i < 40; ++i) before += "0,0\n";
    before += "0\n0\n0\n0,0\n";
    // In the case with three links, map 4 is the second map of entry 1 and the first map of entry
    // 2. The duplicate check therefore has to compare both map columns, not only like with like.
    struct TailCase {
        std::string tail;
        const char* message;
    } tails[] = {
        {"65\n", "Invalid number of bridges: 65."},
        {"1\n70,0,1\n", "Invalid bridge data for entry 0."},
        {"0\n9\n", "Invalid number of conditional map connections: 9."},
        {"0\n1\n3,0,1\n", "Invalid conditional map connection data for entry 0."},
        // A map has one conditional connection at most.
        {"0\n2\n1,0,2\n2,3,2\n", "Conditional map connection 1 names map 2, which entry 0 names already."},
        {"0\n3\n1,0,2\n2,3,4\n1,4,5\n", "Conditional map connection 2 names map 4, which entry 1 names already."},
        {"1\n1,0,1,255,0,4,2,16,-1,0" + [] {
             std::string s;
             for (int i = 0; i < 32; ++i) s += ",-1";
             return s;
         }() + "\n",
         "Invalid bridge data for entry 0."},  // zone 16
        {"0\n0\n1\n5\n", "Invalid number of strategic high ground entries: 5."},
        {"0\n0\n1\n2\n1,0,0,0,5,5\n3\n", "Not enough entries for strategic high ground 1."},
        {"0\n0\n1\n1\n1,0,0,0\n", "Not enough entries for high ground X offset."},
        {"0\n0\n1\n1\n1,0,0,0,5\n", "Not enough entries for high ground Y offset."},
    };
    for (const TailCase& c : tails) {
        CampaignRules r;
        std::string text = Campaign(-1, "", before + c.tail);
        EXPECT_EQ(FatalTextOf([&] { ReadCampaignText(text, &r); }), c.message) << c.message;
    }
}

TEST(NationsFile, ReadsAndRefuses) {
    // The string starts with a tab because it follows the two leading numbers of a numbering line,
    // and it ends in a carriage return and line feed so that stripping of the line end can be
    // checked on the twentieth word.
    const std::string words = "\tI\tII\tIII\tIV\tV\tVI\tVII\tVIII\tIX\tX\tXI\tXII\tXIII\tXIV\tXV\tXVI\tXVII\tXVIII\tXIX\tXX\r\n";
    const std::string good = "2\n0\tUSA\t1\t2\t3\t4\t5\t6\n1\tGER\t1\t2\t3\t4\t5\t9\n0\t0" + words + "0\t0" + words;
    NationTable n;
    {
        ScopedStream f = TextStream(good);
        ASSERT_TRUE(ReadNationsFrom(f.get(), "Nations.txt", &n));
    }
    EXPECT_EQ(n.count, 2);
    EXPECT_STREQ(n.nations[1].code, "GER");
    // Rank numbers are the six last fields of a nation line; only this last one differs between
    // the two nations, so it tells their tables apart.
    EXPECT_EQ(n.nations[1].rankTable[5], 9);
    EXPECT_STREQ(n.nations[0].unitNames[0], "I");
    EXPECT_STREQ(n.nations[0].unitNames[19], "XX");  // the line end is not part of the last word
    struct Case {
        std::string text;
        const char* message;
    } cases[] = {
        {"9\n", "Invalid number of nationalities in file Nations.txt."},
        {"1\n2\tUSA\t1\t2\t3\t4\t5\t6\n", "Invalid side value 2 for nation 0 in file Nations.txt."},
        {"1\n0\tUSA\t1\t2\t3\n", "Error reading nation 0 in file Nations.txt."},
        {"1\n0\t../\t1\t2\t3\t4\t5\t6\n", "Error reading nation 0 in file Nations.txt."},
        {"1\n0\tUSA\t1\t2\t3\t4\t5\t6\n0\t0\tI\tII\n", "Error reading unit numbering for nation 0 in file Nations.txt."},
    };
    for (const Case& c : cases) {
        // The table n is reused after the good read, so each refusal must come from the new text
        // and not depend on an empty table.
        ScopedStream f = TextStream(c.text);
        EXPECT_EQ(FatalTextOf([&] { ReadNationsFrom(f.get(), "Nations.txt", &n); }), c.message);
    }
}

TEST(StratMapFile, ConnectionsAreSymmetricAndBadLinesRefused) {
    // Builds a complete file for eight maps around the given connection block. That block is a
    // parameter because it holds its own count, which the failing cases vary too.
    auto text = [](const std::string& connections) {
        std::string t = "8\n";
        for (int i = 0; i < 8; ++i) t += "Map" + std::to_string(i) + "\n";
        for (int i = 0; i < 8; ++i) t += "Display " + std::to_string(i) + "\n";
        t += "0x00FFFFFF\n1\n2\n3\n";
        for (int i = 0; i < 16; ++i) t += "1,2\n";
        t += connections;
        for (int i = 0; i < 4 + 19; ++i) t += "1,2,3,4\n";
        t += "0\n";
        for (int i = 0; i < 8; ++i) t += "1,2,3,4\n";
        t += "1\n5\n0\n";                  // naval maps: side 0 has map 5, side 1 none
        t += "1,2,3,4\n";                  // ship gadget of side 0
        for (int i = 0; i < 8; ++i) t += "1,2,3,4\n";  // the setup screen's tiles
        // These eight lines of four characters each end the file. Cutting 4 * 4 characters removes
        // the last four and leaves entries 0 to 3, which is why the shortened case below reports
        // entry 4.
        for (int i = 0; i < 8; ++i) t += "1,2\n";
        return t;
    };
    {
        ScopedStream f = TextStream(text("2\n3, 7\n0, 1\n"));
        ASSERT_TRUE(ReadStratMapFrom(f.get(), "StratMap.txt"));
    }
    EXPECT_EQ(gMaps.count, 8);
    EXPECT_STREQ(CampaignMapName(7), "Map7");
    // connectionOf holds the number of the connection in file order, readable from either end. "3,
    // 7" is connection 0 both ways, "0, 1" is connection 1, and -1 means the two maps do not
    // touch.
    EXPECT_EQ(gMaps.connectionOf[3][7], 0);
    EXPECT_EQ(gMaps.connectionOf[7][3], 0);
    EXPECT_EQ(gMaps.connectionOf[1][0], 1);
    EXPECT_EQ(gMaps.connectionOf[3][4], -1);
    // With eight maps the highest number is 7, so "3, 8" is refused as connection 1. A first line
    // without a number gets the damaged message, while a number outside 1 to 64 gets the message
    // that quotes it.
    struct Case {
        std::string text;
        const char* message;
    } cases[] = {
        {"65\n", "Invalid number of 65 maps in StratMap.txt."},
        {"0\n", "Invalid number of 0 maps in StratMap.txt."},
        {"", "The file StratMap.txt is empty: it has no line with the number of maps."},
        {"# no data line\n", "The file StratMap.txt is empty: it has no line with the number of maps."},
        {"\x8f\x02Q\n", "The file StratMap.txt is damaged: its first line should give the number of maps (1 to 64)."},
        {" -x\n", "The file StratMap.txt is damaged: its first line should give the number of maps (1 to 64)."},
        {"2\nGood\n../x\n", "Error reading map names in file StratMap.txt."},
        {text("0\n"), "Invalid number of 0 connections in StratMap.txt."},
        {text("2\n3, 7\n3, 8\n"), "Error reading map connection 1 in file StratMap.txt."},
        {text("2\n3, 7\n0, 1\n").substr(0, text("2\n3, 7\n0, 1\n").size() - 4 * 4),
         "Error reading map screen overview coords entry 4"},
    };
    for (const Case& c : cases) {
        ScopedStream f = TextStream(c.text);
        EXPECT_EQ(FatalTextOf([&] { ReadStratMapFrom(f.get(), "StratMap.txt"); }), c.message);
    }
    // The reader fills the global map table, and the cases above stop partway through it, so it is
    // cleared before other tests run.
    ResetMapTable(&gMaps);
}

TEST(MapBattleData, ZonesCodeAndTexts) {
    std::string text = "# battle data\n7\n2\n3\nChurch\t100\t4\t5\t1\nA very long zone name that goes on and on and on "
                       "past the sixty-three characters kept\t5\t6\t7\t8\nFarm\t30\t7\t2\t0\nVILLAGE\nfirst text\nsecond\n";
    MapBattleData d;
    {
        ScopedStream f = TextStream(text);
        ASSERT_EQ(ReadMapBattleDataFrom(f.get(), &d), 1);
    }
    EXPECT_EQ(d.btdValue, 7);
    EXPECT_EQ(d.mapIndex, 2);
    EXPECT_STREQ(d.zones[0].name, "Church");
    EXPECT_EQ(d.zones[0].value, 100);
    EXPECT_EQ(d.zones[0].row, 5);
    // An overlong name is cut to 63 characters and the fields after it are still read from their
    // own columns, as lastValue 8 on the next line shows.
    EXPECT_EQ(std::strlen(d.zones[1].name), 63u);
    EXPECT_EQ(d.zones[1].lastValue, 8);
    // The file announces three zones. The unused slots must read as value 0, since callers get the
    // full array of kMapZones entries.
    for (int z = 3; z < kMapZones; ++z) EXPECT_EQ(d.zones[z].value, 0) << z;
    EXPECT_STREQ(d.mapCode, "VILLAGE");
    EXPECT_EQ(d.text1, "first text\n");
    // Seventeen zone lines: the last is read and ignored, the code still found.
    std::string many = "0\n0\n17\n";
    // Each zone's value equals its position, so slot 15 holding 15 shows that the extra line did
    // not overwrite the last slot.
    for (int z = 0; z < 17; ++z) many += "Z" + std::to_string(z) + "\t" + std::to_string(z) + "\t1\t1\t1\n";
    many += "CODE\n";
    {
        ScopedStream f = TextStream(many);
        ASSERT_EQ(ReadMapBattleDataFrom(f.get(), &d), 1);
    }
    EXPECT_EQ(d.zones[15].value, 15);
    EXPECT_STREQ(d.mapCode, "CODE");
    ScopedStream empty = TextStream("# nothing\n");
    // A file without any data line returns 0 and does not stop the program, so "no battle data"
    // can be told from damaged data.
    EXPECT_EQ(ReadMapBattleDataFrom(empty.get(), &d), 0);
    // Past the first line a cut or overwritten file is damaged.
    for (const char* cut : {"7\n", "7\n2\n", "7\n2\n3\nChurch\t100\t4\t5\t1\n", "7\n2\n0\n",
                            "\x8f\x02Q\n2\n0\nCODE\n", "7\n2\nthree\nCODE\n", "7\n2\n-1\nCODE\n"}) {
        // The texts end after each stage in turn: before the map number, before the zone count,
        // after one zone of three, and before the map code. The rest have a count that is not a
        // number or is negative.
        ScopedStream f = TextStream(cut);
        EXPECT_EQ(FatalTextOf([&] { ReadMapBattleDataFrom(f.get(), &d); }), "Invalid map battle data.") << cut;
    }
}

TEST(BattleGroupTables, ReadFindAndFormationType) {
    BGTable t;
    {
        // Baker's line ends after its second name, so the four trailing values that Able has are
        // optional. The comment line is skipped and does not use up one of the two entries.
        ScopedStream f = TextStream("2\n# comment\nAble\t0\t0\t3\t1\t2\t0\tSecond\t1\t2\t3\t4\nBaker\t1\t1\t0\t0\t5\t0\tB\n");
        ASSERT_EQ(t.Read(f.get()), 1);
    }
    ASSERT_EQ(t.Count(), 2);
    EXPECT_STREQ(t.Entry(0)->secondName, "Second");
    EXPECT_EQ(t.Entry(0)->forcePool, 1);
    EXPECT_EQ(t.Entry(0)->values[3], 4);
    EXPECT_EQ(t.Entry(1)->kind, 5);
    BGTable copy = t;
    EXPECT_STREQ(copy.Entry(1)->name, "Baker");
    {
        ScopedStream f = TextStream("# a comment count line reads as 0\n1\n");
        EXPECT_EQ(t.Read(f.get()), 1);
        // The read succeeds and replaces the two entries from before: the first line counts as 0
        // even though a 1 follows it.
        EXPECT_EQ(t.Count(), 0);
    }
    {
        ScopedStream f = TextStream("1\nAble\t0\t2\t3\t1\t2\t0\tSecond\n");
        // The second number is 2 here, where the lines above have 0 or 1. A bad entry is returned
        // as -1, unlike a bad count, which stops with a message.
        EXPECT_EQ(t.Read(f.get()), -1);
    }
    // A count line that is neither a comment nor a number is a damaged file,
    // not an empty table.
    for (const char* text : {"65\n", "\x8f\x02Q\n1\n", "count: 1\n"}) {
        ScopedStream f = TextStream(text);
        EXPECT_EQ(FatalTextOf([&] { t.Read(f.get()); }), "Invalid number of BG entries.") << text;
    }
    {
        ScopedStream f = TextStream("");
        EXPECT_EQ(FatalTextOf([&] { t.Read(f.get()); }), "Error reading number of BG entries.");
    }

    StaticBGTable s;
    std::string line13, line6;
    // Strength lines are pairs of team type and value. The types run 0, 1, 2 and so on, while the
    // value is 5 throughout.
    for (int k = 0; k < 13; ++k) line13 += std::to_string(k) + "\t5\t";
    for (int k = 0; k < 6; ++k) line6 += std::to_string(k) + "\t5\t";
    std::string text = "2\n4\tGarrison\t1\t3\n" + line6 + "\n" + line6 + "\n" + line13 + "\n" + line6 + "\n1\t2\n" +
                       "9\tSecond\t1\t3\n1\n1\n1\n1\n1\n";
    {
        ScopedStream f = TextStream(text);
        ASSERT_EQ(s.Read(f.get()), 1);
    }
    // Strength 2 is the line of thirteen pairs and gives formation type 3; strength 0 has six
    // pairs and gives 0.
    EXPECT_EQ(s.Entry(0)->FormationType(2), 3);
    EXPECT_EQ(s.Entry(0)->FormationType(0), 0);
    EXPECT_EQ(s.Entry(0)->teamTypes[4][0], 1);
    EXPECT_EQ(s.Entry(0)->values[4][0], 2);
    // Only one pair, "1\t2", is given for strength 4, so the slots after it hold -1. The thirteen
    // pairs of strength 2 likewise leave slot 15 empty.
    EXPECT_EQ(s.Entry(0)->teamTypes[4][1], -1);
    EXPECT_EQ(s.Entry(0)->teamTypes[2][15], -1);
    // Both entries have side 1 and map 3, so the search must return the first match. Without a
    // match it returns -1.
    EXPECT_EQ(s.FindBySideAndMap(1, 3), 0);
    EXPECT_EQ(s.FindBySideAndMap(0, 3), -1);
    {
        // Strengths 0 and 1 are present and the third line is missing, so the message gives the
        // group's id 4 and strength 2, counted from 0.
        ScopedStream f = TextStream("1\n4\tGarrison\t1\t3\n1\n1\n");
        EXPECT_EQ(FatalTextOf([&] { s.Read(f.get()); }), "Error reading static BG strength for BG 4, strength 2");
    }
    for (const char* text : {"", "\x8f\x02Q\n", " -\n"}) {
        ScopedStream f = TextStream(text);
        EXPECT_EQ(FatalTextOf([&] { s.Read(f.get()); }),
                  *text == '\0' ? "Error reading number of static BG entries." : "Invalid number of static BG entries.")
            << text;
    }
    {
        ScopedStream f = TextStream("# a comment count line reads as 0\n");
        EXPECT_EQ(s.Read(f.get()), 1);
        EXPECT_EQ(s.Count(), 0);
    }
}

TEST(UnitStructureTable, BlankNamesAreSkippedAndACutFileFails) {
    {
        // A line with an empty name takes a template position and adds none.
        UnitStructureTable t;
        ScopedStream f = TextStream("3\nCompany\t1\t0\t0\t1\t2\t3\n\nPlatoon\t2\t0\n");
        ASSERT_TRUE(t.Read(f.get()));
        ASSERT_EQ(t.Count(), 2);
        // Entries are stored without gaps: Platoon is on the third line of the count but at index
        // 1, because the blank line before it adds nothing.
        EXPECT_STREQ(t.At(1)->name, "Platoon");
    }
    struct Case {
        const char* text;
        const char* what;
    } cases[] = {
        {"", "no count line"},
        {"0\n", "a count of 0"},
        {"3\nCompany\t1\nPlatoon\t2\n", "two template lines of three"},
    };
    for (const Case& c : cases) {
        UnitStructureTable t;
        ScopedStream f = TextStream(c.text);
        EXPECT_FALSE(t.Read(f.get())) << c.what;
        // The first read has used up its stream, so the second check needs its own copy of the
        // text.
        ScopedStream g = TextStream(c.text);
        EXPECT_EQ(FatalTextOf([&] { ReadUnitStructureFile(g.get(), "unitstructure.txt"); }),
                  "Invalid item(s) in file unitstructure.txt.")
            << c.what;
    }
    FreeUnitStructureTable();
}

TEST(ForcePoolTable, FactorsChangesAndErrors) {
    ResetCampaignRules(&gCampaignRules);
    // The day count is set before the pool is read because the checks below expect a factor for
    // each index from 0 to 5, more than the four the file gives.
    gCampaignRules.days = 5;
    const std::string head = "1.0\t1.0\t1.0\t1.0\t2.0\n0.5\t0.01\n1\n";
    ForcePoolTable t;
    {
        ScopedStream f = TextStream(head + "Pool\t3\t1\n0.8\t1.5\t0\t0.5\n1\n2\nCompany\t0\nPlatoon\t1\n1\n"
                                           "4\t2\t7\t0\t" + std::string(70, 'N') + "\t1\n");
        ASSERT_EQ(t.Read(f.get()), 1);
    }
    const ForcePoolEntry& e = t.Entry(0);
    EXPECT_EQ(e.id, 3);
    EXPECT_EQ(e.side, 1);
    // 0.8 and 0.5 are kept; 1.5 and 0 become 1.0, and so do indices 4 and 5, which have no entry.
    // A negative factor is different: the -0.5 case below stops the read.
    const float want[6] = {0.8f, 1.0f, 1.0f, 0.5f, 1.0f, 1.0f};
    for (int d = 0; d < 6; ++d) EXPECT_FLOAT_EQ(e.factorA[d], want[d]) << d;
    EXPECT_FLOAT_EQ(e.factorB[0], 1.0f);
    EXPECT_EQ(e.unitLines.size(), 2u);
    EXPECT_EQ(e.unitLines[1].templateNumber, 1);
    ASSERT_EQ(e.changes.size(), 1u);
    EXPECT_EQ(e.changes[0].optional, 1);
    // The name in the file has 70 characters and is cut to 64. The optional flag after it must
    // still be found.
    EXPECT_EQ(std::strlen(e.changes[0].name), 64u);
    // The rates line has only two numbers, 0.5 and 0.01. Index 1 of both tables gets neither of
    // them and keeps -1.
    EXPECT_FLOAT_EQ(t.repairRate[1], -1.0f);
    EXPECT_FLOAT_EQ(t.replacementRate[1], -1.0f);
    EXPECT_FLOAT_EQ(t.difficultyModifiers[4], 2.0f);
    ForcePoolTable copy = t;
    EXPECT_EQ(copy.Entry(0).changes[0].turn, 4);
    struct Case {
        std::string text;
        const char* message;
    } cases[] = {
        {"", "Error reading FP difficulty modifiers."},
        {"1\t1\t1\n", "Not enough FP difficulty modifiers in FPools.txt."},
        {"1\t1\t1\t0\t1\n", "Invalid FP difficulty modifier 3 in FPools.txt."},
        {"1\t1\t1\t1\t1\n", "Error reading repair and replacement entries."},
        {"1\t1\t1\t1\t1\n1\n-1\n", "Invalid number of FP entries."},
        {head + "Pool\t3\t1\n1\n1\n0\n", "Invalid item(s) in FP index 0."},
        {head + "Pool\t3\t1\n-0.5\n", "Invalid item(s) in FP index 0."},
        {head + "Pool\t3\t1\n1\n1\n1\nCompany\t-1\n", "Invalid item(s) in FP index 0."},
    };
    for (const Case& c : cases) {
        ScopedStream f = TextStream(c.text);
        EXPECT_EQ(FatalTextOf([&] { t.Read(f.get()); }), c.message) << c.text;
    }
    ResetCampaignRules(&gCampaignRules);
}

TEST(UnitStructureFile, ChildrenTeamTypesAndCycles) {
    // Lays out one template line: name, six numbers, ten child columns, one number, sixteen team
    // columns. Callers must pass exactly ten and sixteen tab-separated values, or the columns
    // after them shift.
    auto row = [](const std::string& name, const std::string& children, const std::string& teams) {
        return name + "\t0\t0\t0\t3\t0\t3\t" + children + "\t-1\t" + teams + "\n";
    };
    const std::string none10 = "-1\t-1\t-1\t-1\t-1\t-1\t-1\t-1\t-1\t-1";
    const std::string none16 = none10 + "\t-1\t-1\t-1\t-1\t-1\t-1";
    UnitStructureTable t;
    {
        // substr(8) drops the first three "-1" entries and keeps the tab after them, so three
        // written values plus thirteen make sixteen. In the same way substr(2) below drops one
        // entry.
        ScopedStream f = TextStream("3\n# comment\n" + row("A", "3\t-1\t5\t-1\t-1\t-1\t-1\t-1\t-1\t-1", "2\t-1\t4" + none16.substr(8)) +
                                    "\n" + row("C", none10, none16));
        ASSERT_TRUE(t.Read(f.get()));
    }
    ASSERT_EQ(t.Count(), 2);
    // Empty columns are dropped and the order is kept. Children 3 and 5 do not exist in this table
    // of two, so Read does not check that child numbers can be found.
    EXPECT_EQ(t.At(0)->children, (std::vector<int16_t>{3, 5}));
    EXPECT_EQ(t.At(0)->teamTypes, (std::vector<int16_t>{2, 4}));
    EXPECT_EQ(t.At(2), nullptr);
    EXPECT_EQ(t.At(-1), nullptr);
    {
        ScopedStream f = TextStream("0\n");
        EXPECT_FALSE(t.Read(f.get()));
    }
    UnitStructureTable cyclic;
    {
        ScopedStream f = TextStream("2\n" + row("A", "1" + none10.substr(2), none16) + row("B", "0" + none10.substr(2), none16));
        ASSERT_TRUE(cyclic.Read(f.get()));
    }
    EXPECT_FALSE(cyclic.IsAcyclic());
    UnitStructureTable self;
    {
        ScopedStream f = TextStream("1\n" + row("A", "0" + none10.substr(2), none16));
        ASSERT_TRUE(self.Read(f.get()));
    }
    EXPECT_FALSE(self.IsAcyclic());
    std::string deep;
    // Each template has the next one as its child, a chain of twenty without any loop. IsAcyclic
    // must still refuse it, so it also limits the depth of nesting, and a true result bounds the
    // depth for code that walks the tree.
    for (int i = 0; i < 20; ++i) deep += row("L" + std::to_string(i), std::to_string(i + 1) + none10.substr(2), none16);
    UnitStructureTable tall;
    {
        ScopedStream f = TextStream("20\n" + deep);
        ASSERT_TRUE(tall.Read(f.get()));
    }
    EXPECT_FALSE(tall.IsAcyclic());
    // The children of this table point at no entry. Such numbers must count as an end of the tree
    // and not as a cycle.
    EXPECT_TRUE(t.IsAcyclic());
}

TEST_F(DemoGameData, StartUpReadsTheDemoFilesWithoutAFinding) {
    EXPECT_EQ(loadResult, 1);
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(gCampaignRules.days, 3);
    EXPECT_EQ(gNations.count, 2);
    EXPECT_EQ(gMaps.count, 3);
    EXPECT_GE(gMaps.connectionOf[1][2], 0);
    EXPECT_EQ(gCampaignRules.bridges[1].map, 1);
    EXPECT_EQ(gBGTable.Count(), 16);
    EXPECT_EQ(gStaticBGTable.Count(), 2);
    EXPECT_EQ(gForcePoolTable.Count(), 16);
    // This has to be an assertion that ends the test, because the loop at the end uses the
    // pointer.
    ASSERT_NE(gUnitStructureTable, nullptr);
    EXPECT_EQ(SupplyAmmoLevels[2], 103);
    EXPECT_EQ(LoadGameData(), 1);  // a second call does nothing
    for (int m = 0; m < gMaps.count; ++m) {
        MapZone zones[kMapZones];
        EXPECT_TRUE(HasMapBattleData(zones, static_cast<int8_t>(m))) << m;
        EXPECT_NE(zones[0].name[0], '\0');
    }
    // Every battle group can field class-6 formations with extra teams; the
    // campaign's four (rows 0..3) also a level-3, class-0 formation with a
    // level-2 formation under it. Rows 4 and 5 are the Weir battle's groups,
    // whose companies are the pool's own lines; rows 6 and 7 the soldier AI's
    // bounding demo, 8 and 9 the tank demo, 10 and 11 the firefight demo (one
    // or two teams a side, no class-6 formation); rows 12 and 13 the campaign's
    // armour (kind 1, class-6 formations), 14 and 15 its airborne troops
    // (kind 4, a company).
    for (size_t row = 0; row < gBGTable.entries.size(); ++row) {
        const BGTableEntry& bg = gBGTable.entries[row];
        // A battle group names its pool by index into the pool table, and the pool's lines name
        // templates by index into the structure table. A wrong index at either step shows up in
        // the checks below.
        const ForcePoolEntry& pool = gForcePoolTable.Entry(bg.forcePool);
        bool company = false, extra = false;
        for (const auto& line : pool.unitLines) {
            const UnitStructure* u = gUnitStructureTable->At(line.templateNumber);
            ASSERT_NE(u, nullptr);
            EXPECT_EQ(u->side, bg.side);
            // A company needs teams of its own and at least one child of kind 2. The child is
            // looked up and tested for null first, since child numbers may point at no template.
            if (u->kind == 3 && u->classId == 0 && u->OwnTeamCount() > 0)
                for (int16_t c : u->children)
                    if (gUnitStructureTable->At(c) && gUnitStructureTable->At(c)->kind == 2) company = true;
            if (u->classId == 6 && u->OwnTeamCount() > 0) extra = true;
        }
        if (row < 4) {
            EXPECT_TRUE(company) << bg.name;
        }
        // This covers rows 0 to 5, so rows 4 and 5 need the extra teams but not the company. Rows
        // 6 to 11 are only checked for valid templates of the right side.
        if (row < 6) {
            EXPECT_TRUE(extra) << bg.name;
        }
        if (row == 12 || row == 13) {
            EXPECT_TRUE(extra) << bg.name;
            EXPECT_EQ(bg.kind, 1) << bg.name;
        }
        if (row == 14 || row == 15) {
            EXPECT_TRUE(company) << bg.name;
            EXPECT_EQ(bg.kind, 4) << bg.name;
        }
    }
}
