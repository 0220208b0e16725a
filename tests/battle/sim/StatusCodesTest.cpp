// Status codes of the panels: the hold-fire reason map, the soldier chain and
// the team chain with its gunner, each as a table of hand-made cases.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../BattleFixture.h"
#include "battle/sim/StatusCodes.h"
#include "battle/units/BattleRecords.h"
#include "data/DataTables.h"

using namespace battletest;

// Most reasons ignore the other three inputs; only 1, 2 and 26 are given rows that vary them.
// Reason 1 gives 62 with action 22 but 4 with action 12. Reason 2 under action 12 changes from 4
// to 55 between duration 8 and 9. Reason 26 gives 27 without rounds and 24 with them.
TEST(StatusCodesTest, HoldFireReasonMap) {
    struct Case {
        int reason, action, duration;
        bool rounds;
        int code;
    };
    // From reason 7 to 29 the code is the reason plus 1, except that 20 gives 40 and 26 with
    // rounds gives 24, the code of reason 23. Reasons outside the map (0, 30, -1) fall to 42, and
    // 514 does too, so a large value is not cut down to a small one first.
    const Case cases[] = {
        {1, 22, 0, true, 62}, {1, 12, 0, true, 4},    {2, 15, 0, true, 55},  {2, 12, 9, true, 55},
        {2, 12, 8, true, 4},  {3, 0, 0, true, 56},    {4, 0, 0, true, 5},    {5, 0, 0, true, 7},
        {6, 0, 0, true, 6},   {7, 0, 0, true, 8},     {8, 0, 0, true, 9},    {9, 0, 0, true, 10},
        {10, 0, 0, true, 11}, {11, 0, 0, true, 12},   {12, 0, 0, true, 13},  {13, 0, 0, true, 14},
        {14, 0, 0, true, 15}, {15, 0, 0, true, 16},   {16, 0, 0, true, 17},  {17, 0, 0, true, 18},
        {18, 0, 0, true, 19}, {19, 0, 0, true, 20},   {20, 0, 0, true, 40},  {21, 0, 0, true, 22},
        {22, 0, 0, true, 23}, {23, 0, 0, true, 24},   {24, 0, 0, true, 25},  {25, 0, 0, true, 26},
        {26, 0, 0, false, 27}, {26, 0, 0, true, 24},  {27, 0, 0, true, 28},  {28, 0, 0, true, 29},
        {29, 0, 0, true, 30}, {0, 0, 0, true, 42},    {30, 0, 0, true, 42},  {-1, 0, 0, true, 42},
        {14 + 500, 0, 0, true, 42},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HoldFireStatus(c.reason, c.action, c.duration, c.rounds), c.code)
            << "reason " << c.reason << " action " << c.action << " duration " << c.duration;
}

namespace {
// A rifle squad (side 0, team 0) and a gun team (side 0, team 1), built; its
// soldiers start fit, steady, normal morale, resting in both slots, reason 0.
struct Squads {
    BattleFixture f;
    // Teams are numbered in the order they are added, so the gun team is Team(0, 1). Members exist
    // only after Build, which is why the reset comes last. It covers members 0 to 2 of each team;
    // a test using another soldier resets him itself, as the gunner test does.
    Squads() {
        f.AddTeam(0, kTRifleSquad);
        f.AddTeam(0, kTGun);
        f.Build();
        for (int t = 0; t < 2; ++t)
            for (int k = 0; k < 3; ++k) Reset(f.Member(0, t, k));
    }
    // Gives a soldier for whom none of the early conditions of the chain holds, so a case sets
    // only what it is about. Kind, posture, closeEngagement and the weapon state are left as
    // built, so a case that depends on one of these sets it.
    static void Reset(BattleSoldier& s) {
        s.health = kHealthFit;
        s.suppression = 1;
        s.moraleState = 4;
        s.slots[kBodySlot].code = SOL_ACT_REST;
        s.slots[kWeaponActionSlot].code = SOL_ACT_REST;
        s.statusCode = 0;
        // Any riding check must stay out of the way here: a homeTeam of 3 gives 61 even ahead of
        // panic.
        s.homeTeam = -1;
    }
};
}  // namespace

