#include "battle/view/BattleViewSteps.h"

#include <algorithm>

#include "battle/map/BattleMap.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/BattleNotices.h"
#include "battle/units/TeamRules.h"
#include "battle/sim/BattleSetup.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/BattleTick.h"
#include "battle/view/Aircraft.h"
#include "battle/view/AnimationRules.h"
#include "battle/view/BattleScreen.h"
#include "battle/view/BattleView.h"
#include "battle/view/BridgePanel.h"
#include "battle/view/Decorations.h"
#include "battle/view/EffectManager.h"
#include "battle/view/FacingMarkers.h"
#include "battle/view/Hud.h"
#include "battle/view/InsetMap.h"
#include "battle/view/MapPictures.h"
#include "battle/view/MessageLog.h"
#include "battle/view/OverviewPanel.h"
#include "battle/view/Picking.h"
#include "battle/view/PanelBitmap.h"
#include "battle/view/Roofs.h"
#include "battle/view/Roster.h"
#include "battle/view/Selection.h"
#include "battle/view/SoldierMonitor.h"
#include "battle/view/SoldierSprites.h"
#include "battle/view/VehicleMarks.h"
#include "battle/view/VehicleSprites.h"
#include "battle/view/ViewState.h"
#include "battle/view/Wrecks.h"
#include "battle/view/controls/OrderEntry.h"
#include "state/CampaignRules.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "core/Archive.h"
#include "core/FileLayer.h"
#include "data/DataTables.h"
#include "data/Nations.h"
#include "gfx/Direct3D.h"
#include "gfx/SpriteSet.h"
#include "gfx/TexturePicture.h"
#include "gfx/VehicleSpriteSetNames.h"
#include "core/ResourceLibrary.h"
#include "core/Settings.h"
#include "core/SystemInfo.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "rules/BattleFrameClock.h"
#include "rules/GameRandom.h"
#include "sound/SoundThread.h"
#include "ui/GadgetBank.h"
#include "ui/MessageBoxes.h"
#include "ui/PointerMode.h"
#include "ui/Popups.h"
#include "ui/ScreenManager.h"
#include "ui/StatusBanner.h"

void LoadBattleUnitGraphics() {
    InitSpriteTextureSet();
    LoadSoldierAndTerrainSprites(&GetSpriteBank());
    // The unit texture cache: texture pictures (wrecks, aircraft) by id.
    InitUnitTextureCache();
    // The soldiers' uniform remaps, a block of sets per nation (from the
    // game's data folder; none without one).
    if (AreGameFoldersReady()) LoadUniformColours(gNations.count);
}

void FreeBattleUnitGraphics() {
    // The vehicle shadow sets loaded for the battle (slots 10 and up), then
    // the soldier and terrain sets.
    for (int i = 0; i < kVehicleSpriteSetSlots; ++i)
        if (VehicleSpriteSetName(i)[0] != '\0') FreeSpriteBankSlot(&GetSpriteBank(), kFirstVehicleSpriteSet + i);
    ResetVehicleSpriteSetNames();
    FreeSpriteBankSlot(&GetSpriteBank(), 3);
    FreeSpriteBankSlot(&GetSpriteBank(), 0);
    FreeSpriteTextureSet();
    ReleaseUnitTextureCache();
}

std::string BattleMapFileName(const GameState* gs) {
    const char* file = gs != nullptr ? CampaignMapName(gs->battle.mapIndex) : nullptr;
    return file != nullptr ? file : "";
}

void LoadBattleMapPicture(const std::string& mapFile) {
    const BattleMap& map = CurrentBattleMap();
    if (!LoadBattleMapImage(mapFile)) SetViewMapSize(map.width * kTilePixels, map.height * kTilePixels);
}

void PlaceBattleDecorations(const GameState* gs) {
    PlaceVictoryFlags(gs);
    AddElementOverlayEntries();
    ProcessDueMapDamage();
}

void MakeBattleUnitSprites() {
    LoadBattleVehicleShadowSets(false);
    CreateSoldierSprites();
    CreateVehicleSprites();
    // The vehicle sprites leave out the aircraft: each side's air-support
    // vehicle gets its aircraft object for the strikes' passes.
    for (int side = 0; side < kSides; ++side) {
        const auto& units = CurrentBattleUnits().sides[side];
        for (const BattleVehicle& v : units.vehicles) {
            const int type = v.data.vehicleType;
            if (type >= 0 && type < VehicleTypeCount() && VehicleTypeAt(type).vehicleClass == 6) CreateAircraft(v, side);
        }
    }
    AddSetupWrecks(CurrentBattleState().setup);
    DrawWrecks();
}

