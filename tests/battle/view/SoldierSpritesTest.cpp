// Soldier sprites: the body queue's decision table, walks that keep one
// cycle over several steps (exact points along the way), turns, repeated
// actions, the hit animations with the voice cue, the fire effects of a seen
// and an unseen shooter, vehicle crews, ids the set does not hold, zero-length
// moves and the uniform index.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "../../../tools/writers/BattleViewFormats.h"
#include "../../../tools/writers/DrawingFormats.h"
#include "../BattleFixture.h"
#include "battle/map/BattleMap.h"
#include "battle/sim/ContactGrid.h"
#include "battle/units/SoldierRules.h"
#include "battle/units/TeamRules.h"
#include "battle/view/AnimationRules.h"
#include "battle/view/Decorations.h"
#include "battle/view/EffectManager.h"
#include "battle/view/ScenePools.h"
#include "battle/view/SoldierSprites.h"
#include "battle/view/ViewState.h"
#include "gfx/SpriteSet.h"
#include "../../support/TempPath.h"

using namespace battletest;
using namespace drawing_formats;

namespace {

// Animation ids of the test set and rules.
constexpr int kIdStand = 0;
constexpr int kIdWalk = 3;       // moving, loop, 4 steps
constexpr int kIdTurn = 4;       // the body slot's TURN
constexpr int kIdAim = 7;
constexpr int kIdFire = 10;
constexpr int kIdSurrender = 17;
constexpr int kIdCower = 16;
constexpr int kIdBeyond = 200;   // the set holds 96 sequences
constexpr int kIdLoop = 20;      // a looping pose (crouching at rest)
constexpr int kIdRunPingPong = 30;  // moving, ping-pong, 3 steps (standing FAST move)
constexpr int kIdRunOnce = 31;      // moving, play once, 3 steps (crouching FAST move)

struct Sound {
    int id, side, nation, x, y;
    bool unit;
};
std::vector<Sound> gSounds;
struct Effect {
    int kind, x, y;
};
std::vector<Effect> gEffects;

void RecordSound(int id, int x, int y) { gSounds.push_back({id, -1, -1, x, y, false}); }
void RecordUnitSound(int id, int side, int nation, int x, int y) { gSounds.push_back({id, side, nation, x, y, true}); }
void RecordEffect(int kind, int x, int y, int32_t, int32_t, int) { gEffects.push_back({kind, x, y}); }
void RecordNoSound(int, int, int) {}

// The soldier set: 72 one-pixel frames; direction group g (0..8) holds frames
// 8g .. 8g + 7. Sequences: every id once over group 0 unless named below.
void LoadTestSoldierSet() {
    std::vector<SpriteFrame> frames(72);
    for (SpriteFrame& f : frames) {
        f.width = 1;
        f.rows = {{Run{0xFF, {0x7FFF}, 0}}};
    }
    std::vector<SpriteList> a(96, SpriteList{{0}, 0x12, 0});
    a[kIdWalk] = SpriteList{{1, 2, 3, 4}, 0x22, 0x02};
    a[kIdTurn] = SpriteList{{6}, 0x12, 0};
    a[kIdFire] = SpriteList{{5}, 0x12, 0};
    a[kIdSurrender] = SpriteList{{8}, 0x12, 0};
    a[kIdLoop] = SpriteList{{0, 0, 0, 0, 0}, 0x22, 0};
    a[kIdRunPingPong] = SpriteList{{1, 2, 3}, 0x32, 0x02};
    a[kIdRunOnce] = SpriteList{{1, 2, 3}, 0x12, 0x02};
    for (int id = 85; id <= 95; ++id) a[static_cast<size_t>(id)] = SpriteList{{7}, 0x12, 0};
    std::vector<SpriteList> b;
    for (int g = 0; g < 9; ++g) {
        SpriteList group;
        for (int d = 0; d < 8; ++d) group.values.push_back(static_cast<uint16_t>(8 * g + d));
        b.push_back(group);
    }
    ASSERT_TRUE(ParseSpriteSet(&GetSpriteBank().slots[kSoldierSpriteSet], WriteSpriteSet(2, frames, a, b), 2));
}

// The rules: stance, weapon-slot action, body-slot action, weapon class. No
// rule answers a prone soldier at rest (-1).
void LoadTestRules() {
    const std::string path = ProcessTempPath("soldier_sprites_rules.txt");
    std::ofstream out(path, std::ios::binary);
    out << kIdSurrender << "\t*\tSOL_ACT_SURRENDER\t*\t*\n"
        << kIdFire << "\t*\tSOL_ACT_FIRE\t*\t*\n"
        << kIdAim << "\t*\tSOL_ACT_AIM\t*\t*\n"
        << kIdBeyond << "\t*\t*\tSOL_ACT_COWER\t*\n"
        << kIdTurn << "\t*\t*\tSOL_ACT_TURN\t*\n"
        << kIdWalk << "\t*\t*\tSOL_ACT_MOVE_AVG\t*\n"
        << kIdWalk << "\t*\t*\tSOL_ACT_MOVE_SLOW\t*\n"
        << kIdRunOnce << "\tSOL_STANCE_CROUCH\t*\tSOL_ACT_MOVE_FAST\t*\n"
        << kIdRunPingPong << "\t*\t*\tSOL_ACT_MOVE_FAST\t*\n"
        << kIdLoop << "\tSOL_STANCE_CROUCH\t*\t*\t*\n"
        << kIdStand << "\tSOL_STANCE_STAND\t*\t*\t*\n";
    out.close();
    LoadAnimationRulesFrom(path);
    std::remove(path.c_str());
}

constexpr int kTile = 5 * 12 + 5;  // tile (5, 5) of the 12 x 12 fixture map
constexpr int kX = 5 * 64, kY = 5 * 64;

struct SoldierSpritesTest : ::testing::Test {
    BattleFixture f;
    int32_t clock = 100;

