#pragma once
// The soldier cards' values as plain functions (the soldier screen, mode 15,
// draws them; the screen object itself is still to come): a rated
// attribute's level, the status code of the status picture, a deed
// counter's text and the role's string.
#include <cstdint>
#include <string>

// 0 below 114, 1 below 162, 2 below 198, 3 below 229, 4 below 256, 5 below
// 283, 6 below 314, 7 below 350, 8 up to 397, 9 above.
inline int SoldierAttributeLevel(int value) {
    static const int kBelow[8] = {114, 162, 198, 229, 256, 283, 314, 350};
    for (int level = 0; level < 8; ++level)
        if (value < kBelow[level]) return level;
    return value <= 397 ? 8 : 9;
}

// The status picture's frame for a status byte: 1 gives 4, 2 gives 3, 3
// gives 2, 4 gives 0, any other -1. In the after-battle view a status of 1
// or 2 with a non-zero record flag gives 1.
inline int SoldierStatusCode(int status, bool afterBattle, uint8_t recordFlag) {
    if (afterBattle && (status == 1 || status == 2) && recordFlag != 0) return 1;
    switch (status) {
        case 1: return 4;
        case 2: return 3;
        case 3: return 2;
        case 4: return 0;
        default: return -1;
    }
}

// A deed counter shown as half its value, with ".5" for an odd value ("" for
// 0 or less: nothing is drawn).
inline std::string SoldierDeedText(int value) {
    if (value <= 0) return {};
    std::string text = std::to_string(value / 2);
    if (value % 2 != 0) text += ".5";
    return text;
}

// The role's string id: 0 is 31026 on side 0 and 31027 on side 1; 1 31030;
// 2 31029; 3 30565; 4 31023; 6 and 7 31024; 10 31022; any other 31028.
inline int SoldierRoleString(int32_t roleCode, int side) {
    switch (roleCode) {
        case 0: return side == 1 ? 31027 : 31026;
        case 1: return 31030;
        case 2: return 31029;
        case 3: return 30565;
        case 4: return 31023;
        case 6: case 7: return 31024;
        case 10: return 31022;
        default: return 31028;
    }
}
