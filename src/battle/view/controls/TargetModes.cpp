/*
 * Runs the pointer modes that choose a target: order targets on the view or on the overview map,
 * the facing drag, and the air, mortar and artillery points. A Begin function fills the shared
 * pointer record and sets its mode; the installed handlers then track the cursor, note clicks and
 * keys, and finish. The order modes work through flags: clicks and keys mark the record finished,
 * the frame handler reports it, and the finish writes the target point and tells the callback
 * whether it succeeded. Begin calls for the view, facing and support modes do nothing unless the
 * pointer is idle, so each finish clears the mode before new work can start.
 */
#include "battle/view/controls/TargetModes.h"
#include "battle/view/controls/PointerModes.h"

#include <algorithm>
#include <cstdlib>
#include <string>

// The view's hook names first: the units' hooks declare a function of the
// same name.
#include "battle/view/ViewHooks.h"

#include "battle/ai/orders/OrderNodes.h"
#include "battle/map/BattleMap.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/MapServiceHooks.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/OffMapSupport.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/Boarding.h"
#include "battle/units/TeamAggregates.h"
#include "battle/units/TeamEngagement.h"
#include "battle/units/TeamRules.h"
#include "battle/units/TeamSight.h"
#include "battle/view/BattleScreen.h"
#include "battle/view/EffectManager.h"
#include "battle/view/FacingMarkers.h"
#include "battle/view/Hud.h"
#include "battle/view/LessonHooks.h"
#include "battle/view/OverviewPanel.h"
#include "battle/view/Picking.h"
#include "battle/view/SoldierSprites.h"
#include "battle/view/ViewState.h"
#include "battle/view/VehicleSprites.h"
#include "battle/view/Visibility.h"
#include "battle/view/controls/OrderEntry.h"
#include "core/InputState.h"
#include "core/ResourceLibrary.h"
#include "core/SystemInfo.h"
#include "gfx/ColourTable.h"
#include "gfx/Direct3D.h"
#include "gfx/Cursors.h"
#include "gfx/GraphicsPort.h"
#include "gfx/SpriteSet.h"
#include "gfx/TextureSet.h"
#include "rules/GameRandom.h"
#include "rules/RulesArithmetic.h"
#include "sound/SoundThread.h"
#include "ui/LineDrawing.h"
#include "ui/TextStyles.h"

namespace {

constexpr int kMarkSet = 3;
constexpr int kEnemyMarkFrame = 204;
constexpr int kBarrageMarkFrame = 215;
constexpr int kAirMarkFrame = 216;
constexpr int kRangeFormat = 31377;
constexpr int kRideText = 909;
constexpr int kCursorNightAir = 32;
constexpr int kCursorForcedEnd = 9;
constexpr int kSmokeInRangeColour = 88;
// Doubles as the text colour for smoke that cannot reach the point, in both the view's and the
// overview map's fire line.
constexpr int kNoColour = 255;
// Takes the place of a negative colour, such as the -1 of MoveLineColour, when the following text
// is drawn.
constexpr int kTextDefaultColour = 249;

// The one pointer record shared by all modes here; a field written by a click handler is read by
// the next frame and by the finish.
PointerState& P() { return GetPointerState(); }

const UnitsBattleState& Battle() { return CurrentBattleUnits().battle; }
int LocalSide() { return Battle().localSide; }
bool IsLessonGame() { return CurrentBattleState().gameKind == 4; }

// An out team can neither be given a target nor be pointed at; the trackers cancel when their own
// team gets here in the middle of a choice.
bool TeamOut(const BattleTeam& team) { return team.status > 1 || team.id == -1; }
bool IsMoveKind(int kind) { return kind == kOrderMove || kind == kOrderMoveFast || kind == kOrderSneak; }
bool IsFireKind(int targetKind) { return targetKind == kTargetIndirectFire || targetKind == kTargetDirectFire; }

bool CanDraw() { return GetScreenPort() != nullptr; }

// Keeps a map point on the map.
void ClampToMap(ViewPoint* p) {
    const ViewState& v = GetViewState();
    // Without a loaded map size the point stays as it is; std::clamp with an upper bound below 0
    // would be undefined.
    if (v.mapWidth <= 0 || v.mapHeight <= 0) return;
    // The last valid pixel is size - 1: on a map 1920 wide, x = 1920 becomes 1919.
    p->x = std::clamp(p->x, 0, v.mapWidth - 1);
    p->y = std::clamp(p->y, 0, v.mapHeight - 1);
}

// A client point kept inside the clip rectangle, then as a map point on the map.
ViewPoint ClientToMap(int x, int y, const Rect& clip) {
    ViewPoint s{x, y};
    // Clamped twice: first on the screen, so a cursor outside the rectangle counts as its edge,
    // then on the map, because the converted point can still lie past the map's border.
    ClampPointToRect(&s, clip);
    ViewPoint m;
    ScreenToMap(s.x, s.y, &m);
    ClampToMap(&m);
    return m;
}

// A tile element's map point (the element's centre).
ViewPoint TileElementPoint(int tile, int element) {
    ViewPoint p;
    // Elements run from 0 to 15 within a tile; a larger value is replaced by element 5, so the
    // lookup gets a valid index.
    TileElementToPoint(tile, element > 15 ? 5 : element, &p.x, &p.y);
    return p;
}
bool TeamOnMap(const BattleTeam& team) { return IsTileOnMap(team.tile); }
ViewPoint TeamMapPoint(const BattleTeam& team) { return TileElementPoint(team.tile, team.element); }

void HidePointer() { ShowGameCursor(false); }

// The support modes' end: cursor 0 and the cursor shown again.
void EndSupportMode() {
    SelectCursor(0);
    // BeginSupportTarget may have hidden the pointer, so the show count has to be reset here or
    // the cursor could stay invisible after the mode.
    ResetCursorShowCount();
    SetPointerMode(kPointerNone);
}

// A frame of sprite set 3 with its hot spot at the screen point, tinted.
void DrawMarkFrame(int frame, int x, int y, int colour) {
    TextureSet* set = SpriteTextureSet();
    if (set == nullptr || !CanDraw()) return;
    const SpriteSetSlot& slot = GetSpriteBank().slots[kMarkSet];
    // The frame is checked against both the set's count and the rectangles really held, since the
    // next line indexes that vector.
    if (!slot.Loaded() || frame >= slot.frameCount || static_cast<size_t>(frame) >= slot.rects.size()) return;
    // The rectangle's left and top serve as offsets from the given point, which is how the hot
    // spot lands on it.
    const Rect& r = slot.rects[frame];
    // A negative colour means no tint: opaque white leaves the picture's own colours unchanged.
    const uint32_t tint = colour < 0 ? 0xFFFFFFFFu : GetPaletteColor(static_cast<uint8_t>(colour), 255);
    set->DrawFrame(kMarkSet, frame, x + r.left, y + r.top, nullptr, nullptr, 1.0f, 1.0f, 0.0f, tint, true, nullptr);
}

// A bold text whose box starts at (x, y - 12 or 10 for size 10).
void DrawBoldText(const std::string& text, int x, int y, int size, int colour) {
    if (text.empty() || !CanDraw()) return;
    const Rect box{x, y, x + 200, y + size + 6};
    DrawTextInRect(text.c_str(), &box, GetPaletteColor(static_cast<uint8_t>(colour), 255), size, 1, false, 0,
                   nullptr);
}

std::string RangeText(int distance) {
    // Without the format string the bare number is shown, so the range stays readable.
    if (!HasStringRef(kRangeFormat)) return std::to_string(distance);
    return FormatStringRef(kRangeFormat, {distance});
}

}  // namespace

