/*
 * Checks that the hooks the program's layers offer one another are in the state they should be in.
 * A list of records names each member, who installs it and a test that asks, at the moment of the
 * call, whether the hook in force is still its least form, the default used when nothing is
 * installed. The audits walk that list and turn each disagreement into a line of text, so an empty
 * result means agreement. One audit suits single play and tools, the other a running network game,
 * which AuditNetworkGame starts and ends itself. The reset takes the tables back to their least
 * forms.
 */
#include "app/HookAudit.h"

#include <cstdint>
#include <cstring>

#include "battle/ai/orders/CommanderHooks.h"
#include "battle/ai/orders/OrderBinding.h"
#include "battle/ai/orders/OrderNodes.h"
#include "battle/map/BattleMap.h"
#include "battle/map/LosCache.h"
#include "battle/map/MapServiceHooks.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/BattleViewHooks.h"
#include "battle/sim/SimHooks.h"
#include "battle/sim/StrategicMapHooks.h"
#include "battle/view/BattleViewSteps.h"
#include "battle/view/LessonHooks.h"
#include "battle/view/OverlayCompositor.h"
#include "battle/view/VehicleMarks.h"
#include "battle/view/ViewHooks.h"
#include "battle/view/lesson/LessonRunner.h"
#include "core/AppServices.h"
#include "core/Settings.h"
#include "frontend/FrontEndHooks.h"
#include "frontend/NetScreen.h"
#include "gfx/BattleViewServices.h"
#include "gfx/Direct3D.h"
#include "net/NetworkGame.h"
#include "net/NetworkSession.h"
#include "net/lobby/LobbyClient.h"
#include "net/lobby/LobbyService.h"
#include "strategic/OrderBlock.h"
#include "strategic/ScreensNet.h"
#include "strategic/StrategicMap.h"
#include "strategic/screens/MapScreen.h"
#include "ui/EditorDialogs.h"
#include "ui/PointerMode.h"
#include "ui/ScreenManager.h"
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
    // Odd for a virtual member: with pointers of 8 bytes, 17 means byte offset 16, the third entry
    // of the vtable. For a member that is not virtual it is the function's own address, which is
    // even.
    uintptr_t ptr;
    // Bytes to add to the object's address to reach the part whose vtable holds the slot; 0 when
    // that part lies at the start of the object.
    ptrdiff_t adj;
};

// Compares the two entries without calling the member, so hooks that send, draw or play something
// can be tested at any time. An override that only calls the base still has an entry of its own
// and counts as installed, as does one inherited from a class in between. The member must not be
// overloaded, because M could not be deduced from its name.
template <class T, class M>
bool SameVirtualSlot(const T& installed, const T& least, M member) {
    // The copy below takes exactly two words out of the member pointer; on a platform that lays
    // these pointers out in another size the build stops here instead of reading wrong bytes.
    static_assert(sizeof(M) == sizeof(MemberPointerRep), "a pointer to a member function of two words");
    MemberPointerRep rep;
    // No cast leads from a member pointer to its two words, and reading it through another type
    // would break the aliasing rules, so the bytes are copied.
    std::memcpy(&rep, &member, sizeof rep);
    // The low bit tells the two kinds apart. Answering "same" means that a hook listed here which
    // loses its virtual keyword is reported as never installed, instead of having its address used
    // as a vtable offset.
    if ((rep.ptr & 1) == 0) return true;  // not virtual: nothing can override it
    // Run once for each object with the same slot, so the only thing that can differ between the
    // two results is the function found in the vtable.
    auto entry = [&rep](const T& object) {
        // Counted in bytes, hence the char pointer: adding to a T pointer would step by whole
        // objects.
        const char* base = reinterpret_cast<const char*>(&object) + rep.adj;
        // The first word of a polymorphic object is its vtable pointer. It points at the entry of
        // the first virtual function, so slots count from 0 there; the type information lies
        // before that address and is not in the way.
        const void* const* vtable = *reinterpret_cast<const void* const* const*>(base);
        // The 1 is taken off to get the byte offset, and the division makes it an index: 17 gives
        // 16 / 8 = 2. A virtual destructor takes two entries, so in a class that declares it first
        // this is the first member after it.
        return vtable[(rep.ptr - 1) / sizeof(void*)];
    };
    // Equal addresses mean that a call through either object would run the same function, the
    // base's own.
    return entry(installed) == entry(least);
}

template <class T>
const T& LeastOf() {
    // Made at the first call and kept to the end of the program, so the references handed out stay
    // valid. Being const, a plain record needs a default value for each of its members, or this
    // does not compile.
    static const T least;
    return least;
}

// For hooks held as std::function, which offers no comparison between two of them: the types of
// the stored callables are compared instead. Every lambda has a type of its own, so an installed
// lambda differs from the default one. Two plain function pointers of one signature share a type
// and count as the same.
template <class F>
bool SameTarget(const F& inForce, const F& least) {
    // An empty std::function reports the type void, so two empty ones are the same and an empty
    // one differs from a filled one.
    return inForce.target_type() == least.target_type();
}

// The hooks a battle map has before anyone touches it. They may hold working defaults, so the
// comparison is with an untouched map and not with empty functions. ResetHookMembersToLeast copies
// from here as well.
const BattleMapHooks& LeastMapHooks() {
    // A whole map is made for the sake of its hooks, once and only when first asked for. Nothing
    // may install hooks into it, or both the comparisons and the reset would take the changed form
    // for the least one.
    static const BattleMap fresh;
    // The reference points into the static map, which lasts as long as the program.
    return fresh.hooks;
}

// The counterpart of LeastOf for the commander's record. The entries compare each of its function
// pointers with the one in the record in force.
const CommanderHooks& LeastCommanderHooks() {
    static const CommanderHooks least;
    return least;
}

// The counterpart of LeastOf for the sound thread's record; each pointer in it is what the
// thread's hooks hold before the services are installed.
const SoundThreadHooks& LeastSoundThreadHooks() {
    static const SoundThreadHooks least;
    return least;
}

// Nothing installed shows as a null pointer, while the vtable test needs an object. The
// default-made base takes its place, and compared with itself it makes each member least.
const NetworkGameHooks& NetworkGameHooksInForce() {
    const NetworkGameHooks* installed = InstalledNetworkGameHooks();
    // Only a reference is returned and no copy is made: a copy into the base type would have the
    // base's vtable, and each installed member would look least.
    return installed != nullptr ? *installed : LeastOf<NetworkGameHooks>();
}

// The network game's hooks are also the screens' hooks: this converts the same object to its base
// type. One installation therefore answers the entries of both tables, and SameVirtualSlot works
// on the base part of the object.
const NetScreenHooks& NetScreenHooksInForce() { return NetworkGameHooksInForce(); }

// The interfaces the running network game hands its parts (the least forms
// without one).
const NetSessionEffects& SessionEffectsInForce() {
    // Asked anew at each test, as the effects belong to the running game and the reference must
    // not be kept after the game has ended.
    NetworkGame* game = CurrentNetworkGame();
    // Without a game the base object answers, so in single play the entries read as least, which
    // is what VIRTUAL_NETWORK lists for that state.
    return game != nullptr ? game->Session().Effects() : LeastOf<NetSessionEffects>();
}
// The same rule for the pump's effects. They are reached through the pump, so what is tested is
// the object the pump really calls, not the one the game was meant to hand it.
const NetPumpEffects& PumpEffectsInForce() {
    NetworkGame* game = CurrentNetworkGame();
    return game != nullptr ? game->Pump().Effects() : LeastOf<NetPumpEffects>();
}
// Taken from the game itself and not from one of its parts, unlike the session's, pump's, records'
// and transfer's effects.
const NetReplicationHooks& ReplicationHooksInForce() {
    NetworkGame* game = CurrentNetworkGame();
    return game != nullptr ? game->ReplicationHooks() : LeastOf<NetReplicationHooks>();
}
// The record effects lie one level deeper, in the game's services. Most entries of this table are
// least on purpose even in a network game, so the object found here is expected to override very
// little.
const NetRecordEffects& RecordEffectsInForce() {
    NetworkGame* game = CurrentNetworkGame();
    return game != nullptr ? game->Services().Records().Effects() : LeastOf<NetRecordEffects>();
}
// The file transfer's effects, with the same fallback, so that the entries can be tested whether
// or not a game runs.
const NetTransferEffects& TransferEffectsInForce() {
    NetworkGame* game = CurrentNetworkGame();
    return game != nullptr ? game->Transfer().Effects() : LeastOf<NetTransferEffects>();
}

// The strategic layer's least form is none installed. A layer that answers
// what every layer must (and keeps the base's other members) stands in for
// it, so that the members with a least form of their own are compared.
class BareStrategicLayer final : public StrategicLayer {
public:
    // The bodies of these overrides do not matter to the comparison, which reads the vtable and
    // calls nothing; they exist so that an object can be made. Each of the seven has its
    // LAYER_MEMBER entry in the list. A further pure virtual member in StrategicLayer would need
    // an override here before this class could be made again, and an entry there.
    bool NewCampaign(GameState*) override { return false; }
    bool Write(FILE*) override { return false; }
    bool Read(FILE*, int32_t, GameState*) override { return false; }
    void AdvanceIfBattlesDone(GameState*) override {}
    void UpdateForcesForTurn(GameState*) override {}
    int32_t WeatherForDay(int32_t) const override { return 0; }
    bool WithdrawBG(int, int, GameState*) override { return false; }
};
// The installed layer, or the bare one in its place, so that the vtable test has an object to read
// in either case.
const StrategicLayer& StrategicLayerInForce() {
    static const BareStrategicLayer bare;
    const StrategicLayer* installed = InstalledStrategicLayer();
    // With none installed the bare layer is compared with another bare one. They are two objects
    // of one class and share a vtable, so each member comes out as least.
    return installed != nullptr ? *installed : bare;
}
// For the members a layer may leave alone: they stay least even with a layer installed, until that
// layer overrides them. A test for an installed layer alone would miss that case.
template <class M>
bool StrategicLayerMemberIsLeast(M member) {
    static const BareStrategicLayer bare;
    // The type is named because the two arguments have different static types, the interface and
    // the bare class, and T could not be deduced from both. As StrategicLayer both are read
    // through the same vtable layout.
    return SameVirtualSlot<StrategicLayer>(StrategicLayerInForce(), bare, member);
}

// The strategic map's observer: the strategic screen's while it is shown.
const StrategicObserver& StrategicObserverInForce() {
    // The observer hangs on the strategic map, so there are two ways to have none: no map, or a
    // map nobody observes.
    const StrategicMap* map = GetStrategicMap();
    // Both cases fall back to the default-made base, and the map is tested before its observer is
    // asked for.
    return map != nullptr && map->Observer() != nullptr ? *map->Observer() : LeastOf<StrategicObserver>();
}

// A battle pointer mode's handlers are least while every member is null.
template <int Mode>
bool PointerModeIsLeast() {
    // The mode is a template argument, so the lambda in a list entry can name it without capturing
    // anything, and one function serves all the modes listed.
    const PointerModeHandlers& h = PointerModeHandlersOf(Mode);
    // One handler that is set is enough to count the mode as installed, because modes need not use
    // all of them. A handler added to PointerModeHandlers has to be added to this test, or a mode
    // that sets only that one would be reported as not installed.
    return h.frame == nullptr && h.end == nullptr && h.forcedEnd == nullptr && h.click == nullptr &&
           h.key == nullptr && h.release == nullptr;
}

