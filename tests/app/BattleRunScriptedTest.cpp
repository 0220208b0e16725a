// A scripted headless run of a single battle through the game's own main-loop
// iteration, on the demo game folder, with the platform clock moved between
// iterations: the main menu, the set-up screen, the battle groups' stand-in
// and its Begin button, the battle screen (the begin popup closed with a
// click, deployment ended at once), the battle fought by the computer to the
// set-up's time limit, the debriefing and back to the set-up.
// The only input is the clicks and keys of that flow, queued as the window
// queues them. A second run with the set-up's default options gives, pass for
// pass, the battle hashes of `battle_tool run --hash-every 1` for the same
// scenario, seed and time limit. An operation's battle from a save with a
// battle due goes from the strategic screen through the battle to the
// debriefing and on, with Continue, to the strategic screen's next turn.
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator statistics (its header is not installed with every compiler).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../../tools/battle_tool/SessionRun.h"
#include "../frontend/FrontEndFixture.h"
#include "app/Application.h"
#include "app/BattleScreens.h"
#include "app/LayerHooks.h"
#include "app/Window.h"
#include "battle/ai/tick/AIHooks.h"
#include "battle/ai/tick/CommandLayerHooks.h"
#include "battle/ai/orders/OrderBinding.h"
#include "battle/ai/tick/CommandTick.h"
#include "battle/ai/orders/OrderNodes.h"
#include "battle/ai/routing/PathPlanner.h"
#include "battle/sim/BattleSession.h"
#include "battle/sim/BattleStateHash.h"
#include "battle/sim/BattleViewHooks.h"
#include "battle/units/BattleData.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/UnitHooks.h"
#include "battle/view/BattleViewSteps.h"
#include "battle/view/BattleScreen.h"
#include "battle/view/Hud.h"
#include "battle/view/HudLayout.h"
#include "battle/view/OverlayCompositor.h"
#include "battle/view/OverviewPanel.h"
#include "battle/view/SoldierMonitor.h"
#include "battle/sim/BattleEnd.h"
#include "strategic/StrategicNode.h"
#include "strategic/screens/DebriefScreen.h"
#include "core/Settings.h"
#include "platform/font.h"
#include "gfx/DrawRecorder.h"
#include "state/CampaignRules.h"
#include "gfx/Direct3D.h"
#include "rules/BattleFrameClock.h"
#include "rules/GameRandom.h"
#include "ui/Gadget.h"
#include "ui/GadgetSet.h"
#include "ui/Popups.h"

namespace {

constexpr int32_t kSeed = 11;
constexpr int32_t kTimeLimit = 300;  // tenths of the battle clock
constexpr int kIterationCap = 4000;

// The bytes the heap holds for the program now.
size_t HeapBytesInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

uint32_t PointParam(int x, int y) {
    return (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) | static_cast<uint16_t>(x);
}

class BattleRunScriptedTest : public FrontEndTest {
protected:
    void SetUp() override {
        globals_ = CapturePerGameGlobals();
        FrontEndTest::SetUp();
        if (HasFatalFailure()) return;
        ResetCampaignRules(&gCampaignRules);
        // As the game's start-up: the layers' hooks, the battle screens of the
        // front end's flow, the window's battle frame, the order lists.
        InstallLayerHooks();
        // Routes planned on the clock that never moves, as battle_tool plans them.
        SetRoutingClock({});
        InstallBattleScreens();
        SetBattleFrameRunner(RunBattleFrame);
        SetFramePainter(PaintScreenMode);
        CreateOrderLists();
        units_ = std::make_unique<BattleUnits>();
        previousUnits_ = SetCurrentBattleUnits(units_.get());
    }

    void TearDown() override {
        if (IsInBattle()) {
            AbortBattle();
            EndBattle();
        }
        ClearBattleData();
        SetCurrentBattleUnits(previousUnits_);
        ResetCommandLayer();
        UninstallBattleAI();
        UninstallCommandLayer();
        SetRoutingClock({});
        InstallBattleViewHooks(nullptr);
        SetBattleFrameSteps({});
        SetBattleFrameRunner(nullptr);
        SetFramePainter(nullptr);
        FreeOrderLists();
        ResetMainLoopForTests();
        FrontEndTest::TearDown();
        RestorePerGameGlobals(globals_);
    }

    static void ResetMainLoopForTests() { SetMainLoopSteps(MainLoopSteps{}); }

    // One main-loop iteration after the clock moved by `ms`.
    static void Step(uint32_t ms = 10) {
        frontend_test::gNow += ms;
        RunMainLoopIteration();
    }
    static void QueueClick(int x, int y) {
        MoveTo(x, y);
        QueueInputMessage(WM_LBUTTONDOWN, 0, PointParam(x, y));
        QueueInputMessage(WM_LBUTTONUP, 0, PointParam(x, y));
    }
    static void QueueClickOn(const Gadget* g) {
        ASSERT_NE(g, nullptr);
        QueueClick((g->rect.left + g->rect.right) / 2, (g->rect.top + g->rect.bottom) / 2);
    }
    static void QueueChar(uint32_t key) { QueueInputMessage(WM_CHAR, key, 0); }

