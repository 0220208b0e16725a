#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "rules/GameRandom.h"
#include "../../frontend/FrontEndFixture.h"
#include "state/BattleGroupTables.h"
#include "state/BattleGroups.h"
#include "state/GameStateHolder.h"
#include "state/CampaignRules.h"
#include "state/UnitStructure.h"
#include "strategic/ScreensNet.h"
#include "strategic/screens/BattleGroupModel.h"
#include "strategic/screens/BattleGroupScreen.h"
#include "strategic/screens/MapScreen.h"

namespace {
BattleGroupModel ModelWithRows(int rows) {
    BattleGroupModel m;
    m.rows.assign(static_cast<size_t>(rows), BGListRow{BGRowKind::kFormation, nullptr, -1, -1});
    return m;
}
}  // namespace

TEST(BattleGroupModel, TheWheelWaitsForMoreThanOneStepAndKeepsTheRest) {
    BattleGroupModel m = ModelWithRows(30);
    m.firstRow = 10;
    struct Step {
        int delta;
        int firstRow;
        int rest;
    } steps[] = {
        {120, 10, 120},   // within -120..120: nothing
        {120, 9, 120},    // 240: one row up, 120 kept
        {-360, 10, -120}, // -240: one row down
        {-240, 12, -120}, // -360: 1 + 239 / 120 = 2 rows, 120 kept
        {121, 12, 1},
        {-1, 12, 0},
    };
    for (const Step& s : steps) {
        m.Wheel(s.delta);
        EXPECT_EQ(m.firstRow, s.firstRow) << s.delta;
        EXPECT_EQ(m.wheel, s.rest) << s.delta;
    }
}

TEST(BattleGroupModel, ScrollClampsAndSetsTheButtons) {
    struct Case {
        int rows, first, by;
        int firstRow;
        bool up, down;
        int selected;
    } cases[] = {
        {11, 0, 0, 0, false, false, 0},  // exactly 11 rows: both disabled
        {12, 0, 0, 0, false, true, 0},
        {12, 0, 1, 1, true, false, 0},
        {12, 1, 5, 1, true, false, 0},   // clamped to count - 11
        {30, 5, -9, 0, false, true, 0},
        {30, 5, 3, 8, true, true, 0},
        {5, 0, 1, 0, false, false, 0},   // a short list never leaves row 0
    };
    for (const Case& c : cases) {
        BattleGroupModel m = ModelWithRows(c.rows);
        m.firstRow = c.first;
        m.Scroll(c.by);
        EXPECT_EQ(m.firstRow, c.firstRow) << c.rows << " " << c.first << " " << c.by;
        EXPECT_EQ(m.upEnabled, c.up) << c.rows << " " << c.first << " " << c.by;
        EXPECT_EQ(m.downEnabled, c.down) << c.rows << " " << c.first << " " << c.by;
        EXPECT_EQ(m.selectedRow, c.selected) << "a list without a selection selects its first row";
    }
    BattleGroupModel empty = ModelWithRows(0);
    empty.firstRow = 3;
    empty.selectedRow = -1;
    empty.Scroll(1);
    EXPECT_EQ(empty.firstRow, 0);
    EXPECT_EQ(empty.selectedRow, -1);
}

// The screen on the demo single battle ("Village Skirmish"), entered from the set-up.
class BattleGroupScreenTest : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        if (HasFatalFailure()) return;
        ResetScreensNetForTests();
        // The game seeds the generator once as it starts (from the clock); a
        // new game's draws (first losses, garrison soldiers) then follow from
        // it. Each test starts from the same seed, whatever ran before it.
        SetRandomSeed(0);
        savedFlag_ = gCampaignRules.screenFlag;
    }
    void TearDown() override {
        gCampaignRules.screenFlag = savedFlag_;
        ResetScreensNetForTests();
        SetPeerReadyToBegin(false);
        SetLocalWaitingToBegin(false);
        FrontEndTest::TearDown();
    }
    static BattleGroupScreen* Start() { return EnterDemoBattleGroups(); }
    // The first slot of group g that holds a team, -1 none.
    static int FilledSlot(const BattleGroupModel& m, int group) {
        for (int s = 7 * group; s < 7 * group + 7; ++s)
            if (m.Shown()->FindTeamBySlot(s) >= 0) return s;
        return -1;
    }
    int TeamsInGroup2(const BattleGroupModel& m) const {
        int n = 0;
        for (int s = 14; s <= 20; ++s) n += m.Shown()->FindTeamBySlot(s) >= 0;
        return n;
    }
    uint8_t savedFlag_ = 0;
};

