// The lobby screen (mode 6) in a headless run against the stand-in lobby:
// the log-in with a new account through the dialog driver, the lists, a
// second user played by the test (plain HTTP requests and its own chat
// connection), chat both ways, a challenge answered Yes, the game room's
// panels, and leaving for the main menu. The panel rules themselves are in
// LobbyRoomTest.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "../net/lobby/LobbyStandIn.h"
#include "FrontEndFixture.h"
#include "app/NetworkHooks.h"
#include "frontend/LobbyRoom.h"
#include "frontend/NetGameSetup.h"
#include "frontend/NetScreen.h"
#include "net/NetFrames.h"
#include "net/FramedConnection.h"
#include "net/lobby/LobbyRouting.h"
#include "net/GameMessages.h"
#include "net/GameTransport.h"
#include "net/NetworkGame.h"
#include "net/NetworkSession.h"

namespace {

std::vector<int> gRoles;

// One plain HTTP GET to the stand-in (the test's second user); the answer's
// body, and the session cookie it sets into `cookie`.
std::string HttpGetRaw(int port, const std::string& path, std::string* cookie) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return {};
    }
    std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (cookie != nullptr && !cookie->empty()) request += "Cookie: " + *cookie + "\r\n";
    request += "\r\n";
    (void)::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string answer;
    char buffer[4096];
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    const size_t set = answer.find("Set-Cookie: ");
    if (cookie != nullptr && set != std::string::npos) *cookie = answer.substr(set + 12, answer.find(';', set) - set - 12);
    const size_t body = answer.find("\r\n\r\n");
    return body == std::string::npos ? std::string() : answer.substr(body + 4);
}

// A chat user the test plays: sends payloads, reads what reaches it.
class ChatUser {
public:
    ChatUser(uint16_t port, int32_t id) {
        EXPECT_TRUE(c_.Connect("127.0.0.1", port));
        uint8_t login[64] = {};
        WireWriter(login, sizeof login).Put(login_payload::userId, id);
        EXPECT_TRUE(c_.SendFrame(FRAME_LOGIN, 0, login, sizeof login));
    }
    void Say(int32_t to, uint32_t subtype, const void* data = nullptr, size_t length = 0) {
        uint8_t p[264] = {};
        WireWriter w(p, sizeof p);
        w.Put(chat_payload::subtype, subtype);
        w.Put(chat_payload::length, static_cast<uint32_t>(length));
        if (length > 0) w.PutBytes(chat_payload::data, data, length);
        EXPECT_TRUE(c_.SendFrame(FRAME_TO_USER, static_cast<uint32_t>(to), p, sizeof p));
    }
    // Announces itself (CHAT_INFO) as `name` in no game room.
    void Announce(int32_t id, const char* name) {
        uint8_t info[kLobbyUserInfoBytes] = {};
        WireWriter w(info, sizeof info);
        w.Put(user_info_record::userId, id);
        w.PutText(user_info_record::userName, name);
        w.Put(user_info_record::side, 255);
        w.Put(user_info_record::gameKind, -1);
        Say(0, CHAT_INFO, info, sizeof info);
    }
    // What reached it (subtype and text) since the last look.
    std::vector<std::pair<uint32_t, std::string>> Heard() {
        std::vector<std::pair<uint32_t, std::string>> out;
        uint8_t f[kFrameBufferSize];
        for (size_t n = sizeof f; c_.Pop(f, n); n = sizeof f) {
            if (ReadFrameHeader(f).type != FRAME_FROM_USER) continue;
            const WireReader r(f + kFrameHeaderSize, n - kFrameHeaderSize);
            const size_t length = std::min<size_t>(r.Get(chat_payload::length), 256);
            out.emplace_back(static_cast<uint32_t>(r.Get(chat_payload::subtype)),
                             std::string(reinterpret_cast<const char*>(f + kFrameHeaderSize + 8),
                                         std::min(length, n - kFrameHeaderSize - 8)));
        }
        return out;
    }

private:
    FramedConnection c_;
};