    void SetUp() override {
        f.AddTeam(0, kTRifleSquad);   // team 0: soldiers 0..4
        f.AddTeam(1, kTMGTeam);       // side 1 team 0: soldiers 0..2
        f.AddTeam(0, kTGun);          // team 1: soldiers 5..7 beside the gun
        f.Build();
        EXPECT_EQ(f.Place(0, 0, kTile, 5), 1);
        EXPECT_EQ(f.Place(1, 0, kTile + 3 * 12, 5), 1);
        EXPECT_EQ(f.Place(0, 1, kTile + 3, 5), 1);
        f.units.battle.battlePhase = true;
        f.units.battle.localSide = 0;
        ViewClocks clocks;
        clocks.battleClock = [this] { return clock; };
        SetViewClocks(clocks);
        TheViewRandom().Seed(7);
        gSounds.clear();
        gEffects.clear();
        SetSoldierSoundOutputs({RecordSound, RecordUnitSound});
        SetDecorationOutputs({RecordEffect, RecordNoSound});
        InitScenePools();
        LoadTestSoldierSet();
        LoadTestRules();
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < SoldierCount(side); ++i) {
                BattleSoldier& s = SoldierAt(side, i);
                s.slots[0] = ActionSlot{};
                s.slots[1] = ActionSlot{};
                s.posture = 2;
                s.facing = 0;
            }
        CreateSoldierSpritePool();
        CreateSoldierSprites();
    }
    void TearDown() override {
        FreeSoldierSprites();
        ReleaseScenePools();
        FreeScenePools();
        GetSpriteBank().slots[kSoldierSpriteSet] = SpriteSetSlot{};
        SetSoldierSoundOutputs({});
        SetDecorationOutputs({});
        SetViewClocks(ViewClocks{});
    }

    BattleSoldier& Soldier(int i, int side = 0) { return SoldierAt(side, i); }
    SpriteObject* Sprite(int i, int side = 0) { return GetSoldierSprite(i, side); }

    // Sets a slot and tells the sprite at the clock.
    void Act(int i, int slot, int code, int duration, int targetElement = 5, int facing = 0, int side = 0) {
        BattleSoldier& s = Soldier(i, side);
        ActionSlot& a = s.slots[slot];
        a.code = code;
        a.duration = duration;
        a.targetTile = static_cast<int16_t>(s.tile);
        a.targetElement = static_cast<uint8_t>(targetElement);
        a.facing = static_cast<uint8_t>(facing);
        UpdateSoldierSprite(i, side, clock, slot);
    }
    void StepAt(int32_t at, int i = 0) {
        clock = at;
        AdvanceSoldierSprite(Sprite(i));
    }
    // Empties soldier i's body queue (the start animation of CreateSoldierSprites).
    void EmptyQueue(int i) { ClearAnimations(Sprite(i), 1); }
};

TEST_F(SoldierSpritesTest, MadeForEveryPlacedSoldierAtHisElement) {
    const SoldierSpritePool* pool = GetSoldierSpritePool();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->made[0], SoldierCount(0));
    EXPECT_EQ(pool->made[1], SoldierCount(1));
    SpriteObject* s = Sprite(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->depthClass, 2);
    EXPECT_EQ(s->spriteSet, kSoldierSpriteSet);
    int x = 0, y = 0;
    TileElementToPoint(Soldier(0).tile, Soldier(0).element, &x, &y);
    EXPECT_EQ(s->x, x);
    EXPECT_EQ(s->y, y);
    EXPECT_EQ(GetSoldierSprite(SoldierCount(0), 0), nullptr);
    EXPECT_EQ(GetSoldierSprite(-1, 0), nullptr);
    EXPECT_EQ(GetSoldierSprite(0, 2), nullptr);
    EXPECT_EQ(GetSoldierSprite(kSpritesPerSide, 0), nullptr);
    // Bad values from a peer stop at once.
    UpdateSoldierSprite(4000, 0, clock, 0);
    UpdateSoldierSprite(0, 7, clock, 0);
    UpdateSoldierSprite(0, 0, clock, 2);
}

// The joiner's tables are rebuilt empty after its sprites were made and filled
// record by record: a soldier's record makes his missing sprite, and puts one
// standing elsewhere on his element, unless a walk is under way.
TEST_F(SoldierSpritesTest, AJoinersRecordMakesTheMissingSpriteAndPlacesIt) {
    const int16_t kind = Soldier(0).kind;
    Soldier(0).kind = kKindNone;
    CreateSoldierSprites();
    ASSERT_EQ(Sprite(0), nullptr);
    EXPECT_EQ(GetSoldierSpritePool()->made[0], SoldierCount(0) - 1);
    SyncSoldierSprite(0, 0);  // still no soldier there: nothing
    EXPECT_EQ(Sprite(0), nullptr);
    Soldier(0).kind = kind;
    Soldier(0).tile = kTile + 2;
    Soldier(0).element = 10;
    SyncSoldierSprite(0, 0);
    ASSERT_NE(Sprite(0), nullptr);
    EXPECT_EQ(GetSoldierSpritePool()->made[0], SoldierCount(0));
    EXPECT_EQ(Sprite(0)->soldier, &Soldier(0));
    EXPECT_EQ(Sprite(0)->x, kX + 2 * 64 + 2 * 16 + 8);
    EXPECT_EQ(Sprite(0)->y, kY + 2 * 16 + 8);
    // Placed elsewhere while standing: the sprite follows.
    Soldier(0).tile = kTile;
    Soldier(0).element = 0;
    SyncSoldierSprite(0, 0);
    EXPECT_EQ(Sprite(0)->x, kX + 8);
    EXPECT_EQ(Sprite(0)->y, kY + 8);
    // A walk under way keeps its own way there.
    Act(0, 0, SOL_ACT_MOVE_AVG, 20, 15);
    Soldier(0).tile = kTile + 1;
    SyncSoldierSprite(0, 0);
    EXPECT_EQ(Sprite(0)->x, kX + 8);
    // Bad values from a peer stop at once.
    SyncSoldierSprite(4000, 0);
    SyncSoldierSprite(0, 7);
    SyncSoldierSprite(-1, 1);
}

