// The host's event, state and control messages: the joiner's handlers on the
// order tests' small battle (the joiner plays side 0), with the test as the
// host over the in-memory transport, and the host's senders.
#include "net/HostEvents.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../battle/ai/OrderWorld.h"
#include "battle/map/Fires.h"
#include "battle/map/MapDamage.h"
#include "battle/sim/BattleState.h"
#include "state/BattleFields.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "net/GameMessages.h"
#include "net/GameTransport.h"
#include "net/HostControl.h"
#include "net/NetMessageHooks.h"
#include "net/NetPump.h"

namespace {
using namespace battletest;

struct JoinerEffects : NetPumpEffects {
    bool networkGame = true;
    bool battlePhase = false;
    int screenMode = 10;
    std::array<uint16_t, 2> morale{0, 0};
    int32_t clock = 0;
    std::vector<std::string> log;
    bool IsNetworkGame() override { return networkGame; }
    bool IsBattlePhase() override { return battlePhase; }
    int ScreenMode() override { return screenMode; }
    void SetMoraleValues(uint16_t a, uint16_t b) override { morale = {a, b}; }
    void SetBattleClock(int32_t c) override { clock = c; }
    void StartBattleClock() override { log.push_back("start clock"); }
    void ShowBanner(const std::string& text) override { log.push_back("banner " + text); }
    void HideBanner() override { log.push_back("hide banner"); }
    void WarningBox(const std::string& text) override { log.push_back("warning " + text); }
    void ChatNote(const std::string& text, int style) override { log.push_back("note " + text + " " + std::to_string(style)); }
    std::string Text(int id, const std::vector<std::string>& args) override {
        std::string s = "#" + std::to_string(id);
        for (const std::string& a : args) s += "(" + a + ")";
        return s;
    }
    void ClearNetworkGame() override { networkGame = false; }
};

struct JoinerScreens : NetScreenHooks {
    int LocalSide() override { return 0; }
    std::vector<std::string> log;
    bool localDone = false;
    bool MarkPeerDone(int code) override {
        log.push_back("peer done " + std::to_string(code));
        return localDone;
    }
    void NetContinueCampaign() override { log.push_back("continue"); }
    void MessageBox(int text, int caption) override { log.push_back("box " + std::to_string(text) + " " + std::to_string(caption)); }
    void SwitchScreen(int mode) override { log.push_back("screen " + std::to_string(mode)); }
    void ChatNoteOpponentScreen(int mode) override { log.push_back("opponent on " + std::to_string(mode)); }
    void ClosePopup() override { log.push_back("close popup"); }
    void SetCampaignOver() override { log.push_back("campaign over"); }
    std::string PlayerName() override { return "Bob"; }
    void AddChatMessage(const std::string& sender, const std::string& text, int style) override {
        log.push_back("chat " + sender + ": " + text + " " + std::to_string(style));
    }
};

struct JoinerWorld {
    ordertest::OrderWorld world;
    JoinerEffects effects;
    JoinerScreens screens;
    InMemoryTransport transport;
    NetSession session;
    NetPump pump{session, &effects};
    HostEventHandlers handlers{pump, &screens};

