#pragma once
// The sound layer under the sound thread: the output device and a fixed table
// of 36 voices, each one bank entry in a mixer buffer (platform/audio.h).
// Everything here runs on the sound thread, except InitSound(true), which the
// settings start-up runs on the main thread before the sound thread exists.
#include <cstdint>

#include "platform/audio.h"

struct VoiceSettings {
    int32_t pan = 0;            // -10000 left .. 10000 right
    int32_t volume = 0;         // hundredths of a decibel, 0 full
    uint32_t frequency = 22050;
};

inline constexpr int kSoundVoiceCount = 36;
inline constexpr uint32_t kFreeVoiceEntry = 60000;

struct SoundVoice {
    AudioBufferPtr buffer;
    uint32_t entry = kFreeVoiceEntry;
    VoiceSettings settings;
    bool loop = false;
    bool hasSettings = false;
    int32_t bankId = 0;
};

// Error codes of the sound layer (the design's DirectSound results; our own numbers).
enum SoundError : int32_t {
    kSoundOk = 0,
    kSoundErrDeviceLost = 4,      // the device cannot be re-created: sound off, warning
    kSoundErrFatal = 5,           // fatal, string 30372
    kSoundErrUnsupported = 100,
    kSoundErrGeneric,
    kSoundErrNoAggregation,
    kSoundErrOutOfMemory,
    kSoundErrInvalidParam,
    kSoundErrAllocated,
    kSoundErrControlUnavailable,
    kSoundErrInvalidCall,
    kSoundErrPriorityNeeded,
    kSoundErrBadFormat,
    kSoundErrNoDriver,
    kSoundErrAlreadyInitialized,
    kSoundErrBufferLost,
    kSoundErrOtherAppHasPriority,
    kSoundErrUninitialized,
};

// firstStart (main thread, once): the start-up test; a device that cannot be
// made turns sound off with the notice and is never tried again. Returns false
// either way. Otherwise (sound thread): makes the device if needed and the
// output, opens the effect and music banks; true when sound is usable.
bool InitSound(bool firstStart);

// The sound-off notice (main thread): sounds, music and videos are turned off
// and the player is told. The dialog layer's notice is installed once the
// window exists; until then the settings are turned off and the notice waits,
// to be shown when the notice is installed.
void SetSoundOffNoticeHook(void (*showNotice)(bool noOwner));
void RequestSoundOffNotice(bool noOwner);
bool CreatePrimaryBuffer();
// True when the device exists or could be made again; else sound goes off (error 4).
bool ReinitSound();
// Releases every voice, the output and the device; true.
bool ReleaseSoundDevice();
void ShutdownSound();

// Plays entry `id` of a bank in a voice (see the voice rules in SoundVoices.cpp).
// `settings` null: the voice keeps its pan and volume.
void PlayBankSound(int32_t bank, int32_t id, const VoiceSettings* settings, bool loop);
void StopSound(int32_t bank, int32_t id);
void StopAndReleaseSound(int32_t bank, int32_t id);
void StopAllVoices();
void ReleaseVoices();
void SetVoicesVolume(int32_t volume);

void ReportSoundError(int32_t code);
const char* DirectSoundErrorText(int32_t code);

// The output backend InitSound opens (the device by default; tests use kNull).
void SetSoundOutputBackend(AudioBackend backend);

// Read-only view of a voice slot (tests and tools).
const SoundVoice& GetSoundVoice(int slot);

// Forgets the failed and tested flags and releases everything (tests).
void ResetSoundLayerForTests();
