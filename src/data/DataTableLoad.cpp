// The type tables, their bounds-checked lookups, the table frame that reads
// each file, and the loader of each table (the load-all sequence that runs
// them at start-up is in app/LoadGameData.cpp).
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/CheckedFormat.h"
#include "data/DataFiles.h"
#include "data/DataTables.h"
#include "core/FileLayer.h"
#include "core/ResourceLibrary.h"
#include "core/RowScanner.h"
#include "core/TextFile.h"
#include "core/FatalDataError.h"
#include "rules/RulesArithmetic.h"
#include "data/PointValues.h"

namespace {
// The loaders fill these tables and the lookups hand out references into them, so a reference must
// not be kept across a reload or ClearTypeTables.
TypeTables gTables;

// Row numbers into the element table, -1 where no element has the flag. The order is shared with
// kFlags in LoadElementTableFrom and with the four accessors.
int16_t gFortificationRows[4] = {-1, -1, -1, -1};  // foxhole, pit, foxhole second, pit second

// These arrays do not come from a file. They read as zero until FillSoldierTuningTables and
// FillTeamTuningTables have run.
int16_t gActionWeights[23];       // by action code 1..22
int16_t gCommandRangeByRank[9];
int16_t gActionReadiness[22];     // by action code 0..21
uint8_t gDirectionArcMasks[5];

// A table line holds at most 2047 characters with its line end.
constexpr int kTableLineSize = 2048;

constexpr int kCannotOpenFileString = 28465;
constexpr int kRowOutsideTableString = 31460;

// Never returns, so the lookups can index the table straight after their range check.
[[noreturn]] void RowOutsideTable(const char* table, int row) {
    FatalDataError(FormatStringRef(kRowOutsideTableString, {row, table}));
    // FatalError returns only while another fatal error is already being
    // reported; a lookup must never hand out a record that does not exist.
    std::abort();
}

// The table frame: the row count on the first line, then one row per line.
// afterRow runs after each row is parsed (the row is already in the table).
template <typename Record, typename AfterRow>
int LoadTableFrame(const std::string& path, std::vector<Record>* table, int (*parse)(Record*, const char*),
                   AfterRow afterRow) {
    DataFileScope scope(path);
    ScopedDataFile file = OpenDataTableFile(path);
    // Reached without a file only when the fatal error returned; the table then keeps its earlier
    // contents.
    if (!file) return -1;
    char line[kTableLineSize];
    bool overLong = false;
    int32_t count = 0;
    // An empty file returns 0 here and is reported as a bad count, without its blank buffer being
    // parsed.
    bool countOk = ReadDataLine(line, kTableLineSize, file.get(), &overLong) > 0 && !overLong;
    if (countOk) {
        // The count is a signed 16-bit number: read wide and range-checked,
        // so "65537" or "40000" cannot wrap into a small or negative count.
        RowScanner s(line);
        countOk = s.Range(&count, 1, 32767) && s.Done();
    }
    if (!countOk) {
        FatalDataError(FormatText("Invalid number of entries in file %s.", {path}));
        return -1;
    }
    // The table gets its full size before any row is parsed, so the lookups already accept every
    // row number while afterRow runs. Old rows are dropped.
    table->assign(static_cast<size_t>(count), Record{});
    for (int row = 0; row < count; ++row) {
        // ReadDataLine passes over '#' lines, so rows are numbered by data lines, from 0. A blank
        // line still holds its line end and goes to the parser as a row. Lines beyond the count
        // are not read.
        int n = ReadDataLine(line, kTableLineSize, file.get(), &overLong);
        // An over-long line is one bad row, never a row and a half.
        if (n == 0 || overLong || parse(&(*table)[static_cast<size_t>(row)], line) != 1) {
            FatalDataError(FormatText("Invalid item in row %d in file %s.", {row, path}));
            // The table stays at its full size after a failure, with the rows behind the bad one
            // at their defaults, so callers must go by the result and not by the row count.
            return -1;
        }
        // Runs in file order: the callback can rely on this row and the ones before it, but later
        // rows still hold defaults.
        afterRow(row);
    }
    return 1;
}
}  // namespace

