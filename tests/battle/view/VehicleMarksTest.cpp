// A vehicle on the view: the hit effect of the kind it is given, the damage
// messages by bits (equal bits log nothing), the vehicle branch of the overlay
// compositor (the muzzle blast hiding the vehicle for one frame, the hull's
// heading hold, dust from the view's generator, the shadow pair merged only
// when the sets are adjacent), the per-sprite marks and the demo shadow sets.
#include "battle/view/VehicleMarks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

// Before the units' hooks, whose ViewHooks() would hide the view's type of that name.
#include "battle/view/ViewHooks.h"

#include "../../../tools/writers/BattleSpriteArt.h"
#include "../../gfx/DrawingFixture.h"
#include "../BattleFixture.h"
#include "battle/units/BattleRecords.h"
#include "battle/view/EffectManager.h"
#include "battle/view/OverlayCompositor.h"
#include "battle/view/Roofs.h"
#include "battle/view/ScenePools.h"
#include "battle/view/VehicleSprites.h"
#include "battle/view/ViewState.h"
#include "data/DataTables.h"
#include "data/EffectData.h"
#include "gfx/DrawRecorder.h"
#include "gfx/RotatedSprite.h"
#include "gfx/SpriteSet.h"
#include "rules/GameRandom.h"

using namespace battletest;

namespace {

// The tank stands on tile 14 (column 2, row 1) at element 6 (column 2, row 1).
constexpr int kTile = 14, kElement = 6;

std::vector<std::string> gMessages;
void KeepMessage(const BattleTeam&, const char* text, int style) {
    gMessages.push_back(std::string(text) + " /" + std::to_string(style));
}
bool NobodyShown(const BattleTeam&) { return false; }

class VehicleMarksTest : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        InitSpriteTextureSet();
        ResetViewState();
        ResetViewHooks();
        ResetOverlayHooks();
        ResetVehicleMarkHooks();
        gMessages.clear();
        battle_ = std::make_unique<BattleFixture>();
        battle_->AddTeam(0, kTRifleSquad);
        tank_ = battle_->AddTeam(1, kTTank);
        battle_->Build();
        battle_->units.battle.battlePhase = true;
        battle_->units.battle.clock = 77;
        ASSERT_EQ(battle_->Place(1, tank_, kTile, kElement), 1);
        SetViewMapSize(768, 768);
        PlaceView(Rect{0, 0, kWidth, kHeight}, 100, 40);
        GetViewState().screen = Rect{0, 0, kWidth, kHeight};
        InitOverlayPool();
        InitScenePools();
        CreateVehicleSpritePool();
        CreateVehicleSprites();
        effects_ = std::make_unique<EffectManager>(table_, nullptr);
        SetBattleEffects(effects_.get());
        for (int slot : {10, 11, 12})
            ASSERT_TRUE(ParseSpriteSet(&GetSpriteBank().slots[slot], battle_sprite_art::ShadowSet(40, 20), 2));
        sprite_ = GetVehicleSprite(Tank().index, 1);
        ASSERT_NE(sprite_, nullptr);
        entry_ = GetVehicleSpriteEntry(Tank().index, 1);
        ASSERT_NE(entry_, nullptr);
        // Shadows of sets 10 (hull) and 11 (turret), pointing up.
        sprite_->spriteSet = 10;
        sprite_->frame = 0;
        sprite_->secondSpriteSet = 11;
        sprite_->secondFrame = 0;
        sprite_->secondX = sprite_->x;
        sprite_->secondY = sprite_->y;
    }
    void TearDown() override {
        InstallDrawRecorder(nullptr);
        SetBattleEffects(nullptr);
        effects_.reset();
        FreeVehicleSpritePool();
        ReleaseScenePools();
        FreeScenePools();
        FreeOverlayPool();
        battle_.reset();
        ResetVehicleMarkHooks();
        ResetViewHooks();
        ResetOverlayHooks();
        ResetViewState();
        FreeSpriteTextureSet();
        for (int s : {3, 10, 11, 12}) FreeSpriteBankSlot(&GetSpriteBank(), s);
        DrawingTest::TearDown();
    }
    BattleVehicle& Tank() { return battle_->VehicleOf(1, tank_); }
    // (kind, x, y, start) of every effect started, in list order.
    std::vector<std::tuple<int, int, int, int>> Effects() const {
        std::vector<std::tuple<int, int, int, int>> out;
        for (int l = 0; l < kEffectListCount; ++l)
            for (const LiveEffect& e : effects_->List(l)) out.emplace_back(e.kind, e.x, e.y, e.startTime);
        return out;
    }
    // The kinds of the frame's items other than the rotated pictures.
    std::vector<int> ItemKinds() const {
        std::vector<int> kinds;
        for (int i = 0; i < OverlayItemCount(); ++i)
            if (OverlayItemAt(i)->kind != kOverlayRotatedPicture) kinds.push_back(OverlayItemAt(i)->kind);
        return kinds;
    }
    // The rotated pictures of the frame as (depth, angle): the hull's and, when it has one, the turret's.
    std::vector<std::pair<int, float>> Pictures() const {
        std::vector<std::pair<int, float>> out;
        for (int i = 0; i < OverlayItemCount(); ++i)
            if (OverlayItemAt(i)->kind == kOverlayRotatedPicture)
                out.emplace_back(OverlayItemAt(i)->depth, OverlayItemAt(i)->picture->angle);
        return out;
    }
    // The sprite frames the lower pass draws (plain and merged).
    std::vector<std::string> DrawnFrames() {
        DrawRecorder recorder;
        InstallDrawRecorder(&recorder);
        DrawOverlayLowerPass(0);
        InstallDrawRecorder(nullptr);
        std::vector<std::string> out;
        for (const DrawCallRecord& c : recorder.Records())
            if (c.kind == "frame" || c.kind == "merged-frames") out.push_back(c.line);
        return out;
    }
    void MakeTheTankGunBig(int valueI) {
        VehicleTypeRecord& type = GameTypeTables().vehicles[static_cast<size_t>(Tank().data.vehicleType)];
        type.bestMount = 1;
        type.bestGun = 0;
        type.mount[1].gun[0] = kWTankGun;
        GameTypeTables().weapons[kWTankGun].valueI = static_cast<int16_t>(valueI);
    }

    EffectData table_;
    std::unique_ptr<EffectManager> effects_;
    std::unique_ptr<BattleFixture> battle_;
    int tank_ = -1;
    SpriteObject* sprite_ = nullptr;
    VehicleSpriteEntry* entry_ = nullptr;
};

}  // namespace

