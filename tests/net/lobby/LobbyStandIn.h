#pragma once
// The stand-in lobby (tools/lobby_standin) on free loopback ports for the
// lobby tests, and a fixture that starts it with the dialog test's private
// settings and resources, the lobby's requests pointed at it.
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../../ui/DialogFixture.h"
#include "net/lobby/LobbyClient.h"

extern char** environ;

// The stand-in lobby on free loopback ports, stopped by closing its input;
// `routing` routing servers (--routing N).
class LobbyStandIn {
public:
    explicit LobbyStandIn(int routing = 1) {
        portFile_ = std::filesystem::temp_directory_path() / ("varnok-lobby-ports-" + std::to_string(getpid()));
        std::filesystem::remove(portFile_);
        int in[2];
        if (pipe(in) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        const std::string tool = std::string(VARNOK_TOOLS_DIR) + "/lobby_standin";
        const std::string file = portFile_.string();
        const std::string count = std::to_string(routing);
        char* argv[] = {const_cast<char*>(tool.c_str()), const_cast<char*>("--ports"), const_cast<char*>("0"),
                        const_cast<char*>("--port-file"), const_cast<char*>(file.c_str()),
                        const_cast<char*>("--routing"), const_cast<char*>(count.c_str()), nullptr};
        if (posix_spawn(&pid_, tool.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        input_ = in[1];
        // A sanitized program on a busy machine can take seconds to start:
        // the wait ends as soon as the ports are written.
        for (int i = 0; i < 6000 && pid_ > 0; ++i) {
            std::ifstream f(portFile_);
            if (f >> http_ >> chat_ >> routing_) {
                routingPorts_ = {routing_};
                for (int port = 0; f >> port;) routingPorts_.push_back(port);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~LobbyStandIn() {
        if (input_ >= 0) close(input_);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
        std::filesystem::remove(portFile_);
    }
    int HttpPort() const { return http_; }
    uint16_t ChatPort() const { return static_cast<uint16_t>(chat_); }
    uint16_t RoutingPort() const { return static_cast<uint16_t>(routing_); }
    // Every routing server's port, in the order of the server list's text.
    const std::vector<int>& RoutingPorts() const { return routingPorts_; }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int http_ = 0;
    int chat_ = 0;
    int routing_ = 0;
    std::vector<int> routingPorts_;
    std::filesystem::path portFile_;
};

// A loopback port nobody listens on (free when asked).
inline uint16_t FreePort() {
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

class LobbyStandInTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        ASSERT_GT(lobby_.HttpPort(), 0);
        SetLobbyHostOverride("127.0.0.1:" + std::to_string(lobby_.HttpPort()));
    }
    void TearDown() override {
        SetLobbyHostOverride("");
        DialogTest::TearDown();
    }
    uint16_t ChatPort() const { return lobby_.ChatPort(); }
    // A server list naming the stand-in's chat and routing servers.
    std::string ServerListText() const {
        return "0\n2\n127.0.0.1;" + std::to_string(lobby_.ChatPort()) + "\n127.0.0.1;" +
               std::to_string(lobby_.RoutingPort()) + "\n";
    }
    LobbyStandIn lobby_;
};
