// The strategic screen's layout groups built from StratMap.txt's kept lines,
// the built-in table against GUI.TXT's "Strategic" block, the tint numbers
// and the icon places.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "state/CampaignFileWriters.h"
#include "state/CampaignFiles.h"
#include "state/CampaignRules.h"
#include "state/StratMapSections.h"
#include "strategic/screens/StrategicLayout.h"
#include "../../state/CampaignTestSupport.h"

namespace {

// The reader's tables, put back when the test ends.
class StratMapTables {
public:
    StratMapTables() : maps_(std::make_unique<MapTable>(gMaps)), layout_(gStratMapLayout) {}
    ~StratMapTables() {
        gMaps = *maps_;
        gStratMapLayout = layout_;
    }

private:
    std::unique_ptr<MapTable> maps_;
    StratMapLayout layout_;
};

// Frame 0 of the link pictures 40 x 20, of the high-ground markers 30 x 30.
Rect FakeFrameSize(int set) {
    if (set >= kLinkImageBase && set < kLinkImageBase + 8) return Rect{0, 0, 40, 20};
    if (set >= kHighGroundImageBase && set < kHighGroundImageBase + 4) return Rect{0, 0, 30, 30};
    return Rect{};
}

// The demo campaign's links and high ground: a type-1 link between maps 0 and 2, high ground on map 2.
std::unique_ptr<CampaignRules> DemoRules() {
    auto r = std::make_unique<CampaignRules>();
    ResetCampaignRules(r.get());
    r->conditionalLinkCount = 1;
    r->conditionalLinks[0].type = 1;
    r->conditionalLinks[0].mapA = 0;
    r->conditionalLinks[0].mapB = 2;
    r->highGround[0].map = 2;
    r->highGround[0].offsetX = 1180;
    r->highGround[0].offsetY = 430;
    return r;
}

// The demo StratMap.txt of the data kit's sources read into the globals.
bool ReadDemoStratMap() {
    const std::string path = std::string(VARNOK_SOURCE_DIR) + "/data/game/Maps/StratMap.txt";
    FILE* f = std::fopen(path.c_str(), "r");
    if (f == nullptr) return false;
    const bool read = ReadStratMapFrom(f, "StratMap.txt");
    std::fclose(f);
    return read;
}

std::unique_ptr<StrategicScreenLayout> BuildFromGlobals(const CampaignRules& rules) {
    auto layout = std::make_unique<StrategicScreenLayout>();
    BuildStrategicLayout(gStratMapLayout, gMaps, rules, FakeFrameSize, layout.get());
    return layout;
}

bool ReadStratMapText(const std::string& text) {
    ScopedStream f = TextStream(text);
    return ReadStratMapFrom(f.get(), "StratMap.txt");
}

std::string Describe(const LayoutEntry& e) {
    char b[128];
    std::snprintf(b, sizeof b, "{%d, %d, %d, %d, %d, %d, %d}", e.id, e.imageSet, e.type, e.x, e.y, e.width,
                  e.height);
    return b;
}

void ExpectSameLayout(const StrategicScreenLayout& a, const StrategicScreenLayout& b) {
    ASSERT_EQ(a.tileCount, b.tileCount);
    ASSERT_EQ(a.arrowCount, b.arrowCount);
    for (int i = 0; i < kStrategicTileEntries; ++i) {
        EXPECT_EQ(Describe(a.tiles[i]), Describe(b.tiles[i])) << "tile " << i;
        EXPECT_EQ(a.centres[i][0], b.centres[i][0]) << i;
        EXPECT_EQ(a.centres[i][1], b.centres[i][1]) << i;
        EXPECT_EQ(a.displayNames[i], b.displayNames[i]) << i;
    }
    for (int i = 0; i < kStrategicArrowEntries; ++i) {
        EXPECT_EQ(Describe(a.arrows[i]), Describe(b.arrows[i])) << "arrow " << i;
        EXPECT_EQ(Describe(a.holders[i]), Describe(b.holders[i])) << "holder " << i;
    }
    for (int i = 0; i < kStrategicLinkEntries; ++i) EXPECT_EQ(Describe(a.links[i]), Describe(b.links[i])) << i;
    for (int i = 0; i < kStrategicHighGroundEntries; ++i)
        EXPECT_EQ(Describe(a.highGround[i]), Describe(b.highGround[i])) << i;
    for (int i = 0; i < kStrategicOffsetEntries; ++i) EXPECT_EQ(Describe(a.offsets[i]), Describe(b.offsets[i])) << i;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a.tints[i], b.tints[i]) << i;
}

