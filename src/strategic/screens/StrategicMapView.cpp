/*
 * Keeps a window (viewRect_) onto the larger strategic map picture and draws it, with all map
 * items, at a fixed place on the screen (screenMapRect_). Build loads the picture and makes tiles,
 * arrows and holder marks from the layout; RebuildIcons then sets their state and makes the icons
 * from the model's nodes, and must run again when the nodes or the shown turn change. Item
 * rectangles are in map-picture pixels, and DrawItem alone clips and shifts them to the screen.
 * Scrolling moves only viewRect_, which is kept inside the picture. Edge scrolling needs
 * LayoutEdgeScroll first and then repeated EdgeScroll calls with the pointer's position.
 */
#include "strategic/screens/StrategicMapView.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "battle/view/BattleView.h"
#include "battle/view/ViewState.h"
#include "battle/view/controls/PointerModes.h"
#include "state/GameState.h"
#include "strategic/StrategicLinks.h"
#include "strategic/StrategicMap.h"
#include "strategic/StrategicNode.h"
#include "strategic/screens/StrategicScreen.h"
#include "core/InputState.h"
#include "core/Settings.h"
#include "gfx/GraphicsPort.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "ui/Gadget.h"
#include "ui/GadgetBank.h"
#include "ui/GadgetSet.h"
#include "ui/LineDrawing.h"
#include "ui/PointerMode.h"
#include "ui/Popups.h"
#include "ui/StatusBanner.h"
#include "ui/UiHooks.h"
#include "ui/ScreenManager.h"

namespace {
// Width in pixels of the strips along the view's edges, and of the strips beside panels that cover
// an edge.
constexpr int kEdgeThickness = 32;
// Time from the start of edge scrolling to its first step, so that a short rest at the edge does
// not move the map.
constexpr uint32_t kEdgeDelayMs = 250;
// Least time between two steps, so at most 40 steps a second.
constexpr uint32_t kEdgeIntervalMs = 25;

// Pictures of the icons.
constexpr int kBGIconBase = 833;
constexpr int kGarrisonSide0 = 897;
constexpr int kGarrisonSide1 = 898;
constexpr int kBridgeIcon = 906;
// Frame 0 marks the battle that comes next, 1 a pending one and 2 a map already fought over.
constexpr int kBattleMarker = 247;
// The frame is the BG's turn value, 0 to 2.
constexpr int kResultMarker = 246;
constexpr int kHomeFlag = 245;

// The colours of a move arrow seen from outside the local side's moves.
constexpr uint32_t kArrowOtherFirst = 0x408080FF;
constexpr uint32_t kArrowOtherSecond = 0xC08080C0;

// Rectangles that only touch share no pixel and count as apart. On false *out is left unwritten;
// out may be null when only the answer matters.
bool Intersect(const Rect& a, const Rect& b, Rect* out) {
    const Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
    if (r.left >= r.right || r.top >= r.bottom) return false;
    if (out != nullptr) *out = r;
    return true;
}

// Turns position and size into a left, top, right, bottom rectangle; the state fields keep
// MapViewItem's initial values.
MapViewItem ItemOf(const LayoutEntry& e) {
    MapViewItem item;
    item.imageSet = e.imageSet;
    item.rect = Rect{e.x, e.y, e.x + e.width, e.y + e.height};
    return item;
}

// Not owned. The view's destructor clears it, so it does not outlive the view it points to.
StrategicMapView* gActiveView = nullptr;

// Keeps a span [low, low + size) inside [0, limit): the upper bound first,
// then at least 0, so a span wider than the limit stays at 0.
int32_t Inside(int32_t low, int32_t size, int32_t limit) {
    // With size 800 and limit 1500, a low of 900 becomes 700. With limit 600 it becomes -200 first
    // and then 0.
    if (low + size > limit) low = limit - size;
    return low < 0 ? 0 : low;
}
}  // namespace

// The result is both the tile's picture frame and its state. An owner outside the four cases gives
// kTileFrameDisabled, on which RebuildIcons leaves the tile disabled and the map without icons.
int TileFrameOfOwner(int owner) {
    switch (owner) {
        case 0: return 3;
        case 1: return 2;
        case 2: return 1;
        case 255: return 0;
        default: return kTileFrameDisabled;
    }
}

// Picks the tint for one tile: the disabled tint first, then the highlight, then a fallback that
// depends on the side byte. A disabled tile therefore ignores its highlight. A frame out of range
// returns false and leaves *colour unwritten.
bool TileColour(int frame, bool highlighted, int sideByte, const StrategicTints& tints, uint32_t* colour) {
    if (frame < 0 || frame > kTileFrameDisabled) return false;
    const uint32_t fallback = sideByte == 0 ? kTileFaintShade : kTintNone;
    uint32_t c = frame == kTileFrameDisabled ? tints.disabled : (highlighted ? tints.highlight : fallback);
    // A campaign tint equal to kTintNone sets no colour, so a highlighted tile with such a tint
    // looks like a plain one.
    if (c == kTintNone) c = fallback;
    *colour = c;
    return true;
}

