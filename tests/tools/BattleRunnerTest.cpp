// battle_tool's runner in-process on the built demo game folder: the
// conclusion's autosave read back (the rosters it holds are the written-back
// ones and carry the battle's results), and --ai-both's set-up effect.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../../tools/battle_tool/DemoBattle.h"
#include "../../tools/battle_tool/SessionRun.h"
#include "../../tools/common/ToolSetup.h"
#include "ToolGameScope.h"
#include "battle/map/MapStateHash.h"
#include "battle/sim/BattleConclusion.h"
#include "battle/sim/BattleEnd.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/BattleStateHash.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/CommandTeams.h"
#include "state/BattleGroups.h"
#include "state/CampaignRules.h"
#include "state/GameStateInvariants.h"
#include "state/Roster.h"
#include "state/SaveGame.h"
#include "strategic/StrategicLinks.h"
#include "strategic/StrategicMap.h"
#include "rules/GameRandom.h"
#include "../support/TempPath.h"

namespace {

// Runs in the demo game folder with the rules as a fresh process has them,
// each run on battle records of its own; the working folder is put back.
class BattleRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The demo game set up afresh as a tool starts it, and put away after.
        ASSERT_TRUE(game_.Open("battle_runner_test"));
        ResetCampaignRules(&gCampaignRules);
        previous_ = SetCurrentBattleUnits(nullptr);
        SetCurrentBattleUnits(previous_);
    }
    void TearDown() override { SetCurrentBattleUnits(previous_); }

    // Each run on battle records of its own, as a fresh process has them;
    // they stay current after the run (the live state's battle records).
    int Run(const sessionrun::RunOptions& o, std::vector<std::string>* lines) {
        units_ = std::make_unique<BattleUnits>();
        SetCurrentBattleUnits(units_.get());
        std::string error;
        const int code = sessionrun::RunBattle(
            o, {}, [&](const std::string& line) { lines->push_back(line); },
            [&](const std::string& text) { error = text; });
        EXPECT_TRUE(error.empty()) << error;
        return code;
    }

    std::unique_ptr<BattleUnits> units_;
    BattleUnits* previous_ = nullptr;
    ToolGameScope game_;
};

// A roster's saved bytes (its own writer), for comparing whole rosters.
std::string RosterBytes(const Roster& r) {
    char* data = nullptr;
    size_t size = 0;
    FILE* f = ::open_memstream(&data, &size);
    if (f == nullptr) return {};
    const bool ok = r.Write(f);
    std::fclose(f);
    std::string bytes = ok ? std::string(data, size) : std::string("unwritable");
    std::free(data);
    return bytes;
}

// The member of the roster team at battle-group place `slot` named `name`
// (names are unique within the teams the test marks), null when none.
const RosterSoldierData* FindMember(const Roster& r, int32_t slot, const std::string& name) {
    const RosterTeamData* team = r.TeamEntry(r.FindTeamBySlot(slot));
    for (int k = 0; team != nullptr && k < kRosterActiveSlots; ++k) {
        const RosterSoldierData* s = team->members[k] >= 0 ? r.SoldierEntry(team->members[k]) : nullptr;
        if (s != nullptr && name == s->name) return s;
    }
    return nullptr;
}