    JoinerWorld() {
        transport.SetOpponentId(1);
        session.SetTransport(&transport);
        session.Init();
        session.SetHost(false);
        pump.NetGameLinkUp(1);
        session.SetLastLinkStatus(4);
        handlers.Install();
        CurrentBattleState().session.inBattle = 1;
    }
    ~JoinerWorld() { CurrentBattleState().session.inBattle = 0; }
    void Deliver(const std::vector<uint8_t>& m) {
        transport.Deliver(m);
        pump.DispatchHostMessages();
    }
    std::vector<std::vector<uint8_t>> Sent() {
        std::vector<std::vector<uint8_t>> out;
        for (auto& b : transport.TakeSent()) out.push_back(b.bytes);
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

std::vector<uint8_t> Control(int code) {
    return Message(8, HM_CONTROL, [=](WireWriter& w) { w.Put(control_message::code, code); });
}

std::vector<uint8_t> Status(int status, int result, int first, int second) {
    return Message(20, HM_BATTLE_STATUS, [=](WireWriter& w) {
        w.Put(hm_battle_status::status, status);
        w.Put(hm_battle_status::result, result);
        w.Put(hm_battle_status::first, first);
        w.Put(hm_battle_status::second, second);
    });
}
}  // namespace

// Status 16 changes only the start morale; status 1 sets status, result and
// the morale values but not "result received"; a status above 1 sets it too.
TEST(HostEvents, BattleStatusForms) {
    JoinerWorld j;
    GameState* gs = GameStateHolder::Current();
    gs->battleStatus = 1;
    gs->battleResult = 0;
    struct Case {
        int status, result, first, second;
        int wantStatus, wantResult, start0, start1;
        uint16_t morale0, morale1;
        bool received;
    };
    const Case cases[] = {
        {16, 99, 320, 280, 1, 0, 320, 280, 0, 0, false},
        {1, 5, 300, 200, 1, 5, 320, 280, 300, 200, false},
        {3, 7, 250, 150, 3, 7, 320, 280, 250, 150, true},
    };
    for (const Case& c : cases) {
        j.Deliver(Status(c.status, c.result, c.first, c.second));
        EXPECT_EQ(gs->battleStatus, c.wantStatus) << c.status;
        EXPECT_EQ(gs->battleResult, c.wantResult) << c.status;
        EXPECT_EQ(battlefields::StartMoraleBaseline(*gs, 0), c.start0) << c.status;
        EXPECT_EQ(battlefields::StartMoraleBaseline(*gs, 1), c.start1) << c.status;
        EXPECT_EQ(j.effects.morale[0], c.morale0) << c.status;
        EXPECT_EQ(j.effects.morale[1], c.morale1) << c.status;
        EXPECT_EQ(j.session.ResultReceived(), c.received) << c.status;
    }
}

// Control codes on the joiner: 12 after the battle phase flag is set does
// nothing, during deployment begins this side too; 16 before the local
// player finished only sets the peer's flag; 6 and 8; 14 outside a network
// game does nothing (the routing server's notice and the peer's own code).
TEST(HostEvents, ControlCodes) {
    JoinerWorld j;
    j.effects.battlePhase = true;
    j.Deliver(Control(12));
    EXPECT_FALSE(j.session.LocalBegan());
    EXPECT_TRUE(j.Sent().empty());
    j.effects.battlePhase = false;
    j.Deliver(Control(12));
    EXPECT_TRUE(j.session.LocalBegan());
    const auto sent = j.Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], (std::vector<uint8_t>{3, 0, 0, 0, 2, 0, 0, 0}));  // JM_CONTROL 2
    EXPECT_EQ(sent[1], (std::vector<uint8_t>{5, 0, 0, 0, 0, 0, 0, 0}));  // JM_PAUSE 0
    EXPECT_EQ(j.effects.log, (std::vector<std::string>{"start clock", std::string("banner ") + kOpponentFleesBanner}));
    j.Deliver(Control(16));
    EXPECT_EQ(j.screens.log, (std::vector<std::string>{"close popup", "peer done 16"}));
    j.screens.localDone = true;
    j.Deliver(Control(16));
    EXPECT_EQ(j.screens.log.back(), "continue");
    j.Deliver(Control(6));
    EXPECT_TRUE(j.pump.HostSaveReady());
    j.Deliver(Control(8));
    EXPECT_EQ(j.screens.log.back(), "campaign over");
    // Code 14: the box once, the game left; a second 14 does nothing.
    j.screens.log.clear();
    j.Deliver(Control(14));
    j.effects.networkGame = false;
    j.Deliver(Control(14));
    EXPECT_EQ(j.screens.log, (std::vector<std::string>{"box 2102 30628", "screen 6"}));
}

// A vehicle hit: the simulation's side of the hit with the host's values,
// then both bytes ORed into the damage (16 stays until the next record); a
// vehicle outside the side's table is ignored.
TEST(HostEvents, VehicleHit) {
    JoinerWorld j;
    BattleVehicle& tank = j.world.f.VehicleOf(0, 1);
    tank.damage = 0;
    j.world.f.hooks.log.clear();
    const auto hit = [](int side, int index, int status, int bits) {
        return Message(12, HM_VEHICLE_HIT, [=](WireWriter& w) {
            w.Put(hm_vehicle_hit::index, index);
            w.Put(hm_vehicle_hit::side, side);
            w.Put(hm_vehicle_hit::first, 2);
            w.Put(hm_vehicle_hit::status, status);
            w.Put(hm_vehicle_hit::newBits, bits);
        });
    };
    j.Deliver(hit(0, 0x0100 | tank.index, 1, 16));  // the index's high byte is not used
    EXPECT_EQ(tank.damage, 17);
    EXPECT_EQ(j.world.f.hooks.Count("vehicle-state"), 1);
    j.Deliver(hit(0, 9, 0, 32));
    j.Deliver(hit(2, tank.index, 0, 32));
    EXPECT_EQ(j.handlers.Ignored(), 2u);
    EXPECT_EQ(tank.damage, 17);
}

