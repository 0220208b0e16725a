#pragma once
// Shared pieces of the campaign data tests: streams over literal text, the
// capture of fatal data errors, and a fixture that starts from the built demo
// game folder with its data loaded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Errors.h"
#include "core/FileLayer.h"
#include "core/ResourceLibrary.h"
#include "app/LoadGameData.h"
#include "state/CampaignData.h"
#include "state/Forces.h"
#include "platform/msgbox.h"
#include "platform/process.h"

// The soldiers held in a force's formation trees (rosters and reserves,
// dissolved formations included); not those lent to battle groups.
inline int SoldiersInForceTrees(const CampaignForce& force) {
    int n = 0;
    std::function<void(const FormationNode&)> walk = [&](const FormationNode& f) {
        if (f.roster) n += f.roster->SoldierCount();
        if (f.reserve) n += f.reserve->SoldierCount();
        for (const auto& c : f.children)
            if (c) walk(*c);
        for (const auto& c : f.inactiveChildren)
            if (c) walk(*c);
    };
    for (const auto& t : force.trees)
        if (t) walk(*t);
    return n;
}

struct FileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};
using ScopedStream = std::unique_ptr<FILE, FileCloser>;

// A read stream over a copy of text (the copy lives as long as the stream).
inline ScopedStream TextStream(const std::string& text) {
    FILE* f = std::tmpfile();
    if (f) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::rewind(f);
    }
    return ScopedStream(f);
}

// Runs code that must stop with a fatal error; returns the text of the box,
// or "<no fatal error>" when the code returned normally.
template <typename F>
std::string FatalTextOf(F&& f) {
    std::string text = "<no fatal error>";
    SetMessageBoxAnswerProvider([&text](const MessageBoxRequest& r) {
        text = r.text;
        return kIdOk;
    });
    try {
        f();
    } catch (const ProcessExitRequest&) {
    }
    SetMessageBoxAnswerProvider(nullptr);
    ResetErrorStateForTests();
    return text;
}

// The built game folder made current, its folders laid out, the resource
// file and the whole demo data set loaded (through the start-up's LoadGameData).
// Each test gets a documents folder of its own (and so its own "Temp",
// "Saved Games" and "User Scenarios"): ctest runs the tests as parallel
// processes, which must not share the files they write.
class DemoGameData : public ::testing::Test {
protected:
    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        documents_ = std::filesystem::temp_directory_path() /
                     ("varnok-docs-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
                      std::to_string(::getpid()));
        std::filesystem::remove_all(documents_);
        std::filesystem::create_directories(documents_);
        if (const char* docs = std::getenv("VARNOK_DOCUMENTS_DIR")) {
            hadDocuments_ = true;
            savedDocuments_ = docs;
        }
        ::setenv("VARNOK_DOCUMENTS_DIR", documents_.c_str(), 1);
        std::string error;
        ASSERT_TRUE(LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error)) << error;
        char* cwd = ::getcwd(nullptr, 0);
        savedCwd_ = cwd;
        std::free(cwd);
        ASSERT_EQ(::chdir(VARNOK_GAME_DIR), 0);
        SetMessageBoxAnswerProvider([this](const MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return kIdOk;
        });
        InitDirectorySlots();
        InitGameFolders();
        try {
            loadResult = LoadGameData();
        } catch (const ProcessExitRequest&) {
            loadResult = -2;
        }
    }
    void TearDown() override {
        FreeBattleTables();
        FreeGameFolders();
        FreeDirectoryPaths();
        SetMessageBoxAnswerProvider(nullptr);
        ResetErrorStateForTests();
        UnloadResourceLibrary();
        if (::chdir(savedCwd_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << savedCwd_;
        if (hadDocuments_) ::setenv("VARNOK_DOCUMENTS_DIR", savedDocuments_.c_str(), 1);
        else ::unsetenv("VARNOK_DOCUMENTS_DIR");
        std::error_code ignored;
        std::filesystem::remove_all(documents_, ignored);
    }

    // The test's own documents folder.
    const std::filesystem::path& Documents() const { return documents_; }

    int loadResult = 0;
    std::vector<std::string> boxes;

private:
    std::string savedCwd_;
    std::filesystem::path documents_;
    bool hadDocuments_ = false;
    std::string savedDocuments_;
};
