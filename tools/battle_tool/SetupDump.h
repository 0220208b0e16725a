/*
 * Run takes the command line through to a prepared battle, and PrintSetup and PrintCommanderSetup
 * then write its state to stdout as plain text. Apart from the GameState handed to PrintSetup, the
 * printers take what they show from global accessors such as CurrentBattleState and TeamAt, so
 * they must follow preparation. Usage and error text goes to stderr, which keeps stdout for the
 * dump. The clock, the computer-side setting and the order hooks are shared settings that Run
 * changes before the battle is chosen and resets after printing.
 */
#pragma once
// battle_tool setup --data DIR (--scenario NAME | --save PATH) --seed N --dump-setup [--ai-both | --script FILE]
//   Starts the game, chooses the battle and sets it up as a battle start does
//   (support, entry zones, map control, units, map damage, deployment, the
//   first pass's breakdowns and fortifications), then prints the set-up in
//   index order. The text follows from the inputs alone. With --script the
//   script's placements (its clock-0 "place" entries) stand in for the
//   deployment, as in `run --script`.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "../common/ToolSetup.h"
#include "SessionRun.h"
#include "battle/ai/orders/BattleAIRecords.h"
#include "battle/ai/command/SectorEvaluation.h"
#include "battle/ai/command/SectorGrid.h"
#include "battle/map/BattleMap.h"
#include "battle/map/ControlCells.h"
#include "battle/map/MapDamage.h"
#include "battle/sim/BattleSession.h"
#include "battle/sim/BattleSetup.h"
#include "battle/sim/BattleState.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/CommandTeams.h"
#include "state/CampaignRules.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "platform/clock.h"
#include "rules/GameRandom.h"

namespace setupdump {

// Gives back 1 so that a caller can print the text and leave with a failure code in a single
// return statement.
inline int Usage() {
    std::fprintf(stderr,
                 "usage: battle_tool setup --data DIR (--scenario NAME | --save PATH) --seed N --dump-setup\n"
                 "           [--ai-both | --script FILE]\n");
    return 1;
}

// A scenario name without a folder is looked up in the scenario folders.
inline std::string ResolveScenario(const std::string& data, const std::string& name) {
    if (name.find('/') != std::string::npos) return name;
    // The folder order decides between files of the same name: one present in both Data/Ops and
    // Data/Campaign resolves to Data/Ops.
    for (const char* folder : {"Data/Battles/", "Data/Ops/", "Data/Campaign/", "Data/Camp_Ops/"}) {
        const std::string path = data + "/" + folder + name;
        // Opening for reading serves as the existence test. The probe needs the data folder in
        // front, but the result leaves it out and stays relative to that folder.
        if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
            std::fclose(f);
            return std::string(folder) + name;
        }
    }
    // A name found nowhere goes back unchanged, so it is left to StartGame to accept or reject.
    return name;
}

