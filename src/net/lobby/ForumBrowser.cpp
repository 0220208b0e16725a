/*
 * Keeps one page of the lobby's forum, either a forum or a topic, and turns it into list rows.
 * Requests go out through the owner's queue and their answers come back to OnResult, which parses
 * the JSON, swaps the page and often queues the next request: a login answer asks for the index,
 * and the index answer asks for the forum it names. Each new page is stored after DropPages, so
 * forum_ and topic_ are not both set, and the row methods rely on that when they test topic_
 * first. Row numbers are not stored; counting, drawing, selecting and finding a row all derive
 * them from the same layout. A post's text is wrapped when it is first drawn, because the width is
 * known only then.
 */
#include "net/lobby/ForumBrowser.h"

#include <json/json.h>

#include <charconv>
#include <cstring>

#include "battle/view/MessageLog.h"
#include "core/CheckedFormat.h"
#include "core/JsonText.h"
#include "core/ResourceLibrary.h"
#include "core/Settings.h"
#include "gfx/ColourTable.h"
#include "gfx/GraphicsPort.h"
#include "net/lobby/HttpClient.h"
#include "net/lobby/LobbyService.h"
#include "platform/text.h"
#include "ui/TextStyles.h"

namespace {

constexpr int kPathForumLogin = 3030;
constexpr int kPathForumIndex = 3031;
constexpr int kPathForum = 3032;
constexpr int kPathTopic = 3033;
constexpr int kPathNewTopic = 3034;
constexpr int kPathReply = 3035;
constexpr int kBodyNewTopic = 3051;
constexpr int kBodyReply = 3052;
constexpr int kCommonValueString = 2999;
constexpr int kMaxPageMembers = 10000;
// Limit on the finished JSON text of a post, in bytes. A longer one is not queued and the caller
// gets kLobbyNoAnswerCode.
constexpr size_t kMaxPostBody = 64 * 1024;

// The service speaks UTF-8; the game's texts are single-byte.
std::string StringMember(const Json::Value& o, const char* key) {
    // The const lookup yields a null value for a missing key and adds nothing, so a missing member
    // and one of another type both end as the empty string.
    const Json::Value& v = o[key];
    return v.isString() ? Utf8ToCp1252(v.asString()) : std::string();
}

// Numbers are expected as JSON strings: "12" gives 12 and "12x" also gives 12, as parsing stops at
// the first non-digit. Empty text, a leading blank, a value too big for 32 bits or a bare JSON
// number gives 0, which the request methods treat as no id.
int32_t NumberMember(const Json::Value& o, const char* key) {
    const std::string s = StringMember(o, key);
    int32_t n = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    return ec == std::errc() ? n : 0;
}

// Fills the plain fields only. The parent and the two lists are left alone, so the "This" member
// may come before or after the members that fill them.
void ReadForum(const Json::Value& o, ForumRecord* f) {
    f->id = NumberMember(o, "ID");
    f->name = StringMember(o, "Name");
    f->status = StringMember(o, "Status");
    f->topicCount = NumberMember(o, "Topics");
    f->postCount = NumberMember(o, "Posts");
    f->lastPostDate = StringMember(o, "LastPostDate");
    f->lastPostUser = StringMember(o, "LastPostUser");
    f->url = StringMember(o, "URL");
}

void ReadTopic(const Json::Value& o, TopicRecord* t) {
    t->id = NumberMember(o, "ID");
    t->status = StringMember(o, "Status");
    t->type = StringMember(o, "Type");
    t->name = StringMember(o, "Name");
    t->poster = StringMember(o, "Poster");
    t->views = NumberMember(o, "Views");
    t->replies = NumberMember(o, "Replies");
    t->lastPostDate = StringMember(o, "LastPostDate");
    t->lastPostUser = StringMember(o, "LastPostUser");
    t->url = StringMember(o, "URL");
}

// The text is kept with its line ends as received; WrapPostText needs them to find the lines.
void ReadPost(const Json::Value& o, PostRecord* p) {
    p->id = NumberMember(o, "ID");
    p->poster = StringMember(o, "Poster");
    p->postDate = StringMember(o, "PostDate");
    p->name = StringMember(o, "Name");
    p->text = StringMember(o, "Text");
}

// The page's object: parsed once from the first "{" after the result-code
// line. False when it does not parse or is no object; the page stays empty.
bool ParsePageObject(const std::string& text, Json::Value* root) {
    // The search starts at the first line feed, so a brace inside the result-code line is not
    // taken for the object. For an answer that starts 0, line feed, brace, lineEnd is 1 and brace
    // is 2. With no line feed at all the search covers the whole text.
    const size_t lineEnd = text.find('\n');
    const size_t brace = text.find('{', lineEnd == std::string::npos ? 0 : lineEnd);
    if (brace == std::string::npos) return false;
    return ParseJsonText(std::string_view(text).substr(brace), "forum page", root, nullptr) && root->isObject();
}

// Calls `member(name, object)` for members "1", "2", ... up to the first one
// that is missing or not an object; `names` in the order they are looked for.
template <typename Fn>
void WalkPage(const Json::Value& root, std::initializer_list<const char*> names, Fn member) {
    for (int k = 1; k <= kMaxPageMembers; ++k) {
        const std::string key = std::to_string(k);
        const Json::Value* entry = root.find(key.data(), key.data() + key.size());
        if (entry == nullptr || !entry->isObject()) return;
        // The first name present decides, and one member yields at most one record. If its value
        // is not an object the member is used up anyway: with "This" holding a number next to a
        // valid "Forum", neither is read.
        for (const char* name : names) {
            const Json::Value* v = entry->find(name, name + std::strlen(name));
            if (v == nullptr) continue;
            if (v->isObject()) member(name, *v);
            break;
        }
    }
}

// Takes an unsigned char so that accented letters of the single-byte text, 0x80 and above, count
// as printable; as negative chars they would fail the comparison.
bool IsPrintable(unsigned char c) { return c >= 0x20 && c != 0x7F; }

// A JSON string value of a game text (made UTF-8), quotes and escapes included.
std::string Quoted(const char* text) { return Json::valueToQuotedString(Cp1252ToUtf8(text).c_str()); }

// Bit 0 of faceBits selects the bold face here just as in MeasurePostText, so widths measured
// there match what is drawn.
void DrawRowText(const char* text, const Rect& rect, uint32_t colour, int style, int alignment) {
    const TextStyle& s = TextStyleAt(style);
    DrawTextInRect(text, &rect, colour, s.size, (s.faceBits & 1) != 0 ? 1 : 0, false, alignment, nullptr);
}

Rect Shrunk(const Rect& r, int dx, int dy) { return Rect{r.left + dx, r.top + dy, r.right - dx, r.bottom - dy}; }

}  // namespace

