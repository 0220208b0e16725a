/*
 * Checks the string helpers with small tables and buffers: comparison that ranks letters before
 * case, copies that respect their bounds, a tokeniser whose position lives in the caller's cursor,
 * and searches that return pointers into the text. Some cases use Windows-1252 letters above the
 * ASCII range.
 */
#include "core/StringHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
// Only the sign of a comparison matters, so any result is reduced to -1, 0 or 1: for 32 it is 1 -
// 0 = 1.
int Sign(int v) { return (v > 0) - (v < 0); }
}  // namespace

TEST(StringHelpers, CompareOrdersLettersBeforeCase) {
    struct Case {
        const char* a;
        const char* b;
        int same;    // StrCompare sign
        int noCase;  // StrCompareNoCase sign
    };
    const Case cases[] = {
        {"abc", "abc", 0, 0},
        {"apple", "Banana", -1, -1},   // byte order would put 'B' first
        {"a", "A", -1, 0},             // equal but for case: lower first
        {"Ab", "aB", 1, 0},
        {"abc", "abd", -1, -1},
        {"ab", "abc", -1, -1},
        {"", "", 0, 0},
        {"\xC9t\xE9", "\xE9T\xC9", 1, 0},  // accented Windows-1252 letters fold too
        {"\x8A", "\x9A", 1, 0},            // S with caron, upper and lower
        {"Z", "\xE0", -1, -1},             // accented letters sort after ASCII
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sign(StrCompare(c.a, c.b)), c.same) << c.a << " vs " << c.b;
        // Swapping the arguments must flip the sign, or sorting with this order would be
        // unreliable.
        EXPECT_EQ(Sign(StrCompare(c.b, c.a)), -c.same) << c.b << " vs " << c.a;
        EXPECT_EQ(Sign(StrCompareNoCase(c.a, c.b)), c.noCase) << c.a << " vs " << c.b;
    }
}

TEST(StringHelpers, CopiesKeepTheirBoundsAndTheStandardPadding) {
    char small[6];
    // Six bytes hold five letters and the terminator, which leaves the append below no room.
    EXPECT_STREQ(StrCopy(small, sizeof small, "abcdefgh"), "abcde");
    EXPECT_STREQ(StrAppend(small, sizeof small, "xyz"), "abcde");
    char room[8] = "ab";
    EXPECT_STREQ(StrAppend(room, sizeof room, "cdefghij"), "abcdefg");

    char pad[6];
    // The 'Z' filling reveals which bytes are written: with a count of 5, the sixth must stay 'Z'.
    std::memset(pad, 'Z', sizeof pad);
    StrNCopy(pad, "ab", 5);
    EXPECT_EQ(std::string(pad, 6), std::string("ab\0\0\0Z", 6));
    StrNCopy(pad, "abcdef", 5);  // no terminator when the source is as long
    EXPECT_EQ(std::string(pad, 6), "abcdeZ");

    char cat[8] = "ab";
    // The 3 limits the letters appended, not the buffer size.
    EXPECT_STREQ(MbStrNCat(cat, "cdefgh", 3), "abcde");
    EXPECT_EQ(StrLength("\xE9t\xE9"), 3);
}

TEST(StringHelpers, TokenCursorsAreIndependent) {
    char outer[] = "a,b;c";
    char inner[] = "1 2";
    TokenCursor oc, ic;
    std::vector<std::string> seen;
    for (char* t = MbStrToken(outer, ",;", &oc); t != nullptr; t = MbStrToken(nullptr, ",;", &oc)) {
        seen.push_back(t);
        if (seen.size() == 1) {
            // A nested tokeniser must not disturb the outer one.
            EXPECT_STREQ(MbStrToken(inner, " ", &ic), "1");
            EXPECT_STREQ(MbStrToken(nullptr, " ", &ic), "2");
            EXPECT_EQ(MbStrToken(nullptr, " ", &ic), nullptr);
        }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(MbStrToken(nullptr, ",;", &oc), nullptr);

    char only[] = ",,;";
    TokenCursor c;
    EXPECT_EQ(MbStrToken(only, ",;", &c), nullptr);
    // A cursor that was never given a text yields null too.
    TokenCursor fresh;
    EXPECT_EQ(MbStrToken(nullptr, ",", &fresh), nullptr);
}

TEST(StringHelpers, Searches) {
    const char* s = "a\\b\\c.txt";
    EXPECT_EQ(MbStrChr(s, '\\'), s + 1);
    EXPECT_EQ(MbStrRChr(s, '\\'), s + 3);
    // Searching for 0 finds the terminator, at index 9 after nine characters.
    EXPECT_EQ(MbStrChr(s, 0), s + 9);
    EXPECT_EQ(MbStrChr(s, 'z'), nullptr);
    EXPECT_EQ(MbStrPBrk(s, ".\\"), s + 1);
    EXPECT_EQ(MbStrStr(s, "c.t"), s + 4);
    EXPECT_EQ(MbStrStr(s, "zz"), nullptr);
}
