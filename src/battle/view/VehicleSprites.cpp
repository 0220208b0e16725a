/*
 * Keeps a map sprite for the drawable vehicles of both sides and moves, turns and tilts it from
 * the battle records. CreateVehicleSpritePool has to run before CreateVehicleSprites, which does
 * nothing on an unmade table. Crew actions then arrive through UpdateVehicleCrewAnimation as move
 * records and turns, and StepVehicleSprite plays them against the battle clock. A move is played
 * along a VehiclePath built from compile-time line steps, a turn as a segment of a HeadingTurner.
 * Headings run 0..127 clockwise from north, and a sprite's table index equals its vehicle's index
 * in the side's records.
 */
#include "battle/view/VehicleSprites.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/map/BattleMap.h"
#include "battle/map/MapGeometry.h"
#include "battle/sim/BattleState.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/Boarding.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/TeamRoles.h"
#include "battle/units/VehicleRules.h"
#include "battle/view/Decorations.h"
#include "battle/view/Roofs.h"
#include "battle/view/SoldierSprites.h"
#include "battle/view/VehicleImages.h"
#include "battle/view/ViewState.h"
#include "core/Archive.h"
#include "data/DataTables.h"
#include "gfx/RotatedSprite.h"
#include "gfx/SpriteSet.h"
#include "gfx/TexturePicture.h"
#include "gfx/VehicleSpriteSetNames.h"
#include "sound/SoundThread.h"

// --- line steps -----------------------------------------------------------------------------
//
// The 32 lists come from one rule, evaluated at compile time. Heading h is
// the angle a = h x 0.0489375 clockwise from north (the heading step the map
// geometry's PointAtHeading uses), direction (sin a, -cos a). Step k moves k
// pixels along the larger axis of that direction and k x the ratio of the
// axes, rounded half away from zero, along the other. Steps are kept while
// they lie within 10 pixels on either axis and 12 pixels in |dx| + |dy|.
// This gives heading 0: (0,-1)..(0,-10); heading 16: (1,-1)..(6,-6); heading
// 31: (1,0)..(9,0), (10,-1).