// Kinds 1..6 and 7..12 share the same six shapes, numbered 0..5 in d; the second range only
// changes the colours. Kind 5 gives d = 4, so frame 1 in the axis tint. Kind 9 gives d = 2, so
// both frames in the colour of its copy.
ArrowDraw ArrowDrawOf(int c, int copy, bool highlighted, const StrategicTints& tints) {
    ArrowDraw out;
    if (c == 0) return out;
    const int d = c >= 1 && c <= 6 ? c - 1 : c - 7;
    if (d < 0 || d > 5) return out;
    // The value is a bit mask: bit 0 asks for picture frame 0 and bit 1 for frame 1, so 3 draws
    // both.
    if (d == 1 || d == 4) out.frames = 2;
    else if (d == 2 || d == 5) out.frames = 3;
    else out.frames = 1;
    // The highlight is tested first and so wins over the colours of either range.
    if (highlighted) out.colour = tints.highlight;
    else if (c >= 7) out.colour = copy == 0 ? kArrowOtherFirst : kArrowOtherSecond;
    else out.colour = d >= 3 ? tints.axis : tints.allied;
    return out;
}

// --- EdgeScrollZones ------------------------------------------------------------------------

void EdgeScrollZones::Layout(const Rect& view, const Rect& picture, int thickness, uint32_t delayMs,
                             uint32_t intervalMs, const std::vector<Rect>& excluded) {
    // A scroll in progress ends here, since its direction was found with the old zones.
    Reset();
    delay_ = delayMs;
    interval_ = intervalMs;
    for (auto& z : zones_) z.clear();
    // The strips overlap at the corners, where two edges answer together and the view scrolls
    // diagonally.
    zones_[kLeft].push_back(Rect{view.left, view.top, view.left + thickness, view.bottom});
    zones_[kTop].push_back(Rect{view.left, view.top, view.right, view.top + thickness});
    zones_[kRight].push_back(Rect{view.right - thickness, view.top, view.right, view.bottom});
    zones_[kBottom].push_back(Rect{view.left, view.bottom - thickness, view.right, view.bottom});
    // Each edge holds at most kMaxZones rectangles, its main strip included; further ones and
    // empty ones are dropped.
    auto add = [&](int edge, const Rect& r) {
        if (zones_[edge].size() < static_cast<size_t>(kMaxZones) && r.left < r.right && r.top < r.bottom)
            zones_[edge].push_back(r);
    };
    // A panel that covers part of an edge gets a strip along its inner side, so the edge can still
    // be reached. For a view starting at (0, 0), a panel (0, 100, 50, 300) and thickness 32 add
    // the left zone (50, 100, 82, 300). One panel in a corner serves two edges.
    for (const Rect& e : excluded) {
        Rect in{};
        if (!Intersect(e, view, &in)) continue;
        if (e.left <= view.left) add(kLeft, Rect{in.right, in.top, in.right + thickness, in.bottom});
        if (e.right >= view.right) add(kRight, Rect{in.left - thickness, in.top, in.left, in.bottom});
        if (e.top <= view.top) add(kTop, Rect{in.left, in.bottom, in.right, in.bottom + thickness});
        if (e.bottom >= view.bottom) add(kBottom, Rect{in.left, in.top - thickness, in.right, in.top});
    }
    // The step grows with the hidden part of the picture: 500 hidden pixels give 500 / 200 + 1 =
    // 3. The 1 keeps the step from being 0 when fewer than 200 are hidden.
    stepX_ = (RectWidth(picture) - RectWidth(view)) / 200 + 1;
    stepY_ = (RectHeight(picture) - RectHeight(view)) / 200 + 1;
}

// Forgetting the last point matters as much as stopping the clock: the next Test in a zone then
// only records its point.
void EdgeScrollZones::Reset() {
    started_ = false;
    hasLast_ = false;
    startTime_ = lastStep_ = 0;
    dx_ = dy_ = 0;
}

// Returns true only when the pointer is in a zone and at the same point as on the call before. The
// first call at a point records it, the second starts the clock, and leaving the zones resets
// everything.
bool EdgeScrollZones::Test(int x, int y) {
    auto in = [&](int edge) {
        for (const Rect& r : zones_[edge])
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
        return false;
    };
    const bool left = in(kLeft), top = in(kTop), right = in(kRight), bottom = in(kBottom);
    if (!left && !top && !right && !bottom) {
        Reset();
        return false;
    }
    // Moving within the zones pauses the scroll for this call but leaves the clock running, so the
    // delay is not waited out again.
    if (!hasLast_ || x != lastX_ || y != lastY_) {
        hasLast_ = true;
        lastX_ = x;
        lastY_ = y;
        return false;
    }
    if (!started_) {
        started_ = true;
        startTime_ = lastStep_ = PlatformTicksMs();
    }
    // Opposite zones cancel: a point in both a left and a right zone gives 0 across.
    dx_ = (left ? -1 : 0) + (right ? 1 : 0);
    dy_ = (top ? -1 : 0) + (bottom ? 1 : 0);
    return true;
}

// Started at 1000 with the delay 250 and the interval 25, the first step comes at 1250 at the
// earliest and the next at 1275. The unsigned differences stay right when the tick count wraps. On
// false nothing is written.
bool EdgeScrollZones::Step(int* dx, int* dy) {
    if (!started_) return false;
    const uint32_t now = PlatformTicksMs();
    if (now - startTime_ < delay_ || now - lastStep_ < interval_) return false;
    lastStep_ = now;
    *dx = dx_ * stepX_;
    *dy = dy_ * stepY_;
    return true;
}

// --- StrategicMapView -----------------------------------------------------------------------

StrategicMapView::~StrategicMapView() {
    // Cleared before the lists go, so the free functions that scroll the active view cannot reach
    // a destroyed one.
    if (gActiveView == this) gActiveView = nullptr;
    Free();
}

