// Riding and towing: boarding a carrier and leaving it again, the room in a
// carrier, towed guns, and vehicles lost to their teams.
#include <gtest/gtest.h>

#include "../BattleFixture.h"
#include "battle/units/Boarding.h"
#include "battle/units/TeamMembership.h"
#include "battle/units/TeamRules.h"
#include "battle/units/VehicleDamage.h"

using namespace battletest;

namespace {
struct Convoy {
    BattleFixture f{16, 16};
    BattleTeam* carrier;
    BattleTeam* squad;
    Convoy() {
        f.AddTeam(0, kTHalftrack);
        f.AddTeam(0, kTRifleSquad);
        f.AddTeam(0, kTGun);
        f.AddTeam(0, kTTruck);
        f.Build();
        EXPECT_EQ(f.Place(0, 0, 5 * 16 + 5), 1);
        EXPECT_EQ(f.Place(0, 1, 9 * 16 + 5), 1);
        EXPECT_EQ(f.Place(0, 2, 5 * 16 + 10), 1);
        EXPECT_EQ(f.Place(0, 3, 10 * 16 + 10), 1);
        carrier = &f.Team(0, 0);
        squad = &f.Team(0, 1);
    }
};
}  // namespace

TEST(BoardingTest, BoardingAndLeavingRestoreTheSlots) {
    Convoy c;
    int16_t members[kMemberSlots];
    for (int k = 0; k < kMemberSlots; ++k) members[k] = c.squad->data.members[k];
    ASSERT_TRUE(BoardTeamOnto(*c.squad, *c.carrier));
    EXPECT_EQ(c.squad->carried, 1);
    EXPECT_EQ(c.squad->memberCount, 0);
    EXPECT_EQ(c.carrier->memberCount, 2 + 5);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(c.squad->data.members[k], -1);
        EXPECT_EQ(c.squad->ridersAway[k], members[k]);
        const BattleSoldier& s = SoldierAt(0, members[k]);
        EXPECT_EQ(s.homeTeam, c.squad->id);
        EXPECT_EQ(s.team, c.carrier->id);
        EXPECT_EQ(s.tile, c.carrier->tile);
    }
    EXPECT_TRUE(CanVehicleCarryRiders(*c.carrier));
    EXPECT_EQ(GetCarryingTeam(*c.squad), c.carrier);
    // Leaving puts every rider back into its own slot.
    ASSERT_TRUE(DismountTeam(*c.carrier));
    EXPECT_EQ(c.squad->carried, 0);
    EXPECT_EQ(c.carrier->memberCount, 2);
    EXPECT_EQ(c.squad->memberCount, 5);
    for (int k = 0; k < kMemberSlots; ++k) {
        EXPECT_EQ(c.squad->data.members[k], members[k]);
        EXPECT_EQ(c.squad->ridersAway[k], -1);
    }
    for (int k = 0; k < 5; ++k) {
        const BattleSoldier& s = SoldierAt(0, members[k]);
        EXPECT_EQ(s.homeTeam, -1);
        EXPECT_EQ(s.team, c.squad->id);
        EXPECT_EQ(s.teamSlot, k);
    }
    // During deployment the team is set down at once near the exit spot,
    // one element behind the carrier.
    EXPECT_EQ(c.f.hooks.Count("view.move 0/1"), 1);
    EXPECT_TRUE(IsTileOnMap(c.squad->tile));
    EXPECT_LE(std::abs(TileX(c.squad->tile) - TileX(c.carrier->tile)), 2);
}

TEST(BoardingTest, RoomInTheCarrier) {
    struct Case {
        int passengers, extraMembers;
        bool fits;
    };
    // The squad counts 5; room = passengers - members above the carrier type's count.
    const Case cases[] = {{4, 0, false}, {5, 0, true}, {8, 3, true}, {8, 4, false}, {10, 0, true}};
    for (const Case& k : cases) {
        Convoy c;
        GameTypeTables().vehicles[kVHalftrack].passengers = static_cast<int16_t>(k.passengers);
        c.carrier->memberCount = static_cast<int16_t>(2 + k.extraMembers);
        EXPECT_EQ(CanTeamRideWith(*c.squad, *c.carrier), k.fits) << k.passengers << " " << k.extraMembers;
    }
}

TEST(BoardingTest, AGunNeedsAFreeTowingVehicle) {
    Convoy c;
    BattleTeam& gun = c.f.Team(0, 2);
    BattleTeam& truck = c.f.Team(0, 3);
    EXPECT_TRUE(CanTeamRideWith(gun, truck));
    // Riders aboard leave the hitch free: the truck carrying the squad (room
    // 12 - 5) still takes the gun's three men and the gun in tow; a carrier
    // that tows a gun takes no other.
    ASSERT_TRUE(BoardTeamOnto(*c.squad, truck));
    EXPECT_TRUE(CanTeamRideWith(gun, truck));
    ASSERT_TRUE(BoardTeamOnto(gun, truck));
    EXPECT_EQ(c.f.VehicleOf(0, 3).carriedTeam, gun.id);
    EXPECT_EQ(truck.memberCount, 2 + 5 + 3);
    EXPECT_FALSE(CanTeamRideWith(gun, truck));
    // Leaving gives both teams their men back and unhitches the gun.
    ASSERT_TRUE(DismountTeam(truck));
    EXPECT_EQ(c.f.VehicleOf(0, 3).carriedTeam, -1);
    EXPECT_EQ(truck.memberCount, 2);
    EXPECT_EQ(c.squad->memberCount, 5);
    EXPECT_EQ(gun.memberCount, 3);
    EXPECT_EQ(c.squad->carried, 0);
    EXPECT_EQ(gun.carried, 0);
    EXPECT_TRUE(CanTeamRideWith(gun, *c.carrier));
    ASSERT_TRUE(BoardTeamOnto(gun, *c.carrier));
    EXPECT_EQ(c.f.VehicleOf(0, 0).carriedTeam, gun.id);
    EXPECT_EQ(c.f.hooks.Count("hitch 0/0 0/2"), 1);
    GameTypeTables().vehicles[kVGun].towingValue = 0;
    ASSERT_TRUE(DismountTeam(*c.carrier));
    EXPECT_FALSE(CanTeamRideWith(gun, *c.carrier));  // a gun that cannot be towed
}

