/*
 * Drives a NetSession as host or as joiner, with an in-memory transport in place of the network
 * and a recorder in place of the program around it. A test sets the recorder's answers, calls the
 * session, then compares three results: the session's own state, the ordered log of effects and
 * the messages handed to the transport. The log keeps growing for the life of a fixture, while
 * reading the sent messages empties their queue, so the order of the checks matters. Tables of
 * cases either run on one session, each case building on the last, or get a fresh fixture per
 * case.
 */
#include "net/NetSessionState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/GameMessages.h"
#include "net/GameTransport.h"

namespace {
// Records what the session does to the program around it.
struct RecordingEffects : NetSessionEffects {
    // The defaults describe a running battle in a network game, so a test changes just the
    // condition it is about.
    bool networkGame = true;
    bool battlePhase = true;
    int speedSetting = 0;
    std::string overrideFolder;
    // Whole logs are compared, so the order of effects counts as much as their presence.
    std::vector<std::string> log;

    bool IsNetworkGame() override { return networkGame; }
    bool IsBattlePhase() override { return battlePhase; }
    int GameSpeedSetting() override { return speedSetting; }
    std::string OverrideFolder() override { return overrideFolder; }
    void StartBattleClock() override { log.push_back("start clock"); }
    void StopBattleClock() override { log.push_back("stop clock"); }
    void ShowPausePopup() override { log.push_back("popup"); }
    void ClosePausePopup() override { log.push_back("close popup"); }
    void ShowBanner(const std::string& text) override { log.push_back("banner " + text); }
    void HideBanner() override { log.push_back("hide banner"); }
    void EndPointerMode() override { log.push_back("end pointer mode"); }
    void ChatNote(const std::string& text, int style) override {
        log.push_back("note " + text + " " + std::to_string(style));
    }
    void WarningBox(const std::string& text) override { log.push_back("warning " + text); }
    std::string Text(int id, const std::vector<std::string>& args) override {
        // Gives the id and the arguments instead of real wording: id 19565 with arguments a and b
        // becomes "#19565(a)(b)". A swapped argument therefore shows up in the log.
        std::string s = "#" + std::to_string(id);
        for (const std::string& a : args) s += "(" + a + ")";
        return s;
    }
};

// Members are built in the order declared and destroyed in reverse, so effects and transport exist
// before the session is given their addresses and outlive it. Keep session last.
struct SessionFixture {
    RecordingEffects effects;
    InMemoryTransport transport;
    NetSession session{&effects};

    explicit SessionFixture(bool host) {
        transport.SetOpponentId(2);
        session.SetTransport(&transport);
        session.Init();
        session.SetHost(host);
        // Only the host sets up a peer entry here; the joiner tests send and receive without one.
        if (host) session.InitNetPeer(0, true, 2);
    }
    // The messages sent, as (type, byte 4) pairs.
    std::vector<std::pair<uint32_t, int>> Sent() {
        // Taking the messages empties the transport's queue, so each call returns just what was
        // sent since the last one.
        std::vector<std::pair<uint32_t, int>> out;
        for (const auto& block : transport.TakeSent()) {
            const WireReader r(block.bytes.data(), block.bytes.size());
            // A message with nothing after its first four bytes gives -1, which no byte can equal,
            // so it is not mistaken for code 0.
            out.emplace_back(static_cast<uint32_t>(r.Get(kMessageTypeField)), block.bytes.size() > 4 ? block.bytes[4] : -1);
        }
        return out;
    }
};
}  // namespace

