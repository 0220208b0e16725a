/*
 * Collects the pictures, labels, lines and markers of one battle frame in a fixed pool and draws
 * them over the map in depth order. A frame runs as ResetOverlayList, then the adders, then the
 * lower pass and the upper pass; all of them share the one pool state, and both passes read an
 * order that is sorted on first use after an add. Frames with remapped colours are rendered on the
 * CPU into atlas cells, batch by batch, and the upper pass carries on from the batch position the
 * lower pass left. The vehicle and soldier adders build on the plain ones, and the indicator
 * colour functions supply outlines and team bars. The time panel at the top of the screen is drawn
 * directly, without the pool.
 */
#include "battle/view/OverlayCompositor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "battle/map/ControlCells.h"
#include "battle/map/MapGeometry.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/TeamAggregates.h"
#include "battle/units/TeamRules.h"
#include "battle/units/VehicleRules.h"
#include "battle/view/EffectManager.h"
#include "battle/view/ScenePools.h"
#include "battle/view/VehicleSprites.h"
#include "battle/view/ViewHooks.h"
#include "battle/view/ViewState.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "core/ResourceLibrary.h"
#include "core/Settings.h"
#include "data/DataTables.h"
#include "gfx/ColourTable.h"
#include "gfx/Direct3D.h"
#include "gfx/Drawing.h"
#include "gfx/GraphicsPort.h"
#include "gfx/RotatedSprite.h"
#include "gfx/SpriteSet.h"
#include "gfx/DrawRecorder.h"
#include "gfx/TextureSet.h"
#include "platform/font.h"
#include "ui/GadgetBank.h"
#include "ui/TextStyles.h"

