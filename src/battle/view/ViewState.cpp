/*
 * Holds the view's rectangles in one shared state and converts, scrolls, clips and draws by them.
 * The map size has to be set before the view is placed, because placing and scrolling both limit
 * themselves to it. Point and rectangle conversions first offer the work to the overview hooks and
 * use the view's own offset only when these decline. Scrolling changes the map rectangle, then
 * passes it to the sound listener and resets the redraw state. The random generator and the clocks
 * are kept apart from that state, and a frame's time stays fixed between calls of BeginViewFrame.
 */
#include "battle/view/ViewState.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "battle/map/BattleMap.h"
#include "battle/sim/BattleState.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/TeamRules.h"
#include "battle/view/BattleView.h"
#include "battle/view/FrontEndServices.h"
#include "battle/view/OverlayCompositor.h"
#include "battle/view/ScenePools.h"
#include "battle/view/ViewHooks.h"
#include "battle/view/Visibility.h"
#include "gfx/ColourTable.h"
#include "gfx/Direct3D.h"
#include "gfx/Drawing.h"
#include "gfx/GraphicsPort.h"
#include "gfx/ResourceArchive.h"
#include "gfx/Surfaces.h"
#include "platform/clock.h"
#include "rules/BattleFrameClock.h"
#include "sound/SoundThread.h"
#include "ui/GadgetBank.h"
#include "ui/LineDrawing.h"
#include "ui/ScreenManager.h"

namespace {
ViewState gView;
ViewRandom gViewRandom;
ViewClocks gClocks;
uint32_t gFrameTime = 0;
}  // namespace

// --- the view's rectangles --------------------------------------------------------------

ViewState& GetViewState() { return gView; }

// Leaves the random generator, the clocks and the frame time alone. The map size becomes 0 too, so
// set it again before PlaceView.
void ResetViewState() { gView = ViewState{}; }

void SetViewMapSize(int32_t width, int32_t height) {
    gView.mapRect = Rect{0, 0, width, height};
    gView.mapWidth = width;
    gView.mapHeight = height;
}

// Only the screen rectangle is limited here; the map origin is taken as given. With a 640 x 2000
// map, a screen rectangle {0, 0, 800, 600} and origin (0, 50), R becomes {0, 0, 640, 600} and V
// {0, 50, 640, 650}.
void PlaceView(const Rect& screenRect, int32_t mapLeft, int32_t mapTop) {
    Rect r = screenRect;
    r.right = std::min(r.right, gView.mapWidth);
    r.bottom = std::min(r.bottom, gView.mapHeight);
    gView.viewScreen = r;
    gView.viewMap = Rect{mapLeft, mapTop, mapLeft + RectWidth(r), mapTop + RectHeight(r)};
}

// --- conversions ------------------------------------------------------------------------

void MapToScreen(int32_t x, int32_t y, ViewPoint* out) {
    if (out == nullptr) return;
    if (ViewOverviewMapToScreen(x, y, &out->x, &out->y)) return;
    out->x = x - gView.viewMap.left;
    out->y = y - gView.viewMap.top;
}

void ScreenToMap(int32_t x, int32_t y, ViewPoint* out) {
    if (out == nullptr) return;
    if (ViewOverviewScreenToMap(x, y, &out->x, &out->y)) return;
    out->x = x + gView.viewMap.left;
    out->y = y + gView.viewMap.top;
}

// Moves all four edges by one offset, so the size is kept. With V.left 100 and a strategic origin
// x of 30, dx is -100 in the battle and -70 elsewhere.
void MapRectToScreen(Rect* rect) {
    if (rect == nullptr) return;
    if (ViewOverviewMapRectToScreen(rect)) return;
    int32_t dx = -gView.viewMap.left;
    int32_t dy = -gView.viewMap.top;
    if (GetScreenMode() != kScreenModeBattle) {
        int32_t ox = 0, oy = 0;
        ViewStrategicOrigin(&ox, &oy);
        dx += ox;
        dy += oy;
    }
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
}

void PointToTileElement(int32_t x, int32_t y, int* tile, int* element) {
    const BattleMap& map = CurrentBattleMap();
    x = std::max(x, 0);
    y = std::max(y, 0);
    // The inner max keeps the index at 0 when the map has no columns, instead of letting it fall
    // to -1.
    const int column = std::min(x / kTilePixels, std::max(map.width - 1, 0));
    const int row = std::min(y / kTilePixels, std::max(map.height - 1, 0));
    // On a map 10 tiles wide, point (230, 100) is column 3, row 1, so tile 13. Its remainders 38
    // and 36 both give 2 within the tile, so the element is 2 + 4 x 2 = 10.
    if (tile != nullptr) *tile = column + map.width * row;
    if (element != nullptr) *element = (x % kTilePixels) / 16 + 4 * ((y % kTilePixels) / 16);
}

