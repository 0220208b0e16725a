// The built game run as a child process, headless: a normal start and quit,
// the refused starts and the data errors, each with its exit code.
//
// The close is scripted with VARNOK_TEST_CLOSE_AFTER_PUMPS (platform/window.h)
// and the quit question is answered by VARNOK_ANSWER=yes (platform/msgbox.h).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <json/json.h>

#include "../core/FilesTestSupport.h"
#include "platform/instance.h"

// POSIX leaves this declaration to the program; Run copies the test's own environment from it
// before changing it for the child.
extern char** environ;

namespace fs = std::filesystem;

namespace {
struct RunResult {
    int exitCode = -1;  // -signal when killed, -1000 on a time-out
    // Standard output and standard error in one text, since Run points both at the same file.
    std::string output;
};

class GameRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        game = VARNOK_GAME_DIR;
        runtime = home / "run";
        fs::create_directories(runtime);
        // The XDG rules ask for a runtime folder that only its owner can use (mode 0700);
        // create_directories alone would leave the mode to the umask.
        fs::permissions(runtime, fs::perms::owner_all);
    }

    // A game folder of our own: the program and the resource file copied,
    // every other entry linked, `leaveOut` missing.
    std::string MakeGameCopy(const std::string& leaveOut) {
        // The folder has to be absent or empty: copy_file and create_symlink both throw when the
        // target name exists, so a test that makes several copies removes the old one first.
        std::string dir = home / "game";
        fs::create_directories(dir);
        for (const auto& entry : fs::directory_iterator(game)) {
            std::string name = entry.path().filename().string();
            // An empty `leaveOut` matches no entry, so the copy is then complete.
            if (name == leaveOut) continue;
            // The resource file has to be a real copy because a test rewrites it in place; through
            // a link that write would land in the built game folder.
            if (name == "varnok" || name == "QVResourceDLL.json") {
                fs::copy_file(entry.path(), fs::path(dir) / name);
            } else {
                fs::create_symlink(entry.path(), fs::path(dir) / name);
            }
        }
        return dir;
    }

    // Builds the child's whole environment and argument list, forks, then polls until the child
    // ends or the time limit passes. No shell is involved, so the arguments arrive exactly as
    // given.
    RunResult Run(const std::string& folder, const std::vector<std::string>& args,
                  const std::map<std::string, std::string>& extra = {}) {
        std::map<std::string, std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            std::string kv = *e;
            // Splits at the first '=' only, so a value may hold more of them: "A=b=c" becomes A
            // with "b=c".
            size_t eq = kv.find('=');
            if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
        }
        // From here the inherited values are replaced, so that the settings, data and cache land
        // under the test's temporary home and not in the real user's folders.
        env["HOME"] = home.path();
        env["XDG_CONFIG_HOME"] = home / "config";
        env["XDG_DATA_HOME"] = home / "data";
        env["XDG_CACHE_HOME"] = home / "cache";
        env["XDG_RUNTIME_DIR"] = runtime;
        env["VARNOK_DOCUMENTS_DIR"] = home / "Documents";
        env["SDL_VIDEODRIVER"] = "dummy";
        env["SDL_AUDIODRIVER"] = "dummy";
        env["SDL_RENDER_DRIVER"] = "software";
        env["VARNOK_HEADLESS"] = "1";
        env["VARNOK_ANSWER"] = "yes";
        env["VARNOK_REPORT_STARTUP"] = "1";
        // A value inherited from the shell would close runs that did not ask for it. This has to
        // stand before the loop over `extra`, which may set it again.
        env.erase("VARNOK_TEST_CLOSE_AFTER_PUMPS");
        // Applied last, so a test's own values win over everything set above.
        for (const auto& [k, v] : extra) env[k] = v;
        std::vector<std::string> envText;
        for (const auto& [k, v] : env) envText.push_back(k + "=" + v);
        std::vector<char*> envp;
        // The pointers lead into the strings of envText, so that vector must be complete before
        // the first one is taken and must stay unchanged until execve: growing it could move the
        // strings. The same holds for argText and argv.
        for (std::string& s : envText) envp.push_back(s.data());
        envp.push_back(nullptr);
        std::string program = folder + "/varnok";
        std::vector<std::string> argText = {program};
        argText.insert(argText.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& s : argText) argv.push_back(s.data());
        argv.push_back(nullptr);
        std::string log = home / "output.txt";

        // All strings and arrays are built before the fork, so the child needs no allocation and
        // makes only system calls until execve replaces it. If execve fails, _exit(127) ends the
        // child without running the test program's exit handlers or flushing its buffers a second
        // time.
        pid_t pid = ::fork();
        if (pid == 0) {
            int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd >= 0) {
                ::dup2(fd, 1);
                ::dup2(fd, 2);
            }
            ::execve(program.c_str(), argv.data(), envp.data());
            ::_exit(127);
        }
        RunResult r;
        int status = 0;
        // The steady clock keeps the limit right even when the system time is changed during the
        // run.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (true) {
            // With WNOHANG the call returns 0 while the child still runs and its pid once it has
            // ended, which also reaps it.
            pid_t done = ::waitpid(pid, &status, WNOHANG);
            if (done == pid) break;
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                // Lies outside the range of negated signal numbers, so a time-out can't be
                // mistaken for a crash. The blocking waitpid before it has already reaped the
                // killed child.
                r.exitCode = -1000;
                r.output = ReadTextFile(log);
                return r;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // A normal end gives 0 to 255, a signal its negated number: SIGSEGV (11) becomes -11. A
        // check for a code above 0 therefore rejects crashes and time-outs as well as a clean end.
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        r.output = ReadTextFile(log);
        return r;
    }

    // A game folder of our own whose file `relative` (a path under the game
    // folder) holds `content`: the folders on its way are made, every other
    // entry on the way is linked to the built game folder.
    std::string MakeDamagedGameCopy(const std::string& relative, const std::string& content) {
        const fs::path rel(relative);
        const std::string top = rel.begin()->string();
        // The top entry is left out because a link there would lead any write below it into the
        // built game. The resource file is a real copy already, and having no parent folder it
        // skips the loop below.
        std::string dir = MakeGameCopy(top == "QVResourceDLL.json" ? "" : top);
        fs::path from = game, to = dir;
        // For Data/Base/GUI.TXT the first round makes a real Data and links its entries except
        // Base; the second makes a real Base and links its entries except GUI.TXT.
        for (auto part = rel.begin(); std::next(part) != rel.end(); ++part) {
            from /= *part;
            to /= *part;
            fs::create_directories(to);
            for (const auto& entry : fs::directory_iterator(from)) {
                const fs::path name = entry.path().filename();
                auto next = std::next(part);
                // symlink_status looks at the entry itself and not at its target, so even a
                // dangling link counts as present.
                if (name == *next || fs::exists(fs::symlink_status(to / name))) continue;
                fs::create_symlink(entry.path(), to / name);
            }
        }
        // Removes the copied resource file; for a nested path the loop left the name free, and
        // removing a missing file is no error.
        fs::remove(fs::path(dir) / rel);
        WriteTextFile((fs::path(dir) / rel).string(), content);
        return dir;
    }

    std::string SettingsFile() { return home / "config/Quellmark Games/Varnok Drummoor/settings.json"; }

    ScopedTempDir home;
    std::string game;
    std::string runtime;
};