namespace {

// --- the view the items are tested against and drawn in ---------------------------

Rect ViewMapRect() { return GetViewState().viewMap; }
void ToScreen(int x, int y, int* outX, int* outY) {
    ViewPoint p;
    MapToScreen(x, y, &p);
    *outX = p.x;
    *outY = p.y;
}

// Edges are half-open: rectangles that merely touch, such as one ending at x = 10 and one starting
// at x = 10, do not meet.
bool Meets(const Rect& a, const Rect& b) {
    return a.left < b.right && a.right > b.left && a.top < b.bottom && a.bottom > b.top;
}
// Unlike Meets, this takes points on the right and bottom edges as inside. It serves the adders
// that place an item by a single point.
bool InsideEdgesIncluded(const Rect& v, int x, int y) {
    return x >= v.left && x <= v.right && y >= v.top && y <= v.bottom;
}

// --- the pool ----------------------------------------------------------------------

struct OverlayState {
    std::vector<OverlayItem> items;  // kOverlayPoolSize once made
    // Items 0 to count - 1 belong to the present frame; entries beyond it may still hold data of
    // earlier frames.
    int count = 0;
    // Adds turned away because the pool was full, counted since InitOverlayPool; ResetOverlayList
    // does not clear it.
    int refused = 0;
    bool made = false;
    // Drawing order: (depth, insertion number) keys sorted once per frame.
    std::vector<uint64_t> keys;
    // Indices into items in drawing order. It matches the pool only while orderValid is true.
    std::vector<int> order;
    bool orderValid = false;
    // Remapped frames: the next kind-5 item (position in the drawing order) to
    // render, and the end of the batch now in the atlas.
    int renderNext = 0;
    int batchEnd = 0;
};

// One pool for the whole program, built on first use. Until InitOverlayPool sets made, TakeItem
// hands out nothing.
OverlayState& State() {
    static OverlayState state;
    return state;
}

// The next free item, or none (the pool is full or was never made).
OverlayItem* TakeItem(int kind, int depth) {
    OverlayState& s = State();
    if (!s.made) return nullptr;
    if (s.count >= kOverlayPoolSize) {
        ++s.refused;
        return nullptr;
    }
    OverlayItem& item = s.items[static_cast<size_t>(s.count)];
    // Entries are reused from frame to frame, so the item is set back to its defaults; otherwise a
    // field that an adder leaves alone would keep the value of the item that held this place
    // before.
    item = OverlayItem{};
    item.kind = kind;
    item.depth = depth;
    // The sequence equals the item's index in the pool, which is also what BuildOrder uses to
    // break depth ties.
    item.sequence = s.count;
    ++s.count;
    // Any add makes the sorted order stale, so the next BuildOrder sorts again.
    s.orderValid = false;
    return &item;
}

// Sorts the items by depth and, within one depth, by insertion. The index in the key's low half
// makes every key distinct, so the result does not depend on std::sort being stable.
void BuildOrder() {
    OverlayState& s = State();
    if (s.orderValid) return;
    s.keys.resize(static_cast<size_t>(s.count));
    for (int i = 0; i < s.count; ++i) {
        // Flipping the sign bit makes signed depths compare correctly as unsigned numbers: -1
        // becomes 0x7FFFFFFF and 0 becomes 0x80000000, so -1 sorts first. Item 5 at depth 3 gets
        // the key 0x8000000300000005.
        const uint32_t depth = static_cast<uint32_t>(s.items[static_cast<size_t>(i)].depth) ^ 0x80000000u;
        s.keys[static_cast<size_t>(i)] = static_cast<uint64_t>(depth) << 32 | static_cast<uint32_t>(i);
    }
    std::sort(s.keys.begin(), s.keys.end());
    s.order.resize(static_cast<size_t>(s.count));
    // The low 32 bits of each sorted key give back the item's index.
    for (int i = 0; i < s.count; ++i) s.order[static_cast<size_t>(i)] = static_cast<int>(s.keys[static_cast<size_t>(i)] & 0xFFFFFFFFu);
    s.orderValid = true;
}

// --- sprite frames -----------------------------------------------------------------

const SpriteSetSlot* FrameSlot(int set, int frame) {
    // Set numbers run from 0 to 254, and a frame number with bit 15 set is refused. A non-null
    // result also promises that the frame indexes both rects and headers, which the callers then
    // do without a check of their own.
    if (set < 0 || set > 254 || (frame & 0x8000) != 0 || frame < 0) return nullptr;
    const SpriteSetSlot& slot = GetSpriteBank().slots[set];
    if (!slot.Loaded() || slot.frameCount == 0 || frame >= slot.frameCount ||
        static_cast<size_t>(frame) >= slot.rects.size() || static_cast<size_t>(frame) >= slot.headers.size())
        return nullptr;
    return &slot;
}

// The frame's rectangle placed at the point; false when the frame fails the
// adders' checks or lies wholly outside the view.
bool PlaceFrame(int set, int frame, int x, int y, Rect* out) {
    const SpriteSetSlot* slot = FrameSlot(set, frame);
    if (slot == nullptr) return false;
    // The stored rectangle is relative to the object's point. A frame of (-8, -12, 8, 4) placed at
    // (100, 200) covers (92, 188, 108, 204) on the map.
    const Rect& r = slot->rects[static_cast<size_t>(frame)];
    if (r.right <= r.left || r.bottom <= r.top) return false;
    *out = Rect{x + r.left, y + r.top, x + r.right, y + r.bottom};
    // The rectangle is written before this test, so the caller must go by the return value and not
    // by whether it was filled.
    return Meets(*out, ViewMapRect());
}

// The colour a picture is multiplied with, alpha in the top byte. Modes 1 and 4 are half
// transparent, mode 3 takes its alpha from the parameter's low byte (192 gives 0xC0FFFFFF), mode 5
// uses the parameter as the whole colour, and other modes draw unchanged.
uint32_t ModeColour(int drawMode, int parameter) {
    switch (drawMode) {
    case 1:
    case 4: return 0x80FFFFFFu;
    case 3: return static_cast<uint32_t>(parameter & 0xFF) << 24 | 0xFFFFFFu;
    case 5: return static_cast<uint32_t>(parameter);
    default: return 0xFFFFFFFFu;
    }
}

void DrawSpriteFrame(const OverlayItem& item) {
    TextureSet* set = SpriteTextureSet();
    const SpriteSetSlot* slot = FrameSlot(item.spriteSet, item.frame);
    // The slot is looked up again at drawing time, so an item whose set has gone since it was
    // added is skipped instead of read.
    if (set == nullptr || slot == nullptr) return;
    const Rect& r = slot->rects[item.frame];
    int sx = 0, sy = 0;
    // The frame's top-left corner, not the object's point, is converted to the screen, because
    // that corner is where DrawFrame places the picture.
    ToScreen(item.x + r.left, item.y + r.top, &sx, &sy);
    set->DrawFrame(item.spriteSet, item.frame, sx, sy, nullptr, nullptr, 1.0f, 1.0f, 0.0f,
                   ModeColour(item.drawMode, item.parameter), true, nullptr);
}

// Draws both frames in one call, each at its own corner and with its own mode colour. If either
// frame cannot be found, neither is drawn.
void DrawMergedPair(const OverlayItem& first, const OverlayItem& second) {
    TextureSet* set = SpriteTextureSet();
    const SpriteSetSlot* a = FrameSlot(first.spriteSet, first.frame);
    const SpriteSetSlot* b = FrameSlot(second.spriteSet, second.frame);
    if (set == nullptr || a == nullptr || b == nullptr) return;
    const Rect& ra = a->rects[first.frame];
    const Rect& rb = b->rects[second.frame];
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ToScreen(first.x + ra.left, first.y + ra.top, &x1, &y1);
    ToScreen(second.x + rb.left, second.y + rb.top, &x2, &y2);
    // Inside the second frame's place, texels the first leaves clear (alpha 0) take the second's.
    set->DrawMergedFrames(first.spriteSet, first.frame, x1, y1, nullptr, nullptr, 1.0f, 1.0f, 0.0f,
                          ModeColour(first.drawMode, first.parameter), second.spriteSet, second.frame, x2, y2,
                          ModeColour(second.drawMode, second.parameter), 0);
}

// --- remapped frames in the atlas --------------------------------------------------

bool IsAtlasItem(const OverlayItem& item) { return item.kind == kOverlayRemappedFrame && item.spriteSet == 0; }

void RenderIntoCell(TextureAtlas* atlas, OverlayItem& item) {
    // Set first, so that each early return leaves the item without a cell; DrawRemappedFrame skips
    // an item with a negative cell.
    item.atlasCellOrFlag = -1;
    const SpriteSetSlot* slot = FrameSlot(item.spriteSet, item.frame);
    if (slot == nullptr) return;
    const int cell = atlas->NextCell();
    uint32_t* bits = atlas->LockCell(cell);
    if (bits == nullptr) return;
    // The locked memory's own row pitch is used when it is known; the atlas's row size is the
    // fallback.
    const int pitch = atlas->lockedPitch > 0 ? atlas->lockedPitch : atlas->rowBytes;
    const SpriteFrameHeader& h = slot->headers[item.frame];
    // The cell is cleared where the frame is drawn from (its part is all that is shown).
    const int clearWidth = std::clamp<int>(h.width, 0, atlas->cellSize);
    // Width and height are clamped to the cell, so clearing a frame larger than the cell does not
    // run into the neighbouring cells.
    const int clearHeight = std::clamp<int>(h.height, 0, atlas->cellSize);
    for (int row = 0; row < clearHeight; ++row)
        std::memset(reinterpret_cast<uint8_t*>(bits) + static_cast<ptrdiff_t>(row) * pitch, 0,
                    4 * static_cast<size_t>(clearWidth));
    const std::vector<uint32_t>& table = UniformRemapTable();
    const uint32_t* remap = nullptr;
    size_t remapCount = 0;
    // Each remap set has 16 entries: set 3 starts at entry 48. A negative remap gives a
    // meaningless value here, which the range test below keeps from being used.
    const size_t first = static_cast<size_t>(item.remap) * 16;
    if (item.remap >= 0 && item.remap < UniformRemapSetCount() && first < table.size()) {
        remap = table.data() + first;
        // Cuts the set short where the table ends before its 16 entries do. With a remap out of
        // range the pointer stays null and the count 0.
        remapCount = std::min<size_t>(16, table.size() - first);
    }
    // For remapped frames the item's parameter holds the 16-bit outline colour. It is drawn into
    // the cell here, so a changed outline needs the cell rendered again.
    BlitRleFrameClipped(h.width, h.height, 0, 0, slot->FrameBytes(item.frame), slot->frameDataSize[item.frame], bits,
                        pitch, atlas->cellSize, atlas->cellSize, static_cast<uint32_t>(item.parameter & 0xFFFF), remap,
                        remapCount);
    // The cell's label names the picture for the draw log only: no string is
    // built per frame while nothing records.
    if (InstalledDrawRecorder() != nullptr)
        atlas->SetCellLabel(cell, "sprite 0:" + std::to_string(item.frame) + " remap " + std::to_string(item.remap));
    // The cell is recorded on the item itself, so drawing finds it whatever the item's place in
    // the order.
    item.atlasCellOrFlag = cell;
}

// Renders the next batch of remapped frames (as many as the atlas has cells)
// from the next one not yet rendered, in drawing order; called when the item
// about to be drawn has no cell yet, so every cell's earlier item is drawn.
void RenderNextBatch() {
    OverlayState& s = State();
    TextureAtlas* atlas = SpriteAtlas();
    const int n = static_cast<int>(s.order.size());
    if (atlas == nullptr || atlas->totalCells <= 0) {
        // Without an atlas both positions move to the end of the order, so the remaining items do
        // not ask for a batch again.
        s.renderNext = s.batchEnd = n;
        return;
    }
    // Each batch fills the cells again from the first one and overwrites the batch before it.
    atlas->cursor = 0;
    int rendered = 0;
    int i = s.renderNext;
    for (; i < n && rendered < atlas->totalCells; ++i) {
        OverlayItem& item = s.items[static_cast<size_t>(s.order[static_cast<size_t>(i)])];
        // Other items are passed over without using up a cell. With 64 cells and 100 atlas items,
        // the first batch renders 64 and the second 36, however many other items lie between them.
        if (!IsAtlasItem(item)) continue;
        RenderIntoCell(atlas, item);
        ++rendered;
    }
    // RenderIntoCell leaves the atlas locked; it is unlocked once here, after the whole batch and
    // before any cell is drawn.
    atlas->Unlock();
    // These are positions in the drawing order, not numbers of rendered frames: each atlas item
    // before this position has had its turn.
    s.renderNext = s.batchEnd = i;
}

// Draws the atlas item at a position of the drawing order. Positions must come in rising order
// with no atlas item left out: a new batch overwrites the cells of the old one, so going back
// would show another item's picture.
void DrawRemappedFrame(int position) {
    OverlayState& s = State();
    if (position >= s.batchEnd) RenderNextBatch();
    const OverlayItem& item = s.items[static_cast<size_t>(s.order[static_cast<size_t>(position)])];
    TextureAtlas* atlas = SpriteAtlas();
    const SpriteSetSlot* slot = FrameSlot(item.spriteSet, item.frame);
    if (atlas == nullptr || slot == nullptr || item.atlasCellOrFlag < 0) return;
    const SpriteFrameHeader& h = slot->headers[item.frame];
    const Rect& r = slot->rects[item.frame];
    // Only the part that was rendered is drawn; a frame larger than a cell shows its top-left
    // part.
    const int w = std::min<int>(h.width, atlas->cellSize), ht = std::min<int>(h.height, atlas->cellSize);
    int sx = 0, sy = 0;
    ToScreen(item.x + r.left, item.y + r.top, &sx, &sy);
    atlas->DrawCell(item.atlasCellOrFlag, sx, sy, w, ht, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f,
                    ModeColour(item.drawMode, item.parameter));
}

// --- the other drawers -------------------------------------------------------------

void DrawTextLabel(const OverlayItem& item) {
    int sx = 0, sy = 0;
    ToScreen(item.x, item.y, &sx, &sy);
    // Text style 1 for colour 0, style 2 for the others; the style table gives the face.
    const bool bold = (TextStyleAt(item.colour == 0 ? 1 : 2).faceBits & 1) != 0;
    const Rect& screen = GetViewState().screen;
    // The shadow lies one pixel left and one down and is drawn first, so the text covers it. Both
    // rectangles reach to the screen's corner, so the label's length does not cut it off earlier.
    const Rect shadow{sx - 1, sy + 1, screen.right, screen.bottom};
    const Rect place{sx, sy, screen.right, screen.bottom};
    DrawFontText(shadow, GetPaletteColor(255, 255), item.text, -1, item.textSize, bold, nullptr, false, 0);
    DrawFontText(place, GetPaletteColor(static_cast<uint8_t>(item.colour), 255), item.text, -1, item.textSize, bold,
                 nullptr, false, 0);
}

void DrawRotatedPicture(const OverlayItem& item) {
    if (item.picture == nullptr) return;
    // The point is passed in map coordinates, unlike the sprite frames, which are converted before
    // the call. The angle is not passed either: AddRotatedPictureItem stored it on the picture.
    RotatedSprite::Draw(item.picture, static_cast<float>(item.x), static_cast<float>(item.y), item.drawMode, 0,
                        static_cast<uint8_t>(item.parameter));
}

// Turns a palette index into a frame of the bar picture. Four of the five colours that
// CommandColour returns have a frame of their own; 88 and all other values take frame 0.
int BarFrame(int colour) {
    switch (colour) {
    case 24: return 3;
    case 40: return 2;
    case 56: return 1;
    case 255: return 4;
    default: return 0;
    }
}

uint32_t AlphaWhite(int alpha) { return static_cast<uint32_t>(alpha & 0xFF) << 24 | 0xFFFFFFu; }

void DrawBar(const OverlayItem& item) {
    int sx = 0, sy = 0;
    ToScreen(item.x, item.y, &sx, &sy);
    Rect place;
    // The bar is clipped by hand because it is drawn as part of a picture. With the bar at x = 100
    // and the view starting at 105, it is drawn at 105 from source column 5, 12 pixels wide.
    if (!ClipRectToView(Rect{sx, sy, sx + 17, sy + 17}, &place)) return;
    if (place.right <= place.left || place.bottom <= place.top) return;
    const Rect source{place.left - sx, place.top - sy, place.right - sx, place.bottom - sy};
    DrawGadgetImageScaled(nullptr, 89, &source, place.left, place.top, BarFrame(item.colourOrFrame),
                          AlphaWhite(item.parameter), 1.0f);
}

void DrawMarker(const OverlayItem& item) {
    // Works on a copy, because the marker keeps its frame number and set flag in other fields than
    // the ones DrawSpriteFrame reads.
    OverlayItem frame = item;
    frame.spriteSet = 3;
    // The second set of markers follows 25 frames after the first: frame 4 stays 4 when the flag
    // is set and becomes 29 when it is not.
    frame.frame = static_cast<uint16_t>(item.colourOrFrame + (item.atlasCellOrFlag != 0 ? 0 : 25));
    frame.drawMode = 0;
    DrawSpriteFrame(frame);
}

void DrawGadgetPicture(const OverlayItem& item) {
    // The item's x and y are already screen coordinates here; AddGadgetPictureItem converted them.
    DrawGadgetImageScaled(nullptr, item.spriteSet, nullptr, item.x, item.y, item.frame, AlphaWhite(item.parameter),
                          1.0f);
}

void DrawMovingLine(const OverlayItem& item) {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ToScreen(item.x, item.y, &x1, &y1);
    ToScreen(item.endX, item.endY, &x2, &y2);
    const Rect& r = GetViewState().viewScreen;
    // Skips a line only when both ends lie beyond the same edge. A slanted line that passes
    // outside a corner still goes to the line drawer.
    if ((x1 < r.left && x2 < r.left) || (y1 < r.top && y2 < r.top)) return;
    if ((x1 >= r.right && x2 >= r.right) || (y1 >= r.bottom && y2 >= r.bottom)) return;
    DrawLineStyled(x1, y1, x2, y2, item.colour, item.lineStyle, 192);
}

}  // namespace

