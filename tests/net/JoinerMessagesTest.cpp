// The host's handling of joiner messages, over the in-memory transport with
// the test as the joiner, on the order tests' small battle: the joiner plays
// side 0 (rifle squad 0 and tank 1), the host side 1 (machine-gun team 0).
#include "net/JoinerMessages.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../battle/ai/OrderWorld.h"
#include "battle/ai/orders/OrderNodes.h"
#include "battle/map/ControlCells.h"
#include "battle/sim/BattleState.h"
#include "state/BattleFields.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "net/GameMessages.h"
#include "net/GameTransport.h"
#include "net/HostEvents.h"
#include "net/NetMessageHooks.h"
#include "net/NetPump.h"
#include "net/OrderNodeWire.h"

namespace {
using namespace battletest;

struct HostEffects : NetPumpEffects {
    bool IsNetworkGame() override { return true; }
    bool IsInBattle() override { return true; }
    std::vector<std::string> log;
    void HideBanner() override { log.push_back("hide banner"); }
    void SendGameSetup() override { log.push_back("game setup"); }
};

struct HostScreens : NetScreenHooks {
    int LocalSide() override { return 1; }
    std::string OpponentName() override { return "Joiner"; }
    std::vector<std::string> log;
    bool bgScreen = false;
    void AddChatMessage(const std::string& sender, const std::string& text, int style) override {
        log.push_back("chat " + sender + ": " + text + " " + std::to_string(style));
    }
    bool IsBattleGroupScreenCurrent() override { return bgScreen; }
    void SetShownBGTeamName(int side, int id, const std::string& name) override {
        log.push_back("bg name " + std::to_string(side) + " " + std::to_string(id) + " " + name);
    }
};

struct Pushes : NetReplicationHooks {
    std::vector<std::string> log;
    void PushFullState() override { log.push_back("push"); }
    void SendTeamChange(const BattleTeam& t) override { log.push_back("change " + std::to_string(t.id)); }
    void SendPlacementRecords(const BattleTeam& t) override { log.push_back("placement " + std::to_string(t.id)); }
    void SendSideByComparison(int side) override { log.push_back("side " + std::to_string(side)); }
    void SendSavedGame() override { log.push_back("saved game"); }
    void SendScenarioFile() override { log.push_back("scenario"); }
};

struct HostWorld {
    ordertest::OrderWorld world;
    HostEffects effects;
    HostScreens screens;
    Pushes pushes;
    InMemoryTransport transport;
    NetSession session;
    NetPump pump{session, &effects};
    JoinerMessageHandlers handlers{pump, &screens, &pushes};

