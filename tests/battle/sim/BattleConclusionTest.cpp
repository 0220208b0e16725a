// Concluding a battle: score banding (a total of 0 included), casualty and
// vehicle counting on a small fixture, the victory locations of a side that
// was wiped out, the awards' merit edge cases and floors, and a conclusion
// whose write-back fails: nothing is saved and the previous save stays.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "../BattleFixture.h"
#include "battle/map/ControlCells.h"
#include "battle/sim/BattleConclusion.h"
#include "battle/sim/BattleState.h"
#include "campaign/state/BattleGroups.h"
#include "campaign/state/BattleStats.h"
#include "campaign/state/GameState.h"
#include "campaign/state/GameStateHolder.h"
#include "campaign/state/Roster.h"
#include "campaign/state/SaveGame.h"

using namespace battletest;

TEST(BattleConclusionTest, ScoreBanding) {
    struct Case {
        int p0, p1, code;
    };
    const Case cases[] = {{70, 30, 2},  {100, 0, 4}, {50, 50, 0},  {40, 60, -1}, {0, 100, -4}, {62, 38, 1},
                          {63, 37, 2},  {87, 12, 2}, {88, 12, 3},  {1, 99, -3},  {0, 0, 0},    {99, 0, 3}};
    for (const Case& c : cases) EXPECT_EQ(BandScoreCode(c.p0, c.p1), c.code) << c.p0 << "/" << c.p1;
    // From victory value points: shares truncated; a total of 0 gives 0.
    EXPECT_EQ(ScoreCodeFromPoints(0, 0, 0), 0);
    EXPECT_EQ(ScoreCodeFromPoints(3, 1, 4), 2);   // 75 / 25
    EXPECT_EQ(ScoreCodeFromPoints(2, 1, 3), 2);   // 66 / 33
    EXPECT_EQ(ScoreCodeFromPoints(5, 4, 9), 1);   // 55 / 44
    EXPECT_EQ(ScoreCodeFromPoints(0, 3, 6), -2);  // 0 / 50, the rest unheld
    EXPECT_EQ(ScoreCodeFromPoints(6, 0, 6), 4);
    const int values[] = {200, 100, 50, 0, 300, -50, 99};
    const int points[] = {3, 2, 1, 0, 0, 0, 0};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(VictoryValuePoints(values[i]), points[i]) << values[i];
}

