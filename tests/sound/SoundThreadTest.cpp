#include "sound/SoundThread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

#include "SoundTestSupport.h"
#include "battle/view/BattleView.h"
#include "core/Errors.h"
#include "core/ResourceLibrary.h"
#include "core/Settings.h"
#include "sound/SoundBank.h"
#include "data/Nations.h"

namespace {
// Sound.sfx entry i has level 1000 + i, Music.sfx 5000 + i, nation 0's voices 9000 + i.
class SoundSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error)) << error;
        CheckRegistryKeyIn(dir_ / "config");
        ResetSettingsForTests();
        WriteBankFile(dir_ / "Sound.sfx", LevelBank(100, 1000));
        WriteBankFile(dir_ / "Music.sfx", LevelBank(10, 5000));
        WriteBankFile(dir_ / "AAAVox.sfx", LevelBank(110, 9000));
        WriteBankFile(dir_ / "DefaultVox.sfx", LevelBank(1, 12000));
        SetSoundBankFolderForTests(dir_.path());
        SetSoundOutputBackend(AudioBackend::kNull);
        savedNations_ = gNations;
        gNations.count = 2;
        std::strcpy(gNations.nations[0].code, "AAA");
        std::strcpy(gNations.nations[1].code, "BBB");
    }
    void TearDown() override {
        DestroySoundThread();
        FreeSoundListener();
        ResetSoundLayerForTests();
        ResetSoundBanksForTests();
        SetSoundBankFolderForTests("");
        SetSoundOutputBackend(AudioBackend::kDevice);
        gNations = savedNations_;
        ResetSettingsForTests();
        ResetErrorStateForTests();
        UnloadResourceLibrary();
    }

    void Start() {
        CreateSoundThread();
        SyncSoundThreadForTests();
        ASSERT_EQ(GetSoundThreadState(), kSoundRunning);
    }
    // Handled, including what the thread posted to itself meanwhile.
    static void Sync() {
        SyncSoundThreadForTests();
        SyncSoundThreadForTests();
    }
    static std::vector<int16_t> Mix(size_t frames) {
        std::vector<int16_t> out(frames * 2);
        AudioMix(out.data(), frames);
        return out;
    }
    static void ExpectFrame(const std::vector<int16_t>& mix, double level, int32_t volume, int32_t pan) {
        float l = 0, r = 0;
        AudioChannelGains(volume, pan, &l, &r);
        EXPECT_NEAR(mix[0], level * l, 1.0) << "volume " << volume << " pan " << pan;
        EXPECT_NEAR(mix[1], level * r, 1.0) << "volume " << volume << " pan " << pan;
    }
    static std::multiset<uint32_t> EntriesInBank(int32_t bank) {
        std::multiset<uint32_t> entries;
        for (int i = 0; i < kSoundVoiceCount; ++i) {
            const SoundVoice& v = GetSoundVoice(i);
            if (v.entry != kFreeVoiceEntry && v.bankId == bank) entries.insert(v.entry);
        }
        return entries;
    }

    ScopedTempDir dir_;
    NationTable savedNations_;
};
}  // namespace

