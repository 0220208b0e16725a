#pragma once
// Little-endian field I/O over a stdio stream, one field at a time at its own
// width. Saved blocks (rosters, formation nodes) go through these so that their
// byte layout never depends on the compiler's struct layout.
//
// Readers return false on a short read and leave the destination unchanged.
#include <cstdint>
#include <cstdio>
#include <cstring>

inline bool WriteU8(FILE* f, uint8_t v) { return std::fputc(v, f) != EOF; }
inline bool WriteU16(FILE* f, uint16_t v) {
    const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    return std::fwrite(b, 1, 2, f) == 2;
}
inline bool WriteI16(FILE* f, int16_t v) { return WriteU16(f, static_cast<uint16_t>(v)); }
inline bool WriteU32(FILE* f, uint32_t v) {
    const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                          static_cast<uint8_t>(v >> 24)};
    return std::fwrite(b, 1, 4, f) == 4;
}
inline bool WriteI32(FILE* f, int32_t v) { return WriteU32(f, static_cast<uint32_t>(v)); }
inline bool WriteBytes(FILE* f, const void* p, size_t n) { return n == 0 || std::fwrite(p, 1, n, f) == n; }

inline bool ReadU8(FILE* f, uint8_t* v) {
    int c = std::fgetc(f);
    if (c == EOF) return false;
    *v = static_cast<uint8_t>(c);
    return true;
}
inline bool ReadU16(FILE* f, uint16_t* v) {
    uint8_t b[2];
    if (std::fread(b, 1, 2, f) != 2) return false;
    *v = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return true;
}
inline bool ReadI16(FILE* f, int16_t* v) {
    uint16_t u;
    if (!ReadU16(f, &u)) return false;
    *v = static_cast<int16_t>(u);
    return true;
}
inline bool ReadU32(FILE* f, uint32_t* v) {
    uint8_t b[4];
    if (std::fread(b, 1, 4, f) != 4) return false;
    *v = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
         (static_cast<uint32_t>(b[3]) << 24);
    return true;
}
inline bool ReadI32(FILE* f, int32_t* v) {
    uint32_t u;
    if (!ReadU32(f, &u)) return false;
    *v = static_cast<int32_t>(u);
    return true;
}
inline bool ReadBytes(FILE* f, void* p, size_t n) { return n == 0 || std::fread(p, 1, n, f) == n; }
