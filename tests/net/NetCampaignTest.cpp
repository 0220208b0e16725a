// The network campaign: the campaign data after a battle (its messages, its
// order and the joiner's progress total, each role alone with the test
// playing the other), the roster and strategic-data handlers against hostile
// values, and a campaign turn between a host and a joiner linked in memory:
// the joiner's orders reach the host through the real turn-order exchange and
// both end the turn with the same strategic state.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../strategic/StrategicFixture.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/ContactGrid.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/SoldierRules.h"
#include "battle/view/SoldierSprites.h"
#include "battle/view/ViewHooks.h"
#include "state/BattleGroups.h"
#include "state/GameStateHolder.h"
#include "state/Roster.h"
#include "strategic/screens/DebriefModel.h"
#include "strategic/screens/DebriefScreen.h"
#include "strategic/screens/StrategicScreen.h"
#include "net/GameMessages.h"
#include "net/GameTransport.h"
#include "net/NetCampaign.h"
#include "net/NetCampaignScreens.h"
#include "net/NetworkGame.h"
#include "net/WireLayout.h"

namespace {

// A network game with a fixed side and the network flag set; the test's
// battle frames run through `onFrame` (the waits' rounds).
struct NetCampaignTestHooks : NetworkGameHooks {
    int side = 0;
    int progressBegun = -1;
    std::vector<int> progress;
    bool network = true;
    bool IsNetworkGame() override { return network; }
    void SetNetworkGame(bool on) override { network = on; }
    int LocalSide() override { return side; }
    void BeginTransferProgress(int id, int range) override { progressBegun = id * 1000 + range; }
    void ShowTransferProgress(int value) override { progress.push_back(value); }
};

class TestGame : public NetworkGame {
public:
    TestGame(NetCampaignTestHooks* hooks, bool host) : NetworkGame(hooks, TransferFolders{"/nonexistent/", "/nonexistent/", "/nonexistent/"}) {
        hooks->side = host ? 0 : 1;
    }
    std::function<void()> onFrame;
    void RunBattleFrame() override {
        if (onFrame) onFrame();
    }
    // The link is up and its versions were checked.
    void LinkUp() {
        NetGameLinkUp();
        Session().SetLastLinkStatus(4);
    }
};

// One game with the test on the other end of an in-memory transport.
struct Alone {
    NetCampaignTestHooks hooks;
    std::unique_ptr<TestGame> game;
    InMemoryTransport* transport = nullptr;
    explicit Alone(bool host) {
        game = std::make_unique<TestGame>(&hooks, host);
        auto t = std::make_unique<InMemoryTransport>();
        t->SetOpponentId(host ? 2 : 1);
        transport = t.get();
        game->Attach(std::move(t), host);
        game->LinkUp();
    }
    std::vector<std::vector<uint8_t>> Sent() {
        std::vector<std::vector<uint8_t>> out;
        for (auto& b : transport->TakeSent()) out.push_back(std::move(b.bytes));
        return out;
    }
};

uint32_t TypeOf(const std::vector<uint8_t>& m) { return static_cast<uint32_t>(WireReader(m.data(), m.size()).Get(kMessageTypeField)); }

RosterSoldierData Soldier(const char* name, int16_t experience) {
    RosterSoldierData d = MakeBlankSoldierData();
    std::snprintf(d.name, sizeof d.name, "%s", name);
    d.experience = experience;
    d.health = 1;
    return d;
}

// A game state with one battle group per side, in the battle on map 3:
// side 0 with 2 soldiers, side 1 with 3 soldiers, a vehicle and a team of two;
// zones 0, 4 and 15 in use (values 10, 20, 5); owners on map 3 given for
// zones 0 and 4.
std::unique_ptr<GameState> MakeBattleGameState() {
    auto gs = std::make_unique<GameState>();
    gs->scenario.header.kind = 2;
    gs->battle.mapIndex = 3;
    gs->battle.zones[0].value = 10;
    gs->battle.zones[4].value = 20;
    gs->battle.zones[15].value = 5;
    gs->battle.zones[7].value = -1;
    std::array<uint8_t, kZoneOwnerBytes> owners;
    owners.fill(2);
    owners[0] = 1;
    owners[4] = 0;
    gs->campaign.zoneOwner[3] = owners;
    auto& list = gs->campaign.battleGroups;
    for (int side = 0; side < 2; ++side) {
        auto g = std::make_unique<BGROUP_data_class>();
        g->side = static_cast<uint8_t>(side);
        g->roster.Reset(static_cast<uint8_t>(side));
        list.groups.push_back(std::move(g));
        list.battleGroup[side] = side;
    }
    Roster& r0 = list.At(0)->roster;
    r0.AddSoldier(0, Soldier("Able", 10));
    r0.AddSoldier(0, Soldier("Baker", 11));
    Roster& r1 = list.At(1)->roster;
    r1.AddSoldier(1, Soldier("Charlie", 20));
    r1.AddSoldier(1, Soldier("Dog", 21));
    r1.AddSoldier(1, Soldier("Easy", 22));
    r1.AddVehicle(1, MakeVehicleData(4));
    RosterTeamData team{};
    std::snprintf(team.name, sizeof team.name, "%s", "First Squad");
    team.teamType = 2;
    std::fill(std::begin(team.members), std::end(team.members), int16_t{-1});
    team.members[0] = 0;
    team.members[1] = 2;
    team.vehicle = 0;
    team.formationId = 0x1203;
    team.value = -2;
    team.slot = 4;
    r1.AddTeam(1, team);
    gs->campaign.statsA[1].counters[12] = -7;
    gs->campaign.statsA[1].victoryValuePoints = 123456;
    gs->campaign.statsB[0].scoreCode = -9;
    gs->campaign.params.battleGrid[0] = 1;
    gs->campaign.params.battleGrid[1599] = 2;
    gs->endRequest[1] = 3;
    gs->battleFlagA[0] = 1;
    gs->battleFlagB = 4;
    gs->battleValue = -77;
    return gs;
}

// Keeps the game state holder and the side soldier table as they were.
struct HolderScope {
    HolderScope() {
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < 4; ++i) StoreSideSoldierRecord(side, i, Soldier("", 0), 0);
    }
    ~HolderScope() {
        GameStateHolder::Free();
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < 4; ++i) StoreSideSoldierRecord(side, i, MakeBlankSoldierData(), 0);
    }
};

