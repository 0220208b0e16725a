/*
 * Turns a path string and its values into a request URL, hands it to the HTTP client on the lobby
 * channel and reads result codes from the answers' text. The addresses come from string resources,
 * with the host part replaced when an override is set. BuildLobbyUrl answers an empty text on
 * failure, which QueueRequest refuses with code 16. The screen's hooks sit behind one pointer with
 * a fall-back object, so calls through LobbyScreen need no null check.
 */
#include "net/lobby/LobbyService.h"

#include <charconv>
#include <cstdlib>
#include <vector>

#include "core/CheckedFormat.h"
#include "core/ResourceLibrary.h"
#include "net/lobby/HttpClient.h"
#include "ui/MessageBoxes.h"

namespace {

constexpr int kLobbyHostString = 3000;      // host and base path of the web service
constexpr int kLobbyCommonString = 2999;    // the first value of every path
constexpr int kLobbyPostHostString = 3053;  // where POSTs go ("host:port")

std::string gHostOverride;
bool gHostOverrideRead = false;

const std::string& HostOverride() {
    if (!gHostOverrideRead) {
        // Set before the look-up, so that an unset variable too is looked up just once.
        gHostOverrideRead = true;
        if (const char* v = std::getenv("VARNOK_TEST_LOBBY"); v != nullptr) gHostOverride = v;
    }
    return gHostOverride;
}

// `address` with its host part ("host:port" after an optional scheme, up to
// the first "/") replaced by the override.
std::string WithHostOverride(const std::string& address) {
    const std::string& host = HostOverride();
    if (host.empty()) return address;
    // With the scheme "http" the marker is found at 4 and the host starts at 7; without a scheme
    // it starts at 0. Without a slash after the host nothing follows the override.
    const size_t scheme = address.find("://");
    const size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t end = address.find('/', start);
    return address.substr(0, start) + host + (end == std::string::npos ? std::string() : address.substr(end));
}

LobbyScreenHooks gLeastScreen;
// Borrowed: the installer keeps the object alive until it installs another or null.
LobbyScreenHooks* gScreen = nullptr;

}  // namespace

void InstallLobbyScreenHooks(LobbyScreenHooks* hooks) { gScreen = hooks; }

LobbyScreenHooks& LobbyScreen() { return gScreen != nullptr ? *gScreen : gLeastScreen; }

bool LobbyScreenInstalled() { return gScreen != nullptr; }

int32_t LobbyResultCode(std::string_view text) {
    int32_t code = 0;
    // from_chars skips no blanks and takes no plus sign, so a text starting with either gives 16,
    // as does a number too large for int32_t; "12 ok" gives 12.
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), code);
    if (ec != std::errc() || p == text.data()) return kLobbyNoAnswerCode;
    return code;
}

int32_t LobbyResultCode(const HttpResult& result) {
    return result.text ? LobbyResultCode(*result.text) : kLobbyNoAnswerCode;
}

std::string PercentEncode(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    // Unsigned, so that bytes from 0x80 up give table indexes 8 to 15 for the high digit and not
    // negative ones.
    for (unsigned char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

void SetLobbyHostOverride(const std::string& hostPort) {
    // Keeps a later first use from putting the environment's value over this one.
    gHostOverrideRead = true;
    gHostOverride = hostPort;
}

std::string LobbyServiceAddress() { return WithHostOverride(GetStringRef(kLobbyHostString)); }

std::string LobbyPostHost() { return WithHostOverride(GetStringRef(kLobbyPostHostString)); }

std::string BuildLobbyUrl(int pathId, std::initializer_list<std::string_view> values) {
    const std::string host = LobbyServiceAddress();
    std::string url = host.find("://") == std::string::npos ? "http://" + host : host;
    const std::string common = GetStringRef(kLobbyCommonString);
    std::vector<std::string> encoded;
    // The caller's values alone are encoded; the common string goes in as it stands.
    for (std::string_view v : values) encoded.push_back(PercentEncode(v));
    std::string path;
    const char* format = GetStringRef(pathId);
    bool ok = false;
    // Each count of values needs its own argument list; more than three leave `ok` false and so
    // give an empty URL.
    switch (encoded.size()) {
        case 0: ok = FormatChecked(&path, format, {common}, kHttpMaxUrlLength + 1); break;
        case 1: ok = FormatChecked(&path, format, {common, encoded[0]}, kHttpMaxUrlLength + 1); break;
        case 2: ok = FormatChecked(&path, format, {common, encoded[0], encoded[1]}, kHttpMaxUrlLength + 1); break;
        case 3:
            ok = FormatChecked(&path, format, {common, encoded[0], encoded[1], encoded[2]}, kHttpMaxUrlLength + 1);
            break;
        default: break;
    }
    if (!ok) return std::string();
    return url + path;
}

void ReportLobbyFailure(int32_t code, int operation) {
    if (code == 49) return;
    // Negative codes count as no answer too; 0 to 48 are passed on as they are.
    if (code >= 50 || code < 0) code = kLobbyNoAnswerCode;
    ReportOperationFailed(code, operation);
}

int LobbyRequestQueue::QueueRequest(const std::string& url, int32_t kind) {
    if (url.empty()) return kLobbyNoAnswerCode;
    // Noted before the client is looked for, so the path can be read back even when no HTTP client
    // exists; that case also answers 0.
    lastRequestPath_ = HttpTracePath(url);
    if (!HttpClientExists()) return 0;
    HttpGet(kLobbyHttpChannel, url, kind, 0, 0);
    return 0;
}

int LobbyRequestQueue::QueuePost(const std::string& path, const std::string& body, int32_t kind) {
    if (path.empty()) return kLobbyNoAnswerCode;
    lastRequestPath_ = HttpTracePath(path);
    // The host travels apart from the path here, while a GET's URL holds both. The 0 below says
    // only that the request was handed over; the service's own code comes with the result.
    HttpPost(body.data(), static_cast<uint32_t>(body.size()), kLobbyHttpChannel, LobbyPostHost(), path, kind, 0);
    return 0;
}