inline void PrintSetup(const GameState& gs) {
    const BattleSupportState& s = gs.battle.support;
    for (int side = 0; side < 2; ++side)
        std::printf("support side %d: mortar time %d rounds %d; artillery time %d rounds %d; air time %d\n", side,
                    s.g[side], s.n[side], s.k[side], s.o[side], s.b[side]);
    std::printf("defending side %d\n", gs.battle.firstSide);
    // Zones of value 0 are left out, yet the printed number is still the array index, so gaps in
    // the numbering are normal.
    for (int z = 0; z < kMapZones; ++z)
        if (gs.battle.zones[z].value != 0)
            std::printf("zone %d: cell %d,%d value %d mark %d\n", z, gs.battle.zones[z].column, gs.battle.zones[z].row,
                        gs.battle.zones[z].value, gs.battle.zones[z].lastValue);
    // Run puts these entry choices back after preparation, so they are the ones made when the
    // battle was chosen.
    const CampaignBattleSetup& e = CurrentBattleState().setup.entry;
    // entryRanges holds columns in its first two rows and map rows in the next two: side 1 reads
    // index 1 for columns and index 3 for rows.
    for (int side = 0; side < 2; ++side)
        std::printf("entry side %d: slots %d zones %d %d; direction %d, columns %d..%d, rows %d..%d\n", side,
                    e.choiceCount[side], e.choices[side][0], e.choices[side][1], gCampaignRules.entryDirection[side],
                    gs.battle.entryRanges[side][0], gs.battle.entryRanges[side][1], gs.battle.entryRanges[2 + side][0],
                    gs.battle.entryRanges[2 + side][1]);
    const BattleMap& map = CurrentBattleMap();
    // Integer division rounds down, so a strip narrower than a full cell at the map's edge is not
    // counted.
    const int columns = map.width / kCellTiles, rows = map.height / kCellTiles;
    int cells[4] = {0, 0, 0, 0};
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r) {
            // The byte is unsigned, so one upper test is enough: 0, 1 and 2 are tallied
            // separately, while a 7 would land in cells[3] and show as '?' in the grid below.
            const uint8_t g = ControlGridByte(gs.campaign.params.battleGrid, c, r);
            ++cells[g <= 2 ? g : 3];
        }
    std::printf("control grid %dx%d: side 0 %d, side 1 %d, neutral %d, other %d\n", columns, rows, cells[0], cells[1],
                cells[2], cells[3]);
    // Rows form the outer loop here, unlike in the tally, because each output line is one map row.
    for (int r = 0; r < rows; ++r) {
        std::printf("  ");
        for (int c = 0; c < columns; ++c) {
            const uint8_t g = ControlGridByte(gs.campaign.params.battleGrid, c, r);
            std::putchar(g <= 2 ? static_cast<char>('0' + g) : '?');
        }
        std::putchar('\n');
    }
    std::printf("map damage: %d slots in use\n", MapDamageCount());
    for (int i = 0; i < MapDamageCount(); ++i)
        if (const MapDamageSlot* d = GetMapDamageSlot(i); d != nullptr && d->tile >= 0)
            std::printf("  slot %d: tile %d element %d effect %d\n", i, d->tile, d->element, d->effect);
    const BattleSetupState& st = CurrentBattleState().setup;
    std::printf("wrecks %d\n", st.wreckCount);
    for (int i = 0; i < st.wreckCount; ++i)
        std::printf("  wreck %d: tile %d element %d type %d direction %d\n", i, st.wrecks[i].tile, st.wrecks[i].element,
                    st.wrecks[i].vehicleType, st.wrecks[i].direction);
    std::printf("breakdowns: side 0 %d, side 1 %d\n", st.breakdowns[0], st.breakdowns[1]);
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < TeamsInUse(side); ++i) {
            const BattleTeam& t = TeamAt(side, i);
            // A team type of -1 marks an entry to pass over; the teams after it keep their own
            // index in the output.
            if (t.data.teamType == -1) continue;
            // The vehicle may be null, so the print below tests the pointer before it looks at the
            // damage bits.
            const BattleVehicle* v = TeamVehicle(t);
            std::printf("team %d/%d \"%s\" class %d status %d: tile %d element %d%s\n", side, i, t.data.name,
                        t.teamClass, t.status, t.tile, t.element,
                        v != nullptr && (v->damage & kDamageImmobilised) ? " broken down" : "");
        }
}

// The commander's start: each side's reference position, main and enemy
// directions and held cells, every command team's cell and sub-position
// (the battle teams' first, in side and index order), then the markers.
// Nothing when the start deployment did not run (a scripted set-up).
inline void PrintCommanderSetup() {
    if (!SectorCellGridOf().Built()) return;
    const BattleAI& ai = CurrentBattleAI();
    // Returns a string by value; the temporary lives until the printf using its c_str() has
    // finished. Two 32-bit numbers, a comma and the terminator need at most 11 + 1 + 11 + 1 = 24
    // bytes, which fits the buffer.
    auto cell = [](const MapPosition& p) {
        char text[32];
        if (p.IsCellInGrid()) std::snprintf(text, sizeof text, "%d,%d", p.cellColumn, p.cellRow);
        else std::snprintf(text, sizeof text, "none");
        return std::string(text);
    };
    // The cast shows the side as an unsigned byte, so a value of -1 would print as 255.
    std::printf("commander: computer side %d\n", static_cast<uint8_t>(ai.aiSide));
    for (int side = 0; side < 2; ++side)
        std::printf("deployment side %d: reference %s, main direction %d, enemy direction %d, zone cells %d\n", side,
                    cell(ai.sides[side].sidePosition).c_str(), ai.sides[side].mainDirection,
                    ai.sides[side].enemyDirection, SectorEvaluationOf().zoneCells[side]);
    std::printf("centre reference %s\n", cell(ai.centrePosition).c_str());
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < TeamsInUse(side); ++i) {
            const BattleTeam& t = TeamAt(side, i);
            if (t.data.teamType == -1 || t.commandTeam == nullptr) continue;
            const MapPosition& p = t.commandTeam->position;
            std::printf("command %d/%d class %d: cell %s sub %d tile %d\n", side, i, t.commandTeam->commandClass,
                        cell(p).c_str(), p.subPosition, p.tileIndex);
        }
    for (int side = 0; side < 2; ++side) {
        // The markers are gathered first because they are printed in reverse. Only command teams
        // with real equal to 0 and the start-deployed flag qualify, and the vector merely borrows
        // their pointers.
        std::vector<const CommandTeam*> markers;
        for (const CommandTeam* c : CommandTeamsOf().side[side])
            if (c->real == 0 && (c->flagsA & kCmdStartDeployed)) markers.push_back(c);
        // The global list keeps the newest first: the markers in the order made.
        for (auto it = markers.rbegin(); it != markers.rend(); ++it)
            std::printf("marker %d \"%s\": cell %s sub %d\n", side, (*it)->name.c_str(), cell((*it)->position).c_str(),
                        (*it)->position.subPosition);
    }
}

