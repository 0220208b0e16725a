#pragma once
// printf-style formatting that never trusts its format text.
//
// Formats come from the resource file, which a user may override. A format is
// accepted only when its conversions match a signature: one letter per
// argument, 'd' for an integer (d i u x X c, with h hh l ll), 's' for a text,
// 'f' for a floating-point number (f e g E G). Width and precision must be
// literal numbers ('*' is refused), '%n' and '%p' are refused, '%%' is a literal.
// An integer is printed at the width its conversion declares (int without a
// modifier, short with h, char with hh, 64 bits with l and ll), whatever the
// width of the value passed.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

struct FormatArg {
    enum Kind : char { kInt = 'd', kText = 's', kFloat = 'f' } kind;
    int64_t i = 0;
    double f = 0;
    const char* s = "";

    FormatArg(int v) : kind(kInt), i(v) {}
    FormatArg(unsigned v) : kind(kInt), i(v) {}
    FormatArg(long v) : kind(kInt), i(v) {}
    FormatArg(unsigned long v) : kind(kInt), i(static_cast<int64_t>(v)) {}
    FormatArg(long long v) : kind(kInt), i(v) {}
    FormatArg(double v) : kind(kFloat), f(v) {}
    FormatArg(const char* v) : kind(kText), s(v != nullptr ? v : "") {}
    FormatArg(const std::string& v) : kind(kText), s(v.c_str()) {}
};

// The signature of a format ("ssd" for "%s.%s line %d"), or false when the
// format holds a conversion that is never allowed.
bool FormatSignature(std::string_view format, std::string* signature);

// True when the format is allowed and its signature is exactly `signature`.
bool FormatMatches(std::string_view format, std::string_view signature);

// Formats with the arguments. Returns false (and leaves `out` holding the
// format text unchanged) when the format does not match the arguments' kinds.
// The result is cut to `maxLength` bytes.
bool FormatChecked(std::string* out, std::string_view format, std::initializer_list<FormatArg> args,
                   size_t maxLength = 4096);

// Convenience: the formatted text, or the format itself on a mismatch.
std::string FormatText(std::string_view format, std::initializer_list<FormatArg> args);