TEST_F(BattleGroupScreenTest, EntryFindsBothSidesGroupsAndShowsTheLocalSide) {
    UseGamePalette();
    BattleGroupScreen* screen = Start();
    ASSERT_NE(screen, nullptr);
    const BattleGroupModel& m = screen->Model();
    ASSERT_NE(m.bg[0], nullptr);
    ASSERT_NE(m.bg[1], nullptr);
    EXPECT_EQ(m.bg[0]->side, 0);
    EXPECT_EQ(m.bg[1]->side, 1);
    EXPECT_FALSE(m.bg[0]->IsStatic());
    EXPECT_EQ(m.shownSide, GetGameSetup()->side);
    EXPECT_EQ(m.listMode, 1);
    EXPECT_FALSE(m.locked);
    EXPECT_FALSE(Gadget::IsHidden(screen->Get(kBGOtherSide)));
    // The shown slots are the usable ones of each group, the filled ones among them.
    for (int s = 0; s < kBGSlots; ++s)
        if (m.slotFilled[s]) {
            EXPECT_TRUE(m.slotShown[s]) << s;
        }
    EXPECT_EQ(std::count(std::begin(frontend_test::gMusic), std::end(frontend_test::gMusic),
                         "+" + std::to_string(2 + m.localSide)),
              1);
    // The golden: the local side's group in its slots, the formation list and
    // the panels; the gadgets' texts masked.
    MoveTo(0, 0);
    EXPECT_TRUE(MatchesGoldenPng(
        MaskedScreenShot(TextGadgetRects(screen->Gadgets(), 0, kBattleGroupLayoutCount - 1)),
        ScreenGolden("battle-groups.png")));
}

TEST_F(BattleGroupScreenTest, ListModeThreeSelectsItsHeaderRowWhereApplyDoesNothing) {
    BattleGroupScreen* screen = Start();
    ASSERT_NE(screen, nullptr);
    BattleGroupModel& m = screen->Model();
    m.SetListMode(3);
    if (m.RowCount() == 0) GTEST_SKIP() << "the demo group has no detached teams";
    EXPECT_EQ(m.selectedRow, 0);
    EXPECT_EQ(m.rows[0].kind, BGRowKind::kHeader);
    const int before = m.Shown()->roster.TeamCount();
    EXPECT_FALSE(m.Apply());
    EXPECT_EQ(m.Shown()->roster.TeamCount(), before);
}