int MeasurePostText(const char* text, size_t start, size_t length) {
    // A copy of the span alone: the measure reads up to a NUL, and the text
    // may go on for megabytes past the line.
    const std::string span(text + start, length);
    // Measured as the post list draws its lines (text style 10): measured
    // smaller, a full line runs past the row and its last words are cut off.
    const TextStyle& style = TextStyleAt(kPostTextStyle);
    const int size = style.size > 0 ? style.size : 10;
    return MeasureTextSpan(span.c_str(), 0, static_cast<int>(length), size, (style.faceBits & 1) != 0);
}

// Greedy wrap: each line grows break by break until the next piece no longer fits. Characters are
// overwritten but never added or removed, so the offsets stored in `lines` stay valid for the
// finished text.
int WrapPostText(std::string& text, int width, std::vector<PostLine>& lines, const PostTextMeasure& measure) {
    lines.clear();
    if (text.empty()) return -1;
    // A line fits while its width is below this value: for a width of 200 the widest line is 193
    // pixels. At a width of 6 or less no word can fit, and the break inside the word below still
    // takes one character per line.
    const int usable = width - 6;
    // NULs already in the text become blanks too, so each NUL found afterwards was written by the
    // wrap, and the C-string calls below do not stop early.
    for (char& c : text)
        if (!IsPrintable(static_cast<unsigned char>(c)) && c != '\r' && c != '\n') c = ' ';
    auto isSpace = [](char c) { return c == ' ' || c == '\r' || c == '\n'; };
    size_t pos = 0;
    while (pos < text.size()) {
        // Blanks at a line's start are skipped; each line feed there ends an
        // empty line.
        while (pos < text.size() && isSpace(text[pos])) {
            if (text[pos] == '\n') {
                text[pos] = '\0';
                if (pos > 0 && text[pos - 1] == '\r') text[pos - 1] = '\0';
                // A zero-length entry keeps the empty line as a row of its own. In "a\n\nb", once
                // the first line has taken the line feed at index 1, the one at index 2 gives {2,
                // 0}.
                lines.push_back({pos, 0});
            }
            ++pos;
        }
        if (pos >= text.size()) break;
        const size_t start = pos;
        const size_t limit = std::min(text.size(), start + kMaxPostLineChars);
        size_t best = 0;  // the chosen end, 0 while none fits
        size_t at = start;
        for (;;) {
            size_t cand = static_cast<size_t>(NextWordBreak(text.c_str(), static_cast<int>(at), static_cast<int>(limit)));
            // A break that does not move forward is replaced by the end of the window; otherwise
            // this loop could repeat the same position for ever.
            if (cand <= at) cand = limit;
            // Measured from the line's start, not from the last break, so the whole candidate line
            // is compared with the width.
            if (measure(text.c_str(), start, cand - start) >= usable) break;
            best = cand;
            // A line end closes the line even when more words would fit.
            if (cand >= limit || text[cand - 1] == '\n' || text[cand - 1] == '\r') break;
            at = cand;
        }
        size_t end;   // the line's last character + 1
        size_t next;  // where the next line starts
        if (best == 0) {
            // Not even the first word fits: it is broken where the line is
            // full (at least one character), so the wrap always advances.
            size_t k = 1;
            while (start + k < limit && !isSpace(text[start + k]) && measure(text.c_str(), start, k + 1) < usable) ++k;
            end = next = start + k;
        } else {
            end = next = best;
            // The character before the break is cut from the line. For "ab\r\n" starting at 0 with
            // best at 4, indexes 3 and 2 become NULs, the length is 2 and the next line starts at
            // 4.
            const char before = text[best - 1];
            if (before == ' ') {
                text[best - 1] = '\0';
                end = best - 1;
            } else if (before == '\n') {
                text[best - 1] = '\0';
                end = best - 1;
                if (best >= 2 && best - 2 >= start && text[best - 2] == '\r') {
                    text[best - 2] = '\0';
                    end = best - 2;
                }
            } else if (before == '\r') {
                text[best - 1] = '\0';
                end = best - 1;
                // The break fell between the two halves of a CR LF pair. The line feed is taken
                // along, or the next round would count it as an empty line.
                if (best < text.size() && text[best] == '\n') {
                    text[best] = '\0';
                    next = best + 1;
                }
            }
        }
        lines.push_back({start, end - start});
        pos = next;
    }
    // The skipping above passes over a carriage return that has no line feed after it without
    // changing it; this clears such leftovers at the end of the text. `lines` is not affected.
    for (size_t i = text.size(); i > 0 && (text[i - 1] == '\r' || text[i - 1] == '\n'); --i) text[i - 1] = '\0';
    return static_cast<int>(lines.size());
}

