/*
 * Runs several pointer modes of the battle screen: the terrain readout, the drags that move
 * panels, the two deployment drags and the order menu. InstallBattlePointerModes registers their
 * handlers and the hooks that decide what a held press becomes. A Begin function fills the shared
 * pointer state and sets the mode, a frame handler then follows the cursor and returns true once
 * the mode is over, and an end handler commits the result and passes success or failure to the
 * stored callback. What the pointer state has no field for is kept in gModes between those calls.
 * Both deployment drags meet in DropTeam, which relies on TryPlaceTeam to accept or refuse the
 * point.
 */
#include "battle/view/controls/PointerModes.h"

#include <string>

// First: the units' hooks declare a function of the same name.
#include "battle/view/ViewHooks.h"
#include "battle/ai/soldier/TacticalQueries.h"
#include "battle/map/BattleMap.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/MapServiceHooks.h"
#include "battle/map/TileQueries.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/Boarding.h"
#include "battle/units/TeamRules.h"
#include "battle/ai/orders/OrderNodes.h"
#include "battle/view/BattleScreen.h"
#include "battle/view/Hud.h"
#include "battle/view/InsetMap.h"
#include "battle/view/MessageLog.h"
#include "battle/view/OverviewPanel.h"
#include "battle/view/Picking.h"
#include "battle/view/Roster.h"
#include "battle/view/ScenePools.h"
#include "battle/view/Selection.h"
#include "battle/view/SoldierMonitor.h"
#include "battle/view/SoldierSprites.h"
#include "battle/view/VehicleSprites.h"
#include "battle/view/ViewState.h"
#include "battle/view/controls/OrderEntry.h"
#include "core/InputState.h"
#include "core/ResourceLibrary.h"
#include "core/Settings.h"
#include "data/DataTables.h"
#include "gfx/Cursors.h"
#include "gfx/GraphicsPort.h"
#include "gfx/RotatedSprite.h"
#include "gfx/SpriteSet.h"
#include "gfx/TextureSet.h"
#include "sound/SoundThread.h"
#include "ui/CompoundGadgets.h"
#include "ui/Gadget.h"