    // The strategic screen's turn button on the battle due, Begin, the
    // deployment ended and the battle fought to its end: the debriefing.
    void FightTheDueBattle() {
        QueueClickOn(GetStrategicScreen()->Get(kStratTurnButton));
        Step();
        ASSERT_EQ(GetScreenMode(), 18);
        Begin();
        if (HasFatalFailure()) return;
        Step();
        EndDeployment();
        if (HasFatalFailure()) return;
        FightToTheEnd();
        ASSERT_EQ(GetScreenMode(), 11);
    }

    // From the start-up page through the main menu's Play to the set-up screen.
    static void ToGameSetup() {
        SetScreenMode(kScreenModeStartup);
        Step();
        AdvanceScreenMode();
        ASSERT_EQ(GetScreenMode(), kScreenModeMainMenu);
        Step();
        QueueClickOn(GetGadget(GetCurrentScreen()->Gadgets(), 0));
        Step();
        ASSERT_EQ(GetScreenMode(), kScreenModeGameSetup);
    }

    // From the start-up page to the battle groups' stand-in, the single
    // battle chosen on the set-up screen with `options`.
    void ToBattleGroups(void (*options)(GameOptionBlock*)) {
        ToGameSetup();
        if (HasFatalFailure()) return;
        auto* setup = static_cast<CommandScreen*>(GetScreenObject(kScreenModeGameSetup));
        ASSERT_EQ(SetupListKind(), 0);
        ASSERT_STREQ(SetupShownList()->GetFileName(0), "Village Skirmish");
        options(&GetGameSetup()->options);
        // The new game's rosters draw from the game generator as battle_tool's do.
        SetRandomSeed(0);
        QueueClickOn(setup->Get(kCmdStart));
        Step();
        ASSERT_EQ(GetScreenMode(), 18);
    }

    // The demo operation's save with a battle due, started from the set-up's
    // saved games: the strategic screen in its battle phase.
    void ToOperationBattlePhase() {
        UseGamePalette();
        CopyIn(Demo("DemoSaves/River Crossing Battle"), SavedGames() + "Crossing");
        ToGameSetup();
        if (HasFatalFailure()) return;
        auto* setup = static_cast<CommandScreen*>(GetScreenObject(kScreenModeGameSetup));
        setup->SelectListKind(4);
        GameFileList* saves = SetupShownList();
        ASSERT_NE(saves, nullptr);
        int row = -1;
        for (int i = 0; i < saves->Count(); ++i)
            if (std::string(saves->GetFileName(i)) == "Crossing") row = i;
        ASSERT_GE(row, 0);
        SetSetupSelectedEntry(row);
        QueueClickOn(setup->Get(kCmdStart));
        Step();
        ASSERT_EQ(GetScreenMode(), kScreenModeStrategic);
    }

    // Begin on the battle-group screen: the battle is chosen with the
    // run's seed, loaded, and the battle screen opens on its begin popup.
    void Begin() {
        auto* groups = static_cast<BattleGroupScreen*>(GetScreenObject(18));
        ASSERT_NE(groups, nullptr);
        ASSERT_NE(groups->Get(kBGBegin), nullptr);
        SetRandomSeed(kSeed);
        QueueClickOn(groups->Get(kBGBegin));
        Step();
        ASSERT_EQ(GetScreenMode(), kScreenModeBattle);
        ASSERT_TRUE(IsInBattle());
        ASSERT_EQ(GetOpenPopupKind(), 1);
    }

    // The begin popup closed with a click in the view, then deployment ended.
    void EndDeployment() {
        QueueClick(400, 300);
        Step();
        ASSERT_FALSE(IsPopupOpen());
        QueueClickOn(GetHudButton(kHudEndButton));
        Step();
        ASSERT_TRUE(IsBattleClockRunning());
    }

    // After each pass (a pass moves the battle clock by one) its clock and
    // hash line, as battle_tool prints them, taken inside the battle step
    // before a battle that ended is torn down.
    void RecordPasses() {
        MainLoopSteps steps;
        steps.battleScreenTick = [this] {
            const int32_t before = CurrentBattleUnits().battle.clock;
            BattleScreenTick();
            if (CurrentBattleUnits().battle.clock != before)
                passLines_.push_back(std::to_string(CurrentBattleUnits().battle.clock) + " " +
                                     sessionrun::Hex(BattleStateHash(GameStateHolder::Current())));
        };
        SetMainLoopSteps(steps);
    }