// Several rows set a later condition as well, to pin the order of the checks. The dead soldier is
// also gone and has morale state 1, yet gives 1; the surrendering one has morale state 1, which
// would give 2, yet gives 3.
TEST(StatusCodesTest, SoldierChainFirstMatchWins) {
    struct Case {
        const char* what;
        // Changes the soldier and his own team after the fixture is built and just before the
        // status is read.
        std::function<void(BattleSoldier&, BattleTeam&)> set;
        int code;
    };
    // With slots[0].code 21 the reason no longer matters: command 11 with reason 13 gives 31, not
    // 14. When nothing earlier matches, the reason gives the same codes as in the hold-fire table,
    // so 13 becomes 14 and 77 becomes 42.
    const Case cases[] = {
        {"dead before anything else", [](BattleSoldier& s, BattleTeam&) { s.health = 4; s.moraleState = 1; s.kind = kKindGone; }, 1},
        {"incapacitated", [](BattleSoldier& s, BattleTeam&) { s.health = 3; }, 0},
        {"stunned", [](BattleSoldier& s, BattleTeam&) { s.suppression = 5; s.moraleState = 1; }, 0},
        {"gone, routed", [](BattleSoldier& s, BattleTeam&) { s.kind = kKindGone; s.moraleState = 2; }, 39},
        {"gone, steady", [](BattleSoldier& s, BattleTeam&) { s.kind = kKindGone; s.moraleState = 3; }, 38},
        {"surrendering", [](BattleSoldier& s, BattleTeam&) { s.slots[1].code = 13; s.moraleState = 1; }, 3},
        {"routed whatever it does", [](BattleSoldier& s, BattleTeam&) { s.moraleState = 1; s.slots[0].code = 21; s.statusCode = 13; }, 2},
        {"detached, other panel", [](BattleSoldier& s, BattleTeam& t) { t.status = kTeamDetached; s.moraleState = 2; }, 57},
        {"riding", [](BattleSoldier& s, BattleTeam&) { s.homeTeam = 3; s.moraleState = 2; }, 61},
        {"panicking", [](BattleSoldier& s, BattleTeam&) { s.moraleState = 2; s.slots[0].code = 21; }, 13},
        {"moving, withdrawing", [](BattleSoldier& s, BattleTeam&) { s.slots[0].code = 21; s.moraleState = 3; }, 16},
        {"moving, close engagement", [](BattleSoldier& s, BattleTeam&) { s.slots[0].code = 21; s.closeEngagement = 1; }, 34},
        {"assault with fire", [](BattleSoldier& s, BattleTeam& t) { s.slots[0].code = 21; t.orderedCommand.kind = 15; s.slots[1].code = 14; }, 34},
        {"command 10 prone", [](BattleSoldier& s, BattleTeam& t) { s.slots[0].code = 21; t.orderedCommand.kind = 10; s.posture = 0; }, 12},
        {"command 13 up", [](BattleSoldier& s, BattleTeam& t) { s.slots[0].code = 21; t.orderedCommand.kind = 13; s.posture = 2; }, 18},
        {"command 15 up, threatened", [](BattleSoldier& s, BattleTeam& t) { s.slots[0].code = 21; t.orderedCommand.kind = 15; s.posture = 1; t.threatenedDirections = 4; }, 33},
        {"command 15 up", [](BattleSoldier& s, BattleTeam& t) { s.slots[0].code = 21; t.orderedCommand.kind = 15; s.posture = 1; t.threatenedDirections = 0; }, 32},
        {"moving, other command", [](BattleSoldier& s, BattleTeam& t) { s.slots[0].code = 21; t.orderedCommand.kind = 11; s.statusCode = 13; }, 31},
        {"smoke", [](BattleSoldier& s, BattleTeam&) { s.slots[1].code = 12; s.weaponState.selectedKind = 3; }, 35},
        {"driving", [](BattleSoldier& s, BattleTeam&) { s.slots[1].code = 17; }, 36},
        {"turning the vehicle", [](BattleSoldier& s, BattleTeam&) { s.slots[1].code = 18; }, 37},
        {"repair without a selected weapon falls to the reason", [](BattleSoldier& s, BattleTeam&) { s.slots[1].code = 16; s.weaponState.selectedSlot = 255; s.statusCode = 13; }, 14},
        {"resting, reason 13", [](BattleSoldier& s, BattleTeam&) { s.statusCode = 13; }, 14},
        {"resting, reason 1 aim preparation", [](BattleSoldier& s, BattleTeam&) { s.statusCode = 1; s.slots[1].code = 22; }, 62},
        {"resting, reason 26 without rounds", [](BattleSoldier& s, BattleTeam&) { s.statusCode = 26; s.weaponState.selectedSlot = 255; }, 27},
        {"resting, unknown reason", [](BattleSoldier& s, BattleTeam&) { s.statusCode = 77; }, 42},
    };
    for (const Case& c : cases) {
        // A new fixture for each row, since the row's changes to soldier and team would otherwise
        // carry over into the next.
        Squads q;
        BattleSoldier& s = q.f.Member(0, 0, 1);
        BattleTeam& t = q.f.Team(0, 0);
        c.set(s, t);
        // The panel passed is the gun team's, not the soldier's own, so the detached row gives 57
        // instead of his state.
        EXPECT_EQ(SoldierDisplayStatus(s, &q.f.Team(0, 1)), c.code) << c.what;
    }
}