// --- the pool ------------------------------------------------------------------------

void InitOverlayPool() {
    OverlayState& s = State();
    // The pool gets its full size at once and does not grow later, so pointers from TakeItem stay
    // valid while a frame is collected.
    s.items.assign(kOverlayPoolSize, OverlayItem{});
    // Reserving here keeps the per-frame resizes in BuildOrder from allocating.
    s.keys.reserve(kOverlayPoolSize);
    s.order.reserve(kOverlayPoolSize);
    s.count = 0;
    s.refused = 0;
    s.orderValid = false;
    s.renderNext = s.batchEnd = 0;
    s.made = true;
}

// Returns the pool's memory and clears made, after which adds are refused and both passes find no
// items. InitOverlayPool can make the pool again.
void FreeOverlayPool() {
    OverlayState& s = State();
    s.items.clear();
    s.items.shrink_to_fit();
    s.keys.clear();
    s.order.clear();
    s.count = 0;
    s.made = false;
    s.orderValid = false;
}

// Starts a new frame. The old items are left in place, since TakeItem resets each one when it is
// reused.
void ResetOverlayList() {
    OverlayState& s = State();
    s.count = 0;
    s.orderValid = false;
    s.renderNext = s.batchEnd = 0;
}

int OverlayItemCount() { return State().count; }
int OverlayRefusedCount() { return State().refused; }

