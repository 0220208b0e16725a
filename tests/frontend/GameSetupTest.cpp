// The game set-up record: its fill from the settings, the difficulty table,
// the handicap score, the round trip through a saved game's parameter block,
// and the settings StoreOptions writes.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "../core/FilesTestSupport.h"
#include "core/ResourceLibrary.h"
#include "core/Settings.h"
#include "frontend/GameSetup.h"
#include "platform/msgbox.h"

namespace {

// Gives each test its own settings folder and loads the resource library afresh, so a value counts
// as stored only if the test itself wrote it.
class GameSetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error)) << error;
        // Any message box is answered OK at once, so none can hold up the run.
        SetMessageBoxAnswerProvider([](const MessageBoxRequest&) { return kIdOk; });
        CloseRegistryKey();
        ResetSettingsForTests();
        CheckRegistryKeyIn(dir.path());
    }
    void TearDown() override {
        CloseRegistryKey();
        ResetSettingsForTests();
        SetMessageBoxAnswerProvider(nullptr);
        UnloadResourceLibrary();
    }
    ScopedTempDir dir;
};

// Levels 0 to 2 share out strengths seen from the local side: level 0 gives it 4 and the other 0,
// level 1 gives 2 each, level 2 gives it 0 and the other 4. For side 1 the same pairs are swapped,
// so level 0 gives strength[0] = 0 and strength[1] = 4.
TEST_F(GameSetupTest, DifficultyGivesTheLocalSideTheFirstStrength) {
    struct Case {
        uint8_t side;
        int32_t level;
        int32_t s0, s1;
    } cases[] = {
        {0, 0, 4, 0}, {0, 1, 2, 2}, {0, 2, 0, 4},
        {1, 0, 0, 4}, {1, 1, 2, 2}, {1, 2, 4, 0},
        {0, 3, 7, 9},  // level 3 leaves the strengths
        {1, 3, 7, 9},
        {0, 5, 5, 5},  // any other level: (level, level)
        {1, -2, -2, -2},
    };
    for (const Case& c : cases) {
        GameSetup s;
        s.side = c.side;
        // 7 and 9 appear in no other row's result, so finding them after level 3 proves that
        // nothing was written.
        s.options.strength[0] = 7;
        s.options.strength[1] = 9;
        s.SetDifficulty(c.level);
        EXPECT_EQ(s.difficulty, c.level);
        EXPECT_EQ(s.options.strength[0], c.s0) << int(c.side) << "/" << c.level;
        EXPECT_EQ(s.options.strength[1], c.s1) << int(c.side) << "/" << c.level;
    }
}

// A side starts at 100 and loses points for each handicap. The four flags set for side 1 cost 80
// together and leave 20, with fear adding nothing. For side 0, obey alone costs 25 and leaves 75,
// again despite fear.
TEST_F(GameSetupTest, HandicapScoreLeavesFearOut) {
    GameSetup s;
    EXPECT_EQ(s.HandicapScore(0), 100);
    s.options.seeEnemy[1] = s.options.fullInfo[1] = s.options.obey[1] = s.options.initiative[1] = 1;
    s.options.fear[1] = 1;
    EXPECT_EQ(s.HandicapScore(1), 20);
    EXPECT_EQ(s.HandicapScore(0), 100);
    s.options.fear[0] = 1;
    s.options.obey[0] = 1;
    EXPECT_EQ(s.HandicapScore(0), 75);
}