// Sets one facing for the whole team: the team record, each member present and each vehicle mount,
// then the pictures.
void TurnPlacedTeam(BattleTeam& team, int direction) {
    team.facing = static_cast<uint8_t>(direction);
    for (int k = 0; k < kMemberSlots; ++k)
        if (BattleSoldier* s = MemberAt(team, k)) s->facing = static_cast<uint8_t>(direction);
    BattleVehicle* vehicle = TeamVehicle(team);
    // Mount facings count sixteen steps to a direction, so direction 3 is stored as 48. The
    // desired facing is set as well; otherwise the mount would still have a different facing to
    // turn to.
    if (vehicle != nullptr)
        for (VehicleMountState& m : vehicle->mount) m.facing = m.desiredFacing = static_cast<int16_t>(direction * 16);
    // The facings above are already stored at this point; without a device just the pictures are
    // left alone.
    if (!IsDirect3DReady()) return;
    GameRandomDrawBan ban;  // the pictures draw nothing from the battle's generator
    if (vehicle != nullptr) RefreshVehicleSprite(team);
    if (!IsVehicleOnlyTeam(team)) RefreshTeamSoldierSprites(team);
}

namespace {

// --- the order target's pieces --------------------------------------------------------------

// The team's reference point (map pixels) for the order line.
ViewPoint OrderLineOrigin(const BattleTeam& team, const OrderNode* order) {
    // A route in progress is extended from its end: with two waypoints set, the line to the
    // pointer starts at the second one and not at the team.
    if (order != nullptr && IsMoveKind(order->kind) && order->waypointCount > 0) {
        // The count is capped at the array size before it becomes an index.
        const int last = std::min<int32_t>(order->waypointCount, kMaxOrderWaypoints) - 1;
        return ViewPoint{order->waypoints[last].x, order->waypoints[last].y};
    }
    // A vehicle team starts at its sprite's position, which can lie between element centres;
    // without a sprite the code falls through to the team's own element.
    if (IsVehicleOnlyTeam(team)) {
        const int v = TeamVehicleIndex(team);
        if (const SpriteObject* s = v >= 0 ? GetVehicleSprite(v, team.side) : nullptr) return ViewPoint{s->x, s->y};
    }
    // For these classes the line starts at the gunner's element, provided he is found and stands
    // on the map; otherwise the team's element is used.
    if ((team.teamClass == 11 || team.teamClass == 12 || team.teamClass == 39) && team.gunner >= 0) {
        if (const BattleSoldier* s = FindSoldier(team.side, team.gunner)) {
            if (IsTileOnMap(s->tile)) return TileElementPoint(s->tile, s->element);
        }
    }
    return TeamMapPoint(team);
}

// The team under the screen point, by its pictures; null when none.
BattleTeam* TeamAtScreenPoint(int x, int y) {
    SpriteObject* sprite = nullptr;
    if (!PickSpriteAt(x, y, &sprite)) return nullptr;
    return TeamOfSprite(sprite);
}

int MoveLineColour(int targetKind) {
    switch (targetKind) {
    case kTargetMove: return 152;
    case kTargetMoveFast: return 168;
    case kTargetSneak: return 54;
    // -1 tells the callers to draw no line; DrawOrderWaypoints leaves early on it.
    default: return -1;
    }
}

// The text that follows the pointer (step 10 of the frame).
void DrawFollowingText(const std::string& text, const ViewPoint& pointer, const ViewPoint& originScreen,
                       const Rect& clip, int colour) {
    // The text goes on the side of the pointer away from the origin, clear of the line. With the
    // pointer at (300, 200) and the origin at (250, 260), rx is 310 and ry 190, so the box starts
    // at y = 178.
    int rx = pointer.x < originScreen.x ? pointer.x - 20 : pointer.x + 10;
    int ry = pointer.y < originScreen.y ? pointer.y - 10 : pointer.y + 20;
    // The top limit is applied last and so wins if the rectangle is too low for both. With a
    // bottom of 600, a pointer at y = 595 below the origin gives 615, cut to 580.
    ry = std::min(ry, clip.bottom - 20);
    rx = std::min(rx, clip.right - 30);
    ry = std::max(ry, clip.top + 11);
    DrawBoldText(text, rx, ry - 12, 12, colour < 0 ? kTextDefaultColour : colour);
}

// The fire line with its range texts; returns the text colour.
int DrawFireLine(BattleTeam& team, const OrderNode* order, int targetKind, const ViewPoint& originMap,
                 const ViewPoint& pointerScreen, const ViewPoint& pointerMap, const BattleTeam* enemy,
                 const Rect& clip) {
    int tile = 0, element = 0;
    PointToTileElement(pointerMap.x, pointerMap.y, &tile, &element);
    TeamSightResult sight;
    TeamLineOfSight(team, nullptr, nullptr, false, false, tile, element, &sight);
    // Both break points start at the pointer; a sight result with a negative tile leaves its point
    // there, so the line then runs unbroken to the pointer.
    ViewPoint a, p2 = pointerScreen, p3 = pointerScreen;
    MapToScreen(originMap.x, originMap.y, &a);
    ViewPoint sightMap = pointerMap, endMap = pointerMap;
    if (sight.sightTile >= 0) {
        sightMap = TileElementPoint(sight.sightTile, sight.sightElement);
        MapToScreen(sightMap.x, sightMap.y, &p2);
    }
    if (sight.endTile >= 0) {
        endMap = TileElementPoint(sight.endTile, sight.endElement);
        MapToScreen(endMap.x, endMap.y, &p3);
    }
    if (CanDraw()) DrawSightLine(a, pointerScreen, p2, p3, targetKind);
    const bool smoke = order != nullptr && order->kind == kOrderSmoke;
    // The target kind is worked out just for an enemy that is purely a vehicle; for other enemies,
    // or none, the firepower sum is taken with kind 0.
    const int enemyKind = enemy != nullptr && IsVehicleOnlyTeam(*enemy) ? GetTargetKind(team, enemy) : 0;
    int colour = kNoColour;
    // Colour for a point on the line: smoke knows two answers, in range or not, while fire is
    // graded by the team's summed firepower at that distance.
    auto colourAt = [&](int atTile, int atElement) {
        const int d = GetElementDistance(team.tile, team.element, atTile, atElement, false);
        if (smoke) return CanTeamFireSmoke(team, atTile) ? kSmokeInRangeColour : kNoColour;
        return ValueColourIndex(SumTeamFirepowerAt(team, d, enemyKind));
    };
    auto inside = [&](const ViewPoint& s) {
        return s.x >= clip.left && s.x < clip.right && s.y >= clip.top && s.y < clip.bottom;
    };
    // The two break points, each unless it coincides with the other (the
    // second also not with the pointer).
    const ViewPoint points[2] = {p2, p3};
    const ViewPoint maps[2] = {sightMap, endMap};
    for (int i = 0; i < 2; ++i) {
        const ViewPoint& s = points[i];
        // With an unbroken line both points equal the pointer, so both are skipped and the
        // caller's text at the pointer is the one range shown.
        if (!inside(s) || s == points[1 - i] || (i == 1 && s == pointerScreen)) continue;
        int t = 0, e = 0;
        PointToTileElement(maps[i].x, maps[i].y, &t, &e);
        const int c = colourAt(t, e);
        // The text top lies 20 pixels above the break point: a point at y = 200 gets a box from
        // 180.
        DrawBoldText(RangeText(GetElementDistance(team.tile, team.element, t, e, false)), s.x, s.y - 10 - 10, 10, c);
    }
    // The colour at the pointer itself is handed back, because the caller draws that range as the
    // following text.
    colour = colourAt(tile, element);
    // The enemy mark is limited to the battle phase. Its tint comes from the team's firepower
    // against this very enemy, reduced to a band from 0 to 10, and not from the distance alone.
    if (enemy != nullptr && Battle().battlePhase) {
        const int band = ValueBand0To10(static_cast<int16_t>(GetTeamFirepowerAgainst(team, team.tile, *enemy, enemy->tile)));
        DrawMarkFrame(kEnemyMarkFrame, pointerScreen.x, pointerScreen.y, StatusLevelColourIndex(band, nullptr));
    }
    return colour;
}

// --- the per-mode handlers ------------------------------------------------------------------

bool OrderTargetClick(int x, int y, uint16_t modifiers) {
    PointerState& p = P();
    // Shift on a move order adds a waypoint and keeps the choice open; the click counts as taken
    // even when AddOrderWaypoint refuses it.
    if ((modifiers & kModShift) != 0 && p.order != nullptr && IsMoveKind(p.order->kind)) {
        AddOrderWaypoint(x, y);
        return true;
    }
    p.pressX = x;
    p.pressY = y;
    // The mode is not ended here: the flag makes the frame handler return true, and the finish
    // then reads the press point stored above.
    p.finished = 1;
    return true;
}

void OrderTargetKey(uint32_t key) {
    // 27 is Escape and 8 is Backspace; other keys leave the choice running.
    if (key != 27 && key != 8) return;
    P().cancelled = 1;
    P().finished = 1;
}

// Modes 18..20: a press is taken without effect.
bool SupportClick(int, int, uint16_t) { return true; }

bool SupportRelease(int x, int y, uint16_t modifiers) {
    PointerState& p = P();
    const int mode = p.mode;
    // The right button cancels at once, before the delay is looked at, so even an early right
    // release leaves the mode.
    if ((modifiers & kModRightButton) != 0) {
        EndSupportMode();
        return true;
    }
    // Keeps a button let go just after the mode began from placing the target.
    if (ViewBattleClock() - p.supportStart <= kSupportReleaseDelay) return true;  // too early: the mode stays
    if (mode == kPointerAirTarget) FinishAirStrikeTarget(x, y);
    else if (mode == kPointerMortarTarget) FinishMortarTarget(x, y);
    else if (mode == kPointerArtilleryTarget) FinishArtilleryTarget(x, y);
    return true;
}

bool SupportFrame() {
    PointerState& p = P();
    // At night the air mode draws no mark, as BeginSupportTarget has left a normal cursor visible.
    // The result stays false in both cases: these modes end through a release or a forced end.
    if (p.mode == kPointerAirTarget && IsNightWeather()) return false;
    int x = 0, y = 0;
    GetCursorClientPos(&x, &y);
    p.curX = x;
    p.curY = y;
    DrawMarkFrame(p.mode == kPointerAirTarget ? kAirMarkFrame : kBarrageMarkFrame, x, y, -1);
    return false;
}

// A forced end leaves a visible pointer (cursor 9 and the show count reset).
void SupportForcedEnd() {
    SelectCursor(kCursorForcedEnd);
    ResetCursorShowCount();
}

bool FacingFrame() {
    PointerState& p = P();
    if (p.facing == nullptr) return false;
    int x = 0, y = 0;
    GetCursorClientPos(&x, &y);
    // Track draws the marker and refreshes the anchor; its direction is dropped here, because
    // Apply works it out again from the final click.
    p.facing->Track(x, y);
    return false;
}

bool FacingClick(int x, int y, uint16_t) {
    const ViewPoint point{x, y};
    // The click point goes along, so the direction runs from the team to this click and not to the
    // last tracked cursor position.
    EndFacingDrag(1, &point);
    return true;
}

void FacingKey(uint32_t key) {
    if (key == 27 || key == 8) EndFacingDrag(0, nullptr);
}

// A forced end counts as a cancel: the held order is freed, not submitted.
void FacingForcedEnd() { EndFacingDrag(0, nullptr); }

void BeginSupportTarget(int mode) {
    PointerState& p = P();
    if (p.mode != kPointerNone) return;
    // Support targets have no order; clearing the field keeps a leftover pointer from being used
    // by code that looks at it.
    p.order = nullptr;
    // Start time for the release delay tested in SupportRelease.
    p.supportStart = ViewBattleClock();
    p.mode = mode;
    // The pointer is hidden because SupportFrame draws a mark in its place; the night air mode has
    // no mark and needs a real cursor.
    if (mode == kPointerAirTarget && IsNightWeather()) SelectCursor(kCursorNightAir);
    else HidePointer();
}

// The map point of a support release at a client point: kept in the view and on the map.
ViewPoint SupportPoint(int x, int y) { return ClientToMap(x, y, GetViewState().viewScreen); }

void StartOrderTargetMode(int mode, OrderNode* order, BattleTeam* team, int targetKind, uint8_t dragTarget,
                          PointerCallback callback) {
    PointerState& p = P();
    // A running mode keeps its record untouched; the caller gets no sign of the refusal, and the
    // callback is not called.
    if (p.mode != kPointerNone) return;
    // The clip rectangle fixes where the target may lie: the panel for the overview map, else the
    // view less its one-pixel border.
    p.clip = mode == kPointerOverviewTarget && TheOverviewPanel() != nullptr ? TheOverviewPanel()->PanelRect()
                                                                              : PointerClipRect();
    p.targetKind = targetKind;
    p.dragTarget = dragTarget;
    p.team = team;
    p.order = order;
    p.callback = callback;
    p.targetX = 0;
    p.targetY = 0;
    p.pointedEnemy = nullptr;
    p.cancelled = 0;
    p.finished = 0;
    // The cursor position is taken at once, so a drag that ends before its first frame drops at
    // the present point and not at one from an earlier mode.
    int x = 0, y = 0;
    GetCursorClientPos(&x, &y);
    p.curX = x;
    p.curY = y;
    p.mode = mode;
}

// The waypoints of an order marker grabbed just before, copied into the new
// order; the grab is forgotten.
void CopyGrabbedRoute(OrderNode* order) {
    // The grabbed marker belongs to an order already given, so the list searched depends on the
    // phase: active orders in battle, submitted ones before it.
    OrderNodeList* list = Battle().battlePhase ? GetActiveOrderList() : SubmittedOrderList();
    if (list == nullptr) return;
    for (OrderNode* n = list->first; n != nullptr; n = n->next) {
        if (n->editingWaypoint == 0) continue;
        // The mark is cleared on each node found, even when nothing is copied; a mark left behind
        // would pass its route to the next order as well.
        n->editingWaypoint = 0;
        // An order that is itself the grabbed one already has the route.
        if (order == nullptr || n == order) continue;
        const int count = std::clamp<int32_t>(n->waypointCount, 0, kMaxOrderWaypoints);
        for (int i = 0; i < count; ++i) order->waypoints[i] = n->waypoints[i];
        order->waypointCount = count;
    }
}

void Callback(uint8_t success) {
    // Copied out of the record first, since the callback may begin a new choice that overwrites
    // the field.
    PointerCallback cb = P().callback;
    if (cb != nullptr) cb(success);
}

// Once a target choice or a facing drag has ended, its order is freed or
// handed to the order layer: the record forgets it unless a new choice
// (started by the callback) holds one.
void ForgetEndedOrder() {
    PointerState& p = P();
    // Works only after the finish has reset the mode: with the old mode still set it would return
    // here and leave a pointer to an order that may already be freed.
    if (p.mode == kPointerOrderTarget || p.mode == kPointerOverviewTarget || p.mode == kPointerFacingDrag) return;
    p.order = nullptr;
}

}  // namespace

