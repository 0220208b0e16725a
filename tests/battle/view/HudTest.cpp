// The HUD bar and its unit info panel: the code tables (status colours,
// morale bands, soldier figures, status texts with the support weapon's
// time), the choice of the info team, the buttons by phase and weather, the
// overview toggle and the support buttons, the end button in a lesson, the
// deployment-done button that makes the bar again from inside its own
// release, and the info panel's drawing and change test.
#include "battle/view/Hud.h"
#include "battle/view/ViewHooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../../gfx/DrawingFixture.h"
#include "../BattleFixture.h"
#include "battle/ai/orders/OrderNodes.h"
#include "battle/map/BattleMap.h"
#include "battle/map/MapServiceHooks.h"
#include "battle/sim/BattleState.h"
#include "battle/units/BattleRecords.h"
#include "battle/view/BattleScreen.h"
#include "battle/view/MessageLog.h"
#include "battle/view/OverviewPanel.h"
#include "battle/view/ViewState.h"
#include "state/BattleFields.h"
#include "state/GameStateHolder.h"
#include "core/InputState.h"
#include "core/ResourceLibrary.h"
#include "core/Settings.h"
#include "gfx/DrawRecorder.h"
#include "gfx/GraphicsPort.h"
#include "gfx/ResourceArchive.h"
#include "sound/SoundThread.h"
#include "ui/Gadget.h"
#include "ui/GadgetBank.h"
#include "ui/PointerMode.h"
#include "ui/StatusBanner.h"
#include "ui/UiButtons.h"

namespace {

void LoadStrings() {
    if (IsResourceLibraryLoaded()) return;
    std::string error;
    ASSERT_TRUE(LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error)) << error;
}

// The joining machine's role through the map services' hook; the role in
// force before is put back by RestoreJoiner.
std::function<bool()> gJoinerBefore;
void SetJoiner(bool joiner) {
    if (!gJoinerBefore) gJoinerBefore = MapServiceHooksInForce().net.isNetworkJoiner;
    MapServiceHooks hooks;
    hooks.net.isNetworkJoiner = [joiner] { return joiner; };
    InstallMapServiceHooks(hooks);
}
void RestoreJoiner() {
    if (!gJoinerBefore) return;
    MapServiceHooks hooks;
    hooks.net.isNetworkJoiner = gJoinerBefore;
    InstallMapServiceHooks(hooks);
    gJoinerBefore = nullptr;
}

// Battle records of their own: two sides of `teams` teams and `soldiers`
// soldiers, every member slot empty.
class HudRecords : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = SetCurrentBattleUnits(&units_);
        for (int side = 0; side < 2; ++side) {
            SideUnits& s = units_.sides[side];
            s.teams.resize(4);
            s.soldiers.resize(4);
            s.teamsInUse = 4;
            for (int t = 0; t < 4; ++t) {
                BattleTeam& team = s.teams[static_cast<size_t>(t)];
                team.id = static_cast<int16_t>(t);
                team.side = static_cast<int8_t>(side);
                team.status = kTeamInPlay;
                for (int16_t& m : team.data.members) m = -1;
                BattleSoldier& soldier = s.soldiers[static_cast<size_t>(t)];
                soldier.id = static_cast<int16_t>(t);
                soldier.side = static_cast<int8_t>(side);
                soldier.kind = 1;
                soldier.health = kHealthFit;
            }
        }
        units_.battle.localSide = 0;
        units_.battle.battlePhase = true;
    }
    void TearDown() override {
        RestoreJoiner();
        SetCurrentBattleUnits(previous_);
    }

    BattleUnits units_;
    BattleUnits* previous_ = nullptr;
};

}  // namespace

TEST(HudCodes, StatusColourByCode) {
    const struct {
        int code, colour;
    } cases[] = {{-1, 93}, {0, 24}, {3, 24},  {4, 93},  {7, 93},  {8, 56},  {10, 56}, {11, 93}, {12, 93},
                 {13, 24}, {14, 56}, {15, 93}, {16, 93}, {17, 56}, {18, 93}, {19, 56}, {26, 56}, {27, 24},
                 {28, 93}, {29, 56}, {30, 56}, {31, 93}, {37, 93}, {38, 24}, {39, 24}, {40, 56}, {41, 1},
                 {42, 1},  {43, 93}, {44, 24}, {48, 24}, {49, 93}, {50, 24}, {51, 93}, {52, 24}, {54, 24},
                 {55, 93}, {56, 93}, {57, 56}, {58, 24}, {59, 24}, {60, 93}, {62, 93}, {63, 93}, {1000, 93}};
    for (const auto& c : cases) EXPECT_EQ(StatusColourOf(c.code), c.colour) << c.code;
}

TEST(HudCodes, MoraleBandBounds) {
    const struct {
        int value, band;
    } cases[] = {{-5, 0}, {0, 0}, {161, 0}, {162, 1}, {228, 1}, {229, 2}, {282, 2},
                 {283, 3}, {349, 3}, {350, 4}, {512, 4}, {30000, 4}};
    for (const auto& c : cases) EXPECT_EQ(MoraleBand(c.value), c.band) << c.value;
}

