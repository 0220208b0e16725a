#include "data/Nations.h"

NationTable gNations;

const char* NationNameField(int nation, int index) {
    if (nation < 0 || nation >= gNations.count || index < 0 || index >= kNationUnitNames) return nullptr;
    return gNations.nations[nation].unitNames[index];
}
