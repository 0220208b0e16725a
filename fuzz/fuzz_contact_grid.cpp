// libFuzzer target: the contact grid over arbitrary forces. The bytes choose
// a map size (9..45 tiles a side, so partial last cell columns and rows
// occur), the weather, the visibility options, and per side up to 48 teams
// (foot teams of 1..6 soldiers, vehicle and gun teams) with their statuses,
// spotted levels, positions (some off the map), fire orders and targets.
// The grid is reset and every row of both sides refreshed, side 0 first;
// then the teams move and everything is refreshed again. Fire threat is
// added at chosen tiles, the armour balance computed, entries looked up with
// any index and the grid hashed. The grid's invariants are checked: sizes
// from the records, nearest fields within the row, a spotted entry of an
// enemy in play is in sight, in sight means a clear line of sight, and by
// day side 1's sight is side 0's for the same pair. Nothing may end in a
// fatal lookup (the exit hook aborts) or undefined behaviour.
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
#include "battle/map/MapElements.h"
#include "battle/map/TileTerrain.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/ContactGrid.h"
#include "battle/units/RecordingUnitHooks.h"
#include "battle/units/UnitMapHooks.h"
#include "core/StateHasher.h"
#include "data/DataTables.h"
#include "data/Nations.h"
#include "platform/process.h"

namespace {
constexpr int kMaxTeams = 48;

using fuzzsupport::Bytes;

struct Setup : fuzzsupport::BattleSetup {
    Setup() : BattleSetup("fuzz_contact_grid") { types.RequireOrAbort("fuzz_contact_grid", "side %d has no foot team type"); }
};

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz_contact_grid: %s\n", what);
    std::abort();
}

void PutTeam(BattleTeam& t, int tile, Bytes& in) {
    t.tile = static_cast<int16_t>(tile);
    t.element = static_cast<uint8_t>(in.Next() % 17);  // 16: off the tile, read as the centre
    const int tiles = CurrentBattleMap().tileCount;
    for (int k = 0; k < kMemberSlots; ++k)
        if (BattleSoldier* s = MemberAt(t, k)) {
            const int step = in.Next() % 5 - 2;
            s->tile = static_cast<int16_t>(tile < 0 ? tile : (tile + step + tiles) % tiles);
            s->element = static_cast<uint8_t>(in.Next() % 16);
            s->posture = static_cast<uint8_t>(in.Next() % 3);
        }
    if (BattleVehicle* v = TeamVehicle(t)) {
        v->tile = t.tile;
        v->element = t.element;
    }
}

void RefreshAll() {
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < TeamSlotCount(side); ++i) {
            const int r = UpdateContactRow(i, side);
            Check(r == 1 || r == (side == 0 ? 3 : 2), "a row's result is not 1, 2 or 3");
        }
}

