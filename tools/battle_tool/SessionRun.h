#pragma once
// battle_tool's `run`: a battle set up and fought without a window, on a fake
// platform clock that moves one pass interval between passes (never during
// one), so no result depends on the machine's speed. Header-only so that the
// golden-run test runs it in-process. The script format is in docs/formats.md.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "battle/ai/tick/AIHooks.h"
#include "battle/ai/tick/CommandLayerHooks.h"
#include "battle/ai/team/ContactReactions.h"
#include "battle/ai/orders/OrderNodes.h"
#include "battle/ai/routing/PathPlanner.h"
#include "battle/map/BattleMap.h"
#include "battle/map/LineOfSight.h"
#include "battle/sim/BattleEnd.h"
#include "battle/sim/BattleSession.h"
#include "battle/sim/BattleSetup.h"
#include "battle/sim/OffMapSupport.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/BattleStateHash.h"
#include "battle/sim/BattleTick.h"
#include "battle/sim/SimHooks.h"
#include "battle/units/ActionKeywords.h"
#include "battle/units/BattleData.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/TeamPlacement.h"
#include "battle/units/TeamRules.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "state/GameStateInvariants.h"
#include "state/Roster.h"
#include "state/SaveGame.h"
#include "strategic/StrategicMap.h"
#include "frontend/GameSetup.h"
#include "platform/clock.h"
#include "rules/GameRandom.h"

#include "CommanderSummary.h"
#include "ScriptedAI.h"

namespace sessionrun {

// --- the script ------------------------------------------------------------------------------

struct ScriptEntry {
    int32_t clock = 0;
    bool inStep = false;   // raised inside the simulation step (deferred)
    std::string command;
    std::vector<int> args;
    int line = 0;
};

// Parses the script; false with `error` naming the line.
inline bool ParseScript(std::istream& in, std::vector<ScriptEntry>* out, std::string* error) {
    static const std::map<std::string, std::pair<int, int>> kArity = {
        {"place", {3, 4}},  {"fire", {4, 7}},      {"action", {5, 7}}, {"arrive", {2, 3}},
        {"mortar", {3, 3}}, {"artillery", {3, 3}}, {"air", {3, 3}},    {"supply", {3, 3}},
        {"demolish", {1, 1}}, {"end", {1, 1}},     {"flee", {1, 1}},   {"accept", {0, 0}},
    };
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        const size_t hash = text.find('#');
        if (hash != std::string::npos) text.resize(hash);
        std::istringstream words(text);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) continue;
        auto fail = [&](const std::string& why) {
            *error = "line " + std::to_string(line) + ": " + why;
            return false;
        };
        if (w.size() > 12) return fail("too many words");
        ScriptEntry e;
        e.line = line;
        size_t k = 0;
        char* end = nullptr;
        const long clock = std::strtol(w[k].c_str(), &end, 10);
        if (*end != '\0' || clock < 0 || clock > 10000000) return fail("bad clock \"" + w[k] + "\"");
        e.clock = static_cast<int32_t>(clock);
        ++k;
        if (k < w.size() && w[k] == "step") {
            e.inStep = true;
            ++k;
        }
        if (k >= w.size()) return fail("no command");
        e.command = w[k++];
        auto arity = kArity.find(e.command);
        if (arity == kArity.end()) return fail("unknown command \"" + e.command + "\"");
        if (e.command == "arrive" && k < w.size()) {
            // arrive SIDE mortar|artillery|air [ROUNDS]: the kind as a number.
            if (k + 1 < w.size()) {
                const std::string kind = w[k + 1];
                w[k + 1] = kind == "mortar" ? "0" : kind == "artillery" ? "1" : kind == "air" ? "2" : kind;
            }
        }
        if (e.command == "action" && k + 3 < w.size()) {
            const int code = ActionCodeFromKeyword(w[k + 3]);
            if (code >= 0) w[k + 3] = std::to_string(code);
        }
        for (; k < w.size(); ++k) {
            const long v = std::strtol(w[k].c_str(), &end, 10);
            if (*end != '\0' || v < -32768 || v > 1000000) return fail("bad number \"" + w[k] + "\"");
            e.args.push_back(static_cast<int>(v));
        }
        const int n = static_cast<int>(e.args.size());
        if (n < arity->second.first || n > arity->second.second) return fail("wrong argument count for " + e.command);
        if (e.inStep && e.command != "end" && e.command != "flee" && e.command != "accept")
            return fail("only end, flee and accept may be raised inside a step");
        if (e.command == "place" && e.clock != 0) return fail("place runs before the first pass (clock 0)");
        if (e.command != "accept" && (e.args[0] < 0 || e.args[0] > 1)) return fail("side must be 0 or 1");
        out->push_back(e);
    }
    return true;
}

