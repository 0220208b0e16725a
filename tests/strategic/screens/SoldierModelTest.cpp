// The soldier screen's model undrawn, on battle groups made in the test: the
// group, side and team chosen by the previous screen mode, the team rows,
// the cards (stopping at the first empty member), the status mapping with
// the after-battle flag, the after-battle differences and deeds, the side
// flip that keeps the after-battle view, and the bounds on values from
// saves and records.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/units/SoldierRules.h"
#include "state/BattleGroups.h"
#include "state/GameState.h"
#include "state/RosterRecords.h"
#include "strategic/screens/SoldierModel.h"
#include "strategic/screens/SoldierScreen.h"
#include "data/DataTables.h"
#include "ui/Gadget.h"
#include "ui/ScreenLayout.h"

namespace {

RosterSoldierData Soldier(const char* name) {
    RosterSoldierData d = MakeBlankSoldierData();
    std::snprintf(d.name, sizeof d.name, "%s", name);
    d.health = 1;
    return d;
}

class SoldierModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearTypeTables();
        TypeTables& t = GameTypeTables();
        // Team types: side 0 row 0 nation 0 style 2; side 1 row 0 nation 1
        // style 3, row 1 a nation past the award sets, row 2 a style past 3.
        TeamTypeRecord type{};
        type.nation = 0;
        type.style = 2;
        type.icon = 5;
        t.teams[0].push_back(type);
        type.nation = 1;
        type.style = 3;
        t.teams[1].push_back(type);
        type.nation = 8;
        type.style = 0;
        t.teams[1].push_back(type);
        type.nation = 1;
        type.style = 4;
        t.teams[1].push_back(type);
        SoldierTypeRecord rifleman{};
        for (int16_t& w : rifleman.weapon) w = -1;
        rifleman.weapon[0] = 0;
        t.soldiers.push_back(rifleman);
        WeaponTypeRecord rifle{};
        t.weapons.push_back(rifle);
        gs = std::make_unique<GameState>();
    }
    void TearDown() override {
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < kSideSoldierEntries; ++i) StoreSideSoldierRecord(side, i, MakeBlankSoldierData(), 0);
        gs.reset();
        ClearTypeTables();
    }
    // A group of `side` whose team t holds the soldiers of members[t] (-1 an
    // empty member entry) in slot slots[t], of team type `teamType`.
    int AddGroup(int side, const std::vector<std::vector<int>>& members, const std::vector<int>& slots,
                 int teamType = 0) {
        auto g = std::make_unique<BGROUP_data_class>();
        g->side = static_cast<uint8_t>(side);
        g->roster.side = static_cast<uint8_t>(side);
        for (size_t t = 0; t < members.size(); ++t) {
            RosterTeamData team{};
            std::snprintf(team.name, sizeof team.name, "Team %zu", t);
            team.teamType = static_cast<int16_t>(teamType);
            team.vehicle = kNoVehicle;
            team.slot = slots[t];
            for (int16_t& m : team.members) m = -1;
            for (size_t k = 0; k < members[t].size(); ++k) {
                if (members[t][k] < 0) continue;
                const std::string name = "S" + std::to_string(side) + "." + std::to_string(t) + "." + std::to_string(k);
                RosterSoldierData d = Soldier(name.c_str());
                d.teamSlot = static_cast<uint8_t>(k);
                team.members[k] = static_cast<int16_t>(g->roster.AddSoldier(static_cast<uint8_t>(side), d));
            }
            g->roster.AddTeam(static_cast<uint8_t>(side), team);
        }
        gs->campaign.battleGroups.groups.push_back(std::move(g));
        return gs->campaign.battleGroups.Count() - 1;
    }
    RosterSoldierData& RosterSoldier(int group, int index) {
        return *gs->campaign.battleGroups.At(group)->roster.SoldierEntry(index);
    }
    std::unique_ptr<GameState> gs;
};

