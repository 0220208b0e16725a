/*
 * Shows the whole battle map scaled into the view, with victory places, teams, orders and names on
 * top, and turns clicks on it into selections and orders. One global panel owns an offscreen port
 * holding the map picture with its tile marks; Draw copies that port into a texture when it is
 * dirty and draws the moving things over it each frame. Layout must run first, since the scale and
 * rectangle it sets feed the conversions between map and panel. UpdateMarkers fills the team
 * marker table that drawing, naming and hit testing share. The free functions and view hooks at
 * the ends of the code do nothing while no panel exists.
 */
#include "battle/view/OverviewPanel.h"

// Before the units' headers: their view hooks' accessor shares the name.
#include "battle/view/ViewHooks.h"

#include <cstring>
#include <memory>
#include <vector>

#include "battle/ai/orders/OrderNodes.h"
#include "battle/map/BattleMap.h"
#include "battle/map/VictoryLocations.h"
#include "battle/sim/BattleState.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/TeamRules.h"
#include "battle/view/BattleScreen.h"
#include "battle/view/BattleViewSteps.h"
#include "battle/view/FacingMarkers.h"
#include "battle/view/MapPictures.h"
#include "battle/view/OverlayCompositor.h"
#include "battle/view/Picking.h"
#include "battle/view/Selection.h"
#include "battle/view/Visibility.h"
#include "battle/view/controls/OrderEntry.h"
#include "battle/view/controls/TargetModes.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "core/InputState.h"
#include "core/SystemInfo.h"
#include "gfx/ColourTable.h"
#include "gfx/Drawing.h"
#include "gfx/DrawRecorder.h"
#include "gfx/Surfaces.h"
#include "gfx/GraphicsPort.h"
#include "ui/GadgetBank.h"
#include "ui/LineDrawing.h"
#include "ui/PointerMode.h"
#include "ui/ScreenManager.h"
#include "ui/TextStyles.h"

namespace {

constexpr int kVictoryIconHeld0 = 45;
constexpr int kVictoryIconNeutral = 46;
constexpr int kVictoryIconHeld1 = 47;
constexpr int kVictoryIconShift = 7;  // up and left of the cell's point
constexpr int kTitleSize = 12;
constexpr int kTitleTop = 4;
constexpr int kTitleHeight = 18;
constexpr int kNameSize = 10;
constexpr int kNameHeight = 12;
// Gap from the marker's point up to the bottom edge of a name set above it.
constexpr int kNameAbove = 8;
// Distance from the marker's point down to the bottom edge of a name set below it, so with a
// height of 12 the name starts 10 pixels under the point.
constexpr int kNameBelow = 22;
constexpr int kNameColourSnow = 88;
constexpr int kNameColour = 249;
// The picture number that stands for cell 0 of the order marker bitmap; an order with picture 85
// draws cell 2.
constexpr int kOrderMarkerPictureBase = 83;
constexpr int kRouteColourMove = 152;
constexpr int kRouteColourFast = 168;
constexpr int kRouteColourSneak = 54;
constexpr int kPointerModeTargetFirst = 13;
constexpr int kPointerModeTargetSecond = 14;
constexpr int kPointerModeFacingDrag = 15;
constexpr int kCommandTypeDefend = 11;

std::unique_ptr<OverviewPanel> gOverview;
// Kept apart from the panel, so an installed hook outlasts freeing and making the panel again.
OverviewTitleHook gTitleHook = nullptr;


bool BattleHasBegun() { return CurrentBattleUnits().battle.battlePhase; }

// Without a game state the answer is false, so the sector shading treats the battle as an ordinary
// one.
bool IsLessonGame() {
    const GameState* gs = GameStateHolder::Current();
    return gs != nullptr && gs->campaign.params.gameKind == 4;
}

// The icons do not follow the holder numbers in order: holder 1 takes 47 and the neutral holder 2
// takes 46. Any other holder gives -1, which Draw takes as no icon.
int VictoryIcon(int holder) {
    switch (holder) {
        case 0: return kVictoryIconHeld0;
        case 1: return kVictoryIconHeld1;
        case 2: return kVictoryIconNeutral;
        default: return -1;
    }
}

// Each kind other than 1 and 2 falls back to the move colour, so a new order kind still gets a
// visible line.
int RouteColour(int kind) {
    if (kind == 1) return kRouteColourFast;
    if (kind == 2) return kRouteColourSneak;
    return kRouteColourMove;
}

// The team-marker cell (frame `icon` of set 88) centred on the point and
// fitted into the panel; false when it has no picture or does not fit.
bool MarkerCell(const Rect& panel, const ViewPoint& p, int icon, Rect* out) {
    Rect r{};
    GetGadgetFrameRect(kTeamIconSet, &r, icon);
    if (RectWidth(r) <= 0 || RectHeight(r) <= 0) return false;
    return FitRectInside(panel, MovedRect(r, p.x - RectWidth(r) / 2, p.y - RectHeight(r) / 2), out);
}

// The least title: the battle map's file name.
std::string MapNameTitle(int) { return BattleMapFileName(GameStateHolder::Current()); }

// The view's hooks while the panel exists.
bool HookOverviewOpen() { return IsFullOverviewOpen(); }
// With no panel the outputs keep whatever the caller put in them, so a caller should set them
// beforehand; the next hook behaves the same way.
void HookMapToScreen(int32_t x, int32_t y, int32_t* outX, int32_t* outY) {
    if (gOverview) gOverview->MapToPanel(x, y, outX, outY);
}
void HookScreenToMap(int32_t x, int32_t y, int32_t* outX, int32_t* outY) {
    if (gOverview) gOverview->PanelToMap(x, y, outX, outY);
}
void HookMapRectToScreen(Rect* rect) {
    if (gOverview) gOverview->MapRectToPanel(rect);
}

}  // namespace