// Meant for a fresh record: topics and sub-forums are appended, so a page parsed into twice would
// hold both sets. A repeated "This" or "Parent" replaces the earlier one.
void ParseForumPage(const std::string& text, ForumRecord* page) {
    Json::Value root;
    if (page == nullptr || !ParsePageObject(text, &root)) return;
    WalkPage(root, {"This", "Parent", "Forum", "Topic"}, [&](const char* name, const Json::Value& v) {
        if (std::strcmp(name, "This") == 0) {
            ReadForum(v, page);
        } else if (std::strcmp(name, "Parent") == 0) {
            page->parent = std::make_unique<ForumRecord>();
            ReadForum(v, page->parent.get());
        } else if (std::strcmp(name, "Forum") == 0) {
            page->subForums.push_back(std::make_unique<ForumRecord>());
            ReadForum(v, page->subForums.back().get());
        } else {
            page->topics.push_back(std::make_unique<TopicRecord>());
            ReadTopic(v, page->topics.back().get());
        }
    });
}

void ParseTopicPage(const std::string& text, TopicRecord* page) {
    Json::Value root;
    if (page == nullptr || !ParsePageObject(text, &root)) return;
    WalkPage(root, {"This", "Parent", "Post"}, [&](const char* name, const Json::Value& v) {
        if (std::strcmp(name, "This") == 0) {
            ReadTopic(v, page);
        } else if (std::strcmp(name, "Parent") == 0) {
            page->parent = std::make_unique<ForumRecord>();
            ReadForum(v, page->parent.get());
        } else {
            // Each post is its own allocation, so its address stays put while the vector grows;
            // selectedPost points at one of them.
            page->posts.push_back(std::make_unique<PostRecord>());
            ReadPost(v, page->posts.back().get());
        }
    });
}

