#pragma once
// Gadgets: the widgets of screens and battle panels, 23 types, each drawn from
// the loaded gadget image bank and driven by the mouse events its set hands
// to it. A gadget answers an event with its id when activated, else -1.
#include <cstdint>

#include "core/Rect.h"

struct GraphicsPort;
struct GadgetSet;
struct LayoutEntry;
struct ScreenLayout;
struct ScrollBarParts;
struct PadParts;
struct DragParts;

enum GadgetType : uint32_t {
    kGadgetPicture = 0,
    kGadgetAutoRepeat = 1,
    kGadgetIndicator = 2,
    kGadgetScrollBar = 3,
    kGadgetPad = 4,
    kGadgetDragItem = 5,
    kGadgetSlider = 6,
    kGadgetTextList = 7,
    kGadgetPopupList = 8,
    kGadgetItemList = 9,
    kGadgetToggle = 10,
    kGadgetPlainPush = 11,
    kGadgetPush = 12,
    kGadgetCheck = 13,
    kGadgetOption = 14,
    kGadgetPressRelease = 15,
    kGadgetImage16 = 16,
    kGadgetImage17 = 17,
    kGadgetDrawer = 18,
    kGadgetTextHotspot = 19,
    kGadgetTextImage = 20,
    kGadgetStretched = 21,
    kGadgetNone = 22,
    kGadgetTypeCount = 23,
};

enum GadgetState : uint32_t {
    kGadgetPressed = 0x01,
    kGadgetOn = 0x02,
    kGadgetDisabled = 0x04,
    kGadgetAltLabel = 0x08,
    kGadgetHighlighted = 0x10,
    kGadgetHidden = 0x20,
    kGadgetCaptured = 0x40,
};

// Modifier words of mouse events.
inline constexpr uint16_t kMousePress = 0;
inline constexpr uint16_t kMouseHold = 0x2000;
inline constexpr uint16_t kMouseRelease = 0x4000;
inline constexpr uint16_t kMouseRightButton = 0x800;

// Sound effects of the gadgets (effect-bank ids).
inline constexpr int kSoundPress = 'J';
inline constexpr int kSoundRelease = 'K';
inline constexpr int kSoundPickUp = 'I';
inline constexpr int kSoundRefuse = 'L';

inline constexpr uint32_t kAutoRepeatIntervalMs = 200;

struct Gadget {
    uint32_t type = kGadgetNone;
    int32_t id = -1;
    int32_t imageSet = -1;
    Rect rect;
    Rect originalRect;
    uint32_t state = 0;
    int32_t frame = 0;
    ScrollBarParts* scrollParts = nullptr;
    PadParts* padParts = nullptr;
    DragParts* dragParts = nullptr;
    void* typeData = nullptr;
    uint16_t modifiers = 0;
    void* link = nullptr;
    GraphicsPort* renderContext = nullptr;
    int32_t dragOffsetX = 0;
    int32_t dragOffsetY = 0;
    uint32_t repeatTime = 0;
    uint8_t shapeTest = 0;
    const char* label = nullptr;

    static void Init(Gadget* g, uint32_t type, const Rect& rect, int32_t imageSet, void* typeData);
    static void SetImageSet(Gadget* g, int32_t set);
    static void SetFrame(Gadget* g, int32_t frame);
    static bool IsEnabled(const Gadget* g);
    static bool IsHidden(const Gadget* g);
    static void SetRepeatCallback(Gadget* g, void (*fn)(Gadget*));
    static void Capture(Gadget* g);
    static void MoveTo(Gadget* g, int x, int y);
};

// The pending creation parameters a screen fills before each creation.
struct GadgetParams {
    GadgetSet* set = nullptr;
    uint8_t shapeTest = 1;
    uint8_t hidden = 0;
    uint8_t on = 0;
    uint8_t enabled = 1;
    int32_t entryIndex = -1;
    void* data = nullptr;
    void* data2 = nullptr;

    bool SetEntryIndex(int32_t i) {
        entryIndex = i;
        return true;
    }
    // Back to the defaults, keeping `set` and `data2`.
    void Reset();
};

// A new gadget of the type (the caller owns it until it is put into a set).
Gadget* NewGadget(uint32_t type, const Rect& rect, int32_t imageSet, void* typeData);
// Builds the layout's entry params.entryIndex into params.set at `slot`;
// false when the entry index is outside the layout.
bool CreateGadgetFromLayout(GadgetParams* params, const ScreenLayout* layout, int slot, bool offsetByOrigin);
void DeleteGadget(Gadget* g);

void SetGadgetEnabled(Gadget* g, bool enabled);
void HideGadget(Gadget* g, bool alsoDisable);
void ShowGadget(Gadget* g, bool alsoEnable);
void SetGadgetOn(Gadget* g, bool on);
void SetGadgetLink(Gadget* g, void* link);
uint16_t GetGadgetModifiers(const Gadget* g);
bool SetGadgetLabel(Gadget* g, const char* text);
void MoveGadget(Gadget* g, int dx, int dy);
// Trims a push button's hit rectangle to the opaque part of its frame 0.
void TrimPushButtonRect(Gadget* g);

void DrawGadget(Gadget* g);
void DrawPushButton(Gadget* g);
void DrawToggleButton(Gadget* g);
// The frame DrawToggleButton shows and the label colour it uses.
int ToggleButtonFrame(const Gadget* g, uint32_t* outLabelColour);
int PushButtonFrame(const Gadget* g, uint32_t* outLabelColour);
int DispatchGadgetMouse(Gadget* g, int x, int y, uint16_t modifiers);

inline bool RectContains(const Rect& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}
void OffsetRect(Rect* r, int dx, int dy);
