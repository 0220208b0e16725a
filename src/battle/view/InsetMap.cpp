/*
 * Shows the whole battlefield as a small framed map inside the battle view and turns presses on it
 * into view jumps or a drag of the panel. Making the panel fixes its geometry and scale and loads
 * the minimap picture; drawing and clicking then rely on that state, converting map points to
 * pixels and pixels back to tiles with the same scale. The picture's rectangle is kept relative to
 * the inner area, which itself is in screen coordinates, so a drag has to shift only the frame and
 * the inner area. One panel at a time is held here, and the free functions at the end create it,
 * release it and apply the visibility setting.
 */
#include "battle/view/InsetMap.h"

#include <memory>

#include "battle/map/BattleMap.h"
#include "battle/map/VictoryLocations.h"
#include "battle/units/BattleRecords.h"
#include "battle/view/BattleScreen.h"
#include "battle/view/BattleViewSteps.h"
#include "battle/view/MapPictures.h"
#include "battle/view/OverviewPanel.h"
#include "battle/view/Picking.h"
#include "battle/view/Visibility.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "core/InputState.h"
#include "core/Settings.h"
#include "core/SystemInfo.h"
#include "gfx/Drawing.h"
#include "gfx/GraphicsPort.h"
#include "ui/GadgetBank.h"
#include "ui/LineDrawing.h"
#include "ui/PointerMode.h"
#include "ui/ScreenManager.h"

namespace {

constexpr int kInnerMargin = 2;       // the frame picture's border
constexpr int kTeamSquare = 4;        // a team's filled square
// Equal to the current team's frame reach, so a point clamped to this inset at the left or top
// edge still has its frame start on the inner area and not on the border.
constexpr int kTeamSquareInset = 2;   // kept this far inside the panel
constexpr int kCurrentFrameReach = 2; // the current team's frame, out from its point
constexpr int kLocalTeamColour = 152;
constexpr int kOtherTeamColour = 24;
constexpr int kCurrentFrameColour = 0;
constexpr int kViewOutlineColour = 189;
constexpr int kPresetTargetSet = 87;
constexpr int kPresetTargetSide = 9;
constexpr int kPresetTargets = 3;
constexpr int kVictoryIconHeld0 = 42;
constexpr int kVictoryIconNeutral = 43;
constexpr int kVictoryIconHeld1 = 44;

std::unique_ptr<InsetMapPanel> gInset;


// The icon (a picture set of the gadget bank) of a victory location's
// holder: 0, 1 and 2 (neutral); none for another.
int VictoryIcon(int holder) {
    // The picture sets are not in holder order: holder 1 gives set 44 and holder 2 gives 43, so
    // the set can't be had by adding the holder to 42.
    switch (holder) {
        case 0: return kVictoryIconHeld0;
        case 1: return kVictoryIconHeld1;
        case 2: return kVictoryIconNeutral;
        default: return -1;
    }
}

bool BattleHasBegun() { return CurrentBattleUnits().battle.battlePhase; }

bool IsLessonGame() {
    const GameState* gs = GameStateHolder::Current();
    // Without a game state the answer is false, so the panel then behaves as in an ordinary
    // battle.
    return gs != nullptr && gs->campaign.params.gameKind == 4;
}

// The map point of a tile's element.
ViewPoint TilePoint(int tile, int element) {
    ViewPoint p;
    TileElementToPoint(tile, element, &p.x, &p.y);
    return p;
}

}  // namespace

// Gives screen pixels per map point, with 64 points to a tile side. The tighter direction decides,
// so the whole map fits: 172 x 172 pixels for 43 columns and 20 rows gives 4 and 8.6 pixels per
// tile, so 4 / 64 = 0.0625. Zero for an empty area or map, which drawing and clicking take as "no
// map".
double InsetMapScale(int innerWidth, int innerHeight, int columns, int rows) {
    if (innerWidth <= 0 || innerHeight <= 0 || columns <= 0 || rows <= 0) return 0;
    const double byRows = static_cast<double>(innerHeight) / rows;
    const double byColumns = static_cast<double>(innerWidth) / columns;
    return (byRows < byColumns ? byRows : byColumns) / 64.0;
}

int InsetTileIndex(int offset, double scale, int count) {
    if (scale <= 0 || count <= 0) return -1;
    // At scale 0.0625 a tile is 4 pixels wide, so offset 10 gives tile 2. Offsets before the first
    // tile or past the last are pulled to the nearest one, so a press on the border or beside a
    // narrow map still yields a valid tile.
    int index = static_cast<int>(offset / (scale * 64.0));
    if (index < 0) index = 0;
    if (index > count - 1) index = count - 1;
    return index;
}

