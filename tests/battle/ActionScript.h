#pragma once
// The scripted action driver of the battle tests: it stands in for the unit
// slice and the soldier AI. Each scripted soldier has a list of actions per
// action slot; every tick adds the step to the slot's elapsed time, performs
// the finished action (PerformAction) once elapsed passes the duration,
// starts the next scripted action and carries the overshoot, as the unit
// slice does: elapsed = overshoot - 1. A direct-fire FIRE is performed when
// it starts. When a slot's list is used up it rests.
//
// Besides plain actions a list may hold walks and drives: a walk to a tile
// element starts one move action per step toward it (the step target is the
// walk's end, the duration the step cost), a drive steps the soldier's team
// vehicle one element at a time toward its end, turning the hull first
// (code 18) when it does not face the way. A walk or drive that cannot step,
// or whose last three steps left it where it stood, ends.
#include <cstdint>
#include <functional>
#include <vector>

#include "battle/units/BattleRecords.h"

namespace battletest {

inline constexpr int kFromStepCost = -1;

struct ScriptedAction {
    enum Kind : uint8_t { kAction, kWalk, kDrive };
    Kind kind = kAction;
    int code = SOL_ACT_REST;
    int tile = -1;                // the target (a walk's or drive's end)
    int element = 255;
    int facing = 0;
    int duration = 10;            // kFromStepCost: the step cost (moves and drives)
};

// Shorthands.
ScriptedAction Act(int code, int duration, int facing = 0, int tile = -1, int element = 255);
ScriptedAction Walk(int code, int tile, int element);
ScriptedAction Drive(int tile, int element);

class ActionScript {
public:
    // Appends an action to a soldier's list for the slot (0 body, 1 weapon).
    void Add(int side, int soldier, int slot, const ScriptedAction& action);
    void Add(int side, int soldier, int slot, std::initializer_list<ScriptedAction> actions);

    // One tick: the battle clock advances by `step`, then every scripted
    // soldier (side 0 first, by index) runs its body slot (skipped for
    // members of vehicle teams) and its weapon slot.
    void Tick(int step = 1);
    // Ticks until every list is used up or `maxTicks` ran; the ticks run.
    int Run(int maxTicks, int step = 1);
    bool Done() const;

    // Steps that could not be taken (walks and drives ended early).
    int blockedSteps = 0;

    // Run every tick after the clock advanced and before the soldiers act, as
    // the battle tick runs its cadences (status pass, delayed explosions, the
    // timed queues) before the unit slice; the argument is the new clock.
    std::function<void(int32_t clock)> afterClock;

private:
    struct Lane {
        int side = 0, soldier = 0, slot = 0;
        std::vector<ScriptedAction> actions;
        size_t next = 0;
        bool walking = false;     // the current list entry is a walk or drive in progress
        int stepsLeft = 0;        // guard against a walk that never arrives
        int lastTile = -1;        // where the walker stood when its last step started
        int lastElement = 255;
        int stalls = 0;           // steps in a row that left it where it was
    };
    void RunSlot(Lane& lane, int step);
    void StartNext(Lane& lane, BattleSoldier& s);
    bool StartWalkStep(Lane& lane, BattleSoldier& s, const ScriptedAction& walk);
    bool StartDriveStep(Lane& lane, BattleSoldier& s, const ScriptedAction& drive);
    Lane* Find(int side, int soldier, int slot);

    std::vector<Lane> lanes_;
};

}  // namespace battletest
