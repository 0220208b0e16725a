#pragma once
// Rounds a soldier has for its selected weapon and ammunition kind. The stock
// is that of the selected slot and kind (the soldier's own, or its team
// vehicle's mount for a mounted weapon). A weapon type with single-round
// loads (flag 0x10) counts the stock itself for kinds 1 and 2; any other
// counts the stock times the rounds per load plus the rounds loaded in the
// weapon, and one more for a chambered round (the loaded rounds count
// whatever kind they are). 0 without a selected weapon or kind.
struct BattleSoldier;

int GetSoldierRoundsLeft(const BattleSoldier& soldier);
