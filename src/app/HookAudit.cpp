#include "app/HookAudit.h"

#include <cstdint>
#include <cstring>

#include "battle/ai/orders/CommanderHooks.h"
#include "battle/ai/orders/OrderBinding.h"
#include "battle/ai/orders/OrderNodes.h"
#include "battle/map/BattleMap.h"
#include "battle/map/MapServiceHooks.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/BattleViewHooks.h"
#include "battle/sim/SimHooks.h"
#include "battle/units/UnitHooks.h"
#include "rules/BattleFrameClock.h"
#include "sound/SoundThread.h"
#include "state/CampaignHooks.h"
#include "ui/UiHooks.h"

namespace {

// Whether the object's override of a virtual member is the base's own: the
// two objects' vtable entries of the member's slot compared. A pointer to a
// virtual member holds 1 plus the slot's byte offset in the vtable and the
// this-adjustment (the Itanium C++ ABI, which gcc and clang follow on Linux).
struct MemberPointerRep {
    uintptr_t ptr;
    ptrdiff_t adj;
};

template <class T, class M>
bool SameVirtualSlot(const T& installed, const T& least, M member) {
    static_assert(sizeof(M) == sizeof(MemberPointerRep), "a pointer to a member function of two words");
    MemberPointerRep rep;
    std::memcpy(&rep, &member, sizeof rep);
    if ((rep.ptr & 1) == 0) return true;  // not virtual: nothing can override it
    auto entry = [&rep](const T& object) {
        const char* base = reinterpret_cast<const char*>(&object) + rep.adj;
        const void* const* vtable = *reinterpret_cast<const void* const* const*>(base);
        return vtable[(rep.ptr - 1) / sizeof(void*)];
    };
    return entry(installed) == entry(least);
}

template <class T>
const T& LeastOf() {
    static const T least;
    return least;
}

template <class F>
bool SameTarget(const F& inForce, const F& least) {
    return inForce.target_type() == least.target_type();
}

const BattleMapHooks& LeastMapHooks() {
    static const BattleMap fresh;
    return fresh.hooks;
}

const CommanderHooks& LeastCommanderHooks() {
    static const CommanderHooks least;
    return least;
}

const SoundThreadHooks& LeastSoundThreadHooks() {
    static const SoundThreadHooks least;
    return least;
}

#define VIRTUAL_MEMBER(T, GET, M, ANSWER) \
    {#T, #M, ANSWER, false, [] { return SameVirtualSlot<T>(GET, LeastOf<T>(), &T::M); }}
#define VIRTUAL_LEAST(T, GET, M, WHY) {#T, #M, WHY, true, [] { return SameVirtualSlot<T>(GET, LeastOf<T>(), &T::M); }}
#define FUNCTION_MEMBER(T, IN_FORCE, LEAST, M, ANSWER) \
    {#T, #M, ANSWER, false, [] { return SameTarget((IN_FORCE).M, (LEAST).M); }}
#define FUNCTION_LEAST(T, IN_FORCE, LEAST, M, WHY) {#T, #M, WHY, true, [] { return SameTarget((IN_FORCE).M, (LEAST).M); }}
#define POINTER_MEMBER(T, IN_FORCE, LEAST, M, ANSWER, ...) \
    {#T, #M, ANSWER, false, [] { return (IN_FORCE).M == (LEAST).M; }, __VA_ARGS__}
#define POINTER_LEAST(T, IN_FORCE, LEAST, M, WHY) {#T, #M, WHY, true, [] { return (IN_FORCE).M == (LEAST).M; }}

constexpr const char* kStrategicMap = "strategic: CreateStrategicMap (InstallStrategicBattleHooks)";
constexpr const char* kCommander = "battle/ai/command: InstallBattleAI (InstallCommanderMapHooks)";
constexpr const char* kContactReactions = "battle/ai/team: InstallBattleAI (InstallContactReactionMapHooks)";
constexpr const char* kLayerNetwork = "app/LayerHooks: the network session's role and sends";
constexpr const char* kUnitMap = "battle/units: InstallUnitMapHooks (app/LayerHooks)";
constexpr const char* kMapNotices = "battle/sim: ConnectMapNotices (app/LayerHooks)";
constexpr const char* kCampaign = "app/LayerHooks: InstallCampaignHooks";
constexpr const char* kServices = "app/ServiceHooks: InstallServiceHooks";
constexpr const char* kNoAttackLists =
    "the battle AI keeps no attack or defence lists (its groups hold the teams it plans for), so no team is ever in one";
constexpr const char* kNetRelays = "single play: net/NetworkGame installs its relays (NodeRelays) while a network game runs";
constexpr const char* kFrameClock = "app/NetworkHooks: InstallNetworkGameHooks (app/LayerHooks)";
constexpr const char* kNoSoundThread = "a tool runs no sound thread";

std::vector<HookMember> MakeList() {
    return {
    // UnitViewHooks (battle/units/UnitHooks.h)
    VIRTUAL_MEMBER(UnitViewHooks, ViewHooks(), UpdateTeamAfterMove, "battle/view: InstallBattleViewSteps (BattleUnitViewHooks)"),
    VIRTUAL_LEAST(UnitViewHooks, ViewHooks(), VehicleSpriteTile, "the units' own form (the vehicle's tile and element) keeps a battle's placements the same with and without a view"),
    VIRTUAL_MEMBER(UnitViewHooks, ViewHooks(), RefreshVehicleSprite, "battle/view: InstallBattleViewSteps (BattleUnitViewHooks)"),
    VIRTUAL_MEMBER(UnitViewHooks, ViewHooks(), RefreshTeamSoldierSprites, "battle/view: InstallBattleViewSteps (BattleUnitViewHooks)"),
    VIRTUAL_MEMBER(UnitViewHooks, ViewHooks(), RefreshVehicleHeadings, "battle/view: InstallBattleViewSteps (BattleUnitViewHooks)"),
    VIRTUAL_MEMBER(UnitViewHooks, ViewHooks(), RebuildLimberedVehicleSprite, "battle/view: InstallBattleViewSteps (BattleUnitViewHooks)"),
    VIRTUAL_MEMBER(UnitViewHooks, ViewHooks(), UpdatePointedUnit, "battle/view: InstallBattleViewSteps (BattleUnitViewHooks)"),
    VIRTUAL_MEMBER(UnitViewHooks, ViewHooks(), AddFortificationDrawEntry, "battle/view: InstallBattleViewSteps (BattleUnitViewHooks)"),
    // UnitNetworkHooks (battle/units/UnitHooks.h)
    VIRTUAL_LEAST(UnitNetworkHooks, NetHooks(), IsNetworkHost, "single play; net/NetworkGame installs its own while a network game runs"),
    VIRTUAL_LEAST(UnitNetworkHooks, NetHooks(), IsNetworkJoiner, "single play; net/NetworkGame installs its own while a network game runs"),
    VIRTUAL_LEAST(UnitNetworkHooks, NetHooks(), NetSendTeamGraphicsRefresh, "single play; net/NetworkGame installs its own while a network game runs"),
    VIRTUAL_LEAST(UnitNetworkHooks, NetHooks(), NetSendVehicleIfLinked, "single play; net/NetworkGame installs its own while a network game runs"),
    VIRTUAL_LEAST(UnitNetworkHooks, NetHooks(), NetSendTeamFlag, "single play; net/NetworkGame installs its own while a network game runs"),
    // UnitSoundHooks (battle/units/UnitHooks.h)
    VIRTUAL_MEMBER(UnitSoundHooks, SoundHooks(), PlayUnitSoundAt, "battle/view: InstallBattleViewSteps (BattleUnitSounds)"),
    VIRTUAL_LEAST(UnitSoundHooks, SoundHooks(), Text, "the base is the real form, the checked formatter over the resource file, which lies below the units"),
    // BattleEvents (battle/units/UnitHooks.h)
    VIRTUAL_LEAST(BattleEvents, Events(), NetSyncWeapon, "single play; net/NetworkGame installs its own while a network game runs"),
    VIRTUAL_LEAST(BattleEvents, Events(), NetSyncTeam, "single play; net/NetworkGame installs its own while a network game runs"),
    VIRTUAL_LEAST(BattleEvents, Events(), NetSyncSoldier, "single play; net/NetworkGame installs its own while a network game runs"),
    VIRTUAL_LEAST(BattleEvents, Events(), NetQueueTeamChange, "single play; net/NetworkGame installs its own while a network game runs"),
    VIRTUAL_LEAST(BattleEvents, Events(), NetQueueTeamUpdate, "single play; net/NetworkGame installs its own while a network game runs"),
    VIRTUAL_LEAST(BattleEvents, Events(), NetSyncTeamFull, "single play; net/NetworkGame installs its own while a network game runs"),
    VIRTUAL_LEAST(BattleEvents, Events(), NetSyncTeamAndVehicle, "single play; net/NetworkGame installs its own while a network game runs"),
    VIRTUAL_LEAST(BattleEvents, Events(), NetSyncVehicle, "single play; net/NetworkGame installs its own while a network game runs"),
    VIRTUAL_LEAST(BattleEvents, Events(), NetSyncVictoryLocation, "single play; net/NetworkGame installs its own while a network game runs"),
    VIRTUAL_LEAST(BattleEvents, Events(), NetSendTick, "single play; net/NetworkGame installs its own while a network game runs"),
    VIRTUAL_LEAST(BattleEvents, Events(), NetReportEndTime, "single play; net/NetworkGame installs its own while a network game runs"),
    VIRTUAL_MEMBER(BattleEvents, Events(), LogVehicleDamage, "battle/view: InstallBattleViewSteps (BattleViewEvents)"),
    VIRTUAL_MEMBER(BattleEvents, Events(), NotifyVehicleState, "battle/view: InstallBattleViewSteps (BattleViewEvents)"),
    VIRTUAL_MEMBER(BattleEvents, Events(), NotifyFireEffect, "battle/view: InstallBattleViewSteps (BattleViewEvents)"),
    VIRTUAL_MEMBER(BattleEvents, Events(), ShowMapDamage, "battle/view: InstallBattleViewSteps (BattleViewEvents)"),
    VIRTUAL_MEMBER(BattleEvents, Events(), NotifySoldierActionChanged, "battle/view: InstallBattleViewSteps (BattleViewEvents)"),
    VIRTUAL_MEMBER(BattleEvents, Events(), ShowSoldierCasualty, "battle/view: InstallBattleViewSteps (BattleViewEvents)"),
    VIRTUAL_MEMBER(BattleEvents, Events(), RedrawTileMarker, "battle/view: InstallBattleViewSteps (BattleViewEvents)"),
    VIRTUAL_MEMBER(BattleEvents, Events(), PlaySoundAtTileElement, "battle/view: InstallBattleViewSteps (BattleViewEvents)"),
    VIRTUAL_MEMBER(BattleEvents, Events(), PlaySoundAtElement, "battle/view: InstallBattleViewSteps (BattleViewEvents)"),
    VIRTUAL_LEAST(BattleEvents, Events(), NotifySectorMark, "no panel of the battle view shows sector marks; the cell threat they carry stays in the contact grid"),
    VIRTUAL_MEMBER(BattleEvents, Events(), YieldBattleFrame, "battle/view: InstallBattleViewSteps (BattleViewEvents)"),
    VIRTUAL_MEMBER(BattleEvents, Events(), RadioMessage, "battle/view: InstallBattleViewSteps (BattleViewEvents)"),
    VIRTUAL_MEMBER(BattleEvents, Events(), BattleLogMessage, "battle/view: InstallBattleViewSteps (BattleViewEvents)"),
    VIRTUAL_MEMBER(BattleEvents, Events(), PlayVoiceSample, "battle/view: InstallBattleViewSteps (BattleViewEvents)"),
    // UnitSimServices (battle/units/UnitHooks.h)
    VIRTUAL_MEMBER(UnitSimServices, SimServices(), GetContact, "battle/sim: TheSimUnitServices (app/LayerHooks)"),
    VIRTUAL_MEMBER(UnitSimServices, SimServices(), FacedEnemy, "battle/sim: TheSimUnitServices (app/LayerHooks)"),
    VIRTUAL_MEMBER(UnitSimServices, SimServices(), AddFireThreatToCell, "battle/sim: TheSimUnitServices (app/LayerHooks)"),
    VIRTUAL_MEMBER(UnitSimServices, SimServices(), SpreadTeamAlertToMembers, "battle/sim: TheSimUnitServices (app/LayerHooks)"),
    VIRTUAL_MEMBER(UnitSimServices, SimServices(), MoveHitchedGun, "battle/sim: TheSimUnitServices (app/LayerHooks)"),
    VIRTUAL_MEMBER(UnitSimServices, SimServices(), GetTeamStateCode, "battle/sim: TheSimUnitServices (app/LayerHooks)"),
    VIRTUAL_MEMBER(UnitSimServices, SimServices(), ClearContactGrid, "battle/sim: TheSimUnitServices (app/LayerHooks)"),
    VIRTUAL_MEMBER(UnitSimServices, SimServices(), NotifyVehicleHit, "battle/sim: TheSimUnitServices (app/LayerHooks)"),
    // UnitOrderServices (battle/units/UnitHooks.h)
    VIRTUAL_MEMBER(UnitOrderServices, OrderServices(), EndTeamCurrentOrder, "battle/ai/tick: InstallCommandLayer (CommandLayerOrderServices)"),
    VIRTUAL_MEMBER(UnitOrderServices, OrderServices(), RouteTeamToTile, "battle/ai/tick: InstallCommandLayer (CommandLayerOrderServices)"),
    VIRTUAL_MEMBER(UnitOrderServices, OrderServices(), ReleaseTeamCommand, "battle/ai/tick: InstallCommandLayer (CommandLayerOrderServices)"),
    VIRTUAL_MEMBER(UnitOrderServices, OrderServices(), SetTeamFacingFromOrder, "battle/ai/tick: InstallCommandLayer (CommandLayerOrderServices)"),
    VIRTUAL_MEMBER(UnitOrderServices, OrderServices(), UpdateCommandTeamPosition, "battle/ai/tick: InstallCommandLayer (CommandLayerOrderServices)"),
    VIRTUAL_MEMBER(UnitOrderServices, OrderServices(), SetTeamMoveRate, "battle/ai/tick: InstallCommandLayer (CommandLayerOrderServices)"),
    VIRTUAL_MEMBER(UnitOrderServices, OrderServices(), IsTeamRouteDone, "battle/ai/tick: InstallCommandLayer (CommandLayerOrderServices)"),
    VIRTUAL_MEMBER(UnitOrderServices, OrderServices(), ReleaseCommandOrderRoute, "battle/ai/tick: InstallCommandLayer (CommandLayerOrderServices)"),
    VIRTUAL_MEMBER(UnitOrderServices, OrderServices(), MakePathPlanner, "battle/ai/tick: InstallCommandLayer (CommandLayerOrderServices)"),
    VIRTUAL_MEMBER(UnitOrderServices, OrderServices(), FreeRouteNodes, "battle/ai/tick: InstallCommandLayer (CommandLayerOrderServices)"),
    VIRTUAL_MEMBER(UnitOrderServices, OrderServices(), ClearCommandOrderChain, "battle/ai/tick: InstallCommandLayer (CommandLayerOrderServices)"),
    VIRTUAL_MEMBER(UnitOrderServices, OrderServices(), TeamFireEffect, "battle/ai/tick: InstallCommandLayer (CommandLayerOrderServices)"),
    VIRTUAL_LEAST(UnitOrderServices, OrderServices(), IsInAttackOrDefenceLists, kNoAttackLists),
    VIRTUAL_LEAST(UnitOrderServices, OrderServices(), DropFromAttackOrDefenceLists, kNoAttackLists),
    VIRTUAL_MEMBER(UnitOrderServices, OrderServices(), ReleaseTeamFromAI, "battle/ai/tick: InstallCommandLayer (CommandLayerOrderServices)"),
    VIRTUAL_MEMBER(UnitOrderServices, OrderServices(), ResetBattleAI, "battle/ai/tick: InstallCommandLayer (CommandLayerOrderServices)"),
    VIRTUAL_MEMBER(UnitOrderServices, OrderServices(), CommandPeriod, "battle/ai/tick: InstallCommandLayer (CommandLayerOrderServices)"),
    VIRTUAL_MEMBER(UnitOrderServices, OrderServices(), CanCommandTeamFireSmoke, "battle/ai/tick: InstallCommandLayer (CommandLayerOrderServices)"),
    // UnitAIServices (battle/units/UnitHooks.h)
    VIRTUAL_MEMBER(UnitAIServices, AIServices(), TeamThreatMask, "battle/ai/tick: InstallBattleAI (BattleAIUnitServices)"),
    VIRTUAL_MEMBER(UnitAIServices, AIServices(), ChooseMovementMode, "battle/ai/tick: InstallBattleAI (BattleAIUnitServices)"),
    VIRTUAL_MEMBER(UnitAIServices, AIServices(), ChooseSoldierPosture, "battle/ai/tick: InstallBattleAI (BattleAIUnitServices)"),
    VIRTUAL_MEMBER(UnitAIServices, AIServices(), StartPostureChange, "battle/ai/tick: InstallBattleAI (BattleAIUnitServices)"),
    VIRTUAL_MEMBER(UnitAIServices, AIServices(), StartRestAction, "battle/ai/tick: InstallBattleAI (BattleAIUnitServices)"),
    VIRTUAL_MEMBER(UnitAIServices, AIServices(), FindSaferTile, "battle/ai/tick: InstallBattleAI (BattleAIUnitServices)"),
    VIRTUAL_MEMBER(UnitAIServices, AIServices(), RetreatToOwnEdge, "battle/ai/tick: InstallBattleAI (BattleAIUnitServices)"),
    VIRTUAL_MEMBER(UnitAIServices, AIServices(), SetTeamAIOrder, "battle/ai/tick: InstallBattleAI (BattleAIUnitServices)"),
    VIRTUAL_MEMBER(UnitAIServices, AIServices(), ReportTeamContact, "battle/ai/tick: InstallBattleAI (BattleAIUnitServices)"),
    VIRTUAL_MEMBER(UnitAIServices, AIServices(), NoteTeamReport, "battle/ai/tick: InstallBattleAI (BattleAIUnitServices)"),
    VIRTUAL_MEMBER(UnitAIServices, AIServices(), NearestEnemyCellDirection, "battle/ai/tick: InstallBattleAI (BattleAIUnitServices)"),
    VIRTUAL_MEMBER(UnitAIServices, AIServices(), ChooseBestPosition, "battle/ai/tick: InstallBattleAI (BattleAIUnitServices)"),
    // BattleViewHooks (battle/sim/BattleViewHooks.h)
    VIRTUAL_MEMBER(BattleViewHooks, BattleViewInForce(), BeginLoading, "battle/view: InstallBattleViewSteps (BattleViewSteps)"),
    VIRTUAL_MEMBER(BattleViewHooks, BattleViewInForce(), ShowBanner, "battle/view: InstallBattleViewSteps (BattleViewSteps)"),
    VIRTUAL_MEMBER(BattleViewHooks, BattleViewInForce(), LoadUnitGraphics, "battle/view: InstallBattleViewSteps (BattleViewSteps)"),
    VIRTUAL_MEMBER(BattleViewHooks, BattleViewInForce(), LoadMapPicture, "battle/view: InstallBattleViewSteps (BattleViewSteps)"),
    VIRTUAL_MEMBER(BattleViewHooks, BattleViewInForce(), PrepareBattleView, "battle/view: InstallBattleViewSteps (BattleViewSteps)"),
    VIRTUAL_MEMBER(BattleViewHooks, BattleViewInForce(), BuildBattlePanels, "battle/view: InstallBattleViewSteps (BattleViewSteps)"),
    VIRTUAL_MEMBER(BattleViewHooks, BattleViewInForce(), CreateEffects, "battle/view: InstallBattleViewSteps (BattleViewSteps)"),
    VIRTUAL_MEMBER(BattleViewHooks, BattleViewInForce(), CenterViewOnOwnTeams, "battle/view: InstallBattleViewSteps (BattleViewSteps)"),
    VIRTUAL_MEMBER(BattleViewHooks, BattleViewInForce(), OpenLessonScript, "battle/view: InstallBattleViewSteps (BattleViewSteps)"),
    VIRTUAL_MEMBER(BattleViewHooks, BattleViewInForce(), CloseLessonScript, "battle/view: InstallBattleViewSteps (BattleViewSteps)"),
    VIRTUAL_MEMBER(BattleViewHooks, BattleViewInForce(), RestoreLessonOptions, "battle/view: InstallBattleViewSteps (BattleViewSteps)"),
    VIRTUAL_MEMBER(BattleViewHooks, BattleViewInForce(), ApplyDisplaySettings, "battle/view: InstallBattleViewSteps (BattleViewSteps)"),
    VIRTUAL_MEMBER(BattleViewHooks, BattleViewInForce(), SwitchScreen, "battle/view: InstallBattleViewSteps (BattleViewSteps)"),
    VIRTUAL_MEMBER(BattleViewHooks, BattleViewInForce(), OpenPopup, "battle/view: InstallBattleViewSteps (BattleViewSteps)"),
    VIRTUAL_MEMBER(BattleViewHooks, BattleViewInForce(), StartLessonBattle, "battle/view: InstallBattleViewSteps (BattleViewSteps)"),
    VIRTUAL_LEAST(BattleViewHooks, BattleViewInForce(), StartRealTimeCount, "no part of the battle view shows or reads a real-time count of the battle"),
    VIRTUAL_MEMBER(BattleViewHooks, BattleViewInForce(), IsPopupOpen, "battle/view: InstallBattleViewSteps (BattleViewSteps)"),
    VIRTUAL_MEMBER(BattleViewHooks, BattleViewInForce(), IsBannerUp, "battle/view: InstallBattleViewSteps (BattleViewSteps)"),
    VIRTUAL_MEMBER(BattleViewHooks, BattleViewInForce(), ClosePopup, "battle/view: InstallBattleViewSteps (BattleViewSteps)"),
    VIRTUAL_MEMBER(BattleViewHooks, BattleViewInForce(), ScreenMode, "battle/view: InstallBattleViewSteps (BattleViewSteps)"),
    VIRTUAL_MEMBER(BattleViewHooks, BattleViewInForce(), RunBattleFrame, "battle/view: InstallBattleViewSteps (BattleViewSteps)"),
    VIRTUAL_MEMBER(BattleViewHooks, BattleViewInForce(), RunUnitFrameIfDue, "battle/view: InstallBattleViewSteps (BattleViewSteps)"),
    VIRTUAL_MEMBER(BattleViewHooks, BattleViewInForce(), TrackPointerMode, "battle/view: InstallBattleViewSteps (BattleViewSteps)"),
    VIRTUAL_MEMBER(BattleViewHooks, BattleViewInForce(), FinishPointerMode, "battle/view: InstallBattleViewSteps (BattleViewSteps)"),
    VIRTUAL_MEMBER(BattleViewHooks, BattleViewInForce(), LessonFirstFrameStep, "battle/view: InstallBattleViewSteps (BattleViewSteps)"),
    VIRTUAL_MEMBER(BattleViewHooks, BattleViewInForce(), ReloadUnitGraphicsIfPending, "battle/view: InstallBattleViewSteps (BattleViewSteps)"),
    VIRTUAL_MEMBER(BattleViewHooks, BattleViewInForce(), PostAmbientSoundCheck, "battle/view: InstallBattleViewSteps (BattleViewSteps)"),
    VIRTUAL_MEMBER(BattleViewHooks, BattleViewInForce(), CompleteLessonStep, "battle/view: InstallBattleViewSteps (BattleViewSteps)"),
    VIRTUAL_MEMBER(BattleViewHooks, BattleViewInForce(), AirStrikeOrdered, "battle/view: InstallBattleViewSteps (BattleViewSteps)"),
    VIRTUAL_MEMBER(BattleViewHooks, BattleViewInForce(), AirStrikeStruck, "battle/view: InstallBattleViewSteps (BattleViewSteps)"),
    VIRTUAL_MEMBER(BattleViewHooks, BattleViewInForce(), LogNotice, "battle/view: InstallBattleViewSteps (BattleViewSteps)"),
    VIRTUAL_MEMBER(BattleViewHooks, BattleViewInForce(), PlayCue, "battle/view: InstallBattleViewSteps (BattleViewSteps)"),
    VIRTUAL_MEMBER(BattleViewHooks, BattleViewInForce(), AskAbortBattle, "battle/view: InstallBattleViewSteps (BattleViewSteps)"),
    VIRTUAL_MEMBER(BattleViewHooks, BattleViewInForce(), DisableEndButton, "battle/view: InstallBattleViewSteps (BattleViewSteps)"),
    VIRTUAL_MEMBER(BattleViewHooks, BattleViewInForce(), SuspendSound, "battle/view: InstallBattleViewSteps (BattleViewSteps)"),
    VIRTUAL_MEMBER(BattleViewHooks, BattleViewInForce(), BeginTeardown, "battle/view: InstallBattleViewSteps (BattleViewSteps)"),
    VIRTUAL_MEMBER(BattleViewHooks, BattleViewInForce(), FreeBattleView, "battle/view: InstallBattleViewSteps (BattleViewSteps)"),
    VIRTUAL_MEMBER(BattleViewHooks, BattleViewInForce(), ReportConclusionFailure, "battle/view: InstallBattleViewSteps (BattleViewSteps)"),
    // BattleNetHooks (battle/sim/BattleViewHooks.h)
    VIRTUAL_LEAST(BattleNetHooks, BattleNet(), IsNetworkHost, "single play; net/NetworkGame installs its own while a network game runs"),
    VIRTUAL_LEAST(BattleNetHooks, BattleNet(), IsNetworkJoiner, "single play; net/NetworkGame installs its own while a network game runs"),
    VIRTUAL_LEAST(BattleNetHooks, BattleNet(), Pump, "single play; net/NetworkGame installs its own while a network game runs"),
    VIRTUAL_LEAST(BattleNetHooks, BattleNet(), ClearSendMarks, "single play; net/NetworkGame installs its own while a network game runs"),
    VIRTUAL_LEAST(BattleNetHooks, BattleNet(), ReportLoadedBattle, "single play; net/NetworkGame installs its own while a network game runs"),
    VIRTUAL_LEAST(BattleNetHooks, BattleNet(), WaitForSnapshot, "single play; net/NetworkGame installs its own while a network game runs"),
    VIRTUAL_LEAST(BattleNetHooks, BattleNet(), SendEndRequestState, "single play; net/NetworkGame installs its own while a network game runs"),
    VIRTUAL_LEAST(BattleNetHooks, BattleNet(), SendBattleEnded, "single play; net/NetworkGame installs its own while a network game runs"),
    VIRTUAL_LEAST(BattleNetHooks, BattleNet(), SendControlCode, "single play; net/NetworkGame installs its own while a network game runs"),
    VIRTUAL_LEAST(BattleNetHooks, BattleNet(), FlushBundle, "single play; net/NetworkGame installs its own while a network game runs"),
    VIRTUAL_LEAST(BattleNetHooks, BattleNet(), ResendTrackedTeams, "single play; net/NetworkGame installs its own while a network game runs"),
    VIRTUAL_LEAST(BattleNetHooks, BattleNet(), ResetLink, "single play; net/NetworkGame installs its own while a network game runs"),
    VIRTUAL_LEAST(BattleNetHooks, BattleNet(), ResetBattleSession, "single play; net/NetworkGame installs its own while a network game runs"),
    VIRTUAL_LEAST(BattleNetHooks, BattleNet(), SyncBattleResult, "single play; net/NetworkGame installs its own while a network game runs"),
    VIRTUAL_LEAST(BattleNetHooks, BattleNet(), AfterBattleExchange, "single play; net/NetworkGame installs its own while a network game runs"),
    VIRTUAL_LEAST(BattleNetHooks, BattleNet(), SetAfterBattleMark, "single play; net/NetworkGame installs its own while a network game runs"),
    VIRTUAL_LEAST(BattleNetHooks, BattleNet(), SendBridgePanelState, "single play; net/NetworkGame installs its own while a network game runs"),
    VIRTUAL_LEAST(BattleNetHooks, BattleNet(), SendSupportFlags, "single play; net/NetworkGame installs its own while a network game runs"),
    // SimOrderHooks (battle/sim/SimHooks.h)
    VIRTUAL_MEMBER(SimOrderHooks, SimOrders(), WakeAIOnContact, "battle/ai/tick: InstallCommandLayer and InstallBattleAI"),
    VIRTUAL_MEMBER(SimOrderHooks, SimOrders(), NotifyOrderEvent, "battle/ai/tick: InstallCommandLayer and InstallBattleAI"),
    VIRTUAL_MEMBER(SimOrderHooks, SimOrders(), UnlinkTeamCurrentOrder, "battle/ai/tick: InstallCommandLayer and InstallBattleAI"),
    VIRTUAL_LEAST(SimOrderHooks, SimOrders(), IsMemberInPlace, "the base is the real test: the soldier's move state 5 (in place)"),
    VIRTUAL_MEMBER(SimOrderHooks, SimOrders(), SetTeamMovingFlag, "battle/ai/tick: InstallCommandLayer and InstallBattleAI"),
    VIRTUAL_MEMBER(SimOrderHooks, SimOrders(), MarkTeamUnderFire, "battle/ai/tick: InstallCommandLayer and InstallBattleAI"),
    VIRTUAL_MEMBER(SimOrderHooks, SimOrders(), GetTeamTarget, "battle/ai/tick: InstallCommandLayer and InstallBattleAI"),
    VIRTUAL_MEMBER(SimOrderHooks, SimOrders(), FindFallBackTile, "battle/ai/tick: InstallCommandLayer and InstallBattleAI"),
    VIRTUAL_MEMBER(SimOrderHooks, SimOrders(), RefreshCommandTeamFromTeam, "battle/ai/tick: InstallCommandLayer and InstallBattleAI"),
    VIRTUAL_MEMBER(SimOrderHooks, SimOrders(), SideMainDirection, "battle/ai/tick: InstallCommandLayer and InstallBattleAI"),
    VIRTUAL_MEMBER(SimOrderHooks, SimOrders(), AssignTeamControllers, "battle/ai/tick: InstallCommandLayer and InstallBattleAI"),
    VIRTUAL_MEMBER(SimOrderHooks, SimOrders(), ExecuteOrderNodes, "battle/ai/tick: InstallCommandLayer and InstallBattleAI"),
    VIRTUAL_MEMBER(SimOrderHooks, SimOrders(), PruneOrderNodes, "battle/ai/tick: InstallCommandLayer and InstallBattleAI"),
    VIRTUAL_MEMBER(SimOrderHooks, SimOrders(), CommandTick, "battle/ai/tick: InstallCommandLayer and InstallBattleAI"),
    VIRTUAL_MEMBER(SimOrderHooks, SimOrders(), UpdateCommandLayer, "battle/ai/tick: InstallCommandLayer and InstallBattleAI"),
    VIRTUAL_MEMBER(SimOrderHooks, SimOrders(), NextNewCommandOrder, "battle/ai/tick: InstallCommandLayer and InstallBattleAI"),
    VIRTUAL_MEMBER(SimOrderHooks, SimOrders(), BindCommandOrderToTeam, "battle/ai/tick: InstallCommandLayer and InstallBattleAI"),
    VIRTUAL_MEMBER(SimOrderHooks, SimOrders(), ReadCommandOrder, "battle/ai/tick: InstallCommandLayer and InstallBattleAI"),
    VIRTUAL_MEMBER(SimOrderHooks, SimOrders(), CopyPlannedRoute, "battle/ai/tick: InstallCommandLayer and InstallBattleAI"),
    VIRTUAL_MEMBER(SimOrderHooks, SimOrders(), FinishCommandOrderIfDone, "battle/ai/tick: InstallCommandLayer and InstallBattleAI"),
    VIRTUAL_MEMBER(SimOrderHooks, SimOrders(), StartCommandLayer, "battle/ai/tick: InstallCommandLayer and InstallBattleAI"),
    VIRTUAL_MEMBER(SimOrderHooks, SimOrders(), FindBestCellForTeam, "battle/ai/tick: InstallCommandLayer and InstallBattleAI"),
    VIRTUAL_MEMBER(SimOrderHooks, SimOrders(), RunTeamAI, "battle/ai/tick: InstallCommandLayer and InstallBattleAI"),
    VIRTUAL_MEMBER(SimOrderHooks, SimOrders(), ChooseNextAction, "battle/ai/tick: InstallCommandLayer and InstallBattleAI"),
    VIRTUAL_MEMBER(SimOrderHooks, SimOrders(), CancelActionsOnNewOrder, "battle/ai/tick: InstallCommandLayer and InstallBattleAI"),
    VIRTUAL_MEMBER(SimOrderHooks, SimOrders(), WantsBattleEnd, "battle/ai/tick: InstallCommandLayer and InstallBattleAI"),
    VIRTUAL_MEMBER(SimOrderHooks, SimOrders(), NotifyAIArrival, "battle/ai/tick: InstallCommandLayer and InstallBattleAI"),
    VIRTUAL_MEMBER(SimOrderHooks, SimOrders(), NotifyAIMortarArrival, "battle/ai/tick: InstallCommandLayer and InstallBattleAI"),
    VIRTUAL_MEMBER(SimOrderHooks, SimOrders(), NotifyAIArtilleryArrival, "battle/ai/tick: InstallCommandLayer and InstallBattleAI"),
    VIRTUAL_MEMBER(SimOrderHooks, SimOrders(), SetAIDemolitionReady, "battle/ai/tick: InstallCommandLayer and InstallBattleAI"),
    // OrderNodeServices (battle/ai/orders/OrderNodes.h)
    VIRTUAL_MEMBER(OrderNodeServices, NodeServices(), GetPointedTeam, "battle/view/controls: InstallOrderEntry (OrderEntry)"),
    VIRTUAL_MEMBER(OrderNodeServices, NodeServices(), GetTargetedOrder, "battle/view/controls: InstallOrderEntry (OrderEntry)"),
    VIRTUAL_MEMBER(OrderNodeServices, NodeServices(), PlaySoundEffect, "battle/view/controls: InstallOrderEntry (OrderEntry)"),
    VIRTUAL_LEAST(OrderNodeServices, NodeServices(), AddTeamLogMessage, "the base is the real form: the line goes through the battle events' log (BattleLogMessage)"),
    VIRTUAL_LEAST(OrderNodeServices, NodeServices(), NetRelayOrderNode, kNetRelays),
    VIRTUAL_LEAST(OrderNodeServices, NodeServices(), NetRelayOrderNodeToHost, kNetRelays),
    VIRTUAL_LEAST(OrderNodeServices, NodeServices(), NetSendOrderNodeEvent, kNetRelays),
    VIRTUAL_LEAST(OrderNodeServices, NodeServices(), NetSendOrderOutcome, kNetRelays),
    VIRTUAL_LEAST(OrderNodeServices, NodeServices(), NetSendTeamChange, kNetRelays),
    VIRTUAL_LEAST(OrderNodeServices, NodeServices(), NetSendVehicleState, kNetRelays),
    VIRTUAL_LEAST(OrderNodeServices, NodeServices(), NetRequestBoardOrDismount, kNetRelays),
    VIRTUAL_LEAST(OrderNodeServices, NodeServices(), NetPreviewTeamPlacement, kNetRelays),
    VIRTUAL_LEAST(OrderNodeServices, NodeServices(), NetSendTeamPlacement, kNetRelays),
    // LessonOrderServices (battle/ai/orders/OrderNodes.h)
    VIRTUAL_MEMBER(LessonOrderServices, LessonServices(), InBootCampLesson, "battle/view/lesson: InstallLessonRunner"),
    VIRTUAL_MEMBER(LessonOrderServices, LessonServices(), LessonCheckOrder, "battle/view/lesson: InstallLessonRunner"),
    VIRTUAL_MEMBER(LessonOrderServices, LessonServices(), CompleteLessonStepForTeam, "battle/view/lesson: InstallLessonRunner"),
    VIRTUAL_MEMBER(LessonOrderServices, LessonServices(), LessonHoldsCommandTeam, "battle/view/lesson: InstallLessonRunner"),

    // MapServiceHooks (battle/map/MapServiceHooks.h)
    FUNCTION_MEMBER(MapServiceHooks, MapServiceHooksInForce(), LeastMapServiceHooks(), strategic.mapHasBridge, kStrategicMap),
    FUNCTION_MEMBER(MapServiceHooks, MapServiceHooksInForce(), LeastMapServiceHooks(), strategic.getMapBridge, kStrategicMap),
    FUNCTION_MEMBER(MapServiceHooks, MapServiceHooksInForce(), LeastMapServiceHooks(), strategic.isBridgeZone, kStrategicMap),
    FUNCTION_MEMBER(MapServiceHooks, MapServiceHooksInForce(), LeastMapServiceHooks(), strategic.isDeployCellAllowed, kStrategicMap),
    FUNCTION_MEMBER(MapServiceHooks, MapServiceHooksInForce(), LeastMapServiceHooks(), strategic.lastDeployRefusal, kStrategicMap),
    FUNCTION_MEMBER(MapServiceHooks, MapServiceHooksInForce(), LeastMapServiceHooks(), strategic.chooseEntryZone, kStrategicMap),
    FUNCTION_MEMBER(MapServiceHooks, MapServiceHooksInForce(), LeastMapServiceHooks(), strategic.zoneTakeCost, kStrategicMap),
    FUNCTION_MEMBER(MapServiceHooks, MapServiceHooksInForce(), LeastMapServiceHooks(), strategic.objectiveZoneOfBG, kStrategicMap),
    FUNCTION_MEMBER(MapServiceHooks, MapServiceHooksInForce(), LeastMapServiceHooks(), strategic.getBGSlotByte, kStrategicMap),
    FUNCTION_MEMBER(MapServiceHooks, MapServiceHooksInForce(), LeastMapServiceHooks(), ai.getAISide, kCommander),
    FUNCTION_MEMBER(MapServiceHooks, MapServiceHooksInForce(), LeastMapServiceHooks(), ai.planKind, kCommander),
    FUNCTION_MEMBER(MapServiceHooks, MapServiceHooksInForce(), LeastMapServiceHooks(), ai.battleGroup, kCommander),
    FUNCTION_MEMBER(MapServiceHooks, MapServiceHooksInForce(), LeastMapServiceHooks(), ai.refreshTeamOrders, kContactReactions),
    FUNCTION_MEMBER(MapServiceHooks, MapServiceHooksInForce(), LeastMapServiceHooks(), ai.setCellBurningFlag, kContactReactions),
    FUNCTION_MEMBER(MapServiceHooks, MapServiceHooksInForce(), LeastMapServiceHooks(), sim.notifyFireEffect, kMapNotices),
    FUNCTION_MEMBER(MapServiceHooks, MapServiceHooksInForce(), LeastMapServiceHooks(), net.isNetworkHost, kLayerNetwork),
    FUNCTION_MEMBER(MapServiceHooks, MapServiceHooksInForce(), LeastMapServiceHooks(), net.isNetworkJoiner, kLayerNetwork),
    FUNCTION_MEMBER(MapServiceHooks, MapServiceHooksInForce(), LeastMapServiceHooks(), net.sendMapDamage, kLayerNetwork),
    FUNCTION_MEMBER(MapServiceHooks, MapServiceHooksInForce(), LeastMapServiceHooks(), net.sendBattleSetup, kLayerNetwork),
    FUNCTION_MEMBER(MapServiceHooks, MapServiceHooksInForce(), LeastMapServiceHooks(), net.takeReceivedBattleSetup, kLayerNetwork),
    FUNCTION_MEMBER(MapServiceHooks, MapServiceHooksInForce(), LeastMapServiceHooks(), net.waitStep, kLayerNetwork),
    FUNCTION_MEMBER(MapServiceHooks, MapServiceHooksInForce(), LeastMapServiceHooks(), units.soldiersOnTile, kUnitMap),
    FUNCTION_MEMBER(MapServiceHooks, MapServiceHooksInForce(), LeastMapServiceHooks(), units.vehiclesOnTile, kUnitMap),
    FUNCTION_MEMBER(MapServiceHooks, MapServiceHooksInForce(), LeastMapServiceHooks(), units.setSoldierCasualtyState, kUnitMap),
    FUNCTION_MEMBER(MapServiceHooks, MapServiceHooksInForce(), LeastMapServiceHooks(), units.setSoldierState, kUnitMap),
    FUNCTION_MEMBER(MapServiceHooks, MapServiceHooksInForce(), LeastMapServiceHooks(), units.applyVehicleDamage, kUnitMap),
    FUNCTION_MEMBER(MapServiceHooks, MapServiceHooksInForce(), LeastMapServiceHooks(), units.setTeamStatus, kUnitMap),
    // BattleMapHooks (battle/map/BattleMap.h), of the current battle map
    FUNCTION_LEAST(BattleMapHooks, CurrentBattleMap().hooks, LeastMapHooks(), fatalDataError,
                   "the base is the real form: the fatal data error ends the program with its message"),
    FUNCTION_MEMBER(BattleMapHooks, CurrentBattleMap().hooks, LeastMapHooks(), yieldBattleFrame, kMapNotices),
    FUNCTION_LEAST(BattleMapHooks, CurrentBattleMap().hooks, LeastMapHooks(), timedYield,
                   "the sight cache is built off the main thread, where no frame may run; its progress reaches the banner through losBuildProgress"),
    FUNCTION_LEAST(BattleMapHooks, CurrentBattleMap().hooks, LeastMapHooks(), losBuildProgress,
                   "the base is the real form: the progress on the status banner"),
    FUNCTION_LEAST(BattleMapHooks, CurrentBattleMap().hooks, LeastMapHooks(), diagnosticLine,
                   "the base is the real form: the line on the standard error stream"),
    FUNCTION_MEMBER(BattleMapHooks, CurrentBattleMap().hooks, LeastMapHooks(), onTileTerrainChanged, kMapNotices),
    FUNCTION_MEMBER(BattleMapHooks, CurrentBattleMap().hooks, LeastMapHooks(), fortificationElementAt, kUnitMap),
    FUNCTION_MEMBER(BattleMapHooks, CurrentBattleMap().hooks, LeastMapHooks(), canVehicleStandAt, kUnitMap),
    FUNCTION_MEMBER(BattleMapHooks, CurrentBattleMap().hooks, LeastMapHooks(), vehicleTypeSize, kUnitMap),
    // TeamRoutePlanner (battle/ai/orders/OrderBinding.h)
    {"TeamRoutePlanner", "planner", "app/LayerHooks: InstallTeamRoutePlanner(PlanTeamRoute)", false,
     [] { return InstalledTeamRoutePlanner() == nullptr; }},
    // The battle frame of long work (rules/BattleFrameClock.h)
    {"BattleFrameRunner", "runFrame", "app: GameInit (SetBattleFrameRunner(RunBattleFrame))", false,
     [] { return !HasBattleFrameRunner(); }, "a tool has no window of its own; its view run draws between the passes"},
    // FrameClockHooks (rules/BattleFrameClock.h): the network game's pace
    FUNCTION_MEMBER(FrameClockHooks, FrameClockHooksInForce(), FrameClockHooks{}, isNetworkGame, kFrameClock),
    FUNCTION_MEMBER(FrameClockHooks, FrameClockHooksInForce(), FrameClockHooks{}, networkGameSpeed, kFrameClock),
    FUNCTION_MEMBER(FrameClockHooks, FrameClockHooksInForce(), FrameClockHooks{}, isJoiningMachine, kFrameClock),
    FUNCTION_MEMBER(FrameClockHooks, FrameClockHooksInForce(), FrameClockHooks{}, gameSpeedSetting, kFrameClock),
    // CommanderHooks (battle/ai/orders/CommanderHooks.h)
    POINTER_MEMBER(CommanderHooks, CommanderHooksInForce(), LeastCommanderHooks(), checkGroupMissions,
                   "battle/ai/command: InstallCommandLayer (InstallCommanderHooks)"),
    POINTER_MEMBER(CommanderHooks, CommanderHooksInForce(), LeastCommanderHooks(), flagGroupsForReplan,
                   "battle/ai/command: InstallCommandLayer (InstallCommanderHooks)"),
    // BattleSimHooks (battle/sim/BattleState.h)
    POINTER_MEMBER(BattleSimHooks, BattleSimHooksInForce(), LeastBattleSimHooks(), sendPauseCode, "app/LayerHooks: NetSetPauseCode"),
    // CampaignHooks (state/CampaignHooks.h)
    POINTER_MEMBER(CampaignHooks, CampaignStateHooks(), LeastCampaignHooks(), readGameSetup, kCampaign),
    POINTER_MEMBER(CampaignHooks, CampaignStateHooks(), LeastCampaignHooks(), isNetworkJoiner, kCampaign),
    POINTER_MEMBER(CampaignHooks, CampaignStateHooks(), LeastCampaignHooks(), setMapOwner, kCampaign),
    POINTER_MEMBER(CampaignHooks, CampaignStateHooks(), LeastCampaignHooks(), resetBattleStats, kCampaign),
    POINTER_MEMBER(CampaignHooks, CampaignStateHooks(), LeastCampaignHooks(), storeSideSoldierRecord, kCampaign),
    // SoundThreadHooks (sound/SoundThread.h)
    POINTER_MEMBER(SoundThreadHooks, SoundThreadHooksInForce(), LeastSoundThreadHooks(), localSide, kServices, kNoSoundThread),
    POINTER_MEMBER(SoundThreadHooks, SoundThreadHooksInForce(), LeastSoundThreadHooks(), isBattleInProgress, kServices, kNoSoundThread),
    POINTER_MEMBER(SoundThreadHooks, SoundThreadHooksInForce(), LeastSoundThreadHooks(), isNetworkHost, kServices, kNoSoundThread),
    POINTER_MEMBER(SoundThreadHooks, SoundThreadHooksInForce(), LeastSoundThreadHooks(), isNetworkJoiner, kServices, kNoSoundThread),
    POINTER_MEMBER(SoundThreadHooks, SoundThreadHooksInForce(), LeastSoundThreadHooks(), sendSoundEvent, kServices, kNoSoundThread),
    POINTER_MEMBER(SoundThreadHooks, SoundThreadHooksInForce(), LeastSoundThreadHooks(), isBattleClockRunning, kServices, kNoSoundThread),
    POINTER_MEMBER(SoundThreadHooks, SoundThreadHooksInForce(), LeastSoundThreadHooks(), getScreenMode, kServices, kNoSoundThread),
    // UiNetworkHooks (ui/UiHooks.h)
    POINTER_MEMBER(UiNetworkHooks, UiNetwork(), LeastUiNetworkHooks(), peerNotReady,
                   "net: InstallNetworkUiHooks (app/LayerHooks)"),
    POINTER_MEMBER(UiNetworkHooks, UiNetwork(), LeastUiNetworkHooks(), showPeerWaitBanner,
                   "net: InstallNetworkUiHooks (app/LayerHooks)"),
    POINTER_MEMBER(UiNetworkHooks, UiNetwork(), LeastUiNetworkHooks(), setPauseCode,
                   "net: InstallNetworkUiHooks (app/LayerHooks)"),
    };
}

}  // namespace

const std::vector<HookMember>& HookMembers() {
    static const std::vector<HookMember> list = MakeList();
    return list;
}

std::vector<std::string> UnansweredHookMembers(bool headless) {
    std::vector<std::string> out;
    for (const HookMember& m : HookMembers()) {
        const std::string name = std::string(m.table) + "::" + m.member;
        const bool least = m.isLeast();
        if (headless && m.headlessReason != nullptr) continue;
        if (least && !m.leastOnPurpose)
            out.push_back(name + ": still the least form; to be installed by " + m.answer);
        else if (!least && m.leastOnPurpose)
            out.push_back(name + ": installed, though listed as least on purpose (" + m.answer + ")");
    }
    return out;
}

void ResetHookMembersToLeast() {
    ResetUnitHooks();
    InstallBattleViewHooks(nullptr);
    InstallBattleNetHooks(nullptr);
    InstallSimOrderHooks(nullptr);
    InstallOrderNodeServices(nullptr);
    InstallLessonOrderServices(nullptr);
    ResetMapServiceHooks();
    CurrentBattleMap().hooks = LeastMapHooks();
    InstallTeamRoutePlanner(nullptr);
    SetBattleFrameRunner({});
    SetFrameClockHooks({});
    SetCommanderHooks({});
    ResetBattleSimHooks();
    ResetCampaignHooks();
    SetSoundThreadHooks({});
    ResetUiNetworkHooks();
}

std::vector<std::string> ListedHookMembers(const std::string& table) {
    std::vector<std::string> out;
    for (const HookMember& m : HookMembers())
        if (table == m.table) out.push_back(m.member);
    return out;
}
