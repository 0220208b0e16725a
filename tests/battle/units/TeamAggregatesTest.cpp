// Team aggregates: dissolved and destroyed teams, command from other teams,
// firepower and its collapse message, strength, and the side's morale baseline.
#include <gtest/gtest.h>

#include "../BattleFixture.h"
#include "battle/units/TeamAggregates.h"
#include "battle/units/TeamRules.h"

using namespace battletest;

TEST(TeamAggregatesTest, GoneMembersDissolveAKnockedOutVehicleDestroys) {
    {
        BattleFixture f;
        f.AddTeam(0, kTMGTeam);
        f.Build();
        for (int k = 0; k < 3; ++k) f.Member(0, 0, k).kind = kKindGone;
        UpdateTeamAggregates(f.Team(0, 0));
        EXPECT_EQ(f.Team(0, 0).status, kTeamEliminated);  // dissolved, not destroyed
        EXPECT_EQ(f.Team(0, 0).memberCount, 0);
    }
    {
        BattleFixture f;
        f.AddTeam(0, kTTank);
        f.Build();
        f.VehicleOf(0, 0).damage = kDamageKnockedOut;
        UpdateTeamAggregates(f.Team(0, 0));
        EXPECT_EQ(f.Team(0, 0).status, kTeamDestroyed);
        EXPECT_EQ(f.Team(0, 0).spotted, 2);
    }
}

TEST(TeamAggregatesTest, LeaderRankClass) {
    struct Case {
        int teamClass, rank, value;
    };
    const Case cases[] = {{0, 3, 5}, {1, 4, 6}, {2, 7, 7}, {40, 8, 8}, {11, 2, 1}, {11, 3, 2}, {22, 4, 3}, {22, 9, 4}, {5, -1, 1}};
    for (const Case& c : cases) EXPECT_EQ(GetLeaderRankClass(c.teamClass, c.rank), c.value) << c.teamClass << " " << c.rank;
}

TEST(TeamAggregatesTest, CommandComesFromTheRightKindOfLeaderInRange) {
    // The MG team (class 11, own value from a rank-1 leader: none here) takes
    // the squad's value (class 0, leader rank 4: 6) within range 40.
    struct Case {
        int leaderKind, distanceTiles, mgClass, expected;
    };
    const Case cases[] = {
        {1, 2, 11, 6},   // kind 1 leads foot teams; 2 tiles = 16 half-elements
        {5, 2, 11, 0},   // kind 5 leads only crew-inside vehicle teams
        {1, 6, 11, 0},   // 48 half-elements: out of range (40)
        {1, 2, 3, 0},    // class-3 teams use only their own
    };
    for (const Case& c : cases) {
        BattleFixture f(16, 16);
        f.AddTeam(0, kTRifleSquad);
        f.AddTeam(0, kTMGTeam);
        f.Build();
        f.Place(0, 0, 5 * 16 + 5);
        f.Place(0, 1, 5 * 16 + 5 + c.distanceTiles);
        BattleTeam& squad = f.Team(0, 0);
        BattleTeam& mg = f.Team(0, 1);
        squad.tile = 5 * 16 + 5;
        squad.element = 5;
        mg.tile = static_cast<int16_t>(5 * 16 + 5 + c.distanceTiles);
        mg.element = 5;
        FindSoldier(0, squad.leader)->kind = static_cast<int16_t>(c.leaderKind);
        UpdateTeamOwnCommandValue(squad);
        mg.teamClass = c.mgClass;
        mg.leader = -1;
        UpdateTeamOwnCommandValue(mg);
        UpdateTeamCommandLink(mg);
        EXPECT_EQ(mg.commandInForce, c.expected) << c.leaderKind << " " << c.distanceTiles << " " << c.mgClass;
    }
}

TEST(TeamAggregatesTest, AFirepowerCollapseIsReportedUnderOrder14Only) {
    struct Case {
        int before, order;
        bool empty;  // all rounds gone: firepower 0
        int messages;
    };
    const Case cases[] = {{129, 14, true, 1}, {128, 14, true, 0}, {129, 7, true, 0}, {129, 14, false, 0}};
    for (const Case& c : cases) {
        BattleFixture f;
        f.AddTeam(0, kTRifleSquad);
        f.Build();
        BattleTeam& t = f.Team(0, 0);
        if (c.empty)
            for (int k = 0; k < 5; ++k)
                for (int slot = 0; slot < kWeaponSlots; ++slot) {
                    f.Member(0, 0, k).weapons[slot] = -1;
                }
        t.firepower = static_cast<int16_t>(c.before);
        t.currentOrder.kind = c.order;
        f.units.battle.battlePhase = true;  // deployment is over: radio messages go out
        f.hooks.log.clear();
        UpdateTeamMorale(t);
        EXPECT_EQ(f.hooks.Count("radio 0/0 channel 4 cue 23"), c.messages) << c.before << " " << c.order << c.empty;
    }
}