class LobbyScreenRun : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        ASSERT_GT(lobby_.HttpPort(), 0);
        SetLobbyHostOverride("127.0.0.1:" + std::to_string(lobby_.HttpPort()));
        // The HTTP worker and the chat run on real time.
        SetPlatformClockOverride(nullptr);
        SetSettingText(kSetSUser, "");
        SetSettingText(kSetSPass, "");
        SetSetting(kSetLobbyHelp, 0);
        gRoles.clear();
        LobbyScreenServices services;
        services.ensureLobbyClient = [] { MakeLobbyClient(); };
        services.setNetworkRole = [](int code) { gRoles.push_back(code); };
        InstallLobbyScreenServices(services);
        LobbyClientHooks hooks;
        hooks.chatLine = [](const char* name, const char* text) { AddChatMessage(name, text, 0); };
        hooks.setPlayerName = [](const char* name) { GetGameSetup()->SetPlayerName(name); };
        InstallLobbyClientHooks(hooks);
    }
    void TearDown() override {
        SetScreenMode(0);
        EndNetworkGame();
        SetNetworkGameHooks(nullptr);
        InstallNetworkLobbyHooks({});
        SetNetworkRole(-1);
        FreeLobbyClient();
        InstallLobbyScreenServices({});
        InstallLobbyClientHooks({});
        SetLobbyHostOverride("");
        FrontEndTest::TearDown();
    }
    // Frames and idle steps (the client is polled after each draw) until
    // `done`, at most `rounds` of 10 ms.
    template <typename Done>
    bool Run(Done done, int rounds = 500) {
        for (int i = 0; i < rounds; ++i) {
            Frame();
            ScreenIdle();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    LobbyStandIn lobby_;
};

}  // namespace

