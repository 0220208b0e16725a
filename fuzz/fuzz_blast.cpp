// libFuzzer target: rounds and blasts with arbitrary input, as support
// requests and scattered salvos bring them. The bytes choose a small map
// (9..24 tiles a side) laid with open ground, woods, buildings, walls,
// rubble and the demo tables' explosive elements (fuel drums, ammunition
// dumps), foot and vehicle teams of both sides placed on it, and then a run
// of calls: FireRoundAtTile with any weapon instance, 16-bit tile, element
// byte, direction, mode, a kind of the weapon (or any), a shooter of either
// side or none and a time; Blast with any weapon row; AddDelayedExplosion
// with any values. The delayed explosions are then fired clock by clock
// until the table is empty or 3000 clocks have passed. Checked: no fatal
// lookup (the exit hook aborts), the used count always within 0..150, every
// element id on the map a row of the element table, and the blasts of the
// table's own explosive elements ending in time.
//   The demo tables are read from $VARNOK_GAME_DIR/Data/Base, else from the
//   source tree's data/game/Data/Base.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../tools/battle_tool/SyntheticForces.h"
#include "support/BattleSetup.h"
#include "support/FuzzBytes.h"
#include "battle/map/BattleMap.h"
#include "battle/map/ControlCells.h"
#include "battle/map/Fires.h"
#include "battle/map/MapDamage.h"
#include "battle/map/MapElements.h"
#include "battle/map/TileTerrain.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/Explosions.h"
#include "battle/units/RecordingUnitHooks.h"
#include "battle/units/UnitMapHooks.h"
#include "data/DataTables.h"
#include "data/Nations.h"
#include "platform/process.h"
#include "rules/GameRandom.h"

namespace {
constexpr int kMaxTeams = 12;
constexpr int32_t kClockBound = 3000;

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz_blast: %s\n", what);
    std::abort();
}

struct Setup : fuzzsupport::BattleSetup {
    Setup() : BattleSetup("fuzz_blast") {
        // The ground to lay: plain, woods, a building wall, a stone wall,
        // rubble, and every explosive element of the table.
        palette = {0, 1, 18, 37, 12, 200};
        for (int id = 0; id < ElementTypeCount(); ++id)
            if (ElementIsExplosive(ElementTypeAt(id))) palette.push_back(id);
        types.RequireOrAbort("fuzz_blast", "a side has no foot team type");
    }
    std::vector<int> palette;
};

using fuzzsupport::Bytes;

void CheckMap() {
    const BattleMap& m = CurrentBattleMap();
    const int rows = ElementTypeCount();
    for (int t = 0; t < m.tileCount; ++t)
        for (int e = 0; e < 16; ++e) {
            const int id = m.tiles[static_cast<size_t>(t)].elementId[e];
            Check(id >= 0 && id < rows, "an element id outside the element table");
        }
    const int used = DelayedExplosionCount();
    Check(used >= 0 && used <= kDelayedExplosionSlots, "the delayed table's count outside 0..150");
}

// A kind of the weapon row (one it fires or blasts with), or any byte now and then.
int KindFor(int row, int byte) {
    if (byte >= 250 || row < 0 || row >= WeaponTypeCount()) return byte % 8 - 1;
    const WeaponTypeRecord& w = WeaponTypeAt(row);
    for (int i = 0; i < kAmmoKinds; ++i) {
        const int k = (byte + i) % kAmmoKinds;
        if (w.ammoClass[k] != -1 || w.blastValue[k] >= 0) return k;
    }
    return byte % kAmmoKinds;
}

