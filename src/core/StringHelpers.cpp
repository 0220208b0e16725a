/*
 * Wraps the C string functions for single-byte text and adds two comparisons that ignore or
 * postpone case. Both comparisons fold bytes through FoldCase, so they agree on which texts differ
 * by more than case. The bounded append finds the end of the text and leaves the cutting to the
 * bounded copy. No state is kept here: the tokeniser stores its position in the caller's cursor.
 */
#include "core/StringHelpers.h"

#include <cassert>
#include <cstring>

namespace {
// Windows-1252 lower-case form of a byte: ASCII letters, the accented Latin-1
// letters (0xC0..0xDE except the multiplication sign 0xD7) and the three
// letters of the 0x80 block that have case pairs (S, Z and OE with caron or ligature).
unsigned char FoldCase(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
    if (c == 0x8A || c == 0x8C || c == 0x8E) return static_cast<unsigned char>(c + 16);
    // This pair lies outside the fixed offsets used above, so it is mapped by hand.
    if (c == 0x9F) return 0xFF;
    return c;
}

bool IsUpper(unsigned char c) { return FoldCase(c) != c; }
}  // namespace

char* StrCopy(char* dst, const char* src) {
    assert(dst != nullptr && src != nullptr);
    return std::strcpy(dst, src);
}

char* StrCopy(char* dst, size_t dstSize, const char* src) {
    assert(dst != nullptr && src != nullptr && dstSize > 0);
    size_t n = std::strlen(src);
    // With dstSize 4 and "hello", n drops from 5 to 3 and the result is "hel" plus the terminator.
    if (n >= dstSize) n = dstSize - 1;
    // Allows src and dst to overlap; the length was measured before any byte moves.
    std::memmove(dst, src, n);
    dst[n] = '\0';
    return dst;
}

char* StrNCopy(char* dst, const char* src, size_t n) {
    assert(dst != nullptr && src != nullptr);
    return std::strncpy(dst, src, n);
}

char* StrAppend(char* dst, const char* src) {
    assert(dst != nullptr && src != nullptr);
    return std::strcat(dst, src);
}

char* StrAppend(char* dst, size_t dstSize, const char* src) {
    assert(dst != nullptr && src != nullptr && dstSize > 0);
    size_t used = strnlen(dst, dstSize);
    // No terminator lies within dstSize bytes, so there is nothing to append to; the last byte is
    // given up to end the text.
    if (used >= dstSize) {
        dst[dstSize - 1] = '\0';
        return dst;
    }
    // At least one byte is left here, as the bounded copy requires. "ab" in 5 bytes leaves 3, so
    // appending "cdef" gives "abcd".
    StrCopy(dst + used, dstSize - used, src);
    return dst;
}

int StrCompare(const char* a, const char* b) {
    assert(a != nullptr && b != nullptr);
    const auto* p = reinterpret_cast<const unsigned char*>(a);
    const auto* q = reinterpret_cast<const unsigned char*>(b);
    int caseOrder = 0;  // the first difference in case only, used to break a tie
    for (;; ++p, ++q) {
        unsigned char x = FoldCase(*p), y = FoldCase(*q);
        if (x != y) return x < y ? -1 : 1;
        if (*p == '\0') break;
        // Equal folds with different bytes mean exactly one of the two is upper case. "aB" against
        // "Ab" gives -1 from the first letter, and the second cannot change it.
        if (caseOrder == 0 && *p != *q) caseOrder = IsUpper(*p) ? 1 : -1;
    }
    return caseOrder;
}

int StrCompareNoCase(const char* a, const char* b) {
    assert(a != nullptr && b != nullptr);
    const auto* p = reinterpret_cast<const unsigned char*>(a);
    const auto* q = reinterpret_cast<const unsigned char*>(b);
    for (;; ++p, ++q) {
        unsigned char x = FoldCase(*p), y = FoldCase(*q);
        if (x != y) return x < y ? -1 : 1;
        if (*p == '\0') return 0;
    }
}

int StrLength(const char* s) {
    assert(s != nullptr);
    return static_cast<int>(std::strlen(s));
}

char* MbStrToken(char* text, const char* delimiters, TokenCursor* cursor) {
    assert(delimiters != nullptr && cursor != nullptr);
    char* s = text != nullptr ? text : cursor->next;
    if (s == nullptr) return nullptr;
    // Skipping the whole run means that empty tokens never appear: ",,a" yields just "a".
    s += std::strspn(s, delimiters);
    if (*s == '\0') {
        cursor->next = nullptr;
        return nullptr;
    }
    char* end = s + std::strcspn(s, delimiters);
    if (*end == '\0') {
        cursor->next = nullptr;
    } else {
        *end = '\0';
        // For "a,b" the comma becomes NUL and the cursor points at "b"; the next call returns "b"
        // and clears the cursor.
        cursor->next = end + 1;
    }
    return s;
}

char* MbStrNCat(char* dst, const char* src, size_t n) {
    assert(dst != nullptr && src != nullptr);
    return std::strncat(dst, src, n);
}

const char* MbStrStr(const char* s, const char* sub) { return std::strstr(s, sub); }
char* MbStrStr(char* s, const char* sub) { return std::strstr(s, sub); }
const char* MbStrPBrk(const char* s, const char* set) { return std::strpbrk(s, set); }
char* MbStrPBrk(char* s, const char* set) { return std::strpbrk(s, set); }
const char* MbStrChr(const char* s, int c) { return std::strchr(s, c); }
char* MbStrChr(char* s, int c) { return std::strchr(s, c); }
const char* MbStrRChr(const char* s, int c) { return std::strrchr(s, c); }
char* MbStrRChr(char* s, int c) { return std::strrchr(s, c); }
