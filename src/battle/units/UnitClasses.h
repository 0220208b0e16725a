#pragma once
// Unit classes and mobility classes of the battle units.

// Mobility class 0..5 of a team class 0..20; 255 for other classes.
int GetMobilityClass(int teamClass);

// A representative team class of a mobility class 0..5 (1, 12, 10, 9, 8, 15);
// 255 for other values.
int GetClassForMobility(int mobility);
