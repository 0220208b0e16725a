// libFuzzer target: the battle AI over damaged records and type values. The
// bytes build a small battle (a 9 x 9-tile map, per side a foot team and a
// vehicle or gun team), with the command layer and the battle AI installed,
// then overwrite the records the AI follows: the soldiers' action slots,
// postures, morale and suppression states, facings, step targets, weapon
// selections, targets, captors and riding teams; the teams' masks, facings,
// destinations, roles, origin teams, orders, flags and waypoint index and
// count; the vehicles' mount facings and crew seats; the contact distances;
// and the type values the AI divides by or indexes with (the weapons' timing
// and rounds behind the fire rate, set-up, load, reload and fire times, the
// team types' full strength, the vehicle types' mount count, traverse masks,
// traverse times and modes). Then a few passes of the unit slice. Checked:
// no fatal lookup (the exit hook aborts), no sanitizer report, no hang
// (libFuzzer's -timeout), and every slot the slice handles holds an action
// code 1..22 afterwards (a slot given a code outside 1..22 is made to end
// in the first pass).
//   The demo tables are read from $VARNOK_GAME_DIR/Data/Base, else from the
//   source tree's data/game/Data/Base.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "../tools/battle_tool/SyntheticForces.h"
#include "support/BattleSetup.h"
#include "support/FuzzBytes.h"
#include "battle/ai/tick/AIHooks.h"
#include "battle/ai/tick/CommandLayerHooks.h"
#include "battle/map/BattleMap.h"
#include "battle/map/ControlCells.h"
#include "battle/map/TileTerrain.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/BattleTick.h"
#include "battle/sim/ContactGrid.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/TeamRules.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "data/DataTables.h"
#include "rules/GameRandom.h"

