// The commander's per-pass step of the AI side's groups (the command tick
// alternates the sides).
#include "battle/ai/orders/BattleAIRecords.h"

bool BattleAI::StepSide(int side) {
    if ((side != 0 && side != 1) || side != static_cast<uint8_t>(aiSide)) return false;
    BattleAISide& s = sides[side];
    bool worked = false;
    for (int i = 0; i < kAIGroupsPerSide; ++i) {
        AIGroup& g = s.groups[i];
        if (!g.HasSteadyMember()) continue;
        if (g.mission != 10 && g.mission != 11 && g.mission != 12 && (g.stepDone != 0 || static_cast<uint8_t>(g.phase) > 8)) {
            g.Step(s.commander.personality.aggression());
            worked = true;
        }
        if (g.replanRequest != 0 || g.mission > 8) {
            const uint8_t before = g.mission;
            if (ChooseGroupMission(side, i)) worked = true;
            // A mission is given whenever the choice sets one (it clears the
            // replan request), the same code again with its new target too.
            if (g.mission <= 8 && (before > 8 || g.replanRequest == 0)) ++s.commander.missionsGiven;
        }
    }
    return worked;
}