// --- Data files --------------------------------------------------------------------

void DataFileCloser::operator()(FILE* f) const { FClose(f); }

std::string DataTableFilePath(const char* name) {
    std::string path;
    if (!FindGameFile(&path, kFolderKindBase, name)) {
        // Not found: name the place it should be, so the open reports it.
        const char* folder = GetFolderKindPath(kFolderKindBase);
        // Without a known folder, "elements.txt" becomes "./elements.txt".
        path = std::string(folder != nullptr ? folder : ".") + "/" + name;
    }
    return path;
}

ScopedDataFile OpenDataTableFile(const std::string& path) {
    FILE* f = FOpenChecked(path.c_str(), "r", true);
    if (f == nullptr) FatalDataError(FormatStringRef(kCannotOpenFileString, {path}));
    return ScopedDataFile(f);
}

// --- Tables and lookups ---------------------------------------------------------

TypeTables& GameTypeTables() { return gTables; }

void ClearTypeTables() {
    gTables = TypeTables{};
    // These numbers point into the element table just emptied, so the two are reset together. The
    // tuning arrays stay as they are, since they do not depend on the files.
    for (int16_t& r : gFortificationRows) r = -1;
}

int ElementTypeCount() { return static_cast<int>(gTables.elements.size()); }
int WeaponTypeCount() { return static_cast<int>(gTables.weapons.size()); }
int VehicleTypeCount() { return static_cast<int>(gTables.vehicles.size()); }
int SoldierTypeCount() { return static_cast<int>(gTables.soldiers.size()); }
// A side other than 0 or 1 has no rows, so a loop over the count simply does nothing.
int TeamTypeCount(int side) { return (side == 0 || side == 1) ? static_cast<int>(gTables.teams[side].size()) : 0; }

// Valid rows run from 0 to the count less one. Any other row ends the program and does not return
// a substitute, so row numbers that may be -1 have to be tested first.
const ElementTypeRecord& ElementTypeAt(int row) {
    if (row < 0 || row >= ElementTypeCount()) RowOutsideTable("element type", row);
    return gTables.elements[static_cast<size_t>(row)];
}
const WeaponTypeRecord& WeaponTypeAt(int row) {
    if (row < 0 || row >= WeaponTypeCount()) RowOutsideTable("weapon type", row);
    return gTables.weapons[static_cast<size_t>(row)];
}
const VehicleTypeRecord& VehicleTypeAt(int row) {
    if (row < 0 || row >= VehicleTypeCount()) RowOutsideTable("vehicle type", row);
    return gTables.vehicles[static_cast<size_t>(row)];
}
const SoldierTypeRecord& SoldierTypeAt(int row) {
    if (row < 0 || row >= SoldierTypeCount()) RowOutsideTable("soldier type", row);
    return gTables.soldiers[static_cast<size_t>(row)];
}
const TeamTypeRecord& TeamTypeAt(int side, int row) {
    // The side is tested before the row because it is itself an index into the team tables.
    if (side != 0 && side != 1) RowOutsideTable("team type", row);
    if (row < 0 || row >= TeamTypeCount(side)) RowOutsideTable(side == 0 ? "side 0 team type" : "side 1 team type", row);
    return gTables.teams[side][static_cast<size_t>(row)];
}

// -1 means that no loaded element has the flag. Test for it before calling ElementTypeAt, which
// does not accept it.
int16_t FoxholeElementRow() { return gFortificationRows[0]; }
int16_t PitElementRow() { return gFortificationRows[1]; }
int16_t FoxholeSecondElementRow() { return gFortificationRows[2]; }
int16_t PitSecondElementRow() { return gFortificationRows[3]; }

