// The status pass: the rotating quarter (3 and 9 teams), the slow step's
// fire-threat decay and fire burn-down, fatigue, weapon jams, the Obey
// option, the rate-limited pinned message and the battle state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../BattleFixture.h"
#include "DrawSeeds.h"
#include "battle/map/BattleMap.h"
#include "battle/map/ControlCells.h"
#include "battle/map/Fires.h"
#include "battle/map/TileQueries.h"
#include "battle/sim/BattleState.h"
#include "battle/sim/ContactGrid.h"
#include "battle/sim/StatusPass.h"
#include "battle/units/TeamRules.h"
#include "battle/units/UnitHooks.h"
#include "core/StateHasher.h"
#include "rules/GameRandom.h"
#include "rules/RulesArithmetic.h"

using namespace battletest;

namespace {

struct StatusBattle {
    BattleFixture f{12, 12};
    BattleState state;
    BattleState* previous = nullptr;

    StatusBattle() { previous = SetCurrentBattleState(&state); }
    ~StatusBattle() { SetCurrentBattleState(previous); }

    void Start() {
        f.units.battle.setupPhase = true;
        EXPECT_EQ(StatusPass(nullptr), 1);
        f.units.battle.setupPhase = false;
        f.units.battle.battlePhase = true;
    }
    // One pass at the clock, in the fast branch (or the slow step).
    int Pass(int32_t clock, bool slow = false) {
        f.units.battle.clock = clock;
        state.statusPass.lastSlowStep = slow ? clock - kSlowStepInterval : clock;
        return StatusPass(nullptr);
    }
    std::vector<std::string> Radio() const { return f.hooks.Lines("radio"); }
};

int Level(int tile) { return MapTileAt(tile).flags & kTileFireMask; }

}  // namespace

TEST(StatusPassTest, RotationCoversEveryTeamAndReturnsToTheStart) {
    struct Case {
        int teams;
        std::vector<int> indices;  // the team rotation index after each pass
    };
    const Case cases[] = {
        {3, {1, 2, 0, 1}},           // 3 / 4 = 0: one team a pass
        {9, {2, 4, 6, 8, 0, 2}},     // two a pass, all in 5 passes (the last runs team 8 alone)
    };
    for (const Case& c : cases) {
        StatusBattle b;
        for (int i = 0; i < c.teams; ++i) b.f.AddTeam(0, kTRifleSquad);
        b.f.AddTeam(1, kTRifleSquad);
        b.f.Build();
        for (int i = 0; i < c.teams; ++i) b.f.Place(0, i, 13 + i, 5);
        b.f.Place(1, 0, 130, 5);
        b.Start();
        ASSERT_EQ(TeamsInUse(0), c.teams);
        for (size_t p = 0; p < c.indices.size(); ++p) {
            EXPECT_EQ(b.Pass(10 * static_cast<int>(p + 1)), 1);
            EXPECT_EQ(b.state.statusPass.teamRotation[0], c.indices[p]) << c.teams << " teams, pass " << p;
        }
        // Soldiers rotate the same way: 5 per squad, count / 4 a pass.
        const int soldiers = SoldierCount(0);
        const int m = std::max(1, soldiers / 4);
        int expected = 0;
        for (size_t p = 0; p < c.indices.size(); ++p) {
            expected += m;
            if (expected >= soldiers) expected = 0;
        }
        EXPECT_EQ(b.state.statusPass.soldierRotation[0], expected);
    }
}

