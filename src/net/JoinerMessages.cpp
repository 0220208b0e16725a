/*
 * Handles on the host what a joiner sends, and builds those same messages on the joiner's side.
 * Install binds handlers on the pump; a handler reads its fields, tests them against the running
 * game, then acts on the game state or ends in Refuse, which counts the message by reason. Orders
 * and support requests are carried out for the side JoinerSide gives. What must last between
 * messages (tracked teams, display settings, answer counters, ready and began bits) is kept in the
 * session's NetPeer record. The functions in the last part each pack one message and send it only
 * when this machine is the joiner, so layouts on both ends must be changed together.
 */
#include "net/JoinerMessages.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "battle/ai/orders/OrderNodes.h"
#include "battle/ai/soldier/TacticalQueries.h"
#include "battle/map/BattleMap.h"
#include "battle/sim/BattleEnd.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/OffMapSupport.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/Boarding.h"
#include "battle/units/TeamAggregates.h"
#include "battle/units/UnitHooks.h"
#include "battle/view/MessageLog.h"
#include "state/BattleFields.h"
#include "state/BattleGroups.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "net/GameMessages.h"
#include "net/GameTransport.h"
#include "net/HostEvents.h"
#include "net/NetMessageHooks.h"
#include "net/NetPump.h"
#include "net/OrderNodeWire.h"

namespace {
NetReplicationHooks& LeastReplication() {
    static NetReplicationHooks none;
    return none;
}

// The slot-choice record of JM_BG_UPDATE: twelve signed 32-bit words from
// offset 4 (the battle group's index, its root, three slots, seven teams).
constexpr size_t kSlotChoiceWords = 12;
// Word w lies at the record's offset plus 4 * w: with the record at offset 4, word 5 (the first
// team) is at byte 24 and word 11 ends at byte 52, the size the sender uses. The cast to signed
// brings negative ids such as -1 back. Nothing here bounds `word`, so callers must stay below
// kSlotChoiceWords.
int32_t SlotChoiceWord(const uint8_t* m, size_t word) {
    return static_cast<int32_t>(WireLoad(m + jm_bg_update::record.offset + 4 * word, 4, WireOrder::Little));
}

bool IsTeamClassOf(int teamClass, std::initializer_list<int> classes) {
    for (int c : classes)
        if (c == teamClass) return true;
    return false;
}
}  // namespace

// The switch has no default, so a compiler that warns about unhandled enumerators points out a
// reason added without a name. Count is no reason of its own and shares the "?" with values
// outside the enumeration.
const char* JoinerRefusalName(JoinerRefusal reason) {
    switch (reason) {
        case JoinerRefusal::WrongSide: return "wrong side";
        case JoinerRefusal::BadTeam: return "bad team";
        case JoinerRefusal::BadTile: return "bad tile";
        case JoinerRefusal::BadElement: return "bad element";
        case JoinerRefusal::BadFacing: return "bad facing";
        case JoinerRefusal::BadPoint: return "bad point";
        case JoinerRefusal::BadRun: return "bad run";
        case JoinerRefusal::NotDeploying: return "not deploying";
        case JoinerRefusal::NotInBattle: return "not in battle";
        case JoinerRefusal::OutsideDeployArea: return "outside deployment area";
        case JoinerRefusal::SupportUnavailable: return "support unavailable";
        case JoinerRefusal::OrderRefused: return "order refused";
        case JoinerRefusal::BadBattleGroup: return "bad battle group";
        case JoinerRefusal::BadId: return "bad id";
        case JoinerRefusal::NotOnScreen: return "not on screen";
        case JoinerRefusal::Reserved: return "reserved type";
        case JoinerRefusal::UnknownCode: return "unknown control code";
        case JoinerRefusal::PushRefused: return "state push refused";
        case JoinerRefusal::RequestRefused: return "request refused";
        case JoinerRefusal::Count: break;
    }
    return "?";
}

// Turns an order kind into the three values stored on a team during deployment. Kinds 0 to 2
// choose the mode and 3 to 6 the type, with the other values at their defaults. Any other kind
// except 13 sets type 0 and flag 1 and keeps the caller's mode: type 14, flag 0, mode 2 with kind
// 9 becomes 0, 1, 2. Kind 13 or a null `v` gives false and changes nothing.
bool DeploymentOrderValuesOfKind(int kind, DeploymentOrderValues* v) {
    if (kind == 13 || v == nullptr) return false;
    // The reset is limited to kinds 0 to 6 because the default branch below depends on the mode
    // the caller passed in.
    if (kind >= 0 && kind <= 6) *v = DeploymentOrderValues{};
    switch (kind) {
        case 0: v->mode = 1; break;
        case 1: v->mode = 0; break;
        case 2: v->mode = 2; break;
        case 3: v->type = 14; break;
        case 4: v->type = 15; break;
        case 5: v->type = 11; break;
        case 6: v->type = 13; break;
        default:
            v->type = 0;
            v->flag = 1;
            break;
    }
    return true;
}

// A null `replication` is replaced by the shared fallback, so the handlers can call through
// replication_ without testing it. Hooks passed in are not owned and must outlive this object.
JoinerMessageHandlers::JoinerMessageHandlers(NetPump& pump, NetScreenHooks* screens, NetReplicationHooks* replication)
    : pump_(pump), control_(pump, screens), replication_(replication != nullptr ? replication : &LeastReplication()) {}

