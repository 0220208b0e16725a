/*
 * Holds the nation table and answers lookups by row, refusing rows below 0 or from the count
 * upward.
 */
#include "data/Nations.h"

NationTable gNations;

const char* NationNameField(int nation, int index) {
    if (nation < 0 || nation >= gNations.count || index < 0 || index >= kNationUnitNames) return nullptr;
    return gNations.nations[nation].unitNames[index];
}

int SideOfNation(int nation) {
    if (nation < 0 || nation >= gNations.count) return 255;
    return gNations.nations[nation].side;
}