std::vector<uint8_t> Control(uint32_t type, int code) {
    std::vector<uint8_t> m(8, 0);
    WireStore(m.data(), 4, WireOrder::Little, type);
    WireStore(m.data() + 4, 2, WireOrder::Little, static_cast<uint16_t>(code));
    return m;
}

}  // namespace

// The host waits for the joiner's control 10, then sends the campaign data
// in its order: the start, the strategic data, the zones in use, both sides'
// soldier records, the joiner side's roster, the end marker.
TEST(NetCampaign, HostSendsTheCampaignDataInOrderAfterTheRequest) {
    HolderScope scope;
    GameStateHolder::Adopt(MakeBattleGameState());
    Alone host(true);
    host.transport->Deliver(Control(JM_CONTROL, 10));
    ASSERT_TRUE(host.game->CampaignData().NetSendCampaignData());
    const auto sent = host.Sent();
    std::vector<uint32_t> types;
    for (const auto& m : sent) types.push_back(TypeOf(m));
    const std::vector<uint32_t> expected = {HM_NOOP,           HM_STRATEGIC_DATA,      HM_ZONE_OWNER,
                                            HM_ZONE_OWNER,     HM_ZONE_OWNER,          HM_SIDE_SOLDIER_RECORD,
                                            HM_SIDE_SOLDIER_RECORD, HM_SIDE_SOLDIER_RECORD, HM_SIDE_SOLDIER_RECORD,
                                            HM_SIDE_SOLDIER_RECORD, HM_ROSTER_SOLDIER,      HM_ROSTER_SOLDIER,
                                            HM_ROSTER_SOLDIER,      HM_ROSTER_VEHICLE,      HM_ROSTER_TEAM,
                                            HM_CAMPAIGN_DATA_DONE};
    EXPECT_EQ(types, expected);
    EXPECT_EQ(sent[0].size(), 12u);
    // Zone 0 (owner 1), 4 (owner 0), 15 (no owner byte given: 2).
    EXPECT_EQ(sent[2], (std::vector<uint8_t>{16, 0, 0, 0, 0, 1, 0, 0}));
    EXPECT_EQ(sent[3], (std::vector<uint8_t>{16, 0, 0, 0, 4, 0, 0, 0}));
    EXPECT_EQ(sent[4], (std::vector<uint8_t>{16, 0, 0, 0, 15, 2, 0, 0}));
    // The strategic data's hand-computed bytes.
    const std::vector<uint8_t>& s = sent[1];
    ASSERT_EQ(s.size(), 1808u);
    EXPECT_EQ(s[4 + 26 + 24], 0xF9);   // side 1's loss counter 12 (-7)
    EXPECT_EQ(s[4 + 26 + 25], 0xFF);
    EXPECT_EQ(s[160 + 8], 0x40);       // side 1's victory-location points 123456 = 0x0001E240
    EXPECT_EQ(s[160 + 9], 0xE2);
    EXPECT_EQ(s[160 + 10], 0x01);
    EXPECT_EQ(s[176 + 4], 0xF7);       // side 0's second score -9
    EXPECT_EQ(s[192], 1);
    EXPECT_EQ(s[1791], 2);
    EXPECT_EQ(s[1792], 4);
    EXPECT_EQ(s[1795], 3);
    EXPECT_EQ(s[1796], 1);
    EXPECT_EQ(s[1800], 0xB3);  // -77
    // The team's 32-bit value travels in 16 bits.
    const std::vector<uint8_t>& team = sent[14];
    EXPECT_EQ(team[92], 0xFE);
    EXPECT_EQ(team[93], 0xFF);

    // Without the request the host sends nothing and the wait ends with the link.
    host.transport->SetLinkStatus(2);
    EXPECT_FALSE(host.game->CampaignData().NetSendCampaignData());
    EXPECT_TRUE(host.Sent().empty());
}

