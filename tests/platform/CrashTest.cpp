// The crash report printed on fatal signals.
#include <gtest/gtest.h>

#include <signal.h>

#include "platform/crash.h"

namespace {
TEST(CrashReport, FormatsTheAddressWithTheCheckedText) {
    struct Case {
        const char* format;
        uintptr_t address;
        const char* expected;
    } cases[] = {
        {"Fault at 0x%08X.", 0xBEEF, "Fault at 0x0000BEEF.\nGame Version: 1.0.0.0\n"},
        {"%x%%", 0xAB, "ab%\nGame Version: 1.0.0.0\n"},
        {"at %d", 1234, "at 1234\nGame Version: 1.0.0.0\n"},
        {"at %lu here", 99, "at 99 here\nGame Version: 1.0.0.0\n"},
    };
    for (const Case& c : cases) {
        SetCrashReportText(c.format, "Game Version: 1.0.0.0");
        EXPECT_EQ(FormatCrashReport(c.address), c.expected) << c.format;
    }
    // Texts that do not hold exactly one integer conversion are refused.
    SetCrashReportText("Fault %s", "v2");
    SetCrashReportText("Fault %d %d", "v2");
    SetCrashReportText("Fault", "v2");
    EXPECT_EQ(FormatCrashReport(5), "at 5 here\nGame Version: 1.0.0.0\n");
}

TEST(CrashReportDeathTest, AFatalSignalPrintsTheReportAndKillsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SetCrashReportText("The program failed at 0x%08X.", "Game Version: 9.9.9.9");
            InstallCrashHandler();
            raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "The program failed at 0x[0-9A-F]{8}\\.\nGame Version: 9\\.9\\.9\\.9");
}
}  // namespace
