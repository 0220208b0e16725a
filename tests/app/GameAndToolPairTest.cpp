// The game against battle_tool, both ways: this process is the game as a
// player starts it with the test link (VARNOK_TEST_LINK, taken on the main
// menu), its screens driven by clicks through the main loop; the other
// machine is `battle_tool net-host` or `net-join` in a process of its own
// with a private home, playing the demo operation for two turns with a BG
// of side 0 moving onto the bridge map. Each machine ends its first turn,
// goes to the battle-group screen, begins, starts the battle and takes it
// to its end, continues from the debriefing, ends its second turn and goes
// to that turn's battle; both must pass the same points with the same
// battle end and the same replicated state. The network pair tests drive
// both machines with battle_tool; these hold the tool to the game's own
// screens.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../support/ChildProcess.h"
#include "../support/ScriptedBattle.h"
#include "app/NetworkHooks.h"
#include "net/NetworkGame.h"
#include "net/NetworkSession.h"
#include "net/lobby/LobbyClient.h"
#include "state/CampaignFiles.h"
#include "strategic/BGMenuOrders.h"
#include "strategic/screens/DebriefScreen.h"
#include "strategic/screens/StrategicScreen.h"
#include "ui/StatusBanner.h"

namespace {
namespace fs = std::filesystem;

std::vector<std::string> Lines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// The value after `prefix` on the first line that starts with it ("" none).
std::string After(const std::vector<std::string>& lines, const std::string& prefix) {
    for (const std::string& l : lines)
        if (l.rfind(prefix, 0) == 0) return l.substr(prefix.size());
    return {};
}

// The points of the operation both machines pass, as the tool prints them.
const std::vector<std::string> kSteps{
    "turn 1 orders elapsed 0 day 0 turn-of-day 0 pending 1 ",
    "battle 1 map 1 groups 1 2",
    "turn 2 begins elapsed 1 day 0 turn-of-day 1 pending 0 ",
    "turn 2 orders elapsed 1 day 0 turn-of-day 1 pending 1 ",
    "turn 2 ends at battle 2 map 1 groups 1 2",
};

std::string HashText(uint64_t hash) {
    char hex[24];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

class GameAndToolPair : public ScriptedDemoBattle {
protected:
    void SetUp() override {
        ScriptedDemoBattle::SetUp();
        if (HasFatalFailure()) return;
        // The campaign rules as the game's start-up reads them (the demo
        // battle's fixture resets them): an operation's turns of the day.
        ASSERT_TRUE(ReadCampaignFile());
        dir_ = fs::temp_directory_path() / ("varnok-game-tool-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        StopWatchdog();
        tool_.reset();
        ::unsetenv("VARNOK_TEST_LINK");
        ::unsetenv("VARNOK_TEST_GAME");
        ResetTestLinkForTests();
        EndNetworkGame();
        // A battle left running goes to a front-end screen, which may make a lobby client.
        ScriptedDemoBattle::TearDown();
        FreeLobbyClient();
        fs::remove_all(dir_);
    }

    std::string ToolPath() const { return std::string(VARNOK_TOOLS_DIR) + "/battle_tool"; }
    void Launch(const std::vector<std::string>& args) {
        tool_ = std::make_unique<testsupport::Child>(args, dir_ / "tool-home", dir_ / "tool.out");
    }
    // A port nobody listens on now.
    static int FreePort() {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        int port = 0;
        if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
            port = ntohs(a.sin_port);
        ::close(s);
        return port;
    }

    // A run that stops making progress ends: after `seconds` the tool goes,
    // and every wait of this process for it ends with the link.
    void StartWatchdog(int seconds) {
        watchdog_ = std::thread([this, seconds] {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!stop_.wait_for(lock, std::chrono::seconds(seconds), [this] { return stopping_; })) tool_->Kill();
        });
    }
    void StopWatchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        stop_.notify_all();
        if (watchdog_.joinable()) watchdog_.join();
    }

    // Main-loop iterations 20 ms of the game's clock apart until `done`, for
    // at most `seconds` of real time.
    template <typename Done>
    bool RunUntil(Done done, int seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            input->RunFor(20);
        }
        return true;
    }

    // The main menu with the test link's role in VARNOK_TEST_LINK.
    void ToMainMenu(const std::string& link) {
        ::setenv("VARNOK_TEST_LINK", link.c_str(), 1);
        ResetTestLinkForTests();
        SetScreenMode(kScreenModeStartup);
        input->RunFor(10);
        AdvanceScreenMode();
        ASSERT_EQ(GetScreenMode(), kScreenModeMainMenu);
    }

    StrategicScreen* Strategic() const { return GetScreenMode() == kScreenModeStrategic ? GetStrategicScreen() : nullptr; }
    int TurnState() const { return Strategic() != nullptr ? Strategic()->TurnState() : -1; }
    Gadget* TurnButton() const { return Strategic() != nullptr ? Strategic()->Get(kStratTurnButton) : nullptr; }

