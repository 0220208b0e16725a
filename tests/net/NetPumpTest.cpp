#include "net/NetPump.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "net/GameMessages.h"
#include "net/GameTransport.h"
#include "platform/clock.h"

namespace {
// Records what the pump does to the program; the test plays the peer over
// the in-memory transport.
struct PumpEffects : NetPumpEffects {
    bool networkGame = true;
    bool battlePhase = true;
    bool inBattle = true;
    bool clockRunning = false;
    bool escape = false;
    bool peerEnded = false;
    int32_t clock = 0;
    std::array<uint16_t, 2> morale{0, 0};
    std::function<void()> onDraw;
    std::function<void()> onBattleFrame;
    std::vector<std::string> log;

    bool IsNetworkGame() override { return networkGame; }
    bool IsBattlePhase() override { return battlePhase; }
    void StartBattleClock() override { log.push_back("start clock"); }
    void StopBattleClock() override { log.push_back("stop clock"); }
    void ShowBanner(const std::string& text) override { log.push_back("banner " + text); }
    void HideBanner() override { log.push_back("hide banner"); }
    void WarningBox(const std::string& text) override { log.push_back("warning " + text); }
    std::string Text(int id, const std::vector<std::string>& args) override {
        std::string s = "#" + std::to_string(id);
        for (const std::string& a : args) s += "(" + a + ")";
        return s;
    }
    bool IsEscapeDown() override { return escape; }
    bool HasPeerEndedBattle() override { return peerEnded; }
    void SetPeerEndedBattle() override {
        peerEnded = true;
        log.push_back("peer ended");
    }
    void DrawFrameAndPumpMessages() override {
        if (onDraw) onDraw();
    }
    void RunBattleFrame() override {
        if (onBattleFrame) onBattleFrame();
    }
    void PlaySound(char id) override { log.push_back(std::string("sound ") + id); }
    bool IsInBattle() override { return inBattle; }
    bool IsBattleClockRunning() override { return clockRunning; }
    int32_t BattleClock() override { return clock; }
    void SetBattleClock(int32_t value) override { clock = value; }
    std::array<uint16_t, 2> MoraleValues() override { return morale; }
    void SetMoraleValues(uint16_t a, uint16_t b) override { morale = {a, b}; }
    int BattleStatus() override { return 1; }
    int32_t BattleResult() override { return 3; }
    void UpdateLobbyPlayerNames() override { log.push_back("player names"); }
    void SetLobbyInGame() override { log.push_back("lobby in game"); }
    void SendGameSetup() override { log.push_back("game setup"); }
    void ClearNetworkGame() override {
        networkGame = false;
        log.push_back("left game");
    }
    int screenMode = 17;
    SharedRandomTable table;
    bool hasTable = false;
    int ScreenMode() override { return screenMode; }
    bool SaveGameToSetupPath() override {
        log.push_back("save");
        return true;
    }
    bool LoadReceivedGame() override {
        log.push_back("load");
        return true;
    }
    bool ReadSharedRandomTable(SharedRandomTable& out) override {
        out = table;
        return hasTable;
    }
    void SetSharedRandomTable(const SharedRandomTable& in) override {
        table = in;
        log.push_back("table " + std::to_string(in.numbers[0]) + " " + std::to_string(in.numbers[31]) + " " +
                      std::to_string(in.readIndex));
    }
};

struct PumpFixture {
    PumpEffects effects;
    InMemoryTransport transport;
    NetSession session;
    NetPump pump{session, &effects};

