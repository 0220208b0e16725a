/*
 * Checks how the host's unit records reach the joiner: in full, as field deltas, or packed in
 * bundles. Tests change units under a UnitsScope on the host's set, call the host's Replication()
 * to queue or send, then either read the raw blocks with TakeBlocks or let JoinerReceives apply
 * them and compare the two hashes. Bundled messages stay with the host until FlushBundle, so tests
 * flush before they look. The host's cached images carry over from one send to the next, which
 * makes the order of sends and diffs part of what is tested.
 */
#include "net/Replication.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "NetRecordsFixture.h"

using netfixture::NetPair;
using netfixture::UnitsScope;

namespace {

// The blocks the host sent and the joiner has not taken yet, whole.
std::vector<std::vector<uint8_t>> TakeBlocks(NetPair& p) {
    // Taking a block removes it from what the joiner will receive. A test that also wants the
    // joiner to apply it has to put it back with Deliver before JoinerReceives. The loop ends at
    // the first result that is not a message.
    std::vector<std::vector<uint8_t>> out;
    std::vector<uint8_t> buffer(4096);
    for (;;) {
        const GameDataResult got = p.joinerTransport.ReceiveGameData(buffer.data(), buffer.size());
        if (got.status != GameDataStatus::Message) break;
        out.emplace_back(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got.size));
    }
    return out;
}
// Reads the first four bytes, so the block must hold at least that many. It works on an outer
// block and on a message cut out of a bundle, as both begin with a little-endian type.
uint32_t TypeOf(const std::vector<uint8_t>& block) { return static_cast<uint32_t>(WireLoad(block.data(), 4, WireOrder::Little)); }

// A linked pair after the full push, the joiner up to date, in battle with
// both players begun.
struct Running {
    // The phase is set on both machines only after the push has been received. Passing false
    // leaves them in deployment, yet both players still count as begun, so a test of deployment
    // depends on the phase alone.
    Running(bool battlePhase = true) {
        p.Push();
        p.JoinerReceives();
        p.hostEffects.battlePhase = battlePhase;
        p.joinerEffects.battlePhase = battlePhase;
        p.hostSession.SetLocalBegan(true);
        p.hostSession.SetPeerBegan(true);
        // Once the peer has begun, the teams' order values come from the
        // command layer: one comparison of every team brings the joiner up to
        // date with them.
        {
            // SoldierAt, TeamAt and VehicleAt reach the units of the scope in force. This one ends
            // before JoinerReceives, so the joiner does not work while the host's units are
            // selected.
            UnitsScope scope(p.hostUnits);
            for (int side = 0; side < 2; ++side) {
                for (int i = 0; i < TeamSlotCount(side); ++i) p.host.Replication().SendTeamChange(side, i);
            }
            p.host.Replication().FlushBundle();
        }
        // Empties the line as well as updating the joiner: a later TakeBlocks then returns only
        // what the test itself caused.
        p.JoinerReceives();
    }
    NetPair p;
};

TEST(Replication, PushSendsTheGoldenSequenceOfTypes) {
    NetPair p;
    p.Push();
    std::vector<uint32_t> types;
    for (const auto& b : TakeBlocks(p)) types.push_back(TypeOf(b));
    // Reset; soldiers 4 + 3; team slots 3 + 2; vehicles 1 + 1; weapons 3;
    // the status, the start morale, the acknowledge.
    const std::vector<uint32_t> expected = {3, 2, 2, 2, 2, 2, 2, 2, 6, 6, 6, 6, 6, 8, 8, 9, 9, 9, 15, 15, 4};
    // The types are plain numbers and not the HM_ names, so renumbering a message fails here. No
    // bundle type appears, since this push runs before the battle and each record is a block of
    // its own.
    EXPECT_EQ(types, expected);
    EXPECT_NE(p.hostSession.Peer().flags & kPeerStatePushed, 0u);
    EXPECT_TRUE(p.hostSession.WorldResetSent());
}

