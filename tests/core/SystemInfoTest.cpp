// System requirements and the small shared utilities.
#include <gtest/gtest.h>

#include "core/SystemInfo.h"

namespace {
TEST(SystemRequirements, MemoryAndPlatform) {
    SystemInfo info;
    info.totalPhysicalBytes = kMinimumPhysicalMemory;
    EXPECT_EQ(SystemRequirementsFailure(info), 0);
    info.totalPhysicalBytes = kMinimumPhysicalMemory - 1;
    EXPECT_EQ(SystemRequirementsFailure(info), 30002);
    info.platformAccepted = false;
    EXPECT_EQ(SystemRequirementsFailure(info), 30003);
}

TEST(SystemRequirements, ThisMachineIsReadAndAccepted) {
    ASSERT_TRUE(CollectSystemInfo());
    ASSERT_NE(GetSystemInfo(), nullptr);
    EXPECT_GT(GetSystemInfo()->totalPhysicalBytes, 0u);
    EXPECT_EQ(SystemRequirementsFailure(*GetSystemInfo()), 0);
    FreeSystemInfo();
    EXPECT_EQ(GetSystemInfo(), nullptr);
}

TEST(CenterRectIn, KeepsTheSizeAndCentres) {
    struct Case {
        Rect rect, inside, expected;
    } cases[] = {
        {{0, 0, 400, 180}, {0, 0, 1024, 768}, {312, 294, 712, 474}},
        {{50, 60, 450, 240}, {0, 0, 1024, 768}, {312, 294, 712, 474}},  // the start position does not matter
        {{0, 0, 401, 181}, {10, 20, 1034, 788}, {322, 314, 723, 495}},  // halves round toward zero
        {{0, 0, 2000, 100}, {0, 0, 1000, 100}, {-500, 0, 1500, 100}},
    };
    for (const Case& c : cases) {
        Rect r = c.rect;
        CenterRectIn(&r, c.inside);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
}

TEST(NameEntryEditLimit, StaysAUsableFileNameLength) {
    EXPECT_EQ(NameEntryEditLimit(60), 194);
    EXPECT_EQ(NameEntryEditLimit(253), 1);
    EXPECT_EQ(NameEntryEditLimit(4000), 1);  // a long folder path never turns the limit off
    EXPECT_EQ(NameEntryEditLimit(0), 251);
}

TEST(Language, FromTheLocaleName) {
    struct Case {
        const char* locale;
        int language;
    } cases[] = {{"ja_JP.UTF-8", 17}, {"ko_KR", 18}, {"zh_CN.GB2312", 4}, {"en_GB.UTF-8", 9},
                 {"de", 7},           {"C", 0},       {"POSIX", 0},         {"", 0}, {"jav_ID", 0}};
    for (const Case& c : cases) EXPECT_EQ(PrimaryLanguageOfLocale(c.locale), c.language) << c.locale;
}
}  // namespace
