/*
 * Takes the settings through whole program starts, with a temporary folder as their home and fake
 * display, keyboard and sound hooks. A test typically changes a setting or edits settings.json,
 * starts the program again, then checks both the values in memory and what was written back.
 * Settings, registry key, error state and resources are global, so the fixture sets them up and
 * clears them around each test. The last test works on the registry layer directly, without the
 * settings table.
 */
#include "core/Settings.h"

#include <gtest/gtest.h>
#include <json/json.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "FilesTestSupport.h"
#include "core/AppServices.h"
#include "core/Errors.h"
#include "core/ResourceLibrary.h"
#include "platform/msgbox.h"

namespace {
// What the start-up asked of the display, keyboard, set-up record and sound.
struct FakeStartup {
    // Static because the hooks are static functions with no object to read from; a test sets these
    // before it calls StartProgram.
    static inline int modeWidth = 1280, modeHeight = 1024;  // the one mode the adapter offers
    static inline bool ctrl = false;
    static inline int setups = 0, soundTests = 0;
    static bool Find(int w, int h) { return w == modeWidth && h == modeHeight; }
    static bool Best(int* w, int* h) {
        *w = modeWidth;
        *h = modeHeight;
        return true;
    }
    static bool Ctrl() { return ctrl; }
    static void Setup() { ++setups; }
    static void Sound() { ++soundTests; }
    static SettingsStartupHooks Hooks() { return {Find, Best, Ctrl, Setup, Sound}; }
    // Statics outlive a test, so SetUp calls this. Called between two starts, it makes the
    // counters tell of the second start alone.
    static void Reset() {
        modeWidth = 1280;
        modeHeight = 1024;
        ctrl = false;
        setups = soundTests = 0;
    }
};

class SettingsTest : public ::testing::Test {
protected:
    // The resource file comes first because expected box texts are looked up in it. The folder is
    // only named here, not created, so that a test can watch the first start make it.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error)) << error;
        // The provider keeps a pointer to this fixture, so TearDown has to remove it before the
        // fixture is gone.
        SetMessageBoxAnswerProvider([this](const MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return kIdOk;
        });
        FakeStartup::Reset();
        folder = dir / "Quellmark Games/Varnok Drummoor";
        file = folder + "/settings.json";
    }
    void TearDown() override {
        CloseRegistryKey();
        ResetSettingsForTests();
        SetMessageBoxAnswerProvider(nullptr);
        ResetErrorStateForTests();
        SetExitCode(0);
        UnloadResourceLibrary();
    }

    // A start of the program: a fresh table, the key, the start-up sequence.
    void StartProgram() {
        // Closing the key and resetting the table first forces the values to come from the disk,
        // not from memory. The key is opened on the folder before the start-up sequence, which
        // reads and writes through it.
        CloseRegistryKey();
        ResetSettingsForTests();
        CheckRegistryKeyIn(folder);
        InitSettingsWith(FakeStartup::Hooks());
    }

    // Parses the file anew on each call, so it shows what has really reached the disk. It uses
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    Json::Value FileJson() {
        Json::Value root;
        std::istringstream in(ReadTextFile(file));
        Json::CharReaderBuilder b;
        std::string errs;
        EXPECT_TRUE(Json::parseFromStream(b, in, &root, &errs)) << errs;
        return root;
    }

    ScopedTempDir dir;
    std::string folder;
    std::string file;
    std::vector<std::string> boxes;
};

// Gives the nine permission bits, or 0 when the path cannot be examined, so a missing file fails a
// comparison with 0600.
unsigned Mode(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}
}  // namespace