void InsetMapPanel::Make(GraphicsPort* screenPort, int anchor) {
    // Frees an earlier picture first, since the port pointer is overwritten below.
    ReleaseMap();
    Rect frame{};
    GetGadgetFrameRect(kInsetFrameSet, &frame, 0);
    const int w = RectWidth(frame), h = RectHeight(frame);
    const Rect area = GetViewState().viewScreen;
    // The top-left corner is the starting choice; each anchor changes only the coordinates that
    // differ, and an unlisted anchor stays there.
    int left = area.left, top = area.top;
    switch (anchor) {
        case kInsetBottomLeft: top = area.bottom - h; break;
        case kInsetTopRight: left = area.right - w; break;
        case kInsetBottomRight: left = area.right - w; top = area.bottom - h; break;
        case kInsetCentred:
            left = (area.left + area.right) / 2 - w / 2;
            top = (area.top + area.bottom) / 2 - h / 2;
            break;
        default: break;
    }
    rect_ = Rect{left, top, left + w, top + h};
    firstRect_ = rect_;
    // The panel's size laid around the origin, so moving it by the pointer's position centres the
    // panel on the pointer. Taking w - w / 2 for the right side keeps odd sizes exact: width 177
    // runs from -88 to 89.
    dragRect_ = Rect{-w / 2, -h / 2, w - w / 2, h - h / 2};
    lastPointer_ = ViewPoint{-1, -1};
    innerRect_ = Rect{rect_.left + kInnerMargin, rect_.top + kInnerMargin, rect_.right - kInnerMargin,
                      rect_.bottom - kInnerMargin};
    const BattleMap& map = CurrentBattleMap();
    scale_ = InsetMapScale(RectWidth(innerRect_), RectHeight(innerRect_), map.width, map.height);
    // The minimap picture, fitted into the inner area (kept relative to it).
    pictureRect_ = Rect{0, 0, RectWidth(innerRect_), RectHeight(innerRect_)};
    pictureScale_ = 0;
    const std::string mapName = BattleMapFileName(GameStateHolder::Current());
    if (RectWidth(pictureRect_) > 0 && RectHeight(pictureRect_) > 0 &&
        NewOffscreenPort(&port_, pictureRect_, 32) == 0 && port_ != nullptr) {
        // The loader receives the rectangle and picture scale to fill in. If it fails, the port is
        // dropped and the rectangle goes back to the full inner area, so the markers are still
        // placed from a known corner, only without a picture behind them.
        if (!LoadMinimapFitted(port_, mapName, &pictureRect_, &pictureScale_, nullptr)) {
            DisposePort(port_);
            port_ = nullptr;
            pictureRect_ = Rect{0, 0, RectWidth(innerRect_), RectHeight(innerRect_)};
        }
    } else {
        port_ = nullptr;
    }
    (void)screenPort;
    visible_ = GetSettingBool(kSetInsetMap);
    atRightEdge_ = rect_.right >= GetViewState().screen.right;
}

void InsetMapPanel::ReleaseMap() {
    if (port_ != nullptr) DisposePort(port_);
    // Cleared so that a second call, or a draw after release, finds no port.
    port_ = nullptr;
}

bool InsetMapPanel::Contains(int x, int y) const {
    return x >= rect_.left && x < rect_.right && y >= rect_.top && y < rect_.bottom;
}

// The result is not limited to the panel; callers clamp or fit it themselves. At scale 0.0625, map
// x 640 lands 40 pixels right of the picture's left edge.
ViewPoint InsetMapPanel::MapToPanel(int32_t x, int32_t y) const {
    const double s = scale_;
    return ViewPoint{static_cast<int32_t>(innerRect_.left + pictureRect_.left + x * s),
                     static_cast<int32_t>(innerRect_.top + pictureRect_.top + y * s)};
}

