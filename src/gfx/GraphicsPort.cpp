/*
 * Keeps the drawing ports: each pairs a surface with a rectangle, colours, pen size and text
 * settings, and the shape calls work on whichever port is current. A caller makes a port, makes it
 * current and opens its drawing context with BeginPortDC; setters then only record state or mark
 * the pen and brush stale, and the next shape call selects fresh objects. EndPortDC puts the
 * context's original objects back before releasing it. Ports share a fixed table, a set of
 * standard pens and brushes, and a default font that new ports copy, so the default font must be
 * set up before the first port is made.
 */
#include "gfx/GraphicsPort.h"

#include <SDL.h>

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/AppServices.h"
#include "gfx/ColourTable.h"
#include "gfx/DrawRecorder.h"
#include "gfx/Drawing.h"
#include "core/Errors.h"
#include "gfx/ResourceArchive.h"
#include "core/ResourceLibrary.h"
#include "core/StringHelpers.h"
#include "core/SystemInfo.h"
#include "gfx/Surfaces.h"
#include "platform/font.h"
#include "platform/gdi.h"
#include "platform/msgbox.h"
#include "platform/render.h"

namespace {
// Registered ports; a null slot is free. gCurrent and gScreen point at ports without owning them,
// and DisposePortRecord clears all three so that none is left pointing at a deleted port.
GraphicsPort* gPorts[kPortTableSize] = {};
GraphicsPort* gCurrent = nullptr;
GraphicsPort* gScreen = nullptr;

// A pen shared by all ports, found by palette index and exact width. `pen` is null until
// CreatePensAndBrushes runs, and ports must not delete it.
struct StandardPen {
    int index;
    int width;
    GdiObject* pen;
};
StandardPen gPens[19] = {{0, 1, nullptr},   {236, 3, nullptr}, {225, 1, nullptr}, {241, 1, nullptr},
                         {0, 2, nullptr},   {230, 3, nullptr}, {236, 1, nullptr}, {255, 1, nullptr},
                         {228, 1, nullptr}, {232, 1, nullptr}, {230, 1, nullptr}, {229, 2, nullptr},
                         {234, 2, nullptr}, {255, 2, nullptr}, {232, 2, nullptr}, {238, 1, nullptr},
                         {231, 1, nullptr}, {233, 2, nullptr}, {229, 1, nullptr}};
struct StandardBrush {
    int index;
    GdiObject* brush;
};
StandardBrush gBrushes[8] = {{0, nullptr},   {236, nullptr}, {225, nullptr}, {241, nullptr},
                             {230, nullptr}, {255, nullptr}, {232, nullptr}, {228, nullptr}};

FontTableEntry gFontTable[kFontTableSize];
TextStyle gStyles[kTextStyleCount];
LogFont gDefaultFont;
char gGameFace[33] = {};

// A null `src` gives an empty name. `size` counts the terminator and must be at least 1: the
// 33-byte gGameFace takes up to 32 characters.
void CopyFace(char* dst, size_t size, const char* src) {
    // Longer names are cut to the field, always terminated.
    const size_t n = src != nullptr ? strnlen(src, size - 1) : 0;
    if (n != 0) std::memcpy(dst, src, n);
    dst[n] = '\0';
}

GdiContext* CurrentDC() { return gCurrent != nullptr ? gCurrent->surface.dc : nullptr; }

// Tokens of a table string split at ';', CR and LF.
std::vector<std::string> Tokens(const char* text) {
    std::vector<std::string> out;
    std::string cur;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == ';' || *p == '\n' || *p == '\r') {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += *p;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}
}  // namespace

GlueSurface& PortSurface(GraphicsPort* port) {
    assert(port != nullptr);
    return port->surface;
}

// --- Ports ---------------------------------------------------------------------

int GraphicsPort::InitSurface(GraphicsPort* port, const Rect& rect, int kind, int bitsPerPixel) {
    if (kind == kPortBackBuffer) {
        // The port takes a copy of the wrapper's record, not a surface of its own, which is why
        // disposal releases only kPortOwnSurface ports. This branch reports success even when
        // there is no wrapper yet; CopyBackBufferIntoScreenPort can fill the record in later.
        GlueSurface* bb = GetBackBufferWrapper();
        if (bb != nullptr) port->surface = *bb;
        port->kind = kPortBackBuffer;
        return 1;
    }
    // The size comes from the right and bottom edges, not the width and height, so port
    // coordinates can be used directly as surface coordinates: a rectangle of (10, 10, 110, 60)
    // makes a surface of 110 by 60.
    if (CreateSurface(&port->surface, bitsPerPixel, rect.right, rect.bottom, false)) {
        port->kind = kind;
        return 1;
    }
    return 0;
}

