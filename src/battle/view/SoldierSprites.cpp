/*
 * Keeps one animated map sprite per soldier and drives it from a queue of animation records.
 * CreateSoldierSpritePool has to come first; without a pool GetSoldierSprite finds nothing.
 * Changes of a soldier's action reach UpdateSoldierSprite, which appends to the queue, replaces
 * its last record or stretches it, and a hit clears the whole queue. StepAllSoldierSprites moves
 * the head record by the battle clock and writes position, direction and frame into the sprite.
 * body.done is the signal between steps: one step sets it at the end of a record and the next
 * AdvanceSoldierSprite takes that record off.
 */
#include "battle/view/SoldierSprites.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "battle/map/BattleMap.h"
#include "battle/map/MapGeometry.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/ContactGrid.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/TeamRules.h"
#include "battle/view/AnimationRules.h"
#include "battle/view/Decorations.h"
#include "battle/view/EffectManager.h"
#include "battle/view/Roofs.h"
#include "battle/view/ViewHooks.h"
#include "battle/view/ViewState.h"
#include "data/DataTables.h"
#include "gfx/SpriteSet.h"
#include "sound/SoundThread.h"

namespace {

// Owns the table, not what it points at: the sprites come from TakeSpriteObject and have to go
// back through ResetSpritePool before the table is dropped.
std::unique_ptr<SoldierSpritePool> gPool;
int gFallCounter = 0;
VehicleCrewAnimation gCrewAnimation = nullptr;

void DefaultPlaySoundAt(int id, int x, int y) { PlaySoundFromPoint(id, x, y); }
void DefaultPlayUnitSoundAt(int id, int side, int nation, int x, int y) { PlayUnitSoundAt(id, side, nation, x, y); }
SoldierSoundOutputs gSounds{DefaultPlaySoundAt, DefaultPlayUnitSoundAt};

bool IsBodyMoveAction(int code) {
    return code == SOL_ACT_TURN || code == SOL_ACT_MOVE_SLOW || code == SOL_ACT_MOVE_AVG || code == SOL_ACT_MOVE_FAST;
}

// A body move: the record was started by the body slot with a turn or a move.
bool IsBodyMove(const AnimationRecord* r) { return r != nullptr && r->bodySlot && IsBodyMoveAction(r->bodyAction); }

// The soldier set's sequence of an animation id; null for -1, an id beyond
// the set or a set not loaded.
const SpriteListEntry* SoldierSequence(int animationId) {
    const SpriteSetSlot& slot = GetSpriteBank().slots[kSoldierSpriteSet];
    if (!slot.Loaded() || animationId < 0 || animationId >= static_cast<int>(slot.listA.size())) return nullptr;
    return &slot.listA[static_cast<size_t>(animationId)];
}

// The rule animation of a soldier's state.
int RuleAnimation(const BattleSoldier& s) {
    return FindAnimationId(s.posture, s.slots[1].code, s.slots[0].code, GetSoldierWeaponClass(s));
}

// The map point of a tile element; false (and nothing written) off the map.
bool ElementPoint(int tile, int element, int* x, int* y) {
    if (!IsTileOnMap(tile)) return false;
    TileElementToPoint(tile, element & 0x0F, x, y);
    return true;
}

// A duration as the records count it: a negative one counts as 0.
float Duration(int32_t duration) { return static_cast<float>(std::max<int32_t>(duration, 0)); }

// Drops expired turning records at the head of the body queue (while the
// head turns and ends before the battle clock).
void DropExpiredTurns(SpriteObject* sprite) {
    const float now = static_cast<float>(ViewBattleClock());
    // Stops at the first record that is not a turn, so expired turns behind a walk stay queued. At
    // clock 100 a turn ending at 99 goes and one ending at 100 stays.
    while (sprite->body.first != nullptr && sprite->body.first->turning && sprite->body.first->endTime < now)
        PopAnimation(sprite, 1);
}

// Takes and fills a record of the soldier set; null (nothing taken) for an id
// the set does not hold or a pool that refuses.
AnimationRecord* NewSoldierAnimation(const BattleSoldier& s, int animationId, int startX, int startY, float startTime,
                                     float endTime, bool turning, bool bodySlot) {
    // Looked up before a record is taken, so a bad id leaves nothing to give back.
    const SpriteListEntry* seq = SoldierSequence(animationId);
    if (seq == nullptr) return nullptr;
    AnimationRecord* r = TakeAnimationRecord();
    if (r == nullptr) return nullptr;
    r->animationId = animationId;
    r->bodyAction = s.slots[0].code;
    r->weaponAction = s.slots[1].code;
    r->turning = turning ? 1 : 0;
    r->bodySlot = bodySlot ? 1 : 0;
    r->frameIndex = 0;
    // A looping sequence starts on a random frame, 0 to 7 for a count of 8, so soldiers who start
    // together do not move in step. The count test keeps the remainder from dividing by zero.
    if (SequencePlayMode(*seq) == 2 && seq->count > 0)
        r->frameIndex = static_cast<int16_t>(TheViewRandom().Next() % seq->count);
    r->direction = static_cast<uint8_t>(s.facing & 7);
    r->startX = r->endX = startX;
    r->startY = r->endY = startY;
    // Only these records get an end point of their own; the others end where they start. The
    // target and facing come from the body slot even when the weapon slot caused the record.
    if (turning || IsMovingSequence(*seq)) {
        // A target off the map leaves the end point where the move starts.
        int x = 0, y = 0;
        if (ElementPoint(s.slots[0].targetTile, s.slots[0].targetElement, &x, &y)) {
            r->endX = x;
            r->endY = y;
        }
        r->direction = static_cast<uint8_t>(s.slots[0].facing & 7);
    }
    r->startTime = r->currentTime = startTime;
    r->endTime = endTime;
    return r;
}

// Appends a record behind the body queue after dropping the expired turns at its head.
void AppendBodyRecord(SpriteObject* sprite, AnimationRecord* r) {
    // Done before the append: the other way round, a new turn that has already ended could be
    // dropped in the same call.
    DropExpiredTurns(sprite);
    AppendAnimation(sprite, r, 1);
}

// Writes the frame of the head record into the sprite (directional sequences
// through the sprite's direction).
void ShowFrame(SpriteObject* sprite, const AnimationRecord& r) {
    const int frame = GetSequenceFrame(kSoldierSpriteSet, r.animationId, sprite->direction, r.frameIndex);
    sprite->frame = frame == kNoSequenceFrame ? kNoSpriteFrame : static_cast<uint16_t>(frame);
}

// Carries the sprite from the record's start point to its end point.
void MovingStep(SpriteObject* sprite, AnimationRecord& r) {
    if (r.currentTime < r.startTime) return;
    const int16_t dx = static_cast<int16_t>(r.endX - r.startX);
    const int16_t dy = static_cast<int16_t>(r.endY - r.startY);
    // With no distance there is no angle to take, so the direction stays and the record just runs
    // out its time.
    if (dx == 0 && dy == 0) {
        if (r.currentTime >= r.endTime) sprite->body.done = 1;
        return;
    }
    const int direction = AngleToDirection(VectorAngle(dx, dy));
    sprite->direction = static_cast<uint8_t>(direction);
    r.direction = static_cast<uint8_t>(direction);
    // A move from 100 to 120 seen at clock 105 has gone 5 / 20 = 0.25 of its way.
    const float span = r.endTime - r.startTime;
    // An empty span is a move already complete.
    const float f = span > 0.0f ? (r.currentTime - r.startTime) / span : 1.0f;
    if (!(f < 1.0f)) {
        sprite->body.done = 1;
        sprite->x = r.endX;
        sprite->y = r.endY;
        ShowFrame(sprite, r);
        return;
    }
    int16_t px = 0, py = 0;
    ScaleVector(dx, dy, f, &px, &py);
    // Measured from the start point at every step, so rounding in one step does not add up over
    // the walk.
    sprite->x = r.startX + px;
    sprite->y = r.startY + py;
    const float travelled = VectorLength(px, py);
    // The distance covered in one unit of the clock. span is above 0 here, since an empty one has
    // returned as complete. For 40 pixels in 20 units the speed is 2, so the next frame comes once
    // the sprite is 2 pixels beyond lastStepDistance; the legs keep pace with the ground covered.
    const float speed = VectorLength(dx, dy) / span;
    const SpriteListEntry* seq = SoldierSequence(r.animationId);
    if (seq != nullptr && seq->count > 0 && speed <= travelled - sprite->lastStepDistance) {
        sprite->lastStepDistance = travelled;
        int index = r.frameIndex + r.frameStep;
        if (index >= seq->count || index < 0) {
            switch (SequencePlayMode(*seq)) {
                case 2:
                    index = 0;
                    break;
                case 3:
                    // Runs back and forth: with 5 frames, index 4 and step 1 reach 5, the step
                    // becomes -1 and the index returns to 4, so each end frame is held for two
                    // steps.
                    r.frameStep = static_cast<int16_t>(-r.frameStep);
                    index += r.frameStep;
                    index = std::clamp(index, 0, seq->count - 1);
                    break;
                default:
                    // Any other mode plays once: the last frame is held and the record ends, even
                    // if the end point is not reached yet.
                    index = seq->count - 1;
                    sprite->body.done = 1;
                    break;
            }
        }
        r.frameIndex = static_cast<int16_t>(index);
    }
    ShowFrame(sprite, r);
}

const TeamTypeRecord* TeamTypeOfTeam(const BattleTeam* team) {
    if (team == nullptr || team->data.teamType < 0 || team->data.teamType >= TeamTypeCount(team->side)) return nullptr;
    return &TeamTypeAt(team->side, team->data.teamType);
}

}  // namespace