TEST(Replication, DeltasKeepTheJoinerEqualToTheCacheOverRandomChanges) {
    Running r;
    NetPair& p = r.p;
    // A fixed seed gives the same changes on every run, so the round number in a failure is enough
    // to reproduce it.
    std::mt19937 rng(44);
    for (int round = 0; round < 300; ++round) {
        {
            UnitsScope scope(p.hostUnits);
            BattleSoldier& s = SoldierAt(0, 1);
            BattleTeam& t = TeamAt(1, 0);
            switch (rng() % 12) {
                case 0: s.tile = static_cast<int16_t>(rng() % 400); break;
                case 1: s.health = static_cast<uint8_t>(1 + rng() % 4); break;
                case 2: s.slots[0].code = static_cast<int32_t>(rng() % 23); break;
                case 3: s.slots[1].duration = static_cast<int32_t>(rng() % 1000); break;
                case 4: s.weapons[rng() % 5] = static_cast<int16_t>(static_cast<int>(rng() % 4) - 1); break;
                case 5: s.posture = static_cast<uint8_t>(rng() % 3); break;
                case 6: s.homeTeam = static_cast<int16_t>(static_cast<int>(rng() % 3) - 1); break;
                case 7: t.tile = static_cast<int16_t>(rng() % 400); break;
                // Only members 0 to 9 are drawn, because a change to members 10 to 15 has no delta
                // and would leave the joiner behind.
                case 8: t.data.members[rng() % 10] = static_cast<int16_t>(static_cast<int>(rng() % 4) - 1); break;
                case 9: t.markerTiles[rng() % 3] = static_cast<int16_t>(rng() % 400); break;
                case 10: t.teamMorale = static_cast<int16_t>(rng() % 512); break;
                default: std::snprintf(t.data.name, sizeof t.data.name, "Renamed %u", static_cast<unsigned>(rng() % 100)); break;
            }
            // Both records are offered each round although at most one was altered, so a diff with
            // no new change is exercised along the way.
            p.host.Replication().SendSoldierState(0, 1);
            p.host.Replication().SendTeamState(1, 0);
            p.host.Replication().FlushBundle();
        }
        p.JoinerReceives();
        // Stops at the first difference. Later deltas build on what the joiner already holds, so
        // further rounds would only repeat the same error.
        ASSERT_EQ(p.HostHash(), p.JoinerHash()) << "round " << round;
    }
    // And the cache holds the record as it is now.
    UnitsScope scope(p.hostUnits);
    uint8_t now[140];
    p.host.Records().WriteSoldierImage(0, 1, now);
    // Compares bytes 8 to 79 of the 140-byte image: 72 bytes starting after the first 8. The rest
    // of the image is left out of this check.
    EXPECT_EQ(std::memcmp(now + 8, p.host.Replication().SoldierImage(0, 1) + 8, 72), 0);
    EXPECT_EQ(p.joiner.Replication().RefusedDeltas(), 0u);
}

