#pragma once
// The screen-layout sections of StratMap.txt. Each is owned by the screen that
// draws from it (strategic screen, scenario editor, map screen, game setup
// screen); until those screens exist these readers check and skip their
// sections' lines so that the campaign data load can go past them. Every
// missing line is a fatal data error with the section's own message; each
// reader returns true when its section was read. Map and connection counts
// are those of gMaps (read just before).
#include <cstdio>

bool ReadStrategicScreenTexts(FILE* file);
bool ReadStrategicTintColors(FILE* file);
bool ReadStrategicCenterCoords(FILE* file);
bool ReadStrategicArrowCoords(FILE* file);
bool ReadStrategicOffsetCoords(FILE* file);
bool ReadEditorBGLayout(FILE* file);
bool ReadStratMapTileLayout(FILE* file);
bool ReadMapScreenCoords(FILE* file);

// The display name of map i from the strategic screen's text section ("" when unknown).
const char* StrategicMapDisplayName(int map);