    explicit PumpFixture(bool host) {
        transport.SetOpponentId(host ? 2 : 1);
        session.SetTransport(&transport);
        session.Init();
        session.SetHost(host);
        // The link is up and already checked.
        pump.NetGameLinkUp(host ? 2 : 1);
        session.SetLastLinkStatus(4);
        if (host) session.MarkPeerReady();
    }
    void Deliver(std::vector<uint8_t> bytes) { transport.Deliver(bytes); }
    std::vector<std::vector<uint8_t>> Sent() {
        std::vector<std::vector<uint8_t>> out;
        for (auto& block : transport.TakeSent()) out.push_back(std::move(block.bytes));
        return out;
    }
    std::vector<uint32_t> SentTypes() {
        std::vector<uint32_t> out;
        for (const auto& b : Sent()) out.push_back(static_cast<uint32_t>(WireReader(b.data(), b.size()).Get(kMessageTypeField)));
        return out;
    }
    void BothBegan() {
        session.SetLocalBegan(true);
        session.SetPeerBegan(true);
        session.SetPauseMasks(0, 0);
    }
};

std::vector<uint8_t> VersionMessage(uint32_t type, const std::string& text) {
    std::vector<uint8_t> m(60);
    WireWriter w(m.data(), m.size());
    w.Put(kMessageTypeField, type);
    w.PutText(version_message::text, text.c_str());
    return m;
}

const std::vector<uint8_t> kTickAck1234 = {0x07, 0, 0, 0, 0xD2, 0x04, 0, 0};

// Puts a clock in place that moves `step` ms per reading; restores the real one.
struct SteppingClock {
    explicit SteppingClock(uint32_t step) {
        SetPlatformClockOverride([this, step] { return now += step; });
    }
    ~SteppingClock() { SetPlatformClockOverride({}); }
    uint32_t now = 0;
};
}  // namespace

// The host sends HM_TICK directly with the clock and both morale values and
// counts it; with 11 unanswered the pump answers 0 (the battle must not
// step), one JM_TICK_ACK lets the next pass step, and answers never take the
// count below 0.
TEST(NetPump, TickFlowControl) {
    PumpFixture host(true);
    host.BothBegan();
    host.effects.clock = 1234;
    host.effects.morale = {300, 40};
    host.pump.SendTick();
    const std::vector<std::vector<uint8_t>> first = host.Sent();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0], (std::vector<uint8_t>{0x05, 0, 0, 0, 0xD2, 0x04, 0, 0, 0x2C, 0x01, 0x28, 0x00}));
    for (int i = 0; i < 9; ++i) host.pump.SendTick();
    EXPECT_EQ(host.session.Peer().unacknowledgedTicks, 10);
    EXPECT_EQ(host.pump.PumpNetworkGame(), 1);
    host.pump.SendTick();
    EXPECT_TRUE(host.pump.TooManyTicksPending());
    EXPECT_EQ(host.pump.PumpNetworkGame(), 0);
    host.Deliver(kTickAck1234);
    EXPECT_EQ(host.pump.PumpNetworkGame(), 1);
    EXPECT_EQ(host.session.Peer().unacknowledgedTicks, 10);

    host.session.Peer().unacknowledgedTicks = 0;
    host.Deliver(kTickAck1234);
    host.Deliver(kTickAck1234);
    host.pump.PumpNetworkGame();
    EXPECT_EQ(host.session.Peer().unacknowledgedTicks, 0);

    // No tick without the ready bit, outside a battle, or on the joiner.
    host.Sent();
    host.session.Peer().flags = 0;
    host.pump.SendTick();
    host.session.MarkPeerReady();
    host.effects.inBattle = false;
    host.pump.SendTick();
    EXPECT_TRUE(host.Sent().empty());
    EXPECT_EQ(host.session.Peer().unacknowledgedTicks, 0);
    PumpFixture joiner(false);
    joiner.pump.SendTick();
    EXPECT_TRUE(joiner.Sent().empty());
}

// The joiner takes the tick's clock and both morale values and answers with
// the same clock.
TEST(NetPump, JoinerAnswersTheTick) {
    PumpFixture joiner(false);
    joiner.Deliver({0x05, 0, 0, 0, 0xD2, 0x04, 0, 0, 0x2C, 0x01, 0xFF, 0xFF});
    EXPECT_EQ(joiner.pump.PumpNetworkGame(), 1);
    EXPECT_EQ(joiner.effects.clock, 1234);
    EXPECT_EQ(joiner.effects.morale, (std::array<uint16_t, 2>{300, 65535}));
    const std::vector<std::vector<uint8_t>> sent = joiner.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], kTickAck1234);
}