// The figure by display state and health; the joining machine's copied state
// is read, and a state or health outside the table gives no picture.
TEST_F(HudRecords, SoldierFigureByStateAndHealth) {
    SetJoiner(true);
    const struct {
        int state, health, figure;
    } cases[] = {{0, 4, 80},  {1, 1, 85},  {2, 1, 81},  {3, 1, 83},  {4, 1, 80},  {5, 2, 85},  {11, 3, 81},
                 {12, 4, 83}, {16, 1, 80}, {6, 1, 82},  {7, 2, 82},  {8, 3, 81},  {10, 4, 83}, {17, 1, -1},
                 {-1, 1, -1}, {200, 2, -1}, {4, 0, -1}, {9, 5, -1}, {1, 9, 85}};
    BattleSoldier& s = units_.sides[0].soldiers[0];
    for (const auto& c : cases) {
        s.shownState = static_cast<int16_t>(c.state);
        s.health = static_cast<uint8_t>(c.health);
        EXPECT_EQ(SoldierFigureIcon(s), c.figure) << c.state << " " << c.health;
    }
}

// Code 62 shows the support-weapon soldier's time left: (duration - elapsed
// + 5) / 10 seconds, on a joining machine the host's copy; codes outside the
// table show nothing.
TEST_F(HudRecords, StatusTexts) {
    LoadStrings();
    BattleTeam& team = units_.sides[0].teams[0];
    EXPECT_EQ(StatusTextOf(5, &team), "Firing");
    EXPECT_EQ(StatusTextOf(0, nullptr), "Down");
    EXPECT_EQ(StatusTextOf(-1, &team), "");
    EXPECT_EQ(StatusTextOf(63, &team), "");
    EXPECT_EQ(StatusTextOf(62, &team), "Firing in 0:00");  // no support-weapon soldier
    team.gunner = 2;
    ActionSlot& action = units_.sides[0].soldiers[2].slots[kWeaponActionSlot];
    action.duration = 1234;
    action.elapsed = 100;
    EXPECT_EQ(StatusTextOf(62, &team), "Firing in 1:53");
    action.elapsed = 1230;
    EXPECT_EQ(StatusTextOf(62, &team), "Firing in 0:00");
    action.elapsed = 2000;  // overdue: never below 0
    EXPECT_EQ(StatusTextOf(62, &team), "Firing in 0:00");
    SetJoiner(true);
    team.actionTimeLeft = 75;
    EXPECT_EQ(StatusTextOf(62, &team), "Firing in 1:15");
    team.actionTimeLeft = -3;
    EXPECT_EQ(StatusTextOf(62, &team), "Firing in 0:00");
}

// The pointed team when the player may see it and its information, else the
// selected team when shown, else none.
TEST_F(HudRecords, InfoTeamChoice) {
    BattleTeam* own = &units_.sides[0].teams[0];
    BattleTeam* own2 = &units_.sides[0].teams[1];
    BattleTeam* hidden = &units_.sides[1].teams[0];
    BattleTeam* sighted2 = &units_.sides[1].teams[1];
    BattleTeam* sighted4 = &units_.sides[1].teams[2];
    BattleTeam* unsighted = &units_.sides[1].teams[3];
    hidden->spotted = 0;
    sighted2->spotted = 2;
    sighted4->spotted = 4;
    unsighted->spotted = 255;  // -1: none
    const struct {
        BattleTeam* pointed;
        BattleTeam* selected;
        BattleTeam* info;
    } cases[] = {{sighted2, own, own},      {sighted4, own, sighted4}, {hidden, own, own},
                 {unsighted, own, own},     {sighted4, nullptr, sighted4}, {sighted2, nullptr, nullptr},
                 {nullptr, own, own},       {own2, own, own2},         {nullptr, nullptr, nullptr}};
    for (const auto& c : cases)
        EXPECT_EQ(ChooseInfoTeam(c.pointed, c.selected), c.info) << (&c - cases);

    // Full information shows a sighted enemy's panel; deployment hides enemies'.
    units_.battle.fullInfo[0] = true;
    EXPECT_EQ(ChooseInfoTeam(sighted2, own), sighted2);
    EXPECT_EQ(ChooseInfoTeam(hidden, own), own);
    units_.battle.fullInfo[0] = false;
    units_.battle.battlePhase = false;
    EXPECT_EQ(ChooseInfoTeam(sighted4, own), own);
    // A selected team out of the battle is not shown.
    own->status = kTeamEliminated;
    EXPECT_EQ(ChooseInfoTeam(nullptr, own), nullptr);
}

// --- the bar on a battle's panels ------------------------------------------------------