// Fades a sighting linearly from 128 when fresh to 0 at the age limit, passing 64 halfway; past
// the limit the answer is -1, meaning no marker. A sighting time later than the clock counts as
// fresh, so the result cannot rise above 128.
int LastSeenAlpha(int32_t now, int32_t seen) {
    int32_t elapsed = now - seen;
    if (elapsed < 0) elapsed = 0;
    if (elapsed > kLastSeenFadeTenths) return -1;
    return 128 - elapsed * 128 / kLastSeenFadeTenths;
}

// Fits the map, at 64 map pixels a tile, into the area without distortion and centres it. A map of
// 10 by 5 tiles in a 320 by 320 area at the origin gives scales 1.0 by rows and 0.5 by columns;
// the smaller wins, so the panel is 320 by 160 with its top at 80.
void OverviewPanel::Layout(const Rect& area, int columns, int rows) {
    // Cleared before the checks, so an empty map or area leaves scale 0, which Draw, OnClick and
    // the panel-to-map conversions test before they work.
    scale_ = 0;
    panelRect_ = Rect{};
    if (columns <= 0 || rows <= 0 || RectWidth(area) <= 0 || RectHeight(area) <= 0) return;
    const double byRows = static_cast<double>(RectHeight(area)) / (rows * 64.0);
    const double byColumns = static_cast<double>(RectWidth(area)) / (columns * 64.0);
    scale_ = byRows < byColumns ? byRows : byColumns;
    const int w = static_cast<int>(columns * 64 * scale_), h = static_cast<int>(rows * 64 * scale_);
    const int left = (area.left + area.right) / 2 - w / 2, top = (area.top + area.bottom) / 2 - h / 2;
    panelRect_ = Rect{left, top, left + w, top + h};
}

