/*
 * Plays bank entries through a fixed table of voices on one output device. InitSound readies the
 * device and opens the banks; after that PlayBankSound picks a slot, FillAndStart gives it a
 * buffer and StartVoice sets it going. A slot keeps its buffer after the sound ends, so the same
 * entry can restart without the bank being read again. The table and flags have no lock, so calls
 * must stay on the thread that owns them; boxes and the sound-off notice are handed over with
 * RunOnMainThread.
 */
#include "sound/SoundVoices.h"

#include <array>
#include <cassert>

#include "core/Errors.h"
#include "core/ResourceLibrary.h"
#include "core/Settings.h"
#include "sound/SoundBank.h"
#include "sound/SoundThread.h"
#include "platform/clock.h"

namespace {
std::array<SoundVoice, kSoundVoiceCount> gVoices;
void (*gSoundOffNotice)(bool) = nullptr;
// Set when a notice is requested before a hook exists. Being a single flag, it turns several early
// requests into one notice.
bool gNoticePending = false;
bool gDevice = false;   // the device (the mixer's output) exists
bool gPrimary = false;  // the output runs at 22,050 Hz stereo
bool gFailed = false;   // the start-up test found no device: never try again
bool gTested = false;   // the start-up test made the device
AudioBackend gBackend = AudioBackend::kDevice;
uint32_t gLastPlayTime = 0;

// Assigning a default voice gives up the slot's buffer and puts entry back to 60000, the mark
// PlayBankSound takes for a free slot.
void ClearVoices() {
    for (SoundVoice& v : gVoices) v = SoundVoice();
}

bool CreateDevice() {
    if (gDevice) return true;
    gDevice = AudioOpen(gBackend);
    return gDevice;
}

// Voices go first, so no buffer outlives the mixer it belongs to. The banks stay open, which lets
// ReinitSound bring sound back without loading them again.
void ReleaseDeviceAndOutput() {
    ReleaseVoices();
    gPrimary = false;
    if (gDevice) AudioClose();
    gDevice = false;
}

// The text is moved into the task because, from the sound thread, the task runs after this
// function has returned.
void RaiseFatal(std::string text) {
    RunOnMainThread([text = std::move(text)] { FatalError(text); });
}

void StartVoice(SoundVoice& v) {
    if (!gDevice || v.buffer == nullptr) return;
    if (v.hasSettings) {
        // The request's frequency is not applied: every sound plays at its own rate.
        AudioSetVolume(v.buffer.get(), v.settings.volume);
        AudioSetPan(v.buffer.get(), v.settings.pan);
    }
    // A stopped voice starts its sound from the beginning, never from where a stop left it.
    if (!AudioIsPlaying(v.buffer.get())) AudioSetPosition(v.buffer.get(), 0);
    AudioPlay(v.buffer.get(), v.loop);
}

// Copies the settings, since the caller's may be gone once the request is handled. Writing entry
// is what marks the slot as taken, so callers do this only once they have a buffer.
void SetSlot(SoundVoice& v, int32_t id, int32_t bankId, const VoiceSettings* settings, bool loop) {
    v.entry = static_cast<uint32_t>(id);
    v.loop = loop;
    v.bankId = bankId;
    v.hasSettings = settings != nullptr;
    if (settings != nullptr) v.settings = *settings;
}

// The slot is touched only after the buffer is created and filled, so every failure leaves it
// free. A missing or unplayable entry is silent, while a failing buffer goes to ReportSoundError
// and ends as a fatal error.
bool CreateVoiceBuffer(const SoundBank& bank, int32_t id, SoundVoice& v, const VoiceSettings* settings, bool loop) {
    const SoundBankEntry* e = FindSoundBankEntry(bank, id);
    // Entries whose format cannot be played stay silent.
    if (e == nullptr || e->playBytes == 0) return false;
    AudioFormat format;
    format.channels = e->format.channels;
    format.samplesPerSecond = e->format.samplesPerSecond;
    format.bitsPerSample = e->format.bitsPerSample;
    AudioBufferPtr buffer = AudioCreateBuffer(format, e->playBytes);
    if (buffer == nullptr) {
        ReportSoundError(kSoundErrOutOfMemory);
        return false;
    }
    if (!AudioWriteBuffer(buffer.get(), SoundBankEntryData(bank, *e), e->playBytes)) {
        ReportSoundError(kSoundErrInvalidCall);
        return false;
    }
    v.buffer = std::move(buffer);
    SetSlot(v, id, bank.id, settings, loop);
    return true;
}

bool DuplicateVoice(int32_t id, const SoundVoice& source, SoundVoice& v, const VoiceSettings* settings, bool loop) {
    AudioBufferPtr buffer = AudioDuplicateBuffer(source.buffer.get());
    if (buffer == nullptr) return false;
    v.buffer = std::move(buffer);
    SetSlot(v, id, source.bankId, settings, loop);
    return true;
}

// Fills the slot with the sound (a duplicate of a playing copy when there is
// one) and starts it; the slot stays free when that fails.
void FillAndStart(int slot, int32_t bank, int32_t id, int playing, const VoiceSettings* settings, bool loop) {
    // `playing` is a slot index, or -1 when no copy plays and the data must come from the bank.
    SoundVoice& v = gVoices[slot];
    bool made = false;
    if (playing >= 0) {
        made = DuplicateVoice(id, gVoices[playing], v, settings, loop);
    } else {
        const SoundBank* b = GetSoundBank(bank);
        if (b == nullptr) return;
        made = CreateVoiceBuffer(*b, id, v, settings, loop);
    }
    if (made) StartVoice(v);
}
}  // namespace