// The index counts in the order of adding, not of drawing; null when outside the present list. The
// item is overwritten once a later frame reuses its place.
const OverlayItem* OverlayItemAt(int index) {
    OverlayState& s = State();
    if (index < 0 || index >= s.count) return nullptr;
    return &s.items[static_cast<size_t>(index)];
}

// Sorts first if something was added since the last sort. The returned array holds until the next
// sort or until the pool is freed.
const int* OverlayDrawOrder(int* outCount) {
    BuildOrder();
    if (outCount != nullptr) *outCount = State().count;
    return State().order.data();
}

// --- adders --------------------------------------------------------------------------

namespace {

// A sprite frame item of the kind (plain or remapped), placed and clipped; null
// when the frame cannot be placed or the pool is full.
OverlayItem* AddFrameItem(int kind, int set, int frame, int depth, int x, int y, int drawMode, int parameter) {
    Rect clip;
    // The view test comes before the pool is touched, so frames out of view use up no items and do
    // not count as refused.
    if (!PlaceFrame(set, frame, x, y, &clip)) return nullptr;
    OverlayItem* item = TakeItem(kind, depth);
    if (item == nullptr) return nullptr;
    item->spriteSet = set;
    item->frame = static_cast<uint16_t>(frame);
    item->x = x;
    item->y = y;
    item->drawMode = drawMode;
    item->parameter = parameter;
    item->clip = clip;
    return item;
}

}  // namespace

bool AddSpriteFrameItem(int set, int frame, int depth, int x, int y, int drawMode, int parameter) {
    return AddFrameItem(kOverlaySpriteFrame, set, frame, depth, x, y, drawMode, parameter) != nullptr;
}

// The outline colour travels in the parameter field and is drawn in by RenderIntoCell. Frames of a
// set other than 0 are accepted into the pool, but both drawing passes pass them over.
bool AddRemappedFrameItem(int set, int frame, int depth, int x, int y, int drawMode, int outlineColour, int remap) {
    OverlayItem* item = AddFrameItem(kOverlayRemappedFrame, set, frame, depth, x, y, drawMode, outlineColour);
    if (item == nullptr) return false;
    item->remap = remap;
    return true;
}

// No view test is made here; DrawMovingLine rejects lines outside the view. The depth has no
// effect on when the line appears, because moving lines have a step of their own in the lower
// pass.
bool AddMovingLineItem(const MovingObject& object) {
    OverlayItem* item = TakeItem(kOverlayMovingLine, 4);
    if (item == nullptr) return false;
    item->x = object.x;
    item->y = object.y;
    item->endX = object.x + object.dx;
    item->endY = object.y + object.dy;
    item->lineStyle = object.lineStyle;
    item->colour = object.colour;
    // The end may lie left of or above the start, so the corners are sorted: from (100, 50) by
    // (-30, 10) gives (70, 50, 100, 60).
    item->clip = Rect{std::min(item->x, item->endX), std::min(item->y, item->endY),
                      std::max(item->x, item->endX), std::max(item->y, item->endY)};
    return true;
}

bool AddTextItem(int depth, int x, int y, const char* text, int textSize, int colour) {
    // Only the label's point is tested: a label starting just left of the view is dropped even if
    // its text would reach inside.
    if (text == nullptr || !InsideEdgesIncluded(ViewMapRect(), x, y)) return false;
    OverlayItem* item = TakeItem(kOverlayText, depth);
    if (item == nullptr) return false;
    item->x = x;
    item->y = y;
    // The text is copied, so the caller's buffer may go away after the call. Text too long for the
    // item's buffer is cut and still ends in a zero.
    std::snprintf(item->text, sizeof item->text, "%s", text);
    item->textSize = static_cast<int16_t>(textSize);
    item->colour = colour;
    // A fixed box of 50 by 20, not the measured size of the text.
    item->clip = Rect{x, y - 20, x + 50, y};
    return true;
}

bool AddRotatedPictureItem(RotatedSprite* picture, int depth, int x, int y, float angle, int drawMode, int alpha) {
    if (picture == nullptr) return false;
    Rect bounds;
    RotatedSprite::GetBounds(&bounds, picture);
    const Rect placed{bounds.left + x, bounds.top + y, bounds.right + x, bounds.bottom + y};
    if (!Meets(placed, ViewMapRect())) return false;
    OverlayItem* item = TakeItem(kOverlayRotatedPicture, depth);
    if (item == nullptr) return false;
    // The angle lives on the shared picture, not in the item. Adding the same picture twice in one
    // frame would leave both items with the later angle.
    picture->angle = angle;
    // The item keeps the bare pointer, so the picture must outlive both drawing passes of the
    // frame.
    item->picture = picture;
    item->x = x;
    item->y = y;
    item->drawMode = drawMode;
    item->parameter = alpha;
    item->clip = placed;
    return true;
}

bool AddGadgetPictureItem(int imageSet, int frame, int depth, int x, int y, int alpha) {
    if (!InsideEdgesIncluded(ViewMapRect(), x, y)) return false;
    OverlayItem* item = TakeItem(kOverlayGadgetPicture, depth);
    if (item == nullptr) return false;
    item->spriteSet = imageSet;
    item->frame = static_cast<uint16_t>(frame);
    // The point is converted now and not at drawing time, so the view must not scroll between this
    // add and the drawing. The clip below stays in map coordinates.
    ToScreen(x, y, &item->x, &item->y);
    item->parameter = alpha;
    item->clip = Rect{x, y, x, y};
    return true;
}