// HM_TEAM_FLAG checks side and id before it stores; HM_LOG_MESSAGE's texts
// must end in their NULs inside the message.
TEST(HostEvents, StoresOnlyAfterChecks) {
    JoinerWorld j;
    const auto flag = [](int side, int team, int value) {
        return Message(12, HM_TEAM_FLAG, [=](WireWriter& w) {
            w.Put(hm_team_flag::side, side);
            w.Put(hm_team_flag::team, team);
            w.Put(hm_team_flag::flag, value);
        });
    };
    j.Deliver(flag(0, 1, 5));
    EXPECT_EQ(j.world.f.Team(0, 1).lostVehicleFlag, 5);
    j.Deliver(flag(0, 0x7FFF, 6));
    j.Deliver(flag(200, 0, 6));
    EXPECT_EQ(j.handlers.Ignored(), 2u);
    const auto log = [](int a, int b, size_t size) {
        std::vector<uint8_t> m = Message(size, HM_LOG_MESSAGE, [=](WireWriter& w) {
            w.Put(hm_log_message::side, 0);
            w.Put(hm_log_message::team, 0);
            w.Put(hm_log_message::length1, a);
            w.Put(hm_log_message::length2, b);
        });
        for (size_t i = 18; i < m.size(); ++i) m[i] = 'a';
        if (a > 0 && 18 + a - 1 < static_cast<int>(m.size())) m[18 + a - 1] = 0;
        if (b > 0 && 18 + a + b - 1 < static_cast<int>(m.size())) m[18 + a + b - 1] = 0;
        return m;
    };
    j.Deliver(log(3, 4, 27));   // good
    j.Deliver(log(0, 4, 24));   // an empty length
    std::vector<uint8_t> noNul = log(3, 4, 27);
    noNul[20] = 'x';             // text 1 without its NUL
    j.Deliver(noNul);
    EXPECT_EQ(j.handlers.Ignored(), 4u);
}

// HM_TICK: the clock and both morale values set, answered, and the map
// damage now due released to the view as the host's tick would.
TEST(HostEvents, TickReleasesDueMapDamage) {
    JoinerWorld j;
    ResizeMapDamageTable(4);
    BattleMapRecords& r = CurrentBattleMap().records;
    r.damage[2].tile = 5;
    r.damage[2].element = 3;
    r.damage[2].fire = -1;
    r.damage[2].value = 40;
    r.damageCount = 3;
    j.world.f.hooks.log.clear();
    j.Deliver(Message(12, HM_TICK, [](WireWriter& w) {
        w.Put(hm_tick::clock, 39);
        w.Put(hm_tick::morale0, 300);
        w.Put(hm_tick::morale1, 280);
    }));
    EXPECT_EQ(CurrentBattleUnits().battle.clock, 39);
    EXPECT_EQ(MapDamageCount(), 3);
    j.Deliver(Message(12, HM_TICK, [](WireWriter& w) { w.Put(hm_tick::clock, 40); }));
    EXPECT_EQ(CurrentBattleUnits().battle.clock, 40);
    EXPECT_EQ(MapDamageCount(), 0);
    EXPECT_EQ(j.world.f.hooks.Count("map-damage 5.3"), 1);
    EXPECT_EQ(j.Sent().size(), 2u);  // both ticks answered
}

// HM_SCREEN_MODE on the joiner: the opponent has left to the menu only from
// the listed screens, and not when it came from the game set-up (8).
TEST(HostEvents, ScreenModeTable) {
    struct Case {
        int local, previous, mode;
        bool left;
    };
    const Case cases[] = {{11, 17, 5, true},  {12, 17, 6, true}, {14, 17, 5, true}, {18, 17, 6, true},
                          {23, 17, 5, true},  {10, 17, 5, false}, {17, 8, 6, false}, {17, 17, 4, false},
                          {6, 17, 6, false}};
    for (const Case& c : cases) {
        JoinerWorld j;
        j.effects.screenMode = c.local;
        j.session.SetPeerScreenMode(c.previous);
        j.Deliver(Message(8, HM_SCREEN_MODE, [&](WireWriter& w) { w.Put(screen_mode_message::mode, c.mode); }));
        EXPECT_EQ(j.session.PeerScreenMode(), c.mode);
        const bool warned = !j.effects.log.empty() && j.effects.log[0].rfind("warning #19574", 0) == 0;
        EXPECT_EQ(warned, c.left) << c.local << " " << c.previous << " " << c.mode;
        if (c.left) {
            EXPECT_EQ(j.screens.log[0], "screen " + std::to_string(c.mode));
        }
    }
}