uint32_t JoinerMessageHandlers::RefusedTotal() const {
    uint32_t total = 0;
    for (uint32_t c : refused_) total += c;
    return total;
}

// Gives one line for each reason that occurred, such as "bad tile 3", and an empty string when
// nothing was refused. The array index is the enumeration's value, so the two must keep the same
// order and size.
std::string JoinerMessageHandlers::RefusalReport() const {
    std::string out;
    for (size_t i = 0; i < refused_.size(); ++i) {
        if (refused_[i] == 0) continue;
        out += JoinerRefusalName(static_cast<JoinerRefusal>(i));
        out += " " + std::to_string(refused_[i]) + "\n";
    }
    return out;
}

// True while the transport still holds bytes that have not left. Without a transport nothing can
// be waiting, so the result is false.
bool JoinerMessageHandlers::Backlogged() {
    const GameTransport* t = pump_.Session().Transport();
    return t != nullptr && t->SendBacklog() > 0;
}

// Grants one answer out of a limited number. The counter rises only when the answer is granted, so
// a request turned down because of a backlog uses up nothing and can succeed later. The counter
// belongs to the peer and is passed by reference.
bool JoinerMessageHandlers::TakeAnswer(int32_t& answers, int32_t most) {
    if (answers >= most || Backlogged()) return false;
    ++answers;
    return true;
}

// Counts by reason and not by message type, so two message types failing for the same reason share
// one trace allowance. The last traced refusal also prints the notice that explains the silence
// after it. Returning void lets handlers write `return Refuse(...)`.
void JoinerMessageHandlers::Refuse(JoinerRefusal reason, uint32_t type) {
    const uint32_t count = ++refused_[static_cast<size_t>(reason)];
    // A peer repeating a refused message fills no log: the first few of
    // each reason are traced, the rest only counted.
    if (count > kTracedRefusals) return;
    if (count == kTracedRefusals)
        std::fprintf(stderr, "net: further refusals (%s) are counted, not traced\n", JoinerRefusalName(reason));
    // The type indexes the message table, so it is compared with the table's size first. An entry
    // without a name is printed as an empty string, because a null pointer must not reach %s.
    const char* name = type < JoinerMessageTable().size() ? JoinerMessageTable()[type].name : nullptr;
    std::fprintf(stderr, "net: refused joiner message %u %s (%s)\n", type, name != nullptr ? name : "",
                 JoinerRefusalName(reason));
}

// Finds a team for a request that names a side. The side byte is only compared with the host's own
// idea of the joiner's side, and the lookup uses the latter, so such a request cannot reach a team
// of the host player. On null the refusal has already been counted, and the caller just returns.
BattleTeam* JoinerMessageHandlers::JoinerTeam(int sideByte, int id, uint32_t type) {
    const int side = JoinerSide();
    if (sideByte != side) {
        Refuse(JoinerRefusal::WrongSide, type);
        return nullptr;
    }
    BattleTeam* team = FindTeamInPlayForRequest(side, id);
    if (team == nullptr) Refuse(JoinerRefusal::BadTeam, type);
    return team;
}

// Counts the refusal itself when it gives false, so a caller returns without calling Refuse again;
// CheckDeploying and JoinerTeam follow the same rule.
bool JoinerMessageHandlers::CheckInBattle(uint32_t type) {
    if (IsInBattle()) return true;
    Refuse(JoinerRefusal::NotInBattle, type);
    return false;
}

// The battle is tested before the phase, so a message outside any battle is counted as "not in
// battle" and not also as "not deploying".
bool JoinerMessageHandlers::CheckDeploying(uint32_t type) {
    if (!CheckInBattle(type)) return false;
    if (IsDeploymentPhase()) return true;
    Refuse(JoinerRefusal::NotDeploying, type);
    return false;
}

