// The two timed queues: 49 waiting entries at most, insertion order,
// head-of-line blocking, emptied with the battle's state, bad entries dropped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../BattleFixture.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/BattleStateHash.h"
#include "battle/sim/TimedQueues.h"

using namespace battletest;

namespace {
// Builds the line the fixture's hook log holds for one played sound, so a single string compare
// checks id, tile and element together: Sound(1, 5, 0) is "sound.element 1 at 5.0".
std::string Sound(int id, int tile, int element) {
    return "sound.element " + std::to_string(id) + " at " + std::to_string(tile) + "." + std::to_string(element);
}
}  // namespace

TEST(TimedQueuesTest, TheFiftiethEntryIsDroppedAndTheRestLeaveInOrder) {
    BattleFixture f;
    // The arguments are id, due time, tile and element. Each entry differs, so a swapped or lost
    // one shows up: i = 20 must come out as sound 120 at 20.4.
    for (int i = 0; i < 49; ++i) EXPECT_TRUE(PushDelayedSound(100 + i, 10, i, i % 16)) << i;
    // A full queue refuses the new entry and keeps the old ones; had 999 got in, the drain would
    // log a 50th line.
    EXPECT_FALSE(PushDelayedSound(999, 10, 0, 0));
    EXPECT_EQ(CurrentBattleState().queues.sounds.Count(), 49);
    DrainDelayedSounds(10);
    const std::vector<std::string> played = f.hooks.Lines("sound.element");
    ASSERT_EQ(played.size(), 49u);
    for (int i = 0; i < 49; ++i) EXPECT_EQ(played[i], Sound(100 + i, i, i % 16));
    EXPECT_TRUE(CurrentBattleState().queues.sounds.Empty());
}

TEST(TimedQueuesTest, ALaterEntryHoldsBackAnEarlierOneBehindIt) {
    BattleFixture f;
    PushDelayedSound(1, 130, 5, 0);
    PushDelayedSound(2, 120, 6, 0);
    // The second sound is due at 120, but the drain stops at the first entry that is not yet due,
    // here the one for 130.
    DrainDelayedSounds(120);
    EXPECT_EQ(f.hooks.Count("sound.element"), 0);
    DrainDelayedSounds(129);
    EXPECT_EQ(f.hooks.Count("sound.element"), 0);
    // Both leave in the order they were pushed, not by due time.
    DrainDelayedSounds(130);
    EXPECT_EQ(f.hooks.Lines("sound.element"), (std::vector<std::string>{Sound(1, 5, 0), Sound(2, 6, 0)}));
}

TEST(TimedQueuesTest, TheRingWrapsAndKeepsItsOrder) {
    BattleFixture f;
    // Filling and draining 40 entries leaves the queue empty but its write index at 40, so the
    // next 49 have to wrap.
    for (int i = 0; i < 40; ++i) PushDelayedSound(i, 0, 0, 0);
    DrainDelayedSounds(0);
    // Without this the first 40 sounds would be counted among the lines read below.
    f.hooks.log.clear();
    // The write index passes the end of the ring: 49 fit again, the 50th does not.
    for (int i = 0; i < 49; ++i) EXPECT_TRUE(PushDelayedSound(200 + i, 5, 1, 2)) << i;
    EXPECT_FALSE(PushDelayedSound(300, 5, 1, 2));
    // The refused push must not move the index: 89 pushes count, not 90.
    EXPECT_EQ(CurrentBattleState().queues.sounds.write, (40 + 49) % kTimedQueueSlots);
    DrainDelayedSounds(5);
    const std::vector<std::string> played = f.hooks.Lines("sound.element");
    ASSERT_EQ(played.size(), 49u);
    EXPECT_EQ(played.front(), Sound(200, 1, 2));
    EXPECT_EQ(played.back(), Sound(248, 1, 2));
}

