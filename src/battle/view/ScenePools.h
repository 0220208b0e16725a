#pragma once
// The scene's three fixed pools, made at battle load and freed at teardown:
// sprite objects (a soldier, a vehicle with its parts, a marker), animation
// records (one queued animation of a sprite object) and moving objects (a
// short line travelling between two map points: tracers, order-path
// previews). Records are taken from and returned to singly linked free lists
// in constant time; nothing is allocated while a battle runs.
//
// Also here: the queue operations on a sprite object's two animation queues,
// the frame step of an animation, the moving objects' step, the per-frame
// scene update, the night test and the team indicator's placement.
#include <cstdint>
#include <memory>

#include "battle/units/BattleRecords.h"
#include "core/Rect.h"

struct RotatedSprite;

inline constexpr int kSpriteObjectPoolSize = 1000;
inline constexpr int kAnimationRecordPoolSize = 1000;
inline constexpr int kMovingObjectPoolSize = 200;
inline constexpr int kSpritesPerSide = 300;
inline constexpr int kSpriteRoofIds = 10;
// An object frame that names no picture (the sequence gave none): the
// compositor draws nothing for it.
inline constexpr uint16_t kNoSpriteFrame = 0xFFFF;
// GetSequenceFrame's answer when the set, sequence, group, direction or step
// does not exist.
inline constexpr int kNoSequenceFrame = -1;

// The string of the warning logged once per battle when the record pool runs dry.
inline constexpr int kAnimationPoolEmptyString = 30803;

// Sprite object kinds.
enum : uint32_t {
    kSpriteKindPlain = 1,       // a soldier or a plain sprite
    kSpriteKindThreeFrame = 2,  // frame, second frame, third frame
    kSpriteKindRotated = 3,     // a sprite plus one rotated picture
    kSpriteKindVehicle = 4,
};

// Owned parts of a vehicle object (its heading turners and path), defined by
// the vehicle code; deleted when the object is released.
struct SpriteObjectPart {
    virtual ~SpriteObjectPart() = default;
};

struct AnimationRecord;

// One animation queue of a sprite object.
struct AnimationQueue {
    uint16_t count = 0;
    AnimationRecord* first = nullptr;
    AnimationRecord* last = nullptr;
    uint8_t done = 0;
};

struct SpriteObject {
    uint32_t kind = kSpriteKindPlain;
    uint16_t index = 0;           // soldier or vehicle index within its side
    int spriteSet = 0;            // sprite bank slot of its sequences (a vehicle: the hull shadow set)
    int secondSpriteSet = 0;      // a vehicle's turret shadow set, 0 for none
    int x = 0, y = 0;             // map pixels
    int secondX = 0, secondY = 0; // a vehicle's turret shadow point
    uint16_t frame = 0;           // image frame (a vehicle: hull shadow frame)
    uint16_t secondFrame = 0;     // three-frame object; a vehicle's turret shadow frame (0xFFFF none)
    uint16_t thirdFrame = 0;
    RotatedSprite* hullPicture = nullptr;    // owned (FreeRotatedSprite)
    RotatedSprite* turretPicture = nullptr;  // owned
    int depthClass = 0;           // soldiers: 0 fallen, 1 prone, 2 crouching or standing
    uint8_t direction = 0;        // 0..7
    BattleSoldier* soldier = nullptr;
    BattleVehicle* vehicle = nullptr;
    AnimationQueue body;          // queue 1
    float hullAngle = 0;          // radians
    AnimationQueue second;        // queue 2
    float turretAngle = 0;
    float lastStepDistance = 0;   // travelled at the last frame step of a moving animation
    int flags = 0;                // bit 0 marked (selected team), bit 1 highlighted
    int16_t roofCount = 0;
    int roofIds[kSpriteRoofIds] = {};
    std::unique_ptr<SpriteObjectPart> hullTurner;
    std::unique_ptr<SpriteObjectPart> turretTurner;
    std::unique_ptr<SpriteObjectPart> path;
    SpriteObject* next = nullptr;  // free-list link
};

enum : uint32_t { kSpriteFlagMarked = 1, kSpriteFlagHighlighted = 2 };

// One queued animation. The sequence is animation id `animationId` of the
// object's sprite set for the queue (queue 1: its sprite set, queue 2: its
// second sprite set), looked up through GetSequenceFrame's checks at each step.
struct AnimationRecord {
    int animationId = 0;
    int endX = 0, endY = 0;
    int startX = 0, startY = 0;
    int16_t frameIndex = 0;
    int16_t frameStep = 1;
    uint8_t direction = 0;
    float startTime = 0, currentTime = 0, endTime = 0;  // battle clock, tenths of a second
    int bodyAction = 0, weaponAction = 0;
    uint8_t bodySlot = 0;         // started by a change of the body action slot
    int done = 0;
    AnimationRecord* next = nullptr;  // queue and free-list link
    uint8_t turning = 0;
};

