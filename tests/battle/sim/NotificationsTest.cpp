// The battle's notices: radio drop rules, the voice-cue table, visibility,
// the nation lookups, and the state changes that run with every sink.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../BattleFixture.h"
#include "battle/sim/Notifications.h"
#include "battle/units/BattleNotices.h"
#include "battle/units/CommandTeams.h"
#include "battle/units/TeamMembership.h"
#include "battle/units/UnitsHash.h"
#include "data/DataTables.h"
#include "data/Nations.h"

using namespace battletest;

namespace {
// Both sides get the same line-up in the same order, so team index 0 is the rifle squad and index
// 1 the tank on either side. The constructor leaves the battle in its battle phase, because radio
// messages are dropped during deployment; a test that needs deployment turns the flag off itself.
// The table tests build a new one for each case, so flags, hook lines and statuses do not leak
// from one case into the next.
struct TwoSides {
    BattleFixture f;
    TwoSides() {
        f.AddTeam(0, kTRifleSquad);
        f.AddTeam(0, kTTank);
        f.AddTeam(1, kTRifleSquad);
        f.AddTeam(1, kTTank);
        f.Build();
        f.units.battle.battlePhase = true;
    }
    // Gives a battle team its command team, with the command class read from the type table of the
    // same side. Tests that check command-level state call this before the function under test.
    CommandTeam* Command(int side, int team) {
        BattleTeam& t = f.Team(side, team);
        return CreateCommandTeam(t.data.name, side, nullptr, &t, 1, TeamTypeAt(side, t.data.teamType).commandClass, 0);
    }
};
}  // namespace

// A message goes out when the battle phase is on and the team is not detached. Surrender does not
// silence a team, and a detached team stays silent in both phases. The expected line includes the
// name Bauer, so the text's argument is checked along with its number.
TEST(NotificationsTest, RadioIsDroppedForADetachedSoldierAndDuringDeployment) {
    struct Case {
        int status;
        bool battlePhase;
        int sent;
    };
    const Case cases[] = {{kTeamInPlay, true, 1}, {kTeamDetached, true, 0}, {kTeamInPlay, false, 0},
                          {kTeamSurrendered, true, 1}, {kTeamDetached, false, 0}};
    for (const Case& c : cases) {
        TwoSides q;
        BattleTeam& t = q.f.Team(0, 0);
        t.status = c.status;
        q.f.units.battle.battlePhase = c.battlePhase;
        TeamRadioMessage(t, BattleText{28770, {"Bauer"}}, 1, 13);
        EXPECT_EQ(q.f.hooks.Count("radio 0/0 channel 1 cue 13 #28770 Bauer"), c.sent)
            << "status " << c.status << " battle " << c.battlePhase;
    }
}

// Maps cues 0 to 51 to sample numbers. The samples do not rise steadily (cue 43 gives 89, cue 44
// gives 77), so the mapping has to be a table and not an offset. Cue 45 is a valid index whose
// entry is -1, the same value that cues outside the table return.
TEST(NotificationsTest, VoiceCueTable) {
    const int samples[52] = {0,  1,  2,  3,  5,  9,  11, 13, 14, 17, 20, 22, 27, 28, 29, 30, 31, 32,
                             33, 34, 43, 46, 50, 54, 55, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67,
                             70, 72, 73, 74, 76, 80, 88, 89, 77, -1, 93, 96, 97, 95, 100, 94};
    for (int cue = 0; cue < 52; ++cue) EXPECT_EQ(VoiceCueSample(cue), samples[cue]) << "cue " << cue;
    // 52 is the first index past the end, and -1 and -32768 check that negative cues are caught
    // before the table is indexed.
    for (int cue : {-1, 52, 255, -32768}) EXPECT_EQ(VoiceCueSample(cue), -1) << "cue " << cue;
}

