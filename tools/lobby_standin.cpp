// A stand-in for the online lobby's web service, on loopback only, so the
// lobby can be tried and tested without any outside service.
//
//   lobby_standin [--ports default|0] [--port-file FILE]
//
// --ports default (the default) uses the fixed ports the demo strings name
// (HTTP 28460, chat 28461, routing 28462); --ports 0 takes free ones and
// writes "http chat routing" to --port-file. It stops on SIGTERM, SIGINT or
// when its standard input closes.
//
// HTTP: the paths under /lobby/v1/ of the demo strings (docs/formats.md,
// "Lobby web service"). Accounts and sessions live in memory only; passwords
// are kept as salted digests. The log names paths only, never a query or a
// body.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr uint16_t kDefaultHttpPort = 28460;
constexpr uint16_t kDefaultChatPort = 28461;
constexpr uint16_t kDefaultRoutingPort = 28462;
constexpr size_t kMaxRequestBytes = 80 * 1024;  // head and body
constexpr const char* kBase = "/lobby/v1/";

volatile sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }

int ListenOn(uint16_t port, uint16_t* bound) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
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
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    *bound = ntohs(a.sin_port);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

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

struct Request {
    std::string method;
    std::string path;
    std::map<std::string, std::string> query;
    std::string cookieSession;
    std::string body;
};

struct Account {
    std::string name;
    std::string salt;
    std::string digest;
    int32_t id = 0;
};

class WebService {
public:
    WebService(uint16_t chatPort, uint16_t routingPort) : chatPort_(chatPort), routingPort_(routingPort) {}

    // The answer's body and, for a log-in, the session cookie to set.
    std::string Answer(const Request& r, std::string* setCookie) {
        if (r.path.rfind(kBase, 0) != 0) return "19";
        const std::string op = r.path.substr(std::strlen(kBase));
        if (op == "account") return CreateAccount(r);
        if (op == "login") return Login(r, setCookie);
        const Account* user = SessionUser(r);
        if (op == "logout") {
            if (user != nullptr) sessions_.erase(r.cookieSession);
            return "0";
        }
        if (user == nullptr) return "13";  // not logged in (no or unknown session cookie)
        if (op == "keepalive") return "0";
        if (op == "users") return Users();
        if (op == "servers") return Servers();
        return "19";
    }

private:
    const Account* SessionUser(const Request& r) const {
        auto s = sessions_.find(r.cookieSession);
        if (r.cookieSession.empty() || s == sessions_.end()) return nullptr;
        return &accounts_.at(s->second);
    }
    static std::string Lower(std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }
    static bool ValidName(const std::string& n) {
        if (n.empty() || n.size() > 63) return false;
        for (unsigned char c : n)
            if (c < 0x20 || c == '"' || c == 0x7F) return false;
        return true;
    }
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
        a.id = static_cast<int32_t>(accounts_.size()) + 1;
        accounts_[key] = a;
        return "0";
    }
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
    std::string Servers() const {
        return "0\n2\n127.0.0.1;" + std::to_string(chatPort_) + "\n127.0.0.1;" + std::to_string(routingPort_) + "\n";
    }
    std::string Token() {
        static const char kHex[] = "0123456789abcdef";
        std::string t;
        for (int i = 0; i < 32; ++i) t += kHex[random_() & 15];
        return t;
    }

    uint16_t chatPort_;
    uint16_t routingPort_;
    std::map<std::string, Account> accounts_;      // by lower-case name
    std::map<std::string, std::string> sessions_;  // token -> account key
    std::mt19937 random_{std::random_device{}()};
};

// Parses a whole request once its head and body are in; false while more is
// needed. `bad` is set for a request that cannot be served.
bool ParseRequest(const std::string& in, Request* r, bool* bad) {
    const size_t headEnd = in.find("\r\n\r\n");
    if (headEnd == std::string::npos) {
        *bad = in.size() > kMaxRequestBytes;
        return false;
    }
    const size_t lineEnd = in.find("\r\n");
    const std::string first = in.substr(0, lineEnd);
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
    for (size_t p = lineEnd + 2; p < headEnd;) {
        const size_t e = in.find("\r\n", p);
        const std::string line = in.substr(p, e - p);
        p = e + 2;
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        if (name == "content-length") {
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), contentLength);
            if (ec != std::errc() || contentLength > kMaxRequestBytes) {
                *bad = true;
                return false;
            }
        } else if (name == "cookie") {
            // "a=b; session=token; c=d"
            size_t at = value.find("session=");
            if (at != std::string::npos) {
                const size_t end = value.find(';', at);
                r->cookieSession = value.substr(at + 8, end == std::string::npos ? std::string::npos : end - at - 8);
            }
        }
    }
    if (in.size() - headEnd - 4 < contentLength) return false;
    r->body = in.substr(headEnd + 4, contentLength);
    return true;
}