// Step 5 of UpdateSoldierSprite, row by row: the tail the queue holds, the
// slot and action that change, and what the queue holds afterwards.
TEST_F(SoldierSpritesTest, DecisionTableRowByRow) {
    enum Tail { kEmpty, kDoneRest, kRest, kMove };
    struct Row {
        const char* name;
        Tail tail;
        int weaponBefore;  // the weapon-slot action when the tail was made
        int slot, code, facing;
        int count;         // records afterwards
        int lastId;
        float lastEnd;     // end time of the last record
    };
    // Every change at clock 102 with duration 8 (ends 110); tails from clock 100:
    // rest 100..130, move 100..108.
    const Row rows[] = {
        {"empty queue: add", kEmpty, SOL_ACT_REST, 0, SOL_ACT_REST, 0, 1, kIdStand, 110},
        {"one done record: replaced", kDoneRest, SOL_ACT_REST, 0, SOL_ACT_REST, 0, 1, kIdStand, 110},
        {"weapon action changes over a rest: replaced", kRest, SOL_ACT_REST, 1, SOL_ACT_AIM, 0, 1, kIdAim, 110},
        {"weapon action unchanged: nothing", kRest, SOL_ACT_AIM, 1, SOL_ACT_AIM, 0, 1, kIdAim, 130},
        {"weapon action changes during a move: nothing", kMove, SOL_ACT_REST, 1, SOL_ACT_AIM, 0, 1, kIdWalk, 108},
        {"surrender during a move: replaced", kMove, SOL_ACT_REST, 1, SOL_ACT_SURRENDER, 0, 1, kIdSurrender, 110},
        {"same body action, no move: end extended", kRest, SOL_ACT_REST, 0, SOL_ACT_REST, 0, 1, kIdStand, 110},
        {"same body move: appended", kMove, SOL_ACT_REST, 0, SOL_ACT_MOVE_AVG, 0, 2, kIdWalk, 110},
        {"other body action during a move: nothing", kMove, SOL_ACT_REST, 0, SOL_ACT_PRONE, 0, 1, kIdWalk, 108},
        {"other body action, no move: replaced", kRest, SOL_ACT_REST, 0, SOL_ACT_TURN, 2, 1, kIdTurn, 110},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EmptyQueue(0);
        clock = 100;
        BattleSoldier& s = Soldier(0);
        s.slots[0] = ActionSlot{};
        s.slots[1] = ActionSlot{};
        s.slots[1].code = row.weaponBefore;
        if (row.tail == kRest || row.tail == kDoneRest) Act(0, 0, SOL_ACT_REST, 30);
        if (row.tail == kMove) Act(0, 0, SOL_ACT_MOVE_AVG, 8, 6);
        if (row.tail == kDoneRest) Sprite(0)->body.done = 1;
        clock = 102;
        Act(0, row.slot, row.code, 8, row.slot == 0 && row.code == SOL_ACT_MOVE_AVG ? 7 : 5, row.facing);
        const AnimationQueue& q = Sprite(0)->body;
        ASSERT_EQ(q.count, row.count);
        EXPECT_EQ(q.last->animationId, row.lastId);
        EXPECT_FLOAT_EQ(q.last->endTime, row.lastEnd);
    }
}

// A walk over several steps: each step starts where the last one ends, the
// sprite moves by the scaled vector (exact points at f = 0.25 and 0.5), and
// the second step inherits the first's frame index.
TEST_F(SoldierSpritesTest, WalkKeepsOneCycle) {
    EmptyQueue(0);
    BattleSoldier& s = Soldier(0);
    int x0 = 0, y0 = 0;
    TileElementToPoint(s.tile, 5, &x0, &y0);
    clock = 100;
    Act(0, 0, SOL_ACT_MOVE_AVG, 8, 6);  // one element east, 100..108
    AnimationRecord* first = Sprite(0)->body.first;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->endX - first->startX, 16);
    first->frameIndex = 0;
    StepAt(102);  // f = 0.25
    EXPECT_EQ(Sprite(0)->x, x0 + 4);
    EXPECT_EQ(Sprite(0)->y, y0);
    EXPECT_EQ(Sprite(0)->direction, 2);  // east
    EXPECT_EQ(first->frameIndex, 1);     // moved 4 px at 2 px a tenth: one frame step
    EXPECT_EQ(Sprite(0)->frame, 8 * 2 + 2);  // step 1 of the walk is group 2, direction 2
    StepAt(104);  // f = 0.5
    EXPECT_EQ(Sprite(0)->x, x0 + 8);
    EXPECT_EQ(first->frameIndex, 2);
    // The next step is told while the first plays: it starts at its end.
    Act(0, 0, SOL_ACT_MOVE_AVG, 8, 11);  // south-east, 104..112
    ASSERT_EQ(Sprite(0)->body.count, 2);
    AnimationRecord* second = Sprite(0)->body.last;
    EXPECT_EQ(second->startX, x0 + 16);
    EXPECT_EQ(second->startY, y0);
    StepAt(108);  // the first ends: the sprite at its end point
    EXPECT_EQ(Sprite(0)->x, x0 + 16);
    EXPECT_TRUE(Sprite(0)->body.done);
    EXPECT_EQ(Sprite(0)->lastStepDistance, 0.0f);
    const int16_t inherited = first->frameIndex;
    StepAt(108);  // dropped: the second inherits the frame index and steps on from it
    ASSERT_EQ(Sprite(0)->body.count, 1);
    EXPECT_EQ(Sprite(0)->body.first, second);
    EXPECT_EQ(second->frameIndex, inherited + 1);
    // Diagonal (16, 16) over 104..112: at 108 f = 0.5. The scaled vector is
    // cos(pi/4) x |(16, 16)| x f in floats, 15.999999 x 0.5, truncated: 7.
    EXPECT_EQ(Sprite(0)->x, x0 + 16 + 7);
    EXPECT_EQ(Sprite(0)->y, y0 + 7);
    EXPECT_EQ(Sprite(0)->direction, 3);  // south-east
    // The same step told afresh and played at f = 0.25: 3.9999998, truncated 3.
    EmptyQueue(0);
    Sprite(0)->x = x0 + 16;
    Sprite(0)->y = y0;
    clock = 200;
    Act(0, 0, SOL_ACT_MOVE_AVG, 8, 11);
    StepAt(202);
    EXPECT_EQ(Sprite(0)->x, x0 + 16 + 3);
    EXPECT_EQ(Sprite(0)->y, y0 + 3);
}

// The moving step's frame wrap: ping-pong turns back by the old step, so the
// turning frame shows twice (2, 2 at the top, 0, 0 at the bottom); play once
// holds the last frame and ends the record where the sprite stands.
TEST_F(SoldierSpritesTest, MovingStepWrapsByPlayMode) {
    EmptyQueue(0);
    int x0 = 0, y0 = 0;
    TileElementToPoint(Soldier(0).tile, 5, &x0, &y0);
    clock = 100;
    Act(0, 0, SOL_ACT_MOVE_FAST, 16, 7);  // 32 px east over 16 tenths: 2 px a tenth
    AnimationRecord* r = Sprite(0)->body.first;
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->animationId, kIdRunPingPong);
    EXPECT_EQ(r->frameIndex, 0);
    const int indices[] = {1, 2, 2, 1, 0, 0, 1};
    for (int k = 0; k < 7; ++k) {
        SCOPED_TRACE(k);
        StepAt(101 + k);
        EXPECT_EQ(Sprite(0)->x, x0 + 2 * (k + 1));
        EXPECT_EQ(r->frameIndex, indices[k]);
        EXPECT_EQ(Sprite(0)->frame, 8 * (indices[k] + 1) + 2);  // group index + 1, east
        EXPECT_FALSE(Sprite(0)->body.done);
    }

    EmptyQueue(0);
    Sprite(0)->x = x0;
    Sprite(0)->lastStepDistance = 0;
    Soldier(0).posture = 1;
    clock = 200;
    Act(0, 0, SOL_ACT_MOVE_FAST, 16, 7);
    r = Sprite(0)->body.first;
    ASSERT_EQ(r->animationId, kIdRunOnce);
    StepAt(201);
    StepAt(202);
    EXPECT_EQ(r->frameIndex, 2);
    EXPECT_FALSE(Sprite(0)->body.done);
    StepAt(203);  // beyond the last step: held there, done, the sprite 6 px along
    EXPECT_EQ(r->frameIndex, 2);
    EXPECT_TRUE(Sprite(0)->body.done);
    EXPECT_EQ(Sprite(0)->x, x0 + 6);
    StepAt(204);  // the done record is dropped; the sprite stays
    EXPECT_EQ(Sprite(0)->body.count, 0);
    EXPECT_EQ(Sprite(0)->x, x0 + 6);
}

