#include "net/lobby/HttpClient.h"

#include <curl/curl.h>
#include <strings.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr long kConnectTimeoutMs = 120000;
// The receive and send timeouts become a low-speed limit: a transfer slower
// than one byte a second for this long fails.
constexpr long kLowSpeedSeconds = 120;
constexpr long kMaxRedirects = 5;
constexpr uint32_t kStopStepMs = 250;
constexpr const char* kUserAgent = "PelwaMPOpen";

struct HttpRequest {
    std::string url;   // GET: the full URL; POST: the path on the host
    std::string host;  // POST only
    std::string body;  // POST only: a private copy
    int32_t kind = 0;
    int32_t channel = 0;
    int32_t userValue = 0;
    uint32_t flags = 0;
    bool keepHeaders = false;
    bool isPost = false;
};

// What the main thread and the worker share. The worker holds it by
// shared_ptr, so a worker left running after a stop never touches freed
// state.
struct HttpShared {
    std::mutex lock;  // guards requests and results; never held during a network call
    std::deque<HttpRequest> requests;
    std::deque<HttpResult> results;
    std::condition_variable wake;
    std::atomic<bool> stop{false};
    std::atomic<bool> ended{false};
    std::atomic<bool> busy{false};  // a request taken and not yet answered
};

struct HttpClientState {
    std::shared_ptr<HttpShared> shared;
    std::thread worker;
    // A client still running when the program ends (no stop came) asks its
    // worker to end and leaves it: joining could wait for a transfer.
    ~HttpClientState() {
        if (!worker.joinable()) return;
        shared->stop.store(true);
        shared->wake.notify_all();
        worker.detach();
    }
};

// The process's cookie jar: libcurl's cookie engine in a share handle, in
// memory only. Made with the first client and never freed, so a worker that
// outlives its client can still use it.
struct CookieJar {
    CURLSH* share = nullptr;
    std::mutex locks[CURL_LOCK_DATA_LAST];
};
CookieJar* gJar = nullptr;

std::unique_ptr<HttpClientState> gClient;  // main thread only

// The trace sink outlives every worker (never freed): a worker left running
// at the program's end may still trace.
struct TraceSink {
    std::mutex lock;
    std::function<void(const std::string&)> sink;
};
TraceSink& Sink() {
    static TraceSink* sink = new TraceSink;
    return *sink;
}

void Trace(const std::string& line) {
    TraceSink& t = Sink();
    std::lock_guard<std::mutex> guard(t.lock);
    if (t.sink) t.sink(line);
}

void LockShare(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<CookieJar*>(user)->locks[data].lock();
}

void UnlockShare(CURL*, curl_lock_data data, void* user) { static_cast<CookieJar*>(user)->locks[data].unlock(); }

void MakeCookieJar() {
    if (gJar != nullptr) return;
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    gJar = new CookieJar;
    gJar->share = curl_share_init();
    if (gJar->share == nullptr) return;
    curl_share_setopt(gJar->share, CURLSHOPT_LOCKFUNC, LockShare);
    curl_share_setopt(gJar->share, CURLSHOPT_UNLOCKFUNC, UnlockShare);
    curl_share_setopt(gJar->share, CURLSHOPT_USERDATA, gJar);
    curl_share_setopt(gJar->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
}

// One transfer's state, seen by libcurl's callbacks.
struct Transfer {
    HttpShared* shared = nullptr;
    const HttpRequest* request = nullptr;
    std::string body;
    std::string headers;  // the last response's headers (a redirect starts anew)
    uint32_t expected = 0;
    bool tooLarge = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    Transfer& t = *static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t.body.size() + n > kHttpMaxBodyBytes) {
        t.tooLarge = true;
        return 0;  // fails the transfer
    }
    t.body.append(data, n);
    if ((t.request->flags & kHttpFlagProgress) != 0 && t.request->channel != -1) {
        HttpResult progress;
        if (t.request->keepHeaders) progress.headers = t.headers;
        progress.length = static_cast<uint32_t>(t.body.size());
        progress.expectedLength = t.expected;
        progress.kind = t.request->kind | kHttpProgressBit;
        progress.channel = t.request->channel;
        progress.userValue = t.request->userValue;
        std::lock_guard<std::mutex> guard(t.shared->lock);
        t.shared->results.push_back(std::move(progress));
    }
    return n;
}