bool AddBarItem(int colour, int value, int depth, int x, int y, int alpha) {
    if (!InsideEdgesIncluded(ViewMapRect(), x, y)) return false;
    OverlayItem* item = TakeItem(kOverlayBar, depth);
    if (item == nullptr) return false;
    // The palette colour goes into colourOrFrame, which DrawBar turns into a picture frame; the
    // field named colour holds the value instead.
    item->colourOrFrame = static_cast<int16_t>(colour);
    item->colour = value;
    item->x = x;
    item->y = y;
    item->parameter = alpha;
    item->clip = Rect{x, y, x + 17, y + 17};
    return true;
}

bool AddMarkerItem(bool firstSet, int x, int y, int frame) {
    OverlayItem* item = TakeItem(kOverlayMarker, 0);
    if (item == nullptr) return false;
    // The atlas cell field doubles as the set flag for markers, which have no cell. DrawMarker
    // reads it back.
    item->atlasCellOrFlag = firstSet ? 1 : 0;
    item->x = x;
    item->y = y;
    item->colourOrFrame = static_cast<int16_t>(frame);
    return true;
}

// Adds two frames meant to be drawn merged. The lower pass merges them only if the second comes
// directly after the first in the drawing order and its set number is one higher. Equal depths
// ensure the first condition, since the two are inserted one after the other.
bool AddSpritePairItems(int set, int frame, int depth, int x, int y, int drawMode, int secondSet, int secondFrame,
                        int secondDepth, int secondX, int secondY, int secondDrawMode, int flag) {
    Rect clip;
    if (!PlaceFrame(set, frame, x, y, &clip)) return false;
    OverlayItem* item = TakeItem(kOverlayPairFirst, depth);
    if (item == nullptr) return false;
    item->spriteSet = set;
    item->frame = static_cast<uint16_t>(frame);
    item->x = x;
    item->y = y;
    item->drawMode = drawMode;
    item->parameter = 0;
    item->colourOrFrame = static_cast<int16_t>(flag);
    item->clip = clip;
    // The second frame may be refused, for lying outside the view or for want of room; the first
    // is then drawn alone. The return value speaks for the first frame only.
    AddSpriteFrameItem(secondSet, secondFrame, secondDepth, secondX, secondY, secondDrawMode, 0);
    return true;
}

// --- sprite objects ------------------------------------------------------------------

// --- vehicle objects -------------------------------------------------------------------

namespace {

constexpr int kMuzzleBlastEffect = 42;
constexpr int kDustEffect = 41;
constexpr int kBigGunValue = 75;        // a main gun's value I above this shows the muzzle blast
constexpr int kHeadingHoldUnits = 7;    // the hull turner counts as on the vehicle's heading within this
constexpr int kHeadingHoldChanges = 2;  // moves seen off the heading before it is taken at once
// The sprite frames lie lowest, the first rotated picture above them and the second on top, so a
// turret covers its hull.
constexpr int kShadowDepth = 2;
constexpr int kFirstPictureDepth = 3;
constexpr int kSecondPictureDepth = 4;

// The vehicle type names a main gun (mount and gun) whose weapon type's value
// I (weapons.txt column 71) is above 75.
bool HasBigMainGun(const BattleVehicle& v) {
    const VehicleTypeRecord* type = VehicleTypeOf(v);
    // Tested before the mount and gun indices are used below, since a type without a main gun has
    // none to look up.
    if (type == nullptr || !VehicleHasMainGun(*type)) return false;
    const int weapon = type->mount[type->bestMount].gun[type->bestGun];
    return weapon >= 0 && weapon < WeaponTypeCount() && WeaponTypeAt(weapon).valueI > kBigGunValue;
}

void StartEffect(int kind, int x, int y) {
    if (EffectManager* effects = BattleEffects()) effects->Spawn(kind, x, y, ViewBattleClock(), -1);
}

// The hull turner keeps to the vehicle's hull heading: near it, the point is
// remembered; off it while not turning, an undamaged vehicle that moved in
// both x and y twice takes the vehicle's heading at once.
void HoldHullHeading(const SpriteObject& object, const BattleVehicle& v) {
    HeadingTurner* hull = HullTurner(object);
    if (hull == nullptr) return;
    // Headings are taken modulo 128, so 130 and 2 mean the same direction.
    const int heading = v.mount[0].facing & 127;
    int next = 0;
    if (StepFacingToward(hull->heading & 127, heading, &next) <= kHeadingHoldUnits) {
        hull->holdX = object.x;
        hull->holdY = object.y;
        hull->holdChanges = 0;
    } else if (!hull->IsTurning() && v.damage < kDamageImmobilised && object.x != hull->holdX &&
               object.y != hull->holdY) {
        // The remembered point is not moved here, so a call counts whenever the object is away
        // from that point in both x and y, not just when it has moved since the last call. The
        // second such call sets the heading.
        if (++hull->holdChanges >= kHeadingHoldChanges) {
            hull->holdChanges = 0;
            hull->heading = heading;
        }
    }
}

// A dust cloud at the dust point of a vehicle that drives, at most one per
// 40..51 tenths; the next time is drawn from the view's generator.
void RaiseDust(const SpriteObject& object, const BattleVehicle& v, VehicleSpriteEntry& entry) {
    const int32_t now = ViewBattleClock();
    const VehicleTypeRecord* type = VehicleTypeOf(v);
    // Movement states 0 and 2 do not count as driving.
    const bool drives = v.movementState != 0 && v.movementState != 2;
    // A next time of 0 means ready. The other conditions are tested only then, so a vehicle that
    // cannot raise dust now stays ready and does so on the first call that allows it.
    if (entry.nextDustTime == 0 && v.damage < kDamageImmobilised && CurrentBattleUnits().battle.battlePhase &&
        drives && type != nullptr && v.speed <= 3 * type->speed && !IsCrewedGunTeam(v)) {
        int point[2] = {0, 0};
        VehicleDustPoint(object, point);
        StartEffect(kDustEffect, point[0], point[1]);
        // The random part is 0 to 11 tenths. At clock 1000 with a draw of 5 the next time is 1045.
        entry.nextDustTime = now + 40 + TheViewRandom().Next() % 12;
    } else if (entry.nextDustTime < now) {
        // Past its time, the entry is only made ready; the cloud comes on a later call. With 1045
        // stored, a call at 1046 clears it and the call after that may raise dust.
        entry.nextDustTime = 0;
    }
}

}  // namespace