// Unlike the type lookups, these four answer 0 for a code outside their range. Code 0 has a slot
// in the array but is refused here, so that codes can index it directly.
int16_t ActionWeight(int code) { return (code >= 1 && code <= 22) ? gActionWeights[code] : 0; }
int16_t CommandRangeByRank(int rank) { return (rank >= 0 && rank <= 8) ? gCommandRangeByRank[rank] : 0; }
int16_t ActionReadiness(int code) { return (code >= 0 && code <= 21) ? gActionReadiness[code] : 0; }
uint8_t DirectionArcMask(int arc) { return (arc >= 0 && arc <= 4) ? gDirectionArcMasks[arc] : 0; }

void FillSoldierTuningTables() {
    // The position is the action code: code 19 weighs 8 and code 21 weighs 16. The array size, the
    // loop and the range in ActionWeight must change together.
    static const int16_t kWeights[23] = {0, 0, 0, 0, 0, 0, 2, 1, 1, 2, 2, 1, 1, 0, 1, 2, 2, 2, 2, 8, 4, 16, 4};
    for (int i = 0; i < 23; ++i) gActionWeights[i] = kWeights[i];
}

void FillTeamTuningTables() {
    // Rank 0 has no range; from rank 1 the range is 10 + 5 * rank, so 15 at rank 1 and 50 at rank
    // 8.
    static const int16_t kRanges[9] = {0, 15, 20, 25, 30, 35, 40, 45, 50};
    static const int16_t kReadiness[22] = {0, 0, 5, 0, 5, 10, 20, 10, 0, 20, 10, 5, 200, 0, 20, 30, 40, 100, 20, 10, 30, 100};
    static const uint8_t kArcs[5] = {0x01, 0x83, 0xC7, 0xEF, 0xFF};
    for (int i = 0; i < 9; ++i) gCommandRangeByRank[i] = kRanges[i];
    for (int i = 0; i < 22; ++i) gActionReadiness[i] = kReadiness[i];
    for (int i = 0; i < 5; ++i) gDirectionArcMasks[i] = kArcs[i];
}

// --- Derived values ----------------------------------------------------------------

int16_t ComputeSoldierTypeAmmoValue(int row) {
    const SoldierTypeRecord& t = SoldierTypeAt(row);
    // Starts at 1, so a soldier type without any counted ammunition has the value 1, not 0.
    int16_t value = 1;
    for (int slot = 0; slot < 4; ++slot) {
        int weapon = t.weapon[slot];
        // A weapon outside the table is reported by the validation later.
        if (weapon < 0 || weapon >= WeaponTypeCount()) continue;
        const WeaponTypeRecord& w = WeaponTypeAt(weapon);
        for (int k = 0; k < kAmmoKinds; ++k) {
            if (k == 3) continue;
            // A burst below 1 counts as 1, which avoids a division by zero. Ammunition 3, load 5
            // and burst 2 give 15 / 2, cut to 7.
            int32_t term = t.ammo[slot][k] * w.roundsPerLoad / (w.roundsPerBurst < 1 ? 1 : w.roundsPerBurst);
            // A term of 7 becomes 140 in slot 0, stays 7 in slot 1, becomes 2 in slot 2 and 21 in
            // slot 3.
            if (slot == 0) term *= 20;
            else if (slot == 2) term /= 3;
            else if (slot == 3) term *= 3;
            // Doubling follows the slot scaling, so in slot 2 a term of 7 is first cut to 2 and
            // then becomes 4, not 14 / 3.
            if (w.weaponClass == WEAP_TYPE_MORTAR) term *= 2;
            // 16-bit arithmetic, as the value has always wrapped.
            value = static_cast<int16_t>(value + term);
        }
    }
    return value;
}

// --- Loaders ---------------------------------------------------------------------

