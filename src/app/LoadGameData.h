#pragma once
// The load-all sequence of start-up: the supply shares, Campaign.txt and
// Nations.txt, the battle map's tables sized, the type tables (each with the
// values derived from its rows), the campaign tables, the cross-table checks
// and StratMap.txt.

// Runs once (a second call returns 1 at once): 1, or -1 when a step failed.
int LoadGameData();

// The files of Data/Base in their fixed order, then the cross-table checks:
// 1, or the first step's failure.
int LoadGameDataTables();

// Empties the tables the load filled (shutdown); LoadGameData may run again after it.
void FreeBattleTables();
