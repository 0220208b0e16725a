#include "net/NetTransfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "net/BattleSnapshot.h"
#include <zlib.h>
#include "NetRecordsFixture.h"

using netfixture::NetPair;
using netfixture::UnitsScope;

namespace {

namespace fs = std::filesystem;

struct Folders {
    Folders() {
        static int serial = 0;
        root = fs::temp_directory_path() / ("varnok-transfer-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        for (const char* sub : {"host/Temp", "host/Saved Games", "host/User Scenarios", "join/Temp", "join/Saved Games",
                                "join/User Scenarios"}) {
            fs::create_directories(root / sub);
        }
    }
    ~Folders() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    TransferFolders Of(const char* who) const {
        const std::string base = (root / who).string() + "/";
        return {base + "Temp/", base + "Saved Games/", base + "User Scenarios/"};
    }
    fs::path root;
};

std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
size_t FileCount(const fs::path& root) {
    size_t n = 0;
    for (const auto& e : fs::recursive_directory_iterator(root)) n += e.is_regular_file() ? 1 : 0;
    return n;
}

struct SetupEffects : NetTransferEffects {
    std::string fileName = "game.sav";
    bool userScenario = false;
    int gameKind = 1;
    std::string setPath;
    std::vector<int> progress;
    std::vector<std::string> failures;
    std::string SetupFileName() override { return fileName; }
    bool SetupIsUserScenario() override { return userScenario; }
    int SetupGameKind() override { return gameKind; }
    void SetSetupPath(const std::string& path) override { setPath = path; }
    // The banner as the pump's effects show it (none without one).
    const std::string* banner = nullptr;
    std::string BannerText() override { return banner != nullptr ? *banner : std::string(); }
    void ShowTransferProgress(int percent) override { progress.push_back(percent); }
    void TransferFailed(const std::string& reason) override { failures.push_back(reason); }
};

// An HM_TRANSFER_START of the kind and size given (no path).
std::array<uint8_t, 268> TransferStart(uint32_t kind, uint32_t size) {
    std::array<uint8_t, 268> m{};
    WireWriter w(m.data(), m.size());
    w.Put(kMessageTypeField, HM_TRANSFER_START);
    w.Put(hm_transfer_start::kind, kind);
    w.Put(hm_transfer_start::size, size);
    return m;
}

// A host and a joiner streaming over the linked pair, each with its own
// folders and transfer object.
struct TransferPair {
    TransferPair()
        : host(p.hostPump, p.host.Records(), folders.Of("host"), &hostSetup),
          joiner(p.joinerPump, p.joiner.Records(), folders.Of("join"), &joinerSetup) {
        host.InstallHandlers();
        joiner.InstallHandlers();
        p.hostEffects.transfer = &host;
        p.joinerEffects.transfer = &joiner;
    }
    // Runs host receive steps and joiner dispatches until both sides are idle.
    void Stream(int maxSteps = 5000) {
        for (int i = 0; i < maxSteps && (host.Sending() || p.joinerTransport.Pending() > 0); ++i) {
            {
                UnitsScope scope(p.hostUnits);
                p.hostPump.HostReceiveStep();
            }
            UnitsScope scope(p.joinerUnits);
            p.joinerPump.DispatchHostMessages();
        }
    }
    NetPair p;
    Folders folders;
    SetupEffects hostSetup;
    SetupEffects joinerSetup;
    NetTransfer host;
    NetTransfer joiner;
};

TEST(NetTransfer, PackedFilesUnpackToTheSameBytes) {
    std::mt19937 rng(7);
    std::vector<uint8_t> random(1 << 20);
    for (uint8_t& b : random) b = static_cast<uint8_t>(rng());
    const std::string text = "A saved game is mostly text and small numbers. A saved game is mostly text.";
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
    };
    const Case cases[] = {{"empty", {}}, {"1 MiB of random bytes", random}, {"text", {text.begin(), text.end()}}};
    for (const Case& c : cases) {
        std::vector<uint8_t> file;
        ASSERT_TRUE(PackTransferFile(TRANSFER_SAVED_GAME, c.data, &file)) << c.name;
        EXPECT_EQ(file[0], 1) << c.name;
        EXPECT_EQ(WireLoad(file.data() + 1, 4, WireOrder::Little), c.data.size()) << c.name;
        EXPECT_EQ(WireLoad(file.data() + 5, 4, WireOrder::Little), file.size() - 9) << c.name;
        uint8_t kind = 0;
        std::vector<uint8_t> back;
        ASSERT_TRUE(UnpackTransferFile(file, &kind, &back)) << c.name;
        EXPECT_EQ(kind, 1) << c.name;
        EXPECT_EQ(back, c.data) << c.name;
    }
    // Random bytes do not shrink: the packed file is larger than the data.
    std::vector<uint8_t> file;
    ASSERT_TRUE(PackTransferFile(TRANSFER_SAVED_GAME, random, &file));
    EXPECT_GT(file.size(), random.size());
}

