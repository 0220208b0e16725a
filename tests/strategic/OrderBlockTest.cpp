// The end-of-turn order block: its byte layout, the block a machine makes,
// the peer's block checked whole and applied (slot swap before the move, hold,
// support), a wait without a block, and two machines on copies of one save
// that swap their blocks through a fake network and stay equal turn by turn.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "StrategicFixture.h"
#include "state/StratMapSections.h"
#include "strategic/StrategicLinks.h"

namespace {

int16_t I16At(const OrderBlockBytes& b, int at) { return static_cast<int16_t>(b[at] | (b[at + 1] << 8)); }
int32_t I32At(const OrderBlockBytes& b, int at) {
    return static_cast<int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24));
}
void PutI32(OrderBlockBytes& b, int at, int32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<uint8_t>((static_cast<uint32_t>(v) >> (8 * k)) & 0xFF);
}

// Four maps in a row 0-1-2-3; side 0 holds 0 and 1 (home 0), side 1 holds 2
// and 3 (home 3). Side 0: a, b on map 1; side 1: c, d on map 2.
struct BlockFixture : StrategicFixture {
    int a = -1, b = -1, c = -1, d = -1;
    explicit BlockFixture(bool host = true) {
        gCampaignRules.days = 5;
        gCampaignRules.turnsPerDay = 2;
        gs->scenario.lastTurn = 9;
        context->network = true;
        context->host = host;
        context->joiner = !host;
        context->localSide = host ? 0 : 1;
        gs->campaign.params.localSide = host ? 0 : 1;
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

// A network that swaps the blocks of two maps: the first map's exchange
// takes the second's block (made on the spot, as the peer would have sent it)
// and keeps its own for the second; the host's table goes to the joiner.
class FakeExchange {
public:
    struct Side : StrategicNetwork {
        FakeExchange* owner = nullptr;
        bool first = false;
        bool ExchangeTurnOrders(OrderBlockBytes& block) override { return owner->Swap(first, block); }
        bool HandOverSharedRandomTable(int16_t table[kOrderBlockSharedNumbers], bool host) override {
            if (host) {
                std::copy(table, table + kOrderBlockSharedNumbers, owner->table);
                owner->hasTable = true;
                return false;
            }
            if (!owner->hasTable) return false;
            std::copy(owner->table, owner->table + kOrderBlockSharedNumbers, table);
            return true;
        }
    };
    Side firstSide, secondSide;
    class StrategicMap* second = nullptr;
    OrderBlockBytes kept{};
    int16_t table[kOrderBlockSharedNumbers] = {};
    bool hasTable = false;
    int exchanges = 0;
    FakeExchange() {
        firstSide.owner = secondSide.owner = this;
        firstSide.first = true;
    }
    bool Swap(bool first, OrderBlockBytes& block) {
        ++exchanges;
        if (first) {
            kept = block;
            block = second->MakeOrderBlock();
        } else {
            block = kept;
        }
        return true;
    }
};

// The nodes' fields that both machines share (all but the known values).
std::vector<int> SharedNodeFields(const class StrategicMap& m) {
    std::vector<int> out;
    for (const auto& n : m.Nodes()) {
        out.push_back(n->mapIndex);
        for (int i = 0; i < kNodeSlots; ++i)
            for (int v : {n->bg[i], int{n->moveTarget[i]}, int{n->entryDirection[i]}, int{n->entryKind[i]},
                          int{n->fought[i]}, int{n->slotFlags[i]}, int{n->zoneChoice[i]}, int{n->linkState[i]}})
                out.push_back(v);
        for (const PendingArrival& p : n->pendingArrival) {
            out.push_back(p.bg);
            out.push_back(p.fromMap);
        }
        for (int v : {int{n->owner}, int{n->home}, int{n->supply[0]}, int{n->supply[1]}, int{n->sight[0]},
                      int{n->sight[1]}, n->linkIndex})
            out.push_back(v);
    }
    return out;
}

// The map's strategic part as a save holds it (empty when it failed).
std::string WrittenPart(class StrategicMap& m) {
    char* data = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&data, &size);
    const bool written = m.Write(out);
    std::fclose(out);
    std::string part(data, size);
    std::free(data);
    return written ? part : std::string();
}

// The joiner's context beside the fixture's host: side 1, on `state`.
std::shared_ptr<FixedStrategicContext> JoinerContext(const BlockFixture& f, GameState* state) {
    auto context = std::make_shared<FixedStrategicContext>(*f.context);
    context->state = state;
    context->localSide = 1;
    context->host = false;
    context->joiner = true;
    return context;
}

}  // namespace

