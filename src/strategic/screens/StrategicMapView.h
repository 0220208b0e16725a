#pragma once
// The strategic screen's map view: the 1000 x 612 window onto the strategic
// map picture (picture 14, one off-screen port blitted once per frame), the
// tiles (one per map), the two copies of the connection arrows, the holder
// marks and the icons, each a plain list of items the drawing walks; their
// tints, the centring, the scrolling by steps, keys and the view's edges.
// The items are rebuilt from the StrategicMap after an order, a browse or a
// change of turn state, never per frame. Times come from the platform clock.
// Main thread only.
#include <cstdint>
#include <vector>

#include "strategic/BGMenuOrders.h"
#include "strategic/screens/StrategicLayout.h"
#include "core/Rect.h"

class StrategicMap;
class StrategicNode;
struct GraphicsPort;
struct SideOrders;

inline constexpr int kStrategicViewWidth = 1000;
inline constexpr int kStrategicViewHeight = 612;
// The view's place in the 1024 x 768 design rectangle.
inline constexpr int kStrategicViewLeft = 12;
inline constexpr int kStrategicViewTop = 70;
inline constexpr int kStrategicMapPicture = 14;

// Tile frames by the node's owner.
inline constexpr int kTileFrameDisabled = 4;
// The fallback tile colour of a map the local side has no byte for.
inline constexpr uint32_t kTileFaintShade = 0x20000000;

// One tile, arrow, holder mark or icon of the view. The rectangle is in
// map-picture pixels.
struct MapViewItem {
    int32_t imageSet = -1;
    int32_t frame = 0;
    Rect rect{};
    bool enabled = false;
    bool shown = true;
    bool highlighted = false;  // the hover highlight (state bit 0x10)
    bool movable = false;      // a BG icon the player may drag
    int32_t value = -1;        // the BG or map the icon stands for; -1 a decoration
    int32_t badge = -1;        // a BG icon's state badge image (921..925), -1 none
    bool operator==(const MapViewItem&) const = default;
};

// The tile frame of a node owner: 0 gives 3, 1 gives 2, 2 (contested) gives
// 1, 255 (none) gives 0, anything else 4 (disabled).
int TileFrameOfOwner(int owner);
// The state badge image of a BG turn state, -1 none.
int BGStateBadge(int turnState);

struct StrategicTints {
    uint32_t disabled = kTintNone;
    uint32_t allied = kTintNone;
    uint32_t axis = kTintNone;
    uint32_t highlight = kTintNone;
};

// The colour a tile of frame `frame` is drawn with; false when the frame
// draws nothing (above 4). sideByte: StrategicMap::GetNodeSideByte of the map
// for the local side.
bool TileColour(int frame, bool highlighted, int sideByte, const StrategicTints& tints, uint32_t* colour);

// What an arrow of frame value c draws: the picture frames (bit 0 frame 0,
// bit 1 frame 1; 0 nothing) and the colour. copy: 0 or 1.
struct ArrowDraw {
    int frames = 0;
    uint32_t colour = 0;
    bool operator==(const ArrowDraw&) const = default;
};
ArrowDraw ArrowDrawOf(int c, int copy, bool highlighted, const StrategicTints& tints);

// The zones along the view's edges where a resting pointer scrolls the view.
class EdgeScrollZones {
public:
    static constexpr int kMaxZones = 8;
    enum Edge { kLeft = 0, kTop = 1, kRight = 2, kBottom = 3 };

    // Four zones `thickness` deep along the inside of the view; for every
    // excluded rectangle that meets the view, a zone beside it on each view
    // edge it touches. Steps: (picture - view) / 200 + 1 in each direction.
    void Layout(const Rect& view, const Rect& picture, int thickness, uint32_t delayMs, uint32_t intervalMs,
                const std::vector<Rect>& excluded);
    // A point in some zone: false when it differs from the last point (it
    // is remembered); else the timer starts when not started, the direction
    // is set and the answer is true. Outside every zone everything resets.
    bool Test(int x, int y);
    // A step due now (after the delay, then once per interval): true with the
    // step in pixels.
    bool Step(int* dx, int* dy);
    void Reset();

    const std::vector<Rect>& Zones(int edge) const { return zones_[edge & 3]; }
    int StepX() const { return stepX_; }
    int StepY() const { return stepY_; }

private:
    std::vector<Rect> zones_[4];
    uint32_t delay_ = 250;
    uint32_t interval_ = 25;
    int stepX_ = 1;
    int stepY_ = 1;
    bool started_ = false;
    uint32_t startTime_ = 0;
    uint32_t lastStep_ = 0;
    bool hasLast_ = false;
    int lastX_ = 0;
    int lastY_ = 0;
    int dx_ = 0;
    int dy_ = 0;
};

