// The team record: its cleared state, the member walk, the position from its
// members, the readiness code, the icon and the map-exit test.
#include <gtest/gtest.h>

#include "../BattleFixture.h"
#include "battle/units/TeamRules.h"
#include "state/CampaignRules.h"

using namespace battletest;

namespace {
// Element coordinates to a tile and element of the fixture's 12-wide map.
void PutAt(BattleSoldier& s, int x, int y) {
    s.tile = static_cast<int16_t>((y / 4) * 12 + x / 4);
    s.element = static_cast<uint8_t>((y % 4) * 4 + x % 4);
}
int X(const BattleTeam& t) { return (t.tile % 12) * 4 + t.element % 4; }
int Y(const BattleTeam& t) { return (t.tile / 12) * 4 + t.element / 4; }

// A built rifle squad whose members 2..4 are out of the walk (killed).
struct SquadOfTwo {
    BattleFixture f;
    BattleTeam* team;
    SquadOfTwo() {
        f.AddTeam(0, kTRifleSquad);
        f.Build();
        team = &f.Team(0, 0);
        for (int k = 2; k < 5; ++k) f.Member(0, 0, k).health = kHealthKilled;
        team->gunner = -1;
    }
};
}  // namespace

TEST(TeamRulesTest, ClearedRecord) {
    BattleFixture f;
    f.AddTeam(0, kTRifleSquad);
    f.Build();
    InitBattleTeam(3, 0);
    const BattleTeam& t = f.Team(0, 3);
    EXPECT_EQ(t.id, 3);
    EXPECT_EQ(t.teamClass, -1);
    EXPECT_EQ(t.status, kTeamUnused);
    EXPECT_EQ(t.data.teamType, -1);
    EXPECT_EQ(t.data.vehicle, kNoVehicle);
    EXPECT_STREQ(t.data.name, "Unknown");
    for (int k = 0; k < kMemberSlots; ++k) {
        EXPECT_EQ(t.data.members[k], -1);
        EXPECT_EQ(t.ridersAway[k], -1);
    }
    EXPECT_EQ(t.leader, -1);
    EXPECT_EQ(t.gunner, -1);
    EXPECT_EQ(t.originTeam, -1);
    EXPECT_EQ(t.lostVehicle, -1);
    for (const TeamOrder* o : {&t.currentOrder, &t.orderedCommand, &t.aiOrder, &t.orderedCommandCopy}) {
        EXPECT_EQ(o->kind, 11);
        EXPECT_EQ(o->tile, 0);
        EXPECT_EQ(o->targetTeam, -1);
    }
    EXPECT_EQ(t.lastSeenTile, -1);
    EXPECT_EQ(t.lastSeenElement, 255);
    EXPECT_EQ(t.lastSeenTime, -1);
}

TEST(TeamRulesTest, MemberWalkKeepsSurrenderedButNotTheFallenOrGone) {
    BattleFixture f;
    f.AddTeam(0, kTRifleSquad);
    f.Build();
    f.Member(0, 0, 0).kind = kKindSurrendered;
    f.Member(0, 0, 1).health = kHealthIncapacitated;
    f.Member(0, 0, 2).health = kHealthKilled;
    f.Member(0, 0, 3).kind = kKindGone;
    f.Member(0, 0, 4).kind = kKindPrisoner;
    uint8_t cursor = 0;
    const BattleSoldier* first = NextActiveTeamMember(f.Team(0, 0), &cursor);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->id, f.Member(0, 0, 0).id);
    EXPECT_EQ(NextActiveTeamMember(f.Team(0, 0), &cursor), nullptr);
    EXPECT_GE(cursor, 16);
}

