/*
 * Runs the file layer against real folders on disk: directory slots, the game folder refs that use
 * them, name checks and lookups, file records, and the checked open and write helpers. GameTree
 * builds a throwaway game folder and documents folder and collects the box texts; a test then lays
 * out its files and calls Start. Slots, folder refs, override name, working directory and string
 * table belong to the whole process, so teardown has to undo them for the next test. A program end
 * arrives as an exception, which EndsProgramWithFailure turns into a result.
 */
#include "core/FileLayer.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FilesTestSupport.h"
#include "core/AppServices.h"
#include "core/Errors.h"
#include "core/ResourceLibrary.h"
#include "platform/msgbox.h"

namespace {
const char* const kGameFolders[] = {"Videos",       "LocalFX",     "Graphics",    "Data",
                                    "Data/Base",    "Data/HELP",   "Data/Battles", "Data/Ops",
                                    "Data/Campaign", "Data/Bootcamp", "Data/Camp_Ops", "Maps"};

// A game folder and a documents folder in a temporary tree; the game folder is
// made current as the program does at start. Everything is undone afterwards.
class GameTree : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error)) << error;
        // With a null buffer getcwd allocates the result itself, so it is freed once savedCwd_ has
        // its copy.
        char* cwd = ::getcwd(nullptr, 0);
        savedCwd_ = cwd;
        std::free(cwd);
        const char* docs = std::getenv("VARNOK_DOCUMENTS_DIR");
        savedDocs_ = docs != nullptr ? docs : "";
        // Kept apart from the value, because a variable that was unset must be unset again and not
        // set to an empty text.
        hadDocs_ = docs != nullptr;
        home = root / "game";
        docs_ = root / "docs";
        for (const char* f : kGameFolders) std::filesystem::create_directories(home + "/" + f);
        ::setenv("VARNOK_DOCUMENTS_DIR", docs_.c_str(), 1);
        // Slot 0 is taken from the current folder, so this has to come before InitDirectorySlots.
        ASSERT_EQ(::chdir(home.c_str()), 0);
        SetMessageBoxAnswerProvider([this](const MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return kIdOk;
        });
    }
    // Undoes SetUp and Start while the tree still exists: the working directory leaves it here,
    // before the destructor of root deletes it. The error state is reset too, since a fatal error
    // silences later reports.
    void TearDown() override {
        FreeGameFolders();
        FreeDirectoryPaths();
        SetOverrideFolderName("");
        SetMessageBoxAnswerProvider(nullptr);
        ResetErrorStateForTests();
        UnloadResourceLibrary();
        if (::chdir(savedCwd_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << savedCwd_;
        if (hadDocs_) ::setenv("VARNOK_DOCUMENTS_DIR", savedDocs_.c_str(), 1);
        else ::unsetenv("VARNOK_DOCUMENTS_DIR");
    }

    // Slots come first, because the game folder refs are made of slot numbers. It is not part of
    // SetUp, so that a test can place files, remove folders or name an override before the layout
    // is read.
    void Start() {
        InitDirectorySlots();
        InitGameFolders();
    }

    std::string UserFolder() const { return docs_ + "/Varnok Drummoor"; }

    ScopedTempDir root;
    std::string home;
    std::string docs_;
    std::vector<std::string> boxes;

private:
    std::string savedCwd_;
    std::string savedDocs_;
    bool hadDocs_ = false;
};

// A failed lookup marks the test as failed but does not stop it.
std::string RefPath(GameFolder f) {
    std::string out;
    EXPECT_TRUE(GetDirectoryRefPath(&out, GetGameFolderRef(f)));
    return out;
}
}  // namespace

TEST(FileNames, PlainAndSafeRelativeNames) {
    struct Case {
        const char* name;
        bool plain;
        bool safeRelative;
    };
    // A plain name is a single part without separators; a safe relative name may have folders but
    // must not leave its start. Backslashes separate too: a\..\..\x goes one down and two up, so
    // it would end one level above. Two dots count just as a whole part, which is why ..foo
    // passes. Control characters such as newline and 0x7F are refused, while bytes above that, as
    // in \xE9, pass.
    const Case cases[] = {
        {"elements.txt", true, true},
        {"My Save.sav", true, true},
        {"base\\Uniforms.txt", false, true},
        {"Data/Base/x.txt", false, true},
        {"..", false, false},
        {".", false, true},
        {"../x", false, false},
        {"a\\..\\..\\x", false, false},
        {"/etc/passwd", false, false},
        {"\\x", false, false},
        {"", false, false},
        {"a\nb", false, false},
        {"a\x7f", false, false},
        {"..foo", true, true},
        {"\xE9t\xE9.sav", true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsPlainFileName(c.name), c.plain) << c.name;
        EXPECT_EQ(IsSafeRelativeName(c.name), c.safeRelative) << c.name;
    }
    EXPECT_FALSE(IsPlainFileName(nullptr));
}