namespace {

std::string R(const Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// The support target modes the presses started: the pointer mode each left
// (then ended, so the next press may start its own).
std::vector<int> gModes;
void TakeMode() {
    if (GetPointerMode() == kPointerNone) return;
    gModes.push_back(GetPointerMode());
    SetPointerMode(kPointerNone);
}
std::vector<int32_t> gHudSounds;
void RecordSound(int32_t id) { gHudSounds.push_back(id); }

class BeginRecorder : public ViewNetHooks {
public:
    void BeginBattle() override { ++begins; }
    int begins = 0;
};

// A battle of one rifle squad a side on the fixture's tables, its panels on a
// 1024 x 768 screen (the HUD bar at its bottom-right corner: 594, 582) and
// the demo battle gadget bank.
class HudBar : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        LoadStrings();
        battle_ = std::make_unique<battletest::BattleFixture>();
        battle_->AddTeam(0, battletest::kTRifleSquad);
        battle_->AddTeam(1, battletest::kTRifleSquad);
        AddMoreTeams();
        battle_->Build();
        CreateOrderLists();
        ASSERT_TRUE(LoadGadgetBankFile((std::string(VARNOK_GAME_DIR) + "/Graphics/GameGadg.gdg").c_str(), 1));
        ASSERT_TRUE(OpenImageArchiveFile((std::string(VARNOK_GAME_DIR) + "/Graphics/QVImages.pix").c_str()));
        screen_ = CreateScreenPort(Rect{0, 0, 1024, 768});
        ASSERT_NE(screen_, nullptr);
        SetCurrentPort(screen_);
        ResetViewState();
        GetViewState().screen = Rect{0, 0, 1024, 768};
        InitBattlePanels();
        ResetInfoPanel();
        SetGadgetButtonProbe([] { return true; });
        gModes.clear();
        gHudSounds.clear();
        SetPointerMode(kPointerNone);
        SetSoundEffectObserverForTests(RecordSound);
    }
    void TearDown() override {
        RestoreJoiner();
        InstallDrawRecorder(nullptr);
        SetSoundEffectObserverForTests(nullptr);
        SetPointerMode(kPointerNone);
        InstallViewNetHooks(nullptr);
        SetGadgetButtonProbe(nullptr);
        ReleasePointerCapture();
        ClearCursorOffset();
        ResetInfoPanel();
        FreeOverviewPanel();
        FreeBattlePanels();
        FreeOrderLists();
        ResetViewState();
        UnloadGadgetBank();
        CloseImageArchive();
        DisposePort(screen_);
        battle_.reset();
        DrawingTest::TearDown();
    }

    // Teams added after the two squads, before the battle is built.
    virtual void AddMoreTeams() {}

    // The overview panel without its picture (no view area while it is made):
    // it opens and closes like the real one.
    static void MakeOverview() {
        const Rect view = GetViewState().viewScreen;
        GetViewState().viewScreen = Rect{};
        MakeOverviewPanel();
        GetViewState().viewScreen = view;
    }

    BattleSupportState& Support() { return GameStateHolder::Current()->battle.support; }

    // A press and release at the middle of a button, the cursor there too.
    void Click(int index, bool releaseInside = true) {
        const Gadget* g = GetHudButton(index);
        ASSERT_NE(g, nullptr);
        const int x = (g->rect.left + g->rect.right) / 2, y = (g->rect.top + g->rect.bottom) / 2;
        ASSERT_TRUE(HudBarHit(x, y, 0));
        SetCursorOffset(releaseInside ? x : 0, releaseInside ? y : 0);
        EndGadgetHold(releaseInside ? x : 0, releaseInside ? y : 0);
    }

    std::vector<std::string> RecordInfoPanel() {
        DrawRecorder recorder;
        InstallDrawRecorder(&recorder);
        DrawInfoPanel(597, 589);
        InstallDrawRecorder(nullptr);
        return recorder.Lines();
    }

    std::unique_ptr<battletest::BattleFixture> battle_;
    GraphicsPort* screen_ = nullptr;
};

}  // namespace

