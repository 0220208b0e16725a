#pragma once
// The application shell: start-up, the main loop, menu commands and the one
// shutdown routine every way of ending the program passes through.
#include <string>

// Entry of the program (main.cpp calls it). Returns the process exit code.
int ProgramMain(int argc, char** argv);

// 1 when the game may initialise, 0 when it must not. Flags: 0x02 single
// instance, 0x04 installation checks.
int StartApplication(int argc, char** argv, int flags);

// 1 when the program must not run (the installation message is set).
int CheckInstallation();
const std::string& GetInstallationMessage();

// Reads the one switch, "/D name", from the program's arguments.
void ParseCommandLine(int argc, char** argv);

// The override folder given with /D (empty without one).
const std::string& GetOverrideFolderName();
void SetOverrideFolderName(const std::string& name);

int GameInit();
void MainLoop();
void RaiseQuitFlag();
bool IsQuitFlagRaised();
void SetQuitRequested(bool requested);
bool IsQuitRequested();

// Releases everything in a fixed order and ends the process; idempotent.
// The exit code is 0 unless SetExitCode chose another (fatal paths use 1).
[[noreturn]] void ShutdownApplication();
void SetExitCode(int code);
int GetExitCode();
bool IsShutdownDone();

int DispatchMenuCommand(int commandId);
bool IsOptionsDialogAllowed();
void LoadKeyTable();
// The order hot keys: 8 pairs of characters.
const char (*GetKeyTable())[2];

std::string GetModulePath();
std::string GetHomeDirectory();
void FreeProgramPaths();

// The system's double-click interval in milliseconds.
unsigned GetDoubleClickTime();

// Called around every modal box (fatal, warning, assertion): end drawing-port
// locks and suspend sound before, resume sound after.
void OnBeforeModalBox();
void OnAfterModalBox();
