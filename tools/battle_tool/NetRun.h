#pragma once
// battle_tool's `net-host` and `net-join`: one network single battle fought
// by two processes over a direct game link on loopback, with no window and no
// screens. Both run the game's sequence: the link-up with its version check,
// the host's set-up (HM_GAME_SETUP) and the joiner's answer, the start of the
// game (the saved game sent as a transfer), the battle-group hand-over, the
// load (the snapshot), deployment, the begin, the battle and its end (the
// final status and the session reset). The host fights the battle as `run`
// does (its script, or with --ai-both the battle AI; else, as no computer
// plays a side of a network battle, only its --order and --air calls), on
// the run's fake clock; the joiner follows its own script of requests. The
// joiner's script format is in docs/formats.md.
#include <algorithm>
#include <atomic>
#include <map>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "battle/sim/BattleSession.h"
#include "battle/sim/BattleViewHooks.h"
#include "battle/view/ViewHooks.h"
#include "core/Settings.h"
#include "frontend/GameSetup.h"
#include "frontend/NetGameSetup.h"
#include "net/GameTransport.h"
#include "net/JoinerMessages.h"
#include "net/NetCampaignScreens.h"
#include "net/NetworkGame.h"
#include "net/NetworkSession.h"
#include "net/lobby/LobbyClient.h"
#include "platform/clock.h"
#include "ui/LobbyDialogs.h"

#include "strategic/CampaignTurn.h"
#include "strategic/ScreensNet.h"
#include "strategic/screens/BattleGroupScreen.h"
#include "strategic/screens/DebriefModel.h"
#include "strategic/screens/DebriefScreen.h"
#include "strategic/screens/TurnButtonModel.h"
#include "ui/ScreenManager.h"

#include "../campaign_tool/CampaignPlay.h"
#include "OrderOption.h"
#include "SessionRun.h"
#include "SetupDump.h"
#include "ViewRun.h"

namespace netrun {

using Out = sessionrun::Out;

// The headless tool's calls up: the set-up record and nothing drawn; it notes
// the joiner's answer to the set-up (control 4) and the peer-left box.
struct ToolHooks : GameSetupNetHooks {
    bool setupAnswered = false;
    int boxes = 0;
    bool SetGameRoomReady(int, bool) override {
        setupAnswered = true;
        return true;
    }
    void MessageBox(int, int) override { ++boxes; }
    void StorePlayerSide(int) override {}
    void Warning(const std::string& text) override { std::fprintf(stderr, "battle_tool: %s\n", text.c_str()); }
    // The screens' side of an operation, without screens: the strategic
    // screen's turn button (its model, which the peer's controls 17 and 18
    // reach as they reach the game's), the debriefing's flags of code 16,
    // and the battle-group screen's begin step when the peer's readiness
    // comes. A screen switch goes through the screen manager as the game's
    // does, so the peer is told this machine's screen as a game tells it
    // (the host's turn button and Continue wait for the joiner's); the
    // strategic screen's entry and leave are the button's.
    TurnButtonModel button;
    int screen = 0;
    int leftDebriefFor = 0;  // the screen the debriefing's Continue led to (0 none yet)
    ToolHooks() { SetCurrentTurnButton(&button); }
    ~ToolHooks() override {
        if (CurrentTurnButton() == &button) SetCurrentTurnButton(nullptr);
    }
    ToolHooks(const ToolHooks&) = delete;
    ToolHooks& operator=(const ToolHooks&) = delete;
    // --exchange-hold MS: a slow machine at the end of the order phase. The
    // banner of the wait for the peer's orders comes right after this side's
    // own have gone; the hold keeps the peer's unread that long.
    int exchangeHoldMs = 0;
    void ShowBanner(const std::string& text) override {
        if (exchangeHoldMs > 0 && text == Text(kTextWaitingForOrders))
            std::this_thread::sleep_for(std::chrono::milliseconds(exchangeHoldMs));
    }
    static constexpr int kTextWaitingForOrders = 19582;
    void SwitchScreen(int mode) override {
        const int previous = GetScreenMode();
        if (previous == kScreenModeStrategic && mode != kScreenModeStrategic) button.Leave();
        if (mode == kScreenModeStrategic) button.Enter(previous);
        if (previous == kDebriefAfterBattleMode && leftDebriefFor == 0) leftDebriefFor = mode;
        screen = mode;
        SetScreenMode(mode);
    }
    // The joiner's reported screen: the host's turn button and Continue read
    // the flags it sets.
    void SetPeerScreenFlags(bool inDebrief, bool onStrategic) override {
        if (NetworkGame* game = CurrentNetworkGame()) game->Session().SetPeerScreenFlags(inDebrief, onStrategic);
    }
    bool MarkPeerDone(int code) override { return ::NetMarkPeerDone(code); }
    void ClearDoneFlags(int code) override { ::NetClearDoneFlags(code); }
    void ClearDebriefFlags() override { ::NetClearDoneFlags(16); }
    void NetContinueCampaign() override {
        if (NetworkGame* game = CurrentNetworkGame()) game->NetContinueCampaign();
    }
    void StrategicEndTurn() override { ::NetStrategicEndTurn(); }
    void GoToBeginBattle() override { ::NetGoToBeginBattle(); }
    void SetCampaignOver() override { ::NetSetCampaignOver(); }
    // The host blew the battle's bridge: this machine's strategic map too.
    void DemolishBattleBridge() override { ::NetDemolishBattleBridge(); }
};

// Counts the host messages packed in a bundle (HM_BUNDLE) by type, walking
// it as the joiner does and stopping where the joiner would stop.
inline void CountBundledMessages(const uint8_t* m, size_t n, std::array<uint64_t, 64>* counts) {
    if (n < 4 || WireLoad(m, 4, WireOrder::Little) != HM_BUNDLE) return;
    ForEachBundledMessage(m, n, [counts](const uint8_t* inner, size_t) {
        ++(*counts)[WireLoad(inner, 4, WireOrder::Little) & 63];
    });
}

// Counts the messages that pass a transport by type; the host's bundles
// (sent by the host, received by the joiner) are counted once as HM_BUNDLE
// and their messages by type apart.
class CountingTransport : public GameTransport {
public:
    CountingTransport(std::unique_ptr<GameTransport> inner, bool host) : inner_(std::move(inner)), host_(host) {}
    bool SendGameData(int32_t userId, const uint8_t* data, size_t size) override {
        if (size >= 4) ++sent[WireLoad(data, 4, WireOrder::Little) & 63];
        if (host_) CountBundledMessages(data, size, &bundled);
        bytesSent += size;
        return inner_->SendGameData(userId, data, size);
    }
    GameDataResult ReceiveGameData(uint8_t* buffer, size_t capacity) override {
        const GameDataResult r = inner_->ReceiveGameData(buffer, capacity);
        if (r.status == GameDataStatus::Message && r.size >= 4) {
            ++received[WireLoad(buffer, 4, WireOrder::Little) & 63];
            if (!host_) CountBundledMessages(buffer, r.size, &bundled);
        }
        return r;
    }
    bool WaitForGameData(uint32_t ms) override { return inner_->WaitForGameData(ms); }
    bool IsLoggedIn() const override { return inner_->IsLoggedIn(); }
    bool IsGameLinkUp() const override { return inner_->IsGameLinkUp(); }
    int32_t OpponentId() const override { return inner_->OpponentId(); }
    void DropGameLink() override { inner_->DropGameLink(); }
    void Shutdown() override { inner_->Shutdown(); }
    size_t SendBacklog() const override { return inner_->SendBacklog(); }
    size_t PeakQueuedFrames() const override { return inner_->PeakQueuedFrames(); }