// Deployment: the support buttons disabled, the overview toggle on, the
// deployment-done push button; night swaps the air button's pictures, a
// lesson disables the toggle, the battle makes button 4 an end-battle check
// button that is on.
// What each status code stands for, as the soldiers' and teams' status
// rules produce it: soldiers 0..40, 42, 55..57, 61, 62; teams 5, 8, 15, 16,
// 18, 34, 35, 38, 39, 41..54, 58..61; during deployment the order codes 5
// (Fire), 15 (Hide), 18 (Move), 35 (Smoke), 41 (no order), 43 (Defend), 49
// (Move fast), 51 (Sneak) and 61 (riding). A team's pair of codes for one
// order is "carried out" (the player's order, the team not suppressed) and
// "held up" (suppressed, or the team reacted on its own). Every text fits
// the narrowest box that shows it: the roster's status line and the info
// panel in size 8 bold, the soldier monitor's in size 7.
TEST_F(HudBar, EveryStatusTextSaysWhatItsCodeMeansAndFits) {
    const std::vector<std::pair<int, const char*>> table = {
        {0, "Down"},              // incapacitated, or stunned by a blast
        {1, "Killed"},
        {2, "Fleeing"},           // morale state 1
        {3, "Surrendering"},
        {4, "Aiming"},            // hold-fire reason 1 (aiming) or 2 (a short load)
        {5, "Firing"},            // reason 4 (at a team); a team's Fire order
        {6, "Firing blind"},      // reason 6: area fire, unobserved
        {7, "Area fire"},         // reason 5: area fire, observed
        {8, "Exhausted"},         // a team halted by fatigue (ordered command 1)
        {9, "No clear shot"},     // reason 8: no line of fire
        {10, "Friends in way"},   // reason 9
        {11, "No target"},        // reason 10
        {12, "Crawling"},         // reason 11; prone on a move
        {13, "Panicking"},        // morale state 2; reason 12
        {14, "Suppressed"},       // reason 13
        {15, "Holding fire"},     // reason 14; a team's Hide order
        {16, "Taking cover"},     // reason 15; a team falling back or hidden under fire
        {17, "No good shot"},     // reason 16: no suitable ammunition, or an enemy not worth provoking
        {18, "Moving"},           // reason 17 (not ready while moving); a team's Move order
        {19, "Under a roof"},     // reason 18: indirect fire from a building
        {20, "Idle"},             // reason 19: nothing to do
        {21, "Clearing jam"},
        {22, "Wrong ammo"},       // reason 21: armour-piercing rounds at a soft target
        {23, "Laying gun"},       // reason 22
        {24, "Saving ammo"},      // reason 23
        {25, "Too close"},        // reason 24: inside the minimum range
        {26, "Out of action"},    // reason 25: weapon or vehicle knocked out
        {27, "Out of ammo"},      // reason 26
        {28, "Setting up"},       // reason 27
        {29, "Cannot bear"},      // reason 28: the vehicle tilted, the gun cannot depress
        {30, "Taking ammo"},      // reason 29
        {31, "Moving"},
        {32, "Moving fast"},
        {33, "Dashing"},          // moving fast under threat
        {34, "Assaulting"},       // close engagement; a team's close assault
        {35, "Firing smoke"},     // a team's Smoke order
        {36, "Driving"},
        {37, "Turning"},
        {38, "Left the map"},
        {39, "Fled the map"},
        {40, "Repairing"},        // reason 20
        {41, "Holding"},          // standing on its own; no order at deployment
        {42, "Ready"},            // the team's own default; any other reason
        {43, "Defending"},        // a team's Defend order
        {44, "Pinned down"},      // an order held up
        {45, "Alerted"},          // hidden, halted by a reaction
        {46, "Fire held up"},
        {47, "Smoke held up"},
        {48, "Move held up"},
        {49, "Moving fast"},      // a team's Move fast order
        {50, "Rush held up"},
        {51, "Sneaking"},         // a team's Sneak order
        {52, "Sneak held up"},
        {53, "Surrendered"},
        {54, "Wiped out"},
        {55, "Reloading"},        // reason 2 (a reload)
        {56, "Serving gun"},      // reason 3: serving the gunner
        {57, "Detached"},
        {58, "Abandoned"},
        {59, "Destroyed"},
        {60, "Boarding"},
        {61, "Riding"},
        {62, "Firing in 0:00"},   // the support weapon's time left
    };
    InitDefaultFont();
    ChooseGameFont();
    ASSERT_GT(MeasureTextWidth("Ready", 7, false), 0) << "the game font measures";
    Rect moraleBox{}, row{};
    GetGadgetFrameRect(15, &moraleBox, 0);
    GetGadgetFrameRect(13, &row, 0);
    const int rosterWidth = std::min(RectWidth(moraleBox), RectWidth(row) - 48) - 4;
    ASSERT_GT(rosterWidth, 0);
    int code = 0;
    for (const auto& [c, text] : table) {
        ASSERT_EQ(c, code++) << "the table runs through every code";
        const std::string shown = StatusTextOf(c, nullptr);
        EXPECT_EQ(shown, text) << c;
        EXPECT_LE(MeasureTextWidth(shown.c_str(), 8, true), std::min(rosterWidth, 90)) << c << " " << shown;
        EXPECT_LE(MeasureTextWidth(shown.c_str(), 7, false), 82) << c << " " << shown;
    }
    EXPECT_EQ(code, 63);
}

TEST_F(HudBar, ButtonsByPhaseWeatherAndLesson) {
    BuildHudButtons();
    const struct {
        uint32_t type;
        int imageSet;
        const char* rect;
        uint32_t state;
    } deployment[] = {{kGadgetPlainPush, 1, "778,626,826,662", kGadgetDisabled},
                      {kGadgetPlainPush, 2, "830,626,878,662", kGadgetDisabled},
                      {kGadgetPlainPush, 3, "882,626,930,662", kGadgetDisabled},
                      {kGadgetOption, 6, "934,626,982,662", kGadgetOn},
                      {kGadgetPlainPush, 5, "778,664,982,692", 0}};
    for (int i = 0; i < kHudButtonCount; ++i) {
        const Gadget* g = GetHudButton(i);
        ASSERT_NE(g, nullptr) << i;
        EXPECT_EQ(g->type, deployment[i].type) << i;
        EXPECT_EQ(g->imageSet, deployment[i].imageSet) << i;
        EXPECT_EQ(R(g->rect), deployment[i].rect) << i;
        EXPECT_EQ(g->state, deployment[i].state) << i;
    }
    EXPECT_STREQ(GetHudButton(kHudEndButton)->label, "Start Battle");

    CurrentBattleMap().weatherCode = 6;
    CurrentBattleState().gameKind = 4;
    CurrentBattleUnits().battle.battlePhase = true;
    BuildHudButtons();
    EXPECT_EQ(GetHudButton(kHudAirButton)->imageSet, 4);
    EXPECT_EQ(GetHudButton(kHudOverviewButton)->state, kGadgetDisabled);
    EXPECT_EQ(GetHudButton(kHudEndButton)->type, kGadgetCheck);
    EXPECT_EQ(GetHudButton(kHudEndButton)->state, kGadgetOn);
    EXPECT_STREQ(GetHudButton(kHudEndButton)->label, "End Battle");
}

