#pragma once
// Vehicle graphics objects: every vehicle and gun of a battle is one sprite
// object of kind 4 carrying up to two rotated pictures (the hull or gun, and
// the turret or limber) and their shadow frames. This file keeps the per-side
// table of those objects (2 x 300), builds them at battle start and again
// when a gun is limbered or unlimbered, turns hull and turret smoothly on the
// 128 headings (HeadingTurner), carries a driving vehicle along a pixel path
// (VehiclePath, from the static line-step lists), keeps a towed gun behind
// its tractor, tilts the parts with the ground and starts the crew's
// animations (driving, turning, the main gun's fire).
//
// The fired flag and the next dust time belong to the view: they live in the
// table entry (VehicleSpriteEntry), never in the battle's vehicle record. The
// view writes no battle record; before the battle has begun a towed gun takes
// the heading opposite its tractor's on its sprite only.
#include <cstdint>

#include "battle/view/ScenePools.h"

struct BattleSoldier;
struct BattleTeam;
struct BattleVehicle;
struct RotatedSprite;

inline constexpr int kTurnSegments = 8;
inline constexpr int kMaxTurnAmount = 8;        // heading units per segment
inline constexpr int kVehiclePathPoints = 14;
inline constexpr int kLineStepHeadings = 32;    // lists; the other headings are quarter turns of them
inline constexpr int kLineStepPoints = 14;

// The hull shadow set of a vehicle whose name the shadow-set table does not
// know (no shadow is drawn); a turret without a shadow has set 0.
inline constexpr int kNoVehicleShadowSet = -1;

// Animation ids of the vehicle records (sequences of the shadow sets).
inline constexpr int kVehicleIdleAnimation = 0;
inline constexpr int kVehicleMoveAnimation = 1;

// --- heading turner ---------------------------------------------------------------------

struct TurnSegment {
    bool active = false;
    int from = 0;           // heading when the turn was asked for
    int target = 0;         // from + amount, not wrapped
    float direction = 1.0f; // +1 clockwise, -1 anticlockwise
    int turned = 0;         // heading units yielded so far (signed)
    float startTime = 0;    // battle clock, tenths
    float duration = 0;
    int amount = 0;         // signed, at most kMaxTurnAmount units
};

// Turns one part (hull or turret) toward new headings in segments of at most
// 8 units; a segment spreads its turn over its duration. Fixed storage:
// updating allocates nothing.
struct HeadingTurner final : SpriteObjectPart {
    int heading = 0;        // shown heading 0..127
    int activeCount = 0;    // segments active after the last update (or add)
    TurnSegment segments[kTurnSegments];
    // The compositor's heading hold (hull turners): the remembered sprite
    // point and the count of changes seen while the shown heading lags.
    int holdX = 0, holdY = 0;
    int holdChanges = 0;

    explicit HeadingTurner(int startHeading = 0) { Reset(startHeading); }
    // The heading (wrapped into 0..127) and no segment.
    void Reset(int newHeading);
    // A segment from `from` toward `to` by the shorter way, at most 8 units,
    // over [start, end]. Ignored (false) when all eight segments are active.
    bool AddTurn(int from, int to, float start, float end);
    // Advances every active segment to `now`: an ended one (duration not more
    // than the elapsed time) yields what is left of its amount, a running one
    // the truncated share elapsed / duration x amount less what it turned; a
    // segment whose start lies ahead yields nothing. The heading moves by the
    // sum and wraps into 0..127. Answers the heading.
    int Update(float now);
    bool IsTurning() const { return activeCount > 0; }
};

// --- line steps and paths ---------------------------------------------------------------

// One straight line of about ten pixels in a heading: its points as offsets
// from the start, nearest first.
struct LineStepList {
    int8_t count = 0;
    int8_t dx[kLineStepPoints] = {};
    int8_t dy[kLineStepPoints] = {};
};
// The list of heading 0..31 (others: empty).
const LineStepList& BaseLineSteps(int heading);
// The number of steps of any heading (wrapped into 0..127) and step i of it:
// headings 32..63 use (-dy, dx) of the base list, 64..95 (-dx, -dy), 96..127
// (dy, -dx). A step outside the list gives (0, 0).
int LineStepCount(int heading);
void LineStep(int heading, int i, int* dx, int* dy);

// The pixel points a driving vehicle passes through on one move record.
struct VehiclePath final : SpriteObjectPart {
    int count = 0;
    int x[kVehiclePathPoints] = {};
    int y[kVehiclePathPoints] = {};

    // The start plus the line steps of the heading from start to end, in
    // order, until a point equals the end (kept as the last), or a point has
    // passed the end (the end takes its place), or the steps run out (the
    // end replaces the last point). A move of no length is the end alone.
    void Build(int startX, int startY, int endX, int endY);
};

// --- the vehicle sprite table -----------------------------------------------------------

// One vehicle's entry: its sprite object and the view's own state of it.
struct VehicleSpriteEntry {
    SpriteObject* object = nullptr;
    bool fired = false;            // the main gun fired; the muzzle blast clears it
    int32_t nextDustTime = 0;      // battle clock of the next dust cloud, 0 none
};

