// Vehicle graphics objects: the heading turner (eight segments, the shorter
// way capped at 8 units, truncated shares that add up to the amount), the
// line-step lists and their quarter turns, the path of a move, the sprites of
// the fixture battle (a turret named "NONE", the towed gun's pictures and
// turns, towing), the driver's move record carried along its path and the
// table's refusals of bad indices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <tuple>
#include <utility>
#include <vector>

#include "../BattleFixture.h"
#include "battle/map/BattleMap.h"
#include "battle/map/MapGeometry.h"
#include "battle/units/Boarding.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/TeamRoles.h"
#include "battle/view/Decorations.h"
#include "battle/view/ScenePools.h"
#include "battle/view/VehicleImages.h"
#include "battle/view/VehicleSprites.h"
#include "battle/view/ViewState.h"
#include "gfx/RotatedSprite.h"
#include "gfx/TexturePicture.h"
#include "gfx/VehicleSpriteSetNames.h"

using namespace battletest;

namespace {

// --- heading turner -----------------------------------------------------------------------

TEST(HeadingTurnerTest, NinthSimultaneousTurnIsIgnored) {
    HeadingTurner turner(0);
    for (int i = 0; i < kTurnSegments; ++i) EXPECT_TRUE(turner.AddTurn(0, 4, 0.0f, 10.0f)) << i;
    EXPECT_FALSE(turner.AddTurn(0, 4, 0.0f, 10.0f));
    EXPECT_EQ(turner.activeCount, 8);
    // Eight segments of +4 each: 32, not 36.
    EXPECT_EQ(turner.Update(10.0f), 32);
    EXPECT_EQ(turner.activeCount, 0);
    // Once they have ended, a new turn is taken again.
    EXPECT_TRUE(turner.AddTurn(32, 33, 10.0f, 11.0f));
}

TEST(HeadingTurnerTest, TurnFrom120To8GoesClockwiseThroughZeroCappedAt8) {
    HeadingTurner turner(120);
    ASSERT_TRUE(turner.AddTurn(120, 8, 0.0f, 8.0f));
    const TurnSegment& s = turner.segments[0];
    EXPECT_EQ(s.amount, 8);  // 16 units the short way, capped at 8
    EXPECT_EQ(s.target, 128);
    EXPECT_EQ(s.direction, 1.0f);
    EXPECT_EQ(turner.Update(4.0f), 124);
    EXPECT_EQ(turner.Update(6.0f), 126);
    EXPECT_EQ(turner.Update(8.0f), 0);
    EXPECT_EQ(turner.Update(20.0f), 0);
    // The other way round: anticlockwise through 0, also capped.
    HeadingTurner back(8);
    ASSERT_TRUE(back.AddTurn(8, 120, 0.0f, 8.0f));
    EXPECT_EQ(back.segments[0].amount, -8);
    EXPECT_EQ(back.segments[0].target, 0);
    EXPECT_EQ(back.segments[0].direction, -1.0f);
    EXPECT_EQ(back.Update(8.0f), 0);
}

TEST(HeadingTurnerTest, TruncatedYieldsAddUpToTheAmount) {
    // 7 units over 3 tenths: shares 2.33 -> 2, then 4.67 - 2 -> 2, then the
    // 3 left at the end.
    struct Row {
        int from, to;
        std::vector<std::pair<float, int>> updates;  // clock, heading after
    };
    const Row rows[] = {
        {10, 17, {{1.0f, 12}, {2.0f, 14}, {3.0f, 17}, {4.0f, 17}}},
        {10, 3, {{1.0f, 8}, {2.0f, 6}, {3.0f, 3}}},
        {10, 17, {{0.5f, 11}, {2.9f, 16}, {3.5f, 17}}},
        // A segment whose start lies ahead yields nothing yet.
        {0, 5, {{-2.0f, 0}, {1.0f, 1}, {5.0f, 5}}},
    };
    for (const Row& row : rows) {
        HeadingTurner turner(row.from);
        ASSERT_TRUE(turner.AddTurn(row.from, row.to, 0.0f, row.to == 5 ? 5.0f : 3.0f));
        for (const auto& [clock, heading] : row.updates)
            EXPECT_EQ(turner.Update(clock), heading) << row.from << " -> " << row.to << " at " << clock;
    }
    // Two overlapping segments: each yields its own share; both end exactly.
    HeadingTurner two(0);
    two.AddTurn(0, 8, 0.0f, 4.0f);
    two.AddTurn(0, 5, 1.0f, 4.0f);
    EXPECT_EQ(two.Update(2.0f), 4 + 1);  // 4; 1/3 x 5 = 1.67 -> 1
    EXPECT_EQ(two.Update(4.0f), 13);
}

TEST(HeadingTurnerTest, ZeroDurationEndsAtOnceAndResetDropsSegments) {
    HeadingTurner turner(50);
    turner.AddTurn(50, 60, 5.0f, 5.0f);
    EXPECT_EQ(turner.Update(5.0f), 58);
    turner.AddTurn(58, 70, 6.0f, 10.0f);
    turner.Reset(200);
    EXPECT_EQ(turner.heading, 72);
    EXPECT_FALSE(turner.IsTurning());
    EXPECT_EQ(turner.Update(10.0f), 72);
}

// --- line steps ---------------------------------------------------------------------------

std::vector<std::pair<int, int>> Steps(int heading) {
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < LineStepCount(heading); ++i) {
        int dx = 0, dy = 0;
        LineStep(heading, i, &dx, &dy);
        out.emplace_back(dx, dy);
    }
    return out;
}