TEST_F(SettingsTest, FirstStartWritesEveryDefaultWithItsType) {
    ASSERT_FALSE(std::filesystem::exists(file));
    StartProgram();
    EXPECT_EQ(Mode(file), 0600u);
    EXPECT_EQ(Mode(folder), 0700u);
    Json::Value root = FileJson();
    // Walks the table itself, so a setting added later is checked here too.
    for (int i = 0; i < SettingCount(); ++i) {
        const SettingEntry& e = SettingAt(i);
        ASSERT_TRUE(root.isMember(e.name)) << e.name;
        const Json::Value& v = root[e.name];
        // This case stands before the text case because the password is stored as an object with a
        // "binary" member, not as a plain string.
        if (e.key == kSetSPass) {
            EXPECT_TRUE(v.isObject() && v["binary"].isString()) << "the password is kept protected";
        } else if (e.type == kSettingText) {
            EXPECT_TRUE(v.isString()) << e.name;
        } else {
            EXPECT_TRUE(v.isInt()) << e.name;
        }
        EXPECT_TRUE(IsSettingStored(e.key)) << e.name;
    }
    EXPECT_EQ(root["StaticFPS"].asInt(), 11);
    EXPECT_EQ(root["Windowed"].asInt(), 1);
    EXPECT_EQ(root["GameSpeed"].asInt(), 0);
    EXPECT_EQ(root["ScreenX"].asString(), "1280");
    EXPECT_EQ(root["ScreenY"].asString(), "1024");
    EXPECT_EQ(root["PlayerName"].asString(), "Commander");
    EXPECT_EQ(root["ConnectPort"].asInt(), 1944);
    // The screen sizes are stored as texts, yet the integer getter reads "1280" as 1280.
    EXPECT_EQ(GetSettingInt(kSetScreenX), 1280);
    EXPECT_EQ(GetSettingInt(kSetPlayerName), 0);  // a non-numeric text reads as 0
    EXPECT_EQ(FakeStartup::setups, 1);
    EXPECT_EQ(FakeStartup::soundTests, 1);
    EXPECT_EQ(Mode(folder + "/settings.key"), 0600u);
}

TEST_F(SettingsTest, LaterStartsKeepAnOfferedModeUnlessCtrlIsHeld) {
    StartProgram();
    // With the counters back at zero, the counts below belong to the second start: one set-up call
    // and no sound test.
    FakeStartup::Reset();
    StartProgram();
    EXPECT_EQ(GetSetting(kSetStaticFPS), 11);
    EXPECT_EQ(FakeStartup::setups, 1);
    EXPECT_EQ(FakeStartup::soundTests, 0);  // no display reset: no sound test either

    // Windowed is moved off its default of 1, so finding 1 again shows that holding Ctrl reset the
    // display settings.
    SetSetting(kSetWindowed, 0);
    FakeStartup::ctrl = true;
    StartProgram();
    EXPECT_EQ(GetSetting(kSetWindowed), 1);
    EXPECT_EQ(FakeStartup::soundTests, 1);

    // A stored mode the adapter lacks falls back to the best mode.
    FakeStartup::ctrl = false;
    // 1152 by 864 is not the one mode the fake adapter offers, so Find refuses it and Best
    // supplies 1280 by 1024.
    SetSettingInt(kSetScreenX, 1152);
    SetSettingInt(kSetScreenY, 864);
    StartProgram();
    EXPECT_STREQ(GetSettingText(kSetScreenX), "1280");
    EXPECT_STREQ(GetSettingText(kSetScreenY), "1024");
}

TEST_F(SettingsTest, ValuesSurviveARestart) {
    StartProgram();
    SetSetting(kSetScroll, 1);
    SetSetting(kSetShowTrees, 7);  // a bool keeps 0 or 1
    SetSetting(kSetSoundVolume, -2500);
    // The setter clamps 99 to 2, the top of the range. The same 99 found in the file is treated as
    // damage and gives the default 0 instead.
    SetSetting(kSetGameSpeed, 99);  // clamped to its range
    // The single Windows-1252 byte F6 becomes the two bytes C3 B6 in the file and must turn back
    // into F6 at the next start.
    SetSettingText(kSetPlayerName, "Major K\xF6nig");
    SetSettingText(kSetSUser, "player one");
    SetSettingText(kSetSPass, "s3cret pass");
    SetSettingText(kSetPlayerName, "Major K\xF6nig");  // set twice: the same text
    StartProgram();
    EXPECT_EQ(GetSetting(kSetScroll), 1);
    EXPECT_EQ(GetSetting(kSetShowTrees), 1);
    EXPECT_EQ(GetSetting(kSetSoundVolume), -2500);
    EXPECT_EQ(GetSetting(kSetGameSpeed), 2);
    EXPECT_STREQ(GetSettingText(kSetPlayerName), "Major K\xF6nig");
    EXPECT_STREQ(GetSettingText(kSetSUser), "player one");
    EXPECT_STREQ(GetSettingText(kSetSPass), "s3cret pass");
    EXPECT_EQ(FileJson()["PlayerName"].asString(), "Major K\xC3\xB6nig");  // UTF-8 in the file

    // Texts are cut to their field.
    SetSettingText(kSetPlayerName, std::string(80, 'n').c_str());
    EXPECT_EQ(std::string(GetSettingText(kSetPlayerName)).size(), static_cast<size_t>(kPlayerNameMaxLength));
    // Once the texts are freed, the getter answers with the default name, so a late caller still
    // gets a valid string.
    FreeSettingStrings();
    EXPECT_STREQ(GetSettingText(kSetPlayerName), "Commander");
}

