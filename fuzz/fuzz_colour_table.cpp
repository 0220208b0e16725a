// libFuzzer target: the resource file's "clut" section, the colour table of
// 256 texts "RRGGBB". The bytes are the section's text; the reader takes it
// or refuses it, and a table it takes is loaded as the game's colour table.
// Seed corpus: fuzz/corpus/fuzz_colour_table (the demo section, and one nested
// too deep).
#include <cstddef>
#include <cstdint>
#include <string>

#include "gfx/ColourTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    uint8_t bytes[768];
    if (!ReadColourTableText(text, bytes)) return 0;
    LoadPaletteFromBytes(bytes);
    // Index 0 is the resource's own entry; the program's fixed entries start at 1.
    const PaletteEntry& first = PaletteAt(0);
    if (first.red != bytes[0] || first.green != bytes[1] || first.blue != bytes[2]) __builtin_trap();
    FreePalette();
    return 0;
}
