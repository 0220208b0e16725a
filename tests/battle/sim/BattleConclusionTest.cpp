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
#include "state/BattleGroups.h"
#include "battle/sim/StrategicMapHooks.h"
#include "state/BattleStats.h"
#include "state/CampaignRules.h"
#include "core/ResourceLibrary.h"
#include "state/GameState.h"
#include "state/GameStateHolder.h"
#include "state/Roster.h"
#include "state/SaveGame.h"
#include "../../support/TempPath.h"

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
    const std::string path = ProcessTempPath("conclusion_previous.sav");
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
    for (uint8_t& c : hero.battleCounters) c = 0;
    hero.battleCounters[0] = 6;
    hero.data.attributeB = 200;  // second trait level 1
    hero.data.servicePoints = 0;
    const int16_t heroId = hero.id;
    const std::string path = ProcessTempPath("conclusion_roundtrip.sav");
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
                // Six kills, side bonus 0 (no valued location: score 0), level 1:
                // m = 60, decoration 0; experience 256 -> +300 406 -> level 5:
                // +5 407 -> +60 419; leadership 200 -> +600 511; morale 300
                // -> +300 424 -> +300 (5m + 10b) 475 -> +300 496.
                EXPECT_EQ(s->experience, 419);
                EXPECT_EQ(s->combinedRating, 511);
                EXPECT_EQ(s->morale, 496);
                EXPECT_EQ(s->battleCounters[0], 6);
                EXPECT_EQ(s->servicePoints, 0);
            }
        }
    }
    EXPECT_FALSE(killedInTeam);
    EXPECT_TRUE(woundedSeen);
    EXPECT_TRUE(heroSeen) << heroId;
}

TEST(BattleConclusionTest, TheRosterTakesTheBattlesSoldiersInBattleOrder) {
    // The battle's soldiers are the roster's, one record per roster entry
    // with its index as id; the write-back keeps that order and drops the
    // casualties (and a surrendered soldier) when it purges.
    BattleFixture f;
    f.AddTeam(0, kTRifleSquad);
    f.AddTeam(0, kTRifleSquad);
    f.AddTeam(1, kTRifleSquad);
    f.Build();
    GameState* gs = GameStateHolder::Current();
    for (int side = 0; side < 2; ++side) {
        auto group = std::make_unique<BGROUP_data_class>();
        group->side = static_cast<uint8_t>(side);
        group->roster.Assign(f.rosters[side]);
        gs->campaign.battleGroups.groups.push_back(std::move(group));
        gs->battle.battleValues[side] = side;
    }
    ASSERT_EQ(SoldierCount(0), 10);
    for (int i = 0; i < SoldierCount(0); ++i) EXPECT_EQ(SoldierAt(0, i).id, i);
    SoldierAt(0, 2).health = kHealthKilled;
    SoldierAt(0, 6).kind = kKindSurrendered;
    SoldierAt(0, 6).lastTargetTeam = 0;
    std::vector<std::string> expected;
    for (int i = 0; i < SoldierCount(0); ++i)
        if (i != 2 && i != 6) expected.push_back(SoldierAt(0, i).data.name);
    GameState copy;
    copy = *gs;
    ASSERT_EQ(WriteBackSideUnits(&copy), 1);
    const Roster& roster = copy.campaign.battleGroups.At(0)->roster;
    std::vector<std::string> names;
    for (int i = 0; i < roster.SoldierCount(); ++i) names.push_back(roster.SoldierEntry(i)->name);
    EXPECT_EQ(names, expected);
}