TEST_F(GameTree, SlotsAreSeededReusedAndLimited) {
    // Start is not used here: the game folders would take slots of their own and upset the exact
    // counts below.
    InitDirectorySlots();
    ASSERT_NE(GetSlotPath(0), nullptr);
    EXPECT_EQ(std::filesystem::path(GetSlotPath(0)), std::filesystem::canonical(home));
    // Slots 0 to 2 are seeded, so 3 is the first free one.
    EXPECT_EQ(FindFreeDirectorySlot(), 3);

    // The current folder is slot 0 itself; a path a slot holds is reused.
    DirectoryRef* a = nullptr;
    ASSERT_EQ(OpenDirectoryRef(nullptr, nullptr, &a), kFileOk);
    EXPECT_EQ(a->slot, 0);
    EXPECT_EQ(a->subSlot, -1);
    DirectoryRef* maps1 = nullptr;
    DirectoryRef* maps2 = nullptr;
    ASSERT_EQ(OpenDirectoryRef(nullptr, (home + "/Maps").c_str(), &maps1), kFileOk);
    // The trailing slash must not make this a different path, or Maps would take a second slot.
    ASSERT_EQ(OpenDirectoryRef(nullptr, (home + "/Maps/").c_str(), &maps2), kFileOk);
    EXPECT_EQ(maps1->slot, maps2->slot);

    DirectoryRef* missing = nullptr;
    EXPECT_EQ(OpenDirectoryRef(a, "NoSuchFolder", &missing), kFileFolderMissing);
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(FindFreeDirectorySlot(), 4);  // the failed open gave its slot back

    // Fill every slot: the next ref cannot be made (code 4) and makes nothing.
    std::vector<DirectoryRef*> refs;
    // Data opened through a parent ref takes a new slot each time, unlike the absolute Maps path
    // above, and that is what fills the table. The loop ends at the first refusal.
    for (;;) {
        DirectoryRef* r = nullptr;
        int code = OpenDirectoryRef(a, "Data", &r);
        if (code != kFileOk) {
            EXPECT_EQ(code, kFileError);
            EXPECT_EQ(r, nullptr);
            break;
        }
        refs.push_back(r);
    }
    EXPECT_EQ(refs.size(), 28u);  // 32 minus the three seeded slots and Maps
    EXPECT_EQ(FindFreeDirectorySlot(), -1);
    for (DirectoryRef* r : refs) FreeDirectorySlot(r);
    FreeDirectorySlot(maps2);  // shares maps1's slot
    FreeDirectorySlot(maps1);
    FreeDirectorySlot(a);      // a seeded slot is never freed
    EXPECT_NE(GetSlotPath(0), nullptr);
    EXPECT_EQ(FindFreeDirectorySlot(), 3);
    // Slot numbers run from 0 to 31; the first number beyond either end gives null.
    EXPECT_EQ(GetSlotPath(32), nullptr);
    EXPECT_EQ(GetSlotPath(-1), nullptr);
}

