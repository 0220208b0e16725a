#pragma once
// The state hasher of golden runs and network checks: 64-bit FNV-1a over
// values taken one field at a time. Each field is fed as its bytes in
// little-endian order at its own width, so the hash never depends on struct
// layout, padding or the machine's byte order. Never feed raw struct bytes.
#include <cstddef>
#include <cstdint>

class StateHasher {
public:
    static constexpr uint64_t kOffsetBasis = 0xcbf29ce484222325ull;
    static constexpr uint64_t kPrime = 0x100000001b3ull;

    void U8(uint8_t v) { Byte(v); }
    void I8(int8_t v) { Byte(static_cast<uint8_t>(v)); }
    void Bool(bool v) { Byte(v ? 1 : 0); }
    void U16(uint16_t v) {
        Byte(static_cast<uint8_t>(v));
        Byte(static_cast<uint8_t>(v >> 8));
    }
    void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) Byte(static_cast<uint8_t>(v >> (8 * i)));
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void U64(uint64_t v) {
        for (int i = 0; i < 8; ++i) Byte(static_cast<uint8_t>(v >> (8 * i)));
    }
    void I64(int64_t v) { U64(static_cast<uint64_t>(v)); }
    // A run of single bytes (byte arrays, texts).
    void Bytes(const uint8_t* p, size_t n) {
        for (size_t i = 0; i < n; ++i) Byte(p[i]);
    }

    uint64_t Value() const { return hash_; }

private:
    void Byte(uint8_t b) {
        hash_ ^= b;
        hash_ *= kPrime;
    }
    uint64_t hash_ = kOffsetBasis;
};