// Covers the three ways to stay silent: a table entry of -1, a negative cue and a cue past the
// end. Cue 19 at the end does play, which shows that the hook records and that the zero count
// means something.
TEST(NotificationsTest, Cues45AndMinusOnePlayNothing) {
    TwoSides q;
    const BattleTeam& t = q.f.Team(0, 0);
    PlayVoiceCue(45, t);
    PlayVoiceCue(-1, t);
    PlayVoiceCue(52, t);
    EXPECT_EQ(q.f.hooks.Count("voice"), 0);
    PlayVoiceCue(19, t);
    EXPECT_EQ(q.f.hooks.Lines("voice"), (std::vector<std::string>{"voice 19 0/0 sample 34"}));
}

// For its own side a team is visible by status alone: surrendered or eliminated teams are hidden,
// detached ones are not. For the enemy, being spotted, having surrendered, reveal-all, or
// see-enemy during the battle phase is each enough. A viewer other than 0 or 1 gets false even
// with reveal-all on, so the side is checked before the other rules.
TEST(NotificationsTest, TeamVisibilityTable) {
    struct Case {
        int viewer;          // the side asking
        int status;
        int spotted;
        bool seeEnemy;       // the viewer's option
        bool battlePhase;
        bool revealAll;
        bool visible;
    };
    // The team asked about is side 1's squad.
    const Case cases[] = {
        {1, kTeamInPlay, 0, false, true, false, true},        // own team
        {1, kTeamDetached, 0, false, true, false, true},
        {1, kTeamSurrendered, 0, false, true, false, false},  // own, surrendered
        {1, kTeamEliminated, 0, false, true, false, false},
        {0, kTeamInPlay, 0, false, true, false, false},       // enemy never spotted
        {0, kTeamInPlay, 1, false, true, false, true},        // spotted
        {0, kTeamSurrendered, 0, false, true, false, true},   // surrendered, never spotted
        {0, kTeamInPlay, 0, true, true, false, true},         // see-enemy after deployment
        {0, kTeamInPlay, 0, true, false, false, false},       // see-enemy counts only after deployment
        {0, kTeamInPlay, 0, false, false, true, true},        // reveal-all always
        {2, kTeamInPlay, 1, false, true, true, false},        // no such side
        {-1, kTeamInPlay, 1, false, true, true, false},
    };
    for (const Case& c : cases) {
        TwoSides q;
        BattleTeam& t = q.f.Team(1, 0);
        t.status = c.status;
        t.spotted = static_cast<uint8_t>(c.spotted);
        UnitsBattleState& b = q.f.units.battle;
        // The option is set for both sides alike, so a case depends on its value and not on which
        // side's entry is read.
        b.seeEnemy[0] = b.seeEnemy[1] = c.seeEnemy;
        b.battlePhase = c.battlePhase;
        b.revealAll = c.revealAll;
        EXPECT_EQ(IsTeamVisibleToSide(&t, c.viewer), c.visible)
            << "viewer " << c.viewer << " status " << c.status << " spotted " << c.spotted;
    }
    EXPECT_FALSE(IsTeamVisibleToSide(nullptr, 0));
}

// The rules differ from those for teams: a surrendered enemy soldier who was not spotted stays
// hidden, while a surrendered enemy team shows. A side does not see its own soldiers who have
// surrendered or are gone, but kind 5 remains visible to it. The spotted flag used here is the
// soldier's own, not the team's.
TEST(NotificationsTest, SoldierVisibilityTable) {
    struct Case {
        int viewer, kind, spotted;
        bool revealAll, visible;
    };
    const Case cases[] = {
        {1, 0, 0, false, true},  {1, 5, 0, false, true},  {1, kKindSurrendered, 0, false, false},
        {1, kKindGone, 0, false, false}, {0, 0, 0, false, false}, {0, 0, 1, false, true},
        {0, kKindSurrendered, 0, false, false}, {0, 0, 0, true, true}, {2, 0, 1, true, false},
    };
    for (const Case& c : cases) {
        TwoSides q;
        BattleSoldier& s = q.f.Member(1, 0, 1);
        s.kind = static_cast<int16_t>(c.kind);
        s.spotted = static_cast<uint8_t>(c.spotted);
        q.f.units.battle.revealAll = c.revealAll;
        EXPECT_EQ(IsSoldierVisibleToSide(&s, c.viewer), c.visible) << "viewer " << c.viewer << " kind " << c.kind;
    }
    EXPECT_FALSE(IsSoldierVisibleToSide(nullptr, 0));
}

