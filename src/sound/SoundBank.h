#pragma once
// Sound banks (".sfx"): files in the LocalFX folder holding many PCM sounds,
// mapped into memory read-only. Bank 0 holds the effects ("Sound.sfx"), bank 1
// the music ("Music.sfx"), banks 2..9 the voices of nations 0..7; one default
// voice bank ("DefaultVox.sfx") may stand in several nation slots.
//
// Banks are outside input: every entry's place and format is checked when the
// bank opens. A damaged bank (an entry outside the file) is refused as a whole
// (a fatal data error); an entry that cannot be played only stays silent.
// The sound thread owns the open banks; nothing here is for other threads.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sound/SoundBankFormat.h"

class AutoMemoryMap;

enum SoundBankId : int {
    kEffectBank = 0,
    kMusicBank = 1,
    kFirstVoiceBank = 2,
};
inline constexpr int kVoiceBankSlots = 8;
inline constexpr int kSoundBankCount = kFirstVoiceBank + kVoiceBankSlots;

struct SoundBank {
    int32_t id = -1;
    std::string path;
    std::unique_ptr<AutoMemoryMap> map;  // none for a missing (empty) bank
    const uint8_t* view = nullptr;
    size_t viewSize = 0;
    std::vector<SoundBankEntry> entries;

    SoundBank();
    ~SoundBank();
};

inline uint32_t SoundBankEntryCount(const SoundBank& bank) { return static_cast<uint32_t>(bank.entries.size()); }

// The entry a sound id plays: an id equal to the count plays the last entry;
// null for an empty bank or a larger id.
const SoundBankEntry* FindSoundBankEntry(const SoundBank& bank, int32_t id);

// The entry's sample bytes inside the mapped view (checked at open).
const uint8_t* SoundBankEntryData(const SoundBank& bank, const SoundBankEntry& entry);

// Opens a bank from the LocalFX folder (test folder when set). A missing file
// gives an empty bank; a file that cannot be mapped is fatal (30750, 30751),
// a damaged one fatal (30777). Fatal errors raised on the sound thread reach
// the player through the main thread, and the bank then stays empty.
std::unique_ptr<SoundBank> OpenSoundBank(int32_t id, const std::string& name);

// The bank objects by id (null when not open). Ids outside 0..9 give the effect bank.
SoundBank* GetSoundBank(int32_t id);

void OpenSoundBanks();
void OpenVoiceBanks();
void ReopenSoundBank();
// Only the first call after start-up does anything (ResetSoundBanksForTests re-arms it).
void CloseSoundBanks();
void CloseVoiceBanks();
void CloseMusicBank();

// The nation slot whose bank is the shared default voice bank, or -1.
int SharedDefaultVoiceSlot();

// Where banks are looked up instead of the LocalFX folder (tests; "" restores).
void SetSoundBankFolderForTests(const std::string& folder);
// The nations' codes (Nations.txt, in order) for the voice banks, handed over
// by the main thread before it asks for the banks to be opened.
void SetVoiceBankNations(std::vector<std::string> codes);
// The VoiceLang setting as the sound thread last saw it (it is read on the main
// thread and handed over with the reload request).
void SetVoiceLanguageForBanks(bool useNationLanguage);
// Closes everything and re-arms CloseSoundBanks (tests).
void ResetSoundBanksForTests();
