// Blasts and the delayed explosions: smoke, secondary explosions, the rings
// and the radius, the delayed table's rules, chains that end (also with a
// full map-damage table), the blast roll and the flame's fire cone.
#include <gtest/gtest.h>

#include <set>

#include "../BattleFixture.h"
#include "DrawSeeds.h"
#include "battle/map/BattleMap.h"
#include "battle/map/Fires.h"
#include "battle/map/MapDamage.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/Explosions.h"
#include "core/StateHasher.h"
#include "rules/GameRandom.h"

using namespace battletest;

namespace {

// Element ids of the test's element table (the fixture map's, made explosive here).
constexpr int kDrum = 100;       // explosive, damage form 1: a blast destroys it
constexpr int kBurst = 101;      // its rubble
constexpr int kFuel = 102;       // explosive, damage form 3: it burns into its next element
constexpr int kBurnt = 103;      // its next and rubble element
constexpr int kScreen = 104;     // hardness 5, damage class 3

int Tile(int x, int y) { return y * 12 + x; }

struct Blasts {
    BattleFixture f;
    Blasts() {
        auto& e = f.map.map.elements;
        e[kDrum].blastResistance = 0;
        e[kDrum].damageForm = 1;
        e[kDrum].rubbleElement = kBurst;
        e[kFuel].blastResistance = 0;
        e[kFuel].damageForm = 3;
        e[kFuel].rubbleElement = kBurnt;
        e[kFuel].nextElement = kBurnt;
        e[kScreen].hardness = 5;
        e[kScreen].damageClass = 3;

        auto& w = GameTypeTables().weapons;
        // The secondary explosion: kind 1 blasts with radius 8 (an element is 2 wide).
        WeaponTypeRecord& sec = w[kWSecondary];
        sec.ammoClass[1] = 1;
        sec.blastValue[1] = 80;
        sec.blastRadius[1] = 8;
        const int16_t limits[4] = {4, 8, 12, 16}, values[4] = {80, 60, 40, 20}, area[4] = {100, 70, 40, 10};
        for (int b = 0; b < 4; ++b) {
            sec.bandLimit[b][1] = limits[b];
            sec.bandValue[b][1] = values[b];
            sec.areaEffect[b][1] = area[b];
        }
        // The grenade: kind 1 blasts (radius 4); smoke (kind 3) places a cloud only.
        WeaponTypeRecord& g = w[kWGrenade];
        g.blastValue[1] = 30;
        g.blastRadius[1] = 4;
        g.ammoClass[3] = 1;
        g.blastValue[3] = -1;
        f.Build();
        PrepareBattleState();
        f.units.battle.setupPhase = false;
        f.units.battle.battlePhase = true;
    }
    int Id(int tile, int element) { return f.map.map.tiles[static_cast<size_t>(tile)].elementId[element]; }
    const DelayedExplosions& Table() { return CurrentBattleState().delayed; }
};

}  // namespace

TEST(ExplosionsTest, ElementHardnessByDirectionHardnessAndForm) {
    struct Case {
        int hardness, damageClass, form, direction, want;
    } cases[] = {
        {5, 3, 1, 8, 12},   // from above: 4 x the damage class
        {5, 3, 1, 2, 20},   // 4 x hardness
        {0, 3, 2, 2, 0},    // by damage form
        {0, 0, 3, 9, 16}, {0, 0, 4, 0, 32}, {0, 0, 5, 0, 36}, {0, 0, 6, 0, 36},
        {0, 0, 1, 0, 12}, {0, 0, 0, 0, 12},
    };
    for (const Case& c : cases) {
        MapElementType e;
        e.hardness = static_cast<int16_t>(c.hardness);
        e.damageClass = c.damageClass;
        e.damageForm = static_cast<uint8_t>(c.form);
        EXPECT_EQ(ElementHardness(e, c.direction), c.want) << c.hardness << " " << c.form << " " << c.direction;
    }
}