TEST(LineStepsTest, TheThreeGivenRows) {
    using P = std::vector<std::pair<int, int>>;
    EXPECT_EQ(Steps(0), (P{{0, -1}, {0, -2}, {0, -3}, {0, -4}, {0, -5}, {0, -6}, {0, -7}, {0, -8}, {0, -9}, {0, -10}}));
    EXPECT_EQ(Steps(16), (P{{1, -1}, {2, -2}, {3, -3}, {4, -4}, {5, -5}, {6, -6}}));
    EXPECT_EQ(Steps(31), (P{{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {10, -1}}));
}

TEST(LineStepsTest, QuarterTurnsRotateTheBaseLists) {
    // Heading 0's first step turned: east, south, west.
    EXPECT_EQ(Steps(32).front(), std::make_pair(1, 0));
    EXPECT_EQ(Steps(64).front(), std::make_pair(0, 1));
    EXPECT_EQ(Steps(96).front(), std::make_pair(-1, 0));
    EXPECT_EQ(Steps(127).back(), std::make_pair(-1, -10));  // heading 31's (10, -1) a quarter back
    for (int h = 0; h < 32; ++h) {
        const auto base = Steps(h);
        ASSERT_EQ(static_cast<int>(base.size()), BaseLineSteps(h).count);
        ASSERT_GE(base.size(), 1u);
        ASSERT_LE(base.size(), static_cast<size_t>(kLineStepPoints));
        for (int q = 1; q < 4; ++q) {
            const auto turned = Steps(h + 32 * q);
            ASSERT_EQ(turned.size(), base.size()) << h << " " << q;
            for (size_t i = 0; i < base.size(); ++i) {
                auto [x, y] = base[i];
                for (int k = 0; k < q; ++k) std::tie(x, y) = std::make_pair(-y, x);
                EXPECT_EQ(turned[i], std::make_pair(x, y)) << h << " + " << 32 * q << " step " << i;
            }
        }
    }
    // A step outside the list, and a heading beyond 127, are safe.
    int dx = 7, dy = 7;
    LineStep(3, 14, &dx, &dy);
    EXPECT_EQ(std::make_pair(dx, dy), std::make_pair(0, 0));
    EXPECT_EQ(Steps(128), Steps(0));
    EXPECT_EQ(Steps(-1), Steps(127));
}

// --- path -------------------------------------------------------------------------------------

struct VehiclePathTest : ::testing::Test {
    void SetUp() override { InitAngleTables(); }
    static std::vector<std::pair<int, int>> Points(const VehiclePath& p) {
        std::vector<std::pair<int, int>> out;
        for (int i = 0; i < p.count; ++i) out.emplace_back(p.x[i], p.y[i]);
        return out;
    }
};

TEST_F(VehiclePathTest, MoveOfExactlyTheLineLengthEndsOnTheEndPoint) {
    VehiclePath p;
    p.Build(100, 100, 100, 90);
    using P = std::vector<std::pair<int, int>>;
    EXPECT_EQ(Points(p), (P{{100, 99}, {100, 98}, {100, 97}, {100, 96}, {100, 95}, {100, 94}, {100, 93}, {100, 92},
                            {100, 91}, {100, 90}}));
    // Heading 16's line: six diagonal steps.
    p.Build(0, 50, 6, 44);
    EXPECT_EQ(Points(p), (P{{1, 49}, {2, 48}, {3, 47}, {4, 46}, {5, 45}, {6, 44}}));
}

TEST_F(VehiclePathTest, LongerMoveEndsWithOneJumpToTheEndPoint) {
    VehiclePath p;
    p.Build(100, 100, 100, 70);
    using P = std::vector<std::pair<int, int>>;
    EXPECT_EQ(Points(p), (P{{100, 99}, {100, 98}, {100, 97}, {100, 96}, {100, 95}, {100, 94}, {100, 93}, {100, 92},
                            {100, 91}, {100, 70}}));
    // East (heading 32): heading 0's list turned.
    p.Build(10, 10, 40, 10);
    EXPECT_EQ(p.count, 10);
    EXPECT_EQ(std::make_pair(p.x[8], p.y[8]), std::make_pair(19, 10));
    EXPECT_EQ(std::make_pair(p.x[9], p.y[9]), std::make_pair(40, 10));
}

TEST_F(VehiclePathTest, ShortMoveStopsWhereItEnds) {
    VehiclePath p;
    using P = std::vector<std::pair<int, int>>;
    p.Build(20, 20, 20, 24);  // south, four pixels
    EXPECT_EQ(Points(p), (P{{20, 21}, {20, 22}, {20, 23}, {20, 24}}));
    p.Build(20, 20, 20, 20);  // no move: the end alone
    EXPECT_EQ(Points(p), (P{{20, 20}}));
}

// --- the sprites of the fixture battle ---------------------------------------------------------

int32_t gClock = 0;

struct VehicleSpritesTest : ::testing::Test {
    BattleFixture f{16, 16};
    int tank = -1, gun = -1, truck = -1;

    void SetUp() override {
        InitAngleTables();
        VehicleTypeRecord& tankType = GameTypeTables().vehicles[kVTank];
        std::snprintf(tankType.picture[0], sizeof tankType.picture[0], "%s", "T1");
        std::snprintf(tankType.picture[1], sizeof tankType.picture[1], "%s", "T1T");
        VehicleTypeRecord& gunType = GameTypeTables().vehicles[kVGun];
        std::snprintf(gunType.picture[0], sizeof gunType.picture[0], "%s", "G1");
        std::snprintf(gunType.picture[1], sizeof gunType.picture[1], "%s", "G1");
        VehicleTypeRecord& truckType = GameTypeTables().vehicles[kVTruck];
        std::snprintf(truckType.picture[0], sizeof truckType.picture[0], "%s", "TR");
        std::snprintf(truckType.picture[1], sizeof truckType.picture[1], "%s", "NONE");
        tank = f.AddTeam(0, kTTank);
        gun = f.AddTeam(0, kTGun);
        truck = f.AddTeam(0, kTTruck);
        f.Build();
        EXPECT_EQ(f.Place(0, tank, 3 * 16 + 3), 1);
        EXPECT_EQ(f.Place(0, gun, 6 * 16 + 6), 1);
        EXPECT_EQ(f.Place(0, truck, 9 * 16 + 9), 1);
        gClock = 0;
        ViewClocks clocks;
        clocks.battleClock = [] { return gClock; };
        SetViewClocks(clocks);
        InitScenePools();
        CreateVehicleSpritePool();
    }
    void TearDown() override {
        FreeVehicleSpritePool();
        ReleaseScenePools();
        FreeScenePools();
        SetViewClocks(ViewClocks{});
    }
    SpriteObject* SpriteOf(int team) {
        return GetVehicleSprite(TeamVehicleIndex(f.Team(0, team)), 0);
    }
    // The member of the team who drives its vehicle (crew duty 1); null without one.
    static const BattleSoldier* DriverOf(const BattleTeam& team, const BattleVehicle& v) {
        for (int k = 0; k < kMemberSlots; ++k)
            if (const BattleSoldier* s = MemberAt(team, k); s != nullptr && GetCrewDuty(s, &v) == 1) return s;
        return nullptr;
    }
};

TEST_F(VehicleSpritesTest, MadeForEveryVehicleOnTheMap) {
    CreateVehicleSprites();
    for (int team : {tank, gun, truck}) {
        const BattleVehicle& v = f.VehicleOf(0, team);
        SpriteObject* o = SpriteOf(team);
        ASSERT_NE(o, nullptr) << team;
        EXPECT_EQ(o->kind, kSpriteKindVehicle);
        EXPECT_EQ(o->vehicle, &v);
        EXPECT_EQ(o->depthClass, 3);
        int x = 0, y = 0;
        ElementPixelPosition(v.tile, v.element, v.subX, v.subY, &x, &y);
        EXPECT_EQ(std::make_pair(o->x, o->y), std::make_pair(x, y));
        ASSERT_NE(HullTurner(*o), nullptr);
        EXPECT_EQ(HullTurner(*o)->heading, v.mount[0].facing);
        ASSERT_NE(o->body.first, nullptr);
        EXPECT_EQ(o->body.first->animationId, kVehicleIdleAnimation);
        EXPECT_EQ(FindVehicleSpriteEntry(*o), GetVehicleSpriteEntry(TeamVehicleIndex(f.Team(0, team)), 0));
    }
    // A tank is drawn from vehicle part images, a gun from texture pictures.
    EXPECT_NE(VehiclePartOf(SpriteOf(tank)->hullPicture), nullptr);
    EXPECT_EQ(VehiclePartOf(SpriteOf(gun)->hullPicture), nullptr);
}

TEST_F(VehicleSpritesTest, TurretNamedNoneHasNoTurretTurnerOrShadow) {
    CreateVehicleSprites();
    SpriteObject* truckSprite = SpriteOf(truck);
    ASSERT_NE(truckSprite, nullptr);
    EXPECT_EQ(truckSprite->turretPicture, nullptr);
    EXPECT_EQ(TurretTurner(*truckSprite), nullptr);
    EXPECT_EQ(truckSprite->secondSpriteSet, 0);
    EXPECT_EQ(truckSprite->second.first, nullptr);
    EXPECT_EQ(truckSprite->secondFrame, kNoSpriteFrame);
    // The tank, with a turret name, has all three.
    SpriteObject* tankSprite = SpriteOf(tank);
    EXPECT_NE(tankSprite->turretPicture, nullptr);
    EXPECT_NE(TurretTurner(*tankSprite), nullptr);
    EXPECT_NE(tankSprite->second.first, nullptr);
}

TEST_F(VehicleSpritesTest, TowedGunSwapsThePictureAngles) {
    CreateVehicleSprites();
    ASSERT_TRUE(IsTowedGunType(f.VehicleOf(0, gun)));
    ASSERT_FALSE(IsTowedGunType(f.VehicleOf(0, tank)));
    for (int team : {tank, gun}) {
        SpriteObject* o = SpriteOf(team);
        o->hullAngle = 1.0f;
        o->turretAngle = 2.0f;
    }
    float first = 0, second = 0;
    VehiclePictureAngles(*SpriteOf(gun), &first, &second);
    EXPECT_EQ(std::make_pair(first, second), std::make_pair(2.0f, 1.0f));
    VehiclePictureAngles(*SpriteOf(tank), &first, &second);
    EXPECT_EQ(std::make_pair(first, second), std::make_pair(1.0f, 2.0f));
    // A hull turn takes the tank's turret with it, not the gun's limber.
    for (int team : {tank, gun}) {
        BattleVehicle& v = f.VehicleOf(0, team);
        v.mount[0].facing = 0;
        v.mount[0].desiredFacing = 6;
        RefreshVehicleHeadings(f.Team(0, team));
        AddHeadingTurn(SpriteOf(team), v, 1, 0.0f, 2.0f);
    }
    EXPECT_EQ(TurretTurner(*SpriteOf(tank))->activeCount, 1);
    EXPECT_EQ(TurretTurner(*SpriteOf(gun))->activeCount, 0);
    EXPECT_EQ(HullTurner(*SpriteOf(gun))->activeCount, 1);
}

TEST_F(VehicleSpritesTest, TowedGunsRearPointMeetsTheTractors) {
    CreateVehicleSprites();
    SpriteObject* tractor = SpriteOf(truck);
    SpriteObject* towed = SpriteOf(gun);
    ASSERT_NE(tractor, nullptr);
    ASSERT_NE(towed, nullptr);
    // The tractor's hull: a 20 x 40 frame with its hot spot at (10, 20) (top
    // extent 20); the gun: a 16 x 30 picture with its hot spot at (8, 12).
    VehiclePartImage image;
    image.sizes[0] = {20, 40};
    image.hotSpots[0] = {10, 20};
    VehiclePart* hull = VehiclePartOf(tractor->hullPicture);
    ASSERT_NE(hull, nullptr);
    VehiclePartImage* const cached = hull->image;
    hull->image = &image;
    hull->frame = 0;
    TexturePicture picture;
    picture.width = 16;
    picture.height = 30;
    picture.hotspotX = 8;
    picture.hotspotY = 12;
    RotatedSprite::SetPictureEntry(towed->hullPicture, &picture);
    f.VehicleOf(0, truck).carriedTeam = f.Team(0, gun).id;
    f.VehicleOf(0, truck).mount[0].facing = 0;
    RefreshVehicleHeadings(f.Team(0, truck));
    tractor->x = 300;
    tractor->y = 200;
    f.units.battle.battlePhase = false;
    PlaceTowedVehicle(tractor);
    // Before the battle the gun faces away from the tractor (64) on its sprite only.
    EXPECT_EQ(HullTurner(*towed)->heading, 64);
    EXPECT_EQ(towed->hullAngle, HeadingTable[64]);
    EXPECT_EQ(towed->turretAngle, HeadingTable[64]);
    EXPECT_NE(f.VehicleOf(0, gun).mount[0].facing, 64);
    int a[2] = {0, 0}, b[2] = {0, 0};
    VehicleRearPoint(*tractor, a);
    VehicleRearPoint(*towed, b);
    EXPECT_EQ(std::make_pair(a[0], a[1]), std::make_pair(b[0], b[1]));
    // The map's heading step puts the tractor's rear 19 pixels south (20 x
    // sin, truncated) and the gun's 11 pixels north of its point.
    EXPECT_EQ(std::make_pair(a[0], a[1]), std::make_pair(300, 219));
    EXPECT_EQ(std::make_pair(towed->x, towed->y), std::make_pair(300, 230));
    // Once the battle has begun the gun keeps its own heading.
    f.units.battle.battlePhase = true;
    HullTurner(*towed)->Reset(10);
    tractor->x = 320;
    PlaceTowedVehicle(tractor);
    EXPECT_EQ(HullTurner(*towed)->heading, 10);
    VehicleRearPoint(*tractor, a);
    VehicleRearPoint(*towed, b);
    EXPECT_EQ(std::make_pair(a[0], a[1]), std::make_pair(b[0], b[1]));
    hull->image = cached;
    RotatedSprite::SetPictureEntry(towed->hullPicture, nullptr);
}

TEST_F(VehicleSpritesTest, DriverMoveCarriesTheSpriteAlongItsPath) {
    CreateVehicleSprites();
    BattleTeam& team = f.Team(0, tank);
    BattleVehicle& v = f.VehicleOf(0, tank);
    SpriteObject* o = SpriteOf(tank);
    const BattleSoldier* driver = DriverOf(team, v);
    ASSERT_NE(driver, nullptr);
    int x0 = 0, y0 = 0;
    VehicleExactPosition(v, &x0, &y0);
    // The drive step's target: 10 pixels north (one element up, 6 pixels down in it).
    v.nextTile = v.tile;
    v.nextElement = static_cast<uint8_t>(v.element - 4);
    v.nextSubX = v.subX;
    v.nextSubY = static_cast<uint8_t>(v.subY + 6);
    BattleSoldier moving = *driver;
    moving.slots[kBodySlot].code = SOL_ACT_DRIVE;
    moving.slots[kBodySlot].duration = 20;
    gClock = 100;
    UpdateVehicleCrewAnimation(moving, team, 100, kBodySlot);
    ASSERT_NE(o->body.first, nullptr);
    EXPECT_EQ(o->body.first->animationId, kVehicleMoveAnimation);  // the idle record dropped
    EXPECT_EQ(o->body.count, 1);
    // f = 0.5 of ten points: point 5, six pixels along.
    gClock = 110;
    StepVehicleSprite(o);
    EXPECT_EQ(VehicleObjectPath(*o)->count, 10);
    EXPECT_EQ(std::make_pair(o->x, o->y), std::make_pair(x0, y0 - 6));
    gClock = 119;
    StepVehicleSprite(o);
    EXPECT_EQ(std::make_pair(o->x, o->y), std::make_pair(x0, y0 - 10));
    gClock = 120;
    StepVehicleSprite(o);
    EXPECT_EQ(o->body.done, 1);
    EXPECT_EQ(std::make_pair(o->x, o->y), std::make_pair(x0, y0 - 10));
    // Done: the next step drops it and idles again.
    StepVehicleSprite(o);
    ASSERT_NE(o->body.first, nullptr);
    EXPECT_EQ(o->body.first->animationId, kVehicleIdleAnimation);
}

TEST_F(VehicleSpritesTest, BadIndicesAndSidesFindNothing) {
    CreateVehicleSprites();
    EXPECT_EQ(GetVehicleSprite(-1, 0), nullptr);
    EXPECT_EQ(GetVehicleSprite(0, 2), nullptr);
    EXPECT_EQ(GetVehicleSprite(0, -1), nullptr);
    EXPECT_EQ(GetVehicleSprite(kSpritesPerSide, 0), nullptr);
    EXPECT_EQ(GetVehicleSprite(VehicleSpriteMadeCount(0), 0), nullptr);
    // A team whose vehicle byte names no vehicle of the side refreshes nothing.
    SpriteObject* o = SpriteOf(tank);
    o->x = 1;
    o->y = 2;
    BattleTeam stray = f.Team(0, tank);
    stray.data.vehicle = 200;
    RefreshVehicleSprite(stray);
    RefreshVehicleHeadings(stray);
    RebuildLimberedVehicleSprite(stray);
    RebuildVehicleSprite(0, 250);
    RebuildVehicleSprite(3, 0);
    EXPECT_EQ(std::make_pair(o->x, o->y), std::make_pair(1, 2));
    // The team's own refresh puts it back on its vehicle's place.
    RefreshVehicleSprite(f.Team(0, tank));
    int x = 0, y = 0;
    VehicleExactPosition(f.VehicleOf(0, tank), &x, &y);
    EXPECT_EQ(std::make_pair(o->x, o->y), std::make_pair(x, y));
}

TEST_F(VehicleSpritesTest, FreeingReturnsEveryObjectAndRecord) {
    const ScenePoolStats before = GetScenePoolStats();
    CreateVehicleSprites();
    EXPECT_EQ(GetScenePoolStats().spriteFree, before.spriteFree - 3);
    RebuildVehicleSprite(0, TeamVehicleIndex(f.Team(0, tank)));
    FreeVehicleSpritePool();
    const ScenePoolStats after = GetScenePoolStats();
    EXPECT_EQ(after.spriteFree, before.spriteFree);
    EXPECT_EQ(after.recordFree, before.recordFree);
    EXPECT_EQ(GetVehicleSprite(0, 0), nullptr);
}

}  // namespace