// The joiner asks with control 10 and applies what comes: its progress box
// counts every applied message against the total of its own game state, and
// its roster equals the host's afterwards.
TEST(NetCampaign, JoinerAppliesTheCampaignDataAndCountsItsProgress) {
    HolderScope scope;
    GameStateHolder::Adopt(MakeBattleGameState());
    Alone host(true);
    host.transport->Deliver(Control(JM_CONTROL, 10));
    ASSERT_TRUE(host.game->CampaignData().NetSendCampaignData());
    const auto data = host.Sent();

    // The joiner's own state before the battle's data: side 1's roster
    // differs (an old name, one soldier short), the strategic values are 0.
    auto mine = MakeBattleGameState();
    Roster& r1 = mine->campaign.battleGroups.At(1)->roster;
    std::snprintf(r1.soldiers[0]->data.name, sizeof r1.soldiers[0]->data.name, "%s", "Old");
    r1.soldiers.pop_back();
    mine->campaign.statsA[1] = BattleStatsRecord{};
    mine->battleValue = 0;
    GameStateHolder::Adopt(std::move(mine));
    Alone joiner(false);
    for (const auto& m : data) joiner.transport->Deliver(m);
    ASSERT_TRUE(joiner.game->CampaignData().NetReceiveCampaignData());
    EXPECT_EQ(joiner.Sent(), (std::vector<std::vector<uint8_t>>{Control(JM_CONTROL, 10)}));
    // 1 + 3 zones + 2 + 2 soldier records (its own roster is one short) + 2 + 1 + 1.
    EXPECT_EQ(joiner.game->CampaignData().LastTotal(), 12);
    EXPECT_EQ(joiner.hooks.progressBegun, 31417 * 1000 + 12);
    ASSERT_FALSE(joiner.hooks.progress.empty());
    EXPECT_EQ(joiner.hooks.progress.back(), 12);
    EXPECT_EQ(joiner.game->Session().RecordsApplied(), 1 + 3 + 5 + 3 + 1 + 1);
    EXPECT_EQ(joiner.game->CampaignData().MessagesIgnored(), 0);
    const GameState* gs = GameStateHolder::Current();
    const Roster& got = gs->campaign.battleGroups.At(1)->roster;
    ASSERT_EQ(got.SoldierCount(), 3);
    EXPECT_STREQ(got.soldiers[0]->data.name, "Charlie");
    EXPECT_EQ(got.soldiers[2]->data.experience, 22);
    ASSERT_EQ(got.TeamCount(), 1);
    EXPECT_EQ(got.teams[0]->data.value, -2);
    EXPECT_EQ(got.teams[0]->data.formationId, 0x1203);
    EXPECT_EQ(got.teams[0]->data.members[1], 2);
    EXPECT_EQ(gs->campaign.statsA[1].counters[12], -7);
    EXPECT_EQ(gs->campaign.statsA[1].victoryValuePoints, 123456);
    EXPECT_EQ(gs->campaign.statsB[0].scoreCode, -9);
    EXPECT_EQ(gs->battleValue, -77);
    EXPECT_EQ(gs->campaign.controlGrid[3][1599], 2);
    EXPECT_EQ(gs->campaign.zoneOwner[3]->at(4), 0);
}