// The support buttons follow the local side's availability; the open
// overview map hides them and leaves their enabled states as they were until
// it closes. An unchanged frame reports no change.
TEST_F(HudBar, SupportButtonsFollowAvailabilityAndOverview) {
    BuildHudButtons();
    battlefields::AirArrived(Support(), 0) = 1;
    battlefields::ArtilleryArrived(Support(), 1) = 1;  // the other side's: no effect here
    EXPECT_TRUE(DrawHud(false, false));
    EXPECT_FALSE(DrawHud(false, false));
    const auto states = [] {
        std::string s;
        for (int i = kHudAirButton; i <= kHudArtilleryButton; ++i)
            s += std::to_string(GetHudButton(i)->state & (kGadgetDisabled | kGadgetHidden)) + " ";
        return s;
    };
    EXPECT_EQ(states(), "0 4 4 ");

    MakeOverview();
    SetFullOverviewOpen(true);
    ASSERT_TRUE(IsFullOverviewOpen());
    battlefields::AirArrived(Support(), 0) = 0;
    battlefields::MortarArrived(Support(), 0) = 1;
    EXPECT_TRUE(DrawHud(false, false));
    EXPECT_EQ(states(), "32 36 36 ");
    SetFullOverviewOpen(false);
    EXPECT_TRUE(DrawHud(false, false));
    EXPECT_EQ(states(), "4 0 4 ");
}

// The overview toggle opens and closes the overview map; the support buttons
// and the roster follow, and the toggle is on exactly while the map is closed.
TEST_F(HudBar, OverviewToggle) {
    MakeOverview();
    BuildHudButtons();
    SetSetting(kSetExpanded, 1);
    ASSERT_TRUE(IsBattlePanelShown(kPanelRoster));
    ToggleOverviewMap(GetHudButton(kHudOverviewButton), 1);
    EXPECT_TRUE(IsFullOverviewOpen());
    EXPECT_FALSE(IsBattlePanelShown(kPanelRoster));
    EXPECT_EQ(GetHudButton(kHudOverviewButton)->state & kGadgetOn, 0u);
    for (int i = kHudAirButton; i <= kHudArtilleryButton; ++i) EXPECT_TRUE(Gadget::IsHidden(GetHudButton(i))) << i;
    ToggleOverviewMap(GetHudButton(kHudOverviewButton), 0);  // released outside: nothing
    EXPECT_TRUE(IsFullOverviewOpen());
    ToggleOverviewMap(GetHudButton(kHudOverviewButton), 1);
    EXPECT_FALSE(IsFullOverviewOpen());
    EXPECT_TRUE(IsBattlePanelShown(kPanelRoster));
    EXPECT_EQ(GetHudButton(kHudOverviewButton)->state & kGadgetOn, uint32_t{kGadgetOn});
    for (int i = kHudAirButton; i <= kHudArtilleryButton; ++i) EXPECT_FALSE(Gadget::IsHidden(GetHudButton(i))) << i;
    // With Expanded off the roster stays hidden when the map closes.
    SetSetting(kSetExpanded, 0);
    ToggleOverviewMap(GetHudButton(kHudOverviewButton), 1);
    ToggleOverviewMap(GetHudButton(kHudOverviewButton), 1);
    EXPECT_FALSE(IsBattlePanelShown(kPanelRoster));
    SetSetting(kSetExpanded, 1);
}

// A support button starts its target mode only when released on itself with
// the overview map closed; a disabled one takes the press and refuses.
TEST_F(HudBar, SupportPressesStartTheirModes) {
    BuildHudButtons();
    Click(kHudAirButton);
    TakeMode();
    EXPECT_TRUE(gModes.empty());
    EXPECT_EQ(gHudSounds, std::vector<int32_t>{'L'});
    battlefields::AirArrived(Support(), 0) = 1;
    battlefields::MortarArrived(Support(), 0) = 1;
    battlefields::ArtilleryArrived(Support(), 0) = 1;
    DrawHud(false, false);
    Click(kHudAirButton);
    TakeMode();
    Click(kHudMortarButton);
    TakeMode();
    Click(kHudArtilleryButton);
    TakeMode();
    Click(kHudMortarButton, false);
    TakeMode();
    EXPECT_EQ(gModes, (std::vector<int>{18, 19, 20}));
    MakeOverview();
    SetFullOverviewOpen(true);
    MortarButton(GetHudButton(kHudMortarButton), 1);
    TakeMode();
    EXPECT_EQ(gModes.size(), 3u);
    // Hidden under the open map, the buttons take no press.
    DrawHud(false, false);
    const Gadget* air = GetHudButton(kHudAirButton);
    EXPECT_FALSE(HudBarHit((air->rect.left + air->rect.right) / 2, (air->rect.top + air->rect.bottom) / 2, 0));
}

// In a lesson the end button only plays 'L'; otherwise it submits the local
// side's end request (node kind 12).
TEST_F(HudBar, EndButtonInLessonAndBattle) {
    CurrentBattleUnits().battle.battlePhase = true;
    CurrentBattleState().gameKind = 4;
    BuildHudButtons();
    EndBattleButton(GetHudButton(kHudEndButton), 1);
    EXPECT_EQ(gHudSounds, std::vector<int32_t>{'L'});
    EXPECT_EQ(FirstSubmittedOrderNode(), nullptr);
    CurrentBattleState().gameKind = 1;
    EndBattleButton(GetHudButton(kHudEndButton), 0);
    EXPECT_EQ(FirstSubmittedOrderNode(), nullptr);
    EndBattleButton(GetHudButton(kHudEndButton), 1);
    const OrderNode* node = FirstSubmittedOrderNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->kind, 12);
    EXPECT_EQ(node->side, 0);
    ClearOrderLists();
}