void OverviewPanel::Make(GraphicsPort* screenPort) {
    // Gives back the port and texture of an earlier battle, so Make can be called again, and marks
    // the picture dirty so that the first Draw builds it.
    Free();
    targetPort_ = screenPort;
    const BattleMap& map = CurrentBattleMap();
    Layout(GetViewState().viewScreen, map.width, map.height);
    const GameState* gs = GameStateHolder::Current();
    // The title is read once here, so a title hook has to be installed before Make to show on this
    // panel.
    title_ = OverviewTitleText(CurrentBattleUnits().battle.localSide);
    tileMarker_.InitMarker(kTileMarkerPicture, kTileMarkerCell);
    // The work port has the panel's size but starts at 0,0, which is why DrawTileMarker takes the
    // panel's corner off its points.
    const Rect workRect{0, 0, RectWidth(panelRect_), RectHeight(panelRect_)};
    workPort_ = nullptr;
    if (RectWidth(workRect) > 0 && RectHeight(workRect) > 0 && NewOffscreenPort(&workPort_, workRect, 32) == 0 &&
        workPort_ != nullptr) {
        LoadOverviewIntoPort(workPort_, BattleMapFileName(gs));
    } else {
        // Without a port the panel still counts as made: markers, orders and names are drawn, just
        // with no map picture behind them.
        workPort_ = nullptr;
    }
    // Must be set before the loop below, because DrawTileMarker returns at once on a panel that is
    // not made.
    made_ = true;
    for (int tile = 0; tile < map.tileCount; ++tile)
        if (map.tiles[static_cast<size_t>(tile)].hinderFlag != 0) DrawTileMarker(tile);
    open_ = false;
    for (auto& side : markers_)
        for (OverviewTeamMarker& m : side) m = OverviewTeamMarker{};
    overrideTeam_ = nullptr;
}

// Each handle is tested and then nulled, so a second call releases nothing twice.
void OverviewPanel::Free() {
    if (picture_ != nullptr) ReleaseTexture(picture_);
    picture_ = nullptr;
    pictureDirty_ = true;
    if (workPort_ != nullptr) DisposePort(workPort_);
    workPort_ = nullptr;
    tileMarker_.Release();
    open_ = false;
    made_ = false;
    overrideTeam_ = nullptr;
}

void OverviewPanel::SetOpen(bool open) {
    // Brings the marker table up to date before the panel opens, so a click that arrives before
    // the first Draw is tested against present positions.
    if (open) UpdateMarkers();
    open_ = open;
}

// While a team is being dragged its marker stands at the override place; the team's own record is
// left unchanged. The match is by address, so the override applies to one team at a time.
ViewPoint OverviewPanel::TeamPanelPoint(const BattleTeam& team) const {
    const bool overridden = overrideTeam_ == &team;
    ViewPoint m;
    TileElementToPoint(overridden ? overrideTile_ : team.tile, overridden ? overrideElement_ : team.element, &m.x, &m.y);
    ViewPoint p;
    MapToPanel(m.x, m.y, &p.x, &p.y);
    return p;
}

// Rebuilds the whole table from the teams' present state. A team in play and visible to the player
// is placed exactly at alpha 255; any other team is placed where it was last seen, with a fading
// alpha, or stays hidden if there is no such sighting.
void OverviewPanel::UpdateMarkers() {
    const int32_t now = ViewBattleClock();
    const BattleTeam* current = GetSelectedTeam();
    SelectionGroups& selection = GetSelectionGroups();
    for (int side = 0; side < 2; ++side) {
        const int teams = TeamSlotCount(side);
        // Runs over the full table rather than the team count, so slots beyond the side's teams
        // are blanked too and cannot keep an old marker.
        for (int i = 0; i < kOverviewMarkersPerSide; ++i) {
            OverviewTeamMarker& m = markers_[side][i];
            m = OverviewTeamMarker{};
            if (i >= teams) continue;
            const BattleTeam& team = TeamAt(side, i);
            if (team.status == kTeamInPlay && IsTeamShownToPlayer(&team)) {
                m.point = TeamPanelPoint(team);
                m.alpha = 255;
            } else {
                int32_t seen = 0;
                int tile = 0, element = 0;
                // The slot was reset above, so leaving here keeps it hidden.
                if (!TeamLastSeen(team, &seen, &tile, &element)) continue;
                m.alpha = LastSeenAlpha(now, seen);
                // The sighting is too old: alpha goes back to 0 because Draw packs it into the top
                // byte of a colour, where -1 would read as 255.
                if (m.alpha < 0) {
                    m.alpha = 0;
                    continue;
                }
                ViewPoint p;
                TileElementToPoint(tile, element, &p.x, &p.y);
                MapToPanel(p.x, p.y, &m.point.x, &m.point.y);
            }
            m.shown = true;
            m.icon = GetTeamIconIndex(&team, !IsVehicleTeam(team) && !IsTeamLabelShown(&team));
            // 0 marks the current team, 1 another selected team and -1 a team outside the
            // selection; the current team is tested first because it can also be in the selection.
            m.state = &team == current ? 0 : selection.IsSelected(&team) ? 1 : -1;
        }
    }
}