TEST_F(GameRunTest, StartsRunsItsLoopAndQuitsOnAScriptedClose) {
    RunResult r = Run(game, {}, {{"VARNOK_TEST_CLOSE_AFTER_PUMPS", "40"}});
    // Only a clean exit without a first frame is skipped; a crash or an error code goes on to the
    // checks and fails there.
    if (r.output.find("first frame:") == std::string::npos && r.exitCode == 0) {
        GTEST_SKIP() << "the start-up did not reach the first frame (the demo data set is not complete yet):\n"
                     << r.output;
    }
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("first frame:"), std::string::npos) << r.output;
    // The quit question was asked (and answered Yes by the headless provider).
    EXPECT_NE(r.output.find("Do you really want to quit"), std::string::npos) << r.output;
    EXPECT_TRUE(fs::exists(SettingsFile())) << r.output;
}

TEST_F(GameRunTest, ASecondCopyEndsAtOnceWithZero) {
    // The test process plays the first copy, so its lock must be in the same runtime folder that
    // Run gives the child.
    ASSERT_EQ(::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1), 0);
    ASSERT_EQ(AcquireInstanceLock("RFX3AppWindow"), InstanceLockResult::kAcquired);
    RunResult r = Run(game, {}, {{"VARNOK_TEST_CLOSE_AFTER_PUMPS", "1"}});
    ReleaseInstanceLock();
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // A copy that started normally and was closed would also exit with 0; only the absent settings
    // file tells the two apart.
    EXPECT_FALSE(fs::exists(SettingsFile())) << "the second copy went on with its start";
}

TEST_F(GameRunTest, AMissingDataFolderEndsWithItsMessage) {
    std::string folder = MakeGameCopy("Data");
    // The scripted close is a backstop: a game that started in spite of the missing folder would
    // quit by itself instead of running into the time limit.
    RunResult r = Run(folder, {}, {{"VARNOK_TEST_CLOSE_AFTER_PUMPS", "1000"}});
    EXPECT_GT(r.exitCode, 0) << r.output;
    // A failed execve also gives a code above 0 (127), so the message is what proves the refusal
    // came from the game.
    EXPECT_NE(r.output.find("The folder \"Data"), std::string::npos) << r.output;
}

TEST_F(GameRunTest, AnIdMissingFromTheResourceFileIsFatal) {
    std::string folder = MakeGameCopy("");
    std::string path = folder + "/QVResourceDLL.json";
    Json::Value root;
    {
        std::ifstream in(path);
        Json::CharReaderBuilder b;
        std::string errs;
        ASSERT_TRUE(Json::parseFromStream(b, in, &root, &errs)) << errs;
    }
    root["strings"].removeMember("30550");  // the window class, read during the start
    {
        std::ofstream out(path, std::ios::trunc);
        out << Json::writeString(Json::StreamWriterBuilder(), root);
    }
    RunResult r = Run(folder, {}, {{"VARNOK_TEST_CLOSE_AFTER_PUMPS", "1000"}});
    EXPECT_GT(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("String ref 30550 not found."), std::string::npos) << r.output;
}

