#pragma once
// What the battle view asks of the screens and layers that come after it:
// the full overview map, the boot-camp lesson, the strategic screen, the
// battle controls' pointer and selection, the roof-cover pass and the
// network game. Each starts as the least behaviour (no overview open, no
// lesson, origin (0, 0), no team pointed at or selected, no network); the
// owner installs its own at start-up. Main thread only.
#include <cstdint>

#include "core/Rect.h"

struct BattleTeam;

struct ViewHooks {
    // --- the full overview map (closed) ---
    bool (*isOverviewOpen)() = nullptr;
    // Its own transform, used instead of the view's while it is open.
    void (*overviewMapToScreen)(int32_t x, int32_t y, int32_t* outX, int32_t* outY) = nullptr;
    void (*overviewScreenToMap)(int32_t x, int32_t y, int32_t* outX, int32_t* outY) = nullptr;
    void (*overviewMapRectToScreen)(Rect* rect) = nullptr;

    // --- the boot-camp lesson (none) ---
    bool (*isLessonRunning)() = nullptr;
    // Told of a scroll; true when that completed the lesson's step (the
    // scroll is then refused).
    bool (*lessonScrollTrigger)(int32_t dx, int32_t dy) = nullptr;

    // --- the strategic screen ---
    // Its view origin, by which MapRectToScreen moves outside the battle.
    void (*strategicViewOrigin)(int32_t* x, int32_t* y) = nullptr;
    // Draws the bridge's state pictures of the current map (after the ground
    // layers); false when nothing drawn.
    bool (*drawBridgeStates)() = nullptr;
    // Draws the bridge girders of the current map (in the overlay); false
    // when nothing drawn.
    bool (*drawBridgeGirders)() = nullptr;

    // --- the battle controls: pointer, selection and groups ---
    const BattleTeam* (*teamUnderPointer)() = nullptr;
    // The team is in the current selection or in a numbered group.
    bool (*isTeamSelectedOrGrouped)(const BattleTeam* team) = nullptr;

    // --- the roof-cover pass (the battle screen's per-unit step) ---
    void (*roofCoverPass)() = nullptr;

    // --- the message log ---
    // A log message of the local side was clicked outside the battle screen:
    // the strategic screen selects its unit with that id (nothing without one).
    void (*strategicSelectUnit)(int unitId) = nullptr;
};
// Installs the members that are set; null members keep their least form.
void InstallViewHooks(const struct ViewHooks& hooks);
// Back to every least form (tests).
void ResetViewHooks();
// The members in force (null: the least form).
const struct ViewHooks& ViewHooksInForce();

// The calls, each answering the least form when no hook is installed.
bool ViewOverviewOpen();
bool ViewOverviewMapToScreen(int32_t x, int32_t y, int32_t* outX, int32_t* outY);
bool ViewOverviewScreenToMap(int32_t x, int32_t y, int32_t* outX, int32_t* outY);
bool ViewOverviewMapRectToScreen(Rect* rect);
bool ViewLessonRunning();
bool ViewLessonScrollTrigger(int32_t dx, int32_t dy);
void ViewStrategicOrigin(int32_t* x, int32_t* y);
bool ViewDrawBridgeStates();
bool ViewDrawBridgeGirders();
const BattleTeam* ViewTeamUnderPointer();
bool ViewIsTeamSelectedOrGrouped(const BattleTeam* team);
void ViewRoofCoverPass();
void ViewStrategicSelectUnit(int unitId);

// The machine's role in a network game (the map services' hooks; false
// when none is installed).
bool ViewIsNetworkJoiner();
bool ViewIsNetworkHost();

// The network game as the view sees it (one interface for every part of the
// view). The least form: not a joiner, nothing sent.
class ViewNetHooks {
public:
    virtual ~ViewNetHooks() = default;
    // On a joiner: the outline colour the host sent for a soldier (16-bit);
    // false when this machine is not a joiner or none was sent.
    virtual bool JoinerOutlineColour(int /*side*/, int /*soldier*/, uint16_t* /*colour*/) { return false; }
    // On a joiner: the indicator bar colour (palette index) the host sent for
    // a team; false when this machine is not a joiner or none was sent.
    virtual bool JoinerBarColour(int /*side*/, int /*team*/, int* /*colour*/) { return false; }
    // On a joiner: whether the host marked the team as visible to this
    // machine; false when this machine is not a joiner.
    virtual bool JoinerTeamVisible(int /*side*/, int /*team*/, bool* /*visible*/) { return false; }
    // On a host: a flying object is launched (sent before it starts here).
    virtual void SendFlyingObjectLaunch(int32_t /*x*/, int32_t /*y*/, double /*heading*/, int32_t /*length*/) {}
    // On a joiner: the team the player selected, told to the host.
    virtual void SendSelectedTeam(int /*side*/, int /*team*/) {}
    // Deployment is over on this machine: the battle starts through the game
    // link (the network game's begin step).
    virtual void BeginBattle() {}
    // The chat line's text sent to the other machine in a palette colour.
    virtual void SendChatLine(const char* /*text*/, int /*colour*/) {}
    // On a joiner: the team under the player's pointer changed (team -1:
    // none), told to the host.
    virtual void SendPointedTeam(int /*side*/, int /*team*/) {}

    // --- the battle controls (the role: the map services' IsNetworkHost and
    // IsNetworkJoiner) ---
    // On a joiner: the team leaves its vehicle during deployment (Halt).
    virtual void RequestDismount(int /*side*/, int /*team*/) {}
    // On a joiner: a new facing (0..7) of a team during deployment.
    virtual void RequestTeamFacing(int /*side*/, int /*team*/, int /*direction*/) {}
    // On a host: a team was placed (deployment drop, facing) at the tile element.
    virtual void SendTeamPlacement(int /*side*/, int /*team*/, int /*tile*/, int /*element*/) {}
    // On a joiner: the cell a deployment drop placed the team at, remembered
    // for the selection that follows the leader.
    virtual void RememberPlacedCell(int /*side*/, int /*team*/, int /*tile*/, int /*element*/) {}
    // On a joiner: the remembered cell of a team; false when none.
    virtual bool PlacedCell(int /*side*/, int /*team*/, int* /*tile*/, int* /*element*/) { return false; }
    // On a host: the local side's air strike (or, heading 0 at night, its
    // supply drop) on the map point, sent to the peer.
    virtual void SendAirStrike(int /*side*/, int32_t /*x*/, int32_t /*y*/, int /*heading*/) {}
    // On a joiner: the air strike asked of the host with the point and heading.
    virtual void RequestAirStrike(int /*side*/, int32_t /*x*/, int32_t /*y*/, int /*heading*/) {}
    // On a joiner: a mortar or artillery barrage asked of the host.
    virtual void RequestMortarBarrage(int /*side*/, int32_t /*x*/, int32_t /*y*/) {}
    virtual void RequestArtilleryBarrage(int /*side*/, int32_t /*x*/, int32_t /*y*/) {}
    // The pause reasons in force in a network game (bits 1 pause command, 2
    // application inactive, 4 options dialog, 8 a question open; 255 at
    // start). Least: 0, none.
    virtual int PauseReasons() { return 0; }
};
// Installs the network's hooks (the caller keeps them alive); null puts the
// least form back.
void InstallViewNetHooks(ViewNetHooks* hooks);
ViewNetHooks& ViewNet();
