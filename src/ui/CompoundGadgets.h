#pragma once
// The gadget types with records of their own: scroll bar (3), position pad
// (4), drag item (5), slider (6), text and pop-up lists (7, 8), item list (9)
// and drawer (18).
#include <cstddef>
#include <cstdint>

#include "core/Rect.h"
#include "ui/Gadget.h"

struct GadgetSet;
class ScreenTextTable;

using GadgetChangeCallback = void (*)(void* userData);

struct ScrollBarParts {
    int32_t trackSet = -1, firstArrowSet = -1, secondArrowSet = -1, thumbSet = -1;
    uint8_t vertical = 0;
    int16_t position = 0, minimum = 0, maximum = 0;
    Rect bar, firstArrow, secondArrow, thumb, track;
    GadgetChangeCallback callback = nullptr;
    void* userData = nullptr;
    uint32_t repeatMs = 0;
    int16_t step = 0, pageStep = 0, pressedPart = 0;
};

struct PadParts {
    int32_t backgroundSet = -1, markerSet = -1;
    int32_t x = 0, y = 0;
    int16_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    Rect pad, marker;
    GadgetChangeCallback callback = nullptr;
    void* userData = nullptr;
    GraphicsPort* background = nullptr;  // owned; its surface is stretched over the pad
    int32_t spare = 0;
    float scaleX = 1.0f, scaleY = 1.0f;
};

struct DropTargetNode {
    Gadget* target = nullptr;
    int32_t dx = 0, dy = 0;
    DropTargetNode* next = nullptr;
};

struct DragParts {
    Rect home, current;
    int32_t dropX = 0, dropY = 0;
    DropTargetNode* currentTarget = nullptr;
    DropTargetNode* targets = nullptr;
    GadgetChangeCallback callback = nullptr;
    void* userData = nullptr;
    GraphicsPort* background = nullptr;  // owned; the render context's pixels, same coordinates
    Rect savedHome;
    uint8_t needsRedraw = 0, removable = 0, dropOnRelease = 0, restricted = 0;
    int32_t spare = -1, offsetX = 0, offsetY = 0;
};

struct SliderData {
    int16_t minimum = 0, maximum = 0, value = 0;
    int32_t pixelsPerStep = 0;
    int32_t thumbSet = -1;
};

inline constexpr int kListMaxRows = 20;
using ListRowCallback = void (*)(int row, const char* text, uint32_t* flags, const Rect& rect);

struct ListData {
    uint16_t rows = 0;
    int32_t rowSet = -1;
    int16_t selected = 0;
    Rect frame;
    int16_t xOffset = 0, yOffset = 0;
    uint8_t open = 0;
    ListRowCallback rowCallback = nullptr;
    uint32_t rowFlags[kListMaxRows] = {};
    const char* rowTexts[kListMaxRows] = {};
    // The row ShowPopupList highlighted last (-1 none): a change plays 'J'.
    int16_t shownRow = -1;
};

inline constexpr int kItemListCapacity = 500;
struct ListItem;
using ItemDrawCallback = void (*)(ListItem* item, const Rect& rect);
using ItemClickCallback = void (*)(ListItem* item, const Rect& rect, int x, int y);
struct ListItem {
    int32_t imageSet = -1;
    int16_t index = 0;
    Rect rect;
    void* data = nullptr;
    ItemDrawCallback draw1 = nullptr, draw2 = nullptr;
    ItemClickCallback click = nullptr;
    int32_t spare = 0;
    int32_t user[16];
};
struct ItemListData {
    int16_t count = 0, start = 0, spare = 0;
    GraphicsPort* port = nullptr;
    int16_t gap = 0;
    uint8_t vertical = 0;
    ListItem items[kItemListCapacity];
};

struct DrawerData {
    int16_t kind = 0, state = 0;
    Rect closed, open;
    uint32_t startTime = 0;
    int32_t value = 0;
    int16_t carriedCount = 0;
    GadgetSet* carried = nullptr;
    int32_t offset = 0;
};

// --- scroll bar ---
Gadget* NewScrollBarGadget(const ScreenLayout* layout, void* data, int entryIndex, int firstArrowSet, int thumbSet,
                           int secondArrowSet, bool vertical);
void InitScrollBar(Gadget* g, int min, int max, int position, GadgetChangeCallback callback, void* userData,
                   uint32_t repeatMs, int step, int pageStep);
void LayoutScrollThumb(Gadget* g);
int GetScrollPosition(const Gadget* g);
// Offset of the thumb along the track for a position (0 for an empty range).
int ScrollThumbOffset(int position, int minimum, int maximum, int trackLength, int thumbLength);
// The position for a thumb offset (guarded against an empty travel).
int ScrollPositionForOffset(int offset, int minimum, int maximum, int travel);
void DrawScrollBar(Gadget* g);
int ScrollBarMouse(Gadget* g, int x, int y, uint16_t modifiers);

