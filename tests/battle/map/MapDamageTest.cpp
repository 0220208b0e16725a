// Map damage: the forms of DamageMapElement and its result, the change log
// and its saved layout, the replay check, and the units on a destroyed tile.
#include <gtest/gtest.h>

#include <vector>

#include "MapServicesTestSupport.h"
#include "battle/map/Fires.h"
#include "battle/map/MapDamage.h"
#include "state/MapChangeEntry.h"

using namespace maptest;

namespace {
// Element ids of the damage fixture (added to the map test elements).
enum : int {
    kHouseWall = 20,   // damage form 3, rubble 11, a building
    kHedge = 21,       // form 1, crushed into 22
    kCrushed = 22,
    kRoof = 25,        // form 4, burns into 26, a building
    kBurnt = 26,
    kStone = 27,       // form 2: does not burn
    kStructure = 30,   // form 1, damage class 5, rubble 31: the neighbours' forms count
    kRubbleLike = 31,
    kBigHouse = 32,    // form 4, rubble 12
    kBlastWall = 33,   // form 5, rubble 40
    kOwnRubble = 40,
};

// A 9 x 9 tile map, 81 tiles, whose element table gets the rows the damage tests need. Each test
// or table row that builds its own DamageMap starts with no damage slot in use and an untouched
// change log, so the slot and log numbers can be expected as fixed values.
struct DamageMap : ServicesMap {
    DamageMap() : ServicesMap(9, 9) {
        auto& e = fx.map.elements;
        // Fills one table row in the order damage form, rubble, crushed element, burnt element; -1
        // means there is no such successor. The flags are added to those the row already has, not
        // put in their place.
        auto set = [&e](int id, int form, int rubble, int crush, int next, uint32_t flags = 0) {
            e[id].damageForm = static_cast<uint8_t>(form);
            e[id].rubbleElement = static_cast<int16_t>(rubble);
            e[id].crushElement = static_cast<int16_t>(crush);
            e[id].nextElement = static_cast<int16_t>(next);
            e[id].flags |= flags;
        };
        set(kHouseWall, 3, 11, -1, -1, kElemFlagBuilding);
        set(kHedge, 1, -1, kCrushed, -1);
        set(9, 1, -1, kCrushed, -1);
        set(54, 1, -1, kCrushed, -1);
        set(111, 1, -1, kCrushed, -1);
        set(112, 1, -1, kCrushed, -1);
        set(kRoof, 4, -1, -1, kBurnt, kElemFlagBuilding);
        set(kStone, 2, -1, -1, -1);
        set(kStructure, 1, kRubbleLike, -1, -1);
        // The damage class has no place in the set helper, so it is written directly. The
        // neighbour cases further down rest on this element being the one in the middle.
        e[kStructure].damageClass = 5;
        set(kBigHouse, 4, 12, -1, -1);
        set(kBlastWall, 5, kOwnRubble, -1, -1);
        gs->campaign.params.gameKind = 2;
    }
    int16_t Id(int tile, int element) { return MapTileAt(tile).elementId[element]; }
    // The change log of map 0, the map these tests fight on. The entries stand oldest first.
    const std::vector<MapChangeEntry>& Log() { return gs->campaign.changeLog[0]; }
};

// Tile index = row * 9 + column, so 4 * 9 + 4 = 40. The tile lies in the middle of the map, with
// neighbours on every side.
constexpr int kTile = 40;  // (4, 4)
}  // namespace

