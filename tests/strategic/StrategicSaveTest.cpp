// The strategic part of a saved game on small fixtures: its layout, the
// round trip before the after-load rules, the refused stamp, truncations,
// values out of range, presence bytes that do not match the rebuilt nodes,
// the opponent's memory, the after-load rules and the staged read.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "StrategicFixture.h"

namespace {

std::string PartBytes(class StrategicMap& m) {
    char* data = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&data, &size);
    EXPECT_TRUE(m.Write(f));
    std::fclose(f);
    std::string out(data, size);
    std::free(data);
    return out;
}

// Reads `bytes` with the given reader; `consumed` the bytes it took.
template <typename ReadFn>
bool ReadBytes(const std::string& bytes, long* consumed, ReadFn read) {
    std::string copy = bytes;
    FILE* f = copy.empty() ? std::tmpfile() : fmemopen(copy.data(), copy.size(), "rb");
    const bool ok = read(f);
    if (consumed) *consumed = std::ftell(f);
    std::fclose(f);
    return ok;
}

void PutI32(std::string& b, size_t at, int32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * k)) & 0xFF);
}
int32_t I32At(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<uint8_t>(b[at + k]);
    return static_cast<int32_t>(v);
}

// Three maps: 0 (side 0's home, a bridge), 1 (side 1's home), 2 (side 0's),
// 0-1 and 1-2 joined, a conditional link between 0 and 2; two BGs of side 0
// on map 0, one of side 1 on map 1.
struct SaveFixture : StrategicFixture {
    int a = -1, b = -1, c = -1, garrison = -1;
    SaveFixture() {
        gCampaignRules.days = 3;
        gCampaignRules.turnsPerDay = 2;
        gs->scenario.lastTurn = 5;
        gCampaignRules.bridges[0].map = 0;
        gCampaignRules.bridges[0].flags = 3;
        gCampaignRules.bridges[0].timer = 300;
        gCampaignRules.conditionalLinkCount = 1;
        gCampaignRules.conditionalLinks[0].type = 1;
        gCampaignRules.conditionalLinks[0].mapA = 2;
        gCampaignRules.conditionalLinks[0].mapB = 0;
        Node(0, 0, 0).Node(1, 1, 1).Node(2, 0).Connect(0, 1).Connect(1, 2);
        a = BG(0, 0);
        b = BG(0, 1);
        c = BG(1, 0);
        garrison = Garrison(1, 1);
        EXPECT_TRUE(Build());
        Place(a, 0);
        Place(b, 0);
        Place(c, 1);
    }
};

// Where each node record starts (bridge on node 0, link owned by node 0).
constexpr size_t kNodes = 1554;
constexpr size_t kNode1 = kNodes + 73;
constexpr size_t kNode2 = kNode1 + 63;
constexpr size_t kMemory = kNode2 + 63;

}  // namespace

