// Bridges and conditional links: the rules' edge cases, the dividing-line
// geometry, the state transitions, the Campaign.txt records, the pictures'
// TGA checks and the map's operations for the battle.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "state/CampaignFiles.h"
#include "state/CampaignRules.h"
#include "core/Archive.h"
#include "strategic/StrategicLinks.h"
#include "rules/GameRandom.h"
#include "StrategicFixture.h"
#include "../battle/map/MapServicesTestSupport.h"
#include "battle/units/BattleRecords.h"

namespace {
// A bridge record with the given zones (-1 ends), flags and holder.
StrategicBridge MakeBridge(int map, std::initializer_list<int> zones, int flags, int holder) {
    StrategicBridge b;
    StrategicBridgeInit(&b);
    b.map = static_cast<uint8_t>(map);
    b.flags = static_cast<int16_t>(flags);
    b.holder = static_cast<uint8_t>(holder);
    int i = 0;
    for (int z : zones) b.zones[i++] = static_cast<int16_t>(z);
    return b;
}

// A game state whose map 1 has zone holders `holders` (zones 0..).
struct HolderState {
    GameState gs;
    explicit HolderState(std::initializer_list<int> holders) {
        std::array<uint8_t, kZoneOwnerBytes> block;
        block.fill(255);
        int i = 0;
        for (int h : holders) block[static_cast<size_t>(i++)] = static_cast<uint8_t>(h);
        gs.campaign.zoneOwner[1] = block;
    }
};

// The first seed from `from` whose first GameRandom is `mod100` modulo 100.
int32_t SeedWithFirstDraw(int mod100, int32_t from = 1) {
    for (int32_t s = from;; ++s) {
        SetRandomSeed(s);
        if (GameRandom() % 100 == mod100) return s;
    }
}
}  // namespace

