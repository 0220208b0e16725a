// The HTTP client against a small HTTP server on loopback that answers each
// request with what the test scripts and records what it was asked.
#include "net/lobby/HttpClient.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// One request as Serve() parsed it. It is complete before the handler runs, so a handler may
// choose its answer by any field, the body included.
struct SeenRequest {
    std::string method;
    std::string target;
    std::vector<std::string> headers;  // "name: value" lines
    std::string body;
    // Taken once the whole head has arrived and before the rest of the body is read. The
    // queue-order test measures the gap between requests from it.
    Clock::time_point at;
};

// Lower-case name of a header line "Name: value".
std::string HeaderName(const std::string& line) {
    // Without a colon, find() gives npos and the whole line is taken as the name.
    std::string name = line.substr(0, line.find(':'));
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char above 127 may be.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

std::string HeaderValue(const std::string& line) {
    size_t i = line.find(':');
    if (i == std::string::npos) return "";
    ++i;
    while (i < line.size() && line[i] == ' ') ++i;
    return line.substr(i);
}

// A single thread accepts and serves one connection at a time; further ones wait in the listen
// queue. The handler runs on that thread, so whatever it captures by reference must outlive the
// server, which means being declared before it in a test.
class LoopbackHttpServer {
public:
    // Returns the whole answer (status line, headers, body) for a request;
    // an empty answer holds the connection open without answering until the
    // server stops.
    using Handler = std::function<std::string(const SeenRequest&)>;

    explicit LoopbackHttpServer(Handler handler) : handler_(std::move(handler)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel pick a free port; getsockname() below reads back the one it
        // chose.
        a.sin_port = 0;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 16);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        // Started last: Run() needs the listening socket, and a client may connect as soon as the
        // constructor returns because listen() has already been called.
        thread_ = std::thread([this] { Run(); });
    }
    // The order matters: the flag ends the loops, the join waits for the thread, and only then is
    // the socket closed, so Run() never polls a closed descriptor. A handler still running has to
    // return first.
    ~LoopbackHttpServer() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    uint16_t Port() const { return port_; }
    std::string Base(const char* host = "127.0.0.1") const { return "http://" + std::string(host) + ":" + std::to_string(port_); }
    // Gives a copy, so the caller can index it without the lock while the thread goes on adding.
    std::vector<SeenRequest> Seen() {
        std::lock_guard<std::mutex> guard(lock_);
        return seen_;
    }

private:
    // Waits at most 20 ms, which bounds how late the loops notice stop_. A hang-up or socket error
    // also counts as readable; the recv() that follows then reports it and ends the read.
    bool Readable(int fd) {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, 20) > 0;
    }
    void Run() {
        while (!stop_) {
            if (!Readable(fd_)) continue;
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            Serve(c);
            ::close(c);
        }
    }
    // Reads one request, records it, and sends what the handler returns. There is no second
    // request on a connection: Run() closes it on return, in keeping with the "Connection: close"
    // that Answer() writes.
    void Serve(int c) {
        std::string in;
        char buf[4096];
        size_t headEnd = std::string::npos;
        // The head may arrive in pieces. Searching the whole of `in` after each piece also finds
        // an end mark split between two reads.
        while (!stop_ && headEnd == std::string::npos) {
            if (!Readable(c)) continue;
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) return;
            in.append(buf, static_cast<size_t>(n));
            headEnd = in.find("\r\n\r\n");
        }
        // Reached without a head only when the server is stopping.
        if (headEnd == std::string::npos) return;
        SeenRequest r;
        r.at = Clock::now();
        size_t lineEnd = in.find("\r\n");
        const std::string first = in.substr(0, lineEnd);
        r.method = first.substr(0, first.find(' '));
        // The target lies between the first and the last space. For "GET /first HTTP/1.1" these
        // are at 3 and 10, so 10 - 3 - 1 = 6 characters from index 4 give "/first".
        r.target = first.substr(first.find(' ') + 1, first.rfind(' ') - first.find(' ') - 1);
        size_t contentLength = 0;
        // headEnd is the index of the line end that closes the last header, so the last find()
        // returns headEnd and p then passes it. With no headers, p starts at headEnd + 2 and the
        // loop is skipped.
        for (size_t p = lineEnd + 2; p < headEnd;) {
            const size_t e = in.find("\r\n", p);
            r.headers.push_back(in.substr(p, e - p));
            if (HeaderName(r.headers.back()) == "content-length") contentLength = std::stoul(HeaderValue(r.headers.back()));
            p = e + 2;
        }
        // Bytes behind the blank line came in with the head and are the start of the body; the
        // loop below fetches only what Content-Length says is still lacking.
        std::string body = in.substr(headEnd + 4);
        while (!stop_ && body.size() < contentLength) {
            if (!Readable(c)) continue;
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            // A client that closes early leaves a shorter body, which is still recorded.
            if (n <= 0) break;
            body.append(buf, static_cast<size_t>(n));
        }
        r.body = body;
        {
            // Recorded before the handler is called, so a request that never gets an answer still
            // shows in Seen(). The lock covers only the push, leaving Seen() free to run while the
            // handler works.
            std::lock_guard<std::mutex> guard(lock_);
            seen_.push_back(r);
        }
        const std::string answer = handler_(r);
        // While an empty answer holds this connection, the only thread is busy here and no other
        // connection is accepted.
        if (answer.empty()) {
            while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return;
        }
        size_t sent = 0;
        // send() may take only part of a large answer, so the rest is offered again from `sent`.
        while (sent < answer.size()) {
            // MSG_NOSIGNAL turns a write to a connection the client has closed into an error;
            // otherwise SIGPIPE would end the whole test process.
            const ssize_t n = ::send(c, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
    }

    Handler handler_;
    int fd_ = -1;
    uint16_t port_ = 0;
    // Set by the destroying thread and read by the server thread, hence atomic.
    std::atomic<bool> stop_{false};
    std::thread thread_;
    // Guards seen_, which the server thread fills and the test thread reads.
    std::mutex lock_;
    std::vector<SeenRequest> seen_;
};