TEST(StrategicSave, LayoutOfThePart) {
    SaveFixture f;
    f.map->BeginTurn();
    ASSERT_TRUE(f.map->OrderMove(f.a, 1));
    f.map->Opponent()->memory[5] = EnemyMemory{1, 2, 4};
    const std::string part = PartBytes(*f.map);
    // Nodes of 73 (bridge and the link it owns), 63 (none) and 63 (the link's
    // higher map), then the opponent's memory.
    ASSERT_EQ(part.size(), kMemory + 768);
    struct Case {
        size_t at;
        int32_t value;
        bool byte;
    } cases[] = {
        {0, f.map->Orders(0).airSupportAllowance, false},
        {132, f.map->Orders(0).airResupplyAllowance, false},
        {166, f.map->Orders(1).airSupportAllowance, false},
        {348, f.map->SideCounter(0), false},
        {612, 0, false},                                 // turn of day
        {616, 1, true},                                  // turn done
        {617 + static_cast<size_t>(f.a), 0, true},       // rest flag cleared by the move
        {681 + 4 * static_cast<size_t>(f.a), 1, false},  // turn state: move
        {937, 1, true},                                  // turn opened
        {938, -1, false},                                // turn values
        {1194, -1, false},                               // pending
        {1550, 255, true},                               // current battle map
        {kNodes, f.a, false},                            // map 0, side 0 slot 0
        {kNodes + 4, f.b, false},
        {kNodes + 8, -1, false},
        {kNodes + 16, 1, true},                          // move target of slot 0
        {kNodes + 60, 0, true},                          // owner
        {kNodes + 61, 1, true},                          // bridge present
        {kNodes + 62, f.NodeOf(0).bridge->flags, false}, // flags (2 bytes), timer
        {kNodes + 70, 1, true},                          // link present (0 < 2)
        {kNode1, -1, false},                             // side 0's slots of map 1 are empty
        {kNode1 + 8, f.c, false},                        // side 1 slot 0
        {kNode1 + 61, 0, true},
        {kNode1 + 62, 0, true},
        {kNode2 + 62, 0, true},                          // map 2's link byte: the link is map 0's
        {kMemory + 5 * 12, 1, false},
        {kMemory + 5 * 12 + 8, 4, false},
        {kMemory, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        if (c.byte)
            EXPECT_EQ(static_cast<uint8_t>(part[c.at]), c.value);
        else if (c.at == kNodes + 62)
            EXPECT_EQ(I32At(part, c.at) & 0xFFFF, c.value);
        else
            EXPECT_EQ(I32At(part, c.at), c.value);
    }
    EXPECT_EQ(I32At(part, kNodes + 64), f.NodeOf(0).bridge->timer);

    // A network game has no opponent and no memory.
    f.context->network = true;
    ASSERT_TRUE(f.map->NewCampaign(f.gs.get()));
    EXPECT_EQ(f.map->Opponent(), nullptr);
    EXPECT_EQ(PartBytes(*f.map).size(), kMemory);
}

TEST(StrategicSave, ReadAndWrittenAgainBeforeTheAfterLoadRules) {
    SaveFixture f;
    f.map->BeginTurn();
    ASSERT_TRUE(f.map->OrderMove(f.a, 1));
    f.map->MarkBGState3(f.c);
    ASSERT_TRUE(f.map->OrderAirStrike(0, 1) || f.map->LastError() == 12);
    f.map->Opponent()->memory[1] = EnemyMemory{0, 0, 2};
    f.map->EndTurn();  // mid-turn: a battle is due on map 1
    ASSERT_EQ(f.map->PendingCount(), 1);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "mid-turn" : "after an advance");
        const std::string part = PartBytes(*f.map);
        ASSERT_TRUE(f.map->NewCampaign(f.gs.get()));
        ASSERT_TRUE(ReadBytes(part, nullptr, [&](FILE* in) {
            return f.map->ReadSavedPart(in, 20121104, f.gs.get());
        }));
        EXPECT_EQ(PartBytes(*f.map), part);
        EXPECT_EQ(f.map->Opponent()->memory[1], (EnemyMemory{0, 0, 2}));
        if (round == 0) {
            f.map->ApplyAfterLoadRules(f.gs.get());
            EXPECT_EQ(f.map->PendingCount(), 1);
            f.map->AdvanceTurn(f.gs.get());
        }
    }
}

TEST(StrategicSave, OlderStampRefusedWithNothingRead) {
    SaveFixture f;
    f.map->BeginTurn();
    const std::string part = PartBytes(*f.map);
    const uint64_t before = StrategicStateHash(*f.map);
    long consumed = -1;
    EXPECT_FALSE(ReadBytes(part, &consumed, [&](FILE* in) { return f.map->Read(in, 20121103, f.gs.get()); }));
    EXPECT_EQ(consumed, 0);
    EXPECT_EQ(StrategicStateHash(*f.map), before);
    EXPECT_TRUE(ReadBytes(part, &consumed, [&](FILE* in) { return f.map->Read(in, 20121104, f.gs.get()); }));
    EXPECT_EQ(consumed, static_cast<long>(part.size()));
}