TEST_F(BattleGroupScreenTest, DoubleClicksOnSlotsAndTheLockThatRefusesThem) {
    BattleGroupScreen* screen = Start();
    ASSERT_NE(screen, nullptr);
    BattleGroupModel& m = screen->Model();
    const int slot0 = FilledSlot(m, 0);
    ASSERT_GE(slot0, 0);
    // Modes 1 and 2: a double-click plays 'L' and keeps the team.
    frontend_test::gSounds.clear();
    m.SlotClick(slot0, 1000);
    EXPECT_EQ(m.selectedSlot, slot0);
    EXPECT_TRUE(m.renameEnabled);
    EXPECT_EQ(m.applyCaption, 1);
    EXPECT_FALSE(m.applyEnabled) << "remove works in list mode 3 only";
    m.SlotClick(slot0, 1400);
    EXPECT_EQ(frontend_test::gSounds, std::vector<int>{'L'});
    EXPECT_GE(m.Shown()->FindTeamBySlot(slot0), 0);

    const int slot2 = FilledSlot(m, 2);
    if (slot2 < 0) GTEST_SKIP() << "the demo group has no attached team";
    // Locked: apply hidden, and neither double-click path removes the team.
    m.locked = true;
    m.SlotClick(slot2, 5000);
    EXPECT_EQ(m.listMode, 3);
    EXPECT_FALSE(m.applyShown);
    frontend_test::gSounds.clear();
    m.SlotClick(slot2, 5100);
    EXPECT_EQ(frontend_test::gSounds, std::vector<int>{'L'});
    EXPECT_GE(m.Shown()->FindTeamBySlot(slot2), 0) << "the lock refuses the double-click";
    EXPECT_FALSE(m.Apply());
    EXPECT_GE(m.Shown()->FindTeamBySlot(slot2), 0);
    // Unlocked, the double-click removes it and reset puts it back.
    m.locked = false;
    const int teams = TeamsInGroup2(m);
    m.SlotClick(slot2, 9000);
    m.SlotClick(slot2, 9200);
    EXPECT_LT(m.Shown()->FindTeamBySlot(slot2), 0);
    EXPECT_EQ(TeamsInGroup2(m), teams - 1);
    m.Reset();
    EXPECT_EQ(TeamsInGroup2(m), teams);
}

// A selected slot goes with its team: a double-click that removes the team,
// a reset that gives the attached teams back, and a change of the side shown
// each leave no slot selected, so rename and the soldier cards (which read the
// side's last selected team) are off rather than acting on whichever team took
// the removed team's roster row or stands in that slot on the other side.
TEST_F(BattleGroupScreenTest, NoSlotStaysSelectedAfterARemovalAResetOrASideChange) {
    BattleGroupScreen* screen = Start();
    ASSERT_NE(screen, nullptr);
    BattleGroupModel& m = screen->Model();
    auto expectNothingSelected = [&](const char* after) {
        EXPECT_EQ(m.selectedSlot, -1) << after;
        EXPECT_EQ(m.selectedRoster, nullptr) << after;
        EXPECT_EQ(m.lastSelectedTeam[0], -1) << after;
        EXPECT_EQ(m.lastSelectedTeam[1], -1) << after;
        EXPECT_FALSE(Gadget::IsEnabled(screen->Get(kBGSoldiers))) << after;
        EXPECT_FALSE(Gadget::IsEnabled(screen->Get(kBGRename))) << after;
    };
    const int slot2 = FilledSlot(m, 2);
    ASSERT_GE(slot2, 0) << "the demo group attaches single teams";
    const int row = m.Shown()->FindTeamBySlot(slot2);
    ASSERT_LT(row + 1, m.Shown()->roster.TeamCount()) << "a team comes after it in the roster";

    // The double-click on the attached team removes it.
    ClickGadget(screen->Get(kBGFirstSlot + slot2));
    ASSERT_EQ(m.selectedSlot, slot2);
    EXPECT_EQ(m.lastSelectedTeam[m.shownSide], row);
    EXPECT_TRUE(Gadget::IsEnabled(screen->Get(kBGSoldiers)));
    ClickGadget(screen->Get(kBGFirstSlot + slot2));
    ASSERT_LT(m.Shown()->FindTeamBySlot(slot2), 0) << "removed";
    expectNothingSelected("the removal");
    ClickGadget(screen->Get(kBGSoldiers));
    EXPECT_EQ(GetScreenMode(), kBattleGroupMode) << "no soldier cards for a team that is gone";

    // Reset takes it back; a slot selected before stays no longer.
    const int slot0 = FilledSlot(m, 0);
    ASSERT_GE(slot0, 0);
    ClickGadget(screen->Get(kBGFirstSlot + slot0));
    ASSERT_EQ(m.selectedSlot, slot0);
    ClickGadget(screen->Get(kBGReset));
    EXPECT_GE(m.Shown()->FindTeamBySlot(slot2), 0) << "the reset attached it again";
    expectNothingSelected("the reset");

    // The other side: the slot number selected on this side chooses nothing there.
    ClickGadget(screen->Get(kBGFirstSlot + slot2));
    ASSERT_EQ(m.selectedSlot, slot2);
    const int shown = m.shownSide;
    ClickGadget(screen->Get(kBGOtherSide));
    ASSERT_EQ(m.shownSide, 1 - shown);
    expectNothingSelected("the side change");
}

