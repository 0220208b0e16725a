#pragma once
// The battle view's window onto the map: its rectangles, the conversions
// between map pixels, screen pixels, tiles and elements, scrolling with the
// clamps to the map, and the clip, line, shade and port helpers the view's
// drawing and the battle controls share. Also the view's own random
// generator and its clocks: nothing the view draws or times ever reads the
// game generator or the wall clock.
//
// Map geometry: one screen pixel per map pixel; a tile is 64 x 64 map pixels
// of 4 x 4 elements of 16 x 16 (element = column + 4 x row); tiles are
// numbered row by row. Rectangles are {left, top, right, bottom} with right
// and bottom exclusive. Main thread only.
#include <cstdint>
#include <functional>

#include "core/Rect.h"

struct BattleTeam;
struct GraphicsPort;

// --- the view's rectangles --------------------------------------------------------------

struct ViewState {
    Rect mapRect;        // {0, 0, W, H}: the battle map picture in map pixels
    int32_t mapWidth = 0;   // W
    int32_t mapHeight = 0;  // H
    Rect viewMap;        // V: the part of the map shown, in map pixels
    Rect viewScreen;     // R: where the view lies on the screen (right, bottom limited to W, H)
    Rect screen;         // S: the whole client area of the screen port
};
// The full-screen shade flag and its drawing belong to the screen manager
// (SetScreenShade, IsScreenShaded, DrawScreenShade in ui/ScreenManager.h).

// The one view state of the program.
ViewState& GetViewState();
// Every field back to zero (teardown, tests).
void ResetViewState();
// The map picture's size (the background loader): sets the map rectangle,
// W and H.
void SetViewMapSize(int32_t width, int32_t height);
// Places the view: R = `screenRect` with right and bottom limited to W and H,
// V at `mapLeft`, `mapTop` with R's size.
void PlaceView(const Rect& screenRect, int32_t mapLeft, int32_t mapTop);

// --- conversions ------------------------------------------------------------------------

struct ViewPoint {
    int32_t x = 0;
    int32_t y = 0;
};
inline bool operator==(const ViewPoint& a, const ViewPoint& b) { return a.x == b.x && a.y == b.y; }

// Map to screen: (x - V.left, y - V.top); through the full overview's own
// transform while that is open (ViewHooks.h).
void MapToScreen(int32_t x, int32_t y, ViewPoint* out);
// Screen to map: (x + V.left, y + V.top); likewise.
void ScreenToMap(int32_t x, int32_t y, ViewPoint* out);
// Subtracts V's origin in place; outside screen mode 10 the result is moved by
// the strategic screen's view origin.
void MapRectToScreen(Rect* rect);
// The tile and element of a map point: the column and row clamped to the map
// (a negative coordinate counts as 0). TileElementToPoint
// (battle/map/BattleMap.h) is the reverse.
void PointToTileElement(int32_t x, int32_t y, int* tile, int* element);
void ScreenToTileElement(int32_t x, int32_t y, int* tile, int* element);

// --- scrolling --------------------------------------------------------------------------

// Moves V by (dx, dy) clamped to the map. False when refused (a simulation
// pass is under way, or the lesson's scroll trigger completed its step) or
// when nothing is left to move. On a move the sound listener is centred on
// the new V and the next frame is drawn whole.
bool ScrollView(int32_t dx, int32_t dy);

// --- clipping and geometry --------------------------------------------------------------

void ClampPointToRect(ViewPoint* point, const Rect& rect);
// The part of `rect` inside R (R's right and bottom further limited to W, H).
bool ClipRectToView(const Rect& rect, Rect* out);
// `rect` moved, not resized, just far enough into `bounds`; true when it then
// lies wholly inside. False (out untouched) when the two do not overlap.
bool FitRectInside(const Rect& bounds, const Rect& rect, Rect* out);
// Moves P onto the line from A towards B (slope in float, rounded). Null P:
// nothing.
void ProjectOntoLine(const ViewPoint& a, const ViewPoint& b, ViewPoint* p);

// --- drawing helpers (into the back buffer; colours are palette indices) ------------