TEST(ExplosionsTest, BadInputIsRefusedWithoutADraw) {
    Blasts b;
    const uint64_t before = GameRandomDrawCount();
    EXPECT_FALSE(FireRoundAtTile(kGrenadeInstance, 0, 1, 9, -1, 5, 0, nullptr, nullptr, 0, 0));
    EXPECT_FALSE(FireRoundAtTile(kGrenadeInstance, 0, 1, 9, 144, 5, 0, nullptr, nullptr, 0, 0));
    EXPECT_FALSE(FireRoundAtTile(kGrenadeInstance, 0, 1, 9, 0x7FFF, 5, 0, nullptr, nullptr, 0, 0));
    EXPECT_FALSE(FireRoundAtTile(kGrenadeInstance, 0, 1, 9, 10, 16, 0, nullptr, nullptr, 0, 0));
    EXPECT_FALSE(FireRoundAtTile(kGrenadeInstance, 0, 1, 9, 10, -1, 0, nullptr, nullptr, 0, 0));
    EXPECT_FALSE(FireRoundAtTile(kGrenadeInstance, 0, 5, 9, 10, 5, 0, nullptr, nullptr, 0, 0));
    EXPECT_FALSE(FireRoundAtTile(9999, 0, 1, 9, 10, 5, 0, nullptr, nullptr, 0, 0));
    // A kind without a blast value (the grenade's kind 0) is not handled here.
    EXPECT_FALSE(FireRoundAtTile(kGrenadeInstance, 0, 0, 9, 10, 5, 0, nullptr, nullptr, 0, 0));
    EXPECT_EQ(Blast(kWSecondary, 0, 1, 10, 200, 9, nullptr, 0, 0), 0);
    EXPECT_EQ(Blast(kWSecondary, 0, 1, -3, 5, 9, nullptr, 0, 0), 0);
    EXPECT_EQ(Blast(-1, 0, 1, 10, 5, 9, nullptr, 0, 0), 0);
    EXPECT_EQ(GameRandomDrawCount(), before);
    EXPECT_EQ(MapDamageCount(), 0);
}

TEST(ExplosionsTest, SmokeWithoutABlastValuePlacesACloudAndNeverBlasts) {
    Blasts b;
    const int tile = Tile(5, 5);
    b.f.map.SetElement(tile, 5, kDrum);  // even on an explosive element
    EXPECT_TRUE(FireRoundAtTile(kGrenadeInstance, 0, kSmokeKind, 2, tile, 5, 0, nullptr, nullptr, 100, 0));
    EXPECT_EQ(b.Id(tile, 5), kDrum);
    EXPECT_EQ(b.Table().used, 0);
    // The cloud: one damage slot of kind 3 (smoke, not logged), one fire slot of intensity 4.
    ASSERT_EQ(MapDamageCount(), 1);
    EXPECT_EQ(GetMapDamageSlot(0)->tile, tile);
    EXPECT_EQ(GetMapDamageSlot(0)->value, 110);  // time + 10
    ASSERT_EQ(FireCount(), 1);
    EXPECT_EQ(GetFireSlot(0)->tile, tile);
    EXPECT_EQ(GetFireSlot(0)->intensity, 4);
}

TEST(ExplosionsTest, SmokeThatBlastsSetsExplosivesOffOnlyWithFlag8) {
    for (const bool flag8 : {false, true}) {
        Blasts b;
        WeaponTypeRecord& g = GameTypeTables().weapons[kWGrenade];
        g.blastValue[3] = 0;
        g.blastRadius[3] = 2;
        if (flag8) g.flagByte |= 0x08;
        const int tile = Tile(5, 5);
        b.f.map.SetElement(tile, 5, kDrum);
        b.f.map.SetElement(Tile(6, 5), 4, kDrum);  // distance 6 from the centre
        EXPECT_TRUE(FireRoundAtTile(kGrenadeInstance, 0, kSmokeKind, 9, tile, 5, 0, nullptr, nullptr, 100, 0));
        if (flag8) {
            // A secondary explosion: the drum is destroyed, the next one queued.
            EXPECT_EQ(b.Id(tile, 5), kBurst);
            ASSERT_EQ(b.Table().used, 1);
            EXPECT_EQ(b.Table().entries[0].tile, Tile(6, 5));
        } else {
            // A smoke blast of radius 2 destroys nothing and reaches no other tile.
            EXPECT_EQ(b.Id(tile, 5), kDrum);
            EXPECT_EQ(b.Table().used, 0);
        }
    }
}

