// The chat window through the network seam's plain values.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "FrontEndFixture.h"
#include "battle/view/FrontEndServices.h"
#include "gfx/GraphicsPort.h"
#include "net/lobby/LobbyClient.h"

namespace {
using frontend_test::gSounds;

class Chat : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        SetScreenMode(kScreenModeMainMenu);
    }
    // A connected game: link up, this machine the host or the joiner.
    void Connect(bool host) {
        NetworkSeam().linkStatus = 4;
        NetworkSeam().host = host;
        NetworkSeam().joiner = !host;
        GetGameSetup()->networkGame = 1;
    }
    static void Type(const std::string& text) {
        for (char c : text) Key(kInputChar, static_cast<unsigned char>(c));
    }
};

TEST_F(Chat, TheHundredAndFirstLinePushesTheOldestOut) {
    for (int i = 1; i <= 101; ++i) AddChatLine(("line " + std::to_string(i)).c_str(), 100 + i % 50);
    EXPECT_EQ(GetChatWindowView().count, 100);
    EXPECT_STREQ(ChatLineText(0), "line 2");
    EXPECT_STREQ(ChatLineText(99), "line 101");
    EXPECT_EQ(ChatLineColour(99), 101);
    ClearChatWindow();
    EXPECT_EQ(GetChatWindowView().count, 0);
    EXPECT_STREQ(ChatLineText(99), "");
    EXPECT_EQ(ChatLineColour(99), kChatDefaultColour);
}

TEST_F(Chat, EnterOpensEnterClosesTextIsSent) {
    Connect(true);
    Key(kInputChar, 13);
    EXPECT_TRUE(IsChatWindowOpen());
    Key(kInputChar, 13);
    EXPECT_FALSE(IsChatWindowOpen()) << "an empty line closes";
    Key(kInputChar, 13);
    Type("hi there");
    EXPECT_EQ(GetChatWindowView().input, "hi there");
    Key(kInputChar, 8);
    EXPECT_EQ(GetChatWindowView().input, "hi ther");
    Key(kInputChar, 13);
    EXPECT_TRUE(IsChatWindowOpen()) << "a sent line keeps it open";
    EXPECT_EQ(GetChatWindowView().input, "");
    ASSERT_EQ(NetworkSeam().chatLines.size(), 1u);
    EXPECT_EQ(NetworkSeam().chatLines[0], "hi ther");
    EXPECT_EQ(NetworkSeam().chatColours[0], 56);
    Key(kInputChar, 27);
    EXPECT_FALSE(IsChatWindowOpen());

    Connect(false);
    Key(kInputChar, 13);
    Type("j");
    Key(kInputChar, 13);
    EXPECT_EQ(NetworkSeam().chatColours.back(), 40) << "the joiner's colour";

    // In the lobby the line goes to the lobby's chat (shown here with the
    // player's lobby name), not to a game peer.
    GetGameSetup()->networkGame = 0;
    NetworkSeam().linkStatus = 2;
    static std::vector<std::string> lobbyLines;
    lobbyLines.clear();
    LobbyClientHooks hooks;
    hooks.chatLine = [](const char* name, const char* text) { lobbyLines.push_back(std::string(name) + ": " + text); };
    InstallLobbyClientHooks(hooks);
    SetSettingText(kSetSUser, "Ann");
    MakeLobbyClient().SetState(LOBBY_IN_LOBBY);
    const size_t peerLines = NetworkSeam().chatLines.size();
    Type("lobby");
    Key(kInputChar, 13);
    FreeLobbyClient();
    InstallLobbyClientHooks({});
    EXPECT_EQ(lobbyLines, (std::vector<std::string>{"Ann: lobby"}));
    EXPECT_EQ(NetworkSeam().chatLines.size(), peerLines);
}

TEST_F(Chat, OnlyPrintableCharactersAreTyped) {
    Connect(true);
    Key(kInputChar, 13);
    Key(kInputKeyDown, 46);  // the Delete key
    Key(kInputKeyDown, 'A');
    Key(kInputChar, 1);  // Ctrl+A
    Key(kInputChar, 127);
    Type("a.");
    EXPECT_EQ(GetChatWindowView().input, "a.");
}

TEST_F(Chat, TheInputStopsAtNinetyNineCharactersOrSixHundredFortyPixels) {
    Connect(true);
    Key(kInputChar, 13);
    Type(std::string(150, 'i'));
    EXPECT_EQ(GetChatWindowView().input.size(), 99u);
    Key(kInputChar, 27);
    Key(kInputChar, 13);
    for (int i = 0; i < 99; ++i) Key(kInputChar, 8);
    Type(std::string(99, 'W'));
    const std::string wide = GetChatWindowView().input;
    ASSERT_LT(wide.size(), 99u);
    const int n = static_cast<int>(wide.size());
    EXPECT_GE(TextWidth(wide.c_str(), 0, n, 10, false), 640);
    EXPECT_LT(TextWidth(wide.c_str(), 0, n - 1, 10, false), 640);
}