TEST(NetTransfer, DamagedTransferFilesAreRefused) {
    const std::string text = "hello hello hello hello";
    std::vector<uint8_t> good;
    ASSERT_TRUE(PackTransferFile(TRANSFER_USER_SCENARIO, {text.begin(), text.end()}, &good));
    struct Case {
        const char* name;
        size_t at;
        uint32_t value;
        int width;
    };
    const Case cases[] = {
        {"kind 0", 0, 0, 1},
        {"kind 5", 0, 5, 1},
        {"uncompressed above 64 MiB", 1, (64u << 20) + 1, 4},
        {"uncompressed one short of zlib's output", 1, static_cast<uint32_t>(text.size() - 1), 4},
        {"uncompressed one more than zlib's output", 1, static_cast<uint32_t>(text.size() + 1), 4},
        {"compressed beyond the file", 5, static_cast<uint32_t>(good.size()), 4},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        WireStore(bad.data() + c.at, static_cast<uint16_t>(c.width), WireOrder::Little, c.value);
        uint8_t kind = 0;
        std::vector<uint8_t> data;
        EXPECT_FALSE(UnpackTransferFile(bad, &kind, &data)) << c.name;
        EXPECT_TRUE(data.empty()) << c.name;
    }
    std::vector<uint8_t> header(good.begin(), good.begin() + 8);
    uint8_t kind = 0;
    std::vector<uint8_t> data;
    EXPECT_FALSE(UnpackTransferFile(header, &kind, &data));
}

TEST(NetTransfer, PlainBaseNamesOnly) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {{"game.sav", "game.sav"}, {"Saved Games\\game.sav", "game.sav"}, {"/etc/passwd", "passwd"},
                          {"..", ""},             {"a/..", ""},                     {"", ""},
                          {"dir/", ""},           {".", ""}};
    for (const Case& c : cases) EXPECT_EQ(PlainBaseName(c.in), c.out) << c.in;
    EXPECT_EQ(PlainBaseName(std::string(256, 'a')), "");
}

// The network game travels between private names in Temp: the host sends its
// own copy and the joiner keeps what arrives apart, so the players' saved
// games of the set-up's name are neither written over nor removed (one
// honest single battle used to delete "Saved Games/<name>" on both machines).
TEST(NetTransfer, ASavedGameTravelsUnderPrivateNamesAndLeavesThePlayersFilesAlone) {
    TransferPair t;
    std::mt19937 rng(3);
    std::vector<uint8_t> game(5000);
    for (uint8_t& b : game) b = static_cast<uint8_t>(rng());
    const std::vector<uint8_t> own(40, 'p');
    WriteFile(t.folders.root / "host/Saved Games/game.sav", own);
    WriteFile(t.folders.root / "join/Saved Games/game.sav", own);
    WriteFile(t.folders.root / "host/Temp/netGameSend.sav", game);
    {
        UnitsScope scope(t.p.hostUnits);
        ASSERT_TRUE(t.host.SendSavedGame());
    }
    EXPECT_EQ(t.p.hostSession.hostTransferState, 1);
    t.p.joinerSession.joinerTransferState = 1;
    t.p.joinerSession.joinerAwaitedTransfer = 1;
    // Before the start has arrived: no progress shown.
    {
        UnitsScope scope(t.p.joinerUnits);
        t.joiner.ProgressStep(1);
    }
    EXPECT_TRUE(t.joinerSetup.progress.empty());
    for (int i = 0; i < 3; ++i) {
        UnitsScope scope(t.p.hostUnits);
        t.p.hostPump.HostReceiveStep();
    }
    {
        UnitsScope scope(t.p.joinerUnits);
        t.p.joinerPump.DispatchHostMessages();
        t.joiner.ProgressStep(1);
    }
    ASSERT_EQ(t.joinerSetup.progress.size(), 1u);
    EXPECT_GT(t.joinerSetup.progress[0], 0);
    EXPECT_LT(t.joinerSetup.progress[0], 100);
    t.Stream();
    {
        UnitsScope scope(t.p.joinerUnits);
        t.joiner.ProgressStep(1);
    }
    EXPECT_EQ(t.joinerSetup.progress.back(), 100);
    EXPECT_EQ(t.p.joinerSession.joinerTransferState, 0);
    EXPECT_EQ(ReadFile(t.folders.root / "join/Temp/netGameRecv.sav"), game);
    EXPECT_EQ(t.joinerSetup.setPath, (t.folders.root / "join/Temp/netGameRecv.sav").string());
    EXPECT_FALSE(fs::exists(t.folders.root / "join/Temp/netTranRecv.adb"));
    EXPECT_EQ(ReadFile(t.folders.root / "join/Saved Games/game.sav"), own);
    // The host's completion: state 0, the transfer file and the single
    // battle's copy deleted, the player's saved game kept.
    {
        UnitsScope scope(t.p.hostUnits);
        t.host.CompletionStep(1);
    }
    EXPECT_EQ(t.p.hostSession.hostTransferState, 0);
    EXPECT_TRUE(t.p.hostPump.SavedGameSent());
    EXPECT_FALSE(fs::exists(t.folders.root / "host/Temp/netTranSend.adb"));
    EXPECT_FALSE(fs::exists(t.folders.root / "host/Temp/netGameSend.sav"));
    EXPECT_EQ(ReadFile(t.folders.root / "host/Saved Games/game.sav"), own);
}

