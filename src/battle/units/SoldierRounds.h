#pragma once
// Rounds a soldier has for its selected weapon and ammunition kind: the
// stock of the weapon's slot (its own, or its team vehicle's mount for a
// mounted weapon) times the rounds per load, plus the rounds loaded in the
// weapon (the chambered round included) when it holds that kind. 0 without
// a selected weapon or kind.
struct BattleSoldier;

int GetSoldierRoundsLeft(const BattleSoldier& soldier);
