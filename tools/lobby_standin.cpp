// A stand-in for the online lobby's web service, on loopback only, so the
// lobby can be tried and tested without any outside service.
//
//   lobby_standin [--ports default|0] [--port-file FILE] [--routing N]
//
// --ports default (the default) uses the fixed ports the demo strings name
// (HTTP 28460, chat 28461, routing 28462 and, with --routing N, the N - 1
// ports after it); --ports 0 takes free ones and writes "http chat routing..."
// to --port-file. --routing N (1 to 8, default 1) runs N routing servers, all
// named in the server list. It stops on SIGTERM, SIGINT or when its standard
// input closes.
//
// HTTP: the paths under /lobby/v1/ of the demo strings (docs/formats.md,
// "Lobby web service"). Accounts and sessions live in memory only; passwords
// are kept as salted digests. The log names paths only, never a query or a
// body.
//
// Chat and routing speak the network game's frames (its own frame codec):
// the chat server relays chat payloads between logged-in users and tells
// everyone who leaves; the routing server pairs two users who ask for each
// other and relays their game data.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <json/json.h>
#include <openssl/evp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <array>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/JsonText.h"
#include "net/NetFrames.h"

namespace {

// Runs an HTTP lobby, a chat relay and one or more routing relays from one thread, around a single
// poll loop in main. HTTP bytes gather per connection until ParseRequest accepts them; WebService
// then answers, and the connection closes after that one answer. Chat and routing bytes go through
// FrameServers, which only appends replies to each client's out buffer, leaving the socket writes
// to main. The two halves share no state beyond the port numbers given to WebService. Clients are
// addressed by their position in a vector, so closed ones are removed only after the loop over
// them has ended.
constexpr uint16_t kDefaultHttpPort = 28460;
constexpr uint16_t kDefaultChatPort = 28461;
constexpr uint16_t kDefaultRoutingPort = 28462;
constexpr size_t kMaxRequestBytes = 80 * 1024;  // head and body
constexpr const char* kBase = "/lobby/v1/";

// A signal handler may do very little, so it only sets this flag; the main loop tests it before
// each pass.
volatile sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }

// Returns a non-blocking listening socket on loopback, or -1 with *bound left as it was. Port 0
// lets the system choose a free port.
int ListenOn(uint16_t port, uint16_t* bound) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    // Lets a restarted program bind the fixed ports while connections of the previous run still
    // linger in TIME_WAIT.
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return -1;
    }
    // Reads the address back because with port 0 the real number is known only after bind; *bound
    // then holds the port that clients must use.
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    *bound = ntohs(a.sin_port);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

// SHA-256 over the salt followed by the password. The result is raw bytes, not hex, and may
// contain zeros, so the string is built with an explicit length.
std::string Digest(const std::string& salt, const std::string& password) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    const std::string in = salt + password;
    EVP_Digest(in.data(), in.size(), out, &n, EVP_sha256(), nullptr);
    return std::string(reinterpret_cast<char*>(out), n);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Turns '+' into a space and %XX into one byte: "%4a" gives 4 * 16 + 10 = 74, the letter J. A '%'
// without two hex digits after it is kept as it stands.
std::string PercentDecode(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i] == '+' ? ' ' : s[i];
        }
    }
    return out;
}