// ---- requests and answers ----------------------------------------------------------------

bool ForumBrowser::Login() {
    if (owner_ == nullptr) return false;
    // The sealed setting is read again here; no clear copy is kept.
    const char* user = GetSettingText(kSetSUser);
    const char* password = GetSettingText(kSetSPass);
    const int queued = owner_->QueueRequest(
        BuildLobbyUrl(kPathForumLogin, {user != nullptr ? user : "", password != nullptr ? password : ""}),
        LOBBY_REQ_FORUM_LOGIN);
    if (queued == 0) RefreshList(false);
    return true;
}

// Does not refresh the list, as the index is never shown itself: its answer leads straight to
// RequestForum.
int ForumBrowser::RequestIndex() {
    if (owner_ == nullptr) return kLobbyNoAnswerCode;
    return owner_->QueueRequest(BuildLobbyUrl(kPathForumIndex, {}), LOBBY_REQ_FORUM_INDEX);
}

int ForumBrowser::RequestForum(int32_t forumId) {
    if (owner_ == nullptr || forumId == 0) return kLobbyNoAnswerCode;
    const int queued = owner_->QueueRequest(BuildLobbyUrl(kPathForum, {std::to_string(forumId)}), LOBBY_REQ_FORUM);
    if (queued == 0) RefreshList(false);
    return queued;
}

int ForumBrowser::RequestTopic(int32_t topicId) {
    // Id 0 returns 0, the same value as a queued request, but queues nothing and leaves the list
    // as it is. RequestForum answers id 0 with kLobbyNoAnswerCode instead.
    if (topicId == 0) return 0;
    if (owner_ == nullptr) return kLobbyNoAnswerCode;
    const int queued = owner_->QueueRequest(BuildLobbyUrl(kPathTopic, {std::to_string(topicId)}), LOBBY_REQ_TOPIC);
    if (queued == 0) RefreshList(false);
    return queued;
}

// Frees the records, so references to rows, the selected post and the pointer from
// CurrentTopicName end here.
void ForumBrowser::DropPages() {
    index_.reset();
    forum_.reset();
    topic_.reset();
}

// Returns true for an answer it handled, false for a failed one or an unknown kind. A failed
// answer leaves the shown page in place.
bool ForumBrowser::OnResult(const HttpResult& result) {
    const int32_t code = LobbyResultCode(result);
    if (code != 0) {
        ReportLobbyFailure(code, result.kind);
        return false;
    }
    // A failed transfer carries no text, so this relies on LobbyResultCode giving a code other
    // than 0 for it.
    const std::string& text = *result.text;
    switch (result.kind) {
        case LOBBY_REQ_FORUM_LOGIN: RequestIndex(); break;
        case LOBBY_REQ_FORUM_INDEX: {
            DropPages();
            index_ = std::make_unique<ForumRecord>();
            ParseForumPage(text, index_.get());
            // An index without an id, as after a text that did not parse, stops the chain here
            // with no page to show.
            if (index_->id != 0) RequestForum(index_->id);
            break;
        }
        case LOBBY_REQ_FORUM: {
            auto page = std::make_unique<ForumRecord>();
            ParseForumPage(text, page.get());
            // Drops the index as well, so index_ exists only between its answer and the next page.
            // An answer that did not parse still replaces the old page, with an empty one that has
            // just a header row.
            DropPages();
            forum_ = std::move(page);
            RefreshList(true);
            break;
        }
        case LOBBY_REQ_TOPIC: {
            auto page = std::make_unique<TopicRecord>();
            ParseTopicPage(text, page.get());
            DropPages();
            topic_ = std::move(page);
            RefreshList(true);
            break;
        }
        case LOBBY_REQ_NEW_TOPIC:
            // Reloads the forum so that the new topic appears in it. While a topic is shown
            // neither page is set, and the list is only refreshed.
            if (forum_) RequestForum(forum_->id);
            else if (index_) RequestForum(index_->id);
            else RefreshList(true);
            break;
        case LOBBY_REQ_REPLY:
            if (topic_) RequestTopic(topic_->id);
            else RefreshList(true);
            break;
        default: return false;
    }
    return true;
}