// The registered functions capture `this`, so this object must stay alive, at the same address,
// for as long as the pump may call them.
void JoinerMessageHandlers::Install() {
    NetPump& p = pump_;
    const auto on = [&p](uint32_t type, auto fn) { p.SetJoinerHandler(type, fn); };
    on(JM_CHAT, [this](NetPeer&, const uint8_t* m, size_t n) { OnChat(m, n); });
    on(JM_ORDER_NODE, [this](NetPeer&, const uint8_t* m, size_t n) { OnOrderNode(m, n); });
    on(JM_CONTROL, [this](NetPeer&, const uint8_t* m, size_t n) { OnControl(m, n); });
    on(JM_PLACE_TEAM, [this](NetPeer&, const uint8_t* m, size_t n) { OnPlaceTeam(m, n); });
    on(JM_SELECTED_TEAM, [this](NetPeer&, const uint8_t* m, size_t n) { OnTrackedTeam(false, m, n); });
    on(JM_READY_TO_BEGIN, [this](NetPeer&, const uint8_t*, size_t) { control_.NetReadyToBegin(); });
    on(JM_POINTED_TEAM, [this](NetPeer&, const uint8_t* m, size_t n) { OnTrackedTeam(true, m, n); });
    on(JM_SCREEN_MODE, [this](NetPeer&, const uint8_t* m, size_t n) { OnScreenMode(m, n); });
    on(JM_TEAM_FACING, [this](NetPeer&, const uint8_t* m, size_t n) { OnTeamFacing(m, n); });
    on(JM_DISPLAY_SETTINGS, [this](NetPeer&, const uint8_t* m, size_t n) { OnDisplaySettings(m, n); });
    on(JM_BATTLE_LOADED, [this](NetPeer&, const uint8_t*, size_t) { OnBattleLoaded(); });
    on(JM_AIR_STRIKE, [this](NetPeer&, const uint8_t* m, size_t n) { OnAirStrike(m, n); });
    on(JM_MORTAR_BARRAGE, [this](NetPeer&, const uint8_t* m, size_t n) { OnBarrage(false, m, n); });
    on(JM_ARTILLERY_BARRAGE, [this](NetPeer&, const uint8_t* m, size_t n) { OnBarrage(true, m, n); });
    on(JM_TURN_ORDERS, [this](NetPeer&, const uint8_t* m, size_t n) { OnTurnOrders(m, n); });
    on(JM_CEASEFIRE, [this](NetPeer&, const uint8_t* m, size_t n) { OnCeasefire(m, n); });
    on(JM_CLEAR_TRACKED, [this](NetPeer&, const uint8_t*, size_t) { OnClearTracked(); });
    on(JM_BG_UPDATE, [this](NetPeer&, const uint8_t* m, size_t n) { OnBattleGroupUpdate(m, n); });
    on(JM_BOARD, [this](NetPeer&, const uint8_t* m, size_t n) { OnBoard(m, n); });
    on(JM_BG_TEAM_NAME, [this](NetPeer&, const uint8_t* m, size_t n) { OnBattleGroupTeamName(m, n); });
    // The reserved types: their handling would let a joiner rewrite any
    // battle group's roster and open a blocking wait on the host.
    for (uint32_t type : {JM_FLEE_QUERY, JM_ROSTER_SOLDIER, JM_ROSTER_VEHICLE, JM_ROSTER_TEAM, JM_BG_TEAM_NAMES,
                          JM_PLAYER_NAME, JM_RESERVED_25, JM_ROSTER_RESET, JM_RESERVED_28})
        on(type, [this, type](NetPeer&, const uint8_t*, size_t) { OnReserved(type); });
}

// ---- orders and deployment ----

void JoinerMessageHandlers::OnOrderNode(const uint8_t* m, size_t n) {
    // The node passes through the checks in a fixed order (readable, right side, team in play)
    // before it is handed over. A failure at any of them leaves the game untouched.
    if (!CheckInBattle(JM_ORDER_NODE)) return;
    auto node = NewOrderNode();
    if (!ReadOrderNodeMessage(m, n, *node)) {
        Refuse(JoinerRefusal::OrderRefused, JM_ORDER_NODE);
        return;
    }
    const int side = JoinerSide();
    // Kind and team id are copied out now because the node is moved into SubmitPeerOrderNode and
    // must not be read after that.
    const int kind = node->kind;
    const int teamId = node->teamId;
    // Kinds 12 and 13 are treated as orders of the whole side, so their team id need not name a
    // team in play.
    const bool sideKind = kind == 12 || kind == 13;
    if (node->side != side) {
        Refuse(JoinerRefusal::WrongSide, JM_ORDER_NODE);
        return;
    }
    if (!sideKind && FindTeamInPlayForRequest(side, teamId) == nullptr) {
        Refuse(JoinerRefusal::BadTeam, JM_ORDER_NODE);
        return;
    }
    const bool deploying = OrderNodeMessageDeploying(m, n) != 0;
    if (!SubmitPeerOrderNode(std::move(node), side)) {
        Refuse(JoinerRefusal::OrderRefused, JM_ORDER_NODE);
        return;
    }
    // The stored order values of a team ordered during deployment, written
    // only once the node was taken.
    if (!deploying) return;
    // Looked up again because kinds 12 and 13 get here without a lookup, and because no team
    // pointer is kept across the submit. A team that is not found simply has no values to store.
    BattleTeam* team = FindTeamInPlayForRequest(side, teamId);
    if (team == nullptr) return;
    // Starts from the team's present values, since DeploymentOrderValuesOfKind leaves some of them
    // alone for kinds outside 0 to 6; the mode of an earlier order then survives. Kind 13 returns
    // false and the team keeps all three.
    DeploymentOrderValues v{team->shownOrderCommand, team->shownOrderFlag, team->shownOrderMove};
    if (!DeploymentOrderValuesOfKind(kind, &v)) return;
    team->shownOrderCommand = static_cast<int16_t>(v.type);
    team->shownOrderFlag = static_cast<uint8_t>(v.flag);
    team->shownOrderMove = static_cast<int16_t>(v.mode);
}