// The campaign's battle concluded by the runner: the autosave it writes
// loads again with the game-state invariants holding, and its rosters are
// byte for byte those a write-back of the live battle records gives: the
// killed soldier is gone from the teams, the wounded one's worst health, the
// decorated one's award and experience and every team's battles-fought count
// are there. The live state keeps its battle records.
TEST_F(BattleRunnerTest, TheConclusionsAutosaveLoadsAgainWithTheBattlesResults) {
    const std::string path = ProcessTempPath("battle_runner_autosave.sav");
    std::remove(path.c_str());
    sessionrun::RunOptions o;
    o.save = "DemoSaves/Hollow Crossing";
    o.seed = 1;
    o.untilResult = true;
    o.timeLimit = 100;
    o.autosave = path;
    // The demo save holds no battle due: its turn opens, side 1's first BG
    // joins side 0's first on its map, and the battle there is listed. The
    // turn is not ended, so the autosave does not advance it (a save after
    // a turn's last battle holds the next turn, whose calendar refits the
    // rosters).
    o.afterGameStart = [](GameState*) {
        [] {
            StrategicMap* map = GetStrategicMap();
            map->BeginTurn();
            StrategicNode* held = nullptr;
            StrategicNode* from = nullptr;
            for (const auto& n : map->Nodes()) {
                if (!held && n->bg[0] != -1) held = n.get();
                if (!from && n->bg[2] != -1) from = n.get();
            }
            ASSERT_TRUE(held && from && held != from);
            const int b = from->bg[2];
            from->RemoveBG(b);
            held->PlaceBG(b);
            map->ListPendingBattles();
            ASSERT_EQ(map->PendingCount(), 1);
        }();
        return !::testing::Test::HasFatalFailure();
    };

    struct Marked {
        std::string killed, wounded, hero;
        int16_t killedId = -1;
        int32_t slot = -1;
        int16_t heroExperience = 0;
        int32_t teamValue = 0;
    } marked;
    o.beforeEnd = [&](GameState*) {
        // Side 0's first team of four or more with four differently named
        // members: one killed, one wounded, one with six kills (a decoration).
        for (int i = 0; i < TeamsInUse(0); ++i) {
            BattleTeam& t = TeamAt(0, i);
            if (t.data.teamType == -1 || t.memberCount < 4) continue;
            BattleSoldier* m[4] = {};
            uint8_t cursor = 0;
            for (BattleSoldier*& s : m) s = NextActiveTeamMember(t, &cursor);
            if (m[3] == nullptr) continue;
            int sameName = 0;
            for (int k = 0; k < kRosterFilledSlots; ++k)
                if (const BattleSoldier* x = MemberAt(t, k))
                    for (int j = 1; j < 4; ++j) sameName += std::strcmp(x->data.name, m[j]->data.name) == 0 ? 1 : 0;
            if (sameName != 3) continue;
            m[1]->health = kHealthKilled;
            m[2]->health = kHealthWounded;
            m[3]->battleCounters[0] = 6;
            marked.killed = m[1]->data.name;
            marked.killedId = m[1]->id;
            marked.wounded = m[2]->data.name;
            marked.hero = m[3]->data.name;
            marked.heroExperience = m[3]->data.experience;
            marked.slot = t.data.slot;
            marked.teamValue = t.data.value;
            return;
        }
    };
    std::vector<std::string> lines;
    ASSERT_EQ(Run(o, &lines), 0);
    ASSERT_FALSE(marked.hero.empty()) << "no team of four on side 0";
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back().rfind("autosave loaded, invariants hold; side 0 group ", 0), 0u) << lines.back();

    GameState* live = GameStateHolder::Current();
    GameState loaded;
    ASSERT_EQ(LoadGame(&loaded, path.c_str(), true), 1);
    std::remove(path.c_str());
    std::string why;
    EXPECT_TRUE(CheckGameStateInvariants(loaded, &why)) << why;

    // The live state: its battle records as the battle left them, its own
    // rosters not written back.
    const int group0 = live->battle.battleValues[0];
    EXPECT_NE(FindMember(live->campaign.battleGroups.At(group0)->roster, marked.slot, marked.killed), nullptr);
    EXPECT_EQ(SoldierAt(0, marked.killedId).health, kHealthKilled);

    // The saved rosters are those a write-back of the live records gives.
    GameState expected;
    expected = *live;
    ASSERT_EQ(WriteBackSideUnits(&expected), 1);
    for (int side = 0; side < 2; ++side) {
        const int g = live->battle.battleValues[side];
        ASSERT_NE(loaded.campaign.battleGroups.At(g), nullptr);
        EXPECT_GT(expected.campaign.battleGroups.At(g)->roster.TeamCount(), 0);
        EXPECT_EQ(RosterBytes(loaded.campaign.battleGroups.At(g)->roster),
                  RosterBytes(expected.campaign.battleGroups.At(g)->roster))
            << "side " << side;
    }
    const Roster& after = loaded.campaign.battleGroups.At(group0)->roster;
    ASSERT_GE(after.FindTeamBySlot(marked.slot), 0);
    EXPECT_EQ(FindMember(after, marked.slot, marked.killed), nullptr);
    const RosterSoldierData* wounded = FindMember(after, marked.slot, marked.wounded);
    ASSERT_NE(wounded, nullptr);
    EXPECT_EQ(wounded->health, kHealthWounded);
    const RosterSoldierData* hero = FindMember(after, marked.slot, marked.hero);
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->awards[0], 1);
    EXPECT_EQ(hero->battleCounters[0], 6);
    EXPECT_GT(hero->experience, marked.heroExperience);
    for (int t = 0; t < after.TeamCount(); ++t) EXPECT_EQ(after.TeamEntry(t)->value, marked.teamValue + 1) << t;
}