namespace {

TEST_F(VehicleSpritesTest, CrewTurnsPickHullOrTurret) {
    CreateVehicleSprites();
    struct Row {
        int team;
        bool turret;  // the turn goes to the turret turner
    };
    // The tank's crew lays its turret; the towed gun's crew turns the whole gun.
    for (const Row& row : {Row{tank, true}, Row{gun, false}}) {
        BattleTeam& team = f.Team(0, row.team);
        BattleVehicle& v = f.VehicleOf(0, row.team);
        SpriteObject* o = SpriteOf(row.team);
        const BattleSoldier* crew = nullptr;
        for (int k = 0; k < kMemberSlots && crew == nullptr; ++k)
            if (const BattleSoldier* s = MemberAt(team, k); s != nullptr && (!row.turret || GetCrewDuty(s, &v) > 1))
                crew = s;
        ASSERT_NE(crew, nullptr) << row.team;
        v.mount[0].facing = v.mount[1].facing = 10;
        v.mount[0].desiredFacing = v.mount[1].desiredFacing = 14;
        RefreshVehicleHeadings(team);
        BattleSoldier turning = *crew;
        turning.slots[kWeaponActionSlot].code = kActVehicleTurn;
        turning.slots[kWeaponActionSlot].duration = -5;  // counts as 1
        UpdateVehicleCrewAnimation(turning, team, 40, kWeaponActionSlot);
        HeadingTurner* turret = TurretTurner(*o);
        HeadingTurner* hull = HullTurner(*o);
        ASSERT_NE(turret, nullptr);
        // A towed gun's hull turn leaves its limber alone.
        EXPECT_EQ(turret->activeCount, row.turret ? 1 : 0) << row.team;
        EXPECT_EQ(hull->activeCount, row.turret ? 0 : 1) << row.team;
        EXPECT_EQ(hull->Update(41.0f), row.turret ? 10 : 14);
        EXPECT_EQ(turret->Update(41.0f), row.turret ? 14 : 10);
    }
}

}  // namespace

