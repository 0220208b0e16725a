/*
 * Finds, maps, opens and closes the sound bank files and looks up their entries. OpenSoundBank
 * resolves a name to a path, maps the file and lets ParseSoundBank fill the entry table. The
 * result goes into two parallel arrays, one that owns banks and one that holds the pointer
 * GetSoundBank returns for an id. Nation codes and the voice language must be handed over before
 * OpenVoiceBanks runs, since they decide which files it tries. Failures are reported through
 * RunOnMainThread, and the bank is left empty.
 */
#include "sound/SoundBank.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "core/Errors.h"
#include "core/FatalDataError.h"
#include "core/FileLayer.h"
#include "core/MemoryMap.h"
#include "core/ResourceLibrary.h"
#include "sound/SoundThread.h"
#include "sound/SoundVoices.h"
#include "platform/paths.h"

namespace {
// The open banks by id; a voice slot may point at the shared default bank,
// which is owned by the slot that opened it.
std::array<std::unique_ptr<SoundBank>, kSoundBankCount> gOwned;
std::array<SoundBank*, kSoundBankCount> gBanks{};
// Nation slot (0..7, not a bank id) that owns the default voice bank, or -1 while none is open.
int gSharedDefault = -1;
// Makes repeated CloseSoundBanks calls return at once until OpenSoundBanks clears it.
bool gBanksClosed = false;
std::string gTestFolder;
// Guards gNationCodes, which one thread replaces while another may be copying it.
std::mutex gNationMutex;
std::vector<std::string> gNationCodes;
std::atomic<bool> gVoiceLang{true};

std::string BankPath(const std::string& name) {
    std::string path;
    if (!gTestFolder.empty()) return ResolvePathCaseInsensitive(gTestFolder + "/" + name);
    const DirectoryRef* ref = GetGameFolderRef(kGameFolderLocalFX);
    // An empty path tells OpenSoundBank that there is no file to map.
    if (ref == nullptr || !ResolveFilePath(&path, ref, name.c_str())) return std::string();
    return path;
}

void RaiseFatal(std::string text) {
    // The task owns its text, because it may run long after the caller has returned.
    RunOnMainThread([text = std::move(text)] { FatalError(text); });
}

void SetBank(int id, std::unique_ptr<SoundBank> bank) {
    gOwned[id] = std::move(bank);
    gBanks[id] = gOwned[id].get();
}

void CloseBank(int id) {
    // The lookup pointer goes first, so it never refers to a destroyed bank.
    gBanks[id] = nullptr;
    gOwned[id].reset();
}
}  // namespace

// Defined here because destroying the map needs the full AutoMemoryMap type, which the header only
// declares.
SoundBank::SoundBank() = default;
SoundBank::~SoundBank() = default;

// With 10 entries, ids 9 and 10 both give entry 9, and id 11 gives null.
const SoundBankEntry* FindSoundBankEntry(const SoundBank& bank, int32_t id) {
    if (bank.entries.empty() || id < 0) return nullptr;
    const size_t n = bank.entries.size();
    if (static_cast<size_t>(id) > n) return nullptr;
    return &bank.entries[static_cast<size_t>(id) == n ? n - 1 : static_cast<size_t>(id)];
}

// The pointer is valid only while the bank stays open, as it points into the mapping.
const uint8_t* SoundBankEntryData(const SoundBank& bank, const SoundBankEntry& entry) {
    return bank.view + entry.offset;
}

// Never returns null: callers recognise a missing or refused file by its entry count of 0.
std::unique_ptr<SoundBank> OpenSoundBank(int32_t id, const std::string& name) {
    auto bank = std::make_unique<SoundBank>();
    bank->id = id;
    bank->path = BankPath(name);
    std::error_code ec;
    if (bank->path.empty() || !std::filesystem::is_regular_file(bank->path, ec)) return bank;
    try {
        bank->map = std::make_unique<AutoMemoryMap>(bank->path.c_str(), 0);
    } catch (const QVWinException& e) {
        // The file exists, so this is a mapping failure: an empty file is a
        // damaged bank; any other failure names the file on a second line.
        std::error_code sizeError;
        if (std::filesystem::file_size(bank->path, sizeError) == 0 && !sizeError) {
            RaiseFatal(FormatStringRef(30777, {bank->path}));
        } else {
            RaiseFatal(WithFileLine(GetStringRef(30750), bank->path));
        }
        return bank;
    }
    bank->view = static_cast<const uint8_t*>(bank->map->Data());
    bank->viewSize = bank->map->Size();
    std::string reason;
    if (!ParseSoundBank(bank->view, bank->viewSize, &bank->entries, &reason)) {
        // The view goes together with the map it points into. The parser has left no entries, so
        // the bank reads as empty.
        bank->map.reset();
        bank->view = nullptr;
        bank->viewSize = 0;
        RaiseFatal(FormatStringRef(30777, {bank->path}));
    }
    return bank;
}