int ApplyBattleDisplaySettings(GameState* gs) {
    int w = 0, h = 0;
    if (!MapAboutToBeFoughtSize(gs, &w, &h)) w = h = 0;
    return ::ApplyDisplaySettings(w, h);
}

void FreeBattleViewParts() {
    EndBattleEffects();
    FreeAircraft();
    TheWreckList().Clear();
    FreeRoofs();
    map_pictures::FreeBattleMapTiles();
    ShutdownBattleView();
}

// The view exists only over a drawing device: without one (a headless run,
// a test that installs the start-up's hooks) every step and event is left out.
namespace {
bool ViewShown() { return IsDirect3DReady(); }
// Sound 54: a ricochet.
constexpr int kRicochetSound = 54;
// Fortification pictures: terrain sprite set 3, drawn under the units.
constexpr int kTerrainSpriteSet = 3;
constexpr int kFortificationDrawDepth = -5;
// "The battle's result could not be saved ..."
constexpr int kConclusionNotSavedString = 31484;

// The nation whose voice a team speaks in: its team type's (0 without one).
int TeamVoiceNation(const BattleTeam* team) {
    if (team == nullptr || team->data.teamType < 0 || team->data.teamType >= TeamTypeCount(team->side)) return 0;
    return TeamTypeAt(team->side, team->data.teamType).nation;
}
}  // namespace

void BattleViewEvents::ShowMapDamage(const MapDamageSlot& copy, int impactKind, bool marksOnly) {
    if (!ViewShown()) return;
    GameRandomDrawBan ban;
    QueueMapDamage(copy, impactKind, marksOnly);
}

void BattleViewEvents::NotifyFireEffect(int fire, int x, int y) {
    if (!ViewShown()) return;
    GameRandomDrawBan ban;
    SpawnFireEffect(fire, x, y);
}

void BattleViewEvents::NotifySoldierActionChanged(const BattleSoldier& soldier, int32_t clock, int slot) {
    if (!ViewShown()) return;
    GameRandomDrawBan ban;
    UpdateSoldierSprite(soldier.id, soldier.side, clock, slot);
}

void BattleViewEvents::ShowSoldierCasualty(const BattleSoldier& soldier, int previousHealth, int32_t clock,
                                           int notice) {
    if (!ViewShown()) return;
    GameRandomDrawBan ban;
    PlaySoldierHitAnimation(soldier, previousHealth, clock, notice);
}

void BattleViewEvents::NotifyVehicleState(const BattleVehicle& vehicle, int, int, int hitKind) {
    if (!ViewShown() || hitKind < 0) return;
    GameRandomDrawBan ban;
    SpawnVehicleHitEffect(vehicle, hitKind);
}

void BattleViewEvents::LogVehicleDamage(const BattleVehicle& vehicle, int damage) {
    if (!ViewShown()) return;
    GameRandomDrawBan ban;
    ::LogVehicleDamage(vehicle, damage);
}

void BattleViewEvents::RadioMessage(const BattleTeam& team, const BattleText& text, int kind, int cue) {
    GameRandomDrawBan ban;
    if (ViewShown()) LogTeamRadioMessage(team, FormatBattleText(text).c_str(), kind);
    PlayVoiceCue(cue, team);
}

// The sounds go to the sound layer with or without a view: without a sound
// thread nothing plays, and a host still relays the unit sounds.
void BattleViewEvents::PlayVoiceSample(const BattleTeam& team, int, int sample) {
    GameRandomDrawBan ban;
    int x = 0, y = 0;
    TileElementToPoint(team.tile, team.element, &x, &y);
    PlayUnitSoundAt(sample, team.side, TeamVoiceNation(&team), x, y);
}

void BattleViewEvents::PlaySoundAtElement(int sound, int tile, int element) {
    if (!IsTileOnMap(tile)) return;
    GameRandomDrawBan ban;
    int x = 0, y = 0;
    TileElementToPoint(tile, element, &x, &y);
    PlaySoundFromPoint(sound, x, y);
}

void BattleViewEvents::PlaySoundAtTileElement(int tile, int element) { PlaySoundAtElement(kRicochetSound, tile, element); }

void BattleViewEvents::YieldBattleFrame() {
    const GameState* gs = GameStateHolder::Current();
    if (ViewShown() && gs != nullptr && gs->battleStatus == kResultRunning) ::YieldBattleFrame();
}

void BattleViewEvents::BattleLogMessage(const BattleTeam& team, const BattleText& text, int kind) {
    if (!ViewShown()) return;
    GameRandomDrawBan ban;
    AddTeamLogMessage(team, FormatBattleText(text).c_str(), kind);
}