TEST(NotificationsTest, NationLookupsAreBoundsChecked) {
    BattleFixture f;
    // Nations 0 and 1 are looked up below, so the loaded table must hold at least two.
    ASSERT_GE(gNations.count, 2);
    EXPECT_EQ(SideOfNation(0), 0);
    EXPECT_EQ(SideOfNation(1), 1);
    // 255 is the answer for a nation outside the table, so a caller has to test for it before
    // using the result as a side index.
    EXPECT_EQ(SideOfNation(-1), 255);
    EXPECT_EQ(SideOfNation(gNations.count), 255);
    EXPECT_NE(NationNameField(0, 0), nullptr);
    // Fields run from 0 to 19; 20 and -1 are the nearest indices outside and give null. The nation
    // index is checked in the same way, with gNations.count as the first invalid one.
    EXPECT_NE(NationNameField(0, 19), nullptr);
    EXPECT_EQ(NationNameField(0, 20), nullptr);
    EXPECT_EQ(NationNameField(0, -1), nullptr);
    EXPECT_EQ(NationNameField(gNations.count, 0), nullptr);
}

// The second argument is the soldier's health before the hit, and it decides whether a report is
// made: a man who was already incapacitated has been lost to the team before, so only the notice
// follows. Both teams have command teams here, so the tank's silence comes from its kind and not
// from a missing command team.
TEST(NotificationsTest, ACasualtyNoticeReportsOnlyForFootTeamsBelowIncapacitated) {
    TwoSides q;
    q.Command(0, 0);
    q.Command(0, 1);
    // A foot soldier fit before: the report, then the notice.
    NotifySoldierCasualty(q.f.Member(0, 0, 1), kHealthFit, 7, 1);
    EXPECT_EQ(q.f.hooks.Count("ai.report 0/0"), 1);
    EXPECT_EQ(q.f.hooks.Count("casualty 0/"), 1);
    // Already incapacitated before: the notice only.
    q.f.hooks.log.clear();
    NotifySoldierCasualty(q.f.Member(0, 0, 2), kHealthIncapacitated, 7, 1);
    EXPECT_EQ(q.f.hooks.Count("ai.report"), 0);
    EXPECT_EQ(q.f.hooks.Count("casualty 0/"), 1);
    // A tank crewman: nothing at all.
    q.f.hooks.log.clear();
    NotifySoldierCasualty(q.f.Member(0, 1, 0), kHealthFit, 7, 1);
    EXPECT_TRUE(q.f.hooks.log.empty());
}

// The 128 hull facings fold into eight directions of 16 steps, each centred on its direction:
// (facing + 8) / 16, modulo 8. Facing 7 gives 15 / 16 = 0, 8 gives 16 / 16 = 1, 119 gives 127 / 16
// = 7, and 120 gives 128 / 16 = 8, which wraps to 0.
TEST(NotificationsTest, TheCommandTeamTakesTheHullDirectionWithEverySink) {
    struct Case {
        int facing, direction;
    };
    const Case cases[] = {{0, 0}, {7, 0}, {8, 1}, {20, 1}, {24, 2}, {64, 4}, {119, 7}, {120, 0}, {127, 0}};
    for (const bool recording : {true, false}) {
        for (const Case& c : cases) {
            TwoSides q;
            CommandTeam* ct = q.Command(0, 1);
            ASSERT_NE(ct, nullptr);
            // Removing the recording sink must silence the net.vehicle line without stopping the
            // update of the command team, so the direction is expected in both runs and the line
            // in just one.
            if (!recording) ResetUnitHooks();
            BattleVehicle& v = q.f.VehicleOf(0, 1);
            v.mount[0].facing = static_cast<int16_t>(c.facing);
            SyncVehicleToCommandTeam(v);
            EXPECT_EQ(ct->facing, c.direction) << "facing " << c.facing;
            EXPECT_EQ(q.f.hooks.Count("net.vehicle 0/"), recording ? 1 : 0);
        }
    }
}

