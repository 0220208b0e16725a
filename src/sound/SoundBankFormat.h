#pragma once
// The ".sfx" sound bank format: reading with every offset, size and format
// checked, and writing (the data kit and the tests). See docs/formats.md.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr size_t kSoundBankHeaderBytes = 4;
inline constexpr size_t kSoundBankEntryBytes = 28;

// The 18-byte wave format block of an entry (PCM only).
struct SoundFormat {
    uint16_t formatTag = 0;  // 1: PCM
    uint16_t channels = 0;
    uint32_t samplesPerSecond = 0;
    uint32_t averageBytesPerSecond = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;
};

struct SoundBankEntry {
    uint32_t size = 0;    // bytes of sample data
    uint32_t offset = 0;  // from the start of the file
    SoundFormat format;
    // The bytes that play: `size` cut to whole blocks (a recorded sound often
    // ends in a pad byte), 0 when the format cannot be played.
    uint32_t playBytes = 0;
};

// PCM, 1 or 2 channels, 8 or 16 bits, 4000..96000 samples per second, and a
// block align of channels x bits / 8.
bool IsValidSoundFormat(const SoundFormat& format);

// Reads and checks a whole bank image. The bank is refused (false, with a
// reason in English for logs and tests) when it is damaged: the count or the
// entry table does not fit the file, or an entry's data lies outside it. One
// unusual entry does not refuse the bank: an entry whose format cannot be
// played keeps its place (sound ids are entry numbers) and stays silent
// (playBytes 0), and one whose size is not a whole number of blocks plays its
// whole blocks.
bool ParseSoundBank(const uint8_t* data, size_t size, std::vector<SoundBankEntry>* entries, std::string* reason);

// Writes a bank image from the entries' formats and sample data (the writer of
// the data kit and of tests). Offsets are assigned in order after the table.
struct SoundBankSource {
    SoundFormat format;
    std::vector<uint8_t> samples;
};
std::vector<uint8_t> BuildSoundBank(const std::vector<SoundBankSource>& sounds);

// A PCM format record for the writer.
SoundFormat MakePcmFormat(uint16_t channels, uint32_t samplesPerSecond, uint16_t bitsPerSample);