struct HttpConnection {
    int fd = -1;
    std::string in;
    std::string out;
    size_t sent = 0;
    bool answered = false;
};

std::string Respond(WebService& web, const Request& r) {
    std::string cookie;
    const std::string body = web.Answer(r, &cookie);
    std::fprintf(stderr, "lobby_standin: %s %s\n", r.method.c_str(), r.path.c_str());
    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
                       std::to_string(body.size()) + "\r\n";
    if (!cookie.empty()) head += "Set-Cookie: " + cookie + "\r\n";
    return head + "\r\n" + body;
}

}  // namespace

int main(int argc, char** argv) {
    bool freePorts = false;
    std::string portFile;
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
        } else {
            std::fprintf(stderr, "usage: lobby_standin [--ports default|0] [--port-file FILE]\n");
            return 1;
        }
    }
    signal(SIGTERM, OnSignal);
    signal(SIGINT, OnSignal);
    signal(SIGPIPE, SIG_IGN);

    uint16_t httpPort = 0, chatPort = 0, routingPort = 0;
    const int http = ListenOn(freePorts ? 0 : kDefaultHttpPort, &httpPort);
    // The chat and routing ports are held so the server list can name them.
    const int chat = ListenOn(freePorts ? 0 : kDefaultChatPort, &chatPort);
    const int routing = ListenOn(freePorts ? 0 : kDefaultRoutingPort, &routingPort);
    if (http < 0 || chat < 0 || routing < 0) {
        std::fprintf(stderr, "lobby_standin: cannot listen on the loopback ports (%s)\n", std::strerror(errno));
        return 1;
    }
    if (!portFile.empty()) {
        const std::string tmp = portFile + ".tmp";
        {
            std::ofstream f(tmp);
            f << httpPort << ' ' << chatPort << ' ' << routingPort << '\n';
            if (!f) {
                std::fprintf(stderr, "lobby_standin: cannot write %s\n", portFile.c_str());
                return 1;
            }
        }
        std::rename(tmp.c_str(), portFile.c_str());
    }
    std::fprintf(stderr, "lobby_standin: http %u, chat %u, routing %u on 127.0.0.1\n", httpPort, chatPort,
                 routingPort);

    WebService web(chatPort, routingPort);
    std::vector<HttpConnection> connections;
    bool stdinOpen = true;
    while (gStop == 0) {
        std::vector<pollfd> fds;
        fds.push_back({http, POLLIN, 0});
        fds.push_back({stdinOpen ? 0 : -1, POLLIN, 0});
        for (const HttpConnection& c : connections)
            fds.push_back({c.fd, static_cast<short>(c.answered ? POLLOUT : POLLIN), 0});
        if (::poll(fds.data(), fds.size(), 200) < 0 && errno != EINTR) break;
        if (fds[1].revents != 0) {
            char b[256];
            if (::read(0, b, sizeof b) <= 0) break;  // standard input closed
        }
        if ((fds[0].revents & POLLIN) != 0) {
            const int fd = ::accept(http, nullptr, nullptr);
            if (fd >= 0) {
                ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
                connections.push_back({fd, {}, {}, 0, false});
            }
        }
        // Connections accepted just now were not polled yet.
        const size_t polled = fds.size() - 2;
        for (size_t i = 0; i < polled; ++i) {
            HttpConnection& c = connections[i];
            const short ev = fds[i + 2].revents;
            if (ev == 0) continue;
            bool close = (ev & (POLLERR | POLLHUP | POLLNVAL)) != 0 && !c.answered;
            if (!close && !c.answered && (ev & POLLIN) != 0) {
                char buf[4096];
                const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
                if (n <= 0) {
                    close = true;
                } else {
                    c.in.append(buf, static_cast<size_t>(n));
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
                if (n <= 0 || c.sent == c.out.size()) close = true;
            }
            if (close) {
                ::close(c.fd);
                c.fd = -1;
            }
        }
        std::erase_if(connections, [](const HttpConnection& c) { return c.fd < 0; });
    }
    for (HttpConnection& c : connections) ::close(c.fd);
    ::close(http);
    ::close(chat);
    ::close(routing);
    return 0;
}
