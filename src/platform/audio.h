#pragma once
// Sound output: one output device at 22,050 Hz, 16-bit stereo, fed by our own
// mixer of static sound buffers.
//
// A buffer holds one sound's PCM samples (8-bit unsigned or 16-bit signed,
// mono or stereo, any rate) and plays it resampled to the output rate with
// the controls the game's sound layer was designed around:
//   volume    hundredths of a decibel, -10000 (silent) .. 0 (full);
//   pan       -10000 (left only) .. 10000 (right only): a positive pan lowers
//             the left channel by pan hundredths of a decibel, a negative pan
//             the right channel by -pan; the near channel keeps full level;
//   frequency the playback rate in samples per second (0 = the sound's own).
// Duplicated buffers share the sample data and have their own position and
// controls.
//
// Backends: the device backend opens SDL's default output and mixes from its
// audio callback; the null backend opens nothing and mixes only when a caller
// asks (AudioMix), which is what headless runs and tests use.
//
// Every function may be called from any thread; one lock guards the mixer.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

inline constexpr int kAudioOutputRate = 22050;
inline constexpr int kAudioOutputChannels = 2;
inline constexpr int32_t kAudioVolumeMin = -10000;
inline constexpr int32_t kAudioVolumeMax = 0;
inline constexpr int32_t kAudioPanLeft = -10000;
inline constexpr int32_t kAudioPanRight = 10000;
inline constexpr uint32_t kAudioFrequencyMin = 100;
inline constexpr uint32_t kAudioFrequencyMax = 100000;
// Frames the device asks for per callback: the output's latency quantum.
inline constexpr int kAudioDeviceFrames = 512;

struct AudioFormat {
    uint16_t channels = 0;          // 1 or 2
    uint32_t samplesPerSecond = 0;  // 4000..96000
    uint16_t bitsPerSample = 0;     // 8 (unsigned) or 16 (signed)
};

bool IsSupportedAudioFormat(const AudioFormat& format);

enum class AudioBackend { kDevice, kNull };

// Opens the output. kDevice fails (false) when SDL has no usable output.
// Opening while open closes the previous output first.
bool AudioOpen(AudioBackend backend);
// Stops the output. Buffers still alive stay valid objects but never sound
// again; their owners must still release them.
void AudioClose();
// A thread that opened or closed the device ends: what the audio library kept
// for the thread is freed (its error text among it).
void AudioThreadEnded();
bool AudioIsOpen();
AudioBackend AudioCurrentBackend();

struct AudioBuffer;
struct AudioBufferDeleter {
    void operator()(AudioBuffer* buffer) const;
};
using AudioBufferPtr = std::unique_ptr<AudioBuffer, AudioBufferDeleter>;

// A silent, stopped buffer of `bytes` bytes of the format. Null when the output
// is not open, the format is unsupported, or bytes is 0 or not a whole number
// of sample frames.
AudioBufferPtr AudioCreateBuffer(const AudioFormat& format, uint32_t bytes);

// Copies `bytes` bytes of PCM in the buffer's format into it from its start.
// False when that is more than the buffer holds. Duplicates share the result.
bool AudioWriteBuffer(AudioBuffer* buffer, const void* data, uint32_t bytes);

// A new buffer sharing the source's samples, stopped at position 0, with the
// source's volume, pan and frequency. Null when the output is not open.
AudioBufferPtr AudioDuplicateBuffer(const AudioBuffer* source);

// Starts (or keeps) playing from the current position; with `loop` the buffer
// plays until stopped, else it stops at its end and rewinds to 0.
void AudioPlay(AudioBuffer* buffer, bool loop);
// Stops and keeps the position.
void AudioStop(AudioBuffer* buffer);
bool AudioIsPlaying(const AudioBuffer* buffer);
void AudioSetPosition(AudioBuffer* buffer, uint32_t frame);
uint32_t AudioGetPosition(const AudioBuffer* buffer);

// Values outside the ranges above are limited to them.
void AudioSetVolume(AudioBuffer* buffer, int32_t volume);
void AudioSetPan(AudioBuffer* buffer, int32_t pan);
void AudioSetFrequency(AudioBuffer* buffer, uint32_t samplesPerSecond);
int32_t AudioGetVolume(const AudioBuffer* buffer);

// The linear gains of a volume and pan: left and right, each 0..1.
void AudioChannelGains(int32_t volume, int32_t pan, float* left, float* right);

// Mixes `frames` output frames (interleaved left, right) of every playing
// buffer into `out`, advancing them. The device callback calls it; with the
// null backend callers do. Writes silence when the output is closed.
void AudioMix(int16_t* out, size_t frames);

// --- Streaming voice ------------------------------------------------------------
// A voice fed while it plays (the sound of a video): a bounded ring of output
// frames (22,050 Hz, 16-bit stereo) that one thread writes and the mixer
// drains, under the stream's own lock. A stream that runs dry plays silence
// and goes on with what is written next.
struct AudioStream;
struct AudioStreamDeleter {
    void operator()(AudioStream* stream) const;
};
using AudioStreamPtr = std::unique_ptr<AudioStream, AudioStreamDeleter>;

// A stopped, empty stream holding at most `capacityFrames` frames (at least 1).
// Null when the output is not open.
AudioStreamPtr AudioCreateStream(uint32_t capacityFrames);
// Appends up to `frames` interleaved stereo frames; returns how many fitted.
size_t AudioStreamWrite(AudioStream* stream, const int16_t* samples, size_t frames);
// Frames written but not yet mixed.
size_t AudioStreamQueued(const AudioStream* stream);
size_t AudioStreamCapacity(const AudioStream* stream);
// Drops every queued frame.
void AudioStreamClear(AudioStream* stream);
// A stopped stream keeps its frames and mixes nothing.
void AudioStreamPlay(AudioStream* stream, bool play);
// Hundredths of a decibel, limited to kAudioVolumeMin..kAudioVolumeMax.
void AudioStreamSetVolume(AudioStream* stream, int32_t volume);

// Capture: while on, every mixed frame is also appended to a capture buffer.
void AudioSetCapture(bool on);
std::vector<int16_t> AudioTakeCapture();