// The deployment-done button's release makes the bar again, deleting the
// button being released (the sanitizer build catches any later touch). The
// battle then runs: phase 1, the end-battle check button, the banner shown and
// hidden, and the clock running (outside network games) or the network's
// begin step (in one).
TEST_F(HudBar, DeploymentDoneMakesTheBarFromItsOwnRelease) {
    BuildHudButtons();
    StopBattleClock();
    Click(kHudEndButton);
    EXPECT_TRUE(CurrentBattleUnits().battle.battlePhase);
    const Gadget* end = GetHudButton(kHudEndButton);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->type, kGadgetCheck);
    EXPECT_EQ(end->state, kGadgetOn);
    EXPECT_STREQ(end->label, "End Battle");
    EXPECT_EQ(GetCapturedGadget(), nullptr);
    EXPECT_FALSE(IsStatusBannerVisible());
    EXPECT_TRUE(IsBattleClockRunning());

    BeginRecorder net;
    InstallViewNetHooks(&net);
    CurrentBattleUnits().battle.networkGame = true;
    CurrentBattleUnits().battle.battlePhase = false;
    StopBattleClock();
    BuildHudButtons();
    Click(kHudEndButton);
    EXPECT_EQ(net.begins, 1);
    EXPECT_FALSE(IsBattleClockRunning());
    EXPECT_EQ(GetHudButton(kHudEndButton)->type, kGadgetCheck);
}

// The info panel follows the selected team; an unchanged team reports no
// change from frame to frame, a changed value does.
TEST_F(HudBar, InfoPanelChangeTest) {
    BattleTeam& own = battle_->Team(0, 0);
    EXPECT_FALSE(PickInfoTeam(false));
    EXPECT_EQ(GetInfoTeam(), nullptr);
    SelectTeam(&own);
    EXPECT_TRUE(PickInfoTeam(false));
    EXPECT_EQ(GetInfoTeam(), &own);
    EXPECT_FALSE(PickInfoTeam(false));
    EXPECT_TRUE(PickInfoTeam(true));
    own.teamMorale = static_cast<int16_t>(own.teamMorale + 1);
    EXPECT_TRUE(PickInfoTeam(false));
    EXPECT_FALSE(PickInfoTeam(false));
    battle_->Member(0, 0, 1).health = kHealthKilled;
    EXPECT_TRUE(PickInfoTeam(false));
    DeselectTeam();
    EXPECT_TRUE(PickInfoTeam(false));
    EXPECT_EQ(GetInfoTeam(), nullptr);
}

// What the panel draws for the selected squad during deployment, from the
// recorder: the team type's picture, morale band 3 (picture 16, name in
// colour 255), the leader's portrait, five fit members, no status code yet,
// the level of experience 256, no smoke, side 0's grenades, and the range
// columns with the anti-armour bars rising from y + 12 and the anti-personnel
// bars hanging from y + 21 in the bands' colours.
TEST_F(HudBar, InfoPanelDrawing) {
    BattleTeam& own = battle_->Team(0, 0);
    const int16_t antiArmour[6] = {3, 0, 0, 0, 0, 12};
    const int16_t antiPersonnel[6] = {10, 7, 4, 2, 1, -4};
    for (int i = 0; i < 6; ++i) {
        own.firepowerByArmour[i] = antiArmour[i];
        own.firepowerBySoldiers[i] = antiPersonnel[i];
    }
    SelectTeam(&own);
    PickInfoTeam(true);
    const std::vector<std::string> expected = {
        R"(frame "set 38:0" at=597,589 colour=ffffffff blend=1)",
        R"(frame "set 16:0" at=635,589 colour=ffffffff blend=1)",
        R"(text "" rect=635,589,726,601 colour=ff000000 size=9 bold=1 format=40000824 text="Rifle Squad")",
        R"(frame "set 48:0" at=726,587 colour=ffffffff blend=1)",
        R"(frame "set 80:0" at=607,621 colour=ffffffff blend=1)",
        R"(frame "set 80:0" at=617,621 colour=ffffffff blend=1)",
        R"(frame "set 80:0" at=627,621 colour=ffffffff blend=1)",
        R"(frame "set 80:0" at=637,621 colour=ffffffff blend=1)",
        R"(frame "set 80:0" at=647,621 colour=ffffffff blend=1)",
        R"(text "" rect=687,637,765,647 colour=ffffded0 size=8 bold=0 format=40000824 text="Average")",
        R"(frame "set 25:0" at=613,657 colour=ffffffff blend=1)",
        R"(frame "set 23:0" at=611,674 colour=ffffffff blend=1)",
        R"(text "" rect=631,655,657,669 colour=ffffded0 size=10 bold=1 format=40000825 text="AT")",
        R"(text "" rect=631,674,657,688 colour=ffffded0 size=10 bold=1 format=40000825 text="AP")",
        R"(fill "" rect=657,664,669,667 colour=ffb83725 target=back)",
        R"(fill "" rect=657,676,669,686 colour=ff319f2b target=back)",
        R"(text "" rect=656,668,671,678 colour=ffffded0 size=7 bold=0 format=40000821 text="20")",
        R"(fill "" rect=674,676,686,683 colour=ff319f2b target=back)",
        R"(text "" rect=673,668,688,678 colour=ffffded0 size=7 bold=0 format=40000821 text="30")",
        R"(fill "" rect=691,676,703,680 colour=ffd3c851 target=back)",
        R"(text "" rect=690,668,705,678 colour=ffffded0 size=7 bold=0 format=40000821 text="60")",
        R"(fill "" rect=708,676,720,678 colour=ffb83725 target=back)",
        R"(text "" rect=707,668,722,678 colour=ffffded0 size=7 bold=0 format=40000821 text="120")",
        R"(fill "" rect=725,676,737,677 colour=ff000000 target=back)",
        R"(text "" rect=724,668,739,678 colour=ffffded0 size=7 bold=0 format=40000821 text="240")",
        R"(fill "" rect=742,657,754,667 colour=ff319f2b target=back)",
        R"(text "" rect=741,668,756,678 colour=ffffded0 size=7 bold=0 format=40000821 text="480")",
    };
    EXPECT_EQ(RecordInfoPanel(), expected);
}