// --- hits -------------------------------------------------------------------------------

TEST_F(VehicleMarksTest, AHitPlaysTheKindItIsGivenAtTheVehiclesExactPoint) {
    BattleVehicle& v = Tank();
    v.subX = 3;
    v.subY = 12;
    const int x = 2 * 64 + 2 * 16 + 3, y = 64 + 16 + 12;
    SpawnVehicleHitEffect(v, 7);
    SpawnVehicleHitEffect(v, 52);
    EXPECT_EQ(Effects(), (std::vector<std::tuple<int, int, int, int>>{{7, x, y, 77}, {52, x, y, 77}}));
    // No kind (the simulation's -1), a kind beyond the table, a vehicle off the map.
    SpawnVehicleHitEffect(v, -1);
    SpawnVehicleHitEffect(v, 96);
    BattleVehicle off = v;
    off.tile = -1;
    SpawnVehicleHitEffect(off, 7);
    off = v;
    off.element = 200;
    SpawnVehicleHitEffect(off, 7);
    EXPECT_EQ(Effects().size(), 2u);
    SetBattleEffects(nullptr);
    SpawnVehicleHitEffect(v, 7);  // no effect manager: nothing, no fault
}

// --- damage messages --------------------------------------------------------------------

TEST_F(VehicleMarksTest, DamageTextByTheFirstBitInItsOrder) {
    struct Case {
        int bits;
        bool crewedGun;
        int text;
    } cases[] = {
        {0x80 | 0x20 | 0x10, false, 295}, {0x20 | 0x40 | 0x10, false, 296}, {0x40 | 0x10 | 0x08, false, 297},
        {0x10 | 0x08 | 0x04, false, 298}, {0x08 | 0x04, false, 299},        {0x04 | 0x02, false, 300},
        {0x04, true, 301},                {0x02, false, 301},               {0x01, false, 301},
        {0x00, false, 301},               {0x20, true, 296},
    };
    for (const Case& c : cases) EXPECT_EQ(VehicleDamageTextId(c.bits, c.crewedGun), c.text) << c.bits;
}