TEST(StatusPassTest, SlowStepDecaysFireThreatAndClearsPresence) {
    StatusBattle b;
    b.f.AddTeam(0, kTRifleSquad);
    b.f.AddTeam(1, kTRifleSquad);
    b.f.Build();
    b.Start();
    struct Case {
        int column, row, threat, fresh, after, presence;
    };
    const Case cases[] = {
        {0, 0, 400, 1, 300, 1},  // fresh: x 3 / 4
        {1, 0, 400, 0, 75, 1},   // older: x 3 / 16
        {2, 0, 60, 0, 11, 1},    // 11 keeps the presence
        {3, 0, 58, 0, 10, 0},    // below 11 clears it
        {0, 1, -5, 0, 0, 0},     // below 1 becomes 0
    };
    for (const Case& c : cases) {
        ControlCell* cell = ControlCellAtCell(c.column, c.row);
        ASSERT_NE(cell, nullptr);
        cell->threat[1] = static_cast<int16_t>(c.threat);
        cell->freshThreat[1] = static_cast<uint8_t>(c.fresh);
        cell->presence[1] = 1;
    }
    const uint64_t draws = DrawsOf([&] { b.Pass(50, true); });
    EXPECT_EQ(draws, 0u);
    EXPECT_EQ(b.state.statusPass.lastSlowStep, 50);
    for (const Case& c : cases) {
        const ControlCell* cell = ControlCellAtCell(c.column, c.row);
        EXPECT_EQ(cell->threat[1], c.after) << c.threat;
        EXPECT_EQ(cell->freshThreat[1], 0);
        EXPECT_EQ(cell->presence[1], c.presence) << c.threat;
    }
}

TEST(StatusPassTest, FiresBurnDownToLevelZeroAndFreeTheirSlots) {
    StatusBattle b;
    b.f.AddTeam(0, kTRifleSquad);
    b.f.AddTeam(1, kTRifleSquad);
    b.f.Build();
    b.Start();
    // An open fire of size 1 and intensity 3 burns 600: the level drops when
    // the time left reaches (intensity - 1) x 600.
    const int slot = StartFire(40, 8, 1, 3, 0, 0);
    // Size 0 also burns 600 and divides by at least 1.
    const int zero = StartFire(70, 8, 0, 2, 0, 0);
    ASSERT_EQ(slot, 0);
    ASSERT_EQ(zero, 1);
    EXPECT_EQ(Level(40), 3);
    const int levels[] = {2, 1, 1, 1, 1, 0};
    const int zeroLevels[] = {1, 1, 1, 1, 1, 0};
    for (int p = 0; p < 6; ++p) {
        b.Pass(50 * (p + 1), true);
        EXPECT_EQ(Level(40), levels[p]) << "pass " << p;
        EXPECT_EQ(Level(70), zeroLevels[p]) << "pass " << p;
    }
    EXPECT_EQ(GetFireSlot(slot)->tile, -1);
    EXPECT_EQ(GetFireSlot(zero)->tile, -1);
    EXPECT_EQ(FireCount(), 0);
}

TEST(StatusPassTest, BattleStartPutsOutTheSetUpFiresWithTheirTileLevels) {
    StatusBattle b;
    b.f.AddTeam(0, kTRifleSquad);
    b.f.AddTeam(1, kTRifleSquad);
    b.f.Build();
    // A set-up fire of size 3 and intensity 4 raises its tile and the tile to
    // the north (a 12-wide map: 40 - 12 = 28); a tile with a level of its own
    // (no slot) keeps it.
    const int slot = StartFire(40, 8, 3, 4, 0, 0);
    ASSERT_EQ(slot, 0);
    AddTileFireLevel(100, 2, false);
    EXPECT_EQ(Level(40), 4);
    EXPECT_EQ(Level(28), 4);
    b.Start();
    EXPECT_EQ(Level(40), 0);
    EXPECT_EQ(Level(28), 0);
    EXPECT_EQ(Level(100), 2);
    EXPECT_EQ(GetFireSlot(slot)->tile, -1);
    EXPECT_EQ(FireCount(), 0);
}