bool IsTeamKnownToLocalSide(int side, int team) {
    bool visible = false;
    if (ViewNet().JoinerTeamVisible(side, team, &visible)) return visible;
    // A row is in use while it names a nearest enemy team.
    const ContactRowHead* row = GetContactRow(side, team);
    return row != nullptr && row->nearest >= 0;
}

// --- the table --------------------------------------------------------------------------

void CreateSoldierSpritePool() {
    // A table still standing gives its objects and records back first.
    if (gPool) {
        int counts[kSides] = {gPool->made[0], gPool->made[1]};
        ResetSpritePool(gPool->sprites, counts);
    }
    gPool = std::make_unique<SoldierSpritePool>();
    gFallCounter = 0;
}

void FreeSoldierSprites() {
    if (gPool) {
        int counts[kSides] = {gPool->made[0], gPool->made[1]};
        ResetSpritePool(gPool->sprites, counts);
    }
    gPool.reset();
    FreeAnimationRules();
}

bool IsSoldierSpritePoolMade() { return gPool != nullptr; }

const SoldierSpritePool* GetSoldierSpritePool() { return gPool.get(); }

namespace {
// A soldier's sprite on his tile element with the rule animation of his
// state from `now` to now + 1, stepped once; null when the pools are empty.
SpriteObject* MakeSoldierSprite(BattleSoldier& s, int index, float now) {
    SpriteObject* sprite = TakeSpriteObject();
    if (sprite == nullptr) return nullptr;
    sprite->kind = kSpriteKindPlain;
    sprite->spriteSet = kSoldierSpriteSet;
    sprite->soldier = &s;
    sprite->index = static_cast<uint16_t>(index);
    sprite->direction = static_cast<uint8_t>(s.facing & 7);
    sprite->depthClass = 2;
    int x = 0, y = 0;
    ElementPoint(s.tile, s.element, &x, &y);
    sprite->x = x;
    sprite->y = y;
    sprite->lastStepDistance = 0;
    if (AnimationRecord* r = NewSoldierAnimation(s, RuleAnimation(s), x, y, now, now + 1, false, false))
        AppendAnimation(sprite, r, 1);
    // Stepped once so that the sprite's frame is set from the record before it is first drawn.
    AdvanceSoldierSprite(sprite);
    return sprite;
}
}  // namespace