// Whether the arrows are shown whole: the space bar is held, the window has
// the focus, and no chat window, chat line or popup is open and the status
// banner is hidden (the window layer's queries).
bool SpaceHeldArrowsWanted();

// The kinds of the support orders on a BG (StrategicSupportKind: 6 air
// support, 7 mortar, 8 naval/artillery) and on a map (0 air strike, 1
// bombardment, 2 air re-supply).
enum StrategicStrikeKind : int { kOrderAirStrike = 0, kOrderBombard = 1, kOrderAirResupply = 2 };
// The offset entry and image of a marker of the kind for the side.
int BGMarkerEntry(int kind, int side);
int BGMarkerImage(int kind, int side);
int MapMarkerEntry(int kind, int side);
int MapMarkerImage(int kind);
// Whether an order list (ten BGs, or ten maps with 0xFF free) holds the value.
bool ListHolds(const int32_t* list, int bg);
bool ListHolds(const uint8_t* list, int map);

// What the icons are built for.
struct StrategicViewTurn {
    int turnState = 0;         // 0 orders, 1 events, 2 battles
    bool currentShown = true;  // the current day and turn are shown
    int localSide = 0;
    // Another turn shown: its arrivals by map x 2 + slot (128 entries, -1
    // none; StrategicMap::PreviewArrivals), or null for none.
    const int32_t* arrivals = nullptr;
};

// The BGs of a node's slot for the shown turn, by side (-1 none): while the
// current turn is shown the strategic layer's ListNodeBGsOfCurrentTurn (the
// local side's own and the opponent's when the node lets the local side see
// it, in slot 0 a missing one replaced by the side's garrison); for another
// turn the arrival in the slot, under its side.
void ListNodeBGsForShownTurn(const StrategicNode& node, const StrategicViewTurn& turn, int slot, int out[2]);

class StrategicMapView {
public:
    StrategicMapView() = default;
    ~StrategicMapView();
    StrategicMapView(const StrategicMapView&) = delete;
    StrategicMapView& operator=(const StrategicMapView&) = delete;

    // BuildMapGadgets: the map picture's port (picture 14; a picture size of
    // 1000 x 612 without one), the on-screen rectangle at the design origin,
    // the tiles from the layout (their pictures whitened once), two copies of
    // the arrows (the second moved by the local side's BG offset step), the
    // holder marks, then the icons.
    void Build(const StrategicScreenLayout& layout, StrategicMap* map, const StrategicViewTurn& turn,
               int designLeft, int designTop);
    // The same without loading a picture or touching the bank: the picture's
    // size is given (tests, tools).
    void BuildWithPictureSize(const StrategicScreenLayout& layout, StrategicMap* map, const StrategicViewTurn& turn,
                              int designLeft, int designTop, int pictureWidth, int pictureHeight);
    // Frees the picture port and the items.
    void Free();

    // Tiles from the nodes' owners, arrows of the local side's moves in turn
    // state 0 while the current turn is shown, the icons of every node.
    void RebuildIcons(StrategicMap* map, const StrategicViewTurn& turn);
    // The move arrows of the local side's BGs in both slots, made again from
    // the nodes: every arrow hidden at frame 0, then each node's move shown
    // (two BGs moving toward each other share an arrow: the nodes give its kind).
    void RefreshMoveArrows(const StrategicMap* map, int localSide);
    // Every movable BG icon gets the badge of its BG's turn state: 0 image
    // 921, 1 922, 3 923, 4 925, 5 924; any other state none.
    void UpdateBGStateBadges(const StrategicMap* map);

    // Steps 1 to 5 of the screen's drawing: the picture, the tiles, the
    // high-ground markers, the holder marks, the arrows and links, the icons.
    void Draw(const StrategicMap* map, int localSide, GraphicsPort* port) const;
    // Every arrow of copy 0 in the local side's colour, while SpaceHeldArrowsWanted.
    void DrawSpaceHeldArrows(int localSide, GraphicsPort* port) const;