TEST_F(SoldierSpritesTest, RepeatedBodyActionOnlyExtendsTheEnd) {
    EmptyQueue(0);
    clock = 100;
    Act(0, 0, SOL_ACT_REST, 10);
    AnimationRecord* tail = Sprite(0)->body.last;
    clock = 105;
    Act(0, 0, SOL_ACT_REST, 20);
    EXPECT_EQ(Sprite(0)->body.count, 1);
    EXPECT_EQ(Sprite(0)->body.last, tail);
    EXPECT_FLOAT_EQ(tail->startTime, 100);
    EXPECT_FLOAT_EQ(tail->endTime, 125);
}

TEST_F(SoldierSpritesTest, TurnToTheFacingReachedAddsNothing) {
    EmptyQueue(0);
    clock = 100;
    Act(0, 0, SOL_ACT_TURN, 4, 5, 6);  // turning to direction 6
    ASSERT_EQ(Sprite(0)->body.count, 1);
    EXPECT_TRUE(Sprite(0)->body.first->turning);
    EXPECT_EQ(Sprite(0)->body.first->direction, 6);
    clock = 102;
    Act(0, 0, SOL_ACT_TURN, 4, 5, 6);  // the same facing again
    EXPECT_EQ(Sprite(0)->body.count, 1);
    Act(0, 0, SOL_ACT_TURN, 4, 5, 2);  // another facing: queued behind
    EXPECT_EQ(Sprite(0)->body.count, 2);
    // An expired turn at the head is dropped before the next record is appended.
    clock = 120;
    Act(0, 0, SOL_ACT_REST, 4);  // other body action behind a turn (a body move): nothing
    EXPECT_EQ(Sprite(0)->body.count, 2);
    AdvanceSoldierSprite(Sprite(0));
    EXPECT_EQ(Sprite(0)->body.count, 0);
}

// Fall and lying by hit kind and health, the depth class, and the sounds:
// the tenth fall plays a voice cue and starts the counter at 1.
TEST_F(SoldierSpritesTest, HitAnimationsByKindAndHealth) {
    struct Case {
        int kind;
        int health;  // now
        int fall, fallEnd, lie;
    };
    // Kinds 0 and 3 draw 86 or 87 from the view's generator (87 when odd).
    const Case cases[] = {
        {1, 4, 85, 110, 90}, {1, 3, 85, 110, 93}, {2, 4, 88, 110, 89}, {2, 3, 88, 110, 89},
        {4, 4, 86, 100, 91}, {5, 3, 86, 100, 94}, {6, 4, 86, 110, 91}, {255, 3, 86, 110, 94},
        {-7, 4, 86, 110, 91},
    };
    clock = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        BattleSoldier& s = Soldier(1);
        s.health = static_cast<uint8_t>(c.health);
        Act(1, 0, SOL_ACT_REST, 30);
        PlaySoldierHitAnimation(s, 1, 100, c.kind);
        const AnimationQueue& q = Sprite(1)->body;
        ASSERT_EQ(q.count, 2);
        EXPECT_EQ(q.first->animationId, c.fall);
        EXPECT_FLOAT_EQ(q.first->startTime, 100);
        EXPECT_FLOAT_EQ(q.first->endTime, c.fallEnd);
        EXPECT_EQ(q.last->animationId, c.lie);
        EXPECT_FLOAT_EQ(q.last->startTime, 110);
        EXPECT_FLOAT_EQ(q.last->endTime, 100 + 99999);
        EXPECT_EQ(Sprite(1)->depthClass, 0);
    }
    // Kinds 0 and 3 by the draw: 87 for an odd number (seed 1 draws 41, then
    // 18467 for the hurt sound: 55 + 17), 86 for an even one (seed 3 draws
    // 48, then 7196: 55 + 14); after 87 the killed lie in 92, the
    // incapacitated in 95.
    const struct {
        int kind, health, seed, fall, lie, hurt;
    } drawn[] = {
        {0, 4, 1, 87, 92, 72}, {0, 3, 3, 86, 94, 69}, {3, 3, 1, 87, 95, 72}, {3, 4, 3, 86, 91, 69},
    };
    CreateSoldierSpritePool();  // the fall counter back to 0: no voice cue among these
    CreateSoldierSprites();
    for (const auto& c : drawn) {
        SCOPED_TRACE(c.seed);
        Soldier(2).health = static_cast<uint8_t>(c.health);
        TheViewRandom().Seed(static_cast<uint32_t>(c.seed));
        gSounds.clear();
        PlaySoldierHitAnimation(Soldier(2), 1, 100, c.kind);
        const AnimationQueue& q = Sprite(2)->body;
        ASSERT_EQ(q.count, 2);
        EXPECT_EQ(q.first->animationId, c.fall);
        EXPECT_EQ(q.last->animationId, c.lie);
        ASSERT_EQ(gSounds.size(), 1u);
        EXPECT_EQ(gSounds[0].id, c.hurt);
    }
    // Soldier already incapacitated: queue emptied, no fall, only the hurt
    // sound (seed 7 draws 61: 55 + 7).
    gSounds.clear();
    const int before = SoldierFallCounter();
    TheViewRandom().Seed(7);
    PlaySoldierHitAnimation(Soldier(3), 3, 100, 1);
    EXPECT_EQ(Sprite(3)->body.count, 0);
    EXPECT_EQ(SoldierFallCounter(), before);
    ASSERT_EQ(gSounds.size(), 1u);
    EXPECT_FALSE(gSounds[0].unit);
    EXPECT_EQ(gSounds[0].id, 62);
    EXPECT_EQ(gSounds[0].x, Sprite(3)->x);
}