TEST(ExplosionsTest, SecondaryExplosionDestroysTheDrumAndQueuesItsNeighbour) {
    Blasts b;
    const int tile = Tile(5, 5);
    b.f.map.SetElement(tile, 5, kDrum);
    b.f.map.SetElement(tile, 6, kDrum);           // same tile: neither damaged nor queued
    b.f.map.SetElement(Tile(6, 5), 4, kDrum);     // distance 6: queued
    b.f.map.SetElement(Tile(7, 5), 0, kDrum);     // distance 14: beyond the radius
    int counter = 7;
    EXPECT_TRUE(FireRoundAtTile(kGrenadeInstance, 20, 1, 2, tile, 5, 0, nullptr, &counter, 300, 0));
    EXPECT_EQ(counter, 7);  // nobody struck
    EXPECT_EQ(b.Id(tile, 5), kBurst);
    EXPECT_EQ(b.Id(tile, 6), kDrum);
    EXPECT_EQ(b.Id(Tile(6, 5), 4), kDrum);
    ASSERT_EQ(b.Table().used, 1);
    const DelayedExplosion& e = b.Table().entries[0];
    EXPECT_EQ(e.weaponType, kWSecondary);
    EXPECT_EQ(e.value, 0);
    EXPECT_EQ(e.kind, 1);
    EXPECT_EQ(e.tile, Tile(6, 5));
    EXPECT_EQ(e.element, 4);
    EXPECT_EQ(e.direction, 9);
    EXPECT_EQ(e.due, 305);
}

TEST(ExplosionsTest, AnExplosiveCentreThatBurnsQueuesKind4AndTurnsIntoItsNextElement) {
    Blasts b;
    const int tile = Tile(5, 5);
    b.f.map.SetElement(tile, 5, kFuel);
    b.f.map.SetElement(Tile(6, 5), 4, kDrum);
    EXPECT_EQ(Blast(kWSecondary, 0, 1, tile, 5, 9, nullptr, 50, 0), 0);
    EXPECT_EQ(b.Id(tile, 5), kBurnt);  // burnt, through its next element
    ASSERT_EQ(b.Table().used, 1);
    EXPECT_EQ(b.Table().entries[0].kind, 4);
    // Kind 4 destroys nothing: the queued drum only burns, and a drum of
    // damage form 1 does not burn, so it stays.
    EXPECT_EQ(FireDueExplosions(55), 1);
    EXPECT_EQ(b.Id(Tile(6, 5), 4), kDrum);
    EXPECT_EQ(b.Table().used, 0);
}

TEST(ExplosionsTest, ModeOneMovesTheRoundOneElementOnUnlessAMortarOrNoDirection) {
    struct Case {
        int direction, weaponClass;
        bool moved;
    } cases[] = {{2, WEAP_TYPE_GRENADE, true}, {42, WEAP_TYPE_GRENADE, false}, {9, WEAP_TYPE_GRENADE, false},
                 {2, WEAP_TYPE_MORTAR, false}};
    for (const Case& c : cases) {
        Blasts b;
        GameTypeTables().weapons[kWGrenade].weaponClass = c.weaponClass;
        const int tile = Tile(5, 5);
        b.f.map.SetElement(tile, 5, kDrum);
        b.f.map.SetElement(tile, 6, kDrum);
        EXPECT_TRUE(FireRoundAtTile(kGrenadeInstance, 0, 1, c.direction, tile, 5, 1, nullptr, nullptr, 0, 0));
        EXPECT_EQ(b.Id(tile, 5), c.moved ? kDrum : kBurst) << c.direction << " " << c.weaponClass;
        EXPECT_EQ(b.Id(tile, 6), c.moved ? kBurst : kDrum) << c.direction << " " << c.weaponClass;
    }
}