void BattleViewEvents::RedrawTileMarker(int tile) {
    if (!ViewShown()) return;
    RedrawOverviewTileMarker(tile);
}

// --- the unit rules' picture refreshes ------------------------------------------------------

int BattleUnitViewHooks::UpdateTeamAfterMove(BattleTeam& team, int tile, int element) {
    return ::UpdateTeamAfterMove(&team, tile, element);
}

void BattleUnitViewHooks::RefreshVehicleSprite(const BattleTeam& team) {
    if (!ViewShown()) return;
    GameRandomDrawBan ban;
    ::RefreshVehicleSprite(team);
}

void BattleUnitViewHooks::RefreshTeamSoldierSprites(const BattleTeam& team) {
    if (!ViewShown()) return;
    GameRandomDrawBan ban;
    ::RefreshTeamSoldierSprites(team);
}

void BattleUnitViewHooks::RefreshVehicleHeadings(const BattleTeam& team) {
    if (!ViewShown()) return;
    GameRandomDrawBan ban;
    ::RefreshVehicleHeadings(team);
}

// The sprite is made again from the team's state (carried: limbered), so
// the flag the rules pass is not needed here.
void BattleUnitViewHooks::RebuildLimberedVehicleSprite(const BattleTeam& team, bool) {
    if (!ViewShown()) return;
    GameRandomDrawBan ban;
    ::RebuildLimberedVehicleSprite(team);
}

void BattleUnitViewHooks::UpdatePointedUnit() {
    if (!ViewShown()) return;
    GameRandomDrawBan ban;
    ::UpdatePointedUnit();
}

void BattleUnitViewHooks::AddFortificationDrawEntry(int kind, int variant, int tile, int element, int direction) {
    if (!ViewShown() || !IsTileOnMap(tile)) return;
    int x = 0, y = 0;
    TileElementToPoint(tile, element, &x, &y);
    AddDrawEntry(kTerrainSpriteSet, FortificationPictureIndex(kind, variant, direction), kFortificationDrawDepth, x, y);
}

void BattleUnitSounds::PlayUnitSoundAt(int sound, int side, int nation, int x, int y) {
    ::PlayUnitSoundAt(sound, side, nation, x, y);
}

// --- the game's steps ---------------------------------------------------------------------

namespace {
BattleFrameSteps gFrameSteps;
}  // namespace

void SetBattleFrameSteps(BattleFrameSteps steps) { gFrameSteps = std::move(steps); }
const BattleFrameSteps& InstalledBattleFrameSteps() { return gFrameSteps; }

void BattleViewSteps::BeginLoading() {
    // The selection and groups start empty with every battle.
    GetSelectionGroups().Free();
    if (!ViewShown()) return;
    // The battle's six archives stay open until its teardown (the game's
    // folders hold them; a process without them opens none).
    if (AreGameFoldersReady()) {
        OpenArchives();
        archivesOpen_ = true;
        // The battle's gadget bank replaces the front end's until the teardown.
        battleBank_ = LoadGadgetBank(kBattleGadgetBank);
    }
    // The game seeds the view's generator from the clock; it never feeds the simulation.
    TheViewRandom().Seed(static_cast<uint32_t>(PlatformUptimeMs()));
}

void BattleViewSteps::LoadUnitGraphics() {
    if (unitGraphics_) FreeBattleUnitGraphics();
    unitGraphics_ = false;
    if (!ViewShown()) return;
    LoadBattleUnitGraphics();
    unitGraphics_ = true;
}

void BattleViewSteps::LoadMapPicture() {
    if (!ViewShown()) return;
    // The pools first: the set-up's map damage is queued while the battle is prepared.
    InitBattleView();
    viewMade_ = true;
    LoadBattleMapPicture(BattleMapFileName(GameStateHolder::Current()));
}

void BattleViewSteps::PrepareBattleView() {
    if (!ViewShown()) return;
    const GameState* gs = GameStateHolder::Current();
    LoadRoofs(BattleMapFileName(gs));
    LoadAnimationRules();
    PlaceBattleDecorations(gs);
    MakeBattleUnitSprites();
}

void BattleViewSteps::ShowBanner(int stringId) {
    if (!ViewShown()) return;
    ShowStatusBanner(GetStringRef(stringId));
    RenderFrame();
}