// --- install --------------------------------------------------------------------------------

void InstallTargetModes() {
    PointerModeHandlers order;
    order.frame = TrackOrderTarget;
    order.end = FinishOrderTarget;
    // A forced end takes the same path as a normal one, so the callback hears of the result either
    // way and the order does not stay pending.
    order.forcedEnd = FinishOrderTarget;
    order.click = OrderTargetClick;
    order.key = OrderTargetKey;
    InstallPointerModeHandlers(kPointerOrderTarget, order);

    PointerModeHandlers overview;
    overview.frame = TrackOverviewOrderTarget;
    overview.end = FinishOverviewOrderTarget;
    overview.forcedEnd = FinishOverviewOrderTarget;
    overview.click = OrderTargetClick;
    overview.key = OrderTargetKey;
    InstallPointerModeHandlers(kPointerOverviewTarget, overview);

    // No end handler is set, as FacingFrame does not report a finish; the click, the key and the
    // forced end each close the drag through EndFacingDrag.
    PointerModeHandlers facing;
    facing.frame = FacingFrame;
    facing.forcedEnd = FacingForcedEnd;
    facing.click = FacingClick;
    facing.key = FacingKey;
    InstallPointerModeHandlers(kPointerFacingDrag, facing);

    PointerModeHandlers support;
    support.frame = SupportFrame;
    support.forcedEnd = SupportForcedEnd;
    support.click = SupportClick;
    support.release = SupportRelease;
    for (int mode : {kPointerAirTarget, kPointerMortarTarget, kPointerArtilleryTarget})
        InstallPointerModeHandlers(mode, support);
}