TEST(ExplosionsTest, RingsEndAtRingFiveAndAtTheMapEdge) {
    Blasts b;
    WeaponTypeRecord& sec = GameTypeTables().weapons[kWSecondary];
    sec.blastRadius[1] = 60;  // far beyond ring 5: the rings bound the blast
    b.f.map.SetElement(Tile(10, 5), 5, kDrum);  // ring 5
    b.f.map.SetElement(Tile(11, 5), 5, kDrum);  // ring 6
    Blast(kWSecondary, 0, 1, Tile(5, 5), 5, 9, nullptr, 0, 0);
    ASSERT_EQ(b.Table().used, 1);
    EXPECT_EQ(b.Table().entries[0].tile, Tile(10, 5));

    // In a corner only the ring tiles on the map are visited (nothing is
    // read past the map's tiles); the drum two tiles in is reached.
    ClearDelayedExplosions();
    b.f.map.SetElement(Tile(2, 0), 0, kDrum);
    Blast(kWSecondary, 0, 1, Tile(0, 0), 0, 9, nullptr, 0, 0);
    ASSERT_EQ(b.Table().used, 1);
    EXPECT_EQ(b.Table().entries[0].tile, Tile(2, 0));
}

TEST(ExplosionsTest, TheRadiusIsTestedPerElement) {
    Blasts b;
    GameTypeTables().weapons[kWSecondary].blastRadius[1] = 6;
    b.f.map.SetElement(Tile(6, 5), 4, kDrum);  // distance 6 from element 5 of (5, 5)
    b.f.map.SetElement(Tile(5, 6), 2, kDrum);  // distance 7
    Blast(kWSecondary, 0, 1, Tile(5, 5), 5, 9, nullptr, 0, 0);
    ASSERT_EQ(b.Table().used, 1);
    EXPECT_EQ(b.Table().entries[0].tile, Tile(6, 5));
    EXPECT_EQ(b.Table().entries[0].element, 4);
}

TEST(ExplosionsTest, DelayedTableDropsNearAndFarSameTimeExplosions) {
    Blasts b;
    const int t = Tile(5, 5);
    ASSERT_EQ(AddDelayedExplosion(kWSecondary, 0, 1, t, 0, 9, 100), 0);
    struct Case {
        int tile, element;
        int32_t due;
        bool kept;
    } cases[] = {
        {t, 1, 200, false},            // same tile, distance 2
        {t, 5, 200, false},            // same tile, distance 3
        {t, 2, 200, true},             // same tile, distance 4
        {Tile(4, 5), 3, 200, true},    // another tile, distance 2
        {Tile(7, 5), 0, 100, false},   // distance 16, the same due time
        {Tile(7, 5), 0, 101, true},    // distance 16, another due time
        {Tile(6, 5), 0, 100, true},    // distance 8, the same due time
    };
    for (const Case& c : cases) {
        const int before = b.Table().used;
        const int index = AddDelayedExplosion(kWSecondary, 0, 1, c.tile, c.element, 9, c.due);
        EXPECT_EQ(index >= 0, c.kept) << c.tile << " " << c.element << " " << c.due;
        EXPECT_EQ(b.Table().used, c.kept ? before + 1 : before);
    }
    EXPECT_EQ(AddDelayedExplosion(kWSecondary, 0, 1, 144, 0, 9, 1), -1);  // off the map
}