namespace {

struct FakeCampaignMap : BattleStrategicHooks {
    bool ended = false;
    int pending = 0;
    bool CheckCampaignEnd(GameState*) override { return ended; }
    int PendingBattleListHead(GameState*) override { return pending; }
};

// Two campaign maps: map 0 with locations of 200 (side 0's) and 100 (side
// 1's), map 1 with 50 (side 0's) and 100 (contested): total 8, side 0 4,
// side 1 2: shares 50 and 25. A third map does not take part.
struct CampaignMaps {
    GameState gs;
    CampaignMaps() {
        for (int m = 0; m < 3; ++m)
            for (int z = 0; z < kMapZones; ++z) MapZoneValueTable[m][z] = 0;
        for (uint8_t& o : gs.scenario.mapOwner) o = 255;
        gs.scenario.mapOwner[0] = 0;
        gs.scenario.mapOwner[1] = 1;
        const int values[2][2] = {{200, 100}, {50, 100}};
        const uint8_t owners[2][2] = {{0, 1}, {0, 2}};
        for (int m = 0; m < 2; ++m) {
            gs.campaign.zoneOwner[m].emplace();
            gs.campaign.zoneOwner[m]->fill(255);
            for (int z = 0; z < 2; ++z) {
                MapZoneValueTable[m][z] = values[m][z];
                (*gs.campaign.zoneOwner[m])[z] = owners[m][z];
            }
        }
        MapZoneValueTable[2][0] = 200;  // not taking part
        gs.campaign.zoneOwner[2].emplace();
        gs.campaign.zoneOwner[2]->fill(1);
        gCampaignRules.days = 3;
        gCampaignRules.turnsPerDay = 2;
        gs.scenario.startDay = 1;
        gs.campaign.params.daysElapsed = 1;  // day 2
        gs.campaign.params.turnOfDay = 1;
        gs.campaign.params.localSide = 0;
    }
    ~CampaignMaps() {
        for (int m = 0; m < 3; ++m)
            for (int z = 0; z < kMapZones; ++z) MapZoneValueTable[m][z] = 0;
        gCampaignRules = CampaignRules{};
    }
    void Target(int t) { gCampaignRules.campaignScore[2][1] = t; }
};

}  // namespace

TEST(BattleConclusionTest, TheObjectiveOutcomeComparesTheLocalShareWithItsTarget) {
    CampaignMaps c;
    struct Case {
        int local, target, outcome;
    };
    // Side 0's share 50 against 100 - T; side 1's 25 against T.
    const Case cases[] = {{0, 60, 1}, {0, 50, 0}, {0, 45, -1}, {1, 20, 1}, {1, 25, 0}, {1, 45, -1}};
    for (const Case& k : cases) {
        c.gs.campaign.params.localSide = static_cast<uint8_t>(k.local);
        c.Target(k.target);
        EXPECT_EQ(GetObjectiveOutcome(&c.gs), k.outcome) << k.local << " " << k.target;
    }
    EXPECT_EQ(c.gs.campaign.statsB[0].victoryValuePoints, 4);
    EXPECT_EQ(c.gs.campaign.statsB[1].victoryValuePoints, 2);
    // A day and turn past the table read its last entry.
    c.gs.campaign.params.localSide = 0;
    c.gs.campaign.params.daysElapsed = 40;
    c.gs.campaign.params.turnOfDay = 9;
    c.Target(50);
    EXPECT_EQ(GetObjectiveOutcome(&c.gs), 0);
    c.Target(40);
    EXPECT_EQ(GetObjectiveOutcome(&c.gs), -1);
    // No valued location: both shares 0 (side 0 against 100 - T).
    for (int m = 0; m < 2; ++m)
        for (int z = 0; z < 2; ++z) MapZoneValueTable[m][z] = 0;
    c.Target(100);
    EXPECT_EQ(GetObjectiveOutcome(&c.gs), 0);
    c.Target(99);
    EXPECT_EQ(GetObjectiveOutcome(&c.gs), -1);
}