TEST(StatusPassTest, FatigueTakesExertionAndRecoversByTheMostTiringAction) {
    StatusBattle b;
    b.f.AddTeam(0, kTRifleSquad);
    b.f.Build();
    BattleSoldier& s = b.f.Member(0, 0, 1);
    struct Case {
        int action, fatigue;
    };
    // 100 + exertion 40 / 4: COM_ModifyTrait(100, 10) = 108; then REST -12 ->
    // 106, codes 2..18 -5 -> 107, the moves nothing.
    const Case cases[] = {{SOL_ACT_REST, 106}, {SOL_ACT_FIRE, 107}, {SOL_ACT_COWER, 107},
                          {SOL_ACT_MOVE_FAST, 108}, {SOL_ACT_MOVE_SLOW, 108}};
    for (const Case& c : cases) {
        s.fatigue = 100;
        s.exertion = 40;
        s.mostStrenuous = c.action;
        UpdateFatigue(s);
        EXPECT_EQ(s.fatigue, c.fatigue) << c.action;
        EXPECT_EQ(s.exertion, 0);
        EXPECT_EQ(s.mostStrenuous, SOL_ACT_REST);
    }
}

TEST(StatusPassTest, OnlyAChamberedWornWeaponCanJamAndItCools) {
    StatusBattle b;
    b.f.AddTeam(0, kTRifleSquad);
    b.f.Build();
    BattleSoldier& s = b.f.Member(0, 0, 1);
    WeaponInstance& w = WeaponInstanceAt(s.weapons[0]);
    GameTypeTables().weapons[static_cast<size_t>(w.weaponType)].malfunctionRecovery = 30;
    GameTypeTables().weapons[static_cast<size_t>(w.weaponType)].reliability = 400;
    s.data.experience = 100;
    s.moraleState = 4;

    // Wear 0 or no chambered round: no check, no cooling.
    w.state = kWeaponChambered;
    w.wear = 0;
    EXPECT_EQ(DrawsOf([&] { WeaponJamCheck(s); }), 0u);
    w.state = 0;
    w.wear = 50;
    EXPECT_EQ(DrawsOf([&] { WeaponJamCheck(s); }), 0u);
    EXPECT_EQ(w.wear, 50);

    // A check of 5 jams; the wear then drops by the cooling value.
    const int16_t difficulty = COM_ModifyTrait(112, 50);  // 512 - reliability, 10 x 0 + wear
    SeedWhere([&] { return COM_CheckTrait(100, difficulty) == 5; });
    w.state = kWeaponChambered;
    EXPECT_EQ(DrawsOf([&] { WeaponJamCheck(s); }), 4u);
    EXPECT_EQ(w.state, kWeaponChambered | kWeaponJammed);
    EXPECT_EQ(w.wear, 20);
    // 6 jams it badly; cooling stops at 0.
    SeedWhere([&] { return COM_CheckTrait(100, COM_ModifyTrait(112, 20)) == 6; });
    w.state = kWeaponChambered;
    WeaponJamCheck(s);
    EXPECT_EQ(w.state, kWeaponChambered | kWeaponBadlyJammed);
    EXPECT_EQ(w.wear, 0);
}

TEST(StatusPassTest, ObeyKeepsSoldiersSteady) {
    StatusBattle b;
    b.f.AddTeam(0, kTRifleSquad);
    b.f.AddTeam(1, kTRifleSquad);
    b.f.Build();
    b.f.Place(0, 0, 14, 5);
    b.state.obey[0] = 1;
    BattleSoldier& s = b.f.Member(0, 0, 1);
    s.suppression = 4;
    s.moraleState = 2;
    s.shock = 500;
    ControlCellOfTile(s.tile)->threat[0] = 500;
    SoldierStatus(nullptr, s);
    EXPECT_EQ(s.suppression, 1);
    EXPECT_EQ(s.moraleState, 4);
}