void CreateSoldierSprites() {
    if (!gPool) return;
    const float now = static_cast<float>(ViewBattleClock());
    for (int side = 0; side < kSides; ++side) {
        const int count = std::min(SoldierCount(side), kSpritesPerSide);
        gPool->made[side] = 0;
        // Runs over the full table, not just count, so entries left from a larger side are given
        // back as well.
        for (int i = 0; i < kSpritesPerSide; ++i) {
            SpriteObject*& entry = gPool->sprites[side][i];
            if (entry != nullptr) {
                ReleaseSpriteObject(entry);
                entry = nullptr;
            }
            if (i >= count) continue;
            BattleSoldier& s = SoldierAt(side, i);
            if (s.kind == kKindNone) continue;
            entry = MakeSoldierSprite(s, i, now);
            if (entry != nullptr) ++gPool->made[side];
        }
    }
}

SpriteObject* GetSoldierSprite(int soldierIndex, int side) {
    if (!gPool || (side != 0 && side != 1) || soldierIndex < 0 || soldierIndex >= kSpritesPerSide ||
        soldierIndex >= SoldierCount(side))
        return nullptr;
    return gPool->sprites[side][soldierIndex];
}

// --- refreshes ---------------------------------------------------------------------------

void SyncSoldierSprite(int soldierIndex, int side) {
    if (!gPool || (side != 0 && side != 1) || soldierIndex < 0 || soldierIndex >= kSpritesPerSide ||
        soldierIndex >= SoldierCount(side))
        return;
    BattleSoldier& s = SoldierAt(side, soldierIndex);
    SpriteObject*& entry = gPool->sprites[side][soldierIndex];
    if (s.kind == kKindNone) return;
    if (entry == nullptr) {
        entry = MakeSoldierSprite(s, soldierIndex, static_cast<float>(ViewBattleClock()));
        if (entry != nullptr) ++gPool->made[side];
        return;
    }
    entry->soldier = &s;
    // A walk under way brings the sprite there itself.
    if (IsBodyMove(entry->body.last)) return;
    int x = 0, y = 0;
    ElementPoint(s.tile, s.element, &x, &y);
    entry->x = x;
    entry->y = y;
}