// --- order targets --------------------------------------------------------------------------

void BeginOrderTarget(OrderNode* order, BattleTeam* team, int targetKind, uint8_t dragTarget,
                      PointerCallback callback) {
    // Tested here although StartOrderTargetMode tests it too: otherwise a refused start would
    // still copy the grabbed route and clear its mark.
    if (GetPointerMode() != kPointerNone) return;
    StartOrderTargetMode(kPointerOrderTarget, order, team, targetKind, dragTarget, callback);
    CopyGrabbedRoute(order);
}

void BeginOverviewOrderTarget(OrderNode* order, BattleTeam* team, int targetKind, uint8_t dragTarget,
                              PointerCallback callback) {
    StartOrderTargetMode(kPointerOverviewTarget, order, team, targetKind, dragTarget, callback);
}

int OrderTargetCursorFor(const OrderNode* order, int targetKind, bool enemyPointed) {
    if (order == nullptr) return 0;
    switch (order->kind) {
    case kOrderMove: return 1;
    case kOrderMoveFast: return 2;
    case kOrderSneak: return 3;
    // Indirect fire is looked at first, so it shows 6 even over an enemy; other fire shows 4 over
    // an enemy and 5 over open ground.
    case kOrderFire: return targetKind == kTargetIndirectFire ? 6 : enemyPointed ? 4 : 5;
    case kOrderSmoke: return 7;
    default: return 0;
    }
}