TEST(Replication, DiffFindsOnlyTheChangedFieldsInMaskOrder) {
    Running r;
    NetPair& p = r.p;
    UnitsScope scope(p.hostUnits);
    std::array<uint32_t, 2> masks{};
    // Zero because the push and the set-up in Running left the cached image equal to the soldier.
    // The return value is the number of field bytes a delta would carry.
    EXPECT_EQ(p.host.Replication().DiffSoldier(0, 2, masks), 0);
    SoldierAt(0, 2).tile = 7;          // mask 1 bit 20, 2 bytes
    SoldierAt(0, 2).weapons[3] = 1;    // mask 1 bit 13, 2 bytes
    SoldierAt(0, 2).homeTeam = 1;      // mask 2 bit 11, 3 bytes
    SoldierAt(0, 2).posture = 0;       // mask 1 bit 19 and the display state (bit 18), 1 + 4 bytes
    // 2 for the tile, 2 for the weapon, 3 for the home team and 1 + 4 for the posture with its
    // display state make 12.
    EXPECT_EQ(p.host.Replication().DiffSoldier(0, 2, masks), 12);
    EXPECT_EQ(masks[0], (1u << 20) | (1u << 13) | (1u << 19) | (1u << 18));
    EXPECT_EQ(masks[1], 1u << 11);
    // A diff also takes the new values into the cache, so a second call finds nothing. Whoever
    // calls it must send the result, or the joiner never hears of the change.
    EXPECT_EQ(p.host.Replication().DiffSoldier(0, 2, masks), 0);
    // The drive and turn codes count as changed every time.
    SoldierAt(0, 2).slots[0].code = SOL_ACT_DRIVE;
    // The first 4 bytes come from a real change of code; the repeat two lines down returns 4 again
    // with the value untouched.
    EXPECT_EQ(p.host.Replication().DiffSoldier(0, 2, masks), 4);
    EXPECT_EQ(masks[0], 1u << 25);
    EXPECT_EQ(p.host.Replication().DiffSoldier(0, 2, masks), 4);
    SoldierAt(0, 2).slots[0].code = SOL_ACT_REST;
    SoldierAt(0, 2).slots[1].code = kActVehicleTurn;
    // Slot 0 going back to rest is one change of 4 bytes and the turn code in slot 1 is another,
    // so 8. On the next call only the turn code still counts. The mask then holds bit 30 alone,
    // without bit 25 from the call before: masks are written afresh and not added to.
    EXPECT_EQ(p.host.Replication().DiffSoldier(0, 2, masks), 8);
    EXPECT_EQ(p.host.Replication().DiffSoldier(0, 2, masks), 4);
    EXPECT_EQ(masks[0], 1u << 30);
}

TEST(Replication, ANamedSlotAddsItsByteAfterBit23sField) {
    Running r;
    NetPair& p = r.p;
    {
        UnitsScope scope(p.hostUnits);
        SoldierAt(1, 0).slots[0].code = SOL_ACT_MOVE_FAST;  // bit 25, 4 bytes
        SoldierAt(1, 0).tile = 9;                          // bit 20, 2 bytes
        // The side is the second argument here, unlike SendSoldierState, where it comes first.
        p.host.Replication().SendSoldierActionChange(0, 1, 0);
        p.host.Replication().FlushBundle();
    }
    const auto blocks = TakeBlocks(p);
    ASSERT_EQ(blocks.size(), 1u);
    ASSERT_EQ(TypeOf(blocks[0]), static_cast<uint32_t>(HM_BUNDLE));
    // Skips the bundle's header of 8 bytes, the type and the packed length. Within the delta the
    // masks are at 8 and 12, the length at 16 and the fields from 20.
    const uint8_t* d = blocks[0].data() + 8;
    ASSERT_EQ(TypeOf(std::vector<uint8_t>(d, d + 4)), static_cast<uint32_t>(HM_SOLDIER_DELTA));
    // Bit 24 announces the slot byte. It stands between the tile of bit 20 and the code of bit 25,
    // and the bytes follow in that same order.
    EXPECT_EQ(WireLoad(d + 8, 4, WireOrder::Little), (1u << 20) | (1u << 24) | (1u << 25));
    EXPECT_EQ(WireLoad(d + 16, 4, WireOrder::Little), 6u);  // n counts the fields, not the refresh byte
    // tile 9, then the slot byte 0, then the code 21.
    const std::vector<uint8_t> data(d + 20, d + 27);
    EXPECT_EQ(data, (std::vector<uint8_t>{9, 0, 0, 21, 0, 0, 0}));
    // TakeBlocks took the bundle off the line, so it is handed back for the joiner to apply.
    p.joinerTransport.Deliver(blocks[0]);
    p.JoinerReceives();
    ASSERT_FALSE(p.joinerRecordEffects.spriteUpdates.empty());
    EXPECT_EQ(p.joinerRecordEffects.spriteUpdates.back(), (std::array<int, 3>{0, 1, 0}));
    EXPECT_EQ(p.HostHash(), p.JoinerHash());
}

