#pragma once
// campaign_tool's `play`: an operation or a campaign played without a window
// through the turn sequence the strategic screen and the debriefing drive
// (CampaignTurn): the local side's orders from a file (or none), the end of
// the turn, each battle fought as a stub (StubBattle.h) or as a real battle
// through battle_tool's runner (SessionRun.h), the game file reloaded after
// each battle as the debriefing's Continue does, and the next turn. Checks at
// every turn's start (the game-state invariants; the game file read back and
// written again byte for byte) and before every battle (the strategic part
// alone). Header-only so that the tests run it in-process. The orders format
// is in docs/formats.md.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "battle/sim/BattleConclusion.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "state/GameStateInvariants.h"
#include "state/SaveGame.h"
#include "strategic/BGMenuOrders.h"
#include "strategic/CampaignTurn.h"
#include "strategic/StrategicMap.h"
#include "strategic/StrategicNode.h"
#include "strategic/StubBattle.h"
#include "rules/GameRandom.h"

#include "../battle_tool/Losses.h"
#include "../battle_tool/SessionRun.h"

namespace campaignplay {

using Out = std::function<void(const std::string&)>;

// --- the orders file -----------------------------------------------------------------------

struct OrderLine {
    int line = 0;
    int turn = 0;             // the runner's turn number (1 the first order phase)
    std::string verb;
    std::vector<int> args;
};

// Parses the orders file; false with `error` naming the line.
inline bool ParseOrders(std::istream& in, std::vector<OrderLine>* out, std::string* error) {
    // verb -> (argument kinds: 'b' a BG index 0..63, 'm' a map index 0..63)
    static const std::map<std::string, std::string> kVerbs = {
        {"move", "bm"},   {"hold", "b"},     {"merge", "b"},  {"withdraw", "b"},  {"swap", "m"},     {"air", "b"},
        {"mortar", "b"},  {"naval", "b"},   {"resupply", "m"}, {"strike", "m"},  {"bombard", "m"},
    };
    std::string text;
    int line = 0, turn = 0;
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
        auto number = [](const std::string& s, long lo, long hi, long* v) {
            char* end = nullptr;
            *v = std::strtol(s.c_str(), &end, 10);
            return !s.empty() && *end == '\0' && *v >= lo && *v <= hi;
        };
        if (w[0] == "turn") {
            long v = 0;
            if (w.size() != 2 || !number(w[1], 1, 1000000, &v)) return fail("\"turn\" takes one turn number 1..1000000");
            if (v < turn) return fail("turn " + w[1] + " comes after turn " + std::to_string(turn));
            turn = static_cast<int>(v);
            continue;
        }
        auto verb = kVerbs.find(w[0]);
        if (verb == kVerbs.end()) return fail("unknown order \"" + w[0] + "\"");
        if (turn == 0) return fail("an order before the first \"turn\" line");
        const std::string& kinds = verb->second;
        if (w.size() != kinds.size() + 1)
            return fail("\"" + w[0] + "\" takes " + std::to_string(kinds.size()) + " argument(s)");
        OrderLine o;
        o.line = line;
        o.turn = turn;
        o.verb = w[0];
        for (size_t k = 0; k < kinds.size(); ++k) {
            long v = 0;
            if (!number(w[k + 1], 0, 63, &v))
                return fail(std::string("bad ") + (kinds[k] == 'b' ? "BG" : "map") + " \"" + w[k + 1] + "\" (0..63)");
            o.args.push_back(static_cast<int>(v));
        }
        out->push_back(o);
    }
    return true;
}

