#pragma once
// The keywords of the soldier action codes (SoldierAction in BattleRecords.h).
// One table, read by the simulation's diagnostics and by the animation rules
// reader of the battle view, whose files name actions by these keywords and
// use "*" as a wildcard.
#include <string_view>

// The code the animation rules give their wildcard "*".
inline constexpr int kActionWildcard = 99;
// Number of action codes (0..22).
inline constexpr int kActionCodeCount = 23;

// The keyword of a code ("SOL_ACT_FIRE"); null for codes 18 and 22, which
// have none, and for any code outside 0..22.
const char* ActionKeyword(int code);
// The code of a keyword: its code, 99 for "*", 0 for any other text.
int ActionCodeFromKeyword(std::string_view keyword);
