// The data tools on damaged input: each names the file and the reason, ends
// with a non-zero exit code and leaves every file as it was.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

struct ToolRun {
    int exitCode = -1;
    std::string errors;  // what the tool wrote to stderr
};

class DataTools : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("varnok-tools-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }

    // A game folder of our own: the data and maps copied (they get damaged),
    // the resource file copied, the large folders and the maps' ground
    // pictures (tens of megabytes each, read by no data tool) linked.
    void MakeGameCopy() {
        const fs::path game = VARNOK_GAME_DIR;
        fs::copy(game / "Data", root / "Data", fs::copy_options::recursive);
        fs::create_directory(root / "Maps");
        for (const auto& e : fs::directory_iterator(game / "Maps")) {
            const fs::path to = root / "Maps" / e.path().filename();
            if (e.path().extension() == ".bgm")
                fs::create_symlink(e.path(), to);
            else
                fs::copy_file(e.path(), to);
        }
        fs::copy_file(game / "QVResourceDLL.json", root / "QVResourceDLL.json");
        for (const char* folder : {"Graphics", "LocalFX", "Videos", "DemoSaves"})
            fs::create_directory_symlink(game / folder, root / folder);
    }

    // Every regular file under the copy with its bytes; a linked file with
    // its target's size and time (a tool replacing it leaves a file in its
    // place, one writing through it changes the time).
    std::map<std::string, std::string> Snapshot() {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(root)) {
            if (e.is_symlink() && e.is_regular_file()) {
                files[e.path().string()] =
                    "link " + std::to_string(fs::file_size(e.path())) + " " +
                    std::to_string(fs::last_write_time(e.path()).time_since_epoch().count());
            } else if (e.is_regular_file()) {
                files[e.path().string()] = ReadAll(e.path());
            }
        }
        return files;
    }

    ToolRun Run(const std::string& arguments) {
        const fs::path errors = root.string() + ".stderr";
        const std::string command = arguments + " > /dev/null 2> '" + errors.string() + "'";
        const int status = std::system(command.c_str());
        ToolRun r;
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.errors = ReadAll(errors);
        fs::remove(errors);
        return r;
    }

    std::string Tool(const char* name) { return std::string(VARNOK_TOOLS_DIR) + "/" + name; }

    fs::path root;
};
}  // namespace

TEST_F(DataTools, CampaignRewriteRefusesADamagedFileAndReplacesNothing) {
    struct Case {
        const char* file;
        std::string content;
        int exitCode;
        const char* message;  // ROOT stands for the folder
    } cases[] = {
        {"Data/Base/Campaign.txt", "", 1, "Invalid number of 0 days in ROOT/Data/Base/Campaign.txt."},
        {"Data/Base/staticbgs.txt", "\x8f\x02Q\n", 1,
         "Invalid number of static BG entries.\nFile: ROOT/Data/Base/staticbgs.txt"},
        {"Data/Base/bgroups.txt", "", 1, "Error reading number of BG entries.\nFile: ROOT/Data/Base/bgroups.txt"},
        {"Data/Base/fpools.txt", "", 1, "Error reading FP difficulty modifiers.\nFile: ROOT/Data/Base/fpools.txt"},
        {"Data/Base/unitstructure.txt", "3\nCompany\t1\n", 2, "invalid item(s) in file ROOT/Data/Base/unitstructure.txt"},
        {"Maps/Village.btd", "7\n2\n3\nChurch\t100\t4\t5\t1\n", 1, "Invalid map battle data.\nFile: ROOT/Maps/Village.btd"},
        {"Maps/Village.btd", "", 2, "ROOT/Maps/Village.btd holds no battle data (empty or only comments)"},
        {"Data/Base/USANames.txt", "\x8f\x02Q\n", 2, "invalid item(s) in file ROOT/Data/Base/USANames.txt"},
        {"Data/Base/GERNames.txt", "40\nMeyer\nSchmidt\n", 2, "invalid item(s) in file ROOT/Data/Base/GERNames.txt"},
    };
    for (const Case& c : cases) {
        fs::remove_all(root);
        fs::create_directories(root);
        MakeGameCopy();
        WriteAll(root / c.file, c.content);
        const auto before = Snapshot();
        const ToolRun r = Run(Tool("campaign_rewrite") + " '" + root.string() + "'");
        std::string message = c.message;
        for (size_t at; (at = message.find("ROOT")) != std::string::npos;) message.replace(at, 4, root.string());
        EXPECT_EQ(r.exitCode, c.exitCode) << c.file << "\n" << r.errors;
        EXPECT_EQ(r.errors, "campaign_rewrite: " + message + "\n") << c.file;
        EXPECT_TRUE(Snapshot() == before) << c.file << ": a file was replaced";
    }
}

