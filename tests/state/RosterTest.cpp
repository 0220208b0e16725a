// Rosters and their operations over the demo team types, with the invariant
// check after every operation.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "CampaignTestSupport.h"
#include "data/DataTables.h"
#include "rules/GameRandom.h"
#include "rules/RulesArithmetic.h"
#include "state/RosterServices.h"
#include "state/Recruits.h"
#include "state/Roster.h"
#include "state/RosterInvariants.h"

namespace {
// Demo team types of side 0 (alsteams.txt).
enum : int { kRifleSquad = 0, kMGTeam = 1, kMortar = 2, kPlatoonHQ = 4, kATGun = 5, kStuart = 6, kSherman = 7 };

// A macro rather than a function, so that a failure is reported at the line of the test that used
// it. The do/while makes it one statement and gives each use its own `why`, which the checker
// fills with the text shown on failure. The failure is not fatal, so the test goes on.
#define EXPECT_SOUND(roster)                                  \
    do {                                                      \
        std::string why;                                      \
        EXPECT_TRUE(CheckRosterInvariants(roster, &why)) << why; \
    } while (0)

// Fields not set here keep the values of the blank record. No team is set either: a soldier
// belongs to a team only once some team's member list names his index.
RosterSoldierData Soldier(int16_t type, int16_t role, uint8_t rank = 1) {
    RosterSoldierData d = MakeBlankSoldierData();
    d.soldierType = type;
    d.role = role;
    d.rank = rank;
    d.health = 1;
    return d;
}

// Members are indices into the roster's soldier list, filled from slot 0 in the order given; slots
// past the list keep what InitRosterTeamData put there. The list must fit the members array, since
// `k` is not checked. Soldiers and vehicles have to be added to the roster before a team that
// names them.
RosterTeamData Team(int16_t type, std::initializer_list<int16_t> members, uint8_t vehicle = kNoVehicle) {
    RosterTeamData d;
    InitRosterTeamData(&d);
    d.teamType = type;
    int k = 0;
    for (int16_t m : members) d.members[k++] = m;
    d.vehicle = vehicle;
    return d;
}

// Gives the saved block as a string, so that tests can compare, patch and cut it. The length is
// the file position after writing, so it has to be taken before the rewind.
std::string Bytes(const Roster& r) {
    ScopedStream f(std::tmpfile());
    EXPECT_TRUE(r.Write(f.get()));
    long n = std::ftell(f.get());
    std::string out(static_cast<size_t>(n), '\0');
    // Reading a stream just written to needs a reposition in between; this also goes back to the
    // first byte.
    std::rewind(f.get());
    EXPECT_EQ(std::fread(out.data(), 1, out.size(), f.get()), out.size());
    return out;
}

// The result is Read's own verdict and is not checked here, because the refusal tests expect
// false.
bool ReadBytes(Roster* r, const std::string& bytes) {
    ScopedStream f = TextStream(bytes);
    return r->Read(f.get());
}

class RosterOps : public DemoGameData {
protected:
    void SetUp() override {
        DemoGameData::SetUp();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on tables that
        // did not load.
        ASSERT_EQ(loadResult, 1);
        // The generator and the used names are shared by all tests. Resetting both gives each test
        // the same draws and names whatever ran before it.
        SetRandomSeed(1234);
        ClearUsedNames();
    }
};
}  // namespace