TEST(NetTransfer, ASecondRequestWaitsForTheOpenTransfer) {
    TransferPair t;
    t.hostSetup.gameKind = 2;
    t.joinerSetup.fileName = "x.sav";
    std::mt19937 rng(5);
    std::vector<uint8_t> first(3000), second(10, 'b');
    for (uint8_t& b : first) b = static_cast<uint8_t>(rng());
    WriteFile(t.folders.root / "host/Saved Games/x.sav", first);
    WriteFile(t.folders.root / "host/User Scenarios/x.sav", second);
    {
        UnitsScope scope(t.p.hostUnits);
        ASSERT_TRUE(t.host.TransferFile((t.folders.root / "host/Saved Games/x.sav").string(), TRANSFER_SAVED_GAME));
        t.p.hostPump.HostReceiveStep();  // one chunk out
        ASSERT_TRUE(t.host.TransferFile((t.folders.root / "host/User Scenarios/x.sav").string(), TRANSFER_USER_SCENARIO));
        EXPECT_TRUE(t.host.Sending());
    }
    // The joiner asked for the game file: it comes whole; the scenario the
    // host streams right behind it was not asked for and is ignored (it used
    // to be unpacked when it started).
    t.p.joinerSession.joinerAwaitedTransfer = 1;
    t.Stream();
    EXPECT_FALSE(t.host.Sending());
    {
        UnitsScope scope(t.p.joinerUnits);
        t.joiner.ProgressStep(1);
    }
    EXPECT_EQ(ReadFile(t.folders.root / "join/Temp/netGameRecv.sav"), first);
    EXPECT_FALSE(fs::exists(t.folders.root / "join/Temp/netFileRecv.tmp"));
    EXPECT_EQ(FileCount(t.folders.root / "join"), 1u);
    EXPECT_EQ(t.joiner.Failures(), 0u);
    EXPECT_EQ(t.joiner.IgnoredTransfers(), 1u);
}

TEST(NetTransfer, BadStartsAndChunksWriteNothingAndEndTheWait) {
    struct Case {
        const char* name;
        uint8_t kind;
        uint32_t size;
        uint16_t chunkLength;
    };
    const Case cases[] = {
        {"kind 0", 0, 100, 10},
        {"kind 5", 5, 100, 10},
        // 64 MiB that did not shrink: 9 + compressBound(64 MiB) is the largest.
        {"above the largest transfer file", 1, 67129369, 10},
        {"chunk above 1024", 1, 5000, 1025},
        {"chunk beyond the expected size", 1, 100, 101},
    };
    for (const Case& c : cases) {
        TransferPair t;
        t.p.joinerSession.joinerTransferState = 1;
        t.p.joinerSession.joinerAwaitedTransfer = 1;
        const auto start = TransferStart(c.kind, c.size);
        uint8_t chunk[1032];
        WireWriter wc(chunk, sizeof chunk);
        wc.Put(kMessageTypeField, HM_TRANSFER_CHUNK);
        wc.Put(hm_transfer_chunk::number, 0);
        wc.Put(hm_transfer_chunk::length, c.chunkLength);
        UnitsScope scope(t.p.joinerUnits);
        t.joiner.OnTransferStart(start.data(), start.size());
        t.joiner.OnTransferChunk(chunk, sizeof chunk);
        EXPECT_EQ(t.joiner.Failures(), 1u) << c.name;
        EXPECT_EQ(t.p.joinerSession.joinerTransferState, 0) << c.name;
        EXPECT_FALSE(t.joiner.Receiving()) << c.name;
        EXPECT_EQ(FileCount(t.folders.root / "join"), 0u) << c.name;
    }
}