// ---- rows ---------------------------------------------------------------------------------

bool ForumBrowser::HasParentRow() const {
    if (topic_) return topic_->parent != nullptr;
    if (forum_) return forum_->parent != nullptr;
    return false;
}

// Rows run: parent if there is one, header, then posts, or topics followed by sub-forums. A forum
// with a parent, 3 topics and 2 sub-forums has 7 rows: 0 the parent, 1 the header, 2 to 4 topics,
// 5 and 6 sub-forums.
int ForumBrowser::RowCount() const {
    if (!topic_ && !forum_) return 0;
    const int head = HasParentRow() ? 2 : 1;
    if (topic_) return head + static_cast<int>(topic_->posts.size());
    return head + static_cast<int>(forum_->topics.size() + forum_->subForums.size());
}

// Undoes the layout of RowCount: in that 7-row forum, row 5 becomes 4 after the parent and 3 after
// the header, which is past the 3 topics, so it is sub-forum 0. `item` is written only for posts,
// topics and sub-forums, so callers set it beforehand.
ForumBrowser::RowKind ForumBrowser::KindOfRow(int row, int* item) const {
    if (row < 0 || row >= RowCount()) return RowKind::None;
    int r = row;
    if (HasParentRow()) {
        if (r == 0) return RowKind::Parent;
        --r;
    }
    if (r == 0) return RowKind::Header;
    --r;
    if (topic_) {
        *item = r;
        return RowKind::Post;
    }
    const int topics = static_cast<int>(forum_->topics.size());
    if (r < topics) {
        *item = r;
        return RowKind::Topic;
    }
    *item = r - topics;
    return RowKind::SubForum;
}

void ForumBrowser::EnsureWrapped(PostRecord& post, int width) {
    // Wrapped once, at the width of whichever draw comes first; later widths are ignored. A second
    // pass would turn the NULs of the first into blanks and lose the line ends they stand for.
    if (post.wrapped) return;
    post.wrapped = true;
    post.wrapWidth = width;
    WrapPostText(post.text, width, post.lines, measure_ ? measure_ : MeasurePostText);
}