TEST_F(GameTree, LayoutWithoutOverride) {
    WriteTextFile(home + "/Data/Base/elements.txt", "x");
    Start();
    for (int f = 0; f < kGameFolderCount; ++f) {
        ASSERT_NE(GetGameFolderRef(static_cast<GameFolder>(f)), nullptr) << f;
        EXPECT_EQ(GetGameFolderRef(static_cast<GameFolder>(f))->subSlot, -1) << f;
    }
    // Without an override, kinds 3 to 5 still give a string, an empty one. Null is the answer for
    // a number out of range, such as 6.
    for (int k = 3; k <= 5; ++k) EXPECT_STREQ(GetFolderKindPath(k), "");
    EXPECT_EQ(GetFolderKindPath(6), nullptr);
    // The user folders are made on the first start.
    EXPECT_TRUE(DirectoryExists(UserFolder() + "/Saved Games"));
    EXPECT_TRUE(DirectoryExists(UserFolder() + "/User Scenarios"));
    EXPECT_TRUE(DirectoryExists(UserFolder() + "/Temp"));
    // The layer holds the resolved path of the game folder, so the expected one is made canonical
    // as well; the temporary folder may be reached through a link.
    EXPECT_EQ(RefPath(kGameFolderHelp), std::filesystem::canonical(home).string() + "/Data/HELP");

    std::string found;
    EXPECT_TRUE(FindGameFile(&found, kFolderKindBase, "elements.txt"));
    EXPECT_EQ(found, std::filesystem::canonical(home).string() + "/Data/Base/elements.txt");
    EXPECT_FALSE(FindGameFile(&found, kFolderKindMaps, "elements.txt"));
    EXPECT_FALSE(FindGameFile(&found, 6, "elements.txt"));
    // The path would lead back to the file that was just found, so this fails because of the name
    // and not because the file is absent.
    EXPECT_FALSE(FindGameFile(&found, kFolderKindBase, "../Base/elements.txt"));

    // A second set-up is a programming error and ends the program.
    EXPECT_TRUE(EndsProgramWithFailure([] { InitGameFolders(); }));
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), GetStringRef(31008));
}

// A new player's Saved Games and User Scenarios folders are made with copies
// of the demo files beside the game (DemoSavedGames, DemoUserScenarios; the
// tools' DemoSaves stay where they are); later starts leave them as the
// player keeps them (a deleted demo file does not come back, no file is
// replaced).
TEST_F(GameTree, AFirstStartCopiesTheDemoFilesIntoThePlayersFolders) {
    WriteTextFile(home + "/DemoSavedGames/Village Skirmish", "save");
    WriteTextFile(home + "/DemoSavedGames/River Crossing", "op");
    WriteTextFile(home + "/DemoSaves/Weir Skirmish", "tools");
    WriteTextFile(home + "/DemoUserScenarios/Hill Patrol", "scenario");
    Start();
    const std::string saves = UserFolder() + "/Saved Games/", scenarios = UserFolder() + "/User Scenarios/";
    EXPECT_EQ(ReadTextFile(saves + "Village Skirmish"), "save");
    EXPECT_EQ(ReadTextFile(saves + "River Crossing"), "op");
    EXPECT_EQ(ReadTextFile(scenarios + "Hill Patrol"), "scenario");
    EXPECT_FALSE(FileExists(saves + "Hill Patrol"));
    EXPECT_FALSE(FileExists(saves + "Weir Skirmish"));

    // One copy is deleted and another changed, so that the second start would betray itself by
    // restoring the one or overwriting the other.
    std::filesystem::remove(saves + "Village Skirmish");
    WriteTextFile(scenarios + "Hill Patrol", "mine");
    // InitGameFolders ends the program when the folders are already set up, so a second start must
    // first release the state of the first.
    FreeGameFolders();
    FreeDirectoryPaths();
    Start();
    EXPECT_FALSE(FileExists(saves + "Village Skirmish"));
    EXPECT_EQ(ReadTextFile(scenarios + "Hill Patrol"), "mine");
}

TEST_F(GameTree, OverrideIsSearchedFirstAndTakesNewFiles) {
    WriteTextFile(home + "/Mod/Maps/a.map", "override");
    WriteTextFile(home + "/Maps/a.map", "home");
    WriteTextFile(home + "/Maps/b.map", "home");
    // Has to be set before Start, which looks for the override's folders.
    SetOverrideFolderName("Mod");
    Start();

    std::string found;
    ASSERT_TRUE(FindGameFile(&found, kFolderKindMaps, "a.map"));
    EXPECT_EQ(ReadTextFile(found), "override");
    // The fallback works file by file: Maps exists in the override, yet b.map is still found in
    // the game folder.
    ASSERT_TRUE(FindGameFile(&found, kFolderKindMaps, "b.map"));
    EXPECT_EQ(ReadTextFile(found), "home");
    EXPECT_STRNE(GetFolderKindPath(kFolderKindOverrideMaps), "");

    // Only Maps exists in the override: the other refs have no override slot.
    EXPECT_NE(GetGameFolderRef(kGameFolderMaps)->subSlot, -1);
    EXPECT_EQ(GetGameFolderRef(kGameFolderGraphics)->subSlot, -1);
    EXPECT_EQ(GetGameFolderRef(kGameFolderTemp)->subSlot, -1);

    // A new saved game goes into the user override's Saved Games folder.
    FileRecord* record = nullptr;
    ASSERT_EQ(NewFileRecord(GetGameFolderRef(kGameFolderSavedGames), "new.sav", 1, &record), kFileOk);
    EXPECT_EQ(record->path, UserFolder() + "/Mod/Saved Games/new.sav");
    FreeFileRecord(record);
    // A file that exists only in the main folder is found there.
    WriteTextFile(UserFolder() + "/Saved Games/old.sav", "old");
    ASSERT_EQ(NewFileRecord(GetGameFolderRef(kGameFolderSavedGames), "old.sav", 1, &record), kFileOk);
    EXPECT_EQ(record->path, UserFolder() + "/Saved Games/old.sav");
    FreeFileRecord(record);
    // Names from outside must stay inside the folder.
    EXPECT_EQ(NewFileRecord(GetGameFolderRef(kGameFolderSavedGames), "../../escape", 1, &record), kFileError);
    // The variable still pointed to the record freed above, so null shows that a refused name
    // clears the output.
    EXPECT_EQ(record, nullptr);
}

