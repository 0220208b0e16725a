// The scene pools: the frame step's play modes, deployment and empty time
// spans, the sequence lookup's refusals, the queues, the moving objects (with
// the hidden start drawn from the view's generator), pool exhaustion, the
// night test and the team indicator's placement.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../../tools/writers/DrawingFormats.h"
#include "../BattleFixture.h"
#include "battle/map/BattleMap.h"
#include "battle/map/MapGeometry.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/TeamRules.h"
#include "battle/view/ScenePools.h"
#include "battle/view/SoldierSprites.h"
#include "battle/view/VehicleSprites.h"
#include "battle/view/ViewState.h"
#include "gfx/ColourTable.h"
#include "gfx/SpriteSet.h"

using namespace drawing_formats;

namespace {

constexpr int kSet = 200;  // a bank slot no other test uses

// A set of 40 one-pixel frames; the lists are the test's.
void LoadSet(const std::vector<SpriteList>& a, const std::vector<SpriteList>& b) {
    std::vector<SpriteFrame> frames(40);
    for (SpriteFrame& f : frames) {
        f.width = 1;
        f.rows = {{Run{0xFF, {0x7FFF}, 0}}};
    }
    ASSERT_TRUE(ParseSpriteSet(&GetSpriteBank().slots[kSet], WriteSpriteSet(2, frames, a, b), 2));
}

SpriteList Seq(std::vector<uint16_t> values, uint8_t mode, uint8_t kind = 0) {
    SpriteList l;
    l.values = std::move(values);
    l.mode = mode;
    l.kind = kind;
    return l;
}

struct ScenePoolsTest : ::testing::Test {
    BattleUnits units;
    BattleUnits* previousUnits = nullptr;
    BattleMap map;
    BattleMap* previousMap = nullptr;

    void SetUp() override {
        previousUnits = SetCurrentBattleUnits(&units);
        previousMap = SetCurrentBattleMap(&map);
        InitEmptyMap(map, 10, 8);
        units.battle.battlePhase = true;
        InitScenePools();
        // Sequences: 0 loop, 1 once, 2 ping-pong, 3 mode 0, 4 mode 5, 5 directional loop, 6 moving.
        LoadSet({Seq({10, 11, 12, 13}, 0x20), Seq({10, 11, 12, 13}, 0x10), Seq({10, 11, 12}, 0x30),
                 Seq({10, 11, 12}, 0x00), Seq({10, 11, 12}, 0x50), Seq({0, 1}, 0x22), Seq({0}, 0x22, 0x02)},
                {{{20, 21, 22, 23, 24, 25, 26, 27}}, {{30, 31, 32}}});
    }
    void TearDown() override {
        ReleaseScenePools();
        FreeScenePools();
        GetSpriteBank().slots[kSet] = SpriteSetSlot{};
        SetCurrentBattleMap(previousMap);
        SetCurrentBattleUnits(previousUnits);
    }