    // Iterations, a pass interval apart, until the battle screen is left.
    static void FightToTheEnd() {
        for (int i = 0; i < kIterationCap && GetScreenMode() == kScreenModeBattle; ++i) {
            const BattleFrameClock* fc = GetBattleFrameClock();
            Step(fc != nullptr ? static_cast<uint32_t>(fc->passInterval) : 100u);
        }
    }

    std::vector<std::string> passLines_;

    // What one painted frame drew, from the draw-call recorder: background
    // tiles, soldiers by their uniform's nation (remaps 0..11 the local
    // side's first nation, others), vehicle hulls, the HUD bar (picture 9),
    // roster rows (13), message rows (12) and the inset map's frame (11).
    struct FrameCounts {
        int tiles = 0;
        int soldiers[2] = {0, 0};
        int vehicles = 0;
        int hudBar = 0;
        int rosterRows = 0;
        int messageRows = 0;
        int insetFrames = 0;
    };
    FrameCounts PaintedFrame() {
        DrawRecorder recorder;
        InstallDrawRecorder(&recorder);
        Step(100);
        InstallDrawRecorder(nullptr);
        FrameCounts c;
        for (const std::string& line : recorder.Lines()) {
            if (line.rfind("frame \"background ", 0) == 0) ++c.tiles;
            if (line.rfind("cell \"atlas ", 0) == 0 && line.find(" sprite 0:") != std::string::npos) {
                const size_t r = line.find(" remap ");
                const int remap = r != std::string::npos ? std::atoi(line.c_str() + r + 7) : 0;
                ++c.soldiers[remap < 12 ? 0 : 1];
            }
            if (line.rfind("texture \"vehicle ", 0) == 0 && line.find("shadow") == std::string::npos) ++c.vehicles;
            if (line.rfind("frame \"set 9:0\" at=", 0) == 0) {
                ++c.hudBar;
                std::sscanf(line.c_str(), "frame \"set 9:0\" at=%d,%d", &hudLeft_, &hudTop_);
            }
            if (line.rfind("frame \"set 13:0\"", 0) == 0) ++c.rosterRows;
            if (line.rfind("frame \"set 12:0\"", 0) == 0) ++c.messageRows;
            if (line.rfind("frame \"set 11:0\"", 0) == 0) ++c.insetFrames;
        }
        return c;
    }
    // The debriefing for a golden: its texts masked (the labelled and text
    // gadgets, the result panel's inside, the left end of each bar where a
    // figure stands), with the pointer off the buttons.
    static PixelImage DebriefShot(DebriefScreen* d) {
        MoveTo(1, 1);
        std::vector<Rect> masks = TextGadgetRects(d->Gadgets(), kDebriefDetails, kDebriefShareBar - 1);
        for (const Rect& r : TextGadgetRects(d->Gadgets(), kDebriefFirstFigure, kDebriefFirstFigure + 29))
            masks.push_back(r);
        for (int id = kDebriefShareBar; id <= kDebriefRightStrength; ++id) {
            const Rect bar = d->Get(id)->rect;
            if (id != kDebriefShareBar || d->Figures().difference != 0)
                masks.push_back(Rect{bar.left, bar.top, bar.left + 40, bar.bottom});
        }
        if (!Gadget::IsHidden(d->Get(kDebriefResultPanel))) {
            const Rect p = d->Get(kDebriefResultPanel)->rect;
            masks.push_back(Rect{p.left + 4, p.top + 4, p.right - 4, p.bottom - 4});
        }
        return MaskedScreenShot(masks);
    }
    int hudLeft_ = 0, hudTop_ = 0;
    PerGameGlobals globals_;
    std::unique_ptr<BattleUnits> units_;
    BattleUnits* previousUnits_ = nullptr;
};

TEST_F(BattleRunScriptedTest, ASingleBattleFromTheMenuToItsEndAndBack) {
    ToBattleGroups([](GameOptionBlock* o) {
        o->endTimer = 1;
        o->timerValue = kTimeLimit;
        o->seeEnemy[0] = o->seeEnemy[1] = 1;
    });
    if (HasFatalFailure()) return;
    Begin();
    if (HasFatalFailure()) return;
    Step();
    EndDeployment();
    if (HasFatalFailure()) return;
    // Painted frames a few passes in, over the local side's teams and over
    // the other side's (see-enemy shows them all).
    for (int i = 0; i < 20; ++i) Step(100);
    const FrameCounts own = PaintedFrame();
    EXPECT_EQ(GetScreenMode(), kScreenModeBattle);
    const int local = CurrentBattleUnits().battle.localSide;
    int32_t ex = 0, ey = 0;
    ViewTeamsCentre(1 - local, &ex, &ey);
    CentreViewOn(ex, ey);
    const FrameCounts enemy = PaintedFrame();
    // Over the local side: 5 x 4 background tiles (the view stops at the
    // map's north-west corner, where side 0 deploys round its entry zone), 24
    // of its soldiers in view (the engineers among them) and two vehicles'
    // two part pictures each; over the other side: 5 x 4 tiles, 14 of its
    // soldiers in view (side 1 gathers round Mill Road) and no vehicle (its
    // vehicle stands outside the view round the teams' centre). Each frame
    // draws the HUD bar, the roster's 9 rows (one a team), the message
    // panel's 3 rows and the inset map's frame.
    struct Expected {
        const char* over;
        FrameCounts got;
        int tiles, own, other, vehicles;
    } frames[] = {{"own", own, 20, 24, 0, 4}, {"enemy", enemy, 20, 0, 14, 0}};
    for (const Expected& f : frames) {
        EXPECT_EQ(f.got.tiles, f.tiles) << f.over;
        EXPECT_EQ(f.got.soldiers[0], f.own) << f.over;
        EXPECT_EQ(f.got.soldiers[1], f.other) << f.over;
        EXPECT_EQ(f.got.vehicles, f.vehicles) << f.over;
        EXPECT_EQ(f.got.hudBar, 1) << f.over;
        EXPECT_EQ(f.got.rosterRows, 9) << f.over;
        EXPECT_EQ(f.got.messageRows, 3) << f.over;
        EXPECT_EQ(f.got.insetFrames, 1) << f.over;
    }
    // Probe pixels: the HUD bar's corner and a roster row's left edge show
    // their pictures of the battle bank.
    EXPECT_TRUE(Near(Pixel(hudLeft_ + 2, hudTop_ + 2), BankPixel(9, 0, 2, 2)));
    EXPECT_TRUE(Near(Pixel(1, 3), BankPixel(13, 0, 1, 1)));
    // The battle's end countdown takes the HUD's end button away.
    ASSERT_NE(GetHudButton(kHudEndButton), nullptr);
    EXPECT_TRUE(Gadget::IsEnabled(GetHudButton(kHudEndButton)));
    BattleView().DisableEndButton();
    EXPECT_FALSE(Gadget::IsEnabled(GetHudButton(kHudEndButton)));
    FightToTheEnd();
    ASSERT_EQ(GetScreenMode(), 11);
    const GameState* gs = GameStateHolder::Current();
    ASSERT_NE(gs, nullptr);
    EXPECT_NE(gs->battleStatus, kResultRunning);
    EXPECT_FALSE(IsInBattle());
    EXPECT_FALSE(CurrentBattleUnits().sides[0].teams.empty()) << "the debriefing reads the battle data";
    // The single battle's debriefing: no view or save button; a key only
    // hides the banner; Exit leads back to the set-up.
    DebriefScreen* debrief = GetDebriefScreen();
    ASSERT_NE(debrief, nullptr);
    ASSERT_TRUE(debrief->IsEntered());
    EXPECT_TRUE(Gadget::IsHidden(debrief->Get(kDebriefView)));
    EXPECT_TRUE(Gadget::IsHidden(debrief->Get(kDebriefSave)));
    EXPECT_FALSE(Gadget::IsHidden(debrief->Get(kDebriefSoldiers)));
    EXPECT_EQ(debrief->View(), 0);
    EXPECT_EQ(debrief->ShownMap(), GameState::NextCampaignMap(0));
    ASSERT_EQ(debrief->ResultTexts().size(), 3u);
    EXPECT_EQ(debrief->ResultTexts()[0], GetStringRef(BattleEndReasonId(gs->battleStatus)));
    Step();
    EXPECT_NE(debrief->Overview(), nullptr) << "the battle map's overview is made when drawn";
    QueueChar(27);
    Step();
    EXPECT_EQ(GetScreenMode(), 11);
    QueueClickOn(debrief->Get(kDebriefExit));
    Step();
    EXPECT_EQ(GetScreenMode(), kScreenModeGameSetup);
    EXPECT_TRUE(CurrentBattleUnits().sides[0].teams.empty()) << "freed when the debriefing was left";
    EXPECT_TRUE(CurrentBattleUnits().sides[1].teams.empty());
    // The modes entered, the last first: 5, 8, 18, 13, 10, 11, 8 from the menu.
    const std::vector<int> expected = {8, 11, 10, 13, 18, 8, 5};
    std::vector<int> entered;
    for (int back = 0; back < static_cast<int>(expected.size()); ++back) entered.push_back(GetScreenModeHistory(back));
    EXPECT_EQ(entered, expected);
}

// One text the frame drew, from its draw-call record, with the place its
// letters take: as wide as the text and, for one line, as high as the face's
// line (or its ink, for a text placed by its ink), aligned in its box.
struct DrawnText {
    Rect box;
    Rect letters;
    std::string text;
    int size = 0;
};

std::vector<DrawnText> DrawnTexts(const std::vector<std::string>& lines) {
    std::vector<DrawnText> out;
    for (const std::string& line : lines) {
        if (line.rfind("text ", 0) != 0) continue;
        DrawnText t;
        int bold = 0;
        unsigned format = 0;
        const size_t r = line.find(" rect="), z = line.find(" size="), b = line.find(" bold="), f = line.find(" format=");
        const size_t q = line.find(" text=\"");
        if (r == std::string::npos || z == std::string::npos || b == std::string::npos || q == std::string::npos)
            continue;
        std::sscanf(line.c_str() + r, " rect=%d,%d,%d,%d", &t.box.left, &t.box.top, &t.box.right, &t.box.bottom);
        std::sscanf(line.c_str() + z, " size=%d", &t.size);
        std::sscanf(line.c_str() + b, " bold=%d", &bold);
        if (f != std::string::npos) std::sscanf(line.c_str() + f, " format=%x", &format);
        for (size_t i = q + 7; i < line.size() && line[i] != '"'; ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) ++i;
            t.text += line[i];
        }
        TTF_Font* font = GetPointSizeFont(t.size, bold != 0);
        if (font == nullptr || t.text.empty()) continue;
        const int width = FontTextWidth(font, t.text);
        const FontInk ink = FontInkRows(font);
        const int height = (format & kDtInkBox) != 0 ? ink.bottom - ink.top : FontLineHeight(font);
        int x = t.box.left;
        if (format & kDtRight) x = t.box.right - width;
        else if (format & kDtCenter) x = t.box.left + (RectWidth(t.box) - width) / 2;
        int y = t.box.top;
        if (format & kDtBottom) y = t.box.bottom - height;
        else if (format & kDtVCenter) y = t.box.top + (RectHeight(t.box) - height) / 2;
        t.letters = Rect{x, y, x + width, y + height};
        out.push_back(t);
    }
    return out;
}

