// The strategic screen around its visits and its panels, on the demo data
// through the screen routing: the new turn's log after the debriefing's
// Continue, the network wait kept across a visit to the map screen and ended
// by a return from the debriefing, the idle work done while waiting, a chosen
// log line centring the view on its BG, the re-supply state over the supply
// gauges, and the battle overview's title in a single battle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../frontend/FrontEndFixture.h"
#include "battle/view/MessageLog.h"
#include "battle/view/OverviewPanel.h"
#include "state/BattleGroups.h"
#include "strategic/ScreensNet.h"
#include "strategic/StrategicMap.h"
#include "strategic/StrategicNode.h"
#include "strategic/screens/BattleGroupScreen.h"
#include "strategic/screens/DebriefScreen.h"
#include "strategic/screens/StrategicScreen.h"
#include "gfx/DrawRecorder.h"
#include "ui/Gadget.h"
#include "ui/GadgetSet.h"
#include "ui/UiHooks.h"

namespace {

int gVisitsBlinks = 0;

class StrategicScreenVisits : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        if (HasFatalFailure()) return;
        ResetScreensNetForTests();
    }
    void TearDown() override {
        ResetScreensNetForTests();
        FrontEndTest::TearDown();
    }
    // The set-up's tab (0 single battles, 1 operations), Start, the game's name.
    void Start(int tab, const std::string& name) {
        SetScreenMode(kScreenModeGameSetup);
        auto* setup = static_cast<CommandScreen*>(GetScreenObject(kScreenModeGameSetup));
        ClickGadget(setup->Get(kCmdFirstTab + tab));
        AnswerNames({name});
        ClickGadget(setup->Get(kCmdStart));
    }
    StrategicScreen* StartOperation(const std::string& name) {
        Start(1, name);
        EXPECT_EQ(GetScreenMode(), kScreenModeStrategic);
        StrategicScreen* s = GetStrategicScreen();
        EXPECT_TRUE(s != nullptr && s->IsEntered());
        return s;
    }
    // The first movable (local) BG's icon's BG.
    static int FirstMovableBG(StrategicScreen* s) {
        for (const MapViewItem& i : s->View().icons)
            if (i.movable) return i.value;
        return -1;
    }
    static std::vector<std::string> LogLines(StrategicScreen* s) {
        std::vector<std::string> lines;
        for (int i = 0; i < s->Log()->Count(); ++i) lines.push_back(s->Log()->At(i)->firstText);
        return lines;
    }
};

// The turn's last battle over, Continue on the debriefing reloads, advances
// and begins the next turn: the strategic screen comes back in the order
// phase with the old turn's log gone and the new turn's line in it.
TEST_F(StrategicScreenVisits, ContinueAfterTheTurnsLastBattleShowsTheNewTurnsLogLine) {
    StrategicScreen* s = StartOperation("Continue Op");
    ASSERT_TRUE(s != nullptr && s->IsEntered());
    EXPECT_EQ(LogLines(s), std::vector<std::string>{"The fighting begins: Day 1, Dawn"});
    s->Log()->AddMessage(-1, -1, "A line of the old turn", "");
    ASSERT_EQ(GetStrategicMap()->PendingCount(), 0) << "no battle left this turn";
    SetScreenMode(11);
    DebriefScreen* d = GetDebriefScreen();
    ASSERT_TRUE(d != nullptr && d->IsEntered());
    ClickGadget(d->Get(kDebriefContinue));
    ASSERT_EQ(GetScreenMode(), kScreenModeStrategic);
    EXPECT_EQ(s->TurnState(), 0);
    EXPECT_EQ(LogLines(s), std::vector<std::string>{"A new turn begins: Day 1, 09:00"});
}

