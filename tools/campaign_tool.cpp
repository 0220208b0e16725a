// The campaign's game-state tool, headless, on a game folder with the demo data.
//
//   campaign_tool scenarios <game folder>
//       Writes the demo scenarios (one single battle, one operation, one
//       campaign) into Data/Battles, Data/Ops and Data/Campaign, and a saved
//       game started from each into DemoSaves/ (the campaign's third map
//       starts contested: its west held by side 0, its east by side 1), and a user scenario into
//       DemoUserScenarios/.
//   campaign_tool lessons <game folder>
//       Writes the boot-camp lesson tables (bootBGs.txt, bootFPs.txt,
//       bootUnitStructure.txt) and the missions "Lesson 1" .. "Lesson 5" into
//       Data/Bootcamp, and starts a game from each mission with the lesson
//       tables in place of the game's.
//   campaign_tool run <game folder> <scenario file> <turns> <save file> [seed]
//       Starts a game from the scenario, advances the calendar turn by turn
//       (battle groups updated, resupplied and refitted; the strategic seam
//       chooses no battles), checks the game state's invariants after every
//       turn, saves, loads the save back and prints the save and load times
//       and the save's size. Exit code 0 when every check held.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "common/ToolSetup.h"
#include "core/FileLayer.h"
#include "core/ResourceLibrary.h"
#include "frontend/GameSetup.h"
#include "rules/GameRandom.h"
#include "campaign/state/CampaignCalendar.h"
#include "app/LayerHooks.h"
#include "app/LoadGameData.h"
#include "battle/map/ControlCells.h"
#include "battle/map/MapFile.h"
#include "campaign/state/CampaignFileWriters.h"
#include "campaign/state/GameStateInvariants.h"
#include "campaign/state/SaveGame.h"
#include "campaign/strategic/StrategicMap.h"
#include "platform/msgbox.h"
#include "platform/process.h"

namespace fs = std::filesystem;

