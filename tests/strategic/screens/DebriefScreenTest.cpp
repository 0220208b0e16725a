// The debriefing on the demo operation, drawn and driven through the screen
// routing: entered from the strategic screen (mode 12's entry from 17) with
// the campaign going on and ended, the loss blocks placed by the side flag,
// Continue at the campaign's end leading to the set-up, and saving under the
// current name and under a name that differs only in case.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../frontend/FrontEndFixture.h"
#include "state/StratMapSections.h"
#include "strategic/ScreensNet.h"
#include "strategic/StrategicNode.h"
#include "strategic/screens/DebriefScreen.h"
#include "strategic/screens/SaveGameAs.h"
#include "strategic/screens/StrategicScreen.h"
#include "battle/view/MessageLog.h"
#include "net/GameTransport.h"
#include "net/NetworkGame.h"
#include "ui/Gadget.h"
#include "ui/GadgetSet.h"

namespace {
namespace fs = std::filesystem;

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class DebriefScreenTest : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        if (HasFatalFailure()) return;
        ResetScreensNetForTests();
        savedFlag_ = gStratMapLayout.editorAlliedLayout;
        SetScreenMode(kScreenModeGameSetup);
        auto* setup = static_cast<CommandScreen*>(GetScreenObject(kScreenModeGameSetup));
        ClickGadget(setup->Get(kCmdFirstTab + 1));
        AnswerNames({"Run Op"});
        ClickGadget(setup->Get(kCmdStart));
        ASSERT_EQ(GetScreenMode(), kScreenModeStrategic);
        gs = GameStateHolder::Current();
        ASSERT_NE(gs, nullptr);
        map = GetStrategicMap();
        ASSERT_NE(map, nullptr);
    }
    void TearDown() override {
        gStratMapLayout.editorAlliedLayout = savedFlag_;
        FrontEndTest::TearDown();
    }
    // The debriefing from the strategic screen, as its turn button's end or
    // the set-up's start of an ended campaign opens it.
    DebriefScreen* EnterDebrief(int mode) {
        SetScreenMode(mode);
        DebriefScreen* d = GetDebriefScreen();
        EXPECT_NE(d, nullptr);
        if (d != nullptr) EXPECT_TRUE(d->IsEntered());
        return d;
    }
    static bool Hidden(DebriefScreen* d, int id) { return Gadget::IsHidden(d->Get(id)); }

    GameState* gs = nullptr;
    StrategicMap* map = nullptr;

private:
    std::string savedFlag_;
};

TEST_F(DebriefScreenTest, FromTheStrategicScreenTheCampaignViewWithTheLossBlocksBySide) {
    for (int i = 0; i < kStatsCounters; ++i) {
        gs->campaign.statsB[0].counters[i] = static_cast<int16_t>(100 + i);
        gs->campaign.statsB[1].counters[i] = static_cast<int16_t>(200 + i);
    }
    struct Case {
        const char* flag;
        int left0, right0;  // the first figure of each block (R10 of its record)
    } cases[] = {{"0", 210, 110}, {"1", 110, 210}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        gStratMapLayout.editorAlliedLayout = c.flag;
        SetScreenMode(kScreenModeStrategic);
        DebriefScreen* d = EnterDebrief(12);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->View(), 1) << "entered from the strategic screen: the campaign view";
        EXPECT_TRUE(Hidden(d, kDebriefView));
        EXPECT_FALSE(Hidden(d, kDebriefSave));
        EXPECT_FALSE(Hidden(d, kDebriefSoldiers));
        EXPECT_FALSE(IsStatusBannerVisible());
        for (int m = 0; m < 3; ++m) {
            // A map without a node, or a node without an owner, shows no tile.
            const StrategicNode* node = map->FindNodeOfMap(m);
            EXPECT_EQ(d->MapOwner(m), node != nullptr && node->owner <= 2 ? node->owner : -1) << m;
        }
        Frame();
        EXPECT_TRUE(Hidden(d, kDebriefFirstFigure)) << "the result panel first";
        ClickGadget(d->Get(kDebriefDetails));
        ASSERT_TRUE(d->Details());
        EXPECT_FALSE(Hidden(d, kDebriefFirstFigure));
        EXPECT_TRUE(Hidden(d, kDebriefResultPanel));
        EXPECT_STREQ(d->Get(kDebriefFirstFigure)->label, std::to_string(c.left0).c_str());
        EXPECT_STREQ(d->Get(kDebriefFirstFigure + kDebriefLossFigures)->label, std::to_string(c.right0).c_str());
        // The row of vehicles: R6, 0, R7 of the left block's record.
        EXPECT_STREQ(d->Get(kDebriefFirstFigure + 10)->label, "0");
        EXPECT_STREQ(d->Texts()->At(6), std::to_string(c.left0).c_str());
        Frame();
        ClickGadget(d->Get(kDebriefDetails));
        EXPECT_FALSE(d->Details());
    }
}