    SpriteObject* ObjectPlaying(int sequence, float start, float end) {
        SpriteObject* o = TakeSpriteObject();
        o->spriteSet = kSet;
        AnimationRecord* r = TakeAnimationRecord();
        r->animationId = sequence;
        r->startTime = start;
        r->currentTime = start;
        r->endTime = end;
        AppendAnimation(o, r, 1);
        return o;
    }
    // The frames shown after each step at the given clocks.
    static std::vector<int> Play(SpriteObject* o, const std::vector<float>& clocks) {
        std::vector<int> shown;
        for (float t : clocks) {
            o->body.first->currentTime = t;
            StepAnimation(o);
            shown.push_back(o->frame);
        }
        return shown;
    }
};

TEST_F(ScenePoolsTest, PlayModes) {
    struct Case {
        const char* name;
        int sequence;
        float end;
        std::vector<float> clocks;
        std::vector<int> frames;
        bool done;
    };
    const std::vector<float> quarters = {5, 10, 15, 20, 30, 40, 40, 40, 40, 40};
    const std::vector<float> flat(8, 0);
    const Case cases[] = {
        // One step as the elapsed fraction passes each quarter, then one per call at the end.
        {"loop", 0, 40, quarters, {0, 11, 11, 12, 13, 10, 11, 12, 13, 10}, false},
        {"once", 1, 40, quarters, {0, 11, 11, 12, 13, 13, 13, 13, 13, 13}, true},
        // An empty span counts as fully elapsed. Three frames: 0, 1, 2, 2, 1, 1, 2, 2, ...
        {"ping-pong", 2, 0, flat, {11, 12, 12, 11, 11, 12, 12, 11}, false},
        {"mode 0 plays once", 3, 0, flat, {11, 12, 12, 12, 12, 12, 12, 12}, true},
        {"mode 5 plays once", 4, 0, flat, {11, 12, 12, 12, 12, 12, 12, 12}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpriteObject* o = ObjectPlaying(c.sequence, 0, c.end);
        EXPECT_EQ(Play(o, c.clocks), c.frames);
        EXPECT_EQ(o->body.done, c.done ? 1 : 0);
    }
}

TEST_F(ScenePoolsTest, DirectionalSequencesShowTheGroupsFrameForTheRecordsDirection) {
    SpriteObject* o = ObjectPlaying(5, 0, 0);
    o->body.first->direction = 2;
    EXPECT_EQ(Play(o, {0, 0, 0}), (std::vector<int>{32, 22, 32}));
    EXPECT_EQ(o->direction, 2);
    // Group 1 has three directions: direction 5 names no frame there.
    o->body.first->direction = 5;
    EXPECT_EQ(Play(o, {0, 0}), (std::vector<int>{25, kNoSpriteFrame}));
}

TEST_F(ScenePoolsTest, DeploymentShowsTheLastFrameWhateverTheClock) {
    units.battle.battlePhase = false;
    // The first step already shows the last frame; play once is then done,
    // loop and ping-pong hold it.
    struct Case {
        int sequence;
        std::vector<int> frames;
        int done;
    };
    const Case cases[] = {{1, {13, 13, 13}, 1}, {0, {13, 13, 13}, 0}, {2, {12, 12, 12}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sequence);
        SpriteObject* o = ObjectPlaying(c.sequence, 0, 40);
        EXPECT_EQ(Play(o, {0}), std::vector<int>{c.frames[0]});
        EXPECT_EQ(o->body.first->currentTime, 40);
        EXPECT_EQ(Play(o, {0, 0}), std::vector<int>(c.frames.begin() + 1, c.frames.end()));
        EXPECT_EQ(o->body.done, c.done);
    }
    // A directional sequence: the last group's frame for the record's direction.
    SpriteObject* d = ObjectPlaying(5, 0, 40);
    d->body.first->direction = 1;
    EXPECT_EQ(Play(d, {0}), (std::vector<int>{31}));
    EXPECT_EQ(d->direction, 1);
    // The same record under way in the battle at clock 0 has not moved.
    units.battle.battlePhase = true;
    SpriteObject* p = ObjectPlaying(1, 0, 40);
    EXPECT_EQ(Play(p, {0, 0}), (std::vector<int>{0, 0}));
    // A clock before the start moves nothing either.
    EXPECT_EQ(Play(p, {-20}), (std::vector<int>{0}));
}

TEST_F(ScenePoolsTest, NothingIsSteppedWithoutAQueueOrAfterTheEnd) {
    StepAnimation(nullptr);
    SpriteObject* o = TakeSpriteObject();
    o->frame = 7;
    StepAnimation(o);
    StepAnimationQueue(o, 3);
    EXPECT_EQ(o->frame, 7);
    // A sequence the set does not have shows nothing.
    SpriteObject* missing = ObjectPlaying(9, 0, 0);
    StepAnimation(missing);
    EXPECT_EQ(missing->frame, kNoSpriteFrame);
}

TEST_F(ScenePoolsTest, SequenceFramesAndTheirRefusals) {
    const SpriteSetSlot& slot = GetSpriteBank().slots[kSet];
    EXPECT_EQ(SequencePlayMode(slot.listA[2]), 3);
    EXPECT_TRUE(IsDirectionalSequence(slot.listA[5]));
    EXPECT_FALSE(IsDirectionalSequence(slot.listA[0]));
    EXPECT_TRUE(IsMovingSequence(slot.listA[6]));
    EXPECT_FALSE(IsMovingSequence(slot.listA[5]));
    struct Case {
        int set, sequence, direction, step, frame;
    };
    const Case cases[] = {
        {kSet, 0, 0, 3, 13},
        {kSet, 5, 7, 0, 27},
        {kSet, 5, 2, 1, 32},
        {kSet, 0, 0, 4, kNoSequenceFrame},    // step beyond the frame count
        {kSet, 0, 0, -1, kNoSequenceFrame},
        {kSet, 7, 0, 0, kNoSequenceFrame},    // sequence outside list A
        {kSet, -1, 0, 0, kNoSequenceFrame},
        {kSet, 5, 3, 1, kNoSequenceFrame},    // direction beyond the group
        {kSet, 5, -1, 0, kNoSequenceFrame},
        {kSet + 1, 0, 0, 0, kNoSequenceFrame},  // a set not loaded
        {255, 0, 0, 0, kNoSequenceFrame},
        {-1, 0, 0, 0, kNoSequenceFrame},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetSequenceFrame(c.set, c.sequence, c.direction, c.step), c.frame)
            << c.set << " " << c.sequence << " " << c.direction << " " << c.step;
    // A group outside list B, and a frame the set does not hold.
    LoadSet({Seq({2}, 0x22), Seq({40}, 0x10)}, {{{0}}});
    EXPECT_EQ(GetSequenceFrame(kSet, 0, 0, 0), kNoSequenceFrame);
    EXPECT_EQ(GetSequenceFrame(kSet, 1, 0, 0), kNoSequenceFrame);
}

TEST_F(ScenePoolsTest, QueuesReturnTheirRecordsToThePool) {
    SpriteObject* o = TakeSpriteObject();
    AnimationRecord* r[3];
    for (int i = 0; i < 3; ++i) {
        r[i] = TakeAnimationRecord();
        r[i]->animationId = i;
        AppendAnimation(o, r[i], 2);
    }
    EXPECT_EQ(o->second.count, 3);
    EXPECT_EQ(o->second.first, r[0]);
    EXPECT_EQ(o->second.last, r[2]);
    EXPECT_EQ(GetScenePoolStats().recordFree, kAnimationRecordPoolSize - 3);
    o->second.done = 1;
    EXPECT_EQ(PopAnimation(o, 2), r[1]);
    EXPECT_EQ(o->second.done, 0);
    DropLastAnimation(o, 2);
    EXPECT_EQ(o->second.count, 1);
    EXPECT_EQ(o->second.first, r[1]);
    EXPECT_EQ(o->second.last, r[1]);
    EXPECT_EQ(r[1]->next, nullptr);
    DropLastAnimation(o, 2);  // the last one empties the queue
    EXPECT_EQ(o->second.count, 0);
    EXPECT_EQ(o->second.first, nullptr);
    EXPECT_EQ(o->second.last, nullptr);
    EXPECT_EQ(PopAnimation(o, 2), nullptr);
    EXPECT_EQ(GetScenePoolStats().recordFree, kAnimationRecordPoolSize);

    for (int i = 0; i < 2; ++i) AppendAnimation(o, TakeAnimationRecord(), 1);
    ClearAnimations(o, 1);
    EXPECT_EQ(o->body.count, 0);
    EXPECT_EQ(o->body.first, nullptr);
    EXPECT_EQ(GetScenePoolStats().recordFree, kAnimationRecordPoolSize);

    // An object released with records queued gives them back with it.
    AppendAnimation(o, TakeAnimationRecord(), 1);
    AppendAnimation(o, TakeAnimationRecord(), 2);
    ReleaseSpriteObject(o);
    EXPECT_EQ(GetScenePoolStats().recordFree, kAnimationRecordPoolSize);
    EXPECT_EQ(GetScenePoolStats().spriteFree, kSpriteObjectPoolSize);
}

TEST_F(ScenePoolsTest, TakenRecordsAndObjectsAreReset) {
    AnimationRecord* r = TakeAnimationRecord();
    r->startTime = 55;
    r->frameIndex = 4;
    r->frameStep = -1;
    r->direction = 6;
    ReleaseAnimationRecord(r);
    AnimationRecord* again = TakeAnimationRecord();
    ASSERT_EQ(again, r);
    EXPECT_EQ(again->startTime, 55);  // kept until the caller sets it
    EXPECT_EQ(again->frameIndex, 0);
    EXPECT_EQ(again->frameStep, 1);
    EXPECT_EQ(again->direction, 0);

    SpriteObject* o = TakeSpriteObject();
    o->kind = kSpriteKindVehicle;
    o->secondX = 12;
    o->turretAngle = 1.5f;
    o->flags = 0x30003;
    o->roofCount = 2;
    o->path = std::make_unique<SpriteObjectPart>();
    ReleaseSpriteObject(o);
    EXPECT_EQ(o->path, nullptr);
    SpriteObject* same = TakeSpriteObject();
    ASSERT_EQ(same, o);
    EXPECT_EQ(same->kind, kSpriteKindPlain);
    EXPECT_EQ(same->roofCount, 0);
    EXPECT_EQ(same->flags, 0x30000);
    EXPECT_EQ(same->secondX, 12);
    EXPECT_EQ(same->turretAngle, 1.5f);
}

TEST_F(ScenePoolsTest, ExhaustedPools) {
    std::vector<SpriteObject*> objects;
    for (int i = 0; i < kSpriteObjectPoolSize; ++i) objects.push_back(TakeSpriteObject());
    EXPECT_NE(objects.back(), nullptr);
    EXPECT_EQ(TakeSpriteObject(), nullptr);
    ReleaseSpriteObject(objects[17]);
    EXPECT_EQ(TakeSpriteObject(), objects[17]);

    for (int i = 0; i < kAnimationRecordPoolSize; ++i) ASSERT_NE(TakeAnimationRecord(), nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(TakeAnimationRecord(), nullptr);
    EXPECT_EQ(TakeAnimationRecord(), nullptr);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);  // one warning per battle

    for (int i = 0; i < kMovingObjectPoolSize + 1; ++i) NewMovingObject(0, 0, 100, 0, 0, 1, 0);
    const ScenePoolStats s = GetScenePoolStats();
    EXPECT_EQ(s.spriteFree, 0);
    EXPECT_EQ(s.spriteHighWater, kSpriteObjectPoolSize);
    EXPECT_EQ(s.recordFree, 0);
    EXPECT_EQ(s.recordHighWater, kAnimationRecordPoolSize);
    EXPECT_EQ(s.recordRefused, 2);
    EXPECT_EQ(s.movingActive, kMovingObjectPoolSize);
    EXPECT_EQ(s.movingHighWater, kMovingObjectPoolSize);

    // The next battle starts with full pools and warns again.
    ReleaseScenePools();
    InitScenePools();
    EXPECT_EQ(GetScenePoolStats().movingActive, 0);
    EXPECT_EQ(GetScenePoolStats().spriteFree, kSpriteObjectPoolSize);
    EXPECT_EQ(GetScenePoolStats().recordHighWater, 0);
}

TEST_F(ScenePoolsTest, ResetSpritePoolReturnsEverything) {
    SpriteObject* table[kSides][kSpritesPerSide] = {};
    int counts[kSides] = {2, 1};
    table[0][0] = ObjectPlaying(0, 0, 10);
    table[0][299] = ObjectPlaying(1, 0, 10);
    table[1][5] = ObjectPlaying(2, 0, 10);
    AppendAnimation(table[1][5], TakeAnimationRecord(), 2);
    ResetSpritePool(table, counts);
    EXPECT_EQ(table[0][0], nullptr);
    EXPECT_EQ(table[0][299], nullptr);
    EXPECT_EQ(table[1][5], nullptr);
    EXPECT_EQ(counts[0], 0);
    EXPECT_EQ(counts[1], 0);
    EXPECT_EQ(GetScenePoolStats().spriteFree, kSpriteObjectPoolSize);
    EXPECT_EQ(GetScenePoolStats().recordFree, kAnimationRecordPoolSize);
}

struct MovingPoint {
    int x, y, step;
    bool operator==(const MovingPoint&) const = default;
};
std::vector<MovingPoint> Active() {
    std::vector<MovingPoint> out;
    for (const MovingObject* m = FirstActiveMovingObject(); m; m = m->next) out.push_back({m->x, m->y, m->step});
    return out;
}

TEST_F(ScenePoolsTest, MovingObjectSteps) {
    // 420 px: 10 steps of 42; it moves on nine updates and goes on the tenth.
    NewMovingObject(100, 50, 520, 50, 2, 7, 0);
    const MovingObject* m = FirstActiveMovingObject();
    EXPECT_EQ(m->steps, 10);
    EXPECT_EQ(m->dx, 42);
    EXPECT_EQ(m->dy, 0);
    for (int i = 0; i < 9; ++i) StepMovingObjects();
    EXPECT_EQ(Active(), (std::vector<MovingPoint>{{100 + 9 * 42, 50, 9}}));
    StepMovingObjects();
    EXPECT_TRUE(Active().empty());

    // 20 px: one step, removed on the next update.
    NewMovingObject(0, 0, 12, 16, 0, 1, 0);
    EXPECT_EQ(FirstActiveMovingObject()->steps, 1);
    EXPECT_EQ(Active(), (std::vector<MovingPoint>{{0, 0, 0}}));
    StepMovingObjects();
    EXPECT_TRUE(Active().empty());

    // Step counts: (longer + shorter / 2) / 42 within 1..10; an order path always 10.
    struct Case {
        int dx, dy, kind, steps, advanceX, advanceY;
    };
    const Case cases[] = {
        {84, 84, 0, 3, 28, 28},     // (84 + 42) / 42
        {-300, 40, 0, 7, -42, 5},   // (300 + 20) / 42
        {1000, 0, 0, 10, 100, 0},
        {20, 0, 200, 10, 2, 0},
        {0, 0, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        NewMovingObject(500, 500, 500 + c.dx, 500 + c.dy, 0, 0, c.kind);
        const MovingObject* n = FirstActiveMovingObject();
        EXPECT_EQ(n->steps, c.steps) << c.dx << " " << c.dy;
        EXPECT_EQ(n->dx, c.advanceX) << c.dx << " " << c.dy;
        EXPECT_EQ(n->dy, c.advanceY) << c.dx << " " << c.dy;
    }
}

TEST_F(ScenePoolsTest, HiddenShotStartsAlongItsPathByTheViewGenerator) {
    TheViewRandom().Seed(1);  // draws 0..3: 1, 3, 2, 0, 1
    for (int i = 0; i < 4; ++i) NewMovingObject(0, 0, 420, 0, 0, 0, kMovingKindHiddenShot);
    // Newest first.
    EXPECT_EQ(Active(), (std::vector<MovingPoint>{{0, 0, 0}, {84, 0, 2}, {126, 0, 3}, {42, 0, 1}}));
    // One step only: a draw of 1 is not below it, so it starts at its origin.
    ReleaseScenePools();
    NewMovingObject(0, 0, 20, 0, 0, 0, kMovingKindHiddenShot);
    EXPECT_EQ(Active(), (std::vector<MovingPoint>{{0, 0, 0}}));
    EXPECT_EQ(TheViewRandom().Next() % 4, 0);  // the sixth draw: five were made
}

TEST_F(ScenePoolsTest, NightBattle) {
    for (int weather : {0, 3, 4, 5, 8}) {
        map.weatherCode = weather;
        EXPECT_FALSE(IsNightBattle()) << weather;
    }
    for (int weather : {6, 7}) {
        map.weatherCode = weather;
        EXPECT_TRUE(IsNightBattle()) << weather;
    }
    map.hasGameState = false;
    EXPECT_FALSE(IsNightBattle());
}

TEST_F(ScenePoolsTest, TeamIndicatorPlacement) {
    // A 10 x 8 tile map: 640 x 512 map pixels; a box of 20 x 6.
    BattleTeam team;
    team.teamClass = 5;
    struct Case {
        int tile, element, w, h;
        Rect placed;
    };
    const Case cases[] = {
        // Tile (3, 2), element 5: the point (216, 152); 3w/2 left of it, h above.
        {2 * 10 + 3, 5, 20, 6, Rect{186, 146, 206, 152}},
        {0, 0, 20, 6, Rect{0, 2, 20, 8}},        // x kept at 0
        {9, 3, 2, 2, Rect{609, 6, 611, 8}},      // x + 30 beyond the width: width - 31
    };
    for (const Case& c : cases) {
        team.tile = static_cast<int16_t>(c.tile);
        team.element = static_cast<uint8_t>(c.element);
        Rect r{0, 0, c.w, c.h};
        PlaceTeamIndicator(team, &r);
        EXPECT_EQ(r.left, c.placed.left) << c.tile;
        EXPECT_EQ(r.top, c.placed.top) << c.tile;
        EXPECT_EQ(r.right, c.placed.right) << c.tile;
        EXPECT_EQ(r.bottom, c.placed.bottom) << c.tile;
    }
    // A vehicle team whose vehicle has no sprite: the point form (the form
    // over its vehicle's picture is in VehicleSpritesWiringTest).
    team.teamClass = 1;
    team.data.vehicle = 0;
    team.tile = 2 * 10 + 3;
    team.element = 5;
    Rect r{0, 0, 20, 6};
    PlaceTeamIndicator(team, &r);
    EXPECT_EQ(r.left, 186);
    EXPECT_EQ(r.top, 146);
}

}  // namespace

namespace {

// Terrain set 3 as the data kit writes it: 267 pictures, sequence i = [frame
// i] played once, so that "sequence n, first frame" is frame n.
TEST(TerrainSetThree, EverySequenceNamesItsOwnPicture) {
    BuildColorExpansionTables();
    constexpr int kSlot = 201;
    ASSERT_TRUE(LoadSpriteSetPath(std::string(VARNOK_GAME_DIR) + "/Graphics/Terrain", &GetSpriteBank(), kSlot));
    const SpriteSetSlot& s = GetSpriteBank().slots[kSlot];
    EXPECT_EQ(s.frameCount, 267);
    ASSERT_EQ(s.listA.size(), 267u);
    for (int i = 0; i < 267; ++i) {
        EXPECT_EQ(GetSequenceFrame(kSlot, i, 0, 0), i);
        EXPECT_EQ(s.listA[static_cast<size_t>(i)].count, 1);
        EXPECT_EQ(SequencePlayMode(s.listA[static_cast<size_t>(i)]), 1);
        EXPECT_GT(s.headers[static_cast<size_t>(i)].width * s.headers[static_cast<size_t>(i)].height, 0) << i;
    }
    EXPECT_EQ(GetSequenceFrame(kSlot, 267, 0, 0), kNoSequenceFrame);
    // Sample pixels: the flag of side 0 (hot spot at the pole's foot) and a tree crown's middle.
    int w = 0, h = 0;
    const void* pixels = nullptr;
    ASSERT_TRUE(SpriteFramePixels(kSlot, 80, &w, &h, &pixels));
    const SpriteFrameHeader& flag = s.headers[80];
    EXPECT_EQ(h, 30);
    EXPECT_EQ(flag.hotX, 1);
    EXPECT_EQ(flag.hotY, 29);
    const auto* px = static_cast<const uint32_t*>(pixels);
    // Colours pass through 5 bits a channel: (40, 70, 160) reads (40, 64, 160).
    EXPECT_EQ(px[5 * w + 8] & 0xFFFFFF, 0x2840A0u);   // the cloth
    EXPECT_EQ(px[29 * w + 0] & 0xFFFFFF, 0x403828u);  // the pole's foot (70, 56, 40)
    ASSERT_TRUE(SpriteFramePixels(kSlot, 130, &w, &h, &pixels));
    px = static_cast<const uint32_t*>(pixels);
    const SpriteFrameHeader& tree = s.headers[130];
    EXPECT_EQ(px[tree.hotY * w + tree.hotX] & 0xFFFFFF, 0x789040u);  // (120, 150, 70), untinted at 130
    GetSpriteBank().slots[kSlot] = SpriteSetSlot{};
}

// Set up again without a teardown between: the sprite tables of the standing
// battle go back while their pools still exist, and the new pools come back
// whole (each object and record once on its free list, none from the old ones).
TEST(ScenePoolsRestart, SetUpAgainStartsAfresh) {
    InitAngleTables();
    battletest::BattleFixture f{16, 16};
    const int rifles = f.AddTeam(0, battletest::kTRifleSquad);
    const int tank = f.AddTeam(0, battletest::kTTank);
    f.Build();
    ASSERT_EQ(f.Place(0, rifles, 2 * 16 + 2), 1);
    ASSERT_EQ(f.Place(0, tank, 6 * 16 + 6), 1);
    const int vehicle = TeamVehicleIndex(f.Team(0, tank));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        InitScenePools();
        CreateSoldierSprites();
        CreateSoldierSprites();  // made again: the count is the soldiers', once
        CreateVehicleSprites();
        ASSERT_NE(GetSoldierSprite(0, 0), nullptr);
        ASSERT_NE(GetVehicleSprite(vehicle, 0), nullptr);
        EXPECT_EQ(GetSoldierSpritePool()->made[0], SoldierCount(0));
        const int soldiers = GetSoldierSpritePool()->made[0];
        EXPECT_EQ(GetScenePoolStats().spriteFree, kSpriteObjectPoolSize - soldiers - 1);
    }
    InitScenePools();
    EXPECT_EQ(GetSoldierSprite(0, 0), nullptr);
    EXPECT_EQ(GetVehicleSprite(vehicle, 0), nullptr);
    const ScenePoolStats stats = GetScenePoolStats();
    EXPECT_EQ(stats.spriteFree, kSpriteObjectPoolSize);
    EXPECT_EQ(stats.recordFree, kAnimationRecordPoolSize);
    // Every object comes off the free list once, then the pool is empty.
    std::vector<SpriteObject*> taken;
    while (SpriteObject* o = TakeSpriteObject()) {
        taken.push_back(o);
        if (taken.size() > static_cast<size_t>(kSpriteObjectPoolSize)) break;
    }
    EXPECT_EQ(taken.size(), static_cast<size_t>(kSpriteObjectPoolSize));
    std::sort(taken.begin(), taken.end());
    EXPECT_EQ(std::adjacent_find(taken.begin(), taken.end()), taken.end());
    std::vector<AnimationRecord*> records;
    while (AnimationRecord* r = TakeAnimationRecord()) {
        records.push_back(r);
        if (records.size() > static_cast<size_t>(kAnimationRecordPoolSize)) break;
    }
    EXPECT_EQ(records.size(), static_cast<size_t>(kAnimationRecordPoolSize));
    ReleaseScenePools();
    FreeScenePools();
}

}  // namespace