void JoinerMessageHandlers::OnPlaceTeam(const uint8_t* m, size_t n) {
    // Every check comes before MoveDroppedTeam, so a refused placement leaves the team where it
    // was.
    if (!CheckDeploying(JM_PLACE_TEAM)) return;
    const WireReader r(m, n);
    BattleTeam* team = JoinerTeam(static_cast<int>(r.Get(jm_place_team::side)),
                                  static_cast<int>(r.Get(jm_place_team::team)), JM_PLACE_TEAM);
    if (team == nullptr) return;
    const int tile = static_cast<int>(r.Get(jm_place_team::tile));
    const int element = static_cast<int>(r.Get(jm_place_team::element));
    // The tile must be known to lie on the map before TileX, TileY and the cell tests work with
    // it.
    if (!IsTileOnMap(tile)) return Refuse(JoinerRefusal::BadTile, JM_PLACE_TEAM);
    if (element > 15) return Refuse(JoinerRefusal::BadElement, JM_PLACE_TEAM);
    // Deployment ground is tested in cells of 3 by 3 tiles: tile column 17, row 7 falls in cell
    // column 5, row 2.
    const int column = TileX(tile) / 3, row = TileY(tile) / 3;
    // Three causes share one refusal reason: a team that may not be moved, a cell the side does
    // not hold, and a position not allowed for this team. The count alone therefore does not tell
    // them apart.
    if (team->notMovable != 0 || !IsCellHeldBySide(column, row, team->side) ||
        !IsPositionAllowedForTeam(column, row, team, true))
        return Refuse(JoinerRefusal::OutsideDeployArea, JM_PLACE_TEAM);
    // The team moves; it never boards the host player's pointed team (the
    // joiner asks to board with JM_BOARD).
    MoveDroppedTeam(*team, tile, element);
    // The records are sent after the move, so that they describe the team's new place.
    replication_->SendPlacementRecords(*team);
    NetSendTeamPlaced(pump_, team->side, team->id);
    // Teams of classes 0, 1, 2 and 40 also cause a send for the whole side; for other classes the
    // placement records and the placed event have to be enough.
    if (IsTeamClassOf(team->teamClass, {0, 1, 2, 40})) replication_->SendSideByComparison(team->side);
}

void JoinerMessageHandlers::OnTeamFacing(const uint8_t* m, size_t n) {
    if (!CheckDeploying(JM_TEAM_FACING)) return;
    const WireReader r(m, n);
    BattleTeam* team = JoinerTeam(static_cast<int>(r.Get(jm_team_facing::side)),
                                  static_cast<int>(r.Get(jm_team_facing::team)), JM_TEAM_FACING);
    if (team == nullptr) return;
    const int facing = static_cast<int>(r.Get(jm_team_facing::facing));
    // Facings run from 0 to 7; the bound is tested before the value is narrowed to a byte.
    if (facing > 7) return Refuse(JoinerRefusal::BadFacing, JM_TEAM_FACING);
    // The message carries no tile, so the team's own is tested here before it is passed to the
    // move below.
    if (!IsTileOnMap(team->tile)) return Refuse(JoinerRefusal::BadTile, JM_TEAM_FACING);
    // The turn is carried out by dropping the team again on the spot where it stands. The facing
    // has to be stored first, because MoveDroppedTeam takes no facing argument and can find the
    // new one only in the team.
    team->facing = static_cast<uint8_t>(facing);
    MoveDroppedTeam(*team, team->tile, team->element);
    // Unlike a plain placement, this also changed a field of the team itself, so the team change
    // goes out along with the placement records.
    replication_->SendTeamChange(*team);
    replication_->SendPlacementRecords(*team);
    NetSendTeamPlaced(pump_, team->side, team->id);
}

void JoinerMessageHandlers::OnBoard(const uint8_t* m, size_t n) {
    if (!CheckDeploying(JM_BOARD)) return;
    const WireReader r(m, n);
    const int sideByte = static_cast<int>(r.Get(jm_board::side));
    // Team B is the carrier for boarding and dismounting alike, so it is resolved before the board
    // flag is looked at. Team A is read only for boarding, since a dismount request carries -1
    // there. A=2, B=4 puts team 2 onto team 4; A=-1, B=4 dismounts team 4.
    BattleTeam* carrier = JoinerTeam(sideByte, static_cast<int>(r.Get(jm_board::teamB)), JM_BOARD);
    if (carrier == nullptr) return;
    if (r.Get(jm_board::board) == 0) {
        DismountTeam(*carrier);
        return;
    }
    BattleTeam* rider = JoinerTeam(sideByte, static_cast<int>(r.Get(jm_board::teamA)), JM_BOARD);
    if (rider == nullptr) return;
    BoardTeamOnto(*rider, *carrier);
}

// Serves both the selected and the pointed team, which share one layout; `pointed` picks the
// fields to write. Either side is accepted, not just the joiner's, because this only records what
// the joiner is looking at and gives no order.
void JoinerMessageHandlers::OnTrackedTeam(bool pointed, const uint8_t* m, size_t n) {
    const uint32_t type = pointed ? JM_POINTED_TEAM : JM_SELECTED_TEAM;
    const WireReader r(m, n);
    const int side = static_cast<int>(r.Get(tracked_team::side));
    const int team = static_cast<int>(r.Get(tracked_team::team));
    // Either mark alone means no team. Both fields are then stored in their "none" form, so side 1
    // with team -1 is kept as 255 and -1 and a reader may test either field.
    const bool none = side == 255 || team == -1;
    if (!none && side != 0 && side != 1) return Refuse(JoinerRefusal::WrongSide, type);
    // The side has been limited to 0 or 1 by now, so TeamsInUse gets a valid side.
    if (!none && (team < 0 || team >= TeamsInUse(side))) return Refuse(JoinerRefusal::BadId, type);
    NetPeer& peer = pump_.Session().Peer();
    const uint8_t s = none ? 255 : static_cast<uint8_t>(side);
    const int16_t t = none ? -1 : static_cast<int16_t>(team);
    if (pointed) {
        peer.pointedSide = s;
        peer.pointedTeam = t;
    } else {
        peer.selectedSide = s;
        peer.selectedTeam = t;
    }
}