// A three-map StratMap.txt around the given tint lines, centre lines and
// arrow lines (text between them may hold comments).
std::string ThreeMaps(const std::string& tints, const std::string& centres, const std::string& arrows) {
    std::string t = "3\nA\nB\nC\nName A\nName B\nName C\n" + tints + centres;
    t += "0,0,10,10\n20,0,10,10\n40,0,10,10\n2\n0, 1\n1, 2\n" + arrows;
    for (int i = 0; i < 19; ++i) t += std::to_string(i) + ",-" + std::to_string(i) + ",8,8\n";
    t += "0\n";
    for (int i = 0; i < 3; ++i) t += "1,2,3,4\n";
    t += "0\n0\n";
    for (int i = 0; i < 3; ++i) t += "1,2,3,4\n";
    for (int i = 0; i < 3; ++i) t += "1,2\n";
    return t;
}

TEST(StrategicLayout, DemoSectionsBuildTheGroupsAndSurviveTheWritersRoundTrip) {
    StratMapTables keep;
    ASSERT_TRUE(ReadDemoStratMap());
    const auto rules = DemoRules();
    const auto layout = BuildFromGlobals(*rules);

    EXPECT_EQ(layout->tileCount, 3);
    EXPECT_EQ(layout->arrowCount, 3);
    EXPECT_EQ(layout->displayNames[1], "River Crossing");
    EXPECT_EQ(layout->tints[kTintDisabled], 0x00FFFFFFu);
    EXPECT_EQ(layout->tints[kTintAllied], 0x600000FFu);
    EXPECT_EQ(layout->tints[kTintAxis], 0x60FF0000u);
    EXPECT_EQ(layout->tints[kTintHighlight], 0x60FFFF00u);
    EXPECT_EQ(layout->centres[2][0], 1130);
    EXPECT_EQ(layout->centres[2][1], 520);
    const struct Case {
        const LayoutEntry* entry;
        const char* expected;
    } cases[] = {
        {&layout->tiles[0], "{0, 769, 16, 160, 300, 300, 260}"},
        {&layout->tiles[2], "{2, 771, 16, 980, 380, 300, 280}"},
        {&layout->tiles[3], "{3, -1, 16, 0, 0, 0, 0}"},
        {&layout->arrows[2], "{2, 259, 17, 470, 440, 500, 70}"},
        {&layout->arrows[3], "{3, -1, 17, 0, 0, 0, 0}"},
        {&layout->holders[0], "{0, 513, 21, 498, 320, 24, 24}"},
        // The link between maps 0 and 2 lies on their connection's (2) arrow.
        {&layout->links[0], "{0, 932, 17, 470, 440, 40, 20}"},
        {&layout->links[1], "{1, -1, 17, 0, 0, 1, 1}"},
        {&layout->highGround[0], "{0, 941, 0, 1180, 430, 30, 30}"},
        {&layout->highGround[1], "{1, -1, 0, 0, 0, 0, 0}"},
        {&layout->offsets[0], "{0, 833, 0, 8, -40, 32, 32}"},
        {&layout->offsets[6], "{6, 247, 0, -16, -84, 32, 32}"},
        {&layout->offsets[18], "{18, 217, 0, -92, 62, 24, 24}"},
    };
    for (const Case& c : cases) EXPECT_EQ(Describe(*c.entry), c.expected);

    // Written back and read again, the same groups.
    auto maps = std::make_unique<MapTable>(gMaps);
    const StratMapLayout lines = gStratMapLayout;
    FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(WriteStratMap(out, *maps, lines));
    std::rewind(out);
    ASSERT_TRUE(ReadStratMapFrom(out, "again"));
    std::fclose(out);
    ExpectSameLayout(*layout, *BuildFromGlobals(*rules));
}

