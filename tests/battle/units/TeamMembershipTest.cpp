// Soldiers joining and leaving teams: detaching, casualties, leaders lost,
// empty teams, surrender.
#include <gtest/gtest.h>

#include "../BattleFixture.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/TeamMembership.h"
#include "battle/units/TeamRules.h"

using namespace battletest;

namespace {
// Shared set-up for most tests here: side 0 has a rifle squad of five (team 0) and an MG team of
// three (team 1), and side 1 has one rifle squad. Teams are numbered per side in the order they
// are added.
struct TwoSquads {
    BattleFixture f;
    TwoSquads() {
        f.AddTeam(0, kTRifleSquad);
        f.AddTeam(0, kTMGTeam);
        f.AddTeam(1, kTRifleSquad);
        f.Build();
    }
};
}  // namespace

TEST(TeamMembershipTest, AddingNeverOverwritesATakenSlot) {
    TwoSquads q;
    BattleTeam& mg = q.f.Team(0, 1);
    BattleSoldier& stranger = q.f.Member(0, 0, 1);
    const int occupant = mg.data.members[1];
    // The soldier is taken off the squad's list by hand first, so that only the MG team lists him
    // after the join.
    q.f.Team(0, 0).data.members[1] = -1;
    stranger.teamSlot = 1;  // its old slot number, taken in the MG team
    ASSERT_TRUE(AddSoldierToTeam(mg, stranger));
    EXPECT_EQ(mg.data.members[1], occupant);
    EXPECT_EQ(mg.data.members[3], stranger.id);  // the first free slot
    EXPECT_EQ(stranger.teamSlot, 3);
    EXPECT_EQ(stranger.team, mg.id);
}

TEST(TeamMembershipTest, DetachingWithoutAFreeRecordChangesNothing) {
    TwoSquads q;
    // A team type of -1 marks a free record, so giving each one a type leaves the detachment
    // nowhere to go.
    for (int i = 0; i < TeamSlotCount(0); ++i)
        if (q.f.Team(0, i).data.teamType == -1) q.f.Team(0, i).data.teamType = kTRifleSquad;
    BattleTeam& squad = q.f.Team(0, 0);
    BattleSoldier& s = q.f.Member(0, 0, 2);
    // The refusal has to come before the first change. A squad slot already cleared at this point
    // would leave the soldier in no team.
    EXPECT_EQ(DetachSoldierAsTeam(squad, s), nullptr);
    EXPECT_EQ(squad.data.members[2], s.id);
    EXPECT_EQ(squad.ridersAway[2], -1);
    EXPECT_EQ(s.team, squad.id);
}

TEST(TeamMembershipTest, ADetachedSoldierTakesTheWholeRoute) {
    TwoSquads q;
    BattleTeam& squad = q.f.Team(0, 0);
    squad.waypointCount = 128;
    // Each tile number equals its index, so a shifted copy or one that stops early shows up in the
    // last entry.
    for (int w = 0; w < kWaypoints; ++w) squad.waypoints[w] = Waypoint{static_cast<int16_t>(w), 5, 2};
    squad.originTeam = -1;
    BattleSoldier& s = q.f.Member(0, 0, 3);
    s.kind = kKindSurrendered;
    BattleTeam* n = DetachSoldierAsTeam(squad, s);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->status, kTeamSurrendered);
    EXPECT_EQ(n->originTeam, squad.id);
    EXPECT_EQ(n->memberCount, 1);
    // The lone soldier keeps slot 3 instead of moving to slot 0, so a team can have empty slots
    // before its first member.
    EXPECT_EQ(n->data.members[3], s.id);
    EXPECT_EQ(squad.ridersAway[3], s.id);  // the old team still lists it
    EXPECT_EQ(squad.data.members[3], -1);
    EXPECT_EQ(n->waypointCount, 128);
    EXPECT_EQ(n->waypoints[127].tile, 127);  // all 128 entries, the last one too
    EXPECT_EQ(q.f.hooks.Count("net.team-full 0/" + std::to_string(n->id)), 1);
}

TEST(TeamMembershipTest, WoundsAndCasualties) {
    TwoSquads q;
    BattleTeam& squad = q.f.Team(0, 0);
    BattleSoldier& s = q.f.Member(0, 0, 2);
    // A wound returns false although it changes the health, and the squad keeps its five members.
    // The kill below returns true and lowers the count to 4.
    EXPECT_FALSE(SetSoldierCasualtyState(squad, s, kHealthWounded, 0));
    EXPECT_EQ(s.health, kHealthWounded);
    EXPECT_FALSE(SetSoldierCasualtyState(squad, s, kHealthWounded, 0));  // wounded again: nothing
    EXPECT_TRUE(SetSoldierCasualtyState(squad, s, kHealthKilled, 0));
    EXPECT_EQ(s.data.attributeA, 0);
    EXPECT_EQ(squad.memberCount, 4);
    EXPECT_EQ(q.f.hooks.Count("casualty 0/" + std::to_string(s.id) + " health 2->4"), 1);
    EXPECT_FALSE(SetSoldierCasualtyState(squad, s, kHealthKilled, 0));
}