void JoinerMessageHandlers::OnClearTracked() {
    NetPeer& peer = pump_.Session().Peer();
    // The signal is raised along with the clearing: the joiner sends this message when it begins
    // to wait for the host's battle snapshot.
    pump_.Session().SetPeerSignal(true);
    peer.selectedSide = peer.pointedSide = 255;
    peer.selectedTeam = peer.pointedTeam = -1;
}

// ---- support and ending ----

void JoinerMessageHandlers::OnAirStrike(const uint8_t* m, size_t n) {
    if (!CheckInBattle(JM_AIR_STRIKE)) return;
    const WireReader r(m, n);
    // The coordinates stay 64 bits wide until IsPointOnMap has accepted them, so narrowing to int
    // cannot turn a point off the map into one on it.
    const int64_t x = r.Get(air_strike::x), y = r.Get(air_strike::y);
    const int64_t run = r.Get(air_strike::run);
    const int side = JoinerSide();
    GameState* gs = GameStateHolder::Current();
    if (!IsPointOnMap(x, y)) return Refuse(JoinerRefusal::BadPoint, JM_AIR_STRIKE);
    if (run < 0 || run > 127) return Refuse(JoinerRefusal::BadRun, JM_AIR_STRIKE);
    if (gs == nullptr || battlefields::AirArrived(gs->battle.support, side) == 0)
        return Refuse(JoinerRefusal::SupportUnavailable, JM_AIR_STRIKE);
    BattleSupportState& support = gs->battle.support;
    // Heading and target are stored before the launch, so the support state already describes this
    // strike when LaunchAirStrike runs.
    battlefields::AirHeading(support, side) = static_cast<int16_t>(run);
    // Row times map width plus column, with each coordinate first divided down to whole tiles. If
    // a tile were 10 pixels and the map 100 tiles wide, x=45, y=23 would give 2 * 100 + 4 = 204.
    battlefields::AirTarget(support, side) =
        static_cast<int16_t>((y / kTilePixels) * CurrentBattleMap().width + x / kTilePixels);
    LaunchAirStrike(static_cast<int>(x), static_cast<int>(y), side);
    // Spent only once all checks have passed and the strike is launched, so a refused request does
    // not cost the joiner its support.
    SpendSupportAvailability(side, kSupportAir);
}

// Only the battle and point checks are counted as refusals here; a barrage turned down inside the
// request routines does not show in the refusal report.
void JoinerMessageHandlers::OnBarrage(bool artillery, const uint8_t* m, size_t n) {
    const uint32_t type = artillery ? JM_ARTILLERY_BARRAGE : JM_MORTAR_BARRAGE;
    if (!CheckInBattle(type)) return;
    const WireReader r(m, n);
    const int64_t x = r.Get(barrage::x), y = r.Get(barrage::y);
    if (!IsPointOnMap(x, y)) return Refuse(JoinerRefusal::BadPoint, type);
    // The request routines refuse the rest (support not arrived, a target set).
    const int side = JoinerSide();
    if (artillery) {
        OrderArtilleryBarrage(side, static_cast<int>(x), static_cast<int>(y));
    } else {
        OrderMortarBarrage(side, static_cast<int>(x), static_cast<int>(y));
    }
}

void JoinerMessageHandlers::OnCeasefire(const uint8_t* m, size_t n) {
    if (!CheckInBattle(JM_CEASEFIRE)) return;
    // A demolition attempt of the joiner's side: the battle session refuses
    // it unless the panel is that side's, active and due.
    if (WireReader(m, n).Get(ceasefire::accepted) != 0) RequestBridgeDemolition(JoinerSide());
}

void JoinerMessageHandlers::OnTurnOrders(const uint8_t* m, size_t n) {
    // Passes on everything after the message's header. The message must be at least as long as the
    // block's offset, or the unsigned subtraction would wrap to a huge length.
    pump_.Session().SetReceivedTurnOrders(m + turn_orders::block.offset, n - turn_orders::block.offset);
}

// ---- session, screens and display ----

void JoinerMessageHandlers::OnChat(const uint8_t* m, size_t n) {
    const WireReader r(m, n);
    // The name shown is the one this machine holds for its opponent; the message supplies only the
    // text and the style.
    control_.Screens().AddChatMessage(control_.Screens().OpponentName(), r.Text(jm_chat::text),
                                      static_cast<int>(r.Get(jm_chat::style)));
    control_.Screens().SetChatButtonBlink();
}