TEST(Replication, MembersTenToFifteenTravelOnlyInFullRecords) {
    Running r;
    NetPair& p = r.p;
    {
        UnitsScope scope(p.hostUnits);
        TeamAt(0, 1).data.members[12] = 3;
        std::array<uint32_t, 3> masks{};
        // Member 12 has no bit in the masks, so the diff is 0 even though the record differs. Code
        // that changes these members has to send the full record itself.
        EXPECT_EQ(p.host.Replication().DiffTeam(0, 1, masks), 0);
    }
    {
        UnitsScope scope(p.joinerUnits);
        EXPECT_EQ(TeamAt(0, 1).data.members[12], -1);
    }
    {
        UnitsScope scope(p.hostUnits);
        p.host.Replication().SendTeamRecord(0, 1, false);
        p.host.Replication().FlushBundle();
    }
    p.JoinerReceives();
    UnitsScope scope(p.joinerUnits);
    EXPECT_EQ(TeamAt(0, 1).data.members[12], 3);
}

TEST(Replication, DuringDeploymentEverySoldierAndTeamGoesInFull) {
    // Nothing in this test calls FlushBundle, so the three messages show up only because full
    // records in this state go out at once.
    Running r(false);
    NetPair& p = r.p;
    {
        UnitsScope scope(p.hostUnits);
        p.host.Replication().SendSoldierState(0, 0);
        p.host.Replication().SendTeamState(0, 0);
        // Begun here but not there: full as well.
        p.hostEffects.battlePhase = true;
        // The phase is now battle, which leaves the peer not having begun as the sole reason for a
        // full record.
        p.hostSession.SetPeerBegan(false);
        p.host.Replication().SendSoldierState(0, 0);
    }
    std::vector<uint32_t> types;
    for (const auto& b : TakeBlocks(p)) types.push_back(TypeOf(b));
    EXPECT_EQ(types, (std::vector<uint32_t>{HM_SOLDIER, HM_TEAM, HM_SOLDIER}));
}

TEST(Replication, TheVehicleUnderThePointerGoesInFullOthersPartially) {
    Running r;
    NetPair& p = r.p;
    {
        UnitsScope scope(p.hostUnits);
        p.host.Replication().SendVehicleState(1, 0);
        p.hostSession.Peer().pointedSide = 1;
        p.hostSession.Peer().pointedTeam = 0;
        p.host.Replication().SendVehicleState(1, 0);
        // A changed seat goes in full even without the pointer.
        p.hostSession.Peer().pointedSide = 255;
        VehicleAt(1, 0).seats[3] = 2;
        p.host.Replication().SendVehicleState(1, 0);
        p.host.Replication().FlushBundle();
    }
    const auto blocks = TakeBlocks(p);
    ASSERT_EQ(blocks.size(), 1u);
    std::vector<uint32_t> inner;
    // Starts after the bundle header and steps by the size in the message table. This fits the
    // vehicle messages, whose whole length the table gives; it would lose its place on a message
    // whose length varies, such as a soldier delta.
    for (size_t at = 8; at < blocks[0].size();) {
        const uint32_t type = static_cast<uint32_t>(WireLoad(blocks[0].data() + at, 4, WireOrder::Little));
        inner.push_back(type);
        at += HostMessageTable()[type].size;
    }
    EXPECT_EQ(inner, (std::vector<uint32_t>{HM_VEHICLE_PARTIAL, HM_VEHICLE, HM_VEHICLE}));
    p.joinerTransport.Deliver(blocks[0]);
    p.JoinerReceives();
    EXPECT_EQ(p.HostHash(), p.JoinerHash());
}

