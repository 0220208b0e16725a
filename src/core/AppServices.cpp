/*
 * Holds the override folder, exit code and hook table for the whole process, and passes each
 * service on to its installed routine, if there is one.
 */
#include "core/AppServices.h"

#include "platform/process.h"

namespace {
struct AppServices {
    std::string overrideFolder;
    int exitCode = 0;
};
AppServices gServices;
AppServiceHooks gHooks;
}  // namespace

const std::string& GetOverrideFolderName() { return gServices.overrideFolder; }
void SetOverrideFolderName(const std::string& name) { gServices.overrideFolder = name; }
void SetExitCode(int code) { gServices.exitCode = code; }

void ShutdownApplication() {
    if (gHooks.releaseAll != nullptr) gHooks.releaseAll();
    // The exit code is read after the release routine, so a code set during the release still
    // counts.
    PlatformExitProcess(gServices.exitCode);
}

void OnBeforeModalBox(bool releaseBackBuffer) {
    if (gHooks.beforeModalBox != nullptr) gHooks.beforeModalBox(releaseBackBuffer);
}

void OnAfterModalBox() {
    if (gHooks.afterModalBox != nullptr) gHooks.afterModalBox();
}

void WaitWhileSuspended() {
    if (gHooks.waitWhileSuspended != nullptr) gHooks.waitWhileSuspended();
}

// Replaces the whole table; a field left null drops the routine installed before.
void SetAppServiceHooks(const AppServiceHooks& hooks) { gHooks = hooks; }
const AppServiceHooks& AppServiceHooksInForce() { return gHooks; }

void ResetAppServicesForTests() { gServices = AppServices{}; }