TEST_F(RosterOps, RemovingRenumbersEveryReference) {
    Roster r(0);
    // The soldiers get indices 0 to 5 and the vehicles 0 to 2, which the two teams below refer to.
    // Each vehicle's type equals its first index, so the type later tells which record a
    // renumbered index reaches.
    for (int i = 0; i < 6; ++i) r.AddSoldier(255, Soldier(0, 0));
    r.AddVehicle(255, MakeVehicleData(0));
    r.AddVehicle(255, MakeVehicleData(1));
    r.AddVehicle(255, MakeVehicleData(2));
    r.AddTeam(255, Team(kRifleSquad, {1, 3, 5}, 0));
    r.AddTeam(255, Team(kMGTeam, {0, 2}, 2));
    EXPECT_SOUND(r);
    // Soldier 3 is in the middle of team 0's list {1, 3, 5}. His entry goes, the later one moves
    // up, and old soldier 5 is now 4, so the list reads {1, 4, -1}. The soldier's own stored index
    // has to follow as well.
    ASSERT_TRUE(r.RemoveSoldier(3));
    EXPECT_SOUND(r);
    const int16_t* m = r.TeamEntry(0)->members;
    EXPECT_EQ(m[0], 1);
    EXPECT_EQ(m[1], 4);
    EXPECT_EQ(m[2], -1);
    EXPECT_EQ(r.SoldierCount(), 5);
    EXPECT_EQ(r.soldiers[4]->index, 4);
    // Team 0 loses its vehicle, while team 1's reference goes from 2 to 1. The type it reaches is
    // still 2, which shows that the index changed and not the record.
    ASSERT_TRUE(r.RemoveVehicle(0));
    EXPECT_SOUND(r);
    EXPECT_EQ(r.TeamEntry(0)->vehicle, kNoVehicle);
    EXPECT_EQ(r.TeamEntry(1)->vehicle, 1);
    EXPECT_EQ(r.TeamVehicleType(1), 2);
    EXPECT_EQ(r.TeamVehicleType(0), -1);
    // Five soldiers are left, with indices 0 to 4, so 5 is just past the end and is refused, as is
    // a negative team index.
    EXPECT_FALSE(r.RemoveSoldier(5));
    EXPECT_FALSE(r.RemoveTeam(-1, true));
    // With true the members go along with the team: its two remaining men leave 5 - 2 = 3
    // soldiers. The other team moves down to index 0.
    ASSERT_TRUE(r.RemoveTeam(0, true));
    EXPECT_SOUND(r);
    EXPECT_EQ(r.SoldierCount(), 3);
    EXPECT_EQ(r.TeamCount(), 1);
    EXPECT_EQ(r.teams[0]->index, 0);
}

TEST_F(RosterOps, AccessorsDefaultsAndIds) {
    Roster r(0);
    EXPECT_EQ(r.FreeTeamId(), 1);
    RosterTeamData t = Team(kMGTeam, {});
    // The low byte of a formation id is the team's number and the bits above it are the formation.
    // Number 1 is given here, so the next free one is 2.
    t.formationId = 256 | 1;
    r.AddTeam(255, t);
    EXPECT_EQ(r.FreeTeamId(), 2);
    t.formationId = 512;  // low byte 0: the roster numbers it
    t.slot = 22;
    r.AddTeam(255, t);
    // Number 1 is not given again although it was used under formation 256: numbers are unique
    // across the roster, not within a formation.
    EXPECT_EQ(r.TeamFormationId(1), 512 | 2);
    EXPECT_EQ(r.FindTeamBySlot(22), 1);
    EXPECT_EQ(r.FindTeamByFormationId(512 | 2), 1);
    EXPECT_TRUE(r.IsEmpty());  // teams do not count
    RosterTeamData farVehicle = Team(kStuart, {}, 40);
    Roster loose(0);
    // Put straight into the vector instead of through AddTeam, so that vehicle index 40 reaches
    // the accessor unchanged. The roster has no vehicles, and the answer must be -1 rather than a
    // read past the end.
    loose.teams.push_back(std::make_unique<RosterTeam>());
    loose.teams[0]->data = farVehicle;
    EXPECT_EQ(loose.TeamVehicleType(0), -1);
    // Indices past the end are ordinary input for these calls: they answer with -1, a null pointer
    // or false.
    EXPECT_EQ(r.TeamTypeId(9), -1);
    EXPECT_EQ(r.SoldierEntry(0), nullptr);
    EXPECT_FALSE(r.RepairVehicle(0));
    EXPECT_EQ(Roster::MinimumMembers(0, kMGTeam), 2);  // 4 members, no vehicle
    EXPECT_EQ(Roster::MinimumMembers(0, kStuart), 3);  // 4 members with a vehicle
    EXPECT_EQ(Roster::MinimumMembers(-1, kStuart), 0);
    EXPECT_SOUND(r);
}

