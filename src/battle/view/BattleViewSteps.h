#pragma once
// The battle view's side of loading and tearing down a battle, and of the
// units' events it shows. One set of steps for the game (BattleViewSteps,
// installed at start) and for the headless runner's view, which calls the
// same steps around its own window and clocks. The game's steps also run the
// battle screen: its panels, the status banner with one rendered frame, the
// popups, the screen switches and the frames of the battle step.
#include <cstdint>
#include <functional>
#include <string>

#include "battle/sim/BattleViewHooks.h"
#include "battle/units/UnitHooks.h"

class GameState;

// The sprite frames' texture set and atlas, and the soldier and terrain
// sprite sets (bank slots 0 and 3); freed again in the reverse order, after
// the vehicle shadow sets the battle loaded.
void LoadBattleUnitGraphics();
void FreeBattleUnitGraphics();

// The file name of the battle's map (empty without a game state or map).
std::string BattleMapFileName(const GameState* gs);
// The background picture; it sets the view's map size in pixels, and without
// one the size of the map's tiles stands in.
void LoadBattleMapPicture(const std::string& mapFile);
// The battle set-up's ground decorations, in their order: the victory flags
// with their names, the element overlays, then the marks of the map damage
// the set-up handed over (queued since the view's pools were made).
void PlaceBattleDecorations(const GameState* gs);
// The display mode fitted to the picture of the map about to be fought
// (0 x 0 when its header cannot be read); what the display layer answered.
int ApplyBattleDisplaySettings(GameState* gs);
// The mean of the tile centres of a side's teams in play on the map (both
// sides for -1; the map's middle when there is none).
void ViewTeamsCentre(int side, int32_t* x, int32_t* y);
// Places the view over the screen rectangle S with the map point as near its
// middle as the map's edges allow.
void CentreViewOn(int32_t x, int32_t y);
// Teardown, each tolerating what was never made: the effects, the roofs,
// the background tiles, then the view's pools and state.
void FreeBattleViewParts();

// The battle screen's panels at battle load, once the view's pools and the
// map's size exist: the five panels (the view, the soldier monitor, the
// roster, the HUD bar, the message panel with the message log and its
// buttons), the inset map, the bridge demolition panel (with `bridgePanel`:
// the side holding the bridge and whether it is the local side), the roster
// rows, the soldier monitor, the overview panel, the HUD buttons, the facing markers and the order markers'
// panel bitmaps. Freed in two steps of the teardown: the battle's own panels
// (inset map, bridge demolition panel, overview, facing markers, panel
// bitmaps) before the effects and the view, the roster rows, the monitor,
// the five panels with the message log, the chat line and the text log after them. The log's sequence
// starts again and the text log is laid out over the view. Each free
// tolerates nothing made.
void MakeBattleScreenPanels(bool bridgePanel, int panelSide, bool panelLocal);
void FreeBattleOwnPanels();
void FreeBattleScreenPanels();

// The pictures of the units of a battle that is set up (after the animation
// rules and before the first scene update): a sprite for every soldier and
// vehicle of both sides, and the set-up's wrecks on the ground.
void MakeBattleUnitSprites();

// What the simulation hands the view and the sound layer, each under the
// game generator's draw ban: released map damage, queued for the scene
// update; fires at their moved point; a soldier's action change and casualty
// played on his sprite; a vehicle hit's effect (of the kind the simulation
// chose) and its damage message; radio messages with their voice cues, voice
// samples and sounds at map elements; a battle frame during long work. The
// sector marks stay with the base: no panel of the view shows them.
class BattleViewEvents : public BattleEvents {
public:
    void ShowMapDamage(const MapDamageSlot& copy, int impactKind, bool marksOnly) override;
    void NotifyFireEffect(int fire, int x, int y) override;
    void NotifySoldierActionChanged(const BattleSoldier& soldier, int32_t clock, int slot) override;
    void ShowSoldierCasualty(const BattleSoldier& soldier, int previousHealth, int32_t clock, int notice) override;
    void NotifyVehicleState(const BattleVehicle& vehicle, int mount, int effect, int hitKind) override;
    void LogVehicleDamage(const BattleVehicle& vehicle, int damage) override;
    // A team's radio message in the battle's message log (LogTeamRadioMessage),
    // then its voice cue (PlayVoiceCue).
    void RadioMessage(const BattleTeam& team, const BattleText& text, int kind, int cue) override;
    // The sample in the voice of the team's nation at its tile and element
    // (a sample private to the other side is not heard).
    void PlayVoiceSample(const BattleTeam& team, int cue, int sample) override;
    // A sound at the element's centre point, panned and faded by the view.
    void PlaySoundAtElement(int sound, int tile, int element) override;
    // Sound 54 (a ricochet) at the element's centre point.
    void PlaySoundAtTileElement(int tile, int element) override;
    // One battle frame (the frame clock's YieldBattleFrame) while the battle runs.
    void YieldBattleFrame() override;
    // A local team's log line (the commander's announcement, an order's
    // outcome) under the team's name.
    void BattleLogMessage(const BattleTeam& team, const BattleText& text, int kind) override;
    // A tile's terrain changed: its marker on the overview panel drawn again.
    void RedrawTileMarker(int tile) override;
};

