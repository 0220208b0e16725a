/*
 * A software mixer: sample buffers and ring-fed streams are summed in float and clipped to 16-bit
 * stereo by AudioMix, which SDL's callback runs when a device is open. gMutex guards the open
 * state, the two voice lists and the buffers' playback state; a stream's ring has its own lock, so
 * writing to it does not wait for a whole mix. AudioOpen must come before voices are created.
 * AudioClose takes the voices off the lists but leaves their memory to the owning pointers.
 */
#include "platform/audio.h"

#include <SDL.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

// One playable voice. Duplicates share the sample data, while position, gains and flags belong to
// each; once registered, its playback state is used under gMutex.
struct AudioBuffer {
    // Interleaved 16-bit samples; duplicates share them.
    std::shared_ptr<std::vector<int16_t>> samples;
    uint16_t channels = 1;
    uint32_t frames = 0;
    uint32_t nativeRate = kAudioOutputRate;
    // The width of the data AudioWriteBuffer takes; the samples held are 16-bit either way.
    uint16_t bitsPerSample = 16;

    // The upper half is the frame index, the lower half the fraction: 3.5 x 2^32 lies midway
    // between frames 3 and 4.
    uint64_t position = 0;  // frames, 32.32 fixed point
    uint64_t step = 0;      // position advance per output frame
    bool playing = false;
    bool loop = false;
    int32_t volume = 0;
    int32_t pan = 0;
    uint32_t frequency = 0;  // 0: the native rate
    float gainLeft = 1.0f;
    float gainRight = 1.0f;
    // True just while the buffer is in gBuffers; the deleter relies on this when it erases the
    // entry it finds.
    bool registered = false;
};

// A ring of stereo frames, filled by AudioStreamWrite and emptied by MixStream. The write place is
// derived as head + count, and the count tells a full ring from an empty one, which two indexes
// alone could not.
struct AudioStream {
    // The ring's own lock: the writer never waits for the mixer's lock.
    mutable std::mutex lock;
    std::vector<int16_t> ring;  // capacity x 2 samples
    size_t capacity = 0;        // frames
    size_t head = 0;            // next frame to mix
    size_t count = 0;           // frames queued
    bool playing = false;
    int32_t volume = 0;
    float gainLeft = 1.0f;
    float gainRight = 1.0f;
    bool registered = false;
};

