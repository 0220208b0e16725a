/*
 * Checks how sound banks are written, parsed and opened: a count, a table of 28-byte records, then
 * the samples. The format tests work in memory: they build a good bank, patch bytes at known
 * places and look at what ParseSoundBank makes of it. The fixture tests write banks into a
 * temporary folder and open them through process-wide settings, which are set before and reset
 * after each test. Damage gives a refused parse in memory but a fatal error when a file is opened,
 * while a missing effect bank counts as empty.
 */
#include "sound/SoundBank.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "SoundTestSupport.h"
#include "core/Errors.h"
#include "core/ResourceLibrary.h"

namespace {
// Low byte first, so 1000 (0x3E8) becomes E8 03 00 00. The four bytes must already exist, as the
// vector is not grown.
void Put32(std::vector<uint8_t>* b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(std::vector<uint8_t>* b, size_t at, uint16_t v) {
    (*b)[at] = static_cast<uint8_t>(v);
    (*b)[at + 1] = static_cast<uint8_t>(v >> 8);
}
// Position of record i behind the 4-byte count: 4 for the first, 32 for the second. Within a
// record the tests patch the size at +0, the data offset at +4, the format tag at +8, channels at
// +10, block align at +20 and bits at +22.
constexpr size_t Entry(int i) { return 4 + 28 * static_cast<size_t>(i); }

class SoundBankFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // A failed assertion here skips the test body, but TearDown still runs.
        ASSERT_TRUE(LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error)) << error;
        SetSoundBankFolderForTests(dir_.path());
        // The voices in the nation's language, as at start, whatever an
        // earlier test in the process set.
        SetVoiceLanguageForBanks(true);
    }
    void TearDown() override {
        ResetSoundBanksForTests();
        SetSoundBankFolderForTests("");
        SetVoiceBankNations({});
        SetVoiceLanguageForBanks(true);
        ResetErrorStateForTests();
        UnloadResourceLibrary();
    }
    // As a member it outlives TearDown, so the banks are reset before the folder object is
    // destroyed.
    ScopedTempDir dir_;
};
}  // namespace

TEST(SoundBankFormat, WriterAndReaderAgree) {
    std::vector<SoundBankSource> sounds = {ConstantSound(100, 10), ConstantSound(7, 5, 8, 11025), ConstantSound(0, 0)};
    std::vector<uint8_t> bytes = BuildSoundBank(sounds);
    std::vector<SoundBankEntry> entries;
    std::string why;
    ASSERT_TRUE(ParseSoundBank(bytes.data(), bytes.size(), &entries, &why)) << why;
    ASSERT_EQ(entries.size(), 3u);
    // The data follows the three records directly, at 88; ten 16-bit frames take 20 bytes, which
    // puts the second sound at 108.
    EXPECT_EQ(entries[0].offset, 4u + 3 * 28);
    EXPECT_EQ(entries[0].size, 20u);
    EXPECT_EQ(entries[1].offset, 4u + 3 * 28 + 20);
    EXPECT_EQ(entries[1].format.bitsPerSample, 8);
    EXPECT_EQ(entries[1].format.samplesPerSecond, 11025u);
    EXPECT_EQ(entries[1].format.blockAlign, 1);
    EXPECT_EQ(entries[2].size, 0u);
    EXPECT_EQ(bytes[entries[1].offset], 7);
}

TEST(SoundBankFormat, DamagedBanksAreRefused) {
    // 100 bytes in all: 4 + 2 * 28 of table, then 20 bytes of samples at 60 and 20 at 80. A size
    // of 22 for the second sound would therefore end at 102, and a count of 3 would stretch the
    // table to 88, over the first sound's samples.
    const std::vector<uint8_t> good = BuildSoundBank({ConstantSound(1, 10), ConstantSound(2, 10)});
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>*)> damage;
    } cases[] = {
        {"shorter than the count", [](std::vector<uint8_t>* b) { b->resize(3); }},
        {"count beyond the table", [](std::vector<uint8_t>* b) { Put32(b, 0, 3); }},
        {"huge count", [](std::vector<uint8_t>* b) { Put32(b, 0, 0xFFFFFFFFu); }},
        {"data past the end", [](std::vector<uint8_t>* b) { Put32(b, Entry(1), 22); }},
        {"offset past the end", [](std::vector<uint8_t>* b) { Put32(b, Entry(0) + 4, 0xFFFFFFF0u); }},
        {"offset plus size wraps", [](std::vector<uint8_t>* b) {
             // In 32 bits 0xFFFFFFF0 + 0x20 wraps to 0x10, which looks as if it lay inside the 100
             // bytes; a reader that just adds the two would accept it.
             Put32(b, Entry(0), 0x20);
             Put32(b, Entry(0) + 4, 0xFFFFFFF0u);
         }},
        {"truncated data", [](std::vector<uint8_t>* b) { b->pop_back(); }},
    };
    std::vector<SoundBankEntry> entries;
    std::string why;
    ASSERT_TRUE(ParseSoundBank(good.data(), good.size(), &entries, &why));
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        c.damage(&bad);
        EXPECT_FALSE(ParseSoundBank(bad.data(), bad.size(), &entries, &why)) << c.what;
        // A refusal must leave no entries behind, neither those of the good parse above nor the
        // ones read before the damage was met.
        EXPECT_TRUE(entries.empty()) << c.what;
    }
}