namespace {
constexpr int kMapTiles = 9;
constexpr int kMaxPasses = 24;

using fuzzsupport::Bytes;

struct Setup : fuzzsupport::BattleSetup {
    Setup() : BattleSetup("fuzz_ai_records") {
        types.RequireOrAbort("fuzz_ai_records", "side %d has no foot team type");
        for (int side = 0; side < 2; ++side)
            if (types.vehicle[side] < 0 && types.gun[side] < 0) {
                std::fprintf(stderr, "fuzz_ai_records: side %d has neither a vehicle nor a gun team type\n", side);
                std::abort();
            }
        GameStateHolder::CreateNew();
        InstallCommandLayer();
        InstallBattleAI();
        tables = GameTypeTables();
    }
    TypeTables tables;  // the loaded rows, put back before each input
};

// A tile: mostly on the map, sometimes -1 or beyond it.
int AnyTile(Bytes& in) {
    const int v = in.Next16();
    const int tiles = CurrentBattleMap().tileCount;
    if (v % 16 == 15) return -1;
    if (v % 16 == 14) return tiles + v % 7;
    return v % tiles;
}

// An index of any value: mostly small, sometimes negative or large.
int16_t AnyIndex(Bytes& in) {
    const int b = in.Next();
    if (b % 8 == 7) return static_cast<int16_t>(in.Signed16());
    return static_cast<int16_t>(b % 24 - 2);
}

// An action code: mostly 1..22, sometimes 0 or beyond 22.
int32_t AnyActionCode(Bytes& in) {
    const int b = in.Next();
    if (b % 16 == 15) return b % 3 == 0 ? 0 : 23 + b % 40;
    return 1 + b % 22;
}

void FillOrder(TeamOrder& o, Bytes& in) {
    o.kind = in.Next() % 24 - 1;
    o.tile = static_cast<int16_t>(AnyTile(in));
    o.element = static_cast<uint8_t>(in.Next());
    o.targetTeam = AnyIndex(in);
    o.targetSide = static_cast<int8_t>(in.Next() % 5 - 1);
    o.flag = static_cast<uint8_t>(in.Next());
}

// The type values the AI divides by or indexes with.
void FillTypeValues(Bytes& in) {
    TypeTables& t = GameTypeTables();
    for (int n = in.Next() % 8; n > 0; --n) {
        WeaponTypeRecord& w = t.weapons[static_cast<size_t>(in.Next16() % t.weapons.size())];
        w.burstTime = in.Signed16();
        w.reloadTime = in.Signed16();
        w.aimTime = in.Signed16();
        w.setUpTime = in.Signed16();
        w.roundsPerLoad = static_cast<int16_t>(in.Next() % 8 - 2);
        w.roundsPerBurst = static_cast<int16_t>(in.Next() % 8 - 2);
    }
    for (int side = 0; side < 2; ++side)
        for (TeamTypeRecord& tt : t.teams[side])
            if (in.Next() % 4 == 0) tt.memberCount = static_cast<int16_t>(in.Next() % 20 - 2);
    for (VehicleTypeRecord& v : t.vehicles) {
        if (in.Next() % 4 != 0) continue;
        v.mountCount = static_cast<uint8_t>(in.Next() % 4 == 3 ? in.Next() : in.Next() % 3);
        for (VehicleMount& m : v.mount) {
            for (uint8_t& mask : m.arcMask) mask = static_cast<uint8_t>(in.Next());
            m.valueU = in.Signed16();
            m.valueT = static_cast<int16_t>(in.Next() % 3);
            m.traverseMode = in.Next() % 5 - 1;
        }
    }
}

void FillSoldier(BattleSoldier& s, Bytes& in) {
    for (ActionSlot& slot : s.slots) {
        slot.code = AnyActionCode(in);
        slot.elapsed = in.Signed16();
        slot.duration = in.Signed16();
        // A code outside 1..22 ends in the first pass, so the choice after it
        // is what the check sees (an unknown action that runs on keeps its code).
        if (slot.code < 1 || slot.code > 22) slot.elapsed = slot.duration;
        slot.targetTile = static_cast<int16_t>(AnyTile(in));
        slot.targetElement = static_cast<uint8_t>(in.Next());
        slot.facing = static_cast<uint8_t>(in.Next());
        slot.changeCount = static_cast<int16_t>(in.Next());
    }
    s.posture = static_cast<uint8_t>(in.Next() % 5);
    s.moraleState = static_cast<uint8_t>(in.Next() % 10);
    s.suppression = static_cast<uint8_t>(in.Next() % 8);
    s.facing = static_cast<uint8_t>(in.Next() % 12);
    s.waypointIndex = static_cast<int16_t>(in.Next() % 132 - 2);
    s.stepTargetTile = static_cast<int16_t>(AnyTile(in));
    s.stepTargetElement = static_cast<uint8_t>(in.Next());
    s.moveState = in.Next() % 8 - 1;
    s.bounding = static_cast<uint8_t>(in.Next() % 2);
    s.fatigue = static_cast<int16_t>(in.Next16() % 1024);
    s.ammoLevel = static_cast<int16_t>(in.Next16() % 1024);
    s.threatMask[0] = static_cast<uint8_t>(in.Next());
    s.threatMask[1] = static_cast<uint8_t>(in.Next());
    s.homeTeam = AnyIndex(in);
    s.lastTargetTeam = AnyIndex(in);
    s.nearestEnemy = static_cast<int16_t>(in.Signed16());
    s.stunned = static_cast<uint8_t>(in.Next() % 2);
    WeaponState& w = s.weaponState;
    w.selectedSlot = static_cast<uint8_t>(in.Next() % 8 == 7 ? 255 : in.Next() % 7);
    w.selectedKind = static_cast<uint8_t>(in.Next() % 8 == 7 ? 255 : in.Next() % 7);
    w.fireMode = in.Next() % 4 - 1;
    w.targetTeam = AnyIndex(in);
    w.targetSide = static_cast<int8_t>(in.Next() % 5 - 1);
    w.targetSoldier = AnyIndex(in);
    w.targetVehicle = AnyIndex(in);
    w.targetTile = static_cast<int16_t>(AnyTile(in));
}

void FillTeam(BattleTeam& t, Bytes& in) {
    t.facing = static_cast<uint8_t>(in.Next() % 10 == 9 ? 255 : in.Next() % 9);
    t.preferredFacing = static_cast<uint8_t>(in.Next());
    t.facingState = in.Next() % 4;
    t.threatenedDirections = static_cast<uint8_t>(in.Next());
    t.spottedDirections = static_cast<uint8_t>(in.Next());
    t.inSightDirections = static_cast<uint8_t>(in.Next());
    t.destTile = static_cast<int16_t>(AnyTile(in));
    t.destElement = static_cast<uint8_t>(in.Next());
    t.leader = AnyIndex(in);
    t.gunner = AnyIndex(in);
    t.loader = AnyIndex(in);
    t.thirdRole = AnyIndex(in);
    t.fourthRole = AnyIndex(in);
    t.originTeam = AnyIndex(in);
    t.flags = static_cast<uint32_t>(in.Next16()) | static_cast<uint32_t>(in.Next16()) << 16;
    t.forcedOrder = static_cast<uint8_t>(in.Next() % 3);
    t.waypointCount = static_cast<int16_t>(in.Next() % 132 - 2);
    t.waypointIndex = static_cast<int16_t>(in.Next() % 132 - 2);
    for (int i = 0, n = in.Next() % 4; i < n; ++i) {
        Waypoint& w = t.waypoints[static_cast<size_t>(in.Next() % kWaypoints)];
        w.tile = static_cast<int16_t>(AnyTile(in));
        w.element = static_cast<uint8_t>(in.Next());
        w.facing = static_cast<uint8_t>(in.Next());
    }
    FillOrder(t.currentOrder, in);
    FillOrder(t.aiOrder, in);
    FillOrder(t.orderedCommand, in);
    // The slice skips the body slot of a vehicle team's members; a code it
    // never reaches stays, and the team may leave its vehicle in a pass.
    const bool vehicleTeam = IsVehicleTeam(t);
    for (int k = 0; k < kMemberSlots; ++k)
        if (BattleSoldier* s = MemberAt(t, k)) {
            FillSoldier(*s, in);
            ActionSlot& body = s->slots[kBodySlot];
            if (vehicleTeam && (body.code < 1 || body.code > 22)) body.code = SOL_ACT_REST;
        }
    if (BattleVehicle* v = TeamVehicle(t)) {
        for (VehicleMountState& m : v->mount) {
            m.facing = static_cast<int16_t>(in.Next() % 8 == 7 ? -1 : in.Next() % 130);
            m.desiredFacing = static_cast<int16_t>(in.Next() % 130);
            m.aimTarget = AnyIndex(in);
        }
        for (int16_t& seat : v->seats)
            if (in.Next() % 4 == 0) seat = AnyIndex(in);
        v->movementState = in.Next() % 7;
        v->plannedFacing = static_cast<int16_t>(in.Next() % 130 - 1);
        v->threatMask[0] = static_cast<uint8_t>(in.Next());
        v->threatMask[1] = static_cast<uint8_t>(in.Next());
        v->threatFacing = static_cast<int16_t>(in.Next() % 130 - 1);
    }
}

// Every slot the unit slice handles holds an action code 1..22.
void CheckActionCodes() {
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < SoldierCount(side); ++i) {
            const BattleSoldier& s = SoldierAt(side, i);
            if (!IsSoldierAble(s) && !(s.kind == kKindSurrendered && s.health <= 2)) continue;
            const BattleTeam* team = SoldierTeam(s);
            const bool inVehicle = team != nullptr && IsVehicleTeam(*team);
            for (int slot = inVehicle ? kWeaponActionSlot : kBodySlot; slot <= kWeaponActionSlot; ++slot) {
                const int32_t code = s.slots[slot].code;
                if (code >= 1 && code <= 22) continue;
                std::fprintf(stderr, "fuzz_ai_records: side %d soldier %d slot %d holds action code %d\n", side, i,
                             slot, static_cast<int>(code));
                std::abort();
            }
        }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    Bytes in(data, size);
    {
        TypeTables& t = GameTypeTables();
        t.weapons = setup.tables.weapons;
        t.vehicles = setup.tables.vehicles;
        t.teams[0] = setup.tables.teams[0];
        t.teams[1] = setup.tables.teams[1];
    }
    BattleMap& map = setup.map;
    InitEmptyMap(map, kMapTiles, kMapTiles);
    const int elementTypes = static_cast<int>(map.elements.size());
    for (int n = in.Next() % 16; n > 0; --n) {
        const int tile = in.Next() % map.tileCount;
        map.tiles[static_cast<size_t>(tile)].elementId[in.Next() % 16] = static_cast<int16_t>(in.Next16() % elementTypes);
    }
    DeriveAllTiles();
    SizeControlCells(map);
    map.homeDirection[0] = static_cast<uint8_t>(in.Next() % 10);
    map.homeDirection[1] = static_cast<uint8_t>(in.Next() % 10);
    SetRandomSeed(static_cast<int32_t>(in.Next16()));