// Cut at every section boundary and inside the variable parts: refused, the
// map unchanged; cut exactly where the opponent's memory starts: all -1.
TEST(StrategicSave, TruncationsRefused) {
    SaveFixture f;
    f.map->BeginTurn();
    f.map->Opponent()->memory[0] = EnemyMemory{1, 1, 1};
    const std::string part = PartBytes(*f.map);
    const uint64_t before = StrategicStateHash(*f.map);
    const size_t cuts[] = {0,    4,    166,  332,  348,  356,  612,  616,  617,  681,        937,
                           938,  1194, 1450, 1550, 1551, 1552, 1553, kNodes, kNodes + 61, kNodes + 62,
                           kNodes + 66, kNodes + 70, kNodes + 71, kNode1, kNode2, kNode2 + 62, kMemory + 1,
                           kMemory + 400, part.size() - 1};
    for (size_t cut : cuts) {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(ReadBytes(part.substr(0, cut), nullptr, [&](FILE* in) { return f.map->Read(in, 20121104, f.gs.get()); }));
        EXPECT_EQ(StrategicStateHash(*f.map), before);
    }
    ASSERT_TRUE(ReadBytes(part.substr(0, kMemory), nullptr, [&](FILE* in) { return f.map->Read(in, 20121104, f.gs.get()); }));
    EXPECT_EQ(f.map->Opponent()->memory[0], EnemyMemory{});
}