int SelectOrderTargetCursor() {
    const PointerState& p = P();
    const int cursor = OrderTargetCursorFor(p.order, p.targetKind, p.pointedEnemy != nullptr);
    SelectCursor(cursor);
    return cursor;
}

// One frame of the choice on the view. The tests that end it come first, so nothing is drawn for a
// choice that is over; the fire or move line, the cursor and the text follow.
bool TrackOrderTarget() {
    PointerState& p = P();
    BattleTeam* team = p.team;
    int cx = 0, cy = 0;
    GetCursorClientPos(&cx, &cy);
    ViewPoint pointer{cx, cy};
    ClampPointToRect(&pointer, p.clip);
    p.curX = pointer.x;
    p.curY = pointer.y;
    // 1. Cancelled: Delete held, or the team is out.
    if (IsDeleteDown() || team == nullptr || TeamOut(*team)) {
        // The cancelled flag matters to FinishOrderTarget, which then refuses the drop wherever
        // the cursor is.
        p.cancelled = 1;
        p.finished = 1;
        return true;
    }
    // 2. A drag target finishes when no button is held.
    if (p.dragTarget != 0 && !IsMouseButtonDown()) {
        // Finished without being cancelled: releasing the button is how a drag confirms, and the
        // drop is the cursor position stored just above.
        p.finished = 1;
        return true;
    }
    // 3. The team changed its class: finished (and fails).
    if (p.order != nullptr && p.order->teamClass != team->teamClass) {
        // The cancelled flag stays clear, but FinishOrderTarget compares the classes again and
        // reports failure.
        p.finished = 1;
        return true;
    }
    // 4. The line's origin.
    const ViewPoint origin = OrderLineOrigin(*team, p.order);
    p.originX = origin.x;
    p.originY = origin.y;
    // 5. The pointed team.
    ViewPoint pointerMap;
    ScreenToMap(pointer.x, pointer.y, &pointerMap);
    ClampToMap(&pointerMap);
    BattleTeam* pointed = TeamAtScreenPoint(pointer.x, pointer.y);
    // A team that is out or not shown to the player counts as empty ground, so neither the cursor
    // nor the auto-switch gives away a hidden enemy.
    if (pointed != nullptr && (TeamOut(*pointed) || !IsTeamShownToPlayer(pointed))) pointed = nullptr;
    BattleTeam* enemy = pointed != nullptr && pointed->side != team->side ? pointed : nullptr;
    const bool fireOrSmoke = p.order != nullptr && (p.order->kind == kOrderFire || p.order->kind == kOrderSmoke);
    p.pointedEnemy = fireOrSmoke ? enemy : nullptr;
    // 6. The auto-switch.
    if (p.autoSwitch != 0 && p.order != nullptr) {
        // A move dragged over an enemy turns into fire, and fire dragged off the enemy turns back
        // into a move.
        if ((p.order->kind == kOrderMove && enemy != nullptr) || (p.order->kind == kOrderFire && enemy == nullptr)) {
            SwapMoveAndFireTarget();
            // Set again because the swap has changed the order's kind, and the value above was
            // chosen for the old one. The target kind is read afresh further down for the same
            // reason.
            p.pointedEnemy = p.order->kind == kOrderFire ? enemy : nullptr;
        }
    }
    ViewPoint originScreen;
    MapToScreen(origin.x, origin.y, &originScreen);
    // A team that can be boarded changes two things below: the ride text replaces the range, and
    // no move preview is computed.
    const bool rideable = pointed != nullptr && pointed != team && CanTeamRideWith(*team, *pointed);
    int colour = -1;
    int distance = 0;
    if (IsFireKind(p.targetKind)) {
        // 7. The fire line.
        colour = DrawFireLine(*team, p.order, p.targetKind, origin, pointer, pointerMap, enemy, p.clip);
        int tile = 0, element = 0;
        PointToTileElement(pointerMap.x, pointerMap.y, &tile, &element);
        distance = GetElementDistance(team->tile, team->element, tile, element, false);
    } else {
        // 8. The move line and the preview.
        DrawOrderWaypoints();
        colour = MoveLineColour(p.targetKind);
        if (CanDraw() && colour >= 0)
            DrawLineColour(pointer.x - 2, pointer.y - 2, originScreen.x, originScreen.y, colour, 4, 128);
        // The preview is computed while the pointer rests and cleared once it moves or points at a
        // team to ride with.
        if (IsPointerResting(pointer.x, pointer.y) && !rideable) {
            int tile = 0, element = 0;
            PointToTileElement(pointerMap.x, pointerMap.y, &tile, &element);
            ComputeTeamMovePreview(team, tile, element, false, p.targetKind == kTargetSneak ? 4 : 11);
        } else {
            ClearMovePreview();
        }
        // Map pixels divided by 8, measured from the last waypoint if there is one: 240 pixels
        // give 30.
        distance = PointDistance(origin.x, origin.y, pointerMap.x, pointerMap.y) / 8;
    }
    // 9. The cursor.
    SelectOrderTargetCursor();
    // 10. The text that follows the pointer.
    if (p.order != nullptr) {
        const std::string text =
            rideable ? std::string(HasStringRef(kRideText) ? GetStringRef(kRideText) : "") : RangeText(distance);
        DrawFollowingText(text, pointer, originScreen, p.clip, colour);
    }
    // Set between frames by the click and key handlers.
    return p.finished != 0;
}

