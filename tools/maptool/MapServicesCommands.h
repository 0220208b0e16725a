/*
 * Runs two scripted passes over the map code and prints the state they leave. RunControl and
 * RunDamage each take main's arguments, with options read from index 2 on, and share one path:
 * check the arguments, set up the game folder, find the map's index, seed the random numbers, then
 * let LoadBattleOnMap fill the battle state. From there the steps work on shared globals (the
 * current game state, the current battle map, the fire, damage and light tables), so the order of
 * calls decides what is printed. The small print helpers read those globals afresh at each call.
 * Exit codes are 2 for bad arguments, 1 for a failed load and 0 at the end.
 */
#pragma once
// The map-services subcommands of maptool, headless:
//
//   maptool control --data <game folder> --save <saved game> --map <name> --seed N
//                   [--setup B0,B1,...,B19] [--after STATUS] [--strength S0,S1]
//       Loads the saved game (a path relative to the game folder, or an
//       absolute one) and the map, runs the battle start's control steps
//       (fill or zone allocation with the set-up record, the cells' flags,
//       the victory locations, the entry points) and prints the battle grid,
//       the cells' side flags, the victory locations, the objective zones,
//       the entry directions and rectangles and the odds class. With --after:
//       the status code and the two sides' end strengths (default 90,30;
//       start strengths 100,100), the zone shares, the loss counts, the new
//       status, then two settlements and the map's new grid and zone holders.
//
//   maptool damage --data <game folder> --map <name> --seed N
//       Runs a fixed script of fires, night lights, map damage, the change
//       log past 2000 entries, a removal, and a save-and-load round trip of a
//       game state holding the log, and prints the tables and the log.
//
// Both print only values that follow from their inputs (golden files).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../common/ToolSetup.h"
#include "app/LayerHooks.h"
#include "app/LoadGameData.h"
#include "battle/map/BattleMap.h"
#include "battle/map/BattleSetupData.h"
#include "battle/map/CellAnalysis.h"
#include "battle/map/ControlAfterBattle.h"
#include "battle/map/ControlCells.h"
#include "battle/map/Fires.h"
#include "battle/map/LightSourceList.h"
#include "battle/map/MapControl.h"
#include "battle/map/MapDamage.h"
#include "battle/map/MapFile.h"
#include "battle/map/MapStateHash.h"
#include "battle/map/VictoryLocations.h"
#include "state/CampaignRules.h"
#include "state/GameState.h"
#include "state/SaveGame.h"
#include "strategic/StrategicMap.h"
#include "core/FileLayer.h"
#include "core/ResourceLibrary.h"
#include "core/StateHasher.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "rules/GameRandom.h"

namespace mapservices {

// The defaults carry meaning: `after` at -1 means the option was not given, since 0 is a valid
// status, and `hasSeed` exists because seed 1 alone cannot tell a missing option from a given one.
struct Options {
    std::string data, save, map;
    int32_t seed = 1;
    bool hasSeed = false;
    std::string setup;
    int after = -1;
    int strength[2] = {90, 30};
};

// Returns the exit code for bad arguments, so that a command can end with `return Usage()`.
inline int Usage() {
    std::fprintf(stderr,
                 "usage: maptool control --data <game folder> --save <saved game> --map <name> --seed N\n"
                 "                       [--setup B0,...,B19] [--after STATUS] [--strength S0,S1]\n"
                 "       maptool damage --data <game folder> --map <name> --seed N\n");
    return 2;
}

// Accepts a number only if it uses up the whole text, so "12x" and "" are refused. On failure *out
// keeps its old value, which lets a caller parse straight into a field holding a default.
inline bool ParseInt(const char* text, long lo, long hi, int* out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // strtol leaves `end` at `text` when it found no digits. A number too large for long comes
    // back clamped to the end of long's range, and the lo..hi test then refuses it where long is
    // wider than the limits.
    if (end == text || *end != '\0' || v < lo || v > hi) return false;
    *out = static_cast<int>(v);
    return true;
}

// Comma-separated integers, each inside lo..hi; exactly `count` of them.
inline bool ParseList(const std::string& text, int count, long lo, long hi, std::vector<int>* out) {
    // *out is emptied first and filled as items are read, so after a false return it may hold the
    // items before the bad one.
    out->clear();
    std::stringstream in(text);
    std::string item;
    // An empty item in the middle, as in "1,,2", reaches ParseInt as "" and fails the list. A
    // comma at the very end yields no further item, so "90,30," counts as two.
    while (std::getline(in, item, ',')) {
        int v = 0;
        if (!ParseInt(item.c_str(), lo, hi, &v)) return false;
        out->push_back(v);
    }
    return static_cast<int>(out->size()) == count;
}

inline bool ParseOptions(int argc, char** argv, Options* o) {
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        // Every option takes a value, so a name at the end of the line with nothing after it is an
        // error.
        if (i + 1 >= argc) return false;
        const char* v = argv[++i];
        if (a == "--data") o->data = v;
        else if (a == "--save") o->save = v;
        else if (a == "--map") o->map = v;
        else if (a == "--seed") {
            if (!ParseInt(v, INT32_MIN, INT32_MAX, &o->seed)) return false;
            o->hasSeed = true;
        } else if (a == "--setup") o->setup = v;
        else if (a == "--after") {
            // The status is later stored in one byte, hence 0..255.
            if (!ParseInt(v, 0, 255, &o->after)) return false;
        } else if (a == "--strength") {
            // Parsed into a temporary, so both defaults stay unless both new values are good. The
            // upper limit 32767 lets RunControl narrow them to int16_t without loss.
            std::vector<int> s;
            if (!ParseList(v, 2, 0, 32767, &s)) return false;
            o->strength[0] = s[0];
            o->strength[1] = s[1];
        } else {
            return false;
        }
    }
    // Just the options both commands need are required here; each command tests --save itself,
    // control demanding it and damage refusing it.
    return !o->data.empty() && !o->map.empty() && o->hasSeed;
}

