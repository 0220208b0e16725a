// libFuzzer target: the refresh calls that reach the units' sprites, with
// any values a network peer could send. A battle of the demo tables on a
// small map (two foot teams and a vehicle team a side), the demo soldier set
// and animation rules, its sprites made as the battle set-up makes them.
// The bytes are then a list of operations: a soldier's slot change with any
// action code, duration, target and facing (UpdateSoldierSprite, the soldier
// and side indices unchecked), a hit of any kind and previous health
// (PlaySoldierHitAnimation), a vehicle hit effect of any kind
// (SpawnVehicleHitEffect), a vehicle picture refresh after any move and
// headings (RefreshVehicleSprite), a flying object of any point, angle and
// length (LaunchFlyingObject), an aircraft pass of any target, side and
// heading (StartAircraftPass), clock steps and scene updates. After every
// update every sprite's frame must lie inside its set (or name none), and
// after the teardown the scene pools must be full again.
//   The demo tables are read from $VARNOK_GAME_DIR/Data/Base, else from the
//   source tree's data/game/Data/Base.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "../tools/battle_tool/SyntheticForces.h"
#include "../tools/writers/BattleSpriteArt.h"
#include "../tools/writers/BattleViewFormats.h"
#include "support/BattleSetup.h"
#include "support/FuzzBytes.h"
#include "battle/map/BattleMap.h"
#include "battle/map/ControlCells.h"
#include "battle/map/Fires.h"
#include "battle/map/MapDamage.h"
#include "battle/map/MapGeometry.h"
#include "battle/map/TileTerrain.h"
#include "battle/sim/BattleState.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/TeamRules.h"
#include "battle/view/Aircraft.h"
#include "battle/view/AnimationRules.h"
#include "battle/view/BattleView.h"
#include "battle/view/BattleViewSteps.h"
#include "battle/view/EffectManager.h"
#include "battle/view/ScenePools.h"
#include "battle/view/SoldierSprites.h"
#include "battle/view/VehicleMarks.h"
#include "battle/view/VehicleSprites.h"
#include "battle/view/ViewState.h"
#include "battle/view/Wrecks.h"
#include "data/EffectData.h"
#include "gfx/SpriteSet.h"
#include "rules/GameRandom.h"

namespace {
constexpr int kMaxOperations = 96;

struct Setup : fuzzsupport::BattleSetup {
    Setup() : BattleSetup("fuzz_unit_sprite_events") {
        ResizeFireTable(kFireSlots);
        ResizeMapDamageTable(kMapDamageSlots);
        types.RequireOrAbort("fuzz_unit_sprite_events", "side %d lacks a foot or a vehicle team type", true);
        // The view's services of the drawing layer, as the game installs
        // them at start (a rotated sprite hands its vehicle part back to them).
        InstallBattleViewServices();
        // The demo soldier set and the rules written from the same plan.
        InitSpriteTextureSet();
        if (!ParseSpriteSet(&GetSpriteBank().slots[kSoldierSpriteSet], battle_sprite_art::SoldierSet(), 2)) {
            std::fprintf(stderr, "fuzz_unit_sprite_events: the demo soldier set does not parse\n");
            std::abort();
        }
        rulesPath = "/tmp/fuzz_unit_sprite_events_SolActn_" + std::to_string(::getpid()) + ".txt";
        std::ofstream(rulesPath, std::ios::binary)
            << battle_view_formats::WriteAnimationRules(battle_view_formats::kSoldierAnimationPlan);
        ViewClocks clocks;
        clocks.frameMs = [this] { return frameMs; };
        clocks.systemMs = [this] { return frameMs; };
        SetViewClocks(clocks);
    }
    std::string rulesPath;
    uint32_t frameMs = 1000;
};

using fuzzsupport::Bytes;

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz_unit_sprite_events: %s\n", what);
    std::abort();
}

// A sprite's frame names a frame of its set, or none.
void CheckFrame(int set, int frame, const char* what) {
    if (frame == kNoSpriteFrame) return;
    const SpriteSetSlot& slot = GetSpriteBank().slots[set];
    Check(slot.Loaded() && frame >= 0 && frame < slot.frameCount, what);
}

