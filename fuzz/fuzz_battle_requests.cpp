// libFuzzer target: the requests the HUD, the computer and the network peer
// make of a running battle. The bytes choose a small map (3..24 tiles a
// side, so that some maps are too small for any air-strike run), foot and
// vehicle teams of both sides with an aircraft, the support each side has
// (arrived or pending, rounds), a bridge panel, and then a run of entries:
// a request (end, flee, accept, demolition, mortar, artillery, air strike,
// supply drop, or the view's air-strike launch) with any side byte, any
// 16-bit pixel point and an inside-a-step flag (the session then defers
// what it defers and replays it after the step), or a number of battle
// ticks. Checked: no fatal lookup (the exit hook aborts), no hang (libFuzzer's
// -timeout), the support fields within their ranges, the battle status a
// result code.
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
#include "battle/map/LightSourceList.h"
#include "battle/map/MapDamage.h"
#include "battle/map/MapElements.h"
#include "battle/map/TileTerrain.h"
#include "battle/sim/BattleEnd.h"
#include "battle/sim/BattleSession.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/BattleTick.h"
#include "battle/sim/OffMapSupport.h"
#include "battle/units/BuildForces.h"
#include "battle/units/RecordingUnitHooks.h"
#include "battle/units/UnitMapHooks.h"
#include "battle/units/VehicleRules.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "data/DataTables.h"
#include "data/Nations.h"
#include "platform/process.h"
#include "rules/GameRandom.h"

namespace {
constexpr int kMaxTeams = 6;

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz_battle_requests: %s\n", what);
    std::abort();
}

struct Setup : fuzzsupport::BattleSetup {
    Setup() : BattleSetup("fuzz_battle_requests") {
        types.RequireOrAbort("fuzz_battle_requests", "a side has no foot team type");
        // An aircraft type per side (class 6), the first of the table.
        for (int row = 0, found = 0; row < VehicleTypeCount() && found < 2; ++row)
            if (VehicleTypeAt(row).vehicleClass == 6) aircraft[found++] = row;
        GameStateHolder::CreateNew();
    }
    int aircraft[2] = {-1, -1};
};

using fuzzsupport::Bytes;

// The side's aircraft as the force builder makes it: a vehicle after the
// side's own, its guns as weapon instances.
void AddAircraft(int side, int type) {
    if (type < 0) return;
    SideUnits& u = CurrentBattleUnits().sides[side];
    const int index = static_cast<int>(u.vehicles.size());
    u.vehicles.emplace_back();
    InitBattleVehicle(index, side);
    BattleVehicle& v = VehicleAt(side, index);
    v.data.vehicleType = static_cast<int16_t>(type);
    const VehicleTypeRecord& vt = VehicleTypeAt(type);
    for (int m = 0; m < kMounts && m < vt.mountCount; ++m)
        for (int g = 0; g < kGunPlaces; ++g)
            if (vt.mount[m].gun[g] >= 0)
                v.mount[m].weapons[g] = static_cast<int16_t>(
                    AllocateWeaponInstance(vt.mount[m].gun[g], -1, -1, side, -1, index, m, g));
    u.airSupportVehicle = static_cast<int16_t>(index);
}

