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
    int rounds = SlotStock(s, slot, kind) * WeaponTypeAt(w->weaponType).roundsPerLoad;
    if (w->loadedKind == kind) rounds += w->roundsLeft + ((w->state & kWeaponChambered) ? 1 : 0);
    return rounds;
}
