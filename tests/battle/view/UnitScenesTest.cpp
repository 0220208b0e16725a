// The units on the battle view, wired as the game and the runner wire them:
// the events sink and the picture refreshes reaching the sprites, the team
// indicator over a vehicle's picture, no sprites without a drawing device,
// the scripted "walk and turn" scene against its golden draw log, and two
// pixel goldens (soldiers of both sides in their uniforms; a tank with its
// turret and shadows beside a wreck). A fixture battle on the demo data
// kit's soldier set, animation rules, uniforms and vehicle archives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "SceneLayers.h"
#include "../../gfx/DrawingFixture.h"
#include "../../support/PixelImage.h"
#include "../BattleFixture.h"
#include "battle/units/TeamRoles.h"
#include "battle/view/AnimationRules.h"
#include "battle/view/BattleView.h"
#include "battle/view/BattleViewSteps.h"
#include "battle/view/EffectManager.h"
#include "battle/view/OverlayCompositor.h"
#include "battle/view/ScenePools.h"
#include "battle/view/SoldierSprites.h"
#include "battle/view/VehicleImages.h"
#include "battle/view/VehicleMarks.h"
#include "battle/view/VehicleSprites.h"
#include "battle/view/ViewState.h"
#include "battle/view/Wrecks.h"
#include "core/Archive.h"
#include "data/DataTables.h"
#include "gfx/BattleViewServices.h"
#include "gfx/DrawRecorder.h"
#include "gfx/SpriteSet.h"
#include "gfx/TexturePicture.h"
#include "gfx/VehicleSpriteSetNames.h"
#include "ui/GadgetBank.h"