TEST(Replication, AMessageThatDoesNotFitFlushesTheBundleFirst) {
    Running r;
    NetPair& p = r.p;
    UnitsScope scope(p.hostUnits);
    NetReplication& rep = p.host.Replication();
    // Chosen around the bundle's limit: 30 and 2000 fit one by one, 30 + 2000 = 2030 does not fit
    // together, and a message of 2030 does not fit even in an empty bundle.
    std::vector<uint8_t> small(30, 0), big(2000, 0), huge(2030, 0);
    WireStore(small.data(), 4, WireOrder::Little, HM_NOOP);
    WireStore(big.data(), 4, WireOrder::Little, HM_LOG_MESSAGE);
    WireStore(huge.data(), 4, WireOrder::Little, HM_LOG_MESSAGE);
    ASSERT_TRUE(rep.QueueToJoiner(small.data(), small.size()));
    EXPECT_EQ(rep.BundleFill(), 30u);
    ASSERT_TRUE(rep.QueueToJoiner(big.data(), big.size()));
    // The first 30 bytes have left in their own bundle and the new one holds only the big message.
    // The fill leaves out the header, hence the block sizes 38 and 2008 below.
    EXPECT_EQ(rep.BundleFill(), 2000u);
    ASSERT_TRUE(rep.QueueToJoiner(huge.data(), huge.size()));
    // The huge message went out bare, behind the flushed bundle of 2000, so the order of queueing
    // is kept.
    EXPECT_EQ(rep.BundleFill(), 0u);
    const auto blocks = TakeBlocks(p);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(TypeOf(blocks[0]), static_cast<uint32_t>(HM_BUNDLE));
    EXPECT_EQ(blocks[0].size(), 38u);
    EXPECT_EQ(TypeOf(blocks[1]), static_cast<uint32_t>(HM_BUNDLE));
    EXPECT_EQ(blocks[1].size(), 2008u);
    EXPECT_EQ(TypeOf(blocks[2]), static_cast<uint32_t>(HM_LOG_MESSAGE));
    EXPECT_EQ(blocks[2].size(), 2030u);
}

// Each message's path in a running battle and in deployment, as sent types
// in order: map damage by the bundle rule (only after the world reset), a
// push with deltas waiting (the bundle leaves before the reset), and a
// placement (records by the rule, then HM_TEAM_PLACED at once, after them).
TEST(Replication, MessagesKeepTheirOrderAroundTheBundle) {
    struct Case {
        const char* name;
        bool battlePhase;
        int what;  // 0 map damage, 1 push with a delta waiting, 2 placement
        std::vector<uint32_t> types;
    };
    const Case cases[] = {
        {"map damage in battle: bundled", true, 0, {HM_BUNDLE}},
        {"map damage in deployment: at once", false, 0, {HM_MAP_DAMAGE}},
        {"push with a delta waiting", true, 1,
         {HM_BUNDLE, HM_RESET_WORLD, HM_BUNDLE, HM_ACK}},
        {"placement in battle", true, 2, {HM_BUNDLE, HM_TEAM_PLACED}},
        {"placement in deployment", false, 2, {HM_TEAM, HM_VEHICLE, HM_SOLDIER, HM_SOLDIER, HM_TEAM_PLACED}},
    };
    for (const Case& c : cases) {
        Running r(c.battlePhase);
        NetPair& p = r.p;
        {
            UnitsScope scope(p.hostUnits);
            NetReplication& rep = p.host.Replication();
            switch (c.what) {
                case 0:
                    p.map.records.damage[0].tile = 21;
                    EXPECT_TRUE(rep.SendMapDamage(0)) << c.name;
                    break;
                case 1:
                    // Leaves a delta in the bundle when the push starts. If it left after the
                    // reset, the joiner would apply an old change to the new world.
                    SoldierAt(0, 1).tile = 77;
                    rep.SendSoldierState(0, 1);
                    rep.PushFullState();
                    break;
                default:
                    TeamAt(0, 0).tile = 90;
                    rep.SendTeamPlacement(0, 0);
                    break;
            }
            // Brings out whatever the bundle rule held back, such as the map damage in battle.
            // Without it that case would yield no block.
            rep.FlushBundle();
        }
        std::vector<uint32_t> types;
        for (const auto& b : TakeBlocks(p)) {
            // The push's records fill more than one bundle: one entry for a run.
            if (c.what == 1 && !types.empty() && types.back() == TypeOf(b)) continue;
            types.push_back(TypeOf(b));
        }
        EXPECT_EQ(types, c.types) << c.name;
    }
    // Before the world reset no record message is built.
    NetPair fresh;
    // This pair has had no push, so the host has not yet sent a world reset.
    UnitsScope scope(fresh.hostUnits);
    EXPECT_FALSE(fresh.host.Replication().SendMapDamage(0));
}

