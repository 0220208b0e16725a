// Benchmarks of the lobby's readers:
//   - a 256 KB forum topic page parsed and walked (300 posts);
//   - a 1 MB hostile page of digits and brackets (refused by the nesting
//     limit after one pass, never re-parsed from each offset);
//   - WrapPostText of a 64 KB post with a fixed measure (six pixels a
//     character) and with the game's own text measure (SDL_ttf, 10 points);
//   - a user list of 5,000 users parsed from its answer (the lobby client's
//     OnHttpResult) and walked as the screen's list rebuild walks it;
//   - a user-list answer and an address look-up's answer of 4 MiB (the
//     largest body taken) of bare line feeds with one user line at the end;
//   - the idle cost of a client in the lobby: Poll every 16 ms for 2 s with
//     the HTTP worker waiting and the chat connection open (to a listener
//     here), as the share of one core (getrusage);
//   - one request on loopback to a minimal HTTP server here: median and p99
//     of the time from queueing to the result (the worker's 100 ms cycle).
//   <build>/bench/lobby_bench   (the text measure opens a hidden window for the fonts)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include <SDL.h>

#include <cstdlib>

#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "gfx/Direct3D.h"
#include "net/lobby/ForumBrowser.h"
#include "net/lobby/HttpClient.h"
#include "net/lobby/LobbyClient.h"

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

std::string UserList(int users) {
    std::string text = std::to_string(users) + "\n";
    for (int i = 1; i <= users; ++i)
        text += "10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250) + " \"Player number " +
                std::to_string(i) + "\" " + std::to_string(i) + "\n";
    return text;
}

void BM_ParseUserList5000(benchmark::State& state) {
    LobbyClient client;
    HttpResult result;
    result.kind = LOBBY_REQ_USER_LIST;
    result.text = UserList(5000);
    int rows = 0;
    for (auto _ : state) {
        client.OnHttpResult(result);
        // The screen's rebuild: one row per user, each found by its index.
        rows = 0;
        for (int i = 0; i < client.UserCount(); ++i) rows += client.FindUserByIndex(i) != nullptr;
        benchmark::DoNotOptimize(rows);
    }
    state.counters["users"] = rows;
}
BENCHMARK(BM_ParseUserList5000)->Unit(benchmark::kMillisecond);

std::string BareLineFeeds() {
    const std::string last = "10.0.0.1 \"Last\" 4\n";
    return "1\n" + std::string(kHttpMaxBodyBytes - 2 - last.size(), '\n') + last;
}

void BM_UserListOfBareLineFeeds4M(benchmark::State& state) {
    LobbyClient client;
    HttpResult result;
    result.kind = LOBBY_REQ_USER_LIST;
    result.text = BareLineFeeds();
    for (auto _ : state) {
        client.OnHttpResult(result);
        benchmark::DoNotOptimize(client.UserCount());
    }
    state.counters["users"] = client.UserCount();
}
BENCHMARK(BM_UserListOfBareLineFeeds4M)->Unit(benchmark::kMillisecond);

void BM_LookUpAnswerOfBareLineFeeds4M(benchmark::State& state) {
    LobbyClient client;
    client.AddUser("Last", 4);
    HttpResult result;
    result.kind = LOBBY_REQ_USER_LIST;
    result.userValue = 1;
    result.text = BareLineFeeds();
    for (auto _ : state) {
        client.FindUserById(4)->address[0] = 0;
        client.OnHttpResult(result);
        benchmark::DoNotOptimize(client.FindUserById(4)->address[0]);
    }
    state.counters["found"] = client.FindUserById(4)->address[0] != 0;
}
BENCHMARK(BM_LookUpAnswerOfBareLineFeeds4M)->Unit(benchmark::kMillisecond);

// A loopback listener: accepts connections on a thread and, when `answer`,
// answers every HTTP request with "0"; otherwise it only holds them open.
class Listener {
public:
    explicit Listener(bool answer) : answer_(answer) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 16);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~Listener() {
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
        for (int c : held_) ::close(c);
    }
    uint16_t Port() const { return port_; }

private:
    void Serve() {
        while (!stop_) {
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            if (!answer_) {
                held_.push_back(c);
                continue;
            }
            std::string in;
            char b[2048];
            while (in.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(c, b, sizeof b, 0);
                if (n <= 0) break;
                in.append(b, static_cast<size_t>(n));
            }
            const char reply[] = "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nConnection: close\r\n\r\n0";
            (void)::send(c, reply, sizeof reply - 1, MSG_NOSIGNAL);
            ::close(c);
        }
    }
    bool answer_;
    int fd_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::vector<int> held_;
    std::thread thread_;
};

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void BM_IdleLoggedInClient2s(benchmark::State& state) {
    Listener chat(false);
    LobbyClient client;
    const std::string servers =
        "0\n2\n127.0.0.1;" + std::to_string(chat.Port()) + "\n127.0.0.1;" + std::to_string(chat.Port()) + "\n";
    client.SetOwnUserId(1);
    if (!client.ParseServerList(servers) || !client.ConnectToChatServer(1)) {
        state.SkipWithError("no chat connection");
        return;
    }
    // The log-in state stays 0: its only addition, a keep-alive a minute,
    // needs the resource file's address and costs nothing in 2 s.
    double share = 0;
    for (auto _ : state) {
        const double cpu = CpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
            client.Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        share = (CpuSeconds() - cpu) / wall * 100.0;
    }
    state.counters["cpu_percent"] = share;
}
BENCHMARK(BM_IdleLoggedInClient2s)->Unit(benchmark::kSecond)->Iterations(1);

void BM_LoopbackRequest(benchmark::State& state) {
    Listener server(true);
    StartHttpClient();
    const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/lobby/v1/keepalive";
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        HttpGet(7, url, 5, 0, 0);
        HttpResult r;
        while (!PopHttpResult(7, &r) || (r.kind & kHttpProgressBit) != 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    StopHttpClient(1000);
    std::sort(ms.begin(), ms.end());
    if (!ms.empty()) {
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    }
}
BENCHMARK(BM_LoopbackRequest)->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace

BENCHMARK_MAIN();