// The hooks in force when a run starts (the simulation's order hooks, the
// units' order and AI services) come back when it ends, on every path out:
// a scripted run installs its own forms, an unscripted one the command layer
// with the battle AI on top, and neither leaves them to the next run in the
// process.
class RunHooksScope {
public:
    RunHooksScope() : sim_(&SimOrders()), orders_(&OrderServices()), ai_(&AIServices()) {}
    ~RunHooksScope() { Restore(); }
    void Restore() {
        InstallSimOrderHooks(sim_);
        UnitHookSet units;
        units.orders = orders_;
        units.ai = ai_;
        InstallUnitHooks(units);
    }
    RunHooksScope(const RunHooksScope&) = delete;
    RunHooksScope& operator=(const RunHooksScope&) = delete;

private:
    SimOrderHooks* sim_;
    UnitOrderServices* orders_;
    UnitAIServices* ai_;
};

// The route planner's clock for a run: one that never moves, so every path
// search ends within the pass that begins it and no plan depends on the
// machine's speed or load (the game installs the real uptime, which the
// run's platform clock does not reach). The clock in force comes back when
// the run ends, on every path out.
class RoutingClockScope {
public:
    RoutingClockScope() : previous_(SetRoutingClock({})) {}
    ~RoutingClockScope() { SetRoutingClock(std::move(previous_)); }
    RoutingClockScope(const RoutingClockScope&) = delete;
    RoutingClockScope& operator=(const RoutingClockScope&) = delete;

private:
    RoutingClock previous_;
};

// The order-node lists as a run found them: --order makes them when the
// process has none (the game makes them at start), and a run that made
// them frees them when it ends, so the next run in the process walks the
// same lists in its hash as a fresh process does.
class OrderListsScope {
public:
    OrderListsScope() : existed_(OrderListsExist()) {}
    ~OrderListsScope() {
        if (!existed_) FreeOrderLists();
    }
    OrderListsScope(const OrderListsScope&) = delete;
    OrderListsScope& operator=(const OrderListsScope&) = delete;

private:
    bool existed_;
};

// An unscripted battle runs with the command layer installed (order nodes,
// the command tick, binding, the orders' group of the hash) and the battle AI
// over it, for the run's length; a scripted one keeps the script's own forms.
inline void InstallUnscriptedHooks() {
    InstallCommandLayer();
    InstallBattleAI();
}

// The support requests the script can make; each a function of (side, x, y).
struct SupportRequests {
    std::function<int(int, int, int)> mortar, artillery, air, supply;
    std::function<bool(int)> demolish;
    std::function<void(GameState*, int, int, int)> arrive;  // side, kind (0 mortar, 1 artillery, 2 air), rounds
};

// A side's support of a kind arrives (0 mortar, 1 artillery, 2 air) with its rounds.
inline void ArriveSupport(GameState* g, int side, int kind, int rounds) {
    BattleSupportState& s = g->battle.support;
    if (kind == 0) { s.f[side] = 1; s.n[side] = rounds; }
    else if (kind == 1) { s.j[side] = 1; s.o[side] = rounds; }
    else s.a[side] = 1;
}

// The script's stand-ins in the hook table: placement, orders (the due
// entries) and the choice of soldier actions. Unscripted soldiers rest.
class ScriptHooks : public SimOrderHooks {
public:
    ScriptHooks(std::vector<ScriptEntry> entries, SupportRequests requests)
        : entries_(std::move(entries)), requests_(std::move(requests)) {}

