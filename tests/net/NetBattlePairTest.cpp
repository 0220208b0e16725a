// One network single battle (and one operation) fought by two processes:
// `battle_tool net-host` and `battle_tool net-join` over loopback (the host
// listens on a free port it writes to a file), each with a private home. Both must end with the same
// status, score and end clock, and the joiner must hold exactly what the host
// told it (the same replicated-state hash). The joiner's script holds
// hostile entries too, and the host must refuse each for its reason.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../net/lobby/LobbyStandIn.h"
#include "../support/ChildProcess.h"
#include "net/GameMessages.h"
#include "net/WireLayout.h"

namespace {
namespace fs = std::filesystem;
using testsupport::Child;

std::string Hex(const std::vector<uint8_t>& bytes) {
    std::string out;
    char b[4];
    for (uint8_t v : bytes) {
        std::snprintf(b, sizeof b, "%02x", v);
        out += b;
    }
    return out;
}

std::vector<std::string> Lines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// The lines that give a turn's place or a battle, in their order.
std::vector<std::string> TurnAndBattleLines(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.rfind("turn ", 0) == 0 || l.rfind("battle ", 0) == 0) out.push_back(l);
    return out;
}

// The value after `prefix` on the first line that starts with it ("" none).
std::string After(const std::vector<std::string>& lines, const std::string& prefix) {
    for (const std::string& l : lines)
        if (l.rfind(prefix, 0) == 0) return l.substr(prefix.size());
    return {};
}

// The message counts of a runner's count line (`sent`, `received`, `sent in
// bundles`, `received in bundles`: "TYPE:COUNT" pairs after the words) by type.
std::map<int, int> CountsOf(const std::vector<std::string>& lines, const std::string& words) {
    std::map<int, int> counts;
    for (const std::string& l : lines) {
        if (l.rfind(words + " ", 0) != 0 || l.size() <= words.size() + 1 ||
            !std::isdigit(static_cast<unsigned char>(l[words.size() + 1])))
            continue;
        std::istringstream in(l.substr(words.size()));
        int type = 0, count = 0;
        char colon = 0;
        while (in >> type >> colon >> count) counts[type] = count;
    }
    return counts;
}

int CountOf(const std::map<int, int>& counts, int type) {
    const auto it = counts.find(type);
    return it == counts.end() ? 0 : it->second;
}

class NetBattlePairTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("varnok-net-pair-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Tool() const { return std::string(VARNOK_TOOLS_DIR) + "/battle_tool"; }

    // Starts the host with `hostArgs` and, once it listens on the port it
    // writes to a file, the joiner with `joinerArgs` connected to it.
    // The players' names: Ann hosts, Bob joins. Each launch has fresh homes.
    void Launch(const std::vector<std::string>& hostArgs, const std::vector<std::string>& joinerArgs) {
        fs::remove_all(dir_ / "host-home");
        fs::remove_all(dir_ / "joiner-home");
        const fs::path portFile = dir_ / "port";
        fs::remove(portFile);
        std::vector<std::string> host{Tool(), "net-host", "--data", VARNOK_GAME_DIR, "--port", "0", "--port-file",
                                      portFile.string(), "--name", "Ann"};
        host.insert(host.end(), hostArgs.begin(), hostArgs.end());
        host_ = std::make_unique<Child>(host, dir_ / "host-home", dir_ / "host.out");
        ASSERT_TRUE(host_->Started());
        const int port = testsupport::WaitForPortFile(portFile);
        ASSERT_NE(port, 0) << "the host never listened";
        std::vector<std::string> joiner{Tool(), "net-join", "--data", VARNOK_GAME_DIR, "--connect",
                                        "127.0.0.1:" + std::to_string(port), "--name", "Bob"};
        joiner.insert(joiner.end(), joinerArgs.begin(), joinerArgs.end());
        joiner_ = std::make_unique<Child>(joiner, dir_ / "joiner-home", dir_ / "joiner.out");
        ASSERT_TRUE(joiner_->Started());
    }

    // Starts the host of the demo single battle and, once it listens, the
    // joiner with `script`.
    void Start(const std::string& script, int timeLimit) {
        const fs::path scriptFile = dir_ / "joiner.txt";
        std::ofstream(scriptFile) << script;
        Launch({"--scenario", "Village Skirmish", "--seed", "7", "--time-limit", std::to_string(timeLimit), "--arrive",
                "1,air,50", "--arrive", "1,mortar,50,4"},
               {"--script", scriptFile.string()});
    }

    // Starts both through the stand-in lobby: Ann hosts, Bob joins, each
    // with its password in a file and the ConnectPort given (the same port
    // links them directly; different ones leave them to the routing server).
    void StartLobby(int lobbyPort, int hostConnectPort, int joinerConnectPort, int connectTimeout, int timeLimit) {
        const fs::path scriptFile = dir_ / "joiner.txt";
        std::ofstream(scriptFile) << "0 begin\n";
        std::ofstream(dir_ / "ann.pw") << kAnnPassword << "\n";
        std::ofstream(dir_ / "bob.pw") << kBobPassword << "\n";
        const std::string lobby = "127.0.0.1:" + std::to_string(lobbyPort);
        const auto common = [&](const char* user, const char* opponent, int connectPort) {
            return std::vector<std::string>{"--lobby", lobby, "--user", user, "--opponent", opponent,
                                            "--password-file", (dir_ / (std::string(user) == "Ann" ? "ann.pw" : "bob.pw")).string(),
                                            "--connect-port", std::to_string(connectPort), "--connect-timeout",
                                            std::to_string(connectTimeout)};
        };
        std::vector<std::string> host{Tool(), "net-host", "--data", VARNOK_GAME_DIR, "--scenario", "Village Skirmish",
                                      "--seed", "7", "--time-limit", std::to_string(timeLimit)};
        for (const std::string& a : common("Ann", "Bob", hostConnectPort)) host.push_back(a);
        std::vector<std::string> joiner{Tool(), "net-join", "--data", VARNOK_GAME_DIR, "--script", scriptFile.string()};
        for (const std::string& a : common("Bob", "Ann", joinerConnectPort)) joiner.push_back(a);
        host_ = std::make_unique<Child>(host, dir_ / "host-home", dir_ / "host.out");
        joiner_ = std::make_unique<Child>(joiner, dir_ / "joiner-home", dir_ / "joiner.out");
        ASSERT_TRUE(host_->Started());
        ASSERT_TRUE(joiner_->Started());
    }
    // Waits (at most 90 s) until the host has printed "both began".
    bool WaitForBothBegan() {
        for (int i = 0; i < 9000; ++i) {
            for (const std::string& l : Lines(dir_ / "host.out"))
                if (l == "both began") return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Kills the joiner mid-battle: the host ends the battle as abandoned
    // (exit code 3) after one peer-left box.
    void ExpectKilledJoinerReported() {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        joiner_->Kill();
        const int code = host_->Wait(10);
        const auto lines = Lines(dir_ / "host.out");
        std::string text;
        for (const auto& l : lines) text += l + "\n";
        EXPECT_EQ(code, 3) << text;
        EXPECT_NE(std::find(lines.begin(), lines.end(), "battle abandoned"), lines.end()) << text;
        EXPECT_NE(std::find(lines.begin(), lines.end(), "peer left box 1"), lines.end()) << text;
    }
    // Both processes' ends: the host's exit code within 120 s, the joiner's
    // 30 s after, their output lines and the two together for a message.
    struct Ended {
        std::pair<int, int> codes{-1, -1};
        struct {
            std::vector<std::string> host, joiner;
            std::string both;
        } output;
    };
    Ended WaitForBoth() {
        Ended e;
        // A pair whose start failed (the host never listened) has no joiner.
        e.codes.first = host_ ? host_->Wait(120) : -1;
        e.codes.second = joiner_ ? joiner_->Wait(30) : -1;
        e.output.host = Lines(dir_ / "host.out");
        e.output.joiner = Lines(dir_ / "joiner.out");
        for (const auto& l : e.output.host) e.output.both += "host: " + l + "\n";
        for (const auto& l : e.output.joiner) e.output.both += "joiner: " + l + "\n";
        return e;
    }
    // Both machines passed the same turn and battle points, each starting
    // with its line of `expected`.
    static void ExpectBothAtSteps(const Ended& e, const std::vector<std::string>& expected) {
        const std::vector<std::string> hostSteps = TurnAndBattleLines(e.output.host);
        EXPECT_EQ(hostSteps, TurnAndBattleLines(e.output.joiner)) << e.output.both;
        ASSERT_EQ(hostSteps.size(), expected.size()) << e.output.both;
        for (size_t i = 0; i < hostSteps.size(); ++i) EXPECT_EQ(hostSteps[i].rfind(expected[i], 0), 0u) << hostSteps[i];
    }
    static constexpr const char* kAnnPassword = "ann's pass & #1";
    static constexpr const char* kBobPassword = "bob%20secret";

    fs::path dir_;
    std::unique_ptr<Child> host_, joiner_;
};

// The hostile entries, as raw bytes: a facing with side 7, a placement cut
// short, and an order node that counts 30 waypoints.
std::string HostileRawEntries() {
    std::vector<uint8_t> facing(8, 0);
    WireStore(facing.data(), 4, WireOrder::Little, JM_TEAM_FACING);
    facing[jm_team_facing::side.offset] = 7;
    facing[jm_team_facing::facing.offset] = 2;
    std::vector<uint8_t> cut(6, 0);
    WireStore(cut.data(), 4, WireOrder::Little, JM_PLACE_TEAM);
    std::vector<uint8_t> node(100 + 30 * 8, 0);
    WireStore(node.data(), 4, WireOrder::Little, JM_ORDER_NODE);
    WireStore(node.data() + order_node::waypointCount.offset, 4, WireOrder::Little, 30);
    return "0 raw " + Hex(facing) + "\n0 raw " + Hex(cut) + "\n0 raw " + Hex(node) + "\n";
}
}  // namespace

TEST_F(NetBattlePairTest, BothProcessesEndTheBattleAlikeAndTheHostRefusesTheHostileEntries) {
    // The demo single battle: the joiner plays side 1, whose air support and
    // mortar (4 rounds) arrive at clock 50.
    const std::string script =
        "0 place 1 1 2570 5\n"
        "0 facing 1 2 4\n"
        "0 board 1 1 6\n"
        "0 dismount 1 1\n"
        "0 move 1 2 20 20\n"
        "# hostile: a host team's placement and order\n"
        "0 place 0 1 828 5\n"
        "0 move 0 1 10 10\n" +
        HostileRawEntries() +
        "0 chat hello from the joiner\n"
        "0 begin\n"
        "60 mortar 1000 1000\n"
        "100 air 1200 1200 10\n"
        "# hostile: a second air strike\n"
        "110 air 1200 1300 10\n"
        "150 fire 1 7 5 5\n"
        "200 move 1 1 15 20\n";
    Start(script, 600);
    const Ended e = WaitForBoth();
    const auto& [host, joiner, both] = e.output;
    ASSERT_EQ(e.codes, (std::pair{0, 0})) << both;
    EXPECT_NE(After(host, "result "), "") << both;
    EXPECT_EQ(After(host, "result "), After(joiner, "result ")) << both;
    EXPECT_EQ(After(host, "end clock "), After(joiner, "end clock ")) << both;
    EXPECT_NE(After(host, "replicated-hash "), "none") << both;
    EXPECT_EQ(After(host, "replicated-hash "), After(joiner, "replicated-hash ")) << both;
    // The campaign data after the battle: every message the joiner counts on
    // came and was applied; the host sent them with its start and end marker.
    int applied = -1, total = -2, ignored = -1, refused = -1, sent = -1;
    ASSERT_EQ(std::sscanf(After(joiner, "campaign-data done ").c_str(), "applied %d of %d ignored %d rosters refused %d",
                          &applied, &total, &ignored, &refused),
              4)
        << both;
    EXPECT_EQ(applied, total) << both;
    EXPECT_EQ(ignored, 0) << both;
    EXPECT_EQ(refused, 0) << both;
    ASSERT_EQ(std::sscanf(After(host, "campaign-data sent ").c_str(), "%d", &sent), 1) << both;
    EXPECT_EQ(sent, total + 2) << both;
    // A host team's placement, a facing with side 7 and a host team's order
    // (wrong side); the second air strike (support unavailable).
    EXPECT_EQ(After(host, "refused total "), "4") << both;
    EXPECT_EQ(After(host, "wrong side "), "3") << both;
    EXPECT_EQ(After(host, "support unavailable "), "1") << both;
    EXPECT_EQ(After(host, "dropped short "), "1") << both;
    EXPECT_EQ(After(host, "dropped count out of range "), "1") << both;
    // Each machine names the other's player from the link's start to the end.
    EXPECT_EQ(After(host, "opponent "), "Bob") << both;
    EXPECT_EQ(After(joiner, "opponent "), "Ann") << both;
    EXPECT_EQ(After(host, "opponent at the end "), "Bob") << both;
    EXPECT_EQ(After(joiner, "opponent at the end "), "Ann") << both;
}

// What the host's player does and what its view draws reach the joiner, as
// do the joiner's flight: side 0's air support is there from the start and
// its player calls it on side 1's half-track at clock 1; the engineers (by
// the crossroads in this deployment) are ordered to fire on the north row's
// house at (17, 9), which their flame-thrower man sets burning; the host
// draws the battle (--view), where his flame jets fly; the joiner flees at 150.
// The host's events travel in its bundles, which the runners count by type.
TEST_F(NetBattlePairTest, TheHostsAirCallFlameJetsAndFireAndTheJoinersFlightReachTheOtherMachine) {
    const fs::path scriptFile = dir_ / "joiner.txt";
    std::ofstream(scriptFile) << "0 begin\n150 flee\n";
    Launch({"--scenario", "Village Skirmish", "--seed", "7", "--time-limit", "600", "--arrive", "0,air,0", "--air",
            "1,3552,3168", "--order", "0,2,3,17,9", "--view"},
           {"--script", scriptFile.string()});
    const Ended e = WaitForBoth();
    const auto& [host, joiner, both] = e.output;
    ASSERT_EQ(e.codes, (std::pair{0, 0})) << both;
    // Side 1 fled: its able soldiers surrendered (result 4 + side).
    EXPECT_EQ(After(host, "result "), "5 score 0") << both;
    EXPECT_EQ(After(joiner, "result "), "5 score 0") << both;
    EXPECT_EQ(After(host, "replicated-hash "), After(joiner, "replicated-hash ")) << both;
    const std::map<int, int> sent = CountsOf(host, "sent");
    const std::map<int, int> bundled = CountsOf(host, "sent in bundles");
    // The flight ends the battle: the host says so once, at once.
    EXPECT_EQ(CountOf(sent, HM_BATTLE_ENDED), 1) << both;
    // One call, one strike told; at least one flame jet and one fire.
    EXPECT_EQ(CountOf(bundled, HM_AIR_STRIKE), 1) << both;
    EXPECT_GE(CountOf(bundled, HM_FLYING_OBJECT), 1) << both;
    EXPECT_GE(CountOf(bundled, HM_EFFECT), 1) << both;
    // Every bundle the host sent, and every message in them, the joiner received.
    EXPECT_EQ(CountOf(CountsOf(joiner, "received"), HM_BUNDLE), CountOf(sent, HM_BUNDLE)) << both;
    EXPECT_EQ(CountsOf(joiner, "received in bundles"), bundled) << both;
}

// The demo operation for two turns, host and joiner each in its own process:
// the host's side crosses the river in the first turn's orders and the
// joiner's group holds in both turns' orders, each reaching the other
// machine through the order exchange (the shared state would differ else); the battle they bring is fought for
// real (to the time limit the host sets) after the battle-group hand-over;
// both debriefings continue to the second turn, whose orders go through the
// exchange too, and whose battle both then go to (control 18 each way). At
// each point both machines print the same shared strategic state, and the
// battle left the same replicated state. Once more with a slow host, which
// reads the joiner's orders only a second and a half after it sent its own:
// the joiner, which has the host's orders by then, stays until the host has
// ended the turn too.
TEST_F(NetBattlePairTest, AnOperationPlaysTwoTurnsWithBothMachinesInOneState) {
    const fs::path orders = dir_ / "orders.txt";
    std::ofstream(orders) << "turn 1\nmove 0 1\n";
    const fs::path joinerOrders = dir_ / "joiner-orders.txt";
    std::ofstream(joinerOrders) << "turn 1\nhold 2\nturn 2\nhold 2\n";
    for (const char* hold : {"0", "1500"}) {
        SCOPED_TRACE(std::string("host's hold after its orders ") + hold);
        Launch({"--scenario", "Data/Ops/River Crossing", "--seed", "7", "--time-limit", "600", "--turns", "2",
                "--orders", orders.string(), "--exchange-hold", hold},
               {"--turns", "2", "--orders", joinerOrders.string()});
        const Ended e = WaitForBoth();
        const auto& [host, joiner, both] = e.output;
        ASSERT_EQ(e.codes, (std::pair{0, 0})) << both;
        // The turn's place at each point; the hash groups follow.
        ExpectBothAtSteps(e, {
            "turn 1 orders elapsed 0 day 0 turn-of-day 0 pending 1 ",
            "battle 1 map 1 groups 1 2",
            "turn 2 begins elapsed 1 day 0 turn-of-day 1 pending 0 ",
            "turn 2 orders elapsed 1 day 0 turn-of-day 1 pending 1 ",
            "turn 2 ends at battle 2 map 1 groups 1 2",
        });
        EXPECT_EQ(After(host, "end clock "), "600") << both;
        EXPECT_NE(After(host, "replicated-hash "), "none") << both;
        EXPECT_EQ(After(host, "replicated-hash "), After(joiner, "replicated-hash ")) << both;
        EXPECT_EQ(After(host, "refused total "), "0") << both;
    }
}

// The joiner's side holds the bridge: the demo operation with the host on
// side 1, so that the joiner's side 0 brings the first turn's battle onto the
// crossing whose bridge its airborne troops hold. The joiner's player presses
// the demolition panel every 5 seconds from the start; each press the panel
// allows goes to the host (JM_CEASEFIRE), which makes the attempt and answers
// every one with the panel's state (HM_CEASEFIRE, in its bundles): refused
// ones with the next attempt's time, until the bridge is blown and that
// side's battle ends 100 tenths later with result 14 on both machines, each
// panel closed at the same time. The operation then goes on alike on both
// machines through the second turn, which has no battle due.
TEST_F(NetBattlePairTest, TheJoinersBridgeDemolitionIsTheHostsToMakeAndAnswer) {
    const fs::path orders = dir_ / "joiner-orders.txt";
    std::ofstream(orders) << "turn 1\nmove 0 1\n";
    const fs::path scriptFile = dir_ / "joiner.txt";
    {
        std::ofstream script(scriptFile);
        script << "0 begin\n";
        for (int clock = 100; clock <= 2400; clock += 50) script << clock << " demolish\n";
    }
    Launch({"--scenario", "Data/Ops/River Crossing", "--seed", "7", "--time-limit", "2500", "--turns", "2", "--side",
            "1"},
           {"--turns", "2", "--orders", orders.string(), "--script", scriptFile.string()});
    const auto panelLine = [](const std::vector<std::string>& lines) { return After(lines, "bridge panel "); };
    const Ended e = WaitForBoth();
    const auto& [host, joiner, both] = e.output;
    EXPECT_EQ(e.codes, (std::pair{0, 0})) << both;
    ASSERT_FALSE(panelLine(host).empty()) << both;
    ASSERT_FALSE(panelLine(joiner).empty()) << both;
    EXPECT_EQ(After(host, "battle 1 map "), "1 groups 1 2") << both;
    EXPECT_EQ(After(host, "result "), After(joiner, "result ")) << both;
    EXPECT_EQ(After(host, "end clock "), After(joiner, "end clock ")) << both;
    EXPECT_EQ(After(host, "replicated-hash "), After(joiner, "replicated-hash ")) << both;
    // The joiner's panel is the host's: side 0, the last attempt's time.
    EXPECT_EQ(panelLine(host), panelLine(joiner)) << both;
    int side = -1, active = -1;
    int32_t next = -1;
    ASSERT_EQ(std::sscanf(panelLine(host).c_str(), "side %d next %d active %d", &side, &next, &active), 3) << both;
    EXPECT_EQ(side, 0);
    // Whether an attempt blows the bridge depends on the zones the holder
    // keeps when the host makes it, so on the pass at which the request
    // arrives: on a loaded machine every attempt may come too late. Either
    // way both machines end alike.
    if (After(host, "result ").rfind("14 ", 0) != 0) {
        EXPECT_EQ(After(host, "result ").rfind("7 ", 0), 0u) << both;
        EXPECT_EQ(active, 1) << "held: the panel waits for the next attempt";
        EXPECT_GE(CountOf(CountsOf(joiner, "sent"), JM_CEASEFIRE), 2) << "a refusal's time let the next one go";
    } else {
        // Blown: side 0's ceasefire result, the end 100 tenths after the
        // blast, the panel closed. The battle's end leaves no battle due in
        // the next turn: both machines go through it (no set-up record is
        // awaited or sent) to the third's start.
        EXPECT_EQ(active, 0);
        EXPECT_LE(next + 100, std::atoi(After(host, "end clock ").c_str())) << both;
        const std::vector<std::string> steps{
            "turn 1 orders elapsed 0 day 0 turn-of-day 0 pending 1 ",
            "battle 1 map 1 groups 1 2",
            "turn 2 begins elapsed 1 day 0 turn-of-day 1 pending 0 ",
            "turn 2 orders elapsed 1 day 0 turn-of-day 1 pending 0 ",
            "turn 3 begins elapsed 2 day 1 turn-of-day 0 pending 0 ",
        };
        for (const auto* lines : {&host, &joiner}) {
            const std::vector<std::string> at = TurnAndBattleLines(*lines);
            ASSERT_EQ(at.size(), steps.size()) << both;
            for (size_t i = 0; i < at.size(); ++i) EXPECT_EQ(at[i].rfind(steps[i], 0), 0u) << at[i];
        }
        // The same shared state at each point; at the third turn's start
        // only its place, as each machine's reconnaissance there draws from
        // the shared table for its own side (the next order exchange brings
        // a new table).
        for (size_t i = 0; i + 1 < steps.size(); ++i)
            EXPECT_EQ(TurnAndBattleLines(host)[i], TurnAndBattleLines(joiner)[i]) << both;
    }
    // One answer for every request the panel let go, in the host's bundles.
    const int requests = CountOf(CountsOf(joiner, "sent"), JM_CEASEFIRE);
    EXPECT_GE(requests, 1) << both;
    EXPECT_EQ(CountOf(CountsOf(host, "received"), JM_CEASEFIRE), requests) << both;
    EXPECT_EQ(CountOf(CountsOf(host, "sent in bundles"), HM_CEASEFIRE), requests) << both;
    EXPECT_EQ(CountOf(CountsOf(joiner, "received in bundles"), HM_CEASEFIRE), requests) << both;
}

// The demo campaign for four turns without a battle (the moves it orders are
// refused): each turn's end advances on the host, whose save the joiner
// loads. The third turn is the second day's night and the fourth that day's
// first day turn, whose end both machines see through to the fifth turn's
// start; both print the same turn's place, the same night flag (the eighth
// of the flags) and the same shared groups at every point. Once more with a
// host slow to read the joiner's orders (most of a second).
TEST_F(NetBattlePairTest, ACampaignGoesIntoTheNightAndOutOfItAlikeOnBothMachines) {
    const fs::path orders = dir_ / "orders.txt";
    std::ofstream(orders) << "turn 1\nmove 0 2\nmove 1 2\nturn 2\nmove 0 2\n";
    for (const char* hold : {"0", "800"}) {
        SCOPED_TRACE(std::string("host's hold after its orders ") + hold);
        Launch({"--scenario", "Data/Campaign/Hollow Crossing", "--turns", "4", "--orders", orders.string(),
                "--exchange-hold", hold},
               {"--turns", "4"});
        const Ended e = WaitForBoth();
        const auto& [host, joiner, both] = e.output;
        ASSERT_EQ(e.codes, (std::pair{0, 0})) << both;
        ExpectBothAtSteps(e, {
            "turn 1 orders elapsed 0 day 0 turn-of-day 0 pending 0 flags 2 2 1 1 0 1 0 0 0 ",
            "turn 2 begins elapsed 1 day 0 turn-of-day 1 pending 0 flags 2 2 1 1 0 0 0 0 0 ",
            "turn 2 orders elapsed 1 day 0 turn-of-day 1 pending 0 flags 2 2 1 1 0 1 0 0 0 ",
            "turn 3 begins elapsed 2 day 1 turn-of-day 0 pending 0 flags 2 2 1 1 0 0 0 1 0 ",
            "turn 3 orders elapsed 2 day 1 turn-of-day 0 pending 0 flags 2 2 1 1 0 1 0 1 0 ",
            "turn 4 begins elapsed 3 day 1 turn-of-day 0 pending 0 flags 2 2 1 1 0 0 0 0 0 ",
            "turn 4 orders elapsed 3 day 1 turn-of-day 0 pending 0 flags 2 2 1 1 0 1 0 0 0 ",
            "turn 5 begins elapsed 4 day 1 turn-of-day 1 pending 0 flags 2 2 1 1 0 0 0 0 0 ",
        });
    }
}

// Either machine killed mid-battle: the other ends the battle as abandoned
// within a second (the peer-left box answered headless) and exits with 3.
TEST_F(NetBattlePairTest, APeerKilledMidBattleEndsTheOthersBattleAsAbandoned) {
    for (const bool killJoiner : {true, false}) {
        Start("0 begin\n", 30000);
        const fs::path watched = dir_ / (killJoiner ? "host.out" : "joiner.out");
        bool began = false;
        for (int i = 0; i < 6000 && !began; ++i) {
            for (const std::string& l : Lines(watched)) began = began || l == "both began";
            if (!began) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(began) << "the battle never began";
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Child& killed = killJoiner ? *joiner_ : *host_;
        Child& other = killJoiner ? *host_ : *joiner_;
        killed.Kill();
        const int code = other.Wait(10);
        const auto lines = Lines(watched);
        std::string text;
        for (const auto& l : lines) text += l + "\n";
        EXPECT_EQ(code, 3) << (killJoiner ? "host" : "joiner") << "\n" << text;
        // The other machine ends on the peer-left message, not on a timeout:
        // it exits within the wait above (a loaded machine makes any finer
        // wall-clock bound unreliable), with the abandoned battle and the box.
        bool abandoned = false, box = false;
        for (const std::string& l : lines) {
            abandoned = abandoned || l == "battle abandoned";
            box = box || l == "peer left box 1";
        }
        EXPECT_TRUE(abandoned) << text;
        EXPECT_TRUE(box) << text;
        host_.reset();
        joiner_.reset();
    }
}

// The same battle reached through the stand-in lobby: both create their
// accounts and log in, see each other, exchange one chat line (neither gets
// its own back), Ann challenges Bob, Bob's runner answers Yes and the link
// comes up directly; both end alike. No output holds a password, nor does
// any file either home holds.
TEST_F(NetBattlePairTest, TwoPlayersMeetInTheLobbyAndFightOverADirectLink) {
    LobbyStandIn lobby;
    ASSERT_GT(lobby.HttpPort(), 0);
    const int port = FreePort();
    StartLobby(lobby.HttpPort(), port, port, 5000, 300);
    const Ended e = WaitForBoth();
    const auto& [host, joiner, both] = e.output;
    ASSERT_EQ(e.codes, (std::pair{0, 0})) << both;
    // The ids follow the order the accounts were made in, which the two
    // processes race for.
    EXPECT_EQ(After(host, "logged in as ").rfind("Ann (id ", 0), 0u) << both;
    EXPECT_EQ(After(joiner, "logged in as ").rfind("Bob (id ", 0), 0u) << both;
    EXPECT_EQ(After(host, "users seen: "), "Ann, Bob") << both;
    EXPECT_EQ(After(joiner, "users seen: "), "Ann, Bob") << both;
    EXPECT_EQ(After(host, "chat line from "), "Bob: hello from Bob") << both;
    EXPECT_EQ(After(joiner, "chat line from "), "Ann: hello from Ann") << both;
    EXPECT_EQ(After(host, "chat line from Ann"), "") << both;
    EXPECT_EQ(After(joiner, "chat line from Bob"), "") << both;
    EXPECT_EQ(After(host, "challenged "), "Bob") << both;
    EXPECT_NE(std::find(joiner.begin(), joiner.end(), "challenge answered Yes"), joiner.end()) << both;
    EXPECT_EQ(After(host, "link "), "direct") << both;
    EXPECT_EQ(After(joiner, "link "), "direct") << both;
    EXPECT_NE(After(host, "result "), "") << both;
    EXPECT_EQ(After(host, "result "), After(joiner, "result ")) << both;
    EXPECT_EQ(After(host, "end clock "), After(joiner, "end clock ")) << both;
    EXPECT_NE(After(host, "replicated-hash "), "none") << both;
    EXPECT_EQ(After(host, "replicated-hash "), After(joiner, "replicated-hash ")) << both;
    // The passwords: in no output and in no file the runners wrote.
    for (const char* pw : {kAnnPassword, kBobPassword}) {
        EXPECT_EQ(both.find(pw), std::string::npos) << both;
        for (const char* home : {"host-home", "joiner-home"})
            for (const auto& e : fs::recursive_directory_iterator(dir_ / home)) {
                if (!e.is_regular_file()) continue;
                std::ifstream in(e.path(), std::ios::binary);
                const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                EXPECT_EQ(bytes.find(pw), std::string::npos) << e.path();
            }
    }
}

// Two different ConnectPort settings: the host listens on its own port and
// times out, the joiner's connect is refused, and both meet on the same one
// of the stand-in's three routing servers: ids 1 and 2 give (1 + 2) mod 3 =
// 0, the front of the reversed list, the server listed last. The joiner is
// then killed mid-battle: the routing server's FRAME_USER_LEFT gives the
// host the peer-left message (control 14).
TEST_F(NetBattlePairTest, DifferentConnectPortsLinkThroughTheRoutingServerWhichReportsAKilledJoiner) {
    LobbyStandIn lobby(3);
    ASSERT_GT(lobby.HttpPort(), 0);
    ASSERT_EQ(lobby.RoutingPorts().size(), 3u);
    StartLobby(lobby.HttpPort(), FreePort(), FreePort(), 1000, 30000);
    ASSERT_TRUE(WaitForBothBegan()) << "the battle never began";
    const auto hostLines = Lines(dir_ / "host.out");
    const auto joinerLines = Lines(dir_ / "joiner.out");
    EXPECT_EQ(After(hostLines, "link "), "routed");
    EXPECT_EQ(After(joinerLines, "link "), "routed");
    const std::string last = std::to_string(lobby.RoutingPorts()[2]);
    EXPECT_EQ(After(hostLines, "routing server port "), last);
    EXPECT_EQ(After(joinerLines, "routing server port "), last);
    ExpectKilledJoinerReported();
}

// The same on a direct link: the killed joiner's closed connection gives the
// host the peer-left message once.
TEST_F(NetBattlePairTest, AJoinerKilledOnADirectLobbyLinkIsReportedThroughTheClosedConnection) {
    LobbyStandIn lobby;
    ASSERT_GT(lobby.HttpPort(), 0);
    const int port = FreePort();
    StartLobby(lobby.HttpPort(), port, port, 5000, 30000);
    ASSERT_TRUE(WaitForBothBegan()) << "the battle never began";
    EXPECT_EQ(After(Lines(dir_ / "host.out"), "link "), "direct");
    EXPECT_EQ(After(Lines(dir_ / "joiner.out"), "link "), "direct");
    EXPECT_EQ(After(Lines(dir_ / "host.out"), "routing server port "), "");
    ExpectKilledJoinerReported();
}