    HostWorld() {
        transport.SetOpponentId(2);
        session.SetTransport(&transport);
        session.Init();
        session.SetHost(true);
        pump.NetGameLinkUp(2);
        session.SetLastLinkStatus(4);
        session.MarkPeerReady();
        handlers.Install();
        CurrentBattleState().session.inBattle = 1;
        CurrentBattleUnits().battle.battlePhase = false;  // deploying
        CurrentBattleUnits().battle.networkGame = true;
        // The joiner's side holds the cells of tile rows 0..5.
        for (int column = 0; column < 4; ++column)
            for (int row = 0; row < 2; ++row) ControlCellAtCell(column, row)->sideFlag[0] = 1;
    }
    ~HostWorld() { CurrentBattleState().session.inBattle = 0; }
    void Deliver(const std::vector<uint8_t>& m) {
        transport.Deliver(m);
        pump.HostReceiveStep();
    }
    std::vector<uint32_t> SentTypes() {
        std::vector<uint32_t> out;
        for (const auto& b : transport.TakeSent())
            out.push_back(static_cast<uint32_t>(WireReader(b.bytes.data(), b.bytes.size()).Get(kMessageTypeField)));
        return out;
    }
};

std::vector<uint8_t> Message(size_t size, uint32_t type, const std::function<void(WireWriter&)>& fill = {}) {
    std::vector<uint8_t> m(size);
    WireWriter w(m.data(), m.size());
    w.Put(kMessageTypeField, type);
    if (fill) fill(w);
    return m;
}

std::vector<uint8_t> Place(int side, int team, int tile, int element) {
    return Message(12, JM_PLACE_TEAM, [=](WireWriter& w) {
        w.Put(jm_place_team::side, side);
        w.Put(jm_place_team::team, team);
        w.Put(jm_place_team::tile, tile);
        w.Put(jm_place_team::element, element);
    });
}

std::vector<uint8_t> Facing(int side, int team, int facing) {
    return Message(8, JM_TEAM_FACING, [=](WireWriter& w) {
        w.Put(jm_team_facing::side, side);
        w.Put(jm_team_facing::team, team);
        w.Put(jm_team_facing::facing, facing);
    });
}

std::vector<uint8_t> Board(int side, int a, int b) {
    return Message(12, JM_BOARD, [=](WireWriter& w) {
        w.Put(jm_board::side, side);
        w.Put(jm_board::teamA, a);
        w.Put(jm_board::teamB, b);
        w.Put(jm_board::board, a != -1 ? 1 : 0);
    });
}

std::vector<uint8_t> Strike(int x, int y, int run) {
    return Message(16, JM_AIR_STRIKE, [=](WireWriter& w) {
        w.Put(air_strike::x, x);
        w.Put(air_strike::y, y);
        w.Put(air_strike::run, run);
    });
}

std::vector<uint8_t> Control(int code) {
    return Message(8, JM_CONTROL, [=](WireWriter& w) { w.Put(control_message::code, code); });
}

std::vector<uint8_t> Tracked(uint32_t type, int side, int team) {
    return Message(8, type, [=](WireWriter& w) {
        w.Put(tracked_team::side, side);
        w.Put(tracked_team::team, team);
    });
}

// A move order of the joiner's rifle squad to (100, 100), as its controls make it.
std::vector<uint8_t> MoveOrder(int side, int team, int kind = 0, int waypoints = 0, bool deploying = false) {
    OrderNode n;
    n.kind = kind;
    n.side = static_cast<uint8_t>(side);
    n.teamId = static_cast<int16_t>(team);
    n.commandType = CommandTypeOfKind(kind);
    n.targetX = n.targetY = 100;
    n.cellColumn = n.cellRow = 0;
    n.waypointCount = waypoints;
    std::vector<uint8_t> m(kMaxOrderNodeMessage);
    m.resize(WriteOrderNodeMessage(JM_ORDER_NODE, n, deploying, m.data(), m.size()));
    return m;
}

std::vector<uint8_t> Truncated(std::vector<uint8_t> m, size_t size) {
    m.resize(size);
    return m;
}

int SubmittedCount() {
    int count = 0;
    for (OrderNode* n = FirstSubmittedOrderNode(); n != nullptr; n = n->next) ++count;
    return count;
}
}  // namespace