int GraphicsPort::InitRect(GraphicsPort* port, const Rect& rect) {
    port->portRect = rect;
    port->reserved0 = 0;
    port->reserved1 = 128;
    port->selectedPen = port->savedPen = port->selectedBrush = port->savedBrush = nullptr;
    port->penSelected = port->brushSelected = port->penIsStandard = port->brushIsStandard = 0;
    return 1;
}

// Needs the surface and portRect already filled in, because it copies the pitch and bounds from
// them. The record is constructed in place inside the handle's memory, and the port owns the
// handle from then on.
int GraphicsPort::InitPicture(GraphicsPort* port) {
    ResourceHandle h = nullptr;
    if (!NewResourceHandle(&h, sizeof(PixelMapRecord))) return 0;
    auto* pm = new (*h) PixelMapRecord;
    pm->rowBytes = static_cast<int16_t>(port->surface.pitch & 0xFFFF);
    pm->bounds = port->portRect;
    pm->owner = port;
    port->pixelMap = h;
    return 1;
}

void GraphicsPort::CreateFont(GraphicsPort* port) {
    // The port owns this heap copy until DeleteFont. The text setters change the embedded logFont
    // instead, so both start out equal to the default font and can differ afterwards.
    port->font = new LogFont(gDefaultFont);
    port->savedFont = nullptr;
    port->logFont = gDefaultFont;
    port->textFont = 0;
    port->textFace = 0;
    port->textSize = 12;
    port->reservedAfterFace = 1;
}

void GraphicsPort::DeleteFont(GraphicsPort* port) {
    delete port->font;
    port->font = nullptr;
}

// Returns 0 both for a port that is already registered and for a full table. The duplicate check
// runs over the whole table first, since a free slot may come before the port's own entry.
int RegisterPort(GraphicsPort* port) {
    for (GraphicsPort* p : gPorts)
        if (p == port) return 0;
    for (GraphicsPort*& p : gPorts) {
        if (p == nullptr) {
            p = port;
            return 1;
        }
    }
    return 0;
}

int PortCount() {
    return static_cast<int>(std::count_if(std::begin(gPorts), std::end(gPorts), [](GraphicsPort* p) { return p; }));
}

// Returns 1 on success and 0 when the port can't be registered. The init steps run in this order
// because InitPicture reads what InitSurface and InitRect have set.
int NewPort(GraphicsPort** outPort, int kind, const Rect& rect, int bitsPerPixel) {
    auto* port = new GraphicsPort;
    GraphicsPort::InitSurface(port, rect, kind, bitsPerPixel);
    GraphicsPort::InitRect(port, rect);
    GraphicsPort::InitPicture(port);
    GraphicsPort::CreateFont(port);
    port->foreColour = 0;
    port->backColour = 255;
    port->penWidth = port->penHeight = 1;
    // With no table slot the port is taken apart by hand, as DisposeAllPorts would never find it.
    // The caller's pointer is set to null so that it can't keep the deleted port.
    if (!RegisterPort(port)) {
        DisposeHandle(port->pixelMap);
        GraphicsPort::DeleteFont(port);
        if (port->kind == kPortOwnSurface) ReleaseSurface(&port->surface);
        delete port;
        if (outPort != nullptr) *outPort = nullptr;
        return 0;
    }
    if (outPort != nullptr) *outPort = port;
    return 1;
}

int NewOffscreenPort(GraphicsPort** outPort, const Rect& rect, int bitsPerPixel) {
    // The result is turned round here: 0 means success and 1 failure, the opposite of NewPort.
    return NewPort(outPort, kPortOwnSurface, rect, bitsPerPixel) ? 0 : 1;
}

