// battle_tool: headless runs of the battle's parts on the game's data.
//
//   battle_tool units --data <game folder> --save <saved game> --map <name> --seed N
//       Loads the tables, the saved game (a path relative to the game folder,
//       or an absolute one) and the map; runs the battle start's entry steps;
//       builds both sides from the battle's two battle groups and makes their
//       command teams; places every team in its side's entry rectangle; boards
//       a rifle squad onto a carrier and sets it down again; digs in side 1;
//       runs the team aggregates and a team sight sweep over every pair of
//       opposite teams; knocks out a tank of side 0; writes both sides back;
//       and prints the rosters, the recorded notifications and the map's
//       change log. The unit hooks are the recording ones; the output follows
//       from the inputs alone (golden files).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "battle/units/Boarding.h"
#include "battle/units/CommandTeams.h"
#include "battle/units/Fortifications.h"
#include "battle/units/RecordingUnitHooks.h"
#include "battle/units/TeamAggregates.h"
#include "battle/units/TeamRules.h"
#include "battle/units/TeamSight.h"
#include "battle/units/UnitsHash.h"
#include "battle/units/VehicleDamage.h"
#include "battle/units/VehicleRules.h"
#include "battle/units/WriteBack.h"
#include "state/RosterInvariants.h"
#include "battle_tool/DemoBattle.h"
#include "battle_tool/Losses.h"
#include "battle_tool/OptionChoices.h"
#include "battle_tool/OrderOption.h"
#include "battle_tool/NetRun.h"
#include "battle_tool/PathRun.h"
#include "battle_tool/SessionRun.h"
#include "battle_tool/TraceUnits.h"
#include "battle_tool/ViewRun.h"
#include "battle_tool/SetupDump.h"
#include "data/DataTables.h"