// One unusual entry keeps the bank: it plays its whole blocks, or stays
// silent (0 bytes) when its format cannot be played; the entry after it is
// untouched.
TEST(SoundBankFormat, UnusualEntriesAreTrimmedOrSilent) {
    struct Case {
        const char* what;
        uint16_t channels, bits;
        uint32_t rate, bytes;
        std::function<void(std::vector<uint8_t>*)> change;  // on entry 0 of the written bank
        uint32_t playBytes;
    } cases[] = {
        {"16-bit mono with a pad byte", 1, 16, 22050, 21, nullptr, 20},
        {"16-bit stereo, 3 bytes over", 2, 16, 22050, 23, nullptr, 20},
        {"one byte of a 16-bit sound", 1, 16, 22050, 1, nullptr, 0},
        {"8-bit mono of odd length", 1, 8, 11025, 7, nullptr, 7},
        {"lowest rate", 1, 16, 4000, 20, nullptr, 20},
        {"highest rate", 1, 16, 96000, 20, nullptr, 20},
        {"rate too low", 1, 16, 3999, 20, nullptr, 0},
        {"rate too high", 1, 16, 96001, 20, nullptr, 0},
        {"not PCM", 1, 16, 22050, 20, [](std::vector<uint8_t>* b) { Put16(b, Entry(0) + 8, 2); }, 0},
        {"three channels", 1, 16, 22050, 20, [](std::vector<uint8_t>* b) { Put16(b, Entry(0) + 10, 3); }, 0},
        {"12 bits", 1, 16, 22050, 20, [](std::vector<uint8_t>* b) { Put16(b, Entry(0) + 22, 12); }, 0},
        {"block align not channels x bits / 8", 1, 16, 22050, 20,
         [](std::vector<uint8_t>* b) { Put16(b, Entry(0) + 20, 4); }, 0},
    };
    for (const Case& c : cases) {
        SoundBankSource unusual;
        unusual.format = MakePcmFormat(c.channels, c.rate, c.bits);
        // The byte count is set directly, not derived from frames, so it can break off inside a
        // block: 23 bytes of 4-byte stereo blocks play 5 * 4 = 20.
        unusual.samples.assign(c.bytes, 0x11);
        std::vector<uint8_t> bytes = BuildSoundBank({unusual, ConstantSound(7, 10)});
        if (c.change) c.change(&bytes);
        std::vector<SoundBankEntry> entries;
        std::string why;
        ASSERT_TRUE(ParseSoundBank(bytes.data(), bytes.size(), &entries, &why)) << c.what << ": " << why;
        ASSERT_EQ(entries.size(), 2u) << c.what;
        // The stored size stays as written; the trimming shows in playBytes alone.
        EXPECT_EQ(entries[0].size, c.bytes) << c.what;
        EXPECT_EQ(entries[0].playBytes, c.playBytes) << c.what;
        // No padding goes between sounds: after 21 odd bytes the next one starts at 60 + 21 = 81.
        EXPECT_EQ(entries[1].offset, 4u + 2 * 28 + c.bytes) << c.what;
        EXPECT_EQ(entries[1].playBytes, 20u) << c.what;
    }
}

TEST(SoundBankFormat, SoundIdsPickEntries) {
    SoundBank bank;
    bank.entries.resize(3);
    // Sizes 10, 20 and 30 tell the entries apart, as the lookup needs no samples.
    for (uint32_t i = 0; i < 3; ++i) bank.entries[i].size = 10 * (i + 1);
    struct Case {
        int32_t id;
        int expectedSize;  // 0: none
    } cases[] = {{0, 10}, {2, 30}, {3, 30} /* the count plays the last */, {4, 0}, {-1, 0}};
    for (const Case& c : cases) {
        const SoundBankEntry* e = FindSoundBankEntry(bank, c.id);
        EXPECT_EQ(e != nullptr ? static_cast<int>(e->size) : 0, c.expectedSize) << c.id;
    }
    // Here id 0 equals the count, but there is no last entry for it to fall back to.
    EXPECT_EQ(FindSoundBankEntry(SoundBank(), 0), nullptr);
}