TEST_F(SoldierModelTest, ThePreviousScreenChoosesGroupSideAndTeam) {
    const int g0 = AddGroup(0, {{0}, {0}, {0}}, {0, 8, 15});
    const int g1 = AddGroup(1, {{0}, {0}, {0}}, {1, 7, 20});
    SoldierSources src;
    src.localSide = 1;
    src.groupShownSide = 0;
    src.groupMainBG[0] = g0;
    src.groupMainBG[1] = g1;
    src.groupLastTeam[0] = 2;
    src.groupLastTeam[1] = -1;
    src.strategicBG = g1;
    src.strategicTeam = 1;
    struct Case {
        const char* what;
        int mode;
        bool network;
        int side, bg, team;
        bool afterBattle, otherSide;
    } cases[] = {
        {"after a battle: the local side's main BG, team 0", 11, false, 1, g1, 0, true, true},
        {"after a network battle: no other-side button", 11, true, 1, g1, 0, true, false},
        {"strategic screen: its BG, the BG's side, its team", 17, false, 1, g1, 1, false, false},
        {"battle-group screen: its side, main BG, last team", 18, false, 0, g0, 2, false, false},
    };
    for (const Case& c : cases) {
        SoldierModel m;
        m.Enter(gs.get(), c.network, c.mode, src);
        EXPECT_EQ(m.shownSide, c.side) << c.what;
        EXPECT_EQ(m.bgIndex, c.bg) << c.what;
        EXPECT_EQ(m.selectedTeam, c.team) << c.what;
        EXPECT_EQ(m.afterBattle, c.afterBattle) << c.what;
        EXPECT_EQ(m.otherSideShown, c.otherSide) << c.what;
        EXPECT_EQ(m.cards.size(), 1u) << c.what;
    }
    // A negative team becomes 0: the battle-group screen's side 1 without a selection.
    SoldierModel m;
    src.groupShownSide = 1;
    m.Enter(gs.get(), false, 18, src);
    EXPECT_EQ(m.bgIndex, g1);
    EXPECT_EQ(m.selectedTeam, 0);
    src.strategicTeam = -1;
    m.Enter(gs.get(), false, 17, src);
    EXPECT_EQ(m.selectedTeam, 0);
    // Any other mode keeps the last load's group and team (and shows no side).
    src.strategicTeam = 2;
    m.Enter(gs.get(), false, 17, src);
    m.Enter(gs.get(), false, 12, SoldierSources{});
    EXPECT_EQ(m.bgIndex, g1);
    EXPECT_EQ(m.selectedTeam, 2);
    EXPECT_FALSE(m.afterBattle);
    EXPECT_TRUE(m.otherSideShown);
    EXPECT_EQ(m.cards.size(), 1u);
}

