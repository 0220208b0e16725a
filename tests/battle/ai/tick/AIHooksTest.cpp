// The battle AI's installation: once installed, the unit slice's choice of
// soldier actions and the units' rest are the soldier AI's; uninstalled, the
// command layer's hooks and the least rest come back.
#include <gtest/gtest.h>

#include "../../BattleFixture.h"
#include "battle/ai/tick/AIHooks.h"
#include "battle/ai/tick/CommandLayerHooks.h"
#include "battle/sim/SimHooks.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/UnitHooks.h"

namespace {

TEST(AIHooksTest, InstalledTheSoldierAIChoosesAndRests) {
    battletest::BattleFixture f;
    f.AddTeam(0, battletest::kTRifleSquad);
    f.Build();
    f.Place(0, 0, 2 * 12 + 2);
    BattleSoldier& s = f.Member(0, 0, 1);
    s.ammoLevel = 300;
    s.data.attributeA = 512;

    InstallBattleAI();
    EXPECT_EQ(&SimOrders(), &TheBattleAISimHooks());
    EXPECT_EQ(&AIServices(), &TheBattleAIUnitServices());
    // The soldier AI's rest: 100 - 51 - roll tenths (the least form gives 10).
    // Firing with no weapon selected, the body may not move: it rests.
    s.slots[kBodySlot].code = SOL_ACT_MOVE_FAST;
    s.slots[kWeaponActionSlot].code = SOL_ACT_FIRE;
    s.weaponState.selectedSlot = 255;
    SimOrders().ChooseNextAction(s, kBodySlot);
    EXPECT_EQ(s.slots[kBodySlot].code, SOL_ACT_REST);
    EXPECT_GE(s.slots[kBodySlot].duration, 30);
    EXPECT_LE(s.slots[kBodySlot].duration, 49);
    s.slots[kWeaponActionSlot].code = SOL_ACT_AIM;
    AIServices().StartRestAction(s, kWeaponActionSlot);
    EXPECT_GE(s.slots[kWeaponActionSlot].duration, 30);
    // A REST ends in the pass of a new order.
    SimOrders().CancelActionsOnNewOrder(f.Team(0, 0), s, kBodySlot);
    EXPECT_EQ(s.slots[kBodySlot].elapsed, s.slots[kBodySlot].duration);

    UninstallBattleAI();
    EXPECT_EQ(&SimOrders(), &TheCommandLayerSimHooks());
    AIServices().StartRestAction(s, kWeaponActionSlot);
    EXPECT_EQ(s.slots[kWeaponActionSlot].duration, 0);
    InstallSimOrderHooks(nullptr);
}

}  // namespace