// Later steps cover earlier ones, so the order of the calls is the stacking order: picture, title,
// victory icons, teams, orders, names, shading, range circles.
void OverviewPanel::Draw(bool draw) {
    if (!open_ || !draw || !made_ || scale_ <= 0) return;
    // A panel made with a null port draws to the current screen port instead.
    GraphicsPort* screen = targetPort_ != nullptr ? targetPort_ : GetScreenPort();
    if (pictureDirty_) RefreshPictureTexture();
    if (picture_ != nullptr)
        DrawTextureTransformed(nullptr, picture_, panelRect_.left, panelRect_.top, nullptr, nullptr, 1.0f, 1.0f, 0.0f,
                               0xFFFFFFFFu, false);
    // The title stands at the panel's top, or below the time bars when they
    // would cover it (they are drawn over the panel).
    Rect titleBox{panelRect_.left, panelRect_.top + kTitleTop, panelRect_.right,
                  panelRect_.top + kTitleTop + kTitleHeight};
    const Rect bars = TimeBarsRect();
    // Only the vertical extents are compared. With the panel's top at 0 the title spans 4 to 22;
    // bars from 0 to 30 overlap it, so it moves to 34 to 52. An empty bar rectangle leaves it in
    // place.
    if (RectWidth(bars) > 0 && titleBox.top < bars.bottom && bars.top < titleBox.bottom) {
        titleBox.top = bars.bottom + kTitleTop;
        titleBox.bottom = titleBox.top + kTitleHeight;
    }
    DrawTextShadowed(title_.c_str(), &titleBox, kOverviewTitleColour, kTitleSize, 1, false, 7, nullptr);
    // 1. The markers (the tile markers stand in the work port).
    UpdateMarkers();
    // 2. Victory locations.
    const BattleMap& map = CurrentBattleMap();
    for (const VictoryLocation* v = NextVictoryLocation(nullptr); v != nullptr; v = NextVictoryLocation(v)) {
        const int icon = VictoryIcon(v->holder);
        if (icon < 0) continue;
        ViewPoint p = MacroCellPoint(v->position.cellColumn, v->position.cellRow);
        // The shifted corner is held at 0, so an icon close to the screen's left or top edge is
        // moved in rather than cut off.
        p.x = p.x - kVictoryIconShift < 0 ? 0 : p.x - kVictoryIconShift;
        p.y = p.y - kVictoryIconShift < 0 ? 0 : p.y - kVictoryIconShift;
        DrawGadgetImage(screen, icon, p.x, p.y, 0, true);
    }
    (void)map;
    // 3. Team markers.
    for (int side = 0; side < 2; ++side) {
        for (const OverviewTeamMarker& m : markers_[side]) {
            Rect cell{};
            if (!m.shown || !MarkerCell(panelRect_, m.point, m.icon, &cell)) continue;
            // White leaves the picture's colours as they are, and only the top byte varies: alpha
            // 128 gives 0x80FFFFFF, half transparent.
            DrawGadgetImageTinted(screen, kTeamIconSet, cell.left, cell.top, m.icon,
                                  static_cast<uint32_t>(m.alpha & 0xFF) << 24 | 0xFFFFFFu);
        }
    }
    // 4. The current team's orders.
    DrawCurrentTeamOrders();
    // 5. Names.
    DrawNames();
    // 6. Sector shading before the battle (or on the begin screen).
    if (!IsLessonGame() && (!BattleHasBegun() || GetScreenMode() == kScreenModeBeginBattle))
        DrawSectorShading(screen, panelRect_, nullptr);
    DrawTeamRangeCircles();
}