// The edge cases the bridge rules name, one row each.
TEST(StrategicBridges, EdgeCases) {
    struct Case {
        const char* name;
        std::function<int()> run;
        int expected;
    } cases[] = {
        {"a bridge without zones is controlled by nobody",
         [] {
             HolderState h({0, 0, 0});
             return BridgeControllingSide(MakeBridge(1, {}, 3, 0), &h.gs);
         },
         255},
        {"without zones a laid charge blows at the first attempt, no draw",
         [] {
             StrategicBridge b = MakeBridge(1, {}, 3, 0);
             const uint64_t before = GameRandomDrawCount();
             const bool down = BridgeDemolish(b, 0, false, nullptr, nullptr);
             return (down ? 100 : 0) + b.flags * 10 + static_cast<int>(GameRandomDrawCount() - before);
         },
         100},
        {"two of three zones held: a draw of 65 succeeds with one draw",
         [] {
             StrategicBridge b = MakeBridge(1, {0, 1, 2}, 3, 1);
             SetRandomSeed(SeedWithFirstDraw(65));
             const uint64_t before = GameRandomDrawCount();
             const bool down = BridgeDemolish(b, 2, false, nullptr, nullptr);
             return (down ? 100 : 0) + b.flags * 10 + static_cast<int>(GameRandomDrawCount() - before);
         },
         101},
        {"two of three zones held: a draw of 66 fails with two draws",
         [] {
             StrategicBridge b = MakeBridge(1, {0, 1, 2}, 3, 1);
             SetRandomSeed(SeedWithFirstDraw(66));
             const uint64_t before = GameRandomDrawCount();
             const bool down = BridgeDemolish(b, 2, false, nullptr, nullptr);
             return (down ? 100 : 0) + b.flags * 10 + static_cast<int>(GameRandomDrawCount() - before);
         },
         32},
        {"one of two zones held: a draw of 49 succeeds with one draw",
         [] {
             StrategicBridge b = MakeBridge(1, {0, 1}, 3, 1);
             SetRandomSeed(SeedWithFirstDraw(49));
             const uint64_t before = GameRandomDrawCount();
             const bool down = BridgeDemolish(b, 1, false, nullptr, nullptr);
             return (down ? 100 : 0) + b.flags * 10 + static_cast<int>(GameRandomDrawCount() - before);
         },
         101},
        {"one of two zones held: a draw of 50 fails with two draws",
         [] {
             StrategicBridge b = MakeBridge(1, {0, 1}, 3, 1);
             SetRandomSeed(SeedWithFirstDraw(50));
             const uint64_t before = GameRandomDrawCount();
             const bool down = BridgeDemolish(b, 1, false, nullptr, nullptr);
             return (down ? 100 : 0) + b.flags * 10 + static_cast<int>(GameRandomDrawCount() - before);
         },
         32},
        {"a failed attempt's timer is the second draw mod 100 + 250",
         [] {
             StrategicBridge b = MakeBridge(1, {0, 1, 2}, 3, 1);
             const int32_t seed = SeedWithFirstDraw(99);
             SetRandomSeed(seed);
             GameRandom();
             const int second = GameRandom() % 100;
             SetRandomSeed(seed);
             BridgeDemolish(b, 2, false, nullptr, nullptr);
             return b.timer - second;
         },
         250},
        {"the third attempt in one battle removes the charge and fails",
         [] {
             StrategicBridge b = MakeBridge(1, {0, 1, 2}, 3, 1);
             int failures = 0;
             for (int k = 0; k < 3; ++k) {
                 SetRandomSeed(SeedWithFirstDraw(99));
                 if (!BridgeDemolish(b, 2, false, nullptr, nullptr)) ++failures;
             }
             return failures * 10 + b.flags;
         },
         31},
        {"after the third attempt a turn update lays the charge again",
         [] {
             HolderState h({1, 1, 1});
             StrategicBridge b = MakeBridge(1, {0, 1, 2}, 1, 1);
             b.attempts = 3;
             BridgeTurnUpdate(b, &h.gs, nullptr, true, 0);
             return b.flags * 10 + b.attempts;
         },
         30},
        {"4 turns a day with the night mark: the repair progresses by 2",
         [] {
             CampaignRules saved = gCampaignRules;
             gCampaignRules.turnsPerDay = 4;
             StrategicBridge b = MakeBridge(1, {0}, 4, 1);
             b.repairTime = 5;
             BridgeAdvanceRepair(b, nullptr, true);
             gCampaignRules = saved;
             return b.progress * 100 + b.flags;
         },
         204},
        {"a repair time of 0 completes at the first step",
         [] {
             StrategicBridge b = MakeBridge(1, {0}, 4, 1);
             BridgeAdvanceRepair(b, nullptr, false);
             return b.progress * 100 + b.flags;
         },
         9},
        {"a timer of 100 against difficulty 0", [] {
             GameState gs;
             gs.campaign.params.options.strength[1] = 0;
             StrategicBridge b = MakeBridge(1, {0}, 3, 0);
             b.timer = 100;
             BridgeScaleTimer(b, &gs);
             return static_cast<int>(b.timer);
         },
         66},
        {"a timer of 100 against difficulty 4", [] {
             GameState gs;
             gs.campaign.params.options.strength[1] = 4;
             StrategicBridge b = MakeBridge(1, {0}, 3, 0);
             b.timer = 100;
             BridgeScaleTimer(b, &gs);
             return static_cast<int>(b.timer);
         },
         150},
        {"kind 1 never crosses between sides of a fallen bridge, even with supply",
         [] {
             StrategicBridge b = MakeBridge(1, {0, 1}, 0, 1);
             b.zoneSides[1] = 1;
             return BridgeCanCross(b, nullptr, 0, 1, 0, 1, 2) ? 1 : 0;
         },
         0},
        {"kind 0 crosses a fallen bridge of kind 1 with its side's supply",
         [] {
             StrategicBridge b = MakeBridge(1, {0, 1}, 0, 1);
             b.kind = 1;
             b.zoneSides[1] = 1;
             return BridgeCanCross(b, nullptr, 0, 0, 0, 1, 1) ? 1 : 0;
         },
         1},
        {"kind 0 without supply does not cross",
         [] {
             StrategicBridge b = MakeBridge(1, {0, 1}, 0, 1);
             b.zoneSides[1] = 1;
             return BridgeCanCross(b, nullptr, 0, 0, 0, 1, 0) ? 1 : 0;
         },
         0},
        {"nothing crosses an obstacle of kind 2 without the bridge",
         [] {
             StrategicBridge b = MakeBridge(1, {0, 1}, 0, 1);
             b.kind = 2;
             b.zoneSides[1] = 1;
             return BridgeCanCross(b, nullptr, 0, 0, 0, 1, 2) ? 1 : 0;
         },
         0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.run(), c.expected) << c.name;
}

// Kinds 1, 2 and 3 never cross a fallen bridge between zones on different
// sides; the other kinds do with supply.
TEST(StrategicBridges, CrossingByKind) {
    StrategicBridge b = MakeBridge(1, {0, 1}, 0, 1);
    b.zoneSides[1] = 1;
    const int expected[6] = {1, 0, 0, 0, 1, 1};
    for (int kind = 0; kind < 6; ++kind) EXPECT_EQ(BridgeCanCross(b, nullptr, 0, kind, 0, 1, 1), expected[kind] == 1) << kind;
    // Zones on the same side, or a standing bridge the side controls, let every kind through.
    HolderState h({0, 0});
    StrategicBridge standing = MakeBridge(1, {0, 1}, 1, 0);
    standing.zoneSides[1] = 1;
    for (int kind = 0; kind < 6; ++kind) {
        EXPECT_TRUE(BridgeCanCross(b, nullptr, 0, kind, 1, 1, 0)) << kind;
        EXPECT_TRUE(BridgeCanCross(standing, &h.gs, 0, kind, 0, 1, 0)) << kind;
        EXPECT_FALSE(BridgeCanCross(standing, &h.gs, 1, 1, 0, 1, 2)) << kind;
    }
}

// The path between two tiles against the dividing line, on a map 10 tiles wide.
TEST(StrategicBridges, PathClearGeometry) {
    auto tile = [](int x, int y) { return y * 10 + x; };
    StrategicBridge b = MakeBridge(1, {}, 0, 255);
    // A vertical line at x = 5 from y = 0 to y = 9, then a segment to (9, 9).
    b.dividingLine[0] = static_cast<int16_t>(tile(5, 0));
    b.dividingLine[1] = static_cast<int16_t>(tile(5, 9));
    b.dividingLine[2] = static_cast<int16_t>(tile(9, 9));
    struct Case {
        int ax, ay, bx, by;
        bool clear;
        const char* why;
    } cases[] = {
        {1, 4, 8, 4, false, "straight across"},
        {1, 1, 4, 8, true, "both on the west"},
        {6, 1, 8, 8, true, "both on the east, above the second segment"},
        {1, 4, 5, 4, false, "ending on the line touches it: a crossing"},
        {5, 2, 5, 7, true, "along the line: parallel, passed over"},
        {4, 0, 4, 9, true, "parallel beside it"},
        {7, 8, 7, 9, false, "down onto the second segment's end row"},
        {6, 0, 9, 3, true, "east of the line, short of the second segment"},
        {0, 9, 9, 0, false, "a diagonal through the line"},
        {4, 9, 9, 9, false, "along the second segment: parallel to it, but it meets the first's end (5, 9)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BridgePathClear(b, nullptr, -1, tile(c.ax, c.ay), tile(c.bx, c.by), 10, true), c.clear) << c.why;
    // A line of one point has no segment; a standing bridge its side controls lets everything through.
    StrategicBridge dot = MakeBridge(1, {}, 0, 255);
    dot.dividingLine[0] = static_cast<int16_t>(tile(5, 0));
    EXPECT_TRUE(BridgePathClear(dot, nullptr, -1, tile(1, 4), tile(8, 4), 10, true));
    HolderState h({0});
    StrategicBridge held = b;
    held.map = 1;
    held.zones[0] = 0;
    held.flags = 1;
    EXPECT_TRUE(BridgePathClear(held, &h.gs, 0, tile(1, 4), tile(8, 4), 10, false));
    EXPECT_FALSE(BridgePathClear(held, &h.gs, 1, tile(1, 4), tile(8, 4), 10, false));
    EXPECT_FALSE(BridgePathClear(held, &h.gs, 0, tile(1, 4), tile(8, 4), 10, true));
}

// The demo river map's zones against its river line: the sides follow the
// banks, computed with the map's own size whatever battle map is loaded.
TEST(StrategicBridges, ZoneSidesOnTheRiverMap) {
    MapZone zones[kMapZones] = {};
    const int cells[][3] = {{50, 1, 13}, {50, 18, 6}, {200, 9, 9}, {100, 14, 13},
                            {100, 15, 13}, {50, 8, 17}, {50, 0, 6}, {50, 19, 13}};
    for (int i = 0; i < 8; ++i) zones[i] = MakeZone(cells[i][0], cells[i][1], cells[i][2], 0);
    StrategicBridge b = MakeBridge(1, {6, 7}, 3, 1);
    b.dividingLine[0] = 45;
    b.dividingLine[1] = 59 * 60 + 45;
    ASSERT_TRUE(BridgeComputeZoneSides(b, zones, 60, 60, nullptr));
    const uint8_t expected[16] = {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int z = 0; z < 16; ++z) EXPECT_EQ(b.zoneSides[z], expected[z]) << z;
    EXPECT_EQ(b.sidesComputed, 1);
    EXPECT_EQ(ZoneCentreTile(zones[7], 60, 60), 40 * 60 + 58);
    EXPECT_EQ(ZoneCentreTile(zones[7], 57, 60), -1);  // column 19 is off a 57-tile map's 19 columns

    // A zone off the map takes its predecessor's side; the walk goes on from
    // the zone before it. A point off the map ends the line.
    zones[2] = MakeZone(200, 25, 9, 0);
    ASSERT_TRUE(BridgeComputeZoneSides(b, zones, 60, 60, nullptr));
    EXPECT_EQ(b.zoneSides[2], 1);
    EXPECT_EQ(b.zoneSides[3], 0);
    StrategicBridge cut = b;
    cut.dividingLine[0] = 3600;
    ASSERT_TRUE(BridgeComputeZoneSides(cut, zones, 60, 60, nullptr));
    for (int z = 0; z < 16; ++z) EXPECT_EQ(cut.zoneSides[z], 0) << z;
    // A size outside 1..120 changes nothing.
    StrategicBridge none = MakeBridge(1, {6, 7}, 3, 1);
    EXPECT_FALSE(BridgeComputeZoneSides(none, zones, 0, 60, nullptr));
    EXPECT_FALSE(BridgeComputeZoneSides(none, zones, 121, 60, nullptr));
    EXPECT_EQ(none.sidesComputed, 0);
}

// Flags after each state update from each state (holder 0, zones 0 and 1 of map 1).
TEST(StrategicBridges, StateTransitions) {
    enum Event { kRefresh, kRefreshNoSupply, kTurnUpdate, kRepairStep, kDemolishOnJoiner };
    struct Case {
        int flags;
        std::initializer_list<int> holders;  // zone holders of zones 0, 1
        int supplyOfNonHolder;
        bool holderInFirstSlot;
        Event event;
        int expected;
        const char* why;
    } cases[] = {
        {1, {0, 0}, 2, true, kTurnUpdate, 3, "standing, the holder controls and stands there: charge laid"},
        {9, {0, 0}, 2, true, kTurnUpdate, 11, "repaired likewise"},
        {1, {0, 0}, 2, false, kTurnUpdate, 1, "no first-slot group: nothing"},
        {1, {0, 1}, 2, true, kTurnUpdate, 1, "contested: nothing"},
        {3, {1, 255}, 2, true, kRefresh, 1, "the holder holds no zone: charge removed"},
        {3, {0, 1}, 2, true, kRefresh, 3, "the holder holds one zone: kept"},
        {3, {0, 1}, 2, true, kTurnUpdate, 1, "the holder does not control them: removed"},
        {0, {1, 1}, 2, false, kTurnUpdate, 4, "down, the non-holder controls with supply 2: repair"},
        {0, {1, 1}, 1, false, kTurnUpdate, 0, "down, supply 1: nothing"},
        {4, {1, 1}, 1, false, kRefresh, 0, "under repair, supply lost: stopped"},
        {4, {1, 1}, 1, false, kRefreshNoSupply, 4, "under repair, no supply states given: kept"},
        {4, {1, 0}, 2, false, kRefresh, 0, "under repair, control lost: stopped"},
        {4, {0, 0}, 2, false, kTurnUpdate, 0, "under repair, control lost at the turn: stopped"},
        {4, {1, 1}, 2, false, kRepairStep, 4, "under repair, one step of two"},
        {0, {1, 1}, 2, false, kRepairStep, 0, "down, not under repair: no progress"},
        {3, {0, 0}, 2, false, kDemolishOnJoiner, 0, "a joiner's bridge goes down at once"},
        {1, {0, 0}, 2, false, kDemolishOnJoiner, 0, "even without a charge"},
    };
    for (const Case& c : cases) {
        HolderState h(c.holders);
        StrategicBridge b = MakeBridge(1, {0, 1}, c.flags, 0);
        b.repairTime = 1;
        const uint8_t supply[2] = {2, static_cast<uint8_t>(c.supplyOfNonHolder)};
        switch (c.event) {
            case kRefresh: BridgeRefresh(b, &h.gs, supply); break;
            case kRefreshNoSupply: BridgeRefresh(b, &h.gs, nullptr); break;
            case kTurnUpdate: BridgeTurnUpdate(b, &h.gs, supply, c.holderInFirstSlot, 0); break;
            case kRepairStep: BridgeAdvanceRepair(b, nullptr, false); break;
            case kDemolishOnJoiner: BridgeDemolish(b, 0, true, nullptr, nullptr); break;
        }
        EXPECT_EQ(b.flags, c.expected) << c.why;
    }
    // Losing control at the turn takes one step of progress back, not below 0.
    HolderState h({0, 0});
    StrategicBridge b = MakeBridge(1, {0, 1}, 4, 0);
    b.progress = 2;
    BridgeTurnUpdate(b, &h.gs, nullptr, false, 0);
    EXPECT_EQ(b.progress, 1);
    // The turn update lowers the timer by the battle clock, not below 0.
    StrategicBridge t = MakeBridge(1, {0, 1}, 3, 0);
    t.timer = 300;
    BridgeTurnUpdate(t, &h.gs, nullptr, false, 120);
    EXPECT_EQ(t.timer, 180);
    BridgeTurnUpdate(t, &h.gs, nullptr, false, 500);
    EXPECT_EQ(t.timer, 0);
    // The icon frame by state and kind.
    const struct {
        int flags, kind, frame;
    } icons[] = {{1, 1, 0}, {3, 1, 1}, {0, 1, 2}, {4, 1, 3}, {9, 1, 0}, {0, 2, 6}, {3, 2, 5}};
    for (const auto& i : icons) {
        StrategicBridge ib = MakeBridge(1, {0}, i.flags, 0);
        ib.kind = static_cast<int16_t>(i.kind);
        EXPECT_EQ(BridgeImageState(ib), i.frame) << i.flags << " " << i.kind;
    }
}

// Every difficulty of the side that does not hold the bridge, and the
// timers and holders that are left alone.
TEST(StrategicBridges, TimerScaling) {
    const int scaled[5] = {200, 240, 300, 360, 450};
    for (int level = 0; level < 5; ++level) {
        GameState gs;
        gs.campaign.params.options.strength[0] = level;
        gs.campaign.params.options.strength[1] = 4 - level;
        StrategicBridge b = MakeBridge(1, {0}, 3, 1);
        b.timer = 300;
        BridgeScaleTimer(b, &gs);
        EXPECT_EQ(b.timer, scaled[level]) << level;
    }
    GameState gs;
    gs.campaign.params.options.strength[1] = 0;
    StrategicBridge noHolder = MakeBridge(1, {0}, 3, 255);
    noHolder.timer = 300;
    BridgeScaleTimer(noHolder, &gs);
    EXPECT_EQ(noHolder.timer, 300);
    StrategicBridge noState = MakeBridge(1, {0}, 3, 0);
    noState.timer = 300;
    BridgeScaleTimer(noState, nullptr);
    EXPECT_EQ(noState.timer, 300);
}

namespace {
// The bridge entry of one first line (and picture lines) as Campaign.txt gives it.
std::string BridgeLine(const std::string& head, const std::string& tiles, const std::string& line) {
    return head + "," + tiles + "," + line + "\n";
}
std::string Minus(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? ",-1" : "-1");
    return s;
}
}  // namespace

// The bridge entry reader: what it accepts and what it refuses.
TEST(StrategicBridges, RecordReader) {
    const std::string tiles = "1245,1246," + Minus(14), line = "45,3585," + Minus(14);
    const std::string picture = "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16\n";
    struct Case {
        std::string text;
        bool accepted;
        int map;
        const char* why;
    } cases[] = {
        {BridgeLine("1,1,3,1,300,2,6,7,-1,0", tiles, line), true, 1, "the demo record without pictures"},
        {BridgeLine("1,1,3,1,300,2,6,7,-1,1", tiles, line) + picture, true, 1, "one picture line"},
        {BridgeLine("1,1,3,1,300,2,6,7,-1,2", tiles, line) + picture, true, 1, "a missing picture line leaves its slot"},
        {"", true, 255, "end of file: no bridge"},
        {BridgeLine("64,1,3,1,300,2,6,7,-1,0", tiles, line), false, 255, "map 64"},
        {BridgeLine("-1,1,3,1,300,2,6,7,-1,0", tiles, line), false, 255, "map -1"},
        {BridgeLine("1,1,3,1,300,2,6,7,-1,4", tiles, line), false, 255, "four pictures"},
        {BridgeLine("1,1,3,1,300,2,6,16,-1,0", tiles, line), false, 255, "zone 16"},
        {BridgeLine("1,1,3,1,300,2,15,-7,-1,0", tiles, line), true, 1, "a negative zone ends the list"},
        {BridgeLine("1,1,3,1,300,2,6,7,-1,0", "-2," + Minus(15), line), false, 255, "a tile below -1"},
        {BridgeLine("1,1,3,1,300,2,6,7,-1,0", "14400," + Minus(15), line), false, 255, "a tile past 120 x 120"},
        {BridgeLine("1,1,3,1,300,2,6,7,-1,0", "14399," + Minus(15), line), true, 1, "the last tile of 120 x 120"},
        {BridgeLine("1,1,3,1,300,2,6,7,-1,0", tiles, "45,-3," + Minus(14)), false, 255, "a point below -1"},
        {BridgeLine("1,1,3,1,300,2,6,7,-1,0", tiles, "45,20000," + Minus(14)), false, 255, "a point off any map"},
        {"1,1,3,1,300,2,6,7,-1,0,1245\n", false, 255, "41 values"},
        {BridgeLine("1,1,3,1,300,2,6,7,-1,1", tiles, line) + "0,1,2\n", false, 255, "a short picture line"},
    };
    for (const Case& c : cases) {
        FILE* f = c.text.empty() ? std::tmpfile() : fmemopen(const_cast<char*>(c.text.data()), c.text.size(), "r");
        ASSERT_NE(f, nullptr);
        StrategicBridge b;
        const bool ok = StrategicBridgeRead(&b, 0, f);
        std::fclose(f);
        EXPECT_EQ(ok, c.accepted) << c.why;
        if (ok) {
            EXPECT_EQ(b.map, c.map) << c.why;
        }
        if (ok && c.map == 1) {
            EXPECT_EQ(b.zones[2], -1) << c.why;
        }
    }
    // The demo record's values land in their fields; a negative zone is stored as -1.
    const std::string demo = BridgeLine("1,1,3,1,300,2,15,-7,-1,1", tiles, line) + picture;
    FILE* f = fmemopen(const_cast<char*>(demo.data()), demo.size(), "r");
    StrategicBridge b;
    ASSERT_TRUE(StrategicBridgeRead(&b, 0, f));
    std::fclose(f);
    EXPECT_EQ(b.zones[0], 15);
    EXPECT_EQ(b.zones[1], -1);
    EXPECT_EQ(b.tiles[1], 1246);
    EXPECT_EQ(b.tiles[2], -1);
    EXPECT_EQ(b.dividingLine[1], 3585);
    EXPECT_EQ(b.timer, 300);
    EXPECT_EQ(b.repairTime, 2);
    EXPECT_EQ(b.pictures[0].placement[3][3], 16);
    EXPECT_EQ(b.pictures[1].picture, -1);
}

namespace {
std::vector<uint8_t> Tga(int width, int height, int depth, int descriptor, size_t pixelBytes, int idLength = 0,
                         int colourMap = 0) {
    std::vector<uint8_t> t(18, 0);
    t[0] = static_cast<uint8_t>(idLength);
    t[1] = static_cast<uint8_t>(colourMap);
    t[2] = 2;
    t[12] = static_cast<uint8_t>(width & 0xFF);
    t[13] = static_cast<uint8_t>(width >> 8);
    t[14] = static_cast<uint8_t>(height & 0xFF);
    t[15] = static_cast<uint8_t>(height >> 8);
    t[16] = static_cast<uint8_t>(depth);
    t[17] = static_cast<uint8_t>(descriptor);
    for (size_t i = 0; i < pixelBytes; ++i) t.push_back(static_cast<uint8_t>(i));
    return t;
}
}  // namespace

// The TGA header checked against the data before a picture is made.
TEST(StrategicBridges, PictureChecks) {
    struct Case {
        std::vector<uint8_t> bytes;
        bool accepted;
        const char* why;
    } cases[] = {
        {Tga(2, 3, 32, 0x28, 24), true, "32-bit, 2 x 3, all pixels"},
        {Tga(2, 3, 16, 0x20, 12), true, "16-bit"},
        {Tga(2, 3, 32, 0x28, 23), false, "one byte short"},
        {Tga(2, 3, 24, 0x20, 18), false, "24-bit"},
        {Tga(2, 3, 8, 0x20, 6), false, "8-bit"},
        {Tga(0, 3, 32, 0x20, 0), false, "width 0"},
        {Tga(2, 0, 32, 0x20, 0), false, "height 0"},
        {Tga(4097, 1, 16, 0x20, 4097 * 2), false, "width 4097"},
        {Tga(4096, 1, 16, 0x20, 4096 * 2), true, "width 4096"},
        {Tga(1, 4097, 16, 0x20, 4097 * 2), false, "height 4097"},
        {Tga(2, 3, 32, 0x28, 24, 1), false, "an image id"},
        {Tga(2, 3, 32, 0x28, 24, 0, 1), false, "a colour map"},
        {std::vector<uint8_t>(17, 0), false, "a short header"},
        {Tga(65535, 65535, 32, 0x20, 64), false, "a huge size with little data"},
        {[] {
             std::vector<uint8_t> rle = Tga(2, 3, 32, 0x28, 24);
             rle[2] = 10;
             return rle;
         }(),
         false, "run-length coded (image type 10)"},
    };
    for (const Case& c : cases) {
        BridgePicturePixels p;
        EXPECT_EQ(DecodeBridgePicture(c.bytes.data(), c.bytes.size(), &p), c.accepted) << c.why;
    }
    // Rows from the bottom without the origin bit, from the top with it.
    const std::vector<uint8_t> bottomUp = Tga(1, 3, 16, 0x00, 6), topDown = Tga(1, 3, 16, 0x20, 6);
    BridgePicturePixels a, b;
    ASSERT_TRUE(DecodeBridgePicture(bottomUp.data(), bottomUp.size(), &a));
    ASSERT_TRUE(DecodeBridgePicture(topDown.data(), topDown.size(), &b));
    EXPECT_EQ(a.pixels, (std::vector<uint8_t>{4, 5, 2, 3, 0, 1}));
    EXPECT_EQ(b.pixels, (std::vector<uint8_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(b.bytesPerPixel, 2);
    EXPECT_EQ(b.width, 1);
    EXPECT_EQ(b.height, 3);
}

// The map's bridge and link operations on a small campaign: the river map 1
// with its bridge between maps 0 and 2, a type-1 link between 0 and 2.
TEST(StrategicBridges, MapOperations) {
    StrategicFixture f;
    f.Node(0, 0, 0).Node(1, 1, 1).Node(2, 1);
    f.Connect(0, 1).Connect(1, 2);
    StrategicBridge& rule = gCampaignRules.bridges[1];
    rule = MakeBridge(1, {0, 1}, 3, 1);
    rule.timer = 300;
    rule.dividingLine[0] = 5;
    rule.dividingLine[1] = 95;
    gCampaignRules.conditionalLinkCount = 1;
    gCampaignRules.conditionalLinks[0] = ConditionalMapLink{0, 1, 0, 0, 2};
    f.gs->campaign.params.options.strength[0] = 4;  // the non-holder's difficulty
    f.map->SetMapSizeReader([](int, int* w, int* h) {
        *w = *h = 10;
        return true;
    });
    ASSERT_TRUE(f.Build());
    StrategicNode& river = f.NodeOf(1);
    ASSERT_NE(river.bridge, nullptr);
    // Computed with the size reader's 10 x 10 at the node's set-up; the
    // timer scaled by side 0's difficulty 4.
    EXPECT_EQ(river.bridge->sidesComputed, 1);
    EXPECT_EQ(river.bridge->timer, 450);

    struct Query {
        int map;
        bool hasBridge;
        int timer;
        bool zone1;
    } queries[] = {{1, false, 450, true}, {0, false, -1, false}, {-1, false, 0, false}, {3, false, 0, false}};
    for (const Query& q : queries) {
        EXPECT_EQ(f.map->MapHasBridge(q.map), q.hasBridge) << q.map;
        EXPECT_EQ(f.map->GetBridgeTimer(q.map), q.timer) << q.map;
        EXPECT_EQ(f.map->IsBridgeZone(q.map, 1), q.zone1) << q.map;
    }
    int holder = -5, timer = -5, zones[3] = {-5, -5, -5};
    EXPECT_TRUE(f.map->GetMapBridge(1, &holder, &timer, zones));
    EXPECT_EQ(holder, 1);
    EXPECT_EQ(timer, 450);
    EXPECT_EQ(zones[0], 0);
    EXPECT_EQ(zones[2], -1);
    EXPECT_FALSE(f.map->GetMapBridge(0, &holder, &timer, zones));
    EXPECT_EQ(holder, 255);
    EXPECT_EQ(timer, 0);
    holder = timer = -5;
    EXPECT_FALSE(f.map->GetMapBridge(7, &holder, &timer, zones));
    EXPECT_EQ(holder, -5);

    // Side 1 holds both zones (the node's owner): a blow at a draw that
    // passes (chance 100) brings it down; then it is a bridge to repair.
    EXPECT_TRUE(f.map->DemolishBridge(1));
    EXPECT_EQ(river.bridge->flags, 0);
    EXPECT_TRUE(f.map->MapHasBridge(1));
    EXPECT_EQ(f.map->GetBridgeTimer(1), -1);
    EXPECT_FALSE(f.map->DemolishBridge(1));
    EXPECT_FALSE(f.map->DemolishBridge(0));
    EXPECT_FALSE(f.map->DemolishBattleBridge());

    // Link records past the rules' count have no frame.
    EXPECT_EQ(f.map->LinkDisplayState(1), -1);
    EXPECT_EQ(f.map->LinkDisplayState(-1), -1);

    // In a boot-camp lesson the battle's questions get the lesson's answers.
    f.gs->campaign.params.gameKind = 4;
    EXPECT_FALSE(f.map->MapHasBridge(1));
    EXPECT_EQ(f.map->GetBridgeTimer(1), 0);
    EXPECT_FALSE(f.map->IsBridgeZone(1, 0));
    EXPECT_FALSE(f.map->GetMapBridge(1, &holder, &timer, zones));
}

// A conditional link's frame on the strategic map by type, ownership and permission.
TEST(StrategicBridges, LinkDisplayStates) {
    struct Case {
        int type;
        int owner2;
        int permission;
        int frame;
    } cases[] = {{1, 0, 0, 0}, {1, 0, 1, 0}, {1, 1, 1, 1}, {1, 1, 0, 2}, {2, 0, 1, 3}, {2, 0, 0, 4}};
    for (const Case& c : cases) {
        StrategicFixture f;
        f.Node(0, 0, 0).Node(1, 1, 1).Node(2, c.owner2);
        f.Connect(0, 1).Connect(1, 2).Connect(0, 2);
        gCampaignRules.conditionalLinkCount = 1;
        gCampaignRules.conditionalLinks[0] = ConditionalMapLink{0, static_cast<int16_t>(c.type), 0, 0, 2};
        ASSERT_TRUE(f.Build());
        f.context->localSide = 0;
        f.map->LinkPermission(0) = static_cast<uint8_t>(c.permission);
        EXPECT_EQ(f.map->LinkDisplayState(0), c.frame) << c.type << " " << c.owner2 << " " << c.permission;
        EXPECT_EQ(f.map->LinkDisplayState(1), -1);
    }
}

namespace {
// The element ids of a tile file's tiles (the text after the "&" line: tile
// index, 16 element ids, 16 heights).
bool ReadTileElements(const std::string& path, int* width, std::vector<std::array<int, 16>>* tiles) {
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return false;
    char line[1024];
    int n = 0, height = 0;
    while (std::fgets(line, sizeof line, f) && line[0] != '&') {
        if (n == 2) *width = std::atoi(line);
        if (n == 3) height = std::atoi(line);
        ++n;
    }
    tiles->assign(static_cast<size_t>(*width * height), {});
    int index = 0;
    while (std::fscanf(f, "%d", &index) == 1 && index >= 0 && index < *width * height) {
        auto& t = (*tiles)[static_cast<size_t>(index)];
        for (int& e : t) (void)std::fscanf(f, "%d", &e);
        for (int k = 0; k < 16; ++k) (void)std::fscanf(f, "%*d");
    }
    std::fclose(f);
    return true;
}
}  // namespace

// The kit's bridge record lies on the river map's bridges and river, its
// zones are the edge zones on either bank, and its pictures are in the kit.
TEST(StrategicBridges, DemoRecordMatchesTheRiverMap) {
    const std::string game = VARNOK_GAME_DIR;
    CampaignRules rules;
    FILE* f = std::fopen((game + "/Data/Base/Campaign.txt").c_str(), "r");
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(ReadCampaignRulesFrom(f, "Campaign.txt", &rules));
    std::fclose(f);
    const StrategicBridge& b = rules.bridges[1];
    ASSERT_EQ(b.map, 1);
    EXPECT_EQ(b.kind, 1);
    EXPECT_EQ(b.flags, 3);
    EXPECT_EQ(b.holder, 0);
    EXPECT_EQ(b.timer, 300);
    EXPECT_EQ(b.repairTime, 2);
    int width = 0;
    std::vector<std::array<int, 16>> tiles;
    ASSERT_TRUE(ReadTileElements(game + "/Maps/Mixed.txt", &width, &tiles));
    ASSERT_EQ(width, 60);
    // The listed tiles are the tiles that hold bridge deck (element 224): each
    // road's four element rows span two tile rows, half deck each.
    std::vector<int> listed, deck;
    for (int16_t t : b.tiles) {
        if (t < 0) break;
        listed.push_back(t);
    }
    for (size_t t = 0; t < tiles.size(); ++t) {
        int n = 0;
        for (int e : tiles[t]) n += e == 224;
        if (n == 0) continue;
        deck.push_back(static_cast<int>(t));
        EXPECT_EQ(n, 8) << t;
    }
    EXPECT_EQ(listed, deck);
    EXPECT_EQ(listed, (std::vector<int>{1245, 1246, 1305, 1306, 2445, 2446, 2505, 2506}));
    // The line runs in the river (deep water or deck) from the top row to the bottom row.
    ASSERT_EQ(b.dividingLine[2], -1);
    EXPECT_EQ(b.dividingLine[0] / width, 0);
    EXPECT_EQ(b.dividingLine[1] / width, 59);
    for (int k = 0; k < 2; ++k)
        for (int e : tiles[static_cast<size_t>(b.dividingLine[k])]) EXPECT_TRUE(e == 5 || e == 224) << e;
    // Its zones: the river map's edge zones toward the village (west bank) and the forest (east bank).
    MapBattleData d;
    FILE* btd = std::fopen((game + "/Maps/Mixed.btd").c_str(), "r");
    ASSERT_NE(btd, nullptr);
    ASSERT_EQ(ReadMapBattleDataFrom(btd, &d), 1);
    std::fclose(btd);
    EXPECT_EQ(d.zones[b.zones[0]].value, 50);
    EXPECT_EQ(d.zones[b.zones[0]].lastValue, 0);
    EXPECT_EQ(d.zones[b.zones[1]].value, 50);
    EXPECT_EQ(d.zones[b.zones[1]].lastValue, 2);
    EXPECT_EQ(b.zones[2], -1);
    StrategicBridge sides = b;
    ASSERT_TRUE(BridgeComputeZoneSides(sides, d.zones, 60, 60, nullptr));
    EXPECT_EQ(sides.zoneSides[b.zones[0]], 0);
    EXPECT_EQ(sides.zoneSides[b.zones[1]], 1);
    // The four pictures decode; the state pictures cover the deck with its ends (160 x 64).
    ZFile archive(game + "/Graphics/BRIDGES.AZP");
    ASSERT_TRUE(archive.IsOpen());
    const struct {
        const char* name;
        int width, height;
    } pictures[] = {{"BRIDGE00_000.tga", 160, 64}, {"BRIDGE00_001.tga", 160, 64}, {"GIRDER00_000.tga", 160, 80},
                    {"GIRDER00_001.tga", 160, 80}};
    for (const auto& p : pictures) {
        std::vector<uint8_t> bytes;
        BridgePicturePixels px;
        ASSERT_TRUE(archive.ReadMember(p.name, &bytes)) << p.name;
        ASSERT_TRUE(DecodeBridgePicture(bytes.data(), bytes.size(), &px)) << p.name;
        EXPECT_EQ(px.width, p.width) << p.name;
        EXPECT_EQ(px.height, p.height) << p.name;
        EXPECT_EQ(px.bytesPerPixel, 4) << p.name;
    }
    for (int slot = 0; slot < 2; ++slot) EXPECT_EQ(b.pictures[slot].picture, 0);
    EXPECT_EQ(b.pictures[0].placement[0][1], 82 * 16);   // the first road's top element row
    EXPECT_EQ(b.pictures[1].placement[0][1], 162 * 16);  // the second road's
}

// The bridge on a loaded battle map: the centre tile, a fallen bridge at the
// battle's load (its tiles damaged, nothing logged) and a demolition in the
// battle (damaged and logged), each element of damage class 2 left alone.
TEST(StrategicBridges, EffectsOnTheLoadedMap) {
    maptest::ServicesMap m(30, 30);
    auto& types = m.fx.map.elements;
    constexpr int kDeck = 20, kRubble = 11, kPier = 27;
    types[kDeck].damageForm = 3;
    types[kDeck].rubbleElement = kRubble;
    types[kPier].damageForm = 3;
    types[kPier].rubbleElement = kRubble;
    types[kPier].damageClass = 2;
    for (int t : {31, 33, 50}) {
        m.fx.FillTile(t, kDeck);
        m.fx.SetElement(t, 15, kPier);
    }
    m.fx.Derive();
    StrategicBridge b = MakeBridge(0, {}, 0, 1);
    b.tiles[0] = 31;
    b.tiles[1] = 33;
    b.tiles[2] = 50;  // (20, 1): more than 100 half elements from (3, 1)
    b.tiles[3] = 900;  // off the map: skipped
    // The centre from the run of close tiles: rows (1 + 1) / 2, columns (1 + 3) / 2.
    ASSERT_TRUE(BridgeComputeCentreTile(b, m.gs));
    EXPECT_EQ(b.centre, 32);
    // Not the loaded map's bridge: nothing computed.
    StrategicBridge other = b;
    other.map = 1;
    other.centre = -1;
    EXPECT_FALSE(BridgeComputeCentreTile(other, m.gs));
    EXPECT_EQ(other.centre, -1);

    // A fallen bridge damages its tiles at the battle's load, without a log entry.
    const auto& log = m.gs->campaign.changeLog[0];
    const size_t logBefore = log.size();
    BridgeApplyToMap(other, m.gs);
    EXPECT_EQ(MapTileAt(31).elementId[0], kDeck);
    BridgeApplyToMap(b, m.gs);
    for (int t : {31, 33, 50}) {
        EXPECT_EQ(MapTileAt(t).elementId[0], kRubble) << t;
        EXPECT_EQ(MapTileAt(t).elementId[15], kPier) << t;
    }
    EXPECT_EQ(log.size(), logBefore);

    // A demolition in a running battle (clock 50) damages and logs; before
    // the battle clock runs it only brings the bridge down.
    for (int t : {31, 33, 50}) {
        m.fx.FillTile(t, kDeck);
        m.fx.SetElement(t, 15, kPier);
    }
    m.fx.Derive();
    CurrentBattleUnits().battle.clock = 0;
    StrategicBridge early = MakeBridge(0, {}, 3, 1);
    early.tiles[0] = 31;
    EXPECT_TRUE(BridgeDemolish(early, 0, false, nullptr, m.gs));
    EXPECT_EQ(MapTileAt(31).elementId[0], kDeck);
    CurrentBattleUnits().battle.clock = 50;
    StrategicBridge standing = b;
    standing.flags = 3;
    standing.centre = -1;
    EXPECT_TRUE(BridgeDemolish(standing, 0, false, nullptr, m.gs));
    EXPECT_EQ(standing.flags, 0);
    EXPECT_EQ(standing.centre, 32);
    EXPECT_EQ(MapTileAt(33).elementId[3], kRubble);
    EXPECT_EQ(MapTileAt(33).elementId[15], kPier);
    EXPECT_EQ(log.size(), logBefore + 3 * 15);
    CurrentBattleUnits().battle.clock = 0;
}

// The arrow a BG's drag previews toward a neighbour, across the river of a
// bridge map: maps 0 - 1 - 2; map 1's zone 0 (toward map 0) and zone 2
// (toward map 2) on one bank, zone 1 (toward map 2, the first that leads
// there) on the other, all held by side 0, whose infantry (slot 0) and
// vehicle (slot 1) stand in zone 0. A crossing adds 6 to the kind, as a link
// does: infantry over the fallen bridge; a vehicle cannot cross; a standing
// bridge in side 0's hands makes one bank.
TEST(StrategicBridges, EntryArrowKindTowardAcrossTheRiver) {
    StrategicFixture f;
    f.Node(0, 0, 0).Node(1, 0).Node(2, 1, 1).Connect(0, 1).Connect(1, 2);
    f.Zone(1, MakeZone(kEdgeZoneKind, 2, 0, 2));
    StrategicBridge& rule = gCampaignRules.bridges[1];
    rule = MakeBridge(1, {0, 1}, 0, 0);
    rule.sidesComputed = 1;
    rule.zoneSides[0] = rule.zoneSides[2] = 0;
    rule.zoneSides[1] = 1;
    const int infantry = f.BG(0, 0), vehicle = f.BG(0, 1);
    ASSERT_TRUE(f.Build());
    ASSERT_EQ(f.Place(infantry, 1), 0);
    ASSERT_EQ(f.Place(vehicle, 1), 1);
    StrategicNode& river = f.NodeOf(1);
    ASSERT_NE(river.bridge, nullptr);
    river.zoneChoice[0] = river.zoneChoice[1] = 0;
    river.supply[0] = 2;
    struct Case {
        int flags, slot, map, toward;
    } cases[] = {
        {0, 0, 2, -3 + 4 + 6},  // infantry over the fallen bridge
        {0, 0, 0, -3 + 5},      // its own bank
        {0, 1, 2, -3 + 4},      // a vehicle cannot cross
        {1, 0, 2, -3 + 4},      // standing in side 0's hands: one bank
        {1, 1, 2, -3 + 4},
    };
    for (const Case& c : cases) {
        river.bridge->flags = static_cast<int16_t>(c.flags);
        EXPECT_EQ(river.EntryArrowKindToward(0, c.map, c.slot), c.toward) << c.flags << c.slot << c.map;
    }
    // The order across the fallen bridge shows the arrow the drag previewed;
    // the vehicle's is refused (error 15).
    river.bridge->flags = 0;
    ASSERT_TRUE(f.map->OrderMove(infantry, 2)) << f.map->LastError();
    EXPECT_EQ(river.linkState[0], 2);
    EXPECT_EQ(river.EntryArrowKind(0, 0), -3 + 4 + 6);
    EXPECT_FALSE(f.map->OrderMove(vehicle, 2));
    EXPECT_EQ(f.map->LastError(), 15);
}
