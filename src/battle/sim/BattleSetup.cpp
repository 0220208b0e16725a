/*
 * Picks the next battle, loads its map and support timers, then builds the forces and puts them on
 * the map. ChooseNextBattle runs first and leaves the map, the entry record and the working
 * control grid ready. BeginBattleSimulation then creates the units, applies the set-up damage,
 * takes the morale baselines and deploys the teams; its order matters because each step reads what
 * earlier ones stored. Shared values live in the game state's battle and in the setup part of the
 * current battle state. Random draws are conditional and ordered, so moving one changes the later
 * ones for the same seed.
 */
#include "battle/sim/BattleSetup.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "battle/map/BattleMap.h"
#include "battle/map/BattleSetupData.h"
#include "battle/map/CellAnalysis.h"
#include "battle/map/ControlCells.h"
#include "battle/map/Fires.h"
#include "battle/map/MapDamage.h"
#include "battle/map/MapFile.h"
#include "battle/map/TileTerrain.h"
#include "battle/map/VictoryLocations.h"
#include "battle/sim/BattleConclusion.h"
#include "battle/sim/BattleOutcome.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/EffectLights.h"
#include "battle/sim/BattleTick.h"
#include "battle/sim/SimHooks.h"
#include "battle/sim/StatusPass.h"
#include "battle/sim/StrategicMapHooks.h"
#include "battle/map/MapPosition.h"
#include "rules/BattleFrameClock.h"
#include "battle/units/BattleNotices.h"
#include "core/StateHasher.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/BuildForces.h"
#include "battle/units/CommandTeams.h"
#include "battle/units/Fortifications.h"
#include "battle/units/TeamAggregates.h"
#include "battle/units/TeamMembership.h"
#include "battle/units/TeamPlacement.h"
#include "battle/units/TeamRoles.h"
#include "battle/units/TeamRules.h"
#include "battle/units/UnitHooks.h"
#include "battle/units/VehicleRules.h"
#include "state/BattleGroupTables.h"
#include "state/CampaignFiles.h"
#include "state/CampaignHooks.h"
#include "state/CampaignRules.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "core/FatalDataError.h"
#include "core/ResourceLibrary.h"
#include "data/DataTables.h"
#include "rules/GameRandom.h"

namespace {

// Kept outside the battle state, so preparing another battle does not reset it; it holds until
// SetSetupAIBoth changes it.
bool gAIBoth = false;

bool IsLesson(const GameState& gs) { return gs.campaign.params.gameKind == 4; }
// A lesson (kind 4) counts as a single battle too, so code that must treat lessons differently
// tests IsLesson as well.
bool IsSingleBattle(const GameState& gs) {
    const int kind = gs.campaign.params.gameKind;
    return kind == 1 || kind == 4;
}

BattleSetupState& Setup() { return CurrentBattleState().setup; }

// When the table is full the wreck is silently left out of the record; whatever was placed on the
// map stays there.
void RecordWreck(int tile, int element, int vehicleType, int direction) {
    BattleSetupState& s = Setup();
    if (s.wreckCount >= static_cast<int>(std::size(s.wrecks))) return;
    s.wrecks[s.wreckCount++] = BattleWreck{static_cast<int16_t>(tile), static_cast<uint8_t>(element),
                                           static_cast<int16_t>(vehicleType), static_cast<uint8_t>(direction)};
}

// battleValues holds the group's index, which ChooseNextBattle stores. The side is not checked
// here, so callers pass 0 or 1, and they test the result for null.
BGROUP_data_class* BattleGroupOf(GameState& gs, int side) {
    return gs.campaign.battleGroups.At(gs.battle.battleValues[side]);
}

}  // namespace

// The wreck count goes in before the entries, and the loop is also bounded by the table size, so a
// count beyond the table cannot read past it. The placedAtStart marks are not part of the hash.
void HashBattleSetupState(StateHasher& h, const BattleSetupState& s) {
    h.I32(s.wreckCount);
    for (int i = 0; i < s.wreckCount && i < static_cast<int>(std::size(s.wrecks)); ++i) {
        h.I16(s.wrecks[i].tile);
        h.U8(s.wrecks[i].element);
        h.I16(s.wrecks[i].vehicleType);
        h.U8(s.wrecks[i].direction);
    }
    h.I32(s.breakdowns[0]);
    h.I32(s.breakdowns[1]);
    h.I32(s.damagedElements);
    for (const uint8_t b : s.entry.ToBytes()) h.U8(b);
}

// --- support -----------------------------------------------------------------------------

void ResetBattleSupport(BattleDescription& battle) {
    battle.support = BattleSupportState{};  // a..o: arrived 0, times 0, targets -1, stamps 0, rounds 0, aircraft 255
    battle.tickValue = 0;
}