void ScreenToTileElement(int32_t x, int32_t y, int* tile, int* element) {
    ViewPoint p;
    ScreenToMap(x, y, &p);
    PointToTileElement(p.x, p.y, tile, element);
}

// --- scrolling --------------------------------------------------------------------------

bool ScrollView(int32_t dx, int32_t dy) {
    // Tested before the lesson hook, so a scroll refused during a pass cannot complete a lesson
    // step.
    if (const BattleFrameClock* clock = GetBattleFrameClock(); clock != nullptr && clock->inPass != 0) return false;
    // The trigger is told the distance asked for, before clamping, so it also hears of a scroll
    // against the map's edge.
    if (ViewLessonRunning() && ViewLessonScrollTrigger(dx, dy)) return false;
    Rect& v = gView.viewMap;
    // Never past an edge, and never turned round by a view already past one.
    if (dx < 0) dx = std::min(0, std::max(dx, -v.left));
    else if (dx > 0) dx = std::max(0, std::min(dx, gView.mapWidth - v.right));
    // The inner bound stops at the edge: with v.top 30, a dy of -50 becomes -30. The outer one
    // holds the sign: with v.top -10 the inner result is +10, which min turns into 0.
    if (dy < 0) dy = std::min(0, std::max(dy, -v.top));
    else if (dy > 0) dy = std::max(0, std::min(dy, gView.mapHeight - v.bottom));
    // A scroll that clamps to nothing leaves the sound listener and the redraw state as they were.
    if (dx == 0 && dy == 0) return false;
    v.left += dx;
    v.right += dx;
    v.top += dy;
    v.bottom += dy;
    if (SoundListener* listener = GetSoundListener()) listener->SetView(&v);
    BattleViewRedrawState& redraw = GetBattleViewRedrawState();
    // The dirty list is dropped because after a move the whole view is out of place, not just some
    // rectangles.
    redraw.partial = 0;
    redraw.dirtyCount = 0;
    return true;
}

// --- clipping and geometry --------------------------------------------------------------

void ClampPointToRect(ViewPoint* p, const Rect& r) {
    if (p == nullptr) return;
    if (p->x < r.left) p->x = r.left;
    else if (p->x > r.right) p->x = r.right;
    if (p->y < r.top) p->y = r.top;
    else if (p->y > r.bottom) p->y = r.bottom;
}

// The comparisons are strict, so a rectangle that only touches an edge counts as outside. `out`
// may be null for a mere test and is written only on true. The map limits are applied again
// because the map size can change after PlaceView.
bool ClipRectToView(const Rect& rect, Rect* out) {
    const Rect& r = gView.viewScreen;
    const int32_t right = std::min(r.right, gView.mapWidth);
    const int32_t bottom = std::min(r.bottom, gView.mapHeight);
    if (rect.bottom > r.top && rect.right > r.left && rect.top < bottom && rect.left < right) {
        if (out != nullptr)
            *out = Rect{std::max(rect.left, r.left), std::max(rect.top, r.top), std::min(rect.right, right),
                        std::min(rect.bottom, bottom)};
        return true;
    }
    return false;
}

bool FitRectInside(const Rect& bounds, const Rect& rect, Rect* out) {
    if (!(rect.right > bounds.left && rect.left < bounds.right && rect.bottom > bounds.top && rect.top < bounds.bottom))
        return false;
    // Each axis is shifted by one edge only. Against bounds 0..100, a span 90..130 moves by -30 to
    // 70..100. A span -10..110 is too wide: it moves to 0..120, is still written to `out`, and the
    // final test returns false.
    Rect m = rect;
    int32_t dx = 0, dy = 0;
    if (m.left < bounds.left) dx = bounds.left - m.left;
    else if (m.right > bounds.right) dx = bounds.right - m.right;
    if (m.top < bounds.top) dy = bounds.top - m.top;
    else if (m.bottom > bounds.bottom) dy = bounds.bottom - m.bottom;
    m.left += dx;
    m.right += dx;
    m.top += dy;
    m.bottom += dy;
    if (out != nullptr) *out = m;
    return m.left >= bounds.left && m.right <= bounds.right && m.top >= bounds.top && m.bottom <= bounds.bottom;
}