void OverviewPanel::RefreshPictureTexture() {
    // Cleared before anything can fail, so a port that cannot be locked is not tried again every
    // frame; the next tile marker sets it again.
    pictureDirty_ = false;
    if (picture_ != nullptr) ReleaseTexture(picture_);
    picture_ = nullptr;
    if (workPort_ == nullptr) return;
    GlueSurface& surface = PortSurface(workPort_);
    if (!LockSurface(&surface) || surface.bits == nullptr) return;
    // Opaque: the port's pixels carry no alpha of their own.
    const int w = surface.width, h = surface.height, pitch = surface.pitch / 4;
    // The copy is packed at w pixels a row, while the surface's rows step by its pitch, which may
    // be wider. Indexing the source by w would skew the picture.
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    const uint32_t* bits = static_cast<const uint32_t*>(surface.bits);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[static_cast<size_t>(y) * w + x] = bits[static_cast<size_t>(y) * pitch + x] | 0xFF000000u;
    UnlockSurface(&surface);
    picture_ = CreateTextureFromPixels(w, h, kFmtA8R8G8B8, pixels.data(), false, 0);
    SetTextureLabel(picture_, "overview picture");
}

void OverviewPanel::DrawCurrentTeamOrders() const {
    const BattleTeam* team = GetSelectedTeam();
    if (team == nullptr) return;
    const PanelBitmap* waypointCells = WaypointMarkerBitmap();
    const PanelBitmap* orderCells = OrderMarkerBitmap();
    auto toPanel = [this](int32_t x, int32_t y) {
        ViewPoint p;
        MapToPanel(x, y, &p.x, &p.y);
        return p;
    };
    // The rectangle's right and bottom edges lie outside the panel, so the limit is one pixel
    // less; this keeps route lines within the panel.
    auto clamp = [this](ViewPoint p) {
        const Rect inside{panelRect_.left, panelRect_.top, panelRect_.right - 1, panelRect_.bottom - 1};
        ClampPointToRect(&p, inside);
        return p;
    };
    const int mode = GetPointerMode();
    const OrderNode* targeted = NodeServices().GetTargetedOrder();
    if ((mode == kPointerModeTargetFirst || mode == kPointerModeTargetSecond) && targeted != nullptr &&
        targeted->team == team && waypointCells != nullptr) {
        // The count is held between 0 and the array's size, as it bounds the reads from the
        // order's waypoint array below.
        const int count = targeted->waypointCount < 0 ? 0
                          : targeted->waypointCount > kMaxOrderWaypoints ? kMaxOrderWaypoints
                                                                         : targeted->waypointCount;
        for (int w = 0; w < count; ++w) {
            const ViewPoint p = toPanel(targeted->waypoints[w].x, targeted->waypoints[w].y);
            waypointCells->DrawCell(p.x, p.y, w, nullptr);
        }
    }
    // Before the battle begins orders are taken from the submitted list, afterwards from the
    // active one.
    const OrderNode* first = BattleHasBegun() ? FirstActiveOrderNode() : FirstSubmittedOrderNode();
    const ViewPoint from = TeamPanelPoint(*team);
    ViewPoint teamMap;
    // This is a map point for the facing markers, whereas the point above is in panel pixels and
    // follows a drag override.
    TileElementToPoint(team->tile, team->element, &teamMap.x, &teamMap.y);
    for (const OrderNode* o = first; o != nullptr; o = o->next) {
        if (o->team != team) continue;
        if (o->kind == 5 || o->kind == 6) {
            // During a facing drag the stored facing is left out, so it is not shown beside the
            // one being dragged.
            if (mode == kPointerModeFacingDrag) continue;
            if (const FacingMarker* marker = FacingMarkerForOrderKind(o->kind))
                marker->Draw(teamMap.x, teamMap.y, o->direction, o->commandType == kCommandTypeDefend);
            continue;
        }
        const int count = o->waypointCount < 0 ? 0
                          : o->waypointCount > kMaxOrderWaypoints ? kMaxOrderWaypoints
                                                                  : o->waypointCount;
        // All legs are drawn before any waypoint cell, so a later leg cannot cross over an earlier
        // marker. The legs use clamped points, the cells the unclamped ones.
        if (count > 0) {
            ViewPoint a = clamp(from);
            for (int w = 0; w < count; ++w) {
                const ViewPoint b = clamp(toPanel(o->waypoints[w].x, o->waypoints[w].y));
                DrawLineColour(a.x, a.y, b.x, b.y, RouteColour(o->kind), 2, 255);
                a = b;
            }
            for (int w = 0; waypointCells != nullptr && w < count; ++w) {
                const ViewPoint p = toPanel(o->waypoints[w].x, o->waypoints[w].y);
                waypointCells->DrawCell(p.x, p.y, w, nullptr);
            }
        } else if (orderCells != nullptr) {
            const ViewPoint p = toPanel(o->targetX, o->targetY);
            orderCells->DrawCell(p.x, p.y, static_cast<int>(o->markerPicture) - kOrderMarkerPictureBase, nullptr);
        }
    }
}