TEST_F(VehicleMarksTest, EqualBitsLogNothingAndOtherBitsLogTheTeamsMessage) {
    VehicleMarkHooks hooks;
    hooks.logTeamMessage = KeepMessage;
    InstallVehicleMarkHooks(hooks);
    BattleVehicle& v = Tank();
    BattleTeam& team = battle_->Team(1, tank_);
    std::snprintf(team.displayName, sizeof team.displayName, "%s", "Panzer 3");
    v.damage = 0x14;
    EXPECT_FALSE(LogVehicleDamage(v, 0x14));
    EXPECT_FALSE(LogVehicleDamage(v, 0x114));  // the same bits as a byte
    EXPECT_TRUE(gMessages.empty());
    EXPECT_TRUE(LogVehicleDamage(v, 0x34));
    EXPECT_TRUE(LogVehicleDamage(v, 0x04));
    v.damage = 0;
    EXPECT_TRUE(LogVehicleDamage(v, 0x02));
    EXPECT_EQ(gMessages, (std::vector<std::string>{"Panzer 3: on fire! /0", "Panzer 3: immobilised! /0",
                                                   "Panzer 3: gun damaged! /0"}));
    // Without an owner team nothing is logged.
    BattleVehicle lost = v;
    lost.ownerTeam = -1;
    EXPECT_FALSE(LogVehicleDamage(lost, 0x10));
    EXPECT_EQ(gMessages.size(), 3u);
}

// --- the vehicle branch of the compositor ----------------------------------------------

TEST_F(VehicleMarksTest, TheMuzzleBlastHidesEverythingElseOfTheVehicleForOneFrame) {
    MakeTheTankGunBig(76);
    entry_->fired = true;
    AddSpriteObjectItems(*sprite_, 0);
    EXPECT_EQ(OverlayItemCount(), 0);
    EXPECT_FALSE(entry_->fired);
    EXPECT_EQ(Effects(), (std::vector<std::tuple<int, int, int, int>>{{42, sprite_->x, sprite_->y, 77}}));
    AddSpriteObjectItems(*sprite_, 0);
    EXPECT_EQ(ItemKinds(), (std::vector<int>{kOverlayPairFirst, kOverlaySpriteFrame}));
    ASSERT_NE(sprite_->hullPicture, nullptr);
    ASSERT_NE(sprite_->turretPicture, nullptr);
    EXPECT_EQ(Pictures(), (std::vector<std::pair<int, float>>{{3, sprite_->hullAngle}, {4, sprite_->turretAngle}}));
    EXPECT_EQ(Effects().size(), 1u);
}

TEST_F(VehicleMarksTest, NoBlastForAGunOfValue75OrNone) {
    MakeTheTankGunBig(75);
    entry_->fired = true;
    AddSpriteObjectItems(*sprite_, 0);
    EXPECT_TRUE(entry_->fired);  // the flag stays: only a blast clears it
    EXPECT_EQ(ItemKinds().size(), 2u);
    EXPECT_TRUE(Effects().empty());
    ResetOverlayList();
    MakeTheTankGunBig(200);
    GameTypeTables().vehicles[static_cast<size_t>(Tank().data.vehicleType)].bestGun = -1;
    AddSpriteObjectItems(*sprite_, 0);
    EXPECT_EQ(ItemKinds().size(), 2u);
    EXPECT_TRUE(Effects().empty());
}

// The main gun is the type's named one (a mount below its mount count, a gun
// place 0..2): a best mount the type does not have names no gun.
TEST_F(VehicleMarksTest, NoBlastForAMainGunOnAMountTheTypeLacks) {
    MakeTheTankGunBig(200);
    VehicleTypeRecord& type = GameTypeTables().vehicles[static_cast<size_t>(Tank().data.vehicleType)];
    type.mountCount = 1;
    entry_->fired = true;
    AddSpriteObjectItems(*sprite_, 0);
    EXPECT_TRUE(entry_->fired);
    EXPECT_TRUE(Effects().empty());
    EXPECT_EQ(ItemKinds().size(), 2u);
    ResetOverlayList();
    type.mountCount = 2;
    AddSpriteObjectItems(*sprite_, 0);
    EXPECT_FALSE(entry_->fired);
    EXPECT_EQ(Effects().size(), 1u);
}

