// The scenario and saved-game lists: the order of the names, files left out,
// the rows an item list gets, deleting and importing.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "FrontEndFixture.h"
#include "gfx/Direct3D.h"
#include "platform/font.h"
#include "platform/paths.h"
#include "ui/CompoundGadgets.h"

namespace {
namespace fs = std::filesystem;

using FileLists = FrontEndTest;

std::vector<std::string> Names(const GameFileList* list) {
    std::vector<std::string> names;
    for (int i = 0; i < list->Count(); ++i) names.push_back(list->GetFileName(i));
    return names;
}

TEST(FileNameOrder, ByteWiseCaseFoldThenBytes) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"bravo", "Alpha", 1}, {"Alpha", "bravo", -1}, {"alpha", "ALPHA", 1}, {"ALPHA", "alpha", -1},
        {"alpha.scn", "alpha2", -1},  // '.' before '2'
        {"_x", "ax", -1},             // '_' (0x5F) before 'a' (0x61): only ASCII letters fold
        {"Zed", "[x", 1},             // 'Z' folds to 'z' (0x7A), after '[' (0x5B)
        {"same", "same", 0},
        {"\xE9t\xE9", "ete", 1},      // bytes above 127 compare as they are
    };
    for (const Case& c : cases) {
        const int r = CompareFileNamesFolded(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " / " << c.b;
    }
}

