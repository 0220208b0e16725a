// Command teams: creation and its draw, the class defaults, the setters'
// ranges, current orders, freeing and the list order, the cell side code.
#include <gtest/gtest.h>

#include "../BattleFixture.h"
#include "battle/map/CellAnalysis.h"
#include "battle/map/LosCache.h"
#include "battle/units/CommandQueries.h"
#include "battle/units/CommandTeams.h"
#include "rules/GameRandom.h"

using namespace battletest;

namespace {
struct Commands {
    BattleFixture f;
    Commands() {
        f.AddTeam(0, kTRifleSquad);
        f.AddTeam(0, kTTank);
        f.AddTeam(1, kTMGTeam);
        f.Build();
    }
    CommandTeam* Make(int side, int team, int commandClass, int staticFlag = 0) {
        BattleTeam& t = f.Team(side, team);
        return CreateCommandTeam(t.data.name, side, nullptr, &t, 1, commandClass, staticFlag);
    }
};
}  // namespace

TEST(CommandTeamsTest, CreationDrawsItsInitiativeCheck) {
    Commands c;
    SetRandomSeed(4242);
    const int draw = RandomNumber();
    SetRandomSeed(4242);
    CommandTeam* t = c.Make(0, 0, 1);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->lastInitiativeCheck, 30 - draw % 30);
    EXPECT_EQ(t->serial, 0);
    EXPECT_EQ(t->facing, 254);
    EXPECT_EQ(t->controller, 2);  // the local side
    EXPECT_EQ(t->reporting, 1u);
    EXPECT_EQ(t->strength, TeamTypeAt(0, kTRifleSquad).value);
    EXPECT_EQ(t->memberCount, TeamTypeAt(0, kTRifleSquad).memberCount);
    EXPECT_EQ(t->morale, 512);
    EXPECT_EQ(t->steady, 1);
    EXPECT_EQ(t->flagsC, static_cast<uint32_t>(kCmdCreatedC | kCmdAvailable | kCmdReplan | kCmdMark));
    EXPECT_EQ(c.f.Team(0, 0).commandTeam, t);
    CommandTeam* enemy = c.Make(1, 0, 11);
    EXPECT_EQ(enemy->controller, 0);
    EXPECT_EQ(enemy->serial, 1);
    EXPECT_EQ(CreateCommandTeam("x", 2, nullptr, nullptr, 0, 1, 0), nullptr);
    EXPECT_EQ(CreateCommandTeam("x", 0, nullptr, nullptr, 2, 1, 0), nullptr);
}

TEST(CommandTeamsTest, StaticTeams) {
    Commands c;
    CommandTeam* t = c.Make(0, 0, 15, 1);
    EXPECT_EQ(t->strength, 0);
    EXPECT_EQ(t->morale, 0);
    EXPECT_EQ(t->steady, 0);
    EXPECT_EQ(t->memberCount, 1);
    EXPECT_EQ(t->controller, 1);
    EXPECT_EQ(t->initiativeDelay, 30000);
    EXPECT_EQ(t->moveRate, 0);
    SetCommandTeamController(t, 2);
    SetCommandTeamReporting(t, 0);
    EXPECT_EQ(t->controller, 1);
    EXPECT_EQ(t->reporting, 1u);
}

TEST(CommandTeamsTest, SettersKeepTheirRanges) {
    Commands c;
    CommandTeam* t = c.Make(0, 0, 1);
    const int max = t->maxStrength;
    SetCommandTeamStrength(t, max + 1, 0);
    EXPECT_EQ(t->strength, max);
    SetCommandTeamStrength(t, -1, 0);
    EXPECT_EQ(t->strength, max);
    SetCommandTeamMemberCount(t, 40);
    EXPECT_EQ(t->memberCount, 16);
    SetCommandTeamMemberCount(t, -3);
    EXPECT_EQ(t->memberCount, 0);
    SetCommandTeamMorale(t, 128);
    EXPECT_EQ(t->steady, 0);
    SetCommandTeamMorale(t, 129);
    EXPECT_EQ(t->steady, 1);
    SetCommandTeamMorale(t, 513);
    EXPECT_EQ(t->morale, 129);
    EXPECT_EQ(SetCommandTeamStrengthMax(t, 3001, 5), 0);
    EXPECT_EQ(SetCommandTeamStrengthMax(t, -1, 5), 0);  // read as 65535
    EXPECT_EQ(SetCommandTeamStrengthMax(t, 30, 30), 1);
    EXPECT_EQ(t->maxStrength, 30);
    // Vehicle classes store two thirds: 9 becomes 6.
    CommandTeam* tank = c.Make(0, 1, 8);
    ASSERT_EQ(SetCommandTeamStrengthMax(tank, 30, 30), 1);
    EXPECT_EQ(tank->maxStrength, 20);
    SetCommandTeamStrength(tank, 9, 9);
    EXPECT_EQ(tank->strength, 6);
}

TEST(CommandTeamsTest, ReclassingOutOfTheVehicleClasses) {
    Commands c;
    CommandTeam* t = c.Make(0, 1, 8);
    SetCommandTeamClass(t, 12);
    EXPECT_FALSE(t->flagsC & kCmdReclassed);
    SetCommandTeamClass(t, 1);
    EXPECT_TRUE(t->flagsC & kCmdReclassed);
    EXPECT_EQ(t->steady, 0);
    SetCommandTeamMorale(t, 300);
    EXPECT_EQ(t->steady, 0);  // reclassed teams are never steady
}

