/*
 * Fills the AI entries of the map hook table with small functions that look up CurrentBattleAI()
 * at each call, so a later change of side, stance or battle group shows without a new install.
 */
#include "battle/ai/command/CommanderMapHooks.h"

#include <cstdint>

#include "battle/ai/orders/BattleAIRecords.h"
#include "battle/map/MapServiceHooks.h"

void InstallCommanderMapHooks(bool install) {
    MapServiceHooks h;
    if (install) {
        // The cast through uint8_t turns a stored -1 into 255.
        h.ai.getAISide = [] { return static_cast<int>(static_cast<uint8_t>(CurrentBattleAI().aiSide)); };
        h.ai.planKind = [](int side) {
            if (side != 0 && side != 1) return 255;
            return static_cast<int>(static_cast<uint8_t>(CurrentBattleAI().sides[side].stance));
        };
        h.ai.battleGroup = [](int side) {
            if (side != 0 && side != 1) return -1;
            return static_cast<int>(CurrentBattleAI().sides[side].commander.battleGroupIndex);
        };
    } else {
        h.ai.getAISide = [] { return 255; };
        h.ai.planKind = [](int) { return 255; };
        h.ai.battleGroup = [](int) { return -1; };
    }
    InstallMapServiceHooks(h);
}