BattleSoldier* ShooterFor(int byte) {
    const int side = byte & 1;
    const int count = SoldierCount(side);
    if ((byte & 2) == 0 || count == 0) return nullptr;
    return &SoldierAt(side, (byte >> 2) % count);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    Bytes in(data, size);
    BattleMap& map = setup.map;
    const int width = 9 + in.Next() % 16, height = 9 + in.Next() % 16;
    InitEmptyMap(map, width, height);
    const int density = in.Next();
    for (int t = 0; t < map.tileCount; ++t)
        for (int e = 0; e < 16; ++e) {
            const int pick = in.More() ? in.Next() : (t * 7 + e * 13 + density) & 0xFF;
            const int id = pick < density ? setup.palette[static_cast<size_t>(pick) % setup.palette.size()] : 0;
            map.tiles[static_cast<size_t>(t)].elementId[e] = static_cast<int16_t>(id);
        }
    DeriveAllTiles();
    SizeControlCells(map);
    ResizeFireTable(kFireSlots);
    ResizeMapDamageTable(kMapDamageSlots);
    SetRandomSeed(static_cast<int32_t>(in.Next16()));

    BattleUnits units;
    BattleUnits* previousUnits = SetCurrentBattleUnits(&units);
    BattleState state;
    BattleState* previousState = SetCurrentBattleState(&state);
    units.battle.setupPhase = false;
    units.battle.battlePhase = true;
    setup.hooks.log.clear();

    std::vector<synthetic::TeamShape> sides[2];
    for (int side = 0; side < 2; ++side) {
        const int teams = in.Next() % (kMaxTeams + 1);
        for (int i = 0; i < teams; ++i) {
            const int kind = in.Next();
            if (kind % 4 == 0 && setup.types.vehicle[side] >= 0) {
                const TeamTypeRecord& tt = TeamTypeAt(side, setup.types.vehicle[side]);
                sides[side].push_back(synthetic::TeamShape{setup.types.vehicle[side], 1 + kind % 3, tt.variant[0]});
            } else {
                sides[side].push_back(synthetic::TeamShape{setup.types.foot[side], 1 + kind % 6, -1});
            }
        }
    }
    synthetic::ResetWeapons(sides);
    for (int side = 0; side < 2; ++side) synthetic::BuildSide(side, sides[side]);
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < TeamsInUse(side); ++i) {
            BattleTeam& t = TeamAt(side, i);
            const int tile = in.Next16() % map.tileCount;
            t.tile = static_cast<int16_t>(tile);
            t.element = static_cast<uint8_t>(in.Next() % 16);
            for (int k = 0; k < kMemberSlots; ++k)
                if (BattleSoldier* s = MemberAt(t, k)) {
                    s->tile = static_cast<int16_t>((tile + in.Next() % 3) % map.tileCount);
                    s->element = static_cast<uint8_t>(in.Next() % 16);
                    s->posture = static_cast<uint8_t>(in.Next() % 3);
                }
            if (BattleVehicle* v = TeamVehicle(t)) {
                v->tile = t.tile;
                v->element = t.element;
            }
        }

    // The calls.
    int32_t clock = 0;
    for (int n = in.Next() % 24; n > 0; --n) {
        const int op = in.Next() % 3;
        const int tile = in.Next16() - (in.Next() % 2 == 0 ? 0 : 32768);  // any 16-bit value
        const int element = in.Next() - (in.Next() % 4 == 0 ? 128 : 0);  // any byte, some negative
        const int direction = in.Next() % 14 - 2;
        const int32_t time = clock + in.Next() % 40;
        if (op == 0) {
            const int instance = in.Next() % 2 == 0 ? in.Next() % (WeaponInstanceCount() + 2) : in.Next16() - 100;
            const WeaponInstance* w = FindWeaponInstance(instance);
            const int kind = KindFor(w != nullptr ? w->weaponType : -1, in.Next());
            int counter = 0;
            FireRoundAtTile(instance, in.Next16() % 1200, kind, direction, tile, element, in.Next() % 3,
                            ShooterFor(in.Next()), &counter, time, in.Next());
        } else if (op == 1) {
            const int row = in.Next() % (WeaponTypeCount() + 2) - 1;
            Blast(row, in.Next16() % 1200, KindFor(row, in.Next()), tile, element, direction, ShooterFor(in.Next()),
                  time, 0);
        } else {
            const int row = in.Next() % (WeaponTypeCount() + 2) - 1;
            AddDelayedExplosion(row, in.Next16() - 200, in.Next() % 7, tile, element, direction, time + in.Next() % 20);
        }
        CheckMap();
        clock += in.Next() % 8;
    }

    // The delayed explosions, clock by clock.
    const int32_t end = clock + kClockBound;
    for (; clock < end && DelayedExplosionCount() > 0; ++clock) {
        FireDueExplosions(clock);
        CheckMap();
    }
    Check(DelayedExplosionCount() == 0, "delayed explosions still queued 3000 clocks on");

    SetCurrentBattleState(previousState);
    SetCurrentBattleUnits(previousUnits);
    return 0;
}