// Null counts as already disposed and returns 1. An open context is emptied of the port's pen and
// brush and released before the surface goes, since both steps still use the surface record.
int DisposePortRecord(GraphicsPort* port) {
    if (port == nullptr) return 1;
    if (port->surface.dc != nullptr) {
        GraphicsPort* saved = gCurrent;
        gCurrent = port;
        GraphicsPort::DeselectObjects(port);
        gCurrent = saved;
        ReleaseSurfaceDC(&port->surface);
    }
    GraphicsPort::DeleteFont(port);
    if (port->kind == kPortOwnSurface) ReleaseSurface(&port->surface);
    DisposeResourceHandle(port->pixelMap);
    for (GraphicsPort*& p : gPorts)
        if (p == port) p = nullptr;
    if (gCurrent == port) gCurrent = nullptr;
    if (gScreen == port) gScreen = nullptr;
    delete port;
    return 1;
}

int DisposePort(GraphicsPort* port) { return DisposePortRecord(port); }

void DisposeAllPorts() {
    gCurrent = nullptr;
    // Each disposal nulls its own slot during the loop; that is harmless because `p` is a copy and
    // the array doesn't shrink.
    for (GraphicsPort* p : gPorts)
        if (p != nullptr) DisposePortRecord(p);
}

GraphicsPort* CurrentPort() { return gCurrent; }

bool GetCurrentPort(GraphicsPort** outPort) {
    if (outPort != nullptr) *outPort = gCurrent;
    return gCurrent != nullptr;
}

// Returns 0 only when it clears a port that was current. Setting the port that is already current
// returns 1, even if both are null.
int SetCurrentPort(GraphicsPort* port) {
    if (port == gCurrent) return 1;
    gCurrent = port;
    return port != nullptr ? 1 : 0;
}

GraphicsPort* GetScreenPort() { return gScreen; }
void SetScreenPort(GraphicsPort* port) { gScreen = port; }

// Centres in the rectangle of the port passed in, which need not be gScreen. With a null port the
// rectangle is left as it was.
void CenterRectOnScreen(Rect* rect, const GraphicsPort* port) {
    if (port != nullptr) CenterRectIn(rect, port->portRect);
}

GraphicsPort* CreateScreenPort(const Rect& rect) {
    GraphicsPort* port = nullptr;
    if (!NewPort(&port, kPortBackBuffer, rect, 32)) return nullptr;
    // A screen port made earlier is not disposed of here; it stays in the port table and only
    // stops being the screen port.
    gScreen = port;
    return port;
}

void SetScreenPortRect(int left, int top, int right, int bottom) {
    if (gScreen != nullptr) gScreen->portRect = Rect{left, top, right, bottom};
}

void CopyBackBufferIntoScreenPort(const GlueSurface& backBuffer) {
    // Replaces the whole surface record, including `dc` and `accessState`. A context open on the
    // screen port should be ended first, or its handle is overwritten while still held.
    if (gScreen != nullptr) gScreen->surface = backBuffer;
}

// --- Drawing contexts -----------------------------------------------------------------

bool BeginPortDC() {
    if (gCurrent == nullptr) return false;
    if (!GetSurfaceDC(&gCurrent->surface)) return false;
    // State 1 marks a held context and state 2 locked bits. EndAllPortDCs and
    // EndAllPortDCsForDialog go by this value to decide what to release, so it must be set only
    // after GetSurfaceDC has succeeded.
    gCurrent->surface.accessState = 1;
    // The background colour belongs to the context, so the port's stored index is applied each
    // time one is opened. Until a palette is loaded there is no colour to look up and 0 is used.
    GdiSetBackColour(gCurrent->surface.dc, IsPaletteLoaded() ? GetPaletteColorRef(gCurrent->backColour & 0xFF) : 0);
    return true;
}

bool EndPortDC() {
    if (gCurrent == nullptr) return false;
    // Must come before the release: DeselectObjects reads surface.dc to put the original pen and
    // brush back.
    GraphicsPort::DeselectObjects(gCurrent);
    ReleaseSurfaceDC(&gCurrent->surface);
    gCurrent->surface.accessState = 0;
    gCurrent->surface.dc = nullptr;
    return true;
}

GdiContext* GetPortDC() { return CurrentDC(); }
GdiContext* GetCurrentPortDC() { return CurrentDC(); }