    std::array<uint64_t, 64> sent{};
    std::array<uint64_t, 64> received{};
    std::array<uint64_t, 64> bundled{};  // the messages inside the bundles sent (host) or received (joiner)
    uint64_t bytesSent = 0;
    bool Host() const { return host_; }

private:
    std::unique_ptr<GameTransport> inner_;
    bool host_;
};

inline std::string CountLine(const char* what, const std::array<uint64_t, 64>& counts) {
    std::string line = what;
    for (size_t t = 0; t < counts.size(); ++t)
        if (counts[t] != 0) line += " " + std::to_string(t) + ":" + std::to_string(counts[t]);
    return line;
}

// ---- the joiner's script ----

struct JoinerEntry {
    int32_t clock = 0;
    std::string command;
    std::vector<int> args;
    std::string text;            // chat
    std::vector<uint8_t> bytes;  // raw
    int line = 0;
};

inline bool ParseJoinerScript(std::istream& in, std::vector<JoinerEntry>* out, std::string* error) {
    static const std::map<std::string, std::pair<int, int>> kArity = {
        {"place", {4, 4}},  {"facing", {3, 3}},    {"board", {3, 3}}, {"dismount", {2, 2}},
        {"move", {4, 42}},  {"fire", {4, 4}},      {"defend", {4, 4}}, {"mortar", {2, 2}},
        {"artillery", {2, 2}}, {"air", {3, 3}},    {"demolish", {0, 0}}, {"control", {1, 1}},
        {"begin", {0, 0}},  {"chat", {0, 0}},      {"raw", {0, 0}},   {"flee", {0, 0}},
        {"end", {0, 0}},
    };
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        const size_t hash = text.find('#');
        if (hash != std::string::npos) text.resize(hash);
        std::istringstream words(text);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) continue;
        auto fail = [&](const std::string& why) {
            *error = "line " + std::to_string(line) + ": " + why;
            return false;
        };
        JoinerEntry e;
        e.line = line;
        char* end = nullptr;
        const long clock = std::strtol(w[0].c_str(), &end, 10);
        if (*end != '\0' || clock < 0 || clock > 10000000) return fail("bad clock \"" + w[0] + "\"");
        e.clock = static_cast<int32_t>(clock);
        if (w.size() < 2) return fail("no command");
        e.command = w[1];
        const auto arity = kArity.find(e.command);
        if (arity == kArity.end()) return fail("unknown command \"" + e.command + "\"");
        if (e.command == "chat") {
            const size_t at = text.find("chat");
            e.text = text.substr(at + 4);
            while (!e.text.empty() && e.text.front() == ' ') e.text.erase(0, 1);
            while (!e.text.empty() && (e.text.back() == ' ' || e.text.back() == '\r')) e.text.pop_back();
            out->push_back(e);
            continue;
        }
        if (e.command == "raw") {
            for (size_t k = 2; k < w.size(); ++k) {
                if (w[k].size() % 2 != 0) return fail("odd hex \"" + w[k] + "\"");
                for (size_t c = 0; c < w[k].size(); c += 2) {
                    const std::string pair = w[k].substr(c, 2);
                    const long b = std::strtol(pair.c_str(), &end, 16);
                    if (*end != '\0') return fail("bad hex \"" + w[k] + "\"");
                    e.bytes.push_back(static_cast<uint8_t>(b));
                }
            }
            if (e.bytes.empty() || e.bytes.size() > 2048) return fail("raw needs 1 to 2048 bytes");
            out->push_back(e);
            continue;
        }
        for (size_t k = 2; k < w.size(); ++k) {
            const long v = std::strtol(w[k].c_str(), &end, 10);
            if (*end != '\0' || v < -32768 || v > 1000000) return fail("bad number \"" + w[k] + "\"");
            e.args.push_back(static_cast<int>(v));
        }
        const int n = static_cast<int>(e.args.size());
        if (n < arity->second.first || n > arity->second.second) return fail("wrong argument count for " + e.command);
        if (e.command == "move" && n % 2 != 0) return fail("move takes SIDE TEAM and column,row pairs");
        out->push_back(e);
    }
    return true;
}

// Runs one joiner entry: each request sent as the controls send it.
inline void RunJoinerEntry(NetworkGame& game, const JoinerEntry& e, const Out& err) {
    NetSession& s = game.Session();
    const auto& a = e.args;
    const std::string& c = e.command;
    if (c == "place") {
        NetSendTeamPlacement(s, a[0], a[1], a[2], a[3]);
    } else if (c == "facing") {
        NetRequestTeamFacing(s, a[0], a[1], a[2]);
    } else if (c == "board") {
        NetRequestBoardOrDismount(s, a[0], a[1], a[2]);
    } else if (c == "dismount") {
        NetRequestBoardOrDismount(s, a[0], -1, a[1]);
    } else if (c == "move" || c == "fire" || c == "defend") {
        orderoption::OrderRequest r;
        r.side = a[0];
        r.team = a[1];
        r.kind = c == "move" ? 0 : c == "fire" ? 3 : 4;
        for (size_t k = 2; k + 1 < a.size(); k += 2) r.points.emplace_back(a[k], a[k + 1]);
        std::string why;
        auto node = orderoption::BuildOrderNode(r, &why);
        if (node == nullptr) {
            err("joiner script line " + std::to_string(e.line) + ": " + why);
            return;
        }
        NetRelayOrderNodeToHost(s, *node, !CurrentBattleUnits().battle.battlePhase);
    } else if (c == "mortar") {
        NetRequestMortarBarrage(s, a[0], a[1]);
    } else if (c == "artillery") {
        NetRequestArtilleryBarrage(s, a[0], a[1]);
    } else if (c == "air") {
        NetRequestAirStrike(s, a[0], a[1], a[2]);
    } else if (c == "demolish") {
        // The bridge panel's press: the simulation's request, which a
        // joiner forwards to the host.
        RequestBridgeDemolition(CurrentBattleUnits().battle.localSide);
    } else if (c == "flee" || c == "end") {
        // The battle screen's flee button or its End Battle: the side's flee
        // node, which the host carries out, or its end request, which ends
        // the battle once both sides have asked.
        auto node = NewOrderNode();
        node->kind = c == "flee" ? 13 : 12;
        node->side = CurrentBattleUnits().battle.localSide;
        NetRelayOrderNodeToHost(s, *node, false);
    } else if (c == "control") {
        game.Control().NetSendJoinerControl(a[0]);
    } else if (c == "chat") {
        game.SendChatLine(e.text.c_str(), 40);
    } else if (c == "raw") {
        s.SendToPeer(e.bytes.data(), static_cast<int>(e.bytes.size()));
    } else if (c == "begin") {
        CurrentBattleUnits().battle.battlePhase = true;
        game.NetBeginBattle();
    }
}

// ---- common ----

struct NetOptions {
    std::string data;
    std::string scenario;
    int port = 0;
    std::string connect;  // ADDRESS:PORT
    std::string portFile;
    int32_t seed = 1;
    int timeLimit = -1;
    // --side N: the host's side (the joiner plays the other).
    int side = 0;
    std::string script;
    bool aiBoth = false;  // --ai-both: the host's computer commands both sides
    bool host = true;
    // --turns N: the scenario is an operation or a campaign played for N
    // turns (the joiner's --turns too), with each side's orders from
    // --orders FILE (campaign_tool play's orders file).
    int turns = 0;
    std::string orders;
    // --exchange-hold MS: after each turn's own orders have gone, the peer's
    // are read only MS milliseconds later (a slow machine).
    int exchangeHoldMs = 0;
    // --name NAME: this player's name, which the test link tells the other
    // (the game's PlayerName setting; its default without the option).
    std::string name;
    // --arrive SIDE,KIND,CLOCK[,ROUNDS]: a side's support arrives at a clock
    // (kind mortar, artillery or air), as a run script's `arrive` does.
    struct Arrival {
        int side = 0, kind = 0, rounds = 0;
        int32_t clock = 0;
        bool done = false;
    };
    std::vector<Arrival> arrivals;
    // --air CLOCK,X,Y: the host's player calls its side's air strike on map
    // pixel X,Y at a clock, as the battle screen's call does.
    struct AirCall {
        int32_t clock = 0;
        int x = 0, y = 0;
        bool done = false;
    };
    std::vector<AirCall> airCalls;
    // --order SIDE,TEAM,KIND,X,Y[;X,Y...]: one order node at the first pass,
    // as `run`'s --order.
    std::string order;
    // --view: the host's battle drawn off screen (`run`'s --view).
    bool view = false;
    // The lobby in place of the test link: the stand-in's HTTP address, this
    // runner's user name and the other's, the file the password is read from
    // (else VARNOK_LOBBY_PASSWORD), and the ConnectPort and ConnectTimeout
    // settings (0 keeps the setting).
    std::string lobby;
    std::string user;
    std::string opponent;
    std::string passwordFile;
    int connectPort = 0;
    int connectTimeout = 0;
};