void UpdateSoldierSprite(int soldierIndex, int side, int32_t time, int slot) {
    if (slot != 0 && slot != 1) return;
    SpriteObject* sprite = GetSoldierSprite(soldierIndex, side);
    if (sprite == nullptr) return;
    BattleSoldier& s = SoldierAt(side, soldierIndex);
    // From here on a fallen soldier is left to the fall and lie records of
    // PlaySoldierHitAnimation, which a new action would otherwise replace.
    if (s.health >= kHealthIncapacitated) return;
    const ActionSlot& changed = s.slots[slot];

    // Vehicle teams: the vehicle's crew animation shows what the soldier does.
    if (const BattleTeam* team = SoldierTeam(s); team != nullptr && IsVehicleTeam(*team)) {
        if (changed.code != SOL_ACT_REST && gCrewAnimation != nullptr) gCrewAnimation(sprite, s, *team, time, slot);
        if (IsVehicleOnlyTeam(*team)) return;
        const WeaponInstance* w = SlotWeapon(s, s.weaponState.selectedSlot);
        // Firing a mounted weapon ends here, so it gives neither a soldier animation nor the fire
        // effects below.
        if (w != nullptr && IsMounted(*w) && slot == 1 && changed.code == SOL_ACT_FIRE) return;
    }

    const int id = RuleAnimation(s);
    const float t = static_cast<float>(time);
    const float end = t + Duration(changed.duration);
    const bool turning = slot == 0 && changed.code == SOL_ACT_TURN;
    AnimationRecord* tail = sprite->body.last;
    const bool tailMoves = IsBodyMove(tail);

    // add asks for a new record, dropTail for taking the last one out first. With neither, the
    // queue keeps its records.
    bool add = false;
    bool dropTail = false;
    if (tail == nullptr) {
        add = true;
    } else if (sprite->body.count == 1 && sprite->body.done) {
        add = dropTail = true;
    } else if (slot == 1) {
        // A weapon action does not break into a turn or walk; only surrender does.
        if (changed.code != tail->weaponAction && (!tailMoves || changed.code == SOL_ACT_SURRENDER)) add = dropTail = true;
    } else if (changed.code == tail->bodyAction) {
        // A repeated still action stretches the last record instead of starting again. A repeated
        // move queues a further leg, but a repeated turn to the same direction does not: facing 11
        // & 7 = 3 matches a tail of direction 3.
        if (!tailMoves) tail->endTime = end;  // the same animation runs on
        else add = !(turning && (changed.facing & 7) == tail->direction);
    } else if (!tailMoves) {
        // Reached for a different body action over a still record. Behind a turn or move nothing
        // is added, and the queue runs on.
        add = dropTail = true;
    }

    // Comes before the return, so repeated shots flash and sound even when the animation does not
    // change.
    if (slot == 1 && changed.code == SOL_ACT_FIRE) ShowSoldierFireEffects(*sprite, s);
    if (!add) return;

    int startX = sprite->x, startY = sprite->y;
    // A new leg begins where the queued one will end, not where the sprite is now, so consecutive
    // legs join. The point is read while the tail is still in the queue.
    if (tailMoves) {
        startX = tail->endX;
        startY = tail->endY;
    }
    AnimationRecord* r = NewSoldierAnimation(s, id, startX, startY, t, end, turning, slot == 0);
    // No record to be had: the sprite keeps its animation (the tail stays).
    if (r == nullptr) return;
    if (dropTail) DropLastAnimation(sprite, 1);
    AppendBodyRecord(sprite, r);
}

