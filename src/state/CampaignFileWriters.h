#pragma once
// Writers of the campaign data text files, one per file, each taking the
// record its reader produces. What a writer writes, its reader reads back
// into an equal record: lines in the reader's order, with '#' comment lines
// naming the sections wherever the reader skips such lines (nowhere in
// staticbgs.txt, not before the count line of bgroups.txt).
//
// A writer refuses a record that its file cannot carry so that the reader
// would get it back (a name holding a tab or starting with '#', a count or
// value outside what the reader accepts): it then writes nothing, returns
// false and says why in *error (when given). A failed write also returns
// false. A record that a reader produced from a well-formed file is always
// accepted (a text's CR LF line end is written as a plain line end).
#include <cstdio>
#include <string>

#include "state/BattleGroupTables.h"
#include "state/CampaignFiles.h"
#include "state/CampaignRules.h"
#include "state/ForcePoolTable.h"
#include "state/Recruits.h"
#include "state/UnitStructure.h"
#include "state/StratMapSections.h"

// Campaign.txt, always in its full form (every optional line written).
bool WriteCampaignRules(FILE* file, const CampaignRules& rules, std::string* error = nullptr);
// Nations.txt; the two unused numbers of a unit-numbering line are written as 0.
bool WriteNations(FILE* file, const NationTable& nations, std::string* error = nullptr);
// StratMap.txt: the maps and connections with the screen-layout sections.
bool WriteStratMap(FILE* file, const MapTable& maps, const StratMapLayout& layout, std::string* error = nullptr);
// "<map>.btd". Zones past the last one in use (not all zero) are not written;
// each text is one line (its line end, as the reader keeps it, is optional);
// two empty texts end the file after the map code.
bool WriteMapBattleData(FILE* file, const MapBattleData& data, std::string* error = nullptr);
// unitstructure.txt; the template count must be above 0.
bool WriteUnitStructures(FILE* file, const UnitStructureTable& table, std::string* error = nullptr);
// fpools.txt with `days` (1..25, the campaign's day count) factors a line:
// the reader takes only as many, so later days are not written.
bool WriteForcePools(FILE* file, const ForcePoolTable& table, int days, std::string* error = nullptr);
bool WriteBGTable(FILE* file, const BGTable& table, std::string* error = nullptr);
// staticbgs.txt. Only cells 0..14 of a strength line are in the file; the
// others must be -1. A line ends after its last cell that is not -1.
bool WriteStaticBGTable(FILE* file, const StaticBGTable& table, std::string* error = nullptr);
// "<code>Names.txt": the count line, then the names.
bool WriteSoldierNames(FILE* file, const SoldierNameList& list, std::string* error = nullptr);
