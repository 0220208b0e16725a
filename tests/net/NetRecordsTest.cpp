/*
 * Checks that battle records cross from host to joiner intact and that malformed ones leave the
 * joiner's tables in order. Many tests push the host's full state so the joiner has tables, then
 * deliver a changed image or a message built by hand and read the joiner's records, refusal
 * counters or stub calls. Bare offsets are byte positions from the start of a message, which
 * begins with its type. TeamAt and its like read whatever tables are current, so assertions on
 * records need a scope. The order lists are global too, so their tests clear them before and
 * after.
 */
#include "net/NetRecords.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "battle/ai/orders/CommandOrders.h"
#include "battle/ai/orders/OrderNodes.h"
#include "battle/map/MapDamage.h"
#include "net/BattleSnapshot.h"
#include "net/OrderNodeWire.h"
#include "NetRecordsFixture.h"

using netfixture::NetPair;
using netfixture::UnitsScope;

namespace {

// Writes one record of either end as the whole message that would carry it, type included, so two
// images can be compared byte for byte or one can be altered and delivered. Kinds are 0 soldier, 1
// team, 2 vehicle and 3 weapon; a weapon has no side, so that argument is ignored for it.
std::vector<uint8_t> Image(NetPair& p, bool host, int kind, int side, int index) {
    UnitsScope scope(host ? p.hostUnits : p.joinerUnits);
    NetRecords& r = host ? p.host.Records() : p.joiner.Records();
    // 204 bytes is the team message, the longest of the four; the other cases cut the buffer to
    // their own length, as its size is later sent as the message's length.
    std::vector<uint8_t> out(204, 0);
    switch (kind) {
        case 0: r.WriteSoldierImage(side, index, out.data()); out.resize(140); break;
        case 1: r.WriteTeamImage(side, index, out.data()); break;
        case 2: r.WriteVehicleImage(side, index, out.data()); out.resize(140); break;
        default: r.WriteWeaponImage(index, out.data()); out.resize(20); break;
    }
    return out;
}

// Sends one host message straight to the joiner's handlers.
void Deliver(NetPair& p, const uint8_t* m, size_t n) {
    // Skips the host's own builders, so the bytes arrive exactly as the test made them, valid or
    // not.
    p.joinerTransport.Deliver(m, n);
    p.JoinerReceives();
}

// HM_RESET_WORLD with the given sizes.
std::vector<uint8_t> WorldResetMessage(const BattleTableSizes& sizes) {
    std::vector<uint8_t> m(24);
    WireWriter w(m.data(), m.size());
    w.Put(kMessageTypeField, HM_RESET_WORLD);
    // Each count is a pair of fields, one per side, picked by the last argument of Put; weapons
    // have a single count for both sides.
    for (size_t side = 0; side < 2; ++side) {
        w.Put(hm_reset_world::soldiers, sizes.soldiers[side], side);
        w.Put(hm_reset_world::teamsInUse, sizes.teamsInUse[side], side);
        w.Put(hm_reset_world::teamSlots, sizes.teamSlots[side], side);
        w.Put(hm_reset_world::vehicles, sizes.vehicles[side], side);
    }
    w.Put(hm_reset_world::weapons, sizes.weapons);
    return m;
}

// One push has to be enough to build the joiner's tables from nothing. The spot checks compare
// with the numbers the fixture computes; the loops after them compare whole images, and the hash
// must then agree as well.
TEST(NetRecords, FullPushRoundTripsEveryRecordAndTheHashesAgree) {
    NetPair p;
    p.hostSession.Peer().outlineType = 2;
    p.Push();
    p.JoinerReceives();
    {
        UnitsScope scope(p.joinerUnits);
        EXPECT_EQ(SoldierCount(0), 4);
        EXPECT_EQ(SoldierCount(1), 3);
        EXPECT_EQ(TeamSlotCount(0), 3);
        EXPECT_EQ(TeamsInUse(0), 2);
        EXPECT_EQ(VehicleCount(1), 1);
        EXPECT_EQ(WeaponInstanceCount(), 3);
        EXPECT_STREQ(SoldierAt(1, 2).data.name, "Soldier 1-2");
        EXPECT_EQ(SoldierAt(0, 3).tile, 61);
        EXPECT_EQ(SoldierAt(0, 1).shownStatus, 10 + SoldierAt(0, 1).health);
        EXPECT_EQ(TeamAt(0, 1).data.formationId, 0x1234 + 1);
        EXPECT_EQ(VehicleAt(1, 0).heights[0], -4);
        EXPECT_EQ(WeaponInstanceAt(2).roundsLeft, 20);
        EXPECT_EQ(WeaponInstanceAt(2).state, 0x6u);
        // The colour index 7 arrives as a colour (3 x 7 + 1 in the stub).
        EXPECT_EQ(p.joiner.Records().Extras().Soldier(0, 0)->colour, 22u);
        EXPECT_TRUE(p.joiner.Records().Extras().Soldier(0, 0)->colourSent);
    }
    EXPECT_TRUE(p.joinerSession.Acknowledged());
    // Every record: the joiner's image equals the host's, field for field.
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < (side == 0 ? 4 : 3); ++i) {
            std::vector<uint8_t> h = Image(p, true, 0, side, i), j = Image(p, false, 0, side, i);
            std::memset(h.data() + 126, 0, 2);  // the colour: an index on the host, a colour on the joiner
            std::memset(j.data() + 126, 0, 2);
            EXPECT_EQ(h, j) << "soldier " << side << " " << i;
        }
        for (int i = 0; i < 2; ++i) EXPECT_EQ(Image(p, true, 1, side, i), Image(p, false, 1, side, i)) << "team";
        EXPECT_EQ(Image(p, true, 2, side, 0), Image(p, false, 2, side, 0)) << "vehicle";
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Image(p, true, 3, 0, i), Image(p, false, 3, 0, i)) << "weapon";
    EXPECT_EQ(p.HostHash(), p.JoinerHash());
    EXPECT_EQ(p.joiner.Records().Refused(RecordRefusal::Index), 0u);
}