void PlaySoldierHitAnimation(const BattleSoldier& soldier, int previousHealth, int32_t time, int hitKind) {
    SpriteObject* sprite = GetSoldierSprite(soldier.id, soldier.side);
    if (sprite == nullptr) return;
    ClearAnimations(sprite, 1);
    const float t = static_cast<float>(time);
    if (previousHealth < kHealthIncapacitated) {
        int fall = kFallDown;
        float fallEnd = t + kFallTenths;
        switch (hitKind) {
            case 1: fall = kFallBackward; break;
            case 2: fall = kFallBlown; break;
            case 4:
            case 5: fallEnd = t; break;
            case 0:
            case 3: fall = (TheViewRandom().Next() & 1) ? kFallTwist : kFallDown; break;
            default: break;
        }
        int lie = kLieAfterBlown;
        // The lying ids run in the same order as the falls from kFallBackward on, so the offset of
        // the fall picks its matching pose in the killed or the wounded group; kFallBlown has one
        // pose for both. The ids have to stay in step.
        if (fall != kFallBlown)
            lie = (soldier.health == kHealthKilled ? kLieKilledFirst : kLieWoundedFirst) + (fall - kFallBackward);
        if (AnimationRecord* r = NewSoldierAnimation(soldier, fall, sprite->x, sprite->y, t, fallEnd, false, false))
            AppendAnimation(sprite, r, 1);
        // Both times count from the hit, so kLieTenths includes the time of the fall.
        // StepSoldierAnimation lets a record wait until its start.
        if (AnimationRecord* r = NewSoldierAnimation(soldier, lie, sprite->x, sprite->y, t + kFallTenths,
                                                     t + kLieTenths, false, false))
            AppendAnimation(sprite, r, 1);
        sprite->depthClass = 0;
        // The count restarts at 1, not 0: were kVoiceCueEvery 5, the cue would come on falls 5, 9
        // and 13. That fall returns early and plays no hurt sound.
        if (++gFallCounter >= kVoiceCueEvery) {
            gFallCounter = 1;
            const TeamTypeRecord* type = TeamTypeOfTeam(SoldierTeam(soldier));
            const int cue = kVoiceCueFirst + TheViewRandom().Next() % kVoiceCueCount;
            gSounds.playUnitSoundAt(cue, soldier.side, type != nullptr ? type->nation : 0, sprite->x, sprite->y);
            return;
        }
    }
    gSounds.playSoundAt(kHurtSoundFirst + TheViewRandom().Next() % kHurtSoundCount, sprite->x, sprite->y);
}

