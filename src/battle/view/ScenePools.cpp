/*
 * Hands out sprite objects, animation records and moving objects from three preallocated vectors
 * by unlinking them from free lists, and takes them back by pushing them onto the front.
 * InitScenePools must run before anything is taken, and ReleaseScenePools before FreeScenePools,
 * because the sprite tables return their objects to pools that must still exist. An animation
 * record goes from the free list into one of a sprite object's two queues, is stepped there
 * against its own times, and returns when it is popped, dropped or cleared. StepQueue turns the
 * queue's first record into the object's frame through GetSequenceFrame. UpdateScene drives the
 * per-frame work, and the last function places a team's indicator box.
 */
#include "battle/view/ScenePools.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "battle/map/BattleMap.h"
#include "battle/sim/BattleState.h"
#include "battle/units/TeamRules.h"
#include "battle/view/Aircraft.h"
#include "battle/view/Decorations.h"
#include "battle/view/EffectManager.h"
#include "battle/view/SoldierSprites.h"
#include "battle/view/VehicleSprites.h"
#include "battle/view/ViewState.h"
#include "core/ResourceLibrary.h"
#include "gfx/RotatedSprite.h"
#include "gfx/SpriteSet.h"
#include "ui/GadgetBank.h"

namespace {

// The three pools of the battle: records allocated once at battle load and
// linked as free lists; counts and high-water marks beside them.
struct Pools {
    // Raw pointers into these vectors are held by the free lists, the queues and the callers, so
    // the vectors must not be resized between InitScenePools and FreeScenePools.
    std::vector<SpriteObject> sprites;
    std::vector<AnimationRecord> records;
    std::vector<MovingObject> moving;
    SpriteObject* freeSprites = nullptr;
    AnimationRecord* freeRecords = nullptr;
    MovingObject* freeMoving = nullptr;
    // A moving object is on exactly one of the free and active lists, both linked through the same
    // next field.
    MovingObject* activeMoving = nullptr;
    ScenePoolStats stats;
    // Set at the first refused animation record so that the message is printed once;
    // InitScenePools clears it.
    bool warned = false;
};

Pools& ThePools() {
    static Pools pools;
    return pools;
}

// The pictures are raw owning pointers, so they are nulled after freeing; a second call on the
// same object then does nothing.
void FreePictures(SpriteObject* o) {
    if (o->hullPicture) FreeRotatedSprite(o->hullPicture);
    if (o->turretPicture) FreeRotatedSprite(o->turretPicture);
    o->hullPicture = nullptr;
    o->turretPicture = nullptr;
}

// Records in use are the pool size less the free count: with 1000 records and 990 free, the mark
// rises to at least 10. Call it after the free count has been lowered.
void NoteUse(int size, int freeCount, int* highWater) {
    *highWater = std::max(*highWater, size - freeCount);
}

// The list-A entry of a sequence, or null when the set or the sequence does not exist.
const SpriteListEntry* SequenceEntry(int set, int sequence, const SpriteSetSlot** outSlot) {
    // outSlot is written only when an entry is found, so callers must test the result before they
    // use the slot.
    if (set < 0 || set >= kSpriteBankSlots) return nullptr;
    const SpriteSetSlot& slot = GetSpriteBank().slots[set];
    if (!slot.Loaded() || sequence < 0 || sequence >= static_cast<int>(slot.listA.size())) return nullptr;
    *outSlot = &slot;
    return &slot.listA[static_cast<size_t>(sequence)];
}

// The record's frame target: floor(elapsed fraction x frame count); the
// fraction is 1 when the span is empty. Kept within -1..count + 1 so that
// any clock values convert safely.
int FrameTarget(const AnimationRecord& r, int count) {
    // With 8 frames, a start of 100, an end of 140 and a current time of 115, the fraction is
    // 0.375 and the target is 3. At the end time the target is 8, one past the last frame, which
    // lets StepQueue run off the end and apply the play mode.
    const float span = r.endTime - r.startTime;
    float fraction = span == 0.0f ? 1.0f : (r.currentTime - r.startTime) / span;
    if (std::isnan(fraction)) fraction = 0.0f;
    const float target = std::floor(fraction * static_cast<float>(count));
    if (!(target > -1.0f)) return -1;
    if (!(target < static_cast<float>(count) + 1.0f)) return count + 1;
    return static_cast<int>(target);
}

// Moves the first record on by at most one frame per call, even when its time is several frames
// ahead. A queue marked done is left alone until PopAnimation or ClearAnimations clears the mark.
// The record's start and end times are not changed here, so a repeating animation depends on its
// caller to move them.
void StepQueue(SpriteObject* object, AnimationQueue* queue, int set) {
    if (object == nullptr || queue == nullptr || queue->done || queue->first == nullptr) return;
    AnimationRecord& r = *queue->first;
    const bool deploying = IsDeploymentPhase();
    if (deploying) r.currentTime = r.endTime;
    const SpriteSetSlot* slot = nullptr;
    const SpriteListEntry* seq = SequenceEntry(set, r.animationId, &slot);
    // A missing or empty sequence blanks the object but does not mark the queue done.
    if (seq == nullptr || seq->count == 0) {
        object->frame = kNoSpriteFrame;
        return;
    }
    const int count = seq->count;
    if (deploying) {
        // Deployment shows every animation's last frame at once and holds it
        // there; a sequence that plays once is then finished.
        object->direction = r.direction;
        r.frameIndex = static_cast<int16_t>(count - 1);
        const int mode = SequencePlayMode(*seq);
        // Modes 2 and 3 repeat, so they are not marked done even while their last frame is held.
        if (mode != 2 && mode != 3) queue->done = 1;
        const int frame = GetSequenceFrame(set, r.animationId, object->direction, r.frameIndex);
        object->frame = frame == kNoSequenceFrame ? kNoSpriteFrame : static_cast<uint16_t>(frame);
        return;
    }
    // Waits until the clock has passed the frame already shown. A single-frame sequence skips the
    // wait and reaches its play mode at the first step, so a play-once one is done at once.
    if (count > 1 && r.frameIndex >= FrameTarget(r, count)) return;
    int index = r.frameIndex + r.frameStep;
    object->direction = r.direction;
    if (index >= count || index <= 0) {
        switch (SequencePlayMode(*seq)) {
            case 2:  // loop
                index = 0;
                break;
            case 3:  // ping-pong: back the other way from where it went out
                // With 8 frames, stepping from 7 gives 8; the step turns to -1 and the index
                // returns to 7, so the end frame lasts two steps. On the way back, stepping from 1
                // gives 0, which turns the step again and stays at 1.
                r.frameStep = static_cast<int16_t>(-r.frameStep);
                index += r.frameStep;
                break;
            default:  // 1 once, and any other mode alike: hold the last frame
                index = count - 1;
                queue->done = 1;
                break;
        }
    }
    r.frameIndex = static_cast<int16_t>(index);
    const int frame = GetSequenceFrame(set, r.animationId, object->direction, r.frameIndex);
    object->frame = frame == kNoSequenceFrame ? kNoSpriteFrame : static_cast<uint16_t>(frame);
}

void ReleaseRecordChain(AnimationRecord* r) {
    while (r) {
        // Read next before the release, which overwrites it with the free-list link.
        AnimationRecord* next = r->next;
        ReleaseAnimationRecord(r);
        r = next;
    }
}

void LogEmptyRecordPool() {
    const std::string text = HasStringRef(kAnimationPoolEmptyString)
                                 ? std::string(GetStringRef(kAnimationPoolEmptyString))
                                 : std::string("The animation record pool is exhausted.");
    std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace

// --- pools ---------------------------------------------------------------------------------

void InitScenePools() {
    Pools& p = ThePools();
    // The sprite tables of a battle still standing give their objects back
    // first, while the pools those objects live in still exist; the tables
    // start empty and take nothing from the pools.
    CreateSoldierSpritePool();
    CreateVehicleSpritePool();
    FreeScenePools();
    p.sprites.resize(kSpriteObjectPoolSize);
    p.records.resize(kAnimationRecordPoolSize);
    p.moving.resize(kMovingObjectPoolSize);
    // Each record links to its neighbour and the last to null, so a fresh pool hands its records
    // out in index order; later the most recently returned one goes first.
    for (int i = 0; i < kSpriteObjectPoolSize; ++i)
        p.sprites[static_cast<size_t>(i)].next = i + 1 < kSpriteObjectPoolSize ? &p.sprites[static_cast<size_t>(i) + 1] : nullptr;
    for (int i = 0; i < kAnimationRecordPoolSize; ++i)
        p.records[static_cast<size_t>(i)].next = i + 1 < kAnimationRecordPoolSize ? &p.records[static_cast<size_t>(i) + 1] : nullptr;
    for (int i = 0; i < kMovingObjectPoolSize; ++i)
        p.moving[static_cast<size_t>(i)].next = i + 1 < kMovingObjectPoolSize ? &p.moving[static_cast<size_t>(i) + 1] : nullptr;
    p.freeSprites = &p.sprites[0];
    p.freeRecords = &p.records[0];
    p.freeMoving = &p.moving[0];
    p.activeMoving = nullptr;
    // Also drops the high-water marks and the refusal count that FreeScenePools carried over, so
    // the figures cover one battle.
    p.stats = ScenePoolStats{};
    p.stats.spriteFree = kSpriteObjectPoolSize;
    p.stats.recordFree = kAnimationRecordPoolSize;
    p.stats.movingFree = kMovingObjectPoolSize;
    p.warned = false;
    ResetDecorations();
}

void ReleaseScenePools() {
    Pools& p = ThePools();
    FreeSoldierSprites();
    FreeVehicleSpritePool();
    // Moves each active object to the free list and keeps both counts in step with the lists. The
    // pool memory stays allocated.
    while (p.activeMoving) {
        MovingObject* m = p.activeMoving;
        p.activeMoving = m->next;
        m->next = p.freeMoving;
        p.freeMoving = m;
        --p.stats.movingActive;
        ++p.stats.movingFree;
    }
    ResetDecorations();
}

void FreeScenePools() {
    Pools& p = ThePools();
    // Clearing the vector destroys the turners and paths through their owning pointers, but not
    // the pictures, which must be freed by hand first. Every pointer into the pools is invalid
    // afterwards.
    for (SpriteObject& o : p.sprites) FreePictures(&o);
    p.sprites.clear();
    p.sprites.shrink_to_fit();
    p.records.clear();
    p.records.shrink_to_fit();
    p.moving.clear();
    p.moving.shrink_to_fit();
    p.freeSprites = nullptr;
    p.freeRecords = nullptr;
    p.freeMoving = nullptr;
    p.activeMoving = nullptr;
    const ScenePoolStats last = p.stats;
    p.stats = ScenePoolStats{};
    // The high-water marks stay readable after teardown (the runner prints them).
    p.stats.spriteHighWater = last.spriteHighWater;
    p.stats.recordHighWater = last.recordHighWater;
    p.stats.movingHighWater = last.movingHighWater;
    p.stats.recordRefused = last.recordRefused;
}

// The three vectors are filled and emptied together, so testing one answers for all.
bool AreScenePoolsReady() { return !ThePools().sprites.empty(); }

ScenePoolStats GetScenePoolStats() { return ThePools().stats; }

SpriteObject* TakeSpriteObject() {
    Pools& p = ThePools();
    SpriteObject* o = p.freeSprites;
    if (o == nullptr) return nullptr;
    p.freeSprites = o->next;
    --p.stats.spriteFree;
    NoteUse(kSpriteObjectPoolSize, p.stats.spriteFree, &p.stats.spriteHighWater);
    // Reset only after unlinking: it nulls the next field, which would cut the free list if the
    // object were still its head.
    ResetSpriteObject(o);
    return o;
}

void ResetSpriteObject(SpriteObject* o) {
    if (o == nullptr) return;
    o->kind = kSpriteKindPlain;
    o->index = 0;
    o->spriteSet = 0;
    o->secondSpriteSet = 0;
    o->x = o->y = 0;
    o->frame = o->secondFrame = o->thirdFrame = 0;
    FreePictures(o);
    o->depthClass = 0;
    o->direction = 0;
    o->soldier = nullptr;
    o->vehicle = nullptr;
    // The queue headers are simply overwritten, so records still queued would be lost to the pool.
    // Objects from the free list have empty queues because ReleaseSpriteObject clears them; for
    // any other object call ClearAnimations first.
    o->body = AnimationQueue{};
    o->second = AnimationQueue{};
    o->roofCount = 0;
    o->hullTurner.reset();
    o->turretTurner.reset();
    o->path.reset();
    o->flags &= ~0xFFFF;
    o->next = nullptr;
}

// The rotated pictures stay with the object until it is taken again or the pools are freed.
// Release an object once only, and clear every table entry that points to it, since the free list
// reuses its next field.
void ReleaseSpriteObject(SpriteObject* o) {
    if (o == nullptr) return;
    Pools& p = ThePools();
    // Records still queued go back too, or they would be lost to the pool
    // until the battle ends.
    ClearAnimations(o, 1);
    ClearAnimations(o, 2);
    o->hullTurner.reset();
    o->turretTurner.reset();
    o->path.reset();
    o->next = p.freeSprites;
    p.freeSprites = o;
    ++p.stats.spriteFree;
}

AnimationRecord* TakeAnimationRecord() {
    Pools& p = ThePools();
    AnimationRecord* r = p.freeRecords;
    if (r == nullptr) {
        ++p.stats.recordRefused;
        if (!p.warned) {
            p.warned = true;
            LogEmptyRecordPool();
        }
        return nullptr;
    }
    p.freeRecords = r->next;
    --p.stats.recordFree;
    NoteUse(kAnimationRecordPoolSize, p.stats.recordFree, &p.stats.recordHighWater);
    // Saved because the assignment below would zero it.
    const float startTime = r->startTime;
    *r = AnimationRecord{};
    r->frameStep = 1;
    r->startTime = startTime;
    return r;
}

// The record must already be out of its queue, or its queue must be about to drop it, because next
// becomes the free-list link. The other fields keep their old values until the record is taken
// again.
void ReleaseAnimationRecord(AnimationRecord* r) {
    if (r == nullptr) return;
    Pools& p = ThePools();
    r->next = p.freeRecords;
    p.freeRecords = r;
    ++p.stats.recordFree;
}

AnimationQueue* GetAnimationQueue(SpriteObject* object, int queue) {
    if (object == nullptr) return nullptr;
    if (queue == 1) return &object->body;
    if (queue == 2) return &object->second;
    return nullptr;
}

// The queue takes over the record, which must not be in another queue since its next link is cut.
// With a null object or an unknown queue number nothing is linked and the record stays with the
// caller.
void AppendAnimation(SpriteObject* object, AnimationRecord* record, int queue) {
    AnimationQueue* q = GetAnimationQueue(object, queue);
    if (q == nullptr || record == nullptr) return;
    record->next = nullptr;
    if (q->last) q->last->next = record;
    else q->first = record;
    q->last = record;
    ++q->count;
}

AnimationRecord* PopAnimation(SpriteObject* object, int queue) {
    AnimationQueue* q = GetAnimationQueue(object, queue);
    if (q == nullptr || q->first == nullptr) return nullptr;
    AnimationRecord* head = q->first;
    // StepQueue skips a queue marked done, so the mark must go for the following record to play.
    q->done = 0;
    q->first = head->next;
    // Without this, the next AppendAnimation would link its record behind one that is back in the
    // pool.
    if (q->first == nullptr) q->last = nullptr;
    if (q->count > 0) --q->count;
    ReleaseAnimationRecord(head);
    return q->first;
}

void DropLastAnimation(SpriteObject* object, int queue) {
    AnimationQueue* q = GetAnimationQueue(object, queue);
    if (q == nullptr || q->last == nullptr) return;
    // With a single record there is none before it to become the last, so the whole queue is
    // reset, its done mark included. In a longer queue the done mark is kept.
    if (q->first == q->last) {
        ClearAnimations(object, queue);
        return;
    }
    // The links run forward only, so the record before the last is found by walking from the
    // first.
    AnimationRecord* before = q->first;
    while (before->next != q->last) before = before->next;
    ReleaseAnimationRecord(q->last);
    before->next = nullptr;
    q->last = before;
    if (q->count > 0) --q->count;
}

void ClearAnimations(SpriteObject* object, int queue) {
    AnimationQueue* q = GetAnimationQueue(object, queue);
    if (q == nullptr) return;
    ReleaseRecordChain(q->first);
    *q = AnimationQueue{};
}

void StepAnimation(SpriteObject* object) { StepAnimationQueue(object, 1); }

void StepAnimationQueue(SpriteObject* object, int queue) {
    AnimationQueue* q = GetAnimationQueue(object, queue);
    if (q == nullptr) return;
    StepQueue(object, q, queue == 1 ? object->spriteSet : object->secondSpriteSet);
}

// A plain sequence's list value is the image frame itself. For a directional one it is a group
// number in list B, and the direction picks the frame inside that group: value 5 with direction 3
// reads the fourth entry of group 5.
int GetSequenceFrame(int set, int sequence, int direction, int step) {
    const SpriteSetSlot* slot = nullptr;
    const SpriteListEntry* seq = SequenceEntry(set, sequence, &slot);
    if (seq == nullptr || step < 0 || step >= seq->count) return kNoSequenceFrame;
    int frame = slot->ListValue(*seq, step);
    if (IsDirectionalSequence(*seq)) {
        if (frame >= static_cast<int>(slot->listB.size())) return kNoSequenceFrame;
        const SpriteListEntry& group = slot->listB[static_cast<size_t>(frame)];
        if (direction < 0 || direction >= group.count) return kNoSequenceFrame;
        frame = slot->ListValue(group, direction);
    }
    if (frame >= slot->frameCount) return kNoSequenceFrame;
    return frame;
}

void ResetSpritePool(SpriteObject* objects[kSides][kSpritesPerSide], int counts[kSides]) {
    for (int side = 0; side < kSides; ++side) {
        for (int i = 0; i < kSpritesPerSide; ++i) {
            SpriteObject* o = objects[side][i];
            if (o == nullptr) continue;
            ClearAnimations(o, 1);
            ClearAnimations(o, 2);
            // ReleaseSpriteObject leaves the pictures in place, so they are freed here.
            FreePictures(o);
            ReleaseSpriteObject(o);
            objects[side][i] = nullptr;
        }
        counts[side] = 0;
    }
}

// --- moving objects -----------------------------------------------------------------------

void NewMovingObject(int x0, int y0, int x1, int y1, int lineStyle, int colour, int kind) {
    Pools& p = ThePools();
    if (p.stats.movingActive >= kMovingObjectPoolSize || p.freeMoving == nullptr) return;
    const long dx = static_cast<long>(x1) - x0, dy = static_cast<long>(y1) - y0;
    long steps = 10;
    if (kind != kMovingKindOrderPath) {
        const long ax = std::labs(dx), ay = std::labs(dy);
        // The longer side plus half the shorter approximates the distance without a square root:
        // 200 by 100 gives 250 / 42, so 5 steps of 40 by 20. The lower bound of 1 also keeps the
        // divisions below from dividing by zero when both points are equal.
        steps = std::clamp((std::max(ax, ay) + std::min(ax, ay) / 2) / 42, 1L, 10L);
    }
    MovingObject* m = p.freeMoving;
    p.freeMoving = m->next;
    m->x = x0;
    m->y = y0;
    // Whole-number division drops the remainder, so the steps may add up to slightly less than the
    // full distance.
    m->dx = static_cast<int>(dx / steps);
    m->dy = static_cast<int>(dy / steps);
    m->steps = static_cast<uint16_t>(steps);
    m->step = 0;
    m->lineStyle = lineStyle;
    m->colour = colour;
    if (kind == kMovingKindHiddenShot) {
        const int along = TheViewRandom().Below(4);
        // A draw at or past the step count is ignored and the object starts at its first point, as
        // with 2 steps and a draw of 3.
        if (along < steps) {
            m->step = static_cast<uint16_t>(along);
            m->x += along * m->dx;
            m->y += along * m->dy;
        }
    }
    m->next = p.activeMoving;
    p.activeMoving = m;
    --p.stats.movingFree;
    ++p.stats.movingActive;
    p.stats.movingHighWater = std::max(p.stats.movingHighWater, p.stats.movingActive);
}

void StepMovingObjects() {
    Pools& p = ThePools();
    // Holds the address of the pointer that leads to the current object, so the head and later
    // objects are unlinked the same way. After a removal it stays put, since it already leads to
    // the next object.
    MovingObject** link = &p.activeMoving;
    while (*link) {
        MovingObject* m = *link;
        // An object with 5 steps of 40 stands at 0, 40, 80, 120 and 160 and is removed by the
        // fifth call, without being moved to 200. One with a single step goes at the first call.
        if (m->step + 1 < m->steps) {
            m->x += m->dx;
            m->y += m->dy;
            ++m->step;
            link = &m->next;
            continue;
        }
        *link = m->next;
        m->next = p.freeMoving;
        p.freeMoving = m;
        --p.stats.movingActive;
        ++p.stats.movingFree;
    }
}

const MovingObject* FirstActiveMovingObject() { return ThePools().activeMoving; }

// --- per frame ----------------------------------------------------------------------------

void UpdateScene() {
    StepAllSoldierSprites();
    StepAllVehicleSprites();
    StepAircraftPasses();
    ProcessDueMapDamage();
    StepMovingObjects();
    if (EffectManager* effects = BattleEffects()) effects->StepFlyingObjects();
}

// The weather is asked only once the map has a game state.
bool IsNightBattle() { return CurrentBattleMap().hasGameState && IsNightWeather(); }

namespace {
// The bounds of the team's vehicle picture in map pixels: its hull picture's
// bounds at its sprite's point; false without a sprite or a picture.
bool VehicleGraphicBounds(const BattleTeam& team, Rect* out) {
    const SpriteObject* sprite = GetVehicleSprite(TeamVehicleIndex(team), team.side);
    if (sprite == nullptr || sprite->hullPicture == nullptr) return false;
    Rect b;
    // These bounds are relative to the sprite's point, so the point is added to reach map pixels.
    RotatedSprite::GetBounds(&b, sprite->hullPicture);
    *out = Rect{b.left + sprite->x, b.top + sprite->y, b.right + sprite->x, b.bottom + sprite->y};
    return true;
}
}  // namespace

void PlaceTeamIndicator(const BattleTeam& team, Rect* rect) {
    if (rect == nullptr) return;
    // Only the incoming size is used, and only when picture 88 is not available; the incoming
    // position is ignored.
    int w = rect->right - rect->left, h = rect->bottom - rect->top;
    Rect picture;
    if (IsGadgetBankLoaded() && GetGadgetFrameCount(88) > 0) {
        GetGadgetFrameRect(88, &picture, 0);
        w = picture.right - picture.left;
        h = picture.bottom - picture.top;
    }
    int px = 0, py = 0;
    TileElementToPoint(team.tile, team.element, &px, &py);
    // Puts the box's right edge half a width left of the team's point and its bottom edge level
    // with it: with w 20 and px 100 it spans 70 to 90.
    int x = px - 3 * w / 2, y = py - h;
    Rect bounds;
    if (IsVehicleTeam(team) && VehicleGraphicBounds(team, &bounds)) {
        // Measured from the middle of the picture: bounds 100 to 160 with w 20 give 130 - 10 + 1 -
        // 30 = 91. The height still comes from the team's point, one box height further up than
        // for other teams.
        x = (bounds.left + bounds.right) / 2 - w / 2 + 1 - 3 * w / 2;
        y = py - 2 * h;
    }
    const BattleMap& map = CurrentBattleMap();
    const int mapW = map.width * kTilePixels, mapH = map.height * kTilePixels;
    x = std::max(x, 0);
    // The right and bottom limits count the box as 30 by 6 pixels whatever w and h are: on a map
    // 1000 pixels wide, x 980 becomes 969.
    if (x + 30 > mapW) x = mapW - 31;
    y = std::max(y, 0);
    if (y + 6 > mapH) y = mapH - 7;
    *rect = Rect{x, y, x + w, y + h};
}