// Adds a vehicle's sprite frames, hull and turret, and also advances its heading hold, dust and
// muzzle blast. Calling it more than once per frame would run those faster. An object without a
// vehicle is allowed and uses its own stored angles.
void AddVehicleObjectItems(const SpriteObject& object, int drawMode) {
    const BattleVehicle* v = object.vehicle;
    VehicleSpriteEntry* entry = v != nullptr ? FindVehicleSpriteEntry(object) : nullptr;
    if (v != nullptr) {
        if (entry != nullptr && entry->fired && !IsCrewedGunTeam(*v) && HasBigMainGun(*v)) {
            // Cleared before returning, so the blast starts once per shot. The return leaves the
            // vehicle out of this one frame; the next call adds it as usual.
            entry->fired = false;
            StartEffect(kMuzzleBlastEffect, object.x, object.y);
            return;
        }
        HoldHullHeading(object, *v);
        if (entry != nullptr) RaiseDust(object, *v, *entry);
    }
    if (object.secondSpriteSet != 0 && object.secondFrame != kNoSpriteFrame) {
        // Both frames go in at the same depth, one after the other, which lets the lower pass find
        // them side by side and merge them.
        AddSpritePairItems(object.spriteSet, object.frame, kShadowDepth, object.x, object.y, drawMode,
                           object.secondSpriteSet, object.secondFrame, kShadowDepth, object.secondX, object.secondY,
                           drawMode, 0);
    } else {
        AddSpriteFrameItem(object.spriteSet, object.frame, kShadowDepth, object.x, object.y, drawMode, kNoOutline);
    }
    float first = object.hullAngle, second = object.turretAngle;
    // Replaces the object's stored angles with those worked out for the vehicle.
    if (v != nullptr) VehiclePictureAngles(object, &first, &second);
    // Either picture may be null; the adder then does nothing.
    AddRotatedPictureItem(object.hullPicture, kFirstPictureDepth, object.x, object.y, first, drawMode, 255);
    AddRotatedPictureItem(object.turretPicture, kSecondPictureDepth, object.x, object.y, second, drawMode, 255);
}

void AddSpriteObjectItems(const SpriteObject& object, int drawMode) {
    switch (object.kind) {
    case kSpriteKindPlain:
        AddSpriteFrameItem(object.spriteSet, object.frame, object.depthClass, object.x, object.y, drawMode,
                           GetOutlineColour(object));
        break;
    case kSpriteKindThreeFrame:
        // The three frames share one point and are stacked by depth: the third lowest at 3, the
        // first at 4, the second on top at 6. A frame number that is not valid is dropped by the
        // adder without affecting the others.
        AddSpriteFrameItem(object.spriteSet, object.frame, 4, object.x, object.y, drawMode, kNoOutline);
        AddSpriteFrameItem(object.spriteSet, object.secondFrame, 6, object.x, object.y, drawMode, kNoOutline);
        AddSpriteFrameItem(object.spriteSet, object.thirdFrame, 3, object.x, object.y, drawMode, kNoOutline);
        break;
    case kSpriteKindRotated:
        AddSpriteFrameItem(object.spriteSet, object.frame, 3, object.x, object.y, drawMode, kNoOutline);
        AddRotatedPictureItem(object.hullPicture, object.depthClass, object.x, object.y, object.hullAngle, drawMode, 255);
        break;
    case kSpriteKindVehicle: AddVehicleObjectItems(object, drawMode); break;
    default: break;
    }
}

void AddSpriteObjectOverlay(const SpriteObject& object) {
    // A highlighted object is drawn with mode 1, which ModeColour makes half transparent.
    AddSpriteObjectItems(object, (object.flags & kSpriteFlagHighlighted) != 0 ? 1 : 0);
}

// Takes the same place and depth as a plain object, but goes through the atlas, so the soldier's
// colours can be remapped and the outline drawn in.
bool AddSoldierFrameItem(const SpriteObject& object, int drawMode, int remap) {
    return AddRemappedFrameItem(object.spriteSet, object.frame, object.depthClass, object.x, object.y, drawMode,
                                GetOutlineColour(object), remap);
}

// --- colours -------------------------------------------------------------------------

namespace {
// A hook that is not installed counts as a no: no team is selected and the sides are not swapped.
OverlayHooks gHooks;

bool IsSelectedTeam(const BattleTeam* team) { return gHooks.isTeamSelected != nullptr && gHooks.isTeamSelected(team); }

int CommandColour(int command) {
    switch (command) {
    case 0: return 255;
    case 1: return 24;
    case 2: return 40;
    case 3: return 56;
    // Negative commands share the colour of command 0; those above 3 get 88.
    default: return command < 0 ? 255 : 88;
    }
}

int ControlValueOfTeam(const BattleTeam& team) {
    const ControlCell* cell = ControlCellOfTile(team.tile);
    // The mask keeps the index at 0 or 1, whatever the local side holds.
    const int side = CurrentBattleUnits().battle.localSide & 1;
    // A team on a tile without a control cell counts as having no threat, which gives the highest
    // value, 512.
    return ControlIndicatorValue(cell != nullptr ? cell->threat[side] : 0);
}

}  // namespace

// The palette index of an indicator type for the team, through the soldier when given.
int IndicatorColourIndex(int type, const BattleTeam& team, const BattleSoldier* soldier) {
    // Types 2, 5, 7 and 8 show the soldier's own value when one is given and the team's otherwise.
    // Types 1, 3, 4 and 6 show the team's value either way, and type 9 gives a soldier a fixed
    // 255.
    switch (type) {
    case 1: return ValueColourIndex(team.firepower);
    case 2: return ValueColourIndex(soldier != nullptr ? soldier->data.experience : team.averageExperience);
    case 3: return ValueColourIndex(team.averageMorale);
    case 4: return ValueColourIndex(ControlValueOfTeam(team));
    // Fatigue is turned round so that a rested man scores high like the other values: a fatigue of
    // 112 gives 400.
    case 5: return ValueColourIndex(512 - (soldier != nullptr ? soldier->fatigue : team.averageFatigue));
    case 6: return CommandColour(team.commandInForce);
    case 7: return ValueColourIndex(soldier != nullptr ? GetHealthStateValue(*soldier) : GetTeamManningValue(team));
    case 8:
        return ValueColourIndex(soldier != nullptr ? GetSoldierFacingProtection(*soldier)
                                                   : GetTeamFacingProtection(team));
    case 9: return soldier != nullptr ? 255 : ValueColourIndex(team.teamMorale);
    default: return 255;
    }
}