namespace {
// Lock order: gMutex first, then a stream's lock, as MixStream does. Code that holds a stream's
// lock must not take gMutex, or the two threads can block each other.
std::mutex gMutex;
bool gOpen = false;
AudioBackend gBackend = AudioBackend::kNull;
SDL_AudioDeviceID gDevice = 0;
// Not owners: the deleters take a voice off its list under gMutex before freeing it, so the mixer
// cannot reach freed memory.
std::vector<AudioBuffer*> gBuffers;
std::vector<AudioStream*> gStreams;  // under gMutex; each stream's ring under its own lock
bool gCapture = false;
std::vector<int16_t> gCaptured;
// Kept between mixes so its storage is reused; touched by AudioMix alone, under gMutex.
std::vector<float> gScratch;

// The rate ratio in 32.32 fixed point: the output rate itself gives 2^32, one source frame per
// output frame, and twice that rate gives 2 x 2^32. Widening before the shift keeps the upper
// bits.
uint64_t StepFor(uint32_t rate) { return (static_cast<uint64_t>(rate) << 32) / kAudioOutputRate; }

void UpdateGains(AudioBuffer* b) { AudioChannelGains(b->volume, b->pan, &b->gainLeft, &b->gainRight); }

void UpdateStep(AudioBuffer* b) { b->step = StepFor(b->frequency != 0 ? b->frequency : b->nativeRate); }

void SdlCallback(void*, Uint8* stream, int length) {
    // SDL gives the length in bytes and a stereo frame takes 4, so 4096 bytes are 1024 frames.
    AudioMix(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(length) / (sizeof(int16_t) * 2));
}

// Adds one buffer's next `frames` frames into the float accumulator; stops a
// one-shot buffer at its end (rewound to 0).
void MixBuffer(AudioBuffer* b, float* acc, size_t frames) {
    const int16_t* s = b->samples->data();
    const uint64_t count = b->frames;
    const uint64_t end = count << 32;
    const float gl = b->gainLeft;
    const float gr = b->gainRight;
    for (size_t f = 0; f < frames; ++f) {
        // Checked before the samples are read, so a one-shot whose last step reached the end still
        // counts as playing until the next frame is mixed.
        if (b->position >= end) {
            if (!b->loop) {
                b->playing = false;
                b->position = 0;
                return;
            }
            // The remainder keeps the overshoot, so the loop's seam loses no time: in a buffer of
            // 10 frames, position 10.5 goes on at 0.5.
            b->position %= end;
        }
        uint64_t i = b->position >> 32;
        uint64_t j = i + 1;
        // The last frame blends into frame 0 in a loop and into itself in a one-shot, so no read
        // passes the end of the samples.
        if (j >= count) j = b->loop ? 0 : i;
        float frac = static_cast<float>(b->position & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
        if (b->channels == 1) {
            // Linear interpolation: samples 100 and 200 at a fraction of 0.25 give 125. The one
            // mono value feeds both sides, each with its own gain.
            float v = s[i] + (s[j] - s[i]) * frac;
            acc[2 * f] += v * gl;
            acc[2 * f + 1] += v * gr;
        } else {
            float l = s[2 * i] + (s[2 * j] - s[2 * i]) * frac;
            float r = s[2 * i + 1] + (s[2 * j + 1] - s[2 * i + 1]) * frac;
            acc[2 * f] += l * gl;
            acc[2 * f + 1] += r * gr;
        }
        b->position += b->step;
    }
}
// Adds up to `frames` queued frames of a stream into the accumulator (gMutex held).
void MixStream(AudioStream* st, float* acc, size_t frames) {
    std::lock_guard<std::mutex> lock(st->lock);
    // A paused stream keeps its queue and can still be written to until the ring is full.
    if (!st->playing) return;
    // On an underrun the remaining frames get nothing from this stream, which stays playing and
    // goes on once more is written.
    const size_t n = std::min(frames, st->count);
    for (size_t f = 0; f < n; ++f) {
        // With a capacity of 8, head 6 and 4 frames to mix, the places read are 6, 7, 0 and 1.
        const size_t i = (st->head + f) % st->capacity;
        acc[2 * f] += st->ring[2 * i] * st->gainLeft;
        acc[2 * f + 1] += st->ring[2 * i + 1] * st->gainRight;
    }
    st->head = (st->head + n) % st->capacity;
    st->count -= n;
}
}  // namespace

// AudioCreateBuffer relies on these limits: they keep its frame size from being 0 when it divides
// by it.
bool IsSupportedAudioFormat(const AudioFormat& format) {
    return (format.channels == 1 || format.channels == 2) && (format.bitsPerSample == 8 || format.bitsPerSample == 16) &&
           format.samplesPerSecond >= 4000 && format.samplesPerSecond <= 96000;
}

// Both values are hundredths of a decibel: a volume of -2000 gives 10^-1, a tenth of the
// amplitude. Panning weakens the far side only: a pan of 600 leaves the right at full gain and
// cuts the left to about half (10^-0.3).
void AudioChannelGains(int32_t volume, int32_t pan, float* left, float* right) {
    volume = std::clamp(volume, kAudioVolumeMin, kAudioVolumeMax);
    pan = std::clamp(pan, kAudioPanLeft, kAudioPanRight);
    // The extremes are silence, not merely -100 dB.
    double gain = volume <= kAudioVolumeMin ? 0.0 : std::pow(10.0, volume / 2000.0);
    double l = gain;
    double r = gain;
    if (pan > 0) l *= pan >= kAudioPanRight ? 0.0 : std::pow(10.0, -pan / 2000.0);
    if (pan < 0) r *= pan <= kAudioPanLeft ? 0.0 : std::pow(10.0, pan / 2000.0);
    *left = static_cast<float>(l);
    *right = static_cast<float>(r);
}

bool AudioOpen(AudioBackend backend) {
    // Opening again starts afresh: voices of the earlier session lose their registration and must
    // be created anew to be heard.
    AudioClose();
    if (backend == AudioBackend::kDevice) {
        // Has to be set before SDL starts; it keeps SDL from installing its own handlers for
        // interrupt and terminate signals.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        // The device's thread mixes from this file's statics: it must be closed
        // before they are destroyed when the process exits on any path.
        static const bool closeAtExit = [] { return std::atexit([] { AudioClose(); }) == 0; }();
        (void)closeAtExit;
        SDL_AudioSpec want{};
        SDL_AudioSpec have{};
        want.freq = kAudioOutputRate;
        want.format = AUDIO_S16SYS;
        want.channels = kAudioOutputChannels;
        want.samples = kAudioDeviceFrames;
        want.callback = SdlCallback;
        // No allowed changes: SDL converts to whatever the hardware wants.
        SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device == 0) {
            // Balances the successful start above, as SDL counts the users of a subsystem.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        {
            std::lock_guard<std::mutex> lock(gMutex);
            gDevice = device;
            gBackend = backend;
            gOpen = true;
        }
        // SDL opens a device paused, so the callback starts only after the state above is set.
        SDL_PauseAudioDevice(device, 0);
        return true;
    }
    // Without a device nothing here calls AudioMix: voices advance only as far as a caller mixes.
    std::lock_guard<std::mutex> lock(gMutex);
    gBackend = backend;
    gOpen = true;
    return true;
}

