// The campaign's game-state tool, headless, on a game folder with the demo data.
//
//   campaign_tool scenarios <game folder>
//       Writes the demo scenarios (one single battle, one operation, one
//       campaign) into Data/Battles, Data/Ops and Data/Campaign, and a saved
//       game started from each into DemoSaves/ (the campaign's third map
//       starts contested: its west held by side 0, its east by side 1), the
//       operation's and campaign's saves again into DemoSavedGames/ (what a
//       player's first start copies), and a user scenario into
//       DemoUserScenarios/.
//   campaign_tool lessons <game folder>
//       Writes the boot-camp lesson tables (bootBGs.txt, bootFPs.txt,
//       bootUnitStructure.txt) and the missions "Lesson 1" .. "Lesson 5" into
//       Data/Bootcamp, and starts a game from each mission with the lesson
//       tables in place of the game's.
//   campaign_tool bigdata <game folder> <output folder>
//       Writes a copy of the game folder (without the demo maps) whose
//       strategic map is the big benchmark campaign: 64 maps in an 8 x 8
//       grid, each joined to its neighbours and diagonals (210 connections)
//       with an edge zone toward each, rear zones on each side's home row;
//       32 battle groups a side with their force pools; 25 days of six day
//       turns and a night turn; the scenario Data/Campaign/Big Campaign.
//   campaign_tool run <game folder> <scenario file> <turns> <save file> [seed]
//       `play` of the scenario with no orders and stub battles for at most
//       <turns> turns, then saves, loads the save back and prints the save
//       and load times, the save's size and whether the save written again
//       is identical. Exit code 0 when every check held.
//   campaign_tool play --data DIR (--scenario NAME | --save PATH) --seed N
//           [--battles stub|real] [--ai-both] [--orders FILE]
//           [--see-enemy none|local|both] [--max-turns N] [--time-limit N]
//           [--hash-every-turn] [--battle-hash-every N] [--save-every-turn DIR]
//           [--events] [--losses SECONDS]
//       Plays an operation or a campaign through the turn sequence of the
//       strategic screen and the debriefing (tools/campaign_tool/CampaignPlay.h):
//       a line per turn and per battle, the end's reason, score code and
//       victory points, the counts and the time. Exit code 0 at the
//       campaign's end, 2 at the --max-turns cap (default 200), 1 on an error.
//       With --losses N (real battles) each battle line ends with the local
//       side's losses in the battle's first N seconds (battle_tool run --losses).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "campaign_tool/CampaignPlay.h"
#include "battle_tool/SetupDump.h"
#include "common/ToolSetup.h"
#include "core/FileLayer.h"
#include "core/ResourceLibrary.h"
#include "frontend/GameSetup.h"
#include "rules/GameRandom.h"
#include "state/CampaignCalendar.h"
#include "app/LayerHooks.h"
#include "app/LoadGameData.h"
#include "battle/map/ControlCells.h"
#include "battle/map/MapFile.h"
#include "state/CampaignFileWriters.h"
#include "state/GameStateInvariants.h"
#include "state/SaveGame.h"
#include "strategic/StrategicMap.h"
#include "strategic/screens/EditorModel.h"
#include "platform/msgbox.h"
#include "platform/process.h"

namespace fs = std::filesystem;