// The colour must stay out of the hash, because the host holds an index where the joiner holds the
// converted colour, and the two ends would otherwise never agree.
TEST(NetRecords, HashSeesAChangedJoinerRecordButNotTheColourOrRefreshSlot) {
    NetPair p;
    p.Push();
    p.JoinerReceives();
    const uint64_t agreed = p.HostHash();
    ASSERT_EQ(agreed, p.JoinerHash());
    {
        UnitsScope scope(p.joinerUnits);
        p.joiner.Records().Extras().Soldier(1, 1)->colour = 999;
    }
    EXPECT_EQ(p.JoinerHash(), agreed);
    {
        UnitsScope scope(p.joinerUnits);
        // The seed is 4 here, so the pushed posture is 4 % 3 = 1 and 2 is a real change.
        SoldierAt(1, 1).posture = 2;
    }
    EXPECT_NE(p.JoinerHash(), agreed);
}

// A refused record must be counted once under its own reason and leave the replicated state as it
// was, which the unchanged hash shows.
TEST(NetRecords, RecordsWithABadSideOrIndexAreRefusedAndChangeNothing) {
    NetPair p;
    p.Push();
    p.JoinerReceives();
    const uint64_t before = p.JoinerHash();
    struct Case {
        const char* name;
        int kind;  // 0 soldier, 1 team, 2 vehicle, 3 weapon
        int side;
        int index;
        RecordRefusal reason;
    };
    // Indexes equal to the count are the nearest bad ones. For teams the bound is the 3 slots of
    // side 0, not the 2 in use.
    const Case cases[] = {
        {"soldier side 7", 0, 7, 0, RecordRefusal::Side},   {"soldier index 4 of 4", 0, 0, 4, RecordRefusal::Index},
        {"soldier index -1", 0, 1, -1, RecordRefusal::Index}, {"team side 2", 1, 2, 0, RecordRefusal::Side},
        {"team slot 3 of 3", 1, 0, 3, RecordRefusal::Index}, {"vehicle index 1 of 1", 2, 1, 1, RecordRefusal::Index},
        {"vehicle side 255", 2, 255, 0, RecordRefusal::Side}, {"weapon 3 of 3", 3, 0, 3, RecordRefusal::Index},
        {"weapon -2", 3, 0, -2, RecordRefusal::Index},
    };
    for (const Case& c : cases) {
        // Starts from a valid image of record (0, 0) and overwrites the side and index alone, so
        // nothing else in the message can cause the refusal.
        std::vector<uint8_t> m = Image(p, true, c.kind, 0, 0);
        const uint32_t refusedBefore = p.joiner.Records().Refused(c.reason);
        switch (c.kind) {
            case 0:
                // An index of -1 goes out as 0xFFFF, which must be refused whether it is read as
                // negative or as 65535.
                WireStore(m.data() + 4, 2, WireOrder::Little, static_cast<uint16_t>(c.index));
                m[6] = static_cast<uint8_t>(c.side);
                break;
            case 1:
                WireStore(m.data() + 4, 2, WireOrder::Little, static_cast<uint16_t>(c.index));
                m[6] = static_cast<uint8_t>(c.side);
                break;
            case 2:
                m[5] = static_cast<uint8_t>(c.index);
                m[8] = static_cast<uint8_t>(c.side);
                break;
            default: WireStore(m.data() + 4, 2, WireOrder::Little, static_cast<uint16_t>(c.index)); break;
        }
        Deliver(p, m.data(), m.size());
        EXPECT_EQ(p.joiner.Records().Refused(c.reason), refusedBefore + 1) << c.name;
        EXPECT_EQ(p.JoinerHash(), before) << c.name;
    }
}