void CheckGrid() {
    const ContactGrid& grid = CurrentBattleState().contact;
    const bool night = IsNightWeather();
    for (int side = 0; side < 2; ++side) {
        const SideContacts& s = grid.sides[side];
        Check(static_cast<int>(s.rows.size()) == TeamSlotCount(side), "rows are not the side's team slots");
        Check(s.columns == TeamSlotCount(1 - side), "columns are not the enemy's team slots");
        for (int i = 0; i < TeamSlotCount(side); ++i) {
            const ContactRowHead* row = GetContactRow(side, i);
            for (int16_t n : {row->nearest, row->nearestInSight, row->nearestSpotted})
                Check(n >= -1 && n < s.columns, "a nearest field outside the row");
            const bool active = IsTeamActive(TeamAt(side, i));
            for (int m = 0; m < s.columns; ++m) {
                const ContactGridEntry* e = GetContactEntry(side, i, m);
                Check(e->inSight == 0 || (e->lineOfSight != 0 && e->sightValue <= 300), "in sight without clear sight");
                if (!active || !IsTeamActive(TeamAt(1 - side, m))) continue;
                Check(e->spotted == 0 || e->inSight != 0, "spotted but not in sight");
                if (side == 1 && !night) {
                    const ContactGridEntry* mirror = GetContactEntry(0, m, i);
                    Check(mirror->lineOfSight == e->lineOfSight && mirror->inSight == e->inSight &&
                              mirror->sightValue == e->sightValue && mirror->distance == e->distance,
                          "by day side 1's sight differs from side 0's");
                }
            }
        }
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    Bytes in(data, size);
    BattleMap& map = setup.map;
    const int width = 9 + in.Next() % 37, height = 9 + in.Next() % 37;
    InitEmptyMap(map, width, height);
    DeriveAllTiles();
    SizeControlCells(map);
    map.weatherCode = in.Next() % 8;

    BattleUnits units;
    BattleUnits* previousUnits = SetCurrentBattleUnits(&units);
    BattleState state;
    BattleState* previousState = SetCurrentBattleState(&state);
    const int options = in.Next();
    units.battle.revealAll = (options & 1) != 0;
    units.battle.seeEnemy[0] = (options & 2) != 0;
    units.battle.seeEnemy[1] = (options & 4) != 0;
    units.battle.battlePhase = (options & 8) != 0;
    units.battle.setupPhase = (options & 16) != 0;
    setup.hooks.log.clear();

    std::vector<synthetic::TeamShape> sides[2];
    for (int side = 0; side < 2; ++side) {
        const int teams = in.Next() % (kMaxTeams + 1);
        for (int i = 0; i < teams; ++i) {
            const int kind = in.Next();
            synthetic::TeamShape shape{setup.types.foot[side], 1 + kind % 6, -1};
            const int vehicleTeam = (kind >> 3) % 8 == 0 ? setup.types.vehicle[side] : (kind >> 3) % 8 == 1 ? setup.types.gun[side] : -1;
            if (vehicleTeam >= 0) {
                const TeamTypeRecord& tt = TeamTypeAt(side, vehicleTeam);
                shape = synthetic::TeamShape{vehicleTeam, 1 + kind % 3, tt.variant[0]};
            }
            sides[side].push_back(shape);
        }
    }
    synthetic::ResetWeapons(sides);
    for (int side = 0; side < 2; ++side) synthetic::BuildSide(side, sides[side]);
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < TeamsInUse(side); ++i) {
            BattleTeam& t = TeamAt(side, i);
            const int tile = in.Next16();
            PutTeam(t, tile % 16 == 15 ? -1 : tile % map.tileCount, in);
            const int status = in.Next() % 8;
            t.status = status < 2 ? kTeamInPlay : status - 3;  // -1..4
            t.spotted = static_cast<uint8_t>(in.Next() % 3);
            t.threatenedDirections = static_cast<uint8_t>(in.Next() & 0x81);
            t.threatPressure = static_cast<int16_t>(in.Next16());
            if (in.Next() % 4 == 0) {
                t.currentOrder.kind = 14;
                t.currentOrder.targetTeam = static_cast<int16_t>(in.Next() % (kMaxTeams + 2) - 1);
            }
        }

    Check(ResetContactGrid() == (TeamSlotCount(0) + TeamSlotCount(1) > 0 ? 1 : -1), "the reset's result");
    RefreshAll();
    CheckGrid();
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < TeamsInUse(side); ++i)
            if (in.Next() % 2 == 0) PutTeam(TeamAt(side, i), in.Next16() % map.tileCount, in);
    RefreshAll();
    CheckGrid();

    for (int n = in.Next() % 16; n > 0; --n) {
        const int tile = in.Next16() % (map.tileCount + 8) - 4;
        const int threat = in.Next16() - 1000;
        const int rounds = in.Next() % 40;
        const int direction = in.Next() % 12 - 1;
        const int spread = in.Next() % 6 - 2;
        const int firingSide = in.Next() % 3;
        AddFireThreatToCell(tile, threat, rounds, direction, spread, firingSide);
    }
    for (int i = 0; i < ControlCellCount(); ++i) {
        const ControlCell& c = ControlCellAtIndex(i);
        Check(c.threat[0] >= 0 && c.threat[0] <= 511 && c.threat[1] >= 0 && c.threat[1] <= 511, "cell threat outside 0..511");
    }
    UpdateArmourBalance();
    Check(state.contact.sides[0].armourPressure == -state.contact.sides[1].armourPressure, "armour pressures not opposite");
    for (int n = 0; n < 8; ++n) {
        const int side = in.Next() % 4 - 1, team = in.Next16() - 100, enemy = in.Next16() - 100;
        const ContactGridEntry* e = GetContactEntry(side, team, enemy);
        Check(e == nullptr || ((side == 0 || side == 1) && team >= 0 && team < TeamSlotCount(side) && enemy >= 0 &&
                               enemy < TeamSlotCount(1 - side)),
              "an entry outside the grid");
        Check(UpdateContactRow(team, side) != 0, "a refresh with any index");
    }
    StateHasher h;
    HashContactGrid(h, state.contact);
    ClearContactGrid();

    SetCurrentBattleState(previousState);
    SetCurrentBattleUnits(previousUnits);
    return 0;
}