// Two BGs of a side on one map: the one in slot 1 lies a quarter of an icon
// behind the one in slot 0, and on the demo layout nothing else a map shows
// (markers, badges, the owner icon, the bridge, the home flag, the other
// side's icons) lies over it, so the edge that shows of it stays in sight.
TEST(StrategicLayout, OnTheDemoLayoutNothingCoversASecondGroupsIcon) {
    StratMapTables keep;
    ASSERT_TRUE(ReadDemoStratMap());
    const auto rules = DemoRules();
    const auto layout = BuildFromGlobals(*rules);
    const Rect stacked[2] = {StrategicIconRect(*layout, kOffsetBGSide0, 1, 1),
                             StrategicIconRect(*layout, kOffsetBGSide1, 1, 1)};
    // The demo's numbers: map 1's centre (720, 310), the step 8 away from the centre and 8 down.
    EXPECT_EQ(stacked[0].left, 720 - 40 - 8);
    EXPECT_EQ(stacked[0].top, 310 - 40 + 8);
    EXPECT_EQ(stacked[1].left, 720 + 8 + 8);
    EXPECT_EQ(stacked[1].top, 310 - 40 + 8);
    for (int entry = 0; entry < kStrategicOffsetEntries; ++entry) {
        if (entry >= kOffsetAirResupplySide1) continue;  // the map markers: below
        const Rect r = StrategicIconRect(*layout, entry, 1, 0);
        for (int side = 0; side < 2; ++side) {
            const Rect& s = stacked[side];
            if (entry == (side == 0 ? kOffsetBGSide0 : kOffsetBGSide1)) continue;  // the first group's icon itself
            const bool meets = r.left < s.right && s.left < r.right && r.top < s.bottom && s.top < r.bottom;
            EXPECT_FALSE(meets) << "offset entry " << entry << " over side " << side << "'s second group";
        }
    }
    for (int entry = kOffsetAirResupplySide1; entry <= kOffsetBombardSide0; ++entry) {
        const Rect r = StrategicIconRect(*layout, entry, 1, 0);
        for (const Rect& s : stacked) EXPECT_GE(r.top, s.bottom) << "offset entry " << entry;
    }
}

TEST(StrategicLayout, OneMapReadsOneNameCentreAndTileLine) {
    StratMapTables keep;
    std::string t = "1\nSolo\nThe Only Map\n1\n2\n3\n4\n# centre, then tile\n55,66\n5,6,70,80\n1\n0, 0\n";
    t += "1,2,3,4\n5,6,7,8\n";
    for (int i = 0; i < 19; ++i) t += "0,0,4,4\n";
    t += "0\n1,2,3,4\n0\n0\n1,2,3,4\n9,9\n";
    ASSERT_TRUE(ReadStratMapText(t));
    const auto rules = DemoRules();  // its link and high ground name maps past the one map: none drawn
    const auto layout = BuildFromGlobals(*rules);
    EXPECT_EQ(layout->tileCount, 1);
    EXPECT_EQ(layout->displayNames[0], "The Only Map");
    EXPECT_EQ(layout->centres[0][0], 55);
    EXPECT_EQ(layout->centres[0][1], 66);
    EXPECT_EQ(Describe(layout->tiles[0]), "{0, 769, 16, 5, 6, 70, 80}");
    EXPECT_EQ(Describe(layout->tiles[1]), "{1, -1, 16, 0, 0, 0, 0}");
    EXPECT_EQ(Describe(layout->arrows[0]), "{0, 257, 17, 1, 2, 3, 4}");
    EXPECT_EQ(Describe(layout->holders[0]), "{0, 513, 21, 5, 6, 7, 8}");
    EXPECT_EQ(layout->links[0].imageSet, -1);
    EXPECT_EQ(layout->highGround[0].imageSet, -1);
    EXPECT_EQ(layout->tints[3], 4u);
}

