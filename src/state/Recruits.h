#pragma once
// Recruits: a new soldier's starting rank from its nation's rank table, its
// attributes from its experience and morale levels, and a name drawn from the
// nation's names file ("<code>Names.txt" in Data/Base) without repeats.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "state/RosterRecords.h"

// Starting rank for a team class and role; 0 for a nation outside the table.
int GetNationUnitTypeValue(int8_t nation, int32_t teamClass, int16_t role, uint8_t randomize);

// A random level 1..5.
int RandomLevel();

// Fills a new soldier's data (the name last, by GiveSoldierName).
void InitNewSoldier(RosterSoldierData* data, int8_t nation, int16_t role, int16_t soldierType, uint8_t rank,
                    int experienceLevel, int moraleLevel, uint8_t randomize);

// Sets data's name from the nation's names file. A file with fewer names than
// its count is a fatal data error (string 28705).
void GiveSoldierName(int8_t nation, RosterSoldierData* data);

// Forgets the names given so far (a new game).
void ClearUsedNames();
// Marks a soldier's name as given for the nation: every name number below
// 1024 whose line in the nation's names file holds that name. A loaded game
// marks its soldiers' names this way (a save does not hold the names given).
// A nation outside the table, an empty name or a names file that cannot be
// opened marks nothing.
void MarkSoldierNameGiven(int8_t nation, const char* name);
// The table of names given: one byte per name number, bit n for nation n.
std::vector<uint8_t> UsedNameTable();
// Forgets the cached names files (shutdown, tests).
void FreeNameFiles();

// A names file ("<code>Names.txt"): the count line's value and the names in
// file order, each the text of its line up to the first tab or line end.
// The count may exceed the names the file holds; a draw past them is the
// fatal error of GiveSoldierName.
inline constexpr int kMaxSoldierNames = 32767;  // no draw reaches further
inline constexpr int kSoldierNameLength = 31;   // characters kept of a name
struct SoldierNameList {
    int count = 0;
    std::vector<std::string> names;  // at most min(count, kMaxSoldierNames)
};
void ReadSoldierNamesFrom(FILE* file, SoldierNameList* out);
