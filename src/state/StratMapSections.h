#pragma once
// The screen-layout sections of StratMap.txt. Each is owned by the screen that
// draws from it (strategic screen, scenario editor, map screen, game setup
// screen); until those screens exist these readers check their sections'
// lines and keep them as read (gStratMapLayout), so that the campaign data
// load can go past them and the file can be written back whole. Every
// missing line is a fatal data error with the section's own message; each
// reader returns true when its section was read. Map and connection counts
// are those of gMaps (read just before).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The sections' lines in file order, line ends removed.
struct StratMapLayout {
    std::vector<std::string> displayNames;    // strategic screen: one per map
    std::vector<std::string> tintColours;     // disabled map, Allied, Axis, highlight
    std::vector<std::string> centreCoords;    // "x,y" per map
    std::vector<std::string> tileCoords;      // "x,y,w,h" per map
    std::vector<std::string> arrowCoords;     // "x,y,w,h" per connection
    std::vector<std::string> holderCoords;    // the second arrow block, per connection
    std::vector<std::string> offsetCoords;    // the 19 offset lines
    std::string editorAlliedLayout;           // scenario editor: the Allied layout line
    std::vector<std::string> editorTileCoords;  // per map
    std::vector<std::string> navalMaps[2];    // per side, one map index a line (-1 empty); IsNavalMap reads them
    std::vector<std::string> shipCoords[2];   // per side, one per naval map
    std::vector<std::string> setupTileCoords;   // game setup screen, per map
    std::vector<std::string> overviewCoords;    // map screen, per map
};
inline constexpr int kStratMapTintColours = 4;
inline constexpr int kStratMapOffsetLines = 19;

// The sections of the StratMap.txt read last (emptied when a read starts).
extern StratMapLayout gStratMapLayout;

bool ReadStrategicScreenTexts(FILE* file);
bool ReadStrategicTintColors(FILE* file);
bool ReadStrategicCenterCoords(FILE* file);
bool ReadStrategicArrowCoords(FILE* file);
bool ReadStrategicOffsetCoords(FILE* file);
bool ReadEditorBGLayout(FILE* file);
bool ReadStratMapTileLayout(FILE* file);
// The four numbers "x,y,w,h" at the head of a tile line (blanks before each
// number allowed, values saturated to 32 bits); false when they are not there.
bool ParseTileCoords(const std::string& line, int32_t out[4]);
// Scans up to `count` comma-separated decimal numbers at the head of a line
// as "%d,%d,..." does: blanks before each number, the comma right after the
// number before it, values saturated to 32 bits. The numbers scanned are
// stored in order; the fields after the first that fails are left as they
// were. Returns how many were scanned.
int ScanCommaInts(const char* line, int count, int32_t* out);
bool ReadMapScreenCoords(FILE* file);

// The side-placement flag: the first value of the scenario editor's section
// (its Allied layout line). Set, side 0 takes the right-hand places of the
// screens that show both sides (set-up balance, debriefing, battle bars).
bool StratMapSideLayoutFlag();

// The display name of map i from the strategic screen's text section ("" when unknown).
const char* StrategicMapDisplayName(int map);