// Reset gives the formations back and chooses them again: each slot holds the
// team it held (the platoon's headquarters stays in its first slot), however
// often it is pressed.
TEST_F(BattleGroupScreenTest, ResetKeepsEachTeamInItsSlot) {
    BattleGroupScreen* screen = Start();
    ASSERT_NE(screen, nullptr);
    BattleGroupModel& m = screen->Model();
    auto teamsBySlot = [&] {
        std::vector<int32_t> ids;
        for (int s = 0; s < 21; ++s) {
            const int row = m.Shown()->FindTeamBySlot(s);
            ids.push_back(row >= 0 ? m.Shown()->roster.TeamFormationId(row) : -1);
        }
        return ids;
    };
    const std::vector<int32_t> before = teamsBySlot();
    ASSERT_GE(std::count_if(before.begin(), before.begin() + 7, [](int32_t id) { return id != -1; }), 2)
        << "the demo group's first formation fills several slots";
    for (int press = 1; press <= 2; ++press) {
        ClickGadget(screen->Get(kBGReset));
        EXPECT_EQ(teamsBySlot(), before) << "after press " << press;
    }
}

// A click on a list row while a slot is selected selects the row: the row
// index the list's clamp leaves under a selected slot is no selection of the
// player's, so a quick click on that row after the slot's is no double-click
// and removes nothing; a formation slot's team is never removed.
TEST_F(BattleGroupScreenTest, ARowClickAfterASlotClickRemovesNothing) {
    BattleGroupScreen* screen = Start();
    ASSERT_NE(screen, nullptr);
    BattleGroupModel& m = screen->Model();
    {
        const int slot = FilledSlot(m, 0);
        ASSERT_GE(slot, 0);
        const int teams = m.Shown()->roster.TeamCount();
        m.SlotClick(slot, 1000);
        ASSERT_EQ(m.selectedSlot, slot);
        m.Scroll(0);  // the clamp: a row index under the selected slot
        ASSERT_EQ(m.selectedRow, 0);
        // The demo's lists open on a header row, which a click never selects;
        // a list of another campaign may open on a formation.
        ASSERT_GE(m.RowCount(), 1);
        m.rows[0].kind = BGRowKind::kFormation;
        m.RowClick(0, 1100);
        EXPECT_GE(m.Shown()->FindTeamBySlot(slot), 0) << "the slot's team stays";
        EXPECT_EQ(m.Shown()->roster.TeamCount(), teams);
        EXPECT_EQ(m.selectedSlot, -1) << "the row is the selection now";
        m.SlotClick(slot, 5000);
        EXPECT_FALSE(m.Apply()) << "a formation slot's team is not removed";
        EXPECT_GE(m.Shown()->FindTeamBySlot(slot), 0);
    }
}

