#pragma once
// Writers of the battle view's data formats, shared by the data kit
// (tools/mkbattlegfx), the tests, the fuzz seeds and the benchmarks:
//   - the effect table FXData.fx and the effect sequence members of
//     LocalFX/Effects.azp;
//   - the building roof files <map>.rfm, current and old format.
// Little-endian throughout; the layouts are in docs/formats.md and their
// offsets in the readers' headers.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "data/EffectData.h"
#include "battle/view/Roofs.h"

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

// --- Building roofs: <map>.rfm ----------------------------------------------------

// One roof as the writers take it: its rectangle in map pixels and its two
// pictures (the roof, the inside), width x height words 0x00RRGGBB each, rows
// top to bottom. Pure white (0xFFFFFF) is transparent.
struct RoofSource {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::vector<uint32_t> roof;
    std::vector<uint32_t> inside;
};

// A picture's rows: 24-bit pixels as B, G, R, or 16-bit X1R5G5B5; each row
// padded with zeros to `rowLength` bytes.
inline Bytes EncodeRoofPicture(const std::vector<uint32_t>& px, int width, int height, int bytesPerPixel,
                               int rowLength) {
    Bytes out;
    for (int y = 0; y < height; ++y) {
        const size_t start = out.size();
        for (int x = 0; x < width; ++x) {
            const uint32_t c = px[static_cast<size_t>(y) * width + x];
            const uint8_t r = static_cast<uint8_t>(c >> 16), g = static_cast<uint8_t>(c >> 8),
                          b = static_cast<uint8_t>(c);
            if (bytesPerPixel == 3) {
                out.push_back(b);
                out.push_back(g);
                out.push_back(r);
            } else {
                const uint16_t v = static_cast<uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
                out.push_back(static_cast<uint8_t>(v));
                out.push_back(static_cast<uint8_t>(v >> 8));
            }
        }
        out.resize(start + static_cast<size_t>(rowLength), 0);
    }
    return out;
}

// A roof file in the current format: `tag` (kRoofFileTag or kRoofFileTagAlt),
// the count, 8 zero bytes, the 132-byte records (the 104 unread bytes zero),
// then each roof's picture 1 and picture 2. Rows are width x bytesPerPixel
// bytes plus `rowPadding`.
inline Bytes WriteRoofFile(const std::vector<RoofSource>& roofs, int bytesPerPixel = 3, int rowPadding = 0,
                           uint32_t tag = kRoofFileTag) {
    Bytes out(static_cast<size_t>(kRoofHeaderSize) + kRoofRecordSize * roofs.size(), 0);
    Set32(out, 0, tag);
    Set32(out, 4, static_cast<uint32_t>(roofs.size()));
    for (size_t j = 0; j < roofs.size(); ++j) {
        const RoofSource& r = roofs[j];
        const int width = r.right - r.left, height = r.bottom - r.top;
        const int rowLength = width * bytesPerPixel + rowPadding;
        const size_t at = kRoofHeaderSize + kRoofRecordSize * j;
        Set32(out, at + kRoofRecordRowLengthAt, static_cast<uint32_t>(rowLength));
        Set32(out, at + kRoofRecordLeftAt, static_cast<uint32_t>(r.left));
        Set32(out, at + kRoofRecordTopAt, static_cast<uint32_t>(r.top));
        Set32(out, at + kRoofRecordRightAt, static_cast<uint32_t>(r.right));
        Set32(out, at + kRoofRecordBottomAt, static_cast<uint32_t>(r.bottom));
        for (int p = 0; p < 2; ++p) {
            Set32(out, at + (p == 0 ? kRoofRecordPicture1At : kRoofRecordPicture2At),
                  static_cast<uint32_t>(out.size()));
            const Bytes rows = EncodeRoofPicture(p == 0 ? r.roof : r.inside, width, height, bytesPerPixel, rowLength);
            out.insert(out.end(), rows.begin(), rows.end());
        }
    }
    return out;
}

// A roof file in the old format (any tag but the two current ones; zero is
// written): 16-byte records of left, right, top, bottom (16-bit) and the
// picture offsets counted from the end of the records; 16-bit pictures with
// rows of 2 x width bytes.
inline Bytes WriteOldRoofFile(const std::vector<RoofSource>& roofs) {
    const size_t base = static_cast<size_t>(kRoofHeaderSize) + kOldRoofRecordSize * roofs.size();
    Bytes out(base, 0);
    Set32(out, 4, static_cast<uint32_t>(roofs.size()));
    for (size_t j = 0; j < roofs.size(); ++j) {
        const RoofSource& r = roofs[j];
        const int width = r.right - r.left, height = r.bottom - r.top;
        const size_t at = kRoofHeaderSize + kOldRoofRecordSize * j;
        const int16_t sides[4] = {static_cast<int16_t>(r.left), static_cast<int16_t>(r.right),
                                  static_cast<int16_t>(r.top), static_cast<int16_t>(r.bottom)};
        for (int i = 0; i < 4; ++i) {
            out[at + 2 * i] = static_cast<uint8_t>(sides[i]);
            out[at + 2 * i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(sides[i]) >> 8);
        }
        for (int p = 0; p < 2; ++p) {
            Set32(out, at + 8 + 4 * p, static_cast<uint32_t>(out.size() - base));
            const Bytes rows = EncodeRoofPicture(p == 0 ? r.roof : r.inside, width, height, 2, 2 * width);
            out.insert(out.end(), rows.begin(), rows.end());
        }
    }
    return out;
}

}  // namespace battle_view_formats
