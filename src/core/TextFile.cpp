#include "core/TextFile.h"

#include <cassert>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {
// Reads one line as fgets does. When the buffer filled up before a line end,
// decides whether the line really was too long: a line end (or the end of the
// file) right behind the stored text means it fitted; otherwise the rest of
// the line is skipped so that it never reads as a line of its own.
int ReadOneLine(char* buffer, int length, FILE* stream, bool* overLong) {
    if (std::fgets(buffer, length, stream) == nullptr) {
        buffer[0] = '\0';
        return 0;
    }
    int n = static_cast<int>(std::strlen(buffer));
    if (n == length - 1 && buffer[n - 1] != '\n') {
        int c = std::fgetc(stream);
        if (c == '\n') return n;
        if (c == EOF) return n;
        if (c == '\r') {
            int d = std::fgetc(stream);
            if (d == '\n' || d == EOF) return n;
            std::ungetc(d, stream);
            c = d;
        }
        while (c != '\n' && c != EOF) c = std::fgetc(stream);
        if (overLong != nullptr) *overLong = true;
    }
    return n;
}
}  // namespace

int ReadDataLine(char* buffer, int length, FILE* stream, bool* overLong) {
    assert(buffer != nullptr && stream != nullptr && length >= 2);
    if (overLong != nullptr) *overLong = false;
    for (;;) {
        bool longLine = false;
        int n = ReadOneLine(buffer, length, stream, &longLine);
        if (n == 0) return 0;
        if (buffer[0] == '#') continue;  // a long comment is skipped whole
        if (longLine && overLong != nullptr) *overLong = true;
        return n;
    }
}

int ReadTextLine(char* buffer, int length, FILE* stream, bool* overLong) {
    assert(buffer != nullptr && stream != nullptr && length >= 2);
    if (overLong != nullptr) *overLong = false;
    return ReadOneLine(buffer, length, stream, overLong);
}

int ReadLineRaw(char* buffer, int length, FILE* stream) {
    assert(buffer != nullptr && stream != nullptr && length >= 1);
    int c = std::fgetc(stream);
    while (c == '#') {
        while (c != '\n' && c != EOF) c = std::fgetc(stream);
        c = std::fgetc(stream);
    }
    int stored = 0;
    if (c != '\r') {
        while (c != '\n' && c != EOF && stored < length) {
            buffer[stored++] = static_cast<char>(c);
            c = std::fgetc(stream);
            if (c == '\r') break;
        }
        // The character that stopped a full buffer belongs to the next call.
        if (stored == length && c != '\n' && c != EOF && c != '\r') std::ungetc(c, stream);
    }
    buffer[stored] = '\0';
    return stored;
}

char* StrTokenC(char* text, const char* delimiters, TokenCursor* cursor) {
    return MbStrToken(text, delimiters, cursor);
}

int ParseIntSaturated(const char* text) {
    errno = 0;
    long long v = std::strtoll(text, nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

float ParseFloatSaturated(const char* text) {
    double v = std::strtod(text, nullptr);
    if (std::isnan(v)) return 0.0f;
    if (v > FLT_MAX) return FLT_MAX;
    if (v < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(v);
}

int NextTokenInt(char* text, const char* delimiters, TokenCursor* cursor) {
    char* token = MbStrToken(text, delimiters, cursor);
    return token == nullptr ? -1 : ParseIntSaturated(token);
}

float NextTokenFloat(char* text, const char* delimiters, TokenCursor* cursor) {
    char* token = MbStrToken(text, delimiters, cursor);
    return token == nullptr ? -1.0f : ParseFloatSaturated(token);
}
