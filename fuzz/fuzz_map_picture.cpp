// Map pictures: the bytes as a ".bgm", ".ovm" and ".mmm" through the header
// reader and its checks, then (for a picture that passes them and is small
// enough to cut quickly) the background's tile cutting into textures on a
// hidden window of the dummy video driver, and the tile drawing.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "battle/view/MapPictures.h"
#include "gfx/Direct3D.h"

namespace {
bool Init() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_Window* window = SDL_CreateWindow("map picture fuzz", 0, 0, 256, 128, SDL_WINDOW_HIDDEN);
    return window != nullptr && InitDirect3D(window);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Init();
    if (!ready || size < static_cast<size_t>(kMapPictureHeaderSize)) return 0;
    MapImageHeader header = ParseMapImageHeader(data);
    const int64_t fileSize = static_cast<int64_t>(size);
    for (int kind : {kMapFileBackground, kMapFileOverview, kMapFileMinimap, kMapFileMinimapOfName}) {
        const int bpp = MapPictureBytesPerPixel(kind, header.tag);
        if (bpp != 2 && bpp != 3) __builtin_trap();
        if (!IsMapPictureReadable(header, bpp, fileSize)) continue;
        // The check guarantees the pixels lie inside the bytes.
        const int64_t need = kMapPictureHeaderSize + static_cast<int64_t>(header.width) * header.height * bpp;
        if (need > fileSize) __builtin_trap();
        if (kind != kMapFileBackground || static_cast<int64_t>(header.width) * header.height > (1 << 18)) continue;
        header.dataSize = static_cast<int32_t>(size - kMapPictureHeaderSize);
        size_t at = kMapPictureHeaderSize;
        const bool built = BuildBattleMapTiles(header, bpp, [&](void* buffer, size_t count) {
            if (count > size - at) return false;
            std::memcpy(buffer, data + at, count);
            at += count;
            return true;
        });
        if (built != HasBattleMapTiles()) __builtin_trap();
        if (built) {
            if (BattleMapTileColumns() != MapTileColumns(header.width) || BattleMapTileRows() != MapTileRows(header.height))
                __builtin_trap();
            const int x = header.width / 2, y = header.height / 2;
            DrawMapTiles(Rect{x - 128, y - 64, x + 128, y + 64}, Rect{0, 0, 256, 128});
        }
        map_pictures::FreeBattleMapTiles();
    }
    return 0;
}