TEST(BattleConclusionTest, CampaignResultTexts) {
    struct Case {
        bool ended;
        int campaignId, gameKind, c, local, target, pending;
        int headline, verdict, endCode;
    };
    // In objective mode (campaign id 1) b is 1 with target 60, -1 with 45
    // and 0 with 50 for local side 0 (share 50); for local side 1 (share 25)
    // -1 with 45.
    const Case cases[] = {
        {true, 0, 3, -4, 0, 50, 0, 28800, 28819, 1},
        {true, 0, 3, 4, 0, 50, 0, 28801, 28818, 2},
        {true, 0, 2, 0, 1, 50, 0, 28799, 28820, 3},
        {true, 0, 3, 2, 1, 50, 0, 28799, 28819, 3},
        {true, 0, 3, -1, 1, 50, 0, 28799, 28818, 3},
        {true, 1, 3, -4, 0, 60, 0, 28813, 28815, 1},
        {true, 1, 3, 4, 0, 45, 0, 28814, 28816, 2},
        {true, 1, 3, 1, 0, 50, 0, 28812, 28817, 3},
        {false, 0, 2, -1, 0, 50, 0, 28802, 28809, 0},
        {false, 0, 2, 2, 0, 50, 0, 28802, 28810, 0},
        {false, 0, 2, 0, 1, 50, 0, 28802, 28811, 0},
        {false, 0, 3, -3, 0, 50, 0, 28828, 28829, 0},
        {false, 0, 3, 3, 0, 50, 0, 28828, 28830, 0},
        {false, 0, 3, 0, 0, 50, 0, 28828, 28831, 0},
        {false, 1, 3, 0, 0, 60, 0, 28821, 28825, 0},
        {false, 1, 3, 0, 0, 45, 0, 28821, 28826, 0},
        {false, 1, 3, 0, 0, 50, 0, 28821, 28827, 0},
        {false, 1, 3, 0, 1, 20, 0, 28821, 28822, 0},
        {false, 1, 3, 0, 1, 45, 0, 28821, 28823, 0},
        {false, 1, 3, 0, 1, 25, 0, 28821, 28824, 0},
        {false, 1, 3, 0, 0, 60, 1, 28821, 0, 0},  // a battle still pending: no verdict
    };
    FakeCampaignMap map;
    InstallStrategicMapHooks(&map);
    for (const Case& k : cases) {
        CampaignMaps c;
        c.gs.campaignId = static_cast<uint8_t>(k.campaignId);
        c.gs.campaign.params.gameKind = k.gameKind;
        c.gs.campaign.params.localSide = static_cast<uint8_t>(k.local);
        c.gs.campaign.statsB[0].scoreCode = k.c;
        c.gs.scenario.days = 5;
        c.Target(k.target);
        map.ended = k.ended;
        map.pending = k.pending;
        const CampaignResultTexts t = GetCampaignResultTexts(&c.gs);
        const std::string what = std::to_string(k.headline) + "/" + std::to_string(k.verdict);
        EXPECT_EQ(t.campaignEnded, k.ended) << what;
        EXPECT_EQ(t.headline, k.headline) << what;
        EXPECT_EQ(t.verdict, k.verdict) << what;
        EXPECT_EQ(t.endCode, k.endCode) << what;
        EXPECT_EQ(t.headlineTail, k.ended ? 0 : 28803) << what;
        EXPECT_EQ(t.daysLeft, k.ended ? 0 : 4) << what;  // 5 days, 1 elapsed
        // An ended campaign recomputes the campaign score (points 4 and 2 of
        // 8: shares 50 and 25, code 1) after c was taken.
        EXPECT_EQ(c.gs.campaign.statsB[0].scoreCode, k.ended ? 1 : k.c) << what;
    }
    InstallStrategicMapHooks(nullptr);
}

TEST(BattleConclusionTest, ScoreTextsAndTheCampaignHeadline) {
    const int ids[9] = {28043, 28044, 28045, 28046, 28047, 28048, 28049, 28050, 28051};
    for (int code = -4; code <= 4; ++code) EXPECT_EQ(ScoreTextId(code), ids[code + 4]) << code;
    EXPECT_EQ(ScoreTextId(5), 0);
    EXPECT_EQ(ScoreTextId(-5), 0);
    std::string error;
    ASSERT_TRUE(LoadResourceFile(std::string(VARNOK_GAME_DIR) + "/" + kResourceFileName, &error)) << error;
    std::string text = "Score: ";
    AppendScoreText(&text, -4);
    EXPECT_EQ(text, std::string("Score: ") + GetStringRef(28043));
    AppendScoreText(&text, 9);  // no text for a code out of range
    EXPECT_EQ(text, std::string("Score: ") + GetStringRef(28043));
    CampaignResultTexts t;
    t.headline = 28828;
    t.daysLeft = 3;
    t.headlineTail = 28803;
    EXPECT_EQ(CampaignHeadlineText(t), std::string(GetStringRef(28828)) + " 3 " + GetStringRef(28803));
    t.headlineTail = 0;
    EXPECT_EQ(CampaignHeadlineText(t), GetStringRef(28828));
    // The game's own texts read right for one day left and for several.
    struct Case {
        int headline, days;
        const char* text;
    } cases[] = {
        {28802, 1, "The operation goes on. Days left: 1 (today included)."},
        {28802, 3, "The operation goes on. Days left: 3 (today included)."},
        {28828, 1, "The campaign goes on. Days left: 1 (today included)."},
        {28821, 2, "The battle for the objectives goes on. Days left: 2 (today included)."},
    };
    for (const Case& c : cases) {
        t.headline = c.headline;
        t.daysLeft = c.days;
        t.headlineTail = 28803;
        EXPECT_EQ(CampaignHeadlineText(t), c.text);
    }
}
