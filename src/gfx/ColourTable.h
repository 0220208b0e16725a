#pragma once
// The 256-entry colour table every colour number of the game indexes, with
// its 16-bit, 32-bit and channel-expansion tables. Index 0 is white, 255 black.
#include <cstdint>
#include <string>

#include "core/Rect.h"

struct GraphicsPort;

struct PaletteEntry {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

// Loads the 'clut' resource 1000 (768 bytes) from the resource file, sets the
// program's fixed entries and builds the derived tables. A missing or
// malformed resource is fatal.
void LoadPalette();
// The colour table from the text of a "clut" section ({"1000": [256 texts
// "RRGGBB"]}) into 768 bytes of red, green, blue; false when it is not that.
bool ReadColourTableText(const std::string& text, uint8_t out[768]);
// The same from 768 bytes in memory (tests and tools).
void LoadPaletteFromBytes(const uint8_t* bytes);
void FreePalette();
bool IsPaletteLoaded();

void BuildPalette16();
void BuildPalette32();
void BuildColorExpansionTables();

const PaletteEntry& PaletteAt(uint8_t index);
// GDI colour value (red | green << 8 | blue << 16).
uint32_t GetPaletteColorRef(uint8_t index);
// (alpha << 24) | 0xRRGGBB.
uint32_t GetPaletteColor(uint8_t index, uint8_t alpha);
uint16_t GetPaletteColor16(uint8_t index);
uint32_t ComposeColor565(uint8_t red5, uint8_t green6, uint8_t blue5, uint8_t alpha);
uint32_t ComposeColor555(uint8_t red5, uint8_t green5, uint8_t blue5, uint8_t alpha);
uint8_t Expand5(uint8_t value);  // 0..31
uint8_t Expand6(uint8_t value);  // 0..63

// Fills on the screen port by colour number. With a port that is not the
// screen port nothing is drawn.
GraphicsPort* FillSurfaceRectPaletteColor(const Rect& rect, uint8_t index, GraphicsPort* port);
void FillRectPaletteColor(const Rect& rect, uint8_t index);