void InstallOverlayHooks(const OverlayHooks& hooks) {
    // A null entry keeps the hook installed before, so the hooks can be installed in separate
    // calls. ResetOverlayHooks is the way to remove them.
    if (hooks.isTeamSelected != nullptr) gHooks.isTeamSelected = hooks.isTeamSelected;
    if (hooks.sidesSwapped != nullptr) gHooks.sidesSwapped = hooks.sidesSwapped;
}

void ResetOverlayHooks() { gHooks = OverlayHooks{}; }
const OverlayHooks& OverlayHooksInForce() { return gHooks; }

// The order of the tests is the priority: the team under the pointer, then selected or grouped
// teams, then the indicator setting. The first two therefore show even with the setting at 0 and
// for teams of either side.
uint16_t GetOutlineColour(const SpriteObject& object) {
    const BattleSoldier* soldier = object.soldier;
    if (soldier == nullptr || soldier->health > 3) return kNoOutline;
    const BattleTeam* team = FindTeam(soldier->side, soldier->team);
    if (team == nullptr) return kNoOutline;
    if (team == ViewTeamUnderPointer()) return GetPaletteColor16(0);
    if (ViewIsTeamSelectedOrGrouped(team)) return GetPaletteColor16(189);
    const int type = GetSetting(kSetOutlineType);
    // Teams of the other side get an indicator outline only with type 9.
    if (type == 0 || (team->side != CurrentBattleUnits().battle.localSide && type != 9)) return kNoOutline;
    uint16_t sent = 0;
    // A colour supplied by the network hook takes the place of the one computed here.
    if (ViewNet().JoinerOutlineColour(soldier->side, object.index, &sent)) return sent;
    return static_cast<uint16_t>(GetIndicatorColour(*team, &object, -1));
}

// The row chooses both the setting and the form of the result. Row 0 and above uses the bar
// setting and returns a palette index. Row -1 returns a 16-bit colour, and other negative rows
// return an index; both use the outline setting when an object is given and the bar setting
// otherwise.
int GetIndicatorColour(const BattleTeam& team, const SpriteObject* object, int row) {
    int type = 0;
    if (row >= 0) {
        type = GetSetting(kSetBarType);
    } else {
        type = GetSetting(object != nullptr ? kSetOutlineType : kSetBarType);
    }
    const int index = IndicatorColourIndex(type, team, object != nullptr ? object->soldier : nullptr);
    return row == -1 ? GetPaletteColor16(static_cast<uint8_t>(index)) : index;
}

// More threat gives a lower value: 0 gives 512, 100 gives 312, and from 256 on it stays at 1.
int ControlIndicatorValue(int threat) { return 512 - std::min(2 * threat, 511); }

void AddTeamIndicators() {
    if (GetSetting(kSetBarType) == 0) return;
    BattleUnits& units = CurrentBattleUnits();
    const int side = units.battle.localSide;
    if (side != 0 && side != 1) return;
    SideUnits& own = units.sides[side];
    // Bounded by the real size of the list as well, so a larger count in use cannot read past its
    // end.
    const int teams = std::min<int>(own.teamsInUse, static_cast<int>(own.teams.size()));
    for (int i = 0; i < teams; ++i) {
        const BattleTeam& team = own.teams[static_cast<size_t>(i)];
        if (!IsTeamInPlay(team)) continue;
        Rect box{0, 0, 16, 16};
        PlaceTeamIndicator(team, &box);
        const int alpha = IsSelectedTeam(&team) ? 255 : 192;
        int colour = 0;
        // Row -2 asks for a palette index, which BarFrame needs; -1 would return a 16-bit colour.
        // The hook's colour, when there is one, is used instead.
        if (!ViewNet().JoinerBarColour(team.side, team.id, &colour)) colour = GetIndicatorColour(team, nullptr, -2);
        AddGadgetPictureItem(88, GetTeamIconIndex(&team, false), 9, box.left, box.top, alpha);
        // The bar starts at the icon box's lower edge, so the two sit one below the other.
        AddBarItem(colour, 255, 9, box.left, box.bottom, alpha);
    }
}

// --- drawing -------------------------------------------------------------------------

void DrawOverlayLowerPass(int layer) {
    (void)layer;
    BuildOrder();
    OverlayState& s = State();
    // Starts the batches over, because the atlas may still hold cells of the last frame. The upper
    // pass relies on this reset and does none itself.
    s.renderNext = s.batchEnd = 0;
    const int n = s.count;
    const auto at = [&](int i) -> OverlayItem& { return s.items[static_cast<size_t>(s.order[static_cast<size_t>(i)])]; };
    // Step 1: the first batch of remapped frames.
    RenderNextBatch();
    // Step 2: below the upper depth, in list order.
    for (int i = 0; i < n; ++i) {
        const OverlayItem& item = at(i);
        // The items are sorted by depth, so the first one at the upper depth ends the step.
        if (item.depth >= kOverlayUpperDepth) break;
        switch (item.kind) {
        case kOverlayText:
            // Labels of depth 0 wait for step 6, where they come out above the gadget pictures,
            // bars and markers.
            if (item.depth != 0) DrawTextLabel(item);
            break;
        case kOverlayRotatedPicture: DrawRotatedPicture(item); break;
        case kOverlayRemappedFrame:
            if (item.spriteSet == 0) DrawRemappedFrame(i);
            break;
        case kOverlayPairFirst:
            // For a first frame of set 5 the next item must be a plain frame of set 6.
            if (i + 1 < n && at(i + 1).kind == kOverlaySpriteFrame && at(i + 1).spriteSet == item.spriteSet + 1) {
                DrawMergedPair(item, at(i + 1));
                // Skips the second frame, which the merged call has already drawn; without this it
                // would be drawn twice.
                ++i;
            } else {
                DrawSpriteFrame(item);
            }
            break;
        case kOverlaySpriteFrame: DrawSpriteFrame(item); break;
        // The remaining kinds have steps of their own below.
        default: break;
        }
    }
    // Step 3: the bridge girders of the current map (the strategic screen's hook).
    ViewDrawBridgeGirders();
    // Step 4: gadget pictures and indicator bars of any depth.
    for (int i = 0; i < n; ++i) {
        const OverlayItem& item = at(i);
        if (item.kind == kOverlayGadgetPicture) DrawGadgetPicture(item);
        else if (item.kind == kOverlayBar) DrawBar(item);
    }
    // Step 5: order markers.
    for (int i = 0; i < n; ++i)
        if (at(i).kind == kOverlayMarker) DrawMarker(at(i));
    // Step 6: labels of depth 0.
    for (int i = 0; i < n; ++i)
        if (at(i).kind == kOverlayText && at(i).depth == 0) DrawTextLabel(at(i));
    // Step 7: moving lines.
    for (int i = 0; i < n; ++i)
        if (at(i).kind == kOverlayMovingLine) DrawMovingLine(at(i));
}

