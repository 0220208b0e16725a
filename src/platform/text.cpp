/*
 * Converts text between single-byte Windows-1252 and UTF-8. The two encodings agree below 0x80,
 * and bytes from 0xA0 up equal their code points, so only 0x80 to 0x9F need the table, which is
 * indexed one way and searched the other. Neither direction reports an error: what cannot be
 * converted turns into '?'.
 */
#include "platform/text.h"

#include <cstdint>

namespace {
// Code points of bytes 0x80..0x9F in Windows-1252.
constexpr uint16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Writes at most three bytes, enough up to 0xFFFF; the callers pass table entries or single bytes.
// For 0x20AC the result is E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The table search undoes the indexing: 0x20AC is entry 0 and gives byte 0x80.
char CodePointToCp1252(uint32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == cp) return static_cast<char>(0x80 + i);
    }
    return '?';
}
}  // namespace

std::string Cp1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c < 0x80) out += static_cast<char>(c);
        else if (c < 0xA0) AppendUtf8(out, kHigh[c - 0x80]);
        else AppendUtf8(out, c);
    }
    return out;
}

std::string Utf8ToCp1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        int extra = 0;
        uint32_t cp = 0;
        // The lead byte tells how many continuation bytes follow and supplies the top bits of the
        // code point. A stray continuation byte fits none of the patterns and becomes one '?'.
        if (c < 0x80) { out += static_cast<char>(c); ++i; continue; }
        if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; }
        else { out += '?'; ++i; continue; }
        // A sequence that would run past the end yields a single '?' and ends the conversion, so
        // text[i + k] below stays in range.
        if (i + extra >= text.size() + 0 && i + extra > text.size() - 1) {
            out += '?';
            break;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) { ok = false; break; }
            // Each continuation byte adds six bits: C3 A9 starts with 3 and becomes 3 * 64 + 0x29
            // = 0xE9.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Only the lead byte is skipped, so the bytes after it are looked at afresh: C3 41 gives
        // "?A".
        if (!ok) { out += '?'; ++i; continue; }
        out += CodePointToCp1252(cp);
        i += extra + 1;
    }
    return out;
}