TEST_F(VehicleMarksTest, TheShadowPairIsMergedOnlyWhenTheSetsAreAdjacent) {
    AddSpriteObjectItems(*sprite_, 0);
    std::vector<std::string> drawn = DrawnFrames();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_NE(drawn[0].find("merged-frames \"sprite 10:0 + sprite 11:0\""), std::string::npos) << drawn[0];

    ResetOverlayList();
    sprite_->secondSpriteSet = 12;
    AddSpriteObjectItems(*sprite_, 0);
    drawn = DrawnFrames();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_NE(drawn[0].find("frame \"sprite 10:0\""), std::string::npos) << drawn[0];
    EXPECT_NE(drawn[1].find("frame \"sprite 12:0\""), std::string::npos) << drawn[1];

    // No turret shadow frame, or no turret shadow set: the hull shadow alone.
    for (int set : {11, 0}) {
        ResetOverlayList();
        sprite_->secondSpriteSet = set;
        sprite_->secondFrame = set == 0 ? 0 : kNoSpriteFrame;
        AddSpriteObjectItems(*sprite_, 0);
        EXPECT_EQ(ItemKinds(), (std::vector<int>{kOverlaySpriteFrame})) << set;
        EXPECT_EQ(OverlayItemAt(0)->depth, 2);
        EXPECT_EQ(OverlayItemAt(0)->spriteSet, 10);
    }
}

TEST_F(VehicleMarksTest, PicturesAtDepthsThreeAndFourWithATowedGunsAnglesSwapped) {
    sprite_->hullAngle = 0.5f;
    sprite_->turretAngle = 1.25f;
    ASSERT_NE(sprite_->hullPicture, nullptr);
    ASSERT_NE(sprite_->turretPicture, nullptr);
    AddSpriteObjectItems(*sprite_, 0);
    EXPECT_EQ(Pictures(), (std::vector<std::pair<int, float>>{{3, 0.5f}, {4, 1.25f}}));
    ResetOverlayList();
    VehicleTypeRecord& type = GameTypeTables().vehicles[static_cast<size_t>(Tank().data.vehicleType)];
    type.vehicleClass = 4;  // a gun that can be towed: a towed-gun type
    type.towingValue = 1;
    AddSpriteObjectItems(*sprite_, 0);
    EXPECT_EQ(Pictures(), (std::vector<std::pair<int, float>>{{3, 1.25f}, {4, 0.5f}}));
}

TEST_F(VehicleMarksTest, TheHullHoldsItsHeadingUntilTheVehicleMovedTwiceInBothAxes) {
    BattleVehicle& v = Tank();
    HeadingTurner* hull = HullTurner(*sprite_);
    ASSERT_NE(hull, nullptr);
    v.mount[0].facing = 40;
    hull->Reset(20);
    hull->holdX = sprite_->x;
    hull->holdY = sprite_->y;
    hull->holdChanges = 0;
    AddSpriteObjectItems(*sprite_, 0);  // not moved: nothing counted
    EXPECT_EQ(hull->holdChanges, 0);
    sprite_->x += 1;  // moved in x only: nothing counted
    AddSpriteObjectItems(*sprite_, 0);
    EXPECT_EQ(hull->holdChanges, 0);
    sprite_->y += 1;
    AddSpriteObjectItems(*sprite_, 0);
    EXPECT_EQ(hull->holdChanges, 1);
    EXPECT_EQ(hull->heading, 20);
    AddSpriteObjectItems(*sprite_, 0);
    EXPECT_EQ(hull->holdChanges, 0);
    EXPECT_EQ(hull->heading, 40);
    // Within 7 units of the vehicle's heading (across 0) the point is remembered.
    v.mount[0].facing = 3;
    hull->Reset(124);
    hull->holdChanges = 1;
    AddSpriteObjectItems(*sprite_, 0);
    EXPECT_EQ(hull->holdChanges, 0);
    EXPECT_EQ(std::make_pair(hull->holdX, hull->holdY), std::make_pair(sprite_->x, sprite_->y));
    // A damaged vehicle (bits 4 and up) keeps the lagging heading.
    hull->Reset(100);
    v.damage = 4;
    sprite_->x += 5;
    sprite_->y += 5;
    AddSpriteObjectItems(*sprite_, 0);
    AddSpriteObjectItems(*sprite_, 0);
    EXPECT_EQ(hull->heading, 100);
    EXPECT_EQ(hull->holdChanges, 0);
}