namespace {

// Prints the command lines to stderr and returns 2, so a caller can write "return Usage()" and
// give wrong arguments an exit code apart from the 1 used for failed loading or set-up.
int Usage() {
    std::fprintf(stderr, "usage: battle_tool units --data <game folder> --save <saved game> --map <name> --seed N\n");
    std::fprintf(stderr,
                 "       battle_tool run --data <game folder> (--scenario NAME | --save PATH) --seed N\n"
                 "           [--ticks N | --until-result [--max-ticks N]] [--time-limit N] [--script FILE | --ai-both]\n"
                 "           [--hash-every N [--hash-groups]] [--autosave FILE] [--trace-units N [--trace-contacts]]\n"
                 "           [--order SIDE,TEAM,KIND,X,Y[;X,Y...]] [--board SIDE,RIDER,CARRIER]\n"
                 "           [--night | --weather 0..7] [--double-rosters]\n"
                 "           [--losses SECONDS]\n"
                 "       battle_tool bench (the options of run) [--cpu-clock]\n"
                 "           [--end-death 0|1] [--morale-end 0|1] [--sudden-death 0|1] [--sudden-death-warn 0|1]\n"
                 "           [--strength S0,S1] [--see-enemy A,B] [--full-info A,B] [--obey A,B] [--fear A,B]\n"
                 "           [--initiative A,B]\n"
                 "           [--view [--view-at X,Y] [--shot FILE.png] [--draw-log FILE]]\n");
    return 2;
}

// Reads the roster through its entry accessors and changes nothing, so it can run after the
// write-back to show what the battle left behind. Teams come first with their filled member slots,
// then the vehicles, then a consistency line.
void PrintRoster(int side, const Roster& r) {
    std::printf("roster of side %d: %d teams, %d soldiers, %d vehicles\n", side, r.TeamCount(), r.SoldierCount(),
                r.VehicleCount());
    for (int t = 0; t < r.TeamCount(); ++t) {
        const RosterTeamData* d = r.TeamEntry(t);
        // A team without a vehicle holds kNoVehicle; it is printed as -1 so the output does not
        // depend on that constant's value.
        std::printf("  team %d \"%s\" type %d slot %d vehicle %d\n", t, d->name, d->teamType, d->slot,
                    d->vehicle == kNoVehicle ? -1 : d->vehicle);
        for (int k = 0; k < kRosterActiveSlots; ++k) {
            // A slot of -1 is empty and is skipped, but k still counts it, so the printed member
            // number is the slot and not a running count: slots 0 and 2 filled give "member 0" and
            // "member 2".
            if (d->members[k] == -1) continue;
            const RosterSoldierData* s = r.SoldierEntry(d->members[k]);
            if (s == nullptr) continue;
            std::printf("    member %d: soldier %d type %d health %d slot %d\n", k, d->members[k], s->soldierType,
                        s->health, s->teamSlot);
        }
    }
    for (int v = 0; v < r.VehicleCount(); ++v) {
        const RosterVehicleData* d = r.VehicleEntry(v);
        // The six gun damage values are printed without spaces as two groups of three: 0,1,0 and
        // 0,0,2 give "010/002".
        std::printf("  vehicle %d type %d guns %d%d%d/%d%d%d immobile %d stuck %d\n", v, d->vehicleType,
                    d->gunDamage[0], d->gunDamage[1], d->gunDamage[2], d->gunDamage[3], d->gunDamage[4],
                    d->gunDamage[5], d->hullDamage, d->stateDamage);
    }
    // Counts soldiers that exist but belong to no team. Entries of type -1 are unused and left
    // out, or each free entry would count as a stray soldier.
    int unplaced = 0;
    for (int s = 0; s < r.SoldierCount(); ++s)
        if (r.SoldierEntry(s)->soldierType != -1 && r.FindTeamOfSoldier(s) == -1) ++unplaced;
    std::string why;
    // The check fills in why when it finds a broken rule; the text is printed straight after
    // "broken: ". The result is only reported, so a broken roster does not stop the tool or change
    // its exit code.
    const bool whole = CheckRosterInvariants(r, &why);
    std::printf("  soldiers in no team %d; invariants %s%s\n", unplaced, whole ? "hold" : "broken: ", why.c_str());
}

// The short name used for a team throughout the output: side 1 with team id 4 gives "1/4".
std::string TeamLabel(const BattleTeam& t) { return std::to_string(t.side) + "/" + std::to_string(t.id); }

// The team's members' tiles and elements, "-" for an empty slot.
std::string MemberPlaces(const BattleTeam& t) {
    std::string s;
    for (int k = 0; k < kRosterFilledSlots; ++k) {
        const BattleSoldier* m = MemberAt(t, k);
        // The separator goes in front of each entry but the first. Testing for an empty string is
        // enough because each slot adds at least "-".
        if (!s.empty()) s += ' ';
        // The dot joins two whole numbers and is not a decimal point: tile 1200, element 7 gives
        // "1200.7", and element 10 gives "1200.10".
        s += m == nullptr ? std::string("-") : std::to_string(m->tile) + "." + std::to_string(m->element);
    }
    return s;
}

// The soldiers a boarded team left in its member slots (-1 none).
std::string RidersAway(const BattleTeam& t) {
    std::string s;
    // The separator hangs on k here, as each slot gives a number, -1 included; the text therefore
    // has kRosterFilledSlots entries whatever the team carries.
    for (int k = 0; k < kRosterFilledSlots; ++k) s += (k > 0 ? " " : "") + std::to_string(t.ridersAway[k]);
    return s;
}

// Where the team's members walk to ("-" for an empty slot).
std::string MemberTargets(const BattleTeam& t) {
    std::string s;
    for (int k = 0; k < kRosterFilledSlots; ++k) {
        // Reads the step target and not the present tile, so after a dismount this can differ from
        // what MemberPlaces gives for the same slots.
        const BattleSoldier* m = MemberAt(t, k);
        if (!s.empty()) s += ' ';
        s += m == nullptr ? std::string("-")
                          : std::to_string(m->stepTargetTile) + "." + std::to_string(m->stepTargetElement);
    }
    return s;
}

// The first team of the side with the class, -1 none.
int FindTeam(int side, bool (*match)(const BattleTeam&)) {
    // The type test stands before match, so match is not called on an entry whose type is -1. The
    // result is an index for TeamAt on the same side, and callers must test for -1 before using
    // it.
    for (int i = 0; i < TeamsInUse(side); ++i)
        if (TeamAt(side, i).data.teamType != -1 && match(TeamAt(side, i))) return i;
    return -1;
}

// Tries the sides in order and plays the round trip for the first one that has a suitable pair. It
// leaves both teams in the battle, with the riders' new places and walking targets, so the steps
// after it in RunUnits work on that changed state.
void BoardAndDismount() {
    for (int side = 0; side < kSides; ++side) {
        // Only the first team of class 0 is tried as the rider. If no team can carry that one, the
        // side is passed over without trying its other squads.
        const int squad = FindTeam(side, [](const BattleTeam& t) { return t.teamClass == 0; });
        if (squad == -1) continue;
        int carrier = -1;
        // The loop ends at the first team that CanTeamRideWith accepts, so the choice follows from
        // team order and stays the same for the same inputs.
        for (int i = 0; i < TeamsInUse(side) && carrier == -1; ++i)
            if (CanTeamRideWith(TeamAt(side, squad), TeamAt(side, i))) carrier = i;
        if (carrier == -1) continue;
        BattleTeam& rider = TeamAt(side, squad);
        BattleTeam& bearer = TeamAt(side, carrier);
        std::printf("boarding: team %s \"%s\" onto %s \"%s\"\n", TeamLabel(rider).c_str(), rider.data.name,
                    TeamLabel(bearer).c_str(), bearer.data.name);
        std::printf("  before: members at %s\n", MemberPlaces(rider).c_str());
        // The call has a statement of its own because the order in which printf's arguments are
        // evaluated is not fixed, and the line below prints state that boarding changes. The
        // dismount is kept apart for the same reason.
        const bool boarded = BoardTeamOnto(rider, bearer);
        std::printf("  boarded %d: carried %d, carrier %s with %d members, riders' slots away %s\n", boarded,
                    rider.carried, GetCarryingTeam(rider) != nullptr ? TeamLabel(*GetCarryingTeam(rider)).c_str() : "-",
                    bearer.memberCount, RidersAway(rider).c_str());
        // Dismounting is asked of the carrier and not of the rider; the rider's fields are then
        // printed to show the effect on it.
        const bool down = DismountTeam(bearer);
        std::printf("  set down %d: carried %d, carrier with %d members, %d members at %s\n", down, rider.carried,
                    bearer.memberCount, rider.memberCount, MemberPlaces(rider).c_str());
        std::printf("  walking to %s\n", MemberTargets(rider).c_str());
        // One pair is enough for the demonstration; without this return the next side would be
        // played too, and the closing message would follow.
        return;
    }
    std::printf("boarding: no side has both a rifle squad and a carrier\n");
}

// Gives the side a fortification list, digs its teams in and prints the result. It runs after
// placement, when the teams have their tiles.
void DigIn(GameState* gs, int side) {
    auto list = std::make_unique<FortificationList>(side);
    // The plain pointer is taken before ownership passes to the game state, since list can no
    // longer be used after the move. The game state keeps the object beyond this function, and
    // RunUnits later asks for the current list to register its map changes.
    FortificationList* fortifications = list.get();
    gs->battle.fortifications.reset(std::move(list));
    fortifications->MoveTeamsIn();
    std::printf("dug in side %d: %zu fortifications\n", side, fortifications->items.size());
    for (const auto& f : fortifications->items)
        std::printf("  kind %d variant %d at %d.%d direction %d, %d slots dug of %d\n", f->kind, f->variant, f->tile,
                    f->element, f->direction, f->dugCount, f->slotCount);
}

// Recomputes and prints the figures of each team in use, both sides in turn. The update calls
// write into the teams, so this is more than a printout: it belongs before the units hash, which
// follows later in RunUnits.
void Aggregates() {
    std::printf("aggregates (strength, morale, firepower by range 0..5 against soldiers)\n");
    for (int side = 0; side < kSides; ++side)
        for (int i = 0; i < TeamsInUse(side); ++i) {
            BattleTeam& t = TeamAt(side, i);
            if (t.data.teamType == -1) continue;
            // Both updates come before the print below, which reads the strength and the morale
            // from the team.
            UpdateTeamAggregates(t);
            UpdateTeamMorale(t);
            // Zeroed for each team, so a band that the computation leaves alone prints 0 and not
            // the figure of the team before.
            int16_t bands[6] = {};
            ComputeTeamFirepowerByRange(t, 0, bands);
            std::printf("  %s: strength %d morale %d firepower %d %d %d %d %d %d\n", TeamLabel(t).c_str(),
                        GetTeamStrength(t, false), t.teamMorale, bands[0], bands[1], bands[2], bands[3], bands[4],
                        bands[5]);
        }
}

// Tests sight in both directions, as each side takes its turn as the viewer. With 3 placed teams
// against 4, side 0 gives 12 pairs and side 1 another 12, so the total is 24 pairs.
void SightSweep() {
    std::printf("team sight (viewer: target seen/blocking ...)\n");
    int seen = 0, pairs = 0;
    for (int side = 0; side < kSides; ++side)
        for (int i = 0; i < TeamsInUse(side); ++i) {
            const BattleTeam& viewer = TeamAt(side, i);
            // Teams without a tile on the map are left out as viewers here and as targets below,
            // so they do not count as unseen pairs either.
            if (viewer.data.teamType == -1 || !IsTileOnMap(viewer.tile)) continue;
            std::string line = "  " + TeamLabel(viewer) + ":";
            const int other = OpposingSide(side);
            for (int j = 0; j < TeamsInUse(other); ++j) {
                const BattleTeam& target = TeamAt(other, j);
                if (target.data.teamType == -1 || !IsTileOnMap(target.tile)) continue;
                // A fresh result for each pair, so the blocking figure printed cannot be left over
                // from the target before.
                TeamSightResult r;
                const bool sees = TeamLineOfSight(viewer, &target, nullptr, true, true, -1, -1, &r);
                ++pairs;
                seen += sees ? 1 : 0;
                // One entry per target: its index, "+" for seen or "-" for not seen, then the
                // blocking figure. Target 3 seen with blocking 12 reads "3+12". The number in
                // front is the index on the other side and not a TeamLabel.
                line += " " + std::to_string(j) + (sees ? "+" : "-") + std::to_string(r.blocking);
            }
            std::printf("%s\n", line.c_str());
        }
    std::printf("  %d of %d pairs seen\n", seen, pairs);
}

// Knocks out the first tank of the side through the normal damage call, so the hash, the
// write-back and the rosters printed later include a lost vehicle. A side without a tank gets a
// message and the run goes on.
void KnockOutTank(int side) {
    const int tank = FindTeam(side, [](const BattleTeam& t) {
        const BattleVehicle* v = TeamVehicle(t);
        // Team class 24 alone does not settle it: the team must also have a vehicle whose type has
        // vehicle class 1. The null tests come first because a team may have no vehicle and a
        // vehicle may have no type entry.
        return t.teamClass == 24 && v != nullptr && VehicleTypeOf(*v) != nullptr && VehicleTypeOf(*v)->vehicleClass == 1;
    });
    if (tank == -1) {
        std::printf("knock-out: side %d has no tank\n", side);
        return;
    }
    BattleTeam& team = TeamAt(side, tank);
    BattleVehicle& v = *TeamVehicle(team);
    // Applied before the print so that v.damage shows the bits after the hit; done holds the
    // call's own answer.
    const bool done = ApplyVehicleDamage(v, 0, kDamageKnockedOut, false);
    std::printf("knock-out: team %s \"%s\" vehicle %d at %d.%d: %d, damage bits 0x%02x\n", TeamLabel(team).c_str(),
                team.data.name, v.index, v.tile, v.element, done, v.damage);
}

// Runs the whole chain once, from loading to write-back, and prints after each step. The steps
// share the current battle units, the current map and the game state, so moving one changes the
// output of those after it. Returns 2 for wrong arguments, 1 when loading, choosing groups or
// building fails, and 0 otherwise.
int RunUnits(int argc, char** argv) {
    mapservices::Options o;
    // The option parser is shared with another command and accepts more than this one can use: a
    // save is required here, while an "after" value of 0 or more or a set-up name is turned down.
    if (!mapservices::ParseOptions(argc, argv, &o) || o.save.empty() || o.after >= 0 || !o.setup.empty())
        return Usage();
    if (!IsValidMapName(o.map)) return Usage();
    if (!SetUpToolGame(o.data, "battle_tool")) return 1;
    // Bad map data ends the process with code 1 at once, so the code below does not have to test
    // for it after each map call.
    CurrentBattleMap().hooks.fatalDataError = [](const std::string& text) {
        std::fprintf(stderr, "battle_tool: %s\n", text.c_str());
        std::exit(1);
    };
    // The battle records first: the battle start reads the units' hooks.
    RecordingUnitHooks hooks;
    hooks.Install();
    BattleUnits units;
    // The battle functions called below find their teams through this current pointer and not
    // through a parameter. The object is a local of this function, so the pointer is valid only
    // while the function runs.
    SetCurrentBattleUnits(&units);
    units.battle.localSide = 0;
    units.battle.firstSide = 1;
    units.battle.setupPhase = true;
    // The result is the map's index, used below for the write-back and the change log; a negative
    // one means the load failed.
    const int m = demobattle::LoadBattle(o.save, o.map, o.seed, "battle_tool");
    if (m < 0) return 1;
    GameState* gs = GameStateHolder::Current();
    const BGROUP_data_class* group[kSides] = {nullptr, nullptr};
    if (!demobattle::ChooseBattleGroups(gs, group)) {
        std::fprintf(stderr, "battle_tool: the saved game has no battle group on each side\n");
        return 1;
    }
    const BattleMap& map = CurrentBattleMap();
    std::printf("map %s (%d) %dx%d tiles; save %s; seed %d\n", o.map.c_str(), m, map.width, map.height, o.save.c_str(),
                o.seed);
    // The entry ranges hold the column ranges of both sides first and the row ranges after them:
    // side 1 has its columns in entry 1 and its rows in entry 3 (2 + 1). Each range is a first and
    // a last value.
    for (int s = 0; s < kSides; ++s)
        std::printf("entry side %d: direction %d, columns %d..%d, rows %d..%d\n", s, gCampaignRules.entryDirection[s],
                    gs->battle.entryRanges[s][0], gs->battle.entryRanges[s][1], gs->battle.entryRanges[2 + s][0],
                    gs->battle.entryRanges[2 + s][1]);

    // The build: the weapon table for both sides and their air support.
    Roster rosters[kSides];
    // Both rosters are filled before the weapon table is reset, as the table takes in both sides
    // at once. The same two rosters feed the build and receive the write-back, so they must live
    // until the final print.
    for (int side = 0; side < kSides; ++side) rosters[side].Assign(group[side]->roster);
    demobattle::ResetWeaponsFor(rosters, kSides);
    for (int side = 0; side < kSides; ++side) {
        const std::string name = demobattle::GroupName(*group[side]);
        std::string why;
        // Only kBuildRefused stops the run. With other results the tool goes on and prints the
        // reason, if there is one, behind the result.
        const int result = BuildSideBattleForces(side, rosters[side], 128, true, group[side]->fatigue, name, &why);
        std::printf("side %d \"%s\": %d roster teams, build %d%s%s\n", side, name.c_str(), rosters[side].TeamCount(),
                    result, why.empty() ? "" : ": ", why.c_str());
        if (result == kBuildRefused) return 1;
        for (int i = 0; i < TeamsInUse(side); ++i) {
            BattleTeam& t = TeamAt(side, i);
            if (t.data.teamType == -1) continue;
            // Each battle team in use gets its own command team, with the command class taken from
            // its team type. The printout allows for a null result, showing "-" and serial -1.
            CommandTeam* c = CreateCommandTeam(t.data.name, side, nullptr, &t, 1,
                                               TeamTypeAt(side, t.data.teamType).commandClass, 0);
            const BattleVehicle* v = TeamVehicle(t);
            std::printf("  team %s \"%s\" type %d class %d members %d vehicle %d type %d; command \"%s\" serial %d\n",
                        TeamLabel(t).c_str(), t.data.name, t.data.teamType, t.teamClass, t.memberCount,
                        v != nullptr ? v->index : -1, v != nullptr ? v->data.vehicleType : -1,
                        c != nullptr ? c->name.c_str() : "-", c != nullptr ? c->serial : -1);
        }
        // A negative index means the side has no air support, and VehicleAt is then not called.
        const int air = CurrentBattleUnits().sides[side].airSupportVehicle;
        if (const BattleVehicle* v = air >= 0 ? &VehicleAt(side, air) : nullptr)
            std::printf("  air support: vehicle %d type %d\n", v->index, v->data.vehicleType);
    }

    std::printf("placement\n");
    // The callback runs with each team's placement result, where 0 means not placed. The tile and
    // element are printed in either case, so a team without a place shows up in the output.
    for (int side = 0; side < kSides; ++side)
        demobattle::PlaceSideInEntryRectangle(*gs, side, [](BattleTeam& team, int result) {
            std::printf("  team %s \"%s\" class %d: %s tile %d element %d\n", TeamLabel(team).c_str(), team.data.name,
                        team.teamClass, result != 0 ? "placed at" : "not placed, at", team.tile, team.element);
        });
    BoardAndDismount();
    DigIn(gs, 1);
    Aggregates();
    SightSweep();
    CurrentBattleUnits().battle.battlePhase = true;  // the battle proper: deployment is over
    KnockOutTank(0);
    // Taken after the knock-out and before the write-back, so it covers what boarding, digging in,
    // the aggregates and the damage did to the units.
    std::printf("battle units hash %016llx\n", static_cast<unsigned long long>(HashBattleUnits()));

    // Write-back, then the fortifications and wrecks into the map's log.
    for (int side = 0; side < kSides; ++side) {
        // The teams are restored before their vehicles and soldiers are written back, so the
        // write-back reads the restored state. This loop must end before PrintRoster runs, or the
        // rosters would still show the state before the battle.
        RestoreTeamsAfterBattle(side);
        const int vehiclesDone = WriteBackBattleVehicles(side, &rosters[side], m, gs);
        const int teamsDone = WriteBackBattleTeams(side, &rosters[side]);
        std::printf("write-back side %d: vehicles %d, teams %d\n", side, vehiclesDone, teamsDone);
    }
    // The fortifications made by DigIn are entered in the map's log here; a battle without a list
    // has nothing to register.
    if (const FortificationList* f = CurrentFortificationList()) f->RegisterMapChanges(m, gs);
    for (int side = 0; side < kSides; ++side) PrintRoster(side, rosters[side]);
    std::printf("notifications: %zu\n", hooks.log.size());
    for (const std::string& line : hooks.log) std::printf("  %s\n", line.c_str());
    // The count is read only now, after the write-back and the fortifications, so the range from 0
    // up to it takes in the changes they logged.
    mapservices::PrintLog(*gs, m, 0, gs->campaign.changeCount[m]);
    // The units object goes away when this function returns, so the current pointer is cleared
    // first and does not outlive it.
    SetCurrentBattleUnits(nullptr);
    return 0;
}

// An output file named on the command line, made absolute before the tool
// enters the game folder (a relative name means the caller's folder).
std::string OutputPath(const std::string& name) {
    // An empty name means the option was not given. It must stay empty, as later tests use that to
    // tell whether a file was asked for.
    if (name.empty()) return name;
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::absolute(name, ec);
    // The error code form reports a failure instead of throwing; the name is then used as it was
    // given.
    return ec ? name : p.string();
}

// run --data DIR (--scenario NAME | --save PATH) --seed N [--ticks N | --until-result [--max-ticks N]]
//     [--time-limit N] [--script FILE | --ai-both] [--hash-every N] [--autosave FILE] [--double-rosters]
//     [the option block: --end-death, --morale-end, --sudden-death, --sudden-death-warn, --strength, ...]
// A scenario starts with the option block the set-up screen gives a new
// player, a saved game with its own; the options given replace its values
// (--time-limit 0: no time limit).
int RunSession(int argc, char** argv, bool bench = false) {
    sessionrun::RunOptions o;
    std::string data;
    int traceEvery = 0;  // --trace-units N: the soldiers and teams every N clock units
    bool traceContacts = false;  // --trace-contacts: the team lines add their contact row head
    std::string orderText;  // --order: one order node at the first pass
    bool orderGiven = false;
    int board[3] = {-1, -1, -1};  // --board: a team put onto a carrier at the first pass
    viewrun::ViewOptions view;  // --view, --view-at, --shot, --draw-log
    bool doubleRosters = false;  // --double-rosters: every battle group's roster twice
    bool cpuClock = false;  // bench --cpu-clock: passes timed on the thread's CPU clock (a busy machine)
    int lossSeconds = -1;  // --losses N: the player's side's losses in the first N seconds
    // Entries 0 and 1 are the program and the command name, so the options start at 2.
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the following argument and moves i past it, so the loop does not read a value as
        // an option. At the end of the line it gives an empty string, which atoi turns into 0: a
        // last "--seed" without a number means seed 0.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (a == "--data") data = next();
        else if (a == "--scenario") o.scenario = next();
        else if (a == "--save") o.save = next();
        else if (a == "--seed") o.seed = std::atoi(next().c_str());
        else if (a == "--ticks") o.ticks = std::atoi(next().c_str());
        else if (a == "--until-result") o.untilResult = true;
        else if (a == "--max-ticks") o.maxTicks = std::atoi(next().c_str());
        else if (a == "--time-limit") o.timeLimit = std::max(0, std::atoi(next().c_str()));
        else if (a == "--script") o.script = next();
        else if (a == "--ai-both") o.aiBoth = true;
        else if (a == "--hash-every") o.hashEvery = std::atoi(next().c_str());
        else if (a == "--autosave") o.autosave = OutputPath(next());
        else if (a == "--hash-groups") o.hashGroups = true;
        else if (a == "--night") o.weather = 6;  // the battle by night
        else if (a == "--weather") {
            const std::string v = next();
            // Exactly one digit is accepted, so "10", "-1" and an empty value are refused instead
            // of being cut short. --night sets the same field to 6, and whichever of the two
            // options comes last counts.
            if (v.size() != 1 || v[0] < '0' || v[0] > '7') {
                std::fprintf(stderr, "battle_tool: --weather takes a weather code 0..7\n");
                return 2;
            }
            o.weather = v[0] - '0';
        }
        else if (a == "--double-rosters") doubleRosters = true;
        else if (a == "--cpu-clock" && bench) cpuClock = true;
        else if (a == "--trace-units") traceEvery = std::atoi(next().c_str());
        else if (a == "--trace-contacts") traceContacts = true;
        else if (a == "--order") orderText = next(), orderGiven = true;
        else if (a == "--board") {
            // The order is side, rider, carrier. The side can be checked in full here, but the
            // team numbers only against 0: how many teams a side has is known once the battle is
            // built, and the first-pass check below tests that.
            if (std::sscanf(next().c_str(), "%d,%d,%d", &board[0], &board[1], &board[2]) != 3 || board[0] < 0 ||
                board[0] >= kSides || board[1] < 0 || board[2] < 0)
                return Usage();
        }
        else if (a == "--losses" && !bench) lossSeconds = std::atoi(next().c_str());
        else if (a == "--view" && !bench) view.view = true;
        else if (a == "--shot" && !bench) view.shot = OutputPath(next());
        else if (a == "--draw-log" && !bench) view.drawLog = OutputPath(next());
        else if (a == "--view-at" && !bench) {
            if (!viewrun::ParseViewAt(next(), &view.centreX, &view.centreY)) return Usage();
            view.centreGiven = true;
        } else {
            bool bad = false;
            // Options not matched above come here, including the view options and --losses in
            // bench. The next argument is taken as the value before the name is known to be valid,
            // which does no harm, as an unknown name ends in Usage.
            if (!optionchoices::TakeOptionChoice(a, next(), &o, &bad) || bad) return Usage();
        }
    }
    // The view's other options mean nothing without --view, so they are refused rather than
    // silently ignored.
    if (!view.view && (!view.shot.empty() || !view.drawLog.empty() || view.centreGiven)) return Usage();
    // The comparison asks for exactly one source: with both scenario and save empty, or both
    // given, the two sides are equal and the run is refused. A script and --ai-both exclude each
    // other.
    if (data.empty() || o.scenario.empty() == o.save.empty() || (!o.script.empty() && o.aiBoth)) return Usage();
    auto err = [](const std::string& text) { std::fprintf(stderr, "battle_tool: %s\n", text.c_str()); };
    std::vector<sessionrun::ScriptEntry> entries;
    if (!o.script.empty()) {
        // The script is opened before SetUpToolGame enters the game folder, so a relative name
        // means the caller's folder.
        std::ifstream in(o.script);
        std::string why;
        if (!in || !sessionrun::ParseScript(in, &entries, &why)) {
            err(o.script + (in ? ": " + why : ": cannot read"));
            return 1;
        }
    }
    // The request and the node are declared outside the block because the callbacks refer to them
    // when the battle reaches its first pass, long after the block has ended.
    orderoption::OrderRequest order;
    std::unique_ptr<OrderNode> orderNode;
    if (orderGiven) {
        std::string why;
        // The text is parsed before any game data is loaded, so a misspelt order fails at once.
        // Whether it fits the battle is left to BuildOrderNode, which needs the teams.
        if (!orderoption::ParseOrderOption(orderText, &order, &why)) {
            err(why);
            return 1;
        }
        // The check builds the node and keeps it, and atFirstPass hands over that same node. The
        // check therefore has to run first; a null node makes it return false with the reason in
        // why.
        o.checkFirstPass = [&](std::string* why) { return (orderNode = orderoption::BuildOrderNode(order, why)) != nullptr; };
        o.atFirstPass = [&] { orderoption::SubmitNode(std::move(orderNode)); };
    }
    if (board[0] != -1) {
        // The rider boards at the first pass as a drop onto the carrier
        // boards it, before the --order's node (the carrier may drive off
        // with it); a pair that may not ride together stops the run.
        auto checkOrder = o.checkFirstPass;
        auto submitOrder = o.atFirstPass;
        o.checkFirstPass = [&, checkOrder](std::string* why) {
            const int side = board[0];
            // The index tests stand before CanTeamRideWith, so TeamAt is not asked for a team
            // beyond those in use.
            if (board[1] >= TeamsInUse(side) || board[2] >= TeamsInUse(side) ||
                !CanTeamRideWith(TeamAt(side, board[1]), TeamAt(side, board[2]))) {
                *why = "--board: team " + std::to_string(board[1]) + " of side " + std::to_string(side) +
                       " may not ride with team " + std::to_string(board[2]);
                return false;
            }
            // The boarding test passed, so the --order check decides; without an order there is
            // nothing more to test.
            return !checkOrder || checkOrder(why);
        };
        o.atFirstPass = [&, submitOrder] {
            BattleTeam& rider = TeamAt(board[0], board[1]);
            // A pair that passed the check may still not board, so the result is printed and the
            // run goes on, with the order submitted either way.
            const bool boarded = BoardTeamOnto(rider, TeamAt(board[0], board[2]));
            std::printf("boarded %d: team %s carried %d\n", boarded, TeamLabel(rider).c_str(), rider.carried);
            if (submitOrder) submitOrder();
        };
    }
    // A plain name is looked up through the data folder; a name with a slash is taken as a path
    // and left as it is.
    if (!o.scenario.empty() && o.scenario.find('/') == std::string::npos) {
        o.scenario = setupdump::ResolveScenario(data, o.scenario);
    }
    if (doubleRosters) {
        // A half-doubled roster would measure neither case: stop.
        o.afterGameStart = [&err](GameState* gs) {
            // Returning false from this callback reports the failure to the run; a count of 0
            // means that nothing was doubled.
            if (sessionrun::DoubleBattleGroupRosters(gs) != 0) return true;
            err("the rosters could not be doubled");
            return false;
        };
    }
    if (!SetUpToolGame(data, "battle_tool")) return 1;
    if (!bench) {
        const auto print = [](const std::string& line) { std::printf("%s\n", line.c_str()); };
        if (traceEvery > 0) o.afterPass = traceunits::TraceEvery(traceEvery, print, traceContacts);
        // --losses: the local side (the player's) watched after each pass.
        std::unique_ptr<losses::LossWatch> watch;
        if (lossSeconds >= 0) {
            // The trace callback, if there is one, is kept and called first, so --trace-units and
            // --losses work together. The test is for 0 or more, so "--losses 0" still turns the
            // watch on.
            auto traced = o.afterPass;
            o.afterPass = [&watch, traced, lossSeconds](int32_t before) {
                if (traced) traced(before);
                // Made at the first pass and not here in the set-up, because the local side is
                // read from the battle units, which the run creates. The window is given in clock
                // units, ten to the second: 30 seconds become 300.
                if (!watch) watch = std::make_unique<losses::LossWatch>(CurrentBattleUnits().battle.localSide, lossSeconds * 10);
                watch->Observe();
            };
            o.beforeEnd = [&watch, print](GameState*) {
                // If the run ended before its first pass there is no watch, and no line is
                // printed.
                if (watch) print(watch->Line());
            };
        }
        if (!view.view) return sessionrun::RunBattle(o, entries, print, err);
        viewrun::ViewSession session;
        std::string why;
        // The view is opened before the battle is loaded, so a machine that cannot show it fails
        // early with code 1.
        if (!session.Open(&why)) {
            err(why);
            return 1;
        }
        // The view's own figures go to stderr: stdout stays the run's lines.
        const auto note = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
        bool written = true;
        // Must come before RunBattle, as it adds the view to the options. It keeps pointers to
        // session, written and why, which therefore live until the run is over.
        viewrun::AttachView(&o, &session, view, note, &written, &why);
        const int code = sessionrun::RunBattle(o, entries, print, err);
        // A file that could not be written makes the command fail with code 1, even when the
        // battle itself ended well.
        if (!written) {
            err(why);
            return 1;
        }
        return code;
    }
    // The benchmark: wall time per pass by pass type (the only wall clock
    // read), or with --cpu-clock the CPU time of the thread that runs them.
    o.hashEvery = 0;
    o.untilResult = false;
    // Gives milliseconds from an arbitrary starting point, so only the difference between two
    // readings has a meaning. For the CPU clock 2 s and 500000000 ns become 2500 ms. That clock
    // belongs to the calling thread, so both readings must come from the thread that runs the
    // passes.
    const auto passNowMs = [cpuClock] {
        if (cpuClock) {
            timespec t{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
        }
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
    // The index into these names is the kind worked out in afterPass, and times uses the same
    // index; the three must be changed together.
    const char* kNames[5] = {"plain", "status (clock % 10)", "slow status (clock % 50)", "command layer (101, 202, ...)",
                             "first"};
    std::vector<double> times[5];
    double start = 0;
    bool first = true;
    // start is shared by the two callbacks: it is set just before a pass and read just after it,
    // so work between passes is not timed.
    o.beforePass = [&](int32_t) { start = passNowMs(); };
    o.afterPass = [&](int32_t before) {
        const double ms = passNowMs() - start;
        // The callback gets the clock from before the pass; adding 1 gives the clock value by
        // which the pass is sorted.
        const int32_t clock = before + 1;
        // The rarer kinds are tested first, as their clock values overlap: 50 also divides by 10
        // and counts as slow status, 5050 divides by 101 and by 50 and counts as command layer,
        // and 7 is plain. The first pass has a kind of its own, so its start-up cost does not
        // distort the others.
        const int kind = first ? 4 : clock % 101 == 0 ? 3 : clock % 50 == 0 ? 2 : clock % 10 == 0 ? 1 : 0;
        first = false;
        times[kind].push_back(ms);
    };
    std::vector<std::string> lines;
    // This span covers loading as well as the passes and stays on the wall clock even with
    // --cpu-clock, so it can be far longer than the summed pass time.
    const auto wall0 = std::chrono::steady_clock::now();
    // The run's lines are collected and not printed; the search for the draw counts below reads
    // them.
    const int code = sessionrun::RunBattle(o, entries, [&](const std::string& line) { lines.push_back(line); }, err);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    if (code == 1) return 1;
    double total = 0;
    size_t count = 0;
    for (const auto& t : times) {
        for (double v : t) total += v;
        count += t.size();
    }
    // Ten passes make one battle second: 3000 passes are 300.0 seconds.
    const double battleSeconds = static_cast<double>(count) / 10.0;
    std::printf("passes %zu, battle seconds %.1f, pass time %.3f s, set-up and run %.3f s\n", count, battleSeconds,
                total / 1000.0, wall);
    // Both texts take the same single number. With 300 battle seconds and a total of 600 ms it is
    // 300 / 0.6 = 500.0; a total of 0 gives 0.0 instead of a division by zero.
    std::printf(cpuClock ? "simulated battle-seconds per CPU-second (passes only): %.1f\n"
                         : "simulated battle-seconds per wall-second (passes only): %.1f\n",
                total > 0 ? battleSeconds / (total / 1000.0) : 0.0);
    for (int k = 0; k < 5; ++k) {
        std::vector<double> t = times[k];
        // A kind that did not occur is left out; this also keeps the mean, the p99 index and
        // back() below from working on an empty list.
        if (t.empty()) continue;
        std::sort(t.begin(), t.end());
        double sum = 0;
        for (double v : t) sum += v;
        // The index into the sorted times, in whole numbers: 200 passes give 198, and 5 passes
        // give 4, the last one, so p99 and the maximum are then the same.
        const size_t p99 = std::min(t.size() - 1, t.size() * 99 / 100);
        std::printf("%-30s n %5zu mean %.3f ms p99 %.3f ms max %.3f ms\n", kNames[k], t.size(), sum / t.size(), t[p99],
                    t.back());
    }
    // Looks for the line that begins with "draws "; rfind with position 0 tests the start of the
    // line only and does not search the rest.
    for (const std::string& line : lines)
        if (line.rfind("draws ", 0) == 0) {
            // Both start at 0, so a number that sscanf cannot read prints as 0.0. With 6000 draws
            // in 300 battle seconds the rate is 20.0.
            unsigned long long draws = 0, traces = 0;
            std::sscanf(line.c_str(), "draws %llu sight traces %llu", &draws, &traces);
            std::printf("draws per battle-second %.1f, sight traces per battle-second %.1f\n",
                        battleSeconds > 0 ? draws / battleSeconds : 0.0, battleSeconds > 0 ? traces / battleSeconds : 0.0);
        }
    return 0;
}

}  // namespace

// Picks the command by the first argument and hands on the full argument list, which is why
// RunSession starts reading at index 2. The handler's return value becomes the exit code.
int main(int argc, char** argv) {
    // Tested before argv[1] is compared, as strcmp needs a real string.
    if (argc < 2) return Usage();
    if (std::strcmp(argv[1], "units") == 0) return RunUnits(argc, argv);
    if (std::strcmp(argv[1], "setup") == 0) return setupdump::Run(argc, argv);
    if (std::strcmp(argv[1], "run") == 0) return RunSession(argc, argv);
    if (std::strcmp(argv[1], "bench") == 0) return RunSession(argc, argv, true);
    if (std::strcmp(argv[1], "path") == 0) return pathrun::Run(argc, argv);
    // Hosting and joining share one function; the last argument is true for the host and false for
    // the side that joins.
    if (std::strcmp(argv[1], "net-host") == 0) return netrun::Run(argc, argv, true);
    if (std::strcmp(argv[1], "net-join") == 0) return netrun::Run(argc, argv, false);
    return Usage();
}