// The unit rules' picture refreshes, played on the view's sprites under the
// draw ban. The vehicle's tile for a dismount keeps the units' own form (the
// vehicle's tile and element), so a battle places its teams alike with and
// without a view.
class BattleUnitViewHooks : public UnitViewHooks {
public:
    // The order entry's re-placing (the team's pictures and submitted order).
    int UpdateTeamAfterMove(BattleTeam& team, int tile, int element) override;
    void RefreshVehicleSprite(const BattleTeam& team) override;
    void RefreshTeamSoldierSprites(const BattleTeam& team) override;
    void RefreshVehicleHeadings(const BattleTeam& team) override;
    void RebuildLimberedVehicleSprite(const BattleTeam& team, bool limbered) override;
    // The team under the pointer found again (a team boarded or left a vehicle).
    void UpdatePointedUnit() override;
    // A fortification's picture among the ground decorations: sprite set 3,
    // frame FortificationPictureIndex(kind, variant, direction), depth -5, at
    // the element's centre point.
    void AddFortificationDrawEntry(int kind, int variant, int tile, int element, int direction) override;
};

// The unit rules' sounds: a unit sound at a map point in a nation's voice,
// through the sound layer (which relays it to the joiner on a host).
class BattleUnitSounds : public UnitSoundHooks {
public:
    void PlayUnitSoundAt(int sound, int side, int nation, int x, int y) override;
};

// What the battle screen's steps reach in the application above the view:
// the window's battle frame and unit frame. Empty members do nothing.
struct BattleFrameSteps {
    std::function<void()> runBattleFrame;
    std::function<void(uint32_t now)> runUnitFrameIfDue;
};
void SetBattleFrameSteps(BattleFrameSteps steps);
const BattleFrameSteps& InstalledBattleFrameSteps();

// The game's battle view over the battle session's loading and teardown.
class BattleViewSteps : public BattleViewHooks {
public:
    void BeginLoading() override;
    void ShowBanner(int stringId) override;
    void LoadUnitGraphics() override;
    void LoadMapPicture() override;
    void PrepareBattleView() override;
    void BuildBattlePanels(bool bridgePanel, int panelSide, bool panelLocal) override;
    void CreateEffects() override;
    void CenterViewOnOwnTeams() override;
    // The lesson runner's steps (defined with the runner).
    void StartLessonBattle() override;
    void OpenLessonScript() override;
    void CloseLessonScript() override;
    void RestoreLessonOptions() override;
    void LessonFirstFrameStep() override;
    void CompleteLessonStep() override;
    void ApplyDisplaySettings() override;
    void SwitchScreen(int mode) override;
    void OpenPopup(int kind, int stringId) override;
    bool IsPopupOpen() override;
    bool IsBannerUp() override;
    void ClosePopup() override;
    int ScreenMode() override;
    void RunBattleFrame() override;
    void RunUnitFrameIfDue(uint32_t now) override;
    void TrackPointerMode() override;
    void FinishPointerMode() override;
    void ReloadUnitGraphicsIfPending() override;
    bool AskAbortBattle() override;
    void LogNotice(int nameId, int textId) override;
    void DisableEndButton() override;
    void SuspendSound() override;
    // The ambient battle sound's check, posted to the sound thread.
    void PostAmbientSoundCheck() override;
    // A cue for the local side in the voice of the nation of `nationSide`'s
    // first team.
    void PlayCue(int cue, int nationSide) override;
    // The player is told that the battle's result could not be saved (the
    // last saved game stays).
    void ReportConclusionFailure(int code) override;
    void BeginTeardown() override;
    // The simulation's reports of an air strike: the pass flown (every
    // accepted day strike, whoever asked for it) and marked struck.
    void AirStrikeOrdered(int side, int x, int y, int heading) override;
    void AirStrikeStruck(int side) override;
    void FreeBattleView() override;

private:
    bool unitGraphics_ = false;
    bool viewMade_ = false;
    bool archivesOpen_ = false;
    bool battleBank_ = false;
    bool panelsMade_ = false;
};

// Start-up: installs the game's view steps over the battle session, and the
// view's events, picture refreshes and unit sounds over the units' least forms.
void InstallBattleViewSteps();
