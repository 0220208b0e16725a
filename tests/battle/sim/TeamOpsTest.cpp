// The team operations of the battle rules over the records: team distance
// (positions, member pairs, vehicles), the morale grade's bands, area fire,
// the last-position mark, the command layer's team state and an action's
// duration for a soldier.
#include <gtest/gtest.h>

#include "../BattleFixture.h"
#include "battle/sim/TeamOps.h"
#include "battle/units/CommandTeams.h"
#include "battle/units/TeamRules.h"

using namespace battletest;

namespace {
// Tiles of the 20 x 20 fixture map (row-major).
int Tile(int column, int row) { return row * 20 + column; }

// Puts every able member of a team on one tile element.
void MembersAt(BattleFixture& f, int side, int team, int tile, int element) {
    for (int k = 0; k < kMemberSlots; ++k)
        if (BattleSoldier* s = MemberAt(f.Team(side, team), k)) {
            s->tile = static_cast<int16_t>(tile);
            s->element = static_cast<uint8_t>(element);
        }
}
}  // namespace

TEST(TeamOpsTest, TeamDistanceTakesTheClosestMemberPairOnlyWhenNear) {
    BattleFixture f{20, 20};
    f.AddTeam(0, kTRifleSquad);
    f.AddTeam(1, kTRifleSquad);
    f.AddTeam(0, kTTank);
    f.AddTeam(1, kTTank);
    f.Build();
    BattleTeam& a = f.Team(0, 0);
    BattleTeam& b = f.Team(1, 0);
    a.tile = static_cast<int16_t>(Tile(2, 5));
    a.element = 5;
    MembersAt(f, 0, 0, Tile(2, 5), 5);
    // Positions 4 tiles apart (32); the members of b stand 6 tiles away
    // (48) except one 3 tiles away (24).
    b.tile = static_cast<int16_t>(Tile(6, 5));
    b.element = 5;
    MembersAt(f, 1, 0, Tile(8, 5), 5);
    f.Member(1, 0, 2).tile = static_cast<int16_t>(Tile(5, 5));
    EXPECT_EQ(TeamDistance(a, b), 24);
    EXPECT_EQ(TeamDistance(b, a), 24);

    // A member who cannot act does not count.
    f.Member(1, 0, 2).health = kHealthIncapacitated;
    EXPECT_EQ(TeamDistance(a, b), 32);
    f.Member(1, 0, 2).health = kHealthFit;

    // Positions 5 tiles apart (40): the positions decide at once.
    b.tile = static_cast<int16_t>(Tile(7, 5));
    EXPECT_EQ(TeamDistance(a, b), 40);

    // Two vehicle teams: the positions decide even when near.
    BattleTeam& ta = f.Team(0, 1);
    BattleTeam& tb = f.Team(1, 1);
    ASSERT_TRUE(IsVehicleTeam(ta));
    ASSERT_TRUE(IsVehicleTeam(tb));
    ta.tile = static_cast<int16_t>(Tile(10, 10));
    ta.element = 5;
    tb.tile = static_cast<int16_t>(Tile(10, 13));
    tb.element = 5;
    MembersAt(f, 0, 1, Tile(10, 11), 5);
    MembersAt(f, 1, 1, Tile(10, 12), 5);
    EXPECT_EQ(TeamDistance(ta, tb), 24);
    // A foot team against a vehicle team compares the members.
    MembersAt(f, 0, 0, Tile(10, 11), 5);
    a.tile = ta.tile;
    EXPECT_EQ(TeamDistance(a, tb), 8);
}

