// Fuzzes the type-table row parsers and the derived values computed from a
// parsed row. The first byte chooses the table; the rest is one line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/DataTables.h"
#include "data/PointValues.h"
#include "data/WeaponQueries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    std::string line(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 5) {
        case 0: {
            ElementTypeRecord e;
            ParseElementRow(&e, line.c_str());
            break;
        }
        case 1: {
            WeaponTypeRecord w;
            if (ParseWeaponRow(&w, line.c_str()) == 1) {
                // Rate the row the way the loader does, from a one-row table.
                TypeTables& tables = GameTypeTables();
                tables.weapons.assign(1, w);
                for (int k = 0; k < kAmmoKinds; ++k) tables.weapons[0].rating[k] = RateWeaponType(0, k);
                for (int k = 0; k < kAmmoKinds; ++k) {
                    for (int d : {0, 1, 30, 240, 5000}) {
                        GetWeaponEffectAgainst(tables.weapons[0], d, k % 3, k);
                        GetWeaponTargetRating(0, k, k % 3, d);
                        GetWeaponEffectAtDistance(0, k, d);
                        GetWeaponBandEffect(0, k, d);
                    }
                }
                tables.weapons.clear();
            }
            break;
        }
        case 2: {
            VehicleTypeRecord v;
            if (ParseVehicleRow(&v, line.c_str()) == 1) {
                TypeTables& tables = GameTypeTables();
                tables.vehicles.assign(1, v);
                ComputeVehicleValue(0);  // guns refer to no weapon table: they count as absent
                tables.vehicles.clear();
            }
            break;
        }
        case 3: {
            SoldierTypeRecord s;
            ParseSoldierTypeRow(&s, line.c_str());
            break;
        }
        default: {
            TeamTypeRecord t;
            if (ParseTeamTypeRow(&t, line.c_str()) == 1) {
                TypeTables& tables = GameTypeTables();
                tables.teams[0].assign(1, t);
                GetTeamTypeValue(0, 0);
                ComputeTeamTypeReferenceFirepower(0, 0);
                GetTeamTypeCategory(0, 0);
                GetTeamTypeMainSoldierType(0, 0);
                tables.teams[0].clear();
            }
            break;
        }
    }
    return 0;
}