TEST_F(SoundBankFiles, MissingBanksAreEmptyAndDamagedOnesFatal) {
    // The result is an empty bank, not a null pointer, so callers can dereference it.
    std::unique_ptr<SoundBank> missing = OpenSoundBank(kEffectBank, "Sound.sfx");
    EXPECT_EQ(SoundBankEntryCount(*missing), 0u);

    WriteBankFile(dir_ / "Sound.sfx", LevelBank(3, 100, 10));
    std::unique_ptr<SoundBank> bank = OpenSoundBank(kEffectBank, "sound.SFX");  // names resolve case-insensitively
    EXPECT_EQ(SoundBankEntryCount(*bank), 3u);
    // Sound 2 has level 100 + 2, whose low byte comes first in the data.
    EXPECT_EQ(SoundBankEntryData(*bank, bank->entries[2])[0], 102);

    std::vector<uint8_t> bad = BuildSoundBank(LevelBank(2, 1, 10));
    Put32(&bad, Entry(1), 1000);
    WriteTextFile(dir_ / "Music.sfx", std::string(bad.begin(), bad.end()));
    EXPECT_TRUE(EndsProgramWithFailure([] { OpenSoundBank(kMusicBank, "Music.sfx"); }));
    ResetErrorStateForTests();
    // A file that exists but is empty is too short for its count and is fatal, unlike a file that
    // is missing.
    WriteTextFile(dir_ / "Music.sfx", "");
    EXPECT_TRUE(EndsProgramWithFailure([] { OpenSoundBank(kMusicBank, "Music.sfx"); }));
}

TEST_F(SoundBankFiles, VoiceBanksFallBackToEnglishThenTheSharedDefault) {
    WriteBankFile(dir_ / "AAAVox.sfx", LevelBank(101, 1000, 2));   // complete: used
    WriteBankFile(dir_ / "BBBVox.sfx", LevelBank(100, 2000, 2));   // exactly 100: not used
    WriteBankFile(dir_ / "EBBBVox.sfx", LevelBank(101, 3000, 2));  // its English bank is
    WriteBankFile(dir_ / "DefaultVox.sfx", LevelBank(1, 4000, 2));
    SetVoiceBankNations({"AAA", "BBB", "CCC", "DDD"});
    OpenVoiceBanks();
    // Joins the first sample's two bytes, as levels from 1000 up do not fit in one. A missing or
    // empty bank gives -1, which no test level uses.
    auto firstLevel = [](int id) {
        const SoundBank* b = GetSoundBank(id);
        return b == nullptr || b->entries.empty() ? -1 : static_cast<int>(SoundBankEntryData(*b, b->entries[0])[0] | (SoundBankEntryData(*b, b->entries[0])[1] << 8));
    };
    EXPECT_EQ(firstLevel(kFirstVoiceBank + 0), 1000);
    EXPECT_EQ(firstLevel(kFirstVoiceBank + 1), 3000);
    EXPECT_EQ(firstLevel(kFirstVoiceBank + 2), 4000);
    // CCC is the first nation without a bank of its own, so its slot holds the shared one and DDD
    // points to it.
    EXPECT_EQ(SharedDefaultVoiceSlot(), 2);
    EXPECT_EQ(GetSoundBank(kFirstVoiceBank + 3), GetSoundBank(kFirstVoiceBank + 2));  // one bank, two slots
    EXPECT_EQ(GetSoundBank(kFirstVoiceBank + 4), nullptr);

    // Without VoiceLang only the English banks count.
    SetVoiceLanguageForBanks(false);
    OpenVoiceBanks();
    // AAA has a complete bank but no English one, so it now falls to the default and slot 0
    // becomes the shared slot.
    EXPECT_EQ(firstLevel(kFirstVoiceBank + 0), 4000);
    EXPECT_EQ(SharedDefaultVoiceSlot(), 0);
    CloseVoiceBanks();
    EXPECT_EQ(GetSoundBank(kFirstVoiceBank + 3), nullptr);

    // With nations still in need of the default bank, its absence is fatal.
    std::filesystem::remove(dir_ / "DefaultVox.sfx");
    EXPECT_TRUE(EndsProgramWithFailure([] { OpenVoiceBanks(); }));
}
