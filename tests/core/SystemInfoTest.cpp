// System requirements and the small shared utilities.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/SystemInfo.h"
#include "platform/msgbox.h"

namespace {
TEST(SystemRequirements, MemoryAndPlatform) {
    // No platform is set here, yet the first check passes, so a new SystemInfo counts as accepted
    // until told otherwise.
    SystemInfo info;
    info.totalPhysicalBytes = kMinimumPhysicalMemory;
    EXPECT_EQ(SystemRequirementsFailure(info), 0);
    // The minimum itself is enough; one byte less is refused.
    info.totalPhysicalBytes = kMinimumPhysicalMemory - 1;
    EXPECT_EQ(SystemRequirementsFailure(info), 30002);
    // Memory is still one byte short here, so getting 30003 shows that the platform is judged
    // before the memory.
    info.platformAccepted = false;
    EXPECT_EQ(SystemRequirementsFailure(info), 30003);
}

// What is read of this machine agrees with what the kernel tells elsewhere:
// the memory total of /proc/meminfo and the release of /proc/sys/kernel.
TEST(SystemRequirements, ThisMachineIsReadAndAccepted) {
    unsigned long long memTotalKiB = 0;
    {
        std::ifstream meminfo("/proc/meminfo");
        std::string key;
        while (meminfo >> key && key != "MemTotal:") meminfo.ignore(1 << 10, '\n');
        // The loop stops just after the key, so the next word is the number. If the key is never
        // found, the value stays 0 and the assertion below stops the test.
        meminfo >> memTotalKiB;
    }
    std::string release;
    std::getline(std::ifstream("/proc/sys/kernel/osrelease"), release);
    ASSERT_GT(memTotalKiB, 0u);
    ASSERT_FALSE(release.empty());
    const size_t dot = release.find('.');
    ASSERT_NE(dot, std::string::npos);
    const int major = std::stoi(release.substr(0, dot));
    // stoi stops at the first character that is not a digit, so a release such as "6.8.0-45" gives
    // 6 and 8.
    const int minor = std::stoi(release.substr(dot + 1));

    ASSERT_TRUE(CollectSystemInfo());
    const SystemInfo* info = GetSystemInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->totalPhysicalBytes, memTotalKiB * 1024);
    EXPECT_LE(info->availablePhysicalBytes, info->totalPhysicalBytes);
    EXPECT_EQ(info->systemName, "Linux");
    EXPECT_EQ(info->systemRelease, release);
    EXPECT_EQ(info->releaseMajor, major);
    EXPECT_EQ(info->releaseMinor, minor);
    EXPECT_TRUE(info->platformAccepted);
    EXPECT_EQ(SystemRequirementsFailure(*info), 0);

    // The start-up check refreshes the same figures and shows nothing.
    std::vector<std::string> boxes;
    // The provider refers to the local list, so it is removed again before the test ends.
    SetMessageBoxAnswerProvider([&](const MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return kIdOk;
    });
    EXPECT_TRUE(CheckSystemRequirements());
    SetMessageBoxAnswerProvider({});
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(GetSystemInfo()->totalPhysicalBytes, memTotalKiB * 1024);
    // After this the info pointer taken above must no longer be used.
    FreeSystemInfo();
    EXPECT_EQ(GetSystemInfo(), nullptr);
}

TEST(CenterRectIn, KeepsTheSizeAndCentres) {
    // In the third row the left edge is the middle of the outer rectangle less half the width: (10
    // + 1034) / 2 = 522, 401 / 2 = 200, so 322. Halving the free space instead would give 321. In
    // the last row a rectangle that is too wide keeps its size and sticks out by 500 on both
    // sides.
    struct Case {
        Rect rect, inside, expected;
    } cases[] = {
        {{0, 0, 400, 180}, {0, 0, 1024, 768}, {312, 294, 712, 474}},
        {{50, 60, 450, 240}, {0, 0, 1024, 768}, {312, 294, 712, 474}},  // the start position does not matter
        {{0, 0, 401, 181}, {10, 20, 1034, 788}, {322, 314, 723, 495}},  // halves round toward zero
        {{0, 0, 2000, 100}, {0, 0, 1000, 100}, {-500, 0, 1500, 100}},
    };
    for (const Case& c : cases) {
        // CenterRectIn changes its argument in place, so it gets a copy.
        Rect r = c.rect;
        CenterRectIn(&r, c.inside);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
}

// The first two results are 254 less the argument: 254 - 60 = 194 and 254 - 253 = 1. The other two
// show the bounds: 4000 would go negative and gives 1, and 0 would give 254 but is held at 251.
TEST(NameEntryEditLimit, StaysAUsableFileNameLength) {
    EXPECT_EQ(NameEntryEditLimit(60), 194);
    EXPECT_EQ(NameEntryEditLimit(253), 1);
    EXPECT_EQ(NameEntryEditLimit(4000), 1);  // a long folder path never turns the limit off
    EXPECT_EQ(NameEntryEditLimit(0), 251);
}

TEST(Language, FromTheLocaleName) {
    // Region and encoding do not matter, and a name without a known language gives 0. "jav_ID"
    // guards against matching only the first two letters, which would take it for "ja".
    struct Case {
        const char* locale;
        int language;
    } cases[] = {{"ja_JP.UTF-8", 17}, {"ko_KR", 18}, {"zh_CN.GB2312", 4}, {"en_GB.UTF-8", 9},
                 {"de", 7},           {"C", 0},       {"POSIX", 0},         {"", 0}, {"jav_ID", 0}};
    for (const Case& c : cases) EXPECT_EQ(PrimaryLanguageOfLocale(c.locale), c.language) << c.locale;
}
}  // namespace