void SetSoundOffNoticeHook(void (*showNotice)(bool noOwner)) {
    gSoundOffNotice = showNotice;
    // The flag is cleared before the call, so a waiting notice is shown once. Installing null
    // leaves it waiting.
    if (gSoundOffNotice != nullptr && gNoticePending) {
        gNoticePending = false;
        gSoundOffNotice(false);
    }
}

void RequestSoundOffNotice(bool noOwner) {
    if (gSoundOffNotice != nullptr) {
        gSoundOffNotice(noOwner);
        return;
    }
    SetSetting(kSetPlaySounds, 0);
    SetSetting(kSetPlayMusic, 0);
    SetSetting(kSetPlayVideos, 0);
    gNoticePending = true;
}

bool InitSound(bool firstStart) {
    if (firstStart) {
        gTested = true;
        ClearVoices();
        if (!CreateDevice()) {
            // Called directly, as the start-up test already runs on the main thread.
            RequestSoundOffNotice(true);
            gFailed = true;
        }
        return false;
    }
    // The start-up or first attempt has already asked for the notice, so later calls fail quietly.
    if (gFailed) return false;
    if (!gTested) {
        ClearVoices();
        if (!CreateDevice()) {
            RunOnMainThread([] { RequestSoundOffNotice(false); });
            gFailed = true;
            return false;
        }
    }
    if (CreatePrimaryBuffer()) {
        OpenSoundBanks();
        return true;
    }
    // Reached when the start-up test made a device that has since been released. gFailed stays
    // clear, so ReinitSound may still try.
    RunOnMainThread([] { RequestSoundOffNotice(false); });
    ReleaseDeviceAndOutput();
    return false;
}

bool CreatePrimaryBuffer() {
    // The mixer's output is fixed at 22,050 Hz, 16-bit stereo; it exists with the device.
    if (!gDevice) return false;
    gPrimary = true;
    return true;
}

bool ReinitSound() {
    if (gFailed) return false;
    if (gDevice) return true;
    if (CreateDevice() && CreatePrimaryBuffer()) return true;
    // Turns the settings off but leaves gFailed clear, so a later call tries again.
    ReportSoundError(kSoundErrDeviceLost);
    return false;
}

bool ReleaseSoundDevice() {
    ReleaseDeviceAndOutput();
    return true;
}

void ShutdownSound() {
    if (gDevice) ReleaseDeviceAndOutput();
    CloseSoundBanks();
}

// One scan notes a free slot, a playing copy and a silent copy; a silent copy is preferred, then a
// free slot, then the first silent voice of another sound. For example, an effect asked for again
// while it plays gets a duplicate in a second slot; once one of the two ends, a third request
// restarts that one.
void PlayBankSound(int32_t bank, int32_t id, const VoiceSettings* settings, bool loop) {
    gLastPlayTime = PlatformTicksMs();
    if (id < 0) return;
    int freeSlot = -1;
    int playing = -1;
    int reusable = -1;
    for (int i = 0; i < kSoundVoiceCount; ++i) {
        const SoundVoice& v = gVoices[i];
        // The scan runs to the end, so the highest free slot wins: in an empty table the first
        // sound takes slot 35, the next new one 34.
        if (v.entry == kFreeVoiceEntry) {
            freeSlot = i;
        } else if (v.entry == static_cast<uint32_t>(id) && v.bankId == bank) {
            if (v.buffer != nullptr && AudioIsPlaying(v.buffer.get())) {
                playing = i;
            } else {
                reusable = i;
            }
        }
    }
    // Music, voices and looping sounds never play twice at once; effects may overlap.
    if (playing >= 0 && (bank != kEffectBank || loop)) return;
    // The buffer already holds this entry's data, so only the settings and loop flag change before
    // it restarts.
    if (reusable >= 0) {
        SoundVoice& v = gVoices[reusable];
        v.hasSettings = settings != nullptr;
        if (settings != nullptr) v.settings = *settings;
        v.loop = loop;
        StartVoice(v);
        return;
    }
    if (freeSlot >= 0) {
        FillAndStart(freeSlot, bank, id, playing, settings, loop);
        return;
    }
    for (int i = 0; i < kSoundVoiceCount; ++i) {
        SoundVoice& v = gVoices[i];
        if (v.buffer != nullptr && AudioIsPlaying(v.buffer.get())) continue;
        // Emptied before refilling, so the slot is free, not half old, if the new sound cannot be
        // made.
        v = SoundVoice();
        FillAndStart(i, bank, id, playing, settings, loop);
        return;
    }
    // All 36 voices are playing: the sound is dropped.
}

