/*
 * Holds the shell's process-wide flags, exit code and override folder name in file-local variables
 * behind plain accessors. ShutdownApplication ends the process with whatever code SetExitCode
 * stored last.
 */
#include "TOOLS/Application.h"

#include "platform/process.h"

namespace {
std::string gOverrideFolder;
int gExitCode = 0;
bool gShutdownDone = false;
bool gQuit = false;
bool gQuitRequested = false;
}  // namespace

const std::string& GetOverrideFolderName() { return gOverrideFolder; }
void SetOverrideFolderName(const std::string& name) { gOverrideFolder = name; }
void SetExitCode(int code) { gExitCode = code; }
int GetExitCode() { return gExitCode; }
bool IsShutdownDone() { return gShutdownDone; }
void RaiseQuitFlag() { gQuit = true; }
bool IsQuitFlagRaised() { return gQuit; }
void SetQuitRequested(bool requested) { gQuitRequested = requested; }
bool IsQuitRequested() { return gQuitRequested; }

void OnBeforeModalBox() {}
void OnAfterModalBox() {}

void ShutdownApplication() {
    // A repeated call skips the flags but still goes on to the exit, since the function is
    // declared never to return.
    if (!gShutdownDone) {
        gShutdownDone = true;
        RaiseQuitFlag();
    }
    PlatformExitProcess(gExitCode);
}

int ProgramMain(int, char**) { return 0; }