// A network player waiting for the peer (turn button pressed) who visits the
// map screen comes back still waiting, with the banner (a peer ready
// meanwhile ends the wait on the return: PeerReadinessWhileOnAnotherScreenIsKept);
// a return from the debriefing ends the handshake.
TEST_F(StrategicScreenVisits, AVisitKeepsTheWaitForThePeerAReturnFromTheDebriefingEndsIt) {
    StrategicScreen* s = StartOperation("Wait Op");
    ASSERT_TRUE(s != nullptr && s->IsEntered());
    ScreensNet().networkGame = true;
    ScreensNet().host = true;
    s->OnCommand(kStratTurnButton, 0);
    ASSERT_TRUE(s->Button().waitingForPeer);
    s->SelectMap(0);
    SetScreenMode(22);
    ASSERT_EQ(GetScreenMode(), 22);
    EXPECT_FALSE(IsStatusBannerVisible());
    SetScreenMode(kScreenModeStrategic);
    EXPECT_TRUE(s->Button().waitingForPeer);
    EXPECT_FALSE(s->Button().peerReady);
    EXPECT_TRUE(IsStatusBannerVisible());
    EXPECT_EQ(StatusBannerText(), GetStringRef(19456));
    EXPECT_EQ(s->TurnState(), 0);

    s->Button().peerReady = true;  // as the network code would set it
    SetScreenMode(12);
    SetScreenMode(kScreenModeStrategic);
    EXPECT_FALSE(s->Button().waitingForPeer);
    EXPECT_FALSE(s->Button().peerReady);
    EXPECT_FALSE(IsStatusBannerVisible());
}

// While the pointer is not read (waiting for the peer, or the chat window
// open) the chat button still blinks and a host's wish for the turn button
// still reaches it.
TEST_F(StrategicScreenVisits, WhileWaitingTheChatButtonBlinksAndTheHostsWishApplies) {
    StrategicScreen* s = StartOperation("Idle Op");
    ASSERT_TRUE(s != nullptr && s->IsEntered());
    const UiFrontEndHooks saved = UiFrontEnd();
    UiFrontEndHooks hooks = saved;
    hooks.blinkChatButton = [] { ++gVisitsBlinks; };
    InstallUiFrontEndHooks(hooks);
    ScreensNet().networkGame = true;
    ScreensNet().host = true;
    s->OnCommand(kStratTurnButton, 0);
    ASSERT_TRUE(s->Button().waitingForPeer);
    const struct Case {
        bool wish;
    } cases[] = {{false}, {true}, {false}};
    for (const Case& c : cases) {
        gVisitsBlinks = 0;
        ScreensNet().hostTurnButton = c.wish;
        ScreenIdle();
        EXPECT_EQ(Gadget::IsEnabled(s->Get(kStratTurnButton)), c.wish);
        EXPECT_EQ(gVisitsBlinks, 1);
    }
    InstallUiFrontEndHooks(saved);
}

// A chosen log line about one of the player's BGs selects it and centres the
// view on its map: the map's centre less half the 1000 x 612 view, kept
// inside the 1400 x 840 picture.
TEST_F(StrategicScreenVisits, AChosenLogLineCentresTheViewOnItsBG) {
    StrategicScreen* s = StartOperation("Log Op");
    ASSERT_TRUE(s != nullptr && s->IsEntered());
    StrategicMap* map = GetStrategicMap();
    const int bg = FirstMovableBG(s);
    ASSERT_GE(bg, 0);
    const StrategicNode* node = map->FindNodeOfBG(bg);
    ASSERT_NE(node, nullptr);
    // Centres (310, 430), (720, 310), (1130, 520).
    const int origin[3][2] = {{0, 124}, {220, 4}, {400, 214}};
    ASSERT_TRUE(node->mapIndex >= 0 && node->mapIndex <= 2);
    s->View().CentreOnMap(node->mapIndex == 1 ? 2 : 1);
    s->ClearSelection();
    if (!s->DrawerOpen(kStratBottomDrawer)) s->OnCommand(kStratBottomButton, 0);
    s->Log()->AddMessage(map->LocalSide(), bg, "Our battle group", "moves");
    Frame();
    ASSERT_TRUE(s->Log()->shown);
    // The newest line is the bottom row.
    const Rect log = s->Log()->rect;
    Click(log.left + 20, log.bottom - 2);
    EXPECT_EQ(s->SelectedBG(), bg);
    EXPECT_EQ(s->View().ViewRect().left, origin[node->mapIndex][0]);
    EXPECT_EQ(s->View().ViewRect().top, origin[node->mapIndex][1]);
    EXPECT_EQ(s->View().ViewRect().right, origin[node->mapIndex][0] + 1000);
    EXPECT_EQ(s->View().ViewRect().bottom, origin[node->mapIndex][1] + 612);
}