void JoinerMessageHandlers::OnControl(const uint8_t* m, size_t n) {
    const int code = static_cast<int>(WireReader(m, n).Get(control_message::code));
    NetSession& s = pump_.Session();
    NetPeer& peer = s.Peer();
    // Codes not listed here go to ApplySharedControl, and only one that it does not accept either
    // is refused as unknown.
    switch (code) {
        case 1:
        case 3:
            // The joiner asks for the whole state of the running battle.
            if (!CheckInBattle(JM_CONTROL)) return;
            // One push at a time (the last one's bytes have left), and a
            // few per battle.
            if (peer.statePushes >= kMaxStatePushesPerBattle || Backlogged())
                return Refuse(JoinerRefusal::PushRefused, JM_CONTROL);
            // The count and the flags are set before the push. Battle events are sent only to a
            // peer with the ready bit, so it must be set for events that follow to go out, and the
            // keep-world bit of code 3 must be in place when PushFullState runs.
            ++peer.statePushes;
            peer.flags |= kPeerReady;
            if (code == 3) peer.flags |= kPeerKeepWorld;
            replication_->PushFullState();
            return;
        case 2:
            // The flag is set before PeerBegan is called, so whatever that call does can already
            // rely on it.
            peer.flags |= kPeerBegan;
            AddNoticeLogMessage(pump_.Effects().Text(kTextPeerBeganFirst).c_str(),
                                pump_.Effects().Text(kTextPeerBeganSecond).c_str());
            control_.PeerBegan();
            return;
        case 6:
            // Once for each time the host made the saved game ready (an
            // honest request may come while other bytes still go out).
            if (peer.savedGameOffers <= 0) return Refuse(JoinerRefusal::RequestRefused, JM_CONTROL);
            // This allowance counts down from the offers the host made, while the scenario and
            // setup answers count up to a fixed limit.
            --peer.savedGameOffers;
            replication_->SendSavedGame();
            return;
        case 7:
            if (!TakeAnswer(peer.scenarioAnswers, kMaxScenarioAnswersPerLink))
                return Refuse(JoinerRefusal::RequestRefused, JM_CONTROL);
            replication_->SendScenarioFile();
            return;
        case 9:
            // The status message carries both sides' current morale, so both averages are worked
            // out anew before it is built.
            UpdateSideAverageMorale(0);
            UpdateSideAverageMorale(1);
            NetSendBattleStatus(pump_);
            return;
        case 10: s.SetCampaignSendReady(true); return;
        case 13:
            // Each answer is 944 bytes for the request's 8: a few per link,
            // one at a time.
            if (!TakeAnswer(peer.setupAnswers, kMaxSetupAnswersPerLink))
                return Refuse(JoinerRefusal::RequestRefused, JM_CONTROL);
            pump_.Effects().SendGameSetup();
            return;
        // Accepted without any action. Listing them keeps them out of the default branch, where
        // they would be passed on as shared codes.
        case 8:
        case 11: return;
        default:
            if (!control_.ApplySharedControl(code)) Refuse(JoinerRefusal::UnknownCode, JM_CONTROL);
            return;
    }
}

void JoinerMessageHandlers::OnScreenMode(const uint8_t* m, size_t n) {
    control_.HostScreenMode(static_cast<int>(WireReader(m, n).Get(screen_mode_message::mode)));
}

void JoinerMessageHandlers::OnDisplaySettings(const uint8_t* m, size_t n) {
    const WireReader r(m, n);
    NetPeer& peer = pump_.Session().Peer();
    // Clamped to the settings' ranges (BarType and OutlineType 0..9).
    const auto clamp = [](int64_t v) { return static_cast<int32_t>(v < 0 ? 0 : (v > 9 ? 9 : v)); };
    // A value outside the range is pulled to its nearest end and not refused: -3 is stored as 0
    // and 12 as 9.
    peer.barType = clamp(r.Get(jm_display_settings::barType));
    peer.outlineType = clamp(r.Get(jm_display_settings::outlineType));
    peer.notExpanded = r.Get(jm_display_settings::notExpanded) != 0 ? 1 : 0;
    // During a battle the joiner's side is sent at once, after the new settings are stored;
    // outside a battle storing them is enough.
    if (IsInBattle()) {
        const int side = JoinerSide();
        replication_->SendSideByComparison(side);
    }
}

void JoinerMessageHandlers::OnBattleLoaded() {
    // Recorded whether or not the host is in a battle, while the banner is touched only during
    // one.
    pump_.Session().Peer().battleLoaded = 1;
    if (IsInBattle()) pump_.Effects().HideBanner();
}

void JoinerMessageHandlers::OnBattleGroupUpdate(const uint8_t* m, size_t n) {
    (void)n;
    // The joiner's Begin on its battle-group screen sends it, before the
    // battle loads: during a battle the groups' formations are the battle's.
    if (IsInBattle()) return Refuse(JoinerRefusal::NotOnScreen, JM_BG_UPDATE);
    const int32_t index = SlotChoiceWord(m, 0);
    GameState* gs = GameStateHolder::Current();
    const int side = JoinerSide();
    // The order of these tests matters, as each protects the next: the state exists, the index is
    // not negative before it is cast to an unsigned type, it lies within the list, the entry is
    // not null, and only then is its side read.
    if (gs == nullptr || index < 0 || static_cast<size_t>(index) >= gs->campaign.battleGroups.groups.size() ||
        gs->campaign.battleGroups.groups[static_cast<size_t>(index)] == nullptr ||
        gs->campaign.battleGroups.groups[static_cast<size_t>(index)]->side != side)
        return Refuse(JoinerRefusal::BadBattleGroup, JM_BG_UPDATE);
    BGSlotChoice record;
    record.position = index;
    record.rootId = SlotChoiceWord(m, 1);
    // Words 2 to 4 hold the slots and words 5 to 11 the teams, matching the order in which
    // NetSendBattleGroupUpdate fills them.
    for (size_t i = 0; i < 3; ++i) record.slotIds[i] = SlotChoiceWord(m, 2 + i);
    for (size_t i = 0; i < 7; ++i) record.teamIds[i] = SlotChoiceWord(m, 5 + i);
    // Stops the build if the word count is changed without the layout read above.
    static_assert(5 + 7 == kSlotChoiceWords);
    gs->campaign.battleGroups.groups[static_cast<size_t>(index)]->ApplySlotChoice(&record);
}