// The operation's battle on the Mixed map (its demo save after the first end
// of turn, a battle due there): side 0's airborne BG holds the west bank's
// bridge zone, so the charge stays laid, and side 0, the bridge's holder,
// gets the demolition panel counting down from the bridge's timer (300; side
// 1's difficulty 2 scales it by 1). Each attempt goes through the strategic
// map's bridge: one of its two zones held, an attempt succeeds on a draw
// below 50; a failure gives the bridge a new timer of 250..349 (a second
// draw) and the panel its next attempt that long after; a success brings the
// bridge down (flags 0) and ends the battle 100 clock units later with result
// 14. Seed 1 fails once, then succeeds (with the demo pools and garrisons
// of the operation's save, side 1 entering at Bridge East and the demo's
// name files; seeds 2, 7 and 12 succeed at once, seeds 3, 8, 9 and 11 fail
// once, seeds 4, 6 and 10 twice, seed 5 three times: the draws are the
// battle's, so the seed's outcome follows its course; it moved when the
// tanks went on the armour classes and again when split-off men walked back
// to their teams on routes planned from where they stand).
TEST_F(BattleRunnerTest, TheBridgeHolderDemolishesTheMixedMapsBridge) {
    // The demo game with its Campaign.txt rules (the fixture resets them): the bridge is one.
    ASSERT_TRUE(game_.Open("battle_runner_test"));
    struct Attempt {
        int32_t clock;
        int flags;
        int timer;
        int32_t next;
        bool operator==(const Attempt& o) const {
            return clock == o.clock && flags == o.flags && timer == o.timer && next == o.next;
        }
    };
    std::vector<Attempt> attempts;
    BridgePanelState atStart;
    sessionrun::RunOptions o;
    o.save = "DemoSaves/River Crossing Battle";
    o.seed = 1;
    o.untilResult = true;
    o.timeLimit = 0;
    o.maxTicks = 3000;
    o.afterStart = [&] { atStart = CurrentBattleState().bridgePanel; };
    // Side 0 is the player's, without orders: the test asks as soon as the panel allows.
    o.beforePass = [&](int32_t) {
        const BridgePanelState& p = CurrentBattleState().bridgePanel;
        const int32_t clock = CurrentBattleUnits().battle.clock;
        if (p.exists == 0 || p.active == 0 || clock < p.nextAttempt || attempts.size() >= 3) return;
        EXPECT_FALSE(RequestBridgeDemolition(1));  // not the holder
        EXPECT_TRUE(RequestBridgeDemolition(0));
        StrategicMap* map = GetStrategicMap();
        const StrategicBridge* b = map->BridgeOfMap(1);
        ASSERT_NE(b, nullptr);
        attempts.push_back({clock, b->flags, map->GetBridgeTimer(1), p.nextAttempt});
    };
    std::vector<std::string> lines;
    ASSERT_EQ(Run(o, &lines), 0);
    EXPECT_EQ(atStart.exists, 1);
    EXPECT_EQ(atStart.side, 0);
    EXPECT_EQ(atStart.active, 1);
    EXPECT_EQ(atStart.nextAttempt, 300);
    // clock, bridge flags (3 standing with its charge, 0 down), timer, next attempt
    const std::vector<Attempt> expected = {{300, 3, 289, 589}, {589, 0, -1, 589}};
    EXPECT_EQ(attempts, expected);
    for (size_t k = 0; k + 1 < attempts.size(); ++k) {
        EXPECT_GE(attempts[k].timer, 250);
        EXPECT_LE(attempts[k].timer, 349);
        EXPECT_EQ(attempts[k].next, attempts[k].clock + attempts[k].timer);
    }
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "result 14 reason " + std::to_string(BattleEndReasonId(14)));
    EXPECT_EQ(lines[1], "end clock 689 passes 689");
}

