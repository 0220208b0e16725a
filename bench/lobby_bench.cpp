// Benchmarks of the lobby's readers:
//   - a 256 KB forum topic page parsed and walked (300 posts);
//   - a 1 MB hostile page of digits and brackets (refused by the nesting
//     limit after one pass, never re-parsed from each offset);
//   - WrapPostText of a 64 KB post with a fixed measure (six pixels a
//     character) and with the game's own text measure (SDL_ttf, 10 points).
//   <build>/bench/lobby_bench   (the text measure opens a hidden window for the fonts)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include <SDL.h>

#include <cstdlib>

#include "gfx/Direct3D.h"
#include "net/lobby/ForumBrowser.h"

namespace {

std::string TopicPage(size_t bytes) {
    std::string page = "0\n{\"1\": {\"This\": {\"ID\": \"11\", \"Name\": \"Bench\"}}";
    int k = 2;
    const std::string text(800, 'w');
    while (page.size() < bytes) {
        page += ", \"" + std::to_string(k) + "\": {\"Post\": {\"ID\": \"" + std::to_string(k) +
                "\", \"Poster\": \"Someone\", \"PostDate\": \"2026-12-16 02:00\", \"Name\": \"Re: Bench\", \"Text\": \"" +
                text + "\"}}";
        ++k;
    }
    return page + "}";
}

std::string Post(size_t bytes) {
    // Paragraphs of about 600 characters: most lines end at the width.
    std::string text;
    const char* words[] = {"the ", "squad ", "moved ", "across ", "open ", "ground ", "under ", "fire ", "again "};
    for (size_t i = 0; text.size() < bytes; ++i) text += (i % 100 == 99) ? "\n\n" : words[i % 9];
    return text;
}

int SixEach(const char*, size_t, size_t length) { return static_cast<int>(length) * 6; }

void BM_ParseTopicPage256K(benchmark::State& state) {
    const std::string page = TopicPage(256 * 1024);
    for (auto _ : state) {
        TopicRecord topic;
        ParseTopicPage(page, &topic);
        benchmark::DoNotOptimize(topic.posts.size());
    }
}
BENCHMARK(BM_ParseTopicPage256K)->Unit(benchmark::kMillisecond);

void BM_ParseHostilePage1M(benchmark::State& state) {
    std::string page = "0\n{";
    while (page.size() < 1024 * 1024) page += "[1[2[3{";
    for (auto _ : state) {
        ForumRecord forum;
        ParseForumPage(page, &forum);
        benchmark::DoNotOptimize(forum.id);
    }
}
BENCHMARK(BM_ParseHostilePage1M)->Unit(benchmark::kMillisecond);

void BM_WrapPost64KFixedMeasure(benchmark::State& state) {
    const std::string post = Post(64 * 1024);
    int lines = 0;
    for (auto _ : state) {
        std::string text = post;
        std::vector<PostLine> starts;
        lines = WrapPostText(text, 331, starts, SixEach);
    }
    state.counters["lines"] = lines;
}
BENCHMARK(BM_WrapPost64KFixedMeasure)->Unit(benchmark::kMillisecond);

// A 1 MB "word" with no blank: every line is a broken piece.
void BM_WrapOneLongWord1MFixedMeasure(benchmark::State& state) {
    const std::string word(1024 * 1024, 'x');
    int lines = 0;
    for (auto _ : state) {
        std::string text = word;
        std::vector<PostLine> starts;
        lines = WrapPostText(text, 331, starts, SixEach);
    }
    state.counters["lines"] = lines;
}
BENCHMARK(BM_WrapOneLongWord1MFixedMeasure)->Unit(benchmark::kMillisecond);

void BM_WrapPost64KTextMeasure(benchmark::State& state) {
    static SDL_Window* window = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return static_cast<SDL_Window*>(nullptr);
        SDL_Window* w = SDL_CreateWindow("bench", 0, 0, 1024, 768, SDL_WINDOW_HIDDEN);
        return w != nullptr && InitDirect3D(w) ? w : nullptr;
    }();
    if (window == nullptr || MeasurePostText("the squad", 0, 9) <= 0) {
        state.SkipWithError("no text measure");
        return;
    }
    const std::string post = Post(64 * 1024);
    int lines = 0;
    for (auto _ : state) {
        std::string text = post;
        std::vector<PostLine> starts;
        lines = WrapPostText(text, 331, starts, MeasurePostText);
    }
    state.counters["lines"] = lines;
}
BENCHMARK(BM_WrapPost64KTextMeasure)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