TEST(Replication, EventMessagesUpdateTheHostsImages) {
    Running r;
    NetPair& p = r.p;
    UnitsScope scope(p.hostUnits);
    NetReplication& rep = p.host.Replication();
    // An event message carries its values to the joiner by itself. Writing them into the host's
    // image keeps the image in step with what the joiner has: 3 goes to byte 72 and 77 to the four
    // bytes from 128.
    rep.NoteSoldierHitSent(0, 1, 3, 77);
    EXPECT_EQ(rep.SoldierImage(0, 1)[72], 3);
    EXPECT_EQ(WireLoad(rep.SoldierImage(0, 1) + 128, 4, WireOrder::Little), 77u);
    const uint8_t before = rep.VehicleImage(1, 0)[9];
    rep.NoteVehicleHitSent(1, 0, 16);
    // The flag is added to the byte with an OR, so flags already noted for the vehicle remain.
    EXPECT_EQ(rep.VehicleImage(1, 0)[9], before | 16);
    rep.NoteTeamFlagSent(0, 1, 1);
    EXPECT_EQ(rep.TeamImage(0, 1)[183], 1);
    // Out of range: nothing, no crash.
    rep.NoteSoldierHitSent(2, 0, 3, 1);
    rep.NoteTeamFlagSent(0, 99, 1);
}

TEST(Replication, TrackedTeamsGoEveryTenthClockAndBadPairsAreCleared) {
    Running r;
    NetPair& p = r.p;
    UnitsScope scope(p.hostUnits);
    NetPeer& peer = p.hostSession.Peer();
    peer.pointedSide = 1;
    peer.pointedTeam = 0;
    peer.selectedSide = 0;
    peer.selectedTeam = 2;  // slot 2 of side 0 is not in use
    // Clock 8 is not a sending turn, and the bad pair is left alone too: the check of the pairs
    // waits for the same turn as the sending.
    p.host.Replication().SendTrackedTeams(8);
    EXPECT_EQ(peer.selectedTeam, 2);
    p.host.Replication().SendTrackedTeams(9);
    // The pair is cleared to side 255 and team -1 together, while the valid pointed pair next to
    // it stays.
    EXPECT_EQ(peer.selectedSide, 255);
    EXPECT_EQ(peer.selectedTeam, -1);
    EXPECT_EQ(peer.pointedTeam, 0);
    p.host.Replication().FlushBundle();
    const auto blocks = TakeBlocks(p);
    ASSERT_EQ(blocks.size(), 1u);  // the pointed team's vehicle, in full
    EXPECT_EQ(TypeOf(blocks[0]), static_cast<uint32_t>(HM_BUNDLE));
    EXPECT_EQ(WireLoad(blocks[0].data() + 8, 4, WireOrder::Little), static_cast<uint64_t>(HM_VEHICLE));
}

TEST(Replication, JoinerRefusesDeltasThatDemandMoreThanTheyCarry) {
    Running r;
    NetPair& p = r.p;
    const uint64_t before = p.JoinerHash();
    struct Case {
        const char* name;
        uint32_t mask1, mask2, length;
        size_t size;
    };
    const Case cases[] = {
        {"mask asks 32 bytes, length 2", 1u << 2, 0, 2, 26},
        {"length beyond the message", 1u << 2, 0, 32, 40},
        {"side 7", 1u, 0, 2, 26},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> m(c.size, 0);
        WireStore(m.data(), 4, WireOrder::Little, HM_SOLDIER_DELTA);
        // The case is picked by its name, so renaming "side 7" would turn it into a message for
        // side 0. Byte 6 holds the side.
        m[6] = std::strcmp(c.name, "side 7") == 0 ? 7 : 0;
        WireStore(m.data() + 8, 4, WireOrder::Little, c.mask1);
        WireStore(m.data() + 12, 4, WireOrder::Little, c.mask2);
        WireStore(m.data() + 16, 4, WireOrder::Little, c.length);
        UnitsScope scope(p.joinerUnits);
        // Handed straight to the handler. The fields start at byte 20: the first case needs 32
        // bytes but declares 2, and the second declares 32 while only 40 - 20 = 20 are there.
        p.joiner.Replication().OnSoldierDelta(m.data(), m.size());
    }
    EXPECT_EQ(p.joiner.Replication().RefusedDeltas(), 3u);
    // An equal hash shows that a refused delta changes nothing, not even the fields that come
    // before the fault.
    EXPECT_EQ(p.JoinerHash(), before);
}

