#pragma once
// The pointer mode: what the mouse pointer is doing, 0 (nothing) to 21. One
// record for the process holds the one mode value and everything a mode
// needs while it runs. The interface kit owns the machine itself: the gadget
// holds (modes 1 and 2), the pending press's timing, grab scrolling, the two
// timing tests, the per-frame step with its re-entry guard, the forced end
// and the routing of presses, keys and releases to the active mode. The
// battle controls (battle/view) plug in what their modes do (3, 5..9, 11..16,
// 18..20) through a per-mode table, and what a pending press resolves to
// through one hook; the strategic screen uses the pending press, grab
// scrolling and IsPressHeldStill as they are. Main thread only.
#include <cstdint>

#include "core/Rect.h"

struct BattleTeam;
struct FacingDrag;
struct Gadget;
struct GraphicsPort;
struct OrderNode;
struct SpriteObject;
class BandSelection;

enum PointerModeId : int {
    kPointerNone = 0,
    kPointerGadgetHold = 1,
    kPointerGadgetHold2 = 2,
    kPointerTerrainReadout = 3,
    kPointerPendingPress = 4,
    kPointerInsetDrag = 5,
    kPointerMonitorDrag = 6,
    kPointerRosterDrag = 7,
    kPointerHudDrag = 8,
    kPointerDeploymentDrag = 9,
    // 10 is never entered.
    kPointerOrderMenu = 11,
    kPointerOverviewDeployment = 12,
    kPointerOrderTarget = 13,
    kPointerOverviewTarget = 14,
    kPointerFacingDrag = 15,
    kPointerBand = 16,
    // 17 is never entered.
    kPointerAirTarget = 18,
    kPointerMortarTarget = 19,
    kPointerArtilleryTarget = 20,
    kPointerGrabScroll = 21,
};
inline constexpr int kPointerModeCount = 22;

// What a held gadget is called with on the release: 1 when the pointer was
// inside it, else 0.
using GadgetReleaseCallback = void (*)(Gadget* gadget, int inside);
// Called every frame from 200 ms after the press while the pointer is inside
// the held gadget.
using GadgetRepeatCallback = void (*)(Gadget* gadget);
// A mode's completion callback: called once when the mode ends.
using PointerCallback = void (*)(uint8_t success);

inline constexpr uint32_t kGadgetHoldRepeatDelayMs = 200;
inline constexpr uint32_t kPointerRestMs = 300;

// The press that waits to become a click, a hold or a drag (mode 4).
struct PendingPress {
    int32_t x = 0;
    int32_t y = 0;
    uint16_t modifiers = 0;
    uint32_t time = 0;
    SpriteObject* sprite = nullptr;
    BattleTeam* team = nullptr;
    uint8_t left = 0;  // 1: the left button made it
};

// The one pointer record (all fields zero at start, the last order-menu row -1).
struct PointerState {
    int mode = 0;
    PointerCallback callback = nullptr;
    // The gadget holds (modes 1 and 2).
    Gadget* gadget = nullptr;
    Rect gadgetRect{};
    uint32_t pressTime = 0;
    int32_t dragOffsetX = 0;  // always 0
    int32_t dragOffsetY = 0;  // always 0
    GadgetReleaseCallback release = nullptr;
    // The acted team and the targeted order.
    BattleTeam* team = nullptr;
    OrderNode* order = nullptr;
    // 1 indirect fire, 2 Move, 3 Move fast, 4 Sneak, 5 direct fire or a
    // line-of-sight probe without order.
    int32_t targetKind = 0;
    uint8_t dragTarget = 0;
    Rect clip{};
    int32_t pressX = 0;  // client pixels: the press point (the last click)
    int32_t pressY = 0;
    int32_t curX = 0;    // the current point
    int32_t curY = 0;
    GraphicsPort* port = nullptr;  // where the mode draws
    uint8_t cancelled = 0;
    uint8_t finished = 0;
    int32_t targetX = 0;  // map pixels: the chosen target of the last successful choice
    int32_t targetY = 0;
    int16_t lastMenuRow = -1;
    uint8_t menuRightButton = 0;  // the order menu was opened with the right button
    BattleTeam* pointedEnemy = nullptr;
    int32_t originX = 0;  // map pixels: the origin of the order line
    int32_t originY = 0;
    PendingPress pending;
    FacingDrag* facing = nullptr;   // owned by mode 15
    BandSelection* band = nullptr;  // owned by mode 16
    int32_t supportStart = 0;       // display battle clock, tenths of a second
    uint8_t reentry = 0;
    int32_t restX = 0;
    int32_t restY = 0;
    uint32_t restTime = 0;
    uint8_t restSet = 0;
    uint32_t stillStart = 0;
    uint8_t stillSet = 0;
    uint8_t autoSwitch = 0;
    int32_t grabLastX = 0;  // grab scrolling: the last point
    int32_t grabLastY = 0;
};
PointerState& GetPointerState();