// The campaign's end: no save, no soldier cards, the banner, and Continue
// leads to the set-up without reloading.
TEST_F(DebriefScreenTest, AtTheCampaignsEndContinueLeadsToTheSetUp) {
    gs->scenario.lastTurn = -1;
    map->CheckCampaignEnd(gs);
    ASSERT_TRUE(map->IsCampaignOver());
    DebriefScreen* d = EnterDebrief(11);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->View(), 1);
    EXPECT_TRUE(Hidden(d, kDebriefSave));
    EXPECT_TRUE(Hidden(d, kDebriefSoldiers));
    EXPECT_TRUE(Hidden(d, kDebriefView));
    EXPECT_TRUE(IsStatusBannerVisible());
    EXPECT_EQ(StatusBannerText(), GetStringRef(31416));
    ASSERT_EQ(d->ResultTexts().size(), 3u);
    // The headline names no campaign: the demo game here is an operation.
    EXPECT_EQ(d->ResultTexts()[0].rfind("The fighting is over", 0), 0u) << d->ResultTexts()[0];
    EXPECT_EQ(StatusBannerText().find("campaign"), std::string::npos) << StatusBannerText();
    // The banner's words fit its box (400 pixels less the bevel, size 12).
    const Rect banner = StatusBannerRect(nullptr, nullptr);
    EXPECT_LE(MeasureTextWidth(StatusBannerText().c_str(), 12, false), RectWidth(banner) - 6) << StatusBannerText();
    Frame();
    Key(kInputChar, 'x');
    EXPECT_FALSE(IsStatusBannerVisible()) << "a key hides the banner";
    const GameState* before = GameStateHolder::Current();
    ClickGadget(d->Get(kDebriefContinue));
    EXPECT_EQ(GetScreenMode(), kScreenModeGameSetup);
    EXPECT_EQ(GameStateHolder::Current(), before) << "nothing reloaded";
}

// Continue after the turn's last battle begins the next turn: the strategic
// screen's log starts anew with that turn's line, as the turn button's
// advance does; a game started again from the set-up starts its log anew too.
TEST_F(DebriefScreenTest, ContinueToTheNextTurnStartsTheLogAnew) {
    StrategicScreen* s = GetStrategicScreen();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->Log(), nullptr);
    s->Log()->AddMessage(-1, -1, "a line of the last turn", "");
    const int elapsed = gs->campaign.params.turnsElapsed;
    ASSERT_EQ(map->PendingCount(), 0);
    DebriefScreen* d = EnterDebrief(11);
    ASSERT_NE(d, nullptr);
    ClickGadget(d->Get(kDebriefContinue));
    ASSERT_EQ(GetScreenMode(), kScreenModeStrategic);
    ASSERT_EQ(GameStateHolder::Current()->campaign.params.turnsElapsed, elapsed + 1);
    EXPECT_EQ(s->TurnState(), 0);
    ASSERT_EQ(s->Log()->Count(), 1);
    EXPECT_EQ(s->Log()->At(0)->firstText, "A new turn begins: Day 1, 09:00");

    // Back to the set-up and the game started again: its first line alone.
    s->Log()->AddMessage(-1, -1, "a line of another game", "");
    SetScreenMode(kScreenModeGameSetup);
    auto* setup = static_cast<CommandScreen*>(GetScreenObject(kScreenModeGameSetup));
    ClickGadget(setup->Get(kCmdFirstTab + 1));
    AnswerNames({"Run Op Again"});
    ClickGadget(setup->Get(kCmdStart));
    ASSERT_EQ(GetScreenMode(), kScreenModeStrategic);
    ASSERT_EQ(s->Log()->Count(), 1);
    EXPECT_EQ(s->Log()->At(0)->firstText.rfind("The fighting begins: ", 0), 0u) << s->Log()->At(0)->firstText;
}

// A retreat that a battle's conclusion forces while the strategic screen is
// not shown reaches its log: after the debriefing's Continue the new turn's
// log holds the BG's forced withdrawal, then the turn's line.
TEST_F(DebriefScreenTest, ARetreatForcedWhileAwayIsReadOnTheReturn) {
    StrategicScreen* s = GetStrategicScreen();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(map->PendingCount(), 0);
    DebriefScreen* d = EnterDebrief(11);
    ASSERT_NE(d, nullptr);
    ASSERT_FALSE(s->IsEntered());
    // The local side's first BG on the map, withdrawn as a lost battle does.
    const int local = map->LocalSide();
    int bg = -1;
    StrategicNode* node = nullptr;
    for (const auto& n : map->Nodes())
        for (int slot = 0; slot < 2 && bg < 0; ++slot)
            if (n->bg[local * 2 + slot] >= 0) {
                bg = n->bg[local * 2 + slot];
                node = n.get();
            }
    ASSERT_GE(bg, 0);
    ASSERT_TRUE(node->WithdrawBG(bg, true, gs));
    ClickGadget(d->Get(kDebriefContinue));
    ASSERT_EQ(GetScreenMode(), kScreenModeStrategic);
    ASSERT_EQ(s->Log()->Count(), 2);
    EXPECT_EQ(s->Log()->At(1)->secondText, GetStringRef(32409));
    EXPECT_FALSE(s->Log()->At(1)->firstText.empty()) << "the BG's name";
    EXPECT_EQ(s->Log()->At(0)->firstText, "A new turn begins: Day 1, 09:00");
}