    // Where this machine stands, its boxes and what the tool printed.
    std::string Report() {
        std::string text = "screen " + std::to_string(GetScreenMode()) + " turn state " + std::to_string(TurnState()) +
                           " popup " + std::to_string(GetOpenPopupKind()) + " clock running " +
                           std::to_string(IsBattleClockRunning()) + " banner '" +
                           (IsStatusBannerVisible() ? StatusBannerText() : std::string()) + "'\n";
        if (NetworkGame* game = CurrentNetworkGame())
            text += "link " + std::to_string(game->Session().LinkStatus()) + " began " +
                    std::to_string(game->Session().LocalBegan()) + " peer began " +
                    std::to_string(game->Session().PeerBegan()) + "\n";
        for (const std::string& b : boxes) text += "box: " + b + "\n";
        for (const std::string& l : Lines(dir_ / "tool.out")) text += "tool: " + l + "\n";
        return text;
    }

    // Whether one of the last three screens was `mode` (a joiner that left
    // right after its last handshake has this machine switch on at once).
    static bool CameThrough(int mode) {
        for (int back = 0; back < 3; ++back)
            if (GetScreenModeHistory(back) == mode) return true;
        return false;
    }

    // The strategic screen's turn once it is up (a host's button waits for
    // the joiner's screen): the order phase ended when both pressed, the
    // events, then the due battle's screen once both are there.
    void TurnToBattleGroups() {
        ASSERT_TRUE(RunUntil([&] { return TurnButton() != nullptr && Gadget::IsEnabled(TurnButton()); }, 30)) << Report();
        ClickOn(TurnButton());
        ASSERT_TRUE(RunUntil([&] { return TurnState() == kTurnEvents; }, 30)) << "the turn did not end\n" << Report();
        ClickOn(TurnButton());
        ASSERT_EQ(TurnState(), kTurnBattles);
        ClickOn(TurnButton());
        ASSERT_TRUE(RunUntil([&] { return CameThrough(kBattleGroupMode); }, 30)) << Report();
    }

    // Begin, the battle loaded and its opening box closed, the HUD's start.
    void BeginTheBattle() {
        auto* groups = static_cast<BattleGroupScreen*>(GetScreenObject(kBattleGroupMode));
        ASSERT_NE(groups, nullptr);
        ClickOn(groups->Get(kBGBegin));
        ASSERT_TRUE(RunUntil([&] { return GetScreenMode() == kScreenModeBattle && GetOpenPopupKind() == 1; }, 30))
            << "the battle did not load\n" << Report();
        ClickAt(400, 300);
        // The box closed before the other machine's battle has loaded shows
        // "Waiting for the other player. Please wait..." until its word comes,
        // and a network game takes no press under a banner: the player waits
        // for it to go, then one press starts the battle.
        ASSERT_TRUE(RunUntil([] { return GetOpenPopupKind() == 0 && !IsStatusBannerVisible(); }, 30))
            << "the opening box or the wait for the other player stayed\n" << Report();
        ClickOn(GetHudButton(kHudEndButton));
        ASSERT_TRUE(CurrentBattleUnits().battle.battlePhase) << "the battle's start was not taken\n" << Report();
    }

    // From the debriefing (its Continue once enabled: a host's once the
    // joiner is in its debriefing) to the next turn's order phase.
    void ContinueToTheNextTurn() {
        DebriefScreen* debrief = GetDebriefScreen();
        ASSERT_NE(debrief, nullptr);
        ASSERT_TRUE(RunUntil([&] { return Gadget::IsEnabled(debrief->Get(kDebriefContinue)); }, 30)) << Report();
        ClickOn(debrief->Get(kDebriefContinue));
        ASSERT_TRUE(RunUntil([&] { return TurnState() == kTurnOrders; }, 30)) << "the next turn did not begin\n" << Report();
        const GameState* gs = GameStateHolder::Current();
        ASSERT_NE(gs, nullptr);
        EXPECT_EQ(gs->campaign.params.turnsElapsed, 1);
        EXPECT_EQ(GetStrategicMap()->TurnOfDay(), 1);
    }

