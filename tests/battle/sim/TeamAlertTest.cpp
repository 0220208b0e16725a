// Team alert and stress: out of play, the day-time decay of a calm team, the
// night's loss of track, the strength balance (outnumbered), flanking
// masks, the member terms (none with 0 members) and a carried team.
#include <gtest/gtest.h>

#include "../BattleFixture.h"
#include "DrawSeeds.h"
#include "battle/map/BattleMap.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/ContactGrid.h"
#include "battle/sim/TeamAlert.h"
#include "battle/units/BattleNotices.h"
#include "battle/units/TeamRules.h"
#include "rules/GameRandom.h"

using namespace battletest;

namespace {

struct AlertBattle {
    BattleFixture f{12, 12};
    BattleState state;
    BattleState* previous = nullptr;

    AlertBattle() {
        previous = SetCurrentBattleState(&state);
        f.AddTeam(0, kTRifleSquad);
        f.AddTeam(1, kTRifleSquad);
        f.Build();
        f.Place(0, 0, 14, 5);
        f.Place(1, 0, 130, 5);
        f.units.battle.setupPhase = false;
        f.units.battle.battlePhase = true;
        ResetContactGrid();
    }
    ~AlertBattle() { SetCurrentBattleState(previous); }

    void SetMembers(int side, int level, int exposure) {
        BattleTeam& t = f.Team(side, 0);
        for (int k = 0; k < kMemberSlots; ++k)
            if (BattleSoldier* m = MemberAt(t, k)) {
                m->spotted = static_cast<uint8_t>(level);
                m->readiness = static_cast<int16_t>(exposure);
            }
    }
};

}  // namespace

TEST(TeamAlertTest, OutOfPlayIsAlwaysFour) {
    AlertBattle b;
    BattleTeam& t = b.f.Team(0, 0);
    t.spotted = 1;
    t.status = kTeamEliminated;
    EXPECT_EQ(DrawsOf([&] { UpdateTeamAlert(t); }), 0u);
    EXPECT_EQ(t.spotted, 4);
}

TEST(TeamAlertTest, ACalmTeamByDayLosesOneStatePerPass) {
    AlertBattle b;
    BattleTeam& t = b.f.Team(0, 0);
    t.spotted = 3;
    t.exposure = 0;
    b.SetMembers(0, 0, 0);
    const int states[] = {2, 1, 0, 0};
    for (int state : states) {
        UpdateTeamAlert(t);
        EXPECT_EQ(t.spotted, state);
    }
}

TEST(TeamAlertTest, ExposureRaisesTheMembersAndTheTeam) {
    AlertBattle b;
    BattleTeam& t = b.f.Team(0, 0);
    t.spotted = 0;
    // No threat: f = 19; team exposure 400 x 2 / 19 = 42 > 40 -> state 1,
    // then "a team at 1 goes to 2"; members 1900 / 19 = 100 > 50 -> 1 (not > 100 for +2).
    t.exposure = 400;
    b.SetMembers(0, 0, 1900);
    UpdateTeamAlert(t);
    EXPECT_EQ(t.exposure, 42);
    EXPECT_EQ(b.f.Member(0, 0, 1).readiness, 100);
    EXPECT_EQ(t.spotted, 2);  // spread to the members, read back from them
    EXPECT_EQ(b.f.Member(0, 0, 1).spotted, 2);
}

// The state code is the team's spotted level, the members' levels theirs:
// once the actions' exposure raises it, the enemy side sees the team and its
// soldiers, and its contact row marks the team spotted; the quiet enemy team
// stays unseen.
TEST(TeamAlertTest, TheStateCodeIsWhatTheEnemySees) {
    AlertBattle b;
    BattleTeam& t = b.f.Team(0, 0);
    BattleTeam& enemy = b.f.Team(1, 0);
    b.f.Place(1, 0, 18, 5);  // four tiles east, open ground
    EXPECT_FALSE(IsTeamVisibleToSide(&t, 1));
    t.exposure = 400;
    b.SetMembers(0, 0, 1900);
    UpdateTeamAlert(t);
    ASSERT_EQ(t.spotted, 2);
    EXPECT_TRUE(IsTeamVisibleToSide(&t, 1));
    EXPECT_TRUE(IsSoldierVisibleToSide(&b.f.Member(0, 0, 1), 1));
    EXPECT_FALSE(IsTeamVisibleToSide(&enemy, 0));
    UpdateContactRow(t.id, 0);
    UpdateContactRow(enemy.id, 1);
    const ContactGridEntry* seenBy1 = GetContactEntry(1, enemy.id, t.id);
    const ContactGridEntry* seenBy0 = GetContactEntry(0, t.id, enemy.id);
    ASSERT_NE(seenBy1, nullptr);
    ASSERT_NE(seenBy0, nullptr);
    ASSERT_EQ(seenBy1->inSight, 1);
    EXPECT_EQ(seenBy1->spotted, 1);
    EXPECT_EQ(seenBy0->inSight, 1);
    EXPECT_EQ(seenBy0->spotted, 0);
}

