// The forum reader: pages read from their JSON answers with bounds, rows and
// their selection, the post wrap, and a forum session against the stand-in.
#include "net/lobby/ForumBrowser.h"

#include <algorithm>
#include <thread>

#include "LobbyStandIn.h"
#include "battle/view/MessageLog.h"
#include "gfx/ColourTable.h"
#include "gfx/GraphicsPort.h"
#include "net/lobby/HttpClient.h"

namespace {

// Six pixels a character: easy widths to reason about.
int SixEach(const char*, size_t, size_t length) { return static_cast<int>(length) * 6; }

std::vector<std::string> Wrapped(std::string text, int width) {
    std::vector<PostLine> lines;
    WrapPostText(text, width, lines, SixEach);
    std::vector<std::string> out;
    for (const PostLine& l : lines) {
        out.push_back(text.substr(l.start, l.length));
        EXPECT_EQ(out.back().find('\0'), std::string::npos);
    }
    return out;
}

TEST(ForumWrap, LinesBreakAfterBlanksAndAtLineFeedsAndAlwaysAdvance) {
    const struct {
        const char* text;
        int width;  // usable: width - 6
        std::vector<std::string> lines;
    } cases[] = {
        // A piece is measured with its trailing blank: "one two " is 48 px,
        // not below 42 (or 48), so the line breaks after "one ".
        {"one two three", 48, {"one", "two", "three"}},
        {"one two three", 54, {"one", "two", "three"}},
        {"one two three", 56, {"one two", "three"}},
        // Two line feeds make an empty line between the paragraphs.
        {"first\n\nsecond", 100, {"first", "", "second"}},
        {"dos\r\nline", 100, {"dos", "line"}},
        // A word wider than the line is broken where the line is full:
        // four characters (24 px) are below 30, five (30) are not.
        {"abcdefghij", 36, {"abcd", "efgh", "ij"}},
        // Nothing fits: one character a line, and still every character.
        {"abc", 0, {"a", "b", "c"}},
        {"ab cd", 0, {"a", "b", "c", "d"}},
        // Control characters become blanks; leading blanks are skipped.
        {"  a\tb", 100, {"a b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Wrapped(c.text, c.width), c.lines) << c.text << " at " << c.width;
    std::string empty;
    std::vector<PostLine> lines{{7, 1}};
    EXPECT_EQ(WrapPostText(empty, 100, lines, SixEach), -1);
    EXPECT_TRUE(lines.empty());
}

const char* kForumPage =
    "0\n{\"1\": {\"This\": {\"ID\": \"5\", \"Name\": \"General\", \"Topics\": \"2\"}},"
    " \"2\": {\"Parent\": {\"ID\": \"1\", \"Name\": \"Old parent\"}},"
    " \"3\": {\"Topic\": {\"ID\": \"11\", \"Name\": \"First\", \"Views\": 7}},"
    " \"4\": {\"Topic\": {\"ID\": \"12\", \"Name\": \"Second\"}},"
    " \"5\": {\"Forum\": {\"ID\": \"6\", \"Name\": \"Sub\"}},"
    " \"6\": {\"Parent\": {\"ID\": \"2\", \"Name\": \"Parent\"}},"
    " \"8\": {\"Topic\": {\"ID\": \"99\", \"Name\": \"Past a gap\"}}}";

TEST(ForumPages, AForumPageIsReadFromItsObjectUpToTheFirstGap) {
    ForumRecord page;
    ParseForumPage(kForumPage, &page);
    EXPECT_EQ(page.id, 5);
    EXPECT_EQ(page.name, "General");
    EXPECT_EQ(page.topicCount, 2);
    ASSERT_NE(page.parent, nullptr);
    EXPECT_EQ(page.parent->name, "Parent");  // the later one
    ASSERT_EQ(page.topics.size(), 2u);
    EXPECT_EQ(page.topics[0]->id, 11);
    EXPECT_EQ(page.topics[0]->views, 0);  // a number that is not a string is ignored
    ASSERT_EQ(page.subForums.size(), 1u);
    EXPECT_EQ(page.subForums[0]->name, "Sub");

    const char* bad[] = {"0\n{\"1\": ", "0\n[1, 2]", "0", "", "0\n{\"1\": 5}",
                         "0\n{\"1\": {\"This\": {\"ID\": \"x7\", \"Name\": 3}}}"};
    for (const char* text : bad) {
        ForumRecord empty;
        ParseForumPage(text, &empty);
        EXPECT_EQ(empty.id, 0) << text;
        EXPECT_TRUE(empty.name.empty() && empty.topics.empty()) << text;
    }
    // Deep nesting is refused, not followed.
    ForumRecord deep;
    ParseForumPage("0\n{\"1\": " + std::string(100000, '[') + std::string(100000, ']') + "}", &deep);
    EXPECT_TRUE(deep.topics.empty());
}

// With the game's own text measure every wrapped line fits, in the last
// paragraph as in the first (earlier lines are already ended in the text).
TEST_F(DialogTest, PostWrapWithTheTextMeasureFitsEveryLine) {
    std::string para;
    for (int i = 0; i < 40; ++i) para += "abc ";
    std::string text = para + "\n\n" + para;
    std::vector<PostLine> lines;
    const int n = WrapPostText(text, 120, lines, MeasurePostText);
    ASSERT_GT(n, 8);
    int longest = 0;
    for (const PostLine& l : lines)
        longest = std::max(longest, MeasureTextSpan(text.substr(l.start, l.length).c_str(), 0, -1, 10, false));
    EXPECT_LT(longest, 114);
    EXPECT_GT(longest, 80);
    // The paragraphs wrap alike around their empty line.
    const auto blank = std::find_if(lines.begin(), lines.end(), [](const PostLine& l) { return l.length == 0; });
    ASSERT_NE(blank, lines.end());
    EXPECT_EQ(blank - lines.begin(), lines.end() - blank - 1);
}

// The lines are measured as the post list draws them: with the game's own
// style table (text style 10 is 12-point there), no line of a post shown in
// the lobby's post list (rows of 332 pixels) is wider than the row's usable
// width, so no word is cut off at its right edge.
TEST_F(DialogTest, PostLinesFitTheRowInTheStyleTheyAreDrawnIn) {
    LoadFontAndStyleTables();
    const TextStyle& style = TextStyleAt(kPostTextStyle);
    ASSERT_EQ(style.size, 12);
    std::string text =
        "Hello from Bob. Anyone up for a skirmish at the village this evening, or a long campaign across the "
        "river? Bring a few tanks and plenty of smoke for the crossing.";
    std::vector<PostLine> lines;
    ASSERT_GT(WrapPostText(text, 332, lines, MeasurePostText), 2);
    for (const PostLine& l : lines) {
        const std::string line = text.substr(l.start, l.length);
        EXPECT_LT(MeasureTextSpan(line.c_str(), 0, -1, style.size, (style.faceBits & 1) != 0), 326) << line;
    }
}

struct ForumRows : LobbyStandInTest {
    void SetUp() override {
        LobbyStandInTest::SetUp();
        client_ = std::make_unique<LobbyClient>();
        forum_ = client_->Forum();
        forum_->SetMeasure(SixEach);
        if (!IsPaletteLoaded()) {
            LoadPalette();
            loadedPalette_ = true;
        }
    }
    void TearDown() override {
        if (loadedPalette_) FreePalette();
        client_.reset();
        LobbyStandInTest::TearDown();
    }
    HttpResult Answer(int32_t kind, const std::string& text) {
        HttpResult r;
        r.kind = kind;
        r.text = text;
        r.length = static_cast<uint32_t>(text.size());
        return r;
    }
    std::unique_ptr<LobbyClient> client_;
    ForumBrowser* forum_ = nullptr;
    bool loadedPalette_ = false;
};

TEST_F(ForumRows, RowsSelectionAndTheRowShown) {
    ASSERT_TRUE(forum_->OnResult(Answer(LOBBY_REQ_FORUM, kForumPage)));
    EXPECT_EQ(forum_->RowCount(), 5);  // parent, header, two topics, sub-forum
    EXPECT_EQ(forum_->RowToShow(), 1);  // the page's own header
    EXPECT_EQ(forum_->SelectRow(2), 0);
    EXPECT_EQ(client_->LastRequestPath(), "http://127.0.0.1:" + std::to_string(lobby_.HttpPort()) +
                                              "/lobby/v1/forum/topic");
    EXPECT_EQ(forum_->SelectRow(4), 0);
    EXPECT_NE(client_->LastRequestPath().find("/forum/list"), std::string::npos);
    EXPECT_EQ(forum_->SelectRow(5), kLobbyNoAnswerCode);

    const std::string topic =
        "0\n{\"1\": {\"This\": {\"ID\": \"11\", \"Name\": \"First\"}}, \"2\": {\"Parent\": {\"ID\": \"5\"}},"
        " \"3\": {\"Post\": {\"ID\": \"21\", \"Poster\": \"Ann\", \"Text\": \"hello there\\n\\nbye\"}},"
        " \"4\": {\"Post\": {\"ID\": \"22\", \"Poster\": \"Bob\", \"Text\": \"re\"}}}";
    ASSERT_TRUE(forum_->OnResult(Answer(LOBBY_REQ_TOPIC, topic)));
    EXPECT_EQ(forum_->CurrentForum(), nullptr);
    EXPECT_EQ(forum_->RowCount(), 4);
    EXPECT_EQ(forum_->PostLineCount(), 0);
    const std::string before = client_->LastRequestPath();
    EXPECT_EQ(forum_->SelectRow(2), 0);  // a post: no request, the post list shows it
    EXPECT_EQ(client_->LastRequestPath(), before);
    EXPECT_EQ(forum_->RowToShow(), 2);
    EXPECT_EQ(forum_->PostLineCount(), 1);  // the header until the lines are wrapped
    ASSERT_EQ(forum_->DrawPostLine(1, Rect{0, 0, 60, 12}), 1);  // wraps for 60 px first
    EXPECT_EQ(forum_->PostLineCount(), 5);  // the header, "hello", "there", "", "bye"
    EXPECT_EQ(forum_->CurrentTopic()->selectedPost->Line(2), std::string());
    EXPECT_EQ(forum_->CurrentTopic()->selectedPost->Line(3), "bye");
    EXPECT_STREQ(forum_->CurrentTopicName(), "First");
}

TEST_F(ForumRows, FailedAnswersAreReportedAndLeaveThePage) {
    std::vector<std::string> boxes;
    SetMessageBoxAnswerProvider([&](const MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return kIdOk;
    });
    ASSERT_TRUE(forum_->OnResult(Answer(LOBBY_REQ_FORUM, kForumPage)));
    EXPECT_FALSE(forum_->OnResult(Answer(LOBBY_REQ_TOPIC, "22")));
    HttpResult none;
    none.kind = LOBBY_REQ_FORUM;
    EXPECT_FALSE(forum_->OnResult(none));
    SetMessageBoxAnswerProvider(nullptr);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Reading the topic failed. The topic does not exist.",
                                               std::string("Reading the forum failed. ") + GetStringRef(3116)}));
    EXPECT_EQ(forum_->RowCount(), 5);
}

TEST_F(LobbyStandInTest, AForumSessionReadsPostsAndReplies) {
    SetPlatformClockOverride(nullptr);
    LobbyClient c;
    ASSERT_EQ(c.BlockingRequest(BuildLobbyUrl(3009, {"Ann", "pw", "a@b"}), LOBBY_REQ_CREATE_ACCOUNT, nullptr, 5000), 0);
    ASSERT_EQ(c.BlockingRequest(BuildLobbyUrl(3007, {"Ann", "pw", "x"}), LOBBY_REQ_LOGIN, nullptr, 5000), 0);
    SetSettingText(kSetSUser, "Ann");
    SetSettingText(kSetSPass, "pw");
    ForumBrowser& f = *c.Forum();
    auto pumpUntil = [&](auto done) {
        for (int i = 0; i < 300 && !done(); ++i) {
            c.Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    };
    ASSERT_TRUE(f.Login());
    ASSERT_TRUE(pumpUntil([&] { return f.CurrentForum() != nullptr; }));
    EXPECT_EQ(f.CurrentForum()->name, "General");
    ASSERT_EQ(f.RowCount(), 2);  // the header and the welcome topic
    ASSERT_EQ(f.SelectRow(1), 0);
    ASSERT_TRUE(pumpUntil([&] { return f.CurrentTopic() != nullptr; }));
    ASSERT_EQ(f.CurrentTopic()->posts.size(), 1u);

    // A new topic while a topic is shown goes to its forum; quotes and
    // line ends travel inside JSON strings.
    std::vector<std::string> boxes;
    SetMessageBoxAnswerProvider([&](const MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return kIdOk;
    });
    ASSERT_EQ(f.PostNewTopic("Say \"hi\"", "line one\nline two, caf\xE9 au lait"), 0);
    // Posted from a topic page, nothing is asked again: the player opens the forum.
    pumpUntil([&] { return PendingHttpRequests() == 0; });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    c.Poll();
    ASSERT_EQ(f.RequestForum(1), 0);
    ASSERT_TRUE(pumpUntil([&] { return f.CurrentForum() != nullptr && f.CurrentForum()->topics.size() == 2; }));
    const TopicRecord& added = *f.CurrentForum()->topics[1];
    EXPECT_EQ(added.name, "Say \"hi\"");
    EXPECT_EQ(added.poster, "Ann");
    ASSERT_EQ(f.RequestTopic(added.id), 0);
    ASSERT_TRUE(pumpUntil([&] { return f.CurrentTopic() != nullptr; }));
    ASSERT_EQ(f.PostReply("me too"), 0);
    ASSERT_TRUE(pumpUntil([&] { return f.CurrentTopic() != nullptr && f.CurrentTopic()->posts.size() == 2; }));
    EXPECT_EQ(f.CurrentTopic()->posts[0]->text, "line one\nline two, caf\xE9 au lait");
    EXPECT_EQ(f.CurrentTopic()->posts[1]->text, "me too");
    EXPECT_EQ(c.PostReply(nullptr), 1);
    SetMessageBoxAnswerProvider(nullptr);
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