// --- position pad ---
// The pad's left and top edges stand for the minimums and the far edges (less
// the marker) for the maximums: value = minimum + offset x range / travel,
// and the marker is laid out from a value the same way back.
Gadget* NewDragSourceGadget(const ScreenLayout* layout, void* data, int entryIndex, int markerSet);
void InitDragSource(Gadget* g, int minX, int maxX, int minY, int maxY, int valueX, int valueY,
                    GadgetChangeCallback callback, void* userData, int spare, float scaleX, float scaleY);
void LayoutDragSource(Gadget* g);
void DrawDragSource(Gadget* g);
int PadMouse(Gadget* g, int x, int y, uint16_t modifiers);

// --- drag item ---
Gadget* NewDragItemGadget(const ScreenLayout* layout, void* data, int entryIndex);
void InitDragItem(Gadget* g, GadgetChangeCallback callback, void* userData, bool restricted);
void AddDropTarget(Gadget* g, Gadget* target, int dx, int dy);
void FreeDropTargetList(DragParts* parts);
void SetDragItemRemovable(Gadget* g, bool flag);
void SetDragItemValues(Gadget* g, int dx, int dy);
void SetDragItemTarget(Gadget* g, int targetId);
void PlaceDragItem(Gadget* g);
DropTargetNode* FindDropTarget(Gadget* g, int x, int y);
int BeginDragItem(Gadget* g);
void DrawDragItem(Gadget* g);
int DragItemMouse(Gadget* g, int x, int y, uint16_t modifiers);

// --- slider ---
void SetupSlider(Gadget* g, int minimum, int maximum, int value, int thumbSet);
void SetSliderValue(Gadget* g, int value);
int GetSliderValue(const Gadget* g);
// Pixels per step for a width and range: never below 1.
int SliderPixelsPerStep(int width, int minimum, int maximum);
void DrawSlider(Gadget* g);
int SliderMouse(Gadget* g, int x, int y, uint16_t modifiers);

// --- lists ---
void InitListGadget(Gadget* g, int rowImageSet, int rows, int firstText, int xOffset, int yOffset,
                    const ScreenTextTable* textTable, int firstStringId, ListRowCallback rowCallback);
void SetListSelection(Gadget* g, int row);
int GetListSelection(const Gadget* g);
// The game setup screen's pair: sets the selection only for 0 <= row < rows;
// reads it of a text list (type 7) only, -1 otherwise.
void SetTextListSelection(Gadget* g, int row);
int GetTextListSelection(const Gadget* g);
// An open list closes; a closed one opens (captured, repeat time 0).
void ToggleListOpen(Gadget* g);
void SetListRowEnabled(Gadget* g, int row, bool enabled);
void SetTextListRowFlag(Gadget* g, int row, bool marked);
// Row height of the open list (0 when it has no rows or no frame).
int ListRowHeight(const ListData* list);
// Pops the list up in `port` (each frame while it is shown): a pop-up list
// (type 8) centred on (x, y), a text list (type 7) over its button with the
// selected row at the button, shifted inside `bounds`; the row under the
// pointer is highlighted ('J' when that row changes). The gadget's rect
// becomes the list's rectangle. Answers -1.
int ShowPopupList(Gadget* g, GraphicsPort* port, const Rect& bounds, int x, int y, int pointerX, int pointerY);
// The part of a row text a shown list draws: of "a|b", b for a marked row
// (0x02) and a otherwise; a text without '|' whole. At most outSize - 1 bytes.
const char* PopupListRowText(const char* text, bool marked, char* out, size_t outSize);
Rect GetOpenListRect(Rect* out);
void SetOpenListRect(const Rect& r);
void SetPopupListNeedsHeldButton(bool required);
void DrawTextList(Gadget* g);
void DrawPopupListInPlace(Gadget* g);
int ListMouse(Gadget* g, int x, int y, uint16_t modifiers);

// --- item list ---
Gadget* NewItemListGadget(GraphicsPort* port, const Rect& rect, const Rect* itemRect, int gap, bool vertical);
ListItem* AddItemListItem(Gadget* g, int imageSet, void* data, ItemDrawCallback draw1, ItemDrawCallback draw2,
                          ItemClickCallback click);
void ClearItemList(Gadget* g);
ListItem* GetListItem(Gadget* g, int i);
int GetListItemCount(const Gadget* g);
void SelectListItem(Gadget* g, int i);
void DrawItemList(Gadget* g);
int ItemListMouse(Gadget* g, int x, int y, uint16_t modifiers);

// --- drawer ---
Gadget* NewDrawerGadget(const ScreenLayout* layout, void* ignored, int entryIndex, void* callback);
// The carried gadgets must be laid out for the open drawer: they keep their
// distance from its leading edge (bottom, top, left, right for kinds 0-3)
// while it is closed and while it opens.
void InitDrawer(Gadget* g, int kind, int state, const Rect& closedRect, GadgetSet* carried, int value);
bool SlideDrawer(Gadget* g, int carriedId);
bool IsDrawerOpen(const Gadget* g);
void OpenDrawerNow(Gadget* g);
void CloseDrawerNow(Gadget* g);
void DrawDrawer(Gadget* g);
int DrawerMouse(Gadget* g, int x, int y, uint16_t modifiers);

// Frees the records of a compound gadget (called by DeleteGadget).
void FreeCompoundParts(Gadget* g);