// The view rectangle and picture size stay, which lets a rebuild keep the scroll position.
void StrategicMapView::Free() {
    DisposePortIfAny(picturePort_);
    picturePort_ = nullptr;
    tiles.clear();
    arrows.clear();
    holders.clear();
    icons.clear();
    layout_ = nullptr;
}

void StrategicMapView::Build(const StrategicScreenLayout& layout, StrategicMap* map, const StrategicViewTurn& turn,
                             int designLeft, int designTop) {
    Free();
    picturePort_ = LoadPictureToPort(kStrategicMapPicture, true);
    // If the picture does not load, it counts as exactly the size of the view, which leaves
    // nothing to scroll; the items are still built.
    int width = kStrategicViewWidth, height = kStrategicViewHeight;
    if (picturePort_ != nullptr) {
        const Rect bounds = picturePort_->portRect;
        width = RectWidth(bounds);
        height = RectHeight(bounds);
    }
    // Once per load of the bank: a tile drawn with a tint shows the tint in the map's shape.
    for (int i = 0; i < layout.tileCount; ++i) WhitenGadgetSet(kTileImageBase + i);
    // Set before BuildItems, which fits the view rectangle into this size.
    pictureWidth_ = width;
    pictureHeight_ = height;
    BuildItems(layout, map, turn, designLeft, designTop);
}

// Builds the same items for a given size without loading the picture or whitening the tile sets.
// picturePort_ stays null, so Draw puts no map picture under the items.
void StrategicMapView::BuildWithPictureSize(const StrategicScreenLayout& layout, StrategicMap* map,
                                            const StrategicViewTurn& turn, int designLeft, int designTop,
                                            int pictureWidth, int pictureHeight) {
    Free();
    pictureWidth_ = pictureWidth;
    pictureHeight_ = pictureHeight;
    BuildItems(layout, map, turn, designLeft, designTop);
}

void StrategicMapView::BuildItems(const StrategicScreenLayout& layout, StrategicMap* map,
                                  const StrategicViewTurn& turn, int designLeft, int designTop) {
    // Only a pointer is kept, and AddIcon and CentreOnMap read through it later. The layout must
    // therefore live until the next Free; the links and high-ground entries are copied.
    layout_ = &layout;
    designLeft_ = designLeft;
    designTop_ = designTop;
    screenMapRect_ = Rect{designLeft + kStrategicViewLeft, designTop + kStrategicViewTop,
                          designLeft + kStrategicViewLeft + kStrategicViewWidth,
                          designTop + kStrategicViewTop + kStrategicViewHeight};
    tints_ = StrategicTints{layout.tints[kTintDisabled], layout.tints[kTintAllied], layout.tints[kTintAxis],
                            layout.tints[kTintHighlight]};
    std::copy(std::begin(layout.links), std::end(layout.links), links_);
    std::copy(std::begin(layout.highGround), std::end(layout.highGround), highGround_);
    // The view rectangle may come from an earlier build with a larger picture, so it is fitted
    // again.
    KeepInside();

    tiles.clear();
    // The position in the list is the map number; RebuildIcons and TileAt rely on it.
    for (int i = 0; i < layout.tileCount; ++i) tiles.push_back(ItemOf(layout.tiles[i]));

    // Copy 1 of the arrows lies one slot step of the local side's BG icon away.
    connections_ = layout.arrowCount;
    const int bgEntry = turn.localSide == 1 ? kOffsetBGSide1 : kOffsetBGSide0;
    int32_t dx = 0, dy = 0;
    StrategicSlotStep(layout, bgEntry, &dx, &dy);
    // Copy 0 fills the first connections_ places and copy 1 the next. With 30 connections, place
    // 34 is the second copy of connection 4. RefreshMoveArrows and Draw depend on this order.
    arrows.clear();
    for (int copy = 0; copy < 2; ++copy)
        for (int i = 0; i < connections_; ++i) {
            MapViewItem a = ItemOf(layout.arrows[i]);
            if (copy == 1) a.rect = MovedRect(a.rect, dx, dy);
            arrows.push_back(a);
        }
    holders.clear();
    for (int i = 0; i < connections_; ++i) holders.push_back(ItemOf(layout.holders[i]));
    RebuildIcons(map, turn);
}

void StrategicMapView::RebuildIcons(StrategicMap* map, const StrategicViewTurn& turn) {
    // Every tile starts disabled, so a map without a node, or with an owner value unknown to the
    // table, stays that way.
    for (MapViewItem& t : tiles) {
        t.frame = kTileFrameDisabled;
        t.enabled = false;
    }
    // The icons are made again from the nodes (the list holds nothing else).
    icons.clear();
    if (map != nullptr)
        for (const auto& node : map->Nodes()) {
            const int m = node->mapIndex;
            if (m >= static_cast<int>(tiles.size())) continue;
            const int frame = TileFrameOfOwner(node->owner);
            tiles[static_cast<size_t>(m)].frame = frame;
            // The tile keeps the disabled frame just set, and the map gets no icons.
            if (frame == kTileFrameDisabled) continue;
            tiles[static_cast<size_t>(m)].enabled = true;
            AddNodeIcons(*node, turn);
        }
    for (MapViewItem& h : holders) h.shown = true;
    // Move arrows and state badges belong to the order phase of the current turn. In other phases,
    // or for an earlier turn, the null map hides the arrows, and the new icons get no badges.
    if (map == nullptr || turn.turnState != 0 || !turn.currentShown) {
        RefreshMoveArrows(nullptr, turn.localSide);
        return;
    }
    RefreshMoveArrows(map, turn.localSide);
    UpdateBGStateBadges(map);
}

