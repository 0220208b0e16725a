#include "core/TextFile.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

namespace {
// A read-only stream over the given bytes.
struct MemoryStream {
    explicit MemoryStream(const std::string& bytes) : data(bytes) {
        f = data.empty() ? std::tmpfile() : fmemopen(data.data(), data.size(), "r");
    }
    ~MemoryStream() {
        if (f != nullptr) std::fclose(f);
    }
    std::string data;
    FILE* f = nullptr;
};

struct LineResult {
    std::string text;
    bool overLong;
};

std::vector<LineResult> AllDataLines(const std::string& bytes, int length) {
    MemoryStream s(bytes);
    std::vector<LineResult> out;
    std::vector<char> buffer(static_cast<size_t>(length));
    bool overLong = false;
    while (ReadDataLine(buffer.data(), length, s.f, &overLong) > 0) out.push_back({buffer.data(), overLong});
    EXPECT_EQ(buffer[0], '\0');
    return out;
}
}  // namespace

TEST(TextFile, ReadDataLineSkipsCommentsAndFlagsOverLongLines) {
    auto lines = AllDataLines("# only\n#comments\n", 16);
    EXPECT_TRUE(lines.empty());

    lines = AllDataLines("#c\nab\n#x\ncd", 16);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "ab\n");
    EXPECT_EQ(lines[1].text, "cd");  // a last line without its end

    // Buffer of 6 holds 5 bytes: a 5-letter line followed by its end fits; a
    // longer line is flagged and its rest never becomes a row of its own.
    lines = AllDataLines("abcde\nabcdefghij\nxy\nabcde\r\nzz", 6);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].text, "abcde");
    EXPECT_FALSE(lines[0].overLong);
    EXPECT_EQ(lines[1].text, "abcde");
    EXPECT_TRUE(lines[1].overLong);
    EXPECT_EQ(lines[2].text, "xy\n");
    EXPECT_FALSE(lines[2].overLong);
    EXPECT_EQ(lines[3].text, "abcde");
    EXPECT_FALSE(lines[3].overLong);
    EXPECT_EQ(lines[4].text, "zz");

    // A long comment is skipped whole and is not an error.
    lines = AllDataLines("#a very long comment line\nok\n", 6);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "ok\n");
    EXPECT_FALSE(lines[0].overLong);
}

TEST(TextFile, ReadTextLineKeepsComments) {
    MemoryStream s("#c\nab\n");
    char buffer[16];
    EXPECT_EQ(ReadTextLine(buffer, sizeof buffer, s.f), 3);
    EXPECT_STREQ(buffer, "#c\n");
    EXPECT_EQ(ReadTextLine(buffer, sizeof buffer, s.f), 3);
    EXPECT_EQ(ReadTextLine(buffer, sizeof buffer, s.f), 0);
    EXPECT_STREQ(buffer, "");
}

TEST(TextFile, ReadLineRawFollowsItsCarriageReturnRule) {
    MemoryStream s("abcdef\n#skip\nxy\r\nz");
    char buffer[5];
    std::vector<std::string> got;
    for (int i = 0; i < 6; ++i) {
        ReadLineRaw(buffer, 4, s.f);
        got.push_back(buffer);
    }
    // Four letters, the two left over, the line after the comment, the empty
    // line the LF of the CR LF pair makes, the last line, then end of file.
    EXPECT_EQ(got, (std::vector<std::string>{"abcd", "ef", "xy", "", "z", ""}));
}

TEST(TextFile, TokenConversionsSaturate) {
    struct Case {
        const char* text;
        int asInt;
        float asFloat;
    };
    const Case cases[] = {
        {"12", 12, 12.0f},
        {"-7", -7, -7.0f},
        {"3.5", 3, 3.5f},
        {"12abc", 12, 12.0f},
        {"abc", 0, 0.0f},
        {"99999999999999999999", INT_MAX, 1e20f},
        {"-99999999999999999999", INT_MIN, -1e20f},
        {"1e39", 1, FLT_MAX},
        {"-1e39", -1, -FLT_MAX},
        {"1e999", 1, FLT_MAX},
        {"nan", 0, 0.0f},
        {"+5", 5, 5.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseIntSaturated(c.text), c.asInt) << c.text;
        EXPECT_FLOAT_EQ(ParseFloatSaturated(c.text), c.asFloat) << c.text;
    }
}

TEST(TextFile, TokenisesADataLine) {
    char line[] = "12\t3.5\r\n";
    const char* delims = "\t\r\n";
    TokenCursor c;
    EXPECT_EQ(NextTokenInt(line, delims, &c), 12);
    EXPECT_FLOAT_EQ(NextTokenFloat(nullptr, delims, &c), 3.5f);
    EXPECT_EQ(NextTokenInt(nullptr, delims, &c), -1);
    EXPECT_FLOAT_EQ(NextTokenFloat(nullptr, delims, &c), -1.0f);

    char blank[] = "\t\t";
    TokenCursor d;
    EXPECT_EQ(NextTokenInt(blank, delims, &d), -1);
}