// Draws are made in a fixed order: mortar 0, artillery 0, artillery 1, mortar 1, then air. A
// support that is not flagged makes no draw, so the flags also decide how far the random sequence
// advances. In a lesson the mortar and air of side 0 get fixed values, and the flags for artillery
// and for side 1 are ignored.
void RollBattleSupport(BattleSupportState& s, int flags, int weather, bool lesson) {
    if (flags & kSupportMortar0) {
        if (lesson) {
            s.g[0] = kLessonSupportTime;
            s.n[0] = kLessonMortarRounds;
        } else {
            // A non-negative draw gives 100 to 1299 here and 30 to 49 rounds below; a draw of 2500
            // gives 2500 % 1200 + 100 = 200.
            s.g[0] = GameRandom() % 1200 + 100;  // draw: side 0 mortar time
            s.n[0] = GameRandom() % 20 + 30;     // draw: side 0 mortar rounds
        }
    }
    if ((flags & kSupportArtillery0) && !lesson) {
        s.k[0] = 1;
        s.o[0] = GameRandom() % 10 + 20;  // draw: side 0 artillery rounds
    }
    if ((flags & kSupportArtillery1) && !lesson) {
        s.k[1] = 1;
        s.o[1] = GameRandom() % 10 + 20;  // draw: side 1 artillery rounds
    }
    if ((flags & kSupportMortar1) && !lesson) {
        s.g[1] = GameRandom() % 1200 + 100;  // draw: side 1 mortar time
        s.n[1] = GameRandom() % 20 + 30;     // draw: side 1 mortar rounds
    }
    // Weather outranks the air flags: 4 clears both slots without a draw, while 6 and 7 give both
    // sides a slot of 300 to 899, flagged or not, and in a lesson too.
    if (weather == 4) {
        s.b[0] = s.b[1] = 0;
    } else if (weather == 6 || weather == 7) {
        s.b[0] = GameRandom() % 600 + 300;  // draw: side 0 night air slot
        s.b[1] = GameRandom() % 600 + 300;  // draw: side 1 night air slot
    } else {
        // Side 0 gets 3000 to 7199 and side 1 gets 4800 to 7199. A slot above 0 later makes
        // CreateBattleUnits ask for an aircraft for that side.
        if (flags & kSupportAir0) s.b[0] = lesson ? kLessonSupportTime : GameRandom() % 4200 + 3000;  // draw: side 0 air time
        if ((flags & kSupportAir1) && !lesson) s.b[1] = GameRandom() % 2400 + 4800;  // draw: side 1 air time
    }
}

// Each argument is a side code: 0 or 1 for that side, 2 for both, anything else for neither. For
// example mortar 2, air 0, artillery 255 gives both mortar bits and the air bit of side 0.
int SupportFlagsOfSides(int mortar, int air, int artillery) {
    auto bits = [](int side, int bit0, int bit1) { return side == 0 ? bit0 : side == 1 ? bit1 : side == 2 ? bit0 | bit1 : 0; };
    return bits(mortar, kSupportMortar0, kSupportMortar1) | bits(air, kSupportAir0, kSupportAir1) |
           bits(artillery, kSupportArtillery0, kSupportArtillery1);
}

// A map number out of range is refused before the battle is touched. Once past that check mapIndex
// is already set, even if reading the map's data then fails. A defending side other than 0 or 1 is
// stored as 255, meaning no defender.
bool LoadBattleMapAndTimers(GameState* gs, int map, int flags, int defendingSide) {
    if (gs == nullptr || map < 0 || map >= kMapSlots || map >= gMaps.count) return false;
    BattleDescription& battle = gs->battle;
    battle.mapIndex = static_cast<uint8_t>(map);
    if (ReadMapBattleData(map, &battle.btdValue, nullptr, battle.zones, nullptr, nullptr, nullptr) != 1) return false;
    ResetBattleSupport(battle);
    // The battle's weather is the game's at its start: a campaign turn or a
    // loaded save may have changed it since the game began.
    SetCurrentBattleWeather(gs->campaign.weather);
    // Must follow the weather call above, because the air slots depend on the current battle
    // weather.
    RollBattleSupport(battle.support, flags, CurrentBattleWeather(), IsLesson(*gs));
    battle.firstSide = static_cast<uint8_t>(defendingSide == 0 || defendingSide == 1 ? defendingSide : 255);
    return true;
}

// --- entry zones and the control grid ------------------------------------------------------

int ChooseEntryZone(const GameState& gs, int side) {
    // The map's size is in tiles while zones are placed in cells, hence the division by
    // kCellTiles.
    return ChooseEntryZone(gs.battle.zones, CurrentBattleMap().width / kCellTiles,
                           CurrentBattleMap().height / kCellTiles, side);
}

// Works in three stages: a value-50 zone marked for this side, then a draw among the value-50
// zones near the side's home edge or corner, then the one lying furthest that way. The result is
// -1 for a bad side or when no zone has value 50.
int ChooseEntryZone(const MapZone* zones, int columns, int rows, int side) {
    if (side != 0 && side != 1) return -1;
    // The mark 253 stands for side 0, 252 for side 1 and 254 for either. The first match in zone
    // order wins and makes no draw.
    const uint8_t own = side == 0 ? 253 : 252;
    for (int z = 0; z < kMapZones; ++z)
        if (zones[z].value == 50 && (zones[z].lastValue == own || zones[z].lastValue == 254)) return z;
    const int C = columns, R = rows;
    // The mask keeps the direction in 0..7. Going by the tests below, 0 leads to the low rows, 2
    // to the high columns, 4 to the high rows and 6 to the low columns; odd values are the corners
    // between.
    const int d = gCampaignRules.homeDirection[side] & 7;
    // Straight directions accept the outer three rows or columns, corners a quarter of the map.
    // With 12 columns, direction 2 accepts columns 9 to 11 (c > 8); with 12 rows as well,
    // direction 1 needs a row below 6 and a column above 6.
    auto toward = [&](const MapZone& z) {
        const int c = z.column, r = z.row;
        switch (d) {
            case 0: return r < 3;
            case 1: return r < R / 2 && c > C / 2;
            case 2: return c > C - 4;
            case 3: return r > R / 2 && c > C / 2;
            case 4: return r > R - 4;
            case 5: return r > R / 2 && c < C / 2;
            case 6: return c < 3;
            default: return r < R / 2 && c < C / 2;
        }
    };
    int candidates[kMapZones];
    int count = 0;
    for (int z = 0; z < kMapZones; ++z)
        if (zones[z].value == 50 && toward(zones[z])) candidates[count++] = z;
    // Even a single candidate uses up one draw; with none, no draw is made and the search below
    // decides.
    if (count > 0) return candidates[GameRandom() % count];  // draw: entry zone among the candidates
    // The value-50 zone furthest in the home direction.
    int best = -1;
    for (int z = 0; z < kMapZones; ++z) {
        if (zones[z].value != 50) continue;
        if (best < 0) {
            best = z;
            continue;
        }
        // For a corner, a zone must be no worse on both axes to replace the best so far. With
        // direction 1 and the best at column 3, row 5, a zone at column 2, row 1 does not replace
        // it, so zone order can matter. On a tie a corner takes the later zone, a straight
        // direction keeps the earlier one.
        const int c = zones[z].column, r = zones[z].row, bc = zones[best].column, br = zones[best].row;
        bool better = false;
        switch (d) {
            case 0: better = r < br; break;
            case 2: better = c > bc; break;
            case 4: better = r > br; break;
            case 6: better = c < bc; break;
            case 1: better = r <= br && c >= bc; break;
            case 3: better = r >= br && c >= bc; break;
            case 5: better = r >= br && c <= bc; break;
            default: better = r <= br && c <= bc; break;
        }
        if (better) best = z;
    }
    return best;
}