// Local pause codes: 0 and 255 assign, 1..8 set, codes above 8 clear by AND;
// the pause command (1 / 254) changes both masks. Each goes to the peer as
// HM_PAUSE (host) or JM_PAUSE (joiner); nothing outside a network game or
// without the link.
TEST(NetSession, LocalPauseCodes) {
    SessionFixture host(true);
    // Both masks start with every bit set; the test has to assign 0 before the codes can be
    // followed bit by bit.
    EXPECT_EQ(host.session.LocalPauseMask(), 0xFF);
    EXPECT_EQ(host.session.PeerPauseMask(), 0xFF);
    struct Case {
        int code;
        uint8_t local, peer;
    };
    host.session.SetPauseMasks(0, 0);
    // The cases run in sequence on one session, so each expected mask follows from the row before.
    // Local goes 1, then 1|4 = 5, 5|8 = 13, 13&251 = 9, 9&254 = 8 and 8&247 = 0. Only 1 and 254
    // touch the peer mask. Moving or adding a row changes the values below it.
    const Case cases[] = {{1, 1, 1}, {4, 5, 1}, {8, 13, 1}, {251, 9, 1}, {254, 8, 0}, {247, 0, 0}, {255, 255, 0}, {0, 0, 0}};
    for (const Case& c : cases) {
        host.session.SetPauseCode(c.code, false);
        EXPECT_EQ(host.session.LocalPauseMask(), c.local) << c.code;
        EXPECT_EQ(host.session.PeerPauseMask(), c.peer) << c.code;
        const auto sent = host.Sent();
        ASSERT_EQ(sent.size(), 1u) << c.code;
        EXPECT_EQ(sent[0], std::make_pair(uint32_t{HM_PAUSE}, c.code));
    }
    EXPECT_TRUE(host.effects.log.empty());

    // The abort banner after a Yes: on the joiner only.
    SessionFixture joiner(false);
    joiner.session.SetPauseCode(247, true);
    EXPECT_EQ(joiner.effects.log, std::vector<std::string>{"banner Aborting. Please Wait..."});
    EXPECT_EQ(joiner.Sent(), (std::vector<std::pair<uint32_t, int>>{{JM_PAUSE, 247}}));
    host.session.SetPauseCode(247, true);
    EXPECT_EQ(host.effects.log.size(), 0u);
    // Drops the message from code 247, so that the last check of this test sees only what is sent
    // after the network game ends.
    host.Sent();

    joiner.transport.SetLinkStatus(2);
    joiner.session.SetPauseCode(1, false);
    EXPECT_TRUE(joiner.Sent().empty()) << "no link";
    // The host still has its link and the joiner above was still in a network game, so each
    // condition has to stop the message alone.
    host.effects.networkGame = false;
    host.session.SetPauseCode(1, false);
    EXPECT_TRUE(host.Sent().empty()) << "no network game";
}

// The peer's pause codes, once both players have begun the battle.
TEST(NetSession, PeerPauseCodes) {
    // One peer code applied to given masks, with the masks and the exact effects expected
    // afterwards.
    struct Case {
        const char* what;
        uint8_t local, peer;  // masks before
        int code;
        uint8_t localAfter, peerAfter;
        std::vector<std::string> effects;
    };
    // Codes 1 and 254 change both masks; the popup opens only if the local bit was clear. Codes 2,
    // 4 and 8 and their complements change the peer mask alone: 1|8 = 9, 5&251 = 1, 10&247 = 2.
    // The clock restarts when clearing a bit leaves both masks 0, so 5 and 1 turning into 4 and 0
    // keep it stopped. The banner stays while another reason that shows one remains, as with 10
    // turning into 2. Unlike a local code, 16 clears nothing.
    const std::vector<Case> cases = {
        {"pause command", 0, 0, 1, 1, 1, {"popup"}},
        {"pause command, already paused here", 1, 0, 1, 1, 1, {}},
        {"pause command cleared, both free", 1, 1, 254, 0, 0, {"start clock", "close popup"}},
        {"pause command cleared, local reason left", 5, 1, 254, 4, 0, {"close popup"}},
        {"peer inactive", 0, 0, 2, 0, 2, {"stop clock", "end pointer mode", "banner #19529"}},
        {"peer in options", 0, 0, 4, 0, 4, {"stop clock", "end pointer mode", "banner #2016"}},
        {"peer asks a question", 0, 1, 8, 0, 9, {"stop clock", "end pointer mode", "banner #19529"}},
        {"peer active again", 0, 2, 253, 0, 0, {"hide banner", "start clock"}},
        {"peer options closed, command pause stays", 0, 5, 251, 0, 1, {"hide banner"}},
        {"peer question answered, inactive stays", 0, 10, 247, 0, 2, {}},
        {"assign 0", 3, 7, 0, 3, 0, {}},
        {"unknown code", 3, 7, 16, 3, 7, {}},
    };
    for (const Case& c : cases) {
        SessionFixture f(false);
        f.session.SetLocalBegan(true);
        f.session.SetPeerBegan(true);
        f.session.SetPauseMasks(c.local, c.peer);
        f.session.ApplyPeerPauseCode(c.code);
        EXPECT_EQ(f.session.LocalPauseMask(), c.localAfter) << c.what;
        EXPECT_EQ(f.session.PeerPauseMask(), c.peerAfter) << c.what;
        EXPECT_EQ(f.effects.log, c.effects) << c.what;
        // Applying a peer's code must not send one back, or the two machines could keep answering
        // each other.
        EXPECT_TRUE(f.Sent().empty()) << c.what;
    }
    // Before both have begun, during deployment or without the link: nothing.
    for (int gate = 0; gate < 4; ++gate) {
        SessionFixture f(true);
        // Each round closes one condition and leaves the other three open: 0 the local start, 1
        // the peer's start, 2 the battle phase, 3 the link. Code 2 would otherwise set the peer
        // mask to 2, stop the clock and show a banner, as in the table above.
        f.session.SetLocalBegan(gate != 0);
        f.session.SetPeerBegan(gate != 1);
        f.effects.battlePhase = gate != 2;
        if (gate == 3) f.transport.SetLinkStatus(2);
        f.session.SetPauseMasks(0, 0);
        f.session.ApplyPeerPauseCode(2);
        EXPECT_EQ(f.session.PeerPauseMask(), 0) << gate;
        EXPECT_TRUE(f.effects.log.empty()) << gate;
    }
}