TEST_F(RosterOps, NewTeamsAreCompleteSortedAndNamed) {
    Roster r(0);
    const int t = CreateRosterTeam(kSherman, 0, &r, -1, 256);
    ASSERT_EQ(t, 0);
    EXPECT_SOUND(r);
    const RosterTeamData& d = *r.TeamEntry(t);
    EXPECT_EQ(r.TeamMemberCount(t), TeamTypeAt(0, kSherman).memberCount);
    EXPECT_EQ(d.formationId, 256 | 1);
    EXPECT_EQ(d.pointValue, TeamTypeAt(0, kSherman).value);
    const int16_t vt = r.TeamVehicleType(t);
    // More than one vehicle type can come with this team type, so the test accepts either. The
    // team's name must match the one that came; a team without a vehicle, as below, takes its
    // type's short name.
    EXPECT_TRUE(vt == 1 || vt == 2);
    EXPECT_STREQ(d.name, VehicleTypeAt(vt).name);
    for (int k = 0; k + 1 < r.TeamMemberCount(t); ++k) {
        const RosterSoldierData* a = r.SoldierEntry(d.members[k]);
        const RosterSoldierData* b = r.SoldierEntry(d.members[k + 1]);
        // Ranks are compared as signed bytes, so a stored 255 counts as -1 and sorts below 0.
        // Experience decides only between equal ranks.
        EXPECT_TRUE(static_cast<int8_t>(a->rank) > static_cast<int8_t>(b->rank) ||
                    (a->rank == b->rank && a->experience >= b->experience));
        EXPECT_EQ(a->teamSlot, k);
        EXPECT_EQ(a->soldierType, TeamTypeAt(0, kSherman).memberSoldierType[k]);
    }
    EXPECT_NE(d.averageExperience, 0);
    const int q = CreateRosterTeam(kRifleSquad, 0, &r, 3, -1);
    EXPECT_STREQ(r.TeamEntry(q)->name, TeamTypeAt(0, kRifleSquad).shortName);
    // An id of -1 stays as it is. Its low byte is 255 and not 0, so the roster does not number it.
    EXPECT_EQ(r.TeamEntry(q)->formationId, -1);
    EXPECT_SOUND(r);
}

TEST_F(RosterOps, TransferTeamKeepsSlotsAndMovesEverything) {
    Roster a(0), b(0);
    CreateRosterTeam(kMGTeam, 0, &a, -1, 256);
    const int stuart = CreateRosterTeam(kStuart, 0, &a, -1, 256);
    CreateRosterTeam(kRifleSquad, 0, &b, -1, 512);
    const int soldiers = a.SoldierCount(), vehicles = a.VehicleCount();
    // Copied into strings before the transfer, because afterwards roster `a` no longer holds these
    // soldiers and their indices differ in `b`.
    std::vector<std::string> names;
    for (int k = 0; k < 4; ++k) names.push_back(a.SoldierEntry(a.TeamEntry(stuart)->members[k])->name);
    const int t = b.TransferTeam(a, stuart, 5);
    ASSERT_GE(t, 0);
    EXPECT_SOUND(a);
    EXPECT_SOUND(b);
    EXPECT_EQ(a.SoldierCount(), soldiers - 4);
    EXPECT_EQ(a.VehicleCount(), vehicles - 1);
    EXPECT_EQ(a.TeamCount(), 1);
    EXPECT_EQ(b.TeamSlot(t), 5);
    // The team keeps the id it had in `a`, formation 256 and number 2. The team already in `b` has
    // number 1, so there is no clash.
    EXPECT_EQ(b.TeamFormationId(t), 256 | 2);
    for (int k = 0; k < 4; ++k) {
        const RosterSoldierData* s = b.SoldierEntry(b.TeamEntry(t)->members[k]);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->name, names[k]);
        EXPECT_EQ(s->teamSlot, k);
    }
    EXPECT_EQ(b.TeamVehicleType(t), 0);
    const int back = a.TransferTeamAs(b, t, 1024 | 7, -1);
    EXPECT_SOUND(a);
    EXPECT_SOUND(b);
    const int32_t id = a.TeamFormationId(back);
    // The formation part asked for, 1024, must be kept exactly, while the number may change if it
    // is taken. The mask therefore tests the two parts separately.
    EXPECT_EQ(id & ~0xFF, 1024);
    EXPECT_NE(id & 0xFF, a.TeamFormationId(0) & 0xFF);  // a number no other team here has
}