bool StartsWithNoCase(const char* text, size_t length, const char* prefix) {
    const size_t p = std::strlen(prefix);
    return length >= p && strncasecmp(text, prefix, p) == 0;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    Transfer& t = *static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (StartsWithNoCase(data, n, "HTTP/")) {
        t.headers.clear();
        t.expected = 0;
    }
    if (t.headers.size() + n <= 64 * 1024) t.headers.append(data, n);
    if (StartsWithNoCase(data, n, "content-length:")) {
        // At most 64 characters of the value are read.
        uint64_t v = 0;
        size_t i = std::strlen("content-length:");
        while (i < n && (data[i] == ' ' || data[i] == '\t')) ++i;
        for (size_t k = 0; i < n && k < 64 && data[i] >= '0' && data[i] <= '9'; ++i, ++k) {
            v = v * 10 + static_cast<uint64_t>(data[i] - '0');
            if (v > UINT32_MAX) v = UINT32_MAX;
        }
        t.expected = static_cast<uint32_t>(v);
    }
    return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A stop aborts the request in flight, so a hung request ends too.
    return static_cast<Transfer*>(user)->shared->stop.load() ? 1 : 0;
}

std::string PostUrl(const HttpRequest& r) {
    std::string url = r.host.find("://") == std::string::npos ? "http://" + r.host : r.host;
    size_t start = 0;
    while (start < r.url.size() && r.url[start] == '/') ++start;
    url += '/';
    url.append(r.url, start, std::string::npos);
    return url;
}

void Deliver(HttpShared& shared, HttpResult&& result) {
    if (result.channel == -1) return;  // nobody wants it
    std::lock_guard<std::mutex> guard(shared.lock);
    shared.results.push_back(std::move(result));
}

void Perform(HttpShared& shared, CURL* easy, const HttpRequest& request) {
    HttpResult result;
    result.kind = request.kind;
    result.channel = request.channel;
    result.userValue = request.userValue;
    const size_t wanted = request.isPost ? request.host.size() + request.url.size() : request.url.size();
    if (wanted > kHttpMaxUrlLength) {
        Trace("HTTP request of kind " + std::to_string(request.kind) + " refused: its address is too long");
        Deliver(shared, std::move(result));
        return;
    }
    const std::string url = request.isPost ? PostUrl(request) : request.url;
    Transfer t;
    t.shared = &shared;
    t.request = &request;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t);
    curl_slist* headers = nullptr;
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    if (request.isPost) {
        headers = curl_slist_append(headers, "Content-Type: application/json");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
    }
    const CURLcode rc = curl_easy_perform(easy);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    // Nothing of this request stays pointed at by the handle.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, nullptr);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(-1));
    if (headers != nullptr) curl_slist_free_all(headers);
    result.status = static_cast<int32_t>(status);
    if (rc == CURLE_OK) {
        result.length = static_cast<uint32_t>(t.body.size());
        result.text = std::move(t.body);
        if (request.keepHeaders) result.headers = std::move(t.headers);
    } else {
        const char* why = t.tooLarge ? "the answer is too large" : curl_easy_strerror(rc);
        Trace(std::string("HTTP ") + (request.isPost ? "POST" : "GET") + " failed (" + why + "): " +
              HttpTracePath(url));
    }
    Deliver(shared, std::move(result));
}

void Worker(std::shared_ptr<HttpShared> shared) {
    // One handle for every request: the options below hold for all, each
    // request sets its own on top (Perform).
    CURL* easy = curl_easy_init();
    if (easy != nullptr) {
        // The cookie engine on, nothing read from or written to disk; the
        // cookies live in the process's shared store.
        curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
        if (gJar != nullptr && gJar->share != nullptr) curl_easy_setopt(easy, CURLOPT_SHARE, gJar->share);
    }
    while (!shared->stop.load()) {
        std::optional<HttpRequest> request;
        {
            std::lock_guard<std::mutex> guard(shared->lock);
            if (!shared->requests.empty()) {
                request = std::move(shared->requests.front());
                shared->requests.pop_front();
                shared->busy.store(true);
            }
        }
        if (request) {
            if (easy != nullptr) {
                Perform(*shared, easy, *request);
            } else {
                HttpResult failed;
                failed.kind = request->kind;
                failed.channel = request->channel;
                failed.userValue = request->userValue;
                Deliver(*shared, std::move(failed));
            }
            shared->busy.store(false);
        }
        std::unique_lock<std::mutex> lock(shared->lock);
        shared->wake.wait_for(lock, std::chrono::milliseconds(kHttpCycleMs), [&] { return shared->stop.load(); });
    }
    if (easy != nullptr) curl_easy_cleanup(easy);
    shared->ended.store(true);
}

