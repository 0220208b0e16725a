#pragma once
// Where the battle screen's panels find their pictures in the battle gadget
// bank ("GameGadg.gdg", tools/mkgadgets.cpp) and where the HUD bar's buttons,
// clock and message panel lie inside the bar. Offsets are in pixels from the
// bar's top-left corner. docs/formats.md lists the same places.
#include "core/Rect.h"

// --- image sets of the battle gadget bank ------------------------------------------
// (the inset map's, overview's and bridge panel's sets are named in their own
// headers: 11 inset frame, 42..47 location icons, 86 bridge panel, 87 mark)
inline constexpr int kHudAirButtonSet = 1;         // push button, 4 frames (up, pressed, disabled, hover)
inline constexpr int kHudMortarButtonSet = 2;      // push button, 4 frames
inline constexpr int kHudArtilleryButtonSet = 3;   // push button, 4 frames
inline constexpr int kHudNightAirButtonSet = 4;    // the air button in night battles (supply drop)
inline constexpr int kHudEndButtonSet = 5;         // check button, 6 frames (0..2 on, 3..5 off); push frames 0..3
inline constexpr int kHudOverviewButtonSet = 6;    // option button, 8 frames (0..3 on, 4..7 off)
inline constexpr int kHudBarSet = 9;               // the bar itself
inline constexpr int kMessageRowSet = 12;          // one message row of the log
inline constexpr int kRosterRowSet = 13;           // one roster row
inline constexpr int kMonitorSoldierRowSet = 14;   // the soldier monitor's soldier row
inline constexpr int kMoraleBandFirstSet = 15;     // 15..18 morale pictures (15 best .. 18 worst)
inline constexpr int kMonitorVehicleMeasureSet = 19;  // vehicle header, measured by the layout
inline constexpr int kMonitorVehicleRowSet = 20;      // vehicle header, drawn (same size as 19)
inline constexpr int kVehicleDamageSet = 21;       // frames 0 undamaged, 1 damaged, 2 badly damaged
inline constexpr int kGrenadeSide1Set = 22;
inline constexpr int kGrenadeSide0Set = 23;
inline constexpr int kSmokeReadySet = 24;
inline constexpr int kSmokeNoneSet = 25;
inline constexpr int kLogScrollDownSet = 27;       // push button, 4 frames
inline constexpr int kLogScrollUpSet = 28;         // push button, 4 frames
inline constexpr int kTeamTypePictureSet = 38;     // frame = the team type's icon
inline constexpr int kWeaponPictureSet = 39;       // frame = the weapon type's icon (+1, see the monitor)
inline constexpr int kSoldierFigureFirstSet = 80;  // 80..85 member figures
inline constexpr int kPortraitFirstSet = 48;       // portraits: 48 + team type style + 4 x nation
inline constexpr int kPortraitFrames = 8;          // faces per portrait set

// --- sizes of the demo bank's pictures ----------------------------------------------
inline constexpr int kHudBarWidth = 430;
inline constexpr int kHudBarHeight = 186;
inline constexpr int kMessageRowWidth = 394;
inline constexpr int kMessageRowHeight = 24;
inline constexpr int kRosterRowWidth = 150;
inline constexpr int kRosterRowHeight = 26;
inline constexpr int kMonitorRowWidth = 164;
inline constexpr int kMonitorRowHeight = 24;
inline constexpr int kInsetFrameSize = 176;   // set 11

// --- places inside the HUD bar ------------------------------------------------------
// The unit info panel's origin (the panel draws at bar + this).
inline constexpr int kHudInfoPanelX = 3;
inline constexpr int kHudInfoPanelY = 7;
// The five buttons in the order of the bar's gadget set (index = position).
inline constexpr Rect kHudAirButtonRect{184, 44, 232, 80};
inline constexpr Rect kHudMortarButtonRect{236, 44, 284, 80};
inline constexpr Rect kHudArtilleryButtonRect{288, 44, 336, 80};
inline constexpr Rect kHudOverviewButtonRect{340, 44, 388, 80};
inline constexpr Rect kHudEndButtonRect{184, 82, 388, 110};
inline constexpr Rect kHudButtonRects[5] = {kHudAirButtonRect, kHudMortarButtonRect, kHudArtilleryButtonRect,
                                            kHudOverviewButtonRect, kHudEndButtonRect};
// The battle clock's text box ("%02d:%02d:%02d").
inline constexpr Rect kHudClockRect{184, 8, 254, 36};
// Left plain for the bridge demolition panel, which a 1024-pixel screen
// places here (852 pixels from the screen's left, 4 below the bar's top).
inline constexpr Rect kHudBridgePanelPlace{258, 4, 398, 44};
// The message panel (three message rows) and the log's two scroll buttons,
// which sit right of the panel: up at its top, down ending at its bottom.
inline constexpr int kHudMessagePanelX = 1;
inline constexpr int kHudMessagePanelY = 111;
inline constexpr int kLogScrollButtonSize = 16;
// The bar's close box: the last 14 pixels of the bar, the full height.
inline constexpr int kHudCloseBoxWidth = 14;