// Returns 1 when the row was drawn and 0 when there is no such row. Drawing a post row may also
// wrap that post's text.
int ForumBrowser::DrawRow(int row, const Rect& rect) {
    int item = 0;
    const RowKind kind = KindOfRow(row, &item);
    if (kind == RowKind::None) return 0;
    const uint32_t colour94 = GetPaletteColor(94, 255);
    const uint32_t black = 0xFF000000;
    const Rect inner = Shrunk(rect, 1, 1);
    auto forumRow = [&](const ForumRecord& f) {
        FillRectPaletteColor(inner, 94);
        DrawRowText(f.name.c_str(), inner, black, 13, 1);
    };
    auto topicRow = [&](const TopicRecord& t) {
        FillRectPaletteColor(inner, 12);
        DrawRowText(t.name.c_str(), Shrunk(inner, 6, 0), colour94, 12, 1);
    };
    switch (kind) {
        case RowKind::Parent: forumRow(topic_ ? *topic_->parent : *forum_->parent); break;
        case RowKind::Header:
            if (topic_) topicRow(*topic_);
            else forumRow(*forum_);
            break;
        case RowKind::Topic: topicRow(*forum_->topics[static_cast<size_t>(item)]); break;
        case RowKind::SubForum: forumRow(*forum_->subForums[static_cast<size_t>(item)]); break;
        case RowKind::Post: {
            PostRecord& p = *topic_->posts[static_cast<size_t>(item)];
            FillRectPaletteColor(inner, 12);
            const TextStyle& s = TextStyleAt(10);
            const bool bold = (s.faceBits & 1) != 0;
            // The wider of poster and date is kept free at the right edge, so the preview line
            // does not run under them.
            const int wide = std::max(MeasureTextWidth(p.poster.c_str(), s.size, bold),
                                      MeasureTextWidth(p.postDate.c_str(), s.size, bold));
            const int mid = (inner.top + inner.bottom) / 2;
            DrawRowText(p.poster.c_str(), Rect{inner.left, inner.top, inner.right, mid}, colour94, 10, 2);
            DrawRowText(p.postDate.c_str(), Rect{inner.left, mid, inner.right, inner.bottom}, colour94, 10, 2);
            EnsureWrapped(p, RectWidth(rect));
            std::string first;
            // The preview is the first line with any characters, passing over empty lines at the
            // top of the post.
            for (size_t i = 0; i < p.lines.size() && first.empty(); ++i) first = p.Line(i);
            DrawRowText(first.c_str(), Rect{inner.left + 12, inner.top, inner.right - wide, inner.bottom}, colour94, 10,
                        4);
            break;
        }
        case RowKind::None: break;
    }
    return 1;
}

// Selecting a post only marks it and refreshes; the other kinds queue a request, and a header
// reloads the shown page.
int ForumBrowser::SelectRow(int row) {
    int item = 0;
    RowKind kind = KindOfRow(row, &item);
    if (kind == RowKind::Parent) {
        const ForumRecord& parent = topic_ ? *topic_->parent : *forum_->parent;
        // A parent without an id cannot be requested, so its row acts like the header.
        if (parent.id != 0) return RequestForum(parent.id);
        kind = RowKind::Header;
    }
    switch (kind) {
        case RowKind::Header: return topic_ ? RequestTopic(topic_->id) : RequestForum(forum_->id);
        case RowKind::Topic: return RequestTopic(forum_->topics[static_cast<size_t>(item)]->id);
        case RowKind::SubForum: return RequestForum(forum_->subForums[static_cast<size_t>(item)]->id);
        case RowKind::Post:
            // Not owned: it points into topic_->posts and goes away with the page.
            topic_->selectedPost = topic_->posts[static_cast<size_t>(item)].get();
            RefreshList(true);
            return 0;
        default: return kLobbyNoAnswerCode;
    }
}

int ForumBrowser::RowToShow() const {
    int32_t id = 0;
    if (topic_ && topic_->selectedPost != nullptr) id = topic_->selectedPost->id;
    else if (topic_) id = topic_->id;
    else if (forum_) id = forum_->id;
    else return 0;
    // One past the last row: for a page that came back empty this is 1, its only row being the
    // header.
    if (id == 0) return RowCount();
    const bool parent = HasParentRow();
    const ForumRecord* parentRecord = topic_ ? topic_->parent.get() : forum_->parent.get();
    // Rows are matched by id, in the order parent, header, items, so a selected post that shares
    // its id with the parent or the topic yields that earlier row.
    if (parent && parentRecord->id == id) return 0;
    const int head = parent ? 1 : 0;
    if ((topic_ ? topic_->id : forum_->id) == id) return head;
    // Must agree with KindOfRow: with a parent, head is 1 and the posts start at row 2, so the
    // third post is row 4.
    int row = head + 1;
    if (topic_) {
        for (const auto& p : topic_->posts) {
            if (p->id == id) return row;
            ++row;
        }
        return 0;
    }
    for (const auto& t : forum_->topics) {
        if (t->id == id) return row;
        ++row;
    }
    for (const auto& f : forum_->subForums) {
        if (f->id == id) return row;
        ++row;
    }
    return 0;
}

