#pragma once
// The screen base class: every front-end screen derives from it and is driven
// by the screen switch only through these operations.
#include <cstdint>

#include "ui/ScreenLayout.h"

struct GadgetSet;
struct GraphicsPort;
struct InputEvent;

class QVScreen {
public:
    explicit QVScreen(uint32_t initialGadgetSlots);
    virtual ~QVScreen();
    QVScreen(const QVScreen&) = delete;
    QVScreen& operator=(const QVScreen&) = delete;

    virtual void Enter();
    virtual void Leave();
    virtual void Draw() = 0;
    virtual void OnCommand(int32_t id, uint32_t modifiers);
    virtual void OnKey(InputEvent* event) = 0;
    virtual void OnMouseDown(InputEvent* event) = 0;
    virtual void OnMouseUp(InputEvent* event);
    virtual void OnWheel(InputEvent* event);
    virtual void Idle() = 0;
    virtual void SetRenderContext(GraphicsPort* port);
    virtual bool LoadLayout(const char* name, ScreenLayout* layout, ScreenTextTable* texts);
    // In a network game presses are dropped while the status banner shows; a
    // screen that still has a way out under its banner takes them (false).
    virtual bool TakesPressesUnderBanner() { return false; }

    GadgetSet* Gadgets() const { return gadgets; }

protected:
    void DestroyBase();
    // What every derived Enter does: make the screen current, read the design
    // origin, build one gadget per layout entry, point them at the screen port.
    void BuildGadgets(const ScreenLayout& layout);
    void FreeGadgets();

    GadgetSet* gadgets = nullptr;
    uint32_t ownedCount = 0;
    void** owned = nullptr;
};

// The current screen (set by a screen's Enter, cleared by LeaveScreen).
QVScreen* GetCurrentScreen();
void SetCurrentScreen(QVScreen* screen);

// Forgets that GUI.TXT was missing (tests).
void ResetGuiFileMissingFlag();