// A host repeating a bad start fills no log: every failure is counted, the
// first 16 reported.
TEST(NetTransfer, RepeatedFailuresAreCountedAndTheFirstFewReported) {
    TransferPair t;
    const auto start = TransferStart(9, 100);
    UnitsScope scope(t.p.joinerUnits);
    for (int i = 0; i < 1000; ++i) t.joiner.OnTransferStart(start.data(), start.size());
    EXPECT_EQ(t.joiner.Failures(), 1000u);
    EXPECT_EQ(t.joinerSetup.failures.size(), 16u);
}

// The host packs files of up to 64 MiB, and one that does not shrink grows
// by zlib's bound: the joiner takes every transfer file the host can make.
TEST(NetTransfer, TheJoinerTakesTheLargestFileTheHostPacks) {
    EXPECT_EQ(kMaxTransferFileBytes, 9u + compressBound(64u << 20));
    EXPECT_EQ(kMaxTransferFileBytes, 67129368u);
    TransferPair t;
    const auto start = TransferStart(1, 67129368u);
    t.p.joinerSession.joinerAwaitedTransfer = 1;
    UnitsScope scope(t.p.joinerUnits);
    t.joiner.OnTransferStart(start.data(), start.size());
    EXPECT_TRUE(t.joiner.Receiving());
    EXPECT_EQ(t.joiner.ExpectedBytes(), 67129368u);
    EXPECT_EQ(t.joiner.Failures(), 0u);
}

TEST(NetTransfer, ChunksOutOfOrderAreIgnored) {
    TransferPair t;
    const auto start = TransferStart(4, 20);
    uint8_t chunk[1032];
    WireWriter wc(chunk, sizeof chunk);
    wc.Put(kMessageTypeField, HM_TRANSFER_CHUNK);
    wc.Put(hm_transfer_chunk::number, 1);
    wc.Put(hm_transfer_chunk::length, 20);
    t.p.joinerSession.joinerAwaitedTransfer = 4;
    UnitsScope scope(t.p.joinerUnits);
    t.joiner.OnTransferStart(start.data(), start.size());
    t.joiner.OnTransferChunk(chunk, sizeof chunk);
    EXPECT_TRUE(t.joiner.DataArrived());
    EXPECT_EQ(t.joiner.ReceivedBytes(), 0u);
    wc.Put(hm_transfer_chunk::number, 0);
    t.joiner.OnTransferChunk(chunk, sizeof chunk);
    EXPECT_TRUE(t.joiner.ReceiveComplete());
}

// Whatever the set-up names, a received scenario goes to its private name in
// Temp; kind 3 leaves the set-up's path alone.
TEST(NetTransfer, KindThreeGoesToTempUnderItsPrivateNameWhateverTheSetupNames) {
    for (const char* name : {"../../escape.txt", "..", "scenario.txt"}) {
        TransferPair t;
        const std::vector<uint8_t> scenario(100, 's');
        WriteFile(t.folders.root / "host/scenario.txt", scenario);
        t.joinerSetup.fileName = name;
        t.p.joinerSession.joinerAwaitedTransfer = 2;
        {
            UnitsScope scope(t.p.hostUnits);
            ASSERT_TRUE(t.host.TransferFile((t.folders.root / "host/scenario.txt").string(), TRANSFER_GAME_FILE));
        }
        t.Stream();
        {
            UnitsScope scope(t.p.joinerUnits);
            EXPECT_TRUE(t.joiner.ReceiveTransferFile()) << name;
        }
        EXPECT_EQ(ReadFile(t.folders.root / "join/Temp/netFileRecv.tmp"), scenario) << name;
        EXPECT_EQ(FileCount(t.folders.root / "join"), 1u) << name;
        EXPECT_FALSE(fs::exists(t.folders.root / "escape.txt")) << name;
        EXPECT_TRUE(t.joinerSetup.setPath.empty()) << name;
    }
}