TEST(ExplosionsTest, TheTableHolds150AndDropsThe151st) {
    Blasts b;
    // One explosion per tile element pair far enough apart and with its own due time.
    int added = 0;
    for (int i = 0; added < kDelayedExplosionSlots; ++i) {
        ASSERT_GE(AddDelayedExplosion(kWSecondary, 0, 1, i % 144, (i / 144) * 10 % 16, 9, 1000 + i), 0);
        ++added;
    }
    EXPECT_EQ(b.Table().used, 150);
    StateHasher full;
    HashDelayedExplosions(full, b.Table());
    EXPECT_EQ(AddDelayedExplosion(kWSecondary, 0, 1, Tile(11, 11), 15, 9, 5000), -1);
    EXPECT_EQ(b.Table().used, 150);
    StateHasher after;
    HashDelayedExplosions(after, b.Table());
    EXPECT_EQ(after.Value(), full.Value());
    ClearDelayedExplosions();
    EXPECT_EQ(b.Table().used, 0);
    StateHasher empty;
    HashDelayedExplosions(empty, b.Table());
    EXPECT_NE(empty.Value(), full.Value());
}

TEST(ExplosionsTest, FireDueExplosionsFreesEntriesAndDropsTheCountPastTrailingFreeOnes) {
    Blasts b;
    ASSERT_EQ(AddDelayedExplosion(kWSecondary, 0, 1, Tile(1, 1), 5, 9, 10), 0);
    ASSERT_EQ(AddDelayedExplosion(kWSecondary, 0, 1, Tile(10, 1), 5, 9, 20), 1);
    ASSERT_EQ(AddDelayedExplosion(kWSecondary, 0, 1, Tile(1, 10), 5, 9, 11), 2);
    EXPECT_EQ(FireDueExplosions(9), 0);
    EXPECT_EQ(FireDueExplosions(11), 2);
    EXPECT_EQ(b.Table().used, 2);  // entry 1 still waits
    EXPECT_EQ(b.Table().entries[0].weaponType, -1);
    EXPECT_EQ(b.Table().entries[2].weaponType, -1);
    EXPECT_EQ(FireDueExplosions(20), 1);
    EXPECT_EQ(b.Table().used, 0);
}

TEST(ExplosionsTest, ExplosionsQueuedDuringTheWalkAreFiredInItWhenDue) {
    Blasts b;
    b.f.map.SetElement(Tile(5, 5), 5, kDrum);
    b.f.map.SetElement(Tile(6, 5), 4, kDrum);
    ASSERT_EQ(AddDelayedExplosion(kWSecondary, 0, 1, Tile(5, 5), 5, 9, 10), 0);
    // The first blast queues the second drum at 15, in entry 1, below the
    // live count by the time the walk gets there.
    EXPECT_EQ(FireDueExplosions(100), 2);
    EXPECT_EQ(b.Id(Tile(5, 5), 5), kBurst);
    EXPECT_EQ(b.Id(Tile(6, 5), 4), kBurst);
    EXPECT_EQ(b.Table().used, 0);
}

TEST(ExplosionsTest, AChainOfDrumsEnds) {
    Blasts b;
    // A row of drums, one per tile, 8 half-elements apart (the radius).
    for (int x = 2; x <= 9; ++x) b.f.map.SetElement(Tile(x, 5), 4, kDrum);
    EXPECT_TRUE(FireRoundAtTile(kGrenadeInstance, 0, 1, 9, Tile(2, 5), 4, 0, nullptr, nullptr, 0, 0));
    int fired = 0, clock = 0;
    for (; clock < 1000 && b.Table().used > 0; ++clock) fired += FireDueExplosions(clock);
    EXPECT_EQ(fired, 7);
    EXPECT_EQ(clock, 36);  // the last one due at 35
    EXPECT_EQ(b.Table().used, 0);
    for (int x = 2; x <= 9; ++x) EXPECT_EQ(b.Id(Tile(x, 5), 4), kBurst) << x;
}

