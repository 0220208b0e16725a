#pragma once
// Writers of the battle view's data formats, shared by the data kit
// (tools/mkbattlegfx), the tests, the fuzz seeds and the benchmarks:
//   - the effect table FXData.fx and the effect sequence members of
//     LocalFX/Effects.azp.
// Little-endian throughout; the layouts are in docs/formats.md and their
// offsets in the readers' headers.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "data/EffectData.h"

namespace battle_view_formats {

using Bytes = std::vector<uint8_t>;

inline void Set32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void Put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The whole FXData.fx image (283,532 bytes) of a table. Values are written as
// they stand, so a test can write a damaged table: a name of 28 characters or
// more is cut to 28 bytes and so has no terminator.
inline Bytes WriteEffectData(const EffectData& data) {
    Bytes out(kEffectDataSize, 0);
    for (int k = 0; k < kEffectKindCount; ++k) {
        const EffectKind& kind = data.kinds[k];
        const size_t at = kEffectKindTableOffset + kEffectKindSize * k;
        Set32(out, at + kEffectKindListClassAt, static_cast<uint32_t>(kind.listClass));
        Set32(out, at + kEffectKindSequenceCountAt, static_cast<uint32_t>(kind.sequenceCount));
        for (int i = 0; i < kEffectSequencesPerKind; ++i)
            Set32(out, at + kEffectKindSequencesAt + 4 * i, static_cast<uint32_t>(kind.sequences[i]));
        for (int i = 0; i < kEffectChainsPerKind; ++i)
            Set32(out, at + kEffectKindChainsAt + 4 * i, static_cast<uint32_t>(kind.chained[i]));
    }
    for (int s = 0; s < kEffectSequenceCount; ++s) {
        const EffectSequenceDef& def = data.sequences[s];
        const size_t at = kEffectSequenceTableOffset + kEffectSequenceSize * s;
        std::memcpy(&out[at], def.name.data(), std::min(def.name.size(), kEffectSequenceNameSize));
        Set32(out, at + kEffectSequenceRateAt, static_cast<uint32_t>(def.framesPerSecond));
        Set32(out, at + kEffectSequenceFrameCountAt, static_cast<uint32_t>(def.frameCount));
        for (int i = 0; i < kEffectMaxFrames; ++i) {
            Set32(out, at + kEffectSequenceHotSpotsAt + 8 * i, static_cast<uint32_t>(def.hotSpot[i].x));
            Set32(out, at + kEffectSequenceHotSpotsAt + 8 * i + 4, static_cast<uint32_t>(def.hotSpot[i].y));
            Set32(out, at + kEffectSequenceSizesAt + 8 * i, static_cast<uint32_t>(def.size[i].x));
            Set32(out, at + kEffectSequenceSizesAt + 8 * i + 4, static_cast<uint32_t>(def.size[i].y));
        }
        out[at + kEffectSequenceLoopAt] = def.loop ? 1 : 0;
        out[at + kEffectSequenceRunToEndAt] = def.runToEnd ? 1 : 0;
    }
    return out;
}

// An effect sequence member: format (969 or 970), pixel data size, frame
// count n, n offsets into the pixel data, then the pixel data. Each frame is
// its 32-bit pixels (width x height words, rows top to bottom); the frames
// follow one another in the pixel data.
inline Bytes WriteEffectSequenceMember(int32_t format, const std::vector<std::vector<uint32_t>>& frames) {
    Bytes out;
    size_t dataSize = 0;
    for (const auto& f : frames) dataSize += 4 * f.size();
    Put32(out, static_cast<uint32_t>(format));
    Put32(out, static_cast<uint32_t>(dataSize));
    Put32(out, static_cast<uint32_t>(frames.size()));
    size_t offset = 0;
    for (const auto& f : frames) {
        Put32(out, static_cast<uint32_t>(offset));
        offset += 4 * f.size();
    }
    for (const auto& f : frames)
        for (uint32_t v : f) Put32(out, v);
    return out;
}

}  // namespace battle_view_formats