// An interface member that must be installed. The fields run: table, member, who installs it,
// whether least is intended, the test. GET stands inside the lambda, so the object in force is
// looked up at each test and not when the list is made. Writing &T::M makes the compiler reject an
// entry whose member was renamed or removed.
#define VIRTUAL_MEMBER(T, GET, M, ANSWER) \
    {#T, #M, ANSWER, false, [] { return SameVirtualSlot<T>(GET, LeastOf<T>(), &T::M); }}
// The same test with the flag turned round: here least is the wanted state, and the text gives the
// reason instead of an installer. UnansweredHookMembers reports such a member once something
// overrides it, so that the reason is looked at again.
#define VIRTUAL_LEAST(T, GET, M, WHY) {#T, #M, WHY, true, [] { return SameVirtualSlot<T>(GET, LeastOf<T>(), &T::M); }}
// For std::function members. M is pasted as text and may be a path: strategic.mapHasBridge becomes
// (hooks).strategic.mapHasBridge and is listed under that whole name. The optional last argument
// is the reason a tool run skips the entry; left out, it leaves a trailing comma, which a braced
// list allows.
#define FUNCTION_MEMBER(T, IN_FORCE, LEAST, M, ANSWER, ...) \
    {#T, #M, ANSWER, false, [] { return SameTarget((IN_FORCE).M, (LEAST).M); }, __VA_ARGS__}
// A std::function whose default already does the work. It takes no reason for tools, so the member
// has to be least in a tool run as well.
#define FUNCTION_LEAST(T, IN_FORCE, LEAST, M, WHY) {#T, #M, WHY, true, [] { return SameTarget((IN_FORCE).M, (LEAST).M); }}
// For plain function pointers, which can be compared directly; unlike SameTarget this tells two
// functions of one signature apart. The comparison is with the least record and not with null,
// because a default may itself be a working function. The optional last argument is the reason a
// tool run skips the entry.
#define POINTER_MEMBER(T, IN_FORCE, LEAST, M, ANSWER, ...) \
    {#T, #M, ANSWER, false, [] { return (IN_FORCE).M == (LEAST).M; }, __VA_ARGS__}
// A function pointer meant to keep its default. Some of these are filled later, when a panel or a
// screen is made, and from then on the single-play audit reports them, so it belongs before that
// point.
#define POINTER_LEAST(T, IN_FORCE, LEAST, M, WHY) {#T, #M, WHY, true, [] { return (IN_FORCE).M == (LEAST).M; }}
// Least at start-up (single play); installed by INSTALLER while a network game runs.
// A member of the strategic layer that every layer answers: least while none is installed.
#define LAYER_MEMBER(M) {"StrategicLayer", #M, kStrategicLayer, false, [] { return InstalledStrategicLayer() == nullptr; }}
// A member of the strategic layer with a least form of its own.
#define LAYER_DEFAULT(M) {"StrategicLayer", #M, kStrategicLayer, false, [] { return StrategicLayerMemberIsLeast(&StrategicLayer::M); }}
// One entry for a whole mode, as its handlers are installed together. The name is joined from
// literals, so 3 and "terrain readout" give "mode 3 (terrain readout)"; NAME must therefore be a
// string literal and cannot be one of the constants below.
#define POINTER_MODE(MODE, NAME, INSTALLER) \
    {"PointerModeHandlers", "mode " #MODE " (" NAME ")", INSTALLER, false, [] { return PointerModeIsLeast<MODE>(); }}
// A member with two right states: least in single play, installed in a network game. The flag and
// the single-play text serve UnansweredHookMembers, the phase and INSTALLER serve
// UnansweredNetworkHookMembers. The null between them is the reason for tools: there is none, so a
// tool run checks these members too.
#define VIRTUAL_NETWORK(T, GET, M, INSTALLER)                                                                   \
    {#T, #M, kSinglePlay, true, [] { return SameVirtualSlot<T>(GET, LeastOf<T>(), &T::M); }, nullptr, \
     NetworkPhase::Installed, INSTALLER}
// Least on purpose, also while a network game runs.
#define VIRTUAL_NETWORK_LEAST(T, GET, M, WHY) \
    {#T, #M, WHY, true, [] { return SameVirtualSlot<T>(GET, LeastOf<T>(), &T::M); }, nullptr, NetworkPhase::Least}

// These texts end up in the findings and nowhere else: no code looks an installer up by them. When
// an installation moves to another function, the text has to be changed by hand. This one covers
// the map's strategic questions and the battle's strategic hooks, which come with the strategic
// map.
constexpr const char* kStrategicMap = "strategic: CreateStrategicMap (InstallStrategicBattleHooks)";
// The three questions the map asks about the side the computer plays: which side, its plan and its
// battle group.
constexpr const char* kCommander = "battle/ai/command: InstallBattleAI (InstallCommanderMapHooks)";
// Kept apart from the commander's text although both start at InstallBattleAI, because a finding
// should name the inner step that did not run.
constexpr const char* kContactReactions = "battle/ai/team: InstallBattleAI (InstallContactReactionMapHooks)";
// The map's network questions are plain members and not network ones: they have to be installed in
// single play too, where they are there to ask the session for its role.
constexpr const char* kLayerNetwork = "app/LayerHooks: the network session's role and sends";
// Used for two tables, the units part of the map service hooks and three hooks of the battle map
// itself. The second group sits on the current map, so it is tested there.
constexpr const char* kUnitMap = "battle/units: InstallUnitMapHooks (app/LayerHooks)";
// Also used for two tables: the fire notice of the map service hooks and three notices of the
// current battle map. Findings in both at once point to this single step.
constexpr const char* kMapNotices = "battle/sim: ConnectMapNotices (app/LayerHooks)";
// Covers the whole record of campaign hooks, which the state layer uses to ask upwards.
constexpr const char* kCampaign = "app/LayerHooks: InstallCampaignHooks";
// Covers the sound thread's hooks and the settings' question whether a network game runs. Both are
// skipped in tool runs, each for a reason of its own.
constexpr const char* kServices = "app/ServiceHooks: InstallServiceHooks";
// A reason and not an installer: the question whether a team is in such a list has the constant
// answer the base gives. Should the battle AI begin to keep such lists, its two entries must
// become installed ones.
constexpr const char* kNoAttackLists =
    "the battle AI keeps no attack or defence lists (its groups hold the teams it plans for), so no team is ever in one";
// The order nodes' service object is in force in single play too, with the order entry's members;
// the relays are the part that only a network game overrides. That is why one table mixes plain
// and network entries.
constexpr const char* kNetRelays = "net/NetworkGame: its order-node relays (NodeRelays, InstallOrderNodeServices)";
// Given a text of its own because the same drop travels differently from each side.
constexpr const char* kNetPlacementRelay =
    "net/NetworkGame: its order-node relays (NodeRelays, InstallOrderNodeServices): a joiner's drop goes to the host "
    "as JM_PLACE_TEAM, the host's own drop to the joiner as the team's, its vehicle's and its men's records and "
    "HM_TEAM_PLACED";
// A reason of this kind is handed over as an entry's last argument. UnansweredHookMembers only
// asks whether there is one and then skips the entry in a tool run; the words are for the reader
// of the list.
constexpr const char* kNoSoundThread = "a tool runs no sound thread";
// The state holds only up to the making of the panel. After that the four overview members are
// installed and the single-play audit would name them.
constexpr const char* kOverviewPanel = "least until a battle's overview panel is made, which installs its own (battle/view/OverviewPanel)";
// Used by three entries in two tables, the view hooks and the map screen's hooks. Each is paired
// with the reason below, so that a tool run does not ask for them.
constexpr const char* kStrategicScreen = "strategic/screens: RegisterStrategicScreen (app: GameInit's RegisterGameScreens)";
constexpr const char* kNoStrategicScreen = "a tool has no strategic screen";
// Applies to two questions about the selected team, one in the view hooks and one in the overlay
// hooks. Both are answered by the same screen once it exists, so both change state together.
constexpr const char* kBattleScreen = "least until the battle screen is made, which installs its own (battle/view/BattleScreen)";
// Skips the four editor dialog hooks, which InstallDialogLayerHooks installs in the game.
constexpr const char* kNoDialogs = "a tool shows no dialogs";
// Here the least form is what a tool needs, not merely something it can do without, hence the
// whole record of service hooks is skipped.
constexpr const char* kToolServices = "a tool keeps the process's own shutdown and shows no modal boxes";
// The battle view's side of a network game. Two members of the same table stay least even then;
// kPlacedCell tells why.
constexpr const char* kNetGame = "net/NetworkGame: its view hooks (ViewHooks, InstallViewNetHooks)";
// Shared by the network members of three tables: the units' network hooks, the battle events and
// the battle session's network hooks. If the installation does not run, all three show up in the
// findings.
constexpr const char* kNetBattleHooks = "net/NetworkGame: InstallBattleHooks (its battle, unit and event hooks)";
// Put in by the VIRTUAL_NETWORK macro itself. It is printed when such a member is found installed
// although the single-play audit runs, for instance when a game left its hooks behind.
constexpr const char* kSinglePlay = "single play: the least form until a network game runs";
// The reason for two members that look as if they should follow the placement relay and
// deliberately do not. If a network game ever installed them, the placed cell would be kept in two
// places, which is what the audit would then point out.
constexpr const char* kPlacedCell =
    "a running network game installs neither: the joiner's drop goes to the host through the order-node relays "
    "(NetPreviewTeamPlacement, NetSendTeamPlacement), which record the placed cell in the session "
    "(NetSession::RememberPlacedCell) and put the team on that cell at once, so the leader's own tile and element "
    "are the cell the selection follows";
// Used for the session's and the pump's effects alike. Both are tested through the part that calls
// them, so a game that gave a part another object would be noticed.
constexpr const char* kNetItself = "net/NetworkGame: the network game is its session's and its pump's effects";
// The replicator's table holds network entries only: outside a game there is nothing to replicate,
// and the least form answers.
constexpr const char* kNetReplicator = "net/NetworkGame: its Replicator, handed to the joiner-message handlers";
// Needed by a single entry, the banner; the other record effects keep their base form.
constexpr const char* kNetRecords = "net/NetworkGame: its RecordEffects, handed to the record services";
// Everything in the transfer's table except the report of a failed transfer, whose base form does
// the work.
constexpr const char* kNetTransfers = "net/NetworkGame: its TransferEffects, handed to the record services";
// Stands with those record effects whose default reads or changes the battle directly. They are
// checked in both phases, so an override added later is reported even while a network game runs.
constexpr const char* kRecordsReal = "the base is the real form: the battle's own value or step";
// One object answers two tables, the screens' hooks and the game's own, through
// NetScreenHooksInForce. If it is not installed, the members of both appear in the findings, apart
// from the text member, which is least on purpose.
constexpr const char* kNetHooks = "app/NetworkHooks: InstallNetworkGameHooks (the front end's set-up record, the window, the screens)";
// Holds while the lobby screen is closed; an audit made with the screen open would report these
// members as installed.
constexpr const char* kLobbyScreen = "frontend/NetScreen: the lobby screen installs itself while it is open";
// Separate from kNetHooks though the same function does it, since the orders' exchange is
// installed by an inner step of its own.
constexpr const char* kStrategicNet = "app/NetworkHooks: InstallNetworkGameHooks (InstallStrategicNetwork)";
// NetScreensInterface answers single play while no network game runs and the running game while one does.
constexpr const char* kScreensNet = "app/NetworkHooks: InstallNetworkGameHooks (InstallScreensNet)";
// Used inside the two layer macros and not in the list. The same call makes the map and installs
// it as the layer, so one step answers all these entries.
constexpr const char* kStrategicLayer = "strategic: CreateStrategicMap (the strategic map installs itself, InstallStrategicLayer)";
// One object answers the whole table, so when it is absent each of its members is named, and the
// one installation clears them all.
constexpr const char* kLessonWorld = "battle/view/lesson: InstallLessonRunner(nullptr) (GameLessonWorld, app/LayerHooks)";
// Two members share this text and also one test: the decider is held as a single pointer, so both
// are installed or neither is.
constexpr const char* kCellDecider = "battle/ai/orders: InstallCellVisibilityDecider (app/LayerHooks)";
// Also named by the battle's entry in the special modes, because InstallBattleScreens sets that
// handler together with the frame steps.
constexpr const char* kFrameSteps = "app/BattleScreens: InstallBattleScreens (GameInit's RegisterGameScreens)";
// Covers the special modes' movie and splash members. The battle's member of the same record comes
// from another installer, which is why installers read the record, change their part and put it
// back.
constexpr const char* kIntroPages = "frontend/IntroPages: InstallIntroPages (GameInit's RegisterGameScreens)";
// Skips the special modes in a tool run, the battle's included.
constexpr const char* kNoScreens = "a tool has no window of its own and no screens";
// Shows in a finding when the audit runs while the strategic screen is up. Leaving that screen is
// expected to make the members least again.
constexpr const char* kStrategicObserver =
    "least until the strategic screen is shown, which attaches its own to the strategic map while it is "
    "(strategic/screens/StrategicScreen)";
// Three installers share the table of pointer modes. The entry for each mode names its own, so a
// finding leads to the one that did not run.
constexpr const char* kPointerModes = "battle/view/controls: InstallBattlePointerModes (app/LayerHooks)";
// The modes that pick a target or a facing; they are listed between the others in order of their
// mode numbers.
constexpr const char* kTargetModes = "battle/view/controls: InstallTargetModes (app/LayerHooks)";
// Installed by a step of its own, and used for mode 16 alone.
constexpr const char* kBandMode = "battle/view: InstallBandSelectMode (app/LayerHooks)";

// The findings follow the order of the records here. As an example, the entry for
// UpdatePointedUnit becomes the table name "UnitViewHooks", the member's name, its installer,
// false, and a test that compares that slot of ViewHooks() with the slot of a default-made
// UnitViewHooks.
std::vector<HookMember> MakeList() {
    // The way a table holds its members decides the macro: VIRTUAL for an interface class,
    // FUNCTION for std::function, POINTER for a function pointer. The ending decides the wanted
    // state: MEMBER installed, LEAST never, NETWORK only during a network game. Hooks kept as one
    // single pointer or function have no table to compare, so their records are written out with a
    // test for none. A new table also needs its step in ResetHookMembersToLeast.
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
    VIRTUAL_NETWORK(UnitNetworkHooks, NetHooks(), IsNetworkHost, kNetBattleHooks),
    VIRTUAL_NETWORK(UnitNetworkHooks, NetHooks(), IsNetworkJoiner, kNetBattleHooks),
    VIRTUAL_NETWORK(UnitNetworkHooks, NetHooks(), NetSendTeamGraphicsRefresh, kNetBattleHooks),
    VIRTUAL_NETWORK(UnitNetworkHooks, NetHooks(), NetSendVehicleIfLinked, kNetBattleHooks),
    VIRTUAL_NETWORK(UnitNetworkHooks, NetHooks(), NetSendTeamFlag, kNetBattleHooks),
    // UnitSoundHooks (battle/units/UnitHooks.h)
    VIRTUAL_MEMBER(UnitSoundHooks, SoundHooks(), PlayUnitSoundAt, "battle/view: InstallBattleViewSteps (BattleUnitSounds)"),
    VIRTUAL_LEAST(UnitSoundHooks, SoundHooks(), Text, "the base is the real form, the checked formatter over the resource file, which lies below the units"),
    // BattleEvents (battle/units/UnitHooks.h)
    VIRTUAL_NETWORK(BattleEvents, Events(), NetSyncWeapon, kNetBattleHooks),
    VIRTUAL_NETWORK(BattleEvents, Events(), NetSyncTeam, kNetBattleHooks),
    VIRTUAL_NETWORK(BattleEvents, Events(), NetSyncSoldier, kNetBattleHooks),
    VIRTUAL_NETWORK(BattleEvents, Events(), NetQueueTeamChange, kNetBattleHooks),
    VIRTUAL_NETWORK(BattleEvents, Events(), NetQueueTeamUpdate, kNetBattleHooks),
    VIRTUAL_NETWORK(BattleEvents, Events(), NetSyncTeamFull, kNetBattleHooks),
    VIRTUAL_NETWORK(BattleEvents, Events(), NetSyncTeamAndVehicle, kNetBattleHooks),
    VIRTUAL_NETWORK(BattleEvents, Events(), NetSyncVehicle, kNetBattleHooks),
    VIRTUAL_NETWORK(BattleEvents, Events(), NetSyncVictoryLocation, kNetBattleHooks),
    VIRTUAL_NETWORK(BattleEvents, Events(), NetSendTick, kNetBattleHooks),
    VIRTUAL_NETWORK(BattleEvents, Events(), NetReportEndTime, kNetBattleHooks),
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
    VIRTUAL_NETWORK(BattleNetHooks, BattleNet(), IsNetworkHost, kNetBattleHooks),
    VIRTUAL_NETWORK(BattleNetHooks, BattleNet(), IsNetworkJoiner, kNetBattleHooks),
    VIRTUAL_NETWORK(BattleNetHooks, BattleNet(), Pump, kNetBattleHooks),
    VIRTUAL_NETWORK(BattleNetHooks, BattleNet(), ClearSendMarks, kNetBattleHooks),
    VIRTUAL_NETWORK(BattleNetHooks, BattleNet(), ReportLoadedBattle, kNetBattleHooks),
    VIRTUAL_NETWORK(BattleNetHooks, BattleNet(), WaitForSnapshot, kNetBattleHooks),
    VIRTUAL_NETWORK(BattleNetHooks, BattleNet(), SendEndRequestState, kNetBattleHooks),
    VIRTUAL_NETWORK(BattleNetHooks, BattleNet(), SendBattleEnded, kNetBattleHooks),
    VIRTUAL_NETWORK(BattleNetHooks, BattleNet(), SendControlCode, kNetBattleHooks),
    VIRTUAL_NETWORK(BattleNetHooks, BattleNet(), FlushBundle, kNetBattleHooks),
    VIRTUAL_NETWORK(BattleNetHooks, BattleNet(), ResendTrackedTeams, kNetBattleHooks),
    VIRTUAL_NETWORK(BattleNetHooks, BattleNet(), ResetLink, kNetBattleHooks),
    VIRTUAL_NETWORK(BattleNetHooks, BattleNet(), ResetBattleSession, kNetBattleHooks),
    VIRTUAL_NETWORK(BattleNetHooks, BattleNet(), SyncBattleResult, kNetBattleHooks),
    VIRTUAL_NETWORK(BattleNetHooks, BattleNet(), AfterBattleExchange, kNetBattleHooks),
    VIRTUAL_NETWORK(BattleNetHooks, BattleNet(), SetAfterBattleMark, kNetBattleHooks),
    VIRTUAL_NETWORK(BattleNetHooks, BattleNet(), SendBridgePanelState, kNetBattleHooks),
    VIRTUAL_NETWORK(BattleNetHooks, BattleNet(), SendSupportFlags, kNetBattleHooks),
    VIRTUAL_NETWORK(BattleNetHooks, BattleNet(), RequestBridgeDemolition, kNetBattleHooks),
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
    VIRTUAL_NETWORK(OrderNodeServices, NodeServices(), NetRelayOrderNode, kNetRelays),
    VIRTUAL_NETWORK(OrderNodeServices, NodeServices(), NetRelayOrderNodeToHost, kNetRelays),
    VIRTUAL_NETWORK(OrderNodeServices, NodeServices(), NetSendOrderNodeEvent, kNetRelays),
    VIRTUAL_NETWORK(OrderNodeServices, NodeServices(), NetSendOrderOutcome, kNetRelays),
    VIRTUAL_NETWORK(OrderNodeServices, NodeServices(), NetSendTeamChange, kNetRelays),
    VIRTUAL_NETWORK(OrderNodeServices, NodeServices(), NetSendVehicleState, kNetRelays),
    VIRTUAL_NETWORK(OrderNodeServices, NodeServices(), NetRequestBoardOrDismount, kNetRelays),
    VIRTUAL_NETWORK(OrderNodeServices, NodeServices(), NetPreviewTeamPlacement, kNetRelays),
    VIRTUAL_NETWORK(OrderNodeServices, NodeServices(), NetSendTeamPlacement, kNetPlacementRelay),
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
    FUNCTION_MEMBER(BattleMapHooks, CurrentBattleMap().hooks, LeastMapHooks(), timedYield, kMapNotices),
    FUNCTION_LEAST(BattleMapHooks, CurrentBattleMap().hooks, LeastMapHooks(), losBuildProgress,
                   "the base is the real form: the progress on the status banner"),
    FUNCTION_LEAST(BattleMapHooks, CurrentBattleMap().hooks, LeastMapHooks(), diagnosticLine,
                   "the base is the real form: the line on the standard error stream"),
    FUNCTION_MEMBER(BattleMapHooks, CurrentBattleMap().hooks, LeastMapHooks(), onTileTerrainChanged, kMapNotices),
    FUNCTION_MEMBER(BattleMapHooks, CurrentBattleMap().hooks, LeastMapHooks(), fortificationElementAt, kUnitMap),
    FUNCTION_MEMBER(BattleMapHooks, CurrentBattleMap().hooks, LeastMapHooks(), canVehicleStandAt, kUnitMap),
    FUNCTION_MEMBER(BattleMapHooks, CurrentBattleMap().hooks, LeastMapHooks(), vehicleTypeSize, kUnitMap),
    // CellVisibilityDecider (battle/map/LosCache.h): the sight cache build's decision
    {"CellVisibilityDecider", "HasRepresentativeTeams", kCellDecider, false, [] { return GetCellVisibilityDecider() == nullptr; }},
    {"CellVisibilityDecider", "MakeProbe", kCellDecider, false, [] { return GetCellVisibilityDecider() == nullptr; }},
    // TeamRoutePlanner (battle/ai/orders/OrderBinding.h)
    {"TeamRoutePlanner", "planner", "app/LayerHooks: InstallTeamRoutePlanner(PlanTeamRoute)", false,
     [] { return InstalledTeamRoutePlanner() == nullptr; }},
    // The battle frame of long work (rules/BattleFrameClock.h)
    {"BattleFrameRunner", "runFrame", "app: GameInit (SetBattleFrameRunner(RunBattleFrame))", false,
     [] { return !HasBattleFrameRunner(); }, "a tool has no window of its own; its view run draws between the passes"},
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
    // StrategicLayer (state/CampaignHooks.h)
    LAYER_MEMBER(NewCampaign),
    LAYER_MEMBER(Write),
    LAYER_MEMBER(Read),
    LAYER_MEMBER(AdvanceIfBattlesDone),
    LAYER_MEMBER(UpdateForcesForTurn),
    LAYER_MEMBER(WeatherForDay),
    LAYER_MEMBER(WithdrawBG),
    LAYER_DEFAULT(HasNodes),
    LAYER_DEFAULT(UpdateSupply),
    LAYER_DEFAULT(ReadStaged),
    LAYER_DEFAULT(AdoptStaged),
    LAYER_DEFAULT(DiscardStaged),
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
    // ViewHooks (battle/view/ViewHooks.h)
    POINTER_LEAST(struct ViewHooks, ViewHooksInForce(), LeastOf<struct ViewHooks>(), isOverviewOpen, kOverviewPanel),
    POINTER_LEAST(struct ViewHooks, ViewHooksInForce(), LeastOf<struct ViewHooks>(), overviewMapToScreen, kOverviewPanel),
    POINTER_LEAST(struct ViewHooks, ViewHooksInForce(), LeastOf<struct ViewHooks>(), overviewScreenToMap, kOverviewPanel),
    POINTER_LEAST(struct ViewHooks, ViewHooksInForce(), LeastOf<struct ViewHooks>(), overviewMapRectToScreen, kOverviewPanel),
    POINTER_MEMBER(struct ViewHooks, ViewHooksInForce(), LeastOf<struct ViewHooks>(), isLessonRunning, "battle/view/lesson/LessonRunner.cpp"),
    POINTER_MEMBER(struct ViewHooks, ViewHooksInForce(), LeastOf<struct ViewHooks>(), lessonScrollTrigger, "battle/view/lesson/LessonRunner.cpp"),
    POINTER_MEMBER(struct ViewHooks, ViewHooksInForce(), LeastOf<struct ViewHooks>(), strategicViewOrigin, kStrategicScreen, kNoStrategicScreen),
    POINTER_MEMBER(struct ViewHooks, ViewHooksInForce(), LeastOf<struct ViewHooks>(), drawBridgeStates, "strategic/StrategicBridges.cpp"),
    POINTER_MEMBER(struct ViewHooks, ViewHooksInForce(), LeastOf<struct ViewHooks>(), drawBridgeGirders, "strategic/StrategicBridges.cpp"),
    POINTER_MEMBER(struct ViewHooks, ViewHooksInForce(), LeastOf<struct ViewHooks>(), teamUnderPointer, "battle/view/Visibility.cpp"),
    POINTER_LEAST(struct ViewHooks, ViewHooksInForce(), LeastOf<struct ViewHooks>(), isTeamSelectedOrGrouped, kBattleScreen),
    POINTER_MEMBER(struct ViewHooks, ViewHooksInForce(), LeastOf<struct ViewHooks>(), roofCoverPass, "battle/view/Visibility.cpp"),
    POINTER_MEMBER(struct ViewHooks, ViewHooksInForce(), LeastOf<struct ViewHooks>(), strategicSelectUnit, kStrategicScreen, kNoStrategicScreen),
    // ViewNetHooks (battle/view/ViewHooks.h)
    VIRTUAL_NETWORK(ViewNetHooks, ViewNet(), JoinerOutlineColour, kNetGame),
    VIRTUAL_NETWORK(ViewNetHooks, ViewNet(), JoinerBarColour, kNetGame),
    VIRTUAL_NETWORK(ViewNetHooks, ViewNet(), JoinerTeamVisible, kNetGame),
    VIRTUAL_NETWORK(ViewNetHooks, ViewNet(), SendFlyingObjectLaunch, kNetGame),
    VIRTUAL_NETWORK(ViewNetHooks, ViewNet(), SendSelectedTeam, kNetGame),
    VIRTUAL_NETWORK(ViewNetHooks, ViewNet(), BeginBattle, kNetGame),
    VIRTUAL_NETWORK(ViewNetHooks, ViewNet(), SendChatLine, kNetGame),
    VIRTUAL_NETWORK(ViewNetHooks, ViewNet(), SendPointedTeam, kNetGame),
    VIRTUAL_NETWORK(ViewNetHooks, ViewNet(), RequestDismount, kNetGame),
    VIRTUAL_NETWORK(ViewNetHooks, ViewNet(), RequestTeamFacing, kNetGame),
    VIRTUAL_NETWORK(ViewNetHooks, ViewNet(), SendTeamPlacement, kNetGame),
    VIRTUAL_NETWORK_LEAST(ViewNetHooks, ViewNet(), RememberPlacedCell, kPlacedCell),
    VIRTUAL_NETWORK_LEAST(ViewNetHooks, ViewNet(), PlacedCell, kPlacedCell),
    VIRTUAL_NETWORK(ViewNetHooks, ViewNet(), SendAirStrike, kNetGame),
    VIRTUAL_NETWORK(ViewNetHooks, ViewNet(), RequestAirStrike, kNetGame),
    VIRTUAL_NETWORK(ViewNetHooks, ViewNet(), RequestMortarBarrage, kNetGame),
    VIRTUAL_NETWORK(ViewNetHooks, ViewNet(), RequestArtilleryBarrage, kNetGame),
    VIRTUAL_NETWORK(ViewNetHooks, ViewNet(), PauseReasons, kNetGame),
    // OverlayHooks (battle/view/OverlayCompositor.h)
    POINTER_LEAST(OverlayHooks, OverlayHooksInForce(), LeastOf<OverlayHooks>(), isTeamSelected, kBattleScreen),
    POINTER_MEMBER(OverlayHooks, OverlayHooksInForce(), LeastOf<OverlayHooks>(), sidesSwapped, "app/CampaignScreens.cpp", "a tool has no campaign screens"),
    // VehicleMarkHooks (battle/view/VehicleMarks.h)
    POINTER_MEMBER(VehicleMarkHooks, VehicleMarkHooksInForce(), LeastOf<VehicleMarkHooks>(), isTeamShownToPlayer, "battle/view/Visibility.cpp"),
    POINTER_LEAST(VehicleMarkHooks, VehicleMarkHooksInForce(), LeastOf<VehicleMarkHooks>(), logTeamMessage, "the least form is the real one: the line goes to the team's log (AddTeamLogMessage)"),
    // LessonHooks (battle/view/LessonHooks.h)
    POINTER_MEMBER(LessonHooks, LessonHooksInForce(), LeastOf<LessonHooks>(), addLessonHighlights, "battle/view/lesson/LessonRunner.cpp"),
    POINTER_MEMBER(LessonHooks, LessonHooksInForce(), LeastOf<LessonHooks>(), onClick, "battle/view/lesson/LessonRunner.cpp"),
    POINTER_MEMBER(LessonHooks, LessonHooksInForce(), LeastOf<LessonHooks>(), onKey, "battle/view/lesson/LessonRunner.cpp"),
    POINTER_MEMBER(LessonHooks, LessonHooksInForce(), LeastOf<LessonHooks>(), checkSelectOrScroll, "battle/view/lesson/LessonRunner.cpp"),
    POINTER_MEMBER(LessonHooks, LessonHooksInForce(), LeastOf<LessonHooks>(), checkSupportTarget, "battle/view/lesson/LessonRunner.cpp"),
    POINTER_MEMBER(LessonHooks, LessonHooksInForce(), LeastOf<LessonHooks>(), filterOrderMenu, "battle/view/lesson/LessonRunner.cpp"),
    POINTER_MEMBER(LessonHooks, LessonHooksInForce(), LeastOf<LessonHooks>(), isMarkerStep, "battle/view/lesson/LessonRunner.cpp"),
    // LessonWorld (battle/view/lesson/LessonRunner.h)
    VIRTUAL_MEMBER(LessonWorld, InstalledLessonWorld(), ViewInnerRect, kLessonWorld),
    VIRTUAL_MEMBER(LessonWorld, InstalledLessonWorld(), IsOverviewOpen, kLessonWorld),
    VIRTUAL_MEMBER(LessonWorld, InstalledLessonWorld(), OpenLessonPopup, kLessonWorld),
    VIRTUAL_MEMBER(LessonWorld, InstalledLessonWorld(), OpenTextPopup, kLessonWorld),
    VIRTUAL_MEMBER(LessonWorld, InstalledLessonWorld(), ClosePopup, kLessonWorld),
    VIRTUAL_MEMBER(LessonWorld, InstalledLessonWorld(), StartClock, kLessonWorld),
    VIRTUAL_MEMBER(LessonWorld, InstalledLessonWorld(), EndAbandoned, kLessonWorld),
    VIRTUAL_MEMBER(LessonWorld, InstalledLessonWorld(), LogNotice, kLessonWorld),
    VIRTUAL_MEMBER(LessonWorld, InstalledLessonWorld(), MapWidth, kLessonWorld),
    VIRTUAL_MEMBER(LessonWorld, InstalledLessonWorld(), MapHeight, kLessonWorld),
    VIRTUAL_MEMBER(LessonWorld, InstalledLessonWorld(), Team, kLessonWorld),
    VIRTUAL_MEMBER(LessonWorld, InstalledLessonWorld(), PlaceTeam, kLessonWorld),
    VIRTUAL_MEMBER(LessonWorld, InstalledLessonWorld(), TeamPoint, kLessonWorld),
    VIRTUAL_MEMBER(LessonWorld, InstalledLessonWorld(), HasIndirectFire, kLessonWorld),
    VIRTUAL_MEMBER(LessonWorld, InstalledLessonWorld(), SubmitOrder, kLessonWorld),
    VIRTUAL_MEMBER(LessonWorld, InstalledLessonWorld(), CentreOnPoint, kLessonWorld),
    VIRTUAL_MEMBER(LessonWorld, InstalledLessonWorld(), CentreOnTeam, kLessonWorld),
    VIRTUAL_MEMBER(LessonWorld, InstalledLessonWorld(), MakeBarrageAvailable, kLessonWorld),
    VIRTUAL_MEMBER(LessonWorld, InstalledLessonWorld(), MakeAirStrikeAvailable, kLessonWorld),
    VIRTUAL_MEMBER(LessonWorld, InstalledLessonWorld(), SetCellControl, kLessonWorld),
    VIRTUAL_MEMBER(LessonWorld, InstalledLessonWorld(), ShowOverviewButton, kLessonWorld),
    VIRTUAL_MEMBER(LessonWorld, InstalledLessonWorld(), TakeSpriteObject, kLessonWorld),
    VIRTUAL_MEMBER(LessonWorld, InstalledLessonWorld(), ReleaseSpriteObject, kLessonWorld),
    VIRTUAL_MEMBER(LessonWorld, InstalledLessonWorld(), AddSpriteObjectOverlay, kLessonWorld),
    VIRTUAL_MEMBER(LessonWorld, InstalledLessonWorld(), ArrowFrameCount, kLessonWorld),
    VIRTUAL_MEMBER(LessonWorld, InstalledLessonWorld(), CommandPeriod, kLessonWorld),
    // BattleFrameSteps (battle/view/BattleViewSteps.h)
    FUNCTION_MEMBER(BattleFrameSteps, InstalledBattleFrameSteps(), LeastOf<BattleFrameSteps>(), runBattleFrame, kFrameSteps, "a tool has no window of its own; its view run draws between the passes"),
    FUNCTION_MEMBER(BattleFrameSteps, InstalledBattleFrameSteps(), LeastOf<BattleFrameSteps>(), runUnitFrameIfDue, kFrameSteps, "a tool has no window of its own; its view run draws between the passes"),
    // UiBattleHooks (ui/UiHooks.h)
    POINTER_MEMBER(UiBattleHooks, UiBattle(), LeastUiBattleHooks(), isGameSuspended, "app/Application.cpp, battle/view/BattleView.cpp"),
    POINTER_MEMBER(UiBattleHooks, UiBattle(), LeastUiBattleHooks(), saveClock, "battle/view/BattleView.cpp"),
    POINTER_MEMBER(UiBattleHooks, UiBattle(), LeastUiBattleHooks(), stopClock, "battle/view/BattleView.cpp"),
    POINTER_MEMBER(UiBattleHooks, UiBattle(), LeastUiBattleHooks(), restoreClock, "battle/view/BattleView.cpp"),
    POINTER_MEMBER(UiBattleHooks, UiBattle(), LeastUiBattleHooks(), battleKey, "battle/view/BattleView.cpp"),
    POINTER_MEMBER(UiBattleHooks, UiBattle(), LeastUiBattleHooks(), battleMouseDown, "battle/view/BattleView.cpp"),
    POINTER_MEMBER(UiBattleHooks, UiBattle(), LeastUiBattleHooks(), battleMouseUp, "battle/view/BattleView.cpp"),
    POINTER_MEMBER(UiBattleHooks, UiBattle(), LeastUiBattleHooks(), battleWheel, "battle/view/BattleView.cpp"),
    POINTER_MEMBER(UiBattleHooks, UiBattle(), LeastUiBattleHooks(), viewRect, "battle/view/BattleView.cpp"),
    POINTER_MEMBER(UiBattleHooks, UiBattle(), LeastUiBattleHooks(), isOverviewPanelShown, "battle/view/BattleView.cpp"),
    POINTER_MEMBER(UiBattleHooks, UiBattle(), LeastUiBattleHooks(), overviewPanelRect, "battle/view/BattleView.cpp"),
    POINTER_MEMBER(UiBattleHooks, UiBattle(), LeastUiBattleHooks(), redrawViewWhole, "battle/view/BattleView.cpp"),
    POINTER_MEMBER(UiBattleHooks, UiBattle(), LeastUiBattleHooks(), drawBattleScreen, "app/BattleScreens.cpp", "a tool has no battle screen"),
    // UiFrontEndHooks (ui/UiHooks.h)
    POINTER_MEMBER(UiFrontEndHooks, UiFrontEnd(), LeastUiFrontEndHooks(), isChatWindowOpen, "app/Window.cpp, frontend/FrontEndHooks.cpp"),
    POINTER_MEMBER(UiFrontEndHooks, UiFrontEnd(), LeastUiFrontEndHooks(), showChatWindow, "frontend/FrontEndHooks.cpp"),
    POINTER_MEMBER(UiFrontEndHooks, UiFrontEnd(), LeastUiFrontEndHooks(), chatWindowKey, "app/Window.cpp, frontend/FrontEndHooks.cpp"),
    POINTER_MEMBER(UiFrontEndHooks, UiFrontEnd(), LeastUiFrontEndHooks(), chatWindowMouse, "frontend/FrontEndHooks.cpp"),
    POINTER_MEMBER(UiFrontEndHooks, UiFrontEnd(), LeastUiFrontEndHooks(), clickChatButton, "frontend/FrontEndHooks.cpp"),
    POINTER_MEMBER(UiFrontEndHooks, UiFrontEnd(), LeastUiFrontEndHooks(), freeChatButton, "frontend/FrontEndHooks.cpp"),
    POINTER_MEMBER(UiFrontEndHooks, UiFrontEnd(), LeastUiFrontEndHooks(), readGameSetup, "app/LayerHooks.cpp, frontend/FrontEndHooks.cpp, state/CampaignHooks.cpp"),
    POINTER_MEMBER(UiFrontEndHooks, UiFrontEnd(), LeastUiFrontEndHooks(), drawChatWindow, "frontend/FrontEndHooks.cpp"),
    POINTER_MEMBER(UiFrontEndHooks, UiFrontEnd(), LeastUiFrontEndHooks(), createChatButton, "frontend/FrontEndHooks.cpp"),
    POINTER_MEMBER(UiFrontEndHooks, UiFrontEnd(), LeastUiFrontEndHooks(), setChatButtonBlink, "frontend/FrontEndHooks.cpp"),
    POINTER_MEMBER(UiFrontEndHooks, UiFrontEnd(), LeastUiFrontEndHooks(), blinkChatButton, "frontend/FrontEndHooks.cpp"),
    POINTER_MEMBER(UiFrontEndHooks, UiFrontEnd(), LeastUiFrontEndHooks(), setChatWindowRect, "frontend/FrontEndHooks.cpp"),
    POINTER_MEMBER(UiFrontEndHooks, UiFrontEnd(), LeastUiFrontEndHooks(), screenModeEntered, "frontend/FrontEndHooks.cpp"),
    // PointerHooks (ui/PointerMode.h)
    POINTER_MEMBER(PointerHooks, PointerHooksInForce(), LeastOf<PointerHooks>(), pressHeld, "battle/view/controls/PointerModes.cpp"),
    POINTER_MEMBER(PointerHooks, PointerHooksInForce(), LeastOf<PointerHooks>(), rightPressHeld, "battle/view/controls/PointerModes.cpp"),
    POINTER_MEMBER(PointerHooks, PointerHooksInForce(), LeastOf<PointerHooks>(), rightPressEndsAtOnce, "battle/view/controls/PointerModes.cpp"),
    POINTER_MEMBER(PointerHooks, PointerHooksInForce(), LeastOf<PointerHooks>(), grabScroll, "battle/view/controls/PointerModes.cpp"),
    // The battle pointer modes' handlers (ui/PointerMode.h), by mode
    POINTER_MODE(3, "terrain readout", kPointerModes),
    POINTER_MODE(5, "inset drag", kPointerModes),
    POINTER_MODE(6, "monitor drag", kPointerModes),
    POINTER_MODE(7, "roster drag", kPointerModes),
    POINTER_MODE(8, "HUD drag", kPointerModes),
    POINTER_MODE(9, "deployment drag", kPointerModes),
    POINTER_MODE(11, "order menu", kPointerModes),
    POINTER_MODE(12, "overview deployment", kPointerModes),
    POINTER_MODE(13, "order target", kTargetModes),
    POINTER_MODE(14, "overview target", kTargetModes),
    POINTER_MODE(15, "facing drag", kTargetModes),
    POINTER_MODE(16, "band selection", kBandMode),
    POINTER_MODE(18, "air strike target", kTargetModes),
    POINTER_MODE(19, "mortar target", kTargetModes),
    POINTER_MODE(20, "artillery target", kTargetModes),
    // SpecialModeHandlers (ui/ScreenManager.h)
    FUNCTION_MEMBER(SpecialModeHandlers, GetSpecialModeHandlers(), LeastOf<SpecialModeHandlers>(), enterMovie, kIntroPages, kNoScreens),
    FUNCTION_MEMBER(SpecialModeHandlers, GetSpecialModeHandlers(), LeastOf<SpecialModeHandlers>(), leaveMovie, kIntroPages, kNoScreens),
    FUNCTION_MEMBER(SpecialModeHandlers, GetSpecialModeHandlers(), LeastOf<SpecialModeHandlers>(), moviePress, kIntroPages, kNoScreens),
    FUNCTION_MEMBER(SpecialModeHandlers, GetSpecialModeHandlers(), LeastOf<SpecialModeHandlers>(), movieKey, kIntroPages, kNoScreens),
    FUNCTION_MEMBER(SpecialModeHandlers, GetSpecialModeHandlers(), LeastOf<SpecialModeHandlers>(), paintMovie, kIntroPages, kNoScreens),
    FUNCTION_MEMBER(SpecialModeHandlers, GetSpecialModeHandlers(), LeastOf<SpecialModeHandlers>(), splashStep, kIntroPages, kNoScreens),
    FUNCTION_MEMBER(SpecialModeHandlers, GetSpecialModeHandlers(), LeastOf<SpecialModeHandlers>(), beginBattle, kFrameSteps, kNoScreens),
    FUNCTION_MEMBER(SpecialModeHandlers, GetSpecialModeHandlers(), LeastOf<SpecialModeHandlers>(), isMovieRunning, kIntroPages, kNoScreens),
    // EditorDialogHooks (ui/EditorDialogs.h)
    POINTER_MEMBER(EditorDialogHooks, GetEditorDialogHooks(), LeastOf<EditorDialogHooks>(), loadMapLocations, "app/DialogHooks.cpp", kNoDialogs),
    POINTER_MEMBER(EditorDialogHooks, GetEditorDialogHooks(), LeastOf<EditorDialogHooks>(), battleGroupCount, "app/DialogHooks.cpp, strategic/screens/EditorScreen.cpp", kNoDialogs),
    POINTER_MEMBER(EditorDialogHooks, GetEditorDialogHooks(), LeastOf<EditorDialogHooks>(), staticBattleGroupCount, "app/DialogHooks.cpp, strategic/screens/EditorScreen.cpp", kNoDialogs),
    POINTER_MEMBER(EditorDialogHooks, GetEditorDialogHooks(), LeastOf<EditorDialogHooks>(), battleGroupName, "app/DialogHooks.cpp", kNoDialogs),
    // FrontEndAppHooks (frontend/FrontEndHooks.h)
    POINTER_MEMBER(FrontEndAppHooks, FrontEndAppHooksInForce(), LeastFrontEndAppHooks(), confirmQuit, "app/LayerHooks.cpp"),
    POINTER_MEMBER(FrontEndAppHooks, FrontEndAppHooksInForce(), LeastFrontEndAppHooks(), isQuitting, "app/LayerHooks.cpp"),
    // AppServiceHooks (core/AppServices.h)
    POINTER_MEMBER(AppServiceHooks, AppServiceHooksInForce(), LeastOf<AppServiceHooks>(), releaseAll, "app/ServiceHooks.cpp", kToolServices),
    POINTER_MEMBER(AppServiceHooks, AppServiceHooksInForce(), LeastOf<AppServiceHooks>(), beforeModalBox, "app/ServiceHooks.cpp", kToolServices),
    POINTER_MEMBER(AppServiceHooks, AppServiceHooksInForce(), LeastOf<AppServiceHooks>(), afterModalBox, "app/ServiceHooks.cpp", kToolServices),
    POINTER_MEMBER(AppServiceHooks, AppServiceHooksInForce(), LeastOf<AppServiceHooks>(), waitWhileSuspended, "app/ServiceHooks.cpp", kToolServices),
    // BattleViewServices (gfx/BattleViewServices.h)
    POINTER_LEAST(BattleViewServices, BattleViewServicesInForce(), LeastOf<BattleViewServices>(), isZoomed, "the battle view draws at one scale: the least form's answer, not zoomed"),
    POINTER_MEMBER(BattleViewServices, BattleViewServicesInForce(), LeastOf<BattleViewServices>(), getOrigin, "battle/view/BattleView.cpp"),
    POINTER_LEAST(BattleViewServices, BattleViewServicesInForce(), LeastOf<BattleViewServices>(), getPanelSize, "every rotated sprite of the battle is drawn in map space (the overlay, the deployment drag's vehicle); the panel space that asks the size is never drawn, and the least form answers 0 x 0"),
    POINTER_MEMBER(BattleViewServices, BattleViewServicesInForce(), LeastOf<BattleViewServices>(), initVehiclePartImages, "battle/view: InstallBattleViewServices (AddVehiclePartImageServices, app/LayerHooks)"),
    POINTER_MEMBER(BattleViewServices, BattleViewServicesInForce(), LeastOf<BattleViewServices>(), freeVehiclePartImages, "battle/view: InstallBattleViewServices (AddVehiclePartImageServices, app/LayerHooks)"),
    POINTER_MEMBER(BattleViewServices, BattleViewServicesInForce(), LeastOf<BattleViewServices>(), drawVehiclePart, "battle/view: InstallBattleViewServices (AddVehiclePartImageServices, app/LayerHooks)"),
    POINTER_MEMBER(BattleViewServices, BattleViewServicesInForce(), LeastOf<BattleViewServices>(), releaseVehiclePartTexture, "battle/view: InstallBattleViewServices (AddVehiclePartImageServices, app/LayerHooks)"),
    POINTER_MEMBER(BattleViewServices, BattleViewServicesInForce(), LeastOf<BattleViewServices>(), vehiclePartBounds, "battle/view: InstallBattleViewServices (AddVehiclePartImageServices, app/LayerHooks)"),
    POINTER_MEMBER(BattleViewServices, BattleViewServicesInForce(), LeastOf<BattleViewServices>(), freeVehiclePart, "battle/view: InstallBattleViewServices (AddVehiclePartImageServices, app/LayerHooks)"),
    // FrameClockHooks (rules/BattleFrameClock.h)
    FUNCTION_MEMBER(FrameClockHooks, FrameClockHooksInForce(), LeastOf<FrameClockHooks>(), isNetworkGame, "app/NetworkHooks.cpp"),
    FUNCTION_MEMBER(FrameClockHooks, FrameClockHooksInForce(), LeastOf<FrameClockHooks>(), networkGameSpeed, "app/NetworkHooks.cpp"),
    FUNCTION_MEMBER(FrameClockHooks, FrameClockHooksInForce(), LeastOf<FrameClockHooks>(), isJoiningMachine, "app/NetworkHooks.cpp"),
    FUNCTION_MEMBER(FrameClockHooks, FrameClockHooksInForce(), LeastOf<FrameClockHooks>(), gameSpeedSetting, "app/NetworkHooks.cpp"),
    // MapScreenHooks (strategic/screens/MapScreen.h)
    FUNCTION_MEMBER(MapScreenHooks, GetMapScreenHooks(), LeastOf<MapScreenHooks>(), setupSelectedMap, "app/CampaignScreens.cpp", "a tool has no campaign screens"),
    FUNCTION_MEMBER(MapScreenHooks, GetMapScreenHooks(), LeastOf<MapScreenHooks>(), strategicSelectedMap, kStrategicScreen, kNoStrategicScreen),
    // BattleStrategicHooks (battle/sim/StrategicMapHooks.h)
    VIRTUAL_MEMBER(BattleStrategicHooks, StrategicHooks(), NextPendingBattle, kStrategicMap),
    VIRTUAL_MEMBER(BattleStrategicHooks, StrategicHooks(), PeekPendingBattle, kStrategicMap),
    VIRTUAL_MEMBER(BattleStrategicHooks, StrategicHooks(), GetBattleSupport, kStrategicMap),
    VIRTUAL_MEMBER(BattleStrategicHooks, StrategicHooks(), FillEntryZoneRecord, kStrategicMap),
    VIRTUAL_MEMBER(BattleStrategicHooks, StrategicHooks(), StoreBattleSetup, kStrategicMap),
    VIRTUAL_MEMBER(BattleStrategicHooks, StrategicHooks(), GetDefendingSide, kStrategicMap),
    VIRTUAL_MEMBER(BattleStrategicHooks, StrategicHooks(), DemolishBridge, kStrategicMap),
    VIRTUAL_MEMBER(BattleStrategicHooks, StrategicHooks(), GetBridgeTimer, kStrategicMap),
    VIRTUAL_MEMBER(BattleStrategicHooks, StrategicHooks(), ApplyDefeat, kStrategicMap),
    VIRTUAL_MEMBER(BattleStrategicHooks, StrategicHooks(), CheckCampaignEnd, kStrategicMap),
    VIRTUAL_MEMBER(BattleStrategicHooks, StrategicHooks(), ApplyBattleOutcome, kStrategicMap),
    VIRTUAL_MEMBER(BattleStrategicHooks, StrategicHooks(), RetreatSideFromBattleNode, kStrategicMap),
    VIRTUAL_MEMBER(BattleStrategicHooks, StrategicHooks(), DropBGSupport, kStrategicMap),
    VIRTUAL_MEMBER(BattleStrategicHooks, StrategicHooks(), PrepareBattleNode, kStrategicMap),
    VIRTUAL_MEMBER(BattleStrategicHooks, StrategicHooks(), ApplyBridgeToMap, kStrategicMap),
    VIRTUAL_MEMBER(BattleStrategicHooks, StrategicHooks(), UpdateBattleNodeControl, kStrategicMap),
    VIRTUAL_MEMBER(BattleStrategicHooks, StrategicHooks(), AfterBattle, kStrategicMap),
    VIRTUAL_MEMBER(BattleStrategicHooks, StrategicHooks(), PendingBattleListHead, kStrategicMap),
    // NetScreenHooks (net/NetMessageHooks.h)
    VIRTUAL_MEMBER(NetScreenHooks, NetScreenHooksInForce(), LocalSide, kNetHooks),
    VIRTUAL_MEMBER(NetScreenHooks, NetScreenHooksInForce(), PlayerName, kNetHooks),
    VIRTUAL_MEMBER(NetScreenHooks, NetScreenHooksInForce(), OpponentName, kNetHooks),
    VIRTUAL_MEMBER(NetScreenHooks, NetScreenHooksInForce(), SetOpponentName, kNetHooks),
    VIRTUAL_MEMBER(NetScreenHooks, NetScreenHooksInForce(), AddChatMessage, kNetHooks),
    VIRTUAL_MEMBER(NetScreenHooks, NetScreenHooksInForce(), SetChatButtonBlink, kNetHooks),
    VIRTUAL_MEMBER(NetScreenHooks, NetScreenHooksInForce(), ChatNoteOpponentScreen, kNetHooks),
    VIRTUAL_MEMBER(NetScreenHooks, NetScreenHooksInForce(), IsLobbyScreenCurrent, kNetHooks),
    VIRTUAL_MEMBER(NetScreenHooks, NetScreenHooksInForce(), GameRoomFlag, kNetHooks),
    VIRTUAL_MEMBER(NetScreenHooks, NetScreenHooksInForce(), SetGameRoomReady, kNetHooks),
    VIRTUAL_MEMBER(NetScreenHooks, NetScreenHooksInForce(), ApplyLobbyPanelState, kNetHooks),
    VIRTUAL_MEMBER(NetScreenHooks, NetScreenHooksInForce(), RefreshLobbyPlayerNames, kNetHooks),
    VIRTUAL_MEMBER(NetScreenHooks, NetScreenHooksInForce(), SetLobbyInGame, kNetHooks),
    VIRTUAL_MEMBER(NetScreenHooks, NetScreenHooksInForce(), WriteGameRoomRecord, kNetHooks),
    VIRTUAL_MEMBER(NetScreenHooks, NetScreenHooksInForce(), OnGameRoomInfo, kNetHooks),
    VIRTUAL_MEMBER(NetScreenHooks, NetScreenHooksInForce(), LobbySetupReceived, kNetHooks),
    VIRTUAL_MEMBER(NetScreenHooks, NetScreenHooksInForce(), ResetLobbyRoomPanel, kNetHooks),
    VIRTUAL_MEMBER(NetScreenHooks, NetScreenHooksInForce(), MessageBox, kNetHooks),
    VIRTUAL_MEMBER(NetScreenHooks, NetScreenHooksInForce(), Warning, kNetHooks),
    VIRTUAL_MEMBER(NetScreenHooks, NetScreenHooksInForce(), ConfirmPeerRequest, kNetHooks),
    VIRTUAL_MEMBER(NetScreenHooks, NetScreenHooksInForce(), IsBattleBankLoaded, kNetHooks),
    VIRTUAL_MEMBER(NetScreenHooks, NetScreenHooksInForce(), SwitchScreen, kNetHooks),
    VIRTUAL_MEMBER(NetScreenHooks, NetScreenHooksInForce(), ClosePopup, kNetHooks),
    VIRTUAL_MEMBER(NetScreenHooks, NetScreenHooksInForce(), MarkPeerDone, kNetHooks),
    VIRTUAL_MEMBER(NetScreenHooks, NetScreenHooksInForce(), SetPeerScreenFlags, kNetHooks),
    VIRTUAL_MEMBER(NetScreenHooks, NetScreenHooksInForce(), ClearDoneFlags, kNetHooks),
    VIRTUAL_MEMBER(NetScreenHooks, NetScreenHooksInForce(), NetContinueCampaign, kNetHooks),
    VIRTUAL_MEMBER(NetScreenHooks, NetScreenHooksInForce(), StrategicEndTurn, kNetHooks),
    VIRTUAL_MEMBER(NetScreenHooks, NetScreenHooksInForce(), GoToBeginBattle, kNetHooks),
    VIRTUAL_MEMBER(NetScreenHooks, NetScreenHooksInForce(), SetCampaignOver, kNetHooks),
    VIRTUAL_MEMBER(NetScreenHooks, NetScreenHooksInForce(), DemolishBattleBridge, kNetHooks),
    VIRTUAL_MEMBER(NetScreenHooks, NetScreenHooksInForce(), IsBattleGroupScreenCurrent, kNetHooks),
    VIRTUAL_MEMBER(NetScreenHooks, NetScreenHooksInForce(), SetShownBGTeamName, kNetHooks),
    // NetworkGameHooks (net/NetworkGame.h)
    VIRTUAL_MEMBER(NetworkGameHooks, NetworkGameHooksInForce(), ReadGameSetup, kNetHooks),
    VIRTUAL_MEMBER(NetworkGameHooks, NetworkGameHooksInForce(), StoreGameSetup, kNetHooks),
    VIRTUAL_MEMBER(NetworkGameHooks, NetworkGameHooksInForce(), IsNetworkGame, kNetHooks),
    VIRTUAL_MEMBER(NetworkGameHooks, NetworkGameHooksInForce(), SetNetworkGame, kNetHooks),
    VIRTUAL_MEMBER(NetworkGameHooks, NetworkGameHooksInForce(), LoadsSavedGame, kNetHooks),
    VIRTUAL_MEMBER(NetworkGameHooks, NetworkGameHooksInForce(), SetupFilePath, kNetHooks),
    VIRTUAL_MEMBER(NetworkGameHooks, NetworkGameHooksInForce(), SavedGamePath, kNetHooks),
    VIRTUAL_MEMBER(NetworkGameHooks, NetworkGameHooksInForce(), SetSavedGamePath, kNetHooks),
    VIRTUAL_MEMBER(NetworkGameHooks, NetworkGameHooksInForce(), SetupIsUserScenario, kNetHooks),
    VIRTUAL_MEMBER(NetworkGameHooks, NetworkGameHooksInForce(), ScenarioFilePath, kNetHooks),
    VIRTUAL_MEMBER(NetworkGameHooks, NetworkGameHooksInForce(), ExportParams, kNetHooks),
    VIRTUAL_MEMBER(NetworkGameHooks, NetworkGameHooksInForce(), ImportParams, kNetHooks),
    VIRTUAL_MEMBER(NetworkGameHooks, NetworkGameHooksInForce(), ResetBeginFlags, kNetHooks),
    VIRTUAL_MEMBER(NetworkGameHooks, NetworkGameHooksInForce(), IsEscapeDown, kNetHooks),
    VIRTUAL_MEMBER(NetworkGameHooks, NetworkGameHooksInForce(), DrawFrameAndPumpMessages, kNetHooks),
    VIRTUAL_MEMBER(NetworkGameHooks, NetworkGameHooksInForce(), ScreenMode, kNetHooks),
    VIRTUAL_MEMBER(NetworkGameHooks, NetworkGameHooksInForce(), PlaySound, kNetHooks),
    VIRTUAL_MEMBER(NetworkGameHooks, NetworkGameHooksInForce(), ShowBanner, kNetHooks),
    VIRTUAL_MEMBER(NetworkGameHooks, NetworkGameHooksInForce(), HideBanner, kNetHooks),
    VIRTUAL_MEMBER(NetworkGameHooks, NetworkGameHooksInForce(), BannerText, kNetHooks),
    VIRTUAL_MEMBER(NetworkGameHooks, NetworkGameHooksInForce(), ShowPausePopup, kNetHooks),
    VIRTUAL_MEMBER(NetworkGameHooks, NetworkGameHooksInForce(), ClosePausePopup, kNetHooks),
    VIRTUAL_MEMBER(NetworkGameHooks, NetworkGameHooksInForce(), ChatNote, kNetHooks),
    VIRTUAL_MEMBER(NetworkGameHooks, NetworkGameHooksInForce(), BeginTransferProgress, kNetHooks),
    VIRTUAL_MEMBER(NetworkGameHooks, NetworkGameHooksInForce(), ShowTransferProgress, kNetHooks),
    VIRTUAL_MEMBER(NetworkGameHooks, NetworkGameHooksInForce(), HideChatWindow, kNetHooks),
    VIRTUAL_MEMBER(NetworkGameHooks, NetworkGameHooksInForce(), LeaveMenusForGame, kNetHooks),
    VIRTUAL_MEMBER(NetworkGameHooks, NetworkGameHooksInForce(), ClearDebriefFlags, kNetHooks),
    VIRTUAL_LEAST(NetworkGameHooks, NetworkGameHooksInForce(), Text, "the base is the real form: the resource string with its arguments"),
    VIRTUAL_MEMBER(NetworkGameHooks, NetworkGameHooksInForce(), GameSpeedSetting, kNetHooks),
    VIRTUAL_MEMBER(NetworkGameHooks, NetworkGameHooksInForce(), OverrideFolder, kNetHooks),
    // NetSessionEffects (net/NetSessionState.h): the network game's own, while it runs
    VIRTUAL_NETWORK(NetSessionEffects, SessionEffectsInForce(), IsNetworkGame, kNetItself),
    VIRTUAL_NETWORK(NetSessionEffects, SessionEffectsInForce(), IsBattlePhase, kNetItself),
    VIRTUAL_NETWORK(NetSessionEffects, SessionEffectsInForce(), GameSpeedSetting, kNetItself),
    VIRTUAL_NETWORK(NetSessionEffects, SessionEffectsInForce(), OverrideFolder, kNetItself),
    VIRTUAL_NETWORK(NetSessionEffects, SessionEffectsInForce(), StartBattleClock, kNetItself),
    VIRTUAL_NETWORK(NetSessionEffects, SessionEffectsInForce(), StopBattleClock, kNetItself),
    VIRTUAL_NETWORK(NetSessionEffects, SessionEffectsInForce(), ShowPausePopup, kNetItself),
    VIRTUAL_NETWORK(NetSessionEffects, SessionEffectsInForce(), ClosePausePopup, kNetItself),
    VIRTUAL_NETWORK(NetSessionEffects, SessionEffectsInForce(), ShowBanner, kNetItself),
    VIRTUAL_NETWORK(NetSessionEffects, SessionEffectsInForce(), HideBanner, kNetItself),
    VIRTUAL_NETWORK(NetSessionEffects, SessionEffectsInForce(), EndPointerMode, kNetItself),
    VIRTUAL_NETWORK(NetSessionEffects, SessionEffectsInForce(), GameSpeedChanged, kNetItself),
    VIRTUAL_NETWORK(NetSessionEffects, SessionEffectsInForce(), ChatNote, kNetItself),
    VIRTUAL_NETWORK(NetSessionEffects, SessionEffectsInForce(), WarningBox, kNetItself),
    VIRTUAL_NETWORK(NetSessionEffects, SessionEffectsInForce(), Text, kNetItself),
    // NetPumpEffects (net/NetPump.h)
    VIRTUAL_NETWORK(NetPumpEffects, PumpEffectsInForce(), IsEscapeDown, kNetItself),
    VIRTUAL_NETWORK(NetPumpEffects, PumpEffectsInForce(), HasPeerEndedBattle, kNetItself),
    VIRTUAL_NETWORK(NetPumpEffects, PumpEffectsInForce(), SetPeerEndedBattle, kNetItself),
    VIRTUAL_NETWORK(NetPumpEffects, PumpEffectsInForce(), DrawFrameAndPumpMessages, kNetItself),
    VIRTUAL_NETWORK(NetPumpEffects, PumpEffectsInForce(), RunBattleFrame, kNetItself),
    VIRTUAL_NETWORK(NetPumpEffects, PumpEffectsInForce(), PlaySound, kNetItself),
    VIRTUAL_NETWORK(NetPumpEffects, PumpEffectsInForce(), ScreenMode, kNetItself),
    VIRTUAL_NETWORK(NetPumpEffects, PumpEffectsInForce(), IsInBattle, kNetItself),
    VIRTUAL_NETWORK(NetPumpEffects, PumpEffectsInForce(), IsBattleClockRunning, kNetItself),
    VIRTUAL_NETWORK(NetPumpEffects, PumpEffectsInForce(), BattleClock, kNetItself),
    VIRTUAL_NETWORK(NetPumpEffects, PumpEffectsInForce(), SetBattleClock, kNetItself),
    VIRTUAL_NETWORK(NetPumpEffects, PumpEffectsInForce(), MoraleValues, kNetItself),
    VIRTUAL_NETWORK(NetPumpEffects, PumpEffectsInForce(), SetMoraleValues, kNetItself),
    VIRTUAL_NETWORK(NetPumpEffects, PumpEffectsInForce(), BattleStatus, kNetItself),
    VIRTUAL_NETWORK(NetPumpEffects, PumpEffectsInForce(), BattleResult, kNetItself),
    VIRTUAL_NETWORK(NetPumpEffects, PumpEffectsInForce(), UpdateLobbyPlayerNames, kNetItself),
    VIRTUAL_NETWORK(NetPumpEffects, PumpEffectsInForce(), SetLobbyInGame, kNetItself),
    VIRTUAL_NETWORK(NetPumpEffects, PumpEffectsInForce(), SendGameSetup, kNetItself),
    VIRTUAL_NETWORK(NetPumpEffects, PumpEffectsInForce(), ClearNetworkGame, kNetItself),
    VIRTUAL_NETWORK(NetPumpEffects, PumpEffectsInForce(), StepOutgoingTransfer, kNetItself),
    VIRTUAL_NETWORK(NetPumpEffects, PumpEffectsInForce(), HostTransferCompletionStep, kNetItself),
    VIRTUAL_NETWORK(NetPumpEffects, PumpEffectsInForce(), JoinerTransferProgressStep, kNetItself),
    VIRTUAL_NETWORK(NetPumpEffects, PumpEffectsInForce(), BeginTransferProgress, kNetItself),
    VIRTUAL_NETWORK(NetPumpEffects, PumpEffectsInForce(), ShowTransferProgress, kNetItself),
    VIRTUAL_NETWORK(NetPumpEffects, PumpEffectsInForce(), HideChatWindow, kNetItself),
    VIRTUAL_NETWORK(NetPumpEffects, PumpEffectsInForce(), SaveGameToSetupPath, kNetItself),
    VIRTUAL_NETWORK(NetPumpEffects, PumpEffectsInForce(), LoadReceivedGame, kNetItself),
    VIRTUAL_NETWORK(NetPumpEffects, PumpEffectsInForce(), ReadSharedRandomTable, kNetItself),
    VIRTUAL_NETWORK(NetPumpEffects, PumpEffectsInForce(), SetSharedRandomTable, kNetItself),
    VIRTUAL_NETWORK(NetPumpEffects, PumpEffectsInForce(), NetStartGame, kNetItself),
    VIRTUAL_NETWORK(NetPumpEffects, PumpEffectsInForce(), NetBeginBattle, kNetItself),
    // NetReplicationHooks (net/NetMessageHooks.h)
    VIRTUAL_NETWORK(NetReplicationHooks, ReplicationHooksInForce(), PushFullState, kNetReplicator),
    VIRTUAL_NETWORK(NetReplicationHooks, ReplicationHooksInForce(), SendTeamChange, kNetReplicator),
    VIRTUAL_NETWORK(NetReplicationHooks, ReplicationHooksInForce(), SendPlacementRecords, kNetReplicator),
    VIRTUAL_NETWORK(NetReplicationHooks, ReplicationHooksInForce(), SendSideByComparison, kNetReplicator),
    VIRTUAL_NETWORK(NetReplicationHooks, ReplicationHooksInForce(), SendSavedGame, kNetReplicator),
    VIRTUAL_NETWORK(NetReplicationHooks, ReplicationHooksInForce(), SendScenarioFile, kNetReplicator),
    VIRTUAL_NETWORK(NetReplicationHooks, ReplicationHooksInForce(), NoteSoldierHitSent, kNetReplicator),
    VIRTUAL_NETWORK(NetReplicationHooks, ReplicationHooksInForce(), NoteVehicleHitSent, kNetReplicator),
    VIRTUAL_NETWORK(NetReplicationHooks, ReplicationHooksInForce(), NoteTeamFlagSent, kNetReplicator),
    // NetRecordEffects (net/NetRecords.h)
    VIRTUAL_NETWORK_LEAST(NetRecordEffects, RecordEffectsInForce(), SoldierStatusCode, kRecordsReal),
    VIRTUAL_NETWORK_LEAST(NetRecordEffects, RecordEffectsInForce(), SoldierRoundsLeft, kRecordsReal),
    VIRTUAL_NETWORK_LEAST(NetRecordEffects, RecordEffectsInForce(), SoldierDisplayState, kRecordsReal),
    VIRTUAL_NETWORK_LEAST(NetRecordEffects, RecordEffectsInForce(), SoldierColourIndex, kRecordsReal),
    VIRTUAL_NETWORK_LEAST(NetRecordEffects, RecordEffectsInForce(), TeamCurrentOrder, kRecordsReal),
    VIRTUAL_NETWORK_LEAST(NetRecordEffects, RecordEffectsInForce(), TeamStatusCode, kRecordsReal),
    VIRTUAL_NETWORK_LEAST(NetRecordEffects, RecordEffectsInForce(), TeamCanFire, kRecordsReal),
    VIRTUAL_NETWORK_LEAST(NetRecordEffects, RecordEffectsInForce(), TeamBarColour, kRecordsReal),
    VIRTUAL_NETWORK_LEAST(NetRecordEffects, RecordEffectsInForce(), TeamRangeClass, kRecordsReal),
    VIRTUAL_NETWORK_LEAST(NetRecordEffects, RecordEffectsInForce(), TeamKnown, kRecordsReal),
    VIRTUAL_NETWORK_LEAST(NetRecordEffects, RecordEffectsInForce(), IsInBattle, kRecordsReal),
    VIRTUAL_NETWORK_LEAST(NetRecordEffects, RecordEffectsInForce(), IsBattleOver, kRecordsReal),
    VIRTUAL_NETWORK_LEAST(NetRecordEffects, RecordEffectsInForce(), BattleClock, kRecordsReal),
    VIRTUAL_NETWORK_LEAST(NetRecordEffects, RecordEffectsInForce(), LocalSide, kRecordsReal),
    VIRTUAL_NETWORK_LEAST(NetRecordEffects, RecordEffectsInForce(), StartMorale, kRecordsReal),
    VIRTUAL_NETWORK_LEAST(NetRecordEffects, RecordEffectsInForce(), MoraleBaselines, kRecordsReal),
    VIRTUAL_NETWORK_LEAST(NetRecordEffects, RecordEffectsInForce(), SetStartMorale, kRecordsReal),
    VIRTUAL_NETWORK_LEAST(NetRecordEffects, RecordEffectsInForce(), SetMoraleBaselines, kRecordsReal),
    VIRTUAL_NETWORK_LEAST(NetRecordEffects, RecordEffectsInForce(), SyncSoldierSprite, kRecordsReal),
    VIRTUAL_NETWORK_LEAST(NetRecordEffects, RecordEffectsInForce(), UpdateSoldierSprite, kRecordsReal),
    VIRTUAL_NETWORK_LEAST(NetRecordEffects, RecordEffectsInForce(), RebuildLimberedVehicleSprite, kRecordsReal),
    VIRTUAL_NETWORK_LEAST(NetRecordEffects, RecordEffectsInForce(), RefreshVehicleHeadings, kRecordsReal),
    VIRTUAL_NETWORK_LEAST(NetRecordEffects, RecordEffectsInForce(), StampTeamPosition, kRecordsReal),
    VIRTUAL_NETWORK_LEAST(NetRecordEffects, RecordEffectsInForce(), ColourFromIndex, kRecordsReal),
    VIRTUAL_NETWORK(NetRecordEffects, RecordEffectsInForce(), HideBanner, kNetRecords),
    VIRTUAL_NETWORK_LEAST(NetRecordEffects, RecordEffectsInForce(), BeforeTablesResized, "nothing holds a record when the joiner's tables are resized: the snapshot comes before the battle view is made, and a running battle refuses tables of other sizes (HM_RESET_WORLD)"),
    VIRTUAL_NETWORK_LEAST(NetRecordEffects, RecordEffectsInForce(), AfterTablesResized, kRecordsReal),
    // NetTransferEffects (net/NetTransfer.h)
    VIRTUAL_NETWORK(NetTransferEffects, TransferEffectsInForce(), SetupFileName, kNetTransfers),
    VIRTUAL_NETWORK(NetTransferEffects, TransferEffectsInForce(), SetupIsUserScenario, kNetTransfers),
    VIRTUAL_NETWORK(NetTransferEffects, TransferEffectsInForce(), SetupGameKind, kNetTransfers),
    VIRTUAL_NETWORK(NetTransferEffects, TransferEffectsInForce(), ScenarioFilePath, kNetTransfers),
    VIRTUAL_NETWORK(NetTransferEffects, TransferEffectsInForce(), SetSetupPath, kNetTransfers),
    VIRTUAL_NETWORK(NetTransferEffects, TransferEffectsInForce(), BannerText, kNetTransfers),
    VIRTUAL_NETWORK(NetTransferEffects, TransferEffectsInForce(), ShowTransferProgress, kNetTransfers),
    VIRTUAL_NETWORK_LEAST(NetTransferEffects, TransferEffectsInForce(), TransferFailed, "the base is the real form: the reason to the error output; the wait that asked for the file ends on the failure"),
    // NetworkLobbyHooks (net/NetworkSession.h)
    POINTER_MEMBER(NetworkLobbyHooks, NetworkLobbyHooksInForce(), LeastOf<NetworkLobbyHooks>(), make, "app/NetworkHooks.cpp"),
    POINTER_MEMBER(NetworkLobbyHooks, NetworkLobbyHooksInForce(), LeastOf<NetworkLobbyHooks>(), shutdown, "app/NetworkHooks.cpp"),
    POINTER_MEMBER(NetworkLobbyHooks, NetworkLobbyHooksInForce(), LeastOf<NetworkLobbyHooks>(), transport, "app/NetworkHooks.cpp"),
    // LobbyClientHooks (net/lobby/LobbyClient.h)
    POINTER_MEMBER(LobbyClientHooks, CurrentLobbyClientHooks(), LeastOf<LobbyClientHooks>(), setPlayerName, "app/NetworkHooks.cpp"),
    POINTER_MEMBER(LobbyClientHooks, CurrentLobbyClientHooks(), LeastOf<LobbyClientHooks>(), gameRoom, "app/NetworkHooks.cpp"),
    POINTER_MEMBER(LobbyClientHooks, CurrentLobbyClientHooks(), LeastOf<LobbyClientHooks>(), setNetworkRole, "app/NetworkHooks.cpp"),
    POINTER_MEMBER(LobbyClientHooks, CurrentLobbyClientHooks(), LeastOf<LobbyClientHooks>(), chatLine, "app/NetworkHooks.cpp"),
    POINTER_MEMBER(LobbyClientHooks, CurrentLobbyClientHooks(), LeastOf<LobbyClientHooks>(), gameLinkUp, "app/NetworkHooks.cpp"),
    POINTER_MEMBER(LobbyClientHooks, CurrentLobbyClientHooks(), LeastOf<LobbyClientHooks>(), notifyLeaving, "app/NetworkHooks.cpp"),
    POINTER_MEMBER(LobbyClientHooks, CurrentLobbyClientHooks(), LeastOf<LobbyClientHooks>(), isNetworkHost, "app/LayerHooks.cpp, app/NetworkHooks.cpp, app/ServiceHooks.cpp, battle/map/MapServiceHooks.cpp"),
    POINTER_MEMBER(LobbyClientHooks, CurrentLobbyClientHooks(), LeastOf<LobbyClientHooks>(), drawFrame, "app/NetworkHooks.cpp"),
    POINTER_MEMBER(LobbyClientHooks, CurrentLobbyClientHooks(), LeastOf<LobbyClientHooks>(), quitAsked, "app/NetworkHooks.cpp"),
    // LobbyScreenHooks (net/lobby/LobbyService.h)
    VIRTUAL_LEAST(LobbyScreenHooks, LobbyScreen(), RefreshUserList, kLobbyScreen),
    VIRTUAL_LEAST(LobbyScreenHooks, LobbyScreen(), RefreshForumList, kLobbyScreen),
    VIRTUAL_LEAST(LobbyScreenHooks, LobbyScreen(), ConfirmChallenge, kLobbyScreen),
    VIRTUAL_LEAST(LobbyScreenHooks, LobbyScreen(), ShowChallengeAnswer, kLobbyScreen),
    VIRTUAL_LEAST(LobbyScreenHooks, LobbyScreen(), SetInGame, kLobbyScreen),
    // LobbyScreenServices (frontend/NetScreen.h)
    POINTER_MEMBER(LobbyScreenServices, LobbyScreenServicesInForce(), LeastOf<LobbyScreenServices>(), setNetworkRole, "app/NetworkHooks.cpp"),
    POINTER_MEMBER(LobbyScreenServices, LobbyScreenServicesInForce(), LeastOf<LobbyScreenServices>(), startNetworkGame, "app/NetworkHooks.cpp"),
    POINTER_MEMBER(LobbyScreenServices, LobbyScreenServicesInForce(), LeastOf<LobbyScreenServices>(), ensureLobbyClient, "app/NetworkHooks.cpp"),
    // StrategicNetwork (strategic/OrderBlock.h)
    VIRTUAL_MEMBER(StrategicNetwork, InstalledStrategicNetwork(), ExchangeTurnOrders, kStrategicNet),
    VIRTUAL_MEMBER(StrategicNetwork, InstalledStrategicNetwork(), HandOverSharedRandomTable, kStrategicNet),
    // StrategicScreensNet (strategic/ScreensNet.h)
    VIRTUAL_MEMBER(StrategicScreensNet, ScreensNet(), IsNetworkGame, kScreensNet),
    VIRTUAL_MEMBER(StrategicScreensNet, ScreensNet(), IsHost, kScreensNet),
    VIRTUAL_MEMBER(StrategicScreensNet, ScreensNet(), IsJoiner, kScreensNet),
    VIRTUAL_MEMBER(StrategicScreensNet, ScreensNet(), SendControl, kScreensNet),
    VIRTUAL_MEMBER(StrategicScreensNet, ScreensNet(), PeerOrdersWaiting, kScreensNet),
    VIRTUAL_MEMBER(StrategicScreensNet, ScreensNet(), SyncCampaignSave, kScreensNet),
    VIRTUAL_MEMBER(StrategicScreensNet, ScreensNet(), HostTurnButtonEnabled, kScreensNet),
    VIRTUAL_MEMBER(StrategicScreensNet, ScreensNet(), SendBattleGroupUpdate, kScreensNet),
    VIRTUAL_MEMBER(StrategicScreensNet, ScreensNet(), ClearTrackedTeams, kScreensNet),
    VIRTUAL_MEMBER(StrategicScreensNet, ScreensNet(), SendTeamName, kScreensNet),
    VIRTUAL_MEMBER(StrategicScreensNet, ScreensNet(), SendReadyToBegin, kScreensNet),
    VIRTUAL_MEMBER(StrategicScreensNet, ScreensNet(), WaitForPeerSignal, kScreensNet),
    VIRTUAL_MEMBER(StrategicScreensNet, ScreensNet(), MarkPeerReady, kScreensNet),
    VIRTUAL_MEMBER(StrategicScreensNet, ScreensNet(), GetGameRoomFlag, kScreensNet),
    VIRTUAL_MEMBER(StrategicScreensNet, ScreensNet(), ContinueCampaign, kScreensNet),
    VIRTUAL_MEMBER(StrategicScreensNet, ScreensNet(), PeerScreenMode, kScreensNet),
    VIRTUAL_MEMBER(StrategicScreensNet, ScreensNet(), PeerInDebrief, kScreensNet),
    // StrategicObserver (strategic/StrategicMap.h), of the strategic map
    VIRTUAL_LEAST(StrategicObserver, StrategicObserverInForce(), NewDay, kStrategicObserver),
    VIRTUAL_LEAST(StrategicObserver, StrategicObserverInForce(), ClearEvents, kStrategicObserver),
    VIRTUAL_LEAST(StrategicObserver, StrategicObserverInForce(), Event, kStrategicObserver),
    VIRTUAL_LEAST(StrategicObserver, StrategicObserverInForce(), WithdrawalLine, kStrategicObserver),
    // The frame painter (gfx/Direct3D.h) and the settings' network-game query (core/Settings.h)
    {"FramePainter", "painter", "app: GameInit (SetFramePainter(PaintScreenMode))", false,
     [] { return InstalledFramePainter() == nullptr; }, "a tool paints no window; its view run draws the battle view itself"},
    {"NetworkGameQuery", "isNetworkGame", kServices, false, [] { return InstalledNetworkGameQuery() == nullptr; },
     "a tool plays no videos"},
    };
}

}  // namespace

// The list is made at the first call and then shared. That is enough, because the records hold
// tests and not results: each audit gets the state of its own moment.
const std::vector<HookMember>& HookMembers() {
    static const std::vector<HookMember> list = [] {
        // Changed while it is still local; the static list it becomes is const.
        std::vector<HookMember> made = MakeList();
        // A record named with its tag ("struct ViewHooks", where a function of
        // the same name hides it) is listed by its name.
        for (HookMember& m : made)
            if (std::strncmp(m.table, "struct ", 7) == 0) m.table += 7;
        // By now "struct ViewHooks" has become "ViewHooks": the 7 skipped characters are the word
        // and its space. Only the pointer into the literal moves, so nothing has to be copied or
        // freed.
        return made;
    }();
    return list;
}

// The audit for single play, to be run when start-up has installed its hooks and before a battle,
// the lobby or the strategic screen adds its own. With headless set, the entries that carry a
// reason for tools are left out. Entries that are installed and should be, or least and should be,
// give no line.
std::vector<std::string> UnansweredHookMembers(bool headless) {
    std::vector<std::string> out;
    for (const HookMember& m : HookMembers()) {
        // Both parts are plain text, so the name also works for entries that are no single member,
        // such as "PointerModeHandlers::mode 3 (terrain readout)".
        const std::string name = std::string(m.table) + "::" + m.member;
        // Asked before the headless test, so the functions that give the hooks in force run for
        // skipped entries too and must work in a tool.
        const bool least = m.isLeast();
        // Left out in either state: an entry with a reason is not reported when a tool does
        // install it.
        if (headless && m.headlessReason != nullptr) continue;
        // The two kinds of disagreement are told apart by the flag. In the first the text names
        // who should have installed the member, in the second it gives the reason why nobody
        // should, so the same field reads as an installer or as a reason.
        if (least && !m.leastOnPurpose)
            out.push_back(name + ": still the least form; to be installed by " + m.answer);
        else if (!least && m.leastOnPurpose)
            out.push_back(name + ": installed, though listed as least on purpose (" + m.answer + ")");
    }
    // Empty when each checked entry is in its listed state.
    return out;
}

// The counterpart for the time a network game runs. It takes no headless flag and passes over the
// reasons for tools, so it expects a program in which the game's own hooks are installed.
std::vector<std::string> UnansweredNetworkHookMembers() {
    std::vector<std::string> out;
    // Answered with a finding and not with an empty list, so a caller cannot mistake a game that
    // did not start for one with all its hooks in place.
    if (CurrentNetworkGame() == nullptr) return {"no network game runs"};
    for (const HookMember& m : HookMembers()) {
        const std::string name = std::string(m.table) + "::" + m.member;
        const bool least = m.isLeast();
        // The phase says what the network game changes for the entry. A member can be least on
        // purpose in single play and still have to be installed here, so the flag alone does not
        // decide.
        switch (m.network) {
            // The flag is not looked at: VIRTUAL_NETWORK entries carry it as true for single play,
            // and a test of it would let each of them pass.
            case NetworkPhase::Installed:
                // The installer comes from the separate network text, because the other one only
                // says that the member is least in single play.
                if (least)
                    out.push_back(name + ": still the least form while a network game runs; to be installed by " +
                                  m.networkAnswer);
                break;
            // Members the network game must leave alone although they sit in tables it installs.
            // An override would mean that the written reason no longer holds.
            case NetworkPhase::Least:
                // Here the ordinary text is the right one: VIRTUAL_NETWORK_LEAST puts its reason
                // there and gives no network text.
                if (!least)
                    out.push_back(name + ": installed while a network game runs, though listed as least on purpose (" +
                                  m.answer + ")");
                break;
            // A network game makes no difference to these. Only a member that is still least
            // without a reason is named; one that is least on purpose but found installed passes,
            // unlike in the single-play audit.
            case NetworkPhase::Same:
                if (least && !m.leastOnPurpose)
                    out.push_back(name + ": the least form while a network game runs; to be installed by " + m.answer);
                break;
        }
    }
    return out;
}

// Starts a network game the way the lobby does, through its link hook, audits it and ends it
// again. Meant to be called once for the host and once for the joiner. The role is put back at the
// end, but a network game that was running before the call is gone afterwards.
std::vector<std::string> AuditNetworkGame(bool host) {
    // Begins from no game, so that what is audited is the game the link hook makes and not an
    // older one, possibly of the other role.
    EndNetworkGame();
    const LobbyClientHooks& lobby = CurrentLobbyClientHooks();
    // Checked before the role is touched, so this early return leaves nothing to put back.
    if (lobby.gameLinkUp == nullptr) return {"LobbyClientHooks::gameLinkUp: not installed, no network game can start"};
    // Kept because the role lives outside the game and would otherwise stay as the audit set it.
    const int role = NetworkRole();
    // Set before the link comes up, so that the game being made finds the role it is to play.
    SetNetworkRole(host ? 1 : 0);
    // The link hook counts differently from the role: the host is 2 here and 1 there, the joiner 1
    // here and 0 there.
    lobby.gameLinkUp(host ? 2 : 1);
    std::vector<std::string> out;
    // Null when the link hook made no game. That is not reported here, because the member audit
    // below answers it with its own finding.
    const NetworkGame* game = CurrentNetworkGame();
    // Catches a game that came up in the wrong role; without this the audit of one role could pass
    // while testing the other.
    if (game != nullptr && game->IsHost() != host) out.push_back(std::string("the game link's network game is not the ") + (host ? "host" : "joiner"));
    // The findings come in a temporary list that lives until the loop ends, so its strings can be
    // moved out instead of copied.
    for (std::string& finding : UnansweredNetworkHookMembers()) out.push_back(std::move(finding));
    // Ended while the role it ran under is still set, and before the caller goes on, so the
    // network members are back to their single-play state for the next audit.
    EndNetworkGame();
    // Puts back the role found on entry, whatever the findings were.
    SetNetworkRole(role);
    return out;
}

// Takes the listed tables back to the state before any installation, so that a caller can install
// again and see what the installers really cover. The game's hooks are gone afterwards and must be
// installed anew before play goes on. Nothing here follows from the list by itself: a table that
// is listed but has no step below would keep its old hooks and hide an installer that did not run.
void ResetHookMembersToLeast() {
    // A running network game's own objects go with it.
    EndNetworkGame();
    // The tables of the units' header share this one step: view, network, sound, events,
    // simulation, order and AI services. No later call here touches them.
    ResetUnitHooks();
    // From here on null stands for "none installed" with the interfaces, and an empty record or a
    // reset function with the tables of functions.
    InstallBattleViewHooks(nullptr);
    InstallBattleNetHooks(nullptr);
    InstallSimOrderHooks(nullptr);
    InstallOrderNodeServices(nullptr);
    InstallLessonOrderServices(nullptr);
    // One record holds the strategic, AI, simulation, network and unit parts of the map's
    // services, so this step undoes the work of several installers at once.
    ResetMapServiceHooks();
    // The hooks are a member of the map, so they are copied over from the untouched one. This
    // reaches only the map that is current now, which is also the one the entries test.
    CurrentBattleMap().hooks = LeastMapHooks();
    // The entries of the sight decider, the route planner and the frame runner test for none, so
    // taking away the single object or function makes them least.
    SetCellVisibilityDecider(nullptr);
    InstallTeamRoutePlanner(nullptr);
    SetBattleFrameRunner({});
    SetCommanderHooks({});
    ResetBattleSimHooks();
    ResetCampaignHooks();
    // With no layer the LAYER_MEMBER tests are true at once, and the LAYER_DEFAULT ones compare
    // two bare layers.
    InstallStrategicLayer(nullptr);
    SetSoundThreadHooks({});
    ResetUiNetworkHooks();
    ResetViewHooks();
    // The view's own hooks and its network hooks are two tables with two steps; the reset before
    // this one does not cover the network side.
    InstallViewNetHooks(nullptr);
    ResetOverlayHooks();
    ResetVehicleMarkHooks();
    ResetLessonHooks();
    ResetLessonWorld();
    // These steps and the battle's special mode are set together by InstallBattleScreens, but they
    // are stored in two places and need a step each.
    SetBattleFrameSteps({});
    ResetUiBattleHooks();
    ResetUiFrontEndHooks();
    ResetPointerHooks();
    // Handled apart from the pointer hooks: the handlers are kept by mode and have entries of
    // their own in the list.
    ResetPointerModeHandlers();
    // Clears the intro pages' and the battle's handlers alike, since they share one record. Both
    // installers have to run again.
    SetSpecialModeHandlers({});
    SetEditorDialogHooks({});
    ResetFrontEndAppHooks();
    // Removes the release step and the steps around modal boxes, so until the services are
    // installed again the process behaves as a tool's does.
    SetAppServiceHooks({});
    SetBattleViewServices({});
    SetFrameClockHooks({});
    InstallMapScreenHooks({});
    InstallStrategicMapHooks(nullptr);
    // Makes two tables least at once, the network game's hooks and the screens' hooks, which are
    // read from the same object.
    SetNetworkGameHooks(nullptr);
    InstallNetworkLobbyHooks({});
    InstallLobbyClientHooks({});
    InstallLobbyScreenHooks(nullptr);
    InstallLobbyScreenServices({});
    InstallStrategicNetwork(nullptr);
    InstallScreensNet(nullptr);
    // The observer is stored in the strategic map, so there is something to detach only when a map
    // exists. Without one StrategicObserverInForce falls back to the least form by itself. The map
    // stays in being; only its observer goes.
    if (StrategicMap* map = GetStrategicMap()) map->SetObserver(nullptr);
    // The last two are single functions, and their entries test for null.
    SetFramePainter(nullptr);
    SetNetworkGameQuery(nullptr);
}

// The names listed for one table, in list order, for a caller that compares them with the members
// the table really has: that a member was added but not listed cannot be seen from the list alone.
// The table is named without "struct", so "ViewHooks" is right. A name that is not in the list
// gives an empty result.
std::vector<std::string> ListedHookMembers(const std::string& table) {
    std::vector<std::string> out;
    // The comparison is by text, because the table argument is a std::string; comparing two
    // character pointers would compare addresses.
    for (const HookMember& m : HookMembers())
        if (table == m.table) out.push_back(m.member);
    return out;
}