// By day a quiet team is still seen once an enemy has it in clear sight:
// the threat scan counts an enemy whose contact entry has the team in
// sight, not only one that has already spotted it (which would need the
// team to be seen first, so two quiet teams facing each other on open
// ground would never see each other).
TEST(TeamAlertTest, AQuietTeamInClearSightOfTheEnemyIsSeen) {
    AlertBattle b;
    BattleTeam& t = b.f.Team(0, 0);
    BattleTeam& enemy = b.f.Team(1, 0);
    b.f.Place(1, 0, 18, 5);  // four tiles east, open ground
    t.exposure = 0;
    b.SetMembers(0, 0, 0);
    UpdateContactRow(t.id, 0);
    UpdateContactRow(enemy.id, 1);
    const ContactGridEntry* seenBy1 = GetContactEntry(1, enemy.id, t.id);
    ASSERT_NE(seenBy1, nullptr);
    ASSERT_EQ(seenBy1->inSight, 1);
    ASSERT_EQ(seenBy1->spotted, 0);  // nobody has been seen yet
    ASSERT_FALSE(IsTeamVisibleToSide(&t, 1));
    UpdateTeamAlert(t);
    EXPECT_EQ(t.spotted, 2);  // 0 when only a spotting enemy counted
    EXPECT_TRUE(IsTeamVisibleToSide(&t, 1));
}

TEST(TeamAlertTest, AtNightAQuietTeamMayLoseTrack) {
    AlertBattle b;
    CurrentBattleMap().weatherCode = 6;
    b.f.units.battle.localSide = 0;
    b.f.units.battle.clock = 777;
    BattleTeam& t = b.f.Team(1, 0);  // the side the local player does not play
    t.spotted = 2;
    t.exposure = 90;
    b.SetMembers(1, 1, 30);
    // No contact target: g = 20, and a draw mod 20 is always below it.
    EXPECT_EQ(DrawsOf([&] { UpdateTeamAlert(t); }), 1u);
    EXPECT_EQ(t.exposure, 0);
    EXPECT_EQ(b.f.Member(1, 0, 1).readiness, 0);
    EXPECT_EQ(b.f.Member(1, 0, 1).spotted, 0);
    EXPECT_EQ(t.spotted, 0);
    EXPECT_EQ(t.lastSeenTime, 777);  // the last-position mark, stamped as it fell to 0
    EXPECT_EQ(t.lastSeenTile, t.tile);
}

TEST(TeamAlertTest, OutnumberedTeamStartsStressedByItsCommandValue) {
    AlertBattle b;
    BattleTeam& own = b.f.Team(0, 0);
    BattleTeam& enemy = b.f.Team(1, 0);
    b.f.Place(1, 0, 15, 5);  // next to it: e = 1
    // Own strength 1 + 5 x 461 / 256 = 10; enemy 1 + 5 x 1485 / 256 = 30.
    own.averageExperience = 461;
    enemy.averageExperience = 1485;
    ASSERT_EQ(TeamThreatValue(own, own), 9);
    ASSERT_EQ(TeamThreatValue(own, enemy), 29);
    own.commandInForce = 2;
    own.spotted = 4;
    own.flags = 0;
    own.detachFlags = 0;
    own.threatenedDirections = 0;
    EXPECT_EQ(DrawsOf([&] { UpdateTeamStress(own); }), 0u);
    // Start (3 - 2) x 100 = 100; outnumbered 7 adds 100 (100 + 412 x 100 / 512
    // = 180) and drops to 6; x (4 + 1) / 5.
    EXPECT_EQ(CounterValue(own.flags, kCounterOutnumbered), 6);
    EXPECT_EQ(CounterValue(own.flags, kCounterOutnumbering), 0);
    EXPECT_EQ(own.stress, 180);
}

TEST(TeamAlertTest, FlankingNeedsADirectionAndOneOfTheThreeOppositeIt) {
    AlertBattle b;
    BattleTeam& t = b.f.Team(0, 0);
    struct Case {
        uint8_t mask;
        int flanked;  // the counter after the pass (3, lowered by 1)
    };
    const Case cases[] = {
        {0x01, 0}, {0x03, 0}, {0x11, 2}, {0x09, 2}, {0x21, 2}, {0x41, 0}, {0x05, 0}, {0x12, 2}, {0x82, 0}, {0x00, 0},
    };
    for (const Case& c : cases) {
        t.flags = 0;
        t.threatenedDirections = c.mask;
        UpdateTeamStress(t);
        EXPECT_EQ(CounterValue(t.flags, kCounterFlanked), c.flanked) << int(c.mask);
    }
}