// The game folder made current with its folders, resource file and data
// tables, as the game's start-up leaves them.
inline bool SetUpGame(const std::string& folder) {
    if (!SetUpToolGame(folder, "maptool")) return false;
    // A data error reported through this hook ends the process with status 1 on the spot, so code
    // that raises it does not get control back.
    CurrentBattleMap().hooks.fatalDataError = [](const std::string& text) {
        std::fprintf(stderr, "maptool: %s\n", text.c_str());
        std::exit(1);
    };
    return true;
}

// The match is exact, including letter case. -1 means no such map, and callers must test for it
// before using the result as an array index.
inline int MapIndexOf(const std::string& name) {
    for (int m = 0; m < gMaps.count; ++m)
        if (name == gMaps.names[m]) return m;
    return -1;
}

// Loads map m as the battle's: its zones into the battle description, its
// grid into the battle grid, the tiles (cells flagged from the grid), the
// cell analysis.
inline bool LoadBattleOnMap(GameState* gs, int m) {
    // One byte holds the index, so m must fit 0..255. HolderBytes later uses this field to pick
    // the zone holders.
    gs->battle.mapIndex = static_cast<uint8_t>(m);
    // Just the value and the zones are wanted; the null arguments stand for the outputs not asked
    // for. Success is exactly 1.
    if (ReadMapBattleData(m, &gs->battle.btdValue, nullptr, gs->battle.zones, nullptr, nullptr, nullptr) != 1) {
        std::fprintf(stderr, "maptool: no battle data for map %d\n", m);
        return false;
    }
    // The battle works on its own copy, so the campaign's grid for this map stays as it was until
    // something writes to it. RunControl prints the two separately.
    std::memcpy(gs->campaign.params.battleGrid, gs->campaign.controlGrid[m], kControlGridBytes);
    if (LoadBattleMap(gMaps.names[m]) != 1) return false;
    // The analysis storage is allocated before it is built, and both come after the map load
    // because they work on the map just loaded.
    AllocateCellAnalysis();
    BuildCellAnalysis();
    // Both commands start from empty tables. RunDamage relies on this when it counts its fires up
    // to kFireSlots.
    ResetFireTable();
    ResetMapDamageTable();
    ClearVictoryLocations();
    return true;
}

inline void PrintGrid(const char* title, const uint8_t* grid) {
    // A control cell covers 3 x 3 tiles. The division drops a remainder, so a map 40 tiles wide
    // prints 13 columns.
    const int columns = CurrentBattleMap().width / 3, rows = CurrentBattleMap().height / 3;
    std::printf("%s\n", title);
    for (int r = 0; r < rows; ++r) {
        std::printf("  ");
        for (int c = 0; c < columns; ++c) {
            const uint8_t g = ControlGridByte(grid, c, r);
            // Holder bytes 0, 1 and 2 print as their digit; any other value shows as '?' and keeps
            // the columns aligned.
            std::putchar(g <= 2 ? static_cast<char>('0' + g) : '?');
        }
        std::putchar('\n');
    }
}