void OverviewPanel::DrawNames() const {
    const int weather = BattleWeather();
    // Weather 3 and 4 take the separate snow colour; the rest share one.
    const uint32_t colour =
        GetPaletteColor(static_cast<uint8_t>(weather == 3 || weather == 4 ? kNameColourSnow : kNameColour), 255);
    for (int side = 0; side < 2; ++side) {
        const int teams = TeamSlotCount(side);
        for (int i = 0; i < kOverviewMarkersPerSide && i < teams; ++i) {
            const OverviewTeamMarker& m = markers_[side][i];
            if (!m.shown) continue;
            const BattleTeam& team = TeamAt(side, i);
            if (!IsTeamLabelShown(&team)) continue;
            // One byte longer than the field and zeroed, so a name that fills the whole field
            // still ends in a terminator.
            char name[sizeof team.displayName + 1] = {};
            std::memcpy(name, team.displayName, sizeof team.displayName);
            if (name[0] == '\0') continue;
            Rect measured{};
            const int width = MeasureFontText(&measured, name, -1, kNameSize, true, 0) ? RectWidth(measured) : 0;
            const int left = m.point.x - width / 2;
            // A name goes above its marker only if that leaves a name's height free under the
            // panel's top. With the top at 0, a marker at y 40 puts the name at 20; at y 30 it
            // would start at 10, less than 12, so it goes below, at 40.
            const bool above = m.point.y - kNameAbove - kNameHeight >= panelRect_.top + kNameHeight;
            const int top = above ? m.point.y - kNameAbove - kNameHeight : m.point.y + kNameBelow - kNameHeight;
            Rect box{};
            if (!FitRectInside(panelRect_, Rect{left, top, left + width, top + kNameHeight}, &box)) continue;
            DrawTextShadowed(name, &box, colour, kNameSize, 1, false, 7, nullptr);
        }
    }
}

