/*
 * Turns lines of the campaign's text files into typed fields and checks names and numbers taken
 * from them. The splitters work on a private copy of the line, so the caller's text stays
 * untouched.
 */
#include "state/DataLineFields.h"

#include <cstring>

#include "core/TextFile.h"

std::vector<int> SplitCommaInts(const char* line) {
    std::string copy(line);
    std::vector<int> out;
    TokenCursor cursor;
    // Adjacent commas count as one separator, so "3,,7" gives {3, 7} and later values move down a
    // position.
    for (char* tok = MbStrToken(copy.data(), ",\r\n", &cursor); tok; tok = MbStrToken(nullptr, ",\r\n", &cursor))
        out.push_back(ParseIntSaturated(tok));
    return out;
}

std::vector<std::string> SplitTabFields(const char* line) {
    std::string copy(line);
    std::vector<std::string> out;
    TokenCursor cursor;
    for (char* tok = MbStrToken(copy.data(), "\t\r\n", &cursor); tok; tok = MbStrToken(nullptr, "\t\r\n", &cursor))
        out.emplace_back(tok);
    return out;
}

int FieldInt(const std::vector<std::string>& fields, size_t i) {
    return i < fields.size() ? ParseIntSaturated(fields[i].c_str()) : -1;
}

float FieldFloat(const std::vector<std::string>& fields, size_t i) {
    return i < fields.size() ? ParseFloatSaturated(fields[i].c_str()) : -1.0f;
}

void CopyBounded(char* out, size_t size, const char* text) {
    if (size == 0) return;
    size_t n = std::strlen(text);
    // With size 4, "abcdef" is cut to 3 characters and the terminator lands in out[3].
    if (n > size - 1) n = size - 1;
    std::memcpy(out, text, n);
    out[n] = '\0';
}

bool IsPlainFileStem(const char* name, size_t maxLength) {
    size_t n = std::strlen(name);
    if (n == 0 || n > maxLength) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = name[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    }
    return true;
}

bool LeadsWithInteger(const char* line) {
    const char* p = line;
    while (*p == ' ' || *p == '\t') ++p;
    // No blank is skipped after the sign, so " -5" passes and "- 5" fails.
    if (*p == '+' || *p == '-') ++p;
    return *p >= '0' && *p <= '9';
}