// Contrasts the two ways of reading settings: InitFromSettings also clears the names, the view
// flags and the network flag, while ReloadOptions refreshes side and options and leaves those
// alone.
TEST_F(GameSetupTest, FillFromSettings) {
    SetSetting(kSetPlayerSide, -1);
    SetSetting(kSetDiffLevel, 0);
    // Level 0 would give side 0 the strengths 4 and 0, so reading 1 and 3 shows which source wins.
    // Keys ending in O go to index 0 and those ending in P to index 1.
    SetSetting(kSetStrengthO, 1);
    SetSetting(kSetStrengthP, 3);
    SetSetting(kSetTimerVal, 27000);
    // The two morale settings differ on purpose, so the value read tells which key the game kind
    // selected.
    SetSetting(kSetEndBatMor, 1);
    SetSetting(kSetEndCampMor, 0);
    SetSetting(kSetFearP, 1);
    SetSetting(kSetObeyO, 1);
    SetSettingText(kSetPlayerName, "Sergeant");

    GameSetup s;
    // Stale values put in before the fill, to show that it really clears them.
    s.networkGame = 1;
    s.viewFlags[3] = 5;
    std::strcpy(s.fileName, "kept.sav");
    std::strcpy(s.opponentName, "Other");
    s.InitFromSettings();
    EXPECT_EQ(s.side, 0) << "PlayerSide -1 leaves the side of a fresh record";
    EXPECT_EQ(s.networkGame, 0);
    EXPECT_EQ(s.difficulty, 0);
    EXPECT_EQ(s.options.strength[0], 1) << "the strength settings win over the difficulty";
    EXPECT_EQ(s.options.strength[1], 3);
    EXPECT_EQ(s.options.timerValue, 27000);
    EXPECT_EQ(s.options.endMorale, 0) << "game kind 0 reads EndCampMor";
    EXPECT_EQ(s.options.fear[1], 1);
    EXPECT_EQ(s.options.obey[0], 1);
    EXPECT_EQ(s.options.obey[1], 0);
    EXPECT_EQ(s.phaseFlag, 1);
    EXPECT_STREQ(s.playerName, "Sergeant");
    EXPECT_STREQ(s.opponentName, "");
    EXPECT_STREQ(s.fileName, "");
    EXPECT_EQ(s.viewFlags[3], 0);

    SetSetting(kSetPlayerSide, 1);
    // These values differ from what InitFromSettings leaves (network 0, phaseFlag 1, empty names),
    // so a reload that did a full fill would be noticed.
    s.gameKind = 1;
    s.networkGame = 1;
    s.phaseFlag = 0;
    s.zoomFlag = 1;
    s.viewFlags[2] = 4;
    std::strcpy(s.fileName, "kept.sav");
    std::strcpy(s.opponentName, "Other");
    s.ReloadOptions();
    EXPECT_EQ(s.side, 1);
    EXPECT_EQ(s.options.endMorale, 1) << "game kind 1 reads EndBatMor";
    EXPECT_EQ(s.networkGame, 1);
    EXPECT_EQ(s.phaseFlag, 0);
    EXPECT_EQ(s.zoomFlag, 1);
    EXPECT_EQ(s.viewFlags[2], 4);
    EXPECT_STREQ(s.fileName, "kept.sav");
    EXPECT_STREQ(s.opponentName, "Other");
}

TEST_F(GameSetupTest, PlayerNameIsCutAndNullEmptiesIt) {
    GameSetup s;
    // Forty characters go in and 31 stay, followed by the terminating null.
    s.SetPlayerName("0123456789012345678901234567890123456789");
    EXPECT_STREQ(s.playerName, "0123456789012345678901234567890");
    s.SetPlayerName(nullptr);
    EXPECT_STREQ(s.playerName, "");
}