// Returns true for every click inside an open panel, even one that hits nothing, and false
// otherwise so the caller can pass it on. Order markers are tested before team markers and win
// where both lie under the pointer.
bool OverviewPanel::OnClick(int x, int y, uint16_t modifiers) {
    if (!open_ || scale_ <= 0) return false;
    if (x < panelRect_.left || x >= panelRect_.right || y < panelRect_.top || y >= panelRect_.bottom) return false;
    const uint32_t time = GetTimeMs();
    SelectionGroups& selection = GetSelectionGroups();
    if (OrderNode* order = FindOrderMarkerAt(x, y)) {
        // Clicking an order of a team outside the selection drops the old group first; an order of
        // a selected team keeps the group together.
        if (!selection.IsSelected(order->team)) selection.ClearSelection();
        OnOrderMarkerClick(order, x, y, modifiers);
        return true;
    }
    BattleTeam* team = FindTeamMarkerAt(x, y);
    if (team == nullptr) {
        DeselectTeam();
        selection.ClearSelection();
        BeginPendingPress(x, y, modifiers, time, nullptr, nullptr);
        return true;
    }
    // A marker of the other side clears the selection and starts no press or order.
    if (team->side != CurrentBattleUnits().battle.localSide) {
        selection.ClearSelection();
        return true;
    }
    // The selection is changed before the button is looked at, so the action, probe or press below
    // starts with the clicked team already handled by the selection.
    selection.ClickTeam(team, modifiers, true);
    const bool right = (modifiers & kModRightButton) != 0;
    SetTeamPressLeft(!right);
    // The right button is tested first, so it wins when Alt is held as well.
    if (right) {
        OnTeamAction(team, nullptr, x, y);
    } else if ((modifiers & kModAlt) != 0) {
        // The line-of-sight probe: a direct-fire target choice without an order.
        BeginOverviewOrderTarget(nullptr, team, kTargetDirectFire, 0, nullptr);
    } else {
        BeginPendingPress(x, y, modifiers, time, nullptr, team);
    }
    return true;
}

// Builds the same fitted cell as Draw, so the area that answers is the one the picture covers. It
// reads the table of the last UpdateMarkers; where cells overlap, the first by side and then by
// slot answers.
BattleTeam* OverviewPanel::FindTeamMarkerAt(int x, int y) const {
    for (int side = 0; side < 2; ++side) {
        const int teams = TeamSlotCount(side);
        for (int i = 0; i < kOverviewMarkersPerSide && i < teams; ++i) {
            const OverviewTeamMarker& m = markers_[side][i];
            Rect cell{};
            if (!m.shown || !MarkerCell(panelRect_, m.point, m.icon, &cell)) continue;
            if (x >= cell.left && x < cell.right && y >= cell.top && y < cell.bottom) return &TeamAt(side, i);
        }
    }
    return nullptr;
}

void OverviewPanel::MapToPanel(int32_t x, int32_t y, int32_t* outX, int32_t* outY) const {
    *outX = static_cast<int32_t>(x * scale_ + panelRect_.left);
    *outY = static_cast<int32_t>(y * scale_ + panelRect_.top);
}

void OverviewPanel::MapRectToPanel(Rect* rect) const {
    // The coordinates are passed by value, so writing the results over the same fields is sound.
    MapToPanel(rect->left, rect->top, &rect->left, &rect->top);
    MapToPanel(rect->right, rect->bottom, &rect->right, &rect->bottom);
}

void OverviewPanel::PanelToMap(int32_t x, int32_t y, int32_t* outX, int32_t* outY) const {
    // Avoids dividing by zero before a layout exists; the answer is then the map's origin.
    if (scale_ <= 0) {
        *outX = *outY = 0;
        return;
    }
    *outX = static_cast<int32_t>((x - panelRect_.left) / scale_);
    *outY = static_cast<int32_t>((y - panelRect_.top) / scale_);
}

// Finds the tile under a panel point, pulling points outside the map to the nearest edge tile. At
// scale 0.5 a tile is 32 pixels; on a map 10 tiles wide, a point 90 right and 20 down from the
// panel's corner gives column 2.8 and row 0.6, so tile 2. The fraction 0.81 falls in element
// column 3, hence element 15.
bool OverviewPanel::PanelToTileElement(int32_t x, int32_t y, int* tile, int* element) const {
    const BattleMap& map = CurrentBattleMap();
    if (scale_ <= 0 || map.width <= 0 || map.height <= 0) return false;
    const double cell = scale_ * 64.0;
    const double fx = (x - panelRect_.left) / cell, fy = (y - panelRect_.top) / cell;
    int column = static_cast<int>(fx), row = static_cast<int>(fy);
    if (fx < 0) column = 0;
    if (fy < 0) row = 0;
    if (column > map.width - 1) column = map.width - 1;
    if (row > map.height - 1) row = map.height - 1;
    // The element column of x within its tile (0..3) picks the diagonal element.
    int elementColumn = static_cast<int>((fx - column) * 4.0);
    if (fx < column) elementColumn = 0;
    // A point past the right edge gives a remainder of 1 or more after the column was clamped, so
    // the element column must be clamped as well to stay within 0 to 3.
    if (elementColumn < 0) elementColumn = 0;
    if (elementColumn > 3) elementColumn = 3;
    *tile = row * map.width + column;
    *element = 5 * elementColumn;
    return true;
}