namespace {

constexpr double kLineStepAngle = 0.0489375;

// Sums the Taylor series, getting each term from the one before, since the table must be computed
// at compile time. The largest angle asked for is 31 x 0.0489375 = 1.517, where the 20 terms reach
// the precision of a double.
constexpr double ConstSin(double x) {
    double term = x, sum = x;
    for (int n = 1; n < 20; ++n) {
        term *= -x * x / static_cast<double>((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}
// The same scheme as ConstSin, starting from 1 and with the divisors shifted by one: 1 x 2, 3 x 4
// and so on.
constexpr double ConstCos(double x) {
    double term = 1.0, sum = 1.0;
    for (int n = 1; n < 20; ++n) {
        term *= -x * x / static_cast<double>((2 * n - 1) * (2 * n));
        sum += term;
    }
    return sum;
}
constexpr int RoundAway(double v) {
    return v >= 0 ? static_cast<int>(v + 0.5) : -static_cast<int>(-v + 0.5);
}
constexpr int ConstAbs(int v) { return v < 0 ? -v : v; }

// Holds the first quarter of the circle only; LineStep turns these lists to get the other three.
struct LineStepTable {
    LineStepList lists[kLineStepHeadings];
};

constexpr LineStepTable MakeLineStepTable() {
    LineStepTable t{};
    for (int h = 0; h < kLineStepHeadings; ++h) {
        const double a = h * kLineStepAngle;
        const double s = ConstSin(a), c = ConstCos(a);
        // Dividing by the larger component makes that axis advance exactly k pixels at step k.
        // Both components are positive or zero for headings 0..31, so no absolute values are
        // needed here.
        const double major = s > c ? s : c;
        LineStepList& list = t.lists[h];
        list.count = 0;
        for (int k = 1; k <= kLineStepPoints; ++k) {
            const int dx = RoundAway(k * s / major);
            const int dy = RoundAway(-k * c / major);
            const int ax = ConstAbs(dx), ay = ConstAbs(dy);
            // Neither length shrinks as k grows, so the first step outside ends the list. For
            // heading 16 step 7 is (7,-7), whose sum 14 is over 12, which leaves 6 steps.
            if ((ax > ay ? ax : ay) > 10 || ax + ay > 12) break;
            list.dx[list.count] = static_cast<int8_t>(dx);
            list.dy[list.count] = static_cast<int8_t>(dy);
            ++list.count;
        }
    }
    return t;
}

// Being constexpr, the table is fully built by the compiler, which is what lets the checks below
// read it.
constexpr LineStepTable kLineSteps = MakeLineStepTable();

// These checks pin both ends and the middle of the quarter. Heading 31 is the sensitive one: its
// minor axis grows by about 0.0538 a step, so step 9 gives 0.48 and rounds to 0, while step 10
// gives 0.54 and rounds to 1. A small change of the angle step or the rounding stops the build
// here.
static_assert(kLineSteps.lists[0].count == 10 && kLineSteps.lists[0].dx[9] == 0 && kLineSteps.lists[0].dy[9] == -10);
static_assert(kLineSteps.lists[16].count == 6 && kLineSteps.lists[16].dx[5] == 6 && kLineSteps.lists[16].dy[5] == -6);
static_assert(kLineSteps.lists[31].count == 10 && kLineSteps.lists[31].dy[8] == 0 && kLineSteps.lists[31].dx[9] == 10 &&
              kLineSteps.lists[31].dy[9] == -1);

const LineStepList kNoSteps{};

// The remainder of a negative number is negative in C++, hence the second addition: -1 becomes
// 127, and 130 becomes 2.
int WrapHeading(int h) { return ((h % 128) + 128) % 128; }

}  // namespace

// Takes the stored quarter's headings as they are and does not wrap; use LineStep for a heading
// from the whole circle.
const LineStepList& BaseLineSteps(int heading) {
    if (heading < 0 || heading >= kLineStepHeadings) return kNoSteps;
    return kLineSteps.lists[heading];
}

// Turning a list by quarter circles keeps its length, so the heading within the quarter is enough.
int LineStepCount(int heading) { return kLineSteps.lists[WrapHeading(heading) % 32].count; }

// Finds the list by the heading within its quarter and turns the step clockwise by the quarter's
// number. With y growing downwards a quarter turn maps (x, y) to (-y, x): heading 32 uses list 0,
// whose first step (0,-1) becomes (1,0), due east. An index outside the list gives (0,0).
void LineStep(int heading, int i, int* dx, int* dy) {
    const int h = WrapHeading(heading);
    const LineStepList& list = kLineSteps.lists[h % 32];
    if (i < 0 || i >= list.count) {
        *dx = *dy = 0;
        return;
    }
    const int x = list.dx[i], y = list.dy[i];
    switch (h / 32) {
        case 0: *dx = x; *dy = y; break;
        case 1: *dx = -y; *dy = x; break;
        case 2: *dx = -x; *dy = -y; break;
        default: *dx = y; *dy = -x; break;
    }
}

// --- heading turner -----------------------------------------------------------------------

void HeadingTurner::Reset(int newHeading) {
    // Pending turns are dropped along with the heading, otherwise their remaining amounts would
    // still be added to the new one.
    heading = WrapHeading(newHeading);
    activeCount = 0;
    for (TurnSegment& s : segments) s = TurnSegment{};
}

// Queues a turn in the first free segment. Several segments may run at the same time, and Update
// adds up what they yield. False means that all segments are busy and the turn is not taken.
bool HeadingTurner::AddTurn(int from, int to, float start, float end) {
    TurnSegment* free = nullptr;
    for (TurnSegment& s : segments) {
        if (!s.active) {
            free = &s;
            break;
        }
    }
    if (free == nullptr) return false;
    from = WrapHeading(from);
    to = WrapHeading(to);
    int unused = 0;
    const int distance = StepFacingToward(from, to, &unused);
    const bool clockwise = IsClockwiseTurn(from, to);
    // The sign carries the direction, positive for clockwise. A turn longer than kMaxTurnAmount is
    // cut to that size and so ends short of the wanted heading.
    const int amount = (clockwise ? 1 : -1) * std::min(distance, kMaxTurnAmount);
    *free = TurnSegment{};
    free->active = true;
    free->from = from;
    // Left unwrapped on purpose of the arithmetic: from 2 with an amount of -5 the target is -3.
    // Only the heading itself is kept within 0..127.
    free->target = from + amount;
    free->direction = clockwise ? 1.0f : -1.0f;
    free->turned = 0;
    free->startTime = start;
    free->duration = end - start;
    free->amount = amount;
    ++activeCount;
    return true;
}

// Adds to the heading only what each segment has gained since the last call. With an amount of 10
// over 100 clock units, a call at 35 yields 3, one at 75 yields 7.5 - 3 cut to 4, and the one at
// 100 the last 3.
int HeadingTurner::Update(float now) {
    if (activeCount <= 0) return heading;
    int sum = 0;
    int stillActive = 0;
    for (TurnSegment& s : segments) {
        if (!s.active) continue;
        const float elapsed = now - s.startTime;
        // A segment whose time is up gives whatever is still owed, so the cut fractions never add
        // up to a lost step. A zero duration ends here in the first update at or after its start.
        if (!(s.duration > elapsed)) {
            sum += s.amount - s.turned;
            s.turned = s.amount;
            s.active = false;
            continue;
        }
        ++stillActive;
        if (!(elapsed > 0.0f)) continue;  // not started yet
        const int yield = static_cast<int>(elapsed / s.duration * static_cast<float>(s.amount) - static_cast<float>(s.turned));
        s.turned += yield;
        sum += yield;
    }
    // Wrapped once after the sum, so opposite turns that overlap cancel out before the heading is
    // stored.
    heading = WrapHeading(heading + sum);
    activeCount = stillActive;
    return heading;
}

// --- path ---------------------------------------------------------------------------------

void VehiclePath::Build(int startX, int startY, int endX, int endY) {
    // The path starts with the first step, not with the start point, and on each way out it holds
    // at least one point and finishes exactly on the end.
    count = 0;
    // In doubles: exact for any map, and no overflow for points far off it.
    const double ex = static_cast<double>(endX) - startX, ey = static_cast<double>(endY) - startY;
    // The squared length is also the measure for passing the end: a step's dot product with the
    // move exceeds it once the step reaches beyond the end.
    const double length2 = ex * ex + ey * ey;
    if (length2 == 0) {
        x[0] = endX;
        y[0] = endY;
        count = 1;
        return;
    }
    // Converting a double outside the range of int is undefined, so each axis is limited to a
    // billion first.
    const int heading =
        HeadingFromDelta(static_cast<int>(std::clamp(ex, -1e9, 1e9)), static_cast<int>(std::clamp(ey, -1e9, 1e9)));
    const int steps = LineStepCount(heading);
    for (int i = 0; i < steps; ++i) {
        int dx = 0, dy = 0;
        LineStep(heading, i, &dx, &dy);
        const int px = startX + dx, py = startY + dy;
        if (px == endX && py == endY) {
            x[count] = px;
            y[count] = py;
            ++count;
            return;
        }
        // Past the end: further along the move than the end itself.
        if (dx * ex + dy * ey > length2) {
            // The point that would overshoot is replaced by the end itself, so the sprite never
            // runs past it and back.
            x[count] = endX;
            y[count] = endY;
            ++count;
            return;
        }
        x[count] = px;
        y[count] = py;
        ++count;
    }
    // Keeps the rule of at least one point if the heading has no steps.
    if (count == 0) {
        x[0] = endX;
        y[0] = endY;
        count = 1;
        return;
    }
    // The steps ran out before the end, so the last one is moved onto it. For a move of (0,-16)
    // along heading 0 the ten steps reach (0,-10); the tenth becomes (0,-16), and the sprite
    // covers the rest in one hop from (0,-9).
    x[count - 1] = endX;
    y[count - 1] = endY;
}

// --- the table ----------------------------------------------------------------------------

namespace {

// madeCount is the number of slots covered by the last CreateVehicleSprites, including those whose
// vehicle got no sprite. With `made` false the lookups find nothing.
struct VehicleSpriteTable {
    bool made = false;
    int16_t madeCount[kSides] = {0, 0};
    VehicleSpriteEntry entries[kSides][kSpritesPerSide];
};

// Built on first use, so it does not depend on the order in which the program's static objects are
// set up.
VehicleSpriteTable& Table() {
    static VehicleSpriteTable table;
    return table;
}

// The picture kinds and the texture picture ids of the guns.
constexpr int kWinterVehicleKinds = 5;   // hull 1 -> 6, turret 3 -> 8
constexpr int kWinterGunKinds = 7;       // gun kinds 1, 3, 5 -> 8, 10, 12
constexpr int kLimberedGunKind = 16;
// Picture ids are a base plus the vehicle type: for type 12 the limber is 512 and the limbered gun
// 912.
constexpr int kLimberPictureBase = 500;
constexpr int kLimberedGunPictureBase = 900;
constexpr int kTracerColourSide0 = 225;
constexpr int kTracerColourSide1 = 226;
constexpr int kVehicleFlash = 5;         // effect kind 11 + direction
constexpr int kTracerLowered = 5;        // pixels below the points

bool ValidSide(int side) { return side == 0 || side == 1; }

// Records and turn segments are timed in float, so the clock is brought to the same type before
// any comparison. A float holds whole numbers exactly up to 16777216.
float BattleNow() { return static_cast<float>(ViewBattleClock()); }

const VehicleTypeRecord* TypeRecord(const BattleVehicle& v) { return VehicleTypeOf(v); }

// The type table writes the word NONE in place of a turret picture's name.
bool IsTurretNone(const VehicleTypeRecord& t) { return std::strcmp(t.picture[1], "NONE") == 0; }

// A team of class 1, 2 or 22..38 with a vehicle: drawn from the vehicle part
// images (hull and turret); every other owner (guns, crewed weapons) from
// the texture pictures of Guns.azp.
bool IsArmouredVehicleTeam(const BattleTeam* team) {
    if (team == nullptr || TeamVehicle(*team) == nullptr) return false;
    const int c = team->teamClass;
    return c == 1 || c == 2 || (c >= 22 && c <= 38);
}

// Snow weather (3 or 4) dresses every team in its winter pictures (the winter
// kinds read the same members, cached apart).
bool IsSnowBattle() {
    const int w = BattleWeather();
    return w == 3 || w == 4;
}

// The common gate of the table lookups. The index is tested against the array size as well as the
// made count, and an entry that passes may still have a null object.
VehicleSpriteEntry* EntryOf(int side, int index) {
    VehicleSpriteTable& t = Table();
    if (!t.made || !ValidSide(side) || index < 0 || index >= kSpritesPerSide || index >= t.madeCount[side])
        return nullptr;
    return &t.entries[side][index];
}

VehicleSpriteEntry* EntryOfTeam(const BattleTeam& team) {
    const int index = TeamVehicleIndex(team);
    if (index < 0 || TeamVehicle(team) == nullptr) return nullptr;
    return EntryOf(team.side, index);
}

// The index of the vehicle within its side, from its place in the side's records.
int VehicleIndexOf(const BattleVehicle& v) {
    // The index comes from the record's address, so the argument must be the element of the side's
    // list itself; a copy lies outside the list and gives -1.
    if (!ValidSide(v.side)) return -1;
    const std::vector<BattleVehicle>& list = CurrentBattleUnits().sides[v.side].vehicles;
    if (list.empty() || &v < list.data() || &v >= list.data() + list.size()) return -1;
    return static_cast<int>(&v - list.data());
}

// The extents of a picture above (top) and below (bottom) its hot spot, as
// absolute values; 0 without a picture.
void PictureExtents(RotatedSprite* picture, int* top, int* bottom) {
    *top = *bottom = 0;
    if (picture == nullptr) return;
    if (VehiclePart* part = VehiclePartOf(picture)) {
        if (part->image == nullptr) return;
        const int f = std::clamp(part->frame, 0, kVehiclePartFrames - 1);
        // Rows count from 0, so the last one is height - 1. A picture 40 high with its hot spot at
        // row 15 reaches 15 above it and 24 below.
        const int hy = part->image->hotSpots[f].y;
        const int h = part->image->sizes[f].y;
        *top = std::abs(-hy);
        *bottom = std::abs(h - 1 - hy);
        return;
    }
    if (picture->picture == nullptr) return;
    // A plain texture picture has one hot spot and one height for all headings, so no frame is
    // looked up.
    const int hy = static_cast<int>(picture->hotspotY);
    *top = std::abs(-hy);
    *bottom = std::abs(picture->picture->height - 1 - hy);
}

// Wraps the heading, so callers can add 64 for the opposite direction without a check of their
// own.
void PointAt(int x, int y, int heading, int distance, int out[2]) {
    PointAtHeading(x, y, WrapHeading(heading), static_cast<float>(distance), out);
}

// The sprite object owns the turner, and a turner already in that place is destroyed. The returned
// pointer is good only as long as the object keeps it.
HeadingTurner* NewTurner(SpriteObject* o, bool hull, int heading) {
    auto turner = std::make_unique<HeadingTurner>(heading);
    HeadingTurner* raw = turner.get();
    if (hull) o->hullTurner = std::move(turner);
    else o->turretTurner = std::move(turner);
    return raw;
}

// An idle record (the first sequence of the queue's set) from now, at the
// sprite's point. False when the pool refuses one.
bool StartIdleRecord(SpriteObject* o, int queue) {
    // Start and end coincide, but StepVehicleSprite marks only move records as done, so an idle
    // record stays at the head of its queue until something pops it.
    AnimationRecord* r = TakeAnimationRecord();
    if (r == nullptr) return false;
    const float now = BattleNow();
    r->animationId = kVehicleIdleAnimation;
    r->startX = r->endX = o->x;
    r->startY = r->endY = o->y;
    r->startTime = r->currentTime = r->endTime = now;
    r->frameIndex = 0;
    AppendAnimation(o, r, queue);
    return true;
}

// Snaps the shown headings to the unit records and drops running turns. Without a turret turner
// the angle is still set from mount 1, since the drawing side can ask for it through
// VehiclePictureAngles.
void SetHeadingsFromVehicle(SpriteObject* o, const BattleVehicle& v) {
    if (HeadingTurner* hull = HullTurner(*o)) {
        hull->Reset(v.mount[0].facing);
        o->hullAngle = HeadingTable[hull->heading];
    }
    if (HeadingTurner* turret = TurretTurner(*o)) {
        turret->Reset(v.mount[1].facing);
        o->turretAngle = HeadingTable[turret->heading];
    } else {
        o->turretAngle = HeadingTable[WrapHeading(v.mount[1].facing)];
    }
}

// The shadow set of a name the table knows; `none` for a name it does not
// (one the full table refused): the lookup's set 10 would show another
// vehicle's shadow.
int ShadowSetOf(int vehicleType, bool turret, bool limber, int none) {
    if (!IsVehicleSpriteSetNamed(vehicleType, turret, limber)) return none;
    return LookupVehicleSpriteSet(vehicleType, turret, limber);
}

// Fills a taken (or reset) object as the vehicle's sprite: pictures,
// turners, path, point, shadow sets, idle records stepped once.
void InitVehicleObject(SpriteObject* o, BattleVehicle& v, int index, bool limbered) {
    // The object keeps a plain pointer into the side's vehicle list, so that list must not be
    // reallocated while its sprites exist.
    o->kind = kSpriteKindVehicle;
    o->vehicle = &v;
    o->index = static_cast<uint16_t>(index);
    RotatedSprite* hull = nullptr;
    RotatedSprite* turret = nullptr;
    MakeVehiclePictures(v, &hull, &turret, limbered);
    o->hullPicture = hull;
    o->turretPicture = turret;
    const VehicleTypeRecord* type = TypeRecord(v);
    const int vehicleType = v.data.vehicleType;
    NewTurner(o, true, v.mount[0].facing);
    // Decided by the second picture, not by the vehicle type: the limber of a towed gun also
    // counts and gets a turner.
    const bool hasTurret = turret != nullptr;
    if (hasTurret) NewTurner(o, false, v.mount[1].facing);
    o->path = std::make_unique<VehiclePath>();
    o->frame = kNoSpriteFrame;
    o->secondFrame = kNoSpriteFrame;
    o->direction = 0;
    o->depthClass = 3;
    ElementPixelPosition(v.tile, v.element, v.subX, v.subY, &o->x, &o->y);
    o->secondX = o->x;
    o->secondY = o->y;
    // Set here for both mounts because a sprite without a second picture has no turret turner to
    // take the angle from.
    o->hullAngle = HeadingTable[WrapHeading(v.mount[0].facing)];
    o->turretAngle = HeadingTable[WrapHeading(v.mount[1].facing)];
    o->spriteSet = ShadowSetOf(vehicleType, false, limbered, kNoVehicleShadowSet);
    o->secondSpriteSet = 0;
    StartIdleRecord(o, 1);
    // The second shadow and its record need a real turret. Where the type names none, a second
    // picture still turns with its turner but has no record.
    if (hasTurret && type != nullptr && !IsTurretNone(*type)) {
        o->secondSpriteSet = ShadowSetOf(vehicleType, true, false, 0);
        StartIdleRecord(o, 2);
    }
    // Gives the sprite its first frames, bounds and roof marks now, so it is complete before the
    // first regular step.
    StepVehicleSprite(o);
}

// Returns an object's records, pictures and parts and puts it back to the pool.
void ReleaseVehicleObject(SpriteObject* o) {
    // Accepts null, so callers can pass an empty slot. Afterwards the pool may hand the object to
    // someone else, which is why both callers clear their entry right after.
    if (o == nullptr) return;
    ClearAnimations(o, 1);
    ClearAnimations(o, 2);
    ResetSpriteObject(o);
    ReleaseSpriteObject(o);
}

// The soldier sprites run it for vehicle-team soldiers (installed with the table).
void CrewAnimationHook(SpriteObject* /*sprite*/, BattleSoldier& soldier, const BattleTeam& team, int32_t time,
                       int slot) {
    UpdateVehicleCrewAnimation(soldier, team, time, slot);
}

}  // namespace

void CreateVehicleSpritePool() {
    // A second call first gives the old sprites back; clearing the entries without this would lose
    // the objects they point to.
    FreeVehicleSpritePool();
    VehicleSpriteTable& t = Table();
    t.made = true;
    t.madeCount[0] = t.madeCount[1] = 0;
    for (auto& side : t.entries)
        for (VehicleSpriteEntry& e : side) e = VehicleSpriteEntry{};
    // The soldier sprites reach this code only while the table exists: the hook goes in here and
    // comes out in FreeVehicleSpritePool.
    SetVehicleCrewAnimation(&CrewAnimationHook);
}

void FreeVehicleSpritePool() {
    VehicleSpriteTable& t = Table();
    if (!t.made) return;
    for (auto& side : t.entries) {
        for (VehicleSpriteEntry& e : side) {
            ReleaseVehicleObject(e.object);
            e = VehicleSpriteEntry{};
        }
    }
    t.madeCount[0] = t.madeCount[1] = 0;
    t.made = false;
    SetVehicleCrewAnimation(nullptr);
}

SpriteObject* GetVehicleSprite(int index, int side) {
    VehicleSpriteEntry* e = EntryOf(side, index);
    return e != nullptr ? e->object : nullptr;
}

// Unlike EntryOf, it also asks for an object, so callers may use the entry's object without a
// test.
VehicleSpriteEntry* GetVehicleSpriteEntry(int index, int side) {
    VehicleSpriteEntry* e = EntryOf(side, index);
    return e != nullptr && e->object != nullptr ? e : nullptr;
}

// Looks the entry up by the object's own side and index, then compares addresses, so an object
// that is not the one in the table finds nothing.
VehicleSpriteEntry* FindVehicleSpriteEntry(const SpriteObject& object) {
    if (object.vehicle == nullptr) return nullptr;
    VehicleSpriteEntry* e = EntryOf(object.vehicle->side, object.index);
    return e != nullptr && e->object == &object ? e : nullptr;
}

int VehicleSpriteMadeCount(int side) { return ValidSide(side) && Table().made ? Table().madeCount[side] : 0; }

void VehicleExactPosition(const BattleVehicle& v, int* x, int* y) {
    ElementPixelPosition(v.tile, v.element, v.subX, v.subY, x, y);
}

// Answers for the point where the sprite is shown, which during a move lies between the tiles of
// the unit record.
bool VehicleSpriteTileUnderPoint(const BattleVehicle& vehicle, int* tile, int* element) {
    const SpriteObject* o = GetVehicleSprite(VehicleIndexOf(vehicle), vehicle.side);
    if (o == nullptr) return false;
    const BattleMap& map = CurrentBattleMap();
    // Tested first because division cuts toward zero and would count points just left of or above
    // the map as tile 0. Elements are 16 pixels wide, four to a row: offset (35,20) in a tile is
    // row 1, column 2, element 6.
    if (o->x < 0 || o->y < 0 || o->x >= map.width * kTilePixels || o->y >= map.height * kTilePixels) return false;
    *tile = (o->y / kTilePixels) * map.width + o->x / kTilePixels;
    *element = (o->y % kTilePixels) / 16 * 4 + (o->x % kTilePixels) / 16;
    return true;
}

void SetTeamVehicleSpriteFlag(const BattleTeam& team, bool on) {
    VehicleSpriteEntry* e = EntryOfTeam(team);
    if (e == nullptr || e->object == nullptr) return;
    if (on) e->object->flags |= kSpriteFlagHighlighted;
    else e->object->flags &= ~kSpriteFlagHighlighted;
}

void MarkTeamVehicleSprite(const BattleTeam& team) {
    VehicleSpriteEntry* e = EntryOfTeam(team);
    if (e != nullptr && e->object != nullptr) e->object->flags |= kSpriteFlagMarked;
}

// Covers the full table rather than the made counts; unused entries hold null and are skipped.
void ClearVehicleSpriteMarks() {
    VehicleSpriteTable& t = Table();
    if (!t.made) return;
    for (auto& side : t.entries)
        for (VehicleSpriteEntry& e : side)
            if (e.object != nullptr) e.object->flags &= ~kSpriteFlagMarked;
}

// Without the gun archive the answer is no, as for a type outside the table. The member's name is
// the type's hull picture name followed by a fixed ending.
bool HasLimberPicture(int vehicleType) {
    if (vehicleType < 0 || vehicleType >= VehicleTypeCount() || gArchiveGuns == nullptr) return false;
    const std::string name = std::string(VehicleTypeAt(vehicleType).picture[0]) + "_norm_limb.tex";
    return gArchiveGuns->Contains(name.c_str());
}

void LoadBattleVehicleShadowSets(bool zoomed) {
    BattleUnits& units = CurrentBattleUnits();
    for (int side = 0; side < kSides; ++side) {
        for (const BattleVehicle& v : units.sides[side].vehicles) {
            const VehicleTypeRecord* type = TypeRecord(v);
            // Class 6 vehicles get no sprite in CreateVehicleSprites either, so they need no
            // shadows.
            if (type == nullptr || type->vehicleClass == 6) continue;
            const int t = v.data.vehicleType;
            LoadVehicleShadowSprites(t, HasLimberPicture(t), &GetSpriteBank(), zoomed);
        }
    }
}

// Creates new pictures that the caller takes over. Both stay null for a vehicle without a type
// record, and the second is null where there is nothing to turn on its own.
void MakeVehiclePictures(const BattleVehicle& v, RotatedSprite** hull, RotatedSprite** turret, bool limbered) {
    *hull = *turret = nullptr;
    const VehicleTypeRecord* type = TypeRecord(v);
    if (type == nullptr) return;
    const int t = v.data.vehicleType;
    const BattleTeam* team = VehicleOwner(v);
    const bool snow = IsSnowBattle();
    // The owner's class decides, not the vehicle type, so a vehicle without an owner team is drawn
    // from the gun pictures.
    if (IsArmouredVehicleTeam(team)) {
        const int w = snow ? kWinterVehicleKinds : 0;
        *hull = NewVehiclePartSprite(t, kVehiclePartHull + w);
        if (!IsTurretNone(*type)) *turret = NewVehiclePartSprite(t, kVehiclePartTurret + w);
        return;
    }
    // Winter shifts only the unlimbered kinds; the limbered picture is the same in snow. A towed
    // gun has its own picture in the hull place and the limber in the turret place, an order that
    // the muzzle and angle functions below rely on.
    const int w = snow ? kWinterGunKinds : 0;
    if (limbered) {
        *hull = NewRotatedSprite(kLimberedGunPictureBase + t, kLimberedGunKind);
    } else if (IsTowedGunType(v)) {
        *hull = NewRotatedSprite(t, w + 3);
        *turret = NewRotatedSprite(kLimberPictureBase + t, w + 5);
    } else {
        *hull = NewRotatedSprite(t, w + 1);
    }
}

void CreateVehicleSprites() {
    VehicleSpriteTable& t = Table();
    if (!t.made) return;
    BattleUnits& units = CurrentBattleUnits();
    for (int side = 0; side < kSides; ++side) {
        std::vector<BattleVehicle>& list = units.sides[side].vehicles;
        // Vehicles beyond kSpritesPerSide get no sprite.
        const int count = std::min(static_cast<int>(list.size()), kSpritesPerSide);
        // Set before the loop because the first step of a new sprite may look up a towed vehicle,
        // and EntryOf turns down an index at or above this count.
        t.madeCount[side] = static_cast<int16_t>(count);
        for (int i = 0; i < count; ++i) {
            VehicleSpriteEntry& e = t.entries[side][i];
            // Gives back the sprite of an earlier call. The slot is emptied even if the vehicle
            // then gets no sprite, and i still advances, which keeps slot and record index equal.
            ReleaseVehicleObject(e.object);
            e = VehicleSpriteEntry{};
            BattleVehicle& v = list[static_cast<size_t>(i)];
            const VehicleTypeRecord* type = TypeRecord(v);
            // No type; an aircraft (its graphics are the air-strike passes);
            // no id; or off the map: no sprite.
            if (type == nullptr || type->vehicleClass == 6) continue;
            if (v.index < 0 || v.tile == -1 || v.element == 255 || !IsTileOnMap(v.tile)) continue;
            SpriteObject* o = TakeSpriteObject();
            // When the pool is used up the slot stays empty and the battle goes on without that
            // sprite.
            if (o == nullptr) continue;
            e.object = o;
            InitVehicleObject(o, v, i, false);
        }
    }
}

void RefreshVehicleSprite(const BattleTeam& team) {
    VehicleSpriteEntry* e = EntryOfTeam(team);
    BattleVehicle* v = TeamVehicle(team);
    if (e == nullptr || e->object == nullptr || v == nullptr) return;
    SpriteObject* o = e->object;
    ElementPixelPosition(v->tile, v->element, v->subX, v->subY, &o->x, &o->y);
    // Headings come before the towed vehicle, since its place is worked out from the heading and
    // point that the tractor shows.
    SetHeadingsFromVehicle(o, *v);
    if (v->carriedTeam != -1) PlaceTowedVehicle(o);
}

void RefreshAllVehicleSprites() {
    VehicleSpriteTable& t = Table();
    if (!t.made) return;
    for (int side = 0; side < kSides; ++side) {
        for (int i = 0; i < t.madeCount[side]; ++i) {
            SpriteObject* o = t.entries[side][i].object;
            if (o == nullptr || o->vehicle == nullptr) continue;
            const BattleVehicle& v = *o->vehicle;
            ElementPixelPosition(v.tile, v.element, v.subX, v.subY, &o->x, &o->y);
            SetHeadingsFromVehicle(o, v);
        }
    }
    // A second pass is needed: a towed gun with a higher index than its tractor would otherwise be
    // placed behind it and then put back on its own record's point.
    for (int side = 0; side < kSides; ++side)
        for (int i = 0; i < t.madeCount[side]; ++i)
            if (SpriteObject* o = t.entries[side][i].object; o != nullptr && o->vehicle != nullptr &&
                                                           o->vehicle->carriedTeam != -1)
                PlaceTowedVehicle(o);
}

void RefreshVehicleHeadings(const BattleTeam& team) {
    VehicleSpriteEntry* e = EntryOfTeam(team);
    BattleVehicle* v = TeamVehicle(team);
    if (e == nullptr || e->object == nullptr || v == nullptr) return;
    // Only the headings change; the point stays where a running move has brought it.
    SetHeadingsFromVehicle(e->object, *v);
}

void RebuildVehicleSprite(int side, int index) {
    VehicleSpriteEntry* e = EntryOf(side, index);
    if (e == nullptr || e->object == nullptr) return;
    std::vector<BattleVehicle>& list = CurrentBattleUnits().sides[side].vehicles;
    // The list can have become shorter since the table was filled, so the slot alone does not
    // prove that the vehicle is there.
    if (index >= static_cast<int>(list.size())) return;
    BattleVehicle& v = list[static_cast<size_t>(index)];
    if (TypeRecord(v) == nullptr) return;
    const BattleTeam* team = VehicleOwner(v);
    // The gun's own team says whether it is being carried, and that chooses the limbered picture.
    const bool limbered = team != nullptr && team->carried != 0;
    SpriteObject* o = e->object;
    // Saved over the reset and put back before the new pictures are made, so the highlight and the
    // selection mark outlast the rebuild.
    const int flags = o->flags;
    ClearAnimations(o, 1);
    ClearAnimations(o, 2);
    ResetSpriteObject(o);
    o->flags = flags;
    InitVehicleObject(o, v, index, limbered);
}

void RebuildLimberedVehicleSprite(const BattleTeam& team) {
    BattleVehicle* v = TeamVehicle(team);
    // Without a limbered picture in the archive the gun keeps the pictures it has.
    if (v == nullptr || !HasLimberPicture(v->data.vehicleType)) return;
    RebuildVehicleSprite(team.side, TeamVehicleIndex(team));
}

// --- turns and crew animations ------------------------------------------------------------

void AddHeadingTurn(SpriteObject* sprite, const BattleVehicle& v, int mode, float start, float end) {
    // Mode 1 turns the hull by mount 0, mode 2 the turret by mount 1; other modes do nothing.
    if (sprite == nullptr || (mode != 1 && mode != 2)) return;
    const int m = mode == 1 ? 0 : 1;
    const int from = v.mount[m].facing, to = v.mount[m].desiredFacing;
    HeadingTurner* turner = mode == 1 ? HullTurner(*sprite) : TurretTurner(*sprite);
    if (turner != nullptr) turner->AddTurn(from, to, start, end);
    // A hull turn carries the turret along. Turners add amounts to their own heading, so giving
    // the turret the hull's from and to is right: a hull turn of +10 takes a turret at 40 to 50. A
    // towed gun is left out, as its second picture is the limber.
    if (mode == 1 && !IsTowedGunType(v))
        if (HeadingTurner* turret = TurretTurner(*sprite)) turret->AddTurn(from, to, start, end);
}

void UpdateVehicleCrewAnimation(const BattleSoldier& soldier, const BattleTeam& team, int32_t time, int slot) {
    if (slot != kBodySlot && slot != kWeaponActionSlot) return;
    BattleVehicle* v = TeamVehicle(team);
    if (v == nullptr) return;
    SpriteObject* o = GetVehicleSprite(TeamVehicleIndex(team), team.side);
    if (o == nullptr) return;
    const ActionSlot& s = soldier.slots[slot];
    const int action = s.code;
    const float start = static_cast<float>(time);
    // The sum is made in 64 bits so that a late time cannot overflow. A duration below 1 counts as
    // 1.
    const float end = static_cast<float>(static_cast<int64_t>(time) + std::max(s.duration, 1));
    // Comes before the duty lookup, so a towed gun turns whichever crew member holds the action.
    if (IsTowedGunType(*v) && action == kActVehicleTurn) {
        AddHeadingTurn(o, *v, 1, start, end);
        return;
    }
    const int duty = GetCrewDuty(&soldier, v);
    if (duty < 0) return;
    if (action == SOL_ACT_FIRE) {
        // Duty 2 with a gun-class weapon shows the vehicle's own shot from its muzzle; other shots
        // from the crew show the soldier's effects at the sprite.
        if (duty == 2 && GetSoldierWeaponClass(soldier) == WEAP_TYPE_GUN) ShowVehicleFireEffects(*v, soldier);
        else ShowSoldierFireEffects(*o, soldier);
        return;
    }
    if (duty == 1) {
        if (action == SOL_ACT_DRIVE) {
            // An idle record never finishes by itself, so a move queued behind it would not start.
            // An unfinished move is left in place, and the new one waits its turn.
            if (o->body.first != nullptr && o->body.first->animationId == kVehicleIdleAnimation) PopAnimation(o, 1);
            AnimationRecord* r = TakeAnimationRecord();
            if (r == nullptr) return;
            r->animationId = kVehicleMoveAnimation;
            VehicleExactPosition(*v, &r->startX, &r->startY);
            ElementPixelPosition(v->nextTile, v->nextElement, v->nextSubX, v->nextSubY, &r->endX, &r->endY);
            // A next tile off the map turns the move into a stand on the spot for the same time.
            if (!IsTileOnMap(v->nextTile)) {
                r->endX = r->startX;
                r->endY = r->startY;
            }
            r->startTime = r->currentTime = start;
            r->endTime = end;
            // Any value but 0 makes StepVehicleSprite build the path; it sets 0 there, so the path
            // is built once per move.
            r->frameIndex = -1;  // the path is built when the record is first stepped
            AppendAnimation(o, r, 1);
        } else if (action == kActVehicleTurn) {
            AddHeadingTurn(o, *v, 1, start, end);
        }
        return;
    }
    // For the remaining duties the turn goes to the turret if it can rotate, otherwise the whole
    // vehicle turns to aim.
    if (action == kActVehicleTurn) AddHeadingTurn(o, *v, HasRotatingTurret(*v) ? 2 : 1, start, end);
}

void ShowVehicleFireEffects(const BattleVehicle& v, const BattleSoldier& gunner) {
    const int index = VehicleIndexOf(v);
    // A vehicle without a sprite shows nothing of its shot, not even the tracer or the sound.
    VehicleSpriteEntry* e = GetVehicleSpriteEntry(index, v.side);
    if (e == nullptr) return;
    int x = 0, y = 0;
    VehicleExactPosition(v, &x, &y);
    // The slot number is checked before it is used. Without a valid weapon the tracer and sound
    // are left out, but the shot is still noted and the flash can still appear.
    const WeaponInstance* w = gunner.weaponState.selectedSlot < kWeaponSlots
                                  ? SlotWeapon(gunner, gunner.weaponState.selectedSlot)
                                  : nullptr;
    const WeaponTypeRecord* type =
        w != nullptr && w->weaponType >= 0 && w->weaponType < WeaponTypeCount() ? &WeaponTypeAt(w->weaponType) : nullptr;
    if (type != nullptr) {
        const ActionSlot& s = gunner.slots[kWeaponActionSlot];
        if (IsTileOnMap(s.targetTile)) {
            int tx = 0, ty = 0;
            // The mask keeps the element within the 16 of a tile.
            TileElementToPoint(s.targetTile, s.targetElement & 15, &tx, &ty);
            NewMovingObject(x, y + kTracerLowered, tx, ty + kTracerLowered, type->animationKind == 1 ? 3 : 0,
                            v.side == 0 ? kTracerColourSide0 : kTracerColourSide1, 0);
        }
        // Outside the target test, so a shot at a tile off the map is heard although it has no
        // tracer.
        PlaySoundFromPoint(type->soundId, x, y);
    }
    // Set before the returns below, so the shot is noted even when no flash is shown.
    e->fired = true;
    const VehicleTypeRecord* vt = TypeRecord(v);
    // bestMount indexes the vehicle's mounts further down, so a value outside the array ends here.
    if (vt == nullptr || vt->bestMount < 0 || vt->bestGun < 0 || vt->bestMount >= kMounts) return;
    const BattleUnits& units = CurrentBattleUnits();
    const BattleTeam* team = VehicleOwner(v);
    // The flash appears for the local side's own vehicles, for a side whose units are being seen,
    // and for a team already known to the local side.
    const bool shown = v.side == units.battle.localSide || SeesEnemyUnits(v.side) ||
                       (team != nullptr && IsTeamKnownToLocalSide(team->side, team->id));
    if (!shown) return;
    int muzzle[2] = {x, y};
    VehicleMuzzlePoint(*e->object, muzzle);
    // The flash sits where the shown picture has its muzzle, but its direction comes from the
    // facing in the unit record, which a running turn may not have reached yet.
    SpawnFlashEffect(muzzle[0], muzzle[1], FacingToDirection(WrapHeading(v.mount[vt->bestMount].facing)), kVehicleFlash);
}

// --- per frame ----------------------------------------------------------------------------

void StepVehicleSprite(SpriteObject* o) {
    // Plays one frame in a fixed order: finished records out, then the hull, then the turret, then
    // the roofs. The turret needs the offset that the hull's tilt gives in this frame, and the
    // roofs need the final point.
    if (o == nullptr || o->kind != kSpriteKindVehicle) return;
    BattleVehicle* v = o->vehicle;
    // 1. Done heads dropped; an empty queue idles again.
    if (o->body.done) {
        // A finished move is popped one step after it was marked, so the sprite is shown once at
        // its end point before the next record takes over.
        PopAnimation(o, 1);
        if (o->body.first == nullptr) StartIdleRecord(o, 1);
    }
    if (o->second.done) {
        PopAnimation(o, 2);
        if (o->second.first == nullptr && TurretTurner(*o) != nullptr) StartIdleRecord(o, 2);
    }
    const float now = BattleNow();
    HeadingTurner* hullTurner = HullTurner(*o);
    HeadingTurner* turretTurner = TurretTurner(*o);
    int turretOffsetX = 0, turretOffsetY = 0;
    VehiclePart* hullPart = VehiclePartOf(o->hullPicture);
    VehiclePart* turretPart = VehiclePartOf(o->turretPicture);
    // 2. The hull record.
    AnimationRecord* r = o->body.first;
    // Until the record's start time the hull, its turner included, stays as the last step left it.
    if (r != nullptr && !(now < r->startTime)) {
        if (r->animationId == kVehicleMoveAnimation && r->frameIndex != 0) {
            if (VehiclePath* path = VehicleObjectPath(*o)) path->Build(r->startX, r->startY, r->endX, r->endY);
        }
        r->frameIndex = 0;
        r->currentTime = now;
        const int heading = hullTurner != nullptr ? hullTurner->Update(now) : 0;
        o->hullAngle = HeadingTable[heading];
        // Shadow sequences have one frame for every two headings: headings 126 and 127 both use
        // 63.
        const int frame = GetSequenceFrame(o->spriteSet, r->animationId, heading / 2, 0);
        o->frame = frame == kNoSequenceFrame ? kNoSpriteFrame : static_cast<uint16_t>(frame);
        if (r->animationId == kVehicleMoveAnimation) {
            const float span = r->endTime - r->startTime;
            // A move without a time span counts as complete, which also avoids a division by zero.
            const float f = span > 0.0f ? (now - r->startTime) / span : 1.0f;
            // The end point is taken from the record itself, so the move finishes exactly there
            // even if no path was made.
            if (!(f < 1.0f)) {
                o->body.done = 1;
                o->x = r->endX;
                o->y = r->endY;
            } else if (VehiclePath* path = VehicleObjectPath(*o); path != nullptr && path->count > 0) {
                // Picks the path point by the share of time gone: with 10 points and f = 0.35 it
                // is index 3, the fourth point. The clamp keeps rounding at the upper end inside
                // the array.
                const int i = std::clamp(static_cast<int>(std::floor(f * static_cast<float>(path->count))), 0,
                                         path->count - 1);
                o->x = path->x[i];
                o->y = path->y[i];
            }
        }
        // Done after the point and turner are up to date, so the towed gun follows this frame's
        // position and not the last one's.
        if (v != nullptr && v->carriedTeam != -1) PlaceTowedVehicle(o);
        if (hullPart != nullptr) {
            // The units keep the heights signed (a sunken element of height
            // 0 or 1 lies at -2 or -1); the tilt takes bytes 0..255 and only
            // compares them and halves sums of two, so each height is lifted
            // by 128: a dip stays a dip instead of turning into a 254 peak.
            uint8_t patch[9];
            for (int k = 0; k < 9; ++k)
                patch[k] = v != nullptr ? static_cast<uint8_t>(static_cast<int>(v->heights[k]) + 128) : 128;
            // Has to come first: it can change the tilt frame, and the bounds and the turret
            // offset below are taken from the current frame.
            hullPart->SetAngle(o->hullAngle, patch);
            hullPart->ComputeBounds();
            hullPart->GetTurretOffset(&turretOffsetX, &turretOffsetY);
            if (turretPart != nullptr) {
                // The turret copies the hull's tilt frame instead of following the ground itself,
                // so the two always lean the same way.
                turretPart->frame = hullPart->frame;
                turretPart->ComputeBounds();
                turretPart->turretOffsetX = turretOffsetX;
                turretPart->turretOffsetY = turretOffsetY;
            }
        }
    } else if (hullPart != nullptr && turretPart != nullptr) {
        // No hull record is running, so the offset kept from the last hull step is used; with
        // zeros the turret's shadow would jump to the hull's hot spot.
        turretOffsetX = turretPart->turretOffsetX;
        turretOffsetY = turretPart->turretOffsetY;
    }
    // 3. The turret record.
    // (A turret turner turns without a record too: a gun's picture follows it.)
    AnimationRecord* t = o->second.first;
    int turretHeading = 0;
    if (turretTurner != nullptr) {
        turretHeading = turretTurner->Update(now);
        o->turretAngle = HeadingTable[turretHeading];
        if (turretPart != nullptr) turretPart->angle = o->turretAngle;
    }
    if (t != nullptr && !(now < t->startTime)) {
        t->currentTime = now;
        // Stays 0 for a sprite that has a second record but no turret turner.
        const int heading = turretHeading;
        const int frame = GetSequenceFrame(o->secondSpriteSet, t->animationId, heading / 2, 0);
        o->secondFrame = frame == kNoSequenceFrame ? kNoSpriteFrame : static_cast<uint16_t>(frame);
        o->secondX = o->x + turretOffsetX;
        o->secondY = o->y + turretOffsetY;
    }
    // 4. The roofs over it.
    if (v != nullptr) MarkRoofsOverObject(v->side, o);
}

void StepAllVehicleSprites() {
    VehicleSpriteTable& t = Table();
    if (!t.made) return;
    // The order does not disturb towing, since a step with an idle record leaves the sprite's
    // point alone and so keeps the place the tractor gave it.
    for (int side = 0; side < kSides; ++side)
        for (int i = 0; i < t.madeCount[side]; ++i)
            if (t.entries[side][i].object != nullptr) StepVehicleSprite(t.entries[side][i].object);
}

void PlaceTowedVehicle(SpriteObject* tractor) {
    if (tractor == nullptr || tractor->vehicle == nullptr) return;
    const BattleVehicle& v = *tractor->vehicle;
    // Negative means that nothing is towed; the callers test for -1 only.
    if (v.carriedTeam < 0) return;
    const BattleTeam* towedTeam = FindTeam(v.side, v.carriedTeam);
    if (towedTeam == nullptr) return;
    const BattleVehicle* towed = TeamVehicle(*towedTeam);
    SpriteObject* gun = towed != nullptr ? GetVehicleSprite(TeamVehicleIndex(*towedTeam), towedTeam->side) : nullptr;
    // The towed vehicle may have no sprite, and a record that names the tractor's own team must
    // not make it tow itself.
    if (gun == nullptr || gun == tractor) return;
    // While battlePhase is zero the gun is snapped to face away from the tractor: a tractor at 10
    // gives 74, one at 100 gives 164, wrapped to 36. In the other case the gun keeps its own
    // heading and only its place is corrected.
    if (!CurrentBattleUnits().battle.battlePhase) {
        const HeadingTurner* tractorHull = HullTurner(*tractor);
        const int opposite = WrapHeading((tractorHull != nullptr ? tractorHull->heading : v.mount[0].facing) + 64);
        if (HeadingTurner* h = HullTurner(*gun)) h->Reset(opposite);
        if (HeadingTurner* h = TurretTurner(*gun)) h->Reset(opposite);
        gun->hullAngle = gun->turretAngle = HeadingTable[opposite];
    }
    // Moves the gun by the gap between the two rear points so that they meet: with the tractor's
    // at (100,120) and the gun's at (90,100) it shifts by (10,20). The gun's rear point depends on
    // its heading, so the heading has to be set before this.
    int rear[2] = {0, 0};
    VehicleRearPoint(*tractor, rear);
    int gunRear[2] = {0, 0};
    VehicleRearPoint(*gun, gunRear);
    gun->x += rear[0] - gunRear[0];
    gun->y += rear[1] - gunRear[1];
}

// --- points -------------------------------------------------------------------------------

namespace {
// The turner's heading comes first because it follows a turn step by step, whereas the record
// holds the simulation's facing.
int ShownHullHeading(const SpriteObject& o) {
    if (const HeadingTurner* t = HullTurner(o)) return t->heading;
    return o.vehicle != nullptr ? WrapHeading(o.vehicle->mount[0].facing) : 0;
}
int ShownTurretHeading(const SpriteObject& o) {
    if (const HeadingTurner* t = TurretTurner(o)) return t->heading;
    return o.vehicle != nullptr ? WrapHeading(o.vehicle->mount[1].facing) : 0;
}
}  // namespace

// Goes from the sprite's point along the shown heading by the picture's extent above its hot spot.
// The turret picture is used if there is one, except for a towed gun, whose barrel belongs to the
// hull picture because the second one is the limber.
void VehicleMuzzlePoint(const SpriteObject& o, int out[2]) {
    int top = 0, bottom = 0;
    const bool towed = o.vehicle != nullptr && IsTowedGunType(*o.vehicle);
    if (towed || o.turretPicture == nullptr) {
        PictureExtents(o.hullPicture, &top, &bottom);
        PointAt(o.x, o.y, ShownHullHeading(o), top, out);
        return;
    }
    PictureExtents(o.turretPicture, &top, &bottom);
    PointAt(o.x, o.y, ShownTurretHeading(o), top, out);
}

void VehicleRearPoint(const SpriteObject& o, int out[2]) {
    int top = 0, bottom = 0;
    PictureExtents(o.hullPicture, &top, &bottom);
    // 64 is half of the 128 headings, so the point lies directly behind the shown hull.
    PointAt(o.x, o.y, ShownHullHeading(o) + 64, top, out);
}

void VehicleDustPoint(const SpriteObject& o, int out[2]) {
    int top = 0, bottom = 0;
    PictureExtents(o.hullPicture, &top, &bottom);
    // Two pixels beyond the picture's lower edge: with 24 rows below the hot spot the point lies
    // 26 pixels behind it.
    PointAt(o.x, o.y, ShownHullHeading(o) + 64, bottom + 2, out);
}

// Gives the two angles in the order the caller draws with; for a towed gun they change places, the
// second picture's angle coming first.
void VehiclePictureAngles(const SpriteObject& o, float* first, float* second) {
    if (o.vehicle != nullptr && IsTowedGunType(*o.vehicle)) {
        *first = o.turretAngle;
        *second = o.hullAngle;
        return;
    }
    *first = o.hullAngle;
    *second = o.turretAngle;
}

// The object holds these parts by a base type. The cast gives null for an empty place as well as
// for a part of another type, so callers test the result before they use it.
HeadingTurner* HullTurner(const SpriteObject& o) { return dynamic_cast<HeadingTurner*>(o.hullTurner.get()); }
HeadingTurner* TurretTurner(const SpriteObject& o) { return dynamic_cast<HeadingTurner*>(o.turretTurner.get()); }
VehiclePath* VehicleObjectPath(const SpriteObject& o) { return dynamic_cast<VehiclePath*>(o.path.get()); }
