// A pause in a running network battle, both ways, through the game's own
// main loop (the demo single battle on the game's screens, the game's own
// network session): the test plays the other machine over the in-memory
// transport. Both machines must leave a pause together: the release that
// comes from the other machine is read while this one's clock stands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/ScriptedBattle.h"
#include "../support/TestNetworkGame.h"
#include "app/MenuCommands.h"
#include "net/GameMessages.h"
#include "net/GameTransport.h"
#include "net/NetworkGame.h"
#include "net/NetworkSession.h"
#include "net/WireLayout.h"
#include "net/lobby/LobbyClient.h"
#include "core/ResourceLibrary.h"
#include "platform/msgbox.h"
#include "ui/StatusBanner.h"

namespace {
class NetBattlePause : public ScriptedDemoBattle {
protected:
    void TearDown() override {
        EndNetworkGame();
        FreeLobbyClient();  // as the game's shutdown does
        ScriptedDemoBattle::TearDown();
    }
    // The running battle joined to a network game in which both players
    // have begun; the test is the other machine.
    NetworkGame* StartPaired(bool host) {
        StartDemoBattle();
        if (HasFatalFailure()) return nullptr;
        EndDeployment();
        RunPasses(3);
        NetworkGame* game = testnet::StartLinkedNetworkGame(host, &peer_);
        game->Session().SetLocalBegan(true);
        game->Session().SetPeerBegan(true);
        game->Session().SetPauseMasks(0, 0);
        game->Session().MarkPeerReady();
        return game;
    }
    static std::vector<uint8_t> Pause(bool toHost, int code) {
        std::vector<uint8_t> m(8);
        WireWriter w(m.data(), m.size());
        w.Put(kMessageTypeField, toHost ? JM_PAUSE : HM_PAUSE);
        w.Put(pause_message::code, code);
        return m;
    }
    // The pause codes this machine sent since the last call.
    std::vector<int> SentPauseCodes(bool host) {
        std::vector<int> out;
        for (const auto& sent : peer_->TakeSent()) {
            const WireReader r(sent.bytes.data(), sent.bytes.size());
            if (r.Get(kMessageTypeField) == (host ? HM_PAUSE : JM_PAUSE)) out.push_back(static_cast<int>(r.Get(pause_message::code)));
        }
        return out;
    }
    // This machine's player pauses (the pause command): its popup shows and
    // its clock stands, and the other machine is told (code 1). The other
    // player's release (254) arrives while the popup is up: the next
    // iterations read it, close the popup and run the clock again, with
    // nobody here clicking.
    void PeerReleasesOwnPause(bool host) {
        NetworkGame* game = StartPaired(host);
        if (HasFatalFailure()) return;
        DispatchMenuCommand(1050);
        ASSERT_TRUE(IsPausePopupOpen());
        EXPECT_FALSE(IsBattleClockRunning());
        EXPECT_EQ(SentPauseCodes(host), std::vector<int>{1});
        EXPECT_EQ(game->Session().LocalPauseMask(), 1);
        const int32_t paused = CurrentBattleUnits().battle.clock;
        RunPasses(3);
        EXPECT_EQ(CurrentBattleUnits().battle.clock, paused);
        peer_->Deliver(Pause(host, 254));
        RunPasses(2);
        EXPECT_FALSE(IsPopupOpen());
        EXPECT_TRUE(IsBattleClockRunning());
        EXPECT_EQ(game->Session().LocalPauseMask(), 0);
        EXPECT_EQ(game->Session().PeerPauseMask(), 0);
        if (host) {
            RunPasses(5);
            EXPECT_GT(CurrentBattleUnits().battle.clock, paused);
        }
    }