// A game saved in single play, read by the map of a network game (no
// opponent): the memory is checked as in single play, then dropped; the
// part ends behind it and is written again without it.
TEST(StrategicSave, SinglePlayMemoryReadPastInANetworkGame) {
    SaveFixture f;
    f.map->BeginTurn();
    f.map->Opponent()->memory[3] = EnemyMemory{1, 2, 5};
    const std::string part = PartBytes(*f.map);
    ASSERT_EQ(part.size(), kMemory + 768);
    f.context->network = true;
    ASSERT_TRUE(f.map->NewCampaign(f.gs.get()));
    ASSERT_EQ(f.map->Opponent(), nullptr);
    std::string badKind = part;
    PutI32(badKind, kMemory + 3 * 12 + 8, 8);
    struct Case {
        const char* what;
        std::string bytes;
        bool read;
        long consumed;
    } cases[] = {
        {"the whole single-play part", part, true, static_cast<long>(kMemory + 768)},
        {"a network game's part", part.substr(0, kMemory), true, static_cast<long>(kMemory)},
        {"the memory cut short", part.substr(0, kMemory + 400), false, -1},
        {"a memory kind 8", badKind, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(f.map->NewCampaign(f.gs.get()));
        long consumed = -1;
        EXPECT_EQ(ReadBytes(c.bytes, &consumed, [&](FILE* in) { return f.map->Read(in, 20121104, f.gs.get()); }), c.read);
        if (!c.read) continue;
        EXPECT_EQ(consumed, c.consumed);
        EXPECT_EQ(f.map->Opponent(), nullptr);
        const std::string again = PartBytes(*f.map);
        EXPECT_EQ(again, part.substr(0, kMemory));
    }
}

// Every value is checked before it is stored: one bad value refuses the part
// and changes nothing.
TEST(StrategicSave, ValuesOutOfRangeRefused) {
    SaveFixture f;
    f.map->BeginTurn();
    const std::string part = PartBytes(*f.map);
    const uint64_t before = StrategicStateHash(*f.map);
    const int mobile = f.c + 1;
    ASSERT_EQ(f.garrison, 3);
    struct Case {
        const char* what;
        size_t at;
        int32_t value;
        bool byte;
    } cases[] = {
        {"air support allowance 11", 0, 11, false},
        {"allowance -2", 44, -2, false},
        {"air support BG of the other side", 4, f.c, false},
        {"mortar BG beyond the list", 48, 9, false},
        {"re-supply map = map count", 136, 3, true},
        {"day value 11", 332, 11, false},
        {"day value -1", 344, -1, false},
        {"fought map 3", 356, 3, false},
        {"turn done 2", 616, 2, true},
        {"rest flag 2", 617, 2, true},
        {"turn state 2", 681, 2, false},
        {"turn state 6", 681 + 4, 6, false},
        {"turn opened 2", 937, 2, true},
        {"turn value 7", 938, 7, false},
        {"turn value -2", 938, -2, false},
        {"pending map 3", 1194, 3, false},
        {"current battle map 3", 1550, 3, true},
        {"night turn 2", 1551, 2, true},
        {"link permission 2", 1552, 2, true},
        {"BG of side 1 in side 0's slot", kNodes, f.c, false},
        {"the same BG twice", kNode1 + 12, f.c, false},
        {"a static BG", kNode1 + 12, f.garrison, false},
        {"a BG beyond the list", kNode1 + 12, mobile + 5, false},
        {"BG -2", kNode2, -2, false},
        {"move target 3", kNodes + 17, 3, true},
        {"entry direction 252", kNodes + 20, 252, true},
        {"entry kind 4", kNodes + 24, 4, false},
        {"entry kind -1", kNodes + 26, 0xFFFF, false},
        {"fought flag 2", kNodes + 48, 2, true},
        {"slot flags 8", kNodes + 52, 8, true},
        {"zone choice 16", kNodes + 56, 16, true},
        {"zone choice 252", kNodes + 57, 252, true},
        {"owner 3", kNodes + 60, 3, true},
        {"bridge present 2", kNodes + 61, 2, true},
        {"link present 2", kNodes + 70, 2, true},
        {"memory kind 8", kMemory + 8, 8, false},
        {"memory kind -2", kMemory + 20, -2, false},
        // Values the turn adds to, bounded far from overflow; the turn of
        // the day within the campaign's day.
        {"side counter 2^30 + 1", 348, (1 << 30) + 1, false},
        {"side counter -2^30 - 1", 352, -(1 << 30) - 1, false},
        {"turn of day -1", 612, -1, false},
        {"turn of day 100", 612, 100, false},
        {"bridge timer 2^30 + 1", kNodes + 64, (1 << 30) + 1, false},
        {"bridge progress -1", kNodes + 68, 0xFFFF, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bad = part;
        if (c.byte) {
            bad[c.at] = static_cast<char>(c.value);
        } else if (c.value == 0xFFFF) {
            bad[c.at] = bad[c.at + 1] = static_cast<char>(0xFF);
        } else {
            PutI32(bad, c.at, c.value);
        }
        EXPECT_FALSE(ReadBytes(bad, nullptr, [&](FILE* in) { return f.map->Read(in, 20121104, f.gs.get()); }));
        EXPECT_EQ(StrategicStateHash(*f.map), before);
    }
    // The pending and fought lists are packed: maps first, each once.
    for (size_t list : {size_t{356}, size_t{1194}}) {
        std::string gap = part;
        PutI32(gap, list, -1);
        PutI32(gap, list + 4, 0);
        EXPECT_FALSE(ReadBytes(gap, nullptr, [&](FILE* in) { return f.map->Read(in, 20121104, f.gs.get()); }))
            << "a map after the end at " << list;
        std::string twice = part;
        PutI32(twice, list, 1);
        PutI32(twice, list + 4, 1);
        EXPECT_FALSE(ReadBytes(twice, nullptr, [&](FILE* in) { return f.map->Read(in, 20121104, f.gs.get()); }))
            << "a map twice at " << list;
        EXPECT_EQ(StrategicStateHash(*f.map), before);
    }
    // Slots packed: side 0's slot 1 of map 2 filled while slot 0 is empty.
    std::string unpacked = part;
    PutI32(unpacked, kNodes + 4, -1);
    PutI32(unpacked, kNode2 + 4, f.b);
    EXPECT_FALSE(ReadBytes(unpacked, nullptr, [&](FILE* in) { return f.map->Read(in, 20121104, f.gs.get()); }));
    PutI32(unpacked, kNode2, f.b);
    PutI32(unpacked, kNode2 + 4, -1);
    EXPECT_TRUE(ReadBytes(unpacked, nullptr, [&](FILE* in) { return f.map->ReadSavedPart(in, 20121104, f.gs.get()); }));
    EXPECT_EQ(f.NodeOf(2).bg[0], f.b);
    ASSERT_TRUE(ReadBytes(part, nullptr, [&](FILE* in) { return f.map->ReadSavedPart(in, 20121104, f.gs.get()); }));

    // The accepted edges: entry directions 254 and 251, zone choices 251 and
    // 254, owner 2, allowance -1 and 10, turn value 6.
    std::string edge = part;
    edge[kNodes + 20] = static_cast<char>(254);
    edge[kNodes + 21] = static_cast<char>(251);
    edge[kNodes + 56] = static_cast<char>(251);
    edge[kNodes + 57] = static_cast<char>(254);
    edge[kNodes + 60] = 2;
    PutI32(edge, 0, 10);
    PutI32(edge, 44, -1);
    PutI32(edge, 938, 6);
    EXPECT_TRUE(ReadBytes(edge, nullptr, [&](FILE* in) { return f.map->Read(in, 20121104, f.gs.get()); }));
    EXPECT_EQ(f.map->Orders(0).airSupportAllowance, 10);
    EXPECT_EQ(f.map->TurnValue(0), 6);
    EXPECT_EQ(f.NodeOf(0).owner, 2);
}

// A part saved where node 0 had a bridge and owned the link, read where it
// has neither: the state bytes are consumed and not applied; the rest stays
// in step.
TEST(StrategicSave, PresenceMismatchStaysInStep) {
    SaveFixture f;
    f.map->BeginTurn();
    ASSERT_TRUE(f.map->OrderMove(f.c, 2));
    std::string part = PartBytes(*f.map);
    PutI32(part, kNodes + 64, 77);  // the bridge's timer
    part[kNodes + 71] = 5;           // the link's crossing mark
    f.NodeOf(0).bridge.reset();
    f.NodeOf(0).linkIndex = -1;
    ASSERT_TRUE(ReadBytes(part, nullptr, [&](FILE* in) { return f.map->ReadSavedPart(in, 20121104, f.gs.get()); }));
    EXPECT_EQ(f.NodeOf(1).bg[2], f.c);
    EXPECT_EQ(f.NodeOf(1).moveTarget[2], 2);
    EXPECT_EQ(f.map->LinkAt(0)->state, 0);
    // The record now written has no state bytes for node 0.
    EXPECT_EQ(PartBytes(*f.map).size(), part.size() - 10);

    // Where the node has them, they are taken.
    SaveFixture g;
    ASSERT_TRUE(ReadBytes(part, nullptr, [&](FILE* in) { return g.map->ReadSavedPart(in, 20121104, g.gs.get()); }));
    EXPECT_EQ(g.NodeOf(0).bridge->timer, 77);
    EXPECT_EQ(g.map->LinkAt(0)->state, 5);
}

// After a load: current battle map 255 in single play and on the host, kept
// on a joiner; the pending count from the list; a slot without zone choice
// may deploy anywhere.
TEST(StrategicSave, AfterLoadRules) {
    struct Case {
        bool network, joiner;
        int battleMap;
    } cases[] = {{false, false, 255}, {true, false, 255}, {true, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.joiner ? "joiner" : c.network ? "host" : "single play");
        SaveFixture f;
        f.context->network = c.network;
        f.context->host = c.network && !c.joiner;
        f.context->joiner = c.joiner;
        ASSERT_TRUE(f.map->NewCampaign(f.gs.get()));
        f.Place(f.a, 0);
        f.Place(f.c, 1);
        f.map->BeginTurn();
        std::string part = PartBytes(*f.map);
        part[1550] = 1;          // saved during the battle on map 1
        PutI32(part, 1194, 1);   // pending: map 1
        PutI32(part, 1198, 2);   // and map 2
        part[kNode1 + 56 + 2] = static_cast<char>(255);  // side 1 slot 0: no zone choice
        part[kNode1 + 52 + 2] = 0;
        ASSERT_TRUE(ReadBytes(part, nullptr, [&](FILE* in) { return f.map->Read(in, 20121104, f.gs.get()); }));
        EXPECT_EQ(f.map->CurrentBattleMap(), c.battleMap);
        EXPECT_EQ(f.map->PendingCount(), 2);
        EXPECT_EQ(f.NodeOf(1).slotFlags[2] & kSlotDeployAnywhere, kSlotDeployAnywhere);
    }
}

// The staged read: a fresh map holds the part until its state is adopted;
// the adopt keeps the map's identity, observer and turn flags; a refused part
// or a discard leaves the map as it was.
TEST(StrategicSave, StagedReadAdoptAndDiscard) {
    SaveFixture f;
    f.map->BeginTurn();
    ASSERT_TRUE(f.map->OrderMove(f.a, 1));
    const std::string part = PartBytes(*f.map);
    f.map->EndTurn();
    f.map->AdvanceTurn(f.gs.get());
    ASSERT_TRUE(f.map->AdvancedFlag());
    const uint64_t running = StrategicStateHash(*f.map);
    class StrategicMap* identity = f.map.get();

    // Refused: nothing staged, nothing changed.
    std::string bad = part;
    bad[616] = 9;
    EXPECT_FALSE(ReadBytes(bad, nullptr, [&](FILE* in) { return f.map->ReadStaged(in, 20121104, f.gs.get()); }));
    EXPECT_FALSE(f.map->HasStagedPart());
    EXPECT_EQ(StrategicStateHash(*f.map), running);

    // Staged and discarded.
    GameState other;
    ASSERT_TRUE(ReadBytes(part, nullptr, [&](FILE* in) { return f.map->ReadStaged(in, 20121104, f.gs.get()); }));
    EXPECT_TRUE(f.map->HasStagedPart());
    EXPECT_EQ(StrategicStateHash(*f.map), running);
    f.map->AdoptStaged(&other);  // not the state it was read for
    EXPECT_TRUE(f.map->HasStagedPart());
    f.map->DiscardStaged(f.gs.get());
    EXPECT_FALSE(f.map->HasStagedPart());
    EXPECT_EQ(StrategicStateHash(*f.map), running);

    // Staged and adopted.
    ASSERT_TRUE(ReadBytes(part, nullptr, [&](FILE* in) { return f.map->ReadStaged(in, 20121104, f.gs.get()); }));
    f.map->AdoptStaged(f.gs.get());
    EXPECT_FALSE(f.map->HasStagedPart());
    EXPECT_EQ(f.map.get(), identity);
    EXPECT_EQ(f.map->Observer(), &f.observer);
    EXPECT_TRUE(f.map->AdvancedFlag());  // the flags outlive the load
    EXPECT_TRUE(f.map->EndOfTurnFlag());
    EXPECT_EQ(f.map->TurnState(f.a), 1);
    EXPECT_EQ(f.NodeOf(0).moveTarget[0], 1);
    EXPECT_EQ(&f.NodeOf(0).Map(), identity);
    f.map->BeginTurn();
    EXPECT_FALSE(f.map->AdvancedFlag());
    f.map->EndTurn();  // the adopted nodes work on this map
    EXPECT_EQ(f.map->PendingCount(), 1);
}