    // The tool's exit and its points of the operation.
    void ExpectToolPassedTheSteps() {
        EndNetworkGame();  // this player leaves; a host waiting for it ends
        ASSERT_EQ(tool_->Wait(30), 0) << Report();
        std::vector<std::string> steps;
        for (const std::string& l : Lines(dir_ / "tool.out"))
            if (l.rfind("turn ", 0) == 0 || l.rfind("battle ", 0) == 0) steps.push_back(l);
        ASSERT_EQ(steps.size(), kSteps.size()) << Report();
        for (size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(steps[i].rfind(kSteps[i], 0), 0u) << steps[i];
    }

    // The battle's end as this game saw it.
    struct BattleEnd {
        int32_t clock = 0;
        int result = 0;
        std::string hash;
    };
    // Waits for the debriefing and reads the battle's end, then plays on to
    // the next turn's battle-group screen and checks the tool's steps.
    void EndAndPlayOn(BattleEnd* end) {
        ASSERT_TRUE(RunUntil([&] { return GetScreenMode() == kDebriefAfterBattleMode; }, 60))
            << "the battle did not end\n" << Report();
        end->clock = CurrentBattleUnits().battle.clock;
        end->result = GameStateHolder::Current()->battleStatus;
        NetworkGame* game = CurrentNetworkGame();
        ASSERT_NE(game, nullptr);
        ASSERT_TRUE(game->HasLastBattleHash());
        end->hash = HashText(game->LastBattleHash());
        ContinueToTheNextTurn();
        if (HasFatalFailure()) return;
        TurnToBattleGroups();
        if (HasFatalFailure()) return;
        ExpectToolPassedTheSteps();
    }

    fs::path dir_;
    std::unique_ptr<testsupport::Child> tool_;
    std::thread watchdog_;
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
};

// The game joins the tool's host, which moves its BG and fights to a time
// limit of 100.
TEST_F(GameAndToolPair, TheGamesJoinerAndTheToolsHost) {
    std::ofstream(dir_ / "orders.txt") << "turn 1\nmove 0 1\n";
    const fs::path portFile = dir_ / "port";
    Launch({ToolPath(), "net-host", "--data", VARNOK_GAME_DIR, "--port", "0", "--port-file", portFile.string(), "--name",
            "Ann", "--scenario", "Data/Ops/River Crossing", "--seed", "7", "--time-limit", "100", "--turns", "2", "--orders",
            (dir_ / "orders.txt").string()});
    ASSERT_TRUE(tool_->Started());
    const int port = testsupport::WaitForPortFile(portFile);
    ASSERT_NE(port, 0) << "the host never listened";
    StartWatchdog(150);

    // The link, the host's set-up and start, the saved game, the strategic screen.
    ToMainMenu("join:127.0.0.1:" + std::to_string(port));
    ASSERT_TRUE(RunUntil([&] { return TurnState() == kTurnOrders; }, 60)) << Report();
    ASSERT_TRUE(IsNetworkJoiner());
    TurnToBattleGroups();
    if (HasFatalFailure()) return;
    // The battle set-up record from the host, both ready; the battle runs
    // once the host has begun too, to its time limit.
    BeginTheBattle();
    if (HasFatalFailure()) return;
    BattleEnd end;
    EndAndPlayOn(&end);
    if (HasFatalFailure()) return;

    // Both ended the battle at the time limit (result 7) with one state.
    const std::vector<std::string> lines = Lines(dir_ / "tool.out");
    EXPECT_EQ(After(lines, "end clock "), "100");
    EXPECT_EQ(end.clock, 100);
    EXPECT_EQ(After(lines, "result "), "7 score 0");
    EXPECT_EQ(end.result, 7);
    EXPECT_EQ(After(lines, "replicated-hash "), end.hash);
}

// The tool joins the game's host: the host's BG moves; both players ask for
// the battle's end (the tool's at clock 50, the host's End Battle once its
// clock runs), which ends it by agreement (result 6).
TEST_F(GameAndToolPair, TheToolsJoinerAndTheGamesHost) {
    std::ofstream(dir_ / "script.txt") << "0 begin\n50 end\n";
    const int port = FreePort();
    ASSERT_NE(port, 0);
    Launch({ToolPath(), "net-join", "--data", VARNOK_GAME_DIR, "--connect", "127.0.0.1:" + std::to_string(port), "--name",
            "Bob", "--turns", "2", "--script", (dir_ / "script.txt").string()});
    ASSERT_TRUE(tool_->Started());
    StartWatchdog(150);

    // The game hosts the operation of the test link once the joiner has
    // answered its set-up.
    ::setenv("VARNOK_TEST_GAME", "River Crossing", 1);
    ToMainMenu("host:" + std::to_string(port));
    ASSERT_TRUE(RunUntil([&] { return TurnState() == kTurnOrders; }, 60)) << Report();
    ASSERT_TRUE(IsNetworkHost());
    ASSERT_EQ(DropBGMove(*GetStrategicMap(), 0, 1), BGMoveDrop::Ordered);
    TurnToBattleGroups();
    if (HasFatalFailure()) return;
    BeginTheBattle();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(RunUntil([&] { return IsBattleClockRunning() && CurrentBattleUnits().battle.clock > 0; }, 30))
        << "the battle did not start\n" << Report();
    ClickOn(GetHudButton(kHudEndButton));  // End Battle
    BattleEnd end;
    EndAndPlayOn(&end);
    if (HasFatalFailure()) return;

    const std::vector<std::string> lines = Lines(dir_ / "tool.out");
    EXPECT_EQ(end.result, 6);
    EXPECT_EQ(After(lines, "result "), "6 score 0");
    EXPECT_EQ(After(lines, "end clock "), std::to_string(end.clock));
    EXPECT_EQ(After(lines, "replicated-hash "), end.hash);
}
}  // namespace