// A record with a valid side and index is applied even when it refers to things that do not exist:
// each bad reference becomes -1, or 255 in byte fields, and the good fields beside it are kept.
// Several of the values are the first one past the end.
TEST(NetRecords, CrossReferencesOutOfRangeAreStoredAsNone) {
    NetPair p;
    p.Push();
    p.JoinerReceives();
    std::vector<uint8_t> soldier = Image(p, true, 0, 0, 1);
    WireStore(soldier.data() + 10, 2, WireOrder::Little, 50);     // team
    WireStore(soldier.data() + 62, 2, WireOrder::Little, 999);    // weapon slot 0
    WireStore(soldier.data() + 76, 2, WireOrder::Little, 9999);   // tile (400 on the map)
    soldier[78] = 20;                                            // element
    soldier[79] = 12;                                            // facing
    // The 20 x 20 map has tiles 0 to 399, so 400 is the first beyond it.
    WireStore(soldier.data() + 92, 2, WireOrder::Little, 400);    // body target tile
    soldier[116] = 9;                                            // selected slot
    // A target belongs to the other side, so its number is checked against side 1's slots although
    // the soldier is of side 0; 2 would be valid among side 0's 3.
    WireStore(soldier.data() + 132, 2, WireOrder::Little, 2);     // target team (side 1 has 2 slots)
    WireStore(soldier.data() + 136, 2, WireOrder::Little, 0x8000);  // riding team
    Deliver(p, soldier.data(), soldier.size());
    std::vector<uint8_t> team = Image(p, true, 1, 0, 0);
    WireStore(team.data() + 38, 2, WireOrder::Little, 77);  // member 0
    team[70] = 9;                                          // vehicle
    WireStore(team.data() + 88, 2, WireOrder::Little, 4);   // crew 0 (4 soldiers)
    WireStore(team.data() + 190, 2, WireOrder::Little, 400);  // marker tile 1
    Deliver(p, team.data(), team.size());
    std::vector<uint8_t> vehicle = Image(p, true, 2, 1, 0);
    WireStore(vehicle.data() + 12, 2, WireOrder::Little, 3);   // seat 0 (side 1 has 3 soldiers)
    WireStore(vehicle.data() + 26, 2, WireOrder::Little, 3);   // hull weapon 0
    WireStore(vehicle.data() + 6, 2, WireOrder::Little, 2);    // owner (2 slots)
    WireStore(vehicle.data() + 138, 2, WireOrder::Little, 5);  // carried team
    Deliver(p, vehicle.data(), vehicle.size());

    UnitsScope scope(p.joinerUnits);
    const BattleSoldier& s = SoldierAt(0, 1);
    EXPECT_EQ(s.team, -1);
    EXPECT_EQ(s.weapons[0], -1);
    // Slot 0 was bad and slot 1 was not, so only the bad one is dropped.
    EXPECT_EQ(s.weapons[1], 1);
    EXPECT_EQ(s.tile, -1);
    EXPECT_EQ(s.element, 255);
    EXPECT_EQ(s.facing, 255);
    EXPECT_EQ(s.slots[0].targetTile, -1);
    EXPECT_EQ(s.weaponState.selectedSlot, 255);
    EXPECT_EQ(s.lastTargetTeam, -1);
    EXPECT_EQ(s.homeTeam, -1);
    const BattleTeam& t = TeamAt(0, 0);
    EXPECT_EQ(t.data.members[0], -1);
    EXPECT_EQ(t.data.members[1], 1);
    EXPECT_EQ(t.data.vehicle, 255);
    EXPECT_EQ(t.gunner, -1);
    EXPECT_EQ(t.markerTiles[1], -1);
    const BattleVehicle& v = VehicleAt(1, 0);
    EXPECT_EQ(v.seats[0], -1);
    EXPECT_EQ(v.seats[1], 1);
    EXPECT_EQ(v.mount[0].weapons[0], -1);
    EXPECT_EQ(v.ownerTeam, -1);
    EXPECT_EQ(v.carriedTeam, -1);
}

// A refused message leaves the tables empty. The limits shown are 210 soldiers and 129 vehicles on
// a side, slots up to soldiers plus vehicles (10 + 2 allows 12, 2 + 1 does not allow 4), teams in
// use up to the slots, and a weapon limit that grows with the battle: 600 pass with 210 soldiers
// on side 0, while 200 fail with one.
TEST(NetRecords, ResetWorldRefusesCountsNoBattleCanHave) {
    struct Case {
        const char* name;
        uint16_t soldiers, inUse, slots, vehicles, weapons;
        bool allowed;
    };
    // Side 0 takes the values; side 1 is 1 soldier, 1 slot in use, no vehicle.
    const Case cases[] = {
        {"a small battle", 10, 4, 12, 2, 30, true},
        {"210 soldiers", 210, 1, 210, 0, 600, true},
        {"211 soldiers", 211, 1, 211, 0, 600, false},
        {"129 vehicles", 1, 1, 130, 129, 100, true},
        {"130 vehicles", 1, 1, 131, 130, 100, false},
        {"slots above soldiers + vehicles", 2, 1, 4, 1, 10, false},
        {"teams in use above the slots", 3, 4, 3, 0, 10, false},
        {"weapons above the table", 1, 1, 1, 0, 200, false},
    };
    for (const Case& c : cases) {
        // A new pair for each case leaves the joiner's tables empty, so a refused reset shows as 0
        // soldiers and 0 slots.
        NetPair p;
        uint8_t m[24];
        WireWriter w(m, sizeof m);
        w.Put(kMessageTypeField, HM_RESET_WORLD);
        w.Put(hm_reset_world::soldiers, c.soldiers, 0);
        w.Put(hm_reset_world::soldiers, 1, 1);
        w.Put(hm_reset_world::teamsInUse, c.inUse, 0);
        w.Put(hm_reset_world::teamsInUse, 1, 1);
        w.Put(hm_reset_world::teamSlots, c.slots, 0);
        w.Put(hm_reset_world::teamSlots, 1, 1);
        w.Put(hm_reset_world::vehicles, c.vehicles, 0);
        w.Put(hm_reset_world::weapons, c.weapons);
        Deliver(p, m, sizeof m);
        UnitsScope scope(p.joinerUnits);
        EXPECT_EQ(SoldierCount(0), c.allowed ? c.soldiers : 0) << c.name;
        EXPECT_EQ(TeamSlotCount(0), c.allowed ? c.slots : 0) << c.name;
        EXPECT_EQ(p.joiner.Records().Refused(RecordRefusal::Counts), c.allowed ? 0u : 1u) << c.name;
    }
}

