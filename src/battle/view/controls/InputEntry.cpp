#include "battle/view/controls/InputEntry.h"

#include "core/InputState.h"

namespace {
char gHotKeys[kOrderHotKeyPairs][2] = {};
int32_t gWheel = 0;
}  // namespace

void SetOrderHotKeys(const char (*pairs)[2]) {
    for (int n = 0; n < kOrderHotKeyPairs; ++n) {
        gHotKeys[n][0] = pairs != nullptr ? pairs[n][0] : '\0';
        gHotKeys[n][1] = pairs != nullptr ? pairs[n][1] : '\0';
    }
}

int FindOrderHotKey(uint32_t key) {
    if (key == 0 || key > 0xFF) return -1;
    const char c = static_cast<char>(key);
    for (int n = 0; n < kOrderHotKeyPairs; ++n) {
        if (gHotKeys[n][0] == c || gHotKeys[n][1] == c) return n;
    }
    return -1;
}

int AccumulateWheelSteps(int32_t delta) {
    gWheel += delta;
    int steps = 0;
    while (gWheel > 120) {
        gWheel -= 120;
        ++steps;
    }
    while (gWheel < -120) {
        gWheel += 120;
        --steps;
    }
    return steps;
}

int32_t WheelAccumulator() { return gWheel; }
void ResetWheelAccumulator() { gWheel = 0; }

void OnBattleKey(InputEvent*) {}
void OnBattleWheel(InputEvent*) {}
void OnOrderHotKey(BattleTeam*, uint32_t) {}
