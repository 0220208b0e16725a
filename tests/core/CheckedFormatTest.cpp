/*
 * Checks printf-style formatting that refuses a format or an argument list it cannot match,
 * instead of reading arguments blindly. FormatSignature reduces a format to one letter per
 * argument, and the same rules show in FormatChecked, which reports success and fills its output
 * string. The tests go from the accepted syntax to argument matching, then to the length bound and
 * the width of integers.
 */
#include "core/CheckedFormat.h"

#include <gtest/gtest.h>

TEST(CheckedFormat, SignaturesOfAllowedAndRefusedFormats) {
    // The signature has s for text, f for floating point and d for integers, among them %X and %c.
    // An escaped %% takes no argument and adds no letter, so "100%% of %ld" gives just "d".
    struct Case {
        const char* format;
        bool allowed;
        const char* signature;
    } cases[] = {
        {"plain text", true, ""},
        {"%s%s line %d", true, "ssd"},
        {"100%% of %ld", true, "d"},
        {"%-8.3f|%5s|%04X|%c", true, "fsdd"},
        {"%n", false, ""},
        {"%p", false, ""},
        {"%*d", false, ""},
        {"%.*s", false, ""},
        {"%ls", false, ""},
        {"%99999d", false, ""},
        {"trailing %", false, ""},
        {"%hhd %hu %lld %lx", true, "dddd"},
        {"%hhhd", false, ""},
        {"%llld", false, ""},
        {"%hld", false, ""},
    };
    for (const Case& c : cases) {
        std::string sig;
        EXPECT_EQ(FormatSignature(c.format, &sig), c.allowed) << c.format;
        if (c.allowed) {
            EXPECT_EQ(sig, c.signature) << c.format;
        }
    }
}

TEST(CheckedFormat, FormatsMatchingArgumentsAndRefusesOthers) {
    std::string out;
    EXPECT_TRUE(FormatChecked(&out, "String ref %d not found.", {30551}));
    EXPECT_EQ(out, "String ref 30551 not found.");
    // 2.25 is exact in binary, so one decimal is a tie, which goes to the even digit: 2.2, not
    // 2.3.
    EXPECT_TRUE(FormatChecked(&out, "%s.%s %3d%% %.1f", {"a", std::string("b"), 7, 2.25}));
    EXPECT_EQ(out, "a.b   7% 2.2");

    // Wrong kinds, too few and too many arguments leave the format as it is.
    EXPECT_FALSE(FormatChecked(&out, "%s", {5}));
    EXPECT_EQ(out, "%s");
    EXPECT_FALSE(FormatChecked(&out, "%d %d", {5}));
    EXPECT_FALSE(FormatChecked(&out, "%d", {5, 6}));
    EXPECT_FALSE(FormatChecked(&out, "%n", {}));
}

TEST(CheckedFormat, ResultIsBoundedAndLongTextsAreWhole) {
    std::string longText(3000, 'x');
    std::string out;
    EXPECT_TRUE(FormatChecked(&out, "<%s>", {longText}));
    EXPECT_EQ(out.size(), 3002u);
    // The bound of 10 counts the whole result, here "<" and nine letters; cutting the text still
    // counts as success.
    EXPECT_TRUE(FormatChecked(&out, "<%s>", {longText}, 10));
    EXPECT_EQ(out, "<xxxxxxxxx");
}

// An integer is printed at the width its conversion declares, as printf reads
// its argument: int without a modifier, short with h, char with hh, 64 bits
// with l and ll.
TEST(CheckedFormat, IntegersKeepTheDeclaredWidth) {
    // Values are chosen to overflow the declared width: 4294967297 is 2^32 + 1 and prints as 1,
    // 70000 - 65536 gives 4464, and 200 - 256 gives -56.
    struct Case {
        const char* format;
        long long value;
        const char* expected;
    } cases[] = {
        {"%x", -1, "ffffffff"},
        {"%X", 0x1ABCDEF01LL, "ABCDEF01"},
        {"%d", 4294967297LL, "1"},
        {"%u", -1, "4294967295"},
        {"%08x", -2, "fffffffe"},
        {"%hd", 70000, "4464"},
        {"%hu", -1, "65535"},
        {"%hx", -1, "ffff"},
        {"%hhd", 200, "-56"},
        {"%hhx", -1, "ff"},
        {"%ld", -5000000000LL, "-5000000000"},
        {"%lx", -1, "ffffffffffffffff"},
        {"%llu", 18000000000LL, "18000000000"},
        {"%i", -7, "-7"},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_TRUE(FormatChecked(&out, c.format, {c.value})) << c.format;
        EXPECT_EQ(out, c.expected) << c.format;
    }
}