// The network game's Continue after the turn's last battle (the host's, or
// the peer's control 16) begins the next turn the same way: the log starts
// anew with the turn's line.
TEST_F(DebriefScreenTest, NetworkContinueToTheNextTurnStartsTheLogAnew) {
    struct Hooks : NetworkGameHooks {
        std::string path;
        bool IsNetworkGame() override { return true; }
        std::string SavedGamePath() override { return path; }
        void SwitchScreen(int mode) override { SetScreenMode(mode); }
    } hooks;
    hooks.path = SavedGames() + "Run Op";
    ASSERT_TRUE(fs::exists(hooks.path));
    NetworkGame game(&hooks, TransferFolders{"/nonexistent/", "/nonexistent/", "/nonexistent/"});
    game.Attach(std::make_unique<InMemoryTransport>(), true);
    ASSERT_TRUE(game.IsNetworkGame());
    StrategicScreen* s = GetStrategicScreen();
    ASSERT_NE(s, nullptr);
    s->Log()->AddMessage(-1, -1, "a line of the last turn", "");
    const int elapsed = gs->campaign.params.turnsElapsed;
    // The turn's battles are fought.
    for (const auto& node : map->Nodes())
        if (node->HasBattle()) map->MarkBattleFought(node.get());
    int m = -1, a = -1, b = -1;
    ASSERT_FALSE(map->PeekPendingBattle(&m, &a, &b, 0));
    ASSERT_NE(EnterDebrief(11), nullptr);
    ASSERT_TRUE(game.NetContinueCampaign());
    ASSERT_EQ(GetScreenMode(), kScreenModeStrategic);
    ASSERT_EQ(GameStateHolder::Current()->campaign.params.turnsElapsed, elapsed + 1);
    EXPECT_EQ(s->TurnState(), 0);
    ASSERT_EQ(s->Log()->Count(), 1);
    EXPECT_EQ(s->Log()->At(0)->firstText, "A new turn begins: Day 1, 09:00");
}

// Saving under the game file's own name writes nothing and says it is done;
// a name differing only in case names another file, which is written.
TEST_F(DebriefScreenTest, SavingUnderTheCurrentNameWritesNothing) {
    const std::string current = SavedGames() + "Run Op";
    ASSERT_TRUE(fs::exists(current));
    const std::string original = FileBytes(current);
    gs->campaign.params.options.timerValue += 600;  // a save now would differ
    DebriefScreen* d = EnterDebrief(12);
    ASSERT_NE(d, nullptr);
    ASSERT_FALSE(Hidden(d, kDebriefSave));
    AnswerNames({"Run Op"});
    answers = {kIdYes};  // replace the file that exists
    boxes.clear();
    ClickGadget(d->Get(kDebriefSave));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], GetStringRef(30816));
    EXPECT_EQ(FileBytes(current), original);

    CopyIn(current, SavedGames() + "run op");
    AnswerNames({"run op"});
    answers = {kIdYes};
    boxes.clear();
    EXPECT_TRUE(SaveGameAs());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], GetStringRef(30816));
    EXPECT_EQ(FileBytes(current), original);
    EXPECT_NE(FileBytes(SavedGames() + "run op"), original) << "the other file was saved";
}

// A network campaign: the host's Continue waits for the joiner's
// debriefing; Continue sends control 16 and waits for the peer, or, when the
// peer was done first, continues the network campaign. ResetBeginFlags
// clears both notice flags.
TEST_F(DebriefScreenTest, NetworkContinueGoesThroughTheScreensHook) {
    StrategicScreensNet& net = ScreensNet();
    net.networkGame = true;
    net.host = true;
    DebriefScreen* d = EnterDebrief(12);
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(Gadget::IsEnabled(d->Get(kDebriefContinue))) << "the joiner is not on its debriefing";
    net.peerInDebrief = true;
    ScreenIdle();
    ASSERT_TRUE(Gadget::IsEnabled(d->Get(kDebriefContinue)));
    ClickGadget(d->Get(kDebriefContinue));
    EXPECT_EQ(GetScreenMode(), 12);
    EXPECT_EQ(net.sent, std::vector<int>{16});
    EXPECT_TRUE(IsDebriefDone());
    EXPECT_FALSE(IsDebriefPeerDone());
    EXPECT_EQ(net.campaignContinues, 0);
    EXPECT_EQ(StatusBannerText(), GetStringRef(19456));
    ResetBeginFlags();
    EXPECT_FALSE(IsDebriefDone());

    SetDebriefPeerDone();
    ClickGadget(d->Get(kDebriefContinue));
    EXPECT_EQ(net.sent, (std::vector<int>{16, 16}));
    EXPECT_EQ(net.campaignContinues, 1);
    ClearDebriefDoneFlags();
    EXPECT_FALSE(IsDebriefPeerDone());
    ResetScreensNetForTests();
}

}  // namespace
