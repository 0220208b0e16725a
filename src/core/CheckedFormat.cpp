/*
 * Formats text printf-style, but only after the conversions in the format have been checked
 * against the arguments. The format is parsed into a list of conversions, each reduced to a kind
 * letter; signatures and argument checks compare those letters. Only then is each conversion
 * rebuilt and given to snprintf, so a faulty format in a text cannot make it read a wrong
 * argument.
 */
#include "core/CheckedFormat.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {
struct Conversion {
    size_t begin = 0;   // index of '%'
    size_t end = 0;     // one past the conversion letter
    char kind = 0;      // 'd', 's', 'f', or '%' for a literal percent
};

// Parses one conversion at format[pos] == '%'. Returns false when it is refused.
bool ParseConversion(std::string_view format, size_t pos, Conversion* conv) {
    conv->begin = pos;
    size_t i = pos + 1;
    // Only a bare double percent is a literal; one with flags or a width between the signs is
    // refused further down.
    if (i < format.size() && format[i] == '%') {
        conv->end = i + 1;
        conv->kind = '%';
        return true;
    }
    while (i < format.size() && std::strchr("-+ #0", format[i]) != nullptr) ++i;
    int digits = 0;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') { ++i; ++digits; }
    // At most three digits of width, and below of precision, which bounds the padding one
    // conversion can ask for. A star is not accepted, so each conversion takes exactly one
    // argument.
    if (digits > 3) return false;
    if (i < format.size() && format[i] == '.') {
        ++i;
        digits = 0;
        while (i < format.size() && format[i] >= '0' && format[i] <= '9') { ++i; ++digits; }
        if (digits > 3) return false;
    }
    // Length modifiers: h, hh, l or ll (nothing else).
    const size_t modBegin = i;
    while (i < format.size() && (format[i] == 'h' || format[i] == 'l')) ++i;
    const std::string_view mod = format.substr(modBegin, i - modBegin);
    if (!mod.empty() && mod != "h" && mod != "hh" && mod != "l" && mod != "ll") return false;
    const bool lengthMod = !mod.empty();
    if (i >= format.size()) return false;
    char c = format[i];
    conv->end = i + 1;
    // Integers and characters share one kind. Texts and floating-point values must come without a
    // length modifier.
    if (std::strchr("diuxXc", c) != nullptr) conv->kind = 'd';
    else if (c == 's' && !lengthMod) conv->kind = 's';
    else if (std::strchr("feEgG", c) != nullptr && !lengthMod) conv->kind = 'f';
    else return false;
    return true;
}

bool Parse(std::string_view format, std::vector<Conversion>* convs) {
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        Conversion c;
        if (!ParseConversion(format, i, &c)) return false;
        convs->push_back(c);
        // The loop's own increment then lands just past the conversion.
        i = c.end - 1;
    }
    return true;
}
}  // namespace

bool FormatSignature(std::string_view format, std::string* signature) {
    std::vector<Conversion> convs;
    if (!Parse(format, &convs)) return false;
    // Reached only when the format parses, so a refused format leaves the caller's signature
    // alone. "%d of %s, 50%%" gives "ds".
    signature->clear();
    for (const Conversion& c : convs) {
        if (c.kind != '%') *signature += c.kind;
    }
    return true;
}

bool FormatMatches(std::string_view format, std::string_view signature) {
    std::string sig;
    return FormatSignature(format, &sig) && sig == signature;
}

bool FormatChecked(std::string* out, std::string_view format, std::initializer_list<FormatArg> args,
                   size_t maxLength) {
    std::vector<Conversion> convs;
    *out = std::string(format);
    // From here on a refusal leaves the raw format in the output, so the caller still has
    // something to show.
    if (!Parse(format, &convs)) return false;
    size_t argCount = 0;
    for (const Conversion& c : convs) {
        if (c.kind == '%') continue;
        // Too few arguments or a kind that differs is refused before anything is formatted; the
        // check after the loop catches surplus arguments.
        if (argCount >= args.size() || (args.begin() + argCount)->kind != c.kind) return false;
        ++argCount;
    }
    if (argCount != args.size()) return false;

    std::string result;
    size_t last = 0;
    const FormatArg* arg = args.begin();
    for (const Conversion& c : convs) {
        // Copies the literal text between the previous conversion and this one.
        result.append(format.substr(last, c.begin - last));
        last = c.end;
        if (c.kind == '%') { result += '%'; continue; }
        // Rebuild one conversion with a fixed length modifier for the argument.
        std::string piece(format.substr(c.begin, c.end - c.begin));
        char letter = piece.back();
        piece.pop_back();
        std::string mod;
        // Takes the length modifier off the end: "%08lx" leaves "%08" and "l", and is rebuilt as
        // "%08llx".
        while (!piece.empty() && (piece.back() == 'h' || piece.back() == 'l')) {
            mod.insert(mod.begin(), piece.back());
            piece.pop_back();
        }
        char buffer[512];
        int n = 0;
        if (c.kind == 'd') {
            if (letter == 'c') {
                piece += 'c';
                n = std::snprintf(buffer, sizeof buffer, piece.c_str(), static_cast<int>(static_cast<unsigned char>(arg->i)));
            } else {
                // The value has the width the conversion declares, as printf
                // would read it: int without a modifier, short with h, char
                // with hh, long (64-bit here) with l and ll.
                piece += "ll";
                piece += letter;
                const bool isSigned = letter == 'd' || letter == 'i';
                const int64_t v = arg->i;
                long long value;
                // Narrowing comes first because the rebuilt conversion prints 64 bits: -1 under
                // "%x" becomes 4294967295 and prints ffffffff, not sixteen digits, and 70000 under
                // "%hd" prints 4464.
                if (mod == "h") value = isSigned ? static_cast<int16_t>(v) : static_cast<uint16_t>(v);
                else if (mod == "hh") value = isSigned ? static_cast<int8_t>(v) : static_cast<uint8_t>(v);
                else if (mod.empty()) value = isSigned ? static_cast<int32_t>(v) : static_cast<int64_t>(static_cast<uint32_t>(v));
                else value = v;
                n = std::snprintf(buffer, sizeof buffer, piece.c_str(), value);
            }
        } else if (c.kind == 'f') {
            piece += letter;
            n = std::snprintf(buffer, sizeof buffer, piece.c_str(), arg->f);
        } else {
            piece += 's';
            // Texts may be long: format through a dynamic buffer.
            int need = std::snprintf(nullptr, 0, piece.c_str(), arg->s);
            if (need > 0) {
                // One byte more for the terminator snprintf writes, which the resize then drops.
                std::string tmp(static_cast<size_t>(need) + 1, '\0');
                std::snprintf(tmp.data(), tmp.size(), piece.c_str(), arg->s);
                tmp.resize(static_cast<size_t>(need));
                result += tmp;
            }
            ++arg;
            continue;
        }
        // snprintf returns the length it wanted, not what it stored; a width of 600 returns 600
        // while the buffer holds 511 characters, so the copy is capped.
        if (n > 0) result.append(buffer, static_cast<size_t>(n) < sizeof buffer ? static_cast<size_t>(n) : sizeof buffer - 1);
        ++arg;
    }
    result.append(format.substr(last));
    // The limit applies to the finished text, and a cut still counts as success.
    if (result.size() > maxLength) result.resize(maxLength);
    *out = std::move(result);
    return true;
}

std::string FormatText(std::string_view format, std::initializer_list<FormatArg> args) {
    std::string out;
    // The result is not checked: on a mismatch the caller gets the unformatted text.
    FormatChecked(&out, format, args);
    return out;
}
