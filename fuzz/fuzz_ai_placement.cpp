// libFuzzer target: the battle AI's placement and display queries over
// host-like records, as a joining machine runs them on the records the host
// sends. The bytes choose a map (9..24 tiles a side, so partial last cell
// columns and rows occur), the control cells' flags and threats, and per side
// up to 8 teams (foot, vehicle and gun teams) whose masks, facings, classes,
// destinations, positions, order blocks (target teams and sides of any value)
// and roles (gunner, loader of any index) come from the input, with their
// soldiers' places, postures, states, step targets, weapon selections and
// targets. Then for every member: the position search (with the
// preferences, enemy and flags from the input), the holding posture, the
// team's threat masks, held cells and the placement check (any column and
// row), the spread, the arrival test, the team target and the enemy in
// reach, the safer and fall-back tiles. Results must stay in range; nothing
// may end in a fatal lookup (the exit hook aborts) or undefined behaviour.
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
#include "battle/ai/soldier/PositionEvaluation.h"
#include "battle/ai/soldier/SoldierSteps.h"
#include "battle/ai/soldier/TacticalQueries.h"
#include "battle/map/BattleMap.h"
#include "battle/map/ControlCells.h"
#include "battle/map/MapElements.h"
#include "battle/map/TileTerrain.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/ContactGrid.h"
#include "battle/units/RecordingUnitHooks.h"
#include "battle/units/TeamRules.h"
#include "battle/units/UnitMapHooks.h"
#include "data/DataTables.h"

namespace {
// Team counts come out as 1..8 a side, while the order and weapon targets below are drawn from
// -2..17, so a target often names a team that does not exist.
constexpr int kMaxTeams = 8;

using fuzzsupport::Bytes;

// Only the foot team type is required. A side may have no vehicle or gun type; its row is then -1
// and the shape choice below keeps the foot team.
struct Setup : fuzzsupport::BattleSetup {
    Setup() : BattleSetup("fuzz_ai_placement") { types.RequireOrAbort("fuzz_ai_placement", "side %d has no foot team type"); }
};

// Aborts rather than returning an error, because libFuzzer records an input as a finding when the
// process dies; the message on stderr tells which rule broke.
void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz_ai_placement: %s\n", what);
    std::abort();
}

// A tile: mostly on the map, sometimes -1 or beyond it.
int AnyTile(Bytes& in) {
    // Needs the map to be set up first, since tileCount is the divisor. With 81 tiles, 31 gives -1
    // (31 % 16 is 15), 30 gives 81 + 2 = 83, and 100 gives tile 19.
    const int v = in.Next16();
    const int tiles = CurrentBattleMap().tileCount;
    if (v % 16 == 15) return -1;
    if (v % 16 == 14) return tiles + v % 7;
    return v % tiles;
}

void FillOrder(TeamOrder& o, Bytes& in) {
    // The kind runs from -1 to 22, the target team from -2 to 17 and the target side from -1 to 3,
    // so the queries meet both "none" values and indices past the end.
    o.kind = in.Next() % 24 - 1;
    o.tile = static_cast<int16_t>(AnyTile(in));
    o.element = static_cast<uint8_t>(in.Next());
    o.targetTeam = static_cast<int16_t>(in.Next() % 20 - 2);
    o.targetSide = static_cast<int8_t>(in.Next() % 5 - 1);
    o.flag = static_cast<uint8_t>(in.Next() % 3);
}