// A roster the data leaves broken (a team naming a soldier the roster does
// not hold) is refused and the joiner keeps the one it had.
TEST(NetCampaign, JoinerKeepsItsRosterWhenTheDataBreaksIt) {
    HolderScope scope;
    auto host = MakeBattleGameState();
    RosterTeam team = *host->campaign.battleGroups.At(1)->roster.teams[0];
    team.data.members[2] = 40;
    uint8_t m[kRosterTeamSize];
    WriteRosterTeamMessage(HM_ROSTER_TEAM, 0, 0, team, m);
    GameStateHolder::Adopt(MakeBattleGameState());
    Alone joiner(false);
    joiner.transport->Deliver(std::vector<uint8_t>(m, m + sizeof m));
    joiner.transport->Deliver(std::vector<uint8_t>{HM_CAMPAIGN_DATA_DONE, 0, 0, 0});
    EXPECT_TRUE(joiner.game->CampaignData().NetReceiveCampaignData());
    EXPECT_EQ(joiner.game->CampaignData().RostersRefused(), 1);
    const Roster& kept = GameStateHolder::Current()->campaign.battleGroups.At(1)->roster;
    ASSERT_EQ(kept.TeamCount(), 1);
    EXPECT_EQ(kept.teams[0]->data.members[2], -1);
}