namespace {
bool SetUpGame(const std::string& folder) { return SetUpToolGame(folder, "campaign_tool"); }

BGArrival Arrival(int32_t row, uint8_t map, int32_t turn, uint8_t entry = 0) {
    BGArrival a;
    a.bgIndex = row;
    a.map = map;
    a.turn = turn;
    a.entry = entry;
    return a;
}

struct DemoScenario {
    const char* folder;
    const char* file;
    int32_t kind;
    ScenarioData data;
    // The option block of the scenario's demo saved game. A scenario file
    // holds no options (a new game takes the set-up screen's); the demo
    // save is where the shipped battle carries its own end options and time
    // limit. Unset: the block a game state starts with.
    std::optional<GameOptionBlock> options;
    // Written through the scenario editor's model (see MakeScenarios).
    bool throughEditor = false;
};

void Describe(ScenarioData* sd, const char* name, const char* description, const char* allied, const char* axis) {
    std::snprintf(sd->header.name, sizeof sd->header.name, "%s", name);
    std::snprintf(sd->header.description, sizeof sd->header.description, "%s", description);
    std::snprintf(sd->briefing[0], sizeof sd->briefing[0], "%s", allied);
    std::snprintf(sd->briefing[1], sizeof sd->briefing[1], "%s", axis);
}

// A demo single battle's own options: the block the set-up screen gives a
// new player, with the end on morale and the time limit (minutes) ticked, so
// that the battle shipped with the game is decided within its limit.
GameOptionBlock DemoBattleOptions(int minutes) {
    GameOptionBlock o = DefaultSetupOptions(1);
    o.endMorale = 1;
    o.endTimer = 1;
    o.timerValue = minutes * 600;
    return o;
}

std::vector<DemoScenario> MakeDemoScenarios() {
    std::vector<DemoScenario> list(3);
    {
        DemoScenario& s = list[0];
        s.folder = "Data/Battles";
        s.file = "Village Skirmish";
        s.kind = 1;
        ScenarioData& d = s.data;
        Describe(&d, "Village Skirmish", "Two companies meet in the village", "Clear the village of the enemy.",
                 "Hold the village.");
        d.header.kind = 1;
        d.campaignMapCount = 1;
        d.supportFlags[0] = 1;
        d.supportFlags[1] = 1;
        // The village's own groups field one team of every kind a side.
        d.arrivals[0] = {Arrival(2, 0, 0)};
        d.arrivals[1] = {Arrival(3, 0, 0)};
        // Side 0's entry zone is the set-up's choice (West Road); side 1 enters at Mill Road in the
        // south-east (zone 6): at East Road, due east along the road, the start deployment stood each
        // side's tank and anti-tank gun in the other's sight through the gap in the woods.
        d.arrivals[0][0].entry = 255;
        d.arrivals[1][0].entry = 6;
        d.mapOwner[0] = 2;
        d.mapFlag[0] = 0;
        d.startTurn = 0;
        d.lastTurn = 0;
        s.options = DemoBattleOptions(60);
    }
    {
        DemoScenario& s = list[1];
        s.folder = "Data/Ops";
        s.file = "River Crossing";
        s.kind = 2;
        ScenarioData& d = s.data;
        Describe(&d, "River Crossing", "Two days to take the crossing", "Take the river crossing.",
                 "Keep the crossing.");
        d.header.kind = 2;
        d.campaignMapCount = 2;
        d.supportFlags[0] = 3;
        d.supportFlags[1] = 1;
        // Each side starts at rest (entry 255) on its own home: map 0 side 0's, map 1 side 1's. Side 0's
        // airborne troops (kind 4) arrive from outside (not a drop) on the Mixed map's west bank
        // on the first turn, in the edge zone toward the village (zone 6), one of the bridge's two zones:
        // holding it keeps the bridge's charge laid for the battle there (side 0 its holder), so that
        // battle offers side 0 the bridge demolition.
        d.arrivals[0] = {Arrival(0, 0, 0, 255), Arrival(14, 1, 0, 6)};
        d.arrivals[1] = {Arrival(1, 1, 0, 4)};
        d.mapOwner[0] = 0;
        d.mapFlag[0] = 0;
        d.mapOwner[1] = 1;
        d.mapFlag[1] = 1;
        d.startTurn = 0;
        d.lastTurn = CampaignTurnIndex(1, gCampaignRules.turnsPerDay - 1, 0);
        d.garrisons = 1;
    }
    {
        DemoScenario& s = list[2];
        s.folder = "Data/Campaign";
        s.file = "Hollow Crossing";
        s.kind = 3;
        s.throughEditor = true;
        ScenarioData& d = s.data;
        Describe(&d, GetStringRef(19461), "The whole front, three days", "Drive through to the forest.",
                 "Hold the line of the river.");
        d.header.kind = 3;
        d.campaignMapCount = 3;
        d.supportFlags[0] = 7;
        d.supportFlags[1] = 3;
        // Three groups a side: infantry (kind 0) and armour (kind 1) at rest on the side's home, and
        // airborne troops (kind 4) arriving from outside (entry 254) on turn 2. The editor's save
        // lists each side's first-slot groups before its second-slot ones: 0, 14, 12 and 1, 15, 13.
        d.arrivals[0] = {Arrival(0, 0, 0, 255), Arrival(12, 0, 0, 255), Arrival(14, 0, 2, 254)};
        d.arrivals[1] = {Arrival(1, 1, 0, 255), Arrival(13, 1, 0, 255), Arrival(15, 1, 2, 254)};
        // Homes: map 0 side 0's, map 1 side 1's, map 2 nobody's.
        const uint8_t owners[3] = {0, 1, 2};
        const uint8_t homes[3] = {0, 1, 255};
        for (int m = 0; m < 3; ++m) {
            d.mapOwner[m] = owners[m];
            d.mapFlag[m] = homes[m];
        }
        d.startTurn = 0;
        d.lastTurn = CampaignTurnCount() - 1;
        d.garrisons = 1;
        d.supplyLevel[1] = 2;
    }
    // A single battle on each of the other two maps: on the river crossing (60 x 60, the benchmark case)
    // the weir groups, about 60 soldiers a side (infantry, MGs, mortars, AT guns, tanks, half-tracks); in
    // the forest the village's groups. Both maps start contested: each side holds the cells round its
    // entry zone, which the set-up chooses (entry byte 255): the river crossing's two tracks in opposite
    // corners, the forest's west road and east fields. When one side held the whole map, the start
    // deployment stood the holder's guns and tanks at the edge of its ground, in sight of the other
    // side's entry across the open fields, and a player who pressed Start at once lost a tank, a gun
    // or his mortar team in the first seconds. Both allow 90 minutes.
    const struct {
        const char* file;
        const char* name;
        const char* description;
        uint8_t map;
        int32_t rows[2];
        int minutes;  // the demo save's time limit
    } more[] = {
        {"Weir Skirmish", "Weir Skirmish", "Two companies meet at the river", 1, {4, 5}, 90},
        {"Woodland Skirmish", "Woodland Skirmish", "Two companies meet in the woods", 2, {2, 3}, 90},
    };
    for (const auto& m : more) {
        DemoScenario& s = list.emplace_back();
        s.folder = "Data/Battles";
        s.file = m.file;
        s.kind = 1;
        ScenarioData& d = s.data;
        Describe(&d, m.name, m.description, "Drive the enemy off.", "Drive the enemy off.");
        d.header.kind = 1;
        d.campaignMapCount = 1;
        d.supportFlags[0] = 3;
        d.supportFlags[1] = 3;
        d.arrivals[0] = {Arrival(m.rows[0], m.map, 0)};
        d.arrivals[1] = {Arrival(m.rows[1], m.map, 0)};
        d.arrivals[0][0].entry = d.arrivals[1][0].entry = 255;
        d.mapOwner[m.map] = 2;
        d.mapFlag[m.map] = 0;
        d.startTurn = 0;
        d.lastTurn = 0;
        s.options = DemoBattleOptions(m.minutes);
    }
    // The AI's demo battles, kept out of the players' scenario lists in Data/Camp_Ops (battle_tool
    // finds them there): one battle group a side on one map, both entering at set-up.
    // An entry of 255 lets the set-up choose each side's entry zone; a zone index puts the side there.
    auto demoBattle = [&](const char* file, const char* name, const char* text, int group0, int group1, int map,
                          uint8_t entry0 = 255, uint8_t entry1 = 255) {
        DemoScenario& s = list.emplace_back();
        s.folder = "Data/Camp_Ops";
        s.file = file;
        s.kind = 1;
        ScenarioData& d = s.data;
        Describe(&d, name, text, "Move up.", "Hold your ground.");
        d.header.kind = 1;
        d.campaignMapCount = 1;
        d.supportFlags[0] = 3;
        d.supportFlags[1] = 3;
        d.arrivals[0] = {Arrival(group0, map, 0)};
        d.arrivals[1] = {Arrival(group1, map, 0)};
        d.arrivals[0][0].entry = entry0;
        d.arrivals[1][0].entry = entry1;
        d.mapOwner[map] = 2;
        d.mapFlag[map] = 0;
        d.startTurn = 0;
        d.lastTurn = 0;
    };
    // The soldier AI's: a six-man rifle squad of side 0 at the river crossing's west track, the
    // enemy's squad at the far east track.
    demoBattle("ai-bound", "ai-bound", "A rifle squad bounds forward, no enemy near", 6, 7, 1);
    // The crew AI's: a Sherman of side 0 whose route bends round the house block by the village's
    // crossroads, the enemy's anti-tank rocket team placed beyond it. Side 1 enters at Bridge East
    // (zone 4): the set-up's own choice, East Road on the map's east edge, would hold its cells far
    // from the village and turn its teams' facings and threat directions away from the tank.
    demoBattle("ai-tank", "ai-tank", "A tank drives round the village houses", 8, 9, 0, 255, 4);
    // The firefight: a rifle squad and a machine-gun team a side on the river crossing, side 0 entering
    // at Hill 102 (zone 2), side 1 at Village Road (zone 6) on the west edge: the start deployment puts
    // side 0 at the hill wood's south-west corner and side 1 west of it across the open fields.
    demoBattle("ai-firefight", "ai-firefight", "Two rifle squads with machine guns meet in the open", 10, 11, 1, 2,
               6);
    // Its demo save is the short battle decided within its limit: end on morale, 15 minutes.
    list.back().options = DemoBattleOptions(15);
    // Engineers at the minefield: the village's side 0 group on the river crossing (its engineers are
    // the side's one team type that clears mines) and a lone squad of side 1, each side's entry zone
    // the set-up's choice: the river crossing's two tracks in opposite corners, the squad far from the
    // minefield.
    demoBattle("mine-clearing", "mine-clearing", "Engineers clear a path through the minefield", 2, 7, 1);
    for (DemoScenario& s : list) RecomputeScenarioDays(&s.data);
    return list;
}

// Map m starts contested: its control grid in thirds of its cell columns
// (side 0 in the west, neutral, side 1 in the east), and its zones with a
// value held by the side of their third (the middle ones neutral).
bool SplitContestedMap(GameState* gs, int m) {
    std::string path;
    MapHeader header;
    if (!gs->campaign.zoneOwner[m] || !GetMapFilePath(gMaps.names[m], &path) || ReadMapHeader(path, &header) != 1)
        return false;
    const int columns = header.width / 3, rows = header.height / 3, third = columns / 3;
    auto sideOf = [&](int column) { return column < third ? 0 : column >= columns - third ? 1 : 2; };
    uint8_t* grid = gs->campaign.controlGrid[m];
    for (int c = 0; c < columns && c < kControlGridSide; ++c)
        for (int r = 0; r < rows && r < kControlGridSide; ++r) ControlGridByte(grid, c, r) = static_cast<uint8_t>(sideOf(c));
    MapZone zones[kMapZones];
    if (ReadMapBattleData(m, nullptr, nullptr, zones, nullptr, nullptr, nullptr) != 1) return false;
    for (int z = 0; z < kMapZones; ++z)
        if (zones[z].value > 0) (*gs->campaign.zoneOwner[m])[static_cast<size_t>(z)] = static_cast<uint8_t>(sideOf(zones[z].column));
    return true;
}

int MakeScenarios(const std::string& folder) {
    if (!SetUpGame(folder)) return 1;
    SetRandomSeed(1944);
    fs::create_directories("DemoSaves");
    for (DemoScenario& s : MakeDemoScenarios()) {
        if (!ScenarioHeader::IsValid(&s.data)) {
            std::fprintf(stderr, "campaign_tool: the demo scenario %s is not valid\n", s.file);
            return 1;
        }
        const std::string path = std::string(s.folder) + "/" + s.file;
        if (s.throughEditor) {
            // Made as the scenario editor makes it: the groups placed, then the save's steps
            // (kind, entry bytes, arrival order, the checks) and the write.
            EditorModel editor;
            editor.LoadRecord(s.data);
            int nodeError = -1;
            const EditorSaveResult r = editor.SaveRecordTo(path, &nodeError);
            if (r != EditorSaveResult::kSaved || editor.Record().header.kind != s.kind) {
                std::fprintf(stderr, "campaign_tool: the editor does not save %s (result %d, node error %d, kind %d)\n",
                             path.c_str(), static_cast<int>(r), nodeError, editor.Record().header.kind);
                return 1;
            }
        } else if (WriteScenarioFile(path.c_str(), &s.data) != 1) {
            std::fprintf(stderr, "campaign_tool: cannot write %s\n", path.c_str());
            return 1;
        }
        GameParams params;
        if (s.options) params.options = *s.options;
        if (StartNewGameIntoHolder(path.c_str(), s.kind, &params) != 1) return 1;
        if (s.kind == 3 && !SplitContestedMap(GameStateHolder::Current(), 2)) {
            std::fprintf(stderr, "campaign_tool: cannot split the third map of %s\n", s.file);
            return 1;
        }
        // The strategic map of the new game, as the set-up screen makes it, saved with it.
        if (StrategicMap* map = GetStrategicMap(); map && !map->NewCampaign(GameStateHolder::Current())) {
            std::fprintf(stderr, "campaign_tool: cannot build the strategic map of %s\n", s.file);
            return 1;
        }
        // Scenario and saved-game files are named as the player sees them, no extension.
        const std::string save = std::string("DemoSaves/") + s.file;
        if (SaveGame(GameStateHolder::Current(), save.c_str()) != 1) {
            std::fprintf(stderr, "campaign_tool: cannot save %s\n", save.c_str());
            return 1;
        }
        std::printf("%s and %s\n", path.c_str(), save.c_str());
    }
    // The operation and the campaign after their first end of turn, a battle due: side 0's first BG
    // ordered onto side 1's home (map 1), side 1's orders the computer's. Made from the start saves
    // with a seed of their own, so the saves above do not depend on them.
    for (const char* file : {"River Crossing", "Hollow Crossing"}) {
        const std::string start = std::string("DemoSaves/") + file;
        const std::string battle = start + " Battle";
        StrategicMap* map = GetStrategicMap();
        if (LoadGameIntoHolder(start.c_str(), true) != 1 || map == nullptr) {
            std::fprintf(stderr, "campaign_tool: cannot load %s\n", start.c_str());
            return 1;
        }
        SetRandomSeed(1945);
        map->BeginTurn();
        const StrategicNode* home = map->FindNodeOfMap(0);
        const int bg = home ? home->bg[0] : -1;
        if (bg == -1 || !map->OrderMove(bg, 1)) {
            std::fprintf(stderr, "campaign_tool: %s: side 0's first BG cannot move onto map 1\n", file);
            return 1;
        }
        map->EndTurn();
        if (map->PendingCount() == 0 || SaveGame(GameStateHolder::Current(), battle.c_str()) != 1) {
            std::fprintf(stderr, "campaign_tool: cannot save %s with a battle due\n", battle.c_str());
            return 1;
        }
        std::printf("%s\n", battle.c_str());
    }
    // The campaign at its first night turn (the second day's first turn): played from its start through
    // the strategic screen's turn sequence with no orders of side 0 and side 1's the computer's, each
    // battle settled as a stub; with seed 8 side 0 holds out to the third turn, the night's, whose kept
    // game file is taken. Its soldiers then hold the deed counts a few battles would have given them.
    {
        const char* night = "DemoSaves/Hollow Crossing Night";
        const fs::path keep = fs::temp_directory_path() / ("varnok-night-" + std::to_string(getpid()));
        campaignplay::PlayOptions o;
        o.data = fs::current_path().string();
        o.save = "DemoSaves/Hollow Crossing";
        o.seed = 8;
        o.maxTurns = 3;
        o.saveEveryTurn = keep.string();
        const campaignplay::PlayReport report = campaignplay::Play(
            o, [](const std::string&) {},
            [](const std::string& line) { std::fprintf(stderr, "campaign_tool: %s\n", line.c_str()); });
        StrategicMap* map = GetStrategicMap();
        const bool loaded = report.exitCode == 2 && map != nullptr &&
                            LoadGameIntoHolder((keep / "turn003.sav").string().c_str(), true) == 1;
        std::error_code ec;
        if (!loaded || !map->IsNightTurn()) {
            fs::remove_all(keep, ec);
            std::fprintf(stderr, "campaign_tool: the campaign's third turn played from its start is no night turn\n");
            return 1;
        }
        GameState* gs = GameStateHolder::Current();
        for (int i = 0; i < gs->campaign.battleGroups.Count(); ++i) {
            const Roster& roster = gs->campaign.battleGroups.At(i)->roster;
            for (int k = 0; k < roster.SoldierCount(); ++k) {
                uint8_t* c = roster.SoldierEntry(k)->battleCounters;
                c[0] = static_cast<uint8_t>(2 + 2 * (k % 3));
                c[1] = static_cast<uint8_t>(2 * (k % 2));
                c[2] = static_cast<uint8_t>(k % 4 == 0 ? 2 : 0);
                c[3] = static_cast<uint8_t>(k % 5 == 0 ? 4 : 0);
            }
        }
        fs::remove_all(keep, ec);
        if (SaveGame(gs, night) != 1) {
            std::fprintf(stderr, "campaign_tool: cannot save %s\n", night);
            return 1;
        }
        std::printf("%s\n", night);
    }
    // The saved games a player's first start copies into his Saved Games: only those the saved-game
    // list keeps (it deletes a single battle's save at first sight), and under names that no start of
    // a new operation or campaign proposes (a start proposes the scenario's own name, and would ask to
    // overwrite a save the player never made).
    fs::create_directories("DemoSavedGames");
    const struct {
        const char* from;
        const char* to;
    } shipped[] = {
        {"DemoSaves/River Crossing", "DemoSavedGames/River Crossing Start"},
        {"DemoSaves/Hollow Crossing", "DemoSavedGames/Hollow Crossing Start"},
        {"DemoSaves/River Crossing Battle", "DemoSavedGames/River Crossing Battle"},
        {"DemoSaves/Hollow Crossing Battle", "DemoSavedGames/Hollow Crossing Battle"},
    };
    for (const auto& f : shipped) {
        std::error_code ec;
        fs::copy_file(f.from, f.to, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            std::fprintf(stderr, "campaign_tool: cannot copy %s to %s\n", f.from, f.to);
            return 1;
        }
        std::printf("%s\n", f.to);
    }
    // A user scenario: the single battle under another name, side 0 with naval/artillery support as
    // well (its map, map 0, is a naval map of side 0: the battle gives side 0 its artillery).
    fs::create_directories("DemoUserScenarios");
    DemoScenario user = MakeDemoScenarios()[0];
    Describe(&user.data, "Hill Patrol", "A patrol meets the enemy on the hill", "Take the hill.", "Hold the hill.");
    user.data.supportFlags[0] |= 4;
    const char* userPath = "DemoUserScenarios/Hill Patrol";
    if (WriteScenarioFile(userPath, &user.data) != 1) {
        std::fprintf(stderr, "campaign_tool: cannot write %s\n", userPath);
        return 1;
    }
    std::printf("%s\n", userPath);
    GameStateHolder::Free();
    return 0;
}

void PrintLine(const std::string& line) { std::printf("%s\n", line.c_str()); }
void PrintError(const std::string& line) { std::fprintf(stderr, "campaign_tool: %s\n", line.c_str()); }

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// `run`: play with no orders and stub battles, then the closing check: the
// game saved, loaded back and written again byte for byte.
int RunCampaign(const std::string& folder, const std::string& scenario, int turns, const std::string& saveFile,
                int32_t seed) {
    // Paths given relative to where the tool was started.
    campaignplay::PlayOptions o;
    o.data = folder;
    o.scenario = fs::absolute(scenario).string();
    o.seed = seed;
    o.maxTurns = std::max(turns, 1);
    const std::string savePath = fs::absolute(saveFile).string();
    if (!SetUpGame(folder)) return 1;
    const campaignplay::PlayReport report = campaignplay::Play(o, PrintLine, PrintError);
    if (report.exitCode == 1) return 1;
    GameState* gs = GameStateHolder::Current();
    // Profiling only: the wall clock times the save and the load.
    auto start = std::chrono::steady_clock::now();
    if (SaveGame(gs, savePath.c_str()) != 1) {
        std::fprintf(stderr, "campaign_tool: cannot save %s\n", savePath.c_str());
        return 1;
    }
    const double saveMs = MillisecondsSince(start);
    start = std::chrono::steady_clock::now();
    if (LoadGameIntoHolder(savePath.c_str(), true) != 1) return 1;
    const double loadMs = MillisecondsSince(start);
    std::string again;
    if (!SerializeSaveGame(GameStateHolder::Current(), &again)) return 1;
    const auto size = fs::file_size(savePath);
    std::string first;
    FILE* f = std::fopen(savePath.c_str(), "rb");
    if (f) {
        char chunk[65536];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) first.append(chunk, n);
        std::fclose(f);
    }
    std::printf("save %.2f ms, load %.2f ms, %llu bytes, reloaded save %s\n", saveMs, loadMs,
                static_cast<unsigned long long>(size), first == again ? "identical" : "DIFFERS");
    GameStateHolder::Free();
    return first == again ? 0 : 1;
}