inline bool ParseArrival(const std::string& text, NetOptions::Arrival* a) {
    const std::vector<std::string> parts = orderoption::detail::Split(text, ',');
    if (parts.size() < 3 || parts.size() > 4) return false;
    const std::string& k = parts[1];
    a->kind = k == "mortar" ? 0 : k == "artillery" ? 1 : k == "air" ? 2 : -1;
    int clock = 0;
    if (a->kind < 0 || !orderoption::detail::ReadInt(parts[0], 0, 1, &a->side) ||
        !orderoption::detail::ReadInt(parts[2], 0, 10000000, &clock) ||
        (parts.size() == 4 && !orderoption::detail::ReadInt(parts[3], 0, 1000, &a->rounds)))
        return false;
    a->clock = clock;
    return true;
}

inline bool ParseAirCall(const std::string& text, NetOptions::AirCall* a) {
    const std::vector<std::string> parts = orderoption::detail::Split(text, ',');
    int clock = 0;
    if (parts.size() != 3 || !orderoption::detail::ReadInt(parts[0], 0, 10000000, &clock) ||
        !orderoption::detail::ReadInt(parts[1], 0, 100000, &a->x) || !orderoption::detail::ReadInt(parts[2], 0, 100000, &a->y))
        return false;
    a->clock = clock;
    return true;
}

// Pumps until `done` or the link is down or `timeoutMs` has passed; false
// unless `done` came true.
template <typename Done>
bool PumpUntil(NetworkGame& game, Done done, uint32_t timeoutMs) {
    const auto start = std::chrono::steady_clock::now();
    while (!done()) {
        game.Pump().PumpNetworkGame();
        if (done()) break;
        GameTransport* t = game.Transport();
        if (t == nullptr || !t->IsGameLinkUp()) return done();
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(timeoutMs)) return false;
        if (!game.Transfer().Sending()) t->WaitForGameData(NetPump::kWaitRoundMs);
    }
    return true;
}

inline void PrintCounts(CountingTransport& counter, const Out& out) {
    out(CountLine("sent", counter.sent));
    out(CountLine("received", counter.received));
    out(CountLine(counter.Host() ? "sent in bundles" : "received in bundles", counter.bundled));
}

// The receive bounds' figures over the whole run: the most frames the link's
// queue held and the most messages one receive step took.
inline void PrintReceivePeaks(NetworkGame& game, const Out& out) {
    const GameTransport* t = game.Transport();
    out("receive peak queued " + std::to_string(t != nullptr ? t->PeakQueuedFrames() : 0) + " per step " +
        std::to_string(game.Pump().PeakMessagesPerStep()));
}

inline void PrintEnd(NetworkGame& game, GameState* gs, int32_t endClock, const Out& out) {
    out("result " + std::to_string(gs != nullptr ? gs->battleStatus : 0) + " score " +
        std::to_string(gs != nullptr ? gs->battleResult : 0));
    out("end clock " + std::to_string(endClock));
    out("replicated-hash " + (game.HasLastBattleHash() ? sessionrun::Hex(game.LastBattleHash()) : std::string("none")));
    // The bridge demolition panel as the battle left it (the joiner's is
    // what the host's answers made of it).
    if (const BridgePanelState& p = CurrentBattleState().bridgePanel; p.exists != 0)
        out("bridge panel side " + std::to_string(p.side) + " next " + std::to_string(p.nextAttempt) + " active " +
            std::to_string(p.active));
    const NetCampaignData& c = game.CampaignData();
    if (game.IsHost()) {
        out("campaign-data sent " + std::to_string(c.LastSent()));
    } else {
        out("campaign-data " + std::string(c.LastDone() ? "done" : "not done") + " applied " +
            std::to_string(c.LastApplied()) + " of " + std::to_string(c.LastTotal()) + " ignored " +
            std::to_string(c.MessagesIgnored()) + " rosters refused " + std::to_string(c.RostersRefused()));
    }
}