// Restores the pen and brush the context had before the port's first selection, then deletes the
// port's own objects. Restoring comes first because an object shouldn't be deleted while it is
// selected. Standard objects are spared, as other ports share them. Clearing the selected flags
// makes the next shape call select again in the next context.
void GraphicsPort::DeselectObjects(GraphicsPort* port) {
    if (port == nullptr) return;
    GdiContext* dc = port->surface.dc;
    if (port->savedPen != nullptr) {
        GdiObject* old = GdiSelectObject(dc, port->savedPen);
        // The object just swapped out is the one to delete; selectedPen stands in when the select
        // call returns nothing.
        if (!port->penIsStandard) GdiDeleteObject(old != nullptr ? old : port->selectedPen);
    }
    if (port->savedBrush != nullptr) {
        GdiObject* old = GdiSelectObject(dc, port->savedBrush);
        if (!port->brushIsStandard) GdiDeleteObject(old != nullptr ? old : port->selectedBrush);
    }
    port->selectedPen = port->savedPen = port->selectedBrush = port->savedBrush = nullptr;
    port->savedFont = nullptr;
    port->penSelected = port->brushSelected = port->penIsStandard = port->brushIsStandard = 0;
}

// Ends the contexts of all registered ports, not only the current one. Ports with locked bits
// (state 2) are passed over.
void EndAllPortDCs() {
    for (GraphicsPort* p : gPorts) {
        if (p == nullptr || p->surface.accessState != 1) continue;
        GraphicsPort::DeselectObjects(p);
        ReleaseSurfaceDC(&p->surface);
        p->surface.accessState = 0;
        p->surface.dc = nullptr;
    }
}

// Touches only ports whose surface is a device buffer, and unlike EndAllPortDCs also unlocks those
// whose bits are locked. Offscreen ports without a device buffer keep their context or lock.
void EndAllPortDCsForDialog() {
    for (GraphicsPort* p : gPorts) {
        if (p == nullptr || !p->surface.deviceBuffer) continue;
        if (p->surface.accessState == 1) {
            if (p->surface.dc != nullptr) {
                GraphicsPort::DeselectObjects(p);
                ReleaseSurfaceDC(&p->surface);
            }
            p->surface.dc = nullptr;
            p->surface.accessState = 0;
        } else if (p->surface.accessState == 2) {
            if (p->surface.bits != nullptr) UnlockSurface(&p->surface);
            p->surface.bits = nullptr;
            p->surface.accessState = 0;
        }
    }
}

// --- Pens and brushes -----------------------------------------------------------------

void CreatePensAndBrushes() {
    for (StandardPen& p : gPens) {
        p.pen = GdiCreatePen(GetPaletteColorRef(static_cast<uint8_t>(p.index)), p.width);
        if (p.pen == nullptr) FatalError(GetStringRef(30288));
    }
    for (StandardBrush& b : gBrushes) {
        b.brush = GdiCreateBrush(GetPaletteColorRef(static_cast<uint8_t>(b.index)));
        if (b.brush == nullptr) FatalError(GetStringRef(30289));
    }
}

// End the ports' contexts before calling this: a port that still has a standard pen or brush
// selected would keep a pointer to a deleted object.
void FreePensAndBrushes() {
    for (StandardPen& p : gPens) {
        GdiDeleteObject(p.pen);
        p.pen = nullptr;
    }
    for (StandardBrush& b : gBrushes) {
        GdiDeleteObject(b.brush);
        b.brush = nullptr;
    }
}

GdiObject* FindCachedPen(int index, int width) {
    for (const StandardPen& p : gPens)
        if (p.index == index && p.width == width) return p.pen;
    return nullptr;
}

GdiObject* CreatePen(int index, int width) {
    GdiObject* pen = GdiCreatePen(GetPaletteColorRef(static_cast<uint8_t>(index)), width);
    if (pen == nullptr) FatalError(GetStringRef(30288));
    return pen;
}

// The flag tells the caller who owns the result: true for a shared pen, false for a new one the
// caller must delete. Index 236 with width 3 is in the table, while 236 with width 2 is created. A
// table pen not yet created also counts as not found. The height plays no part.
GdiObject* GetPen(int index, int width, int /*height*/, bool* outIsStandard) {
    GdiObject* pen = FindCachedPen(index, width);
    if (outIsStandard != nullptr) *outIsStandard = pen != nullptr;
    return pen != nullptr ? pen : CreatePen(index, width);
}

GdiObject* GetBrush(int index, bool* outIsStandard) {
    for (const StandardBrush& b : gBrushes) {
        // The null check lets a listed colour whose brush does not exist yet fall through to a
        // brush of the caller's own.
        if (b.index == index && b.brush != nullptr) {
            if (outIsStandard != nullptr) *outIsStandard = true;
            return b.brush;
        }
    }
    if (outIsStandard != nullptr) *outIsStandard = false;
    GdiObject* brush = GdiCreateBrush(GetPaletteColorRef(static_cast<uint8_t>(index)));
    if (brush == nullptr) FatalError(GetStringRef(30289));
    return brush;
}