void ChooseEntryZones(GameState* gs, CampaignBattleSetup* record) {
    if (gs == nullptr || record == nullptr) return;
    // Everything starts as -1, "no zone", so slots that are skipped below stay recognisable to
    // ChooseNextBattle.
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < 2; ++k) record->heldZones[s][k] = record->choices[s][k] = record->extras[s][k] = -1;
    if (!IsSingleBattle(*gs)) {
        StrategicHooks().FillEntryZoneRecord(gs, record);
        return;
    }
    const int map = gs->battle.mapIndex;
    const uint8_t holder = map < kMapSlots ? gs->scenario.mapOwner[map] : 255;
    // Side 1 chooses before side 0; the order fixes which side gets which draw.
    for (int side = 1; side >= 0; --side) {
        const auto& arrivals = gs->scenario.arrivals[side];
        // The side's battle-group slots of the scenario (at most 2; none: no choice, no draw).
        record->choiceCount[side] = static_cast<int16_t>(std::min<size_t>(arrivals.size(), 2));
        // The count is already stored at this point, so the holder's side has a choice count but
        // keeps -1 in its zones. With holder 255 neither side is skipped and both choose.
        if (holder == (side == 1 ? 1 : 0)) continue;  // the holder's side keeps its ground
        for (int k = 0; k < record->choiceCount[side]; ++k) {
            // A negative entry byte, or 16 and above, means "choose".
            const int8_t entry = static_cast<size_t>(k) < arrivals.size() ? static_cast<int8_t>(arrivals[static_cast<size_t>(k)].entry) : -1;
            const int zone = entry >= 0 && entry < kMapZones ? entry : ChooseEntryZone(*gs, side);
            record->choices[side][k] = static_cast<int8_t>(zone);
            record->heldZones[side][k] = static_cast<int8_t>(zone);
        }
    }
    StrategicHooks().StoreBattleSetup(*record);
}

// The grid is stored column by column with a stride of kGridSide, whatever the map's real size.
// Cells with a value above 1 count for neither side, and an empty area gives false.
bool GridHasBothSides(const uint8_t* grid, int columns, int rows) {
    columns = std::clamp(columns, 0, kGridSide);
    rows = std::clamp(rows, 0, kGridSide);
    bool seen[2] = {false, false};
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r) {
            const uint8_t g = grid[c * kGridSide + r];
            if (g <= 1) seen[g] = true;
            if (seen[0] && seen[1]) return true;
        }
    return false;
}

void SplitControlGrid(uint8_t* grid, int columns, int rows) {
    columns = std::clamp(columns, 0, kGridSide);
    rows = std::clamp(rows, 0, kGridSide);
    // With 10 columns the borders are 3 and 6: columns 0 to 2 go to side 0, 3 to 5 get the neutral
    // 2, and 6 to 9 go to side 1.
    const int third = columns / 3, twoThirds = columns * 2 / 3;
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r) grid[c * kGridSide + r] = static_cast<uint8_t>(c < third ? 0 : c < twoThirds ? 2 : 1);
}

// Handed to StartBattleControl as a hook. It works on the battle's working grid, not on the
// campaign's stored one, and if either side has no cell it replaces the whole used area with the
// three-band split.
void CheckSideCells(GameState* gs) {
    if (gs == nullptr) return;
    const int columns = CurrentBattleMap().width / kCellTiles, rows = CurrentBattleMap().height / kCellTiles;
    if (!GridHasBothSides(gs->campaign.params.battleGrid, columns, rows))
        SplitControlGrid(gs->campaign.params.battleGrid, columns, rows);
}

int InitBattleMapAnalysis(GameState*, const char* mapFileName) {
    if (mapFileName == nullptr) return -1;
    // The last four characters are cut off as the extension, so "field.xyz" becomes "field"; a
    // shorter name is used unchanged.
    std::string name = mapFileName;
    if (name.size() >= 4) name.resize(name.size() - 4);
    return InitCellAnalysis(name) ? 1 : -1;
}

// --- choosing the battle ----------------------------------------------------------------------