// The time left is duration minus elapsed, in tens and rounded half up: 47 - 12 = 35 gives 4, 44
// gives 4 and 45 gives 5. The -9 set beforehand is a marker that survives when nothing is stored,
// as on a machine that is not the host or for action 12.
TEST(NotificationsTest, TheRemainingActionTimeIsAHostsOnly) {
    struct Case {
        bool host;
        int action, duration, elapsed, stored;
    };
    const Case cases[] = {{true, 22, 47, 12, 4}, {true, 22, 40, 0, 4}, {true, 22, 44, 0, 4}, {true, 22, 45, 0, 5},
                          {false, 22, 47, 12, -9}, {true, 12, 47, 12, -9}};
    for (const Case& c : cases) {
        TwoSides q;
        q.f.hooks.host = c.host;
        BattleTeam& t = q.f.Team(0, 0);
        t.actionTimeLeft = -9;
        BattleSoldier& s = q.f.Member(0, 0, 0);
        s.slots[kWeaponActionSlot].code = c.action;
        s.slots[kWeaponActionSlot].duration = c.duration;
        s.slots[kWeaponActionSlot].elapsed = c.elapsed;
        StoreRemainingActionTime(t, s);
        EXPECT_EQ(t.actionTimeLeft, c.stored) << c.host << " " << c.action << " " << c.duration << " " << c.elapsed;
    }
}

// The new damage is compared with the value the vehicle has now, which the test sets by hand.
// Immobilised is logged against 0 but not against knocked out, an equal value does not count as
// worse, and burning ranks above knocked out. That leaves two lines, with the values 4 and 32.
TEST(NotificationsTest, DamageIsLoggedOnlyWhenWorse) {
    TwoSides q;
    BattleVehicle& v = q.f.VehicleOf(1, 1);
    v.damage = 0;
    LogVehicleDamageIfWorse(v, kDamageImmobilised);
    v.damage = kDamageKnockedOut;
    LogVehicleDamageIfWorse(v, kDamageImmobilised);
    LogVehicleDamageIfWorse(v, kDamageKnockedOut);
    LogVehicleDamageIfWorse(v, kDamageBurning);
    EXPECT_EQ(q.f.hooks.Lines("vehicle-damage"),
              (std::vector<std::string>{"vehicle-damage 1/" + std::to_string(v.index) + " 4",
                                        "vehicle-damage 1/" + std::to_string(v.index) + " 32"}));
}

TEST(NotificationsTest, AClassTwelveTeamAnnouncesItsClassChange) {
    TwoSides q;
    BattleTeam& t = q.f.Team(0, 0);
    CommandTeam* ct = q.Command(0, 0);
    // Class 12 is written directly so that the first change starts from it. Leaving it sends the
    // radio message once; the later change from 0 to 5 updates the command class again but adds no
    // message, so the radio count stays at 1.
    t.teamClass = 12;
    ChangeTeamClass(t, 0);
    EXPECT_EQ(t.teamClass, 0);
    EXPECT_EQ(ct->commandClass, 17);
    EXPECT_EQ(q.f.hooks.Count("radio 0/0 channel 2 cue -1 #28457"), 1);
    ChangeTeamClass(t, 5);
    EXPECT_EQ(ct->commandClass, 1);
    EXPECT_EQ(q.f.hooks.Count("radio"), 1);
}