TEST(OrderBlock, PackAndUnpackAtTheirOffsets) {
    OrderBlockContents c;
    c.entries[0] = OrderBlockEntry{7, 1, 3, 255};
    c.entries[63] = OrderBlockEntry{2, 0, 1, 5};
    c.orders.airSupportBGs[0] = 12;
    c.orders.mortarSupportBGs[9] = 40;
    c.orders.navalSupportBGs[1] = 3;
    c.orders.airResupplyMaps[2] = 4;
    c.orders.airStrikeMaps[0] = 6;
    c.orders.bombardmentMaps[9] = 1;
    c.orders.airResupplyAllowance = 2;
    c.orders.airSupportAllowance = 3;
    c.orders.mortarAllowance = 0;
    c.orders.navalAllowance = 10;
    c.hasSharedNumbers = true;
    for (int k = 0; k < kOrderBlockSharedNumbers; ++k) c.sharedNumbers[k] = static_cast<int16_t>(500 - k);
    const OrderBlockBytes b = PackOrderBlock(c);
    struct Case {
        int at, size;
        int32_t value;
    } cases[] = {
        {0, 1, 7},      {1, 1, 0xFF},   {2, 2, 1},      {4, 4, 3},    {8, 1, 255},  {9, 1, 0xFF},  {11, 1, 0xFF},
        {12, 1, 0xFF},  {756, 1, 2},    {758, 2, 0},    {760, 4, 1},  {764, 1, 5},  {768, 4, 12},  {772, 4, -1},
        {808 + 36, 4, 40}, {848 + 4, 4, 3}, {888 + 2, 1, 4}, {898, 1, 6}, {908 + 9, 1, 1}, {918, 2, 500},
        {918 + 62, 2, 469}, {982, 1, 0xFF}, {983, 1, 0xFF}, {984, 4, 2}, {988, 4, 3}, {992, 4, 0}, {996, 4, 10},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.at);
        const int32_t got = k.size == 1 ? b[k.at] : k.size == 2 ? I16At(b, k.at) : I32At(b, k.at);
        EXPECT_EQ(got, k.value);
    }
    EXPECT_EQ(UnpackOrderBlock(b), c);

    // The joiner's block: the numbers' area stays 0xFF and unpacks as none.
    c.hasSharedNumbers = false;
    std::fill(std::begin(c.sharedNumbers), std::end(c.sharedNumbers), int16_t{0});
    const OrderBlockBytes j = PackOrderBlock(c);
    for (int at = 918; at < 984; ++at) EXPECT_EQ(j[at], 0xFF) << at;
    EXPECT_EQ(UnpackOrderBlock(j), c);
}

// Only the local side's BGs on a node get an entry; the host draws the next
// shared numbers into its block and takes them, the joiner sends none.
TEST(OrderBlock, TheBlockAMachineMakes) {
    BlockFixture f;
    f.map->BeginTurn();
    ASSERT_TRUE(f.map->OrderMove(f.a, 2)) << f.map->LastError();
    f.map->MarkBGState3(f.b);
    const OrderBlockContents host = UnpackOrderBlock(f.map->MakeOrderBlock());
    EXPECT_EQ(host.entries[f.a], (OrderBlockEntry{1, 0, 1, 2}));
    EXPECT_EQ(host.entries[f.b], (OrderBlockEntry{1, 1, 3, 255}));
    EXPECT_EQ(host.entries[f.c], OrderBlockEntry{});
    EXPECT_EQ(host.entries[f.d], OrderBlockEntry{});
    ASSERT_TRUE(host.hasSharedNumbers);
    for (int k = 0; k < kOrderBlockSharedNumbers; ++k) {
        EXPECT_EQ(f.map->SharedRandomTable()[k], host.sharedNumbers[k]);
        EXPECT_GE(host.sharedNumbers[k], 1);
        EXPECT_LE(host.sharedNumbers[k], 511);
    }
    EXPECT_EQ(f.map->SharedRandomIndex(), 0);
    EXPECT_EQ(host.orders.airSupportAllowance, f.map->Orders(0).airSupportAllowance);

    BlockFixture j(false);
    j.map->BeginTurn();
    const uint64_t draws = GameRandomDrawCount();
    const OrderBlockContents joiner = UnpackOrderBlock(j.map->MakeOrderBlock());
    EXPECT_EQ(GameRandomDrawCount(), draws);
    EXPECT_FALSE(joiner.hasSharedNumbers);
    EXPECT_EQ(joiner.entries[j.c], (OrderBlockEntry{2, 0, -1, 255}));
    EXPECT_EQ(joiner.entries[j.a], OrderBlockEntry{});
}