TEST(TeamOpsTest, MoraleGradeBands) {
    BattleFixture f;
    f.AddTeam(0, kTRifleSquad);
    f.AddTeam(1, kTRifleSquad);
    f.Build();
    struct Case {
        int side, baseline, morale, grade;
    };
    // g = baseline / 2 + team morale.
    const Case cases[] = {
        {0, 200, 413, 0},  // 513
        {0, 200, 412, 3},  // 512
        {1, 100, 335, 3},  // 385
        {1, 100, 334, 4},  // 384
        {0, 101, 291, 4},  // 50 + 291 = 341
        {0, 101, 290, 5},  // 340
        {0, 0, 257, 5},
        {0, 0, 256, 6},
        {1, 511, -300, 6},  // 255 - 300
    };
    for (const Case& c : cases) {
        f.units.sides[c.side].moraleBaseline = static_cast<int16_t>(c.baseline);
        BattleTeam& t = f.Team(c.side, 0);
        t.teamMorale = static_cast<int16_t>(c.morale);
        EXPECT_EQ(TeamMoraleGrade(t), c.grade) << c.baseline << " " << c.morale;
    }
}

TEST(TeamOpsTest, AreaFireOrders) {
    BattleTeam t;
    struct Case {
        int kind, target;
        bool area;
    };
    const Case cases[] = {{7, -1, true}, {7, 3, false}, {14, -1, true}, {14, 0, false},
                          {16, 5, true}, {16, -1, true}, {11, -1, false}, {15, -1, false}};
    for (const Case& c : cases) {
        t.orderedCommand.kind = c.kind;
        t.orderedCommand.targetTeam = static_cast<int16_t>(c.target);
        t.currentOrder.kind = 16;  // only the ordered command counts
        EXPECT_EQ(IsAreaFireOrder(t), c.area) << c.kind << " " << c.target;
    }
}

TEST(TeamOpsTest, StampTeamPositionMarksClockTileAndElement) {
    BattleFixture f;
    f.AddTeam(0, kTRifleSquad);
    f.Build();
    BattleTeam& t = f.Team(0, 0);
    t.tile = 57;
    t.element = 9;
    f.units.battle.clock = 1234;
    EXPECT_EQ(StampTeamPosition(&t), &t);
    EXPECT_EQ(t.lastSeenTile, 57);
    EXPECT_EQ(t.lastSeenElement, 9);
    EXPECT_EQ(t.lastSeenTime, 1234);
    EXPECT_EQ(StampTeamPosition(nullptr), nullptr);
}

TEST(TeamOpsTest, TeamStateForCommand) {
    BattleTeam own, enemy;
    own.side = 0;
    own.spotted = 2;
    enemy.side = 1;
    enemy.spotted = 3;
    CommandTeam none, a, b;
    a.battleTeam = &own;
    b.battleTeam = &enemy;
    UnitsBattleState options;
    EXPECT_EQ(TeamStateForCommand(options, none), 255);
    EXPECT_EQ(TeamStateForCommand(options, a), 2);
    EXPECT_EQ(TeamStateForCommand(options, b), 3);
    // The option of the side opposing the team's decides.
    options.seeEnemy[1] = true;
    EXPECT_EQ(TeamStateForCommand(options, a), 4);
    EXPECT_EQ(TeamStateForCommand(options, b), 3);
    options.seeEnemy[1] = false;
    options.seeEnemy[0] = true;
    EXPECT_EQ(TeamStateForCommand(options, a), 2);
    EXPECT_EQ(TeamStateForCommand(options, b), 4);
}

TEST(TeamOpsTest, ActionDurationReadsTheCarriedLoadAndCondition) {
    BattleSoldier s;
    s.load[0] = 99;  // the working value is not read
    s.load[1] = 20;
    s.data.attributeA = 95;
    EXPECT_EQ(ScaleActionDuration(s, 10), 20);  // 10 + 200 / 20
    EXPECT_EQ(ScaleActionDuration(s, 0), 0);
    s.data.attributeA = 400;
    EXPECT_EQ(ScaleActionDuration(s, 27), 33);  // 27 + 540 / 81
    s.load[1] = 0;
    EXPECT_EQ(ScaleActionDuration(s, 27), 27);
}
