#pragma once
// The battle's two timed queues: hits and sounds that land a little after
// they are decided (an air strike's gun bursts). Each is a fixed ring of 50
// entries, of which at most 49 wait at once (the ring is full when one more
// entry would make the write index meet the read index). The battle tick
// drains both once per tick in insertion order: an entry not yet due holds
// back every entry behind it, even one due earlier (head-of-line blocking,
// intended). A push into a full queue drops the new entry silently. The
// queues live in the battle's state (BattleState), so they are emptied at
// battle preparation and at teardown and never reach another battle.
#include <cstdint>

class StateHasher;

inline constexpr int kTimedQueueSlots = 50;

// Target kinds of a delayed hit.
enum DelayedHitKind : int32_t {
    kDelayedHitSoldier = 0,          // effect: the new health state (2, 3 or 4)
    kDelayedHitVehicle = 1,          // effect: the damage value (2, 16 or 32)
    kDelayedHitVehicleAndCrew = 2,   // effect: the damage value (2), the crew first
};

struct DelayedHit {
    int32_t kind = 0;
    int16_t index = 0;    // soldier or vehicle index of the side
    int8_t side = 0;
    int32_t due = 0;      // battle clock
    int32_t effect = 0;
};

struct DelayedSound {
    int32_t sound = 0;
    int32_t due = 0;
    int16_t tile = 0;
    uint8_t element = 0;
};

// One fixed ring: empty when the indexes are equal, full when the write
// index + 1 (mod 50) is the read index.
template <typename Entry>
struct TimedRing {
    Entry entries[kTimedQueueSlots] = {};
    int32_t write = 0;
    int32_t read = 0;

    bool Empty() const { return write == read; }
    bool Full() const { return (write + 1) % kTimedQueueSlots == read; }
    int Count() const { return (write - read + kTimedQueueSlots) % kTimedQueueSlots; }
    // False (and nothing stored) when full.
    bool Push(const Entry& e) {
        if (Full()) return false;
        entries[write] = e;
        write = (write + 1) % kTimedQueueSlots;
        return true;
    }
    // The head entry when it is due at `clock`: taken off the ring (true).
    bool PopDue(int32_t clock, Entry* out) {
        if (Empty() || entries[read].due > clock) return false;
        *out = entries[read];
        read = (read + 1) % kTimedQueueSlots;
        return true;
    }
};

struct TimedQueues {
    TimedRing<DelayedHit> hits;
    TimedRing<DelayedSound> sounds;
};

// Queue in the current battle's state; false when the queue was full and the
// entry dropped.
bool PushDelayedHit(int kind, int index, int side, int32_t due, int effect);
bool PushDelayedSound(int sound, int32_t due, int tile, int element);

// Releases every entry due at `clock` from the head of each queue, in
// insertion order, stopping at the first that is not due. A hit: kind 0 sets
// the soldier's casualty state with its team (SetSoldierCasualtyState); kinds
// 1 and 2 log the damage when worse, kind 2 applies the effect to the crew
// (quiet), then to the vehicle. A hit whose side is not 0 or 1, whose index
// is outside that side's soldiers or vehicles, whose soldier has no team, or
// whose kind is unknown is dropped. A sound is played at the element's
// centre point (the events sink).
void DrainDelayedHits(int32_t clock);
void DrainDelayedSounds(int32_t clock);

// Feeds both rings: indexes, then the waiting entries from the read index on.
void HashTimedQueues(StateHasher& hasher, const TimedQueues& queues);
