#pragma once
// Unit classes and mobility classes of the battle units.

// Mobility class 0..5 of a team class 0..20; 255 for other classes.
int GetMobilityClass(int teamClass);

// A representative team class of a mobility class 0..5 (1, 12, 10, 9, 8, 15);
// 255 for other values.
int GetClassForMobility(int mobility);

// True when the side's team type has class 5, 18..21 or 27..36; false for a
// side other than 0 and 1 or a team type outside the side's table.
bool TeamTypeInClassSet(int side, int teamType);