// Hides each arrow first, then shows those the local side's BGs move along. A null map stops after
// the hiding.
void StrategicMapView::RefreshMoveArrows(const StrategicMap* map, int localSide) {
    for (MapViewItem& a : arrows) {
        a.enabled = false;
        a.frame = 0;
        a.shown = false;
    }
    if (map == nullptr) return;
    // Both slots: the second BG of a map moves on the arrows' second copy.
    const int side = localSide & 1;
    for (const auto& node : map->Nodes())
        for (int slot = 0; slot < 2; ++slot) {
            // The node's BG list runs by side and then slot, so side 1, slot 0 is index 2; -1 is
            // an empty place.
            if (node->bg[side * 2 + slot] == -1) continue;
            // The position indexes the doubled arrow list directly, so it selects the copy as well
            // as the connection.
            const int at = node->EntryPointPosition(side, slot);
            if (at < 0 || at >= static_cast<int>(arrows.size())) continue;
            const int kind = node->EntryArrowKind(side, slot);
            if (kind == 0) continue;
            MapViewItem& a = arrows[static_cast<size_t>(at)];
            // For arrows the frame field holds the kind, which ArrowDrawOf decodes when drawing;
            // it is not a picture frame.
            a.frame = kind;
            a.shown = true;
        }
}

// The pictures do not follow the order of the states: 4 has 925 and 5 has 924. State 2 and values
// not listed show no badge.
int BGStateBadge(int turnState) {
    switch (turnState) {
        case 0: return 921;
        case 1: return 922;
        case 3: return 923;
        case 4: return 925;
        case 5: return 924;
        default: return -1;
    }
}

// Touches only icons the player may order, and for these a null map or a negative value takes the
// badge away. It needs no rebuild, so it can follow a change of turn state alone.
void StrategicMapView::UpdateBGStateBadges(const StrategicMap* map) {
    for (MapViewItem& icon : icons) {
        if (!icon.movable) continue;
        icon.badge = map != nullptr && icon.value >= 0 ? BGStateBadge(map->TurnState(icon.value)) : -1;
    }
}

// Appends to the list, and Draw goes through it from front to back, so later icons cover earlier
// ones. value is the BG for BG icons and their markers, the map for map orders, and -1 for icons
// that stand for neither.
void StrategicMapView::AddIcon(int offsetEntry, int image, int frame, int map, int slot, bool enabled, int value) {
    MapViewItem item;
    item.imageSet = image;
    item.frame = frame;
    item.rect = StrategicIconRect(*layout_, offsetEntry, map, slot);
    item.enabled = enabled;
    item.shown = true;
    item.value = value;
    icons.push_back(item);
}

// The order of the calls is the stacking order: bridge, BGs, order markers, battle markers, owner
// and home flag. Slot 1 goes before slot 0, so the first BG lies over the second where they
// overlap.
void StrategicMapView::AddNodeIcons(const StrategicNode& node, const StrategicViewTurn& turn) {
    if (layout_ == nullptr) return;
    const int m = node.mapIndex;
    if (node.bridge && node.bridge->kind != 0)
        AddIcon(kOffsetBridge, kBridgeIcon, BridgeImageState(*node.bridge), m, 0, false, -1);

    // The BGs shown for the shown turn: slot 1, then slot 0; side 1, then side 0.
    for (int slot = 1; slot >= 0; --slot) {
        int shown[2] = {-1, -1};
        ListNodeBGsForShownTurn(node, turn, slot, shown);
        for (int side = 1; side >= 0; --side) {
                const int bg = shown[side];
                if (bg == -1) continue;
                const ShownBGKind kind = ShownBGKindOf(node, slot, side, bg);
                if (kind == ShownBGKind::None) continue;
                // A garrison shows its side's picture, a mobile BG the icon of its bgroups.txt row.
                int image = side == 1 ? kGarrisonSide1 : kGarrisonSide0;
                if (kind == ShownBGKind::Mobile)
                    image = kBGIconBase + node.Map().State()->campaign.battleGroups.At(bg)->tableIndex;
                const int entry = side == 1 ? kOffsetBGSide1 : kOffsetBGSide0;
                // The menu and the drag: in the order phase of the current
                // turn, for what the model's test lets the player order.
                const bool movable = turn.turnState == 0 && turn.currentShown &&
                                     BGMenuRefusalAt(node, slot, side, bg, turn.localSide) == BGMenuRefusal::None;
                AddIcon(entry, image, 0, m, slot, turn.currentShown, bg);
                // Sets the flag on the icon just appended, so nothing may be added between AddIcon
                // and this line.
                icons.back().movable = movable;
        }
    }

    // The orders' markers and the firepower badges of each side's slot-0 BG.
    if (turn.currentShown) AddOrderMarkers(node, turn);

    // The battle markers of the battle phase.
    if (turn.turnState == 2 && turn.currentShown) {
        int due = -1;
        int own = -1, other = -1;
        const StrategicMap& map = node.Map();
        // PeekPendingBattle gives the map of the battle at position 0. On that map its marker
        // replaces the fought and pending ones.
        const bool next = map.PeekPendingBattle(&due, &own, &other, 0) && due == m;
        if (next) {
            AddIcon(kOffsetBridge, kBattleMarker, 0, m, 0, false, -1);
        } else {
            bool fought = false, pending = false;
            // The fought list is searched to its full length, the pending list only as far as its
            // count. A map found in both gets both markers, the pending one on top.
            for (int i = 0; i < kPerBGEntries; ++i) {
                if (map.FoughtMaps()[i] == m) fought = true;
                if (i < map.PendingCount() && map.PendingMaps()[i] == m) pending = true;
            }
            if (fought) AddIcon(kOffsetBridge, kBattleMarker, 2, m, 0, false, -1);
            if (pending) AddIcon(kOffsetBridge, kBattleMarker, 1, m, 0, false, -1);
        }
    }

    // The owner icon and the home flag; values outside their tables show none.
    static const int kOwnerImages[3] = {241, 243, 244};
    // The bound keeps the index inside the three pictures; owner 255 shows no icon.
    if (node.owner <= 2) AddIcon(kOffsetOwner, kOwnerImages[node.owner], 0, m, 0, false, -1);
    int flag = -1;
    // The home value is not the frame: 4 shows frame 2, while 3 shows frame 3 and 2 shows no flag.
    switch (node.home) {
        case 0: flag = 0; break;
        case 1: flag = 1; break;
        case 3: flag = 3; break;
        case 4: flag = 2; break;
        default: break;
    }
    if (flag >= 0) AddIcon(kOffsetHomeFlag, kHomeFlag, flag, m, 0, false, -1);
}

