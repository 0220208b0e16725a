#pragma once
// The screen modes of the front end: the switch between them, the routing of
// input events by mode, the per-frame painting and the screens' idle step,
// the screen port and the 1024 x 768 design rectangle.
#include <cstdint>
#include <functional>

#include "core/Rect.h"

struct InputEvent;
struct GadgetSet;
class QVScreen;

inline constexpr int kScreenModeNone = 0;
inline constexpr int kScreenModeSplash = 3;
inline constexpr int kScreenModeMainMenu = 5;
inline constexpr int kScreenModeLobby = 6;
inline constexpr int kScreenModeGameSetup = 8;
inline constexpr int kScreenModeStartup = 9;
inline constexpr int kScreenModeBattle = 10;
inline constexpr int kScreenModeBeginBattle = 13;
inline constexpr int kScreenModeStrategic = 17;
inline constexpr int kDesignWidth = 1024;
inline constexpr int kDesignHeight = 768;

int GetScreenMode();
void SetScreenMode(int mode);
void ApplyDeferredScreenMode();
void AdvanceScreenMode();
// The mode that follows the current one, or 0 for none.
int GetFollowOnScreenMode();
void ReturnToPreviousScreen();
// The mode entered `back` switches ago (0 the current one); 0 when unknown.
int GetScreenModeHistory(int back);
bool IsScreenSwitching();
void SetScreenSwitching(bool switching);
void EnterScreen(int mode);
void LeaveScreen(int mode);

// The design rectangle centred in the screen port; on a port larger than it,
// picture 0 is loaded as the frame around it (its corner at (308, 128) of the
// picture), drawn under every screen.
void InitScreenManager();
void DestroyAllScreens();

// The screen objects are made by the subsystems that own them: each registers
// a maker for its class slot (0..8 in the order of DestroyAllScreens' list:
// battle-group, scenario editor, game setup, debrief, main menu, map overview,
// lobby, soldier cards, strategic). A mode without a maker makes no screen.
using ScreenMaker = std::function<QVScreen*()>;
void RegisterScreenMaker(int mode, ScreenMaker maker);
QVScreen* GetScreenObject(int mode);
// The screen object of a mode, made by its registered maker on first use
// (null for a mode without one); nothing is entered.
QVScreen* MakeScreen(int mode);

// The special modes' handlers (movies, splash, battle start); empty = nothing.
struct SpecialModeHandlers {
    std::function<void(int mode)> enterMovie;  // modes 1, 2, 3, 4, 24
    std::function<void(int mode)> leaveMovie;
    std::function<void(InputEvent*)> moviePress;
    std::function<void(InputEvent*)> movieKey;
    std::function<void(int mode)> paintMovie;
    std::function<void()> splashStep;
    std::function<void()> beginBattle;
    std::function<bool()> isMovieRunning;
};
void SetSpecialModeHandlers(const SpecialModeHandlers& handlers);
const SpecialModeHandlers& GetSpecialModeHandlers();

// Makes the screen port over the back buffer (game initialisation).
void ScreenPort();
// Marks the main window for repainting: one paint message waits for the
// window procedure (none without a window).
void InvalidateWholeScreen();
void GetDesignOrigin(int* x, int* y);
Rect GetScreenDesignRect(Rect* out);
// The background picture of the current screen, drawn before the screen.
void SetScreenBackground(char** picture, const Rect& rect);

void RouteMouseEvent(InputEvent* event);
void RouteMouseUp(InputEvent* event);
void RouteKeyEvent(InputEvent* event);
void ScreenIdle();
void UpdateGadgetHover(GadgetSet* set);

// The half-transparent frame shade laid over every screen mode while a
// confirmation or pause box is up; every screen switch removes it. Setting
// it marks the whole screen for repainting.
void SetScreenShade(bool on);
bool IsScreenShaded();
// Lays the shade (the shared dark texture at alpha 128) over the whole screen port.
void DrawScreenShade();

// Called once per rendered frame by the frame renderer. Screen mode 10 is the
// battle screen's frame (UiBattle().drawBattleScreen, not while the game is
// suspended), which draws the popup and the status banner itself.
void PaintScreenMode();
void DrawCurrentScreen(int mode);
void DrawScreenOverlays();
void ClearScreen();
void DrawStartupPage();

void BeginTransferProgress(const char* caption, int32_t total);
void SetTransferProgress(int32_t done);
void DrawTransferProgress();
// Whole percent of a transfer (0 for a total of 0), in 64 bits so that large
// transfers do not overflow.
int TransferPercent(int64_t done, int64_t total);

// Clears the begin-battle flags: the two here and those of the screens above
// the kit (the debrief's and strategic screen's network notices, the lobby's),
// which their subsystems add at start.
void ResetBeginFlags();
void AddBeginFlagsClearer(void (*clear)());
bool IsLocalWaitingToBegin();
void SetLocalWaitingToBegin(bool flag);
bool IsPeerReadyToBegin();
void SetPeerReadyToBegin(bool flag);
bool HasListDoubleClick();
int GetListDoubleClick();
void SetListDoubleClick(int value);

// Forgets every mode, the port and the flags (tests).
void ResetScreenManagerForTests();