// ---- the lobby ----
// Instead of the test link, each runner goes through the lobby as a player
// would: it creates its account and logs in through the lobby client, waits
// for the other user, sends one chat line and waits for the other's; the host
// challenges the joiner by name (CHAT_CHALLENGE_HOST), the joiner's runner
// answers Yes, and the game link comes up, direct or routed, with the network
// game on it. The password never reaches the command line, the output or a
// log.
namespace lobbyrun {

struct State {
    std::string user;
    std::string password;  // cleared once the lobby has it
    std::vector<std::pair<std::string, std::string>> chat;  // sender, text
    bool asked = false;
    bool declined = false;
    CountingTransport* counter = nullptr;
};
inline State& Run() {
    static State state;
    return state;
}

// The account: a new one, which the client then logs in with; asked once.
inline bool ProvideAccount(AccountRecord* record) {
    State& s = Run();
    if (s.password.empty()) return false;
    record->mode = 1;
    std::snprintf(record->user, sizeof record->user, "%s", s.user.c_str());
    std::snprintf(record->password, sizeof record->password, "%s", s.password.c_str());
    std::snprintf(record->third, sizeof record->third, "%s", "runner@example.org");
    std::fill(s.password.begin(), s.password.end(), '\0');
    s.password.clear();
    return true;
}

// The lobby screen's part: a challenge is answered Yes and gives the role.
class Screen : public LobbyScreenHooks {
public:
    bool ConfirmChallenge(const LobbyUser&, bool asHost) override {
        Run().asked = true;
        SetNetworkRole(asHost ? 0 : 1);
        if (GameSetup* setup = GetGameSetup()) setup->networkGame = 1;
        return true;
    }
    void ShowChallengeAnswer(const LobbyUser&, bool) override { Run().declined = true; }
};

inline void InstallHooks() {
    static Screen screen;
    InstallLobbyScreenHooks(&screen);
    LobbyClientHooks hooks;
    hooks.chatLine = [](const char* name, const char* text) { Run().chat.emplace_back(name, text); };
    hooks.setNetworkRole = [](bool host) { SetNetworkRole(host ? 1 : 0); };
    hooks.isNetworkHost = IsNetworkHost;
    hooks.gameLinkUp = [](int32_t) {
        auto counted = std::make_unique<CountingTransport>(MakeLobbyGameLink(), NetworkRole() == 1);
        Run().counter = counted.get();
        StartNetworkGame(std::move(counted), NetworkRole() == 1);
    };
    hooks.notifyLeaving = NetNotifyLeaving;
    InstallLobbyClientHooks(hooks);
}

inline bool ReadPassword(const NetOptions& o, std::string* out, const Out& err) {
    if (!o.passwordFile.empty()) {
        std::ifstream in(o.passwordFile);
        if (!in || !std::getline(in, *out)) {
            err("cannot read the password file");
            return false;
        }
        while (!out->empty() && (out->back() == '\r' || out->back() == '\n')) out->pop_back();
    } else if (const char* v = std::getenv("VARNOK_LOBBY_PASSWORD"); v != nullptr) {
        *out = v;
    }
    if (out->empty()) {
        err("no password (--password-file FILE or VARNOK_LOBBY_PASSWORD)");
        return false;
    }
    return true;
}

// Polls the client (10 ms rounds) until `done`; false after `timeoutMs`.
template <typename Done>
bool PollUntil(LobbyClient& client, Done done, uint32_t timeoutMs) {
    const auto start = std::chrono::steady_clock::now();
    while (!done()) {
        client.Poll();
        if (done()) break;
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(timeoutMs)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The other user as the chat server announced it (its CHAT_INFO: a game kind
// of -1, in no room), so that a chat line sent now reaches it.
inline const LobbyUser* Announced(const LobbyClient& client, const std::string& name) {
    for (const LobbyUser& u : client.Users())
        if (name == u.name && u.gameKindCode == -1) return &u;
    return nullptr;
}

// Logs in, meets the other user, chats, challenges or answers, and brings
// the game link up: the network game it started (null on failure, said).
inline NetworkGame* LinkThroughLobby(const NetOptions& o, bool host, const Out& out, const Out& err) {
    State& s = Run();
    s.user = o.user;
    if (!ReadPassword(o, &s.password, err)) return nullptr;
    // The lobby's settings (user name, the sealed password, the link's port
    // and timeout) live in this home's settings file, as the game's do.
    CheckRegistryKey();
    SetLobbyHostOverride(o.lobby);
    if (o.connectPort > 0) SetSetting(kSetConnectPort, o.connectPort);
    if (o.connectTimeout > 0) SetSetting(kSetConnectTimeout, o.connectTimeout);
    SetSetting(kSetLobbyConnectionWarn, 0);
    InstallHooks();
    LobbyClient& client = MakeLobbyClient();
    client.SetAccountProvider(ProvideAccount);
    // 1. The account and the log-in.
    const auto start = std::chrono::steady_clock::now();
    while (!client.IsLoggedIn()) {
        if (client.LoginStep() == 0) {
            err("the log-in failed");
            return nullptr;
        }
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(30)) {
            err("the log-in did not end");
            return nullptr;
        }
        // The step returns while the service's answer is awaited.
        if (client.LoginWaiting()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!PollUntil(client, [&] { return client.OwnUserId() != 0; }, 30000)) {
        err("the user list did not name this user");
        return nullptr;
    }
    out("logged in as " + o.user + " (id " + std::to_string(client.OwnUserId()) + ")");
    // 2. The other user, announced on the chat server.
    if (!PollUntil(client, [&] { return Announced(client, o.opponent) != nullptr; }, 60000)) {
        err("the user list never showed " + o.opponent);
        return nullptr;
    }
    // The other's address, where the chat server's announcement gave none,
    // is looked up by the challenge's start as the game's is.
    std::vector<std::string> names;
    for (const LobbyUser& u : client.Users()) names.emplace_back(u.name);
    std::sort(names.begin(), names.end());
    std::string seen;
    for (const std::string& n : names) seen += (seen.empty() ? "" : ", ") + n;
    out("users seen: " + seen);
    int32_t opponentId = 0;
    for (const LobbyUser& u : client.Users())
        if (o.opponent == u.name) opponentId = u.userId;
    // 3. One chat line each way.
    const std::string line = "hello from " + o.user;
    if (!client.SendChatText(0, line.c_str())) {
        err("the chat line could not be sent");
        return nullptr;
    }
    if (!PollUntil(client, [&] { return !s.chat.empty(); }, 30000)) {
        err("no chat line from " + o.opponent);
        return nullptr;
    }
    for (const auto& [sender, text] : s.chat) out("chat line from " + sender + ": " + text);
    s.chat.clear();
    // 4. The challenge: the host challenges the joiner to be hosted.
    if (host) {
        SetNetworkRole(1);
        if (GameSetup* setup = GetGameSetup()) setup->networkGame = 1;
        if (!client.SendChallenge(opponentId, true)) {
            err("the challenge could not be sent");
            return nullptr;
        }
        out("challenged " + o.opponent);
    }
    // 5. The game link (the host's connection starts on the accept, the
    // joiner's on the host's CHAT_CONNECT_NOW).
    if (!PollUntil(client, [&] { return CurrentNetworkGame() != nullptr || s.declined; }, 120000) ||
        CurrentNetworkGame() == nullptr) {
        err(s.declined ? "the challenge was declined" : "the game link did not come up");
        return nullptr;
    }
    if (!host) out(s.asked ? "challenge answered Yes" : "no challenge asked");
    out(std::string("link ") + (client.IsDirectConnection() ? "direct" : "routed"));
    if (!client.IsDirectConnection())
        if (const ServerEntry* server = client.RoutingServerFor(client.OwnUserId(), client.OpponentUserId()))
            out("routing server port " + std::to_string(server->port));
    for (const auto& [sender, text] : s.chat) out("chat line from " + sender + ": " + text);
    return CurrentNetworkGame();
}

// The link-up once the link is there (a routed one waits for the pair).
inline bool WaitForLinkUp(NetworkGame& game, uint32_t timeoutMs) {
    const auto start = std::chrono::steady_clock::now();
    while (!game.Session().VersionReceived()) {
        game.Pump().PumpNetworkGame();
        if (game.Session().VersionReceived()) break;
        const LobbyClient* client = TheLobbyClient();
        if (client == nullptr || client->State() < LOBBY_ROUTING_HOST) return false;
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(timeoutMs)) return false;
        if (GameTransport* t = game.Transport()) t->WaitForGameData(NetPump::kWaitRoundMs);
    }
    return game.Session().CheckPeerVersion();
}

inline void Leave() {
    EndNetworkGame();
    if (LobbyClient* client = TheLobbyClient()) client->LeaveLobby();
    FreeLobbyClient();
    InstallLobbyScreenHooks(nullptr);
}

}  // namespace lobbyrun

// ---- the operation ----
// An operation or a campaign over the link for `o.turns` turns, each machine
// pressing its screens' own steps as a player does, in the game's order:
// the side's orders; the strategic screen's turn button (TurnButtonModel: on
// a host once the joiner's strategic screen is up; control 17, the end of
// the order phase with the order exchange when both have pressed); the
// events; each battle due with control 18 and the battle-group screen once
// both are there; its Begin (PressBegin: the battle chosen, then ready to
// begin, the battle once the peer is ready too) and the battle (`fight`);
// the debriefing's Continue (PressDebriefContinue: on a host once the
// joiner is in its debriefing; code 16, the machine done last continues
// both) and the next battle or turn. The last turn stops at its next
// handshake (control 18 before its first battle, or the next turn's start
// with the host's save fetched), so that neither side leaves before the
// other has read its orders. A line with the strategic state's hash after
// each turn's orders and at each new turn's start; the hash leaves out the
// groups that are each machine's own.

// The strategic state both machines share: the turn's place, the map's turn
// fields and every hash group but the map nodes (what this side sees), the
// game state (the local side, the game file's path), the set-up record (the
// host makes it when the turn button finds a battle pending; the joiner
// takes it with the battle) and the turn group, whose fields are here but
// for two that are this player's: the last order's refusal code and the
// battle's group of the local side.
inline std::string SharedStrategicHash() {
    const StrategicMap* map = GetStrategicMap();
    const GameState* gs = map != nullptr ? map->State() : nullptr;
    if (gs == nullptr) return "none";
    std::string line = "elapsed " + std::to_string(gs->campaign.params.turnsElapsed) + " day " +
                       std::to_string(gs->campaign.params.daysElapsed) + " turn-of-day " +
                       std::to_string(map->TurnOfDay()) + " pending " + std::to_string(map->PendingCount());
    // The night-done mark is left out: no save holds it, a load derives it
    // from the turn of the day, and nothing reads it. The joiner loads the
    // host's save at every turn, the host only after a battle, so the two
    // differ on it in a day turn after the night.
    line += " flags";
    for (const int v : {map->SideCounter(0), map->SideCounter(1), int{map->TurnDone()}, int{map->TurnOpened()},
                        int{map->StartReconResult()}, int{map->EndOfTurnFlag()},
                        int{map->AdvancedFlag()}, int{map->IsNightTurn()}, int{map->IsCampaignOver()}})
        line += " " + std::to_string(v);
    for (const StrategicHashGroup& g : StrategicStateHashGroups(*map)) {
        std::string name = g.name;
        if (name == "nodes" || name == "game state" || name == "set-up" || name == "turn") continue;
        std::replace(name.begin(), name.end(), ' ', '-');
        line += " " + name + "=" + campaignplay::Hex16(g.hash);
    }
    return line;
}

// The battle-group screen's Begin as the choice of a battle (the battle
// runners' `choose`): false when none was chosen or the peer never began.
using ChooseBattle = std::function<bool(GameState*)>;

inline int PlayOperation(const NetOptions& o, NetworkGame& game, ToolHooks& hooks,
                         const std::function<int(const ChooseBattle&)>& fight, const Out& out, const Out& err) {
    std::vector<campaignplay::OrderLine> orders;
    if (!o.orders.empty()) {
        std::ifstream in(o.orders);
        std::string why;
        if (!in || !campaignplay::ParseOrders(in, &orders, &why)) {
            err(o.orders + (in ? ": " + why : ": cannot read"));
            return 1;
        }
    }
    // The game's interfaces of the campaign screens and the strategic map over the running game.
    static NetScreensInterface screens(CurrentNetworkGame);
    static NetStrategicNetwork network(CurrentNetworkGame);
    InstallScreensNet(&screens);
    InstallStrategicNetwork(&network);
    StrategicScreensNet& net = ScreensNet();
    const auto fail = [&](const std::string& why) {
        err(why);
        return 1;
    };
    // The game's start went to the strategic screen, whose entry the button took.
    TurnButtonModel& button = hooks.button;
    button.Prepare(hooks.SavedGamePath());
    if (hooks.screen != kScreenModeStrategic) return fail("the game did not start on the strategic screen");
    int battles = 0;
    for (int t = 1; t <= o.turns; ++t) {
        StrategicMap* map = GetStrategicMap();
        if (map == nullptr || button.State() != kTurnOrders)
            return fail("turn " + std::to_string(t) + " does not start in the order phase");
        for (const campaignplay::OrderLine& line : orders) {
            std::string why;
            if (line.turn == t && !campaignplay::GiveOrder(*map, line, &why))
                out("order line " + std::to_string(line.line) + " (" + line.verb + "): " + why);
        }
        // The turn button once it is enabled (a host's once the joiner's
        // strategic screen is up); the order phase ends with the exchange at
        // once, or when the peer's control 17 comes.
        if (!PumpUntil(game, [] { return TurnButtonModel::ButtonEnabled(); }, 120000))
            return fail("turn " + std::to_string(t) + ": the joiner's strategic screen did not come");
        if (button.PressButton().press == TurnButtonModel::Press::kWaitForPeer &&
            !PumpUntil(game, [&] { return button.State() != kTurnOrders; }, 120000))
            return fail("turn " + std::to_string(t) + ": the peer did not end its turn");
        if (!button.LastEndTurn().endTurnAnswer) return fail("turn " + std::to_string(t) + ": the order exchange failed");
        out("turn " + std::to_string(t) + " orders " + SharedStrategicHash());
        // The last turn goes on to its next handshake too: the other side may
        // not have read this side's orders yet, and a side that left now
        // would end the other's game before it had them.
        const bool last = t == o.turns;
        button.PressButton();  // the events over: the battles
        bool begun = false;
        while (!begun) {
            const TurnButtonModel::PressResult press = button.PressButton();
            const CampaignStep& step = press.step;
            if (step.kind == CampaignStep::kTurnBegun) break;
            if (step.kind == CampaignStep::kCampaignEnded) {
                out("campaign over");
                return 0;
            }
            if (step.kind != CampaignStep::kBattleDue)
                return fail("the turn sequence stopped (step " + std::to_string(static_cast<int>(step.kind)) + ")");
            // The battle-group screen: at once when the peer was ready, else
            // when its control 18 comes (which ends the wait, and the peer may
            // leave right after it on its last turn).
            if (press.press == TurnButtonModel::Press::kStep) hooks.SwitchScreen(step.nextMode);
            else if (!PumpUntil(game, [&] { return !button.waitingForPeer; }, 120000))
                return fail("the peer did not go to the battle");
            ++battles;
            if (last) {
                out("turn " + std::to_string(t) + " ends at battle " + std::to_string(battles) + " map " +
                    std::to_string(step.map) + " groups " + std::to_string(step.group[0]) + " " +
                    std::to_string(step.group[1]));
                return 0;
            }
            out("battle " + std::to_string(battles) + " map " + std::to_string(step.map) + " groups " +
                std::to_string(step.group[0]) + " " + std::to_string(step.group[1]));
            // The battle-group screen's Begin chooses the battle, and the
            // battle begins once the peer is ready too.
            const int mainBG = step.group[GetStrategicMap()->LocalSide() & 1];
            const ChooseBattle begin = [&](GameState* gs) {
                const BeginPress pressed = PressBegin(gs, mainBG);
                if (pressed == BeginPress::kRefused) return false;
                if (pressed == BeginPress::kBegun || PumpUntil(game, [] { return !IsLocalWaitingToBegin(); }, 120000))
                    return true;
                err("the peer did not begin");
                return false;
            };
            if (fight(begin) == 1) return fail("the battle failed");
            // The battle's end shows the debriefing. Its Continue: a host's
            // once the joiner is in its debriefing; the machine done first
            // waits for the other's, whose Continue continues both (code 16).
            hooks.leftDebriefFor = 0;
            hooks.SwitchScreen(kDebriefAfterBattleMode);
            if (net.IsHost() && !PumpUntil(game, [&] { return net.PeerInDebrief(); }, 120000))
                return fail("the joiner did not come to its debriefing");
            const GameState* gs = GameStateHolder::Current();
            const DebriefContinue pressed = PressDebriefContinue(gs != nullptr ? gs->scenario.header.kind : 0);
            if (pressed != DebriefContinue::kWaitForPeer && pressed != DebriefContinue::kNetContinue)
                return fail("the debriefing does not continue the operation");
            if (!PumpUntil(game, [&] { return hooks.leftDebriefFor != 0; }, 120000))
                return fail("the operation did not continue");
            if (hooks.leftDebriefFor != kScreenModeStrategic) {
                out("campaign over");
                return 0;
            }
            // The strategic screen entered from the debriefing.
            begun = button.State() == kTurnOrders;
        }
        out("turn " + std::to_string(t + 1) + " begins " + SharedStrategicHash());
    }
    return 0;
}

// The test link's names, as the game's test link tells them: this
// player's (--name, else the PlayerName setting's default) out, the other's into the set-up's
// opponent name; prints `opponent NAME`.
inline bool ExchangeNames(const NetOptions& o, DirectGameLink& link, ToolHooks& hooks, const Out& out) {
    GameSetup* setup = CreateGameSetup();
    setup->SetPlayerName(o.name.empty() ? GetSettingText(kSetPlayerName) : o.name.c_str());
    std::string opponent;
    if (!link.ExchangePlayerNames(setup->playerName, &opponent, 10000)) return false;
    hooks.SetOpponentName(opponent);
    out("opponent " + hooks.OpponentName());
    return true;
}

// ---- the host ----

inline int HostBattle(const NetOptions& o, NetworkGame& game, CountingTransport& counter, ToolHooks& hooks,
                      const std::vector<sessionrun::ScriptEntry>& entries, const std::string& autosave,
                      const ChooseBattle& choose, const Out& out, const Out& err);

inline int HostLinked(const NetOptions& o, NetworkGame& game, CountingTransport& counter, ToolHooks& hooks,
                      const std::vector<sessionrun::ScriptEntry>& entries, const Out& out, const Out& err);

inline int RunHost(const NetOptions& o, const Out& out, const Out& err) {
    std::vector<sessionrun::ScriptEntry> entries;
    if (!o.script.empty()) {
        std::ifstream in(o.script);
        std::string why;
        if (!in || !sessionrun::ParseScript(in, &entries, &why)) {
            err(o.script + (in ? ": " + why : ": cannot read"));
            return 1;
        }
    }
    const std::string scenario =
        o.scenario.find('/') == std::string::npos ? setupdump::ResolveScenario(o.data, o.scenario) : o.scenario;
    if (!SetUpToolGame(o.data, "battle_tool")) return 1;
    ScenarioHeader header;
    const bool operation = o.turns > 0;
    if (ReadScenarioHeader(scenario.c_str(), &header) != 1 || (!operation && header.kind != 1) ||
        (operation && header.kind != 2 && header.kind != 3)) {
        err(scenario + (operation ? " is not an operation or a campaign" : " is not a single battle"));
        return 1;
    }
    // The set-up as the set-up screen fills it for a new game.
    GameSetup* setup = CreateGameSetup();
    setup->side = static_cast<uint8_t>(o.side);
    setup->gameKind = header.kind;
    setup->networkGame = 1;
    setup->options = DefaultSetupOptions(header.kind);
    if (o.timeLimit > 0 && !operation) {
        setup->options.endTimer = 1;
        setup->options.timerValue = o.timeLimit;
    }
    const size_t slash = scenario.find_last_of('/');
    std::snprintf(setup->fileName, sizeof setup->fileName, "%s", scenario.substr(slash + 1).c_str());
    if (header.kind == 1) {
        std::snprintf(setup->fullPath, sizeof setup->fullPath, "%s", scenario.c_str());
    } else {
        // A new operation or campaign: the name is its save's (in Saved
        // Games), the scenario the one of the list.
        setup->ResolveGameFilePath();
        std::snprintf(setup->listPath, sizeof setup->listPath, "%s", scenario.c_str());
    }
    ToolHooks hooks;
    hooks.exchangeHoldMs = o.exchangeHoldMs;
    SetNetworkGameHooks(&hooks);
    if (!o.lobby.empty()) {
        setup->networkGame = 0;  // until the challenge is sent
        NetworkGame* game = lobbyrun::LinkThroughLobby(o, true, out, err);
        if (game == nullptr || !lobbyrun::WaitForLinkUp(*game, 60000)) {
            if (game != nullptr) err("the link-up failed");
            lobbyrun::Leave();
            return 1;
        }
        out("link-up version \"" + game->Session().PeerVersionText() + "\" matches");
        const int code = HostLinked(o, *game, *lobbyrun::Run().counter, hooks, entries, out, err);
        lobbyrun::Leave();
        return code;
    }

    auto link = std::make_unique<DirectGameLink>(1, 2, [](uint8_t* b, size_t n) { return NetSynthesizePeerLeft(true, b, n); });
    DirectGameLink* direct = link.get();
    std::atomic<bool> listening{true};
    std::thread reporter([&] {
        while (listening) {
            const uint16_t port = direct->ListeningPort();
            if (port != 0) {
                std::printf("port %u\n", port);
                std::fflush(stdout);
                if (!o.portFile.empty()) {
                    const std::string temp = o.portFile + ".tmp";
                    if (FILE* f = std::fopen(temp.c_str(), "w")) {
                        std::fprintf(f, "%u\n", port);
                        std::fclose(f);
                        std::rename(temp.c_str(), o.portFile.c_str());
                    }
                }
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    const bool linked = direct->Host(static_cast<uint16_t>(o.port), 60000, "127.0.0.1");
    listening = false;
    reporter.join();
    if (!linked) {
        err("no joiner connected");
        return 1;
    }
    if (!ExchangeNames(o, *direct, hooks, out)) {
        err("the joiner's name did not come");
        return 1;
    }
    auto counted = std::make_unique<CountingTransport>(std::move(link), true);
    CountingTransport& counter = *counted;
    NetworkGame& game = *StartNetworkGame(std::move(counted), true);
    // The link-up runs in the first pump; its set-up goes with it.
    game.Pump().PumpNetworkGame();
    if (!game.Session().VersionReceived() || !game.Session().CheckPeerVersion()) {
        err("the link-up failed");
        EndNetworkGame();
        return 1;
    }
    out("link-up version \"" + game.Session().PeerVersionText() + "\" matches");
    const int code = HostLinked(o, game, counter, hooks, entries, out, err);
    out("opponent at the end " + hooks.OpponentName());
    EndNetworkGame();
    return code;
}

// The host's game once the link-up is through: the set-up answered, the
// game started, the battle fought to its end.
inline int HostLinked(const NetOptions& o, NetworkGame& game, CountingTransport& counter, ToolHooks& hooks,
                      const std::vector<sessionrun::ScriptEntry>& entries, const Out& out, const Out& err) {
    if (!PumpUntil(game, [&] { return hooks.setupAnswered; }, 30000)) {
        err("the joiner did not answer the set-up");
        EndNetworkGame();
        return 1;
    }
    out("set-up answered");
    if (!game.NetSendStartGame()) {
        err("the game could not be started");
        EndNetworkGame();
        return 1;
    }
    game.Pump().NetWaitSavedGameSent();
    out("saved game sent");
    if (o.turns > 0) {
        const int code = PlayOperation(o, game, hooks, [&](const ChooseBattle& choose) {
            return HostBattle(o, game, counter, hooks, entries, hooks.SavedGamePath(), choose, out, err);
        }, out, err);
        // The joiner leaves first, once it has what it needs of this turn.
        PumpUntil(game, [] { return false; }, 10000);
        PrintReceivePeaks(game, out);
        EndNetworkGame();
        return code;
    }
    if (!game.GoToBeginBattle()) {
        err("the joiner did not leave the battle-group screen");
        EndNetworkGame();
        return 1;
    }
    out("peer ready");
    const int code = HostBattle(o, game, counter, hooks, entries, {}, {}, out, err);
    // Let the joiner take the final status before the link goes.
    PumpUntil(game, [] { return false; }, 300);
    PrintReceivePeaks(game, out);
    EndNetworkGame();
    return code;
}

// The host's battle once both are on their way to it: the battle chosen (by
// `choose`, else as the test link chooses it) and begun, deployment, the
// passes, the end and its conclusion (an operation's autosave in
// `autosave`); the exit code.
inline int HostBattle(const NetOptions& o, NetworkGame& game, CountingTransport& counter, ToolHooks& hooks,
                      const std::vector<sessionrun::ScriptEntry>& entries, const std::string& autosave,
                      const ChooseBattle& choose, const Out& out, const Out& err) {
    sessionrun::RunOptions run;
    run.autosave = autosave;
    run.choose = choose;
    run.seeded = false;
    run.seed = o.seed;
    run.untilResult = true;
    run.maxTicks = 200000;
    run.timeLimit = o.timeLimit;
    run.script = o.script;
    run.aiBoth = o.aiBoth;
    uint64_t passBytes = 0, passMax = 0, passes = 0, before = 0, fullBytes = 0;
    std::vector<uint64_t> perPass;
    // What full records of every soldier, team in use, vehicle and weapon
    // instance would take in one pass.
    const auto fullRecords = [] {
        const BattleUnits& u = CurrentBattleUnits();
        const auto size = [](uint32_t type) { return static_cast<uint64_t>(HostMessageTable()[type].size); };
        uint64_t bytes = u.weapons.size() * size(HM_WEAPON);
        for (const SideUnits& side : u.sides)
            bytes += side.soldiers.size() * size(HM_SOLDIER) + static_cast<uint64_t>(std::max<int>(0, side.teamsInUse)) * size(HM_TEAM) +
                     side.vehicles.size() * size(HM_VEHICLE);
        return bytes;
    };
    // Deployment: the joiner places, orders and begins; the host begins once it has.
    run.deploy = [&] {
        PumpUntil(game, [&] { return game.Session().PeerBegan() || !game.IsNetworkGame(); }, 60000);
        CurrentBattleUnits().battle.battlePhase = true;
        game.NetBeginBattle();
        StartBattleProper();
        out("both began");
    };
    // The ten-tick limit: the host waits on the link, never spins.
    run.beforePass = [&](int32_t) {
        before = counter.bytesSent;
        while (game.IsNetworkGame() && game.Pump().TooManyTicksPending()) {
            GameTransport* t = game.Transport();
            if (t == nullptr || !t->IsGameLinkUp()) break;
            t->WaitForGameData(NetPump::kWaitRoundMs);
            game.Pump().HostReceiveStep();
        }
    };
    // The host's player calls an air strike as the battle screen does: the
    // strike for its side, then the joiner told of it.
    run.air = [](int side, int x, int y) {
        const int heading = OrderAirStrike(side, x, y);
        if (heading != -1) ViewNet().SendAirStrike(side, x, y, heading);
        return heading;
    };
    // --order: built once the battle is set up, submitted at the first pass.
    std::unique_ptr<OrderNode> orderNode;
    orderoption::OrderRequest order;
    if (!o.order.empty()) {
        std::string why;
        if (!orderoption::ParseOrderOption(o.order, &order, &why)) {
            err("--order: " + why);
            return 1;
        }
        run.checkFirstPass = [&](std::string* why) { return (orderNode = orderoption::BuildOrderNode(order, why)) != nullptr; };
        run.atFirstPass = [&] { orderoption::SubmitNode(std::move(orderNode)); };
    }
    std::vector<NetOptions::Arrival> arrivals = o.arrivals;
    std::vector<NetOptions::AirCall> airCalls = o.airCalls;
    run.afterPass = [&](int32_t) {
        for (NetOptions::Arrival& a : arrivals)
            if (!a.done && CurrentBattleUnits().battle.clock >= a.clock) {
                a.done = true;
                sessionrun::ArriveSupport(GameStateHolder::Current(), a.side, a.kind, a.rounds);
                BattleNet().SendSupportFlags(a.side);
            }
        for (NetOptions::AirCall& a : airCalls)
            if (!a.done && CurrentBattleUnits().battle.clock >= a.clock) {
                a.done = true;
                run.air(CurrentBattleUnits().battle.localSide, a.x, a.y);
            }
        const uint64_t bytes = counter.bytesSent - before;
        perPass.push_back(bytes);
        fullBytes += fullRecords();
        passBytes += bytes;
        passMax = std::max(passMax, bytes);
        ++passes;
        CheckPeerEndedBattle();
    };
    int32_t endClock = 0;
    bool abandoned = false;
    run.beforeEnd = [&](GameState*) {
        endClock = CurrentBattleUnits().battle.clock;
        abandoned = IsBattleAbandoned();
        BattleNet().ResetBattleSession();
    };
    // --view: the battle drawn off screen as `run --view` draws it, a frame
    // after each pass. The view's event sink goes under the network's, as in
    // the game, so what the view sends the joiner (a flame jet's launch)
    // goes: the network's hooks come off while the view puts in its own, and
    // go back over them, at the view's start and at its end.
    viewrun::ViewSession view;
    if (o.view) {
        std::string why;
        if (!view.Open(&why)) {
            err(why);
            return 1;
        }
        viewrun::ViewOptions options;
        options.view = true;
        run.afterStart = [&, options] {
            game.RemoveBattleHooks();
            view.StartBattle(run.seed, options);
            game.InstallBattleHooks();
        };
        const auto afterPass = run.afterPass;
        run.afterPass = [&, afterPass](int32_t before) {
            afterPass(before);
            view.BetweenPasses();
        };
        const auto beforeEnd = run.beforeEnd;
        run.beforeEnd = [&, beforeEnd](GameState* g) {
            beforeEnd(g);
            game.RemoveBattleHooks();
            view.Close();
            game.InstallBattleHooks();
        };
    }
    const auto quiet = [](const std::string&) {};
    run.afterGameStart = nullptr;
    GameState* gs = GameStateHolder::Current();
    // The order-node lists the game makes at its start (the joiner's orders land in them).
    if (!OrderListsExist()) CreateOrderLists();
    const sessionrun::BattleReport report = sessionrun::FightBattle(gs, run, entries, quiet, err);
    PrintEnd(game, gs, endClock, out);
    if (abandoned) out("battle abandoned");
    if (hooks.boxes != 0) out("peer left box " + std::to_string(hooks.boxes));
    out(game.JoinerMessages().RefusalReport().empty() ? std::string("refused none")
                                                        : "refused\n" + game.JoinerMessages().RefusalReport());
    out("refused total " + std::to_string(game.JoinerMessages().RefusedTotal()));
    for (int r = 0; r < static_cast<int>(NetDropReason::Count); ++r)
        if (game.Pump().Dropped(static_cast<NetDropReason>(r)) != 0)
            out(std::string("dropped ") + NetDropReasonName(static_cast<NetDropReason>(r)) + " " +
                std::to_string(game.Pump().Dropped(static_cast<NetDropReason>(r))));
    PrintCounts(counter, out);
    if (passes > 0) {
        std::sort(perPass.begin(), perPass.end());
        out("bytes per pass mean " + std::to_string(passBytes / passes) + " p99 " +
            std::to_string(perPass[perPass.size() * 99 / 100]) + " max " + std::to_string(passMax) +
            " full records " + std::to_string(fullBytes / passes));
    }
    return abandoned ? 3 : report.exitCode;
}

// ---- the joiner ----

inline int JoinBattle(NetworkGame& game, CountingTransport& counter, ToolHooks& hooks,
                      const std::vector<JoinerEntry>& entries, const ChooseBattle& choose, const Out& out,
                      const Out& err);

inline int JoinLinked(const NetOptions& o, NetworkGame& game, CountingTransport& counter, ToolHooks& hooks,
                      const std::vector<JoinerEntry>& entries, const Out& out, const Out& err);

inline int RunJoin(const NetOptions& o, const Out& out, const Out& err) {
    std::vector<JoinerEntry> entries;
    if (!o.script.empty()) {
        std::ifstream in(o.script);
        std::string why;
        if (!in || !ParseJoinerScript(in, &entries, &why)) {
            err(o.script + (in ? ": " + why : ": cannot read"));
            return 1;
        }
    }
    if (!SetUpToolGame(o.data, "battle_tool")) return 1;
    GameSetup* setup = CreateGameSetup();
    setup->networkGame = 1;
    ToolHooks hooks;
    hooks.exchangeHoldMs = o.exchangeHoldMs;
    SetNetworkGameHooks(&hooks);
    if (!o.lobby.empty()) {
        setup->networkGame = 0;  // until the challenge is answered
        NetworkGame* game = lobbyrun::LinkThroughLobby(o, false, out, err);
        if (game == nullptr || !lobbyrun::WaitForLinkUp(*game, 60000)) {
            if (game != nullptr) err("the link-up failed");
            lobbyrun::Leave();
            return 1;
        }
        out("link-up version \"" + game->Session().PeerVersionText() + "\" matches");
        const int code = JoinLinked(o, *game, *lobbyrun::Run().counter, hooks, entries, out, err);
        lobbyrun::Leave();
        return code;
    }
    const size_t colon = o.connect.find_last_of(':');
    if (colon == std::string::npos) {
        err("--connect takes ADDRESS:PORT");
        return 1;
    }
    const std::string address = o.connect.substr(0, colon);
    const int port = std::atoi(o.connect.substr(colon + 1).c_str());
    auto link = std::make_unique<DirectGameLink>(2, 1, [](uint8_t* b, size_t n) { return NetSynthesizePeerLeft(false, b, n); });
    if (!link->Join(address.c_str(), static_cast<uint16_t>(port), 60000)) {
        err("cannot connect to " + o.connect);
        return 1;
    }
    if (!ExchangeNames(o, *link, hooks, out)) {
        err("the host's name did not come");
        return 1;
    }
    auto counted = std::make_unique<CountingTransport>(std::move(link), false);
    CountingTransport& counter = *counted;
    NetworkGame& game = *StartNetworkGame(std::move(counted), false);
    game.Pump().PumpNetworkGame();
    if (!game.Session().VersionReceived() || !game.Session().CheckPeerVersion()) {
        err("the link-up failed");
        EndNetworkGame();
        return 1;
    }
    out("link-up version \"" + game.Session().PeerVersionText() + "\" matches");
    const int code = JoinLinked(o, game, counter, hooks, entries, out, err);
    out("opponent at the end " + hooks.OpponentName());
    EndNetworkGame();
    return code;
}

// The joiner's game once the link-up is through: the host's set-up and
// start, the battle followed to its end.
inline int JoinLinked(const NetOptions& o, NetworkGame& game, CountingTransport& counter, ToolHooks& hooks,
                      const std::vector<JoinerEntry>& entries, const Out& out, const Out& err) {
    // The host's set-up, then its start: HM_START_GAME runs NetStartGame.
    if (!PumpUntil(game, [&] { return game.GameStarted(); }, 60000)) {
        err("the game did not start");
        EndNetworkGame();
        return 1;
    }
    out("game started");
    int code = 0;
    if (o.turns > 0) {
        code = PlayOperation(o, game, hooks, [&](const ChooseBattle& choose) {
            return JoinBattle(game, counter, hooks, entries, choose, out, err);
        }, out, err);
    } else {
        game.GoToBeginBattle();
        code = JoinBattle(game, counter, hooks, entries, {}, out, err);
    }
    PrintReceivePeaks(game, out);
    EndNetworkGame();
    return code;
}

// The joiner's battle once both are on their way to it: the battle chosen
// (by `choose`, else as the test link chooses it) with the host's set-up of
// it, the load, deployment by the script, the passes the host's records
// drive, the end and its conclusion; the exit code.
inline int JoinBattle(NetworkGame& game, CountingTransport& counter, ToolHooks& hooks,
                      const std::vector<JoinerEntry>& entries, const ChooseBattle& choose, const Out& out,
                      const Out& err) {
    uint32_t now = 1000;
    SetPlatformClockOverride([&now] { return now; });
    sessionrun::RoutingClockScope routingClock;
    sessionrun::OrderListsScope orderLists;
    if (!OrderListsExist()) CreateOrderLists();
    GameState* gs = GameStateHolder::Current();
    if (choose ? !choose(gs) : ChooseNextBattle(gs) != 1) {
        err("no battle can be set up");
        SetPlatformClockOverride({});
        return 1;
    }
    BeginBattle(gs);
    out(game.Transfer().SnapshotLoaded() ? "snapshot loaded" : "no snapshot");
    std::vector<bool> done(entries.size(), false);
    const auto runDue = [&](bool deploying) {
        for (size_t i = 0; i < entries.size(); ++i) {
            if (done[i]) continue;
            const JoinerEntry& e = entries[i];
            if (deploying ? e.clock != 0 : e.clock > CurrentBattleUnits().battle.clock) continue;
            done[i] = true;
            RunJoinerEntry(game, e, err);
            // The host answers a deployment request before the next.
            if (deploying) PumpUntil(game, [] { return false; }, 20);
        }
    };
    runDue(true);
    if (!game.Session().LocalBegan()) {
        CurrentBattleUnits().battle.battlePhase = true;
        game.NetBeginBattle();
    }
    PumpUntil(game, [&] { return IsBattleClockRunning() || !game.IsNetworkGame(); }, 60000);
    out("both began");
    const auto start = std::chrono::steady_clock::now();
    while (!IsBattleOver()) {
        game.Pump().PumpNetworkGame();
        runDue(false);
        RunBattlePass(gs);
        CheckPeerEndedBattle();
        now += 100;
        if (IsBattleOver()) break;
        GameTransport* t = game.Transport();
        if (t == nullptr || !t->IsGameLinkUp() || !game.IsNetworkGame()) {
            AbortBattle();
            break;
        }
        if (std::chrono::steady_clock::now() - start > std::chrono::minutes(5)) {
            err("the battle did not end");
            break;
        }
        t->WaitForGameData(NetPump::kWaitRoundMs);
    }
    const int32_t endClock = CurrentBattleUnits().battle.clock;
    const bool abandoned = IsBattleAbandoned();
    BattleNet().ResetBattleSession();
    EndBattleSimulation(gs, nullptr);
    SetPlatformClockOverride({});
    PrintEnd(game, gs, endClock, out);
    if (abandoned) out("battle abandoned");
    if (hooks.boxes != 0) out("peer left box " + std::to_string(hooks.boxes));
    out("records applied " + std::to_string(game.Session().RecordsApplied()));
    PrintCounts(counter, out);
    return abandoned ? 3 : 0;
}

inline int Run(int argc, char** argv, bool host) {
    NetOptions o;
    o.host = host;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (a == "--data") o.data = next();
        else if (a == "--scenario" && host) o.scenario = next();
        else if (a == "--port" && host) o.port = std::atoi(next().c_str());
        else if (a == "--port-file" && host) o.portFile = std::filesystem::absolute(next()).string();
        else if (a == "--seed" && host) o.seed = std::atoi(next().c_str());
        else if (a == "--time-limit" && host) o.timeLimit = std::max(0, std::atoi(next().c_str()));
        else if (a == "--ai-both" && host) o.aiBoth = true;
        else if (a == "--side" && host) {
            const std::string v = next();
            if (v != "0" && v != "1") {
                o.data.clear();
                break;
            }
            o.side = v[0] - '0';
        }
        else if (a == "--turns") o.turns = std::max(1, std::atoi(next().c_str()));
        else if (a == "--orders") o.orders = std::filesystem::absolute(next()).string();
        else if (a == "--exchange-hold") o.exchangeHoldMs = std::max(0, std::atoi(next().c_str()));
        else if (a == "--name") o.name = next();
        else if (a == "--connect" && !host) o.connect = next();
        else if (a == "--arrive" && host) {
            NetOptions::Arrival arrival;
            if (!ParseArrival(next(), &arrival)) {
                o.data.clear();
                break;
            }
            o.arrivals.push_back(arrival);
        } else if (a == "--air" && host) {
            NetOptions::AirCall call;
            if (!ParseAirCall(next(), &call)) {
                o.data.clear();
                break;
            }
            o.airCalls.push_back(call);
        } else if (a == "--order" && host) o.order = next();
        else if (a == "--view" && host) o.view = true;
        else if (a == "--script") o.script = std::filesystem::absolute(next()).string();
        else if (a == "--lobby") o.lobby = next();
        else if (a == "--user") o.user = next();
        else if (a == "--opponent") o.opponent = next();
        else if (a == "--password-file") o.passwordFile = std::filesystem::absolute(next()).string();
        else if (a == "--connect-port") o.connectPort = std::atoi(next().c_str());
        else if (a == "--connect-timeout") o.connectTimeout = std::atoi(next().c_str());
        else {
            o.data.clear();
            break;
        }
    }
    orderoption::OrderRequest order;
    std::string why;
    if (!o.order.empty() && !orderoption::ParseOrderOption(o.order, &order, &why)) {
        std::fprintf(stderr, "battle_tool: %s\n", why.c_str());
        o.data.clear();
    }
    const bool lobby = !o.lobby.empty();
    if (lobby && (o.user.empty() || o.opponent.empty() || o.connectPort < 0 || o.connectPort > 65535))
        o.data.clear();
    if (o.data.empty() || (host && o.scenario.empty()) || (!host && !lobby && o.connect.empty())) {
        {
            std::fprintf(stderr,
                         "usage: battle_tool net-host --data DIR --scenario NAME --port N [--port-file FILE] [--seed N]\n"
                         "           [--time-limit T] [--script FILE | --ai-both] [--arrive SIDE,mortar|artillery|air,CLOCK[,ROUNDS]]...\n"
                         "           [--air CLOCK,X,Y]... [--order SIDE,TEAM,KIND,X,Y[;X,Y...]] [--view] [--side 0|1]\n"
                         "       battle_tool net-join --data DIR --connect 127.0.0.1:N [--script FILE]\n"
                         "  this player's name (the other's prints as `opponent NAME`): [--name NAME]\n"
                         "  an operation or a campaign (the scenario's) for N turns, on both:\n"
                         "           --turns N [--orders FILE] [--exchange-hold MS]\n"
                         "  either with the lobby in place of --port/--connect:\n"
                         "           --lobby 127.0.0.1:PORT --user NAME --opponent NAME [--password-file FILE]\n"
                         "           [--connect-port N] [--connect-timeout MS]   (password else from VARNOK_LOBBY_PASSWORD)\n");
            return 2;
        }
    }
    const auto print = [](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    };
    const auto err = [](const std::string& text) { std::fprintf(stderr, "battle_tool: %s\n", text.c_str()); };
    return host ? RunHost(o, print, err) : RunJoin(o, print, err);
}

}  // namespace netrun