TEST_F(SoundSystemTest, EffectVoiceAndMusicRequestsReachTheMix) {
    Start();
    PlaySoundEffect(5);
    Sync();
    ExpectFrame(Mix(4), 1005, 0, 0);

    // A point to the right of the listener: panned right and a little quieter.
    StopAllSounds();
    CreateSoundListener();
    Rect view{0, 0, 1000, 800};
    GetSoundListener()->SetView(&view, 1024, 768);
    PlaySoundFromPoint(7, 1000, 400);
    Sync();
    ExpectFrame(Mix(4), 1007, -121, 4854);

    // A unit sound plays from its nation's voice bank at the SoundVolume setting.
    StopAllSounds();
    PostSoundThreadMessage(kSoundMsgReloadVoices);
    PlayUnitSound(30, 0, 0);
    Sync();
    ExpectFrame(Mix(4), 9030, 0, 0);
    PostSoundThreadMessage(kSoundMsgVolume, -600);
    Sync();
    ExpectFrame(Mix(4), 9030, -600, 0);
    PlayUnitSound(30, 0, -1);  // no nation: nothing plays (never the music bank)
    Sync();
    EXPECT_TRUE(EntriesInBank(kMusicBank).empty());

    // Music loops until stopped.
    StopAllSounds();
    PostSoundThreadMessage(kSoundMsgVolume, 0);
    PlayMainMusic();
    Sync();
    std::vector<int16_t> mix = Mix(30000);
    ExpectFrame(mix, 5001, 0, 0);
    EXPECT_EQ(mix[2 * 29999], 5001);
    StopMainMusic();
    Sync();
    EXPECT_EQ(Mix(4)[0], 0);
    EXPECT_TRUE(EntriesInBank(kMusicBank).empty());
}

TEST_F(SoundSystemTest, SuspendResumeAndQuit) {
    Start();
    PlayMainMusic();
    Sync();
    SuspendSound();
    Sync();
    EXPECT_EQ(GetSoundThreadState(), kSoundSuspended);
    EXPECT_FALSE(AudioIsOpen());
    PlaySoundEffect(3);  // dropped by the poster while suspended
    Sync();
    ResumeSound();
    Sync();
    EXPECT_EQ(GetSoundThreadState(), kSoundRunning);
    ASSERT_TRUE(AudioIsOpen());
    EXPECT_TRUE(EntriesInBank(kEffectBank).empty());
    ExpectFrame(Mix(4), 5001, 0, 0);  // the music that was playing comes back

    // Plays queued before a suspend are discarded; the suspend is handled.
    PauseSoundThreadForTests(true);
    PlaySoundEffect(1);
    PlaySoundEffect(2);
    SuspendSound();
    PauseSoundThreadForTests(false);
    Sync();
    EXPECT_TRUE(EntriesInBank(kEffectBank).empty());
    EXPECT_EQ(GetSoundThreadState(), kSoundSuspended);

    DestroySoundThread();
    EXPECT_EQ(GetSoundThread(), nullptr);
    EXPECT_EQ(GetSoundThreadState(), kSoundOff);
    EXPECT_FALSE(AudioIsOpen());
    EXPECT_EQ(GetSoundBank(kEffectBank), nullptr);
    PlaySoundEffect(1);  // no thread: nothing happens
}

TEST_F(SoundSystemTest, TurningSoundsAndMusicOffAndOn) {
    Start();
    PostSoundThreadMessage(kSoundMsgMusicOnOff, 0);
    Sync();
    EXPECT_EQ(GetSoundThreadState(), kSoundRunning);  // sounds still on: the device stays
    EXPECT_TRUE(AudioIsOpen());
    PostSoundThreadMessage(kSoundMsgSoundsOnOff, 0);
    Sync();
    EXPECT_EQ(GetSoundThreadState(), kSoundSuspended);
    EXPECT_FALSE(AudioIsOpen());
    // The thread's setting writes happen on the main thread.
    EXPECT_EQ(GetSetting(kSetPlayMusic), 1);
    RunSoundThreadMainThreadTasks();
    EXPECT_EQ(GetSetting(kSetPlayMusic), 0);
    EXPECT_EQ(GetSetting(kSetPlaySounds), 0);
    PostSoundThreadMessage(kSoundMsgSoundsOnOff, 1);
    Sync();
    EXPECT_EQ(GetSoundThreadState(), kSoundRunning);
    EXPECT_TRUE(AudioIsOpen());
    PlayMainMusic();  // music is still off
    PlaySoundEffect(9);
    Sync();
    EXPECT_TRUE(EntriesInBank(kMusicBank).empty());
    ExpectFrame(Mix(4), 1009, 0, 0);
}