void DrawOverlayUpperPass(int layer) {
    (void)layer;
    // Must follow the lower pass with no adds in between. An add would sort the items anew and
    // shift their positions, while the batch positions carried over still refer to the old order.
    BuildOrder();
    OverlayState& s = State();
    const int n = s.count;
    for (int i = 0; i < n; ++i) {
        const OverlayItem& item = s.items[static_cast<size_t>(s.order[static_cast<size_t>(i)])];
        // Of the items at the upper depth, this pass draws sprite frames, rotated pictures and
        // atlas frames. The lower pass stops its labels before that depth, so a label has to be
        // added below it to appear.
        if (item.depth < kOverlayUpperDepth) continue;
        if (item.kind == kOverlaySpriteFrame) DrawSpriteFrame(item);
        else if (item.kind == kOverlayRotatedPicture) DrawRotatedPicture(item);
        else if (IsAtlasItem(item)) DrawRemappedFrame(i);
    }
}

int ForceBarShare(int current, int start) {
    // Without a starting strength there is no share to show; -1 tells DrawTimeBars to leave the
    // bar out.
    if (start <= 0) return -1;
    // Multiplied in 64 bits, because 100 times the strength could overflow an int. 150 of 200
    // gives 75; 250 of 200 gives 125, which is clamped to 100.
    const long long p = static_cast<long long>(current) * 100 / start;
    return static_cast<int>(std::clamp<long long>(p, 0, 100));
}

// Rounds down, so a small share can leave no column at all: 1 percent of 60 columns gives 0.
int ForceBarColumns(int width, int share) { return share <= 0 || width <= 0 ? 0 : width * share / 100; }

void FormatTimeLeft(int32_t tenths, char* out, int size) {
    if (out == nullptr || size <= 0) return;
    // Time already run out shows as 00:00.
    if (tenths < 0) tenths = 0;
    // There are 600 tenths in a minute: 754 gives 01:15. Minutes are not wrapped into hours, so
    // 72000 gives 120:00.
    std::snprintf(out, static_cast<size_t>(size), "%02d:%02d", tenths / 600, tenths / 10 % 60);
}

namespace {
// Written by DrawTimeBars while a lesson runs and kept afterwards, so it describes the caption as
// last drawn.
Rect gLessonCaption;

// One force bar: the first columns of its picture at the left end of the
// left place, or at the right end of the right place.
void DrawForceBar(int picture, int share, bool leftPlace, int placeX, int placeY) {
    Rect frame;
    GetGadgetFrameRect(picture, &frame, 0);
    const int width = RectWidth(frame);
    const int columns = ForceBarColumns(width, share);
    if (columns <= 0) return;
    // In the right place the bar is pushed against the right end: with 49 of 98 columns at placeX
    // 155 it starts at 204. The source part begins at column 0 in both places.
    const int x = leftPlace ? placeX : placeX + width - columns;
    DrawGadgetImagePart(nullptr, picture, Rect{0, 0, columns, RectHeight(frame)}, x, placeY, 0, true);
}
}  // namespace

Rect LessonCaptionRect() { return gLessonCaption; }

Rect TimeBarsRect() {
    if (ViewLessonRunning()) return gLessonCaption;
    if (!GetSettingBool(kSetShowTimer)) return Rect{};
    const ViewState& view = GetViewState();
    Rect panel;
    GetGadgetFrameRect(10, &panel, 0);
    // Worked out the same way as in DrawTimeBars; the two must be changed together, or this
    // rectangle no longer matches the panel on screen.
    const int left = (view.screen.left + view.screen.right - RectWidth(panel)) / 2;
    const int top = view.screen.top + 16;
    return Rect{left, top, left + RectWidth(panel), top + RectHeight(panel)};
}

void DrawTimeBars() {
    const ViewState& view = GetViewState();
    if (ViewLessonRunning()) {
        const std::string text = HasStringRef(2058) ? GetStringRef(2058) : std::string();
        const Rect& r = view.viewScreen;
        const int centre = (r.left + r.right) / 2;
        const int x = CentredTextX(text.c_str(), 18, true, centre);
        // The width follows from the centring: with the centre at 500 and x at 440 the caption is
        // 120 wide and ends at 560.
        gLessonCaption = Rect{x, r.top + 8, x + 2 * (centre - x), r.top + 28};
        // The shadowed caption of the message log's drawers: palette colour 255
        // at the place, then the text in colour 24 one pixel up and left.
        const Rect shadow{x, r.top + 8, view.screen.right, view.screen.bottom};
        const Rect place{x - 1, r.top + 7, view.screen.right, view.screen.bottom};
        DrawFontText(shadow, GetPaletteColor(255, 255), text.c_str(), -1, 18, true, nullptr, false, 0);
        DrawFontText(place, GetPaletteColor(24, 255), text.c_str(), -1, 18, true, nullptr, false, 0);
        return;
    }
    if (!GetSettingBool(kSetShowTimer)) return;
    Rect panel;
    GetGadgetFrameRect(10, &panel, 0);
    const int left = (view.screen.left + view.screen.right - RectWidth(panel)) / 2;
    const int top = view.screen.top + 16;
    DrawGadgetImage(nullptr, 10, left, top, 0, true);
    const GameState* gs = GameStateHolder::Current();
    // The panel is already drawn at this point; without a game state it stays without bars and
    // time.
    if (gs == nullptr) return;
    const bool swapped = gHooks.sidesSwapped != nullptr && gHooks.sidesSwapped();
    const BattleUnits& units = CurrentBattleUnits();
    for (int side = 0; side < 2; ++side) {
        const int share = ForceBarShare(units.sides[side].moraleBaseline, gs->battle.startStrength[side]);
        if (share < 0) continue;
        // Side 0 is on the left unless the sides are swapped. The picture stays with the side, 7
        // for side 0 and 8 for side 1; only the place changes.
        const bool leftPlace = (side == 0) != swapped;
        DrawForceBar(side == 0 ? 7 : 8, share, leftPlace, left + (leftPlace ? 27 : 155), top + 21);
    }
    const GameOptionBlock& o = gs->campaign.params.options;
    if (o.endTimer != 0) {
        char text[16];
        // The clock may pass the timer's value; FormatTimeLeft turns the negative rest into zero.
        FormatTimeLeft(o.timerValue - ViewBattleClock(), text, sizeof text);
        DrawFontText(Rect{left + 124, top + 1, left + 180, top + 15}, GetPaletteColor(249, 255), text, -1, 10, false,
                     nullptr, false, kDtCenter | kDtVCenter | kDtSingleLine);
    }
}