// A host's pump in a network game, linked to opponent 2 over an in-memory
// transport, in an order world.
struct HostRig {
    struct HostEffects : NetPumpEffects {
        bool IsNetworkGame() override { return true; }
    };
    ordertest::OrderWorld world;
    HostEffects effects;
    InMemoryTransport transport;
    NetSession session;
    NetPump pump{session, &effects};
    HostRig() {
        transport.SetOpponentId(2);
        session.SetTransport(&transport);
        session.Init();
        session.SetHost(true);
        pump.NetGameLinkUp(2);
    }
};

// The host's senders: HM_FLYING_OBJECT with its big-endian fields and a
// negative heading; the battle-event senders need the ready bit and a
// running battle; the bundle list goes through the bundle rule.
TEST(HostEvents, Senders) {
    HostRig rig;
    InMemoryTransport& transport = rig.transport;
    NetSession& session = rig.session;
    NetPump& pump = rig.pump;
    std::vector<uint32_t> bundled;
    pump.SetQueueToJoiner([&](const uint8_t* m, size_t n) {
        bundled.push_back(static_cast<uint32_t>(WireReader(m, n).Get(kMessageTypeField)));
        return true;
    });
    const auto sent = [&transport] {
        std::vector<std::vector<uint8_t>> out;
        for (auto& b : transport.TakeSent()) out.push_back(b.bytes);
        return out;
    };
    EXPECT_TRUE(NetSendFlyingObject(pump, 0x0102, 0x0304, -1.5708, 0x0506));
    EXPECT_EQ(bundled, (std::vector<uint32_t>{HM_FLYING_OBJECT}));
    // Without the ready bit and a battle: no log line, no status; sounds go.
    EXPECT_FALSE(NetSendLogMessage(pump, 0, 1, "Able", "hit", 2));
    EXPECT_FALSE(NetSendBattleStatus(pump));
    EXPECT_TRUE(NetSendSoundEvent(pump, 54, 0, 1, 10, 20));
    session.MarkPeerReady();
    CurrentBattleState().session.inBattle = 1;
    EXPECT_TRUE(NetSendLogMessage(pump, 0, 1, "Able", "hit", 2));
    EXPECT_FALSE(NetSendLogMessage(pump, 0, 1, std::string(255, 'a').c_str(), "hit", 2));
    EXPECT_TRUE(NetSendTeamPlaced(pump, 1, 0x0203));
    EXPECT_TRUE(NetSendOrderNodeEvent(pump, 1, 4, 1));
    CurrentBattleState().session.inBattle = 0;
    EXPECT_EQ(bundled, (std::vector<uint32_t>{HM_FLYING_OBJECT, HM_SOUND, HM_LOG_MESSAGE}));
    EXPECT_EQ(sent(), (std::vector<std::vector<uint8_t>>{
                          {18, 0, 0, 0, 1, 0, 0x02, 0x03},
                          {14, 0, 0, 0, 1, 0, 0x00, 0x04, 1, 0, 0, 0},
                      }));
    // The flying object's bytes as they go out: -15708 big-endian.
    pump.SetQueueToJoiner([&](const uint8_t* m, size_t n) { return session.SendToPeer(m, static_cast<int>(n)); });
    NetSendFlyingObject(pump, 0x0102, 0x0304, -1.5708, 0x0506);
    EXPECT_EQ(sent(), (std::vector<std::vector<uint8_t>>{
                          {26, 0, 0, 0, 0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF, 0xC2, 0xA4, 0x05, 0x06, 0, 0},
                      }));
}

