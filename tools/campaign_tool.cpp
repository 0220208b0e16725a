// The campaign's game-state tool, headless, on a game folder with the demo data.
//
//   campaign_tool scenarios <game folder>
//       Writes the demo scenarios (one single battle, one operation, one
//       campaign) into Data/Battles, Data/Ops and Data/Campaign, and a saved
//       game started from each into DemoSaves/ (the campaign's third map
//       starts contested: its west held by side 0, its east by side 1), and a user scenario into
//       DemoUserScenarios/.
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
#include <string>

#include "common/ToolSetup.h"
#include "core/FileLayer.h"
#include "core/ResourceLibrary.h"
#include "rules/GameRandom.h"
#include "campaign/state/CampaignCalendar.h"
#include "app/LayerHooks.h"
#include "app/LoadGameData.h"
#include "battle/map/ControlCells.h"
#include "battle/map/MapFile.h"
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
};

void Describe(ScenarioData* sd, const char* name, const char* description, const char* allied, const char* axis) {
    std::snprintf(sd->header.name, sizeof sd->header.name, "%s", name);
    std::snprintf(sd->header.description, sizeof sd->header.description, "%s", description);
    std::snprintf(sd->briefing[0], sizeof sd->briefing[0], "%s", allied);
    std::snprintf(sd->briefing[1], sizeof sd->briefing[1], "%s", axis);
}

std::vector<DemoScenario> MakeDemoScenarios() {
    std::vector<DemoScenario> list(3);
    {
        DemoScenario& s = list[0];
        s.folder = "Data/Battles";
        s.file = "Village Skirmish.scn";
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
    }
    {
        DemoScenario& s = list[1];
        s.folder = "Data/Ops";
        s.file = "River Crossing.scn";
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
        s.file = "Hollow Crossing.scn";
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
    } more[] = {
        {"Weir Skirmish.scn", "Weir Skirmish", "Two companies meet at the river", 1, {4, 5}},
        {"Woodland Skirmish.scn", "Woodland Skirmish", "Two companies meet at the forest edge", 2, {2, 3}},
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
    demoBattle("ai-bound.scn", "ai-bound", "A rifle squad bounds forward, no enemy near", 6, 7, 1);
    // The crew AI's: a Sherman of side 0 whose route bends round the house block by the village's
    // crossroads, the enemy's anti-tank rocket team placed beyond it.
    demoBattle("ai-tank.scn", "ai-tank", "A tank drives round the village houses", 8, 9, 0);
    // The firefight: a rifle squad and a machine-gun team a side on the river crossing, side 0 entering
    // at Hill 102 (zone 2), side 1 at West Track (zone 0): the start deployment puts side 0 at the hill
    // wood's south-west corner and side 1 by the west track, all four teams in clear sight of each other
    // across the open fields.
    demoBattle("ai-firefight.scn", "ai-firefight", "Two rifle squads with machine guns meet in the open", 10, 11, 1, 2,
               0);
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
        if (StartNewGameIntoHolder(path.c_str(), s.kind, &params) != 1) return 1;
        if (s.kind == 3 && !SplitContestedMap(GameStateHolder::Current(), 2)) {
            std::fprintf(stderr, "campaign_tool: cannot split the third map of %s\n", s.file);
            return 1;
        }
        std::string save = std::string("DemoSaves/") + s.file;
        save.replace(save.size() - 4, 4, ".sav");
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
    const char* userPath = "DemoUserScenarios/Hill Patrol.scn";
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
}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "scenarios") == 0) return MakeScenarios(argv[2]);
    if (argc >= 6 && std::strcmp(argv[1], "run") == 0) {
        const std::string game = fs::absolute(argv[2]).string();
        return RunCampaign(game, argv[3], std::atoi(argv[4]), argv[5], argc > 6 ? std::atoi(argv[6]) : 1944);
    }
    std::fprintf(stderr,
                 "usage: campaign_tool scenarios <game folder>\n"
                 "       campaign_tool run <game folder> <scenario file> <turns> <save file> [seed]\n");
    return 2;
}
