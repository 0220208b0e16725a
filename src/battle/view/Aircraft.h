#pragma once
// The aircraft of an air strike: one aircraft object per side (made for the
// side's vehicle of a class-6 type when the vehicle sprites are made) and
// one pass per side, which flies the aircraft across the map on its run,
// casts its shadow and announces it with an engine sound.
//
// The simulation decides the strike: it reports an accepted day strike
// (StartAircraftPass, whoever asked for it) and, when the strike's timer
// fires, the strike itself (MarkAircraftPassStruck). The view never starts
// a strike. Headings follow the map's facings: heading h points along
// (sin, -cos) of h x 2 pi / 128 (the simulation's heading table).
//
// A pass waits 30 tenths of battle time after its order, then flies 72
// pixels per 100 ms of frame time divided by the pacing factor; from a
// start beyond the map widened by 96 pixels it reaches the run's start
// (448 pixels before the target) when the simulation's timer fires. After
// the strike it ends once past the map widened by 100 pixels. While the
// battle is suspended or its clock stopped the aircraft stands still (and
// is still drawn). Main thread only; nothing here is read by the battle.
#include <cstdint>

struct BattleVehicle;
struct RotatedSprite;

inline constexpr int kAircraftStepPixels = 72;
inline constexpr int kAircraftStartMargin = 96;
inline constexpr int kAircraftLeaveMargin = 100;
inline constexpr int kAircraftSoundMargin = 49;
inline constexpr int kAircraftWaitTenths = 30;
inline constexpr int kAircraftShadowDepth = 2;
inline constexpr int kAircraftPictureDepth = 200;
inline constexpr int kAircraftPictureKind = 15;
// The start of the pass's search: this many steps at most (no map is that large).
inline constexpr int kAircraftStartStepLimit = 4096;

struct AircraftObject {
    int vehicleType = -1;
    int x = 0, y = 0;                  // map pixels, the pass's rounded position
    RotatedSprite* picture = nullptr;  // owned: the type's picture of kind 15
    int shadowSet = -1;                // the type's hull shadow set, -1 none
    int shadowFrame = 0;
};

struct AircraftPass {
    AircraftObject* aircraft = nullptr;  // null: no aircraft object for the side
    bool active = false;
    bool struck = false;
    int32_t startTime = 0;               // battle clock of the order
    int targetX = 0, targetY = 0;        // the strike's point; the engine sound's point
    float x = 0, y = 0;
    float vx = 0, vy = 0;                // per 100 ms of frame time
    float remainingX = 0, remainingY = 0;  // still to fly to the run's start, per axis
    int heading = 0;
    uint32_t lastUpdate = 0;             // frame clock, ms
    int sound = 0;                       // engine sound, 102 or 103
};

// Battle start, for a vehicle whose type is of class 6: the side's previous
// aircraft object freed, its pass cleared, a new object for the type, and
// the engine sound 102 + (an odd draw of the view's generator). Nothing for
// a side other than 0 and 1 or a type outside the vehicle table.
void CreateAircraft(const BattleVehicle& vehicle, int side);

// The simulation's report of an accepted day strike (target point in map
// pixels, heading 0..127 of the run). The target is stored; a pass already
// under way for the side keeps everything else. Otherwise the pass starts:
// the first point is the target + 448 x (sin a, -cos a) with a the opposite
// heading; it steps back 72 pixels at a time while inside the map widened
// by 96, and the aircraft starts one step beyond that, with the distance
// back to the first point as the remaining distances. Nothing for a side
// other than 0 and 1 or a heading outside 0..127.
void StartAircraftPass(int targetX, int targetY, int side, int heading);
// The simulation's report that the side's strike ran: the pass is struck.
void MarkAircraftPassStruck(int side);

// Once per scene update, after the vehicle sprites: both sides' passes
// move (see above); the engine sound plays once from the target point when
// the aircraft comes within 49 pixels of the shown part of the map.
void StepAircraftPass(int side);
void StepAircraftPasses();
// The frame's overlay items of the side's pass once its wait is over: the
// shadow (its set's frame for heading / 2) at depth 2 and the picture,
// turned by the heading's angle, at depth 200.
void AddAircraftItems(int side);
void AddAircraftPassItems();

const AircraftPass& GetAircraftPass(int side);
// The engine sound has still to be played (one flag for both sides).
bool IsAircraftSoundPending();

// Where the engine sound goes; null puts the sound thread's
// PlaySoundFromPoint back (tests install their own).
void SetAircraftSoundOutput(void (*play)(int id, int x, int y));

// FreeAircraft (battle/view/BattleView.h) frees both aircraft objects with
// their pictures and clears the passes.
