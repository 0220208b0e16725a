// Field fortifications on the demo terrain: where they can be dug, what a
// team digs, what they show hidden and revealed, who spots them, and their
// change-log entries.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../BattleFixture.h"
#include "battle/map/MapElements.h"
#include "battle/units/Fortifications.h"
#include "battle/units/TeamPlacement.h"
#include "battle/units/TeamRules.h"
#include "state/GameStateHolder.h"
#include "../../support/TempPath.h"

using namespace battletest;

namespace {
const std::string kDemoElements = std::string(VARNOK_SOURCE_DIR) + "/data/game/Data/Base/elements.txt";

// A fixture on the demo element table (element 0 "Open Ground" can be dug).
struct Ground {
    BattleFixture f{24, 24};
    explicit Ground(const std::string& elements = kDemoElements) {
        EXPECT_EQ(LoadElementTableFrom(elements), 1);
        LoadMapElementTypes(f.map.map);
        f.map.Derive();
    }
    int Tile(int x, int y) const { return y * 24 + x; }
};
}  // namespace

TEST(FortificationsTest, WhereAFoxholeFits) {
    Ground g;
    // Facing north the foxhole's first slot lies one element west of the
    // anchor, and the element east of it must exist.
    EXPECT_TRUE(CanPlaceFortification(g.Tile(5, 5), 5, 0, kFoxhole));
    EXPECT_FALSE(CanPlaceFortification(g.Tile(0, 5), 4, 0, kFoxhole));   // west edge
    EXPECT_FALSE(CanPlaceFortification(g.Tile(23, 5), 7, 0, kFoxhole));  // east edge: nothing beyond
    EXPECT_TRUE(CanPlaceFortification(g.Tile(5, 5), 5, 0, kGunPit));
    EXPECT_FALSE(CanPlaceFortification(g.Tile(5, 5), 5, 0, 3));
}

TEST(FortificationsTest, ASquadDigsAFoxholeAndTwoMore) {
    Ground g;
    g.f.AddTeam(0, kTRifleSquad);
    g.f.Build();
    BattleTeam& squad = g.f.Team(0, 0);
    g.f.Place(0, 0, g.Tile(10, 10));
    squad.facing = 0;
    FortificationList list(0);
    EXPECT_EQ(list.capacity, 2);  // half the side's five soldiers
    ASSERT_TRUE(list.DigForTeam(squad));
    ASSERT_EQ(list.items.size(), 3u);  // the list grows past its capacity
    const int anchorX = (squad.tile % 24) * 4 + squad.element % 4, anchorY = (squad.tile / 24) * 4 + squad.element / 4;
    const int dx[3] = {0, -3, 3};
    for (int i = 0; i < 3; ++i) {
        const Fortification& f = *list.items[static_cast<size_t>(i)];
        EXPECT_EQ(f.kind, kFoxhole);
        EXPECT_EQ((f.tile % 24) * 4 + f.element % 4, anchorX + dx[i]) << i;
        EXPECT_EQ((f.tile / 24) * 4 + f.element / 4, anchorY) << i;
        EXPECT_EQ(f.dugCount, 2);
        EXPECT_EQ(f.revealed, 1);  // the local side's own
    }
    EXPECT_EQ(g.f.hooks.Count("view.fortification kind 0"), 3);
}

TEST(FortificationsTest, AMachineGunTeamOfFourDigsAPitAndOneFoxhole) {
    Ground g;
    g.f.AddTeam(0, kTMGTeam);
    g.f.Build();
    g.f.Place(0, 0, g.Tile(10, 10));
    BattleTeam& mg = g.f.Team(0, 0);
    mg.memberCount = 4;
    FortificationList list(0);
    ASSERT_TRUE(list.DigForTeam(mg));
    ASSERT_EQ(list.items.size(), 2u);
    EXPECT_EQ(list.items[0]->kind, kMGPit);
    EXPECT_EQ(list.items[1]->kind, kFoxhole);
}

TEST(FortificationsTest, HiddenFortificationsShowTheTerrain) {
    Ground g;
    CurrentBattleUnits().battle.localSide = 0;
    Foxhole hole(g.Tile(5, 5), 5, 0, 1, 0);  // the enemy's
    EXPECT_EQ(hole.revealed, 0);
    int t, e;
    ASSERT_TRUE(hole.SlotPlace(0, &t, &e));
    EXPECT_EQ(hole.GetSlotElement(0), 0);  // open ground, as before the dig
    EXPECT_EQ(g.f.map.map.tiles[static_cast<size_t>(t)].elementId[e], FoxholeElementRow());
    hole.revealed = 1;
    EXPECT_EQ(hole.GetSlotElement(0), FoxholeElementRow());
}