int Queue(HttpRequest&& request) {
    if (!gClient) return 1;
    {
        std::lock_guard<std::mutex> guard(gClient->shared->lock);
        gClient->shared->requests.push_back(std::move(request));
    }
    return 0;
}

}  // namespace

void StartHttpClient() {
    MakeCookieJar();
    if (gClient) return;
    auto client = std::make_unique<HttpClientState>();
    client->shared = std::make_shared<HttpShared>();
    client->worker = std::thread(Worker, client->shared);
    gClient = std::move(client);
}

void StopHttpClient(uint32_t waitMs) {
    if (!gClient) return;
    const uint32_t steps = waitMs / kStopStepMs;
    uint32_t spent = 0;
    // Requests still queued, or the one being performed (a log-out just taken
    // must reach the service), may finish within the allowance.
    while ((PendingHttpRequests() > 0 || gClient->shared->busy.load()) && spent < steps) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kStopStepMs));
        ++spent;
    }
    HttpShared& shared = *gClient->shared;
    {
        std::lock_guard<std::mutex> guard(shared.lock);
        shared.stop.store(true);
    }
    shared.wake.notify_all();
    while (!shared.ended.load() && spent < steps) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kStopStepMs));
        ++spent;
    }
    if (shared.ended.load()) {
        gClient->worker.join();
    } else {
        Trace("HTTP worker still busy after the stop's wait; left to end on its own");
        gClient->worker.detach();
    }
    gClient.reset();
}

bool HttpClientExists() { return gClient != nullptr; }

namespace {
int QueueGet(int32_t channel, const std::string& url, int32_t kind, int32_t userValue, uint32_t flags,
             bool keepHeaders) {
    HttpRequest r;
    r.url = url;
    r.kind = kind;
    r.channel = channel;
    r.userValue = userValue;
    r.flags = flags;
    r.keepHeaders = keepHeaders;
    return Queue(std::move(r));
}
}  // namespace

int HttpGet(int32_t channel, const std::string& url, int32_t kind, int32_t userValue, uint32_t flags) {
    return QueueGet(channel, url, kind, userValue, flags, false);
}

int HttpGetKeepingHeaders(int32_t channel, const std::string& url, int32_t kind, int32_t userValue, uint32_t flags) {
    return QueueGet(channel, url, kind, userValue, flags, true);
}

void HttpPost(const void* body, uint32_t length, int32_t channel, const std::string& host, const std::string& path,
              int32_t kind, int32_t userValue) {
    HttpRequest r;
    r.url = path;
    r.host = host;
    if (body != nullptr && length > 0) r.body.assign(static_cast<const char*>(body), length);
    r.kind = kind;
    r.channel = channel;
    r.userValue = userValue;
    r.isPost = true;
    Queue(std::move(r));
}

bool PopHttpResult(int32_t channel, HttpResult* out) {
    if (!gClient || out == nullptr) return false;
    HttpShared& shared = *gClient->shared;
    std::lock_guard<std::mutex> guard(shared.lock);
    for (auto it = shared.results.begin(); it != shared.results.end(); ++it) {
        if (it->channel != channel) continue;
        *out = std::move(*it);
        shared.results.erase(it);
        return true;
    }
    return false;
}

size_t PendingHttpRequests() {
    if (!gClient) return 0;
    std::lock_guard<std::mutex> guard(gClient->shared->lock);
    return gClient->shared->requests.size();
}

void SetHttpTraceSink(std::function<void(const std::string&)> sink) {
    TraceSink& t = Sink();
    std::lock_guard<std::mutex> guard(t.lock);
    t.sink = std::move(sink);
}

std::string HttpTracePath(const std::string& url) {
    const size_t cut = url.find_first_of("?#");
    return cut == std::string::npos ? url : url.substr(0, cut);
}