TEST_F(SoldierModelTest, TeamRowsFollowTheSlotsAndCardsStopAtTheFirstEmptyMember) {
    // Team 0 in slot 9 (group 2), team 1 in slot 2 (group 1), team 2 held
    // back (22), team 3 in slot 14 (group 3), team 4 in slot 0.
    const int g = AddGroup(0, {{0, -1, 0, 0}, {0, 0, 0}, {0}, {-1, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}, {9, 2, 22, 14, 0});
    SoldierSources src;
    src.strategicBG = g;
    SoldierModel m;
    m.Enter(gs.get(), false, 17, src);
    ASSERT_EQ(m.teams[0].size(), 2u);
    EXPECT_EQ(m.teams[0][0].team, 4);
    EXPECT_EQ(m.teams[0][0].slot, 0);
    EXPECT_EQ(m.teams[0][1].team, 1);
    ASSERT_EQ(m.teams[1].size(), 1u);
    EXPECT_EQ(m.teams[1][0].team, 0);
    ASSERT_EQ(m.teams[2].size(), 1u);
    EXPECT_EQ(m.teams[2][0].team, 3);
    EXPECT_EQ(m.teams[2][0].teamType, 0);
    struct Case {
        int team;
        size_t cards;
    } cases[] = {
        {0, 1},   // the second entry is empty: one card, though entries 3 and 4 name soldiers
        {1, 3},
        {2, 1},   // held back: no icon, but its cards when chosen
        {3, 0},   // the first entry is empty
        {4, 10},
        {5, 0},   // no such team
        {-1, 0},
    };
    for (const Case& c : cases) {
        m.SelectTeam(c.team);
        EXPECT_EQ(m.cards.size(), c.cards) << c.team;
    }
    m.SelectTeam(1);
    ASSERT_EQ(m.cards.size(), 3u);
    EXPECT_EQ(m.cards[2].name, "S0.1.2");
    EXPECT_EQ(m.cards[2].face, 2) << "the member slot byte";
    EXPECT_EQ(m.cards[0].nation, 0);
    EXPECT_EQ(m.cards[0].uniform, 2);
    EXPECT_EQ(m.cards[0].weaponType, -1) << "a soldier without a type serves none";
    RosterSoldier(g, m.cards[0].soldier).soldierType = 0;
    m.SelectTeam(1);
    EXPECT_EQ(m.cards[0].weaponType, 0);
}

TEST_F(SoldierModelTest, StatusAttributesAwardsAndDeedsOfTheRoster) {
    const int g = AddGroup(0, {{0, 0, 0, 0, 0, 0}}, {0});
    SoldierSources src;
    src.strategicBG = g;
    const int health[6] = {1, 2, 3, 4, 5, 0};
    const int status[6] = {4, 3, 2, 0, -1, -1};
    for (int k = 0; k < 6; ++k) RosterSoldier(g, k).health = static_cast<uint8_t>(health[k]);
    RosterSoldierData& s = RosterSoldier(g, 0);
    s.morale = 397;
    s.combinedRating = 398;
    s.attributeB = 113;
    s.attributeA = 114;
    s.experience = 349;
    s.awards[0] = 1;
    s.awards[3] = 2;
    s.wounds = 3;
    const uint8_t counters[7] = {3, 4, 5, 1, 2, 6, 1};
    std::memcpy(s.battleCounters, counters, sizeof counters);
    s.roleCode = 0;
    RosterSoldier(g, 1).roleCode = 10;
    RosterSoldier(g, 2).roleCode = 5;
    SoldierModel m;
    m.Enter(gs.get(), false, 17, src);
    ASSERT_EQ(m.cards.size(), 6u);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(m.cards[static_cast<size_t>(k)].status, status[k]) << "health " << health[k];
    const SoldierCard& c = m.cards[0];
    const int levels[5] = {8, 9, 0, 1, 7};  // A5, A1, A3, A2, A4
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(c.levels[k], levels[k]) << k;
        EXPECT_EQ(c.differences[k], 0) << k;
    }
    EXPECT_EQ(c.differences[5], 0);
    const int awards[6] = {1, 0, 0, 2, 0, 3};
    for (int j = 0; j < 6; ++j) {
        EXPECT_EQ(c.awards[j], awards[j]) << j;
        EXPECT_EQ(c.awardTotals[j], awards[j]) << j;
    }
    const int deeds[4] = {3, 3, 5, 4};  // D1, D4 + D5, D3, D2
    for (int j = 0; j < 4; ++j) EXPECT_EQ(c.deeds[j], deeds[j]) << j;
    EXPECT_EQ(c.counters[0], 6);
    EXPECT_EQ(c.counters[1], 1);
    EXPECT_EQ(c.roleString, 31026);
    EXPECT_EQ(m.cards[1].roleString, 31022);
    EXPECT_EQ(m.cards[2].roleString, 31028) << "any other role";
}