TEST(MapDamage, ElementForms) {
    // One request per row. The first line of integers is the input, the second the outcome: the
    // element id afterwards, the mark kind and the fire value left in the slot. A fire of -1
    // stands for no fire, and a neighbour of 0 for none placed. The crushed rows show that the
    // mark depends on the element id: the hedge and element 9 have the same damage form and
    // crushed element, yet give marks 0 and 4.
    struct {
        const char* what;
        int id, neighbour, fire, kind, destroy, blast, crush, bridge;
        int newId, effect, slotFire;
    } cases[] = {
        {"rubble of its own form", kHouseWall, 0, -1, 0, 1, 0, 0, 0, 11, 3, -1},
        {"blast, own form", kBlastWall, 0, -1, 0, 0, 1, 0, 0, kOwnRubble, 5, -1},
        {"crushed hedge", kHedge, 0, -1, 0, 0, 0, 1, 0, kCrushed, 0, -1},
        {"crushed 9", 9, 0, -1, 0, 0, 0, 1, 0, kCrushed, 4, -1},
        {"crushed 54", 54, 0, -1, 0, 0, 0, 1, 0, kCrushed, 4, -1},
        {"crushed 111", 111, 0, -1, 0, 0, 0, 1, 0, kCrushed, 3, -1},
        {"crushed 112 on a bridge", 112, 0, -1, 0, 0, 0, 1, 1, kCrushed, 0, -1},
        {"bridge blown without rubble", kDeck, 0, -1, 0, 1, 0, 0, 1, 222, 0, -1},
        {"a neighbour's bigger rubble form", kStructure, kBigHouse, 2, 0, 1, 0, 0, 0, 12, 4, 2},
        {"the neighbours count only above fire 1", kStructure, kBigHouse, 1, 0, 1, 0, 0, 0, kRubbleLike, 1, 1},
        {"blast: a bigger neighbour cancels the form", kStructure, kBigHouse, 2, 0, 0, 1, 0, 0, kStructure, 0, 2},
        {"kind 3 on a form-2 element", kStone, 0, 3, 3, 0, 0, 0, 0, kStone, 2, 1},
    };
    for (const auto& c : cases) {
        // A new map for each row empties the slots, which is why the request is expected in slot 0
        // and the count at 1 every time.
        DamageMap m;
        m.fx.SetElement(kTile, 5, c.id);
        // The sixteen elements of a tile lie in four rows of four, so element 5 is column 1 of row
        // 1 and element 6 the next one in the same row.
        if (c.neighbour != 0) m.fx.SetElement(kTile, 6, c.neighbour);  // east of element 5
        m.fx.Derive();
        // The argument after the element is the fire value, then the kind, then the value stored
        // in the slot (77, to be found again below). The three flags after it are destroy, blast
        // and crush. The tenth argument asks for burning, the eleventh writes the change log, and
        // the last says the element belongs to a bridge.
        const int slot = DamageMapElement(kTile, 5, c.fire, c.kind, 77, c.destroy, c.blast, c.crush, 0, 0, 1, c.bridge);
        EXPECT_EQ(slot, 0) << c.what;
        EXPECT_EQ(m.Id(kTile, 5), c.newId) << c.what;
        const MapDamageSlot* s = GetMapDamageSlot(0);
        EXPECT_EQ(s->effect, c.effect) << c.what;
        EXPECT_EQ(s->fire, c.slotFire) << c.what;
        EXPECT_EQ(s->value, 77) << c.what;
        EXPECT_EQ(MapDamageCount(), 1) << c.what;
        // No row asks for burning, and the kind 3 row meets stone, which takes a mark but does not
        // catch fire, so the fire list stays empty throughout.
        EXPECT_EQ(FireCount(), 0) << c.what;
    }
}