void CheckSupport(const BattleSupportState& s) {
    for (int side = 0; side < 2; ++side) {
        Check(s.a[side] <= 1 && s.f[side] <= 1 && s.j[side] <= 1, "an arrived flag other than 0 and 1");
        Check(s.d[side] >= -1 && s.d[side] <= 127, "a heading outside -1..127");
        Check(s.n[side] >= 0 && s.o[side] >= 0, "negative rounds");
        const int tiles = CurrentBattleMap().tileCount;
        for (int16_t t : {s.c[side], s.h[side], s.l[side]}) Check(t >= -1 && t < tiles, "a target off the map");
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    Bytes in(data, size);
    BattleMap& map = setup.map;
    const int width = 3 + in.Next() % 22, height = 3 + in.Next() % 22;
    InitEmptyMap(map, width, height);
    DeriveAllTiles();
    SizeControlCells(map);
    ResizeFireTable(kFireSlots);
    ResizeMapDamageTable(kMapDamageSlots);
    CurrentLightSources().Clear();
    map.weatherCode = in.Next() % 8;
    SetRandomSeed(static_cast<int32_t>(in.Next16()));

    BattleUnits units;
    BattleUnits* previousUnits = SetCurrentBattleUnits(&units);
    BattleState state;
    BattleState* previousState = SetCurrentBattleState(&state);
    units.battle.setupPhase = false;
    units.battle.battlePhase = true;
    units.battle.localSide = static_cast<uint8_t>(in.Next() % 2);
    setup.hooks.log.clear();
    GameState* gs = GameStateHolder::Current();
    gs->battle.support = BattleSupportState{};
    gs->battleStatus = 1;
    gs->endRequest[0] = gs->endRequest[1] = 0;
    state.gameKind = 1;
    state.session.inBattle = 1;

    std::vector<synthetic::TeamShape> sides[2];
    for (int side = 0; side < 2; ++side) {
        const int teams = 1 + in.Next() % kMaxTeams;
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
    ResetWeaponInstances(BattleWeaponTableSize(synthetic::SoldiersOf(sides[0]) + synthetic::SoldiersOf(sides[1]),
                                               synthetic::VehiclesOf(sides[0]) + synthetic::VehiclesOf(sides[1]), 2));
    for (int side = 0; side < 2; ++side) synthetic::BuildSide(side, sides[side]);
    for (int side = 0; side < 2; ++side) {
        AddAircraft(side, setup.aircraft[side]);
        for (int i = 0; i < TeamsInUse(side); ++i) {
            BattleTeam& t = TeamAt(side, i);
            const int tile = in.Next16() % map.tileCount;
            t.tile = static_cast<int16_t>(tile);
            t.element = static_cast<uint8_t>(in.Next() % 16);
            for (int k = 0; k < kMemberSlots; ++k)
                if (BattleSoldier* s = MemberAt(t, k)) {
                    s->tile = t.tile;
                    s->element = static_cast<uint8_t>(in.Next() % 16);
                }
            if (BattleVehicle* v = TeamVehicle(t)) {
                v->tile = t.tile;
                v->element = t.element;
            }
        }
        // Support: each kind arrived, pending or none; rounds.
        BattleSupportState& s = gs->battle.support;
        const int flags = in.Next();
        s.a[side] = flags & 1;
        s.f[side] = (flags >> 1) & 1;
        s.j[side] = (flags >> 2) & 1;
        if (flags & 8) s.b[side] = in.Next() * 4;
        if (flags & 16) s.g[side] = in.Next() * 4;
        if (flags & 32) s.k[side] = in.Next() * 4;
        s.n[side] = in.Next() % 40;
        s.o[side] = in.Next() % 40;
        s.e[side] = units.sides[side].airSupportVehicle < 0 ? 255 : static_cast<uint8_t>(units.sides[side].airSupportVehicle);
    }
    MakeBridgePanel(in.Next() % 3, in.Next() * 8 - 8);

    int32_t clock = 0;
    for (int n = in.Next() % 32; n > 0 && in.More(); --n) {
        const int op = in.Next() % 11;
        const int side = in.Next() % 4 == 0 ? in.Next() - 128 : in.Next() % 2;  // mostly 0 and 1
        const int x = static_cast<int16_t>(in.Next16());
        const int y = static_cast<int16_t>(in.Next16());
        const bool inStep = in.Next() % 2 == 1;
        if (op == 10) {  // ticks
            for (int t = in.Next() % 64; t > 0; --t) {
                units.battle.clock = ++clock;
                BattleTick(gs, FullPassBudget());
                CheckSupport(gs->battle.support);
            }
            continue;
        }
        state.session.inStep = inStep ? 1 : 0;
        switch (op) {
            case 0: RequestEndBattle(side); break;
            case 1: SurrenderSide(side); break;
            case 2: AcceptEndBattle(); break;
            case 3: RequestBridgeDemolition(side); break;
            case 4: RequestMortarBarrage(side, x, y); break;
            case 5: RequestArtilleryBarrage(side, x, y); break;
            case 6: RequestAirStrike(side, x, y); break;
            case 7: RequestSupplyDrop(side, x, y); break;
            case 8: LaunchAirStrike(x, y, side); break;
            default: RunAirStrike(side, x, y); break;
        }
        state.session.inStep = 0;
        ProcessDeferredBattleRequests();
        CheckSupport(gs->battle.support);
        Check(gs->battleStatus >= 1 && gs->battleStatus <= 15, "a battle status outside 1..15");
    }

    ClearBattleState();
    SetCurrentBattleState(previousState);
    SetCurrentBattleUnits(previousUnits);
    CurrentLightSources().Clear();
    return 0;
}