void CheckSprites() {
    if (const SoldierSpritePool* pool = GetSoldierSpritePool())
        for (int side = 0; side < kSides; ++side)
            for (int i = 0; i < kSpritesPerSide; ++i)
                if (const SpriteObject* o = pool->sprites[side][i]) CheckFrame(o->spriteSet, o->frame, "a soldier frame outside his set");
    for (int side = 0; side < kSides; ++side)
        for (int i = 0; i < VehicleSpriteMadeCount(side); ++i)
            if (const SpriteObject* o = GetVehicleSprite(i, side)) {
                if (o->spriteSet > 0) CheckFrame(o->spriteSet, o->frame, "a hull shadow frame outside its set");
                if (o->secondSpriteSet > 0) CheckFrame(o->secondSpriteSet, o->secondFrame, "a turret shadow frame outside its set");
            }
}

// Any soldier index of either side, sometimes beyond the table.
int SoldierIndexFrom(Bytes& in) {
    const int v = in.Next16();
    return v % 16 == 15 ? v % 700 - 50 : v % 24;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    Bytes in(data, size);
    BattleMap& map = setup.map;
    const int width = 6 + in.Next() % 11, height = 6 + in.Next() % 11;
    InitEmptyMap(map, width, height);
    DeriveAllTiles();
    SizeControlCells(map);
    ResetMapDamageTable();
    map.weatherCode = in.Next() % 8;
    SetRandomSeed(in.Next16());
    TheViewRandom().Seed(in.Next16());

    BattleUnits units;
    BattleUnits* previousUnits = SetCurrentBattleUnits(&units);
    BattleState state;
    BattleState* previousState = SetCurrentBattleState(&state);
    units.battle.setupPhase = false;
    units.battle.battlePhase = in.Next() % 4 != 0;
    units.battle.clock = 0;
    setup.hooks.log.clear();
    setup.frameMs = 1000;

    std::vector<synthetic::TeamShape> sides[2];
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < 2; ++i) sides[side].push_back(synthetic::TeamShape{setup.types.foot[side], 1 + in.Next() % 6, -1});
        const TeamTypeRecord& tt = TeamTypeAt(side, setup.types.vehicle[side]);
        sides[side].push_back(synthetic::TeamShape{setup.types.vehicle[side], 2 + in.Next() % 3, tt.variant[0]});
    }
    synthetic::ResetWeapons(sides);
    for (int side = 0; side < 2; ++side) synthetic::BuildSide(side, sides[side]);
    for (int side = 0; side < 2; ++side) {
        for (BattleSoldier& s : units.sides[side].soldiers) {
            s.tile = static_cast<int16_t>(in.Next16() % map.tileCount);
            s.element = static_cast<uint8_t>(in.Next() % 16);
            s.posture = static_cast<uint8_t>(in.Next() % 3);
            s.facing = static_cast<uint8_t>(in.Next() % 8);
        }
        for (BattleVehicle& v : units.sides[side].vehicles) {
            v.tile = static_cast<int16_t>(in.Next16() % map.tileCount);
            v.element = static_cast<uint8_t>(in.Next() % 16);
            v.mount[0].facing = v.mount[0].desiredFacing = static_cast<int16_t>(in.Next() % 128);
        }
    }

    // The view's battle start: pools, rules, sprites; an effect manager with
    // an empty table for the flying objects and the hit effects.
    InitScenePools();
    LoadAnimationRulesFrom(setup.rulesPath);
    MakeBattleUnitSprites();
    EffectManager effects(EffectData{}, nullptr);
    SetBattleEffects(&effects);
    CheckSprites();

    for (int op = 0; op < kMaxOperations && in.More(); ++op) {
        switch (in.Next() % 10) {
            case 0: {  // a slot change
                const int side = in.Next() % 3 == 2 ? in.Next() : in.Next() % 2;
                const int index = SoldierIndexFrom(in);
                const int slot = in.Next() % 5 == 4 ? in.Next() : in.Next() % 2;
                if (BattleSoldier* s = (side == 0 || side == 1) ? FindSoldier(side, index) : nullptr;
                    s != nullptr && (slot == 0 || slot == 1)) {
                    ActionSlot& a = s->slots[slot];
                    a.code = static_cast<int8_t>(in.Next());
                    a.duration = static_cast<int16_t>(in.Next16());
                    a.targetTile = static_cast<int16_t>(in.Next16() % (map.tileCount + 40) - 20);
                    a.targetElement = static_cast<uint8_t>(in.Next());
                    a.facing = static_cast<uint8_t>(in.Next());
                    s->posture = static_cast<uint8_t>(in.Next() % 4);
                }
                UpdateSoldierSprite(index, side, units.battle.clock + static_cast<int8_t>(in.Next()), slot);
                break;
            }
            case 1: {  // a hit
                const int side = in.Next() % 2;
                if (BattleSoldier* s = FindSoldier(side, SoldierIndexFrom(in))) {
                    const int previous = in.Next();
                    s->health = static_cast<uint8_t>(in.Next());
                    PlaySoldierHitAnimation(*s, previous, units.battle.clock + static_cast<int8_t>(in.Next()), in.Next());
                }
                break;
            }
            case 2: {  // a vehicle hit effect
                const int side = in.Next() % 2;
                auto& list = units.sides[side].vehicles;
                if (!list.empty())
                    SpawnVehicleHitEffect(list[static_cast<size_t>(in.Next()) % list.size()],
                                          static_cast<int16_t>(in.Next16()));
                break;
            }
            case 3: {  // a vehicle moved and turned, and its picture refreshed
                const int side = in.Next() % 2;
                const int team = in.Next() % 3;
                if (team < TeamsInUse(side)) {
                    BattleTeam& t = TeamAt(side, team);
                    if (BattleVehicle* v = TeamVehicle(t)) {
                        v->tile = static_cast<int16_t>(in.Next16() % (map.tileCount + 8) - 4);
                        v->element = static_cast<uint8_t>(in.Next());
                        v->subX = static_cast<uint8_t>(in.Next());
                        v->subY = static_cast<uint8_t>(in.Next());
                        v->mount[0].facing = static_cast<int16_t>(in.Next16());
                        v->mount[1].facing = static_cast<int16_t>(in.Next16());
                    }
                    RefreshVehicleSprite(t);
                }
                break;
            }
            case 4: {  // a flying object
                const int x = in.Next16() % (width * 64 + 200) - 100, y = in.Next16() % (height * 64 + 200) - 100;
                const double angle = (in.Next16() - 32768) / 1000.0;
                effects.LaunchFlyingObject(x, y, angle, static_cast<int32_t>(static_cast<uint32_t>(in.Next16()) << 16 | static_cast<uint32_t>(in.Next16())));
                break;
            }
            case 5: {  // an aircraft pass
                const int x = in.Next16() - 16384, y = in.Next16() - 16384;
                const int side = in.Next() % 4 - 1;
                StartAircraftPass(x, y, side, in.Next() - 64);
                if (in.Next() % 4 == 0) MarkAircraftPassStruck(side);
                break;
            }
            case 6:
            case 7:  // the battle clock and the frame clock move
                units.battle.clock += in.Next() % 40;
                setup.frameMs += static_cast<uint32_t>(in.Next() % 200);
                break;
            default:
                BeginViewFrame();
                UpdateScene();
                CheckSprites();
                break;
        }
    }
    BeginViewFrame();
    UpdateScene();
    CheckSprites();

    // The teardown: every sprite object, record and moving object back.
    SetBattleEffects(nullptr);
    FreeAircraft();
    TheWreckList().Clear();
    ReleaseScenePools();
    const ScenePoolStats stats = GetScenePoolStats();
    Check(stats.spriteFree == kSpriteObjectPoolSize, "sprite objects not returned");
    Check(stats.recordFree == kAnimationRecordPoolSize, "animation records not returned");
    Check(stats.movingFree == kMovingObjectPoolSize, "moving objects not returned");
    FreeScenePools();
    FreeAnimationRules();
    SetCurrentBattleState(previousState);
    SetCurrentBattleUnits(previousUnits);
    return 0;
}
