// The start of a boot-camp lesson and the restoring at its end, on the built
// demo game folder: what is set aside comes back as it was, and a start that
// stops early (a lesson table or a mission missing) leaves everything as it
// was.
#include "frontend/LessonStart.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../state/CampaignTestSupport.h"
#include "battle/view/lesson/LessonRunner.h"
#include "state/BattleGroupTables.h"
#include "state/ForcePoolTable.h"
#include "state/GameStateHolder.h"
#include "state/UnitStructure.h"
#include "core/Settings.h"
#include "frontend/GameSetup.h"
#include "ui/ScreenManager.h"

namespace {

namespace fs = std::filesystem;

class LessonStartTest : public DemoGameData {
protected:
    void SetUp() override {
        DemoGameData::SetUp();
        ASSERT_EQ(loadResult, 1);
        ResetSettingsForTests();
        CheckRegistryKeyIn((Documents() / "settings").string());
        s = CreateGameSetup();
        s->gameKind = 2;
        s->networkGame = 0;
        s->side = 1;
        s->SetDifficulty(3);
        GameOptionBlock& o = s->options;
        o.strength[0] = 4;
        o.strength[1] = 1;
        o.seeEnemy[0] = 1;
        o.fullInfo[1] = 1;
        o.obey[0] = 1;
        o.initiative[1] = 1;
        o.fear[0] = 1;
        o.endDeath = 0;
        o.endMorale = 1;
        o.endTimer = 1;
        o.endSuddenDeath = 1;
        o.endSuddenDeathWarn = 1;
        SetSetting(kSetPlayerSide, 1);
        SetSetting(kSetEndBatMor, 0);
        SetSetting(kSetEndDeath, 1);
        SetSetting(kSetEndTimer, 0);
        SetSetting(kSetEndSDeath, 1);
        SetSetting(kSetEndSDWarn, 0);
        before = *s;
        groups = gBGTable.Count();
        pools = gForcePoolTable.Count();
        structures = gUnitStructureTable;
        mode = GetScreenMode();
    }
    void TearDown() override {
        if (LessonOptionsHeld()) RestoreLessonOptions();
        GameStateHolder::Free();
        FreeGameSetup();
        ResetSettingsForTests();
        if (!scratch.empty()) {
            FreeGameFolders();
            std::error_code ignored;
            fs::remove_all(scratch, ignored);
        }
        DemoGameData::TearDown();
    }
    // The game folder again as a scratch copy of links whose boot-camp folder
    // lacks one file (written with `text` instead when that is given).
    void WithoutBootCampFile(const std::string& missing, const char* text = nullptr) {
        const fs::path game = fs::current_path();
        scratch = Documents() / "game";
        fs::create_directories(scratch / "Data" / "Bootcamp");
        for (const auto& e : fs::directory_iterator(game))
            if (e.path().filename() != "Data") fs::create_symlink(e.path(), scratch / e.path().filename());
        for (const auto& e : fs::directory_iterator(game / "Data"))
            if (e.path().filename() != "Bootcamp") fs::create_symlink(e.path(), scratch / "Data" / e.path().filename());
        for (const auto& e : fs::directory_iterator(game / "Data" / "Bootcamp"))
            if (e.path().filename() != missing)
                fs::create_symlink(e.path(), scratch / "Data" / "Bootcamp" / e.path().filename());
        if (text != nullptr) {
            FILE* f = std::fopen((scratch / "Data" / "Bootcamp" / missing).c_str(), "w");
            ASSERT_NE(f, nullptr);
            std::fputs(text, f);
            std::fclose(f);
        }
        FreeGameFolders();
        ASSERT_EQ(::chdir(scratch.c_str()), 0);
        InitGameFolders();
    }
    void ExpectAsBefore() {
        const GameOptionBlock& o = s->options;
        const GameOptionBlock& b = before.options;
        for (int side = 0; side < 2; ++side) {
            EXPECT_EQ(o.seeEnemy[side], b.seeEnemy[side]);
            EXPECT_EQ(o.fullInfo[side], b.fullInfo[side]);
            EXPECT_EQ(o.obey[side], b.obey[side]);
            EXPECT_EQ(o.initiative[side], b.initiative[side]);
            EXPECT_EQ(o.fear[side], b.fear[side]);
            EXPECT_EQ(o.strength[side], b.strength[side]);
        }
        EXPECT_EQ(s->difficulty, 3);
        EXPECT_EQ(lesson::CurrentLessonIndex(), -1);
        EXPECT_FALSE(LessonOptionsHeld());
        EXPECT_EQ(gBGTable.Count(), groups);
        EXPECT_EQ(gForcePoolTable.Count(), pools);
        EXPECT_EQ(gUnitStructureTable, structures);
    }