// The sender moved d from slot 1 to slot 0 and ordered it to map 3, and put
// c on hold: d is swapped into slot 0 before its move; c is reset and held.
// Support entries go through the same checks and allowances.
TEST(OrderBlock, PeerBlockAppliedSlotSwapBeforeTheMove) {
    BlockFixture f;  // the host, side 0
    f.map->BeginTurn();
    OrderBlockContents peer;
    peer.entries[f.d] = OrderBlockEntry{2, 0, 1, 3};
    peer.entries[f.c] = OrderBlockEntry{2, 1, 3, 255};
    peer.orders.airStrikeMaps[0] = 1;
    peer.hasSharedNumbers = false;
    const int32_t airBefore = f.map->Orders(1).airSupportAllowance;
    const std::vector<int16_t> table(f.map->SharedRandomTable(), f.map->SharedRandomTable() + kSharedRandomNumbers);
    ASSERT_TRUE(f.map->ApplyPeerOrderBlock(PackOrderBlock(peer)));
    const StrategicNode& n = f.NodeOf(2);
    EXPECT_EQ(n.bg[2], f.d);
    EXPECT_EQ(n.bg[3], f.c);
    EXPECT_EQ(n.moveTarget[2], 3);
    EXPECT_EQ(f.map->TurnState(f.d), 1);
    EXPECT_EQ(f.map->TurnState(f.c), 3);
    if (airBefore > 0) {
        EXPECT_TRUE(f.map->HasAirStrike(1, 1));
        EXPECT_EQ(f.map->Orders(1).airSupportAllowance, airBefore - 1);
    } else {
        EXPECT_FALSE(f.map->HasAirStrike(1, 1));
    }
    // The host's own table is not replaced by a joiner's block.
    EXPECT_EQ(std::vector<int16_t>(f.map->SharedRandomTable(), f.map->SharedRandomTable() + kSharedRandomNumbers),
              table);
}

// The joiner's garrison of map 3 stands in no slot (its screen shows it in
// the map's empty first slot): its naval/artillery order is taken on the
// garrison's own map, a naval map of side 1, as the joiner's screen gave it.
TEST(OrderBlock, PeerNavalOrderForAGarrisonInNoSlot) {
    struct KeepLayout {
        const StratMapLayout saved = gStratMapLayout;
        ~KeepLayout() { gStratMapLayout = saved; }
    } keep;
    gStratMapLayout.navalMaps[1] = {"3"};
    BlockFixture f;  // the host, side 0
    const int garrison = f.Garrison(1, 3);
    ASSERT_EQ(f.map->FindNodeOfBG(garrison), nullptr);
    f.map->Orders(1).navalAllowance = 2;
    OrderBlockContents peer;
    peer.orders.navalSupportBGs[0] = garrison;
    peer.hasSharedNumbers = false;
    ASSERT_TRUE(f.map->ApplyPeerOrderBlock(PackOrderBlock(peer)));
    EXPECT_EQ(f.map->Orders(1).navalSupportBGs[0], garrison);
    EXPECT_EQ(f.map->Orders(1).navalAllowance, 1);
}

