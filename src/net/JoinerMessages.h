#pragma once
// The joiner's requests: the host's handling of every joiner message, and the
// joiner's senders of them as the controls send them.
//
// The host decides, the joiner shows. Every joiner message is checked before
// it touches any state, and it acts only on the joiner's own side, which the
// host takes from its set-up (the side it does not play), never from the
// message: placements, facings, boarding, orders (the side kinds 12 and 13
// too), support requests and demolition attempts. A message that fails a
// check is refused whole and counted by reason; the refusals are traced on
// stderr. (A type outside the table is the pump's: it drops the link.)
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "net/HostControl.h"

class NetPump;
class NetSession;
struct BGSlotChoice;
struct BattleTeam;
struct NetReplicationHooks;
struct NetScreenHooks;
struct OrderNode;

// Why the host refused a joiner message.
enum class JoinerRefusal : uint8_t {
    WrongSide,         // a side byte other than the joiner's
    BadTeam,           // no team of the joiner's side in play with that id
    BadTile,           // a tile off the map
    BadElement,        // an element outside 0..15
    BadFacing,         // a facing outside 0..7
    BadPoint,          // a map point off the map
    BadRun,            // an air-strike run value outside 0..127
    NotDeploying,      // a deployment request outside deployment
    NotInBattle,       // a battle request with no battle running
    OutsideDeployArea, // a drop outside the joiner side's deployment area, or a team that may not move
    SupportUnavailable,// the side's support of that kind is not available
    OrderRefused,      // the order node failed the order layer's checks
    BadBattleGroup,    // no battle group of the joiner's side with that index
    BadId,             // an id out of range (tracked teams, battle-group team names)
    NotOnScreen,       // a battle-group screen message while another screen is current
    Reserved,          // a reserved type: length-checked and ignored
    UnknownCode,       // a control code the host does not handle
    PushRefused,       // a state push while the last one is still going out, or past the battle's limit
    RequestRefused,    // a set-up or scenario request while bytes still go out or past the link's
                       // limit; a saved-game request the host has not made the saved game ready for
    Count
};
const char* JoinerRefusalName(JoinerRefusal reason);

// Full state pushes the host makes for the joiner per battle (control 1 or
// 3): each costs the host tens of kilobytes, so a joiner repeating the
// request cannot make it send without end.
inline constexpr int32_t kMaxStatePushesPerBattle = 2;
// Game set-ups (control 13) and scenario files (control 7) the host sends on
// the joiner's request over one link; an honest joiner asks for neither.
inline constexpr int32_t kMaxSetupAnswersPerLink = 4;
inline constexpr int32_t kMaxScenarioAnswersPerLink = 4;

// The host's handlers of the joiner messages.
class JoinerMessageHandlers {
public:
    JoinerMessageHandlers(NetPump& pump, NetScreenHooks* screens = nullptr, NetReplicationHooks* replication = nullptr);
    JoinerMessageHandlers(const JoinerMessageHandlers&) = delete;
    JoinerMessageHandlers& operator=(const JoinerMessageHandlers&) = delete;

    // Registers the handlers on the pump (it keeps its own: tick answers,
    // versions, pauses).
    void Install();

    // The joiner's side: the side the host's set-up does not play.
    int JoinerSide() { return control_.PeerSide(); }
    NetControl& Control() { return control_; }

    uint32_t Refused(JoinerRefusal reason) const { return refused_[static_cast<size_t>(reason)]; }
    uint32_t RefusedTotal() const;
    // "reason count" lines of the reasons counted, for the tools.
    std::string RefusalReport() const;

