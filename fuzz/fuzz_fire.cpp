// libFuzzer target: fire resolution from arbitrary shot set-ups. On a small
// open map with the demo type tables, each side gets a rifle squad, an MG
// team and a tank (built directly in the battle records). The bytes choose,
// shot after shot, a shooter and its weapon slot and kind, shooter and target
// positions, the target kind (soldier, vehicle or point: any tile value),
// accuracy-bearing values (aim, ranging, obstruction), the range, the shot
// counter 0..4, the indirect and area flags, the rounds 1..10 and the lane of
// tiles (any 16-bit values, with or without its -1), then run
// ResolveFireAction. Nothing may crash, hang, end in a fatal lookup (the exit
// hook aborts) or undefined behaviour.
//   The demo tables are read from $VARNOK_GAME_DIR/Data/Base, else from the
//   source tree's data/game/Data/Base.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../tools/battle_tool/SyntheticForces.h"
#include "support/DemoTables.h"
#include "battle/map/BattleMap.h"
#include "battle/map/ControlCells.h"
#include "battle/map/Fires.h"
#include "battle/map/MapDamage.h"
#include "battle/map/MapElements.h"
#include "battle/map/TileTerrain.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/Shots.h"
#include "battle/units/RecordingUnitHooks.h"
#include "battle/units/TeamPlacement.h"
#include "battle/units/UnitMapHooks.h"
#include "state/GameStateHolder.h"
#include "data/DataTables.h"
#include "data/Nations.h"
#include "platform/process.h"
#include "rules/GameRandom.h"

namespace {
constexpr int kMapSize = 16;

struct Setup {
    Setup() {
        fuzzsupport::LoadDemoTablesOrAbort("fuzz_fire");
        hooks.Install();
        map.hooks.fatalDataError = [](const std::string&) { std::abort(); };
        SetCurrentBattleMap(&map);
        LoadMapElementTypes(map);
        InitEmptyMap(map, kMapSize, kMapSize);
        // A few buildings, walls and woods, so that rounds enter buildings and traces stop.
        for (int tile = 0; tile < map.tileCount; tile += 7)
            for (int e = 0; e < 16; e += 5) map.tiles[static_cast<size_t>(tile)].elementId[e] = static_cast<int16_t>(37 + tile % 9);
        for (int tile = 3; tile < map.tileCount; tile += 11) map.tiles[static_cast<size_t>(tile)].elementId[6] = 12;
        DeriveAllTiles();
        SizeControlCells(map);
        InstallUnitMapHooks(map);
        pristine = map.tiles;
        GameStateHolder::CreateNew();
        for (int side = 0; side < 2; ++side) {
            const int rifles = synthetic::FindTeamType(side, 0, 2, false);
            const int mg = synthetic::FindTeamType(side, 11, 11, false);
            const int tank = synthetic::FindTeamType(side, 24, 24, true);
            if (rifles < 0 || mg < 0 || tank < 0) std::abort();
            forces[side] = {{rifles, 6, -1}, {mg, 3, -1}, {tank, 4, TeamTypeAt(side, tank).variant[0]}};
        }
    }
    RecordingUnitHooks hooks;
    BattleMap map;
    std::vector<MapTile> pristine;
    std::vector<synthetic::TeamShape> forces[2];
};

// Reads the input byte by byte; 0 past its end.
struct Bytes {
    const uint8_t* data;
    size_t size, at = 0;
    uint8_t U8() { return at < size ? data[at++] : 0; }
    int16_t I16() { return static_cast<int16_t>(U8() | (U8() << 8)); }
    bool More() const { return at < size; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    if (size < 2) return 0;
    BattleMap& map = setup.map;
    map.tiles = setup.pristine;
    ResizeFireTable(kFireSlots);
    ResizeMapDamageTable(kMapDamageSlots);
    BattleUnits units;
    BattleUnits* previousUnits = SetCurrentBattleUnits(&units);
    BattleState state;
    BattleState* previousState = SetCurrentBattleState(&state);
    units.battle.localSide = 0;
    units.battle.setupPhase = false;
    units.battle.battlePhase = true;
    synthetic::ResetWeapons(setup.forces);
    for (int side = 0; side < 2; ++side) synthetic::BuildSide(side, setup.forces[side]);
    Bytes in{data, size};
    SetRandomSeed(in.U8() | (in.U8() << 8));
    for (int side = 0; side < 2; ++side)
        for (int t = 0; t < TeamsInUse(side); ++t) PlaceTeamAt(&TeamAt(side, t), in.U8() % map.tileCount, 5, false);
    setup.hooks.log.clear();

    for (int shot = 0; shot < 12 && in.More(); ++shot) {
        const int side = in.U8() & 1;
        const int count = SoldierCount(side);
        if (count == 0) break;
        BattleSoldier& s = SoldierAt(side, in.U8() % count);
        WeaponState& ws = s.weaponState;
        const uint8_t slot = in.U8(), kind = in.U8();
        ws.selectedSlot = static_cast<uint8_t>(slot % 6 == 5 ? 255 : slot % 5);
        ws.selectedKind = static_cast<uint8_t>(kind % 6 == 5 ? 255 : kind % 5);
        ws.fireMode = in.U8() & 1;
        ws.areaFire = in.U8() & 1;
        s.shotCounter = static_cast<int8_t>(in.U8() % 5);
        s.aimValue = static_cast<int16_t>((in.U8() | (in.U8() << 8)) % 600);
        ws.rangingStep = in.U8();
        ws.rangingCounter = in.I16();
        ws.lineObstruction = static_cast<int16_t>(in.U8() * 2);
        ws.targetDistance = in.I16();
        ws.targetDirection = in.U8() % 11;
        const int targetKind = in.U8() % 3;
        const int other = 1 - side;
        ws.targetSide = static_cast<int8_t>(other);
        ws.targetSoldier = -1;
        ws.targetVehicle = -1;
        ws.targetTeam = -1;
        if (targetKind == 0 && SoldierCount(other) > 0) {
            const BattleSoldier& t = SoldierAt(other, in.U8() % SoldierCount(other));
            ws.targetSoldier = t.id;
            ws.targetTeam = t.team;
        } else if (targetKind == 1 && VehicleCount(other) > 0) {
            ws.targetVehicle = static_cast<int16_t>(in.U8() % VehicleCount(other));
        }
        ws.targetTile = in.I16();
        ws.targetElement = in.U8();
        // The lane: its first tiles from the input, then its -1, or (without
        // one) tiles to its last entry.
        const int lane = in.U8() % (kLaneTiles + 1);
        const bool ended = (in.U8() & 1) != 0;
        for (int i = 0; i < kLaneTiles; ++i) ws.laneTiles[i] = i < lane || !ended ? in.I16() : int16_t{-1};
        const int rounds = 1 + in.U8() % 10;
        ResolveFireAction(s, in.U8() & 1, rounds);
    }
    SetCurrentBattleState(previousState);
    SetCurrentBattleUnits(previousUnits);
    return 0;
}