void RefreshTeamSoldierSprites(const BattleTeam& team) {
    for (int k = 0; k < kMemberSlots; ++k) {
        BattleSoldier* s = MemberAt(team, k);
        if (s == nullptr || s->health > kHealthWounded) continue;
        SpriteObject* sprite = GetSoldierSprite(s->id, s->side);
        if (sprite == nullptr) continue;
        // Preset with the sprite's own place, so a tile off the map leaves it standing there
        // instead of at (0, 0).
        int x = sprite->x, y = sprite->y;
        ElementPoint(s->tile, s->element, &x, &y);
        sprite->x = x;
        sprite->y = y;
        const float now = static_cast<float>(ViewBattleClock());
        // Without a record to be had the sprite keeps its animation.
        if (AnimationRecord* r = NewSoldierAnimation(*s, RuleAnimation(*s), x, y, now, now + 1, false, false)) {
            ClearAnimations(sprite, 1);
            AppendAnimation(sprite, r, 1);
        }
        // Cleared before the step: with done still set, AdvanceSoldierSprite would take off the
        // new record instead of showing it.
        sprite->body.done = 0;
        AdvanceSoldierSprite(sprite);
    }
}

void ShowSoldierFireEffects(const SpriteObject& at, const BattleSoldier& s) {
    const WeaponInstance* w = SlotWeapon(s, s.weaponState.selectedSlot);
    if (w == nullptr || w->weaponType < 0 || w->weaponType >= WeaponTypeCount()) return;
    const WeaponTypeRecord& type = WeaponTypeAt(w->weaponType);
    int flash = -1, style = 0;
    switch (type.animationKind) {
        case 0: flash = 0; style = 1; break;
        case 1: flash = 1; style = 3; break;
        case 2: flash = 7; style = 1; break;
        case 3: flash = 6; style = 0; break;
        default: break;
    }
    int fromX = 0, fromY = 0, toX = 0, toY = 0;
    ElementPoint(s.tile, s.element, &fromX, &fromY);
    const bool targetOnMap = ElementPoint(s.slots[1].targetTile, s.slots[1].targetElement, &toX, &toY);
    const float angle = VectorAngle(static_cast<float>(toX - fromX), static_cast<float>(toY - fromY));
    const int direction = AngleToDirection(angle);

    if (type.weaponClass == WEAP_TYPE_FLAME_THROWER) {
        if (targetOnMap) {
            const BattleMap& map = CurrentBattleMap();
            const double diagonal = std::hypot(static_cast<double>(map.width) * kTilePixels,
                                               static_cast<double>(map.height) * kTilePixels);
            const double distance = std::hypot(static_cast<double>(toX - fromX), static_cast<double>(toY - fromY));
            // The length is the distance to the target, cut to whole pixels and held to the map's
            // diagonal: offsets of 30 and 40 give 50. An off-map target launches nothing.
            const int32_t length = static_cast<int32_t>(std::floor(std::min(distance, diagonal)));
            if (EffectManager* effects = BattleEffects()) effects->LaunchFlyingObject(at.x, at.y, angle, length);
        }
    } else if (flash != -1) {
        const int local = CurrentBattleUnits().battle.localSide;
        const bool known = s.side == local || IsTeamKnownToLocalSide(s.side, s.team);
        if (known) SpawnFlashEffect(at.x, at.y, direction, flash);
        if (flash != 6 && targetOnMap) {
            const int opponent = OpposingSide(s.side);
            // Marked hidden only when the local side does not know the team and SeesEnemyUnits is
            // false for the shooter's opponents.
            const bool hiddenStart = !known && !SeesEnemyUnits(opponent);
            NewMovingObject(fromX, fromY, toX, toY, style, kTracerColour[s.side == 1 ? 1 : 0],
                            hiddenStart ? kMovingKindHiddenShot : 0);
        }
    }
    gSounds.playSoundAt(type.soundId, at.x, at.y);
}

// --- per frame -----------------------------------------------------------------------------

void StepAllSoldierSprites() {
    if (!gPool) return;
    for (int side = 0; side < kSides; ++side) {
        const int count = std::min(SoldierCount(side), kSpritesPerSide);
        for (int i = 0; i < count; ++i) {
            SpriteObject* sprite = gPool->sprites[side][i];
            if (sprite == nullptr) continue;
            const int kind = SoldierAt(side, i).kind;
            if (kind == kKindNone || kind > kKindSurrendered) continue;
            AdvanceSoldierSprite(sprite);
        }
    }
}