    // The other machine's player pauses: this machine's popup shows and its
    // clock stands; this player's click on the popup releases both (254
    // sent), and the other player's own release later changes nothing more.
    void ClickReleasesPeersPause(bool host) {
        NetworkGame* game = StartPaired(host);
        if (HasFatalFailure()) return;
        peer_->Deliver(Pause(host, 1));
        RunPasses(2);
        ASSERT_TRUE(IsPausePopupOpen());
        EXPECT_FALSE(IsBattleClockRunning());
        ClickAt(400, 300);
        EXPECT_FALSE(IsPopupOpen());
        EXPECT_TRUE(IsBattleClockRunning());
        EXPECT_EQ(SentPauseCodes(host), std::vector<int>{254});
        EXPECT_EQ(game->Session().LocalPauseMask(), 0);
        peer_->Deliver(Pause(host, 254));
        RunPasses(2);
        EXPECT_FALSE(IsPopupOpen());
        EXPECT_TRUE(IsBattleClockRunning());
    }

    // The codes of this machine's control messages since the last call.
    std::vector<int> SentControls(std::vector<int>* pauses) {
        std::vector<int> out;
        for (const auto& sent : peer_->TakeSent()) {
            const WireReader r(sent.bytes.data(), sent.bytes.size());
            if (r.Get(kMessageTypeField) == JM_CONTROL) out.push_back(static_cast<int>(r.Get(control_message::code)));
            if (r.Get(kMessageTypeField) == JM_PAUSE) pauses->push_back(static_cast<int>(r.Get(pause_message::code)));
        }
        return out;
    }

    InMemoryTransport* peer_ = nullptr;
};
}  // namespace

// The host's HM_FLEE_QUERY during the joiner's deployment asks the joiner's
// player with the yes/no box of the request (string 30919 with the count),
// both machines paused for the question (pause codes 8, then 247). No: the
// deployment goes on. Yes: control 12 to the host, this side begins (its
// player's begin: control 2) under the banner "Fleeing... Please Wait...".
TEST_F(NetBattlePause, AFleeQueryAsksTheJoinersPlayerAndYesBeginsTheBattle) {
    StartDemoBattle();
    if (HasFatalFailure()) return;
    NetworkGame* game = testnet::StartLinkedNetworkGame(false, &peer_);
    std::vector<uint8_t> query(8);
    WireWriter w(query.data(), query.size());
    w.Put(kMessageTypeField, HM_FLEE_QUERY);
    w.Put(hm_flee_query::count, 37);
    const std::string question = FormatStringRef(30919, {37});
    std::vector<int> pauses;

    boxes.clear();
    answers.push_back(kIdNo);
    peer_->Deliver(query);
    input->RunFor(10);
    EXPECT_EQ(boxes, std::vector<std::string>{question});
    EXPECT_TRUE(SentControls(&pauses).empty());
    EXPECT_EQ(pauses, (std::vector<int>{8, 247}));
    EXPECT_FALSE(game->Session().LocalBegan());
    EXPECT_FALSE(IsStatusBannerVisible());

    boxes.clear();
    pauses.clear();
    peer_->Deliver(query);
    input->RunFor(10);
    EXPECT_EQ(boxes, std::vector<std::string>{question});
    EXPECT_EQ(SentControls(&pauses), (std::vector<int>{12, 2}));
    EXPECT_EQ(pauses, (std::vector<int>{8, 247, 0}));
    EXPECT_TRUE(game->Session().LocalBegan());
    EXPECT_TRUE(IsStatusBannerVisible());
    EXPECT_EQ(StatusBannerText(), "Fleeing... Please Wait...");
}

TEST_F(NetBattlePause, ThePeersReleaseEndsTheHostsOwnPause) { PeerReleasesOwnPause(true); }
TEST_F(NetBattlePause, ThePeersReleaseEndsTheJoinersOwnPause) { PeerReleasesOwnPause(false); }
TEST_F(NetBattlePause, AClickOnTheHostReleasesTheJoinersPause) { ClickReleasesPeersPause(true); }
TEST_F(NetBattlePause, AClickOnTheJoinerReleasesTheHostsPause) { ClickReleasesPeersPause(false); }