// A peer pause mask of 255 (the joiner paused) shows string 19530 and stops
// the clock once; the first code that lowers it hides the banner and starts
// the clock. Before both players began, 255 means nothing.
TEST(NetPump, HostBannerWhileThePeerPauses) {
    PumpFixture host(true);
    host.session.SetPauseMasks(0, 255);
    host.pump.PumpNetworkGame();
    EXPECT_TRUE(host.effects.log.empty());

    host.BothBegan();
    host.session.SetPauseMasks(0, 255);
    host.pump.PumpNetworkGame();
    EXPECT_EQ(host.effects.log, (std::vector<std::string>{"banner #19530", "stop clock"}));
    EXPECT_TRUE(host.session.PauseBannerShown());
    host.effects.log.clear();
    host.Deliver({0x05, 0, 0, 0, 0x00, 0, 0, 0});  // JM_PAUSE code 0
    host.pump.PumpNetworkGame();
    EXPECT_EQ(host.session.Peer().pauseCode, 0);
    EXPECT_EQ(host.session.PeerPauseMask(), 0);
    EXPECT_EQ(host.effects.log, (std::vector<std::string>{"hide banner", "start clock"}));
    EXPECT_FALSE(host.session.PauseBannerShown());
    host.effects.log.clear();
    host.pump.PumpNetworkGame();
    EXPECT_TRUE(host.effects.log.empty());
}

// A link status that goes 1 -> 4 -> 2 -> 4 runs the link-up twice, and the
// second really checks again: the first peer's version is forgotten when the
// game link comes up.
TEST(NetPump, LinkUpRunsAtEachLinkAndChecksAgain) {
    PumpFixture joiner(false);
    joiner.session.SetLastLinkStatus(1);
    joiner.transport.SetLinkStatus(1);
    joiner.pump.PumpNetworkGame();
    EXPECT_EQ(joiner.pump.LinkUps(), 0u);
    EXPECT_EQ(joiner.session.LastLinkStatus(), 1);

    joiner.transport.SetLinkStatus(4);
    joiner.pump.NetGameLinkUp(1);
    joiner.Deliver(VersionMessage(HM_VERSION, "6.0.0.2 2015.05.05.01 "));
    joiner.pump.PumpNetworkGame();
    EXPECT_EQ(joiner.pump.LinkUps(), 1u);
    EXPECT_EQ(joiner.SentTypes(), (std::vector<uint32_t>{JM_VERSION}));
    EXPECT_EQ(joiner.effects.log, (std::vector<std::string>{"sound Q"}));
    joiner.pump.PumpNetworkGame();
    EXPECT_EQ(joiner.pump.LinkUps(), 1u);

    joiner.transport.SetLinkStatus(2);
    joiner.pump.PumpNetworkGame();
    EXPECT_EQ(joiner.session.LastLinkStatus(), 2);
    joiner.effects.log.clear();
    joiner.transport.SetLinkStatus(4);
    joiner.pump.NetGameLinkUp(1);
    EXPECT_FALSE(joiner.session.VersionReceived());
    // The new peer's version comes while the link-up waits for it.
    SteppingClock clock(100);
    joiner.effects.onDraw = [&] { joiner.Deliver(VersionMessage(HM_VERSION, "6.0.0.3 2016.01.01.01 ")); };
    joiner.pump.PumpNetworkGame();
    EXPECT_EQ(joiner.pump.LinkUps(), 2u);
    EXPECT_EQ(joiner.SentTypes(), (std::vector<uint32_t>{JM_VERSION}));
    // The joiner does nothing more after a failed link-up.
    EXPECT_EQ(joiner.effects.log,
              (std::vector<std::string>{"warning #19565(6.0.0.3 2016.01.01.01 )(6.0.0.2 2015.05.05.01 )"}));
    EXPECT_EQ(joiner.session.LastLinkStatus(), 4);
}

// The host's link-up: on success the lobby learns the names and the in-game
// panel, the set-up goes out and 'Q' plays; on a mismatch the box names the
// host's text first, control 14 goes out and the host leaves the game.
TEST(NetPump, HostLinkUpOutcome) {
    struct Case {
        std::string peerText;
        std::vector<std::string> log;
        std::vector<uint32_t> sent;
        bool stillNetworkGame;
    };
    const Case cases[] = {
        {"6.0.0.2 2015.05.05.01 ",
         {"player names", "lobby in game", "game setup", "sound Q"},
         {HM_VERSION},
         true},
        {"6.0.0.1 2014.01.01.01 ",
         {"warning #19565(6.0.0.2 2015.05.05.01 )(6.0.0.1 2014.01.01.01 )", "sound R", "peer ended", "left game"},
         {HM_VERSION, HM_CONTROL},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.peerText);
        PumpFixture host(true);
        host.session.SetLastLinkStatus(1);
        host.Deliver(VersionMessage(JM_VERSION, c.peerText));
        host.pump.PumpNetworkGame();
        EXPECT_EQ(host.effects.log, c.log);
        const std::vector<std::vector<uint8_t>> sent = host.Sent();
        std::vector<uint32_t> types;
        for (const auto& b : sent) types.push_back(b[0]);
        EXPECT_EQ(types, c.sent);
        if (types.size() == 2) EXPECT_EQ(sent[1], (std::vector<uint8_t>{41, 0, 0, 0, 14, 0, 0, 0}));
        EXPECT_EQ(host.effects.networkGame, c.stillNetworkGame);
        EXPECT_EQ(host.session.IsHost(), c.stillNetworkGame);
    }
}

