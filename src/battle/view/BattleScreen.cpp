/*
 * Keeps the battle screen's panel table and drives its frame, its scrolling and its mouse presses,
 * all over the shared state in gScreen. InitBattlePanels has to run before a panel can be made,
 * and FreeBattlePanels drops the table and the unit pointers again. DrawBattleScreen updates the
 * scene once, then paints from the bottom up: scene, view overlays, panels, popup and banner. A
 * press runs the other way, from RouteBattleMouseDown through bridge panel and table records down
 * to OnMapClick. Edge and key scrolling meet in ScrollViewInDirection and share one speed step.
 */
#include "battle/view/BattleScreen.h"

// Before the units' hooks, whose ViewHooks() accessor hides the struct name.
#include "battle/view/ViewHooks.h"

#include <algorithm>
#include <array>
#include <memory>

#include "battle/ai/orders/OrderNodes.h"
#include "battle/map/BattleMap.h"
#include "battle/map/LightSourceList.h"
#include "battle/map/MapServiceHooks.h"
#include "battle/sim/BattleState.h"
#include "state/GameStateHolder.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/TeamRules.h"
#include "battle/view/Aircraft.h"
#include "battle/view/BattleView.h"
#include "battle/view/BridgePanel.h"
#include "battle/view/Decorations.h"
#include "battle/view/EffectManager.h"
#include "battle/view/Hud.h"
#include "battle/view/InsetMap.h"
#include "battle/view/LessonHooks.h"
#include "battle/view/LightDrawing.h"
#include "battle/view/MapPictures.h"
#include "battle/view/MessageLog.h"
#include "battle/view/OverlayCompositor.h"
#include "battle/view/OverviewPanel.h"
#include "battle/view/Picking.h"
#include "battle/view/Roofs.h"
#include "battle/view/Roster.h"
#include "battle/view/ScenePools.h"
#include "battle/view/Selection.h"
#include "battle/view/SoldierMonitor.h"
#include "battle/view/SoldierSprites.h"
#include "battle/view/VehicleMarks.h"
#include "battle/view/VehicleSprites.h"
#include "battle/view/Visibility.h"
#include "battle/view/controls/OrderEntry.h"
#include "core/InputState.h"
#include "core/ResourceLibrary.h"
#include "core/Settings.h"
#include "core/SystemInfo.h"
#include "data/DataTables.h"
#include "gfx/Cursors.h"
#include "gfx/GraphicsPort.h"
#include "platform/clock.h"
#include "rules/BattleFrameClock.h"
#include "rules/RulesArithmetic.h"
#include "sound/SoundThread.h"
#include "ui/GadgetBank.h"
#include "ui/GadgetSet.h"
#include "ui/PointerMode.h"
#include "ui/Popups.h"
#include "ui/ScreenManager.h"
#include "ui/StatusBanner.h"