namespace {

TEST_F(VehicleSpritesTest, MainGunFireRunsATracerFromTheVehicleAndSetsTheFiredFlag) {
    CreateVehicleSprites();
    BattleTeam& team = f.Team(0, tank);
    BattleVehicle& v = f.VehicleOf(0, tank);
    const BattleSoldier* gunner = nullptr;
    for (int k = 0; k < kMemberSlots && gunner == nullptr; ++k)
        if (const BattleSoldier* s = MemberAt(team, k); s != nullptr && GetCrewDuty(s, &v) == 2) gunner = s;
    ASSERT_NE(gunner, nullptr);
    BattleSoldier firing = *gunner;
    firing.weapons[0] = v.mount[1].weapons[0];  // the main gun
    firing.weaponState.selectedSlot = 0;
    ASSERT_EQ(GetSoldierWeaponClass(firing), WEAP_TYPE_GUN);
    const int targetTile = 10 * 16 + 12;
    firing.slots[kWeaponActionSlot].code = SOL_ACT_FIRE;
    firing.slots[kWeaponActionSlot].duration = 10;
    firing.slots[kWeaponActionSlot].targetTile = static_cast<int16_t>(targetTile);
    firing.slots[kWeaponActionSlot].targetElement = 5;
    VehicleSpriteEntry* entry = GetVehicleSpriteEntry(TeamVehicleIndex(team), 0);
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->fired);
    UpdateVehicleCrewAnimation(firing, team, 0, kWeaponActionSlot);
    EXPECT_TRUE(entry->fired);
    const MovingObject* tracer = FirstActiveMovingObject();
    ASSERT_NE(tracer, nullptr);
    int x = 0, y = 0;
    VehicleExactPosition(v, &x, &y);
    // From the vehicle's exact point and toward the target element's centre,
    // both 5 pixels lower; side 0's colour, line style 0 for flash kind 0.
    EXPECT_EQ(std::make_pair(tracer->x, tracer->y), std::make_pair(x, y + 5));
    // The target element's centre (tile column 12, row 10, element 5), 5 lower;
    // the steps reach it up to their truncation.
    const int tx = 12 * 64 + 16 + 8, ty = 10 * 64 + 16 + 8 + 5;
    ASSERT_GE(tracer->steps, 1);
    EXPECT_LT(std::abs(tracer->x + tracer->dx * tracer->steps - tx), tracer->steps);
    EXPECT_LT(std::abs(tracer->y + tracer->dy * tracer->steps - ty), tracer->steps);
    EXPECT_EQ(tracer->colour, 225);
    EXPECT_EQ(tracer->lineStyle, 0);
    // A target off the map draws no tracer; the flag is set all the same.
    entry->fired = false;
    StepMovingObjects();
    while (FirstActiveMovingObject() != nullptr) StepMovingObjects();
    firing.slots[kWeaponActionSlot].targetTile = -1;
    UpdateVehicleCrewAnimation(firing, team, 0, kWeaponActionSlot);
    EXPECT_EQ(FirstActiveMovingObject(), nullptr);
    EXPECT_TRUE(entry->fired);
}