TEST(StrategicLayout, AMissingLineIsTheOnlyErrorAndNamesItsIndex) {
    StratMapTables keep;
    // Six maps, the sixth tile line missing: the message counts from 0.
    std::string t = "6\n";
    for (int i = 0; i < 6; ++i) t += "M" + std::to_string(i) + "\n";
    for (int i = 0; i < 6; ++i) t += "Name " + std::to_string(i) + "\n";
    t += "1\n2\n3\n4\n";
    for (int i = 0; i < 6; ++i) t += "# centre\nnot numbers\n";  // lines that do not scan are no error
    for (int i = 0; i < 5; ++i) t += "1,2,3,4\n";
    EXPECT_EQ(FatalTextOf([&] { ReadStratMapText(t); }), "Error reading strat map tile coords 5");
}

TEST(StrategicLayout, CommentLinesBetweenValuesAreSkippedWithoutCounting) {
    StratMapTables keep;
    const std::string tints = "0x00FFFFFF\n1\n2\n3\n";
    const std::string centres = "5,5\n25,5\n45,5\n";
    const std::string arrows = "10,2,10,6\n30,2,10,6\n12,8,4,4\n32,8,4,4\n";
    ASSERT_TRUE(ReadStratMapText(ThreeMaps(tints, centres, arrows)));
    const auto rules = DemoRules();
    const auto plain = BuildFromGlobals(*rules);
    ASSERT_TRUE(ReadStratMapText(ThreeMaps("0x00FFFFFF\n# Allied\n1\n#\n# Axis\n2\n3\n",
                                           "5,5\n# middle\n25,5\n45,5\n# tiles next\n",
                                           "10,2,10,6\n# second arrow\n30,2,10,6\n# holders\n12,8,4,4\n32,8,4,4\n")));
    ExpectSameLayout(*plain, *BuildFromGlobals(*rules));
    EXPECT_EQ(plain->tints[1], 1u);
    EXPECT_EQ(Describe(plain->arrows[1]), "{1, 258, 17, 30, 2, 10, 6}");
    EXPECT_EQ(Describe(plain->offsets[3]), "{3, 235, 0, 3, -3, 8, 8}");
}