// Music turned back on from the options starts the main music on the game
// setup screen (mode 8) only; the setting's own call posts it.
TEST_F(SoundSystemTest, MusicTurnedOnStartsTheMainMusicOnTheSetupScreen) {
    const SoundThreadHooks saved = SoundThreadHooksInForce();
    struct Case {
        int mode;
        bool music;
    };
    for (const Case& c : {Case{8, true}, Case{5, false}, Case{0, false}}) {
        static int mode = 0;
        mode = c.mode;
        SoundThreadHooks hooks = saved;
        hooks.getScreenMode = [] { return mode; };
        SetSoundThreadHooks(hooks);
        Start();
        SetSetting(kSetPlayMusic, 0);
        ApplyPlayMusicSetting();
        Sync();
        RunSoundThreadMainThreadTasks();
        EXPECT_TRUE(EntriesInBank(kMusicBank).empty()) << "mode " << c.mode;
        SetSetting(kSetPlayMusic, 1);
        ApplyPlayMusicSetting();
        Sync();
        EXPECT_EQ(!EntriesInBank(kMusicBank).empty(), c.music) << "mode " << c.mode;
        DestroySoundThread();
    }
    SetSoundThreadHooks(saved);
}

TEST_F(SoundSystemTest, UnitSoundVariants) {
    Start();
    PostSoundThreadMessage(kSoundMsgReloadVoices);
    PlayUnitSound(3, 0, 0);
    PlayUnitSound(3, 0, 0);
    Sync();
    EXPECT_EQ(EntriesInBank(kFirstVoiceBank), (std::multiset<uint32_t>{3, 4}));
    struct Case {
        int32_t id;
        uint32_t low, high;
    } cases[] = {{5, 5, 8}, {23, 23, 32}, {14, 14, 16}, {60, 60, 60}};
    for (const Case& c : cases) {
        for (int k = 0; k < 6; ++k) {
            PostSoundThreadMessage(kSoundMsgReloadVoices);  // frees every voice
            PlayUnitSound(c.id, 1, 0);
            Sync();
            std::multiset<uint32_t> e = EntriesInBank(kFirstVoiceBank);
            ASSERT_EQ(e.size(), 1u) << c.id;
            EXPECT_GE(*e.begin(), c.low) << c.id;
            EXPECT_LE(*e.begin(), c.high) << c.id;
        }
    }
}

TEST_F(SoundSystemTest, ADamagedBankIsReportedOnTheMainThread) {
    std::vector<uint8_t> bad = BuildSoundBank(LevelBank(2, 1, 10));
    bad[4] = 0xFF;  // entry 0's size now runs past the end
    WriteTextFile(dir_ / "Sound.sfx", std::string(bad.begin(), bad.end()));
    CreateSoundThread();
    Sync();
    EXPECT_EQ(GetSoundBank(kEffectBank)->entries.size(), 0u);
    EXPECT_TRUE(EndsProgramWithFailure([] { RunSoundThreadMainThreadTasks(); }));
}

// A recorded sound with a pad byte and one at a rate the mixer cannot play
// keep the bank: the first plays its whole frames, the second nothing.
TEST_F(SoundSystemTest, UnusualEntriesKeepTheirBank) {
    std::vector<SoundBankSource> sounds = {ConstantSound(1000, 4000), ConstantSound(1001, 10),
                                           ConstantSound(1002, 4000, 16, 3000)};
    sounds[1].samples.push_back(0x7F);  // 21 bytes of a 16-bit sound
    WriteBankFile(dir_ / "Sound.sfx", sounds);
    ASSERT_TRUE(InitSound(false));
    const SoundBank* bank = GetSoundBank(kEffectBank);
    ASSERT_NE(bank, nullptr);
    ASSERT_EQ(bank->entries.size(), 3u);
    EXPECT_EQ(bank->entries[1].playBytes, 20u);
    EXPECT_EQ(bank->entries[2].playBytes, 0u);
    VoiceSettings s;
    PlayBankSound(kEffectBank, 2, &s, false);
    EXPECT_TRUE(EntriesInBank(kEffectBank).empty()) << "silent: no voice taken";
    PlayBankSound(kEffectBank, 1, &s, false);
    EXPECT_EQ(EntriesInBank(kEffectBank), (std::multiset<uint32_t>{1}));
    ExpectFrame(Mix(1), 1001, 0, 0);
}