// Hostile joiner messages: each is refused with its reason (or dropped by the
// pump's length rule) and leaves every record as it was; only an unknown type
// drops the link.
TEST(JoinerMessages, HostileMessagesAreRefusedByReason) {
    HostWorld h;
    GameState* gs = GameStateHolder::Current();
    battlefields::AirArrived(gs->battle.support, 0) = 1;
    h.Deliver(Strike(200, 200, 10));  // the one strike the side has
    ASSERT_EQ(battlefields::AirArrived(gs->battle.support, 0), 0);
    const BattleTeam& hostTeam = h.world.f.Team(1, 0);
    const int hostTile = hostTeam.tile;
    const int rifleTile = h.world.f.Team(0, 0).tile;
    std::vector<uint8_t> thirtyWaypoints = MoveOrder(0, 0);
    WireWriter(thirtyWaypoints.data(), 4).Put(kMessageTypeField, JM_ORDER_NODE);
    WireStore(thirtyWaypoints.data() + order_node::waypointCount.offset, 4, WireOrder::Little, 30);
    thirtyWaypoints.resize(100 + 8 * 30);
    struct Case {
        const char* what;
        std::vector<uint8_t> message;
        int reason;   // JoinerRefusal, or the pump's drops: -1 short, -2 a count out of range
    };
    const Case cases[] = {
        {"order for a host team", MoveOrder(1, 0), static_cast<int>(JoinerRefusal::WrongSide)},
        {"order for a team not in use", MoveOrder(0, 7), static_cast<int>(JoinerRefusal::BadTeam)},
        {"flee order for the host's side", MoveOrder(1, -1, 13), static_cast<int>(JoinerRefusal::WrongSide)},
        {"placement of a host team", Place(1, 0, 10, 5), static_cast<int>(JoinerRefusal::WrongSide)},
        {"side 7", Place(7, 0, 10, 5), static_cast<int>(JoinerRefusal::WrongSide)},
        {"placement of team 9", Place(0, 9, 10, 5), static_cast<int>(JoinerRefusal::BadTeam)},
        {"tile off the map", Place(0, 0, 144, 5), static_cast<int>(JoinerRefusal::BadTile)},
        {"element 16", Place(0, 0, 10, 16), static_cast<int>(JoinerRefusal::BadElement)},
        {"outside the deployment area", Place(0, 0, 12 * 9 + 2, 5), static_cast<int>(JoinerRefusal::OutsideDeployArea)},
        {"facing 8", Facing(0, 0, 8), static_cast<int>(JoinerRefusal::BadFacing)},
        {"host team's facing", Facing(1, 0, 2), static_cast<int>(JoinerRefusal::WrongSide)},
        {"boarding a team not in use", Board(0, 0, 5), static_cast<int>(JoinerRefusal::BadTeam)},
        {"boarding onto a host team", Board(1, 0, 0), static_cast<int>(JoinerRefusal::WrongSide)},
        {"second air strike", Strike(300, 300, 10), static_cast<int>(JoinerRefusal::SupportUnavailable)},
        {"air strike off the map", Strike(-1, 300, 10), static_cast<int>(JoinerRefusal::BadPoint)},
        {"air strike run 200", Strike(300, 300, 200), static_cast<int>(JoinerRefusal::BadRun)},
        {"barrage off the map",
         Message(12, JM_MORTAR_BARRAGE, [](WireWriter& w) { w.Put(barrage::x, 768); }),
         static_cast<int>(JoinerRefusal::BadPoint)},
        {"pointed team of side 7", Tracked(JM_POINTED_TEAM, 7, 0), static_cast<int>(JoinerRefusal::WrongSide)},
        {"selected team 40", Tracked(JM_SELECTED_TEAM, 1, 40), static_cast<int>(JoinerRefusal::BadId)},
        {"control code 99", Control(99), static_cast<int>(JoinerRefusal::UnknownCode)},
        {"reserved roster soldier", Message(84, JM_ROSTER_SOLDIER), static_cast<int>(JoinerRefusal::Reserved)},
        {"reserved roster reset", Message(16, JM_ROSTER_RESET), static_cast<int>(JoinerRefusal::Reserved)},
        {"battle-group update during the battle",
         Message(52, JM_BG_UPDATE, [](WireWriter& w) { w.Put(jm_bg_update::group, 0); }),
         static_cast<int>(JoinerRefusal::NotOnScreen)},
        {"team name off its screen", Message(36, JM_BG_TEAM_NAME), static_cast<int>(JoinerRefusal::NotOnScreen)},
        {"truncated placement", Truncated(Place(0, 0, 10, 5), 8), -1},
        {"order node with 30 waypoints", thirtyWaypoints, -2},
    };
    uint32_t expected[static_cast<size_t>(JoinerRefusal::Count)] = {};
    uint32_t shortDrops = 0, countDrops = 0;
    for (const Case& c : cases) {
        h.Deliver(c.message);
        if (c.reason == -1) {
            ++shortDrops;
        } else if (c.reason == -2) {
            ++countDrops;
        } else {
            ++expected[c.reason];
        }
        for (size_t r = 0; r < static_cast<size_t>(JoinerRefusal::Count); ++r)
            ASSERT_EQ(h.handlers.Refused(static_cast<JoinerRefusal>(r)), expected[r])
                << c.what << ": " << JoinerRefusalName(static_cast<JoinerRefusal>(r));
        ASSERT_EQ(h.pump.Dropped(NetDropReason::Short), shortDrops) << c.what;
        ASSERT_EQ(h.pump.Dropped(NetDropReason::BadCount), countDrops) << c.what;
        EXPECT_EQ(hostTeam.tile, hostTile) << c.what;
        EXPECT_EQ(h.world.f.Team(0, 0).tile, rifleTile) << c.what;
        EXPECT_EQ(SubmittedCount(), 0) << c.what;
    }
    EXPECT_TRUE(h.pushes.log.empty());
    EXPECT_TRUE(h.session.Peer().link);
    // A type beyond the table drops the link.
    h.Deliver(Message(8, 40));
    EXPECT_EQ(h.pump.Dropped(NetDropReason::UnknownType), 1u);
    EXPECT_FALSE(h.transport.IsGameLinkUp());
}