TEST(StrategicLayout, TintsReadWithEveryBasePrefix) {
    // Hexadecimal and the same value in decimal and in octal give one colour;
    // the rest follows the standard conversion's rules, kept to 32 bits.
    const struct Case {
        const char* text;
        uint32_t colour;
    } cases[] = {
        {"0x600000FF", 0x600000FFu},
        {"1610612991", 0x600000FFu},
        {"014000000377", 0x600000FFu},
        {"  0X1f trailing words", 31u},
        {"+12", 12u},
        {"-1", 0xFFFFFFFFu},
        {"-0x10", 0xFFFFFFF0u},
        {"0x100000001", 1u},
        {"99999999999999999999999", 0xFFFFFFFFu},
        {"-99999999999999999999999", 0xFFFFFFFFu},
        {"08", 0u},
        {"0x", 0u},
        {"0xg", 0u},
        {"green", 0u},
        {"", 0u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseTintColour(c.text), c.colour) << c.text;
        EXPECT_EQ(ParseTintColour(c.text), static_cast<uint32_t>(std::strtoul(c.text, nullptr, 0))) << c.text;
    }
    // A locale with other digits or blanks changes nothing.
    const char* old = std::setlocale(LC_ALL, nullptr);
    const std::string saved = old != nullptr ? old : "C";
    if (std::setlocale(LC_ALL, "C.UTF-8") != nullptr) {
        EXPECT_EQ(ParseTintColour(" 0x20000000"), 0x20000000u);
    }
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(StrategicLayout, LinksGetAPictureOnlyBetweenConnectedMapsWithinTheCount) {
    auto maps = std::make_unique<MapTable>();
    ResetMapTable(maps.get());
    maps->count = 4;
    maps->connectionCount = 2;
    maps->connectionOf[0][1] = maps->connectionOf[1][0] = 0;
    maps->connectionOf[1][2] = maps->connectionOf[2][1] = 1;
    StratMapLayout lines;
    lines.arrowCoords = {"100,110,50,10", "200,210,50,10"};
    auto rules = std::make_unique<CampaignRules>();
    ResetCampaignRules(rules.get());
    rules->conditionalLinkCount = 4;
    const struct Case {
        int type, a, b;
        const char* expected;
    } cases[] = {
        {1, 1, 2, "{0, 932, 17, 200, 210, 40, 20}"},  // connected: on connection 1's arrow
        {2, 2, 0, "{1, -1, 17, 0, 0, 1, 1}"},         // maps 0 and 2 are not connected
        {0, 0, 1, "{2, -1, 17, 0, 0, 1, 1}"},         // an unused record
        {1, 1, 7, "{3, -1, 17, 0, 0, 1, 1}"},         // a map past the map count
        {1, 0, 1, "{4, -1, 17, 0, 0, 1, 1}"},         // past Campaign.txt's link count
    };
    for (int i = 0; i < 5; ++i) {
        rules->conditionalLinks[i].type = static_cast<int16_t>(cases[i].type);
        rules->conditionalLinks[i].mapA = static_cast<uint8_t>(cases[i].a);
        rules->conditionalLinks[i].mapB = static_cast<uint8_t>(cases[i].b);
    }
    auto layout = std::make_unique<StrategicScreenLayout>();
    BuildStrategicLayout(lines, *maps, *rules, FakeFrameSize, layout.get());
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Describe(layout->links[i]), cases[i].expected) << i;
}

TEST(StrategicLayout, FieldsThatDoNotScanKeepTheirClearedValues) {
    auto maps = std::make_unique<MapTable>();
    ResetMapTable(maps.get());
    maps->count = 4;  // two tile lines are missing from the kept lines
    maps->connectionCount = 300;  // bounded to 255
    StratMapLayout lines;
    lines.centreCoords = {"7", "x,8", "1,2,3"};
    lines.tileCoords = {"5,6,x,8", " 1 , 2"};
    lines.offsetCoords = {"3,4", "-5,-6,7,8 extra"};
    lines.tintColours = {"0x10", "junk"};
    auto rules = std::make_unique<CampaignRules>();
    ResetCampaignRules(rules.get());
    auto layout = std::make_unique<StrategicScreenLayout>();
    BuildStrategicLayout(lines, *maps, *rules, FakeFrameSize, layout.get());
    EXPECT_EQ(layout->arrowCount, 255);
    EXPECT_EQ(layout->arrows[254].imageSet, 257 + 254);
    EXPECT_EQ(layout->arrows[255].imageSet, -1);
    EXPECT_EQ(Describe(layout->tiles[0]), "{0, 769, 16, 5, 6, 0, 0}");
    // "%d,%d": blanks before a number, none before the comma.
    EXPECT_EQ(Describe(layout->tiles[1]), "{1, 770, 16, 1, 0, 0, 0}");
    EXPECT_EQ(Describe(layout->tiles[3]), "{3, 772, 16, 0, 0, 0, 0}");
    const int centres[4][2] = {{7, 0}, {0, 0}, {1, 2}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(layout->centres[i][0], centres[i][0]) << i;
        EXPECT_EQ(layout->centres[i][1], centres[i][1]) << i;
    }
    EXPECT_EQ(Describe(layout->offsets[0]), "{0, 833, 0, 3, 4, 0, 0}");
    EXPECT_EQ(Describe(layout->offsets[1]), "{1, 237, 0, -5, -6, 7, 8}");
    EXPECT_EQ(Describe(layout->offsets[2]), "{2, 238, 0, 0, 0, 0, 0}");
    EXPECT_EQ(layout->tints[0], 0x10u);
    EXPECT_EQ(layout->tints[1], 0u);
    EXPECT_EQ(layout->tints[3], 0u);
}