// Damage slots live in the map, where a tile of -1 marks a free slot and damageCount is one above
// the highest slot in use.
TEST(NetRecords, MapDamageTakesTheFirstFreeSlotAndAFullTableDropsIt) {
    NetPair p;
    uint8_t m[24] = {};
    WireWriter w(m, sizeof m);
    w.Put(kMessageTypeField, HM_MAP_DAMAGE);
    w.Put(hm_map_damage::tile, 33);
    w.Put(hm_map_damage::element, 6);
    w.Put(hm_map_damage::value1, 2);
    w.Put(hm_map_damage::bytes, 1, 0);
    w.Put(hm_map_damage::value2, 500);
    std::vector<MapDamageSlot>& table = p.map.records.damage;
    ASSERT_EQ(table.size(), 512u);
    // Leaves slot 511 as the only free one. The count is set by hand, since writing the slots
    // directly does not move it.
    for (size_t k = 0; k < 511; ++k) table[k].tile = 1;
    p.map.records.damageCount = 511;
    Deliver(p, m, sizeof m);
    EXPECT_EQ(table[511].tile, 33);
    EXPECT_EQ(table[511].element, 6);
    EXPECT_EQ(table[511].value, 500);
    EXPECT_EQ(p.map.records.damageCount, 512);
    // Full: nothing changes.
    w.Put(hm_map_damage::tile, 34);
    // The writer still points at m, so the message differs from the first in its tile alone; the
    // table has no free slot, and tile 33 stays.
    Deliver(p, m, sizeof m);
    EXPECT_EQ(table[511].tile, 33);
    // A slot below the count recomputes it: one above the highest in use.
    for (size_t k = 0; k < 512; ++k) table[k].tile = -1;
    table[9].tile = 1;
    // This is more than the slots need. The message lands in free slot 0, below the count, which
    // is then worked out again: slot 9 is the highest in use, so 10.
    p.map.records.damageCount = 20;
    Deliver(p, m, sizeof m);
    EXPECT_EQ(table[0].tile, 34);
    EXPECT_EQ(p.map.records.damageCount, 10);
}

// The joiner runs no damage rules, so HM_MAP_DAMAGE carries the element's id
// as the host's damage left it (offset 20, after the entry): the host's
// builder writes these hand-computed bytes for slot 5 (tile 33, element 6,
// value 2, kind 1, due 500, id 2), and the joiner's map takes the id. An id
// past the element table changes no element; a message of the old 20 bytes
// is too short and takes no slot.
TEST(NetRecords, MapDamageCarriesTheElementIdToTheJoinersMap) {
    NetPair p;
    // Ids 0 to 2 become valid, so 2 is the last good id and 3 the first past the table.
    p.map.elements.resize(3);
    const uint8_t expected[24] = {0x0a, 0, 0, 0, 0x21, 0x00, 0x06, 0x00, 0x02, 0, 0, 0,
                                  0x01, 0, 0, 0, 0xf4, 0x01, 0, 0, 0x02, 0x00, 0, 0};
    std::vector<MapDamageSlot>& table = p.map.records.damage;
    table[5] = MapDamageSlot{};
    table[5].tile = 33;
    table[5].element = 6;
    table[5].fire = 2;
    table[5].effect = 1;
    table[5].value = 500;
    MapTileAt(33).elementId[6] = 2;
    uint8_t built[24];
    std::memset(built, 0xEE, sizeof built);  // bytes no field covers are 0
    ASSERT_TRUE(p.host.Records().BuildMapDamage(5, built));
    EXPECT_EQ(std::vector<uint8_t>(built, built + 24), std::vector<uint8_t>(expected, expected + 24));
    EXPECT_EQ(HostMessageTable()[HM_MAP_DAMAGE].size, 24u);

    // The joiner's map (the pair's one map, set back to the old id first).
    table[5] = MapDamageSlot{};
    // Without this the id would still be 2 from the host's half and the check after the delivery
    // would pass on its own.
    MapTileAt(33).elementId[6] = 1;
    Deliver(p, expected, sizeof expected);
    EXPECT_EQ(MapTileAt(33).elementId[6], 2);
    EXPECT_EQ(table[0].tile, 33);
    EXPECT_EQ(table[0].value, 500);
    uint8_t pastTable[24];
    std::memcpy(pastTable, expected, sizeof pastTable);
    // Id 3 is refused for the element only: the damage entry is still stored, in slot 1.
    pastTable[20] = 0x03;
    Deliver(p, pastTable, sizeof pastTable);
    EXPECT_EQ(MapTileAt(33).elementId[6], 2);
    EXPECT_EQ(table[1].tile, 33);
    Deliver(p, expected, 20);
    EXPECT_EQ(table[2].tile, -1);
}