// Selects a pen for the current port's colour and width only if a setter has cleared penSelected
// since the last time, so repeated lines of one colour cost nothing. Needs an open context.
void GraphicsPort::SelectPen() {
    GraphicsPort* port = gCurrent;
    if (port == nullptr || port->penSelected) return;
    bool standard = false;
    GdiObject* pen = GetPen(port->foreColour & 0xFF, port->penWidth, port->penHeight, &standard);
    GdiObject* old = GdiSelectObject(port->surface.dc, pen);
    // The first pen replaced is the context's original and is kept for DeselectObjects. Later ones
    // are the port's own and are deleted unless standard. Going from colour A to B to C, the
    // original is saved at A, A's pen is dropped at B and B's at C.
    if (port->savedPen == nullptr) {
        port->savedPen = old;
    } else if (!port->penIsStandard && old != nullptr && old != pen) {
        GdiDeleteObject(old);
    }
    // Updated only now, because the test above needs the flag to describe the pen being replaced,
    // not the new one.
    port->penIsStandard = standard;
    port->penSelected = 1;
    port->selectedPen = pen;
}

void GraphicsPort::SelectBrush() {
    GraphicsPort* port = gCurrent;
    if (port == nullptr || port->brushSelected) return;
    bool standard = false;
    GdiObject* brush = GetBrush(port->foreColour & 0xFF, &standard);
    GdiObject* old = GdiSelectObject(port->surface.dc, brush);
    // Follows the same ownership rule as SelectPen: the original brush is saved once, and later
    // non-standard ones are deleted when replaced.
    if (port->savedBrush == nullptr) {
        port->savedBrush = old;
    } else if (!port->brushIsStandard && old != nullptr && old != brush) {
        GdiDeleteObject(old);
    }
    port->brushIsStandard = standard;
    port->brushSelected = 1;
    port->selectedBrush = brush;
}

GdiObject* GraphicsPort::Brush(GraphicsPort* port) { return port != nullptr ? port->selectedBrush : nullptr; }

// Only marks the pen and brush stale, both of which use this colour; nothing is selected until the
// next shape call. `force` does so even for an unchanged index.
int GraphicsPort::SetForeColor(GraphicsPort* port, int index, bool force) {
    if (port != nullptr && (force || port->foreColour != index)) {
        port->foreColour = index;
        port->penSelected = 0;
        port->brushSelected = 0;
    }
    return 1;
}

int GraphicsPort::SetBackColor(GraphicsPort* port, int index, bool force) {
    if (port != nullptr && (force || port->backColour != index)) {
        if (CurrentDC() != nullptr) GdiSetBackColour(CurrentDC(), GetPaletteColorRef(static_cast<uint8_t>(index)));
        // The index is stored even with no context open, and BeginPortDC applies it later.
        port->backColour = index;
    }
    return 1;
}

int GraphicsPort::SetPenSize(GraphicsPort* port, int width, int height) {
    if (port != nullptr && (port->penWidth != width || port->penHeight != height)) {
        port->penWidth = width;
        port->penHeight = height;
        // The brush stays selected, as its look depends only on the colour.
        port->penSelected = 0;
    }
    return 1;
}

void SetForeColorIndex(int index) { GraphicsPort::SetForeColor(gCurrent, index, false); }
void SetBackColorIndex(int index) { GraphicsPort::SetBackColor(gCurrent, index, false); }
void SetPenSize(int width, int height) { GraphicsPort::SetPenSize(gCurrent, width, height); }

// --- Shapes ---------------------------------------------------------------------------------

void PortMoveTo(int x, int y) {
    if (CurrentDC() == nullptr) {
        ShowAssertion(GetStringRef(30284), ".\\TOOLS\\qdPenBrush", 348);
        return;
    }
    GdiMoveTo(CurrentDC(), x, y);
}

void PortLineTo(int x, int y) {
    DrawCallScope record;
    // Recorded ahead of the context check, so a call that ends up drawing nothing is still in the
    // record.
    if (record.Records()) DrawCallLine("line-to", "").Point(static_cast<float>(x), static_cast<float>(y)).Commit();
    if (CurrentDC() == nullptr) {
        ShowAssertion(GetStringRef(30284), ".\\TOOLS\\qdPenBrush", 415);
        return;
    }
    GraphicsPort::SelectPen();
    GdiLineTo(CurrentDC(), x, y);
}