TEST(StrategicLayout, IconsLieAtTheMapCentrePlusTheOffsetAndTheSlotStep) {
    auto layout = std::make_unique<StrategicScreenLayout>();
    layout->centres[0][0] = 310;
    layout->centres[0][1] = 430;
    layout->offsets[kOffsetBGSide1] = LayoutEntry{0, 833, 0, 8, -40, 32, 32, ""};
    layout->offsets[kOffsetBGSide0] = LayoutEntry{8, 833, 0, -40, -40, 32, 32, ""};
    layout->offsets[kOffsetOwner] = LayoutEntry{5, 244, 0, 0, 30, 24, 24, ""};
    const struct Case {
        int entry, map, slot;
        Rect rect;
    } cases[] = {
        {kOffsetBGSide0, 0, 0, {270, 390, 302, 422}},
        {kOffsetBGSide0, 0, 1, {262, 398, 294, 430}},  // x not positive: the step goes left
        {kOffsetBGSide1, 0, 1, {326, 398, 358, 430}},  // x positive: right
        {kOffsetOwner, 0, 1, {302, 468, 326, 492}},    // x of 0 is not positive
        {kOffsetBGSide1, -1, 0, {8, -40, 40, -8}},     // no such map: the centre (0, 0)
        {kOffsetBGSide1, 64, 0, {8, -40, 40, -8}},
    };
    for (const Case& c : cases) {
        const Rect r = StrategicIconRect(*layout, c.entry, c.map, c.slot);
        EXPECT_EQ(r.left, c.rect.left) << c.entry << "/" << c.map << "/" << c.slot;
        EXPECT_EQ(r.top, c.rect.top);
        EXPECT_EQ(r.right, c.rect.right);
        EXPECT_EQ(r.bottom, c.rect.bottom);
    }
}

TEST(StrategicLayout, GuiTxtStrategicBlockHoldsTheBuiltInTableAndTheTexts) {
    const std::string path = std::string(VARNOK_SOURCE_DIR) + "/data/game/Data/Base/GUI.TXT";
    FILE* f = std::fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    // Every entry starts with a wrong geometry the block must replace; the
    // mini-map's line (image set -1) cannot, so it starts right.
    LayoutEntry entries[kStrategicBuiltInEntries];
    for (int i = 0; i < kStrategicBuiltInEntries; ++i) {
        entries[i] = StrategicBuiltInEntry(i);
        if (entries[i].imageSet == -1) continue;
        entries[i].imageSet = 9999;
        entries[i].x = entries[i].y = entries[i].width = entries[i].height = -7;
    }
    ScreenLayout layout{kStrategicBuiltInEntries, entries};
    ScreenTextTable texts(kStrategicScreenTexts);
    const bool ok = ReadLayoutBlock(f, "Strategic", &layout, &texts);
    std::fclose(f);
    ASSERT_TRUE(ok);
    for (int i = 0; i < kStrategicBuiltInEntries; ++i)
        EXPECT_EQ(Describe(entries[i]), Describe(StrategicBuiltInEntry(i))) << i;
    EXPECT_EQ(Describe(StrategicBuiltInEntry(8)), "{8, 207, 12, 2, 506, 46, 41}");
    EXPECT_EQ(Describe(StrategicBuiltInEntry(42)), "{42, -1, 0, 77, 601, 108, 105}");
    EXPECT_EQ(Describe(StrategicBuiltInEntry(55)), "{55, 254, 18, 73, 598, 881, 115}");
    for (int i : {0, 6, 7, 8, 9, 10, 47, 71, 72, 78, 79, 80}) {
        ASSERT_NE(texts.At(static_cast<uint16_t>(i)), nullptr) << i;
        EXPECT_EQ(std::string(texts.At(static_cast<uint16_t>(i))).find("Strategic text"), std::string::npos) << i;
    }
    EXPECT_STREQ(texts.At(47), "Day 1");
    EXPECT_STREQ(texts.At(80), "End Turn");
}

}  // namespace