TEST_F(RosterOps, PoolsRefitsAndDisbanding) {
    Roster pool(0), r(0);
    // A gun team type whose only suitable vehicle is damaged makes nothing.
    int gun = pool.AddVehicle(255, MakeVehicleData(4));
    // Hull damage of 1 is enough to make the vehicle unfit. The same call succeeds after the
    // repair, so the damage was the only obstacle.
    pool.vehicles[gun]->data.hullDamage = 1;
    for (int i = 0; i < 5; ++i) pool.AddSoldier(255, Soldier(8, 0));
    EXPECT_FALSE(r.CreateTeamFromPool(256, pool, kATGun));
    EXPECT_SOUND(r);
    pool.RepairVehicle(gun);
    EXPECT_TRUE(r.CreateTeamFromPool(256, pool, kATGun));
    EXPECT_SOUND(r);
    EXPECT_SOUND(pool);
    EXPECT_EQ(pool.VehicleCount(), 0);
    EXPECT_EQ(r.TeamMemberCount(0), 4);  // role-0 men fill the role-2 and role-0 slots, not the leader's
    EXPECT_EQ(pool.SoldierCount(), 1);
    // Roles 0 and 2 stand in for each other: an MG team (roles 1, 2, 3, 0) from riflemen of role 2.
    Roster pool2(0);
    const TeamTypeRecord& mg = TeamTypeAt(0, kMGTeam);
    // One man for each slot with the exact soldier type; only the role differs, and only where the
    // slot asks for role 0.
    for (int k = 0; k < mg.memberCount; ++k)
        pool2.AddSoldier(255, Soldier(mg.memberSoldierType[k], mg.memberRole[k] == 0 ? 2 : mg.memberRole[k]));
    EXPECT_TRUE(r.CreateTeamFromPool(256, pool2, kMGTeam));
    EXPECT_SOUND(r);
    EXPECT_EQ(r.TeamMemberCount(1), mg.memberCount);
    // Refit: a squad that lost men takes them from the pool; a vehicle team without a
    // sound vehicle is disbanded into the pool.
    Roster unit(0), spares(0);
    const int squad = CreateRosterTeam(kRifleSquad, 0, &unit, -1, 256);
    const int tank = CreateRosterTeam(kStuart, 0, &unit, -1, 256);
    // Slot 9 goes before slot 8, because removing a man moves the later entries up: the other way
    // round, slot 9 would be empty at the second call. The list is read anew each time, since
    // removal also renumbers the soldiers.
    unit.RemoveSoldier(unit.TeamEntry(squad)->members[9]);
    unit.RemoveSoldier(unit.TeamEntry(squad)->members[8]);
    // One damaged gun is enough to make the refit treat the vehicle as unsound.
    unit.vehicles[unit.TeamEntry(tank)->vehicle]->data.gunDamage[2] = 1;
    const TeamTypeRecord& rifle = TeamTypeAt(0, kRifleSquad);
    // The spares match the type and role of the two emptied slots, so the refit can bring the
    // squad back to ten.
    spares.AddSoldier(255, Soldier(rifle.memberSoldierType[8], rifle.memberRole[8]));
    spares.AddSoldier(255, Soldier(rifle.memberSoldierType[9], rifle.memberRole[9]));
    EXPECT_SOUND(unit);
    EXPECT_TRUE(unit.RefitTeams(spares));
    EXPECT_SOUND(unit);
    EXPECT_SOUND(spares);
    EXPECT_EQ(unit.TeamCount(), 1);
    EXPECT_EQ(unit.TeamMemberCount(0), 10);
    EXPECT_EQ(spares.VehicleCount(), 1);  // the damaged tank went to the pool
    EXPECT_TRUE(spares.VehicleDamaged(0));
    // Two spares went to the squad and four crewmen came in: 2 - 2 + 4 = 4.
    EXPECT_EQ(spares.SoldierCount(), 4);  // and its crew with it
    EXPECT_EQ(unit.VehicleCount(), 1);    // the damaged record stays behind without a team
    // Disbanding into a pool keeps every soldier.
    const int before = unit.SoldierCount() + spares.SoldierCount();
    EXPECT_TRUE(unit.DisbandTeam(spares, 0));
    EXPECT_SOUND(unit);
    EXPECT_EQ(unit.SoldierCount() + spares.SoldierCount(), before);
    // The only team has just been disbanded, so index 0 no longer exists and the call is refused.
    EXPECT_FALSE(unit.DisbandTeam(spares, 0));
}