// The link-up's wait: a link that goes down before any version came fails
// without a mismatch box; Escape or a peer that ended the battle drops the
// game link. The wait draws a frame only every 100 ms.
TEST(NetPump, LinkUpWaitEnds) {
    SteppingClock clock(40);
    {
        PumpFixture joiner(false);
        int draws = 0;
        joiner.effects.onDraw = [&] {
            if (++draws == 3) joiner.transport.SetLinkStatus(2);
        };
        EXPECT_FALSE(joiner.pump.NetLinkUp());
        EXPECT_EQ(draws, 3);
        EXPECT_TRUE(joiner.effects.log.empty());
        EXPECT_EQ(joiner.SentTypes(), (std::vector<uint32_t>{JM_VERSION}));
    }
    for (const bool escape : {true, false}) {
        PumpFixture joiner(false);
        joiner.effects.escape = escape;
        joiner.effects.peerEnded = !escape;
        EXPECT_FALSE(joiner.pump.NetLinkUp());
        EXPECT_FALSE(joiner.transport.IsGameLinkUp());
        EXPECT_EQ(joiner.effects.log, (std::vector<std::string>{"sound R", "peer ended"}));
    }
    // Outside a network game there is no link-up.
    PumpFixture none(false);
    none.effects.networkGame = false;
    EXPECT_FALSE(none.pump.NetLinkUp());
    EXPECT_TRUE(none.Sent().empty());
    EXPECT_EQ(none.pump.PumpNetworkGame(), 1);
}