TEST(TimedQueuesTest, ANewBattleStartsWithBothQueuesEmpty) {
    BattleFixture f;
    f.AddTeam(0, kTRifleSquad);
    f.Build();
    PushDelayedSound(1, 50, 0, 0);
    PushDelayedHit(kDelayedHitSoldier, 0, 0, 50, 4);
    PrepareBattleState();
    EXPECT_TRUE(CurrentBattleState().queues.sounds.Empty());
    EXPECT_TRUE(CurrentBattleState().queues.hits.Empty());
    // PrepareBattleState has already emptied the queue, so a new hit is needed for
    // ClearBattleState to have something to remove.
    PushDelayedHit(kDelayedHitSoldier, 0, 0, 50, 4);
    ClearBattleState();
    EXPECT_TRUE(CurrentBattleState().queues.hits.Empty());
    // Time 100 is past the due time of 50, so a hit left in the queue would act here.
    DrainDelayedHits(100);
    EXPECT_EQ(f.Member(0, 0, 0).health, kHealthFit);
}

TEST(TimedQueuesTest, HitsNamingNoUnitAreDroppedAndTheRestAct) {
    BattleFixture f;
    f.AddTeam(0, kTRifleSquad);
    f.AddTeam(1, kTTank);
    f.Build();
    BattleSoldier& target = f.Member(0, 0, 2);
    BattleVehicle& tank = f.VehicleOf(1, 0);
    // Valid indices run from 0, so each count is the first index past the end.
    const int soldiers = SoldierCount(0);
    const int vehicles = VehicleCount(1);
    // Bad side, bad index, unknown kind: each dropped at the drain.
    PushDelayedHit(kDelayedHitSoldier, target.id, 2, 10, 4);
    PushDelayedHit(kDelayedHitSoldier, target.id, -1, 10, 4);
    PushDelayedHit(kDelayedHitSoldier, soldiers, 0, 10, 4);
    PushDelayedHit(kDelayedHitSoldier, -1, 0, 10, 4);
    PushDelayedHit(kDelayedHitVehicle, vehicles, 1, 10, 16);
    // Side and index are valid here, so only the kind can get the entry dropped.
    PushDelayedHit(7, target.id, 0, 10, 4);
    // Then two that act.
    PushDelayedHit(kDelayedHitSoldier, target.id, 0, 10, kHealthKilled);
    PushDelayedHit(kDelayedHitVehicle, tank.index, 1, 10, kDamageImmobilised);
    // All eight entries are due at 10; the six bad ones in front must not hold back the two behind
    // them.
    DrainDelayedHits(10);
    EXPECT_TRUE(CurrentBattleState().queues.hits.Empty());
    EXPECT_EQ(target.health, kHealthKilled);
    // Counting over the whole side shows that no dropped entry hit another soldier instead.
    int killed = 0;
    for (int i = 0; i < soldiers; ++i) killed += SoldierAt(0, i).health == kHealthKilled;
    EXPECT_EQ(killed, 1);
    EXPECT_EQ(f.hooks.Lines("vehicle-damage"), (std::vector<std::string>{"vehicle-damage 1/" +
                                                                       std::to_string(tank.index) + " 4"}));
    EXPECT_EQ(tank.damage & kDamageImmobilised, kDamageImmobilised);
    // Damage that is not worse than the bits is not logged again.
    f.hooks.log.clear();
    PushDelayedHit(kDelayedHitVehicle, tank.index, 1, 11, kDamageGunDamaged);
    DrainDelayedHits(11);
    EXPECT_EQ(f.hooks.Count("vehicle-damage"), 0);
}

TEST(TimedQueuesTest, TheBattleStateHashSeesWaitingEntries) {
    BattleFixture f;
    f.AddTeam(0, kTRifleSquad);
    f.Build();
    const uint64_t empty = HashBattleState(nullptr);
    // The hash must repeat for an unchanged state, or the differences below would prove nothing.
    EXPECT_EQ(HashBattleState(nullptr), empty);
    PushDelayedSound(3, 40, 1, 1);
    const uint64_t waiting = HashBattleState(nullptr);
    EXPECT_NE(waiting, empty);
    // Only the due time changes, from 40 to 41, while the count and indices stay, so the hash has
    // to cover the entries' contents.
    CurrentBattleState().queues.sounds.entries[0].due = 41;
    EXPECT_NE(HashBattleState(nullptr), waiting);
    PrepareBattleState();
    EXPECT_EQ(HashBattleState(nullptr), empty);
}