// Battle load: an empty table (every entry null, made counts 0). Calling it
// again first frees what the table holds.
void CreateVehicleSpritePool();
// Battle teardown: every object (pictures, records, turners, path) back to
// the scene pools; the table emptied.
void FreeVehicleSpritePool();

// The sprite of vehicle `index` of `side`; null for a side other than 0 or 1,
// an index outside 0..299 or at or beyond the made count, or no sprite.
SpriteObject* GetVehicleSprite(int index, int side);
VehicleSpriteEntry* GetVehicleSpriteEntry(int index, int side);
// The entry whose object this is (through its vehicle link); null when none.
VehicleSpriteEntry* FindVehicleSpriteEntry(const SpriteObject& object);
int VehicleSpriteMadeCount(int side);

// The vehicle's exact position: its tile, element and sub-element offsets
// (the map's ElementPixelPosition).
void VehicleExactPosition(const BattleVehicle& vehicle, int* x, int* y);
// The tile and element under the vehicle's sprite point; false without a
// sprite or off the map. (The simulation's VehicleSpriteTile keeps the
// vehicle's own tile; this is the view's form.)
bool VehicleSpriteTileUnderPoint(const BattleVehicle& vehicle, int* tile, int* element);

// Flag bit 1 (on/off) and bit 0 on the sprite of a team's vehicle; bit 0
// cleared on every vehicle sprite.
void SetTeamVehicleSpriteFlag(const BattleTeam& team, bool on);
void MarkTeamVehicleSprite(const BattleTeam& team);
void ClearVehicleSpriteMarks();

// Guns.azp holds "<hull picture>_norm_limb.tex" for the type.
bool HasLimberPicture(int vehicleType);
// Battle load, after the sprite bank is ready and before CreateVehicleSprites:
// the shadow sets of every vehicle type on the map (LoadVehicleShadowSprites),
// with the limber set when the type has a limber picture.
void LoadBattleVehicleShadowSets(bool zoomed);

// The two pictures of a vehicle as its team and the weather ask (hull, and
// turret unless the type's turret is "NONE"; a gun: the gun and its limber,
// or the limbered gun alone). Either may come back null.
void MakeVehiclePictures(const BattleVehicle& vehicle, RotatedSprite** hull, RotatedSprite** turret, bool limbered);

// Battle start: a sprite for every vehicle of both sides that has a type, an
// id and a place on the map (aircraft: none here).
void CreateVehicleSprites();
// The sprite moved to the vehicle's position, both turners and angles set
// from its headings; a tractor places its towed gun.
void RefreshVehicleSprite(const BattleTeam& team);
// Only the two headings and angles.
void RefreshVehicleHeadings(const BattleTeam& team);
// RefreshVehicleSprite for every vehicle sprite, towed guns placed last: for
// a set-up that placed the teams after the sprites were made without
// refreshing them (a start deployment's PlaceTeamAt).
void RefreshAllVehicleSprites();
// The sprite made again in place: pictures (limbered when the team is
// carried, then with the limber shadow set), turners and idle records.
void RebuildVehicleSprite(int side, int index);
// The same for a team's vehicle, only when its type has a limber picture.
void RebuildLimberedVehicleSprite(const BattleTeam& team);

// A turn of the hull (mode 1) or turret (mode 2) from the vehicle's heading
// of that part toward its target heading, over [start, end]. A hull turn of
// a vehicle that is not a towed gun turns the turret with it.
void AddHeadingTurn(SpriteObject* sprite, const BattleVehicle& vehicle, int mode, float start, float end);
// The vehicle side of a crew soldier's action change (called by the soldier
// sprites for vehicle-team soldiers whose slot action is not REST).
void UpdateVehicleCrewAnimation(const BattleSoldier& soldier, const BattleTeam& team, int32_t time, int slot);
// The gunner fired the main gun: tracer, fire sound, fired flag, flash.
void ShowVehicleFireEffects(const BattleVehicle& vehicle, const BattleSoldier& gunner);

// The per-frame step of one vehicle sprite and of all of them.
void StepVehicleSprite(SpriteObject* sprite);
void StepAllVehicleSprites();
// Sets the towed gun's point so that its rear point meets the tractor's;
// before the battle has begun the gun also faces away from the tractor.
void PlaceTowedVehicle(SpriteObject* tractor);

// Points of a vehicle sprite (map pixels): the muzzle (turret heading and
// top extent, or the hull's for a towed gun or a sprite without a turret),
// the rear (hull heading + 64 at the hull's top extent) and the dust point
// (hull heading + 64 at the hull's bottom extent + 2).
void VehicleMuzzlePoint(const SpriteObject& sprite, int out[2]);
void VehicleRearPoint(const SpriteObject& sprite, int out[2]);
void VehicleDustPoint(const SpriteObject& sprite, int out[2]);
// The angles the two pictures are drawn with: hull and turret angle, or for
// a towed gun (gun picture first, limber second) the turret angle first.
void VehiclePictureAngles(const SpriteObject& sprite, float* first, float* second);

// The turners and path of a vehicle object (null when it has none).
HeadingTurner* HullTurner(const SpriteObject& sprite);
HeadingTurner* TurretTurner(const SpriteObject& sprite);
VehiclePath* VehicleObjectPath(const SpriteObject& sprite);
