#include "battle/view/PanelBitmap.h"

namespace {

PanelBitmap gOrderMarkers;
PanelBitmap gWaypointMarkers;
bool gMarkersMade = false;

}  // namespace

void PanelBitmapKeys(bool is555, uint16_t* white, uint16_t* magenta) {
    *white = is555 ? 0x7FFF : 0xFFFF;
    *magenta = is555 ? 0x7C1F : 0xF81F;
}

bool PanelBitmap::InitMarker(int picture, int cellSize) {
    Release();
    pictureId = picture;
    cellWidth = cellSize;
    return false;
}

int PanelBitmap::CellCount() const { return cellWidth > 0 && texture != nullptr ? width / cellWidth : 0; }

void PanelBitmap::DrawCell(int /*x*/, int /*y*/, int /*cell*/, GlueSurface* /*target*/, uint32_t /*colour*/) const {}

void PanelBitmap::Release() {
    texture = nullptr;
    width = height = cellWidth = 0;
}

void MakeOrderMarkerBitmaps() { gMarkersMade = true; }

void FreeOrderMarkerBitmaps() {
    gOrderMarkers.Release();
    gWaypointMarkers.Release();
    gMarkersMade = false;
}

const PanelBitmap* OrderMarkerBitmap() { return gMarkersMade ? &gOrderMarkers : nullptr; }
const PanelBitmap* WaypointMarkerBitmap() { return gMarkersMade ? &gWaypointMarkers : nullptr; }
