// The mobility and vehicle class tables of the battle units.
#include <gtest/gtest.h>

#include "data/UnitClassRules.h"
#include "data/UnitClasses.h"

namespace {
TEST(UnitClasses, MobilityOfEveryTeamClass) {
    // The index is the team class: class 8 has mobility 4, class 17 has 0.
    const int expected[21] = {0, 0, 0, 0, 0, 0, 0, 0, 4, 3, 2, 1, 1, 1, 5, 5, 5, 0, 2, 1, 2};
    for (int c = 0; c <= 20; ++c) EXPECT_EQ(GetMobilityClass(c), expected[c]) << "class " << c;
    for (int c : {-1, 21, 40, 255}) EXPECT_EQ(GetMobilityClass(c), 255) << "class " << c;
}

TEST(UnitClasses, RepresentativeClassOfEachMobility) {
    const int expected[6] = {1, 12, 10, 9, 8, 15};
    for (int m = 0; m <= 5; ++m) {
        EXPECT_EQ(GetClassForMobility(m), expected[m]);
        // The reverse need not hold, as classes share a mobility: 11 has mobility 1, whose
        // representative is 12.
        EXPECT_EQ(GetMobilityClass(GetClassForMobility(m)), m);  // the two tables agree
    }
    // The high bit is not masked off: 0x81 is refused, not read as 1.
    for (int m : {-1, 6, 0x80, 0x81}) EXPECT_EQ(GetClassForMobility(m), 255);
}

TEST(UnitClasses, VehicleClasses) {
    for (int c = -1; c <= 40; ++c) {
        // These are just the classes with mobility 1 to 4 above.
        bool vehicle = (c >= 8 && c <= 13) || (c >= 18 && c <= 20);
        EXPECT_EQ(IsVehicleClass(c), vehicle) << "class " << c;
    }
}
}  // namespace