// A macro cell covers 3 by 3 tiles and its middle tile stands for it. On a map 10 tiles wide,
// column 1 and row 1 give (3 + 1) * 10 + 3 + 1 = 44, which is tile column 4 of row 4.
ViewPoint OverviewPanel::MacroCellPoint(int column, int row) const {
    const BattleMap& map = CurrentBattleMap();
    ViewPoint m;
    TileElementToPoint((3 * row + 1) * map.width + 3 * column + 1, 5, &m.x, &m.y);
    ViewPoint p;
    MapToPanel(m.x, m.y, &p.x, &p.y);
    return p;
}

// Shows from the next UpdateMarkers on. Only the address is kept, so the team must stay in place
// until the override is cleared.
void OverviewPanel::SetDragOverride(const BattleTeam* team, int tile, int element) {
    overrideTeam_ = team;
    overrideTile_ = tile;
    overrideElement_ = element;
}

// The tile and element may keep old values, as they are read only while a team is set.
void OverviewPanel::ClearDragOverride() { overrideTeam_ = nullptr; }

// Paints into the work port, not the screen, so the mark stays until the port is reloaded and
// needs no drawing each frame.
void OverviewPanel::DrawTileMarker(int tile) {
    if (!made_ || workPort_ == nullptr || !IsTileOnMap(tile)) return;
    ViewPoint m;
    TileElementToPoint(tile, 5, &m.x, &m.y);
    ViewPoint p;
    MapToPanel(m.x, m.y, &p.x, &p.y);
    // The port keeps what was painted, so a tile whose flag was cleared needs cell 1 drawn over
    // its old mark.
    const int cell = CurrentBattleMap().tiles[static_cast<size_t>(tile)].hinderFlag != 0 ? 0 : 1;
    tileMarker_.DrawCell(p.x - panelRect_.left, p.y - panelRect_.top, cell, &PortSurface(workPort_));
    // Without this Draw would go on showing the texture made before the mark.
    pictureDirty_ = true;
}

OverviewPanel* TheOverviewPanel() { return gOverview.get(); }

void MakeOverviewPanel() {
    gOverview = std::make_unique<OverviewPanel>();
    gOverview->Make(GetScreenPort());
    // The word struct is needed because a function of the same name hides the type.
    struct ViewHooks hooks;
    hooks.isOverviewOpen = HookOverviewOpen;
    hooks.overviewMapToScreen = HookMapToScreen;
    hooks.overviewScreenToMap = HookScreenToMap;
    hooks.overviewMapRectToScreen = HookMapRectToScreen;
    InstallViewHooks(hooks);
}

// The view hooks stay installed; once the pointer is null they answer closed and convert nothing.
void FreeOverviewPanel() {
    if (gOverview) gOverview->Free();
    gOverview.reset();
}

bool IsFullOverviewOpen() { return gOverview != nullptr && gOverview->IsOpen(); }

void SetFullOverviewOpen(bool open) {
    if (gOverview) gOverview->SetOpen(open);
}

bool IsOverviewPanelShown() { return IsFullOverviewOpen(); }

Rect OverviewPanelRect() { return gOverview ? gOverview->PanelRect() : Rect{}; }

void RedrawOverviewTileMarker(int tile) {
    if (gOverview) gOverview->DrawTileMarker(tile);
}

// A null hook brings back the map's file name. A panel that already exists keeps the title it read
// when it was made.
void InstallOverviewTitleHook(OverviewTitleHook hook) { gTitleHook = hook; }

std::string OverviewTitleText(int localSide) {
    return gTitleHook != nullptr ? gTitleHook(localSide) : MapNameTitle(localSide);
}