TEST_F(SettingsTest, PasswordIsNeverStoredInTheClear) {
    StartProgram();
    const std::string secret = "correct horse battery";
    SetSettingText(kSetSPass, secret.c_str());
    SaveSettings();
    // Looks through every file in the folder, the key file included, not only settings.json.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        EXPECT_EQ(ReadTextFile(entry.path().string()).find(secret), std::string::npos) << entry.path();
        EXPECT_EQ(ReadTextFile(entry.path().string()).find("636f727265637420686f727365"), std::string::npos)
            << "nor as plain hexadecimal";
    }

    // A plain password left in an old file is taken once and written back protected.
    Json::Value root = FileJson();
    // Replaces the protected object with a bare string. The start must both accept it and rewrite
    // the file, so the raw text is searched afterwards as well.
    root["spass"] = "old plain";
    WriteTextFile(file, Json::writeString(Json::StreamWriterBuilder(), root));
    StartProgram();
    EXPECT_STREQ(GetSettingText(kSetSPass), "old plain");
    EXPECT_EQ(ReadTextFile(file).find("old plain"), std::string::npos);
    EXPECT_TRUE(FileJson()["spass"].isObject());

    // A key others can read is not trusted: the password counts as missing and
    // the key is replaced by a private one.
    ASSERT_EQ(::chmod((folder + "/settings.key").c_str(), 0644), 0);
    StartProgram();
    EXPECT_STREQ(GetSettingText(kSetSPass), "");
    EXPECT_EQ(Mode(folder + "/settings.key"), 0600u);

    // A blob that does not open (damaged, or another user's key) counts as missing.
    SetSettingText(kSetSPass, "again");
    // Without its key the stored blob cannot be opened, and the start must carry on with no
    // password rather than end the program.
    std::filesystem::remove(folder + "/settings.key");
    StartProgram();
    EXPECT_STREQ(GetSettingText(kSetSPass), "");
}

TEST_F(SettingsTest, DamagedValuesFallBackToTheirDefaults) {
    StartProgram();
    // Begins with a complete valid file, so that only the values replaced below are damaged.
    Json::Value root = FileJson();
    root["GameSpeed"] = 99;                  // out of range
    root["ShowTrees"] = "yes";               // wrong type
    root["Scroll"] = 1.5;                    // not an integer
    root["ConnectPort"] = Json::Int64(1) << 40;  // beyond 4 bytes
    root["ScreenX"] = "-5";                  // not a size
    root["PlayerName"] = "bad\x01name";      // control character
    root["suser"] = std::string(500, 'u');   // longer than its field
    // An object, as a stored password should be, but without its "binary" member.
    root["spass"] = Json::Value(Json::objectValue);
    root["PlayerSide"] = 1;                  // a good value among the bad
    WriteTextFile(file, Json::writeString(Json::StreamWriterBuilder(), root));
    StartProgram();
    EXPECT_EQ(GetSetting(kSetGameSpeed), 0);
    EXPECT_EQ(GetSetting(kSetShowTrees), 1);
    EXPECT_EQ(GetSetting(kSetScroll), 2);
    EXPECT_EQ(GetSetting(kSetConnectPort), 1944);
    EXPECT_STREQ(GetSettingText(kSetPlayerName), "Commander");
    EXPECT_STREQ(GetSettingText(kSetSUser), "");
    // Damage is judged value by value: the good PlayerSide is kept although its neighbours fall
    // back.
    EXPECT_EQ(GetSetting(kSetPlayerSide), 1);
    EXPECT_TRUE(FileJson()["ShowTrees"].isInt()) << "the bad value was overwritten";
}