// A block that fails any check is refused whole: nothing applied.
TEST(OrderBlock, PeerChecksRefuseTheWholeBlock) {
    BlockFixture f(false);  // the joiner, side 1: the peer is side 0
    f.map->BeginTurn();
    OrderBlockContents good;
    good.entries[f.a] = OrderBlockEntry{1, 0, 1, 0};
    good.hasSharedNumbers = true;
    for (int k = 0; k < kOrderBlockSharedNumbers; ++k) good.sharedNumbers[k] = static_cast<int16_t>(k + 1);
    struct Case {
        const char* what;
        void (*change)(OrderBlockContents&, const BlockFixture&);
    } cases[] = {
        {"an entry for the receiver's own BG", [](OrderBlockContents& c, const BlockFixture& x) { c.entries[x.c] = OrderBlockEntry{2, 0, 5, 255}; }},
        {"slot 2", [](OrderBlockContents& c, const BlockFixture& x) { c.entries[x.a].slot = 2; }},
        {"slot -1", [](OrderBlockContents& c, const BlockFixture& x) { c.entries[x.a].slot = -1; }},
        {"turn state 2", [](OrderBlockContents& c, const BlockFixture& x) { c.entries[x.a].turnState = 2; }},
        {"turn state 6", [](OrderBlockContents& c, const BlockFixture& x) { c.entries[x.a].turnState = 6; }},
        {"move target 4", [](OrderBlockContents& c, const BlockFixture& x) { c.entries[x.a].moveTarget = 4; }},
        {"entry map 4", [](OrderBlockContents& c, const BlockFixture& x) { c.entries[x.a].map = 4; }},
        {"air support for the receiver's BG", [](OrderBlockContents& c, const BlockFixture& x) { c.orders.airSupportBGs[3] = x.c; }},
        {"mortar support BG 64", [](OrderBlockContents& c, const BlockFixture&) { c.orders.mortarSupportBGs[0] = 64; }},
        {"naval support BG -2", [](OrderBlockContents& c, const BlockFixture&) { c.orders.navalSupportBGs[9] = -2; }},
        {"strike on map 4", [](OrderBlockContents& c, const BlockFixture&) { c.orders.airStrikeMaps[1] = 4; }},
        {"re-supply of map 200", [](OrderBlockContents& c, const BlockFixture&) { c.orders.airResupplyMaps[0] = 200; }},
        {"bombardment of map 4", [](OrderBlockContents& c, const BlockFixture&) { c.orders.bombardmentMaps[5] = 4; }},
        {"shared number 0", [](OrderBlockContents& c, const BlockFixture&) { c.sharedNumbers[7] = 0; }},
        {"shared number 512", [](OrderBlockContents& c, const BlockFixture&) { c.sharedNumbers[31] = 512; }},
        {"shared number -3", [](OrderBlockContents& c, const BlockFixture&) { c.sharedNumbers[0] = -3; }},
        {"no shared numbers from the host", [](OrderBlockContents& c, const BlockFixture&) { c.hasSharedNumbers = false; }},
    };
    const uint64_t before = StrategicStateHash(*f.map);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrderBlockContents bad = good;
        c.change(bad, f);
        EXPECT_FALSE(f.map->ApplyPeerOrderBlock(PackOrderBlock(bad)));
        EXPECT_EQ(StrategicStateHash(*f.map), before);
    }
    // A slot of the side that is empty here cannot be swapped into.
    {
        BlockFixture g(false);
        g.map->BeginTurn();
        g.NodeOf(1).RemoveBG(g.b);
        OrderBlockContents swap = good;
        swap.entries[g.a].slot = 1;
        const uint64_t was = StrategicStateHash(*g.map);
        EXPECT_FALSE(g.map->ApplyPeerOrderBlock(PackOrderBlock(swap)));
        EXPECT_EQ(StrategicStateHash(*g.map), was);
    }
    // The good block: a's move ordered, the host's numbers taken; an entry
    // for a BG on no node here is passed over.
    const int e = f.BG(0, 0);  // not placed
    good.entries[e] = OrderBlockEntry{0, 0, 1, 1};
    ASSERT_TRUE(f.map->ApplyPeerOrderBlock(PackOrderBlock(good)));
    EXPECT_EQ(f.NodeOf(1).moveTarget[0], 0);
    EXPECT_EQ(f.map->TurnState(f.a), 1);
    EXPECT_EQ(f.map->SharedRandomTable()[5], 6);
    EXPECT_EQ(f.map->FindNodeOfBG(e), nullptr);
}