void AudioClose() {
    SDL_AudioDeviceID device = 0;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        // Makes a repeated close harmless, such as the one at exit after an earlier explicit one.
        if (!gOpen) return;
        gOpen = false;
        for (AudioBuffer* b : gBuffers) {
            b->registered = false;
            b->playing = false;
        }
        gBuffers.clear();
        for (AudioStream* st : gStreams) st->registered = false;
        gStreams.clear();
        device = gDevice;
        gDevice = 0;
    }
    // Outside the lock: closing waits for a callback that may be waiting for it.
    if (device != 0) {
        SDL_CloseAudioDevice(device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

// Frees what SDL keeps for the calling thread; SDL does this by itself only for threads it
// created.
void AudioThreadEnded() { SDL_TLSCleanup(); }

bool AudioIsOpen() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gOpen;
}

// Still names the last opened backend after a close; AudioIsOpen tells whether it is running.
AudioBackend AudioCurrentBackend() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gBackend;
}

void AudioBufferDeleter::operator()(AudioBuffer* buffer) const {
    if (buffer == nullptr) return;
    {
        // Waits for a mix in progress, so the mixer is done with the buffer before it is freed.
        // After AudioClose the buffer is on no list and is just deleted; shared samples live on
        // while a duplicate holds them.
        std::lock_guard<std::mutex> lock(gMutex);
        if (buffer->registered) {
            gBuffers.erase(std::find(gBuffers.begin(), gBuffers.end(), buffer));
        }
    }
    delete buffer;
}

AudioBufferPtr AudioCreateBuffer(const AudioFormat& format, uint32_t bytes) {
    if (!IsSupportedAudioFormat(format)) return nullptr;
    const uint32_t frameBytes = format.channels * (format.bitsPerSample / 8u);
    // Only whole frames are taken: 16-bit stereo has 4 bytes a frame, so 10 bytes are refused.
    if (bytes == 0 || bytes % frameBytes != 0) return nullptr;
    AudioBufferPtr b(new AudioBuffer);
    b->channels = format.channels;
    b->bitsPerSample = format.bitsPerSample;
    b->nativeRate = format.samplesPerSecond;
    b->frames = bytes / frameBytes;
    b->samples = std::make_shared<std::vector<int16_t>>(static_cast<size_t>(b->frames) * format.channels, 0);
    // Done before the mixer can see the buffer: with the initial step of 0 it would never advance.
    UpdateStep(b.get());
    UpdateGains(b.get());
    {
        std::lock_guard<std::mutex> lock(gMutex);
        if (gOpen) {
            b->registered = true;
            gBuffers.push_back(b.get());
            // Returning moves the pointer out, so its deleter, which locks gMutex itself, does not
            // run under the lock.
            return b;
        }
    }
    return nullptr;  // b is freed outside the lock its deleter takes
}

bool AudioWriteBuffer(AudioBuffer* buffer, const void* data, uint32_t bytes) {
    assert(buffer != nullptr);
    const uint32_t sampleBytes = buffer->bitsPerSample / 8u;
    // A last odd byte of 16-bit data is not counted.
    const size_t count = bytes / sampleBytes;
    // Held for the whole copy, so the mixer sees no half-written data. The new samples are heard
    // in every duplicate too.
    std::lock_guard<std::mutex> lock(gMutex);
    std::vector<int16_t>& out = *buffer->samples;
    // Data that is too long changes nothing; shorter data replaces the start and leaves the rest.
    if (count > out.size()) return false;
    const uint8_t* in = static_cast<const uint8_t*>(data);
    if (sampleBytes == 1) {
        // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
        // 32512.
        for (size_t i = 0; i < count; ++i) out[i] = static_cast<int16_t>((in[i] - 128) * 256);
    } else {
        for (size_t i = 0; i < count; ++i) {
            // Low byte first on any machine: 0x34, 0x12 gives 0x1234.
            out[i] = static_cast<int16_t>(static_cast<uint16_t>(in[2 * i] | (in[2 * i + 1] << 8)));
        }
    }
    return true;
}