// Each line in `extraHeaders` must bring its own "\r\n", since the blank line that ends the head
// follows directly. Content-Length counts the body alone: "ok" gives 2.
std::string Answer(const std::string& body, const std::string& extraHeaders = "", int status = 200) {
    return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

// Waits (a bounded time) for the result of a channel.
bool WaitResult(int32_t channel, HttpResult* out, int ms = 10000) {
    // Counts the sleeps, not the clock: the default 10000 makes 2000 tries 5 ms apart, and a busy
    // machine can stretch the real time beyond that.
    for (int waited = 0; waited < ms; waited += 5) {
        if (PopHttpResult(channel, out)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// One entry for each Cookie header line, not for each cookie: "a=1; b=2" on one line is a single
// entry.
std::vector<std::string> CookieHeaders(const SeenRequest& r) {
    std::vector<std::string> out;
    for (const std::string& h : r.headers)
        if (HeaderName(h) == "cookie") out.push_back(HeaderValue(h));
    return out;
}

// A port on which nothing listens.
uint16_t ClosedPort() {
    // The kernel assigns a free port at the bind, but the socket never listens and is closed
    // again, so a connect to the number returned is refused.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the client starts, so that its first traces are kept too. The sink holds
        // `this`, so TearDown() must clear it before the fixture goes.
        SetHttpTraceSink([this](const std::string& line) {
            std::lock_guard<std::mutex> guard(traceLock_);
            traces_.push_back(line);
        });
        StartHttpClient();
    }
    void TearDown() override {
        // The client is stopped before its sink is taken away, so traces made during the stop are
        // still collected.
        StopHttpClient(1000);
        SetHttpTraceSink(nullptr);
    }
    std::vector<std::string> Traces() {
        std::lock_guard<std::mutex> guard(traceLock_);
        return traces_;
    }
    // Guards traces_ against a trace arriving while a test copies them.
    std::mutex traceLock_;
    std::vector<std::string> traces_;
};

TEST_F(HttpClientTest, RequestsRunInQueueOrderOneACycleAndResultsPopByChannel) {
    LoopbackHttpServer server([](const SeenRequest& r) { return Answer("13 body of " + r.target); });
    ASSERT_EQ(HttpGet(1, server.Base() + "/first", 7, 70, 0), 0);
    ASSERT_EQ(HttpGet(2, server.Base() + "/second", 8, 80, 0), 0);
    // Channel 1 gets the first and third request, channel 2 the second. Popping channel 2 last
    // shows that its result waits there without blocking the third.
    ASSERT_EQ(HttpGet(1, server.Base() + "/third", 9, 90, 0), 0);
    HttpResult a, b, c;
    ASSERT_TRUE(WaitResult(1, &a));
    ASSERT_TRUE(WaitResult(1, &b));
    ASSERT_TRUE(WaitResult(2, &c));
    EXPECT_EQ(*a.text, "13 body of /first");
    EXPECT_EQ(a.length, 17u);
    EXPECT_EQ(a.kind, 7);
    EXPECT_EQ(a.userValue, 70);
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(*b.text, "13 body of /third");
    EXPECT_EQ(*c.text, "13 body of /second");
    EXPECT_EQ(c.channel, 2);
    const std::vector<SeenRequest> seen = server.Seen();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].target, "/first");
    EXPECT_EQ(seen[1].target, "/second");
    EXPECT_EQ(seen[2].target, "/third");
    // Compares arrival times at the server, so a client that sent its queue in one burst would
    // fail here even with the order right.
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(seen[i].at - seen[i - 1].at).count(), 95);
    for (const std::string& h : seen[0].headers)
        if (HeaderName(h) == "user-agent") EXPECT_EQ(HeaderValue(h), "PelwaMPOpen");
}

