// The one JSON reader: the nesting limit at its edge, the parser's throw past
// it turned into an error, and every error one line naming the file.
#include "core/JsonText.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <string>

#include "FilesTestSupport.h"

namespace {
std::string Arrays(int depth, const std::string& inside) {
    return std::string(depth, '[') + inside + std::string(depth, ']');
}
std::string Objects(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "{\"a\":";
    text += "1";
    return text + std::string(depth, '}');
}
}  // namespace

TEST(JsonText, ReadsAFileOrNamesItInOneLineOfError) {
    ScopedTempDir dir;
    const std::string path = dir / "QVResourceDLL.json";
    struct Case {
        const char* what;
        std::string text;
        std::string error;  // after "<path>: "; empty: read
    } cases[] = {
        {"valid", "{\"strings\": {\"30025\": \"a\"}, \"list\": [1, 2]}", ""},
        // The outermost value is level 1: 63 arrays put the number on level 64.
        {"a number at the limit", Arrays(63, "1"), ""},
        {"an empty array at the limit", Arrays(64, ""), ""},
        {"objects to the limit", Objects(63), ""},
        {"a number just below the limit", Arrays(64, "1"), "nested deeper than 64 levels"},
        {"an empty array just below the limit", Arrays(65, ""), "nested deeper than 64 levels"},
        {"objects just below the limit", Objects(64), "nested deeper than 64 levels"},
        {"a member 3,000 arrays deep", "{\"clut\": {\"1000\": " + Arrays(3000, "1") + "}}",
         "nested deeper than 64 levels"},
        {"empty", "", "Line 1, Column 1: Syntax error: value, object or array expected."},
        {"cut short", "{\"strings\": {\"30025\": \"a\"},\n \"list\": [1, 2",
         "Line 2, Column 15: Missing ',' or ']' in array declaration"},
        {"a bare word", "{\"a\": yes}", "Line 1, Column 7: Syntax error: value, object or array expected."},
        {"a member without a value", "{\"a\" 1}", "Line 1, Column 6: Missing ':' after object member name"},
    };
    for (const Case& c : cases) {
        WriteTextFile(path, c.text);
        Json::Value out("kept");
        std::string error = "unset";
        const bool ok = ReadJsonFile(path, &out, &error);
        if (c.error.empty()) {
            EXPECT_TRUE(ok) << c.what << ": " << error;
            EXPECT_EQ(error, "unset") << c.what;
            EXPECT_FALSE(out.isString()) << c.what;
        } else {
            EXPECT_FALSE(ok) << c.what;
            EXPECT_EQ(error, path + ": " + c.error) << c.what;
            EXPECT_EQ(out, Json::Value("kept")) << c.what << ": a refused text leaves the value alone";
        }
    }

    Json::Value out;
    std::string error;
    WriteTextFile(path, R"({"list": [1, 2, 3]})");
    ASSERT_TRUE(ReadJsonFile(path, &out, &error));
    EXPECT_EQ(out["list"][2].asInt(), 3);

    // The settings' options: one name twice is refused, and so is a file above its size.
    JsonReadOptions strict;
    strict.rejectDupKeys = true;
    WriteTextFile(path, R"({"a": 1, "a": 2})");
    EXPECT_TRUE(ReadJsonFile(path, &out, &error));
    EXPECT_FALSE(ReadJsonFile(path, &out, &error, strict));
    EXPECT_EQ(error, path + ": Line 1, Column 10: Duplicate key: 'a'");
    EXPECT_FALSE(ReadJsonFile(path, &out, &error, {}, 15));
    EXPECT_EQ(error, path + ": larger than 15 bytes");
    EXPECT_TRUE(ReadJsonFile(path, &out, &error, {}, 16));
    EXPECT_FALSE(ReadJsonFile(dir / "missing.json", &out, &error));
    EXPECT_EQ(error, "cannot open " + (dir / "missing.json") + ": No such file or directory");
}

// A text from elsewhere (a section, a peer's page) is named by its source, and
// a reader may set a lower limit of its own.
TEST(JsonText, NamesTheSourceOfATextAndTakesALimitOfItsOwn) {
    Json::Value out;
    std::string error;
    JsonReadOptions sixteen;
    sixteen.nestingLimit = 16;
    EXPECT_TRUE(ParseJsonText(Arrays(15, "1"), "request body", &out, &error, sixteen));
    EXPECT_FALSE(ParseJsonText(Arrays(16, "1"), "request body", &out, &error, sixteen));
    EXPECT_EQ(error, "request body: nested deeper than 16 levels");
    EXPECT_FALSE(ParseJsonText("{\"1000\": [\"FFFFFF\"", "clut", &out, &error));
    EXPECT_EQ(error, "clut: Line 1, Column 19: Missing ',' or ']' in array declaration");
    // Comments are read over, never kept.
    ASSERT_TRUE(ParseJsonText("// the table\n{\"a\": 1 /* one */}", "clut", &out, nullptr));
    EXPECT_EQ(out["a"].asInt(), 1);
    EXPECT_FALSE(out["a"].hasComment(Json::commentAfterOnSameLine));
}