void MakeBattleScreenPanels(bool bridgePanel, int panelSide, bool panelLocal) {
    ResetLogSequence();
    InitBattlePanels();
    // Over the view's screen rectangle, which the panels just set; the chat line closed.
    InitTextLog();
    MakeInsetMap();
    MakeBridgePanelView(bridgePanel, panelSide, panelLocal);
    BuildRosterRows();
    InitSoldierMonitor();
    MakeOverviewPanel();
    BuildHudButtons();
    MakeFacingMarkers();
    MakeOrderMarkerBitmaps();
    CreateOrderMenuList();
}

void FreeBattleOwnPanels() {
    FreeInsetMap();
    FreeBridgePanelView();
    FreeOverviewPanel();
    FreeFacingMarkers();
    FreeOrderMarkerBitmaps();
    FreeOrderMenuList();
    ResetOrderEntry();
}

void FreeBattleScreenPanels() {
    FreeRosterRows();
    FreeSoldierMonitor();
    FreeBattlePanels();
    FreeMessageLog();
    OpenChatLine(false);
    FreeTextLog();
}

// The view's pools and the map's size exist by now.
void BattleViewSteps::BuildBattlePanels(bool bridgePanel, int panelSide, bool panelLocal) {
    if (!ViewShown()) return;
    MakeBattleScreenPanels(bridgePanel, panelSide, panelLocal);
    panelsMade_ = true;
}

void BattleViewSteps::CreateEffects() {
    if (!ViewShown()) return;
    if (AreGameFoldersReady()) StartBattleEffects();
    SetRosterExpanded(GetSettingBool(kSetExpanded));
}

// The mean of the local side's teams' tile centres, as a tile and element,
// with the battle screen's centring (whole tiles, inside the map).
void BattleViewSteps::CenterViewOnOwnTeams() {
    if (!ViewShown()) return;
    int32_t x = 0, y = 0;
    ViewTeamsCentre(CurrentBattleUnits().battle.localSide, &x, &y);
    const BattleMap& map = CurrentBattleMap();
    if (map.width <= 0 || map.height <= 0) return;
    const int column = std::clamp(x / kTilePixels, 0, map.width - 1);
    const int row = std::clamp(y / kTilePixels, 0, map.height - 1);
    const int element = ((y % kTilePixels) / 16) * 4 + (x % kTilePixels) / 16;
    CentreViewOnPoint(row * map.width + column, element);
}

void BattleViewSteps::ApplyDisplaySettings() {
    if (ViewShown()) ApplyBattleDisplaySettings(GameStateHolder::Current());
}

// --- the battle screen ----------------------------------------------------------------------

void BattleViewSteps::SwitchScreen(int mode) {
    if (ViewShown()) SetScreenMode(mode);
}

// A lesson leaves deployment at once, as the bar's Start Battle button does:
// the bar is rebuilt so that its button 4 ends the battle.
void BattleViewSteps::StartLessonBattle() {
    if (ViewShown()) StartBattleFromDeployment(nullptr, 1);
}

void BattleViewSteps::OpenPopup(int kind, int stringId) {
    if (ViewShown()) ::OpenPopup(GetStringRef(stringId), 0, kind);
}

bool BattleViewSteps::IsPopupOpen() { return ViewShown() && ::IsPopupOpen(); }
bool BattleViewSteps::IsBannerUp() { return ViewShown() && IsStatusBannerVisible(); }

void BattleViewSteps::ClosePopup() {
    if (ViewShown()) ::ClosePopup();
}

int BattleViewSteps::ScreenMode() { return ViewShown() ? GetScreenMode() : BattleViewHooks::ScreenMode(); }

void BattleViewSteps::RunBattleFrame() {
    if (ViewShown() && gFrameSteps.runBattleFrame) gFrameSteps.runBattleFrame();
}

void BattleViewSteps::RunUnitFrameIfDue(uint32_t now) {
    if (ViewShown() && gFrameSteps.runUnitFrameIfDue) gFrameSteps.runUnitFrameIfDue(now);
}

void BattleViewSteps::TrackPointerMode() {
    if (ViewShown()) ::TrackPointerMode();
}

void BattleViewSteps::FinishPointerMode() {
    // The forced end: a drag still drops, a target choice fails.
    if (ViewShown()) EndPointerMode();
}

void BattleViewSteps::ReloadUnitGraphicsIfPending() {
    if (ViewShown() && IsUnitGraphicsReloadPending()) ReloadUnitGraphics();
}

bool BattleViewSteps::AskAbortBattle() {
    if (!ViewShown()) return false;
    SetScreenShade(true);
    if (ConfirmEndBattle()) {
        ResetCursorShowCount();
        return true;
    }
    SetScreenShade(false);
    InvalidateWholeScreen();
    return false;
}