// The range labels stand between the two bars: with every column's bars at
// their full ten pixels (the anti-armour bar rising to its base at y + 11,
// the anti-personnel bar hanging from y + 21), each label's figures leave a
// clear row under the one bar and above the other, so no figure touches a
// bar (they stood on the anti-armour bar's base).
TEST_F(HudBar, RangeLabelsStandClearOfBothBars) {
    InitDefaultFont();
    ChooseGameFont();
    ASSERT_GT(MeasureTextWidth("480", 7, false), 0) << "the game font measures";
    BattleTeam& own = battle_->Team(0, 0);
    for (int i = 0; i < 6; ++i) own.firepowerByArmour[i] = own.firepowerBySoldiers[i] = 0;
    SelectTeam(&own);
    PickInfoTeam(true);
    constexpr int x = 20, y = 20;
    Clear(0xFF000000);
    DrawInfoBars(x, y);
    for (int i = 0; i < 6; ++i) {
        const int column = x + 17 * i;
        int top = -1, bottom = -1;
        for (int row = y; row < y + 34; ++row)
            for (int col = column - 1; col < column + 14; ++col)
                if ((Pixel(col, row) & 0xFFFFFFu) != 0) {
                    if (top < 0) top = row;
                    bottom = row;
                }
        ASSERT_GE(top, 0) << "column " << i << " has its label";
        EXPECT_GE(top, y + 13) << "column " << i << ": a clear row under the anti-armour bar's base";
        EXPECT_LE(bottom, y + 19) << "column " << i << ": a clear row above the anti-personnel bar";
    }
}

// A joining machine draws the values copied from the host: the status code,
// the figures' display states and the grenade flag; a code outside its table
// draws no text and a state outside its table no figure.
TEST_F(HudBar, InfoPanelJoinerCopies) {
    SetJoiner(true);
    CurrentBattleUnits().battle.battlePhase = true;
    BattleTeam& own = battle_->Team(0, 0);
    own.shownStatus = 5;
    own.shownGrenade = 0;
    const int16_t states[5] = {0, 1, 6, 99, 14};
    for (int k = 0; k < 5; ++k) battle_->Member(0, 0, k).shownState = states[k];
    SelectTeam(&own);
    const auto figuresAndStatus = [this] {
        PickInfoTeam(true);
        std::vector<std::string> out;
        for (const std::string& line : RecordInfoPanel())
            if (line.find("set 8") != std::string::npos || line.find("set 2") != std::string::npos ||
                line.find("rect=598,637") != std::string::npos)
                out.push_back(line);
        return out;
    };
    const std::vector<std::string> copied = {
        R"(frame "set 80:0" at=607,621 colour=ffffffff blend=1)",
        R"(frame "set 85:0" at=617,621 colour=ffffffff blend=1)",
        R"(frame "set 82:0" at=627,621 colour=ffffffff blend=1)",
        R"(frame "set 80:0" at=647,621 colour=ffffffff blend=1)",
        R"(text "" rect=598,637,688,647 colour=ff22a522 size=8 bold=1 format=40000824 text="Firing")",
        R"(frame "set 25:0" at=613,657 colour=ffffffff blend=1)",
    };
    EXPECT_EQ(figuresAndStatus(), copied);
    own.shownStatus = 77;
    own.shownGrenade = 1;
    const std::vector<std::string> outOfTable = {
        R"(frame "set 80:0" at=607,621 colour=ffffffff blend=1)",
        R"(frame "set 85:0" at=617,621 colour=ffffffff blend=1)",
        R"(frame "set 82:0" at=627,621 colour=ffffffff blend=1)",
        R"(frame "set 80:0" at=647,621 colour=ffffffff blend=1)",
        R"(frame "set 25:0" at=613,657 colour=ffffffff blend=1)",
        R"(frame "set 23:0" at=611,674 colour=ffffffff blend=1)",
    };
    EXPECT_EQ(figuresAndStatus(), outOfTable);
}