TEST_F(HttpClientTest, FailedRequestsGiveTheirKindWithNoTextAndTracesHoldNoQuery) {
    const uint16_t closed = ClosedPort();
    // The connect is refused, yet HttpGet() returns 0: that only says the request was queued. The
    // failure comes as a result without text, whose kind and user value tell which request it was.
    ASSERT_EQ(HttpGet(1, "http://127.0.0.1:" + std::to_string(closed) + "/login?user=ann&pass=s3cret", 4, 5, 0), 0);
    HttpResult r;
    ASSERT_TRUE(WaitResult(1, &r));
    EXPECT_FALSE(r.text.has_value());
    EXPECT_EQ(r.kind, 4);
    EXPECT_EQ(r.userValue, 5);
    const std::vector<std::string> traces = Traces();
    // Without this the loop below would pass on an empty list.
    ASSERT_FALSE(traces.empty());
    for (const std::string& t : traces) {
        EXPECT_EQ(t.find("s3cret"), std::string::npos) << t;
        EXPECT_EQ(t.find("user="), std::string::npos) << t;
    }
    EXPECT_NE(traces.back().find("/login"), std::string::npos);

    // Nobody wants a result on channel -1.
    ASSERT_EQ(HttpGet(-1, "http://127.0.0.1:" + std::to_string(closed) + "/x", 4, 5, 0), 0);
    // Up to 1 s for the queue to empty. A request already taken may still be running then, so the
    // further 150 ms lets it finish before the channel is checked.
    for (int i = 0; i < 200 && PendingHttpRequests() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_FALSE(PopHttpResult(-1, &r));
}

TEST_F(HttpClientTest, AddressLengthAndBodySizeBounds) {
    // Declared before the server, whose handler refers to it.
    const std::string big(kHttpMaxBodyBytes, 'x');
    LoopbackHttpServer server([&](const SeenRequest& r) {
        if (r.target == "/big") return Answer(big);
        if (r.target == "/bigger") return Answer(big + "y");
        return Answer("ok");
    });
    const std::string base = server.Base() + "/";
    // Exactly the longest address goes out; one character more fails without
    // reaching the server, and its trace shows no part of it.
    const std::string longest = base + std::string(kHttpMaxUrlLength - base.size(), 'a');
    ASSERT_EQ(longest.size(), kHttpMaxUrlLength);
    ASSERT_EQ(HttpGet(1, longest, 1, 0, 0), 0);
    // The refusal is not in the return value: an address that is too long is accepted with 0 and
    // fails through its result.
    ASSERT_EQ(HttpGet(1, longest + "b", 2, 0, 0), 0);
    ASSERT_EQ(HttpGet(1, base + "big", 3, 0, 0), 0);
    ASSERT_EQ(HttpGet(1, base + "bigger", 4, 0, 0), 0);
    HttpResult r[4];
    // All four share a channel and run in order, so r[i] belongs to the request of kind i + 1.
    for (HttpResult& each : r) ASSERT_TRUE(WaitResult(1, &each));
    EXPECT_EQ(r[0].text.value_or("none"), "ok");
    EXPECT_EQ(r[1].kind, 2);
    EXPECT_FALSE(r[1].text.has_value());
    EXPECT_EQ(r[2].kind, 3);
    ASSERT_TRUE(r[2].text.has_value());
    EXPECT_EQ(r[2].text->size(), kHttpMaxBodyBytes);
    EXPECT_EQ(r[3].kind, 4);
    EXPECT_FALSE(r[3].text.has_value());
    // The longest address, /big and /bigger arrive; the address that is too long does not.
    EXPECT_EQ(server.Seen().size(), 3u);
    // Both long addresses contain this run, so the traces of the one that was sent are covered as
    // well.
    for (const std::string& t : Traces()) EXPECT_EQ(t.find("aaaa"), std::string::npos) << t;
}

TEST_F(HttpClientTest, CookiesAreKeptByNameSentOnlyToTheirHostAndOutliveAStop) {
    // The jar lives as long as the process: each run takes a path of its own
    // and cookie names no other test sets, so what earlier tests left for
    // this host (the stand-in lobby's session) does not count here.
    static int run = 0;
    // The counter gives repeated runs in one process different paths: /run1, then /run2.
    const std::string p = "/run" + std::to_string(++run);
    LoopbackHttpServer server([p](const SeenRequest& r) {
        if (r.target == p + "/login")
            return Answer("10", "Set-Cookie: ck=abc; Path=" + p + "\r\nSet-Cookie: lang9=en; Path=" + p + "\r\n");
        if (r.target == p + "/renew") return Answer("10", "Set-Cookie: ck=def; Path=" + p + "\r\n");
        return Answer("10");
    });
    HttpResult r;
    // Each step is awaited before the next: /login sets both cookies, /users shows them being
    // sent, /renew replaces ck alone.
    for (const char* step : {"/login", "/users", "/renew"}) {
        ASSERT_EQ(HttpGet(1, server.Base() + p + step, 1, 0, 0), 0);
        ASSERT_TRUE(WaitResult(1, &r));
    }
    // Another host name for the same server gets no cookie.
    ASSERT_EQ(HttpGet(1, server.Base("localhost") + p + "/other", 1, 0, 0), 0);
    ASSERT_TRUE(WaitResult(1, &r));
    StopHttpClient(1000);
    StartHttpClient();
    ASSERT_EQ(HttpGet(1, server.Base() + p + "/after", 1, 0, 0), 0);
    ASSERT_TRUE(WaitResult(1, &r));

    const std::vector<SeenRequest> seen = server.Seen();
    // In order: /login, /users, /renew, /other by the second host name, and /after from the
    // restarted client. The indices below rely on this.
    ASSERT_EQ(seen.size(), 5u);
    for (const std::string& c : CookieHeaders(seen[0])) EXPECT_EQ(c.find("ck="), std::string::npos) << c;
    ASSERT_EQ(CookieHeaders(seen[1]).size(), 1u);
    const std::string both = CookieHeaders(seen[1])[0];
    EXPECT_NE(both.find("ck=abc"), std::string::npos) << both;
    EXPECT_NE(both.find("lang9=en"), std::string::npos) << both;
    EXPECT_TRUE(CookieHeaders(seen[3]).empty());
    ASSERT_EQ(CookieHeaders(seen[4]).size(), 1u);
    const std::string after = CookieHeaders(seen[4])[0];
    EXPECT_NE(after.find("ck=def"), std::string::npos) << after;
    // The renewed value has replaced the old one under the same name, while lang9, which /renew
    // did not set, is still sent.
    EXPECT_EQ(after.find("ck=abc"), std::string::npos) << after;
    EXPECT_NE(after.find("lang9=en"), std::string::npos) << after;
}

TEST_F(HttpClientTest, PostSendsTheJsonBodyToHostAndPath) {
    LoopbackHttpServer server([](const SeenRequest&) { return Answer("10 posted"); });
    const std::string body = "{\"text\":\"" + std::string(1000, 'q') + "\"}";
    // Unlike HttpGet(), the host with its port and the path are separate arguments, and the body
    // goes in with an explicit length, here 9 + 1000 + 2 = 1011 bytes.
    HttpPost(body.data(), static_cast<uint32_t>(body.size()), 1, "127.0.0.1:" + std::to_string(server.Port()),
             "/forum/reply", 12, 3);
    HttpResult r;
    ASSERT_TRUE(WaitResult(1, &r));
    EXPECT_EQ(r.text.value_or(""), "10 posted");
    EXPECT_EQ(r.kind, 12);
    const std::vector<SeenRequest> seen = server.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].target, "/forum/reply");
    EXPECT_EQ(seen[0].body, body);
    // Starts false, so a request with no Content-Type fails too.
    bool json = false;
    for (const std::string& h : seen[0].headers)
        if (HeaderName(h) == "content-type") json = HeaderValue(h) == "application/json";
    EXPECT_TRUE(json);
}