namespace {

using namespace battletest;

const std::string kGame = VARNOK_GAME_DIR;
const std::string kGolden = std::string(VARNOK_SOURCE_DIR) + "/tests/battle/view/golden/";

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string ReadText(const std::string& path) {
    const std::vector<uint8_t> b = ReadBytes(path);
    return std::string(b.begin(), b.end());
}

// A recorder line with every coordinate as a whole number (rounded), so the
// log does not depend on the last bits of the float turns; angles keep the
// recorder's three decimals.
std::string IntegerLine(const std::string& line) {
    static const std::regex field(R"(\b(at|quad|rect|size|centre|src)=([-0-9.,]+))");
    std::string out;
    auto begin = std::sregex_iterator(line.begin(), line.end(), field);
    size_t last = 0;
    for (auto it = begin; it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        out += line.substr(last, static_cast<size_t>(m.position(0)) - last);
        out += m[1].str() + "=";
        std::stringstream values(m[2].str());
        std::string value;
        bool first = true;
        while (std::getline(values, value, ',')) {
            if (!first) out += ",";
            first = false;
            out += value.empty() ? value : std::to_string(std::lround(std::strtod(value.c_str(), nullptr)));
        }
        last = static_cast<size_t>(m.position(0) + m.length(0));
    }
    return out + line.substr(last);
}

// The soldiers of a squad and a tank of the fixture battle on a 12 x 12
// tile map, seen through the drawing fixture's 256 x 128 window at the
// map's top-left corner; the soldier set, the rules, the uniforms and the
// vehicle archives of the demo data kit. The sprites are made as the battle
// set-up makes them (MakeBattleUnitSprites).
class UnitScene : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        if (HasFatalFailure()) return;
        battle_ = std::make_unique<BattleFixture>(12, 12);
        TypeTables& tables = GameTypeTables();
        std::snprintf(tables.vehicles[kVTank].picture[0], sizeof tables.vehicles[kVTank].picture[0], "pz4h");
        std::snprintf(tables.vehicles[kVTank].picture[1], sizeof tables.vehicles[kVTank].picture[1], "pz4h_t");
        std::snprintf(tables.vehicles[kVTank].picture[2], sizeof tables.vehicles[kVTank].picture[2], "pz4h_w");
        for (const char* name : {"Tanks.azp", "Shadows.azp", "Wrecks.azp"}) {
            auto archive = std::make_unique<ZFile>(kGame + "/Graphics/" + name);
            ASSERT_TRUE(archive->IsOpen()) << name;
            archives_.push_back(std::move(archive));
        }
        gArchiveTanks = archives_[0].get();
        gArchiveShadows = archives_[1].get();
        gArchiveWrecks = archives_[2].get();
        // Whatever earlier tests left: the view's generator (the looping
        // animations' start frames), the cached part images, the shadow names.
        TheViewRandom().Seed(1944);
        FreeVehiclePartImageList();
        InitVehiclePartImageList();
        InstallBattleViewServices();
        InitSpriteTextureSet();
        InitUnitTextureCache();
        ResetVehicleSpriteSetNames();
        const std::vector<uint8_t> soldier = ReadBytes(kGame + "/Graphics/Soldier");
        ASSERT_GE(soldier.size(), 8u);
        ASSERT_TRUE(ParseSpriteSet(&GetSpriteBank().slots[kSoldierSpriteSet], soldier, soldier[4] == 2 ? 2 : 1));
        ParseUniformText(ReadText(kGame + "/Data/Base/Uniforms.txt"), 2);
        LoadAnimationRulesFrom(kGame + "/Data/Base/SolActn.txt");
        ViewClocks clocks;
        clocks.frameMs = [this] { return frameMs_; };
        clocks.systemMs = [this] { return frameMs_; };
        SetViewClocks(clocks);
        ResetViewState();
        SetViewMapSize(12 * kTilePixels, 12 * kTilePixels);
        GetViewState().screen = Rect{0, 0, kWidth, kHeight};
        PlaceView(Rect{0, 0, kWidth, kHeight}, 0, 0);
        BeginViewFrame();
        InitOverlayPool();
        BattleUnits& u = battle_->units;
        u.battle.setupPhase = false;
        u.battle.battlePhase = true;
        u.battle.clock = 0;
    }

    void TearDown() override {
        InstallDrawRecorder(nullptr);
        ReleaseScenePools();
        FreeScenePools();
        FreeOverlayPool();
        TheWreckList().Clear();
        FreeAircraft();
        FreeAnimationRules();
        FreeVehiclePartImageList();
        InitVehiclePartImageList();
        for (int i = 0; i < kVehicleSpriteSetSlots; ++i)
            if (VehicleSpriteSetName(i)[0] != '\0') FreeSpriteBankSlot(&GetSpriteBank(), kFirstVehicleSpriteSet + i);
        ResetVehicleSpriteSetNames();
        FreeSpriteBankSlot(&GetSpriteBank(), kSoldierSpriteSet);
        FreeSpriteTextureSet();
        ReleaseUnitTextureCache();
        gArchiveTanks = gArchiveShadows = gArchiveWrecks = nullptr;
        archives_.clear();
        SetBattleViewServices(BattleViewServices{});
        ResetViewState();
        SetViewClocks(ViewClocks{});
        battle_.reset();
        DrawingTest::TearDown();
    }

    // Adds the teams, builds both sides, places them and makes the sprites.
    void MakeBattle(const std::vector<std::pair<int, int>>& teams, const std::vector<std::pair<int, int>>& places) {
        for (const auto& [side, type] : teams) battle_->AddTeam(side, type);
        battle_->Build();
        int next[2] = {0, 0};
        for (size_t i = 0; i < teams.size(); ++i) {
            const int side = teams[i].first;
            ASSERT_GT(battle_->Place(side, next[side]++, places[i].first, places[i].second), 0) << i;
        }
    }
    void MakeSprites() {
        InitScenePools();
        MakeBattleUnitSprites();
    }

    // One frame of the units: their overlay items (as the runner adds
    // them), both passes.
    void DrawUnits() {
        BeginViewFrame();
        Clear(0xFF000000u);
        viewtest::AddUnitItems();
        DrawOverlayLowerPass(0);
        DrawOverlayUpperPass(0);
        ResetOverlayList();
    }

    // The battle clock moved to `t` and one scene update.
    void StepTo(int32_t t) {
        battle_->units.battle.clock = t;
        frameMs_ = 1000u + 100u * static_cast<uint32_t>(t);
        BeginViewFrame();
        UpdateScene();
    }

    BattleSoldier& Soldier(int side, int team, int slot) { return battle_->Member(side, team, slot); }

    std::unique_ptr<BattleFixture> battle_;
    std::vector<std::unique_ptr<ZFile>> archives_;
    uint32_t frameMs_ = 1000;
};

// A body action started on the soldier (the simulation's slot change).
void StartBody(BattleSoldier& s, int code, int duration, int tile, int element, int facing) {
    ActionSlot& a = s.slots[kBodySlot];
    a.code = code;
    a.duration = duration;
    a.elapsed = 0;
    a.targetTile = static_cast<int16_t>(tile);
    a.targetElement = static_cast<uint8_t>(element);
    a.facing = static_cast<uint8_t>(facing);
    ++a.changeCount;
}