TEST(BattleConclusionTest, BattleStatsByteLayout) {
    BattleStatsRecord r;
    for (int c = 0; c < kStatsCounters; ++c) r.counters[c] = static_cast<int16_t>(0x0101 * (c + 1));
    r.victoryValuePoints = 0x11223344;
    r.scoreCode = -4;
    r.startPoints = 30;
    r.currentPoints = 0x01020304;
    uint8_t bytes[kBattleStatsBytes];
    EncodeBattleStats(r, bytes);
    for (int c = 0; c < kStatsCounters; ++c) {
        EXPECT_EQ(bytes[2 * c], c + 1);
        EXPECT_EQ(bytes[2 * c + 1], c + 1);
    }
    EXPECT_EQ(bytes[26], 0);
    EXPECT_EQ(bytes[27], 0);
    const uint8_t tail[16] = {0x44, 0x33, 0x22, 0x11, 0xFC, 0xFF, 0xFF, 0xFF, 30, 0, 0, 0, 4, 3, 2, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(bytes[28 + i], tail[i]) << 28 + i;
    bytes[26] = bytes[27] = 0x7F;  // padding is not read
    const BattleStatsRecord back = DecodeBattleStats(bytes);
    for (int c = 0; c < kStatsCounters; ++c) EXPECT_EQ(back.counters[c], r.counters[c]);
    EXPECT_EQ(back.victoryValuePoints, r.victoryValuePoints);
    EXPECT_EQ(back.scoreCode, -4);
    EXPECT_EQ(back.startPoints, 30);
    EXPECT_EQ(back.currentPoints, r.currentPoints);
}

TEST(BattleConclusionTest, CasualtiesAndVehiclesCreditTheOtherSide) {
    BattleFixture f;
    f.AddTeam(0, kTRifleSquad);  // leader (role 1) and four riflemen
    f.AddTeam(1, kTTank);
    f.AddTeam(1, kTTruck);
    f.AddTeam(1, kTGun);
    f.Build();
    GameState* gs = GameStateHolder::Current();
    // Side 0: the leader killed, a rifleman incapacitated, one captured while
    // incapacitated, one surrendered without a captor.
    BattleSoldier& leader = f.Member(0, 0, 0);
    ASSERT_TRUE(leader.data.role == 1 || leader.data.role == 3 || leader.data.role == 4 || leader.data.role == 5);
    leader.health = kHealthKilled;
    f.Member(0, 0, 1).health = kHealthIncapacitated;
    BattleSoldier& captured = f.Member(0, 0, 2);
    captured.health = kHealthIncapacitated;
    captured.kind = kKindSurrendered;
    captured.lastTargetTeam = 0;
    BattleSoldier& loose = f.Member(0, 0, 3);
    loose.kind = kKindSurrendered;
    loose.lastTargetTeam = -1;
    const int16_t looseRole = loose.data.role;
    // Side 1: the tank knocked out, the truck immobilised, the gun abandoned.
    f.VehicleOf(1, 0).damage = kDamageKnockedOut;
    f.VehicleOf(1, 1).damage = kDamageImmobilised;
    f.VehicleOf(1, 2).damage = kDamageAbandoned;
    gs->campaign.statsA[0].counters[kStatsSoldiersKilled] = 9;  // cleared first
    CountBattleStats(gs, false, false);
    const BattleStatsRecord& s1 = gs->campaign.statsA[1];  // what side 1 inflicted
    const BattleStatsRecord& s0 = gs->campaign.statsA[0];
    EXPECT_EQ(s1.counters[kStatsLeadersKilled], 1);
    EXPECT_EQ(s1.counters[kStatsSoldiersKilled], 0);
    EXPECT_EQ(s1.counters[kStatsSoldiersIncapacitated], 1);  // 2 counted, the captured one taken off
    EXPECT_EQ(s1.counters[kStatsSoldiersCaptured], 1);
    EXPECT_EQ(s0.counters[kStatsSoldiersKilled], 0);
    EXPECT_EQ(s0.counters[kStatsArmourDestroyed], 1);
    EXPECT_EQ(s0.counters[kStatsVehiclesDestroyed], 0);
    EXPECT_EQ(s0.counters[kStatsArmourImmobilised], 0);  // only armour counts as immobilised
    EXPECT_EQ(s0.counters[kStatsVehiclesCaptured], 0);   // not final: nothing captured
    EXPECT_EQ(s0.counters[kStatsGunsCaptured], 0);
    EXPECT_EQ(loose.kind, kKindSurrendered);             // returns to its role only when final
    // Final: the soldier without a captor goes back to its role; vehicles on
    // cells held by side 0 alone are captured.
    for (int i = 0; i < ControlCellCount(); ++i) {
        ControlCellAtIndex(i).sideFlag[0] = 1;
        ControlCellAtIndex(i).sideFlag[1] = 0;
    }
    for (int t = 0; t < 3; ++t) f.VehicleOf(1, t).tile = 13;
    BattleVehicle& truck = f.VehicleOf(1, 1);  // the capture moves it to a lost-vehicle record
    CountBattleStats(gs, true, false);
    EXPECT_EQ(loose.kind, looseRole);
    EXPECT_EQ(s0.counters[kStatsArmourDestroyed], 1);
    EXPECT_EQ(s0.counters[kStatsVehiclesCaptured], 1);
    EXPECT_EQ(s0.counters[kStatsGunsCaptured], 1);
    EXPECT_EQ(truck.groundState, 4);
    // The captured truck has a lost-vehicle record of its own; its crew
    // surrendered without a captor and, the count being final, went back.
    ASSERT_GE(truck.ownerTeam, 0);
    EXPECT_EQ(f.Team(1, truck.ownerTeam).status, kTeamAbandonedVehicle);
    EXPECT_EQ(f.Team(1, 1).data.vehicle, kNoVehicle);
    EXPECT_EQ(f.Team(1, 1).status, kTeamInPlay);
    EXPECT_EQ(s1.counters[kStatsLeadersKilled], 1);  // recounted, not added
}

TEST(BattleConclusionTest, AWipedOutSideLosesEveryLocation) {
    BattleFixture f;
    GameState* gs = GameStateHolder::Current();
    gs->battle.mapIndex = 0;
    gs->campaign.zoneOwner[0].emplace();
    gs->campaign.zoneOwner[0]->fill(255);
    for (int z = 0; z < kMapZones; ++z) MapZoneValueTable[0][z] = 0;
    MapZoneValueTable[0][0] = 200;
    MapZoneValueTable[0][1] = 100;
    MapZoneValueTable[0][2] = 50;
    for (int z = 0; z < 3; ++z) {
        gs->battle.zones[z].column = static_cast<uint8_t>(z);
        gs->battle.zones[z].row = 1;
    }
    // Cells: zone 0 side 0's, zone 1 side 1's, zone 2 contested.
    ControlCellAtCell(0, 1)->sideFlag[0] = 1;
    ControlCellAtCell(1, 1)->sideFlag[1] = 1;
    int p0 = -1, p1 = -1;
    gs->battleStatus = 1;
    EXPECT_EQ(ScoreVictoryLocations(gs, 0, true, &p0, &p1), 15);
    EXPECT_EQ(p1, 15);
    EXPECT_EQ((*gs->campaign.zoneOwner[0])[0], 0);
    EXPECT_EQ((*gs->campaign.zoneOwner[0])[1], 1);
    EXPECT_EQ((*gs->campaign.zoneOwner[0])[2], 2);
    EXPECT_EQ(ComputeBattleScore(gs), 1);  // points 3 and 2 of 6: shares 50 and 33
    EXPECT_EQ(gs->campaign.statsA[1].scoreCode, 1);
    // Status 2 (side 0 wiped out): side 1 holds all three.
    gs->battleStatus = 2;
    EXPECT_EQ(ScoreVictoryLocations(gs, 0, true, &p0, &p1), 0);
    EXPECT_EQ(p1, 30);
    EXPECT_EQ(gs->campaign.statsA[1].currentPoints, 30);
    EXPECT_TRUE(SideHoldsNoValuedLocation(gs, 0));
    EXPECT_FALSE(SideHoldsNoValuedLocation(gs, 1));
    EXPECT_EQ(ComputeBattleScore(gs), -4);
    // No valued location: a total of 0 scores 0.
    for (int z = 0; z < kMapZones; ++z) MapZoneValueTable[0][z] = 0;
    EXPECT_EQ(ComputeBattleScore(gs), 0);
    // A location whose cell is off the grid is skipped.
    MapZoneValueTable[0][3] = 100;
    gs->battle.zones[3].column = 200;
    gs->battleStatus = 3;
    EXPECT_EQ(ScoreVictoryLocations(gs, 0, false, &p0, &p1), 0);
    EXPECT_EQ(p1, 0);
    MapZoneValueTable[0][3] = 0;
}

TEST(BattleConclusionTest, AwardsByMerit) {
    BattleFixture f;
    f.AddTeam(0, kTRifleSquad);
    f.Build();
    GameState* gs = GameStateHolder::Current();
    auto fresh = [&](int slot) -> BattleSoldier& {
        BattleSoldier& s = f.Member(0, 0, slot);
        s.kind = 0;
        for (uint8_t& c : s.battleCounters) c = 0;
        for (uint8_t& c : s.data.battleCounters) c = 0;
        for (uint8_t& a : s.data.awards) a = 0;
        s.data.servicePoints = 0;
        s.data.attributeB = 0;  // second trait level 0
        return s;
    };
    // Merit 9 (three times the second counter): nothing.
    BattleSoldier& nine = fresh(1);
    nine.battleCounters[1] = 3;
    nine.data.experience = 300;  // level 4: no floor
    AwardSoldierBattleResults(gs, nine, 0);
    for (uint8_t a : nine.data.awards) EXPECT_EQ(a, 0);
    EXPECT_EQ(nine.data.battleCounters[1], 3);
    // Merit 61, no decorations: decoration 0; the career counters add the
    // battle's (the fourth takes the fourth and fifth, the fifth stays).
    BattleSoldier& sixty = fresh(2);
    sixty.battleCounters[0] = 5;  // 50
    sixty.battleCounters[2] = 1;  // + 5
    sixty.battleCounters[3] = 2;  // + 2
    sixty.battleCounters[4] = 1;  // + 2
    sixty.battleCounters[5] = 1;  // + 2
    AwardSoldierBattleResults(gs, sixty, 0);
    EXPECT_EQ(sixty.data.awards[0], 1);
    EXPECT_EQ(sixty.data.awards[1], 0);
    EXPECT_EQ(sixty.data.battleCounters[0], 5);
    EXPECT_EQ(sixty.data.battleCounters[3], 3);  // the fourth and fifth battle counters
    EXPECT_EQ(sixty.data.battleCounters[4], 0);  // the career fifth stays
    // A surrendered soldier earns nothing, whatever its deeds.
    BattleSoldier& captive = fresh(3);
    captive.battleCounters[0] = 9;
    captive.kind = kKindSurrendered;
    AwardSoldierBattleResults(gs, captive, 3);
    EXPECT_EQ(captive.data.awards[0], 0);
    // Floors: a green soldier of a team that saw action ends at 163, one
    // below 214 at 215; a team that saw no action gets neither.
    for (int k = 0; k < 5; ++k) f.Member(0, 0, k).health = kHealthFit;
    for (int k = 0; k < 5; ++k)
        for (uint8_t& c : f.Member(0, 0, k).battleCounters) c = 0;
    BattleSoldier& green = fresh(4);
    green.data.experience = 50;
    AwardSoldierBattleResults(gs, green, 0);
    EXPECT_EQ(green.data.experience, 50);  // no action
    f.Member(0, 0, 0).health = kHealthWounded;
    green.data.experience = 50;
    AwardSoldierBattleResults(gs, green, 0);
    EXPECT_EQ(green.data.experience, 163);
    green.data.experience = 170;  // level 1
    AwardSoldierBattleResults(gs, green, 0);
    EXPECT_EQ(green.data.experience, 215);
}

TEST(BattleConclusionTest, AFailedWriteBackSavesNothing) {
    BattleFixture f;
    f.AddTeam(0, kTRifleSquad);
    f.AddTeam(1, kTRifleSquad);
    f.Build();
    f.units.battle.setupPhase = false;
    f.state.gameKind = 3;
    GameState* gs = GameStateHolder::Current();
    gs->battleStatus = 7;
    gs->battle.mapIndex = 0;
    gs->battle.battleValues[0] = 0;
    gs->battle.battleValues[1] = 5;  // no such group
    gs->campaign.battleGroups.groups.push_back(std::make_unique<BGROUP_data_class>());
    const std::string path = ::testing::TempDir() + "conclusion_previous.sav";
    {
        std::ofstream out(path, std::ios::binary);
        out << "previous save";
    }
    const ConclusionResult r = ConcludeBattle(gs, path.c_str());
    EXPECT_EQ(r.writeBack, -1);
    EXPECT_EQ(r.saved, 0);
    EXPECT_FALSE(r.campaignEnded);
    std::ifstream in(path, std::ios::binary);
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "previous save");
    std::remove(path.c_str());
    // The live state keeps its battle records for the debriefing.
    EXPECT_EQ(f.units.sides[0].soldiers.size(), 5u);
}