TEST_F(GameTree, NamesResolveCaseInsensitively) {
    std::filesystem::rename(home + "/Videos", home + "/videos");
    std::filesystem::rename(home + "/Data/HELP", home + "/Data/help");
    WriteTextFile(home + "/Data/Base/Elements.TXT", "x");
    Start();
    // The path comes back in the spelling found on disk, not the one the layer asked for.
    EXPECT_EQ(RefPath(kGameFolderVideos), std::filesystem::canonical(home).string() + "/videos");
    std::string found;
    ASSERT_TRUE(FindGameFile(&found, kFolderKindBase, "elements.txt"));
    // Elements.TXT is 12 characters long, so this compares the file name at the end of the path.
    EXPECT_EQ(found.substr(found.size() - 12), "Elements.TXT");
    // Three things differ from the disk at once: the case of the folder, the case of the file and
    // the separator.
    ASSERT_TRUE(ResolveFilePath(&found, GetGameFolderRef(kGameFolderData), "BASE\\elements.txt"));
    EXPECT_TRUE(FileExists(found));
}

TEST_F(GameTree, MissingFoldersEndTheProgramWithTheirName) {
    struct Case {
        const char* remove;   // folder of the game tree to take away
        const char* overrideName;
        const char* shown;    // the name in the message
    };
    const Case cases[] = {
        {"Data/Ops", "", "Data/Ops"},
        {"Maps", "", "Maps"},
        {"Videos", "", "Videos"},
        {nullptr, "NoSuchMod", "NoSuchMod"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        if (c.remove != nullptr) std::filesystem::remove_all(home + "/" + c.remove);
        SetOverrideFolderName(c.overrideName);
        boxes.clear();
        EXPECT_TRUE(EndsProgramWithFailure([&] { Start(); }));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], FormatStringRef(31125, {c.shown}));
        // Needed between cases: once a fatal error is in progress later reports are silent, and
        // the next case would show no box. The folders that Start had set up before it stopped are
        // released as well, and the removed folder is put back.
        ResetErrorStateForTests();
        FreeGameFolders();
        if (c.remove != nullptr) std::filesystem::create_directories(home + "/" + c.remove);
    }
}

// A folder of the player's that cannot be made is named with the system's
// reason, not called missing. (A file stands in the way: a read-only home
// would not stop a test run as root.)
TEST_F(GameTree, AUserFolderThatCannotBeMadeIsNamedWithTheReason) {
    struct Case {
        std::string blocker;  // a file made where the folder should be
        std::string folder;   // the folder named in the message
    } cases[] = {
        {UserFolder() + "/Temp", UserFolder() + "/Temp"},
        {UserFolder() + "/Saved Games", UserFolder() + "/Saved Games"},
        {UserFolder(), UserFolder()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        // Clears the blocker and the folders left by the case before; WriteTextFile makes the
        // parent folders again.
        std::filesystem::remove_all(docs_);
        WriteTextFile(c.blocker, "in the way");
        boxes.clear();
        EXPECT_TRUE(EndsProgramWithFailure([&] { Start(); }));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "The folder \"" + c.folder + "\" could not be made: Not a directory.");
        ResetErrorStateForTests();
        FreeGameFolders();
    }
}