TEST(StatusPassTest, PinnedMessageGoesOutOncePerHundredClockUnits) {
    StatusBattle b;
    b.f.AddTeam(0, kTRifleSquad);
    b.f.AddTeam(1, kTRifleSquad);
    b.f.Build();
    b.f.Place(0, 0, 14, 5);
    b.f.units.battle.battlePhase = true;
    BattleTeam& team = b.f.Team(0, 0);
    BattleSoldier& s = b.f.Member(0, 0, 1);
    ControlCellOfTile(s.tile)->threat[0] = 300;

    // Everything but the check set for a pin: the other members cowering (l
    // 8 against 5 members), a threatened direction, the soldier steady.
    auto arm = [&] {
        for (int k = 0; k < team.memberCount; ++k)
            if (BattleSoldier* m = MemberAt(team, k)) m->suppression = m == &s ? 1 : 4;
        team.threatenedDirections = 1;
        team.stress = 0;
        SetTeamPinnedLevel(team, 0);
        SetSuppressionTimer(s, 0);
        s.moraleState = 4;
        const int16_t steadiness = static_cast<int16_t>(COM_ScaleByStat(s.morale, team.teamMorale, 52) / 2);
        SeedWhere([&] { return COM_CheckTrait(steadiness, 300) == 5; });
    };
    const int32_t clocks[] = {100, 101, 150, 201, 202};
    const size_t expected[] = {0, 1, 1, 1, 2};  // the clock starts at 0: 100 is not past it
    for (size_t i = 0; i < 5; ++i) {
        b.f.units.battle.clock = clocks[i];
        arm();
        SoldierSuppressionCheck(s, true);
        EXPECT_EQ(s.suppression, 3);
        EXPECT_EQ(TeamPinnedLevel(team), 4);
        EXPECT_EQ(SuppressionTimer(s), 6);  // at least 7, then one off
        EXPECT_EQ(b.Radio().size(), expected[i]) << "clock " << clocks[i];
    }
    EXPECT_NE(b.Radio()[0].find("28010"), std::string::npos);
    EXPECT_EQ(b.state.statusPass.pinnedMessageClock, 202);
}

TEST(StatusPassTest, BattleStateAndTheHash) {
    StatusBattle b;
    b.f.AddTeam(0, kTRifleSquad);
    b.f.AddTeam(1, kTRifleSquad);
    b.f.Build();
    b.Start();
    EXPECT_EQ(SideWithoutTeams(), 1);
    b.f.Team(1, 0).status = kTeamEliminated;
    EXPECT_EQ(b.Pass(10), 3);
    b.f.Team(0, 0).status = kTeamSurrendered;
    EXPECT_EQ(SideWithoutTeams(), 3);  // both without: the later side's finding
    b.f.Team(1, 0).status = kTeamInPlay;
    EXPECT_EQ(SideWithoutTeams(), 2);
    b.state.gameKind = 4;  // a lesson always runs
    EXPECT_EQ(b.Pass(20), 1);
    b.state.clockStep = 0;  // paused: 1 at once, nothing run
    b.state.gameKind = 1;
    EXPECT_EQ(DrawsOf([&] { EXPECT_EQ(b.Pass(30), 1); }), 0u);

    StatusPassState a, c;
    c.moraleMessageClock = 7;
    StateHasher ha, hc;
    HashStatusPassState(ha, a);
    HashStatusPassState(hc, c);
    EXPECT_NE(ha.Value(), hc.Value());
}

TEST(StatusPassTest, AFrameIsYieldedAfterEachSideWithoutDraws) {
    StatusBattle b;
    b.f.AddTeam(0, kTRifleSquad);
    b.f.AddTeam(1, kTRifleSquad);
    b.f.Build();
    b.Start();
    b.f.hooks.recordYields = true;
    b.Pass(10);  // contact per side, then the rotating teams per side
    EXPECT_EQ(b.f.hooks.Lines("yield").size(), 4u);
    b.Pass(50, true);  // after the threat decay, after the fires and the armour balance
    EXPECT_EQ(b.f.hooks.Lines("yield").size(), 6u);
}