TEST_F(SoldierSpritesTest, TenthFallPlaysAVoiceCue) {
    CreateSoldierSpritePool();  // counter back to 0 (the table is made afresh)
    CreateSoldierSprites();
    EXPECT_EQ(SoldierFallCounter(), 0);
    clock = 100;
    // Hit kind 1 draws nothing for the fall: one draw per hit, from seed 7.
    // Falls 1..9 play hurt sounds, the 10th the cue 82 + 20344 % 6 = 86 and
    // the counter restarts at 1, so the next cue is the 19th fall's (84).
    TheViewRandom().Seed(7);
    const int hurt[] = {62, 71, 60, 57, 60, 55, 57, 59, 62, 0, 67, 60, 59, 72, 55, 60, 64, 70, 0};
    for (int n = 1; n <= 19; ++n) {
        SCOPED_TRACE(n);
        gSounds.clear();
        PlaySoldierHitAnimation(Soldier(0), 1, 100, 1);
        ASSERT_EQ(gSounds.size(), 1u);
        EXPECT_EQ(SoldierFallCounter(), n <= 9 ? n : n <= 18 ? n - 9 : 1);
        if (n == 10 || n == 19) {
            EXPECT_TRUE(gSounds[0].unit);
            EXPECT_EQ(gSounds[0].id, n == 10 ? 86 : 84);
            EXPECT_EQ(gSounds[0].side, 0);
            EXPECT_EQ(gSounds[0].nation, 0);
            EXPECT_EQ(gSounds[0].x, Sprite(0)->x);
        } else {
            EXPECT_FALSE(gSounds[0].unit);
            EXPECT_EQ(gSounds[0].id, hurt[n - 1]);
        }
    }
}

// Fire: a seen shooter shows flash and tracer; an enemy machine gun nobody
// has spotted (no contact row, see-enemy off) shows no flash and a tracer
// that starts 0..3 steps along its path.
TEST_F(SoldierSpritesTest, FireEffectsOfSeenAndUnseenShooters) {
    // Side 0's rifleman fires 4 tiles south: flash 19 + direction 4, tracer style 1, colour 225.
    BattleSoldier& rifleman = Soldier(1);
    rifleman.weaponState.selectedSlot = 0;
    rifleman.slots[1].targetTile = static_cast<int16_t>(rifleman.tile + 4 * 12);
    rifleman.slots[1].targetElement = rifleman.element;
    rifleman.slots[1].code = SOL_ACT_FIRE;
    rifleman.slots[1].duration = 5;
    UpdateSoldierSprite(1, 0, clock, 1);
    ASSERT_EQ(gEffects.size(), 1u);
    EXPECT_EQ(gEffects[0].kind, 19 + 4);
    EXPECT_EQ(gEffects[0].x, Sprite(1)->x);
    const MovingObject* tracer = FirstActiveMovingObject();
    ASSERT_NE(tracer, nullptr);
    EXPECT_EQ(tracer->lineStyle, 1);
    EXPECT_EQ(tracer->colour, 225);
    EXPECT_EQ(tracer->step, 0);
    EXPECT_EQ(tracer->x, Sprite(1)->x);
    EXPECT_EQ(Sprite(1)->body.last->animationId, kIdFire);

    // Side 1's machine gunner, unseen: no flash, a hidden start drawn from the view's generator.
    ClearContactGrid();
    gEffects.clear();
    StepMovingObjects();
    while (FirstActiveMovingObject() != nullptr) StepMovingObjects();
    BattleSoldier& gunner = Soldier(0, 1);
    gunner.weaponState.selectedSlot = 0;
    gunner.slots[1].targetTile = static_cast<int16_t>(gunner.tile - 3 * 12);
    gunner.slots[1].targetElement = gunner.element;
    gunner.slots[1].code = SOL_ACT_FIRE;
    gunner.slots[1].duration = 5;
    // The draw is the first of the call: seeds 3, 1, 5, 4 draw 48, 41, 54, 51.
    const struct {
        uint32_t seed;
        int along;
    } starts[] = {{3, 0}, {1, 1}, {5, 2}, {4, 3}};
    for (const auto& [seed, along] : starts) {
        TheViewRandom().Seed(seed);
        UpdateSoldierSprite(0, 1, clock, 1);
        EXPECT_TRUE(gEffects.empty());
        tracer = FirstActiveMovingObject();
        ASSERT_NE(tracer, nullptr);
        EXPECT_EQ(tracer->colour, 226);
        EXPECT_EQ(tracer->step, along) << seed;  // 192 px: 4 steps of 48
        int x = 0, y = 0;
        TileElementToPoint(gunner.tile, gunner.element, &x, &y);
        EXPECT_EQ(tracer->y, y - 48 * along);
        while (FirstActiveMovingObject() != nullptr) StepMovingObjects();
    }
    // A target off the map draws no tracer.
    gunner.slots[1].targetTile = -1;
    UpdateSoldierSprite(0, 1, clock, 1);
    EXPECT_EQ(FirstActiveMovingObject(), nullptr);
}