TEST(NetTransfer, SnapshotHoldsTheWeaponListTwiceAndReplaysOnTheJoiner) {
    NetPair p;
    std::vector<uint8_t> snapshot;
    {
        UnitsScope scope(p.hostUnits);
        snapshot = BuildBattleSnapshot(p.host.Records());
    }
    // 16 + side 0 (4 x 140 + 2 x 204 + 140 + 3 x 20) + side 1 (3 x 140 + 2 x 204 + 140 + 3 x 20) + 8.
    EXPECT_EQ(snapshot.size(), 16u + (560 + 408 + 140 + 60) + (420 + 408 + 140 + 60) + 8);
    const std::vector<uint8_t> header(snapshot.begin(), snapshot.begin() + 16);
    EXPECT_EQ(header, (std::vector<uint8_t>{4, 0, 3, 0, 2, 0, 2, 0, 3, 0, 2, 0, 1, 1, 3, 0}));
    const std::vector<uint8_t> trailer(snapshot.end() - 8, snapshot.end());
    EXPECT_EQ(trailer, (std::vector<uint8_t>{44, 1, 54, 1, 200, 0, 210, 0}));
    p.joinerRecordEffects.startMorale = {0, 0};
    {
        UnitsScope scope(p.joinerUnits);
        ASSERT_TRUE(LoadBattleSnapshot(p.joiner.Records(), snapshot.data(), snapshot.size()));
        EXPECT_EQ(WeaponInstanceCount(), 3);
        EXPECT_EQ(TeamSlotCount(0), 3);
        EXPECT_EQ(TeamsInUse(1), 2);
        EXPECT_STREQ(TeamAt(0, 1).data.name, "Team 0-1");
        EXPECT_STREQ(TeamAt(0, 2).data.name, "Unknown");  // a slot not in use stays empty
    }
    EXPECT_EQ(p.joinerRecordEffects.startMorale, (std::array<int16_t, 2>{300, 310}));
    EXPECT_EQ(p.joinerSession.RecordsApplied(), 7 + 4 + 2 + 6);
}

TEST(NetTransfer, TheSnapshotTravelsAndTheHostsWaitEndsWithTheAcknowledge) {
    TransferPair t;
    t.p.hostSession.SetLastLinkStatus(4);  // linked up already
    t.p.joinerSession.SetLastLinkStatus(4);
    {
        UnitsScope scope(t.p.hostUnits);
        ASSERT_TRUE(t.host.SendBattleSnapshot());
        EXPECT_EQ(t.p.hostSession.hostTransferState, 4);
        EXPECT_TRUE(t.host.WaitTransferSent(4));
    }
    EXPECT_EQ(t.p.hostSession.hostTransferState, 0);
    EXPECT_NE(t.p.hostSession.Peer().flags & kPeerStatePushed, 0u);
    EXPECT_FALSE(fs::exists(t.folders.root / "host/Temp/netTranSend.adb"));
    t.p.joinerSession.joinerTransferState = 4;
    t.p.joinerSession.joinerAwaitedTransfer = 4;
    {
        UnitsScope scope(t.p.joinerUnits);
        t.p.joinerPump.PumpNetworkGame();
        EXPECT_TRUE(t.joiner.SnapshotLoaded());
        EXPECT_EQ(SoldierCount(0), 4);
        EXPECT_STREQ(SoldierAt(1, 2).data.name, "Soldier 1-2");
    }
    EXPECT_EQ(t.p.joinerSession.joinerTransferState, 0);
    EXPECT_TRUE(t.p.joinerSession.Acknowledged());
}

