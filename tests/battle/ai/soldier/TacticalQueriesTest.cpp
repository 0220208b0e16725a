// The tactical queries: held cells (neutral and off-grid cells), the spread
// table and the facing rule, the threat masks, the enemy in reach (reach by
// class, the threat search's near enemy), the team target and the under-fire
// marks.
#include <gtest/gtest.h>

#include "../../BattleFixture.h"
#include "battle/ai/soldier/TacticalQueries.h"
#include "battle/map/BattleMap.h"
#include "battle/map/ControlCells.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/ContactGrid.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/TeamRules.h"
#include "data/DataTables.h"

namespace {

using battletest::BattleFixture;

constexpr int W = 13;  // 13 tiles: column 12 is a partial cell column
int Tile(int x, int y) { return y * W + x; }

struct QueryWorld {
    BattleFixture f{W, 13};
    QueryWorld() {
        f.AddTeam(0, battletest::kTRifleSquad);  // 5 men
        f.AddTeam(1, battletest::kTRifleSquad);
        f.AddTeam(1, battletest::kTRifleSquad);
        f.AddTeam(0, battletest::kTTank);
        f.Build();
        Put(f.Team(0, 0), 6, 6);
        Put(f.Team(1, 0), 6, 11);
        Put(f.Team(1, 1), 2, 11);
        f.units.battle.setupPhase = false;
        f.Team(1, 0).spotted = 1;
        f.Team(1, 1).spotted = 1;
        EXPECT_EQ(ResetContactGrid(), 1);
    }
    static void Put(BattleTeam& t, int x, int y) {
        t.tile = static_cast<int16_t>(Tile(x, y));
        t.element = 5;
        for (int k = 0; k < kMemberSlots; ++k)
            if (BattleSoldier* s = MemberAt(t, k)) {
                s->tile = t.tile;
                s->element = 5;
            }
        if (BattleVehicle* v = TeamVehicle(t)) {
            v->tile = t.tile;
            v->element = 5;
        }
    }
    ContactGridEntry& Entry(int side, int team, int enemy) {
        SideContacts& s = f.state.contact.sides[side];
        return s.entries[static_cast<size_t>(team * s.columns + enemy)];
    }
    void See(int enemy, int distance, bool spotted = true) {
        ContactGridEntry& e = Entry(0, 0, enemy);
        e.lineOfSight = 1;
        e.inSight = 1;
        e.spotted = spotted ? 1 : 0;
        e.distance = static_cast<int16_t>(distance);
    }
};

TEST(TacticalQueriesTest, HeldCells) {
    QueryWorld w;
    ControlCell* c = ControlCellAtCell(1, 1);
    ASSERT_NE(c, nullptr);
    c->sideFlag[0] = 1;
    c->sideFlag[1] = 0;
    EXPECT_TRUE(IsCellHeldBySide(1, 1, 0));
    EXPECT_FALSE(IsCellHeldBySide(1, 1, 1));
    c->sideFlag[1] = 1;  // neutral: flagged for both
    EXPECT_FALSE(IsCellHeldBySide(1, 1, 0));
    EXPECT_FALSE(IsCellHeldBySide(1, 1, 1));
    c->sideFlag[0] = 0;
    EXPECT_TRUE(IsCellHeldBySide(1, 1, 1));
    // Column 4 holds the tiles 12 of a 13-tile map: no cell, held by neither.
    EXPECT_FALSE(IsCellHeldBySide(4, 1, 0));
    EXPECT_FALSE(IsCellHeldBySide(4, 1, 1));
    EXPECT_FALSE(IsCellHeldBySide(-1, 0, 0));
    EXPECT_FALSE(IsCellHeldBySide(1, 1, 2));

    EXPECT_FALSE(IsPositionAllowedForTeam(1, 1, nullptr, false));
    EXPECT_FALSE(IsPositionAllowedForTeam(1, 1, &w.f.Team(0, 0), true));
    EXPECT_TRUE(IsPositionAllowedForTeam(1, 1, &w.f.Team(1, 0), true));
    EXPECT_TRUE(IsPositionAllowedForTeam(4, 1, &w.f.Team(0, 0), false));
}

TEST(TacticalQueriesTest, SpreadTable) {
    // members: 0..16 (0 and 11..16 are this table's own choices)
    const int expected[17] = {3, 3, 5, 9, 13, 13, 21, 21, 21, 32, 32, 32, 32, 32, 32, 32, 32};
    for (int n = 0; n <= 16; ++n) EXPECT_EQ(FootTeamBaseSpread(n, false), expected[n]) << n;
    EXPECT_EQ(FootTeamBaseSpread(3, true), 5);
    EXPECT_EQ(FootTeamBaseSpread(4, true), 13);
}

TEST(TacticalQueriesTest, SpreadAlongAndAcrossTheFacing) {
    QueryWorld w;
    BattleTeam& t = w.f.Team(0, 0);
    ASSERT_EQ(t.memberCount, 5);
    t.facing = 0;  // north; the route is done (no waypoints)
    const int centre = Tile(6, 6);
    // Along the facing (and against it): 13 halved to 6, then 6 / 2 + 5.
    EXPECT_EQ(ChooseMovementMode(t, centre, 5, Tile(6, 3), 5, false), 8);
    EXPECT_EQ(ChooseMovementMode(t, centre, 5, Tile(6, 9), 5, false), 8);
    // At a right angle: 13 + 6 = 19, then 19 / 2 + 5.
    EXPECT_EQ(ChooseMovementMode(t, centre, 5, Tile(9, 6), 5, false), 14);
    // Diagonal: 13 / 2 + 5.
    EXPECT_EQ(ChooseMovementMode(t, centre, 5, Tile(9, 3), 5, false), 11);
    // The same place: the base distance.
    EXPECT_EQ(ChooseMovementMode(t, centre, 5, centre, 5, false), 13);
    // Off the map: 0.
    EXPECT_EQ(ChooseMovementMode(t, -1, 5, centre, 5, false), 0);
    // A route not yet done with the close flag: 3, no facing rule.
    t.waypointCount = 3;
    t.waypointIndex = 0;
    EXPECT_EQ(ChooseMovementMode(t, centre, 5, Tile(6, 3), 5, true), 3);
    EXPECT_EQ(ChooseMovementMode(t, centre, 5, Tile(6, 3), 5, false), 13);
}

TEST(TacticalQueriesTest, NearTheDestination) {
    QueryWorld w;
    BattleTeam& t = w.f.Team(0, 0);
    t.facing = 0;
    t.destTile = static_cast<int16_t>(Tile(6, 6));
    t.destElement = 5;
    // Looking along the facing the spread is 8, across it 14 (8 per tile).
    EXPECT_TRUE(IsNearTeamDestination(t, nullptr, Tile(6, 5), 5));
    EXPECT_FALSE(IsNearTeamDestination(t, nullptr, Tile(6, 4), 5));
    EXPECT_TRUE(IsNearTeamDestination(t, nullptr, Tile(7, 6), 5));
    EXPECT_FALSE(IsNearTeamDestination(t, nullptr, Tile(8, 6), 5));
    // Under an own-spot move (issued and ordered 14) the soldier's own spot
    // counts for 50 clock units after the team's last step.
    BattleSoldier& s = *MemberAt(t, 1);
    s.tile = static_cast<int16_t>(Tile(6, 2));
    t.currentOrder.kind = t.orderedCommand.kind = 14;
    t.stepClock = 100;
    w.f.units.battle.clock = 149;
    EXPECT_TRUE(IsNearTeamDestination(t, &s, s.tile, s.element));
    EXPECT_FALSE(IsNearTeamDestination(t, nullptr, s.tile, s.element));
    w.f.units.battle.clock = 150;
    EXPECT_FALSE(IsNearTeamDestination(t, &s, s.tile, s.element));
}

TEST(TacticalQueriesTest, ThreatMask) {
    QueryWorld w;
    BattleTeam& t = w.f.Team(0, 0);
    // The default facing of side 0 points at side 1's entry edge (east, 2).
    t.facingState = 2;
    t.facing = 0;
    EXPECT_EQ(TeamThreatMask(t, nullptr, false), 131 | 4);
    t.facingState = 1;
    EXPECT_EQ(TeamThreatMask(t, nullptr, false), 1 | 4);
    // Toward an enemy: the contact entry's direction (south) and its neighbours.
    w.Entry(0, 0, 0).direction = 4;
    EXPECT_EQ(TeamThreatMask(t, &w.f.Team(1, 0), false), 8 | 16 | 32 | 4);
    // An enemy on the same element gives no direction of its own.
    w.Entry(0, 0, 0).direction = 8;
    EXPECT_EQ(TeamThreatMask(t, &w.f.Team(1, 0), false), 4);
    // A threatened mask replaces the built one; the spotted mask with useSpotted.
    t.threatenedDirections = 0x80;
    EXPECT_EQ(TeamThreatMask(t, nullptr, false), 0x80);
    t.spottedDirections = 0x10;
    EXPECT_EQ(TeamThreatMask(t, nullptr, true), 0x90);
    // The cell's threat directions above a threat of 20.
    ControlCell* cell = ControlCellOfTile(t.tile);
    ASSERT_NE(cell, nullptr);
    cell->threatDirections[0] = 0x01;
    cell->threat[0] = 20;
    EXPECT_EQ(TeamThreatMask(t, nullptr, false), 0x80);
    cell->threat[0] = 21;
    EXPECT_EQ(TeamThreatMask(t, nullptr, false), 0x81);
}

TEST(TacticalQueriesTest, ReachByClass) {
    QueryWorld w;
    GameTypeTables().weapons[battletest::kWRifle].bandLimit[3][0] = 1000;  // the rifle reaches 700
    BattleTeam& t = w.f.Team(0, 0);
    t.facing = 0;  // the enemy lies south, behind the team
    // Class 4 reaches 800: an enemy 700 away counts whatever its direction.
    t.teamClass = 4;
    w.See(0, 700);
    EXPECT_EQ(FindEnemyTeamInReach(t, nullptr, false), &w.f.Team(1, 0));
    // Class 3 reaches only below 50.
    t.teamClass = 3;
    EXPECT_EQ(FindEnemyTeamInReach(t, nullptr, false), nullptr);
    w.See(0, 50);
    EXPECT_EQ(FindEnemyTeamInReach(t, nullptr, false), nullptr);
    w.See(0, 49);
    EXPECT_EQ(FindEnemyTeamInReach(t, nullptr, false), &w.f.Team(1, 0));
    // Facing the enemy (south) puts it in front at any distance.
    w.See(0, 300);
    t.facing = 4;
    EXPECT_EQ(FindEnemyTeamInReach(t, nullptr, false), &w.f.Team(1, 0));
    // Without a clear line of sight it does not count.
    w.Entry(0, 0, 0).lineOfSight = 0;
    EXPECT_EQ(FindEnemyTeamInReach(t, nullptr, false), nullptr);
    // GetTeamTarget falls back to the enemy in reach.
    w.Entry(0, 0, 0).lineOfSight = 1;
    EXPECT_EQ(GetTeamTarget(t), &w.f.Team(1, 0));
}

TEST(TacticalQueriesTest, ThreatSearchTakesAnEnemyWithin30) {
    QueryWorld w;
    BattleTeam& t = w.f.Team(0, 0);
    // Enemy 0 is preferred (assault order at it): its value is half again.
    t.aiOrder.kind = 16;
    t.aiOrder.targetSide = 1;
    t.aiOrder.targetTeam = 0;
    w.See(0, 10);
    w.See(1, 31);
    EXPECT_EQ(FindEnemyTeamInReach(t, nullptr, true), &w.f.Team(1, 0));
    w.See(1, 30);
    EXPECT_EQ(FindEnemyTeamInReach(t, nullptr, true), &w.f.Team(1, 1));
    // The threat search reads the spotted byte, not the line of sight.
    w.Entry(0, 0, 1).spotted = 0;
    EXPECT_EQ(FindEnemyTeamInReach(t, nullptr, true), &w.f.Team(1, 0));
}

TEST(TacticalQueriesTest, TeamTarget) {
    QueryWorld w;
    BattleTeam& t = w.f.Team(0, 0);
    // No contact: no target.
    EXPECT_EQ(GetTeamTarget(t), nullptr);
    t.orderedCommand.kind = 13;
    t.orderedCommand.targetSide = 1;
    t.orderedCommand.targetTeam = 1;
    EXPECT_EQ(GetTeamTarget(t), &w.f.Team(1, 1));
    // An own team named by a move or a fire order is no target: the search
    // finds none without contact, enemy 0 once it is seen 40 away.
    t.orderedCommand.targetSide = 0;
    t.orderedCommand.targetTeam = 1;
    EXPECT_EQ(GetTeamTarget(t), nullptr);
    t.orderedCommand.kind = 14;
    EXPECT_EQ(GetTeamTarget(t), nullptr);
    w.See(0, 40);
    EXPECT_EQ(GetTeamTarget(t), &w.f.Team(1, 0));
    // A close-quarters order keeps the team it names, of either side.
    t.orderedCommand.kind = 16;
    EXPECT_EQ(GetTeamTarget(t), &w.f.Team(0, 1));
    // An area fire order (no target team) has none, whatever is in reach.
    t.orderedCommand.kind = 14;
    t.orderedCommand.targetTeam = -1;
    EXPECT_EQ(GetTeamTarget(t), nullptr);
    // A fire order at an enemy gone from play: the enemy in reach instead.
    t.orderedCommand.targetSide = 1;
    t.orderedCommand.targetTeam = 1;
    w.f.Team(1, 1).status = kTeamEliminated;
    EXPECT_EQ(GetTeamTarget(t), &w.f.Team(1, 0));
    // A close-quarters target out of play is none.
    t.orderedCommand.kind = 16;
    t.orderedCommand.targetSide = 0;
    w.f.Team(0, 1).status = kTeamEliminated;
    EXPECT_EQ(GetTeamTarget(t), nullptr);
}

TEST(TacticalQueriesTest, UnderFireMarks) {
    QueryWorld w;
    BattleTeam& t = w.f.Team(0, 0);
    w.f.units.battle.clock = 500;
    // The shot's mask (direction 2, mode 0: 2 and 1) equals the threatened mask: nothing.
    t.threatenedDirections = 0x06;
    t.underFireClock = 100;
    t.flags = 0;
    MarkTeamUnderFire(t, -1, 2, 0);
    EXPECT_EQ(t.threatenedDirections, 0x06);
    EXPECT_EQ(t.underFireClock, 100);
    EXPECT_EQ(t.flags, 0u);
    MarkTeamUnderFire(t, -1, 4, 0);
    EXPECT_EQ(t.threatenedDirections, 0x06 | 0x18);
    EXPECT_EQ(t.underFireClock, 500);
    EXPECT_EQ(t.flags, kTeamReplan);

    // A tank (crew inside): a rifle shot marks nothing; its own mounted gun's
    // round (any mounted weapon) marks the direction's bit alone.
    BattleTeam& tank = w.f.Team(0, 1);
    ASSERT_TRUE(IsVehicleOnlyTeam(tank));
    tank.threatenedDirections = 0;
    tank.flags = 0;
    const BattleSoldier& rifleman = *MemberAt(w.f.Team(1, 0), 1);
    MarkTeamUnderFire(tank, rifleman.weapons[0], 4, 0);
    EXPECT_EQ(tank.threatenedDirections, 0);
    EXPECT_EQ(tank.flags, 0u);
    const BattleVehicle& v = *TeamVehicle(tank);
    MarkTeamUnderFire(tank, v.mount[1].weapons[0], 4, 0);
    EXPECT_EQ(tank.threatenedDirections, 0x10);
    EXPECT_EQ(tank.flags, kTeamReplan);
    EXPECT_EQ(tank.underFireClock, 500);
}

}  // namespace