// A node travels with team numbers and the joiner turns them into pointers to its own tables. A
// target outside the tables gives a null pointer, but its number is kept.
TEST(NetRecords, OrderNodeRoundTripsAndResolvesTeamsOnlyInRange) {
    NetPair p;
    p.Push();
    p.JoinerReceives();
    OrderNode node;
    node.kind = 12;
    node.teamClass = 4;
    node.targetX = 320;
    node.targetY = -8;
    node.teamId = 1;
    node.side = 1;
    node.targetTeamId = 5;  // beyond side 0's slots
    node.targetSide = 0;
    node.element = 7;
    node.commandType = 3;
    node.waypointCount = 2;
    node.waypoints[0] = {10, 20};
    node.waypoints[1] = {-30, 40};
    uint8_t m[kMaxOrderNodeMessage];
    const size_t size = WriteOrderNodeMessage(HM_ORDER_NODE, node, false, m, sizeof m);
    EXPECT_EQ(size, 116u);
    // The lists outlive a test, so they are created once per process and emptied here.
    if (!OrderListsExist()) CreateOrderLists();
    ClearOrderLists();
    // 21 waypoints, or fewer bytes than the count needs: refused.
    uint8_t lying[kMaxOrderNodeMessage + 8];
    std::memcpy(lying, m, size);
    WireStore(lying + 88, 4, WireOrder::Little, 21);
    // Calls the handler directly, past the dispatcher, so both refusals come from the handler's
    // own checks of count and length.
    p.joiner.Records().OnOrderNode(lying, sizeof lying);
    p.joiner.Records().OnOrderNode(m, size - 1);
    EXPECT_EQ(p.joiner.Records().Refused(RecordRefusal::Index), 2u);
    EXPECT_EQ(GetActiveOrderList()->count, 0);
    Deliver(p, m, size);
    const OrderNodeList* list = GetActiveOrderList();
    ASSERT_EQ(list->count, 1);
    const OrderNode& read = *list->first;
    UnitsScope scope(p.joinerUnits);
    EXPECT_EQ(read.kind, 12);
    EXPECT_EQ(read.targetY, -8);
    // The scope above makes TeamAt return the joiner's teams; the host's team (1, 1) has another
    // address.
    EXPECT_EQ(read.team, &TeamAt(1, 1));
    EXPECT_EQ(read.targetTeam, nullptr);
    EXPECT_EQ(read.targetTeamId, 5);
    EXPECT_EQ(read.element, 7);
    EXPECT_EQ(read.waypointCount, 2);
    EXPECT_EQ(read.waypoints[1].x, -30);
    ClearOrderLists();
}

// A host cannot grow the joiner's markers without bound: nodes of no team of
// the tables are refused, and a team keeps its newest few.
TEST(NetRecords, OrderNodeMarkersStayBoundedPerTeam) {
    NetPair p;
    p.Push();
    p.JoinerReceives();
    if (!OrderListsExist()) CreateOrderLists();
    ClearOrderLists();
    struct Case {
        const char* name;
        uint8_t side;
        int16_t team;
        bool kept;
    };
    // Node messages add to a list that lives on between messages, so two rules limit it: the side
    // and team must exist, and a team holds at most four nodes. Team -1 is a node of the side
    // itself and is accepted.
    const Case cases[] = {
        {"side 7", 7, 0, false},
        {"team 2 of side 1 (2 slots)", 1, 2, false},
        {"team 3000", 0, 3000, false},
        {"side 0's own node (team -1)", 0, -1, true},
        {"team (1, 1)", 1, 1, true},
    };
    for (const Case& c : cases) {
        OrderNode node;
        node.kind = 12;
        node.side = c.side;
        node.teamId = c.team;
        uint8_t m[kMaxOrderNodeMessage];
        const size_t size = WriteOrderNodeMessage(HM_ORDER_NODE, node, false, m, sizeof m);
        // Kept nodes pile up over the cases, so each is judged by the change in the count.
        const int16_t before = GetActiveOrderList()->count;
        Deliver(p, m, size);
        EXPECT_EQ(GetActiveOrderList()->count, before + (c.kept ? 1 : 0)) << c.name;
    }
    EXPECT_EQ(p.joiner.Records().Refused(RecordRefusal::Side), 1u);
    EXPECT_EQ(p.joiner.Records().Refused(RecordRefusal::Index), 2u);
    // Ten nodes of team (1, 0): the last four stay, oldest first.
    for (int k = 0; k < 10; ++k) {
        OrderNode node;
        node.kind = 2;
        node.side = 1;
        node.teamId = 0;
        // Numbers the nodes: 100 to 109 are sent, and 106 to 109 are left once the oldest six are
        // gone.
        node.targetX = 100 + k;
        uint8_t m[kMaxOrderNodeMessage];
        Deliver(p, m, WriteOrderNodeMessage(HM_ORDER_NODE, node, false, m, sizeof m));
    }
    std::vector<int32_t> kept;
    for (const OrderNode* n = GetActiveOrderList()->first; n != nullptr; n = n->next) {
        if (n->side == 1 && n->teamId == 0) kept.push_back(n->targetX);
    }
    EXPECT_EQ(kept, (std::vector<int32_t>{106, 107, 108, 109}));
    // The 2 are the kept nodes from the cases above, which belong elsewhere and are not pushed
    // out.
    EXPECT_EQ(GetActiveOrderList()->count, 2 + 4);
    ClearOrderLists();
}