// --- the events sink and the refreshes ----------------------------------------------------

TEST_F(UnitScene, TheEventsSinkPlaysTheSimulationsCallsOnTheSprites) {
    MakeBattle({{0, kTRifleSquad}, {1, kTTank}}, {{TileAt(4, 4), 5}, {TileAt(20, 20), 5}});
    MakeSprites();
    BattleSoldier& s = Soldier(0, 0, 1);
    SpriteObject* sprite = GetSoldierSprite(s.id, 0);
    ASSERT_NE(sprite, nullptr);
    BattleViewEvents events;
    // A standing soldier's walk of one tile east: the walk animation (id 3
    // of the demo plan) is queued.
    s.posture = 2;
    StartBody(s, SOL_ACT_MOVE_AVG, 20, s.tile + 1, s.element, 2);
    events.NotifySoldierActionChanged(s, 0, kBodySlot);
    ASSERT_NE(sprite->body.last, nullptr);
    EXPECT_EQ(sprite->body.last->animationId, 3);
    // Killed by a hit of kind 1 while able: fall 85 now, then lying 90.
    s.health = kHealthKilled;
    events.ShowSoldierCasualty(s, kHealthFit, 0, 1);
    ASSERT_NE(sprite->body.first, nullptr);
    EXPECT_EQ(sprite->body.first->animationId, kFallBackward);
    EXPECT_EQ(sprite->body.last->animationId, kLieKilledFirst);
    EXPECT_EQ(sprite->depthClass, 0);

    // The damage message of the tank's team, once for worse bits.
    static std::vector<std::string> logged;
    logged.clear();
    VehicleMarkHooks hooks;
    hooks.logTeamMessage = [](const BattleTeam&, const char* text, int) { logged.emplace_back(text); };
    InstallVehicleMarkHooks(hooks);
    const BattleVehicle& tank = battle_->VehicleOf(1, 0);
    events.LogVehicleDamage(tank, 0x80);
    events.LogVehicleDamage(tank, tank.damage);
    ResetVehicleMarkHooks();
    EXPECT_EQ(logged.size(), 1u);
    // A hit the simulation gave no effect (-1) starts nothing; without an
    // effect manager a kind starts nothing either, and nothing fails.
    events.NotifyVehicleState(tank, 0, 0x80, -1);
    events.NotifyVehicleState(tank, 0, 0x80, 7);
}

TEST_F(UnitScene, TheRefreshesMoveTheSpritesAndTheDismountTileStaysTheVehicles) {
    MakeBattle({{0, kTRifleSquad}, {1, kTTank}}, {{TileAt(4, 4), 5}, {TileAt(20, 20), 5}});
    MakeSprites();
    BattleUnitViewHooks view;
    BattleTeam& squad = battle_->Team(0, 0);
    BattleSoldier& s = Soldier(0, 0, 0);
    s.tile = static_cast<int16_t>(TileAt(12, 4));
    s.element = 6;
    view.RefreshTeamSoldierSprites(squad);
    const SpriteObject* sprite = GetSoldierSprite(s.id, 0);
    ASSERT_NE(sprite, nullptr);
    // Tile (3, 1), element 6 (column 2, row 1): 3 x 64 + 2 x 16 + 8, 64 + 16 + 8.
    EXPECT_EQ(sprite->x, 232);
    EXPECT_EQ(sprite->y, 88);

    BattleTeam& tankTeam = battle_->Team(1, 0);
    BattleVehicle& tank = battle_->VehicleOf(1, 0);
    const int index = TeamVehicleIndex(tankTeam);
    SpriteObject* tankSprite = GetVehicleSprite(index, 1);
    ASSERT_NE(tankSprite, nullptr);
    tank.tile = static_cast<int16_t>(TileAt(28, 24));
    tank.element = 0;
    tank.subX = 4;
    tank.subY = 12;
    tank.mount[0].facing = 32;
    view.RefreshVehicleSprite(tankTeam);
    EXPECT_EQ(tankSprite->x, 7 * 64 + 4);
    EXPECT_EQ(tankSprite->y, 6 * 64 + 12);
    // The sprite is elsewhere (as during a drive): a dismount still lands on
    // the vehicle's own tile and element, with or without a window.
    tankSprite->x = 40;
    tankSprite->y = 40;
    int tile = -1, element = -1;
    ASSERT_TRUE(view.VehicleSpriteTile(tank, &tile, &element));
    EXPECT_EQ(tile, tank.tile);
    EXPECT_EQ(element, 0);
    ASSERT_TRUE(VehicleSpriteTileUnderPoint(tank, &tile, &element));
    EXPECT_EQ(tile, 0);
    EXPECT_EQ(element, 10);
}