TEST(FortificationsTest, ADigCutShortByTheEdgeStopsItsSlots) {
    Ground g;
    // A gun pit anchored in the last element row: rows 2 and 3 of its block
    // lie off the map.
    GunPit pit(g.Tile(5, 23), 13, 0, 0, 0);
    EXPECT_EQ(pit.dugCount, 8);
    EXPECT_EQ(pit.GetSlotElement(8), -1);
    EXPECT_EQ(pit.GetSlotElement(15), -1);
    int t, e;
    ASSERT_TRUE(pit.SlotPlace(4, &t, &e));
    EXPECT_EQ(pit.FindSlot(t, e), 4);
    EXPECT_EQ(pit.FindSlot(g.Tile(9, 9), 0), -1);
}

TEST(FortificationsTest, SpottingRanges) {
    // Seven tiles away (56 half-elements): beyond a vehicle team's 50, within
    // an infantry team's 150 with a clear line.
    Ground g;
    g.f.AddTeam(1, kTTank);
    g.f.AddTeam(1, kTRifleSquad);
    g.f.Build();
    g.f.Place(1, 0, g.Tile(10, 2));
    g.f.Place(1, 1, g.Tile(10, 20));
    Foxhole hole(g.Tile(10, 10), 5, 0, 0, 0);
    hole.revealed = 0;
    BattleTeam& tank = g.f.Team(1, 0);
    BattleTeam& squad = g.f.Team(1, 1);
    tank.tile = static_cast<int16_t>(g.Tile(10, 10) - 24 * 7);  // 7 tiles: 56
    tank.element = 5;
    squad.tile = static_cast<int16_t>(g.Tile(10, 10) + 24 * 7);
    squad.element = 5;
    EXPECT_FALSE(hole.CheckSpottedBy(tank));
    EXPECT_TRUE(hole.CheckSpottedBy(squad));
    EXPECT_EQ(hole.revealed, 1);
}

TEST(FortificationsTest, ChangeLogEntries) {
    Ground g;
    GameStateHolder::Current()->battle.mapIndex = 3;
    FortificationList list(0);
    list.items.push_back(std::make_unique<Foxhole>(g.Tile(5, 5), 5, 2, 0, 0));
    list.items.push_back(std::make_unique<GunPit>(g.Tile(12, 12), 5, 6, -1, 1));
    list.RegisterMapChanges(3, nullptr);
    const auto& log = GameStateHolder::Current()->campaign.changeLog[3];
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].LowBits(), 7);  // variant 255 for a foxhole
    EXPECT_EQ(log[0].Value1(), -1);
    EXPECT_EQ(log[0].Value2(), 2);
    EXPECT_EQ(log[0].Value3(), kFoxhole);
    EXPECT_EQ(log[1].LowBits(), 1);  // the known gun pit keeps its variant
    EXPECT_EQ(log[1].Value3(), kGunPit);
    // The list is copied deep with the game state.
    FortificationList copy(list);
    ASSERT_EQ(copy.items.size(), 2u);
    EXPECT_NE(copy.items[0].get(), list.items[0].get());
    EXPECT_EQ(copy.items[1]->kind, kGunPit);
}

TEST(FortificationsTest, WithoutAFortificationElementNothingIsDug) {
    // The element table without any foxhole element: no foxhole can be placed.
    std::ifstream in(kDemoElements);
    std::stringstream out;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] != '#' && line.find('\t') != std::string::npos) {
            std::vector<std::string> cols;
            std::stringstream ls(line);
            std::string c;
            while (std::getline(ls, c, '\t')) cols.push_back(c);
            if (cols.size() > 40) cols[39] = "0";  // flag 12: the foxhole element
            line.clear();
            for (size_t i = 0; i < cols.size(); ++i) line += (i ? "\t" : "") + cols[i];
        }
        out << line << "\n";
    }
    const std::string path = ProcessTempPath("elements_without_foxhole.txt");
    std::ofstream(path) << out.str();
    Ground g(path);
    ASSERT_EQ(FoxholeElementRow(), -1);
    EXPECT_FALSE(CanPlaceFortification(g.Tile(5, 5), 5, 0, kFoxhole));
    EXPECT_TRUE(CanPlaceFortification(g.Tile(5, 5), 5, 0, kGunPit));
}