// A placement moves the joiner's team to the tile element without boarding,
// keeps its facing, sends its records and then HM_TEAM_PLACED (team id
// big-endian), and for a squad (class 0) the whole side again; a facing sets
// the facing and sends the team by comparison first.
TEST(JoinerMessages, PlacementAndFacing) {
    HostWorld h;
    BattleTeam& rifle = h.world.f.Team(0, 0);
    rifle.facing = 3;
    h.world.f.hooks.log.clear();
    h.Deliver(Place(0, 0, 13, 6));
    EXPECT_EQ(h.handlers.RefusedTotal(), 0u);
    EXPECT_EQ(rifle.facing, 3);
    EXPECT_EQ(h.world.f.hooks.Lines("view.move").size(), 1u);
    EXPECT_EQ(h.pushes.log, (std::vector<std::string>{"placement 0", "side 0"}));
    EXPECT_EQ(h.SentTypes(), (std::vector<uint32_t>{HM_TEAM_PLACED}));
    h.pushes.log.clear();
    h.Deliver(Facing(0, 1, 5));
    EXPECT_EQ(h.world.f.Team(0, 1).facing, 5);
    EXPECT_EQ(h.pushes.log, (std::vector<std::string>{"change 1", "placement 1"}));
    const auto sent = h.transport.TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes, (std::vector<uint8_t>{18, 0, 0, 0, 0, 0, 0, 1}));
    // Outside deployment neither acts.
    CurrentBattleUnits().battle.battlePhase = true;
    h.Deliver(Place(0, 0, 14, 6));
    h.Deliver(Facing(0, 0, 1));
    EXPECT_EQ(h.handlers.Refused(JoinerRefusal::NotDeploying), 2u);
    EXPECT_EQ(rifle.facing, 3);
}

