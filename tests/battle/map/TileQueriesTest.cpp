// Protection of an element against fire from a direction, with values worked
// out by hand.
#include <gtest/gtest.h>

#include <string>

#include "MapTestSupport.h"
#include "battle/map/TileQueries.h"

using namespace maptest;

namespace {

// Element types of these tests (stance entry 1 is the one asked for).
enum : int {
    kSandbag = 20,   // kind 1: first 120, second 20
    kStone = 21,     // kind 0, height class 2: first 300, second 50
    kDitch = 22,     // kind 4: first 200, second 80 (three quarters count)
    kHedge = 23,     // kind 1 neighbour, height class 1: first 90
    kRubble = 24,    // kind 5, height class 1: first 400
    kLowWall = 25,   // flag 4, kind 1: first 100, second 40
    kLowCover = 26,  // flag 4, kind 0, height class 1: first 80, second 10
    kPit = 27,       // kind 3: first 100, second 30
    kPitEdge = 28,   // kind 3, height class 1: first -10, second 9
    kFlat = 29,      // kind 0, height class 0: first 500 (no height, gives nothing)
    kBunker = 30,    // kind 0, height class 2: first 700, second 90
};

void Define(MapTestSupport& fx) {
    auto set = [&fx](int id, int kind, int heightClass, int first, int second, uint32_t flags) {
        MapElementType& t = fx.map.elements[static_cast<size_t>(id)];
        t.kind = kind;
        t.heightClass = static_cast<uint8_t>(heightClass);
        t.firstProtection[1] = static_cast<int16_t>(first);
        t.secondProtection[1] = static_cast<int16_t>(second);
        t.flags = flags;
    };
    set(kSandbag, 1, 1, 120, 20, 0);
    set(kStone, 0, 2, 300, 50, 0);
    set(kDitch, 4, 0, 200, 80, 0);
    set(kHedge, 1, 1, 90, 15, 0);
    set(kRubble, 5, 1, 400, 0, 0);
    set(kLowWall, 1, 1, 100, 40, kElemFlagLowCover);
    set(kLowCover, 0, 1, 80, 10, kElemFlagLowCover);
    set(kPit, 3, 0, 100, 30, 0);
    set(kPitEdge, 3, 1, -10, 9, 0);
    set(kFlat, 0, 0, 500, 500, 0);
    set(kBunker, 0, 2, 700, 90, 0);
    fx.map.elements[kStone].damageClass = 3;
    fx.map.elements[kStone].lastProtection = 77;
}

}  // namespace

TEST(TileQueries, NeighbourProtection) {
    MapTestSupport fx(1, 1);
    Define(fx);
    struct {
        int protectedType, neighbourType, first, second;
    } cases[] = {
        {kSandbag, kStone, 300, 50},
        {kSandbag, kFlat, 0, 0},     // height class 0: nothing
        {kSandbag, kHedge, 0, 0},    // a kind-1 neighbour gives nothing
        {kSandbag, kPitEdge, 0, 9},  // negative values count as 0
        {kPit, kStone, 300, 50},     // a pit takes any neighbour whole ...
        {kPit, kHedge, 90, 15},
        {kPit, kPitEdge, -3, 2},     // ... but a quarter of another pit's, rounded down
    };
    for (const auto& c : cases) {
        int first = -99, second = -99;
        GetNeighbourProtection(c.protectedType, c.neighbourType, 1, &first, &second);
        EXPECT_EQ(first, c.first) << c.protectedType << " beside " << c.neighbourType;
        EXPECT_EQ(second, c.second) << c.protectedType << " beside " << c.neighbourType;
    }
}

TEST(TileQueries, ElementProtection) {
    // Element 4 of a one-tile map is protected against fire from the east
    // (direction 2): the walk looks at elements 5, 6 and 7.
    struct {
        const char* what;
        int own, e5, e6, e7;
        int height5;
        int d;
        int first, second;
    } cases[] = {
        {"open ground around a sandbag", kSandbag, kOpen, kOpen, kOpen, 0, 2, 120, 20},
        {"stone right in front", kSandbag, kStone, kOpen, kOpen, 0, 2, 300, 50},
        {"stone two away: three quarters", kSandbag, kOpen, kStone, kOpen, 0, 2, 225, 50},
        {"stone three away: a half", kSandbag, kOpen, kOpen, kStone, 0, 2, 150, 50},
        {"a ditch counts three quarters of its own", kDitch, kOpen, kOpen, kOpen, 0, 2, 150, 60},
        {"kind 0 gives nothing of its own", kStone, kOpen, kOpen, kOpen, 0, 2, 0, 0},
        {"rubble not above: the own values halved, walk ends", kSandbag, kRubble, kStone, kOpen, 0, 2, 60, 10},
        {"rubble above: 400, walk ends at 350", kSandbag, kRubble, kStone, kOpen, 10, 2, 400, 20},
        {"two low-cover elements: halved", kLowWall, kLowCover, kStone, kOpen, 0, 2, 50, 20},
        {"step 2 reaches 250 (400 x 3 / 4): the walk ends", kSandbag, kOpen, kRubble, kBunker, 0, 2, 300, 20},
        {"step 2 below 250: step 3 adds a half", kSandbag, kOpen, kStone, kBunker, 0, 2, 350, 90},
        {"fire from above", kStone, kOpen, kOpen, kOpen, 0, 8, 120, 77},
        {"no direction", kSandbag, kStone, kOpen, kOpen, 0, 9, 0, 0},
        {"no direction (-1)", kSandbag, kStone, kOpen, kOpen, 0, -1, 0, 0},
        {"fire from the west: the map edge ends the walk", kSandbag, kStone, kOpen, kOpen, 0, 6, 120, 20},
    };
    for (const auto& c : cases) {
        MapTestSupport fx(1, 1);
        Define(fx);
        fx.SetElement(0, 4, c.own);
        fx.SetElement(0, 5, c.e5, c.height5);
        fx.SetElement(0, 6, c.e6);
        fx.SetElement(0, 7, c.e7);
        int first = -1, second = -1;
        EXPECT_FALSE(GetElementProtection(0, 4, 1, c.d, 0, &first, &second)) << c.what;
        EXPECT_EQ(first, c.first) << c.what;
        EXPECT_EQ(second, c.second) << c.what;
    }
    // The result tells whether a vehicle of the given side is marked on an
    // examined element: one of side 1 on element 10 marks element 6.
    MapTestSupport fx(1, 1);
    Define(fx);
    fx.SetElement(0, 4, kSandbag);
    AddElementOccupant(0, 10, 3, 1);
    int first = 0, second = 0;
    EXPECT_TRUE(GetElementProtection(0, 4, 1, 2, 1, &first, &second));
    EXPECT_FALSE(GetElementProtection(0, 4, 1, 2, 0, &first, &second));
    EXPECT_FALSE(GetElementProtection(0, 4, 1, 0, 1, &first, &second));  // north: element 0 only, unmarked
}