TEST(TeamRulesTest, TheLeaderAndTheGunnerCountTwiceInThePosition) {
    // Member 0 at x 4, member 1 at x 7. Counted once each the mean is 5 and
    // member 0 is nearer; with member 1 as leader (or gunner) counting twice
    // the mean is (4 + 14) / 3 = 6 and member 1's spot wins.
    SquadOfTwo s;
    PutAt(s.f.Member(0, 0, 0), 4, 4);
    PutAt(s.f.Member(0, 0, 1), 7, 4);
    struct Case {
        bool leader, gunner;
        int expectedX;
    };
    for (const Case c : {Case{false, false, 4}, Case{true, false, 7}, Case{false, true, 7}}) {
        s.team->leader = c.leader ? s.f.Member(0, 0, 1).id : -1;
        s.team->gunner = c.gunner ? s.f.Member(0, 0, 1).id : -1;
        UpdateTeamPosition(*s.team, false);
        EXPECT_EQ(X(*s.team), c.expectedX) << c.leader << c.gunner;
        EXPECT_EQ(Y(*s.team), 4);
    }
}

TEST(TeamRulesTest, RoutedTeamsAndSpecialMembersTakeTheFirstMember) {
    SquadOfTwo s;
    PutAt(s.f.Member(0, 0, 0), 0, 0);
    PutAt(s.f.Member(0, 0, 1), 9, 9);
    s.f.Member(0, 0, 0).moraleState = 1;
    s.f.Member(0, 0, 1).moraleState = 1;
    UpdateTeamPosition(*s.team, false);
    EXPECT_EQ(X(*s.team), 0);
    EXPECT_EQ(Y(*s.team), 0);
    // A counted member of kind 4 makes the first able member the position.
    s.f.Member(0, 0, 0).moraleState = 4;
    s.f.Member(0, 0, 1).moraleState = 4;
    s.f.Member(0, 0, 1).kind = kKindSpecial;
    s.team->leader = s.f.Member(0, 0, 1).id;
    UpdateTeamPosition(*s.team, false);
    EXPECT_EQ(X(*s.team), 0);
}

TEST(TeamRulesTest, ReadinessCode) {
    BattleFixture f;
    f.AddTeam(0, kTRifleSquad);
    f.Build();
    BattleTeam& t = f.Team(0, 0);
    struct Case {
        int orderKind, suppression, command, expected;
    };
    const Case cases[] = {
        {2, 3, 5, 4},   // a retreat order outranks suppression
        {4, 2, 5, 1},
        {4, 1, 0, 2},
        {4, 1, 5, 0},
        {11, 0, 5, 0},
        {7, 0, 5, 3},
    };
    for (const Case& c : cases) {
        t.currentOrder.kind = c.orderKind;
        SetTeamSuppressionLevel(&t, c.suppression);
        t.commandInForce = static_cast<int16_t>(c.command);
        EXPECT_EQ(GetTeamReadinessCode(t), c.expected) << c.orderKind << " " << c.suppression << " " << c.command;
    }
}

TEST(TeamRulesTest, IconByClass) {
    BattleTeam t;
    const std::pair<int, int> cases[] = {{0, 1}, {40, 1}, {1, 5}, {25, 5}, {38, 5}, {2, 4}, {6, 7},  {12, 3},
                                         {39, 3}, {13, 2}, {18, 2}, {19, 8}, {21, 8}, {26, 6}, {36, 6}, {11, 9}};
    for (const auto& [cls, icon] : cases) {
        t.teamClass = cls;
        t.side = 0;
        EXPECT_EQ(GetTeamIconIndex(&t, false), icon) << cls;
        t.side = 1;
        EXPECT_EQ(GetTeamIconIndex(&t, false), icon + 10) << cls;
    }
    EXPECT_EQ(GetTeamIconIndex(&t, true), 10);
    EXPECT_EQ(GetTeamIconIndex(nullptr, false), -1);
}