// A detached soldier is hidden behind 57 unless the panel is his own team's. With morale state 2
// his own panel gives 13, and a null panel counts as another team's.
TEST(StatusCodesTest, ADetachedSoldierOnItsOwnPanelShowsItsState) {
    Squads q;
    BattleSoldier& s = q.f.Member(0, 0, 1);
    BattleTeam& t = q.f.Team(0, 0);
    t.status = kTeamDetached;
    s.moraleState = 2;
    EXPECT_EQ(SoldierDisplayStatus(s, &t), 13);
    EXPECT_EQ(SoldierDisplayStatus(s, nullptr), 57);
}

TEST(StatusCodesTest, TeamChainByStatusAndOrders) {
    struct Case {
        // Here b is the kind of the ordered command and c the kind of the current order.
        int status, b, c, forced, suppressed, carried, code;
    };
    // The ordered command can win over the current order: 1 gives 8 and 11 gives 45 where a
    // forced, suppressed hold alone gives 16. Current orders 8 and 11 give 42 unforced, 43 forced,
    // and 44 forced and suppressed. Order 7 gives 35 only when forced and not suppressed,
    // otherwise 47.
    const Case cases[] = {
        {2, 0, 0, 0, 0, 0, 53},
        {5, 0, 0, 0, 0, 0, 54},  // a foot team destroyed
        {4, 0, 0, 0, 1, 0, 39},  // eliminated while suppressed, whatever the exit
        {3, 0, 0, 0, 0, 0, 58},
        {0, 0, 0, 0, 0, 1, 61},
        {0, 1, 4, 1, 1, 0, 8},
        {0, 2, 0, 0, 0, 0, 16}, {0, 3, 0, 0, 0, 0, 16}, {0, 5, 0, 0, 0, 0, 16},
        {0, 16, 0, 0, 0, 0, 34},
        {0, 11, 4, 1, 1, 0, 45},
        {0, 0, 4, 1, 1, 0, 16},  // a forced hold, suppressed
        {0, 0, 4, 1, 0, 0, 15},  // a forced hold
        {0, 0, 12, 0, 0, 0, 41}, {0, 4, 7, 1, 0, 0, 41},
        {0, 0, 11, 1, 1, 0, 44}, {0, 0, 11, 1, 0, 0, 43}, {0, 11, 7, 1, 0, 0, 42}, {0, 0, 11, 0, 0, 0, 42},
        {0, 0, 7, 0, 0, 0, 47}, {0, 0, 7, 1, 0, 0, 35}, {0, 0, 7, 1, 1, 0, 47},
        {0, 0, 10, 0, 0, 0, 52}, {0, 0, 10, 1, 0, 0, 51},
        {0, 0, 13, 0, 0, 0, 48}, {0, 0, 13, 1, 0, 0, 18},
        {0, 0, 14, 0, 0, 0, 46}, {0, 0, 14, 1, 0, 0, 5},
        {0, 0, 15, 1, 1, 0, 50}, {0, 0, 15, 1, 0, 0, 49},
        {0, 0, 19, 0, 0, 0, 60}, {0, 0, 19, 1, 1, 0, 60},
        {0, 0, 8, 0, 0, 0, 42}, {0, 0, 8, 1, 1, 0, 44}, {0, 0, 8, 1, 0, 0, 43},
        {0, 0, 8, 2, 0, 0, 42},  // only a forced flag of exactly 1 counts
    };
    for (const Case& c : cases) {
        Squads q;
        BattleTeam& t = q.f.Team(0, 0);
        t.status = c.status;
        t.orderedCommand.kind = c.b;
        t.currentOrder.kind = c.c;
        t.forcedOrder = static_cast<uint8_t>(c.forced);
        t.suppressed = static_cast<uint8_t>(c.suppressed);
        t.carried = static_cast<uint8_t>(c.carried);
        // Without a gunner the team's own code comes back; a gunner's reason could replace a 42 or
        // 46.
        t.gunner = -1;
        EXPECT_EQ(TeamDisplayStatus(t), c.code)
            << "status " << c.status << " b " << c.b << " c " << c.c << " forced " << c.forced << " held "
            << c.suppressed;
    }
}