// The selected BG's re-supply state is written over both supply gauges
// (gadgets 46 and 48, inside their outline), right-aligned at size 8: "+"
// for half and "++" for full in palette colour 92, "X" for none in 255 (the
// fixture's palette: colour i is (i, 3i, 255 - i)). The field holds the
// supply pass's state (0..2) on the map, or the scenario's level (1..3, 3
// full) after a load and off the map: full in either never shows "X".
TEST_F(StrategicScreenVisits, TheResupplyStateIsWrittenOverTheSupplyGauges) {
    StrategicScreen* s = StartOperation("Supply Op");
    ASSERT_TRUE(s != nullptr && s->IsEntered());
    const int bg = FirstMovableBG(s);
    ASSERT_GE(bg, 0);
    BGROUP_data_class* g = GameStateHolder::Current()->campaign.battleGroups.At(bg);
    ASSERT_NE(g, nullptr);
    s->SelectBG(bg, true);
    if (!s->DrawerOpen(kStratBottomDrawer)) s->OnCommand(kStratBottomButton, 0);
    EXPECT_EQ(g->supplyLevel, 2) << "the start-of-turn supply pass: full on the home map";
    const struct Case {
        int state;
        const char* text;
        const char* colour;
    } cases[] = {{0, "X", "fffffd00"}, {1, "+", "ff5c14a3"}, {2, "++", "ff5c14a3"},
                 {3, "++", "ff5c14a3"}, {-1, "X", "fffffd00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        g->supplyLevel = c.state;
        DrawRecorder recorder;
        InstallDrawRecorder(&recorder);
        Frame();
        InstallDrawRecorder(nullptr);
        std::vector<std::string> drawn;
        const std::string quoted = std::string("text=\"") + c.text + "\"";
        for (const std::string& line : recorder.Lines())
            if (line.rfind("text ", 0) == 0 && line.find(quoted) != std::string::npos) drawn.push_back(line);
        ASSERT_EQ(drawn.size(), 2u);
        // The gauges' boxes are 12 high, below the font's line: the clip grows
        // round the line.
        const char* rects[2] = {"rect=233,690,321,707", "rect=388,690,476,707"};
        for (int i = 0; i < 2; ++i) {
            EXPECT_NE(drawn[static_cast<size_t>(i)].find(rects[i]), std::string::npos) << drawn[static_cast<size_t>(i)];
            EXPECT_NE(drawn[static_cast<size_t>(i)].find(std::string("colour=") + c.colour), std::string::npos)
                << drawn[static_cast<size_t>(i)];
            EXPECT_NE(drawn[static_cast<size_t>(i)].find("size=8"), std::string::npos) << drawn[static_cast<size_t>(i)];
        }
    }
}

// In a single battle no campaign battle is set: the overview's title is the
// battle map's file name (the first single battle is fought on Village).
TEST_F(StrategicScreenVisits, TheOverviewTitleOfASingleBattleIsTheMapsFileName) {
    Start(0, "Title Battle");
    ASSERT_EQ(GetScreenMode(), 18);
    auto* groups = static_cast<BattleGroupScreen*>(GetScreenObject(18));
    ClickGadget(groups->Get(kBGBegin));
    for (int i = 0; i < 40 && GetScreenMode() == 18; ++i) {
        AdvanceScreenMode();
        Frame();
    }
    ASSERT_EQ(GetScreenMode(), 13) << "the battle's map is loaded";
    EXPECT_EQ(OverviewTitleText(0), "Village");
}

}  // namespace
