// libFuzzer target: the resource file's "cursors" and "icons" sections. The
// bytes are the section's text; one cursor id of 128..163, chosen by the
// input's length, and the icon 336 are read from it (each read parses the
// whole text, as the game's does). A cursor read must be 1..64 pixels each
// way, with its hot spot inside and only the four colours of the rows'
// letters; an icon read 1..64 pixels each way, each pixel clear or opaque; a
// refused icon says why.
// Seed corpus: fuzz/corpus/fuzz_cursor_resource (the demo cursors section, one
// cursor of it, the demo icons section, and one nested too deep).
#include <cstddef>
#include <cstdint>
#include <string>

#include "gfx/Cursors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 17) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int id = 128 + static_cast<int>(size % 36);
    CursorImage image;
    if (ReadCursorText(text, id, &image)) {
        if (image.width < 1 || image.width > 64 || image.height < 1 || image.height > 64) __builtin_trap();
        if (image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) __builtin_trap();
        if (image.hotX < 0 || image.hotX >= image.width || image.hotY < 0 || image.hotY >= image.height) __builtin_trap();
        for (uint32_t p : image.pixels) {
            if (p != 0u && p != 0xFF000000u && p != 0xFFFFFFFFu && p != 0xFFC02010u) __builtin_trap();
        }
    }
    CursorImage icon;
    std::string error;
    if (ReadIconText(text, kWindowIconId, &icon, &error)) {
        if (icon.width < 1 || icon.width > 64 || icon.height < 1 || icon.height > 64) __builtin_trap();
        if (icon.pixels.size() != static_cast<size_t>(icon.width) * static_cast<size_t>(icon.height)) __builtin_trap();
        for (uint32_t p : icon.pixels) {
            if (p != 0u && (p >> 24) != 0xFFu) __builtin_trap();
        }
    } else if (error.empty()) {
        __builtin_trap();
    }
    return 0;
}