void AdvanceSoldierSprite(SpriteObject* sprite) {
    if (sprite == nullptr || sprite->body.first == nullptr) return;
    if (sprite->body.done) {
        const int droppedId = sprite->body.first->animationId;
        const int16_t droppedFrame = sprite->body.first->frameIndex;
        // Read before the pop, which takes the head record out of the queue. A walk left at frame
        // 5 goes on at frame 5 in its next leg rather than at the frame that record was given.
        const bool several = sprite->body.count >= 2;
        AnimationRecord* next = PopAnimation(sprite, 1);
        // A walk that goes on over several steps keeps its cycle.
        if (several && next != nullptr && next->animationId == droppedId) next->frameIndex = droppedFrame;
    }
    DropExpiredTurns(sprite);
    if (sprite->body.first != nullptr) StepSoldierAnimation(sprite);
}

void StepSoldierAnimation(SpriteObject* sprite) {
    if (sprite == nullptr || sprite->body.first == nullptr) return;
    AnimationRecord& r = *sprite->body.first;
    r.currentTime = static_cast<float>(ViewBattleClock());
    // A record that starts later waits, and the sprite keeps what it shows.
    if (r.startTime > r.currentTime) return;
    // Held to the end time so that a late step lands on the end point and the comparison below
    // ends the record.
    if (r.currentTime > r.endTime) r.currentTime = r.endTime;
    const SpriteListEntry* seq = SoldierSequence(r.animationId);
    // Turns go through MovingStep whatever their sequence. One on the spot leaves the direction
    // alone there, so the new facing is taken over below when its time is up.
    if (r.turning || (seq != nullptr && IsMovingSequence(*seq))) {
        MovingStep(sprite, r);
        if (sprite->body.done) sprite->direction = r.direction;
    } else {
        StepAnimation(sprite);
    }
    if (!(r.endTime > r.currentTime)) {
        sprite->body.done = 1;
        sprite->x = r.endX;
        sprite->y = r.endY;
        // The next leg measures its distance from its own start, so the old value would hold back
        // its first frames.
        sprite->lastStepDistance = 0;
    }
}

// --- drawing -------------------------------------------------------------------------------

int GetSoldierUniformIndex(const BattleSoldier& soldier) {
    const TeamTypeRecord* type = TeamTypeOfTeam(SoldierTeam(soldier));
    if (type == nullptr) return 0;
    // Three entries per style and twelve per nation: nation 2 with style 1 starts at (2 x 4 + 1) x
    // 3 = 27, and the weapon adds 0, 1 or 2. The style is clamped so that it cannot run into the
    // next nation.
    int index = (type->nation * 4 + std::clamp<int32_t>(type->style, 0, 3)) * 3;
    const int weather = BattleWeather();
    if (weather == 3 || weather == 4) index += UniformWinterOffset();
    switch (GetSoldierWeaponClass(soldier)) {
        case WEAP_TYPE_SEMIAUTO:
        case WEAP_TYPE_SUBMG:
        case WEAP_TYPE_MG:
        case WEAP_TYPE_MORTAR:
        case WEAP_TYPE_LT_MG: index += 1; break;
        case WEAP_TYPE_ANTI_TANK:
        case WEAP_TYPE_FLAME_THROWER: index += 2; break;
        default: break;
    }
    return index;
}

// --- outputs --------------------------------------------------------------------------------

void SetSoldierSoundOutputs(const SoldierSoundOutputs& outputs) {
    gSounds.playSoundAt = outputs.playSoundAt != nullptr ? outputs.playSoundAt : DefaultPlaySoundAt;
    gSounds.playUnitSoundAt = outputs.playUnitSoundAt != nullptr ? outputs.playUnitSoundAt : DefaultPlayUnitSoundAt;
}

int SoldierFallCounter() { return gFallCounter; }

VehicleCrewAnimation SetVehicleCrewAnimation(VehicleCrewAnimation animation) {
    const VehicleCrewAnimation old = gCrewAnimation;
    // Null turns crew animation off, as UpdateSoldierSprite tests for it. The old one is returned
    // so that a caller can put it back.
    gCrewAnimation = animation;
    return old;
}