TEST(BattleConclusionTest, TheWrittenBackRostersCarryTheBattlesResults) {
    BattleFixture f;
    f.AddTeam(0, kTRifleSquad);
    f.AddTeam(1, kTRifleSquad);
    f.Build();
    f.units.battle.setupPhase = false;
    f.state.gameKind = 3;
    GameState* gs = GameStateHolder::Current();
    gs->battleStatus = 7;
    gs->battle.mapIndex = 0;
    for (int side = 0; side < 2; ++side) {
        auto group = std::make_unique<BGROUP_data_class>();
        group->side = static_cast<uint8_t>(side);
        group->roster.Assign(f.rosters[side]);
        gs->campaign.battleGroups.groups.push_back(std::move(group));
        gs->battle.battleValues[side] = side;
    }
    // Side 0: one rifleman killed, one wounded, one with six kills.
    const std::string killedName = f.Member(0, 0, 1).data.name;
    f.Member(0, 0, 1).health = kHealthKilled;
    f.Member(0, 0, 2).health = kHealthWounded;
    BattleSoldier& hero = f.Member(0, 0, 3);
    hero.battleCounters[0] = 6;
    const int16_t heroId = hero.id;
    const int16_t heroExperience = hero.data.experience;
    const std::string path = ::testing::TempDir() + "conclusion_roundtrip.sav";
    std::remove(path.c_str());
    const ConclusionResult r = ConcludeBattle(gs, path.c_str());
    ASSERT_EQ(r.writeBack, 1);
    ASSERT_EQ(r.saved, 1);
    // The live state keeps its battle records.
    EXPECT_EQ(f.Member(0, 0, 1).health, kHealthKilled);
    EXPECT_EQ(gs->campaign.battleGroups.At(0)->roster.SoldierCount(), f.rosters[0].SoldierCount());

    // The file is there (a synthetic campaign cannot be read back: its
    // battle groups name no bgroups.txt entry); the rosters it holds are
    // the working copy's, made again here the same way.
    {
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        EXPECT_GT(static_cast<long>(in.tellg()), 0L);
    }
    std::remove(path.c_str());
    GameState loaded;
    loaded = *gs;
    ASSERT_EQ(WriteBackSideUnits(&loaded), 1);
    const Roster& roster = loaded.campaign.battleGroups.At(0)->roster;
    ASSERT_GT(roster.TeamCount(), 0);
    bool killedInTeam = false, woundedSeen = false, heroSeen = false;
    for (int t = 0; t < roster.TeamCount(); ++t) {
        const RosterTeamData* team = roster.TeamEntry(t);
        ASSERT_NE(team, nullptr);
        EXPECT_EQ(team->value, 1);  // battles fought
        for (int k = 0; k < kRosterActiveSlots; ++k) {
            const RosterSoldierData* s = team->members[k] >= 0 ? roster.SoldierEntry(team->members[k]) : nullptr;
            if (s == nullptr) continue;
            if (killedName == s->name) killedInTeam = true;
            if (s->health == kHealthWounded) woundedSeen = true;
            if (s->awards[0] == 1) {
                heroSeen = true;
                EXPECT_GT(s->experience, heroExperience);
                EXPECT_EQ(s->battleCounters[0], 6);
            }
        }
    }
    EXPECT_FALSE(killedInTeam);
    EXPECT_TRUE(woundedSeen);
    EXPECT_TRUE(heroSeen) << heroId;
}
