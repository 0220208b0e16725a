#pragma once
// Gadget sets: the gadgets of one screen, panel or drawer in a fixed order.
// Drawing goes first to last (later gadgets on top), hit testing last to
// first; a captured gadget gets every event of its set first.
#include <cstdint>
#include <vector>

#include "core/Rect.h"

struct Gadget;
struct GraphicsPort;

struct GadgetSet {
    std::vector<Gadget*> slots;
    GraphicsPort* renderContext = nullptr;
    int32_t focusId = -1;

    static int Append(GadgetSet* set, Gadget* g);
    // Index -1 appends; an index at or above the slot count is refused (-1,
    // and the gadget is deleted so that it is not lost).
    static int Put(Gadget* g, GadgetSet* set, int index);
    static int FindAt(const GadgetSet* set, int x, int y);
    static int RouteToCaptured(GadgetSet* set, int x, int y, uint16_t modifiers);
};

GadgetSet* NewGadgetSet(GraphicsPort* port, int n);
Gadget* GetGadget(const GadgetSet* set, int i);
void DeleteGadgetSet(GadgetSet* set);
void MoveGadgetSet(GadgetSet* set, int dx, int dy);
void DrawGadgetSet(GadgetSet* set);
void DrawBevelFrame(const Rect& rect);
bool GadgetShapeContains(int x, int y, const Gadget* g, int alphaThreshold);
// Whether an event at (x, y) hits the gadget (enabled, inside, on the shape).
bool GadgetHit(const Gadget* g, int x, int y);
int GadgetSetHandleMouse(GadgetSet* set, int x, int y, uint16_t modifiers);
int GadgetSetHover(GadgetSet* set, int x, int y);