// Turns the drop into a map target, or refuses it with 'L', and reports to the callback. A missing
// order or team is a silent failure.
void FinishOrderTarget() {
    PointerState& p = P();
    ClearMovePreview();
    uint8_t success = 0;
    if (p.order != nullptr && p.team != nullptr) {
        // A drag ends where the cursor was last tracked, a click choice where the button was
        // pressed.
        ViewPoint drop = p.dragTarget != 0 ? ViewPoint{p.curX, p.curY} : ViewPoint{p.pressX, p.pressY};
        ClampPointToRect(&drop, p.clip);
        const ViewPoint centreMap = TeamMapPoint(*p.team);
        ViewPoint centre;
        MapToScreen(centreMap.x, centreMap.y, &centre);
        // A box of 10 by 10 pixels round the team: for a centre at x = 100 it takes 95 to 104.
        // Dropping there counts as giving no target.
        const bool onTeam = drop.x >= centre.x - 5 && drop.x <= centre.x + 4 && drop.y >= centre.y - 5 &&
                            drop.y <= centre.y + 4;
        if (onTeam || p.cancelled != 0) {
            PlaySoundEffect('L');
        } else {
            ViewPoint m;
            ScreenToMap(drop.x, drop.y, &m);
            ClampToMap(&m);
            p.targetX = m.x;
            p.targetY = m.y;
            // A team that changed class during the choice no longer fits the order, which was made
            // for the old class.
            success = p.order->teamClass == p.team->teamClass ? 1 : 0;
        }
    }
    SelectCursor(0);
    // Cleared before the callback, because a new choice begun there is refused unless the mode is
    // none.
    p.mode = kPointerNone;
    Callback(success);
    ForgetEndedOrder();
}

// The overview map's counterpart of TrackOrderTarget: coordinates go through the panel, and there
// is neither an auto-switch nor a move preview.
bool TrackOverviewOrderTarget() {
    PointerState& p = P();
    BattleTeam* team = p.team;
    OverviewPanel* panel = TheOverviewPanel();
    if (IsDeleteDown() || IsEscapeDown() || team == nullptr || TeamOut(*team) || panel == nullptr) {
        p.cancelled = 1;
        p.finished = 1;
        return true;
    }
    int cx = 0, cy = 0;
    GetCursorClientPos(&cx, &cy);
    // Stored without clamping, so FinishOverviewOrderTarget can tell a release outside the panel
    // from one at its edge.
    p.curX = cx;
    p.curY = cy;
    if (p.dragTarget != 0 && !IsMouseButtonDown()) {
        p.finished = 1;
        return true;
    }
    ViewPoint pointer{cx, cy};
    const Rect& panelRect = panel->PanelRect();
    // Right and bottom are exclusive, so the clamp uses one less: a panel from 10 to 210 keeps x
    // within 10 to 209.
    ClampPointToRect(&pointer, Rect{panelRect.left, panelRect.top, panelRect.right - 1, panelRect.bottom - 1});
    ViewPoint pointerMap;
    panel->PanelToMap(pointer.x, pointer.y, &pointerMap.x, &pointerMap.y);
    ClampToMap(&pointerMap);
    const ViewPoint origin = OrderLineOrigin(*team, p.order);
    ViewPoint originPanel;
    panel->MapToPanel(origin.x, origin.y, &originPanel.x, &originPanel.y);
    BattleTeam* pointed = panel->FindTeamMarkerAt(pointer.x, pointer.y);
    if (pointed != nullptr && TeamOut(*pointed)) pointed = nullptr;
    const bool fireOrSmoke = p.order != nullptr && (p.order->kind == kOrderFire || p.order->kind == kOrderSmoke);
    // Stored even for an enemy the player cannot see; the cursor choice below tests visibility
    // separately.
    p.pointedEnemy = fireOrSmoke && pointed != nullptr && pointed->side != team->side ? pointed : nullptr;
    int colour = -1;
    int distance = 0;
    int tile = 0, element = 0;
    PointToTileElement(pointerMap.x, pointerMap.y, &tile, &element);
    if (IsFireKind(p.targetKind)) {
        distance = GetElementDistance(team->tile, team->element, tile, element, false);
        if (p.order != nullptr && p.order->kind == kOrderSmoke) {
            colour = CanTeamFireSmoke(*team, tile) ? kSmokeInRangeColour : kNoColour;
        } else {
            // Upper limits of the first five firepower bands, each inclusive: distance 100 passes
            // 80 and stops at 160, band 3, while 321 passes them all and stays in band 5.
            static constexpr int kBandLimits[5] = {20, 40, 80, 160, 320};
            int band = 5;
            for (int i = 0; i < 5; ++i)
                if (distance <= kBandLimits[i]) {
                    band = i;
                    break;
                }
            colour = ValueColourIndex(team->firepowerBySoldiers[band]);
        }
        // The pointer is given for both break points, so the line shows no change of sight along
        // the way.
        if (CanDraw()) DrawSightLine(originPanel, pointer, pointer, pointer, p.targetKind);
    } else {
        DrawOrderWaypoints();
        colour = MoveLineColour(p.targetKind);
        if (CanDraw() && colour >= 0)
            DrawLineColour(pointer.x, pointer.y, originPanel.x, originPanel.y, colour, 4, 128);
        distance = PointDistance(origin.x, origin.y, pointerMap.x, pointerMap.y) / 8;
    }
    // The cursor: Fire 4 only when the pointed team is shown.
    const bool shownEnemy = p.pointedEnemy != nullptr && IsTeamShownToPlayer(p.pointedEnemy);
    SelectCursor(OrderTargetCursorFor(p.order, p.targetKind, shownEnemy));
    if (p.order != nullptr) DrawFollowingText(RangeText(distance), pointer, originPanel, panelRect, colour);
    return p.finished != 0;
}