TEST(NetTransfer, AHostFileThatCannotBeReadFailsAndEndsTheWaitWithoutSuccess) {
    TransferPair t;
    t.p.hostSession.SetLastLinkStatus(4);
    UnitsScope scope(t.p.hostUnits);
    EXPECT_FALSE(t.host.SendSavedGame());  // no such saved game
    EXPECT_FALSE(t.p.hostPump.NetWaitSavedGameSent());
    // Queued behind the open snapshot, then failing when its turn comes.
    WriteFile(t.folders.root / "host/Temp/netGameSend.sav", std::vector<uint8_t>(3000, 1));
    ASSERT_TRUE(t.host.SendBattleSnapshot());
    ASSERT_TRUE(t.host.SendSavedGame());
    fs::remove(t.folders.root / "host/Temp/netGameSend.sav");
    EXPECT_FALSE(t.p.hostPump.NetWaitSavedGameSent());
    EXPECT_EQ(t.host.Failures(), 2u);
    EXPECT_EQ(t.hostSetup.failures.size(), 2u);
    EXPECT_FALSE(t.host.Sending());
}

// Each queued request keeps its own completion: a saved game asked for while
// the snapshot streams (or the other way round) must not take the snapshot's
// acknowledge, nor the saved game's done mark, and a queued request that fails
// must not cut the open one's completion short.
TEST(NetTransfer, EachQueuedTransferRunsItsOwnCompletion) {
    struct Case {
        const char* name;
        bool snapshotFirst;
        bool savedGameMissing;  // the saved game is gone when its turn comes
        bool savedGameSent;
    };
    const Case cases[] = {
        {"saved game behind the snapshot", true, false, true},
        {"snapshot behind the saved game", false, false, true},
        {"a failing saved game behind the snapshot", true, true, false},
    };
    for (const Case& c : cases) {
        TransferPair t;
        t.hostSetup.gameKind = 2;  // keeps the saved game after sending
        t.p.hostSession.SetLastLinkStatus(4);
        t.p.joinerSession.SetLastLinkStatus(4);
        WriteFile(t.folders.root / "host/Temp/netGameSend.sav", std::vector<uint8_t>(5000, 7));
        {
            UnitsScope scope(t.p.hostUnits);
            if (c.snapshotFirst) {
                ASSERT_TRUE(t.host.SendBattleSnapshot()) << c.name;
                ASSERT_TRUE(t.host.SendSavedGame()) << c.name;
            } else {
                ASSERT_TRUE(t.host.SendSavedGame()) << c.name;
                ASSERT_TRUE(t.host.SendBattleSnapshot()) << c.name;
            }
            EXPECT_EQ(t.p.hostSession.hostTransferState, c.snapshotFirst ? 4 : 1) << c.name;
            if (c.savedGameMissing) fs::remove(t.folders.root / "host/Temp/netGameSend.sav");
            EXPECT_TRUE(t.host.WaitTransferSent(4)) << c.name;
            EXPECT_EQ(t.p.hostPump.NetWaitSavedGameSent(), c.savedGameSent) << c.name;
        }
        EXPECT_EQ(t.p.hostSession.hostTransferState, 0) << c.name;
        EXPECT_NE(t.p.hostSession.Peer().flags & kPeerStatePushed, 0u) << c.name;
        EXPECT_EQ(t.host.Failures(), c.savedGameMissing ? 1u : 0u) << c.name;
        EXPECT_FALSE(fs::exists(t.folders.root / "host/Temp/netTranSend.adb")) << c.name;
        const std::vector<uint32_t> types = t.p.PendingTypes();
        EXPECT_EQ(std::count(types.begin(), types.end(), uint32_t{HM_TRANSFER_START}), c.savedGameMissing ? 1 : 2)
            << c.name;
        EXPECT_EQ(std::count(types.begin(), types.end(), uint32_t{HM_ACK}), 1) << c.name;
    }
}

