/*
 * Keeps one aircraft and one pass for each side and moves the aircraft by frame time, while battle
 * time decides when it sets off. CreateAircraft links the pass to its object, StartAircraftPass
 * places it beyond the map, the step functions move it and the item functions draw it from the
 * rounded position. MarkAircraftPassStruck lets the pass end once the aircraft has left the map. A
 * single pending flag for the engine sound is shared by both sides.
 */
#include "battle/view/Aircraft.h"

#include <cmath>
#include <cstdlib>

#include "battle/map/MapGeometry.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/OffMapSupport.h"
#include "battle/units/BattleRecords.h"
#include "battle/view/BattleView.h"
#include "battle/view/OverlayCompositor.h"
#include "battle/view/ScenePools.h"
#include "battle/view/ViewState.h"
#include "battle/view/Wrecks.h"
#include "data/DataTables.h"
#include "gfx/RotatedSprite.h"
#include "sound/SoundThread.h"

namespace {

constexpr int kEngineSoundFirst = 102;
// Positions are kept within this many pixels of the map, so that rounding
// them to integers never overflows however long a pass flies.
constexpr float kPositionLimit = 1.0e8f;

// Each pass points into this array, so an object and its pass are cleared together.
AircraftObject gObjects[kSides];
AircraftPass gPasses[kSides];
bool gSoundPending = false;
void (*gPlaySound)(int id, int x, int y) = nullptr;

bool ValidSide(int side) { return side == 0 || side == 1; }

// Resetting the object after the release leaves no pointer to the freed picture behind.
void FreeObject(int side) {
    FreeRotatedSprite(gObjects[side].picture);
    gObjects[side] = AircraftObject{};
}

// Inside the map's rectangle widened by `margin` on every side.
bool InsideWidenedMap(double x, double y, int margin) {
    const ViewState& v = GetViewState();
    return x >= -margin && y >= -margin && x < static_cast<double>(v.mapWidth) + margin &&
           y < static_cast<double>(v.mapHeight) + margin;
}

int Rounded(float v) {
    if (v > kPositionLimit) v = kPositionLimit;
    if (v < -kPositionLimit) v = -kPositionLimit;
    return static_cast<int>(std::lround(v));
}

void PlayEngineSound(int id, int x, int y) {
    if (gPlaySound != nullptr) {
        gPlaySound(id, x, y);
        return;
    }
    PlaySoundFromPoint(id, x, y);
}

// The first 30 tenths of battle time after the order (in 64 bits: a clock
// set back by a peer or a test never overflows the difference).
bool Waiting(const AircraftPass& p) {
    return static_cast<int64_t>(ViewBattleClock()) - p.startTime < kAircraftWaitTenths;
}

bool BattleStandsStill() { return IsGameSuspended() || !IsBattleClockRunning(); }

}  // namespace

// The type is checked before anything is freed, so a bad type leaves the side's present aircraft
// and pass as they were.
void CreateAircraft(const BattleVehicle& vehicle, int side) {
    if (!ValidSide(side)) return;
    const int type = vehicle.data.vehicleType;
    if (type < 0 || type >= VehicleTypeCount()) return;
    FreeObject(side);
    gPasses[side] = AircraftPass{};
    AircraftObject& a = gObjects[side];
    a.vehicleType = type;
    a.picture = NewRotatedSprite(type, kAircraftPictureKind);
    a.picture->angle = 0;
    a.shadowSet = LoadHullShadowSet(type);
    a.shadowFrame = 0;
    gPasses[side].aircraft = &a;
    gPasses[side].sound = kEngineSoundFirst + (TheViewRandom().Next() & 1);
}

// The target is stored before the test for a running pass: a second order moves the point the
// engine sound comes from, but not the flight already under way.
void StartAircraftPass(int targetX, int targetY, int side, int heading) {
    if (!ValidSide(side) || heading < 0 || heading > 127) return;
    AircraftPass& p = gPasses[side];
    p.targetX = targetX;
    p.targetY = targetY;
    if (p.active) return;
    p.startTime = ViewBattleClock();
    p.active = true;
    p.struck = false;
    gSoundPending = true;
    // Back along the approach from the run's start, 72 pixels a step, until
    // the point lies outside the map widened by 96; the aircraft starts one
    // step further out. The simulation's timer counts the same steps.
    const int a = (heading + 64) & 127;
    const double stepX = kAircraftStepPixels * HeadingSin(a);
    const double stepY = -kAircraftStepPixels * HeadingCos(a);
    const double firstX = targetX + kAirRunDistance * HeadingSin(a);
    const double firstY = targetY - kAirRunDistance * HeadingCos(a);
    int k = 0;
    // With a map 1000 wide, a target at x 500 and heading 32, the run starts at 52. The points 52,
    // -20 and -92 are still inside and -164 is not, so k ends at 3, the aircraft starts at 52 - 4
    // x 72 = -236 and 288 pixels remain. The step limit ends the search in any case.
    while (k < kAircraftStartStepLimit && InsideWidenedMap(firstX + k * stepX, firstY + k * stepY, kAircraftStartMargin))
        ++k;
    p.x = static_cast<float>(firstX + (k + 1) * stepX);
    p.y = static_cast<float>(firstY + (k + 1) * stepY);
    p.remainingX = static_cast<float>(std::fabs((k + 1) * stepX));
    p.remainingY = static_cast<float>(std::fabs((k + 1) * stepY));
    p.heading = heading;
    p.vx = static_cast<float>(kAircraftStepPixels * HeadingSin(heading));
    p.vy = static_cast<float>(-kAircraftStepPixels * HeadingCos(heading));
    // Flying time is counted from here, not from an earlier pass.
    p.lastUpdate = ViewFrameTimeMs();
    if (p.aircraft != nullptr) {
        p.aircraft->x = Rounded(p.x);
        p.aircraft->y = Rounded(p.y);
    }
}

