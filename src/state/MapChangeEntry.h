#pragma once
// One logged change of a campaign map: 12 bytes, kept in the game state and
// written into saved games as they are. The fields are reached only through
// the accessors, which read and write little-endian field by field:
//   0  int16  tile index
//   2  uint8  element 0..15
//   3  uint8  bits 0..2 a value 0..7 (damage: the low bits of the fire value),
//             bit 3 destroy, bit 4 blast, bit 5 crush, bits 6..7 zero
//   4  int16  value 1 (damage -1; a wreck's vehicle type)
//   6  uint8  value 2 (damage 255; a direction)
//   7  uint8  padding, always 0
//   8  int32  value 3 (damage -1; a fortification kind)
#include <cstdint>

inline constexpr int kMapChangeEntryBytes = 12;
inline constexpr int kMapChangeMaxTile = 14399;

struct MapChangeEntry {
    uint8_t bytes[kMapChangeEntryBytes] = {};

    int16_t Tile() const { return static_cast<int16_t>(bytes[0] | (bytes[1] << 8)); }
    uint8_t Element() const { return bytes[2]; }
    uint8_t Bits() const { return bytes[3]; }
    int LowBits() const { return bytes[3] & 7; }
    bool Destroy() const { return (bytes[3] & 0x08) != 0; }
    bool Blast() const { return (bytes[3] & 0x10) != 0; }
    bool Crush() const { return (bytes[3] & 0x20) != 0; }
    int16_t Value1() const { return static_cast<int16_t>(bytes[4] | (bytes[5] << 8)); }
    uint8_t Value2() const { return bytes[6]; }
    int32_t Value3() const {
        return static_cast<int32_t>(static_cast<uint32_t>(bytes[8]) | (static_cast<uint32_t>(bytes[9]) << 8) |
                                    (static_cast<uint32_t>(bytes[10]) << 16) | (static_cast<uint32_t>(bytes[11]) << 24));
    }

    void SetTile(int16_t v) {
        bytes[0] = static_cast<uint8_t>(v);
        bytes[1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
    }
    void SetElement(uint8_t v) { bytes[2] = v; }
    // The packed byte from its parts: bits & 7, then the three flags.
    void SetBits(int low, bool destroy, bool blast, bool crush) {
        bytes[3] = static_cast<uint8_t>((low & 7) | (destroy ? 0x08 : 0) | (blast ? 0x10 : 0) | (crush ? 0x20 : 0));
    }
    void SetValue1(int16_t v) {
        bytes[4] = static_cast<uint8_t>(v);
        bytes[5] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
    }
    void SetValue2(uint8_t v) { bytes[6] = v; }
    void SetValue3(int32_t v) {
        const uint32_t u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) bytes[8 + i] = static_cast<uint8_t>(u >> (8 * i));
    }
    // Every field at once; the padding byte becomes 0.
    void Set(int16_t tile, uint8_t element, int low, bool destroy, bool blast, bool crush, int16_t value1,
             uint8_t value2, int32_t value3) {
        SetTile(tile);
        SetElement(element);
        SetBits(low, destroy, blast, crush);
        SetValue1(value1);
        SetValue2(value2);
        bytes[7] = 0;
        SetValue3(value3);
    }

    // What a saved game may hold: tile 0..14399, element 0..15, bits 6..7 clear.
    bool IsWellFormed() const {
        const int16_t t = Tile();
        return t >= 0 && t <= kMapChangeMaxTile && Element() <= 15 && (Bits() & 0xC0) == 0;
    }
};