int ChooseNextBattle(GameState* gs) {
    if (gs == nullptr) return 0;
    // Comes before the steps below write into the current battle state, the entry record among
    // them.
    PrepareBattleState();
    // The command layer's values of the battle before (its period and turn
    // side, order lists, command teams, route pool, refresh flag) start
    // again as for the first battle of the process.
    OrderServices().ResetBattleAI();
    PendingBattle pending;
    int flags = 0, defending = 255;
    // Single battles take the battle, the support and the defender from the scenario, campaign
    // battles from the strategic hooks. A lesson has no defender, so it gets no fortification list
    // later.
    if (IsSingleBattle(*gs)) {
        if (!FirstPendingBattle(*gs, &pending)) return 0;
        const BattleSupportSides s = ScenarioSupportSides(*gs, pending.map);
        flags = SupportFlagsOfSides(s.mortar, s.air, s.artillery);
        defending = IsLesson(*gs) ? 255 : HolderDefendingSide(*gs, pending.map);
    } else {
        if (!StrategicHooks().NextPendingBattle(gs, &pending)) return 0;
        const BattleSupportSides s = StrategicHooks().GetBattleSupport(gs, pending.map);
        flags = SupportFlagsOfSides(s.mortar, s.air, s.artillery);
        defending = StrategicHooks().GetDefendingSide(gs, pending.map);
    }
    const int count = gs->campaign.battleGroups.Count();
    // Map and group numbers are checked here because they index the per-map tables and the group
    // list from now on.
    if (pending.map < 0 || pending.map >= kMapSlots || pending.group[0] < 0 || pending.group[0] >= count ||
        pending.group[1] < 0 || pending.group[1] >= count)
        return 0;
    if (!LoadBattleMapAndTimers(gs, pending.map, flags, defending)) return 0;

    for (int side = 0; side < 2; ++side) {
        // A failure here or at the map load below returns 0 with part of the battle's values
        // already set; the caller must not begin that battle.
        if (!gs->campaign.battleGroups.SetBattleBG(side, pending.group[side])) return 0;
        gs->battle.battleValues[side] = pending.group[side];
        gs->battleFlagA[side] = 1;
        gs->endRequest[side] = 0;
    }
    gs->battleStatus = 0;
    gs->battleResult = 0;
    gs->battleFlagB = 0;
    gs->battleValue = 0;
    // The units' state keeps its own copy of the defender, taken after LoadBattleMapAndTimers has
    // set it.
    CurrentBattleUnits().battle.firstSide = gs->battle.firstSide;
    // Stays set through the beginning of the battle; BeginBattleSimulation clears it as its last
    // step.
    SetFirstCallFlag(true);
    SetPreBattleFlag(true);

    const int map = pending.map;
    // The map has to be loaded before the entry zones are chosen, since that choice uses the
    // loaded map's width and height.
    if (LoadBattleMap(gMaps.names[map]) != 1) return 0;
    // The cells and their sight cache from beside the tile file the file
    // layer found. Without a cache the cells stay without sight sets and the
    // battle goes on: the analysis is made once, inside this call.
    std::string file;
    GetMapFilePath(gMaps.names[map], &file);
    InitBattleMapAnalysis(gs, file.c_str());
    ResetFireTable();
    ResetMapDamageTable();
    ClearVictoryLocations();
    CampaignBattleSetup& record = Setup().entry;
    ChooseEntryZones(gs, &record);

    // The battle works on a copy of the map's control grid. It must be filled before
    // StartBattleControl, whose hook checks this copy for cells of both sides.
    std::memcpy(gs->campaign.params.battleGrid, gs->campaign.controlGrid[map], kControlGridBytes);
    BattleControlStartHooks hooks;
    hooks.checkSideCells = CheckSideCells;
    StartBattleControl(*gs, record, hooks);
    if (!IsLesson(*gs)) StrategicHooks().PrepareBattleNode(gs);
    // Only the first group slot of each side feeds the entry points; any negative choice is passed
    // on as -1.
    const int zone0 = record.choices[0][0] >= 0 ? record.choices[0][0] : -1;
    const int zone1 = record.choices[1][0] >= 0 ? record.choices[1][0] : -1;
    ChooseEntryPoints(gs, zone0, zone1);
    return 1;
}

// --- beginning the battle ------------------------------------------------------------------

int CreateBattleUnits(GameState* gs) {
    // Both groups must exist before anything is reset. A result of 0 makes BeginBattleSimulation
    // give up with -1.
    const BGROUP_data_class* group[2] = {BattleGroupOf(*gs, 0), BattleGroupOf(*gs, 1)};
    if (group[0] == nullptr || group[1] == nullptr) return 0;
    int soldiers = 0, vehicles = 0;
    for (const auto* g : group) {
        soldiers += g->roster.SoldierCount();
        vehicles += g->roster.VehicleCount();
    }
    int air = 0;
    for (int side = 0; side < 2; ++side) air += gs->battle.support.b[side] > 0 ? 1 : 0;
    // The weapon table is sized for both sides and their aircraft together, before either side's
    // forces are built.
    ResetWeaponInstances(BattleWeaponTableSize(soldiers, vehicles, air));
    for (int side = 0; side < 2; ++side) {
        Roster roster;
        // The forces are built from a local roster filled from the group's, so the group is only
        // read here.
        roster.Assign(group[side]->roster);
        std::string why;
        const std::string name = "battle group " + std::to_string(gs->battle.battleValues[side]);
        const int result = BuildSideBattleForces(side, roster, group[side]->supplyA, gs->battle.support.b[side] > 0,
                                                 group[side]->fatigue, name, &why);
        // Only an outright refusal stops the battle; its reason goes to the map's diagnostic line.
        if (result == kBuildRefused) {
            CurrentBattleMap().hooks.diagnosticLine(why);
            return 0;
        }
        // The game state keeps the side's aircraft (255: none), which the
        // strikes and the arrival message find by this index.
        const int aircraft = CurrentBattleUnits().sides[side].airSupportVehicle;
        gs->battle.support.e[side] = static_cast<uint8_t>(aircraft >= 0 && aircraft < 255 ? aircraft : 255);
    }
    // Runs once both sides are built, when the links between teams, soldiers and vehicles can be
    // judged.
    ResetUnitsWithoutTeam();
    return 1;
}