TEST_F(UnitScene, TheIndicatorOfAVehicleTeamStandsOverItsPicture) {
    // The box given is the indicator's size only while no gadget bank is
    // loaded (a bank left by an earlier test in the process sizes it by its
    // team picture).
    UnloadGadgetBank();
    MakeBattle({{1, kTTank}}, {{TileAt(20, 20), 5}});
    MakeSprites();
    const BattleTeam& team = battle_->Team(1, 0);
    const SpriteObject* sprite = GetVehicleSprite(TeamVehicleIndex(team), 1);
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(sprite->hullPicture, nullptr);
    StepTo(1);  // the parts take their bounds at the first step
    Rect b;
    RotatedSprite::GetBounds(&b, sprite->hullPicture);
    ASSERT_GT(b.right - b.left, 0);
    Rect r{0, 0, 20, 6};
    PlaceTeamIndicator(team, &r);
    int px = 0, py = 0;
    TileElementToPoint(team.tile, team.element, &px, &py);
    // x = the middle of the picture's bounds at the sprite's point - w/2 + 1 - 3w/2; y = the point - 2h.
    EXPECT_EQ(r.left, (b.left + b.right) / 2 + sprite->x - 10 + 1 - 30);
    EXPECT_EQ(r.top, py - 12);
}

TEST(UnitScenesHeadless, NoSpritesWithoutADrawingDevice) {
    BattleFixture battle(12, 12);
    battle.AddTeam(0, kTRifleSquad);
    battle.Build();
    ASSERT_GT(battle.Place(0, 0, TileAt(4, 4), 5), 0);
    BattleViewSteps steps;
    steps.LoadMapPicture();
    steps.PrepareBattleView();
    EXPECT_FALSE(IsSoldierSpritePoolMade());
    EXPECT_EQ(GetSoldierSprite(0, 0), nullptr);
    EXPECT_EQ(VehicleSpriteMadeCount(0), 0);
    BattleUnitViewHooks view;
    view.RefreshTeamSoldierSprites(battle.Team(0, 0));  // nothing to refresh, nothing fails
    steps.FreeBattleView();
}

// --- the scripted scene ------------------------------------------------------------------

