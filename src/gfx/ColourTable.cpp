/*
 * Loads the 256-colour palette from a JSON resource and answers colour lookups in several pixel
 * formats. Loading fills gTable, lays the fixed colours over it and then derives the 16-bit and
 * 32-bit tables, so a change to gTable needs both rebuilt. The expansion tables do not depend on
 * the palette and are also built on first use.
 */
#include "gfx/ColourTable.h"

#include <json/json.h>

#include <cassert>
#include <cstring>
#include <memory>
#include <string>

#include "gfx/Direct3D.h"
#include "core/Errors.h"
#include "core/JsonText.h"
#include "gfx/GraphicsPort.h"
#include "core/ResourceLibrary.h"
#include "gfx/Surfaces.h"

namespace {
// Null means that no palette is loaded. FreePalette resets only this table; the derived ones keep
// their old contents.
std::unique_ptr<PaletteEntry[]> gTable;
uint16_t gTable16[256];
uint32_t gTable32[256];
uint8_t gExpand5[32];
uint8_t gExpand6[64];

struct FixedEntry {
    uint8_t index, red, green, blue;
};
// Colours the program sets itself over the resource's entries.
constexpr FixedEntry kFixed[] = {
    {1, 255, 222, 208},  {12, 232, 232, 232}, {24, 184, 55, 37},   {40, 197, 104, 24},  {56, 211, 200, 81},
    {61, 49, 49, 0},     {88, 49, 159, 43},   {93, 34, 165, 34},   {94, 102, 133, 66},  {189, 255, 249, 194},
    {208, 178, 209, 165}, {209, 238, 192, 9}, {210, 104, 122, 37}, {211, 152, 222, 79}, {212, 99, 159, 40},
    {225, 255, 48, 0},   {226, 255, 200, 0},  {227, 255, 239, 153}, {228, 255, 198, 0}, {239, 81, 81, 101},
    {240, 159, 159, 159}, {241, 128, 128, 128}, {242, 100, 100, 100}, {243, 80, 80, 80}, {244, 63, 63, 63},
    {245, 45, 45, 45},   {246, 144, 27, 10},  {247, 74, 66, 57},   {248, 170, 148, 75}, {249, 161, 179, 144},
    {250, 31, 31, 26},   {251, 0, 0, 8},      {252, 0, 0, 16},     {253, 0, 0, 24},
};
}  // namespace

// On failure out may already hold the entries read before the bad one, so its contents count only
// when the result is true.
bool ReadColourTableText(const std::string& text, uint8_t out[768]) {
    Json::Value root;
    if (!ParseJsonText(text, "clut", &root, nullptr) || !root.isObject()) return false;
    const Json::Value& entries = root["1000"];
    if (!entries.isArray() || entries.size() != 256) return false;
    for (Json::ArrayIndex i = 0; i < 256; ++i) {
        if (!entries[i].isString()) return false;
        const std::string hex = entries[i].asString();
        if (hex.size() != 6) return false;
        // Needed because std::stoul would also accept a sign or a prefix, as in "0x12AB", and
        // throws when it finds no digits. After the check "FF8000" gives 255, 128, 0.
        for (char c : hex)
            if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        const unsigned long v = std::stoul(hex, nullptr, 16);
        out[3 * i] = static_cast<uint8_t>(v >> 16);
        out[3 * i + 1] = static_cast<uint8_t>(v >> 8);
        out[3 * i + 2] = static_cast<uint8_t>(v);
    }
    return true;
}

void LoadPalette() {
    uint8_t bytes[768];
    if (!ReadColourTableText(GetResourceSection("clut"), bytes))
        FatalError("The colour table resource 'clut' 1000 is missing or damaged.");
    LoadPaletteFromBytes(bytes);
}

void LoadPaletteFromBytes(const uint8_t* bytes) {
    gTable = std::make_unique<PaletteEntry[]>(256);
    for (int i = 0; i < 256; ++i) gTable[i] = PaletteEntry{bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]};
    // Must follow the resource's colours and precede the builds below, or the derived tables would
    // miss the fixed entries.
    for (const FixedEntry& e : kFixed) gTable[e.index] = PaletteEntry{e.red, e.green, e.blue};
    BuildPalette16();
    BuildPalette32();
    BuildColorExpansionTables();
}

void FreePalette() { gTable.reset(); }
bool IsPaletteLoaded() { return gTable != nullptr; }