inline void PrintFlags() {
    const int columns = CurrentBattleMap().width / 3, rows = CurrentBattleMap().height / 3;
    std::printf("cell side flags (0 side 0, 1 side 1, b both, . neither)\n");
    for (int r = 0; r < rows; ++r) {
        std::printf("  ");
        for (int c = 0; c < columns; ++c) {
            const ControlCell* cell = ControlCellAtCell(c, r);
            const bool a = cell->sideFlag[0] != 0, b = cell->sideFlag[1] != 0;
            // The test for both flags comes first, otherwise a shared cell would print as side
            // 0's.
            std::putchar(a && b ? 'b' : a ? '0' : b ? '1' : '.');
        }
        std::putchar('\n');
    }
}

// Gives one number per zone, separated by spaces. A map with no holder block gives "-" for each
// zone, so the line keeps its number of fields.
inline std::string HolderBytes(const GameState& gs) {
    std::string s;
    const auto& block = gs.campaign.zoneOwner[gs.battle.mapIndex];
    for (int z = 0; z < kMapZones; ++z) {
        if (z > 0) s += ' ';
        s += block ? std::to_string((*block)[static_cast<size_t>(z)]) : std::string("-");
    }
    return s;
}

// RunControl prints the record before and after the allocation in this one layout, so the two
// lines can be compared field by field.
inline void PrintSetup(const char* title, const CampaignBattleSetup& s) {
    std::printf("%s: counts %d %d, open %d %d, held %d %d %d %d, choices %d %d %d %d, extras %d %d %d %d\n", title,
                s.choiceCount[0], s.choiceCount[1], s.openFlag[0], s.openFlag[1], s.heldZones[0][0], s.heldZones[0][1],
                s.heldZones[1][0], s.heldZones[1][1], s.choices[0][0], s.choices[0][1], s.choices[1][0],
                s.choices[1][1], s.extras[0][0], s.extras[0][1], s.extras[1][0], s.extras[1][1]);
}