TEST_F(GameTree, FileRecordCodes) {
    WriteTextFile(home + "/Data/abc.txt", "abcdef");
    Start();
    const DirectoryRef* data = GetGameFolderRef(kGameFolderData);
    FileRecord* r = nullptr;
    ASSERT_EQ(NewFileRecord(data, "abc.txt", 1, &r), kFileOk);
    char buffer[8] = {};
    // Before the record is opened a read gives the general error, while a close has a code of its
    // own.
    EXPECT_EQ(ReadFileRecord(r, buffer, 2), kFileError);  // not open
    EXPECT_EQ(CloseFileRecord(r), kFileNotOpen);
    ASSERT_EQ(OpenFileRecord(r), kFileOk);
    int64_t size = 0;
    EXPECT_EQ(GetFileRecordSize(r, &size), kFileOk);
    EXPECT_EQ(size, 6);
    EXPECT_EQ(ReadFileRecord(r, buffer, 4), kFileOk);
    EXPECT_EQ(std::string(buffer, 4), "abcd");
    // Of six bytes four are read, so a request for four more fails although two remain. The same
    // request after that is at the end and gets the end-of-file code.
    EXPECT_EQ(ReadFileRecord(r, buffer, 4), kFileError);  // only two were left
    EXPECT_EQ(ReadFileRecord(r, buffer, 4), kFileEndOfFile);
    // The offset counts from the start of the file: 1 followed by a read of two gives "bc".
    EXPECT_EQ(SeekFileRecord(r, 1), kFileOk);
    EXPECT_EQ(ReadFileRecord(r, buffer, 2), kFileOk);
    EXPECT_EQ(std::string(buffer, 2), "bc");
    EXPECT_EQ(SeekFileRecord(r, -1), kFileError);

    // Copy onto a read-only destination: it is replaced.
    FileRecord* dst = nullptr;
    WriteTextFile(home + "/Data/copy.txt", "old");
    ASSERT_EQ(::chmod((home + "/Data/copy.txt").c_str(), 0444), 0);
    ASSERT_EQ(NewFileRecord(data, "copy.txt", 1, &dst), kFileOk);
    // The source was last read up to offset 3, yet the copy holds all six bytes, so copying does
    // not depend on the read position.
    EXPECT_EQ(CopyFileRecord(r, dst), kFileOk);
    EXPECT_EQ(ReadTextFile(home + "/Data/copy.txt"), "abcdef");

    bool exists = false;
    EXPECT_EQ(CheckFileRecordExists(dst, &exists), kFileOk);
    EXPECT_TRUE(exists);
    EXPECT_EQ(DeleteFileRecordFile(dst), kFileOk);
    // A missing file is reported twice over, by the code and by setting exists, which was true
    // until now, back to false.
    EXPECT_EQ(CheckFileRecordExists(dst, &exists), kFileError);
    EXPECT_FALSE(exists);
    EXPECT_EQ(DeleteFileRecordFile(dst), kFileNoSuchFile);
    EXPECT_EQ(CopyFileRecord(dst, r), kFileNoSuchFile);  // the source is gone
    FreeFileRecord(dst);
    EXPECT_EQ(DeleteFileRecordFile(r), kFileOk);  // closes first
    EXPECT_EQ(r->state, kFileRecordClosed);
    FreeFileRecord(r);
}

TEST(FileLayer, OverLongPathsAreRefused) {
    InitDirectorySlots();
    DirectoryRef* home = nullptr;
    ASSERT_EQ(OpenDirectoryRef(nullptr, nullptr, &home), kFileOk);
    // The name alone has the full maximum length, so joined to any folder it is too long.
    std::string longName(kMaxPathLength, 'a');
    FileRecord* r = nullptr;
    EXPECT_EQ(NewFileRecord(home, longName.c_str(), 1, &r), kFileError);
    DirectoryRef* sub = nullptr;
    EXPECT_EQ(OpenDirectoryRef(home, longName.c_str(), &sub), kFileError);
    FreeDirectorySlot(home);
    FreeDirectoryPaths();
}

// Needs no folder tree, just the string table for the warning's text and a record of the boxes
// shown.
class FWriteRetryTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error)) << error;
        SetMessageBoxAnswerProvider([this](const MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return kIdOk;
        });
    }
    void TearDown() override {
        SetMessageBoxAnswerProvider(nullptr);
        ResetErrorStateForTests();
        // Put back to 0 so that a failure code set while a test ends the program does not outlive
        // that test.
        SetExitCode(0);
        UnloadResourceLibrary();
    }
    std::vector<std::string> boxes;
};