namespace {
bool SetUpGame(const std::string& folder) { return SetUpToolGame(folder, "campaign_tool"); }

BGArrival Arrival(int32_t row, uint8_t map, int32_t turn) {
    BGArrival a;
    a.bgIndex = row;
    a.map = map;
    a.turn = turn;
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
        d.arrivals[0][0].entry = d.arrivals[1][0].entry = 255;  // entry zones chosen at set-up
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
        d.arrivals[0] = {Arrival(0, 0, 0)};
        d.arrivals[1] = {Arrival(1, 1, 0)};
        d.mapOwner[0] = 0;
        d.mapFlag[0] = 1;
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
        ScenarioData& d = s.data;
        Describe(&d, GetStringRef(19461), "The whole front, three days", "Drive through to the forest.",
                 "Hold the line of the river.");
        d.header.kind = 3;
        d.campaignMapCount = 3;
        d.supportFlags[0] = 7;
        d.supportFlags[1] = 3;
        d.arrivals[0] = {Arrival(0, 0, 0)};
        d.arrivals[1] = {Arrival(1, 1, 0)};
        const uint8_t owners[3] = {0, 1, 2};
        for (int m = 0; m < 3; ++m) {
            d.mapOwner[m] = owners[m];
            d.mapFlag[m] = 3;
        }
        d.startTurn = 0;
        d.lastTurn = CampaignTurnCount() - 1;
        d.garrisons = 1;
        d.supplyLevel[1] = 2;
    }
    // A single battle on each of the other two maps: on the river crossing (60 x 60, the benchmark case)
    // the weir groups, about 60 soldiers a side (infantry, MGs, mortars, AT guns, tanks, half-tracks); in
    // the forest the village's groups. The entry zones are chosen at set-up (entry byte 255).
    const struct {
        const char* file;
        const char* name;
        const char* description;
        uint8_t map;
        int32_t rows[2];
        int minutes;  // the demo save's time limit
    } more[] = {
        {"Weir Skirmish", "Weir Skirmish", "Two companies meet at the river", 1, {4, 5}, 60},
        {"Woodland Skirmish", "Woodland Skirmish", "Two companies meet at the forest edge", 2, {2, 3}, 60},
    };
    for (const auto& m : more) {
        DemoScenario& s = list.emplace_back();
        s.folder = "Data/Battles";
        s.file = m.file;
        s.kind = 1;
        ScenarioData& d = s.data;
        Describe(&d, m.name, m.description, "Drive the enemy off.", "Hold your ground.");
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
    // crossroads, the enemy's anti-tank rocket team placed beyond it.
    demoBattle("ai-tank", "ai-tank", "A tank drives round the village houses", 8, 9, 0);
    // The firefight: a rifle squad and a machine-gun team a side on the river crossing, side 0 entering
    // at Hill 102 (zone 2), side 1 at West Track (zone 0): the start deployment puts side 0 at the hill
    // wood's south-west corner and side 1 by the west track, all four teams in clear sight of each other
    // across the open fields.
    demoBattle("ai-firefight", "ai-firefight", "Two rifle squads with machine guns meet in the open", 10, 11, 1, 2,
               0);
    // Its demo save is the short battle decided within its limit: end on morale, 15 minutes.
    list.back().options = DemoBattleOptions(15);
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
        if (WriteScenarioFile(path.c_str(), &s.data) != 1) {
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
        // Scenario and saved-game files are named as the player sees them, no extension.
        const std::string save = std::string("DemoSaves/") + s.file;
        if (SaveGame(GameStateHolder::Current(), save.c_str()) != 1) {
            std::fprintf(stderr, "campaign_tool: cannot save %s\n", save.c_str());
            return 1;
        }
        std::printf("%s and %s\n", path.c_str(), save.c_str());
    }
    // A user scenario for the tests: the single battle under another name.
    fs::create_directories("DemoUserScenarios");
    DemoScenario user = MakeDemoScenarios()[0];
    Describe(&user.data, "Hill Patrol", "A patrol meets the enemy on the hill", "Take the hill.", "Hold the hill.");
    const char* userPath = "DemoUserScenarios/Hill Patrol";
    if (WriteScenarioFile(userPath, &user.data) != 1) {
        std::fprintf(stderr, "campaign_tool: cannot write %s\n", userPath);
        return 1;
    }
    std::printf("%s\n", userPath);
    GameStateHolder::Free();
    return 0;
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

int RunCampaign(const std::string& folder, const std::string& scenario, int turns, const std::string& saveFile,
                int32_t seed) {
    // Paths given relative to where the tool was started.
    const std::string scenarioPath = fs::absolute(scenario).string();
    const std::string savePath = fs::absolute(saveFile).string();
    if (!SetUpGame(folder)) return 1;
    SetRandomSeed(seed);
    ScenarioHeader header;
    if (ReadScenarioHeader(scenarioPath.c_str(), &header) != 1) {
        std::fprintf(stderr, "campaign_tool: %s is not a scenario\n", scenarioPath.c_str());
        return 1;
    }
    GameParams params;
    if (StartNewGameIntoHolder(scenarioPath.c_str(), header.kind, &params) != 1) return 1;
    GameState* gs = GameStateHolder::Current();
    std::string why;
    if (!CheckGameStateInvariants(*gs, &why)) {
        std::fprintf(stderr, "campaign_tool: after the start: %s\n", why.c_str());
        return 1;
    }
    for (int t = 1; t <= turns; ++t) {
        AdvanceCalendar(gs, 0);
        if (!CheckGameStateInvariants(*gs, &why)) {
            std::fprintf(stderr, "campaign_tool: after turn %d: %s\n", t, why.c_str());
            return 1;
        }
        int onMap = 0, teams = 0;
        for (int i = 0; i < gs->campaign.battleGroups.Count(); ++i) {
            const BGROUP_data_class* g = gs->campaign.battleGroups.At(i);
            if (!g->offMap) ++onMap;
            teams += g->roster.TeamCount();
        }
        std::printf("turn %2d: day %d turn %d weather %d, %d of %d groups on the map, %d teams in groups\n", t,
                    gs->campaign.params.daysElapsed, gs->campaign.params.turnOfDay, gs->campaign.weather, onMap,
                    gs->campaign.battleGroups.Count(), teams);
    }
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
}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "scenarios") == 0) return MakeScenarios(argv[2]);
    if (argc >= 3 && std::strcmp(argv[1], "lessons") == 0) return MakeLessons(argv[2]);
    if (argc >= 6 && std::strcmp(argv[1], "run") == 0) {
        const std::string game = fs::absolute(argv[2]).string();
        return RunCampaign(game, argv[3], std::atoi(argv[4]), argv[5], argc > 6 ? std::atoi(argv[6]) : 1944);
    }
    std::fprintf(stderr,
                 "usage: campaign_tool scenarios <game folder>\n"
                 "       campaign_tool lessons <game folder>\n"
                 "       campaign_tool run <game folder> <scenario file> <turns> <save file> [seed]\n");
    return 2;
}
