// libFuzzer target: the battle build from arbitrary roster blocks. The bytes
// are an ammunition threshold, the air-support flags, a knock-out choice and
// a placement flag, then two roster blocks read by the saved games' roster
// reader. Each side is checked and built on a small open map with the demo
// type tables, its teams optionally placed, the team aggregates run, one
// vehicle knocked out, and both sides written back. A roster the build takes
// must come back whole (CheckRosterInvariants); nothing may end in a fatal
// lookup (the exit hook aborts) or undefined behaviour. The unit hooks are
// the recording ones.
//   The demo tables are read from $VARNOK_GAME_DIR/Data/Base, else from the
//   source tree's data/game/Data/Base.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support/DemoTables.h"
#include "battle/map/BattleMap.h"
#include "battle/map/ControlCells.h"
#include "battle/map/Fires.h"
#include "battle/map/MapDamage.h"
#include "battle/map/MapElements.h"
#include "battle/map/TileTerrain.h"
#include "battle/units/BuildForces.h"
#include "battle/units/RecordingUnitHooks.h"
#include "battle/units/TeamAggregates.h"
#include "battle/units/TeamPlacement.h"
#include "battle/units/TeamRules.h"
#include "battle/units/UnitMapHooks.h"
#include "battle/units/VehicleDamage.h"
#include "battle/units/WriteBack.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "state/Roster.h"
#include "state/RosterInvariants.h"
#include "data/DataTables.h"
#include "data/Nations.h"
#include "platform/process.h"
#include "rules/GameRandom.h"

namespace {
constexpr int kMapSize = 12;

struct Setup {
    Setup() {
        fuzzsupport::LoadDemoTablesOrAbort("fuzz_battle_build");
        hooks.Install();
        map.hooks.fatalDataError = [](const std::string&) { std::abort(); };
        SetCurrentBattleMap(&map);
        LoadMapElementTypes(map);
        InitEmptyMap(map, kMapSize, kMapSize);
        DeriveAllTiles();
        SizeControlCells(map);
        InstallUnitMapHooks(map);
        pristine = map.tiles;
        GameStateHolder::CreateNew();
    }
    RecordingUnitHooks hooks;
    BattleMap map;
    std::vector<MapTile> pristine;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    if (size < 4) return 0;
    const int threshold = data[0];
    const bool air[2] = {(data[1] & 1) != 0, (data[1] & 2) != 0};
    const int knockOut = data[2];
    const bool place = (data[3] & 1) != 0;

    Roster rosters[kSides];
    FILE* f = fmemopen(const_cast<uint8_t*>(data + 4), size - 4, "rb");
    for (int side = 0; side < kSides; ++side) {
        rosters[side].Reset(static_cast<uint8_t>(side));
        if (f != nullptr && !rosters[side].Read(f)) rosters[side].Reset(static_cast<uint8_t>(side));
    }
    if (f != nullptr) std::fclose(f);

    // The small map as it was derived, an empty change log and fresh battle
    // records for every input.
    BattleMap& map = setup.map;
    map.tiles = setup.pristine;
    ResizeFireTable(kFireSlots);
    ResizeMapDamageTable(kMapDamageSlots);
    GameState* gs = GameStateHolder::Current();
    gs->battle.mapIndex = 0;
    gs->battle.fortifications.reset();
    gs->campaign.changeLog[0].clear();
    gs->campaign.changeCount[0] = 0;
    BattleUnits units;
    BattleUnits* previousUnits = SetCurrentBattleUnits(&units);
    units.battle.localSide = 0;
    units.battle.setupPhase = true;
    SetRandomSeed(static_cast<int32_t>(size));
    setup.hooks.log.clear();

    const int soldiers = rosters[0].SoldierCount() + rosters[1].SoldierCount();
    const int vehicles = rosters[0].VehicleCount() + rosters[1].VehicleCount();
    ResetWeaponInstances(BattleWeaponTableSize(soldiers, vehicles, (air[0] ? 1 : 0) + (air[1] ? 1 : 0)));
    bool built[kSides] = {false, false};
    for (int side = 0; side < kSides; ++side) {
        std::string why;
        built[side] = BuildSideBattleForces(side, rosters[side], threshold, air[side], data[1] >> 2, "fuzz", &why) !=
                      kBuildRefused;
    }
    for (int side = 0; side < kSides; ++side) {
        for (int i = 0; i < TeamsInUse(side); ++i) {
            BattleTeam& t = TeamAt(side, i);
            if (t.data.teamType == -1) continue;
            if (place) PlaceTeamAt(&t, (i * 29 + side * 71) % map.tileCount, 5, false);
            UpdateTeamAggregates(t);
            UpdateTeamMorale(t);
            int16_t bands[6];
            ComputeTeamFirepowerByRange(t, knockOut & 1, bands);
        }
    }
    const int side = knockOut & 1;
    if (TeamsInUse(side) > 0) {
        BattleTeam& t = TeamAt(side, (knockOut >> 1) % TeamsInUse(side));
        if (BattleVehicle* v = TeamVehicle(t)) ApplyVehicleDamage(*v, 0, kDamageKnockedOut, false);
    }
    for (int s = 0; s < kSides; ++s) {
        if (!built[s]) continue;
        RestoreTeamsAfterBattle(s);
        WriteBackBattleVehicles(s, &rosters[s], 0, gs);
        WriteBackBattleTeams(s, &rosters[s]);
        std::string why;
        if (!CheckRosterInvariants(rosters[s], &why)) {
            std::fprintf(stderr, "side %d: %s\n", s, why.c_str());
            std::abort();
        }
    }
    SetCurrentBattleUnits(previousUnits);
    return 0;
}