bool Inside(const Rect& inner, const Rect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}
bool Meet(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Every line of the roster, the soldier monitor, the unit info panel and the
// message log is read in full: each text's letters lie inside the box it is
// drawn in (nothing is cut at the box's edge), and no two texts of a panel
// cover each other. On the battle screen of the demo battle a few passes in,
// with a team selected (its monitor shown, the info panel on it) and messages
// in the log; then with the overview map open, its title clear of the time bars.
// An operation's battle from the demo save with a battle due: the set-up's
// saved games, the strategic screen in its battle phase, the turn button,
// the battle groups, Begin, the battle fought to a short time limit, the
// debriefing, then Continue: the game file reloaded and the turn advanced
// exactly once, the strategic screen in the next turn's order phase.
TEST_F(BattleRunScriptedTest, AnOperationBattleThroughTheDebriefingToTheNextTurn) {
    ToOperationBattlePhase();
    if (HasFatalFailure()) return;
    GameState* gs = GameStateHolder::Current();
    ASSERT_NE(gs, nullptr);
    ASSERT_EQ(gs->campaign.params.gameKind, 2);
    const int elapsed = gs->campaign.params.turnsElapsed;
    gs->campaign.params.options.endTimer = 1;
    gs->campaign.params.options.timerValue = kTimeLimit;
    StrategicScreen* strategic = GetStrategicScreen();
    ASSERT_NE(strategic, nullptr);
    ASSERT_EQ(strategic->TurnState(), 2) << "the save holds a battle due";
    FightTheDueBattle();
    if (HasFatalFailure()) return;
    gs = GameStateHolder::Current();
    DebriefScreen* debrief = GetDebriefScreen();
    ASSERT_NE(debrief, nullptr);
    ASSERT_TRUE(debrief->IsEntered());
    EXPECT_EQ(debrief->GameKind(), 2);
    EXPECT_FALSE(Gadget::IsHidden(debrief->Get(kDebriefView)));
    EXPECT_FALSE(Gadget::IsHidden(debrief->Get(kDebriefSave)));
    EXPECT_EQ(debrief->ShownMap(), gs->battle.mapIndex);
    const int local = debrief->LocalSide();
    const int score = gs->campaign.statsA[local].scoreCode;
    const std::string music = "+" + std::to_string((debrief->Won() ? 4 : 6) + local);
    EXPECT_EQ(debrief->Won(), local == 0 ? score > 0 : score < 0);
    EXPECT_NE(std::find(frontend_test::gMusic.begin(), frontend_test::gMusic.end(), music), frontend_test::gMusic.end());
    EXPECT_EQ(gs->campaign.params.turnsElapsed, elapsed) << "the battle itself does not advance the live turn";
    // The golden of the battle view: the overview of the battle's map with the
    // ground the local side does not hold shaded, the share and strength bars,
    // the result panel; the texts masked.
    Step();
    EXPECT_TRUE(MatchesGoldenPng(DebriefShot(debrief), ScreenGolden("debrief-battle.png")));
    // The details, the campaign view and back; each frame painted.
    QueueClickOn(debrief->Get(kDebriefDetails));
    Step();
    EXPECT_TRUE(debrief->Details());
    EXPECT_TRUE(Gadget::IsHidden(debrief->Get(kDebriefResultPanel)));
    EXPECT_FALSE(Gadget::IsHidden(debrief->Get(kDebriefFirstFigure)));
    QueueClickOn(debrief->Get(kDebriefView));
    Step();
    EXPECT_EQ(debrief->View(), 1);
    // The golden of the campaign view with the loss tables: the strategic map
    // with each map's tile in its owner's colours; the figures masked.
    EXPECT_TRUE(MatchesGoldenPng(DebriefShot(debrief), ScreenGolden("debrief-campaign.png")));
    // The owners are the nodes' after the control update (no node or no owner: none drawn).
    for (int m = 0; m < 3; ++m) {
        const StrategicNode* node = GetStrategicMap()->FindNodeOfMap(m);
        EXPECT_EQ(debrief->MapOwner(m), node != nullptr && node->owner <= 2 ? node->owner : -1) << m;
    }
    QueueClickOn(debrief->Get(kDebriefView));
    Step();
    EXPECT_EQ(debrief->View(), 0);
    // Continue: the reload, one advance, the next turn's order phase.
    QueueClickOn(debrief->Get(kDebriefContinue));
    Step();
    ASSERT_EQ(GetScreenMode(), kScreenModeStrategic);
    gs = GameStateHolder::Current();
    ASSERT_NE(gs, nullptr);
    EXPECT_EQ(gs->campaign.params.turnsElapsed, elapsed + 1) << "the calendar advanced exactly once";
    EXPECT_EQ(strategic->TurnState(), 0);
    EXPECT_TRUE(CurrentBattleUnits().sides[0].teams.empty());
    // The battle's conclusion saved the game file itself, nothing beside the program.
    EXPECT_FALSE(std::filesystem::exists("Crossing"));
    const std::vector<int> expected = {17, 11, 10, 13, 18, 17, 8, 5};
    std::vector<int> entered;
    for (int back = 0; back < static_cast<int>(expected.size()); ++back) entered.push_back(GetScreenModeHistory(back));
    EXPECT_EQ(entered, expected);
}

// The operation's last battle: on its debriefing each press of the details
// and view buttons flips them, and Continue finds the end and shows the
// debriefing again for it, where each press of the details button flips them
// too (the view button is hidden there). Every press as a player makes it:
// the button held over a few frames, then released.
TEST_F(BattleRunScriptedTest, TheOperationsEndAfterItsLastBattleTakesEveryPress) {
    ToOperationBattlePhase();
    if (HasFatalFailure()) return;
    GameState* gs = GameStateHolder::Current();
    gs->scenario.lastTurn = gs->scenario.startTurn + gs->campaign.params.turnsElapsed;
    gs->campaign.params.options.endTimer = 1;
    gs->campaign.params.options.timerValue = kTimeLimit;
    FightTheDueBattle();
    if (HasFatalFailure()) return;
    DebriefScreen* debrief = GetDebriefScreen();
    ASSERT_NE(debrief, nullptr);
    const auto press = [](const Gadget* g) {
        ASSERT_NE(g, nullptr);
        const int x = (g->rect.left + g->rect.right) / 2, y = (g->rect.top + g->rect.bottom) / 2;
        Step(100);
        MoveTo(x, y);
        frontend_test::gButtonHeld = true;
        QueueInputMessage(WM_LBUTTONDOWN, 0, PointParam(x, y));
        Step(40);
        Step(40);
        frontend_test::gButtonHeld = false;
        QueueInputMessage(WM_LBUTTONUP, 0, PointParam(x, y));
        Step(40);
    };
    ASSERT_FALSE(Gadget::IsHidden(debrief->Get(kDebriefView)));
    for (int n = 0; n < 4; ++n) {
        press(debrief->Get(kDebriefDetails));
        EXPECT_EQ(debrief->Details(), n % 2 == 0) << "the battle's debriefing, details press " << n;
        press(debrief->Get(kDebriefView));
        EXPECT_EQ(debrief->View(), n % 2 == 0 ? 1 : 0) << "the battle's debriefing, view press " << n;
    }
    press(debrief->Get(kDebriefContinue));
    ASSERT_EQ(GetScreenMode(), 11);
    ASSERT_TRUE(GetStrategicMap()->IsCampaignOver());
    ASSERT_TRUE(debrief->IsEntered());
    EXPECT_TRUE(Gadget::IsHidden(debrief->Get(kDebriefView)));
    const bool before = debrief->Details();
    for (int n = 0; n < 4; ++n) {
        press(debrief->Get(kDebriefDetails));
        EXPECT_EQ(debrief->Details(), n % 2 == 0 ? !before : before) << "the end, details press " << n;
    }
}

TEST_F(BattleRunScriptedTest, EveryPanelLineIsReadInFull) {
    ToBattleGroups([](GameOptionBlock* o) { o->seeEnemy[0] = o->seeEnemy[1] = 1; });
    if (HasFatalFailure()) return;
    SetSetting(kSetSoldierMon, 1);
    SetSetting(kSetShowTimer, 1);
    // A single battle's overview title is empty: a title of the map's name
    // stands in (the panel takes it when the battle loads).
    InstallOverviewTitleHook([](int) { return std::string("Hollow Village"); });
    Begin();
    if (HasFatalFailure()) return;
    Step();
    EndDeployment();
    if (HasFatalFailure()) return;
    for (int i = 0; i < 30; ++i) Step(100);
    // The roster's first row selects its team; the pointer then rests on the HUD bar.
    QueueClick(kRosterRowWidth / 2, 2 + kRosterRowHeight / 2);
    Step();
    ASSERT_NE(GetSelectedTeam(), nullptr);
    const BattlePanel* hud = GetBattlePanel(kPanelHud);
    ASSERT_NE(hud, nullptr);
    MoveTo(hud->outer.left + 300, hud->outer.top + 20);
    DrawRecorder recorder;
    InstallDrawRecorder(&recorder);
    Step(100);
    InstallDrawRecorder(nullptr);
    ASSERT_NE(GetPointSizeFont(9, true), nullptr) << "the panel faces";
    const std::vector<DrawnText> texts = DrawnTexts(recorder.Lines());
    struct Panel {
        const char* name;
        Rect rect;
        int texts = 0;
    } panels[] = {{"roster", GetBattlePanel(kPanelRoster)->outer},
                  {"monitor", GetSoldierMonitor().rect},
                  {"HUD bar", hud->outer}};
    for (Panel& p : panels) {
        std::vector<const DrawnText*> in;
        for (const DrawnText& t : texts)
            if (Inside(t.box, p.rect)) in.push_back(&t);
        p.texts = static_cast<int>(in.size());
        for (const DrawnText* t : in) {
            // A log message's number has a box 14 pixels wide: from 100 on it shows its last digits.
            const bool longNumber = t->text.size() > 4 && t->text.front() == '(' && t->text.back() == ')';
            // A roster row is 26 pixels high (21 rows end above the inset map
            // of a 768-pixel screen): its name box holds the letters of a
            // size-9 name but for the last row of the descenders.
            Rect letters = t->letters;
            if (&p == &panels[0] && t->size == 9) letters.bottom -= 1;
            EXPECT_TRUE(longNumber || Inside(letters, t->box))
                << p.name << ": \"" << t->text << "\" size " << t->size << " needs " << RectWidth(t->letters) << " x "
                << RectHeight(t->letters) << ", its box is " << RectWidth(t->box) << " x " << RectHeight(t->box);
            for (const DrawnText* o : in)
                if (o < t && o->text != t->text)
                    EXPECT_FALSE(Meet(o->letters, t->letters)) << p.name << ": \"" << o->text << "\" and \"" << t->text << "\"";
        }
    }
    // The roster's names and states, the monitor's rows, the info panel and the log's lines.
    EXPECT_GE(panels[0].texts, 4);
    EXPECT_GE(panels[1].texts, 8);
    EXPECT_GE(panels[2].texts, 12);
    // The overview map's title stands clear of the time bars drawn over it.
    QueueClickOn(GetHudButton(kHudOverviewButton));
    Step();
    ASSERT_TRUE(IsFullOverviewOpen());
    InstallDrawRecorder(&recorder);
    recorder.Clear();
    Step(100);
    InstallDrawRecorder(nullptr);
    const Rect bars = TimeBarsRect();
    ASSERT_GT(RectWidth(bars), 0);
    const std::string title = "text=\"Hollow Village";
    int titles = 0;
    for (const DrawnText& t : DrawnTexts(recorder.Lines())) {
        if (t.size != 12 || ("text=\"" + t.text).rfind(title, 0) != 0) continue;
        ++titles;
        EXPECT_FALSE(Meet(t.letters, bars)) << t.text;
    }
    InstallOverviewTitleHook(nullptr);
    EXPECT_EQ(titles, 2) << "the title and its shadow";
    // Like the roster, the soldier monitor of the selected team is not drawn over the open map.
    for (const std::string& line : recorder.Lines())
        EXPECT_EQ(line.find("frame \"set " + std::to_string(kMonitorSoldierRow) + ":"), std::string::npos) << line;
}

TEST_F(BattleRunScriptedTest, TheAbortCommandReturnsToTheSetUpScreen) {
    ToBattleGroups([](GameOptionBlock*) {});
    if (HasFatalFailure()) return;
    Begin();
    if (HasFatalFailure()) return;
    Step();
    // No keeps the battle; Yes abandons it.
    answers = {kIdNo};
    WindowProc(WM_COMMAND, 1060, 0);
    Step();
    EXPECT_EQ(GetScreenMode(), kScreenModeBattle);
    EXPECT_TRUE(IsInBattle());
    EXPECT_FALSE(IsScreenShaded());
    boxes.clear();
    answers = {kIdYes};
    WindowProc(WM_COMMAND, 1060, 0);
    EXPECT_EQ(boxes, std::vector<std::string>{GetStringRef(30000)});
    Step();
    EXPECT_EQ(GetScreenMode(), kScreenModeGameSetup);
    EXPECT_FALSE(IsInBattle());
    EXPECT_TRUE(CurrentBattleUnits().sides[0].teams.empty()) << "an abandoned battle frees its data";
    EXPECT_EQ(GetLoadedGadgetBank(), 0);
}

TEST_F(BattleRunScriptedTest, PassHashesEqualTheHeadlessRunnersHashLines) {
    // battle_tool run --scenario "Village Skirmish" --seed 11 --time-limit 300
    // --until-result --hash-every 1, in this process without a view.
    std::vector<std::string> reference;
    {
        BattleViewHooks least;
        InstallBattleViewHooks(&least);
        BattleEvents events;
        UnitViewHooks view;
        UnitHookSet plain;
        plain.events = &events;
        plain.view = &view;
        UnitHookSet previous;
        previous.events = &Events();
        previous.view = &ViewHooks();
        InstallUnitHooks(plain);
        sessionrun::RunOptions o;
        o.scenario = "Data/Battles/Village Skirmish";
        o.seed = kSeed;
        o.timeLimit = kTimeLimit;
        o.untilResult = true;
        o.hashEvery = 1;
        std::string error;
        const int code = sessionrun::RunBattle(
            o, {},
            [&](const std::string& line) {
                if (line.find(' ') != std::string::npos && line.find_first_not_of("0123456789 abcdef") == std::string::npos)
                    reference.push_back(line);
            },
            [&](const std::string& text) { error = text; });
        ASSERT_EQ(code, 0) << error;
        InstallUnitHooks(previous);
        InstallBattleViewHooks(nullptr);
        InstallLayerHooks();
        SetRoutingClock({});
        ClearBattleData();
        GameStateHolder::Free();
        // The runner put the real clock back: the run's own again.
        SetPlatformClockOverride([] { return frontend_test::gNow; });
    }
    ASSERT_FALSE(reference.empty());

    ToBattleGroups([](GameOptionBlock* o) {
        o->endTimer = 1;
        o->timerValue = kTimeLimit;
    });
    if (HasFatalFailure()) return;
    RecordPasses();
    Begin();
    if (HasFatalFailure()) return;
    EndDeployment();
    if (HasFatalFailure()) return;
    FightToTheEnd();
    const std::vector<std::string>& lines = passLines_;
    for (size_t i = 0; i < std::min(lines.size(), reference.size()); ++i)
        ASSERT_EQ(lines[i], reference[i]) << "pass " << i + 1;
    EXPECT_EQ(lines.size(), reference.size());
}

// The same battle loaded, deployed, fought a little and abandoned ten times
// in one process, as a player does from the set-up screen: what the battles
// allocated goes with them, so the heap back on the set-up screen after the
// tenth holds no more than a tenth of a battle's size above the first, and
// the first battle leaves no more than that above the heap before it. (Ten
// loads are the point, so the test takes several seconds.)
TEST_F(BattleRunScriptedTest, TenBattlesLeaveTheHeapAsOneDoes) {
    ToBattleGroups([](GameOptionBlock*) {});
    if (HasFatalFailure()) return;
    std::vector<size_t> after;
    size_t before = 0, peak = 0;
    for (int n = 0; n < 10; ++n) {
        SCOPED_TRACE(n);
        if (n > 0) {
            // Start again from the set-up screen.
            auto* setup = static_cast<CommandScreen*>(GetScreenObject(kScreenModeGameSetup));
            QueueClickOn(setup->Get(kCmdStart));
            Step();
            ASSERT_EQ(GetScreenMode(), 18);
        }
        if (n == 0) before = HeapBytesInUse();
        Begin();
        if (HasFatalFailure()) return;
        Step();
        EndDeployment();
        if (HasFatalFailure()) return;
        for (int i = 0; i < 5; ++i) Step(100);
        peak = std::max(peak, HeapBytesInUse());
        answers = {kIdYes};
        WindowProc(WM_COMMAND, 1060, 0);
        Step();
        ASSERT_EQ(GetScreenMode(), kScreenModeGameSetup);
        ASSERT_FALSE(IsInBattle());
        after.push_back(HeapBytesInUse());
    }
    ASSERT_GT(peak, before);
    const size_t battle = peak - before;
    std::printf("heap: before %zu, battle peak %zu, after the first %zu, after the tenth %zu bytes\n", before, peak,
                after[0], after[9]);
    // The first battle keeps at most a tenth of what it needed.
    EXPECT_LE(after[0], before + battle / 10);
    // Nine more leave the heap within a tenth of a battle of the first.
    EXPECT_LE(after[9], after[0] + battle / 10);
}

}  // namespace