// A single battle saves nothing: the runner says so, and a file already at
// the path is left as it was.
TEST_F(BattleRunnerTest, ASingleBattleWritesNoAutosave) {
    const std::string path = ProcessTempPath("battle_runner_single.sav");
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("previous save", f);
        std::fclose(f);
    }
    sessionrun::RunOptions o;
    o.scenario = "Data/Battles/Village Skirmish";
    o.seed = 3;
    o.ticks = 20;
    o.autosave = path;
    std::vector<std::string> lines;
    ASSERT_EQ(Run(o, &lines), 0);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "autosave none");
    char text[32] = {};
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fread(text, 1, sizeof text - 1, f), 13u);
    std::fclose(f);
    EXPECT_STREQ(text, "previous save");
    std::remove(path.c_str());
}

// The set-up's effect: each real command team's controller and reporting,
// and the two computer flags.
struct ControlSeen {
    bool computer[2] = {false, false};
    std::vector<std::pair<int, int>> teams[2];
};

// --ai-both gives every real team of both sides controller 0 and reporting
// 0 and sets both computer flags (seen after the first pass), and the next
// run without it is back to the local side's player control. The start
// deployment scores the cells of the side the computer plays (side 1
// without the option, side 0 with it) apart, so the placements differ; every
// team is placed either way.
TEST_F(BattleRunnerTest, AIBothHandsBothSidesToTheComputer) {
    struct Seen {
        ControlSeen start;
        std::vector<std::string> places;
        std::vector<std::string> lines;
        std::string mapHash;
    } seen[3];
    for (int run = 0; run < 3; ++run) {
        Seen& s = seen[run];
        sessionrun::RunOptions o;
        o.scenario = "Data/Battles/Village Skirmish";
        o.seed = 11;
        o.ticks = 1;
        o.aiBoth = run == 1;
        o.beforeEnd = [&s](GameState* gs) {
            const UnitsBattleState& b = CurrentBattleUnits().battle;
            for (int side = 0; side < 2; ++side) {
                s.start.computer[side] = b.computerSide[side];
                for (const CommandTeam* c : CommandTeamsOf().sideReal[side])
                    s.start.teams[side].push_back({c->controller, static_cast<int>(c->reporting)});
            }
            for (int side = 0; side < 2; ++side)
                for (int i = 0; i < TeamsInUse(side); ++i) {
                    const BattleTeam& t = TeamAt(side, i);
                    s.places.push_back(std::to_string(t.tile) + "." + std::to_string(t.element));
                }
            for (const BattleHashGroup& g : BattleStateHashGroups(gs))
                if (std::string(g.name) == "map") s.mapHash = sessionrun::Hex(g.hash);
        };
        EXPECT_EQ(Run(o, &s.lines), 0);
    }
    const ControlSeen& off = seen[0].start;
    const ControlSeen& on = seen[1].start;
    EXPECT_FALSE(off.computer[0]);
    EXPECT_TRUE(on.computer[0]);
    EXPECT_TRUE(on.computer[1]);
    EXPECT_EQ(off.computer[1], seen[2].start.computer[1]);
    for (int side = 0; side < 2; ++side) {
        ASSERT_FALSE(on.teams[side].empty());
        ASSERT_EQ(on.teams[side].size(), off.teams[side].size());
        for (const auto& [controller, reporting] : on.teams[side]) {
            EXPECT_EQ(controller, 0);
            EXPECT_EQ(reporting, 0);
        }
    }
    // Without it the local side's teams are the player's.
    for (const auto& [controller, reporting] : off.teams[0]) {
        EXPECT_EQ(controller, 2);
        EXPECT_EQ(reporting, 1);
    }
    EXPECT_EQ(seen[2].start.teams[0], off.teams[0]);
    EXPECT_EQ(seen[2].start.teams[1], off.teams[1]);
    EXPECT_EQ(seen[1].places.size(), seen[0].places.size());
    for (const Seen& s : seen)
        for (const std::string& place : s.places) EXPECT_NE(place.rfind("-1.", 0), 0u) << place;
    EXPECT_FALSE(seen[0].mapHash.empty());
    EXPECT_FALSE(SetupAIBoth());
}