// The slot keeps its entry and buffer, so the next PlayBankSound finds it as reusable and starts
// it from the beginning.
void StopSound(int32_t bank, int32_t id) {
    for (SoundVoice& v : gVoices) {
        if (v.entry == static_cast<uint32_t>(id) && v.bankId == bank) {
            if (v.buffer != nullptr) AudioStop(v.buffer.get());
            return;
        }
    }
}

// Unlike StopSound this empties the slot, so playing the entry again needs a new buffer.
void StopAndReleaseSound(int32_t bank, int32_t id) {
    for (SoundVoice& v : gVoices) {
        if (v.entry == static_cast<uint32_t>(id) && v.bankId == bank) {
            v = SoundVoice();
            return;
        }
    }
}

void StopAllVoices() {
    for (SoundVoice& v : gVoices) {
        if (v.buffer != nullptr) AudioStop(v.buffer.get());
    }
}

void ReleaseVoices() { ClearVoices(); }

// Silent voices are left alone; they take their volume from the settings of the request that next
// starts them.
void SetVoicesVolume(int32_t volume) {
    for (SoundVoice& v : gVoices) {
        if (v.buffer != nullptr && AudioIsPlaying(v.buffer.get())) {
            v.settings.volume = volume;
            AudioSetVolume(v.buffer.get(), volume);
        }
    }
}

// Only a lost device is survivable: settings off, device released, warning shown. Every other code
// is fatal; kSoundErrOutOfMemory (103), for instance, raises the matching text from
// DirectSoundErrorText.
void ReportSoundError(int32_t code) {
    if (code == kSoundErrDeviceLost) {
        StoreSoundSetting(kSetPlaySounds, 0);
        StoreSoundSetting(kSetPlayMusic, 0);
        StoreSoundSetting(kSetPlayVideos, 0);
        ReleaseDeviceAndOutput();
        RunOnMainThread([] { WarningMessage(GetStringRef(30371)); });
        return;
    }
    if (code == kSoundErrFatal) {
        RaiseFatal(GetStringRef(30372));
        return;
    }
    RaiseFatal(DirectSoundErrorText(code));
}

// Returns string literals, so the pointer stays valid. Codes 4 and 5 have no case here because
// ReportSoundError deals with them first.
const char* DirectSoundErrorText(int32_t code) {
    switch (code) {
        case kSoundOk: return "No Sound Error";
        case kSoundErrUnsupported: return "The function called is not supported at this time.";
        case kSoundErrGeneric: return "An undetermined error occured inside the DSound subsystem.";
        case kSoundErrNoAggregation: return "This object does not support aggregation.";
        case kSoundErrOutOfMemory: return "The DSound subsystem couldn't allocate sufficient memory.";
        case kSoundErrInvalidParam: return "An invalid parameter was passed to the returning function.";
        case kSoundErrAllocated: return "The call failed because resources were already being used by another caller.";
        case kSoundErrControlUnavailable: return "The control (vol,pan,etc.) requested by the caller is not available.";
        case kSoundErrInvalidCall: return "This call is not valid for the current state of this object.";
        case kSoundErrPriorityNeeded:
            return "The caller does not have the priority level required for the function to succeed.";
        case kSoundErrBadFormat: return "The specified WAVE format is not supported.";
        case kSoundErrNoDriver: return "No sound driver is available for use.";
        case kSoundErrAlreadyInitialized: return "This object is already initialized.";
        case kSoundErrBufferLost: return "The buffer memory has been lost, and must be Restored.";
        case kSoundErrOtherAppHasPriority: return "Another app has a higher priority level, preventing this call from.";
        case kSoundErrUninitialized: return "Direct Sound has not been initialized.";
        default: return "Unknown Sound Error.";
    }
}

// Takes effect when the device is next opened; CreateDevice returns early while one exists.
void SetSoundOutputBackend(AudioBackend backend) { gBackend = backend; }

// The reference stays valid, but its contents change as the slot is reused.
const SoundVoice& GetSoundVoice(int slot) {
    assert(slot >= 0 && slot < kSoundVoiceCount);
    return gVoices[slot];
}

// The chosen backend, the notice hook, a waiting notice and the open banks are kept.
void ResetSoundLayerForTests() {
    ReleaseDeviceAndOutput();
    gFailed = false;
    gTested = false;
}