// Clears able soldiers and typed vehicles that no valid team claims, and returns how many were
// cleared. Slots are overwritten in place, so the indexes of the other units stay right.
int ResetUnitsWithoutTeam() {
    int reset = 0;
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < SoldierCount(side); ++i) {
            BattleSoldier& s = SoldierAt(side, i);
            if (!IsSoldierAble(s)) continue;
            const BattleTeam* team = SoldierTeam(s);
            // A team whose type is -1 is an empty slot, so belonging to it counts as having no
            // team.
            if (team != nullptr && team->data.teamType != -1) continue;
            // The id and side are carried over because the record keeps its place in the side's
            // list; the type -1 marks it as unused.
            BattleSoldier cleared;  // not in play (health 4, no type, no team)
            cleared.id = s.id;
            cleared.side = s.side;
            cleared.data.soldierType = -1;
            s = cleared;
            ++reset;
        }
        for (BattleVehicle& v : CurrentBattleUnits().sides[side].vehicles) {
            if (v.data.vehicleType < 0) continue;
            const BattleTeam* owner = VehicleOwner(v);
            // The link must hold both ways: the vehicle names an owner, and that owner's vehicle
            // is this one. A one-sided link is cleared.
            if (owner != nullptr && TeamVehicleIndex(*owner) == v.index) continue;
            // The type is checked against the table size before it is used to look up the class.
            if (v.data.vehicleType < VehicleTypeCount() && VehicleTypeAt(v.data.vehicleType).vehicleClass == 6)
                continue;  // the side's aircraft belongs to no team
            BattleVehicle cleared;  // empty
            cleared.index = v.index;
            cleared.side = v.side;
            cleared.data.vehicleType = -1;
            v = cleared;
            ++reset;
        }
    }
    return reset;
}

void RandomMapDamage(GameState* gs) {
    if (gs == nullptr || IsLesson(*gs) || CurrentBattleUnits().battle.networkGame) return;
    const BattleMap& map = CurrentBattleMap();
    // With a width of 10 and a height of 8, c is 7 * 10 + 9 = 79, so the draws below reach tiles 0
    // to 78 and leave out the last tile.
    const int columns = map.width, rows = map.height;
    // Tiles 0..c-1 of the playable area; nothing to damage on a degenerate one.
    const int c = (rows - 1) * map.width + columns - 1;
    if (c <= 0) return;
    // Set-up draws come from a local generator seeded with the game's seed, so they do not advance
    // the game's own sequence; the vehicle type pick is the exception.
    SetupRandom rng(static_cast<uint32_t>(GetRandomSeed()));
    // That makes 72 tests, each passing on an odd draw. A failed test draws no tile or element, so
    // the number of draws varies with the results.
    for (int round = 0; round < 24; ++round)
        for (int kind = 1; kind <= 3; ++kind) {
            if ((rng.Next() & 1) == 0) continue;  // setup draw: the test
            const int tile = rng.Next() % c;      // setup draw: the tile
            const int element = rng.Next() % 16;  // setup draw: the element
            // A negative result is not counted, so damagedElements may be lower than the number of
            // tests passed.
            if (DamageMapElement(tile, element, kind, kind, 0, kind == 1, kind == 2, 0, 0, 0, 0, 0) >= 0)
                ++Setup().damagedElements;
        }
    int previous = -1;
    // Up to six wrecks. Here an odd draw skips the attempt, the opposite of the test above.
    for (int attempt = 0; attempt < 6; ++attempt) {
        if (rng.Next() & 1) continue;  // setup draw: the attempt
        // Each try makes its draws before any check, so a rejected spot uses as many set-up draws
        // as an accepted one. After 100 rejected tries the attempt ends without a wreck.
        for (int tries = 0; tries < 100; ++tries) {
            const int tile = rng.Next() % c;            // setup draw: the tile
            const int element = rng.Next() % 16;        // setup draw: the element
            const int type = PickRandomVehicleTypeOfSide(rng.Next() % 2);  // setup draw: the nation; draw: the type
            const int direction = rng.Next() % 8;       // setup draw: the heading
            // Only the tile of the latest wreck is barred, not those of earlier ones.
            if (type < 0 || tile == previous) continue;
            const MapTile& t = MapTileAt(tile);
            if (t.flags & kTileNoWreck) continue;
            const int id = t.elementId[element];
            // The range test protects the lookup in the element type table that follows.
            if (id == 6 || id == 7 || id < 0 || id >= static_cast<int>(map.elements.size())) continue;
            const MapElementType& et = MapElementTypeAt(id);
            if (et.flags & (8u | 64u | 4u | 128u)) continue;
            if (et.flags & kElemFlagNoWreck) continue;  // the second flags' 4
            // The call with 0 tests whether the footprint fits and the call with 1 puts it down,
            // so a wreck that does not fit leaves the map alone.
            if (PlaceWreckFootprint(tile, element, type, direction, 0, -1) == 0) continue;
            PlaceWreckFootprint(tile, element, type, direction, 1, -1);
            RecordWreck(tile, element, type, direction);
            previous = tile;
            break;
        }
    }
}