    void StartCommandLayer(GameState* gs) override {
        SimOrderHooks::StartCommandLayer(gs);
        for (const ScriptEntry& e : entries_)
            if (e.command == "place")
                if (BattleTeam* t = FindTeam(e.args[0], e.args[1]))
                    PlaceTeamAt(t, e.args[2], e.args.size() > 3 ? e.args[3] : 5, false);
    }
    // The due entries, then the order nodes (--order's, submitted by `afterEntries` at the first pass).
    void ExecuteOrderNodes() override {
        RunDue(false);
        if (!afterEntries) return;
        afterEntries();
        afterEntries = nullptr;
        ExecuteSubmittedOrderNodes();
    }
    void CommandTick() override { RunDue(true); }
    void ChooseNextAction(BattleSoldier& s, int slot) override {
        auto lane = pending_.find(LaneKey(s.side, s.id, slot));
        if (lane == pending_.end() || lane->second.empty()) {
            SimOrderHooks::ChooseNextAction(s, slot);
            return;
        }
        const ScriptEntry e = lane->second.front();
        lane->second.erase(lane->second.begin());
        ActionSlot& a = s.slots[slot];
        ++a.changeCount;
        if (e.command == "fire") {
            // fire SIDE SOLDIER TSIDE TTEAM [WEAPONSLOT [KIND [DURATION]]]
            a.code = SOL_ACT_FIRE;
            a.duration = e.args.size() > 6 ? e.args[6] : 30;
            WeaponState& w = s.weaponState;
            w.selectedSlot = static_cast<uint8_t>(e.args.size() > 4 ? e.args[4] : 0);
            w.selectedKind = static_cast<uint8_t>(e.args.size() > 5 ? e.args[5] : 0);
            w.fireMode = 0;
            const BattleTeam* target = FindTeam(e.args[2], e.args[3]);
            w.targetTeam = static_cast<int16_t>(e.args[3]);
            w.targetSide = static_cast<int8_t>(e.args[2]);
            w.targetSoldier = -1;
            w.targetVehicle = -1;
            if (target != nullptr) {
                w.targetTile = target->tile;
                w.targetElement = target->element;
                uint8_t cursor = 0;
                if (const BattleSoldier* m = NextActiveTeamMember(*target, &cursor)) w.targetSoldier = m->id;
                if (const BattleVehicle* v = TeamVehicle(*target)) w.targetVehicle = v->index;
            }
            a.targetTile = w.targetTile;
            a.targetElement = w.targetElement;
        } else {
            // action SIDE SOLDIER SLOT CODE DURATION [TILE [ELEMENT]]
            a.code = e.args[3];
            a.duration = e.args[4];
            a.targetTile = static_cast<int16_t>(e.args.size() > 5 ? e.args[5] : -1);
            a.targetElement = static_cast<uint8_t>(e.args.size() > 6 ? e.args[6] : 255);
        }
    }

    int entriesRun = 0;
    std::function<void()> afterEntries;

private:
    static long LaneKey(int side, int soldier, int slot) { return (static_cast<long>(side) * 100000 + soldier) * 2 + slot; }

    void RunDue(bool inStep) {
        GameState* gs = GameStateHolder::Current();
        const int32_t clock = CurrentBattleUnits().battle.clock;
        for (size_t i = 0; i < entries_.size(); ++i) {
            ScriptEntry& e = entries_[i];
            if (done_.size() < entries_.size()) done_.resize(entries_.size(), false);
            if (done_[i] || e.inStep != inStep || e.clock > clock || e.command == "place") continue;
            done_[i] = true;
            ++entriesRun;
            const int side = e.args.empty() ? 0 : e.args[0];
            const auto& c = e.command;
            if (c == "fire" || c == "action") {
                const int slot = c == "fire" ? kWeaponActionSlot : (e.args[2] != 0 ? 1 : 0);
                pending_[LaneKey(side, e.args[1], slot)].push_back(e);
            } else if (c == "arrive") {
                if (requests_.arrive) requests_.arrive(gs, side, e.args[1], e.args.size() > 2 ? e.args[2] : 0);
            } else if (c == "mortar" && requests_.mortar) {
                requests_.mortar(side, e.args[1], e.args[2]);
            } else if (c == "artillery" && requests_.artillery) {
                requests_.artillery(side, e.args[1], e.args[2]);
            } else if (c == "air" && requests_.air) {
                requests_.air(side, e.args[1], e.args[2]);
            } else if (c == "supply" && requests_.supply) {
                requests_.supply(side, e.args[1], e.args[2]);
            } else if (c == "demolish" && requests_.demolish) {
                requests_.demolish(side);
            } else if (c == "end") {
                RequestEndBattle(side);
            } else if (c == "flee") {
                SurrenderSide(side);
            } else if (c == "accept") {
                AcceptEndBattle();
            }
        }
    }

