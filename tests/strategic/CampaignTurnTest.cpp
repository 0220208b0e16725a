// The turn sequence without drawing: the return table on entry, the turn
// button's steps by (state, battle due, campaign ended), and Continue after
// a battle (reload, advance at once after the autosave, begin).
#include <gtest/gtest.h>

#include <vector>

#include "battle/units/BattleRecords.h"
#include "strategic/CampaignTurn.h"
#include "StrategicFixture.h"

namespace {

// Two maps joined, side 0's BG on map 0 and side 1's on map 1; six turns a day.
struct SequenceFixture : StrategicFixture {
    int a = -1, b = -1;
    int reloads = 0;
    bool reloadWorks = true;
    CampaignTurn turn;
    SequenceFixture() : turn(map.get()) {
        gCampaignRules.days = 3;
        gCampaignRules.turnsPerDay = 6;
        gs->scenario.lastTurn = 17;
        Node(0, 0, 0).Node(1, 1, 1).Connect(0, 1);
        a = BG(0, 0);
        b = BG(1, 0);
        EXPECT_TRUE(Build());
        Place(a, 0);
        Place(b, 1);
        turn.SetReload([this] {
            ++reloads;
            return reloadWorks;
        });
        map->BeginTurn();
    }
    // Side 1's BG moves onto map 0: a battle there at the end of the turn.
    void BattleOnMap0() {
        NodeOf(1).RemoveBG(b);
        Place(b, 0);
    }
};

std::vector<int> Texts(std::initializer_list<int> ids) { return std::vector<int>(ids); }

// Entry by the screen shown before, with the turn-done flag set (a new turn)
// or clear (battles due): turn-start line from 6 and 8 (a game just started
// or loaded, whose log starts empty), state and 32420 from 6, 8, 11, 12 and
// 24, selections cleared from those and from 18; any other screen changes
// nothing.
TEST(CampaignTurn, ReturnTable) {
    struct Case {
        int previous;
        bool turnDone;
        int stateBefore;
        int state;
        std::vector<int> texts;
        bool clearSelections;
        bool clearLog;
    } cases[] = {
        {6, true, 2, 0, Texts({32413}), true, true},
        {8, true, 2, 0, Texts({32413}), true, true},
        {8, false, 0, 2, Texts({32413, 32420}), true, true},
        {11, true, 2, 0, Texts({}), true, false},
        {11, false, 0, 2, Texts({32420}), true, false},
        {12, false, 0, 2, Texts({32420}), true, false},
        {24, true, 2, 0, Texts({}), true, false},
        {18, false, 0, 0, Texts({}), true, false},
        {18, true, 2, 2, Texts({}), true, false},
        {15, false, 1, 1, Texts({}), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "from " << c.previous << " turn done " << c.turnDone);
        SequenceFixture f;
        if (!c.turnDone) {
            f.BattleOnMap0();
            f.map->EndTurn();
        }
        ASSERT_EQ(f.map->TurnDone() != 0, c.turnDone);
        f.turn.SetState(c.stateBefore);
        const CampaignStep step = f.turn.Enter(c.previous);
        EXPECT_EQ(step.state, c.state);
        EXPECT_EQ(f.turn.State(), c.state);
        EXPECT_EQ(step.logTexts, c.texts);
        EXPECT_EQ(step.clearSelections, c.clearSelections);
        EXPECT_EQ(step.clearLog, c.clearLog);
    }
    // After turns have passed the turn-start line is 32415.
    SequenceFixture f;
    f.gs->campaign.params.turnsElapsed = 2;
    EXPECT_EQ(f.turn.Enter(6).logTexts, Texts({32415}));
}

// The turn button from state 0 to the next turn's state 0: (state, battle
// due, campaign ended) to (next state, what ran).
TEST(CampaignTurn, TurnButtonSteps) {
    struct Case {
        const char* what;
        bool battle;
        bool lastTurn;
        CampaignStep::Kind third;
        int stateAfter;
        int mode;
        std::vector<int> texts;
        int elapsed;
    } cases[] = {
        {"nothing due", false, false, CampaignStep::kTurnBegun, 0, 0, Texts({32415}), 1},
        {"a battle due", true, false, CampaignStep::kBattleDue, 2, 18, Texts({}), 0},
        {"the last turn", false, true, CampaignStep::kCampaignEnded, 2, 11, Texts({32414}), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SequenceFixture f;
        if (c.lastTurn) f.gs->scenario.lastTurn = 0;
        if (c.battle) f.BattleOnMap0();
        CampaignStep step = f.turn.TurnButton();
        EXPECT_EQ(step.kind, CampaignStep::kOrdersEnded);
        EXPECT_EQ(step.state, 1);
        EXPECT_EQ(step.logTexts, Texts({32419}));
        EXPECT_TRUE(step.endTurnAnswer);
        EXPECT_TRUE(f.map->EndOfTurnFlag());
        step = f.turn.TurnButton();
        EXPECT_EQ(step.kind, CampaignStep::kBattlesOpened);
        EXPECT_EQ(step.state, 2);
        EXPECT_EQ(step.logTexts, Texts({32420}));
        f.gs->campaign.weather = -5;
        step = f.turn.TurnButton();
        EXPECT_EQ(f.gs->campaign.weather, f.map->WeatherForDay(-1));
        EXPECT_EQ(step.kind, c.third);
        EXPECT_EQ(step.state, c.stateAfter);
        EXPECT_EQ(step.nextMode, c.mode);
        EXPECT_EQ(step.logTexts, c.texts);
        EXPECT_EQ(f.gs->campaign.params.turnsElapsed, c.elapsed);
        EXPECT_EQ(f.reloads, 0);
        if (c.battle) {
            EXPECT_EQ(step.map, 0);
            EXPECT_EQ(step.group[0], f.a);
            EXPECT_EQ(step.group[1], f.b);
            EXPECT_EQ(f.map->CurrentBattleMap(), 0);
        }
        if (c.third == CampaignStep::kTurnBegun) {
            EXPECT_TRUE(step.clearLog);
            EXPECT_FALSE(f.map->AdvancedFlag());  // BeginTurn ran
        }
        if (c.third == CampaignStep::kCampaignEnded) EXPECT_TRUE(f.map->IsCampaignOver());
    }
}

// Continue after the turn's battle: another pending reloads and stays in
// state 2; the last one reloads, advances and begins (at once when the
// autosave advanced: the calendar moves exactly once); an ended campaign
// leaves for the set-up without a reload, whether its battle ended it (the
// battle is still listed) or the autosave's advance found the end after it;
// a failed reload changes nothing but the battle's data, which Continue
// clears first in every case.
TEST(CampaignTurn, ContinueAfterBattle) {
    struct Case {
        const char* what;
        bool secondBattle;
        bool autosaveAdvanced;
        bool ended;
        bool reloadWorks;
        CampaignStep::Kind kind;
        int reloads;
        int state;
        int mode;
        int elapsed;
    } cases[] = {
        {"another battle", true, false, false, true, CampaignStep::kBattlesOpened, 1, 2, 17, 0},
        {"the last battle, autosave advanced", false, true, false, true, CampaignStep::kTurnBegun, 1, 0, 17, 1},
        {"the last battle, not advanced", false, false, false, true, CampaignStep::kTurnBegun, 1, 0, 17, 1},
        // The end found after the battle's after-battle step (by the
        // autosave's advance): the debriefing showed it; Continue leaves.
        {"campaign over, its battle marked fought", false, false, true, true, CampaignStep::kLeft, 0, 2, 8, 0},
        // The battle ended the campaign: its conclusion marked nothing
        // fought, yet Continue leaves instead of reloading an old save.
        {"campaign over, its battle still listed", true, false, true, true, CampaignStep::kLeft, 0, 2, 8, 0},
        {"reload fails", false, true, false, false, CampaignStep::kReloadFailed, 1, 2, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SequenceFixture f;
        f.reloadWorks = c.reloadWorks;
        f.BattleOnMap0();
        f.turn.TurnButton();
        f.turn.TurnButton();
        ASSERT_EQ(f.turn.TurnButton().kind, CampaignStep::kBattleDue);
        if (!c.secondBattle) {
            f.map->AfterBattle(f.gs.get());  // the battle marked fought
            ASSERT_EQ(f.map->PendingCount(), 0);
            if (c.autosaveAdvanced) f.map->AdvanceIfBattlesDone(f.gs.get());
        }
        if (c.ended) {
            f.gs->scenario.lastTurn = -1;
            f.map->CheckCampaignEnd(f.gs.get());
        }
        // Another battle: the list still holds one not fought.
        ASSERT_EQ(f.map->PendingCount() > 0, c.secondBattle);
        // The battle's teams, still there for the debriefing.
        CurrentBattleUnits().sides[0].teamsInUse = 2;
        CurrentBattleUnits().sides[1].teamsInUse = 3;
        const CampaignStep step = f.turn.ContinueAfterBattle();
        // Continue clears the battle's data whichever way it goes on.
        EXPECT_EQ(CurrentBattleUnits().sides[0].teamsInUse, 0);
        EXPECT_EQ(CurrentBattleUnits().sides[1].teamsInUse, 0);
        EXPECT_EQ(step.kind, c.kind);
        EXPECT_EQ(f.reloads, c.reloads);
        EXPECT_EQ(f.turn.State(), c.state);
        EXPECT_EQ(step.nextMode, c.mode);
        EXPECT_EQ(f.gs->campaign.params.turnsElapsed, c.elapsed);
        EXPECT_EQ(step.advancedAtOnce, c.autosaveAdvanced && c.kind == CampaignStep::kTurnBegun);
        if (c.kind == CampaignStep::kTurnBegun) EXPECT_FALSE(f.map->AdvancedFlag());
        // Pressing on in the next turn's order phase ends it as usual.
        if (c.kind == CampaignStep::kTurnBegun) EXPECT_EQ(f.turn.TurnButton().kind, CampaignStep::kOrdersEnded);
    }
}

// An advance that is refused (a network host whose peer did not answer, say)
// leaves the sequence in state 2 with nothing else done: no end test, no
// BeginTurn, no log line, no screen change; the next press tries again.
TEST(CampaignTurn, ARefusedAdvanceStaysInState2) {
    struct Case {
        const char* what;
        bool viaContinue;
    } cases[] = {{"the turn button", false}, {"Continue after the last battle", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SequenceFixture f;
        int asked = 0;
        bool answer = false;
        f.turn.SetAdvance([&] {
            ++asked;
            return answer && f.map->AdvanceTurn(f.gs.get());
        });
        if (c.viaContinue) f.BattleOnMap0();
        f.turn.TurnButton();
        f.turn.TurnButton();
        CampaignStep step;
        if (c.viaContinue) {
            ASSERT_EQ(f.turn.TurnButton().kind, CampaignStep::kBattleDue);
            f.map->AfterBattle(f.gs.get());
            step = f.turn.ContinueAfterBattle();
            EXPECT_TRUE(step.reloaded);
        } else {
            step = f.turn.TurnButton();
        }
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(step.kind, CampaignStep::kAdvanceRefused);
        EXPECT_EQ(step.state, 2);
        EXPECT_EQ(f.turn.State(), 2);
        EXPECT_TRUE(step.logTexts.empty());
        EXPECT_EQ(step.nextMode, c.viaContinue ? 17 : 0);
        EXPECT_FALSE(step.clearLog);
        EXPECT_EQ(f.gs->campaign.params.turnsElapsed, 0);
        EXPECT_FALSE(f.map->IsCampaignOver());
        // Answered the next time: the turn advances once and begins.
        answer = true;
        step = f.turn.TurnButton();
        EXPECT_EQ(asked, 2);
        EXPECT_EQ(step.kind, CampaignStep::kTurnBegun);
        EXPECT_EQ(f.turn.State(), 0);
        EXPECT_EQ(f.gs->campaign.params.turnsElapsed, 1);
    }
}

// A turn advanced past the campaign's last by the autosave ends the campaign
// at Continue, as the turn button does, instead of opening another order phase.
TEST(CampaignTurn, ContinuePastTheLastTurnEndsTheCampaign) {
    SequenceFixture f;
    f.gs->scenario.lastTurn = 0;
    f.BattleOnMap0();
    f.turn.TurnButton();
    f.turn.TurnButton();
    ASSERT_EQ(f.turn.TurnButton().kind, CampaignStep::kBattleDue);
    f.map->AfterBattle(f.gs.get());
    f.map->AdvanceIfBattlesDone(f.gs.get());
    ASSERT_FALSE(f.map->IsCampaignOver());
    const CampaignStep step = f.turn.ContinueAfterBattle();
    EXPECT_EQ(step.kind, CampaignStep::kCampaignEnded);
    EXPECT_TRUE(step.reloaded);
    EXPECT_EQ(step.nextMode, 11);
    EXPECT_EQ(step.logTexts, Texts({32414}));
    EXPECT_EQ(f.gs->campaign.params.turnsElapsed, 1);
    // The end's debriefing: its Continue leads to the set-up, without a reload.
    const CampaignStep again = f.turn.ContinueAfterBattle();
    EXPECT_EQ(again.kind, CampaignStep::kLeft);
    EXPECT_EQ(again.nextMode, 8);
    EXPECT_EQ(f.reloads, 1);
}

// An end found by the turn button (no battle left, the advance ends the
// campaign) goes to the debriefing; its Continue leads to the set-up and
// reloads nothing (reloading would find the end again and come back to the
// debriefing for good).
TEST(CampaignTurn, ContinueAfterTheEndLeadsToTheSetUp) {
    SequenceFixture f;
    f.gs->scenario.lastTurn = -1;
    EXPECT_EQ(f.turn.TurnButton().kind, CampaignStep::kOrdersEnded);
    f.turn.TurnButton();
    const CampaignStep end = f.turn.TurnButton();
    ASSERT_EQ(end.kind, CampaignStep::kCampaignEnded);
    EXPECT_EQ(end.nextMode, 11);
    const CampaignStep step = f.turn.ContinueAfterBattle();
    EXPECT_EQ(step.kind, CampaignStep::kLeft);
    EXPECT_EQ(step.nextMode, 8);
    EXPECT_FALSE(step.reloaded);
    EXPECT_EQ(f.reloads, 0);
}

// The turn's last battle leaves side 1 alone on every map: the end is found
// by the autosave's advance (after the battle's after-battle step), on the
// day's last turn. The map stays on the turn played, so the part the
// autosave writes reads back (a turn of the day past the day's last is
// refused); the debriefing shows the end and its Continue leaves for the
// set-up.
TEST(CampaignTurn, EndFoundByTheAutosaveAdvance) {
    SequenceFixture f;
    for (int t = 0; t < 5; ++t) {
        f.map->EndTurn();
        ASSERT_TRUE(f.map->AdvanceTurn(f.gs.get()));
        f.map->BeginTurn();
    }
    ASSERT_EQ(f.map->TurnOfDay(), 5);
    f.BattleOnMap0();
    f.turn.TurnButton();
    f.turn.TurnButton();
    ASSERT_EQ(f.turn.TurnButton().kind, CampaignStep::kBattleDue);
    // Side 0's BG lost with the battle; map 0 falls to side 1.
    f.NodeOf(0).RemoveBG(f.a);
    f.gs->battle.mapIndex = 0;
    f.map->AfterBattle(f.gs.get());
    ASSERT_FALSE(f.map->IsCampaignOver());
    f.map->AdvanceIfBattlesDone(f.gs.get());  // the autosave's advance
    ASSERT_TRUE(f.map->IsCampaignOver());
    EXPECT_EQ(f.map->TurnOfDay(), 5);
    EXPECT_EQ(f.gs->campaign.params.turnsElapsed, 5);

    char* data = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&data, &size);
    ASSERT_TRUE(f.map->Write(out));
    std::fclose(out);
    std::string bytes(data, size);
    std::free(data);
    StrategicMap back(f.map->Context().ForState(f.gs.get()));
    back.SetZoneReader(f.ZoneReader());
    back.SetTerrainReader([](int) { return -1; });
    ASSERT_TRUE(back.NewCampaign(f.gs.get()));
    FILE* in = fmemopen(bytes.data(), bytes.size(), "rb");
    EXPECT_TRUE(back.ReadSavedPart(in, f.gs->scenario.header.stamp, f.gs.get()));
    std::fclose(in);
    EXPECT_EQ(back.TurnOfDay(), 5);

    const CampaignStep step = f.turn.ContinueAfterBattle();
    EXPECT_EQ(step.kind, CampaignStep::kLeft);
    EXPECT_FALSE(step.reloaded);
    EXPECT_EQ(f.reloads, 0);
    EXPECT_EQ(step.nextMode, 8);
    EXPECT_EQ(f.gs->campaign.params.turnsElapsed, 5);
}

}  // namespace