// What a battle mode does; each member may be null (then: nothing, not taken).
struct PointerModeHandlers {
    // Per frame; true when the mode has finished (the end step then runs).
    bool (*frame)() = nullptr;
    // The end step after a finished frame (and the end step of a release
    // that ends the mode).
    void (*end)() = nullptr;
    // The forced end (EndPointerMode), after the cancelled and finished
    // flags were set; the machine sets mode 0 afterwards.
    void (*forcedEnd)() = nullptr;
    // A press inside the view while the mode is active; whether it was taken.
    bool (*click)(int x, int y, uint16_t modifiers) = nullptr;
    // Escape (27) or Backspace (8) while the mode is active.
    void (*key)(uint32_t key) = nullptr;
    // A button release (modes 18..20 take theirs before the pending-press
    // button test); whether the release was taken.
    bool (*release)(int x, int y, uint16_t modifiers) = nullptr;
};
// Installs the handlers of one mode (3..20); null members keep "nothing".
void InstallPointerModeHandlers(int mode, const PointerModeHandlers& handlers);
// The handlers of a mode (every member null for a mode outside 0..21).
const PointerModeHandlers& PointerModeHandlersOf(int mode);
// Every mode back to no handlers (tests).
void ResetPointerModeHandlers();

// What the machine asks of the screen that uses it.
struct PointerHooks {
    // A left pending press held 250 ms: the pressed team's action, or the
    // band selection without a team. Mode 0 was set before the call.
    void (*pressHeld)(const PendingPress& press) = nullptr;
    // A right pending press held 150 ms: decides the mode (6, 7, 8, 3, or 5
    // through the inset map); false leaves the press pending for the next frame.
    bool (*rightPressHeld)(const PendingPress& press) = nullptr;
    // Whether a right press simply ends (the full overview is open).
    bool (*rightPressEndsAtOnce)() = nullptr;
    // Grab scrolling: the view moved by the pointer's movement (dx, dy:
    // last point minus cursor point).
    void (*grabScroll)(int dx, int dy) = nullptr;
};
void InstallPointerHooks(const PointerHooks& hooks);
void ResetPointerHooks();
const PointerHooks& PointerHooksInForce();

// --- queries and plain setters ---------------------------------------------------------

int GetPointerMode();
// Pointer modes 0..21; another value sets 0.
void SetPointerMode(int mode);
void ClearPointerMode();
// Mode 0, no captured gadget, no facing drag and no band (both forgotten,
// not freed: their owners free them at battle teardown).
void ReleasePointerCapture();
// Mode above 8.
bool IsViewPointerMode();
// The gadget holding the pointer in mode 1 or 2; null otherwise.
Gadget* GetCapturedGadget();
BattleTeam* GetPointerTeam();
OrderNode* GetTargetedOrder();
int GetOrderMenuChoice();
bool IsDragTarget();
int32_t GetOrderTargetX();
int32_t GetOrderTargetY();
BattleTeam* GetPointedEnemyTeam();
// Whether TrackPointerMode is running (the battle frame skips while it is).
bool IsPointerModeStepInProgress();
// Holds the re-entry flag while a facing drag ends or is dropped (true on
// set; restores the previous value).
uint8_t HoldPointerReentry(uint8_t value);

// --- the machine's own modes -------------------------------------------------------------

// Nothing when a pointer mode is already active; otherwise records the gadget
// and enters mode 1 (push buttons, types 11 and 12) or 2 (check and option
// buttons, types 13 and 14). The press time is the frame clock.
void BeginGadgetHold(Gadget* gadget, int x, int y);
void BeginGadgetHold2(Gadget* gadget, int x, int y);
// One frame of a hold with the pointer at (x, y); false when no button is
// held any longer (the hold has then ended).
bool GadgetHoldStep(int x, int y, uint32_t now);
// The release ends the hold; the release callback gets whether (x, y) is
// inside. True when a hold was ended.
bool EndGadgetHold(int x, int y);
// Forgets the held gadget (the pointer capture is released).
void ForgetGadgetHold();

// Mode 4 from mode 0.
void BeginPendingPress(int x, int y, uint16_t modifiers, uint32_t time, SpriteObject* sprite, BattleTeam* team);
// Per frame while mode 4: the left hold of 250 ms, the right hold of 150 ms.
void ResolvePendingPress(uint32_t now);
// Mode 21 from mode 0 or 4: cursor 35.
void BeginGrabScroll(int x, int y, uint16_t modifiers, uint32_t time);
void BeginGrabScrollFromPress();
// Per frame of mode 21; false when it ended (primary button up).
bool TrackGrabScroll();
void EndGrabScroll();

// When the point equals the remembered one: true once more than 300 ms have
// passed since it was remembered; otherwise remembers the point and the
// time and answers false.
bool IsPointerResting(int x, int y);
// False when the point differs from the pending press point; while the
// primary button is held the first call remembers the time and later calls
// answer whether more than ms have passed; with the button up the start is
// forgotten.
bool IsPressHeldStill(int x, int y, uint32_t ms);

// --- per frame and events ------------------------------------------------------------------

// Once per frame: returns at once while the re-entry flag is set; else runs
// the current mode's step (and its end step when it finished). Whether a
// mode was active.
bool TrackPointerMode();
// A press inside the view while a mode is active; whether it was taken.
bool OnPointerModeClick(int x, int y, uint16_t modifiers);
// Escape (27) and Backspace (8) to the active mode.
void OnPointerModeKey(uint32_t key);
// A button release: modes 18..20 first, then for the button that made the
// pending press: modes 3..8 to 0, 16 and 21 their end.
void OnPointerModeRelease(int x, int y, uint16_t modifiers);
// The forced end (battle end, pause, network events, a press outside the view).
void EndPointerMode();