// The strike does not change the flight itself: it stops the countdown of the remaining distances
// and allows the pass to end.
void MarkAircraftPassStruck(int side) {
    if (ValidSide(side) && gPasses[side].active) gPasses[side].struck = true;
}

void StepAircraftPass(int side) {
    if (!ValidSide(side)) return;
    AircraftPass& p = gPasses[side];
    if (!p.active) return;
    const uint32_t now = ViewFrameTimeMs();
    // The first 30 tenths after the order: waiting, the sound still pending.
    if (Waiting(p)) {
        // The clock mark moves along during the wait. Otherwise the first flying step would cover
        // the whole wait at once, 2160 pixels for three seconds at pacing 1.
        p.lastUpdate = now;
        return;
    }
    if (p.aircraft == nullptr) return;
    // Suspended or stopped: the aircraft stands still, and flies on from
    // there once the clock runs again.
    if (BattleStandsStill()) {
        p.lastUpdate = now;
        return;
    }
    // The unsigned difference survives a wrap of the millisecond clock: from 4294967290 to 10 it
    // is 16. A clock that went back gives a negative value, which counts as no time.
    const int32_t elapsed = static_cast<int32_t>(now - p.lastUpdate);
    // Speeds are per 100 ms, so 50 ms at pacing 1 gives 0.5 and a move of 36 pixels.
    const float dt = static_cast<float>(elapsed > 0 ? elapsed : 0) / 100.0f / ViewPacing();
    const float mx = p.vx * dt, my = p.vy * dt;
    p.x = std::fmax(-kPositionLimit, std::fmin(kPositionLimit, p.x + mx));
    p.y = std::fmax(-kPositionLimit, std::fmin(kPositionLimit, p.y + my));
    if (!p.struck) {
        p.remainingX -= std::fabs(mx);
        p.remainingY -= std::fabs(my);
    }
    p.aircraft->x = Rounded(p.x);
    p.aircraft->y = Rounded(p.y);
    // Both conditions are needed: the aircraft also starts outside the map, and without the struck
    // test the pass would end on its first step.
    if (p.struck && !InsideWidenedMap(p.x, p.y, kAircraftLeaveMargin)) p.active = false;
    // The aircraft's position decides when the sound starts, but it is played from the target
    // point. Whichever side's aircraft comes near first clears the shared flag.
    if (gSoundPending) {
        const Rect& v = GetViewState().viewMap;
        const int x = p.aircraft->x, y = p.aircraft->y;
        if (x >= v.left - kAircraftSoundMargin && x < v.right + kAircraftSoundMargin &&
            y >= v.top - kAircraftSoundMargin && y < v.bottom + kAircraftSoundMargin) {
            PlayEngineSound(p.sound, p.targetX, p.targetY);
            gSoundPending = false;
        }
    }
    p.lastUpdate = now;
}

void StepAircraftPasses() {
    for (int side = 0; side < kSides; ++side) StepAircraftPass(side);
}

void AddAircraftItems(int side) {
    if (!ValidSide(side)) return;
    const AircraftPass& p = gPasses[side];
    // Nothing is drawn during the wait, although the object already has its starting position.
    if (!p.active || p.aircraft == nullptr || Waiting(p)) return;
    const AircraftObject& a = *p.aircraft;
    if (a.shadowSet >= 0) {
        // Halving the heading maps 0..127 to shadow directions 0..63.
        const int frame = GetSequenceFrame(a.shadowSet, 0, p.heading / 2, 0);
        if (frame >= 0) AddSpriteFrameItem(a.shadowSet, frame, kAircraftShadowDepth, a.x, a.y, 0, 255);
    }
    if (a.picture != nullptr)
        AddRotatedPictureItem(a.picture, kAircraftPictureDepth, a.x, a.y, HeadingTable[p.heading & 127], 0, 255);
}

void AddAircraftPassItems() {
    for (int side = 0; side < kSides; ++side) AddAircraftItems(side);
}

// A side other than 0 and 1 gets side 0's pass, so the reference is valid for any argument.
const AircraftPass& GetAircraftPass(int side) { return gPasses[ValidSide(side) ? side : 0]; }

bool IsAircraftSoundPending() { return gSoundPending; }

void SetAircraftSoundOutput(void (*play)(int id, int x, int y)) { gPlaySound = play; }

// The passes go with the objects because they hold pointers to them, and a sound still pending is
// dropped.
void FreeAircraft() {
    for (int side = 0; side < kSides; ++side) {
        FreeObject(side);
        gPasses[side] = AircraftPass{};
    }
    gSoundPending = false;
}
