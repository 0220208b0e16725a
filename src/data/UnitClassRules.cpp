/*
 * Tests a class against two closed ranges, with 14 to 17 excluded.
 */
#include "data/UnitClassRules.h"

bool IsVehicleClass(int teamClass) {
    return (teamClass >= 8 && teamClass <= 13) || (teamClass >= 18 && teamClass <= 20);
}