struct MovingObject {
    int x = 0, y = 0;             // map pixels
    int dx = 0, dy = 0;           // advance per step
    uint16_t steps = 0;
    uint16_t step = 0;
    int lineStyle = 0;
    int colour = 0;               // palette index
    MovingObject* next = nullptr;
};

// Moving object kinds with a rule of their own.
inline constexpr int kMovingKindOrderPath = 200;  // always 10 steps
inline constexpr int kMovingKindHiddenShot = 300; // starts 0..3 steps along its path

// Pool figures (the runner prints them).
struct ScenePoolStats {
    int spriteFree = 0, spriteHighWater = 0;
    int recordFree = 0, recordHighWater = 0;
    int movingFree = 0, movingActive = 0, movingHighWater = 0;
    int recordRefused = 0;        // TakeAnimationRecord calls refused on an empty pool
};

// --- pools ---------------------------------------------------------------------------------

// At battle load: allocates the three pools (all records free), makes the
// soldier and vehicle sprite tables (empty: the sprites are made once the
// battle is set up) and clears the decoration list and its flag table.
// Calling it again starts afresh.
void InitScenePools();
// At battle teardown: frees the sprite tables (their objects and records
// back to the pools), returns the active moving objects and empties the
// decoration list and the flag table.
void ReleaseScenePools();
// Frees the three pools (after ReleaseScenePools). Tolerates none.
void FreeScenePools();
bool AreScenePoolsReady();
ScenePoolStats GetScenePoolStats();

// The first free object, reset; null when the pool is empty (or not made).
SpriteObject* TakeSpriteObject();
// Kind 1; index, sets, point, frames, pictures (freed), depth class,
// direction, links, queue headers, roof count, turners and path cleared; the
// low 16 bits of the flags cleared. The second point, the angles and the
// distance keep their values.
void ResetSpriteObject(SpriteObject* object);
// Frees its turners and path, returns the records still in its queues and
// returns it to the pool (null: nothing).
void ReleaseSpriteObject(SpriteObject* object);

// A record with every field 0 but the frame step (+1) and the start time
// (left as it was). On an empty pool: null, the refusal counted, and one
// warning per battle (string 30803); the caller keeps its current animation.
AnimationRecord* TakeAnimationRecord();
void ReleaseAnimationRecord(AnimationRecord* record);

// Queue 1 is the body queue, 2 the second; any other number does nothing
// (null for the queries).
AnimationQueue* GetAnimationQueue(SpriteObject* object, int queue);
void AppendAnimation(SpriteObject* object, AnimationRecord* record, int queue);
// Returns the first record to the pool and clears the queue's done flag.
// Answers the new first record (null when the queue is now empty or was).
AnimationRecord* PopAnimation(SpriteObject* object, int queue);
void DropLastAnimation(SpriteObject* object, int queue);
void ClearAnimations(SpriteObject* object, int queue);

// The frame step on the first record of the body queue / of a queue (see
// AnimationRecord for the set each queue reads). During deployment the
// record jumps to its last frame at once and holds it there (a play-once
// sequence is then done).
void StepAnimation(SpriteObject* object);
void StepAnimationQueue(SpriteObject* object, int queue);

// The image frame of sprite bank slot `set`'s sequence at a step (through
// the direction group for a directional sequence); kNoSequenceFrame for a
// set not loaded, a sequence outside list A, a group outside list B, a
// direction beyond the group, a step beyond the frame count or a frame the
// set does not hold.
int GetSequenceFrame(int set, int sequence, int direction, int step);

// For every object of both sides' tables: both queues emptied, both rotated
// pictures freed, the object released and its entry cleared; counts to 0.
void ResetSpritePool(SpriteObject* objects[kSides][kSpritesPerSide], int counts[kSides]);

// steps: 10 for kind 200, else (max(|dx|,|dy|) + min(|dx|,|dy|)/2) / 42 in
// 1..10; kind 300 starts 0..3 steps along (the view's generator). Nothing
// when 200 are active or none is free.
void NewMovingObject(int x0, int y0, int x1, int y1, int lineStyle, int colour, int kind);
// One step for every active object; one at its last step is removed.
void StepMovingObjects();
// The active moving objects, newest first (walk through `next`).
const MovingObject* FirstActiveMovingObject();

// Once per UI step and once per rendered frame: soldier animations, vehicle
// graphics and the aircraft passes, due map damage, moving objects, flying
// objects.
void UpdateScene();

// The game state's light condition is 6 or 7; false without a game state.
bool IsNightBattle();

// The team's indicator box (the size of the battle gadget bank's picture 88)
// in map pixels above the team, kept inside the map: over the middle of a
// vehicle team's vehicle picture (its hull picture's bounds at its sprite's
// point), else over the team's point. `rect` gives the size in (right -
// left, bottom - top) when no bank is loaded; it is moved.
void PlaceTeamIndicator(const BattleTeam& team, Rect* rect);