// The flash kind of the weapon type picks the muzzle flash (its effect kind
// by the direction, here 4, south) and the tracer style; a flame thrower
// shows neither. The fire sound plays every time from the sprite's point.
TEST_F(SoldierSpritesTest, FlashKindTable) {
    const struct {
        int flashKind;
        int weaponClass;
        int effect;  // -1 none
        int style;   // 0 no tracer
    } rows[] = {
        {0, WEAP_TYPE_RIFLE, 19 + 4, 1}, {1, WEAP_TYPE_RIFLE, 19 + 4, 3}, {2, WEAP_TYPE_RIFLE, 27 + 4, 1},
        {3, WEAP_TYPE_RIFLE, 35, 0},     {4, WEAP_TYPE_RIFLE, -1, 0},     {-1, WEAP_TYPE_RIFLE, -1, 0},
        {0, WEAP_TYPE_FLAME_THROWER, -1, 0},
    };
    BattleSoldier& rifleman = Soldier(1);
    rifleman.weaponState.selectedSlot = 0;
    WeaponTypeRecord& type = GameTypeTables().weapons[static_cast<size_t>(SlotWeapon(rifleman, 0)->weaponType)];
    type.soundId = 321;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.flashKind * 100 + row.weaponClass);
        type.animationKind = row.flashKind;
        type.weaponClass = row.weaponClass;
        gEffects.clear();
        gSounds.clear();
        while (FirstActiveMovingObject() != nullptr) StepMovingObjects();
        rifleman.slots[1] = ActionSlot{};
        UpdateSoldierSprite(1, 0, clock, 1);  // a rest first, so the fire is a change
        rifleman.slots[1].targetTile = static_cast<int16_t>(rifleman.tile + 4 * 12);
        rifleman.slots[1].targetElement = rifleman.element;
        rifleman.slots[1].code = SOL_ACT_FIRE;
        rifleman.slots[1].duration = 5;
        UpdateSoldierSprite(1, 0, clock, 1);
        if (row.effect < 0) {
            EXPECT_TRUE(gEffects.empty());
        } else {
            ASSERT_EQ(gEffects.size(), 1u);
            EXPECT_EQ(gEffects[0].kind, row.effect);
        }
        const MovingObject* tracer = FirstActiveMovingObject();
        if (row.style == 0) {
            EXPECT_EQ(tracer, nullptr);
        } else {
            ASSERT_NE(tracer, nullptr);
            EXPECT_EQ(tracer->lineStyle, row.style);
            EXPECT_EQ(tracer->colour, 225);
        }
        ASSERT_EQ(gSounds.size(), 1u);
        EXPECT_EQ(gSounds[0].id, 321);
        EXPECT_EQ(gSounds[0].x, Sprite(1)->x);
        EXPECT_EQ(gSounds[0].y, Sprite(1)->y);
    }
    // The flame thrower's jet: from the sprite's point, toward the target
    // (straight south, angle pi/2, turned a quarter more), 4 tiles long.
    EffectManager fx(EffectData{}, nullptr);
    SetBattleEffects(&fx);
    rifleman.slots[1] = ActionSlot{};
    UpdateSoldierSprite(1, 0, clock, 1);
    rifleman.slots[1].targetTile = static_cast<int16_t>(rifleman.tile + 4 * 12);
    rifleman.slots[1].targetElement = rifleman.element;
    rifleman.slots[1].code = SOL_ACT_FIRE;
    UpdateSoldierSprite(1, 0, clock, 1);
    SetBattleEffects(nullptr);
    const FlyingObject& jet = fx.FlyingObjectAt(0);
    EXPECT_EQ(jet.state, 0);
    EXPECT_EQ(jet.x, Sprite(1)->x);
    EXPECT_EQ(jet.y, Sprite(1)->y);
    EXPECT_EQ(jet.length, 4 * 64);
    EXPECT_NEAR(jet.angle, std::numbers::pi, 1e-6);
}

// A gun-crew soldier firing the gun's mounted weapon gets no soldier
// animation and no soldier fire effects.
TEST_F(SoldierSpritesTest, GunCrewFiringTheMountedGunGetsNoAnimation) {
    const BattleTeam& gunTeam = f.Team(0, 1);
    ASSERT_TRUE(IsGunTeam(gunTeam));
    BattleSoldier* crew = MemberAt(gunTeam, 1);
    ASSERT_NE(crew, nullptr);
    const BattleVehicle& gun = f.VehicleOf(0, 1);
    // Hand him the gun's weapon instance as his current weapon.
    crew->weapons[2] = gun.mount[0].weapons[0];
    crew->weaponState.selectedSlot = 2;
    ASSERT_TRUE(IsMounted(*SlotWeapon(*crew, 2)));
    SpriteObject* sprite = Sprite(crew->id);
    ClearAnimations(sprite, 1);
    crew->slots[1].code = SOL_ACT_FIRE;
    crew->slots[1].duration = 5;
    crew->slots[1].targetTile = static_cast<int16_t>(crew->tile + 12);
    crew->slots[1].targetElement = 5;
    gEffects.clear();
    UpdateSoldierSprite(crew->id, 0, clock, 1);
    EXPECT_EQ(sprite->body.count, 0);
    EXPECT_TRUE(gEffects.empty());
    // A body action of the same soldier is his own animation.
    Act(crew->id, 0, SOL_ACT_REST, 5);
    EXPECT_EQ(sprite->body.count, 1);
}

// An id the rules cannot give (-1) or one beyond the set keeps the current
// animation; so does a refresh.
TEST_F(SoldierSpritesTest, UnknownIdsKeepTheCurrentAnimation) {
    EmptyQueue(0);
    clock = 100;
    Act(0, 0, SOL_ACT_REST, 10);
    AnimationRecord* kept = Sprite(0)->body.first;
    Act(0, 0, SOL_ACT_COWER, 10);  // rule id 200: beyond the set
    EXPECT_EQ(Sprite(0)->body.count, 1);
    EXPECT_EQ(Sprite(0)->body.first, kept);
    Soldier(0).posture = 0;  // prone at rest: no rule
    Soldier(0).slots[0].code = SOL_ACT_REST;
    EXPECT_EQ(FindAnimationId(0, 1, 1, GetSoldierWeaponClass(Soldier(0))), -1);
    Act(0, 0, SOL_ACT_PRONE, 10);
    EXPECT_EQ(Sprite(0)->body.first, kept);
    RefreshTeamSoldierSprites(f.Team(0, 0));
    EXPECT_EQ(Sprite(0)->body.first, kept);
    EXPECT_EQ(Sprite(0)->body.count, 1);
}

// A record the exhausted pool refuses keeps the current animation too.
TEST_F(SoldierSpritesTest, ExhaustedRecordPoolKeepsTheCurrentAnimation) {
    EmptyQueue(0);
    clock = 100;
    Act(0, 0, SOL_ACT_REST, 10);
    AnimationRecord* kept = Sprite(0)->body.first;
    std::vector<AnimationRecord*> taken;
    while (AnimationRecord* r = TakeAnimationRecord()) taken.push_back(r);
    const int refusedBefore = GetScenePoolStats().recordRefused;
    Act(0, 1, SOL_ACT_AIM, 10);  // would replace the rest
    EXPECT_EQ(Sprite(0)->body.count, 1);
    EXPECT_EQ(Sprite(0)->body.first, kept);
    EXPECT_EQ(GetScenePoolStats().recordRefused, refusedBefore + 1);
    for (AnimationRecord* r : taken) ReleaseAnimationRecord(r);
}