// Overwrites fields of a team that is already built, so it must run after BuildSide. The amount of
// input it uses varies: empty member slots and a missing vehicle read nothing, and some fields
// read a second byte only in one branch.
void FillTeam(BattleTeam& t, Bytes& in) {
    t.tile = static_cast<int16_t>(AnyTile(in));
    t.element = static_cast<uint8_t>(in.Next());
    t.destTile = static_cast<int16_t>(AnyTile(in));
    t.destElement = static_cast<uint8_t>(in.Next());
    // The first byte decides between 255 and a direction; the second is read only in the latter
    // case and gives 0..8.
    t.facing = static_cast<uint8_t>(in.Next() % 10 == 9 ? 255 : in.Next() % 9);
    t.facingState = in.Next() % 4;
    t.teamClass = in.Next() % 42 - 1;
    t.threatenedDirections = static_cast<uint8_t>(in.Next());
    t.spottedDirections = static_cast<uint8_t>(in.Next());
    t.status = in.Next() % 8 - 1;
    t.spotted = static_cast<uint8_t>(in.Next() % 3);
    t.gunner = static_cast<int16_t>(in.Next() % 40 - 2);
    t.loader = static_cast<int16_t>(in.Next() % 40 - 2);
    t.forcedOrder = static_cast<uint8_t>(in.Next() % 3);
    t.memberCount = static_cast<int16_t>(in.Next() % 18);
    // Count and index are drawn separately, each 0..129, so the index may lie at or past the
    // count.
    t.waypointCount = static_cast<int16_t>(in.Next() % 130);
    t.waypointIndex = static_cast<int16_t>(in.Next() % 130);
    t.stepClock = in.Signed16();
    FillOrder(t.currentOrder, in);
    FillOrder(t.aiOrder, in);
    FillOrder(t.orderedCommand, in);
    for (int k = 0; k < kMemberSlots; ++k)
        if (BattleSoldier* s = MemberAt(t, k)) {
            s->tile = static_cast<int16_t>(AnyTile(in));
            s->element = static_cast<uint8_t>(in.Next() % 18);
            s->posture = static_cast<uint8_t>(in.Next() % 4);
            s->facing = static_cast<uint8_t>(in.Next() % 10);
            s->kind = static_cast<int16_t>(in.Next() % 10 - 1);
            s->suppression = static_cast<uint8_t>(in.Next() % 7);
            s->moraleState = static_cast<uint8_t>(in.Next() % 9);
            s->moveState = in.Next() % 7;
            s->bounding = static_cast<uint8_t>(in.Next() % 2);
            s->nearestEnemy = static_cast<int16_t>(in.Next());
            s->statusCode = in.Next() % 40;
            s->threatMask[0] = static_cast<uint8_t>(in.Next());
            s->threatMask[1] = static_cast<uint8_t>(in.Next());
            s->stepTargetTile = static_cast<int16_t>(AnyTile(in));
            s->stepTargetElement = static_cast<uint8_t>(in.Next());
            // One selector value in eight gives 255; otherwise a further byte picks slot 0..6.
            s->weaponState.selectedSlot = static_cast<uint8_t>(in.Next() % 8 == 7 ? 255 : in.Next() % 7);
            s->weaponState.targetTeam = static_cast<int16_t>(in.Next() % 20 - 2);
            s->weaponState.targetSide = static_cast<int8_t>(in.Next() % 5 - 1);
            s->slots[kBodySlot].code = in.Next() % 24;
            s->slots[kWeaponActionSlot].code = in.Next() % 24;
            s->data.attributeA = static_cast<int16_t>(in.Signed16());
        }
    // The vehicle takes over the team's tile as it is, including -1 or a tile beyond the map, so
    // the two records agree on the position even when it is invalid.
    if (BattleVehicle* v = TeamVehicle(t)) {
        v->tile = t.tile;
        v->element = static_cast<uint8_t>(in.Next() % 16);
        v->threatMask[1] = static_cast<uint8_t>(in.Next());
        v->mount[0].facing = static_cast<int16_t>(in.Next() % 128);
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built on the first input and kept for the rest of the run, so whatever an input changes in
    // it, such as the map and the hook log, has to be reset below.
    static Setup setup;
    Bytes in(data, size);
    BattleMap& map = setup.map;
    const int width = 9 + in.Next() % 16, height = 9 + in.Next() % 16;
    InitEmptyMap(map, width, height);
    const int elementTypes = static_cast<int>(map.elements.size());
    for (int n = in.Next() % 40; n > 0; --n) {
        const int tile = in.Next16() % map.tileCount;
        map.tiles[static_cast<size_t>(tile)].elementId[in.Next() % 16] =
            static_cast<int16_t>(in.Next16() % elementTypes);
    }
    // Must follow the last elementId write: tile data derived earlier would not reflect the
    // elements placed above.
    DeriveAllTiles();
    // Comes before the loop because the cell count that bounds the loop depends on the map's new
    // size.
    SizeControlCells(map);
    for (int i = 0; i < ControlCellCount(); ++i) {
        ControlCell& c = ControlCellAtIndex(i);
        // One byte serves three fields: bit 0 and bit 1 are the two flags and the upper six bits
        // the first threat. For 173 the flags are 1 and 0 and the threat is 43 * 8 = 344.
        const int b = in.Next();
        c.sideFlag[0] = static_cast<uint8_t>(b & 1);
        c.sideFlag[1] = static_cast<uint8_t>((b >> 1) & 1);
        c.threat[0] = static_cast<int16_t>((b >> 2) * 8);
        c.threat[1] = static_cast<int16_t>(in.Next() * 2);
        c.threatDirections[0] = c.threatDirections[1] = static_cast<uint8_t>(in.Next());
    }
    map.homeDirection[0] = static_cast<uint8_t>(in.Next() % 10);
    map.homeDirection[1] = static_cast<uint8_t>(in.Next() % 10);

    BattleUnits units;
    // The current-units pointer now refers to a local object, so the previous one is kept and put
    // back before returning; otherwise it would dangle after this call.
    BattleUnits* previousUnits = SetCurrentBattleUnits(&units);
    BattleState state;
    BattleState* previousState = SetCurrentBattleState(&state);
    const int options = in.Next();
    units.battle.setupPhase = (options & 1) != 0;
    units.battle.clock = in.Next16();
    setup.hooks.log.clear();

    std::vector<synthetic::TeamShape> sides[2];
    for (int side = 0; side < 2; ++side) {
        const int teams = 1 + in.Next() % kMaxTeams;
        for (int i = 0; i < teams; ++i) {
            const int kind = in.Next();
            synthetic::TeamShape shape{setup.types.foot[side], 1 + kind % 6, -1};
            // Bits 3 and 4 of kind choose the team: 0 is a vehicle, 1 a gun, 2 and 3 foot. For
            // kind 9 the foot shape has size 1 + 9 % 6 = 4, but bits 3 and 4 give 1, so a gun team
            // of size 1 + 9 % 3 = 1 replaces it if the side has that type.
            const int vehicleTeam = (kind >> 3) % 4 == 0 ? setup.types.vehicle[side] : (kind >> 3) % 4 == 1 ? setup.types.gun[side] : -1;
            if (vehicleTeam >= 0) shape = synthetic::TeamShape{vehicleTeam, 1 + kind % 3, TeamTypeAt(side, vehicleTeam).variant[0]};
            sides[side].push_back(shape);
        }
    }
    // Takes the shapes of both sides, so both lists must be complete here, and it runs before
    // either side is built.
    synthetic::ResetWeapons(sides);
    for (int side = 0; side < 2; ++side) synthetic::BuildSide(side, sides[side]);
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < TeamsInUse(side); ++i) FillTeam(TeamAt(side, i), in);
    ResetContactGrid();
    for (int side = 0; side < 2; ++side) {
        SideContacts& c = state.contact.sides[side];
        for (ContactGridEntry& e : c.entries) {
            const int b = in.Next();
            e.lineOfSight = static_cast<uint8_t>(b & 1);
            e.spotted = static_cast<uint8_t>((b >> 1) & 1);
            // Copied from the line of sight so that the two agree; spotted has its own bit and may
            // be set without them.
            e.inSight = e.lineOfSight;
            e.direction = static_cast<uint8_t>(b % 3 == 0 ? 255 : in.Next() % 9);
            e.distance = static_cast<int16_t>(in.Signed16());
        }
        // Yields -1..columns: -1 for no column, and columns itself is one past the last. With 8
        // columns the range is -1..8.
        for (ContactRowHead& r : c.rows) r.nearest = static_cast<int16_t>(in.Next() % (c.columns + 2) - 1);
    }

    // The answers are ignored; the calls only have to survive columns and rows of -5..44, well
    // outside a map of at most 24 tiles a side, and sides of -1..2.
    for (int n = 0; n < 6; ++n) {
        const int column = in.Next() % 50 - 5, row = in.Next() % 50 - 5, side = in.Next() % 4 - 1;
        IsCellHeldBySide(column, row, side);
        IsPositionAllowedForTeam(column, row, in.Next() % 2 ? &TeamAt(0, 0) : nullptr, in.Next() % 2 != 0);
    }
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < TeamsInUse(side); ++i) {
            BattleTeam& t = TeamAt(side, i);
            TeamThreatMask(t, nullptr, true);
            // The modulo relies on the other side having at least one team, which the "1 +" in the
            // team count provides.
            TeamThreatMask(t, &TeamAt(1 - side, in.Next() % TeamsInUse(1 - side)), in.Next() % 2 != 0);
            BattleTeam* e = FindEnemyTeamInReach(t, nullptr, in.Next() % 2 != 0);
            Check(e == nullptr || e->side == 1 - side, "an enemy in reach of the own side");
            GetTeamTarget(t);
            Check(ChooseMovementMode(t, AnyTile(in), in.Next(), AnyTile(in), in.Next(), in.Next() % 2 != 0) >= 0,
                  "a negative spread");
            const int safer = FindSaferTile(t, AnyTile(in), in.Next(), in.Next() % 10 - 1);
            Check(safer == -1 || safer >= -1, "a safer tile below -1");
            const int back = FindFallBackTile(t);
            // The team's own tile is accepted without a map check, because FillTeam may have put
            // the team off the map and staying put is a valid answer.
            Check(back == t.tile || IsTileOnMap(back), "a fall-back tile off the map");
            for (int k = 0; k < kMemberSlots; ++k) {
                BattleSoldier* s = MemberAt(t, k);
                if (s == nullptr) continue;
                const int posture = ChooseSoldierPosture(t, *s, in.Next() % 3 == 0 ? kPostureHoldCode : 19 + in.Next() % 3,
                                                         s->tile, s->element);
                Check(posture >= 0 && posture <= 2, "a posture outside 0..2");
                IsNearTeamDestination(t, s, AnyTile(in), in.Next());
                PositionRequest q;
                q.team = &t;
                // Exactly one of soldier and vehicle is set in the request. The vehicle form is
                // tried for about a quarter of the members of a team that has one.
                const bool vehicle = in.Next() % 4 == 0 && TeamVehicle(t) != nullptr;
                q.soldier = vehicle ? nullptr : s;
                q.vehicle = vehicle ? TeamVehicle(t) : nullptr;
                q.centreTile = AnyTile(in);
                // Ranges over -1..16, one step beyond the valid elements 0..15 at either end.
                q.centreElement = in.Next() % 18 - 1;
                q.coverPref = (in.Next() & 1) != 0;
                q.firePref = (in.Next() & 1) != 0;
                q.crowdWeight = in.Next16() % 600;
                q.enemy = in.Next() % 2 ? &TeamAt(1 - side, in.Next() % TeamsInUse(1 - side)) : nullptr;
                // Drawn independently of the enemy team, so the tile need not be where that team
                // stands, and it may be set while the enemy is null.
                q.enemyTile = AnyTile(in);
                q.keepFlag = (in.Next() & 1) != 0;
                q.deployCheck = (in.Next() & 1) != 0;
                q.close = (in.Next() & 1) != 0;
                // The search gets these as in-out values. They start at the member's own place and
                // are copied, so a change can be detected afterwards.
                int tile = s->tile, element = s->element;
                const int before = tile, beforeElement = element;
                const int value = ChooseBestPosition(q, &tile, &element);
                Check(value >= 0, "a negative position value");
                // A positive value promises a usable tile and element, even if the start was off
                // the map. Zero means nothing was found, and both must then be untouched.
                Check(value > 0 ? (IsTileOnMap(tile) && element >= 0 && element < 16)
                                : (tile == before && element == beforeElement),
                      "a position out of range, or changed without a value");
            }
        }

    // Runs before state and units leave scope, so the next input does not start with pointers to
    // destroyed objects.
    SetCurrentBattleState(previousState);
    SetCurrentBattleUnits(previousUnits);
    return 0;
}