// Splits at '&' and '=' before decoding, so an encoded separator stays inside its value:
// "user=a%26b&x" yields user = "a&b". The "x" is dropped for want of '=', and a repeated key keeps
// its last value.
std::map<std::string, std::string> QueryValues(std::string_view query) {
    std::map<std::string, std::string> out;
    while (!query.empty()) {
        const size_t amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        const size_t eq = pair.find('=');
        if (eq != std::string_view::npos) out[PercentDecode(pair.substr(0, eq))] = PercentDecode(pair.substr(eq + 1));
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return out;
}

// Filled by ParseRequest. The query is already decoded, and cookieSession stays empty when the
// request carries no session cookie.
struct Request {
    std::string method;
    std::string path;
    std::map<std::string, std::string> query;
    std::string cookieSession;
    std::string body;
};

// The name keeps the spelling used at sign-up, while the map key is its lower-case form. Ids given
// out start at 1, which leaves 0 free to mean "nobody".
struct Account {
    std::string name;
    std::string salt;
    std::string digest;
    int32_t id = 0;
};

// Holds accounts, sessions and the forum. Outcomes are decimal codes at the start of the answer's
// text, "0" for success, except that Users() starts with a count. Accounts are not removed while
// the program runs, and sessions_ relies on that.
class WebService {
public:
    WebService(uint16_t chatPort, std::vector<uint16_t> routingPorts)
        : chatPort_(chatPort), routingPorts_(std::move(routingPorts)) {}

    // The answer's body and, for a log-in, the session cookie to set.
    std::string Answer(const Request& r, std::string* setCookie) {
        // rfind with position 0 is a prefix test. The rest of the path is the operation, so
        // "/lobby/v1/forum/list" becomes "forum/list".
        if (r.path.rfind(kBase, 0) != 0) return "19";
        const std::string op = r.path.substr(std::strlen(kBase));
        if (op == "account") return CreateAccount(r);
        if (op == "login") return Login(r, setCookie);
        // Creating an account and logging in are handled above this line because they must work
        // without a session; the operations below depend on the user found here.
        const Account* user = SessionUser(r);
        if (op == "logout") {
            // Only the session sent with this request ends; other sessions of the same account go
            // on. Logging out without a session still answers "0".
            if (user != nullptr) sessions_.erase(r.cookieSession);
            return "0";
        }
        if (user == nullptr) return "13";  // not logged in (no or unknown session cookie)
        if (op == "keepalive") return "0";
        if (op == "users") return Users();
        if (op == "servers") return Servers();
        if (op == "forum/login") return "0";
        if (op == "forum/index") return Page({{"This", ForumJson(0, "Forums")}}) ;
        if (op == "forum/list") return ForumPage(r);
        if (op == "forum/topic") return TopicPage(r);
        if (op == "forum/newtopic") return NewTopic(r, *user);
        if (op == "forum/reply") return Reply(r, *user);
        return "19";
    }

private:
    // ---- the forum: one forum to start with, holding one topic ----
    struct Post {
        int32_t id;
        std::string poster, date, subject, text;
    };
    struct Topic {
        int32_t id;
        std::string name, poster;
        std::vector<Post> posts;
    };
    // An id of 0 is written as "1", so the index entry "Forums" and the forum "General" both carry
    // ID 1. Numbers are sent as JSON strings.
    static Json::Value ForumJson(int32_t id, const std::string& name) {
        Json::Value f;
        f["ID"] = std::to_string(id == 0 ? 1 : id);
        f["Name"] = name;
        return f;
    }
    Json::Value TopicJson(const Topic& t) const {
        Json::Value v;
        v["ID"] = std::to_string(t.id);
        v["Name"] = t.name;
        v["Poster"] = t.poster;
        // The first post opens the topic and is no reply, so three posts give "2". The test for an
        // empty list keeps the unsigned subtraction from wrapping.
        v["Replies"] = std::to_string(t.posts.empty() ? 0 : t.posts.size() - 1);
        v["LastPostDate"] = t.posts.empty() ? "" : t.posts.back().date;
        return v;
    }
    // "0", then the members "1", "2", ... each holding one named record.
    static std::string Page(const std::vector<std::pair<std::string, Json::Value>>& members) {
        // Numbering the outer members lets the same name occur many times: a forum with one topic
        // becomes {"1":{"This":...},"2":{"Topic":...}}. JsonCpp orders keys as text, so "10" is
        // written before "2" and a reader has to look members up by number.
        Json::Value page(Json::objectValue);
        int k = 1;
        for (const auto& [name, value] : members) page[std::to_string(k++)][name] = value;
        Json::StreamWriterBuilder w;
        w["indentation"] = "";
        return "0\n" + Json::writeString(w, page);
    }
    // A missing, non-numeric or overflowing value leaves the result at 0, which matches nothing
    // because forum, topic and post ids start at 1. Trailing text is ignored: "12abc" gives 12.
    static int32_t IdValue(const Request& r, const char* key) {
        const auto it = r.query.find(key);
        int32_t id = 0;
        if (it != r.query.end()) std::from_chars(it->second.data(), it->second.data() + it->second.size(), id);
        return id;
    }
    std::string ForumPage(const Request& r) {
        // Forum 1 is the only one; any other id gets the same "22" that an unknown topic gets.
        if (IdValue(r, "forum") != 1) return "22";
        std::vector<std::pair<std::string, Json::Value>> members{{"This", ForumJson(1, "General")}};
        for (const Topic& t : topics_) members.emplace_back("Topic", TopicJson(t));
        return Page(members);
    }
    std::string TopicPage(const Request& r) {
        const int32_t id = IdValue(r, "topic");
        for (const Topic& t : topics_) {
            if (t.id != id) continue;
            std::vector<std::pair<std::string, Json::Value>> members{{"This", TopicJson(t)},
                                                                     {"Parent", ForumJson(1, "General")}};
            for (const Post& p : t.posts) {
                Json::Value v;
                v["ID"] = std::to_string(p.id);
                v["Poster"] = p.poster;
                v["PostDate"] = p.date;
                v["Name"] = p.subject;
                v["Text"] = p.text;
                members.emplace_back("Post", v);
            }
            return Page(members);
        }
        return "22";
    }
    // Insists on an object because the callers index the result by member name, which JsonCpp
    // refuses on arrays and plain values. The nesting limit bounds how deep a body may go.
    static bool Body(const Request& r, Json::Value* out) {
        JsonReadOptions options;
        options.nestingLimit = 16;
        return ParseJsonText(r.body, "request body", out, nullptr, options) && out->isObject();
    }
    std::string NewTopic(const Request& r, const Account& user) {
        Json::Value body;
        // Indexing an absent member yields null, so isString() also covers missing fields.
        if (r.method != "POST" || !Body(r, &body) || !body["subject"].isString() || !body["text"].isString())
            return "19";
        // isInt() has to come first, since asInt() throws on a value such as text. A missing forum
        // member therefore gets "26", like a wrong number.
        if (!body["forum"].isInt() || body["forum"].asInt() != 1) return "26";
        Topic t{nextTopic_++, body["subject"].asString(), user.name, {}};
        // The topic's subject doubles as the subject of its first post. Post ids come from one
        // counter shared by all topics.
        t.posts.push_back({nextPost_++, user.name, Today(), t.name, body["text"].asString()});
        topics_.push_back(std::move(t));
        return "0";
    }
    std::string Reply(const Request& r, const Account& user) {
        Json::Value body;
        if (r.method != "POST" || !Body(r, &body) || !body["text"].isString() || !body["topic"].isInt()) return "19";
        for (Topic& t : topics_)
            if (t.id == body["topic"].asInt()) {
                t.posts.push_back({nextPost_++, user.name, Today(), "Re: " + t.name, body["text"].asString()});
                return "0";
            }
        return "22";
    }
    // The time is UTC to the minute, in the same form as the date of the seeded post.
    static std::string Today() {
        const std::time_t now = std::time(nullptr);
        char out[32];
        std::strftime(out, sizeof out, "%Y-%m-%d %H:%M", std::gmtime(&now));
        return out;
    }
    std::vector<Topic> topics_{{1, "Welcome", "Lobby", {{1, "Lobby", "2026-01-01 00:00", "Welcome",
                                                         "Welcome to the lobby.\n\nFind a partner, chat, and play."}}}};
    // Both counters start at 2 because the seeded topic and its post already use id 1.
    int32_t nextTopic_ = 2;
    int32_t nextPost_ = 2;

    // The at() lookup finds its account because Login stores only existing keys and no account is
    // erased. Map nodes do not move, so the pointer stays good while other accounts are added.
    const Account* SessionUser(const Request& r) const {
        auto s = sessions_.find(r.cookieSession);
        if (r.cookieSession.empty() || s == sessions_.end()) return nullptr;
        return &accounts_.at(s->second);
    }
    static std::string Lower(std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }
    // Users() puts each name in quotes on a line of its own, so a quote or a line break inside a
    // name would spoil the list. The limit of 63 counts bytes. The bytes are read as unsigned so
    // that those from 0x80 up, as in UTF-8 names, are not negative and pass.
    static bool ValidName(const std::string& n) {
        if (n.empty() || n.size() > 63) return false;
        for (unsigned char c : n)
            if (c < 0x20 || c == '"' || c == 0x7F) return false;
        return true;
    }
    // Checks the name ("9"), then the password ("10"), then whether the name is taken ("8").
    // Comparison ignores case, so "bob" is refused once "Bob" exists. No session is opened; a
    // log-in must follow.
    std::string CreateAccount(const Request& r) {
        const auto user = r.query.find("user");
        const auto pass = r.query.find("password");
        if (user == r.query.end() || !ValidName(user->second)) return "9";
        if (pass == r.query.end() || pass->second.empty() || pass->second.size() > 63) return "10";
        const std::string key = Lower(user->second);
        if (accounts_.count(key) != 0) return "8";
        Account a;
        a.name = user->second;
        a.salt = Token();
        a.digest = Digest(a.salt, pass->second);
        // The size plus one is unique only because accounts are never removed; the first account
        // gets id 1.
        a.id = static_cast<int32_t>(accounts_.size()) + 1;
        accounts_[key] = a;
        return "0";
    }
    // Missing parameters give "19", an unknown name "5" and a wrong password "6". Each successful
    // log-in adds another session and leaves earlier ones valid, so one account can hold several.
    std::string Login(const Request& r, std::string* setCookie) {
        const auto user = r.query.find("user");
        const auto pass = r.query.find("password");
        if (user == r.query.end() || pass == r.query.end()) return "19";
        const auto a = accounts_.find(Lower(user->second));
        if (a == accounts_.end()) return "5";
        if (Digest(a->second.salt, pass->second) != a->second.digest) return "6";
        const std::string token = Token();
        sessions_[token] = a->first;
        *setCookie = "session=" + token + "; Path=/";
        return "0";
    }
    // An account with several sessions is listed once, recognised by its address in accounts_. The
    // first line is the count, followed by one line per user with address, quoted name and id.
    std::string Users() const {
        std::vector<const Account*> online;
        for (const auto& [token, key] : sessions_) {
            const Account* a = &accounts_.at(key);
            bool seen = false;
            for (const Account* o : online) seen = seen || o == a;
            if (!seen) online.push_back(a);
        }
        std::string out = std::to_string(online.size()) + "\n";
        for (const Account* a : online) out += "127.0.0.1 \"" + a->name + "\" " + std::to_string(a->id) + "\n";
        return out;
    }
    // The count includes the chat server, which comes first: two routing servers give a count of
    // 3. A routing server's place in the list matches its index in FrameServers.
    std::string Servers() const {
        std::string out = "0\n" + std::to_string(routingPorts_.size() + 1) + "\n127.0.0.1;" + std::to_string(chatPort_) + "\n";
        for (uint16_t port : routingPorts_) out += "127.0.0.1;" + std::to_string(port) + "\n";
        return out;
    }
    // Gives 32 hex digits, used both as a salt and as a session token. The mask keeps the index
    // within 0 to 15, and the digits contain no ';' that would end the cookie value early.
    std::string Token() {
        static const char kHex[] = "0123456789abcdef";
        std::string t;
        for (int i = 0; i < 32; ++i) t += kHex[random_() & 15];
        return t;
    }

    uint16_t chatPort_;
    std::vector<uint16_t> routingPorts_;
    std::map<std::string, Account> accounts_;      // by lower-case name
    std::map<std::string, std::string> sessions_;  // token -> account key
    std::mt19937 random_{std::random_device{}()};
};

// Parses a whole request once its head and body are in; false while more is
// needed. `bad` is set for a request that cannot be served.
bool ParseRequest(const std::string& in, Request* r, bool* bad) {
    // The text is parsed from the start on each call, so nothing has to be remembered between
    // chunks. Until the blank line arrives, only the size is checked.
    const size_t headEnd = in.find("\r\n\r\n");
    if (headEnd == std::string::npos) {
        *bad = in.size() > kMaxRequestBytes;
        return false;
    }
    const size_t lineEnd = in.find("\r\n");
    const std::string first = in.substr(0, lineEnd);
    // The target lies between the first and the last space of the request line. With a single
    // space both searches find the same place and the request is refused.
    const size_t s1 = first.find(' '), s2 = first.rfind(' ');
    if (s1 == std::string::npos || s2 == s1) {
        *bad = true;
        return false;
    }
    r->method = first.substr(0, s1);
    const std::string target = first.substr(s1 + 1, s2 - s1 - 1);
    const size_t q = target.find('?');
    r->path = target.substr(0, q);
    if (q != std::string::npos) r->query = QueryValues(std::string_view(target).substr(q + 1));
    size_t contentLength = 0;
    // The blank line's own line break ends the last header, so the search for "\r\n" below
    // succeeds for every line that starts before headEnd.
    for (size_t p = lineEnd + 2; p < headEnd;) {
        const size_t e = in.find("\r\n", p);
        const std::string line = in.substr(p, e - p);
        p = e + 2;
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        // HTTP header names ignore case, so they are lowered before being compared.
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        if (name == "content-length") {
            // A value without leading digits or too large for size_t sets ec, and the request is
            // refused instead of waiting for a body of unknown length.
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), contentLength);
            if (ec != std::errc() || contentLength > kMaxRequestBytes) {
                *bad = true;
                return false;
            }
        } else if (name == "cookie") {
            // "a=b; session=token; c=d"
            size_t at = value.find("session=");
            if (at != std::string::npos) {
                // For "a=b; session=token; c=d", at is 5 and end is 18, so 18 - 5 - 8 = 5
                // characters are taken; the 8 is the length of "session=".
                const size_t end = value.find(';', at);
                r->cookieSession = value.substr(at + 8, end == std::string::npos ? std::string::npos : end - at - 8);
            }
        }
    }
    // Part of the body is still to come, so bad stays false and the caller reads on. Bytes past
    // the stated length are ignored.
    if (in.size() - headEnd - 4 < contentLength) return false;
    r->body = in.substr(headEnd + 4, contentLength);
    return true;
}