TEST(TeamAlertTest, MemberTermsAndTheSkippedCases) {
    AlertBattle b;
    BattleTeam& t = b.f.Team(0, 0);
    // Far apart and balanced: no start, no counters.
    t.averageExperience = 256;
    b.f.Team(1, 0).averageExperience = 256;
    t.spotted = 4;
    t.flags = 0;
    t.threatenedDirections = 0;
    // One member at morale state 2 adds (50 / 5) x 2 = 20; one not steady 20 / 5 = 4.
    b.f.Member(0, 0, 1).moraleState = 2;
    b.f.Member(0, 0, 2).suppression = 2;
    ASSERT_EQ(t.memberCount, 5);
    UpdateTeamStress(t);
    EXPECT_EQ(t.stress, 23);  // COM_ModifyTrait(0, 20) = 20, then + (492 x 4) / 512 = 3

    // No members: the member terms are skipped (no division by 0). Both
    // strengths are then 1 (the enemy's experience 0): no start either.
    t.memberCount = 0;
    b.f.Team(1, 0).averageExperience = 0;
    UpdateTeamStress(t);
    EXPECT_EQ(t.stress, 0);

    // A carried team keeps its stress.
    t.memberCount = 5;
    t.carried = 1;
    t.stress = 123;
    t.flags = 0x70;  // outnumbered 7: not counted down either
    UpdateTeamStress(t);
    EXPECT_EQ(t.stress, 123);
    EXPECT_EQ(t.flags, 0x70u);
}

TEST(TeamAlertTest, EveryQuietMemberDrawsEvenAtLevelZero) {
    AlertBattle b;
    BattleTeam& t = b.f.Team(0, 0);
    t.spotted = 0;
    t.exposure = 0;
    b.SetMembers(0, 0, 0);
    ASSERT_EQ(t.memberCount, 5);
    // By day with no threat f = 19: each of the 5 members (exposure below 10)
    // makes its one-in-1 draw, though none has a level to lose.
    EXPECT_EQ(DrawsOf([&] { UpdateTeamAlert(t); }), 5u);
    EXPECT_EQ(t.spotted, 0);
    EXPECT_EQ(b.f.Member(0, 0, 1).spotted, 0);
}

TEST(TeamAlertTest, AnIncapacitatedMemberCountsItsMoraleAndSuppressionTerms) {
    AlertBattle b;
    BattleTeam& t = b.f.Team(0, 0);
    t.averageExperience = 256;
    b.f.Team(1, 0).averageExperience = 256;
    t.spotted = 4;
    t.flags = 0;
    t.threatenedDirections = 0;
    ASSERT_EQ(t.memberCount, 5);
    // As the casualty state leaves it: incapacitated, morale state 2, suppression 4.
    BattleSoldier& m = b.f.Member(0, 0, 1);
    m.health = kHealthIncapacitated;
    m.moraleState = 2;
    m.suppression = 4;
    UpdateTeamStress(t);
    // 50 / 5 = 10 -> 10; (50 / 5) x 2 = 20 -> 10 + 502 x 20 / 512 = 29;
    // 20 / 5 = 4 -> 29 + 483 x 4 / 512 = 32; x (4 + 1) / 5.
    EXPECT_EQ(t.stress, 32);
}

TEST(TeamAlertTest, ConcealingGroundIsTheSecondFlagBytesFirstBit) {
    // At night with no contact target a team loses track when a draw mod 20
    // is below cover + 20. On concealing ground (the second flag byte's 0x01,
    // element flag 8) a rifle squad, whose type has no concealment flag, takes
    // cover -3: a draw of 18 keeps track (state 2). Elsewhere, the second
    // byte's 0x02 (flag 9) included, cover is 0 and every draw loses track:
    // the members' alert levels and so the team's state drop to 1.
    struct Case {
        uint32_t elementFlags;
        int state;  // the team's state after the draw of 18
    } cases[] = {
        {1u << 8, 2},
        {1u << 9, 1},
        {0, 1},
    };
    for (const Case& c : cases) {
        AlertBattle b;
        CurrentBattleMap().weatherCode = 6;
        BattleTeam& t = b.f.Team(1, 0);
        MapElementType& ground = CurrentBattleMap().elements[static_cast<size_t>(MapTileAt(t.tile).elementId[t.element])];
        ground.flags = c.elementFlags;
        t.spotted = 2;
        t.exposure = 90;
        b.SetMembers(1, 2, 30);
        SeedWhere([] { return GameRandom() % 20 == 18; });
        EXPECT_EQ(DrawsOf([&] { UpdateTeamAlert(t); }), 1u) << c.elementFlags;
        EXPECT_EQ(t.spotted, c.state) << c.elementFlags;
    }
}