// An order node during deployment sets the team's stored order values by its
// kind (kind 13 leaves them alone); a refused node writes nothing.
TEST(JoinerMessages, DeploymentOrderValuesByKind) {
    struct Case {
        int kind, type, flag, mode;
        bool changes;
    };
    const Case cases[] = {{0, 2, 0, 1, true},  {1, 2, 0, 0, true},  {2, 2, 0, 2, true},  {3, 14, 0, 3, true},
                          {4, 15, 0, 3, true}, {5, 11, 0, 3, true}, {6, 13, 0, 3, true}, {7, 0, 1, 9, true},
                          {12, 0, 1, 9, true}, {13, 7, 5, 9, false}};
    for (const Case& c : cases) {
        DeploymentOrderValues v{7, 5, 9};
        EXPECT_EQ(DeploymentOrderValuesOfKind(c.kind, &v), c.changes) << c.kind;
        EXPECT_EQ(v.type, c.type) << c.kind;
        EXPECT_EQ(v.flag, c.flag) << c.kind;
        EXPECT_EQ(v.mode, c.mode) << c.kind;
    }
    HostWorld h;
    BattleTeam& rifle = h.world.f.Team(0, 0);
    rifle.shownOrderCommand = 7;
    rifle.shownOrderFlag = 5;
    rifle.shownOrderMove = 9;
    h.Deliver(MoveOrder(0, 0, 0, 0, true));
    EXPECT_EQ(SubmittedCount(), 1);
    EXPECT_EQ(rifle.shownOrderCommand, 2);
    EXPECT_EQ(rifle.shownOrderFlag, 0);
    EXPECT_EQ(rifle.shownOrderMove, 1);
    // A node the order layer refuses (its target off the map) changes nothing.
    rifle.shownOrderMove = 9;
    std::vector<uint8_t> bad = MoveOrder(0, 0, 3, 0, true);
    WireStore(bad.data() + order_node::targetX.offset, 4, WireOrder::Little, 99999);
    h.Deliver(bad);
    EXPECT_EQ(h.handlers.Refused(JoinerRefusal::OrderRefused), 1u);
    EXPECT_EQ(rifle.shownOrderCommand, 2);
    EXPECT_EQ(rifle.shownOrderMove, 9);
    // The joiner's own flee (kind 13) is taken for its side.
    h.Deliver(MoveOrder(0, -1, 13, 0, true));
    EXPECT_EQ(SubmittedCount(), 2);
}

// Control codes: 1 pushes the state with the world reset, 3 without; both
// only while a battle runs; 2 marks the peer's begin; 10 and 13; 8 nothing.
TEST(JoinerMessages, ControlCodes) {
    HostWorld h;
    h.session.Peer().flags = 0;
    h.Deliver(Control(3));
    EXPECT_EQ(h.session.Peer().flags, kPeerReady | kPeerKeepWorld);
    h.session.Peer().flags = 0;
    h.Deliver(Control(1));
    EXPECT_EQ(h.session.Peer().flags, kPeerReady);
    EXPECT_EQ(h.pushes.log, (std::vector<std::string>{"push", "push"}));
    h.Deliver(Control(2));
    EXPECT_NE(h.session.Peer().flags & kPeerBegan, 0u);
    EXPECT_TRUE(h.session.PeerBegan());
    h.Deliver(Control(10));
    EXPECT_TRUE(h.session.CampaignSendReady());
    h.Deliver(Control(13));
    h.Deliver(Control(8));
    h.Deliver(Control(11));
    EXPECT_EQ(h.effects.log, (std::vector<std::string>{"game setup"}));
    CurrentBattleState().session.inBattle = 0;
    h.Deliver(Control(1));
    EXPECT_EQ(h.handlers.Refused(JoinerRefusal::NotInBattle), 1u);
    EXPECT_EQ(h.pushes.log.size(), 2u);
    EXPECT_EQ(h.handlers.RefusedTotal(), 1u);
}

// Requests a few bytes long that make the host send much: the game set-up
// (13) and the scenario file (7) a few times per link, the saved game (6)
// once each time the host has made it ready; the rest refused and counted.
// A new link starts the counts again.
TEST(JoinerMessages, SetUpAndFileRequestsAreBounded) {
    HostWorld h;
    for (int i = 0; i < 10; ++i) h.Deliver(Control(13));
    for (int i = 0; i < 10; ++i) h.Deliver(Control(7));
    for (int i = 0; i < 3; ++i) h.Deliver(Control(6));  // never made ready
    h.session.OfferSavedGame();
    for (int i = 0; i < 3; ++i) h.Deliver(Control(6));
    EXPECT_EQ(h.effects.log, std::vector<std::string>(4, "game setup"));
    std::vector<std::string> sent(4, "scenario");
    sent.push_back("saved game");
    EXPECT_EQ(h.pushes.log, sent);
    EXPECT_EQ(h.handlers.Refused(JoinerRefusal::RequestRefused), 6u + 6u + 3u + 2u);
    EXPECT_EQ(h.handlers.RefusedTotal(), 17u);
    h.session.OfferSavedGame();
    h.Deliver(Control(6));
    h.pump.NetGameLinkUp(2);
    h.Deliver(Control(13));
    h.Deliver(Control(7));
    h.Deliver(Control(6));  // the new link's peer starts with nothing ready
    EXPECT_EQ(h.effects.log, std::vector<std::string>(5, "game setup"));
    sent.insert(sent.end(), {"saved game", "scenario"});
    EXPECT_EQ(h.pushes.log, sent);
    EXPECT_EQ(h.handlers.Refused(JoinerRefusal::RequestRefused), 18u);
}