int ApplyCampaignMapChanges(GameState* gs) {
    if (gs == nullptr) return 0;
    const int map = gs->battle.mapIndex;
    if (map >= kMapSlots) return 0;
    StrategicHooks().ApplyBridgeToMap(map);
    const std::vector<MapChangeEntry>& log = gs->campaign.changeLog[map];
    // The stored count may exceed the entries really present, so the smaller of the two is used.
    const int count = std::min<int>(gs->campaign.changeCount[map], static_cast<int>(log.size()));
    const int vehicleTypes = VehicleTypeCount();
    int replayed = 0, wrecks = 0;
    // Walks from the end of the log, so when there are more wrecks than kMaxReplayedWrecks the
    // latest entries are the ones kept.
    for (int i = count - 1; i >= 0; --i) {
        const MapChangeEntry& e = log[static_cast<size_t>(i)];
        if (!e.IsWellFormed() || !IsMapChangeReplayable(e, vehicleTypes)) continue;
        const int tile = e.Tile(), element = e.Element();
        // Value1 holds a wreck's vehicle type and Value2 its heading; -1 means no wreck. Only
        // wrecks actually placed count towards the limit, and once it is reached, damage entries
        // are still replayed.
        if (e.Value1() != -1) {
            if (wrecks >= kMaxReplayedWrecks) continue;
            if (PlaceWreckFootprint(tile, element, e.Value1(), e.Value2(), 1, -1) == 0) continue;
            RecordWreck(tile, element, e.Value1(), e.Value2());
            ++wrecks;
            ++replayed;
        } else if (e.Value3() == -1) {
            int16_t& slot = MapTileAt(tile).elementId[element];
            // These four element ids must survive the replay: the id is saved, the damage applied,
            // the id put back, and the tile's derived data worked out again so that it matches the
            // restored element.
            const int16_t before = slot;
            DamageMapElement(tile, element, e.LowBits(), e.LowBits(), 0, e.Destroy(), e.Blast(), e.Crush(), 0, 0, 0, 0);
            if (before == 9 || before == 54 || before == 111 || before == 112) {
                slot = before;
                DeriveTileData(tile, true, false);
            }
            ++replayed;
        }
        // Fortification entries are placed with the fortifications.
    }
    return replayed;
}

void SetStaticTeamPosition(GameState* gs, BattleTeam& team) {
    // Cleared first, so each early return below leaves the team without a static position.
    team.staticPosition = 0;
    CommandTeam* command = team.commandTeam;
    if (command == nullptr) return;
    const BGROUP_data_class* group = BattleGroupOf(*gs, team.side);
    if (group == nullptr || !group->IsStatic()) return;
    // The cast relies on the IsStatic test above.
    const auto* st = static_cast<const BGROUP_static_data_class*>(group);
    const int32_t tile = st->StrengthLineValue(team.data.slot);
    if (tile < 0 || !IsTileOnMap(tile)) return;  // a tile off the map is ignored
    // PlaceDeployedTeam tries the command team's position first, which is how this tile becomes
    // the team's place.
    command->position.SetTile(tile, 5, nullptr);
    team.staticPosition = 1;
}

void CreateCommandTeamsAndDeploy(GameState* gs) {
    const int map = gs->battle.mapIndex;
    // Zones worth 0 or less make no victory location. A map without an owner table gives its
    // locations the holder 255.
    for (int z = 0; z < kMapZones; ++z) {
        const MapZone& zone = gs->battle.zones[z];
        if (zone.value <= 0) continue;
        const uint8_t holder = map < kMapSlots && gs->campaign.zoneOwner[map] ? (*gs->campaign.zoneOwner[map])[z] : 255;
        AddVictoryLocation(holder, zone.column, zone.row, zone.value);
    }
    UnitsBattleState& ub = CurrentBattleUnits().battle;
    if (gAIBoth) ub.computerSide[0] = ub.computerSide[1] = true;
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < TeamsInUse(side); ++i) {
            BattleTeam& t = TeamAt(side, i);
            if (t.data.teamType == -1) continue;
            const TeamTypeRecord& type = TeamTypeAt(side, t.data.teamType);
            BattleVehicle* v = TeamVehicle(t);
            // The team type calls for a vehicle (first variant 0 or more) but the team has none,
            // so it is dissolved rather than deployed without it.
            if (v == nullptr && type.variant[0] >= 0) {
                DissolveTeam(t);
                continue;
            }
            if (t.status != 0 && t.status != 1) continue;
            const bool vehicleTeam = v != nullptr && (t.teamClass == 1 || t.teamClass == 2 ||
                                                      (t.teamClass >= 13 && t.teamClass <= 38));
            if (vehicleTeam) AssignVehicleCrew(t);
            CommandTeam* c = CreateCommandTeam(t.data.name, side, nullptr, &t, 1, type.commandClass, 0);
            // A team that ends up without a command team is dissolved in the second loop, because
            // PlaceDeployedTeam refuses it.
            if (c == nullptr) continue;
            if (vehicleTeam)
                if (const VehicleTypeRecord* vt = VehicleTypeOf(*v)) OrderServices().SetTeamMoveRate(t, vt->speed);
            // Taken once and used for both the maximum and the current strength, so every command
            // team created here starts at full strength.
            const int full = GetTeamStrength(t, true), plain = GetTeamStrength(t, false);
            SetCommandTeamStrengthMax(c, full, plain);
            SetCommandTeamStrength(c, full, plain);
            SetCommandTeamMorale(c, t.teamMorale);
            SetCommandTeamFirepower(c, t.firepower);
            SetCommandTeamMemberCount(c, t.memberCount);
            if (gAIBoth) {
                SetCommandTeamController(c, 0);
                SetCommandTeamReporting(c, 0);
            }
            SetStaticTeamPosition(gs, t);
            YieldBattleFrame();
        }
    // The command layer starts: the commander's start and its deployment
    // give the command teams their positions (the least form places the
    // teams in their entry rectangles itself).
    SimOrders().StartCommandLayer(gs);
    // A second loop is needed because positions exist only after the command layer has started.
    // Teams that find no place are dissolved.
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < TeamsInUse(side); ++i) {
            BattleTeam& t = TeamAt(side, i);
            if (t.data.teamType == -1 || (t.status != 0 && t.status != 1)) continue;
            if (!PlaceDeployedTeam(t)) {
                DissolveTeam(t);
                continue;
            }
            ComputeTeamFirepowerByRange(t, 0, t.firepowerBySoldiers);
            ComputeTeamFirepowerByRange(t, 1, t.firepowerByArmour);
            YieldBattleFrame();
        }
    // The marks serve the placement above only; cleared here, they make IsPlacedAtCommandStart
    // answer false from now on.
    Setup().placedAtStart[0].clear();
    Setup().placedAtStart[1].clear();
}