TEST(Replication, BundleUnpackingStopsAtNestedUnknownOrLyingMessages) {
    Running r;
    NetPair& p = r.p;
    struct Case {
        const char* name;
        std::vector<uint8_t> inner;
    };
    std::vector<uint8_t> ack = {4, 0, 0, 0};
    std::vector<uint8_t> nested = {45, 0, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> unknown = {99, 0, 0, 0};
    std::vector<uint8_t> cut = {2, 0, 0, 0, 0, 0};  // a soldier record of 6 bytes
    const Case cases[] = {{"nested", nested}, {"unknown", unknown}, {"cut", cut}, {"three bytes", {4, 0, 0}}};
    for (const Case& c : cases) {
        // Cleared for each case, as the acknowledge at the front of the previous bundle has set
        // it.
        p.joinerSession.SetAcknowledged(false);
        std::vector<uint8_t> m = {45, 0, 0, 0, 0, 0, 0, 0};
        m.insert(m.end(), ack.begin(), ack.end());
        m.insert(m.end(), c.inner.begin(), c.inner.end());
        m.insert(m.end(), ack.begin(), ack.end());
        // Counts what follows the 8-byte header, so the outer length is right in each case and
        // only the inner message can stop the walk. For the nested case that is 4 + 8 + 4 = 16.
        WireStore(m.data() + 4, 4, WireOrder::Little, static_cast<uint32_t>(m.size() - 8));
        const uint32_t stops = p.joiner.Replication().BundleStops();
        UnitsScope scope(p.joinerUnits);
        p.joiner.Replication().OnBundle(m.data(), m.size());
        EXPECT_TRUE(p.joinerSession.Acknowledged()) << c.name;  // the message before it ran
        EXPECT_EQ(p.joiner.Replication().BundleStops(), stops + 1) << c.name;
    }
    // A packed length beyond the message: nothing runs.
    std::vector<uint8_t> lying = {45, 0, 0, 0, 100, 0, 0, 0, 4, 0, 0, 0};
    p.joinerSession.SetAcknowledged(false);
    UnitsScope scope(p.joinerUnits);
    // The header claims 100 bytes and 4 follow. Those 4 are a complete acknowledge, so the flag
    // would turn true if unpacking began before the length was checked.
    p.joiner.Replication().OnBundle(lying.data(), lying.size());
    EXPECT_FALSE(p.joinerSession.Acknowledged());
}

TEST(Replication, NothingIsSentWithoutALinkReadyPeerOrBattle) {
    Running r;
    NetPair& p = r.p;
    UnitsScope scope(p.hostUnits);
    // Gives the diff something to send, so that silence comes from the conditions and not from an
    // unchanged soldier.
    SoldierAt(0, 0).tile = 3;
    p.hostRecordEffects.inBattle = false;
    p.host.Replication().SendSoldierState(0, 0);
    // Back in battle, so the second send is held up by the missing ready flag alone.
    p.hostRecordEffects.inBattle = true;
    p.hostSession.Peer().flags &= ~uint32_t{kPeerReady};
    p.host.Replication().SendSoldierState(0, 0);
    // A delta wrongly queued would otherwise sit unseen in the bundle and the test would pass.
    p.host.Replication().FlushBundle();
    EXPECT_TRUE(TakeBlocks(p).empty());
}

}  // namespace