// The title is the group's name: a mobile group's bgroups.txt row with its
// insignia (the demo battle's side 0 brings "Task Force Baker"); a
// garrison's staticbgs.txt row, without an insignia. The demo's first
// garrison row ("Village Garrison") and first group row ("Task Force Able")
// share the index 0, so a garrison read in the wrong table takes that
// group's name.
TEST_F(BattleGroupScreenTest, AGarrisonIsTitledByItsOwnTableRow) {
    BattleGroupScreen* screen = Start();
    ASSERT_NE(screen, nullptr);
    BattleGroupModel& m = screen->Model();
    BattleGroupList& list = GameStateHolder::Current()->campaign.battleGroups;
    ASSERT_TRUE(list.AddStaticBG(0, 0, 0));
    BGROUP_data_class* garrison = list.At(list.Count() - 1);
    ASSERT_TRUE(garrison != nullptr && garrison->IsStatic());
    ASSERT_EQ(garrison->tableIndex, 0);
    const struct Case {
        BGROUP_data_class* group;
        const char* name;
        bool insignia;
    } cases[] = {{garrison, "Village Garrison", false}, {m.bg[0], "Task Force Baker", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.group, nullptr);
        m.shownSide = c.group->side;
        m.bg[c.group->side] = c.group;
        m.RefreshAll();
        screen->Refresh();
        const Gadget* title = screen->Get(kBGName);
        ASSERT_NE(title, nullptr);
        EXPECT_STREQ(title->label != nullptr ? title->label : "", c.name);
        EXPECT_EQ(screen->Get(kBGInsignia)->imageSet, c.insignia ? 249 : -1);
    }
}

TEST_F(BattleGroupScreenTest, TheLockBelongsToTheSideShownAtEntry) {
    gCampaignRules.screenFlag = 1;
    BattleGroupScreen* screen = Start();
    ASSERT_NE(screen, nullptr);
    BattleGroupModel& m = screen->Model();
    EXPECT_TRUE(m.locked);
    EXPECT_TRUE(Gadget::IsHidden(screen->Get(kBGApply)));
    gCampaignRules.screenFlag = 0;
    const int shown = m.shownSide;
    ClickGadget(screen->Get(kBGOtherSide));
    EXPECT_EQ(m.shownSide, 1 - shown);
    EXPECT_TRUE(m.locked) << "not computed again for the other side";
}

TEST_F(BattleGroupScreenTest, BackFromTheMapOverviewKeepsTheSideWithANewSnapshot) {
    UseGamePalette();
    BattleGroupScreen* screen = Start();
    ASSERT_NE(screen, nullptr);
    BattleGroupModel& m = screen->Model();
    const int shown = m.shownSide;
    ClickGadget(screen->Get(kBGOtherSide));
    ASSERT_EQ(m.shownSide, 1 - shown);
    m.snapshot[m.shownSide].slotFormation[0] = 12345;  // marks the old snapshot
    ClickGadget(screen->Get(kBGMapOverview));
    ASSERT_EQ(GetScreenMode(), kMapScreenMode);
    MapScreen* map = GetMapScreen();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->Map(), GameState::NextCampaignMap(0)) << "a single battle's first map";
    ASSERT_NE(map->Picture(), nullptr);
    const Rect f = map->Get(kMapFrame)->rect, p = map->PictureRect();
    EXPECT_LE(std::abs((p.left - f.left) - (f.right - p.right)), 1) << "centred in the frame";
    EXPECT_LE(std::abs((p.top - f.top) - (f.bottom - p.bottom)), 1);
    EXPECT_TRUE(RectWidth(p) == RectWidth(f) || RectHeight(p) == RectHeight(f)) << "fitted by one side";
    EXPECT_TRUE(Gadget::IsEnabled(map->Get(kMapInsetButton)));
    ClickGadget(map->Get(kMapInsetButton));
    EXPECT_TRUE(map->InsetShown());
    // The golden: the overview with the ground the local side does not hold shaded, the
    // victory locations marked, the inset on; the buttons' and name's texts masked.
    MoveTo(0, 0);
    EXPECT_TRUE(MatchesGoldenPng(MaskedScreenShot(TextGadgetRects(map->Gadgets(), kMapInsetButton, kMapFrame)),
                                 ScreenGolden("map-screen.png")));
    ClickGadget(map->Get(kMapBack));
    ASSERT_EQ(GetScreenMode(), kBattleGroupMode);
    EXPECT_EQ(m.shownSide, 1 - shown) << "the side is kept";
    const FormationNode* f0 = m.Shown()->GetSlotFormation(0);
    EXPECT_EQ(m.snapshot[m.shownSide].slotFormation[0], f0 != nullptr ? f0->id : -1) << "a new snapshot";
    EXPECT_EQ(std::count(std::begin(frontend_test::gMusic), std::end(frontend_test::gMusic),
                         "+" + std::to_string(2 + m.localSide)),
              1)
        << "the music is not started again";
}