void ProjectOntoLine(const ViewPoint& a, const ViewPoint& b, ViewPoint* p) {
    if (p == nullptr) return;
    // On a vertical line P keeps its y and takes the line's x; on a
    // horizontal one it keeps its x and takes the line's y (the limits of the
    // steep and the shallow rule below).
    if (a.x == b.x) {
        p->x = a.x;
        return;
    }
    if (a.y == b.y) {
        p->y = a.y;
        return;
    }
    // The vertical case has returned above, so the divisor is not 0.
    const float s = static_cast<float>(std::abs(a.y - b.y)) / static_cast<float>(std::abs(a.x - b.x));
    // A steep line keeps P's y and solves for x, a shallow one the reverse, so the coordinate that
    // varies more along the line is the one kept. From (0, 0) to (10, 20) s is 2, and P (7, 10)
    // gets x = 10 / 2 = 5. Distances are absolute and the sign comes from B, so the result lies on
    // B's side of A.
    if (s > 1.0f) {
        const float step = static_cast<float>(std::abs(a.y - p->y)) / s;
        const float x = b.x > a.x ? static_cast<float>(a.x) + step : static_cast<float>(a.x) - step;
        p->x = static_cast<int32_t>(std::lround(x));
    } else {
        const float step = s * static_cast<float>(std::abs(a.x - p->x));
        const float y = b.y > a.y ? static_cast<float>(a.y) + step : static_cast<float>(a.y) - step;
        p->y = static_cast<int32_t>(std::lround(y));
    }
}

// --- drawing helpers --------------------------------------------------------------------

uint32_t LineStylePattern(int style) {
    // The drawing layer lays bit 0 first along the line.
    switch (style) {
        case 2: return 0x0000FFFFu;  // 16 on, 16 off
        case 3: return 0x00FF00FFu;  // 8 on, 8 off, 8 on, 8 off
        case 4: return 0x0FF0FFFFu;  // 16 on, 4 off, 8 on, 4 off
        // Any unknown style is drawn solid too.
        default: return 0xFFFFFFFFu;
    }
}

// The casts keep the low 8 bits of colour and alpha, so callers should pass 0..255.
void DrawLineStyled(int x1, int y1, int x2, int y2, int colour, int style, int alpha) {
    DrawLine(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2),
             GetPaletteColor(static_cast<uint8_t>(colour), static_cast<uint8_t>(alpha)), style == 1 ? 1.0f : 2.0f,
             LineStylePattern(style));
}

// The ends are moved, not cut where the line meets the border: with R's right at 640, an end at x
// 700 goes to 640 and its y stays if that is within R.
void DrawClippedLine(int x1, int y1, int x2, int y2, int colour) {
    ViewPoint a{x1, y1}, b{x2, y2};
    ClampPointToRect(&a, gView.viewScreen);
    ClampPointToRect(&b, gView.viewScreen);
    DrawLineColour(a.x, a.y, b.x, b.y, colour, 2, 255);
}

// Integer halving sets the corner: n 5 at x 10 starts at 8, and the rows run from y - 2 to y + 2.
// An n of 0 or less draws nothing.
void DrawFilledSquare(int x, int y, int n, int colour, int alpha) {
    const int left = x - n / 2;
    const int top = y - n / 2;
    for (int i = 0; i < n; ++i) DrawLineColour(left, top + i, left + n, top + i, colour, 2, alpha);
}

namespace {
void SightSegment(const ViewPoint& from, const ViewPoint& to, int colour, int alpha) {
    DrawLineColour(from.x, from.y, to.x, to.y, colour, 4, alpha);
}
// Takes P by value, so the caller's break point is not changed.
ViewPoint Projected(const ViewPoint& a, const ViewPoint& p1, ViewPoint p) {
    ProjectOntoLine(a, p1, &p);
    return p;
}
}  // namespace

