/*
 * Counts a soldier's remaining rounds by combining slot stock with what is loaded in the selected
 * weapon.
 */
#include "battle/units/SoldierRounds.h"

#include "battle/units/BattleRecords.h"
#include "battle/units/SoldierRules.h"
#include "data/DataTables.h"

int GetSoldierRoundsLeft(const BattleSoldier& s) {
    const int slot = s.weaponState.selectedSlot;
    const int kind = s.weaponState.selectedKind;
    if (slot >= kWeaponSlots || kind >= kKinds) return 0;
    const WeaponInstance* w = SlotWeapon(s, slot);
    if (w == nullptr || w->weaponType < 0 || w->weaponType >= WeaponTypeCount()) return 0;
    const WeaponTypeRecord& type = WeaponTypeAt(w->weaponType);
    const int stock = SlotStock(s, slot, kind);
    if (WeaponHasSingleRoundLoads(type) && (kind == 1 || kind == 2)) return stock;
    // With 3 loads of 5 rounds, 2 rounds left in the weapon and one chambered: 3 * 5 + 2 + 1 = 18.
    return stock * type.roundsPerLoad + w->roundsLeft + ((w->state & kWeaponChambered) ? 1 : 0);
}