// Gives one order of the local side; false with the refusal's reason.
inline bool GiveOrder(StrategicMap& map, const OrderLine& o, std::string* why) {
    const int side = map.LocalSide();
    const std::string& v = o.verb;
    const bool menu = v == "move" || v == "hold" || v == "merge" || v == "withdraw";
    if (menu || v == "air" || v == "mortar" || v == "naval") {
        const std::string bg = "BG " + std::to_string(o.args[0]);
        // Only what the strategic screen offers the BG where it shows it
        // (FindShownBG): its menu and its drag for a mobile BG; the support
        // tokens alone for a garrison, in a slot or shown in the empty first one.
        const BGMenuRefusal refusal = PlayerBGMenuRefusal(map, o.args[0]);
        if (refusal == BGMenuRefusal::NotOnMap || refusal == BGMenuRefusal::OtherSide) {
            *why = bg + " is not one of the local side's on the map";
            return false;
        }
        if (refusal == BGMenuRefusal::Garrison && menu) {
            *why = bg + " is a garrison: the strategic screen gives it support orders only";
            return false;
        }
        if (refusal != BGMenuRefusal::None && refusal != BGMenuRefusal::Garrison) {
            *why = bg + " has no icon of the local side on the strategic screen";
            return false;
        }
    }
    // The steps the player's menu and drags take (BGMenuOrders.h).
    map.SetLastError(-1);
    bool done = true;
    if ((v == "resupply" || v == "strike" || v == "bombard") && !MapTakesMapOrders(map, o.args[0])) {
        *why = "map " + std::to_string(o.args[0]) + " has no tile for map orders on the strategic screen";
        return false;
    }
    if (v == "move") {
        // Only a map the screen lets the icon drop on.
        const std::vector<int> targets = MoveTargetsOfBG(map, o.args[0]);
        const StrategicNode* at = map.FindNodeOfBG(o.args[0]);
        if (at != nullptr && at->mapIndex != o.args[1] &&
            std::find(targets.begin(), targets.end(), o.args[1]) == targets.end()) {
            *why = "BG " + std::to_string(o.args[0]) + " cannot be dropped on map " + std::to_string(o.args[1]) +
                   " on the strategic screen";
            return false;
        }
        const BGMoveDrop drop = DropBGMove(map, o.args[0], o.args[1]);
        if (drop == BGMoveDrop::OwnMap) {
            *why = "BG " + std::to_string(o.args[0]) + " is on map " + std::to_string(o.args[1]) + " already";
            return false;
        }
        done = drop == BGMoveDrop::Ordered;
    } else if (v == "hold") ToggleHoldBG(map, o.args[0]);
    else if (v == "merge") {
        if (!ToggleMergeBGs(map, o.args[0])) {
            *why = "BG " + std::to_string(o.args[0]) + " has no second BG of the local side on its map";
            return false;
        }
    } else if (v == "withdraw") ToggleWithdrawBG(map, o.args[0]);
    else if (v == "air") done = GiveBGSupport(map, o.args[0], kOrderAirSupport);
    else if (v == "mortar") done = GiveBGSupport(map, o.args[0], kOrderMortar);
    else if (v == "naval") done = GiveBGSupport(map, o.args[0], kOrderNaval);
    else if (v == "resupply") done = map.OrderAirResupply(side, o.args[0]);
    else if (v == "strike") done = map.OrderAirStrike(side, o.args[0]);
    else if (v == "bombard") done = map.OrderBombardment(side, o.args[0]);
    else if (v == "swap") {
        StrategicNode* n = map.FindNodeOfMap(o.args[0]);
        if (n == nullptr || n->bg[side * 2] == -1 || n->bg[side * 2 + 1] == -1) {
            *why = "map " + std::to_string(o.args[0]) + " holds no two BGs of the local side";
            return false;
        }
        // The swap is a row of the menu of either BG.
        if (PlayerBGMenuRefusal(map, n->bg[side * 2]) != BGMenuRefusal::None &&
            PlayerBGMenuRefusal(map, n->bg[side * 2 + 1]) != BGMenuRefusal::None) {
            *why = "map " + std::to_string(o.args[0]) + " holds no BG of the local side with a menu on the strategic screen";
            return false;
        }
        n->SwapBGSlots(side, 0, 1);
    }
    if (!done) *why = "refused, code " + std::to_string(map.LastError());
    return done;
}

// --- the options -----------------------------------------------------------------------------

// What the wall time of a run is spent on: the game's strategic side (the
// model, the turn sequence, the conclusions' strategic step and autosaves,
// the reloads; stub battles too), real battles (from the choice to the last
// pass), and the runner's own checks (the round trips, the autosave's check).
enum class TimeAccount { kStrategic, kBattle, kChecks };