// `play`: see CampaignPlay.h. The closing line times the run (the only wall clock read).
int PlayCampaign(int argc, char** argv) {
    campaignplay::PlayOptions o;
    std::string why;
    if (!campaignplay::ParsePlayOptions(argc, argv, 2, &o, &why)) {
        std::fprintf(stderr, "campaign_tool: %s\n", why.c_str());
        return 1;
    }
    o.data = fs::absolute(o.data).string();
    // Paths relative to the game folder; a scenario name alone is looked up in the scenario folders.
    if (!o.scenario.empty() && o.scenario.find('/') == std::string::npos)
        o.scenario = setupdump::ResolveScenario(o.data, o.scenario);
    // The scenario files carry no extension: a name given with ".scn" that names no file is taken without it.
    const std::string suffix = ".scn";
    if (o.scenario.size() > suffix.size() && o.scenario.compare(o.scenario.size() - suffix.size(), suffix.size(), suffix) == 0 &&
        !fs::exists(fs::path(o.data) / o.scenario) && fs::exists(fs::path(o.data) / o.scenario.substr(0, o.scenario.size() - suffix.size())))
        o.scenario.resize(o.scenario.size() - suffix.size());
    if (!o.orders.empty()) o.orders = fs::absolute(o.orders).string();
    if (!o.saveEveryTurn.empty()) o.saveEveryTurn = fs::absolute(o.saveEveryTurn).string();
    if (!SetUpGame(o.data)) return 1;
    // The wall time by account: the game's strategic side, the real battles,
    // the runner's checks (CampaignPlay.h's TimeAccount).
    double accountMs[3] = {0, 0, 0};
    auto account = campaignplay::TimeAccount::kStrategic;
    auto since = std::chrono::steady_clock::now();
    o.enterAccount = [&](campaignplay::TimeAccount next) {
        accountMs[static_cast<int>(account)] += MillisecondsSince(since);
        since = std::chrono::steady_clock::now();
        account = next;
    };
    const auto start = since;
    const campaignplay::PlayReport report = campaignplay::Play(o, PrintLine, PrintError);
    o.enterAccount(campaignplay::TimeAccount::kStrategic);
    const double seconds = MillisecondsSince(start) / 1000.0;
    const double gameMs = accountMs[0] + accountMs[1];
    if (report.exitCode != 1)
        std::printf("time %.3f s, %.1f turns/s, %.1f reloads/s, battles %.3f s, strategic %.3f s, checks %.3f s, "
                    "strategic share %.2f %%\n",
                    seconds, seconds > 0 ? report.turns / seconds : 0.0, seconds > 0 ? report.reloads / seconds : 0.0,
                    accountMs[1] / 1000.0, accountMs[0] / 1000.0, accountMs[2] / 1000.0,
                    gameMs > 0 ? 100.0 * accountMs[0] / gameMs : 0.0);
    GameStateHolder::Free();
    return report.exitCode;
}