// Every value a roster or strategic-data message takes from the wire is
// bounded before it is written: a refused message writes nothing.
TEST(NetCampaign, HostileRosterAndStrategicMessagesWriteNothing) {
    auto gs = MakeBattleGameState();
    Roster& roster = gs->campaign.battleGroups.At(1)->roster;
    const RosterSoldier soldier = *roster.soldiers[0];
    const RosterVehicle vehicle = *roster.vehicles[0];
    const RosterTeam team = *roster.teams[0];
    struct Case {
        const char* what;
        uint32_t type;
        int entry;
        int index;  // -1: as the entry
        int side;
        size_t length;  // 0: the full size
        bool applied;
    };
    const Case cases[] = {
        {"soldier entry 2 overwritten", HM_ROSTER_SOLDIER, 2, -1, 1, 0, true},
        {"soldier entry 3 appended", HM_ROSTER_SOLDIER, 3, -1, 1, 0, true},
        {"soldier entry 5 leaves a gap", HM_ROSTER_SOLDIER, 5, -1, 1, 0, false},
        {"soldier entry 210", HM_ROSTER_SOLDIER, 210, -1, 1, 0, false},
        {"soldier entry -1", HM_ROSTER_SOLDIER, -1, -1, 1, 0, false},
        {"soldier index differs", HM_ROSTER_SOLDIER, 1, 0, 1, 0, false},
        {"soldier of the other side", HM_ROSTER_SOLDIER, 1, -1, 0, 0, false},
        {"soldier side 7", HM_ROSTER_SOLDIER, 1, -1, 7, 0, false},
        {"soldier short", HM_ROSTER_SOLDIER, 1, -1, 1, 83, false},
        {"vehicle entry 1 appended", HM_ROSTER_VEHICLE, 1, -1, 1, 0, true},
        {"vehicle entry 21", HM_ROSTER_VEHICLE, 21, -1, 1, 0, false},
        {"team entry 0", HM_ROSTER_TEAM, 0, -1, 1, 0, true},
        {"team entry 21", HM_ROSTER_TEAM, 21, -1, 1, 0, false},
        {"team short", HM_ROSTER_TEAM, 0, -1, 1, 99, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto copy = MakeBattleGameState();
        Roster& r = copy->campaign.battleGroups.At(1)->roster;
        const int before = r.SoldierCount() + r.VehicleCount() * 100 + r.TeamCount() * 10000;
        std::vector<uint8_t> m;
        bool applied = false;
        const int index = c.index < 0 ? c.entry : c.index;
        if (c.type == HM_ROSTER_SOLDIER) {
            RosterSoldier s = soldier;
            s.index = static_cast<uint16_t>(index);
            s.side = static_cast<uint8_t>(c.side);
            uint8_t b[kRosterSoldierSize];
            WriteRosterSoldierMessage(c.type, 0, c.entry, s, b);
            m.assign(b, b + sizeof b);
            if (c.length) m.resize(c.length);
            applied = ApplyRosterSoldierMessage(m.data(), m.size(), r);
        } else if (c.type == HM_ROSTER_VEHICLE) {
            RosterVehicle v = vehicle;
            v.index = static_cast<uint8_t>(index);
            v.side = static_cast<uint8_t>(c.side);
            uint8_t b[kRosterVehicleSize];
            WriteRosterVehicleMessage(c.type, 0, c.entry, v, b);
            m.assign(b, b + sizeof b);
            if (c.length) m.resize(c.length);
            applied = ApplyRosterVehicleMessage(m.data(), m.size(), r);
        } else {
            RosterTeam t = team;
            t.index = static_cast<uint16_t>(index);
            t.side = static_cast<uint8_t>(c.side);
            uint8_t b[kRosterTeamSize];
            WriteRosterTeamMessage(c.type, 0, c.entry, t, b);
            m.assign(b, b + sizeof b);
            if (c.length) m.resize(c.length);
            applied = ApplyRosterTeamMessage(m.data(), m.size(), r);
        }
        EXPECT_EQ(applied, c.applied);
        const int after = r.SoldierCount() + r.VehicleCount() * 100 + r.TeamCount() * 10000;
        if (!c.applied) EXPECT_EQ(after, before);
    }
    // A name without its NUL is cut to the record's width and terminated.
    uint8_t b[kRosterSoldierSize];
    WriteRosterSoldierMessage(HM_ROSTER_SOLDIER, 0, 0, soldier, b);
    std::memset(b + 15, 'x', 33);
    ASSERT_TRUE(ApplyRosterSoldierMessage(b, sizeof b, roster));
    EXPECT_EQ(std::strlen(roster.soldiers[0]->data.name), 31u);

    // The strategic data of a battle whose map is not below the map count.
    uint8_t data[kStrategicDataSize];
    WriteStrategicDataMessage(*gs, data);
    auto target = std::make_unique<GameState>();
    target->battle.mapIndex = 3;
    EXPECT_FALSE(ApplyStrategicDataMessage(data, sizeof data, target.get(), 3));
    EXPECT_EQ(target->battleValue, 0);
    target->battle.mapIndex = 255;
    EXPECT_FALSE(ApplyStrategicDataMessage(data, sizeof data, target.get(), 64));
    EXPECT_FALSE(ApplyStrategicDataMessage(data, sizeof data - 1, target.get(), 64));
    target->battle.mapIndex = 3;
    EXPECT_TRUE(ApplyStrategicDataMessage(data, sizeof data, target.get(), 4));
    EXPECT_EQ(target->battleValue, -77);
}

namespace {
// Four maps in a row 0-1-2-3; side 0 holds 0 and 1 (home 0), side 1 holds 2
// and 3 (home 3). Side 0: a, b on map 1; side 1: c, d on map 2.
struct NetTurnFixture : StrategicFixture {
    int a = -1, b = -1, c = -1, d = -1;
    NetTurnFixture() {
        gCampaignRules.days = 5;
        gCampaignRules.turnsPerDay = 2;
        gs->scenario.lastTurn = 9;
        context->network = true;
        context->host = true;
        context->localSide = 0;
        Node(0, 0, 0).Node(1, 0).Node(2, 1).Node(3, 1, 1).Connect(0, 1).Connect(1, 2).Connect(2, 3);
        a = BG(0, 0);
        b = BG(0, 0);
        c = BG(1, 0);
        d = BG(1, 0);
        EXPECT_TRUE(Build());
        Place(a, 1);
        Place(b, 1);
        Place(c, 2);
        Place(d, 2);
    }
};

std::vector<std::pair<std::string, uint64_t>> SharedHashes(const class StrategicMap& m) {
    std::vector<std::pair<std::string, uint64_t>> out;
    for (const StrategicHashGroup& g : StrategicStateHashGroups(m))
        if (std::string(g.name) != "nodes") out.emplace_back(g.name, g.hash);
    return out;
}

std::vector<int> NodeBGs(const class StrategicMap& m) {
    std::vector<int> out;
    for (const auto& n : m.Nodes()) {
        out.push_back(n->mapIndex);
        for (int i = 0; i < kNodeSlots; ++i) out.push_back(n->bg[i]);
        out.push_back(n->owner);
    }
    return out;
}
}  // namespace

// A campaign turn between two network games linked in memory, each with its
// own strategic map and game state. The host ends its turn; while it waits
// for the joiner's block, the joiner ends its own (its orders travel as
// JM_TURN_ORDERS, the host's block and shared numbers come back as
// HM_TURN_ORDERS). Both then hold the same strategic state, and the joiner's
// move was carried out on the host.
TEST(NetCampaign, ATurnBetweenTwoLinkedGamesEndsInOneState) {
    NetTurnFixture f;
    auto joinerState = std::make_unique<GameState>();
    *joinerState = *f.gs;  // the side it plays comes from its context
    auto joinerContext = std::make_shared<FixedStrategicContext>(*f.context);
    joinerContext->state = joinerState.get();
    joinerContext->localSide = 1;
    joinerContext->host = false;
    joinerContext->joiner = true;
    class StrategicMap joiner(joinerContext);
    joiner.SetZoneReader(f.ZoneReader());

    NetCampaignTestHooks hostHooks, joinerHooks;
    TestGame host(&hostHooks, true), guest(&joinerHooks, false);
    auto ht = std::make_unique<InMemoryTransport>();
    auto jt = std::make_unique<InMemoryTransport>();
    InMemoryTransport* joinerInbox = jt.get();
    InMemoryTransport* hostInbox = ht.get();
    InMemoryTransport::LinkPair(*ht, 1, *jt, 2);
    host.Attach(std::move(ht), true);
    guest.Attach(std::move(jt), false);
    host.LinkUp();
    guest.LinkUp();
    NetStrategicNetwork hostNet([&] { return static_cast<NetworkGame*>(&host); });
    NetStrategicNetwork joinerNet([&] { return static_cast<NetworkGame*>(&guest); });
    f.map->SetNetwork(&hostNet);
    joiner.SetNetwork(&joinerNet);

    // Both machines load one save: the host first; its shared table goes
    // out (type 57) before the joiner's load, which takes it before its
    // first strategic draw.
    std::string part;
    {
        char* bytes = nullptr;
        size_t size = 0;
        FILE* out = open_memstream(&bytes, &size);
        ASSERT_TRUE(f.map->Write(out));
        std::fclose(out);
        part.assign(bytes, size);
        std::free(bytes);
    }
    auto load = [&](class StrategicMap& m, GameState* gs) {
        FILE* in = fmemopen(part.data(), part.size(), "rb");
        ASSERT_TRUE(m.NewCampaign(gs));
        ASSERT_TRUE(m.Read(in, 20121104, gs));
        std::fclose(in);
    };
    load(*f.map, f.gs.get());
    std::vector<uint8_t> table(72, 0);
    table[0] = HM_SHARED_RANDOM_TABLE;
    for (int i = 0; i < kSharedRandomNumbers; ++i)
        WireStore(table.data() + 4 + 2 * i, 2, WireOrder::Little, static_cast<uint16_t>(f.map->SharedRandomTable()[i]));
    joinerInbox->Deliver(table);
    guest.Pump().DispatchHostMessages();
    ASSERT_TRUE(guest.Pump().HasReceivedSharedRandomTable());
    load(joiner, joinerState.get());
    EXPECT_EQ(std::vector<int16_t>(joiner.SharedRandomTable(), joiner.SharedRandomTable() + kSharedRandomNumbers),
              std::vector<int16_t>(f.map->SharedRandomTable(), f.map->SharedRandomTable() + kSharedRandomNumbers));
    EXPECT_EQ(joiner.SharedRandomIndex(), f.map->SharedRandomIndex());

    f.map->BeginTurn();
    joiner.BeginTurn();
    ASSERT_TRUE(f.map->OrderMove(f.a, 0));
    ASSERT_TRUE(joiner.OrderMove(f.d, 3));
    bool joinerEnded = false;
    host.onFrame = [&] {
        if (joinerEnded) return;
        joinerEnded = true;
        EXPECT_TRUE(joiner.EndTurn());
    };
    ASSERT_TRUE(f.map->EndTurn());
    ASSERT_TRUE(joinerEnded);
    EXPECT_EQ(SharedHashes(*f.map), SharedHashes(joiner));
    EXPECT_EQ(NodeBGs(*f.map), NodeBGs(joiner));
    // The joiner's move of d to map 3 was carried out on the host.
    ASSERT_NE(f.map->FindNodeOfBG(f.d), nullptr);
    EXPECT_EQ(f.map->FindNodeOfBG(f.d)->mapIndex, 3);
    EXPECT_EQ(f.map->FindNodeOfBG(f.a)->mapIndex, 0);
    EXPECT_FALSE(host.Session().HasReceivedTurnOrders());
    EXPECT_FALSE(guest.Session().HasReceivedTurnOrders());

    // After the peer left (the link hands in its control 14), the exchange
    // answers "no block" and the turn stops.
    uint8_t left[8];
    ASSERT_EQ(NetSynthesizePeerLeft(true, left, sizeof left), 8u);
    hostInbox->Deliver(left, sizeof left);
    NetTurnFixture g;
    g.map->BeginTurn();
    g.map->SetNetwork(&hostNet);
    host.onFrame = nullptr;
    EXPECT_FALSE(g.map->EndTurn());
    EXPECT_FALSE(hostHooks.network);
}

// The screens' side of the peer's controls: code 16 before this machine has
// finished its debrief only marks the peer, in the debriefing's own flag, so
// the local Continue then continues the campaign at once (with a flag of the
// network's own, the debriefing never saw the peer's 16: both sides waited
// for each other, and the side that pressed second continued alone). Once
// this machine's own 16 went out (through the screens' interface) the next
// peer 16 finds it done. Codes 17 and 18 without an entered strategic screen
// finish nothing at once (a screen left for another one keeps the mark).
TEST(NetCampaign, DebriefControlsThroughTheScreensInterface) {
    NetClearDoneFlags(16);
    Alone joiner(false);
    NetScreensInterface screens([&] { return static_cast<NetworkGame*>(joiner.game.get()); });
    EXPECT_TRUE(screens.IsJoiner());
    EXPECT_FALSE(screens.IsHost());
    EXPECT_FALSE(NetMarkPeerDone(16));
    EXPECT_TRUE(IsDebriefPeerDone());
    EXPECT_EQ(ChooseDebriefContinue(3, screens.IsNetworkGame(), IsDebriefPeerDone()), DebriefContinue::kNetContinue);
    NetClearDoneFlags(16);
    EXPECT_EQ(ChooseDebriefContinue(3, screens.IsNetworkGame(), IsDebriefPeerDone()), DebriefContinue::kWaitForPeer);
    screens.SendControl(16);
    EXPECT_TRUE(IsDebriefDone());
    EXPECT_EQ(joiner.Sent(), (std::vector<std::vector<uint8_t>>{Control(JM_CONTROL, 16)}));
    EXPECT_TRUE(NetMarkPeerDone(16));
    NetClearDoneFlags(16);
    EXPECT_FALSE(IsDebriefDone());
    EXPECT_FALSE(IsDebriefPeerDone());
    StrategicScreen* strategic = GetStrategicScreen();
    if (strategic == nullptr || !strategic->IsEntered()) {
        for (int code : {17, 18}) EXPECT_FALSE(NetMarkPeerDone(code));
        // A screen object left by an earlier test keeps no mark of these for later ones.
        if (strategic != nullptr) strategic->Button().ClearFlags();
    }
    // Without a running game the interface is single play and sends nothing.
    NetScreensInterface none([] { return static_cast<NetworkGame*>(nullptr); });
    EXPECT_FALSE(none.IsNetworkGame());
    none.SendControl(16);
    EXPECT_FALSE(IsDebriefDone());
}

// While a network battle's hooks are in, a joiner's view takes the soldier's
// outline colour, the team's bar colour and whether an enemy team is known
// from what the host sent; a host's view computes its own.
TEST(NetworkGameView, AJoinersViewDrawsWhatTheHostSent) {
    BattleUnits units;
    for (SideUnits& side : units.sides) {
        side.soldiers.resize(2);
        side.teams.resize(2);
        side.teamsInUse = 2;
    }
    BattleUnits* previous = SetCurrentBattleUnits(&units);
    struct Answers {
        bool outline, bar, known, knownAnswer;
        uint16_t colour;
        int barColour;
    };
    const auto ask = [] {
        Answers a{};
        a.outline = ViewNet().JoinerOutlineColour(1, 1, &a.colour);
        a.bar = ViewNet().JoinerBarColour(1, 0, &a.barColour);
        a.known = ViewNet().JoinerTeamVisible(1, 0, &a.knownAnswer);
        return a;
    };
    for (bool host : {false, true}) {
        Alone side(host);
        side.game->InstallBattleHooks();
        ReplicaExtras& extras = side.game->Services().Records().Extras();
        extras.Resize();
        extras.Soldier(1, 1)->colour = 0x7BEF;
        EXPECT_FALSE(ask().outline) << "no colour has come yet";
        extras.Soldier(1, 1)->colourSent = true;
        extras.Team(1, 0)->barColour = 9;
        extras.Team(1, 0)->known = 0;
        extras.Team(1, 1)->known = 1;
        const Answers a = ask();
        if (host) {
            EXPECT_FALSE(a.outline || a.bar || a.known);
            // The host's own view: a team is known while its contact row
            // names a nearest enemy team.
            BattleState state;
            BattleState* before = SetCurrentBattleState(&state);
            ASSERT_EQ(ResetContactGrid(), 1);
            EXPECT_FALSE(IsTeamKnownToLocalSide(1, 0)) << "a row with no nearest enemy";
            state.contact.sides[1].rows[0].nearest = 1;
            EXPECT_TRUE(IsTeamKnownToLocalSide(1, 0));
            SetCurrentBattleState(before);
        } else {
            EXPECT_TRUE(a.outline && a.bar && a.known);
            EXPECT_EQ(a.colour, 0x7BEF);
            EXPECT_EQ(a.barColour, 9);
            EXPECT_FALSE(a.knownAnswer);
            EXPECT_FALSE(IsTeamKnownToLocalSide(1, 0));
            EXPECT_TRUE(IsTeamKnownToLocalSide(1, 1));
        }
        side.game->RemoveBattleHooks();
        EXPECT_FALSE(ask().outline);
    }
    SetCurrentBattleUnits(previous);
}