// Right and bottom are exclusive, so the lines run one pixel inside them: (0, 0, 10, 5) has its
// corners at (9, 0), (9, 4) and (0, 4). The old pen position is saved and put back, so a
// PortMoveTo made before this call still holds for the next PortLineTo.
void FrameRect(const Rect& rect) {
    DrawCallScope record;
    if (record.Records()) DrawCallLine("frame-rect", "").RectField("rect", rect).Commit();
    GdiContext* dc = CurrentDC();
    if (dc == nullptr) {
        FatalError(GetStringRef(30248));
        return;
    }
    int oldX = 0, oldY = 0;
    GdiMoveTo(dc, rect.left, rect.top, &oldX, &oldY);
    GraphicsPort::SelectPen();
    GdiLineTo(dc, rect.right - 1, rect.top);
    GdiLineTo(dc, rect.right - 1, rect.bottom - 1);
    GdiLineTo(dc, rect.left, rect.bottom - 1);
    GdiLineTo(dc, rect.left, rect.top);
    GdiMoveTo(dc, oldX, oldY);
}

void FrameCircle(int cx, int cy, int radius, const Rect* clip) {
    DrawCallScope record;
    if (record.Records()) {
        DrawCallLine line("circle", "");
        line.Point(static_cast<float>(cx), static_cast<float>(cy)).Number("radius", radius);
        if (clip != nullptr) line.RectField("clip", *clip);
        // The colour is port state rather than an argument; recording it lets two circles that
        // differ only in colour compare as different.
        if (gCurrent != nullptr) line.Number("colour", gCurrent->foreColour & 0xFF);
        line.Commit();
    }
    GdiContext* dc = CurrentDC();
    if (dc == nullptr) return;
    GraphicsPort::SelectPen();
    if (clip != nullptr) GdiSetClipRect(dc, clip->left, clip->top, clip->right, clip->bottom);
    GdiCircle(dc, cx, cy, radius);
    // Runs even when no clip was given, so a clip rectangle set on the context earlier is gone
    // after this call.
    GdiClearClipRect(dc);
}

void PaintRect(const Rect& rect) {
    DrawCallScope record;
    if (record.Records()) DrawCallLine("paint-rect", "").RectField("rect", rect).Commit();
    if (CurrentDC() == nullptr) return;
    // Must come before the fill, which takes selectedBrush directly; after a colour change that
    // field still holds the old brush.
    GraphicsPort::SelectBrush();
    GdiFillRect(CurrentDC(), rect.left, rect.top, rect.right, rect.bottom, gCurrent->selectedBrush);
}

void DrawPicture(ResourceHandle picture, const Rect& rect) {
    DrawCallScope record;
    if (record.Records()) DrawCallLine("picture", "").RectField("rect", rect).Commit();
    if (picture == nullptr || *picture == nullptr || gCurrent == nullptr) return;
    PictureRecord* pic = PictureOf(picture);
    const Rect bounds = pic->bounds;
    // A surface is preferred when the picture has both. It is given the whole destination
    // rectangle, while the texture path uses only its left and top and draws at scale 1: a 64 by
    // 64 picture keeps that size whatever the rectangle's width and height.
    if (pic->glue.surface != nullptr) {
        BlitSurface(&gCurrent->surface, &rect, &pic->glue, &bounds);
    } else if (pic->glue.texture != nullptr) {
        DrawTextureTransformed(&gCurrent->surface, pic->glue.texture, rect.left, rect.top, &bounds, nullptr, 1.0f, 1.0f,
                               0.0f, 0xFFFFFFFF, true);
    }
}

// --- Text state -----------------------------------------------------------------------------