// Serves one request. It is polled for input until answered is set, then for output, with sent
// marking how much of out has gone.
struct HttpConnection {
    int fd = -1;
    std::string in;
    std::string out;
    size_t sent = 0;
    bool answered = false;
};

// The HTTP status is 200 even when the lobby operation fails, because the outcome is the code in
// the body. A cookie header is added only if the log-in filled one in.
std::string Respond(WebService& web, const Request& r) {
    std::string cookie;
    const std::string body = web.Answer(r, &cookie);
    std::fprintf(stderr, "lobby_standin: %s %s\n", r.method.c_str(), r.path.c_str());
    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
                       std::to_string(body.size()) + "\r\n";
    if (!cookie.empty()) head += "Set-Cookie: " + cookie + "\r\n";
    return head + "\r\n" + body;
}

// ---- chat and routing ------------------------------------------------------------------

struct FrameClient {
    int fd = -1;
    bool routing = false;
    int server = 0;  // routing: which of the routing servers
    // Keeps the state of frame assembly between reads, since a frame may arrive split over several
    // chunks.
    FrameAssembly assembly;
    std::string out;
    int32_t userId = 0;          // 0 until FRAME_LOGIN
    int32_t wantOpponent = 0;    // routing: the user asked for
    uint64_t notPresentDue = 0;  // routing: when "not present" goes out (0 none)
    // Stops a second notice when a chat user announces leaving and the connection is closed
    // afterwards, as both paths call Gone.
    bool leftAnnounced = false;
    bool closing = false;        // close once the output is sent
};

