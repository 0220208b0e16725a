#pragma once
// The strategic screen's layout: its 56 built-in gadgets (GUI.TXT's
// "Strategic" block may override them) and the groups that depend on the
// campaign's strategic map, built from the StratMap.txt lines the campaign
// data load kept (gStratMapLayout): one tile per map, the connection arrows
// and holder marks, the conditional-link pictures, the high-ground markers,
// the icon offsets, the map centres and the four tints. Plain data; built
// once when the screen is first made. Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "state/CampaignRules.h"
#include "state/StratMapSections.h"
#include "core/Rect.h"
#include "ui/ScreenLayout.h"

class QVScreen;

inline constexpr int kStrategicBuiltInEntries = 56;
inline constexpr int kStrategicScreenTexts = 81;
inline constexpr int kStrategicTileEntries = 64;
inline constexpr int kStrategicArrowEntries = 256;
inline constexpr int kStrategicLinkEntries = 8;
inline constexpr int kStrategicHighGroundEntries = 4;
inline constexpr int kStrategicOffsetEntries = 19;

// Gadget types of the map view's groups.
inline constexpr int kStrategicTileType = 16;
inline constexpr int kStrategicArrowType = 17;
inline constexpr int kStrategicHolderType = 21;

// First image sets of the per-map, per-connection, per-link and per-entry pictures.
inline constexpr int kTileImageBase = 769;
inline constexpr int kArrowImageBase = 257;
inline constexpr int kHolderImageBase = 513;
inline constexpr int kLinkImageBase = 932;
inline constexpr int kHighGroundImageBase = 941;

// The offset entries by role (x and y from a map's centre, the icon's size).
enum StrategicOffset : int {
    kOffsetBGSide1 = 0,
    kOffsetAirSupportSide1 = 1,
    kOffsetMortarSide1 = 2,
    kOffsetNavalSide1 = 3,
    kOffsetFirepowerSide1 = 4,
    kOffsetOwner = 5,
    kOffsetBridge = 6,  // also the per-BG result marker and the battle marker
    kOffsetHomeFlag = 7,
    kOffsetBGSide0 = 8,  // also the per-slot step of every stacked icon
    kOffsetAirSupportSide0 = 9,
    kOffsetMortarSide0 = 10,
    kOffsetNavalSide0 = 11,
    kOffsetFirepowerSide0 = 12,
    kOffsetAirResupplySide1 = 13,
    kOffsetAirResupplySide0 = 14,
    kOffsetAirStrikeSide1 = 15,
    kOffsetAirStrikeSide0 = 16,
    kOffsetBombardSide1 = 17,
    kOffsetBombardSide0 = 18,
};

// Every coordinate and size of the groups is kept within +-2^20 pixels, so
// that sums of centres, offsets, sizes and steps stay far from the 32-bit
// limits whatever the file holds.
inline constexpr int32_t kStrategicCoordinateLimit = 1 << 20;

// The tints' order in StratMap.txt.
enum StrategicTint : int { kTintDisabled = 0, kTintAllied = 1, kTintAxis = 2, kTintHighlight = 3 };
// A tint with no colour of its own.
inline constexpr uint32_t kTintNone = 0x00FFFFFF;

struct StrategicScreenLayout {
    LayoutEntry builtIn[kStrategicBuiltInEntries];
    int32_t tileCount = 0;  // the map count
    LayoutEntry tiles[kStrategicTileEntries];
    int32_t arrowCount = 0;  // the connection count; the holder marks use as many
    LayoutEntry arrows[kStrategicArrowEntries];
    LayoutEntry holders[kStrategicArrowEntries];
    LayoutEntry links[kStrategicLinkEntries];
    LayoutEntry highGround[kStrategicHighGroundEntries];  // image set -1: not drawn
    LayoutEntry offsets[kStrategicOffsetEntries];
    int32_t centres[kStrategicTileEntries][2] = {};
    uint32_t tints[4] = {};
    std::string displayNames[kStrategicTileEntries];

    StrategicScreenLayout();
    // The built-in group as QVScreen::LoadLayout takes it.
    ScreenLayout BuiltInLayout() { return ScreenLayout{kStrategicBuiltInEntries, builtIn}; }
};

// The built-in entry i (0..55) as the program holds it.
const LayoutEntry& StrategicBuiltInEntry(int i);

// The size of frame 0 of an image set: {0, 0, width, height}.
using FrameSizeQuery = std::function<Rect(int imageSet)>;
// Frame 0's size in the loaded gadget bank (empty when not loaded).
Rect LoadedBankFrameSize(int imageSet);

// Builds the groups from the kept lines, the maps and connections and the
// campaign rules (links, high ground). Counts are bounded (maps 0..64,
// connections 0..255, links by the rules' count up to 8), coordinates by
// kStrategicCoordinateLimit. A line whose
// numbers do not scan leaves the fields that did not scan as they were
// (zero in the groups cleared here); a group whose kept lines are fewer than
// its count keeps its cleared entries.
void BuildStrategicLayout(const StratMapLayout& lines, const MapTable& maps, const CampaignRules& rules,
                          const FrameSizeQuery& frameSize, StrategicScreenLayout* out);

// A tint line: the number at its head as strtoul with base 0 reads it in the
// C locale (blanks, a sign, "0x" hexadecimal, a leading 0 octal, else
// decimal; a minus negates modulo 2^64, a value past 2^64 - 1 reads as
// 2^64 - 1), kept to its low 32 bits. No number reads 0.
uint32_t ParseTintColour(const char* text);

// Display name of map n (the StratMap.txt name table; "" when unknown).
const char* GetStrategicScreenText(int n);

// The rectangle (map-picture pixels) of an icon of offset entry k for map m
// and slot s: the entry's size at the map's centre plus the entry's offset;
// slot 1 adds the per-slot step (entry 8's width / 4, added when entry k's
// x is positive and subtracted otherwise, and entry 8's height / 4). A map
// outside 0..63 uses the centre (0, 0).
Rect StrategicIconRect(const StrategicScreenLayout& layout, int k, int map, int slot);
// The per-slot step of a stacked icon of offset entry k.
void StrategicSlotStep(const StrategicScreenLayout& layout, int k, int32_t* dx, int32_t* dy);

// The strategic-map tile layout of the game set-up screen's StratMap.txt
// section, which the set-up screen and the debriefing's campaign view share:
// entry i gets id i, image set 46 + i, a picture gadget's type and the line's
// four numbers (at most 64 lines). False, with an empty list and the index of
// the first bad line, when a line lacks them.
bool BuildStratMapTileLayout(const std::vector<std::string>& lines, std::vector<LayoutEntry>* out, int* badLine);

// The campaign screens' common leaving step: the screen stops being the
// current one, the kit drops its background, and the background picture the
// screen loaded is released (`*background` becomes null).
void LeaveScreenBackground(QVScreen* screen, char*** background);