TEST(StatusPassTest, BrokenMessageSharesTheMoraleClock) {
    StatusBattle b;
    b.f.AddTeam(0, kTRifleSquad);
    b.f.AddTeam(1, kTRifleSquad);
    b.f.Build();
    b.f.Place(0, 0, 14, 5);
    b.f.units.battle.battlePhase = true;
    ResetContactGrid();  // no contact target: no surrender
    BattleTeam& team = b.f.Team(0, 0);
    BattleSoldier& s = b.f.Member(0, 0, 1);
    const int32_t clocks[] = {101, 150, 202};
    const size_t expected[] = {1, 1, 2};
    for (size_t i = 0; i < 3; ++i) {
        b.f.units.battle.clock = clocks[i];
        // A running morale timer below state 4 is a crisis without the first check.
        s.moraleState = 2;
        s.shock = 300;
        s.morale = 60;
        s.data.experience = 50;
        SetMoraleTimer(s, 5);
        team.threatened = 0;
        const int16_t mv = COM_ModifyTrait(s.morale, static_cast<int16_t>(team.teamMorale / 2));
        SeedWhere([&] { return COM_CheckTrait(mv, 300) == 6 && COM_RollDice() > s.data.experience; });
        const uint8_t breaks = s.battleCounters[kBreakCounter];
        EXPECT_EQ(DrawsOf([&] { SoldierMoraleStateCheck(s); }), 6u);  // the crisis check and the experience roll
        EXPECT_EQ(s.moraleState, 1);
        EXPECT_EQ(s.battleCounters[kBreakCounter], breaks + 2);
        EXPECT_EQ(MoraleTimer(s), 14);  // 15, then one off
        EXPECT_EQ(b.Radio().size(), expected[i]) << "clock " << clocks[i];
    }
    EXPECT_NE(b.Radio()[0].find("28432"), std::string::npos);
    EXPECT_EQ(b.state.statusPass.moraleMessageClock, 202);
}

// A frame the pass yields must not draw from the game generator: the debug
// check holds the draw counter across each yield and stops a build with
// assertions when a sink draws.
TEST(StatusPassDeathTest, AYieldedFrameThatDrawsTripsTheDebugCheck) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct DrawingSink : BattleEvents {
        void YieldBattleFrame() override { GameRandom(); }
    };
    StatusBattle b;
    b.f.AddTeam(0, kTRifleSquad);
    b.f.AddTeam(1, kTRifleSquad);
    b.f.Build();
    b.Start();
    DrawingSink sink;
    UnitHookSet set;
    set.events = &sink;
    InstallUnitHooks(set);
    EXPECT_DEBUG_DEATH(b.Pass(10), "a yielded frame drew from the game generator");
    b.f.hooks.Install();
}

TEST(StatusPassTest, AFailedMoraleCheckIsNoCrisisUnderAnInspiredLeaderOrWithCausedCasualties) {
    StatusBattle b;
    b.f.AddTeam(0, kTRifleSquad);
    b.f.AddTeam(1, kTRifleSquad);
    b.f.Build();
    b.f.Place(0, 0, 14, 5);
    b.f.units.battle.battlePhase = true;
    b.f.units.battle.clock = 500;
    ResetContactGrid();
    BattleTeam& team = b.f.Team(0, 0);
    BattleSoldier& s = b.f.Member(0, 0, 1);
    BattleSoldier& leader = b.f.Member(0, 0, 2);
    team.leader = leader.id;
    team.teamMorale = 0;
    team.commandInForce = 0;
    team.threatened = 0;
    struct Case {
        int leaderState;
        uint32_t caused;  // the second flags word's caused-casualty marks
        bool courageFails;
    } cases[] = {{7, 0, false}, {4, 1, true}};
    for (const Case& c : cases) {
        leader.moraleState = static_cast<uint8_t>(c.leaderState);
        team.detachFlags = c.caused;
        // Morale 0 against shock 400: v = 0, so the first check always fails (5 or 6).
        s.morale = 0;
        s.shock = 400;
        s.moraleState = 4;
        s.data.attributeB = 256;
        SetMoraleTimer(s, 0);
        const uint8_t breaks = s.battleCounters[kBreakCounter];
        SeedWhere([&] {
            const int r1 = COM_CheckTrait(0, 400);
            const int r2 = COM_CheckTrait(256, 400);
            return r1 >= 4 && (r2 > 3) == c.courageFails;
        });
        // The first check and the courage check, then r1 = 0 and no crisis:
        // a steady soldier in a team that is not threatened keeps its state.
        EXPECT_EQ(DrawsOf([&] { SoldierMoraleStateCheck(s); }), 8u) << c.leaderState;
        EXPECT_EQ(s.moraleState, 4) << c.leaderState;
        EXPECT_EQ(MoraleTimer(s), 0);
        EXPECT_EQ(s.battleCounters[kBreakCounter], breaks);
        EXPECT_TRUE(b.Radio().empty());
    }
}