// Fills out by side: out[0] and out[1] hold the BG shown for that side, or -1. For an earlier turn
// it reads the recorded arrivals, which hold one BG per map and slot, so at most one side is
// filled.
void ListNodeBGsForShownTurn(const StrategicNode& node, const StrategicViewTurn& turn, int slot, int out[2]) {
    out[0] = out[1] = -1;
    if (slot < 0 || slot > 1) return;
    // The current turn: the model's list, which the orders ask too.
    if (turn.currentShown) {
        ListNodeBGsOfCurrentTurn(node, turn.localSide, slot, out);
        return;
    }
    if (turn.arrivals == nullptr) return;
    // Two entries per map, so map 5, slot 1 is index 11. The mask keeps the index below 128.
    const int bg = turn.arrivals[(node.mapIndex & 63) * 2 + slot];
    if (bg < 0) return;
    const GameState* gs = node.Map().State();
    const BGROUP_data_class* group = gs != nullptr ? gs->campaign.battleGroups.At(bg) : nullptr;
    // A BG without a record counts as side 0.
    out[group != nullptr && group->side == 1 ? 1 : 0] = bg;
}

void StrategicMapView::AddOrderMarkers(const StrategicNode& node, const StrategicViewTurn& turn) {
    const int m = node.mapIndex;
    StrategicMap& map = node.Map();
    const GameState* gs = map.State();
    // Markers can be used only in the order phase; in the others they are drawn but disabled.
    const bool open = turn.turnState == 0;
    // The map's orders of the local side, recorded with the map: air
    // re-supply, and air strike and bombardment too, so that an order in
    // force can be seen and cancelled after every rebuild.
    {
        const int side = turn.localSide & 1;
        const SideOrders& o = map.Orders(side);
        for (int kind = kOrderAirStrike; kind <= kOrderAirResupply; ++kind) {
            const uint8_t* list = kind == kOrderAirStrike ? o.airStrikeMaps
                                  : kind == kOrderBombard ? o.bombardmentMaps : o.airResupplyMaps;
            // Air strikes have no allowance of their own here and go by the air support one.
            const int32_t allowance = kind == kOrderAirStrike ? o.airSupportAllowance
                                      : kind == kOrderBombard ? o.navalAllowance : o.airResupplyAllowance;
            // An allowance of -1 hides the markers of that kind, whatever its list holds.
            if (allowance == -1 || !ListHolds(list, m)) continue;
            // The value is the map number, unlike the support markers below, which carry their BG.
            AddIcon(MapMarkerEntry(kind, side), MapMarkerImage(kind), 0, m, 0, open, m);
        }
    }
    int shown[2] = {-1, -1};
    ListNodeBGsForShownTurn(node, turn, 0, shown);
    for (int side = 1; side >= 0; --side) {
        const int bg = shown[side];
        if (bg == -1) continue;
        if (side == turn.localSide) {
            const SideOrders& o = map.Orders(side);
            bool result = false;
            if (turn.turnState == 1) {
                // Values outside 0 to 2 have no marker and leave result false, which also decides
                // below whether the naval marker is limited.
                const int value = map.TurnValue(bg);
                if (value >= 0 && value <= 2) {
                    AddIcon(kOffsetBridge, kResultMarker, value, m, 0, false, bg);
                    result = true;
                }
            }
            AddSupportMarkers(o, bg, side, m, 0, result, open);
            // The BG in the second slot keeps its markers too, at its slot:
            // an order in force must stay visible and cancellable.
            int second[2] = {-1, -1};
            ListNodeBGsForShownTurn(node, turn, 1, second);
            if (second[side] != -1) AddSupportMarkers(o, second[side], side, m, 1, false, open);
        }
        // The firepower badge of both sides' BGs: the band halved, 5 shown as 4.
        const BGROUP_data_class* group = gs != nullptr ? gs->campaign.battleGroups.At(bg) : nullptr;
        if (group != nullptr) {
            // The band is clamped to 0..10 before halving: 7 gives frame 3, and 10 gives 5, which
            // the min below turns into 4.
            const int band = std::clamp<int>(group->roster.FirepowerBand(), 0, 10) / 2;
            // Recorded with its BG (disabled, so never a target): it moves with the BG's icon.
            AddIcon(side == 1 ? kOffsetFirepowerSide1 : kOffsetFirepowerSide0, side == 1 ? 242 : 240,
                    std::min(band, 4), m, 0, false, bg);
        }
    }
}

