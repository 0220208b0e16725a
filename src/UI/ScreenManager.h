#pragma once
// The screen modes of the front end: the switch between them, the routing of
// input events by mode, the per-frame painting and the screens' idle step.
//
// Least form until the screens exist: modes, history, the deferred movie mode
// and the switching flag behave as the front end needs; no screen objects are
// made, so events for screens go nowhere. Mode 9 (start-up page) paints the
// status banner with string 31226 over the cleared screen.
#include <functional>

struct InputEvent;

inline constexpr int kScreenModeNone = 0;
inline constexpr int kScreenModeMainMenu = 5;
inline constexpr int kScreenModeStartup = 9;
inline constexpr int kScreenModeBattle = 10;

int GetScreenMode();
void SetScreenMode(int mode);
void ApplyDeferredScreenMode();
void AdvanceScreenMode();
// The mode that follows the current one, or 0 for none.
int GetFollowOnScreenMode();
// The mode entered `back` switches ago (0 the current one); 0 when unknown.
int GetScreenModeHistory(int back);
bool IsScreenSwitching();
void SetScreenSwitching(bool switching);

void InitScreenManager();
void DestroyAllScreens();

// Makes the screen port over the back buffer (game initialisation).
void ScreenPort();
bool HasScreenPort();
void InvalidateWholeScreen();

void RouteMouseEvent(InputEvent* event);
void RouteKeyEvent(InputEvent* event);
void ScreenIdle();

// Called once per rendered frame by the frame renderer.
void PaintScreenMode();
void ClearScreen();
void DrawStartupPage();

// Forgets every mode, the port and the flags (tests).
void ResetScreenManagerForTests();