void InsetMapPanel::Draw(bool draw) {
    // A scale of 0 (no map or no inner area) draws nothing, not even the frame.
    if (!draw || !visible_ || scale_ <= 0 || IsFullOverviewOpen()) return;
    GraphicsPort* screen = GetScreenPort();
    DrawGadgetImage(screen, kInsetFrameSet, rect_.left, rect_.top, 0, true);
    // The minimap is the work port's texture, drawn at the picture scale.
    if (port_ != nullptr && PortSurface(port_).texture != nullptr && pictureScale_ > 0) {
        DrawTextureTransformed(nullptr, PortSurface(port_).texture, innerRect_.left + pictureRect_.left,
                               innerRect_.top + pictureRect_.top, nullptr, nullptr, pictureScale_, pictureScale_, 0.0f,
                               0xFFFFFFFFu, false);
    }
    // The sector shading belongs to the time before the battle and the begin-battle screen, and
    // lessons go without it. The picture rectangle is moved to screen coordinates for it.
    if (!IsLessonGame() && (!BattleHasBegun() || GetScreenMode() == kScreenModeBeginBattle))
        DrawSectorShading(screen, MovedRect(pictureRect_, innerRect_.left, innerRect_.top), nullptr);
    DrawContents();
    atRightEdge_ = rect_.right >= GetViewState().screen.right;
}

// Later steps paint over earlier ones: locations, then teams, then the selected team's targets,
// then the view outline on top.
void InsetMapPanel::DrawContents() const {
    GraphicsPort* screen = GetScreenPort();
    const BattleMap& map = CurrentBattleMap();
    // 1. Victory locations by their holders.
    for (const VictoryLocation* v = NextVictoryLocation(nullptr); v != nullptr; v = NextVictoryLocation(v)) {
        const int icon = VictoryIcon(v->holder);
        if (icon < 0) continue;
        // A location's cell spans 3 x 3 tiles, and the + 1 terms pick the middle one. With 60
        // columns, row 2 and column 4 give 7 * 60 + 13 = tile 433.
        const int tile = (3 * v->position.cellRow + 1) * map.width + 3 * v->position.cellColumn + 1;
        const ViewPoint m = TilePoint(tile, 5);
        const ViewPoint p = MapToPanel(m.x, m.y);
        Rect r{};
        GetGadgetFrameRect(icon, &r, 0);
        const Rect at = MovedRect(r, p.x - RectWidth(r) / 2, p.y - RectHeight(r) / 2);
        Rect fitted{};
        if (!FitRectInside(innerRect_, at, &fitted)) continue;
        DrawGadgetImage(screen, icon, fitted.left, fitted.top, 0, true);
    }
    // 2. Teams: the local side's, and the other side's once the battle has begun.
    const int local = CurrentBattleUnits().battle.localSide;
    const BattleTeam* current = GetSelectedTeam();
    const Rect squareArea{innerRect_.left + kTeamSquareInset, innerRect_.top + kTeamSquareInset,
                          innerRect_.right - kTeamSquareInset, innerRect_.bottom - kTeamSquareInset};
    const int32_t now = ViewBattleClock();
    for (int side = 0; side < 2; ++side) {
        // Before the battle begins the other side's teams are left out altogether, even as
        // last-seen marks.
        if (side != local && !BattleHasBegun()) continue;
        const int colour = side == local ? kLocalTeamColour : kOtherTeamColour;
        const int teams = TeamSlotCount(side);
        for (int i = 0; i < teams; ++i) {
            const BattleTeam& team = TeamAt(side, i);
            if (team.status != kTeamInPlay || team.data.teamType < 0) continue;
            ViewPoint m{};
            int alpha = 255;
            // A team shown to the player is drawn solid at its present place. Otherwise its last
            // sighting is used, with an opacity worked out from the clock and the sighting time;
            // no sighting, or a negative opacity, drops the mark.
            if (IsTeamShownToPlayer(&team)) {
                m = TilePoint(team.tile, team.element);
            } else {
                int32_t seen = 0;
                int tile = 0, element = 0;
                if (!TeamLastSeen(team, &seen, &tile, &element)) continue;
                alpha = LastSeenAlpha(now, seen);
                if (alpha < 0) continue;
                m = TilePoint(tile, element);
            }
            ViewPoint p = MapToPanel(m.x, m.y);
            ClampPointToRect(&p, squareArea);
            DrawFilledSquare(p.x, p.y, kTeamSquare, colour, alpha);
            // Compared by address, so TeamAt has to return a reference to the stored record and
            // not to a copy.
            if (&team == current) {
                const int l = p.x - kCurrentFrameReach, t = p.y - kCurrentFrameReach;
                const int r = p.x + kCurrentFrameReach, b = p.y + kCurrentFrameReach;
                DrawLineColour(l, t, r, t, kCurrentFrameColour, 2, 255);
                DrawLineColour(r, t, r, b, kCurrentFrameColour, 2, 255);
                DrawLineColour(r, b, l, b, kCurrentFrameColour, 2, 255);
                DrawLineColour(l, b, l, t, kCurrentFrameColour, 2, 255);
            }
        }
    }
    // 3. The current team's preset target tiles.
    for (int i = 0; current != nullptr && i < kPresetTargets; ++i) {
        int tile = 0, element = 0;
        if (GetTeamMarkerTile(current, &tile, &element, i) < 0) continue;
        const ViewPoint m = TilePoint(tile, element);
        const ViewPoint p = MapToPanel(m.x, m.y);
        // Half of 9 rounds down to 4, so a target at x 100 covers 96 to 105. The far edges are
        // built from the near ones to keep the side exactly 9.
        const Rect at{p.x - kPresetTargetSide / 2, p.y - kPresetTargetSide / 2,
                      p.x - kPresetTargetSide / 2 + kPresetTargetSide, p.y - kPresetTargetSide / 2 + kPresetTargetSide};
        Rect fitted{};
        if (!FitRectInside(innerRect_, at, &fitted)) continue;
        DrawGadgetImageStretched(screen, kPresetTargetSet, fitted, 0);
    }
    // 4. The view's rectangle, clipped to the panel.
    const Rect v = GetViewState().viewMap;
    const ViewPoint a = MapToPanel(v.left, v.top), b = MapToPanel(v.right, v.bottom);
    Rect outline{a.x, a.y, b.x, b.y};
    if (outline.left < innerRect_.left) outline.left = innerRect_.left;
    if (outline.top < innerRect_.top) outline.top = innerRect_.top;
    if (outline.right > innerRect_.right - 1) outline.right = innerRect_.right - 1;
    if (outline.bottom > innerRect_.bottom - 1) outline.bottom = innerRect_.bottom - 1;
    // Clipping can turn the rectangle inside out when the view lies wholly beyond the inner area;
    // such an outline is skipped.
    if (outline.right > outline.left && outline.bottom > outline.top) DrawRectOutline(outline, kViewOutlineColour, screen);
}