inline int Run(int argc, char** argv) {
    std::string data, scenario, save, scriptPath;
    int32_t seed = 1;
    bool dump = false, aiBoth = false;
    // Options begin at index 2, after the program name and the subcommand.
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves i past the value so that the loop does not read it as an option. When the value is
        // missing it yields an empty string, so a trailing --seed gives atoi of "", which is 0.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (a == "--data") data = next();
        else if (a == "--scenario") scenario = next();
        else if (a == "--save") save = next();
        else if (a == "--seed") seed = std::atoi(next().c_str());
        else if (a == "--dump-setup") dump = true;
        else if (a == "--ai-both") aiBoth = true;
        else if (a == "--script") scriptPath = next();
        else return Usage();
    }
    // The two empty() results are equal when both or neither of scenario and save are given, so
    // exactly one is required. --ai-both and --script exclude each other.
    if (data.empty() || scenario.empty() == save.empty() || !dump || (aiBoth && !scriptPath.empty())) return Usage();
    auto err = [](const std::string& text) { std::fprintf(stderr, "battle_tool: %s\n", text.c_str()); };
    std::vector<sessionrun::ScriptEntry> entries;
    if (!scriptPath.empty()) {
        std::ifstream in(scriptPath);
        std::string why;
        if (!in || !sessionrun::ParseScript(in, &entries, &why)) {
            err(scriptPath + (in ? ": " + why : ": cannot read"));
            return 1;
        }
    }
    // Built even without a script, but installed only when one was named. The hooks are installed
    // by address, so this object has to outlive their use; it is declared before the scope object
    // and therefore destroyed after it.
    sessionrun::ScriptHooks script(entries, {});
    sessionrun::RunOptions o;
    o.scenario = scenario.empty() ? std::string() : ResolveScenario(data, scenario);
    if (!SetUpToolGame(data, "battle_tool")) return 1;
    o.save = save;
    if (!sessionrun::StartGame(o, err)) return 1;
    GameState* gs = GameStateHolder::Current();
    // A fixed clock reading keeps real time out of the result.
    SetPlatformClockOverride([] { return 1000u; });
    SetSetupAIBoth(aiBoth);
    // Must come before the script's hooks are installed, since Restore is called on it at the end
    // to bring back the earlier ones.
    sessionrun::RunHooksScope hooksInForce;
    if (!scriptPath.empty()) InstallSimOrderHooks(&script);
    sessionrun::ScriptedAIScope scriptedAI(!scriptPath.empty());  // as a scripted run
    // Seeding comes after the game has started and before the battle is chosen, so the choice and
    // all later set-up draw from the given seed.
    SetRandomSeed(seed);
    if (ChooseNextBattle(gs) != 1) {
        err("no battle can be set up");
        return 1;
    }
    // A copy rather than a reference, so that changes made during preparation cannot reach it.
    const CampaignBattleSetup entry = CurrentBattleState().setup.entry;  // chosen before preparation
    // If neither side has a team after this call, the simulation is begun explicitly below. With 3
    // teams against 0 the sum is not zero, the test stops there and the simulation is not begun a
    // second time.
    PrepareBattle(gs);
    // A session whose preparation does not begin the simulation yet.
    if (TeamsInUse(0) + TeamsInUse(1) == 0 && BeginBattleSimulation(gs) != 1) {
        err("the battle units could not be created");
        return 1;
    }
    // Restored before the start-of-battle events and the printing, so both see the original entry
    // choices.
    CurrentBattleState().setup.entry = entry;
    CurrentBattleUnits().battle.battlePhase = true;
    StartOfBattleEvents(gs);
    const BattleMap& map = CurrentBattleMap();
    std::printf("battle on map %d (%s) %dx%d tiles; game kind %d; seed %d\n", gs->battle.mapIndex,
                map.mapName.c_str(), map.width, map.height, gs->campaign.params.gameKind, seed);
    PrintSetup(*gs);
    PrintCommanderSetup();
    // The draw count can reveal a change in random number use even when all the lines above agree.
    std::printf("draws %llu\n", static_cast<unsigned long long>(GameRandomDrawCount()));
    hooksInForce.Restore();
    SetSetupAIBoth(false);
    SetPlatformClockOverride({});
    return 0;
}

}  // namespace setupdump
