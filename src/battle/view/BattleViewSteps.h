#pragma once
// The battle view's side of loading and tearing down a battle, and of the
// units' events it shows. One set of steps for the game (BattleViewSteps,
// installed at start) and for the headless runner's view, which calls the
// same steps around its own window and clocks. The steps of the battle
// screen (panels, banner, HUD, screen switching) keep their least forms.
#include <cstdint>
#include <string>

#include "battle/sim/BattleViewHooks.h"
#include "battle/units/UnitHooks.h"

struct GameState;

// The sprite frames' texture set and atlas, and the soldier and terrain
// sprite sets (bank slots 0 and 3); freed again in the reverse order.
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

// What the simulation hands the view: released map damage, queued for the
// scene update, and fires at their moved point. Both under the game
// generator's draw ban.
class BattleViewEvents : public BattleEvents {
public:
    void ShowMapDamage(const MapDamageSlot& copy, int impactKind, bool marksOnly) override;
    void NotifyFireEffect(int fire, int x, int y) override;
};

// The game's battle view over the battle session's loading and teardown.
class BattleViewSteps : public BattleViewHooks {
public:
    void BeginLoading() override;
    void LoadUnitGraphics() override;
    void LoadMapPicture() override;
    void PrepareBattleView() override;
    void CreateEffects() override;
    void CenterViewOnOwnTeams() override;
    void ApplyDisplaySettings() override;
    void FreeBattleView() override;

private:
    bool unitGraphics_ = false;
    bool viewMade_ = false;
};

// Start-up: installs the game's view steps over the battle session and the
// view's events over the units' events.
void InstallBattleViewSteps();