TEST(TeamMembershipTest, LosingALeader) {
    struct Case {
        int rank, health, cue;  // cue -1: no message
    };
    // The rank picks the cue. The rank 6 row uses health 3 instead of 4 (killed), so a leader can
    // be lost without dying.
    const Case cases[] = {{1, 4, -1}, {2, 4, 12}, {4, 4, 13}, {6, 3, 14}, {9, 4, 15}};
    for (const Case& c : cases) {
        TwoSquads q;
        BattleTeam& squad = q.f.Team(0, 0);
        BattleSoldier& leader = q.f.Member(0, 0, 0);
        ASSERT_EQ(squad.leader, leader.id);
        // The rank is changed only after the build has chosen the leader, so the choice itself
        // does not depend on the row.
        leader.data.rank = static_cast<uint8_t>(c.rank);
        q.f.units.battle.battlePhase = true;  // deployment is over: radio messages go out
        q.f.hooks.log.clear();
        SetSoldierCasualtyState(squad, leader, c.health, 0);
        const int messages = q.f.hooks.Count("radio 0/0 channel 1");
        if (c.cue < 0) {
            EXPECT_EQ(messages, 0) << c.rank;
            EXPECT_EQ(q.f.hooks.Count("order.end"), 0) << c.rank;
        } else {
            EXPECT_EQ(q.f.hooks.Count("radio 0/0 channel 1 cue " + std::to_string(c.cue)), 1) << c.rank;
            // The message and the end of the order go together: rank 1 gives neither, the higher
            // ranks tested give both.
            EXPECT_EQ(q.f.hooks.Count("order.end 0/0 reason 2"), 1) << c.rank;
        }
    }
}

TEST(TeamMembershipTest, AnEmptiedTeamCallsOut) {
    TwoSquads q;
    BattleTeam& mg = q.f.Team(0, 1);
    // The count reaches 0 only with the third death. The call and the release are each logged
    // once, so they belong to the emptied team and not to each casualty.
    for (int k = 0; k < 3; ++k) SetSoldierCasualtyState(mg, q.f.Member(0, 1, k), kHealthKilled, 0);
    EXPECT_EQ(mg.memberCount, 0);
    EXPECT_EQ(q.f.hooks.Count("voice 39 0/1"), 1);
    EXPECT_EQ(q.f.hooks.Count("order.release 0/1"), 1);
}

TEST(TeamMembershipTest, AVehicleTeamWithoutCrewLeavesItsVehicle) {
    BattleFixture f;
    f.AddTeam(0, kTTank);
    f.Build();
    BattleTeam& tank = f.Team(0, 0);
    BattleVehicle& v = f.VehicleOf(0, 0);
    for (int k = 0; k < 4; ++k) SetSoldierCasualtyState(tank, f.Member(0, 0, k), kHealthKilled, 0);
    EXPECT_EQ(tank.status, kTeamDestroyed);
    // Damage is a set of bits, so the test masks out the one it needs. Nothing hit the vehicle
    // here; losing all four crewmen is enough to set it.
    EXPECT_TRUE(v.damage & kDamageAbandoned);
}

TEST(TeamMembershipTest, NearbyFriendsSurrenderWithATeamUnlessOneIsSteady) {
    struct SimFaces final : UnitSimServices {
        int FacedEnemy(int, int) override { return 0; }
    };
    for (bool steady : {false, true}) {
        BattleFixture f;
        f.AddTeam(0, kTRifleSquad);
        f.AddTeam(0, kTMGTeam);
        f.AddTeam(0, kTRifleSquad);
        f.AddTeam(1, kTRifleSquad);
        f.Build();
        SimFaces sim;
        InstallUnitHooks(UnitHookSet{nullptr, nullptr, nullptr, nullptr, &sim, nullptr, nullptr});
        // The teams stand on neighbouring tiles 65, 66 and 67 with equal values, so the
        // suppression level set below is the only difference between the two passes.
        for (int i = 0; i < 3; ++i) {
            f.Place(0, i, 5 * 12 + 5 + i);
            BattleTeam& t = f.Team(0, i);
            t.flags |= 0x4;  // under fire
            SetTeamSuppressionLevel(&t, 3);
            t.teamMorale = 100;
            t.averageMorale = 90;
        }
        // Team 2 alone is steady, yet team 1 must stay in play as well. All neighbours therefore
        // have to be checked before the first one surrenders.
        if (steady) SetTeamSuppressionLevel(&f.Team(0, 2), 1);
        EXPECT_EQ(CheckTeamSurrender(f.Team(0, 0), f.Team(0, 0).tile, 0), !steady);
        EXPECT_EQ(f.Team(0, 0).status, kTeamInPlay);  // the team itself is not surrendered here
        EXPECT_EQ(f.Team(0, 1).status, steady ? kTeamInPlay : kTeamSurrendered);
        EXPECT_EQ(f.Team(0, 2).status, steady ? kTeamInPlay : kTeamSurrendered);
        // sim is destroyed before f, so the fixture's own hooks go back in while sim still exists.
        // Otherwise the installed set would point to a dead object.
        f.hooks.Install();
    }
}