TEST(TeamAggregatesTest, FootFirepowerWeighsTheSlots) {
    // Threshold 128 keeps every round. A rifleman: 5 rifle rounds in stock
    // and a load of 5 (L 5, D 1): (5 x 5 + 5) x 20 = 600 for slot 0, two
    // grenades x 3 = 6 for slot 3: 606. The leader: (3 x 5 + 5) x 20 = 400,
    // a pistol with 1 round in stock and a load of 8: 8 + 8 = 16, one grenade
    // 3: 419. The squad: 4 x 606 + 419 = 2843.
    BattleFixture f;
    f.AddTeam(0, kTRifleSquad);
    f.Build();
    TeamTypeRecord& type = GameTypeTables().teams[0][kTRifleSquad];
    type.referenceFirepower = 2843;
    EXPECT_EQ(ComputeTeamFirepower(f.Team(0, 0)), 512);
    type.referenceFirepower = 2 * 2843;
    EXPECT_EQ(ComputeTeamFirepower(f.Team(0, 0)), 256);
    // Two missing members are made up from the others' non-slot-0 values:
    // (5 - 3) x (sum - slot-0 sum) / 3.
    f.Team(0, 0).memberCount = 3;
    type.referenceFirepower = 2843 + 2 * (2843 - 2800) / 3;
    EXPECT_EQ(ComputeTeamFirepower(f.Team(0, 0)), 512);
    // A soldier type whose reference ammunition value is 0 is read as 1.
    GameTypeTables().soldiers[kSRifleman].ammoValue = 0;
    ComputeTeamFirepower(f.Team(0, 0));
    EXPECT_EQ(f.Member(0, 0, 1).ammoLevel, 512);
}

TEST(TeamAggregatesTest, StrengthWithoutWeightIsZero) {
    BattleFixture f;
    f.AddTeam(0, kTMGTeam);
    f.Build();
    BattleTeam& t = f.Team(0, 0);
    t.firepower = 300;
    EXPECT_EQ(GetTeamStrength(t, false), TeamTypeAt(0, kTMGTeam).value);
    for (int16_t& role : GameTypeTables().teams[0][kTMGTeam].memberRole) role = 7;  // no weighed place
    EXPECT_EQ(GetTeamStrength(t, false), 0);
}

TEST(TeamAggregatesTest, SideMoraleBaseline) {
    BattleFixture f;
    f.AddTeam(0, kTRifleSquad);
    f.AddTeam(0, kTTank);
    f.Build();
    f.Team(0, 0).teamMorale = 300;
    f.Team(0, 1).teamMorale = 150;
    // The tank (crew inside, with its vehicle) weighs 2.
    EXPECT_EQ(UpdateSideAverageMorale(0), (300 + 2 * 150) / 3);
    f.Team(0, 0).teamMorale = 1;
    f.Team(0, 1).teamMorale = 1;
    EXPECT_EQ(UpdateSideAverageMorale(0), 2);  // an average of 1 or less reads 2
    EXPECT_EQ(CurrentBattleUnits().sides[0].moraleBaseline, 2);
    EXPECT_EQ(UpdateSideAverageMorale(1), 0);  // no team weighed
    EXPECT_EQ(CurrentBattleUnits().sides[1].moraleBaseline, 1);
    // A loss equal to the baseline does nothing.
    f.Team(0, 0).teamMorale = f.Team(0, 1).teamMorale = 200;
    UpdateSideAverageMorale(0);
    EXPECT_FALSE(ApplySideMoraleLoss(0, 0, 200));
    EXPECT_EQ(f.Team(0, 0).teamMorale, 200);
    EXPECT_TRUE(ApplySideMoraleLoss(0, 0, 100));
    EXPECT_EQ(f.Team(0, 0).teamMorale, 200 - 200 * 256 / 512);
}
