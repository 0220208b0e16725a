// The chat window through the network seam's plain values.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FrontEndFixture.h"
#include "battle/view/FrontEndServices.h"
#include "frontend/ChatWindow.h"
#include "gfx/ColourTable.h"
#include "gfx/GraphicsPort.h"
#include "gfx/Surfaces.h"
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
// Lines wrap at the last blank that lets a row fit, or within a word longer
// than a row; the blanks at a break are dropped (each character 10 pixels).
TEST(ChatWrap, RowsOfALine) {
    const struct {
        const char* text;
        int width;
        std::vector<ChatRow> rows;
    } cases[] = {
        {"", 100, {}},
        {"   ", 100, {}},
        {"short", 100, {{0, 5}}},
        {"exactly ten", 110, {{0, 11}}},
        {"two words", 50, {{0, 3}, {4, 5}}},
        {"aaa bbb ccc", 70, {{0, 7}, {8, 3}}},
        {"aaaaaaaaaaaa", 50, {{0, 5}, {5, 5}, {10, 2}}},
        {"ab  cdefghijk", 50, {{0, 2}, {4, 5}, {9, 4}}},
        {"x", 5, {{0, 1}}},  // a row holds at least one character
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WrapChatText(c.text, c.width, [](int, int count) { return 10 * count; }), c.rows) << c.text;
    }
}

// The open window with a hundred lines far wider than the window: nothing
// is drawn above the text area (the window's top border) nor right of it
// (the scroll bar's column and beyond); the newest line's end is drawn on a
// row of its own. Pixels are compared with the same window without lines.
TEST_F(Chat, LongLinesWrapInsideTheOpenWindow) {
    GraphicsPort* port = GetScreenPort();
    ASSERT_NE(port, nullptr);
    RenderSurface* surface = PortSurface(port).surface;
    const Rect area = ChatTextArea();
    const Rect screen = port->portRect;
    ShowChatWindow(true);
    // The window drawn on a cleared screen; the pixels of `rects`.
    const auto draw = [&](const std::vector<Rect>& rects) {
        FillSurfaceRectPaletteColor(screen, 0, port);
        DrawChatWindow();
        std::vector<uint32_t> out;
        for (const Rect& r : rects)
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) {
                    uint32_t v = 0;
                    EXPECT_TRUE(ReadSurfacePixel(surface, x, y, &v));
                    out.push_back(v);
                }
        return out;
    };
    // Above the text area (the text's shadow one pixel over) and right of it.
    const std::vector<Rect> border = {Rect{screen.left, screen.top, screen.right, area.top},
                                      Rect{area.right + 2, screen.top, screen.right, screen.bottom}};
    // The two rows at the bottom of the text area.
    const std::vector<Rect> lastRow = {Rect{area.left, area.bottom - kChatLineHeight, area.right, area.bottom}};
    const std::vector<Rect> rowAbove = {
        Rect{area.left, area.bottom - 2 * kChatLineHeight, area.right, area.bottom - kChatLineHeight}};
    const auto differing = [](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        size_t n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i] ? 1 : 0;
        return n;
    };
    const std::vector<uint32_t> emptyBorder = draw(border), emptyLast = draw(lastRow), emptyAbove = draw(rowAbove);
    const std::string wide(kChatLineBytes - 1, 'W');
    AddChatLine(wide.c_str(), 88);
    EXPECT_GT(differing(draw(lastRow), emptyLast), 0u);
    EXPECT_GT(differing(draw(rowAbove), emptyAbove), 0u) << "the line's start on the row above its end";
    for (int i = 1; i < kChatLineCount; ++i) AddChatLine(wide.c_str(), 88);
    EXPECT_EQ(differing(draw(border), emptyBorder), 0u);
}

TEST(FrontEndServices, ShadeAlphaByLevelAndTheKeyFilter) {
    const int alphas[] = {128, 192, 224, 255, 255};
    for (int level = 0; level < 5; ++level) EXPECT_EQ(PortShadeAlpha(level), alphas[level]) << level;
    for (uint32_t key : {0u, 13u, 46u, 255u, 0x1234u}) EXPECT_EQ(ReturnKeyUnchanged(key), key);
}
}  // namespace
