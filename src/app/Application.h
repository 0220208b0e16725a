#pragma once
// The application shell: start-up, the main loop, menu commands and the one
// shutdown routine every way of ending the program passes through.
#include <cstdint>
#include <functional>
#include <string>

#include "app/MenuCommands.h"
#include "app/ShellState.h"
#include "core/AppServices.h"
#include "gfx/FramePace.h"

// Entry of the program (main.cpp calls it). Returns the process exit code.
int ProgramMain(int argc, char** argv);

// 1 when the game may initialise, 0 when it must not. Flags: 0x02 single
// instance, 0x04 installation checks.
int StartApplication(int argc, char** argv, int flags);

// 1 when the program must not run (the installation message is set).
int CheckInstallation();

// Reads the one switch, "/D name", from the program's arguments (argv[1..]):
// the first argument that begins with '/' is the switch; only its first
// letter counts and only one switch is read. With D or d the next argument is
// the override folder name (an empty one is ignored; one longer than 259
// characters ends the program with a message and a non-zero exit code).
void ParseCommandLine(int argc, char** argv);
inline constexpr size_t kMaxOverrideFolderName = 259;

int GameInit();
// The screens' makers, the intro pages' and battle's special modes and the
// hooks the screens install when they are registered (GameInit's step after
// the screen manager; the hook check runs it too).
void RegisterGameScreens(unsigned doubleClickTime);
// Clears the quit flag and runs iterations until it is set.
void MainLoop();
// One iteration of the main loop: render, pump, drain the input queue, the
// battle step (or the end of a battle that is over), the quit request, and
// the screens' idle step outside the battle screen. The game's loop, the
// headless runs and the scripted tests call the same iteration; the tests
// move the platform clock (platform/clock.h) between iterations.
void RunMainLoopIteration();

// The release steps of ShutdownApplication (core/AppServices.h), which ends
// the process after them: everything in a fixed order, each step once.
void RunShutdownSteps();
bool IsShutdownDone();

std::string GetModulePath();
std::string GetHomeDirectory();
void FreeProgramPaths();

// The system's double-click interval in milliseconds.
unsigned GetDoubleClickTime();

// The allocation-failure handler: a fatal "Out of memory".
void OnOutOfMemory();

// The steps of one main-loop iteration. Fields left empty keep their
// defaults (the real operations); tests install fakes. An empty record
// restores every default.
struct MainLoopSteps {
    std::function<int()> renderFrame;
    std::function<int()> pumpMessages;
    std::function<void()> drainInputQueue;
    std::function<bool()> isGameSuspended;
    std::function<bool()> isBattleOver;
    std::function<void(bool)> setBattleOver;
    std::function<void()> applyDeferredScreenMode;
    std::function<void()> battleScreenTick;
    std::function<bool()> isInBattle;
    std::function<bool()> isBattleClockRunning;
    std::function<void()> endBattle;
    std::function<int()> getScreenMode;
    std::function<void()> screenIdle;
};
void SetMainLoopSteps(const MainLoopSteps& steps);

// The main loop's pace between two rounds. A running movie and a battle whose
// clock runs keep the frame pace (a frame every 6 ms at most); every other
// screen, the paused battle and the deployment included, compares its frames
// once a second has passed since the last event or change and, while they
// stay the same, waits kRestingRoundMs for the next event (a still battle
// outside network games kStillBattleRoundMs: only the player changes it).
inline constexpr uint32_t kStillBattleRoundMs = 1000;
bool MainLoopKeepsFramePace();
// The milliseconds to wait for an event before the next round (0: go on).
// Turns the frame comparison on or off for the next frame as the pace asks.
uint32_t MainLoopRoundWaitMs();
// An event arrived: the rounds keep the frame pace for the next second.
void NoteMainLoopEvent();

// Called with the name of each release step as the shutdown reaches it (tests).
void SetShutdownObserver(std::function<void(const char* step)> observer);

// The shutdown's release steps run only once the application has started
// (ProgramMain); before that (unit tests) ShutdownApplication only ends the
// process. Marking the start installs the application's hooks into the lower
// layers (app/ServiceHooks.h). Tests of the shutdown itself start and reset
// this state.
void MarkApplicationStarted();
void ResetApplicationStateForTests();