// The joiner's air strike: the run and target tile stored for the joiner's
// side, its availability spent; the host's side untouched.
TEST(JoinerMessages, AirStrikeActsForTheJoinerSideOnly) {
    HostWorld h;
    GameState* gs = GameStateHolder::Current();
    BattleSupportState& s = gs->battle.support;
    battlefields::AirArrived(s, 0) = 1;
    battlefields::AirArrived(s, 1) = 1;
    h.Deliver(Strike(130, 70, 33));
    EXPECT_EQ(battlefields::AirHeading(s, 0), 33);
    EXPECT_EQ(battlefields::AirTarget(s, 0), 1 * 12 + 2);
    EXPECT_EQ(battlefields::AirArrived(s, 0), 0);
    EXPECT_EQ(battlefields::AirArrived(s, 1), 1);
    EXPECT_EQ(battlefields::AirHeading(s, 1), -1);
}

// Tracked teams, the clear, chat, display settings (clamped) and the
// battle-group team name on its screen.
TEST(JoinerMessages, SessionMessages) {
    HostWorld h;
    h.Deliver(Tracked(JM_POINTED_TEAM, 1, 0));
    h.Deliver(Tracked(JM_SELECTED_TEAM, 0, 1));
    EXPECT_EQ(h.session.Peer().pointedSide, 1);
    EXPECT_EQ(h.session.Peer().pointedTeam, 0);
    EXPECT_EQ(h.session.Peer().selectedTeam, 1);
    h.Deliver(Message(4, JM_CLEAR_TRACKED));
    EXPECT_TRUE(h.session.PeerSignal());
    EXPECT_EQ(h.session.Peer().pointedSide, 255);
    EXPECT_EQ(h.session.Peer().selectedTeam, -1);
    std::vector<uint8_t> chat = Message(140, JM_CHAT, [](WireWriter& w) {
        w.Put(jm_chat::style, 0x0102);
        w.PutText(jm_chat::text, "hello");
    });
    std::fill(chat.begin() + 6, chat.end(), 'x');  // no NUL: cut at the field's end
    h.Deliver(chat);
    ASSERT_EQ(h.screens.log.size(), 1u);
    EXPECT_EQ(h.screens.log[0], "chat Joiner: " + std::string(134, 'x') + " 258");
    h.Deliver(Message(16, JM_DISPLAY_SETTINGS, [](WireWriter& w) {
        w.Put(jm_display_settings::barType, 12);
        w.Put(jm_display_settings::outlineType, -4);
        w.Put(jm_display_settings::notExpanded, 7);
    }));
    EXPECT_EQ(h.session.Peer().barType, 9);
    EXPECT_EQ(h.session.Peer().outlineType, 0);
    EXPECT_EQ(h.session.Peer().notExpanded, 1);
    EXPECT_EQ(h.pushes.log, (std::vector<std::string>{"side 0"}));
    h.screens.bgScreen = true;
    h.Deliver(Message(36, JM_BG_TEAM_NAME, [](WireWriter& w) {
        w.Put(jm_bg_team_name::id, 4);
        w.PutText(jm_bg_team_name::name, "Able");
    }));
    EXPECT_EQ(h.screens.log.back(), "bg name 0 4 Able");
    h.Deliver(Message(4, JM_BATTLE_LOADED));
    EXPECT_EQ(h.session.Peer().battleLoaded, 1);
}