TEST_F(VehicleSpritesTest, TheTurretTakesTheHullsFrameAndSeat) {
    CreateVehicleSprites();
    SpriteObject* o = SpriteOf(tank);
    VehiclePart* hull = VehiclePartOf(o->hullPicture);
    VehiclePart* turret = VehiclePartOf(o->turretPicture);
    ASSERT_NE(hull, nullptr);
    ASSERT_NE(turret, nullptr);
    // The hull's seat lies 6 pixels ahead of its hot spot in every frame.
    VehiclePartImage image;
    for (int i = 0; i < kVehiclePartFrames; ++i) {
        image.sizes[i] = {20, 30};
        image.hotSpots[i] = {10, 15};
        image.mountPoints[i] = {10, 9};
    }
    VehiclePartImage* const cached = hull->image;
    hull->image = &image;
    BattleVehicle& v = f.VehicleOf(0, tank);
    v.mount[0].facing = v.mount[1].facing = 0;
    RefreshVehicleSprite(f.Team(0, tank));
    hull->frame = 7;
    hull->hold = TiltHold{true, 7, 5};  // a tilt hold running: the frame stays
    gClock = 1;
    StepVehicleSprite(o);
    EXPECT_EQ(turret->frame, 7);
    // The hull's offset (-6 + 0.5, truncated: -5) goes to the turret part and
    // puts the turret shadow's point.
    EXPECT_EQ(std::make_pair(turret->turretOffsetX, turret->turretOffsetY), std::make_pair(0, -5));
    EXPECT_EQ(std::make_pair(o->secondX, o->secondY), std::make_pair(o->x, o->y - 5));
    hull->image = cached;
}