// Arguments are checked before the game folder is touched; the save is loaded before the map is
// looked up, because whether the map belongs to the game depends on the loaded state.
inline int RunControl(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, &o) || o.save.empty()) return Usage();
    CampaignBattleSetup setup;
    if (!o.setup.empty()) {
        std::vector<int> b;
        // The range takes a byte written either signed or unsigned: -1 and 255 both become 0xFF in
        // the cast below.
        if (!ParseList(o.setup, kCampaignBattleSetupBytes, -128, 255, &b)) return Usage();
        uint8_t bytes[kCampaignBattleSetupBytes];
        for (int i = 0; i < kCampaignBattleSetupBytes; ++i) bytes[i] = static_cast<uint8_t>(b[static_cast<size_t>(i)]);
        setup = CampaignBattleSetup::FromBytes(bytes, false);
    }
    if (!IsValidMapName(o.map)) return Usage();
    if (!SetUpGame(o.data)) return 1;
    if (LoadGameIntoHolder(o.save.c_str(), true) != 1) return 1;
    GameState* gs = GameStateHolder::Current();
    const int m = MapIndexOf(o.map);
    // The index test must come first, as it keeps -1 from being used on zoneOwner. A map without a
    // holder block counts as not part of this saved game.
    if (m < 0 || !gs->campaign.zoneOwner[m]) {
        std::fprintf(stderr, "maptool: %s is not a map of this game\n", o.map.c_str());
        return 1;
    }
    // Seeded after the save is loaded and before the map is, so random draws from here on start
    // from --seed whatever went before.
    SetRandomSeed(o.seed);
    if (!LoadBattleOnMap(gs, m)) return 1;
    const BattleMap& map = CurrentBattleMap();
    std::printf("map %s (%d) %dx%d tiles, %dx%d cells; save %s (kind %d, game kind %d); seed %d\n", o.map.c_str(), m,
                map.width, map.height, map.width / 3, map.height / 3, o.save.c_str(), gs->scenario.header.kind,
                gs->campaign.params.gameKind, o.seed);
    std::printf("zone holders before: %s; map owner %d\n", HolderBytes(*gs).c_str(), GetMapOwner(gs, m));
    PrintSetup("set-up record", setup);

    // The order matters for the output: the control step gets the set-up record first, then the
    // zones are registered as victory locations, then the entry points are chosen.
    StartBattleControl(*gs, setup);
    RegisterZoneVictoryLocations(*gs);
    ChooseEntryPoints(gs, -1, -1);
    PrintSetup("after allocation", setup);
    PrintGrid("battle grid (0 side 0, 1 side 1, 2 neutral)", gs->campaign.params.battleGrid);
    PrintFlags();
    std::printf("victory locations\n");
    // The walk starts with a null pointer and ends when one comes back.
    for (const VictoryLocation* v = NextVictoryLocation(nullptr); v != nullptr; v = NextVictoryLocation(v))
        std::printf("  %d: cell %d,%d value %d holder %d\n", v->index, v->position.cellColumn, v->position.cellRow,
                    v->value, v->holder);
    for (int z = 0; z < kMapZones; ++z) {
        const MapZone& zone = gs->battle.zones[z];
        // A zone of value 0 is left out of the print.
        if (zone.value != 0)
            std::printf("  zone %d %s: value %d cell %d,%d mark %d\n", z, zone.name, zone.value, zone.column, zone.row,
                        zone.lastValue);
    }
    std::printf("objective zones: side 0 %d, side 1 %d\n", gs->battle.objectiveZone[0], gs->battle.objectiveZone[1]);
    // entryRanges holds both sides' column ranges first and then both row ranges, so side 1 has
    // its columns at index 1 and its rows at index 3.
    for (int s = 0; s < 2; ++s)
        std::printf("entry side %d: direction %d, columns %d..%d, rows %d..%d\n", s, gCampaignRules.entryDirection[s],
                    gs->battle.entryRanges[s][0], gs->battle.entryRanges[s][1], gs->battle.entryRanges[2 + s][0],
                    gs->battle.entryRanges[2 + s][1]);
    std::printf("force ratio class %d\n", GetForceRatioClass(gs));

    if (o.after >= 0) {
        gs->battleStatus = static_cast<uint8_t>(o.after);
        // With both starts at 100 the end strengths read as percentages: the default 90,30 means
        // side 0 lost 10 and side 1 lost 70.
        gs->battle.startStrength[0] = gs->battle.startStrength[1] = 100;
        const int16_t current[2] = {static_cast<int16_t>(o.strength[0]), static_cast<int16_t>(o.strength[1])};
        std::printf("after the battle: status %d, strengths 100,100 -> %d,%d\n", o.after, current[0], current[1]);
        // A battle has its groups (each side's first here): the strategic
        // map's zone weights forbid every zone to a battle without one.
        BattleGroupList& groups = gs->campaign.battleGroups;
        // A negative entry means the side has no group in battle. Groups already set by the save
        // are kept.
        for (int s = 0; s < 2; ++s)
            if (groups.battleGroup[s] < 0) groups.battleGroup[s] = groups.FirstOfSide(static_cast<uint8_t>(s));
        // Runs after the status, the start strengths and the groups are set. The status is printed
        // again afterwards from the state, not from the option, so a change made here shows.
        ComputeZoneShares(gs, current);
        std::printf("zone shares: losses side 0 %d, side 1 %d; status %d\n", gs->battle.zoneLosses[0],
                    gs->battle.zoneLosses[1], gs->battleStatus);
        std::printf("zone holders after the shares: %s\n", HolderBytes(*gs).c_str());
        // Settled twice in a row with nothing printed between, so the flags, grid and holders
        // below show the result of both.
        UpdateControlAfterBattle(gs);
        UpdateControlAfterBattle(gs);
        PrintFlags();
        PrintGrid("map grid after the battle", gs->campaign.controlGrid[m]);
        std::printf("zone holders: %s; map owner %d\n", HolderBytes(*gs).c_str(), GetMapOwner(gs, m));
    }
    // Taken last, so with --after it covers the state after the settlements, and without it the
    // state at the battle's start.
    std::printf("map state hash %016llx\n", static_cast<unsigned long long>(BattleMapStateHash(gs)));
    return 0;
}

// --- damage ------------------------------------------------------------------------------

inline int FindTile(bool (*pred)(const MapTile&)) {
    const BattleMap& map = CurrentBattleMap();
    // Searches in index order, row by row from the top left, and gives -1 when no tile satisfies
    // the predicate.
    for (int t = 0; t < map.tileCount; ++t)
        if (pred(map.tiles[static_cast<size_t>(t)])) return t;
    return -1;
}