    // Centring and scrolling (map-picture pixels).
    void CentreOnMap(int map);
    void CentreOnBG(const StrategicMap* map, int bg);
    // Scrolls by (dx, dy) times the Scroll setting's factor (1, 2 or 4)
    // unless grab scrolling (pointer mode 21) runs; kept inside the picture.
    void Scroll(int dx, int dy);
    // Moves the view's top-left corner (the overview's drag), size kept, inside the picture.
    void MoveOrigin(int x, int y);
    void GetViewOrigin(int32_t* x, int32_t* y) const;
    // A screen point in map-picture pixels.
    void MapPointOfScreenPoint(int x, int y, int32_t* mapX, int32_t* mapY) const;

    // Edge scrolling: lays the zones out over the on-screen view with the
    // rectangles that cover it (the support-button column, open drawers);
    // EdgeScroll tests the pointer and scrolls when a step is due.
    void LayoutEdgeScroll(const std::vector<Rect>& excluded);
    void EdgeScroll(int x, int y);
    EdgeScrollZones& Zones() { return zones_; }

    // The first enabled tile whose rectangle holds the map point and whose
    // picture is opaque there; -1 none.
    int TileAt(int32_t mapX, int32_t mapY) const;

    const Rect& ViewRect() const { return viewRect_; }
    const Rect& ScreenMapRect() const { return screenMapRect_; }
    int PictureWidth() const { return pictureWidth_; }
    int PictureHeight() const { return pictureHeight_; }
    const StrategicTints& Tints() const { return tints_; }

    std::vector<MapViewItem> tiles;
    std::vector<MapViewItem> arrows;   // connection count x 2
    std::vector<MapViewItem> holders;  // one per connection
    std::vector<MapViewItem> icons;

private:
    void BuildItems(const StrategicScreenLayout& layout, StrategicMap* map, const StrategicViewTurn& turn,
                    int designLeft, int designTop);
    void AddNodeIcons(const StrategicNode& node, const StrategicViewTurn& turn);
    void AddOrderMarkers(const StrategicNode& node, const StrategicViewTurn& turn);
    // A BG's air support, mortar and naval/artillery markers at its slot (a
    // result marker keeps naval/artillery to the side's naval maps).
    void AddSupportMarkers(const SideOrders& o, int bg, int side, int map, int slot, bool result, bool open);
public:
    // An icon of offset entry `offsetEntry` for the map and slot, appended.
    void AddIcon(int offsetEntry, int image, int frame, int map, int slot, bool enabled, int value);
    // The rectangle of such an icon (an empty one before the view is built).
    Rect IconRect(int offsetEntry, int map, int slot) const {
        return layout_ != nullptr ? StrategicIconRect(*layout_, offsetEntry, map, slot) : Rect{};
    }
    const StrategicScreenLayout* Layout() const { return layout_; }
private:
    void KeepInside();
    void DrawItem(GraphicsPort* port, const MapViewItem& item, int frame, uint32_t colour) const;

    const StrategicScreenLayout* layout_ = nullptr;
    Rect viewRect_{0, 0, kStrategicViewWidth, kStrategicViewHeight};
    Rect screenMapRect_{kStrategicViewLeft, kStrategicViewTop, kStrategicViewLeft + kStrategicViewWidth,
                        kStrategicViewTop + kStrategicViewHeight};
    int designLeft_ = 0;
    int designTop_ = 0;
    int pictureWidth_ = kStrategicViewWidth;
    int pictureHeight_ = kStrategicViewHeight;
    GraphicsPort* picturePort_ = nullptr;
    StrategicTints tints_;
    LayoutEntry links_[kStrategicLinkEntries];
    LayoutEntry highGround_[kStrategicHighGroundEntries];
    int connections_ = 0;
    EdgeScrollZones zones_;
};

// The strategic screen's view while the screen exists (the screen sets it on
// its first entry and clears it when deleted); null: none.
void SetActiveStrategicView(StrategicMapView* view);
StrategicMapView* ActiveStrategicView();
// Scrolls the active view by (dx, dy) (StrategicMapView::Scroll); nothing without one.
void ScrollStrategicView(int dx, int dy);
// The arrow keys in mode 17 with an active view: Up (0, -1), Down (0, 1),
// Left (-1, 0), Right (1, 0), times the edge zones' step sizes, through
// ScrollStrategicView; other keys and modes nothing.
void ScrollStrategicViewByKey(uint32_t key);
// The origin of the current screen's map view: in mode 17, while the
// strategic screen exists, the screen's view origin, else the design
// rectangle's origin.
void GetMapViewOrigin(int32_t* x, int32_t* y);
