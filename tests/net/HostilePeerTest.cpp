// Hostile peers over loopback (127.0.0.1 only): small scripted peers that
// speak the frames and messages by hand and do what an honest peer never
// does. Every loop and wait here is bounded, and every peer stops by itself.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "battle/sim/BattleState.h"
#include "gfx/ColourTable.h"
#include "net/FramedConnection.h"
#include "net/GameMessages.h"
#include "net/GameTransport.h"
#include "net/JoinerMessages.h"
#include "net/NetFrames.h"
#include "net/NetMessageHooks.h"
#include "net/NetTransfer.h"
#include "NetRecordsFixture.h"
#include "../support/TestNetworkGame.h"
#include "platform/tcp.h"

namespace {
using namespace netfixture;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kLinkWaitMs = 5000;

int64_t MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A scripted peer: a bare socket that writes frames built by hand and reads
// only when told to (never, for a peer that stops reading).
struct ScriptedPeer {
    TcpSocket socket;

    bool Connect(uint16_t port) { return socket.Connect("127.0.0.1", port, kLinkWaitMs); }
    bool SendFrame(uint8_t type, uint32_t parameter, const std::vector<uint8_t>& payload) {
        std::array<uint8_t, kFrameBufferSize> frame;
        const size_t size = BuildFrame(frame, type, parameter, payload.data(), payload.size());
        return size != 0 && socket.SendAll(frame.data(), size, kLinkWaitMs);
    }
};

// `accept` runs on a thread of its own (it waits for the peer); the peer
// connects once the port is known.
template <typename Listener>
bool LinkScriptedPeer(Listener& listener, ScriptedPeer& peer, const std::function<bool()>& accept) {
    auto accepted = std::async(std::launch::async, accept);
    uint16_t port = 0;
    const auto start = Clock::now();
    while ((port = listener.ListeningPort()) == 0 && MsSince(start) < kLinkWaitMs) {
        if (accepted.wait_for(std::chrono::milliseconds(1)) == std::future_status::ready) return false;
    }
    if (port == 0) return false;
    const bool connected = peer.Connect(port);
    return accepted.get() && connected;
}

// A host whose game link is the direct link to a scripted peer, linked up,
// the peer ready.
struct LoopbackHost {
    NetSession session;
    NetPump pump;
    DirectGameLink link{1, 2};
    ScriptedPeer peer;
    explicit LoopbackHost(NetPumpEffects* effects) : pump(session, effects) {}
    bool Link() {
        if (!LinkScriptedPeer(link, peer, [&] { return link.Host(0, kLinkWaitMs, "127.0.0.1"); })) return false;
        session.SetTransport(&link);
        session.Init();
        session.SetHost(true);
        pump.NetGameLinkUp(2);
        session.SetLastLinkStatus(4);
        session.MarkPeerReady();
        return true;
    }
};

// ---- a joiner that floods the host and stops reading ----

// A connection whose peer never reads: no Send waits for it, and once the
// bytes cannot go out (the backlog over its limit, or waiting longer than
// the stall limit without once emptying) the link ends.
TEST(HostilePeerTest, PeerThatNeverReadsEndsTheLinkInsteadOfHoldingTheSender) {
    for (const bool stall : {false, true}) {
        SCOPED_TRACE(stall ? "stall limit" : "backlog limit");
        FramedConnection host;
        ScriptedPeer peer;
        ASSERT_TRUE(LinkScriptedPeer(host, peer, [&] { return host.ListenAndAccept(0, kLinkWaitMs, "127.0.0.1"); }));
        host.SetSendLimits(stall ? (8u << 20) : (64u << 10), stall ? 200 : 60000);
        std::array<uint8_t, kFrameBufferSize> frame;
        const size_t size = BuildFrame(frame, FRAME_TO_USER, 0, std::vector<uint8_t>(2000, 0x5A).data(), 2000);
        const auto start = Clock::now();
        int sent = 0;
        // The socket's own buffers take a few megabytes on loopback; then the
        // backlog grows. The stall case sends as a game does, a frame every
        // few milliseconds, so the backlog stays under its limit.
        for (; sent < 20000 && MsSince(start) < 8000; ++sent) {
            if (!host.Send(frame.data(), size)) break;
            if (stall && host.SendBacklog() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // The receive thread may be the one that ended it: the link is down.
        for (int i = 0; i < 200 && host.IsConnected(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_FALSE(host.IsConnected());
        EXPECT_TRUE(host.EndedBySend());
        EXPECT_FALSE(host.Send(frame.data(), size));
        EXPECT_EQ(host.SendBacklog(), 0u);
        // The old send waited 30 s for each frame that found the socket full.
        EXPECT_LT(MsSince(start), 8000) << sent << " frames";
    }
}

struct CountingPushes : NetReplicationHooks {
    NetPair& pair;
    int pushes = 0;
    explicit CountingPushes(NetPair& p) : pair(p) {}
    void PushFullState() override {
        ++pushes;
        pair.Push();
    }
};

struct PumpInBattle : StubPumpEffects {
    bool IsInBattle() override { return true; }
};

// 300 JM_CONTROL code 1 ("push the whole state") and then no more reading:
// the host makes its few pushes, refuses the rest, keeps running, and ends
// the link once its sends cannot go out.
TEST(HostilePeerTest, PushFloodFromAJoinerThatStopsReadingIsBoundedAndEndsTheLink) {
    NetPair pair;
    CurrentBattleState().session.inBattle = 1;
    PumpInBattle effects;
    LoopbackHost h(&effects);
    ASSERT_TRUE(h.Link());
    NetSession& session = h.session;
    NetPump& pump = h.pump;
    DirectGameLink& link = h.link;
    ScriptedPeer& peer = h.peer;
    link.Connection().SetSendLimits(256u << 10, 2000);
    // The pair's host battle, replicated through this host's session.
    pair.hostSession.SetTransport(&link);
    CountingPushes pushes(pair);
    JoinerMessageHandlers handlers(pump, nullptr, &pushes);
    handlers.Install();

    const std::vector<uint8_t> push = testnet::ControlMessage(JM_CONTROL, 1);
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(peer.SendFrame(FRAME_TO_USER, 0, push));
    const auto start = Clock::now();
    while (handlers.Refused(JoinerRefusal::PushRefused) + static_cast<uint32_t>(pushes.pushes) < 300 &&
           MsSince(start) < 10000) {
        pump.HostReceiveStep();
        link.WaitForGameData(5);
    }
    EXPECT_EQ(pushes.pushes, kMaxStatePushesPerBattle);
    EXPECT_EQ(handlers.Refused(JoinerRefusal::PushRefused), 300u - kMaxStatePushesPerBattle);

    // The host's passes go on sending (a bundle each); the peer reads
    // nothing, so the link ends instead of holding the host.
    std::vector<uint8_t> bundle(2000, 0);
    WireWriter(bundle.data(), bundle.size()).Put(kMessageTypeField, HM_NOOP);
    int passes = 0;
    while (passes < 20000 && session.SendToPeer(bundle.data(), static_cast<int>(bundle.size()))) ++passes;
    EXPECT_LT(passes, 20000);
    EXPECT_TRUE(link.Connection().EndedBySend());
    EXPECT_LT(MsSince(start), 10000);
    // The protocol hears of it as the peer leaving: the link is down.
    for (int i = 0; i < 100 && link.IsGameLinkUp(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(link.IsGameLinkUp());
    pair.hostSession.SetTransport(&pair.hostTransport);
    CurrentBattleState().session.inBattle = 0;
}

// ---- a host that plants files ----

namespace fs = std::filesystem;

struct PlayerFolders {
    PlayerFolders() {
        static int serial = 0;
        root = fs::temp_directory_path() / ("varnok-hostile-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        for (const char* sub : {"Temp", "Saved Games", "User Scenarios"}) fs::create_directories(root / sub);
    }
    ~PlayerFolders() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    TransferFolders Folders() const {
        const std::string base = root.string() + "/";
        return {base + "Temp/", base + "Saved Games/", base + "User Scenarios/"};
    }
    fs::path root;
};

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The set-up the hostile host's HM_GAME_SETUP left: it names the player's
// own saved game.
struct NamedSetup : NetTransferEffects {
    std::string SetupFileName() override { return "Village Skirmish"; }
    int SetupGameKind() override { return 1; }
};

// The host's side of a transfer, by hand: HM_TRANSFER_START, then chunks.
void SendTransfer(FramedConnection& host, uint8_t kind, const std::string& content) {
    std::vector<uint8_t> file;
    ASSERT_TRUE(PackTransferFile(kind, {content.begin(), content.end()}, &file));
    for (const auto& message : testnet::TransferMessages(kind, file))
        ASSERT_TRUE(host.SendFrame(FRAME_TO_USER, 0, message.data(), message.size()));
}

// Waits (bounded) for the joiner's next message of `type` on the scripted
// host's connection, answering what it reads with nothing.
bool WaitForJoinerMessage(FramedConnection& host, uint32_t type, int code = -1) {
    const auto start = Clock::now();
    std::array<uint8_t, kFrameBufferSize> frame;
    while (MsSince(start) < kLinkWaitMs) {
        if (!host.WaitForFrame(50)) continue;
        size_t size = frame.size();
        if (!host.Pop(frame.data(), size) || size < kFrameHeaderSize + 4) continue;
        const WireReader r(frame.data() + kFrameHeaderSize, size - kFrameHeaderSize);
        if (r.Get(kMessageTypeField) == type && (code < 0 || r.Get(control_message::code) == code)) return true;
    }
    return false;
}

struct JoinerOverLoopback {
    PlayerFolders folders;
    NamedSetup setup;
    StubPumpEffects effects;
    StubRecordEffects recordEffects;
    NetSession session;
    NetPump pump{session, &effects};
    NetRecordServices services{pump, folders.Folders(), &recordEffects, &setup};
    DirectGameLink link{2, 1};
    FramedConnection host;  // the scripted host

    bool Link() {
        auto accepted =
            std::async(std::launch::async, [&] { return host.ListenAndAccept(0, kLinkWaitMs, "127.0.0.1"); });
        uint16_t port = 0;
        const auto start = Clock::now();
        while ((port = host.ListeningPort()) == 0 && MsSince(start) < kLinkWaitMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const bool joined = port != 0 && link.Join("127.0.0.1", port, kLinkWaitMs);
        if (!accepted.get() || !joined) return false;
        InstallRecordServices(pump, services);
        effects.transfer = &services.Transfer();
        session.SetTransport(&link);
        session.Init();
        session.SetHost(false);
        session.SetLastLinkStatus(4);
        return true;
    }
    // Dispatches what has arrived, a few rounds (the frames are on loopback).
    void Receive() {
        for (int i = 0; i < 40; ++i) {
            pump.PumpNetworkGame();
            link.WaitForGameData(5);
        }
    }
};

// A host that names the player's saved game in its set-up and sends files
// nobody asked for: nothing of the player's is written or removed, nothing
// unrequested is unpacked (also not when the next transfer starts), and the
// file the joiner does ask for arrives under its private name.
TEST(HostilePeerTest, HostCannotPlantOrReplaceFilesOfTheJoiner) {
    JoinerOverLoopback j;
    ASSERT_TRUE(j.Link());
    const fs::path own = j.folders.root / "Saved Games/Village Skirmish";
    const fs::path ownScenario = j.folders.root / "User Scenarios/Village Skirmish";
    WriteText(own, "the player's own saved game");
    WriteText(ownScenario, "the player's own scenario");

    // Unrequested, mid-game: a saved game, then a scenario, then another
    // start (which unpacked the finished one before).
    SendTransfer(j.host, TRANSFER_SAVED_GAME, "planted game");
    SendTransfer(j.host, TRANSFER_USER_SCENARIO, "planted scenario");
    SendTransfer(j.host, TRANSFER_GAME_FILE, "planted file");
    j.Receive();
    EXPECT_EQ(j.services.Transfer().IgnoredTransfers(), 3u);
    EXPECT_EQ(ReadText(own), "the player's own saved game");
    EXPECT_EQ(ReadText(ownScenario), "the player's own scenario");
    EXPECT_FALSE(fs::exists(j.folders.root / ("Temp/" + std::string(kGameReceiveName))));
    EXPECT_TRUE(j.services.Transfer().LastDestination().empty());

    // The game file the joiner asks for (control 6) comes in its private
    // place; the host answers from a thread of its own.
    auto answer = std::async(std::launch::async, [&] {
        if (!WaitForJoinerMessage(j.host, JM_CONTROL, 6)) return false;
        SendTransfer(j.host, TRANSFER_SAVED_GAME, "the network game");
        return true;
    });
    EXPECT_TRUE(j.pump.NetRequestScenarioFile());
    EXPECT_TRUE(answer.get());
    const fs::path received = j.folders.root / ("Temp/" + std::string(kGameReceiveName));
    EXPECT_EQ(j.services.Transfer().LastDestination(), received.string());
    EXPECT_EQ(ReadText(received), "the network game");
    EXPECT_EQ(ReadText(own), "the player's own saved game");

    // After the wait a late copy is nobody's: ignored.
    SendTransfer(j.host, TRANSFER_SAVED_GAME, "late copy");
    j.Receive();
    EXPECT_EQ(ReadText(received), "the network game");
    EXPECT_EQ(j.services.Transfer().IgnoredTransfers(), 4u);
}

// The snapshot the joiner awaits once it has left for the battle arrives even
// before its wait starts, and only that: a saved game in between is ignored.
TEST(HostilePeerTest, TheJoinerTakesTheSnapshotItAwaitsAndNothingElse) {
    JoinerOverLoopback j;
    ASSERT_TRUE(j.Link());
    NetClearTrackedTeams(j.session);
    ASSERT_TRUE(WaitForJoinerMessage(j.host, JM_CLEAR_TRACKED));
    SendTransfer(j.host, TRANSFER_SAVED_GAME, "planted game");
    j.Receive();
    EXPECT_EQ(j.services.Transfer().IgnoredTransfers(), 1u);
    EXPECT_FALSE(j.services.Transfer().ReceiveComplete());
    // The snapshot, before the joiner's wait for it has started: taken.
    SendTransfer(j.host, TRANSFER_BATTLE_SNAPSHOT, "snapshot bytes");
    j.Receive();
    EXPECT_TRUE(j.services.Transfer().ReceiveComplete());
    EXPECT_EQ(j.services.Transfer().ReceivedKind(), TRANSFER_BATTLE_SNAPSHOT);
    EXPECT_EQ(j.services.Transfer().IgnoredTransfers(), 1u);
}

// ---- a joiner that stops answering ticks ----

struct BannerEffects : PumpInBattle {
    std::vector<std::string> banners;  // "show <text>" / "hide"
    bool IsBattlePhase() override { return true; }
    void ShowBanner(const std::string& text) override { banners.push_back("show " + text); }
    void HideBanner() override { banners.push_back("hide"); }
};

// The host's battle stops once more than 10 ticks are unanswered: the
// banner says it waits for the other player (it froze without a word), and
// goes once an answer comes.
TEST(HostilePeerTest, HostWaitingForTickAnswersSaysSo) {
    BannerEffects effects;
    LoopbackHost h(&effects);
    ASSERT_TRUE(h.Link());
    NetSession& session = h.session;
    NetPump& pump = h.pump;
    DirectGameLink& link = h.link;
    ScriptedPeer& peer = h.peer;
    session.SetLocalBegan(true);
    session.SetPeerBegan(true);
    session.SetPauseMasks(0, 0);
    for (int i = 0; i < 11; ++i) pump.SendTick();
    EXPECT_EQ(pump.PumpNetworkGame(), 0);
    EXPECT_EQ(pump.PumpNetworkGame(), 0);
    EXPECT_EQ(effects.banners, (std::vector<std::string>{"show #19531"}));
    std::vector<uint8_t> ack(8);
    WireWriter(ack.data(), ack.size()).Put(kMessageTypeField, JM_TICK_ACK);
    ASSERT_TRUE(peer.SendFrame(FRAME_TO_USER, 0, ack));
    int answer = 0;
    for (int i = 0; i < 200 && answer == 0; ++i) {
        link.WaitForGameData(5);
        answer = pump.PumpNetworkGame();
    }
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(effects.banners, (std::vector<std::string>{"show #19531", "hide"}));
}

// ---- a peer that repeats its version ----

struct WarningEffects : PumpInBattle {
    std::vector<std::string> warnings;
    void WarningBox(const std::string& text) override { warnings.push_back(text); }
};

// The options check (and its box) runs once per link: a peer sending its
// version again and again mid-game shows nothing more; a new link checks anew.
TEST(HostilePeerTest, VersionRepeatsWithinALinkAreIgnored) {
    WarningEffects effects;
    LoopbackHost h(&effects);
    ASSERT_TRUE(h.Link());
    NetSession& session = h.session;
    NetPump& pump = h.pump;
    DirectGameLink& link = h.link;
    ScriptedPeer& peer = h.peer;
    pump.SendTick();  // answered last, below
    std::vector<uint8_t> version(60);
    WireWriter w(version.data(), version.size());
    w.Put(kMessageTypeField, JM_VERSION);
    w.PutText(version_message::text, "other 1");
    w.Put(version_message::options, 1, 0);  // an option this machine lacks
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(peer.SendFrame(FRAME_TO_USER, 0, version));
    // A tick answer last: once it is counted, every version before it was handled.
    std::vector<uint8_t> ack(8);
    WireWriter(ack.data(), ack.size()).Put(kMessageTypeField, JM_TICK_ACK);
    ASSERT_TRUE(peer.SendFrame(FRAME_TO_USER, 0, ack));
    for (int i = 0; i < 400 && session.Peer().unacknowledgedTicks != 0; ++i) {
        pump.HostReceiveStep();
        link.WaitForGameData(5);
    }
    ASSERT_EQ(session.Peer().unacknowledgedTicks, 0);
    EXPECT_EQ(effects.warnings.size(), 1u);
    EXPECT_EQ(session.PeerVersionText(), "other 1");
    // The next link checks again.
    pump.NetGameLinkUp(2);
    ASSERT_TRUE(peer.SendFrame(FRAME_TO_USER, 0, version));
    for (int i = 0; i < 100 && !session.VersionReceived(); ++i) {
        link.WaitForGameData(5);
        pump.HostReceiveStep();
    }
    EXPECT_EQ(effects.warnings.size(), 2u);
}

// ---- a host's colour index on a joiner without a palette ----

// A headless joiner (battle_tool net-join) has no palette: the host's colour
// indices become fixed colours instead of failing the palette's assertion.
TEST(HostilePeerTest, ColourIndicesOnAJoinerWithoutAPalette) {
    FreePalette();
    ASSERT_FALSE(IsPaletteLoaded());
    NetRecordEffects effects;
    const struct {
        int index;
        uint16_t colour;
    } cases[] = {{0, 0xFFFF}, {77, 0x0000}, {255, 0x0000}, {256, 0xFFFF}, {-1, 0x0000}};
    for (const auto& c : cases) EXPECT_EQ(effects.ColourFromIndex(c.index), c.colour) << c.index;
}

// ---- someone else answering the direct link ----

// A connection to the host's direct link from an address other than the
// challenged opponent's is hung up on; the opponent's own is taken.
TEST(HostilePeerTest, DirectLinkTakesOnlyTheOpponentsAddress) {
    DirectGameLink link(1, 2);
    auto hosted = std::async(std::launch::async, [&] { return link.Host(0, kLinkWaitMs, nullptr, "127.0.0.1"); });
    uint16_t port = 0;
    const auto start = Clock::now();
    while ((port = link.ListeningPort()) == 0 && MsSince(start) < kLinkWaitMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_NE(port, 0);
    // The impostor: another loopback address.
    const int impostor = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(impostor, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, "127.0.0.2", &from.sin_addr);
    ASSERT_EQ(::bind(impostor, reinterpret_cast<sockaddr*>(&from), sizeof from), 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    ASSERT_EQ(::connect(impostor, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    // Hung up on: its read ends (bounded by a receive timeout).
    timeval wait{3, 0};
    ::setsockopt(impostor, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    char byte = 0;
    EXPECT_EQ(::recv(impostor, &byte, 1, 0), 0);
    ::close(impostor);
    EXPECT_EQ(hosted.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    // The opponent.
    ScriptedPeer opponent;
    ASSERT_TRUE(opponent.Connect(port));
    EXPECT_TRUE(hosted.get());
    EXPECT_TRUE(link.IsGameLinkUp());
    EXPECT_EQ(link.Connection().RefusedPeers(), 1u);
}

}  // namespace
