/*
 * Makes new soldiers: picks a rank, rolls attributes and draws a name. InitNewSoldier does the
 * rolling and ends by calling GiveSoldierName, which reads the nation's cached names and marks the
 * number it drew. The marks outlive single calls, so a new game has to clear them and a loaded one
 * has to set them again from its soldiers. Random values come from GameRandom, and how many are
 * drawn depends on the arguments and the tables.
 */
#include "state/Recruits.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "data/DataTables.h"
#include "core/FileLayer.h"
#include "core/ResourceLibrary.h"
#include "core/TextFile.h"
#include "core/FatalDataError.h"
#include "rules/GameRandom.h"
#include "rules/RulesArithmetic.h"
#include "data/PointValues.h"
#include "state/CampaignFiles.h"
#include "state/DataLineFields.h"
#include "state/TypeTableQueries.h"

namespace {
// Name numbers start at 1, so entry 0 stays unused; numbers from 1024 up are drawn without being
// tracked.
constexpr int kUsedNameEntries = 1024;
uint8_t gUsedNames[kUsedNameEntries];

// A nation's names file, read once: the count line's value and the names in
// file order. Drawing from the cache gives the draws and results that reading
// the file for each recruit would give.
struct NameFile {
    std::string path;
    SoldierNameList list;
};
// Keyed by nation code. Map entries do not move when others are added, so a pointer from
// LoadNameFile stays good until FreeNameFiles.
std::map<std::string, NameFile> gNameFiles;

// The nation's names file, read on first use. A file that cannot be opened
// ends the program when `required` is set; otherwise it gives null and is
// not kept, so a later draw still meets the failure.
const NameFile* LoadNameFile(const char* code, bool required) {
    auto it = gNameFiles.find(code);
    if (it != gNameFiles.end()) return &it->second;
    NameFile nf;
    const std::string file = std::string(code) + "Names.txt";
    nf.path = CampaignDataFilePath(kFolderKindBase, file.c_str());
    FILE* f = FOpenChecked(nf.path.c_str(), "r", required);
    if (!f && !required) return nullptr;
    if (f) {
        ReadSoldierNamesFrom(f, &nf.list);
        FClose(f);
    }
    return &gNameFiles.emplace(code, std::move(nf)).first->second;
}

// The nation's bit in the table of names given.
uint8_t NationNameBit(int8_t nation) { return static_cast<uint8_t>(1u << (nation & 7)); }

}  // namespace

void ReadSoldierNamesFrom(FILE* file, SoldierNameList* out) {
    SoldierNameList list;
    char line[1024];
    // Without a count line the count stays 0 and no names are read.
    if (ReadDataLine(line, sizeof line, file) > 0) list.count = ParseIntSaturated(line);
    // GameRandom gives at most 32766, so no draw reaches past this many.
    const int wanted = list.count < kMaxSoldierNames ? list.count : kMaxSoldierNames;
    // Stops early when the file runs out, leaving fewer names than the count; GiveSoldierName
    // detects that when a draw lands past the end.
    for (int i = 0; i < wanted && ReadDataLine(line, sizeof line, file) > 0; ++i) {
        size_t n = std::strcspn(line, "\t\n\r");
        if (n > kSoldierNameLength) n = kSoldierNameLength;
        list.names.emplace_back(line, n);
    }
    *out = std::move(list);
}

namespace {
int16_t Modify(int v, int m) { return COM_ModifyTrait(static_cast<int16_t>(v), static_cast<int16_t>(m)); }
}  // namespace

// Picks a rank table entry by role and class, then may raise it by one when randomize is set. The
// gap to the next entry limits the raise.
int GetNationUnitTypeValue(int8_t nation, int32_t teamClass, int16_t role, uint8_t randomize) {
    if (nation < 0 || nation >= gNations.count) return 0;
    const uint8_t* r = gNations.nations[nation].rankTable;
    // Fixed entry, returned before any random draw.
    if (teamClass == 40 && role == 4) return r[5];
    int index = -1, divisor = 5;
    const bool infantry = teamClass == 0 || teamClass == 1 || teamClass == 2 || teamClass == 40;
    if (role == 1 || role == 5) index = infantry ? 2 : 1;
    else if (role == 3) index = 0;
    else if (role == 4) {
        if (infantry) {
            // One time in three the higher entry is taken. This draw happens even when randomize
            // is 0.
            index = GameRandom() % 3 == 0 ? 4 : 3;
            divisor = 3;
        } else {
            index = 2;
        }
    }
    // A role without an entry starts at 0, with the first entry as its gap.
    int rank = 0, spread = r[0];
    if (index >= 0) {
        rank = r[index];
        spread = index == 5 ? 1 : r[index + 1] - r[index];
    }
    // A raise needs a gap of at least 2, so the rank stays below the next entry: 3 with next entry
    // 5 may become 4, but with next entry 4 it stays 3. No number is drawn when the gap is too
    // small.
    if (randomize && spread > 1 && GameRandom() % divisor == 0) ++rank;
    return rank;
}

// Levels 2 and 3 come up twice as often as 1, 4 and 5.
int RandomLevel() {
    static const int kLevels[7] = {1, 2, 2, 3, 3, 4, 5};
    return kLevels[GameRandom() % 7];
}