// The sends' banner: the text from before the first of two sends comes back
// when both are done, and none when none showed (the second send finds the
// first's banner, which is not the one to put back). A banner hidden or
// replaced while the file goes (the screen switched, or another notice came)
// is left as it stands: the text from before does not come back over a later
// screen.
TEST(NetTransfer, TheBannerFromBeforeTheSendsComesBack) {
    const struct Case {
        const char* before;
        int sends;
        const char* during;  // what another part shows meanwhile (null: nothing)
        const char* after;
    } cases[] = {
        {"", 1, nullptr, ""},
        {"", 2, nullptr, ""},
        {"Waiting for the other player", 1, nullptr, "Waiting for the other player"},
        {"Waiting for the other player", 2, nullptr, "Waiting for the other player"},
        {"Centring the view", 1, "", ""},
        {"Centring the view", 1, "Waiting for the other player", "Waiting for the other player"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.before + "\", sends " + std::to_string(c.sends) + ", during \"" +
                     (c.during != nullptr ? c.during : "-") + "\"");
        TransferPair t;
        t.hostSetup.gameKind = 2;
        t.hostSetup.banner = &t.p.hostEffects.banner;
        t.p.hostSession.SetLastLinkStatus(4);
        t.p.joinerSession.SetLastLinkStatus(4);
        WriteFile(t.folders.root / "host/Temp/netGameSend.sav", std::vector<uint8_t>(5000, 7));
        t.p.hostEffects.banner = c.before;
        UnitsScope scope(t.p.hostUnits);
        ASSERT_TRUE(t.host.SendSavedGame());
        EXPECT_EQ(t.p.hostEffects.banner, "#31230");
        if (c.sends == 2) ASSERT_TRUE(t.host.SendBattleSnapshot());
        if (c.sends == 2) EXPECT_TRUE(t.host.WaitTransferSent(4));
        if (c.during != nullptr) t.p.hostEffects.banner = c.during;
        EXPECT_TRUE(t.p.hostPump.NetWaitSavedGameSent());
        EXPECT_EQ(t.p.hostSession.hostTransferState, 0);
        EXPECT_EQ(t.p.hostEffects.banner, c.after);
    }
}

// A battle's teardown lets go of the transfers: nothing streams on without
// its completion, the waits end without success and no transfer file stays.
TEST(NetTransfer, AResetEndsEveryTransferWithoutItsCompletion) {
    TransferPair t;
    t.hostSetup.gameKind = 2;
    t.p.hostSession.SetLastLinkStatus(4);
    WriteFile(t.folders.root / "host/Temp/netGameSend.sav", std::vector<uint8_t>(5000, 7));
    {
        UnitsScope scope(t.p.hostUnits);
        ASSERT_TRUE(t.host.SendBattleSnapshot());
        ASSERT_TRUE(t.host.SendSavedGame());
        t.p.hostPump.HostReceiveStep();  // one chunk out
    }
    t.p.joinerSession.joinerAwaitedTransfer = 4;
    {
        UnitsScope scope(t.p.joinerUnits);
        t.p.joinerPump.DispatchHostMessages();
    }
    // The snapshot has come (or is coming); the saved game nobody asked for
    // behind it is ignored.
    ASSERT_TRUE(t.joiner.Receiving() || t.joiner.ReceiveComplete());
    t.p.joinerSession.joinerTransferState = 4;
    t.host.Reset();
    t.joiner.Reset();
    EXPECT_FALSE(t.host.Sending());
    EXPECT_FALSE(t.host.Pending(4));
    EXPECT_EQ(t.p.hostSession.hostTransferState, 0);
    EXPECT_EQ(t.p.joinerSession.joinerTransferState, 0);
    EXPECT_FALSE(t.joiner.Receiving());
    EXPECT_FALSE(t.joiner.ReceiveComplete());
    UnitsScope scope(t.p.hostUnits);
    EXPECT_FALSE(t.host.WaitTransferSent(4));
    EXPECT_FALSE(t.p.hostPump.NetWaitSavedGameSent());
    EXPECT_EQ(t.p.hostSession.Peer().flags & kPeerStatePushed, 0u);
    EXPECT_FALSE(fs::exists(t.folders.root / "host/Temp/netTranSend.adb"));
    EXPECT_FALSE(fs::exists(t.folders.root / "join/Temp/netTranRecv.adb"));
}

// A joiner repeating control 6 makes the host read, pack and stream the saved
// game once; a request for another file still queues.
TEST(NetTransfer, ARequestForAFileAlreadyOnItsWayIsDropped) {
    TransferPair t;
    t.hostSetup.gameKind = 2;
    t.p.hostSession.SetLastLinkStatus(4);
    WriteFile(t.folders.root / "host/Temp/netGameSend.sav", std::vector<uint8_t>(5000, 7));
    UnitsScope scope(t.p.hostUnits);
    ASSERT_TRUE(t.host.SendBattleSnapshot());
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(t.host.SendSavedGame());  // the first queues
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(t.host.SendBattleSnapshot());  // streaming already
    EXPECT_EQ(t.host.DroppedRequests(), 999u + 3u);
    EXPECT_TRUE(t.host.WaitTransferSent(4));
    EXPECT_TRUE(t.p.hostPump.NetWaitSavedGameSent());
    const std::vector<uint32_t> types = t.p.PendingTypes();
    EXPECT_EQ(std::count(types.begin(), types.end(), uint32_t{HM_TRANSFER_START}), 2);
}