// Adds a marker for each support kind whose list names this BG. open says whether the marker can
// be used, and slot places it beside the BG's own icon.
void StrategicMapView::AddSupportMarkers(const SideOrders& o, int bg, int side, int map, int slot, bool result,
                                         bool open) {
    for (int kind = kOrderAirSupport; kind <= kOrderNaval; ++kind) {
        const int32_t* list = kind == kOrderAirSupport ? o.airSupportBGs
                              : kind == kOrderMortar   ? o.mortarSupportBGs
                                                       : o.navalSupportBGs;
        const int32_t allowance = kind == kOrderAirSupport ? o.airSupportAllowance
                                  : kind == kOrderMortar   ? o.mortarAllowance
                                                           : o.navalAllowance;
        if (allowance == -1 || !ListHolds(list, bg)) continue;
        // Once a result marker is shown, the naval marker stays only on maps that count as naval
        // for this side.
        if (kind == kOrderNaval && result && !IsNavalMap(static_cast<int8_t>(side), static_cast<int8_t>(map)))
            continue;
        AddIcon(BGMarkerEntry(kind, side), BGMarkerImage(kind, side), 0, map, slot, open, bg);
    }
}

// Searches the whole list, so free places between entries do not matter. The element type picks
// the overload: 32-bit lists hold BGs and byte lists hold maps.
bool ListHolds(const int32_t* list, int bg) {
    for (int i = 0; i < kSupportEntries; ++i)
        if (list[i] == bg) return true;
    return false;
}
bool ListHolds(const uint8_t* list, int map) {
    // 0xFF marks a free place, so asking for map 255 finds nothing.
    for (int i = 0; i < kSupportEntries; ++i)
        if (list[i] != 0xFF && list[i] == map) return true;
    return false;
}

// Gives each kind a place of its own per side, so markers of both sides can stand on one map. The
// default branch takes naval support.
int BGMarkerEntry(int kind, int side) {
    switch (kind) {
        case kOrderAirSupport: return side == 1 ? kOffsetAirSupportSide1 : kOffsetAirSupportSide0;
        case kOrderMortar: return side == 1 ? kOffsetMortarSide1 : kOffsetMortarSide0;
        default: return side == 1 ? kOffsetNavalSide1 : kOffsetNavalSide0;
    }
}
int BGMarkerImage(int kind, int side) {
    switch (kind) {
        case kOrderAirSupport: return side == 1 ? 237 : 233;
        case kOrderMortar: return side == 1 ? 238 : 234;
        // Naval support has one picture for both sides; only its place differs.
        default: return 235;
    }
}
int MapMarkerEntry(int kind, int side) {
    switch (kind) {
        case kOrderAirStrike: return side == 1 ? kOffsetAirStrikeSide1 : kOffsetAirStrikeSide0;
        case kOrderBombard: return side == 1 ? kOffsetBombardSide1 : kOffsetBombardSide0;
        default: return side == 1 ? kOffsetAirResupplySide1 : kOffsetAirResupplySide0;
    }
}
// Map orders look the same for both sides, so no side is passed; MapMarkerEntry tells them apart
// by place.
int MapMarkerImage(int kind) {
    switch (kind) {
        case kOrderAirStrike: return 215;
        case kOrderBombard: return 217;
        default: return 214;
    }
}

// --- drawing --------------------------------------------------------------------------------

void StrategicMapView::DrawItem(GraphicsPort* port, const MapViewItem& item, int frame, uint32_t colour) const {
    // Only the part inside the view: the map items never spill over the panels.
    Rect visible{};
    // An image set of -1 means no picture, and an item wholly outside the view is skipped.
    if (item.imageSet < 0 || !Intersect(item.rect, viewRect_, &visible)) return;
    // State from the model can exceed a set's frames, so such a frame is not drawn at all.
    if (frame < 0 || frame >= GetGadgetFrameCount(item.imageSet)) return;
    // The part cut off by the view is skipped in the picture too. An item at x 100 to 160 in a
    // view starting at 120 is drawn from its column 20 at the view's left edge.
    const Rect source{visible.left - item.rect.left, visible.top - item.rect.top, visible.right - item.rect.left,
                      visible.bottom - item.rect.top};
    DrawGadgetImageScaled(port, item.imageSet, &source, screenMapRect_.left + visible.left - viewRect_.left,
                          screenMapRect_.top + visible.top - viewRect_.top, frame, colour, 1.0f);
}