    BattleUnits units;
    BattleUnits* previousUnits = SetCurrentBattleUnits(&units);
    BattleState state;
    BattleState* previousState = SetCurrentBattleState(&state);
    units.battle.setupPhase = false;
    units.battle.battlePhase = true;
    units.battle.clock = in.Next16();
    setup.hooks.log.clear();
    GameState* gs = GameStateHolder::Current();
    state.gameKind = 1;
    state.session.inBattle = 1;

    // Each side: a foot team, and a vehicle or a gun team.
    std::vector<synthetic::TeamShape> sides[2];
    for (int side = 0; side < 2; ++side) {
        const int kind = in.Next();
        sides[side].push_back(synthetic::TeamShape{setup.types.foot[side], 1 + kind % 6, -1});
        const bool gun = setup.types.vehicle[side] < 0 || (setup.types.gun[side] >= 0 && (kind & 0x80) != 0);
        const int row = gun ? setup.types.gun[side] : setup.types.vehicle[side];
        sides[side].push_back(synthetic::TeamShape{row, 1 + (kind >> 3) % 4, TeamTypeAt(side, row).variant[0]});
    }
    synthetic::ResetWeapons(sides);
    for (int side = 0; side < 2; ++side) synthetic::BuildSide(side, sides[side]);
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < TeamsInUse(side); ++i) {
            BattleTeam& t = TeamAt(side, i);
            t.tile = static_cast<int16_t>(in.Next() % map.tileCount);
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
    ResetContactGrid();
    for (int side = 0; side < 2; ++side) {
        SideContacts& c = state.contact.sides[side];
        for (ContactGridEntry& e : c.entries) {
            const int b = in.Next();
            e.lineOfSight = static_cast<uint8_t>(b & 1);
            e.spotted = static_cast<uint8_t>((b >> 1) & 1);
            e.inSight = e.lineOfSight;
            e.direction = static_cast<uint8_t>(b % 3 == 0 ? 255 : in.Next() % 9);
            e.distance = static_cast<int16_t>(in.Signed16());
        }
        for (ContactRowHead& r : c.rows) r.nearest = static_cast<int16_t>(in.Next() % (c.columns + 2) - 1);
    }
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < TeamsInUse(side); ++i) FillTeam(TeamAt(side, i), in);
    FillTypeValues(in);

    const int passes = 1 + in.Next() % kMaxPasses;
    for (int p = 0; p < passes; ++p) {
        const int step = 1 + in.Next() % 10;
        units.battle.clock += step;
        UpdateUnitSlice(gs, step, FullPassBudget());
    }
    CheckActionCodes();

    SetCurrentBattleState(previousState);
    SetCurrentBattleUnits(previousUnits);
    return 0;
}