// The painted bar: picture 9 at the bar's corner, the message log's panel,
// the buttons, the battle clock and the info panel; nothing while the bar is
// hidden. The end button taken away by the end-of-battle countdown refuses.
TEST_F(HudBar, PaintedBarAndHiddenBar) {
    BuildHudButtons();
    CurrentBattleUnits().battle.clock = 36615;  // 1 h 01 min 01.5 s
    DrawRecorder recorder;
    InstallDrawRecorder(&recorder);
    EXPECT_TRUE(DrawHud(true, true));
    InstallDrawRecorder(nullptr);
    const std::vector<std::string> expected = {
        R"(frame "set 9:0" at=594,582 colour=ffffffff blend=1)",
        R"(frame "set 12:0" at=595,741 colour=ffffffff blend=1)",
        R"(frame "set 12:0" at=595,717 colour=ffffffff blend=1)",
        R"(frame "set 12:0" at=595,693 colour=ffffffff blend=1)",
        R"(frame "set 28:0" at=989,693 colour=ffffffff blend=0)",
        R"(frame "set 27:0" at=989,749 colour=ffffffff blend=0)",
        R"(frame "set 1:2" at=778,626 colour=ffffffff blend=0)",
        R"(frame "set 2:2" at=830,626 colour=ffffffff blend=0)",
        R"(frame "set 3:2" at=882,626 colour=ffffffff blend=0)",
        R"(frame "set 6:0" at=934,626 colour=ffffffff blend=0)",
        R"(frame "set 5:0" at=778,664 colour=ffffffff blend=0)",
        R"(text "" rect=778,664,982,692 colour=ffbfd5bd size=12 bold=1 format=00000005 text="Start Battle")",
        R"(text "" rect=778,590,848,618 colour=ffffded0 size=10 bold=1 format=40000825 text="01:01:01")",
    };
    EXPECT_EQ(recorder.Lines(), expected);

    ShowBattlePanel(kPanelHud, false);
    recorder.Clear();
    InstallDrawRecorder(&recorder);
    EXPECT_FALSE(DrawHud(true, true));
    InstallDrawRecorder(nullptr);
    EXPECT_TRUE(recorder.Lines().empty());

    ShowBattlePanel(kPanelHud, true);
    EnableHudEndButton(false);
    Click(kHudEndButton);
    EXPECT_EQ(gHudSounds, std::vector<int32_t>{'L'});
    EXPECT_FALSE(CurrentBattleUnits().battle.battlePhase);
}

// The panel's snapshot holds the leader's rank and the soldier shown in the
// soldier monitor too: a change of either is a change of the panel.
TEST_F(HudBar, InfoPanelChangeOfLeaderRankAndMonitoredSoldier) {
    BattleTeam& own = battle_->Team(0, 0);
    SelectTeam(&own);
    PickInfoTeam(false);
    EXPECT_FALSE(PickInfoTeam(false));
    BattleSoldier& leader = battle_->Member(0, 0, 0);
    ASSERT_EQ(own.leader, leader.id);
    leader.data.rank = 5;
    EXPECT_TRUE(PickInfoTeam(false));
    EXPECT_FALSE(PickInfoTeam(false));
    SetPointedSoldier(&battle_->Member(0, 0, 2));
    EXPECT_TRUE(PickInfoTeam(false));
    EXPECT_FALSE(PickInfoTeam(false));
    SetPointedSoldier(nullptr);
    EXPECT_TRUE(PickInfoTeam(false));
}

// The info team is forgotten with the panels at teardown.
TEST_F(HudBar, TeardownForgetsTheInfoTeam) {
    SelectTeam(&battle_->Team(0, 0));
    PickInfoTeam(false);
    ASSERT_EQ(GetInfoTeam(), &battle_->Team(0, 0));
    FreeBattlePanels();
    EXPECT_EQ(GetInfoTeam(), nullptr);
}

namespace {

// The bar with a tank of the local side as well (team 1 of side 0).
class HudBarWithTank : public HudBar {
protected:
    void AddMoreTeams() override { battle_->AddTeam(0, battletest::kTTank); }

    std::vector<std::string> RecordBars() {
        PickInfoTeam(true);
        DrawRecorder recorder;
        InstallDrawRecorder(&recorder);
        DrawInfoBars(657, 655);
        InstallDrawRecorder(nullptr);
        return recorder.Lines();
    }
};

}  // namespace

// The range columns of a vehicle team: drawn while it is in play; left out
// when its status is not 0 or when it is gone (every crewman off the map).
TEST_F(HudBarWithTank, InfoBarsOfAVehicleTeam) {
    BattleTeam& tank = battle_->Team(0, 1);
    ASSERT_NE(TeamVehicleIndex(tank), -1);
    for (int i = 0; i < 6; ++i) {
        tank.firepowerByArmour[i] = i == 0 ? 1 : 0;
        tank.firepowerBySoldiers[i] = 0;
    }
    SelectTeam(&tank);
    const std::vector<std::string> inPlay = {
        R"(fill "" rect=657,666,669,667 colour=ff000000 target=back)",
        R"(text "" rect=656,668,671,678 colour=ffffded0 size=7 bold=0 format=40000821 text="20")",
        R"(text "" rect=673,668,688,678 colour=ffffded0 size=7 bold=0 format=40000821 text="30")",
        R"(text "" rect=690,668,705,678 colour=ffffded0 size=7 bold=0 format=40000821 text="60")",
        R"(text "" rect=707,668,722,678 colour=ffffded0 size=7 bold=0 format=40000821 text="120")",
        R"(text "" rect=724,668,739,678 colour=ffffded0 size=7 bold=0 format=40000821 text="240")",
        R"(text "" rect=741,668,756,678 colour=ffffded0 size=7 bold=0 format=40000821 text="480")",
    };
    EXPECT_EQ(RecordBars(), inPlay);
    tank.status = kTeamSurrendered;
    EXPECT_EQ(RecordBars(), std::vector<std::string>{});
    tank.status = kTeamInPlay;
    EXPECT_EQ(RecordBars(), inPlay);
    for (int slot = 0; slot < 4; ++slot) battle_->Member(0, 1, slot).kind = kKindGone;
    EXPECT_EQ(RecordBars(), std::vector<std::string>{});
}
