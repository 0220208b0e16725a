/*
 * Parses the force pool text into gForcePoolTable and checks its template numbers against the
 * loaded unit structures. Every step takes its data lines through NextFields, so the order of the
 * calls is the layout of the file: modifiers, rates, entry count, then the entries one after
 * another. ReadEntry only reports failure, and Read turns that into a message with the entry's
 * index. The campaign's day count must be set in gCampaignRules beforehand, because it decides how
 * many daily factors are taken from a line.
 */
#include "state/ForcePoolTable.h"

#include <cassert>
#include <cstdint>
#include <string>

#include "core/CheckedFormat.h"
#include "core/Errors.h"
#include "core/FatalDataError.h"
#include "core/TextFile.h"
#include "state/DataLineFields.h"
#include "state/UnitStructure.h"

ForcePoolTable gForcePoolTable;

namespace {
constexpr int kLineLength = 4096;
// Changes and unit lines of one pool; far above any real campaign's need.
constexpr int kMaxLines = 1000;

// Gives the -1 that Read returns on failure, so each check can report and leave in one statement.
int Fatal(const std::string& text) {
    FatalDataError(text);
    return -1;
}

bool NextFields(FILE* file, std::vector<std::string>* fields) {
    char line[kLineLength];
    // On failure the caller's fields keep the contents of the previous line, so the result must be
    // tested before they are used.
    if (ReadDataLine(line, sizeof line, file) == 0) return false;
    *fields = SplitTabFields(line);
    return true;
}

bool ReadFactors(FILE* file, float out[kCampaignMaxDays]) {
    std::vector<std::string> f;
    if (!NextFields(file, &f)) return false;
    const float first = FieldFloat(f, 0);
    // Day 0 has no fallback: a missing first field reads as -1 and refuses the line, while 0 and
    // values above 1 are accepted.
    if (first < 0) return false;
    out[0] = first;
    const int days = gCampaignRules.days < kCampaignMaxDays ? gCampaignRules.days : kCampaignMaxDays;
    for (int d = 1; d < days; ++d) {
        float v = FieldFloat(f, d);
        // For later days 0, 1.5 and a missing field all become 1.0, and 0.75 stays. Days past the
        // campaign's length keep the 1.0 set by the constructor.
        out[d] = (v <= 0.0f || v > 1.0f) ? 1.0f : v;
    }
    return true;
}

bool ReadEntry(FILE* file, ForcePoolEntry* e) {
    std::vector<std::string> f;
    if (!NextFields(file, &f) || f.empty()) return false;
    CopyBounded(e->name, sizeof e->name, f[0].c_str());
    // A missing id is stored as -1 and a missing side as 255, the same values as the defaults of
    // the struct.
    e->id = static_cast<int16_t>(FieldInt(f, 1));
    e->side = static_cast<uint8_t>(FieldInt(f, 2));
    if (!ReadFactors(file, e->factorA) || !ReadFactors(file, e->factorB)) return false;

    if (!NextFields(file, &f)) return false;
    const int units = FieldInt(f, 0);
    // A pool needs at least one unit line, whereas the count of changes further down may be 0.
    if (units <= 0 || units > kMaxLines) return false;
    for (int i = 0; i < units; ++i) {
        ForcePoolUnitLine u;
        if (!NextFields(file, &f) || f.empty()) return false;
        CopyBounded(u.name, sizeof u.name, f[0].c_str());
        const int tmpl = FieldInt(f, 1);
        // Kept at 16 bits: 65535 would become the refused -1 after the check.
        if (tmpl == -1 || tmpl < INT16_MIN || tmpl > INT16_MAX) return false;
        u.templateNumber = static_cast<int16_t>(tmpl);
        e->unitLines.push_back(u);
    }

    if (!NextFields(file, &f)) return false;
    const int changes = FieldInt(f, 0);
    if (changes < 0 || changes > kMaxLines) return false;
    for (int i = 0; i < changes; ++i) {
        ForcePoolChange c;
        // Empty fields are skipped by the splitter, so a change with a blank name has only five
        // fields and is refused here instead of taking the template number as its name.
        if (!NextFields(file, &f) || f.size() < 6) return false;
        const int turn = FieldInt(f, 0), threshold = FieldInt(f, 1), tmpl = FieldInt(f, 5);
        // The ranges are checked on the full integers, before the casts to 16 bits could wrap a
        // large number into a valid one.
        if (turn < 0 || threshold < 0 || tmpl < 0 || turn > INT16_MAX || threshold > INT16_MAX || tmpl > INT16_MAX)
            return false;
        c.turn = static_cast<int16_t>(turn);
        c.threshold = static_cast<int16_t>(threshold);
        c.optional = FieldInt(f, 2) != 0;
        c.add = FieldInt(f, 3) != 0;
        CopyBounded(c.name, sizeof c.name, f[4].c_str());
        c.templateNumber = static_cast<int16_t>(tmpl);
        e->changes.push_back(c);
    }
    return true;
}
}  // namespace