    std::vector<ScriptEntry> entries_;
    std::vector<bool> done_;
    SupportRequests requests_;
    std::map<long, std::vector<ScriptEntry>> pending_;
};

// --- the run ---------------------------------------------------------------------------------

struct RunOptions {
    std::string scenario;      // a scenario file (resolved by the caller) ...
    std::string save;          // ... or a saved game
    int32_t seed = 1;
    // The caller has seeded the generator already (campaign_tool play seeds
    // before the strategic turn chooses the battle); `seed` is then not set.
    bool seeded = false;
    int ticks = 600;
    bool untilResult = false;
    int maxTicks = 36000;
    int timeLimit = -1;        // above 0: the time limit on, in clock units; 0: off; below 0: as started
    // The option block's values given on the command line (--strength,
    // --morale-end, --sudden-death, ...), each put over the value the game
    // started with; empty: none.
    std::vector<std::function<void(GameOptionBlock&)>> optionChoices;
    std::string script;        // a script file
    bool aiBoth = false;
    int hashEvery = 0;
    bool hashGroups = false;   // each hash line also carries one hash per group
    // The battle in that weather code, on the map's copy (--night 6, --weather
    // 0..7: 3 and 4 snow); -1 the battle's own.
    int weather = -1;
    // Called around each pass with the clock before it (bench); empty: none.
    std::function<void(int32_t clockBefore)> beforePass;
    std::function<void(int32_t clockBefore)> afterPass;
    // Called after the last pass, before the battle ends and is concluded
    // (tests mark casualties here); empty: none.
    std::function<void(GameState*)> beforeEnd;
    // Called once the battle is concluded (and autosaved), before the
    // autosave is checked (campaign_tool's timing); empty: none.
    std::function<void()> afterConclusion;
    std::string autosave;      // the conclusion's autosave (operations and campaigns)
    // --order: checked once the battle is set up (false with the reason ends
    // the run with 1), then run at the first pass, after the script's due
    // entries when scripted; empty: none.
    std::function<bool(std::string* why)> checkFirstPass;
    std::function<void()> atFirstPass;
    // The player's air-strike call of a script's `air` entry (side, x, y; the
    // heading or -1); empty: OrderAirStrike. net-host's also tells the joiner.
    std::function<int(int, int, int)> air;
    // Called after the battle is loaded in place of skipping deployment
    // (net-host deploys with its joiner and begins); empty: deployment skipped.
    std::function<void()> deploy;
    // The battle's choice in place of ChooseNextBattle (net-host's operation
    // presses the battle-group screen's Begin, which chooses it and waits
    // for the joiner); false: no battle.
    std::function<bool(GameState*)> choose;
    // Called once the battle is set up, before the first pass (--view
    // attaches the view here); empty: none.
    std::function<void()> afterStart;
    // Called once the game is started or loaded, before the battle is chosen
    // (tests stage the strategic turn here); false stops the run as an
    // error; empty: none.
    std::function<bool(GameState*)> afterGameStart;
};

struct RunReport {
    int exitCode = 1;
    int status = 0;
    int32_t endClock = 0;
    uint32_t passes = 0;
    uint64_t draws = 0;
    uint64_t traces = 0;
    uint64_t finalHash = 0;
};

using Out = std::function<void(const std::string&)>;