SoundBank* GetSoundBank(int32_t id) {
    if (id < 0 || id >= kSoundBankCount) id = kEffectBank;
    return gBanks[id];
}

int SharedDefaultVoiceSlot() { return gSharedDefault; }

void CloseVoiceBanks() {
    // Slots that share the default bank only point at it; the owner goes last.
    for (int n = 0; n < kVoiceBankSlots; ++n) gBanks[kFirstVoiceBank + n] = nullptr;
    for (int n = 0; n < kVoiceBankSlots; ++n) gOwned[kFirstVoiceBank + n].reset();
    gSharedDefault = -1;
}

void CloseMusicBank() { CloseBank(kMusicBank); }

void OpenSoundBanks() {
    CloseVoiceBanks();
    // A bank that is already open is kept. A missing file also leaves a bank object here, so it is
    // not looked for again.
    if (gBanks[kEffectBank] == nullptr) SetBank(kEffectBank, OpenSoundBank(kEffectBank, "Sound.sfx"));
    if (gBanks[kMusicBank] == nullptr) SetBank(kMusicBank, OpenSoundBank(kMusicBank, "Music.sfx"));
    gBanksClosed = false;
}

void OpenVoiceBanks() {
    CloseVoiceBanks();
    std::vector<std::string> codes;
    {
        // The codes are copied so that the lock is not held while files are opened.
        std::lock_guard<std::mutex> lock(gNationMutex);
        codes = gNationCodes;
    }
    const int nations = std::min(static_cast<int>(codes.size()), kVoiceBankSlots);
    for (int n = 0; n < nations; ++n) {
        const int id = kFirstVoiceBank + n;
        const std::string& code = codes[n];
        // A nation's own bank counts only when it is complete (more than 100 sounds).
        std::unique_ptr<SoundBank> bank;
        if (gVoiceLang) {
            bank = OpenSoundBank(id, code + "Vox.sfx");
            if (SoundBankEntryCount(*bank) <= 100) bank.reset();
        }
        if (bank == nullptr) {
            // Second choice, also reached when the first file is missing, since its count is then
            // 0.
            bank = OpenSoundBank(id, "E" + code + "Vox.sfx");
            if (SoundBankEntryCount(*bank) <= 100) bank.reset();
        }
        if (bank != nullptr) {
            SetBank(id, std::move(bank));
            continue;
        }
        if (gSharedDefault >= 0) {
            // Borrows the default bank without owning it: if slot 1 owns it, slot 3 (id 5) points
            // at the bank owned under id 3.
            gBanks[id] = gOwned[kFirstVoiceBank + gSharedDefault].get();
            continue;
        }
        bank = OpenSoundBank(id, "DefaultVox.sfx");
        if (SoundBankEntryCount(*bank) == 0) {
            const std::string path = bank->path.empty() ? std::string("DefaultVox.sfx") : bank->path;
            RaiseFatal(WithFileLine(GetStringRef(30750), path));
            // Without a default bank the remaining slots stay null, as CloseVoiceBanks left them.
            return;
        }
        gSharedDefault = n;
        SetBank(id, std::move(bank));
    }
}

void ReopenSoundBank() {
    CloseMusicBank();
    if (gBanks[kEffectBank] == nullptr) SetBank(kEffectBank, OpenSoundBank(kEffectBank, "Sound.sfx"));
    OpenVoiceBanks();
}

void CloseSoundBanks() {
    if (gBanksClosed) return;
    gBanksClosed = true;
    CloseVoiceBanks();
    CloseBank(kEffectBank);
    CloseBank(kMusicBank);
}

void SetSoundBankFolderForTests(const std::string& folder) { gTestFolder = folder; }
void SetVoiceLanguageForBanks(bool useNationLanguage) { gVoiceLang = useNationLanguage; }

void SetVoiceBankNations(std::vector<std::string> codes) {
    std::lock_guard<std::mutex> lock(gNationMutex);
    gNationCodes = std::move(codes);
}

void ResetSoundBanksForTests() {
    // Cleared first, or CloseSoundBanks would return early after an earlier close.
    gBanksClosed = false;
    CloseSoundBanks();
    gBanksClosed = false;
}