AudioBufferPtr AudioDuplicateBuffer(const AudioBuffer* source) {
    assert(source != nullptr);
    AudioBufferPtr b(new AudioBuffer);
    {
        // Covers the reading of the source as well, whose volume, pan or rate another thread may
        // be changing. The copy takes these over but starts stopped, at frame 0 and not looping.
        std::lock_guard<std::mutex> lock(gMutex);
        if (gOpen) {
            b->samples = source->samples;
            b->channels = source->channels;
            b->frames = source->frames;
            b->nativeRate = source->nativeRate;
            b->bitsPerSample = source->bitsPerSample;
            b->volume = source->volume;
            b->pan = source->pan;
            b->frequency = source->frequency;
            UpdateStep(b.get());
            UpdateGains(b.get());
            b->registered = true;
            gBuffers.push_back(b.get());
            return b;
        }
    }
    return nullptr;
}

// Goes on from the present position and does not rewind; a one-shot that ran out was already put
// back to 0 by MixBuffer. On a playing buffer only the loop flag can change.
void AudioPlay(AudioBuffer* buffer, bool loop) {
    assert(buffer != nullptr);
    std::lock_guard<std::mutex> lock(gMutex);
    // A buffer left over from before AudioClose is not mixed, so its playing flag would never fall
    // again.
    if (!buffer->registered) return;
    buffer->loop = loop;
    buffer->playing = true;
}

void AudioStop(AudioBuffer* buffer) {
    assert(buffer != nullptr);
    std::lock_guard<std::mutex> lock(gMutex);
    // The position stays, so a later AudioPlay resumes here.
    buffer->playing = false;
}

bool AudioIsPlaying(const AudioBuffer* buffer) {
    assert(buffer != nullptr);
    std::lock_guard<std::mutex> lock(gMutex);
    return buffer->playing;
}

void AudioSetPosition(AudioBuffer* buffer, uint32_t frame) {
    assert(buffer != nullptr);
    std::lock_guard<std::mutex> lock(gMutex);
    // A frame past the end is held at the end: at the next mix a one-shot then stops and a loop
    // wraps to 0.
    buffer->position = static_cast<uint64_t>(std::min(frame, buffer->frames)) << 32;
}

uint32_t AudioGetPosition(const AudioBuffer* buffer) {
    assert(buffer != nullptr);
    std::lock_guard<std::mutex> lock(gMutex);
    // Drops the fraction. The value can reach or pass the frame count until the next mix rewinds
    // or wraps it.
    return static_cast<uint32_t>(buffer->position >> 32);
}

void AudioSetVolume(AudioBuffer* buffer, int32_t volume) {
    assert(buffer != nullptr);
    std::lock_guard<std::mutex> lock(gMutex);
    // The clamped value is what is stored, so AudioGetVolume can answer something other than what
    // was asked for.
    buffer->volume = std::clamp(volume, kAudioVolumeMin, kAudioVolumeMax);
    UpdateGains(buffer);
}

void AudioSetPan(AudioBuffer* buffer, int32_t pan) {
    assert(buffer != nullptr);
    std::lock_guard<std::mutex> lock(gMutex);
    buffer->pan = std::clamp(pan, kAudioPanLeft, kAudioPanRight);
    UpdateGains(buffer);
}

void AudioSetFrequency(AudioBuffer* buffer, uint32_t samplesPerSecond) {
    assert(buffer != nullptr);
    std::lock_guard<std::mutex> lock(gMutex);
    // 0 skips the clamp because it selects the native rate. The position is untouched, so a
    // playing buffer changes pitch on the spot.
    buffer->frequency = samplesPerSecond == 0 ? 0 : std::clamp(samplesPerSecond, kAudioFrequencyMin, kAudioFrequencyMax);
    UpdateStep(buffer);
}

int32_t AudioGetVolume(const AudioBuffer* buffer) {
    std::lock_guard<std::mutex> lock(gMutex);
    return buffer->volume;
}

