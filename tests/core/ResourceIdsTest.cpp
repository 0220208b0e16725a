// Every string id the code asks for must be in the resource file the build makes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "FilesTestSupport.h"
#include "core/Errors.h"
#include "core/ResourceLibrary.h"
#include "platform/msgbox.h"

namespace fs = std::filesystem;

namespace {
// Ids passed literally to the string-table accessors.
std::set<int> IdsUsedBySources() {
    std::set<int> ids;
    const char* const names[] = {"GetStringRef", "FormatStringRef", "DupStringRef", "StringRefId"};
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(VARNOK_SOURCE_DIR) / "src")) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        for (const char* name : names) {
            const std::string n = name;
            for (size_t at = s.find(n); at != std::string::npos; at = s.find(n, at + 1)) {
                size_t i = at + n.size();
                while (i < s.size() && s[i] == ' ') ++i;
                if (i >= s.size() || s[i] != '(') continue;
                ++i;
                while (i < s.size() && s[i] == ' ') ++i;
                size_t digits = i;
                while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
                if (i > digits) ids.insert(std::stoi(s.substr(digits, i - digits)));
            }
        }
    }
    return ids;
}
}  // namespace

TEST(ResourceFile, HoldsEveryIdTheCodeUses) {
    std::string error;
    ASSERT_TRUE(LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error)) << error;
    std::set<int> used = IdsUsedBySources();
    for (const auto& [id, sig] : RegisteredFormatSignatures()) used.insert(id);
    for (int id : used) EXPECT_TRUE(HasStringRef(id)) << "string " << id << " is used by the code but missing";
    UnloadResourceLibrary();
}

TEST(ResourceFile, RefusesFormatsThatDoNotFitTheirCallers) {
    fs::path dir = fs::temp_directory_path() / ("varnok-res-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto write = [&](const char* body) {
        std::ofstream(dir / "r.json") << body;
        std::string error;
        bool ok = LoadResourceFile((dir / "r.json").string(), &error);
        UnloadResourceLibrary();
        return ok;
    };
    const char* good = R"({"strings":{"30025":"a","30026":"b","30027":"c","30625":"%s%s:%d"}})";
    const char* hostile = R"({"strings":{"30025":"a","30026":"b","30027":"c","30625":"%s%s%n"}})";
    const char* noStartup = R"({"strings":{"30025":"a","30026":"b"}})";
    EXPECT_TRUE(write(good));
    EXPECT_FALSE(write(hostile));
    EXPECT_FALSE(write(noStartup));
    EXPECT_FALSE(write("not json"));
    fs::remove_all(dir);
}

// A text of no characters is a string the table does not hold.
TEST(ResourceFile, AnEmptyTextIsAStringNotFound) {
    ScopedTempDir dir;
    const std::string path = dir / "r.json";
    WriteTextFile(path, R"({"strings":{"30025":"a","30026":"b","30027":"c","30100":"","30101":"x"}})");
    std::string error;
    ASSERT_TRUE(LoadResourceFile(path, &error)) << error;
    EXPECT_TRUE(HasStringRef(30101));
    EXPECT_FALSE(HasStringRef(30100));
    std::vector<std::string> boxes;
    ResetErrorStateForTests();
    SetMessageBoxAnswerProvider([&](const MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return kIdOk;
    });
    EXPECT_TRUE(EndsProgramWithFailure([] { GetStringRef(30100); }));
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.front(), "String ref 30100 not found.");
    SetMessageBoxAnswerProvider({});
    ResetErrorStateForTests();
    UnloadResourceLibrary();

    // An empty start-up string is a missing one: the file is refused.
    WriteTextFile(path, R"({"strings":{"30025":"a","30026":"b","30027":""}})");
    EXPECT_FALSE(LoadResourceFile(path, &error));
    EXPECT_EQ(error, "String Error \nPlease reinstall.");
}

// A file nested deeper than the reader goes is refused with the file named,
// as any other damaged resource file, rather than ending the program.
TEST(ResourceFile, AFileNestedTooDeepIsRefusedNamingIt) {
    ScopedTempDir dir;
    const std::string path = dir / "QVResourceDLL.json";
    WriteTextFile(path, R"({"strings":{"30025":"a","30026":"b","30027":"c"},"clut":{"1000":)" + std::string(3000, '[') +
                            std::string(3000, ']') + "}}");
    std::string error;
    EXPECT_FALSE(LoadResourceFile(path, &error));
    EXPECT_EQ(error, path + ": nested deeper than 64 levels");
    EXPECT_FALSE(IsResourceLibraryLoaded());
}

// The names a team takes in battle when it loses its gun, is re-formed or
// bails out of its vehicle: crew names, none of them the "Unknown" of a
// cleared team record (the roster tidy-up finds them by id and gives the
// team its type's name back).
TEST(ResourceFile, TeamsRenamedInBattleTakeCrewNames) {
    std::string error;
    ASSERT_TRUE(LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error)) << error;
    const struct {
        int id;
        const char* name;
    } names[] = {{28759, "Gunless Crew"}, {28760, "Reformed Team"}, {28805, "Bailed-Out Crew"}};
    for (const auto& n : names) EXPECT_STREQ(GetStringRef(n.id), n.name) << n.id;
    UnloadResourceLibrary();
}

// The caption of the warnings and of the plain Yes/No questions (the quit
// question, deleting a file, the strategic map's questions, the font
// warning): the game's name, so that no question carries another's title.
TEST(ResourceFile, TheGenericCaptionIsTheGamesName) {
    std::string error;
    ASSERT_TRUE(LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error)) << error;
    EXPECT_STREQ(GetStringRef(30014), "Varnok Drummoor");
    UnloadResourceLibrary();
}