void MarkPlacedAtCommandStart(const BattleTeam& team) {
    if ((team.side != 0 && team.side != 1) || team.id < 0) return;
    std::vector<uint8_t>& marks = Setup().placedAtStart[team.side];
    // The list grows when needed: marking id 3 in an empty list makes four entries, the first
    // three 0.
    if (marks.size() <= static_cast<size_t>(team.id)) marks.resize(static_cast<size_t>(team.id) + 1, 0);
    marks[static_cast<size_t>(team.id)] = 1;
}

bool IsPlacedAtCommandStart(const BattleTeam& team) {
    if ((team.side != 0 && team.side != 1) || team.id < 0) return false;
    const std::vector<uint8_t>& marks = Setup().placedAtStart[team.side];
    // An id beyond the end of the list was never marked, so it reads as not placed.
    return static_cast<size_t>(team.id) < marks.size() && marks[static_cast<size_t>(team.id)] != 0;
}

bool PlaceDeployedTeam(BattleTeam& t) {
    CommandTeam* c = t.commandTeam;
    if (c == nullptr) return false;
    // If the team has a position on the map but cannot be placed there, it goes on to the cell
    // search; the mark is looked at only when there is no such position.
    if (IsTileOnMap(c->position.tileIndex)) {
        if (PlaceTeamAt(&t, c->position.tileIndex, 5, false) > 0) return true;
    } else if (IsPlacedAtCommandStart(t)) {
        // No position, but the least command layer's start stood the team on
        // the map itself: it keeps its place (a stand-in deriving from the
        // least form may have moved it). The commander's own start gives
        // every team a position instead.
        return true;
    }
    // Up to 6 cells for the team's own class, then 6 for class 1.
    for (int attempt = 0; attempt < 12; ++attempt) {
        const int cls = attempt < 6 ? c->commandClass : 1;
        MapPosition cell;
        if (!SimOrders().FindBestCellForTeam(c, cls, t.side, false, 2, &cell)) continue;
        if (IsTileOnMap(cell.tileIndex) && PlaceTeamAt(&t, cell.tileIndex, 5, false) > 0) return true;
    }
    return false;
}

void StartBattleTimers(GameState* gs) {
    CurrentBattleUnits().battle.clock = 0;
    YieldBattleFrame();
    CreateCommandTeamsAndDeploy(gs);
}

// The thresholds are truncated, not rounded: a baseline of 101 gives a half of 50 and a third of
// 33.
void SetStartingMoraleBaselines(GameState* gs) {
    if (gs == nullptr) return;
    BattleTickState& tick = CurrentBattleState().tick;
    for (int side = 0; side < 2; ++side) {
        const int baseline = CurrentBattleUnits().sides[side].moraleBaseline;
        gs->battle.startStrength[side] = static_cast<int16_t>(baseline);
        tick.moraleHalf[side] = static_cast<int16_t>(baseline * 0.5);
        tick.moraleThird[side] = static_cast<int16_t>(baseline * 0.33);
        const BGROUP_data_class* group = BattleGroupOf(*gs, side);
        // The group's strength is kept within 0 to 512; without a group the full 512 is used.
        const int strength = group != nullptr ? std::clamp<int>(group->strength, 0, 512) : 512;
        ApplySideMoraleLoss(side, strength, tick.moraleHalf[side]);
    }
}

int BeginBattleSimulation(GameState* gs) {
    if (gs == nullptr || CreateBattleUnits(gs) != 1) return -1;
    // The campaign's own records are passed, so the points from before the battle are replaced by
    // fresh sums for this map.
    ResetBattleStats(gs, &gs->campaign.statsA[0], &gs->campaign.statsA[1]);
    // The status pass's per-side marks (its rotations) start again; both start bytes set.
    CurrentBattleState().statusPass = StatusPassState{};
    gs->battleFlagA[0] = gs->battleFlagA[1] = 1;
    StatusPass(gs);
    BattleTick(gs, 0);  // the first call: the tick only initialises
    // Single battles get drawn damage, campaign battles the changes logged for the map.
    // RandomMapDamage itself leaves lessons and network games untouched.
    if (IsSingleBattle(*gs)) RandomMapDamage(gs);
    else ApplyCampaignMapChanges(gs);
    // Must come after both kinds of damage and before the teams are placed.
    ReleaseSetUpMapDamage();  // the set-up's damage becomes marks
    SetStartingMoraleBaselines(gs);
    StartBattleTimers(gs);
    // Reached only on success; after a failed start the flag stays set.
    SetFirstCallFlag(false);
    return 1;
}

// Disables some vehicles of poorly supplied groups, then sets up the defender's fortifications.
// Without a game state the supply level counts as 2, so nothing breaks down.
void StartOfBattleEvents(GameState* gs) {
    for (int side = 0; side < 2; ++side) {
        const BGROUP_data_class* group = gs != nullptr ? BattleGroupOf(*gs, side) : nullptr;
        const int level = group != nullptr ? group->supplyB : 2;
        for (int i = 0; i < TeamsInUse(side); ++i) {
            BattleTeam& t = TeamAt(side, i);
            if (t.data.teamType == -1 || t.status != 0) continue;
            // A narrower range than in CreateCommandTeamsAndDeploy: classes 13 to 21 with a
            // vehicle get a crew there but cannot break down here.
            const bool vehicleClass = t.teamClass == 1 || t.teamClass == 2 || (t.teamClass >= 22 && t.teamClass <= 38);
            BattleVehicle* v = TeamVehicle(t);
            if (!vehicleClass || v == nullptr) continue;
            bool breaks = false;
            // Level 0 breaks down on 0 to 5 out of ten (60%), level 1 on 0 to 2 (30%). Any other
            // level makes no draw.
            if (level == 0) breaks = GameRandom() % 10 < 6;       // draw: breakdown at supply level 0
            else if (level == 1) breaks = GameRandom() % 10 < 3;  // draw: breakdown at supply level 1
            if (!breaks) continue;
            v->damage |= kDamageImmobilised;
            OrderServices().SetTeamMoveRate(t, 0);
            // Read before the counter goes up, so only a side's first breakdown carries cue 46 and
            // later ones pass -1.
            const int cue = Setup().breakdowns[side] == 0 ? 46 : -1;
            ++Setup().breakdowns[side];
            TeamRadioMessage(t, BattleText{28781, {}}, 1, cue);
        }
    }
    SetUpBattleFortifications(gs);
}