TEST(TeamRulesTest, PrisonersLeaveThroughTheCaptorsRectangle) {
    BattleFixture f;
    f.AddTeam(0, kTMGTeam);
    f.Build();
    f.SetDeployRectangle(0, 0, 2, 0, 11);   // side 0: columns 0..2
    f.SetDeployRectangle(1, 9, 11, 0, 11);  // side 1: columns 9..11
    BattleTeam& t = f.Team(0, 0);
    const int westTile = 5 * 12 + 1, eastTile = 5 * 12 + 10;
    EXPECT_FALSE(CanTeamExitAt(t, westTile));  // able members cannot leave
    for (int k = 0; k < 3; ++k) f.Member(0, 0, k).moraleState = 1;
    EXPECT_TRUE(CanTeamExitAt(t, westTile));
    EXPECT_FALSE(CanTeamExitAt(t, eastTile));
    for (int k = 0; k < 3; ++k) f.Member(0, 0, k).kind = kKindSurrendered;
    EXPECT_FALSE(CanTeamExitAt(t, westTile));
    EXPECT_TRUE(CanTeamExitAt(t, eastTile));
    // With a diagonal entry only the rectangle's border tiles of the map count.
    gCampaignRules.entryDirection[1] = 3;
    EXPECT_FALSE(CanTeamExitAt(t, eastTile));
    EXPECT_TRUE(CanTeamExitAt(t, 5 * 12 + 11));
}

TEST(TeamRulesTest, DisabledAndManning) {
    BattleFixture f;
    f.AddTeam(0, kTTank);
    f.AddTeam(0, kTRifleSquad);
    f.Build();
    BattleTeam& tank = f.Team(0, 0);
    EXPECT_FALSE(IsTeamDisabled(tank));
    f.VehicleOf(0, 0).damage = kDamageGunDamaged;
    EXPECT_FALSE(IsTeamDisabled(tank));  // at most a damaged gun
    f.VehicleOf(0, 0).damage = kDamageGunDestroyed;
    EXPECT_TRUE(IsTeamDisabled(tank));
    BattleTeam& squad = f.Team(0, 1);
    EXPECT_EQ(GetTeamManningValue(squad), 511);  // 5 of 5
    squad.memberCount = 2;                       // 2 of 5: 204 on the 512 scale, in the band up to 205
    EXPECT_EQ(GetTeamManningValue(squad), 229);
}

TEST(TeamRulesTest, FacingFromTheOrderTheThreatsOrThePreferredFacing) {
    // The team stands at tile (5, 5), element 5. Threat bits come from the
    // team's threatened- and spotted-direction masks (the fixture's control
    // cells carry none).
    struct Case {
        const char* what;
        int orderKind, orderTile, orderElement;
        uint8_t threatened, spotted;
        uint8_t preferred;
        uint8_t enemyEntry;
        int facing;
    };
    const int here = 5 * 12 + 5;
    const Case cases[] = {
        // A move to its own spot: toward the order's tile (5, 2), north.
        {"toward the order's tile", 14, 2 * 12 + 5, 5, 0, 0, 6, 2, 0},
        // Already on the order's tile (another element of it): the order gives no facing.
        {"on the order's tile", 14, here, 15, 0, 0, 6, 2, 6},
        {"another order kind", 4, 2 * 12 + 5, 5, 0, 0, 6, 2, 6},
        {"the preferred facing among the threats", 11, 0, 0, 0x10, 0x04, 4, 2, 4},
        // From the enemy's entry direction clockwise to the first threat.
        {"clockwise from the enemy's entry", 11, 0, 0, 0x10, 0x04, 6, 3, 4},
        {"clockwise past north", 11, 0, 0, 0x10, 0x04, 6, 5, 2},
    };
    const uint8_t keptEntry = gCampaignRules.entryDirection[1];
    for (const Case& c : cases) {
        BattleFixture f;
        f.AddTeam(0, kTRifleSquad);
        f.Build();
        BattleTeam& t = f.Team(0, 0);
        t.tile = static_cast<int16_t>(here);
        t.element = 5;
        t.orderedCommand.kind = c.orderKind;
        t.orderedCommand.tile = static_cast<int16_t>(c.orderTile);
        t.orderedCommand.element = static_cast<uint8_t>(c.orderElement);
        t.threatenedDirections = c.threatened;
        t.spottedDirections = c.spotted;
        t.preferredFacing = c.preferred;
        gCampaignRules.entryDirection[1] = c.enemyEntry;
        UpdateTeamFacing(t);
        EXPECT_EQ(t.facing, c.facing) << c.what;
        EXPECT_EQ(t.facingState, 2) << c.what;
    }
    gCampaignRules.entryDirection[1] = keptEntry;
}
