// A soldier's rounds left for its selected weapon and kind: the stock times
// the rounds per load plus the loaded rounds and a chambered one; the stock
// alone for single-round loads of kinds 1 and 2.
#include <gtest/gtest.h>

#include "../BattleFixture.h"
#include "battle/units/BattleRecords.h"
#include "battle/units/SoldierRounds.h"
#include "data/DataTables.h"

using namespace battletest;

TEST(SoldierRoundsTest, StockLoadedAndChamberedRounds) {
    BattleFixture f;
    f.AddTeam(0, kTRifleSquad);
    f.Build();
    BattleSoldier& s = f.Member(0, 0, 1);
    WeaponInstance& w = WeaponInstanceAt(s.weapons[0]);
    WeaponTypeRecord& rifle = GameTypeTables().weapons[kWRifle];
    ASSERT_EQ(w.weaponType, kWRifle);
    ASSERT_EQ(rifle.roundsPerLoad, 5);
    struct Case {
        const char* what;
        int flags, slot, kind, stock, loadedKind, loaded;
        bool chambered;
        int rounds;
    };
    const Case cases[] = {
        {"stock, loaded, chambered", 0, 0, 0, 6, 0, 4, true, 35},  // 6 x 5 + 4 + 1
        {"not chambered", 0, 0, 0, 6, 0, 4, false, 34},
        {"empty weapon", 0, 0, 0, 2, 255, 0, false, 10},
        {"loaded rounds of another kind count", 0, 0, 1, 2, 0, 4, true, 15},  // 2 x 5 + 4 + 1
        {"single-round loads, kind 1: the stock", 0x10, 0, 1, 3, 1, 0, true, 3},
        {"single-round loads, kind 2: the stock", 0x10, 0, 2, 0, 2, 0, true, 0},
        {"single-round loads, kind 0: as any weapon", 0x10, 0, 0, 3, 0, 4, true, 20},  // 15 + 4 + 1
        {"no slot selected", 0, 255, 0, 6, 0, 4, true, 0},
        {"no kind selected", 0, 0, 255, 6, 0, 4, true, 0},
    };
    for (const Case& c : cases) {
        rifle.flagByte = static_cast<uint8_t>(c.flags);
        s.weaponState.selectedSlot = static_cast<uint8_t>(c.slot);
        s.weaponState.selectedKind = static_cast<uint8_t>(c.kind);
        for (int k = 0; k < kKinds; ++k) s.stock[0][k] = 0;
        if (c.kind < kKinds) s.stock[0][c.kind] = static_cast<int16_t>(c.stock);
        w.loadedKind = static_cast<uint8_t>(c.loadedKind);
        w.roundsLeft = static_cast<int16_t>(c.loaded);
        w.state = c.chambered ? kWeaponChambered : 0u;
        EXPECT_EQ(GetSoldierRoundsLeft(s), c.rounds) << c.what;
    }
}