void BuildPalette16() {
    assert(gTable != nullptr);
    // The format is asked only while building, so the table must be built again if the display
    // changes between 555 and 565.
    const bool is555 = IsDisplay555();
    for (int i = 0; i < 256; ++i) {
        const PaletteEntry& e = gTable[i];
        // Entry 24 (184, 55, 37) becomes 0x5CC4 in 555 and 0xB9A4 in 565, where green keeps six
        // bits.
        gTable16[i] = is555 ? static_cast<uint16_t>(((e.red & 0xF8) << 7) | ((e.green & 0xF8) << 2) | (e.blue >> 3))
                            : static_cast<uint16_t>(((e.red & 0xF8) << 8) | ((e.green & 0xFC) << 3) | (e.blue >> 3));
    }
}

void BuildPalette32() {
    assert(gTable != nullptr);
    // The top byte stays 0; callers add the alpha. Entry 225 (255, 48, 0) is stored as 0xFF3000.
    for (int i = 0; i < 256; ++i) gTable32[i] = (gTable[i].red << 16) | (gTable[i].green << 8) | gTable[i].blue;
}

void BuildColorExpansionTables() {
    // The last step is raised from 248 to 255 so that full intensity stays full; 30 still gives
    // 240.
    for (int n = 0; n < 32; ++n) gExpand5[n] = n == 31 ? 255 : static_cast<uint8_t>(8 * n);
    for (int n = 0; n < 64; ++n) gExpand6[n] = n == 63 ? 255 : static_cast<uint8_t>(4 * n);
}

const PaletteEntry& PaletteAt(uint8_t index) {
    assert(gTable != nullptr);
    return gTable[index];
}

// Red is in the low byte here, the reverse of gTable32: entry 225 gives 0x0030FF.
uint32_t GetPaletteColorRef(uint8_t index) {
    const PaletteEntry& e = PaletteAt(index);
    return e.red | (e.green << 8) | (e.blue << 16);
}

uint32_t GetPaletteColor(uint8_t index, uint8_t alpha) {
    assert(gTable != nullptr);
    return (static_cast<uint32_t>(alpha) << 24) | gTable32[index];
}

uint16_t GetPaletteColor16(uint8_t index) {
    // Indexes 0 and 255 are answered as white and black whatever the table holds, even with no
    // palette loaded.
    if (index == 0) return 0xFFFF;
    if (index == 255) return 0x0000;
    assert(gTable != nullptr);
    return gTable16[index];
}

uint8_t Expand5(uint8_t value) {
    // The last entry is 255 once built, so a 0 there means the table has not been filled.
    if (gExpand5[31] == 0) BuildColorExpansionTables();
    return gExpand5[value & 31];
}

uint8_t Expand6(uint8_t value) {
    if (gExpand6[63] == 0) BuildColorExpansionTables();
    return gExpand6[value & 63];
}

uint32_t ComposeColor565(uint8_t red5, uint8_t green6, uint8_t blue5, uint8_t alpha) {
    // Out-of-range parts give 0, fully transparent black, instead of being wrapped by the masks in
    // Expand5 and Expand6.
    if (red5 > 31 || blue5 > 31 || green6 > 63) return 0;
    return (static_cast<uint32_t>(alpha) << 24) | (Expand5(red5) << 16) | (Expand6(green6) << 8) | Expand5(blue5);
}

uint32_t ComposeColor555(uint8_t red5, uint8_t green5, uint8_t blue5, uint8_t alpha) {
    if (red5 > 31 || blue5 > 31 || green5 > 31) return 0;
    return (static_cast<uint32_t>(alpha) << 24) | (Expand5(red5) << 16) | (Expand5(green5) << 8) | Expand5(blue5);
}

GraphicsPort* FillSurfaceRectPaletteColor(const Rect& rect, uint8_t index, GraphicsPort* port) {
    // Null stands for the screen. Another port is handed back without any drawing.
    if (port != nullptr && port != GetScreenPort()) return port;
    FillRectPaletteColor(rect, index);
    return port;
}

void FillRectPaletteColor(const Rect& rect, uint8_t index) {
    GraphicsPort* screen = GetScreenPort();
    if (screen == nullptr) return;
    // FillSurfaceRect takes a non-const pointer, so it gets a copy and the caller's rectangle
    // stays as it was.
    Rect r = rect;
    FillSurfaceRect(&PortSurface(screen), &r, 0xFF000000u | gTable32[index]);
}