    GameSetup* s = nullptr;
    GameSetup before;
    int groups = 0, pools = 0;
    UnitStructureTable* structures = nullptr;
    int mode = 0;
    fs::path scratch;
};

TEST_F(LessonStartTest, StartAndRestoreRoundTrip) {
    s->networkGame = 1;
    ASSERT_TRUE(StartLesson(2));
    EXPECT_EQ(GetScreenMode(), 13);
    EXPECT_EQ(s->networkGame, 0);
    const GameOptionBlock& o = s->options;
    for (int side = 0; side < 2; ++side) {
        EXPECT_EQ(o.seeEnemy[side] | o.fullInfo[side] | o.obey[side] | o.initiative[side], 0);
    }
    EXPECT_EQ(o.fear[0], 1);  // not one of the lesson's bytes
    EXPECT_EQ(s->difficulty, 1);
    EXPECT_EQ(o.strength[0], 2);
    EXPECT_EQ(o.strength[1], 2);
    EXPECT_EQ(o.endDeath, 1);
    EXPECT_EQ(o.endMorale, 0);
    EXPECT_EQ(o.endTimer, 0);
    EXPECT_EQ(o.endSuddenDeath, 0);
    EXPECT_EQ(o.endSuddenDeathWarn, 0);
    EXPECT_EQ(s->gameKind, 4);
    EXPECT_EQ(s->side, 0);
    EXPECT_EQ(GetSetting(kSetPlayerSide), 1);  // the settings are not written
    EXPECT_EQ(lesson::CurrentLessonIndex(), 2);
    EXPECT_TRUE(LessonOptionsHeld());
    ASSERT_NE(GameStateHolder::Current(), nullptr);
    EXPECT_EQ(GameStateHolder::Current()->campaign.params.gameKind, 4);
    EXPECT_EQ(gBGTable.Count(), 2);  // the lesson's two battle groups
    EXPECT_EQ(gForcePoolTable.Count(), 2);
    ASSERT_NE(gUnitStructureTable, nullptr);
    EXPECT_NE(gUnitStructureTable, structures);
    EXPECT_EQ(gUnitStructureTable->Count(), 4);

    RestoreLessonOptions();
    ExpectAsBefore();
    EXPECT_EQ(GameStateHolder::Current(), nullptr);  // freed before the tables went back
    // The end options and the side come from the settings.
    EXPECT_EQ(o.endMorale, 0);
    EXPECT_EQ(o.endDeath, 1);
    EXPECT_EQ(o.endTimer, 0);
    EXPECT_EQ(o.endSuddenDeath, 1);
    EXPECT_EQ(o.endSuddenDeathWarn, 0);
    EXPECT_EQ(s->side, 1);

    // A second lesson in the same run reads the tables again.
    ASSERT_TRUE(StartLesson(0));
    EXPECT_EQ(gBGTable.Count(), 2);
    EXPECT_EQ(gUnitStructureTable->Count(), 4);
}

TEST_F(LessonStartTest, NumbersOutsideTheLessonsDoNothing) {
    EXPECT_FALSE(StartLesson(-1));
    EXPECT_FALSE(StartLesson(5));
    ExpectAsBefore();
    EXPECT_EQ(s->options.endMorale, 1);
    EXPECT_EQ(s->side, 1);
}

// An early stop puts every value back exactly, also those a completed lesson
// takes from the settings.
TEST_F(LessonStartTest, EarlyStopLeavesEverythingAsItWas) {
    for (const char* missing : {"bootBGs.txt", "bootFPs.txt", "bootUnitStructure.txt", "Lesson 4"}) {
        SCOPED_TRACE(missing);
        WithoutBootCampFile(missing);
        EXPECT_FALSE(StartLesson(3));
        ExpectAsBefore();
        const GameOptionBlock& o = s->options;
        EXPECT_EQ(o.endDeath, 0);
        EXPECT_EQ(o.endMorale, 1);
        EXPECT_EQ(o.endTimer, 1);
        EXPECT_EQ(o.endSuddenDeath, 1);
        EXPECT_EQ(o.endSuddenDeathWarn, 1);
        EXPECT_EQ(s->side, 1);
        EXPECT_EQ(s->gameKind, 2);
        EXPECT_EQ(GameStateHolder::Current(), nullptr);
        EXPECT_EQ(GetScreenMode(), mode);
        FreeGameFolders();
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
        ASSERT_EQ(::chdir(VARNOK_GAME_DIR), 0);
        InitGameFolders();
        scratch.clear();
    }
}

// A mission that is there but does not load stops the start as a missing
// one does (the player is told), and the game that was loaded stays.
TEST_F(LessonStartTest, AMissionThatDoesNotLoadKeepsThePreviousGame) {
    GameState* previous = GameStateHolder::CreateNew();
    ASSERT_NE(previous, nullptr);
    previous->campaign.params.gameKind = 2;
    WithoutBootCampFile("Lesson 2", "not a scenario\n");
    bool started = true;
    const std::string text = FatalTextOf([&] { started = StartLesson(1); });
    EXPECT_FALSE(started);
    EXPECT_NE(text.find("Lesson 2 could not be started"), std::string::npos) << text;
    ExpectAsBefore();
    EXPECT_EQ(s->options.endDeath, 0);
    EXPECT_EQ(s->options.endMorale, 1);
    EXPECT_EQ(s->side, 1);
    EXPECT_EQ(s->gameKind, 2);
    EXPECT_EQ(GetScreenMode(), mode);
    EXPECT_EQ(GameStateHolder::Current(), previous);
    EXPECT_EQ(previous->campaign.params.gameKind, 2);
}

// Quitting during a lesson: the shutdown frees the unit-structure table in
// use, which is the lesson's, and the program then ends with nothing freed
// twice.
TEST_F(LessonStartTest, QuittingDuringALessonEndsCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (!StartLesson(0)) std::exit(2);
            FreeUnitStructureTable();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