// A rifle team walks three tiles east, rests and turns south; a tank drives
// one tile west, turns its hull and traverses its turret. Frames are recorded at
// chosen clocks; the log is compared with tests/battle/view/golden/
// walk-and-turn.log (VARNOK_UPDATE_GOLDENS=1 writes it, on purpose only).
TEST_F(UnitScene, WalkAndTurnMatchesItsGoldenDrawLog) {
    MakeBattle({{0, kTRifleSquad}, {1, kTTank}}, {{TileAt(1, 6), 5}, {TileAt(13, 1), 5}});
    BattleVehicle& tank = battle_->VehicleOf(1, 0);
    tank.mount[0].facing = tank.mount[0].desiredFacing = 96;  // west
    tank.mount[1].facing = tank.mount[1].desiredFacing = 96;
    BattleTeam& squad = battle_->Team(0, 0);
    std::vector<BattleSoldier*> walkers;
    for (int k = 0; k < kMemberSlots; ++k)
        if (BattleSoldier* s = MemberAt(squad, k)) {
            s->posture = 2;  // standing
            walkers.push_back(s);
        }
    MakeSprites();
    ASSERT_FALSE(walkers.empty());
    BattleSoldier* driver = FindSoldier(1, tank.seats[kSeatDriver]);
    BattleSoldier* commander = FindSoldier(1, tank.seats[kSeatCommander]);
    ASSERT_NE(driver, nullptr);
    ASSERT_NE(commander, nullptr);
    ASSERT_EQ(GetCrewDuty(driver, &tank), 1);

    DrawRecorder recorder;
    std::vector<std::string> log;
    BattleViewEvents events;
    const int frames[] = {0, 10, 25, 40, 55, 70, 74, 78, 85, 95, 110, 125, 140};
    size_t nextFrame = 0;
    for (int32_t t = 0; t <= 140; ++t) {
        // The squad: a step of one tile east every 20 tenths from 10, three in
        // all; then a turn to face south.
        for (int step = 0; step < 3; ++step) {
            if (t != 10 + 20 * step) continue;
            for (BattleSoldier* s : walkers) {
                if (step > 0) s->tile = static_cast<int16_t>(s->tile + 1);  // arrived
                StartBody(*s, SOL_ACT_MOVE_AVG, 20, s->tile + 1, s->element, 2);
                events.NotifySoldierActionChanged(*s, t, kBodySlot);
            }
        }
        // Arrived at 70: at rest at 72, then the turn at 75.
        if (t == 72)
            for (BattleSoldier* s : walkers) {
                s->tile = static_cast<int16_t>(s->tile + 1);
                s->facing = 2;
                StartBody(*s, SOL_ACT_REST, 0, s->tile, s->element, 2);
                events.NotifySoldierActionChanged(*s, t, kBodySlot);
            }
        if (t == 75)
            for (BattleSoldier* s : walkers) {
                StartBody(*s, SOL_ACT_TURN, 5, s->tile, s->element, 4);
                events.NotifySoldierActionChanged(*s, t, kBodySlot);
            }
        // Turned by 80: at rest again, facing south, from 82.
        if (t == 82)
            for (BattleSoldier* s : walkers) {
                s->facing = 4;
                StartBody(*s, SOL_ACT_REST, 0, s->tile, s->element, 4);
                events.NotifySoldierActionChanged(*s, t, kBodySlot);
            }
        // The tank: a drive of one tile west from 10 to 40; a hull turn of
        // 16 units (two segments' worth) at 50; a turret traverse at 80.
        if (t == 10) {
            tank.nextTile = static_cast<int16_t>(tank.tile - 1);
            tank.nextElement = tank.element;
            tank.nextSubX = tank.subX;
            tank.nextSubY = tank.subY;
            StartBody(*driver, SOL_ACT_DRIVE, 30, tank.nextTile, tank.nextElement, 96);
            events.NotifySoldierActionChanged(*driver, t, kBodySlot);
        }
        if (t == 40) tank.tile = tank.nextTile;
        if (t == 50) {
            tank.mount[0].desiredFacing = 104;
            StartBody(*driver, kActVehicleTurn, 10, tank.tile, tank.element, 104);
            events.NotifySoldierActionChanged(*driver, t, kBodySlot);
        }
        if (t == 60) tank.mount[0].facing = tank.mount[1].facing = 104;
        if (t == 80) {
            tank.mount[1].desiredFacing = 120;
            StartBody(*commander, kActVehicleTurn, 20, tank.tile, tank.element, 120);
            events.NotifySoldierActionChanged(*commander, t, kBodySlot);
        }
        if (t == 100) tank.mount[1].facing = 120;
        StepTo(t);
        if (nextFrame < std::size(frames) && frames[nextFrame] == t) {
            InstallDrawRecorder(&recorder);
            recorder.Clear();
            DrawUnits();
            InstallDrawRecorder(nullptr);
            log.push_back("clock " + std::to_string(t));
            for (const std::string& line : recorder.Lines()) log.push_back(IntegerLine(line));
            ++nextFrame;
        }
    }
    const std::string path = kGolden + "walk-and-turn.log";
    if (std::getenv("VARNOK_UPDATE_GOLDENS") != nullptr) {
        std::ofstream out(path);
        for (const std::string& line : log) out << line << "\n";
        return;
    }
    std::ifstream in(path);
    std::vector<std::string> golden;
    for (std::string line; std::getline(in, line);) golden.push_back(line);
    ASSERT_FALSE(golden.empty()) << path;
    for (size_t i = 0; i < std::min(log.size(), golden.size()); ++i) ASSERT_EQ(log[i], golden[i]) << "line " << i + 1;
    EXPECT_EQ(log.size(), golden.size());
}

// --- pixel goldens -----------------------------------------------------------------------