// --- the boot-camp lessons ---------------------------------------------------------------------------

// The lesson tables, made from the demo tables: side 0 fields one platoon of a rifle squad, an MG team,
// a mortar team and a Sherman (team types 0, 1, 2, 7), in that order, so that the scripts' team indexes
// 0..3 name them; side 1 a platoon of three rifle squads and an MG team (0, 0, 1, 0). No headquarters.
struct LessonTables {
    UnitStructureTable structures;
    ForcePoolTable pools;
    BGTable groups;
};

std::unique_ptr<UnitStructure> LessonTemplate(const char* name, int id, int side, int kind, int level,
                                              std::vector<int16_t> children, std::vector<int16_t> teams) {
    auto t = std::make_unique<UnitStructure>();
    std::snprintf(t->name, sizeof t->name, "%s", name);
    t->id = static_cast<int16_t>(id);
    t->side = static_cast<uint8_t>(side);
    t->nation = static_cast<uint8_t>(side);
    t->kind = kind;
    t->classId = 0;
    t->level = level;
    t->children = std::move(children);
    t->headTeamType = -1;
    t->teamTypes = std::move(teams);
    return t;
}

bool MakeLessonTables(LessonTables* out) {
    if (gForcePoolTable.Count() < 2 || gBGTable.Count() < 2) return false;
    auto& us = out->structures.templates;
    us.push_back(LessonTemplate("Boot Camp Company", 0, 0, 3, 3, {1}, {}));
    us.push_back(LessonTemplate("Boot Camp Platoon", 1, 0, 2, 2, {}, {0, 1, 2, 7}));
    us.push_back(LessonTemplate("Ausbildung Kompanie", 2, 1, 3, 3, {3}, {}));
    us.push_back(LessonTemplate("Ausbildung Zug", 3, 1, 2, 2, {}, {0, 0, 1, 0}));

    // The pools keep the demo's modifiers, rates and daily factors (of its pools 0 and 1).
    ForcePoolTable& fp = out->pools;
    fp.Clear();
    std::copy(std::begin(gForcePoolTable.difficultyModifiers), std::end(gForcePoolTable.difficultyModifiers),
              fp.difficultyModifiers);
    for (int side = 0; side < 2; ++side) {
        fp.repairRate[side] = gForcePoolTable.repairRate[side];
        fp.replacementRate[side] = gForcePoolTable.replacementRate[side];
        ForcePoolEntry e = gForcePoolTable.Entry(side);
        std::snprintf(e.name, sizeof e.name, "%s", side == 0 ? "Boot Camp" : "Ausbildung");
        e.id = static_cast<int16_t>(side);
        e.side = static_cast<uint8_t>(side);
        e.unitLines.assign(1, ForcePoolUnitLine{});
        std::snprintf(e.unitLines[0].name, sizeof e.unitLines[0].name, "%s", us[side * 2]->name);
        e.unitLines[0].templateNumber = static_cast<int16_t>(side * 2);
        e.changes.clear();
        fp.entries.push_back(e);
    }

    for (int side = 0; side < 2; ++side) {
        BGTableEntry e = *gBGTable.Entry(side);
        std::snprintf(e.name, sizeof e.name, "%s", side == 0 ? "Boot Camp" : "Ausbildung");
        std::snprintf(e.secondName, sizeof e.secondName, "%s", side == 0 ? "Recruits" : "Ausbilder");
        e.numberA = e.numberB = e.numberC = e.forcePool = static_cast<int16_t>(side);
        e.side = static_cast<uint8_t>(side);
        e.kind = 0;
        for (int8_t& v : e.values) v = 0;
        out->groups.entries.push_back(e);
    }
    return true;
}