// The units keep the height patch signed: a sunken element of height 0 or 1
// lies at -2 or -1. The hull settles on the tilt of those heights, not of
// the bytes 254 and 255 (which turned the diagonal slope below into frame 12,
// the opposite corner, and the sunken rear corner into frame 16).
TEST_F(VehicleSpritesTest, TheHullTiltsOnSignedHeights) {
    CreateVehicleSprites();
    SpriteObject* o = SpriteOf(tank);
    VehiclePart* hull = VehiclePartOf(o->hullPicture);
    ASSERT_NE(hull, nullptr);
    BattleVehicle& v = f.VehicleOf(0, tank);
    RefreshVehicleSprite(f.Team(0, tank));
    struct Case {
        int8_t heights[9];
        int frame;
    };
    const Case cases[] = {
        {{1, 0, -1, 0, -1, -2, -1, -2, -3}, 4},  // down to the rear right
        {{0, 0, 0, -1, 0, 0, -2, -2, 0}, 7},     // the rear left sunken
        {{0, 0, 0, -1, -1, -1, -2, -2, -2}, 6},  // down to the rear, into a sunken row
        {{3, 3, 3, 2, 2, 2, 1, 1, 1}, 6},        // the same slope above ground level
        {{-2, -2, -2, -2, -2, -2, -2, -2, -2}, 0},
    };
    gClock = 1;
    for (const Case& c : cases) {
        hull->frame = 0;
        hull->hold = TiltHold{};
        std::copy(std::begin(c.heights), std::end(c.heights), v.heights);
        for (int i = 0; i < 200; ++i) StepVehicleSprite(o);
        EXPECT_EQ(hull->frame, c.frame) << int(c.heights[0]) << "," << int(c.heights[8]);
        EXPECT_FALSE(hull->hold.active);
    }
}

TEST_F(VehicleSpritesTest, MarksFlagsAndTheTileUnderTheSprite) {
    CreateVehicleSprites();
    SpriteObject* o = SpriteOf(tank);
    MarkTeamVehicleSprite(f.Team(0, tank));
    SetTeamVehicleSpriteFlag(f.Team(0, tank), true);
    EXPECT_EQ(o->flags & 3, 3);
    SetTeamVehicleSpriteFlag(f.Team(0, tank), false);
    EXPECT_EQ(o->flags & 3, 1);
    ClearVehicleSpriteMarks();
    EXPECT_EQ(o->flags & 3, 0);
    // The tile under the point, not the vehicle's own.
    o->x = 2 * 64 + 40;
    o->y = 5 * 64 + 3;
    int tile = -1, element = -1;
    ASSERT_TRUE(VehicleSpriteTileUnderPoint(f.VehicleOf(0, tank), &tile, &element));
    EXPECT_EQ(std::make_pair(tile, element), std::make_pair(5 * 16 + 2, 2));
    o->x = -1;
    EXPECT_FALSE(VehicleSpriteTileUnderPoint(f.VehicleOf(0, tank), &tile, &element));
    o->x = 16 * 64;
    EXPECT_FALSE(VehicleSpriteTileUnderPoint(f.VehicleOf(0, tank), &tile, &element));
}

}  // namespace

namespace {

TEST_F(VehicleSpritesTest, RefreshingAllPutsEverySpriteOnItsVehicle) {
    CreateVehicleSprites();
    // Teams moved after the sprites were made, without a refresh.
    for (int team : {tank, gun, truck}) {
        BattleVehicle& v = f.VehicleOf(0, team);
        v.tile = static_cast<int16_t>(v.tile + 16);
        v.mount[0].facing = 40;
        v.mount[1].facing = 50;
    }
    RefreshAllVehicleSprites();
    for (int team : {tank, gun, truck}) {
        const BattleVehicle& v = f.VehicleOf(0, team);
        const SpriteObject* o = SpriteOf(team);
        int x = 0, y = 0;
        VehicleExactPosition(v, &x, &y);
        EXPECT_EQ(std::make_pair(o->x, o->y), std::make_pair(x, y)) << team;
        EXPECT_EQ(HullTurner(*o)->heading, 40);
        EXPECT_EQ(o->hullAngle, HeadingTable[40]);
        EXPECT_EQ(o->turretAngle, HeadingTable[50]);
    }
}

}  // namespace