// Paints from back to front: picture, tiles, high ground, holder marks, arrows, links and icons.
// Changes nothing in the view, so it can run as often as needed between rebuilds.
void StrategicMapView::Draw(const StrategicMap* map, int localSide, GraphicsPort* port) const {
    if (picturePort_ != nullptr) {
        GraphicsPort* target = port != nullptr ? port : GetScreenPort();
        CopyPortBits(picturePort_, target, viewRect_, screenMapRect_);
    }
    for (size_t i = 0; i < tiles.size(); ++i) {
        const MapViewItem& t = tiles[i];
        if (!t.shown) continue;
        // Without a map the byte is 0, which gives the tiles the faint shade.
        const int sideByte = map != nullptr ? map->GetNodeSideByte(static_cast<int>(i), localSide) : 0;
        uint32_t colour = 0;
        if (TileColour(t.frame, t.highlighted, sideByte, tints_, &colour)) DrawItem(port, t, t.frame, colour);
    }
    for (const LayoutEntry& h : highGround_)
        if (h.imageSet >= 0) DrawItem(port, ItemOf(h), 0, 0xFFFFFFFF);

    const uint32_t sideTints[2] = {tints_.allied, tints_.axis};
    // Runs backwards, so where marks overlap the lower connection number ends on top; the arrows
    // do the same.
    for (int c = static_cast<int>(holders.size()) - 1; c >= 0; --c)
        for (int side = 0; side < 2; ++side) {
            // The holder value is the frame to draw, and the tint tells the side; -1 draws
            // nothing.
            const int holder = map != nullptr ? map->ConnectionHolder(c, side) : -1;
            if (holder == -1) continue;
            DrawItem(port, holders[static_cast<size_t>(c)], holder, sideTints[side]);
        }

    for (int i = static_cast<int>(arrows.size()) - 1; i >= 0; --i) {
        const MapViewItem& a = arrows[static_cast<size_t>(i)];
        if (!a.shown) continue;
        // The place in the doubled list tells the copy: indexes from connections_ on are copy 1.
        const ArrowDraw d = ArrowDrawOf(a.frame, i < connections_ ? 0 : 1, a.highlighted, tints_);
        if (d.frames & 1) DrawItem(port, a, 0, d.colour);
        if (d.frames & 2) DrawItem(port, a, 1, d.colour);
    }
    if (map != nullptr)
        for (int i = 0; i < kStrategicLinkEntries; ++i) {
            if (links_[i].imageSet < 0) continue;
            // The state is the frame of the link's picture; a negative one hides it.
            const int state = map->LinkDisplayState(i);
            if (state >= 0) DrawItem(port, ItemOf(links_[i]), state, 0xFFFFFFFF);
        }

    for (const MapViewItem& icon : icons) {
        if (!icon.shown) continue;
        if (icon.highlighted) {
            // Forces the top byte of the tint to 0xFF, the value it has in the colour of the plain
            // icons.
            DrawItem(port, icon, icon.frame, tints_.highlight | 0xFF000000u);
            Rect visible{};
            // The frame surrounds only the visible part, so it does not run over the panels
            // either.
            if (Intersect(icon.rect, viewRect_, &visible))
                DrawBevelFrame(MovedRect(visible, screenMapRect_.left - viewRect_.left,
                                         screenMapRect_.top - viewRect_.top));
        } else {
            DrawItem(port, icon, icon.frame, 0xFFFFFFFF);
        }
        if (icon.badge >= 0) {
            const Rect size = GetGadgetFrameRect(icon.badge, nullptr, 0);
            MapViewItem badge;
            badge.imageSet = icon.badge;
            // Sits in the icon's bottom right corner: a 12 x 10 badge on an icon ending at (200,
            // 100) covers (188, 90) to (200, 100).
            badge.rect = Rect{icon.rect.right - size.right, icon.rect.bottom - size.bottom, icon.rect.right,
                              icon.rect.bottom};
            DrawItem(port, badge, 0, 0xFFFFFFFF);
        }
    }
}

// Space must not count while it may be meant for a chat line or a popup, or when the window has
// lost focus. A front end that sets no chat-window callback counts as having none open.
bool SpaceHeldArrowsWanted() {
    const auto& frontEnd = UiFrontEnd();
    const bool chatWindow = frontEnd.isChatWindowOpen != nullptr && frontEnd.isChatWindowOpen();
    return IsSpaceDown() && HasWindowFocus() && !chatWindow && !IsChatInputOpen() && !IsPopupOpen() &&
           !IsStatusBannerVisible();
}

void StrategicMapView::DrawSpaceHeldArrows(int localSide, GraphicsPort* port) const {
    if (!SpaceHeldArrowsWanted()) return;
    // One fixed kind stands for all arrows of a side: 5 gives frame 1 in the axis tint, 1 gives
    // frame 0 in the allied tint.
    const int c = localSide == 1 ? 5 : 1;
    const ArrowDraw d = ArrowDrawOf(c, 0, false, tints_);
    // Stops at connections_, so only the first copies are drawn, and it ignores their shown flags.
    for (int i = 0; i < connections_ && i < static_cast<int>(arrows.size()); ++i) {
        if (d.frames & 1) DrawItem(port, arrows[static_cast<size_t>(i)], 0, d.colour);
        if (d.frames & 2) DrawItem(port, arrows[static_cast<size_t>(i)], 1, d.colour);
    }
}

// --- centring and scrolling -----------------------------------------------------------------

void StrategicMapView::KeepInside() {
    // Rebuilds the rectangle from its corner, so it always has the full view size, even before
    // anything has set it.
    const int32_t left = Inside(viewRect_.left, kStrategicViewWidth, pictureWidth_);
    const int32_t top = Inside(viewRect_.top, kStrategicViewHeight, pictureHeight_);
    viewRect_ = Rect{left, top, left + kStrategicViewWidth, top + kStrategicViewHeight};
}

// A map near the border cannot be centred; the view then rests against that edge. A map number out
// of range uses (0, 0) and ends at the top left corner.
void StrategicMapView::CentreOnMap(int map) {
    int32_t cx = 0, cy = 0;
    if (layout_ != nullptr && map >= 0 && map < kStrategicTileEntries) {
        cx = layout_->centres[map][0];
        cy = layout_->centres[map][1];
    }
    viewRect_ = MovedRect(Rect{0, 0, kStrategicViewWidth, kStrategicViewHeight}, cx - kStrategicViewWidth / 2,
                          cy - kStrategicViewHeight / 2);
    KeepInside();
}