TEST_F(SettingsTest, UnreadableFilesAreSetAsideAndDefaultsUsed) {
    // Well-formed JSON with balanced brackets, so its depth alone is the reason to refuse it.
    const std::string deep = "{\"x\": " + std::string(200, '[') + std::string(200, ']') + "}";
    // Some of these fail for less obvious reasons: "[1, 2]" parses but is not an object, one text
    // repeats the key "a", and the bytes FF FE are not valid UTF-8.
    const std::string damaged[] = {"", "not json", "[1, 2]", "{\"ShowTrees\": ", "{\"a\":1,\"a\":2}",
                                   "\xff\xfe{}", deep};
    // All rounds share one folder, so each damaged file must also replace the ".damaged" copy left
    // by the round before.
    for (const std::string& text : damaged) {
        SCOPED_TRACE(text);
        std::filesystem::create_directories(folder);
        WriteTextFile(file, text);
        StartProgram();
        EXPECT_EQ(GetSetting(kSetShowTrees), 1);
        EXPECT_EQ(ReadTextFile(file + ".damaged"), text);
        EXPECT_TRUE(FileJson().isMember("ShowTrees"));
    }
}

TEST_F(SettingsTest, AWriteFailureAtRunTimeIsFatal) {
    StartProgram();
    // The settings file's name is taken by a folder: no written file can
    // replace it, whoever runs the test.
    std::filesystem::remove(file);
    std::filesystem::create_directories(file);
    // A setting is written to disk as it is set, so the failure comes out of SetSetting itself,
    // without a call to SaveSettings.
    EXPECT_TRUE(EndsProgramWithFailure([] { SetSetting(kSetScroll, 0); }));
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), GetStringRef(30239));
    std::filesystem::remove_all(file);
}

TEST_F(SettingsTest, UnknownKeysAreFatal) {
    StartProgram();
    EXPECT_TRUE(EndsProgramWithFailure([] { GetSetting(47); }));
    // Clears the first failure, so that the second lookup starts from the same error state.
    ResetErrorStateForTests();
    EXPECT_TRUE(EndsProgramWithFailure([] { IsSettingStored(999); }));
    EXPECT_EQ(boxes.back(), GetStringRef(2055));
}

TEST_F(SettingsTest, RegistryLayerReportsItsErrors) {
    CheckRegistryKeyIn(folder);
    int32_t n = 0;
    std::string s;
    EXPECT_FALSE(ReadRegistryInt("Missing", &n));
    EXPECT_EQ(GetRegistryError(), kRegReadFailed);
    EXPECT_STREQ(RegistryErrorText(), GetStringRef(30650));
    // An entry that exists but holds a text must report the wrong type, not a failed read as for
    // "Missing".
    EXPECT_TRUE(WriteRegistryString("Text", "abc"));
    EXPECT_FALSE(ReadRegistryInt("Text", &n));
    EXPECT_EQ(GetRegistryError(), kRegWrongType);
    EXPECT_FALSE(ReadRegistryInt(nullptr, &n));
    EXPECT_EQ(GetRegistryError(), kRegBadArgument);
    EXPECT_TRUE(WriteRegistryInt("Number", -4));
    EXPECT_TRUE(ReadRegistryInt("Number", &n));
    EXPECT_EQ(n, -4);
    // A successful call clears the earlier error, and the error text is then null.
    EXPECT_EQ(RegistryErrorText(), nullptr);
    // With the key closed there is no path to write to, so even a name that worked before is
    // refused.
    CloseRegistryKey();
    EXPECT_FALSE(WriteRegistryInt("Number", 1));
    EXPECT_EQ(GetRegistryError(), kRegNoKeyPath);
}