TEST_F(HttpClientTest, ProgressResultsCarryBit31AndTheAnnouncedLength) {
    const std::string body(300000, 'p');
    LoopbackHttpServer server([&](const SeenRequest&) { return Answer(body); });
    ASSERT_EQ(HttpGetKeepingHeaders(1, server.Base() + "/page", 5, 6, kHttpFlagProgress), 0);
    std::vector<HttpResult> got;
    HttpResult r;
    // Gathers progress results up to the first one without the progress bit, which is the finished
    // answer. If that never comes, WaitResult() gives up and the checks below fail.
    while (WaitResult(1, &r)) {
        got.push_back(r);
        if ((r.kind & kHttpProgressBit) == 0) break;
    }
    ASSERT_GE(got.size(), 2u);
    uint32_t last = 0;
    // Everything but the last entry, the finished answer. Lengths must grow strictly from 0, so a
    // progress result that brings no new bytes fails.
    for (size_t i = 0; i + 1 < got.size(); ++i) {
        EXPECT_EQ(got[i].kind, 5 | kHttpProgressBit);
        EXPECT_EQ(got[i].expectedLength, 300000u);
        EXPECT_GT(got[i].length, last);
        last = got[i].length;
        EXPECT_FALSE(got[i].text.has_value());
    }
    EXPECT_EQ(last, 300000u);
    EXPECT_EQ(got.back().kind, 5);
    EXPECT_EQ(got.back().text->size(), 300000u);
    ASSERT_TRUE(got.back().headers.has_value());
    EXPECT_NE(got.back().headers->find("Content-Length: 300000"), std::string::npos);
}