namespace {

using PanelTable = std::array<BattlePanel, kBattlePanelRecords>;

// records is null outside the time between InitBattlePanels and ReleasePanelTable, and count is
// the number of panels made in it. selected and pointed are borrowed pointers into the battle's
// units, so they are nulled here and not deleted.
struct ScreenState {
    std::unique_ptr<PanelTable> records;
    int count = 0;
    bool hidden = false;
    bool firstFrameDone = false;
    BattleTeam* selected = nullptr;
    BattleSoldier* pointed = nullptr;
    BattleWarnings warnings;
    ScrollState scroll;
};
ScreenState gScreen;

// The five panels by kind; null when not made.
BattlePanel* gView = nullptr;
BattlePanel* gHud = nullptr;
BattlePanel* gRoster = nullptr;
BattlePanel* gMonitor = nullptr;
BattlePanel* gMessages = nullptr;

// The scroll speeds by the "Scroll" setting (rows) and the speed step (columns).
constexpr int kScrollSpeeds[3][10] = {
    {1, 1, 2, 2, 4, 4, 8, 8, 8, 8},
    {1, 2, 4, 4, 8, 8, 16, 16, 16, 16},
    {1, 2, 4, 8, 16, 16, 32, 32, 32, 32},
};
// Width of the border strip, in screen pixels, in which the pointer scrolls the view.
constexpr int kEdgeInset = 8;
// After a gap this long since the last edge scroll the speed starts again from column 0.
constexpr uint32_t kEdgeRestartMs = 500;
constexpr uint32_t kEdgeStepMs = 20;
// Last column of kScrollSpeeds; a larger step would read past the row.
constexpr int kMaxEdgeStep = 9;
// Keys stop speeding up earlier than the edge does: column 4 gives 4, 8 or 16 by row.
constexpr int kMaxKeyStep = 4;

// Declared ahead because InitBattlePanels calls it before its definition further down.
void ReleasePanelTable();

// The local side, or -1 when it is not 0 or 1.
int LocalSide() {
    const int side = CurrentBattleUnits().battle.localSide;
    return side == 0 || side == 1 ? side : -1;
}

Rect AtOrigin(const Rect& r) { return Rect{0, 0, RectWidth(r), RectHeight(r)}; }
// Right and bottom are exclusive, so of two rectangles sharing an edge just one holds a point on
// it.
bool Contains(const Rect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// The gadget bank's frame 0 rectangle of a picture (empty without a bank or picture).
Rect PictureRect(int set) {
    Rect r;
    if (IsGadgetBankLoaded() && GetGadgetFrameCount(set) > 0) GetGadgetFrameRect(set, &r, 0);
    return r;
}

// The soldier sprites of a team's members, each given to `f`.
template <typename F>
void ForEachMemberSprite(const BattleTeam& team, F f) {
    // Passes over empty slots and soldiers without a sprite, so `f` may run fewer than
    // kMemberSlots times, or not at all.
    for (int slot = 0; slot < kMemberSlots; ++slot) {
        BattleSoldier* s = MemberAt(team, slot);
        if (s == nullptr) continue;
        if (SpriteObject* sprite = GetSoldierSprite(s->id, team.side)) f(*s, *sprite);
    }
}

// The member sprites lose just the mark bit and keep their other flags. The vehicle marks are
// cleared by a call that takes no team, so that part does not depend on the argument.
void ClearTeamMarks(const BattleTeam& team) {
    ForEachMemberSprite(team, [](BattleSoldier&, SpriteObject& sprite) { sprite.flags &= ~kSpriteFlagMarked; });
    ClearVehicleSpriteMarks();
}

// The null test matters: without it a null team would equal an empty selection and count as
// selected.
bool IsTeamSelectedForOverlay(const BattleTeam* team) { return team != nullptr && team == gScreen.selected; }
bool IsTeamSelectedOrGroupedForView(const BattleTeam* team) {
    return GetSelectionGroups().IsSelectedOrGrouped(team);
}

// The hooks through which the layers before the screen ask for its selection.
void InstallScreenHooks() {
    OverlayHooks overlay;
    overlay.isTeamSelected = IsTeamSelectedForOverlay;
    InstallOverlayHooks(overlay);
    // The word struct is required here, since the accessor function of the same name hides the
    // type.
    struct ViewHooks view;
    view.isTeamSelectedOrGrouped = IsTeamSelectedOrGroupedForView;
    InstallViewHooks(view);
}


// The light condition of the battle (the map's weather code; 0 without a game state).
int LightCondition() {
    const BattleMap& map = CurrentBattleMap();
    return map.hasGameState ? map.weatherCode : 0;
}

// A warning to the local side: its first team's voice and a log message for it.
void GiveWarning(int side, int sound, int text) {
    BattleTeam* first = FindTeam(side, 0);
    int nation = -1;
    // The team type is checked against the side's table before it is used as an index; with no
    // first team or a type out of range the voice is asked for with nation -1.
    if (first != nullptr && first->data.teamType >= 0 && first->data.teamType < TeamTypeCount(side))
        nation = TeamTypeAt(side, first->data.teamType).nation;
    PlayUnitSound(sound, side, nation);
    if (first != nullptr) AddTeamLogMessage(*first, GetStringRef(text), 2);
    else AddLogMessage(nullptr, GetStringRef(text), "", 0, 2);
}

// The direction of a letter code or scroll key as unit steps; false for others.
bool ScrollDirectionSteps(int code, int* dx, int* dy) {
    // Letters come from GetEdgeScrollDirection and the numbers 33 to 40 from ScrollViewByKey,
    // which lets through just that range, so both callers find a case here. y grows downwards: 'a'
    // is left and down. The outputs stay untouched when the result is false.
    switch (code) {
        case 'a': case 35: *dx = -1; *dy = 1; return true;
        case 'b': case 40: *dx = 0; *dy = 1; return true;
        case 'c': case 34: *dx = 1; *dy = 1; return true;
        case 'd': case 37: *dx = -1; *dy = 0; return true;
        case 'f': case 39: *dx = 1; *dy = 0; return true;
        case 'g': case 36: *dx = -1; *dy = -1; return true;
        case 'h': case 38: *dx = 0; *dy = -1; return true;
        case 'i': case 33: *dx = 1; *dy = -1; return true;
        default: return false;
    }
}

// The view overlays in two parts, under the panels and over them
// (DrawPopupAndBanner): the popup and the banner go over every panel of the
// painted frame.
void DrawViewOverlaysUnderPanels() {
    if (ViewOverviewOpen()) {
        if (OverviewPanel* overview = TheOverviewPanel()) overview->Draw(true);
    }
    // Comes before the suspended test, so a pending press is still resolved on frames that skip
    // the log, the bars and the chat line.
    ResolvePendingPress(ViewFrameTimeMs());
    if (IsGameSuspended()) return;
    DrawTextLog();
    DrawTimeBars();
    // DrawScene has drawn the bridge panel already; drawing it again puts it over the overview
    // panel painted above.
    if (BridgePanel* bridge = TheBridgePanel()) bridge->Draw(GetScreenPort());
    if (IsChatInputOpen()) DrawChatLine();
}

void DrawPopupAndBanner() {
    if (IsGameSuspended()) return;
    if (IsPopupOpen()) DrawPopup();
    // Painted after the popup, so the banner covers it where the two overlap.
    if (IsStatusBannerVisible()) {
        Rect view = GetViewState().viewScreen;
        DrawStatusBanner(GetScreenPort(), &view);
    }
}

}  // namespace

// --- panels -------------------------------------------------------------------------------

BattlePanel* CreateBattlePanel(int kind, const Rect& outer, int style, const Rect* picture, bool closeBox,
                               int gadgetSlots) {
    // Takes the first record with inUse 0, so record order is creation order, and that is the
    // order in which RouteBattleMouseDown offers presses. The returned pointer leads into the
    // table and holds until ReleasePanelTable. Null means no table or no free record.
    if (!gScreen.records) return nullptr;
    BattlePanel* panel = nullptr;
    for (BattlePanel& p : *gScreen.records) {
        if (p.inUse == 0) {
            panel = &p;
            break;
        }
    }
    if (panel == nullptr) return nullptr;
    *panel = BattlePanel{};
    panel->kind = kind;
    panel->outer = outer;
    // The frame width by style: 2 pixels for style 1, 4 for style 2, none otherwise. An outer
    // rectangle from 100 to 300 with style 2 has an inner one from 104 to 296.
    const int inset = style == 1 ? 2 : style == 2 ? 4 : 0;
    panel->inner = Rect{outer.left + inset, outer.top + inset, outer.right - inset, outer.bottom - inset};
    if (picture != nullptr) {
        const Rect moved = MovedRect(*picture, outer.left, outer.top);
        panel->picture = Rect{moved.left + inset, moved.top + inset, moved.right - inset, moved.bottom - inset};
    }
    if (closeBox) {
        // The box is cut from the right end of the inner rectangle and reaches one pixel beyond it
        // at the right and the bottom. With inner.right at 296 it ends at 297, and the inner
        // rectangle then shrinks by kPanelCloseBoxWidth. The box must be computed before that
        // line, as it starts from the old right edge.
        panel->closeBox = Rect{panel->inner.right - kPanelCloseBoxWidth, panel->inner.top, panel->inner.right + 1,
                               panel->inner.bottom + 1};
        panel->inner.right -= kPanelCloseBoxWidth;
    }
    // Follows the close box so that the copies at the origin have the narrowed width.
    for (Rect& r : panel->innerAtOrigin) r = AtOrigin(panel->inner);
    panel->gadgets = NewGadgetSet(GetScreenPort(), gadgetSlots);
    // From here the record counts as taken, and ReleasePanelTable will delete its gadget set and
    // ports.
    panel->inUse = 1;
    panel->visible = 1;
    ++gScreen.count;
    return panel;
}

// Puts the screen state back to its start values before the panels are made. The order below
// matters twice: presses are offered in creation order, and the message panel is placed from the
// HUD's rectangle, so the HUD has to exist first.
void InitBattlePanels() {
    // A table left from before goes without touching the battle's order lists.
    ReleasePanelTable();
    gScreen.hidden = false;
    gScreen.firstFrameDone = false;
    gScreen.warnings = BattleWarnings{};
    gScreen.scroll = ScrollState{};
    gScreen.selected = nullptr;
    gScreen.pointed = nullptr;
    gScreen.records = std::make_unique<PanelTable>();
    gScreen.count = 0;
    InstallScreenHooks();

    ViewState& view = GetViewState();
    Rect s = view.screen;
    // A screen rectangle without area would give panels of no size, so the port's rectangle stands
    // in for it. The view's own rectangle is left as it is.
    if (RectWidth(s) <= 0 || RectHeight(s) <= 0) {
        if (GraphicsPort* port = GetScreenPort()) s = port->portRect;
    }
    // 1. The view over S: the view's screen rectangle, and its map rectangle at the map origin.
    gView = CreateBattlePanel(kPanelView, s, 0, nullptr, false, 0);
    if (gView != nullptr) PlaceView(gView->inner, 0, 0);
    // 2. The soldier monitor (its layout sizes it later).
    gMonitor = CreateBattlePanel(kPanelMonitor, s, 0, nullptr, false, 0);
    // 3. The roster: 21 rows of picture 13 and 41 pixels, at (S.left, 2).
    const Rect row = PictureRect(13);
    // With a picture 20 pixels high this gives 21 * 20 + 41 = 461 pixels. Without the picture the
    // width is 0 and the height 41.
    Rect roster{0, 0, RectWidth(row), 21 * RectHeight(row) + 41};
    roster = MovedRect(roster, s.left, 2);
    gRoster = CreateBattlePanel(kPanelRoster, roster, 0, nullptr, false, 0);
    // 4. The HUD bar at the bottom-right corner of S, with a close box.
    const Rect bar = PictureRect(9);
    const Rect hud = MovedRect(AtOrigin(bar), s.right - RectWidth(bar), s.bottom - RectHeight(bar));
    gHud = CreateBattlePanel(kPanelHud, hud, 0, nullptr, true, 0);
    // 5. The message panel: three rows of picture 12 at (HUD left + 1, HUD top + 111).
    if (gHud != nullptr) {
        const Rect message = PictureRect(12);
        const Rect panel = MovedRect(Rect{0, 0, RectWidth(message), 3 * RectHeight(message)}, gHud->outer.left + 1,
                                      gHud->outer.top + 111);
        gMessages = CreateBattlePanel(kPanelMessages, panel, 0, nullptr, false, 0);
        if (gMessages != nullptr) {
            CreateBattleMessageLog(gMessages->outer);
            CreateMessageLogButtons(gMessages->gadgets, gMessages->outer);
        }
    }
}

// The full teardown: beyond releasing the table it empties the order lists, resets the info panel
// and drops the selected team and pointed soldier, so nothing here reaches those units afterwards.
void FreeBattlePanels() {
    ClearOrderLists();
    gScreen.selected = nullptr;
    gScreen.pointed = nullptr;
    ResetInfoPanel();
    ReleasePanelTable();
}

namespace {
// Deletes what the panels own, their gadget sets and ports, and then the table itself. Without a
// table it merely resets the pointers and flags, so a repeated call does nothing more. Pointers
// got from GetBattlePanel or CreateBattlePanel are invalid afterwards.
void ReleasePanelTable() {
    if (gScreen.records) {
        for (BattlePanel& p : *gScreen.records) {
            if (p.inUse == 0) continue;
            DeleteGadgetSet(p.gadgets);
            if (p.ownPort != nullptr) DisposePort(p.ownPort);
            if (p.picturePort != nullptr) DisposePort(p.picturePort);
            p = BattlePanel{};
        }
        ViewState& view = GetViewState();
        // Moves the map rectangle back to the map origin but keeps its size.
        view.viewMap = AtOrigin(view.viewMap);
    }
    gScreen.records.reset();
    // These point into the table just freed; left set, GetBattlePanel would hand out dangling
    // pointers.
    gView = gHud = gRoster = gMonitor = gMessages = nullptr;
    gScreen.count = 0;
    gScreen.hidden = false;
}
}  // namespace

BattlePanel* GetBattlePanel(int kind) {
    switch (kind) {
        case kPanelView: return gView;
        case kPanelHud: return gHud;
        case kPanelRoster: return gRoster;
        case kPanelMonitor: return gMonitor;
        case kPanelMessages: return gMessages;
        default: return nullptr;
    }
}

BattlePanel* GetBattlePanelRecord(int index) {
    // Goes by place in the table, not by kind, so the record may be an unused one; callers have to
    // look at inUse.
    if (!gScreen.records || index < 0 || index >= kBattlePanelRecords) return nullptr;
    return &(*gScreen.records)[static_cast<size_t>(index)];
}

int GetBattlePanelCount() { return gScreen.count; }

bool IsBattlePanelShown(int kind) {
    const BattlePanel* panel = GetBattlePanel(kind);
    return panel != nullptr && panel->visible != 0;
}

// Does nothing for a panel that was not made.
void ShowBattlePanel(int kind, bool show) {
    if (BattlePanel* panel = GetBattlePanel(kind)) panel->visible = show ? 1 : 0;
}

bool AreBattlePanelsHidden() { return gScreen.hidden; }

// Hiding does not remember what was visible. Showing again goes by the settings, so a roster
// opened without kSetExpanded being set does not come back, while the HUD does in either case. The
// view and message panels keep their visible flag throughout.
void ToggleHudPanels() {
    InsetMapPanel* inset = TheInsetMap();
    if (gScreen.hidden) {
        if (inset != nullptr && GetSettingBool(kSetInsetMap)) inset->SetVisible(true);
        if (GetSettingBool(kSetExpanded)) ShowBattlePanel(kPanelRoster, true);
        if (GetSettingBool(kSetSoldierMon)) ShowBattlePanel(kPanelMonitor, true);
        ShowBattlePanel(kPanelHud, true);
        gScreen.hidden = false;
    } else {
        if (inset != nullptr) inset->SetVisible(false);
        ShowBattlePanel(kPanelRoster, false);
        ShowBattlePanel(kPanelMonitor, false);
        ShowBattlePanel(kPanelHud, false);
        gScreen.hidden = true;
    }
}

void SetRosterExpanded(bool show) {
    // The selection goes first, even when the call then stops because the full overview is open.
    // That stop concerns showing alone; hiding works with the overview open too.
    GetSelectionGroups().ClearSelection();
    DeselectTeam();
    if (show && IsFullOverviewOpen()) return;
    ShowBattlePanel(kPanelRoster, show);
}

void SetBattlePhase(uint8_t flag) { CurrentBattleUnits().battle.battlePhase = flag != 0; }

// --- selected team and pointed soldier ------------------------------------------------------

BattleTeam* GetSelectedTeam() { return gScreen.selected; }
BattleSoldier* GetPointedSoldier() { return gScreen.pointed; }
void SetPointedSoldier(BattleSoldier* soldier) { gScreen.pointed = soldier; }

void SelectTeam(BattleTeam* team) {
    // A null team or one of the other side is ignored, and the present selection stays. Use
    // DeselectTeam to clear it.
    if (team == nullptr || team->side != CurrentBattleUnits().battle.localSide) return;
    if (ViewIsNetworkJoiner()) ViewNet().SendSelectedTeam(team->side, team->id);
    // Takes the marks off the old team's sprites while gScreen.selected still points to it.
    // Setting the new team first would leave the old sprites marked.
    DeselectTeam();
    gScreen.selected = team;
    // A team of vehicles alone is marked on its vehicle sprite, other teams on the sprites of
    // their members.
    if (IsVehicleOnlyTeam(*team)) {
        MarkTeamVehicleSprite(*team);
    } else {
        ForEachMemberSprite(*team, [](BattleSoldier&, SpriteObject& sprite) { sprite.flags |= kSpriteFlagMarked; });
    }
    if (IsRosterShown()) UpdateRosterRows(true);
    if (GetSettingBool(kSetSoldierMon)) LayoutSoldierMonitor();
}

void DeselectTeam() {
    // With no team selected the vehicle marks are still cleared, but the soldier monitor area is
    // left alone.
    if (gScreen.selected == nullptr) {
        ClearVehicleSpriteMarks();
        return;
    }
    // Needs the pointer, so it stands before the line that nulls it.
    ClearTeamMarks(*gScreen.selected);
    gScreen.selected = nullptr;
    ClearSoldierMonitorArea();
}

int GetTeamMarkerTile(const BattleTeam* team, int* tile, int* element, int index) {
    // Answers for team classes 12, 38 and 39 and marker indexes 0 to 2. On success the result is
    // 87, `tile` gets the stored entry and `element` gets 5; either pointer may be null. On -1
    // neither is written.
    if (team == nullptr || index < 0 || index > 2) return -1;
    const int c = team->teamClass;
    if (c != 12 && c != 38 && c != 39) return -1;
    const int16_t entry = team->markerTiles[index];
    if (entry == -1) return -1;
    if (tile != nullptr) *tile = entry;
    if (element != nullptr) *element = 5;
    return 87;
}

// --- the frame ------------------------------------------------------------------------------

void UpdateBattleScene() {
    // The update half of DrawBattleScreen, for a frame that is not painted.
    BeginViewFrame();
    UpdateScene();
}

void DrawBattleScreen() {
    // The inset map is drawn whole after the scene (step 6): the frame is
    // rebuilt every time, so a picture under the scene would be covered.
    // The frame clock is read once here: effects, aircraft and the text log
    // run on it.
    BeginViewFrame();
    // Brings the scene up to date before it is drawn; the painting order after it decides what
    // covers what.
    UpdateScene();
    DrawScene();
    DrawViewOverlaysUnderPanels();
    DrawHud(true, true);
    if (InsetMapPanel* inset = TheInsetMap()) inset->Draw(true);
    if (gRoster != nullptr && gRoster->visible != 0) UpdateAndDrawRoster(true, true);
    // Like the roster, the monitor is drawn only while the overview map is
    // closed (it lay over the map's right-hand side).
    if (GetSettingBool(kSetSoldierMon) && !IsFullOverviewOpen()) DrawSoldierMonitor(true);
    TrackPointerMode();
    DrawPopupAndBanner();
}

// Works in two stages. The calls down to PointedTeamLabel run in both display modes and prepare
// the marks, labels and overlay items. After them either the overview branch draws just the
// effects, or the normal branch paints the map with the lower overlay pass, effects, shading and
// the upper pass, in that order.
void DrawScene() {
    constexpr int kLayer = 0;
    UpdateDecorationsInView();
    GetSelectionGroups().Refresh();
    UpdatePointedUnit();
    RefreshVictoryFlags(GameStateHolder::Current());
    DrawTeamTargetMarks();
    DrawEnemyLastSeenMarks();
    UpdateRoofStates();
    DrawAllSoldierMarks();
    DrawOrderMarkers();
    DrawVehicleMarks();
    AddTeamIndicators();
    for (const MovingObject* m = FirstActiveMovingObject(); m != nullptr; m = m->next) AddMovingLineItem(*m);
    if (ViewLessonRunning()) AddLessonHighlights();
    if (EffectManager* effects = BattleEffects()) effects->DrawFlyingObjects();
    AddAircraftPassItems();
    PointedTeamLabel();
    if (ViewOverviewOpen()) {
        if (EffectManager* effects = BattleEffects()) effects->DrawAll(ViewBattleClock(), false);
    } else {
        GraphicsPort* screen = GetScreenPort();
        if (screen != nullptr) SetCurrentPort(screen);
        DrawMapTiles();
        DrawRemovedRoofs();
        DrawShownRoofs();
        DecorationsToOverlay();
        ViewDrawBridgeStates();
        DrawOverlayLowerPass(kLayer);
        if (EffectManager* effects = BattleEffects()) effects->DrawAll(ViewBattleClock());
        const ViewState& view = GetViewState();
        // The sector shading shows outside the battle phase and also on the begin-battle screen,
        // whatever the phase flag says there.
        if (!CurrentBattleUnits().battle.battlePhase || GetScreenMode() == kScreenModeBeginBattle)
            DrawSectorShading(screen, view.mapRect, &view.viewMap);
        DrawTeamRangeCircles();
        const int light = LightCondition();
        // Weather codes 6 and 7 draw the light sources. Code 4 shades the whole view unless the
        // hide-fog setting is on, with level 2 until the battle clock has passed 0 and level 0
        // from then on. Other codes add nothing.
        if (light == 6 || light == 7) {
            DrawLightSources(CurrentLightSources(), light, view.viewMap.left, view.viewMap.top, screen);
        } else if (light == 4 && !IsHideFogOn()) {
            ShadeView(screen, view.viewScreen, ViewBattleClock() > 0 ? 0 : 2);
        }
        GetSelectionGroups().DrawMarks();
        if (GetSettingBool(kSetSoldierMon) && gScreen.selected != nullptr) RefreshSoldierMonitor();
        DrawOverlayUpperPass(kLayer);
    }
    if (BridgePanel* bridge = TheBridgePanel()) bridge->Draw(GetScreenPort());
    // Stands outside both branches, so items added while the overview is open, where no overlay
    // pass runs, are not carried into the next frame.
    ResetOverlayList();
}

void BattleUiFrameStep() {
    int x = 0, y = 0;
    GetCursorClientPos(&x, &y);
    if (GetPointerMode() == 0) SelectCursor(0);
    UpdateAndDrawRoster(false, false);
    DrawHud(false, false);
    const int side = LocalSide();
    // The warnings need the battle phase and a valid local side, as `side` indexes the arrays
    // below and -1 would read outside them.
    if (CurrentBattleUnits().battle.battlePhase && side >= 0) {
        const BattleState& state = CurrentBattleState();
        const int v = CurrentBattleUnits().sides[side].moraleBaseline;
        const int s = state.session.moraleAtLoad;
        const int t1 = state.tick.moraleHalf[side];
        const int t2 = state.tick.moraleThird[side];
        BattleWarnings& w = gScreen.warnings;
        // Each limit is a stored figure plus a tenth of the morale at load, in whole numbers. With
        // s = 95, t1 = 50 and t2 = 30 the limits are 59 and 39: morale 45 gives the first warning,
        // 35 the second.
        if (v < t2 + s / 10) {
            if (w.second == 0) {
                if (gScreen.firstFrameDone) GiveWarning(side, '$', 19587);
                // Marks the first warning as given too, so morale climbing back from 35 to 45 does
                // not bring the milder one afterwards.
                w.first = 1;
                w.second = 1;
            }
        } else if (v < t1 + s / 10 && w.first == 0) {
            // On the first frame the flags are set without sound or text, so a battle that starts
            // with low morale does not open with a warning.
            if (gScreen.firstFrameDone) GiveWarning(side, '#', 19588);
            w.first = 1;
        }
    }
    gScreen.firstFrameDone = true;
}

void ForgetFallenPointedSoldier() {
    // Health values up to 2 keep the pointer and 3 or more drop it, so in this test the higher
    // number is the worse state.
    if (gScreen.pointed != nullptr && gScreen.pointed->health > 2) gScreen.pointed = nullptr;
}

BattleWarnings& GetBattleWarnings() { return gScreen.warnings; }
bool IsFirstUiFrameDone() { return gScreen.firstFrameDone; }

// --- scrolling ------------------------------------------------------------------------------

ScrollState& GetScrollState() { return gScreen.scroll; }

int ScrollSpeed(int row, int step) {
    // A row outside the table falls back to the fastest row and the step is clamped: row 5 with
    // step 12 reads row 2, column 9, which is 32.
    if (row < 0 || row > 2) row = 2;
    step = std::clamp(step, 0, kMaxEdgeStep);
    return kScrollSpeeds[row][step];
}

// Returns a letter for ScrollDirectionSteps, or 0 away from the border or without window focus. On
// a screen of 800 by 600 the inner rectangle runs from 8 to 792 and 8 to 592, and its limits count
// as border: the point (792, 592) gives 'c', right and down. Bottom and top are tested first so
// that corners become diagonals.
int GetEdgeScrollDirection() {
    if (!HasWindowFocus()) return 0;
    int x = 0, y = 0;
    GetCursorClientPos(&x, &y);
    const Rect& s = GetViewState().screen;
    const Rect inner{s.left + kEdgeInset, s.top + kEdgeInset, s.right - kEdgeInset, s.bottom - kEdgeInset};
    const bool left = x <= inner.left, right = x >= inner.right;
    const bool up = y <= inner.top, down = y >= inner.bottom;
    if (down) return left ? 'a' : right ? 'c' : 'b';
    if (up) return left ? 'g' : right ? 'i' : 'h';
    if (left) return 'd';
    if (right) return 'f';
    return 0;
}

void ScrollViewInDirection(int code) {
    int dx = 0, dy = 0;
    if (!ScrollDirectionSteps(code, &dx, &dy)) return;
    const ViewState& view = GetViewState();
    const Rect& v = view.viewMap;
    // Each axis is stopped by itself where the view already touches the map's edge, so a diagonal
    // slides along it: 'a' at the left edge still scrolls down.
    if ((dx < 0 && v.left <= 0) || (dx > 0 && v.right >= view.mapWidth)) dx = 0;
    if ((dy < 0 && v.top <= 0) || (dy > 0 && v.bottom >= view.mapHeight)) dy = 0;
    if (dx == 0 && dy == 0) return;
    const int speed = ScrollSpeed(GetSettingInt(kSetScroll), gScreen.scroll.step);
    ScrollView(dx * speed, dy * speed);
}

void ScrollViewAtScreenEdge() {
    if (IsPopupOpen() || IsFullOverviewOpen()) return;
    // While the battle frame clock is inside a pass the view is not moved from here.
    if (const BattleFrameClock* clock = GetBattleFrameClock(); clock != nullptr && clock->inPass != 0) return;
    const int direction = GetEdgeScrollDirection();
    // Leaves the scroll state alone, so a pointer that returns to the same border within 500 ms
    // goes on at its former speed.
    if (direction == 0) return;
    ScrollState& s = gScreen.scroll;
    const uint32_t now = ViewSystemTimeMs();
    // A new direction or a long gap starts at the slowest column; otherwise the step grows by at
    // most one per 20 ms up to column 9. The unsigned differences stay right when the millisecond
    // counter wraps round.
    if (direction != s.lastDirection || now - s.lastTime >= kEdgeRestartMs) {
        s.step = 0;
    } else if (now - s.lastIncrease >= kEdgeStepMs) {
        s.step = std::min(s.step + 1, kMaxEdgeStep);
        s.lastIncrease = now;
    }
    ScrollViewInDirection(direction);
    s.lastDirection = direction;
    s.lastTime = now;
}

void ScrollViewByKey(uint32_t key) {
    if (key < 33 || key > 40) return;
    if (GetScreenMode() != kScreenModeBattle) return;
    if (IsStatusBannerVisible() || IsFullOverviewOpen()) return;
    ScrollState& s = gScreen.scroll;
    // A key that differs from the last one starts at step 1, not 0, and repeats climb to step 4.
    // With scroll setting 2 four presses in a row move by 2, 4, 8 and 16. The step is the one edge
    // scrolling uses as well.
    s.step = key == s.lastKey ? std::min(s.step + 1, kMaxKeyStep) : 1;
    ScrollViewInDirection(static_cast<int>(key));
    s.lastKey = key;
}

// --- drawing helpers ------------------------------------------------------------------------

int RangeCircleColour(int rank) {
    // Ranks outside 0 to 3, negative ones included, get the last colour.
    if (rank == 0 || rank == 1) return 255;
    if (rank == 2) return 24;
    if (rank == 3) return 56;
    return 88;
}

void DrawTeamRangeCircles() {
    // The circles show while Space is held, but not while chat, a popup or a banner is open, nor
    // without window focus.
    if (!HasWindowFocus() || !IsSpaceDown() || IsChatInputOpen() || IsPopupOpen() || IsStatusBannerVisible()) return;
    const int side = LocalSide();
    if (side < 0) return;
    GraphicsPort* screen = GetScreenPort();
    if (screen == nullptr) return;
    SetCurrentPort(screen);
    const ViewState& view = GetViewState();
    const bool overview = ViewOverviewOpen();
    const OverviewPanel* panel = overview ? TheOverviewPanel() : nullptr;
    const double scale = panel != nullptr ? panel->Scale() : 1.0;
    const Rect clip = view.viewScreen;
    const bool dc = BeginPortDC();
    SetPenSize(1, 1);
    for (int i = 0; i < TeamsInUse(side); ++i) {
        const BattleTeam& team = TeamAt(side, i);
        if (!IsTeamInPlay(team)) continue;
        // Read as a signed byte, so a stored 255 counts as rank -1.
        const int rank = static_cast<int8_t>(team.commandingRank);
        int radius = 8 * CommandRangeByRank(rank);
        // On the overview the radius shrinks with the map: 80 at a scale of 0.25 becomes 20.
        // Circles no more than one pixel across are skipped.
        if (overview) radius = static_cast<int>(radius * scale);
        if (2 * radius <= 1) continue;
        int x = 0, y = 0;
        TileElementToPoint(team.tile, team.element, &x, &y);
        // Outside the overview, circles whose bounding square misses the view are left out before
        // any drawing.
        if (!overview) {
            const Rect& v = view.viewMap;
            if (x + radius < v.left || x - radius >= v.right || y + radius < v.top || y - radius >= v.bottom) continue;
        }
        ViewPoint p;
        MapToScreen(x, y, &p);
        SetForeColorIndex(RangeCircleColour(rank));
        FrameCircle(p.x, p.y, radius, &clip);
    }
    // The drawing context is ended here just when this method's own BeginPortDC reported success.
    if (dc) EndPortDC();
}

bool IsHideFogOn() { return GetSettingBool(kSetHideFog); }

// --- colour helpers -------------------------------------------------------------------------

int StatusLevelColourIndex(int level, int* colour) {
    // Colour for levels outside 0 to 10; the result is also written to `colour` unless that is
    // null.
    int c = 6;
    if (level >= 0 && level <= 1) c = 255;
    else if (level >= 2 && level <= 3) c = 24;
    else if (level >= 4 && level <= 6) c = 56;
    else if (level >= 7 && level <= 10) c = 88;
    if (colour != nullptr) *colour = c;
    return c;
}

int TraitLevel(int value) { return static_cast<int8_t>(TraitValueToLevel(value)); }

int RowChecksum(const int32_t* values, int n) {
    // A null row and a count of 0 or less both give 0.
    if (values == nullptr) return 0;
    int sum = 0;
    for (int i = 0; i < n; ++i) sum += values[i];
    return sum;
}

// --- centring -------------------------------------------------------------------------------

void CentreViewOnPoint(int tile, int element) {
    int x = 0, y = 0;
    TileElementToPoint(tile, element, &x, &y);
    ViewState& view = GetViewState();
    const Rect old = view.viewMap;
    const int w = RectWidth(old), h = RectHeight(old);
    // Snaps the view's corner to a grid of 64: x = 1000 with a view 640 wide gives (1000 - 320) /
    // 64 = 10, so left is 640. The clamping below may leave the grid again: on a map 1000 wide
    // left becomes 360.
    int left = 64 * ((x - w / 2) / 64);
    int top = 64 * ((y - h / 2) / 64);
    int right = left + w, bottom = top + h;
    // A view wider than the map is cut down to the map's width; otherwise it keeps its width and
    // is pushed back inside. The height is handled the same way.
    if (w > view.mapWidth) {
        left = 0;
        right = view.mapWidth;
    } else {
        if (left < 0) left = 0;
        if (left + w > view.mapWidth) left = view.mapWidth - w;
        right = left + w;
    }
    if (h > view.mapHeight) {
        top = 0;
        bottom = view.mapHeight;
    } else {
        if (top < 0) top = 0;
        if (top + h > view.mapHeight) top = view.mapHeight - h;
        bottom = top + h;
    }
    view.viewMap = Rect{left, top, right, bottom};
    if (SoundListener* listener = GetSoundListener()) listener->SetView(&view.viewMap);
    // Compared with the rectangle saved at the top, so centring on the place already shown leaves
    // the partial redraw state as it was.
    if (view.viewMap.left != old.left || view.viewMap.top != old.top || view.viewMap.right != old.right ||
        view.viewMap.bottom != old.bottom) {
        BattleViewRedrawState& redraw = GetBattleViewRedrawState();
        redraw.partial = 0;
        redraw.dirtyCount = 0;
    }
}

void CentreViewOnTeam(const BattleTeam* team) {
    if (team != nullptr) CentreViewOnPoint(team->tile, team->element);
}

bool GetTeamCentre(const BattleTeam* team, ViewPoint* out) {
    if (team == nullptr) return false;
    // The vehicle's sprite position stands for the whole team. A vehicle team without that sprite
    // goes on to its members.
    if (IsVehicleTeam(*team)) {
        if (const SpriteObject* sprite = GetVehicleSprite(TeamVehicleIndex(*team), team->side)) {
            if (out != nullptr) *out = ViewPoint{sprite->x, sprite->y};
            return true;
        }
    }
    // Averages the active soldiers shown to the player, in whole numbers: x values of 100, 110 and
    // 121 give 110. The wide sums keep the additions from overflowing.
    long long sx = 0, sy = 0, n = 0;
    ForEachMemberSprite(*team, [&](BattleSoldier& s, SpriteObject& sprite) {
        if (!IsSoldierActive(s) || !IsSoldierShownToPlayer(&s)) return;
        sx += sprite.x;
        sy += sprite.y;
        ++n;
    });
    // With nobody active and shown, the inactive members are averaged instead. Active soldiers
    // that are not shown count in neither pass, so a team made up of them gives false and leaves
    // `out` unwritten.
    if (n == 0) {
        ForEachMemberSprite(*team, [&](BattleSoldier& s, SpriteObject& sprite) {
            if (IsSoldierActive(s)) return;
            sx += sprite.x;
            sy += sprite.y;
            ++n;
        });
    }
    if (n == 0) return false;
    if (out != nullptr) *out = ViewPoint{static_cast<int32_t>(sx / n), static_cast<int32_t>(sy / n)};
    return true;
}

// --- presses --------------------------------------------------------------------------------

bool RouteBattleMouseDown(const InputEvent& event) {
    // Returns true when something took the press. A visible banner refuses it outright, while a
    // blocking popup uses it up to close itself, so neither lets it reach the map.
    if (IsStatusBannerVisible()) return false;
    if (PopupBlocksInput()) {
        DismissPopupOnClick(&event);
        return true;
    }
    const int x = event.x, y = event.y;
    const uint16_t modifiers = event.modifiers;
    // A press outside the view cancels the active pointer mode as Escape
    // does, then goes on to the panels.
    if (GetPointerMode() != kPointerNone && !Contains(GetViewState().viewScreen, x, y)) OnPointerModeKey(27);
    if (BridgePanel* bridge = TheBridgePanel(); bridge != nullptr && bridge->OnClick(x, y, modifiers)) return true;
    if (gScreen.records) {
        // Goes through the records in table order, and the first panel that takes the press ends
        // the search. The view and monitor kinds fall to default: their presses are dealt with in
        // OnMapClick, after the panels on top have declined.
        for (BattlePanel& panel : *gScreen.records) {
            if (panel.inUse == 0 || panel.visible == 0) continue;
            bool taken = false;
            switch (panel.kind) {
                case kPanelHud: taken = HudBarHit(x, y, modifiers); break;
                case kPanelRoster: taken = OnRosterClick(x, y, modifiers); break;
                case kPanelMessages:
                    taken = OnMessageLogPanelClick(panel.gadgets, panel.outer, x, y, modifiers);
                    break;
                default: break;
            }
            if (taken) return true;
        }
    }
    if (Contains(GetViewState().viewScreen, x, y)) return OnMapClick(x, y, modifiers);
    return false;
}

void OnBattleMouseDown(InputEvent* event) {
    if (event != nullptr) RouteBattleMouseDown(*event);
}

void OnBattleMouseUp(InputEvent* event) {
    if (event != nullptr) OnPointerModeRelease(event->x, event->y, event->modifiers);
}

bool OnMapClick(int x, int y, uint16_t modifiers) {
    // Read before the handling starts, so a pending press or grab scroll is timed from the press
    // itself.
    const uint32_t time = GetTimeMs();
    if (LessonOnClick(x, y)) return true;
    if (GetPointerMode() != kPointerNone && OnPointerModeClick(x, y, modifiers)) return true;
    // The full overview swallows the press even when there is no panel object, so nothing on the
    // hidden map is hit.
    if (IsFullOverviewOpen()) {
        if (OverviewPanel* overview = TheOverviewPanel()) overview->OnClick(x, y, modifiers);
        return true;
    }
    if (InsetMapPanel* inset = TheInsetMap(); inset != nullptr && inset->OnClick(x, y, modifiers)) return true;
    // A right press on the soldier monitor: a pending press (its drag).
    if (OnSoldierMonitorPress(x, y, modifiers)) {
        BeginPendingPress(x, y, modifiers, time, nullptr, nullptr);
        return true;
    }
    SelectionGroups& selection = GetSelectionGroups();
    if (OrderNode* order = FindOrderMarkerAt(x, y)) {
        // In game kind 4 a press on an order marker is used up without effect except in a lesson
        // step that asks for it.
        if (CurrentBattleState().gameKind == 4 && !IsLessonMarkerStep()) return true;
        // A marker of a team outside the selection clears the selection before the click is
        // handled; a marker of a selected team keeps the group.
        if (!selection.IsSelected(order->team)) selection.ClearSelection();
        OnOrderMarkerClick(order, x, y, modifiers);
        return true;
    }
    SpriteObject* sprite = nullptr;
    PickSpriteAt(x, y, &sprite);
    if (BattleTeam* team = TeamOfSprite(sprite)) {
        // ClickTeam sees the press first and can end it by returning false. A team of the other
        // side gets no further than this, so no orders start from it.
        if (!selection.ClickTeam(team, modifiers, false)) return true;
        if (team->side != CurrentBattleUnits().battle.localSide) return true;
        // A sprite without a soldier leaves the pointed soldier as it was.
        if (sprite->soldier != nullptr) SetPointedSoldier(sprite->soldier);
        OnTeamClick(team, sprite, x, y, modifiers);
        return true;
    }
    // Reached when the press hit no lesson, panel, marker or team: bare ground drops the pointed
    // soldier, the selected team and the selection groups.
    SetPointedSoldier(nullptr);
    DeselectTeam();
    selection.ClearSelection();
    // The masked test wants Shift without the right button or a release: Shift with the right
    // button leaves two bits set, fails the comparison and becomes a pending press. The pointer
    // mode is asked again because OnPointerModeClick may have declined the press with a mode still
    // active.
    if ((modifiers & (kModShift | kModRightButton | kModRelease)) == kModShift && GetPointerMode() == kPointerNone) {
        BeginGrabScroll(x, y, modifiers, time);
    } else {
        BeginPendingPress(x, y, modifiers, time, nullptr, nullptr);
    }
    return true;
}