// A wait that ends without a block: the end of the turn stops before its
// step 3 and the local block is not applied as the other side's.
TEST(OrderBlock, NoBlockStopsTheEndOfTurn) {
    struct LostLink : StrategicNetwork {
        bool ExchangeTurnOrders(OrderBlockBytes&) override { return false; }
    } lost;
    struct Refusing : StrategicNetwork {
        bool ExchangeTurnOrders(OrderBlockBytes& block) override {
            PutI32(block, 768, 0);  // air support for side 0's BG 0: the receiver's own
            return true;
        }
    } refusing;
    for (StrategicNetwork* net : {static_cast<StrategicNetwork*>(&lost), static_cast<StrategicNetwork*>(&refusing)}) {
        BlockFixture f;
        f.map->SetNetwork(net);
        f.map->BeginTurn();
        ASSERT_TRUE(f.map->OrderMove(f.a, 2));
        f.map->SetTurnValue(f.a, 4);
        EXPECT_FALSE(f.map->EndTurn());
        EXPECT_TRUE(f.map->EndOfTurnFlag());
        EXPECT_EQ(f.map->TurnValue(f.a), 4);  // step 3 not reached
        EXPECT_EQ(f.NodeOf(1).bg[0], f.a);    // nobody moved
        EXPECT_EQ(f.map->TurnState(f.c), -1);
        EXPECT_EQ(f.map->PendingCount(), 0);
    }
}

// Two machines on copies of one save, the host playing side 0 and the joiner
// side 1, each with a generator of its own; a fake network swaps their
// blocks. After every end of turn both hold the same state.
TEST(OrderBlock, TwoMachinesStayEqual) {
    BlockFixture f;  // its map becomes the host's
    f.map->BeginTurn();
    std::string part = WrittenPart(*f.map);
    ASSERT_FALSE(part.empty());
    auto joinerState = std::make_unique<GameState>();
    *joinerState = *f.gs;
    class StrategicMap joiner(JoinerContext(f, joinerState.get()));
    joiner.SetZoneReader(f.ZoneReader());
    FakeExchange net;
    net.second = &joiner;
    f.map->SetNetwork(&net.firstSide);
    joiner.SetNetwork(&net.secondSide);

    int32_t seeds[2] = {5, 5};
    auto onMachine = [&](int k, auto step) {
        SetRandomSeed(seeds[k]);
        step();
        seeds[k] = GetRandomSeed();
    };
    auto load = [&](class StrategicMap& m, GameState* gs) {
        FILE* in = fmemopen(part.data(), part.size(), "rb");
        ASSERT_TRUE(m.NewCampaign(gs));
        ASSERT_TRUE(m.Read(in, 20121104, gs));
        std::fclose(in);
    };
    onMachine(0, [&] { load(*f.map, f.gs.get()); });
    onMachine(1, [&] { load(joiner, joinerState.get()); });
    ASSERT_TRUE(net.hasTable);
    EXPECT_EQ(std::vector<int16_t>(joiner.SharedRandomTable(), joiner.SharedRandomTable() + 32),
              std::vector<int16_t>(f.map->SharedRandomTable(), f.map->SharedRandomTable() + 32));

    // Scripted orders by turn: side 0 from the host, side 1 from the joiner.
    struct Orders {
        int hostBG, hostTarget, joinerBG, joinerTarget;
        bool hostHold, joinerWithdraw;
    };
    const Orders script[] = {
        {f.a, 0, f.d, 3, false, false},
        {f.b, 2, f.c, 3, false, false},
        {f.a, 1, f.d, 2, true, false},
        {-1, 0, f.c, 2, false, true},
    };
    int turn = 0;
    for (const Orders& o : script) {
        SCOPED_TRACE(turn++);
        onMachine(0, [&] { f.map->BeginTurn(); });
        onMachine(1, [&] { joiner.BeginTurn(); });
        onMachine(0, [&] {
            if (o.hostBG >= 0 && f.map->FindNodeOfBG(o.hostBG)) {
                if (o.hostHold)
                    f.map->MarkBGState3(o.hostBG);
                else
                    f.map->OrderMove(o.hostBG, o.hostTarget);
            }
            f.map->SetLastError(-1);
        });
        onMachine(1, [&] {
            if (joiner.FindNodeOfBG(o.joinerBG)) {
                if (o.joinerWithdraw)
                    joiner.OrderWithdraw(o.joinerBG);
                else
                    joiner.OrderMove(o.joinerBG, o.joinerTarget);
            }
            joiner.SetLastError(-1);
        });
        onMachine(0, [&] { EXPECT_TRUE(f.map->EndTurn()); });
        onMachine(1, [&] { EXPECT_TRUE(joiner.EndTurn()); });
        // Every group but the nodes' hashes equal; the nodes equal but for
        // the known values, which are each player's own view of the enemy.
        const std::vector<StrategicHashGroup> host = StrategicStateHashGroups(*f.map);
        const std::vector<StrategicHashGroup> other = StrategicStateHashGroups(joiner);
        ASSERT_EQ(host.size(), other.size());
        for (size_t g = 0; g < host.size(); ++g)
            if (std::string(host[g].name) != "nodes") EXPECT_EQ(host[g].hash, other[g].hash) << host[g].name;
        EXPECT_EQ(SharedNodeFields(*f.map), SharedNodeFields(joiner));
        // The advance: the host's calendar, then its data on the joiner.
        onMachine(0, [&] { f.map->AdvanceTurn(f.gs.get()); });
        *joinerState = *f.gs;
        onMachine(1, [&] { joiner.AdvanceTurn(joinerState.get()); });
    }
    EXPECT_EQ(net.exchanges, 8);
}