// Width 1 for style 1, else 2; the stipple of the style along the line from
// its start (0, 1 solid; 2 16 on 16 off; 3 8 on 8 off twice; 4 16 on, 4 off,
// 8 on, 4 off).
void DrawLineStyled(int x1, int y1, int x2, int y2, int colour, int style, int alpha);
// The stipple word of a style as the drawing layer reads it (bit 0 first).
uint32_t LineStylePattern(int style);
// Both ends clamped into R, then a solid line of width 2 at alpha 255.
void DrawClippedLine(int x1, int y1, int x2, int y2, int colour);
// A filled square of side n centred on (x, y): n lines of width 2.
void DrawFilledSquare(int x, int y, int n, int colour, int alpha);
// The sight-line preview from A to the target P1 with the break points P2 and
// P3 (each equal to P1 when it does not occur); target kind 5 is the line of
// sight probe.
void DrawSightLine(const ViewPoint& a, const ViewPoint& p1, const ViewPoint& p2, const ViewPoint& p3,
                   int targetKind);
// The gadget bank's picture 94 over the rectangle (its own alpha), else the
// grey texture at alpha 128, 192, 224 or 255 for level 0, 1, 2 or other.
void ShadeView(GraphicsPort* port, const Rect& rect, int level);
// Copies between the ports' surfaces, stretching when the sizes differ.
void CopyPortBits(GraphicsPort* source, GraphicsPort* destination, const Rect& sourceRect,
                  const Rect& destinationRect);
// A new off-screen 32-bit port holding the picture (a render target with the
// flag); null when the picture is missing.
GraphicsPort* LoadPictureToPort(int pictureId, bool renderTarget);

// --- small shared helpers ---------------------------------------------------------------

// A value of the 0..512 scale as a palette index: below 114 255, 114..197 24,
// 198..282 56, 283 and above 88.
int ValueColourIndex(int value);
// x less half the text's width at the size (x for no text).
int CentredTextX(const char* text, int size, bool bold, int x);

// --- the selection list -----------------------------------------------------------------

inline constexpr int kSelectionListSize = 21;
struct SelectionList {
    int count = 0;
    BattleTeam* teams[kSelectionListSize] = {};

    // Removes empty entries and teams that are no longer usable, keeping the
    // order of the rest.
    void Compact();
    // Whether some entry is a usable team (the list is compacted first when
    // none is found).
    bool HasUsableTeam();
};
// A usable team: a team slot of the current battle, status 0 with a team
// type set, and not gone (every member has left the map).
bool IsTeamUsable(const BattleTeam* team);
void ClearSelectionList(SelectionList* list);
// Whether the team is in the list; its position in `index` (-1 when not).
bool SelectionListContains(const SelectionList* list, const BattleTeam* team, int* index);

// --- set-up -----------------------------------------------------------------------------

// At battle load: S taken from the screen port, the scene pools and the
// overlay item pool made, the shade flag cleared.
void InitBattleView();

// --- the view's random generator --------------------------------------------------------

// Seeded by the caller: a fixed seed in tests and tools, the clock in the game.
// Draws never touch the game generator.
class ViewRandom {
public:
    explicit ViewRandom(uint32_t seed = 1) : state_(seed) {}
    void Seed(uint32_t seed) { state_ = seed; }
    uint32_t State() const { return state_; }
    // The next value 0..32767.
    int Next();
    // 0..n-1; 0 for n of 1 or less (a draw is still made).
    int Below(int n);
    // lo..hi inclusive; lo when hi <= lo (a draw is still made).
    int Between(int lo, int hi);

private:
    uint32_t state_;
};
// The view's one generator.
ViewRandom& TheViewRandom();

// --- the view's clocks ------------------------------------------------------------------

// Where the view's times come from. Empty members use the defaults: the
// frame and system clocks read the platform clock (platform/clock.h), the
// battle clock is the units' battle clock, the pacing factor that of the
// battle frame clock (1 without one).
struct ViewClocks {
    std::function<uint32_t()> frameMs;    // read once per frame (BeginViewFrame)
    std::function<uint32_t()> systemMs;   // flying objects
    std::function<int32_t()> battleClock; // tenths of a second
    std::function<float()> pacing;        // effect and aircraft speed factor
};
void SetViewClocks(ViewClocks clocks);
// Reads the frame clock once; every frame time of the frame is this reading.
void BeginViewFrame();
uint32_t ViewFrameTimeMs();
uint32_t ViewSystemTimeMs();
int32_t ViewBattleClock();
// The pacing factor; 1 when 0 or less.
float ViewPacing();