void LoadFontAndStyleTables() {
    for (int i = 0; i < kFontTableSize; ++i) {
        const std::vector<std::string> t = Tokens(GetStringRef(21000 + i));
        // Entries are reset first, so a short or empty string leaves the missing fields at their
        // defaults instead of values from an earlier load.
        gFontTable[i] = FontTableEntry{};
        if (t.size() > 0) gFontTable[i].fontId = static_cast<int16_t>(std::atol(t[0].c_str()));
        if (t.size() > 1) CopyFace(gFontTable[i].faceName, sizeof gFontTable[i].faceName, t[1].c_str());
    }
    for (int i = 0; i < kTextStyleCount; ++i) {
        const std::vector<std::string> t = Tokens(GetStringRef(21011 + i));
        gStyles[i] = TextStyle{};
        // Style fields start at the second token; the first is skipped. "x;3;1;12" gives font 3,
        // face bits 1 and size 12.
        if (t.size() > 1) gStyles[i].fontId = static_cast<int16_t>(std::atol(t[1].c_str()));
        if (t.size() > 2) gStyles[i].faceBits = static_cast<int16_t>(std::atol(t[2].c_str()));
        if (t.size() > 3) gStyles[i].size = static_cast<int16_t>(std::atol(t[3].c_str()));
    }
}

void InitDefaultFont() {
    LoadFontAndStyleTables();
    gDefaultFont = LogFont{};
    // The name comes from gGameFace, which ChooseGameFont fills, so run that first or the default
    // font has an empty face name. Ports copy the default when made and don't see later changes to
    // it.
    CopyFace(gDefaultFont.faceName, sizeof gDefaultFont.faceName, gGameFace);
}

const char* GameFontFace() { return gGameFace; }

const TextStyle& TextStyleAt(int index) {
    assert(index >= 0 && index < kTextStyleCount);
    return gStyles[index];
}

bool IsGameFontInstalled() {
    // Every face is drawn with the sans face of the font layer; the wanted face
    // counts as installed when that face opens and the name is one it covers.
    const char* wanted = gDefaultFont.faceName;
    if (wanted[0] == '\0') return false;
    TTF_Font* f = FontOpen(12, false);
    if (f == nullptr) return false;
    FontClose(f);
    // The match ignores case and works both ways: "Sans" is contained in the covered name, and
    // "Liberation Sans Narrow" contains it, so both pass.
    return SDL_strcasestr("Liberation Sans", wanted) != nullptr || SDL_strcasestr(wanted, "Liberation Sans") != nullptr;
}

// Tries the preferred face, then a fallback after a warning; if that fails too, the exit code is
// set to 1 and the application shuts down. Each name goes into gDefaultFont before the check
// because IsGameFontInstalled reads it from there.
void ChooseGameFont() {
    gDefaultFont.pitchAndFamily = 2;
    std::string face = GetStringRef(30400);
    CopyFace(gDefaultFont.faceName, sizeof gDefaultFont.faceName, face.c_str());
    if (!IsGameFontInstalled()) {
        PlatformMessageBox(FormatStringRef(30225, {face}), GetStringRef(30014), kMbIconExclamation);
        gDefaultFont.pitchAndFamily = 2;
        face = GetStringRef(30224);
        CopyFace(gDefaultFont.faceName, sizeof gDefaultFont.faceName, face.c_str());
        if (!IsGameFontInstalled()) {
            PlatformMessageBox(GetStringRef(30226), GetStringRef(30014), kMbIconExclamation);
            SetExitCode(1);
            ShutdownApplication();
        }
    }
    CopyFace(gGameFace, sizeof gGameFace, face.c_str());
}

// The first entry with the id wins. Only the pitch and face name are written, so weight, height
// and style stay as the caller had them.
void SetFontFaceFromTable(int16_t fontId, LogFont* logFont) {
    for (const FontTableEntry& e : gFontTable) {
        if (e.fontId == fontId) {
            logFont->pitchAndFamily = 34;
            CopyFace(logFont->faceName, sizeof logFont->faceName, e.faceName);
            return;
        }
    }
    // An id without a face falls back to the game font.
    logFont->pitchAndFamily = 34;
    CopyFace(logFont->faceName, sizeof logFont->faceName, gGameFace);
}

