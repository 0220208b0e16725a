#pragma once
// The front end's links both ways. Down: it hands the interface kit the chat
// window and the game set-up record (ui/UiHooks.h). Up: the application's quit
// question and quit state, which the screens reach through hooks the
// application installs at start (least behaviour until then: no question is
// asked, the game is never quitting).
void InstallFrontEndUiHooks();

struct FrontEndAppHooks {
    // The quit question; on Yes the application ends its loop. Least: nothing.
    void (*confirmQuit)() = nullptr;
    // A quit was confirmed: screens leave in their idle step. Least: false.
    bool (*isQuitting)() = nullptr;
};
// Installs the members that are set; the others stay as they are.
void InstallFrontEndAppHooks(const FrontEndAppHooks& hooks);
// The members in force, and their least forms (no question, never quitting).
const FrontEndAppHooks& FrontEndAppHooksInForce();
const FrontEndAppHooks& LeastFrontEndAppHooks();
void ResetFrontEndAppHooks();
// The hooks in force, every member set.
const FrontEndAppHooks& FrontEndApp();