struct PlayOptions {
    std::string data;             // the game folder
    std::string scenario;         // a scenario (relative to the game folder) ...
    std::string save;             // ... or a saved game
    int32_t seed = 1;
    bool realBattles = false;
    bool aiBoth = false;
    std::string orders;           // the orders file
    int seeEnemy = -1;            // -1 as the game has it; 0 none, 1 the local side, 2 both
    int maxTurns = 200;
    int timeLimit = -1;           // real battles: the end timer (clock units)
    bool hashEveryTurn = false;
    int battleHashEvery = 0;
    std::string saveEveryTurn;    // a folder keeping the checked files and the reloaded game files
    bool events = false;
    int lossSeconds = -1;         // real battles: the local side's losses in each battle's first N seconds
    std::string gameFile;         // the game file; empty: a temporary of the process
    // The tool's closing timing: called as the run goes from one account of
    // its wall time to the next; empty: none.
    std::function<void(TimeAccount)> enterAccount;
};

// Parses play's arguments (argv[first] on); false with the bad option named.
inline bool ParsePlayOptions(int argc, char** argv, int first, PlayOptions* o, std::string* error) {
    auto fail = [&](const std::string& why) {
        *error = why;
        return false;
    };
    auto number = [](const std::string& s, long lo, long hi, long* v) {
        char* end = nullptr;
        *v = std::strtol(s.c_str(), &end, 10);
        return !s.empty() && *end == '\0' && *v >= lo && *v <= hi;
    };
    bool seeded = false;
    for (int i = first; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        auto value = [&]() { return std::string(argv[++i]); };
        long v = 0;
        if (a == "--ai-both") o->aiBoth = true;
        else if (a == "--hash-every-turn") o->hashEveryTurn = true;
        else if (a == "--events") o->events = true;
        else if (!hasValue) return fail("option " + a + (a.rfind("--", 0) == 0 ? " needs a value or is unknown" : " is unknown"));
        else if (a == "--data") o->data = value();
        else if (a == "--scenario") o->scenario = value();
        else if (a == "--save") o->save = value();
        else if (a == "--orders") o->orders = value();
        else if (a == "--save-every-turn") o->saveEveryTurn = value();
        else if (a == "--seed") {
            const std::string s = value();
            if (!number(s, -2147483647L, 2147483647L, &v)) return fail("--seed \"" + s + "\" is not a 32-bit number");
            o->seed = static_cast<int32_t>(v);
            seeded = true;
        } else if (a == "--battles") {
            const std::string s = value();
            if (s != "stub" && s != "real") return fail("--battles takes stub or real, not \"" + s + "\"");
            o->realBattles = s == "real";
        } else if (a == "--see-enemy") {
            const std::string s = value();
            if (s == "none") o->seeEnemy = 0;
            else if (s == "local") o->seeEnemy = 1;
            else if (s == "both") o->seeEnemy = 2;
            else return fail("--see-enemy takes none, local or both, not \"" + s + "\"");
        } else if (a == "--max-turns") {
            const std::string s = value();
            if (!number(s, 1, 100000, &v)) return fail("--max-turns \"" + s + "\" is not 1..100000");
            o->maxTurns = static_cast<int>(v);
        } else if (a == "--time-limit") {
            const std::string s = value();
            if (!number(s, 0, 10000000, &v)) return fail("--time-limit \"" + s + "\" is not 0..10000000");
            o->timeLimit = static_cast<int>(v);
        } else if (a == "--losses") {
            const std::string s = value();
            if (!number(s, 0, 1000000, &v)) return fail("--losses \"" + s + "\" is not 0..1000000");
            o->lossSeconds = static_cast<int>(v);
        } else if (a == "--battle-hash-every") {
            const std::string s = value();
            if (!number(s, 0, 1000000, &v)) return fail("--battle-hash-every \"" + s + "\" is not 0..1000000");
            o->battleHashEvery = static_cast<int>(v);
        } else {
            return fail("option " + a + " is unknown");
        }
    }
    if (o->data.empty()) return fail("--data is missing");
    if (!seeded) return fail("--seed is missing");
    if (o->scenario.empty() == o->save.empty()) return fail("give one of --scenario and --save");
    if (o->aiBoth && !o->orders.empty()) return fail("--orders and --ai-both exclude each other");
    if (o->lossSeconds >= 0 && !o->realBattles) return fail("--losses needs --battles real");
    return true;
}

// --- the checks ------------------------------------------------------------------------------