template <typename Write>
bool WriteTableFile(const std::string& path, Write write) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        std::fprintf(stderr, "campaign_tool: cannot write %s\n", path.c_str());
        return false;
    }
    std::string error;
    const bool ok = write(f, &error);
    const bool closed = std::fclose(f) == 0;
    if (!ok || !closed) std::fprintf(stderr, "campaign_tool: %s: %s\n", path.c_str(), ok ? "write failed" : error.c_str());
    return ok && closed;
}

// The missions "Lesson 1" .. "Lesson 5" on the Village map (map 0): the lesson group of each side, both
// entering at set-up. The fourth lesson gives side 0 air support and a mortar (flags 1 and 2).
int MakeLessons(const std::string& folder) {
    if (!SetUpGame(folder)) return 1;
    SetRandomSeed(1944);
    LessonTables lesson;
    if (!MakeLessonTables(&lesson)) {
        std::fprintf(stderr, "campaign_tool: the demo tables are too small for the lesson tables\n");
        return 1;
    }
    const std::string dir = "Data/Bootcamp/";
    if (!WriteTableFile(dir + "bootUnitStructure.txt",
                        [&](FILE* f, std::string* e) { return WriteUnitStructures(f, lesson.structures, e); }) ||
        !WriteTableFile(dir + "bootFPs.txt",
                        [&](FILE* f, std::string* e) { return WriteForcePools(f, lesson.pools, gCampaignRules.days, e); }) ||
        !WriteTableFile(dir + "bootBGs.txt", [&](FILE* f, std::string* e) { return WriteBGTable(f, lesson.groups, e); }))
        return 1;

    // The lesson's tables stand in for the game's while the missions are checked and started, as they do
    // when a lesson starts.
    BGTable savedGroups = gBGTable;
    ForcePoolTable savedPools = gForcePoolTable;
    UnitStructureTable* savedStructures = gUnitStructureTable;
    gBGTable = lesson.groups;
    gForcePoolTable = lesson.pools;
    gUnitStructureTable = &lesson.structures;
    static const char* const kTexts[5][2] = {
        {"Selecting, scrolling and moving", "Select your rifle squad and move it."},
        {"Sneaking, hiding and defending", "Take cover and change an order."},
        {"Fire and smoke", "Fire on the enemy and screen him with smoke."},
        {"Mortars and aircraft", "Call in a barrage and an air strike."},
        {"Victory locations", "Take the West Road."},
    };
    int result = 0;
    for (int n = 0; n < 5 && result == 0; ++n) {
        ScenarioData sd;
        const std::string name = "Lesson " + std::to_string(n + 1);
        Describe(&sd, name.c_str(), kTexts[n][0], kTexts[n][1], "Wait for the recruits.");
        sd.header.kind = 1;
        sd.campaignMapCount = 1;
        sd.supportFlags[0] = n == 3 ? 3 : 0;
        sd.supportFlags[1] = 0;
        sd.arrivals[0] = {Arrival(0, 0, 0)};
        sd.arrivals[1] = {Arrival(1, 0, 0)};
        sd.arrivals[0][0].entry = sd.arrivals[1][0].entry = 255;
        sd.mapOwner[0] = 2;
        sd.mapFlag[0] = 0;
        sd.startTurn = 0;
        sd.lastTurn = 0;
        RecomputeScenarioDays(&sd);
        const std::string path = dir + name;
        GameParams params;
        if (!ScenarioHeader::IsValid(&sd)) {
            std::fprintf(stderr, "campaign_tool: the lesson mission %s is not valid\n", name.c_str());
            result = 1;
        } else if (WriteScenarioFile(path.c_str(), &sd) != 1) {
            std::fprintf(stderr, "campaign_tool: cannot write %s\n", path.c_str());
            result = 1;
        } else if (StartNewGameIntoHolder(path.c_str(), 1, &params) != 1) {
            std::fprintf(stderr, "campaign_tool: %s does not start\n", path.c_str());
            result = 1;
        } else {
            // The roster's team types in order (the scripts' team indexes).
            std::string types[2];
            const GameState* gs = GameStateHolder::Current();
            for (int i = 0; i < gs->campaign.battleGroups.Count(); ++i) {
                const BGROUP_data_class* g = gs->campaign.battleGroups.At(i);
                if (g->side > 1) continue;
                for (int t = 0; t < g->roster.TeamCount(); ++t) types[g->side] += " " + std::to_string(g->roster.TeamTypeId(t));
            }
            std::printf("%s: side 0 team types%s, side 1 team types%s\n", path.c_str(), types[0].c_str(), types[1].c_str());
        }
    }
    // The game state's forces point into the pool table: it goes first.
    GameStateHolder::Free();
    gBGTable = savedGroups;
    gForcePoolTable = savedPools;
    gUnitStructureTable = savedStructures;
    return result;
}

