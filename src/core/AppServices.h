#pragma once
// The process-wide services every layer may call: the one shutdown routine and
// the exit code it ends the process with, the override folder given with /D,
// the hooks around every modal box and the wait while the game is suspended.
//
// The application installs its routines at start (app/ServiceHooks.cpp). Until
// then each does the least: the shutdown only ends the process, the modal-box
// hooks and the wait do nothing.
#include <string>

// The override folder given with /D (empty without one).
const std::string& GetOverrideFolderName();
void SetOverrideFolderName(const std::string& name);

// Runs the installed release routine (it releases everything in a fixed order
// and is idempotent), then ends the process. The exit code is 0 unless
// SetExitCode chose another (fatal paths use 1).
[[noreturn]] void ShutdownApplication();
void SetExitCode(int code);

// Called around every modal box (fatal, warning, assertion): the application
// suspends sound before and resumes it after. Before a box the game does not
// go on from (fatal) or may end in (assertion), `releaseBackBuffer` also has
// it release the back buffer's drawing context or lock; a warning returns to
// the drawing it interrupted, which keeps its hold.
void OnBeforeModalBox(bool releaseBackBuffer);
void OnAfterModalBox();

// Runs the message pump until the game is no longer suspended (long loads
// call it between their steps).
void WaitWhileSuspended();

// The application's routines behind the services above; a null field means
// the least behaviour.
struct AppServiceHooks {
    void (*releaseAll)() = nullptr;  // ShutdownApplication's release steps
    void (*beforeModalBox)(bool releaseBackBuffer) = nullptr;
    void (*afterModalBox)() = nullptr;
    void (*waitWhileSuspended)() = nullptr;
};
void SetAppServiceHooks(const AppServiceHooks& hooks);
const AppServiceHooks& AppServiceHooksInForce();

// Forgets the exit code and the override folder; the hooks stay (tests).
void ResetAppServicesForTests();