void JoinerMessageHandlers::OnBattleGroupTeamName(const uint8_t* m, size_t n) {
    // The name belongs to the battle-group screen, so it is refused while another screen is up. It
    // is shown for the joiner's side, as the message has no side field.
    if (!control_.Screens().IsBattleGroupScreenCurrent()) return Refuse(JoinerRefusal::NotOnScreen, JM_BG_TEAM_NAME);
    const WireReader r(m, n);
    const int64_t id = r.Get(jm_bg_team_name::id);
    // Tested on the wide value, before it is narrowed to int.
    if (id < 0) return Refuse(JoinerRefusal::BadId, JM_BG_TEAM_NAME);
    control_.Screens().SetShownBGTeamName(JoinerSide(), static_cast<int>(id), r.Text(jm_bg_team_name::name));
}

// The contents of a reserved message are never read; its arrival is only counted, and traced while
// the allowance lasts.
void JoinerMessageHandlers::OnReserved(uint32_t type) { Refuse(JoinerRefusal::Reserved, type); }

// ---- the joiner's senders ----

namespace {
// The gate that the joiner's senders go through. False means either that this machine is not the
// joiner or that the session did not take the message; true says nothing about whether the host
// will accept the request.
bool SendFromJoiner(NetSession& session, const uint8_t* message, size_t size) {
    return session.IsJoiner() && session.SendToPeer(message, static_cast<int>(size));
}
}  // namespace

bool NetRelayOrderNodeToHost(NetSession& session, const OrderNode& node, bool deploying) {
    uint8_t message[kMaxOrderNodeMessage];
    const size_t size = WriteOrderNodeMessage(JM_ORDER_NODE, node, deploying, message, sizeof message);
    // A size of 0 means the writer produced no message, and then nothing is sent.
    return size != 0 && SendFromJoiner(session, message, size);
}

bool NetSendTeamPlacement(NetSession& session, int side, int team, int tile, int element) {
    uint8_t message[12];
    WireWriter w(message, sizeof message);
    w.Put(kMessageTypeField, JM_PLACE_TEAM);
    w.Put(jm_place_team::side, side);
    w.Put(jm_place_team::team, team);
    w.Put(jm_place_team::tile, tile);
    w.Put(jm_place_team::element, element);
    return SendFromJoiner(session, message, sizeof message);
}

// Changes only this machine's copy, so the team shows at its new place without waiting for the
// host. It sends nothing; the request itself is NetSendTeamPlacement, and the host's records
// decide where the team really stands.
void NetPreviewTeamPlacement(BattleTeam& team, int tile, int element) {
    team.tile = static_cast<int16_t>(tile);
    team.element = static_cast<uint8_t>(element);
    RefreshPlacedTeamPictures(team);
}

// Leaves the local team unchanged; the new facing arrives with the team change the host sends once
// it has accepted the request.
bool NetRequestTeamFacing(NetSession& session, int side, int team, int facing) {
    uint8_t message[8];
    WireWriter w(message, sizeof message);
    w.Put(kMessageTypeField, JM_TEAM_FACING);
    w.Put(jm_team_facing::team, team);
    w.Put(jm_team_facing::side, side);
    w.Put(jm_team_facing::facing, facing);
    return SendFromJoiner(session, message, sizeof message);
}

// A `teamA` of -1 asks for a dismount from `teamB`; any other value asks that `teamA` board
// `teamB`. The board flag is derived from this, and OnBoard decides by the flag.
bool NetRequestBoardOrDismount(NetSession& session, int side, int teamA, int teamB) {
    uint8_t message[12];
    WireWriter w(message, sizeof message);
    w.Put(kMessageTypeField, JM_BOARD);
    w.Put(jm_board::side, side);
    w.Put(jm_board::teamA, teamA);
    w.Put(jm_board::teamB, teamB);
    w.Put(jm_board::board, teamA != -1 ? 1 : 0);
    return SendFromJoiner(session, message, sizeof message);
}

namespace {
bool SendTrackedTeam(NetSession& session, uint32_t type, int side, int team) {
    uint8_t message[8];
    WireWriter w(message, sizeof message);
    w.Put(kMessageTypeField, type);
    w.Put(tracked_team::side, side);
    w.Put(tracked_team::team, team);
    return SendFromJoiner(session, message, sizeof message);
}
}  // namespace

bool NetSendSelectedTeam(NetSession& session, bool battlePhase, int side, int team) {
    if (!battlePhase) return false;
    // Any side other than 0 or 1 is sent as 255 with team -1, the form OnTrackedTeam reads as no
    // team.
    if (side != 0 && side != 1) side = 255, team = -1;
    return SendTrackedTeam(session, JM_SELECTED_TEAM, side, team);
}