// --- the big campaign for the benchmarks ---------------------------------------------------------

// A file of the output folder written through one of the data writers.
template <typename Write>
bool WriteBigFile(const fs::path& path, Write write) {
    std::error_code ec;
    fs::remove(path, ec);  // never through a link into the source folder
    FILE* f = std::fopen(path.string().c_str(), "w");
    if (f == nullptr) {
        std::fprintf(stderr, "campaign_tool: cannot write %s\n", path.string().c_str());
        return false;
    }
    std::string error;
    const bool ok = write(f, &error);
    if (std::fclose(f) != 0 || !ok) {
        std::fprintf(stderr, "campaign_tool: %s: %s\n", path.string().c_str(), error.c_str());
        return false;
    }
    return true;
}

constexpr int kBigSide = 8;        // an 8 x 8 grid of maps
constexpr int kBigGroups = 32;     // battle groups a side
constexpr int kBigDays = 25;
constexpr int kBigTurnsPerDay = 6;

std::string Coords(int x, int y, int w = -1, int h = -1) {
    return w < 0 ? std::to_string(x) + "," + std::to_string(y)
                 : std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," + std::to_string(h);
}

// The demo campaign's rules over 25 days of six day turns and a night turn,
// without bridges, links or high ground; the demo's days repeat.
CampaignRules BigRules(const CampaignRules& demo) {
    CampaignRules r = demo;
    const int demoDays = std::max(1, demo.days), demoTurns = std::max(1, demo.turnsPerDay);
    r.days = kBigDays;
    r.turnsPerDay = r.strategicTurnsPerDay = kBigTurnsPerDay;
    for (int d = 0; d < kBigDays; ++d) {
        const int s = d % demoDays;
        r.dayWeather[d] = demo.dayWeather[s];
        for (int t = 0; t < kCampaignMaxTurnsPerDay; ++t) r.campaignScore[d][t] = demo.campaignScore[s][t % demoTurns];
        for (int side = 0; side < 2; ++side) {
            r.mortarSupport[side][d] = demo.mortarSupport[side][s];
            r.navalSupport[side][d] = demo.navalSupport[side][s];
            r.airSupport[side][d] = demo.airSupport[side][s];
            r.airResupply[side][d] = demo.airResupply[side][s];
            r.redirect[side][d] = demo.redirect[side][s];
            r.parachute[side][d] = demo.parachute[side][s];
            for (int l = 0; l < kDifficultyLevels; ++l) {
                r.mortarByDifficulty[side][l][d] = demo.mortarByDifficulty[side][l][s];
                r.navalByDifficulty[side][l][d] = demo.navalByDifficulty[side][l][s];
                r.airByDifficulty[side][l][d] = demo.airByDifficulty[side][l][s];
                r.airResupplyByDifficulty[side][l][d] = demo.airResupplyByDifficulty[side][l][s];
            }
        }
        r.nightTurn[d] = 1;
    }
    for (auto& b : r.bridges) StrategicBridgeInit(&b);
    r.conditionalLinkCount = 0;
    for (int i = 0; i < kMaxConditionalLinks; ++i) ConditionalMapLinkReset(&r.conditionalLinks[i]);
    for (auto& h : r.highGround) h = HighGroundEntry{};
    return r;
}