TEST_F(VehicleMarksTest, DustComesFromTheViewsGeneratorAtTheDustPoint) {
    BattleVehicle& v = Tank();
    v.movementState = 3;
    v.speed = 10;
    const uint64_t gameDraws = GameRandomDrawCount();
    ViewRandom copy = TheViewRandom();
    const int wait = copy.Next() % 12;
    AddSpriteObjectItems(*sprite_, 0);
    // The tank at (168, 88) faces west (96); its hull picture here has no
    // frames (extent 1 below the hot spot), so the dust point lies 1 + 2
    // pixels east, at heading 32 of the landed angle table: 3 x cos(6.264),
    // truncated, is 2.
    ASSERT_EQ(std::make_pair(sprite_->x, sprite_->y), std::make_pair(168, 88));
    ASSERT_EQ(HullTurner(*sprite_)->heading, 96);
    EXPECT_EQ(Effects(), (std::vector<std::tuple<int, int, int, int>>{{41, 170, 88, 77}}));
    EXPECT_EQ(entry_->nextDustTime, 77 + 40 + wait);
    EXPECT_EQ(GameRandomDrawCount(), gameDraws);
    // Until that time no more dust; once it has passed the time is cleared,
    // and the next frame raises dust again.
    battle_->units.battle.clock = 77 + 40 + wait;
    AddSpriteObjectItems(*sprite_, 0);
    EXPECT_EQ(Effects().size(), 1u);
    battle_->units.battle.clock += 1;
    AddSpriteObjectItems(*sprite_, 0);
    EXPECT_EQ(entry_->nextDustTime, 0);
    AddSpriteObjectItems(*sprite_, 0);
    EXPECT_EQ(Effects().size(), 2u);
    // Stopped (movement state 2), before the battle, damaged or too fast: none.
    struct Case {
        int state, speed, damage;
        bool battle;
    } none[] = {{2, 10, 0, true}, {0, 10, 0, true}, {3, 10, 0, false}, {3, 10, 4, true}, {3, 91, 0, true}};
    for (const Case& c : none) {
        entry_->nextDustTime = 0;
        v.movementState = c.state;
        v.speed = static_cast<int16_t>(c.speed);
        v.damage = static_cast<uint8_t>(c.damage);
        battle_->units.battle.battlePhase = c.battle;
        AddSpriteObjectItems(*sprite_, 0);
        EXPECT_EQ(entry_->nextDustTime, 0) << c.state << " " << c.speed << " " << c.damage << " " << c.battle;
    }
    EXPECT_EQ(Effects().size(), 2u);
}

TEST_F(VehicleMarksTest, DustUpToThreeTimesTheTypesSpeedAndNeitherDustNorBlastForACrewedGun) {
    BattleVehicle& v = Tank();
    v.movementState = 3;
    v.speed = 90;  // the fixture tank's type moves at 30
    AddSpriteObjectItems(*sprite_, 0);
    ASSERT_EQ(Effects().size(), 1u);
    EXPECT_EQ(std::get<0>(Effects()[0]), 41);
    // The same vehicle as a crewed gun's (team class 13..21): no dust, and a
    // big gun's fire shows no blast (the flag stays).
    battle_->Team(1, tank_).teamClass = 13;
    entry_->nextDustTime = 0;
    MakeTheTankGunBig(200);
    entry_->fired = true;
    AddSpriteObjectItems(*sprite_, 0);
    EXPECT_EQ(entry_->nextDustTime, 0);
    EXPECT_TRUE(entry_->fired);
    EXPECT_EQ(Effects().size(), 1u);
}

// --- the marks --------------------------------------------------------------------------