// The joiner's senders: each message as its controls send it, nothing on a
// machine that is not the joiner, and the pointed team at most every 5 clock
// units and only for a change (a clock that went back sends at once).
TEST(JoinerMessages, JoinerSenders) {
    struct JoinerEffects : NetSessionEffects {
        bool IsNetworkGame() override { return true; }
    } effects;
    InMemoryTransport transport;
    transport.SetOpponentId(1);
    NetSession session(&effects);
    session.SetTransport(&transport);
    session.Init();
    const auto sent = [&transport] {
        std::vector<std::vector<uint8_t>> out;
        for (auto& b : transport.TakeSent()) out.push_back(b.bytes);
        return out;
    };
    EXPECT_TRUE(NetSendTeamPlacement(session, 0, 3, 0x0102, 7));
    EXPECT_TRUE(NetRequestTeamFacing(session, 0, 3, 6));
    EXPECT_TRUE(NetRequestBoardOrDismount(session, 0, -1, 2));
    EXPECT_TRUE(NetRequestAirStrike(session, 640, -2, 17));
    EXPECT_TRUE(NetRequestCeasefire(session));
    EXPECT_EQ(sent(), (std::vector<std::vector<uint8_t>>{
                          {4, 0, 0, 0, 0, 0, 3, 0, 2, 1, 7, 0},
                          {13, 0, 0, 0, 3, 0, 0, 6},
                          {31, 0, 0, 0, 0, 0, 0xFF, 0xFF, 2, 0, 0, 0},
                          {19, 0, 0, 0, 0x80, 2, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 17, 0, 0, 0},
                          {27, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0},
                      }));
    // The pointed team.
    EXPECT_FALSE(NetSendPointedTeam(session, false, 100, 1, 2));  // not yet in the battle phase
    EXPECT_TRUE(NetSendPointedTeam(session, true, 100, 1, 2));
    EXPECT_FALSE(NetSendPointedTeam(session, true, 103, 1, 3));   // 3 units later
    EXPECT_TRUE(NetSendPointedTeam(session, true, 105, 1, 3));
    EXPECT_FALSE(NetSendPointedTeam(session, true, 200, 1, 3));   // no change
    EXPECT_FALSE(NetSendPointedTeam(session, true, 107, 0, 1));   // 2 units after the last send
    EXPECT_TRUE(NetSendPointedTeam(session, true, 10, 0, 1));     // the clock went back: its time is reset
    EXPECT_EQ(sent().size(), 3u);
    // The host sends none of them.
    session.SetHost(true);
    EXPECT_FALSE(NetSendTeamPlacement(session, 0, 3, 1, 1));
    EXPECT_FALSE(NetClearTrackedTeams(session));
    EXPECT_TRUE(sent().empty());
}

// JM_SCREEN_MODE on the host: the opponent has left to the menu from the
// debrief, strategic and battle-group screens, and from the screens 14, 15,
// 22 and 23 only while the lobby's game-room flag is clear; the peer's
// debrief and strategic flags follow modes 11, 12 and 17.
TEST(JoinerMessages, HostScreenModeRule) {
    struct Screens : NetScreenHooks {
        bool gameRoom = false;
        std::vector<std::string> log;
        bool GameRoomFlag() override { return gameRoom; }
        void SwitchScreen(int mode) override { log.push_back("screen " + std::to_string(mode)); }
        void SetPeerScreenFlags(bool debrief, bool strategic) override {
            log.push_back(std::string("flags ") + (debrief ? "debrief" : "-") + (strategic ? " strategic" : " -"));
        }
        void ChatNoteOpponentScreen(int mode) override { log.push_back("opponent on " + std::to_string(mode)); }
    };
    struct Effects : NetPumpEffects {
        int local = 0;
        bool IsNetworkGame() override { return true; }
        int ScreenMode() override { return local; }
    };
    struct Case {
        int local;
        bool gameRoom;
        int mode;
        std::vector<std::string> log;
    };
    const std::vector<Case> cases = {
        {17, false, 5, {"screen 5", "opponent on 5"}},
        {16, true, 6, {"screen 6", "opponent on 6"}},
        {14, false, 6, {"screen 6", "opponent on 6"}},
        {14, true, 6, {"opponent on 6"}},
        {23, true, 5, {"opponent on 5"}},
        {10, false, 5, {"opponent on 5"}},
        {18, false, 11, {"flags debrief -", "opponent on 11"}},
        {18, false, 17, {"flags - strategic", "opponent on 17"}},
    };
    for (const Case& c : cases) {
        Effects effects;
        effects.local = c.local;
        Screens screens;
        screens.gameRoom = c.gameRoom;
        NetSession session;
        NetPump pump(session, &effects);
        NetControl control(pump, &screens);
        control.HostScreenMode(c.mode);
        EXPECT_EQ(session.PeerScreenMode(), c.mode);
        EXPECT_EQ(screens.log, c.log) << c.local << " " << c.gameRoom << " " << c.mode;
    }
}