TEST(MapDamage, BurningAndFireRequests) {
    {
        DamageMap m;
        m.fx.SetElement(kTile, 5, kRoof);
        m.fx.Derive();
        // Burn with fire value 6: the roof burns into its next element and a
        // building fire of intensity min(6 + 2, 7) starts; the slot holds no fire.
        EXPECT_EQ(DamageMapElement(kTile, 5, 6, 0, 0, 0, 0, 0, 0, 1, 1, 0), 0);
        EXPECT_EQ(m.Id(kTile, 5), kBurnt);
        EXPECT_EQ(GetMapDamageSlot(0)->effect, 4);
        // The fire value 6 has gone over to the new fire, so the slot is left with -1 and only the
        // mark and the terrain change remain in it.
        EXPECT_EQ(GetMapDamageSlot(0)->fire, -1);
        ASSERT_EQ(FireCount(), 1);
        EXPECT_EQ(GetFireSlot(0)->building, 1);
        EXPECT_EQ(GetFireSlot(0)->kind, 5);  // the element number stands in the kind's place
        // The size keeps the fire value as given, 6; only the intensity is raised by two and
        // capped.
        EXPECT_EQ(GetFireSlot(0)->size, 6);
        // A tile whose building burns already starts no second fire.
        m.fx.SetElement(kTile, 6, kRoof);
        // The result is 1, not -1: the request still takes the next slot although no second fire
        // comes of it.
        EXPECT_EQ(DamageMapElement(kTile, 6, 6, 0, 0, 0, 0, 0, 0, 1, 1, 0), 1);
        EXPECT_EQ(FireCount(), 1);
    }
    {
        DamageMap m;
        m.fx.SetElement(kTile, 5, kStone);
        m.fx.Derive();
        // Burn on a form-2 element: nothing burns, nothing changes; fire 3 keeps the slot.
        EXPECT_EQ(DamageMapElement(kTile, 5, 3, 0, 0, 0, 0, 0, 0, 1, 1, 0), 0);
        EXPECT_EQ(FireCount(), 0);
        // Kind 3 on an ordinary element: an open fire of intensity 4, size = the fire value.
        EXPECT_EQ(DamageMapElement(kTile, 4, 2, 3, 0, 0, 0, 0, 1, 0, 1, 0), 1);
        EXPECT_EQ(GetMapDamageSlot(1)->fire, -1);
        ASSERT_EQ(FireCount(), 1);
        EXPECT_EQ(GetFireSlot(0)->intensity, 4);
        EXPECT_EQ(GetFireSlot(0)->size, 2);
        EXPECT_EQ(GetFireSlot(0)->fuelFlag, 1);
        EXPECT_EQ(GetFireSlot(0)->building, 0);
    }
}

TEST(MapDamage, ResultIsTheSlotUsedAndTheCountFollows) {
    DamageMap m;
    m.fx.SetElement(kTile, 5, kHouseWall);
    m.fx.SetElement(kTile, 6, kHouseWall);
    m.fx.Derive();
    EXPECT_EQ(DamageMapElement(kTile, 5, -1, 0, 0, 1, 0, 0, 0, 0, 1, 0), 0);
    // Open ground neither changes nor burns: its slot is freed again.
    EXPECT_EQ(DamageMapElement(kTile, 0, -1, 0, 0, 1, 0, 0, 0, 0, 1, 0), -1);
    EXPECT_EQ(MapDamageCount(), 1);
    // A tile of -1 marks a slot as free.
    EXPECT_EQ(GetMapDamageSlot(1)->tile, -1);
    // The slot given back by the open-ground request is used again, so the result is 1 and not 2.
    EXPECT_EQ(DamageMapElement(kTile, 6, -1, 0, 0, 1, 0, 0, 0, 0, 1, 0), 1);
    EXPECT_EQ(MapDamageCount(), 2);
    // The map has 9 * 9 = 81 tiles, so 80 is the last valid index; the line after it does the same
    // for the elements, which end at 15. Both are refused without taking a slot.
    EXPECT_EQ(DamageMapElement(81, 0, -1, 0, 0, 1, 0, 0, 0, 0, 1, 0), -1);  // off the map
    EXPECT_EQ(DamageMapElement(kTile, 16, -1, 0, 0, 1, 0, 0, 0, 0, 1, 0), -1);
    // Only the two changes went into the log.
    ASSERT_EQ(m.gs->campaign.changeCount[0], 2);
    EXPECT_EQ(m.Log()[1].Element(), 6);
    // The low three bits hold the fire value cut to its last bits: -1 & 7 = 7. Destroy adds 0x08,
    // giving 0x0F.
    EXPECT_EQ(m.Log()[1].Bits(), 0x0F);  // -1 & 7, destroy
    EXPECT_EQ(m.Log()[1].Value1(), -1);
    // 255 in this byte and -1 in the two values around it are what a plain damage entry carries;
    // the replay check tells the entry kinds apart by them.
    EXPECT_EQ(m.Log()[1].Value2(), 255);
    EXPECT_EQ(m.Log()[1].Value3(), -1);
}