// The first tile element whose element id is `id` (-1, -1 when none).
inline void FindElement(int id, int* tile, int* element) {
    const BattleMap& map = CurrentBattleMap();
    // Lowest tile first, then lowest element within it, so the pick is the same on every run. Both
    // outputs are written whether or not the element is found.
    for (int t = 0; t < map.tileCount; ++t)
        for (int e = 0; e < 16; ++e)
            if (map.tiles[static_cast<size_t>(t)].elementId[e] == id) {
                *tile = t;
                *element = e;
                return;
            }
    *tile = *element = -1;
}

inline int CountLit() {
    int n = 0;
    for (const MapTile& t : CurrentBattleMap().tiles) n += (t.flags & kTileLit) != 0 ? 1 : 0;
    return n;
}

// The masked bits are added without a shift, which gives levels only while kTileFireMask sits at
// the low end of the flags. A fire spread over two tiles counts on both.
inline int FireLevelSum() {
    int n = 0;
    for (const MapTile& t : CurrentBattleMap().tiles) n += t.flags & kTileFireMask;
    return n;
}

// The slot must be valid, since the pointer is used at once. The north part is printed only for a
// fire that also holds a second tile.
inline void PrintFire(int slot) {
    const FireSlot* f = GetFireSlot(slot);
    std::printf("  fire %d: tile %d kind %d intensity %d/%d size %d fuel %d building %d time %d/%d levels %d", slot,
                f->tile, f->kind, f->intensity, f->startIntensity, f->size, f->fuelFlag, f->building, f->remaining,
                f->duration, f->ownLevel);
    if (f->northTile >= 0) std::printf(" north %d:%d", f->northTile, f->northLevel);
    std::printf("\n");
}

// `before` is the element id from before the request, while the second id is read from the tile
// now, so call this after the damage. A negative result means there is no damage slot to print.
inline void PrintDamage(const char* what, int result, int tile, int element, int before) {
    std::printf("%s: tile %d element %d id %d -> %d, result %d, count %d", what, tile, element, before,
                tile >= 0 ? MapTileAt(tile).elementId[element] : -1, result, MapDamageCount());
    if (const MapDamageSlot* s = result >= 0 ? GetMapDamageSlot(result) : nullptr)
        std::printf(", slot fire %d effect %d value %d", s->fire, s->effect, s->value);
    std::printf("\n");
}

// Hashes the count and then the raw bytes of the entries in log order, so length, order and
// content all enter the value.
inline uint64_t LogHash(const GameState& gs, int map) {
    StateHasher h;
    const int count = gs.campaign.changeCount[map];
    h.I32(count);
    for (int i = 0; i < count; ++i) {
        const MapChangeEntry& e = gs.campaign.changeLog[map][static_cast<size_t>(i)];
        for (uint8_t b : e.bytes) h.U8(b);
    }
    return h.Value();
}

// The hash covers the whole log, while the listing is cut to the entries that exist: asking for 3
// from 1997 prints two lines if the log holds 1999.
inline void PrintLog(const GameState& gs, int map, int first, int count) {
    const int n = gs.campaign.changeCount[map];
    std::printf("change log of map %d: %d entries, hash %016llx\n", map, n, static_cast<unsigned long long>(LogHash(gs, map)));
    for (int i = first; i < first + count && i < n; ++i) {
        const MapChangeEntry& e = gs.campaign.changeLog[map][static_cast<size_t>(i)];
        std::printf("  %d: tile %d element %d bits 0x%02x values %d %d %d\n", i, e.Tile(), e.Element(), e.Bits(),
                    e.Value1(), e.Value2(), e.Value3());
    }
}