// The joiner continues a turn on the host's save, taken after the host's
// advance: its own advance marks the turn advanced and leaves the nodes as
// the host's upkeep left them. A bridge under repair (on a map of the side
// that repairs it) takes one step a turn on both machines, not two on the
// joiner.
TEST(OrderBlock, TheJoinersAdvanceOnTheHostsSaveLeavesTheNodesUpkeepAlone) {
    BlockFixture f;
    StrategicNode* node = f.map->FindNodeOfMap(0);
    ASSERT_NE(node, nullptr);
    // The campaign data's bridge of map 0 (each machine's map makes its own).
    const auto addBridge = [](StrategicNode& n) {
        n.bridge = std::make_unique<StrategicBridge>();
        StrategicBridgeInit(n.bridge.get());
        n.bridge->map = 0;
        n.bridge->zones[0] = 0;
        n.bridge->holder = 1;  // side 0, which owns the map, repairs it
        n.bridge->repairTime = 10;
    };
    addBridge(*node);
    node->bridge->flags = kBridgeUnderRepair;
    f.map->BeginTurn();
    ASSERT_TRUE(f.map->AdvanceTurn(f.gs.get()));
    ASSERT_EQ(node->bridge->progress, 1);
    ASSERT_EQ(node->bridge->flags, kBridgeUnderRepair);
    // The host's save, loaded by the joiner with the host's game state.
    std::string part = WrittenPart(*f.map);
    ASSERT_FALSE(part.empty());
    auto joinerState = std::make_unique<GameState>();
    *joinerState = *f.gs;
    class StrategicMap joiner(JoinerContext(f, joinerState.get()));
    joiner.SetZoneReader(f.ZoneReader());
    FILE* in = fmemopen(part.data(), part.size(), "rb");
    ASSERT_TRUE(joiner.NewCampaign(joinerState.get()));
    ASSERT_NE(joiner.FindNodeOfMap(0), nullptr);
    addBridge(*joiner.FindNodeOfMap(0));
    ASSERT_TRUE(joiner.Read(in, 20121104, joinerState.get()));
    std::fclose(in);
    ASSERT_EQ(joiner.FindNodeOfMap(0)->bridge->progress, 1);
    const std::vector<int> loaded = SharedNodeFields(joiner);
    ASSERT_TRUE(joiner.AdvanceTurn(joinerState.get()));
    EXPECT_TRUE(joiner.AdvancedFlag());
    const StrategicNode* joinerNode = joiner.FindNodeOfMap(0);
    ASSERT_NE(joinerNode, nullptr);
    ASSERT_NE(joinerNode->bridge, nullptr);
    EXPECT_EQ(joinerNode->bridge->progress, 1);
    EXPECT_EQ(joinerNode->bridge->flags, kBridgeUnderRepair);
    EXPECT_EQ(SharedNodeFields(joiner), loaded);
    EXPECT_EQ(joiner.TurnOfDay(), f.map->TurnOfDay());
}