TEST_F(BattleGroupScreenTest, NetworkBeginWaitsForThePeerAndBackWaitsOnceItIsReady) {
    ScreensNet().networkGame = true;
    ScreensNet().host = false;
    BattleGroupScreen* screen = Start();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(Gadget::IsHidden(screen->Get(kBGOtherSide)));
    const int local = screen->Model().mainBG[screen->Model().localSide];
    ClickGadget(screen->Get(kBGBegin));
    EXPECT_EQ(GetScreenMode(), kBattleGroupMode) << "the peer is not ready";
    EXPECT_EQ(ScreensNet().sentBattleGroups, std::vector<int>{local});
    EXPECT_EQ(ScreensNet().trackedTeamClears, 1);
    EXPECT_EQ(ScreensNet().readySent, 1);
    EXPECT_TRUE(IsLocalWaitingToBegin());
    EXPECT_TRUE(IsStatusBannerVisible());
    SetPeerReadyToBegin(true);
    ClickGadget(screen->Get(kBGBack));
    EXPECT_EQ(GetScreenMode(), kBattleGroupMode) << "back does nothing once the peer is ready";
    GoToBeginBattle();
    EXPECT_EQ(GetScreenMode(), kScreenModeBeginBattle);
    EXPECT_FALSE(IsLocalWaitingToBegin());
    EXPECT_FALSE(IsPeerReadyToBegin());
    EXPECT_EQ(ScreensNet().peerSignalWaits, 0) << "a joiner does not wait for the signal";
    // The host waits for the peer's signal and marks peer 0 ready.
    ScreensNet().host = true;
    GoToBeginBattle();
    EXPECT_EQ(ScreensNet().peerSignalWaits, 1);
    EXPECT_EQ(ScreensNet().peersMarkedReady, std::vector<int>{0});
}

TEST_F(BattleGroupScreenTest, TheJoinersRenameIsBoundedToTheSidesMainGroup) {
    BattleGroupScreen* screen = Start();
    ASSERT_NE(screen, nullptr);
    BGROUP_data_class* g = screen->Model().bg[1];
    ASSERT_NE(g, nullptr);
    ASSERT_GT(g->roster.TeamCount(), 0);
    const int32_t id = g->roster.TeamFormationId(0);
    EXPECT_FALSE(SetShownBGTeamName(2, id, "x"));
    EXPECT_FALSE(SetShownBGTeamName(1, -12345, "x"));
    EXPECT_FALSE(SetShownBGTeamName(1, id, nullptr));
    EXPECT_TRUE(SetShownBGTeamName(1, id, "A name well past the twenty-seven characters"));
    EXPECT_STREQ(g->roster.TeamEntry(0)->name, "A name well past the twenty");
}

TEST_F(BattleGroupScreenTest, TheSetUpsPreviewOpensTheMapScreenOnTheSelectedScenario) {
    SetScreenMode(kScreenModeMainMenu);
    SetScreenMode(kScreenModeGameSetup);
    auto* setup = static_cast<CommandScreen*>(GetScreenObject(kScreenModeGameSetup));
    setup->SelectListKind(0);
    const int map = SetupShownList()->GetFirstCampaignMap(SetupSelectedEntry());
    ClickGadget(setup->Get(kCmdPreview));
    ASSERT_EQ(GetScreenMode(), kMapScreenMode);
    MapScreen* screen = GetMapScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->Map(), map);
    EXPECT_EQ(GameStateHolder::Current(), nullptr) << "no game state is made";
    ASSERT_NE(screen->Picture(), nullptr);
    EXPECT_STRNE(screen->MapName(), "");
    Frame();
    ClickGadget(screen->Get(kMapBack));
    EXPECT_EQ(GetScreenMode(), kScreenModeGameSetup);
}
