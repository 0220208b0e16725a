// Boot-camp lesson 0 (the mission "Lesson 1", script boot0.txt) played
// through the game on the demo game folder, every press through the
// scripted-input driver: the set-up screen's boot-camp tab, Start, the
// introduction, each step's instructions closed by clicks (map clicks
// consumed meanwhile), the team selected by a click on its men, the map
// scrolled at the screen's edge, the space bar, two moves by the order menu
// (one 41 pixels from the arrow's corner, refused and corrected, one at 40
// pixels, a second order refused), the closing text, and the teardown back on
// the set-up screen with the player's options as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/ScriptedBattle.h"
#include "battle/map/BattleMap.h"
#include "battle/map/VictoryLocations.h"
#include "battle/sim/BattleState.h"
#include "battle/view/Hud.h"
#include "battle/view/MessageLog.h"
#include "battle/view/Picking.h"
#include "battle/view/Roster.h"
#include "battle/view/ScenePools.h"
#include "battle/view/ViewState.h"
#include "battle/view/controls/OrderEntry.h"
#include "battle/view/lesson/LessonRunner.h"
#include "state/BattleGroupTables.h"
#include "state/GameStateHolder.h"
#include "state/UnitStructure.h"
#include "core/Settings.h"
#include "frontend/CommandScreen.h"
#include "frontend/FileLists.h"
#include "frontend/LessonStart.h"
#include "ui/Popups.h"

