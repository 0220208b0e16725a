/*
 * Plays lists of soldier actions on the live battle records, moving the battle clock itself. Add
 * files each entry under a lane, one per soldier and slot; Run repeats Tick until Done, and Tick
 * hands each lane to RunSlot. RunSlot performs what has run its time and has StartNext fill the
 * slot again, which for a walk or drive means one step at a time from StartWalkStep or
 * StartDriveStep until that returns false. No position is written here: each step starts from
 * where the soldier or vehicle now stands, so progress depends on PerformAction having moved it.
 */
#include "ActionScript.h"

#include <algorithm>
#include <tuple>

#include "battle/map/MapGeometry.h"
#include "battle/sim/Actions.h"
#include "battle/sim/StepCosts.h"
#include "battle/units/TeamRules.h"
#include "battle/units/UnitHooks.h"

namespace battletest {

namespace {

constexpr int kRestWhenDone = 50;     // a used-up list rests this long at a time
constexpr int kTurnDuration = 10;     // a hull turning step of a drive
// Hull turns of a drive use up this allowance too.
constexpr int kMaxStepsPerWalk = 400;
constexpr int kMaxStalls = 3;

// Counts a step that left the walker where the previous one started; true
// while the walk may go on.
bool NoteProgress(int* lastTile, int* lastElement, int* stalls, int tile, int element) {
    *stalls = tile == *lastTile && element == *lastElement ? *stalls + 1 : 0;
    *lastTile = tile;
    *lastElement = element;
    // The last tile starts at -1, so the first step is no stall. For a walker that never moves,
    // the count at the start of each step runs 0, 1, 2, 3, and the fourth start is refused.
    return *stalls < kMaxStalls;
}

// Besides able soldiers, those who have surrendered with health of 2 or less still act.
bool IsHandled(const BattleSoldier& s) { return IsSoldierAble(s) || (s.kind == kKindSurrendered && s.health <= 2); }

// Only these codes are priced by SoldierStepCost when a plain action asks for the step cost.
bool IsMoveCode(int code) {
    return code == SOL_ACT_MOVE_SLOW || code == SOL_ACT_MOVE_AVG || code == SOL_ACT_MOVE_FAST;
}

}  // namespace

ScriptedAction Act(int code, int duration, int facing, int tile, int element) {
    ScriptedAction a;
    a.code = code;
    a.duration = duration;
    a.facing = facing;
    a.tile = tile;
    a.element = element;
    return a;
}

// The code is used for each step of the walk. The duration here is only a mark, since
// StartWalkStep prices every step by itself.
ScriptedAction Walk(int code, int tile, int element) {
    ScriptedAction a;
    a.kind = ScriptedAction::kWalk;
    a.code = code;
    a.tile = tile;
    a.element = element;
    a.duration = kFromStepCost;
    return a;
}

ScriptedAction Drive(int tile, int element) {
    ScriptedAction a;
    a.kind = ScriptedAction::kDrive;
    a.code = SOL_ACT_DRIVE;
    a.tile = tile;
    a.element = element;
    a.duration = kFromStepCost;
    return a;
}

// The pointer is good only until the next lane is inserted, which may move the others.
ActionScript::Lane* ActionScript::Find(int side, int soldier, int slot) {
    for (Lane& l : lanes_)
        if (l.side == side && l.soldier == soldier && l.slot == slot) return &l;
    return nullptr;
}

void ActionScript::Add(int side, int soldier, int slot, const ScriptedAction& action) {
    Lane* lane = Find(side, soldier, slot);
    if (lane == nullptr) {
        Lane l;
        l.side = side;
        l.soldier = soldier;
        l.slot = slot;
        // Kept in the unit slice's order: side, soldier, body before weapon.
        auto at = std::find_if(lanes_.begin(), lanes_.end(), [&](const Lane& o) {
            // Finds the first lane that sorts after the new one: with lanes (0,1,0) and (0,1,1), a
            // new (0,0,1) goes in front of both.
            return std::tie(o.side, o.soldier, o.slot) > std::tie(side, soldier, slot);
        });
        lane = &*lanes_.insert(at, l);
    }
    // A lane that had run out picks up the new action once its current rest is over.
    lane->actions.push_back(action);
}

void ActionScript::Add(int side, int soldier, int slot, std::initializer_list<ScriptedAction> actions) {
    for (const ScriptedAction& a : actions) Add(side, soldier, slot, a);
}

// An entry counts as used up when it has been started, so a plain action at the end of a list may
// still be running when this turns true. A lane whose soldier can no longer act keeps its entries
// and holds this at false.
bool ActionScript::Done() const {
    for (const Lane& l : lanes_)
        if (l.walking || l.next < l.actions.size()) return false;
    return true;
}

void ActionScript::Tick(int step) {
    CurrentBattleUnits().battle.clock += step;
    if (afterClock) afterClock(CurrentBattleUnits().battle.clock);
    // The lanes must not grow during this loop, as an insertion would invalidate it; afterClock
    // runs before it and may still add actions.
    for (Lane& lane : lanes_) RunSlot(lane, step);
}

// Returns 0 if nothing was left to do. A result equal to maxTicks can mean either that the lists
// ended on the last tick or that time ran out; Done tells which.
int ActionScript::Run(int maxTicks, int step) {
    int ticks = 0;
    while (ticks < maxTicks && !Done()) {
        Tick(step);
        ++ticks;
    }
    return ticks;
}

void ActionScript::RunSlot(Lane& lane, int step) {
    BattleSoldier& s = SoldierAt(lane.side, lane.soldier);
    if (!IsHandled(s)) return;
    if (lane.slot == kBodySlot) {
        const BattleTeam* team = SoldierTeam(s);
        if (team != nullptr && IsVehicleTeam(*team)) return;
    }
    ActionSlot& a = s.slots[lane.slot];
    a.elapsed += step;
    int remaining = a.elapsed - a.duration;
    // A large step can finish several actions. With a step of 30 over actions of 10 and nothing
    // elapsed, 20 remain: the first is performed and the second starts with 19 elapsed; then 10
    // remain, the second is performed and the third starts with 9. The soldier is checked again
    // each round because a performed action may have put him out.
    while (remaining > 0 && IsHandled(s)) {
        // A direct-fire FIRE was performed when it started.
        if (!PerformsAtActionStart(s, lane.slot)) PerformAction(s, lane.slot);
        a.elapsed = 0;
        StartNext(lane, s);
        a.elapsed = remaining - 1;
        if (PerformsAtActionStart(s, lane.slot)) PerformAction(s, lane.slot);
        // Keeps the loop finite: with a duration of 0, remaining would never shrink.
        if (a.duration < 1) a.duration = 1;
        Events().NotifySoldierActionChanged(s, CurrentBattleUnits().battle.clock, lane.slot);
        remaining -= a.duration;
    }
}

void ActionScript::StartNext(Lane& lane, BattleSoldier& s) {
    ActionSlot& a = s.slots[lane.slot];
    ++a.changeCount;
    // Loops so that a walk that has arrived or ended gives way to the next entry at once, with no
    // empty action in between.
    while (true) {
        if (lane.walking) {
            const ScriptedAction& w = lane.actions[lane.next];
            const bool started = w.kind == ScriptedAction::kWalk ? StartWalkStep(lane, s, w) : StartDriveStep(lane, s, w);
            if (started) return;
            lane.walking = false;
            ++lane.next;
            continue;
        }
        if (lane.next >= lane.actions.size()) {
            a.code = SOL_ACT_REST;
            a.duration = kRestWhenDone;
            a.targetTile = -1;
            a.targetElement = 255;
            return;
        }
        const ScriptedAction& next = lane.actions[lane.next];
        if (next.kind != ScriptedAction::kAction) {
            // Only sets up the walk; the next round of the loop takes its first step.
            lane.walking = true;
            lane.stepsLeft = kMaxStepsPerWalk;
            lane.lastTile = -1;
            lane.lastElement = 255;
            lane.stalls = 0;
            continue;
        }
        a.code = next.code;
        a.targetTile = static_cast<int16_t>(next.tile);
        a.targetElement = static_cast<uint8_t>(next.element);
        a.facing = static_cast<uint8_t>(next.facing);
        a.duration = next.duration;
        if (next.duration == kFromStepCost) {
            // The cost function may write another step target, but a plain move keeps the one in
            // the script. A code that is no move, or a step without a positive cost, falls back to
            // 10.
            int hint = 255, stepTile = next.tile, stepElement = next.element;
            a.duration = IsMoveCode(next.code)
                             ? SoldierStepCost(s, next.code, next.tile, next.element, &hint, &stepTile, &stepElement)
                             : 0;
            if (a.duration <= 0) a.duration = 10;
        }
        ++lane.next;
        return;
    }
}

bool ActionScript::StartWalkStep(Lane& lane, BattleSoldier& s, const ScriptedAction& walk) {
    // Tested first, so that arriving never counts as blocked. Running out of steps, just below, is
    // not counted either.
    if (s.tile == walk.tile && s.element == walk.element) return false;
    if (--lane.stepsLeft < 0) return false;
    if (!NoteProgress(&lane.lastTile, &lane.lastElement, &lane.stalls, s.tile, s.element)) {
        ++blockedSteps;
        return false;
    }
    int state = -1;
    const int dir = GetDirectionBetween(s.tile, s.element, walk.tile, walk.element, &state);
    if (dir < 0 || dir > 7) return false;
    int tile = s.tile, element = s.element;
    if (StepInDirection(dir, &tile, &element, 1) != 1) {
        ++blockedSteps;
        return false;
    }
    int hint = 255, stepTile = tile, stepElement = element;
    // The soldier keeps the end of the whole walk here, while the slot's target further down is
    // just the next element.
    s.stepTargetTile = static_cast<int16_t>(walk.tile);
    s.stepTargetElement = static_cast<uint8_t>(walk.element);
    const int cost = SoldierStepCost(s, walk.code, tile, element, &hint, &stepTile, &stepElement);
    if (cost <= 0) {
        ++blockedSteps;
        return false;
    }
    ActionSlot& a = s.slots[lane.slot];
    a.code = walk.code;
    a.targetTile = static_cast<int16_t>(stepTile);
    a.targetElement = static_cast<uint8_t>(stepElement);
    a.facing = static_cast<uint8_t>(dir);
    a.duration = cost;
    return true;
}

bool ActionScript::StartDriveStep(Lane& lane, BattleSoldier& s, const ScriptedAction& drive) {
    BattleTeam* team = SoldierTeam(s);
    BattleVehicle* v = team != nullptr ? TeamVehicle(*team) : nullptr;
    // A soldier without a vehicle ends the drive at once, as arrival does.
    if (v == nullptr || (v->tile == drive.tile && v->element == drive.element)) return false;
    if (--lane.stepsLeft < 0) return false;
    int state = -1;
    const int dir = GetDirectionBetween(v->tile, v->element, drive.tile, drive.element, &state);
    // A hull turn leaves the vehicle where it is: only steps count as stalls.
    const bool turning = s.slots[lane.slot].code == kActVehicleTurn;
    // The slot still holds the previous action's code, as StartNext has not overwritten it. After
    // a turn the check is skipped altogether, so the stall count neither grows nor resets.
    if (!turning && !NoteProgress(&lane.lastTile, &lane.lastElement, &lane.stalls, v->tile, v->element)) {
        ++blockedSteps;
        return false;
    }
    if (dir < 0 || dir > 7) return false;
    ActionSlot& a = s.slots[lane.slot];
    a.facing = static_cast<uint8_t>(dir);
    int unused = 0;
    // The eight directions lie 16 apart on a circle of 128, so direction 2 is facing 32. A result
    // above 0 means that the hull is not there yet; the same test runs again before the next step,
    // so a wide turn can take several turning actions.
    if (StepFacingToward(v->mount[0].facing & 127, dir * 16, &unused) > 0) {
        v->mount[0].desiredFacing = static_cast<int16_t>(dir * 16);
        a.code = kActVehicleTurn;
        a.duration = kTurnDuration;
        return true;
    }
    int tile = v->tile, element = v->element;
    if (StepInDirection(dir, &tile, &element, 1) != 1) {
        ++blockedSteps;
        return false;
    }
    bool tooClose = false;
    int stepTile = tile, stepElement = element;
    const int cost = VehicleStepCost(*v, tile, element, dir, &tooClose, &stepTile, &stepElement);
    if (cost <= 0) {
        ++blockedSteps;
        return false;
    }
    // The vehicle gets the coming element as well as the driver's slot, both from the target that
    // VehicleStepCost settled on.
    v->nextTile = static_cast<int16_t>(stepTile);
    v->nextElement = static_cast<uint8_t>(stepElement);
    if (v->movementState == 2) v->movementState = 4;
    a.code = SOL_ACT_DRIVE;
    a.targetTile = static_cast<int16_t>(stepTile);
    a.targetElement = static_cast<uint8_t>(stepElement);
    a.duration = cost;
    return true;
}

}  // namespace battletest
