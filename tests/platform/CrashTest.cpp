// The crash report printed on fatal signals.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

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

// The report's text as the death tests set it, as a pattern.
constexpr const char* kReportPattern = "The program failed at 0x[0-9A-F]{8}\\.\nGame Version: 9\\.9\\.9\\.9\n";

void FaultWithTheHandler() {
    SetCrashReportText("The program failed at 0x%08X.", "Game Version: 9.9.9.9");
    InstallCrashHandler();
    raise(SIGSEGV);
}

void SetEarlierHandler(void (*handler)(int)) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGSEGV, &sa, nullptr);
}

void EarlierHandler(int) {
    const char text[] = "the earlier handler ran\n";
    ssize_t ignored = write(STDERR_FILENO, text, sizeof(text) - 1);
    (void)ignored;
    _exit(3);
}

void ReturningHandler(int) {
    const char text[] = "the earlier handler returned\n";
    ssize_t ignored = write(STDERR_FILENO, text, sizeof(text) - 1);
    (void)ignored;
}

TEST(CrashReportDeathTest, AFatalSignalPrintsTheReportThenHandsTheSignalOn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // An earlier handler (a sanitizer's) is called after the report and ends
    // the process its own way.
    EXPECT_EXIT(
        {
            SetEarlierHandler(EarlierHandler);
            FaultWithTheHandler();
        },
        ::testing::ExitedWithCode(3), std::string(kReportPattern) + "the earlier handler ran\n");
    // An earlier handler that returns: the process still dies of the signal.
    EXPECT_EXIT(
        {
            SetEarlierHandler(ReturningHandler);
            FaultWithTheHandler();
        },
        ::testing::KilledBySignal(SIGSEGV), std::string(kReportPattern) + "the earlier handler returned\n");
    // As this build starts: nothing handles the signal before ours in a plain
    // build (killed by the signal); a sanitized build's handler reports the
    // place and exits with a status of its own. Our report comes first.
    EXPECT_EXIT(FaultWithTheHandler(),
                [](int status) {
                    return (WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) ||
                           (WIFEXITED(status) && WEXITSTATUS(status) != 0);
                },
                kReportPattern);
}
}  // namespace