// Turns a command order into the three numbers of a team message. Type 7 with variant 1 goes out
// as 15, while type 11 with variant 1 stays 11. A null order makes the function return false, yet
// it still fills in -1, 1, 3.
TEST(NetRecords, TeamOrderValuesOfACommandOrder) {
    struct Case {
        const char* name;
        bool order;
        int32_t type;
        uint8_t variant;
        uint32_t autoFlag;
        int32_t modeB;
        std::array<int32_t, 3> wire;  // type, flag, mode
    };
    const Case cases[] = {
        {"no order", false, 0, 0, 0, 0, {-1, 1, 3}},
        {"engage of the variant", true, 7, 1, 0, 2, {15, 0, 2}},
        {"plain engage", true, 7, 0, 1, 3, {7, 1, 3}},
        {"move, careful", true, 2, 0, 0, 1, {2, 0, 1}},
        {"defend", true, 11, 1, 1, 3, {11, 1, 3}},
    };
    for (const Case& c : cases) {
        CommandOrderRecord order;
        order.type = c.type;
        order.variant = c.variant;
        order.newOrderFlags = c.autoFlag;
        order.modeB = c.modeB;
        std::array<int32_t, 3> got{};
        EXPECT_EQ(TeamOrderWireValues(c.order ? &order : nullptr, &got[0], &got[1], &got[2]), c.order) << c.name;
        EXPECT_EQ(got, c.wire) << c.name;
    }
}

// The order values travel in HM_TEAM at 168, 172 and 176 and land in the
// joiner's shown order fields, which its roster reads.
TEST(NetRecords, TeamOrderValuesReachTheJoinersShownOrder) {
    struct Case {
        const char* name;
        bool peerBegan;
        bool hasOrder;
        std::array<int32_t, 3> hostOrder;    // the command layer's
        std::array<int32_t, 3> stored;       // stored with the team
        std::array<int32_t, 3> expected;
    };
    const Case cases[] = {
        {"begun, an order", true, true, {15, 0, 2}, {13, 1, 0}, {15, 0, 2}},
        {"begun, no order", true, false, {0, 0, 0}, {13, 1, 0}, {-1, 1, 3}},
        {"deployment: the stored values", false, true, {15, 0, 2}, {13, 1, 0}, {13, 1, 0}},
    };
    for (const Case& c : cases) {
        NetPair p;
        // Once the peer has begun, the host asks the command layer for the order; before that it
        // sends the values stored with the team.
        p.hostSession.SetPeerBegan(c.peerBegan);
        p.hostRecordEffects.hasOrder = c.hasOrder;
        p.hostRecordEffects.order = c.hostOrder;
        {
            UnitsScope scope(p.hostUnits);
            BattleTeam& t = TeamAt(1, 0);
            // The stored values differ from the command layer's in each case, so the result tells
            // which source was used.
            t.shownOrderCommand = static_cast<int16_t>(c.stored[0]);
            t.shownOrderFlag = static_cast<uint8_t>(c.stored[1]);
            t.shownOrderMove = static_cast<int16_t>(c.stored[2]);
        }
        p.Push();
        p.JoinerReceives();
        const std::vector<uint8_t> image = Image(p, false, 1, 1, 0);
        EXPECT_EQ(static_cast<int32_t>(WireLoad(image.data() + 168, 4, WireOrder::Little)), c.expected[0]) << c.name;
        EXPECT_EQ(static_cast<int32_t>(WireLoad(image.data() + 172, 4, WireOrder::Little)), c.expected[1]) << c.name;
        EXPECT_EQ(static_cast<int32_t>(WireLoad(image.data() + 176, 4, WireOrder::Little)), c.expected[2]) << c.name;
        UnitsScope scope(p.joinerUnits);
        const BattleTeam& t = TeamAt(1, 0);
        EXPECT_EQ(t.shownOrderCommand, c.expected[0]) << c.name;
        EXPECT_EQ(t.shownOrderFlag, c.expected[1]) << c.name;
        EXPECT_EQ(t.shownOrderMove, c.expected[2]) << c.name;
    }
}

// The position state is the team's alert state in battle (0 in deployment)
// and the limber state its carried flag: the joiner stores both, stamps an
// enemy team's last seen position when its state drops to 0 and rebuilds a
// gun's picture when the limber state changes.
TEST(NetRecords, PositionAndLimberStatesTravelAndActOnTheJoiner) {
    NetPair p;
    p.Push();
    p.JoinerReceives();
    // Set only after the push, because in the battle phase changes are gathered in a bundle and
    // would wait for a flush.
    p.hostEffects.battlePhase = true;
    p.hostSession.SetLocalBegan(true);
    p.hostSession.SetPeerBegan(true);
    struct Step {
        const char* name;
        uint8_t alert;     // host team (0, 1): side 0, the joiner's enemy
        uint8_t carried;
        uint8_t position;  // the joiner's stored state
        int stamps;
        int rebuilds;
    };
    // The steps build on one another, and stamps and rebuilds are running totals. A stamp comes
    // with the fall from 4 to 0 and not again while the state stays 0; a rebuild comes with each
    // change of the carried flag, 0 to 1 and 1 to 0.
    const Step steps[] = {
        {"alert 3", 3, 0, 3, 0, 0},
        {"alert 5 is kept to 4", 5, 0, 4, 0, 0},
        {"limbered", 4, 1, 4, 0, 1},
        {"alert down to 0", 0, 1, 0, 1, 1},
        {"unlimbered", 0, 0, 0, 1, 2},
    };
    for (const Step& st : steps) {
        {
            UnitsScope scope(p.hostUnits);
            TeamAt(0, 1).spotted = st.alert;
            TeamAt(0, 1).carried = st.carried;
            p.host.Replication().SendTeamChange(0, 1);
            p.host.Replication().FlushBundle();
        }
        p.JoinerReceives();
        UnitsScope scope(p.joinerUnits);
        EXPECT_EQ(p.joiner.Records().Extras().Team(0, 1)->positionState, st.position) << st.name;
        EXPECT_EQ(TeamAt(0, 1).spotted, st.position) << st.name;
        EXPECT_EQ(TeamAt(0, 1).carried, st.carried) << st.name;
        EXPECT_EQ(p.joinerRecordEffects.stamps, st.stamps) << st.name;
        EXPECT_EQ(p.joinerRecordEffects.limberRebuilds, st.rebuilds) << st.name;
    }
    EXPECT_EQ(p.HostHash(), p.JoinerHash());
    // In deployment the position state is 0 whatever the alert.
    p.hostEffects.battlePhase = false;
    {
        UnitsScope scope(p.hostUnits);
        TeamAt(0, 1).spotted = 2;
        p.host.Replication().SendTeamChange(0, 1);
    }
    p.JoinerReceives();
    EXPECT_EQ(p.joiner.Records().Extras().Team(0, 1)->positionState, 0);
}