TEST_F(RosterOps, PurgeSortAndAttrition) {
    Roster r(0);
    const int tank = CreateRosterTeam(kStuart, 0, &r, -1, 256);
    CreateRosterTeam(kMGTeam, 0, &r, -1, 256);
    r.RemoveVehicle(r.TeamEntry(tank)->vehicle);  // the first team lacks its vehicle
    // The pass runs from the last team towards the first and ends at the first sound one. The MG
    // team is last and sound, so the team without its vehicle at index 0 is not reached and both
    // stay.
    r.PurgeUnassigned();
    EXPECT_SOUND(r);
    EXPECT_EQ(r.TeamCount(), 2);  // the pass stops at the sound last team
    Roster s(0);
    // The untyped team is added first, so the sort has to carry it past both others to the end.
    s.AddTeam(255, Team(-1, {}));
    CreateRosterTeam(kMGTeam, 0, &s, -1, 256);
    CreateRosterTeam(kStuart, 0, &s, -1, 256);
    s.SortTeams();
    EXPECT_SOUND(s);
    EXPECT_EQ(s.TeamTypeId(0), kMGTeam);  // the lower category first
    EXPECT_EQ(s.TeamTypeId(2), -1);       // untyped last
}

// Attrition with seed 9, whose draws mod 100 are 15 54 84 48 69 29 65 47 52 44
// 86 58 (worked out by hand from the generator's rule). Vehicles draw first,
// from the last; then the members of the teams without a vehicle, slot 9 down.
TEST_F(RosterOps, AttritionTakesWholePercentsInSinglePrecision) {
    // A draw below the percentage is a loss. At 70 the squad's ten draws spare only the 84,
    // leaving 1 man; at 69 the draw of 69 would spare a second. In the third case the Stuart draws
    // 15, below 20, and is lost, while the gun draws 54 and stays at 50. The next ten draws hold
    // four below 50 (48, 29, 47, 44), so 6 men are left.
    struct Case {
        const char* what;
        float soldierLoss, vehicleLoss, classOneLoss;
        bool vehicles;  // a 57mm gun (type 4, class 4), then a Stuart (type 0, class 1)
        int soldiersLeft;
        std::vector<int16_t> vehiclesLeft;
    } cases[] = {
        {"1 - 0.3f is 70, not 69", 1.0f - 0.3f, 0, 0, false, 1, {}},
        {"0.3 is 30", 0.3f, 0, 0, false, 8, {}},
        {"class 1 at 20, others at 50", 0.5f, 0.5f, 0.2f, true, 6, {4}},
        {"only the other vehicles", 0.0f, 1.0f, 0.0f, true, 10, {0}},
        {"only class 1 and every soldier", 1.0f, 0.0f, 1.0f, true, 0, {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetRandomSeed(1234);
        Roster a(0);
        CreateRosterTeam(kRifleSquad, 0, &a, -1, 256);
        if (c.vehicles) {
            // The gun gets index 0 and the Stuart index 1. Vehicles draw from the last, so the
            // Stuart takes the first draw; swapping these lines would change the results.
            a.AddVehicle(255, MakeVehicleData(4));
            a.AddVehicle(255, MakeVehicleData(0));
        }
        // Seeded after the squad is made, so that Attrition's first draw is the 15 of the list
        // above. A draw taken in between would shift every count in the table.
        SetRandomSeed(9);
        EXPECT_TRUE(a.Attrition(c.soldierLoss, c.vehicleLoss, c.classOneLoss));
        EXPECT_SOUND(a);
        EXPECT_EQ(a.SoldierCount(), c.soldiersLeft);
        EXPECT_EQ(a.TeamMemberCount(0), c.soldiersLeft);
        std::vector<int16_t> left;
        for (int v = 0; v < a.VehicleCount(); ++v) left.push_back(a.VehicleType(v));
        EXPECT_EQ(left, c.vehiclesLeft);
    }
}

TEST_F(RosterOps, SavedBlockRoundTripAndRefusals) {
    Roster r(0);
    CreateRosterTeam(kSherman, 0, &r, 3, 256);
    CreateRosterTeam(kRifleSquad, 0, &r, -1, 256);
    r.vehicles[0]->data.gunDamage[4] = 1;
    const std::string bytes = Bytes(r);
    // Three four-byte counts make the 12; the records take 72 bytes per soldier, 12 per vehicle
    // and 88 per team.
    EXPECT_EQ(bytes.size(), 12u + 72u * r.SoldierCount() + 12u * r.VehicleCount() + 88u * r.TeamCount());
    // Made for side 1 on purpose: the side 0 found after reading can then only come from the
    // block.
    Roster back(1);
    ASSERT_TRUE(ReadBytes(&back, bytes));
    EXPECT_SOUND(back);
    EXPECT_EQ(back.side, 0);
    EXPECT_EQ(Bytes(back), bytes);
    // Soldiers that no team lists go when the roster has teams; without teams all stay.
    Roster extra(0);
    extra.Assign(r);
    extra.AddSoldier(255, Soldier(0, 0));
    Roster read(0);
    ASSERT_TRUE(ReadBytes(&read, Bytes(extra)));
    EXPECT_EQ(read.SoldierCount(), r.SoldierCount());
    Roster noTeams(0);
    noTeams.AddSoldier(255, Soldier(-1, 0));
    noTeams.soldiers[0]->data.health = 4;
    Roster keep(1);
    ASSERT_TRUE(ReadBytes(&keep, Bytes(noTeams)));
    EXPECT_EQ(keep.SoldierCount(), 1);
    // Damaged blocks are refused and leave the roster empty.
    const size_t teamAt = 4 + 72 * r.SoldierCount() + 4 + 12 * r.VehicleCount() + 4;
    // Each patch is as long as what it replaces, so nothing after it moves. Numbers are
    // little-endian: 63 00 is 99 and 00 01 is 256. The lengths are given because a zero byte would
    // otherwise end the string. Soldier 0 is in the first team, so naming him in the second, 88
    // bytes on, puts him in two.
    struct Case {
        size_t offset;
        std::string patch;
        const char* what;
    } cases[] = {
        {teamAt + 2, std::string("\x02", 1), "team side 2"},
        {teamAt + 4 + 28, std::string("\x63\x00", 2), "team type 99"},
        {teamAt + 4 + 30, std::string("\x00\x01", 2), "member 256"},
        {teamAt + 4 + 62, std::string("\x09", 1), "vehicle 9"},
        {teamAt + 88 + 4 + 30, std::string("\x00\x00", 2), "a soldier in two teams"},
        {0, std::string("\xff\xff\xff\x7f", 4), "a huge soldier count"},
        {static_cast<size_t>(4 + 72 * r.SoldierCount()), std::string("\x81\x00\x00\x00", 4), "129 vehicles"},
    };
    for (const Case& c : cases) {
        std::string bad = bytes;
        bad.replace(c.offset, c.patch.size(), c.patch);
        Roster x(0);
        EXPECT_FALSE(ReadBytes(&x, bad)) << c.what;
        EXPECT_EQ(x.SoldierCount() + x.TeamCount() + x.VehicleCount(), 0) << c.what;
    }
    // The cuts fall inside the soldier count, inside the second soldier's record (bytes 76 to 147)
    // and one byte before the end of the last team.
    for (size_t cut : {size_t{2}, size_t{100}, bytes.size() - 1}) {
        Roster x(0);
        EXPECT_FALSE(ReadBytes(&x, bytes.substr(0, cut))) << cut;
    }
}

// Randomised operations with a fixed seed; the invariants hold after each one.
TEST_F(RosterOps, RandomisedOperationsKeepTheInvariants) {
    Roster a(0), b(0), pool(0);
    const int types[] = {kRifleSquad, kMGTeam, kMortar, kPlatoonHQ, kATGun, kStuart, kSherman};
    // The test has its own generator, so the choice of operations does not use up the game's
    // draws. Unsigned arithmetic wraps by definition, and the shift drops the lowest bits, which
    // repeat after short periods in a generator of this kind.
    uint32_t state = 20240521;
    auto next = [&state](int n) {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 8) % static_cast<uint32_t>(n));
    };
    int made = 0, moved = 0;
    for (int op = 0; op < 10000; ++op) {
        Roster& r = next(2) ? a : b;
        Roster& other = &r == &a ? b : a;
        switch (next(12)) {
            case 0:
                if (r.TeamCount() < 30) made += CreateRosterTeam(types[next(7)], 0, &r, next(3) - 1, 256 * (1 + next(4))) >= 0;
                break;
            // The + 1 here and below lets the index fall one past the end, so refusals are
            // exercised too. It also keeps next() from dividing by zero when the roster is empty.
            case 1: r.RemoveSoldier(next(r.SoldierCount() + 1)); break;
            case 2: r.RemoveVehicle(next(r.VehicleCount() + 1)); break;
            case 3: r.RemoveTeam(next(r.TeamCount() + 1), next(2)); break;
            case 4: moved += other.TransferTeam(r, next(r.TeamCount() + 1), next(21)) >= 0; break;
            case 5: r.DisbandTeam(pool, next(r.TeamCount() + 1)); break;
            case 6: r.RefitTeams(pool); break;
            case 7: r.SortTeams(); break;
            case 8: SortRosterTeamMembers(0, &r, next(r.TeamCount() + 1)); break;
            case 9: r.CreateTeamFromPool(512, pool, types[next(7)]); break;
            case 10: r.MoveMember(next(r.TeamCount() + 1), next(10), next(r.TeamCount() + 1)); break;
            default: other.TransferSoldier(r, next(r.SoldierCount() + 1), next(11) - 1); break;
        }
        // Disbanding keeps feeding the pool, so it is emptied once it grows past these limits.
        if (pool.SoldierCount() > 300 || pool.VehicleCount() > 100) pool.Reset(0);
        std::string why;
        // Checked after every operation and fatal, so the number in the message is that of the
        // operation that broke the roster.
        ASSERT_TRUE(CheckRosterInvariants(a, &why)) << "op " << op << ": " << why;
        ASSERT_TRUE(CheckRosterInvariants(b, &why)) << "op " << op << ": " << why;
        ASSERT_TRUE(CheckRosterInvariants(pool, &why)) << "op " << op << ": " << why;
    }
    // If nearly every operation were refused, the invariants would hold without testing anything.
    // These floors make sure that real work was done.
    EXPECT_GT(made, 300);
    EXPECT_GT(moved, 300);
}

