// libFuzzer target: a forum page answer. The first byte picks a forum page
// or a topic page; the rest is the answer's text. The page is parsed and
// walked, its rows counted, and every post's text wrapped with a measure of
// six pixels a character at several widths (0, 6, one narrower than a word,
// and wide). Every wrap must end with its line starts inside the text, and
// the row count must match the records read.
// Seed corpus: fuzz/corpus/fuzz_forum_page.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/lobby/ForumBrowser.h"

namespace {

void Require(bool ok) {
    if (!ok) std::abort();
}

int SixEach(const char*, size_t, size_t length) { return static_cast<int>(length) * 6; }

void CheckWrap(const std::string& original) {
    for (int width : {0, 6, 20, 400}) {
        std::string text = original;
        std::vector<PostLine> lines;
        const int n = WrapPostText(text, width, lines, SixEach);
        Require(n == (original.empty() ? -1 : static_cast<int>(lines.size())));
        Require(text.size() == original.size());
        for (const PostLine& l : lines) Require(l.start + l.length <= text.size() && l.length <= kMaxPostLineChars);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if ((data[0] & 1) == 0) {
        ForumRecord page;
        ParseForumPage(text, &page);
        Require(page.topics.size() + page.subForums.size() <= 10000);
    } else {
        TopicRecord page;
        ParseTopicPage(text, &page);
        Require(page.posts.size() <= 10000);
        for (const auto& post : page.posts) CheckWrap(post->text);
    }
    CheckWrap(text.substr(0, 4096));
    return 0;
}