TEST_F(HttpClientTest, RedirectsAreFollowedOverHttpOnlyAndAtMostFive) {
    LoopbackHttpServer server([](const SeenRequest& r) {
        const std::string& t = r.target;
        if (t.rfind("/hop", 0) == 0) {
            // "/hop" is four characters, so "/hop5" gives 5 and redirects to /hop4, and so on down
            // to /hop0, which answers.
            const int n = std::stoi(t.substr(4));
            return n == 0 ? Answer("10 arrived") : Answer("", "Location: /hop" + std::to_string(n - 1) + "\r\n", 302);
        }
        if (t == "/file") return Answer("", "Location: file:///etc/hostname\r\n", 302);
        return Answer("", "", 404);
    });
    HttpResult r;
    ASSERT_EQ(HttpGet(1, server.Base() + "/hop5", 1, 0, 0), 0);
    ASSERT_TRUE(WaitResult(1, &r));
    EXPECT_EQ(r.text.value_or("none"), "10 arrived");
    // /hop5 needs five redirects and arrives; /hop6 needs a sixth, so the request fails instead of
    // giving the body of the last redirect.
    ASSERT_EQ(HttpGet(1, server.Base() + "/hop6", 2, 0, 0), 0);
    ASSERT_TRUE(WaitResult(1, &r));
    EXPECT_FALSE(r.text.has_value());
    ASSERT_EQ(HttpGet(1, server.Base() + "/file", 3, 0, 0), 0);
    ASSERT_TRUE(WaitResult(1, &r));
    EXPECT_FALSE(r.text.has_value());
}

// A plain TEST without the fixture, because it has to begin with no client running.
TEST(HttpClientLife, WithoutAClientNothingIsQueuedAndAStopEndsAHungRequest) {
    HttpResult r;
    EXPECT_FALSE(HttpClientExists());
    EXPECT_NE(HttpGet(1, "http://127.0.0.1:1/", 1, 0, 0), 0);
    EXPECT_FALSE(PopHttpResult(1, &r));

    LoopbackHttpServer server([](const SeenRequest&) { return std::string(); });  // never answers
    StartHttpClient();
    ASSERT_TRUE(HttpClientExists());
    ASSERT_EQ(HttpGet(1, server.Base() + "/hang", 1, 0, 0), 0);
    // Waits up to 2 s for the server to record the request, so that the stop meets one in flight
    // and not one still queued.
    for (int i = 0; i < 400 && server.Seen().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(server.Seen().size(), 1u);
    const auto start = Clock::now();
    StopHttpClient(5000);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_FALSE(HttpClientExists());
    // The request in flight may use the whole allowance (twenty steps of
    // 250 ms), never more; the stop then aborts it. A second stands for the
    // sleeps' own lateness on a busy machine.
    EXPECT_LE(took, 5000 + 1000);
    // The aborted request leaves no result behind.
    EXPECT_FALSE(PopHttpResult(1, &r));
}

TEST(HttpTracePath, CutsTheQueryAndFragment) {
    const struct {
        const char* url;
        const char* path;
    } cases[] = {
        {"http://h:1/a/b?user=x&pass=y", "http://h:1/a/b"},
        {"http://h/a#frag?x", "http://h/a"},
        {"http://h/plain", "http://h/plain"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(HttpTracePath(c.url), c.path) << c.url;
}

}  // namespace