// A monotonic clock, so that setting the system time cannot shorten or stretch the "not present"
// delay.
uint64_t NowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000u + static_cast<uint64_t>(t.tv_nsec) / 1000000u;
}

// Keeps chat and routing clients in one vector and tells them apart by their routing flag. Indices
// passed in are positions in Clients(). Add may move the elements, so no reference to a client may
// be kept across it.
class FrameServers {
public:
    void Add(int fd, bool routing, int server) {
        FrameClient c;
        c.fd = fd;
        c.routing = routing;
        c.server = server;
        clients_.push_back(std::move(c));
    }
    std::vector<FrameClient>& Clients() { return clients_; }

    // A chunk of bytes read from client i; false when its stream is garbled.
    bool Read(size_t i, const uint8_t* bytes, size_t size) {
        // Frames are copied out first and handled afterwards. Those delivered before an error are
        // still acted on, even though the caller then drops the connection.
        std::vector<std::vector<uint8_t>> frames;
        const FrameError e = AssembleFrames(clients_[i].assembly, bytes, size, [&](const uint8_t* f, size_t n) {
            frames.emplace_back(f, f + n);
        });
        for (const auto& f : frames) OnFrame(i, f.data(), f.size());
        return e == FrameError::None;
    }
    // Client i is gone: the others are told.
    void Gone(size_t i) {
        // Needs the client to be still in the list with its user id. A routing client's partner
        // alone is told; a chat client's departure goes to all other logged-in chat users.
        FrameClient& c = clients_[i];
        if (c.userId != 0 && !c.leftAnnounced) {
            c.leftAnnounced = true;
            if (c.routing) {
                if (FrameClient* p = Partner(c)) SendUserLeft(*p, c.userId);
            } else {
                for (FrameClient& o : clients_)
                    if (&o != &c && !o.routing && o.userId != 0) SendUserLeft(o, c.userId);
            }
        }
        if (!c.routing) info_.erase(c.userId);
    }
    // Routing: the delayed "not present" answers that are due.
    void Tick() {
        // A due time is cleared as it is answered, so each request for an opponent gets at most
        // one "not present".
        const uint64_t now = NowMs();
        for (FrameClient& c : clients_)
            if (c.notPresentDue != 0 && now >= c.notPresentDue) {
                c.notPresentDue = 0;
                SendPresence(c, c.wantOpponent, false);
            }
    }

private:
    // Only queues the bytes; main sends them later. When BuildFrame returns 0, nothing is queued.
    void Send(FrameClient& to, uint8_t type, uint32_t parameter, const uint8_t* payload, size_t size) {
        std::array<uint8_t, kFrameBufferSize> frame;
        const size_t n = BuildFrame(frame, type, parameter, payload, size);
        if (n > 0) to.out.append(reinterpret_cast<const char*>(frame.data()), n);
    }
    void SendUserLeft(FrameClient& to, int32_t who) {
        uint8_t p[4] = {};
        WireWriter(p, sizeof p).Put(user_left_payload::userId, who);
        Send(to, FRAME_USER_LEFT, 0, p, sizeof p);
    }
    void SendPresence(FrameClient& to, int32_t who, bool present) {
        uint8_t p[8] = {};
        WireWriter w(p, sizeof p);
        w.Put(presence_payload::userId, who);
        w.Put(presence_payload::present, present ? 1 : 0);
        Send(to, FRAME_PRESENCE, 0, p, sizeof p);
    }
    // Routing: the user this one is paired with (each asked for the other).
    FrameClient* Partner(const FrameClient& c) {
        // Both must be on the same routing server and name each other. A client that has asked for
        // nobody finds no partner: its 0 could only match one not logged in, and such a client has
        // no wish recorded.
        for (FrameClient& p : clients_)
            if (p.routing && p.server == c.server && !p.closing && p.userId == c.wantOpponent &&
                p.wantOpponent == c.userId && &p != &c)
                return &p;
        return nullptr;
    }
    void OnFrame(size_t i, const uint8_t* frame, size_t size) {
        FrameClient& c = clients_[i];
        const NetFrameHeader h = ReadFrameHeader(frame);
        const uint8_t* payload = frame + kFrameHeaderSize;
        const size_t length = size - kFrameHeaderSize;
        if (h.type == FRAME_LOGIN) {
            // The first log-in settles the user id for the whole connection; later ones are
            // ignored, as are frames sent before it.
            if (length < 4 || c.userId != 0) return;
            c.userId = static_cast<int32_t>(WireReader(payload, length).Get(login_payload::userId));
            if (c.routing) return;
            // A newcomer learns what everybody announced last.
            for (const auto& [who, record] : info_)
                if (who != c.userId) Send(c, FRAME_FROM_USER, static_cast<uint32_t>(who), record.data(), record.size());
            return;
        }
        if (c.userId == 0) return;
        if (c.routing) {
            if (h.type == FRAME_PRESENCE) {
                c.wantOpponent = static_cast<int32_t>(h.parameter);
                // Say user 1 asks for user 2 at 1000 ms and is due a "not present" at 1500. If
                // user 2 asks for user 1 at 1300, both due times are cleared and both are told the
                // other is present. Asking again without a match restarts the half second.
                if (FrameClient* p = Partner(c)) {
                    c.notPresentDue = p->notPresentDue = 0;
                    SendPresence(c, p->userId, true);
                    SendPresence(*p, c.userId, true);
                } else {
                    c.notPresentDue = NowMs() + 500;
                }
            } else if (h.type == FRAME_TO_USER) {
                FrameClient* p = Partner(c);
                // Game data passes only between paired users, and only if the frame names the
                // partner; otherwise it is dropped without an answer.
                if (p != nullptr && static_cast<int32_t>(h.parameter) == p->userId)
                    Send(*p, FRAME_FROM_USER, static_cast<uint32_t>(c.userId), payload, length);
            }
            return;
        }
        if (h.type != FRAME_TO_USER || length < 8) return;
        const uint32_t subtype = static_cast<uint32_t>(WireReader(payload, length).Get(chat_payload::subtype));
        // Replaces the user's previous announcement, which is what later newcomers are sent at
        // log-in.
        if (subtype == CHAT_INFO) info_[c.userId].assign(payload, payload + length);
        const int32_t to = static_cast<int32_t>(h.parameter);
        for (FrameClient& o : clients_) {
            if (&o == &c || o.routing || o.userId == 0) continue;
            // A target of 0 reaches everybody else in the chat; another number reaches only
            // connections with that user id.
            if (to == 0 || o.userId == to) Send(o, FRAME_FROM_USER, static_cast<uint32_t>(c.userId), payload, length);
        }
        // The leaving message has been relayed by now, so the others receive it before the
        // user-left notice. The connection stays until its queued output is sent.
        if (subtype == CHAT_LEAVING) {
            Gone(i);
            c.closing = true;
        }
    }

