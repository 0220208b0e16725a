#pragma once
// Reads one row of a tab-separated data table the way the tables' fixed scan
// formats read it, without the C library's scanf and its locale:
//  - a number skips any white space before it (tabs, spaces, a CR), takes an
//    optional sign and at least one decimal digit; a value beyond the 32-bit
//    range, or one that does not fit the field it is stored in, fails the row;
//  - a name column takes the characters up to the next tab; it must not be
//    empty nor longer than its scan width; it keeps what fits its field
//    (the field's size less one) and is always terminated;
//  - Done() asks that nothing but white space is left (tables whose rows have
//    an exact number of columns).
// Every method returns false once a conversion has failed, and keeps failing.
#include <climits>
#include <cstdint>
#include <cstring>

class RowScanner {
public:
    explicit RowScanner(const char* line) : p_(line) {}

    bool ok() const { return ok_; }

    // A name column read with scan width `width` into dst of dstSize bytes:
    // at most dstSize - 1 characters are kept. skipSpace: the format has white
    // space before the column.
    bool Name(char* dst, int dstSize, int width, bool skipSpace = true) {
        if (!ok_) return false;
        if (skipSpace) SkipSpace();
        int n = 0;
        while (p_[n] != '\0' && p_[n] != '\t') ++n;
        if (n == 0 || n > width) return ok_ = false;
        int keep = n < dstSize ? n : dstSize - 1;
        std::memcpy(dst, p_, static_cast<size_t>(keep));
        dst[keep] = '\0';
        p_ += n;
        return true;
    }

    bool I32(int32_t* dst) {
        long long v;
        if (!Number(&v)) return false;
        *dst = static_cast<int32_t>(v);
        return true;
    }
    bool I16(int16_t* dst) { return Ranged(dst, INT16_MIN, INT16_MAX); }
    // An 8-bit field: either reading of the byte (-128..255) is accepted.
    bool U8(uint8_t* dst) {
        int32_t v;
        if (!Range(&v, -128, 255)) return false;
        *dst = static_cast<uint8_t>(v & 0xFF);
        return true;
    }
    bool S8(int8_t* dst) { return Ranged(dst, INT8_MIN, INT8_MAX); }
    // A 0/1 column: any number, the lowest bit kept.
    bool Bit(int* dst) {
        int32_t v;
        if (!I32(&v)) return false;
        *dst = v & 1;
        return true;
    }
    // A number that must lie in lo..hi.
    bool Range(int32_t* dst, long long lo, long long hi) {
        long long v;
        if (!Number(&v)) return false;
        if (v < lo || v > hi) return ok_ = false;
        *dst = static_cast<int32_t>(v);
        return true;
    }

    // Nothing but white space is left (an optional last column is absent);
    // the row's state is unchanged.
    bool AtEnd() {
        if (!ok_) return false;
        SkipSpace();
        return *p_ == '\0';
    }

    // Nothing but white space is left.
    bool Done() {
        if (!ok_) return false;
        SkipSpace();
        if (*p_ != '\0') return ok_ = false;
        return true;
    }

private:
    static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
    void SkipSpace() {
        while (IsSpace(*p_)) ++p_;
    }

    template <typename T>
    bool Ranged(T* dst, long long lo, long long hi) {
        int32_t v;
        if (!Range(&v, lo, hi)) return false;
        *dst = static_cast<T>(v);
        return true;
    }

    // Saturating decimal conversion; a value beyond the 32-bit range fails.
    bool Number(long long* out) {
        if (!ok_) return false;
        SkipSpace();
        const char* q = p_;
        bool negative = false;
        if (*q == '+' || *q == '-') {
            negative = *q == '-';
            ++q;
        }
        if (*q < '0' || *q > '9') return ok_ = false;
        long long v = 0;
        bool overflow = false;
        while (*q >= '0' && *q <= '9') {
            if (!overflow) {
                v = v * 10 + (*q - '0');
                if (v > static_cast<long long>(INT32_MAX) + 1) overflow = true;
            }
            ++q;
        }
        if (negative) v = -v;
        if (overflow || v > INT32_MAX || v < INT32_MIN) return ok_ = false;
        p_ = q;
        *out = v;
        return true;
    }

    const char* p_;
    bool ok_ = true;
};