ForcePoolEntry::ForcePoolEntry() {
    for (int d = 0; d < kCampaignMaxDays; ++d) factorA[d] = factorB[d] = 1.0f;
}

ForcePoolTable::ForcePoolTable() = default;

const ForcePoolEntry& ForcePoolTable::Entry(int i) const {
    assert(i >= 0 && i < Count());
    return entries[i];
}
ForcePoolEntry& ForcePoolTable::Entry(int i) {
    assert(i >= 0 && i < Count());
    return entries[i];
}

int ForcePoolTable::Read(FILE* file) {
    if (!file) return -1;
    std::vector<std::string> f;
    if (!NextFields(file, &f)) return Fatal("Error reading FP difficulty modifiers.");
    if (f.size() < 5) return Fatal("Not enough FP difficulty modifiers in FPools.txt.");
    for (int i = 0; i < 5; ++i) {
        const float m = FieldFloat(f, i);
        // The modifiers divide later (difficulty factors): only positive values are usable.
        if (!(m > 0.0f)) return Fatal(FormatText("Invalid FP difficulty modifier %d in FPools.txt.", {i}));
        difficultyModifiers[i] = m;
    }
    if (!NextFields(file, &f)) return Fatal("Error reading repair and replacement entries.");
    // The line is grouped by side: repair and replacement of side 0, then the same pair for side
    // 1.
    repairRate[0] = FieldFloat(f, 0);
    replacementRate[0] = FieldFloat(f, 1);
    repairRate[1] = FieldFloat(f, 2);
    replacementRate[1] = FieldFloat(f, 3);
    if (!NextFields(file, &f)) return Fatal("Error reading number of FP entries.");
    const int count = FieldInt(f, 0);
    if (count < 0 || count > 32767) return Fatal("Invalid number of FP entries.");
    // Forces keep a pointer to their entry (CampaignForce::poolEntry), so the table has to be
    // filled before forces are built from it. A failure in the lines above leaves the earlier
    // entries in place.
    entries.clear();
    for (int i = 0; i < count; ++i) {
        ForcePoolEntry e;
        if (!ReadEntry(file, &e)) return Fatal(FormatText("Invalid item(s) in FP index %d.", {i}));
        entries.push_back(std::move(e));
    }
    return 1;
}

bool CheckForcePoolTemplates(const ForcePoolTable& table) {
    // Without loaded structures every template counts as unknown. The loops go on after a miss so
    // that each bad number gets its own warning.
    const UnitStructureTable* units = gUnitStructureTable;
    bool ok = true;
    for (int i = 0; i < table.Count(); ++i) {
        for (const auto& u : table.entries[i].unitLines)
            if (!units || !units->At(u.templateNumber)) {
                WarningMessage(FormatText("Force pool %d names unit template %d, which does not exist.",
                                          {i, static_cast<int>(u.templateNumber)}));
                ok = false;
            }
        for (const auto& c : table.entries[i].changes)
            if (!units || !units->At(c.templateNumber)) {
                WarningMessage(FormatText("Force pool %d names unit template %d, which does not exist.",
                                          {i, static_cast<int>(c.templateNumber)}));
                ok = false;
            }
    }
    return ok;
}
