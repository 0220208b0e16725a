#pragma once
// The lobby's HTTP client: GET and POST requests performed one at a time, in
// queue order, on a worker thread of its own, so the main thread never waits
// on the network unless it chooses to. Callers queue a request with a kind
// and a channel and later pop the result of their channel.
//
// At most one client exists; it is reached through the functions below. The
// cookie jar lives apart from it (one per process, in memory only) and
// survives its stops: a cookie is replaced by name and sent back only to the
// host that set it.
//
// Passwords travel inside request URLs: no URL, query string or body ever
// reaches a trace. Traces name the request's path without its query.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Bit 31 of a result's kind marks a progress result.
inline constexpr int32_t kHttpProgressBit = INT32_MIN;
// Request flag bit 0: also report progress results while the body arrives.
inline constexpr uint32_t kHttpFlagProgress = 1u;
// Longest URL (or POST host plus path) a request may have; a longer one
// fails the request (a result with no text).
inline constexpr size_t kHttpMaxUrlLength = 2048;
// Largest response body taken; a larger one fails the request.
inline constexpr size_t kHttpMaxBodyBytes = 4u << 20;
// At most one request is performed per cycle of this length.
inline constexpr uint32_t kHttpCycleMs = 100;

struct HttpResult {
    // The response body; none when the request failed (or for a progress
    // result).
    std::optional<std::string> text;
    // The raw response headers when the request asked to keep them.
    std::optional<std::string> headers;
    // Bytes in text; for a progress result the bytes that have arrived.
    uint32_t length = 0;
    // Progress results only: the Content-Length announced (0 when none).
    uint32_t expectedLength = 0;
    int32_t kind = 0;  // the request's kind; kHttpProgressBit set on progress
    int32_t channel = 0;
    int32_t userValue = 0;
    // The HTTP status (0 when no response arrived). Callers read the body's
    // own code; this one is for diagnostics and tests.
    int32_t status = 0;
};

// Creates the cookie jar when there is none and, when there is no client,
// the client and its worker.
void StartHttpClient();
// Lets queued requests run for up to `waitMs` (in 250 ms steps), asks the
// worker to stop (a request in flight is aborted) and waits the rest of the
// same allowance for it; a worker that has still not ended is left to end on
// its own (it holds only state it shares, never the client). Afterwards
// there is no client and unread results are gone.
void StopHttpClient(uint32_t waitMs);
bool HttpClientExists();

// Queues a GET of `url`: 0 when queued, non-zero when there is no client.
int HttpGet(int32_t channel, const std::string& url, int32_t kind, int32_t userValue, uint32_t flags);
// Queues a POST of `body` (copied at once) to `path` on `host` ("name:port",
// optionally with its own scheme; http otherwise), sent as JSON. Ignored
// when there is no client.
void HttpPost(const void* body, uint32_t length, int32_t channel, const std::string& host, const std::string& path,
              int32_t kind, int32_t userValue);
// Variant that keeps the raw response headers in the result.
int HttpGetKeepingHeaders(int32_t channel, const std::string& url, int32_t kind, int32_t userValue, uint32_t flags);
// Moves the oldest result of `channel` out; false when there is none or no
// client.
bool PopHttpResult(int32_t channel, HttpResult* out);
// Requests queued and not yet taken by the worker (0 without a client).
size_t PendingHttpRequests();

// Where the client's diagnostic lines go (none by default). Lines never hold
// a query string, a body or a cookie.
void SetHttpTraceSink(std::function<void(const std::string&)> sink);

// The part of a URL a diagnostic may show: everything before its query ("?")
// or fragment ("#").
std::string HttpTracePath(const std::string& url);
