// Loads the six type tables from a folder and prints every derived value:
// weapon ratings and fire rates, vehicle values and gun ratings, soldier type
// costs and ammunition values, team type values, categories, reference
// firepower and main soldier types. Exits non-zero when any intermediate
// rating is not a finite number or a table does not load.
//
//   datatables_dump [folder] [nation count]      (folder default: game/Data/Base)
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/DataTables.h"
#include "core/ResourceLibrary.h"
#include "data/PointValues.h"
#include "data/WeaponQueries.h"
#include "state/CampaignRules.h"
#include "platform/msgbox.h"
#include "platform/process.h"

// Loads the element, weapon, vehicle, soldier and two team tables, has them validated, and prints
// their stored values beside ratings recomputed on the spot. Problems are gathered in two ways:
// message boxes raised by the called code are counted as findings, and non-finite ratings clear a
// flag. Neither stops the dump, so one run lists them all. The dump goes to stdout while timing
// and load notes go to stderr, so the dump text carries no timings.
int main(int argc, char** argv) {
    std::string folder = argc > 1 ? argv[1] : "game/Data/Base";
    if (!folder.empty() && folder.back() != '/') folder += '/';
    gNations.count = argc > 2 ? std::atoi(argv[2]) : 2;
    int findings = 0;
    // Must be installed before the loads so that their messages are counted. The lambda refers to
    // a local of main, so it may only run while main is active.
    SetMessageBoxAnswerProvider([&findings](const MessageBoxRequest& r) {
        std::printf("FINDING: %s\n", r.text.c_str());
        ++findings;
        return kIdOk;
    });
    // Steps up two levels from the table folder: "game/Data/Base/" plus "../../" leads to the file
    // in "game/". Failing to load it is only noted, because the tables can be dumped without it.
    std::string resource = folder + "../../" + kResourceFileName;
    std::string error;
    if (!LoadResourceFile(resource, &error)) std::fprintf(stderr, "note: %s (messages fall back)\n", error.c_str());

    // Profiling only: how long loading and validating the six tables takes.
    auto start = std::chrono::steady_clock::now();
    // The chain stops at the first table that fails, and the tables after it are not tried. Team
    // tables take a side number: 0 for alsteams.txt, 1 for axsteams.txt.
    if (LoadElementTableFrom(folder + "elements.txt") != 1 || LoadWeaponTableFrom(folder + "weapons.txt") != 1 ||
        LoadVehicleTableFrom(folder + "vehicles.txt") != 1 || LoadSoldierTypeTableFrom(folder + "soldiers.txt") != 1 ||
        LoadTeamTypeTableFrom(0, folder + "alsteams.txt") != 1 || LoadTeamTypeTableFrom(1, folder + "axsteams.txt") != 1) {
        std::fprintf(stderr, "the tables did not load\n");
        return 1;
    }
    ValidateDataTables();
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "loaded and validated in %.1f ms\n", ms);

    bool finite = true;
    // Catches infinities as well as NaN, and only records them, so the remaining rows are still
    // checked.
    auto check = [&finite](float v, const char* what, int row, int kind) {
        if (!std::isfinite(v)) {
            std::printf("NOT FINITE: %s row %d kind %d\n", what, row, kind);
            finite = false;
        }
    };
    std::printf("elements: %d rows; fortification rows %d %d %d %d\n", ElementTypeCount(), FoxholeElementRow(),
                PitElementRow(), FoxholeSecondElementRow(), PitSecondElementRow());
    std::printf("\n%-3s %-24s %5s  %s\n", "row", "weapon", "rate", "rating by kind 0..4 (soldiers, armour)");
    for (int w = 0; w < WeaponTypeCount(); ++w) {
        const WeaponTypeRecord& t = WeaponTypeAt(w);
        std::printf("%-3d %-24s %5d ", w, t.name, GetWeaponFireRate(t));
        for (int k = 0; k < kAmmoKinds; ++k) {
            float s = RateWeaponKind(t, k, true), a = RateWeaponKind(t, k, false);
            check(s, "weapon vs soldiers", w, k);
            check(a, "weapon vs armour", w, k);
            std::printf(" %5d (%.1f, %.1f)", t.rating[k], s, a);
        }
        std::printf("\n");
    }
    std::printf("\n%-3s %-24s %6s  %s\n", "row", "vehicle", "value", "gun ratings (mount.gun=value)");
    for (int v = 0; v < VehicleTypeCount(); ++v) {
        const VehicleTypeRecord& t = VehicleTypeAt(v);
        std::printf("%-3d %-24s %6d ", v, t.name, t.pointValue);
        // A gun entry of -1 is an empty slot and is skipped. Both indices count from 0, so
        // "1.2=40" is the third gun of the second mount.
        for (int m = 0; m < 2; ++m)
            for (int g = 0; g < 3; ++g)
                if (t.mount[m].gun[g] != -1) std::printf(" %d.%d=%d", m, g, RateGunAgainstArmour(v, m, g));
        std::printf("\n");
    }
    std::printf("\n%-3s %-24s %5s %6s\n", "row", "soldier type", "cost", "ammo");
    for (int s = 0; s < SoldierTypeCount(); ++s)
        std::printf("%-3d %-24s %5d %6d\n", s, SoldierTypeAt(s).name, SoldierTypeAt(s).cost, SoldierTypeAt(s).ammoValue);
    for (int side = 0; side < 2; ++side) {
        std::printf("\nside %d %-20s %6s %4s %6s %5s\n", side, "team type", "value", "cat", "fire", "main");
        for (int t = 0; t < TeamTypeCount(side); ++t) {
            const TeamTypeRecord& r = TeamTypeAt(side, t);
            std::printf("%-6d %-20s %6d %4d %6d %5d\n", t, r.shortName, r.value, r.category, r.referenceFirepower,
                        r.mainSoldierType);
        }
    }
    std::printf("\n%d finding(s)\n", findings);
    // Exit code 2 means the tables loaded but something was wrong in them; 1 is kept for a failed
    // load.
    return finite && findings == 0 ? 0 : 2;
}