    // The handlers (the pump calls them; tests may too), each with a message
    // the pump has length-checked.
    void OnOrderNode(const uint8_t* m, size_t n);
    void OnPlaceTeam(const uint8_t* m, size_t n);
    void OnTeamFacing(const uint8_t* m, size_t n);
    void OnBoard(const uint8_t* m, size_t n);
    void OnTrackedTeam(bool pointed, const uint8_t* m, size_t n);
    void OnClearTracked();
    void OnAirStrike(const uint8_t* m, size_t n);
    void OnBarrage(bool artillery, const uint8_t* m, size_t n);
    void OnCeasefire(const uint8_t* m, size_t n);
    void OnTurnOrders(const uint8_t* m, size_t n);
    void OnChat(const uint8_t* m, size_t n);
    void OnControl(const uint8_t* m, size_t n);
    void OnScreenMode(const uint8_t* m, size_t n);
    void OnDisplaySettings(const uint8_t* m, size_t n);
    void OnBattleLoaded();
    void OnBattleGroupUpdate(const uint8_t* m, size_t n);
    void OnBattleGroupTeamName(const uint8_t* m, size_t n);
    void OnReserved(uint32_t type);

private:
    void Refuse(JoinerRefusal reason, uint32_t type);
    static constexpr uint32_t kTracedRefusals = 16;
    // Bytes sent to the joiner wait to leave (the last large answer).
    bool Backlogged();
    // One answer more of a limited kind: under its most and with nothing
    // still waiting to leave (the count then goes up).
    bool TakeAnswer(int32_t& answers, int32_t most);
    // The team of the joiner's side in play with that id, refusing the
    // message (and answering null) for a wrong side byte or team.
    BattleTeam* JoinerTeam(int sideByte, int id, uint32_t type);
    bool CheckDeploying(uint32_t type);
    bool CheckInBattle(uint32_t type);

    NetPump& pump_;
    NetControl control_;
    NetReplicationHooks* replication_;
    std::array<uint32_t, static_cast<size_t>(JoinerRefusal::Count)> refused_{};
};

// The stored order values of a team the joiner orders during deployment (what
// HM_TEAM shows while the peer has not begun), by the node's kind: false
// (nothing changes) for kind 13.
struct DeploymentOrderValues {
    int32_t type = 2;
    int32_t flag = 0;
    int32_t mode = 3;
};
bool DeploymentOrderValuesOfKind(int kind, DeploymentOrderValues* values);

// ---- the joiner's senders (each sends only on a network joiner) ----

// The submitted node, as the joiner's pass relays it (deploying: the battle
// phase flag is clear).
bool NetRelayOrderNodeToHost(NetSession& session, const OrderNode& node, bool deploying);
bool NetSendTeamPlacement(NetSession& session, int side, int team, int tile, int element);
// The drop shown at once, before the host confirms: the team's tile and
// element, and its pictures redrawn.
void NetPreviewTeamPlacement(BattleTeam& team, int tile, int element);
bool NetRequestTeamFacing(NetSession& session, int side, int team, int facing);
// Board team A onto team B's vehicle, or (A -1) dismount team B.
bool NetRequestBoardOrDismount(NetSession& session, int side, int teamA, int teamB);
// Once the battle phase flag is set (side 255 / team -1: none).
bool NetSendSelectedTeam(NetSession& session, bool battlePhase, int side, int team);
// Once the battle phase flag is set; at most one message every 5 clock
// units, and only for a change.
bool NetSendPointedTeam(NetSession& session, bool battlePhase, int32_t clock, int side, int team);
bool NetClearTrackedTeams(NetSession& session);
bool NetRequestAirStrike(NetSession& session, int32_t x, int32_t y, int run);
bool NetRequestMortarBarrage(NetSession& session, int32_t x, int32_t y);
bool NetRequestArtilleryBarrage(NetSession& session, int32_t x, int32_t y);
bool NetRequestCeasefire(NetSession& session);
bool NetSendUnitDisplaySettings(NetSession& session, int barType, int outlineType, bool expanded);
bool NetSendBattleLoaded(NetSession& session);
bool NetSendBattleGroupUpdate(NetSession& session, const BGSlotChoice& record);
bool NetSendBattleGroupScreenData(NetSession& session, int id, const char* name);