// HM_RESET_WORLD (out of a battle) and the snapshot reallocate the team
// tables: the joiner's order markers must point into the new tables, never
// into the freed ones.
TEST(NetRecords, OrderNodesFollowTheirTeamsIntoResizedTables) {
    struct Case {
        const char* name;
        bool snapshot;
        int16_t slots0, slots1;  // the new team slots (soldiers as many)
        bool teamStays, targetStays, waypointStays;
    };
    const Case cases[] = {
        {"reset world, 60 slots a side", false, 60, 60, true, true, true},
        {"reset world, side 1 down to 1 slot", false, 60, 1, false, true, true},
        {"reset world, side 0 down to 2 slots", false, 2, 60, true, false, true},
        {"snapshot, 40 slots a side", true, 40, 40, true, true, true},
    };
    for (const Case& c : cases) {
        NetPair p;
        p.Push();
        p.JoinerReceives();
        if (!OrderListsExist()) CreateOrderLists();
        ClearOrderLists();
        // A node of team (1, 1) that follows waypoints of team (1, 0) towards
        // team (0, 2).
        OrderNode node;
        node.kind = 2;
        node.teamId = 1;
        node.side = 1;
        node.targetTeamId = 2;
        node.targetSide = 0;
        node.waypointCount = 1;
        node.waypoints[0] = {10, 20};
        {
            UnitsScope scope(p.joinerUnits);
            // The pointer itself cannot travel: the message names the team, and the joiner looks
            // it up in its own tables.
            node.waypointTeam = &TeamAt(1, 0);
        }
        uint8_t m[kMaxOrderNodeMessage];
        const size_t size = WriteOrderNodeMessage(HM_ORDER_NODE, node, false, m, sizeof m);
        Deliver(p, m, size);
        ASSERT_EQ(GetActiveOrderList()->count, 1) << c.name;
        // Soldiers match the slots because a reset with more slots than soldiers and vehicles
        // together is refused, and here there are no vehicles.
        const BattleTableSizes sizes{{c.slots0, c.slots1}, {1, 1}, {c.slots0, c.slots1}, {0, 0}, 3};
        if (c.snapshot) {
            std::vector<uint8_t> snapshot;
            {
                UnitsScope scope(p.hostUnits);
                // The snapshot carries the sizes, so resizing the host's tables is what makes the
                // joiner's reallocate on loading.
                ResizeBattleTables(sizes);
                snapshot = BuildBattleSnapshot(p.host.Records());
            }
            UnitsScope scope(p.joinerUnits);
            ASSERT_TRUE(LoadBattleSnapshot(p.joiner.Records(), snapshot.data(), snapshot.size())) << c.name;
        } else {
            // A loaded battle keeps its tables' sizes (see below).
            p.joinerRecordEffects.inBattle = false;
            const std::vector<uint8_t> reset = WorldResetMessage(sizes);
            Deliver(p, reset.data(), reset.size());
        }
        UnitsScope scope(p.joinerUnits);
        ASSERT_EQ(TeamSlotCount(1), c.slots1) << c.name;
        const OrderNode* held = GetActiveOrderList()->first;
        ASSERT_NE(held, nullptr) << c.name;
        // TeamAt gives the address in the new tables. With side 1 down to 1 slot, team (1, 1) is
        // gone and its pointer must be null, while (1, 0) moves to its new place.
        EXPECT_EQ(held->team, c.teamStays ? &TeamAt(1, 1) : nullptr) << c.name;
        EXPECT_EQ(held->targetTeam, c.targetStays ? &TeamAt(0, 2) : nullptr) << c.name;
        EXPECT_EQ(held->waypointTeam, c.waypointStays ? &TeamAt(1, 0) : nullptr) << c.name;
        EXPECT_EQ(held->teamId, 1) << c.name;
        ClearOrderLists();
    }
}