int LoadElementTableFrom(const std::string& path) {
    // Cleared before reading, so a failed load leaves no row numbers from an earlier table.
    for (int16_t& r : gFortificationRows) r = -1;
    if (LoadTableFrame(path, &gTables.elements, ParseElementRow, [](int) {}) != 1) return -1;
    static const int kFlags[4] = {kElementFlagFoxhole, kElementFlagPit, kElementFlagFoxholeSecond, kElementFlagPitSecond};
    for (int row = 0; row < ElementTypeCount(); ++row) {
        for (int f = 0; f < 4; ++f) {
            // The scan does not stop at a match: when several elements have the same flag, the
            // last row wins. One element with two flags fills both entries.
            if (ElementHasFlag(gTables.elements[static_cast<size_t>(row)], kFlags[f])) gFortificationRows[f] = static_cast<int16_t>(row);
        }
    }
    // Runs after the fortification rows are recorded, and its result becomes the loader's result.
    return ValidateElementTypes();
}

int LoadElementTable() { return LoadElementTableFrom(DataTableFilePath("elements.txt")); }

int LoadWeaponTableFrom(const std::string& path) {
    // The rating is asked for by row number, which works because the parsed row is already in the
    // table.
    int r = LoadTableFrame(path, &gTables.weapons, ParseWeaponRow, [](int row) {
        for (int k = 0; k < kAmmoKinds; ++k) gTables.weapons[static_cast<size_t>(row)].rating[k] = RateWeaponType(row, k);
    });
    if (r != 1) return -1;
    return ValidateWeaponTypes();
}
int LoadWeaponTable() { return LoadWeaponTableFrom(DataTableFilePath("weapons.txt")); }

int LoadVehicleTableFrom(const std::string& path) {
    return LoadTableFrame(path, &gTables.vehicles, ParseVehicleRow, [](int row) {
        gTables.vehicles[static_cast<size_t>(row)].pointValue = ComputeVehicleValue(row);
    });
}
int LoadVehicleTable() { return LoadVehicleTableFrom(DataTableFilePath("vehicles.txt")); }

int LoadSoldierTypeTableFrom(const std::string& path) {
    FillSoldierTuningTables();
    return LoadTableFrame(path, &gTables.soldiers, ParseSoldierTypeRow, [](int row) {
        SoldierTypeRecord& t = gTables.soldiers[static_cast<size_t>(row)];
        t.cost = ComputeSoldierTypeCost(row);
        // Reads the weapon table, so weapons must be loaded first. With an empty weapon table
        // every slot is skipped and each soldier type gets 1.
        t.ammoValue = ComputeSoldierTypeAmmoValue(row);
    });
}
int LoadSoldierTypeTable() { return LoadSoldierTypeTableFrom(DataTableFilePath("soldiers.txt")); }

int LoadTeamTypeTableFrom(int side, const std::string& path) {
    // A wrong side is refused before it can index the team tables. It returns -1 without a fatal
    // error message.
    if (side != 0 && side != 1) return -1;
    return LoadTableFrame(path, &gTables.teams[side], ParseTeamTypeRow, [side](int row) {
        TeamTypeRecord& t = gTables.teams[side][static_cast<size_t>(row)];
        // These four values are derived once here and kept in the record. They have to be worked
        // out again if a row is changed after loading.
        t.value = GetTeamTypeValue(side, row);
        t.referenceFirepower = ComputeTeamTypeReferenceFirepower(side, row);
        t.category = GetTeamTypeCategory(side, row);
        t.mainSoldierType = GetTeamTypeMainSoldierType(side, row);
    });
}

int LoadTeamTypeTables() {
    FillTeamTuningTables();
    // Side 0 comes first, and its failure returns at once, leaving the side 1 table untouched.
    if (LoadTeamTypeTableFrom(0, DataTableFilePath("alsteams.txt")) != 1) return -1;
    return LoadTeamTypeTableFrom(1, DataTableFilePath("axsteams.txt"));
}
