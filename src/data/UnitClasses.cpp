#include "data/UnitClasses.h"

namespace {
// Mobility class of team classes 0..20.
constexpr unsigned char kMobilityOfClass[21] = {
    0, 0, 0, 0, 0, 0, 0, 0,  // 0-7 on foot
    4,                       // 8
    3,                       // 9
    2,                       // 10
    1, 1, 1,                 // 11-13
    5, 5, 5,                 // 14-16
    0,                       // 17
    2,                       // 18
    1,                       // 19
    2,                       // 20
};
constexpr unsigned char kClassOfMobility[6] = {1, 12, 10, 9, 8, 15};
}  // namespace

int GetMobilityClass(int teamClass) {
    if (teamClass < 0 || teamClass > 20) return 255;
    return kMobilityOfClass[teamClass];
}

int GetClassForMobility(int mobility) {
    if (mobility >= 0 && mobility <= 5) return kClassOfMobility[mobility];
    // Every other value, a marked one (bit 0x80) included, has no class; 255
    // keeps the mark bit set for callers that test it.
    return 255;
}

#include "data/DataTables.h"

bool TeamTypeInClassSet(int side, int teamType) {
    if (side < 0 || side > 1 || teamType < 0 || teamType >= TeamTypeCount(side)) return false;
    const int c = GameTypeTables().teams[side][teamType].teamClass;
    return c == 5 || (c >= 18 && c <= 21) || (c >= 27 && c <= 36);
}