void InitNewSoldier(RosterSoldierData* d, int8_t nation, int16_t role, int16_t soldierType, uint8_t rank,
                    int experienceLevel, int moraleLevel, uint8_t randomize) {
    // An out-of-range level such as -1 asks for a random one; 0 is valid and is kept.
    if (experienceLevel < 0 || experienceLevel > 5) experienceLevel = RandomLevel();
    if (moraleLevel < 0 || moraleLevel > 5) moraleLevel = RandomLevel();
    int bonus;
    if (role == 1 || role == 5) {
        d->roleCode = 2;
        bonus = 80;
    } else if (role == 3) {
        d->roleCode = 1;
        bonus = 45;
    } else if (role == 4) {
        d->roleCode = 3;
        bonus = 120;
    } else {
        d->roleCode = 0;
        // Rank counts only for these roles: rank 3 gives 30. The other branches use a fixed bonus.
        bonus = rank * 10;
    }
    d->role = role;
    d->rank = rank;
    d->soldierType = soldierType;
    d->health = 1;
    d->servicePoints = 0;
    d->attributeA = Modify(GameRandom() % 100 + 200, (experienceLevel + moraleLevel) * 20);
    // With bonus 80, experience level 3 and morale level 2 the modifier is 80 + 75 + 40 = 195,
    // applied to a base of 150 to 249.
    d->attributeB = Modify(GameRandom() % 100 + 150, bonus + experienceLevel * 25 + moraleLevel * 20);

    int experience = TraitLevelToValue(static_cast<int8_t>(experienceLevel));
    // Shifts by -50 to 49. Level 0 is left alone and uses no draw.
    if (experienceLevel != 0 && randomize) experience = Modify(experience, GameRandom() % 100 - 50);
    // For role 2 the modifier depends on whether the soldier type has a first weapon.
    if (role == 2) experience = Modify(experience, SoldierTypeWeapon(soldierType, 0) != -1 ? 50 : -20);
    experience = Modify(experience, bonus);
    int morale = TraitLevelToValue(static_cast<int8_t>(moraleLevel));
    if (moraleLevel != 0 && randomize) morale = Modify(morale, GameRandom() % 100 - 50);
    morale = Modify(morale, bonus);
    d->experience = static_cast<int16_t>(experience);
    d->morale = static_cast<int16_t>(morale);
    // Uses the values after all modifiers: 300 and 330 give a base of 210, and the bonus then
    // counts double.
    d->combinedRating = Modify((experience + morale) / 3, 2 * bonus);
    GiveSoldierName(nation, d);
}

void GiveSoldierName(int8_t nation, RosterSoldierData* d) {
    d->name[0] = '\0';
    if (nation >= 0 && nation < gNations.count) {
        const NameFile& nf = *LoadNameFile(gNations.nations[nation].code, true);
        // Stays as the name when the file's count is 0 or less.
        std::strcpy(d->name, "Unknown");
        if (nf.list.count > 0) {
            const uint8_t bit = NationNameBit(nation);
            int p = GameRandom() % nf.list.count + 1;
            // A taken number is redrawn once and the second result is kept even if it is taken
            // too, so a used-up list cannot cause an endless loop.
            if (p < kUsedNameEntries && (gUsedNames[p] & bit)) p = GameRandom() % nf.list.count + 1;
            if (p < kUsedNameEntries) gUsedNames[p] |= bit;
            if (p > static_cast<int>(nf.list.names.size())) {
                FatalDataError(FormatStringRef(28705, {nf.path}));
                return;
            }
            CopyBounded(d->name, sizeof d->name, nf.list.names[p - 1].c_str());
        }
    }
    // Reached with an empty name when the nation is outside the table or the drawn line has no
    // text before its first tab.
    if (d->name[0] == '\0') std::strcpy(d->name, "NAMES MISSING");
}

void ClearUsedNames() { std::memset(gUsedNames, 0, sizeof gUsedNames); }

void MarkSoldierNameGiven(int8_t nation, const char* name) {
    if (nation < 0 || nation >= gNations.count || name == nullptr || name[0] == '\0') return;
    const NameFile* nf = LoadNameFile(gNations.nations[nation].code, false);
    if (nf == nullptr) return;
    const uint8_t bit = NationNameBit(nation);
    // The smallest of three bounds: a count of 500 with 480 names read stops at 480, and no number
    // reaches the end of the mark table.
    const int last = std::min<int>({nf->list.count, static_cast<int>(nf->list.names.size()), kUsedNameEntries - 1});
    // Goes on after a match, because the same name may stand on several lines and the soldier's
    // original number is not known.
    for (int p = 1; p <= last; ++p)
        if (nf->list.names[static_cast<size_t>(p - 1)] == name) gUsedNames[p] |= bit;
}

std::vector<uint8_t> UsedNameTable() { return std::vector<uint8_t>(gUsedNames, gUsedNames + kUsedNameEntries); }

// Drops the lists only; the marks in gUsedNames stay until ClearUsedNames.
void FreeNameFiles() { gNameFiles.clear(); }