void StrategicMapView::CentreOnBG(const StrategicMap* map, int bg) {
    if (map == nullptr) return;
    // A BG found on no map leaves the view where it is.
    if (const StrategicNode* node = map->FindNodeOfBG(bg)) CentreOnMap(node->mapIndex);
}

void StrategicMapView::Scroll(int dx, int dy) {
    // While the player drags the map, it must follow the pointer pixel by pixel; other scrolling
    // is scaled by the scroll setting.
    if (GetPointerMode() != kPointerGrabScroll) {
        const int f = GrabScrollFactor(GetSetting(kSetScroll));
        dx *= f;
        dy *= f;
    }
    // The upper bound first, then the lower: a picture no larger than the
    // view leaves it at (0, 0).
    dx = std::max(std::min(dx, pictureWidth_ - viewRect_.right), -viewRect_.left);
    // With 40 pixels left below the view, a dy of 60 becomes 40; at the top edge a negative dy
    // becomes 0.
    dy = std::max(std::min(dy, pictureHeight_ - viewRect_.bottom), -viewRect_.top);
    viewRect_ = MovedRect(viewRect_, dx, dy);
}

// Sets an absolute position, so neither the scroll setting nor the pointer mode plays a part.
void StrategicMapView::MoveOrigin(int x, int y) {
    viewRect_ = Rect{x, y, x + kStrategicViewWidth, y + kStrategicViewHeight};
    KeepInside();
}

void StrategicMapView::GetViewOrigin(int32_t* x, int32_t* y) const {
    *x = viewRect_.left;
    *y = viewRect_.top;
}

// The reverse of the shift DrawItem makes, giving the coordinates TileAt expects. Nothing is
// clamped: a point outside the view gives a map point outside viewRect_.
void StrategicMapView::MapPointOfScreenPoint(int x, int y, int32_t* mapX, int32_t* mapY) const {
    *mapX = viewRect_.left + x - designLeft_ - kStrategicViewLeft;
    *mapY = viewRect_.top + y - designTop_ - kStrategicViewTop;
}

// Uses the screen rectangle and picture size of the last build, so it must follow a build and be
// repeated when the panels change. Each call restarts the delay.
void StrategicMapView::LayoutEdgeScroll(const std::vector<Rect>& excluded) {
    zones_.Layout(screenMapRect_, Rect{0, 0, pictureWidth_, pictureHeight_}, kEdgeThickness, kEdgeDelayMs,
                  kEdgeIntervalMs, excluded);
}

// Meant to be called over and over, even with the pointer at rest, because Test compares each
// point with the one before. The step then goes through Scroll and its factor.
void StrategicMapView::EdgeScroll(int x, int y) {
    if (!zones_.Test(x, y)) return;
    int dx = 0, dy = 0;
    if (zones_.Step(&dx, &dy)) Scroll(dx, dy);
}

// Tests the rectangle first and then the picture's shape, through a temporary gadget, since the
// rectangles of neighbouring maps can overlap.
int StrategicMapView::TileAt(int32_t mapX, int32_t mapY) const {
    for (size_t i = 0; i < tiles.size(); ++i) {
        const MapViewItem& t = tiles[i];
        if (mapX < t.rect.left || mapX >= t.rect.right || mapY < t.rect.top || mapY >= t.rect.bottom) continue;
        Gadget g{};
        g.type = kGadgetImage16;
        g.imageSet = t.imageSet;
        g.rect = t.rect;
        g.shapeTest = 1;
        if (!GadgetShapeContains(mapX, mapY, &g, 255)) continue;
        // The first tile whose shape holds the point decides: if it is disabled the answer is -1,
        // and later tiles are not tried.
        return t.enabled ? static_cast<int>(i) : -1;
    }
    return -1;
}

// --- the active view ------------------------------------------------------------------------

void SetActiveStrategicView(StrategicMapView* view) { gActiveView = view; }
StrategicMapView* ActiveStrategicView() { return gActiveView; }

// Does nothing while no view is active.
void ScrollStrategicView(int dx, int dy) {
    if (gActiveView != nullptr) gActiveView->Scroll(dx, dy);
}

// Reacts only in the strategic mode, even if a view is still set, and ignores keys other than the
// four arrows.
void ScrollStrategicViewByKey(uint32_t key) {
    if (gActiveView == nullptr || GetScreenMode() != kScreenModeStrategic) return;
    int dx = 0, dy = 0;
    switch (key) {
        case VK_UP: dy = -1; break;
        case VK_DOWN: dy = 1; break;
        case VK_LEFT: dx = -1; break;
        case VK_RIGHT: dx = 1; break;
        default: return;
    }
    // Borrows the edge-scroll steps, so a key press moves as far as one edge step, and
    // LayoutEdgeScroll decides that distance for both.
    ScrollStrategicView(dx * gActiveView->Zones().StepX(), dy * gActiveView->Zones().StepY());
}

// Gives the scrolled view's corner while the strategic screen exists and its mode is on; in other
// modes, or before the screen is made, it gives the design origin.
void GetMapViewOrigin(int32_t* x, int32_t* y) {
    if (GetScreenMode() == kScreenModeStrategic) {
        if (const StrategicScreen* screen = GetStrategicScreen()) {
            screen->GetViewOrigin(x, y);
            return;
        }
    }
    int dx = 0, dy = 0;
    GetDesignOrigin(&dx, &dy);
    *x = dx;
    *y = dy;
}