// The same end gives a foot team 54, so the code depends on the kind of team as well as its
// status.
TEST(StatusCodesTest, ADestroyedVehicleTeamShows59) {
    BattleFixture f;
    f.AddTeam(0, kTTank);
    f.Build();
    BattleTeam& t = f.Team(0, 0);
    t.status = kTeamDestroyed;
    EXPECT_EQ(TeamDisplayStatus(t), 59);
}

// The team's own code is found first, and only some codes give way to the gunner's: 42 and 46 do,
// 47 does not. The gunner must also be fit or wounded, and his code one that shows.
TEST(StatusCodesTest, AGunTeamShowsItsGunnersReason) {
    struct Case {
        int teamCode;  // the current order kind giving the team's own code
        int reason;    // the gunner's hold-fire reason
        int health;
        int code;
    };
    const Case cases[] = {
        {8, 13, 1, 14},   // 42 -> the gunner's 14
        {14, 13, 2, 14},  // 46 -> the gunner's 14 (wounded gunner still shows)
        {8, 13, 3, 42},   // an incapacitated gunner does not
        {8, 3, 1, 42},    // the gunner's 56 is not one that shows
        {7, 13, 1, 47},   // the team's 47 is not replaced
        {8, 22, 1, 23},
        {8, 99, 1, 42},
    };
    for (const Case& c : cases) {
        Squads q;
        BattleTeam& t = q.f.Team(0, 1);
        // The gunner's number is used as a soldier index below, so the test stops here if there is
        // none.
        ASSERT_NE(t.gunner, -1);
        t.status = kTeamInPlay;
        t.orderedCommand.kind = 0;
        t.currentOrder.kind = c.teamCode;
        t.forcedOrder = 0;
        t.suppressed = 0;
        BattleSoldier& g = SoldierAt(0, t.gunner);
        // Reset writes health and statusCode too, so it has to come before the row's values are
        // set.
        Squads::Reset(g);
        g.health = static_cast<uint8_t>(c.health);
        g.statusCode = c.reason;
        EXPECT_EQ(TeamDisplayStatus(t), c.code) << "order " << c.teamCode << " reason " << c.reason;
    }
}

TEST(StatusCodesTest, OutOfAmmunitionCountsASingleRoundLoadByItsStock) {
    // Reason 26 with a single-round launcher (flag 0x10, kind 1) whose last
    // round is chambered and whose stock is empty: no rounds left, 27.
    Squads q;
    BattleSoldier& s = q.f.Member(0, 0, 1);
    WeaponInstance& w = WeaponInstanceAt(s.weapons[0]);
    GameTypeTables().weapons[static_cast<size_t>(w.weaponType)].flagByte = 0x10;
    s.weaponState.selectedSlot = 0;
    s.weaponState.selectedKind = 1;
    // The indexes are the selected slot 0 and kind 1, so this is the stock the selected weapon
    // draws on.
    s.stock[0][1] = 0;
    w.loadedKind = 1;
    w.roundsLeft = 0;
    w.state = kWeaponChambered;
    s.statusCode = 26;
    EXPECT_EQ(SoldierDisplayStatus(s, nullptr), 27);
    // Only the stock changes: one round in it turns 27 into 24, though roundsLeft is still 0.
    s.stock[0][1] = 1;
    EXPECT_EQ(SoldierDisplayStatus(s, nullptr), 24);
}
