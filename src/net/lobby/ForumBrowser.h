#pragma once
// The lobby screen's forum reader: one page at a time (a forum with its
// sub-forums and topics, or a topic with its posts) read from the lobby
// service's JSON answers, its rows, the selected post's wrapped lines, and
// posting new topics and replies. The lobby client owns it. Main thread only.
//
// Pages come from an outside service: a page is parsed once, from the first
// "{" after its result-code line, with a nesting limit; non-object members
// end the walk; at most 10,000 members are read; values other than strings
// are ignored. No page ends the program.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Rect.h"

class LobbyRequestQueue;
struct HttpResult;

// One wrapped line: where it starts in the text and how many characters.
struct PostLine {
    size_t start = 0;
    size_t length = 0;
    bool operator==(const PostLine&) const = default;
};

struct PostRecord {
    int32_t id = 0;
    std::string poster;
    std::string postDate;
    std::string name;  // the subject
    std::string text;  // the wrap writes line ends (NULs) into it
    int32_t wrapWidth = 0;
    std::vector<PostLine> lines;
    bool wrapped = false;
    // Wrapped line i (empty when out of range).
    std::string Line(size_t i) const {
        return i < lines.size() ? text.substr(lines[i].start, lines[i].length) : std::string();
    }
};

struct TopicRecord;

struct ForumRecord {
    int32_t id = 0;
    std::string name;
    std::string status;
    int32_t topicCount = 0;
    int32_t postCount = 0;
    std::string lastPostDate;
    std::string lastPostUser;
    std::string url;
    // A page only.
    std::unique_ptr<ForumRecord> parent;
    std::vector<std::unique_ptr<ForumRecord>> subForums;
    std::vector<std::unique_ptr<TopicRecord>> topics;
};

struct TopicRecord {
    int32_t id = 0;
    std::string status;
    std::string type;
    std::string name;
    std::string poster;
    int32_t views = 0;
    int32_t replies = 0;
    std::string lastPostDate;
    std::string lastPostUser;
    std::string url;
    // A page only.
    std::unique_ptr<ForumRecord> parent;
    std::vector<std::unique_ptr<PostRecord>> posts;
    PostRecord* selectedPost = nullptr;
};

// Width in pixels of `length` characters of `text` from `start`.
using PostTextMeasure = std::function<int(const char* text, size_t start, size_t length)>;
// The text style of a post's lines in the post list.
inline constexpr int kPostTextStyle = 10;
// Text as the post list draws it: in text style kPostTextStyle (10-point
// plain while no style table is loaded).
int MeasurePostText(const char* text, size_t start, size_t length);

// Wraps `text` in place for `width` pixels (6 fewer usable): unprintable
// characters become blanks, line feeds end lines (two make an empty line),
// lines break after blanks; a word wider than the line is broken so the
// wrap always advances. The blank or line end at a break becomes a NUL;
// `lines` gets each line's start and length. The work per line is bounded
// (no line is looked at past kMaxPostLineChars characters), so a long text is
// wrapped in time proportional to its length. The number of lines, or -1
// for an empty text.
inline constexpr size_t kMaxPostLineChars = 4096;
int WrapPostText(std::string& text, int width, std::vector<PostLine>& lines, const PostTextMeasure& measure);

// Fills a forum page or a topic page from an answer's text (the result-code
// line and one JSON object). A text that does not parse leaves it empty.
void ParseForumPage(const std::string& text, ForumRecord* page);
void ParseTopicPage(const std::string& text, TopicRecord* page);

class ForumBrowser {
public:
    explicit ForumBrowser(LobbyRequestQueue* owner) : owner_(owner) {}

    bool Login();
    int RequestIndex();
    int RequestForum(int32_t forumId);
    int RequestTopic(int32_t topicId);
    bool OnResult(const HttpResult& result);
    void DropPages();

    // Rows of the forum list.
    int RowCount() const;
    int DrawRow(int row, const Rect& rect);
    int SelectRow(int row);
    // Rows of the post list (the selected post).
    int PostLineCount() const;
    int DrawPostLine(int row, const Rect& rect);
    const char* CurrentTopicName() const;

    int PostNewTopic(const char* subject, const char* body);
    int PostReply(const char* text);

    // The row the lobby screen shows: of the selected post, else the shown
    // page (see RefreshList).
    int RowToShow() const;
    // Tells the lobby screen to show RowToShow, now or at its next idle step.
    void RefreshList(bool deferred);

    const ForumRecord* IndexPage() const { return index_.get(); }
    const ForumRecord* CurrentForum() const { return forum_.get(); }
    const TopicRecord* CurrentTopic() const { return topic_.get(); }
    // The texts the measure of the screen's drawing uses (tests replace it).
    void SetMeasure(PostTextMeasure measure) { measure_ = std::move(measure); }

private:
    enum class RowKind { None, Parent, Header, Topic, SubForum, Post };
    RowKind KindOfRow(int row, int* item) const;
    bool HasParentRow() const;
    void EnsureWrapped(PostRecord& post, int width);

    LobbyRequestQueue* owner_;
    std::unique_ptr<ForumRecord> index_;
    std::unique_ptr<ForumRecord> forum_;
    std::unique_ptr<TopicRecord> topic_;
    PostTextMeasure measure_;
};