TEST_F(RosterOps, RecruitRanksAttributesAndNames) {
    struct Case {
        int nation, teamClass, role, rank;
    } cases[] = {
        {0, 0, 1, 3}, {0, 0, 3, 1}, {0, 8, 1, 2}, {0, 8, 4, 3}, {0, 8, 0, 0}, {0, 40, 4, 6}, {5, 40, 4, 0}, {-1, 0, 1, 0},
    };
    // The same class and role give 0 for nations 5 and -1, where nation 0 gives 6 and 3.
    for (const Case& c : cases)
        EXPECT_EQ(GetNationUnitTypeValue(static_cast<int8_t>(c.nation), c.teamClass, static_cast<int16_t>(c.role), 0),
                  c.rank)
            << c.teamClass << "/" << c.role;
    // Repeated because the results depend on random draws; a single call could miss a raise or a
    // level out of range.
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(GetNationUnitTypeValue(0, 40, 4, 1), 6);  // never raised
        const int level = RandomLevel();
        EXPECT_TRUE(level >= 1 && level <= 5);
    }
    RosterSoldierData d = MakeBlankSoldierData();
    InitNewSoldier(&d, 0, 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(d.experience, 140);  // level 0 is never spread
    EXPECT_EQ(d.morale, 140);
    EXPECT_EQ(d.health, 1);
    EXPECT_EQ(d.roleCode, 0);
    InitNewSoldier(&d, 0, 4, 0, 3, 2, 2, 0);
    EXPECT_EQ(d.roleCode, 3);
    EXPECT_EQ(d.experience, COM_ModifyTrait(243, 120));
    // The rating is worked out from the final experience and morale, not from the values before
    // they were modified, with whole-number division by 3.
    EXPECT_EQ(d.combinedRating, COM_ModifyTrait((d.experience + d.morale) / 3, 240));
    // Names come from the nation's names file, and repeat only after both draws hit used names.
    std::set<std::string> seen;
    for (int i = 0; i < 12; ++i) {
        GiveSoldierName(1, &d);
        EXPECT_STRNE(d.name, "Unknown");
        EXPECT_STRNE(d.name, "NAMES MISSING");
        seen.insert(d.name);
    }
    // Repeats are allowed, so the test does not ask for twelve different names: up to four of the
    // draws may give a name already seen.
    EXPECT_GE(seen.size(), 8u);
    GiveSoldierName(7, &d);
    EXPECT_STREQ(d.name, "NAMES MISSING");
}