namespace {

using scripted::TeamRef;

std::string At(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

// A screen point inside the view where the screen's own picking finds the team.
bool ScreenPointOnTeam(const BattleTeam* team, int* sx, int* sy) {
    const SpriteObject* sprite = GetTeamSprite(team);
    if (sprite == nullptr) return false;
    const Rect view = GetViewState().viewScreen;
    for (int dy = 0; dy <= 16; ++dy)
        for (int dx = 0; dx <= 8; dx = dx > 0 ? -dx : -dx + 1) {
            ViewPoint p;
            MapToScreen(sprite->x + dx, sprite->y - dy, &p);
            if (!RectContains(view, p.x, p.y)) continue;
            SpriteObject* hit = nullptr;
            if (PickSpriteAt(p.x, p.y, &hit) && TeamOfSprite(hit) == team) {
                *sx = p.x;
                *sy = p.y;
                return true;
            }
        }
    return false;
}

class LessonRunScripted : public ScriptedDemoBattle {
protected:
    void SetUp() override {
        ScriptedDemoBattle::SetUp();
        expanded_ = GetSetting(kSetExpanded);
        SetSetting(kSetExpanded, 0);
    }
    void TearDown() override {
        SetSetting(kSetExpanded, expanded_);
        if (LessonOptionsHeld()) RestoreLessonOptions();
        ScriptedDemoBattle::TearDown();
    }
    int State() const { return lesson::LessonRun().state; }
    // A click inside the open lesson popup (or anywhere for the text popups).
    void ClosePopupByClick() {
        const LessonRunState& r = lesson::LessonRun();
        if (r.textPopupOpen) ClickAt(400, 300);
        else ClickAt(r.popupRect.left + 20, r.popupRect.top + 20);
    }
    // Clicks the instruction popups away until the step waits.
    void PlayInstructions(int* popups) {
        for (int i = 0; i < 20 && State() == kLessonInstructions; ++i) {
            ASSERT_EQ(GetOpenPopupKind(), 3);
            ++*popups;
            // A click on the map beside the popup does nothing.
            if (i == 0) {
                const Rect v = GetViewState().viewScreen;
                ClickAt(v.left + 500, v.top + 300);
                ASSERT_EQ(State(), kLessonInstructions);
                ASSERT_EQ(GetOpenPopupKind(), 3);
            }
            ClosePopupByClick();
        }
        ASSERT_EQ(State(), kLessonWaiting);
        ASSERT_FALSE(IsPopupOpen());
        ASSERT_TRUE(IsBattleClockRunning());
    }
    // The success list's popup closed: the next step's instructions.
    void CloseSuccess() {
        ASSERT_EQ(State(), kLessonSuccess);
        ASSERT_EQ(GetOpenPopupKind(), 3);
        ClosePopupByClick();
    }
    // The order menu's row on the team, then a click on the map point.
    void OrderByMenu(const BattleTeam* team, int row, int x, int y) {
        OpenMenuOnTeam(team, false);
        if (HasFatalFailure()) return;
        const Rect rows = OrderMenuList()->rect;
        input->Play("at 0 move " + At((rows.left + rows.right) / 2, rows.top + 9 + 18 * row) +
                    "\nat 20 down L\nat 50 up L\nat 80 wait\n");
        ASSERT_EQ(scripted::PointerModeNow(), 13);
        CentreViewOnPoint(y / 64 * CurrentBattleMap().width + x / 64, 5);
        input->RunFor(20);
        ViewPoint p;
        MapToScreen(x, y, &p);
        ExpectClearOfPanels(p);
        input->Play("at 0 move " + At(p.x, p.y) + "\nat 20 down L\nat 50 up L\nat 80 wait\n");
    }
    // A point a step asks the player to click must lie where a click reaches
    // the map: in the view and outside the team roster, which takes every
    // press inside it (at the map's left edge the roster covers the map's
    // first columns), and outside the HUD bar.
    static void ExpectClearOfPanels(const ViewPoint& p) {
        EXPECT_TRUE(RectContains(GetViewState().viewScreen, p.x, p.y)) << p.x << "," << p.y;
        if (IsRosterShown())
            EXPECT_FALSE(RectContains(GetBattlePanel(kPanelRoster)->outer, p.x, p.y))
                << p.x << "," << p.y << " lies under the roster";
        if (const BattlePanel* hud = GetBattlePanel(kPanelHud))
            EXPECT_FALSE(RectContains(hud->outer, p.x, p.y)) << p.x << "," << p.y << " lies under the HUD bar";
    }
    // A right press on one of the team's men opens its order menu (after a
    // left click that selects the team, when asked). Men who walk or take
    // cover can move off the point between the look and the press, so a
    // player clicks again: at most three tries.
    void OpenMenuOnTeam(const BattleTeam* team, bool selectFirst) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            int sx = 0, sy = 0;
            CentreViewOnTeam(team);
            input->RunFor(20);
            ASSERT_TRUE(ScreenPointOnTeam(team, &sx, &sy));
            ExpectClearOfPanels(ViewPoint{sx, sy});
            if (selectFirst) input->Play("at 0 move " + At(sx, sy) + "\nat 0 down L\nat 40 up L\nat 60 wait\n");
            input->Play("at 0 move " + At(sx, sy) + "\nat 0 down R\nat 40 up R\nat 60 wait\n");
            if (scripted::PointerModeNow() == 11) return;
        }
        FAIL() << "the order menu did not open on the team in three tries";
    }
    // The order menu's row on the team (the orders without a target end here).
    void MenuRow(const BattleTeam* team, int row) {
        OpenMenuOnTeam(team, true);
        if (HasFatalFailure()) return;
        const Rect rows = OrderMenuList()->rect;
        input->Play("at 0 move " + At((rows.left + rows.right) / 2, rows.top + 9 + 18 * row) +
                    "\nat 20 down L\nat 50 up L\nat 80 wait\n");
    }
    // A click at the map point, the view centred on it.
    void ClickMapPoint(int x, int y) {
        CentreViewOnPoint(y / 64 * CurrentBattleMap().width + x / 64, 5);
        input->RunFor(20);
        ViewPoint p;
        MapToScreen(x, y, &p);
        ExpectClearOfPanels(p);
        input->Play("at 0 move " + At(p.x, p.y) + "\nat 20 down L\nat 50 up L\nat 80 wait\n");
    }
    // Set-up screen, boot-camp tab, the lesson's row, Start; the introduction
    // closed.
    void StartLessonRow(int row) {
        SetScreenMode(kScreenModeStartup);
        input->RunFor(10);
        AdvanceScreenMode();
        input->RunFor(10);
        ClickOn(GetGadget(GetCurrentScreen()->Gadgets(), 0));
        ASSERT_EQ(GetScreenMode(), kScreenModeGameSetup);
        auto* setup = static_cast<CommandScreen*>(GetScreenObject(kScreenModeGameSetup));
        ClickOn(setup->Get(kCmdBootCampTab));
        ASSERT_EQ(SetupListKind(), 5);
        SetSetupSelectedEntry(row);
        // Each lesson plays from the same draws, whichever lessons the
        // process played before it (a person starts a lesson afresh).
        SetRandomSeed(kDemoSeed);
        ClickOn(setup->Get(kCmdStart));
        ASSERT_EQ(lesson::CurrentLessonIndex(), row);
        for (int i = 0; i < 20 && GetScreenMode() != kScreenModeBattle; ++i) input->RunFor(10);
        ASSERT_EQ(GetScreenMode(), kScreenModeBattle);
        input->RunFor(20);
        ASSERT_EQ(State(), kLessonIntroShown);
        ClosePopupByClick();
    }
    // Plays each step the way its trigger asks, to the closing text; the
    // triggers met, in order.
    std::vector<int> PlaySteps() {
        std::vector<int> met;
        int popups = 0;
        for (int n = 0; n < 10 && State() == kLessonInstructions; ++n) {
            // A step without a trigger ends with its instructions; the next
            // step is read into the same record.
            if (lesson::LessonRun().step->trigger == kLessonTriggerNone) {
                met.push_back(kLessonTriggerNone);
                for (int i = 0; i < 20 && State() == kLessonInstructions &&
                                lesson::LessonRun().step->trigger == kLessonTriggerNone;
                     ++i)
                    ClosePopupByClick();
                continue;
            }
            PlayInstructions(&popups);
            if (HasFatalFailure()) return met;
            const LessonStep& step = *lesson::LessonRun().step;
            const int* a = step.triggerArgs;
            SCOPED_TRACE(step.trigger);
            met.push_back(step.trigger);
            BattleTeam* team = scripted::TeamOf(TeamRef{a[0], a[1]});
            RunPasses(thinkPasses_);
            switch (step.trigger) {
            case kLessonTriggerMove:
            case kLessonTriggerMoveFast:
                OrderByMenu(team, step.trigger == kLessonTriggerMove ? 0 : 1, a[2] * 64 + 20, a[3] * 64 + 20);
                break;
            case kLessonTriggerSneak:
            case kLessonTriggerFire:
            case kLessonTriggerSmoke: {
                const int row = step.trigger == kLessonTriggerSneak ? 2 : step.trigger == kLessonTriggerFire ? 3 : 4;
                MenuRow(team, row);
                ClickMapPoint(a[2] * 64 + 20, a[3] * 64 + 20);
                break;
            }
            case kLessonTriggerDefend:
            case kLessonTriggerHide: MenuRow(team, step.trigger == kLessonTriggerDefend ? 5 : 6); break;
            case kLessonTriggerBarrage:
            case kLessonTriggerAirStrike:
                ClickOn(GetHudButton(step.trigger == kLessonTriggerBarrage ? kHudMortarButton : kHudAirButton));
                RunPasses(12);
                ClickMapPoint(a[0] * 64 + 10, a[1] * 64 + 10);
                break;
            case kLessonTriggerFrMvMarker: {
                // The move marker the script gave the team dragged to the arrow.
                const int* m = nullptr;
                for (int i = 0; i < step.instructionCount; ++i)
                    if (step.instructions[i].code == kLessonActionTeamMoveFast) m = step.instructions[i].args;
                if (m == nullptr) {
                    ADD_FAILURE() << "no marker order in the instructions";
                    return met;
                }
                const int fx = m[2] * 64, fy = m[3] * 64, tx = a[2] * 64 + 20, ty = a[3] * 64 + 20;
                CentreViewOnPoint((fy + ty) / 128 * CurrentBattleMap().width + (fx + tx) / 128, 5);
                input->RunFor(20);
                ViewPoint from, to;
                MapToScreen(fx, fy, &from);
                MapToScreen(tx, ty, &to);
                ExpectClearOfPanels(from);
                ExpectClearOfPanels(to);
                input->Play("at 0 move " + At(from.x, from.y) + "\nat 20 down L\nat 120 move " +
                            At((from.x + to.x) / 2, (from.y + to.y) / 2) + "\nat 220 move " + At(to.x, to.y) +
                            "\nat 320 up L\nat 400 wait\n");
                break;
            }
            default: ADD_FAILURE() << "no play for trigger " << step.trigger; return met;
            }
            if (HasFatalFailure()) return met;
            EXPECT_EQ(State(), kLessonWaiting);
            // A walk ends when the last man stands in his place: the rifle
            // squad's walk of six waypoints to the fifth lesson's flag takes
            // about a thousand passes.
            RunWhile(kLessonWaiting, 1800);
            // The barrage's step praises rounds that fell: its one salvo has
            // spent the lesson's four rounds.
            if (step.trigger == kLessonTriggerBarrage)
                EXPECT_EQ(GameStateHolder::Current()->battle.support.n[0], 0);
            CloseSuccess();
            if (HasFatalFailure()) return met;
        }
        return met;
    }
    // Passes until the state leaves `state` (at most `passes`).
    void RunWhile(int state, int passes) {
        for (int i = 0; i < passes && State() == state; ++i) RunPasses(1);
    }
    // The rounds the team's vehicle holds over its guns, -1 without one.
    static int VehicleRounds(const BattleTeam* team) {
        const BattleVehicle* v = team != nullptr ? TeamVehicle(*team) : nullptr;
        if (v == nullptr) return -1;
        int n = 0;
        for (const VehicleMountState& m : v->mount)
            for (const auto& place : m.rounds)
                for (int16_t r : place) n += r;
        return n;
    }
    // The soldiers of the side that are out of the fight (incapacitated or killed).
    static int SoldiersLost(int side) {
        int lost = 0;
        for (const BattleSoldier& m : CurrentBattleUnits().sides[side].soldiers)
            if (m.kind >= 0 && m.team >= 0 && m.health >= kHealthIncapacitated) ++lost;
        return lost;
    }
    // The lesson's first step waited through for a minute with no order.
    // `contactAllowed`: a team of his may report the sight of an enemy (the
    // lesson's own target), though nobody may come under fire.
    void WaitIdle(int row, bool contactAllowed = false) {
        StartLessonRow(row);
        if (HasFatalFailure()) return;
        for (int i = 0; i < 20 && State() == kLessonInstructions; ++i) ClosePopupByClick();
        ASSERT_EQ(State(), kLessonWaiting);
        // Sixty seconds of the battle's clock, ten passes a second.
        RunPasses(600);
        EXPECT_EQ(State(), kLessonWaiting);
        EXPECT_EQ(SoldiersLost(0), 0);
        const MessageLog* log = BattleMessageLog();
        ASSERT_NE(log, nullptr);
        for (int i = 0; i < log->Count(); ++i) {
            const std::string& text = log->At(i)->secondText;
            if (!contactAllowed)
                EXPECT_EQ(text.find("Enemy spotted"), std::string::npos) << log->At(i)->firstText << ": " << text;
            EXPECT_EQ(text.find("under fire"), std::string::npos) << log->At(i)->firstText << ": " << text;
            EXPECT_EQ(text.find("dead"), std::string::npos) << log->At(i)->firstText << ": " << text;
            EXPECT_EQ(text.find("wounded"), std::string::npos) << log->At(i)->firstText << ": " << text;
        }
    }
    int expanded_ = 0;
    int thinkPasses_ = 0;
};