void AudioMix(int16_t* out, size_t frames) {
    std::lock_guard<std::mutex> lock(gMutex);
    if (!gOpen) {
        std::memset(out, 0, frames * 2 * sizeof(int16_t));
        return;
    }
    // Float sums leave headroom between voices: 30000 + 30000 - 30000 ends at 30000, where
    // clipping after each voice would lose part of it. The clamp comes once, at the end.
    gScratch.assign(frames * 2, 0.0f);
    for (AudioBuffer* b : gBuffers) {
        // A frame count of 0 would make the loop's modulo in MixBuffer divide by zero.
        if (b->playing && b->frames != 0) MixBuffer(b, gScratch.data(), frames);
    }
    for (AudioStream* st : gStreams) MixStream(st, gScratch.data(), frames);
    for (size_t i = 0; i < frames * 2; ++i) {
        float v = std::nearbyint(gScratch[i]);
        out[i] = static_cast<int16_t>(std::clamp(v, -32768.0f, 32767.0f));
    }
    // Records the clipped output just as it is handed over, and grows until it is taken or capture
    // is turned off.
    if (gCapture) gCaptured.insert(gCaptured.end(), out, out + frames * 2);
}

void AudioSetCapture(bool on) {
    std::lock_guard<std::mutex> lock(gMutex);
    gCapture = on;
    // Turning capture off discards what was not yet taken, so AudioTakeCapture has to come first.
    if (!on) gCaptured.clear();
}

std::vector<int16_t> AudioTakeCapture() {
    std::lock_guard<std::mutex> lock(gMutex);
    std::vector<int16_t> out;
    // The swap empties the store without copying; capture stays as it was, so the next call gives
    // only what was mixed since.
    out.swap(gCaptured);
    return out;
}

// --- Streaming voice ------------------------------------------------------------

void AudioStreamDeleter::operator()(AudioStream* stream) const {
    if (stream == nullptr) return;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        if (stream->registered) gStreams.erase(std::find(gStreams.begin(), gStreams.end(), stream));
    }
    // gMutex has kept the mixer out, but not a writer: no other thread may still use the stream,
    // as its lock goes with it.
    delete stream;
}

AudioStreamPtr AudioCreateStream(uint32_t capacityFrames) {
    AudioStreamPtr st(new AudioStream);
    // At least one frame, since ring places are taken modulo the capacity.
    st->capacity = std::max<uint32_t>(capacityFrames, 1);
    st->ring.assign(st->capacity * 2, 0);
    AudioChannelGains(0, 0, &st->gainLeft, &st->gainRight);
    {
        std::lock_guard<std::mutex> lock(gMutex);
        if (gOpen) {
            st->registered = true;
            gStreams.push_back(st.get());
            return st;
        }
    }
    return nullptr;
}

size_t AudioStreamWrite(AudioStream* stream, const int16_t* samples, size_t frames) {
    assert(stream != nullptr);
    std::lock_guard<std::mutex> lock(stream->lock);
    // Queued frames are not overwritten; what does not fit is left to the caller, who learns from
    // the answer how much went in. With a capacity of 100 and 90 queued, a write of 20 takes 10.
    const size_t n = std::min(frames, stream->capacity - stream->count);
    size_t tail = (stream->head + stream->count) % stream->capacity;
    for (size_t f = 0; f < n; ++f) {
        stream->ring[2 * tail] = samples[2 * f];
        stream->ring[2 * tail + 1] = samples[2 * f + 1];
        tail = tail + 1 == stream->capacity ? 0 : tail + 1;
    }
    stream->count += n;
    return n;
}

size_t AudioStreamQueued(const AudioStream* stream) {
    assert(stream != nullptr);
    std::lock_guard<std::mutex> lock(stream->lock);
    return stream->count;
}

size_t AudioStreamCapacity(const AudioStream* stream) {
    assert(stream != nullptr);
    // Needs no lock: the capacity is set before the stream is handed out and does not change
    // afterwards.
    return stream->capacity;
}

void AudioStreamClear(AudioStream* stream) {
    assert(stream != nullptr);
    std::lock_guard<std::mutex> lock(stream->lock);
    // The old samples stay in the ring but count 0 puts them out of reach; whether the stream
    // plays is not changed.
    stream->head = 0;
    stream->count = 0;
}

void AudioStreamPlay(AudioStream* stream, bool play) {
    assert(stream != nullptr);
    std::lock_guard<std::mutex> lock(stream->lock);
    stream->playing = play;
}

void AudioStreamSetVolume(AudioStream* stream, int32_t volume) {
    assert(stream != nullptr);
    std::lock_guard<std::mutex> lock(stream->lock);
    stream->volume = std::clamp(volume, kAudioVolumeMin, kAudioVolumeMax);
    // Streams have no pan; 0 gives both sides the same gain.
    AudioChannelGains(stream->volume, 0, &stream->gainLeft, &stream->gainRight);
}
