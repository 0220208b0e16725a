/*
 * Routes the view's questions to other layers through one table of function pointers, merged in by
 * whoever owns each answer. Each wrapper tests its pointer before calling and otherwise gives
 * false, null, zero or no action. The overview conversions also need the open query to say true,
 * and their result tells the caller whether its own transform must still run. The network game
 * goes through a separate object pointer, while the host and joiner roles are looked up in the map
 * services' hooks.
 */
#include "battle/view/ViewHooks.h"
#include "battle/map/MapServiceHooks.h"

namespace {
struct ViewHooks gHooks;
// A plain base-class object whose methods do nothing, there so that ViewNet() has something to
// refer to when no hooks are installed.
ViewNetHooks gLeastNet;
ViewNetHooks* gNet = nullptr;
}  // namespace

// Merges rather than replaces, so several owners can install their own members in turn. Passing
// null therefore cannot remove a hook; ResetViewHooks does that.
void InstallViewHooks(const struct ViewHooks& h) {
    if (h.isOverviewOpen != nullptr) gHooks.isOverviewOpen = h.isOverviewOpen;
    if (h.overviewMapToScreen != nullptr) gHooks.overviewMapToScreen = h.overviewMapToScreen;
    if (h.overviewScreenToMap != nullptr) gHooks.overviewScreenToMap = h.overviewScreenToMap;
    if (h.overviewMapRectToScreen != nullptr) gHooks.overviewMapRectToScreen = h.overviewMapRectToScreen;
    if (h.isLessonRunning != nullptr) gHooks.isLessonRunning = h.isLessonRunning;
    if (h.lessonScrollTrigger != nullptr) gHooks.lessonScrollTrigger = h.lessonScrollTrigger;
    if (h.strategicViewOrigin != nullptr) gHooks.strategicViewOrigin = h.strategicViewOrigin;
    if (h.drawBridgeStates != nullptr) gHooks.drawBridgeStates = h.drawBridgeStates;
    if (h.drawBridgeGirders != nullptr) gHooks.drawBridgeGirders = h.drawBridgeGirders;
    if (h.teamUnderPointer != nullptr) gHooks.teamUnderPointer = h.teamUnderPointer;
    if (h.isTeamSelectedOrGrouped != nullptr) gHooks.isTeamSelectedOrGrouped = h.isTeamSelectedOrGrouped;
    if (h.roofCoverPass != nullptr) gHooks.roofCoverPass = h.roofCoverPass;
    if (h.strategicSelectUnit != nullptr) gHooks.strategicSelectUnit = h.strategicSelectUnit;
}

// Clears the table only; the network hooks stay until InstallViewNetHooks(nullptr).
void ResetViewHooks() { gHooks = {}; }
const struct ViewHooks& ViewHooksInForce() { return gHooks; }

bool ViewOverviewOpen() { return gHooks.isOverviewOpen != nullptr && gHooks.isOverviewOpen(); }

// On false the outputs are untouched and the caller converts by itself, as MapToScreen does.
bool ViewOverviewMapToScreen(int32_t x, int32_t y, int32_t* outX, int32_t* outY) {
    if (!ViewOverviewOpen() || gHooks.overviewMapToScreen == nullptr) return false;
    gHooks.overviewMapToScreen(x, y, outX, outY);
    return true;
}

bool ViewOverviewScreenToMap(int32_t x, int32_t y, int32_t* outX, int32_t* outY) {
    if (!ViewOverviewOpen() || gHooks.overviewScreenToMap == nullptr) return false;
    gHooks.overviewScreenToMap(x, y, outX, outY);
    return true;
}

bool ViewOverviewMapRectToScreen(Rect* rect) {
    if (!ViewOverviewOpen() || gHooks.overviewMapRectToScreen == nullptr) return false;
    gHooks.overviewMapRectToScreen(rect);
    return true;
}

bool ViewLessonRunning() { return gHooks.isLessonRunning != nullptr && gHooks.isLessonRunning(); }

bool ViewLessonScrollTrigger(int32_t dx, int32_t dy) {
    return gHooks.lessonScrollTrigger != nullptr && gHooks.lessonScrollTrigger(dx, dy);
}

// The locals start at 0, so a missing hook gives (0, 0); either output may be null.
void ViewStrategicOrigin(int32_t* x, int32_t* y) {
    int32_t ox = 0, oy = 0;
    if (gHooks.strategicViewOrigin != nullptr) gHooks.strategicViewOrigin(&ox, &oy);
    if (x != nullptr) *x = ox;
    if (y != nullptr) *y = oy;
}

bool ViewDrawBridgeStates() { return gHooks.drawBridgeStates != nullptr && gHooks.drawBridgeStates(); }

bool ViewDrawBridgeGirders() { return gHooks.drawBridgeGirders != nullptr && gHooks.drawBridgeGirders(); }

const BattleTeam* ViewTeamUnderPointer() {
    return gHooks.teamUnderPointer != nullptr ? gHooks.teamUnderPointer() : nullptr;
}

bool ViewIsTeamSelectedOrGrouped(const BattleTeam* team) {
    return team != nullptr && gHooks.isTeamSelectedOrGrouped != nullptr && gHooks.isTeamSelectedOrGrouped(team);
}

void ViewRoofCoverPass() {
    if (gHooks.roofCoverPass != nullptr) gHooks.roofCoverPass();
}

void InstallViewNetHooks(ViewNetHooks* hooks) { gNet = hooks; }

// Chosen anew at each call, so a reference kept across an install still means the earlier object.
ViewNetHooks& ViewNet() { return gNet != nullptr ? *gNet : gLeastNet; }

void ViewStrategicSelectUnit(int unitId) {
    if (gHooks.strategicSelectUnit != nullptr) gHooks.strategicSelectUnit(unitId);
}

bool ViewIsNetworkJoiner() {
    const NetworkMapHooks& net = MapServiceHooksInForce().net;
    return net.isNetworkJoiner && net.isNetworkJoiner();
}
bool ViewIsNetworkHost() {
    const NetworkMapHooks& net = MapServiceHooksInForce().net;
    return net.isNetworkHost && net.isNetworkHost();
}