TEST(MapDamage, FiveHundredThirteenthRequestIsRefused) {
    DamageMap m;
    for (int t = 0; t < 81; ++t) m.fx.FillTile(t, kStone);
    m.fx.Derive();
    // Sixteen requests go to each tile, so the loop fills the slots from the first tiles of the
    // map. Kind 3 on stone keeps its slot, which makes the slot number equal to i.
    for (int i = 0; i < kMapDamageSlots; ++i)
        ASSERT_EQ(DamageMapElement(i / 16, i % 16, 1, 3, 0, 0, 0, 0, 0, 0, 0, 0), i);
    // Tile 70 was not touched by the loop and is valid, so only the lack of a free slot can refuse
    // the request.
    EXPECT_EQ(DamageMapElement(70, 0, 1, 3, 0, 0, 0, 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(MapDamageCount(), kMapDamageSlots);
    // A count of -1 means that no log was started for the map, as opposed to a log that has become
    // empty.
    EXPECT_EQ(m.gs->campaign.changeCount[0], -1);  // log 0: nothing logged
}

TEST(MapDamage, ReleaseCopiesTheDueSlotsInSlotOrderAndLowersTheCount) {
    DamageMap m;
    m.fx.FillTile(kTile, kStone);
    m.fx.Derive();
    // Slots 0..4 due at 50, 10, 30, 5 and 10 (kind 3 on stone keeps its slot: fire 1, mark kind 2).
    const int due[] = {50, 10, 30, 5, 10};
    for (int i = 0; i < 5; ++i) ASSERT_EQ(DamageMapElement(kTile, i, 1, 3, due[i], 0, 0, 0, 0, 0, 0, 0), i);
    ASSERT_EQ(MapDamageCount(), 5);
    std::vector<MapDamageSlot> out(1);  // the copies go after what the list holds
    // Only slot 3, due at 5, is released at time 9.
    EXPECT_EQ(ReleaseDueMapDamage(9, &out), 1);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].element, 3);
    // The count is the highest slot in use plus one, not the number of occupied slots. Slot 4 is
    // still in use, so freeing slot 3 leaves it at 5.
    EXPECT_EQ(MapDamageCount(), 5);
    out.clear();
    // A slot is due when its time is equal to or below the given one, so both slots with time 10
    // go, in slot order 1, 4.
    EXPECT_EQ(ReleaseDueMapDamage(10, &out), 2);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].element, 1);
    EXPECT_EQ(out[1].element, 4);
    EXPECT_EQ(out[1].DueTime(), 10);
    EXPECT_EQ(out[1].ImpactType(), 1);
    EXPECT_EQ(out[1].MarkKind(), 2);
    EXPECT_FALSE(out[1].TerrainChange());
    EXPECT_EQ(GetMapDamageSlot(1)->tile, -1);
    EXPECT_EQ(GetMapDamageSlot(4)->tile, -1);
    EXPECT_EQ(MapDamageCount(), 3);  // slot 2 is the highest still in use
    out.clear();
    // The slots left are due at 50 and 30, so a second call for the same time finds nothing and
    // adds nothing to the list.
    EXPECT_EQ(ReleaseDueMapDamage(10, &out), 0);
    EXPECT_TRUE(out.empty());
    // A new request takes the first free slot; the rest is released whatever its due time.
    EXPECT_EQ(DamageMapElement(kTile, 7, 1, 3, 900, 0, 0, 0, 0, 0, 0, 0), 1);
    // The order is again that of the slots, not of the due times: slots 0, 1 and 2 are due at 50,
    // 900 and 30 and hold elements 0, 7 and 2.
    EXPECT_EQ(ReleaseAllMapDamage(&out), 3);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].element, 0);
    EXPECT_EQ(out[1].element, 7);
    EXPECT_EQ(out[2].element, 2);
    EXPECT_EQ(MapDamageCount(), 0);
    EXPECT_EQ(GetMapDamageSlot(0)->tile, -1);
}