void FinishOverviewOrderTarget() {
    PointerState& p = P();
    SelectCursor(0);
    uint8_t success = 0;
    OverviewPanel* panel = TheOverviewPanel();
    if (panel != nullptr && p.cancelled == 0) {
        const Rect& r = panel->PanelRect();
        // A release off the panel leaves success at 0, which is how an order is dropped by
        // dragging it away. The right and bottom edges are already outside.
        if (p.curX >= r.left && p.curX < r.right && p.curY >= r.top && p.curY < r.bottom) {
            ViewPoint m;
            panel->PanelToMap(p.curX, p.curY, &m.x, &m.y);
            ClampToMap(&m);
            p.targetX = m.x;
            p.targetY = m.y;
            success = 1;
        }
    }
    p.mode = kPointerNone;
    Callback(success);
    ForgetEndedOrder();
}

// --- waypoints ------------------------------------------------------------------------------

bool AddOrderWaypoint(int x, int y) {
    PointerState& p = P();
    if (p.mode != kPointerOrderTarget && p.mode != kPointerOverviewTarget) return false;
    OrderNode* order = p.order;
    if (order == nullptr || !IsMoveKind(order->kind)) return false;
    // A full route is refused with a sound and the choice goes on; a negative count is refused
    // too, as it would index before the array.
    if (order->waypointCount >= kMaxOrderTargetWaypoints || order->waypointCount < 0) {
        PlaySoundEffect('L');
        return false;
    }
    // Kept at least 3 pixels above the clip's bottom: with a bottom of 600, a press at 599 becomes
    // 597.
    ViewPoint s{x, std::min(y, p.clip.bottom - 3)};
    ClampPointToRect(&s, p.clip);
    ViewPoint m;
    if (p.mode == kPointerOverviewTarget && TheOverviewPanel() != nullptr) TheOverviewPanel()->PanelToMap(s.x, s.y, &m.x, &m.y);
    else ScreenToMap(s.x, s.y, &m);
    ClampToMap(&m);
    order->waypoints[order->waypointCount].x = m.x;
    order->waypoints[order->waypointCount].y = m.y;
    ++order->waypointCount;
    // The press point is remembered because EndWaypointEntry makes the latest waypoint the target.
    p.pressX = s.x;
    p.pressY = s.y;
    p.curX = s.x;
    p.curY = s.y;
    return true;
}

void DrawOrderWaypoints() {
    const PointerState& p = P();
    const OrderNode* order = p.order;
    if (order == nullptr || p.team == nullptr || !CanDraw()) return;
    const int colour = MoveLineColour(p.targetKind);
    if (colour < 0) return;
    // Limited to the array size, so a bad count cannot read past the waypoints.
    const int count = std::clamp<int32_t>(order->waypointCount, 0, kMaxOrderWaypoints);
    if (count == 0) return;
    // The same waypoints serve both modes, since they are stored as map points; just the
    // conversion to the screen differs.
    const bool overview = p.mode == kPointerOverviewTarget && TheOverviewPanel() != nullptr;
    auto toScreen = [&](int x, int y) {
        ViewPoint s;
        if (overview) TheOverviewPanel()->MapToPanel(x, y, &s.x, &s.y);
        else MapToScreen(x, y, &s);
        return s;
    };
    // From the team to the first waypoint, then waypoint to waypoint.
    const ViewPoint start = TeamMapPoint(*p.team);
    // With two waypoints this draws team to first and first to second; the frame handler adds the
    // stretch from the second to the pointer.
    ViewPoint a = toScreen(start.x, start.y);
    for (int i = 0; i < count; ++i) {
        const ViewPoint b = toScreen(order->waypoints[i].x, order->waypoints[i].y);
        DrawLineColour(a.x, a.y, b.x, b.y, colour, 4, 128);
        a = b;
    }
}

void EndWaypointEntry(uint32_t) {
    PointerState& p = P();
    if (p.mode != kPointerOrderTarget && p.mode != kPointerOverviewTarget) return;
    // Without a waypoint there is no point to take as the target, so the choice stays open.
    if (p.order == nullptr || !IsMoveKind(p.order->kind) || p.order->waypointCount < 1) return;
    // The last Shift press is the target.
    p.dragTarget = 0;
    // Both positions are set because the finishes read different ones: with the drag flag cleared,
    // the view's finish takes the press point, while the overview's takes the cursor point.
    p.curX = p.pressX;
    p.curY = p.pressY;
    p.finished = 1;
    // The finish is called directly here, so re-entry is held off meanwhile; restoring the
    // previous value and not 0 keeps an outer hold in force.
    const uint8_t previous = HoldPointerReentry(1);
    if (p.mode == kPointerOrderTarget) FinishOrderTarget();
    else FinishOverviewOrderTarget();
    HoldPointerReentry(previous);
}

// --- facing drag ----------------------------------------------------------------------------

int FacingDrag::Track(int cursorX, int cursorY) {
    // The anchor is converted from its map point each frame, since scrolling moves the team on the
    // screen. A team off the map keeps its last screen point.
    if (team != nullptr && TeamOnMap(*team)) {
        ViewPoint s;
        MapToScreen(mapX, mapY, &s);
        screenX = s.x;
        screenY = s.y;
    }
    const int direction = AngleToDirection(VectorAngle(static_cast<float>(cursorX - screenX),
                                                       static_cast<float>(cursorY - screenY)));
    if (showMarker != 0 && order != nullptr && CanDraw()) {
        // Some order kinds may have no marker; the direction is returned all the same.
        if (const FacingMarker* marker = FacingMarkerForOrderKind(order->kind))
            marker->Draw(mapX, mapY, direction, order->commandType == 11);
    }
    return direction;
}

