/*
 * Reads archive pictures into textures and keeps each one cut into equal cells, drawn centred on a
 * point. InitMarker rewrites the key colours in the locked texture and copies every resulting
 * texel into the pixel array, so the drawn picture and the later pixel tests agree. DrawCell and
 * PixelAt then work from that loaded state until Release drops it. Two bitmaps, for order and
 * waypoint markers, live here for the whole battle; their accessors answer null outside the span
 * between making and freeing them.
 */
#include "battle/view/PanelBitmap.h"

#include "core/Errors.h"
#include "core/ResourceLibrary.h"
#include "gfx/Drawing.h"
#include "gfx/DrawRecorder.h"
#include "gfx/ResourceArchive.h"
#include "gfx/Surfaces.h"

namespace {

constexpr uint32_t kMarkerOpaqueWhite = 0xFFFFFFFFu;
constexpr uint32_t kOpaqueMagenta = 0xFFFF00FFu;

PanelBitmap gOrderMarkers;
PanelBitmap gWaypointMarkers;
bool gMarkersMade = false;

}  // namespace

void PanelBitmapKeys(bool is555, uint16_t* white, uint16_t* magenta) {
    *white = is555 ? 0x7FFF : 0xFFFF;
    *magenta = is555 ? 0x7C1F : 0xF81F;
}

// Releasing first lets a loaded bitmap be filled again without leaking its old texture.
bool PanelBitmap::InitMarker(int picture, int cellSize, uint32_t magentaColour) {
    Release();
    pictureId = picture;
    PanelBitmapKeys(IsDisplay555(), &whiteKey, &magentaKey);
    D3DTexture* loaded = nullptr;
    if (!LoadArchivePictureTexture(picture, &loaded) || loaded == nullptr) {
        FatalError(GetStringRef(kPanelPictureMissingText));
        return false;
    }
    int pitch = 0;
    uint32_t* texels = LockTextureLevel(loaded, 0, &pitch);
    GetTextureSize(loaded, &width, &height);
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0u);
    if (texels != nullptr) {
        for (int y = 0; y < height; ++y) {
            // The pitch counts bytes and may exceed width x 4, so the row address is worked out on
            // a byte pointer; the pixel copy is packed without that padding.
            uint32_t* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(texels) + static_cast<ptrdiff_t>(y) * pitch);
            for (int x = 0; x < width; ++x) {
                uint32_t p = row[x];
                if (p == kMarkerOpaqueWhite) p = 0;
                else if (magentaColour != 0 && p == kOpaqueMagenta) p = magentaColour;
                row[x] = p;
                pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = p;
            }
        }
        UnlockTextureLevel(loaded, 0);
    }
    texture = loaded;
    SetTextureLabel(texture, "panel " + std::to_string(picture));
    cellWidth = cellSize > 0 ? cellSize : width;
    sourceCell = Rect{0, 0, cellWidth, height};
    // An odd size gives its extra pixel to the right and bottom: a cell 15 wide spans -7 to 8, one
    // of 14 spans -7 to 7.
    drawRect = Rect{-cellWidth / 2, -height / 2, cellWidth - cellWidth / 2, height - height / 2};
    bounds = Rect{};
    return true;
}

uint32_t PanelBitmap::PixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height || pixels.empty()) return 0;
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
}

// The division drops an incomplete cell at the end: a strip 45 wide with cells of 14 has 3 cells.
int PanelBitmap::CellCount() const { return cellWidth > 0 && texture != nullptr ? width / cellWidth : 0; }

void PanelBitmap::DrawCell(int x, int y, int cell, GlueSurface* target, uint32_t colour) const {
    if (texture == nullptr || cell < 0 || cell >= CellCount()) return;
    const Rect source{cell * cellWidth, 0, (cell + 1) * cellWidth, height};
    DrawTextureTransformed(target, texture, x + drawRect.left, y + drawRect.top, &source, nullptr, 1.0f, 1.0f, 0.0f,
                           colour, true);
}

void PanelBitmap::Release() {
    if (texture != nullptr) ReleaseTexture(texture);
    texture = nullptr;
    pixels.clear();
    width = height = cellWidth = 0;
    sourceCell = drawRect = bounds = Rect{};
}

void MakeOrderMarkerBitmaps() {
    gOrderMarkers.InitMarker(kOrderMarkerPicture, kOrderMarkerCell);
    gWaypointMarkers.InitMarker(kWaypointMarkerPicture, kWaypointMarkerCell);
    gMarkersMade = true;
}

void FreeOrderMarkerBitmaps() {
    gOrderMarkers.Release();
    gWaypointMarkers.Release();
    gMarkersMade = false;
}

const PanelBitmap* OrderMarkerBitmap() { return gMarkersMade ? &gOrderMarkers : nullptr; }
const PanelBitmap* WaypointMarkerBitmap() { return gMarkersMade ? &gWaypointMarkers : nullptr; }