// A fire's effect goes to the joiner as the host's view starts it: an open
// fire with its burn time and size and the fire flag clear (the joiner plays
// kind 0 with the size), a building fire with the flag set (kind 2); a slot
// past the table or free sends nothing.
TEST(HostEvents, FireEffectsCarryTheSlotsKindAndValues) {
    HostRig rig;
    NetSession& session = rig.session;
    NetPump& pump = rig.pump;
    session.MarkPeerReady();
    CurrentBattleState().session.inBattle = 1;
    std::vector<std::vector<uint8_t>> queued;
    pump.SetQueueToJoiner([&](const uint8_t* m, size_t n) {
        queued.emplace_back(m, m + n);
        return true;
    });
    // Tile 26 = (2, 2): an open fire of size 2 on element 8 (600 x 2 burn);
    // tile 27: a building fire (kind 5 is its element), intensity 4.
    const int open = StartFire(26, 8, 2, 3, 0, 0);
    const int building = StartFire(27, 5, 1, 4, 0, 1);
    ASSERT_GE(open, 0);
    ASSERT_GE(building, 0);
    const int32_t buildingBurn = GetFireSlot(building)->duration;
    EXPECT_TRUE(NetSendFireEffect(pump, open));
    EXPECT_TRUE(NetSendFireEffect(pump, building));
    EXPECT_FALSE(NetSendFireEffect(pump, kFireSlots));
    EXPECT_FALSE(NetSendFireEffect(pump, building + 1));
    CurrentBattleState().session.inBattle = 0;
    std::vector<std::string> got;
    for (const auto& m : queued) {
        const WireReader r(m.data(), m.size());
        ASSERT_EQ(r.Get(kMessageTypeField), HM_EFFECT);
        got.push_back("tile " + std::to_string(r.Get(hm_effect::tile)) + " element " +
                      std::to_string(r.Get(hm_effect::element)) + " value " + std::to_string(r.Get(hm_effect::value)) +
                      " parameter " + std::to_string(r.Get(hm_effect::parameter)) + " fire " +
                      std::to_string(r.Get(hm_effect::fire)));
    }
    EXPECT_EQ(got, (std::vector<std::string>{"tile 26 element 8 value 1200 parameter 2 fire 0",
                                             "tile 27 element 5 value " + std::to_string(buildingBurn) +
                                                 " parameter 1 fire 1"}));
}

// A chat line goes to the peer and shows on the sender's own chat under the
// local player's name: the host's HM_CHAT carries that name as its sender
// (the joiner shows it), the joiner's JM_CHAT only the text. Without the
// peer's link nothing is sent and nothing shown.
TEST(HostEvents, ChatLineShowsOnBothMachinesUnderTheSendersName) {
    struct HostScreens : NetScreenHooks {
        std::vector<std::string> log;
        std::string PlayerName() override { return "Ann"; }
        void AddChatMessage(const std::string& sender, const std::string& text, int style) override {
            log.push_back("chat " + sender + ": " + text + " " + std::to_string(style));
        }
    };
    std::vector<std::vector<uint8_t>> hostSent;
    {
        HostRig rig;
        HostScreens screens;
        NetControl control(rig.pump, &screens);
        EXPECT_TRUE(control.SendChatLine("ready when you are", 56));
        EXPECT_EQ(screens.log, (std::vector<std::string>{"chat Ann: ready when you are 56"}));
        for (auto& b : rig.transport.TakeSent()) hostSent.push_back(b.bytes);
        ASSERT_EQ(hostSent.size(), 1u);
        const WireReader r(hostSent[0].data(), hostSent[0].size());
        EXPECT_EQ(r.Get(kMessageTypeField), HM_CHAT);
        EXPECT_EQ(r.Text(hm_chat::sender), "Ann");
        EXPECT_EQ(r.Text(hm_chat::text), "ready when you are");
        // The link gone: nothing sent, nothing shown.
        rig.session.ClearNetPeerLink(rig.session.Peer().index);
        EXPECT_FALSE(control.SendChatLine("anyone?", 56));
        EXPECT_EQ(screens.log.size(), 1u);
        EXPECT_TRUE(rig.transport.TakeSent().empty());
    }
    JoinerWorld j;
    j.Deliver(hostSent[0]);
    NetControl control(j.pump, &j.screens);
    EXPECT_TRUE(control.SendChatLine("on my way", 40));
    EXPECT_EQ(j.screens.log, (std::vector<std::string>{"chat Ann: ready when you are 56", "chat Bob: on my way 40"}));
    const auto sent = j.Sent();
    ASSERT_EQ(sent.size(), 1u);
    const WireReader r(sent[0].data(), sent[0].size());
    EXPECT_EQ(r.Get(kMessageTypeField), JM_CHAT);
    EXPECT_EQ(r.Text(jm_chat::text), "on my way");
}