TEST_F(SoundSystemTest, VoiceTableRules) {
    // The layer alone, on this thread.
    ASSERT_TRUE(InitSound(false));
    VoiceSettings s;
    for (int k = 0; k < 3; ++k) PlayBankSound(kEffectBank, 12, &s, false);
    EXPECT_EQ(EntriesInBank(kEffectBank), (std::multiset<uint32_t>{12, 12, 12}));  // effects overlap
    PlayBankSound(kMusicBank, 1, &s, true);
    PlayBankSound(kMusicBank, 1, &s, true);
    EXPECT_EQ(EntriesInBank(kMusicBank).size(), 1u);  // music never twice
    ExpectFrame(Mix(1), 3 * 1012 + 5001, 0, 0);

    ReleaseVoices();
    PlayBankSound(kEffectBank, 100, &s, false);  // the count plays the last entry
    ExpectFrame(Mix(1), 1099, 0, 0);
    PlayBankSound(kEffectBank, 101, &s, false);  // beyond it: nothing
    EXPECT_EQ(EntriesInBank(kEffectBank).size(), 1u);

    ReleaseVoices();
    for (int id = 0; id < kSoundVoiceCount; ++id) PlayBankSound(kEffectBank, id, &s, false);
    PlayBankSound(kEffectBank, 50, &s, false);  // all 36 playing: dropped
    EXPECT_EQ(EntriesInBank(kEffectBank).count(50), 0u);
    Mix(4001);  // every sound has ended
    PlayBankSound(kEffectBank, 50, &s, false);
    EXPECT_EQ(EntriesInBank(kEffectBank).count(50), 1u);
    ExpectFrame(Mix(1), 1050, 0, 0);
}

TEST(SoundListenerTest, PanAndVolumeOfMapPoints) {
    SoundListener listener;
    Rect view{0, 0, 1000, 800};  // centre (500, 400)
    struct Case {
        int32_t x, y;
        bool quiet;
        int32_t pan, volume;
    } cases[] = {
        {500, 400, false, 0, 0},
        {1000, 400, false, 4854, -121},
        {0, 400, false, -4854, -121},
        {600, 400, false, 0, 0},        // within 100 of the centre: no pan
        {500, 768, false, 0, -1197},
        {500, 768, true, 0, -1316},     // 10 % quieter
        {1000, 0, false, 4854, -1800},  // never below -1800
        {-1, 400, false, 0, 0},
        {5000, 400, false, 53398, -1334},  // far outside: the voice layer limits the pan
    };
    VoiceSettings out;
    listener.PanAndVolume(&out, 1000, 400, false);
    EXPECT_EQ(out.pan, 0);  // disabled
    listener.SetView(&view, 1024, 768);
    for (const Case& c : cases) {
        listener.PanAndVolume(&out, c.x, c.y, c.quiet);
        EXPECT_EQ(out.pan, c.pan) << c.x << "," << c.y;
        EXPECT_EQ(out.volume, c.volume) << c.x << "," << c.y;
        EXPECT_EQ(out.frequency, 22050u);
    }
    listener.SetView(nullptr, 1024, 768);
    listener.PanAndVolume(&out, 1000, 400, false);
    EXPECT_EQ(out.pan, 0);
}

TEST(SoundPrivacy, PrivateUnitSounds) {
    const int privateIds[] = {13, 15, 31, 33, 48, 52, 81, 91, 98, 100};
    const int publicIds[] = {0, 12, 16, 30, 32, 49, 51, 82, 90, 99};
    for (int id : privateIds) EXPECT_TRUE(IsPrivateUnitSound(id)) << id;
    for (int id : publicIds) EXPECT_FALSE(IsPrivateUnitSound(id)) << id;
}
