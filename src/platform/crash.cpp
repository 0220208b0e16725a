#include "platform/crash.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace {
// Everything the handler needs is laid out in fixed buffers ahead of time.
struct CrashText {
    char prefix[512] = "Fatal fault at address 0x";
    char suffix[512] = ".";
    char version[128] = "";
    char conversion = 'X';
    bool zeroPad = true;
    int width = 8;
};
CrashText gText;
bool gInstalled = false;

// The fatal signals and the actions installed before ours. A sanitizer
// installs its own handlers at start-up; ours prints the report first and then
// hands the signal on, so the sanitizer's report with the place of the fault
// follows. Without an earlier handler the process dies of the signal.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kFatalSignalCount = sizeof(kFatalSignals) / sizeof(kFatalSignals[0]);
struct sigaction gPrevious[kFatalSignalCount];

// Copies a literal part of a format, turning "%%" into "%". False on a lone '%'.
bool CopyLiteral(const char* begin, const char* end, char* out, size_t size) {
    size_t n = 0;
    for (const char* p = begin; p < end; ++p) {
        char c = *p;
        if (c == '%') {
            if (p + 1 >= end || p[1] != '%') return false;
            ++p;
        }
        if (n + 1 >= size) return false;
        out[n++] = c;
    }
    out[n] = '\0';
    return true;
}

size_t RenderNumber(uint64_t value, char conversion, bool zeroPad, int width, char* out, size_t size) {
    char digits[32];
    size_t n = 0;
    unsigned base = (conversion == 'x' || conversion == 'X') ? 16 : 10;
    const char* set = conversion == 'x' ? "0123456789abcdef" : "0123456789ABCDEF";
    do {
        digits[n++] = set[value % base];
        value /= base;
    } while (value != 0 && n < sizeof(digits));
    size_t len = 0;
    char pad = zeroPad ? '0' : ' ';
    for (int w = static_cast<int>(n); w < width && len + 1 < size; ++w) out[len++] = pad;
    while (n > 0 && len + 1 < size) out[len++] = digits[--n];
    out[len] = '\0';
    return len;
}

size_t BuildReport(uintptr_t address, char* out, size_t size) {
    size_t len = 0;
    auto append = [&](const char* s) {
        size_t l = std::strlen(s);
        if (len + l >= size) l = size - len - 1;
        std::memcpy(out + len, s, l);
        len += l;
        out[len] = '\0';
    };
    out[0] = '\0';
    append(gText.prefix);
    char number[40];
    uint64_t value = gText.conversion == 'd' || gText.conversion == 'i' ? static_cast<uint32_t>(address)
                                                                          : static_cast<uint64_t>(address);
    RenderNumber(value, gText.conversion, gText.zeroPad, gText.width, number, sizeof(number));
    append(number);
    append(gText.suffix);
    append("\n");
    append(gText.version);
    append("\n");
    return len;
}

void OnFatalSignal(int sig, siginfo_t* info, void* context) {
    char report[1400];
    size_t len = BuildReport(reinterpret_cast<uintptr_t>(info != nullptr ? info->si_addr : nullptr), report,
                             sizeof(report));
    ssize_t ignored = ::write(STDERR_FILENO, report, len);
    (void)ignored;
    // Hand the signal to the handler that was there before ours, with its own
    // action back in place (a fault inside it then goes where it expects).
    for (int i = 0; i < kFatalSignalCount; ++i) {
        if (kFatalSignals[i] != sig) continue;
        const struct sigaction& previous = gPrevious[i];
        ::sigaction(sig, &previous, nullptr);
        if ((previous.sa_flags & SA_SIGINFO) != 0) {
            if (previous.sa_sigaction != nullptr) previous.sa_sigaction(sig, info, context);
        } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN &&
                   previous.sa_handler != nullptr) {
            previous.sa_handler(sig);
        }
        break;
    }
    // Die of the same signal with its default action.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    ::raise(sig);
}
}  // namespace

void SetCrashReportText(const std::string& format, const std::string& versionLine) {
    const char* f = format.c_str();
    const char* pct = nullptr;
    for (const char* p = f; *p != '\0'; ++p) {
        if (*p != '%') continue;
        if (p[1] == '%') {
            ++p;
            continue;
        }
        if (pct != nullptr) return;  // more than one conversion
        pct = p;
    }
    if (pct == nullptr) return;
    const char* p = pct + 1;
    bool zeroPad = false;
    while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0') {
        if (*p == '0') zeroPad = true;
        ++p;
    }
    int width = 0;
    while (*p >= '0' && *p <= '9' && width < 64) width = width * 10 + (*p++ - '0');
    while (*p == 'h' || *p == 'l') ++p;
    char conversion = *p;
    if (conversion == 'u') conversion = 'd';
    if (conversion != 'd' && conversion != 'i' && conversion != 'x' && conversion != 'X') return;
    CrashText t;
    if (!CopyLiteral(f, pct, t.prefix, sizeof(t.prefix))) return;
    if (!CopyLiteral(p + 1, f + format.size(), t.suffix, sizeof(t.suffix))) return;
    std::strncpy(t.version, versionLine.c_str(), sizeof(t.version) - 1);
    t.conversion = conversion;
    t.zeroPad = zeroPad;
    t.width = width > 32 ? 32 : width;
    gText = t;
}

void InstallCrashHandler() {
    if (gInstalled) return;
    gInstalled = true;
    struct sigaction sa {};
    sa.sa_sigaction = OnFatalSignal;
    // SA_ONSTACK: a stack overflow still reaches the handler where the thread
    // has an alternate signal stack (the sanitizers set one up).
    sa.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    for (int i = 0; i < kFatalSignalCount; ++i) ::sigaction(kFatalSignals[i], &sa, &gPrevious[i]);
}

std::string FormatCrashReport(uintptr_t address) {
    char report[1400];
    size_t len = BuildReport(address, report, sizeof(report));
    return std::string(report, len);
}
