// The game's own joiner against `battle_tool net-host`: this process is the
// game as a player starts it with the test link (VARNOK_TEST_LINK=join:...,
// taken on the main menu), its screens driven by clicks through the main
// loop; the host is battle_tool in a process of its own with a private home,
// playing the demo operation for two turns with its BG moving onto the
// bridge map. The joiner ends its first turn, follows the host into the
// battle-group screen, begins, starts the battle, takes the host's battle to
// its time limit, continues from the debriefing, ends its second turn and
// follows the host to that turn's battle. Both must pass the same points with
// the same battle end and replicated state.
#include <gtest/gtest.h>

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
#include "strategic/screens/DebriefScreen.h"
#include "strategic/screens/StrategicScreen.h"

namespace {
namespace fs = std::filesystem;

std::vector<std::string> Lines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

std::string Text(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += "host: " + l + "\n";
    return text;
}

// The value after `prefix` on the first line that starts with it ("" none).
std::string After(const std::vector<std::string>& lines, const std::string& prefix) {
    for (const std::string& l : lines)
        if (l.rfind(prefix, 0) == 0) return l.substr(prefix.size());
    return {};
}

class GameJoinsToolHost : public ScriptedDemoBattle {
protected:
    void SetUp() override {
        ScriptedDemoBattle::SetUp();
        if (HasFatalFailure()) return;
        // The campaign rules as the game's start-up reads them (the demo
        // battle's fixture resets them): an operation's turns of the day.
        ASSERT_TRUE(ReadCampaignFile());
        dir_ = fs::temp_directory_path() / ("varnok-game-joins-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        StopWatchdog();
        host_.reset();
        ::unsetenv("VARNOK_TEST_LINK");
        ResetTestLinkForTests();
        EndNetworkGame();
        FreeLobbyClient();
        ScriptedDemoBattle::TearDown();
        fs::remove_all(dir_);
    }

    // The host, listening on a port it writes to a file; its port.
    int LaunchHost(const std::vector<std::string>& args) {
        const fs::path portFile = dir_ / "port";
        std::vector<std::string> host{std::string(VARNOK_TOOLS_DIR) + "/battle_tool", "net-host", "--data",
                                      VARNOK_GAME_DIR, "--port", "0", "--port-file", portFile.string(), "--name", "Ann"};
        host.insert(host.end(), args.begin(), args.end());
        host_ = std::make_unique<testsupport::Child>(host, dir_ / "host-home", dir_ / "host.out");
        if (!host_->Started()) return 0;
        int port = 0;
        for (int i = 0; i < 3000 && port == 0; ++i) {
            std::ifstream in(portFile);
            if (!(in >> port)) port = 0;
            if (port == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return port;
    }

    // A run that stops making progress ends: after `seconds` the host goes,
    // and every wait of this process for it ends with the link.
    void StartWatchdog(int seconds) {
        watchdog_ = std::thread([this, seconds] {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!stop_.wait_for(lock, std::chrono::seconds(seconds), [this] { return stopping_; })) host_->Kill();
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

    StrategicScreen* Strategic() const { return GetScreenMode() == kScreenModeStrategic ? GetStrategicScreen() : nullptr; }
    int TurnState() const { return Strategic() != nullptr ? Strategic()->TurnState() : -1; }

    fs::path dir_;
    std::unique_ptr<testsupport::Child> host_;
    std::thread watchdog_;
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
};

TEST_F(GameJoinsToolHost, AnOperationsBattleAndTheTurnAfterIt) {
    std::ofstream(dir_ / "orders.txt") << "turn 1\nmove 0 1\n";
    const int port = LaunchHost({"--scenario", "Data/Ops/River Crossing", "--seed", "7", "--time-limit", "100", "--turns",
                                 "2", "--orders", (dir_ / "orders.txt").string()});
    ASSERT_NE(port, 0) << "the host never listened";
    StartWatchdog(150);
    // Where this machine stands, its boxes, and what the host printed.
    const auto host = [this] {
        std::string text = "screen " + std::to_string(GetScreenMode()) + " turn state " + std::to_string(TurnState()) + "\n";
        for (const std::string& b : boxes) text += "box: " + b + "\n";
        return text + Text(Lines(dir_ / "host.out"));
    };

    // The main menu takes the test link's role: the link, the host's set-up
    // and start, the saved game, the strategic screen.
    ::setenv("VARNOK_TEST_LINK", ("join:127.0.0.1:" + std::to_string(port)).c_str(), 1);
    ResetTestLinkForTests();
    SetScreenMode(kScreenModeStartup);
    input->RunFor(10);
    AdvanceScreenMode();
    ASSERT_EQ(GetScreenMode(), kScreenModeMainMenu);
    ASSERT_TRUE(RunUntil([&] { return TurnState() == kTurnOrders; }, 60)) << host();
    ASSERT_TRUE(IsNetworkJoiner());

    // Turn 1: the turn button; the order phase ends when both have pressed.
    ClickOn(Strategic()->Get(kStratTurnButton));
    ASSERT_TRUE(RunUntil([&] { return TurnState() == kTurnEvents; }, 30)) << "the turn did not end\n" << host();
    // The events, then the battle due: the battle-group screen once both are there.
    ClickOn(Strategic()->Get(kStratTurnButton));
    ASSERT_EQ(TurnState(), kTurnBattles);
    ClickOn(Strategic()->Get(kStratTurnButton));
    ASSERT_TRUE(RunUntil([&] { return GetScreenMode() == kBattleGroupMode; }, 30)) << host();

    // Begin: the battle's set-up record from the host, both ready, the load.
    auto* groups = static_cast<BattleGroupScreen*>(GetScreenObject(kBattleGroupMode));
    ASSERT_NE(groups, nullptr);
    ClickOn(groups->Get(kBGBegin));
    ASSERT_TRUE(RunUntil([&] { return GetScreenMode() == kScreenModeBattle && GetOpenPopupKind() == 1; }, 30))
        << "the battle did not load\n" << host();
    ClickAt(400, 300);
    // The HUD's start: the battle runs once the host has begun too, to the
    // host's time limit.
    ClickOn(GetHudButton(kHudEndButton));
    ASSERT_TRUE(RunUntil([&] { return GetScreenMode() == kDebriefAfterBattleMode; }, 60))
        << "the battle did not end\n" << host();
    const int32_t endClock = CurrentBattleUnits().battle.clock;
    const GameState* ended = GameStateHolder::Current();
    ASSERT_NE(ended, nullptr);
    const int result = ended->battleStatus;
    NetworkGame* game = CurrentNetworkGame();
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(game->HasLastBattleHash());
    const uint64_t hash = game->LastBattleHash();

    // The debriefing's Continue: turn 2's orders on both machines.
    DebriefScreen* debrief = GetDebriefScreen();
    ASSERT_NE(debrief, nullptr);
    ClickOn(debrief->Get(kDebriefContinue));
    ASSERT_TRUE(RunUntil([&] { return TurnState() == kTurnOrders; }, 30)) << "turn 2 did not begin\n" << host();
    const GameState* gs = GameStateHolder::Current();
    ASSERT_NE(gs, nullptr);
    EXPECT_EQ(gs->campaign.params.turnsElapsed, 1);
    EXPECT_EQ(GetStrategicMap()->TurnOfDay(), 1);

    // Turn 2 ends alike, and its battle brings both to the battle-group screen.
    ClickOn(Strategic()->Get(kStratTurnButton));
    ASSERT_TRUE(RunUntil([&] { return TurnState() == kTurnEvents; }, 30)) << "turn 2 did not end\n" << host();
    ClickOn(Strategic()->Get(kStratTurnButton));
    ClickOn(Strategic()->Get(kStratTurnButton));
    ASSERT_TRUE(RunUntil([&] { return GetScreenMode() == kBattleGroupMode; }, 30)) << host();
    // This player leaves; the host, which waited for it, ends.
    EndNetworkGame();
    ASSERT_EQ(host_->Wait(30), 0) << host();

    const std::vector<std::string> lines = Lines(dir_ / "host.out");
    std::vector<std::string> steps;
    for (const std::string& l : lines)
        if (l.rfind("turn ", 0) == 0 || l.rfind("battle ", 0) == 0) steps.push_back(l);
    const std::vector<std::string> expected{
        "turn 1 orders elapsed 0 day 0 turn-of-day 0 pending 1 ",
        "battle 1 map 1 groups 1 2",
        "turn 2 begins elapsed 1 day 0 turn-of-day 1 pending 0 ",
        "turn 2 orders elapsed 1 day 0 turn-of-day 1 pending 1 ",
        "turn 2 ends at battle 2 map 1 groups 1 2",
    };
    ASSERT_EQ(steps.size(), expected.size()) << host();
    for (size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(steps[i].rfind(expected[i], 0), 0u) << steps[i];
    // The battle ended at the host's time limit with the host's result, and
    // this machine holds what the host sent.
    EXPECT_EQ(After(lines, "end clock "), "100");
    EXPECT_EQ(endClock, 100);
    EXPECT_EQ(After(lines, "result ").rfind(std::to_string(result) + " ", 0), 0u) << "joiner's result " << result;
    char hex[24];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    EXPECT_EQ(After(lines, "replicated-hash "), hex);
}
}  // namespace
