/*
 * Process exit through one replaceable hook, headless detection from environment variables, and
 * the return of freed heap memory.
 */
#include "platform/process.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {
// A function-local static is built on first use, so a hook can be installed even during static
// initialisation.
std::function<void(int)>& ExitHook() {
    static std::function<void(int)> hook;
    return hook;
}
}  // namespace

void PlatformExitProcess(int code) {
    if (ExitHook()) {
        ExitHook()(code);
    }
    std::fflush(nullptr);
    std::exit(code);
}

void SetProcessExitHook(std::function<void(int)> hook) { ExitHook() = std::move(hook); }

void InstallThrowingExitHook() {
    SetProcessExitHook([](int code) { throw ProcessExitRequest{code}; });
}

bool IsHeadlessRun() {
    const char* h = std::getenv("VARNOK_HEADLESS");
    // An empty value or "0" counts as not set.
    if (h != nullptr && *h != '\0' && std::strcmp(h, "0") != 0) return true;
    const char* v = std::getenv("SDL_VIDEODRIVER");
    return v != nullptr && std::strcmp(v, "dummy") == 0;
}

void ReturnFreeHeapToSystem() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