// A move whose target is the element he stands on ends at its end time
// without moving; a zero duration counts as complete at once.
TEST_F(SoldierSpritesTest, ZeroLengthMoves) {
    EmptyQueue(0);
    clock = 100;
    const int x = Sprite(0)->x, y = Sprite(0)->y;
    Act(0, 0, SOL_ACT_MOVE_AVG, 8, Soldier(0).element);
    StepAt(104);
    EXPECT_FALSE(Sprite(0)->body.done);
    EXPECT_EQ(Sprite(0)->x, x);
    StepAt(108);
    EXPECT_TRUE(Sprite(0)->body.done);
    EXPECT_EQ(Sprite(0)->x, x);
    EXPECT_EQ(Sprite(0)->y, y);
    // Zero duration (and a negative one, which counts as 0): done at once, at the end point.
    for (int duration : {0, -5}) {
        EmptyQueue(0);
        clock = 200;
        Act(0, 0, SOL_ACT_MOVE_AVG, duration, 6);
        ASSERT_EQ(Sprite(0)->body.count, 1);
        EXPECT_FLOAT_EQ(Sprite(0)->body.first->endTime, 200);
        StepAt(200);
        EXPECT_TRUE(Sprite(0)->body.done);
        EXPECT_EQ(Sprite(0)->x, x + 16);
        Sprite(0)->x = x;
    }
}

TEST_F(SoldierSpritesTest, LoopingAnimationsStartAtARandomFrame) {
    EmptyQueue(0);
    Soldier(0).posture = 1;  // crouching: the looping pose (5 steps)
    TheViewRandom().Seed(99);
    ViewRandom copy(99);
    const int expected = copy.Next() % 5;
    Act(0, 0, SOL_ACT_REST, 10);
    EXPECT_EQ(Sprite(0)->body.first->animationId, kIdLoop);
    EXPECT_EQ(Sprite(0)->body.first->frameIndex, expected);
}

TEST_F(SoldierSpritesTest, RefreshMovesToTheElementAndRestarts) {
    BattleSoldier& s = Soldier(2);
    s.element = 10;
    clock = 300;
    RefreshTeamSoldierSprites(f.Team(0, 0));
    int x = 0, y = 0;
    TileElementToPoint(s.tile, 10, &x, &y);
    EXPECT_EQ(Sprite(2)->x, x);
    EXPECT_EQ(Sprite(2)->y, y);
    ASSERT_EQ(Sprite(2)->body.count, 1);
    EXPECT_FLOAT_EQ(Sprite(2)->body.first->startTime, 300);
    EXPECT_FLOAT_EQ(Sprite(2)->body.first->endTime, 301);
}

TEST_F(SoldierSpritesTest, StepAllSkipsSoldiersOffTheMap) {
    EmptyQueue(0);
    clock = 100;
    Act(0, 0, SOL_ACT_MOVE_AVG, 8, 6);
    Soldier(0).kind = kKindGone;
    const int x = Sprite(0)->x;
    clock = 104;
    StepAllSoldierSprites();
    EXPECT_EQ(Sprite(0)->x, x);
    Soldier(0).kind = kKindSurrendered;
    StepAllSoldierSprites();
    EXPECT_EQ(Sprite(0)->x, x + 8);
}

TEST_F(SoldierSpritesTest, UniformIndex) {
    struct Case {
        int slot;     // current weapon slot (255 none)
        int weather;
        int expected;
    };
    // Side 1's machine gunner: nation 1, style 0 -> base 12; slot 0 machine
    // gun (group 1), slot 1 pistol (group 0).
    ParseUniformText(std::string(), 2);
    const Case cases[] = {{0, 0, 13}, {1, 0, 12}, {255, 0, 12}, {0, 3, 13}};
    for (const Case& c : cases) {
        Soldier(0, 1).weaponState.selectedSlot = static_cast<uint8_t>(c.slot);
        f.map.map.weatherCode = c.weather;
        EXPECT_EQ(GetSoldierUniformIndex(Soldier(0, 1)), c.expected) << c.slot << " " << c.weather;
    }
    // With winter sets in the table, snow adds the winter offset (24 for 2 nations).
    std::string both;
    for (int i = 0; i < 2 * 2 * 192; ++i) both += "0x00000001 ";
    ParseUniformText(both, 2);
    EXPECT_EQ(UniformWinterOffset(), 24);
    EXPECT_EQ(UniformRemapSetCount(), 48);
    for (int weather : {3, 4}) {
        f.map.map.weatherCode = weather;
        EXPECT_EQ(GetSoldierUniformIndex(Soldier(0, 1)), 12 + 24 + 1);
    }
    f.map.map.weatherCode = 0;
    EXPECT_EQ(GetSoldierUniformIndex(Soldier(0, 1)), 13);
    ParseUniformText(std::string(), 0);
}

}  // namespace

