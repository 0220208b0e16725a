// The lobby client: answers read with bounds, the lists, the keep-alive, the
// request addresses, and the log-in sequence against the stand-in lobby.
#include "net/lobby/LobbyClient.h"

#include <cstring>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "LobbyStandIn.h"
#include "net/lobby/ForumBrowser.h"
#include "net/lobby/HttpClient.h"
#include "platform/msgbox.h"
#include "ui/LobbyDialogs.h"
#include "ui/StatusBanner.h"

namespace {

struct Boxes {
    std::vector<std::string> texts;
    Boxes() {
        SetMessageBoxAnswerProvider([this](const MessageBoxRequest& r) {
            texts.push_back(r.text);
            return kIdOk;
        });
    }
    ~Boxes() { SetMessageBoxAnswerProvider(nullptr); }
};

std::string gPlayerName;

class LobbyClientTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        SetSettingText(kSetSUser, "");
        SetSettingText(kSetSPass, "");
        gPlayerName.clear();
        LobbyClientHooks hooks;
        hooks.setPlayerName = [](const char* name) { gPlayerName = name; };
        InstallLobbyClientHooks(hooks);
        SetLobbyHostOverride("");
    }
    void TearDown() override {
        FreeLobbyClient();
        InstallLobbyClientHooks({});
        SetLobbyHostOverride("");
        DialogTest::TearDown();
    }
    // Names and running indexes, front first.
    static std::vector<std::pair<std::string, int>> Rows(const LobbyClient& c) {
        std::vector<std::pair<std::string, int>> out;
        for (const LobbyUser& u : c.Users()) out.emplace_back(u.name, u.runningIndex);
        return out;
    }
};

TEST(LobbyAnswers, ResultCodesPercentEncodingAndTracePaths) {
    const struct {
        const char* text;
        int32_t code;
    } codes[] = {{"0", 0}, {"12 The password is wrong", 12}, {"7\n127.0.0.1", 7}, {"", 16}, {"abc", 16}, {" 5", 16}};
    for (const auto& c : codes) EXPECT_EQ(LobbyResultCode(c.text), c.code) << c.text;
    HttpResult none;
    EXPECT_EQ(LobbyResultCode(none), 16);

    const struct {
        const char* in;
        const char* out;
    } encodings[] = {{"Ann-1.x_~", "Ann-1.x_~"}, {"a b&c", "a%20b%26c"}, {"p%w/d?=#", "p%25w%2Fd%3F%3D%23"},
                     {"\xC3\xA9", "%C3%A9"}, {"", ""}};
    for (const auto& e : encodings) EXPECT_EQ(PercentEncode(e.in), e.out) << e.in;
}

TEST_F(LobbyClientTest, RequestAddressesEncodeEveryValueAndHonourTheTestHost) {
    EXPECT_EQ(BuildLobbyUrl(3007, {"a b&c", "p%w/d", "VarnokDrummoor-1.0"}),
              "http://127.0.0.1:28460/lobby/v1/login?user=a%20b%26c&password=p%25w%2Fd&game=VarnokDrummoor-1.0");
    EXPECT_EQ(BuildLobbyUrl(3004, {}), "http://127.0.0.1:28460/lobby/v1/users");
    // A path string that does not take that many values gives no address.
    EXPECT_EQ(BuildLobbyUrl(3004, {"extra"}), "");
    SetLobbyHostOverride("127.0.0.1:5555");
    EXPECT_EQ(BuildLobbyUrl(3050, {}), "http://127.0.0.1:5555/lobby/v1/servers");
    EXPECT_EQ(LobbyPostHost(), "127.0.0.1:5555");
}