TEST(BoardingTest, OnlyAHostAsksForGraphics) {
    for (bool host : {false, true}) {
        Convoy c;
        c.f.hooks.host = host;
        BoardTeamOnto(*c.squad, *c.carrier);
        DismountTeam(*c.carrier);
        EXPECT_EQ(c.f.hooks.Count("net.graphics"), host ? 2 : 0);
    }
}

TEST(BoardingTest, ALostVehicleGetsARecordOnce) {
    BattleFixture f;
    f.AddTeam(0, kTTank);
    f.Build();
    f.Place(0, 0, 5 * 12 + 5);
    BattleTeam& team = f.Team(0, 0);
    BattleVehicle& v = f.VehicleOf(0, 0);
    f.units.battle.battlePhase = true;  // deployment is over: radio messages go out
    team.waypointCount = 1;  // no second waypoint: the order tiles stay at the team
    team.waypoints[1].tile = 77;
    const int tile = team.tile;
    BattleTeam* record = DetachLostVehicle(v);
    ASSERT_NE(record, &team);
    EXPECT_EQ(record->status, kTeamAbandonedVehicle);
    EXPECT_EQ(record->spotted, 4);
    EXPECT_EQ(record->originTeam, team.id);
    EXPECT_EQ(record->memberCount, 0);
    EXPECT_EQ(v.ownerTeam, record->id);
    EXPECT_TRUE(v.damage & kDamageAbandoned);
    EXPECT_EQ(team.lostVehicle, v.index);
    EXPECT_EQ(TeamVehicleIndex(team), -1);
    EXPECT_EQ(team.teamClass, 3);
    EXPECT_EQ(team.currentOrder.kind, 2);
    EXPECT_EQ(team.currentOrder.tile, tile);
    EXPECT_EQ(team.aiOrder.tile, tile);
    EXPECT_EQ(f.hooks.Count("ai.retreat"), 4);
    EXPECT_EQ(f.hooks.Count("radio 0/0 channel 2 cue 1"), 1);
    // A second loss makes no second record.
    const int inUse = TeamsInUse(0);
    EXPECT_EQ(DetachLostVehicle(v), record);
    EXPECT_EQ(TeamsInUse(0), inUse);
}

TEST(BoardingTest, WithoutAFreeRecordTheTeamStillLeaves) {
    BattleFixture f;
    f.AddTeam(0, kTHalftrack);
    f.AddTeam(0, kTRifleSquad);
    f.Build();
    f.Place(0, 0, 5 * 12 + 5);
    f.Place(0, 1, 8 * 12 + 5);
    ASSERT_TRUE(BoardTeamOnto(f.Team(0, 1), f.Team(0, 0)));
    for (int i = 0; i < TeamSlotCount(0); ++i)
        if (f.Team(0, i).data.teamType == -1) f.Team(0, i).data.teamType = kTRifleSquad;
    BattleVehicle& v = f.VehicleOf(0, 0);
    EXPECT_EQ(DetachLostVehicle(v), &f.Team(0, 0));
    EXPECT_EQ(v.ownerTeam, 0);
    EXPECT_EQ(f.Team(0, 1).carried, 0);  // the riders got off
}

TEST(BoardingTest, SettingACrewmanDownAtOnceTiresHimUpToTheScaleTop) {
    // Condition 256: COM_ScaleByStat(30, 256, 64) = 30; the duration scale
    // adds load x 30 / (256 / 5 + 1) = load x 30 / 52. Exertion stops at 511.
    struct Case {
        int load, before, after;
    };
    const Case cases[] = {{0, 0, 30}, {52, 0, 60}, {0, 481, 511}, {0, 500, 511}, {52, 470, 511}};
    for (const Case& c : cases) {
        BattleFixture f;
        f.AddTeam(0, kTHalftrack);
        f.Build();
        f.Place(0, 0, 5 * 12 + 5);
        BattleVehicle& v = f.VehicleOf(0, 0);
        BattleSoldier& s = *FindSoldier(0, v.seats[kSeatDriver]);
        s.data.attributeA = 256;
        s.load[1] = static_cast<int16_t>(c.load);
        s.exertion = static_cast<int16_t>(c.before);
        SetCrewBesideVehicle(v, s, kSeatDriver, 1, 0);
        EXPECT_EQ(s.exertion, c.after) << c.load << " " << c.before;
    }
}