TEST(ExplosionsTest, WithAFullMapDamageTableABlastQueuesNothingAndTheChainEnds) {
    Blasts b;
    for (int i = 0; i < kMapDamageSlots; ++i) ASSERT_EQ(DamageMapElement(0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0), i);
    b.f.map.SetElement(Tile(5, 5), 5, kDrum);
    b.f.map.SetElement(Tile(6, 5), 4, kDrum);
    EXPECT_TRUE(FireRoundAtTile(kGrenadeInstance, 0, 1, 9, Tile(5, 5), 5, 0, nullptr, nullptr, 0, 0));
    EXPECT_EQ(b.Id(Tile(5, 5), 5), kDrum);  // nothing changes on the map
    EXPECT_EQ(b.Table().used, 0);
    EXPECT_EQ(FireDueExplosions(100), 0);
}

TEST(ExplosionsTest, BlastEffectOnTheCentreNeedsNoRollElsewhereOneRoll) {
    Blasts b;
    BlastCentre c;
    c.tile = Tile(5, 5);
    c.element = 5;
    c.elementType = 0;
    // On the centre element: the kind's value at its reference range (80), no draw.
    EXPECT_EQ(DrawsOf([&] { EXPECT_EQ(BlastEffect(c.tile, 5, c, 0, 1, kWSecondary, 100, false), 80); }), 0u);
    // Kind 0 harms no vehicle; no draw.
    EXPECT_EQ(DrawsOf([&] { EXPECT_EQ(BlastEffect(c.tile, 7, c, 0, 0, kWSecondary, 100, true), 0); }), 0u);

    // Two elements away (u = 4) on open ground (v = 2): q = 2, D = 6,
    // h = 1024 / 6 - 20 + 20 = 170; C = 512 - 100 = 412; the effect at 4 is
    // 70. r = draw mod 582: 0 from 170 up, 2 x 70 x 2 / 2 below 17, else 70.
    struct Case {
        int lo, hi, want;
    } cases[] = {{0, 17, 140}, {17, 170, 70}, {170, 582, 0}};
    for (const Case& k : cases) {
        SeedWhere([&] {
            const int r = GameRandom() % 582;
            return r >= k.lo && r < k.hi;
        });
        EXPECT_EQ(DrawsOf([&] { EXPECT_EQ(BlastEffect(c.tile, 7, c, 0, 1, kWSecondary, 100, false), k.want); }), 1u);
    }
    // A victim on an explosive element (v = 0): h = 1024, the result 512.
    b.f.map.SetElement(c.tile, 7, kDrum);
    SeedWhere([] { return GameRandom() % (1024 + 412) < 1024; });
    EXPECT_EQ(BlastEffect(c.tile, 7, c, 0, 1, kWSecondary, 100, false), 512);
}

TEST(ExplosionsTest, AFlameThatBlastsNeverSetsItsOwnConeOnFire) {
    std::set<int> burnt;
    for (int seed = 1; seed <= 40; ++seed) {
        Blasts b;
        WeaponTypeRecord& g = GameTypeTables().weapons[kWGrenade];
        g.flagByte |= 0x40;
        g.ammoClass[4] = 0;
        g.blastValue[4] = 2;
        g.blastRadius[4] = 2;
        SetRandomSeed(seed);
        // Fired east (2) at element 5: element 6 lies in the cone; 1, 4, 9 and
        // the centre itself do not.
        Blast(kWGrenade, 0, 4, Tile(5, 5), 5, 2, nullptr, 0, 0);
        for (int i = 0; i < MapDamageCount(); ++i) {
            const MapDamageSlot* s = GetMapDamageSlot(i);
            if (s != nullptr && s->tile != -1) burnt.insert(s->element);
        }
    }
    EXPECT_EQ(burnt.count(6), 0u);
    EXPECT_EQ(burnt, (std::set<int>{1, 4, 5, 9}));
}
