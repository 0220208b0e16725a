// Measures the time from process start to the first presented frame of the
// start-up page, headless (dummy video, software renderer), on the demo data.
//
//   startup_time [game-folder] [runs]
//
// Each run starts the game with a private home, lets it report its first
// frame (VARNOK_REPORT_STARTUP), closes it through the scripted Close command
// and prints the figures; the summary line gives the minimum and the median.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {
// The first-frame figure of one run in milliseconds, or -1.
long RunOnce(const std::string& folder, int index) {
    char pattern[] = "/tmp/varnok-startup-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return -1;
    std::string home = pattern;
    fs::create_directories(home + "/run");
    fs::permissions(home + "/run", fs::perms::owner_all);
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string kv = *e;
        if (kv.rfind("HOME=", 0) == 0 || kv.rfind("XDG_", 0) == 0 || kv.rfind("VARNOK_", 0) == 0 ||
            kv.rfind("SDL_", 0) == 0) {
            continue;
        }
        env.push_back(kv);
    }
    for (const char* kv : {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "SDL_RENDER_DRIVER=software",
                           "VARNOK_HEADLESS=1", "VARNOK_ANSWER=yes", "VARNOK_REPORT_STARTUP=1",
                           "VARNOK_TEST_CLOSE_AFTER_PUMPS=20"}) {
        env.push_back(kv);
    }
    env.push_back("HOME=" + home);
    env.push_back("XDG_CONFIG_HOME=" + home + "/config");
    env.push_back("XDG_RUNTIME_DIR=" + home + "/run");
    env.push_back("VARNOK_DOCUMENTS_DIR=" + home + "/Documents");
    std::vector<char*> envp;
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);

    std::string program = folder + "/varnok";
    std::string log = home + "/output.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        std::fprintf(stderr, "cannot start %s\n", program.c_str());
        return -1;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::ifstream in(log);
    std::string line;
    long ms = -1;
    while (std::getline(in, line)) {
        if (std::sscanf(line.c_str(), "first frame: %ld ms", &ms) == 1) break;
    }
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::printf("run %d: first frame %ld ms, exit code %d\n", index + 1, ms, code);
    std::error_code ec;
    fs::remove_all(home, ec);
    return code == 0 ? ms : -1;
}
}  // namespace

int main(int argc, char** argv) {
    std::string folder;
    if (argc > 1) {
        folder = argv[1];
    } else {
        // The tools are built beside the game folder.
        std::error_code ec;
        fs::path self = fs::read_symlink("/proc/self/exe", ec);
        folder = (self.parent_path().parent_path() / "game").string();
    }
    int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    if (runs < 1 || runs > 1000) runs = 5;
    std::vector<long> figures;
    for (int i = 0; i < runs; ++i) {
        long ms = RunOnce(folder, i);
        if (ms >= 0) figures.push_back(ms);
    }
    if (figures.empty()) {
        std::fprintf(stderr, "no run reached its first frame\n");
        return 1;
    }
    std::sort(figures.begin(), figures.end());
    std::printf("first presented frame after process start: min %ld ms, median %ld ms (%zu runs)\n", figures.front(),
                figures[figures.size() / 2], figures.size());
    return 0;
}