// Soldiers of both sides in their uniforms: side 0's squad standing, side
// 1's squad prone but for one soldier walking.
TEST_F(UnitScene, SoldiersInTheirUniformsMatchTheirPixelGolden) {
    MakeBattle({{0, kTRifleSquad}, {1, kTRifleSquad}}, {{TileAt(2, 5), 5}, {TileAt(9, 5), 5}});
    BattleTeam& standing = battle_->Team(0, 0);
    for (int k = 0; k < kMemberSlots; ++k)
        if (BattleSoldier* s = MemberAt(standing, k)) s->posture = 2;
    BattleTeam& prone = battle_->Team(1, 0);
    for (int k = 0; k < kMemberSlots; ++k)
        if (BattleSoldier* s = MemberAt(prone, k)) s->posture = 0;
    MakeSprites();
    BattleSoldier* walker = MemberAt(prone, 0);
    ASSERT_NE(walker, nullptr);
    walker->posture = 2;
    BattleViewEvents events;
    StartBody(*walker, SOL_ACT_MOVE_AVG, 20, walker->tile - 1, walker->element, 6);
    events.NotifySoldierActionChanged(*walker, 0, kBodySlot);
    for (int32_t t = 0; t <= 7; ++t) StepTo(t);
    DrawUnits();
    const PixelImage shot = CaptureBackBuffer(0, 0, kWidth, kHeight);
    EXPECT_TRUE(MatchesGoldenPng(shot, kGolden + "units-soldiers.png"));
}

// A tank at heading 11 (about 30 degrees) with its turret and both shadows,
// beside a wreck of its type.
TEST_F(UnitScene, ATankAndAWreckMatchTheirPixelGolden) {
    MakeBattle({{1, kTTank}}, {{TileAt(6, 5), 5}});
    BattleVehicle& tank = battle_->VehicleOf(1, 0);
    tank.mount[0].facing = tank.mount[0].desiredFacing = 11;
    tank.mount[1].facing = tank.mount[1].desiredFacing = 11;
    MakeSprites();
    ASSERT_TRUE(TheWreckList().Add(kVTank, TileAt(12, 5), 5, 3));
    StepTo(1);
    BeginViewFrame();
    Clear(0xFF000000u);
    DrawWrecks();
    UpdateDecorationsInView();
    DecorationsToOverlay();
    viewtest::AddUnitItems();
    DrawOverlayLowerPass(0);
    DrawOverlayUpperPass(0);
    ResetOverlayList();
    const PixelImage shot = CaptureBackBuffer(0, 0, kWidth, kHeight);
    EXPECT_TRUE(MatchesGoldenPng(shot, kGolden + "units-tank-wreck.png"));
}

}  // namespace

namespace {

// The game's view steps fly the simulation's air-strike reports once the
// view is made, and not before.
TEST_F(UnitScene, TheViewStepsFlyTheAirStrikesReports) {
    MakeBattle({{0, kTRifleSquad}}, {{TileAt(4, 4), 5}});
    BattleViewSteps steps;
    steps.AirStrikeOrdered(1, 300, 300, 32);
    EXPECT_FALSE(GetAircraftPass(1).active);
    steps.LoadMapPicture();  // the view's pools and the map's size
    steps.AirStrikeOrdered(1, 300, 300, 32);
    EXPECT_TRUE(GetAircraftPass(1).active);
    EXPECT_EQ(GetAircraftPass(1).targetX, 300);
    EXPECT_FALSE(GetAircraftPass(1).struck);
    steps.AirStrikeStruck(1);
    EXPECT_TRUE(GetAircraftPass(1).struck);
    steps.FreeBattleView();
    EXPECT_FALSE(GetAircraftPass(1).active);
}

// Each accepted day strike shows its target effect once: kind 40 at the
// point, 66 clock units long.
TEST_F(UnitScene, AnAirStrikesReportSpawnsTheTargetEffectOnce) {
    MakeBattle({{0, kTRifleSquad}}, {{TileAt(4, 4), 5}});
    EffectManager fx(EffectData{}, nullptr);
    SetBattleEffects(&fx);
    BattleViewSteps steps;
    steps.AirStrikeOrdered(1, 300, 300, 32);
    EXPECT_EQ(fx.LiveCount(), 0u);
    steps.LoadMapPicture();
    SetBattleEffects(&fx);
    steps.AirStrikeOrdered(1, 300, 280, 32);
    std::vector<LiveEffect> spawned;
    for (int list = 0; list < kEffectListCount; ++list)
        for (const LiveEffect& e : fx.List(list)) spawned.push_back(e);
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0].kind, 40);
    EXPECT_EQ(spawned[0].x, 300);
    EXPECT_EQ(spawned[0].y, 280);
    EXPECT_EQ(spawned[0].endTime - spawned[0].startTime, 66);
    SetBattleEffects(nullptr);  // the teardown frees the installed manager
    steps.FreeBattleView();
}

}  // namespace