// The per-game values and zone values as they were, whatever a check loads.
class LoadSideEffects {
public:
    LoadSideEffects() : globals_(CapturePerGameGlobals()) { std::memcpy(zones_, MapZoneValueTable, sizeof zones_); }
    ~LoadSideEffects() {
        RestorePerGameGlobals(globals_);
        std::memcpy(MapZoneValueTable, zones_, sizeof zones_);
    }
    LoadSideEffects(const LoadSideEffects&) = delete;
    LoadSideEffects& operator=(const LoadSideEffects&) = delete;

private:
    PerGameGlobals globals_;
    int32_t zones_[kMapSlots][kMapZones];
};

struct MemoryFile {
    explicit MemoryFile(const std::string& bytes) : copy(bytes) {
        f = fmemopen(copy.empty() ? nullptr : copy.data(), copy.size(), "rb");
    }
    ~MemoryFile() {
        if (f != nullptr) std::fclose(f);
    }
    std::string copy;
    FILE* f = nullptr;
};

// The game file as the save's writer makes it (without the advance of a
// finished turn), loaded into a state and a map of their own as a load into
// the game does (the staged read, its after-load rules, the adopt and the
// BeginTurn that follows a load) and written again: the same bytes. The
// generator, the per-game values and the running game stay as they were.
inline bool CheckWholeRoundTrip(StrategicMap& map, std::string* bytes, std::string* why) {
    GameState* gs = map.State();
    if (gs == nullptr || !SerializeSaveGameAsIs(gs, &map, bytes)) {
        *why = "the game cannot be written";
        return false;
    }
    GameRandomCopyScope generator;
    LoadSideEffects effects;
    auto fresh = std::make_unique<GameState>();
    StrategicMap copy(map.Context().ForState(fresh.get()));
    MemoryFile file(*bytes);
    if (file.f == nullptr || LoadGameFromWithLayer(fresh.get(), file.f, true, &copy) != 1) {
        *why = "the game file written does not load";
        return false;
    }
    copy.AdoptStaged(fresh.get());
    copy.BeginTurn();
    std::string again;
    if (!SerializeSaveGameAsIs(fresh.get(), &copy, &again) || again != *bytes) {
        size_t at = 0;
        while (at < again.size() && at < bytes->size() && again[at] == (*bytes)[at]) ++at;
        *why = "the game file read back and written again differs at byte " + std::to_string(at) + " of " +
               std::to_string(bytes->size());
        return false;
    }
    return true;
}

// The strategic part alone, read back into a map of its own before the
// after-load rules and written again: the same bytes.
inline bool CheckPartRoundTrip(StrategicMap& map, std::string* bytes, std::string* why) {
    GameState* gs = map.State();
    if (gs == nullptr) return false;
    char* data = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&data, &size);
    const bool written = out != nullptr && map.Write(out);
    if (out != nullptr) std::fclose(out);
    *bytes = data != nullptr ? std::string(data, size) : std::string();
    std::free(data);
    if (!written) {
        *why = "the strategic part cannot be written";
        return false;
    }
    GameRandomCopyScope generator;
    LoadSideEffects effects;
    auto state = std::make_unique<GameState>();
    *state = *gs;
    StrategicMap copy(map.Context().ForState(state.get()));
    MemoryFile file(*bytes);
    if (file.f == nullptr || !copy.NewCampaign(state.get()) ||
        !copy.ReadSavedPart(file.f, state->scenario.header.stamp, state.get()) || std::fgetc(file.f) != EOF) {
        *why = "the strategic part written does not read back";
        return false;
    }
    char* data2 = nullptr;
    size_t size2 = 0;
    FILE* out2 = open_memstream(&data2, &size2);
    const bool again = out2 != nullptr && copy.Write(out2);
    if (out2 != nullptr) std::fclose(out2);
    const std::string bytes2 = data2 != nullptr ? std::string(data2, size2) : std::string();
    std::free(data2);
    if (!again || bytes2 != *bytes) {
        *why = "the strategic part read back and written again differs";
        return false;
    }
    return true;
}

// --- the run ---------------------------------------------------------------------------------

// The model's event records as lines (--events).
class EventLines : public StrategicObserver {
public:
    std::vector<std::string> lines;
    void NewDay(int day) override { lines.push_back("event new day " + std::to_string(day)); }
    void ClearEvents() override {}
    void Event(const StrategicEvent& e) override {
        char text[128];
        std::snprintf(text, sizeof text, "event %d side %d bg %d map %d %d slot %d %d", e.kind, e.side, e.bg, e.map,
                      e.secondMap, e.slot, e.secondSlot);
        lines.push_back(text);
    }
    void WithdrawalLine(int side, int bg, int stringId) override {
        lines.push_back("event withdrawal side " + std::to_string(side) + " bg " + std::to_string(bg) + " text " +
                        std::to_string(stringId));
    }
};