TEST(FileNamePattern, StarDotStarMatchesEveryName) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "noextension", true}, {"*.*", ".hidden", true}, {"*.*", "a.b.c", true},
        {"*.sav", "Game.SAV", true},  {"*.sav", "Game.scn", false}, {"a?c", "abc", true},
        {"a?c", "ac", false},         {"*", "", true},              {"", "x", false},
    };
    for (const Case& c : cases) EXPECT_EQ(MatchFilePattern(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST_F(FileLists, SortedWithACaseFoldBrokenFilesLeftOut) {
    WriteScenario(UserScenarios() + "bravo.scn", "second");
    WriteScenario(UserScenarios() + "Alpha.scn", "first");
    WriteScenario(UserScenarios() + "alpha2", "no dot");
    WriteScenario(UserScenarios() + "Default.scn", "Default Description");
    WriteTextFile(UserScenarios() + "broken.scn", "not a scenario at all");
    fs::create_directories(UserScenarios() + "folder.scn");
    BuildGameFileLists();
    GameFileList* user = GetGameFileList(3);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(Names(user), (std::vector<std::string>{"Alpha.scn", "alpha2", "bravo.scn", "Default.scn"}));
    EXPECT_STREQ(user->GetDescription(0), "first");
    EXPECT_STREQ(user->GetDescription(3), "") << "\"Default Description\" is emptied";
    EXPECT_STREQ(user->GetBriefing(1, 1), "Hold the hill.");
    EXPECT_EQ(user->GetBriefing(1, 2), nullptr);
    EXPECT_EQ(user->GetOddsClass(4), 10) << "past the end";
    EXPECT_EQ(user->GetFirstCampaignMap(4), -1);
    EXPECT_EQ(user->GetFirstCampaignMap(0), 0);
    EXPECT_EQ(user->GetGameKind(0), 1);
    EXPECT_EQ(std::string(user->GetFullPath(2)), UserScenarios() + "bravo.scn");
    EXPECT_TRUE(fs::exists(UserScenarios() + "broken.scn")) << "a file that does not read is only left out";

    // The demo folders: the single battles, one scenario each otherwise; the five lessons in the boot camp.
    EXPECT_EQ(Names(GetGameFileList(0)),
              (std::vector<std::string>{"Village Skirmish", "Weir Skirmish", "Woodland Skirmish"}));
    EXPECT_EQ(Names(GetGameFileList(1)), std::vector<std::string>{"River Crossing"});
    EXPECT_EQ(Names(GetGameFileList(2)), std::vector<std::string>{"Hollow Crossing"});
    EXPECT_EQ(Names(GetGameFileList(5)),
              (std::vector<std::string>{"Lesson 1", "Lesson 2", "Lesson 3", "Lesson 4", "Lesson 5"}));
    EXPECT_EQ(GetGameFileList(1)->GetHeaderKind(0), 2);
    FreeGameFileLists();
    EXPECT_EQ(GetGameFileList(0), nullptr);
}

TEST_F(FileLists, SavesListReadsTheHeadsAndTheScanDeletesSingleBattleSaves) {
    for (const char* name : {"Village Skirmish", "River Crossing", "Hollow Crossing"})
        CopyIn(Demo(std::string("DemoSaves/") + name), SavedGames() + name);
    // An operation whose last turn is its start turn: no division by zero.
    {
        ScenarioData sd;
        ASSERT_EQ(ReadScenarioFile(Demo("Data/Ops/River Crossing").c_str(), &sd), 1);
        sd.lastTurn = sd.startTurn;
        RecomputeScenarioDays(&sd);
        const std::string flat = (root_ / "flat.scn");
        ASSERT_EQ(WriteScenarioFile(flat.c_str(), &sd), 1);
        GameParams params;
        ASSERT_EQ(StartNewGameIntoHolder(flat.c_str(), 2, &params), 1);
        ASSERT_EQ(SaveGame(GameStateHolder::Current(), (SavedGames() + "flat.sav").c_str()), 1);
    }
    BuildGameFileLists();
    GameFileList* saves = GetGameFileList(4);
    EXPECT_EQ(Names(saves), (std::vector<std::string>{"flat.sav", "Hollow Crossing", "River Crossing"}));
    EXPECT_FALSE(fs::exists(SavedGames() + "Village Skirmish")) << "single-battle saves are deleted by the scan";
    EXPECT_EQ(saves->GetGameKind(1), 3);
    EXPECT_EQ(saves->GetGameKind(2), 2);
    EXPECT_EQ(saves->GetProgress(0), 0);
    EXPECT_EQ(saves->GetProgress(2), 0);
    EXPECT_EQ(GetGameFileList(0)->GetProgress(0), 0) << "scenario lists answer 0";
}

// What a player's first start copies into his Saved Games: saves the list
// keeps (none of a single battle, which the scan deletes) under names that
// no start of an operation, a campaign or a user scenario proposes.
TEST_F(FileLists, TheShippedSavedGamesAreKeptAndNoStartProposesTheirNames) {
    std::vector<std::string> shipped;
    for (const auto& e : fs::directory_iterator(Demo("DemoSavedGames"))) {
        shipped.push_back(e.path().filename().string());
        CopyIn(e.path().string(), SavedGames() + shipped.back());
    }
    std::sort(shipped.begin(), shipped.end());
    EXPECT_EQ(shipped, (std::vector<std::string>{"Hollow Crossing Battle", "Hollow Crossing Start",
                                                 "River Crossing Battle", "River Crossing Start"}));
    BuildGameFileLists();
    EXPECT_EQ(Names(GetGameFileList(4)), shipped);
    for (int kind : {1, 2, 3})
        for (const std::string& name : Names(GetGameFileList(kind)))
            for (const std::string& save : shipped) EXPECT_NE(CompareFileNamesFolded(name.c_str(), save.c_str()), 0) << name;
}

// Every shipped scenario's row reads in full: its description (with the
// extra text) fits the 172 pixels of the row's description box in the
// 8-point face, and its name, in the 11-point bold face from 9 pixels in,
// ends before the description begins 154 pixels in. ("Two companies meet at
// the forest edge" showed as "... forest e".)
TEST_F(FileLists, TheShippedScenarioRowsReadInFull) {
    for (const auto& e : fs::directory_iterator(Demo("DemoUserScenarios")))
        CopyIn(e.path().string(), UserScenarios() + e.path().filename().string());
    BuildGameFileLists();
    TTF_Font* description = GetPointSizeFont(8, false);
    TTF_Font* name = GetPointSizeFont(11, true);
    ASSERT_NE(description, nullptr);
    ASSERT_NE(name, nullptr);
    int rows = 0;
    for (int kind : {0, 1, 2, 3, 5}) {
        const GameFileList* list = GetGameFileList(kind);
        ASSERT_NE(list, nullptr) << kind;
        for (int i = 0; i < list->Count(); ++i) {
            const std::string text = std::string(list->GetDescription(i)) + list->GetExtraText(i);
            EXPECT_FALSE(text.empty()) << list->GetFileName(i);
            EXPECT_LE(FontTextWidth(description, text), 172) << list->GetFileName(i) << ": " << text;
            EXPECT_LT(9 + FontTextWidth(name, list->GetFileName(i)), 154) << list->GetFileName(i);
            ++rows;
        }
    }
    EXPECT_EQ(rows, 11) << "three battles, an operation, a campaign, a user scenario and five lessons";
}

// The temporaries in a folder (names WriteFileAtomically gives them).
std::vector<std::string> Temporaries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        if (IsAtomicWriteTemporary(e.path().filename().string())) names.push_back(e.path().filename().string());
    return names;
}

TEST(AtomicWriteTemporary, NamesOfTheWriterAndNoOthers) {
    struct Case {
        const char* name;
        bool temporary;
    } cases[] = {
        {"River Crossing.sav.4242-1.tmp", true}, {"a.12-300.tmp", true},  {"a.sav.tmp", false},
        {"a.12-.tmp", false},                    {"a.-3.tmp", false},      {"12-3.tmp", false},
        {"a.12-3.tmp.sav", false},               {"a.1x2-3.tmp", false},   {"a.1234567890-1.tmp", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsAtomicWriteTemporary(c.name), c.temporary) << c.name;
}

// A writer killed in the middle of a save leaves its temporary beside the
// target; the next list of the folder removes it, and no list shows a
// temporary, not even a whole one of a writer that still runs.
TEST_F(FileLists, ASaveKilledMidWriteLeavesNothingInTheList) {
    CopyIn(Demo("DemoSaves/River Crossing"), SavedGames() + "River Crossing.sav");
    const std::string big = SavedGames() + "big.sav";
    const std::string bytes(8 << 20, 'x');
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        for (;;) WriteFileAtomically(big, bytes);
    }
    // Freeze the writer while its temporary is there, then kill it.
    bool caught = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!caught && std::chrono::steady_clock::now() < deadline) {
        if (Temporaries(SavedGames()).empty()) continue;
        kill(child, SIGSTOP);
        int status = 0;
        waitpid(child, &status, WUNTRACED);
        caught = !Temporaries(SavedGames()).empty();
        if (!caught) kill(child, SIGCONT);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(caught) << "the writer was never caught in the middle of a write";
    ASSERT_EQ(Temporaries(SavedGames()).size(), 1u);
    if (fs::exists(big)) {
        EXPECT_EQ(fs::file_size(big), bytes.size()) << "the target is whole or absent";
    }

    // A whole temporary of a writer that still runs (this process) stays, unlisted.
    const std::string live = SavedGames() + "River Crossing.sav." + std::to_string(getpid()) + "-999.tmp";
    CopyIn(Demo("DemoSaves/River Crossing"), live);
    BuildGameFileLists();
    EXPECT_EQ(Names(GetGameFileList(4)), std::vector<std::string>{"River Crossing.sav"});
    EXPECT_EQ(Temporaries(SavedGames()), std::vector<std::string>{fs::path(live).filename().string()})
        << "the dead writer's temporary is removed, the live one's kept";
    fs::remove(live);
}

TEST_F(FileLists, AnEmptyListFromRowZeroGetsEmptyRows) {
    WriteScenario(UserScenarios() + "a.scn", "a");
    WriteScenario(UserScenarios() + "b.scn", "b");
    WriteScenario(UserScenarios() + "c.scn", "c");
    BuildGameFileLists();
    const Rect row{0, 0, 336, 30};
    Gadget* g = NewItemListGadget(GetScreenPort(), Rect{0, 0, 336, 510}, &row, 0, true);
    struct Case {
        int kind, firstRow, rows;
        int items, count;
    } cases[] = {
        {4, 0, 17, 17, 0}, {4, 1, 17, 0, 0}, {4, 0, 4, 4, 0},  // saved games: none here
        {3, 0, 17, 17, 3}, {3, 2, 17, 1, 3}, {3, 0, 2, 2, 3},
    };
    for (const Case& c : cases) {
        ClearItemList(g);
        int count = -1;
        GetGameFileList(c.kind)->FillList(g, c.firstRow, &count, c.rows, kRowImageSet);
        EXPECT_EQ(GetListItemCount(g), c.items) << c.kind << "/" << c.firstRow;
        EXPECT_EQ(count, c.count);
    }
    EXPECT_EQ(GetListItem(g, 0)->spare, 0);
    DeleteGadget(g);
}

TEST_F(FileLists, DeleteRemovesTheFileAndTheEntry) {
    WriteScenario(UserScenarios() + "a.scn", "a");
    WriteScenario(UserScenarios() + "b.scn", "b");
    BuildGameFileLists();
    GameFileList* user = GetGameFileList(3);
    EXPECT_TRUE(user->DeleteEntry(0));
    EXPECT_FALSE(fs::exists(UserScenarios() + "a.scn"));
    EXPECT_EQ(Names(user), std::vector<std::string>{"b.scn"});
    fs::remove(UserScenarios() + "b.scn");
    EXPECT_FALSE(user->DeleteEntry(0)) << "a file that cannot be deleted";
    EXPECT_EQ(user->Count(), 1) << "leaves the list as it was";
    EXPECT_FALSE(user->DeleteEntry(5));
}

TEST_F(FileLists, ImportUnderItsOwnNameShowsTheMessageAndCopiesNothing) {
    CopyIn(Demo("DemoSaves/River Crossing"), SavedGames() + "River Crossing");
    CopyIn(Demo("DemoSaves/Hollow Crossing"), SavedGames() + "Hollow Crossing");
    BuildGameFileLists();
    GameFileList* saves = GetGameFileList(4);
    ASSERT_EQ(saves->Count(), 2);
    const auto size = fs::file_size(SavedGames() + "River Crossing");
    const auto count = [&] { return std::distance(fs::directory_iterator(SavedGames()), fs::directory_iterator()); };

    AnswerNames({"River Crossing"});
    answers = {kIdYes};  // the overwrite question
    EXPECT_TRUE(saves->ImportEntry(1));
    EXPECT_EQ(boxes.back(), GetStringRef(30816));
    EXPECT_EQ(fs::file_size(SavedGames() + "River Crossing"), size);
    EXPECT_EQ(count(), 2);

    // Another existing name: No asks again; the new name is copied.
    boxes.clear();
    AnswerNames({"Hollow Crossing", "Fresh.sav"});
    answers = {kIdNo};
    EXPECT_TRUE(saves->ImportEntry(1));
    EXPECT_EQ(prompts.size(), 3u);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], GetStringRef(30816));
    EXPECT_EQ(fs::file_size(SavedGames() + "Fresh.sav"), size);
    EXPECT_EQ(count(), 3);

    // A cancelled prompt: nothing.
    AnswerNames({});
    EXPECT_FALSE(saves->ImportEntry(0));
    EXPECT_EQ(count(), 3);
}

}  // namespace