TEST_F(LobbyClientTest, UserListKeepsWellFormedLinesFrontFirstAndRenumbersOnRemoval) {
    SetSettingText(kSetSUser, "ann");
    LobbyClient& c = MakeLobbyClient();
    HttpResult r;
    r.kind = LOBBY_REQ_USER_LIST;
    r.text = "3\n"
             "10.0.0.1 \"Bob\" 4\n"
             "10.0.0.2 \"ANN\" 9\r\n"
             "1234567890123456 \"TooLongAddress\" 5\n"  // 16 characters of address
             "10.0.0.3 \"" + std::string(64, 'n') + "\" 6\n"  // a name of 64 characters
             "10.0.0.4 \"NoId\" x7\n"
             "10.0.0.5 \"Zero\" 0\n"
             "10.0.0.6 Unquoted 8\n"
             "10.0.0.7 \"Cy\" 12\n";
    c.OnHttpResult(r);
    EXPECT_EQ(Rows(c), (std::vector<std::pair<std::string, int>>{{"Cy", 2}, {"ANN", 1}, {"Bob", 0}}));
    EXPECT_EQ(c.UserCount(), 3);
    EXPECT_EQ(c.OwnUserId(), 9);
    EXPECT_STREQ(GetSettingText(kSetSUser), "ANN");  // the list's spelling is kept
    EXPECT_EQ(gPlayerName, "ANN");
    EXPECT_STREQ(c.FindUserById(4)->address, "10.0.0.1");
    // Each running index names its user (parsed: counted from the back).
    for (const auto& [index, id] : std::vector<std::pair<int, int>>{{0, 4}, {1, 9}, {2, 12}, {3, 0}, {-1, 0}})
        EXPECT_EQ(c.UserIdAtIndex(index), id) << index;

    ASSERT_TRUE(c.RemoveUser(9));
    EXPECT_EQ(Rows(c), (std::vector<std::pair<std::string, int>>{{"Cy", 0}, {"Bob", 1}}));
    EXPECT_EQ(c.UserCount(), 2);
    EXPECT_FALSE(c.RemoveUser(9));
    ASSERT_TRUE(c.AddUser("Dee", 20));
    EXPECT_EQ(Rows(c).front(), (std::pair<std::string, int>{"Dee", 2}));
    // Renumbered from the front, then one added there: every index still
    // finds its own user.
    for (const auto& [index, id] : std::vector<std::pair<int, int>>{{0, 12}, {1, 4}, {2, 20}, {3, 0}})
        EXPECT_EQ(c.UserIdAtIndex(index), id) << index;

    // An address look-up's answer (tagged with its request's user value)
    // fills in the addresses of the users held and nothing else: nobody
    // added or dropped, the rows, the own id and the announced room as they
    // were.
    c.FindUserById(20)->roomMark = 2;
    HttpResult lookUp = r;
    lookUp.userValue = 77;
    lookUp.text = "3\n10.0.0.9 \"Dee\" 20\n10.0.0.8 \"Bob\" 4\n10.0.0.10 \"Eve\" 30\n";
    c.OnHttpResult(lookUp);
    EXPECT_EQ(Rows(c), (std::vector<std::pair<std::string, int>>{{"Dee", 2}, {"Cy", 0}, {"Bob", 1}}));
    for (const auto& [id, address, mark] :
         std::vector<std::tuple<int, std::string, int>>{{20, "10.0.0.9", 2}, {4, "10.0.0.8", 0}, {12, "10.0.0.7", 0}}) {
        const LobbyUser* u = c.FindUserById(id);
        ASSERT_NE(u, nullptr) << id;
        EXPECT_EQ(u->address, address) << id;
        EXPECT_EQ(u->roomMark, mark) << id;
    }
    EXPECT_EQ(c.FindUserById(30), nullptr);
    EXPECT_EQ(c.OwnUserId(), 9);

    // A leading 0 leaves the list empty; so does no answer at all.
    r.text = "0\n10.0.0.1 \"Bob\" 4\n";
    c.OnHttpResult(r);
    EXPECT_TRUE(c.Users().empty());
    EXPECT_EQ(c.OwnUserId(), 0);
}

TEST_F(LobbyClientTest, ServerListNeedsTwoServersAndHoldsTheRoutingOnesInReverse) {
    LobbyClient& c = MakeLobbyClient();
    EXPECT_FALSE(c.ParseServerList("0\n1\n127.0.0.1;100\n"));
    EXPECT_FALSE(c.ParseServerList("0\nmany\n127.0.0.1;100\n"));
    EXPECT_FALSE(c.ParseServerList("0\n2\n"));
    EXPECT_EQ(c.ChatServer(), nullptr);
    HttpResult r;
    r.kind = LOBBY_REQ_SERVER_LIST;
    r.text = std::string("0\n3\n127.0.0.1;100\n10.0.0.1;200\nbad line\n10.0.0.9;70000\n10.0.0.2;300\n") +
             std::string("\0\0\x01\0.0.1;20\n10 0.0.3;1\n", 23);  // control bytes or a blank in an address
    c.OnHttpResult(r);
    ASSERT_NE(c.ChatServer(), nullptr);
    EXPECT_STREQ(c.ChatServer()->address, "127.0.0.1");
    EXPECT_EQ(c.ChatServer()->port, 100);
    ASSERT_EQ(c.RoutingServers().size(), 2u);
    EXPECT_STREQ(c.RoutingServers()[0].address, "10.0.0.2");
    EXPECT_EQ(c.RoutingServers()[0].port, 300);
    EXPECT_STREQ(c.RoutingServers()[1].address, "10.0.0.1");
    // A list whose code is not 0 is ignored.
    r.text = "13\n2\n10.9.9.9;1\n10.9.9.9;2\n";
    c.OnHttpResult(r);
    EXPECT_EQ(c.ChatServer()->port, 100);
}

TEST_F(LobbyClientTest, FailuresAreReportedWithCodesFrom49Up) {
    Boxes boxes;
    ReportLobbyFailure(49, 0);
    EXPECT_TRUE(boxes.texts.empty());
    ReportLobbyFailure(6, 0);
    ReportLobbyFailure(50, 0);
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(boxes.texts[0], "Logging in failed. The password is wrong.");
    EXPECT_EQ(boxes.texts[1], std::string("Logging in failed. ") + GetStringRef(3116));
}

