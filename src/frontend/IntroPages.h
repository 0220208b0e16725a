#pragma once
// The intro movies and the splash page: screen modes 1 to 4 and 24 of the
// screen switch. The sequence 2 -> 1 -> 4 -> 3 -> main menu plays the
// maker's movie, the studio's movie and the intro movie, then shows the
// splash page for 3000 ms; Escape or the space bar moves on, a mouse press
// goes to the main menu. Mode 24 plays one movie its caller chose. Times
// come from the injectable clock.
#include <cstdint>

struct InputEvent;

inline constexpr int kSplashPicture = 9;
inline constexpr uint32_t kSplashMs = 3000;

void EnterMovie(int mode);
void LeaveMovie(int mode);
void PaintMovie(int mode);
void IntroKey(InputEvent* event);
void IntroPress(InputEvent* event);
void MovieKey(InputEvent* event);
void MoviePress(InputEvent* event);

void EnterSplash();
void LeaveSplash();
void PaintSplash();
// Every idle step: moves on to the main menu once the splash time is past,
// while the splash page is still shown.
void SplashTimerStep();
bool IsSplashTimerRunning();

// Hands the screen switch the handlers of modes 1 to 4 and 24.
void InstallIntroPages();