TEST_F(SoldierModelTest, AfterABattleTheCardsShowWhatTheBattleChanged) {
    const int g0 = AddGroup(0, {{0, 0, 0, 0}}, {0});
    const int g1 = AddGroup(1, {{0, 0}}, {3});
    SoldierSources src;
    src.localSide = 0;
    src.groupMainBG[0] = g0;
    src.groupMainBG[1] = g1;
    // The records after the battle's award step: soldier 0 gained morale
    // across a level, lost condition, won a second medal of award 3 and a
    // wound, and knocked out a gun (2 = "1"), three soldiers (3 = "1.5").
    RosterSoldierData& s = RosterSoldier(g0, 0);
    s.morale = 390;
    s.attributeA = 300;
    s.awards[3] = 1;
    s.battleCounters[3] = 4;
    RosterSoldierData r = s;
    r.morale = 398;
    r.attributeA = 290;
    r.awards[3] = 2;
    r.wounds = 1;
    r.battleCounters[2] = 2;
    r.battleCounters[3] = 6;
    r.battleCounters[4] = 1;
    r.battleCounters[5] = 2;
    r.health = 2;
    StoreSideSoldierRecord(0, 0, r, 1);
    // Soldier 1 fit with a record flag: 1; soldier 2 fit without one: 4;
    // soldier 3 out of action (3) with a flag: 2.
    RosterSoldierData fit = RosterSoldier(g0, 1);
    StoreSideSoldierRecord(0, 1, fit, 1);
    StoreSideSoldierRecord(0, 2, RosterSoldier(g0, 2), 0);
    RosterSoldierData out = RosterSoldier(g0, 3);
    out.health = 3;
    StoreSideSoldierRecord(0, 3, out, 2);
    SoldierModel m;
    m.Enter(gs.get(), false, 11, src);
    ASSERT_TRUE(m.afterBattle);
    ASSERT_EQ(m.cards.size(), 4u);
    const SoldierCard& c = m.cards[0];
    EXPECT_EQ(c.status, 1) << "wounded with a record flag";
    EXPECT_EQ(m.cards[1].status, 1);
    EXPECT_EQ(m.cards[2].status, 4) << "no record flag";
    EXPECT_EQ(m.cards[3].status, 2);
    EXPECT_EQ(c.levels[0], 9) << "the record's morale, 398";
    const int32_t differences[6] = {8, 0, 0, -10, 0, 0};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(c.differences[k], differences[k]) << k;
    const int awards[6] = {0, 0, 0, 1, 0, 1};
    for (int j = 0; j < 6; ++j) EXPECT_EQ(c.awards[j], awards[j]) << j;
    EXPECT_EQ(c.awardTotals[3], 2) << "the record's own count";
    const int deeds[4] = {0, 3, 2, 0};
    for (int j = 0; j < 4; ++j) EXPECT_EQ(c.deeds[j], deeds[j]) << j;
    EXPECT_EQ(c.counters[0], 2);
    EXPECT_EQ(c.counters[1], 0);

    // The other side: the view is kept, the cards come from side 1's table.
    RosterSoldierData enemy = RosterSoldier(g1, 0);
    enemy.experience = static_cast<int16_t>(enemy.experience - 5);
    StoreSideSoldierRecord(1, 0, enemy, 1);
    m.FlipSide(11, src);
    EXPECT_EQ(m.shownSide, 1);
    EXPECT_EQ(m.bgIndex, g1);
    EXPECT_TRUE(m.afterBattle);
    ASSERT_EQ(m.cards.size(), 2u);
    EXPECT_EQ(m.cards[0].differences[4], -5);
    EXPECT_EQ(m.cards[0].nation, 1);
    EXPECT_EQ(m.cards[0].uniform, 3);
    EXPECT_EQ(m.cards[0].roleString, 31027) << "role 0 on side 1";
    m.FlipSide(11, src);
    EXPECT_EQ(m.shownSide, 0);
    EXPECT_EQ(m.bgIndex, g0);
    EXPECT_TRUE(m.afterBattle);
    // Entered again from elsewhere, the view is off.
    src.groupShownSide = 0;
    m.Enter(gs.get(), false, 18, src);
    EXPECT_FALSE(m.afterBattle);
    EXPECT_EQ(m.cards[0].levels[0], 8) << "the roster's morale, 390";
    EXPECT_EQ(m.cards[0].differences[0], 0);
}