// Weapon 0 made plain: kind 0 only, one band out to 64 (ranges 20, 30 and 60
// reach, 120 and beyond do not), accuracy 50 and value 3 (both below 64),
// area fire with effect 50 over radius 10: against soldiers 2 x 500 = 1000,
// against armour 1 (value - 10 is not above 0). Riflemen (soldier type 0)
// carry 5 rounds of it; the Stuart (vehicle type 0) has it as its only gun.
TEST_F(RosterOps, FirepowerBandSumsSixRangesInSixteenBits) {
    // A reference, so that the edits reach the shared tables themselves and not a copy.
    TypeTables& tables = GameTypeTables();
    WeaponTypeRecord& w = tables.weapons[0];
    w = WeaponTypeRecord{};
    std::strcpy(w.name, "Plain");
    w.weaponClass = WEAP_TYPE_RIFLE;
    w.modeBits = 0x04;
    w.roundsPerLoad = w.roundsPerBurst = 1;
    // After the zeroing, 0 would count as a real ammo class, so each kind is set to -1 first and
    // only kind 0 is given a class.
    for (int k = 0; k < kAmmoKinds; ++k) w.ammoClass[k] = -1;
    w.ammoClass[0] = 0;
    w.baseAccuracy[0] = 50;
    for (int b = 0; b < kRangeBands; ++b) {
        w.bandLimit[b][0] = 64;
        w.bandValue[b][0] = 3;
    }
    w.areaEffect[0][0] = 50;
    w.blastRadius[0] = 10;
    SoldierTypeRecord& rifleman = tables.soldiers[0];
    for (int s = 0; s < kSoldierWeaponSlots; ++s) {
        rifleman.weapon[s] = -1;
        for (int k = 0; k < kAmmoKinds; ++k) rifleman.ammo[s][k] = 0;
    }
    rifleman.weapon[0] = 0;
    rifleman.ammo[0][0] = 5;
    VehicleTypeRecord& stuart = tables.vehicles[0];
    // Every gun on every mount is emptied first; otherwise the guns from the loaded tables would
    // add to the sums expected below.
    for (VehicleMount& m : stuart.mount)
        for (int g = 0; g < 3; ++g) {
            m.gun[g] = -1;
            for (int k = 0; k < kAmmoKinds; ++k) m.ammo[g][k] = 0;
        }
    stuart.mount[0].gun[0] = 0;
    stuart.mount[0].ammo[0][0] = 10;

    RosterSoldierData man = Soldier(0, 0);
    // At experience 340 the factor is 340 / 340, so the plain 1000 comes through unchanged.
    man.experience = 340;
    EXPECT_EQ(GetRosterSoldierFirepower(&man, 20, 0), 1000);
    EXPECT_EQ(GetRosterSoldierFirepower(&man, 60, 1), 1);
    EXPECT_EQ(GetRosterSoldierFirepower(&man, 120, 0), 0);
    man.experience = 511;
    EXPECT_EQ(GetRosterSoldierFirepower(&man, 30, 0), 1502);  // 1000 x 511 / 340
    EXPECT_EQ(GetRosterSoldierFirepower(nullptr, 30, 0), 0);
    RosterVehicleData tank = MakeVehicleData(0);
    EXPECT_EQ(GetRosterVehicleFirepower(&tank, 20, 0), 1000);
    tank.gunDamage[0] = 1;
    EXPECT_EQ(GetRosterVehicleFirepower(&tank, 20, 0), 0);

    // At each of the three ranges that reach, a man adds his values against soldiers and armour: 3
    // x (1000 + 1) = 3003, and 3003 / 252 is 11. At experience 170 the values halve to 500 and 0.
    // Only the sum of nothing gives band 0 here; the negative sum of eleven men falls into band 1.
    struct Case {
        const char* what;
        int soldiers;
        int16_t experience;
        int vehicles;
        bool gunDamaged;
        int16_t band;
    } cases[] = {
        {"nothing", 0, 340, 0, false, 0},
        {"one man: 3 x 1001 / 252 = 11", 1, 340, 0, false, 2},
        {"two men: 23", 2, 340, 0, false, 3},
        {"one man of 170: 3 x 500 / 252 = 5", 1, 170, 0, false, 1},
        {"a man and a tank: 23", 1, 340, 1, false, 3},
        {"a man and a tank without its gun: 11", 1, 340, 1, true, 2},
        {"eleven men: 33033 wraps to -32503, / 252 = -128", 11, 340, 0, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Roster r(0);
        for (int i = 0; i < c.soldiers; ++i) {
            RosterSoldierData d = Soldier(0, 0);
            d.experience = c.experience;
            // No team is made in these rosters: the band counts soldiers and vehicles whether or
            // not a team lists them.
            r.AddSoldier(255, d);
        }
        for (int i = 0; i < c.vehicles; ++i) {
            RosterVehicleData v = MakeVehicleData(0);
            v.gunDamage[0] = c.gunDamaged ? 1 : 0;
            r.AddVehicle(255, v);
        }
        EXPECT_EQ(r.FirepowerBand(), c.band);
    }
}