// An order node written for the wire and read back gives the same fields;
// the reader keeps ids and never a record pointer, and refuses a waypoint
// count outside 0..20 or one the bytes do not hold.
TEST(JoinerMessages, OrderNodeWireRoundTrip) {
    OrderNode n;
    n.kind = 3;
    n.teamClass = 22;
    n.editedWaypoint = -7;
    n.editingWaypoint = 9;
    n.targetX = 700;
    n.targetY = -3;
    n.markerPicture = 0xBEEF;
    n.facingArc = 12;
    n.teamId = 4;
    n.side = 1;
    n.targetTeamId = 2;
    n.targetSide = 0;
    n.reservedA = -2;
    n.reservedB = 200;
    n.element = 11;
    n.direction = 6;
    n.commandType = 4;
    n.cellColumn = 5;
    n.cellRow = 6;
    n.cellSub = 7;
    n.relayA = 31;
    n.relayB = -31;
    n.routeKind = 4;
    n.modeA = 1;
    n.modeB = 2;
    n.duration = 77;
    n.relayFlag = 3;
    n.waypointCount = 2;
    n.waypoints[0] = {100, 200};
    n.waypoints[1] = {-1, 70000};
    uint8_t message[kMaxOrderNodeMessage];
    ASSERT_EQ(WriteOrderNodeMessage(JM_ORDER_NODE, n, true, message, sizeof message), 116u);
    EXPECT_EQ(OrderNodeMessageDeploying(message, 116), 1);
    EXPECT_EQ(JoinerMessageLength(message, 116), 116u);
    OrderNode r;
    r.team = r.targetTeam = reinterpret_cast<BattleTeam*>(&r);  // must be cleared
    ASSERT_TRUE(ReadOrderNodeMessage(message, 116, r));
    EXPECT_EQ(r.team, nullptr);
    EXPECT_EQ(r.targetTeam, nullptr);
    const auto fields = [](const OrderNode& o) {
        return std::vector<int64_t>{o.kind, o.teamClass, o.editedWaypoint, o.editingWaypoint, o.targetX, o.targetY,
                                    o.markerPicture, o.facingArc, o.teamId, o.side, o.targetTeamId, o.targetSide,
                                    o.reservedA, o.reservedB, o.element, o.direction, o.commandType, o.cellColumn,
                                    o.cellRow, o.cellSub, o.relayA, o.relayB, o.routeKind, o.modeA, o.modeB,
                                    o.duration, o.relayFlag, o.waypointCount, o.waypoints[0].x, o.waypoints[0].y,
                                    o.waypoints[1].x, o.waypoints[1].y};
    };
    EXPECT_EQ(fields(r), fields(n));
    // No owner team: offset 18 is -1 and its side 255.
    EXPECT_EQ(WireReader(message, 116).Get(order_node::waypointOwner), -1);
    EXPECT_EQ(WireReader(message, 116).Get(order_node::waypointOwnerSide), 255);
    OrderNode bad;
    EXPECT_FALSE(ReadOrderNodeMessage(message, 115, bad));
    WireStore(message + order_node::waypointCount.offset, 4, WireOrder::Little, 21);
    EXPECT_FALSE(ReadOrderNodeMessage(message, sizeof message, bad));
}