// The computer flags are the loaded battle's own: a battle run after an
// --ai-both one on the same battle records, with the least controllers'
// assignment (a scripted run), has neither side the computer's.
TEST_F(BattleRunnerTest, AIBothFlagsDoNotCarryIntoTheNextBattle) {
    units_ = std::make_unique<BattleUnits>();
    SetCurrentBattleUnits(units_.get());
    bool computer[2][2] = {};
    for (int run = 0; run < 2; ++run) {
        sessionrun::RunOptions o;
        o.scenario = "Data/Battles/Village Skirmish";
        o.seed = 11;
        o.ticks = 1;
        o.aiBoth = run == 0;
        o.script = "empty";  // scripted: the least controllers' assignment
        o.beforeEnd = [&computer, run](GameState*) {
            for (int side = 0; side < 2; ++side) computer[run][side] = CurrentBattleUnits().battle.computerSide[side];
        };
        std::string error;
        EXPECT_EQ(sessionrun::RunBattle(o, {}, [](const std::string&) {}, [&](const std::string& e) { error = e; }), 0)
            << error;
    }
    EXPECT_TRUE(computer[0][0]);
    EXPECT_TRUE(computer[0][1]);
    EXPECT_FALSE(computer[1][0]);
    EXPECT_FALSE(computer[1][1]);
}

// The tools that load a save and then seed (battle_tool units and the
// units benchmarks through DemoBattle, maptool's control command) give the
// same battle whatever ran before them in the process: reading a save makes
// no draw, and the map, its control and entry steps and the generator after
// them are the same after different earlier draws.
TEST_F(BattleRunnerTest, ALoadedDemoBattleDoesNotDependOnEarlierDraws) {
    uint64_t map[2] = {0, 0};
    int32_t seed[2] = {0, 0};
    int16_t entry[2][4] = {};
    for (int run = 0; run < 2; ++run) {
        units_ = std::make_unique<BattleUnits>();
        SetCurrentBattleUnits(units_.get());
        units_->battle.localSide = 0;
        units_->battle.setupPhase = true;
        SetRandomSeed(run == 0 ? 1 : 31337);
        for (int k = 0; k < 17 * run; ++k) GameRandom();
        const uint64_t draws = GameRandomDrawCount();
        ASSERT_EQ(LoadGameIntoHolder("DemoSaves/Village Skirmish", true), 1);
        EXPECT_EQ(GameRandomDrawCount(), draws);
        ASSERT_GE(demobattle::LoadBattle("DemoSaves/Village Skirmish", "Village", 1944, "battle_runner_test"), 0);
        GameState* gs = GameStateHolder::Current();
        map[run] = BattleMapStateHash(gs);
        seed[run] = GetRandomSeed();
        for (int k = 0; k < 4; ++k) entry[run][k] = gs->battle.entryRanges[k][0];
    }
    EXPECT_EQ(map[1], map[0]);
    EXPECT_EQ(seed[1], seed[0]);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(entry[1][k], entry[0][k]) << k;
}

}  // namespace