// Map m's battle data: an edge zone (value 50) toward every grid neighbour at
// the edge facing it, a rear zone on each side's home row, a town in the middle.
MapBattleData BigMapData(int m) {
    MapBattleData d;
    d.mapIndex = static_cast<uint8_t>(m);
    std::snprintf(d.mapCode, sizeof d.mapCode, "GRID%02d", m);
    d.text1 = "A map of the big benchmark campaign.";
    d.text2 = "Generated by campaign_tool bigdata.";
    const int row = m / kBigSide, column = m % kBigSide;
    int z = 0;
    auto zone = [&](const std::string& name, int value, int c, int r, int lead) {
        MapZone& out = d.zones[z++];
        std::snprintf(out.name, sizeof out.name, "%s", name.c_str());
        out.value = value;
        out.column = static_cast<uint8_t>(c);
        out.row = static_cast<uint8_t>(r);
        out.lastValue = static_cast<uint8_t>(lead);
    };
    for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc) {
            const int r = row + dr, c = column + dc;
            if ((dr == 0 && dc == 0) || r < 0 || c < 0 || r >= kBigSide || c >= kBigSide) continue;
            zone("To Grid" + std::to_string(r * kBigSide + c), 50, std::clamp(19 + 19 * dc, 0, 39),
                 std::clamp(19 + 19 * dr, 0, 39), r * kBigSide + c);
        }
    if (row == 0) zone("Rear", 50, 20, 0, 253);
    if (row == kBigSide - 1) zone("Rear", 50, 20, 39, 252);
    zone("Town", 200, 20, 20, 0);
    return d;
}