// The message goes to the team being shot at, not to the shooter. It needs a tank as the target,
// an aim state of 0 on that tank and a suitable shooter class: 5 qualifies, 0 and 22 do not.
TEST(NotificationsTest, IncomingFireTellsACrewInsideVehicleTeam) {
    struct Case {
        int shooterClass;
        int aimState;
        bool targetTank;
        int messages;
    };
    const Case cases[] = {{5, 0, true, 1}, {5, 1, true, 0}, {5, 0, false, 0}, {22, 0, true, 0}, {0, 0, true, 0}};
    for (const Case& c : cases) {
        TwoSides q;
        BattleTeam& own = q.f.Team(0, 0);
        own.teamClass = c.shooterClass;
        q.f.VehicleOf(1, 1).aimState = static_cast<uint8_t>(c.aimState);
        AnnounceIncomingFire(q.f.Member(0, 0, 1), c.targetTank ? 1 : 0, 2);
        EXPECT_EQ(q.f.hooks.Count("radio 1/1 channel 1 cue -1 #28454"), c.messages)
            << "class " << c.shooterClass << " aim " << c.aimState;
        // Counting all radio lines as well catches a message sent to some other team, such as the
        // squad when it is the target.
        EXPECT_EQ(q.f.hooks.Count("radio"), c.messages);
    }
}

// Categories 1 and 5 become log kinds 0 and 4, one less than the category. Category 6 gives -1
// instead of 5, and 0 gives -1 too, yet both are still logged. Nothing is written for a command
// team of the other side or for one flagged static.
TEST(NotificationsTest, TeamMessagesGoToTheLogOfTheLocalSideOnly) {
    struct Case {
        int side, category;
        bool isStatic;
        const char* line;  // null: nothing
    };
    const Case cases[] = {{0, 1, false, "log kind 0 #32007"}, {0, 5, false, "log kind 4 #32007"},
                          {0, 0, false, "log kind -1 #32007"}, {0, 6, false, "log kind -1 #32007"},
                          {1, 3, false, nullptr},             {0, 3, true, nullptr}};
    for (const Case& c : cases) {
        TwoSides q;
        q.f.units.battle.localSide = 0;
        CommandTeam* ct = q.Command(c.side, 0);
        if (c.isStatic) ct->flagsC |= kCmdStatic;
        AnnounceTeamMessage(BattleText{32007, {}}, ct, c.category);
        if (c.line == nullptr) EXPECT_EQ(q.f.hooks.Count("log"), 0) << c.side << " " << c.category;
        else EXPECT_EQ(q.f.hooks.Count(c.line), 1) << c.side << " " << c.category;
    }
}

TEST(NotificationsTest, ATerrainChangeRedrawsTheMarkerOnlyWhenAsked) {
    TwoSides q;
    OnTileTerrainChanged(14, false, false);
    EXPECT_EQ(q.f.hooks.Count("view.tile-marker"), 0);
    OnTileTerrainChanged(14, true, false);
    EXPECT_EQ(q.f.hooks.Lines("view.tile-marker"), (std::vector<std::string>{"view.tile-marker 14"}));
}

// Runs the same casualties, hull sync and class change twice from a new setup, first with the
// recording sink and then without it. Equal hashes show that no state change depends on a sink
// being installed.
TEST(NotificationsTest, TheSameCasualtiesEndInTheSameStateWithTheNullSink) {
    uint64_t hashes[2] = {0, 0};
    for (int run = 0; run < 2; ++run) {
        TwoSides q;
        q.Command(0, 0);
        q.Command(0, 1);
        // The sink is removed after the command teams exist, so both runs enter the compared steps
        // from the same setup.
        if (run == 1) ResetUnitHooks();
        BattleTeam& squad = q.f.Team(0, 0);
        SetSoldierCasualtyState(squad, q.f.Member(0, 0, 0), kHealthKilled, 0);
        SetSoldierCasualtyState(squad, q.f.Member(0, 0, 3), kHealthIncapacitated, 1);
        BattleVehicle& v = q.f.VehicleOf(0, 1);
        v.mount[0].facing = 40;
        SyncVehicleToCommandTeam(v);
        ChangeTeamClass(squad, 3);
        hashes[run] = HashBattleUnits();
    }
    EXPECT_EQ(hashes[0], hashes[1]);
}