// Received messages are checked before any handler: a block longer than the
// receive buffer, a message shorter than its type's length, or a type of
// size 0 is dropped and counted. On the joiner an unknown type ends the
// call and the messages behind it wait for the next; on the host it drops
// the game link. Joiner types 25 and 28 are taken and do nothing.
TEST(NetPump, ReceivedMessagesAreChecked) {
    PumpFixture joiner(false);
    joiner.Deliver(std::vector<uint8_t>(2049, 0x05));
    joiner.Deliver({0x05, 0, 0, 0, 0xD2, 0x04, 0, 0});  // HM_TICK cut to 8 bytes
    joiner.Deliver({0x3A, 0, 0, 0, 0, 0, 0, 0});        // type 58
    joiner.Deliver({0x05, 0, 0, 0, 0xD2, 0x04, 0, 0, 0, 0, 0, 0});
    EXPECT_FALSE(joiner.pump.DispatchHostMessages());
    EXPECT_EQ(joiner.pump.Dropped(NetDropReason::Oversize), 1u);
    EXPECT_EQ(joiner.pump.Dropped(NetDropReason::Short), 1u);
    EXPECT_EQ(joiner.pump.Dropped(NetDropReason::UnknownType), 1u);
    EXPECT_EQ(joiner.effects.clock, 0);
    EXPECT_EQ(joiner.transport.Pending(), 1u);
    EXPECT_TRUE(joiner.pump.DispatchHostMessages());
    EXPECT_EQ(joiner.effects.clock, 1234);
    EXPECT_FALSE(joiner.pump.DispatchHostMessages());

    PumpFixture host(true);
    host.Deliver(std::vector<uint8_t>(1985, 0x03));
    host.Deliver({0x07, 0, 0, 0});  // JM_TICK_ACK cut to 4 bytes
    host.Deliver(std::vector<uint8_t>{25, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    host.Deliver(std::vector<uint8_t>{28, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    host.pump.HostReceiveStep();
    EXPECT_EQ(host.pump.Dropped(NetDropReason::Oversize), 1u);
    EXPECT_EQ(host.pump.Dropped(NetDropReason::Short), 1u);
    EXPECT_TRUE(host.transport.IsGameLinkUp());
    EXPECT_TRUE(host.effects.log.empty());
    host.Deliver({33, 0, 0, 0, 0, 0, 0, 0});
    host.Deliver(kTickAck1234);
    host.pump.HostReceiveStep();
    EXPECT_EQ(host.pump.Dropped(NetDropReason::UnknownType), 1u);
    EXPECT_FALSE(host.transport.IsGameLinkUp());
    EXPECT_EQ(host.effects.log, (std::vector<std::string>{"sound R", "peer ended"}));
}

// A peer that sends without end cannot hold either machine in one receive
// call: each takes its bound of messages (dropped ones count too) and leaves
// the rest, in order, for the next.
TEST(NetPump, OneReceiveCallTakesABoundedNumberOfMessages) {
    PumpFixture joiner(false);
    const uint32_t joinerBound = NetPump::kJoinerMessagesPerStep;
    joiner.Deliver(std::vector<uint8_t>(2049, 0x05));  // dropped, and counted
    for (uint32_t i = 1; i < joinerBound + 3; ++i) joiner.Deliver({0x05, 0, 0, 0, static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 0, 0, 0, 0, 0, 0});
    EXPECT_TRUE(joiner.pump.DispatchHostMessages());
    EXPECT_EQ(joiner.effects.clock, static_cast<int32_t>(joinerBound - 1));
    EXPECT_EQ(joiner.transport.Pending(), 3u);
    EXPECT_EQ(joiner.pump.PeakMessagesPerStep(), joinerBound);
    EXPECT_TRUE(joiner.pump.DispatchHostMessages());
    EXPECT_EQ(joiner.effects.clock, static_cast<int32_t>(joinerBound + 2));
    EXPECT_EQ(joiner.transport.Pending(), 0u);

    PumpFixture host(true);
    const uint32_t hostBound = NetPump::kHostMessagesPerStep;
    host.session.Peer().unacknowledgedTicks = 1000;
    for (uint32_t i = 0; i < hostBound + 5; ++i) host.Deliver(kTickAck1234);
    host.pump.HostReceiveStep();
    EXPECT_EQ(host.session.Peer().unacknowledgedTicks, static_cast<int32_t>(1000 - hostBound));
    EXPECT_EQ(host.transport.Pending(), 5u);
    host.pump.HostReceiveStep();
    EXPECT_EQ(host.session.Peer().unacknowledgedTicks, static_cast<int32_t>(1000 - hostBound - 5));
    EXPECT_EQ(host.pump.PeakMessagesPerStep(), hostBound);
}

// While the battle clock runs, the host sends HM_BATTLE_STATUS once each time
// a morale value changes, with the game state's status and result.
TEST(NetPump, HostSendsChangedMorale) {
    PumpFixture host(true);
    host.effects.morale = {500, 20};
    host.pump.HostReceiveStep();
    EXPECT_TRUE(host.Sent().empty());
    host.effects.clockRunning = true;
    host.pump.HostReceiveStep();
    host.pump.HostReceiveStep();
    const std::vector<std::vector<uint8_t>> sent = host.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (std::vector<uint8_t>{15, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 0xF4, 0x01, 0, 0, 20, 0, 0, 0}));
    host.effects.morale = {500, 21};
    host.pump.HostReceiveStep();
    EXPECT_EQ(host.Sent().size(), 1u);
}

// The turn-order exchange sends this side's block and answers whether the
// peer's arrived: the block is replaced only then, and left untouched when
// the peer left first.
TEST(NetPump, TurnOrderExchange) {
    SteppingClock clock(10);
    std::array<uint8_t, 1000> block{};
    block.fill(7);
    {
        PumpFixture joiner(false);
        joiner.pump.SetHostHandler(HM_TURN_ORDERS, [&](const uint8_t* m, size_t n) {
            joiner.session.SetReceivedTurnOrders(m + 4, n - 4);
        });
        std::vector<uint8_t> orders(1004, 9);
        orders[0] = HM_TURN_ORDERS;
        orders[1] = orders[2] = orders[3] = 0;
        int frames = 0;
        joiner.effects.onBattleFrame = [&] {
            if (++frames == 2) joiner.Deliver(orders);
        };
        EXPECT_TRUE(joiner.pump.NetExchangeTurnOrders(block));
        EXPECT_EQ(block[0], 9);
        EXPECT_EQ(block[999], 9);
        EXPECT_FALSE(joiner.session.HasReceivedTurnOrders());
        const std::vector<std::vector<uint8_t>> sent = joiner.Sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].size(), 1004u);
        EXPECT_EQ(sent[0][0], JM_TURN_ORDERS);
        EXPECT_EQ(sent[0][4], 7);
        EXPECT_EQ(joiner.effects.log, (std::vector<std::string>{"banner #19582", "hide banner"}));
    }
    block.fill(7);
    for (const bool linkDown : {true, false}) {
        PumpFixture host(true);
        host.effects.onBattleFrame = [&] {
            if (linkDown) {
                host.transport.SetLinkStatus(2);
            } else {
                host.effects.networkGame = false;
            }
        };
        EXPECT_FALSE(host.pump.NetExchangeTurnOrders(block));
        EXPECT_EQ(block[0], 7);
        EXPECT_EQ(block[999], 7);
    }
}

// The host's wait for JM_CLEAR_TRACKED: the signal is consumed; a link that
// goes down ends the wait with false.
TEST(NetPump, WaitForPeerSignal) {
    SteppingClock clock(10);
    PumpFixture host(true);
    host.pump.SetJoinerHandler(JM_CLEAR_TRACKED, [&](NetPeer&, const uint8_t*, size_t) { host.session.SetPeerSignal(true); });
    host.Deliver({29, 0, 0, 0});
    EXPECT_TRUE(host.pump.WaitForPeerSignal());
    EXPECT_FALSE(host.session.PeerSignal());
    int draws = 0;
    host.effects.onDraw = [&] {
        if (++draws == 2) host.transport.SetLinkStatus(2);
    };
    EXPECT_FALSE(host.pump.WaitForPeerSignal());
}

// The joiner's file waits: the snapshot wait (state 4) and the scenario
// request (control 6 first, state 1) run until the transfer step sets the
// state to 0; Escape drops the game link and ends them without success, and
// so does a failed transfer.
TEST(NetPump, JoinerFileWaits) {
    SteppingClock clock(10);
    PumpFixture joiner(false);
    joiner.effects.onDraw = [&] { joiner.session.joinerTransferState = 0; };
    EXPECT_TRUE(joiner.pump.NetWaitForBattleSnapshot());
    EXPECT_TRUE(joiner.Sent().empty());
    EXPECT_TRUE(joiner.pump.NetRequestScenarioFile());
    EXPECT_EQ(joiner.Sent(), (std::vector<std::vector<uint8_t>>{{3, 0, 0, 0, 6, 0, 0, 0}}));
    joiner.effects.onDraw = [&] {
        joiner.pump.NoteTransferFailed();
        joiner.session.joinerTransferState = 0;
    };
    EXPECT_FALSE(joiner.pump.NetWaitForBattleSnapshot());
    EXPECT_FALSE(joiner.pump.NetRequestScenarioFile());
    joiner.Sent();
    joiner.effects.onDraw = nullptr;
    joiner.effects.escape = true;
    EXPECT_FALSE(joiner.pump.NetWaitForBattleSnapshot());
    EXPECT_FALSE(joiner.transport.IsGameLinkUp());
    EXPECT_EQ(joiner.effects.log, (std::vector<std::string>{"sound R", "peer ended"}));
}

// Two machines over the linked in-memory pair: when the link comes up each
// pump sends its version and waits for the other's, which the peer's pump
// (run from the host's wait) sends meanwhile; then the host's ticks run 11
// ahead, which holds its battle until the joiner's pass answers them all.
TEST(NetPump, LinkedPairLinksUpAndTicks) {
    SteppingClock clock(100);
    PumpEffects hostEffects, joinerEffects;
    InMemoryTransport hostLink, joinerLink;
    NetSession hostSession, joinerSession;
    NetPump host(hostSession, &hostEffects);
    NetPump joiner(joinerSession, &joinerEffects);
    hostSession.SetTransport(&hostLink);
    joinerSession.SetTransport(&joinerLink);
    hostSession.Init();
    joinerSession.Init();
    hostSession.SetHost(true);
    InMemoryTransport::LinkPair(hostLink, 1, joinerLink, 2);
    host.NetGameLinkUp(hostLink.OpponentId());
    joiner.NetGameLinkUp(joinerLink.OpponentId());
    EXPECT_EQ(hostSession.Peer().destination, 2);

    hostEffects.onDraw = [&] { joiner.PumpNetworkGame(); };
    EXPECT_EQ(host.PumpNetworkGame(), 1);
    hostEffects.onDraw = nullptr;
    EXPECT_EQ(hostEffects.log, (std::vector<std::string>{"player names", "lobby in game", "game setup", "sound Q"}));
    EXPECT_EQ(joinerEffects.log, (std::vector<std::string>{"sound Q"}));
    EXPECT_EQ(host.LinkUps(), 1u);
    EXPECT_EQ(joiner.LinkUps(), 1u);

    hostSession.MarkPeerReady();
    hostSession.SetLocalBegan(true);
    hostSession.SetPeerBegan(true);
    hostSession.SetPauseMasks(0, 0);
    for (int32_t tick = 1; tick <= 11; ++tick) {
        hostEffects.clock = tick;
        host.SendTick();
    }
    EXPECT_EQ(host.PumpNetworkGame(), 0);
    joiner.PumpNetworkGame();
    EXPECT_EQ(joinerEffects.clock, 11);
    EXPECT_EQ(host.PumpNetworkGame(), 1);
    EXPECT_EQ(hostSession.Peer().unacknowledgedTicks, 0);
}

// The campaign save. The host saves, sends its shared random table and
// control 6, and waits until the saved game has gone out; the joiner waits
// for control 6, asks for the file, loads it and only then sets the host's
// table. A table whose read index is beyond its 32 numbers is refused.
TEST(NetPump, CampaignSaveCarriesTheSharedRandomTable) {
    SteppingClock clock(100);
    std::vector<uint8_t> tableMessage(72, 0);
    tableMessage[0] = 57;
    tableMessage[4] = 5;
    tableMessage[66] = 0xFF;
    tableMessage[67] = 0x01;
    tableMessage[68] = 3;

    PumpFixture host(true);
    host.effects.hasTable = true;
    host.effects.table.numbers[0] = 5;
    host.effects.table.numbers[31] = 511;
    host.effects.table.readIndex = 3;
    int draws = 0;
    host.effects.onDraw = [&] {
        if (++draws == 2) host.pump.SetSavedGameDone(true);
    };
    EXPECT_TRUE(host.pump.NetSyncCampaignSave());
    EXPECT_FALSE(host.pump.SavedGameSent());
    EXPECT_EQ(draws, 2);
    EXPECT_EQ(host.effects.log, (std::vector<std::string>{"save"}));
    EXPECT_EQ(host.Sent(), (std::vector<std::vector<uint8_t>>{tableMessage, {41, 0, 0, 0, 6, 0, 0, 0}}));

    PumpFixture joiner(false);
    joiner.pump.SetHostHandler(HM_CONTROL, [&](const uint8_t* m, size_t) {
        if (m[4] == 6) joiner.pump.SetHostSaveReady(true);
    });
    joiner.Deliver(tableMessage);
    joiner.Deliver({41, 0, 0, 0, 6, 0, 0, 0});
    joiner.effects.onDraw = [&] { joiner.session.joinerTransferState = 0; };
    EXPECT_TRUE(joiner.pump.NetSyncCampaignSave());
    EXPECT_EQ(joiner.effects.log, (std::vector<std::string>{"banner #19531", "hide banner", "load", "table 5 511 3"}));
    EXPECT_EQ(joiner.Sent(), (std::vector<std::vector<uint8_t>>{{3, 0, 0, 0, 6, 0, 0, 0}}));
    EXPECT_FALSE(joiner.pump.ApplyReceivedSharedRandomTable());

    std::vector<uint8_t> badIndex = tableMessage;
    badIndex[68] = 33;
    joiner.Deliver(badIndex);
    joiner.pump.DispatchHostMessages();
    EXPECT_FALSE(joiner.pump.HasReceivedSharedRandomTable());

    // On the lobby screen the joiner asks for nothing.
    PumpFixture inLobby(false);
    inLobby.effects.screenMode = 6;
    EXPECT_FALSE(inLobby.pump.NetSyncCampaignSave());
    EXPECT_TRUE(inLobby.Sent().empty());
}