void BattleViewSteps::LogNotice(int nameId, int textId) {
    if (ViewShown()) AddNoticeLogMessage(GetStringRef(nameId), GetStringRef(textId));
}

// The end-of-battle countdown runs: the HUD's end button can no longer be pressed.
void BattleViewSteps::DisableEndButton() {
    if (ViewShown()) EnableHudEndButton(false);
}

void BattleViewSteps::SuspendSound() {
    if (ViewShown()) ::SuspendSound();
}

void BattleViewSteps::PostAmbientSoundCheck() { TickAmbientSound(); }

void BattleViewSteps::PlayCue(int cue, int nationSide) {
    PlayUnitSoundForSide(cue, CurrentBattleUnits().battle.localSide, TeamVoiceNation(FindTeam(nationSide, 0)));
}

void BattleViewSteps::ReportConclusionFailure(int) {
    if (ViewShown()) WarningBox(GetStringRef(kConclusionNotSavedString));
}

void BattleViewSteps::BeginTeardown() {
    if (!ViewShown()) return;
    SetScreenShade(true);
    ShowStatusBanner(GetStringRef(31226));
    RenderFrame();
}

// Every accepted day strike (the player's, the computer's, the peer's): the
// aircraft pass and the target effect at the point, once.
void BattleViewSteps::AirStrikeOrdered(int side, int x, int y, int heading) {
    if (!viewMade_) return;
    StartAircraftPass(x, y, side, heading);
    if (EffectManager* effects = BattleEffects()) effects->Spawn(40, x, y, ViewBattleClock(), 66, 0);
}

void BattleViewSteps::AirStrikeStruck(int side) {
    if (viewMade_) MarkAircraftPassStruck(side);
}

// In the teardown's order: the battle's own panels, the effects, the
// archives, the units' pictures, tiles, roofs and the view, then the five
// panels with the message log, and the front end's gadget bank again. The
// pointed sprites, the move preview and the forgotten last-seen marks go
// with the battle: the next one's teams start with none.
void BattleViewSteps::FreeBattleView() {
    GetSelectionGroups().Free();
    ResetPicking();
    if (panelsMade_) FreeBattleOwnPanels();
    if (viewMade_) {
        FreeBattleViewParts();
        FreeAnimationRules();
        viewMade_ = false;
    }
    if (panelsMade_) FreeBattleScreenPanels();
    panelsMade_ = false;
    if (unitGraphics_) FreeBattleUnitGraphics();
    unitGraphics_ = false;
    if (archivesOpen_) CloseArchives();
    archivesOpen_ = false;
    // The front end's gadget bank again.
    if (battleBank_) LoadGadgetBank(kFrontEndGadgetBank);
    battleBank_ = false;
}

namespace {
BattleViewSteps gSteps;
BattleViewEvents gEvents;
BattleUnitViewHooks gUnitView;
BattleUnitSounds gUnitSounds;
}  // namespace

void InstallBattleViewSteps() {
    InstallBattleViewHooks(&gSteps);
    UnitHookSet hooks;
    hooks.events = &gEvents;
    hooks.view = &gUnitView;
    hooks.sound = &gUnitSounds;
    InstallUnitHooks(hooks);
}

void ViewTeamsCentre(int side, int32_t* x, int32_t* y) {
    const BattleMap& map = CurrentBattleMap();
    long long sx = 0, sy = 0, n = 0;
    for (int s = 0; s < kSides; ++s) {
        if (side >= 0 && s != side) continue;
        for (int i = 0; i < TeamsInUse(s); ++i) {
            const BattleTeam& t = TeamAt(s, i);
            if (!IsTeamInPlay(t) || !IsTileOnMap(t.tile)) continue;
            int tx = 0, ty = 0;
            TileElementToPoint(t.tile, 5, &tx, &ty);
            sx += tx;
            sy += ty;
            ++n;
        }
    }
    *x = n > 0 ? static_cast<int32_t>(sx / n) : map.width * kTilePixels / 2;
    *y = n > 0 ? static_cast<int32_t>(sy / n) : map.height * kTilePixels / 2;
}

void CentreViewOn(int32_t x, int32_t y) {
    const ViewState& v = GetViewState();
    const Rect screen = v.screen;
    const int32_t w = std::min(RectWidth(screen), v.mapWidth), h = std::min(RectHeight(screen), v.mapHeight);
    const int32_t left = std::clamp(x - w / 2, 0, std::max(0, v.mapWidth - w));
    const int32_t top = std::clamp(y - h / 2, 0, std::max(0, v.mapHeight - h));
    PlaceView(screen, left, top);
}