// Sends the pointed team only when it changed and at least 5 clock units after the last send. A
// change that comes too early is not lost: the stored values stay as they were, so a later call
// with the same team still finds a difference and sends it.
bool NetSendPointedTeam(NetSession& session, bool battlePhase, int32_t clock, int side, int team) {
    if (!session.IsJoiner() || !battlePhase) return false;
    // Brought to 255 and -1 before the comparison below, so that repeated calls with no team match
    // the stored bytes and send nothing.
    if (side != 0 && side != 1) side = 255, team = -1;
    // The clock may have started again at a lower value. With a last send at 9000 and a clock of
    // 40 the difference would be negative and block sending until 9005; set back to 0, it is 40
    // and the message can go.
    if (clock < session.lastPointedClock) session.lastPointedClock = 0;
    if (clock - session.lastPointedClock < 5) return false;
    if (side == session.lastPointedSide && team == session.lastPointedTeam) return false;
    if (!SendTrackedTeam(session, JM_POINTED_TEAM, side, team)) return false;
    // Stored only after a successful send, so a failed one is tried again on the next call.
    session.lastPointedSide = static_cast<uint8_t>(side);
    session.lastPointedTeam = static_cast<int16_t>(team);
    session.lastPointedClock = clock;
    return true;
}

// The awaited transfer is marked before the message goes out, so the mark is in place however soon
// the host answers. It is set only on the joiner, as a host waits for no snapshot.
bool NetClearTrackedTeams(NetSession& session) {
    uint8_t message[4];
    WireWriter w(message, sizeof message);
    w.Put(kMessageTypeField, JM_CLEAR_TRACKED);
    // The host loads the battle now and sends its snapshot: the one file
    // this machine takes until it has come.
    if (session.IsJoiner()) session.joinerAwaitedTransfer = 4;
    return SendFromJoiner(session, message, sizeof message);
}

// Point, run and availability are not tested here; the host does that in OnAirStrike and carries
// out the strike itself.
bool NetRequestAirStrike(NetSession& session, int32_t x, int32_t y, int run) {
    uint8_t message[16];
    WireWriter w(message, sizeof message);
    w.Put(kMessageTypeField, JM_AIR_STRIKE);
    w.Put(air_strike::x, x);
    w.Put(air_strike::y, y);
    w.Put(air_strike::run, run);
    return SendFromJoiner(session, message, sizeof message);
}

namespace {
bool SendBarrage(NetSession& session, uint32_t type, int32_t x, int32_t y) {
    uint8_t message[12];
    WireWriter w(message, sizeof message);
    w.Put(kMessageTypeField, type);
    w.Put(barrage::x, x);
    w.Put(barrage::y, y);
    return SendFromJoiner(session, message, sizeof message);
}
}  // namespace

bool NetRequestMortarBarrage(NetSession& session, int32_t x, int32_t y) {
    return SendBarrage(session, JM_MORTAR_BARRAGE, x, y);
}

bool NetRequestArtilleryBarrage(NetSession& session, int32_t x, int32_t y) {
    return SendBarrage(session, JM_ARTILLERY_BARRAGE, x, y);
}

bool NetRequestCeasefire(NetSession& session) {
    uint8_t message[12];
    WireWriter w(message, sizeof message);
    w.Put(kMessageTypeField, JM_CEASEFIRE);
    // The one field OnCeasefire reads: a nonzero value there is what makes the host attempt the
    // demolition.
    w.Put(ceasefire::accepted, 1);
    return SendFromJoiner(session, message, sizeof message);
}

bool NetSendUnitDisplaySettings(NetSession& session, int barType, int outlineType, bool expanded) {
    uint8_t message[16];
    WireWriter w(message, sizeof message);
    w.Put(kMessageTypeField, JM_DISPLAY_SETTINGS);
    w.Put(jm_display_settings::barType, barType);
    w.Put(jm_display_settings::outlineType, outlineType);
    // The wire carries the opposite of the argument, so expanded=true is sent as 0, matching the
    // notExpanded field the host keeps.
    w.Put(jm_display_settings::notExpanded, expanded ? 0 : 1);
    return SendFromJoiner(session, message, sizeof message);
}

bool NetSendBattleLoaded(NetSession& session) {
    uint8_t message[4];
    WireWriter w(message, sizeof message);
    w.Put(kMessageTypeField, JM_BATTLE_LOADED);
    return SendFromJoiner(session, message, sizeof message);
}

bool NetSendBattleGroupUpdate(NetSession& session, const BGSlotChoice& record) {
    // 4 bytes of type and twelve words of 4 bytes make 52.
    uint8_t message[52];
    WireWriter w(message, sizeof message);
    w.Put(kMessageTypeField, JM_BG_UPDATE);
    // The braces fill words 0 to 4 and the loop below adds the seven teams as words 5 to 11.
    // Storing them as unsigned keeps the bits, so an id of -1 is read back as -1 by
    // SlotChoiceWord.
    int32_t words[kSlotChoiceWords] = {record.position, record.rootId, record.slotIds[0], record.slotIds[1],
                                       record.slotIds[2]};
    for (size_t i = 0; i < 7; ++i) words[5 + i] = record.teamIds[i];
    for (size_t i = 0; i < kSlotChoiceWords; ++i)
        WireStore(message + jm_bg_update::record.offset + 4 * i, 4, WireOrder::Little, static_cast<uint32_t>(words[i]));
    return SendFromJoiner(session, message, sizeof message);
}

// The id must not be negative, or the host refuses the message. A null name is sent as an empty
// text.
bool NetSendBattleGroupScreenData(NetSession& session, int id, const char* name) {
    uint8_t message[36];
    WireWriter w(message, sizeof message);
    w.Put(kMessageTypeField, JM_BG_TEAM_NAME);
    w.Put(jm_bg_team_name::id, id);
    w.PutText(jm_bg_team_name::name, name != nullptr ? name : "");
    return SendFromJoiner(session, message, sizeof message);
}
