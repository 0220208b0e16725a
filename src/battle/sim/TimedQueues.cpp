/*
 * Holds hits and sounds back until the battle clock reaches their due time. The push functions put
 * records into two rings in the battle state, and the drain functions take the due ones off and
 * act on them. A hit names its target by side and index, so the target is looked up only when the
 * hit falls due. The hash covers what is still waiting.
 */
#include "battle/sim/TimedQueues.h"

#include "battle/sim/BattleState.h"
#include "battle/units/BattleNotices.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/TeamMembership.h"
#include "battle/units/UnitHooks.h"
#include "battle/units/VehicleDamage.h"
#include "core/StateHasher.h"

bool PushDelayedHit(int kind, int index, int side, int32_t due, int effect) {
    DelayedHit h;
    h.kind = kind;
    h.index = static_cast<int16_t>(index);
    h.side = static_cast<int8_t>(side);
    h.due = due;
    h.effect = effect;
    // The result is the ring's own answer to the push, so a caller can tell whether the hit was
    // queued.
    return CurrentBattleState().queues.hits.Push(h);
}

bool PushDelayedSound(int sound, int32_t due, int tile, int element) {
    DelayedSound s;
    s.sound = sound;
    s.due = due;
    s.tile = static_cast<int16_t>(tile);
    s.element = static_cast<uint8_t>(element);
    return CurrentBattleState().queues.sounds.Push(s);
}

namespace {
// The entry has already left the ring, so each early return drops the hit for good, for instance
// when its soldier no longer has a team.
void ActOnHit(const DelayedHit& h) {
    if (h.side != 0 && h.side != 1) return;
    if (h.kind == kDelayedHitSoldier) {
        BattleSoldier* s = FindSoldier(h.side, h.index);
        BattleTeam* team = s != nullptr ? FindTeam(h.side, s->team) : nullptr;
        if (team == nullptr) return;
        SetSoldierCasualtyState(*team, *s, h.effect, 0);
        return;
    }
    if (h.kind != kDelayedHitVehicle && h.kind != kDelayedHitVehicleAndCrew) return;
    BattleVehicle* v = FindVehicle(h.side, h.index);
    if (v == nullptr) return;
    // Logged before the damage is applied, while the vehicle still has its earlier state.
    LogVehicleDamageIfWorse(*v, h.effect);
    if (h.kind == kDelayedHitVehicleAndCrew) ApplyVehicleDamage(*v, 1, h.effect, true);
    ApplyVehicleDamage(*v, 1, h.effect, false);
}
}  // namespace

void DrainDelayedHits(int32_t clock) {
    DelayedHit h;
    // Each entry is taken off before it acts, so an action that queues a new
    // hit finds the ring consistent.
    while (CurrentBattleState().queues.hits.PopDue(clock, &h)) ActOnHit(h);
}

void DrainDelayedSounds(int32_t clock) {
    DelayedSound s;
    while (CurrentBattleState().queues.sounds.PopDue(clock, &s)) Events().PlaySoundAtElement(s.sound, s.tile, s.element);
}

// Fields are hashed one by one, which keeps struct padding out of the result. Both positions count
// too, so equal entries in different slots hash differently.
void HashTimedQueues(StateHasher& hasher, const TimedQueues& q) {
    hasher.I32(q.hits.write);
    hasher.I32(q.hits.read);
    // Walks from oldest to newest and wraps: with read at the last slot and write at 1, it visits
    // the last slot, then slot 0. Equal positions mean no entries.
    for (int i = q.hits.read; i != q.hits.write; i = (i + 1) % kTimedQueueSlots) {
        const DelayedHit& h = q.hits.entries[i];
        hasher.I32(h.kind);
        hasher.I16(h.index);
        hasher.I8(h.side);
        hasher.I32(h.due);
        hasher.I32(h.effect);
    }
    hasher.I32(q.sounds.write);
    hasher.I32(q.sounds.read);
    for (int i = q.sounds.read; i != q.sounds.write; i = (i + 1) % kTimedQueueSlots) {
        const DelayedSound& s = q.sounds.entries[i];
        hasher.I32(s.sound);
        hasher.I32(s.due);
        hasher.I16(s.tile);
        hasher.U8(s.element);
    }
}