TEST_F(GameSetupTest, ExportThenImportRestoresAllButTheNetworkFlag) {
    // Fields get values other than their defaults where possible, since a field left at its
    // default would pass even if the round trip lost it.
    GameSetup a;
    a.side = 1;
    a.networkGame = 1;
    a.gameKind = 3;
    a.difficulty = 2;
    a.options.strength[0] = 4;
    a.options.strength[1] = 1;
    a.options.seeEnemy[0] = 1;
    a.options.fullInfo[1] = 1;
    a.options.obey[0] = 1;
    a.options.fear[1] = 1;
    a.options.initiative[0] = 1;
    a.options.endDeath = 1;
    a.options.endTimer = 1;
    a.options.endSuddenDeath = 1;
    a.options.endSuddenDeathWarn = 1;
    a.options.endMorale = 1;
    a.options.spare = 9;
    a.options.timerValue = 36000;
    GameParams p;
    // Non-zero counters, to tell those that the export clears from the one it leaves.
    p.turnOfDay = 3;
    p.turnsElapsed = 11;
    p.dayCount = 4;
    EXPECT_EQ(a.ExportParams(&p), &p);
    EXPECT_EQ(p.localSide, 1);
    EXPECT_EQ(p.network, 1);
    EXPECT_EQ(p.gameKind, 3);
    EXPECT_EQ(p.turnOfDay, 0);
    EXPECT_EQ(p.turnsElapsed, 0);
    EXPECT_EQ(p.dayCount, 4) << "only the last two counters are cleared";

    GameSetup b;
    // The block carries network = 1 from the export, so a 0 after the import shows that the flag
    // is not taken over.
    b.networkGame = 0;
    b.ImportParams(&p);
    EXPECT_EQ(b.networkGame, 0);
    EXPECT_EQ(b.side, 1);
    EXPECT_EQ(b.gameKind, 3);
    EXPECT_EQ(b.difficulty, 2);
    // Compares the whole options block as bytes, so a new option is covered here too, provided it
    // is given a distinct value above.
    EXPECT_EQ(0, std::memcmp(&b.options, &a.options, sizeof a.options));
}

TEST_F(GameSetupTest, StoreOptionsWritesExactlyItsKeys) {
    GameSetup s;
    s.gameKind = 1;
    s.options.strength[0] = 3;
    s.options.strength[1] = 1;
    s.options.seeEnemy[0] = 1;
    s.options.fear[0] = 1;
    s.options.endMorale = 1;
    s.options.timerValue = 18000;
    // A second argument of 0 takes over the side in the record but stores nothing.
    s.StoreOptions(1, 0);
    EXPECT_EQ(s.side, 1);
    for (int i = 0; i < SettingCount(); ++i) EXPECT_FALSE(IsSettingStored(SettingAt(i).key)) << "no write";

    s.StoreOptions(-1, 1);
    EXPECT_EQ(s.side, 1) << "-1 keeps the side";
    // The player side is missing because -1 was passed, and EndCampMor because game kind 1 uses
    // EndBatMor. The fear keys are missing although fear[0] is set, so StoreOptions does not save
    // that option.
    const std::set<int> written = {kSetStrengthP, kSetStrengthO, kSetSeeEnemyP, kSetFullInfoP, kSetObeyP,
                                   kSetInitiativeP, kSetSeeEnemyO, kSetFullInfoO, kSetObeyO, kSetInitiativeO,
                                   kSetEndTimer, kSetEndSDeath, kSetEndSDWarn, kSetEndBatMor, kSetTimerVal};
    // Walks the full settings table, so both a missing write and an extra one fail, each under the
    // setting's name.
    for (int i = 0; i < SettingCount(); ++i) {
        const int key = SettingAt(i).key;
        EXPECT_EQ(IsSettingStored(key), written.count(key) == 1) << SettingAt(i).name;
    }
    EXPECT_EQ(GetSetting(kSetStrengthO), 3);
    EXPECT_EQ(GetSetting(kSetStrengthP), 1);
    EXPECT_EQ(GetSetting(kSetSeeEnemyO), 1);
    EXPECT_EQ(GetSetting(kSetEndBatMor), 1);
    EXPECT_EQ(GetSetting(kSetTimerVal), 18000);

    // Drops what the first half stored; otherwise EndBatMor, written there, would still count as
    // stored at the end.
    ResetSettingsForTests();
    s.gameKind = 2;
    SetSetting(kSetPlayerSide, 1);
    ResetSettingsForTests();
    // A side of 0 is a real value, unlike -1, so this time the player side is written as well.
    s.StoreOptions(0, 1);
    EXPECT_TRUE(IsSettingStored(kSetPlayerSide));
    EXPECT_EQ(GetSetting(kSetPlayerSide), 0);
    EXPECT_TRUE(IsSettingStored(kSetEndCampMor)) << "other kinds write EndCampMor";
    EXPECT_FALSE(IsSettingStored(kSetEndBatMor));
}

}  // namespace
