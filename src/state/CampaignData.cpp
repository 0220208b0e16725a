/*
 * Loads the unit-structure, force-pool and battle-group text files at start-up. Each loader builds
 * the path, names it in a DataFileScope while it reads, and hands the open file to the reader,
 * which yields 1 on success. The battle-group loader reads the second file only after the first
 * one succeeded.
 */
#include "state/CampaignData.h"

#include <string>

#include "core/CheckedFormat.h"
#include "core/FatalDataError.h"
#include "core/FileLayer.h"
#include "core/ResourceLibrary.h"
#include "data/DataFiles.h"
#include "state/BattleGroupTables.h"
#include "state/ForcePoolTable.h"
#include "state/UnitStructure.h"

int32_t SupplyAmmoLevels[4] = {0, 0, 0, 0};

namespace {
constexpr int kCannotOpenFileString = 28465;
}

int LoadUnitStructureFile() {
    std::string path = DataTableFilePath("unitstructure.txt");
    DataFileScope scope(path);
    ScopedDataFile file = OpenDataTableFile(path);
    if (!file) return -1;
    return ReadUnitStructureFile(file.get(), path.c_str()) == 1 ? 1 : -1;
}

int LoadForcePoolFile() {
    std::string path = DataTableFilePath("fpools.txt");
    DataFileScope scope(path);
    ScopedDataFile file = OpenDataTableFile(path);
    if (!file) return -1;
    int r = gForcePoolTable.Read(file.get());
    // Closes the file before the error is raised, so the stream is not held open while
    // FatalDataError runs.
    file.reset();
    if (r != 1) FatalDataError(FormatText("Invalid item(s) in file %s.", {path}));
    return r;
}

int LoadBattleGroupFiles() {
    std::string path = DataTableFilePath("bgroups.txt");
    int r;
    {
        DataFileScope scope(path);
        FILE* f = FOpenChecked(path.c_str(), "r", true);
        if (f == nullptr) {
            // This one message names the file, not its path.
            FatalDataError(FormatStringRef(kCannotOpenFileString, {"bgroups.txt"}));
            return -1;
        }
        ScopedDataFile file(f);
        r = gBGTable.Read(file.get());
    }
    if (r == 1) {
        // path is reassigned so that the shared error message below names whichever of the two
        // files failed.
        path = DataTableFilePath("staticbgs.txt");
        DataFileScope scope(path);
        ScopedDataFile file = OpenDataTableFile(path);
        if (!file) return -1;
        r = gStaticBGTable.Read(file.get());
    }
    if (r != 1) FatalDataError(FormatText("Invalid item(s) in file %s.", {path}));
    return r;
}