// The game speed: the host announces a changed setting once, with its note;
// a setting outside 0..2 changes nothing; the joiner takes the host's code.
TEST(NetSession, GameSpeed) {
    SessionFixture host(true);
    EXPECT_EQ(host.session.GameSpeed(), 1.0f);
    EXPECT_TRUE(host.Sent().empty()) << "no change, nothing sent";
    host.effects.speedSetting = 2;
    // Reading the speed is what notices the new setting: this call itself sends the message and
    // writes the note. Settings 0, 1 and 2 stand for the factors 1, 2 and 4.
    EXPECT_EQ(host.session.GameSpeed(), 4.0f);
    EXPECT_EQ(host.Sent(), (std::vector<std::pair<uint32_t, int>>{{HM_GAME_SPEED, 2}}));
    EXPECT_EQ(host.effects.log, std::vector<std::string>{"note #2092 24"});
    // Neither this repeated read nor the one with setting 3 may announce anything; both are
    // covered by the empty queue and the unchanged log size below.
    EXPECT_EQ(host.session.GameSpeed(), 4.0f);
    host.effects.speedSetting = 3;
    EXPECT_EQ(host.session.GameSpeed(), 4.0f);
    EXPECT_TRUE(host.Sent().empty());
    EXPECT_EQ(host.effects.log.size(), 1u);

    SessionFixture joiner(false);
    joiner.effects.speedSetting = 1;
    // The fixture has already run Init with setting 0, so it runs again to pick up setting 1.
    joiner.session.Init();
    EXPECT_EQ(joiner.session.GameSpeed(), 2.0f) << "the joiner starts from its setting";
    joiner.session.ApplyGameSpeedCode(1);
    EXPECT_TRUE(joiner.effects.log.empty()) << "the factor in use: no note";
    joiner.session.ApplyGameSpeedCode(0);
    // The joiner's own setting is still 1, which would mean factor 2; the host's code takes
    // precedence over it.
    EXPECT_EQ(joiner.session.GameSpeed(), 1.0f);
    joiner.session.ApplyGameSpeedCode(7);
    EXPECT_EQ(joiner.session.GameSpeed(), 1.0f);
    EXPECT_EQ(joiner.effects.log, std::vector<std::string>{"note #2090 24"});
    EXPECT_TRUE(joiner.Sent().empty());
}

// The version check: the text with up to 7 characters of the override
// folder, compared without regard to case; a mismatch names the host's text
// first on either machine; a new link-up forgets the previous peer's text.
TEST(NetSession, VersionCheck) {
    SessionFixture joiner(false);
    joiner.effects.overrideFolder = "Campaigns1";  // 10 characters
    EXPECT_EQ(joiner.session.VersionText(), "6.0.0.2 2015.05.05.01 Campaig");
    joiner.session.SendVersion();
    const auto sent = joiner.transport.TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].bytes.size(), 60u);
    const WireReader r(sent[0].bytes.data(), 60);
    EXPECT_EQ(r.Get(kMessageTypeField), JM_VERSION);
    EXPECT_EQ(r.Text(version_message::text), "6.0.0.2 2015.05.05.01 Campaig");

    // Builds a peer's version message in a zeroed buffer, so only option entry 3 can differ from
    // 0. It serves the host's checks too, because OnPeerVersion is called directly and no dispatch
    // by type takes place.
    auto versionMessage = [](const char* text, uint32_t option3) {
        std::vector<uint8_t> m(60);
        WireWriter w(m.data(), m.size());
        w.Put(kMessageTypeField, HM_VERSION);
        w.PutText(version_message::text, text);
        w.Put(version_message::options, option3, 3);
        return m;
    };
    EXPECT_FALSE(joiner.session.VersionReceived());
    const std::vector<uint8_t> same = versionMessage("6.0.0.2 2015.05.05.01 CAMPAIG", 0);
    joiner.session.OnPeerVersion(same.data(), same.size());
    EXPECT_TRUE(joiner.session.VersionReceived());
    EXPECT_TRUE(joiner.session.CheckPeerVersion()) << "case is no difference";
    EXPECT_TRUE(joiner.effects.log.empty());

    joiner.session.ClearPeerVersion();
    EXPECT_FALSE(joiner.session.VersionReceived());
    EXPECT_EQ(joiner.session.PeerVersionText(), "");
    const std::vector<uint8_t> other = versionMessage("6.0.0.1", 5);
    joiner.session.OnPeerVersion(other.data(), other.size());
    EXPECT_FALSE(joiner.session.CheckPeerVersion());
    // The options warning comes before the one about the text. The host's case below, with option
    // value 0, gets the text warning alone.
    EXPECT_EQ(joiner.effects.log, (std::vector<std::string>{"warning #2093#2097#2100",
                                                           "warning #19565(6.0.0.1)(6.0.0.2 2015.05.05.01 Campaig)"}));

    SessionFixture host(true);
    const std::vector<uint8_t> fromJoiner = versionMessage("6.0.0.1", 0);
    host.session.OnPeerVersion(fromJoiner.data(), fromJoiner.size());
    EXPECT_FALSE(host.session.CheckPeerVersion());
    // Without an override folder the version text still ends in its separating space, and the
    // expected string has to keep it.
    EXPECT_EQ(host.effects.log, std::vector<std::string>{"warning #19565(6.0.0.2 2015.05.05.01 )(6.0.0.1)"});

    // A version message too short for its options is not taken.
    SessionFixture late(true);
    // The buffer is whole and only the length passed is cut to 40 of 60 bytes, so the length alone
    // must make the session refuse it.
    late.session.OnPeerVersion(fromJoiner.data(), 40);
    EXPECT_FALSE(late.session.VersionReceived());
}