TEST_F(LessonRunScripted, LessonZeroToItsEnd) {
    SetScreenMode(kScreenModeStartup);
    input->RunFor(10);
    AdvanceScreenMode();
    ASSERT_EQ(GetScreenMode(), kScreenModeMainMenu);
    input->RunFor(10);
    ClickOn(GetGadget(GetCurrentScreen()->Gadgets(), 0));
    ASSERT_EQ(GetScreenMode(), kScreenModeGameSetup);
    auto* setup = static_cast<CommandScreen*>(GetScreenObject(kScreenModeGameSetup));
    ClickOn(setup->Get(kCmdBootCampTab));
    ASSERT_EQ(SetupListKind(), 5);
    ASSERT_EQ(SetupShownList()->Count(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(std::string(SetupShownList()->GetFileName(i)), "Lesson " + std::to_string(i + 1));

    // The player's options as the set-up screen keeps them (in the settings).
    SetSetting(kSetSeeEnemyO, 1);
    SetSetting(kSetObeyP, 1);
    GameSetup* s = GetGameSetup();
    s->options.seeEnemy[0] = 1;
    s->options.obey[1] = 1;
    const GameSetup before = *s;
    const int groups = gBGTable.Count();
    const UnitStructureTable* structures = gUnitStructureTable;

    // Start on row 0: mode 13, then the battle with the clock running.
    SetupShownList();
    ClickOn(setup->Get(kCmdStart));
    EXPECT_EQ(lesson::CurrentLessonIndex(), 0);
    for (int i = 0; i < 20 && GetScreenMode() != kScreenModeBattle; ++i) input->RunFor(10);
    ASSERT_EQ(GetScreenMode(), kScreenModeBattle);
    ASSERT_TRUE(IsInBattle());
    input->RunFor(20);
    // The lesson starts the battle from deployment: the bar's button 4 ends it.
    ASSERT_NE(GetHudButton(kHudEndButton), nullptr);
    EXPECT_STREQ(GetHudButton(kHudEndButton)->label, "End Battle");

    // The introduction (a record popup) closes with a click.
    ASSERT_EQ(State(), kLessonIntroShown);
    ASSERT_EQ(GetOpenPopupKind(), 4);
    EXPECT_STREQ(GetPopupCaption(), "Lesson 1: Moving your men\n");
    // The lesson notice is logged once the first frame has run.
    ASSERT_NE(BattleMessageLog(), nullptr);
    ASSERT_NE(BattleMessageLog()->At(0), nullptr);
    EXPECT_EQ(BattleMessageLog()->At(0)->firstText,
              "Boot camp: click each box to go on, then do what it asks.");
    ClosePopupByClick();
    ASSERT_EQ(State(), kLessonInstructions);
    // The first instruction popup: corner 1, 404 pixels left of the view's
    // top-right corner and one below it, 400 x 180, with the script's line;
    // the team roster at the top-left stays in sight beside it.
    {
        const BattlePanel* view = GetBattlePanel(1);
        ASSERT_NE(view, nullptr);
        const Rect corner1{view->inner.right - 404, view->inner.top + 1, view->inner.right - 4, view->inner.top + 181};
        const Rect& at = lesson::LessonRun().popupRect;
        EXPECT_EQ(std::vector<int>({at.left, at.top, at.right, at.bottom}),
                  std::vector<int>({corner1.left, corner1.top, corner1.right, corner1.bottom}));
        EXPECT_STREQ(GetPopupText(), "This is your rifle squad. The arrow points at it.\n");
        const BattlePanel* roster = GetBattlePanel(kPanelRoster);
        ASSERT_NE(roster, nullptr);
        EXPECT_TRUE(at.left >= roster->outer.right || at.top >= roster->outer.bottom) << "the box covers the roster";
    }
    int popups = 0;

    // SELECT_TEAM: a click on the rifle squad's men.
    PlayInstructions(&popups);
    ASSERT_EQ(lesson::LessonRun().step->trigger, kLessonTriggerSelectTeam);
    BattleTeam* squad = scripted::TeamOf(TeamRef{0, 0});
    ASSERT_NE(squad, nullptr);
    // The squad starts in cover and stays where the arrow shows it while a
    // person reads and looks for it.
    {
        const int16_t placed = squad->tile;
        RunPasses(200);
        EXPECT_EQ(squad->tile, placed);
        ASSERT_EQ(State(), kLessonWaiting);
    }
    int sx = 0, sy = 0;
    CentreViewOnTeam(squad);
    input->RunFor(20);
    ASSERT_TRUE(ScreenPointOnTeam(squad, &sx, &sy));
    input->Play("at 0 move " + At(sx, sy) + "\nat 0 down L\nat 40 up L\nat 60 wait\n");
    CloseSuccess();

    // SCROLL_MAP: the pointer at the screen's left, then right edge, until
    // the 40th scroll (which is refused).
    PlayInstructions(&popups);
    ASSERT_EQ(lesson::LessonRun().step->trigger, kLessonTriggerScrollMap);
    const Rect v = GetViewState().viewScreen;
    const Rect screen = GetViewState().screen;
    for (int i = 0; i < 400 && State() == kLessonWaiting; ++i) {
        input->Move((i / 20) % 2 == 0 ? screen.left : screen.right - 1, (v.top + v.bottom) / 2);
        input->RunFor(20);
    }
    EXPECT_EQ(lesson::LessonRun().scrollCount, 40);
    input->Move((v.left + v.right) / 2, (v.top + v.bottom) / 2);
    CloseSuccess();

    // SPACE_BAR.
    PlayInstructions(&popups);
    ASSERT_EQ(lesson::LessonRun().step->trigger, kLessonTriggerSpaceBar);
    input->Key("space");
    input->RunFor(20);
    CloseSuccess();

    // MOVE to tile (11, 17), corner (704, 1088): 41 pixels refused and
    // corrected, 40 accepted, a second order refused; done when the move ends.
    for (int trigger : {kLessonTriggerMove, kLessonTriggerMoveFast}) {
        SCOPED_TRACE(trigger);
        PlayInstructions(&popups);
        const LessonStep& step = *lesson::LessonRun().step;
        ASSERT_EQ(step.trigger, trigger);
        const int cx = step.triggerArgs[2] * 64, cy = step.triggerArgs[3] * 64;
        const int row = trigger == kLessonTriggerMove ? 0 : 1;
        const size_t submitted = submits->nodes.size();
        // The squad selected by a click on a man: the step's hot key (M, F)
        // starts nothing, as a lesson takes every key; its order comes from
        // the order menu.
        CentreViewOnTeam(squad);
        input->RunFor(20);
        ASSERT_TRUE(ScreenPointOnTeam(squad, &sx, &sy));
        input->Play("at 0 move " + At(sx, sy) + "\nat 0 down L\nat 40 up L\nat 60 wait\n");
        ASSERT_EQ(scripted::SelectedTeam(), (TeamRef{0, 0}));
        input->Key(row == 0 ? "m" : "f");
        input->RunFor(20);
        EXPECT_EQ(scripted::PointerModeNow(), 0) << "the lesson took the key";
        EXPECT_EQ(submits->nodes.size(), submitted);
        ASSERT_EQ(State(), kLessonWaiting);
        OrderByMenu(squad, row, cx + 41, cy);
        EXPECT_EQ(submits->nodes.size(), submitted + 1);
        ASSERT_EQ(State(), kLessonWrongOrder);
        ASSERT_EQ(GetOpenPopupKind(), 3);
        ClosePopupByClick();
        ASSERT_EQ(State(), kLessonWaiting);
        OrderByMenu(squad, row, cx + 20, cy + 20);
        ASSERT_EQ(State(), kLessonWaiting);
        EXPECT_EQ(lesson::LessonRun().step->orderAccepted, 1);
        // A second order in the step: the lesson refuses it.
        std::unique_ptr<OrderNode> again = NewOrderNode();
        again->kind = 0;
        AttachOrderNodeTeam(again.get(), squad);
        SetOrderNodeTarget(again.get(), cx, cy);
        EXPECT_FALSE(SubmitOrderNode(std::move(again)));
        RunWhile(kLessonWaiting, 1800);
        CloseSuccess();
    }

    // The enemy kept out of the lesson: the recruits lost nobody.
    EXPECT_EQ(SoldiersLost(0), 0);
    // The closing text; a click marks the battle over and abandoned, and the
    // teardown puts everything back.
    ASSERT_EQ(State(), kLessonOutroShown);
    ASSERT_EQ(GetOpenPopupKind(), 4);
    EXPECT_STREQ(GetPopupCaption(), "Lesson 1 complete\n");
    ClosePopupByClick();
    for (int i = 0; i < 50 && GetScreenMode() != kScreenModeGameSetup; ++i) input->RunFor(20);
    EXPECT_EQ(GetScreenMode(), kScreenModeGameSetup);
    EXPECT_FALSE(IsInBattle());
    EXPECT_EQ(lesson::CurrentLessonIndex(), -1);
    EXPECT_FALSE(LessonOptionsHeld());
    EXPECT_EQ(s->options.seeEnemy[0], before.options.seeEnemy[0]);
    EXPECT_EQ(s->options.obey[1], before.options.obey[1]);
    EXPECT_EQ(s->difficulty, before.difficulty);
    EXPECT_EQ(s->options.strength[0], before.options.strength[0]);
    EXPECT_EQ(s->side, before.side);
    EXPECT_EQ(gBGTable.Count(), groups);
    EXPECT_EQ(gUnitStructureTable, structures);
    EXPECT_EQ(popups, 7);
    // The first step's two hide orders (the mortar team and the tank), then
    // per move step: the refused order, the accepted one, the second one refused.
    EXPECT_EQ(submits->nodes.size(), 8u);
}

// Further lessons played step by step to their closing texts by the
// triggers' own controls: Sneak, the held orders (Hide, Defend, the dragged
// move marker, Fire, Smoke), the mortar barrage and the air strike, a step
// without a trigger and a move onto a victory location.
TEST_F(LessonRunScripted, FurtherLessonsReachTheirOutros) {
    const struct {
        int row;
        std::vector<int> triggers;
        const char* outro;
    } cases[] = {
        {1, {kLessonTriggerSneak, kLessonTriggerHide, kLessonTriggerDefend, kLessonTriggerFrMvMarker}, "Lesson 2 complete\n"},
        {2, {kLessonTriggerFire, kLessonTriggerSmoke}, "Lesson 3 complete\n"},
        {3, {kLessonTriggerBarrage, kLessonTriggerAirStrike}, "Lesson 4 complete\n"},
        {4, {kLessonTriggerNone, kLessonTriggerMove}, "Boot camp complete\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        StartLessonRow(c.row);
        if (HasFatalFailure()) return;
        // Ten seconds of reading and looking before each order.
        thinkPasses_ = 100;
        const int tankRounds = VehicleRounds(scripted::TeamOf(TeamRef{0, 3}));
        EXPECT_EQ(PlaySteps(), c.triggers);
        // Played at a person's pace, no step's order is refused for want of
        // a path, and the enemy hurts nobody: the teams no lesson is about
        // wait beyond the woods, and the fire lesson's target hides until
        // the player's fire falls on it. No lesson orders the tank to fire:
        // it keeps its rounds (unbidden, the fire lesson's tank shot them
        // all away at the target).
        EXPECT_EQ(SoldiersLost(0), 0);
        EXPECT_EQ(VehicleRounds(scripted::TeamOf(TeamRef{0, 3})), tankRounds);
        // Nor does a fire order of a step end unheard: the fire lesson's MG
        // team and rifle squad once stood deep in the woods, could not see
        // the target, and the lesson praised a fire that never came.
        if (const MessageLog* log = BattleMessageLog())
            for (int i = 0; i < log->Count(); ++i) {
                EXPECT_NE(log->At(i)->secondText, "There is no way through.") << log->At(i)->firstText;
                EXPECT_EQ(log->At(i)->secondText.find("cannot engage"), std::string::npos)
                    << log->At(i)->firstText << ": " << log->At(i)->secondText;
            }
        ASSERT_EQ(State(), kLessonOutroShown);
        EXPECT_STREQ(GetPopupCaption(), c.outro);
        ClosePopupByClick();
        for (int i = 0; i < 50 && GetScreenMode() != kScreenModeGameSetup; ++i) input->RunFor(20);
        ASSERT_EQ(GetScreenMode(), kScreenModeGameSetup);
        EXPECT_EQ(lesson::CurrentLessonIndex(), -1);
    }
}

// Lessons 3 and 4 left alone: the player reads the first step's boxes and
// gives no order for a minute. Nobody comes under fire and nobody is lost:
// his teams wait inside the woods, the enemy teams hide, and the fourth
// lesson's smoke falls where its mortar team sees from where it stands (sent
// to the edge of the woods to see its smoke's target, the team was seen and
// wiped out).
// In the third lesson the MG team and the rifle squad stand at the woods'
// edge in sight of the target they are to fire on, and report it ("Contact!
// Enemy spotted.", a team's first sight of an enemy); in the fourth no team
// of his reports contact.
TEST_F(LessonRunScripted, IdleLessonThreeKeepsThePlayerOutOfTheFight) { WaitIdle(2, true); }
TEST_F(LessonRunScripted, IdleLessonFourKeepsThePlayerOutOfTheFight) { WaitIdle(3); }

// Lesson 5 gives the West Road (cell (0, 4)) to the enemy in its first
// step: the flag on the map, the inset map and the overview all show the
// enemy as its holder (the overview once showed the old holder).
TEST_F(LessonRunScripted, LessonFiveShowsTheNewHolderOnTheMapAndTheOverviewAlike) {
    StartLessonRow(4);
    if (HasFatalFailure()) return;
    ASSERT_EQ(State(), kLessonInstructions);
    const GameState* gs = GameStateHolder::Current();
    ASSERT_NE(gs, nullptr);
    int zone = -1;
    for (int z = 0; z < kMapZones; ++z)
        if (gs->battle.zones[z].value > 0 && gs->battle.zones[z].column == 0 && gs->battle.zones[z].row == 4) zone = z;
    ASSERT_GE(zone, 0);
    const VictoryLocation* west = nullptr;
    for (const VictoryLocation* v = NextVictoryLocation(nullptr); v != nullptr; v = NextVictoryLocation(v))
        if (v->position.cellColumn == 0 && v->position.cellRow == 4) west = v;
    ASSERT_NE(west, nullptr);
    const int map = gs->battle.mapIndex;
    ASSERT_TRUE(map >= 0 && map < kMapSlots && gs->campaign.zoneOwner[map]);
    EXPECT_EQ((*gs->campaign.zoneOwner[map])[static_cast<size_t>(zone)], 1);
    EXPECT_EQ(west->holder, 1);
}

// Lesson 5 shows the overview button for its move step and hides it when
// the squad reaches the flag. A player who watches the walk on the overview
// map is brought back to the view by that hiding (the button is the only way
// back), and the step's praise opens: before, the map stayed open with no
// button, the praise's popup was never shown and the lesson waited for good.
TEST_F(LessonRunScripted, LessonFiveClosesTheOverviewWhenItHidesItsButton) {
    StartLessonRow(4);
    if (HasFatalFailure()) return;
    for (int i = 0; i < 20 && State() != kLessonWaiting; ++i) ClosePopupByClick();
    ASSERT_EQ(State(), kLessonWaiting);
    ASSERT_EQ(lesson::LessonRun().step->trigger, kLessonTriggerMove);
    Gadget* button = GetHudButton(kHudOverviewButton);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(Gadget::IsHidden(button));
    EXPECT_TRUE(Gadget::IsEnabled(button));
    // Opened and closed while the step waits, the map leaves its button
    // shown, enabled and on: only the step's success hides it.
    ClickOn(button);
    ASSERT_TRUE(IsFullOverviewOpen());
    ClickOn(button);
    ASSERT_FALSE(IsFullOverviewOpen());
    EXPECT_FALSE(Gadget::IsHidden(button));
    EXPECT_TRUE(Gadget::IsEnabled(button));
    EXPECT_NE(button->state & kGadgetOn, 0u);
    ASSERT_EQ(State(), kLessonWaiting);
    const int* a = lesson::LessonRun().step->triggerArgs;
    OrderByMenu(scripted::TeamOf(TeamRef{a[0], a[1]}), 0, a[2] * 64 + 20, a[3] * 64 + 20);
    if (HasFatalFailure()) return;
    ASSERT_EQ(State(), kLessonWaiting);
    ClickOn(button);
    ASSERT_TRUE(IsFullOverviewOpen());
    RunWhile(kLessonWaiting, 1800);
    ASSERT_EQ(State(), kLessonSuccess);
    EXPECT_FALSE(IsFullOverviewOpen());
    EXPECT_TRUE(Gadget::IsHidden(button));
    EXPECT_FALSE(Gadget::IsEnabled(button));
    EXPECT_FALSE(Gadget::IsHidden(GetHudButton(kHudAirButton)));
    ASSERT_EQ(GetOpenPopupKind(), 3);
    ClosePopupByClick();
    ASSERT_EQ(State(), kLessonOutroShown);
    EXPECT_STREQ(GetPopupCaption(), "Boot camp complete\n");
}

}  // namespace
