#pragma once
// Sound banks of constant-level sounds, so that a mixed frame shows exactly
// which gains were applied.
#include <string>
#include <vector>

#include "../core/FilesTestSupport.h"
#include "sound/SoundBank.h"
#include "platform/paths.h"

// `frames` frames of one 16-bit mono level at 22,050 Hz (8-bit: one byte value).
inline SoundBankSource ConstantSound(int level, uint32_t frames, uint16_t bits = 16, uint32_t rate = 22050) {
    SoundBankSource s;
    s.format = MakePcmFormat(1, rate, bits);
    for (uint32_t i = 0; i < frames; ++i) {
        if (bits == 8) {
            s.samples.push_back(static_cast<uint8_t>(level));
        } else {
            s.samples.push_back(static_cast<uint8_t>(level & 0xFF));
            s.samples.push_back(static_cast<uint8_t>((level >> 8) & 0xFF));
        }
    }
    return s;
}

// A bank of `count` sounds; sound i has level base + i (so a mixed level names the entry).
inline std::vector<SoundBankSource> LevelBank(int count, int base, uint32_t frames = 4000) {
    std::vector<SoundBankSource> sounds;
    for (int i = 0; i < count; ++i) sounds.push_back(ConstantSound(base + i, frames));
    return sounds;
}

inline void WriteBankFile(const std::string& path, const std::vector<SoundBankSource>& sounds) {
    std::vector<uint8_t> bytes = BuildSoundBank(sounds);
    WriteTextFile(path, std::string(bytes.begin(), bytes.end()));
}