TEST(CommandTeamsTest, CurrentOrders) {
    Commands c;
    CommandTeam* t = c.Make(0, 0, 1);
    auto order = [](int type) {
        auto o = std::make_unique<CommandOrder>();
        o->type = type;
        return o;
    };
    SetCommandTeamCurrentOrder(t, order(3));
    ASSERT_NE(t->currentOrder, nullptr);
    CommandOrder* first = t->currentOrder.get();
    SetCommandTeamCurrentOrder(t, order(1));  // refused
    EXPECT_EQ(t->currentOrder.get(), first);
    SetCommandTeamCurrentOrder(t, order(2));
    EXPECT_NE(t->currentOrder.get(), nullptr);
    EXPECT_EQ(t->currentOrder->type, 2);
}

TEST(CommandTeamsTest, FreeingKeepsTheListOrder) {
    Commands c;
    CommandTeam* a = c.Make(0, 0, 1);
    CommandTeam* b = c.Make(0, 1, 8);
    CommandTeam* e = c.Make(1, 0, 11);
    // A new team goes to the head: e, b, a.
    EXPECT_EQ(CommandTeamsOf().global[0].get(), e);
    EXPECT_EQ(CommandTeamsOf().side[0].size(), 2u);
    EXPECT_EQ(CommandTeamsOf().side[0][0], b);
    EXPECT_EQ(FreeCommandTeam(12, e), nullptr);  // the head: nothing before it
    EXPECT_EQ(CommandTeamsOf().global[0].get(), b);
    EXPECT_EQ(c.f.Team(1, 0).commandTeam, nullptr);
    EXPECT_EQ(FreeCommandTeam(12, a), b);
    EXPECT_EQ(CountCommandTeams(), 1);
    FreeAllCommandTeams();
    EXPECT_EQ(CountCommandTeams(), 0);
    EXPECT_EQ(CommandTeamsOf().serialCounter, 0);
}

TEST(CommandTeamsTest, CellSideCode) {
    Commands c;
    ASSERT_TRUE(AllocateCellAnalysis());  // a 4 x 4 cell grid on the 12 x 12 map
    ASSERT_NE(CellAnalysisAt(0, 0), nullptr);
    MapPosition p;
    p.SetTile(0, 5, nullptr);
    EXPECT_EQ(GetCellTeamSide(p), 255);
    CommandTeam* a = CreateCommandTeam("a", 0, &p, nullptr, 0, 1, 0);
    EXPECT_EQ(GetCellTeamSide(p), 0);
    CommandTeam* b = CreateCommandTeam("b", 1, &p, nullptr, 0, 1, 0);
    EXPECT_EQ(GetCellTeamSide(p), 2);
    (void)a;
    // Moving side 1 out: both cells' two-bit codes (flag word bits 5..6)
    // show the team in its new place.
    MapPosition q;
    q.SetTile(9 * 12 + 9, 5, nullptr);
    SetCommandTeamPosition(b, 9 * 12 + 9, 5);
    EXPECT_EQ(GetCellTeamSide(p), 0);
    EXPECT_EQ((CellAnalysisOf(p)->aiFlagsB >> 5) & 3, 0u);
    EXPECT_EQ((CellAnalysisOf(q)->aiFlagsB >> 5) & 3, 1u);
    SetCommandTeamPosition(b, 0, 5);
    EXPECT_EQ((CellAnalysisOf(p)->aiFlagsB >> 5) & 3, 2u);
    EXPECT_EQ((CellAnalysisOf(q)->aiFlagsB >> 5) & 3, 3u);  // none
}

TEST(CommandTeamsTest, GoalFacingIsHiddenOnlyByPlacedRealEnemies) {
    // A move order whose goal lies one cell east: the goal facing is the
    // direction toward it (2) unless an enemy of the side's real list, placed,
    // stands in a cell that sees this team's cell. The enemy's markers are
    // not in that list.
    Commands c;
    ASSERT_TRUE(AllocateCellAnalysis());  // 3 x 3 tiles a cell
    for (CellAnalysis& cell : CurrentBattleMap().cells)
        for (auto& set : cell.visibility) set = std::make_unique<CellBitset>(AllocCellBitset());
    MapPosition here, goal, enemyCell;
    here.SetTile(1 * 12 + 1, 5, nullptr);       // cell (0, 0)
    goal.SetTile(1 * 12 + 4, 5, nullptr);       // cell (1, 0)
    enemyCell.SetTile(1 * 12 + 7, 5, nullptr);  // cell (2, 0)
    // Cells (0, 0) and (2, 0) see each other for every pair of sight kinds.
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b) SetCellVisibleBoth(here, enemyCell, true, a, b);
    auto moveTo = [&](CommandTeam* t) {
        auto o = std::make_unique<CommandOrder>();
        o->type = 2;
        o->goal = goal;
        o->quiet = 1;
        SetCommandTeamCurrentOrder(t, std::move(o));
        return static_cast<int>(t->goalFacing);
    };

    // A real team (class 8: mobility 4) and a marker of the enemy in sight.
    CommandTeam* tank = c.Make(0, 1, 8);
    SetCommandTeamPosition(tank, here.tileIndex, 5);
    CreateCommandTeam("marker", 1, &enemyCell, nullptr, 0, 1, 0);
    EXPECT_EQ(moveTo(tank), 2);

    // A marker team of this side and the enemy's placed real team in sight.
    CommandTeam* planned = CreateCommandTeam("planned", 0, &here, nullptr, 0, 8, 0);
    CommandTeam* enemy = c.Make(1, 0, 11);
    SetCommandTeamPosition(enemy, enemyCell.tileIndex, 5);
    EXPECT_EQ(moveTo(planned), 2);  // not placed yet
    enemy->flagsA |= kCmdPlaced;
    EXPECT_EQ(moveTo(planned), 255);
}
