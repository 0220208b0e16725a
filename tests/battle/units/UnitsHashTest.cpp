// The battle units' state hash: equal battles hash equal, any field change
// shows, and command teams enter by serial, not by address.
#include <gtest/gtest.h>

#include "../BattleFixture.h"
#include "battle/units/CommandTeams.h"
#include "battle/units/UnitsHash.h"

using namespace battletest;

namespace {
// Builds a whole battle from the seed on each call, so two hashes compare independent builds.
// HashBattleUnits takes no argument and reads the current battle's state, so it must run while the
// fixture is still alive.
uint64_t BuildAndHash(int seed, void (*mutate)(BattleFixture&)) {
    BattleFixture f(12, 12, seed);
    f.AddTeam(0, kTRifleSquad);
    f.AddTeam(0, kTTank);
    f.AddTeam(1, kTMGTeam);
    f.Build();
    f.Place(0, 0, 3 * 12 + 3);
    f.Place(0, 1, 3 * 12 + 8);
    f.Place(1, 0, 9 * 12 + 5);
    for (int i = 0; i < 2; ++i) CreateCommandTeam(f.Team(0, i).data.name, 0, nullptr, &f.Team(0, i), 1, i == 0 ? 1 : 8, 0);
    // The change comes after building, placing and command team creation, so no setup step can
    // overwrite it before the hash.
    if (mutate != nullptr) mutate(f);
    return HashBattleUnits();
}
}  // namespace

TEST(UnitsHashTest, EqualBattlesHashEqualAndChangesShow) {
    const uint64_t a = BuildAndHash(1944, nullptr);
    EXPECT_EQ(BuildAndHash(1944, nullptr), a);
    EXPECT_NE(BuildAndHash(1945, nullptr), a);  // other ammunition draws
    // Each lambda must stay free of captures to convert to the plain function pointer. An assigned
    // value must differ from the built one, or the hashes would match and the check fail.
    EXPECT_NE(BuildAndHash(1944, [](BattleFixture& f) { f.Member(0, 0, 2).exertion = 1; }), a);
    EXPECT_NE(BuildAndHash(1944, [](BattleFixture& f) { f.VehicleOf(0, 1).mount[1].aimTarget = 3; }), a);
    EXPECT_NE(BuildAndHash(1944, [](BattleFixture&) { ++WeaponInstanceAt(7).wear; }), a);
    EXPECT_NE(BuildAndHash(1944, [](BattleFixture&) { CurrentBattleUnits().loose[19].rounds[4] = 1; }), a);
    EXPECT_NE(BuildAndHash(1944, [](BattleFixture&) { CommandTeamsOf().global[1]->goalFacing = 3; }), a);
    // A high index checks that the hash reaches far into the waypoint array, not just its first
    // entries.
    EXPECT_NE(BuildAndHash(1944, [](BattleFixture& f) { f.Team(0, 0).waypoints[127].facing = 1; }), a);
}