TEST_F(SoldierModelTest, ValuesFromSavesAndRecordsAreBoundedBeforeTheyPickAnything) {
    // 211 soldiers in one roster: the last one lies past the record table.
    std::vector<std::vector<int>> teams(22, std::vector<int>(10, 0));
    teams.push_back({0});
    std::vector<int> slots(23, 22);
    slots[22] = 0;
    const int g = AddGroup(1, teams, slots);
    RosterSoldierData& last = RosterSoldier(g, 220);
    last.awards[0] = 2;
    last.morale = 300;
    SoldierSources src;
    src.localSide = 1;
    src.groupMainBG[1] = g;
    SoldierModel m;
    m.Enter(gs.get(), false, 11, src);
    m.SelectTeam(22);
    ASSERT_EQ(m.cards.size(), 1u);
    EXPECT_EQ(m.cards[0].soldier, 220);
    EXPECT_EQ(m.cards[0].levels[0], 6) << "the roster's morale, 300";
    EXPECT_EQ(m.cards[0].awards[0], 0) << "no record: nothing changed";
    EXPECT_EQ(m.cards[0].status, 4);

    struct Case {
        const char* what;
        int teamType;
        int nation, uniform;
    } cases[] = {
        {"a nation past the award sets", 1, -1, 0},
        {"a uniform past 3", 2, 1, -1},
        {"a team type past the table", 3, -1, -1},
        {"no team type", -1, -1, -1},
    };
    for (const Case& c : cases) {
        gs->campaign.battleGroups.At(g)->roster.TeamEntry(22)->teamType = static_cast<int16_t>(c.teamType);
        m.SelectTeam(22);
        ASSERT_EQ(m.cards.size(), 1u) << c.what;
        EXPECT_EQ(m.cards[0].nation, c.nation) << c.what;
        EXPECT_EQ(m.cards[0].uniform, c.uniform) << c.what;
    }
    // A group index past the list, a group of a side byte other than 0 or 1.
    src.strategicBG = 99;
    m.Enter(gs.get(), false, 17, src);
    EXPECT_EQ(m.Group(), nullptr);
    EXPECT_TRUE(m.cards.empty());
    EXPECT_TRUE(m.teams[0].empty());
    gs->campaign.battleGroups.At(g)->side = 7;
    src.strategicBG = g;
    m.Enter(gs.get(), false, 17, src);
    EXPECT_EQ(m.GroupSide(), -1);
    EXPECT_TRUE(m.cards.empty());
    // Without a game state nothing is shown.
    m.Enter(nullptr, false, 11, src);
    EXPECT_TRUE(m.cards.empty());
}

// GUI.TXT's "Soldier" block holds the built-in table (entries with image
// set -1 keep the built-in geometry, so those start right).
TEST(SoldierLayout, GuiTxtSoldierBlockHoldsTheBuiltInTable) {
    const std::string path = std::string(VARNOK_SOURCE_DIR) + "/data/game/Data/Base/GUI.TXT";
    FILE* f = std::fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    LayoutEntry entries[kSoldierLayoutCount];
    for (int i = 0; i < kSoldierLayoutCount; ++i) {
        entries[i] = SoldierBuiltInLayout()[i];
        if (entries[i].imageSet == -1) continue;
        entries[i].imageSet = 9999;
        entries[i].x = entries[i].y = entries[i].width = entries[i].height = -7;
    }
    ScreenLayout layout{kSoldierLayoutCount, entries};
    const bool ok = ReadLayoutBlock(f, "Soldier", &layout, nullptr);
    std::fclose(f);
    ASSERT_TRUE(ok);
    for (int i = 0; i < kSoldierLayoutCount; ++i) {
        const LayoutEntry& want = SoldierBuiltInLayout()[i];
        EXPECT_EQ(entries[i].imageSet, want.imageSet) << i;
        EXPECT_EQ(entries[i].type, want.type) << i;
        EXPECT_EQ(entries[i].x, want.x) << i;
        EXPECT_EQ(entries[i].y, want.y) << i;
        EXPECT_EQ(entries[i].width, want.width) << i;
        EXPECT_EQ(entries[i].height, want.height) << i;
    }
    // A few rows as the screen's table gives them.
    const struct {
        int id, set, type, x, y, w, h;
    } rows[] = {{0, 0, kGadgetPush, 854, 693, 151, 46},      {7, 24, kGadgetTextImage, 453, 109, 90, 10},
                {12, -1, kGadgetItemList, 48, 116, 934, 476}, {15, -1, kGadgetItemList, 662, 623, 272, 26},
                {19, 155, kGadgetPicture, 258, 4, 26, 32},    {23, 164, kGadgetPicture, 684, 6, 47, 28}};
    for (const auto& r : rows) {
        const LayoutEntry& e = SoldierBuiltInLayout()[r.id];
        EXPECT_EQ(e.imageSet, r.set) << r.id;
        EXPECT_EQ(e.type, r.type) << r.id;
        EXPECT_EQ(e.x, r.x) << r.id;
        EXPECT_EQ(e.y, r.y) << r.id;
        EXPECT_EQ(e.width, r.w) << r.id;
        EXPECT_EQ(e.height, r.h) << r.id;
    }
    EXPECT_STREQ(entries[kSoldierBack].label, "Back");
    EXPECT_STREQ(entries[kSoldierOtherSide].label, "Other Side");
    EXPECT_STREQ(entries[3].label, "Morale");
}

}  // namespace