TEST_F(FWriteRetryTest, RetriesAfterAWarningAndNeverWritesTwice) {
    // A full pipe fails the first write; the warning's OK empties it, so the
    // retry succeeds. Every byte must arrive exactly once.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // On a blocking pipe the fill loop below would wait for ever once the pipe is full; like this
    // the write fails and the loop ends.
    ASSERT_EQ(::fcntl(fds[1], F_SETFL, O_NONBLOCK), 0);
    const std::string filler(512, 'f');
    while (::write(fds[1], filler.data(), filler.size()) > 0) {
    }
    std::string received;
    // The read end is made non-blocking as well, so that read returns when the pipe is empty
    // although the write end is still open.
    auto drain = [&] {
        char chunk[4096];
        ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
        ssize_t n;
        while ((n = ::read(fds[0], chunk, sizeof chunk)) > 0) received.append(chunk, static_cast<size_t>(n));
    };
    SetMessageBoxAnswerProvider([&](const MessageBoxRequest& r) {
        boxes.push_back(r.text);
        drain();
        return kIdOk;
    });
    // The stream takes over the write end and fclose closes it, which leaves just the read end to
    // close by hand.
    FILE* f = ::fdopen(fds[1], "w");
    ASSERT_NE(f, nullptr);
    // Without a buffer the bytes go to the pipe during the call. With one, they would wait in the
    // stream and the failure would come at a later flush.
    std::setvbuf(f, nullptr, _IONBF, 0);
    const char data[] = "0123456789ab";
    // Three items of 4 bytes make the 12 bytes of text; the result counts items, not bytes.
    EXPECT_EQ(FWriteRetry(data, 4, 3, f), 3u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], GetStringRef(28804));
    std::fclose(f);
    drain();
    ::close(fds[0]);
    ASSERT_GE(received.size(), 12u);
    EXPECT_EQ(received.substr(received.size() - 12), "0123456789ab");
    // The filler must run right up to the last 12 bytes. Had the text been written twice, the
    // first character other than f would stand at size minus 24.
    EXPECT_EQ(received.find_first_not_of('f'), received.size() - 12);
}

TEST_F(FWriteRetryTest, AFullDiskEndsTheProgramAfterTwoWarnings) {
    // This device refuses writes as a full disk does, so no retry can succeed.
    FILE* f = std::fopen("/dev/full", "w");
    if (f == nullptr) GTEST_SKIP() << "no /dev/full";
    std::setvbuf(f, nullptr, _IONBF, 0);
    const char data[] = "save game bytes";
    // sizeof counts the closing zero of the text too, which does not matter here as nothing gets
    // written.
    EXPECT_TRUE(EndsProgramWithFailure([&] { FWriteRetry(data, 1, sizeof data, f); }));
    EXPECT_EQ(boxes.size(), 2u);
    std::fclose(f);
}

// A file that cannot be opened before the string table is loaded is still
// named, in the built-in text; with the table, its own text.
TEST(FileLayer, AFileOpenErrorNamesTheFileWithOrWithoutTheStringTable) {
    std::vector<MessageBoxRequest> boxes;
    SetMessageBoxAnswerProvider([&](const MessageBoxRequest& r) {
        boxes.push_back(r);
        return kIdOk;
    });
    // An earlier test in the same process may have loaded the table, so the state without it is
    // forced here.
    UnloadResourceLibrary();
    EXPECT_TRUE(EndsProgramWithFailure([] { FOpenChecked("/no/such/Campaign.txt", "r", true); }));
    std::string error;
    ASSERT_TRUE(LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error)) << error;
    EXPECT_TRUE(EndsProgramWithFailure([] { FOpenChecked("/no/such/Nations.txt", "r", true); }));
    // The provider refers to the local list of boxes and must go before that does. The clean-up
    // also stands ahead of the size check, which leaves the test at once when it fails.
    SetMessageBoxAnswerProvider(nullptr);
    ResetErrorStateForTests();
    SetExitCode(0);
    UnloadResourceLibrary();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "The file /no/such/Campaign.txt could not be opened.");
    EXPECT_EQ(boxes[0].caption, "File error");
    EXPECT_EQ(boxes[1].text, "The file /no/such/Nations.txt could not be opened.");
}