TEST_F(LobbyClientTest, KeepAlivesGoOutOnlyAfterMoreThanSixtySeconds) {
    LobbyClient& c = MakeLobbyClient();
    c.SetState(LOBBY_IN_LOBBY);
    now_ = 1000;
    c.Poll();  // the log-in's time stands for the last keep-alive
    const uint32_t start = c.LastKeepAlive();
    const struct {
        uint32_t at;
        bool sent;
    } steps[] = {{start + 60000, false}, {start + 60001, true}, {start + 120001, false}, {start + 120002, true}};
    uint32_t last = start;
    for (const auto& s : steps) {
        now_ = s.at;
        c.Poll();
        EXPECT_EQ(c.LastKeepAlive() != last, s.sent) << s.at;
        last = c.LastKeepAlive();
    }
    EXPECT_EQ(c.LastRequestPath(), "http://127.0.0.1:28460/lobby/v1/keepalive");
}

TEST_F(LobbyClientTest, LogInSequenceMakesAnAccountLogsInAndReadsTheLists) {
    LobbyStandIn lobby;
    ASSERT_GT(lobby.HttpPort(), 0);
    SetLobbyHostOverride("127.0.0.1:" + std::to_string(lobby.HttpPort()));
    SetPlatformClockOverride(nullptr);  // the waits run on real time here
    CreateStatusBanner();
    Boxes boxes;
    // The log-in dialog first turns to a new account, which then logs in
    // without showing the dialog again.
    std::vector<int> templates;
    int round = 0;
    SetDialogDriver([&](int templateId, ModalDialog& d) {
        templates.push_back(templateId);
        if (templateId == 10042 && round == 0) {
            ++round;
            d.Click(1149);  // new account
            return;
        }
        if (templateId == 114) {
            d.Type(1145, "Ann Smith");
            d.Type(1146, "pa ss&1");
            d.Type(1148, "pa ss&1");
            d.Type(1147, "ann@example.org");
            d.Click(kDlgOk);
            return;
        }
        ADD_FAILURE() << "the log-in dialog came back";
        d.Click(kDlgCancel);
    });
    LobbyClient& c = MakeLobbyClient();
    std::vector<std::string> banners;
    int steps = 0;
    // The steps return while the service's answers are awaited: the banners
    // are counted as they change.
    while (c.State() == LOBBY_LOGGED_OUT && steps++ < 2000) {
        ASSERT_EQ(c.LoginStep(), 1);
        if (IsStatusBannerVisible() && (banners.empty() || banners.back() != StatusBannerText()))
            banners.push_back(StatusBannerText());
        if (c.LoginWaiting()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(c.State(), LOBBY_IN_LOBBY);
    EXPECT_EQ(banners, (std::vector<std::string>{GetStringRef(2133), GetStringRef(2134), GetStringRef(2135)}));
    EXPECT_FALSE(IsStatusBannerVisible());
    EXPECT_EQ(templates, (std::vector<int>{10042, 114}));
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_STREQ(GetSettingText(kSetSUser), "Ann Smith");
    EXPECT_STREQ(GetSettingText(kSetSPass), "pa ss&1");

    for (int i = 0; i < 400 && (c.Users().empty() || c.ChatServer() == nullptr || !c.Forum()->CurrentForum()); ++i) {
        c.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(c.Users().size(), 1u);
    EXPECT_STREQ(c.Users()[0].name, "Ann Smith");
    EXPECT_STREQ(c.Users()[0].address, "127.0.0.1");
    EXPECT_EQ(c.OwnUserId(), 1);
    EXPECT_EQ(gPlayerName, "Ann Smith");
    ASSERT_NE(c.ChatServer(), nullptr);
    EXPECT_EQ(c.RoutingServers().size(), 1u);

    // After a log-out the session cookie no longer counts: the list answers
    // "not logged in" (13) and holds nobody.
    EXPECT_FALSE(c.Logout());
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    c.RequestUserList();
    for (int i = 0; i < 100; ++i) {
        c.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(c.Users().empty());

    // A second log-in with the wrong password is reported and asked again.
    int attempt = 0;
    SetDialogDriver([&](int templateId, ModalDialog& d) {
        templates.push_back(templateId);
        d.Type(1145, "Ann Smith");
        d.Type(1146, attempt++ == 0 ? "wrong" : "pa ss&1");
        d.Click(kDlgOk);
    });
    templates.clear();
    EXPECT_TRUE(c.LoginDialog());
    EXPECT_EQ(templates, (std::vector<int>{10042, 10042}));
    ASSERT_EQ(boxes.texts.size(), 1u) << boxes.texts[0];
    EXPECT_EQ(boxes.texts[0], "Logging in failed. The password is wrong.");
    EXPECT_TRUE(c.LeaveLobby());
    EXPECT_FALSE(HttpClientExists());
    FreeStatusBanner();
}

TEST_F(LobbyClientTest, CancellingTheDialogEndsTheSequenceAtStepZero) {
    SetDialogDriver([](int, ModalDialog& d) { d.Click(kDlgCancel); });
    LobbyClient& c = MakeLobbyClient();
    EXPECT_EQ(c.LoginStep(), 1);
    EXPECT_EQ(c.LoginStep(), 0);
    EXPECT_EQ(c.LoginStepIndex(), 0);
    EXPECT_EQ(c.State(), LOBBY_LOGGED_OUT);
}

}  // namespace
