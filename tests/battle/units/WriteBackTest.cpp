// Writing a battle back into the rosters: survivors, the fallen and the
// captured, riders, vehicles kept or lost, wrecks, and the rosters'
// cross-references after a full round trip.
#include <gtest/gtest.h>

#include "../BattleFixture.h"
#include "battle/units/Boarding.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/TeamMembership.h"
#include "battle/units/TeamRules.h"
#include "battle/units/VehicleDamage.h"
#include "battle/units/WriteBack.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "state/RosterInvariants.h"

using namespace battletest;

namespace {
void WriteBack(BattleFixture& f, int side) {
    RestoreTeamsAfterBattle(side);
    ASSERT_EQ(WriteBackBattleVehicles(side, &f.rosters[side], 0, nullptr), 1);
    ASSERT_EQ(WriteBackBattleTeams(side, &f.rosters[side]), 1);
    std::string why;
    EXPECT_TRUE(CheckRosterInvariants(f.rosters[side], &why)) << why;
}

struct Company {
    BattleFixture f{16, 16};
    Company() {
        GameStateHolder::Current()->battle.mapIndex = 0;
        f.AddTeam(0, kTRifleSquad);  // 0
        f.AddTeam(0, kTTank);        // 1
        f.AddTeam(0, kTHalftrack);   // 2
        f.AddTeam(0, kTMGTeam);      // 3
        f.AddTeam(0, kTTank);        // 4
        f.Build();
        f.Place(0, 0, 3 * 16 + 3);
        f.Place(0, 1, 3 * 16 + 8);
        f.Place(0, 2, 8 * 16 + 3);
        f.Place(0, 3, 8 * 16 + 8);
        f.Place(0, 4, 12 * 16 + 12);
    }
};

int WreckEntries() {
    const GameState* gs = GameStateHolder::Current();
    int n = 0;
    for (int i = 0; i < gs->campaign.changeCount[0]; ++i) {
        const MapChangeEntry& e = gs->campaign.changeLog[0][static_cast<size_t>(i)];
        if (e.LowBits() == 7 && e.Value3() == -1) ++n;  // variant 255, (type, direction, -1)
    }
    return n;
}
}  // namespace

TEST(WriteBackTest, ARoundTripKeepsTheRosterWhole) {
    Company c;
    BattleFixture& f = c.f;
    // The squad rides on the half-track; a wounded man, a dead one, a
    // surrendered one; the first tank knocked out; the MG team's gun damaged.
    ASSERT_TRUE(BoardTeamOnto(f.Team(0, 0), f.Team(0, 2)));
    BattleTeam& squad = f.Team(0, 0);
    BattleSoldier& wounded = SoldierAt(0, squad.ridersAway[1]);
    BattleSoldier& dead = SoldierAt(0, squad.ridersAway[2]);
    BattleSoldier& captured = f.Member(0, 3, 2);
    wounded.health = kHealthWounded;
    SetSoldierCasualtyState(*SoldierTeam(dead), dead, kHealthKilled, 0);
    SurrenderSoldier(captured, nullptr, true);
    ApplyVehicleDamage(f.VehicleOf(0, 1), 0, kDamageKnockedOut, true);
    BattleVehicle& second = f.VehicleOf(0, 4);
    ApplyVehicleDamage(second, 1, 2, true);
    const int damagedGun = [&] {
        for (int g = 0; g < 3; ++g)
            if (const WeaponInstance* w = FindWeaponInstance(second.mount[1].weapons[g]))
                if (w->state & kWeaponDestroyed) return g;
        return -1;
    }();
    WriteBack(f, 0);
    Roster& r = f.rosters[0];
    EXPECT_EQ(r.SoldierEntry(dead.id)->soldierType, -1);
    EXPECT_EQ(r.SoldierEntry(captured.id)->soldierType, -1);
    EXPECT_EQ(r.SoldierEntry(wounded.id)->health, kHealthWounded);
    EXPECT_NE(r.FindTeamOfSoldier(wounded.id), -1);  // the wounded man keeps his place
    // Vehicles keep their indices: the knocked-out tank stays as type -1.
    ASSERT_EQ(r.VehicleCount(), 3);
    EXPECT_EQ(r.VehicleEntry(0)->vehicleType, -1);
    EXPECT_EQ(r.VehicleEntry(2)->vehicleType, kVTank);
    ASSERT_NE(damagedGun, -1);
    EXPECT_EQ(r.VehicleEntry(2)->gunDamage[3 + damagedGun], 1);
    // The tank crew kept no vehicle; a wreck was logged.
    for (int t = 0; t < r.TeamCount(); ++t) {
        if (r.TeamEntry(t)->teamType == kTTank && r.TeamEntry(t)->vehicle != kNoVehicle) {
            EXPECT_NE(r.TeamEntry(t)->vehicle, 0);
        }
    }
    EXPECT_EQ(WreckEntries(), 1);
}

TEST(WriteBackTest, ATeamKeepsNoVehicleTheRosterHoldsOnlyAsAPlaceHolder) {
    // The first tank knocked out (or lost in the ground) while its crew kept
    // it, as when no free team record was left for the wreck: the roster
    // keeps entry 0 as type -1, and the crew's roster team names no vehicle.
    struct Case {
        int damage, ground;
    };
    const Case cases[] = {{kDamageKnockedOut, 0}, {0, 4}};
    for (const Case& c : cases) {
        Company co;
        BattleFixture& f = co.f;
        BattleVehicle& v = f.VehicleOf(0, 1);
        v.damage = static_cast<uint8_t>(c.damage);
        v.groundState = c.ground;
        const int crewman = f.Member(0, 1, 0).id;
        WriteBack(f, 0);
        Roster& r = f.rosters[0];
        EXPECT_EQ(r.VehicleEntry(0)->vehicleType, -1);
        const int team = r.FindTeamOfSoldier(crewman);
        ASSERT_NE(team, -1);
        EXPECT_EQ(r.TeamEntry(team)->vehicle, kNoVehicle) << c.damage << " " << c.ground;
        EXPECT_EQ(r.TeamEntry(team)->teamType, kTTank);
    }
}

TEST(WriteBackTest, AKnockedOutTankWithNoRoomLeavesNoWreck) {
    Company c;
    BattleFixture& f = c.f;
    const int tile = f.VehicleOf(0, 1).tile;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) f.map.FillTile(tile + dy * 16 + dx, maptest::kWater);
    // The wreck elements the knock-out lays are no better.
    for (int& cost : f.map.map.elements[16].classCost) cost = 0;
    f.map.Derive();
    ApplyVehicleDamage(f.VehicleOf(0, 1), 0, kDamageKnockedOut, true);
    WriteBack(f, 0);
    EXPECT_EQ(WreckEntries(), 0);
    EXPECT_EQ(f.rosters[0].VehicleEntry(0)->vehicleType, -1);  // still listed
}

TEST(WriteBackTest, SurrenderedTeamsAndTeamsPastSlotTwentyAreNotWritten) {
    BattleFixture f;
    for (int i = 0; i < 22; ++i) f.AddTeam(0, kTMGTeam);
    f.Build();
    SurrenderTeam(f.Team(0, 0), nullptr);
    WriteBack(f, 0);
    EXPECT_EQ(f.rosters[0].TeamCount(), 20);  // slot 0 lost everyone, slot 21 never in battle
    for (int k = 0; k < 3; ++k) EXPECT_EQ(f.rosters[0].SoldierEntry(k)->soldierType, -1);
}