inline std::string Hex(uint64_t v) {
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

// Starts a new game of the scenario (the game folder current) as the game's
// set-up screen starts one for a new player: the parameter block the set-up
// gives (DefaultSetupParams: its local side, difficulty and options), the game started into the holder and the
// strategic map set up for it (a single battle's groups then stand on its
// node, so the strategic answers of the battle are real). battle_tool run
// and campaign_tool play start their scenarios through it.
inline bool StartScenarioAsSetUp(const std::string& scenario, const Out& err) {
    ScenarioHeader header;
    if (ReadScenarioHeader(scenario.c_str(), &header) != 1) {
        err(scenario + " is not a scenario");
        return false;
    }
    const GameParams params = DefaultSetupParams(header.kind);
    if (StartNewGameIntoHolder(scenario.c_str(), header.kind, &params) != 1) {
        err("cannot start " + scenario);
        return false;
    }
    if (StrategicMap* map = GetStrategicMap(); map && !map->NewCampaign(GameStateHolder::Current())) {
        err("cannot set up the strategic map of " + scenario);
        return false;
    }
    return true;
}

// Doubles every battle group's roster of the game: each team again, under a
// new formation id (the benchmarks' larger battles). The largest group's
// team count after, or 0 when a team could not be copied.
inline int DoubleBattleGroupRosters(GameState* gs) {
    int teams = 0;
    for (auto& g : gs->campaign.battleGroups.groups) {
        if (g == nullptr) continue;
        Roster copy;
        copy.Assign(g->roster);
        while (copy.TeamCount() > 0)
            if (g->roster.TransferTeamAs(copy, 0, copy.TeamFormationId(0), copy.TeamSlot(0)) < 0) return 0;
        teams = std::max(teams, g->roster.TeamCount());
    }
    return teams;
}

// Starts the game from the scenario or the save (the game folder current).
// A new game's rosters draw from the game generator before the battle's seed
// is set, so the generator is first put back where a process starts it (0):
// the game comes out the same whatever ran earlier in the process. A saved
// game keeps its own option block; a scenario starts as the set-up screen
// starts it (StartScenarioAsSetUp): the battle a single-player game of it is.
inline bool StartGame(const RunOptions& o, const Out& err) {
    SetRandomSeed(0);
    if (!o.save.empty()) {
        if (LoadGameIntoHolder(o.save.c_str(), true) != 1) {
            err("cannot load the saved game " + o.save);
            return false;
        }
        return true;
    }
    return StartScenarioAsSetUp(o.scenario, err);
}

// Reads the conclusion's autosave back into a state of its own (the live
// game and the per-game values stay as they are) and checks the game-state
// invariants. 1 loaded and whole, 0 not written (a single battle, or the
// campaign ended), -1 unreadable or broken (`err` says why).
// `groups` are the battle's groups (indexes of the group list, which a save
// keeps in its order).
inline int CheckAutosave(const std::string& path, bool written, const int32_t groups[2], const Out& out,
                         const Out& err) {
    if (!written) {
        out("autosave none");
        return 0;
    }
    const PerGameGlobals globals = CapturePerGameGlobals();
    int32_t zoneValues[kMapSlots][kMapZones];
    std::memcpy(zoneValues, MapZoneValueTable, sizeof zoneValues);
    auto back = std::make_unique<GameState>();
    const bool loaded = LoadGame(back.get(), path.c_str(), true) == 1;
    RestorePerGameGlobals(globals);
    std::memcpy(MapZoneValueTable, zoneValues, sizeof zoneValues);
    if (!loaded) {
        err("the autosave " + path + " does not load");
        return -1;
    }
    std::string why;
    if (!CheckGameStateInvariants(*back, &why)) {
        err("the autosave " + path + " breaks the game-state invariants: " + why);
        return -1;
    }
    std::string line = "autosave loaded, invariants hold";
    for (int side = 0; side < 2; ++side) {
        const int g = groups[side];
        const BGROUP_data_class* group = back->campaign.battleGroups.At(g);
        line += "; side " + std::to_string(side) + " group " + std::to_string(g);
        if (group != nullptr)
            line += " " + std::to_string(group->roster.TeamCount()) + " teams " +
                    std::to_string(group->roster.SoldierCount()) + " soldiers";
    }
    out(line);
    return 1;
}

// What a fought battle ended with.
struct BattleReport {
    int exitCode = 1;      // as RunBattle's
    int status = 0;        // the battle status (the result)
    int32_t endClock = 0;  // the battle clock at the end
};

// Fights the next battle of the live game `gs` (the game folder current and
// the game started or loaded): seeds, chooses and begins the battle, skips
// deployment, runs the passes, concludes it (the autosave with
// `o.autosave`) and prints through `out`. campaign_tool play fights each
// battle of a campaign through it.
inline BattleReport FightBattle(GameState* gs, const RunOptions& o, const std::vector<ScriptEntry>& entries,
                                const Out& out, const Out& err) {
    BattleReport report;
    GameOptionBlock& options = gs->campaign.params.options;
    for (const auto& choose : o.optionChoices) choose(options);
    if (o.timeLimit > 0) {
        options.endTimer = 1;
        options.timerValue = o.timeLimit;
    } else if (o.timeLimit == 0) {
        options.endTimer = 0;
    }
    SupportRequests requests;
    // The player's calls: each request spends the side's availability with it.
    requests.mortar = OrderMortarBarrage;
    requests.artillery = OrderArtilleryBarrage;
    requests.air = o.air ? o.air : std::function<int(int, int, int)>(OrderAirStrike);
    requests.supply = RequestSupplyDrop;
    requests.demolish = RequestBridgeDemolition;
    requests.arrive = ArriveSupport;
    RunHooksScope hooksInForce;
    RoutingClockScope routingClock;
    OrderListsScope orderLists;
    ScriptHooks script(entries, requests);
    if (!o.script.empty()) InstallSimOrderHooks(&script);
    else InstallUnscriptedHooks();
    ScriptedAIScope scriptedAI(!o.script.empty());  // a scripted battle keeps the least AI services
    SetSetupAIBoth(o.aiBoth);
    uint32_t now = 1000;
    SetPlatformClockOverride([&now] { return now; });
    if (!o.seeded) SetRandomSeed(o.seed);
    const uint64_t draws0 = GameRandomDrawCount();
    const uint64_t traces0 = SightTraceCount();
    if (o.choose ? !o.choose(gs) : ChooseNextBattle(gs) != 1) {
        err("no battle can be set up");
        SetPlatformClockOverride({});
        SetSetupAIBoth(false);
        return report;
    }
    if (o.weather >= 0) CurrentBattleMap().weatherCode = o.weather;
    BeginBattle(gs);
    if (o.deploy)
        o.deploy();
    else
        StartBattleProper();
    // The rounds each side holds at the start (the unscripted run's summary).
    const long long roundsAtStart[2] = {RoundsHeld(0), RoundsHeld(1)};
    if (o.checkFirstPass) {
        std::string why;
        if (!o.checkFirstPass(&why)) {
            err(why);
            SetPlatformClockOverride({});
            SetSetupAIBoth(false);
            return report;
        }
    }
    if (!o.script.empty()) script.afterEntries = o.atFirstPass;
    if (o.afterStart) o.afterStart();
    uint32_t passes = 0;
    bool capped = false;
    int32_t firstContact = -1;  // the clock of the pass in which the first shot was reported
    while (true) {
        if (!o.untilResult && static_cast<int>(passes) >= o.ticks) break;
        if (o.untilResult && static_cast<int>(passes) >= o.maxTicks) { capped = true; break; }
        const int32_t before = CurrentBattleUnits().battle.clock;
        if (o.beforePass) o.beforePass(before);
        if (passes == 0 && o.script.empty() && o.atFirstPass) o.atFirstPass();
        RunBattlePass(gs);
        if (firstContact < 0 && HasContactBeenMade()) firstContact = CurrentBattleUnits().battle.clock;
        if (o.afterPass) o.afterPass(before);
        ++passes;
        if (o.hashEvery > 0 && passes % static_cast<uint32_t>(o.hashEvery) == 0)
        {
            std::string line = std::to_string(CurrentBattleUnits().battle.clock) + " " + Hex(BattleStateHash(gs));
            if (o.hashGroups)
                for (const BattleHashGroup& g : BattleStateHashGroups(gs)) line += std::string(" ") + g.name + "=" + Hex(g.hash);
            out(line);
        }
        if (IsBattleOver()) break;
        const BattleFrameClock* fc = GetBattleFrameClock();
        now += static_cast<uint32_t>(fc != nullptr ? fc->passInterval : 100);
    }
    const int status = gs->battleStatus;
    const int32_t clock = CurrentBattleUnits().battle.clock;
    const uint64_t hash = BattleStateHash(gs);
    out("result " + std::to_string(status) + " reason " + std::to_string(BattleEndReasonId(status)));
    out("end clock " + std::to_string(clock) + " passes " + std::to_string(passes));
    out("draws " + std::to_string(GameRandomDrawCount() - draws0) + " sight traces " +
        std::to_string(SightTraceCount() - traces0));
    out("final hash " + Hex(hash));
    // A battle without a script ends with the commander's per-side summary.
    if (o.script.empty()) {
        for (const std::string& line : CommanderSummaryLines(roundsAtStart)) out(line);
        out(firstContact >= 0 ? "first contact " + std::to_string(firstContact) : std::string("no contact"));
    }
    if (o.beforeEnd) o.beforeEnd(gs);
    hooksInForce.Restore();
    SetPlatformClockOverride({});
    SetSetupAIBoth(false);
    // The simulation's half of EndBattle concludes the battle; an operation or
    // a campaign autosaves (a single battle saves nothing). A file the save
    // replaces gets a new time, so an old file left there is not taken for it.
    namespace fs = std::filesystem;
    std::error_code ec;
    const bool existed = !o.autosave.empty() && fs::exists(o.autosave, ec);
    const auto stamp = existed ? fs::last_write_time(o.autosave, ec) : fs::file_time_type();
    const int ended = EndBattleSimulation(gs, o.autosave.empty() ? nullptr : o.autosave.c_str());
    if (ended != 1) {
        err("the conclusion failed (the write-back or the autosave, code " + std::to_string(ended) +
            "); no save was written");
        return report;
    }
    if (o.afterConclusion) o.afterConclusion();
    // The statistics and the score as the conclusion counted them.
    for (int side = 0; side < 2; ++side) {
        const BattleStatsRecord& r = gs->campaign.statsA[side];
        std::string line = "side " + std::to_string(side) + " stats";
        for (int16_t c : r.counters) line += " " + std::to_string(c);
        line += " value " + std::to_string(r.victoryValuePoints) + " points " + std::to_string(r.startPoints) + " " +
                std::to_string(r.currentPoints);
        out(line);
    }
    out("score " + std::to_string(gs->campaign.statsA[0].scoreCode) + " k " + std::to_string(gs->battleResult));
    if (!o.autosave.empty()) {
        const bool written = fs::exists(o.autosave, ec) && (!existed || fs::last_write_time(o.autosave, ec) != stamp);
        if (CheckAutosave(o.autosave, written, gs->battle.battleValues, out, err) < 0) return report;
    }
    report.status = status;
    report.endClock = clock;
    report.exitCode = capped ? 2 : (status != 1 ? 0 : (o.untilResult ? 2 : 0));
    return report;
}

// Runs the battle of options `o` on the game folder already made current
// (SetUpToolGame): starts the scenario or loads the save, then fights it
// (FightBattle). The exit code: 0 a result (or the passes asked for), 2 the
// cap reached with --until-result, 1 an error.
inline int RunBattle(const RunOptions& o, const std::vector<ScriptEntry>& entries, const Out& out, const Out& err) {
    if (!StartGame(o, err)) return 1;
    GameState* gs = GameStateHolder::Current();
    if (o.afterGameStart && !o.afterGameStart(gs)) return 1;
    return FightBattle(gs, o, entries, out, err).exitCode;
}

}  // namespace sessionrun