    std::vector<FrameClient> clients_;
    std::map<int32_t, std::vector<uint8_t>> info_;  // each user's latest CHAT_INFO payload
};

}  // namespace

// Reads the options, opens the listening sockets, publishes their ports and then runs the poll
// loop. An option lacking its value falls through to the usage message.
int main(int argc, char** argv) {
    bool freePorts = false;
    std::string portFile;
    int routingCount = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--ports" && i + 1 < argc) {
            const std::string v = argv[++i];
            if (v == "0") freePorts = true;
            else if (v != "default") {
                std::fprintf(stderr, "lobby_standin: --ports takes \"default\" or 0, not \"%s\"\n", v.c_str());
                return 1;
            }
        } else if (a == "--port-file" && i + 1 < argc) {
            portFile = argv[++i];
        } else if (a == "--routing" && i + 1 < argc) {
            // Text that is not a number becomes 0 and is refused by the range check.
            routingCount = std::atoi(argv[++i]);
            if (routingCount < 1 || routingCount > 8) {
                std::fprintf(stderr, "lobby_standin: --routing takes 1 to 8\n");
                return 1;
            }
        } else {
            std::fprintf(stderr, "usage: lobby_standin [--ports default|0] [--port-file FILE] [--routing N]\n");
            return 1;
        }
    }
    signal(SIGTERM, OnSignal);
    signal(SIGINT, OnSignal);
    // Writing to a connection the peer has closed should return an error to the loop, not end the
    // process.
    signal(SIGPIPE, SIG_IGN);

    uint16_t httpPort = 0, chatPort = 0;
    const int http = ListenOn(freePorts ? 0 : kDefaultHttpPort, &httpPort);
    // The chat and routing ports are held so the server list can name them.
    const int chat = ListenOn(freePorts ? 0 : kDefaultChatPort, &chatPort);
    std::vector<int> routing;
    std::vector<uint16_t> routingPorts;
    bool routingOk = true;
    for (int k = 0; k < routingCount; ++k) {
        uint16_t port = 0;
        // The fixed ports count up from the first, so three routing servers use 28462, 28463 and
        // 28464.
        const int fd = ListenOn(freePorts ? 0 : static_cast<uint16_t>(kDefaultRoutingPort + k), &port);
        routingOk = routingOk && fd >= 0;
        routing.push_back(fd);
        routingPorts.push_back(port);
    }
    if (http < 0 || chat < 0 || !routingOk) {
        std::fprintf(stderr, "lobby_standin: cannot listen on the loopback ports (%s)\n", std::strerror(errno));
        return 1;
    }
    if (!portFile.empty()) {
        // Written under a temporary name and then renamed, so a program waiting for the port file
        // does not see it half written. The inner block closes the stream, and so flushes it,
        // before the rename.
        const std::string tmp = portFile + ".tmp";
        {
            std::ofstream f(tmp);
            f << httpPort << ' ' << chatPort;
            for (uint16_t port : routingPorts) f << ' ' << port;
            f << '\n';
            if (!f) {
                std::fprintf(stderr, "lobby_standin: cannot write %s\n", portFile.c_str());
                return 1;
            }
        }
        std::rename(tmp.c_str(), portFile.c_str());
    }
    std::string routingText;
    for (uint16_t port : routingPorts) routingText += (routingText.empty() ? "" : ", ") + std::to_string(port);
    std::fprintf(stderr, "lobby_standin: http %u, chat %u, routing %s on 127.0.0.1\n", httpPort, chatPort,
                 routingText.c_str());

    WebService web(chatPort, routingPorts);
    FrameServers frames;
    std::vector<HttpConnection> connections;
    while (gStop == 0) {
        // Built anew each pass in a fixed order: HTTP listener, standard input, chat listener,
        // routing listeners, HTTP connections, frame clients. The index sums further down depend
        // on this order.
        std::vector<pollfd> fds;
        fds.push_back({http, POLLIN, 0});
        fds.push_back({0, POLLIN, 0});
        fds.push_back({chat, POLLIN, 0});
        for (int fd : routing) fds.push_back({fd, POLLIN, 0});
        const size_t kFixed = 3 + routing.size();
        for (const HttpConnection& c : connections)
            fds.push_back({c.fd, static_cast<short>(c.answered ? POLLOUT : POLLIN), 0});
        for (const FrameClient& c : frames.Clients())
            fds.push_back({c.fd, static_cast<short>(POLLIN | (c.out.empty() ? 0 : POLLOUT)), 0});
        // The 50 ms limit lets Tick run on an idle server, so a delayed answer is late by about
        // that much at most. After a signal the loop carries on to its own test of gStop.
        if (::poll(fds.data(), fds.size(), 50) < 0 && errno != EINTR) break;
        if (fds[1].revents != 0) {
            char b[256];
            // Input is read and thrown away; only its end or a failure matters, and stops the
            // program.
            if (::read(0, b, sizeof b) <= 0) break;  // standard input closed
        }
        // These counts are taken before accepting, because new connections go to the end of their
        // vectors and have no entry in fds yet.
        const size_t polledHttp = connections.size();
        const size_t polledFrames = frames.Clients().size();
        for (size_t k = 0; k < kFixed; ++k) {
            if (k == 1 || (fds[k].revents & POLLIN) == 0) continue;
            const int fd = ::accept(fds[k].fd, nullptr, nullptr);
            // The listeners do not block, so a peer that vanished after the poll makes accept fail
            // here and does not stall the loop.
            if (fd < 0) continue;
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
            // Entries from 3 on are routing listeners, so entry 4 belongs to routing server 1.
            if (k == 0) connections.push_back({fd, {}, {}, 0, false});
            else frames.Add(fd, k >= 3, k >= 3 ? static_cast<int>(k - 3) : 0);
        }
        // The chat and routing connections.
        for (size_t i = 0; i < polledFrames; ++i) {
            FrameClient& c = frames.Clients()[i];
            const short ev = fds[kFixed + polledHttp + i].revents;
            bool close = false;
            // Input is looked at before hang-up, so data that arrived just ahead of a disconnect
            // is still handled.
            if ((ev & POLLIN) != 0) {
                uint8_t buf[4096];
                const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
                if (n <= 0 || !frames.Read(i, buf, static_cast<size_t>(n))) close = true;
            } else if ((ev & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
                close = true;
            }
            // Dropping the queued output lets the sending loop below close this client in the same
            // pass.
            if (close) c.closing = true, c.out.clear();
        }
        frames.Tick();
        for (size_t i = 0; i < frames.Clients().size(); ++i) {
            FrameClient& c = frames.Clients()[i];
            while (!c.out.empty()) {
                const ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
                if (n <= 0) {
                    // A full socket buffer keeps the rest queued, and the next poll then asks for
                    // POLLOUT. Any other error gives the connection up.
                    if (errno != EAGAIN && errno != EWOULDBLOCK) c.closing = true, c.out.clear();
                    break;
                }
                c.out.erase(0, static_cast<size_t>(n));
            }
            if (c.closing && c.out.empty()) {
                // Called while the client is still in the list, because Gone needs its user id.
                // Notices queued for clients earlier in the list go out on the next pass.
                frames.Gone(i);
                ::close(c.fd);
                c.fd = -1;
            }
        }
        std::erase_if(frames.Clients(), [](const FrameClient& c) { return c.fd < 0; });
        // Connections accepted just now were not polled yet.
        for (size_t i = 0; i < polledHttp; ++i) {
            HttpConnection& c = connections[i];
            const short ev = fds[kFixed + i].revents;
            if (ev == 0) continue;
            bool close = (ev & (POLLERR | POLLHUP | POLLNVAL)) != 0 && !c.answered;
            if (!close && !c.answered && (ev & POLLIN) != 0) {
                char buf[4096];
                const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
                if (n <= 0) {
                    close = true;
                } else {
                    c.in.append(buf, static_cast<size_t>(n));
                    // Starts empty for every chunk, so nothing is left over from an attempt that
                    // found the request incomplete.
                    Request r;
                    bool bad = false;
                    if (ParseRequest(c.in, &r, &bad)) {
                        c.out = Respond(web, r);
                        c.answered = true;
                    } else if (bad) {
                        c.out = "HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
                        c.answered = true;
                    }
                }
            } else if (c.answered && (ev & (POLLOUT | POLLERR | POLLHUP)) != 0) {
                const ssize_t n = ::send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
                if (n > 0) c.sent += static_cast<size_t>(n);
                // Closing tells the client that the answer is complete, as the "Connection: close"
                // header announced.
                if (n <= 0 || c.sent == c.out.size()) close = true;
            }
            if (close) {
                ::close(c.fd);
                c.fd = -1;
            }
        }
        std::erase_if(connections, [](const HttpConnection& c) { return c.fd < 0; });
    }
    // Answers and frames still queued at this point are not sent.
    for (HttpConnection& c : connections) ::close(c.fd);
    for (FrameClient& c : frames.Clients()) ::close(c.fd);
    ::close(http);
    ::close(chat);
    for (int fd : routing) ::close(fd);
    return 0;
}