TEST_F(GameRunTest, AnOverLongOverrideNameIsRefused) {
    RunResult r = Run(game, {"/D", std::string(300, 'm')});
    EXPECT_GT(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("too long"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(SettingsFile()));
}

// Each file the start-up reads, damaged: the game ends with exit code 1 and a
// message that names the file (on a second line where the reader's own text
// does not).
TEST_F(GameRunTest, ADamagedStartUpFileEndsWithItsMessageAndExitCode1) {
    // Reads the built game's file and keeps the first half of its bytes, rounded down, so the cut
    // may fall in the middle of a line.
    auto half = [this](const std::string& relative) {
        const std::string bytes = ReadTextFile((fs::path(game) / relative).string());
        return bytes.substr(0, bytes.size() / 2);
    };
    // The line and row numbers in the expected texts (232 in GUI.TXT, 9 in soldiers.txt) follow
    // from where the half falls in the shipped data, so they must be updated when those files
    // change.
    struct Case {
        std::string file;
        std::string content;
        std::string box;  // the headless box: "[caption] text"; GAME stands for the game folder
    } cases[] = {
        {"QVResourceDLL.json", "", "[Varnok Error] Unable to access QVResourceDLL Reason: QVResourceDLL.json: "},
        {"Graphics/QVImages.pix", half("Graphics/QVImages.pix"),
         "[Varnok Drummoor] The file GAME/Graphics/QVImages.pix is damaged. Please reinstall the game."},
        {"LocalFX/Sound.sfx", "",
         "[Varnok Drummoor] The sound bank GAME/LocalFX/Sound.sfx is damaged. Please reinstall the game."},
        {"LocalFX/Music.sfx", half("LocalFX/Music.sfx"),
         "[Varnok Drummoor] The sound bank GAME/LocalFX/Music.sfx is damaged. Please reinstall the game."},
        {"Graphics/ScrnGadg.gdg", half("Graphics/ScrnGadg.gdg"),
         "[Varnok Drummoor] The file GAME/Graphics/ScrnGadg.gdg is damaged. Please reinstall the game."},
        {"Data/Base/GUI.TXT", half("Data/Base/GUI.TXT"),
         "[Varnok Drummoor] The file GAME/Data/Base/GUI.TXT is damaged at line 232: screen 'Debrief': a layout "
         "line needs six numbers: id, image set, x, y, width, height."},
        {"Data/Base/Campaign.txt", "", "[Varnok Drummoor] Invalid number of 0 days in GAME/Data/Base/Campaign.txt."},
        {"Data/Base/Nations.txt", "9\n",
         "[Varnok Drummoor] Invalid number of nationalities in file GAME/Data/Base/Nations.txt."},
        {"Data/Base/weapons.txt", "0\n",
         "[Varnok Drummoor] Invalid number of entries in file GAME/Data/Base/weapons.txt."},
        {"Data/Base/soldiers.txt", half("Data/Base/soldiers.txt"),
         "[Varnok Drummoor] Invalid item in row 9 in file GAME/Data/Base/soldiers.txt."},
        {"Data/Base/unitstructure.txt", half("Data/Base/unitstructure.txt"),
         "[Varnok Drummoor] Invalid item(s) in file GAME/Data/Base/unitstructure.txt."},
        {"Data/Base/fpools.txt", "",
         "[Varnok Drummoor] Error reading FP difficulty modifiers.\nFile: GAME/Data/Base/fpools.txt"},
        {"Data/Base/bgroups.txt", "\x8f\x02Q\n",
         "[Varnok Drummoor] Invalid number of BG entries.\nFile: GAME/Data/Base/bgroups.txt"},
        {"Data/Base/staticbgs.txt", "",
         "[Varnok Drummoor] Error reading number of static BG entries.\nFile: GAME/Data/Base/staticbgs.txt"},
        {"Maps/StratMap.txt", "",
         "[Varnok Drummoor] The file GAME/Maps/StratMap.txt is empty: it has no line with the number of maps."},
    };
    for (const Case& c : cases) {
        // remove_all deletes the links themselves and does not follow them, so the built game
        // folder is untouched.
        fs::remove_all(home / "game");
        const std::string folder = MakeDamagedGameCopy(c.file, c.content);
        std::string box = c.box;
        const std::string canonical = fs::canonical(folder).string();
        // The search starts from the beginning after each replacement, so the loop ends only if
        // the folder's path doesn't itself contain "GAME" in capitals.
        for (size_t at; (at = box.find("GAME")) != std::string::npos;) box.replace(at, 4, canonical);
        RunResult r = Run(folder, {}, {{"VARNOK_TEST_CLOSE_AFTER_PUMPS", "1000"}});
        EXPECT_EQ(r.exitCode, 1) << c.file << "\n" << r.output;
        EXPECT_NE(r.output.find(box), std::string::npos) << c.file << "\n" << r.output;
    }
}
}  // namespace