// Smaller state: the placed cell, the peer's readiness, the battle reset.
TEST(NetSession, PlacedCellPeerAndBattleReset) {
    SessionFixture joiner(false);
    struct Case {
        int x, y;
        uint16_t tile;
        uint8_t element;
    };
    // Tiles are 64 units wide and 20 to a row, each split into 4 by 4 elements of 16 units. For
    // (100, 120) the tile is 1*20 + 1 = 21; the rest within it is (36, 56), which is column 2, row
    // 3, so the element is 3*4 + 2 = 14. (63, 63) and (64, 0) lie on either side of a tile border.
    const Case cells[] = {{130, 70, 22, 0}, {100, 120, 21, 14}, {63, 63, 0, 15}, {64, 0, 1, 0}};
    for (const Case& c : cells) {
        joiner.session.RememberPlacedCell(c.x, c.y, 20);
        EXPECT_EQ(joiner.session.PlacedCellTile(), c.tile) << c.x << "," << c.y;
        EXPECT_EQ(joiner.session.PlacedCellElement(), c.element) << c.x << "," << c.y;
    }
    EXPECT_TRUE(joiner.session.IsPeerNotReady());
    // On the joiner readiness follows the acknowledge; the host below becomes ready through its
    // peer entry instead, without one.
    joiner.session.SetAcknowledged(true);
    EXPECT_FALSE(joiner.session.IsPeerNotReady());
    joiner.effects.networkGame = false;
    EXPECT_FALSE(joiner.session.IsPeerNotReady());

    SessionFixture host(true);
    EXPECT_EQ(host.session.Peer().name, "Bozo");
    EXPECT_EQ(host.session.Peer().destination, 2);
    EXPECT_TRUE(host.session.IsPeerNotReady());
    // Everything the reset should clear is first given a value other than its reset value, so no
    // later check can pass by default.
    host.session.Peer().battleLoaded = 1;
    host.session.Peer().flags = kPeerReady | kPeerStatePushed | kPeerBegan;
    host.session.Peer().pointedSide = 1;
    host.session.Peer().pointedTeam = 4;
    host.session.Peer().soldierCaches[1].assign(140, 1);
    host.session.SetLocalBegan(true);
    host.session.SetPeerBegan(true);
    host.session.SetWorldResetSent(true);
    host.session.hostTransferState = 3;
    EXPECT_FALSE(host.session.IsPeerNotReady());
    host.session.ResetBattleState();
    // The reset keeps the ready flag and drops the two that belong to one battle.
    EXPECT_EQ(host.session.Peer().flags, uint32_t{kPeerReady});
    EXPECT_EQ(host.session.Peer().battleLoaded, 0);
    // The reset values here are 255 and -1, so zeroing the peer entry would not be enough.
    EXPECT_EQ(host.session.Peer().pointedSide, 255);
    EXPECT_EQ(host.session.Peer().pointedTeam, -1);
    EXPECT_TRUE(host.session.Peer().soldierCaches[1].empty());
    EXPECT_FALSE(host.session.LocalBegan() || host.session.PeerBegan() || host.session.WorldResetSent());
    EXPECT_EQ(host.session.hostTransferState, 0);
    EXPECT_TRUE(host.session.Peer().link) << "the link stays";

    host.session.ClearNetPeerLink(0);
    const uint8_t ack[4] = {4, 0, 0, 0};
    // The transport's link is still up, so the refusal comes from the cleared peer entry.
    EXPECT_FALSE(host.session.SendToPeer(ack, -1)) << "no link, nothing sent";
    EXPECT_TRUE(host.Sent().empty());
}