TEST_F(VehicleMarksTest, TheCrewHoldAndAnUnshownTeamHideTheVehicle) {
    BattleVehicle& v = Tank();
    DrawVehicleMarks();
    EXPECT_EQ(ItemKinds().size(), 2u);
    ResetOverlayList();
    v.crewHoldCounter = 1;
    v.crewHoldFlag = 1;
    DrawVehicleMarks();
    EXPECT_EQ(OverlayItemCount(), 0);
    v.crewHoldFlag = 0;  // a counter without its flag hides nothing
    DrawVehicleMarks();
    EXPECT_EQ(ItemKinds().size(), 2u);
    ResetOverlayList();
    VehicleMarkHooks hooks;
    hooks.isTeamShownToPlayer = NobodyShown;
    InstallVehicleMarkHooks(hooks);
    DrawVehicleMarks();
    EXPECT_EQ(OverlayItemCount(), 0);
}

// An enemy vehicle inside a building whose roof covers no unit of the local
// side is hidden by that roof: no items, marks or label.
TEST_F(VehicleMarksTest, ARoofOverAnEnemyVehicleHidesIt) {
    ASSERT_EQ(battle_->units.battle.localSide, 0);
    ASSERT_EQ(Tank().side, 1);
    RoofTable& roofs = CurrentRoofs();
    roofs.entries.assign(1, RoofEntry{});
    sprite_->roofIds[0] = kRoofInsideId;
    sprite_->roofCount = 1;
    sprite_->flags = kSpriteFlagMarked;
    DrawVehicleMarks();
    EXPECT_EQ(OverlayItemCount(), 0);
    roofs.entries[0].beneath[0] = 1;  // a soldier of the local side in there sees it
    DrawVehicleMarks();
    EXPECT_EQ(ItemKinds(), (std::vector<int>{kOverlayPairFirst, kOverlaySpriteFrame}));
    roofs.entries.clear();
    sprite_->roofCount = 0;
}

TEST_F(VehicleMarksTest, AMarkedSpriteShowsFrame206HalfTransparentWhenHighlighted) {
    ASSERT_TRUE(ParseSpriteSet(&GetSpriteBank().slots[3], battle_sprite_art::TerrainSet3(), 1));
    sprite_->flags = kSpriteFlagMarked | kSpriteFlagHighlighted;
    AddVehicleMarks(*sprite_);
    ASSERT_EQ(ItemKinds().size(), 3u);
    const OverlayItem& mark = *OverlayItemAt(OverlayItemCount() - 1);
    EXPECT_EQ(std::make_tuple(mark.kind, mark.spriteSet, static_cast<int>(mark.frame), mark.depth, mark.x, mark.y,
                              mark.drawMode),
              std::make_tuple(static_cast<int>(kOverlaySpriteFrame), 3, 206, 10, sprite_->x, sprite_->y, 1));
    EXPECT_EQ(OverlayItemAt(0)->drawMode, 1);  // the shadows too: the object is highlighted
}

TEST_F(VehicleMarksTest, AVehicleThatCarriesRidersIsLabelledM) {
    GameTypeTables().vehicles[static_cast<size_t>(Tank().data.vehicleType)].passengers = 4;
    AddVehicleMarks(*sprite_);
    EXPECT_EQ(ItemKinds(), (std::vector<int>{kOverlayPairFirst, kOverlaySpriteFrame}));  // no riders yet
    ResetOverlayList();
    Tank().carriedTeam = 0;
    AddVehicleMarks(*sprite_);
    ASSERT_EQ(ItemKinds().size(), 3u);
    const OverlayItem& label = *OverlayItemAt(OverlayItemCount() - 1);
    EXPECT_EQ(std::make_tuple(label.kind, std::string(label.text), label.depth, label.x, label.y,
                              static_cast<int>(label.textSize), label.colour),
              std::make_tuple(static_cast<int>(kOverlayText), std::string("[M]"), 0, sprite_->x - 8, sprite_->y - 8, 8, 3));
}

// --- the demo shadow sets ----------------------------------------------------------------

TEST_F(VehicleMarksTest, ADemoShadowSetHas64DirectionsInOneGroupAndTwoSequences) {
    const SpriteSetSlot& set = GetSpriteBank().slots[10];
    EXPECT_EQ(set.frameCount, 64);
    for (int sequence : {0, 1})
        for (int d : {0, 1, 17, 32, 63}) EXPECT_EQ(GetSequenceFrame(10, sequence, d, 0), d) << sequence << " " << d;
    EXPECT_EQ(GetSequenceFrame(10, 0, 64, 0), kNoSequenceFrame);
    EXPECT_EQ(GetSequenceFrame(10, 2, 0, 0), kNoSequenceFrame);
}