TEST_F(LobbyScreenRun, LogInListsChatChallengeAndLeave) {
    // The log-in dialog turns to a new account, which then logs in.
    std::vector<int> templates;
    SetDialogDriver([&](int templateId, ModalDialog& d) {
        templates.push_back(templateId);
        if (templateId == 10042 && templates.size() == 1) {
            d.Click(1149);
            return;
        }
        if (templateId == 114) {
            d.Type(1145, "Ann Smith");
            d.Type(1146, "secret 1");
            d.Type(1148, "secret 1");
            d.Type(1147, "ann@example.org");
            d.Click(kDlgOk);
            return;
        }
        d.Click(kDlgCancel);
    });
    SetScreenMode(kScreenModeLobby);
    NetScreen* s = GetNetScreen();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(GetCurrentScreen(), s);
    EXPECT_EQ(s->PanelState(), kPanelLobby);
    EXPECT_TRUE(s->IsUserListLoading());
    EXPECT_TRUE(s->IsForumListLoading());
    LobbyClient* c = TheLobbyClient();
    ASSERT_NE(c, nullptr) << "the screen makes the client";
    // A click into the loading list does nothing.
    s->ClickUserRow(0);
    EXPECT_EQ(s->UserPosition().selected, 0);

    ASSERT_TRUE(Run([&] {
        return s->IsGreeted() && c->UserCount() == 1 && !s->IsUserListLoading() && !s->IsForumListLoading() &&
               c->ForumRowCount() > 0 && c->IsChatConnected() && GetListItemCount(s->Get(kLobbyUserList)) == 1 &&
               GetListItemCount(s->Get(kLobbyForumList)) == c->ForumRowCount();
    }));
    EXPECT_EQ(templates, (std::vector<int>{10042, 114}));
    EXPECT_STREQ(GetGameSetup()->playerName, "Ann Smith");
    EXPECT_EQ(c->OwnUserId(), 1);
    EXPECT_FALSE(Gadget::IsEnabled(s->Get(kLobbyChallengeHost))) << "the own row is selected";
    EXPECT_TRUE(Gadget::IsHidden(s->Get(kLobbyLinkKind)));
    EXPECT_TRUE(Gadget::IsEnabled(s->Get(kLobbyNewTopic)));
    EXPECT_FALSE(Gadget::IsEnabled(s->Get(kLobbyReady)));
    EXPECT_GT(s->ShadeRect().left, s->Get(kLobbyForumScroll)->rect.right) << "the game room is dimmed";

    // The second user logs in over plain HTTP and announces itself on the chat.
    std::string cookie;
    ASSERT_EQ(HttpGetRaw(lobby_.HttpPort(), "/lobby/v1/account?user=Bob&password=b", nullptr), "0");
    ASSERT_EQ(HttpGetRaw(lobby_.HttpPort(), "/lobby/v1/login?user=Bob&password=b", &cookie), "0");
    ChatUser bob(lobby_.ChatPort(), 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    bob.Announce(2, "Bob");
    ASSERT_TRUE(Run([&] { return c->UserCount() == 2 && GetListItemCount(s->Get(kLobbyUserList)) == 2; }));
    // Front first: Bob, the newest, is row 0... by his running index.
    int bobRow = -1;
    for (int row = 0; row < 2; ++row)
        if (c->UserIdAtIndex(row) == 2) bobRow = row;
    ASSERT_GE(bobRow, 0);
    s->ClickUserRow(bobRow);
    EXPECT_TRUE(Gadget::IsEnabled(s->Get(kLobbyChallengeHost)));
    EXPECT_TRUE(Gadget::IsEnabled(s->Get(kLobbyChallengeJoin)));
    s->ClickUserRow(1 - bobRow);
    EXPECT_FALSE(Gadget::IsEnabled(s->Get(kLobbyChallengeHost))) << "the own row";

    // A chat line each way; neither comes back to its sender.
    bob.Say(0, CHAT_TEXT, "hello ann", 9);
    ASSERT_TRUE(Run([&] { return GetChatWindowView().count > 0 && std::string(ChatLineText(99)) == "Bob: hello ann"; }));
    SendLobbyChatLine("hi bob");
    EXPECT_EQ(std::string(ChatLineText(99)), "Ann Smith: hi bob");
    std::vector<std::pair<uint32_t, std::string>> heard;
    ASSERT_TRUE(Run([&] {
        for (auto& h : bob.Heard()) heard.push_back(h);
        for (auto& h : heard)
            if (h.first == CHAT_TEXT && h.second == "hi bob") return true;
        return false;
    }));

    // Bob challenges Ann to host for him: the question is answered Yes, Ann
    // becomes the joiner (role 0) and waits (panel 2) with only Leave usable.
    boxes.clear();
    answers = {kIdYes};
    // The boxes' captions too, beside the fixture's texts and answers.
    std::vector<std::string> captions;
    SetMessageBoxAnswerProvider([&](const MessageBoxRequest& r) -> int {
        boxes.push_back(r.text);
        captions.push_back(r.caption);
        if (answers.empty()) return (r.style & 0xF) == kMbYesNo ? kIdYes : kIdOk;
        const int a = answers.front();
        answers.pop_front();
        return a;
    });
    bob.Say(1, CHAT_CHALLENGE_HOST);
    heard.clear();
    ASSERT_TRUE(Run([&] {
        for (auto& h : bob.Heard()) heard.push_back(h);
        for (auto& h : heard)
            if (h.first == CHAT_ACCEPT_HOST) return true;
        return false;
    }));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Bob wants to host a game with you. Do you accept?");
    // The game's own caption, as every box of the game has (no "Error").
    EXPECT_EQ(captions[0], "Varnok Drummoor");
    EXPECT_EQ(s->PanelState(), kPanelWaiting);
    EXPECT_EQ(gRoles, std::vector<int>{0});
    EXPECT_EQ(GetGameSetup()->networkGame, 1);
    EXPECT_EQ(c->PendingOpponent(), 2);
    for (int id = 1; id < kLobbyLayoutCount; ++id) EXPECT_FALSE(Gadget::IsEnabled(s->Get(id))) << id;
    EXPECT_TRUE(Gadget::IsEnabled(s->Get(kLobbyLeave)));

    // A CHAT_CONNECT_NOW from a third user changes nothing.
    ChatUser carl(lobby_.ChatPort(), 3);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    carl.Say(1, CHAT_CONNECT_NOW);
    Run([] { return false; }, 20);
    EXPECT_EQ(c->State(), LOBBY_IN_LOBBY);
    EXPECT_EQ(c->PendingOpponent(), 2);
    EXPECT_FALSE(c->IsInGame());

    // Bob declines after all (as if his link failed): Ann is told and is back
    // in the lobby with the lists.
    c->SetState(LOBBY_CHALLENGE_JOIN_SENT);
    s->ShowChallengeAnswer(*c->FindUserById(2), false);
    EXPECT_EQ(boxes.back(), "Bob has declined to host a game for you.");
    EXPECT_EQ(captions.back(), "Varnok Drummoor");
    EXPECT_EQ(s->PanelState(), kPanelLobby);

    // Leaving returns to the main menu, and the stand-in has seen the log-out:
    // only Bob is left in its list.
    ClickGadget(s->Get(kLobbyLeave));
    EXPECT_EQ(GetScreenMode(), kScreenModeMainMenu);
    EXPECT_FALSE(c->IsLoggedIn());
    const std::string users = HttpGetRaw(lobby_.HttpPort(), "/lobby/v1/users", &cookie);
    EXPECT_EQ(users, "1\n127.0.0.1 \"Bob\" 2\n");
}

TEST_F(LobbyScreenRun, ACancelledLogInLeavesForTheMainMenu) {
    SetDialogDriver([](int, ModalDialog& d) { d.Click(kDlgCancel); });
    SetScreenMode(kScreenModeMainMenu);
    SetScreenMode(kScreenModeLobby);
    ASSERT_TRUE(Run([] { return GetScreenMode() == kScreenModeMainMenu; }, 50));
    ASSERT_NE(TheLobbyClient(), nullptr);
    EXPECT_FALSE(TheLobbyClient()->IsLoggedIn());
}

TEST_F(LobbyScreenRun, TheGameRoomPanelsOfHostAndJoiner) {
    // Without a log-in: a client in a game room is not needed for the panels.
    SetDialogDriver([](int, ModalDialog& d) { d.Click(kDlgCancel); });
    SetScreenMode(kScreenModeLobby);
    NetScreen* s = GetNetScreen();
    ASSERT_NE(s, nullptr);
    GameSetup* setup = GetGameSetup();
    std::snprintf(setup->fileName, sizeof setup->fileName, "%s", "Village Skirmish");
    setup->SetPlayerName("Ann");
    setup->side = 1;
    setup->gameKind = 1;
    setup->options.strength[0] = 2;
    setup->options.strength[1] = 3;
    setup->options.endSuddenDeath = 1;
    setup->options.endSuddenDeathWarn = 0;
    setup->options.endTimer = 1;
    setup->options.timerValue = 18000;
    // Hosting fills the record from the set-up and waits.
    s->SetHosting(true);
    EXPECT_EQ(s->PanelState(), kPanelWaiting);
    EXPECT_TRUE(s->GameRoomFlag());
    EXPECT_TRUE(GetGameRoomFlag());
    EXPECT_STREQ(setup->fullPath, "poiuyhukijujkl");
    const GameRoomRecord& room = s->GameRoom();
    EXPECT_STREQ(room.fileName, "Village Skirmish");
    EXPECT_STREQ(room.playerName[1], "Ann");
    EXPECT_STREQ(room.playerName[0], "");
    EXPECT_EQ(room.hostSide, 1);
    EXPECT_EQ(room.otherSide, 0);
    EXPECT_EQ(room.strength[1], 3);
    EXPECT_EQ(room.gameKind, 0);
    EXPECT_EQ(room.endKind, 1);
    EXPECT_EQ(room.timerValue, 18000);
    EXPECT_EQ(gRoles, std::vector<int>{1});
    // The room panel: the texts placed for side 1 without the mirror flag.
    NetworkSeam().host = true;
    NetworkSeam().peerScreenMode = kScreenModeLobby;
    s->SetPanelState(kPanelRoom);
    EXPECT_EQ(s->RoomText(kLobbyFileName), "Village Skirmish");
    EXPECT_EQ(s->RoomText(kLobbyNameRight), "Ann");
    EXPECT_EQ(s->RoomText(kLobbyStrengthRight), GetStringRef(2152));
    EXPECT_EQ(s->RoomText(kLobbyTimerValue), "30 minutes");
    EXPECT_EQ(s->RoomText(kLobbyEndKind), GetStringRef(2138));
    EXPECT_TRUE(Gadget::IsEnabled(s->Get(kLobbyReady)));
    EXPECT_FALSE(Gadget::IsEnabled(s->Get(kLobbyStart)));
    EXPECT_LT(s->ShadeRect().right, s->Get(kLobbyChooseGame)->rect.left) << "the lobby is dimmed";
    EXPECT_TRUE(s->SetRoomReady(0, true));
    EXPECT_FALSE(s->SetRoomReady(0, true)) << "no change";
    EXPECT_TRUE(s->SetRoomReady(1, true));
    EXPECT_FALSE(s->SetRoomReady(2, true));
    s->ApplyPanelState();
    EXPECT_TRUE(Gadget::IsEnabled(s->Get(kLobbyStart))) << "both are ready";
    Frame();  // the room with its balance bar is drawn
    s->ResetRoomPanel();
    EXPECT_FALSE(s->GameRoomFlag());
    s->ApplyPanelState();
    EXPECT_FALSE(Gadget::IsEnabled(s->Get(kLobbyStart)));

    // A record from the host on a joiner: bounded, and its ready button waits
    // for the set-up and the host's screen.
    NetworkSeam().host = false;
    NetworkSeam().joiner = true;
    uint8_t bytes[kGameRoomRecordSize];
    std::memset(bytes, 'x', sizeof bytes);
    s->OnGameRoomInfo(bytes, sizeof bytes);
    EXPECT_EQ(std::strlen(s->GameRoom().fileName), kGameRoomFileBytes - 1);
    s->ApplyPanelState();
    EXPECT_FALSE(Gadget::IsEnabled(s->Get(kLobbyReady)));
    NetworkSeam().peerScreenMode = kScreenModeGameSetup;
    s->OnSetupReceived();
    EXPECT_TRUE(s->IsSetupReceived());
    EXPECT_EQ(s->PanelState(), kPanelRoom);
    EXPECT_TRUE(Gadget::IsEnabled(s->Get(kLobbyReady)));
    EXPECT_FALSE(Gadget::IsEnabled(s->Get(kLobbyChooseGame)));
    Frame();

    // The set-up screen's calls: lists rebuilt with their view state reset.
    NetScreenResetGameList();
    EXPECT_EQ(s->UserPosition().top, 0);
    RefreshLobbyIfOpen();
}

// The game room starts a network game: with the application's hooks, Bob's
// host challenge answered Yes (his address looked up meanwhile) and his
// CHAT_CONNECT_NOW make the client connect to his listener (the test's),
// the network game starts over the
// lobby's link with this player as joiner (link status 4), and the host's
// set-up with its game-room record shows the room (panel 3, set-up received)
// and is answered with control 4. Leaving the room tells the host (control
// 14), returns to the lobby panel and ends the network game.
TEST_F(LobbyScreenRun, TheGameLinkStartsTheNetworkGameAndTheRoomShowsTheHostsSetUp) {
    InstallNetworkGameHooks();
    InstallLobbyHooks();
    const uint16_t port = FreePort();
    SetSetting(kSetConnectPort, port);
    SetSetting(kSetConnectTimeout, 5000);
    SetDialogDriver([](int templateId, ModalDialog& d) {
        if (templateId == 10042) {
            d.Click(1149);
            return;
        }
        d.Type(1145, "Ann Smith");
        d.Type(1146, "secret 1");
        d.Type(1148, "secret 1");
        d.Type(1147, "ann@example.org");
        d.Click(kDlgOk);
    });
    SetScreenMode(kScreenModeLobby);
    NetScreen* s = GetNetScreen();
    ASSERT_NE(s, nullptr);
    LobbyClient* c = TheLobbyClient();
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(Run([&] { return s->IsGreeted() && c->IsChatConnected(); }));
    EXPECT_EQ(GetNetworkLinkStatus(), 2) << "in the lobby";
    std::string cookie;
    ASSERT_EQ(HttpGetRaw(lobby_.HttpPort(), "/lobby/v1/account?user=Bob&password=b", nullptr), "0");
    ASSERT_EQ(HttpGetRaw(lobby_.HttpPort(), "/lobby/v1/login?user=Bob&password=b", &cookie), "0");
    ChatUser bob(lobby_.ChatPort(), 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    bob.Announce(2, "Bob");
    ASSERT_TRUE(Run([&] { return c->FindUserById(2) != nullptr; }));
    // Bob came after Ann: she knows him from his announcement alone, without
    // the address the direct link connects to. His challenge has it looked
    // up in the user list.
    EXPECT_STREQ(c->FindUserById(2)->address, "");
    answers = {kIdYes};
    bob.Say(c->OwnUserId(), CHAT_CHALLENGE_HOST);
    ASSERT_TRUE(Run([&] { return c->PendingOpponent() == 2; }));
    EXPECT_FALSE(IsNetworkHost());
    EXPECT_TRUE(IsNetworkJoiner()) << "the receiver of a host challenge joins";

    // Bob listens on the ConnectPort and tells Ann to connect; each end of
    // the link names itself first (FRAME_LOGIN, the log-in payload's id).
    DirectGameLink host(2, c->OwnUserId());
    int32_t greetedBy = 0;
    std::thread listener([&] {
        if (!host.Host(port, 10000, "127.0.0.1")) return;
        uint8_t login[64] = {};
        WireWriter(login, sizeof login).Put(login_payload::userId, 2);
        host.Connection().SendFrame(FRAME_LOGIN, 0, login, sizeof login);
        uint8_t frame[kFrameBufferSize];
        size_t n = sizeof frame;
        for (int i = 0; i < 200 && !host.Connection().Pop(frame, n); ++i, n = sizeof frame)
            host.Connection().WaitForFrame(50);
        if (n >= kFrameHeaderSize + 4 && ReadFrameHeader(frame).type == FRAME_LOGIN)
            greetedBy = static_cast<int32_t>(
                WireReader(frame + kFrameHeaderSize, n - kFrameHeaderSize).Get(login_payload::userId));
    });
    bob.Say(c->OwnUserId(), CHAT_CONNECT_NOW);
    ASSERT_TRUE(Run([] { return CurrentNetworkGame() != nullptr; }));
    listener.join();
    ASSERT_TRUE(host.IsGameLinkUp());
    EXPECT_STREQ(c->FindUserById(2)->address, "127.0.0.1");
    EXPECT_EQ(greetedBy, c->OwnUserId());
    EXPECT_EQ(c->State(), LOBBY_DIRECT_CLIENT);
    EXPECT_EQ(GetNetworkLinkStatus(), 4);
    EXPECT_TRUE(IsNetworkJoiner());
    EXPECT_FALSE(CurrentNetworkGame()->IsHost());
    // The joiner's room shows with the link, before any set-up: no banner
    // over it, Leave Room usable, the ready button waiting for the set-up.
    EXPECT_EQ(s->PanelState(), kPanelRoom);
    EXPECT_FALSE(IsStatusBannerVisible());
    EXPECT_TRUE(Gadget::IsEnabled(s->Get(kLobbyLeaveRoom)));
    EXPECT_FALSE(Gadget::IsEnabled(s->Get(kLobbyReady)));
    EXPECT_EQ(s->RoomText(kLobbyLinkKind), "Direct link");
    EXPECT_TRUE(s->RoomText(kLobbyNameLeft) == "Ann Smith" || s->RoomText(kLobbyNameRight) == "Ann Smith");
    for (int id : {kLobbyFileName, kLobbyStrengthLeft, kLobbyStrengthRight, kLobbyHandicapLeft, kLobbyHandicapRight})
        EXPECT_EQ(s->RoomText(id), "") << id;
    // Bob leaves the chat server, as the host of a routed game does once it
    // is in the game: his entry goes from the list; his name stays the
    // opponent's (the set-up below refreshes the names from the client).
    bob.Say(0, CHAT_LEAVING);
    ASSERT_TRUE(Run([&] { return c->FindUserById(2) == nullptr; }));
    EXPECT_STREQ(c->OpponentName(), "Bob");

    // The host's version, then its set-up with the room: side 0, the demo
    // battle, Bob's name on his side.
    uint8_t version[60] = {};
    WireWriter v(version, sizeof version);
    v.Put(kMessageTypeField, HM_VERSION);
    v.PutText(version_message::text, CurrentNetworkGame()->Session().VersionText().c_str());
    ASSERT_TRUE(host.SendGameData(c->OwnUserId(), version, sizeof version));
    NetGameSetupValues values;
    values.side = 0;
    values.gameKind = 1;
    values.difficulty = 3;
    values.fileName = "Village Skirmish";
    std::vector<uint8_t> setup(944);
    // A host that has chosen no game yet sends a set-up without one (its
    // link-up does): refused, the room stays as it is and waits.
    NetGameSetupValues none = values;
    none.fileName.clear();
    WriteGameSetupMessage(none, setup.data());
    ASSERT_TRUE(host.SendGameData(c->OwnUserId(), setup.data(), setup.size()));
    Run([&] {
        NetworkFrameStep(GetScreenMode());
        return false;
    }, 20);
    EXPECT_EQ(s->PanelState(), kPanelRoom);
    EXPECT_FALSE(s->IsSetupReceived());
    EXPECT_FALSE(Gadget::IsEnabled(s->Get(kLobbyReady)));
    WriteGameSetupMessage(values, setup.data());
    GameRoomRecord room;
    CopyGameRoomText(room.fileName, sizeof room.fileName, "Village Skirmish");
    CopyGameRoomText(room.path, sizeof room.path, "Village Skirmish");
    CopyGameRoomText(room.playerName[0], kGameRoomNameBytes, "Bob");
    room.hostSide = 0;
    room.otherSide = 1;
    room.gameKind = 0;
    WriteGameRoomRecord(room, setup.data() + hm_game_setup::gameRoom.offset);
    ASSERT_TRUE(host.SendGameData(c->OwnUserId(), setup.data(), setup.size()));
    // The joiner's frames pump the game (the link-up, then the set-up).
    ASSERT_TRUE(Run([&] {
        NetworkFrameStep(GetScreenMode());
        return s->PanelState() == kPanelRoom && s->IsSetupReceived();
    }));
    EXPECT_STREQ(s->GameRoom().fileName, "Village Skirmish");
    EXPECT_STREQ(s->GameRoom().playerName[0], "Bob");
    EXPECT_STREQ(s->GameRoom().playerName[1], "Ann Smith");
    EXPECT_STREQ(GetGameSetup()->opponentName, "Bob");
    EXPECT_EQ(s->RoomText(kLobbyFileName), "Village Skirmish");
    EXPECT_EQ(GetGameSetup()->side, 1);
    // What reached the host: the joiner's version and its answer, control 4.
    std::vector<uint32_t> controls;
    const auto collect = [&] {
        uint8_t m[2048];
        for (;;) {
            const GameDataResult r = host.ReceiveGameData(m, sizeof m);
            if (r.status != GameDataStatus::Message) break;
            const WireReader in(m, r.size);
            if (in.Get(kMessageTypeField) == JM_CONTROL) controls.push_back(static_cast<uint32_t>(in.Get(control_message::code)));
        }
    };
    ASSERT_TRUE(Run([&] {
        collect();
        return std::find(controls.begin(), controls.end(), 4u) != controls.end();
    }));

    // Leaving the room (Yes): the host hears control 14, the lobby panel is
    // back and the next frame ends the network game.
    answers = {kIdYes};
    s->OnCommand(kLobbyLeaveRoom, 0);
    EXPECT_EQ(s->PanelState(), kPanelLobby);
    EXPECT_EQ(c->State(), LOBBY_IN_LOBBY);
    ASSERT_TRUE(Run([&] {
        collect();
        return std::find(controls.begin(), controls.end(), 14u) != controls.end();
    }));
    NetworkFrameStep(GetScreenMode());
    EXPECT_EQ(CurrentNetworkGame(), nullptr);
    EXPECT_EQ(GetNetworkLinkStatus(), 2);
    EXPECT_FALSE(IsNetworkJoiner());

}

// The front end's network hooks give the set-up's opponent name, the sender
// the host shows for the joiner's chat lines (JM_CHAT), and store the name
// the host announces, cut to the set-up's 32 bytes.
TEST_F(LobbyScreenRun, TheOpponentNameOfChatLinesIsTheSetUpsOwn) {
    GameSetupNetHooks hooks;
    GameSetup* setup = CreateGameSetup();
    std::snprintf(setup->opponentName, sizeof setup->opponentName, "%s", "Bob");
    EXPECT_EQ(hooks.OpponentName(), "Bob");
    hooks.SetOpponentName(std::string(40, 'n'));
    EXPECT_EQ(std::string(setup->opponentName), std::string(31, 'n'));
    EXPECT_EQ(hooks.OpponentName(), std::string(31, 'n'));
}