TEST(MapDamage, TheViewReadsTheSlotThroughItsOwnNames) {
    // The accessors give the slot's fields the names used on release: fire is the impact type,
    // effect the mark kind, destroy the terrain change, blast the group mark, value the due time
    // and crush the loudness.
    MapDamageSlot s;
    s.fire = 4;
    s.effect = 6;
    s.destroy = 1;
    s.blast = 0;
    s.value = 123;
    s.crush = 1;
    EXPECT_EQ(s.ImpactType(), 4);
    EXPECT_EQ(s.MarkKind(), 6);
    EXPECT_TRUE(s.TerrainChange());
    EXPECT_FALSE(s.ImpactGroupMark());
    EXPECT_EQ(s.DueTime(), 123);
    EXPECT_TRUE(s.Loud());
}

TEST(MapDamage, TheTileIsDerivedAgain) {
    DamageMap m;
    m.fx.FillTile(kTile, kWall);
    m.fx.Derive();
    ASSERT_EQ(MapTileAt(kTile).footMoveValue, 0);
    // Wall turns into element 0 when destroyed. The rule must be in the table before the requests
    // below, because they look up the rubble there.
    m.fx.map.elements[kWall].rubbleElement = 0;
    m.fx.map.elements[kWall].damageForm = 3;
    // The whole tile is destroyed piece by piece. The test does not derive the map again itself,
    // so the new foot value can only come from the requests.
    for (int e = 0; e < 16; ++e) DamageMapElement(kTile, e, -1, 0, 0, 1, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(MapTileAt(kTile).footMoveValue, 40);  // open ground again
}

TEST(MapChangeLog, EntryLayoutIsLittleEndianWithZeroPadding) {
    MapChangeEntry e;
    // The bytes are filled with a pattern first, so that the zero expected in the unused byte 7
    // shows that Set writes the padding too.
    for (uint8_t& b : e.bytes) b = 0xEE;
    e.Set(0x1234, 5, 0xFE, true, false, true, -2, 0xAB, 0x01020304);
    // Byte 3 packs the low bits and the flags: 0xFE & 7 = 6, destroy adds 0x08 and crush 0x20,
    // which makes 0x2E; blast, 0x10, stays clear. The -2 becomes FE FF, and the last value is
    // stored lowest byte first.
    const uint8_t expected[12] = {0x34, 0x12, 5, 0x2E, 0xFE, 0xFF, 0xAB, 0, 4, 3, 2, 1};
    EXPECT_EQ(std::vector<uint8_t>(e.bytes, e.bytes + 12), std::vector<uint8_t>(expected, expected + 12));
    EXPECT_EQ(e.Tile(), 0x1234);
    EXPECT_EQ(e.LowBits(), 6);
    EXPECT_TRUE(e.Destroy());
    EXPECT_FALSE(e.Blast());
    EXPECT_TRUE(e.Crush());
    EXPECT_EQ(e.Value1(), -2);
    EXPECT_EQ(e.Value3(), 0x01020304);
    EXPECT_TRUE(e.IsWellFormed());
    struct {
        int16_t tile;
        uint8_t element, bits;
        bool ok;
    } cases[] = {{0, 0, 0, true}, {14399, 15, 0x3F, true}, {14400, 0, 0, false}, {-1, 0, 0, false},
                 {5, 16, 0, false}, {5, 0, 0x40, false}, {5, 0, 0x80, false}};
    for (const auto& c : cases) {
        MapChangeEntry x;
        x.SetTile(c.tile);
        x.SetElement(c.element);
        // Written straight into the byte, because Set keeps three low bits and the three flags and
        // so could not produce 0x40 or 0x80.
        x.bytes[3] = c.bits;
        EXPECT_EQ(x.IsWellFormed(), c.ok) << c.tile << " " << int(c.element) << " " << int(c.bits);
    }
}

TEST(MapChangeLog, AppendDropsTheOldestAtTwoThousand) {
    DamageMap m;
    EXPECT_EQ(m.gs->campaign.changeCount[0], -1);
    // The result is the index of the new entry. Most of these tile numbers lie past the 81 tiles
    // of this map: appending does not compare them with the loaded map, the replay check does.
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(AppendMapChange(0, i, i % 16, 0, 0, 0, 0, -1, -1, -1, nullptr), i);
    // The 2001st entry pushes out the one for tile 0 and moves the others down by one, so the new
    // entry stands at index 1999 and the count stays at 2000.
    EXPECT_EQ(AppendMapChange(0, 2000, 0, 0xFF, 1, 1, 1, 300, 4, 2, m.gs), 1999);
    EXPECT_EQ(m.gs->campaign.changeCount[0], 2000);
    ASSERT_EQ(m.Log().size(), 2000u);
    EXPECT_EQ(m.Log()[0].Tile(), 1);
    EXPECT_EQ(m.Log()[1999].Tile(), 2000);
    EXPECT_EQ(m.Log()[1999].Bits(), 0x3F);  // only bits & 7 with the three flags
    EXPECT_EQ(m.Log()[1999].Value1(), 300);
    EXPECT_EQ(m.Log()[1999].Value2(), 4);
    EXPECT_EQ(m.Log()[1999].Value3(), 2);
    m.gs->battle.mapIndex = 255;  // a battle without a map logs nothing
    EXPECT_EQ(AppendMapChange(255, 1, 1, 0, 0, 0, 0, -1, -1, -1, m.gs), -1);
}

TEST(MapChangeLog, RemoveTakesEveryEntryOfTheElement) {
    DamageMap m;
    RemoveMapChange(0, 7, 3, nullptr);  // no log: nothing
    EXPECT_EQ(m.gs->campaign.changeCount[0], -1);
    // Read in pairs with the elements below, entries 0, 2 and 5 are (7, 3). Entry 3 has the same
    // tile but element 4, and entries 1 and 4 the same element on other tiles, so those three must
    // stay, in their old order.
    const int tiles[] = {7, 8, 7, 7, 9, 7};
    const int elements[] = {3, 3, 3, 4, 3, 3};
    for (int i = 0; i < 6; ++i) AppendMapChange(0, tiles[i], elements[i], 0, 1, 0, 0, -1, -1, -1, nullptr);
    RemoveMapChange(0, 7, 3, nullptr);
    ASSERT_EQ(m.gs->campaign.changeCount[0], 3);
    EXPECT_EQ(m.Log()[0].Tile(), 8);
    EXPECT_EQ(m.Log()[1].Element(), 4);
    EXPECT_EQ(m.Log()[2].Tile(), 9);
}

TEST(MapChangeLog, ReplayCheckAgainstTheLoadedMap) {
    DamageMap m;  // 81 tiles
    struct {
        int16_t tile;
        uint8_t element;
        int16_t value1;
        uint8_t value2;
        int32_t value3;
        bool ok;
    } cases[] = {
        {80, 15, -1, 255, -1, true},  // a damage entry
        {81, 0, -1, 255, -1, false},  // past the tile count
        {3, 16, -1, 255, -1, false},
        {3, 0, 4, 7, -1, true},       // a wreck of vehicle type 4, direction 7
        {3, 0, 5, 7, -1, false},      // no vehicle type 5 in a table of 5
        {3, 0, 4, 8, -1, false},      // direction 8
        {3, 0, -1, 2, 2, true},       // a machine-gun pit
        {3, 0, -1, 2, 3, false},      // no fortification kind 3
        {3, 0, -1, 9, 0, false},
    };
    for (const auto& c : cases) {
        MapChangeEntry e;
        e.Set(c.tile, c.element, 0, false, false, false, c.value1, c.value2, c.value3);
        // The 5 is the number of vehicle types, so types 0 to 4 pass. A value1 of 0 or more makes
        // the entry a wreck with value2 as its direction; with value1 at -1, a value2 other than
        // 255 makes it a fortification whose kind is value3.
        EXPECT_EQ(IsMapChangeReplayable(e, 5), c.ok) << c.tile << " " << int(c.element) << " " << c.value1;
    }
    MapChangeEntry e;
    // The same values as the damage entries that can be replayed, so the refusal below comes from
    // the element now on the map and not from the entry.
    e.Set(3, 0, 0, false, false, false, -1, 255, -1);
    MapTileAt(3).elementId[0] = 400;  // an element id outside the table
    EXPECT_FALSE(IsMapChangeReplayable(e, 5));
}

TEST(MapDamage, KillUnitsOnTileThroughTheUnitsHooks) {
    DamageMap m;
    // The hooks write each call down as text, so the comparisons below pin the order of the calls
    // as well as their arguments.
    std::vector<std::string> calls;
    MapServiceHooks h;
    h.units.soldiersOnTile = [&calls](int side, int tile) {
        calls.push_back("soldiers " + std::to_string(side) + " " + std::to_string(tile));
        // The fields are team, soldier and vehicle, with -1 for a soldier on foot. Soldier 11
        // rides vehicle 4 and must not appear among the casualties.
        if (side == 0) return std::vector<SoldierOnTile>{{2, 10, -1}, {3, 11, 4}};  // the second rides a vehicle
        return std::vector<SoldierOnTile>{{5, 12, -1}};
    };
    h.units.vehiclesOnTile = [&calls](int side, int tile) {
        calls.push_back("vehicles " + std::to_string(side) + " " + std::to_string(tile));
        return side == 1 ? std::vector<VehicleOnTile>{{6, 8}} : std::vector<VehicleOnTile>{};
    };
    h.units.setSoldierCasualtyState = [&calls](int side, int team, int soldier, int state, int) {
        calls.push_back("casualty " + std::to_string(side) + " " + std::to_string(team) + " " +
                        std::to_string(soldier) + " " + std::to_string(state));
    };
    h.units.setSoldierState = [&calls](int side, int soldier, int state) {
        calls.push_back("state " + std::to_string(side) + " " + std::to_string(soldier) + " " + std::to_string(state));
    };
    h.units.applyVehicleDamage = [&calls](int side, int vehicle, int, int bits, int) {
        calls.push_back("hit " + std::to_string(side) + " " + std::to_string(vehicle) + " " + std::to_string(bits));
    };
    h.units.setTeamStatus = [&calls](int side, int team, int status) {
        calls.push_back("team " + std::to_string(side) + " " + std::to_string(team) + " " + std::to_string(status));
    };
    InstallMapServiceHooks(h);
    // With both the vehicle mask and the soldier count of the tile at zero, the hooks are not even
    // asked.
    KillUnitsOnTile(kTile);  // nobody there
    EXPECT_TRUE(calls.empty());
    MapTileAt(kTile).vehicleMask = 0x0660;  // only vehicles
    KillUnitsOnTile(kTile);
    // Both sides are asked for their vehicles, but not for soldiers, since the soldier count is
    // zero. Side 1's vehicle 6 is hit first, then its team 8 gets the new status.
    EXPECT_EQ(calls, (std::vector<std::string>{"vehicles 0 40", "vehicles 1 40", "hit 1 6 64", "team 1 8 4"}));
    calls.clear();
    MapTileAt(kTile).vehicleMask = 0;
    MapTileAt(kTile).soldierCountLow = 0x0001;
    KillUnitsOnTile(kTile);
    // Each side is dealt with completely before the next is asked, and the casualty state of a
    // soldier is set before his own state.
    EXPECT_EQ(calls, (std::vector<std::string>{"soldiers 0 40", "casualty 0 2 10 4", "state 0 10 7", "soldiers 1 40",
                                               "casualty 1 5 12 4", "state 1 12 7"}));
}
