#pragma once
// Process end and the hook that lets tests observe it.
#include <functional>

// Ends the process with the given exit code. When a hook is installed (tests,
// headless drivers), the hook runs instead; it must not return (it throws).
[[noreturn]] void PlatformExitProcess(int code);

// Installs (or, with an empty function, removes) the exit hook.
void SetProcessExitHook(std::function<void(int)> hook);

// Thrown by the test hook installed with InstallThrowingExitHook().
struct ProcessExitRequest {
    int code;
};

// Convenience for tests: every PlatformExitProcess throws ProcessExitRequest.
void InstallThrowingExitHook();

// True when the program runs without a person in front of it (VARNOK_HEADLESS
// set, or SDL's dummy video driver). Boxes never block then.
bool IsHeadlessRun();

// Hands the heap's free pages back to the system (the C library keeps what a
// program frees for reuse, and memory freed below a block still in use is
// never returned on its own). Called when a large working set has just been
// freed, such as a battle's at its teardown. Does nothing where the library
// offers no way to do it.
void ReturnFreeHeapToSystem();