void GraphicsPort::SetTextFont(GraphicsPort* port, int16_t fontId) {
    if (port == nullptr || port->textFont == fontId) return;
    // kFontGameBold brings its own bold, so leaving it must take that bold away again, or the next
    // font would inherit the 700 weight.
    if (port->textFont == kFontGameBold) {
        port->textFace &= static_cast<uint8_t>(~kFaceBold);
        port->logFont.weight = 400;
    }
    port->textFont = fontId;
    port->logFont.charset = static_cast<uint8_t>(GetJapaneseCharset());
    switch (fontId) {
        case kFontFixed:
            port->logFont.pitchAndFamily = 18;
            CopyFace(port->logFont.faceName, sizeof port->logFont.faceName, GetStringRef(30397));
            break;
        case kFontFixed2:
            port->logFont.pitchAndFamily = 50;
            CopyFace(port->logFont.faceName, sizeof port->logFont.faceName, GetStringRef(30398));
            break;
        case kFontGame:
        case kFontGameAlt:
            port->logFont.pitchAndFamily = 34;
            CopyFace(port->logFont.faceName, sizeof port->logFont.faceName, gGameFace);
            break;
        case kFontGameBold:
            port->logFont.pitchAndFamily = 34;
            CopyFace(port->logFont.faceName, sizeof port->logFont.faceName, gGameFace);
            port->logFont.weight = 700;
            port->textFace = kFaceBold;
            break;
        default:
            SetFontFaceFromTable(fontId, &port->logFont);
            break;
    }
}

bool GraphicsPort::SetTextFace(GraphicsPort* port, uint8_t faceBits) {
    if (port == nullptr) return false;
    // Bold can't be switched off while kFontGameBold is in use: asking for 0 becomes kFaceBold,
    // which usually equals the current face and returns false as no change.
    if (port->textFont == kFontGameBold) faceBits |= kFaceBold;
    if (faceBits == port->textFace) return false;
    port->textFace = faceBits;
    port->logFont.underline = 0;
    port->logFont.italic = 0;
    if (faceBits & kFaceBold) port->logFont.weight = 700;
    if (faceBits & kFaceUnderline) port->logFont.underline = 1;
    if (faceBits & kFaceItalic) port->logFont.italic = 1;
    if (faceBits == 0) port->logFont.weight = 400;
    return true;
}

void SetPortTextFont(int16_t fontId) { GraphicsPort::SetTextFont(gCurrent, fontId); }
void SetPortTextFace(uint8_t faceBits) { GraphicsPort::SetTextFace(gCurrent, faceBits); }

void SetPortTextSize(int16_t size) {
    if (gCurrent == nullptr || gCurrent->textSize == size) return;
    gCurrent->textSize = size;
    // A negative height asks for the character height without the internal leading, as is usual
    // for Windows fonts; size 12 is stored as -12.
    gCurrent->logFont.height = -size;
}

void SetPortTextStyle(int16_t fontId, int16_t size, uint8_t faceBits) {
    GraphicsPort::SetTextFace(gCurrent, faceBits);
    GraphicsPort::SetTextFont(gCurrent, fontId);
    SetPortTextSize(size);
}

// `n` must be below kTextStyleCount, which only an assertion checks. Acts on the current port;
// without one the setters do nothing.
void UseTextStyle(int n) {
    const TextStyle& s = TextStyleAt(n);
    SetPortTextStyle(s.fontId, s.size, static_cast<uint8_t>(s.faceBits));
}

int16_t GetScreenPortTextSize() { return gScreen != nullptr ? gScreen->textSize : 12; }
bool IsScreenPortTextBold() { return gScreen != nullptr && gScreen->logFont.weight == 700; }

int16_t TextWidth(const char* text, int start, int count, int size, bool bold) {
    Rect r = gScreen != nullptr ? gScreen->portRect : Rect{0, 0, GetDisplayWidth(), GetDisplayHeight()};
    // `start` may equal the length, which measures an empty string, but must not pass it, or the
    // pointer would lie beyond the terminator. Sizes 6 to 33 are those the font drawing accepts.
    if (size >= 6 && size <= 33 && text != nullptr && start >= 0 && static_cast<size_t>(start) <= std::strlen(text))
        MeasureFontText(&r, text + start, count, size, bold, 0);
    // Measuring keeps the left edge and moves the right one, so the result equals the width when
    // the screen port's rectangle starts at 0.
    return static_cast<int16_t>(r.right);
}

int FlagPictureForValue(int value) {
    const int16_t v = static_cast<int16_t>(value);
    // The size field of style 4 serves as the base number, raised in steps of 4: 99 adds 0, 100
    // and 199 add 4, and 200 adds 8.
    return TextStyleAt(4).size + (v < 100 ? 0 : v < 200 ? 4 : 8);
}

void CopyBytes(const void* source, void* destination, size_t count) {
    // Source and destination may overlap. With a count of 0 the pointers are not used, so they may
    // be null.
    if (count != 0) std::memmove(destination, source, count);
}