// Fixes the final direction, writes it to the order and, before the battle, turns the team itself.
// Returns -1 without a team.
int FacingDrag::Apply(const ViewPoint* point) {
    if (team == nullptr) return -1;
    // The mask keeps the value within the eight directions, 0 to 7.
    int direction = team->facing & 7;
    if (point != nullptr) {
        // Measured from the screen anchor that Track last refreshed.
        direction = AngleToDirection(
            VectorAngle(static_cast<float>(point->x - screenX), static_cast<float>(point->y - screenY)));
    } else if (IsVehicleOnlyTeam(*team)) {
        // Without a point a vehicle keeps the way its first mount faces, converted from the finer
        // mount steps back to a direction.
        if (const BattleVehicle* v = TeamVehicle(*team)) direction = FacingToDirection(v->mount[0].facing);
    }
    if (order != nullptr) {
        // The order's target is the team's own position: a facing order turns the team where it
        // stands.
        order->direction = static_cast<uint8_t>(direction);
        order->targetX = mapX;
        order->targetY = mapY;
    }
    // During deployment the facing takes effect at once; in battle the direction is just carried
    // by the order.
    if (!Battle().battlePhase) {
        team->facing = static_cast<uint8_t>(direction);
        if (ViewIsNetworkJoiner()) {
            // A joiner sets its own team record and asks the host for the rest; members, mounts
            // and pictures are not turned here.
            ViewNet().RequestTeamFacing(team->side, team->id, direction);
        } else {
            // The placement turns a team and its men toward the enemy; the
            // chosen facing is the one they keep, and the pictures show it.
            UpdateTeamAfterMove(team, team->tile, team->element);
            TurnPlacedTeam(*team, direction);
            if (ViewIsNetworkHost()) ViewNet().SendTeamPlacement(team->side, team->id, team->tile, team->element);
        }
    }
    return direction;
}

// Starts the drag round the team's position. The record owns the FacingDrag object until
// EndFacingDrag deletes it.
void BeginFacingDrag(BattleTeam* team, OrderNode* order, uint8_t showMarker) {
    PointerState& p = P();
    if (p.mode != kPointerNone || team == nullptr) return;
    auto* drag = new FacingDrag;
    drag->order = order;
    drag->showMarker = showMarker;
    drag->team = team;
    // A team that is out or off the map gets no anchor here, and the drag keeps the initial values
    // of its fields.
    if (!TeamOut(*team) && TeamOnMap(*team)) {
        const ViewPoint c = TeamMapPoint(*team);
        drag->mapX = c.x;
        drag->mapY = c.y;
        ViewPoint s;
        MapToScreen(c.x, c.y, &s);
        drag->screenX = s.x;
        drag->screenY = s.y;
    }
    // Frees a drag still held from before; deleting null does nothing.
    delete p.facing;
    p.facing = drag;
    p.team = team;
    p.order = order;
    p.mode = kPointerFacingDrag;
}

// Closes the drag: on success the direction is applied and the order submitted, otherwise the
// order is freed. It also copes with no drag being present.
void EndFacingDrag(uint8_t success, const ViewPoint* point) {
    PointerState& p = P();
    FacingDrag* drag = p.facing;
    // Held through the whole end, because submitting the order can run further code while the
    // record still names this drag.
    const uint8_t previous = HoldPointerReentry(1);
    if (drag != nullptr) {
        if (success != 0) {
            // Must come before the order is handed over: Apply writes the direction and target
            // into it, and ownership then moves on.
            drag->Apply(point);
            if (std::unique_ptr<OrderNode> node = TakeHeldOrderNode(drag->order))
                SubmitEnteredOrder(std::move(node), false);
        } else {
            // The returned owner is not kept, so the order is destroyed with this statement.
            TakeHeldOrderNode(drag->order);  // freed here
        }
    }
    p.facing = nullptr;
    delete drag;
    // Reset just if the drag is still the current mode, so that a mode set during the submission
    // survives.
    if (p.mode == kPointerFacingDrag) p.mode = kPointerNone;
    ForgetEndedOrder();
    HoldPointerReentry(previous);
}

// --- support targets ------------------------------------------------------------------------

void BeginAirStrikeTarget() { BeginSupportTarget(kPointerAirTarget); }
void BeginMortarTarget() { BeginSupportTarget(kPointerMortarTarget); }
void BeginArtilleryTarget() { BeginSupportTarget(kPointerArtilleryTarget); }

void FinishAirStrikeTarget(int x, int y) {
    const ViewPoint m = SupportPoint(x, y);
    // In the lesson game the lesson may turn the point down; the mode then ends and no strike is
    // ordered or spent.
    if (IsLessonGame() && !LessonCheckSupportTarget(m.x, m.y)) {
        EndSupportMode();
        return;
    }
    const int side = LocalSide();
    const bool night = IsNightWeather();
    // The request and the spent availability in one simulation step; by day
    // the report of the accepted strike shows the aircraft pass and its
    // target effect.
    const int heading = OrderAirStrike(side, m.x, m.y);
    if (!night) ResetCursorShowCount();
    // -1 means no strike was ordered, so the mode ends and nothing is sent to the other players.
    if (heading == -1) {
        EndSupportMode();
        return;
    }
    EndSupportMode();
    // The heading comes from the local order and travels with the message: the host sends it out,
    // a joiner puts it in its request.
    if (ViewIsNetworkHost()) ViewNet().SendAirStrike(side, m.x, m.y, heading);
    else if (ViewIsNetworkJoiner()) ViewNet().RequestAirStrike(side, m.x, m.y, heading);
}

void FinishMortarTarget(int x, int y) {
    const ViewPoint m = SupportPoint(x, y);
    if (IsLessonGame() && !LessonCheckSupportTarget(m.x, m.y)) {
        EndSupportMode();
        return;
    }
    const int side = LocalSide();
    if (EffectManager* fx = BattleEffects()) fx->Spawn(39, m.x, m.y, ViewBattleClock(), 500, 4);
    // Unlike the air strike, a joiner does not order the barrage itself. It sends a request and
    // counts the use in its own game at once.
    if (ViewIsNetworkJoiner()) {
        ViewNet().RequestMortarBarrage(side, m.x, m.y);
        SpendSupportAvailability(side, kSupportMortar);
    } else {
        OrderMortarBarrage(side, m.x, m.y);
    }
    EndSupportMode();
}

void FinishArtilleryTarget(int x, int y) {
    const ViewPoint m = SupportPoint(x, y);
    const int side = LocalSide();
    if (EffectManager* fx = BattleEffects()) fx->Spawn(39, m.x, m.y, ViewBattleClock(), 500, 4);
    // Same split as for mortars: a joiner requests and spends, while a host or a single player
    // orders the barrage directly.
    if (ViewIsNetworkJoiner()) {
        ViewNet().RequestArtilleryBarrage(side, m.x, m.y);
        SpendSupportAvailability(side, kSupportArtillery);
    } else {
        OrderArtilleryBarrage(side, m.x, m.y);
    }
    EndSupportMode();
}
