#pragma once
// Graphics ports in the manner of the older toolbox drawing model: one
// current port; pens, brushes, colours by palette index, shapes, pictures and
// the text state (font id, face bits, size) that the text drawing reads.
// Lines and rectangles draw on the port surface's drawing context between
// BeginPortDC and EndPortDC; pictures and text go through the device.
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/Direct3D.h"
#include "core/Rect.h"

struct GdiObject;
using ResourceHandle = char**;

struct LogFont {
    int32_t height = -12;
    int32_t width = 0;
    int32_t escapement = 0;
    int32_t orientation = 0;
    int32_t weight = 400;
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strikeOut = 0;
    uint8_t charset = 0;
    uint8_t outPrecision = 0;
    uint8_t clipPrecision = 0;
    uint8_t quality = 1;        // draft
    uint8_t pitchAndFamily = 2; // variable pitch
    char faceName[32] = {};
};

// Face bits of the text state.
enum : uint8_t { kFaceBold = 1, kFaceItalic = 2, kFaceUnderline = 4 };
// Font ids with a fixed meaning.
enum : int16_t { kFontFixed = 0, kFontFixed2 = 1, kFontGame = 2, kFontGameAlt = 1000, kFontGameBold = 1001 };
// Port kinds.
enum : int32_t { kPortNoSurface = 0, kPortOwnSurface = 1, kPortBackBuffer = 2 };

struct GraphicsPort {
    int16_t reserved0 = 0;
    ResourceHandle pixelMap = nullptr;
    int16_t reserved1 = 128;
    Rect portRect;
    int32_t penWidth = 1;
    int32_t penHeight = 1;
    int16_t textFont = 0;
    uint8_t textFace = 0;
    int16_t reservedAfterFace = 1;
    int16_t textSize = 12;
    int32_t foreColour = 0;
    int32_t backColour = 255;
    int32_t kind = kPortNoSurface;
    GdiObject* selectedPen = nullptr;
    GdiObject* savedPen = nullptr;
    GdiObject* selectedBrush = nullptr;
    GdiObject* savedBrush = nullptr;
    GlueSurface surface;
    LogFont logFont;
    LogFont* savedFont = nullptr;  // always none
    LogFont* font = nullptr;       // made from the default logical font
    int32_t penSelected = 0;
    int32_t brushSelected = 0;
    int32_t penIsStandard = 0;
    int32_t brushIsStandard = 0;

    // Operations named on the port record (they act on the given port).
    static int InitSurface(GraphicsPort* port, const Rect& rect, int kind, int bitsPerPixel);
    static int InitRect(GraphicsPort* port, const Rect& rect);
    static int InitPicture(GraphicsPort* port);
    static void CreateFont(GraphicsPort* port);
    static void DeleteFont(GraphicsPort* port);
    static void DeselectObjects(GraphicsPort* port);
    static int SetForeColor(GraphicsPort* port, int index, bool force);
    static int SetBackColor(GraphicsPort* port, int index, bool force);
    static int SetPenSize(GraphicsPort* port, int width, int height);
    static void SelectPen();
    static void SelectBrush();
    static GdiObject* Brush(GraphicsPort* port);
    static void SetTextFont(GraphicsPort* port, int16_t fontId);
    static bool SetTextFace(GraphicsPort* port, uint8_t faceBits);
};

// The 68-byte pixel-map record behind a port's pixel-map handle.
struct PixelMapRecord {
    uint32_t baseAddress = 0;
    int16_t rowBytes = 0;
    uint16_t reserved = 0;
    Rect bounds;
    uint8_t zero[40] = {};
    GraphicsPort* owner = nullptr;
};

inline constexpr int kPortTableSize = 64;

// --- Ports ---------------------------------------------------------------------
int NewPort(GraphicsPort** outPort, int kind, const Rect& rect, int bitsPerPixel);
int NewOffscreenPort(GraphicsPort** outPort, const Rect& rect, int bitsPerPixel);
int DisposePort(GraphicsPort* port);
int DisposePortRecord(GraphicsPort* port);
void DisposeAllPorts();
GraphicsPort* CurrentPort();
bool GetCurrentPort(GraphicsPort** outPort);
int SetCurrentPort(GraphicsPort* port);
int RegisterPort(GraphicsPort* port);
int PortCount();


GlueSurface& PortSurface(GraphicsPort* port);

// The screen port: the port over the back buffer through which screens draw.
GraphicsPort* GetScreenPort();
void SetScreenPort(GraphicsPort* port);
// Makes a back-buffer port for the rectangle and makes it the screen port.
GraphicsPort* CreateScreenPort(const Rect& rect);
void SetScreenPortRect(int left, int top, int right, int bottom);
void CopyBackBufferIntoScreenPort(const GlueSurface& backBuffer);
// CenterRectIn (core/SystemInfo.h) against the bounds rectangle of a port.
void CenterRectOnScreen(Rect* rect, const GraphicsPort* port);

bool BeginPortDC();
bool EndPortDC();
GdiContext* GetPortDC();
GdiContext* GetCurrentPortDC();
void EndAllPortDCs();
void EndAllPortDCsForDialog();

// --- Pens, brushes, colours, shapes ------------------------------------------------
void SetForeColorIndex(int index);
void SetBackColorIndex(int index);
void SetPenSize(int width, int height);
void PortMoveTo(int x, int y);
void PortLineTo(int x, int y);
void FrameRect(const Rect& rect);
void PaintRect(const Rect& rect);
// The outline of a circle around (cx, cy) with the port's pen, clipped to
// `clip` when given (the drawing context's clip region for the call).
void FrameCircle(int cx, int cy, int radius, const Rect* clip);
void DrawPicture(ResourceHandle picture, const Rect& rect);

void CreatePensAndBrushes();
void FreePensAndBrushes();
GdiObject* FindCachedPen(int index, int width);
GdiObject* CreatePen(int index, int width);
GdiObject* GetPen(int index, int width, int height, bool* outIsStandard);
GdiObject* GetBrush(int index, bool* outIsStandard);

// --- Text state ---------------------------------------------------------------------
struct FontTableEntry {
    int16_t fontId = 0;
    char faceName[60] = {};
};
struct TextStyle {
    int16_t fontId = 0;
    int16_t faceBits = 0;
    int16_t size = 0;
};
inline constexpr int kFontTableSize = 5;
inline constexpr int kTextStyleCount = 27;

void LoadFontAndStyleTables();
void InitDefaultFont();
void ChooseGameFont();
bool IsGameFontInstalled();
const char* GameFontFace();
const TextStyle& TextStyleAt(int index);
void SetFontFaceFromTable(int16_t fontId, LogFont* logFont);
void SetPortTextFont(int16_t fontId);
void SetPortTextFace(uint8_t faceBits);
void SetPortTextSize(int16_t size);
void SetPortTextStyle(int16_t fontId, int16_t size, uint8_t faceBits);
void UseTextStyle(int n);
int16_t GetScreenPortTextSize();
bool IsScreenPortTextBold();
int16_t TextWidth(const char* text, int start, int count, int size, bool bold);
int FlagPictureForValue(int value);

// Copies count bytes, overlapping ranges allowed (source first).
void CopyBytes(const void* source, void* destination, size_t count);