inline int RunDamage(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, &o) || !o.save.empty()) return Usage();
    if (!IsValidMapName(o.map)) return Usage();
    if (!SetUpGame(o.data)) return 1;
    const int m = MapIndexOf(o.map);
    if (m < 0) {
        std::fprintf(stderr, "maptool: %s is not a map of this game\n", o.map.c_str());
        return 1;
    }
    // The holder takes ownership of the new state, and gs is a borrowed pointer that stays usable
    // while the holder keeps it.
    GameStateHolder::Adopt(std::make_unique<GameState>());
    GameState* gs = GameStateHolder::Current();
    gs->campaign.params.gameKind = 2;
    SetRandomSeed(o.seed);
    if (!LoadBattleOnMap(gs, m)) return 1;
    BattleMap& map = CurrentBattleMap();
    map.weatherCode = 6;
    std::printf("map %s (%d) %dx%d tiles; seed %d; night (weather 6)\n", o.map.c_str(), m, map.width, map.height, o.seed);

    // Fires.
    std::printf("-- fires\n");
    const int house = FindTile([](const MapTile& t) { return t.buildingCode != 0; });
    // One row below the open tile found, so the tile to the north is the one that passed the test.
    // With a map 40 wide and tile 5 found, the fire is on 45 and its north tile is 5.
    const int open = FindTile([](const MapTile& t) { return t.buildingCode == 0 && t.footMoveValue != 0; }) + map.width;
    const int building = StartFire(house, 3, 1, 4, 0, 1);
    std::printf("building fire on tile %d (building code %d, obstacle %d): slot %d, level %d, burning mark %d\n", house,
                MapTileAt(house).buildingCode, MapTileAt(house).obstacleValue, building,
                MapTileAt(house).flags & kTileFireMask, (MapTileAt(house).flags & kTileBuildingBurns) != 0);
    PrintFire(building);
    const int openSlot = StartFire(open, 11, 2, 3, 0, 0);
    std::printf("open fire on tile %d: slot %d (its flames drawn: kind %d), level %d, north level %d\n", open, openSlot,
                GetFireSlot(openSlot)->kind, MapTileAt(open).flags & kTileFireMask,
                MapTileAt(open - map.width).flags & kTileFireMask);
    PrintFire(openSlot);
    // Counts the building fire and the open fire already started above.
    int started = 2;
    // Fills the remaining slots, skipping the house, the open fire's tile and the one north of it,
    // so their levels come from the two fires being watched. The loop ends once every slot is
    // taken, so the map must have enough tiles that accept a fire.
    for (int t = 0; started < kFireSlots; ++t)
        if (t != house && t != open && t != open - map.width && StartFire(t, 8, 0, 1, 0, 0) >= 0) ++started;
    // With the table full, this request shows what StartFire returns and what level its tile has.
    const int refusedTile = map.tileCount - 1;
    const int refused = StartFire(refusedTile, 8, 0, 5, 0, 0);
    std::printf("%d fires burn, count %d; the next fire on tile %d: %d, its level %d\n", started, FireCount(),
                refusedTile, refused, MapTileAt(refusedTile).flags & kTileFireMask);
    std::printf("fire levels over the map: %d\n", FireLevelSum());
    // A slot with a negative tile is free. The test runs after the print, so the last line shows
    // the slot and the house tile just after the fire has gone out.
    for (int step = 1; GetFireSlot(building)->tile >= 0; ++step) {
        StepFireDown(building);
        std::printf("  building fire step %d: intensity %d, tile level %d, burning mark %d\n", step,
                    GetFireSlot(building)->intensity, MapTileAt(house).flags & kTileFireMask,
                    (MapTileAt(house).flags & kTileBuildingBurns) != 0);
    }
    PutOutFire(openSlot);
    std::printf("open fire put out: level %d, north level %d; fire levels over the map: %d\n",
                MapTileAt(open).flags & kTileFireMask, MapTileAt(open - map.width).flags & kTileFireMask,
                FireLevelSum());
    ResetFireTable();
    // The fire bits on the tiles are cleared here separately from the table. The mask leaves the
    // other flags alone, among them the lit mark that the next section counts.
    for (MapTile& t : map.tiles) t.flags &= static_cast<uint8_t>(~(kTileFireMask | kTileBuildingBurns));

    // Night lights.
    std::printf("-- night lights\n");
    LightSourceList& lights = CurrentLightSources();
    // The flicker gets the seed through its own call, so the printed sizes follow --seed. A
    // negative seed wraps: -1 becomes 4294967295.
    lights.SeedFlicker(static_cast<uint32_t>(o.seed));
    // A braced list is evaluated from left to right, so the lights are added in the order written
    // and the results line up with items 0 to 3.
    const int added[4] = {lights.Add(640, 640, 1, 100, 3, 2), lights.Add(800, 640, 1, 64, 1, 1),
                          lights.Add(960, 960, 1, 32, 1, 3), lights.Add(640, 900, 5, 40, 4, 1)};
    std::printf("added %d %d %d %d, count %d, tiles %zu %zu %zu %zu\n", added[0], added[1], added[2], added[3],
                lights.count, lights.items[0]->tiles.size(), lights.items[1]->tiles.size(),
                lights.items[2]->tiles.size(), lights.items[3]->tiles.size());
    for (int time = 1; time <= 6; ++time) {
        lights.Update(time);
        std::printf("  update %d: %d lights, lit tiles %d, sizes", time, lights.count, CountLit());
        // Bounded by the count as it stands after this update, not by the four lights added.
        for (int i = 0; i < lights.count; ++i) std::printf(" %d", lights.items[static_cast<size_t>(i)]->size);
        std::printf("\n");
    }
    // Counting lit tiles after the clear shows whether the lights took their marks off the map
    // with them.
    lights.Clear();
    std::printf("cleared: %d lights, lit tiles %d\n", lights.count, CountLit());

    // Map damage.
    std::printf("-- map damage\n");
    struct Request {
        const char* what;
        int id, fire, kind, destroy, blast, crush, burn, bridge;
    };
    // The rows fill the fields by position, so the order in Request must not change. The first row
    // reads id 37, fire -1, kind 0, destroy 1 and the rest 0.
    const Request requests[] = {
        {"rubble (house wall destroyed)", 37, -1, 0, 1, 0, 0, 0, 0},
        {"crush (hedge under a vehicle)", 10, -1, 0, 0, 0, 1, 0, 0},
        {"bridge blown", 224, -1, 0, 1, 0, 0, 0, 1},
        {"nothing changes (open ground crushed)", 1, -1, 0, 0, 0, 1, 0, 0},
        {"fire on grass (open ground does not burn)", 1, 2, 3, 0, 0, 0, 0, 0},
    };
    for (const Request& r : requests) {
        int tile = -1, element = -1;
        // Searched anew for each request because earlier damage may have replaced elements. The
        // two rows for id 1 hit the same element if the first leaves it unchanged.
        FindElement(r.id, &tile, &element);
        if (tile < 0) {
            // A map lacking the element is no error: the line says so and the script goes on, so
            // the output stays complete for maps of different content.
            std::printf("%s: no element %d on the map\n", r.what, r.id);
            continue;
        }
        const int result = DamageMapElement(tile, element, r.fire, r.kind, 1000, r.destroy, r.blast, r.crush, 0,
                                            r.burn, 1, r.bridge);
        PrintDamage(r.what, result, tile, element, r.id);
    }
    std::printf("fires after the damage: count %d\n", FireCount());
    PrintLog(*gs, m, 0, 5);

    // The change log past 2000 entries, and a removal.
    std::printf("-- change log\n");
    // Tile, element and value vary with i, so entries can be told apart: the last, i = 2002, has
    // element 2 (2002 = 125 x 16 + 2). These come on top of whatever the damage above logged.
    for (int i = 0; i < 2003; ++i) AppendMapChange(m, i % map.tileCount, i % 16, i, i % 2, 0, 0, -1, -1, -1, gs);
    PrintLog(*gs, m, 0, 2);
    // A copy, not a reference: the removal changes the log, and the tile and element are still
    // needed for the line after it.
    const MapChangeEntry first = gs->campaign.changeLog[m][0];
    RemoveMapChange(m, first.Tile(), first.Element(), gs);
    std::printf("removed tile %d element %d:\n", first.Tile(), first.Element());
    PrintLog(*gs, m, 0, 2);

    // A save-and-load round trip of the game state with the log.
    std::printf("-- save and load\n");
    std::string bytes;
    if (!SerializeSaveGame(gs, &bytes)) return 1;
    // The stream reads directly from the string's buffer, so `bytes` must stay alive and unchanged
    // until fclose.
    FILE* f = fmemopen(bytes.data(), bytes.size(), "rb");
    if (f == nullptr) return 1;
    // Loaded into a separate state, which leaves the original untouched for the comparison of the
    // two logs.
    GameState loaded;
    const int read = LoadGameFrom(&loaded, f, true);
    std::fclose(f);
    std::printf("saved %zu bytes, read back %d; logs equal %s\n", bytes.size(), read,
                LogHash(loaded, m) == LogHash(*gs, m) ? "yes" : "NO");
    PrintLog(loaded, m, 1997, 3);
    std::printf("map state hash %016llx\n", static_cast<unsigned long long>(BattleMapStateHash(gs)));
    return 0;
}

}  // namespace mapservices
