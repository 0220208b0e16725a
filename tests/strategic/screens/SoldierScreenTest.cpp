// The soldier screen (mode 15) on the demo data, driven through the screen
// routing: entered from the battle-group screen (the demo single battle)
// and from the strategic screen (a press on a roster cell of the demo
// operation), and back; after a battle (the debriefing's mode 11) with the
// after-battle view kept across the side flip; probe pixels of the cards
// and a golden of the after-battle screen with its text boxes masked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../../frontend/FrontEndFixture.h"
#include "../../support/PixelImage.h"
#include "battle/units/SoldierRules.h"
#include "state/BattleGroups.h"
#include "strategic/ScreensNet.h"
#include "strategic/screens/BattleGroupScreen.h"
#include "strategic/screens/SoldierCards.h"
#include "strategic/screens/SoldierScreen.h"
#include "strategic/screens/StrategicScreen.h"
#include "core/ResourceLibrary.h"
#include "data/DataTables.h"
#include "rules/GameRandom.h"
#include "ui/Gadget.h"
#include "ui/GadgetSet.h"

namespace {

// A bare screen in the debriefing's place: these tests only leave mode 11 for
// the soldier cards and come back.
class BareScreen : public QVScreen {
public:
    BareScreen() : QVScreen(0) {}
    void Draw() override {}
    void OnKey(InputEvent*) override {}
    void OnMouseDown(InputEvent*) override {}
    void Idle() override {}
};

class SoldierScreenTest : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        if (HasFatalFailure()) return;
        ResetScreensNetForTests();
        RegisterScreenMaker(11, [] { return static_cast<QVScreen*>(new BareScreen()); });
    }
    void TearDown() override {
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < kSideSoldierEntries; ++i) StoreSideSoldierRecord(side, i, MakeBlankSoldierData(), 0);
        ResetScreensNetForTests();
        FrontEndTest::TearDown();
    }
    // The set-up's single battle started: the battle-group screen.
    static BattleGroupScreen* StartSingleBattle() { return EnterDemoBattleGroups(); }
    static SoldierScreen* Screen() { return GetSoldierScreen(); }
    // The soldier cards opened from the battle-group screen of the demo
    // single battle, with its first filled slot selected.
    static SoldierScreen* OpenCardsOfFirstSlot() {
        BattleGroupScreen* bgs = StartSingleBattle();
        if (bgs == nullptr) return nullptr;
        const BattleGroupModel& bm = bgs->Model();
        for (int s = 0; s < kBGSlots; ++s)
            if (bm.Shown()->FindTeamBySlot(s) >= 0) {
                ClickGadget(bgs->Get(kBGFirstSlot + s));
                break;
            }
        ClickGadget(bgs->Get(kBGSoldiers));
        return GetScreenMode() == kSoldierScreenMode ? Screen() : nullptr;
    }
    static void ClickCentre(const Rect& r) { Click((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
    // The number of member entries before the first that names no soldier.
    static size_t CardsOf(const BGROUP_data_class& g, int team) {
        const RosterTeamData* t = g.roster.TeamEntry(team);
        size_t n = 0;
        while (t != nullptr && n < 16 && g.roster.SoldierEntry(t->members[n]) != nullptr) ++n;
        return n;
    }
    static int PortraitSet(const SoldierCard& c) { return kSoldierPortraitSet + 4 * c.nation + c.uniform; }
};

TEST_F(SoldierScreenTest, FromTheBattleGroupScreenAndBack) {
    BattleGroupScreen* bgs = StartSingleBattle();
    ASSERT_NE(bgs, nullptr);
    BattleGroupModel& bm = bgs->Model();
    const int side = bm.shownSide;
    // The second filled slot's team, selected on the battle-group screen.
    int slot = -1, filled = 0;
    for (int s = 0; s < kBGSlots && slot < 0; ++s)
        if (bm.Shown()->FindTeamBySlot(s) >= 0 && ++filled == 2) slot = s;
    ASSERT_GE(slot, 0);
    ClickGadget(bgs->Get(kBGFirstSlot + slot));
    const int team = bm.lastSelectedTeam[side];
    ASSERT_GE(team, 0);
    ClickGadget(bgs->Get(kBGSoldiers));
    ASSERT_EQ(GetScreenMode(), kSoldierScreenMode);
    SoldierScreen* s = Screen();
    ASSERT_NE(s, nullptr);
    const SoldierModel& m = s->Model();
    EXPECT_EQ(m.shownSide, side);
    EXPECT_EQ(m.bgIndex, bm.mainBG[side]);
    EXPECT_EQ(m.selectedTeam, team);
    EXPECT_FALSE(m.afterBattle);
    EXPECT_TRUE(Gadget::IsHidden(s->Get(kSoldierOtherSide))) << "entered from the battle-group screen";
    ASSERT_EQ(m.cards.size(), CardsOf(*bm.Shown(), team));
    ASSERT_FALSE(m.cards.empty());
    size_t icons = 0;
    for (const auto& row : m.teams) icons += row.size();
    int slotted = 0;
    for (int t = 0; t < bm.Shown()->roster.TeamCount(); ++t) {
        const int32_t at = bm.Shown()->roster.TeamSlot(t);
        slotted += at >= 0 && at < kBGSlots;
    }
    EXPECT_EQ(static_cast<int>(icons), slotted);
    EXPECT_STRNE(s->Get(kSoldierRootName)->label, "");
    Frame();

    // The first card's portrait and status as the bank holds them.
    const SoldierCard& c = m.cards[0];
    ASSERT_GE(c.nation, 0);
    ASSERT_GE(c.uniform, 0);
    ASSERT_LT(c.face, GetGadgetFrameCount(PortraitSet(c))) << "the demo bank has every face the demo uses";
    const Rect portrait = s->CardBoxRect(0, kSoldierPortraitBox);
    EXPECT_TRUE(Near(Pixel(portrait.left + 20, portrait.top + 30), BankPixel(PortraitSet(c), c.face, 20, 30)));
    ASSERT_GE(c.status, 0);
    const Rect status = s->CardBoxRect(0, kSoldierStatusBox);
    EXPECT_TRUE(Near(Pixel(status.left + 9, status.top + 15), BankPixel(kSoldierStatusSet, c.status, 9, 15)));
    const int step = RectWidth(status) + 2;
    EXPECT_TRUE(Near(Pixel(status.left + step + 9, status.top + 32), BankPixel(kSoldierLevelSet, c.levels[0], 9, 32)))
        << "the first attribute box, one box width + 2 to the right";

    // A press on a weapon plays the weapon's sound.
    for (size_t i = 0; i < m.cards.size(); ++i) {
        const int w = m.cards[i].weaponType;
        if (w < 0) continue;
        frontend_test::gSounds.clear();
        ClickCentre(s->CardBoxRect(static_cast<int>(i), kSoldierWeaponBox));
        EXPECT_EQ(frontend_test::gSounds, std::vector<int>{WeaponTypeAt(w).soundId});
        break;
    }
    // A press on another team's icon shows that team's cards.
    int group = -1, index = -1;
    for (int g = 0; g < 3 && group < 0; ++g)
        for (size_t i = 0; i < m.teams[g].size(); ++i)
            if (m.teams[g][i].team != team) {
                group = g;
                index = static_cast<int>(i);
                break;
            }
    ASSERT_GE(group, 0);
    const int other = m.teams[group][static_cast<size_t>(index)].team;
    ClickCentre(s->TeamIconRect(group, index));
    EXPECT_EQ(m.selectedTeam, other);
    EXPECT_EQ(m.cards.size(), CardsOf(*bm.Shown(), other));
    Frame();

    ClickGadget(s->Get(kSoldierBack));
    ASSERT_EQ(GetScreenMode(), kBattleGroupMode);
    EXPECT_EQ(bm.shownSide, side) << "the battle-group screen keeps its side";
    // ... and its selection: the slot's team fills the team panel again, with
    // rename and the soldier cards offered for it.
    EXPECT_EQ(bm.selectedSlot, slot);
    EXPECT_EQ(bm.selectedRoster, &bm.Shown()->roster);
    EXPECT_EQ(bm.selectedTeam, team);
    const RosterTeamData* entry = bm.Shown()->roster.TeamEntry(team);
    ASSERT_NE(entry, nullptr);
    EXPECT_STRNE(entry->name, "");
    EXPECT_STREQ(bgs->Get(kBGTeamName)->label, entry->name);
    EXPECT_TRUE(Gadget::IsEnabled(bgs->Get(kBGRename)));
    EXPECT_TRUE(Gadget::IsEnabled(bgs->Get(kBGSoldiers)));
    // A new entry (the battle started again from the set-up) selects nothing.
    ClickGadget(bgs->Get(kBGBack));
    bgs = StartSingleBattle();
    ASSERT_NE(bgs, nullptr);
    EXPECT_EQ(bgs->Model().selectedSlot, -1);
    EXPECT_EQ(bgs->Model().selectedRoster, nullptr);
    EXPECT_STREQ(bgs->Get(kBGTeamName)->label, "");
    EXPECT_FALSE(Gadget::IsEnabled(bgs->Get(kBGSoldiers)));
}

TEST_F(SoldierScreenTest, FromARosterCellOfTheStrategicScreenAndBack) {
    SetScreenMode(kScreenModeMainMenu);
    SetScreenMode(kScreenModeGameSetup);
    auto* setup = static_cast<CommandScreen*>(GetScreenObject(kScreenModeGameSetup));
    ClickGadget(setup->Get(kCmdFirstTab + 1));
    AnswerNames({"Soldier Op"});
    ClickGadget(setup->Get(kCmdStart));
    ASSERT_EQ(GetScreenMode(), kScreenModeStrategic);
    StrategicScreen* st = GetStrategicScreen();
    ASSERT_NE(st, nullptr);
    int bg = -1;
    Rect icon{};
    for (const MapViewItem& i : st->View().icons)
        if (i.movable) {
            bg = i.value;
            icon = i.rect;
            break;
        }
    ASSERT_GE(bg, 0);
    int x = 0, y = 0;
    st->ScreenPointOfMapPoint((icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2, &x, &y);
    Click(x, y);
    ASSERT_EQ(st->SelectedBG(), bg);
    if (!st->DrawerOpen(kStratBottomDrawer)) ClickGadget(st->Get(kStratBottomButton));
    Frame();
    const Rect cell = st->RosterCellRect(1);
    ASSERT_EQ(st->RosterCellAt((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2), 1);
    ClickCentre(cell);
    ASSERT_EQ(GetScreenMode(), kSoldierScreenMode);
    SoldierScreen* s = Screen();
    ASSERT_NE(s, nullptr);
    const SoldierModel& m = s->Model();
    const BGROUP_data_class* g = m.Group();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(m.bgIndex, bg);
    EXPECT_EQ(m.shownSide, g->side);
    EXPECT_EQ(m.selectedTeam, 1);
    EXPECT_EQ(m.cards.size(), CardsOf(*g, 1));
    EXPECT_FALSE(m.afterBattle);
    EXPECT_TRUE(Gadget::IsHidden(s->Get(kSoldierOtherSide))) << "entered from the strategic screen";
    Frame();
    ClickGadget(s->Get(kSoldierBack));
    ASSERT_EQ(GetScreenMode(), kScreenModeStrategic);
    EXPECT_EQ(st->SelectedBG(), bg);
}

TEST_F(SoldierScreenTest, AfterABattleTheViewSurvivesTheSideFlip) {
    // The demo rosters' soldiers are drawn at the start: one seed, one golden.
    const int32_t seed = GetRandomSeed();
    SetRandomSeed(1945);
    BattleGroupScreen* bgs = StartSingleBattle();
    SetRandomSeed(seed);
    ASSERT_NE(bgs, nullptr);
    const BattleGroupModel& bm = bgs->Model();
    const int local = bm.localSide;
    const BGROUP_data_class* own = bm.bg[local];
    const BGROUP_data_class* enemy = bm.bg[1 - local];
    ASSERT_NE(own, nullptr);
    ASSERT_NE(enemy, nullptr);
    // The battle's records: every soldier as he went in (flag 1), the first
    // soldier of team 0 with more morale, a medal, a wound and deeds.
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < bm.bg[side]->roster.SoldierCount() && i < kSideSoldierEntries; ++i)
            StoreSideSoldierRecord(side, i, *bm.bg[side]->roster.SoldierEntry(i), 1);
    const RosterTeamData* team0 = own->roster.TeamEntry(0);
    ASSERT_NE(team0, nullptr);
    const int first = team0->members[0];
    RosterSoldierData r = *own->roster.SoldierEntry(first);
    r.morale = static_cast<int16_t>(r.morale + 60);
    r.awards[1] = static_cast<uint8_t>(r.awards[1] + 1);
    r.wounds = static_cast<uint8_t>(r.wounds + 1);
    r.battleCounters[0] = static_cast<uint8_t>(r.battleCounters[0] + 3);
    r.battleCounters[3] = static_cast<uint8_t>(r.battleCounters[3] + 2);
    r.battleCounters[5] = static_cast<uint8_t>(r.battleCounters[5] + 1);
    r.health = 2;
    StoreSideSoldierRecord(local, first, r, 1);

    SetScreenMode(11);
    SetScreenMode(kSoldierScreenMode);
    SoldierScreen* s = Screen();
    ASSERT_NE(s, nullptr);
    const SoldierModel& m = s->Model();
    EXPECT_TRUE(m.afterBattle);
    EXPECT_EQ(m.shownSide, local);
    EXPECT_EQ(m.bgIndex, bm.mainBG[local]);
    EXPECT_EQ(m.selectedTeam, 0);
    EXPECT_FALSE(Gadget::IsHidden(s->Get(kSoldierOtherSide)));
    ASSERT_FALSE(m.cards.empty());
    const SoldierCard& c = m.cards[0];
    EXPECT_EQ(c.soldier, first);
    EXPECT_EQ(c.status, 1) << "wounded, with the record's flag";
    EXPECT_EQ(c.differences[0], 60);
    EXPECT_EQ(c.awards[1], 1);
    EXPECT_EQ(c.awards[5], 1);
    EXPECT_EQ(c.deeds[0], 3);
    EXPECT_EQ(c.deeds[1], 2);
    EXPECT_EQ(c.counters[0], 1);
    for (size_t i = 1; i < m.cards.size(); ++i)
        for (int k = 0; k < kSoldierAttributes; ++k) EXPECT_EQ(m.cards[i].differences[k], 0) << i;
    Frame();
    const Rect status = s->CardBoxRect(0, kSoldierStatusBox);
    const int step = RectWidth(status) + 2;
    EXPECT_TRUE(Near(Pixel(status.left + step + 9, status.top + 4), BankPixel(kSoldierUpArrowSet, 0, 9, 4)))
        << "the up arrow over the morale box";
    EXPECT_TRUE(Near(Pixel(status.left + 9, status.top + 15), BankPixel(kSoldierStatusSet, 1, 9, 15)));

    // The golden: the whole screen, its texts masked.
    {
        PixelImage shot = CaptureBackBuffer(0, 0, kDesignWidth, kDesignHeight);
        std::vector<Rect> texts;
        for (int id = kSoldierBack; id <= kSoldierFirstGroupName + 2; ++id)
            if (const Gadget* g = s->Get(id)) texts.push_back(g->rect);
        for (size_t i = 0; i < m.cards.size(); ++i) {
            const int card = static_cast<int>(i);
            texts.push_back(s->CardBoxRect(card, kSoldierNameBox));
            texts.push_back(s->CardBoxRect(card, kSoldierCounterBox));
            const Rect award = s->CardBoxRect(card, kSoldierAwardBox);
            texts.push_back(Rect{award.left - 5 * (RectWidth(award) + 2), award.top, award.right, award.bottom});
            const Rect deed = s->CardBoxRect(card, kSoldierDeedBox);
            for (int k = 0; k < kSoldierDeeds; ++k)
                texts.push_back(Rect{deed.left + k * (RectWidth(deed) + 5) + 24, deed.top,
                                     deed.left + k * (RectWidth(deed) + 5) + RectWidth(deed), deed.bottom});
        }
        for (const Rect& t : texts)
            for (int y = std::max(0, t.top); y < std::min(shot.height, t.bottom); ++y)
                for (int x = std::max(0, t.left); x < std::min(shot.width, t.right); ++x)
                    shot.pixels[static_cast<size_t>(y) * shot.width + x] = 0xFF000000u;
        EXPECT_TRUE(MatchesGoldenPng(shot, std::string(VARNOK_SOURCE_DIR) +
                                               "/tests/strategic/screens/golden/soldier-after-battle.png"));
    }

    // The other side: the after-battle view stays, the other main BG shows.
    ClickGadget(s->Get(kSoldierOtherSide));
    EXPECT_EQ(m.shownSide, 1 - local);
    EXPECT_EQ(m.bgIndex, bm.mainBG[1 - local]);
    EXPECT_TRUE(m.afterBattle);
    EXPECT_EQ(m.selectedTeam, 0);
    EXPECT_EQ(m.cards.size(), CardsOf(*enemy, 0));
    Frame();
    ClickGadget(s->Get(kSoldierOtherSide));
    EXPECT_EQ(m.shownSide, local);
    EXPECT_TRUE(m.afterBattle);
    ClickGadget(s->Get(kSoldierBack));
    EXPECT_EQ(GetScreenMode(), 11);
}

// The role line under each name: every role code's text names a role, the
// platoon or vehicle leader (code 3) included; and the demo group's leaders
// show it on their cards.
TEST_F(SoldierScreenTest, EachRoleLineNamesARole) {
    const struct {
        int role, side;
        const char* text;
    } cases[] = {{0, 0, "Rifleman"},   {0, 1, "Grenadier"}, {1, 0, "Second in Command"}, {2, 1, "Team Leader"},
                 {3, 0, "Commander"}, {3, 1, "Commander"}, {4, 0, "Gunner"},             {6, 1, "Loader"},
                 {7, 0, "Loader"},    {10, 0, "Driver"},   {5, 0, "Crewman"},            {-1, 1, "Crewman"}};
    for (const auto& c : cases) EXPECT_STREQ(GetStringRef(SoldierRoleString(c.role, c.side)), c.text) << c.role;

    SoldierScreen* s = OpenCardsOfFirstSlot();
    ASSERT_NE(s, nullptr);
    SoldierModel& m = s->Model();
    std::vector<int> teams;
    for (const auto& row : m.teams)
        for (const SoldierTeamIcon& icon : row) teams.push_back(icon.team);
    int leaders = 0;
    for (int team : teams) {
        m.SelectTeam(team);
        for (const SoldierCard& c : m.cards) {
            EXPECT_STRNE(GetStringRef(c.roleString), "Unknown") << "team " << team << " soldier " << c.soldier;
            leaders += std::strcmp(GetStringRef(c.roleString), "Commander") == 0;
        }
    }
    EXPECT_GT(leaders, 0) << "the demo group's headquarters team is led by a commander";
}

// The slanted column captions stand on plain ground: no edge of the
// background (a panel's border, a card row's frame) runs through a caption's
// box. The lowest caption reaches 3 pixels into the first card row and ends
// where its column's attribute box begins.
TEST_F(SoldierScreenTest, TheColumnCaptionsCrossNoEdge) {
    SoldierScreen* s = OpenCardsOfFirstSlot();
    ASSERT_NE(s, nullptr);
    for (int id = kSoldierFirstCaption; id < kSoldierFirstCaption + 6; ++id) SetGadgetLabel(s->Get(id), "");
    Frame();
    const auto channelStep = [](uint32_t a, uint32_t b) {
        int most = 0;
        for (int shift : {0, 8, 16})
            most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
        return most;
    };
    for (int id = kSoldierFirstCaption; id < kSoldierFirstCaption + 6; ++id) {
        const Rect r = s->Get(id)->rect;
        int worst = 0, worstX = 0, worstY = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const uint32_t p = Pixel(x, y);
                const int step = std::max(x > r.left ? channelStep(p, Pixel(x - 1, y)) : 0,
                                          y > r.top ? channelStep(p, Pixel(x, y - 1)) : 0);
                if (step > worst) worst = step, worstX = x, worstY = y;
            }
        EXPECT_LE(worst, 8) << "caption " << id << ": an edge at (" << worstX << ", " << worstY << ")";
    }
}

}  // namespace
