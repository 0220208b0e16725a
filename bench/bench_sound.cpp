// The mixer's cost per second of output with the full table of 36 voices, and
// the latency from a posted sound request to its first mixed sample.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "sound/SoundBank.h"
#include "sound/SoundThread.h"
#include "sound/SoundVoices.h"
#include "platform/audio.h"
#include "platform/paths.h"

namespace {
// Synthetic byte patterns feed two measurements on the null audio backend, where the benchmark
// itself pulls samples by calling the mixer. The first fills the voice table with buffers of mixed
// formats and times whole seconds of output. The second writes a bank of sounds to disk, starts
// the sound thread on it and times a request until it becomes audible.
std::vector<uint8_t> Tone(uint32_t frames, uint16_t channels, uint16_t bits) {
    std::vector<uint8_t> data(frames * channels * (bits / 8u));
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>((i * 37) & 0xFF);
    return data;
}

void BM_Mix36VoicesOneSecond(benchmark::State& state) {
    AudioOpen(AudioBackend::kNull);
    std::vector<AudioBufferPtr> voices;
    const AudioFormat formats[3] = {{1, 11025, 8}, {1, 22050, 16}, {2, 44100, 16}};
    for (int i = 0; i < kSoundVoiceCount; ++i) {
        const AudioFormat& f = formats[i % 3];
        // Lengths run from 5512 frames for voice 0 to 25445 for voice 35, so the buffers do not
        // all end at the same point.
        const uint32_t frames = f.samplesPerSecond / 2 + 97 * i;
        std::vector<uint8_t> data = Tone(frames, f.channels, f.bitsPerSample);
        AudioBufferPtr b = AudioCreateBuffer(f, static_cast<uint32_t>(data.size()));
        AudioWriteBuffer(b.get(), data.data(), static_cast<uint32_t>(data.size()));
        AudioSetVolume(b.get(), -100 * (i % 10));
        // The pan runs from -2000 to 2000 in steps of 500 and repeats every nine voices.
        AudioSetPan(b.get(), 500 * (i % 9) - 2000);
        if (i % 4 == 0) AudioSetFrequency(b.get(), 18000 + 300 * i);
        AudioPlay(b.get(), true);
        voices.push_back(std::move(b));
    }
    // Two samples per frame, as the output is stereo.
    std::vector<int16_t> out(2 * kAudioDeviceFrames);
    for (auto _ : state) {
        // One second of output, in the device's callback-sized blocks.
        for (int done = 0; done < kAudioOutputRate; done += kAudioDeviceFrames) AudioMix(out.data(), kAudioDeviceFrames);
        benchmark::DoNotOptimize(out.data());
    }
    // The buffers are released while the audio layer is still open.
    voices.clear();
    AudioClose();
}
BENCHMARK(BM_Mix36VoicesOneSecond)->Unit(benchmark::kMillisecond);

void BM_RequestToFirstSample(benchmark::State& state) {
    const std::string dir = std::filesystem::temp_directory_path() / "varnok-bench-sound";
    std::filesystem::create_directories(dir);
    std::vector<SoundBankSource> sounds;
    for (int i = 0; i < 100; ++i) {
        SoundBankSource s;
        s.format = MakePcmFormat(1, 22050, 16);
        s.samples = Tone(11025, 1, 16);
        // This sets a bit in the high byte of each little-endian sample, so none is zero. The wait
        // loop below ends only on a non-zero frame and depends on it.
        for (size_t k = 0; k < s.samples.size(); k += 2) s.samples[k + 1] |= 0x10;  // never silent
        sounds.push_back(std::move(s));
    }
    std::vector<uint8_t> bytes = BuildSoundBank(sounds);
    WriteFileAtomically(dir + "/Sound.sfx", std::string(bytes.begin(), bytes.end()));
    // The bank file, its folder and the backend are all in place before the thread is created.
    SetSoundBankFolderForTests(dir);
    SetSoundOutputBackend(AudioBackend::kNull);
    CreateSoundThread();
    SyncSoundThreadForTests();
    int16_t frame[2];
    int id = 0;
    for (auto _ : state) {
        // Stopping the previous sound is not timed, and the sync waits for it to take effect. A
        // leftover sample would otherwise end the next wait too early.
        state.PauseTiming();
        StopAllSounds();
        SyncSoundThreadForTests();
        state.ResumeTiming();
        PlaySoundEffect(id);
        do {
            AudioMix(frame, 1);
        } while (frame[0] == 0 && frame[1] == 0);
        // 7 and 100 share no factor, so all 100 sounds are played before one repeats: 0, 7, up to
        // 98, then 5.
        id = (id + 7) % 100;
    }
    DestroySoundThread();
    SetSoundBankFolderForTests("");
    std::filesystem::remove_all(dir);
}
// Part of the work happens on the sound thread, so elapsed time is used and not this thread's
// processor time.
BENCHMARK(BM_RequestToFirstSample)->Unit(benchmark::kMicrosecond)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