struct PlayReport {
    int exitCode = 1;
    int turns = 0;
    int battles = 0;
    int reloads = 0;
    std::string reason;
    int scoreCode = 0;
    int points[2] = {0, 0};
};

// The battle's seed: from the campaign's seed, the turns elapsed and the
// battle's map, all of them in the saved game (a turn fights at most one
// battle per map), so a game resumed from any save seeds its battles as the
// uninterrupted game did: seed x 1000 + elapsed x 64 + map + 1, modulo
// 2^31 - 1 (seed 9, elapsed 2, map 1: 9130).
inline int32_t BattleSeed(int32_t campaignSeed, int turnsElapsed, int map) {
    const int64_t v =
        (static_cast<int64_t>(campaignSeed) * 1000 + static_cast<int64_t>(turnsElapsed) * 64 + map + 1) %
        2147483647LL;
    return static_cast<int32_t>(v < 0 ? v + 2147483647LL : v);
}

// The screen mode of the game's set-up, from which a started or loaded game
// enters the strategic screen.
inline constexpr int kModeSetupScreen = 8;

inline std::string Hex16(uint64_t v) {
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

class PlayRun {
public:
    PlayRun(const PlayOptions& o, Out out, Out err) : o_(o), out_(std::move(out)), err_(std::move(err)) {}
    ~PlayRun() {
        if (StrategicMap* map = GetStrategicMap(); map != nullptr) {
            if (map->Observer() == &events_) map->SetObserver(nullptr);
            if (second_ && map->SecondOpponent() == second_.get()) map->SetSecondOpponent(nullptr);
        }
        if (ownsGameFile_ && !gameFile_.empty()) {
            std::error_code ec;
            std::filesystem::remove(gameFile_, ec);
        }
    }
    PlayRun(const PlayRun&) = delete;
    PlayRun& operator=(const PlayRun&) = delete;

    // Plays the game on the game folder already made current (SetUpToolGame).
    PlayReport Run();

private:
    bool Start();
    bool Fail(const std::string& why) {
        err_(why);
        report_.exitCode = 1;
        return false;
    }
    void SetSeeEnemy();
    bool TurnStartChecks();
    bool BattleChecks();
    bool GiveOrders();
    bool FightBattle(const CampaignStep& due, int32_t seed);
    void TurnLine();
    void FlushEvents();
    void End(const std::string& reason, int exitCode);
    std::string Keep(const std::string& name) const {
        return o_.saveEveryTurn.empty() ? std::string() : (std::filesystem::path(o_.saveEveryTurn) / name).string();
    }
    void KeepBytes(const std::string& name, const std::string& bytes) const {
        if (o_.saveEveryTurn.empty()) return;
        std::ofstream(Keep(name), std::ios::binary | std::ios::trunc) << bytes;
    }
    void KeepGameFile(const std::string& name) const {
        if (o_.saveEveryTurn.empty()) return;
        std::error_code ec;
        std::filesystem::copy_file(gameFile_, Keep(name), std::filesystem::copy_options::overwrite_existing, ec);
    }
    void Account(TimeAccount a) const {
        if (o_.enterAccount) o_.enterAccount(a);
    }
    // The runner's checks, timed apart from the game.
    struct ChecksTime {
        const PlayRun& run;
        explicit ChecksTime(const PlayRun& r) : run(r) { run.Account(TimeAccount::kChecks); }
        ~ChecksTime() { run.Account(TimeAccount::kStrategic); }
    };
    std::string Label() const {
        char text[48];
        std::snprintf(text, sizeof text, "turn%03d", report_.turns);
        return text;
    }

    const PlayOptions& o_;
    Out out_, err_;
    PlayReport report_;
    std::vector<OrderLine> orders_;
    size_t nextOrder_ = 0;
    std::string gameFile_;
    bool ownsGameFile_ = false;
    StrategicMap* map_ = nullptr;
    CampaignTurn turn_;
    EventLines events_;
    int battleOfTurn_ = 0;
    // --ai-both: the local side's opponent, owned here, attached to the map
    // again after each reload (the map's load keeps it and clears its targets).
    std::unique_ptr<StrategicAI> second_;
};

inline bool PlayRun::Start() {
    namespace fs = std::filesystem;
    if (!o_.orders.empty()) {
        std::ifstream in(o_.orders);
        std::string why;
        if (!in) return Fail("cannot read the orders file " + o_.orders);
        if (!ParseOrders(in, &orders_, &why)) return Fail(o_.orders + ": " + why);
    }
    map_ = GetStrategicMap();
    if (map_ == nullptr) return Fail("no strategic map");
    gameFile_ = o_.gameFile;
    if (gameFile_.empty()) {
        gameFile_ = (fs::temp_directory_path() / ("campaign_tool-play-" + std::to_string(::getpid()) + ".sav")).string();
        ownsGameFile_ = true;
    }
    if (!o_.saveEveryTurn.empty()) {
        std::error_code ec;
        fs::create_directories(o_.saveEveryTurn, ec);
    }
    SetRandomSeed(o_.seed);
    if (!o_.scenario.empty()) {
        ScenarioHeader header;
        if (ReadScenarioHeader(o_.scenario.c_str(), &header) != 1) return Fail(o_.scenario + " is not a scenario");
        if (header.kind != 2 && header.kind != 3) return Fail(o_.scenario + " is not an operation or a campaign");
        // As the set-up screen starts a new game (battle_tool run's start).
        if (!sessionrun::StartScenarioAsSetUp(o_.scenario, err_)) {
            report_.exitCode = 1;
            return false;
        }
        SetSeeEnemy();
        if (SaveGame(GameStateHolder::Current(), gameFile_.c_str()) != 1) return Fail("cannot write the game file " + gameFile_);
    } else {
        std::error_code ec;
        if (!fs::copy_file(o_.save, gameFile_, fs::copy_options::overwrite_existing, ec))
            return Fail("cannot copy " + o_.save + " to the game file " + gameFile_);
        if (LoadGameIntoHolder(gameFile_.c_str(), true) != 1) return Fail("cannot load the saved game " + o_.save);
        const int kind = GameStateHolder::Current()->scenario.header.kind;
        if (kind != 2 && kind != 3) return Fail(o_.save + " is not an operation or a campaign");
        SetSeeEnemy();
    }
    if (o_.events) map_->SetObserver(&events_);
    if (o_.aiBoth) {
        second_ = std::make_unique<StrategicAI>(map_->LocalSide() & 1);
        map_->SetSecondOpponent(second_.get());
    }
    turn_ = CampaignTurn(map_);
    turn_.SetGameFile(gameFile_);
    return true;
}

// --see-enemy: the game's see-enemy options (the set-up's, as the game
// state carries them), which the reconnaissance reads.
inline void PlayRun::SetSeeEnemy() {
    GameState* gs = GameStateHolder::Current();
    if (o_.seeEnemy < 0 || gs == nullptr) return;
    const int local = map_->LocalSide() & 1;
    for (int side = 0; side < 2; ++side)
        gs->campaign.params.options.seeEnemy[side] = o_.seeEnemy == 2 || (o_.seeEnemy == 1 && side == local) ? 1 : 0;
}

inline bool PlayRun::TurnStartChecks() {
    const ChecksTime timing(*this);
    GameState* gs = map_->State();
    std::string why;
    if (!CheckGameStateInvariants(*gs, &why)) return Fail("turn " + std::to_string(report_.turns) + ": the invariants: " + why);
    std::string bytes;
    const bool same = CheckWholeRoundTrip(*map_, &bytes, &why);
    KeepBytes(Label() + ".sav", bytes);
    if (!same) return Fail("turn " + std::to_string(report_.turns) + ": " + why);
    return true;
}

inline bool PlayRun::BattleChecks() {
    const ChecksTime timing(*this);
    GameState* gs = map_->State();
    std::string why;
    if (!CheckGameStateInvariants(*gs, &why))
        return Fail("turn " + std::to_string(report_.turns) + " battle " + std::to_string(battleOfTurn_) +
                    ": the invariants: " + why);
    std::string bytes;
    const bool same = CheckPartRoundTrip(*map_, &bytes, &why);
    KeepBytes(Label() + "-battle" + std::to_string(battleOfTurn_) + ".part", bytes);
    if (!same) return Fail("turn " + std::to_string(report_.turns) + " battle " + std::to_string(battleOfTurn_) + ": " + why);
    return true;
}

inline bool PlayRun::GiveOrders() {
    // Computer against computer: the local side's opponent gives its orders
    // in the order phase; the built-in one gives the other side's in EndTurn.
    if (second_) {
        second_->TakeTurn(*map_);
        return true;
    }
    while (nextOrder_ < orders_.size() && orders_[nextOrder_].turn < report_.turns) ++nextOrder_;
    for (; nextOrder_ < orders_.size() && orders_[nextOrder_].turn == report_.turns; ++nextOrder_) {
        const OrderLine& o = orders_[nextOrder_];
        std::string why;
        if (!GiveOrder(*map_, o, &why))
            out_("order line " + std::to_string(o.line) + " (" + o.verb + "): " + why);
    }
    return true;
}

inline void PlayRun::TurnLine() {
    const GameState* gs = map_->State();
    int onMap[2] = {0, 0};
    for (const auto& n : map_->Nodes())
        for (int i = 0; i < kNodeSlots; ++i)
            if (n->bg[i] != -1) ++onMap[i / 2];
    char text[256];
    std::snprintf(text, sizeof text, "turn %d elapsed %d day %d turn-of-day %d night %d weather %d bgs %d %d pending %d",
                  report_.turns, gs->campaign.params.turnsElapsed, gs->campaign.params.daysElapsed, map_->TurnOfDay(),
                  map_->IsNightTurn() ? 1 : 0,
                  static_cast<int>(map_->WeatherForDay(-1)), onMap[0], onMap[1], static_cast<int>(map_->PendingCount()));
    std::string line = text;
    if (o_.hashEveryTurn) line += " hash " + Hex16(StrategicStateHash(*map_));
    out_(line);
}

inline void PlayRun::FlushEvents() {
    for (const std::string& line : events_.lines) out_(line);
    events_.lines.clear();
}

inline bool PlayRun::FightBattle(const CampaignStep& due, int32_t seed) {
    ++report_.battles;
    ++battleOfTurn_;
    if (!BattleChecks()) return false;
    GameState* gs = map_->State();
    int status = 0;
    int32_t clock = 0;
    std::string lossLine;
    if (!o_.realBattles) {
        StubBattle b;
        if (!FightStubBattle(gs, gameFile_.c_str(), &b)) return Fail("the due battle cannot be set up");
        if (b.conclusion.writeBack != 1 || b.conclusion.saved < 0) return Fail("the battle's conclusion failed");
        status = b.outcome.status;
        clock = b.outcome.clock;
    } else {
        std::vector<std::string> lines;
        sessionrun::RunOptions r;
        r.seed = seed;
        r.seeded = true;
        r.untilResult = true;
        r.timeLimit = o_.timeLimit;
        r.aiBoth = o_.aiBoth;
        r.hashEvery = o_.battleHashEvery;
        r.autosave = gameFile_;
        // --losses: the local side (the player's) watched after each pass, as battle_tool run --losses.
        std::unique_ptr<losses::LossWatch> watch;
        if (o_.lossSeconds >= 0) {
            r.afterPass = [&watch, this](int32_t) {
                if (!watch)
                    watch = std::make_unique<losses::LossWatch>(CurrentBattleUnits().battle.localSide, o_.lossSeconds * 10);
                watch->Observe();
            };
        }
        // The battle up to its last pass; its conclusion and autosave are the
        // strategic side's; the autosave's check is the runner's.
        r.beforeEnd = [this](GameState*) { Account(TimeAccount::kStrategic); };
        r.afterConclusion = [this] { Account(TimeAccount::kChecks); };
        Account(TimeAccount::kBattle);
        const sessionrun::BattleReport b =
            sessionrun::FightBattle(gs, r, {}, [&](const std::string& line) { lines.push_back(line); }, err_);
        Account(TimeAccount::kStrategic);
        if (b.exitCode == 1) return Fail("the battle failed");
        for (const std::string& line : lines)
            if (o_.battleHashEvery > 0 && !line.empty() && line[0] >= '0' && line[0] <= '9') out_(line);
        status = b.status;
        clock = b.endClock;
        if (watch) lossLine = "; " + watch->Line();
    }
    char text[200];
    std::snprintf(text, sizeof text, "battle %d turn %d map %d groups %d %d seed %d result %d clock %d", report_.battles,
                  report_.turns, due.map, due.group[0], due.group[1], seed, status, clock);
    out_(text + lossLine);
    return true;
}

inline void PlayRun::End(const std::string& reason, int exitCode) {
    GameState* gs = map_->State();
    report_.reason = reason;
    report_.exitCode = exitCode;
    report_.scoreCode = ComputeVictoryPoints(gs);
    report_.points[0] = gs->campaign.statsB[0].victoryValuePoints;
    report_.points[1] = gs->campaign.statsB[1].victoryValuePoints;
    char text[256];
    std::snprintf(text, sizeof text, "end: %s; score code %d; victory points %d %d; turns %d battles %d reloads %d",
                  reason.c_str(), report_.scoreCode, report_.points[0], report_.points[1], report_.turns,
                  report_.battles, report_.reloads);
    out_(text);
}

inline std::string EndReason(const StrategicMap& map) {
    if (StrategicMap::LastTurnPassed(map.State())) return "the last turn passed";
    const int owner = map.Nodes().empty() ? -1 : map.Nodes().front()->owner;
    return "side " + std::to_string(owner) + " holds every node";
}

inline PlayReport PlayRun::Run() {
    if (!Start()) return report_;
    if (map_->IsCampaignOver()) {
        End(EndReason(*map_), 0);
        return report_;
    }
    // As the set-up screen goes to the game: the turn begun, then the
    // strategic screen entered from the set-up, whose return table gives the
    // turn state. A save taken while battles were due (every autosave after
    // a turn's battle but its last) goes on with those battles; its turn's
    // end has run already.
    map_->BeginTurn();
    turn_.Enter(kModeSetupScreen);
    bool inBattles = turn_.State() == kTurnBattles;
    while (true) {
        if (report_.turns >= o_.maxTurns) {
            End("the cap of " + std::to_string(o_.maxTurns) + " turns", 2);
            return report_;
        }
        ++report_.turns;
        battleOfTurn_ = 0;
        if (!TurnStartChecks()) return report_;
        if (!inBattles) {
            if (!GiveOrders()) return report_;
            turn_.EndOrderPhase();
            TurnLine();
            FlushEvents();
            turn_.TurnButton();  // the events are over: the battles
        } else {
            TurnLine();
            FlushEvents();
            inBattles = false;
        }
        CampaignStep step;
        bool turnOver = false;
        while (!turnOver) {
            // The generator is seeded for the battle before the turn chooses
            // it (its set-up record may draw), as battle_tool run seeds a
            // loaded game before it chooses: a battle after a reload can be
            // replayed alone from the game file kept then.
            int32_t seed = 0;
            if (int dueMap = -1; map_->PeekPendingBattle(&dueMap, nullptr, nullptr, 0)) {
                seed = BattleSeed(o_.seed, map_->State()->campaign.params.turnsElapsed, dueMap);
                SetRandomSeed(seed);
            }
            step = turn_.TurnButton();
            if (step.kind == CampaignStep::kBattleDue) {
                if (!FightBattle(step, seed)) return report_;
                FlushEvents();
                step = turn_.ContinueAfterBattle();
                if (step.reloaded) {
                    ++report_.reloads;
                    if (second_) map_->SetSecondOpponent(second_.get());
                    KeepGameFile(Label() + "-battle" + std::to_string(battleOfTurn_) + "-reload.sav");
                }
                if (step.kind == CampaignStep::kReloadFailed) {
                    Fail("the game file " + gameFile_ + " does not load after the battle");
                    return report_;
                }
            }
            FlushEvents();
            switch (step.kind) {
                case CampaignStep::kBattleDue:
                case CampaignStep::kBattlesOpened: break;
                case CampaignStep::kTurnBegun: turnOver = true; break;
                case CampaignStep::kCampaignEnded:
                case CampaignStep::kLeft:
                    End(EndReason(*map_), 0);
                    return report_;
                default:
                    Fail("the turn sequence stopped (step " + std::to_string(static_cast<int>(step.kind)) + ")");
                    return report_;
            }
        }
    }
}

// Plays the game of `o` on the game folder already made current.
inline PlayReport Play(const PlayOptions& o, const Out& out, const Out& err) {
    PlayRun run(o, out, err);
    return run.Run();
}

}  // namespace campaignplay