// A break point equal to P1 counts as absent. Those present are first projected onto A-P1, so the
// pieces join into one straight line. The piece next to the target is drawn first and the one
// starting at A last.
void DrawSightLine(const ViewPoint& a, const ViewPoint& p1, const ViewPoint& p2, const ViewPoint& p3, int targetKind) {
    const bool noP2 = p2 == p1;
    const bool noP3 = p3 == p1;
    if (targetKind == 5) {
        if (noP2 && noP3) {
            SightSegment(a, p1, 90, 160);
        } else if (noP3) {
            const ViewPoint q = Projected(a, p1, p2);
            SightSegment(q, p1, 92, 128);
            SightSegment(a, q, 90, 160);
        } else if (!noP2) {
            // With both breaks present the line has three pieces: A to q2 in 90, q2 to q3 in 92
            // and q3 to P1 in 28, each fainter than the one before (alpha 160, 128, 96).
            const ViewPoint q3 = Projected(a, p1, p3);
            const ViewPoint q2 = Projected(a, p1, p2);
            SightSegment(q3, p1, 28, 96);
            SightSegment(q2, q3, 92, 128);
            SightSegment(a, q2, 90, 160);
        } else {
            // Without P2 the middle piece drops out, and the first colour runs straight to P3's
            // projection.
            const ViewPoint q = Projected(a, p1, p3);
            SightSegment(q, p1, 28, 96);
            SightSegment(a, q, 90, 160);
        }
        return;
    }
    if (noP2 && noP3) {
        SightSegment(a, p1, 40, 160);
        return;
    }
    // Other target kinds show one break at most: P2 when it is present, else P3. With both set, P3
    // is not drawn.
    const ViewPoint q = Projected(a, p1, noP2 ? p3 : p2);
    SightSegment(q, p1, 44, 128);
    SightSegment(a, q, 40, 160);
}

void ShadeView(GraphicsPort*, const Rect& rect, int level) {
    Rect r = rect;
    if (IsGadgetBankLoaded() && GetGadgetFrameCount(94) > 0) {
        // The level has no effect on this path. A missing bank, frame or texture falls through to
        // the grey shade below.
        if (RenderTexture* picture = GetGadgetFrameTexture(94, 0)) {
            DrawTextureScaled256(nullptr, &r, picture, 255);
            return;
        }
    }
    DrawTextureScaled256Grey(nullptr, &r, nullptr, static_cast<uint8_t>(PortShadeAlpha(level)));
}

void CopyPortBits(GraphicsPort* source, GraphicsPort* destination, const Rect& sourceRect,
                  const Rect& destinationRect) {
    if (source == nullptr || destination == nullptr) return;
    BlitSurface(&PortSurface(destination), &destinationRect, &PortSurface(source), &sourceRect);
}

// The caller receives the new port; the picture itself is released here once its pixels are
// copied.
GraphicsPort* LoadPictureToPort(int pictureId, bool renderTarget) {
    // Off-screen ports are CPU surfaces, which the device cannot draw a
    // texture into: the picture is loaded as a surface and copied pixel for
    // pixel. The render-target flag asks for nothing more.
    (void)renderTarget;
    ResourceHandle picture = LoadPictureAsSurface(pictureId);
    if (picture == nullptr || *picture == nullptr) return nullptr;
    // The bounds need not start at 0, so only their size is used: {10, 20, 110, 70} gives a port
    // {0, 0, 100, 50}.
    const Rect bounds = PictureOf(picture)->bounds;
    const Rect rect{0, 0, RectWidth(bounds), RectHeight(bounds)};
    GraphicsPort* port = nullptr;
    if (RectWidth(rect) > 0 && RectHeight(rect) > 0 && NewOffscreenPort(&port, rect, 32) == 0 && port != nullptr) {
        // DrawPicture takes no port and draws into the current one, so that is switched and then
        // put back for the code that runs next.
        GraphicsPort* previous = CurrentPort();
        SetCurrentPort(port);
        DrawPicture(picture, rect);
        SetCurrentPort(previous);
    } else {
        port = nullptr;
    }
    DisposeResourceHandle(picture);
    return port;
}

// --- small shared helpers ---------------------------------------------------------------

int ValueColourIndex(int value) {
    // The tests run upward, so each needs only its upper bound: 197 gives 24 and 198 gives 56.
    // Negative values fall into the first band.
    if (value < 114) return 255;
    if (value < 198) return 24;
    if (value < 283) return 56;
    return 88;
}

int CentredTextX(const char* text, int size, bool bold, int x) {
    if (text == nullptr || text[0] == '\0') return x;
    Rect r{0, 0, 0, 0};
    // Text that cannot be measured starts at x itself, uncentred.
    if (!MeasureFontText(&r, text, -1, size, bold, 0)) return x;
    return x - RectWidth(r) / 2;
}

// --- the selection list -----------------------------------------------------------------

void ClearSelectionList(SelectionList* list) {
    if (list == nullptr) return;
    list->count = 0;
    // The slots are emptied as well as the count, so no old team pointer stays behind. The teams
    // themselves are not owned by the list.
    std::fill(std::begin(list->teams), std::end(list->teams), nullptr);
}