namespace {
constexpr int kReadoutFont = 1000;
constexpr int kReadoutSize = 12;
constexpr int kReadoutColour = 189;
constexpr int kRideTextString = 909;
constexpr int kNotMovableString = 28758;
// Base id: the refusal reason is added to it, so reason 2 reads string 32358.
constexpr int kStrategicReasonString = 32356;
constexpr int kDeploymentOrderValue = 11;

// State that must survive from one frame to the next. There is one instance for all the modes
// here, which works because a single pointer mode is active at a time.
struct BattleModes {
    std::string readout;
    ViewPoint readoutPoint{-1, -1};
    // The deployment drags.
    SpriteObject* dragged = nullptr;
    int32_t dropX = 0, dropY = 0;  // map pixels
    // Tells whether dropX and dropY hold a point of the present drag. DropTeam refuses while it is
    // false, and both end handlers clear it so that an old point can't serve the next drag.
    bool dropSet = false;
    // The panel drags (roster, HUD bar): the last pointer point.
    ViewPoint dragLast{-1, -1};
};
BattleModes gModes;

// Gives -1 for any local side other than 0 or 1, so callers must handle -1 before using the result
// as a side.
int LocalSide() {
    const int side = CurrentBattleUnits().battle.localSide;
    return side == 0 || side == 1 ? side : -1;
}


// Left and top belong to the rectangle, right and bottom do not: with left 0 and right 10, x = 9
// is inside and x = 10 is outside.
bool InsideRect(const Rect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

bool OnPanel(int kind, int x, int y) {
    const BattlePanel* panel = GetBattlePanel(kind);
    return panel != nullptr && panel->visible != 0 && InsideRect(panel->outer, x, y);
}

void Cursor(int* x, int* y) { GetCursorClientPos(x, y); }

// Skips empty member slots and soldiers that have no sprite, so the callback gets a valid sprite
// on every call.
template <typename F>
void ForEachMemberSprite(const BattleTeam& team, F f) {
    for (int slot = 0; slot < kMemberSlots; ++slot) {
        BattleSoldier* s = MemberAt(team, slot);
        if (s == nullptr) continue;
        if (SpriteObject* sprite = GetSoldierSprite(s->id, team.side)) f(*sprite);
    }
}

// A team with a vehicle is marked through its vehicle's sprite, another through its members'
// sprites. The deployment drag turns this on at its start and must turn it off at its end,
// whatever became of the placement.
void SetTeamHighlight(const BattleTeam& team, bool on) {
    if (TeamVehicle(team) != nullptr) {
        SetTeamVehicleSpriteFlag(team, on);
        return;
    }
    ForEachMemberSprite(team, [on](SpriteObject& sprite) {
        if (on) sprite.flags |= kSpriteFlagHighlighted;
        else sprite.flags &= ~kSpriteFlagHighlighted;
    });
}

// The team under a screen point, when the dragged team could ride it.
BattleTeam* RideableTeamAt(const BattleTeam& rider, int x, int y) {
    SpriteObject* sprite = nullptr;
    if (!PickSpriteAt(x, y, &sprite) || sprite == nullptr) return nullptr;
    BattleTeam* carrier = TeamOfSprite(sprite);
    // The dragged team's own sprite can lie under the pointer, and a team can't be its own
    // carrier.
    if (carrier == nullptr || carrier == &rider) return nullptr;
    return CanTeamRideWith(rider, *carrier) ? carrier : nullptr;
}

// Drawn as the scene draws the object, with the pointer as its point: the
// vehicle's pictures take a map point, the soldier's frame its rectangle's
// offset from the point.
void DrawDraggedPicture(const SpriteObject* sprite, int x, int y) {
    if (sprite == nullptr) return;
    if (sprite->vehicle != nullptr) {
        ViewPoint map{};
        ScreenToMap(x, y, &map);
        const float mx = static_cast<float>(map.x), my = static_cast<float>(map.y);
        if (sprite->hullPicture != nullptr) RotatedSprite::Draw(sprite->hullPicture, mx, my, 0, 0, 255);
        if (sprite->turretPicture != nullptr) RotatedSprite::Draw(sprite->turretPicture, mx, my, 0, 0, 255);
        return;
    }
    const int set = sprite->spriteSet, frame = sprite->frame;
    // The set and frame numbers index the sprite bank and its rectangles, so both are checked here
    // and on the next lines before use. A sprite that fails a check is simply not drawn this
    // frame.
    if (set < 0 || set > 254 || frame < 0) return;
    const SpriteSetSlot& slot = GetSpriteBank().slots[set];
    if (!slot.Loaded() || static_cast<size_t>(frame) >= slot.rects.size()) return;
    const Rect& r = slot.rects[static_cast<size_t>(frame)];
    if (TextureSet* textures = SpriteTextureSet())
        textures->DrawFrame(set, frame, x + r.left, y + r.top, nullptr, nullptr, 1.0f, 1.0f, 0.0f, 0xFFFFFFFFu, true,
                            nullptr);
}

void LogRefusal(const BattleTeam& team, int stringId) {
    AddNoticeLogMessage(team.displayName, GetStringRef(stringId));
}

// The end shared by both deployment drags: the placement and its sounds.
bool DropTeam(BattleTeam* team, bool moveSelection) {
    if (team == nullptr || !gModes.dropSet) {
        PlaySoundEffect('L');
        return false;
    }
    // Read before TryPlaceTeam, because the placement can change the team's cell and
    // PlaceWithLeader needs the old one to move the rest of the selection along with it.
    const int oldTile = team->tile, oldElement = team->element;
    if (!TryPlaceTeam(team, gModes.dropX, gModes.dropY)) {
        PlaySoundEffect('L');
        return false;
    }
    // This comes after the placement, so the cell remembered on a joining machine is the one the
    // team holds now.
    if (ViewIsNetworkJoiner()) ViewNet().RememberPlacedCell(team->side, team->id, team->tile, team->element);
    PlaySoundEffect('K');
    if (moveSelection) GetSelectionGroups().PlaceWithLeader(team, oldTile, oldElement);
    return true;
}

// The callback is copied out and the mode cleared before the call. A callback can therefore begin
// another mode, which the Begin functions allow only at mode 0; calling it first would make them
// refuse, or would let the clear wipe out the new mode.
void FinishWithCallback(bool success) {
    PointerState& p = GetPointerState();
    const PointerCallback callback = p.callback;
    p.callback = nullptr;
    ClearPointerMode();
    if (callback != nullptr) callback(success ? 1 : 0);
}

// --- the machine's hooks ----------------------------------------------------------------------

void PressHeld(const PendingPress& press) {
    if (press.team != nullptr) OnTeamAction(press.team, press.sprite, press.x, press.y);
    else BeginBandSelect(press.x, press.y);
}

// Chooses the drag from what lies under the press, the first match winning: inset map, soldier
// monitor, roster, HUD bar, and the terrain readout when none matches. The inset map is tested
// first, so it wins where it covers another panel. The monitor can be dragged only while a team of
// the local side is selected.
bool RightPressHeld(const PendingPress& press) {
    const int x = press.x, y = press.y;
    if (InsetMapPanel* inset = TheInsetMap(); inset != nullptr && inset->IsVisible() && inset->Contains(x, y)) {
        gModes.dragLast = ViewPoint{x, y};
        SetPointerMode(kPointerInsetDrag);
        return true;
    }
    const BattleTeam* selected = GetSelectedTeam();
    if (GetSettingBool(kSetSoldierMon) && selected != nullptr && selected->side == LocalSide() &&
        OnPanel(kPanelMonitor, x, y)) {
        CentreSoldierMonitorDrag();
        SetPointerMode(kPointerMonitorDrag);
    } else if (GetSettingBool(kSetExpanded) && OnPanel(kPanelRoster, x, y)) {
        // The start point must be stored before the mode begins: MovementDragFrame measures its
        // first step from it, and a point left by an earlier drag would make the panel jump.
        gModes.dragLast = ViewPoint{x, y};
        SetPointerMode(kPointerRosterDrag);
    } else if (OnPanel(kPanelHud, x, y)) {
        gModes.dragLast = ViewPoint{x, y};
        SetPointerMode(kPointerHudDrag);
    } else {
        BeginTerrainReadout();
    }
    return true;
}

bool RightPressEndsAtOnce() { return IsFullOverviewOpen(); }

void GrabScroll(int dx, int dy) {
    // The factor multiplies both axes: at scroll setting 2 a pointer movement of (5, -3) scrolls
    // the view by (20, -12).
    const int f = GrabScrollFactor(GetSetting(kSetScroll));
    ScrollView(dx * f, dy * f);
}

// --- mode frames ---------------------------------------------------------------------------------

bool InsetDragFrame() {
    int x = 0, y = 0;
    Cursor(&x, &y);
    if (InsetMapPanel* inset = TheInsetMap()) inset->TrackDrag(x, y);
    return false;
}

bool MonitorDragFrame() {
    int x = 0, y = 0;
    Cursor(&x, &y);
    DragSoldierMonitor(x, y);
    return false;
}

// Passes on the movement since the previous frame, not the position: from (100, 50) to (104, 47)
// calls Drag(4, -3). The panel's drag function is a template argument so that each instance is a
// plain function without parameters, as a frame handler must be. It never returns true, so the
// mode is not ended from here.
template <void (*Drag)(int, int)>
bool MovementDragFrame() {
    int x = 0, y = 0;
    Cursor(&x, &y);
    const int dx = x - gModes.dragLast.x, dy = y - gModes.dragLast.y;
    gModes.dragLast = ViewPoint{x, y};
    if (dx != 0 || dy != 0) Drag(dx, dy);
    return false;
}

bool DeploymentClick(int x, int y, uint16_t) {
    // A left press drops the team at the current point.
    PointerState& p = GetPointerState();
    // The click point is stored together with the finished flag; TrackDeploymentDrag stops
    // following the cursor once the flag is set, so the team drops where the click was made.
    p.curX = x;
    p.curY = y;
    p.finished = 1;
    return true;
}

// A forced end takes the normal path, so the team is still dropped at the last tracked point and
// the callback still runs.
void DeploymentForcedEnd() { EndDeploymentDrag(); }
void OverviewDeploymentForcedEnd() { EndOverviewDeployment(); }

// Moves the press point to the click, since EndOrderMenu reads the chosen row of a right-button
// menu from there. When the list is already on screen such a menu ends at once; otherwise the
// finished flag lets TrackOrderMenu end it on the next frame.
bool OrderMenuClick(int x, int y, uint16_t) {
    PointerState& p = GetPointerState();
    p.pressX = x;
    p.pressY = y;
    p.finished = 1;
    if (p.menuRightButton) {
        Rect open{};
        GetOpenListRect(&open);
        if (open.right > open.left && open.bottom > open.top) EndOrderMenu();
    }
    return true;
}

void OrderMenuForcedEnd() {
    // Closed without its callback.
    if (Gadget* list = OrderMenuList(); list != nullptr && list->typeData != nullptr)
        static_cast<ListData*>(list->typeData)->open = 0;
    // No list rectangle is left behind for the next menu's first press.
    SetOpenListRect(Rect{});
    GetPointerState().callback = nullptr;
    ClearPointerMode();
}
}  // namespace

// Setting 1 doubles the grab scroll and 2 makes it four times as fast; every other value leaves it
// at one to one.
int GrabScrollFactor(int scrollSetting) {
    switch (scrollSetting) {
        case 1: return 2;
        case 2: return 4;
        default: return 1;
    }
}

// The readout and the panel drags register a frame handler alone, because they have no result to
// commit when they stop. The deployment drags and the order menu also need end and forced-end
// handlers, which finish the action and release its state.
void InstallBattlePointerModes() {
    PointerModeHandlers terrain;
    terrain.frame = TrackTerrainReadout;
    InstallPointerModeHandlers(kPointerTerrainReadout, terrain);
    PointerModeHandlers inset;
    inset.frame = InsetDragFrame;
    InstallPointerModeHandlers(kPointerInsetDrag, inset);
    PointerModeHandlers monitor;
    monitor.frame = MonitorDragFrame;
    InstallPointerModeHandlers(kPointerMonitorDrag, monitor);
    PointerModeHandlers roster;
    roster.frame = MovementDragFrame<DragRoster>;
    InstallPointerModeHandlers(kPointerRosterDrag, roster);
    PointerModeHandlers hud;
    hud.frame = MovementDragFrame<DragHudBar>;
    InstallPointerModeHandlers(kPointerHudDrag, hud);
    PointerModeHandlers deployment;
    deployment.frame = TrackDeploymentDrag;
    deployment.end = EndDeploymentDrag;
    deployment.forcedEnd = DeploymentForcedEnd;
    deployment.click = DeploymentClick;
    InstallPointerModeHandlers(kPointerDeploymentDrag, deployment);
    PointerModeHandlers menu;
    menu.frame = TrackOrderMenu;
    menu.end = EndOrderMenu;
    menu.forcedEnd = OrderMenuForcedEnd;
    menu.click = OrderMenuClick;
    InstallPointerModeHandlers(kPointerOrderMenu, menu);
    PointerModeHandlers overview;
    overview.frame = TrackOverviewDeployment;
    overview.end = EndOverviewDeployment;
    overview.forcedEnd = OverviewDeploymentForcedEnd;
    InstallPointerModeHandlers(kPointerOverviewDeployment, overview);

    PointerHooks hooks;
    hooks.pressHeld = PressHeld;
    hooks.rightPressHeld = RightPressHeld;
    hooks.rightPressEndsAtOnce = RightPressEndsAtOnce;
    hooks.grabScroll = GrabScroll;
    InstallPointerHooks(hooks);
}

// --- the terrain readout ---------------------------------------------------------------------

int TerrainProtectionTextId(int rating) {
    if (rating < 114) return 19589;
    if (rating < 198) return 19590;
    if (rating < 283) return 19591;
    return 19592;
}

// One floor level counts as 12 height units and the sum is halved: floor level 1 with height byte
// 10 gives (12 + 10) * 0.5 = 11.0.
double TerrainReadoutHeight(int floorLevel, int heightByte) { return (floorLevel * 12 + heightByte) * 0.5; }

// Sums the protection of the element over the eight directions. The approach direction and its two
// neighbours count in full, the others a quarter, rounded down by the integer division. An
// approach outside 0..7 faces no direction, so all eight count a quarter.
int TerrainProtectionRating(int tile, int element, int side, int approach) {
    int first = 0, second = 0;
    for (int d = 0; d < 8; ++d) {
        int a = 0, b = 0;
        // (Its answer is whether an own vehicle stands in the way, not success.)
        GetElementProtection(tile, element, 1, d, side, &a, &b);
        // The & 7 wraps the neighbours around the circle: for approach 0 they are 1 and 7, for
        // approach 7 they are 0 and 6.
        const bool facing = approach >= 0 && approach <= 7 &&
                            (d == approach || d == ((approach + 1) & 7) || d == ((approach + 7) & 7));
        first += facing ? a : a / 4;
        second += facing ? b : b / 4;
    }
    return CombineRatings512(second, first);
}

// Gives an empty string when there is no map, the point is off the map, or the tile or its shown
// element is out of range; TrackTerrainReadout then draws nothing.
std::string TerrainReadoutText(int x, int y) {
    if (CurrentBattleMap().tileCount <= 0) return {};
    ViewPoint map{};
    ScreenToMap(x, y, &map);
    const Rect& mapRect = GetViewState().mapRect;
    if (map.x < mapRect.left || map.y < mapRect.top || map.x >= mapRect.right || map.y >= mapRect.bottom) return {};
    int tile = 0, element = 0;
    PointToTileElement(map.x, map.y, &tile, &element);
    if (!IsTileOnMap(tile)) return {};
    const int shown = GetShownElementAt(tile, element);
    if (shown < 0 || shown >= ElementTypeCount()) return {};
    const ElementTypeRecord& type = ElementTypeAt(shown);
    // Without a valid local side, side 0 stands in, so that 1 - side on the next line is still a
    // side. The protection is rated against the direction from which the other side enters.
    const int side = LocalSide() < 0 ? 0 : LocalSide();
    const int rating = TerrainProtectionRating(tile, element, side, SideEntryDirection(1 - side));
    const double height = TerrainReadoutHeight(type.floorLevel, MapTileAt(tile).elementHeight[element]);
    return FormatStringRef(19593, {type.name, height, GetStringRef(TerrainProtectionTextId(rating))});
}

const std::string& LastTerrainReadout() { return gModes.readout; }

// Starts from no mode or from a pending press, because a held right press turns into the readout
// while its mode is still the pending one. The first text is made from the press point, not from
// the cursor's present place.
void BeginTerrainReadout() {
    PointerState& p = GetPointerState();
    if (p.mode != 0 && p.mode != kPointerPendingPress) return;
    p.clip = GetViewState().viewScreen;
    gModes.readoutPoint = ViewPoint{p.pending.x, p.pending.y};
    gModes.readout = TerrainReadoutText(p.pending.x, p.pending.y);
    SetPointerMode(kPointerTerrainReadout);
}

// The text is looked up again only when the pointer has moved to a new point inside the view, but
// it is drawn every frame. Outside the view the last text stays on screen.
bool TrackTerrainReadout() {
    PointerState& p = GetPointerState();
    int x = 0, y = 0;
    Cursor(&x, &y);
    if (InsideRect(p.clip, x, y) && !(gModes.readoutPoint == ViewPoint{x, y})) {
        gModes.readoutPoint = ViewPoint{x, y};
        gModes.readout = TerrainReadoutText(x, y);
    }
    if (!gModes.readout.empty()) {
        const Rect area = IsFullOverviewOpen() ? OverviewPanelRect() : GetViewState().viewScreen;
        SetPortTextStyle(kReadoutFont, kReadoutSize, 1);
        DrawTextOutlined(gModes.readout.c_str(), area.left + 2, area.bottom - 20, kReadoutColour);
    }
    return false;
}

// --- the deployment drags --------------------------------------------------------------------

void BeginDeploymentDrag(BattleTeam* team, SpriteObject* sprite, int x, int y, PointerCallback callback) {
    PointerState& p = GetPointerState();
    if (team == nullptr || p.mode != 0) return;
    PlaySoundEffect('I');
    SetTeamHighlight(*team, true);
    p.team = team;
    p.order = nullptr;
    p.clip = PointerClipRect();
    p.pressX = p.curX = x;
    p.pressY = p.curY = y;
    p.callback = callback;
    p.cancelled = 0;
    p.finished = 0;
    gModes.dragged = sprite;
    ViewPoint map{};
    ScreenToMap(x, y, &map);
    gModes.dropX = map.x;
    gModes.dropY = map.y;
    // The press point is already a valid drop point, so a button released before the first tracked
    // frame still has somewhere to drop.
    gModes.dropSet = true;
    SetPointerMode(kPointerDeploymentDrag);
}

bool TrackDeploymentDrag() {
    PointerState& p = GetPointerState();
    BattleTeam* team = p.team;
    if (team == nullptr) return true;
    int x = 0, y = 0;
    Cursor(&x, &y);
    if (!p.finished) {
        p.curX = x;
        p.curY = y;
    }
    // The drop point: the cursor kept inside the clip rectangle (so on the
    // map) and 20 pixels above its bottom.
    ViewPoint drop{p.curX, p.curY};
    ClampPointToRect(&drop, p.clip);
    if (drop.y > p.clip.bottom - 20) drop.y = p.clip.bottom - 20;
    ViewPoint map{};
    ScreenToMap(drop.x, drop.y, &map);
    gModes.dropX = map.x;
    gModes.dropY = map.y;
    gModes.dropSet = true;
    // The carrier is looked for at the cursor itself, not at the clamped drop point, so it matches
    // the sprite the player is pointing at.
    const BattleTeam* carrier = RideableTeamAt(*team, p.curX, p.curY);
    // The move preview is worked out only while the pointer rests, and not over a team that can be
    // ridden. In other cases it is cleared, so no preview of an earlier point remains.
    if (IsPointerResting(p.curX, p.curY) && carrier == nullptr) {
        int tile = 0, element = 0;
        PointToTileElement(map.x, map.y, &tile, &element);
        if (TeamVehicle(*team) != nullptr) {
            int ox = 0, oy = 0;
            ComputeVehicleMovePreview(team, &ox, &oy, tile, element, true, kDeploymentOrderValue);
        } else {
            ComputeTeamMovePreview(team, tile, element, true, kDeploymentOrderValue);
        }
    } else {
        ClearMovePreview();
    }
    DrawDraggedPicture(gModes.dragged, p.curX, p.curY);
    if (carrier != nullptr) {
        SetPortTextStyle(0, 12, 1);
        DrawTextColour(GetStringRef(kRideTextString), p.curX - 12, p.curY - 6, 0);
    }
    return p.finished || IsDeleteDown() || IsEscapeDown() || !IsMouseButtonDown();
}

// The highlight, the preview and the dragged picture are taken away before the placement is tried,
// so they go even when it is refused. dropSet is cleared only after DropTeam has read it.
void EndDeploymentDrag() {
    PointerState& p = GetPointerState();
    BattleTeam* team = p.team;
    SelectCursor(0);
    ClearMovePreview();
    if (team != nullptr) SetTeamHighlight(*team, false);
    gModes.dragged = nullptr;
    const bool placed = DropTeam(team, true);
    gModes.dropSet = false;
    FinishWithCallback(placed);
}

void BeginOverviewDeployment(BattleTeam* team, int x, int y, PointerCallback callback) {
    PointerState& p = GetPointerState();
    if (team == nullptr || p.mode != 0) return;
    PlaySoundEffect('I');
    p.team = team;
    p.order = nullptr;
    p.pressX = p.curX = x;
    p.pressY = p.curY = y;
    p.callback = callback;
    p.cancelled = 0;
    p.finished = 0;
    // Unlike the drag on the view, no drop point is set here: the first tracked frame supplies it,
    // and an end before that frame is a refused drop.
    gModes.dropSet = false;
    SetPointerMode(kPointerOverviewDeployment);
}

bool TrackOverviewDeployment() {
    PointerState& p = GetPointerState();
    OverviewPanel* overview = TheOverviewPanel();
    if (p.team == nullptr || overview == nullptr) return true;
    int x = 0, y = 0;
    Cursor(&x, &y);
    const Rect& panel = overview->PanelRect();
    // An empty panel rectangle would turn inside out with the 1 taken off, so it is not clamped
    // to. The 1 keeps the point on the last pixel inside: a panel from 0 to 200 keeps x within
    // 0..199.
    if (panel.right > panel.left && panel.bottom > panel.top) {
        ViewPoint kept{x, y};
        ClampPointToRect(&kept, Rect{panel.left, panel.top, panel.right - 1, panel.bottom - 1});
        x = kept.x;
        y = kept.y;
    }
    p.curX = x;
    p.curY = y;
    int tile = 0, element = 0;
    // The panel shows the team at the pointed cell through an override, leaving the team's own
    // tile and element as they are until the drop. EndOverviewDeployment must clear it.
    if (overview->PanelToTileElement(x, y, &tile, &element)) overview->SetDragOverride(p.team, tile, element);
    int32_t mx = 0, my = 0;
    overview->PanelToMap(x, y, &mx, &my);
    gModes.dropX = mx;
    gModes.dropY = my;
    gModes.dropSet = true;
    return p.finished || !IsMouseButtonDown();
}

void EndOverviewDeployment() {
    PointerState& p = GetPointerState();
    // The other selected teams stay where they are, since moveSelection is false.
    const bool placed = DropTeam(p.team, false);
    gModes.dropSet = false;
    if (OverviewPanel* overview = TheOverviewPanel()) overview->ClearDragOverride();
    FinishWithCallback(placed);
}

// Checks in order that the team can be moved, the point is on the map, its cell is held by the
// team's side and the position is allowed. Only the first and last of these can log a reason; the
// other refusals are silent. True means the placement was requested.
bool TryPlaceTeam(BattleTeam* team, int x, int y) {
    if (team == nullptr || CurrentBattleMap().tileCount <= 0) return false;
    if (team->notMovable != 0) {
        LogRefusal(*team, kNotMovableString);
        return false;
    }
    const Rect& mapRect = GetViewState().mapRect;
    if (x < mapRect.left || y < mapRect.top || x >= mapRect.right || y >= mapRect.bottom) return false;
    // A cell is three tiles wide and high: tiles 0 to 2 are column 0, tiles 3 to 5 column 1.
    const int column = x / kTilePixels / 3, row = y / kTilePixels / 3;
    if (!IsCellHeldBySide(column, row, team->side)) return false;
    if (IsPositionAllowedForTeam(column, row, team, true)) {
        RequestTeamPlacement(team, x, y);
        return true;
    }
    const auto& strategic = MapServiceHooksInForce().strategic;
    // The reason is asked for only after the position check has refused. It is -1 when no such
    // hook is installed, and a reason without a string of its own logs nothing.
    const int reason = strategic.lastDeployRefusal ? strategic.lastDeployRefusal() : -1;
    if (reason >= 0 && HasStringRef(kStrategicReasonString + reason)) LogRefusal(*team, kStrategicReasonString + reason);
    return false;
}

// --- the order menu ----------------------------------------------------------------------------

void BeginOrderMenu(BattleTeam* team, int x, int y, uint8_t dragTarget, PointerCallback callback) {
    PointerState& p = GetPointerState();
    if (p.mode != 0) return;
    p.team = team;
    p.pressX = p.curX = x;
    p.pressY = p.curY = y;
    p.dragTarget = dragTarget;
    p.callback = callback;
    p.cancelled = 0;
    p.finished = 0;
    // Which button opened it decides how it ends: a left-button menu on the
    // release, a right-button one on a press.
    p.menuRightButton = WasTeamPressLeft() ? 0 : 1;
    if (Gadget* list = OrderMenuList(); list != nullptr && list->typeData != nullptr) {
        ListData* data = static_cast<ListData*>(list->typeData);
        // Forgets the row of the previous menu, as the same list is used each time.
        data->selected = -1;
        data->shownRow = -1;
    }
    SetPointerMode(kPointerOrderMenu);
}

bool TrackOrderMenu() {
    PointerState& p = GetPointerState();
    // A left-button menu lasts while the button is held; a right-button one stays until
    // OrderMenuClick sets the finished flag. The test comes before the drawing, so the press point
    // moved by that click is not used to place the list again.
    if (p.menuRightButton ? p.finished != 0 : !IsMouseButtonDown()) return true;
    Gadget* list = OrderMenuList();
    if (list == nullptr) return true;
    int x = 0, y = 0;
    Cursor(&x, &y);
    p.curX = x;
    p.curY = y;
    ShowPopupList(list, GetScreenPort(), GetViewState().viewScreen, p.pressX, p.pressY, x, y);
    return false;
}

void EndOrderMenu() {
    PointerState& p = GetPointerState();
    Gadget* list = OrderMenuList();
    // The row under the click (a right-button menu) or the release point.
    const int x = p.menuRightButton ? p.pressX : p.curX;
    const int y = p.menuRightButton ? p.pressY : p.curY;
    int row = -1;
    if (list != nullptr && list->typeData != nullptr) {
        ListData* data = static_cast<ListData*>(list->typeData);
        Rect open{};
        GetOpenListRect(&open);
        const int rowHeight = ListRowHeight(data);
        // With the list's top at 100 and rows 14 pixels high, a click at y = 130 gives 30 / 14 =
        // row 2. Outside the list the row stays -1.
        if (rowHeight > 0 && InsideRect(open, x, y)) row = (y - open.top) / rowHeight;
        // The upper bounds are tested first so that rowFlags is not read beyond its end. A row
        // with flag 0x04 set counts as no choice.
        if (row >= data->rows || row >= kListMaxRows || (row >= 0 && (data->rowFlags[row] & 0x04u) != 0)) row = -1;
        data->open = 0;
    }
    SetOpenListRect(Rect{});
    // A cancelled menu drops its callback, whereas a menu closed without a choice still calls it
    // with 0.
    if (p.cancelled) {
        p.callback = nullptr;
        ClearPointerMode();
        return;
    }
    if (row >= 0) PlaySoundEffect('K');
    // Stored before the callback runs, so that the callback can read the chosen row; it is -1 when
    // nothing was chosen.
    p.lastMenuRow = static_cast<int16_t>(row);
    FinishWithCallback(row >= 0);
}

// The view's rectangle drawn in by one pixel on each side: (0, 0, 800, 600) becomes (1, 1, 799,
// 599).
Rect PointerClipRect() {
    const Rect r = GetViewState().viewScreen;
    return Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
}