// The joiner's file waits end true only when the file arrived and was
// written (and the snapshot loaded), never after a failed transfer.
TEST(NetTransfer, TheJoinersWaitsTellAFailedTransferFromADoneOne) {
    struct Case {
        const char* name;
        bool snapshot;          // else the saved game through NetRequestScenarioFile
        bool damaged;           // a snapshot that does not load / a saved game whose place is taken
        bool expected;
    };
    const Case cases[] = {
        {"the snapshot", true, false, true},
        {"a damaged snapshot", true, true, false},
        {"the saved game", false, false, true},
        {"a saved game that cannot be written", false, true, false},
    };
    for (const Case& c : cases) {
        TransferPair t;
        t.p.hostSession.SetLastLinkStatus(4);
        t.p.joinerSession.SetLastLinkStatus(4);
        const fs::path source = t.folders.root / "host/Temp/source.bin";
        if (c.snapshot) {
            UnitsScope scope(t.p.hostUnits);
            std::vector<uint8_t> snapshot = BuildBattleSnapshot(t.p.host.Records());
            if (c.damaged) snapshot.resize(snapshot.size() - 1);
            WriteFile(source, snapshot);
        } else {
            WriteFile(source, std::vector<uint8_t>(3000, 5));
            if (c.damaged) fs::create_directories(t.folders.root / "join/Temp/netGameRecv.sav");
        }
        // The joiner has asked (control 6, or left for the battle).
        t.p.joinerSession.joinerAwaitedTransfer = c.snapshot ? 4 : 1;
        {
            // The whole file waits in the joiner's queue before its wait runs.
            UnitsScope scope(t.p.hostUnits);
            ASSERT_TRUE(t.host.TransferFile(source.string(), c.snapshot ? TRANSFER_BATTLE_SNAPSHOT : TRANSFER_SAVED_GAME))
                << c.name;
            while (t.host.Sending()) t.host.StepOutgoing();
        }
        UnitsScope scope(t.p.joinerUnits);
        const bool done = c.snapshot ? t.p.joinerPump.NetWaitForBattleSnapshot() : t.p.joinerPump.NetRequestScenarioFile();
        EXPECT_EQ(done, c.expected) << c.name;
        EXPECT_EQ(t.joiner.Failures(), c.expected ? 0u : 1u) << c.name;
    }
}

TEST(NetTransfer, DamagedSnapshotsChangeNothing) {
    NetPair p;
    std::vector<uint8_t> good;
    {
        UnitsScope scope(p.hostUnits);
        good = BuildBattleSnapshot(p.host.Records());
    }
    struct Case {
        const char* name;
        size_t at;
        uint16_t value;
        size_t cut;
    };
    const Case cases[] = {
        {"one byte short", 0, 4, 1},
        {"header only", 0, 4, good.size() - 16},
        {"negative soldiers", 0, 0xFFFF, 0},
        {"teams in use above the slots", 4, 4, 0},
        {"211 soldiers", 0, 211, 0},
        {"weapons above the table", 14, 500, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        WireStore(bad.data() + c.at, 2, WireOrder::Little, c.value);
        bad.resize(bad.size() - c.cut);
        UnitsScope scope(p.joinerUnits);
        EXPECT_FALSE(LoadBattleSnapshot(p.joiner.Records(), bad.data(), bad.size())) << c.name;
        EXPECT_EQ(SoldierCount(0), 0) << c.name;
    }
}

}  // namespace

// docs/formats.md carries the record traffic's layouts as the code prints
// them (tools/net_layouts --records).
#include <fstream>
#include <sstream>

TEST(NetRecordLayoutsDoc, FormatsPageMatchesTheCode) {
    std::ifstream in(std::string(VARNOK_SOURCE_DIR) + "/docs/formats.md");
    ASSERT_TRUE(in.good());
    std::stringstream text;
    text << in.rdbuf();
    const std::string page = text.str();
    const std::string begin = "<!-- net-records begin (tools/net_layouts --records) -->\n";
    const std::string end = "<!-- net-records end -->";
    const size_t from = page.find(begin);
    const size_t to = page.find(end);
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    EXPECT_TRUE(page.substr(from + begin.size(), to - from - begin.size()) == "\n" + NetRecordLayoutsMarkdown())
        << "docs/formats.md differs from the code: replace the part between the net-records markers with a blank line "
           "and the output of build-test/tools/net_layouts --records";
}