namespace {

std::vector<uint8_t> ReadKitFile(const std::string& name) {
    std::ifstream in(std::string(VARNOK_GAME_DIR) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The kit's soldier set: every id a rule of SolActn.txt names and every hit
// animation is a directional sequence of direction groups of 8 frames, every
// frame fits a 64 x 64 atlas cell, and helmet, tunic and trousers are remapped.
TEST(SoldierSpritesKit, SoldierSetHoldsEveryAnimation) {
    SpriteSetSlot set;
    ASSERT_TRUE(ParseSpriteSet(&set, ReadKitFile("Graphics/Soldier"), 2));
    ASSERT_EQ(set.listA.size(), 96u);
    std::vector<int> ids;
    for (const auto& row : battle_view_formats::kSoldierAnimationPlan) ids.push_back(row.id);
    for (int id = 85; id <= 95; ++id) ids.push_back(id);
    for (int id : ids) {
        SCOPED_TRACE(id);
        const SpriteListEntry& seq = set.listA[static_cast<size_t>(id)];
        ASSERT_GE(seq.count, 1);
        EXPECT_TRUE(IsDirectionalSequence(seq));
        for (int step = 0; step < seq.count; ++step) {
            const int group = set.ListValue(seq, step);
            ASSERT_LT(group, static_cast<int>(set.listB.size()));
            const SpriteListEntry& g = set.listB[static_cast<size_t>(group)];
            ASSERT_EQ(g.count, 8);
            for (int d = 0; d < 8; ++d) {
                const int frame = set.ListValue(g, d);
                ASSERT_LT(frame, set.frameCount);
                const SpriteFrameHeader& h = set.headers[static_cast<size_t>(frame)];
                EXPECT_LE(h.width, 64);
                EXPECT_LE(h.height, 64);
            }
        }
    }
    // Walking, running, crawling and sneaking are moving cycles.
    for (int id : {3, 4, 5, 6}) {
        EXPECT_TRUE(IsMovingSequence(set.listA[static_cast<size_t>(id)])) << id;
        EXPECT_EQ(SequencePlayMode(set.listA[static_cast<size_t>(id)]), 2) << id;
    }
    // The standing frame facing south holds remapped runs of entries 1..3.
    const int frame = set.ListValue(set.listB[static_cast<size_t>(set.ListValue(set.listA[0], 0))], 4);
    const uint8_t* bytes = set.FrameBytes(frame);
    const size_t size = set.frameDataSize[static_cast<size_t>(frame)];
    bool remap[3] = {false, false, false};
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] >= 0xC1 && bytes[i] <= 0xC3) remap[bytes[i] - 0xC1] = true;
    EXPECT_TRUE(remap[0] && remap[1] && remap[2]);
}

// Uniforms.txt: two nations (olive, field grey) and their winter block, read
// with the demo's two nations: the winter offset is 24; the tunic's shift
// (entry 1 of a set; entry 0 is not used) differs between the three and
// turns winter light.
TEST(SoldierSpritesKit, UniformsOliveFieldGreyAndWinter) {
    const std::vector<uint8_t> bytes = ReadKitFile("Data/Base/Uniforms.txt");
    ParseUniformText(std::string(bytes.begin(), bytes.end()), 2);
    EXPECT_EQ(UniformWinterOffset(), 24);
    const std::vector<uint32_t>& t = UniformRemapTable();
    ASSERT_EQ(t.size(), 2u * 2 * 192);
    EXPECT_EQ(t[0], 0u);
    const uint32_t olive = t[1], grey = t[193], winter = t[385];
    EXPECT_NE(olive, grey);
    EXPECT_NE(olive, winter);
    // base tunic 0x787870: olive 0x6E7440 is (-1, 0, -6) steps, field grey
    // 0x6C7470 (-1, 0, 0), winter 0xE8E8E0 (+14, +14, +14).
    EXPECT_EQ(olive, 0x00FF00FAu);
    EXPECT_EQ(grey, 0x00FF0000u);
    EXPECT_EQ(winter, 0x000E0E0Eu);
    ParseUniformText(std::string(), 0);
}

// A man lying down (resting prone, crawling, firing prone, lying hurt) reads
// as lying in every direction: at most two thirds as tall on the screen as
// the standing man facing the same way. Drawn as a full-length column, a man
// crawling north or south looked like a man standing.
TEST(SoldierSpritesKit, LyingMenAreLowerThanStandingMenInEveryDirection) {
    SpriteSetSlot set;
    ASSERT_TRUE(ParseSpriteSet(&set, ReadKitFile("Graphics/Soldier"), 2));
    // The rows and columns holding a drawn pixel of the animation's first frame
    // facing direction d.
    auto extent = [&](int id, int d, int* width, int* height) {
        const int group = set.ListValue(set.listA[static_cast<size_t>(id)], 0);
        const int frame = set.ListValue(set.listB[static_cast<size_t>(group)], d);
        const SpriteFrameHeader& h = set.headers[static_cast<size_t>(frame)];
        int top = h.height, bottom = -1, left = h.width, right = -1;
        for (int y = 0; y < h.height; ++y)
            for (int x = 0; x < h.width; ++x)
                if (GetRleFramePixel(x, y, h.width, h.height, set.FrameBytes(frame),
                                     set.frameDataSize[static_cast<size_t>(frame)])) {
                    top = std::min(top, y), bottom = std::max(bottom, y);
                    left = std::min(left, x), right = std::max(right, x);
                }
        *width = right - left + 1;
        *height = bottom - top + 1;
    };
    const struct {
        int id;
        const char* what;
    } lying[] = {{2, "prone"}, {5, "crawl"}, {19, "fire prone"}, {93, "lying hurt"}};
    for (int d = 0; d < 8; ++d) {
        int standWidth = 0, standHeight = 0;
        extent(0, d, &standWidth, &standHeight);
        ASSERT_GE(standHeight, 28) << d;
        for (const auto& l : lying) {
            int w = 0, h = 0;
            extent(l.id, d, &w, &h);
            EXPECT_LE(3 * h, 2 * standHeight) << l.what << " facing " << d << ", " << w << " wide";
        }
    }
}

}  // namespace

namespace {

// The kit's soldier frames as a player sees them and as a click tests them:
// every frame is written with the defined codes only (remapped runs
// 0xC1..0xC8), and every pixel the atlas blitter draws, with the outline
// colour given, answers the hit test; the hit test answers nowhere else but
// one column past the right end of a drawn run.
TEST(SoldierSpritesKit, EveryDrawnPixelOfEverySoldierFrameAnswersTheHitTest) {
    SpriteSetSlot set;
    ASSERT_TRUE(ParseSpriteSet(&set, ReadKitFile("Graphics/Soldier"), 2));
    ASSERT_EQ(set.frameCount, 480);
    const uint32_t kUndrawn = 0x00ABCDEFu;  // no drawn pixel has alpha 0
    int drawn = 0, missed = 0, stray = 0;
    for (int frame = 0; frame < set.frameCount; ++frame) {
        const SpriteFrameHeader& h = set.headers[static_cast<size_t>(frame)];
        const uint8_t* bytes = set.FrameBytes(frame);
        const size_t size = set.frameDataSize[static_cast<size_t>(frame)];
        for (int row = 0; row < h.height; ++row) {
            const uint16_t off = static_cast<uint16_t>(bytes[2 * row] | bytes[2 * row + 1] << 8);
            if (off == 0xFFFF) continue;
            for (size_t p = static_cast<size_t>(2 * h.height) + off; p < size && bytes[p] != 0xED;) {
                const uint8_t code = bytes[p], n = bytes[p + 1];
                const bool literal = code == 0xFF || (code >= 0xC1 && code <= 0xC8);
                ASSERT_TRUE(literal || code == 0x00 || code == 0xF5 || code == 0xF7 || code == 0xF9)
                    << "frame " << frame << " row " << row << " code " << int(code);
                p += 2 + (literal ? 2 * static_cast<size_t>(n) : 0);
            }
        }
        std::vector<uint32_t> px(static_cast<size_t>(h.width) * h.height, kUndrawn);
        BlitRleFrameClipped(h.width, h.height, 0, 0, bytes, size, px.data(), 4 * h.width, h.width, h.height, 0x07E0,
                            nullptr, 0);
        auto isDrawn = [&](int x, int y) {
            return x >= 0 && x < h.width && px[static_cast<size_t>(y) * h.width + static_cast<size_t>(x)] != kUndrawn;
        };
        for (int y = 0; y < h.height; ++y)
            for (int x = 0; x < h.width; ++x) {
                const bool hit = GetRleFramePixel(x, y, h.width, h.height, bytes, size);
                if (isDrawn(x, y)) {
                    ++drawn;
                    if (!hit) ++missed;
                } else if (hit && !isDrawn(x - 1, y)) {
                    ++stray;
                }
            }
    }
    EXPECT_GT(drawn, 0);
    EXPECT_EQ(missed, 0) << "of " << drawn << " drawn pixels";
    EXPECT_EQ(stray, 0);
}

}  // namespace