int MakeBigData(const std::string& gameArg, const std::string& outArg) {
    const fs::path game = fs::absolute(gameArg), out = fs::absolute(outArg);
    std::error_code ec;
    if (fs::equivalent(game, out, ec)) {
        std::fprintf(stderr, "campaign_tool: the output folder must not be the game folder\n");
        return 1;
    }
    // A copy of the game folder, without the demo maps (tile files are not needed).
    fs::create_directories(out);
    for (auto it = fs::recursive_directory_iterator(game); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path rel = fs::relative(it->path(), game);
        if (*rel.begin() == "Maps") {
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        if (it->is_directory()) fs::create_directories(out / rel);
        else if (it->is_regular_file()) fs::copy_file(it->path(), out / rel, fs::copy_options::overwrite_existing);
    }
    fs::create_directories(out / "Maps");
    if (!SetUpGame(game.string())) return 1;

    // Campaign.txt.
    const CampaignRules rules = BigRules(gCampaignRules);
    if (!WriteBigFile(out / "Data/Base/Campaign.txt",
                      [&](FILE* f, std::string* e) { return WriteCampaignRules(f, rules, e); }))
        return 1;

    // StratMap.txt: the grid, each map joined to its neighbours and diagonals.
    MapTable maps;
    ResetMapTable(&maps);
    maps.count = kBigSide * kBigSide;
    StratMapLayout layout;
    layout.tintColours = gStratMapLayout.tintColours;
    layout.offsetCoords = gStratMapLayout.offsetCoords;
    layout.editorAlliedLayout = gStratMapLayout.editorAlliedLayout;
    for (int m = 0; m < maps.count; ++m) {
        const int row = m / kBigSide, column = m % kBigSide;
        std::snprintf(maps.names[m], sizeof maps.names[m], "Grid%02d", m);
        layout.displayNames.push_back("Sector " + std::string(1, static_cast<char>('A' + row)) + std::to_string(column + 1));
        layout.centreCoords.push_back(Coords(60 + column * 120, 60 + row * 90));
        layout.tileCoords.push_back(Coords(20 + column * 120, 25 + row * 90, 80, 70));
        layout.editorTileCoords.push_back(Coords(20 + column * 120, 25 + row * 90, 80, 70));
        layout.setupTileCoords.push_back(Coords(10 + column * 40, 10 + row * 40, 36, 36));
        layout.overviewCoords.push_back(Coords(20 + column * 30, 20 + row * 30));
        const int next[4][2] = {{0, 1}, {1, -1}, {1, 0}, {1, 1}};
        for (const auto& n : next) {
            const int r = row + n[0], c = column + n[1];
            if (r >= kBigSide || c < 0 || c >= kBigSide) continue;
            const int other = r * kBigSide + c;
            maps.connections[maps.connectionCount][0] = static_cast<uint8_t>(m);
            maps.connections[maps.connectionCount][1] = static_cast<uint8_t>(other);
            maps.connectionOf[m][other] = maps.connectionOf[other][m] = static_cast<int16_t>(maps.connectionCount);
            ++maps.connectionCount;
            const int x = 60 + (column + c) * 60, y = 60 + (row + r) * 45;
            layout.arrowCoords.push_back(Coords(x - 12, y - 12, 24, 24));
            layout.holderCoords.push_back(Coords(x - 6, y - 6, 12, 12));
        }
    }
    if (!WriteBigFile(out / "Maps/StratMap.txt",
                      [&](FILE* f, std::string* e) { return WriteStratMap(f, maps, layout, e); }))
        return 1;
    for (int m = 0; m < maps.count; ++m) {
        const MapBattleData d = BigMapData(m);
        if (!WriteBigFile(out / "Maps" / (std::string(maps.names[m]) + ".btd"),
                          [&](FILE* f, std::string* e) { return WriteMapBattleData(f, d, e); }))
            return 1;
    }

    // bgroups.txt and fpools.txt: 32 groups a side, each with its own pool
    // (the demo's first pool of its side); kinds 0, 1, 0, 4 in turn.
    BGTable groups;
    ForcePoolTable pools = gForcePoolTable;
    pools.Clear();
    for (int i = 0; i < 2 * kBigGroups; ++i) {
        const int side = i / kBigGroups;
        const BGTableEntry* demoRow = gBGTable.Entry(side);
        if (demoRow == nullptr) return 1;
        BGTableEntry e = *demoRow;
        std::snprintf(e.name, sizeof e.name, "%s %d", side == 0 ? "Task Force" : "Kampfgruppe", i);
        std::snprintf(e.secondName, sizeof e.secondName, "G%d", i);
        e.numberA = e.numberB = e.numberC = static_cast<int16_t>(i);
        e.side = static_cast<uint8_t>(side);
        e.forcePool = static_cast<int16_t>(i);
        static constexpr int16_t kKinds[4] = {0, 1, 0, 4};
        e.kind = kKinds[i % 4];
        groups.entries.push_back(e);
        ForcePoolEntry pool = gForcePoolTable.Entry(demoRow->forcePool);
        std::snprintf(pool.name, sizeof pool.name, "Pool %d", i);
        pool.id = static_cast<int16_t>(i);
        const int demoDays = std::max(1, gCampaignRules.days);
        for (int d = 0; d < kBigDays; ++d) {
            pool.factorA[d] = gForcePoolTable.Entry(demoRow->forcePool).factorA[d % demoDays];
            pool.factorB[d] = gForcePoolTable.Entry(demoRow->forcePool).factorB[d % demoDays];
        }
        pool.changes.clear();
        pools.entries.push_back(pool);
    }
    if (!WriteBigFile(out / "Data/Base/bgroups.txt", [&](FILE* f, std::string* e) { return WriteBGTable(f, groups, e); }) ||
        !WriteBigFile(out / "Data/Base/fpools.txt",
                      [&](FILE* f, std::string* e) { return WriteForcePools(f, pools, kBigDays, e); }))
        return 1;

    // The campaign: side 0 holds the four northern rows with its groups on
    // rows 0 and 1, side 1 the southern four with its groups on rows 6 and 7;
    // the home rows are 0 and 7. Every group starts at rest.
    DemoScenario big;
    big.folder = "Data/Campaign";
    big.file = "Big Campaign";
    big.kind = 3;
    ScenarioData& d = big.data;
    Describe(&d, "Big Campaign", "Sixty-four maps, twenty-five days", "Drive south.", "Drive north.");
    d.header.kind = 3;
    d.campaignMapCount = static_cast<uint8_t>(maps.count);
    d.supportFlags[0] = d.supportFlags[1] = 7;
    for (int i = 0; i < kBigGroups; ++i) {
        d.arrivals[0].push_back(Arrival(i, static_cast<uint8_t>(i / 2), 0, 255));
        d.arrivals[1].push_back(Arrival(kBigGroups + i, static_cast<uint8_t>(maps.count - 1 - i / 2), 0, 255));
    }
    for (int m = 0; m < maps.count; ++m) {
        const int row = m / kBigSide;
        d.mapOwner[m] = row < kBigSide / 2 ? 0 : 1;
        d.mapFlag[m] = row == 0 ? 0 : row == kBigSide - 1 ? 1 : 255;
    }
    d.startTurn = 0;
    d.lastTurn = kBigDays * (kBigTurnsPerDay + 1) - 1;
    d.garrisons = 0;
    // The scenario is checked against the big campaign's rules and groups.
    const CampaignRules demoRules = gCampaignRules;
    const BGTable demoGroups = gBGTable;
    gCampaignRules = rules;
    gBGTable = groups;
    ResetCampaignTurnCount();
    RecomputeScenarioDays(&d);
    const bool valid = ScenarioHeader::IsValid(&d);
    gCampaignRules = demoRules;
    gBGTable = demoGroups;
    ResetCampaignTurnCount();
    const std::string scenario = (out / big.folder / big.file).string();
    fs::create_directories(out / big.folder);
    fs::remove(scenario, ec);
    if (!valid || WriteScenarioFile(scenario.c_str(), &d) != 1) {
        std::fprintf(stderr, "campaign_tool: cannot write %s\n", scenario.c_str());
        return 1;
    }
    std::printf("%s: %d maps, %d connections, %d groups a side, %d days of %d turns, scenario %s\n",
                out.string().c_str(), maps.count, maps.connectionCount, kBigGroups, kBigDays, kBigTurnsPerDay + 1,
                scenario.c_str());
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "scenarios") == 0) return MakeScenarios(argv[2]);
    if (argc >= 3 && std::strcmp(argv[1], "lessons") == 0) return MakeLessons(argv[2]);
    if (argc >= 4 && std::strcmp(argv[1], "bigdata") == 0) return MakeBigData(argv[2], argv[3]);
    if (argc >= 2 && std::strcmp(argv[1], "play") == 0) return PlayCampaign(argc, argv);
    if (argc >= 6 && std::strcmp(argv[1], "run") == 0) {
        const std::string game = fs::absolute(argv[2]).string();
        return RunCampaign(game, argv[3], std::atoi(argv[4]), argv[5], argc > 6 ? std::atoi(argv[6]) : 1944);
    }
    std::fprintf(stderr,
                 "usage: campaign_tool scenarios <game folder>\n"
                 "       campaign_tool lessons <game folder>\n"
                 "       campaign_tool bigdata <game folder> <output folder>\n"
                 "       campaign_tool run <game folder> <scenario file> <turns> <save file> [seed]\n"
                 "       campaign_tool play --data DIR (--scenario NAME | --save PATH) --seed N [--battles stub|real]\n"
                 "                [--ai-both] [--orders FILE] [--see-enemy none|local|both] [--max-turns N]\n"
                 "                [--time-limit N] [--hash-every-turn] [--battle-hash-every N]\n"
                 "                [--save-every-turn DIR] [--events] [--losses SECONDS]\n");
    return 2;
}