void SetUpBattleFortifications(GameState* gs) {
    const int defending = gs != nullptr ? gs->battle.firstSide : -1;
    if (defending == 0 || defending == 1) {
        auto list = std::make_unique<FortificationList>(defending);
        // Ownership moves to the battle on the next line, so this plain pointer is what remains
        // for calling MoveTeamsIn once the list is installed.
        FortificationList* f = list.get();
        gs->battle.fortifications.reset(std::move(list));
        f->MoveTeamsIn();
    }
}

// Kind 0 with b = 3 gives 70, and kind 1 with a = 2 gives 237. Kind 2 with b = 3 gives 230 when a
// is set and 222 when it is 0. Unknown kinds give 0.
int FortificationPictureIndex(int kind, int a, int b) {
    switch (kind) {
        case 0: return 67 + b;
        case 1: return 235 + a;
        case 2: return a != 0 ? 227 + b : 219 + b;
        default: return 0;
    }
}

// Handles the log entries that ApplyCampaignMapChanges passes over, from the start of the log to
// its end, and returns how many were placed.
int PlaceMapFortifications(GameState* gs) {
    if (gs == nullptr || gs->battle.mapIndex >= kMapSlots) return 0;
    const std::vector<MapChangeEntry>& log = gs->campaign.changeLog[gs->battle.mapIndex];
    const int count = std::min<int>(gs->campaign.changeCount[gs->battle.mapIndex], static_cast<int>(log.size()));
    const int vehicleTypes = VehicleTypeCount();
    int placed = 0;
    for (int i = 0; i < count; ++i) {
        const MapChangeEntry& e = log[static_cast<size_t>(i)];
        // Fortification entries only (no vehicle type, kind 0..2), checked against the loaded map.
        if (e.Value1() != -1 || e.Value3() < kFoxhole || e.Value3() > kMGPit) continue;
        if (!e.IsWellFormed() || !IsMapChangeReplayable(e, vehicleTypes)) continue;
        // Made and let go at once: its dug elements and its picture stay.
        RecreateKnownFortification(e.Value3(), e.Tile(), e.Element(), e.Value2(), e.LowBits());
        ++placed;
    }
    return placed;
}

// Both records are cleared even when there is no game state; the points are worked out only when
// the state and both records are given.
void ResetBattleStats(GameState* gs, BattleStatsRecord* side0, BattleStatsRecord* side1) {
    if (side0 != nullptr) *side0 = BattleStatsRecord{};
    if (side1 != nullptr) *side1 = BattleStatsRecord{};
    if (gs == nullptr || side0 == nullptr || side1 == nullptr) return;
    // Scoring with "write" also sets the battle records' current points; the
    // records reset here take the sums below, the battle records keep theirs.
    const int32_t battleCurrent[2] = {gs->campaign.statsA[0].currentPoints, gs->campaign.statsA[1].currentPoints};
    int32_t points[2] = {0, 0};
    // 255 stands for "no map chosen"; otherwise only the battle's own map is scored.
    if (gs->battle.mapIndex == 255) {
        // A new game: every campaign map taking part, each with its own
        // zones (its battle data file); a map without one has no locations.
        for (int m = 0; m < std::min(gMaps.count, kMapSlots); ++m) {
            if (gs->scenario.mapOwner[m] == 255) continue;
            MapZone zones[kMapZones] = {};
            if (ReadMapBattleData(m, nullptr, nullptr, zones, nullptr, nullptr, nullptr) != 1) continue;
            int p0 = 0, p1 = 0;
            ScoreVictoryLocationsOfZones(gs, m, zones, true, &p0, &p1);
            points[0] += p0;
            points[1] += p1;
        }
        ComputeVictoryPoints(gs);
    } else if (gs->battle.mapIndex < kMapSlots) {
        ScoreVictoryLocations(gs, gs->battle.mapIndex, true, &points[0], &points[1]);
    }
    // Only side0 is compared, so callers pass either both campaign records or two others. With
    // others, the scoring above has overwritten the campaign's current points and they are put
    // back here.
    if (side0 != &gs->campaign.statsA[0]) {
        gs->campaign.statsA[0].currentPoints = battleCurrent[0];
        gs->campaign.statsA[1].currentPoints = battleCurrent[1];
    }
    // Start and current points begin equal, so a later difference between them shows what changed
    // during play.
    side0->currentPoints = side0->startPoints = points[0];
    side1->currentPoints = side1->startPoints = points[1];
}

// Without a game state or with a side outside 0..1 the answer is 0. ChooseNextBattle and
// BeginBattleSimulation both set the flags to 1.
int GetSideStartFlag(int side) {
    const GameState* gs = GameStateHolder::Current();
    if (gs == nullptr || (side != 0 && side != 1)) return 0;
    return gs->battleFlagA[side];
}

// Has to be set before the teams are deployed, because CreateCommandTeamsAndDeploy is where it
// takes effect.
void SetSetupAIBoth(bool on) { gAIBoth = on; }
bool SetupAIBoth() { return gAIBoth; }