bool SelectionListContains(const SelectionList* list, const BattleTeam* team, int* index) {
    // Set before any return, so the caller gets -1 on each path that finds nothing.
    if (index != nullptr) *index = -1;
    if (list == nullptr || team == nullptr) return false;
    // Limits a count outside the array's range, so the loop stays within the slots.
    const int n = std::clamp(list->count, 0, kSelectionListSize);
    for (int i = 0; i < n; ++i) {
        if (list->teams[i] == team) {
            if (index != nullptr) *index = i;
            return true;
        }
    }
    return false;
}

bool IsTeamUsable(const BattleTeam* team) {
    if (team == nullptr) return false;
    // Only a slot of the current battle's tables: a list never reads through
    // a pointer that is not one.
    bool slot = false;
    // std::less orders pointers even from different arrays, where a plain < has no guaranteed
    // result.
    const std::less<const BattleTeam*> before;
    for (const SideUnits& side : CurrentBattleUnits().sides) {
        if (side.teams.empty()) continue;
        const BattleTeam* first = side.teams.data();
        const BattleTeam* end = first + side.teams.size();
        if (!before(team, first) && before(team, end)) {
            // On a slot's start, not inside a record.
            const auto offset = reinterpret_cast<uintptr_t>(team) - reinterpret_cast<uintptr_t>(first);
            // An address inside the table can still point into the middle of a record; only a
            // multiple of the record size is a slot.
            slot = offset % sizeof(BattleTeam) == 0;
            break;
        }
    }
    // The order matters: the team is read only after its address has proved to be a slot.
    return slot && IsTeamInPlay(*team) && !IsTeamGone(*team);
}

// Works in place, since `kept` never overtakes `i`. A, null, B, a gone team, D becomes A, B, D
// with count 3, and the slots up to the array's end are nulled.
void SelectionList::Compact() {
    const int n = std::clamp(count, 0, kSelectionListSize);
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        if (IsTeamUsable(teams[i])) teams[kept++] = teams[i];
    }
    for (int i = kept; i < kSelectionListSize; ++i) teams[i] = nullptr;
    count = kept;
}

// A true answer leaves unusable entries in the list. On false no entry was usable, so Compact
// leaves it empty with count 0.
bool SelectionList::HasUsableTeam() {
    const int n = std::clamp(count, 0, kSelectionListSize);
    for (int i = 0; i < n; ++i) {
        if (IsTeamUsable(teams[i])) return true;
    }
    Compact();
    return false;
}

// --- set-up -----------------------------------------------------------------------------

void InitBattleView() {
    // S: the screen port's client area.
    if (const GraphicsPort* port = GetScreenPort()) gView.screen = port->portRect;
    // Both pools are made here, so this has to run before anything takes items from them.
    InitScenePools();
    InitOverlayPool();
    SetScreenShade(false);
}

// --- the view's random generator --------------------------------------------------------

int ViewRandom::Next() {
    // A linear congruential step that wraps at 32 bits. The result comes from bits 16 to 30
    // because the low bits of such a generator repeat quickly. Seed 1 gives state 2745024 and
    // returns 41.
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFFu);
}

int ViewRandom::Below(int n) {
    // Drawn before n is looked at, so the sequence for a seed advances by one whatever the range.
    const int v = Next();
    return n > 1 ? v % n : 0;
}

int ViewRandom::Between(int lo, int hi) {
    const int v = Next();
    // The + 1 makes hi reachable: a draw of 41 for 3..7 gives 3 + 41 % 5 = 4.
    return hi > lo ? lo + v % (hi - lo + 1) : lo;
}

ViewRandom& TheViewRandom() { return gViewRandom; }

// --- the view's clocks ------------------------------------------------------------------

void SetViewClocks(ViewClocks clocks) { gClocks = std::move(clocks); }

void BeginViewFrame() { gFrameTime = gClocks.frameMs ? gClocks.frameMs() : PlatformTicksMs(); }

// Returns 0 until BeginViewFrame has run once.
uint32_t ViewFrameTimeMs() { return gFrameTime; }

// Read afresh at each call, so two readings within one frame may differ.
uint32_t ViewSystemTimeMs() { return gClocks.systemMs ? gClocks.systemMs() : PlatformTicksMs(); }

int32_t ViewBattleClock() { return gClocks.battleClock ? gClocks.battleClock() : CurrentBattleUnits().battle.clock; }

float ViewPacing() {
    float f = 1.0f;
    // An installed pacing function wins, and the frame clock is then not consulted.
    if (gClocks.pacing) f = gClocks.pacing();
    else if (const BattleFrameClock* clock = GetBattleFrameClock()) f = clock->speedFactor;
    // Written as f > 0 so that a NaN also ends up as 1.
    return f > 0.0f ? f : 1.0f;
}