TEST(StatusPassTest, ARotationIndexAtOrPastTheCountRunsNoTeamThatPass) {
    // A restored or received state may carry an index at or past the team
    // count: that pass runs no team and the index wraps to 0. Below the count
    // the teams from the index run as usual.
    struct Case {
        int teams, index;
        int first, last;  // the teams that ran their situation update (-1 none)
        int after;
    } cases[] = {
        {1, 1, -1, -1, 0},
        {3, 3, -1, -1, 0},
        {3, 5, -1, -1, 0},
        {3, 2, 2, 2, 0},
        {9, 8, 8, 8, 0},
        {9, 6, 6, 7, 8},
    };
    for (const Case& c : cases) {
        StatusBattle b;
        for (int i = 0; i < c.teams; ++i) b.f.AddTeam(0, kTRifleSquad);
        b.f.AddTeam(1, kTRifleSquad);
        b.f.Build();
        for (int i = 0; i < c.teams; ++i) b.f.Place(0, i, 13 + i, 5);
        b.f.Place(1, 0, 130, 5);
        b.Start();
        b.state.statusPass.teamRotation[0] = static_cast<int16_t>(c.index);
        b.f.hooks.log.clear();
        b.Pass(10);
        for (int i = 0; i < c.teams; ++i)
            EXPECT_EQ(b.f.hooks.Count("net.team 0/" + std::to_string(i)), i >= c.first && i <= c.last && c.first != -1 ? 1 : 0)
                << c.teams << " teams from " << c.index << ": team " << i;
        EXPECT_EQ(b.state.statusPass.teamRotation[0], c.after) << c.teams << " teams from " << c.index;
    }
}

TEST(StatusPassTest, TheJamChecksMoraleTermCountsTheTeamsLoaderWhoeverHeIs) {
    // d = 4 - state without a team loader, else (8 - the loader's state when
    // below 4, else 4) - state; 0 from state 4 up. The gun team's loader is
    // slot 2, its gunner slot 1; the rifle squad has no loader.
    struct Case {
        const char* name;
        int teamType, slot, state, loaderState;
        bool loaderFallen;
        int d;
    } cases[] = {
        {"the loader himself, both at 3", kTGun, 2, 3, 3, false, 2},
        {"the gunner at 3, loader at 3", kTGun, 1, 3, 3, false, 2},
        {"the gunner at 2, loader at 4", kTGun, 1, 2, 4, false, 2},
        {"the gunner at 3, a fallen loader at 2", kTGun, 1, 3, 2, true, 3},
        {"the gunner at 4", kTGun, 1, 4, 1, false, 0},
        {"a rifleman at 3 without a loader", kTRifleSquad, 1, 3, 4, false, 1},
        {"a rifleman at 1 without a loader", kTRifleSquad, 1, 1, 4, false, 3},
    };
    for (const Case& c : cases) {
        StatusBattle b;
        b.f.AddTeam(0, c.teamType);
        b.f.Build();
        BattleTeam& team = b.f.Team(0, 0);
        BattleSoldier& s = b.f.Member(0, 0, c.slot);
        if (c.teamType == kTGun) {
            ASSERT_EQ(team.loader, b.f.Member(0, 0, 2).id) << c.name;
            BattleSoldier& loader = b.f.Member(0, 0, 2);
            loader.moraleState = static_cast<uint8_t>(c.loaderState);
            if (c.loaderFallen) loader.health = kHealthIncapacitated;
        } else {
            ASSERT_EQ(team.loader, -1) << c.name;
        }
        s.moraleState = static_cast<uint8_t>(c.state);
        EXPECT_EQ(WeaponJamStrain(s), c.d) << c.name;
    }
}
