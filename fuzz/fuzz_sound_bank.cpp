// Sound banks are outside input: the reader must refuse every damaged bank,
// and every entry it gives bytes to play must make a voice that plays without
// reading outside the bank.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sound/SoundBankFormat.h"
#include "platform/audio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool opened = AudioOpen(AudioBackend::kNull);
    if (!opened) return 0;
    // The view is a copy of exactly the input, so reads past it are caught.
    std::vector<uint8_t> view(data, data + size);
    std::vector<SoundBankEntry> entries;
    std::string reason;
    if (!ParseSoundBank(view.data(), view.size(), &entries, &reason)) return 0;
    std::vector<AudioBufferPtr> voices;
    for (size_t i = 0; i < entries.size() && i < 36; ++i) {
        const SoundBankEntry& e = entries[i];
        if (e.playBytes > e.size) __builtin_trap();
        if (e.playBytes == 0) continue;  // silent: nothing to play
        AudioFormat f{e.format.channels, e.format.samplesPerSecond, e.format.bitsPerSample};
        AudioBufferPtr b = AudioCreateBuffer(f, e.playBytes);
        if (b == nullptr) __builtin_trap();  // playable entries must make a buffer
        if (!AudioWriteBuffer(b.get(), view.data() + e.offset, e.playBytes)) __builtin_trap();
        AudioSetFrequency(b.get(), e.format.samplesPerSecond / 3 + 1);
        AudioSetPan(b.get(), static_cast<int32_t>(e.offset % 20001) - 10000);
        AudioPlay(b.get(), (i & 1) != 0);
        voices.push_back(std::move(b));
        if (!voices.empty() && (i & 3) == 0) voices.push_back(AudioDuplicateBuffer(voices.front().get()));
    }
    int16_t out[2 * 256];
    AudioMix(out, 256);
    return 0;
}