namespace {

TEST_F(VehicleSpritesTest, OnlyNamedShadowSetsAreUsed) {
    // The tank's hull and turret names are in the table (sets 10 and 11); the
    // truck's and the gun's are not, as when the full table refused them:
    // they show no shadow rather than set 10's.
    ClearVehicleSpriteSetNames();
    int slot = -1;
    EXPECT_FALSE(FindVehicleSpriteSet(kVTank, &slot, false, false));
    EXPECT_EQ(slot, 10);
    EXPECT_FALSE(FindVehicleSpriteSet(kVTank, &slot, true, false));
    EXPECT_EQ(slot, 11);
    CreateVehicleSprites();
    EXPECT_EQ(SpriteOf(tank)->spriteSet, 10);
    EXPECT_EQ(SpriteOf(tank)->secondSpriteSet, 11);
    EXPECT_EQ(SpriteOf(truck)->spriteSet, kNoVehicleShadowSet);
    EXPECT_EQ(SpriteOf(truck)->frame, kNoSpriteFrame);
    EXPECT_EQ(SpriteOf(gun)->spriteSet, kNoVehicleShadowSet);
    EXPECT_EQ(SpriteOf(gun)->secondSpriteSet, 0);
    // The gun's limber still turns with its turner, shadow or not.
    EXPECT_NE(SpriteOf(gun)->second.first, nullptr);
    ClearVehicleSpriteSetNames();
}

}  // namespace

namespace {

// The muzzle, rear and dust points by the map's heading step (angle (h + 96)
// x 0.0489375, cos and sin times the distance, truncated), at the pictures'
// extents: hull 20 x 40 with its hot spot at (10, 20) (top 20, bottom 19),
// turret 12 x 24 at (6, 16) (top 16), gun 16 x 30 at (8, 12) (top 12).
TEST_F(VehicleSpritesTest, PointsLieAtThePicturesExtents) {
    CreateVehicleSprites();
    SpriteObject* o = SpriteOf(tank);
    VehiclePart* hull = VehiclePartOf(o->hullPicture);
    VehiclePart* turret = VehiclePartOf(o->turretPicture);
    ASSERT_NE(hull, nullptr);
    ASSERT_NE(turret, nullptr);
    VehiclePartImage hullImage, turretImage;
    for (int i = 0; i < kVehiclePartFrames; ++i) {
        hullImage.sizes[i] = {20, 40};
        hullImage.hotSpots[i] = {10, 20};
        turretImage.sizes[i] = {12, 24};
        turretImage.hotSpots[i] = {6, 16};
    }
    VehiclePartImage* const cachedHull = hull->image;
    VehiclePartImage* const cachedTurret = turret->image;
    hull->image = &hullImage;
    turret->image = &turretImage;
    hull->frame = turret->frame = 0;
    o->x = 300;
    o->y = 200;
    HullTurner(*o)->Reset(0);
    TurretTurner(*o)->Reset(32);
    struct Row {
        const char* name;
        void (*point)(const SpriteObject&, int[2]);
        int x, y;
    };
    const Row rows[] = {
        {"muzzle: turret heading 32, turret top 16", VehicleMuzzlePoint, 315, 200},
        {"rear: hull heading + 64, hull top 20", VehicleRearPoint, 300, 219},
        {"dust: hull heading + 64, hull bottom 19 + 2", VehicleDustPoint, 300, 220},
    };
    for (const Row& row : rows) {
        int p[2] = {0, 0};
        row.point(*o, p);
        EXPECT_EQ(std::make_pair(p[0], p[1]), std::make_pair(row.x, row.y)) << row.name;
    }
    hull->image = cachedHull;
    turret->image = cachedTurret;
    // A towed gun fires along its hull heading at the gun picture's top extent.
    SpriteObject* g = SpriteOf(gun);
    TexturePicture picture;
    picture.width = 16;
    picture.height = 30;
    picture.hotspotX = 8;
    picture.hotspotY = 12;
    RotatedSprite::SetPictureEntry(g->hullPicture, &picture);
    g->x = 100;
    g->y = 100;
    HullTurner(*g)->Reset(96);
    TurretTurner(*g)->Reset(0);
    int p[2] = {0, 0};
    VehicleMuzzlePoint(*g, p);
    EXPECT_EQ(std::make_pair(p[0], p[1]), std::make_pair(89, 100));
    RotatedSprite::SetPictureEntry(g->hullPicture, nullptr);
}

// A move record whose end time equals its start (a joiner's values) is done
// at once, at its end point.
TEST_F(VehicleSpritesTest, MoveEndingWhereItStartsIsDoneAtOnce) {
    CreateVehicleSprites();
    SpriteObject* o = SpriteOf(tank);
    PopAnimation(o, 1);
    AnimationRecord* r = TakeAnimationRecord();
    ASSERT_NE(r, nullptr);
    r->animationId = kVehicleMoveAnimation;
    r->startX = 200;
    r->startY = 210;
    r->endX = 207;
    r->endY = 203;
    r->startTime = r->currentTime = r->endTime = 50.0f;
    r->frameIndex = -1;
    AppendAnimation(o, r, 1);
    gClock = 50;
    StepVehicleSprite(o);
    EXPECT_EQ(o->body.done, 1);
    EXPECT_EQ(std::make_pair(o->x, o->y), std::make_pair(207, 203));
}

// With the record pool empty a driver's move still starts: the idle record
// it drops goes back to the pool first and carries the move.
TEST_F(VehicleSpritesTest, MoveStartsOnAnEmptyRecordPool) {
    CreateVehicleSprites();
    BattleTeam& team = f.Team(0, tank);
    BattleVehicle& v = f.VehicleOf(0, tank);
    SpriteObject* o = SpriteOf(tank);
    const BattleSoldier* driver = DriverOf(team, v);
    ASSERT_NE(driver, nullptr);
    std::vector<AnimationRecord*> taken;
    while (AnimationRecord* r = TakeAnimationRecord()) taken.push_back(r);
    BattleSoldier moving = *driver;
    moving.slots[kBodySlot].code = SOL_ACT_DRIVE;
    moving.slots[kBodySlot].duration = 20;
    UpdateVehicleCrewAnimation(moving, team, 0, kBodySlot);
    ASSERT_NE(o->body.first, nullptr);
    EXPECT_EQ(o->body.first->animationId, kVehicleMoveAnimation);
    EXPECT_EQ(o->body.count, 1);
    // A second move, queued behind it, is refused and leaves the queue alone.
    UpdateVehicleCrewAnimation(moving, team, 0, kBodySlot);
    EXPECT_EQ(o->body.count, 1);
    // The hull turns while it drives.
    v.mount[0].facing = 0;
    v.mount[0].desiredFacing = 4;
    RefreshVehicleHeadings(team);
    AddHeadingTurn(o, v, 1, 0.0f, 2.0f);
    gClock = 2;
    StepVehicleSprite(o);
    EXPECT_EQ(o->hullAngle, HeadingTable[4]);
    for (AnimationRecord* r : taken) ReleaseAnimationRecord(r);
}

}  // namespace

