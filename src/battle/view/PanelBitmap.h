#pragma once
// Pictures of the image archive that the battle's panels and markers draw in
// cells: the facing-marker strips (pictures 4 to 7), the overview's tile
// markers (12), the order markers (17) and the waypoint markers (19). The
// picture is read once into a texture whose white pixels are transparent; a
// picture that cannot be loaded ends the program (message 2051). Main thread
// only.
#include <cstdint>
#include <vector>

#include "core/Rect.h"
#include "gfx/Direct3D.h"

inline constexpr int kPanelPictureMissingText = 2051;
// The archive pictures the panels read.
inline constexpr int kFacingPictureBlue = 4;    // kind 0 (order kind 5): body, second picture 5
inline constexpr int kFacingPictureGreen = 6;   // kind 1 (order kind 6): body, second picture 7
inline constexpr int kTileMarkerPicture = 12;   // cells of 10 x 10: marked, then cleared
inline constexpr int kOrderMarkerPicture = 17;  // cells of 14
inline constexpr int kWaypointMarkerPicture = 19;  // cells of 12
inline constexpr int kTileMarkerCell = 10;
inline constexpr int kOrderMarkerCell = 14;
inline constexpr int kWaypointMarkerCell = 12;

struct PanelBitmap {
    int pictureId = 0;
    D3DTexture* texture = nullptr;
    int width = 0;        // the whole strip
    int height = 0;
    int cellWidth = 0;
    Rect sourceCell;      // one cell of the strip
    Rect drawRect;        // the cell's size centred on 0, 0
    Rect bounds;          // where it may be drawn (empty: anywhere)
    // The key colours of the display's 16-bit format: white and magenta
    // (0x7FFF and 0x7C1F for 5-5-5, 0xFFFF and 0xF81F for 5-6-5).
    uint16_t whiteKey = 0;
    uint16_t magentaKey = 0;
    // The picture's pixels as the texture holds them (A8R8G8B8, rows of
    // `width`): the hit tests read them.
    std::vector<uint32_t> pixels;

    // Reads the picture with cells `cellSize` pixels wide and as high as the
    // picture. White pixels become transparent; with a `magentaColour`
    // (A8R8G8B8, not 0) the magenta pixels take it. Fatal with 2051 when the
    // picture cannot be read; false then (a fatal error under way).
    bool InitMarker(int picture, int cellSize, uint32_t magentaColour = 0);
    // The texel of the strip at (x, y); 0 outside.
    uint32_t PixelAt(int x, int y) const;
    // The number of cells (width / cell width; 0 without a picture).
    int CellCount() const;
    // Cell `cell` centred on (x, y) into the target (the back buffer when
    // null), tinted by `colour` (A8R8G8B8, 0xFFFFFFFF plain). A cell outside
    // the strip draws nothing.
    void DrawCell(int x, int y, int cell, GlueSurface* target, uint32_t colour = 0xFFFFFFFFu) const;
    void Release();
    bool IsLoaded() const { return texture != nullptr; }
};

// The key colours of a 16-bit format (5-5-5 when `is555`).
void PanelBitmapKeys(bool is555, uint16_t* white, uint16_t* magenta);

// The two order-marker bitmaps of the battle (pictures 17 and 19), made at
// battle load after the facing markers and freed at teardown; null before.
void MakeOrderMarkerBitmaps();
void FreeOrderMarkerBitmaps();
const PanelBitmap* OrderMarkerBitmap();
const PanelBitmap* WaypointMarkerBitmap();