// The row is worked out now even when the showing is deferred, so pages must already be swapped
// when this is called.
void ForumBrowser::RefreshList(bool deferred) { LobbyScreen().RefreshForumList(RowToShow(), deferred); }

int ForumBrowser::PostLineCount() const {
    if (!topic_ || topic_->selectedPost == nullptr) return 0;
    // One more for the title row. The lines are filled by the first draw that wraps the post;
    // until then the count is 1.
    return static_cast<int>(topic_->selectedPost->lines.size()) + 1;
}

// Row 0 holds the subject, poster and date; row n shows wrapped line n - 1.
int ForumBrowser::DrawPostLine(int row, const Rect& rect) {
    if (!topic_ || topic_->selectedPost == nullptr || row < 0) return 0;
    PostRecord& p = *topic_->selectedPost;
    const uint32_t colour94 = GetPaletteColor(94, 255);
    if (row == 0) {
        FillRectPaletteColor(rect, 12);
        DrawRowText(p.name.c_str(), rect, colour94, 10, 1);
        const int mid = (rect.top + rect.bottom) / 2;
        DrawRowText(p.poster.c_str(), Rect{rect.left, rect.top, rect.right, mid}, colour94, 10, 2);
        DrawRowText(p.postDate.c_str(), Rect{rect.left, mid, rect.right, rect.bottom}, colour94, 10, 2);
        return 1;
    }
    // Comes before the range check, which would otherwise find no lines in a post not yet wrapped.
    EnsureWrapped(p, RectWidth(rect));
    if (static_cast<size_t>(row - 1) >= p.lines.size()) return 0;
    DrawRowText(p.Line(static_cast<size_t>(row - 1)).c_str(), rect, 0xFF000000, kPostTextStyle, 9);
    return 1;
}

const char* ForumBrowser::CurrentTopicName() const { return topic_ ? topic_->name.c_str() : nullptr; }

// ---- posting ------------------------------------------------------------------------------

int ForumBrowser::PostNewTopic(const char* subject, const char* body) {
    if (subject == nullptr || body == nullptr) return 1;
    // From a topic page the new topic goes to the topic's parent forum; without a parent there is
    // no target and nothing is sent.
    const ForumRecord* target = forum_ ? forum_.get() : (topic_ ? topic_->parent.get() : nullptr);
    if (target == nullptr || owner_ == nullptr) return kLobbyNoAnswerCode;
    std::string path, text;
    if (!FormatChecked(&path, GetStringRef(kPathNewTopic), {GetStringRef(kCommonValueString)}, kHttpMaxUrlLength + 1) ||
        !FormatChecked(&text, GetStringRef(kBodyNewTopic), {target->id, Quoted(subject), Quoted(body)}, kMaxPostBody + 1))
        return kLobbyNoAnswerCode;
    // Counts the finished text, after the conversion to UTF-8 and the JSON escapes, so fewer typed
    // characters than this can already be too many.
    if (text.size() > kMaxPostBody) return kLobbyNoAnswerCode;
    const int queued = owner_->QueuePost(path, text, LOBBY_REQ_NEW_TOPIC);
    if (queued == 0) RefreshList(false);
    return queued;
}

// The shown topic is checked before the text, so a null text gives 1 only while a topic is open.
int ForumBrowser::PostReply(const char* text) {
    if (!topic_ || owner_ == nullptr) return kLobbyNoAnswerCode;
    if (text == nullptr) return 1;
    std::string path, body;
    if (!FormatChecked(&path, GetStringRef(kPathReply), {GetStringRef(kCommonValueString)}, kHttpMaxUrlLength + 1) ||
        !FormatChecked(&body, GetStringRef(kBodyReply), {topic_->id, Quoted(text)}, kMaxPostBody + 1))
        return kLobbyNoAnswerCode;
    if (body.size() > kMaxPostBody) return kLobbyNoAnswerCode;
    // The list is not refreshed here; OnResult requests the topic again once the service has
    // answered.
    return owner_->QueuePost(path, body, LOBBY_REQ_REPLY);
}