// True means the press was used here; false leaves it to the caller. A sprite lying under the
// pointer takes precedence over the panel.
bool InsetMapPanel::OnClick(int x, int y, uint16_t modifiers) {
    if (!visible_ || !Contains(x, y) || scale_ <= 0) return false;
    SpriteObject* sprite = nullptr;
    if (PickSpriteAt(x, y, &sprite)) return false;
    if ((modifiers & kModRightButton) != 0) {
        // A pending press: held, it becomes the panel's drag.
        BeginPendingPress(x, y, modifiers, GetTimeMs(), nullptr, nullptr);
        return true;
    }
    const BattleMap& map = CurrentBattleMap();
    const int column = InsetTileIndex(x - innerRect_.left - pictureRect_.left, scale_, map.width);
    const int row = InsetTileIndex(y - innerRect_.top - pictureRect_.top, scale_, map.height);
    if (column < 0 || row < 0) return false;
    // Tiles are numbered row by row: column 12 in row 5 of a 43-column map is 5 * 43 + 12 = 227.
    CentreViewOnPoint(row * map.width + column, 5);
    return true;
}

void InsetMapPanel::TrackDrag(int x, int y) {
    if (x == lastPointer_.x && y == lastPointer_.y) return;
    // Stored before the fit is tried, so a position that can't be fitted is not tried again until
    // the pointer moves.
    lastPointer_ = ViewPoint{x, y};
    Rect placed{};
    if (!FitRectInside(GetViewState().viewScreen, MovedRect(dragRect_, x, y), &placed)) return;
    // The shift is measured from the fitted place, not from the pointer, because the fit may hold
    // the panel back at the view's edge. The inner area must move by the same amount or the
    // markers and clicks would part from the frame.
    const int dx = placed.left - rect_.left, dy = placed.top - rect_.top;
    rect_ = placed;
    innerRect_ = MovedRect(innerRect_, dx, dy);
    atRightEdge_ = rect_.right >= GetViewState().screen.right;
}

// Null before the panel is made and after it is freed.
InsetMapPanel* TheInsetMap() { return gInset.get(); }

void MakeInsetMap(int anchor) {
    gInset = std::make_unique<InsetMapPanel>();
    gInset->Make(GetScreenPort(), anchor);
}

void FreeInsetMap() {
    // The picture's port is disposed of while the panel that holds it still exists.
    if (gInset) gInset->ReleaseMap();
    gInset.reset();
}

void ApplyInsetMapSetting() {
    if (gInset) gInset->SetVisible(GetSettingBool(kSetInsetMap));
}