// A loaded battle's tables keep their sizes: a world reset to other sizes
// in the battle is refused (the view holds the records), one to the same
// sizes zeroes them in place, and one into empty tables (before the battle
// has any) or out of a battle resizes them.
TEST(NetRecords, AWorldResetInALoadedBattleKeepsTheTablesSizes) {
    const struct Case {
        const char* name;
        bool inBattle, loaded;
        int16_t slots;  // side 0's new soldiers and team slots
        bool resized;
    } cases[] = {
        {"in the battle, other sizes", true, true, 60, false},
        {"in the battle, the same sizes", true, true, -1, true},
        {"in the battle, empty tables", true, false, 60, true},
        {"out of a battle, other sizes", false, true, 60, true},
    };
    for (const Case& c : cases) {
        NetPair p;
        if (c.loaded) {
            p.Push();
            p.JoinerReceives();
        }
        BattleTableSizes sizes;
        {
            UnitsScope scope(p.hostUnits);
            sizes = CurrentBattleTableSizes();
        }
        // -1 keeps the host's sizes, which a loaded joiner shares. Soldiers and slots change
        // together, so the slot limit holds and a refusal can only be about the loaded battle.
        if (c.slots >= 0) sizes.soldiers[0] = sizes.teamSlots[0] = c.slots;
        p.joinerRecordEffects.inBattle = c.inBattle;
        const std::vector<uint8_t> reset = WorldResetMessage(sizes);
        const uint32_t refusedBefore = p.joiner.Records().Refused(RecordRefusal::Counts);
        Deliver(p, reset.data(), reset.size());
        UnitsScope scope(p.joinerUnits);
        EXPECT_EQ(SameTableSizes(CurrentBattleTableSizes(), sizes), c.resized) << c.name;
        // In the case of equal sizes the comparison above would hold either way; the unchanged
        // counter shows that the reset was accepted.
        EXPECT_EQ(p.joiner.Records().Refused(RecordRefusal::Counts) - refusedBefore, c.resized ? 0u : 1u) << c.name;
    }
}

TEST(NetRecords, SoldierWithRefreshSlotRedrawsOnlyThatSlot) {
    NetPair p;
    p.Push();
    p.JoinerReceives();
    p.joinerRecordEffects.spriteUpdates.clear();
    uint8_t m[140];
    {
        UnitsScope scope(p.hostUnits);
        ASSERT_TRUE(p.host.Records().BuildSoldierRecord(1, 2, 1, m));
    }
    EXPECT_EQ(m[80], 1);
    Deliver(p, m, sizeof m);
    ASSERT_EQ(p.joinerRecordEffects.spriteUpdates.size(), 1u);
    EXPECT_EQ(p.joinerRecordEffects.spriteUpdates[0], (std::array<int, 3>{2, 1, 1}));
    // 255 asks for no redraw, so the same record is applied and the log stays at one entry.
    m[80] = 255;
    Deliver(p, m, sizeof m);
    EXPECT_EQ(p.joinerRecordEffects.spriteUpdates.size(), 1u);
}

TEST(NetRecords, OtherSidesTeamLeavingItsPositionIsStampedOwnSideIsNot) {
    NetPair p;
    p.Push();
    p.JoinerReceives();
    p.joinerRecordEffects.localSide = 1;
    for (int side = 0; side < 2; ++side) {
        std::vector<uint8_t> t = Image(p, true, 1, side, 0);
        // Byte 109 is the position state. It is raised to 3 first, because a stamp comes with a
        // drop to 0 and not with a state that was 0 already.
        t[109] = 3;
        Deliver(p, t.data(), t.size());
        t[109] = 0;
        Deliver(p, t.data(), t.size());
    }
    // Both sides' teams dropped to 0, and only side 0, the enemy of local side 1, was stamped.
    EXPECT_EQ(p.joinerRecordEffects.stamps, 1);
}

TEST(NetRecords, BattleSetupWithoutARecordSendsTheNullForm) {
    NetPair p;
    {
        UnitsScope scope(p.hostUnits);
        ASSERT_TRUE(p.host.Records().SendCampaignBattleSetup(nullptr));
    }
    std::vector<uint8_t> got(64);
    const GameDataResult r = p.joinerTransport.ReceiveGameData(got.data(), got.size());
    ASSERT_EQ(r.size, 24u);
    const std::vector<uint8_t> expected = {52, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                           0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0};
    got.resize(24);
    EXPECT_EQ(got, expected);
}

}  // namespace

#include "battle/units/SoldierRules.h"

TEST(NetRecords, SideSoldierRecordRoundTripsFieldByField) {
    NetPair p;
    // The negative experience and the four different bytes of roleCode would show a lost sign or a
    // swapped byte order.
    RosterSoldierData data{};
    std::snprintf(data.name, sizeof data.name, "Corporal Dane");
    data.soldierType = 7;
    data.teamSlot = 3;
    data.rank = 4;
    data.experience = -12;
    data.role = 6;
    data.awards[4] = 9;
    data.health = 2;
    data.battleCounters[6] = 11;
    data.roleCode = 0x01020304;
    // 209 is the last index of a side with 210 soldiers, the most a world reset accepts.
    StoreSideSoldierRecord(1, 209, data, 5);
    {
        UnitsScope scope(p.hostUnits);
        ASSERT_TRUE(p.host.Records().SendSideSoldierRecord(1, 209));
    }
    // Both ends share this one store. It is blanked after the send and before the receive;
    // otherwise the test would read back its own record without the message having done anything.
    StoreSideSoldierRecord(1, 209, RosterSoldierData{}, 0);
    p.JoinerReceives();
    uint8_t flag = 0;
    const RosterSoldierData* got = SideSoldierRecord(1, 209, &flag);
    ASSERT_NE(got, nullptr);
    EXPECT_STREQ(got->name, "Corporal Dane");
    EXPECT_EQ(got->soldierType, 7);
    EXPECT_EQ(got->teamSlot, 3);
    EXPECT_EQ(got->experience, -12);
    EXPECT_EQ(got->awards[4], 9);
    EXPECT_EQ(got->battleCounters[6], 11);
    EXPECT_EQ(got->roleCode, 0x01020304);
    EXPECT_EQ(flag, 5);
    EXPECT_EQ(p.joinerSession.RecordsApplied(), 1);
}
