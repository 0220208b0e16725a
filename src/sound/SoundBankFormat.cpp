/*
 * Reads and writes a sound bank image: a 4-byte entry count, a table of 28-byte entries, then the
 * sample data. ParseSoundBank and BuildSoundBank use the same field order, so a change to one
 * needs the same change in the other. Numbers are handled byte by byte, lowest byte first, which
 * makes the result independent of the machine's byte order and of alignment.
 */
#include "sound/SoundBankFormat.h"

namespace {
uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Read32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
void Put16(std::vector<uint8_t>* out, uint16_t v) {
    out->push_back(static_cast<uint8_t>(v));
    out->push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}
}  // namespace

// An accepted format has a block align of 1, 2 or 4, so ParseSoundBank can divide by it. The
// average byte rate and the extra size are not checked.
bool IsValidSoundFormat(const SoundFormat& f) {
    if (f.formatTag != 1) return false;
    if (f.channels != 1 && f.channels != 2) return false;
    if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return false;
    if (f.samplesPerSecond < 4000 || f.samplesPerSecond > 96000) return false;
    return f.blockAlign == f.channels * f.bitsPerSample / 8;
}

// Two channels of 16 bits at 22050 samples per second give a block align of 4 and 88200 bytes per
// second.
SoundFormat MakePcmFormat(uint16_t channels, uint32_t samplesPerSecond, uint16_t bitsPerSample) {
    SoundFormat f;
    f.formatTag = 1;
    f.channels = channels;
    f.samplesPerSecond = samplesPerSecond;
    f.bitsPerSample = bitsPerSample;
    f.blockAlign = static_cast<uint16_t>(channels * bitsPerSample / 8);
    f.averageBytesPerSecond = samplesPerSecond * f.blockAlign;
    return f;
}

bool ParseSoundBank(const uint8_t* data, size_t size, std::vector<SoundBankEntry>* entries, std::string* reason) {
    entries->clear();
    if (size < kSoundBankHeaderBytes) {
        *reason = "file shorter than its entry count";
        return false;
    }
    const uint64_t count = Read32(data);
    // Dividing the space left avoids multiplying an unchecked count. A 60-byte file leaves 56
    // bytes, so it can hold at most 2 entries.
    if (count > (size - kSoundBankHeaderBytes) / kSoundBankEntryBytes) {
        *reason = "entry table runs past the end of the file";
        return false;
    }
    // Reserved only after the check, so the file size bounds the allocation.
    entries->reserve(count);
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* p = data + kSoundBankHeaderBytes + i * kSoundBankEntryBytes;
        SoundBankEntry e;
        e.size = Read32(p);
        e.offset = Read32(p + 4);
        e.format.formatTag = Read16(p + 8);
        e.format.channels = Read16(p + 10);
        e.format.samplesPerSecond = Read32(p + 12);
        e.format.averageBytesPerSecond = Read32(p + 16);
        e.format.blockAlign = Read16(p + 20);
        e.format.bitsPerSample = Read16(p + 22);
        e.format.extraSize = Read16(p + 24);
        // Added in 64 bits, because the sum of two 32-bit values could wrap and pass the test.
        if (static_cast<uint64_t>(e.offset) + e.size > size) {
            *reason = "entry " + std::to_string(i) + " lies outside the file";
            entries->clear();
            return false;
        }
        // 1001 bytes with a block align of 4 play 1000. A rejected format keeps the default of 0.
        if (IsValidSoundFormat(e.format)) e.playBytes = e.size - e.size % e.format.blockAlign;
        entries->push_back(e);
    }
    return true;
}

std::vector<uint8_t> BuildSoundBank(const std::vector<SoundBankSource>& sounds) {
    std::vector<uint8_t> out;
    Put32(&out, static_cast<uint32_t>(sounds.size()));
    // Samples start right after the table: for 2 sounds at 4 + 2 * 28 = 60.
    uint32_t offset = static_cast<uint32_t>(kSoundBankHeaderBytes + kSoundBankEntryBytes * sounds.size());
    for (const SoundBankSource& s : sounds) {
        Put32(&out, static_cast<uint32_t>(s.samples.size()));
        Put32(&out, offset);
        Put16(&out, s.format.formatTag);
        Put16(&out, s.format.channels);
        Put32(&out, s.format.samplesPerSecond);
        Put32(&out, s.format.averageBytesPerSecond);
        Put16(&out, s.format.blockAlign);
        Put16(&out, s.format.bitsPerSample);
        Put16(&out, s.format.extraSize);
        // The fields above take 26 bytes; these two fill the entry up to 28.
        Put16(&out, 0);  // padding
        offset += static_cast<uint32_t>(s.samples.size());
    }
    // Must follow the order of the table, since the offsets were added up in that order.
    for (const SoundBankSource& s : sounds) out.insert(out.end(), s.samples.begin(), s.samples.end());
    return out;
}