TEST_F(DataTools, BattleGraphicsRefuseADamagedVehicleTable) {
    const std::string good = ReadAll(fs::path(VARNOK_SOURCE_DIR) / "data/game/Data/Base/vehicles.txt");
    struct Case {
        std::string content;
        const char* reason;
    } cases[] = {
        {"", "it is empty"},
        {"# comments only\n", "it is empty"},
        {"\x8f\x02Q\n", "no valid row count on its first line"},
        {good.substr(0, good.size() / 2), "it ends after 8 of its 16 rows"},
        {"2\nJeep\t1\t0\t5\n", "row 0 has fewer than 7 fields"},
    };
    for (const Case& c : cases) {
        // The table is the game folder's; it is read before anything is written.
        fs::remove_all(root / "out");
        fs::create_directories(root / "out/Data/Base");
        const fs::path table = root / "out/Data/Base/vehicles.txt";
        WriteAll(table, c.content);
        const ToolRun r = Run(Tool("mkbattlegfx") + " '" + (root / "out").string() + "'");
        EXPECT_EQ(r.exitCode, 1) << c.reason;
        EXPECT_EQ(r.errors, "mkbattlegfx: " + table.string() + ": " + c.reason + "\n");
        size_t files = 0;
        for (const auto& e : fs::recursive_directory_iterator(root / "out")) files += e.is_regular_file();
        EXPECT_EQ(files, 1u) << c.reason << ": something was written";
    }
}

TEST_F(DataTools, AGadgetBankIsReplacedNotRewrittenUnderTheGameHoldingIt) {
    // A game running from the kit maps its banks; a build writing the bank in
    // place cut the file under that mapping, and the game's next read of a
    // page past the new end ended it with a bus error.
    const fs::path bank = root / "GameGadg.gdg";
    const std::string older(4096, 'x');
    WriteAll(bank, older);
    std::ifstream held(bank, std::ios::binary);
    ASSERT_TRUE(held.is_open());
    const ToolRun r = Run(Tool("mkgadgets") + " '" + bank.string() + "' battle");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    std::stringstream kept;
    kept << held.rdbuf();
    EXPECT_TRUE(kept.str() == older) << "the held bank changed under its reader";
    EXPECT_EQ(ReadAll(bank).substr(0, 8), "GDGBANK1") << "the new bank has the name";
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(root)) files += e.is_regular_file();
    EXPECT_EQ(files, 1u) << "no temporary is left";
}

TEST_F(DataTools, MapAndCampaignToolsPrintTheReadersMessages) {
    MakeGameCopy();
    WriteAll(root / "Maps/Village.txt", "");
    ToolRun r = Run(Tool("maptool") + " '" + root.string() + "' Village --quiet");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.errors, "maptool: The map file " + (root / "Maps/Village.txt").string() + " is empty.\n");

    WriteAll(root / "Data/Base/unitstructure.txt", "\x8f\x02Q\n");
    const fs::path scenario = root / "Data/Campaign/Hollow Crossing";
    r = Run(Tool("campaign_tool") + " run '" + root.string() + "' '" + scenario.string() + "' 1 '" +
            (root / "out.sav").string() + "'");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.errors, "campaign_tool: Invalid item(s) in file " + (root / "Data/Base/unitstructure.txt").string() +
                            ".\n");
    EXPECT_FALSE(fs::exists(root / "out.sav"));
}