namespace {

std::vector<std::tuple<int, int, int>> gFlashes;  // (kind, x, y)

// The main gun's flash: kind 11 + the direction of the main mount's heading,
// at the muzzle point (turret heading 32 at the turret's top extent 16 from
// (300, 200): 315, 200), shown for the local side's vehicle or when the
// vehicle's side sees the enemy once the battle has begun.
TEST_F(VehicleSpritesTest, MainGunFlashAtTheMuzzleWhenShown) {
    CreateVehicleSprites();
    BattleTeam& team = f.Team(0, tank);
    BattleVehicle& v = f.VehicleOf(0, tank);
    SpriteObject* o = SpriteOf(tank);
    const BattleSoldier* gunner = nullptr;
    for (int k = 0; k < kMemberSlots && gunner == nullptr; ++k)
        if (const BattleSoldier* s = MemberAt(team, k); s != nullptr && GetCrewDuty(s, &v) == 2) gunner = s;
    ASSERT_NE(gunner, nullptr);
    BattleSoldier firing = *gunner;
    firing.weapons[0] = v.mount[1].weapons[0];
    firing.weaponState.selectedSlot = 0;
    firing.slots[kWeaponActionSlot].code = SOL_ACT_FIRE;
    firing.slots[kWeaponActionSlot].duration = 10;
    firing.slots[kWeaponActionSlot].targetTile = -1;
    VehiclePart* turret = VehiclePartOf(o->turretPicture);
    ASSERT_NE(turret, nullptr);
    VehiclePartImage turretImage;
    for (int i = 0; i < kVehiclePartFrames; ++i) {
        turretImage.sizes[i] = {12, 24};
        turretImage.hotSpots[i] = {6, 16};
    }
    VehiclePartImage* const cached = turret->image;
    turret->image = &turretImage;
    turret->frame = 0;
    DecorationOutputs outputs;
    outputs.spawnEffect = [](int kind, int x, int y, int32_t, int32_t, int) { gFlashes.emplace_back(kind, x, y); };
    outputs.playSound = [](int, int, int) {};
    SetDecorationOutputs(outputs);
    struct Row {
        int localSide;
        bool seeEnemy, battlePhase;
        int facing;  // the main mount's heading
        int kind;    // -1: no flash
    };
    const Row rows[] = {
        {0, false, false, 32, 13},  // the local side's own vehicle
        {0, false, true, 0, 11},
        {0, false, true, 60, 15},
        {1, true, true, 32, 13},    // its side sees the enemy
        {1, true, false, 32, -1},   // ... but not before the battle
        {1, false, true, 32, -1},   // an enemy vehicle, unseen
    };
    for (const Row& row : rows) {
        f.units.battle.localSide = static_cast<uint8_t>(row.localSide);
        f.units.battle.seeEnemy[0] = row.seeEnemy;
        f.units.battle.battlePhase = row.battlePhase;
        v.mount[1].facing = static_cast<int16_t>(row.facing);
        o->x = 300;
        o->y = 200;
        TurretTurner(*o)->Reset(32);
        gFlashes.clear();
        UpdateVehicleCrewAnimation(firing, team, 0, kWeaponActionSlot);
        if (row.kind < 0) {
            EXPECT_TRUE(gFlashes.empty()) << row.localSide << " " << row.seeEnemy << " " << row.battlePhase;
        } else {
            EXPECT_EQ(gFlashes, (std::vector<std::tuple<int, int, int>>{{row.kind, 315, 200}}))
                << row.localSide << " " << row.seeEnemy << " " << row.battlePhase << " " << row.facing;
        }
    }
    SetDecorationOutputs(DecorationOutputs{});
    turret->image = cached;
}

}  // namespace

namespace {

// Snow (weather 3 or 4) gives the winter parts: hull kind 6, turret kind 8.
TEST_F(VehicleSpritesTest, SnowGivesTheWinterParts) {
    const int saved = CurrentBattleMap().weatherCode;
    const std::tuple<int, int, int> rows[] = {{0, 1, 3}, {2, 1, 3}, {3, 6, 8}, {4, 6, 8}, {5, 1, 3}, {6, 1, 3}};
    for (const auto& [weather, hullKind, turretKind] : rows) {
        CurrentBattleMap().weatherCode = weather;
        CreateVehicleSprites();
        const SpriteObject* o = SpriteOf(tank);
        const VehiclePart* hull = VehiclePartOf(o->hullPicture);
        const VehiclePart* turret = VehiclePartOf(o->turretPicture);
        ASSERT_NE(hull, nullptr);
        ASSERT_NE(turret, nullptr);
        ASSERT_NE(hull->image, nullptr);
        ASSERT_NE(turret->image, nullptr);
        EXPECT_EQ(std::make_pair(hull->image->kind, turret->image->kind), std::make_pair(hullKind, turretKind))
            << "weather " << weather;
    }
    CurrentBattleMap().weatherCode = saved;
}

}  // namespace