TEST_F(Chat, AMessageWhileClosedPlaysASoundAndSetsTheMark) {
    std::strcpy(GetGameSetup()->opponentName, "Bob");
    gSounds.clear();
    AddChatMessage("Bob", "hello", 249);
    EXPECT_EQ(gSounds, std::vector<int>{'O'});
    EXPECT_TRUE(GetChatWindowView().newMessage);
    EXPECT_STREQ(ChatLineText(99), "Bob: hello");
    ShowChatWindow(true);
    EXPECT_FALSE(GetChatWindowView().newMessage);
    gSounds.clear();
    AddChatMessage(nullptr, "open", 249);
    EXPECT_TRUE(gSounds.empty());
    EXPECT_STREQ(ChatLineText(99), "open");
    // A long line from the peer is cut, never overflowed.
    const std::string longText(500, 'x');
    AddChatMessage("Bob", longText.c_str(), 249);
    EXPECT_EQ(std::strlen(ChatLineText(99)), static_cast<size_t>(kChatLineBytes - 1));
    EXPECT_EQ(std::string(ChatLineText(99)).substr(0, 5), "Bob: ");
}

TEST_F(Chat, BattleAndBeginBattleRoutes) {
    AddChatLine("before", 249);
    SetScreenMode(kScreenModeBeginBattle);
    gSounds.clear();
    AddChatMessage("Bob", "dropped", 249);
    EXPECT_EQ(GetChatWindowView().count, 1);
    EXPECT_TRUE(gSounds.empty());
    SetScreenMode(kScreenModeBattle);
    gSounds.clear();
    AddChatMessage("Bob", "to the battle log", 249);
    EXPECT_EQ(GetChatWindowView().count, 1);
    EXPECT_TRUE(gSounds.empty());
    SetScreenMode(kScreenModeMainMenu);
    AddChatMessage("Bob", "shown", 249);
    EXPECT_EQ(GetChatWindowView().count, 2);
}

TEST_F(Chat, WithoutALinkKeysAndTheButtonAreIgnored) {
    GetGameSetup()->networkGame = 1;
    Key(kInputChar, 13);
    EXPECT_FALSE(IsChatWindowOpen());
    ASSERT_TRUE(GetChatWindowView().buttonExists);
    InputEvent press{kInputButtonDown, 0, 30, 725, 0};
    EXPECT_FALSE(ClickChatButton(&press));
    // With the game link the button toggles the window on its release; the
    // open window lies under the button, whose next press closes it (and a
    // press elsewhere on the window leaves it open).
    NetworkSeam().linkStatus = 4;
    Press(30, 725);
    Release(30, 725);
    EXPECT_TRUE(IsChatWindowOpen());
    Press(500, 400);
    Release(500, 400);
    EXPECT_TRUE(IsChatWindowOpen());
    Press(30, 725);
    Release(30, 725);
    EXPECT_FALSE(IsChatWindowOpen());
    Press(30, 725);
    Release(30, 725);
    EXPECT_TRUE(IsChatWindowOpen()) << "and opens it again";
}

TEST_F(Chat, TheScrollBarFollowsTheLineCount) {
    for (int i = 0; i < 49; ++i) AddChatLine("x", 249);
    ShowChatWindow(true);
    EXPECT_FALSE(GetChatWindowView().scrollEnabled);
    AddChatLine("x", 249);
    ChatWindowView v = GetChatWindowView();
    EXPECT_TRUE(v.scrollEnabled);
    EXPECT_EQ(v.scrollMin, 49 - 50 + 99);
    EXPECT_EQ(v.scrollMax, 99);
    EXPECT_EQ(v.scrollPosition, 99);
    for (int i = 0; i < 60; ++i) AddChatLine("x", 249);
    v = GetChatWindowView();
    EXPECT_EQ(v.scrollMin, 49 - 100 + 99);
    Frame();
}

TEST_F(Chat, TheOpponentsScreenAndTheBlink) {
    std::strcpy(GetGameSetup()->opponentName, "Bob");
    ChatNoteOpponentScreen(8);
    EXPECT_EQ(std::string(ChatLineText(99)), std::string("Bob ") + GetStringRef(19508) + " " + GetStringRef(19557));
    EXPECT_EQ(ChatLineColour(99), 6);
    for (int mode : {9, 10, 13, -4, 1000}) {
        ChatNoteOpponentScreen(mode);
        EXPECT_EQ(GetChatWindowView().count, 1) << mode;
    }
    Connect(true);
    SetChatButtonBlink(true);
    frontend_test::gNow += 999;
    BlinkChatButton();
    EXPECT_FALSE(GetChatWindowView().buttonHighlighted);
    frontend_test::gNow += 1;
    BlinkChatButton();
    EXPECT_TRUE(GetChatWindowView().buttonHighlighted);
    frontend_test::gNow += 1000;
    BlinkChatButton();
    EXPECT_FALSE(GetChatWindowView().buttonHighlighted);
    NotifyPeerOfScreenMode();
    EXPECT_EQ(NetworkSeam().screenModes, std::vector<int>{kScreenModeMainMenu});
}

}  // namespace

namespace {
TEST(FrontEndServices, ShadeAlphaByLevelAndTheKeyFilter) {
    const int alphas[] = {128, 192, 224, 255, 255};
    for (int level = 0; level < 5; ++level) EXPECT_EQ(PortShadeAlpha(level), alphas[level]) << level;
    for (uint32_t key : {0u, 13u, 46u, 255u, 0x1234u}) EXPECT_EQ(ReturnKeyUnchanged(key), key);
}
}  // namespace
